// A retention the person types in the payment, 0 included, is the one the document keeps: the
// customer's rate only proposes it. Worked out by hand for a non-contributor withholding 3 %
// (prices hold the tax): P1 at 100.00 + 16 % is 116.00 a unit, so two units are 232.00 and the
// proposal is 3 % of it, 6.96; one unit proposes 3.48.
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <type_traits>

#include "accounts/cuentas.h"
#include "accounts/forma_pago.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "sales/devolucion_venta.h"
#include "sales/documentos_venta_prueba_test.h"
#include "sales/factura_venta.h"
#include "sales/montos_prueba_test.h"
#include "sales/presupuesto_venta.h"
#include "sales/punto_venta.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Fila;
using tarsel_test::kCentavo;
using tarsel_test::Numero;
using tarsel_test::SesionPrueba;

class RetencionTecleada : public ::testing::Test, protected tarsel_test::DocumentosVentaPrueba {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AbrirCarpeta());
    tarsel_test::MaestrosVentas(carpeta);
    Fila(carpeta, "TBCLIENT", {{"Id", "NR3"}, {"Nombre", "Retenedor Tres"}, {"R.I.F.", "V-3"},
                               {"Denominación fiscal", "NC"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                               {"Límite de crédito", 100000}, {"% Retención", 3}});
    Fila(carpeta, "TBINVENT", {{"Id", "P1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", "Producto P1"}, {"Precio máximo", 100}, {"Costo actual", 40},
                               {"Costo promedio", 40}, {"Impuesto", 16}, {"Cantidad", 100},
                               {"Existencia Deposito 1", 100}});
  }

  template <class T>
  std::unique_ptr<T> Venta(double unidades) {
    auto v = std::make_unique<T>();
    v->Interfaz = &interfaz;
    if constexpr (std::is_base_of_v<TFacturaVenta, T>) v->Gaveta = [] {};
    EXPECT_TRUE(v->AbrirTablas(carpeta));
    v->NuevoDocumento();
    v->AsignarCliente("NR3");
    v->AsignarVendedor("V1");
    TInventarioItemVenta &l = v->AgregarLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(unidades);
    return v;
  }

  // A customer payment of everything the customer owes, as its dialog proposes it.
  static void AbonoPropuesto(double &retencion, double &efectivo) {
    tarsel_test::AbonoPropuesto("NR3", &retencion, &efectivo);
  }

  // The payment dialog as the person leaves it: what it proposed withheld noted in `propuesta`,
  // "Retención" typed 0 when `sinRetencion`, the cash emptied and the rest placed by `resto`;
  // then accepted.
  static std::function<bool(TFormaPagoVenta &)> Dialogo(double &propuesta, bool sinRetencion,
                                                        std::function<void(TFormaPagoVenta &)> resto) {
    return [&propuesta, sinRetencion, resto](TFormaPagoVenta &p) {
      propuesta = p.Retencion;
      if (sinRetencion) p.Retencion = 0;
      p.Efectivo = 0;
      resto(p);
      p.Registrar();
      return p.Aceptado;
    };
  }
  // `credito` on credit at 30 days.
  static void AlCredito(TFormaPagoVenta &p, double credito) {
    p.Credito = credito;
    p.AsignarDias(30);
  }
};

// 232.00 on credit with "Retención" typed 0: the header and the cash row keep 232.00 on credit
// and no retention, their parts making the total. The account payment then proposes the rate
// once, 3 % of the 232.00 owed: 6.96 withheld and 225.04 in cash, so that 6.96 is withheld in
// all. Both units back, one at a time, give back 225.04 in money and 6.96 of retention: what was
// paid and withheld, to the cent.
TEST_F(RetencionTecleada, ACreditInvoiceWithTheRetentionTypedAsZeroKeepsItsWholeTotalOnCredit) {
  QString factura;
  {
    auto f = Venta<TFacturaVenta>(2);
    double propuesta = -1;
    f->DialogoFormaPago = Dialogo(propuesta, true, [](TFormaPagoVenta &p) { AlCredito(p, 232); });
    ASSERT_EQ(tarsel_test::Registrar(*f), 0);
    EXPECT_NEAR(propuesta, 6.96, kCentavo);
    factura = f->Numero;
  }
  const QString enc = " FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'";
  const QString caja = " FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCR'";
  for (const QString &fuente : {enc, caja}) {
    SCOPED_TRACE(fuente.toStdString());
    EXPECT_NEAR(Num("SELECT \"Crédito\"" + fuente), 232, kCentavo);
    EXPECT_NEAR(Num("SELECT \"Retención\"" + fuente), 0, kCentavo);
    EXPECT_NEAR(Num("SELECT Contado" + fuente), 0, kCentavo);
    EXPECT_NEAR(Num("SELECT Contado + \"Crédito\" + \"Retención\"" + fuente), 232, kCentavo);
  }
  EXPECT_NEAR(Num("SELECT \"Total Operación\"" + enc), 232, kCentavo);
  EXPECT_NEAR(Num("SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'"), 232, kCentavo);

  double retencionAbono = -1, efectivoAbono = -1;
  AbonoPropuesto(retencionAbono, efectivoAbono);
  EXPECT_NEAR(retencionAbono, 6.96, kCentavo);
  EXPECT_NEAR(efectivoAbono, 225.04, kCentavo);
  EXPECT_NEAR(Num("SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'"), 0, kCentavo);

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto d = tarsel_test::DevolucionDeUnaLinea(carpeta, interfaz, factura, FCR, 1);
    d->DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_EQ(tarsel_test::Registrar(*d), 0);
  }
  const QString dev = " FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'";
  EXPECT_NEAR(Num("SELECT SUM(Efectivo)" + dev), 225.04, kCentavo);
  EXPECT_NEAR(Num("SELECT SUM(\"Retención\")" + dev), 6.96, kCentavo);
  EXPECT_NEAR(Num("SELECT SUM(\"Total Operación\")" + dev), 232, kCentavo);
}

