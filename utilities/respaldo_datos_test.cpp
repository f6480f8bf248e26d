#include "utilities/respaldo_datos.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "support/fixtures.h"
#include "support/hijo_prueba.h"
#include "utilities/contenido_prueba_test.h"
#include "utilities/prueba_utilidades_test.h"

using tarsel_test::Contenido;
using tarsel_test::TInstalacionUtilidades;

namespace {

// Every row of every table, in table and row order, as text.
QStringList Filas(const QString &carpeta) {
  QStringList filas;
  {
    const QSqlDatabase db = tarsel_test::Lectura(carpeta);
    for (const QString &tabla : plat::Database::TableNames(carpeta)) {
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(tabla)));
      while (q.next()) {
        QStringList valores{tabla};
        for (int i = 0; i < q.record().count(); ++i) valores << q.value(i).toString();
        filas << valores.join(QLatin1Char('|'));
      }
    }
  }
  plat::Database::Release(carpeta);
  return filas;
}

class Respaldo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000001"), QStringLiteral("2024-03-04")));
    QFile notas(QDir(inst.Datos()).filePath(QStringLiteral("notas.txt")));
    ASSERT_TRUE(notas.open(QIODevice::WriteOnly));
    notas.write("línea\n");
  }
  // What a data folder holds: its rows, its settings and its other file.
  struct TEstado {
    QStringList filas;
    QByteArray control, notas;
    bool operator==(const TEstado &) const = default;
  };
  static TEstado Estado(const QString &datos) {
    return {Filas(datos), Contenido(QDir(datos).filePath(QStringLiteral("control.ini"))),
            Contenido(QDir(datos).filePath(QStringLiteral("notas.txt")))};
  }
  TEstado Estado() const { return Estado(inst.Datos()); }
  // What the restores left in the data folder besides its files.
  QStringList Carpetas() const {
    return QDir(inst.Datos()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  TInstalacionUtilidades inst;
};

TEST_F(Respaldo, RecuperarDevuelveLosDatosDelRespaldo) {
  const TEstado antes = Estado();
  const QString archivo = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
  EXPECT_EQ(RespaldosDisponibles(inst.Respaldos()), QStringList({archivo}));
  // Work after the backup: a new document and a changed setting.
  ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000002"), QStringLiteral("2024-03-05")));
  plat::IniFile::Write(inst.Control(), QStringLiteral("Configuración"), QStringLiteral("Impuesto"), QStringLiteral("12"));
  ASSERT_FALSE(Estado() == antes);

  RecuperarRespaldoDatos(archivo, inst.Datos());
  const TEstado despues = Estado();
  EXPECT_EQ(despues.filas, antes.filas);
  EXPECT_EQ(despues.control, antes.control);
  EXPECT_EQ(despues.notas, antes.notas);
  // Nothing of the restore's own work stays in the data folder.
  EXPECT_EQ(Carpetas(), QStringList());
}

TEST_F(Respaldo, UnRespaldoDaniadoDejaLosDatosComoEstaban) {
  const QString archivo = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
  ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000002"), QStringLiteral("2024-03-05")));
  const TEstado antes = Estado();
  {
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(f.size() / 2);
    f.write(QByteArray(4096, '\x5a'));
  }
  try {
    RecuperarRespaldoDatos(archivo, inst.Datos());
    ADD_FAILURE() << "a damaged archive was restored";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 2827) << e.Texto().toStdString();
  }
  EXPECT_TRUE(Estado() == antes);
  EXPECT_EQ(QDir(inst.Datos()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(Respaldo, RecuperarConOtraEstacionAbiertaSeNiega) {
  const QString archivo = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
  {
    QSqlQuery q(plat::Database::Connection(inst.Datos()));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"TBVENDED\" (\"Id\", \"Nombre\") VALUES ('V1', 'Ana')")));
  }
  plat::Database::Release(inst.Datos());
  const TEstado antes = Estado();
  tarsel_test::BloqueoExterno otra(inst.Datos(), QStringLiteral("TBVENDED"), QStringLiteral("V1"));
  ASSERT_TRUE(otra.Listo());
  try {
    RecuperarRespaldoDatos(archivo, inst.Datos());
    ADD_FAILURE() << "restored under another station";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 2802);
  }
  EXPECT_TRUE(Estado() == antes);
}

// A restore ended abruptly (SIGKILL, as a power cut) while it unpacks the archive, or, on a
// server, while it builds the archive's tables: the data are as they were, and the next restore
// brings the backup's in, leaving nothing of the one cut short behind.
class RecuperacionCortada : public Respaldo, public ::testing::WithParamInterface<const char *> {};

