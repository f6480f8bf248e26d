// The till's money, worked out by hand and read back from the rows a sale leaves: the "take 3,
// pay 2" promotion at several quantities with its tax, the promotion beside the product's
// percentage discount at each price level and for a customer whose prices hold the tax, a line
// sold by the retail unit, sales paid by several means with the change taken off the cash, a
// credit part, a retention and a document discount.
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "sales/punto_venta.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Fila;

class PuntoVentaDinero : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    tarsel_test::SesionPrueba(contexto, carpeta);
    tarsel_test::MaestrosVentas(carpeta);
    Cliente("CN1", "CN");
    Cliente("NC1", "NC");
    Cliente("EX1", "EX");
    Cliente("EP1", "EP");
    Cliente("OF1", "CN", {{"Tipo de precio", "2"}});
    Cliente("CR1", "CN", {{"Días de crédito", 30}, {"Límite de crédito", 1000}});
    Cliente("RT1", "CN", {{"% Retención", 2}});
    // 50 + 16 % = 58.00 and 29.40 without tax: 87.40 together.
    Producto("P1", {{"Precio máximo", 50}, {"Impuesto", 16}});
    Producto("P2", {{"Precio máximo", 29.4}, {"Impuesto", 0}, {"Exento de Impuesto", true}});
    // Take 3, pay 2, at 10 with 16 %; sold in fractions too.
    Producto("PR", {{"Precio máximo", 10}, {"Impuesto", 16}, {"Cantidad entregada", 3}, {"Cantidad pagada", 2},
                    {"Fraccionado", "T"}});
    // The same promotion with 10 % off at the maximum price; its offer price is 9.
    Producto("PD", {{"Precio máximo", 10}, {"Precio oferta", 9}, {"Impuesto", 16}, {"% Descuento", 10},
                    {"Cantidad entregada", 3}, {"Cantidad pagada", 2}});
    // A box of 12 at 120 sold by the unit at 12, with a promotion and a discount that the unit
    // does not take; the box costs 60.
    Producto("DT", {{"Precio máximo", 120}, {"Precio empaque", 12}, {"Cantidad detallado", 12}, {"Vender al Detal", "T"},
                    {"Unidad", "CAJA"}, {"Unidad detllado", "UND"}, {"Impuesto", 16}, {"% Descuento", 10},
                    {"Cantidad entregada", 3}, {"Cantidad pagada", 2}, {"Costo actual", 60}, {"Costo promedio", 60},
                    {"Cantidad", 10}, {"Existencia Deposito 1", 10}});
  }

  void Cliente(const QString &id, const QString &clase, QVariantMap campos = {}) {
    campos.insert("Id", id);
    campos.insert("Nombre", QStringLiteral("Cliente ") + id);
    campos.insert("Denominación fiscal", clase);
    if (!campos.contains("Tipo de precio")) campos.insert("Tipo de precio", "1");
    Fila(carpeta, "TBCLIENT", campos);
  }
  void Producto(const QString &id, QVariantMap campos) {
    campos.insert("Id", id);
    campos.insert("Tipo", "P");
    campos.insert("Categoría", "GEN");
    if (!campos.contains("Moneda")) campos.insert("Moneda", "BS");
    campos.insert("Descripción", QStringLiteral("Producto ") + id);
    if (!campos.contains("Costo actual")) {
      campos.insert("Costo actual", 1);
      campos.insert("Costo promedio", 1);
    }
    if (!campos.contains("Cantidad")) {
      campos.insert("Cantidad", 100);
      campos.insert("Existencia Deposito 1", 100);
    }
    Fila(carpeta, "TBINVENT", campos);
  }

  std::unique_ptr<TPuntodeVenta> Venta(const QString &cliente) {
    auto v = std::make_unique<TPuntodeVenta>();
    v->Interfaz = &interfaz;
    v->Gaveta = [this] { ++gavetas; };
    v->AlCalcularVuelto = [this](double x) { vuelto = x; };
    EXPECT_TRUE(v->AbrirTablas(carpeta));
    v->NuevoDocumento();
    v->AsignarCliente(cliente);
    v->AsignarVendedor("V1");
    return v;
  }
  static TInventarioItemVenta &Linea(TVentas &v, const QString &codigo, double cantidad) {
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(codigo);
    l.AsignarCantidad(cantidad);
    return l;
  }
  // The sale of 87.40: one P1 (58.00 with its tax) and one P2 (29.40).
  std::unique_ptr<TPuntodeVenta> VentaDosProductos(const QString &cliente) {
    auto v = Venta(cliente);
    Linea(*v, "P1", 1);
    Linea(*v, "P2", 1);
    return v;
  }
  void Vaciar() {
    for (const char *t : {"TRVTAS", "TRIVTAS", "TRCAJDIA", "TRLIBROS", "TRCXC"}) datos.Sql(QStringLiteral("DELETE FROM ") + t);
  }
  int Filas(const char *tabla) const { return datos.Cuenta(QString::fromLatin1(tabla)); }
  double Num(const QString &sql) const { return tarsel_test::Numero(carpeta, sql); }
  QStringList Col(const QString &sql) const { return tarsel_test::Columna(carpeta, sql); }
  // A column of the only row of `tabla`.
  double Campo(const char *tabla, const char *campo) const {
    return Num(QStringLiteral("SELECT \"%1\" FROM %2").arg(NombreCampoAlmacenado(QString::fromUtf8(campo)), tabla));
  }
  QString Texto(const char *tabla, const char *campo) const {
    return Col(QStringLiteral("SELECT IFNULL(\"%1\", '') FROM %2").arg(NombreCampoAlmacenado(QString::fromUtf8(campo)), tabla))
        .value(0);
  }

  tarsel_test::DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  tarsel_test::TInterfazVentasPrueba interfaz;
  int gavetas = 0;
  double vuelto = -1;
};

// ---- Promotions and the product's discount ----------------------------------------------------

