// A purchase given back to its provider in parts, worked out by hand: each return takes the
// rounded share of all that has gone back so far less what the earlier returns took, so that the
// returns of a line and of the invoice, in every order, add up to what the invoice cost, to the
// cent, in the returns' headers, lines, purchase-book rows and debit notes.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/formato_numerico.h"
#include "purchases/auxiliares_test.h"
#include "purchases/documentos_compra_prueba_test.h"
#include "purchases/devolucion_compra.h"
#include "purchases/factura_compra.h"
#include "purchases/forma_pago_compra.h"
#include "support/compras_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ordenes_prueba.h"

namespace {

using tarsel_test::Fila;
using tarsel_test::SesionPrueba;

struct CasoDevolucionPartes {
  const char *nombre;
  const char *proveedor;
  const char *producto;
  double cantidad, costo, descuento, flete;
  bool credito;
  // What the invoice cost, worked out by hand.
  double items, factura, base, impuesto, total;
  std::vector<std::vector<double>> ordenes;
  std::vector<double> totalesPrimerOrden;
};
void PrintTo(const CasoDevolucionPartes &c, std::ostream *os) { *os << c.nombre; }

class DevolucionCompraPorPartes : public ::testing::TestWithParam<CasoDevolucionPartes>,
                                  protected tarsel_test::DocumentosCompraPrueba<> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AbrirCarpeta());
    tarsel_test::MonedaYCategoria(carpeta);
    Fila(carpeta, "TBPROVEE", {{"Id", "PR1"}, {"Nombre", "Proveedor Uno"}, {"Denominación fiscal", "NA"}});
    Fila(carpeta, "TBPROVEE",
         {{"Id", "PR4"}, {"Nombre", "Proveedor Cuatro"}, {"Denominación fiscal", "NA"}, {"Días de crédito", 30}});
    for (const auto &[id, costo, tasa] : {std::tuple{"P1", 100.0, 16}, {"D7", 19.99, 16}, {"E0", 17.09, 0}})
      Fila(carpeta, "TBINVENT",
           {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", QString("Producto ") + id},
            {"Impuesto", tasa}, {"Cantidad máxima", 100000}, {"Cantidad", 100}, {"Existencia Deposito 1", 100},
            {"Costo promedio", costo}, {"Costo actual", costo}});
  }

  // The registration dialog accepted as it opens: everything on credit (with the debit note
  // `recibo` on a return) or in cash.
  static void Pagar(TCompras &c, bool credito, const QString &recibo = QString()) {
    c.DialogoFormaPago = [credito, recibo](TCompras &d) {
      TFormaPago pago = d.FormaPagoActual();
      const TDesgloseOperacion desglose = d.Desglose();
      pago.Efectivo = credito ? 0 : desglose.F1.TotalOperacion;
      pago.Credito = credito ? desglose.F1.TotalOperacion : 0;
      if (!recibo.isEmpty()) pago.DocumentoDevuelto = recibo;
      d.AceptarFormaPago(pago, desglose);
      return true;
    };
  }

  // The purchase book: the rows of the returns `devoluciones` (their numbers quoted) and of the
  // invoice `numero` add up to nothing, base, tax and what has no fiscal credit alike.
  void LibroEnCero(const QStringList &devoluciones, const QString &numero) const {
    for (const char *campo : {"Base imp. p. nacional", "Impuesto p. nacional", "Sin derecho a credito"})
      EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRLIBROS WHERE \"Sub sistema\" = 'CMP' AND "
                                     "(Documento IN (%2) OR Documento = '%3')")
                          .arg(QString::fromUtf8(campo), devoluciones.join(','), numero)),
                  0, kCentavo)
          << "libro " << campo;
  }
};

