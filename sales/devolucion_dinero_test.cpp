// The money a sales return and the invoice it comes from leave in the books, worked out by hand:
// partial returns of a discounted, taxed line that must add up to the invoice; a mixed cash and
// credit invoice with its cash-register split, receivable and credit note; a non-contributor's
// credit invoice with a document discount; the retention a return gives back; and a product
// priced in dollars returned after the rate moved.
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/montos_prueba_test.h"
#include "sales/punto_venta.h"
#include "sales/documentos_venta_prueba_test.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Columna;
using tarsel_test::Fila;
using tarsel_test::kCentavo;
using tarsel_test::MaestrosVentas;
using tarsel_test::Monto;
using tarsel_test::Numero;
using tarsel_test::Registrar;
using tarsel_test::SesionPrueba;

class DevolucionDinero : public ::testing::Test, protected tarsel_test::DocumentosVentaPrueba {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AbrirCarpeta());
    MaestrosVentas(carpeta);
    // A contributor paying cash; one with credit; one with a 5 % retention; a non-contributor
    // with credit (its prices hold the tax).
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"R.I.F.", "J-1"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "CN2"}, {"Nombre", "Ferretería Dos"}, {"R.I.F.", "J-2"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                               {"Límite de crédito", 100000}});
    Fila(carpeta, "TBCLIENT", {{"Id", "CN3"}, {"Nombre", "Ferretería Tres"}, {"R.I.F.", "J-3"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"% Retención", 5}});
    Fila(carpeta, "TBCLIENT", {{"Id", "NC1"}, {"Nombre", "Cliente Crédito"}, {"Denominación fiscal", "NC"},
                               {"Tipo de precio", "1"}, {"Días de crédito", 30}, {"Límite de crédito", 100000}});
    // P1 at 100 + 16 %; P2 the same with the product's own 10 % discount.
    Producto("P1", 0);
    Producto("P2", 10);
  }

  void Producto(const QString &id, double porcDescuento) {
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", 100},
                               {"Costo actual", 40}, {"Costo promedio", 40}, {"Impuesto", 16},
                               {"% Descuento", porcDescuento}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  }

  // An invoice of one line saved through the invoice object; `descuentoLinea` is typed on the
  // line, the dialog step is the caller's (the whole total in cash when none).
  QString Factura(const QString &cliente, const QString &producto, double cantidad, double descuentoLinea,
                  std::function<bool(TFormaPagoVenta &)> dialogo) {
    return Factura(cliente, {{producto, cantidad, descuentoLinea}}, std::move(dialogo));
  }
  struct LineaFactura {
    QString producto;
    double cantidad, descuento;
  };
  QString Factura(const QString &cliente, const QList<LineaFactura> &lineas,
                  std::function<bool(TFormaPagoVenta &)> dialogo) {
    TFacturaVenta f;
    EXPECT_TRUE(Preparar(f, cliente));
    for (const LineaFactura &linea : lineas) {
      TInventarioItemVenta &l = f.AgregarLinea();
      l.AsignarCodigo(linea.producto);
      l.AsignarCantidad(linea.cantidad);
      if (linea.descuento > 0) l.AsignarDescuento(linea.descuento);
    }
    f.DialogoFormaPago = std::move(dialogo);
    EXPECT_EQ(Registrar(f), 0);
    return f.Numero;
  }

  // A return of `cantidad` units of the one line of source (`numero`, `tipo`).
  std::unique_ptr<TDevolucionVenta> Devolucion(const QString &numero, TTransacciones tipo, double cantidad) {
    return tarsel_test::DevolucionDeUnaLinea(carpeta, interfaz, numero, tipo, cantidad);
  }

  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  void Comprobar(std::initializer_list<Monto> montos) const {
    for (const Monto &m : montos) EXPECT_NEAR(Num(QString::fromUtf8(m.sql)), m.esperado, kCentavo) << m.sql;
  }

};

// ---- Two partial returns of a discounted, taxed line ----------------------------------------

