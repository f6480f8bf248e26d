// The desk sales invoice on a data folder as a new installation has it, its rows read back with
// SQL: a cash sale and a credit sale with the cash-register, fiscal-book and receivable rows of
// the same save, the pending invoice and its reopening, the document discount, the delivery note
// that accompanies the invoice, and a save that fails in its last steps.
#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "core/base/contexto.h"
#include "core/base/numeros.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "platform/inifile.h"
#include "sales/factura_venta.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Numero;
using tarsel_test::Columna;
using tarsel_test::Fila;
using tarsel_test::MaestrosVentas;
using tarsel_test::SesionPrueba;
using tarsel_test::TInterfazVentasPrueba;
using tarsel_test::DatosMaestros;

class FacturaVenta : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    MaestrosVentas(carpeta);
    // A contributor paying cash, a non-contributor with 30 days of credit.
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"R.I.F.", "J-1"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "NC1"}, {"Nombre", "Cliente Crédito"}, {"Denominación fiscal", "NC"},
                               {"Tipo de precio", "1"}, {"Días de crédito", 30}, {"Límite de crédito", 10000}});
    Producto("P1", 100, 16);
    Producto("P2", 50, 0);
  }

  void Producto(const QString &id, double precio, double impuesto) {
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", precio},
                               {"Costo actual", 10}, {"Costo promedio", 10}, {"Impuesto", impuesto},
                               {"Exento de Impuesto", impuesto == 0}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  }

  std::unique_ptr<TFacturaVenta> Nueva(const QString &cliente = "CN1") {
    auto v = std::make_unique<TFacturaVenta>();
    v->Interfaz = &interfaz;
    v->Gaveta = [this] { ++gavetas; };
    EXPECT_TRUE(v->AbrirTablas(carpeta));
    v->NuevoDocumento();
    v->AsignarCliente(cliente);
    v->AsignarVendedor("V1");
    return v;
  }
  static void Linea(TVentas &v, const QString &codigo, double cantidad) {
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(codigo);
    l.AsignarCantidad(cantidad);
  }
  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }
  int Registrar(TVentas &v) {
    try {
      return v.Registrar() ? 0 : -2;
    } catch (const ETarsel &e) {
      return e.Numero();
    }
  }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
  int gavetas = 0;
};

TEST_F(FacturaVenta, ACashSaleWritesItsRowsTheCashRegisterAndTheFiscalBookInOneSave) {
  auto v = Nueva();
  Linea(*v, "P1", 2);  // 200 + 16 % tax
  Linea(*v, "P2", 1);  // 50 untaxed
  // The dialog as the person leaves it: cash 300 for 282, change 18.
  v->DialogoFormaPago = [](TFormaPagoVenta &p) {
    EXPECT_DOUBLE_EQ(p.Efectivo, 282);
    p.Efectivo = 300;
    p.ActualizarVuelto();
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(gavetas, 1);
  EXPECT_EQ(v->Numero, "0000000001");
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || Cliente || '|' || \"Nombre Cliente\" || '|' || "
                "Vendedor || '|' || Status || '|' || \"Total Operación\" || '|' || Efectivo || '|' || \"Tipo impuesto\" "
                "FROM TRVTAS"),
            QStringList{"0000000001|FCN|CN1|Ferretería Uno|V1|R|282.0|282.0|CN"});
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '|' || Cantidad || '|' || Total FROM TRIVTAS ORDER BY Orden"),
            (QStringList{"P1|2.0|200.0", "P2|1.0|50.0"}));
  EXPECT_EQ(Col("SELECT Cantidad || '|' || \"Existencia Deposito 1\" FROM TBINVENT ORDER BY Id"),
            (QStringList{"98.0|98.0", "99.0|99.0"}));
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || \"Sub Sistema\" || '|' || \"Sub identificador\" "
                "|| '|' || \"Tipo movimiento\" || '|' || \"Monto Sin Impuesto\" || '|' || Impuesto || '|' || "
                "\"Monto Total\" || '|' || \"Contado sin Impuesto\" || '|' || Efectivo || '|' || Vendedor FROM TRCAJDIA"),
            QStringList{"0000000001|FCN|VTA|CN1|E|250.0|32.0|282.0|250.0|282.0|V1"});
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || \"Sub sistema\" || '|' || Id || '|' || Nombre "
                "|| '|' || \"R.I.F.\" || '|' || \"Tipo impuesto\" || '|' || \"Base imp. contribuyente\" || '|' || "
                "\"Impuesto contribuyente\" || '|' || \"Total con impuesto\" FROM TRLIBROS"),
            QStringList{"0000000001|FCN|VTA|CN1|Ferretería Uno|J-1|CN|250.0|32.0|282.0"});
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCXC"), 0);
  EXPECT_EQ(Num("SELECT FCT FROM TBCONTAD"), 2);
  // The invoice prints with the change the payment gave.
  const QList<TImpresionVenta> impresiones = v->DatosImpresion();
  ASSERT_EQ(impresiones.size(), 1);
  EXPECT_EQ(impresiones[0].IdFormato, 4419);
  EXPECT_DOUBLE_EQ(impresiones[0].Vuelto, 18);
  v.reset();
  EXPECT_EQ(plat::IniFile::Read(QDir(carpeta).filePath("control.ini"), "ANA", "Ult_FacturaVenta"), "0000000001,FCN");
}

