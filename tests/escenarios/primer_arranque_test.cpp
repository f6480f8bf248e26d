// The first-run step of a new machine: an installation under the home folder, its data files and
// the eleven document layouts, built by the program; a layout the user already has is kept.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "platform/clock.h"
#include "platform/inifile.h"

namespace {

// The build folder: where the test programs are, beside the program and its set-up step.
QString Construccion() {
  const QString d = qEnvironmentVariable("TARSEL_BIN_DIR");
  return d.isEmpty() ? QCoreApplication::applicationDirPath() : d;
}

int PrimerArranque(const QString &home) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.remove("TARSEL_REGISTRO");
  p.setProcessEnvironment(env);
  p.start("sh", {QStringLiteral(QT_TESTCASE_SOURCEDIR) + "/tools/primer-arranque.sh", Construccion()});
  if (!p.waitForFinished(120000)) return -1;
  return p.exitCode();
}

TEST(PrimerArranque, DejaLosOnceFormatosYConservaLosDelUsuario) {
  if (QFile::exists("/etc/xdg/Maretonics/Tarsel.ini")) GTEST_SKIP() << "this machine has a system-wide installation";
  ASSERT_TRUE(QFile::exists(Construccion() + "/tarsel-formatos"));
  ASSERT_TRUE(QFile::exists(Construccion() + "/tarsel"));
  QTemporaryDir home;
  ASSERT_EQ(PrimerArranque(home.path()), 0);
  QDir reportes(home.filePath("Tarsel/Reportes"));
  const QStringList esperados = {"DEVOLC.QR2", "DEVOLV.QR2", "FACPVCRD.QR2", "FACTPV.QR2", "FACTURAC.QR2", "FACTURAV.QR2",
                                 "FACTVCRD.QR2", "NOTENTC.QR2", "NOTENTV.QR2", "ORDCMP.QR2", "PRESUPV.QR2"};
  EXPECT_EQ(reportes.entryList({"*.QR2"}, QDir::Files, QDir::Name), esperados);

  // The user redesigned one and lost another: the next run puts back only the missing one.
  {
    QFile propio(reportes.filePath("FACTURAV.QR2"));
    ASSERT_TRUE(propio.open(QIODevice::WriteOnly));
    propio.write("diseño propio");
  }
  ASSERT_TRUE(QFile::remove(reportes.filePath("ORDCMP.QR2")));
  ASSERT_EQ(PrimerArranque(home.path()), 0);
  EXPECT_EQ(reportes.entryList({"*.QR2"}, QDir::Files, QDir::Name), esperados);
  QFile propio(reportes.filePath("FACTURAV.QR2"));
  ASSERT_TRUE(propio.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(propio.readAll()), QString::fromUtf8("diseño propio"));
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

}  // namespace
