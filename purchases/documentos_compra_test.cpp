// The four purchase documents on a data folder as a new installation has it, their rows read
// back with SQL: the invoice with its purchase-book row and the payable of its credit part, the
// provider's own numbers, the return line by line (also from a second station), and the order
// and delivery note with their statuses from pending to invoiced, and an order received and
// invoiced in two deliveries.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "accounts/cuentas.h"
#include "core/base/tablas.h"
#include "platform/inifile.h"
#include "purchases/auxiliares_test.h"
#include "purchases/devolucion_compra.h"
#include "purchases/factura_compra.h"
#include "purchases/forma_pago_compra.h"
#include "purchases/orden_compra.h"
#include "platform/data/server.h"
#include "support/compras_prueba.h"
#include "support/conexion_cortada.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/carpeta_prueba.h"

namespace {

using tarsel_test::Numero;
using tarsel_test::Columna;
using tarsel_test::Fila;
using tarsel_test::SesionPrueba;
using tarsel_test::DatosMaestros;

using TInterfazDocumentos = tarsel_test::TInterfazComprasPrueba;

void PrepararDatosDocumentos(const QString &carpeta) {
  Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
  Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
  Fila(carpeta, "TBPROVEE", {{"Id", "PR1"}, {"Nombre", "Proveedor Uno"}, {"Denominación fiscal", "NA"}});
  Fila(carpeta, "TBPROVEE", {{"Id", "PR2"}, {"Nombre", "Proveedor Dos"}, {"Denominación fiscal", "ET"}});
  Fila(carpeta, "TBPROVEE", {{"Id", "PR3"}, {"Nombre", "Proveedor Tres"}, {"Días de crédito", 30}, {"% Retención", 3}});
  for (const char *id : {"P1", "P2"})
    Fila(carpeta, "TBINVENT",
         {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", QString("Producto ") + id},
          {"Impuesto", 25}, {"Cantidad máxima", 1000}, {"Cantidad", 10}, {"Existencia Deposito 1", 10},
          {"Costo promedio", 10}, {"Costo actual", 10}});
  Fila(carpeta, "TBINVENT",
       {{"Id", "S1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", "Serializado"},
        {"Serial", "T"}, {"Cantidad máxima", 1000}, {"Costo actual", 50}});
}

template <class T>
std::unique_ptr<T> Documento(const QString &carpeta, TInterfazCompras *interfaz, const QString &proveedor) {
  auto c = std::make_unique<T>();
  c->Interfaz = interfaz;
  EXPECT_TRUE(c->AbrirTablas(carpeta));
  c->NuevoDocumento();
  if (!proveedor.isEmpty()) c->AsignarProveedor(proveedor);
  return c;
}

TInventarioItemCompra &Linea(TCompras &c, const QString &codigo, double cantidad, double costo) {
  TInventarioItemCompra &l = c.AgregarLinea();
  l.AsignarCodigo(codigo);
  l.AsignarCantidad(cantidad);
  l.AsignarPrecio(costo);
  return l;
}

// The payment dialog as the window's does it: the document's totals accepted with `credito` on
// credit and the rest in cash.
void PagarCon(TCompras &c, double credito) {
  c.DialogoFormaPago = [credito](TCompras &d) {
    TFormaPago pago = d.FormaPagoActual();
    const TDesgloseOperacion desglose = d.Desglose();
    pago.Credito = credito;
    pago.Efectivo = desglose.F1.TotalOperacion - credito;
    d.AceptarFormaPago(pago, desglose);
    return true;
  };
}

int NumeroProveedor(TCompras &c, const QString &numero) {
  try {
    c.AsignarNumeroProveedor(numero);
    return 0;
  } catch (const ETarsel &e) {
    return e.Numero();
  }
}

// A stored document loaded into `c` as the window's load dialog hands it over.
bool Cargar(TCompras &c, const QString &numero, TTransacciones tipo, const QString &proveedor = "PR1") {
  c.DocumentoDeCarga = numero;
  c.TipoDocumentoDeCarga = tipo;
  c.IDProveedorDeCarga = proveedor;
  return c.CargarDocumento();
}

class DocumentosCompra : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    PrepararDatosDocumentos(carpeta);
  }
  template <class T>
  std::unique_ptr<T> Nuevo(const QString &proveedor = "PR1") {
    return Documento<T>(carpeta, &interfaz, proveedor);
  }
  // A registered invoice `numero` of PR1: 10 of P1 at 10.00 (tax 25 %).
  void Factura(const QString &numero, double credito = 0) {
    auto f = Nuevo<TFacturaCompra>();
    ASSERT_EQ(NumeroProveedor(*f, numero), 0);
    Linea(*f, "P1", 10, 10);
    PagarCon(*f, credito);
    ASSERT_EQ(Registrar(*f), 0);
  }
  std::unique_ptr<TDevolucionCompra> Devolucion(const QString &numero, TTransacciones tipo = FCM) {
    auto d = Nuevo<TDevolucionCompra>(QString());
    EXPECT_TRUE(Cargar(*d, numero, tipo));
    return d;
  }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }
  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazDocumentos interfaz;
};

// ---- Invoice --------------------------------------------------------------------------------

// A cheque number left in "No." after "Cheque" was set back to 0 (212.16 typed there by mistake)
// is no cheque: the invoice paid in cash stores no cheque number, in its header or its cash row.
TEST_F(DocumentosCompra, AChequeNumberWithoutAChequeIsNotStored) {
  auto f = Nuevo<TFacturaCompra>();
  ASSERT_EQ(NumeroProveedor(*f, "A-1"), 0);
  Linea(*f, "P1", 10, 10);
  f->DialogoFormaPago = [](TCompras &d) {
    TFormaPago pago = d.FormaPagoActual();
    const TDesgloseOperacion desglose = d.Desglose();
    pago.Efectivo = desglose.F1.TotalOperacion;
    pago.Cheque = 0;
    pago.NumeroCheque = "212.16";
    d.AceptarFormaPago(pago, desglose);
    return true;
  };
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_EQ(Col("SELECT \"Cheque Número\" FROM TRCMPS WHERE Documento = 'A-1'"), QStringList{""});
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA WHERE COALESCE(\"Cheque Número\", '') <> ''"), 0);
}

TEST_F(DocumentosCompra, AnInvoiceWithACreditPartBooksItsPayableNetOfTaxAndOnePurchaseBookRow) {
  auto f = Nuevo<TFacturaCompra>();
  ASSERT_EQ(NumeroProveedor(*f, "A-1"), 0);
  Linea(*f, "P1", 6, 10);
  Linea(*f, "P2", 4, 10);
  PagarCon(*f, 50);
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_EQ(Col("SELECT Documento || ':' || Status FROM TRCMPS"), QStringList{"A-1:R"});
  EXPECT_EQ(Num("SELECT \"Total Operación\" FROM TRCMPS"), 125);
  EXPECT_EQ(Num("SELECT \"Crédito\" FROM TRCMPS"), 50);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRICMPS WHERE Documento = 'A-1'"), 2);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 16);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P2'"), 14);
  // The purchase book: national columns for a national provider.
  EXPECT_EQ(Col("SELECT Documento || ',' || \"Tipo documento\" || ',' || \"Sub sistema\" FROM TRLIBROS"),
            QStringList{"A-1,FCM,CMP"});
  EXPECT_EQ(Num("SELECT \"Base imp. p. nacional\" FROM TRLIBROS"), 100);
  EXPECT_EQ(Num("SELECT \"Impuesto p. nacional\" FROM TRLIBROS"), 25);
  EXPECT_EQ(Num("SELECT \"Base imp. p. importación\" FROM TRLIBROS"), 0);
  EXPECT_EQ(Num("SELECT \"Total con impuesto\" FROM TRLIBROS"), 125);
  // The payable: 50 on credit of a total of 100 with 125 to pay is 40.00 net and 10.00 tax.
  EXPECT_EQ(Col("SELECT Documento || ',' || \"Tipo documento\" || ',' || Proveedor || ',' || Concepto FROM TRCXP"),
            QStringList{"A-1,FCM,PR1,Factura Crédito No. A-1"});
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto neto\" FROM TRCXP"), 40);
  EXPECT_DOUBLE_EQ(Num("SELECT Impuesto FROM TRCXP"), 10);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto total\" FROM TRCXP"), 50);
}

