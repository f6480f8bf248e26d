// A purchase return from an invoice already paid to the provider through the payables, in full or
// in part: the debit note lowers what the invoice still owes, and what that cannot take comes back
// from the provider in the money the invoice was paid with, never more than it was paid. Worked
// out by hand on 10 x P1 at 10.00 + 25 % = 125.00, all on credit; 4 units come back, 40.00 + 10.00
// tax = 50.00.
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "accounts/cuentas.h"
#include "core/base/centavos.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/numeros.h"
#include "purchases/auxiliares_test.h"
#include "purchases/documentos_compra_prueba_test.h"
#include "purchases/devolucion_compra.h"
#include "purchases/factura_compra.h"
#include "purchases/forma_pago_compra.h"
#include "support/compras_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/libro_prueba.h"
#include "support/ordenes_prueba.h"

namespace {

using tarsel_test::Columna;
using tarsel_test::Fila;
using tarsel_test::Numero;
using tarsel_test::SesionPrueba;

// The payment dialog as the window runs it: the document's proposal taken as it opens.
bool DialogoComoSeAbre(TCompras &c) {
  TDesgloseOperacion desglose = c.Desglose();
  TFormaDePagoCompra f;
  f.SinCobro = c.SinCobro();
  f.PorcRetencion = c.PorcRetencion;
  f.PartesPropuestas = c.ProponePartes();
  f.RetencionDeTotal = c.RetencionDeTotal();
  f.Preparar(static_cast<std::uint32_t>(c.OpcionesFormaPago()), c.FormaPagoActual(), desglose);
  f.Registrar();
  f.ObtenerDesglose(desglose);
  AplicarFormaPagoCompra(c, f.ObtenerFormaPago(), desglose);
  return true;
}

class DevolucionCompraPagada : public ::testing::Test, protected tarsel_test::DocumentosCompraPrueba<> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AbrirCarpeta());
    tarsel_test::MonedaYCategoria(carpeta);
    Fila(carpeta, "TBPROVEE", {{"Id", "PR1"}, {"Nombre", "Proveedor Uno"}, {"Denominación fiscal", "NA"},
                               {"Días de crédito", 30}});
    Fila(carpeta, "TBINVENT",
         {{"Id", "P1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", "Producto P1"},
          {"Impuesto", 25}, {"Cantidad máxima", 1000}, {"Cantidad", 10}, {"Existencia Deposito 1", 10},
          {"Costo promedio", 10}, {"Costo actual", 10}});
    // A provider on whom 3 % of each purchase before tax is withheld, and a good at 16 %.
    Fila(carpeta, "TBPROVEE", {{"Id", "PR3"}, {"Nombre", "Proveedor Tres"}, {"Denominación fiscal", "NA"},
                               {"Días de crédito", 30}, {"% Retención", 3}});
    Fila(carpeta, "TBINVENT",
         {{"Id", "P2"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", "Producto P2"},
          {"Impuesto", 16}, {"Cantidad máxima", 1000}, {"Cantidad", 10}, {"Existencia Deposito 1", 10},
          {"Costo promedio", 20}, {"Costo actual", 20}});
    // A good for amounts near the bound.
    Fila(carpeta, "TBINVENT",
         {{"Id", "PG"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", "Producto PG"},
          {"Impuesto", 16}, {"Cantidad máxima", 1000}, {"Cantidad", 10}, {"Existencia Deposito 1", 10},
          {"Costo promedio", 250000000000.01}, {"Costo actual", 250000000000.01}});
  }
  // Invoice A-1: 10 x P1 at 10.00 + 25 % = 125.00, all on credit.
  void Factura() { Factura("PR1", "P1", 10, 10); }
  // Invoice `numero` of `proveedor`: `cantidad` x `producto` at `costo`, what is withheld on it,
  // the rest on credit.
  void Factura(const char *proveedor, const char *producto, double cantidad, double costo,
               const QString &numero = QStringLiteral("A-1")) {
    auto f = Nuevo<TFacturaCompra>(proveedor);
    f->AsignarNumeroProveedor(numero);
    tarsel_test::LineaCompra(*f, producto, cantidad, costo);
    f->DialogoFormaPago = [](TCompras &d) {
      TFormaPago pago = d.FormaPagoActual();
      pago.Efectivo = 0;
      pago.Credito = RedondearDosDecimales(static_cast<long double>(d.TotalOperacion()) - pago.Retencion);
      pago.DiasCredito = 30;
      d.AceptarFormaPago(pago, d.Desglose());
      return true;
    };
    ASSERT_EQ(Registrar(*f), 0) << f->CausaFalla.toStdString();
  }
  // A payment, receipt `recibo`, of the provider's one open invoice through the payables:
  // `efectivo` in cash, `cheque` by cheque, `retencion` withheld and a discount of `descuento` the
  // provider granted.
  void Pago(double efectivo, double cheque, double retencion = 0, double descuento = 0, const char *proveedor = "PR1",
            const QString &recibo = QStringLiteral("R-1")) {
    TCXP pago;
    ASSERT_TRUE(pago.Ejecutar());
    pago.AsignarID(proveedor);
    pago.AsignarTipoOperacion(PAG);
    pago.AsignarNumero(recibo);
    pago.CargarDocumentosAbiertos();
    ASSERT_EQ(pago.Documentos.size(), 1);
    ASSERT_TRUE(pago.AplicarCancelacion(0, efectivo + cheque + retencion + descuento));
    pago.SumarCancelaciones();
    pago.Descripcion = "Pago";
    pago.DialogoFormaPago = [efectivo, cheque, retencion, descuento](TCuentas &c) {
      c.FormaPago = TFormaPago();
      c.FormaPago.Efectivo = efectivo;
      c.FormaPago.Cheque = cheque;
      c.FormaPago.Retencion = retencion;
      c.FormaPago.DescuentoProntoPago = descuento;
      c.FormaPago.NumeroCheque = "000123";
      return true;
    };
    ASSERT_TRUE(pago.Registrar());
  }
  // A debit note of `monto` entered by hand on A-1, the provider's one open invoice, entered in
  // the purchase book when `libro`.
  void NotaDebitoManual(double monto, bool libro = false) {
    TCXP nota;
    ASSERT_TRUE(nota.Ejecutar());
    nota.AsignarID("PR1");
    nota.AsignarTipoOperacion(NDB);
    nota.AfectaLibro = libro;
    nota.AsignarNumero("ND-9");
    nota.CargarDocumentosAbiertos();
    ASSERT_EQ(nota.Documentos.size(), 1);
    ASSERT_TRUE(nota.AplicarCancelacion(0, monto));
    nota.SumarCancelaciones();
    nota.Descripcion = "Descuento concedido";
    ASSERT_TRUE(nota.Registrar());
  }
  // A return of `cantidad` units of A-1.
  std::unique_ptr<TDevolucionCompra> Devolucion(double cantidad) {
    return Devolucion(cantidad, "PR1");
  }
  std::unique_ptr<TDevolucionCompra> Devolucion(double cantidad, const char *proveedor,
                                                const QString &numero = QStringLiteral("A-1")) {
    auto d = Nuevo<TDevolucionCompra>(QString());
    d->DocumentoDeCarga = numero;
    d->TipoDocumentoDeCarga = FCM;
    d->IDProveedorDeCarga = proveedor;
    EXPECT_TRUE(d->CargarDocumento());
    EXPECT_EQ(d->Lineas.size(), 1);
    if (!d->Lineas.isEmpty()) d->Lineas[0].AsignarCantidad(cantidad);
    d->DialogoFormaPago = DialogoComoSeAbre;
    return d;
  }
  // The payment dialog with what `teclear` types over its proposal; the text of a refusal kept
  // in `mensaje`.
  static std::function<bool(TCompras &)> Tecleado(QString &mensaje, std::function<void(TFormaPago &)> teclear) {
    return [&mensaje, teclear](TCompras &c) {
      TFormaPago pago = c.FormaPagoActual();
      teclear(pago);
      try {
        c.AceptarFormaPago(pago, c.Desglose());
      } catch (const ETarsel &e) {
        mensaje = e.Texto();
        throw;
      }
      return true;
    };
  }
};

