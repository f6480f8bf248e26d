// The sales document on a data folder as a new installation has it (`tarsel CREARDB NR`), its
// rows read back with SQL: totals and taxes by the customer's fiscal class, the line's price
// rules and promotions, a line loaded from a stored one, the stock of a retail sale, serials
// checked under the counter lock, and saves that fail, are refused or run on several stations.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <tuple>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "platform/inifile.h"
#include "sales/ventas.h"
#include "support/hijo_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"
#include "tests/masters/linea_prueba.h"

namespace {

using tarsel_test::Numero;
using tarsel_test::Columna;
using tarsel_test::Fila;
using tarsel_test::MaestrosVentas;
using tarsel_test::Registrar;
using tarsel_test::SesionPrueba;
using tarsel_test::TInterfazVentasPrueba;
using tarsel_test::DatosMaestros;

// An invoice as the tests need it: FCT numbers, pending ones "*" and DTT.
class TVentaPrueba : public TVentas {
 public:
  TTransacciones TipoDocumento() const override { return FCN; }

 protected:
  bool AsignarNumero() override {
    if (Reabierto && Pendiente) Numero = NumeroCargado;
    else Numero = Pendiente ? TomarNumeroPendiente() : TomarNumero(ccFCT);
    return true;
  }
};

class Ventas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    MaestrosVentas(carpeta);
    for (const auto &[id, clase] : {std::pair{"CN1", "CN"}, std::pair{"NC1", "NC"}, std::pair{"EX1", "EX"}})
      Fila(carpeta, "TBCLIENT", {{"Id", id}, {"Nombre", QStringLiteral("Cliente ") + id}, {"Denominación fiscal", clase},
                                 {"Tipo de precio", "1"}});
    // A taxed product, an untaxed one, one on promotion, one sold by the unit of a package of
    // 12, one with serials.
    Producto("P1", {{"Precio máximo", 100}, {"Costo actual", 40}, {"Costo promedio", 40}, {"Impuesto", 16}});
    Producto("P2", {{"Precio máximo", 50}, {"Costo actual", 10}, {"Costo promedio", 10}, {"Impuesto", 0},
                    {"Exento de Impuesto", true}});
    Producto("P3", {{"Precio máximo", 10}, {"Impuesto", 0}, {"Cantidad entregada", 3}, {"Cantidad pagada", 2}});
    Producto("P4", {{"Precio máximo", 120}, {"Precio empaque", 12}, {"Impuesto", 0}, {"Cantidad detallado", 12},
                    {"Vender al Detal", "T"}, {"Cantidad", 2}, {"Unidades", 1}, {"Existencia Deposito 1", 2},
                    {"Unidades Deposito 1", 1}});
    Producto("P5", {{"Precio máximo", 30}, {"Impuesto", 0}, {"Serial", "T"}});
  }

  void Producto(const QString &id, QVariantMap campos) {
    campos.insert("Id", id);
    campos.insert("Tipo", "P");
    campos.insert("Categoría", "GEN");
    campos.insert("Moneda", "BS");
    campos.insert("Descripción", QStringLiteral("Producto ") + id);
    if (!campos.contains("Cantidad")) {
      campos.insert("Cantidad", 100);
      campos.insert("Existencia Deposito 1", 100);
    }
    Fila(carpeta, "TBINVENT", campos);
  }

  std::unique_ptr<TVentaPrueba> Nueva(const QString &cliente = "CN1") {
    auto v = std::make_unique<TVentaPrueba>();
    v->Interfaz = &interfaz;
    EXPECT_TRUE(v->AbrirTablas(carpeta));
    v->NuevoDocumento();
    v->AsignarCliente(cliente);
    v->AsignarVendedor("V1");
    return v;
  }
  static TInventarioItemVenta &Linea(TVentas &v, const QString &codigo, double cantidad) {
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(codigo);
    // What is on hand is the save's business in these tests, not the line's.
    l.OpcionesItem &= ~static_cast<std::uint32_t>(oiVerificarExistencia);
    l.AsignarCantidad(cantidad);
    return l;
  }
  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }
  int Contador() const { return static_cast<int>(Num(R"(SELECT "FCT" FROM "TBCONTAD")")); }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz{false};
};

// ---- Totals and taxes ------------------------------------------------------------------------

struct CasoTotales {
  const char *cliente;
  // What the header row must hold, worked out by hand from the document's formulas for: P1 (16 %)
  // x 2, P2 (untaxed) x 1, second discount 25, freight 10.
  double totalItems, totalFactura, sinImpuesto, impuesto, totalOperacion, impuestoFiscal, porcImpuesto;
};

// CN: lines 200 + 50, tax 32 on the lines; the invoice is 235 of 250: tax 32 x 235 / 250.
// NC: prices hold the tax (116 x 2 + 50 = 282); net 250 prorated by 267 / 282; no added tax;
//     the fiscal tax is the 32 held in the lines, prorated by 267 / 282.
// EX: no tax anywhere.
const CasoTotales kCasosTotales[] = {
    {"CN1", 250, 235, 235, 30.08, 265.08, 30.08, 12.8},
    // 250 x 267 / 282 = 236.7021 is kept as 236.70; the tax inside is the rest of 267: 30.30.
    {"NC1", 282, 267, 236.7, 0, 267, 30.3, 0},
    {"EX1", 250, 235, 235, 0, 235, 0, 0},
};

TEST_F(Ventas, TotalsAndTaxesByTheCustomersFiscalClass) {
  for (const CasoTotales &c : kCasosTotales) {
    SCOPED_TRACE(c.cliente);
    auto v = Nueva(c.cliente);
    v->AfectaLibroFiscal = true;
    Linea(*v, "P1", 2);
    Linea(*v, "P2", 1);
    v->SegundoDescuento = 25;
    v->Flete = 10;
    ASSERT_EQ(Registrar(*v), 0);
    const QString donde = QStringLiteral(" FROM TRVTAS WHERE Documento = '%1'").arg(v->Numero);
    EXPECT_DOUBLE_EQ(Num("SELECT \"Total Items\"" + donde), c.totalItems);
    EXPECT_DOUBLE_EQ(Num("SELECT \"Total Factura\"" + donde), c.totalFactura);
    EXPECT_NEAR(Num("SELECT \"Total Factura Sin Imp.\"" + donde), c.sinImpuesto, 1e-9);
    EXPECT_NEAR(Num("SELECT Impuesto" + donde), c.impuesto, 1e-9);
    EXPECT_NEAR(Num("SELECT \"Total Operación\"" + donde), c.totalOperacion, 1e-9);
    EXPECT_NEAR(Num("SELECT \"Impuesto fiscal\"" + donde), c.impuestoFiscal, 1e-9);
    EXPECT_NEAR(Num("SELECT \"% Impuesto\"" + donde), c.porcImpuesto, 1e-9);
    EXPECT_DOUBLE_EQ(Num("SELECT Descuento" + donde), 25);
    EXPECT_DOUBLE_EQ(Num("SELECT Flete" + donde), 10);
    EXPECT_EQ(Col("SELECT \"Tipo impuesto\"" + donde), QStringList{c.cliente == QString("CN1") ? "CN" : "NC"});
    // The lines' prices: tax included only for the customer who is not a contributor.
    EXPECT_EQ(Col("SELECT Precio FROM TRIVTAS WHERE Documento = '" + v->Numero + "' ORDER BY Orden"),
              (QStringList{c.cliente == QString("NC1") ? "116" : "100", "50"}));
  }
}

