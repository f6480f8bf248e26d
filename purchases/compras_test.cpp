// The purchase document on a data folder as a new installation has it (`tarsel CREARDB NR`), its
// rows read back with SQL: the stock, average, current and previous cost a purchase leaves, the
// cost of a product priced in another currency, a second station moving the stock meanwhile, the
// purchase line's cost rules, a return, and a station killed in the middle of a save.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <tuple>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "platform/inifile.h"
#include "purchases/auxiliares_test.h"
#include "purchases/compras.h"
#include "support/hijo_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/carpeta_prueba.h"

namespace {

using tarsel_test::Numero;
using tarsel_test::Columna;
using tarsel_test::Fila;
using tarsel_test::SesionPrueba;
using tarsel_test::DatosMaestros;

// Stands in for the person at the screen. Questions get a fixed answer (the exchange-factor check
// passes, pickers and serial dialogs are declined), while sounds, notices and cost adjustments are
// kept in lists for the tests to read. A test that needs an adjustment accepted sets Aceptar, and
// Responder to edit it.
class TInterfazComprasAnotada : public TInterfazCompras {
 public:
  void Sonido(TSonidoItem s) override { Sonidos << s; }
  bool VerificarFactorCambio(plat::Table *) override { return true; }
  bool SeleccionarDeposito(const std::array<double, 6> &, int, int &) override { return false; }
  bool CapturarSeriales(TDatosSeriales &) override { return false; }
  bool CapturarSerialesCompuesto(TInventarioItem &) override { return false; }
  bool BuscarProducto(plat::Table *, const QString &, const QString &, bool, QString &) override { return false; }
  // Number and text go in together, so the two lists keep the same order and length until a test
  // clears one of them.
  void Avisar(const ETarsel &aviso) override {
    Avisos << aviso.Numero();
    Textos << aviso.Texto();
  }
  QStringList Textos;
  // The copy is taken before Responder runs, so Ajustes holds what the line proposed and not what
  // the answer made of it.
  bool CambiarCosto(TCambioCosto &a) override {
    Ajustes << a;
    if (Responder) Responder(a);
    return Aceptar;
  }
  QList<TSonidoItem> Sonidos;
  QList<int> Avisos;
  QList<TCambioCosto> Ajustes;
  std::function<void(TCambioCosto &)> Responder;
  // With false the line drops the adjustment but still takes the cost that was typed: 45 typed
  // over 40 stays 45.
  bool Aceptar = false;
};

// An invoice as the tests need it: the provider's own number, purchase statistics.
class TCompraPrueba : public TCompras {
 public:
  // The statistics a save adds to are chosen by field name. The cost test reads two of them back:
  // 10 units and an amount of 70 after buying 10 at 7.
  TCompraPrueba() {
    CampoFechaEstadistica = QStringLiteral("Ultima compra");
    CampoNumeroEstadistica = QStringLiteral("Número comprados");
    CampoMontoEstadistica = QStringLiteral("Monto comprado");
  }
  TTransacciones TipoDocumento() const override { return FCM; }
  // Part of the key of the stored rows together with type and provider, so a test that saves a
  // second invoice for PR1 gives it another number first.
  QString NumeroProveedor = QStringLiteral("F-1");

 protected:
  // The user's last document is kept under this name, as the key "Ult_FacturaCompra".
  QString NombreClase() const override { return QStringLiteral("FacturaCompra"); }
  QString PalabraCopias() const override { return QStringLiteral("FacturaC"); }
  // The number comes from the provider's paper, so no counter is taken, unlike the return below.
  bool AsignarNumero() override {
    Numero = NumeroProveedor;
    return true;
  }
};

// A return as the tests need it: numbers from the "DVC" counter, goods going out.
class TDevolucionPrueba : public TCompras {
 public:
  // The direction of the stock movement is set here, not derived from the type: with iuDescargar a
  // line of 5 takes a stock of 10 down to 5.
  TDevolucionPrueba() { InventarioUpdate = iuDescargar; }
  TTransacciones TipoDocumento() const override { return DVC; }