TEST_P(DevolucionCompraPorPartes, ThePartsReturnedInEveryOrderAddUpToWhatTheInvoiceCost) {
  const CasoDevolucionPartes &c = GetParam();
  int n = 0;
  for (const std::vector<double> &orden : c.ordenes) {
    SCOPED_TRACE(++n);
    const QString numero = QStringLiteral("A-%1").arg(n);
    {
      auto f = Nuevo<TFacturaCompra>(c.proveedor);
      f->AsignarNumeroProveedor(numero);
      // Each invoice at the same cost: the earlier one moved the product's own.
      tarsel_test::LineaCompra(*f, c.producto, c.cantidad, c.costo);
      f->Descuento = c.descuento;
      f->Flete = c.flete;
      Pagar(*f, c.credito);
      ASSERT_EQ(Registrar(*f), 0);
    }
    const QString doc = QStringLiteral("Documento = '%1' AND \"Tipo documento\" = 'FCM'").arg(numero);
    struct Campo {
      const char *campo;
      double esperado;
    };
    for (const Campo &e : {Campo{"Total Items", c.items}, {"Descuento", c.descuento}, {"Flete", c.flete},
                           {"Total Factura", c.factura}, {"Base imponible", c.base}, {"Impuesto", c.impuesto},
                           {"Total Operación", c.total}})
      ASSERT_NEAR(Num(QStringLiteral("SELECT \"%1\" FROM TRCMPS WHERE %2").arg(QString::fromUtf8(e.campo), doc)),
                  e.esperado, kCentavo)
          << e.campo;

    QStringList devoluciones;
    int k = 0;
    for (const double cantidad : orden) {
      auto d = Nuevo<TDevolucionCompra>(QString());
      d->DocumentoDeCarga = numero;
      d->TipoDocumentoDeCarga = FCM;
      d->IDProveedorDeCarga = c.proveedor;
      ASSERT_TRUE(d->CargarDocumento());
      ASSERT_EQ(d->Lineas.size(), 1);
      d->Lineas[0].AsignarCantidad(cantidad);
      Pagar(*d, c.credito, QStringLiteral("ND-%1-%2").arg(n).arg(k + 1));
      ASSERT_EQ(Registrar(*d), 0);
      devoluciones << "'" + d->Numero + "'";
      const QString esta = QStringLiteral("Documento = '%1' AND \"Tipo documento\" = 'DVC'").arg(d->Numero);
      const double total = Num("SELECT \"Total Operación\" FROM TRCMPS WHERE " + esta);
      // Each return holds together: its total is its invoice and its tax, its invoice its base and
      // the part without fiscal credit (none here), and it prorates by the invoice's own factor.
      EXPECT_NEAR(total, Num("SELECT \"Total Factura\" + Impuesto FROM TRCMPS WHERE " + esta), kCentavo);
      EXPECT_NEAR(Num("SELECT \"Base imponible\" FROM TRCMPS WHERE " + esta),
                  Num("SELECT \"Total Factura\" FROM TRCMPS WHERE " + esta), kCentavo);
      EXPECT_DOUBLE_EQ(Num("SELECT \"Ajuste precio\" FROM TRICMPS WHERE " + esta),
                       Num("SELECT \"Ajuste precio\" FROM TRICMPS WHERE " + doc));
      if (n == 1 && static_cast<size_t>(k) < c.totalesPrimerOrden.size()) {
        EXPECT_NEAR(total, c.totalesPrimerOrden[static_cast<size_t>(k)], kCentavo) << "devolución " << k + 1;
      }
      ++k;
    }
    const QString dev = QStringLiteral("\"Tipo documento\" = 'DVC' AND Documento IN (%1)").arg(devoluciones.join(','));
    for (const char *campo : {"Total Items", "Descuento", "Flete", "Total Factura", "Impuesto", "Total Operación",
                              "Base imponible", "Impuesto fiscal", "Sin Derecho a Crédito", "Crédito", "Efectivo"})
      EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRCMPS WHERE %2").arg(QString::fromUtf8(campo), dev)),
                  Num(QStringLiteral("SELECT \"%1\" FROM TRCMPS WHERE %2").arg(QString::fromUtf8(campo), doc)), kCentavo)
          << "encabezado " << campo;
    for (const char *campo : {"Total", "Impuesto", "Base imponible", "Impuesto fiscal"})
      EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRICMPS WHERE %2").arg(QString::fromUtf8(campo), dev)),
                  Num(QStringLiteral("SELECT \"%1\" FROM TRICMPS WHERE %2").arg(QString::fromUtf8(campo), doc)), kCentavo)
          << "línea " << campo;
    // The purchase book: the returns' negated bases and taxes take back the invoice's.
    LibroEnCero(devoluciones, numero);
    // The payable: the debit notes cancel the invoice's credit, net and tax alike.
    if (c.credito) {
      for (const char *campo : {"Monto total", "Monto neto", "Impuesto"})
        EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRCXP WHERE \"Tipo documento\" = 'NDB' AND "
                                       "Documento LIKE 'ND-%2-%%'")
                            .arg(QString::fromUtf8(campo))
                            .arg(n)),
                    Num(QStringLiteral("SELECT \"%1\" FROM TRCXP WHERE %2").arg(QString::fromUtf8(campo), doc)), kCentavo)
            << "cuenta " << campo;
      EXPECT_NEAR(Num("SELECT Saldo FROM TRCXP WHERE " + doc), 0, kCentavo);
    }
    EXPECT_EQ(tarsel_test::Columna(carpeta, "SELECT Status FROM TRCMPS WHERE " + doc), QStringList{"D"});
  }
}