TEST_F(Ventas, AnEmptyDocumentAndADiscountAboveTheItemsGiveNoTotals) {
  auto v = Nueva("NC1");
  EXPECT_EQ(v->TotalFactura(), 0);
  EXPECT_EQ(v->Impuesto(), 0);
  EXPECT_EQ(v->PorcImpuesto(), 0);
  EXPECT_EQ(v->ImpuestoFiscal(), 0);
  // Freight without lines: no division by an empty base.
  v->Flete = 10;
  EXPECT_EQ(v->TotalFacturaSinImpuesto(), 0);
  EXPECT_EQ(v->Impuesto(), 0);
  v->Flete = 0;
  Linea(*v, "P1", 1);
  v->SegundoDescuento = 500;
  EXPECT_EQ(v->TotalFactura(), 0);
  EXPECT_EQ(v->TotalOperacion(), 0);
  EXPECT_EQ(Registrar(*v), 1128);
  EXPECT_TRUE(interfaz.Avisos.isEmpty());
  EXPECT_EQ(Contador(), 1);
}

// The files a new document needs, named in their order when one holds no row as the database
// stands now, whatever the document's own look-ups found before.
TEST_F(Ventas, ANewDocumentNamesTheEmptyFilesAsTheyStandNow) {
  auto v = Nueva();
  EXPECT_EQ(v->FichasVacias(), QStringList{});
  datos.Sql("DELETE FROM TBVENDED");
  datos.Sql("DELETE FROM TBCATEGO");
  EXPECT_EQ(v->FichasVacias(), (QStringList{QStringLiteral("Categoría"), "Vendedor"}));
  Fila(carpeta, "TBVENDED", {{"Id", "V2"}, {"Nombre", "Otro"}});
  EXPECT_EQ(v->FichasVacias(), QStringList{QStringLiteral("Categoría")});
}

// ---- The line -------------------------------------------------------------------------------

TEST_F(Ventas, PromotionAndManualDiscountAsStored) {
  auto v = Nueva();
  TInventarioItemVenta &promocion = Linea(*v, "P3", 7);  // 3 for 2 at 10: two groups and one unit
  EXPECT_EQ(promocion.Total, 50);
  EXPECT_EQ(promocion.DescuentoCantidad, 20);
  TInventarioItemVenta &manual = Linea(*v, "P3", 7);
  manual.AsignarDescuento(5);  // replaces the promotion: 70 - 5
  EXPECT_EQ(manual.Total, 65);
  TInventarioItemVenta &pocas = Linea(*v, "P3", 2);  // no full group
  EXPECT_EQ(pocas.Total, 20);
  EXPECT_EQ(pocas.DescuentoCantidad, 0);
  ASSERT_EQ(Registrar(*v), 0);
  const QString sql = "SELECT Total || '/' || Descuento || '/' || \"Descuento en cantidad\" FROM TRIVTAS WHERE "
                      "Documento = '" + v->Numero + "' ORDER BY Orden";
  EXPECT_EQ(Col(sql), (QStringList{"50.0/20.0/20.0", "65.0/5.0/20.0", "20.0/0.0/0.0"}));
}

TEST_F(Ventas, APriceBelowTheCostFloorIsRefusedAndTheOldOneStays) {
  auto v = Nueva();
  TInventarioItemVenta &l = Linea(*v, "P1", 1);
  EXPECT_THROW(l.AsignarPrecio(39.99), EAbort);
  EXPECT_EQ(interfaz.Avisos, QList<int>{1105});
  EXPECT_EQ(l.Precio, 100);
  EXPECT_NO_THROW(l.AsignarPrecio(40));  // the cost itself is allowed
  EXPECT_EQ(l.Precio, 40);
  EXPECT_EQ(l.Total, 40);
}

TEST_F(Ventas, ALineLoadedFromAStoredRowOpensWithWhatWasNotReturned) {
  Fila(carpeta, "TRIVTAS", {{"Documento", "0000000050"}, {"Tipo documento", "FCN"}, {"Orden", 1}, {"Id Producto", "P1"},
                            {"Depósito", 2}, {"Precio", 100}, {"Cantidad", 5}, {"Cantidad Devuelta", 2}, {"Total", 500},
                            {"Costo", 200}, {"Factor cambio", 1}, {"Status", "R"}, {"Unidad", "UN"}});
  Fila(carpeta, "TRIVTAS", {{"Documento", "0000000050"}, {"Tipo documento", "FCN"}, {"Orden", 2}, {"Id Producto", "P1"},
                            {"Cantidad", 5}, {"Status", "D"}});
  auto v = Nueva();
  plat::Table lineas;
  ASSERT_TRUE(AbrirTabla(lineas, carpeta, "TRIVTAS", QString()));
  ASSERT_TRUE(lineas.findKey({"0000000050", "FCN", 1}));
  TInventarioItemVenta &l = v->AgregarLinea();
  ASSERT_TRUE(l.CargarDeLinea(lineas, 0));
  EXPECT_EQ(l.Cantidad, 3);
  EXPECT_EQ(l.CantidadLimite, 3);
  EXPECT_EQ(l.Deposito, 2);
  EXPECT_EQ(l.DocumentoOrigen, "0000000050");
  EXPECT_EQ(l.OrdenOrigen, 1);
  EXPECT_EQ(l.LineaOrigen, 0);
  EXPECT_EQ(l.CostoPromedio, 40);
  EXPECT_EQ(l.Total, 300);
  // A row returned in full loads nothing.
  ASSERT_TRUE(lineas.findKey({"0000000050", "FCN", 2}));
  TInventarioItemVenta &devuelta = v->AgregarLinea();
  EXPECT_TRUE(devuelta.CargarDeLinea(lineas, 0));
  EXPECT_TRUE(devuelta.Codigo.isEmpty());
}

