// The till's invoice on a new installation's data folder, read back with SQL: the change taken
// off the cash, the payments it refuses (nothing written, no number drawn), the pending sale and
// the shared invoice counter.
#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "platform/inifile.h"
#include "sales/punto_venta.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"

namespace {

// Answers for the person at the till without opening a dialog: the exchange rate and the customer
// are accepted, while choosing a deposit, capturing serials or searching for a product is refused.
// A test sale must therefore need none of those three. Notices are kept by number instead of being
// shown.
class TInterfazPrueba : public TInterfazVentas {
 public:
  void Sonido(TSonidoItem) override {}
  bool VerificarFactorCambio(plat::Table *) override { return true; }
  bool SeleccionarDeposito(const std::array<double, 6> &, int, int &) override { return false; }
  bool CapturarSeriales(TDatosSeriales &) override { return false; }
  bool CapturarSerialesCompuesto(TInventarioItem &) override { return false; }
  bool BuscarProducto(plat::Table *, const QString &, const QString &, bool, QString &) override { return false; }
  void Avisar(const ETarsel &aviso) override { Avisos << aviso.Numero(); }
  bool AutorizarCliente() override { return true; }
  QList<int> Avisos;
};

// GoogleTest builds a new fixture for each test, so rows, counters and `gavetas` don't carry over
// from one test to the next. The sales hold a pointer to `interfaz`, and some drawer callbacks
// capture `this`, so a sale must be destroyed before the fixture; a local `unique_ptr` in the test
// body ensures it.
class PuntoVenta : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    contexto->RutaDatos = carpeta;
    contexto->PausaReintentoMs = 2;
    // This code is also the section under which the user's last document is looked up in the first
    // test.
    contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    Fila("TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila("TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
    Fila("TBVENDED", {{"Id", "V1"}, {"Nombre", "Vendedor Uno"}});
    Fila("TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
    Producto("P1", 50, 16);    // 58.00 with its tax
    Producto("P2", 29.4, 0);   // 29.40
  }
  // Appends one row, opening the table just for it. The map is walked in key order, not in the
  // order written by the caller, so no field may depend on another being set first. A failed
  // ASSERT ends only this helper, but when it is called from SetUp GoogleTest then skips the test
  // body.
  void Fila(const QString &tabla, const QVariantMap &campos) {
    plat::Table t;
    ASSERT_TRUE(AbrirTabla(t, carpeta, tabla, QString()));
    t.append();
    for (auto it = campos.begin(); it != campos.end(); ++it) t.field(NombreCampoAlmacenado(it.key())).setValue(it.value());
    t.post();
  }
  // The exempt flag follows from a rate of 0. The 100 units are entered both as the total and in
  // deposit 1, so the two quantities agree; selling one unit leaves 99.
  void Producto(const QString &id, double precio, double impuesto) {
    Fila("TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                      {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", precio},
                      {"Costo actual", 10}, {"Costo promedio", 10}, {"Impuesto", impuesto},
                      {"Exento de Impuesto", impuesto == 0}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  }
  // The sale of 87.40: one P1 and one P2.
  std::unique_ptr<TPuntodeVenta> Venta(bool segunda = true) {
    auto v = std::make_unique<TPuntodeVenta>();
    v->Interfaz = &interfaz;
    v->Gaveta = [this] { ++gavetas; };
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns the sale.
    EXPECT_TRUE(v->AbrirTablas(carpeta));
    v->NuevoDocumento();
    v->AsignarCliente("CN1");
    v->AsignarVendedor("V1");
    v->AgregarLinea().AsignarCodigo("P1");
    if (segunda) v->AgregarLinea().AsignarCodigo("P2");
    return v;
  }
  // First column of each row, as text. A failed query gives an empty list, just like one without
  // rows. Tests join several columns with ||, where a single NULL turns the whole text NULL, hence
  // the IFNULL around columns that may be empty.
  QStringList Col(const QString &sql) const {
    QSqlQuery q(tarsel_test::Lectura(carpeta));
    QStringList r;
    if (q.exec(sql))
      while (q.next()) r << q.value(0).toString();
    return r;
  }
  int Filas(const char *tabla) const { return datos.Cuenta(QString::fromLatin1(tabla)); }
  // Folds the three outcomes into one number: 0 saved, -2 when Registrar returns false, otherwise
  // the number of the ETarsel thrown. An exception of another type goes through and fails the
  // test.
  static int Registrar(TVentas &v) {
    try {
      return v.Registrar() ? 0 : -2;
    } catch (const ETarsel &e) {
      return e.Numero();
    }
  }

  tarsel_test::DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazPrueba interfaz;
  int gavetas = 0;
};

TEST_F(PuntoVenta, ACashSaleGivesItsChangeOutOfTheCashAndWritesTheInvoicesRows) {
  auto v = Venta();
  ASSERT_DOUBLE_EQ(v->TotalOperacion(), 87.4);
  // Starts at -1, which no change can be, so a callback that never runs is told apart from a
  // change of 0.
  double vueltoMostrado = -1;
  v->AlCalcularVuelto = [&](double x) { vueltoMostrado = x; };
  v->FormaPago.Efectivo = 100;
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_NEAR(vueltoMostrado, 12.6, 1e-9);
  EXPECT_NEAR(v->VueltoImpresion, 12.6, 1e-9);
  EXPECT_EQ(gavetas, 1);
  // The cash stored is what stays in the drawer, 100 - 12.60 = 87.40, not the 100 handed over.
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || Efectivo || '|' || \"Total Operación\" FROM TRVTAS"),
            QStringList{"0000000001|FCN|87.4|87.4"});
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '|' || Cantidad FROM TRIVTAS ORDER BY Orden"), (QStringList{"P1|1.0", "P2|1.0"}));
  EXPECT_EQ(Col("SELECT CAST(Cantidad AS INTEGER) FROM TBINVENT ORDER BY Id"), (QStringList{"99", "99"}));
  // The till issues no cash receipt and no delivery note.
  EXPECT_EQ(Col("SELECT Efectivo || '|' || IFNULL(\"Número recibo\", '') || '|' || IFNULL(Concepto, '') FROM TRCAJDIA"), QStringList{"87.4||"});
  EXPECT_EQ(Filas("TRLIBROS"), 1);
  EXPECT_EQ(Filas("TRTVTAS"), 0);
  // The invoice took number 1, so FCT now holds 2, the next one to give; the other two counters
  // still stand at 1.
  EXPECT_EQ(Col("SELECT FCT || '|' || NET || '|' || REC FROM TBCONTAD"), QStringList{"2|1|1"});
  const QList<TImpresionVenta> imp = v->DatosImpresion();
  ASSERT_EQ(imp.size(), 1);
  EXPECT_EQ(imp[0].IdFormato, 4545);  // "FACTPV"
  EXPECT_EQ(imp[0].TipoImpresion, 9);
  EXPECT_NEAR(imp[0].Vuelto, 12.6, 1e-9);
  // The user's last document is in the file once the sale is done with it.
  v.reset();
  EXPECT_EQ(datos.Ini("ANA", "Ult_PuntodeVenta"), "0000000001,FCN");
}

