// Inventory operations on a data folder as a new installation has it (`tarsel CREARDB NR`),
// their rows read back with SQL: stock per warehouse with the charge and discharge counts, the
// serial stock, a save that fails half-way and what is refused before anything is written.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/tablas.h"
#include "platform/inifile.h"
#include "purchases/operaciones_inventario.h"
#include "support/datos_maestros.h"
#include "support/carpeta_prueba.h"

namespace {

using tarsel_test::Numero;
using tarsel_test::Fila;
using tarsel_test::SesionPrueba;
using tarsel_test::DatosMaestros;

// The person in front of the lines: the serials the test gives, nothing else.
class TInterfazSeriales : public TInterfazItem {
 public:
  void Sonido(TSonidoItem) override {}
  bool VerificarFactorCambio(plat::Table *) override { return true; }
  bool SeleccionarDeposito(const std::array<double, 6> &, int, int &) override { return false; }
  bool CapturarSeriales(TDatosSeriales &d) override {
    if (Seriales.isEmpty()) return false;
    *d.Seriales = Seriales.takeFirst();
    return true;
  }
  bool CapturarSerialesCompuesto(TInventarioItem &) override { return false; }
  bool BuscarProducto(plat::Table *, const QString &, const QString &, bool, QString &) override { return false; }
  void Avisar(const ETarsel &aviso) override { Avisos << aviso.Numero(); }
  QList<QStringList> Seriales;
  QList<int> Avisos;
};

class OperacionesInventario : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    Producto("P1", {{"Costo actual", 12.345}, {"Cantidad", 10}, {"Existencia Deposito 1", 4},
                    {"Existencia Deposito 2", 6}});
    Producto("S1", {{"Costo actual", 50}, {"Serial", "T"}});
    Producto("SV", {{"Tipo", "S"}});
    Producto("K1", {{"Compuesto", "T"}});
  }
  void Producto(const QString &id, QVariantMap campos) {
    campos.insert("Id", id);
    if (!campos.contains("Tipo")) campos.insert("Tipo", "P");
    campos.insert("Descripción", QStringLiteral("Producto ") + id);
    Fila(carpeta, "TBINVENT", campos);
  }
  std::unique_ptr<TOperacionesInventario> Nueva() {
    auto op = std::make_unique<TOperacionesInventario>();
    op->Interfaz = &interfaz;
    EXPECT_TRUE(op->AbrirTablas(carpeta));
    op->Descripcion = QStringLiteral("Conteo");
    op->Autorizado = QStringLiteral("Gerencia");
    return op;
  }
  static TItemsOpInv &Linea(TOperacionesInventario &op, const QString &codigo, double cantidad, int deposito = 0) {
    TItemsOpInv &l = op.NuevaLinea();
    l.AsignarCodigo(codigo);
    if (deposito) l.AsignarDeposito(deposito);
    l.AsignarCantidad(cantidad);
    return l;
  }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }
  QString Txt(const QString &sql) const {
    QSqlQuery q(tarsel_test::Lectura(carpeta));
    return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
  }
  double Campo(const QString &id, const QString &campo) const {
    return datos.Fila("TBINVENT", id).value(NombreCampoAlmacenado(campo)).toDouble();
  }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazSeriales interfaz;
};

TEST_F(OperacionesInventario, InAndOutOfOneProductInWarehouseTwo) {
  auto op = Nueva();
  Linea(*op, "P1", 5, 2);
  Linea(*op, "P1", -2, 2);
  // The line total is the unit cost times the quantity to the cent (5 x 12.345 = 61.725 is 61.73,
  // -2 x 12.345 = -24.69); the header sums them.
  EXPECT_DOUBLE_EQ(op->Monto(), 37.04);
  ASSERT_TRUE(op->Registrar());

  EXPECT_DOUBLE_EQ(Campo("P1", "Cantidad"), 13);
  EXPECT_DOUBLE_EQ(Campo("P1", "Existencia Deposito 2"), 9);
  EXPECT_DOUBLE_EQ(Campo("P1", "Existencia Deposito 1"), 4);
  EXPECT_DOUBLE_EQ(Campo("P1", "Número de cargos"), 1);
  EXPECT_DOUBLE_EQ(Campo("P1", "Monto cargos"), 61.73);
  EXPECT_DOUBLE_EQ(Campo("P1", "Número de descargos"), 1);
  EXPECT_DOUBLE_EQ(Campo("P1", "Monto descargos"), -24.69);

  EXPECT_EQ(Txt("SELECT \"Documento\" FROM TROPINV"), "0000000001");
  EXPECT_EQ(Txt("SELECT \"Tipo transacción\" FROM TROPINV"), "OPI");
  EXPECT_EQ(Txt("SELECT \"Autorizado\" FROM TROPINV"), "Gerencia");
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto total\" FROM TROPINV"), 37.04);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Número de items\" FROM TROPINV"), 2);
  EXPECT_DOUBLE_EQ(Num("SELECT OPI FROM TBCONTAD"), 2);
  EXPECT_DOUBLE_EQ(Num("SELECT SUM(\"Cantidad ingresada\") FROM TRIOPINV WHERE \"Depósito\" = 2"), 3);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Cantidad actual\" FROM TRIOPINV WHERE \"Orden\" = 2"), 10);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto Total\" FROM TRIOPINV WHERE \"Orden\" = 2"), -24.69);
  // The document is emptied for the next operation and the number remembered.
  EXPECT_EQ(op->NumeroItems(), 0);
  EXPECT_TRUE(op->Descripcion.isEmpty());
  EXPECT_EQ(op->UltimoDocumento, "0000000001");
  op.reset();
  EXPECT_EQ(datos.Ini("ANA", "Ult_OperacionesInventario"), "0000000001,OPI");
}