TEST_F(Ventas, TheProductDiscountOnlyAtTheMaximumPrice) {
  datos.Sql("UPDATE TBINVENT SET \"% Descuento\" = 10, \"Precio oferta\" = 95 WHERE Id = 'P1'");
  auto v = Nueva();
  TInventarioItemVenta &l = Linea(*v, "P1", 2);
  EXPECT_EQ(l.DescuentoProducto, 20);
  EXPECT_EQ(l.Total, 180);
  l.AsignarPrecio(95);
  EXPECT_EQ(l.NivelPrecio, QChar('2'));
  EXPECT_EQ(l.DescuentoProducto, 0);
  EXPECT_EQ(l.Total, 190);
}

TEST_F(Ventas, PriceLevelsTheUserMayNotUse) {
  datos.Sql("UPDATE TBINVENT SET \"Precio oferta\" = 90 WHERE Id = 'P1'");
  datos.Sql("UPDATE TBCLIENT SET \"Tipo de precio\" = '2' WHERE Id = 'EX1'");
  tarsel_test::UsuarioPrueba usuario("FC,34,,,");  // the maximum price and free prices only
  auto v = Nueva();
  TInventarioItemVenta &l = Linea(*v, "P1", 1);
  try {
    l.AsignarPrecio(90);
    ADD_FAILURE();
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 1137);
    EXPECT_EQ(e.Texto(), "No esta Autorizado a utilizar el Precio Oferta");
  }
  EXPECT_EQ(l.Precio, 100);
  l.AsignarPrecio(95);  // a price of no level
  EXPECT_EQ(l.Precio, 95);
  // A customer at the offer price: the product cannot even open.
  auto w = Nueva("EX1");
  TInventarioItemVenta &m = w->AgregarLinea();
  try {
    m.AsignarCodigo("P1");
    ADD_FAILURE();
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 1137);
  }
}

// A price typed as the grid shows the stored one (two decimals) keeps the stored, more precise
// price; any other figure is the price typed, whole numbers and a trailing zero among them: 40 over
// 39.98 is 40, not the 40.0 that 39.98 rounds to.
TEST_F(Ventas, ATypedPriceKeepsTheStoredPrecisionWhenItShowsTheSame) {
  const struct {
    double guardado, tecleado, queda;
  } casos[] = {{10.123456, 10.12, 10.123456}, {10.123456, 10.123, 10.123}, {10.123456, 10.13, 10.13},
               {15.19, 15.20, 15.20},          {39.98, 40, 40},                {38.9777, 39.00, 39},
               {38.9777, 38.98, 38.9777},     {13.683, 13.70, 13.70}};
  for (const auto &c : casos) {
    SCOPED_TRACE(QStringLiteral("%1 typed over %2").arg(c.tecleado).arg(c.guardado).toStdString());
    datos.Sql(QStringLiteral("UPDATE TBINVENT SET \"Precio máximo\" = %1 WHERE Id = 'P3'").arg(c.guardado, 0, 'f', 6));
    auto v = Nueva();
    TInventarioItemVenta &l = Linea(*v, "P3", 1);
    ASSERT_EQ(l.Precio, c.guardado);
    l.AsignarPrecio(c.tecleado);
    EXPECT_EQ(l.Precio, c.queda);
  }
}

TEST_F(Ventas, CommissionByPriceLevelAsStored) {
  Fila(carpeta, "TBVENDED", {{"Id", "V2"}, {"Nombre", "Vendedor Dos"}, {"Comisión Por Precios", true},
                             {"Comisión precio máximo", 5}, {"Comisión precio oferta", 4}});
  datos.Sql("UPDATE TBINVENT SET \"Precio oferta\" = 90, \"Precio mayor\" = 80, \"Precio mínimo\" = 60 "
            "WHERE Id = 'P1'");
  auto v = Nueva();
  v->AsignarVendedor("V2");
  Linea(*v, "P1", 2);                     // level 1: 5 % of 200
  Linea(*v, "P1", 1).AsignarPrecio(95);  // no level, between the offer and the maximum: 4 % of 95
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Comisión\" FROM TRIVTAS WHERE Orden = 1"), 10);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Comisión\" FROM TRIVTAS WHERE Orden = 2"), 3.8);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Comisión\" FROM TRVTAS"), 13.8);
  EXPECT_DOUBLE_EQ(Num("SELECT \"% Comisión\" FROM TRVTAS"), 4.68);  // 13.8 of 295
  EXPECT_EQ(Col("SELECT \"Nombre Vendedor\" FROM TRVTAS"), QStringList{"Vendedor Dos"});
}

// The header's commission is the sum of its lines' commissions, whole cents like them. Three
// lines of 100.00 at 10 % with a second discount of 1.00: each is 10 % of 100 − 100 × 1 / 300 =
// 99.666…, 9.97; the header 29.91 (three 9.97 added in binary are 29.910000000000004). Seven
// lines of 1.00 at 10 %: 0.10 each, 0.70 in all (0.70000000000000007 in binary).
struct CasoComisionCabecera {
  int lineas;
  double precio, descuento, linea, cabecera;
};

TEST_F(Ventas, TheHeadersCommissionIsItsLinesCommissionsAddedToTheCent) {
  Fila(carpeta, "TBVENDED", {{"Id", "V3"}, {"Nombre", "Vendedor Tres"}, {"Comisión Por Precios", true},
                             {"Comisión precio máximo", 10}});
  for (const CasoComisionCabecera &c : {CasoComisionCabecera{3, 100, 1, 9.97, 29.91},
                                        CasoComisionCabecera{7, 1, 0, 0.1, 0.7}}) {
    SCOPED_TRACE(c.lineas);
    datos.Sql(QStringLiteral("UPDATE TBINVENT SET \"Precio máximo\" = %1, \"Costo actual\" = %2, \"Costo promedio\" = %2 "
                             "WHERE Id = 'P1'")
                  .arg(c.precio)
                  .arg(c.precio / 4));
    auto v = Nueva();
    v->AsignarVendedor("V3");
    for (int i = 0; i < c.lineas; ++i) Linea(*v, "P1", 1);
    v->SegundoDescuento = c.descuento;
    EXPECT_EQ(v->ComisionVendedor(), c.cabecera);
    ASSERT_EQ(Registrar(*v), 0);
    EXPECT_EQ(Col(QStringLiteral("SELECT COUNT(*) FROM TRIVTAS WHERE Documento = '%1' AND \"Comisión\" = %2")
                      .arg(v->Numero)
                      .arg(c.linea)),
              QStringList{QString::number(c.lineas)});
    EXPECT_EQ(Num(QStringLiteral("SELECT \"Comisión\" FROM TRVTAS WHERE Documento = '%1'").arg(v->Numero)),
              c.cabecera);
  }
}