struct CasoPromocion {
  const char *cliente, *producto;
  double cantidad;
  // The line: its total, its whole discount, the promotion's part, its tax; then the sale.
  double total, descuento, descuentoCantidad, impuestoLinea;
  double totalItems, sinImpuesto, impuesto, totalOperacion, impuestoFiscal;
};

// Each full group of 3 is paid as 2, the rest in full: Trunc(Q/3) x 2 x P + Frac(Q/3) x 3 x P.
// The product's 10 % is taken on the promotion's total, only at the maximum price.
const CasoPromocion kPromociones[] = {
    // PR at 10, 16 %: 2 -> 20; 3 -> 20 (10 free); 4 -> 20 + 10; 6 -> 40; 7 -> 40 + 10; 4.5 -> 20 + 15.
    {"CN1", "PR", 2, 20, 0, 0, 3.2, 20, 20, 3.2, 23.2, 3.2},
    {"CN1", "PR", 3, 20, 10, 10, 3.2, 20, 20, 3.2, 23.2, 3.2},
    {"CN1", "PR", 4, 30, 10, 10, 4.8, 30, 30, 4.8, 34.8, 4.8},
    {"CN1", "PR", 6, 40, 20, 20, 6.4, 40, 40, 6.4, 46.4, 6.4},
    {"CN1", "PR", 7, 50, 20, 20, 8, 50, 50, 8, 58, 8},
    {"CN1", "PR", 4.5, 35, 10, 10, 5.6, 35, 35, 5.6, 40.6, 5.6},
    // PD at the maximum price: 7 -> 50, 10 % of it is 5: 45, discount 20 + 5; tax 7.20.
    {"CN1", "PD", 7, 45, 25, 20, 7.2, 45, 45, 7.2, 52.2, 7.2},
    // 3 -> 20, 10 % is 2: 18, discount 10 + 2; tax 2.88.
    {"CN1", "PD", 3, 18, 12, 10, 2.88, 18, 18, 2.88, 20.88, 2.88},
    // At the offer price 9 the product's discount is not taken: 7 -> 2 x 2 x 9 + 9 = 45 of 63.
    {"OF1", "PD", 7, 45, 18, 18, 7.2, 45, 45, 7.2, 52.2, 7.2},
    // A customer whose prices hold the tax: 11.60 each, 7 -> 46.40 + 11.60 = 58.00 of 81.20;
    // still the maximum price, so 10 % of 58 = 5.80 off: 52.20, which holds 52.20 / 1.16 = 45 net
    // and 7.20 of tax; nothing is added on top.
    {"NC1", "PD", 7, 52.2, 29, 23.2, 0, 52.2, 45, 0, 52.2, 7.2},
};

TEST_F(PuntoVentaDinero, APromotionAndTheProductsDiscountAtTheTillWithTheirTax) {
  for (const CasoPromocion &c : kPromociones) {
    SCOPED_TRACE(testing::Message() << c.cliente << " " << c.producto << " x " << c.cantidad);
    Vaciar();
    auto v = Venta(c.cliente);
    TInventarioItemVenta &l = Linea(*v, c.producto, c.cantidad);
    EXPECT_NEAR(l.Total, c.total, 1e-9);
    EXPECT_NEAR(l.DescuentoCantidad, c.descuentoCantidad, 1e-9);
    EXPECT_NEAR(l.DescuentoLinea(), c.descuento, 1e-9);
    EXPECT_NEAR(v->TotalOperacion(), c.totalOperacion, 1e-9);
    v->FormaPago.Efectivo = c.totalOperacion;
    ASSERT_EQ(tarsel_test::Registrar(*v), 0);
    EXPECT_NEAR(Campo("TRIVTAS", "Total"), c.total, 1e-9);
    EXPECT_NEAR(Campo("TRIVTAS", "Descuento"), c.descuento, 1e-9);
    EXPECT_NEAR(Campo("TRIVTAS", "Descuento en cantidad"), c.descuentoCantidad, 1e-9);
    EXPECT_NEAR(Campo("TRIVTAS", "Impuesto"), c.impuestoLinea, 1e-9);
    EXPECT_NEAR(Campo("TRIVTAS", "Total Sin Imp."), c.sinImpuesto, 1e-9);
    EXPECT_NEAR(Campo("TRIVTAS", "Cantidad"), c.cantidad, 1e-9);
    EXPECT_NEAR(Campo("TRVTAS", "Total Items"), c.totalItems, 1e-9);
    EXPECT_NEAR(Campo("TRVTAS", "Descuento items"), c.descuento, 1e-9);
    EXPECT_NEAR(Campo("TRVTAS", "Total Factura Sin Imp."), c.sinImpuesto, 1e-9);
    EXPECT_NEAR(Campo("TRVTAS", "Impuesto"), c.impuesto, 1e-9);
    EXPECT_NEAR(Campo("TRVTAS", "Total Operación"), c.totalOperacion, 1e-9);
    EXPECT_NEAR(Campo("TRVTAS", "Impuesto fiscal"), c.impuestoFiscal, 1e-9);
    EXPECT_NEAR(Campo("TRVTAS", "Efectivo"), c.totalOperacion, 1e-9);
    EXPECT_NEAR(Campo("TRLIBROS", "Total con impuesto"), c.totalOperacion, 1e-9);
    EXPECT_NEAR(Campo("TRLIBROS", "Total sin impuesto"), c.sinImpuesto, 1e-9);
  }
}