// The invoice of 125.00 paid through the payables, then 50.00 returned:
//   - 125.00 paid in cash: nothing is owed, the provider gives back 50.00 in cash, no debit note.
//   - 100.00 paid in cash, 25.00 owed: a debit note of 25.00 (tax 10 x 25 / 50 = 5.00, net 20.00)
//     takes the payable to 0, and 50 - 25 = 25.00 come back in cash.
//   - 125.00 paid by cheque: 50.00 come back by cheque.
// The purchase book's row holds the return's whole, its base and tax negated: -40.00, -10.00.
struct CasoCompra {
  const char *nombre;
  double pagoEfectivo, pagoCheque;
  double efectivo, cheque, credito, netoNota, impuestoNota;
};
void PrintTo(const CasoCompra &c, std::ostream *os) { *os << c.nombre; }

class DevolucionDeCompraPagada : public DevolucionCompraPagada, public ::testing::WithParamInterface<CasoCompra> {};

TEST_P(DevolucionDeCompraPagada, TakesBackWhatThePayableCannotInTheMoneyThatPaidIt) {
  const CasoCompra &c = GetParam();
  Factura();
  Pago(c.pagoEfectivo, c.pagoCheque);
  auto d = Devolucion(4);
  ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
  const QString w = " FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'";
  const struct {
    QString sql;
    double esperado;
  } montos[] = {
      {"SELECT \"Total Operación\"" + w, 50},
      {"SELECT Efectivo" + w, c.efectivo},
      {"SELECT Cheque" + w, c.cheque},
      {"SELECT Contado" + w, c.efectivo + c.cheque},
      {"SELECT \"Crédito\"" + w, c.credito},
      {"SELECT \"Base imp. p. nacional\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DVC'", -40},
      {"SELECT \"Impuesto p. nacional\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DVC'", -10},
      {"SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'", 0},
      {"SELECT COALESCE(SUM(\"Monto total\"), 0) FROM TRCXP WHERE \"Tipo documento\" = 'NDB'", c.credito},
      {"SELECT COALESCE(SUM(\"Monto neto\"), 0) FROM TRCXP WHERE \"Tipo documento\" = 'NDB'", c.netoNota},
      {"SELECT COALESCE(SUM(Impuesto), 0) FROM TRCXP WHERE \"Tipo documento\" = 'NDB'", c.impuestoNota},
      {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'", 16},
  };
  for (const auto &m : montos) EXPECT_NEAR(Num(m.sql), m.esperado, kCentavo) << m.sql.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pagos, DevolucionDeCompraPagada,
                         ::testing::Values(CasoCompra{"EnteraEnEfectivo", 125, 0, 50, 0, 0, 0, 0},
                                           CasoCompra{"EnParte", 100, 0, 25, 0, 25, 20, 5},
                                           CasoCompra{"ConCheque", 0, 125, 0, 50, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<CasoCompra> &i) { return std::string(i.param.nombre); });

// Paid 100.00 in cash with 25.00 owed, the invoice comes back in two parts: 4 units (50.00) take
// the 25.00 owed on a debit note and 25.00 in cash; the other 6 (75.00) find nothing owed and
// 100 - 25 = 75.00 of the cash not yet taken back. All told 100.00 in cash and 25.00 on the debit
// note. A cash part typed above what is left is refused (2570), and nothing is written.
TEST_F(DevolucionCompraPagada, ReturnedInPartsItTakesBackWhatWasPaidAndOwedAndNoMore) {
  Factura();
  Pago(100, 0);
  auto primera = Devolucion(4);
  ASSERT_EQ(Registrar(*primera), 0) << primera->CausaFalla.toStdString();
  auto segunda = Devolucion(6);
  segunda->DialogoFormaPago = [](TCompras &c) {
    TFormaPago pago = c.FormaPagoActual();
    pago.Efectivo = 75.01;
    c.AceptarFormaPago(pago, c.Desglose());
    return true;
  };
  EXPECT_EQ(Registrar(*segunda), 2570);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 1);
  segunda->DialogoFormaPago = DialogoComoSeAbre;
  ASSERT_EQ(Registrar(*segunda), 0) << segunda->CausaFalla.toStdString();
  EXPECT_NEAR(Num("SELECT SUM(Efectivo) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 100, kCentavo);
  EXPECT_NEAR(Num("SELECT SUM(\"Crédito\") FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 25, kCentavo);
  EXPECT_NEAR(Num("SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'"), 0, kCentavo);
}

// ---- Settled through the payables beyond what is owed ----------------------------------------

// What each return takes back, in order: its share of the retention withheld on the invoice
// itself, then the debit note down to what the invoice still owes, then the rest in the ways the
// invoice was settled beyond that, each in the share of what it still holds: the money paid, the
// retention the payments withheld, and what the provider granted and was never paid (a discount
// on a payment, a debit note entered by hand), which is taken back, not paid: it stands in the
// header's "Contado" beyond its cash and cheque, so that "Contado", "Crédito" and "Retención"
// make the return's total. Worked by hand:
//   - DescuentoDelProveedor: 125.00 paid 120.00 cash with a 5.00 discount; all back: 120.00 in
//     cash, 5.00 taken back.
//   - DescuentoEnPartes: 4 units (50.00): 50 x 120 / 125 = 48.00 and 2.00; the other 6 (75.00):
//     what is left, 72.00 and 3.00.
//   - NotaManual: a 25.00 debit note entered by hand (owes 100.00), all back: 100.00 on the
//     return's note and 25.00 taken back.
//   - NotaManualEnPartes: 4 units: 50.00 on the note; 6 units: 50.00 (what is owed) and 25.00.
//   - RetencionDelPago: PR3 withholds 3 %: 3 x 20.00 + 16 % = 69.60, withheld 60 x 3 % = 1.80,
//     credit 67.80, paid 29.10 cash + 0.90 withheld (30.00; owes 37.80). A unit at a time
//     (23.20): own 1.80 / 3 = 0.60 each; the first 22.60 on the note; the second 15.20 on the
//     note (all still owed), the rest 7.40 over 29.10 and 0.90: 7.18 cash, 0.22 withheld (0.82);
//     the third 21.92 cash and 0.68 + 0.60 = 1.28 withheld.
//   - RetencionSoloDelPago: PR1 withholds nothing on the invoice, its payment 118.75 cash and
//     6.25 withheld; all back: 118.75 cash and 6.25 retention.
struct Tomada {
  double efectivo, retencion, credito, concedido, total;
};
struct CasoLiquidada {
  const char *nombre;
  const char *proveedor, *producto;
  double cantidad, costo;
  double pagoEfectivo, pagoRetencion, pagoDescuento, notaManual;
  std::vector<double> devueltas;
  std::vector<Tomada> esperado;
};
void PrintTo(const CasoLiquidada &c, std::ostream *os) { *os << c.nombre; }

class DevolucionCompraLiquidada : public DevolucionCompraPagada, public ::testing::WithParamInterface<CasoLiquidada> {};

TEST_P(DevolucionCompraLiquidada, TakesBackEachWayTheSourceWasSettledInItsShare) {
  const CasoLiquidada &c = GetParam();
  Factura(c.proveedor, c.producto, c.cantidad, c.costo);
  if (c.pagoEfectivo > 0) Pago(c.pagoEfectivo, 0, c.pagoRetencion, c.pagoDescuento, c.proveedor);
  if (c.notaManual > 0) NotaDebitoManual(c.notaManual);
  ASSERT_EQ(c.devueltas.size(), c.esperado.size());
  Tomada suma{};
  for (size_t i = 0; i < c.devueltas.size(); ++i) {
    SCOPED_TRACE(i);
    const Tomada &e = c.esperado[i];
    auto d = Devolucion(c.devueltas[i], c.proveedor);
    d->NumeroNotaDebito = QString("ND-R%1").arg(i);
    ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
    const QString w = " FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' AND Documento = '" + d->Numero + "'";
    const struct {
      QString sql;
      double esperado;
    } montos[] = {{"SELECT \"Total Operación\"" + w, e.total},
                  {"SELECT Efectivo" + w, e.efectivo},
                  {"SELECT Cheque" + w, 0},
                  {"SELECT Contado" + w, e.efectivo + e.concedido},
                  {"SELECT \"Crédito\"" + w, e.credito},
                  {"SELECT \"Retención\"" + w, e.retencion},
                  {"SELECT \"Base imp. p. nacional\" + \"Impuesto p. nacional\" FROM TRLIBROS WHERE \"Tipo "
                   "documento\" = 'DVC' AND Documento = '" + d->Numero + "'",
                   -e.total}};
    for (const auto &m : montos) EXPECT_NEAR(Num(m.sql), m.esperado, kCentavo) << m.sql.toStdString();
    EXPECT_GE(Num("SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'"), 0);
    suma.efectivo += e.efectivo;
    suma.retencion += e.retencion;
    suma.credito += e.credito;
    suma.concedido += e.concedido;
    suma.total += e.total;
  }
  const QString fuente = " FROM TRCMPS WHERE \"Tipo documento\" = 'FCM'";
  EXPECT_NEAR(suma.total, Num("SELECT \"Total Operación\"" + fuente), kCentavo);
  EXPECT_NEAR(suma.efectivo, c.pagoEfectivo, kCentavo);
  EXPECT_NEAR(suma.retencion, Num("SELECT \"Retención\"" + fuente) + c.pagoRetencion, kCentavo);
  EXPECT_NEAR(suma.concedido, c.pagoDescuento + c.notaManual, kCentavo);
  const QString dvc = " FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'";
  EXPECT_NEAR(Num("SELECT SUM(Efectivo)" + dvc), suma.efectivo, kCentavo);
  EXPECT_NEAR(Num("SELECT SUM(\"Retención\")" + dvc), suma.retencion, kCentavo);
  EXPECT_NEAR(Num("SELECT SUM(\"Crédito\")" + dvc), suma.credito, kCentavo);
  EXPECT_NEAR(Num("SELECT SUM(Contado - Efectivo - Cheque)" + dvc), suma.concedido, kCentavo);
  EXPECT_NEAR(Num("SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'"), 0, kCentavo);
  EXPECT_NEAR(Num("SELECT SUM(\"Base imp. p. nacional\" + \"Impuesto p. nacional\") FROM TRLIBROS WHERE \"Tipo "
                  "documento\" = 'DVC'"),
              -suma.total, kCentavo);
}

INSTANTIATE_TEST_SUITE_P(
    Liquidaciones, DevolucionCompraLiquidada,
    ::testing::Values(
        CasoLiquidada{"DescuentoDelProveedor", "PR1", "P1", 10, 10, 120, 0, 5, 0, {10}, {{120, 0, 0, 5, 125}}},
        CasoLiquidada{"DescuentoEnPartes", "PR1", "P1", 10, 10, 120, 0, 5, 0, {4, 6}, {{48, 0, 0, 2, 50}, {72, 0, 0, 3, 75}}},
        CasoLiquidada{"NotaManual", "PR1", "P1", 10, 10, 0, 0, 0, 25, {10}, {{0, 0, 100, 25, 125}}},
        CasoLiquidada{"NotaManualEnPartes", "PR1", "P1", 10, 10, 0, 0, 0, 25, {4, 6}, {{0, 0, 50, 0, 50}, {0, 0, 50, 25, 75}}},
        CasoLiquidada{"RetencionDelPago", "PR3", "P2", 3, 20, 29.10, 0.90, 0, 0, {1, 1, 1},
                      {{0, 0.60, 22.60, 0, 23.20}, {7.18, 0.82, 15.20, 0, 23.20}, {21.92, 1.28, 0, 0, 23.20}}},
        CasoLiquidada{"RetencionSoloDelPago", "PR1", "P1", 10, 10, 118.75, 6.25, 0, 0, {10}, {{118.75, 6.25, 0, 0, 125}}}),
    [](const ::testing::TestParamInfo<CasoLiquidada> &i) { return std::string(i.param.nombre); });

// The same returns of a purchase settled through the payables, in both orders, take back the same
// of each way it was settled: of what lies beyond the debit note, the rounded share of all the
// returns so far took back that way less what the earlier ones took. 10 x P1 = 125.00 on credit,
// paid 112.20 in cash with 0.30 granted (112.50; 12.50 owed), back 1 unit (12.50) and 2 (25.00):
// 12.50 on the debit note and 25.00 over 112.50, of which 25 x 0.30 / 112.5 = 0.067, 0.07 taken
// back and 24.93 in cash. Two units first: 12.50 on the note and 12.50 beyond, 0.033, 0.03 and
// 12.47; the unit then 0.07 - 0.03 = 0.04 and 12.46. Of what each way still held (99.73 and 0.27
// of 100.00) it took 12.5 x 0.27 / 100 = 0.034, 0.03, and 12.47: 0.06 and 24.94.
TEST_F(DevolucionCompraPagada, TheSameReturnsInAnyOrderTakeBackTheSameOfWhatWasGranted) {
  const std::vector<double> partes = {1, 2};
  std::string primero;
  int n = 0;
  for (const std::vector<int> &orden : tarsel_test::TodosLosOrdenes(partes.size())) {
    SCOPED_TRACE(tarsel_test::NombreDeOrden(orden));
    const QString numero = QStringLiteral("O-%1").arg(++n);
    Factura("PR1", "P1", 10, 10, numero);
    Pago(112.20, 0, 0, 0.30, "PR1", "R-" + numero);
    QStringList devoluciones;
    for (int i : orden) {
      auto d = Devolucion(partes[static_cast<size_t>(i)], "PR1", numero);
      d->NumeroNotaDebito = QStringLiteral("ND-%1-%2").arg(numero).arg(i);
      ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
      devoluciones << "'" + d->Numero + "'";
    }
    const QString dvc = " FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' AND Documento IN (" + devoluciones.join(',') + ")";
    const std::string tomado = Columna(carpeta, "SELECT printf('%.2f/%.2f/%.2f', SUM(Efectivo), SUM(\"Crédito\"), SUM(Contado - Efectivo - "
                                   "Cheque))" + dvc).join(' ').toStdString();
    EXPECT_EQ(tomado, "24.93/12.50/0.07");
    const std::string todo = tomado + " " +
                             Columna(carpeta, "SELECT printf('%.2f/%.2f/%.2f/%.2f', SUM(Contado), SUM(Cheque), SUM(\"Retención\"), "
                                 "SUM(\"Total Operación\"))" + dvc).join(' ').toStdString();
    if (primero.empty()) primero = todo;
    else EXPECT_EQ(todo, primero);
  }
}

// Invoice A-1 of 125.00 on credit, paid 120.00 in cash with 5.00 granted by the provider. Its
// first 4 units (50.00) take back 48.00 cash and 2.00 of what was granted (50 x 120/125, 50 x
// 5/125); 72.00 cash and 3.00 granted are left. The other 6 (75.00) handed 71.99 cash and 3.01
// granted are refused: what was granted is taken back, never paid back, and no more than the 3.00
// left of it (2573); nothing is written. As the dialog proposes them (72.00 and 3.00), saved.
TEST_F(DevolucionCompraPagada, WhatWasGrantedTakenBackAboveWhatIsLeftOfItIsRefusedAsTakenBack) {
  Factura();
  Pago(120, 0, 0, 5);
  auto primera = Devolucion(4);
  ASSERT_EQ(Registrar(*primera), 0) << primera->CausaFalla.toStdString();
  ASSERT_NEAR(Num("SELECT Efectivo FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 48, kCentavo);
  auto segunda = Devolucion(6);
  QString mensaje;
  segunda->DialogoFormaPago = Tecleado(mensaje, [](TFormaPago &pago) {
    pago.Efectivo = 71.99;
    pago.DescuentoProntoPago = 3.01;
  });
  EXPECT_EQ(Registrar(*segunda), 2573);
  EXPECT_EQ(mensaje, QString::fromUtf8("La devolución no puede revertir en dcto. pronto pago más de 3.00, lo que aún "
                                       "queda de lo concedido en el documento de origen."));
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 1);
  segunda->DialogoFormaPago = DialogoComoSeAbre;
  ASSERT_EQ(Registrar(*segunda), 0) << segunda->CausaFalla.toStdString();
  EXPECT_NEAR(Num("SELECT SUM(Efectivo) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 120, kCentavo);
  EXPECT_NEAR(Num("SELECT SUM(Contado) - SUM(Efectivo) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 5, kCentavo);
}

// ---- Debit notes entered by hand and booked --------------------------------------------------

// A debit note entered by hand on the invoice that "Afecta Libro" books its figure the way the
// invoice then stands in the purchase book, column by column (its net first, its share of the
// invoice's net; what stands exempt stays exempt). Each return then takes, of each column of what
// the invoice still stands at, its share of what was still to come back in that column, so that
// no return's row adds to the book, the invoice never stands below nothing in any column, and
// invoice, notes and returns net to nothing once all is back. A return's totals are turned as its
// base and tax are. A note kept out of the book leaves the return its own figures. Worked by hand:
//   - EnteraConNota: 10 x P1 = 100.00 + 25.00 = 125.00, a booked note of 25.00 (net 100 x 25 /
//     125 = 20.00, tax 5.00), all back: what stands, -80.00 base, -20.00 tax, -100.00 and -80.00.
//   - EnPartesConNota: 3 x P2 = 60.00 + 9.60 = 69.60, a booked note of 10.00 (net 60 x 10 / 69.60
//     = 8.62, tax 1.38): the invoice stands at 51.38 + 8.22 = 59.60, a unit (20.00 + 3.20 of 60.00
//     + 9.60) at a time: base 51.38 / 3 = 17.13, tax 8.22 / 3 = 2.74; then 34.25 / 2 = 17.125 =
//     17.13, 5.48 / 2 = 2.74; then the rest, 17.12 and 2.74. Totals the base and tax together.
//   - NotaFueraDelLibro: as EnteraConNota, 4 and then 6 units, the note kept out of the book: the
//     returns' own -40.00 / -10.00 and -60.00 / -15.00.
//   - NotaTrasLaPrimera: as EnPartesConNota with the note entered after the first return (-20.00,
//     -3.20): the invoice then stands at 40.00 + 6.40 = 46.40, the note books net 40 x 10 / 46.40 =
//     8.62, tax 1.38; it stands at 31.38 + 5.02 with two units of 40.00 + 6.40 still to come back:
//     each takes half, -15.69 and -2.51, totals -18.20.
//   - CercaDelTope: 3 x PG at 250,000,000,000.01 = 750,000,000,000.03 + 120,000,000,000.00 =
//     870,000,000,000.03, a booked note of 123,456,789,012.34 (net 750,000,000,000.03 x note /
//     870,000,000,000.03 = 106,428,266,389.95, tax 17,028,522,622.39): the invoice stands at
//     643,571,733,610.08 + 102,971,477,377.61; a third of each, 214,523,911,203.36 and
//     34,323,825,792.54 (.537), then half of what is left (429,047,822,406.72 and
//     68,647,651,585.07: .36 and .535 = .54), then the rest, .36 and .53.
struct FilaCompra {
  double base, impuesto, total, sinImpuesto;
};
struct CasoNotaEnLibro {
  const char *nombre;
  const char *producto;
  double cantidad, costo, nota;
  bool libro;
  std::vector<double> devueltas;
  std::vector<FilaCompra> esperado;
  size_t notaTras = 0;  // returns made before the note
};
void PrintTo(const CasoNotaEnLibro &c, std::ostream *os) { *os << c.nombre; }

class DevolucionCompraConNotaEnLibro : public DevolucionCompraPagada,
                                       public ::testing::WithParamInterface<CasoNotaEnLibro> {};

TEST_P(DevolucionCompraConNotaEnLibro, ReversesWhatTheInvoiceStillStandsAtInTheBook) {
  const CasoNotaEnLibro &c = GetParam();
  Factura("PR1", c.producto, c.cantidad, c.costo);
  ASSERT_EQ(c.devueltas.size(), c.esperado.size());
  for (size_t i = 0; i < c.devueltas.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == c.notaTras) {
      NotaDebitoManual(c.nota, c.libro);
      ASSERT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS WHERE \"Tipo documento\" = 'NDB'"), c.libro ? 1 : 0);
    }
    auto d = Devolucion(c.devueltas[i]);
    d->NumeroNotaDebito = QString("ND-R%1").arg(i);
    ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
    const FilaCompra &e = c.esperado[i];
    const QString libro = " FROM TRLIBROS WHERE \"Tipo documento\" = 'DVC' AND Documento = '" + d->Numero + "'";
    const struct {
      const char *columna;
      double esperado;
    } columnas[] = {{"\"Base imp. p. nacional\"", e.base},
                    {"\"Impuesto p. nacional\"", e.impuesto},
                    {"\"Total con impuesto\"", e.total},
                    {"\"Total sin impuesto\"", e.sinImpuesto}};
    for (const auto &k : columnas)
      EXPECT_NEAR(Num(QString("SELECT ") + k.columna + libro), k.esperado, kCentavo) << k.columna;
  }
  // Invoice, notes and returns: nothing is left in the book once all is back.
  for (const char *columna : {"\"Base imp. p. nacional\"", "\"Impuesto p. nacional\"", "\"Sin derecho a credito\"",
                              "\"Total con impuesto\"", "\"Total sin impuesto\""})
    EXPECT_NEAR(Num(QString("SELECT SUM(") + columna + ") FROM TRLIBROS"), 0, kCentavo) << columna;
  EXPECT_NEAR(Num("SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'"), 0, kCentavo);
}

INSTANTIATE_TEST_SUITE_P(
    NotasEnLibro, DevolucionCompraConNotaEnLibro,
    ::testing::Values(CasoNotaEnLibro{"EnteraConNota", "P1", 10, 10, 25, true, {10}, {{-80, -20, -100, -80}}},
                      CasoNotaEnLibro{"EnPartesConNota", "P2", 3, 20, 10, true, {1, 1, 1},
                                      {{-17.13, -2.74, -19.87, -17.13},
                                       {-17.13, -2.74, -19.87, -17.13},
                                       {-17.12, -2.74, -19.86, -17.12}}},
                      CasoNotaEnLibro{"NotaFueraDelLibro", "P1", 10, 10, 25, false, {4, 6},
                                      {{-40, -10, -50, -40}, {-60, -15, -75, -60}}},
                      CasoNotaEnLibro{"NotaTrasLaPrimera", "P2", 3, 20, 10, true, {1, 1, 1},
                                      {{-20, -3.20, -23.20, -20},
                                       {-15.69, -2.51, -18.20, -15.69},
                                       {-15.69, -2.51, -18.20, -15.69}},
                                      1},
                      CasoNotaEnLibro{"CercaDelTope", "PG", 3, 250000000000.01, 123456789012.34, true, {1, 1, 1},
                                      {{-214523911203.36, -34323825792.54, -248847736995.90, -214523911203.36},
                                       {-214523911203.36, -34323825792.54, -248847736995.90, -214523911203.36},
                                       {-214523911203.36, -34323825792.53, -248847736995.89, -214523911203.36}}}),
    [](const ::testing::TestParamInfo<CasoNotaEnLibro> &i) { return std::string(i.param.nombre); });

// The purchase book column by column at every moment, on invoices with exempt goods (PE, no tax):
// after every return, every column of what the invoice stands at (its row, its booked notes' and
// its returns') is at least nothing, no return's row holds a column above nothing, and all nets
// to nothing once all is back. Worked by hand (columns: totals with and without tax, base, tax,
// without right to credit):
//   - ExentaEnPartes: 3 x PE at 20.00 = 60.00, all exempt; a booked note of 10.00 books
//     -10.00 of the exempt, no base and no tax; it stands at 50.00 with 60.00 to come back: 50 x
//     20 / 60 = 16.67, then 33.33 x 20 / 40 = 16.665 = 16.67, then the rest, 16.66.
//   - ExentasAlFinal: 1 x P2 at 20.00 + 3.20 and 2 x PE at 20.00 = 63.20 (60.00 net: 20.00 base,
//     40.00 exempt); a booked note of 7.90 books net 60 x 7.90 / 63.20 = 7.50 (base 2.50, exempt
//     5.00), tax 0.40. The taxed unit comes back first and takes all that stands of base and tax:
//     -17.50 and -2.80, -20.30 and -17.50; then the exempt ones all of the exempt, -35.00.
//   - ExentasPrimero: the same, the exempt units first (-35.00, no base, no tax), then the taxed.
//   - ExentaEntreDevoluciones: 3 x PE; one unit back (-20.00), then a booked note of 10.00 (all
//     exempt, 40.00 stand), then a unit: 30 x 20 / 40 = 15.00, and the last 15.00.
//   - NotaTrasExenta: as ExentasAlFinal, one exempt unit back (-20.00, a debit note of 20.00: net
//     60 x 20 / 63.20 = 18.99, tax 1.01), then the note of 7.90, a part of the purchase like any
//     other: net 60 x 27.90 / 63.20 = 26.49 less 18.99, 7.50, tax 0.40, on its payable row and
//     its book row alike; of what stands, 43.20 (40.00 net: 20.00 base, 20.00 exempt; 3.20 tax),
//     its net books base 20 x 7.50 / 40 = 3.75 and exempt 3.75. The taxed unit then takes all that
//     stands of base and tax, 16.25 and 2.80; the last exempt unit the 16.25 left.
struct LineaCompraCaso {
  const char *producto;
  double cantidad, costo;
};
struct ColumnasCompra {
  double total, sinImpuesto, base, impuesto, exento;
};
struct CasoColumnas {
  const char *nombre;
  std::vector<LineaCompraCaso> lineas;
  double nota;
  ColumnasCompra filaNota;
  std::vector<std::vector<std::pair<const char *, double>>> devueltas;  // the units of each good
  std::vector<ColumnasCompra> esperado;
  size_t notaTras = 0;  // returns made before the note
};
void PrintTo(const CasoColumnas &c, std::ostream *os) { *os << c.nombre; }

class DevolucionCompraColumnaPorColumna : public DevolucionCompraPagada,
                                          public ::testing::WithParamInterface<CasoColumnas> {
 protected:
  void SetUp() override {
    DevolucionCompraPagada::SetUp();
    Fila(carpeta, "TBINVENT",
         {{"Id", "PE"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", "Producto exento"},
          {"Impuesto", 0}, {"Exento de Impuesto", true}, {"Cantidad máxima", 1000}, {"Cantidad", 10}, {"Existencia Deposito 1", 10},
          {"Costo promedio", 20}, {"Costo actual", 20}});
  }
  static constexpr const char *kColumnas[] = {"\"Total con impuesto\"", "\"Total sin impuesto\"",
                                              "\"Base imp. p. nacional\"", "\"Impuesto p. nacional\"",
                                              "\"Sin derecho a credito\""};
  void ComprobarFila(const QString &donde, const ColumnasCompra &e) {
    const double esperado[] = {e.total, e.sinImpuesto, e.base, e.impuesto, e.exento};
    for (size_t k = 0; k < std::size(kColumnas); ++k)
      EXPECT_NEAR(Num(QString("SELECT COALESCE(SUM(") + kColumnas[k] + "), 0) FROM TRLIBROS WHERE " + donde),
                  esperado[k], kCentavo)
          << kColumnas[k];
  }
};

TEST_P(DevolucionCompraColumnaPorColumna, NoColumnAddsToTheBookNorStandsBelowNothing) {
  const CasoColumnas &c = GetParam();
  auto f = Nuevo<TFacturaCompra>("PR1");
  f->AsignarNumeroProveedor("A-1");
  for (const LineaCompraCaso &l : c.lineas) tarsel_test::LineaCompra(*f, l.producto, l.cantidad, l.costo);
  f->DialogoFormaPago = [](TCompras &d) {
    TFormaPago pago = d.FormaPagoActual();
    pago.Efectivo = 0;
    pago.Credito = d.TotalOperacion();
    pago.DiasCredito = 30;
    d.AceptarFormaPago(pago, d.Desglose());
    return true;
  };
  ASSERT_EQ(Registrar(*f), 0) << f->CausaFalla.toStdString();
  ASSERT_EQ(c.devueltas.size(), c.esperado.size());
  for (size_t i = 0; i < c.devueltas.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == c.notaTras) {
      NotaDebitoManual(c.nota, true);
      ComprobarFila("\"Tipo documento\" = 'NDB'", c.filaNota);
      // The note is one figure: its payable row (what its printed page shows) holds the net and
      // the tax its book row books.
      EXPECT_EQ(Columna(carpeta, "SELECT printf('%.2f/%.2f/%.2f', \"Monto total\", \"Monto neto\", Impuesto) FROM TRCXP "
                    "WHERE \"Tipo documento\" = 'NDB' AND Concepto = 'Descuento concedido'")
                    .join(' ')
                    .toStdString(),
                QString::asprintf("%.2f/%.2f/%.2f", -c.filaNota.total, -c.filaNota.sinImpuesto,
                                  -(c.filaNota.total - c.filaNota.sinImpuesto))
                    .toStdString());
    }
    auto d = Nuevo<TDevolucionCompra>(QString());
    d->DocumentoDeCarga = "A-1";
    d->TipoDocumentoDeCarga = FCM;
    d->IDProveedorDeCarga = "PR1";
    ASSERT_TRUE(d->CargarDocumento());
    for (int l = d->Lineas.size() - 1; l >= 0; --l) {
      double cantidad = 0;
      for (const auto &[producto, unidades] : c.devueltas[i])
        if (d->Lineas[l].Codigo == producto) cantidad = unidades;
      if (cantidad == 0) d->Lineas.Quitar(l);
      else d->Lineas[l].AsignarCantidad(cantidad);
    }
    d->DialogoFormaPago = DialogoComoSeAbre;
    d->NumeroNotaDebito = QString("ND-R%1").arg(i);
    ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
    const QString fila = "\"Tipo documento\" = 'DVC' AND Documento = '" + d->Numero + "'";
    ComprobarFila(fila, c.esperado[i]);
    tarsel_test::ColumnasTrasDevolucion(carpeta, fila, kColumnas);
  }
  // Invoice, notes and returns: nothing is left in the book once all is back.
  tarsel_test::NadaQuedaEnLibro(carpeta, kColumnas);
}

INSTANTIATE_TEST_SUITE_P(
    ColumnaPorColumna, DevolucionCompraColumnaPorColumna,
    ::testing::Values(
        CasoColumnas{"ExentaEnPartes", {{"PE", 3, 20}}, 10, {-10, -10, 0, 0, -10},
                     {{{"PE", 1}}, {{"PE", 1}}, {{"PE", 1}}},
                     {{-16.67, -16.67, 0, 0, -16.67}, {-16.67, -16.67, 0, 0, -16.67}, {-16.66, -16.66, 0, 0, -16.66}}},
        CasoColumnas{"ExentasAlFinal", {{"P2", 1, 20}, {"PE", 2, 20}}, 7.90, {-7.90, -7.50, -2.50, -0.40, -5},
                     {{{"P2", 1}}, {{"PE", 2}}},
                     {{-20.30, -17.50, -17.50, -2.80, 0}, {-35, -35, 0, 0, -35}}},
        CasoColumnas{"ExentasPrimero", {{"P2", 1, 20}, {"PE", 2, 20}}, 7.90, {-7.90, -7.50, -2.50, -0.40, -5},
                     {{{"PE", 2}}, {{"P2", 1}}},
                     {{-35, -35, 0, 0, -35}, {-20.30, -17.50, -17.50, -2.80, 0}}},
        CasoColumnas{"ExentaEntreDevoluciones", {{"PE", 3, 20}}, 10, {-10, -10, 0, 0, -10},
                     {{{"PE", 1}}, {{"PE", 1}}, {{"PE", 1}}},
                     {{-20, -20, 0, 0, -20}, {-15, -15, 0, 0, -15}, {-15, -15, 0, 0, -15}},
                     1},
        CasoColumnas{"NotaTrasExenta", {{"P2", 1, 20}, {"PE", 2, 20}}, 7.90, {-7.90, -7.50, -3.75, -0.40, -3.75},
                     {{{"PE", 1}}, {{"P2", 1}}, {{"PE", 1}}},
                     {{-20, -20, 0, 0, -20}, {-19.05, -16.25, -16.25, -2.80, 0}, {-16.25, -16.25, 0, 0, -16.25}},
                     1}),
    [](const ::testing::TestParamInfo<CasoColumnas> &i) { return std::string(i.param.nombre); });

// The debit note a return enters on its purchase is one more part against it, like a payment or a
// note typed by hand: its net is the rounded share of the payable's net of all settled of it so
// far, this note included, less what the earlier parts took, and its tax the rest; a note entered
// in the book is such a part too, and books that split. Worked by hand (16 %):
//   - Two purchases of 101.00 taxed (16.16) and 95.00 exempt, 212.16 (net 196.00) on credit, each
//     with a booked note of 21.22 (net 196 x 21.22 / 212.16 = 19.60, tax 1.62), returned in
//     opposite orders. The exempt goods first: 95.00 on a note, net 196 x 116.22 / 212.16 =
//     107.37 less 19.60, 87.77, tax 7.23; the taxed goods then 95.94 (what is owed), 88.63 and
//     7.31. The taxed goods first: 117.16 on a note, 196 x 138.38 / 212.16 = 127.84 less 19.60,
//     108.24, tax 8.92; then 73.78, 68.16 and 5.62. Each purchase's parts add up to 196.00 and
//     16.16, and its returns' notes to 176.40 and 14.54, in either order (not 177.71 and 13.23
//     one way and 174.88 and 16.06 the other, the splits of the goods).
//   - A purchase of 225.97 taxed (36.16) and 187.96 exempt, 450.09 (net 413.93), 51.08 paid in
//     cash and 399.01 on credit (its payable: tax 36.16 x 399.01 / 450.09 = 32.06, net 366.95),
//     settled by a note of 147.63 (net 366.95 x 147.63 / 399.01 = 135.77, tax 11.86), a payment
//     of 0.01 (all net) and a booked note of 251.37: what is left, 231.17 and 20.20 (not 231.18
//     and 20.19, its share of the book row, 413.93 x 251.37 / 450.09), and the parts add up to
//     366.95 and 32.06 (not 366.96 and 32.05). Its book row books that split: of its net, the
//     base 225.97 x 231.17 / 413.93 = 126.20 and the exempt 104.97.
class NotaDeDevolucionCompra : public DevolucionCompraPagada {
 protected:
  void SetUp() override {
    DevolucionCompraPagada::SetUp();
    Fila(carpeta, "TBPROVEE", {{"Id", "PR4"}, {"Nombre", "Proveedor Cuatro"}, {"Denominación fiscal", "NA"},
                               {"Días de crédito", 30}});
    Fila(carpeta, "TBINVENT",
         {{"Id", "PE"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", "Producto exento"},
          {"Impuesto", 0}, {"Exento de Impuesto", true}, {"Cantidad máxima", 1000}, {"Cantidad", 10},
          {"Existencia Deposito 1", 10}, {"Costo promedio", 20}, {"Costo actual", 20}});
  }
  // A-1 of `proveedor`: a unit of P2 (16 %) at `gravado` and one of PE at `exento`, `efectivo`
  // paid in cash and the rest on credit.
  void Compra(const char *proveedor, double gravado, double exento, double efectivo = 0) {
    auto f = Nuevo<TFacturaCompra>(proveedor);
    f->AsignarNumeroProveedor("A-1");
    tarsel_test::LineaCompra(*f, "P2", 1, gravado);
    tarsel_test::LineaCompra(*f, "PE", 1, exento);
    f->DialogoFormaPago = [efectivo](TCompras &d) {
      TFormaPago pago = d.FormaPagoActual();
      pago.Efectivo = efectivo;
      pago.Credito = RestaExacta(d.TotalOperacion(), efectivo);
      pago.DiasCredito = 30;
      d.AceptarFormaPago(pago, d.Desglose());
      return true;
    };
    ASSERT_EQ(Registrar(*f), 0) << f->CausaFalla.toStdString();
  }
  // An operation `tipo` of `monto` on `proveedor`'s A-1, numbered `numero`, booked when `libro`.
  void Parte(const char *proveedor, TTransacciones tipo, double monto, const QString &numero, bool libro = false) {
    TCXP cxp;
    ASSERT_TRUE(cxp.Ejecutar());
    cxp.AsignarID(proveedor);
    cxp.AsignarTipoOperacion(tipo);
    cxp.AfectaLibro = libro;
    cxp.AsignarNumero(numero);
    cxp.CargarDocumentosAbiertos();
    ASSERT_EQ(cxp.Documentos.size(), 1);
    ASSERT_TRUE(cxp.AplicarCancelacion(0, monto));
    cxp.SumarCancelaciones();
    cxp.Descripcion = "Parte";
    cxp.DialogoFormaPago = [](TCuentas &c) {
      c.FormaPago = TFormaPago();
      c.FormaPago.Efectivo = c.Total;
      return true;
    };
    ASSERT_TRUE(cxp.Registrar());
  }
  // `proveedor`'s A-1 returns `producto`, its debit note numbered `nota`.
  void Devolver(const char *proveedor, const char *producto, const QString &nota) {
    auto d = Nuevo<TDevolucionCompra>(QString());
    d->DocumentoDeCarga = "A-1";
    d->TipoDocumentoDeCarga = FCM;
    d->IDProveedorDeCarga = proveedor;
    ASSERT_TRUE(d->CargarDocumento());
    for (int l = d->Lineas.size() - 1; l >= 0; --l)
      if (d->Lineas[l].Codigo != producto) d->Lineas.Quitar(l);
    d->DialogoFormaPago = DialogoComoSeAbre;
    d->NumeroNotaDebito = nota;
    ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
  }
  // The net and tax of `proveedor`'s parts against A-1: those numbered `numero`, or all.
  std::string Partes(const char *proveedor, const QString &numero = QString()) {
    return Columna(carpeta, "SELECT printf('%.2f/%.2f', SUM(\"Monto neto\"), SUM(Impuesto)) FROM TRCXP "
                            "WHERE \"Documento cancelado\" = 'A-1' AND \"Tipo documento cancelado\" = 'FCM' AND "
                            "\"Tipo documento\" <> 'FCM' AND Proveedor = '" + QString(proveedor) + "'" +
                                (numero.isEmpty() ? QString() : " AND Documento = '" + numero + "'"))
        .join(' ')
        .toStdString();
  }
};

TEST_F(NotaDeDevolucionCompra, AReturnsDebitNoteIsAPartOfItsPurchaseInEitherOrder) {
  for (const char *proveedor : {"PR1", "PR4"}) {
    ASSERT_NO_FATAL_FAILURE(Compra(proveedor, 101, 95));
    ASSERT_NO_FATAL_FAILURE(Parte(proveedor, NDB, 21.22, QString("NL-") + proveedor, true));
    EXPECT_EQ(Partes(proveedor, QString("NL-") + proveedor), "19.60/1.62");
  }
  ASSERT_NO_FATAL_FAILURE(Devolver("PR1", "PE", "D1-1"));
  ASSERT_NO_FATAL_FAILURE(Devolver("PR1", "P2", "D1-2"));
  ASSERT_NO_FATAL_FAILURE(Devolver("PR4", "P2", "D4-1"));
  ASSERT_NO_FATAL_FAILURE(Devolver("PR4", "PE", "D4-2"));
  EXPECT_EQ(Partes("PR1", "D1-1"), "87.77/7.23");
  EXPECT_EQ(Partes("PR1", "D1-2"), "88.63/7.31");
  EXPECT_EQ(Partes("PR4", "D4-1"), "108.24/8.92");
  EXPECT_EQ(Partes("PR4", "D4-2"), "68.16/5.62");
  for (const char *proveedor : {"PR1", "PR4"}) EXPECT_EQ(Partes(proveedor), "196.00/16.16") << proveedor;
}

TEST_F(NotaDeDevolucionCompra, ABookedNoteThatCompletesAPurchaseTakesWhatIsLeftAndBooksIt) {
  ASSERT_NO_FATAL_FAILURE(Compra("PR1", 225.97, 187.96, 51.08));
  ASSERT_EQ(Columna(carpeta, "SELECT printf('%.2f/%.2f/%.2f', \"Monto total\", \"Monto neto\", Impuesto) FROM TRCXP "
                             "WHERE \"Tipo documento\" = 'FCM'"),
            QStringList{"399.01/366.95/32.06"});
  ASSERT_NO_FATAL_FAILURE(Parte("PR1", NDB, 147.63, "N-1"));
  ASSERT_NO_FATAL_FAILURE(Parte("PR1", PAG, 0.01, "R-1"));
  ASSERT_NO_FATAL_FAILURE(Parte("PR1", NDB, 251.37, "N-2", true));
  EXPECT_EQ(Partes("PR1", "N-1"), "135.77/11.86");
  EXPECT_EQ(Partes("PR1", "N-2"), "231.17/20.20");
  EXPECT_EQ(Partes("PR1"), "366.95/32.06");
  EXPECT_EQ(Columna(carpeta, "SELECT printf('%.2f/%.2f', \"Total sin impuesto\", \"Impuesto p. nacional\") FROM TRLIBROS "
                             "WHERE \"Tipo documento\" = 'NDB'"),
            QStringList{"-231.17/-20.20"});
}

// What an earlier return took back of what was granted is read where it keeps it, its "Contado"
// beyond its cash and cheque, not as what its total leaves beyond its parts: 125.00 paid 113.00 in
// cash with a 12.00 discount; 4 units (50.00) take 50 x 113 / 125 = 45.20 in cash and 4.80 back.
// That return's header then stands at a total a unit above its parts (a row mended by hand): the
// other 6 units (75.00) still find 67.80 of the cash and 7.20 of the discount left, and take them
// as their dialog proposes.
TEST_F(DevolucionCompraPagada, WhatAnEarlierReturnTookBackOfTheDiscountIsReadWhereItIsKept) {
  Factura();
  Pago(113, 0, 0, 12);
  auto primera = Devolucion(4);
  ASSERT_EQ(Registrar(*primera), 0) << primera->CausaFalla.toStdString();
  const QString w = " FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' AND Documento = '%1'";
  EXPECT_NEAR(Num("SELECT Efectivo" + w.arg(primera->Numero)), 45.20, kCentavo);
  EXPECT_NEAR(Num("SELECT Contado - Efectivo - Cheque" + w.arg(primera->Numero)), 4.80, kCentavo);
  datos.Sql("UPDATE TRCMPS SET \"Total Operación\" = \"Total Operación\" + 1 WHERE \"Tipo documento\" = 'DVC'");
  auto segunda = Devolucion(6);
  ASSERT_EQ(Registrar(*segunda), 0) << segunda->CausaFalla.toStdString();
  EXPECT_NEAR(Num("SELECT Efectivo" + w.arg(segunda->Numero)), 67.80, kCentavo);
  EXPECT_NEAR(Num("SELECT Contado - Efectivo - Cheque" + w.arg(segunda->Numero)), 7.20, kCentavo);
  EXPECT_NEAR(Num("SELECT \"Total Operación\"" + w.arg(segunda->Numero)), 75, kCentavo);
}

// A retention typed above what the last return may take back (its own 0.60 and the 0.68 the
// payment withheld and earlier returns left: 1.28) is refused, naming the retention and its
// bound, with nothing written; the same return as the dialog proposes it then saves.
TEST_F(DevolucionCompraPagada, ARetentionAboveWhatWasWithheldIsRefusedWithItsBound) {
  Factura("PR3", "P2", 3, 20);
  Pago(29.10, 0, 0.90, 0, "PR3");
  for (int i = 0; i < 2; ++i) {
    auto d = Devolucion(1, "PR3");
    d->NumeroNotaDebito = QString("ND-R%1").arg(i);
    ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
  }
  auto d = Devolucion(1, "PR3");
  QString mensaje;
  d->DialogoFormaPago = Tecleado(mensaje, [](TFormaPago &pago) {
    pago.Retencion = 1.29;
    pago.Efectivo = 21.91;
  });
  EXPECT_EQ(Registrar(*d), 2570);
  EXPECT_TRUE(mensaje.contains(FormatearMonto(1.28)) && mensaje.contains(QString::fromUtf8("retención")))
      << mensaje.toStdString();
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 2);
  d->DialogoFormaPago = DialogoComoSeAbre;
  ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
  EXPECT_NEAR(Num("SELECT SUM(\"Retención\") FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 2.70, kCentavo);
  EXPECT_NEAR(Num("SELECT SUM(Efectivo) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 29.10, kCentavo);
}

// A discount or freight typed in a return's dialog changes its total, and the retention it
// proposes follows as the return's share of what was withheld on the source for that total, as a
// sales return's does; a retention the person typed stays as typed. 10 x P2 at 20.00 + 16 % =
// 232.00 from PR3, 6.96 withheld and 225.04 paid in cash. 5 units back propose 116.00: 6.96 x 116
// / 232 = 3.48 of retention and 112.52 in cash. Typed over it:
//   - a discount of 50.00: 50.00 + 16 % = 58.00, retention 6.96 x 58 / 232 = 1.74, cash 56.26
//     (the 3.48 kept as it was is above the 1.74 the return may take back: 2570);
//   - a discount of 10.00: 90.00 + 16 % = 104.40, retention 6.96 x 104.40 / 232 = 3.132, 3.13,
//     cash 101.27 (a freight typed could only lower it: above its share, none here, it is refused);
//   - a retention of 1.00 typed, then the discount of 50.00: the 1.00 stays, cash 57.00.
struct CasoRetencionTecleada {
  const char *nombre;
  double descuento, flete, retencionTecleada;  // below 0: none typed
  double total, retencion, efectivo;
};
void PrintTo(const CasoRetencionTecleada &c, std::ostream *os) { *os << c.nombre; }

class RetencionDeDevolucionCompra : public DevolucionCompraPagada,
                                    public ::testing::WithParamInterface<CasoRetencionTecleada> {};

TEST_P(RetencionDeDevolucionCompra, FollowsTheTotalTypedInItsDialogAsItsShareOfWhatWasWithheld) {
  const CasoRetencionTecleada &c = GetParam();
  auto f = Nuevo<TFacturaCompra>("PR3");
  f->AsignarNumeroProveedor("A-1");
  tarsel_test::LineaCompra(*f, "P2", 10, 20);
  f->DialogoFormaPago = [](TCompras &d) {
    TFormaPago pago = d.FormaPagoActual();
    pago.Retencion = 6.96;
    pago.Efectivo = 225.04;
    pago.Credito = 0;
    d.AceptarFormaPago(pago, d.Desglose());
    return true;
  };
  ASSERT_EQ(Registrar(*f), 0) << f->CausaFalla.toStdString();
  ASSERT_NEAR(Num("SELECT \"Total Operación\" FROM TRCMPS WHERE \"Tipo documento\" = 'FCM'"), 232, kCentavo);
  ASSERT_NEAR(Num("SELECT \"Retención\" FROM TRCMPS WHERE \"Tipo documento\" = 'FCM'"), 6.96, kCentavo);
  auto d = Devolucion(5, "PR3");
  double propuesta = -1;
  d->DialogoFormaPago = [&](TCompras &doc) {
    TFormaDePagoCompra p;
    TDesgloseOperacion desglose = tarsel_test::AbrirFormaPagoCompra(doc, p);
    propuesta = p.Retencion;
    if (c.retencionTecleada >= 0) p.AsignarRetencion(c.retencionTecleada);
    if (c.descuento != 0) p.AsignarSegundoDescuento(c.descuento);
    if (c.flete != 0) p.AsignarFlete(c.flete);
    p.Registrar();
    p.ObtenerDesglose(desglose);
    AplicarFormaPagoCompra(doc, p.ObtenerFormaPago(), desglose);
    return true;
  };
  ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
  EXPECT_NEAR(propuesta, 3.48, kCentavo);
  const QString w = " FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'";
  EXPECT_NEAR(Num("SELECT \"Total Operación\"" + w), c.total, kCentavo);
  EXPECT_NEAR(Num("SELECT \"Retención\"" + w), c.retencion, kCentavo);
  EXPECT_NEAR(Num("SELECT Efectivo" + w), c.efectivo, kCentavo);
}

INSTANTIATE_TEST_SUITE_P(
    Tecleado, RetencionDeDevolucionCompra,
    ::testing::Values(CasoRetencionTecleada{"Descuento", 50, 0, -1, 58, 1.74, 56.26},
                      CasoRetencionTecleada{"DescuentoMenor", 10, 0, -1, 104.40, 3.13, 101.27},
                      CasoRetencionTecleada{"RetencionTecleadaYDescuento", 50, 0, 1, 58, 1, 57}),
    [](const ::testing::TestParamInfo<CasoRetencionTecleada> &i) { return std::string(i.param.nombre); });

// A debit note stores whole cents however its credit part was worked out: invoice A-1 is 2 x P2
// at 5.12 + 16 % (10.24 + 1.64 = 11.88) on credit; one unit comes back, 5.12 + 0.82 = 5.94, all
// on the debit note, the credit typed as 0.01 + 5.93, which in binary is 5.9399999999999995. The
// note holds 5.94 (net 5.12, tax 0.82), the figure the return's header holds as its credit, and
// the invoice is left owing 11.88 - 5.94 = 5.94.
TEST_F(DevolucionCompraPagada, ADebitNoteOfACreditWithACrumbStoresWholeCents) {
  Factura("PR1", "P2", 2, 5.12);
  auto d = Devolucion(1);
  QString mensaje;
  d->DialogoFormaPago = Tecleado(mensaje, [](TFormaPago &pago) {
    pago.Efectivo = pago.Cheque = 0;
    pago.Credito = 0.01 + 5.93;
  });
  ASSERT_NE(0.01 + 5.93, 5.94);
  ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString() << mensaje.toStdString();
  const QString nota = " FROM TRCXP WHERE \"Tipo documento\" = 'NDB'";
  // Read as stored: a figure a crumb off its cent is not that cent.
  const struct {
    QString sql;
    long long centavos;
  } montos[] = {
      {"SELECT \"Monto total\"" + nota, 594},
      {"SELECT \"Monto neto\"" + nota, 512},
      {"SELECT Impuesto" + nota, 82},
      {"SELECT \"Crédito\" FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'", 594},
      {"SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'", 594},
  };
  for (const auto &m : montos)
    EXPECT_EQ(Num(m.sql), DesdeCentavos(m.centavos))
        << m.sql.toStdString() << ": " << QString::number(Num(m.sql), 'g', 17).toStdString();
}

// The purchase dialog refuses a payment of nothing as the sales one does (1024); only a document
// that moves no money goes through without a payment row.
TEST(PagoCompraDeNada, NeverCoversATotal) {
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Formato = 1;
  d.F1.TotalItems = 40;
  d.F1.TotalNeto = 40;
  d.F1.Impuesto = 10;
  d.F1.TotalOperacion = 50;
  for (const std::uint32_t filas : {0u, static_cast<std::uint32_t>(fpCompraEfectivo | fpCompraCredito)}) {
    TFormaDePagoCompra f;
    f.Preparar(fpCompraTotalPagar | filas, TFormaPago(), d);
    f.Efectivo = f.Credito = 0;
    try {
      f.Registrar();
      ADD_FAILURE() << "accepted a payment of nothing, rows " << filas;
    } catch (const EFormaPagoCompra &e) {
      EXPECT_EQ(e.Numero(), 1024);
    }
  }
  TFormaDePagoCompra sinCobro;
  sinCobro.SinCobro = true;
  sinCobro.Preparar(fpCompraTotalPagar, TFormaPago(), d);
  EXPECT_NO_THROW(sinCobro.Registrar());
}

}  // namespace
