// The first-run step of a new machine: an installation under the home folder, its data files and
// every default layout, written by the program; a layout the user already has is kept.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/widgets/modo_dos.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/report/layoutfile.h"
#include "platform/report/report.h"
#include "support/carpeta_prueba.h"
#include "support/fixtures.h"

namespace {

// The build folder: where the test programs are, beside the program and its set-up step.
QString Construccion() {
  const QString d = qEnvironmentVariable("TARSEL_BIN_DIR");
  return d.isEmpty() ? QCoreApplication::applicationDirPath() : d;
}

int PrimerArranque(const QString &home, const QString &construccion = Construccion(), QString *errores = nullptr) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.remove("TARSEL_REGISTRO");
  p.setProcessEnvironment(env);
  p.start("sh", {QStringLiteral(QT_TESTCASE_SOURCEDIR) + "/tools/primer-arranque.sh", construccion});
  if (!p.waitForFinished(120000)) return -1;
  if (errores) *errores = QString::fromUtf8(p.readAllStandardError());
  return p.exitCode();
}

// The program at start, with nothing to do but that ("NR").
int Arrancar(const QString &home) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.remove("TARSEL_REGISTRO");
  p.setProcessEnvironment(env);
  p.start(Construccion() + "/tarsel", {"NR"});
  if (!p.waitForFinished(120000)) return -1;
  return p.exitCode();
}

// A first run whose data files cannot be made says so, fails, and leaves no installation
// behind, so that the next run tries again instead of starting on an empty folder.
TEST(PrimerArranque, UnaCreacionFallidaSeDiceYNoDejaLaInstalacion) {
  if (QFile::exists("/etc/xdg/Maretonics/Tarsel.ini")) GTEST_SKIP() << "this machine has a system-wide installation";
  QTemporaryDir home, construccion;
  QFile falso(construccion.filePath("tarsel"));
  ASSERT_TRUE(falso.open(QIODevice::WriteOnly));
  falso.write("#!/bin/sh\necho 'disco lleno' >&2\nexit 1\n");
  falso.close();
  falso.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QString errores;
  EXPECT_NE(PrimerArranque(home.path(), construccion.path(), &errores), 0);
  EXPECT_TRUE(errores.contains("disco lleno")) << errores.toStdString();
  EXPECT_TRUE(errores.contains("No fue posible crear los archivos de datos")) << errores.toStdString();
  EXPECT_FALSE(QFile::exists(home.filePath(".config/Maretonics/Tarsel.ini")));
}

TEST(PrimerArranque, DejaTodosLosLayoutsYConservaLosDelUsuario) {
  if (QFile::exists("/etc/xdg/Maretonics/Tarsel.ini")) GTEST_SKIP() << "this machine has a system-wide installation";
  ASSERT_TRUE(QFile::exists(Construccion() + "/tarsel"));
  QTemporaryDir home;
  ASSERT_EQ(PrimerArranque(home.path()), 0);
  QDir reportes(home.filePath("Tarsel/Reportes"));
  // The eleven document formats, built from the format catalogue, and every layout the program
  // carries as a file (reports, account and inventory operations, the cash receipt...).
  QStringList esperados = {"DEVOLC.QR2",  "DEVOLV.QR2",  "FACPVCRD.QR2", "FACTPV.QR2",
                           "FACTURAC.QR2", "FACTURAV.QR2", "FACTVCRD.QR2", "NOTENTC.QR2",
                           "NOTENTV.QR2", "ORDCMP.QR2",  "PRESUPV.QR2"};
  const QStringList incluidos = QDir(":/reportes").entryList({"*.QR2"}, QDir::Files, QDir::Name);
  ASSERT_GE(incluidos.size(), 20);
  esperados += incluidos;
  esperados.removeDuplicates();
  esperados.sort();
  EXPECT_EQ(reportes.entryList({"*.QR2"}, QDir::Files, QDir::Name), esperados);
  // What the program wrote the user can redesign.
  EXPECT_TRUE(QFileInfo(reportes.filePath("ESTCTAC.QR2")).permissions() & QFile::WriteOwner);

  // The user redesigned two and lost two: the next start puts back only the missing ones.
  for (const char *n : {"FACTURAV.QR2", "CXC.QR2"}) {
    QFile propio(reportes.filePath(n));
    ASSERT_TRUE(propio.open(QIODevice::WriteOnly | QIODevice::Truncate));
    propio.write("diseño propio");
  }
  ASSERT_TRUE(QFile::remove(reportes.filePath("ORDCMP.QR2")));
  ASSERT_TRUE(QFile::remove(reportes.filePath("VENCPRV.QR2")));
  ASSERT_EQ(Arrancar(home.path()), 0);
  EXPECT_EQ(reportes.entryList({"*.QR2"}, QDir::Files, QDir::Name), esperados);
  for (const char *n : {"FACTURAV.QR2", "CXC.QR2"}) {
    QFile propio(reportes.filePath(n));
    ASSERT_TRUE(propio.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(propio.readAll()), QString::fromUtf8("diseño propio")) << n;
  }
}