TEST_F(PuntoVentaDinero, ACustomerChangedAfterThePromotionLinesRepricesThemAndKeepsThePromotion) {
  struct Caso {
    const char *antes, *despues, *producto;
    // The line for the new customer: its price, total, promotion's part, product's part, tax.
    double precio, total, descuentoCantidad, descuentoProducto, impuesto;
  };
  const Caso casos[] = {
      // The maximum price kept, now with its tax in it: 11.60; 7 -> 46.40 + 11.60 = 58 of 81.20.
      {"CN1", "NC1", "PR", 11.6, 58, 23.2, 0, 0},
      // And back: 11.60 without its tax is 10; 7 -> 50, tax 8.
      {"NC1", "CN1", "PR", 10, 50, 20, 0, 8},
      // Another level: the offer price opens (9): 7 -> 45 of 63, and no 10 % there.
      {"CN1", "OF1", "PD", 9, 45, 18, 0, 7.2},
      // From the offer price to the maximum: 7 -> 50, 10 % off is 5: 45.
      {"OF1", "CN1", "PD", 10, 45, 20, 5, 7.2},
      // Units out of a box: the unit's 12 takes its tax (13.92; 7 -> 97.44), and gives it back.
      {"CN1", "NC1", "DT", 13.92, 97.44, 0, 0, 0},
      {"NC1", "CN1", "DT", 12, 84, 0, 0, 13.44},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(testing::Message() << c.antes << " -> " << c.despues << " " << c.producto);
    auto v = Venta(c.antes);
    TInventarioItemVenta &l = Linea(*v, c.producto, 7);
    v->AsignarCliente(c.despues);
    EXPECT_NEAR(l.Cantidad, 7, 1e-9);
    EXPECT_NEAR(l.Precio, c.precio, 1e-9);
    EXPECT_NEAR(l.Total, c.total, 1e-9);
    EXPECT_NEAR(l.DescuentoCantidad, c.descuentoCantidad, 1e-9);
    EXPECT_NEAR(l.DescuentoProducto, c.descuentoProducto, 1e-9);
    EXPECT_NEAR(l.ImpuestoLinea, c.impuesto, 1e-9);
  }
}

// ---- The retail unit --------------------------------------------------------------------------

TEST_F(PuntoVentaDinero, UnitsOfABoxTakeNeitherThePromotionNorTheDiscountAndCountTheirCostByTheUnit) {
  auto v = Venta("CN1");
  TInventarioItemVenta &l = Linea(*v, "DT", 7);
  ASSERT_TRUE(l.VentaAlDetal);
  // 7 units at 12: 84, no group of 3 given away, no 10 % off; tax 13.44; cost 60 / 12 x 7 = 35.
  EXPECT_DOUBLE_EQ(l.Precio, 12);
  EXPECT_DOUBLE_EQ(l.Total, 84);
  EXPECT_DOUBLE_EQ(l.DescuentoCantidad, 0);
  EXPECT_DOUBLE_EQ(l.DescuentoProducto, 0);
  EXPECT_NEAR(l.ImpuestoLinea, 13.44, 1e-9);
  EXPECT_DOUBLE_EQ(l.CostoVenta(), 35);
  v->FormaPago.Efectivo = 100;
  ASSERT_EQ(tarsel_test::Registrar(*v), 0);
  EXPECT_NEAR(vuelto, 100 - 97.44, 1e-9);
  EXPECT_EQ(Col("SELECT Total || '|' || Descuento || '|' || Impuesto || '|' || \"Cantidad detallado\" || '|' || Unidad || "
                "'|' || Costo FROM TRIVTAS"),
            QStringList{"84.0|0.0|13.44|12.0|UND|35.0"});
  // 10 boxes are 120 units; 113 left: 9 boxes and 5 units. The sale counts its net amount.
  EXPECT_EQ(Col("SELECT Cantidad || '|' || Unidades || '|' || \"Existencia Deposito 1\" || '|' || \"Unidades Deposito 1\" "
                "|| '|' || \"Número vendido\" || '|' || \"Monto vendido\" FROM TBINVENT WHERE Id = 'DT'"),
            QStringList{"9.0|5.0|9.0|5.0|7.0|84.0"});
}

// ---- Payment, change, cash register and fiscal book -------------------------------------------

struct CasoPago {
  double efectivo, cheque, tarjeta;
  // The change, and the cash that stays in the drawer (what was given less the change).
  double vuelto, efectivoGuardado;
};

// 87.40 due.
const CasoPago kPagos[] = {
    {40, 0, 50, 2.6, 37.4},   // card 50, cash 40: 2.60 back
    {10, 80, 0, 2.6, 7.4},    // cheque 80, cash 10
    {20, 30, 40, 2.6, 17.4},  // all three
    {7.4, 30, 50, 0, 7.4},    // exact
};