TEST_F(FacturaVenta, ACreditPartMakesAnFcrAndBooksItsNetOfTaxAsAReceivable) {
  Producto("P3", 100, 16);
  auto v = Nueva("NC1");
  Linea(*v, "P1", 1);  // a non-contributor's price holds the tax: 116
  v->DialogoFormaPago = [](TFormaPagoVenta &p) {
    EXPECT_TRUE(p.Muestra(fpCredito));
    p.Efectivo = 16;
    EXPECT_TRUE(p.LlenarAlEntrar(TCampoPagoVenta::Credito));
    EXPECT_DOUBLE_EQ(p.Credito, 100);
    p.AsignarDias(15);
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Col("SELECT \"Tipo documento\" || '|' || Crédito || '|' || Contado FROM TRVTAS"), QStringList{"FCR|100.0|16.0"});
  EXPECT_EQ(Col("SELECT DISTINCT \"Tipo documento\" FROM TRIVTAS"), QStringList{"FCR"});
  EXPECT_EQ(Col("SELECT \"Tipo documento\" || '|' || Crédito FROM TRCAJDIA"), QStringList{"FCR|100.0"});
  EXPECT_EQ(Col("SELECT \"Tipo documento\" || '|' || \"Tipo impuesto\" FROM TRLIBROS"), QStringList{"FCR|NC"});
  // The receivable: the credit less its share of tax (100 of 116 is net; 100 / 1.16).
  ASSERT_EQ(Num("SELECT COUNT(*) FROM TRCXC"), 1);
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || Cliente || '|' || Concepto FROM TRCXC"),
            QStringList{"0000000001|FCR|NC1|Factura Crédito No. 0000000001"});
  EXPECT_NEAR(Num("SELECT \"Monto neto\" FROM TRCXC"), 100 / 1.16, 0.005);
  EXPECT_NEAR(Num("SELECT \"Monto total\" FROM TRCXC"), 100, 0.005);
  EXPECT_EQ(Num("SELECT \"Dias de vencimiento\" FROM TRCXC"), 15);
}

TEST_F(FacturaVenta, APendingInvoiceKeepsItsRowsAsideAndReopenedItIsRegisteredForGood) {
  auto v = Nueva();
  Linea(*v, "P1", 1);
  ASSERT_TRUE(v->RegistrarPendiente());
  EXPECT_EQ(gavetas, 0);
  const QString pendiente = v->Numero;
  EXPECT_EQ(pendiente, "*000000000");
  EXPECT_EQ(Col("SELECT Status FROM TRVTAS UNION ALL SELECT Status FROM TRIVTAS"), (QStringList{"T", "T"}));
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA") + Num("SELECT COUNT(*) FROM TRLIBROS"), 0);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 100);
  EXPECT_TRUE(v->DatosImpresion().isEmpty());

  auto w = Nueva();
  ASSERT_TRUE(w->CargarDocumento(pendiente, FCN));
  EXPECT_TRUE(w->Reabierto);
  // Held by this station until it is saved: another one cannot reopen it.
  {
    tarsel_test::ScriptedDialogs dialogos;
    dialogos.reply(526, plat::Button::No);
    auto x = Nueva();
    try {
      x->CargarDocumento(pendiente, FCN);
      FAIL() << "reopened twice";
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 1037);
    }
    EXPECT_FALSE(x->Reabierto);
  }
  EXPECT_EQ(w->IDCliente, "CN1");
  ASSERT_EQ(w->Lineas.size(), 1);
  EXPECT_EQ(w->Lineas[0].Codigo, "P1");
  ASSERT_EQ(Registrar(*w), 0);
  EXPECT_EQ(w->Numero, "0000000001");
  EXPECT_EQ(Col("SELECT Documento || '|' || Status FROM TRVTAS"), QStringList{"0000000001|R"});
  EXPECT_EQ(Col("SELECT Documento FROM TRIVTAS"), QStringList{"0000000001"});
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA"), 1);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 99);
}

TEST_F(FacturaVenta, ADocumentWhoseLinesDoNotAddUpToItsHeaderIsNotLoaded) {
  auto v = Nueva();
  Linea(*v, "P1", 1);
  ASSERT_TRUE(v->RegistrarPendiente());
  datos.Sql("UPDATE TRVTAS SET \"Total Items\" = 99");
  auto w = Nueva();
  try {
    w->CargarDocumento(v->Numero, FCN);
    FAIL() << "loaded";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 1153);
  }
  EXPECT_FALSE(w->Reabierto);
  EXPECT_TRUE(w->Lineas.isEmpty());
  try {
    w->CargarDocumento("'; DROP TABLE TRVTAS; --", FCN);
    FAIL() << "loaded";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 1027);
  }
}