// A new installation's modules open: the working month is "not yet set", and the first gate
// takes today's month (an empty one stopped every module with "No es posible identificar el mes
// de trabajo actual").
TEST(PrimerArranque, ElPrimerModuloTomaElMesDeHoy) {
  if (QFile::exists("/etc/xdg/Maretonics/Tarsel.ini")) GTEST_SKIP() << "this machine has a system-wide installation";
  QTemporaryDir home;
  ASSERT_EQ(PrimerArranque(home.path()), 0);
  TContextoInstalado contexto;
  contexto->RutaDatos = home.filePath("Tarsel/Datos");
  const QString control = contexto->ArchivoControl();
  EXPECT_EQ(plat::IniFile::Read(control, QStringLiteral("Cierre"), QStringLiteral("MT")), QStringLiteral("99999"));
  plat::SetNowForTests(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
  EXPECT_TRUE(VerificarMesDeTrabajo());
  EXPECT_EQ(plat::IniFile::Read(control, QStringLiteral("Cierre"), QStringLiteral("MT")), QStringLiteral("122026"));
  plat::SetNowForTests(QDateTime());
}

// A new installation prints in text mode on a raw printer as it comes: the customer list with
// its text-mode box ticked, with no file edited, comes out as the first emulation's bytes.
TEST(PrimerArranque, ImprimeEnModoTextoSinEditarNingunArchivo) {
  if (QFile::exists("/etc/xdg/Maretonics/Tarsel.ini")) GTEST_SKIP() << "this machine has a system-wide installation";
  QTemporaryDir home;
  ASSERT_EQ(PrimerArranque(home.path()), 0);
  TContextoInstalado contexto;
  contexto->RutaDatos = home.filePath("Tarsel/Datos");
  contexto->RutaReportes = home.filePath("Tarsel/Reportes");
  tarsel_test::Fila(contexto->RutaDatos, "TBCLIENT", {{"Id", "C1"}, {"Nombre", "Ferretería Uno"}});
  const QString crudo = home.filePath("matriz.prn");
  tarsel_test::ScopedEnv impresoras("TARSEL_IMPRESORAS", QStringLiteral("Matriz=raw:%1").arg(crudo));
  rpt::Report r;
  ASSERT_TRUE(rpt::LayoutFile::load(QDir(contexto->RutaReportes).filePath("LISCLI.QR2"), r));
  r.openDataSets(contexto->RutaDatos);
  r.modoDOS = true;
  tarsel_test::ScriptedDialogs cajas;
  EXPECT_TRUE(ImprimirModoDOS(r, QString()));
  r.closeDataSets();
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).number;
  QFile f(crudo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // IBM Proprinter, the first one listed: reset, page length and its 66 lines, then the page.
  EXPECT_TRUE(bytes.startsWith(QByteArray("\x1b@\x1b" "C\x42", 5))) << bytes.left(16).toHex(' ').toStdString();
  EXPECT_TRUE(bytes.contains("Ferreter")) << bytes.toStdString();
}

}  // namespace