 protected:
  QString NombreClase() const override { return QStringLiteral("DevolucionCompra"); }
  // TomarNumero gives the counter's present value and moves it on: a DVC of 41 numbers the return
  // "0000000041" and leaves 42.
  bool AsignarNumero() override {
    Numero = TomarNumero(ccDVC);
    return true;
  }
};

// What another station does to a product's stock: adds `cantidad` under the record's lock.
void SumarExistencia(const QString &carpeta, const QString &codigo, double cantidad) {
  plat::Table t;
  // A failed ASSERT leaves this function alone and the caller carries on, so the stock test checks
  // the resulting quantity itself.
  ASSERT_TRUE(AbrirTabla(t, carpeta, "TBINVENT", QString()));
  ASSERT_TRUE(t.findKey({codigo}));
  t.edit();
  // Read after edit(), so the sum starts from the value held under the lock. The total and
  // warehouse 1 move by the same amount, since all of this stock lies in that warehouse.
  t.field("Cantidad").setFloat(t.field("Cantidad").asFloat() + cantidad);
  t.field("Existencia Deposito 1").setFloat(t.field("Existencia Deposito 1").asFloat() + cantidad);
  t.post();
  t.close();
}

// The expected figures of the tests are worked out from these rows, so a change here moves them
// too. Costs are stored in the product's own currency and multiplied by its factor for the
// document: U1 at 10 with factor 4 shows as 40.
void PrepararDatosCompras(const QString &carpeta) {
  Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
  Fila(carpeta, "TBMONEDA", {{"Id", "US"}, {"Nombre", "Dólar"}, {"Factor cambio", 4.0}, {"Moneda principal", false}});
  Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
  Fila(carpeta, "TBPROVEE", {{"Id", "PR1"}, {"Nombre", "Proveedor Uno"}, {"Denominación fiscal", "NA"}});
  // Stored as a percentage; the document turns it into the fraction 0.03.
  Fila(carpeta, "TBPROVEE", {{"Id", "PR2"}, {"Nombre", "Proveedor Dos"}, {"% Retención", 3}});
  // The fields come by value because the defaults are added to the map. A type or currency the
  // caller gave is kept; otherwise the product is of type "P" and priced in "BS".
  auto producto = [&](const QString &id, QVariantMap campos) {
    campos.insert("Id", id);
    campos.insert("Tipo", campos.value("Tipo", "P"));
    campos.insert("Categoría", "GEN");
    if (!campos.contains("Moneda")) campos.insert("Moneda", "BS");
    campos.insert("Descripción", QStringLiteral("Producto ") + id);
    campos.insert("Impuesto", 0);
    campos.insert("Cantidad máxima", 1000);
    Fila(carpeta, "TBINVENT", campos);
  };
  // Stock 10 at an average of 5.00; the current cost 5.50.
  producto("P1", {{"Cantidad", 10}, {"Existencia Deposito 1", 10}, {"Costo promedio", 5}, {"Costo actual", 5.5},
                  {"Costo anterior", 4}, {"Precio máximo", 9}, {"Precio oferta", 8}, {"Precio mayor", 7},
                  {"Precio mínimo", 6}});
  // Priced in a currency of factor 4: its costs are in that currency.
  producto("U1", {{"Moneda", "US"}, {"Costo actual", 10}, {"Costo promedio", 10}, {"Precio máximo", 15}});
  // SV and K1 exist to be refused by a purchase line; S1 and S2 are two serialised products, so
  // that serials can be tested across two lines of one document.
  producto("SV", {{"Tipo", "S"}});
  producto("S1", {{"Serial", "T"}, {"Costo actual", 50}});
  producto("S2", {{"Serial", "T"}, {"Costo actual", 50}});
  producto("K1", {{"Compuesto", "T"}});
}

class Compras : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    PrepararDatosCompras(carpeta);
  }

  // Gives a started document of the wanted class with its provider in place. It belongs to the
  // test body, so it is gone before the fixture's members it points to.
  template <class T = TCompraPrueba>
  std::unique_ptr<T> Nueva(const QString &proveedor = "PR1") {
    auto c = std::make_unique<T>();
    // Set before the tables are opened and the document started, because a notice raised at the
    // start, such as 1156 after a failed save, has to reach the list.
    c->Interfaz = &interfaz;
    EXPECT_TRUE(c->AbrirTablas(carpeta));
    c->NuevoDocumento();
    c->AsignarProveedor(proveedor);
    return c;
  }
  // The code goes first, since it brings the product's data and cost; the cost given last then
  // replaces the one the product proposed. The reference must stay good while further lines are
  // added: the warehouse test still reads its first line after adding a second.
  static TInventarioItemCompra &Linea(TCompras &c, const QString &codigo, double cantidad, double costo) {
    TInventarioItemCompra &l = c.AgregarLinea();
    l.AsignarCodigo(codigo);
    l.AsignarCantidad(cantidad);
    l.AsignarPrecio(costo);
    return l;
  }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }
  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  // Takes the field's name as the program writes it and turns it into the stored column name
  // before asking SQL, so the value comes from the database and not from a table object the
  // document holds.
  double Producto(const char *campo, const char *id = "P1") const {
    return Num(QStringLiteral("SELECT \"%1\" FROM TBINVENT WHERE Id = '%2'")
                   .arg(NombreCampoAlmacenado(QString::fromUtf8(campo)), QString::fromUtf8(id)));
  }

  // Declared first and so destroyed last: the data folder outlives the installed context and the
  // interface.
  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazComprasAnotada interfaz;
};

// ---- Stock and costs ------------------------------------------------------------------------

