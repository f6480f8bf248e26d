#include "core/base/fallas.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/inifile.h"
#include "support/hijo_prueba.h"

namespace {

constexpr int kNotasPorProceso = 25;

// Four programs noting errors at the same instant (their clock fixed at 14/03/2026 10:00, day
// 46095 and 10/24 of a day): each note keeps a key of its own, so all 100 are there, each under
// "ID" and the moment it was noted, as 8 decimals of a day, within a second of 10:00.
TEST(AnotarError, NotesOfSeveralProgramsAtTheSameInstantAreAllKept) {
  constexpr int kProcesos = 4;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::vector<std::unique_ptr<QProcess>> hijos;
  for (int i = 0; i < kProcesos; ++i) {
    hijos.push_back(std::make_unique<QProcess>());
    tarsel_test::IniciarHijo(*hijos.back(), QStringLiteral("HijoFallas.Anota"),
                             {{"TARSEL_HIJO_FALLAS", dir.path()},
                              {"TARSEL_HIJO_NOMBRE", QString::number(i)},
                              {"TARSEL_FECHA", "2026-03-14T10:00:00"}});
  }
  for (auto &h : hijos) {
    ASSERT_TRUE(tarsel_test::EsperarFin(*h));
    EXPECT_EQ(h->exitCode(), 0);
  }
  const plat::IniDocument control = plat::IniFile::Load(QDir(dir.path()).filePath("control.ini"));
  QSet<QString> notas;
  const QStringList claves = control.keys("Errores");
  for (const QString &clave : claves) {
    notas.insert(control.value("Errores", clave));
    ASSERT_TRUE(clave.startsWith("ID")) << clave.toStdString();
    EXPECT_EQ(clave.section('.', 1).size(), 8) << clave.toStdString();
    bool numero = false;
    const double dias = clave.mid(2).toDouble(&numero);
    EXPECT_TRUE(numero) << clave.toStdString();
    EXPECT_GE(dias, 46095.41666667 - 1e-9) << clave.toStdString();
    EXPECT_LT(dias, 46095.41666667 + 1.0 / 86400) << clave.toStdString();
  }
  EXPECT_EQ(claves.size(), kProcesos * kNotasPorProceso);
  for (int i = 0; i < kProcesos; ++i)
    for (int n = 0; n < kNotasPorProceso; ++n)
      EXPECT_TRUE(notas.contains(QStringLiteral("programa %1 nota %2").arg(i).arg(n))) << i << ' ' << n;
}

// The child of the test above: one program noting its errors one after another.
TEST(HijoFallas, Anota) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_FALLAS");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  const QString nombre = qEnvironmentVariable("TARSEL_HIJO_NOMBRE");
  for (int n = 0; n < kNotasPorProceso; ++n) AnotarError(carpeta, QStringLiteral("programa %1 nota %2").arg(nombre).arg(n));
}

}  // namespace
