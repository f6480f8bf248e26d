// Inventory operations as a shop meets them, worked out by hand and read back from the rows:
// an entry and an exit at the product's current cost, a move between two warehouses, a count
// that leaves the stock below zero, boxes of 12, a product priced in another currency, and a
// sale made at another station while the count was being typed.
#include <gtest/gtest.h>

#include <cmath>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "purchases/operaciones_inventario.h"
#include "support/compras_prueba.h"
#include "support/carpeta_prueba.h"
#include "support/datos_maestros.h"

namespace {

using tarsel_test::DatosMaestros;
using tarsel_test::Fila;
using tarsel_test::SesionPrueba;

using TInterfazMontos = tarsel_test::TInterfazComprasPrueba;

// What a product's row holds before the operation and what it must hold after it.
struct Ficha {
  double cantidad, dep[5], cargos, montoCargos, descargos, montoDescargos;
};

struct LineaOperacion {
  double cantidad;
  int deposito;
};

struct CasoOperacion {
  const char *nombre;
  const char *producto;
  std::vector<LineaOperacion> lineas;
  Ficha despues;
  double montoTotal;      // the header's sum of the line totals
  QList<double> totales;  // each line's total
};

// Every product starts as in SetUp. A1: stock 30 (20 in warehouse 1, 10 in 3), current cost
// 7.50, 2 charges for 100.00 and 1 discharge for -15.00 already. B2: stock 2 in warehouse 1 at
// 4.00. C12: 5 boxes of 12 in warehouse 1 at 60.00 a box, fractional. U1: priced in dollars
// (factor 4), 3 in warehouse 2 at 10.00 dollars.
const CasoOperacion kCasosOperacion[] = {
    // +6 in 1 and -4 in 3: 30 + 6 - 4 = 32; warehouse 1 20 + 6 = 26, warehouse 3 10 - 4 = 6;
    // charges 2 + 1 = 3 for 100 + 6 x 7.50 = 145; discharges 1 + 1 = 2 for -15 - 4 x 7.50 = -45.
    {"EntradaYSalida", "A1", {{6, 1}, {-4, 3}}, {32, {26, 0, 6, 0, 0}, 3, 145, 2, -45}, 15, {45, -30}},
    // 5 moved from warehouse 1 to 4: the total stays 30; 1 -> 15, 4 -> 5; one charge of 37.50 and
    // one discharge of -37.50; the operation sums 0.
    {"TrasladoEntreDepositos", "A1", {{-5, 1}, {5, 4}}, {30, {15, 0, 10, 5, 0}, 3, 137.5, 2, -52.5}, 0, {-37.5, 37.5}},
    // 5 taken out of a stock of 2: nothing refuses it and the stock goes to -3; -5 x 4 = -20.
    {"BajoCero", "B2", {{-5, 1}}, {-3, {-3, 0, 0, 0, 0}, 0, 0, 1, -20}, -20, {-20}},
    // 2 boxes in and half a box (6 of 12) out: 5 + 2 - 0.5 = 6.5 boxes; 2 x 60 = 120 and
    // -0.5 x 60 = -30.
    {"CajasDeDoce", "C12", {{2, 1}, {-0.5, 1}}, {6.5, {6.5, 0, 0, 0, 0}, 1, 120, 1, -30}, 90, {120, -30}},
    // A third of a box: the quantity is kept to two decimals, 0.33, and 0.33 x 60 = 19.80.
    {"CantidadADosDecimales", "C12", {{1.0 / 3, 1}}, {5.33, {5.33, 0, 0, 0, 0}, 1, 19.8, 0, 0}, 19.8, {19.8}},
    // The line is valued at the product's own cost, in its own currency: 2 x 10 = 20 (not 80).
    {"MonedaExtranjera", "U1", {{2, 2}}, {5, {0, 5, 0, 0, 0}, 1, 20, 0, 0}, 20, {20}},
};

class BaseMontos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila(carpeta, "TBMONEDA", {{"Id", "US"}, {"Nombre", "Dólar"}, {"Factor cambio", 4.0}, {"Moneda principal", false}});
    Producto("A1", {{"Cantidad", 30}, {"Existencia Deposito 1", 20}, {"Existencia Deposito 3", 10},
                    {"Costo actual", 7.5}, {"Costo promedio", 7.2}, {"Costo anterior", 6.9}, {"Número de cargos", 2},
                    {"Monto cargos", 100}, {"Número de descargos", 1}, {"Monto descargos", -15}});
    Producto("B2", {{"Cantidad", 2}, {"Existencia Deposito 1", 2}, {"Costo actual", 4}, {"Costo promedio", 4}});
    Producto("C12", {{"Cantidad", 5}, {"Existencia Deposito 1", 5}, {"Costo actual", 60}, {"Costo promedio", 58},
                     {"Cantidad detallado", 12}, {"Vender al Detal", true}, {"Fraccionado", true}, {"Unidades", 7},
                     {"Unidades Deposito 1", 7}});
    Producto("U1", {{"Moneda", "US"}, {"Cantidad", 3}, {"Existencia Deposito 2", 3}, {"Costo actual", 10},
                    {"Costo promedio", 9}});
  }
  void Producto(const QString &id, QVariantMap campos) {
    campos.insert("Id", id);
    campos.insert("Tipo", "P");
    if (!campos.contains("Moneda")) campos.insert("Moneda", "BS");
    campos.insert("Descripción", QStringLiteral("Producto ") + id);
    Fila(carpeta, "TBINVENT", campos);
  }
  double Campo(const QString &id, const QString &campo) const {
    return datos.Fila("TBINVENT", id).value(NombreCampoAlmacenado(campo)).toDouble();
  }
  double Num(const QString &sql) const { return tarsel_test::Numero(carpeta, sql); }
  std::unique_ptr<TOperacionesInventario> Nueva() {
    auto op = std::make_unique<TOperacionesInventario>();
    op->Interfaz = &interfaz;
    EXPECT_TRUE(op->AbrirTablas(carpeta));
    op->Descripcion = QStringLiteral("Conteo de fin de mes");
    op->Autorizado = QStringLiteral("Gerencia");
    return op;
  }
  static TItemsOpInv &Agregar(TOperacionesInventario &op, const QString &codigo, double cantidad, int deposito) {
    TItemsOpInv &l = op.NuevaLinea();
    l.AsignarCodigo(codigo);
    l.AsignarDeposito(deposito);
    l.AsignarCantidad(cantidad);
    return l;
  }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazMontos interfaz;
};