struct CasoCosto {
  const char *nombre;
  double prorrateo;
  double promedio, actual;
};
// Both cases buy 10 at 7 on a stock of 10 at 5: the average is (10 x 5 + 10 x 7) / 20 = 6.00. The
// current cost is 7 times the share, 7.00 or 7 x 0.9 = 6.30.
const CasoCosto kCasosCosto[] = {
    {"sin prorrateo", 1.0, 6.00, 7.00},
    // A document discount and freight that leave 0.9 of each line's cost: the current cost
    // follows, the average keeps the line's own cost.
    {"prorrateo 0.9", 0.9, 6.00, 6.30},
};

class CostosCompra : public Compras, public ::testing::WithParamInterface<CasoCosto> {};

TEST_P(CostosCompra, StockAverageCurrentAndPreviousCostOfAPurchase) {
  const CasoCosto &caso = GetParam();
  auto c = Nueva();
  Linea(*c, "P1", 10, 7);
  c->FactorProrrateo = caso.prorrateo;
  // This helper answers 0 for a saved document and the message number for a refused one, where the
  // method of the same name raises.
  ASSERT_EQ(Registrar(*c), 0);
  EXPECT_EQ(Producto("Cantidad"), 20);
  EXPECT_EQ(Producto("Existencia Deposito 1"), 20);
  EXPECT_NEAR(Producto("Costo promedio"), caso.promedio, 1e-9);
  EXPECT_NEAR(Producto("Costo actual"), caso.actual, 1e-9);
  EXPECT_EQ(Producto("Costo anterior"), 5.5);  // the current cost when the line was entered
  EXPECT_EQ(Producto("Precio máximo"), 9);     // no adjustment: the prices stay
  EXPECT_EQ(Producto("Número comprados"), 10);
  // 10 x 7 in both cases: the statistic counts the line's own cost, without the share of discount
  // and freight.
  EXPECT_EQ(Producto("Monto comprado"), 70);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS WHERE Documento = 'F-1' AND \"Tipo documento\" = 'FCM' AND "
                "Proveedor = 'PR1' AND Status = 'R'"),
            1);
  EXPECT_EQ(Num("SELECT Costo FROM TRICMPS WHERE Documento = 'F-1' AND Orden = 1"), 7);
  // The row keeps the previous cost for the whole quantity, 5.5 x 10 = 55, while Costo beside it
  // is per unit. Loading the line back has to divide by the stored quantity.
  EXPECT_EQ(Num("SELECT \"Costo Anterior\" FROM TRICMPS WHERE Documento = 'F-1' AND Orden = 1"), 55);
}
// Test names may not hold spaces, so the label is picked from the first letter of the case's name.
// Names must also differ, so a third case needs a branch of its own here.
INSTANTIATE_TEST_SUITE_P(Compras, CostosCompra, ::testing::ValuesIn(kCasosCosto),
                         [](const auto &i) { return std::string(i.param.nombre[0] == 's' ? "SinProrrateo" : "Prorrateo"); });

// The cost typed in the document's currency is divided by the factor when it is stored: 40 / 4 =
// 10. The maximum price makes the trip out and back, 15 to 60 to 15, and must come out unchanged.
TEST_F(Compras, AProductInACurrencyOfFactorFourBoughtAtFortyCostsTen) {
  auto c = Nueva();
  TInventarioItemCompra &l = Linea(*c, "U1", 1, 40);
  EXPECT_EQ(l.Precio, 40);
  EXPECT_EQ(l.PrecioMaximoNuevo(), 60);  // 15 in its own currency, shown in the document's
  ASSERT_EQ(Registrar(*c), 0);
  EXPECT_NEAR(Producto("Costo actual", "U1"), 10.00, 1e-9);
  EXPECT_NEAR(Producto("Costo promedio", "U1"), 10.00, 1e-9);
  EXPECT_EQ(Producto("Precio máximo", "U1"), 15);
}

// With nothing in stock there is nothing to weigh, so the average becomes the new current cost,
// share included: 48 x 0.5 / 4 = 6. This differs from P1, whose average leaves the share out.
TEST_F(Compras, NoStockBeforeMakesTheAverageTheNewCost) {
  auto c = Nueva();
  Linea(*c, "U1", 2, 48);
  c->FactorProrrateo = 0.5;
  ASSERT_EQ(Registrar(*c), 0);
  EXPECT_NEAR(Producto("Costo promedio", "U1"), 6.00, 1e-9);
  EXPECT_NEAR(Producto("Costo actual", "U1"), 6.00, 1e-9);
}