struct CasoLibro {
  const char *nombre;
  // The lines: product, quantity and cost.
  std::vector<std::tuple<const char *, double, double>> lineas;
  double descuento, flete;
  // The invoice's base, and each return's quantities of the lines and its base, by hand.
  double base;
  std::vector<std::pair<std::vector<double>, double>> devoluciones;
};

class DevolucionCompraLibroPorPartes : public DevolucionCompraPorPartes {};

// The purchase book: each return of a purchase with goods without fiscal credit books its share
// of the invoice's base, so that the returns so far never give back more than it booked.
//  Exento  9 x 17.09 = 153.81 exempt and 1 x 5.12 taxed = 158.93, discount 8.94: 149.99, of it
//          without credit 153.81 x 149.99 / 158.93 = 145.16, base 4.83. The taxed unit and an
//          exempt one come back first (the whole base, 4.83), then exempt goods only, which
//          carry none of it: 0 and 0.
//  Mixto   3 x 100 taxed and 3 x 3.71 exempt = 311.13, discount 10, freight 5: the exempt part
//          discounted is 11.13 x 301.13 / 311.13 = 10.77, base 311.13 - 10 + 5 - 10.77 = 295.36;
//          a unit of each at a time, a third of the base each: 98.45, 98.46, 98.45.
//  Medio   4 x 87.27 = 349.08 taxed and 4 x 17.89 = 71.56 exempt, freight 22.54 (all of it
//          base): base 371.62, tax 59.46. Back 2 and 1, then 1 and 2, then 1 and 1: the first two
//          carry 192.43 x 443.18 / 420.64 - 17.89 + 123.05 x 443.18 / 420.64 - 35.78 = 278.715 of
//          the base, half a cent, which rounds up for the second return (278.72 so far: 184.85,
//          93.87) and is all the third one finds taken: 92.90; taxes 29.58, 15.01 (44.59 so far,
//          59.46 x 278.715 / 371.62 = 44.5944) and 14.87.
//  Entero  3 x 100 taxed and 1 x 17.09 exempt = 317.09, discount 1, freight 1.50: 317.59, base
//          300 x 316.09 / 317.09 + 1.50 = 300.55, without credit 17.04. Two taxed units and the
//          exempt one come back: 217.09 - 0.68 + 1.03 = 217.44, whose base by its weight would be
//          217.09 x 317.59 / 317.09 - 17.04 = 200.39 and leave 17.05 without credit, more than
//          the invoice has: the base takes the cent, 200.40; then the last unit, 100.15, all base.
TEST_F(DevolucionCompraLibroPorPartes, EachReturnsBookRowTakesItsShareOfTheInvoicesBase) {
  const CasoLibro casos[] = {
      {"Exento", {{"E0", 9, 17.09}, {"D7", 1, 5.12}}, 8.94, 0, 4.83, {{{1, 1}, 4.83}, {{4}, 0}, {{4}, 0}}},
      {"Mixto", {{"P1", 3, 100}, {"E0", 3, 3.71}}, 10, 5, 295.36, {{{1, 1}, 98.45}, {{1, 1}, 98.46}, {{1, 1}, 98.45}}},
      {"Medio", {{"P1", 4, 87.27}, {"E0", 4, 17.89}}, 0, 22.54, 371.62, {{{2, 1}, 184.85}, {{1, 2}, 93.87}, {{1, 1}, 92.90}}},
      {"Entero", {{"P1", 3, 100}, {"E0", 1, 17.09}}, 1, 1.50, 300.55, {{{2, 1}, 200.40}, {{1}, 100.15}}},
  };
  int n = 0;
  for (const CasoLibro &c : casos) {
    SCOPED_TRACE(c.nombre);
    const QString numero = QStringLiteral("L-%1").arg(++n);
    {
      auto f = Nuevo<TFacturaCompra>("PR1");
      f->AsignarNumeroProveedor(numero);
      for (const auto &[producto, cantidad, costo] : c.lineas) tarsel_test::LineaCompra(*f, producto, cantidad, costo);
      f->Descuento = c.descuento;
      f->Flete = c.flete;
      Pagar(*f, false);
      ASSERT_EQ(Registrar(*f), 0);
    }
    const QString libro =
        QStringLiteral("SELECT \"Base imp. p. nacional\" FROM TRLIBROS WHERE \"Sub sistema\" = 'CMP' AND Documento = ");
    EXPECT_NEAR(Num(libro + "'" + numero + "'"), c.base, kCentavo);
    QStringList devueltas;
    int k = 0;
    for (const auto &[cantidades, base] : c.devoluciones) {
      SCOPED_TRACE(++k);
      auto d = Nuevo<TDevolucionCompra>(QString());
      d->DocumentoDeCarga = numero;
      d->TipoDocumentoDeCarga = FCM;
      d->IDProveedorDeCarga = "PR1";
      ASSERT_TRUE(d->CargarDocumento());
      ASSERT_EQ(static_cast<size_t>(d->Lineas.size()), cantidades.size());
      for (int i = 0; i < d->Lineas.size(); ++i) d->Lineas[i].AsignarCantidad(cantidades[static_cast<size_t>(i)]);
      Pagar(*d, false);
      ASSERT_EQ(Registrar(*d), 0);
      EXPECT_NEAR(Num(libro + "'" + d->Numero + "'"), -base, kCentavo);
      const QString esta = QStringLiteral("FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' AND Documento = '%1'").arg(d->Numero);
      EXPECT_NEAR(Num("SELECT \"Base imponible\" " + esta), base, kCentavo);
      // Its invoice is still its base and what has no fiscal credit.
      EXPECT_NEAR(Num("SELECT \"Base imponible\" + \"Sin Derecho a Crédito\" - \"Total Factura\" " + esta), 0, kCentavo);
      devueltas << "'" + d->Numero + "'";
      // The returns so far never give back more than the invoice booked without fiscal credit.
      EXPECT_LE(Num(QStringLiteral("SELECT SUM(\"Sin Derecho a Crédito\") FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' "
                                   "AND Documento IN (%1)")
                        .arg(devueltas.join(','))),
                Num(QStringLiteral("SELECT \"Sin Derecho a Crédito\" FROM TRCMPS WHERE \"Tipo documento\" = 'FCM' AND "
                                   "Documento = '%1'")
                        .arg(numero)) +
                    kCentavo);
    }
    // All of it came back: the returns took every cent of its base and tax, in the book as in
    // the headers.
    for (const char *campo : {"Base imp. p. nacional", "Impuesto p. nacional", "Sin derecho a credito"})
      EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRLIBROS WHERE \"Sub sistema\" = 'CMP' AND "
                                     "(Documento IN (%2) OR Documento = '%3')")
                          .arg(QString::fromUtf8(campo), devueltas.join(','), numero)),
                  0, kCentavo)
          << "libro " << campo;
    for (const char *campo : {"Base imponible", "Impuesto", "Sin Derecho a Crédito", "Total Operación"})
      EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' AND Documento IN (%2)")
                          .arg(QString::fromUtf8(campo), devueltas.join(','))),
                  Num(QStringLiteral("SELECT \"%1\" FROM TRCMPS WHERE \"Tipo documento\" = 'FCM' AND Documento = '%2'")
                          .arg(QString::fromUtf8(campo), numero)),
                  kCentavo)
          << "encabezado " << campo;
  }
}