TEST_P(RecuperacionCortada, DejaLosDatosEnterosYLaSiguienteRecupera) {
  const bool tablas = QByteArray(GetParam()) == "tablas";
  if (tablas && !plat::InstalledServer().valid()) GTEST_SKIP() << "the tables are built apart on a server only";
  const TEstado respaldado = Estado();
  const QString archivo = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
  ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000002"), QStringLiteral("2024-03-05")));
  plat::IniFile::Write(inst.Control(), QStringLiteral("Configuración"), QStringLiteral("Impuesto"), QStringLiteral("12"));
  const TEstado antes = Estado();
  plat::Database::Release(inst.Datos());

  QTemporaryDir avisos;
  const QString aviso = avisos.filePath(QStringLiteral("listo"));
  QProcess hijo;
  tarsel_test::IniciarHijo(hijo, QStringLiteral("HijoRespaldo.RecuperaHastaSerCortado"),
                           {{QStringLiteral("TARSEL_HIJO_RESPALDO"), archivo},
                            {QStringLiteral("TARSEL_HIJO_DATOS"), inst.Datos()},
                            {QStringLiteral("TARSEL_HIJO_PARAR"), QString::fromUtf8(GetParam())},
                            {QStringLiteral("TARSEL_HIJO_LISTO"), aviso}});
  ASSERT_TRUE(tarsel_test::EsperarAviso(hijo, aviso)) << "the restore never got to the step";
  ::kill(pid_t(hijo.processId()), SIGKILL);
  hijo.waitForFinished();
  // A server notices the dead station's session a moment later: its hold on the folder goes then.
  QElapsedTimer espera;
  espera.start();
  while (!plat::Database::TakeExclusive(inst.Datos()) && espera.elapsed() < 30000) QThread::msleep(10);

  EXPECT_EQ(Estado(), antes);
  RecuperarRespaldoDatos(archivo, inst.Datos());
  EXPECT_EQ(Estado(), respaldado);
  EXPECT_EQ(Carpetas(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Pasos, RecuperacionCortada, ::testing::Values("desempaque", "tablas"));

// The child of RecuperacionCortada: restores, and at its step tells so and waits to be ended.
TEST(HijoRespaldo, RecuperaHastaSerCortado) {
  const QString archivo = qEnvironmentVariable("TARSEL_HIJO_RESPALDO");
  if (archivo.isEmpty()) GTEST_SKIP() << "runs as the child of RecuperacionCortada";
  const QByteArray parar = qgetenv("TARSEL_HIJO_PARAR");
  const QString tabla = TextoMensaje(2814).section(QLatin1Char('\''), 0, 0);
  RecuperarRespaldoDatos(archivo, qEnvironmentVariable("TARSEL_HIJO_DATOS"), [&](const QString &texto, int paso, int pasos) {
    const bool aqui = parar == "desempaque" ? paso >= 1 : texto.startsWith(tabla) && paso >= pasos / 2;
    if (!aqui) return;
    QFile(qEnvironmentVariable("TARSEL_HIJO_LISTO")).open(QIODevice::WriteOnly);
    for (;;) QThread::sleep(1);
  });
  ADD_FAILURE() << "the restore ended without its step";
}

// A backup made on one engine is restored on the other, both ways: the server's onto a
// "tarsel.db" folder, then that folder's, changed, onto the server (a shop moving to a server
// starts from its last backup).
TEST_F(Respaldo, UnRespaldoDelOtroMotorSeRecupera) {
  if (!plat::InstalledServer().valid()) GTEST_SKIP() << "runs where the installation names a database server";
  ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000002"), QStringLiteral("2024-03-05")));
  const TEstado delServidor = Estado();
  const QString archivoServidor = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());

  QTemporaryDir otra;
  const QString datos = otra.filePath(QStringLiteral("Datos")), respaldos = otra.filePath(QStringLiteral("Respaldos"));
  ASSERT_TRUE(QDir().mkpath(datos));
  const QString registro = otra.filePath(QStringLiteral("Tarsel.ini"));
  {
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Tarsel]\nDatos=%1\n").arg(datos).toUtf8());
  }
  QString archivoArchivo;
  TEstado delArchivo;
  {
    tarsel_test::ScopedEnv sinServidor("TARSEL_REGISTRO", registro);
    ASSERT_FALSE(plat::InstalledServer().valid());
    RecuperarRespaldoDatos(archivoServidor, datos);
    EXPECT_TRUE(QFileInfo::exists(QDir(datos).filePath(plat::Database::FileName())));
    EXPECT_EQ(Estado(datos), delServidor);
    ASSERT_TRUE(tarsel_test::EscribirSql(datos,
                                         QStringLiteral("INSERT INTO \"TRCAJDIA\" (\"Documento\", \"Tipo documento\", "
                                                        "\"Sub identificador\", \"Fecha\") VALUES ('0000000003', 'ING', '', '2024-03-06')")));
    plat::Database::Release(datos);
    delArchivo = Estado(datos);
    ASSERT_FALSE(delArchivo == delServidor);
    archivoArchivo = CrearRespaldoDatos(datos, respaldos);
    plat::Database::Release(datos);
  }
  RecuperarRespaldoDatos(archivoArchivo, inst.Datos());
  EXPECT_EQ(Estado(), delArchivo);
  EXPECT_EQ(Carpetas(), QStringList());
}

}  // namespace