TEST_F(DocumentosCompra, ThePayableCountsInTheProvidersStatisticsAndCanBeTakenBackOut) {
  Factura("A-1", 50);
  const QString sql = "SELECT \"Número facturas crédito\" || ':' || \"Monto facturas crédito\" FROM TBPROVEE "
                      "WHERE Id = 'PR1'";
  EXPECT_EQ(Col(sql), QStringList{"1.0:50.0"});
  plat::Table proveedores, movimientos;
  ASSERT_TRUE(AbrirTabla(proveedores, carpeta, "TBPROVEE", QString()));
  ASSERT_TRUE(AbrirTabla(movimientos, carpeta, "TRCXP", QString()));
  TCXP cxp;
  cxp.TablaMaestro = &proveedores;
  cxp.TablaMovimientos = &movimientos;
  cxp.AsignarID("PR1");
  cxp.AsignarTipoOperacion(FCM);
  cxp.AsignarMonto(50);
  ASSERT_TRUE(cxp.RevertirEstadisticas());
  EXPECT_EQ(Col(sql), QStringList{"0.0:0.0"});
}

TEST_F(DocumentosCompra, AForeignProviderGoesToTheImportColumnsAndCashBooksNoPayable) {
  auto f = Nuevo<TFacturaCompra>("PR2");
  ASSERT_EQ(NumeroProveedor(*f, "X-9"), 0);
  Linea(*f, "P1", 10, 10);
  PagarCon(*f, 0);
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_EQ(Col("SELECT \"Tipo impuesto\" FROM TRLIBROS"), QStringList{"ET"});
  EXPECT_EQ(Num("SELECT \"Base imp. p. importación\" FROM TRLIBROS"), 100);
  EXPECT_EQ(Num("SELECT \"Base imp. p. nacional\" FROM TRLIBROS"), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCXP"), 0);
}

TEST_F(DocumentosCompra, TheProvidersOwnNumberIsUniquePerProviderAndType) {
  Factura("A-1");
  auto otra = Nuevo<TFacturaCompra>();
  EXPECT_EQ(NumeroProveedor(*otra, "A-1"), 1028);
  EXPECT_EQ(NumeroProveedor(*otra, " "), 1033);
  auto deOtro = Nuevo<TFacturaCompra>("PR2");
  EXPECT_EQ(NumeroProveedor(*deOtro, "A-1"), 0);
  auto sinProveedor = Nuevo<TFacturaCompra>(QString());
  EXPECT_EQ(NumeroProveedor(*sinProveedor, "A-2"), 1035);
  // A delivery note of the same provider may carry the invoice's number: another type.
  auto nota = Nuevo<TNotaEntregaCompra>();
  EXPECT_EQ(NumeroProveedor(*nota, "A-1"), 0);
}

TEST_F(DocumentosCompra, ANumberSavedByAnotherStationSinceItWasTypedRefusesTheSave) {
  auto f = Nuevo<TFacturaCompra>();
  ASSERT_EQ(NumeroProveedor(*f, "A-1"), 0);
  Linea(*f, "P1", 1, 10);
  Factura("A-1");
  EXPECT_EQ(Registrar(*f), 1028);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS"), 1);
}

TEST_F(DocumentosCompra, APendingInvoiceReopenedIsLockedForOtherStationsAndReplacedWhenRegistered) {
  auto f = Nuevo<TFacturaCompra>();
  ASSERT_EQ(NumeroProveedor(*f, "A-1"), 0);
  Linea(*f, "P1", 3, 10);
  Linea(*f, "P2", 1, 10);
  ASSERT_EQ(Registrar(*f, true), 0);
  EXPECT_EQ(Col("SELECT Status FROM TRCMPS"), QStringList{"T"});
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS"), 0);

  auto g = Nuevo<TFacturaCompra>(QString());
  ASSERT_TRUE(Cargar(*g, "A-1", FCM));
  EXPECT_TRUE(g->Reabierto);
  EXPECT_TRUE(g->Caption().startsWith("* Factura de Compra Temporal #A-1"));
  ASSERT_EQ(g->Lineas.size(), 2);
  // Another station cannot open it meanwhile (it stops waiting for the lock).
  tarsel_test::ScriptedDialogs dialogos;
  dialogos.reply(526, plat::Button::No);
  auto h = Nuevo<TFacturaCompra>(QString());
  EXPECT_FALSE(Cargar(*h, "A-1", FCM));
  EXPECT_TRUE(interfaz.Avisos.contains(1037));

  g->EliminarItem(1);
  PagarCon(*g, 0);
  ASSERT_EQ(Registrar(*g), 0);
  EXPECT_EQ(Col("SELECT Documento || ':' || Status FROM TRCMPS"), QStringList{"A-1:R"});
  EXPECT_EQ(Col("SELECT \"Id Producto\" || ':' || Status FROM TRICMPS"), QStringList{"P1:R"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 13);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS"), 1);
}

TEST_F(DocumentosCompra, AnOrderLoadedIntoAReopenedPendingInvoiceMakesItANewInvoiceAndFreesThePendingOne) {
  auto pendiente = Nuevo<TFacturaCompra>();
  ASSERT_EQ(NumeroProveedor(*pendiente, "A-1"), 0);
  Linea(*pendiente, "P1", 3, 10);
  ASSERT_EQ(Registrar(*pendiente, true), 0);
  auto o = Nuevo<TOrdenDeCompra>();
  Linea(*o, "P2", 5, 10);
  PagarCon(*o, 0);
  ASSERT_EQ(Registrar(*o), 0);

  auto f = Nuevo<TFacturaCompra>(QString());
  ASSERT_TRUE(Cargar(*f, "A-1", FCM));
  ASSERT_TRUE(f->Reabierto);
  ASSERT_TRUE(Cargar(*f, o->Numero, ODC));
  EXPECT_FALSE(f->Reabierto);
  ASSERT_EQ(NumeroProveedor(*f, "A-2"), 0);
  EXPECT_EQ(f->Numero, "A-2");
  // Another station may now reopen the pending invoice (it would stop waiting for a lock).
  tarsel_test::ScriptedDialogs dialogos;
  dialogos.reply(526, plat::Button::No);
  auto g = Nuevo<TFacturaCompra>(QString());
  EXPECT_TRUE(Cargar(*g, "A-1", FCM));
  g.reset();
  PagarCon(*f, 0);
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_EQ(Col("SELECT Documento || ':' || Status FROM TRCMPS ORDER BY Documento"), (QStringList{"A-1:T", "A-2:R"}));
}

TEST_F(DocumentosCompra, ASourceWhoseLinesDoNotAddUpToItsHeaderIsNotLoaded) {
  Factura("A-1");
  ASSERT_TRUE(datos.Sql("UPDATE TRCMPS SET \"Total Items\" = 99"));
  auto d = Nuevo<TDevolucionCompra>(QString());
  EXPECT_FALSE(Cargar(*d, "A-1", FCM));
  EXPECT_TRUE(interfaz.Avisos.contains(1153));
  EXPECT_EQ(d->Lineas.size(), 0);
}

TEST_F(DocumentosCompra, TheCaptionAndThePaymentRowsFollowTheProviderAndTheNumber) {
  ASSERT_TRUE(datos.Sql("UPDATE TBCONTAD SET DVC = 41"));
  auto f = Nuevo<TFacturaCompra>(QString());
  EXPECT_EQ(f->Caption(), "Factura de Compra #<sin numero> - [Sin Nombre]");
  f->AsignarProveedor("PR1");
  EXPECT_EQ(f->Caption(), "Factura de Compra #<sin numero> - [Proveedor Uno]");
  EXPECT_EQ(f->OpcionesFormaPago(), 0x611FE);
  ASSERT_EQ(NumeroProveedor(*f, "A-7"), 0);
  EXPECT_EQ(f->Caption(), "Factura de Compra #A-7 - [Proveedor Uno]");
  auto credito = Nuevo<TFacturaCompra>("PR3");
  EXPECT_EQ(credito->OpcionesFormaPago(), 0x61DFE);
  EXPECT_EQ(Nuevo<TOrdenDeCompra>()->OpcionesFormaPago(), 0x611FE);
  EXPECT_EQ(Nuevo<TOrdenDeCompra>("PR3")->OpcionesFormaPago(), 0x61DFE);
  auto nota = Nuevo<TNotaEntregaCompra>(QString());
  EXPECT_EQ(nota->Caption(), "Nota de Entrega de Compra #<sin numero> - [Sin Nombre]");
  EXPECT_EQ(Nuevo<TDevolucionCompra>()->Caption(), "Devolución de Compra #0000000041- [Proveedor Uno]");
  // A delivery note's source pays nothing: no cash, cheque, retention or credit rows.
  EXPECT_EQ(Nuevo<TDevolucionCompra>()->OpcionesFormaPago(), 0x6107E);
}

TEST_F(DocumentosCompra, AnInvoiceThatTakesOnlyOneOfTheOrdersTwoLinesLeavesTheOrderOpen) {
  auto o = Nuevo<TOrdenDeCompra>();
  Linea(*o, "P1", 5, 10);
  Linea(*o, "P2", 5, 10);
  PagarCon(*o, 0);
  ASSERT_EQ(Registrar(*o), 0);
  // An annulled order is still loaded, after the warning.
  ASSERT_TRUE(datos.Sql("UPDATE TRTCMPS SET Status = 'A'"));
  auto f = Nuevo<TFacturaCompra>(QString());
  ASSERT_TRUE(Cargar(*f, o->Numero, ODC));
  EXPECT_TRUE(interfaz.Avisos.contains(1155));
  ASSERT_EQ(f->Lineas.size(), 2);
  ASSERT_TRUE(datos.Sql("UPDATE TRTCMPS SET Status = 'P'"));
  f->EliminarItem(1);
  ASSERT_EQ(NumeroProveedor(*f, "A-1"), 0);
  PagarCon(*f, 0);
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_EQ(Col("SELECT \"Id Producto\" || ':' || Status FROM TRTICMPS ORDER BY Orden"), (QStringList{"P1:F", "P2:P"}));
  EXPECT_EQ(Col("SELECT Status FROM TRTCMPS"), QStringList{"P"});
}

// An order of P1 10 at 12 and P2 5 at 8 (120 + 40 = 160, tax 25 % = 40, 200) arrives in two
// deliveries, each invoiced from the order. Both products start at 10 on hand at an average 10.
//  Invoice A-1 takes P1 only: 10 x 12 = 120, tax 30, 150 in cash; P1 20 on hand, average
//    (10 x 10 + 12 x 10) / 20 = 11, current cost 12. The order stays open with P2.
//  Invoice A-2 loads the order again: only P2 comes, invoiced at 9 as the provider charged it:
//    5 x 9 = 45, tax 11.25, 56.25 on credit (payable 45 net, 11.25 tax); P2 15 on hand, average
//    (10 x 10 + 9 x 5) / 15 = 9.67 (9.6667), current cost 9. The order is used up.
TEST_F(DocumentosCompra, AnOrderReceivedInTwoDeliveriesIsInvoicedTwiceAndUsedUp) {
  auto o = Nuevo<TOrdenDeCompra>();
  Linea(*o, "P1", 10, 12);
  Linea(*o, "P2", 5, 8);
  PagarCon(*o, 0);
  ASSERT_EQ(Registrar(*o), 0);
  EXPECT_EQ(Num("SELECT \"Total Operación\" FROM TRTCMPS"), 200);

  auto a = Nuevo<TFacturaCompra>(QString());
  ASSERT_TRUE(Cargar(*a, o->Numero, ODC));
  ASSERT_EQ(a->Lineas.size(), 2);
  a->EliminarItem(1);
  ASSERT_EQ(NumeroProveedor(*a, "A-1"), 0);
  PagarCon(*a, 0);
  ASSERT_EQ(Registrar(*a), 0);
  EXPECT_EQ(Col("SELECT \"Id Producto\" || ':' || Status FROM TRTICMPS ORDER BY Orden"), (QStringList{"P1:F", "P2:P"}));
  EXPECT_EQ(Col("SELECT Status FROM TRTCMPS"), QStringList{"P"});
  EXPECT_DOUBLE_EQ(Num("SELECT \"Total Operación\" FROM TRCMPS WHERE Documento = 'A-1'"), 150);
  EXPECT_DOUBLE_EQ(Num("SELECT Efectivo FROM TRCMPS WHERE Documento = 'A-1'"), 150);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Base imp. p. nacional\" FROM TRLIBROS WHERE Documento = 'A-1'"), 120);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Impuesto p. nacional\" FROM TRLIBROS WHERE Documento = 'A-1'"), 30);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 20);
  EXPECT_NEAR(Num("SELECT \"Costo promedio\" FROM TBINVENT WHERE Id = 'P1'"), 11, 1e-9);
  EXPECT_NEAR(Num("SELECT \"Costo actual\" FROM TBINVENT WHERE Id = 'P1'"), 12, 1e-9);

  auto b = Nuevo<TFacturaCompra>(QString());
  ASSERT_TRUE(Cargar(*b, o->Numero, ODC));
  ASSERT_EQ(b->Lineas.size(), 1);
  EXPECT_EQ(b->Lineas[0].Codigo, "P2");
  b->Lineas[0].AsignarPrecio(9);
  ASSERT_EQ(NumeroProveedor(*b, "A-2"), 0);
  PagarCon(*b, 56.25);
  ASSERT_EQ(Registrar(*b), 0);
  EXPECT_EQ(Col("SELECT Status FROM TRTICMPS UNION ALL SELECT Status FROM TRTCMPS"), (QStringList{"F", "F", "F"}));
  EXPECT_DOUBLE_EQ(Num("SELECT \"Total Operación\" FROM TRCMPS WHERE Documento = 'A-2'"), 56.25);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Crédito\" FROM TRCMPS WHERE Documento = 'A-2'"), 56.25);
  EXPECT_DOUBLE_EQ(Num("SELECT Total FROM TRICMPS WHERE Documento = 'A-2'"), 45);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Base imp. p. nacional\" FROM TRLIBROS WHERE Documento = 'A-2'"), 45);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Impuesto p. nacional\" FROM TRLIBROS WHERE Documento = 'A-2'"), 11.25);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto neto\" FROM TRCXP"), 45);
  EXPECT_DOUBLE_EQ(Num("SELECT Impuesto FROM TRCXP"), 11.25);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto total\" FROM TRCXP"), 56.25);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P2'"), 15);
  EXPECT_NEAR(Num("SELECT \"Costo promedio\" FROM TBINVENT WHERE Id = 'P2'"), 145.0 / 15, 1e-9);
  EXPECT_NEAR(Num("SELECT \"Costo actual\" FROM TBINVENT WHERE Id = 'P2'"), 9, 1e-9);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 20);
}