TEST_F(PuntoVentaDinero, ASalePaidByCashChequeAndCardGivesItsChangeOutOfTheCashInEveryRow) {
  for (const CasoPago &c : kPagos) {
    SCOPED_TRACE(testing::Message() << c.efectivo << " + " << c.cheque << " + " << c.tarjeta);
    Vaciar();
    auto v = VentaDosProductos("CN1");
    v->FormaPago.Efectivo = c.efectivo;
    v->FormaPago.Cheque = c.cheque;
    if (c.cheque > 0) v->FormaPago.NumeroCheque = "123456";
    v->FormaPago.Tarjeta = c.tarjeta;
    if (c.tarjeta > 0) {
      v->FormaPago.TipoTarjeta = "VISA";
      v->FormaPago.NumeroTarjeta = "4111";
    }
    vuelto = -1;
    ASSERT_EQ(tarsel_test::Registrar(*v), 0);
    EXPECT_NEAR(vuelto, c.vuelto, 1e-9);
    EXPECT_NEAR(v->VueltoImpresion, c.vuelto, 1e-9);
    // The header.
    EXPECT_EQ(Texto("TRVTAS", "Tipo documento"), "FCN");
    EXPECT_NEAR(Campo("TRVTAS", "Efectivo"), c.efectivoGuardado, 1e-9);
    EXPECT_NEAR(Campo("TRVTAS", "Cheque"), c.cheque, 1e-9);
    EXPECT_NEAR(Campo("TRVTAS", "Tarjeta"), c.tarjeta, 1e-9);
    EXPECT_NEAR(Campo("TRVTAS", "Contado"), 87.4, 1e-9);
    EXPECT_NEAR(Campo("TRVTAS", "Crédito"), 0, 1e-9);
    // The cash register: 79.40 net and 8.00 of tax; the cash part without tax is 87.40 / (8 /
    // 79.40 + 1) = 79.40.
    EXPECT_EQ(Texto("TRCAJDIA", "Tipo documento"), "FCN");
    EXPECT_EQ(Texto("TRCAJDIA", "Sub Sistema"), "VTA");
    EXPECT_EQ(Texto("TRCAJDIA", "Sub identificador"), "CN1");
    EXPECT_EQ(Texto("TRCAJDIA", "Tipo movimiento"), "E");
    EXPECT_NEAR(Campo("TRCAJDIA", "Monto Sin Impuesto"), 79.4, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Impuesto"), 8, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Monto Total"), 87.4, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Contado sin Impuesto"), 79.4, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Crédito sin Impuesto"), 0, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Contado"), 87.4, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Efectivo"), c.efectivoGuardado, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Cheque"), c.cheque, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Tarjeta"), c.tarjeta, 1e-9);
    EXPECT_EQ(Texto("TRCAJDIA", "Cheque Número"), c.cheque > 0 ? "123456" : "");
    EXPECT_EQ(Texto("TRCAJDIA", "Tarjeta Código"), c.tarjeta > 0 ? "VISA" : "");
    EXPECT_EQ(Texto("TRCAJDIA", "Tarjeta Número"), c.tarjeta > 0 ? "4111" : "");
    // The fiscal book of a contributor: the base is the whole net, the exempt 29.40 included.
    EXPECT_EQ(Texto("TRLIBROS", "Tipo impuesto"), "CN");
    EXPECT_NEAR(Campo("TRLIBROS", "Base imp. contribuyente"), 79.4, 1e-9);
    EXPECT_NEAR(Campo("TRLIBROS", "Impuesto contribuyente"), 8, 1e-9);
    EXPECT_NEAR(Campo("TRLIBROS", "Total con impuesto"), 87.4, 1e-9);
    EXPECT_NEAR(Campo("TRLIBROS", "Total sin impuesto"), 79.4, 1e-9);
    EXPECT_EQ(Filas("TRCXC"), 0);
  }
}

struct CasoLibro {
  const char *cliente;
  // What the sale of P1 and P2 comes to for this customer, and the fiscal book's columns.
  double totalOperacion, sinImpuesto;
  const char *clase;
  double baseContribuyente, impuestoContribuyente, baseNoContribuyente, impuestoNoContribuyente;
};

// NC: 58.00 (the tax in the price) + 29.40 = 87.40 holding 50 + 29.40 = 79.40 net and 8 of tax.
// EX: no tax: 79.40. EP: no tax, and the book takes no class and no amounts.
const CasoLibro kLibros[] = {
    {"NC1", 87.4, 79.4, "NC", 0, 0, 79.4, 8},
    {"EX1", 79.4, 79.4, "EX", 0, 0, 79.4, 0},
    {"EP1", 79.4, 79.4, "", 0, 0, 0, 0},
};

// A part the payment page hands over that no drawer holds is refused before the change is
// worked out, the drawer opens or the display thanks, even where the parts add up to the 87.40
// due by the sum alone (-5 of cash beside a cheque of 92.40); nothing is written, and the same
// sale paid as it should be afterwards is saved.
TEST_F(PuntoVentaDinero, APartNoDrawerHoldsIsRefusedBeforeTheDrawerOpens) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Caso {
    double efectivo, cheque, tarjeta, credito;
    int mensaje;
  } casos[] = {{-5, 92.4, 0, 0, 2532}, {92.4, -5, 0, 0, 2532}, {92.4, 0, -5, 0, 2532}, {92.4, 0, 0, -5, 2532},
               {nan, 0, 0, 0, 2535},   {0, inf, 0, 0, 2535},   {0, 0, -inf, 0, 2535},  {1e13, 0, 0, 0, 2533}};
  for (const Caso &c : casos) {
    SCOPED_TRACE(testing::Message() << c.efectivo << " " << c.cheque << " " << c.tarjeta << " " << c.credito);
    auto v = VentaDosProductos("CR1");
    v->FormaPago.Efectivo = c.efectivo;
    v->FormaPago.Cheque = c.cheque;
    v->FormaPago.NumeroCheque = "123456";
    v->FormaPago.Tarjeta = c.tarjeta;
    v->FormaPago.TipoTarjeta = "VISA";
    v->FormaPago.NumeroTarjeta = "4111";
    v->FormaPago.Credito = c.credito;
    gavetas = 0;
    vuelto = -1;
    EXPECT_EQ(tarsel_test::Registrar(*v), c.mensaje);
    EXPECT_EQ(gavetas, 0);
    EXPECT_EQ(vuelto, -1);
    for (const char *t : {"TRVTAS", "TRIVTAS", "TRCAJDIA", "TRLIBROS", "TRCXC"}) EXPECT_EQ(Filas(t), 0) << t;
  }
  auto v = VentaDosProductos("CR1");
  v->FormaPago.Efectivo = 87.4;
  ASSERT_EQ(tarsel_test::Registrar(*v), 0);
  EXPECT_NEAR(Campo("TRVTAS", "Contado"), 87.4, 1e-9);
}

TEST_F(PuntoVentaDinero, TheFiscalBookRowByTheCustomersFiscalClass) {
  for (const CasoLibro &c : kLibros) {
    SCOPED_TRACE(c.cliente);
    Vaciar();
    auto v = VentaDosProductos(c.cliente);
    v->FormaPago.Efectivo = 100;
    ASSERT_EQ(tarsel_test::Registrar(*v), 0);
    EXPECT_NEAR(vuelto, 100 - c.totalOperacion, 1e-9);
    EXPECT_EQ(Texto("TRLIBROS", "Tipo impuesto").trimmed(), c.clase);
    EXPECT_NEAR(Campo("TRLIBROS", "Total con impuesto"), c.totalOperacion, 1e-9);
    EXPECT_NEAR(Campo("TRLIBROS", "Total sin impuesto"), c.sinImpuesto, 1e-9);
    EXPECT_NEAR(std::max(0.0, Campo("TRLIBROS", "Base imp. contribuyente")), c.baseContribuyente, 1e-9);
    EXPECT_NEAR(std::max(0.0, Campo("TRLIBROS", "Impuesto contribuyente")), c.impuestoContribuyente, 1e-9);
    EXPECT_NEAR(std::max(0.0, Campo("TRLIBROS", "Base imp. no contrib.")), c.baseNoContribuyente, 1e-9);
    EXPECT_NEAR(std::max(0.0, Campo("TRLIBROS", "Impuesto no contrib.")), c.impuestoNoContribuyente, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Monto Sin Impuesto"), c.sinImpuesto, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Impuesto"), c.totalOperacion - c.sinImpuesto, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Contado sin Impuesto"), c.sinImpuesto, 1e-9);
  }
}