TEST_F(Ventas, TheSaveTakesTheVendorsRatesAsTheyStandWhenItRuns) {
  Fila(carpeta, "TBVENDED", {{"Id", "V2"}, {"Nombre", "Vendedor Dos"}, {"Comisión Por Precios", true},
                             {"Comisión precio máximo", 5}});
  auto v = Nueva();
  v->AsignarVendedor("V2");
  Linea(*v, "P1", 2);  // level 1, 200 sold
  Linea(*v, "P1", 1);  // level 1, 100 sold
  // Another station raises the rate and renames the vendor before this one saves: 8 % of 200 and of 100.
  datos.Sql("UPDATE TBVENDED SET \"Comisión precio máximo\" = 8, Nombre = 'Vendedor 2' WHERE Id = 'V2'");
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Comisión\" FROM TRIVTAS WHERE Orden = 1"), 16);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Comisión\" FROM TRIVTAS WHERE Orden = 2"), 8);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Comisión\" FROM TRVTAS"), 24);
  EXPECT_EQ(Col("SELECT \"Nombre Vendedor\" FROM TRVTAS"), QStringList{"Vendedor 2"});
  // After the save the row is read again: a later change counts outside it.
  datos.Sql("UPDATE TBVENDED SET Nombre = 'Vendedor Tres' WHERE Id = 'V2'");
  EXPECT_EQ(v->NombreVendedor(), "Vendedor Tres");
}

TEST_F(Ventas, ACompositeWritesItsPartsByShareAndMovesTheirStock) {
  Producto("A", {{"Precio máximo", 30}});
  Producto("B", {{"Precio máximo", 20}});
  Producto("K", {{"Precio máximo", 100}, {"Compuesto", "T"}});
  Fila(carpeta, "TBPARTES", {{"Id producto compuesto", "K"}, {"Linea", 1}, {"Id producto", "A"}, {"Cantidad", 1},
                             {"Precio máximo", 60}});
  Fila(carpeta, "TBPARTES", {{"Id producto compuesto", "K"}, {"Linea", 2}, {"Id producto", "B"}, {"Cantidad", 2},
                             {"Precio máximo", 40}});
  auto v = Nueva();
  Linea(*v, "K", 3);
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '/' || Cantidad || '/' || Total FROM TRIVPART ORDER BY Linea"),
            (QStringList{"A/3.0/180.0", "B/6.0/120.0"}));
  EXPECT_EQ(Col("SELECT Id || '/' || Cantidad FROM TBINVENT WHERE Id IN ('A', 'B', 'K') ORDER BY Id"),
            (QStringList{"A/97.0", "B/94.0", "K/100.0"}));
}

// ---- Stock ----------------------------------------------------------------------------------

TEST_F(Ventas, SellingUnitsOfAPackageSplitsTheStockBack) {
  auto v = Nueva();
  // The line's own stock check counts units too: 3 of the 25 on hand pass.
  TInventarioItemVenta &l = v->AgregarLinea();
  l.AsignarCodigo("P4");
  ASSERT_TRUE(l.VentaAlDetal);
  ASSERT_TRUE(l.OpcionesItem & oiVerificarExistencia);
  l.AsignarCantidad(3);
  EXPECT_EQ(l.Precio, 12);
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Col("SELECT Cantidad || '/' || Unidades || '/' || \"Existencia Deposito 1\" || '/' || "
                "\"Unidades Deposito 1\" FROM TBINVENT WHERE Id = 'P4'"),
            QStringList{"1.0/10.0/1.0/10.0"});
  EXPECT_EQ(Num("SELECT \"Cantidad detallado\" FROM TRIVTAS WHERE \"Id Producto\" = 'P4'"), 12);
}

// ---- Refused and failed saves ---------------------------------------------------------------

TEST_F(Ventas, ASerialNotInStockStopsTheSaveBeforeANumberIsDrawn) {
  Fila(carpeta, "TBSERIAL", {{"Id", "P5"}, {"Serial", "S-1"}, {"Depósito", 1}});
  auto v = Nueva();
  TInventarioItemVenta &l = v->AgregarLinea();
  l.AsignarCodigo("P5");
  l.Seriales = std::make_unique<QStringList>(QStringList{"S-2"});
  EXPECT_EQ(Registrar(*v), 1120);
  EXPECT_EQ(interfaz.Avisos, QList<int>{1142});
  EXPECT_EQ(Contador(), 1);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS"), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRIVTAS"), 0);

  // The serial in stock: sold, and gone from the stock.
  interfaz.Avisos.clear();
  *l.Seriales = QStringList{"S-1"};
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TBSERIAL WHERE Id = 'P5'"), 0);
  EXPECT_EQ(Col("SELECT Documento || '/' || Serial || '/' || Status FROM TRSERIAL"), QStringList{"0000000001/S-1/R"});
}

TEST_F(Ventas, AFailureHalfWayLeavesNothingAndIsLogged) {
  for (const char *paso : {"items", "inventario", "confirmar"}) {
    SCOPED_TRACE(paso);
    interfaz.Avisos.clear();
    auto v = Nueva();
    Linea(*v, "P1", 2);
    Linea(*v, "P4", 3);
    v->PasoGrabacion = [paso](const char *p) {
      if (QString(p) == paso) throw ETarsel("Disco lleno");
    };
    EXPECT_EQ(Registrar(*v), 1091);
    for (const char *tabla : {"TRVTAS", "TRIVTAS"}) EXPECT_EQ(Num(QString("SELECT COUNT(*) FROM ") + tabla), 0);
    EXPECT_EQ(Col("SELECT Cantidad || '/' || COALESCE(Unidades, 0.0) FROM TBINVENT WHERE Id IN ('P1', 'P4') ORDER BY Id"),
              (QStringList{"100.0/0.0", "2.0/1.0"}));
    EXPECT_EQ(Contador(), 1);
    EXPECT_EQ(datos.Ini("Fallas de Transacciones", "Errores"), "SI");
  }
  // What stopped each save, by the moment it happened.
  const plat::IniDocument control = plat::IniFile::Load(datos.Control());
  ASSERT_FALSE(control.keys("Errores").isEmpty());
  for (const QString &clave : control.keys("Errores")) {
    EXPECT_TRUE(clave.startsWith("ID")) << clave.toStdString();
    EXPECT_EQ(control.value("Errores", clave), "Disco lleno");
  }
  // The next document to open tells of the failures.
  interfaz.Avisos.clear();
  auto siguiente = std::make_unique<TVentaPrueba>();
  siguiente->Interfaz = &interfaz;
  ASSERT_TRUE(siguiente->AbrirTablas(carpeta));
  EXPECT_EQ(interfaz.Avisos, QList<int>{1156});
}