TEST_F(OperacionesInventario, TheDocumentsWarehouseMovesTheLinesThatHadIt) {
  auto op = Nueva();
  op->AsignarDeposito(2);
  TItemsOpInv &a = Linea(*op, "P1", 1);
  TItemsOpInv &b = Linea(*op, "P1", 1, 4);
  EXPECT_EQ(a.Deposito, 2);
  op->AsignarDeposito(3);
  EXPECT_EQ(a.Deposito, 3);
  EXPECT_EQ(b.Deposito, 4);
  TItemsOpInv &c = Linea(*op, "P1", 1);
  EXPECT_EQ(c.Deposito, 3);
}

TEST_F(OperacionesInventario, AZeroLineMovesNothingAndCountsAsADischarge) {
  auto op = Nueva();
  Linea(*op, "P1", 0);
  ASSERT_TRUE(op->Registrar());
  EXPECT_DOUBLE_EQ(Campo("P1", "Cantidad"), 10);
  EXPECT_DOUBLE_EQ(Campo("P1", "Número de descargos"), 1);
  EXPECT_DOUBLE_EQ(Campo("P1", "Monto descargos"), 0);
  EXPECT_DOUBLE_EQ(Campo("P1", "Número de cargos"), 0);
}

TEST_F(OperacionesInventario, ServicesAndCompositesAreRefused) {
  auto op = Nueva();
  TItemsOpInv &l = op->NuevaLinea();
  EXPECT_THROW(l.AsignarCodigo("SV"), ETarsel);
  EXPECT_TRUE(l.Codigo.isEmpty());
  EXPECT_ANY_THROW(l.AsignarCodigo("K1"));
  EXPECT_TRUE(interfaz.Avisos.contains(1193));
  EXPECT_TRUE(l.Codigo.isEmpty());
  EXPECT_FALSE(l.Validar());
}

TEST_F(OperacionesInventario, SerialsEnterInWarehouseOneAndOnesInAndOutCancel) {
  auto op = Nueva();
  interfaz.Seriales = {{"A1", "A2"}, {"A2"}};
  Linea(*op, "S1", 2, 3);
  Linea(*op, "S1", -1, 3);
  ASSERT_TRUE(op->Registrar());
  EXPECT_DOUBLE_EQ(Num("SELECT COUNT(*) FROM TRSERIAL WHERE \"Tipo documento\" = 'OPI'"), 3);
  EXPECT_EQ(Txt("SELECT \"Serial\" || '@' || \"Depósito\" FROM TBSERIAL WHERE \"Id\" = 'S1'"), "A1@1");
  EXPECT_DOUBLE_EQ(Num("SELECT COUNT(*) FROM TBSERIAL WHERE \"Id\" = 'S1'"), 1);
  EXPECT_DOUBLE_EQ(Campo("S1", "Existencia Deposito 3"), 1);
}