// The invoice: 5 x 100 with a line discount of 50 (typed, or the product's 10 %) = 450, tax 16 %
// = 72; document discount 45: total 405, tax 405 / 450 x 72 = 64.80, to pay 469.80 in cash.
// The line keeps 10 % off whatever part of it comes back:
//   2 units: 200 - 20 = 180, tax 28.80; discount 45 x 180 / 450 = 18; net 162;
//            tax 162 / 180 x 28.80 = 25.92; total 187.92.
//   3 units: 300 - 30 = 270, tax 43.20; discount 45 x 270 / 450 = 27; net 243;
//            tax 243 / 270 x 43.20 = 38.88; total 281.88.
// Together: 469.80 and a net of 405, the invoice's own.
struct CasoLinea {
  const char *nombre, *producto;
  double descuentoTecleado;
};
void PrintTo(const CasoLinea &c, std::ostream *os) { *os << c.nombre; }

class DevolucionesParciales : public DevolucionDinero, public ::testing::WithParamInterface<CasoLinea> {};

TEST_P(DevolucionesParciales, ReturnTheLinesDiscountByShareAndAddUpToTheInvoice) {
  const CasoLinea &c = GetParam();
  const QString factura = Factura("CN1", c.producto, 5, c.descuentoTecleado, [](TFormaPagoVenta &p) {
    p.AsignarDescuento(45);
    p.Registrar();
    return p.Aceptado;
  });
  Comprobar({{"SELECT Total FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'", 450},
             {"SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'", 469.80}});

  struct Esperado {
    double cantidad, linea, descuento, neto, impuesto, total;
  } devoluciones[] = {{2, 180, 18, 162, 25.92, 187.92}, {3, 270, 27, 243, 38.88, 281.88}};
  int n = 0;
  for (const Esperado &e : devoluciones) {
    ++n;
    SCOPED_TRACE(n);
    auto d = Devolucion(factura, FCN, e.cantidad);
    ASSERT_EQ(Registrar(*d), 0);
    const QString doc = "'" + d->Numero + "'";
    auto q = [&](const char *sql) { return QString::fromUtf8(sql).arg(doc).toUtf8(); };
    const QByteArray linea = q("SELECT Total FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = %1"),
                     descuento = q("SELECT Descuento FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = %1"),
                     neto = q("SELECT \"Total Factura\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = %1"),
                     impuesto = q("SELECT Impuesto FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = %1"),
                     total = q("SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = %1"),
                     caja = q("SELECT \"Monto Total\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = %1"),
                     efectivo = q("SELECT Efectivo FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV' AND Documento = %1"),
                     libro = q("SELECT \"Total con impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV' AND Documento = %1"),
                     base = q("SELECT \"Base imp. contribuyente\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV' AND Documento = %1"),
                     fiscal = q("SELECT \"Impuesto contribuyente\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV' AND Documento = %1");
    Comprobar({{linea.constData(), e.linea},
               {descuento.constData(), e.descuento},
               {neto.constData(), e.neto},
               {impuesto.constData(), e.impuesto},
               {total.constData(), e.total},
               {caja.constData(), e.total},
               {efectivo.constData(), e.total},
               {libro.constData(), -e.total},
               {base.constData(), -e.neto},
               {fiscal.constData(), -e.impuesto}});
  }
  // Everything came back: the returns hold, together, what the invoice charged.
  Comprobar({{"SELECT SUM(\"Total Operación\") FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 469.80},
             {"SELECT SUM(\"Total Factura\") FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 405},
             {"SELECT SUM(\"Total con impuesto\") FROM TRLIBROS", 0},
             {"SELECT SUM(\"Base imp. contribuyente\") FROM TRLIBROS", 0},
             {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P1' OR Id = 'P2' ORDER BY Cantidad LIMIT 1", 100}});
  EXPECT_EQ(Col("SELECT Status FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'"), QStringList{"D"});
}

INSTANTIATE_TEST_SUITE_P(Lineas, DevolucionesParciales,
                         ::testing::Values(CasoLinea{"DescuentoTecleado", "P1", 50},
                                           CasoLinea{"DescuentoDelProducto", "P2", 0}),
                         [](const ::testing::TestParamInfo<CasoLinea> &i) { return std::string(i.param.nombre); });

// One unit back of 5 x 100 less a typed 150 (350, 30 % off; + 16 % = 406 in cash): the unit
// comes back at 100 - 30 = 70, tax 11.20, 81.20 in all.
TEST_F(DevolucionDinero, OneUnitOfALineWithALargeTypedDiscountComesBackAtItsShare) {
  const QString factura = Factura("CN1", "P1", 5, 150, nullptr);
  Comprobar({{"SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'", 406}});
  auto d = Devolucion(factura, FCN, 1);
  ASSERT_EQ(Registrar(*d), 0);
  Comprobar({{"SELECT Total FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV'", 70},
             {"SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 81.20},
             {"SELECT Efectivo FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 81.20}});
}

// Three single units back of 3 x 100 less a typed 50: 50 / 3 = 16.666... a unit, which no cent
// amount is. Each return takes what the units returned so far leave of the 50: 16.67, then
// 33.33 - 16.67 = 16.66, then 50 - 33.33 = 16.67; the lines come back at 83.33, 83.34 and 83.33,
// the 250 the invoice charged for them.
TEST_F(DevolucionDinero, SingleUnitsReturnedInTurnGiveBackTheTypedDiscountToTheCent) {
  const QString factura = Factura("CN1", "P1", 3, 50, nullptr);
  for (const double esperado : {83.33, 83.34, 83.33}) {
    auto d = Devolucion(factura, FCN, 1);
    ASSERT_EQ(Registrar(*d), 0);
    EXPECT_NEAR(Num(QStringLiteral("SELECT Total FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = '%1'")
                        .arg(d->Numero)),
                esperado, kCentavo);
  }
  Comprobar({{"SELECT SUM(Total) FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV'", 250}});
}

// ---- A mixed cash and credit invoice and its return ------------------------------------------

// The invoice: 5 x 100 + 16 % = 580 for a contributor with credit, 180 in cash and 400 on credit
// at 30 days. Without tax (k = 80 / 500 + 1 = 1.16): cash 155.17, credit 344.83; the receivable
// is 400, of which 344.83 net and 55.17 tax.
// The return of 2: 200 + 32 = 232, given back as 32 in cash and 200 as a credit note: in the
// cash register its own cash without tax, 32 x 200 / 232 = 27.586 -> 27.59, and the rest of its
// net on credit, 172.41; the credit note is a part of the receivable, 344.83 x 200 / 400 =
// 172.415 -> 172.42 net and 27.58 tax, and the invoice then owes 200.
TEST_F(DevolucionDinero, AMixedInvoiceAndItsReturnSplitCashAndCreditAlike) {
  const QString factura = Factura("CN2", "P1", 5, 0, [](TFormaPagoVenta &p) {
    p.Efectivo = 180;
    p.Credito = 400;
    p.AsignarDias(30);
    p.Registrar();
    return p.Aceptado;
  });
  EXPECT_EQ(Col("SELECT \"Tipo documento\" FROM TRCAJDIA"), QStringList{"FCR"});
  Comprobar({{"SELECT Contado FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'", 180},
             {"SELECT \"Crédito\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'", 400},
             {"SELECT \"Monto Sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCR'", 500},
             {"SELECT Impuesto FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCR'", 80},
             {"SELECT \"Monto Total\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCR'", 580},
             {"SELECT Contado FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCR'", 180},
             {"SELECT Efectivo FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCR'", 180},
             {"SELECT \"Crédito\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCR'", 400},
             {"SELECT \"Contado sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCR'", 155.17},
             {"SELECT \"Crédito sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCR'", 344.83},
             {"SELECT \"Total con impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'FCR'", 580},
             {"SELECT \"Base imp. contribuyente\" FROM TRLIBROS WHERE \"Tipo documento\" = 'FCR'", 500},
             {"SELECT \"Impuesto contribuyente\" FROM TRLIBROS WHERE \"Tipo documento\" = 'FCR'", 80},
             {"SELECT \"Monto total\" FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 400},
             {"SELECT \"Monto neto\" FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 344.83},
             {"SELECT Impuesto FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 55.17},
             {"SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 400}});
  EXPECT_EQ(Col("SELECT \"Tipo impuesto\" FROM TRLIBROS"), QStringList{"CN"});

  auto d = Devolucion(factura, FCR, 2);
  EXPECT_EQ(d->OpcionesPago() & (fpEfectivo | fpCheque | fpTarjeta | fpCredito | fpRetencion), fpEfectivo | fpCredito);
  d->DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.Efectivo = 32;
    p.Credito = 200;
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_FALSE(d->NumeroNotaCredito.isEmpty());
  EXPECT_EQ(Col("SELECT \"Número nota crédito\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"),
            QStringList{d->NumeroNotaCredito});
  EXPECT_EQ(Col("SELECT Documento || '/' || \"Tipo documento cancelado\" || '/' || \"Documento cancelado\" FROM TRCXC "
                "WHERE \"Tipo documento\" = 'NCR'"),
            QStringList{d->NumeroNotaCredito + "/FCR/" + factura});
  Comprobar({{"SELECT Contado FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 32},
             {"SELECT \"Crédito\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 200},
             {"SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 232},
             {"SELECT \"Monto Sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 200},
             {"SELECT Impuesto FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 32},
             {"SELECT \"Monto Total\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 232},
             {"SELECT Contado FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 32},
             {"SELECT Efectivo FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 32},
             {"SELECT \"Crédito\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 200},
             {"SELECT \"Contado sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 27.59},
             {"SELECT \"Crédito sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 172.41},
             {"SELECT \"Total con impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'", -232},
             {"SELECT \"Total sin impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'", -200},
             {"SELECT \"Base imp. contribuyente\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'", -200},
             {"SELECT \"Impuesto contribuyente\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'", -32},
             {"SELECT \"Monto total\" FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", 200},
             {"SELECT \"Monto neto\" FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", 172.42},
             {"SELECT Impuesto FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", 27.58},
             {"SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 200},
             {"SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'", 97}});
  EXPECT_EQ(Col("SELECT \"Tipo movimiento\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'"), QStringList{"S"});
}

// ---- A non-contributor's credit invoice with a document discount -----------------------------

// Prices hold the tax: 5 x 116 = 580 (500 without tax, 80 of fiscal tax); document discount 58:
// total 522, without tax 522 / 580 x 500 = 450, fiscal tax 522 / 580 x 80 = 72, all on credit;
// the receivable is 522 (450 net, 72 tax).
// The return of 2: 232 (200 without tax, 32 fiscal tax); discount 58 x 232 / 580 = 23.20;
// total 208.80, without tax 208.80 / 232 x 200 = 180, fiscal tax 28.80; all as a credit note of
// 208.80, a part of the invoice like a payment, and as a non-contributor's payment all net; the
// invoice then owes 313.20. Each line row carries the ratio
// 208.80 / 232 = 0.9.
TEST_F(DevolucionDinero, ANonContributorsDiscountedCreditInvoiceAndItsReturn) {
  const QString factura = Factura("NC1", "P1", 5, 0, [](TFormaPagoVenta &p) {
    p.AsignarDescuento(58);
    p.Credito = p.Efectivo;
    p.Efectivo = 0;
    p.AsignarDias(30);
    p.Registrar();
    return p.Aceptado;
  });
  Comprobar({{"SELECT \"Total Factura\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'", 522},
             {"SELECT \"Total Factura Sin Imp.\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'", 450},
             {"SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'", 522},
             {"SELECT \"Base imponible\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'", 450},
             {"SELECT \"Impuesto fiscal\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'", 72},
             {"SELECT \"Monto Sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCR'", 450},
             {"SELECT Impuesto FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCR'", 72},
             {"SELECT \"Crédito\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCR'", 522},
             {"SELECT \"Crédito sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCR'", 450},
             {"SELECT \"Total con impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'FCR'", 522},
             {"SELECT \"Base imp. no contrib.\" FROM TRLIBROS WHERE \"Tipo documento\" = 'FCR'", 450},
             {"SELECT \"Impuesto no contrib.\" FROM TRLIBROS WHERE \"Tipo documento\" = 'FCR'", 72},
             {"SELECT \"Monto total\" FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 522},
             {"SELECT \"Monto neto\" FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 450},
             {"SELECT Impuesto FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 72},
             {"SELECT \"Ajuste precio\" FROM TRIVTAS WHERE \"Tipo documento\" = 'FCR'", 0.9}});

  auto d = Devolucion(factura, FCR, 2);
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_EQ(Col("SELECT \"Tipo impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'"), QStringList{"NC"});
  Comprobar({{"SELECT Descuento FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 23.20},
             {"SELECT \"Total Factura\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 208.80},
             {"SELECT \"Total Factura Sin Imp.\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 180},
             {"SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 208.80},
             {"SELECT \"Base imponible\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 180},
             {"SELECT \"Impuesto fiscal\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 28.80},
             {"SELECT \"Crédito\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 208.80},
             {"SELECT \"Ajuste precio\" FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV'", 0.9},
             {"SELECT \"Monto Sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 180},
             {"SELECT Impuesto FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 28.80},
             {"SELECT \"Monto Total\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 208.80},
             {"SELECT \"Crédito sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 180},
             {"SELECT \"Total con impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'", -208.80},
             {"SELECT \"Total sin impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'", -180},
             {"SELECT \"Base imp. no contrib.\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'", -180},
             {"SELECT \"Impuesto no contrib.\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'", -28.80},
             {"SELECT \"Monto total\" FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", 208.80},
             {"SELECT \"Monto neto\" FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", 208.80},
             {"SELECT Impuesto FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", 0},
             {"SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 313.20}});
}

// ---- Retention --------------------------------------------------------------------------------

// The invoice: 500 + 80 = 580 for a customer retaining 5 % of the net: retention 25, cash 555
// (478.45 without tax). The return of 2 takes the invoice's share 25 / 500 = 5 %: retention
// 10 of its 200, cash 232 - 10 = 222 (191.38 without tax).
TEST_F(DevolucionDinero, TheRetentionGoesBackByTheInvoicesShare) {
  const QString factura = Factura("CN3", "P1", 5, 0, nullptr);
  Comprobar({{"SELECT \"Retención\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'", 25},
             {"SELECT Contado FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'", 555},
             {"SELECT \"Retención\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCN'", 25},
             {"SELECT Contado FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCN'", 555},
             {"SELECT Efectivo FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCN'", 555},
             {"SELECT \"Monto Total\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCN'", 580},
             {"SELECT \"Contado sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCN'", 478.45}});

  auto d = Devolucion(factura, FCN, 2);
  EXPECT_DOUBLE_EQ(d->PorcRetencion, 0.05);
  ASSERT_EQ(Registrar(*d), 0);
  Comprobar({{"SELECT \"Retención\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 10},
             {"SELECT Contado FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 222},
             {"SELECT \"Retención\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 10},
             {"SELECT Contado FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 222},
             {"SELECT Efectivo FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 222},
             {"SELECT \"Monto Total\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 232},
             {"SELECT \"Contado sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 191.38}});
}

// ---- A product priced in dollars, returned after the rate moved --------------------------------

// PU costs 10 dollars at 4 bolívares each, + 16 %. The contributor takes 2, at the desk or at the
// till: the line is 2 x 40 = 80, tax 12.80, 92.80 in cash. The rate then moves to 5, and one unit
// comes back. What is returned is what was paid for it, at the sale's rate: price 40 at factor 4,
// 40 + 6.40 = 46.40 in cash, the book's row -46.40 / -40 / -6.40. At today's rate it would be
// 50 + 8 = 58, 11.60 more than the customer paid.
TEST_F(DevolucionDinero, AProductPricedInDollarsComesBackAtTheSalesRate) {
  Fila(carpeta, "TBMONEDA", {{"Id", "US"}, {"Nombre", "Dólar"}, {"Factor cambio", 4.0}});
  Fila(carpeta, "TBINVENT", {{"Id", "PU"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "US"},
                             {"Descripción", "Producto en dólares"}, {"Precio máximo", 10}, {"Costo actual", 5},
                             {"Costo promedio", 5}, {"Impuesto", 16}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  for (const bool caja : {false, true}) {
    SCOPED_TRACE(caja ? "till" : "desk");
    for (const char *t : {"TRVTAS", "TRIVTAS", "TRCAJDIA", "TRLIBROS"}) datos.Sql(QStringLiteral("DELETE FROM ") + t);
    datos.Sql("UPDATE TBMONEDA SET \"Factor cambio\" = 4 WHERE Id = 'US'");
    QString factura;
    if (caja) {
      TPuntodeVenta v;
      ASSERT_TRUE(Preparar(v, "CN1"));
      TInventarioItemVenta &l = v.AgregarLinea();
      l.AsignarCodigo("PU");
      l.AsignarCantidad(2);
      v.FormaPago.Efectivo = 92.80;
      ASSERT_EQ(Registrar(v), 0);
      factura = v.Numero;
    } else {
      factura = Factura("CN1", "PU", 2, 0, nullptr);
    }
    Comprobar({{"SELECT Precio FROM TRIVTAS WHERE \"Tipo documento\" = 'FCN'", 40},
               {"SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'", 92.80},
               {"SELECT Efectivo FROM TRCAJDIA WHERE \"Tipo documento\" = 'FCN'", 92.80}});
    datos.Sql("UPDATE TBMONEDA SET \"Factor cambio\" = 5 WHERE Id = 'US'");
    auto d = Devolucion(factura, FCN, 1);
    ASSERT_EQ(Registrar(*d), 0);
    Comprobar({{"SELECT Precio FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV'", 40},
               {"SELECT \"Factor cambio\" FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV'", 4},
               {"SELECT Total FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV'", 40},
               {"SELECT Impuesto FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV'", 6.40},
               {"SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 46.40},
               {"SELECT Impuesto FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 6.40},
               {"SELECT Efectivo FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 46.40},
               {"SELECT \"Monto Total\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'", 46.40},
               {"SELECT \"Total con impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'", -46.40},
               {"SELECT \"Total sin impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'", -40},
               {"SELECT \"Impuesto contribuyente\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'", -6.40}});
  }
}

// A contributor buys 4 x 3.60 = 14.40 at 16 % (tax 2.304) and 4.80 exempt: 19.20, tax 2.30, 21.50
// paid; everything comes back, and 21.50 is handed back. The invoice, the return and their cash
// and book rows all hold 2.30 of tax and 21.50, never the 2.304 and 21.504 worked out on the way.
TEST_F(DevolucionDinero, AContributorsInvoiceAndItsReturnStoreTheirTaxInWholeCents) {
  Fila(carpeta, "TBINVENT", {{"Id", "C1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Centavos"}, {"Precio máximo", 3.6}, {"Impuesto", 16},
                             {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  Fila(carpeta, "TBINVENT", {{"Id", "E1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Exento"}, {"Precio máximo", 4.8}, {"Impuesto", 0},
                             {"Exento de Impuesto", true}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  const QString factura = Factura("CN1", {{"C1", 4, 0}, {"E1", 1, 0}}, [](TFormaPagoVenta &p) {
    p.Registrar();
    return p.Aceptado;
  });
  auto d = std::make_unique<TDevolucionVenta>();
  ASSERT_TRUE(PrepararDevolucion(*d, factura, FCN));
  ASSERT_EQ(d->Lineas.size(), 2);
  double devuelto = 0;
  d->DialogoFormaPago = [&devuelto](TFormaPagoVenta &p) {
    devuelto = p.Total;
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_DOUBLE_EQ(devuelto, 21.5);
  const struct {
    const char *sql;
    double valor;
  } cifras[] = {
      {"SELECT Impuesto FROM TRIVTAS WHERE \"Id Producto\" = 'C1' AND \"Tipo documento\" = '%1'", 2.3},
      {"SELECT \"Total Factura\" FROM TRVTAS WHERE \"Tipo documento\" = '%1'", 19.2},
      {"SELECT Impuesto FROM TRVTAS WHERE \"Tipo documento\" = '%1'", 2.3},
      {"SELECT \"Total Operación\" FROM TRVTAS WHERE \"Tipo documento\" = '%1'", 21.5},
      {"SELECT \"Impuesto fiscal\" FROM TRVTAS WHERE \"Tipo documento\" = '%1'", 2.3},
      {"SELECT Efectivo FROM TRVTAS WHERE \"Tipo documento\" = '%1'", 21.5},
      {"SELECT \"Monto Total\" FROM TRCAJDIA WHERE \"Tipo documento\" = '%1'", 21.5},
      {"SELECT Impuesto FROM TRCAJDIA WHERE \"Tipo documento\" = '%1'", 2.3},
      {"SELECT \"Monto Sin Impuesto\" FROM TRCAJDIA WHERE \"Tipo documento\" = '%1'", 19.2},
      {"SELECT Efectivo FROM TRCAJDIA WHERE \"Tipo documento\" = '%1'", 21.5},
      {"SELECT ABS(\"Total con impuesto\") FROM TRLIBROS WHERE \"Tipo documento\" = '%1'", 21.5},
      {"SELECT ABS(\"Impuesto contribuyente\") FROM TRLIBROS WHERE \"Tipo documento\" = '%1'", 2.3},
  };
  for (const char *tipo : {"FCN", "DEV"})
    for (const auto &c : cifras) {
      const QString sql = QString::fromUtf8(c.sql).arg(QString::fromLatin1(tipo));
      EXPECT_DOUBLE_EQ(Num(sql), c.valor) << sql.toStdString();
    }
}

// An exempt line of 4 x 45.55 = 182.20 sold for 100.20 in cash and 82.00 on credit comes back
// whole, paid back the same way: 100.20 in cash and the rest, which the dialog proposes, on
// credit: 182.20 - 100.20 = 82.00, the credit note's net,
// with no tax (the line is exempt). Worked out in binary the rest is 81.99999999999999, and a tax
// taken as "the credit less its net" came out -0.00000000000001: the note refused it as a
// negative amount and the whole return failed to save (1091).
TEST_F(DevolucionDinero, ACreditPartLeftByTheDialogGivesANoteWhoseTaxIsWholeCents) {
  Fila(carpeta, "TBINVENT", {{"Id", "E2"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Exento"}, {"Precio máximo", 45.55}, {"Costo actual", 10},
                             {"Costo promedio", 10}, {"Impuesto", 0}, {"Exento de Impuesto", true},
                             {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  // The invoice is paid the same way: its receivable of 82.00 is the rest the dialog proposes.
  const QString factura = Factura("CN2", "E2", 4, 0, [](TFormaPagoVenta &p) {
    p.Efectivo = 100.2;
    p.Credito = 0;
    p.LlenarAlEntrar(TCampoPagoVenta::Credito);
    p.AsignarDias(30);
    p.Registrar();
    return p.Aceptado;
  });
  auto d = Devolucion(factura, FCR, 4);
  d->DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.Efectivo = 100.2;
    p.Credito = 0;
    p.LlenarAlEntrar(TCampoPagoVenta::Credito);
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*d), 0);
  Comprobar({{"SELECT Contado FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 100.2},
             {"SELECT \"Crédito\" FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'", 82},
             {"SELECT \"Monto total\" FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", 82},
             {"SELECT \"Monto neto\" FROM TRCXC WHERE \"Tipo documento\" = 'NCR'", 82},
             {"SELECT \"Monto neto\" FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 82},
             {"SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'FCR'", 0}});
  EXPECT_EQ(Num("SELECT Impuesto FROM TRCXC WHERE \"Tipo documento\" = 'NCR'"), 0);
  EXPECT_EQ(Num("SELECT Impuesto FROM TRCXC WHERE \"Tipo documento\" = 'FCR'"), 0);
}

}  // namespace
