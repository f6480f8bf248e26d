// A return from a credit invoice the customer has already paid, in full or in part, through an
// account payment: what the invoice still owes is lowered first, and what that cannot take comes
// back in the money the invoice was paid with, never more than it was paid. Worked out by hand on
// P1 at 100.00 + 16 % = 116.00 a unit; the invoice is two units, 232.00, all on credit.
#include <QString>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iterator>
#include <memory>
#include <tuple>
#include <ostream>
#include <vector>

#include "accounts/cuentas.h"
#include "accounts/forma_pago.h"
#include "core/base/centavos.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/numeros.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/montos_prueba_test.h"
#include "sales/punto_venta.h"
#include "sales/documentos_venta_prueba_test.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/libro_prueba.h"
#include "support/ordenes_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Columna;
using tarsel_test::Fila;
using tarsel_test::kCentavo;
using tarsel_test::MaestrosVentas;
using tarsel_test::Monto;
using tarsel_test::Numero;
using tarsel_test::SesionPrueba;

class DevolucionPagada : public ::testing::Test, protected tarsel_test::DocumentosVentaPrueba {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AbrirCarpeta());
    MaestrosVentas(carpeta);
    Fila(carpeta, "TBCLIENT", {{"Id", "CN2"}, {"Nombre", "Ferretería Dos"}, {"R.I.F.", "J-2"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                               {"Límite de crédito", 100000}});
    // A contributor who withholds 3 % of what he is invoiced, before tax, and of what he pays.
    Fila(carpeta, "TBCLIENT", {{"Id", "CR3"}, {"Nombre", "Retenedor Tres"}, {"R.I.F.", "J-3"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                               {"Límite de crédito", 100000}, {"% Retención", 3}});
    Fila(carpeta, "TBCLIENT", {{"Id", "CR5"}, {"Nombre", "Retenedor Cinco"}, {"R.I.F.", "J-5"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                               {"Límite de crédito", 100000}, {"% Retención", 5}});
    Fila(carpeta, "TBCLIENT", {{"Id", "NC1"}, {"Nombre", "Cliente Final"}, {"Denominación fiscal", "NC"},
                               {"Tipo de precio", "1"}, {"Días de crédito", 30}, {"Límite de crédito", 100000}});
    // A contributor and a good for amounts near the bound.
    Fila(carpeta, "TBCLIENT", {{"Id", "CNG"}, {"Nombre", "Mayorista"}, {"R.I.F.", "J-9"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                               {"Límite de crédito", 999999999999.99}});
    Fila(carpeta, "TBINVENT", {{"Id", "PG"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", "Producto PG"}, {"Precio máximo", 250000000000.01},
                               {"Costo actual", 100000000000.0}, {"Costo promedio", 100000000000.0}, {"Impuesto", 16},
                               {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
    Fila(carpeta, "TBINVENT", {{"Id", "P4"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", "Producto P4"}, {"Precio máximo", 40.07}, {"Costo actual", 20},
                               {"Costo promedio", 20}, {"Impuesto", 16}, {"Cantidad", 100},
                               {"Existencia Deposito 1", 100}});
    Fila(carpeta, "TBINVENT", {{"Id", "P1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", "Producto P1"}, {"Precio máximo", 100}, {"Costo actual", 40},
                               {"Costo promedio", 40}, {"Impuesto", 16}, {"Cantidad", 100},
                               {"Existencia Deposito 1", 100}});
    Fila(carpeta, "TBINVENT", {{"Id", "P12"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", "Producto P12"}, {"Precio máximo", 10}, {"Costo actual", 5},
                               {"Costo promedio", 5}, {"Impuesto", 12}, {"Cantidad", 100},
                               {"Existencia Deposito 1", 100}});
  }

  // Two units of P1 on credit: 232.00, at the desk or at the till.
  QString FacturaCredito(bool caja) { return FacturaCredito(caja, "CN2", "P1", 2); }
  // `cantidad` units of `producto` to `cliente`: what he withholds, the rest on credit.
  QString FacturaCredito(bool caja, const char *cliente, const char *producto, double cantidad) {
    if (caja) {
      TPuntodeVenta v;
      EXPECT_TRUE(Preparar(v, cliente));
      TInventarioItemVenta &l = v.AgregarLinea();
      l.AsignarCodigo(producto);
      l.AsignarCantidad(cantidad);
      v.FormaPago.Credito = v.TotalOperacion() - v.Retencion();
      v.FormaPago.DiasCredito = 30;
      EXPECT_EQ(Registrar(v), 0);
      return v.Numero;
    }
    TFacturaVenta f;
    EXPECT_TRUE(Preparar(f, cliente));
    TInventarioItemVenta &l = f.AgregarLinea();
    l.AsignarCodigo(producto);
    l.AsignarCantidad(cantidad);
    f.DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Efectivo = 0;
      p.Credito = p.Total - p.Retencion;
      p.AsignarDias(30);
      p.Registrar();
      return p.Aceptado;
    };
    EXPECT_EQ(Registrar(f), 0);
    return f.Numero;
  }

  // An account payment of the invoice: `efectivo` in cash, `cheque` by cheque, a prompt-payment
  // discount of `descuento` and `retencion` withheld by the customer.
  void Abono(double efectivo, double cheque, double descuento = 0, double retencion = 0, const char *cliente = "CN2") {
    TCXC cxc;
    ASSERT_TRUE(cxc.Ejecutar());
    cxc.AsignarID(cliente);
    cxc.AsignarTipoOperacion(PAG);
    cxc.CargarDocumentosAbiertos();
    ASSERT_EQ(cxc.Documentos.size(), 1);
    ASSERT_TRUE(cxc.AplicarCancelacion(0, efectivo + cheque + descuento + retencion));
    cxc.SumarCancelaciones();
    cxc.Descripcion = "Abono";
    cxc.DialogoFormaPago = [efectivo, cheque, descuento, retencion](TCuentas &c) {
      TCalculoFormaPago d;
      d.Modo = TModoFormaPago::Completo;
      d.Activar(c.Total, c.Total);
      if (descuento > 0) d.AsignarDescuento(descuento);
      d.Retencion = retencion;
      d.Efectivo = efectivo;
      d.Cheque = cheque;
      d.NumeroCheque = "000123";
      d.ActualizarVuelto();
      d.Aceptar();
      c.FormaPago = d.Obtener();
      return true;
    };
    bool guardado = false;
    try {
      guardado = cxc.Registrar();
    } catch (const ETarsel &e) {
      ADD_FAILURE() << e.Numero() << " " << e.Texto().toStdString();
    }
    ASSERT_TRUE(guardado);
  }

  // A credit note of `monto` (tax included) entered by hand on the customer's one open invoice,
  // entered in the sales book when `libro`.
  void NotaCreditoManual(double monto, bool libro = false, const char *cliente = "CN2") {
    TCXC cxc;
    ASSERT_TRUE(cxc.Ejecutar());
    cxc.AsignarID(cliente);
    cxc.AsignarTipoOperacion(NCR);
    cxc.AfectaLibro = libro;
    cxc.CargarDocumentosAbiertos();
    ASSERT_EQ(cxc.Documentos.size(), 1);
    ASSERT_TRUE(cxc.AplicarCancelacion(0, monto));
    cxc.SumarCancelaciones();
    cxc.Descripcion = "Descuento concedido";
    ASSERT_EQ(Registrar(cxc), 0);
  }
  static int Registrar(TCuentas &c) {
    try {
      return c.Registrar() ? 0 : -2;
    } catch (const ETarsel &e) {
      return e.Numero();
    }
  }
  static int Registrar(TVentas &v) { return tarsel_test::Registrar(v); }

  // Two units of P1 to CR3, who withholds 3 % before tax, paid as the dialog proposes: 232.00,
  // 6.00 withheld and 226.00 in cash. Answers the invoice's number.
  QString VentaConRetencion() {
    TFacturaVenta f;
    EXPECT_TRUE(Preparar(f, "CR3"));
    TInventarioItemVenta &l = f.AgregarLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(2);
    f.DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Registrar();
      return p.Aceptado;
    };
    EXPECT_EQ(Registrar(f), 0);
    return f.Numero;
  }
  std::unique_ptr<TDevolucionVenta> Devolucion(const QString &numero, double cantidad) {
    return tarsel_test::DevolucionDeUnaLinea(carpeta, interfaz, numero, FCR, cantidad);
  }

  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  void Comprobar(const QString &devolucion, std::initializer_list<Monto> montos) const {
    for (const Monto &m : montos) {
      const QString sql = QString::fromUtf8(m.sql).arg(devolucion);
      EXPECT_NEAR(Num(sql), m.esperado, kCentavo) << sql.toStdString();
    }
  }

};

// ---- Paid in full, in part, by cheque; at the desk and at the till ---------------------------

// The invoice of 232.00 is paid through the account, then one unit, 116.00 (100.00 + 16.00 tax),
// comes back:
//   - 232.00 paid in cash: nothing is owed, so all 116.00 come back in cash (the cash closing's
//     outflow), no credit note.
//   - 184.00 paid in cash, 48.00 still owed: 48.00 on a credit note takes the invoice to 0, and
//     116 - 48 = 68.00 come back in cash. The note is the last part of the invoice's 200.00 net
//     and 32.00 tax: the payment took net 200 x 184 / 232 = 158.62, so it is 41.38 and 6.62.
//   - 232.00 paid by cheque: 116.00 come back by cheque, nothing in cash.
// The book row is the return's whole: -116.00, -100.00, -16.00. In the cash register its cash and
// credit without tax are its own, less their share of its tax (16 of 100): 116.00 in cash or by
// cheque is 100.00 without tax; 68.00 in cash and 48.00 on credit, 68 x 100 / 116 = 58.62 and the
// rest of the net, 41.38.
struct CasoPagada {
  const char *nombre;
  bool caja;
  double abonoEfectivo, abonoCheque;
  std::uint32_t filas;
  double efectivo, cheque, credito, netoNota, impuestoNota, contadoSinImpuesto, creditoSinImpuesto;
};
void PrintTo(const CasoPagada &c, std::ostream *os) { *os << c.nombre; }

class DevolucionDeFacturaPagada : public DevolucionPagada, public ::testing::WithParamInterface<CasoPagada> {};

TEST_P(DevolucionDeFacturaPagada, GivesBackWhatTheBalanceCannotTakeInTheMoneyThatPaidIt) {
  const CasoPagada &c = GetParam();
  const QString factura = FacturaCredito(c.caja);
  ASSERT_EQ(Col("SELECT \"Tipo documento\" FROM TRVTAS"), QStringList{"FCR"});
  Abono(c.abonoEfectivo, c.abonoCheque);
  EXPECT_NEAR(Num("SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'"), 232 - c.abonoEfectivo - c.abonoCheque,
              kCentavo);

  auto d = Devolucion(factura, 1);
  EXPECT_EQ(d->OpcionesPago() & (fpEfectivo | fpCheque | fpTarjeta | fpRetencion | fpCredito), c.filas);
  double propuestoEfectivo = -1, propuestoCheque = -1, propuestoCredito = -1;
  d->DialogoFormaPago = [&](TFormaPagoVenta &p) {
    propuestoEfectivo = p.Efectivo;
    propuestoCheque = p.Cheque;
    propuestoCredito = p.Credito;
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_NEAR(propuestoEfectivo, c.efectivo, kCentavo);
  EXPECT_NEAR(propuestoCheque, c.cheque, kCentavo);
  EXPECT_NEAR(propuestoCredito, c.credito, kCentavo);
  const double contado = c.efectivo + c.cheque;
  Comprobar(d->Numero,
            {{"SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", 116},
             {"SELECT Efectivo FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.efectivo},
             {"SELECT Cheque FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.cheque},
             {"SELECT Contado FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", contado},
             {"SELECT \"Crédito\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.credito},
             {"SELECT \"Monto Total\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", 116},
             {"SELECT Efectivo FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.efectivo},
             {"SELECT Cheque FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.cheque},
             {"SELECT Contado FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", contado},
             {"SELECT \"Crédito\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.credito},
             {"SELECT \"Contado sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'",
              c.contadoSinImpuesto},
             {"SELECT \"Crédito sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'",
              c.creditoSinImpuesto},
             {"SELECT \"Total con impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", -116},
             {"SELECT \"Base imp. contribuyente\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'",
              -100},
             {"SELECT \"Impuesto contribuyente\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'",
              -16},
             {"SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 0},
             {"SELECT COALESCE(SUM(\"Monto total\"), 0) FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", c.credito},
             {"SELECT COALESCE(SUM(\"Monto neto\"), 0) FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", c.netoNota},
             {"SELECT COALESCE(SUM(Impuesto), 0) FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", c.impuestoNota},
             {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'", 99}});
  EXPECT_EQ(d->NumeroNotaCredito.isEmpty(), c.credito == 0);
  EXPECT_EQ(Col("SELECT \"Tipo movimiento\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'"), QStringList{"S"});
}

INSTANTIATE_TEST_SUITE_P(
    Abonos, DevolucionDeFacturaPagada,
    ::testing::Values(CasoPagada{"EnteraEnEfectivo", false, 232, 0, fpEfectivo, 116, 0, 0, 0, 0, 100, 0},
                      CasoPagada{"EnteraEnEfectivoEnCaja", true, 232, 0, fpEfectivo, 116, 0, 0, 0, 0, 100, 0},
                      CasoPagada{"EnParte", false, 184, 0, fpEfectivo | fpCredito, 68, 0, 48, 41.38, 6.62, 58.62, 41.38},
                      CasoPagada{"EnParteEnCaja", true, 184, 0, fpEfectivo | fpCredito, 68, 0, 48, 41.38, 6.62, 58.62, 41.38},
                      CasoPagada{"ConCheque", false, 0, 232, fpCheque, 0, 116, 0, 0, 0, 100, 0}),
    [](const ::testing::TestParamInfo<CasoPagada> &i) { return std::string(i.param.nombre); });

// Paid 184.00 in cash with 48.00 still owed, the invoice comes back one unit at a time: the first
// takes the 48.00 owed on a credit note and 68.00 in cash; the second finds nothing owed and
// 184 - 68 = 116.00 of the cash not yet given back, and takes it. All told 184.00 in cash and a
// 48.00 credit note: what was paid and what was owed, to the cent.
TEST_F(DevolucionPagada, ReturnedInTurnItGivesBackWhatWasPaidAndOwedAndNoMore) {
  const QString factura = FacturaCredito(false);
  Abono(184, 0);
  for (const auto &[efectivo, credito] : {std::pair{68.0, 48.0}, {116.0, 0.0}}) {
    auto d = Devolucion(factura, 1);
    ASSERT_EQ(Registrar(*d), 0);
    Comprobar(d->Numero, {{"SELECT Efectivo FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", efectivo},
                          {"SELECT \"Crédito\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'",
                           credito}});
  }
  Comprobar({}, {{"SELECT SUM(Efectivo) FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 184},
                 {"SELECT SUM(\"Crédito\") FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 48},
                 {"SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 0}});
  EXPECT_EQ(Col("SELECT Status FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'"), QStringList{"D"});
}

// ---- Settled through the account beyond its balance ------------------------------------------

// What each return gives back, in order: its share of the retention withheld on the invoice
// itself (the rounded share of all returned so far less what earlier returns took), then credit
// down to what the invoice still owes, then the rest in the ways the invoice was settled beyond
// its balance, each in the share of what it still holds: the money paid, the retention the
// account payments withheld, and what was granted and never paid (a prompt-payment discount, a
// credit note entered by hand), which is taken back on the cash row's "Dcto. Pronto Pago". The
// header's parts and that discount make the return's total, and its retention is the cash row's.
// Worked by hand:
//   - DescuentoProntoPago: one unit (116.00) paid 112.00 cash and a 4.00 discount. Back: 112.00
//     in cash and 4.00 taken back; nothing owed.
//   - DescuentoEnPartes: two units (232.00) paid 222.00 cash + 10.00 discount. Each unit: 116 x
//     222 / 232 = 111.00 in cash and 5.00 taken back; the second takes what is left, 111 and 5.
//   - NotaManual: three units (348.00) with a 58.00 credit note entered by hand (owes 290.00),
//     all three back at once: 290.00 on credit, 58.00 taken back, no money.
//   - NotaManualEnPartes: the same a unit at a time: 116 and 116 on credit, then 58 on credit
//     (what is still owed) and the other 58 taken back.
//   - RetencionDelAbono: a customer withholding 3 %: 232.00 (own retention 200 x 3 % = 6.00,
//     credit 226.00) paid 219.22 cash + 6.78 withheld (3 % of 226). Both back: 6.00 + 6.78 =
//     12.78 retention, 219.22 cash.
//   - RetencionDelAbonoEnPartes: a unit at a time: own 6 x 116 / 232 = 3.00, the rest 113.00
//     over 219.22 and 6.78 (226): 113 x 219.22 / 226 = 109.61 cash, 3.39 withheld: 109.61 and
//     6.39; the second 3.00 + 3.39 = 6.39 and 109.61.
//   - RetencionSoloDelAbono: a customer who withholds nothing on the invoice, 232.00 paid 220.40
//     cash + 11.60 withheld (5 %): one unit back gives 116 x 220.40 / 232 = 110.20 cash and
//     5.80 retention, in the header too.
//   - RetencionPropiaAcumulada: a customer withholding 5 %: 3 x 40.07 = 120.21 + 19.23 tax =
//     139.44, retention 6.01, credit 133.43, a unit at a time (46.48 each): own retention 6.01 x
//     1/3 = 2.00, 2/3 = 4.01 (2.01), all (2.00); credit 44.48, 44.47, 44.48 = 133.43: the last
//     one owes exactly what is left, never a cent over.
// The book row reverses each return's total in full.
struct Liquidada {
  double efectivo, retencion, credito, concedido, total;
};
struct CasoLiquidada {
  const char *nombre;
  const char *cliente, *producto;
  double unidades;
  double abonoEfectivo, abonoRetencion, abonoDescuento, notaManual;
  std::vector<double> devueltas;
  std::vector<Liquidada> esperado;
};
void PrintTo(const CasoLiquidada &c, std::ostream *os) { *os << c.nombre; }

class DevolucionLiquidada : public DevolucionPagada, public ::testing::WithParamInterface<CasoLiquidada> {};

TEST_P(DevolucionLiquidada, GivesBackEachWayTheSourceWasSettledInItsShare) {
  const CasoLiquidada &c = GetParam();
  const QString factura = FacturaCredito(false, c.cliente, c.producto, c.unidades);
  if (c.abonoEfectivo > 0) Abono(c.abonoEfectivo, 0, c.abonoDescuento, c.abonoRetencion, c.cliente);
  if (c.notaManual > 0) NotaCreditoManual(c.notaManual);
  ASSERT_EQ(c.devueltas.size(), c.esperado.size());
  Liquidada suma{};
  for (size_t i = 0; i < c.devueltas.size(); ++i) {
    SCOPED_TRACE(i);
    const Liquidada &e = c.esperado[i];
    auto d = Devolucion(factura, c.devueltas[i]);
    Liquidada propuesta{};
    d->DialogoFormaPago = [&](TFormaPagoVenta &p) {
      propuesta = {p.Efectivo, p.Retencion, p.Credito, p.DescuentoProntoPago, p.Total};
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_EQ(Registrar(*d), 0);
    EXPECT_NEAR(propuesta.efectivo, e.efectivo, kCentavo);
    EXPECT_NEAR(propuesta.retencion, e.retencion, kCentavo);
    EXPECT_NEAR(propuesta.credito, e.credito, kCentavo);
    EXPECT_NEAR(propuesta.concedido, e.concedido, kCentavo);
    const QString enc = "FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'";
    const QString caja = "FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'";
    const QString libro = "FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'";
    const struct {
      QString sql;
      double esperado;
    } montos[] = {{"SELECT \"Total Operación\" " + enc, e.total},
                  {"SELECT Efectivo " + enc, e.efectivo},
                  {"SELECT Cheque + Tarjeta " + enc, 0},
                  {"SELECT Contado " + enc, e.efectivo},
                  {"SELECT \"Crédito\" " + enc, e.credito},
                  {"SELECT \"Retención\" " + enc, e.retencion},
                  {"SELECT \"Monto Total\" " + caja, e.total},
                  {"SELECT Efectivo " + caja, e.efectivo},
                  {"SELECT Contado " + caja, e.efectivo},
                  {"SELECT \"Crédito\" " + caja, e.credito},
                  {"SELECT \"Retención\" " + caja, e.retencion},
                  {"SELECT \"Dcto. Pronto Pago\" " + caja, e.concedido},
                  {"SELECT \"Total con impuesto\" " + libro, -e.total}};
    for (const auto &m : montos) EXPECT_NEAR(Num(m.sql.arg(d->Numero)), m.esperado, kCentavo) << m.sql.toStdString();
    EXPECT_GE(Num("SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'"), 0);
    suma.efectivo += e.efectivo;
    suma.retencion += e.retencion;
    suma.credito += e.credito;
    suma.concedido += e.concedido;
    suma.total += e.total;
  }
  // All the returns of the invoice give back how it was settled, to the cent.
  const double retencionPropia = Num("SELECT \"Retención\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'");
  EXPECT_NEAR(suma.total, Num("SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'"), kCentavo);
  EXPECT_NEAR(suma.efectivo, c.abonoEfectivo, kCentavo);
  EXPECT_NEAR(suma.retencion, retencionPropia + c.abonoRetencion, kCentavo);
  EXPECT_NEAR(suma.concedido, c.abonoDescuento + c.notaManual, kCentavo);
  Comprobar({}, {{"SELECT SUM(Efectivo) FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", suma.efectivo},
                 {"SELECT SUM(\"Retención\") FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", suma.retencion},
                 {"SELECT SUM(\"Dcto. Pronto Pago\") FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", suma.concedido},
                 {"SELECT SUM(\"Crédito\") FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", suma.credito},
                 {"SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 0},
                 {"SELECT SUM(\"Total con impuesto\") FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'", -suma.total}});
  EXPECT_EQ(Col("SELECT Status FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'"), QStringList{"D"});
}

INSTANTIATE_TEST_SUITE_P(
    Liquidaciones, DevolucionLiquidada,
    ::testing::Values(
        CasoLiquidada{"DescuentoProntoPago", "CN2", "P1", 1, 112, 0, 4, 0, {1}, {{112, 0, 0, 4, 116}}},
        CasoLiquidada{"DescuentoEnPartes", "CN2", "P1", 2, 222, 0, 10, 0, {1, 1}, {{111, 0, 0, 5, 116}, {111, 0, 0, 5, 116}}},
        CasoLiquidada{"NotaManual", "CN2", "P1", 3, 0, 0, 0, 58, {3}, {{0, 0, 290, 58, 348}}},
        CasoLiquidada{"NotaManualEnPartes", "CN2", "P1", 3, 0, 0, 0, 58, {1, 1, 1},
                      {{0, 0, 116, 0, 116}, {0, 0, 116, 0, 116}, {0, 0, 58, 58, 116}}},
        CasoLiquidada{"RetencionDelAbono", "CR3", "P1", 2, 219.22, 6.78, 0, 0, {2}, {{219.22, 12.78, 0, 0, 232}}},
        CasoLiquidada{"RetencionDelAbonoEnPartes", "CR3", "P1", 2, 219.22, 6.78, 0, 0, {1, 1},
                      {{109.61, 6.39, 0, 0, 116}, {109.61, 6.39, 0, 0, 116}}},
        CasoLiquidada{"RetencionSoloDelAbono", "CN2", "P1", 2, 220.40, 11.60, 0, 0, {1, 1},
                      {{110.20, 5.80, 0, 0, 116}, {110.20, 5.80, 0, 0, 116}}},
        CasoLiquidada{"RetencionPropiaAcumulada", "CR5", "P4", 3, 0, 0, 0, 0, {1, 1, 1},
                      {{0, 2.00, 44.48, 0, 46.48}, {0, 2.01, 44.47, 0, 46.48}, {0, 2.00, 44.48, 0, 46.48}}}),
    [](const ::testing::TestParamInfo<CasoLiquidada> &i) { return std::string(i.param.nombre); });

// The same returns of an invoice settled through the account, in every order, give back the same
// of each way it was settled: each takes, of what lies beyond its credit, the rounded share of all
// the returns so far gave back that way less what the earlier ones took, not its share of what
// each way still holds (which rounds each return apart, by its turn). Worked by hand, 5 x P1 =
// 580.00 on credit, 145.00 left owed by an account payment, returned 1 and 2 units:
//   - CN2 paid 433.98 in cash with a 1.02 discount (435.00). Back 348.00: 145.00 on credit, 203.00
//     over 435.00, of which 203 x 1.02 / 435 = 0.476, 0.48 taken back and 202.52 in cash. Two
//     units first: 232.00 is 145.00 on credit and 87.00, 0.204, 0.20 taken back and 86.80 in
//     cash; the unit then 0.48 - 0.20 = 0.28 and 115.72. Of what each way still held (347.18 and
//     0.82 of 348.00) it took 116 x 0.82 / 348 = 0.273, 0.27, and 115.73: 0.47 and 202.53.
//   - CR3 withholds 15.00 (3 % of 500.00), and paid 415.99 in cash, 3.00 withheld and a 1.01
//     discount (420.00). Back 348.00: its own share of the retention 348 x 15 / 580 = 9.00, 145.00
//     on credit, and 194.00 over 420.00: 192.1468 in cash, 1.3857 withheld, 0.4665 granted; the
//     cents left to the largest fractions, 192.15, 1.38 and 0.47. Two units first: 6.00, 145.00,
//     and 81.00 as 80.2313, 0.5786 and 0.1948, that is 80.23, 0.58 and 0.19; the unit then 3.00
//     and 111.92, 0.80, 0.28. Of what each way still held (335.76, 2.42 and 0.82 of 339.00) it
//     took 0.81 withheld and 0.27 granted: 10.39 and 0.46.
// Summed: cash, retention, credit and what was taken back, on the headers and the cash rows (their
// figures without tax are each row's own split of its own tax, and may move with the order).
TEST_F(DevolucionPagada, TheSameReturnsInAnyOrderTakeBackTheSameOfWhatWasGranted) {
  const struct Caso {
    const char *cliente;
    double efectivo, retencion, descuento;
    std::vector<double> partes;
    const char *esperado;
  } casos[] = {
      {"CN2", 433.98, 0, 1.02, {1, 2}, "202.52/0.00/145.00/0.48"},
      {"CR3", 415.99, 3.00, 1.01, {1, 2}, "192.15/10.38/145.00/0.47"},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.cliente);
    std::string primero;
    for (const std::vector<int> &orden : tarsel_test::TodosLosOrdenes(c.partes.size())) {
      SCOPED_TRACE(tarsel_test::NombreDeOrden(orden));
      const QString factura = FacturaCredito(false, c.cliente, "P1", 5);
      Abono(c.efectivo, 0, c.descuento, c.retencion, c.cliente);
      ASSERT_NEAR(Num("SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR' AND Documento = '" + factura + "'"), 145,
                  kCentavo);
      QStringList devoluciones;
      for (int i : orden) {
        auto d = Devolucion(factura, c.partes[static_cast<size_t>(i)]);
        ASSERT_EQ(Registrar(*d), 0);
        devoluciones << "'" + d->Numero + "'";
      }
      const QString dev = QStringLiteral(" WHERE \"Tipo documento\" = 'DEV' AND Documento IN (%1)").arg(devoluciones.join(','));
      const auto suma = [&](const char *tabla, const QStringList &campos) {
        QStringList s;
        for (const QString &campo : campos) s << QStringLiteral("printf('%.2f', SUM(\"%1\"))").arg(campo);
        return Col("SELECT " + s.join(" || '/' || ") + " FROM " + tabla + dev).join(' ').toStdString();
      };
      const std::string caja = suma("TRCAJDIA", {"Efectivo", "Retención", "Crédito", "Dcto. Pronto Pago"});
      EXPECT_EQ(caja, c.esperado);
      const std::string todo = caja + " " + suma("TRVTAS", {"Efectivo", "Contado", "Retención", "Crédito", "Total Operación"}) +
                               " " + suma("TRCAJDIA", {"Contado", "Monto Total"});
      if (primero.empty()) primero = todo;
      else EXPECT_EQ(todo, primero);
    }
  }
}

// ---- Credit notes entered by hand and booked ------------------------------------------------

// A credit note entered by hand that "Afecta Libro" books its figure the way the invoice then
// stands in the sales book, column by column (its net first, its share of the invoice's net, what
// stands exempt staying exempt). Each return then takes, of each column of what the invoice still
// stands at, its share of what was still to come back in that column, so that no return's row
// adds to the book, the invoice never stands below nothing, and invoice, notes and returns net to
// nothing once all is back. A note kept out of the book leaves the returns' rows their own
// figures. Worked by hand for the contributor CN2:
//   - EnteraConNota: 3 x P1 = 300.00 + 48.00 = 348.00, a booked note of 58.00 (net 300 x 58 / 348
//     = 50.00, tax 8.00), all back: -348 + 58 = -290.00, base -250.00, tax -40.00.
//   - EnPartesConNota: the same a unit at a time (100.00 + 16.00 of 300.00 + 48.00): the invoice
//     stands at 250.00 + 40.00; base 250 / 3 = 83.33, tax 40 / 3 = 13.33; then 166.67 / 2 =
//     83.335 = 83.34 and 26.67 / 2 = 13.335 = 13.34; then the rest, 83.33 and 13.33. Rows -96.66,
//     -96.68, -96.66.
//   - UnidadConNota: 1 x P12 = 10.00 + 1.20 = 11.20, a booked note of 1.00 (net 10 / 11.20 = 0.89,
//     tax 0.11), back whole: -10.20, base -9.11, tax -1.09.
//   - NotaFueraDelLibro: as EnteraConNota with the note kept out of the book: -348.00, -300.00,
//     -48.00, and the book nets to nothing all the same.
//   - NotaTrasLaPrimera: as EnPartesConNota with the note entered after the first return (-116.00):
//     the invoice then stands at 200.00 + 32.00 and the note books net 200 x 58 / 232 = 50.00, tax
//     8.00; of what stands, 150.00 + 24.00, each of the two units left takes half: -87.00, base
//     -75.00, tax -12.00.
//   - NoContribuyente: as EnteraConNota for the non-contributor NC1, booked in the
//     non-contributors' columns: the note books its figure as the invoice stands, net 50.00 and
//     tax 8.00 (though his account keeps it without tax), so -290.00, base -250.00, tax -40.00.
//   - CercaDelTope: 3 x PG = 750,000,000,000.03 + 120,000,000,000.00 = 870,000,000,000.03, a
//     booked note of 123,456,789,012.34 (net 750,000,000,000.03 x note / 870,000,000,000.03 =
//     106,428,266,389.95, tax 17,028,522,622.39): it stands at 643,571,733,610.08 +
//     102,971,477,377.61; a unit at a time, a third of each (214,523,911,203.36 and
//     34,323,825,792.54), then half of what is left (.36 and 68,647,651,585.07 / 2 = .535 = .54),
//     then the rest (.36, .53).
struct FilaLibro {
  double total, base, impuesto;
};
struct CasoNotaEnLibro {
  const char *nombre;
  const char *producto;
  double unidades, nota;
  bool libro;
  std::vector<double> devueltas;
  std::vector<FilaLibro> esperado;
  size_t notaTras = 0;  // returns made before the note
  const char *cliente = "CN2";
};
void PrintTo(const CasoNotaEnLibro &c, std::ostream *os) { *os << c.nombre; }

class DevolucionConNotaEnLibro : public DevolucionPagada, public ::testing::WithParamInterface<CasoNotaEnLibro> {};

TEST_P(DevolucionConNotaEnLibro, ReversesWhatTheInvoiceStillStandsAtInTheBook) {
  const CasoNotaEnLibro &c = GetParam();
  const QString factura = FacturaCredito(false, c.cliente, c.producto, c.unidades);
  const bool contribuyente = QString(c.cliente) != "NC1";
  const char *columnaBase = contribuyente ? "\"Base imp. contribuyente\"" : "\"Base imp. no contrib.\"";
  const char *columnaImpuesto = contribuyente ? "\"Impuesto contribuyente\"" : "\"Impuesto no contrib.\"";
  ASSERT_EQ(c.devueltas.size(), c.esperado.size());
  for (size_t i = 0; i < c.devueltas.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == c.notaTras) {
      NotaCreditoManual(c.nota, c.libro, c.cliente);
      ASSERT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS WHERE \"Tipo documento\" = 'NCR'"), c.libro ? 1 : 0);
    }
    auto d = Devolucion(factura, c.devueltas[i]);
    ASSERT_EQ(Registrar(*d), 0);
    const FilaLibro &e = c.esperado[i];
    const QString libro = " FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV' AND Documento = '" + d->Numero + "'";
    const struct {
      const char *columna;
      double esperado;
    } columnas[] = {{"\"Total con impuesto\"", e.total},
                    {"\"Total sin impuesto\"", e.base},
                    {columnaBase, e.base},
                    {columnaImpuesto, e.impuesto}};
    for (const auto &k : columnas)
      EXPECT_NEAR(Num(QString("SELECT ") + k.columna + libro), k.esperado, kCentavo) << k.columna;
  }
  // Invoice, notes and returns: nothing is left in the book once all is back.
  for (const char *columna : {"\"Total con impuesto\"", "\"Total sin impuesto\"", columnaBase, columnaImpuesto})
    EXPECT_NEAR(Num(QString("SELECT SUM(") + columna + ") FROM TRLIBROS"), 0, kCentavo) << columna;
  EXPECT_EQ(Col("SELECT Status FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'"), QStringList{"D"});
}

INSTANTIATE_TEST_SUITE_P(
    NotasEnLibro, DevolucionConNotaEnLibro,
    ::testing::Values(
        CasoNotaEnLibro{"EnteraConNota", "P1", 3, 58, true, {3}, {{-290, -250, -40}}},
        CasoNotaEnLibro{"EnPartesConNota", "P1", 3, 58, true, {1, 1, 1},
                        {{-96.66, -83.33, -13.33}, {-96.68, -83.34, -13.34}, {-96.66, -83.33, -13.33}}},
        CasoNotaEnLibro{"UnidadConNota", "P12", 1, 1, true, {1}, {{-10.20, -9.11, -1.09}}},
        CasoNotaEnLibro{"NotaFueraDelLibro", "P1", 3, 58, false, {3}, {{-348, -300, -48}}},
        CasoNotaEnLibro{"NotaTrasLaPrimera", "P1", 3, 58, true, {1, 1, 1},
                        {{-116, -100, -16}, {-87, -75, -12}, {-87, -75, -12}}, 1},
        CasoNotaEnLibro{"NoContribuyente", "P1", 3, 58, true, {3}, {{-290, -250, -40}}, 0, "NC1"},
        CasoNotaEnLibro{"CercaDelTope", "PG", 3, 123456789012.34, true, {1, 1, 1},
                        {{-248847736995.90, -214523911203.36, -34323825792.54},
                         {-248847736995.90, -214523911203.36, -34323825792.54},
                         {-248847736995.89, -214523911203.36, -34323825792.53}},
                        0, "CNG"}),
    [](const ::testing::TestParamInfo<CasoNotaEnLibro> &i) { return std::string(i.param.nombre); });

// The sales book column by column at every moment, on an invoice of 1 x P1 (100.00 + 16.00) and
// 2 x PX (50.00 each, exempt) = 216.00 (200.00 net, all of it the sales book's base) for CN2:
// after every return, every column of what the invoice stands at (its row, its booked notes' and
// its returns') is at least nothing, no return's row holds a column above nothing, and all nets to
// nothing once all is back. Worked by hand (columns: totals with and without tax, base, tax):
//   - ExentasPrimero: a booked note of 27.00 books net 200 x 27 / 216 = 25.00, tax 2.00: the
//     invoice stands at 175.00 + 14.00. The exempt units (100.00, no tax) come back first: of the
//     base 175 x 100 / 200 = 87.50, no tax; then the taxed one all that is left: -101.50, -87.50,
//     -87.50, -14.00.
//   - GravadaPrimero: the same, the taxed unit first: 87.50 and all of the tax, 14.00.
//   - NotaEntreDevoluciones: one exempt unit back (-50.00, a credit note of 50.00: net 200 x 50 /
//     216 = 46.30, tax 3.70), then the note of 27.00, a part of the invoice like any other: net
//     200 x 77 / 216 = 71.30 less 46.30, 25.00, and tax 2.00, on its receivable row and its book
//     row alike (not 24.40 and 2.60, its share of the 166.00 the invoice then stands at). Of the
//     125.00 of base left, the taxed unit takes 125 x 100 / 150 = 83.33 and all the 14.00 of tax,
//     -97.33; the last exempt unit the 41.67 left.
struct DevueltoVenta {
  const char *producto;
  double cantidad;
};
// The exempt product PX that the column tables return beside the taxed ones.
void ProductoExento(const QString &carpeta) {
  Fila(carpeta, "TBINVENT", {{"Id", "PX"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto exento"}, {"Precio máximo", 50}, {"Costo actual", 20},
                             {"Costo promedio", 20}, {"Impuesto", 0}, {"Exento de Impuesto", true},
                             {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
}

struct CasoColumnasVenta {
  const char *nombre;
  double nota;
  FilaLibro filaNota;  // total, base (its net too), tax
  std::vector<std::vector<DevueltoVenta>> devueltas;
  std::vector<FilaLibro> esperado;
  size_t notaTras = 0;
};
void PrintTo(const CasoColumnasVenta &c, std::ostream *os) { *os << c.nombre; }

class DevolucionColumnaPorColumna : public DevolucionPagada, public ::testing::WithParamInterface<CasoColumnasVenta> {
 protected:
  void SetUp() override {
    DevolucionPagada::SetUp();
    ProductoExento(carpeta);
  }
  static constexpr const char *kColumnas[] = {"\"Total con impuesto\"", "\"Total sin impuesto\"",
                                              "\"Base imp. contribuyente\"", "\"Impuesto contribuyente\""};
  void ComprobarFila(const QString &donde, const FilaLibro &e) {
    const double esperado[] = {e.total, e.base, e.base, e.impuesto};
    for (size_t k = 0; k < std::size(kColumnas); ++k)
      EXPECT_NEAR(Num(QString("SELECT COALESCE(SUM(") + kColumnas[k] + "), 0) FROM TRLIBROS WHERE " + donde),
                  esperado[k], kCentavo)
          << kColumnas[k];
  }
};

TEST_P(DevolucionColumnaPorColumna, NoColumnAddsToTheBookNorStandsBelowNothing) {
  const CasoColumnasVenta &c = GetParam();
  TFacturaVenta f;
  ASSERT_TRUE(Preparar(f, "CN2"));
  for (const DevueltoVenta &l : {DevueltoVenta{"P1", 1}, DevueltoVenta{"PX", 2}}) {
    TInventarioItemVenta &linea = f.AgregarLinea();
    linea.AsignarCodigo(l.producto);
    linea.AsignarCantidad(l.cantidad);
  }
  f.DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.Efectivo = 0;
    p.Credito = p.Total - p.Retencion;
    p.AsignarDias(30);
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(f), 0);
  ASSERT_NEAR(Num("SELECT \"Total con impuesto\" FROM TRLIBROS"), 216, kCentavo);
  ASSERT_EQ(c.devueltas.size(), c.esperado.size());
  for (size_t i = 0; i < c.devueltas.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == c.notaTras) {
      NotaCreditoManual(c.nota, true);
      ComprobarFila("\"Tipo documento\" = 'NCR'", c.filaNota);
      // The note is one figure: its receivable row (what its printed page shows) holds the net
      // and the tax its book row books.
      EXPECT_EQ(Col("SELECT printf('%.2f/%.2f/%.2f', \"Monto total\", \"Monto neto\", Impuesto) FROM TRCXC "
                    "WHERE \"Tipo documento\" = 'NCR' AND Concepto = 'Descuento concedido'")
                    .join(' ')
                    .toStdString(),
                QString::asprintf("%.2f/%.2f/%.2f", -c.filaNota.total, -c.filaNota.base, -c.filaNota.impuesto)
                    .toStdString());
    }
    TDevolucionVenta d;
    ASSERT_TRUE(PrepararDevolucion(d, f.Numero, FCR));
    for (int l = d.Lineas.size() - 1; l >= 0; --l) {
      double cantidad = 0;
      for (const DevueltoVenta &v : c.devueltas[i])
        if (d.Lineas[l].Codigo == v.producto) cantidad = v.cantidad;
      if (cantidad == 0) d.Lineas.Quitar(l);
      else d.Lineas[l].AsignarCantidad(cantidad);
    }
    ASSERT_EQ(Registrar(d), 0);
    const QString fila = "\"Tipo documento\" = 'DEV' AND Documento = '" + d.Numero + "'";
    ComprobarFila(fila, c.esperado[i]);
    tarsel_test::ColumnasTrasDevolucion(carpeta, fila, kColumnas);
  }
  tarsel_test::NadaQuedaEnLibro(carpeta, kColumnas);
}

INSTANTIATE_TEST_SUITE_P(
    ColumnaPorColumna, DevolucionColumnaPorColumna,
    ::testing::Values(
        CasoColumnasVenta{"ExentasPrimero", 27, {-27, -25, -2}, {{{"PX", 2}}, {{"P1", 1}}},
                          {{-87.50, -87.50, 0}, {-101.50, -87.50, -14}}},
        CasoColumnasVenta{"GravadaPrimero", 27, {-27, -25, -2}, {{{"P1", 1}}, {{"PX", 2}}},
                          {{-101.50, -87.50, -14}, {-87.50, -87.50, 0}}},
        CasoColumnasVenta{"NotaEntreDevoluciones", 27, {-27, -25, -2}, {{{"PX", 1}}, {{"P1", 1}}, {{"PX", 1}}},
                          {{-50, -50, 0}, {-97.33, -83.33, -14}, {-41.67, -41.67, 0}}, 1}),
    [](const ::testing::TestParamInfo<CasoColumnasVenta> &i) { return std::string(i.param.nombre); });

// ---- A return's credit note is a part of its source ------------------------------------------

// The credit note a return enters on its invoice is one more part against it, like a payment or a
// note typed by hand: its net is the rounded share of the invoice's net (of its receivable row)
// of all settled of it so far, this note included, less what the earlier parts took, and its tax
// the rest; a note entered in the book is such a part too, and books that split. So the parts
// against an invoice add up to its net and tax whatever their order. Worked by hand (16 %):
//   - PagadaYDevuelta: 40.81 taxed (6.53) and 36.47 exempt, 83.81 (net 77.28) all on credit,
//     paid 40.00 (net 77.28 x 40 / 83.81 = 36.88, tax 3.12); the taxed line comes back: 43.81 on
//     a credit note, the rest of what is owed, net 77.28 - 36.88 = 40.40 and tax 3.41 (not
//     37.77 and 6.04, the split of the return's own goods).
//   - DevueltaEnTres: 81.62 taxed (13.06), 45.88 and 100.00 exempt, 240.56 paid 100.00 in cash
//     and 140.56 on credit (its row: tax 13.06 x 140.56 / 240.56 = 7.63, net 132.93), returned a
//     line at a time: 94.68 on a note, net 132.93 x 94.68 / 140.56 = 89.54, tax 5.14; 45.88, the
//     rest, 43.39 and 2.49; the last line in cash, no note.
//   - NotaEnLibroAlFinal: 225.97 taxed (36.16) and 187.96 exempt, 450.09 (net 413.93), paid
//     51.08 in cash and 399.01 on credit (its row: tax 36.16 x 399.01 / 450.09 = 32.06, net
//     366.95), a note of 147.63 (net 366.95 x 147.63 / 399.01 = 135.77, tax 11.86), a payment of
//     0.01 (all net: 135.78 of 147.64) and a booked note of 251.37 that completes it: what is
//     left, 231.17 and 20.20 (not 231.18 and 20.19, its share of the invoice's book row, 413.93 x
//     251.37 / 450.09), and that split is what its book row books.
// A booked note keeps within what its document stands at in the book as long as its cumulative
// share's neighbourhood allows it; where it cannot, its cumulative share holds, and books in the
// columns its document stands in, never in none. Worked by hand on TA and EA (83.81: net 77.28,
// tax 6.53, all on credit), the exempt line back first: its note 77.28 x 36.47 / 83.81 = 33.63
// and 2.84; the book then stands at 40.81 of base and 6.53 of tax, the receivable at 43.65 and
// 3.69.
//   - NotaEnLibroSobreSuBase: a booked note of 44.40 would take 77.28 x 80.87 / 83.81 = 74.57 less
//     33.63 = 40.94, above the 40.81 of base the book stands at; it takes the 40.81 and 3.59 of
//     tax (within the 3.69 left), so the taxed line back takes the rest, 2.84 and 0.10, and books
//     the 2.94 of tax that stands.
//   - NotaEnLibroQueLaCompleta: a booked note of 47.34, all that is owed: what is left, 43.65 and
//     3.69, all of its net in the base (not 40.81 in the base and 2.84 in no column); the taxed
//     line back books what stands, and the book nets.
//   - NotaEnLibroYDosDevoluciones: two TA and an EA (131.15: net 118.09, tax 13.06); the EA back,
//     its note 118.09 x 36.47 / 131.15 = 32.84 and 3.63; a booked note of the 94.68 owed, 85.25
//     and 9.43, leaves the book at 3.63 below nothing in the base and as much above in the tax,
//     nothing in total; each TA back takes its half of each, 1.82 then the 1.81 left, and the book
//     nets.
struct PasoParteVenta {
  enum { kDevolucion, kAbono, kNota, kNotaEnLibro } tipo;
  std::vector<DevueltoVenta> devueltas;
  double monto = 0;
  // The net and tax of the part it enters against the invoice; none when its net is below 0.
  double neto = -1, impuesto = 0;
  // A booked note's net in the base.
  double base = -1;
};
struct CasoParteVenta {
  const char *nombre;
  std::vector<DevueltoVenta> lineas;
  double efectivo;
  std::vector<PasoParteVenta> pasos;
  // All of it comes back: nothing of it stays in the book.
  bool devueltaEntera = false;
};
void PrintTo(const CasoParteVenta &c, std::ostream *os) { *os << c.nombre; }

class NotaDeDevolucionVenta : public DevolucionPagada, public ::testing::WithParamInterface<CasoParteVenta> {
 protected:
  void SetUp() override {
    DevolucionPagada::SetUp();
    for (const auto &[id, precio, impuesto] : {std::tuple{"TA", 40.81, 16}, {"TB", 81.62, 16}, {"TC", 225.97, 16},
                                               {"EA", 36.47, 0}, {"EB", 45.88, 0}, {"EC", 100.00, 0}, {"ED", 187.96, 0}})
      Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                                 {"Descripción", QString("Producto ") + id}, {"Precio máximo", precio},
                                 {"Costo actual", 10}, {"Costo promedio", 10}, {"Impuesto", impuesto},
                                 {"Exento de Impuesto", impuesto == 0}, {"Cantidad", 100},
                                 {"Existencia Deposito 1", 100}});
  }
};

TEST_P(NotaDeDevolucionVenta, IsAPartOfItsInvoiceLikeAPaymentOrANote) {
  const CasoParteVenta &c = GetParam();
  TFacturaVenta f;
  ASSERT_TRUE(Preparar(f, "CN2"));
  for (const DevueltoVenta &l : c.lineas) {
    TInventarioItemVenta &linea = f.AgregarLinea();
    linea.AsignarCodigo(l.producto);
    linea.AsignarCantidad(l.cantidad);
  }
  const double efectivo = c.efectivo;
  f.DialogoFormaPago = [efectivo](TFormaPagoVenta &p) {
    p.Efectivo = efectivo;
    p.Credito = RestaExacta(p.Total, efectivo);
    p.AsignarDias(30);
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(f), 0);
  const QString contra = " FROM TRCXC WHERE \"Documento cancelado\" = '" + f.Numero +
                         "' AND \"Tipo documento cancelado\" = 'FCR' AND \"Orden documento cancelado\" = '1'";
  for (size_t i = 0; i < c.pasos.size(); ++i) {
    SCOPED_TRACE(i);
    const PasoParteVenta &p = c.pasos[i];
    const QStringList antes = Col("SELECT Documento || \"Tipo documento\"" + contra);
    switch (p.tipo) {
      case PasoParteVenta::kAbono: ASSERT_NO_FATAL_FAILURE(Abono(p.monto, 0)); break;
      case PasoParteVenta::kNota: ASSERT_NO_FATAL_FAILURE(NotaCreditoManual(p.monto)); break;
      case PasoParteVenta::kNotaEnLibro: ASSERT_NO_FATAL_FAILURE(NotaCreditoManual(p.monto, true)); break;
      case PasoParteVenta::kDevolucion: {
        TDevolucionVenta d;
        ASSERT_TRUE(PrepararDevolucion(d, f.Numero, FCR));
        for (int l = d.Lineas.size() - 1; l >= 0; --l) {
          double cantidad = 0;
          for (const DevueltoVenta &v : p.devueltas)
            if (d.Lineas[l].Codigo == v.producto) cantidad = v.cantidad;
          if (cantidad == 0) d.Lineas.Quitar(l);
          else d.Lineas[l].AsignarCantidad(cantidad);
        }
        ASSERT_EQ(Registrar(d), 0);
        break;
      }
    }
    const QStringList partes = Col("SELECT printf('%.2f/%.2f', \"Monto neto\", Impuesto) || ' ' || Documento || \"Tipo documento\"" + contra);
    QStringList suyas;
    for (const QString &fila : partes)
      if (!antes.contains(fila.section(' ', 1))) suyas << fila.section(' ', 0, 0);
    EXPECT_EQ(suyas.join(' ').toStdString(),
              p.neto < 0 ? std::string() : QString::asprintf("%.2f/%.2f", p.neto, p.impuesto).toStdString());
    // A booked note books the one split it stores.
    if (p.tipo == PasoParteVenta::kNotaEnLibro) {
      EXPECT_EQ(Col("SELECT printf('%.2f/%.2f', \"Total sin impuesto\", \"Impuesto contribuyente\") FROM TRLIBROS "
                    "WHERE \"Tipo documento\" = 'NCR'")
                    .join(' ')
                    .toStdString(),
                QString::asprintf("%.2f/%.2f", -p.neto, -p.impuesto).toStdString());
      EXPECT_NEAR(Num("SELECT \"Base imp. contribuyente\" FROM TRLIBROS WHERE \"Tipo documento\" = 'NCR'"), -p.base,
                  kCentavo);
    }
  }
  if (c.devueltaEntera) tarsel_test::NadaQuedaEnLibro(carpeta, std::array{"\"Total con impuesto\"", "\"Total sin impuesto\"",
                                                                          "\"Base imp. contribuyente\"",
                                                                          "\"Impuesto contribuyente\""});
  // The invoice settled whole: its parts' net and tax are its receivable row's own.
  EXPECT_EQ(Num("SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'"), 0.0);
  EXPECT_EQ(Col("SELECT printf('%.2f/%.2f', SUM(\"Monto neto\"), SUM(Impuesto))" + contra),
            Col("SELECT printf('%.2f/%.2f', \"Monto neto\", Impuesto) FROM TRCXC WHERE \"Tipo documento\" = 'FCR'"));
}

INSTANTIATE_TEST_SUITE_P(
    PartesDeFactura, NotaDeDevolucionVenta,
    ::testing::Values(
        CasoParteVenta{"PagadaYDevuelta", {{"TA", 1}, {"EA", 1}}, 0,
                       {{PasoParteVenta::kAbono, {}, 40, 36.88, 3.12}, {PasoParteVenta::kDevolucion, {{"TA", 1}}, 0, 40.40, 3.41}}},
        CasoParteVenta{"DevueltaEnTres", {{"TB", 1}, {"EB", 1}, {"EC", 1}}, 100,
                       {{PasoParteVenta::kDevolucion, {{"TB", 1}}, 0, 89.54, 5.14},
                        {PasoParteVenta::kDevolucion, {{"EB", 1}}, 0, 43.39, 2.49},
                        {PasoParteVenta::kDevolucion, {{"EC", 1}}}}},
        CasoParteVenta{"NotaEnLibroAlFinal", {{"TC", 1}, {"ED", 1}}, 51.08,
                       {{PasoParteVenta::kNota, {}, 147.63, 135.77, 11.86},
                        {PasoParteVenta::kAbono, {}, 0.01, 0.01, 0},
                        {PasoParteVenta::kNotaEnLibro, {}, 251.37, 231.17, 20.20, 231.17}}},
        CasoParteVenta{"NotaEnLibroSobreSuBase", {{"TA", 1}, {"EA", 1}}, 0,
                       {{PasoParteVenta::kDevolucion, {{"EA", 1}}, 0, 33.63, 2.84},
                        {PasoParteVenta::kNotaEnLibro, {}, 44.40, 40.81, 3.59, 40.81},
                        {PasoParteVenta::kDevolucion, {{"TA", 1}}, 0, 2.84, 0.10}},
                       true},
        CasoParteVenta{"NotaEnLibroQueLaCompleta", {{"TA", 1}, {"EA", 1}}, 0,
                       {{PasoParteVenta::kDevolucion, {{"EA", 1}}, 0, 33.63, 2.84},
                        {PasoParteVenta::kNotaEnLibro, {}, 47.34, 43.65, 3.69, 43.65},
                        {PasoParteVenta::kDevolucion, {{"TA", 1}}}},
                       true},
        CasoParteVenta{"NotaEnLibroYDosDevoluciones", {{"TA", 2}, {"EA", 1}}, 0,
                       {{PasoParteVenta::kDevolucion, {{"EA", 1}}, 0, 32.84, 3.63},
                        {PasoParteVenta::kNotaEnLibro, {}, 94.68, 85.25, 9.43, 85.25},
                        {PasoParteVenta::kDevolucion, {{"TA", 1}}},
                        {PasoParteVenta::kDevolucion, {{"TA", 1}}}},
                       true}),
    [](const ::testing::TestParamInfo<CasoParteVenta> &i) { return std::string(i.param.nombre); });

// ---- A cash row's cash and credit without tax are its own ---------------------------------------

// Every cash row's "Contado sin Impuesto" and "Crédito sin Impuesto" are its own cash and credit
// (a return's credit with what it took back of what was granted, as the cash closing prints it)
// less their share of the row's own tax, part x net / (net + tax); the return after which its
// source's returns have given back, of one kind, what the source's row holds of it takes what the
// source holds of it without tax less what the earlier ones took, so that they net in that column.
// Worked by hand (P1 100.00 + 16 %, PX 50.00 exempt):
//   - RetencionDelAbono: two P1 to a customer withholding 3 % (6.00 on the invoice, 226.00 on
//     credit), paid 219.22 in cash and 6.78 withheld; each unit back gives 109.61 in cash and
//     6.39 of retention: cash without tax 109.61 x 100 / 116 = 94.49, no credit (not 0.00 and
//     94.83, its share of the invoice's credit without tax).
//   - DescuentoDelAbono: one P1 on credit paid 112.00 in cash with 4.00 granted; back: 112.00 in
//     cash, 96.55 without tax, and the 4.00 taken back, the rest of the net, 3.45 (not 0.00 and
//     100.00).
//   - GravadaYExentas: a P1 and two PX (216.00, net 200.00) paid in cash; the P1 back, 116.00 in
//     cash, is 100.00 without tax (not 116 x 200 / 216 = 107.41); the two PX, 100.00, complete the
//     cash: 200 - 100 = 100.00.
//   - ContadoYCredito: the same paid 116.00 in cash (107.41 without tax) and 100.00 on credit
//     (92.59); the PX back on the credit complete it: 92.59; the P1 in cash complete the cash:
//     107.41. The invoice and its returns net in both columns, as they do in cash and credit.
struct CasoSinImpuesto {
  const char *nombre, *cliente;
  std::vector<DevueltoVenta> lineas;
  double efectivo, abonoEfectivo, abonoRetencion, abonoDescuento;
  std::vector<std::vector<DevueltoVenta>> devueltas;
  std::vector<std::pair<double, double>> esperado;  // cash and credit without tax
};
void PrintTo(const CasoSinImpuesto &c, std::ostream *os) { *os << c.nombre; }

class SinImpuestoDeCaja : public DevolucionPagada, public ::testing::WithParamInterface<CasoSinImpuesto> {
 protected:
  void SetUp() override {
    DevolucionPagada::SetUp();
    ProductoExento(carpeta);
  }
};

TEST_P(SinImpuestoDeCaja, AReturnsRowFollowsItsOwnCashAndCreditAndNetsWithItsSource) {
  const CasoSinImpuesto &c = GetParam();
  TFacturaVenta f;
  ASSERT_TRUE(Preparar(f, c.cliente));
  for (const DevueltoVenta &l : c.lineas) {
    TInventarioItemVenta &linea = f.AgregarLinea();
    linea.AsignarCodigo(l.producto);
    linea.AsignarCantidad(l.cantidad);
  }
  const double efectivo = c.efectivo;
  f.DialogoFormaPago = [efectivo](TFormaPagoVenta &p) {
    p.Efectivo = efectivo;
    p.Credito = p.Total - p.Retencion - efectivo;
    p.AsignarDias(30);
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(f), 0);
  if (c.abonoEfectivo > 0) {
    ASSERT_NO_FATAL_FAILURE(Abono(c.abonoEfectivo, 0, c.abonoDescuento, c.abonoRetencion, c.cliente));
  }
  ASSERT_EQ(c.devueltas.size(), c.esperado.size());
  for (size_t i = 0; i < c.devueltas.size(); ++i) {
    SCOPED_TRACE(i);
    TDevolucionVenta d;
    ASSERT_TRUE(PrepararDevolucion(d, f.Numero, f.TipoDocumento()));
    for (int l = d.Lineas.size() - 1; l >= 0; --l) {
      double cantidad = 0;
      for (const DevueltoVenta &v : c.devueltas[i])
        if (d.Lineas[l].Codigo == v.producto) cantidad = v.cantidad;
      if (cantidad == 0) d.Lineas.Quitar(l);
      else d.Lineas[l].AsignarCantidad(cantidad);
    }
    ASSERT_EQ(Registrar(d), 0);
    EXPECT_EQ(Col("SELECT printf('%.2f/%.2f', \"Contado sin Impuesto\", \"Crédito sin Impuesto\") FROM TRCAJDIA "
                  "WHERE \"Tipo documento\" = 'DEV' AND Documento = '" + d.Numero + "'")
                  .join(' ')
                  .toStdString(),
              QString::asprintf("%.2f/%.2f", c.esperado[i].first, c.esperado[i].second).toStdString());
  }
}

INSTANTIATE_TEST_SUITE_P(
    FilasDeCaja, SinImpuestoDeCaja,
    ::testing::Values(
        CasoSinImpuesto{"RetencionDelAbono", "CR3", {{"P1", 2}}, 0, 219.22, 6.78, 0, {{{"P1", 1}}, {{"P1", 1}}},
                        {{94.49, 0}, {94.49, 0}}},
        CasoSinImpuesto{"DescuentoDelAbono", "CN2", {{"P1", 1}}, 0, 112, 0, 4, {{{"P1", 1}}}, {{96.55, 3.45}}},
        CasoSinImpuesto{"GravadaYExentas", "CN2", {{"P1", 1}, {"PX", 2}}, 216, 0, 0, 0, {{{"P1", 1}}, {{"PX", 2}}},
                        {{100, 0}, {100, 0}}},
        CasoSinImpuesto{"ContadoYCredito", "CN2", {{"P1", 1}, {"PX", 2}}, 116, 0, 0, 0, {{{"PX", 2}}, {{"P1", 1}}},
                        {{0, 92.59}, {107.41, 0}}}),
    [](const ::testing::TestParamInfo<CasoSinImpuesto> &i) { return std::string(i.param.nombre); });

// The account payment took 220.00 in cash and a prompt-payment discount of 12.00: the customer
// paid 220.00 for the 232.00 of goods. Both units back with 232.00 typed in cash give back more
// than was paid: refused (2570, naming the cash and quoting the 220.00 paid), nothing written.
// The same return as the dialog then proposes it gives back 220.00 in cash and takes back the
// 12.00 granted.
TEST_F(DevolucionPagada, NeverGivesBackMoreThanWasPaidAndTakesBackWhatWasGranted) {
  const QString factura = FacturaCredito(false);
  Abono(220, 0, 12);
  ASSERT_NEAR(Num("SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'"), 0, kCentavo);
  auto d = Devolucion(factura, 2);
  QString mensaje;
  d->DialogoFormaPago = [&mensaje](TFormaPagoVenta &p) {
    p.Efectivo = 232;
    p.DescuentoProntoPago = 0;
    try {
      p.Registrar();
    } catch (const EPagoVenta &e) {
      mensaje = e.Texto();
      throw;
    }
    return p.Aceptado;
  };
  EXPECT_EQ(Registrar(*d), 2570);
  EXPECT_TRUE(mensaje.contains(FormatearMonto(220)) && mensaje.contains("efectivo")) << mensaje.toStdString();
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'"), 0);
  d->DialogoFormaPago = nullptr;
  ASSERT_EQ(Registrar(*d), 0);
  Comprobar(d->Numero, {{"SELECT Efectivo FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", 220},
                        {"SELECT \"Dcto. Pronto Pago\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", 12},
                        {"SELECT Efectivo FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", 220},
                        {"SELECT \"Total con impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'", -232}});
}

// What an earlier return took back of what was granted is read where it keeps it, its cash row's
// "Dcto. Pronto Pago", not as what its total leaves beyond its parts: 232.00 paid 220.00 in cash
// with a 12.00 discount; a unit (116.00) gives back 116 x 220 / 232 = 110.00 in cash and takes
// back 6.00. That return's header then stands at a total a unit above its parts (a row mended by
// hand): the other unit still finds 110.00 of the cash and 6.00 of the discount left, and takes
// them as its dialog proposes.
#define CAJA_DEV "FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'"
TEST_F(DevolucionPagada, WhatAnEarlierReturnTookBackOfTheDiscountIsReadWhereItIsKept) {
  const QString factura = FacturaCredito(false);
  Abono(220, 0, 12);
  auto primera = Devolucion(factura, 1);
  ASSERT_EQ(Registrar(*primera), 0);
  Comprobar(primera->Numero, {{"SELECT Efectivo " CAJA_DEV, 110}, {"SELECT \"Dcto. Pronto Pago\" " CAJA_DEV, 6}});
  datos.Sql("UPDATE TRVTAS SET \"Total Operación\" = \"Total Operación\" + 1 WHERE \"Tipo documento\" = 'DEV'");
  auto segunda = Devolucion(factura, 1);
  ASSERT_EQ(Registrar(*segunda), 0);
  Comprobar(segunda->Numero, {{"SELECT Efectivo " CAJA_DEV, 110},
                              {"SELECT \"Dcto. Pronto Pago\" " CAJA_DEV, 6},
                              {"SELECT \"Monto Total\" " CAJA_DEV, 116}});
}
#undef CAJA_DEV

// A retention typed above what the return may give back (12.78: its own 6.00 and the 6.78 the
// account payment withheld) is refused, naming the retention and its bound; the same return as
// the dialog proposes it then saves.
TEST_F(DevolucionPagada, ARetentionAboveWhatWasWithheldIsRefusedWithItsBound) {
  const QString factura = FacturaCredito(false, "CR3", "P1", 2);
  Abono(219.22, 0, 0, 6.78, "CR3");
  auto d = Devolucion(factura, 2);
  QString mensaje;
  d->DialogoFormaPago = [&mensaje](TFormaPagoVenta &p) {
    p.Retencion = 12.79;
    p.Efectivo = 219.21;
    try {
      p.Registrar();
    } catch (const EPagoVenta &e) {
      mensaje = e.Texto();
      throw;
    }
    return p.Aceptado;
  };
  EXPECT_EQ(Registrar(*d), 2570);
  EXPECT_TRUE(mensaje.contains(FormatearMonto(12.78)) && mensaje.contains(QString::fromUtf8("retención")))
      << mensaje.toStdString();
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 0);
  d->DialogoFormaPago = nullptr;
  ASSERT_EQ(Registrar(*d), 0);
  Comprobar(d->Numero, {{"SELECT \"Retención\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", 12.78},
                        {"SELECT \"Retención\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", 12.78},
                        {"SELECT Efectivo FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", 219.22}});
}

// What a return's dialog proposes it can save: a discount typed over the proposal moves the
// proposed credit with the total, as it moves the proposed retention. One unit of P1 on credit to
// a customer withholding 5 % before tax: 116.00, 5.00 withheld and 111.00 owed. All of it back
// proposes 5.00 of retention and 111.00 of credit; 10.00 off typed over it: 90.00 + 16 % =
// 104.40, the retention 5.00 x 104.40 / 116.00 = 4.50 and the credit 104.40 - 4.50 = 99.90, which
// F9 takes and the save keeps (a credit left at 111.00 would make 115.50 against 104.40, and F9
// would answer 2561).
TEST_F(DevolucionPagada, ADiscountTypedOverTheProposalMovesTheProposedCreditWithTheTotal) {
  const QString factura = FacturaCredito(false, "CR5", "P1", 1);
  ASSERT_EQ(Col("SELECT printf('%.2f/%.2f', \"Retención\", \"Crédito\") FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'"),
            QStringList{"5.00/111.00"});
  auto d = Devolucion(factura, 1);
  QString propuesto, movido;
  d->DialogoFormaPago = [&](TFormaPagoVenta &p) {
    propuesto = QString::asprintf("%.2f/%.2f/%.2f/%.2f", p.Total, p.Retencion, p.Credito, p.Efectivo);
    p.AsignarDescuento(10);
    movido = QString::asprintf("%.2f/%.2f/%.2f/%.2f", p.Total, p.Retencion, p.Credito, p.Efectivo);
    p.Registrar();
    return p.Aceptado;
  };
  EXPECT_EQ(Registrar(*d), 0);
  EXPECT_EQ(propuesto.toStdString(), "116.00/5.00/111.00/0.00");
  EXPECT_EQ(movido.toStdString(), "104.40/4.50/99.90/0.00");
  EXPECT_EQ(Col("SELECT printf('%.2f/%.2f/%.2f', \"Total Operación\", \"Retención\", \"Crédito\") FROM TRVTAS "
                "WHERE \"Tipo documento\" = 'DEV'"),
            QStringList{"104.40/4.50/99.90"});
}

// A discount typed in a return's dialog lowers its total, and the retention it gives back stays
// the return's share of what was withheld on the source, never the customer's rate of the new
// total; a retention the person typed stays as typed. Two units of P1 to a customer withholding
// 3 % before tax: 232.00, 6.00 withheld and 226.00 in cash. One unit back proposes 116.00: 3.00 of
// retention and 113.00 in cash. A discount of 1.00 typed over it: 99.00 + 16 % = 114.84,
//   - proposed: its share of the 6.00 is 6 x 114.84 / 232 = 2.97, the cash 114.84 - 2.97 = 111.87
//     (worked out again from the rate the retention would be 3 % of 114.84 = 3.45, more than the
//     return may give back, and F9 would refuse it: 2570);
//   - 1.00 typed as the retention first: it stays 1.00 (within the 2.97), the cash 113.84.
struct CasoDescuentoEnDevolucion {
  const char *nombre;
  double retencionTecleada;  // below 0: none typed
  double retencion, efectivo;
};
void PrintTo(const CasoDescuentoEnDevolucion &c, std::ostream *os) { *os << c.nombre; }

class DescuentoEnDevolucion : public DevolucionPagada,
                              public ::testing::WithParamInterface<CasoDescuentoEnDevolucion> {};

TEST_P(DescuentoEnDevolucion, LeavesTheRetentionItsShareOrAsTyped) {
  const CasoDescuentoEnDevolucion &c = GetParam();
  const QString factura = VentaConRetencion();
  ASSERT_NEAR(Num("SELECT \"Retención\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'"), 6, kCentavo);
  ASSERT_NEAR(Num("SELECT Efectivo FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'"), 226, kCentavo);
  auto d = tarsel_test::DevolucionDeUnaLinea(carpeta, interfaz, factura, FCN, 1);
  double propuesta = -1, retencion = -1, efectivo = -1, total = -1;
  d->DialogoFormaPago = [&](TFormaPagoVenta &p) {
    propuesta = p.Retencion;
    if (c.retencionTecleada >= 0) p.AsignarRetencion(c.retencionTecleada);
    p.AsignarDescuento(1);
    retencion = p.Retencion;
    efectivo = p.Efectivo;
    total = p.Total;
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_NEAR(propuesta, 3, kCentavo);
  EXPECT_NEAR(total, 114.84, kCentavo);
  EXPECT_NEAR(retencion, c.retencion, kCentavo);
  EXPECT_NEAR(efectivo, c.efectivo, kCentavo);
  Comprobar(d->Numero, {{"SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", 114.84},
                        {"SELECT \"Retención\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.retencion},
                        {"SELECT Efectivo FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'", c.efectivo}});
}

INSTANTIATE_TEST_SUITE_P(
    DevolucionPagada, DescuentoEnDevolucion,
    ::testing::Values(CasoDescuentoEnDevolucion{"Propuesta", -1, 2.97, 111.87},
                      CasoDescuentoEnDevolucion{"RetencionTecleada", 1, 1, 113.84}),
    [](const ::testing::TestParamInfo<CasoDescuentoEnDevolucion> &i) { return std::string(i.param.nombre); });

// ---- A payment of nothing -------------------------------------------------------------------

// A credit note stores whole cents however its credit part was worked out: two units of P12 at
// 10.00 + 12 % (22.40) on credit; one comes back, 10.00 + 1.20 = 11.20, all on the credit note,
// the credit typed as 0.05 + 11.15, which in binary is 11.200000000000001. The note holds 11.20
// (net 10.00, tax 1.20), the figure the return's header holds as its credit, and the invoice is
// left owing 22.40 - 11.20 = 11.20.
TEST_F(DevolucionPagada, ACreditNoteOfACreditWithACrumbStoresWholeCents) {
  const QString factura = FacturaCredito(false, "CN2", "P12", 2);
  auto d = Devolucion(factura, 1);
  d->DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.Efectivo = p.Cheque = 0;
    p.Credito = 0.05 + 11.15;
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_NE(0.05 + 11.15, 11.20);
  ASSERT_EQ(Registrar(*d), 0);
  const QString nota = " FROM TRCXC WHERE \"Tipo documento\" = 'NCR'";
  // Read as stored: a figure a crumb off its cent is not that cent.
  const struct {
    QString sql;
    long long centavos;
  } montos[] = {
      {"SELECT \"Monto total\"" + nota, 1120},
      {"SELECT \"Monto neto\"" + nota, 1000},
      {"SELECT Impuesto" + nota, 120},
      {"SELECT \"Crédito\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 1120},
      {"SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 1120},
  };
  for (const auto &m : montos)
    EXPECT_EQ(Num(m.sql), DesdeCentavos(m.centavos))
        << m.sql.toStdString() << ": " << QString::number(Num(m.sql), 'g', 17).toStdString();
}

// 116.00 to pay with no payment box left, or with every box at 0, is refused (1024): a payment of
// nothing covers no total. Only a document that moves no money (a delivery note's return) goes
// through without one.
TEST(PagoDeNada, NeverCoversATotal) {
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Formato = 1;
  d.F1.TotalItems = 100;
  d.F1.TotalNeto = 100;
  d.F1.Impuesto = 16;
  d.F1.TotalOperacion = 116;
  TFormaPago vacio;
  LimpiarFormaPago(vacio);
  for (const std::uint32_t filas : {0u, static_cast<std::uint32_t>(fpEfectivo | fpCredito)}) {
    TFormaPagoVenta p;
    p.Preparar(fpTotal | filas, vacio, d);
    p.Efectivo = p.Credito = 0;
    try {
      p.Registrar();
      ADD_FAILURE() << "accepted a payment of nothing, rows " << filas;
    } catch (const EPagoVenta &e) {
      EXPECT_EQ(e.Numero(), 1024);
    }
    EXPECT_FALSE(p.Aceptado);
  }
  TFormaPagoVenta sinCobro;
  sinCobro.SinCobro = true;
  sinCobro.Preparar(fpTotal, vacio, d);
  sinCobro.Registrar();
  EXPECT_TRUE(sinCobro.Aceptado);
}

// A return whose dialog hands back a payment of nothing is refused with nothing written, and the
// same return registered again as the dialog proposes it is saved.
TEST_F(DevolucionPagada, AReturnPaidWithNothingIsRefusedAndTheSameReturnThenSaves) {
  const QString factura = FacturaCredito(false);
  Abono(232, 0);
  auto d = Devolucion(factura, 1);
  d->DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.Efectivo = p.Cheque = p.Tarjeta = p.Retencion = p.Credito = 0;
    p.Registrar();
    return p.Aceptado;
  };
  EXPECT_EQ(Registrar(*d), 1024);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'"), 0);
  d->DialogoFormaPago = nullptr;
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_NEAR(Num("SELECT Efectivo FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 116, kCentavo);
}

}  // namespace