// A purchase of 130,455,383.40 in cash: 9 x 6,576,833.43 = 59,191,500.87 at 16 % and 9 x
// 6,845,576.20 = 61,610,185.80 exempt, freight 157,807.41: invoice 120,959,494.08, base
// 59,191,500.87 + 157,807.41 = 59,349,308.28, tax 9,495,889.3248 -> 9,495,889.32. Back 1 + 0, 6 + 7
// and 2 + 2 units (taxed + exempt), each return paid as its dialog proposes, all in cash:
//   freight  157,807.41 x goods so far / 120,801,686.67: 8,591.54, 114,147.56, 35,068.31;
//   base     the goods so far x 120,959,494.08 / 120,801,686.67 less their exempt part, over
//            59,349,308.28: 6,585,424.97, 39,575,148.14, 13,188,735.17;
//   tax      9,495,889.32 the same way: 1,053,668.00, 6,332,023.69, 2,110,197.63;
//   totals   7,639,092.97, 93,826,205.23 and 28,990,085.20, which is all the cash left.
TEST_F(DevolucionCompraLibroPorPartes, AHundredMillionPurchaseReturnedInPartsGivesBackEveryCent) {
  struct Parte {
    double gravadas, exentas, flete, base, impuesto, total;
  };
  const Parte partes[] = {{1, 0, 8591.54, 6585424.97, 1053668.00, 7639092.97},
                          {6, 7, 114147.56, 39575148.14, 6332023.69, 93826205.23},
                          {2, 2, 35068.31, 13188735.17, 2110197.63, 28990085.20}};
  const QString numero = QStringLiteral("G-1");
  {
    auto f = Nuevo<TFacturaCompra>("PR1");
    f->AsignarNumeroProveedor(numero);
    for (const auto &[producto, costo] : {std::pair{"P1", 6576833.43}, {"E0", 6845576.20}})
      tarsel_test::LineaCompra(*f, producto, 9, costo);
    f->Flete = 157807.41;
    Pagar(*f, false);
    ASSERT_EQ(Registrar(*f), 0);
  }
  const QString origen = QStringLiteral("FROM TRCMPS WHERE \"Tipo documento\" = 'FCM' AND Documento = '%1'").arg(numero);
  ASSERT_NEAR(Num("SELECT \"Total Operación\" " + origen), 130455383.40, kCentavo);
  ASSERT_NEAR(Num("SELECT Impuesto " + origen), 9495889.32, kCentavo);
  ASSERT_NEAR(Num("SELECT \"Base imponible\" " + origen), 59349308.28, kCentavo);
  QStringList devueltas;
  int k = 0;
  for (const Parte &p : partes) {
    SCOPED_TRACE(++k);
    auto d = Nuevo<TDevolucionCompra>(QString());
    d->DocumentoDeCarga = numero;
    d->TipoDocumentoDeCarga = FCM;
    d->IDProveedorDeCarga = "PR1";
    ASSERT_TRUE(d->CargarDocumento());
    ASSERT_EQ(d->Lineas.size(), 2);
    d->Lineas[0].AsignarCantidad(p.gravadas);
    d->Lineas[1].AsignarCantidad(p.exentas);
    tarsel_test::PagarComoSeAbre(*d);
    ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
    devueltas << "'" + d->Numero + "'";
    const QString esta = QStringLiteral("FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' AND Documento = '%1'").arg(d->Numero);
    EXPECT_NEAR(Num("SELECT Flete " + esta), p.flete, kCentavo);
    EXPECT_NEAR(Num("SELECT \"Base imponible\" " + esta), p.base, kCentavo);
    EXPECT_NEAR(Num("SELECT Impuesto " + esta), p.impuesto, kCentavo);
    EXPECT_NEAR(Num("SELECT \"Total Operación\" " + esta), p.total, kCentavo);
    EXPECT_NEAR(Num("SELECT Efectivo " + esta), p.total, kCentavo);
  }
  for (const char *campo : {"Total Items", "Flete", "Total Factura", "Base imponible", "Impuesto", "Sin Derecho a Crédito",
                            "Total Operación", "Efectivo", "Contado"})
    EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' AND Documento IN (%2)")
                        .arg(QString::fromUtf8(campo), devueltas.join(','))),
                Num(QStringLiteral("SELECT \"%1\" ").arg(QString::fromUtf8(campo)) + origen), kCentavo)
        << "encabezado " << campo;
  LibroEnCero(devueltas, numero);
}