// A second station adds 5 to the stock after the line was loaded: the average takes the 15
// found under the save's lock above and below the line, (15 x 5 + 10 x 7) / 25.
TEST_F(Compras, AnotherStationMovingTheStockMeanwhileChangesNothingInHowTheAverageIsComputed) {
  // The line is loaded while the stock is still 10; the other station moves it afterwards, which
  // is the order this test depends on.
  auto c = Nueva();
  Linea(*c, "P1", 10, 7);
  QProcess otra;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TARSEL_HIJO_EXISTENCIA", carpeta);
  otra.setProcessEnvironment(env);
  otra.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Runs this same test program again with the filter on the child test alone; the environment
  // variable hands it the data folder.
  otra.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HijoCompras.SumaExistencia"});
  ASSERT_TRUE(otra.waitForFinished(60000));
  ASSERT_EQ(otra.exitCode(), 0);
  // A skipped child also exits with 0, so the exit code does not prove that the stock moved; this
  // does.
  ASSERT_EQ(Producto("Cantidad"), 15);
  ASSERT_EQ(Registrar(*c), 0);
  EXPECT_EQ(Producto("Cantidad"), 25);
  // 145 / 25 = 5.8. A stale 10 above the line alone would give 120 / 25 = 4.8, and on both sides
  // 120 / 20 = 6.
  EXPECT_NEAR(Producto("Costo promedio"), (15 * 5.0 + 10 * 7.0) / 25, 1e-9);
}

TEST_F(Compras, AReturnTakesGoodsOutAndLeavesCostsAndPricesAsTheyAre) {
  ASSERT_TRUE(datos.Sql("UPDATE TBCONTAD SET DVC = 41"));
  auto d = Nueva<TDevolucionPrueba>();
  Linea(*d, "P1", 5, 7);
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_EQ(d->Numero, "0000000041");
  EXPECT_EQ(Num("SELECT DVC FROM TBCONTAD"), 42);
  EXPECT_EQ(Producto("Cantidad"), 5);
  EXPECT_EQ(Producto("Existencia Deposito 1"), 5);
  EXPECT_EQ(Producto("Costo promedio"), 5);
  EXPECT_EQ(Producto("Costo actual"), 5.5);
  EXPECT_EQ(Producto("Costo anterior"), 4);
}

TEST_F(Compras, APendingSaveMovesNoStock) {
  auto c = Nueva();
  Linea(*c, "P1", 10, 7);
  ASSERT_TRUE(c->RegistrarPendiente());
  // The line is stored with status "T" although product quantity and cost stay untouched.
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRICMPS WHERE Status = 'T'"), 1);
  EXPECT_EQ(Producto("Cantidad"), 10);
  EXPECT_EQ(Producto("Costo actual"), 5.5);
}

// A pending invoice loaded back and registered replaces its own header and lines, and only
// then moves stock.
TEST_F(Compras, AReopenedPendingInvoiceRegisteredReplacesItsRows) {
  auto c = Nueva();
  Linea(*c, "P1", 3, 7);
  Linea(*c, "U1", 1, 40);
  ASSERT_TRUE(c->RegistrarPendiente());
  auto d = Nueva();
  // Makes the new document take the place of the stored one, so its save removes the old rows
  // instead of adding to them.
  d->Reabrir("F-1", FCM);
  plat::Table lineas;
  ASSERT_TRUE(AbrirTabla(lineas, carpeta, "TRICMPS", QString()));
  ASSERT_TRUE(lineas.findKey({"F-1", "FCM", "PR1", 1}));
  // Only the first of the two stored lines is taken over. U1 is left behind on purpose, to show
  // that a dropped line disappears from the tables.
  TInventarioItemCompra &l = d->AgregarLinea();
  ASSERT_TRUE(l.CargarDeLineaCompra(lineas));
  EXPECT_TRUE(l.DocumentoOrigen.isEmpty());  // a pending row names no source
  EXPECT_EQ(l.Cantidad, 3);
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_EQ(Col("SELECT Status FROM TRCMPS"), QStringList{"R"});
  EXPECT_EQ(Col("SELECT \"Id Producto\" || ':' || Status FROM TRICMPS"), QStringList{"P1:R"});
  // 10 + 3: the stock moves once, at the registration, since the pending save had added nothing.
  EXPECT_EQ(Producto("Cantidad"), 13);
  EXPECT_EQ(Producto("Cantidad", "U1"), 0);
}

TEST_F(Compras, TheLastDocumentOfTheUserIsNumberTypeAndProvider) {
  auto c = Nueva();
  Linea(*c, "P1", 1, 7);
  ASSERT_EQ(Registrar(*c), 0);
  EXPECT_EQ(c->Copias, 1);  // none configured
  c.reset();
  EXPECT_EQ(datos.Ini("ANA", "Ult_FacturaCompra"), "F-1,FCM,PR1");
  // Written before the next document is created, because the copies are read when its tables are
  // opened.
  plat::IniFile::Write(datos.Control(), QString::fromUtf8("Configuración"), "Copias_FacturaC", "3");
  auto otra = Nueva();
  EXPECT_EQ(otra->Copias, 3);
  // A last document exists, but its type must also be among those the document may reprint.
  EXPECT_FALSE(otra->PermiteReimprimirDocumento());
  otra->TiposReimprimibles = {FCM};
  EXPECT_TRUE(otra->PermiteReimprimirDocumento());
  EXPECT_EQ(otra->UltimoDocumento, "F-1");
  EXPECT_EQ(otra->UltimoTipo, FCM);
  EXPECT_EQ(otra->UltimoProveedor, "PR1");
}