// ---- Return ---------------------------------------------------------------------------------

TEST_F(DocumentosCompra, AReturnInTwoPartsMarksTheLineAndThenTheInvoiceReturnedWithNegativeBookBases) {
  Factura("A-1");
  auto d = Devolucion("A-1");
  ASSERT_EQ(d->Lineas.size(), 1);
  EXPECT_EQ(d->Lineas[0].Cantidad, 10);
  d->Lineas[0].AsignarCantidad(5);
  PagarCon(*d, 0);
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_EQ(d->Numero.size(), 10);
  EXPECT_EQ(Num("SELECT \"Cantidad devuelta\" FROM TRICMPS WHERE \"Tipo documento\" = 'FCM'"), 5);
  EXPECT_EQ(Col("SELECT Status FROM TRICMPS WHERE \"Tipo documento\" = 'FCM'"), QStringList{"R"});
  EXPECT_EQ(Col("SELECT \"Documento cancelado\" || ',' || \"Tipo documento cancelado\" FROM TRCMPS "
                "WHERE \"Tipo documento\" = 'DVC'"),
            QStringList{"A-1,FCM"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 15);
  EXPECT_EQ(Num("SELECT \"Base imp. p. nacional\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DVC'"), -50);
  EXPECT_EQ(Num("SELECT \"Impuesto p. nacional\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DVC'"), -12.5);
  EXPECT_EQ(Num("SELECT \"Total con impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DVC'"), -62.5);

  auto resto = Devolucion("A-1");
  ASSERT_EQ(resto->Lineas.size(), 1);
  EXPECT_EQ(resto->Lineas[0].Cantidad, 5);
  PagarCon(*resto, 0);
  ASSERT_EQ(Registrar(*resto), 0);
  EXPECT_EQ(Col("SELECT Status FROM TRICMPS WHERE \"Tipo documento\" = 'FCM'"), QStringList{"D"});
  EXPECT_EQ(Col("SELECT Status FROM TRCMPS WHERE \"Tipo documento\" = 'FCM'"), QStringList{"D"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 10);
}

// A line bought by the fraction returned in two parts: 1.92 units of P1 bought, 1 returned, then
// the 0.92 left typed as the return shows them (1.92 - 1 = 0.92; in binary floating point the
// difference reads 0.9199999999999999, a hair under the 0.92 typed). The rest goes back: the
// line and the invoice end "D", and the stock is 10 + 1.92 - 1 - 0.92 = 10.
TEST_F(DocumentosCompra, WhatIsLeftOfAFractionalLineGoesBackInFull) {
  tarsel_test::EscribirSql(carpeta, "UPDATE TBINVENT SET Fraccionado = 'T' WHERE Id = 'P1'");
  auto f = Nuevo<TFacturaCompra>();
  ASSERT_EQ(NumeroProveedor(*f, "A-1"), 0);
  Linea(*f, "P1", 1.92, 10);
  PagarCon(*f, 0);
  ASSERT_EQ(Registrar(*f), 0);
  auto d = Devolucion("A-1");
  ASSERT_EQ(d->Lineas.size(), 1);
  d->Lineas[0].AsignarCantidad(1);
  PagarCon(*d, 0);
  ASSERT_EQ(Registrar(*d), 0);
  auto resto = Devolucion("A-1");
  ASSERT_EQ(resto->Lineas.size(), 1);
  resto->Lineas[0].AsignarCantidad(0.92);
  PagarCon(*resto, 0);
  ASSERT_EQ(Registrar(*resto), 0);
  EXPECT_EQ(Col("SELECT Status FROM TRICMPS WHERE \"Tipo documento\" = 'FCM'"), QStringList{"D"});
  EXPECT_EQ(Col("SELECT Status FROM TRCMPS WHERE \"Tipo documento\" = 'FCM'"), QStringList{"D"});
  EXPECT_NEAR(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 10, 1e-9);
}

TEST_F(DocumentosCompra, AReturnedSerialLeavesTheStockAndIsMarkedReturnedInTheInvoice) {
  auto f = Nuevo<TFacturaCompra>();
  ASSERT_EQ(NumeroProveedor(*f, "A-1"), 0);
  TInventarioItemCompra &l = Linea(*f, "S1", 2, 50);
  l.Seriales = std::make_unique<QStringList>(QStringList{"X-1", "X-2"});
  PagarCon(*f, 0);
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_EQ(Col("SELECT Serial FROM TBSERIAL WHERE Id = 'S1' ORDER BY Serial"), (QStringList{"X-1", "X-2"}));

  auto d = Devolucion("A-1");
  ASSERT_EQ(d->Lineas.size(), 1);
  ASSERT_TRUE(d->Lineas[0].Seriales);
  EXPECT_EQ(*d->Lineas[0].Seriales, (QStringList{"X-1", "X-2"}));
  d->Lineas[0].AsignarCantidad(1);
  *d->Lineas[0].Seriales = QStringList{"X-2"};
  PagarCon(*d, 0);
  ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
  EXPECT_EQ(Col("SELECT Serial FROM TBSERIAL WHERE Id = 'S1'"), QStringList{"X-1"});
  EXPECT_EQ(Col("SELECT Serial || ':' || Status FROM TRSERIAL WHERE \"Tipo documento\" = 'FCM' ORDER BY Serial"),
            (QStringList{"X-1:R", "X-2:D"}));
  EXPECT_EQ(Col("SELECT Serial FROM TRSERIAL WHERE \"Tipo documento\" = 'DVC'"), QStringList{"X-2"});
}

TEST_F(DocumentosCompra, AReturnOnCreditBooksADebitNoteThatCancelsThePayableOfTheInvoice) {
  Factura("A-1", 125);
  auto d = Devolucion("A-1");
  d->Lineas[0].AsignarCantidad(4);  // 40 net, 50 with tax
  d->DialogoFormaPago = [](TCompras &c) {
    TFormaPago pago = c.FormaPagoActual();
    pago.Credito = 50;
    pago.DocumentoDevuelto = "ND-7";
    c.AceptarFormaPago(pago, c.Desglose());
    return true;
  };
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_EQ(Col("SELECT Documento || ',' || \"Documento cancelado\" || ',' || \"Tipo documento cancelado\" FROM TRCXP "
                "WHERE \"Tipo documento\" = 'NDB'"),
            QStringList{"ND-7,A-1,FCM"});
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto neto\" FROM TRCXP WHERE \"Tipo documento\" = 'NDB'"), 40);
  EXPECT_DOUBLE_EQ(Num("SELECT Impuesto FROM TRCXP WHERE \"Tipo documento\" = 'NDB'"), 10);
  EXPECT_DOUBLE_EQ(Num("SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'"), 75);
}