class DevolucionCompraEnCualquierOrden : public DevolucionCompraPorPartes {};

// The same returns of one purchase in every order give back the same in every column: their
// headers, their lines, their book rows, the debit notes on the payable and the stock, summed.
// The returns that take their shares of the discount and the freight take them as though those
// that typed their own had not come, and what a typed figure waived is not given back later: of
// the tax, which goes with the base, each takes the share of all given back so far less what the
// typed figures waived.
//   3 x 100.00 at 16 % on credit, discount 10.00, freight 5.00: 295.00, tax 47.20, 342.20. Back a
//   unit at a time, two as proposed and one with 4.00 typed off and 1.00 of freight (above and
//   below its 3.33 and 1.67): the two take 10.00 x 200 / 300 = 6.67 off and 3.33 of freight in
//   every order (by the order they came in among all three, 3.33 + 3.34 or 3.33 + 3.33); the
//   typed one charges 97.00 of its fair 100 x 295 / 300 = 98.33 and waives 47.20 x 1/3 x (1 -
//   97.00 / 98.33) = 0.213, 0.21 of the tax. Goods 300.00, discount 10.67, freight 4.33, invoice
//   293.66, all of it base, tax 47.20 - 0.21 = 46.99, 340.65, all of it in debit notes: their net
//   295.00 x 340.65 / 342.20 = 293.66, their tax 46.99; the book -293.66 and -46.99.
//   3 x 100.00 taxed and 3 x 3.71 exempt, discount 10.00, freight 5.00, in cash: a unit of each
//   at a time, one as proposed, one typing 5.00 off, one typing no freight. A return that typed
//   one figure took its share of the other, among those that took theirs of it: left out of the
//   freight's measure, the return that typed its discount made the freight 3.34 or 3.33 by the
//   order.
//   6 x 19.99 on credit, discount 10.00, freight 5.00: back 2 as proposed, 1 with 2.00 off and
//   0.50 of freight typed, 3 as proposed.
//   3 x 10.00 at 16 % in cash with 0.20 of freight: 30.20, tax 4.83. The units' shares of the
//   freight are 0.07, 0.06 and 0.07 in turn; one unit back with 0.06 typed as its freight is
//   typed whether 0.06 is what its turn proposed or not (its header keeps the mark): the two
//   others take 0.07 and 0.06 as though it had not come, 0.19 in every order, never 0.20. It
//   waives 4.83 / 3 x (1 - 10.06 / 10.0667) = 0.001 of the tax: 4.83, base 30.19, 35.02.
TEST_F(DevolucionCompraEnCualquierOrden, TheSameReturnsInAnyOrderGiveBackTheSameInEveryColumn) {
  struct Parte {
    std::vector<double> cantidades;
    // Typed in its dialog; below 0: as proposed.
    double descuento = -1, flete = -1;
  };
  const struct Caso {
    const char *nombre, *proveedor;
    std::vector<std::tuple<const char *, double, double>> lineas;
    double descuento, flete;
    std::vector<Parte> partes;
    // The headers' goods/discount/freight/invoice/base/without credit/tax/total summed, the debit
    // notes' total/net/tax and the book's base/tax/without credit, by hand (empty: not worked out).
    const char *encabezados, *notas, *libro;
  } casos[] = {
      {"Gravado", "PR4", {{"P1", 3, 100}}, 10, 5, {{{1}}, {{1}, 4.00, 1.00}, {{1}}},
       "300.00/10.67/4.33/293.66/293.66/0.00/46.99/340.65", "340.65/293.66/46.99", "-293.66/-46.99/0.00"},
      {"Mixto", "PR1", {{"P1", 3, 100}, {"E0", 3, 3.71}}, 10, 5, {{{1, 1}}, {{1, 1}, 5.00}, {{1, 1}, -1, 0.00}}, "", "",
       ""},
      {"TresPartes", "PR4", {{"D7", 6, 19.99}}, 10, 5, {{{2}}, {{1}, 2.00, 0.50}, {{3}}}, "", "", ""},
      {"FleteDeSuTurno", "PR1", {{"P1", 3, 10}}, 0, 0.20, {{{1}, -1, 0.06}, {{1}}, {{1}}},
       "30.00/0.00/0.19/30.19/30.19/0.00/4.83/35.02", "0.00/0.00/0.00", "-30.19/-4.83/0.00"},
  };
  const auto suma = [&](const char *tabla, const QStringList &campos, const QString &donde) {
    QStringList s;
    for (const QString &c : campos) s << QStringLiteral("printf('%.2f', COALESCE(SUM(\"%1\"), 0))").arg(c);
    return tarsel_test::Columna(carpeta, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                             .arg(s.join(QStringLiteral(" || '/' || ")), QString::fromLatin1(tabla), donde))
        .join(' ')
        .toStdString();
  };
  int n = 0;
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string primero;
    for (const std::vector<int> &orden : tarsel_test::TodosLosOrdenes(c.partes.size())) {
      SCOPED_TRACE(tarsel_test::NombreDeOrden(orden));
      const QString numero = QStringLiteral("O-%1").arg(++n);
      QStringList productos;
      for (const auto &l : c.lineas) productos << QStringLiteral("'%1'").arg(QString::fromUtf8(std::get<0>(l)));
      const auto existencias = [&] {
        return suma("TBINVENT", {"Cantidad", "Existencia Deposito 1"}, "Id IN (" + productos.join(',') + ")");
      };
      const std::string antes = existencias();
      {
        auto f = Nuevo<TFacturaCompra>(c.proveedor);
        f->AsignarNumeroProveedor(numero);
        for (const auto &[producto, cantidad, costo] : c.lineas) tarsel_test::LineaCompra(*f, producto, cantidad, costo);
        f->Descuento = c.descuento;
        f->Flete = c.flete;
        Pagar(*f, std::string(c.proveedor) == "PR4");
        ASSERT_EQ(Registrar(*f), 0);
      }
      const bool credito = std::string(c.proveedor) == "PR4";
      const std::string costos = suma("TBINVENT", {"Costo promedio", "Costo actual"}, "Id IN (" + productos.join(',') + ")");
      QStringList devoluciones;
      for (int i : orden) {
        const Parte &p = c.partes[static_cast<size_t>(i)];
        auto d = Nuevo<TDevolucionCompra>(QString());
        d->DocumentoDeCarga = numero;
        d->TipoDocumentoDeCarga = FCM;
        d->IDProveedorDeCarga = c.proveedor;
        ASSERT_TRUE(d->CargarDocumento());
        ASSERT_EQ(static_cast<size_t>(d->Lineas.size()), p.cantidades.size());
        for (int k = 0; k < d->Lineas.size(); ++k) d->Lineas[k].AsignarCantidad(p.cantidades[static_cast<size_t>(k)]);
        const QString recibo = QStringLiteral("N%1-%2").arg(n).arg(i);
        // The dialog as the person runs it: what it proposes, the discount and the freight typed
        // over it, everything on credit or in cash.
        d->DialogoFormaPago = [&p, credito, recibo](TCompras &doc) {
          TFormaDePagoCompra f;
          TDesgloseOperacion desglose = tarsel_test::AbrirFormaPagoCompra(doc, f);
          if (p.descuento >= 0) f.AsignarSegundoDescuento(p.descuento);
          if (p.flete >= 0) f.AsignarFlete(p.flete);
          f.Efectivo = credito ? 0 : f.TotalOperacion;
          f.Cheque = f.Tarjeta = f.Retencion = 0;
          f.Credito = credito ? f.TotalOperacion : 0;
          f.DocumentoDevolucion = recibo;
          f.Registrar();
          f.ObtenerDesglose(desglose);
          AplicarFormaPagoCompra(doc, f.ObtenerFormaPago(), desglose);
          return true;
        };
        ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
        devoluciones << "'" + d->Numero + "'";
      }
      const QString dev = QStringLiteral("\"Tipo documento\" = 'DVC' AND Documento IN (%1)").arg(devoluciones.join(','));
      const std::string encabezados =
          suma("TRCMPS", {"Total Items", "Descuento", "Flete", "Total Factura", "Base imponible", "Sin Derecho a Crédito",
                          "Impuesto", "Total Operación"}, dev);
      const std::string notas = suma("TRCXP", {"Monto total", "Monto neto", "Impuesto"},
                                     QStringLiteral("\"Tipo documento\" = 'NDB' AND Documento LIKE 'N%1-%%'").arg(n));
      const std::string libro = suma("TRLIBROS", {"Base imp. p. nacional", "Impuesto p. nacional", "Sin derecho a credito"},
                                     "\"Sub sistema\" = 'CMP' AND Documento IN (" + devoluciones.join(',') + ")");
      if (*c.encabezados != '\0') {
        EXPECT_EQ(encabezados, c.encabezados);
        EXPECT_EQ(notas, c.notas);
        EXPECT_EQ(libro, c.libro);
      }
      // The goods went back whole: the stock is where it was before the purchase, and the costs
      // where the purchase left them.
      EXPECT_EQ(existencias(), antes);
      EXPECT_EQ(suma("TBINVENT", {"Costo promedio", "Costo actual"}, "Id IN (" + productos.join(',') + ")"), costos);
      const std::string todo =
          encabezados + " " + notas + " " + libro + " " +
          suma("TRCMPS", {"Impuesto fiscal", "Efectivo", "Crédito", "Contado"}, dev) + " " +
          suma("TRICMPS", {"Total", "Impuesto", "Base imponible", "Impuesto fiscal"}, dev) + " " +
          suma("TRLIBROS", {"Total con impuesto", "Total sin impuesto"},
               "\"Sub sistema\" = 'CMP' AND Documento IN (" + devoluciones.join(',') + ")");
      if (primero.empty()) primero = todo;
      else EXPECT_EQ(todo, primero);
    }
  }
}