class OperacionMontos : public BaseMontos, public ::testing::WithParamInterface<CasoOperacion> {};
class OperacionesDeTienda : public BaseMontos {};

constexpr double kCentimo = 1e-9;

TEST_P(OperacionMontos, LaExistenciaLosCargosYLosDescargos) {
  const CasoOperacion &c = GetParam();
  const double promedio = Campo(c.producto, "Costo promedio"), actual = Campo(c.producto, "Costo actual"),
               anterior = Campo(c.producto, "Costo anterior"), sueltas = Campo(c.producto, "Unidades");
  auto op = Nueva();
  for (const LineaOperacion &l : c.lineas) Agregar(*op, c.producto, l.cantidad, l.deposito);
  EXPECT_NEAR(op->Monto(), c.montoTotal, kCentimo);
  ASSERT_TRUE(op->Registrar());
  EXPECT_TRUE(interfaz.Avisos.isEmpty());

  const Ficha &f = c.despues;
  EXPECT_NEAR(Campo(c.producto, "Cantidad"), f.cantidad, kCentimo);
  for (int d = 1; d <= 5; ++d)
    EXPECT_NEAR(Campo(c.producto, QStringLiteral("Existencia Deposito %1").arg(d)), f.dep[d - 1], kCentimo) << d;
  EXPECT_NEAR(Campo(c.producto, "Número de cargos"), f.cargos, kCentimo);
  EXPECT_NEAR(Campo(c.producto, "Monto cargos"), f.montoCargos, kCentimo);
  EXPECT_NEAR(Campo(c.producto, "Número de descargos"), f.descargos, kCentimo);
  EXPECT_NEAR(Campo(c.producto, "Monto descargos"), f.montoDescargos, kCentimo);
  // An operation moves units only: the costs and the loose retail units stay as they were.
  EXPECT_DOUBLE_EQ(Campo(c.producto, "Costo promedio"), promedio);
  EXPECT_DOUBLE_EQ(Campo(c.producto, "Costo actual"), actual);
  EXPECT_DOUBLE_EQ(Campo(c.producto, "Costo anterior"), anterior);
  EXPECT_DOUBLE_EQ(Campo(c.producto, "Unidades"), sueltas);

  EXPECT_NEAR(Num("SELECT \"Monto total\" FROM TROPINV"), c.montoTotal, kCentimo);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Número de items\" FROM TROPINV"), c.lineas.size());
  for (int i = 0; i < static_cast<int>(c.totales.size()); ++i) {
    const QString fila = QStringLiteral(" FROM TRIOPINV WHERE \"Orden\" = %1").arg(i + 1);
    EXPECT_NEAR(Num("SELECT \"Monto Total\"" + fila), c.totales[i], kCentimo) << i;
    EXPECT_NEAR(Num("SELECT \"Costo actual\"" + fila), actual, kCentimo) << i;
    EXPECT_DOUBLE_EQ(Num("SELECT \"Depósito\"" + fila), c.lineas[i].deposito) << i;
    EXPECT_DOUBLE_EQ(Num("SELECT COALESCE(\"Cantidad detallado\", 0)" + fila), 0) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, OperacionMontos, ::testing::ValuesIn(kCasosOperacion),
                         [](const ::testing::TestParamInfo<CasoOperacion> &i) { return std::string(i.param.nombre); });