// A return gives back on credit no more than the payable still owes: the invoice of 10 x 10.00 +
// 25 % = 125.00 was bought 25 in cash and 100 on credit, and 80 of the 100 were paid since
// (a payment through the payables object, as the account window makes it), so 100 - 80 = 20 are
// owed. Returning 2 units (20.00 + 5.00 tax = 25.00) takes 20 on credit, which the debit note
// cancels to 0, and 25 - 20 = 5 in cash. Offering the 100 of the source would let the person
// book a debit note the payable cannot take, and the save would fail for it.
TEST_F(DocumentosCompra, AReturnGivesBackOnCreditNoMoreThanThePayableStillOwes) {
  Factura("A-1", 100);
  {
    TCXP pago;
    ASSERT_TRUE(pago.Ejecutar());
    pago.AsignarID("PR1");
    pago.AsignarTipoOperacion(PAG);
    pago.AsignarNumero("R-1");
    pago.CargarDocumentosAbiertos();
    ASSERT_EQ(pago.Documentos.size(), 1);
    ASSERT_TRUE(pago.AplicarCancelacion(0, 80));
    pago.SumarCancelaciones();
    pago.Descripcion = "Abono";
    pago.DialogoFormaPago = [](TCuentas &c) {
      c.FormaPago = TFormaPago();
      c.FormaPago.Efectivo = c.Total;
      return true;
    };
    ASSERT_TRUE(pago.Registrar());
  }
  EXPECT_DOUBLE_EQ(Num("SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'"), 20);
  auto d = Devolucion("A-1");
  d->Lineas[0].AsignarCantidad(2);
  EXPECT_DOUBLE_EQ(d->CreditoOrigen, 100);
  EXPECT_DOUBLE_EQ(d->MaximoCredito(), 20);
  d->DialogoFormaPago = [](TCompras &c) {
    TFormaPago pago = c.FormaPagoActual();
    pago.Credito = 20;
    pago.Efectivo = 5;
    pago.DocumentoDevuelto = "ND-1";
    c.AceptarFormaPago(pago, c.Desglose());
    return true;
  };
  ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto total\" FROM TRCXP WHERE \"Tipo documento\" = 'NDB'"), 20);
  EXPECT_DOUBLE_EQ(Num("SELECT Saldo FROM TRCXP WHERE \"Tipo documento\" = 'FCM'"), 0);
}

// A return that gives part back on credit names its debit note in its own header, as the note's
// row names the return in its concept: 10 x P1 at 10.00 + 25 % = 125.00 bought, 100.00 of it on
// credit; 2 units back are 20.00 + 5.00 = 25.00, all on the provider's note "ND-7". The return's
// "Número nota débito" is "ND-7"; a second return of 1 unit, paid back in cash, has none.
TEST_F(DocumentosCompra, AReturnOnCreditNamesItsDebitNoteInItsHeader) {
  Factura("A-1", 100);
  auto d = Devolucion("A-1");
  d->Lineas[0].AsignarCantidad(2);
  d->DialogoFormaPago = [](TCompras &c) {
    TFormaPago pago = c.FormaPagoActual();
    pago.Efectivo = 0;
    pago.Credito = 25;
    pago.DocumentoDevuelto = "ND-7";
    c.AceptarFormaPago(pago, c.Desglose());
    return true;
  };
  ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
  auto e = Devolucion("A-1");
  e->Lineas[0].AsignarCantidad(1);
  PagarCon(*e, 0);
  ASSERT_EQ(Registrar(*e), 0) << e->CausaFalla.toStdString();
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Monto total\" FROM TRCXP WHERE \"Tipo documento\" = 'NDB'"),
            QStringList{"ND-7|25.0"});
  EXPECT_EQ(Col("SELECT Documento || '|' || \"Crédito\" || '|' || COALESCE(\"Número nota débito\", '') FROM TRCMPS "
                "WHERE \"Tipo documento\" = 'DVC' ORDER BY Documento"),
            (QStringList{"0000000001|25.0|ND-7", "0000000002|0.0|"}));
}