// A quote of the same 232.00 with "Retención" typed 0 and the rest in cash keeps no retention
// either: 232.00 in cash, parts making its total.
TEST_F(RetencionTecleada, AQuoteWithTheRetentionTypedAsZeroKeepsNoRetention) {
  auto q = Venta<TPresupuestoVenta>(2);
  double propuesta = -1;
  q->DialogoFormaPago = Dialogo(propuesta, true, [](TFormaPagoVenta &p) { p.Efectivo = p.Restante(0); });
  ASSERT_EQ(tarsel_test::Registrar(*q), 0);
  EXPECT_NEAR(propuesta, 6.96, kCentavo);
  const QString enc = " FROM TRTVTAS WHERE \"Tipo documento\" = 'PVT'";
  EXPECT_NEAR(Num("SELECT \"Retención\"" + enc), 0, kCentavo);
  EXPECT_NEAR(Num("SELECT Efectivo" + enc), 232, kCentavo);
  EXPECT_NEAR(Num("SELECT Contado + \"Crédito\" + \"Retención\"" + enc), 232, kCentavo);
}

// A dialog left with "Cancelar", and one accepted with parts short of the total (refused with
// 1024), leave the invoice as before F9: the next F9 proposes 6.96 again, and taken as proposed
// it stores 6.96 withheld and 225.04 on credit.
struct CasoPrimerIntento {
  const char *nombre;
  bool aceptado;
  int mensaje;
};
void PrintTo(const CasoPrimerIntento &c, std::ostream *os) { *os << c.nombre; }

class PrimerIntento : public RetencionTecleada, public ::testing::WithParamInterface<CasoPrimerIntento> {};

TEST_P(PrimerIntento, LeavesTheRateToProposeTheRetentionAgain) {
  const CasoPrimerIntento &c = GetParam();
  auto f = Venta<TFacturaVenta>(2);
  f->DialogoFormaPago = [&](TFormaPagoVenta &p) {
    p.Retencion = 0;
    p.Efectivo = 0;
    AlCredito(p, 200);
    p.Aceptado = c.aceptado;
    return c.aceptado;
  };
  EXPECT_EQ(tarsel_test::Registrar(*f), c.mensaje);
  EXPECT_NEAR(f->Retencion(), 6.96, kCentavo);
  double propuesta = -1;
  f->DialogoFormaPago = Dialogo(propuesta, false, [](TFormaPagoVenta &p) { AlCredito(p, p.Total - p.Retencion); });
  ASSERT_EQ(tarsel_test::Registrar(*f), 0);
  EXPECT_NEAR(propuesta, 6.96, kCentavo);
  const QString enc = " FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'";
  EXPECT_NEAR(Num("SELECT \"Retención\"" + enc), 6.96, kCentavo);
  EXPECT_NEAR(Num("SELECT \"Crédito\"" + enc), 225.04, kCentavo);
}

INSTANTIATE_TEST_SUITE_P(RetencionTecleada, PrimerIntento,
                         ::testing::Values(CasoPrimerIntento{"Cancelado", false, -2},
                                           CasoPrimerIntento{"PartesQueNoCuadran", true, 1024}),
                         [](const ::testing::TestParamInfo<CasoPrimerIntento> &i) { return std::string(i.param.nombre); });

// At the till, one unit (116.00) paid 116.00 in cash with "Retención" 0 on the screen: nothing
// is withheld, so there is no change, and the cash row and the header keep the 116.00 paid.
// Paid 100.00 instead it is short (1024), and the rate proposes 3.48 again.
TEST_F(RetencionTecleada, AtTheTillARetentionTypedAsZeroLeavesNoChangeAndTheCashAsPaid) {
  auto v = Venta<TPuntodeVenta>(1);
  double vuelto = -1;
  v->AlCalcularVuelto = [&](double x) { vuelto = x; };
  EXPECT_NEAR(v->Retencion(), 3.48, kCentavo);
  v->FormaPago.Efectivo = 100;
  v->AceptarRetencion(0);
  EXPECT_EQ(tarsel_test::Registrar(*v), 1024);
  EXPECT_NEAR(v->Retencion(), 3.48, kCentavo);

  v->FormaPago.Efectivo = 116;
  v->AceptarRetencion(0);
  ASSERT_EQ(tarsel_test::Registrar(*v), 0);
  EXPECT_NEAR(vuelto, 0, kCentavo);
  for (const char *tabla : {"TRVTAS", "TRCAJDIA"}) {
    SCOPED_TRACE(tabla);
    const QString fuente = QStringLiteral(" FROM %1 WHERE \"Tipo documento\" = 'FCN'").arg(QString::fromUtf8(tabla));
    EXPECT_NEAR(Num("SELECT Efectivo" + fuente), 116, kCentavo);
    EXPECT_NEAR(Num("SELECT Contado" + fuente), 116, kCentavo);
    EXPECT_NEAR(Num("SELECT \"Retención\"" + fuente), 0, kCentavo);
  }
}

}  // namespace
