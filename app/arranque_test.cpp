#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <exception>
#include <stdexcept>

#include "app/arranque.h"
#include "app/splash.h"
#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/data/data.h"
#include "platform/screen/application.h"
#include "support/fixtures.h"
#include "support/locale_maquina.h"

namespace {

void Escribir(const QString &ruta, const QByteArray &datos) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(datos);
}

}  // namespace

TEST(LeerParametros, ReadsTheWordsOfTheCommandLine) {
  QTemporaryDir tmp;
  const QString instrucciones = tmp.filePath("mis-instrucciones.txt");
  Escribir(instrucciones, "TBCLIENT,Notas2=V,X\n");
  const QString predeterminado = ArchivoInstruccionesPredeterminado();
  struct Caso {
    QStringList palabras;
    int cantidad, modo;
    bool actualizar;
    QString archivo;
    bool pv, nr;
  };
  const Caso casos[] = {
      {{"NORUN"}, 0, 0, false, "", false, true},
      {{"CREARDB", "NR"}, 1, 1, false, "", false, true},
      {{"creardb", "nr"}, 1, 1, false, "", false, true},
      {{"CREARTR", "CREARDB"}, 2, 1, false, "", false, false},
      {{"CREARDB", "CREARTR"}, 1, 1, false, "", false, false},
      {{"CREARTR"}, 1, 2, false, "", false, false},
      {{"pv"}, 1, 0, false, "", true, false},
      {{"PUNTODEVENTA", "otra", "cosa"}, 1, 0, false, "", true, false},
      {{"ACTUALIZAR", instrucciones, "NR"}, 1, 0, true, instrucciones, false, true},
      // A name that is not a file: the default file, and the word is read as a word.
      {{"ACTUALIZAR", tmp.filePath("no-existe.txt")}, 1, 0, true, predeterminado, false, false},
      {{"ACTUALIZAR", "PV"}, 2, 0, true, predeterminado, true, false},
      {{"ACTUALIZAR"}, 1, 0, true, predeterminado, false, false},
      {{"cualquiera"}, 0, 0, false, "", false, false},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.palabras.join(' ').toStdString());
    TParametrosExternos p;
    LeerParametros(c.palabras, p);
    EXPECT_EQ(p.Cantidad, c.cantidad);
    EXPECT_EQ(p.Modo, c.modo);
    EXPECT_EQ(p.Actualizar, c.actualizar);
    EXPECT_EQ(p.ArchivoInstrucciones.toStdString(), c.archivo.toStdString());
    EXPECT_EQ(p.PuntoDeVenta, c.pv);
    EXPECT_EQ(p.NoEjecutar, c.nr);
  }
}

TEST(PruebaMemoria, OnlyAnUpperCaseSIWithoutBlanksSwitchesItOn) {
  QTemporaryDir tmp;
  const QString winini = tmp.filePath("win.ini");
  tarsel_test::ScopedEnv env("TARSEL_WININI", winini);
  struct Caso { const char *contenido; bool activa; };
  const Caso casos[] = {
      {"[Tarsel]\nChequearMemoria=SI\n", true},
      {"[tarsel]\nchequearmemoria=SI\n", true},
      {"[Tarsel]\nChequearMemoria=si\n", false},
      {"[Tarsel]\nChequearMemoria=NO\n", false},
      {"[Otra]\nChequearMemoria=SI\n", false},
      {"", false},
  };
  for (const Caso &c : casos) {
    Escribir(winini, c.contenido);
    EXPECT_EQ(PruebaMemoriaActiva(), c.activa) << c.contenido;
  }
}

TEST(PruebaMemoria, ReadsTheMachineMemoryInKilobytes) {
  QTemporaryDir tmp;
  Escribir(tmp.filePath("meminfo"), "MemFree:  1000 kB\nMemTotal:        6500 kB\n");
  EXPECT_EQ(MemoriaExtendidaKB(tmp.filePath("meminfo")), 6500);
  EXPECT_EQ(MemoriaExtendidaKB(tmp.filePath("nada")), 0);
  EXPECT_GT(MemoriaExtendidaKB(), 7000);
}

TEST(TSplashForm, IsTheApplicationsTagWhileItIsUp) {
  EXPECT_EQ(SplashActivo(), nullptr);
  auto *splash = new TSplashForm();
  EXPECT_EQ(SplashActivo(), splash);
  EXPECT_EQ(qApp->property("Tag").value<QObject *>(), splash);
  EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(splash->Image1->pixmap().isNull());
  splash->show();
  splash->close();
  EXPECT_EQ(SplashActivo(), nullptr);
  EXPECT_FALSE(qApp->property("Tag").isValid());
  delete splash;
}

// An installation whose data folder holds no data files says so at start and offers them; the
// answer decides, and a folder that has them is not asked about.
TEST(OfrecerCrearArchivosDatos, UnaCarpetaSinDatosSeDiceYSeOfrece) {
  QTemporaryDir tmp;
  TContextoInstalado contexto;
  ASSERT_TRUE(QDir(tmp.path()).mkpath("Datos") && QDir(tmp.path()).mkpath("Original"));
  contexto->RutaDatos = tmp.filePath("Datos");
  contexto->RutaOriginal = tmp.filePath("Original");
  {
    tarsel_test::ScriptedDialogs dialogos;
    dialogos.reply(2495, plat::Button::No);
    EXPECT_FALSE(OfrecerCrearArchivosDatos());
    ASSERT_EQ(dialogos.numbers(), QList<int>{2495});
    EXPECT_TRUE(dialogos.shown()[0].text.contains(tmp.filePath("Datos")));
    EXPECT_FALSE(ExistenArchivosDatos(contexto->RutaDatos));
  }
  {
    tarsel_test::ScriptedDialogs dialogos;
    dialogos.reply(2495, plat::Button::Yes);
    EXPECT_TRUE(OfrecerCrearArchivosDatos());
    EXPECT_TRUE(ExistenArchivosDatos(contexto->RutaDatos));
  }
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_FALSE(OfrecerCrearArchivosDatos());
  EXPECT_TRUE(dialogos.numbers().isEmpty());
  plat::Database::Release(contexto->RutaDatos);
  plat::Database::Release(contexto->RutaOriginal);
}

TEST(PrepararAplicacion, EveryRunReadsAndWritesNumbersInTheProgramsFormat) {
  TLocaleComaDeLaMaquina maquina;
  PrepararAplicacion(*qApp);
  bool ok = false;
  EXPECT_EQ(QLocale().toDouble(QStringLiteral("7.25"), &ok), 7.25);
  EXPECT_TRUE(ok);
  EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1,234.50"));
  EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Tarsel"));
}

// Every run sets the one guard of the windows: an engine error that escapes a window's action is
// told in the user's words (527 for a server that cannot be reached) and the program goes on;
// anything else is not the guard's to hide.
TEST(PrepararAplicacion, EveryRunTellsAnEngineErrorThatEscapesAWindow) {
  ASSERT_NE(plat::Application::Running(), nullptr);
  PrepararAplicacion(*qApp);
  struct Quitar {
    ~Quitar() { plat::Application::Running()->setGuard({}); }
  } quitar;
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_TRUE(plat::Application::Tell(std::make_exception_ptr(plat::DataError(
      plat::err::ServerUnreachable, QStringLiteral("server closed the connection unexpectedly")))));
  EXPECT_FALSE(plat::Application::Tell(std::make_exception_ptr(std::logic_error("a window's own fault"))));
  EXPECT_EQ(dialogos.numbers(), QList<int>{527});
}