// A contributor's tax leaves a fraction of a cent in the total (3 x 12.34 + 16 % = 42.9432): the
// customer pays the total in cents, 42.94, gets the change of 50 in cents, 7.06, and the drawer's
// rows hold those cents.
TEST_F(PuntoVenta, TheCashKeptAndTheChangeGivenAreWholeCents) {
  Producto("PC", 12.34, 16);
  auto v = std::make_unique<TPuntodeVenta>();
  v->Interfaz = &interfaz;
  v->Gaveta = [] {};
  ASSERT_TRUE(v->AbrirTablas(carpeta));
  v->NuevoDocumento();
  v->AsignarCliente("CN1");
  v->AsignarVendedor("V1");
  TInventarioItemVenta &l = v->AgregarLinea();
  l.AsignarCodigo("PC");
  l.AsignarCantidad(3);
  v->FormaPago.Efectivo = 50;
  ASSERT_EQ(Registrar(*v), 0);
  // Without rounding the total first, the change would be 50 - 42.9432 = 7.0568.
  EXPECT_DOUBLE_EQ(v->VueltoImpresion, 7.06);
  EXPECT_EQ(Col("SELECT Efectivo FROM TRVTAS"), QStringList{"42.94"});
  EXPECT_EQ(Col("SELECT Efectivo FROM TRCAJDIA"), QStringList{"42.94"});
}