TEST_F(FacturaVenta, AFailureInTheCashRegisterStepLeavesNothingAndDrawsNoNumber) {
  auto v = Nueva();
  Linea(*v, "P1", 1);
  v->PasoGrabacion = [](const char *p) {
    if (QByteArray(p) == "caja") throw ETarsel("disco lleno");
  };
  EXPECT_EQ(Registrar(*v), 1091);
  for (const char *t : {"TRVTAS", "TRIVTAS", "TRCAJDIA", "TRLIBROS", "TRCXC"})
    EXPECT_EQ(Num(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), 0) << t;
  EXPECT_EQ(Num("SELECT FCT FROM TBCONTAD"), 1);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 100);
  // The user's last document is not this one.
  const QString control = QDir(carpeta).filePath("control.ini");
  EXPECT_EQ(plat::IniFile::Read(control, "ANA", "Ult_FacturaVenta"), "");
  // Saved again once the step goes through: it is the user's last document.
  v->PasoGrabacion = nullptr;
  EXPECT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS"), 1);
  // The file the value was made ready in goes with the document, and a write leaves no other.
  v.reset();
  EXPECT_EQ(plat::IniFile::Read(control, "ANA", "Ult_FacturaVenta"), "0000000001,FCN");
  EXPECT_EQ(QDir(carpeta).entryList({"control.ini*"}, QDir::Files | QDir::Hidden),
            (QStringList{"control.ini", "control.ini.lck"}));
}

TEST_F(FacturaVenta, AFailureInTheReceivableTakesBackTheWholeInvoice) {
  auto v = Nueva("NC1");
  Linea(*v, "P1", 1);
  v->DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.Efectivo = 0;
    p.Credito = p.Total;
    p.Registrar();
    return p.Aceptado;
  };
  // The embedded receivable's own steps come after the invoice's last one.
  auto enCuenta = std::make_shared<bool>(false);
  v->PasoGrabacion = [enCuenta](const char *p) {
    if (QByteArray(p) == "confirmar") return;
    if (QByteArray(p) == "cuenta por cobrar") *enCuenta = true;
    else if (*enCuenta) throw ETarsel("falla en la cuenta");
  };
  EXPECT_EQ(Registrar(*v), 1091);
  for (const char *t : {"TRVTAS", "TRIVTAS", "TRCAJDIA", "TRLIBROS", "TRCXC"})
    EXPECT_EQ(Num(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), 0) << t;
}

TEST_F(FacturaVenta, AQuoteLoadedAndInvoicedIsMarkedInvoicedAndNamedInTheNote) {
  datos.Sql("INSERT INTO TRTVTAS (Documento, \"Tipo documento\", Cliente, \"Nombre Cliente\", Vendedor, "
            "\"Total Items\", Status) VALUES ('0000000007', 'PVT', 'CN1', 'Ferretería Uno', 'V1', 300, 'P')");
  Fila(carpeta, "TRTIVTAS", {{"Documento", "0000000007"}, {"Tipo documento", "PVT"}, {"Orden", 1}, {"Cliente", "CN1"},
                             {"Id Producto", "P1"}, {"Cantidad", 3}, {"Precio", 100}, {"Total", 300}, {"Status", "P"}});
  auto v = Nueva("NC1");
  Linea(*v, "P2", 1);
  ASSERT_TRUE(v->CargarDocumento("0000000007", PVT));
  // Another customer's document is replaced by the quote's.
  EXPECT_EQ(v->IDCliente, "CN1");
  ASSERT_EQ(v->Lineas.size(), 1);
  EXPECT_EQ(v->Lineas[0].Codigo, "P1");
  EXPECT_FALSE(v->PermaneceTemporal());
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Col("SELECT Status FROM TRTVTAS UNION ALL SELECT Status FROM TRTIVTAS"), (QStringList{"F", "F"}));
  EXPECT_EQ(Col("SELECT Nota FROM TRVTAS"), QStringList{"Cancela Documento(s): PVT-0000000007"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 97);
}

TEST_F(FacturaVenta, TheCaptionShowsTheNextNumberOrThePendingOne) {
  TFacturaVenta v;
  v.Interfaz = &interfaz;
  ASSERT_TRUE(v.AbrirTablas(carpeta));
  v.NuevoDocumento();
  EXPECT_EQ(v.Caption(), "Factura #0000000001 - [Sin Nombre]");
  v.AsignarCliente("CN1");
  EXPECT_EQ(v.Caption(), "Factura #0000000001 - [Ferretería Uno]");
  v.AsignarVendedor("V1");
  Linea(v, "P1", 1);
  ASSERT_TRUE(v.RegistrarPendiente());
  auto w = Nueva();
  ASSERT_TRUE(w->CargarDocumento(v.Numero, FCN));
  EXPECT_EQ(w->Caption(), "* Factura Temporal *000000000 - [Ferretería Uno]");
}

TEST_F(FacturaVenta, ADeliveryNoteInvoicedMovesNoStockAgainAndOffersNoNewNote) {
  datos.Sql("INSERT INTO TRTVTAS (Documento, \"Tipo documento\", Cliente, \"Nombre Cliente\", Vendedor, "
            "\"Total Items\", Status) VALUES ('0000000004', 'NET', 'CN1', 'Ferretería Uno', 'V1', 100, 'P')");
  Fila(carpeta, "TRTIVTAS", {{"Documento", "0000000004"}, {"Tipo documento", "NET"}, {"Orden", 1}, {"Cliente", "CN1"},
                             {"Id Producto", "P1"}, {"Cantidad", 1}, {"Precio", 100}, {"Total", 100}, {"Status", "P"}});
  auto v = Nueva();
  ASSERT_TRUE(v->CargarDocumento("0000000004", NET));
  ASSERT_TRUE(v->CargarDocumento("0000000004", NET));  // the same note twice adds nothing
  ASSERT_EQ(v->Lineas.size(), 1);
  EXPECT_FALSE(v->Lineas[0].OpcionesItem & (oiCambiarCodigo | oiCambiarCantidad));
  EXPECT_FALSE(v->PermiteGenerarNotaEntrega());
  EXPECT_FALSE(v->OpcionesPago() & fpNotaEntrega);
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 100);
  EXPECT_EQ(Col("SELECT Status FROM TRTVTAS"), QStringList{"F"});
  EXPECT_EQ(Num("SELECT NET FROM TBCONTAD"), 1);
}