// A serialised product already in stock, serial B7 in warehouse 2 at a cost of 50. Moving it to
// warehouse 3 (-1 in 2, +1 in 3, both lines naming B7) keeps the serial where it is, records it
// on both lines, leaves the stock at 1 and counts a charge of 50 and a discharge of -50, summing
// 0; taking it out of warehouse 3 afterwards removes the serial, leaves no stock and counts a
// second discharge of -50, for -100 in all.
TEST_F(OperacionesInventario, ASerialMovedBetweenWarehousesStaysAndTakenOutGoes) {
  ASSERT_TRUE(datos.Sql("UPDATE TBINVENT SET \"Cantidad\" = 1, \"Existencia Deposito 2\" = 1 WHERE Id = 'S1'"));
  Fila(carpeta, "TBSERIAL", {{"Id", "S1"}, {"Serial", "B7"}, {"Depósito", 1}});
  auto op = Nueva();
  interfaz.Seriales = {{"B7"}, {"B7"}};
  Linea(*op, "S1", -1, 2);
  Linea(*op, "S1", 1, 3);
  EXPECT_DOUBLE_EQ(op->Monto(), 0);
  ASSERT_TRUE(op->Registrar());
  EXPECT_EQ(Txt("SELECT GROUP_CONCAT(\"Serial\" || '@' || \"Orden\" || \"Status\") FROM "
                "(SELECT * FROM TRSERIAL WHERE \"Tipo documento\" = 'OPI' ORDER BY \"Orden\")"),
            "B7@1R,B7@2R");
  EXPECT_EQ(Txt("SELECT \"Serial\" || '@' || \"Depósito\" FROM TBSERIAL WHERE \"Id\" = 'S1'"), "B7@1");
  struct Esperado {
    const char *campo;
    double despuesDelTraslado, despuesDeLaSalida;
  } fichas[] = {{"Cantidad", 1, 0},           {"Existencia Deposito 2", 0, 0}, {"Existencia Deposito 3", 1, 0},
                {"Número de cargos", 1, 1},   {"Monto cargos", 50, 50},        {"Número de descargos", 1, 2},
                {"Monto descargos", -50, -100}};
  for (const Esperado &e : fichas) EXPECT_DOUBLE_EQ(Campo("S1", e.campo), e.despuesDelTraslado) << e.campo;

  auto salida = Nueva();
  interfaz.Seriales = {{"B7"}};
  Linea(*salida, "S1", -1, 3);
  EXPECT_DOUBLE_EQ(salida->Monto(), -50);
  ASSERT_TRUE(salida->Registrar());
  EXPECT_DOUBLE_EQ(Num("SELECT COUNT(*) FROM TBSERIAL WHERE \"Id\" = 'S1'"), 0);
  for (const Esperado &e : fichas) EXPECT_DOUBLE_EQ(Campo("S1", e.campo), e.despuesDeLaSalida) << e.campo;
}

// A save that fails at any of its steps leaves nothing behind, and the next one gets the number.
class FallaEnPaso : public OperacionesInventario, public ::testing::WithParamInterface<const char *> {};

TEST_P(FallaEnPaso, LeavesNoRowsAndTheNextSaveGetsTheSameNumber) {
  auto op = Nueva();
  interfaz.Seriales = {{"B1"}};
  Linea(*op, "P1", 5, 2);
  Linea(*op, "S1", 1);
  const std::string paso = GetParam();
  op->PasoGrabacion = [paso](const char *nombre) {
    if (paso == nombre) throw ETarsel(QStringLiteral("disco lleno"));
  };
  EXPECT_FALSE(op->Registrar());
  for (const char *tabla : {"TROPINV", "TRIOPINV", "TRSERIAL", "TBSERIAL"}) EXPECT_EQ(datos.Cuenta(tabla), 0) << tabla;
  EXPECT_DOUBLE_EQ(Campo("P1", "Cantidad"), 10);
  EXPECT_DOUBLE_EQ(Campo("P1", "Existencia Deposito 2"), 6);
  EXPECT_DOUBLE_EQ(Campo("P1", "Número de cargos"), 0);
  EXPECT_DOUBLE_EQ(Num("SELECT OPI FROM TBCONTAD"), 1);
  // No entry in the failure log, and the document is kept for another try.
  EXPECT_TRUE(datos.Ini("Fallas de Transacciones", "Errores").isEmpty());
  EXPECT_EQ(op->NumeroItems(), 2);

  op->PasoGrabacion = nullptr;
  ASSERT_TRUE(op->Registrar());
  EXPECT_EQ(Txt("SELECT \"Documento\" FROM TROPINV"), "0000000001");
  EXPECT_DOUBLE_EQ(Campo("P1", "Existencia Deposito 2"), 11);
  EXPECT_DOUBLE_EQ(Num("SELECT COUNT(*) FROM TBSERIAL WHERE \"Serial\" = 'B1'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Pasos, FallaEnPaso,
                         ::testing::Values("seriales", "inventario", "seriales inventario", "confirmar"));

}  // namespace

namespace {

// What the rows could not keep as given is refused with its message before anything is written.
TEST_F(OperacionesInventario, QuantitiesAndTextsBeyondWhatTheRowsKeepAreRefusedWithNothingWritten) {
  struct Caso {
    const char *caso;
    std::function<void(TOperacionesInventario &)> cambiar;
    int numero;
  };
  const Caso casos[] = {
      {"cantidad 1e20", [](TOperacionesInventario &op) { Linea(op, "P1", 1e20, 2); }, 2536},
      {"descripción de 81", [](TOperacionesInventario &op) {
         Linea(op, "P1", 1, 2);
         op.Descripcion = QString(81, QLatin1Char('d'));
       }, 2534},
  };
  for (const Caso &c : casos) {
    auto op = Nueva();
    int numero = 0;
    try {
      c.cambiar(*op);
      op->Registrar();
    } catch (const ETarsel &e) {
      numero = e.Numero();
    }
    EXPECT_EQ(numero, c.numero) << c.caso;
    EXPECT_DOUBLE_EQ(Num("SELECT COUNT(*) FROM TROPINV"), 0) << c.caso;
    EXPECT_DOUBLE_EQ(Num("SELECT COUNT(*) FROM TRIOPINV"), 0) << c.caso;
    EXPECT_DOUBLE_EQ(Campo("P1", "Cantidad"), 10) << c.caso;
    EXPECT_DOUBLE_EQ(Num("SELECT OPI FROM TBCONTAD"), 1) << c.caso;
  }
}

}  // namespace

namespace {

// A quantity that is not a finite number is refused by the line itself, which keeps what it had;
// no zero takes its place on the way to the save.
TEST_F(OperacionesInventario, ALineRefusesAQuantityThatIsNotAFiniteNumber) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double x : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
    auto op = Nueva();
    TItemsOpInv &l = Linea(*op, "P1", -3, 2);
    int numero = 0;
    QString texto;
    try {
      l.AsignarCantidad(x);
    } catch (const ETarsel &e) {
      numero = e.Numero();
      texto = e.Texto();
    }
    EXPECT_EQ(numero, 2535) << x;
    EXPECT_EQ(texto, QString::fromUtf8("El valor de \"Cantidad ingresada\" no es un número válido.")) << x;
    EXPECT_DOUBLE_EQ(l.Cantidad, -3) << x;
    EXPECT_DOUBLE_EQ(op->Monto(), -37.04) << x;  // -37.035 to the cent
  }
}