TEST_F(PuntoVentaDinero, ACreditPartMakesAnFcrAndSplitsCashAndCreditByTheSalesTaxShare) {
  struct Caso {
    double efectivo, credito, vuelto, efectivoGuardado;
  };
  // 87.40 due, of which 47.40 on credit.
  const Caso casos[] = {{40, 47.4, 0, 40}, {50, 47.4, 10, 40}};
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.efectivo);
    Vaciar();
    auto v = VentaDosProductos("CR1");
    v->FormaPago.Efectivo = c.efectivo;
    v->FormaPago.Credito = c.credito;
    vuelto = -1;
    ASSERT_EQ(tarsel_test::Registrar(*v), 0);
    EXPECT_NEAR(vuelto, c.vuelto, 1e-9);
    EXPECT_EQ(Texto("TRVTAS", "Tipo documento"), "FCR");
    EXPECT_NEAR(Campo("TRVTAS", "Efectivo"), c.efectivoGuardado, 1e-9);
    EXPECT_NEAR(Campo("TRVTAS", "Contado"), 40, 1e-9);
    EXPECT_NEAR(Campo("TRVTAS", "Crédito"), 47.4, 1e-9);
    // Tax share t = 8 / 79.40: cash 40 / (t + 1) = 40 x 79.40 / 87.40 = 36.3387, kept as 36.34;
    // the credit's is what that leaves of the net 79.40: 43.06 (47.40 x 79.40 / 87.40 = 43.0613).
    EXPECT_EQ(Texto("TRCAJDIA", "Tipo documento"), "FCR");
    EXPECT_NEAR(Campo("TRCAJDIA", "Contado"), 40, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Crédito"), 47.4, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Efectivo"), c.efectivoGuardado, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Contado sin Impuesto"), 36.34, 1e-9);
    EXPECT_NEAR(Campo("TRCAJDIA", "Crédito sin Impuesto"), 43.06, 1e-9);
    EXPECT_EQ(Texto("TRLIBROS", "Tipo documento"), "FCR");
    // The receivable: the credit's net 47.40 / (8 / 79.40 + 1) = 43.0613, 43.06, and its tax the
    // rest, 4.34.
    ASSERT_EQ(Filas("TRCXC"), 1);
    EXPECT_EQ(Texto("TRCXC", "Tipo documento"), "FCR");
    EXPECT_EQ(Texto("TRCXC", "Cliente"), "CR1");
    EXPECT_NEAR(Campo("TRCXC", "Monto neto"), 43.06, 1e-9);
    EXPECT_NEAR(Campo("TRCXC", "Impuesto"), 4.34, 1e-9);
    EXPECT_NEAR(Campo("TRCXC", "Monto total"), 47.4, 1e-9);
    EXPECT_NEAR(Campo("TRCXC", "Saldo"), 47.4, 1e-9);
  }
}

TEST_F(PuntoVentaDinero, TheRetentionCountsAsPaidAndTheChangeComesOffTheCash) {
  // 2 % of the invoice's 79.40 before tax is 1.588: 1.59 retained. Paid with 90 in cash:
  // 1.59 + 90 - 87.40 = 4.19 back, 85.81 stays.
  auto v = VentaDosProductos("RT1");
  EXPECT_DOUBLE_EQ(v->Retencion(), 1.59);
  v->FormaPago.Efectivo = 90;
  ASSERT_EQ(tarsel_test::Registrar(*v), 0);
  EXPECT_NEAR(vuelto, 4.19, 1e-9);
  EXPECT_NEAR(Campo("TRVTAS", "Retención"), 1.59, 1e-9);
  EXPECT_NEAR(Campo("TRVTAS", "Efectivo"), 85.81, 1e-9);
  EXPECT_NEAR(Campo("TRVTAS", "Contado"), 85.81, 1e-9);
  EXPECT_NEAR(Campo("TRCAJDIA", "Retención"), 1.59, 1e-9);
  EXPECT_NEAR(Campo("TRCAJDIA", "Efectivo"), 85.81, 1e-9);
  EXPECT_NEAR(Campo("TRCAJDIA", "Contado"), 85.81, 1e-9);
  // 85.81 x 79.40 / 87.40 = 77.9555: 77.96.
  EXPECT_NEAR(Campo("TRCAJDIA", "Contado sin Impuesto"), 77.96, 1e-9);
  EXPECT_NEAR(Campo("TRCAJDIA", "Monto Total"), 87.4, 1e-9);
}