TEST_F(Compras, SerialsComeIntoStockAndOnesAlreadyThereStopTheSave) {
  auto serializada = [](TCompras &c, const char *codigo, const QString &serial) {
    TInventarioItemCompra &l = Linea(c, codigo, 1, 50);
    EXPECT_TRUE(l.OpcionesItem & oiSerializado);
    // Placed on the line directly, because the serial dialog of the test interface declines. One
    // serial for a quantity of 1.
    l.Seriales = std::make_unique<QStringList>(QStringList{serial});
  };
  auto c = Nueva();
  serializada(*c, "S1", "A-1");
  ASSERT_EQ(Registrar(*c), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TBSERIAL WHERE Id = 'S1' AND Serial = 'A-1'"), 1);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRSERIAL WHERE Documento = 'F-1' AND \"Tipo documento\" = 'FCM' AND "
                "Proveedor = 'PR1' AND Orden = 1 AND Serial = 'A-1' AND Status = 'R'"),
            1);
  // One serial reached the stock through a purchase and this one is put there by hand; both must
  // be found.
  Fila(carpeta, "TBSERIAL", {{"Id", "S2"}, {"Serial", "B-1"}, {"Depósito", 1}});
  interfaz.Avisos.clear();
  auto d = Nueva();
  d->NumeroProveedor = "F-2";
  serializada(*d, "S1", "A-1");
  serializada(*d, "S2", "B-1");
  EXPECT_EQ(Registrar(*d), 1120);
  // One notice for each of the two serials: the check goes through both lines before the save is
  // refused with 1120, so the person sees the whole list at once.
  EXPECT_EQ(interfaz.Avisos.count(1143), 2);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS WHERE Documento = 'F-2'"), 0);
}

// ---- Provider, totals, validation ----------------------------------------------------------

TEST_F(Compras, ProviderRules) {
  auto c = Nueva();
  EXPECT_THROW(c->AsignarProveedor("NADIE"), ETarsel);
  Linea(*c, "P1", 2, 7);
  c->AsignarProveedor("PR1");  // the same provider keeps the lines
  EXPECT_EQ(c->Lineas.size(), 1);
  // Changing the provider empties the document, so the line has to be entered again before the
  // retention is checked: 70 x 0.03 = 2.1.
  c->AsignarProveedor("PR2");  // another one starts over
  EXPECT_EQ(c->Lineas.size(), 0);
  EXPECT_EQ(c->NombreProveedor, "Proveedor Dos");
  EXPECT_DOUBLE_EQ(c->PorcRetencion, 0.03);
  Linea(*c, "P1", 10, 7);
  EXPECT_EQ(c->TotalItems(), 70);
  EXPECT_EQ(c->Retencion(), 2.1);
}

TEST_F(Compras, ValidationAndGuardedTotals) {
  auto c = Nueva();
  // Gives the number of the refusal, or 0 when the validation passes.
  auto motivo = [&] {
    try {
      c->Validar();
    } catch (const ETarsel &e) {
      return e.Numero();
    }
    return 0;
  };
  // The provider is set here, so 1035 comes from the missing line; the blank line added next
  // changes the reason to 1104.
  EXPECT_EQ(motivo(), 1035);
  c->AgregarLinea();
  EXPECT_EQ(motivo(), 1104);
  // A freight without items: no division by an items total of 0.
  c->Flete = 10;
  EXPECT_EQ(c->TotalFactura(), 10);
  EXPECT_EQ(c->Impuesto(), 0);
  EXPECT_EQ(c->ImpuestoFiscal(), 0);
  EXPECT_EQ(c->PorcImpuestoABaseImponible(), 0);
  auto v = Nueva();
  // The line itself is valid, so the validation gets as far as the total and refuses that.
  Linea(*v, "P1", 1, 0);
  try {
    v->Validar();
    FAIL() << "a total of 0 passed";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 1128);
  }
}

TEST_F(Compras, DueDateAndWarehouse) {
  auto c = Nueva();
  // The hour matters: the due date below falls at midnight, 9 days and 14 hours after this.
  // Expecting 10 shows that calendar dates are counted, not elapsed time.
  c->Emision = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
  c->AsignarDiasDeVencimiento(30);
  EXPECT_EQ(c->FechaVencimiento().date(), QDate(2026, 3, 31));
  c->AsignarDiasDeVencimiento(-5);  // ignored
  EXPECT_EQ(c->DiasDeVencimiento(), 30);
  c->AsignarFechaVencimiento(QDateTime(QDate(2026, 3, 11), QTime()));
  EXPECT_EQ(c->DiasDeVencimiento(), 10);
  c->AsignarFechaVencimiento(QDateTime(QDate(2026, 2, 1), QTime()));  // before the emission: no change
  EXPECT_EQ(c->DiasDeVencimiento(), 10);
  TInventarioItemCompra &a = Linea(*c, "P1", 1, 7);
  TInventarioItemCompra &b = Linea(*c, "U1", 1, 40);
  // Line b has left the document's warehouse, so the change to 3 carries a along, leaves b at 2
  // and applies to lines added later.
  b.Deposito = 2;
  c->AsignarDeposito(3);
  EXPECT_EQ(a.Deposito, 3);
  EXPECT_EQ(b.Deposito, 2);
  EXPECT_EQ(c->AgregarLinea().Deposito, 3);
}