TEST_F(PuntoVenta, PaymentsThatDoNotCoverTheTotalOrWouldGiveChangeOutOfACheque) {
  struct Caso {
    bool segunda;   // total 87.40, else 58.00
    double efectivo, cheque, credito;
    int error;      // 0 saved
    double efectivoGuardado;
  };
  // The change is cash plus cheque less the total, and it must fit in the cash: 10 + 50 - 58 = 2
  // leaves 8 in the drawer, while 5 + 60 - 58 = 7 is more than the 5 received. In the last case
  // -100 + 158 covers the 58 exactly, so only the negative cash can cause the refusal.
  const Caso casos[] = {
      {true, 87.4, 0, 0, 0, 87.4},      // exact: change 0
      {true, 87.399, 0, 0, 0, 87.4},    // equal once rounded to the cent, and kept so
      {true, 87.39, 0, 0, 1024, 0},     // a cent short
      {false, 0, 60, 0, 2561, 0},       // 58 by a cheque of 60 without cash
      {false, 5, 60, 0, 2561, 0},       // change 7 but only 5 in cash
      {false, 10, 50, 0, 0, 8},         // change 2 out of the 10 in cash
      {false, -100, 158, 0, 2532, 0},   // 100 paid out in cash from a cheque of 158
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(testing::Message() << c.efectivo << " + " << c.cheque);
    // The cases share one data folder, and the row counts below are absolute, so the rows of the
    // previous case have to go first.
    datos.Sql("DELETE FROM TRVTAS");
    datos.Sql("DELETE FROM TRIVTAS");
    datos.Sql("DELETE FROM TRCAJDIA");
    auto v = Venta(c.segunda);
    v->FormaPago.Efectivo = c.efectivo;
    v->FormaPago.Cheque = c.cheque;
    // `gavetas` keeps adding up across the cases, so each one compares with its own starting
    // value.
    const int antes = gavetas;
    EXPECT_EQ(Registrar(*v), c.error);
    if (c.error == 0) {
      EXPECT_EQ(gavetas, antes + 1);
      EXPECT_EQ(Filas("TRCAJDIA"), 1);
      EXPECT_NEAR(Col("SELECT Efectivo FROM TRCAJDIA").value(0).toDouble(), c.efectivoGuardado, 1e-9);
    } else {
      EXPECT_EQ(gavetas, antes);
      EXPECT_EQ(Filas("TRVTAS") + Filas("TRIVTAS") + Filas("TRCAJDIA"), 0);
      // A payment that falls short also clears the cash entered, so a new attempt has to set it
      // again.
      if (c.error == 1024) {
        EXPECT_EQ(v->FormaPago.Efectivo, 0);
      }
    }
  }
}

TEST_F(PuntoVenta, APendingSaleNeedsNoPaymentAndGivesNoChangeNorDrawer) {
  auto v = Venta();
  ASSERT_TRUE(v->RegistrarPendiente());
  // The provisional number starts with an asterisk and uses up no invoice number: the same sale,
  // once paid, still gets 0000000001.
  EXPECT_EQ(v->Numero, "*000000000");
  EXPECT_EQ(gavetas, 0);
  EXPECT_EQ(Filas("TRCAJDIA") + Filas("TRLIBROS"), 0);
  EXPECT_EQ(Col("SELECT Status FROM TRVTAS"), QStringList{"T"});
  // Reopened and paid, it takes the next invoice number.
  auto w = std::make_unique<TPuntodeVenta>();
  w->Interfaz = &interfaz;
  w->Gaveta = [this] { ++gavetas; };
  ASSERT_TRUE(w->AbrirTablas(carpeta));
  w->NuevoDocumento();
  ASSERT_TRUE(w->CargarDocumento(v->Numero, FCN));
  w->FormaPago.Efectivo = 90;
  ASSERT_EQ(Registrar(*w), 0);
  // A single row is expected: registering turns the pending row into the invoice, with status R in
  // place of T, rather than adding a second one. Of the 90 paid, 2.60 is change and 87.40 is kept.
  EXPECT_EQ(Col("SELECT Documento || '|' || Status || '|' || Efectivo FROM TRVTAS"), QStringList{"0000000001|R|87.4"});
}

TEST_F(PuntoVenta, TheDisplayLinesEndTheAmountInTheTwentiethColumn) {
  // Nine characters of label, six blanks and five of amount make 20; the shorter 0.00 takes seven
  // blanks.
  EXPECT_EQ(TPuntodeVenta::LineaCambio(12.6), "SU CAMBIO      12.60");
  EXPECT_EQ(TPuntodeVenta::LineaCambio(0), "SU CAMBIO       0.00");
  EXPECT_EQ(TPuntodeVenta::LineaTotal(87.4), "TOTAL          87.40");
}

TEST_F(PuntoVenta, TheFormatChoiceKeepsTheLastOneWhenCancelled) {
  TPuntodeVenta v;
  EXPECT_EQ(v.IdFormato(), 4545);
  // Choices count from 1, so 4 is the last of the four titles and 0 is left to mean cancelled.
  v.ElegirFormato(4);
  EXPECT_EQ(v.IdFormato(), 4555);
  v.ElegirFormato(0);
  EXPECT_EQ(v.IdFormato(), 4555);
  EXPECT_EQ(v.TitulosFormatos().size(), 4);
}

}  // namespace