// The provider's debit-note number a return on credit stores is refused, never cut, when it is longer
// than the fields that keep it (ten characters, in the return's header and the payable): one unit
// of the 125.00 invoice back is 10.00 + 2.50, all on the note. "NDL0002-001" (eleven) is refused
// quoting the field and both lengths, with nothing written and nothing logged; cut it would have
// been "NDL0002-00", and a later "NDL0002-002" refused as that same note (1107). Both go in as
// typed once they fit: "NDL2-001" and "NDL2-002".
TEST_F(DocumentosCompra, ADebitNoteNumberLongerThanItsFieldIsRefusedNotCut) {
  Factura("A-1", 125);
  auto devolver = [this](const QString &nota, QString *texto = nullptr) {
    auto d = Devolucion("A-1");
    d->Lineas[0].AsignarCantidad(1);
    d->DialogoFormaPago = [nota](TCompras &c) {
      TFormaPago pago = c.FormaPagoActual();
      pago.Efectivo = 0;
      pago.Cheque = 0;
      pago.Credito = 12.5;
      pago.DocumentoDevuelto = nota;
      c.AceptarFormaPago(pago, c.Desglose());
      return true;
    };
    try {
      return d->Registrar() ? 0 : -2;
    } catch (const ETarsel &e) {
      if (texto) *texto = e.Texto();
      return e.Numero();
    }
  };
  QString texto;
  EXPECT_EQ(devolver("NDL0002-001", &texto), 2534);
  EXPECT_TRUE(texto.endsWith(QStringLiteral("admite 10 caracteres como máximo; el texto tiene 11."))) << texto.toStdString();
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCXP WHERE \"Tipo documento\" = 'NDB'"), 0);
  EXPECT_TRUE(plat::IniFile::Load(datos.Control()).keys("Fallas de Transacciones").isEmpty());
  EXPECT_EQ(devolver("NDL0002-002"), 2534);
  ASSERT_EQ(devolver("NDL2-001"), 0);
  ASSERT_EQ(devolver("NDL2-002"), 0);
  EXPECT_EQ(Col("SELECT \"Número nota débito\" FROM TRCMPS WHERE \"Tipo documento\" = 'DVC' ORDER BY Documento"),
            (QStringList{"NDL2-001", "NDL2-002"}));
  EXPECT_EQ(Col("SELECT Documento FROM TRCXP WHERE \"Tipo documento\" = 'NDB' ORDER BY Documento"),
            (QStringList{"NDL2-001", "NDL2-002"}));
}

// A small part of an invoice whose document discount is larger than that part: 10 x P1 at
// 10.00 = 100.00 less a discount of 20.00. One unit back is 10.00 of the 100.00 items, a share
// s = 10 / 100 = 0.1, so it carries 20 x 0.1 = 2.00 of the discount: 10 - 2 = 8.00, tax 25 %
// 2.00, 10.00 paid back in cash. Judged against the whole discount (10 - 20 < 0) it would be
// refused as a total below zero (1128) before the payment dialog opened.
TEST_F(DocumentosCompra, APartSmallerThanTheSourcesDiscountIsReturnedWithItsShare) {
  Factura("A-1");
  ASSERT_TRUE(datos.Sql("UPDATE TRCMPS SET Descuento = 20, \"Total Factura\" = 80, Impuesto = 20, "
                        "\"Total Operación\" = 100, Efectivo = 100"));
  auto d = Devolucion("A-1");
  d->Lineas[0].AsignarCantidad(1);
  PagarCon(*d, 0);
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_DOUBLE_EQ(Num("SELECT Descuento FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 2);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Total Operación\" FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 10);
  EXPECT_DOUBLE_EQ(Num("SELECT Efectivo FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 10);
}

TEST_F(DocumentosCompra, AReturnOffersTheSourcesDiscountAndFreightInTheShareReturned) {
  Factura("A-1");
  ASSERT_TRUE(datos.Sql("UPDATE TRCMPS SET Descuento = 10, Flete = 5, Efectivo = 50, \"Crédito\" = 62, Cheque = 0, "
                        "\"Retención\" = 0"));
  auto d = Devolucion("A-1");
  d->Lineas[0].AsignarCantidad(4);
  const TDesgloseOperacion desglose = d->Desglose();
  EXPECT_DOUBLE_EQ(desglose.F1.Descuento, 4);
  EXPECT_DOUBLE_EQ(desglose.F1.Flete, 2);
  EXPECT_EQ(d->OpcionesFormaPago(), 0x698FE);
}

TEST_F(DocumentosCompra, AReturnsDialogStartsFromTheSourcesFiguresAlsoAfterASaveThatFailed) {
  Factura("A-1", 60);
  // 10 at 10.00 with a discount of 14: four returned are 40 % of it, a discount of 5.60.
  ASSERT_TRUE(datos.Sql("UPDATE TRCMPS SET Descuento = 14, Cheque = 20, \"Cheque Número\" = 'CH-9' "
                        "WHERE Documento = 'A-1'"));
  Fila(carpeta, "TRCXP", {{"Documento", "ND-1"}, {"Tipo documento", "NDB"}, {"Orden", 1}, {"Proveedor", "PR1"}});
  auto d = Devolucion("A-1");
  d->Lineas[0].AsignarCantidad(4);
  QList<double> descuentos;
  QStringList recibos, cheques;
  QString recibo = "ND-1";
  d->DialogoFormaPago = [&](TCompras &c) {
    TFormaPago pago = c.FormaPagoActual();
    const TDesgloseOperacion desglose = c.Desglose();
    descuentos << desglose.F1.Descuento;
    recibos << pago.DocumentoDevuelto;
    cheques << pago.NumeroCheque;
    pago.Credito = 10;
    pago.Efectivo = desglose.F1.TotalOperacion - pago.Credito;
    pago.DocumentoDevuelto = recibo;
    c.AceptarFormaPago(pago, desglose);
    return true;
  };
  // A receipt number the provider already has: refused as such, nothing written, nothing logged.
  EXPECT_EQ(Registrar(*d), 1107);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 0);
  EXPECT_TRUE(plat::IniFile::Load(datos.Control()).keys("Fallas de Transacciones").isEmpty());
  recibo = "ND-2";
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_EQ(descuentos, (QList<double>{5.6, 5.6}));
  // The source's number is proposed for the receipt until another is typed; its cheque number too.
  EXPECT_EQ(recibos, (QStringList{"A-1", "ND-1"}));
  EXPECT_EQ(cheques, (QStringList{"CH-9", "CH-9"}));
  EXPECT_DOUBLE_EQ(Num("SELECT Descuento FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 5.6);
  EXPECT_EQ(Col("SELECT Documento FROM TRCXP WHERE \"Tipo documento\" = 'NDB' ORDER BY Documento"),
            (QStringList{"ND-1", "ND-2"}));
}

TEST_F(DocumentosCompra, AReturnsCreditPartWithoutAReceiptNumberIsRefusedBeforeAnythingIsWritten) {
  Factura("A-1", 60);
  auto d = Devolucion("A-1");
  d->Lineas[0].AsignarCantidad(4);
  d->DialogoFormaPago = [](TCompras &c) {
    TFormaPago pago = c.FormaPagoActual();
    const TDesgloseOperacion desglose = c.Desglose();
    pago.Credito = 10;
    pago.Efectivo = desglose.F1.TotalOperacion - pago.Credito;
    pago.DocumentoDevuelto.clear();  // the person emptied the receipt number
    c.AceptarFormaPago(pago, desglose);
    return true;
  };
  const double contador = Num("SELECT DVC FROM TBCONTAD");
  EXPECT_EQ(Registrar(*d), 1033);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 0);
  EXPECT_EQ(Num("SELECT DVC FROM TBCONTAD"), contador);
  EXPECT_TRUE(plat::IniFile::Load(datos.Control()).keys("Errores").isEmpty());
}

// The second station of the test below: returns 5 of the invoice's line.
TEST(HijoDocumentosCompra, Devuelve) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_DEVOLUCION");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  contexto->RutaDatos = carpeta;
  TInterfazDocumentos interfaz;
  auto d = Documento<TDevolucionCompra>(carpeta, &interfaz, QString());
  ASSERT_TRUE(Cargar(*d, "A-1", FCM));
  d->Lineas[0].AsignarCantidad(5);
  ASSERT_EQ(Registrar(*d), 0);
}

TEST_F(DocumentosCompra, ASecondStationCannotReturnMoreThanWasBought) {
  Factura("A-1");
  auto d = Devolucion("A-1");
  d->Lineas[0].AsignarCantidad(8);
  QProcess otra;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TARSEL_HIJO_DEVOLUCION", carpeta);
  otra.setProcessEnvironment(env);
  otra.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  otra.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HijoDocumentosCompra.Devuelve"});
  ASSERT_TRUE(otra.waitForFinished(60000));
  ASSERT_EQ(otra.exitCode(), 0);
  ASSERT_EQ(Num("SELECT \"Cantidad devuelta\" FROM TRICMPS WHERE \"Tipo documento\" = 'FCM'"), 5);
  EXPECT_EQ(Registrar(*d), 1120);
  EXPECT_EQ(Num("SELECT \"Cantidad devuelta\" FROM TRICMPS WHERE \"Tipo documento\" = 'FCM'"), 5);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 15);
}

// Invoice A-1 of 10 x P1 with 4 of it returned: 6 are left. A quantity above 6 is refused,
// quoting what was typed and the 6.00 left, and the line keeps what it had; up to 6 is taken.
TEST_F(DocumentosCompra, AReturnLineTakesNoMoreThanWhatIsLeftOfItsSourceLineAndSaysHowMuchIsLeft) {
  Factura("A-1");
  auto primera = Devolucion("A-1");
  primera->Lineas[0].AsignarCantidad(4);
  PagarCon(*primera, 0);
  ASSERT_EQ(Registrar(*primera), 0);
  auto d = Devolucion("A-1");
  ASSERT_EQ(d->Lineas.size(), 1);
  TInventarioItemCompra &l = d->Lineas[0];
  ASSERT_EQ(l.Cantidad, 6);
  const struct {
    double tecleada;
    int mensaje;
    double queda;
  } casos[] = {{10, 2536, 6}, {7, 2536, 6}, {3, 0, 3}, {6, 0, 6}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.tecleada);
    int mensaje = 0;
    QString texto;
    try {
      l.AsignarCantidad(c.tecleada);
    } catch (const ETarsel &e) {
      mensaje = e.Numero();
      texto = e.Texto();
    }
    EXPECT_EQ(mensaje, c.mensaje);
    if (c.mensaje != 0) {
      EXPECT_TRUE(texto.contains(QString::number(c.tecleada))) << texto.toStdString();
      EXPECT_TRUE(texto.contains("6.00")) << texto.toStdString();
    }
    EXPECT_EQ(l.Cantidad, c.queda);
  }
  PagarCon(*d, 0);
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_EQ(Col("SELECT Status FROM TRCMPS WHERE \"Tipo documento\" = 'FCM'"), QStringList{"D"});
}

// A return's line keeps the cost it was bought at: a cost typed there changes nothing, and one
// set on the line above its source line's 10.00 (10.01) would give back more than was paid: the
// save refuses it with 2533, naming both, before its dialog opens, and writes nothing. At its own
// cost the 2 units go back, 20.00 + 25 % = 25.00.
TEST_F(DocumentosCompra, AReturnLineSetAboveItsSourceLinesCostIsRefusedAtTheSave) {
  Factura("A-1");
  auto d = Devolucion("A-1");
  TInventarioItemCompra &l = d->Lineas[0];
  l.AsignarCantidad(2);
  l.AsignarPrecio(12);
  EXPECT_DOUBLE_EQ(l.Precio, 10);
  l.Precio = 10.01;
  bool dialogo = false;
  d->DialogoFormaPago = [&](TCompras &c) {
    dialogo = true;
    TFormaPago pago = c.FormaPagoActual();
    c.AceptarFormaPago(pago, c.Desglose());
    return true;
  };
  QString texto;
  try {
    d->Registrar();
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 2533);
    texto = e.Texto();
  }
  EXPECT_TRUE(texto.contains("10.01") && texto.contains("10.00")) << texto.toStdString();
  EXPECT_FALSE(dialogo);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 0);
  l.Precio = 10;
  PagarCon(*d, 0);
  ASSERT_EQ(Registrar(*d), 0);
  EXPECT_EQ(Num("SELECT \"Total Operación\" FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'"), 25);
}