// The invoices, by hand:
//  B  3 x 100 at 16 %, discount 10, freight 5: 300 - 10 + 5 = 295, all of it taxed, tax 47.20,
//     342.20. A unit at a time, each on its own share, would give back 3.33 of the discount,
//     1.67 of the freight and 114.07 three times: 342.21. As shares of all returned so far:
//     discount 3.33, 3.34, 3.33; freight 1.67, 1.66, 1.67; tax 15.73, 15.74, 15.73; 114.07,
//     114.06, 114.07.
//  C  6 x 19.99 = 119.94, discount 10, freight 5: 114.94, tax 18.3904 -> 18.39, 133.33; back 2, 1, 3
//     and every other order.
const CasoDevolucionPartes kCasosDevolucionPartes[] = {
    {"DescuentoYFlete", "PR1", "P1", 3, 100, 10, 5, false, 300, 295, 295, 47.20, 342.20,
     {{1, 1, 1}, {1, 2}, {2, 1}}, {114.07, 114.06, 114.07}},
    {"DescuentoYFleteACredito", "PR4", "P1", 3, 100, 10, 5, true, 300, 295, 295, 47.20, 342.20,
     {{1, 1, 1}, {2, 1}}, {114.07, 114.06, 114.07}},
    {"TresPartes", "PR1", "D7", 6, 19.99, 10, 5, false, 119.94, 114.94, 114.94, 18.39, 133.33,
     {{2, 1, 3}, {2, 3, 1}, {1, 2, 3}, {1, 3, 2}, {3, 2, 1}, {3, 1, 2}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Compras, DevolucionCompraPorPartes, ::testing::ValuesIn(kCasosDevolucionPartes),
                         [](const ::testing::TestParamInfo<CasoDevolucionPartes> &i) { return std::string(i.param.nombre); });

}  // namespace

// A purchase return's discount below its share of the source's, or its freight above its share,
// would give back more than its units cost: it is refused at its box naming the share, the
// figures staying as proposed, and at the save when it reaches the return without its box,
// nothing written. 3 x 100.00 at 16 % with 10.00 off and 5.00 of freight; one unit back takes
// 10.00 x 100 / 300 = 3.33 of the discount and 1.67 of the freight: a discount of 3.32, 0 or 1 %
// (3.00) is refused with 2574 naming 3.33, a freight of 1.68 or 2 % (2.00) with 2575 naming 1.67;
// a discount of 3.34 and a freight of 1.66 or 1 % (1.00) give back less and are taken.
TEST_F(DevolucionCompraEnCualquierOrden, ADiscountBelowItsShareOrAFreightAboveItIsRefusedAtItsBoxAndAtTheSave) {
  {
    auto f = Nuevo<TFacturaCompra>("PR4");
    f->AsignarNumeroProveedor("TOPE-1");
    tarsel_test::LineaCompra(*f, "P1", 3, 100);
    f->Descuento = 10;
    f->Flete = 5;
    Pagar(*f, true);
    ASSERT_EQ(Registrar(*f), 0);
  }
  enum class Caja { Descuento, PorcDescuento, Flete, PorcFlete };
  const struct {
    Caja caja;
    double valor;
    int mensaje;
  } casos[] = {{Caja::Descuento, 3.32, 2574}, {Caja::Descuento, 0, 2574},   {Caja::PorcDescuento, 1, 2574},
               {Caja::Flete, 1.68, 2575},     {Caja::PorcFlete, 2, 2575},    {Caja::PorcFlete, 1, 0},
               {Caja::Descuento, 3.34, 0},    {Caja::Flete, 1.66, 0}};
  for (const auto &c : casos) {
    SCOPED_TRACE(QStringLiteral("%1 en %2").arg(c.valor).arg(static_cast<int>(c.caja)).toStdString());
    auto d = Nuevo<TDevolucionCompra>(QString());
    d->DocumentoDeCarga = "TOPE-1";
    d->TipoDocumentoDeCarga = FCM;
    d->IDProveedorDeCarga = "PR4";
    ASSERT_TRUE(d->CargarDocumento());
    d->Lineas[0].AsignarCantidad(1);
    d->Validar();
    TFormaDePagoCompra f;
    TDesgloseOperacion desglose = tarsel_test::AbrirFormaPagoCompra(*d, f);
    ASSERT_DOUBLE_EQ(f.SegundoDescuento, 3.33);
    ASSERT_DOUBLE_EQ(f.Flete, 1.67);
    int mensaje = 0;
    QString texto;
    try {
      switch (c.caja) {
        case Caja::Descuento: f.AsignarSegundoDescuento(c.valor); break;
        case Caja::PorcDescuento: f.AsignarPorcSegundoDescuento(c.valor); break;
        case Caja::Flete: f.AsignarFlete(c.valor); break;
        case Caja::PorcFlete: f.AsignarPorcFlete(c.valor); break;
      }
    } catch (const ETarsel &e) {
      mensaje = e.Numero();
      texto = e.Texto();
    }
    EXPECT_EQ(mensaje, c.mensaje);
    if (c.mensaje == 0) continue;
    const bool descuento = c.mensaje == 2574;
    EXPECT_TRUE(texto.contains(MontoConMiles(descuento ? 3.33 : 1.67))) << texto.toStdString();
    EXPECT_DOUBLE_EQ(f.SegundoDescuento, 3.33);
    EXPECT_DOUBLE_EQ(f.Flete, 1.67);
    // Set without its box, it is refused at the save.
    const double valor = c.caja == Caja::PorcDescuento ? 3.00 : c.caja == Caja::PorcFlete ? 2.00 : c.valor;
    d->DialogoFormaPago = [descuento, valor](TCompras &doc) {
      TFormaDePagoCompra p;
      TDesgloseOperacion g = tarsel_test::AbrirFormaPagoCompra(doc, p);
      if (descuento) p.SegundoDescuento = valor;
      else p.Flete = valor;
      p.Recalcular(true);
      p.Credito = p.TotalOperacion;
      p.Efectivo = p.Cheque = p.Tarjeta = p.Retencion = 0;
      p.DocumentoDevolucion = "NT-1";
      p.Registrar();
      p.ObtenerDesglose(g);
      AplicarFormaPagoCompra(doc, p.ObtenerFormaPago(), g);
      return true;
    };
    EXPECT_EQ(Registrar(*d), c.mensaje);
    EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 0);
  }
}
