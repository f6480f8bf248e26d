// A sale given back in parts, worked out by hand: each return takes the rounded share of all that
// has come back so far less what the earlier returns took, so that the parts of a line and of a
// document, returned in every order, add up to what was paid, to the cent, in the returns'
// headers, lines, cash-register rows, fiscal-book rows and credit notes. The sales are made at
// the desk (the invoice) and at the till (the point of sale), and returned at the desk.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "core/base/contexto.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/montos_prueba_test.h"
#include "sales/punto_venta.h"
#include "sales/documentos_venta_prueba_test.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Fila;
using tarsel_test::kCentavo;
using tarsel_test::MaestrosVentas;
using tarsel_test::Registrar;
using tarsel_test::SesionPrueba;

struct LineaVenta {
  const char *producto;
  double cantidad;
};

// One sale and the orders its returns come in: each order a list of returns, each return the
// units of every source line (by its order) that come back.
struct Caso {
  const char *nombre;
  bool enCaja;  // sold at the till
  const char *cliente;
  std::vector<LineaVenta> lineas;
  double descuento, flete;
  bool credito;
  // What the sale charged, worked out by hand: goods, document discount, freight, invoice, net,
  // tax, fiscal tax, total.
  double items, descuentoDoc, fleteDoc, factura, sinImpuesto, impuesto, fiscal, total;
  std::vector<std::vector<std::vector<double>>> ordenes;
  // The totals the returns of the first order give back, one by one (empty: not checked).
  std::vector<double> totalesPrimerOrden;
};
void PrintTo(const Caso &c, std::ostream *os) { *os << c.nombre; }

class DevolucionPorPartes : public ::testing::TestWithParam<Caso>, protected tarsel_test::DocumentosVentaPrueba {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AbrirCarpeta());
    MaestrosVentas(carpeta);
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"R.I.F.", "J-1"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "CN2"}, {"Nombre", "Ferretería Dos"}, {"R.I.F.", "J-2"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                               {"Límite de crédito", 100000}});
    Fila(carpeta, "TBCLIENT", {{"Id", "NC1"}, {"Nombre", "Cliente Final"}, {"Denominación fiscal", "NC"},
                               {"Tipo de precio", "1"}});
    // A: 2.632 to a non-contributor, tax held in the price (2.632 / 1.16 without it).
    Producto("A", 2.632L / 1.16L, 16, 0);
    Producto("P1", 100, 16, 0);
    Producto("D7", 19.99, 16, 7);
    Producto("F7", 65.99, 16, 7);
    Producto("T", 10.345, 12, 0);
    Producto("H", 10.005, 16, 0);
  }

  void Producto(const char *id, double precio, double impuesto, double descuento) {
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", precio},
                               {"Costo actual", 1}, {"Costo promedio", 1}, {"Impuesto", impuesto},
                               {"% Descuento", descuento}, {"Cantidad", 1000}, {"Existencia Deposito 1", 1000}});
  }

  // The sale of the case, at the desk or at the till; its number.
  QString Venta(const Caso &c) {
    std::unique_ptr<TVentas> v;
    if (c.enCaja) {
      auto p = std::make_unique<TPuntodeVenta>();
      p->Gaveta = [] {};
      v = std::move(p);
    } else {
      auto f = std::make_unique<TFacturaVenta>();
      f->Gaveta = [] {};
      const Caso caso = c;
      f->DialogoFormaPago = [caso](TFormaPagoVenta &p) {
        if (caso.descuento > 0) p.AsignarDescuento(caso.descuento);
        if (caso.flete > 0) p.AsignarFlete(caso.flete);
        if (caso.credito) {
          p.Efectivo = 0;
          p.Credito = p.Total;
          p.AsignarDias(30);
        }
        p.Registrar();
        return p.Aceptado;
      };
      v = std::move(f);
    }
    v->Interfaz = &interfaz;
    EXPECT_TRUE(v->AbrirTablas(carpeta));
    v->NuevoDocumento();
    v->AsignarCliente(c.cliente);
    v->AsignarVendedor("V1");
    for (const LineaVenta &l : c.lineas) {
      TInventarioItemVenta &linea = v->AgregarLinea();
      linea.AsignarCodigo(l.producto);
      linea.AsignarCantidad(l.cantidad);
    }
    if (c.enCaja) v->FormaPago.Efectivo = v->TotalOperacion();
    EXPECT_EQ(Registrar(*v), 0);
    return v->Numero;
  }

  // A return of `unidades` (by source line order) of sale `numero`; its number and its credit
  // note's.
  QStringList Devolver(const QString &numero, TTransacciones tipo, const std::vector<double> &unidades) {
    TDevolucionVenta d;
    EXPECT_TRUE(PrepararDevolucion(d, numero, tipo));
    for (int i = d.Lineas.size() - 1; i >= 0; --i) {
      const size_t orden = static_cast<size_t>(d.Lineas[i].OrdenOrigen);
      const double q = orden >= 1 && orden <= unidades.size() ? unidades[orden - 1] : 0;
      if (q > 0) d.Lineas[i].AsignarCantidad(q);
      else d.EliminarItem(i);
    }
    EXPECT_EQ(Registrar(d), 0);
    return {d.Numero, d.NumeroNotaCredito};
  }

  static QString Lista(const QStringList &numeros) {
    QStringList r;
    for (const QString &n : numeros)
      if (!n.isEmpty()) r << "'" + n + "'";
    return "(" + (r.isEmpty() ? QStringLiteral("''") : r.join(',')) + ")";
  }

};