// A purchase whose every unit came back has nothing left to return: loading it says so (2572,
// naming it), not that it does not exist (1027); another purchase with something left loads.
TEST_F(DocumentosCompra, APurchaseReturnedWholeIsToldThatNothingOfItIsLeft) {
  Factura("A-1");
  Factura("A-2");
  auto todo = Devolucion("A-1");
  PagarCon(*todo, 0);
  ASSERT_EQ(Registrar(*todo), 0);
  ASSERT_EQ(Col("SELECT Status FROM TRCMPS WHERE Documento = 'A-1' AND \"Tipo documento\" = 'FCM'"), QStringList{"D"});
  auto d = Nuevo<TDevolucionCompra>(QString());
  interfaz.Avisos.clear();
  EXPECT_FALSE(Cargar(*d, "A-1", FCM));
  EXPECT_EQ(interfaz.Avisos, QList<int>{2572});
  EXPECT_FALSE(d->DocumentoCargado);
  EXPECT_EQ(d->Lineas.size(), 0);
  EXPECT_TRUE(Cargar(*d, "A-2", FCM));
  EXPECT_EQ(d->Lineas.size(), 1);
}

// The server lost while a return loads its source is said in the user's words (527), not with
// the engine's error; the next load, on a connection made again, loads it.
TEST_F(DocumentosCompra, AServerLostWhileAReturnLoadsItsSourceIsToldWith527) {
  if (!plat::InstalledServer().valid()) GTEST_SKIP() << "only on a database server";
  Factura("A-1");
  auto d = Nuevo<TDevolucionCompra>(QString());
  ASSERT_TRUE(tarsel_test::CortarConexion(carpeta));
  int mensaje = 0;
  try {
    Cargar(*d, "A-1", FCM);
  } catch (const ETarsel &e) {
    mensaje = e.Numero();
  } catch (const std::exception &e) {
    ADD_FAILURE() << "the engine's own error reached the window: " << e.what();
  }
  EXPECT_EQ(mensaje, 527);
  EXPECT_TRUE(Cargar(*d, "A-1", FCM));
  EXPECT_EQ(d->Lineas.size(), 1);
}

// The provider's own number looked up as the server goes away is said in the user's words (527),
// not with the engine's error (10761); looked up again, the number is taken.
TEST_F(DocumentosCompra, AServerLostWhileTheProvidersNumberIsLookedUpIsToldWith527) {
  if (!plat::InstalledServer().valid()) GTEST_SKIP() << "only on a database server";
  auto f = Nuevo<TFacturaCompra>();
  ASSERT_TRUE(tarsel_test::CortarConexion(carpeta));
  EXPECT_EQ(NumeroProveedor(*f, "A-9"), 527);
  EXPECT_EQ(NumeroProveedor(*f, "A-9"), 0);
  EXPECT_EQ(f->Numero, "A-9");
}

// ---- Order and delivery note ----------------------------------------------------------------

TEST_F(DocumentosCompra, AnOrderGoesFromPendingToOpenUnderOneNumberAndToInvoicedWhenAnInvoiceLoadsIt) {
  ASSERT_TRUE(datos.Sql("UPDATE TBCONTAD SET ODC = 7"));
  auto o = Nuevo<TOrdenDeCompra>();
  EXPECT_EQ(o->Caption(), "Orden de Compra #0000000007 - [Proveedor Uno]");
  Linea(*o, "P1", 100, 10);
  ASSERT_EQ(Registrar(*o, true), 0) << o->CausaFalla.toStdString();
  EXPECT_EQ(Col("SELECT Documento || ':' || Status FROM TRTCMPS"), QStringList{"0000000007:T"});
  EXPECT_EQ(Num("SELECT ODC FROM TBCONTAD"), 8);

  auto r = Nuevo<TOrdenDeCompra>(QString());
  ASSERT_TRUE(Cargar(*r, "0000000007", ODC));
  EXPECT_EQ(r->Caption(), "* Orden de Compra Temporal #0000000007 - [[Proveedor Uno]");
  PagarCon(*r, 0);
  ASSERT_EQ(Registrar(*r), 0);
  EXPECT_EQ(Col("SELECT Documento || ':' || Status FROM TRTCMPS"), QStringList{"0000000007:P"});
  EXPECT_EQ(Col("SELECT Status FROM TRTICMPS"), QStringList{"P"});
  EXPECT_EQ(Num("SELECT ODC FROM TBCONTAD"), 8);
  // An order moves no stock.
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 10);

  auto f = Nuevo<TFacturaCompra>(QString());
  ASSERT_TRUE(Cargar(*f, "0000000007", ODC));
  ASSERT_EQ(f->Lineas.size(), 1);
  EXPECT_FALSE(f->Reabierto);
  ASSERT_EQ(NumeroProveedor(*f, "A-1"), 0);
  PagarCon(*f, 0);
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_EQ(Col("SELECT Status FROM TRTICMPS"), QStringList{"F"});
  EXPECT_EQ(Col("SELECT Status FROM TRTCMPS"), QStringList{"F"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 110);
}

