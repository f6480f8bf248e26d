// A desk invoice of products priced in dollars beside products priced in bolívares, with a
// document discount: the price of each level in the invoice's currency, the totals and taxes, what
// each line row stores ("Costo", "Factor cambio", "Tipo Precio") and the salesperson's
// commission on the lines, on the header and on the delivery note that goes with the invoice.
// Every expected figure is worked out by hand in the comments.
#include <gtest/gtest.h>

#include <memory>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "masters/monedas.h"
#include "masters/promociones.h"
#include "sales/factura_venta.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Columna;
using tarsel_test::DatosMaestros;
using tarsel_test::Fila;
using tarsel_test::MaestrosVentas;
using tarsel_test::Numero;
using tarsel_test::SesionPrueba;
using tarsel_test::TInterfazVentasPrueba;

class MonedaComision : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    MaestrosVentas(carpeta);
    // The dollar at 4 bolívares.
    Fila(carpeta, "TBMONEDA", {{"Id", "US"}, {"Nombre", "Dólar"}, {"Factor cambio", 4.0}, {"Moneda principal", false}});
    // Commission by the category's price levels, and by the category's profit.
    Fila(carpeta, "TBCATEGO", {{"Id", "NIV"}, {"Nombre", "Por nivel"}, {"Tipo comisión", "1"},
                               {"% Comisión precio máximo", 10}, {"% Comisión precio oferta", 8},
                               {"% Comisión precio mayor", 6}, {"% Comisión precio mínimo", 4}});
    Fila(carpeta, "TBCATEGO", {{"Id", "UTI"}, {"Nombre", "Por utilidad"}, {"Tipo comisión", "2"},
                               {"Comisión por utilidad", 25}});
    // A salesperson paid on the profit of the products whose category leaves it to him.
    Fila(carpeta, "TBVENDED", {{"Id", "VU"}, {"Nombre", "Vendedor Utilidad"}, {"Comisión Por Precios", false},
                               {"Comisión por utilidad", 20}});
    // Contributors at each price level, one with a 10 % discount, and a non-contributor at the
    // offer price.
    for (int n = 1; n <= 4; ++n)
      Fila(carpeta, "TBCLIENT", {{"Id", QStringLiteral("CN%1").arg(n)}, {"Nombre", QStringLiteral("Nivel %1").arg(n)},
                                 {"Denominación fiscal", "CN"}, {"Tipo de precio", QString::number(n)}});
    Fila(carpeta, "TBCLIENT", {{"Id", "CD"}, {"Nombre", "Con descuento"}, {"Denominación fiscal", "CN"},
                               {"Tipo de precio", "1"}, {"% Descuento", 10}});
    Fila(carpeta, "TBCLIENT", {{"Id", "NC2"}, {"Nombre", "No contribuyente"}, {"Denominación fiscal", "NC"},
                               {"Tipo de precio", "2"}});
    // In dollars: 25 / 22.50 / 20 / 17.50 are 100 / 90 / 80 / 70 in bolívares; current cost 10
    // (40 Bs), average cost 9 (36 Bs); 16 % tax.
    for (const auto &[id, categoria] : {std::pair{"D1", "NIV"}, std::pair{"D2", "UTI"}, std::pair{"D3", "GEN"}})
      Producto(id, categoria, "US", 25, 22.5, 20, 17.5, 10, 9);
    // In bolívares: 50 / 45 / 40 / 35; current cost 20, average cost 18; 16 % tax.
    Producto("L1", "NIV", "BS", 50, 45, 40, 35, 20, 18);
    Producto("L2", "GEN", "BS", 50, 45, 40, 35, 20, 18);
  }

  void Producto(const QString &id, const QString &categoria, const QString &moneda, double maximo, double oferta,
                double mayor, double minimo, double costoActual, double costoPromedio) {
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", categoria}, {"Moneda", moneda},
                               {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", maximo},
                               {"Precio oferta", oferta}, {"Precio mayor", mayor}, {"Precio mínimo", minimo},
                               {"Costo actual", costoActual}, {"Costo promedio", costoPromedio}, {"Impuesto", 16},
                               {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  }

  std::unique_ptr<TFacturaVenta> Nueva(const QString &cliente, const QString &vendedor = "V1") {
    auto v = std::make_unique<TFacturaVenta>();
    v->Interfaz = &interfaz;
    EXPECT_TRUE(v->AbrirTablas(carpeta));
    v->NuevoDocumento();
    v->AsignarCliente(cliente);
    v->AsignarVendedor(vendedor);
    return v;
  }
  static TInventarioItemVenta &Linea(TVentas &v, const QString &codigo, double cantidad, double precio = 0) {
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(codigo);
    l.AsignarCantidad(cantidad);
    if (precio > 0) l.AsignarPrecio(precio);
    return l;
  }
  // Cash for the whole amount, with or without the delivery note.
  static int Registrar(TFacturaVenta &v, bool nota = false) {
    v.DialogoFormaPago = [nota](TFormaPagoVenta &p) {
      p.ImprimirNotaEntrega = nota;
      p.Registrar();
      return p.Aceptado;
    };
    try {
      return v.Registrar() ? 0 : -2;
    } catch (const ETarsel &e) {
      return e.Numero();
    }
  }
  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
};

// ---- The price of a dollar product -------------------------------------------------------------

struct CasoApertura {
  const char *cliente;
  double precio;
  char nivel;
  double total, impuestoLinea, sinImpuesto;
};

// Two units of D1 opened at the customer's level: the dollar price × 4, plus the 16 % tax for a
// non-contributor (22.50 × 4 = 90, × 1.16 = 104.40; the line's net is 208.80 / 1.16 = 180).
// The cost of the line is the average cost in bolívares: 2 × 9 × 4 = 72, whatever the level.
const CasoApertura kAperturas[] = {
    {"CN1", 100, '1', 200, 32, 200},
    {"CN2", 90, '2', 180, 28.8, 180},
    {"CN3", 80, '3', 160, 25.6, 160},
    {"CN4", 70, '4', 140, 22.4, 140},
    {"NC2", 104.4, '2', 208.8, 0, 180},
};

TEST_F(MonedaComision, ADollarProductOpensAtTheCustomersLevelInBolivares) {
  for (const CasoApertura &c : kAperturas) {
    SCOPED_TRACE(c.cliente);
    auto v = Nueva(c.cliente);
    TInventarioItemVenta &l = Linea(*v, "D1", 2);
    EXPECT_DOUBLE_EQ(l.FactorCambio, 4);
    EXPECT_NEAR(l.Precio, c.precio, 1e-9);
    EXPECT_EQ(l.NivelPrecio, QChar(c.nivel));
    EXPECT_NEAR(l.Total, c.total, 1e-9);
    EXPECT_NEAR(l.ImpuestoLinea, c.impuestoLinea, 1e-9);
    EXPECT_NEAR(l.TotalSinImpuesto(), c.sinImpuesto, 1e-9);
    EXPECT_DOUBLE_EQ(l.CostoVenta(), 72);
  }
}

// A price under the dollar cost in bolívares (10 × 4 = 40) is refused; 40 itself is taken.
TEST_F(MonedaComision, ADollarProductsCostFloorIsInBolivares) {
  auto v = Nueva("CN1");
  TInventarioItemVenta &l = Linea(*v, "D1", 1);
  EXPECT_THROW(l.AsignarPrecio(39.99), EAbort);
  EXPECT_EQ(interfaz.Avisos, QList<int>{1105});
  EXPECT_DOUBLE_EQ(l.Precio, 100);
  l.AsignarPrecio(40);
  EXPECT_DOUBLE_EQ(l.Precio, 40);
  EXPECT_EQ(l.NivelPrecio, QChar('0'));
}

// ---- After the dollar's factor changes -----------------------------------------------------------

// The dollar goes from 4 to 5 bolívares in the currency master while an invoice is open, and D1
// carries a promotion of 10 % with "3 x 2" typed in the promotion window, whose prices are in
// dollars: "Precio Base" 25 x 0.9 = 22.50, "Precio con Impuesto" 25 x 1.16 x 0.9 = 26.10.
// The next D1 line of the open invoice is at the new factor: 25 x 5 = 125.00 at level 1, cost
// floor 10 x 5 = 50.00, average cost 9 x 5 = 45.00 a unit. Three units: two groups' worth paid,
// 2 x 125 = 250 (375 - 250 = 125 off by quantity), then 10 % of 250 = 25.00 by promotion: 225.00,
// tax 36.00, in dollars 225 / 5 = 45 = 2 x 22.50, what the window showed. The product's dollar
// prices and costs stay as they were.
TEST_F(MonedaComision, ADollarProductSoldAfterTheFactorChangesTakesTheNewFactorAndItsPromotion) {
  auto v = Nueva("CN1");
  EXPECT_DOUBLE_EQ(Linea(*v, "D1", 1).Precio, 100);

  TMntMnd moneda;
  moneda.Entorno.carpetaDatos = carpeta;
  moneda.Entorno.archivoControl = datos.Control();
  moneda.Entorno.puedeAgregar = moneda.Entorno.puedeModificar = moneda.Entorno.puedeEliminar = [] { return true; };
  moneda.AbrirTablas();
  moneda.Limpiar(true);
  moneda.SetId("US");
  ASSERT_DOUBLE_EQ(moneda.FactorCambio, 4);
  moneda.FactorCambio = 5;
  ASSERT_TRUE(moneda.Registrar());

  TPromocion promocion(carpeta);
  ASSERT_TRUE(promocion.AbrirTablas());
  ASSERT_TRUE(promocion.Cargar("D1"));
  promocion.AsignarPrecioConImpuesto(26.10);
  EXPECT_NEAR(promocion.Descuento, 10, 1e-9);
  EXPECT_NEAR(promocion.PrecioBase(), 22.50, 1e-9);
  promocion.Entregada = 3;
  promocion.Pagada = 2;
  ASSERT_TRUE(promocion.Registrar());

  TInventarioItemVenta &l = Linea(*v, "D1", 3);
  EXPECT_DOUBLE_EQ(l.FactorCambio, 5);
  EXPECT_DOUBLE_EQ(l.Precio, 125);
  EXPECT_EQ(l.NivelPrecio, QChar('1'));
  EXPECT_NEAR(l.DescuentoCantidad, 125, 1e-9);
  EXPECT_NEAR(l.DescuentoProducto, 25, 1e-9);
  EXPECT_NEAR(l.Total, 225, 1e-9);
  EXPECT_NEAR(l.ImpuestoLinea, 36, 1e-9);
  EXPECT_NEAR(l.CostoVenta(), 135, 1e-9);
  EXPECT_THROW(l.AsignarPrecio(49.99), EAbort);
  EXPECT_EQ(Num("SELECT \"Precio máximo\" FROM TBINVENT WHERE Id = 'D1'"), 25);
  EXPECT_EQ(Num("SELECT \"Costo actual\" FROM TBINVENT WHERE Id = 'D1'"), 10);
}

// ---- The invoice saved -------------------------------------------------------------------------

// Customer CD (contributor, maximum price, 10 % discount). D1 and L1 are in category NIV
// (10 / 8 / 6 / 4 % by level, on the sale). The lines:
//   1  D1 × 1 at 100  level 1  tax 16.00  rate 10 %
//   2  D1 × 1 at  90  level 2  tax 14.40  rate  8 %
//   3  D1 × 1 at  80  level 3  tax 12.80  rate  6 %
//   4  D1 × 1 at  70  level 4  tax 11.20  rate  4 %
//   5  D1 × 1 at  95  level 0, between the offer (90) and the maximum (100): the offer's 8 %
//   6  D1 × 1 at 105  level 0, above the maximum: the maximum's 10 %
//   7  L1 × 2 at  50  level 1  tax 16.00  rate 10 %
// Items 100 + 90 + 80 + 70 + 95 + 105 + 100 = 640; the customer's discount 64; invoice 576.
// Tax on the lines 16 + 14.4 + 12.8 + 11.2 + 15.2 + 16.8 + 16 = 102.4, prorated 576 / 640 = 0.9:
// 92.16; the operation 668.16; 92.16 of 576 is 16 %.
// Commission: each line's net less its 10 % share of the discount, times its rate:
//   90 × 10 % = 9.00; 81 × 8 % = 6.48; 72 × 6 % = 4.32; 63 × 4 % = 2.52; 85.50 × 8 % = 6.84;
//   94.50 × 10 % = 9.45; 90 × 10 % = 9.00; in all 47.61, which is 8.27 % of 576.
//   Each line's share of its own net: 9, 7.2, 5.4, 3.6, 7.2, 9, 9.
// Cost: D1 lines 1 × 9 × 4 = 36 each, L1 2 × 18 = 36; in all 7 × 36 = 252.
TEST_F(MonedaComision, AnInvoiceOfDollarAndBolivarLinesStoresItsTotalsCostsAndCommission) {
  auto v = Nueva("CD");
  Linea(*v, "D1", 1);
  Linea(*v, "D1", 1, 90);
  Linea(*v, "D1", 1, 80);
  Linea(*v, "D1", 1, 70);
  Linea(*v, "D1", 1, 95);
  Linea(*v, "D1", 1, 105);
  Linea(*v, "L1", 2);
  ASSERT_EQ(Registrar(*v), 0);

  EXPECT_EQ(Col("SELECT Orden || '|' || \"Id Producto\" || '|' || Precio || '|' || \"Tipo Precio\" || '|' || Total || '|' || "
                "\"Total Sin Imp.\" || '|' || Impuesto || '|' || Costo || '|' || \"Factor cambio\" FROM TRIVTAS ORDER BY Orden"),
            (QStringList{"1|D1|100.0|1|100.0|100.0|16.0|36.0|4.0", "2|D1|90.0|2|90.0|90.0|14.4|36.0|4.0",
                         "3|D1|80.0|3|80.0|80.0|12.8|36.0|4.0", "4|D1|70.0|4|70.0|70.0|11.2|36.0|4.0",
                         "5|D1|95.0|0|95.0|95.0|15.2|36.0|4.0", "6|D1|105.0|0|105.0|105.0|16.8|36.0|4.0",
                         "7|L1|50.0|1|100.0|100.0|16.0|36.0|1.0"}));
  const double comision[] = {9, 6.48, 4.32, 2.52, 6.84, 9.45, 9};
  const double porcentaje[] = {9, 7.2, 5.4, 3.6, 7.2, 9, 9};
  for (int q = 1; q <= 7; ++q) {
    SCOPED_TRACE(q);
    EXPECT_NEAR(Num(QStringLiteral("SELECT \"Comisión\" FROM TRIVTAS WHERE Orden = %1").arg(q)), comision[q - 1], 1e-9);
    EXPECT_NEAR(Num(QStringLiteral("SELECT \"% Comisión\" FROM TRIVTAS WHERE Orden = %1").arg(q)), porcentaje[q - 1], 1e-9);
    EXPECT_NEAR(Num(QStringLiteral("SELECT \"Ajuste precio\" FROM TRIVTAS WHERE Orden = %1").arg(q)), 0.9, 1e-12);
  }

  EXPECT_NEAR(Num("SELECT \"Total Items\" FROM TRVTAS"), 640, 1e-9);
  EXPECT_NEAR(Num("SELECT Descuento FROM TRVTAS"), 64, 1e-9);
  EXPECT_NEAR(Num("SELECT \"Total Factura\" FROM TRVTAS"), 576, 1e-9);
  EXPECT_NEAR(Num("SELECT \"Total Factura Sin Imp.\" FROM TRVTAS"), 576, 1e-9);
  EXPECT_NEAR(Num("SELECT Impuesto FROM TRVTAS"), 92.16, 1e-9);
  EXPECT_NEAR(Num("SELECT \"Total Operación\" FROM TRVTAS"), 668.16, 1e-9);
  EXPECT_NEAR(Num("SELECT \"Impuesto fiscal\" FROM TRVTAS"), 92.16, 1e-9);
  EXPECT_NEAR(Num("SELECT \"% Impuesto\" FROM TRVTAS"), 16, 1e-9);
  EXPECT_NEAR(Num("SELECT Costo FROM TRVTAS"), 252, 1e-9);
  EXPECT_NEAR(Num("SELECT \"Comisión\" FROM TRVTAS"), 47.61, 1e-9);
  EXPECT_NEAR(Num("SELECT \"% Comisión\" FROM TRVTAS"), 8.27, 1e-9);
  // What each product sold, in bolívares net of tax: D1 six units for 540, L1 two for 100.
  EXPECT_EQ(Col("SELECT Id || '|' || \"Número vendido\" || '|' || \"Monto vendido\" FROM TBINVENT "
                "WHERE Id IN ('D1', 'L1') ORDER BY Id"),
            (QStringList{"D1|6.0|540.0", "L1|2.0|100.0"}));
}

// Commission on the profit: D2 (category UTI, 25 % of the profit) and D3, L2 (category GEN, which
// leaves it to salesperson VU: 20 % of the profit). Customer CD, 10 % discount.
//   D2 × 2 at 100: net 200, less 20 of discount, less the cost 2 × 9 × 4 = 72: 108 × 25 % = 27.00
//   D3 × 1 at 100: 100 − 10 − 36 = 54 × 20 % = 10.80
//   L2 × 1 at  50:  50 −  5 − 18 = 27 × 20 % =  5.40
// In all 43.20 of an invoice of 350 − 35 = 315 net: 13.71 %. Each line: 13.5, 10.8, 10.8 %.
// Cost 72 + 36 + 18 = 126.
TEST_F(MonedaComision, CommissionOnTheProfitOfDollarProductsCountsTheirCostInBolivares) {
  auto v = Nueva("CD", "VU");
  Linea(*v, "D2", 2);
  Linea(*v, "D3", 1);
  Linea(*v, "L2", 1);
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Col("SELECT Orden || '|' || \"Comisión\" || '|' || \"% Comisión\" || '|' || Costo || '|' || "
                "\"Factor cambio\" FROM TRIVTAS ORDER BY Orden"),
            (QStringList{"1|27.0|13.5|72.0|4.0", "2|10.8|10.8|36.0|4.0", "3|5.4|10.8|18.0|1.0"}));
  EXPECT_NEAR(Num("SELECT \"Comisión\" FROM TRVTAS"), 43.2, 1e-9);
  EXPECT_NEAR(Num("SELECT \"% Comisión\" FROM TRVTAS"), 13.71, 1e-9);
  EXPECT_NEAR(Num("SELECT Costo FROM TRVTAS"), 126, 1e-9);
}