// ---- The line -------------------------------------------------------------------------------

TEST_F(Compras, APurchaseLineRefusesServicesAndComposites) {
  auto c = Nueva();
  for (const char *codigo : {"SV", "K1"}) {
    TInventarioItemCompra &l = c->AgregarLinea();
    try {
      // Whether the refusal is raised or silent is left open; what counts is that the line ends
      // without a code.
      l.AsignarCodigo(codigo);
    } catch (const std::exception &) {
    }
    EXPECT_TRUE(l.Codigo.isEmpty()) << codigo;
  }
}

struct CasoPrecio {
  double costo;
  // Whether the warning sound is heard. It goes with a cost below 40, also when that cost is then
  // refused, as with -1.
  bool pita;
  int error;  // 0 taken
  double queda;
  bool ajuste;
};
// Product cost 10 in a currency of factor 4: 40 in the document's currency.
const CasoPrecio kCasosPrecio[] = {
    {40, false, 0, 40, false},
    {45, false, 0, 45, true},
    {39, true, 0, 39, true},
    {0, true, 0, 0, true},
    {-1, true, 256, 40, false},
};

TEST_F(Compras, ACostBelowTheCurrentCostBeepsAndAChangedCostOpensTheAdjustment) {
  for (const CasoPrecio &caso : kCasosPrecio) {
    SCOPED_TRACE(caso.costo);
    interfaz.Sonidos.clear();
    interfaz.Ajustes.clear();
    auto c = Nueva();
    TInventarioItemCompra &l = c->AgregarLinea();
    l.OpcionesItem |= oiAjustarPrecios;
    l.AsignarCodigo("U1");
    // Cleared a second time so that a sound made while the product was loaded is not taken for one
    // about the cost.
    interfaz.Sonidos.clear();
    int error = 0;
    try {
      l.AsignarPrecio(caso.costo);
    } catch (const ETarsel &e) {
      error = e.Numero();
    }
    EXPECT_EQ(interfaz.Sonidos.contains(TSonidoItem::Informacion), caso.pita);
    EXPECT_EQ(error, caso.error);
    EXPECT_EQ(l.Precio, caso.queda);
    ASSERT_EQ(interfaz.Ajustes.size(), caso.ajuste ? 1 : 0);
    if (caso.ajuste) {
      // The adjustment gets its costs in the document's currency: the old one is 10 x 4 = 40, not
      // the stored 10.
      EXPECT_EQ(interfaz.Ajustes[0].PCostoViejo, 40);
      EXPECT_EQ(interfaz.Ajustes[0].PCostoNuevo, caso.costo);
      EXPECT_TRUE(interfaz.Ajustes[0].AplicarMonedaExtranjera);
    }
  }
}

TEST_F(Compras, AnAcceptedAdjustmentGivesTheCostAndTheNewPricesThePurchaseStores) {
  auto c = Nueva();
  TInventarioItemCompra &l = c->AgregarLinea();
  l.OpcionesItem |= oiAjustarPrecios;
  l.AsignarCodigo("P1");
  interfaz.Aceptar = true;
  // The cost is set before the margins are applied, because the new prices are worked out over it:
  // 12.345678 x 9 / 5.5 gives about 20.20. The 11 typed below merely opens the adjustment.
  interfaz.Responder = [](TCambioCosto &a) {
    a.Mostrar();
    a.AsignarCosto(12.345678);
    a.UsarMargenesAnteriores();
  };
  l.AsignarPrecio(11);
  EXPECT_EQ(l.Precio, 12.345678);
  // The máximo had 9 over 5.5: the same margin over the new cost, 12.345678 x 9 / 5.5.
  EXPECT_NEAR(l.PrecioMaximoNuevo(), 12.345678 * 9 / 5.5, 1e-9);
  // The cost shown with two decimals typed again keeps the hidden ones.
  interfaz.Aceptar = false;
  l.AsignarPrecio(12.35);
  EXPECT_EQ(l.Precio, 12.345678);
  l.AsignarPrecio(12.3457);  // the same at four decimals
  EXPECT_EQ(l.Precio, 12.345678);
  // 12.345678 rounds to 12.35, not 12.34, so this is a different cost and replaces the hidden
  // decimals.
  l.AsignarPrecio(12.34);
  EXPECT_EQ(l.Precio, 12.34);
  l.Cantidad = 1;
  ASSERT_EQ(Registrar(*c), 0);
  EXPECT_NEAR(Producto("Precio máximo"), l.PrecioMaximoNuevo(), 1e-9);
}