TEST_F(Ventas, ACounterRowHeldElsewhereLeavesTheDocumentUnsavedAndUnlogged) {
  auto v = Nueva();
  Linea(*v, "P1", 1);
  plat::Table otra;
  ASSERT_TRUE(AbrirTabla(otra, carpeta, "TBCONTAD", QString()));
  otra.first();
  otra.edit();
  tarsel_test::ScriptedDialogs dialogos;
  dialogos.reply(526, plat::Button::No);
  // Nothing was tried: "Registro actualmente ocupado por otro usuario. no es posible editar la
  // información", not a failed save's 1091.
  EXPECT_EQ(Registrar(*v), 1037);
  EXPECT_EQ(dialogos.numbers(), QList<int>{526});
  otra.cancel();
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS"), 0);
  EXPECT_TRUE(datos.Ini("Fallas de Transacciones", "Errores").isEmpty());
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(v->Numero, "0000000001");
}

TEST_F(Ventas, TheLastDocumentOfTheUserIsRemembered) {
  auto v = Nueva();
  Linea(*v, "P1", 1);
  ASSERT_EQ(Registrar(*v), 0);
  // In the file once the document that saved it is done with it.
  v.reset();
  EXPECT_EQ(datos.Ini("ANA", "Ult_Ventas"), "0000000001,FCN");
  auto otra = std::make_unique<TVentaPrueba>();
  ASSERT_TRUE(otra->AbrirTablas(carpeta));
  EXPECT_EQ(otra->UltimoDocumento, "0000000001");
  EXPECT_EQ(otra->UltimoTipo, FCN);
  EXPECT_FALSE(otra->PermiteReimprimirDocumento());  // not a type this document reprints
  otra->TiposReimprimibles = {FCN, FCR};
  EXPECT_TRUE(otra->PermiteReimprimirDocumento());
  // Another user has saved nothing with this class.
  contexto->FuenteCodigoUsuario = [] { return QStringLiteral("LUIS"); };
  auto deOtro = std::make_unique<TVentaPrueba>();
  ASSERT_TRUE(deOtro->AbrirTablas(carpeta));
  deOtro->TiposReimprimibles = {FCN, FCR};
  EXPECT_TRUE(deOtro->UltimoDocumento.isEmpty());
  EXPECT_EQ(deOtro->UltimoTipo, UKN);
  EXPECT_FALSE(deOtro->PermiteReimprimirDocumento());
}

// ---- Sources ---------------------------------------------------------------------------------

// An invoice of `cantidad` units of P1 saved as number 0000000050, its line status "R".
void FacturaGuardada(const QString &carpeta, double cantidad) {
  Fila(carpeta, "TRVTAS", {{"Documento", "0000000050"}, {"Tipo documento", "FCN"}, {"Cliente", "CN1"}, {"Status", "R"}});
  Fila(carpeta, "TRIVTAS", {{"Documento", "0000000050"}, {"Tipo documento", "FCN"}, {"Orden", 1}, {"Id Producto", "P1"},
                            {"Precio", 100}, {"Cantidad", cantidad}, {"Cantidad Devuelta", 0}, {"Total", 100 * cantidad},
                            {"Costo", 40 * cantidad}, {"Factor cambio", 1}, {"Status", "R"}});
}

// A return of P1 taken from invoice 0000000050, `cantidad` units.
class TDevolucionPrueba : public TVentaPrueba {
 public:
  TTransacciones TipoDocumento() const override { return DEV; }

 protected:
  bool AsignarNumero() override {
    Numero = Pendiente ? TomarNumeroPendiente() : TomarNumero(ccDVV);
    return true;
  }
};

std::unique_ptr<TDevolucionPrueba> Devolucion(const QString &carpeta, TInterfazVentas *interfaz, double cantidad) {
  auto v = std::make_unique<TDevolucionPrueba>();
  v->Interfaz = interfaz;
  v->InventarioUpdate = iuCargar;
  EXPECT_TRUE(v->AbrirTablas(carpeta));
  v->NuevoDocumento();
  v->AsignarCliente("CN1");
  v->AsignarVendedor("V1");
  plat::Table lineas;
  EXPECT_TRUE(AbrirTabla(lineas, carpeta, "TRIVTAS", QString()));
  EXPECT_TRUE(lineas.findKey({"0000000050", "FCN", 1}));
  const int slot = v->AgregarOrigen("0000000050", FCN);
  v->OrigenCargado = true;
  TInventarioItemVenta &l = v->AgregarLinea();
  EXPECT_TRUE(l.CargarDeLinea(lineas, slot));
  l.AsignarCantidad(cantidad);
  return v;
}

TEST_F(Ventas, ALineReturnedInTwoPartsAndNeverTwiceOver) {
  FacturaGuardada(carpeta, 5);
  // Two stations load the same invoice; the first returns 3, the second asks for 3 of the 2 left.
  auto primera = Devolucion(carpeta, &interfaz, 3);
  auto segunda = Devolucion(carpeta, &interfaz, 3);
  ASSERT_EQ(Registrar(*primera), 0);
  EXPECT_EQ(Col("SELECT \"Cantidad Devuelta\" || '/' || Status FROM TRIVTAS WHERE Documento = '0000000050'"),
            QStringList{"3.0/R"});
  EXPECT_EQ(Col("SELECT Status FROM TRVTAS WHERE Documento = '0000000050'"), QStringList{"R"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 103);

  interfaz.Avisos.clear();
  EXPECT_EQ(Registrar(*segunda), 1120);
  EXPECT_TRUE(interfaz.Avisos.isEmpty());
  EXPECT_EQ(Num("SELECT DVV FROM TBCONTAD"), 2);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 103);

  // The rest: the line and the invoice are returned in full.
  auto tercera = Devolucion(carpeta, &interfaz, 2);
  ASSERT_EQ(Registrar(*tercera), 0);
  EXPECT_EQ(Col("SELECT \"Cantidad Devuelta\" || '/' || Status FROM TRIVTAS WHERE Documento = '0000000050'"),
            QStringList{"5.0/D"});
  EXPECT_EQ(Col("SELECT Status FROM TRVTAS WHERE Documento = '0000000050'"), QStringList{"D"});
  EXPECT_EQ(Col("SELECT \"Cargado de documento\" || '/' || \"Cargado de tipo documento\" FROM TRIVTAS WHERE "
                "\"Tipo documento\" = 'DEV' ORDER BY Documento"),
            (QStringList{"0000000050/FCN", "0000000050/FCN"}));
}

