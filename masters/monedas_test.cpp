// The currency master keeps exactly one main currency, worth 1.0 and never expiring.
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/tablas.h"
#include "support/datos_maestros.h"
#include "masters/monedas.h"
#include "platform/clock.h"
#include "support/fixtures.h"

namespace {

using tarsel_test::BloqueoExterno;
using tarsel_test::DatosMaestros;

// The clock is not fixed for the whole fixture; the tests that depend on the date set TARSEL_FECHA
// for their own scope.
class Monedas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos_.Valido());
    contexto_->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    contexto_->PausaReintentoMs = 1;
  }
  void TearDown() override {
  }
  std::unique_ptr<TMntMnd> Abrir() {
    auto o = std::make_unique<TMntMnd>();
    o->Entorno.carpetaDatos = datos_.Carpeta();
    o->Entorno.archivoControl = datos_.Control();
    // One lambda that grants everything is assigned to the three rights, since these tests are
    // about the main currency and not about permissions.
    o->Entorno.puedeAgregar = o->Entorno.puedeModificar = o->Entorno.puedeEliminar = [] { return true; };
    o->AbrirTablas();
    o->Limpiar(true);
    return o;
  }
  template <class F>
  static int Mensaje(F &&llamada) {
    try {
      llamada();
    } catch (const ETarsel &e) {
      return e.Numero();
    }
    return 0;
  }
  // A missing row comes back as an empty map, which is how the deletion test tells that a currency
  // is gone.
  QVariantMap Moneda(const QString &id) const { return datos_.Fila("TBMONEDA", id); }

  TContextoInstalado contexto_;
  DatosMaestros datos_;
  tarsel_test::ScriptedDialogs dialogos_;
};

// With the table emptied, the saved currency is the only row. EscribirCampos first writes the
// typed 36.5 and 3, then DespuesDeGrabar counts one record and turns it into the main one, with
// factor 1.0 and 0 days, though nobody asked for it.
TEST_F(Monedas, LaPrimeraMonedaEsLaPrincipalDigaseLoQueSeDiga) {
  datos_.Sql("DELETE FROM \"TBMONEDA\"");
  auto m = Abrir();
  m->SetId("USD");
  m->Nombre = "DOLAR";
  m->FactorCambio = 36.5;
  m->DiasCaducidad = 3;
  m->Registrar();
  const QVariantMap f = Moneda("USD");
  EXPECT_TRUE(f["Moneda principal"].toBool());
  EXPECT_EQ(f["Factor cambio"].toDouble(), 1.0);
  EXPECT_EQ(f["Días caducidad"].toInt(), 0);
  EXPECT_EQ(f["Usuario"].toString(), "ANA");
  EXPECT_EQ(datos_.Ini("MONEDA", "UCOD_MND"), "USD");
}

// The first pass inserts currency 04 with -2.0 and the second updates it with 0.0, so both paths
// replace the factor with 1.0.
TEST_F(Monedas, UnFactorQueNoEsPositivoSeGuardaComoUno) {
  for (double factor : {-2.0, 0.0}) {
    auto m = Abrir();
    m->SetId("04");
    m->Nombre = "PESO";
    m->FactorCambio = factor;
    m->Registrar();
    EXPECT_EQ(Moneda("04")["Factor cambio"].toDouble(), 1.0) << factor;
    EXPECT_FALSE(Moneda("04")["Moneda principal"].toBool());
  }
  auto m = Abrir();
  m->SetId("04");
  // Only the factor is typed; the name comes from the record that SetId loaded, so the
  // required-field check passes.
  m->FactorCambio = 4.25;
  m->Registrar();
  EXPECT_EQ(Moneda("04")["Factor cambio"].toDouble(), 4.25);
}

// The date is written only while the row is being inserted: 1 March plus 7 days gives 8 March. Had
// the update computed it again, 10 April plus 30 days would give 10 May.
TEST_F(Monedas, ElProximoCambioSeFijaAlCrearla) {
  tarsel_test::ScopedEnv hoy("TARSEL_FECHA", "2024-03-01");
  auto m = Abrir();
  m->SetId("05");
  m->Nombre = "YEN";
  m->FactorCambio = 0.25;
  m->DiasCaducidad = 7;
  m->Registrar();
  EXPECT_EQ(Moneda("05")["Proximo cambio"].toString(), "2024-03-08");
  EXPECT_EQ(Moneda("05")["Días caducidad"].toInt(), 7);
  // Changing the days later does not move the date.
  tarsel_test::ScopedEnv luego("TARSEL_FECHA", "2024-04-10");
  m->SetId("05");
  m->DiasCaducidad = 30;
  m->Registrar();
  EXPECT_EQ(Moneda("05")["Proximo cambio"].toString(), "2024-03-08");
  EXPECT_EQ(Moneda("05")["Días caducidad"].toInt(), 30);
}