TEST_F(DocumentosCompra, ADeliveryNoteBringsTheGoodsInOnceAndTheInvoiceThatLoadsItMovesNothingAgain) {
  auto n = Nuevo<TNotaEntregaCompra>();
  ASSERT_EQ(NumeroProveedor(*n, "NE-1"), 0);
  Linea(*n, "P1", 10, 20);
  ASSERT_EQ(Registrar(*n), 0) << n->CausaFalla.toStdString();
  EXPECT_EQ(Col("SELECT Documento || ':' || Status FROM TRTCMPS"), QStringList{"NE-1:P"});
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 20);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Costo promedio\" FROM TBINVENT WHERE Id = 'P1'"), 15);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS"), 0);
  auto otra = Nuevo<TNotaEntregaCompra>();
  EXPECT_EQ(NumeroProveedor(*otra, "NE-1"), 1028);

  auto f = Nuevo<TFacturaCompra>(QString());
  ASSERT_TRUE(Cargar(*f, "NE-1", NEC));
  ASSERT_EQ(f->Lineas.size(), 1);
  EXPECT_EQ(f->Lineas[0].OpcionesItem & (oiCambiarCantidad | oiCambiarCodigo), 0u);
  ASSERT_EQ(NumeroProveedor(*f, "A-1"), 0);
  PagarCon(*f, 0);
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 20);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Costo promedio\" FROM TBINVENT WHERE Id = 'P1'"), 15);
  EXPECT_EQ(Col("SELECT Status FROM TRTCMPS"), QStringList{"F"});
}

// The note is not paid: it registers through the delivery-note registration dialog, which shows
// its totals (the taxed lines' rate, the untaxed ones apart) and gives back only the note,
// copies and preview; the note's date, discount and freight, and so its costs, stay its own.
TEST_F(DocumentosCompra, ADeliveryNoteRegistersThroughItsOwnDialogAndKeepsItsDateDiscountAndFreight) {
  Fila(carpeta, "TBINVENT",
       {{"Id", "P0"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", "Exento"},
        {"Impuesto", 0}, {"Cantidad máxima", 1000}, {"Costo actual", 10}});
  auto n = Nuevo<TNotaEntregaCompra>();
  ASSERT_EQ(NumeroProveedor(*n, "NE-5"), 0);
  Linea(*n, "P1", 10, 10);
  Linea(*n, "P0", 2, 10);
  n->Descuento = 10;
  n->Flete = 5;
  const QDate emision = n->Emision.date();
  n->DialogoFormaPago = [](TCompras &) {
    ADD_FAILURE() << "a delivery note asked for a payment";
    return false;
  };
  TRegistroNotaEntrega visto;
  n->DialogoRegistro = [&visto](TRegistroNotaEntrega &r) {
    visto = r;
    return false;
  };
  EXPECT_EQ(Registrar(*n), -2);  // cancelled: nothing saved
  EXPECT_EQ(visto.Opciones, 0x6107Eu);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRTCMPS"), 0);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 10);

  n->DialogoRegistro = [&visto, emision](TRegistroNotaEntrega &r) {
    visto = r;
    r.Emision = emision.addDays(-3);
    r.Nota = QString::fromUtf8("Recibido por Ana");
    return true;
  };
  ASSERT_EQ(Registrar(*n), 0) << n->CausaFalla.toStdString();
  // Gross 120 less 10 plus 5 is 115. The 20 without fiscal credit is discounted like the rest,
  // 20 x 110 / 120 = 18.3333; base round2(110 + 5 - 18.3333) = 96.67 and the rest of the 115,
  // 18.33, without credit; tax round2(96.67 x 25 %) = 24.17; 139.17 in all.
  EXPECT_DOUBLE_EQ(visto.TotalItems, 120);
  EXPECT_DOUBLE_EQ(visto.MontoSinCreditoFiscal, 18.33);
  EXPECT_DOUBLE_EQ(visto.SubTotal, 96.67);
  EXPECT_DOUBLE_EQ(visto.PorcImpuesto, 25);
  EXPECT_DOUBLE_EQ(visto.Impuesto, 24.17);
  EXPECT_DOUBLE_EQ(visto.TotalOperacion, 139.17);
  EXPECT_TRUE(visto.EmisionEditable());
  EXPECT_EQ(Col("SELECT Documento || ',' || Status || ',' || \"Emisión\" || ',' || Nota || ',' || Descuento || ',' || "
                "Flete || ',' || \"Total Factura\" || ',' || Impuesto || ',' || \"Sin Derecho a Crédito\" || ',' || "
                "\"Total Operación\" FROM TRTCMPS"),
            QStringList{QStringLiteral("NE-5,P,%1,Recibido por Ana,10.0,5.0,115.0,24.17,18.33,139.17")
                            .arg(emision.toString(Qt::ISODate))});
  // The costs are the lines' own: no share of the discount and freight.
  EXPECT_EQ(Col("SELECT DISTINCT \"Ajuste precio\" FROM TRTICMPS"), QStringList{"1"});
  EXPECT_EQ(Num("SELECT \"Costo actual\" FROM TBINVENT WHERE Id = 'P1'"), 10);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 20);

  // A pending note asks nothing.
  auto p = Nuevo<TNotaEntregaCompra>();
  ASSERT_EQ(NumeroProveedor(*p, "NE-6"), 0);
  Linea(*p, "P1", 1, 10);
  p->DialogoRegistro = [](TRegistroNotaEntrega &) {
    ADD_FAILURE() << "a pending note asked for its registration";
    return false;
  };
  ASSERT_EQ(Registrar(*p, true), 0);
  EXPECT_EQ(Col("SELECT Status FROM TRTCMPS WHERE Documento = 'NE-6'"), QStringList{"T"});
}


// A delivery note is not paid, so a return of part of it gives nothing back: its dialog shows no
// payment row (0x6107E) and it registers with nothing paid. 10 of P1 at 10.00 come in, 4 go back:
// 40 + 25 % = 50.00 is the return's total, with no cash, no credit and no debit note; the stock is
// 10 + 10 - 4 = 16.
TEST_F(DocumentosCompra, AReturnOfADeliveryNotePaysNothingAndIsRegistered) {
  auto n = Nuevo<TNotaEntregaCompra>();
  ASSERT_EQ(NumeroProveedor(*n, "NE-9"), 0);
  Linea(*n, "P1", 10, 10);
  ASSERT_EQ(Registrar(*n), 0) << n->CausaFalla.toStdString();
  auto d = Devolucion("NE-9", NEC);
  ASSERT_EQ(d->Lineas.size(), 1);
  d->Lineas[0].AsignarCantidad(4);
  EXPECT_EQ(d->OpcionesFormaPago(), 0x6107E);
  d->DialogoFormaPago = [](TCompras &c) {
    TDesgloseOperacion desglose = c.Desglose();
    TFormaDePagoCompra f;
    f.SinCobro = c.SinCobro();
    f.Preparar(static_cast<std::uint32_t>(c.OpcionesFormaPago()), c.FormaPagoActual(), desglose);
    f.Registrar();
    f.ObtenerDesglose(desglose);
    c.AceptarFormaPago(f.ObtenerFormaPago(), desglose);
    return true;
  };
  ASSERT_EQ(Registrar(*d), 0) << d->CausaFalla.toStdString();
  const QString w = " FROM TRCMPS WHERE \"Tipo documento\" = 'DVC'";
  EXPECT_DOUBLE_EQ(Num("SELECT \"Total Operación\"" + w), 50);
  EXPECT_DOUBLE_EQ(Num("SELECT Contado" + w), 0);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Crédito\"" + w), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCXP"), 0);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 16);
}

