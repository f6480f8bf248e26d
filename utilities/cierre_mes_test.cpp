#include "utilities/cierre_mes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "core/base/configuracion.h"
#include "core/base/excepciones.h"
#include "support/hijo_prueba.h"
#include "utilities/instantanea.h"
#include "utilities/prueba_utilidades_test.h"

using tarsel_test::TInstalacionUtilidades;

namespace {

const QString kSi = QStringLiteral("TARSEL_RESPUESTAS=2804=Si");

QString MesCerrado(const TInstalacionUtilidades &inst) { return QDir(inst.Historicos()).filePath(QStringLiteral("2024-MAR")); }

// A month folder is there whole (its database checks through and its settings are March's), or
// not at all.
void EsperarMesEnteroONinguno(const TInstalacionUtilidades &inst) {
  const QString carpeta = MesCerrado(inst);
  if (!QFileInfo::exists(carpeta)) return;
  EXPECT_NO_THROW(VerificarCopia(carpeta));
  EXPECT_EQ(plat::IniFile::Read(QDir(carpeta).filePath(QStringLiteral("control.ini")), QStringLiteral("Cierre"),
                                QStringLiteral("MT")),
            QStringLiteral("032024"));
  EXPECT_EQ(TInstalacionUtilidades::Movimientos(carpeta), QStringList({QStringLiteral("0000000001"), QStringLiteral("0000000002")}));
}

void EsperarCerrado(const TInstalacionUtilidades &inst) {
  EXPECT_EQ(inst.Cierre("MT"), QStringLiteral("042024"));
  EXPECT_EQ(inst.Cierre("N7"), QStringLiteral("0"));
  ASSERT_TRUE(QFileInfo(MesCerrado(inst)).isDir());
  EsperarMesEnteroONinguno(inst);
  // Only the month folder: nothing half-built is left beside it, nor a stale settings copy in it.
  EXPECT_EQ(QDir(inst.Historicos()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({QStringLiteral("2024-MAR")}));
  EXPECT_FALSE(QFileInfo::exists(QDir(MesCerrado(inst)).filePath(QStringLiteral("control.ini.tmp"))));
}

class CierreMes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000001"), QStringLiteral("2024-03-04")));
    ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000002"), QStringLiteral("2024-03-28")));
  }
  TInstalacionUtilidades inst;
};

TEST_F(CierreMes, GuardaMarzoComoMesAnteriorYPasaAAbril) {
  QFile f(inst.Control());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString antes = QString::fromUtf8(f.readAll());
  f.close();

  const auto r = inst.Ejecutar(QStringLiteral("CierreMes"), {kSi});
  ASSERT_TRUE(r.terminado);
  EXPECT_EQ(r.codigo, 0) << inst.Cajas().toStdString();
  EsperarCerrado(inst);
  // The history chooser lists it by this name, and the consultation opens March's documents.
  EXPECT_EQ(NombreMesHistorico(QStringLiteral("2024-MAR")), QStringLiteral("Mes de Marzo de 2024"));
  EXPECT_EQ(TInstalacionUtilidades::Movimientos(MesCerrado(inst)).size(), 2);
  EXPECT_TRUE(inst.Cajas().contains(QStringLiteral("2805|")));
  // The working data keep their rows, and their settings change in "MT" and "N7" only.
  EXPECT_EQ(TInstalacionUtilidades::Movimientos(inst.Datos()).size(), 2);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QString despues = QString::fromUtf8(f.readAll());
  despues.replace(QStringLiteral("MT=042024"), QStringLiteral("MT=032024"));
  despues.remove(QStringLiteral("N7=0\n"));
  EXPECT_EQ(despues, antes);
}

TEST_F(CierreMes, SinConfirmarNoCambiaNada) {
  const auto r = inst.Ejecutar(QStringLiteral("CierreMes"), {QStringLiteral("TARSEL_RESPUESTAS=2804=No")});
  ASSERT_TRUE(r.terminado);
  EXPECT_EQ(r.codigo, 1);
  EXPECT_EQ(inst.Cierre("MT"), QStringLiteral("032024"));
  EXPECT_EQ(inst.Cierre("N7"), QString());
  EXPECT_FALSE(QFileInfo::exists(MesCerrado(inst)));
}