TEST_F(PuntoVentaDinero, ADocumentDiscountAtTheTillIsSpreadOverTheLinesAndTheirTax) {
  // 10 % off the 79.40 of the lines: 71.46; the 8.00 of tax by the same share: 7.20; 78.66 due.
  // Paid with 80: 1.34 back. Every line row carries the share 71.46 / 79.40 = 0.9.
  auto v = VentaDosProductos("CN1");
  v->SegundoDescuento = 7.94;
  EXPECT_NEAR(v->TotalFactura(), 71.46, 1e-9);
  EXPECT_NEAR(v->Impuesto(), 7.2, 1e-9);
  v->FormaPago.Efectivo = 80;
  ASSERT_EQ(tarsel_test::Registrar(*v), 0);
  EXPECT_NEAR(vuelto, 1.34, 1e-9);
  EXPECT_NEAR(Campo("TRVTAS", "Descuento"), 7.94, 1e-9);
  EXPECT_NEAR(Campo("TRVTAS", "Total Factura"), 71.46, 1e-9);
  EXPECT_NEAR(Campo("TRVTAS", "Total Factura Sin Imp."), 71.46, 1e-9);
  EXPECT_NEAR(Campo("TRVTAS", "Impuesto"), 7.2, 1e-9);
  EXPECT_NEAR(Campo("TRVTAS", "Total Operación"), 78.66, 1e-9);
  EXPECT_NEAR(Campo("TRVTAS", "Impuesto fiscal"), 7.2, 1e-9);
  EXPECT_NEAR(Campo("TRVTAS", "Efectivo"), 78.66, 1e-9);
  EXPECT_EQ(Col("SELECT ROUND(\"Ajuste precio\", 12) || '|' || ROUND(\"Ajuste impuesto\", 12) FROM TRIVTAS ORDER BY Orden"),
            (QStringList{"0.9|0.9", "0.9|0.9"}));
  EXPECT_NEAR(Campo("TRCAJDIA", "Monto Sin Impuesto"), 71.46, 1e-9);
  EXPECT_NEAR(Campo("TRCAJDIA", "Impuesto"), 7.2, 1e-9);
  EXPECT_NEAR(Campo("TRCAJDIA", "Monto Total"), 78.66, 1e-9);
  EXPECT_NEAR(Campo("TRCAJDIA", "Contado sin Impuesto"), 71.46, 1e-9);
  EXPECT_NEAR(Campo("TRCAJDIA", "Efectivo"), 78.66, 1e-9);
  EXPECT_NEAR(Campo("TRLIBROS", "Base imp. contribuyente"), 71.46, 1e-9);
  EXPECT_NEAR(Campo("TRLIBROS", "Impuesto contribuyente"), 7.2, 1e-9);
  EXPECT_NEAR(Campo("TRLIBROS", "Total con impuesto"), 78.66, 1e-9);
}

// ---- A mixed basket for a customer whose prices hold the tax, kept pending or not -------------

// One figure of a stored row: table, field, which row, what it must hold.
struct CifraGuardada {
  const char *tabla, *campo, *donde;
  double valor;
};

// The customer "NC9" does not contribute: every price holds the 16 % tax, nothing is added on top
// and the tax inside goes to the book as a non-contributor's.
//   DT, 6 units out of its box of 12: the unit's 12 + 16 % = 13.92; 6 -> 83.52, of which 72 net
//      and 11.52 tax; cost 60 / 12 x 6 = 30.
//   FR, sold in fractions: 12.50 + 16 % = 14.50; 2.25 -> 32.625, a half cent up: 32.63, holding
//      32.63 / 1.16 = 28.129310... net and 4.500690... tax; cost 6 x 2.25 = 13.50.
//   US, priced in dollars at 36.50 Bs: 2.40 $ = 87.60 Bs + 16 % = 101.616; 3 -> 304.848:
//      304.85, holding 262.801724... net and 42.048276... tax; cost 1.50 $ x 36.5 x 3 = 164.25.
// The lines: 421.00, of which 421 / 1.16 = 362.931034... net.
// On the payment page the cashier types 5 % off (21.05) and 2 % freight (8.42): 408.37 due, no
// tax on top; the share of the lines kept is 408.37 / 421 = 0.97, so 408.37 / 1.16 =
// 352.043103... net, stored 352.04, and 408.37 - 352.04 = 56.33 of tax inside. Each line keeps
// its net in cents and its tax as what the net leaves of its total.
// Paid with a card of 200 and 250 in cash: 41.63 back, 208.37 of cash stays in the drawer.
constexpr double kNeto = 352.04;
const CifraGuardada kCestaNoContribuyente[] = {
    {"TRVTAS", "Total Items", "", 421},
    {"TRVTAS", "Descuento items", "", 0},
    {"TRVTAS", "Descuento", "", 21.05},
    {"TRVTAS", "Flete", "", 8.42},
    {"TRVTAS", "Total Factura", "", 408.37},
    {"TRVTAS", "Total Factura Sin Imp.", "", kNeto},
    {"TRVTAS", "Impuesto", "", 0},
    {"TRVTAS", "% Impuesto", "", 0},
    {"TRVTAS", "Total Operación", "", 408.37},
    {"TRVTAS", "Base imponible", "", kNeto},
    {"TRVTAS", "Impuesto fiscal", "", 408.37 - kNeto},
    {"TRVTAS", "Efectivo", "", 208.37},
    {"TRVTAS", "Tarjeta", "", 200},
    {"TRVTAS", "Contado", "", 408.37},
    {"TRVTAS", "Crédito", "", 0},
    {"TRVTAS", "Costo", "", 30 + 13.5 + 164.25},
    {"TRIVTAS", "Precio", "Orden = 1", 13.92},
    {"TRIVTAS", "Cantidad", "Orden = 1", 6},
    {"TRIVTAS", "Cantidad detallado", "Orden = 1", 12},
    {"TRIVTAS", "Total", "Orden = 1", 83.52},
    {"TRIVTAS", "Total Sin Imp.", "Orden = 1", 72},
    {"TRIVTAS", "Impuesto", "Orden = 1", 0},
    {"TRIVTAS", "% Impuesto", "Orden = 1", 16},
    {"TRIVTAS", "Base imponible", "Orden = 1", 72},
    {"TRIVTAS", "Impuesto fiscal", "Orden = 1", 11.52},
    {"TRIVTAS", "Costo", "Orden = 1", 30},
    {"TRIVTAS", "Ajuste precio", "Orden = 1", 0.97},
    {"TRIVTAS", "Precio", "Orden = 2", 14.5},
    {"TRIVTAS", "Cantidad", "Orden = 2", 2.25},
    {"TRIVTAS", "Cantidad detallado", "Orden = 2", 0},
    {"TRIVTAS", "Total", "Orden = 2", 32.63},
    {"TRIVTAS", "Total Sin Imp.", "Orden = 2", 28.13},  // 28.129310...
    {"TRIVTAS", "Impuesto fiscal", "Orden = 2", 4.5},   // 32.63 - 28.13
    {"TRIVTAS", "Costo", "Orden = 2", 13.5},
    {"TRIVTAS", "Precio", "Orden = 3", 101.616},
    {"TRIVTAS", "Cantidad", "Orden = 3", 3},
    {"TRIVTAS", "Factor cambio", "Orden = 3", 36.5},
    {"TRIVTAS", "Total", "Orden = 3", 304.85},
    {"TRIVTAS", "Total Sin Imp.", "Orden = 3", 262.8},  // 262.801724...
    {"TRIVTAS", "Impuesto", "Orden = 3", 0},
    {"TRIVTAS", "Impuesto fiscal", "Orden = 3", 42.05},  // 304.85 - 262.80
    {"TRIVTAS", "Costo", "Orden = 3", 164.25},
    {"TRIVTAS", "Ajuste impuesto", "Orden = 3", 0.97},
    {"TRCAJDIA", "Monto Sin Impuesto", "", kNeto},
    {"TRCAJDIA", "Impuesto", "", 408.37 - kNeto},
    {"TRCAJDIA", "Monto Total", "", 408.37},
    {"TRCAJDIA", "Contado sin Impuesto", "", kNeto},
    {"TRCAJDIA", "Crédito sin Impuesto", "", 0},
    {"TRCAJDIA", "Contado", "", 408.37},
    {"TRCAJDIA", "Efectivo", "", 208.37},
    {"TRCAJDIA", "Tarjeta", "", 200},
    {"TRCAJDIA", "Cheque", "", 0},
    {"TRLIBROS", "Total con impuesto", "", 408.37},
    {"TRLIBROS", "Total sin impuesto", "", kNeto},
    {"TRLIBROS", "Base imp. no contrib.", "", kNeto},
    {"TRLIBROS", "Impuesto no contrib.", "", 408.37 - kNeto},
    // The box of 10 x 12 = 120 units less 6: 9 boxes and 6 units; the sale counts its net.
    {"TBINVENT", "Cantidad", "Id = 'DT'", 9},
    {"TBINVENT", "Unidades", "Id = 'DT'", 6},
    {"TBINVENT", "Existencia Deposito 1", "Id = 'DT'", 9},
    {"TBINVENT", "Unidades Deposito 1", "Id = 'DT'", 6},
    {"TBINVENT", "Número vendido", "Id = 'DT'", 6},
    {"TBINVENT", "Monto vendido", "Id = 'DT'", 72},
    {"TBINVENT", "Cantidad", "Id = 'FR'", 97.75},
    {"TBINVENT", "Existencia Deposito 1", "Id = 'FR'", 97.75},
    {"TBINVENT", "Número vendido", "Id = 'FR'", 2.25},
    // A statistic is money at rest: the net to the cent, 32.63 / 1.16 = 28.1293 and 304.85 / 1.16
    // = 262.8017.
    {"TBINVENT", "Monto vendido", "Id = 'FR'", 28.13},
    {"TBINVENT", "Cantidad", "Id = 'US'", 97},
    {"TBINVENT", "Existencia Deposito 1", "Id = 'US'", 97},
    {"TBINVENT", "Monto vendido", "Id = 'US'", 262.80},
};