// 10 of P1 at 10.00 (25 %) and 2 of the exempt P0 at 10.00: gross 120, 20 of it without fiscal
// credit. Under a discount d and a freight f the purchase's totals are, by the payment dialog's
// rule: invoice 120 - d + f; without fiscal credit 20 x (120 - d) / 120; base round2(the invoice
// less that), the rest of the invoice without credit; tax round2(base x 25 %).
//   d 0,  f 0:  base 100,   without credit 20,    tax 25.00, 145.00
//   d 0,  f 10: base 110,   without credit 20,    tax 27.50, 157.50 (the freight all taxed)
//   d 10, f 5:  base 96.67, without credit 18.33, tax 24.17, 139.17 (round2(115 - 18.3333))
// The document, the payment dialog and the delivery-note registration show those same figures.
TEST_F(DocumentosCompra, TheDocumentThePaymentDialogAndTheNoteRegistrationShowOneTotalsValue) {
  Fila(carpeta, "TBINVENT",
       {{"Id", "P0"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", "Exento"},
        {"Impuesto", 0}, {"Cantidad máxima", 1000}, {"Costo actual", 10}});
  struct Caso {
    double descuento, flete, base, sinCredito, impuesto, total;
  };
  const Caso casos[] = {{0, 0, 100, 20, 25, 145}, {0, 10, 110, 20, 27.5, 157.5}, {10, 5, 96.67, 18.33, 24.17, 139.17}};
  auto n = Nuevo<TNotaEntregaCompra>();
  Linea(*n, "P1", 10, 10);
  Linea(*n, "P0", 2, 10);
  for (const Caso &k : casos) {
    SCOPED_TRACE(testing::Message() << k.descuento << " " << k.flete);
    n->Descuento = k.descuento;
    n->Flete = k.flete;
    EXPECT_DOUBLE_EQ(n->TotalFactura(), 120 - k.descuento + k.flete);
    EXPECT_DOUBLE_EQ(n->BaseImponible(), k.base);
    EXPECT_DOUBLE_EQ(n->Impuesto(), k.impuesto);
    EXPECT_DOUBLE_EQ(n->TotalOperacion(), k.total);
    TFormaDePagoCompra pago;
    pago.Preparar(0x61DFE, FormaPagoDeCompra(*n), DesgloseCompra(*n));
    EXPECT_DOUBLE_EQ(pago.TotalNeto, k.base);
    EXPECT_DOUBLE_EQ(pago.SinCreditoFiscal, k.sinCredito);
    EXPECT_DOUBLE_EQ(pago.Impuesto, k.impuesto);
    EXPECT_DOUBLE_EQ(pago.TotalOperacion, k.total);
    EXPECT_DOUBLE_EQ(pago.Efectivo, k.total);
    // Typed in the dialog instead: the same figures.
    n->Descuento = n->Flete = 0;
    TFormaDePagoCompra tecleado;
    tecleado.Preparar(0x61DFE, FormaPagoDeCompra(*n), DesgloseCompra(*n));
    tecleado.AsignarSegundoDescuento(k.descuento);
    tecleado.AsignarFlete(k.flete);
    EXPECT_DOUBLE_EQ(tecleado.TotalNeto, k.base);
    EXPECT_DOUBLE_EQ(tecleado.Impuesto, k.impuesto);
    EXPECT_DOUBLE_EQ(tecleado.TotalOperacion, k.total);
    n->Descuento = k.descuento;
    n->Flete = k.flete;
    TRegistroNotaEntrega registro;
    n->PrepararRegistro(registro);
    EXPECT_DOUBLE_EQ(registro.SubTotal, k.base);
    EXPECT_DOUBLE_EQ(registro.MontoSinCreditoFiscal, k.sinCredito);
    EXPECT_DOUBLE_EQ(registro.Impuesto, k.impuesto);
    EXPECT_DOUBLE_EQ(registro.TotalOperacion, k.total);
  }
}
}  // namespace

namespace {

// What the rows could not keep as given is refused before anything is written: no rows, no
// stock, nothing in the failure log.
TEST_F(DocumentosCompra, AmountsQuantitiesAndTextsBeyondWhatTheRowsKeepAreRefusedWithNothingWritten) {
  struct Caso {
    const char *caso;
    std::function<void(TFacturaCompra &)> cambiar;
    int aviso;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Caso casos[] = {
      {"costo de veinte cifras", [](TFacturaCompra &f) { f.Lineas[0].AsignarPrecio(1e20); }, 2533},
      {"cantidad 1e20", [](TFacturaCompra &f) { f.Lineas[0].AsignarCantidad(1e20); }, 2536},
      {"flete NaN", [nan](TFacturaCompra &f) { f.Flete = nan; }, 2535},
      {"nota de 10.000 caracteres", [](TFacturaCompra &f) { f.Nota = QString(10000, QLatin1Char('n')); }, 2534},
  };
  for (const Caso &c : casos) {
    auto f = Nuevo<TFacturaCompra>();
    ASSERT_EQ(NumeroProveedor(*f, "A-1"), 0);
    Linea(*f, "P1", 2, 10);
    // Changed once the payment dialog was accepted, as a caller may still do.
    f->DialogoFormaPago = [&c](TCompras &d) {
      TFormaPago pago = d.FormaPagoActual();
      const TDesgloseOperacion desglose = d.Desglose();
      pago.Efectivo = desglose.F1.TotalOperacion;
      d.AceptarFormaPago(pago, desglose);
      c.cambiar(static_cast<TFacturaCompra &>(d));
      return true;
    };
    interfaz.Avisos.clear();
    EXPECT_EQ(Registrar(*f), c.aviso) << c.caso;
    for (const char *t : {"TRCMPS", "TRICMPS", "TRLIBROS", "TRCXP", "TRCAJDIA"})
      EXPECT_EQ(Num(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), 0) << c.caso << " " << t;
    EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'P1'"), 10) << c.caso;
    EXPECT_EQ(plat::IniFile::Read(QDir(carpeta).filePath("control.ini"), "Fallas de Transacciones", "Errores"), QString())
        << c.caso;
  }
}

TEST_F(DocumentosCompra, AProvidersNumberLongerThanItsFieldIsRefusedNotCut) {
  Factura("1234567890");
  auto f = Nuevo<TFacturaCompra>();
  // Eleven characters: cut to ten it would be the invoice above.
  EXPECT_EQ(NumeroProveedor(*f, "1234567890A"), 2534);
  EXPECT_EQ(NumeroProveedor(*f, "1234567891"), 0);
  // Measured in characters: ten emoji fit the ten of the field (twenty UTF-16 units), eleven not.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  EXPECT_EQ(NumeroProveedor(*f, emoji.repeated(11)), 2534);
  ASSERT_EQ(NumeroProveedor(*f, emoji.repeated(10)), 0);
  Linea(*f, "P1", 1, 10);
  PagarCon(*f, 0);
  ASSERT_EQ(Registrar(*f), 0);
  EXPECT_EQ(Col("SELECT Documento FROM TRICMPS WHERE Documento <> '1234567890'"), QStringList{emoji.repeated(10)});
}

// A purchase line keeps its quantity with two decimals, as a sale line does: the largest it
// keeps within the saves' bound, 999,999,999.99, is taken and stored as typed; a quantity that
// would pass it once rounded is refused as it is typed, quoting it as typed.
TEST_F(DocumentosCompra, TheLargestQuantityALineKeepsIsSavedAsTypedAndMoreIsRefusedQuotingWhatWasTyped) {
  Fila(carpeta, "TBINVENT", {{"Id", "PM"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Tornillo"}, {"Impuesto", 25}, {"Fraccionado", "T"},
                             {"Costo actual", 1}, {"Costo promedio", 1}});
  auto f = Nuevo<TFacturaCompra>();
  ASSERT_EQ(NumeroProveedor(*f, "A-9"), 0);
  TInventarioItemCompra &l = Linea(*f, "PM", 3, 1);
  const struct {
    double tecleada;
    QString aviso;  // empty: taken
  } casos[] = {
      {999999999.999, "La cantidad 999999999.999 excede la máxima admitida (999,999,999.99)."},
      {1000000000.001, "La cantidad 1000000000.001 excede la máxima admitida (999,999,999.99)."},
      {999999999.99, ""},
  };
  for (const auto &c : casos) {
    QString aviso;
    try {
      l.AsignarCantidad(c.tecleada);
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 2536) << c.tecleada;
      aviso = e.Texto();
    }
    EXPECT_EQ(aviso, c.aviso) << c.tecleada;
    EXPECT_EQ(l.Cantidad, c.aviso.isEmpty() ? 999999999.99 : 3.0) << c.tecleada;
  }
  PagarCon(*f, 0);
  ASSERT_EQ(Registrar(*f), 0) << f->CausaFalla.toStdString();
  EXPECT_EQ(Num("SELECT Cantidad FROM TRICMPS WHERE Documento = 'A-9'"), 999999999.99);
  EXPECT_EQ(Num("SELECT Total FROM TRICMPS WHERE Documento = 'A-9'"), 999999999.99);
  EXPECT_EQ(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'PM'"), 999999999.99);
}

}  // namespace