// A sale of 3 at another station while the count was typed: the operation adds its 6 to the
// stock as it is at the save (27 + 6 = 33; warehouse 1: 17 + 6 = 23), not to what was loaded.
TEST_F(OperacionesDeTienda, SumaALaExistenciaDelMomentoDeGrabar) {
  auto op = Nueva();
  Agregar(*op, "A1", 6, 1);
  datos.Sql("UPDATE TBINVENT SET \"Cantidad\" = 27, \"Existencia Deposito 1\" = 17 WHERE \"Id\" = 'A1'");
  ASSERT_TRUE(op->Registrar());
  EXPECT_DOUBLE_EQ(Campo("A1", "Cantidad"), 33);
  EXPECT_DOUBLE_EQ(Campo("A1", "Existencia Deposito 1"), 23);
  EXPECT_DOUBLE_EQ(Campo("A1", "Existencia Deposito 3"), 10);
}

// Two products in one operation, each in the document's warehouse once it is changed: every
// line moves its own product only. A1 +1 and B2 -1 in warehouse 2.
TEST_F(OperacionesDeTienda, CadaLineaMueveSuProductoEnElDepositoDelDocumento) {
  auto op = Nueva();
  TItemsOpInv &a = op->NuevaLinea();
  a.AsignarCodigo("A1");
  a.AsignarCantidad(1);
  TItemsOpInv &b = op->NuevaLinea();
  b.AsignarCodigo("B2");
  b.AsignarCantidad(-1);
  op->AsignarDeposito(2);
  // 1 x 7.50 - 1 x 4.00 = 3.50
  EXPECT_NEAR(op->Monto(), 3.5, kCentimo);
  ASSERT_TRUE(op->Registrar());
  EXPECT_DOUBLE_EQ(Campo("A1", "Cantidad"), 31);
  EXPECT_DOUBLE_EQ(Campo("A1", "Existencia Deposito 2"), 1);
  EXPECT_DOUBLE_EQ(Campo("A1", "Existencia Deposito 1"), 20);
  EXPECT_DOUBLE_EQ(Campo("B2", "Cantidad"), 1);
  EXPECT_DOUBLE_EQ(Campo("B2", "Existencia Deposito 2"), -1);
  EXPECT_DOUBLE_EQ(Campo("B2", "Existencia Deposito 1"), 2);
  EXPECT_NEAR(Num("SELECT \"Monto total\" FROM TROPINV"), 3.5, kCentimo);
}

}  // namespace