// The dialog's total comes from the blended tax rate, the document's from its lines; a cent
// between them goes to the payment, so that stored payment and stored total agree.
// A payment handed over that does not add up to the invoice's total is refused as the dialog
// refuses it; nothing is moved to make it agree.
TEST_F(FacturaVenta, APaymentThatDoesNotAddUpToTheTotalIsRefusedAndNothingIsWritten) {
  auto v = Nueva();
  Linea(*v, "P1", 1);
  Linea(*v, "P2", 1);
  v->DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.Registrar();
    p.Efectivo += 0.01;  // a payment a cent over a total of 166, with no change row
    return p.Aceptado;
  };
  EXPECT_EQ(Registrar(*v), 1024);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS") + Num("SELECT COUNT(*) FROM TRCAJDIA"), 0);
}

// Lines taxed at two rates and a discount or freight typed in the payment dialog: the dialog's
// total is the invoice's own, worked out from its lines (16 % of 777,777.77 and 8 % of 100 over
// a discount of 10: 777,867.77 + 777,867.77 / 777,877.77 x 124,452.4432 = 902,318.6133), and the
// stored header, the cash row and the book row hold that same total, paid in cash.
TEST_F(FacturaVenta, TheTotalTheDialogShowsAfterADiscountOrFreightIsTheOneStored) {
  const struct {
    double a, b, descuento, flete, total;
  } casos[] = {
      {777777.77, 100.00, 10, 0, 902318.61},
      {1234567.89, 4321.09, 1234.56, 0, 1435333.78},
      {777777.77, 55555.55, 1234.56, 0, 960796.70},
      // 1,238,888.98 + 250 = 1,239,138.98; tax 1,239,138.98 / 1,238,888.98 x 197,876.5496 = 197,916.4797
      {1234567.89, 4321.09, 0, 250, 1437055.46},
  };
  int n = 0;
  for (const auto &c : casos) {
    SCOPED_TRACE(testing::Message() << c.a << " + " << c.b << " - " << c.descuento << " + " << c.flete);
    const QString a = QStringLiteral("A%1").arg(++n), b = QStringLiteral("B%1").arg(n);
    Producto(a, c.a, 16);
    Producto(b, c.b, 8);
    auto v = Nueva();
    Linea(*v, a, 1);
    Linea(*v, b, 1);
    double mostrado = 0;
    v->DialogoFormaPago = [&](TFormaPagoVenta &p) {
      if (c.descuento != 0) p.AsignarDescuento(c.descuento);
      if (c.flete != 0) p.AsignarFlete(c.flete);
      mostrado = p.Total;
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_EQ(Registrar(*v), 0);
    EXPECT_DOUBLE_EQ(mostrado, c.total);
    // The header and the rows keep whole cents, the same as what was paid.
    const QString doc = QStringLiteral(" WHERE Documento = (SELECT MAX(Documento) FROM TRVTAS)");
    const auto centimos = [this](const QString &sql) { return RedondearDosDecimales(Num(sql)); };
    EXPECT_DOUBLE_EQ(centimos("SELECT \"Total Operación\" FROM TRVTAS" + doc), c.total);
    EXPECT_DOUBLE_EQ(Num("SELECT Efectivo FROM TRVTAS" + doc), c.total);
    EXPECT_DOUBLE_EQ(Num("SELECT Efectivo FROM TRCAJDIA" + doc), c.total);
    EXPECT_DOUBLE_EQ(centimos("SELECT \"Monto Total\" FROM TRCAJDIA" + doc), c.total);
    EXPECT_DOUBLE_EQ(centimos("SELECT \"Total con impuesto\" FROM TRLIBROS" + doc), c.total);
  }
}

// Lines with a discount of their own, taxed and exempt, a document discount and freight: the
// tax of the lines follows the document total's share of the items.
TEST_F(FacturaVenta, TheTotalsOfTaxedAndExemptLinesWithDiscountsAndFreight) {
  Producto("PA", 98765.43, 16);
  Producto("PB", 1234.57, 16);
  auto v = Nueva();
  Linea(*v, "PA", 1);
  v->Lineas[0].AsignarDescuento(100.43);  // 98,665.00, tax 15,786.40
  Linea(*v, "PB", 3);                      // 3,703.71, tax 592.5936
  Linea(*v, "P2", 2);                      // 100.00 exempt
  v->SegundoDescuento = 468.71;
  v->Flete = 250;
  EXPECT_DOUBLE_EQ(v->TotalItems(), 102468.71);
  EXPECT_DOUBLE_EQ(v->TotalFactura(), 102250);
  EXPECT_DOUBLE_EQ(v->TotalFacturaSinImpuesto(), 102250);
  // 102,250 / 102,468.71 x 16,378.9936 = 16,344.0341505226..., kept in whole cents: 16,344.03;
  // 102,250 + 16,344.03 = 118,594.03; 16,344.03 / 102,250 x 100 = 15.98438141809...
  EXPECT_DOUBLE_EQ(v->Impuesto(), 16344.03);
  EXPECT_DOUBLE_EQ(v->ImpuestoFiscal(), 16344.03);
  EXPECT_DOUBLE_EQ(v->TotalOperacion(), 118594.03);
  EXPECT_NEAR(v->PorcImpuesto(), 16344.03 / 102250 * 100, 1e-12);
  // The lines' breakdown by rate, in the order the rates first appear.
  ASSERT_EQ(v->DesgloseImpuesto.size(), 2);
  EXPECT_DOUBLE_EQ(v->DesgloseImpuesto[0].Tasa, 16);
  EXPECT_DOUBLE_EQ(v->DesgloseImpuesto[0].Base, 102368.71);
  EXPECT_DOUBLE_EQ(v->DesgloseImpuesto[0].Impuesto, 16378.9936);
  EXPECT_DOUBLE_EQ(v->DesgloseImpuesto[1].Base, 100);
  EXPECT_DOUBLE_EQ(v->DesgloseImpuesto[1].Impuesto, 0);
}

// The document discount as the payment dialog opens: the customer's own percent, else the
// configured volume ranges.
TEST_F(FacturaVenta, TheDocumentDiscountComesFromTheCustomerOrTheVolumeRanges) {
  contexto->RangoDescuento[0] = {100, 0.01};
  contexto->RangoDescuento[1] = {1000, 0.02};
  contexto->RangoDescuento[2] = {100000, 0.03};
  struct Caso {
    double descuentoCliente, cantidad, esperado;
  } casos[] = {
      {5, 1, 5},        // 5 % of 100
      {0, 0.5, 0.5},    // 50 is below range 1: 1 %
      {0, 5, 10},       // 500: range 2's 2 %
      {0, 20, 60},      // 2000 is above ranges 1 and 2: range 3's 3 %, whatever its threshold
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.cantidad);
    datos.Sql(QStringLiteral("UPDATE TBCLIENT SET \"% Descuento\" = %1 WHERE Id = 'CN1'").arg(c.descuentoCliente));
    auto v = Nueva();
    Linea(*v, "P2", c.cantidad * 2);
    EXPECT_NEAR(v->DescuentoPropuesto(), c.esperado, 1e-9);
    TFormaPagoVenta p;
    v->PrepararFormaPago(p);
    EXPECT_NEAR(v->SegundoDescuento, c.esperado, 1e-9);
    EXPECT_NEAR(p.Descuento, c.esperado, 1e-9);
  }
}