// A line loaded back from a stored one takes its cost over the stored quantity, also when part
// of it was returned since.
TEST_F(Compras, ALineLoadedFromAStoredRowTakesItsCostOverTheStoredQuantity) {
  auto c = Nueva();
  Linea(*c, "P1", 10, 7);
  ASSERT_EQ(Registrar(*c), 0);
  // Sets the returned part directly in the row, leaving 10 - 4 = 6 to load.
  ASSERT_TRUE(datos.Sql("UPDATE TRICMPS SET \"Cantidad devuelta\" = 4"));
  auto d = Nueva<TDevolucionPrueba>();
  plat::Table lineas;
  ASSERT_TRUE(AbrirTabla(lineas, carpeta, "TRICMPS", QString()));
  ASSERT_TRUE(lineas.findKey({"F-1", "FCM", "PR1", 1}));
  TInventarioItemCompra &l = d->AgregarLinea();
  ASSERT_TRUE(l.CargarDeLineaCompra(lineas));
  EXPECT_EQ(l.Cantidad, 6);
  EXPECT_EQ(l.CantidadLimite, 6);  // what is left to return, no more
  // 55 over the 10 stored units. Dividing by the 6 that are left would give about 9.17.
  EXPECT_DOUBLE_EQ(l.CostoActual, 5.5);
  EXPECT_EQ(l.Precio, 7);
  EXPECT_EQ(l.DocumentoOrigen, "F-1");
  // Fully returned: nothing loads, nothing divides by zero.
  ASSERT_TRUE(datos.Sql("UPDATE TRICMPS SET \"Cantidad devuelta\" = 10"));
  // The row was changed by SQL behind the open table, so it is read again and found again before
  // loading.
  lineas.refresh();
  ASSERT_TRUE(lineas.findKey({"F-1", "FCM", "PR1", 1}));
  TInventarioItemCompra &m = d->AgregarLinea();
  ASSERT_TRUE(m.CargarDeLineaCompra(lineas));
  EXPECT_EQ(m.Cantidad, 0);
  EXPECT_DOUBLE_EQ(m.CostoActual, 5.5);
}

// A return loaded from an invoice: a partial return counts what went back and leaves the
// invoice as it was; returning the rest marks the line and the invoice "D".
TEST_F(Compras, AReturnMarksTheInvoiceLinesAndHeaderItReturnsInFull) {
  auto c = Nueva();
  Linea(*c, "P1", 10, 7);
  ASSERT_EQ(Registrar(*c), 0);
  // Two returns in a row against the same invoice: 4 leaves it "R" with 4 counted, then 6 brings
  // the count to 10 and turns line and header to "D".
  for (const auto &[cantidad, devuelta, linea, encabezado] :
       {std::tuple{4.0, 4.0, "R", "R"}, std::tuple{6.0, 10.0, "D", "D"}}) {
    SCOPED_TRACE(cantidad);
    auto d = Nueva<TDevolucionPrueba>();
    // Invoices and returns share the same tables here, so the document's own tables serve as the
    // source. That is also why the queries below ask for type "FCM".
    d->TablaOrigen = d->TablaTransa;
    d->TablaItemsOrigen = d->TablaItems;
    ASSERT_TRUE(d->TablaItems->findKey({"F-1", "FCM", "PR1", 1}));
    TInventarioItemCompra &l = d->AgregarLinea();
    ASSERT_TRUE(l.CargarDeLineaCompra(*d->TablaItems));
    l.AsignarCantidad(cantidad);
    // Names the header that has to follow its lines; loading the line by hand as above does not go
    // through CargarDocumento.
    d->AgregarOrigen("F-1", FCM);
    ASSERT_EQ(Registrar(*d), 0);
    EXPECT_EQ(Num("SELECT \"Cantidad devuelta\" FROM TRICMPS WHERE Documento = 'F-1' AND \"Tipo documento\" = 'FCM'"),
              devuelta);
    EXPECT_EQ(Col("SELECT Status FROM TRICMPS WHERE Documento = 'F-1' AND \"Tipo documento\" = 'FCM'"), QStringList{linea});
    EXPECT_EQ(Col("SELECT Status FROM TRCMPS WHERE Documento = 'F-1' AND \"Tipo documento\" = 'FCM'"),
              QStringList{encabezado});
  }
  // 10 + 10 - 4 - 6: both returns took their goods out.
  EXPECT_EQ(Producto("Cantidad"), 10);
}

// ---- Failures -------------------------------------------------------------------------------