// The old main currency loses its flag in the same save that gives it to the new one, and nothing
// else in its row may change.
TEST_F(Monedas, PredeterminarOtraMonedaQuitaLaMarcaDeLaAnteriorYLeConservaElFactor) {
  // A user and a date that this test's own save could not produce, so an unwanted stamp on
  // currency 01 would show.
  datos_.Sql("UPDATE \"TBMONEDA\" SET \"Usuario\" = 'LUIS', \"Modificado\" = '2020-01-02T03:04:05' "
             "WHERE \"Id\" = '01'");
  tarsel_test::ScopedEnv hoy("TARSEL_FECHA", "2024-06-03");
  auto m = Abrir();
  m->SetId("02");
  EXPECT_FALSE(m->MonedaPrincipal());
  m->SetMonedaPrincipal(true);
  m->Registrar();
  const QVariantMap b = Moneda("02"), a = Moneda("01"), c = Moneda("03");
  EXPECT_TRUE(b["Moneda principal"].toBool());
  EXPECT_EQ(b["Factor cambio"].toDouble(), 1.0);
  EXPECT_EQ(b["Días caducidad"].toInt(), 0);
  EXPECT_FALSE(a["Moneda principal"].toBool());
  EXPECT_EQ(a["Factor cambio"].toDouble(), 1.0);
  EXPECT_EQ(a["Nombre"].toString(), "BOLIVAR");
  // Losing the flag is no edit of the old currency: it keeps who changed it last and when.
  EXPECT_EQ(a["Usuario"].toString(), "LUIS");
  EXPECT_EQ(a["Modificado"].toString(), "2020-01-02T03:04:05");
  EXPECT_EQ(b["Usuario"].toString(), "ANA");
  EXPECT_TRUE(b["Modificado"].toString().startsWith("2024-06-03"));
  EXPECT_FALSE(c["Moneda principal"].toBool());
  EXPECT_FALSE(m->SolicitudPrincipal());  // the request ends with the save

  // Renaming the main currency keeps it the main one.
  m->SetId("02");
  // No request is made this time. The flag read by SetId is enough for EscribirCampos to write the
  // currency as the main one again.
  EXPECT_TRUE(m->MonedaPrincipal());
  m->Nombre = "DOLAR";
  m->Registrar();
  EXPECT_TRUE(Moneda("02")["Moneda principal"].toBool());
}

// Currency 02 is written first and the flag of 01 is taken off afterwards, in the same
// transaction. As 01 is held, that second step raises 1037 and the write to 02 has to be undone
// with it.
TEST_F(Monedas, SiLaAnteriorNoPuedeSoltarLaMarcaNadaCambia) {
  auto m = Abrir();
  m->SetId("02");
  m->SetMonedaPrincipal(true);
  {
    BloqueoExterno otro(datos_.Carpeta(), "TBMONEDA", "01");
    ASSERT_TRUE(otro.Listo());
    EXPECT_EQ(Mensaje([&] { m->Registrar(); }), 1037);
  }
  EXPECT_TRUE(Moneda("01")["Moneda principal"].toBool());
  EXPECT_FALSE(Moneda("02")["Moneda principal"].toBool());
  // The factor that 02 had before; 1.0 here would mean that half of the save had stayed.
  EXPECT_EQ(Moneda("02")["Factor cambio"].toDouble(), 630.0);
  EXPECT_TRUE(m->SolicitudPrincipal());  // kept for the retry, as everything typed is
}

// Currency 01 is refused for being the main one, 02 because product P1 uses it; 03 is neither, so
// it can go.
TEST_F(Monedas, LaPrincipalYLasQueUsanLosProductosNoSeEliminan) {
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Moneda\") VALUES ('P1', '02')");
  auto m = Abrir();
  m->SetId("01");
  EXPECT_EQ(Mensaje([&] { m->Eliminar(); }), 2465);
  m->SetId("02");
  EXPECT_EQ(Mensaje([&] { m->Eliminar(); }), 2461);
  EXPECT_FALSE(Moneda("01").isEmpty());
  EXPECT_FALSE(Moneda("02").isEmpty());
  m->SetId("03");
  EXPECT_TRUE(m->Eliminar());
  EXPECT_TRUE(Moneda("03").isEmpty());
}

}  // namespace