TEST_F(FacturaVenta, TheOptionMaskFollowsTheCustomer) {
  auto v = Nueva();
  Linea(*v, "P1", 1);
  EXPECT_EQ(v->OpcionesPago(), 0x37FEFu & ~0x800u & ~0x400u);  // no credit days, no retention
  auto w = Nueva("NC1");
  Linea(*w, "P1", 1);
  EXPECT_EQ(w->OpcionesPago(), 0x37FEFu & ~0x400u);
}

TEST_F(FacturaVenta, TheDeliveryNoteHoldsTheInvoicedLinesAndIsTheirOrigin) {
  Fila(carpeta, "TBINVENT", {{"Id", "P5"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", "Serial"},
                             {"Precio máximo", 30}, {"Impuesto", 0}, {"Serial", "T"}, {"Cantidad", 1},
                             {"Existencia Deposito 1", 1}});
  Fila(carpeta, "TBSERIAL", {{"Id", "P5"}, {"Serial", "S-1"}, {"Depósito", 1}});
  auto v = Nueva();
  Linea(*v, "P1", 2);
  Linea(*v, "P2", 1);
  TInventarioItemVenta &serial = v->AgregarLinea();
  serial.AsignarCodigo("P5");
  serial.Seriales = std::make_unique<QStringList>(QStringList{"S-1"});
  v->DialogoFormaPago = [](TFormaPagoVenta &p) {
    EXPECT_TRUE(p.Muestra(fpNotaEntrega));
    p.ImprimirNotaEntrega = true;
    p.ImprimirReciboCaja = true;
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Tipo documento\" || '|' || Status || '|' || \"Total Items\" || '|' || Nota "
                "FROM TRTVTAS"),
            QStringList{"0000000001|NET|F|280.0|Adjunto a Factura No. 0000000001"});
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '|' || Orden || '|' || Status FROM TRTIVTAS ORDER BY Orden"),
            (QStringList{"P1|1|F", "P2|2|F", "P5|3|F"}));
  // The serial sold goes with the invoice and with its note.
  EXPECT_EQ(Col("SELECT \"Tipo documento\" || '|' || Orden || '|' || Serial || '|' || Status FROM TRSERIAL "
                "ORDER BY \"Tipo documento\""),
            (QStringList{"FCN|3|S-1|R", "NET|3|S-1|F"}));
  EXPECT_EQ(Col("SELECT DISTINCT \"Cargado de documento\" || '|' || \"Cargado de tipo documento\" FROM TRIVTAS"),
            QStringList{"0000000001|NET"});
  EXPECT_EQ(Num("SELECT NET FROM TBCONTAD") + Num("SELECT REC FROM TBCONTAD"), 4);  // each from 1 to 2
  EXPECT_EQ(Col("SELECT \"Número recibo\" || '|' || Concepto FROM TRCAJDIA"),
            QStringList{"0000000001|Pago de contado a Factura"});
  const QList<TImpresionVenta> impresiones = v->DatosImpresion();
  ASSERT_EQ(impresiones.size(), 3);
  EXPECT_EQ(impresiones[1].IdFormato, 4435);
  EXPECT_EQ(impresiones[2].IdFormato, 4520);
  EXPECT_EQ(impresiones[2].TipoImpresion, 20);
}