// The delivery note that goes with that invoice: its lines carry the commission worked out on the
// line's current cost (not the average one) and their "Costo" is that current cost:
//   D2: 200 − 20 − 2 × 10 × 4 (80) = 100 × 25 % = 25.00, 12.5 % of 200
//   D3: 100 − 10 − 40 = 50 × 20 % = 10.00, 10 %
//   L2:  50 −  5 − 20 = 25 × 20 % =  5.00, 10 %
// The note's header carries no commission, and the cost 80 + 40 + 20 = 140.
TEST_F(MonedaComision, TheDeliveryNoteOfADollarInvoiceCarriesItsCommissionOnTheCurrentCost) {
  auto v = Nueva("CD", "VU");
  Linea(*v, "D2", 2);
  Linea(*v, "D3", 1);
  Linea(*v, "L2", 1);
  ASSERT_EQ(Registrar(*v, true), 0);
  EXPECT_EQ(Col("SELECT Orden || '|' || Costo FROM TRTIVTAS ORDER BY Orden"),
            (QStringList{"1|80.0", "2|40.0", "3|20.0"}));
  EXPECT_EQ(Col("SELECT Orden || '|' || \"Comisión\" || '|' || \"% Comisión\" FROM TRTIVTAS ORDER BY Orden"),
            (QStringList{"1|25.0|12.5", "2|10.0|10.0", "3|5.0|10.0"}));
  EXPECT_EQ(Col("SELECT \"Comisión\" || '|' || Costo || '|' || Descuento FROM TRTVTAS"), QStringList{"0.0|140.0|35.0"});
}

}  // namespace

namespace {

// A salesperson paid 7 % of the maximum price sells one unit at 500,000.07: 7 % of it is
// 35,000.0049, a commission of 35,000.00; a rate held to single precision (0.0700000003) made it
// 35,000.00505 and so 35,000.01.
TEST_F(MonedaComision, ACommissionRateIsTakenAtFullPrecision) {
  Fila(carpeta, "TBVENDED", {{"Id", "V7"}, {"Nombre", "Vendedor Siete"}, {"Comisión Por Precios", true},
                             {"Comisión precio máximo", 7}});
  Producto("GR", "GEN", "BS", 500000.07, 0, 0, 0, 1, 1);
  auto v = Nueva("CN1", "V7");
  Linea(*v, "GR", 1);
  EXPECT_DOUBLE_EQ(v->ComisionVendedor(), 35000);
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Comisión\" FROM TRIVTAS"), 35000);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Comisión\" FROM TRVTAS"), 35000);
}

}  // namespace