TEST_F(Ventas, APendingSaveTouchesNeitherStockNorSources) {
  FacturaGuardada(carpeta, 5);
  auto v = Devolucion(carpeta, &interfaz, 5);
  ASSERT_EQ(v->RegistrarPendiente(), true);
  EXPECT_EQ(v->Numero, "*000000000");  // the pending counter of a new installation
  EXPECT_EQ(Col("SELECT Status FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV'"), QStringList{"T"});
  EXPECT_EQ(Col("SELECT \"Cantidad Devuelta\" || '/' || Status FROM TRIVTAS WHERE Documento = '0000000050'"),
            QStringList{"0.0/R"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 100);
  EXPECT_EQ(Num("SELECT DVV FROM TBCONTAD"), 1);
}

TEST_F(Ventas, AReopenedPendingDocumentSavedForGoodReplacesItsRows) {
  auto v = Nueva();
  Linea(*v, "P1", 1);
  Linea(*v, "P2", 1).LineasDetalle = std::make_unique<QStringList>(QStringList{"Primera", "Segunda"});
  ASSERT_TRUE(v->RegistrarPendiente());
  const QString pendiente = v->Numero;
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRIVTAS WHERE Status = 'T'"), 2);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLINEAS"), 2);

  auto w = Nueva();
  w->Reabrir(pendiente, FCN);
  Linea(*w, "P1", 3);
  ASSERT_EQ(Registrar(*w), 0);
  EXPECT_EQ(w->Numero, "0000000001");
  EXPECT_EQ(Col("SELECT Documento || '/' || Status FROM TRVTAS"), QStringList{"0000000001/R"});
  EXPECT_EQ(Col("SELECT Documento || '/' || Cantidad FROM TRIVTAS"), QStringList{"0000000001/3.0"});
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLINEAS"), 0);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 97);
}

TEST_F(Ventas, SerialsOfALineFromADeliveryNoteMustStillBeOnTheNote) {
  Fila(carpeta, "TRSERIAL", {{"Documento", "0000000007"}, {"Tipo documento", "NET"}, {"Proveedor", ""}, {"Orden", 1},
                             {"Serial", "S-9"}, {"ID Producto", "P5"}, {"Status", "F"}});
  auto v = Nueva();
  TInventarioItemVenta &l = v->AgregarLinea();
  l.AsignarCodigo("P5");
  l.DocumentoOrigen = "0000000007";
  l.TipoDocumentoOrigen = "NET";
  l.OrdenOrigen = 1;
  l.Seriales = std::make_unique<QStringList>(QStringList{"S-9"});
  ASSERT_EQ(l.ModoSeriales(), 0x31);
  EXPECT_EQ(Registrar(*v), 1120);
  EXPECT_EQ(interfaz.Avisos, QList<int>{1145});
  datos.Sql("UPDATE TRSERIAL SET Status = 'P'");
  interfaz.Avisos.clear();
  ASSERT_EQ(Registrar(*v), 0);
}

TEST_F(Ventas, ATemplatesLinesAtTodaysPrices) {
  datos.Sql("INSERT INTO TRTVTAS (Documento, \"Tipo documento\", Status) VALUES ('PL1', 'PLT', 'R')");
  for (const auto &[orden, producto, cantidad, precio] :
       {std::tuple{1, "P1", 4, 90.0}, std::tuple{2, "P2", 2, 50.0}, std::tuple{3, "NOEXISTE", 1, 1.0}})
    Fila(carpeta, "TRTIVTAS", {{"Documento", "PL1"}, {"Tipo documento", "PLT"}, {"Orden", orden},
                               {"Id Producto", producto}, {"Cantidad", cantidad}, {"Precio", precio},
                               {"Factor cambio", 1}, {"Status", "R"}});
  auto v = Nueva();
  EXPECT_FALSE(v->CargarPlantilla("PL9"));
  ASSERT_TRUE(v->CargarPlantilla("PL1"));
  ASSERT_EQ(v->Lineas.size(), 2);  // the product that is gone is dropped, and the person told
  EXPECT_EQ(v->Lineas[0].Cantidad, 4);
  EXPECT_EQ(v->Lineas[0].Precio, 90);
  EXPECT_FALSE(v->Lineas[0].CargadoDeDocumento);
  EXPECT_EQ(v->Lineas[0].LineaOrigen, -1);
  EXPECT_EQ(v->Lineas[1].Total, 100);
  EXPECT_EQ(v->TotalItems(), 460);
  EXPECT_EQ(interfaz.Avisos, QList<int>{0});
}

TEST_F(Ventas, ThePrintComesAfterTheCommitAndNeverUndoesTheSave) {
  auto v = Nueva();
  Linea(*v, "P1", 1);
  QStringList vistos;
  v->Impresora = [&](TVentas &d) {
    vistos << Col("SELECT Documento FROM TRVTAS WHERE Documento = '" + d.Numero + "'");
    throw ETarsel("Sin impresora");
  };
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(vistos, QStringList{"0000000001"});
  EXPECT_EQ(v->ErrorImpresion, "Sin impresora");
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS"), 1);
  // A pending save prints nothing.
  vistos.clear();
  v->RegistrarPendiente();
  EXPECT_TRUE(vistos.isEmpty());
}

// ---- Customer, warehouse and dates ----------------------------------------------------------

TEST_F(Ventas, AnotherCustomerRepricesTheLinesAtItsLevel) {
  Fila(carpeta, "TBCLIENT", {{"Id", "MAY"}, {"Nombre", "Mayorista"}, {"Denominación fiscal", "CN"}, {"Tipo de precio", "3"}});
  datos.Sql("UPDATE TBINVENT SET \"Precio mayor\" = 80 WHERE Id = 'P1'");
  auto v = Nueva("CN1");
  TInventarioItemVenta &l = Linea(*v, "P1", 2);
  EXPECT_EQ(l.Precio, 100);
  // The same customer again: nothing is repriced.
  l.AsignarPrecio(90);
  v->AsignarCliente("CN1");
  EXPECT_EQ(l.Precio, 90);
  // A wholesale customer: the typed price (level 0) gives way to the customer's level.
  v->AsignarCliente("MAY");
  EXPECT_EQ(l.Precio, 80);
  EXPECT_EQ(l.Cantidad, 2);
  // A customer who is not a contributor: the price now holds the tax, the line none.
  v->AsignarCliente("NC1");
  EXPECT_DOUBLE_EQ(l.Precio, 116);
  EXPECT_EQ(l.ImpuestoLinea, 0);
  EXPECT_EQ(v->Impuesto(), 0);
}