TEST_P(DevolucionPorPartes, ThePartsReturnedInEveryOrderAddUpToWhatWasPaid) {
  const Caso &c = GetParam();
  const TTransacciones tipo = c.credito ? FCR : FCN;
  const QString nombreTipo = c.credito ? "FCR" : "FCN";
  int n = 0;
  for (const auto &orden : c.ordenes) {
    SCOPED_TRACE(++n);
    const QString venta = Venta(c);
    const QString doc = QStringLiteral("Documento = '%1' AND \"Tipo documento\" = '%2'").arg(venta, nombreTipo);
    // The sale charged what the hand says.
    struct Campo {
      const char *campo;
      double esperado;
    };
    const Campo encabezado[] = {{"Total Items", c.items},       {"Descuento", c.descuentoDoc},
                                {"Flete", c.fleteDoc},          {"Total Factura", c.factura},
                                {"Total Factura Sin Imp.", c.sinImpuesto}, {"Impuesto", c.impuesto},
                                {"Impuesto fiscal", c.fiscal},  {"Total Operación", c.total}};
    for (const Campo &e : encabezado)
      ASSERT_NEAR(Num(QStringLiteral("SELECT \"%1\" FROM TRVTAS WHERE %2").arg(QString::fromUtf8(e.campo), doc)),
                  e.esperado, kCentavo)
          << e.campo;

    QStringList devoluciones, notas;
    int k = 0;
    for (const std::vector<double> &unidades : orden) {
      const QStringList d = Devolver(venta, tipo, unidades);
      devoluciones << d.value(0);
      notas << d.value(1);
      const QString esta = QStringLiteral("Documento = '%1' AND \"Tipo documento\" = 'DEV'").arg(d.value(0));
      // Each return holds together on its own: its total is its invoice and its tax, its goods
      // its lines, and its cash row its total.
      const double total = Num("SELECT \"Total Operación\" FROM TRVTAS WHERE " + esta);
      EXPECT_NEAR(total, Num("SELECT \"Total Factura\" + Impuesto FROM TRVTAS WHERE " + esta), kCentavo);
      EXPECT_NEAR(Num("SELECT \"Total Items\" FROM TRVTAS WHERE " + esta),
                  Num("SELECT SUM(Total) FROM TRIVTAS WHERE " + esta), kCentavo);
      EXPECT_NEAR(Num("SELECT \"Monto Total\" FROM TRCAJDIA WHERE " + esta), total, kCentavo);
      // Its lines are prorated by the sale's own adjustment factor, not by one worked out again
      // from its rounded parts.
      EXPECT_DOUBLE_EQ(Num("SELECT MIN(\"Ajuste precio\") FROM TRIVTAS WHERE " + esta),
                       Num("SELECT \"Ajuste precio\" FROM TRIVTAS WHERE Orden = 1 AND " + doc));
      EXPECT_DOUBLE_EQ(Num("SELECT MAX(\"Ajuste precio\") FROM TRIVTAS WHERE " + esta),
                       Num("SELECT \"Ajuste precio\" FROM TRIVTAS WHERE Orden = 1 AND " + doc));
      if (n == 1 && static_cast<size_t>(k) < c.totalesPrimerOrden.size()) {
        EXPECT_NEAR(total, c.totalesPrimerOrden[static_cast<size_t>(k)], kCentavo) << "devolución " << k + 1;
      }
      ++k;
    }
    const QString dev = QStringLiteral("\"Tipo documento\" = 'DEV' AND Documento IN %1").arg(Lista(devoluciones));

    // Headers: every figure of the returns, summed, is the sale's.
    for (const char *campo : {"Total Items", "Descuento", "Flete", "Total Factura", "Total Factura Sin Imp.", "Impuesto",
                              "Total Operación", "Base imponible", "Impuesto fiscal"})
      EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRVTAS WHERE %2").arg(QString::fromUtf8(campo), dev)),
                  Num(QStringLiteral("SELECT \"%1\" FROM TRVTAS WHERE %2").arg(QString::fromUtf8(campo), doc)), kCentavo)
          << "encabezado " << campo;
    // Lines: each line's returns, summed, are the line.
    for (size_t orden = 1; orden <= c.lineas.size(); ++orden)
      for (const char *campo : {"Total", "Descuento", "Impuesto", "Total Sin Imp.", "Base imponible", "Impuesto fiscal"})
        EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRIVTAS WHERE %2 AND \"Cargado de documento\" = '%3' "
                                       "AND \"Cargado de orden\" = %4")
                            .arg(QString::fromUtf8(campo), dev, venta)
                            .arg(orden)),
                    Num(QStringLiteral("SELECT \"%1\" FROM TRIVTAS WHERE %2 AND Orden = %3")
                            .arg(QString::fromUtf8(campo), doc)
                            .arg(orden)),
                    kCentavo)
            << "línea " << orden << " " << campo;
    // Cash register: the returns' outflows are the sale's inflow.
    for (const char *campo : {"Monto Total", "Monto Sin Impuesto", "Impuesto", "Efectivo", "Crédito"})
      EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRCAJDIA WHERE %2").arg(QString::fromUtf8(campo), dev)),
                  Num(QStringLiteral("SELECT \"%1\" FROM TRCAJDIA WHERE %2").arg(QString::fromUtf8(campo), doc)),
                  kCentavo)
          << "caja " << campo;
    // Fiscal book: the returns' rows take back the sale's, to the cent.
    for (const char *campo : {"Total con impuesto", "Total sin impuesto", "Base imp. contribuyente",
                              "Impuesto contribuyente", "Base imp. no contrib.", "Impuesto no contrib."})
      EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRLIBROS WHERE (%2) OR (%3)")
                          .arg(QString::fromUtf8(campo), dev, doc)),
                  0, kCentavo)
          << "libro " << campo;
    // Receivable: the credit notes cancel the sale's credit, net and tax alike.
    if (c.credito) {
      const QString ncr = QStringLiteral("\"Tipo documento\" = 'NCR' AND Documento IN %1").arg(Lista(notas));
      for (const char *campo : {"Monto total", "Monto neto", "Impuesto"})
        EXPECT_NEAR(Num(QStringLiteral("SELECT SUM(\"%1\") FROM TRCXC WHERE %2").arg(QString::fromUtf8(campo), ncr)),
                    Num(QStringLiteral("SELECT \"%1\" FROM TRCXC WHERE %2").arg(QString::fromUtf8(campo), doc)),
                    kCentavo)
            << "cuenta " << campo;
      EXPECT_NEAR(Num("SELECT Saldo FROM TRCXC WHERE " + doc), 0, kCentavo);
    }
    EXPECT_EQ(tarsel_test::Columna(carpeta, "SELECT Status FROM TRVTAS WHERE " + doc), QStringList{"D"});
  }
}