// The note printed with the invoice adds up: 3 × 100.00 less the line's discount of 30.00 is 270.00.
TEST_F(FacturaVenta, TheDeliveryNoteLineKeepsTheLinesDiscount) {
  auto v = Nueva();
  Linea(*v, "P1", 3);
  v->Lineas[0].AsignarDescuento(30);
  v->DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.ImprimirNotaEntrega = true;
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Col("SELECT Precio || '|' || Cantidad || '|' || Descuento || '|' || \"Total Sin Imp.\" FROM TRTIVTAS"),
            QStringList{"100.0|3.0|30.0|270.0"});
}

TEST_F(FacturaVenta, TheSalespersonsNameComesFromItsRecordOnEveryInvoiceOfTheWindow) {
  // A second salesperson that the vendor table lists first: whatever walks the table (the new
  // document's check of the masters, the window's list) leaves it off the chosen one.
  Fila(carpeta, "TBVENDED", {{"Id", "A1"}, {"Nombre", "Vendedor A"}});
  auto v = Nueva();
  Linea(*v, "P2", 1);
  ASSERT_EQ(Registrar(*v), 0);
  ASSERT_TRUE(v->NuevoDocumento());
  v->AsignarCliente("CN1");
  EXPECT_EQ(v->IDVendedor, "V1");  // the next invoice keeps the salesperson
  Linea(*v, "P2", 2);
  v->TablaVendedor->last();
  v->TablaVendedor->next();  // as a walk over the table ends
  EXPECT_EQ(v->NombreVendedor(), "Vendedor Uno");
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Col("SELECT Documento || '|' || Vendedor || '|' || \"Nombre Vendedor\" FROM TRVTAS ORDER BY Documento"),
            (QStringList{"0000000001|V1|Vendedor Uno", "0000000002|V1|Vendedor Uno"}));
}

// What a save must never store: each case is refused with its message, told to the person, and
// nothing is written, no number drawn, nothing entered in the failure log.
TEST_F(FacturaVenta, AmountsQuantitiesAndTextsBeyondWhatTheRowsKeepAreRefusedWithNothingWritten) {
  struct Caso {
    const char *caso;
    std::function<void(TFacturaVenta &)> cambiar;
    int aviso;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const Caso casos[] = {
      // Past the line's own refusal as it is typed: the save checks what it writes all the same.
      {"precio de veinte cifras",
       [](TFacturaVenta &v) {
         v.Lineas[0].Precio = 1e20;
         v.Lineas[0].Recalcular();
         v.SetItemsChanged(true);
       },
       2533},
      {"descuento de línea NaN", [nan](TFacturaVenta &v) { v.Lineas[0].AsignarDescuento(nan); }, 2535},
      {"flete NaN", [nan](TFacturaVenta &v) { v.Flete = nan; }, 2535},
      {"flete infinito", [inf](TFacturaVenta &v) { v.Flete = inf; }, 2535},
      {"nota de 10.000 caracteres", [](TFacturaVenta &v) { v.Nota = QString(10000, QLatin1Char('n')); }, 2534},
  };
  for (const Caso &c : casos) {
    auto v = Nueva();
    Linea(*v, "P1", 2);
    c.cambiar(*v);
    interfaz.Avisos.clear();
    EXPECT_EQ(Registrar(*v), c.aviso) << c.caso;
    for (const char *t : {"TRVTAS", "TRIVTAS", "TRCAJDIA", "TRLIBROS", "TRCXC"})
      EXPECT_EQ(Num(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), 0) << c.caso << " " << t;
    EXPECT_EQ(Num("SELECT FCT FROM TBCONTAD"), 1) << c.caso;
    EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 100) << c.caso;
    EXPECT_EQ(plat::IniFile::Read(QDir(carpeta).filePath("control.ini"), "Fallas de Transacciones", "Errores"), QString())
        << c.caso;
  }
}