TEST_F(Ventas, CreditAndRetentionFollowTheCustomer) {
  Fila(carpeta, "TBCLIENT", {{"Id", "CR1"}, {"Denominación fiscal", "CN"}, {"Días de crédito", 30},
                             {"Límite de crédito", 1000}, {"% Retención", 75}});
  Fila(carpeta, "TBCLIENT", {{"Id", "CR2"}, {"Denominación fiscal", "CN"}, {"Días de crédito", 30},
                             {"Límite de crédito", 100}});
  auto v = Nueva("CR1");
  Linea(*v, "P1", 1);
  EXPECT_TRUE(v->OpcionesCliente.Contiene(ocCreditoPermitido));
  EXPECT_DOUBLE_EQ(v->Retencion(), 75);  // 75 % of the 100 invoiced
  v->FormaPago.Credito = 500;
  v->AsignarCliente("CR2");  // above the new limit
  EXPECT_EQ(v->FormaPago.Credito, 0);
  EXPECT_EQ(v->Retencion(), 0);
  v->FormaPago.Credito = 50;
  v->AsignarCliente("CR1");  // within it
  EXPECT_EQ(v->FormaPago.Credito, 50);
  v->AsignarCliente("CN1");  // no credit at all
  EXPECT_EQ(v->FormaPago.Credito, 0);
}

TEST_F(Ventas, CommissionByTheCategorysRates) {
  Fila(carpeta, "TBCATEGO", {{"Id", "VEN"}, {"Tipo comisión", "1"}, {"% Comisión precio máximo", 10}});
  Fila(carpeta, "TBCATEGO", {{"Id", "UTI"}, {"Tipo comisión", "2"}, {"Comisión por utilidad", 50}});
  datos.Sql("UPDATE TBINVENT SET \"Categoría\" = 'VEN' WHERE Id = 'P2'");
  datos.Sql("UPDATE TBINVENT SET \"Categoría\" = 'UTI' WHERE Id = 'P1'");
  auto v = Nueva();
  Linea(*v, "P2", 2);  // 10 % of the 100 sold
  Linea(*v, "P1", 1);  // half of the 60 earned over the cost of 40
  v->SegundoDescuento = 0;
  EXPECT_DOUBLE_EQ(v->ComisionVendedor(), 40);
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Comisión\" FROM TRIVTAS WHERE Orden = 1"), 10);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Comisión\" FROM TRIVTAS WHERE Orden = 2"), 30);
  EXPECT_DOUBLE_EQ(Num("SELECT \"% Comisión\" FROM TRIVTAS WHERE Orden = 2"), 30);
}

TEST_F(Ventas, ACustomerWhoNeedsAKeyIsRefusedWithoutIt) {
  Fila(carpeta, "TBCLIENT", {{"Id", "CLAVE"}, {"Nombre", "Con clave"}, {"Denominación fiscal", "CN"}, {"Requiere Clave", true}});
  auto v = Nueva("CN1");
  EXPECT_THROW(v->AsignarCliente("CLAVE"), EAbort);
  EXPECT_EQ(interfaz.Avisos, QList<int>{1187});
  EXPECT_EQ(v->IDCliente, "CN1");
  interfaz.Autorizar = true;
  v->AsignarCliente("CLAVE");
  EXPECT_EQ(v->IDCliente, "CLAVE");
  try {
    v->AsignarCliente("NADIE");
    ADD_FAILURE();
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 1034);
  }
  EXPECT_EQ(v->IDCliente, "CLAVE");
}

TEST_F(Ventas, TheWarehouseMovesOnlyTheLinesThatWereOnIt) {
  auto v = Nueva();
  TInventarioItemVenta &a = Linea(*v, "P1", 1);
  TInventarioItemVenta &b = Linea(*v, "P2", 1);
  b.AsignarDeposito(3);
  v->AsignarDeposito(2);
  EXPECT_EQ(a.Deposito, 2);
  EXPECT_EQ(b.Deposito, 3);
  EXPECT_EQ(v->AgregarLinea().Deposito, 2);
}

TEST_F(Ventas, DueDateAndDays) {
  auto v = Nueva();
  v->Emision = QDateTime(QDate(2026, 3, 10), QTime(15, 30));
  v->AsignarDiasDeVencimiento(30);
  EXPECT_EQ(v->FechaVencimiento().date(), QDate(2026, 4, 9));
  v->AsignarDiasDeVencimiento(-1);  // kept
  EXPECT_EQ(v->DiasDeVencimiento(), 30);
  v->AsignarFechaVencimiento(QDateTime(QDate(2026, 3, 1), QTime()));  // not after the emission: kept
  EXPECT_EQ(v->DiasDeVencimiento(), 30);
  v->AsignarFechaVencimiento(QDateTime(QDate(2026, 3, 25), QTime()));
  EXPECT_EQ(v->DiasDeVencimiento(), 15);
}

// ---- Several stations -----------------------------------------------------------------------

constexpr int kEstaciones = 2;
constexpr int kDocumentosPorEstacion = 10;

TEST_F(Ventas, TwoStationsSavingAtOnceGetConsecutiveNumbers) {
  plat::Database::Release(carpeta);
  const QString salida = QDir(carpeta).filePath("salida");
  QList<QProcess *> hijos;
  for (int i = 0; i < kEstaciones; ++i) {
    auto *h = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARSEL_HIJO_VENTAS", carpeta);
    env.insert("TARSEL_HIJO_SALIDA", salida);
    h->setProcessEnvironment(env);
    h->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    h->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HijoVentas.Graba"});
    hijos << h;
  }
  for (QProcess *h : hijos) EXPECT_TRUE(h->waitForStarted());
  QFile(salida).open(QIODevice::WriteOnly);
  for (QProcess *h : hijos) {
    EXPECT_TRUE(h->waitForFinished(120000));
    EXPECT_EQ(h->exitCode(), 0);
    delete h;
  }
  QStringList esperados;
  for (int n = 1; n <= kEstaciones * kDocumentosPorEstacion; ++n) esperados << QString("%1").arg(n, 10, 10, QChar('0'));
  EXPECT_EQ(Col(R"(SELECT "Documento" FROM "TRVTAS" ORDER BY "Documento")"), esperados);
  EXPECT_EQ(Contador(), kEstaciones * kDocumentosPorEstacion + 1);
  EXPECT_EQ(Num(R"(SELECT "Cantidad" FROM "TBINVENT" WHERE "Id" = 'P1')"), 100 - kEstaciones * kDocumentosPorEstacion);
}