// The sales, by hand:
//  A  7 x 2.632 to a non-contributor (the tax in the price): 18.424 -> 18.42; without tax
//     18.42 / 1.16 = 15.879 -> 15.88, the tax inside 2.54. Back 3, 3, 1 one at a time the parts
//     round to 7.90, 7.90, 2.63 = 18.43; as shares of all returned so far: 18.42 x 3/7 = 7.894
//     -> 7.89, 18.42 x 6/7 = 15.789 -> 15.79 less 7.89 = 7.90, and 18.42 - 15.79 = 2.63.
//  B  3 x 100 at 16 %, discount 10, freight 5: 300 - 10 + 5 = 295, tax 47.20, 342.20. One unit at
//     a time: discount 3.33, 6.67 - 3.33 = 3.34, 10 - 6.67 = 3.33; freight 1.67, 1.66, 1.67;
//     tax 15.73, 31.47 - 15.73 = 15.74, 15.73; 114.07 + 114.06 + 114.07 = 342.20.
//  C  6 x 19.99 = 119.94 less 7 % (8.3958 -> 8.40) = 111.54, discount 10, freight 5: 106.54, tax
//     17.0464 -> 17.05, 123.59. Back 2, 1, 3: lines 37.18, 55.77 - 37.18 = 18.59, 55.77;
//     discount 3.33, 1.67, 5.00; freight 1.67, 0.83, 2.50; the line's tax 17.85 (111.54 x 16 %)
//     shared 5.95, 8.93 - 5.95 = 2.98, 8.92: the document's tax 17.05 x 5.95 / 17.85 = 5.68,
//     17.05 x 8.93 / 17.85 = 8.53 less 5.68 = 2.85, 17.05 - 8.53 = 8.52; totals 35.52 + 5.68 =
//     41.20, 17.75 + 2.85 = 20.60, 53.27 + 8.52 = 61.79: 123.59.
//  D  7 x 65.99 = 461.93 less 7 % (32.3351 -> 32.34) = 429.59, discount 10, freight 2: 421.59, tax
//     67.4544 -> 67.45, 489.04; back 3 and 4 (the adjustment factor is the sale's, below).
//  E  a contributor, 7 x 10.345 at 12 %: 72.415 -> 72.42, tax 8.6904 -> 8.69, 81.11. Back 3, 3, 1
//     the units' own amounts would be 31.04 + 31.04 + 10.35 = 72.43 and tax 3.72 + 3.72 + 1.24 =
//     8.68; as shares 31.04, 31.03, 10.35 and 3.72, 3.73, 1.24.
//  F  four lines of 2 x 10.005 = 20.01 at 16 %: 80.04, tax 4 x 3.2016 = 12.8064 -> 12.81, 92.85.
//     One unit of each back at a time: the unit's own 10.005 rounds up to 10.01 on each line, 8
//     cents over in all; as shares 10.01 and 10.00 a line; tax 12.81 x 6.40 / 12.80 = 6.405 ->
//     6.41, then 6.40: 46.45 and 46.40.
const Caso kCasos[] = {
    {"NoContribuyenteEnEscritorio", false, "NC1", {{"A", 7}}, 0, 0, false,
     18.42, 0, 0, 18.42, 15.88, 0, 2.54, 18.42,
     {{{3}, {3}, {1}}, {{3}, {1}, {3}}, {{1}, {3}, {3}}}, {7.89, 7.90, 2.63}},
    {"NoContribuyenteEnCaja", true, "NC1", {{"A", 7}}, 0, 0, false,
     18.42, 0, 0, 18.42, 15.88, 0, 2.54, 18.42,
     {{{3}, {3}, {1}}, {{1}, {3}, {3}}}, {7.89, 7.90, 2.63}},
    {"DescuentoYFlete", false, "CN1", {{"P1", 3}}, 10, 5, false,
     300, 10, 5, 295, 295, 47.20, 47.20, 342.20,
     {{{1}, {1}, {1}}, {{1}, {2}}, {{2}, {1}}}, {114.07, 114.06, 114.07}},
    {"DescuentoYFleteACredito", false, "CN2", {{"P1", 3}}, 10, 5, true,
     300, 10, 5, 295, 295, 47.20, 47.20, 342.20,
     {{{1}, {1}, {1}}, {{2}, {1}}}, {114.07, 114.06, 114.07}},
    {"DescuentoDelProducto", false, "CN1", {{"D7", 6}}, 10, 5, false,
     111.54, 10, 5, 106.54, 106.54, 17.05, 17.05, 123.59,
     {{{2}, {1}, {3}}, {{2}, {3}, {1}}, {{1}, {2}, {3}}, {{1}, {3}, {2}}, {{3}, {2}, {1}}, {{3}, {1}, {2}}},
     {41.20, 20.60, 61.79}},
    {"FactorDeAjuste", false, "CN1", {{"F7", 7}}, 10, 2, false,
     429.59, 10, 2, 421.59, 421.59, 67.45, 67.45, 489.04,
     {{{3}, {4}}, {{4}, {3}}}, {}},
    {"PrecioDeTresDecimales", false, "CN1", {{"T", 7}}, 0, 0, false,
     72.42, 0, 0, 72.42, 72.42, 8.69, 8.69, 81.11,
     {{{3}, {3}, {1}}, {{3}, {1}, {3}}, {{1}, {3}, {3}}}, {34.76, 34.76, 11.59}},
    {"CuatroLineasEnEscritorio", false, "CN1", {{"H", 2}, {"H", 2}, {"H", 2}, {"H", 2}}, 0, 0, false,
     80.04, 0, 0, 80.04, 80.04, 12.81, 12.81, 92.85,
     {{{1, 1, 1, 1}, {1, 1, 1, 1}}, {{2, 0, 1, 1}, {0, 2, 1, 1}}}, {46.45, 46.40}},
    {"CuatroLineasEnCaja", true, "CN1", {{"H", 2}, {"H", 2}, {"H", 2}, {"H", 2}}, 0, 0, false,
     80.04, 0, 0, 80.04, 80.04, 12.81, 12.81, 92.85,
     {{{1, 1, 1, 1}, {1, 1, 1, 1}}}, {46.45, 46.40}},
};