// A price times a quantity past the largest amount a document keeps is refused as the price or
// the quantity is typed, quoting the amount, and the line keeps what it had: 999,999,999,999 x 50
// is 49,999,999,999,950.00.
TEST_F(FacturaVenta, ALineWhoseAmountWouldPassTheLargestIsRefusedAsItIsTyped) {
  Fila(carpeta, "TBINVENT", {{"Id", "PG"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Grúa"}, {"Precio máximo", 999999999999.0}, {"Costo actual", 1},
                             {"Costo promedio", 1}, {"Impuesto", 0}, {"Exento de Impuesto", true},
                             {"Cantidad", 1000}, {"Existencia Deposito 1", 1000}});
  auto v = Nueva();
  Linea(*v, "PG", 1);
  TInventarioItemVenta &l = v->Lineas[0];
  ASSERT_DOUBLE_EQ(l.Total, 999999999999.0);
  try {
    l.AsignarCantidad(50);
    ADD_FAILURE() << "a quantity taking the line past the bound was taken";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 2533);
    EXPECT_TRUE(e.Texto().contains("49,999,999,999,950.00")) << e.Texto().toStdString();
  }
  EXPECT_DOUBLE_EQ(l.Cantidad, 1);
  EXPECT_DOUBLE_EQ(l.Total, 999999999999.0);
  // The other way round: the quantity first, then a price that takes it past.
  auto w = Nueva();
  Linea(*w, "P1", 50);
  EXPECT_THROW(w->Lineas[0].AsignarPrecio(999999999999.0), ETarsel);
  EXPECT_DOUBLE_EQ(w->Lineas[0].Precio, 100);
}

// A line keeps its quantity with two decimals: the largest it keeps within the saves' bound,
// 999,999,999.99, is taken and stored as typed; a quantity that would pass it once rounded is
// refused as it is typed, quoting it as typed, and the line keeps what it had.
TEST_F(FacturaVenta, TheLargestQuantityALineKeepsIsSavedAsTypedAndMoreIsRefusedQuotingWhatWasTyped) {
  Fila(carpeta, "TBINVENT", {{"Id", "PM"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Tornillo"}, {"Precio máximo", 1}, {"Costo actual", 0.01},
                             {"Costo promedio", 0.01}, {"Impuesto", 0}, {"Exento de Impuesto", true},
                             {"Fraccionado", "T"}, {"Cantidad", 1e10}, {"Existencia Deposito 1", 1e10}});
  const struct {
    double tecleada;
    QString aviso;  // empty: taken
  } casos[] = {
      {999999999.999, "La cantidad 999999999.999 excede la máxima admitida (999,999,999.99)."},
      {999999999.995, "La cantidad 999999999.995 excede la máxima admitida (999,999,999.99)."},
      {1000000000, "La cantidad 1000000000 excede la máxima admitida (999,999,999.99)."},
      {999999999.99, ""},
  };
  auto v = Nueva();
  Linea(*v, "PM", 3);
  for (const auto &c : casos) {
    QString aviso;
    try {
      v->Lineas[0].AsignarCantidad(c.tecleada);
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 2536) << c.tecleada;
      aviso = e.Texto();
    }
    EXPECT_EQ(aviso, c.aviso) << c.tecleada;
    EXPECT_EQ(v->Lineas[0].Cantidad, c.aviso.isEmpty() ? 999999999.99 : 3.0) << c.tecleada;
  }
  ASSERT_EQ(Registrar(*v), 0);
  EXPECT_EQ(Num("SELECT Cantidad FROM TRIVTAS"), 999999999.99);
  EXPECT_EQ(Num("SELECT Total FROM TRIVTAS"), 999999999.99);
  EXPECT_EQ(Num("SELECT \"Total Operación\" FROM TRVTAS"), 999999999.99);
  EXPECT_EQ(Num("SELECT \"Existencia Deposito 1\" FROM TBINVENT WHERE Id = 'PM'"), 1e10 - 999999999.99);
}

// A negative discount on a line is refused as it is given, the line keeping what it had; one
// that reached the line all the same is refused at the save with its own message (not the
// serials'), and the window is sent to the line's discount cell.
TEST_F(FacturaVenta, ANegativeLineDiscountIsRefusedWithItsOwnMessage) {
  auto v = Nueva();
  Linea(*v, "P2", 1);
  Linea(*v, "P1", 2);
  const double total = v->Lineas[1].Total;
  try {
    v->Lineas[1].AsignarDescuento(-5);
    ADD_FAILURE() << "aceptado";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 2842);
  }
  EXPECT_EQ(v->Lineas[1].DescuentoManual, 0);
  EXPECT_EQ(v->Lineas[1].Total, total);
  v->Lineas[1].DescuentoManual = -5;
  v->Lineas[1].Recalcular();
  QString texto;
  try {
    v->Registrar();
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 2842);
    texto = e.Texto();
  }
  EXPECT_EQ(texto, "El descuento no puede ser negativo.");
  for (const char *t : {"TRVTAS", "TRIVTAS", "TRCAJDIA", "TRLIBROS"})
    EXPECT_EQ(Num(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), 0) << t;
  int fila = 0, columna = 0;
  QString mensaje;
  EXPECT_FALSE(v->PrimerItemInvalido(fila, columna, mensaje));
  EXPECT_EQ(fila, 2);
  EXPECT_EQ(columna, 6);
  EXPECT_EQ(mensaje, "El descuento no puede ser negativo.");
}

