/*
 * Checks that saved settings reach the code that reads them and that a refused value leaves
 * control.ini untouched. Each test starts from a temporary file that is loaded and then given
 * valid company data and a tax rate. One test saves a full set and reads it back by several
 * routes; the other spoils one setting at a time and expects error 2840 with the file's bytes
 * unchanged.
 */
#include "utilities/propiedades.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "printing/campo_sistema.h"
#include "platform/inifile.h"
#include "utilities/contenido_prueba_test.h"

using tarsel_test::Contenido;

namespace {

class Propiedades : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile f(control);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two sections define an emulation but only Epson LX is offered, which leaves the other for a
    // test to add. [Cierre] is none of the settings saved here, so it shows whether a save
    // disturbs the rest of the file.
    f.write("[Cierre]\nMT=032024\n\n[Emulaciones DOS]\n1=Epson LX\n\n[Epson LX]\nProcesoImpresión=EPSON\n\n"
            "[IBM Proprinter]\nProcesoImpresión=IBM\n");
    f.close();
    // Loading comes before the assignments because Cargar replaces Empresa and Impuesto; it also
    // fills Copias, which the tests index.
    p.Cargar(control);
    p.Empresa = {QStringLiteral("Ferretería Ñandú, C.A."), QStringLiteral("J-12345678-9"), QString(),
                 QStringLiteral("Av. Bolívar 1"), QStringLiteral("0212-5551234"), QString()};
    p.Impuesto = QStringLiteral("16.5");
  }
  QTemporaryDir dir;
  // dir must stay declared above control, whose initializer uses its path.
  QString control = QDir(dir.path()).filePath(QStringLiteral("control.ini"));
  TPropiedadesGenerales p;
};

TEST_F(Propiedades, LoGrabadoLlegaAlNombreImpresoYAlImpuesto) {
  p.Rangos[0] = {QStringLiteral("100"), QStringLiteral("5")};
  p.Rangos[1] = {QStringLiteral("500"), QStringLiteral("7.5")};
  p.Rangos[2] = {QStringLiteral("1000"), QStringLiteral("10")};
  p.Copias[0].valor = QStringLiteral("2");
  // Puts IBM Proprinter ahead of Epson LX, which held key 1, so the check of key 1 below shows
  // that the list was rewritten in its new order.
  p.Emulaciones = {QStringLiteral("IBM Proprinter"), QStringLiteral("Epson LX")};
  p.Grabar(control);

  TContextoInstalado contexto;
  contexto->RutaDatos = dir.path();
  // The company-data field of every printed document, and the configuration the program loads.
  EXPECT_EQ(VocabularioTarsel()->value(QString::fromLatin1(kCampoNombreEmpresa)), QStringLiteral("Ferretería Ñandú, C.A."));
  EXPECT_EQ(VocabularioTarsel()->value(QString::fromLatin1(kCampoRifEmpresa)), QStringLiteral("J-12345678-9"));
  EXPECT_EQ(LeerIni(control, QStringLiteral("Configuración"), QStringLiteral("Impuesto")), QStringLiteral("16.5"));
  EXPECT_EQ(LeerIni(control, QStringLiteral("Descuento Facturas"), QStringLiteral("Rango2")), QStringLiteral("2;500;7.5"));
  EXPECT_EQ(LeerIni(control, QStringLiteral("Configuración"), QStringLiteral("Copias_FacturaV")), QStringLiteral("2"));
  EXPECT_EQ(LeerIni(control, QStringLiteral("Emulaciones DOS"), QStringLiteral("1")), QStringLiteral("IBM Proprinter"));
  EXPECT_EQ(LeerIni(control, QStringLiteral("Cierre"), QStringLiteral("MT")), QStringLiteral("032024"));

  TPropiedadesGenerales leidas;
  leidas.Cargar(control);
  EXPECT_EQ(leidas.Empresa, p.Empresa);
  EXPECT_EQ(leidas.Rangos[1].porcentaje, QStringLiteral("7.5"));
  EXPECT_EQ(leidas.Emulaciones, p.Emulaciones);
}

struct TValorMalo {
  const char *caso;
  std::function<void(TPropiedadesGenerales &)> cambio;
};

TEST_F(Propiedades, UnValorMaloNoGrabaNada) {
  const TValorMalo casos[] = {
      {"sin nombre", [](TPropiedadesGenerales &q) { q.Empresa[0] = QStringLiteral("  "); }},
      {"nombre de dos líneas", [](TPropiedadesGenerales &q) { q.Empresa[0] = QStringLiteral("A\n[Cierre]"); }},
      {"impuesto con coma", [](TPropiedadesGenerales &q) { q.Impuesto = QStringLiteral("16,5"); }},
      {"impuesto negativo", [](TPropiedadesGenerales &q) { q.Impuesto = QStringLiteral("-1"); }},
      {"impuesto sobre cien", [](TPropiedadesGenerales &q) { q.Impuesto = QStringLiteral("101"); }},
      {"un rango solo", [](TPropiedadesGenerales &q) { q.Rangos[0] = {QStringLiteral("100"), QStringLiteral("5")}; }},
      {"descuento no numérico",
       [](TPropiedadesGenerales &q) {
         // All three ranges are filled so that the all-or-none rule passes and "cinco" is what
         // gets refused.
         for (auto &r : q.Rangos) r = {QStringLiteral("100"), QStringLiteral("5")};
         q.Rangos[2].porcentaje = QStringLiteral("cinco");
       }},
      {"cero copias", [](TPropiedadesGenerales &q) { q.Copias[3].valor = QStringLiteral("0"); }},
      {"emulación sin definir", [](TPropiedadesGenerales &q) { q.Emulaciones = {QStringLiteral("Star NX")}; }},
  };
  const QByteArray antes = Contenido(control);
  for (const TValorMalo &c : casos) {
    // A fresh copy for each case keeps one bad value from hiding the next.
    TPropiedadesGenerales q = p;
    c.cambio(q);
    try {
      q.Grabar(control);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.caso << ": written";
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 2840) << c.caso;
    }
    EXPECT_EQ(Contenido(control), antes) << c.caso;
  }
}

}  // namespace