// Two returns of one unit each loaded at once from 3 x 100 at 16 % with discount 10 and freight 5
// (342.20, case B above). The first saved takes 114.07; the other, worked out when nothing had come
// back, would take 114.07 too: 228.14 for two units of which all three pay 342.20 and two 228.13.
// Its save is refused (1120, the source changed meanwhile); loaded again it gives back 114.06.
class DevolucionRecargada : public DevolucionPorPartes {};

TEST_F(DevolucionRecargada, AReturnWorkedOutBeforeAnotherReturnOfItsSourceIsRefusedAndLoadedAgain) {
  const Caso &c = kCasos[2];
  ASSERT_STREQ(c.nombre, "DescuentoYFlete");
  const QString venta = Venta(c);
  auto cargar = [&] {
    auto d = std::make_unique<TDevolucionVenta>();
    EXPECT_TRUE(PrepararDevolucion(*d, venta, FCN));
    EXPECT_EQ(d->Lineas.size(), 1);
    if (d->Lineas.size() == 1) d->Lineas[0].AsignarCantidad(1);
    return d;
  };
  auto primera = cargar();
  auto segunda = cargar();
  ASSERT_EQ(Registrar(*primera), 0);
  EXPECT_NEAR(primera->TotalOperacion(), 114.07, kCentavo);
  EXPECT_EQ(Registrar(*segunda), 1120);
  auto otra = cargar();
  ASSERT_EQ(Registrar(*otra), 0);
  EXPECT_NEAR(otra->TotalOperacion(), 114.06, kCentavo);
  EXPECT_NEAR(Num("SELECT SUM(\"Total Operación\") FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 228.13, kCentavo);
}

// A line whose price holds its tax, with the product's discount, to a non-contributor: 3 at 2.40
// is 7.20 less 7 % (0.504 -> 0.50), 6.70; its base 6.70 / 1.16 = 5.7759 -> 5.78, its fiscal tax
// 0.92. Each return's fiscal tax is its share of the 0.92, not its total less its base: one unit
// back first is 2.40 less 0.17 of the discount, 2.23, its base 1.93 (5.78 / 3 = 1.9267), 0.30
// between them, yet its share of the fiscal tax is 0.92 / 3 = 0.3067 -> 0.31; then 0.61. Two back
// first: 4.80 - 0.33 = 4.47, base 3.85, 0.62 between them; its share 0.6133 -> 0.61, then 0.31.
class FiscalDevueltoPorPartes : public DevolucionPorPartes {};

TEST_F(FiscalDevueltoPorPartes, EachPartOfALineWhosePriceHoldsItsTaxGivesBackItsShareOfTheFiscalTax) {
  Producto("N7", 2.40L / 1.16L, 16, 7);
  const Caso c{"PrecioConImpuestoYDescuento", false, "NC1", {{"N7", 3}}, 0, 0, false,
               6.70, 0, 0, 6.70, 5.78, 0, 0.92, 6.70, {}, {}};
  const struct {
    std::vector<double> unidades;
    std::vector<double> fiscal;  // each return's fiscal tax, by hand
  } ordenes[] = {{{1, 2}, {0.31, 0.61}}, {{2, 1}, {0.61, 0.31}}};
  for (const auto &o : ordenes) {
    SCOPED_TRACE(o.unidades[0]);
    const QString venta = Venta(c);
    const QString linea = QStringLiteral("Documento = '%1' AND \"Tipo documento\" = 'FCN' AND Orden = 1").arg(venta);
    ASSERT_NEAR(Num("SELECT \"Base imponible\" FROM TRIVTAS WHERE " + linea), 5.78, kCentavo);
    ASSERT_NEAR(Num("SELECT \"Impuesto fiscal\" FROM TRIVTAS WHERE " + linea), 0.92, kCentavo);
    for (size_t i = 0; i < o.unidades.size(); ++i) {
      const QString d = Devolver(venta, FCN, {o.unidades[i]}).value(0);
      const QString esta = QStringLiteral("Documento = '%1' AND \"Tipo documento\" = 'DEV'").arg(d);
      EXPECT_NEAR(Num("SELECT \"Impuesto fiscal\" FROM TRIVTAS WHERE " + esta), o.fiscal[i], kCentavo)
          << "devolución " << i + 1;
      // The return's header takes the same share of the sale's 0.92: its lines' fiscal tax weighs it.
      EXPECT_NEAR(Num("SELECT \"Impuesto fiscal\" FROM TRVTAS WHERE " + esta), o.fiscal[i], kCentavo)
          << "devolución " << i + 1;
    }
  }
}

// Near the largest amount the shares are those of whole cents all the same: 2 x 400,000,000,000.02
// = 800,000,000,000.04, tax 16 % 128,000,000,000.0064 -> 128,000,000,000.01, 928,000,000,000.05
// in cash. A unit at a time: half the tax is 64,000,000,000.005, 64,000,000,000.01 for the first
// return (464,000,000,000.03) and 64,000,000,000.00 left for the second (464,000,000,000.02).
TEST_F(FiscalDevueltoPorPartes, AHundredBillionSaleReturnedAUnitAtATimeSharesItsTaxToTheCent) {
  Producto("G", 400000000000.02, 16, 0);
  Caso c{};
  c.cliente = "CN1";
  c.lineas = {{"G", 2}};
  const QString venta = Venta(c);
  const QString doc = QStringLiteral("Documento = '%1' AND \"Tipo documento\" = 'FCN'").arg(venta);
  ASSERT_NEAR(Num("SELECT Impuesto FROM TRVTAS WHERE " + doc), 128000000000.01, kCentavo);
  ASSERT_NEAR(Num("SELECT \"Total Operación\" FROM TRVTAS WHERE " + doc), 928000000000.05, kCentavo);
  const struct {
    double impuesto, total;
  } partes[] = {{64000000000.01, 464000000000.03}, {64000000000.00, 464000000000.02}};
  for (const auto &p : partes) {
    const QString d = Devolver(venta, FCN, {1}).value(0);
    const QString esta = QStringLiteral("Documento = '%1' AND \"Tipo documento\" = 'DEV'").arg(d);
    EXPECT_NEAR(Num("SELECT Impuesto FROM TRVTAS WHERE " + esta), p.impuesto, kCentavo);
    EXPECT_NEAR(Num("SELECT \"Total Operación\" FROM TRVTAS WHERE " + esta), p.total, kCentavo);
    EXPECT_NEAR(Num("SELECT Efectivo FROM TRCAJDIA WHERE " + esta), p.total, kCentavo);
  }
}

// The cash register's parts without tax, by kind. A contributor buys 100 x 1,000,000.00 at 16 %
// and 2 x 18,487,339.99 exempt: goods 136,974,679.98, tax 16,000,000.00, total 152,974,679.98,
// paid 52,974,679.98 in cash and 100,000,000.00 on credit. Its cash row: cash without tax
// 52,974,679.98 x 136,974,679.98 / 152,974,679.98 = 47,433,927.22, credit without tax the rest of
// the net, 89,540,752.76. Each return gives back credit first (what is still owed), then cash; of
// each kind without tax it takes its own, less its share of its own row's tax; the one with which
// the returns give back all the sale's credit (or cash) takes what the sale's row holds of it less
// what the earlier ones took:
//   40 x 1,000,000.00 (46,400,000.00, all credit): 40,000,000.00 of credit, its own;
//   2 x 18,487,339.99 + 30 x 1,000,000.00 (71,774,679.98, net 66,974,679.98: credit
//   53,600,000.00, cash 18,174,679.98): the credit completes the sale's, 89,540,752.76 -
//   40,000,000.00 = 49,540,752.76; its own cash, 18,174,679.98 x 66,974,679.98 / 71,774,679.98 =
//   16,959,230.97;
//   30 x 1,000,000.00 in cash completes the cash: 47,433,927.22 - 16,959,230.97 = 30,474,696.25.
// In the other order (30, then the exempt ones with 30, then 40): credit 30,000,000.00; credit
// 89,540,752.76 - 30,000,000.00 = 59,540,752.76 and cash 6,574,679.98 x 66,974,679.98 /
// 71,774,679.98 = 6,134,992.00; cash 47,433,927.22 - 6,134,992.00 = 41,298,935.22. Either way each
// column of the sale and its returns nets to nothing.
class CajaDevueltaPorPartes : public DevolucionPorPartes {};

TEST_F(CajaDevueltaPorPartes, EachKindWithoutTaxFollowsItsOwnAndTheyNetToNothing) {
  Producto("G", 1000000, 16, 0);
  Producto("X", 18487339.99, 0, 0);
  Fila(carpeta, "TBCLIENT", {{"Id", "CN9"}, {"Nombre", "Constructora"}, {"R.I.F.", "J-9"},
                             {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                             {"Límite de crédito", 900000000}});
  struct Parte {
    std::vector<double> unidades;  // of G and X
    double contado, credito;       // its cash and credit without tax, by hand
  };
  const std::vector<Parte> ordenes[] = {
      {{{40, 0}, 0, 40000000}, {{30, 2}, 16959230.97, 49540752.76}, {{30, 0}, 30474696.25, 0}},
      {{{30, 0}, 0, 30000000}, {{30, 2}, 6134992.00, 59540752.76}, {{40, 0}, 41298935.22, 0}}};
  for (const std::vector<Parte> &orden : ordenes) {
    SCOPED_TRACE(orden.front().unidades.front());
    TFacturaVenta f;
    ASSERT_TRUE(Preparar(f, "CN9"));
    for (const auto &[producto, cantidad] : {std::pair{"G", 100}, std::pair{"X", 2}}) {
      TInventarioItemVenta &l = f.AgregarLinea();
      l.AsignarCodigo(producto);
      l.AsignarCantidad(cantidad);
    }
    f.DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Efectivo = 52974679.98;
      p.Credito = 100000000;
      p.AsignarDias(30);
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_EQ(Registrar(f), 0);
    const QString venta = QStringLiteral("Documento = '%1' AND \"Tipo documento\" = 'FCR'").arg(f.Numero);
    ASSERT_NEAR(Num("SELECT \"Monto Total\" FROM TRCAJDIA WHERE " + venta), 152974679.98, kCentavo);
    ASSERT_NEAR(Num("SELECT \"Contado sin Impuesto\" FROM TRCAJDIA WHERE " + venta), 47433927.22, kCentavo);
    ASSERT_NEAR(Num("SELECT \"Crédito sin Impuesto\" FROM TRCAJDIA WHERE " + venta), 89540752.76, kCentavo);
    QStringList devoluciones;
    for (const Parte &p : orden) {
      const QString d = Devolver(f.Numero, FCR, p.unidades).value(0);
      devoluciones << d;
      const QString esta = QStringLiteral("Documento = '%1' AND \"Tipo documento\" = 'DEV'").arg(d);
      EXPECT_NEAR(Num("SELECT \"Contado sin Impuesto\" FROM TRCAJDIA WHERE " + esta), p.contado, kCentavo) << d.toStdString();
      EXPECT_NEAR(Num("SELECT \"Crédito sin Impuesto\" FROM TRCAJDIA WHERE " + esta), p.credito, kCentavo) << d.toStdString();
    }
    const QString dev = QStringLiteral("\"Tipo documento\" = 'DEV' AND Documento IN %1").arg(Lista(devoluciones));
    for (const char *campo : {"Contado sin Impuesto", "Crédito sin Impuesto", "Monto Sin Impuesto", "Impuesto",
                              "Monto Total", "Contado", "Crédito"})
      EXPECT_NEAR(Num(QStringLiteral("SELECT ROUND(SUM(\"%1\") * 100) FROM TRCAJDIA WHERE %2").arg(QString::fromUtf8(campo), venta)) -
                      Num(QStringLiteral("SELECT ROUND(SUM(\"%1\") * 100) FROM TRCAJDIA WHERE %2").arg(QString::fromUtf8(campo), dev)),
                  0, 0.5)
          << campo;
  }
}

INSTANTIATE_TEST_SUITE_P(Ventas, DevolucionPorPartes, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso> &i) { return std::string(i.param.nombre); });

}  // namespace