// The note is measured in characters, as the person counts them: 100 of them are stored whole
// whatever they take in UTF-16 (an emoji takes two units), and one more is refused quoting
// character counts.
TEST_F(FacturaVenta, TheNoteIsMeasuredInCharactersStoredWholeUpToItsSizeAndRefusedBeyond) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"), ideograma = QString::fromUtf8("\xF0\xA0\x80\x8B");
  const struct {
    const char *caso;
    QString nota;
    int caracteres;  // of a note refused; 0: stored
  } casos[] = {
      {"50 emoji y 50 eñes", emoji.repeated(50) + QString::fromUtf8("ñ").repeated(50), 0},
      {"100 ideogramas", QString::fromUtf8("漢字").repeated(25) + ideograma.repeated(50), 0},
      {"101 con un emoji de más", emoji.repeated(51) + QString::fromUtf8("ñ").repeated(50), 101},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.caso);
    const int antes = static_cast<int>(Num("SELECT COUNT(*) FROM TRVTAS"));
    auto v = Nueva();
    Linea(*v, "P2", 1);
    v->Nota = c.nota;
    QString aviso;
    try {
      v->Registrar();
    } catch (const ETarsel &e) {
      aviso = e.Texto();
    }
    if (c.caracteres == 0) {
      EXPECT_EQ(aviso, QString());
      EXPECT_EQ(Col("SELECT Nota FROM TRVTAS WHERE Documento = (SELECT MAX(Documento) FROM TRVTAS)"),
                QStringList{c.nota});
    } else {
      EXPECT_EQ(aviso, QStringLiteral("El campo \"Nota\" admite 100 caracteres como máximo; el texto tiene %1.")
                           .arg(c.caracteres));
      EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS"), antes);
    }
  }
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE Nota LIKE '%?%'"), 0);
}

TEST_F(FacturaVenta, ALineBelowItsCostIsRefusedAtTheSaveWithItsOwnMessage) {
  // A purchase raised P3's cost above its price: the line fails its own check.
  Fila(carpeta, "TBINVENT", {{"Id", "P3"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto P3"}, {"Precio máximo", 100}, {"Costo actual", 150},
                             {"Costo promedio", 150}, {"Impuesto", 0}, {"Exento de Impuesto", true}, {"Cantidad", 100},
                             {"Existencia Deposito 1", 100}});
  auto v = Nueva();
  Linea(*v, "P1", 1);
  Linea(*v, "P3", 2);
  ASSERT_FALSE(v->Lineas[1].Validar());
  interfaz.Avisos.clear();
  EXPECT_EQ(Registrar(*v), 1105);
  for (const char *t : {"TRVTAS", "TRIVTAS", "TRCAJDIA", "TRLIBROS"})
    EXPECT_EQ(Num(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), 0) << t;
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P3'"), 100);
}

// Prices whose tax falls on fractions of a cent and large totals: cash of the total to the cent
// owes no change and the save goes through; header, cash register and fiscal book agree to the
// cent with the hand computation (quantity × price, then 16 % of it). The rows keep the tax
// unrounded, as they always have: compared to the cent.
TEST_F(FacturaVenta, LargeAmountsAndHalfCentTaxesSaveAndAgreeToTheCent) {
  const struct {
    double precio, cantidad, neto, impuesto;
  } casos[] = {
      {98765.43, 100, 9876543.00, 1580246.88},
      {98765.43, 120, 11851851.60, 1896296.26},
      {98765.43, 101, 9975308.43, 1596049.35},
      {0.05, 1, 0.05, 0.01},
      {12345.67, 7, 86419.69, 13827.15},
  };
  int n = 0;
  for (const auto &c : casos) {
    SCOPED_TRACE(testing::Message() << c.precio << " x " << c.cantidad);
    const QString id = QStringLiteral("G%1").arg(++n);
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", id}, {"Precio máximo", c.precio}, {"Costo actual", 0.01},
                               {"Costo promedio", 0.01}, {"Impuesto", 16}, {"Exento de Impuesto", false},
                               {"Cantidad", 1000}, {"Existencia Deposito 1", 1000}});
    auto v = Nueva();
    Linea(*v, id, c.cantidad);
    v->DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Registrar();
      EXPECT_DOUBLE_EQ(p.Vuelto, 0);
      return p.Aceptado;
    };
    ASSERT_EQ(Registrar(*v), 0);
    const auto Centimos = [this](const QString &sql) { return std::round(Num(sql) * 100) / 100; };
    const QString doc = QStringLiteral("(SELECT MAX(Documento) FROM TRVTAS)");
    const double total = std::round((c.neto + c.impuesto) * 100) / 100;
    EXPECT_NEAR(Centimos("SELECT \"Total Operación\" FROM TRVTAS WHERE Documento = " + doc), total, 0.001);
    EXPECT_NEAR(Centimos("SELECT Efectivo FROM TRVTAS WHERE Documento = " + doc), total, 0.001);
    EXPECT_NEAR(Centimos("SELECT \"Monto Total\" FROM TRCAJDIA WHERE Documento = " + doc), total, 0.001);
    EXPECT_NEAR(Centimos("SELECT \"Total con impuesto\" FROM TRLIBROS WHERE Documento = " + doc), total, 0.001);
    EXPECT_NEAR(Centimos("SELECT \"Impuesto contribuyente\" FROM TRLIBROS WHERE Documento = " + doc), c.impuesto, 0.001);
  }
}

}  // namespace