TEST_F(Compras, AFailureHalfWayLeavesNothingAndIsLogged) {
  auto c = Nueva();
  Linea(*c, "P1", 10, 7);
  // The save calls this hook with the name of each step it reaches; raising from it stands for a
  // failure at that step.
  c->PasoGrabacion = [](const char *p) {
    if (QByteArray(p) == "seriales inventario") throw ETarsel("falla de prueba");
  };
  // The person is told what failed, not only that the save did.
  try {
    // The method is called instead of the helper because the text of the error is wanted as well
    // as its number.
    c->Registrar();
    ADD_FAILURE() << "saved";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 1091);
    EXPECT_TRUE(e.Texto().contains("falla de prueba")) << e.Texto().toStdString();
  }
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS"), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRICMPS"), 0);
  EXPECT_EQ(Producto("Cantidad"), 10);
  EXPECT_EQ(Producto("Costo actual"), 5.5);
  EXPECT_EQ(datos.Ini("Fallas de Transacciones", "Errores"), "SI");
  QFile control(datos.Control());
  ASSERT_TRUE(control.open(QIODevice::ReadOnly));
  const QString texto = QString::fromUtf8(control.readAll());
  // The log keeps the words of the failed step itself, under a key of "ID" followed by digits and
  // dots.
  EXPECT_TRUE(texto.contains(QRegularExpression("\\[Errores\\]\\s*\\nID[0-9.]+=falla de prueba"))) << texto.toStdString();
  interfaz.Avisos.clear();
  // The failure is told again when the next document is started, not just at the moment it
  // happened.
  auto siguiente = Nueva();
  EXPECT_TRUE(interfaz.Avisos.contains(1156));
}

// A station killed anywhere inside its save: none of its rows, no stock or cost change, the
// counter as it was.
TEST_F(Compras, AStationKilledInTheMiddleOfASaveLeavesNothing) {
  // A known counter value, so that a number taken by the interrupted save and not given back would
  // show as 42.
  ASSERT_TRUE(datos.Sql("UPDATE TBCONTAD SET DVC = 41"));
  for (const char *paso : {"encabezado", "items", "inventario", "seriales inventario", "confirmar"}) {
    SCOPED_TRACE(paso);
    plat::Database::Release(carpeta);
    const QString listo = QDir(carpeta).filePath("listo");
    // A marker left by the previous step would be taken for the new child's, and the child would
    // be killed before reaching its step.
    QFile::remove(listo);
    QProcess hijo;
    tarsel_test::IniciarHijo(
        hijo, "HijoCompras.Detenido",
        {{"TARSEL_HIJO_DETENIDO", carpeta}, {"TARSEL_HIJO_PASO", paso}, {"TARSEL_HIJO_LISTO", listo}});
    ASSERT_TRUE(tarsel_test::EsperarAviso(hijo, listo)) << "the child did not reach the step";
    ::kill(static_cast<pid_t>(hijo.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the child undoes nothing itself. Waiting for its end makes sure
    // it no longer holds the database when the rows are read.
    hijo.waitForFinished();
    for (const char *tabla : {"TRCMPS", "TRICMPS", "TRSERIAL"})
      EXPECT_EQ(Num(QString("SELECT COUNT(*) FROM ") + tabla), 0);
    EXPECT_EQ(Producto("Cantidad"), 10);
    EXPECT_EQ(Producto("Costo promedio"), 5);
    EXPECT_EQ(Producto("Costo actual"), 5.5);
    EXPECT_EQ(Num("SELECT DVC FROM TBCONTAD"), 41);
    EXPECT_EQ(plat::Database::IntegrityCheck(carpeta), "ok");
  }
}

// The child of the test above: a return that stops for good at a step.
TEST(HijoCompras, Detenido) {
  // In a normal run the variable is not set and the test is skipped. It stands outside the fixture
  // because it must work on the parent's data folder, not prepare one.
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_DETENIDO");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  contexto->RutaDatos = carpeta;
  TInterfazComprasAnotada interfaz;
  TDevolucionPrueba d;
  d.Interfaz = &interfaz;
  ASSERT_TRUE(d.AbrirTablas(carpeta));
  d.NuevoDocumento();
  d.AsignarProveedor("PR1");
  TInventarioItemCompra &l = d.AgregarLinea();
  l.AsignarCodigo("P1");
  l.AsignarCantidad(2);
  l.AsignarPrecio(7);
  const QByteArray paso = qgetenv("TARSEL_HIJO_PASO");
  // Steps other than the wanted one pass straight through. At the wanted one an empty file tells
  // the parent, and the endless sleep holds the save open until the process is killed.
  d.PasoGrabacion = [paso](const char *p) {
    if (QByteArray(p) != paso) return;
    QFile f(qEnvironmentVariable("TARSEL_HIJO_LISTO"));
    f.open(QIODevice::WriteOnly);
    f.close();
    for (;;) QThread::sleep(1);
  };
  d.Registrar();
  // Reached when no step carried the wanted name, for instance after a step was renamed in the
  // save but not in the parent's list.
  ADD_FAILURE() << "the save was not stopped";
}

// The other station of the stock test: adds 5 to P1.
TEST(HijoCompras, SumaExistencia) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_EXISTENCIA");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  contexto->RutaDatos = carpeta;
  // Takes P1 from 10 to 15, the figure the parent checks before it saves its own purchase.
  SumarExistencia(carpeta, "P1", 5);
}

}  // namespace