// A station killed anywhere inside its save: none of its rows, the counter where it was, and the
// next save takes the number.
TEST_F(Ventas, AStationKilledInTheMiddleOfASaveLeavesNothing) {
  Fila(carpeta, "TBSERIAL", {{"Id", "P5"}, {"Serial", "S-1"}, {"Depósito", 1}});
  for (const char *paso : {"encabezado", "inventario", "seriales inventario", "confirmar"}) {
    SCOPED_TRACE(paso);
    plat::Database::Release(carpeta);
    const QString listo = QDir(carpeta).filePath("listo");
    QFile::remove(listo);
    QProcess hijo;
    tarsel_test::IniciarHijo(
        hijo, "HijoVentas.Detenido",
        {{"TARSEL_HIJO_DETENIDO", carpeta}, {"TARSEL_HIJO_PASO", paso}, {"TARSEL_HIJO_LISTO", listo}});
    ASSERT_TRUE(tarsel_test::EsperarAviso(hijo, listo)) << "the child did not reach the step";
    ::kill(static_cast<pid_t>(hijo.processId()), SIGKILL);
    hijo.waitForFinished();
    for (const char *tabla : {"TRVTAS", "TRIVTAS", "TRSERIAL"})
      EXPECT_EQ(Num(QString(R"(SELECT COUNT(*) FROM "%1")").arg(tabla)), 0);
    EXPECT_EQ(Num(R"(SELECT "Cantidad" FROM "TBINVENT" WHERE "Id" = 'P1')"), 100);
    EXPECT_EQ(Num(R"(SELECT COUNT(*) FROM "TBSERIAL" WHERE "Id" = 'P5')"), 1);
    EXPECT_EQ(Contador(), 1);
    EXPECT_EQ(plat::Database::IntegrityCheck(carpeta), "ok");
  }
  auto v = Nueva();
  Linea(*v, "P1", 1);
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(v->Numero, "0000000001");
}

// The child of the test above: one station saving its invoices.
TEST(HijoVentas, Graba) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_VENTAS");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  contexto->RutaDatos = carpeta;
  contexto->PausaReintentoMs = 2;
  TInterfazVentasPrueba interfaz{false};
  QElapsedTimer espera;
  espera.start();
  while (!QFile::exists(qEnvironmentVariable("TARSEL_HIJO_SALIDA")) && espera.elapsed() < 60000) QThread::msleep(1);
  for (int i = 0; i < kDocumentosPorEstacion; ++i) {
    TVentaPrueba v;
    v.Interfaz = &interfaz;
    ASSERT_TRUE(v.AbrirTablas(carpeta));
    v.NuevoDocumento();
    v.AsignarCliente("CN1");
    v.AsignarVendedor("V1");
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo("P1");
    ASSERT_NO_THROW(v.Registrar()) << i;
  }
}

// The child of the test above: saves an invoice with a serial and stops for good at a step.
TEST(HijoVentas, Detenido) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_DETENIDO");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  contexto->RutaDatos = carpeta;
  TInterfazVentasPrueba interfaz{false};
  TVentaPrueba v;
  v.Interfaz = &interfaz;
  ASSERT_TRUE(v.AbrirTablas(carpeta));
  v.NuevoDocumento();
  v.AsignarCliente("CN1");
  v.AsignarVendedor("V1");
  TInventarioItemVenta &l = v.AgregarLinea();
  l.AsignarCodigo("P1");
  l.OpcionesItem &= ~static_cast<std::uint32_t>(oiVerificarExistencia);
  l.AsignarCantidad(2);
  TInventarioItemVenta &s = v.AgregarLinea();
  s.AsignarCodigo("P5");
  s.Seriales = std::make_unique<QStringList>(QStringList{"S-1"});
  const QByteArray paso = qgetenv("TARSEL_HIJO_PASO");
  v.PasoGrabacion = [paso](const char *p) {
    if (QByteArray(p) != paso) return;
    QFile f(qEnvironmentVariable("TARSEL_HIJO_LISTO"));
    f.open(QIODevice::WriteOnly);
    f.close();
    for (;;) QThread::sleep(1);
  };
  v.Registrar();
  ADD_FAILURE() << "the save was not stopped";
}

// ---- The first invalid line -------------------------------------------------------------------

// The grid cell the registration puts the cursor on: the column of the window's grid that holds
// what is wrong ("Código" 1, "Cant." 3, "Precio" 5, "Dcto." 6), on the second of two lines.
struct CasoLineaInvalida {
  const char *caso;
  std::function<void(TInventarioItemVenta &)> estropear;
  int columna;
};

TEST_F(Ventas, TheFirstInvalidLineGivesTheGridCellToCorrect) {
  const CasoLineaInvalida casos[] = {
      {"no product", [](TInventarioItemVenta &l) { l.Codigo.clear(); }, 1},
      {"no quantity", [](TInventarioItemVenta &l) { l.Cantidad = 0; }, 3},
      {"no price", [](TInventarioItemVenta &l) { l.Precio = 0; }, 5},
      {"negative discount", [](TInventarioItemVenta &l) { l.DescuentoManual = -1; }, 6},
  };
  for (const CasoLineaInvalida &c : casos) {
    auto v = Nueva();
    Linea(*v, "P1", 1);
    c.estropear(Linea(*v, "P2", 1));
    int fila = 0, columna = 0;
    QString mensaje;
    EXPECT_FALSE(v->PrimerItemInvalido(fila, columna, mensaje)) << c.caso;
    EXPECT_EQ(fila, 2) << c.caso;
    EXPECT_EQ(columna, c.columna) << c.caso;
  }
}

// A line left without a product among others is refused before a number is drawn, and nothing
// is stored; the object never writes a line that names no product.
TEST_F(Ventas, ALineWithoutAProductIsNeverStored) {
  auto v = Nueva();
  Linea(*v, "P1", 1);
  v->AgregarLinea();
  for (bool pendiente : {false, true}) {
    interfaz.Avisos.clear();
    int numero = 0;
    try {
      pendiente ? v->RegistrarPendiente() : v->Registrar();
    } catch (const ETarsel &e) {
      numero = e.Numero();
    }
    EXPECT_EQ(numero, 1167);
    EXPECT_TRUE(interfaz.Avisos.isEmpty());
  }
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS"), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRIVTAS"), 0);
  EXPECT_EQ(Contador(), 1);
}

}  // namespace