TEST_F(CierreMes, OtraEstacionAbiertaLoImpide) {
  {
    QSqlQuery q(plat::Database::Connection(inst.Datos()));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"TBVENDED\" (\"Id\", \"Nombre\") VALUES ('V1', 'Ana')")));
  }
  plat::Database::Release(inst.Datos());
  // Another station editing a salesperson has the data folder open.
  tarsel_test::BloqueoExterno otra(inst.Datos(), QStringLiteral("TBVENDED"), QStringLiteral("V1"));
  ASSERT_TRUE(otra.Listo());
  const auto r = inst.Ejecutar(QStringLiteral("CierreMes"), {kSi});
  ASSERT_TRUE(r.terminado);
  EXPECT_EQ(r.codigo, 1);
  EXPECT_TRUE(inst.Cajas().contains(QStringLiteral("2802|"))) << inst.Cajas().toStdString();
  EXPECT_EQ(inst.Cierre("MT"), QStringLiteral("032024"));
  EXPECT_NE(inst.Cierre("N7"), QStringLiteral("1"));
  EXPECT_FALSE(QFileInfo::exists(MesCerrado(inst)));
}

// Cut short at each step (SIGKILL, as a power cut), the closing leaves the month folder whole or
// absent, "MT" unchanged (with the modules stopped) or moved, and the next run finishes it.
class CierreMesCortado : public CierreMes, public ::testing::WithParamInterface<const char *> {};

TEST_P(CierreMesCortado, LaSiguienteEjecucionLoTermina) {
  if (QByteArray(GetParam()) == "intercambio") {
    // The step that puts an older picture of the month aside needs one: March closed before,
    // then its data brought back.
    ASSERT_EQ(inst.Ejecutar(QStringLiteral("CierreMes"), {kSi}).codigo, 0);
    plat::IniFile::Write(inst.Control(), QStringLiteral("Cierre"), QStringLiteral("MT"), QStringLiteral("032024"));
  }
  const auto cortado = inst.Ejecutar(QStringLiteral("CierreMes"), {kSi, QStringLiteral("TARSEL_CORTE_CIERRE=") + QString::fromUtf8(GetParam())});
  EXPECT_FALSE(cortado.terminado);
  // On a server the closing's hold on the data folder goes once the server notices its session
  // ended, a moment after the process: the next run would find the folder still taken.
  ASSERT_TRUE(tarsel_test::EsperarCarpetaLibre(inst.Datos()));
  EsperarMesEnteroONinguno(inst);
  const QString mt = inst.Cierre("MT");
  EXPECT_TRUE(mt == QStringLiteral("032024") || mt == QStringLiteral("042024")) << mt.toStdString();
  if (mt == QStringLiteral("032024")) {
    EXPECT_EQ(inst.Cierre("N7"), QStringLiteral("1"));
  }
  EXPECT_EQ(TInstalacionUtilidades::Movimientos(inst.Datos()).size(), 2);

  const auto r = inst.Ejecutar(QStringLiteral("CierreMes"), {kSi});
  ASSERT_TRUE(r.terminado);
  EXPECT_EQ(r.codigo, 0) << inst.Cajas().toStdString();
  EsperarCerrado(inst);
}

INSTANTIATE_TEST_SUITE_P(Pasos, CierreMesCortado,
                         ::testing::Values("inicio", "copia", "verificacion", "reemplazo", "intercambio", "mes"));

TEST(CierreMesNombres, DiciembrePasaAEneroDelAnioSiguiente) {
  QTemporaryDir dir;
  plat::IniFile::Write(QDir(dir.path()).filePath(QStringLiteral("control.ini")), QStringLiteral("Cierre"), QStringLiteral("MT"),
                       QStringLiteral("122024"));
  TCierreMes cierre(dir.path(), dir.filePath(QStringLiteral("H")));
  cierre.LeerMes();
  EXPECT_EQ(cierre.NombreCarpeta(), QStringLiteral("2024-DIC"));
  EXPECT_EQ(cierre.MesSiguiente(), QStringLiteral("012025"));
  plat::IniFile::Write(QDir(dir.path()).filePath(QStringLiteral("control.ini")), QStringLiteral("Cierre"), QStringLiteral("MT"),
                       QStringLiteral("99999"));
  EXPECT_THROW(cierre.LeerMes(), ETarsel);
}

}  // namespace