TEST_F(PuntoVentaDinero, AMixedBasketForACustomerWhosePricesHoldTheTaxPaidByCardAndCashWithChange) {
  Cliente("NC9", "NC");
  Fila(carpeta, "TBMONEDA", {{"Id", "US"}, {"Nombre", "Dólar"}, {"Factor cambio", 36.5}, {"Moneda principal", false}});
  Producto("FR", {{"Precio máximo", 12.5}, {"Impuesto", 16}, {"Fraccionado", "T"}, {"Costo actual", 6},
                  {"Costo promedio", 6}});
  Producto("US", {{"Precio máximo", 2.4}, {"Impuesto", 16}, {"Moneda", "US"}, {"Costo actual", 1.5},
                  {"Costo promedio", 1.5}});
  for (const bool pendiente : {false, true}) {
    SCOPED_TRACE(pendiente ? "kept pending, then resumed" : "paid at once");
    Vaciar();
    datos.Sql("UPDATE TBINVENT SET Cantidad = 100, \"Existencia Deposito 1\" = 100, Unidades = 0, "
              "\"Unidades Deposito 1\" = 0, \"Número vendido\" = 0, \"Monto vendido\" = 0");
    datos.Sql("UPDATE TBINVENT SET Cantidad = 10, \"Existencia Deposito 1\" = 10 WHERE Id = 'DT'");
    auto v = Venta("NC9");
    TInventarioItemVenta &dt = Linea(*v, "DT", 6);
    ASSERT_TRUE(dt.VentaAlDetal);
    TInventarioItemVenta &fr = Linea(*v, "FR", 2.25);
    TInventarioItemVenta &us = Linea(*v, "US", 3);
    EXPECT_NEAR(dt.Total, 83.52, 1e-9);
    EXPECT_NEAR(fr.Total, 32.63, 1e-9);
    EXPECT_NEAR(fr.Cantidad, 2.25, 1e-9);
    EXPECT_NEAR(us.Precio, 101.616, 1e-9);
    EXPECT_NEAR(us.Total, 304.85, 1e-9);
    EXPECT_NEAR(v->TotalItems(), 421, 1e-9);
    std::unique_ptr<TPuntodeVenta> w;
    if (pendiente) {
      ASSERT_TRUE(v->RegistrarPendiente());
      EXPECT_EQ(Filas("TRCAJDIA") + Filas("TRLIBROS"), 0);
      EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'FR'"), 100);
      w = std::make_unique<TPuntodeVenta>();
      w->Interfaz = &interfaz;
      w->Gaveta = [this] { ++gavetas; };
      w->AlCalcularVuelto = [this](double x) { vuelto = x; };
      ASSERT_TRUE(w->AbrirTablas(carpeta));
      w->NuevoDocumento();
      ASSERT_TRUE(w->CargarDocumento(v->Numero, FCN));
      EXPECT_EQ(w->IDCliente, "NC9");
      w->AsignarVendedor("V1");
    }
    TPuntodeVenta &p = pendiente ? *w : *v;
    EXPECT_NEAR(p.TotalItems(), 421, 1e-9);
    // What the payment page hands over.
    p.SegundoDescuento = 421 * 5 * 0.01;
    p.Flete = 421 * 2 * 0.01;
    p.FormaPago.Efectivo = 250;
    p.FormaPago.Tarjeta = 200;
    p.FormaPago.TipoTarjeta = "VISA";
    p.FormaPago.NumeroTarjeta = "4111";
    vuelto = -1;
    gavetas = 0;
    ASSERT_EQ(tarsel_test::Registrar(p), 0);
    EXPECT_NEAR(vuelto, 41.63, 1e-9);
    EXPECT_EQ(gavetas, 1);
    // The pending rows are replaced by the invoice's, under an invoice number.
    EXPECT_EQ(Col("SELECT COUNT(*) FROM TRVTAS WHERE Documento LIKE '*%'"), QStringList{"0"});
    EXPECT_EQ(Col("SELECT COUNT(*) FROM TRIVTAS"), QStringList{"3"});
    EXPECT_EQ(Col("SELECT \"Tipo documento\" || '|' || Status FROM TRVTAS"), QStringList{"FCN|R"});
    EXPECT_EQ(Col("SELECT Status FROM TRIVTAS ORDER BY Orden"), (QStringList{"R", "R", "R"}));
    EXPECT_EQ(Texto("TRCAJDIA", "Tarjeta Código"), "VISA");
    EXPECT_EQ(Texto("TRLIBROS", "Tipo impuesto").trimmed(), "NC");
    for (const CifraGuardada &c : kCestaNoContribuyente) {
      SCOPED_TRACE(testing::Message() << c.tabla << " " << c.campo << " " << c.donde);
      const QString donde = *c.donde ? QStringLiteral(" WHERE ") + QString::fromUtf8(c.donde) : QString();
      EXPECT_EQ(Num(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(QString::fromLatin1(c.tabla), donde)), 1);
      EXPECT_NEAR(Num(QStringLiteral("SELECT \"%1\" FROM %2%3")
                          .arg(NombreCampoAlmacenado(QString::fromUtf8(c.campo)), QString::fromLatin1(c.tabla), donde)),
                  c.valor, 1e-9);
    }
  }
}