// What the save could not store as given is refused before anything is written, with its own
// message: a quantity put on a line past its checks, a line that never got its product.
TEST_F(OperacionesInventario, ALineTheSaveCannotStoreIsRefusedWithNothingWritten) {
  struct Caso {
    const char *caso;
    std::function<void(TOperacionesInventario &)> cambiar;
    int numero;
  };
  const Caso casos[] = {
      {"cantidad NaN", [](TOperacionesInventario &op) {
         Linea(op, "P1", 1, 2).Cantidad = std::numeric_limits<double>::quiet_NaN();
       }, 2535},
      {"línea sin producto", [](TOperacionesInventario &op) {
         Linea(op, "P1", 1, 2);
         op.NuevaLinea();
       }, 1167},
  };
  for (const Caso &c : casos) {
    auto op = Nueva();
    c.cambiar(*op);
    int numero = 0;
    try {
      op->Registrar();
    } catch (const ETarsel &e) {
      numero = e.Numero();
    }
    EXPECT_EQ(numero, c.numero) << c.caso;
    EXPECT_EQ(datos.Cuenta("TROPINV"), 0) << c.caso;
    EXPECT_EQ(datos.Cuenta("TRIOPINV"), 0) << c.caso;
    EXPECT_DOUBLE_EQ(Campo("P1", "Existencia Deposito 2"), 6) << c.caso;
    EXPECT_DOUBLE_EQ(Num("SELECT OPI FROM TBCONTAD"), 1) << c.caso;
  }
}

// A save that fails keeps what stopped it for the window, the step's own words included. Its
// rows are all taken back, so nothing is noted for a reorganisation either.
TEST_F(OperacionesInventario, AFailedSaveKeepsWhatStoppedIt) {
  auto op = Nueva();
  Linea(*op, "P1", 5, 2);
  op->PasoGrabacion = [](const char *nombre) {
    if (std::strcmp(nombre, "inventario") == 0) throw ETarsel(QStringLiteral("disco lleno"));
  };
  ASSERT_FALSE(op->Registrar());
  ASSERT_TRUE(op->FallaGrabacion.has_value());
  EXPECT_EQ(op->FallaGrabacion->Numero(), 1091);
  EXPECT_TRUE(op->FallaGrabacion->Texto().startsWith(TextoMensaje(1091)));
  EXPECT_TRUE(op->FallaGrabacion->Texto().endsWith(QStringLiteral("disco lleno")));
  EXPECT_TRUE(plat::IniFile::Load(datos.Control()).keys("Errores").isEmpty());

  op->PasoGrabacion = nullptr;
  ASSERT_TRUE(op->Registrar());
  EXPECT_FALSE(op->FallaGrabacion.has_value());
}

}  // namespace