// 5 % off and 2 % freight typed as percents on 15.79 of lines (one T1 at 15.79 + 16 %): the
// amounts are 0.7895 and 0.3158, kept as 0.79 and 0.32, so the document is 15.79 - 0.79 + 0.32 =
// 15.32; its tax 15.32 / 15.79 x 2.5264 = 2.4512, 2.45; 17.77 due. The line's own tax 2.5264 is
// kept as 2.53. Every row holds whole cents, and net plus tax is the total in each.
TEST_F(PuntoVentaDinero, APercentDiscountAndFreightAtTheTillAreStoredInWholeCents) {
  Producto("T1", {{"Precio máximo", 15.79}, {"Impuesto", 16}});
  auto v = Venta("CN1");
  Linea(*v, "T1", 1);
  v->SegundoDescuento = 15.79 * 5 * 0.01;
  v->Flete = 15.79 * 2 * 0.01;
  EXPECT_NEAR(v->TotalOperacion(), 17.77, 1e-9);
  v->FormaPago.Efectivo = 20;
  ASSERT_EQ(tarsel_test::Registrar(*v), 0);
  EXPECT_NEAR(vuelto, 2.23, 1e-9);
  const CifraGuardada cifras[] = {
      {"TRVTAS", "Total Items", "", 15.79},          {"TRVTAS", "Descuento", "", 0.79},
      {"TRVTAS", "Flete", "", 0.32},                 {"TRVTAS", "Total Factura", "", 15.32},
      {"TRVTAS", "Total Factura Sin Imp.", "", 15.32}, {"TRVTAS", "Impuesto", "", 2.45},
      {"TRVTAS", "Total Operación", "", 17.77},      {"TRVTAS", "Base imponible", "", 15.32},
      {"TRVTAS", "Impuesto fiscal", "", 2.45},       {"TRVTAS", "Contado", "", 17.77},
      {"TRVTAS", "Efectivo", "", 17.77},             {"TRIVTAS", "Total", "", 15.79},
      {"TRIVTAS", "Total Sin Imp.", "", 15.79},      {"TRIVTAS", "Impuesto", "", 2.53},
      {"TRIVTAS", "Base imponible", "", 15.79},      {"TRIVTAS", "Impuesto fiscal", "", 2.53},
      {"TRCAJDIA", "Monto Sin Impuesto", "", 15.32}, {"TRCAJDIA", "Impuesto", "", 2.45},
      {"TRCAJDIA", "Monto Total", "", 17.77},        {"TRCAJDIA", "Contado", "", 17.77},
      {"TRCAJDIA", "Contado sin Impuesto", "", 15.32}, {"TRLIBROS", "Total con impuesto", "", 17.77},
      {"TRLIBROS", "Total sin impuesto", "", 15.32}, {"TRLIBROS", "Base imp. contribuyente", "", 15.32},
      {"TRLIBROS", "Impuesto contribuyente", "", 2.45},
  };
  for (const CifraGuardada &c : cifras) {
    SCOPED_TRACE(testing::Message() << c.tabla << " " << c.campo);
    // Stored exactly as the cents read: no fraction of a cent left beside them.
    EXPECT_DOUBLE_EQ(Campo(c.tabla, c.campo), c.valor);
  }
}

}  // namespace
