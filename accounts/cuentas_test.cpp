// Account operations on a data folder built from the schema, checked with SQL: numbering, the
// rows each operation writes, the cancelled balances, the payment split in cents, the fiscal
// book, the all-or-nothing save and the contract of an object embedded in a document's save.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <vector>
#include <signal.h>

#include "support/carpeta_prueba.h"
#include "accounts/cuentas.h"
#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/inifile.h"
#include "support/cuentas_prueba.h"
#include "support/fixtures.h"

namespace {

// Drives the customer object TCXC and the provider object TCXP against real tables, then reads the
// rows back. A test seeds accounts, documents and counters, chooses the account and the operation,
// loads and applies the open documents, sums them and saves with Registrar. The embedded tests
// lend their tables and transaction to the object and save with Grabar. The last group runs this
// same program again as child processes, which learn their folder from environment variables and
// signal through files in the test folder.
class Cuentas : public tarsel_test::CuentasPrueba {};

using tarsel_test::Registrar;

// A payment typed as the window types it: the open documents loaded, amounts applied in order.
int Pagar(TCuentas &c, const QString &cuenta, TTransacciones op, const QList<double> &montos,
          const QString &numero = QString()) {
  // The account and the operation come before the number because a provider's number is checked
  // for that provider and that type of document.
  c.AsignarID(cuenta);
  c.AsignarTipoOperacion(op);
  if (!numero.isEmpty()) c.AsignarNumero(numero);
  c.CargarDocumentosAbiertos();
  // Amounts are matched to documents by position in the loaded list, so `montos` follows the load
  // order and must not be longer than it. An amount above the balance is refused and fails the
  // test here.
  for (int i = 0; i < montos.size(); ++i) EXPECT_TRUE(c.AplicarCancelacion(i, montos[i]));
  // Turns the applied amounts into the object's net, tax and total. The save compares that total
  // with what was applied and ends in 1085 when they differ, so this has to follow the last
  // amount.
  c.SumarCancelaciones();
  c.Descripcion = "Pago a facturas";
  // Gives 0 when the payment is saved, the message number when it is refused, and -1 when the
  // payment dialog is declined.
  return Registrar(c);
}

// A customer's payment writes one row per document cancelled and each row draws its own number:
// from a counter at 7, the 60 goes under 7 and the 40 under 8. No payment dialog is set, so the
// whole amount is taken as cash.
TEST_F(Cuentas, PaymentOverTwoInvoicesTakesTwoNumbersCashRowsAndCancelsBoth) {
  Cliente("C1");
  Documento("TRCXC", "C1", "0000000101", "FCR", 60, 0, 60);
  Documento("TRCXC", "C1", "0000000102", "FCR", 40, 0, 40);
  Contador("PAG", 7);
  TCXC cxc;
  QList<TImpresionCuenta> impresos;
  // Keeps a copy of what the save hands to the printer, so that the range of numbers can be
  // checked afterwards.
  cxc.Impresora = [&](const TImpresionCuenta &d) { impresos << d; };
  ASSERT_TRUE(cxc.Ejecutar());
  tarsel_test::ScriptedDialogs dialogos;
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(PAG);
  EXPECT_EQ(cxc.Numero, "0000000007");  // shown, not drawn
  EXPECT_EQ(LeerContador("PAG"), 7);
  ASSERT_EQ(Pagar(cxc, "C1", PAG, {60, 40}), 0);
  EXPECT_TRUE(dialogos.numbers().isEmpty());

  const auto filas = Filas("SELECT * FROM TRCXC WHERE \"Tipo documento\" = 'PAG' ORDER BY Documento");
  ASSERT_EQ(filas.size(), 2);
  EXPECT_EQ(filas[0]["Documento"].toString(), "0000000007");
  EXPECT_EQ(filas[1]["Documento"].toString(), "0000000008");
  EXPECT_EQ(filas[0]["Documento cancelado"].toString(), "0000000101");
  EXPECT_EQ(filas[1]["Documento cancelado"].toString(), "0000000102");
  EXPECT_DOUBLE_EQ(filas[0]["Efectivo"].toDouble(), 60);
  EXPECT_DOUBLE_EQ(filas[1]["Efectivo"].toDouble(), 40);
  EXPECT_DOUBLE_EQ(filas[0]["Saldo"].toDouble(), 0);
  // The counter holds the next number to give: 7 and 8 were drawn, so it stands at 9.
  EXPECT_EQ(LeerContador("PAG"), 9);

  const auto caja = Filas("SELECT * FROM TRCAJDIA ORDER BY Documento");
  ASSERT_EQ(caja.size(), 2);
  EXPECT_EQ(caja[0]["Documento"].toString(), "0000000007");
  EXPECT_EQ(caja[0]["Tipo documento"].toString(), "PAG");
  EXPECT_EQ(caja[0]["Sub Sistema"].toString(), "CXC");
  EXPECT_EQ(caja[0]["Tipo movimiento"].toString(), "E");
  EXPECT_DOUBLE_EQ(caja[0]["Monto Total"].toDouble(), 60);
  EXPECT_DOUBLE_EQ(caja[1]["Monto Total"].toDouble(), 40);
  EXPECT_DOUBLE_EQ(caja[0]["Contado"].toDouble(), 60);

  for (const char *doc : {"0000000101", "0000000102"}) {
    EXPECT_EQ(Valor("SELECT Saldo FROM TRCXC WHERE Documento = ?", {doc}).toDouble(), 0.0) << doc;
  }
  EXPECT_DOUBLE_EQ(Valor("SELECT \"Monto cancelado\" FROM TRCXC WHERE Documento = '0000000101'").toDouble(), 60);
  // The customer's figures count operations, not rows: two rows were written, but it is one
  // payment of 60 + 40 = 100.
  EXPECT_EQ(Valor("SELECT \"Número pagos\" FROM TBCLIENT WHERE Id = 'C1'").toInt(), 1);
  EXPECT_DOUBLE_EQ(Valor("SELECT \"Monto pagos\" FROM TBCLIENT WHERE Id = 'C1'").toDouble(), 100);

  // The print gets the range of numbers the save gave, and nothing is left open to cancel.
  ASSERT_EQ(impresos.size(), 1);
  EXPECT_EQ(impresos[0].TipoImpresion, 14);
  EXPECT_EQ(impresos[0].IdFormato, 4503);
  EXPECT_EQ(impresos[0].DocumentoDesde, "0000000007");
  EXPECT_EQ(impresos[0].DocumentoHasta, "0000000008");
  EXPECT_FALSE(impresos[0].UnSoloDocumento);
  // The title carries the last number drawn, while the range above it covers both rows.
  EXPECT_EQ(impresos[0].Titulo, "Pago No. 0000000008");
  cxc.AsignarID("C1");
  cxc.CargarDocumentosAbiertos();
  EXPECT_EQ(cxc.Documentos.size(), 0);
  const TSaldoCuenta saldo = cxc.CargarDocumentosPendientes();
  EXPECT_EQ(TCuentas::TextosSaldos(&saldo),
            (QStringList{"Débitos  : 100.00", "Créditos : 100.00", "Saldo    : 0.00"}));
  // With no balance to show, the label stays and 18 blanks take the place of the figure.
  EXPECT_EQ(TCuentas::TextosSaldos(nullptr)[2], "Saldo    :" + QString(18, ' '));
}

// The window's header shows the account's figures as every window does: with their separators.
TEST(CuentasEncabezado, DebitsCreditsAndBalanceShowTheirSeparators) {
  // In each case the balance is debits less credits, for instance 116,801,840.35 - 113,441,840.35
  // = 3,360,000.00. The cases reach the widest amount an operation accepts, twelve digits and
  // cents, put the minus sign before the first digit, and stay below a thousand, where no
  // separator appears.
  const struct {
    TSaldoCuenta saldo;
    QStringList textos;
  } casos[] = {
      {{116801840.35, 113441840.35, 3360000.00},
       {"Débitos  : 116,801,840.35", "Créditos : 113,441,840.35", "Saldo    : 3,360,000.00"}},
      {{999999999999.99, 1000.00, 999999998999.99},
       {"Débitos  : 999,999,999,999.99", "Créditos : 1,000.00", "Saldo    : 999,999,998,999.99"}},
      {{0, 999999999999.99, -999999999999.99},
       {"Débitos  : 0.00", "Créditos : 999,999,999,999.99", "Saldo    : -999,999,999,999.99"}},
      {{999.99, 0, 999.99}, {"Débitos  : 999.99", "Créditos : 0.00", "Saldo    : 999.99"}},
  };
  for (const auto &c : casos) EXPECT_EQ(TCuentas::TextosSaldos(&c.saldo), c.textos);
}

// The rows must agree in both directions: each row's columns add up to its document and each
// column adds up to the payment. Cash of 23.33, 23.33 and 23.34 makes 70.00, and three cheque
// parts of 10.00 make 30.00, so the odd cent lands in the row of 33.34.
TEST_F(Cuentas, PaymentSharesAreSplitInCentsSoEveryColumnAddsUpToThePayment) {
  Cliente("C1");
  Documento("TRCXC", "C1", "0000000201", "FCR", 33.33, 0, 33.33);
  Documento("TRCXC", "C1", "0000000202", "FCR", 33.33, 0, 33.33);
  Documento("TRCXC", "C1", "0000000203", "FCR", 33.34, 0, 33.34);
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  // Plays the payment dialog: it fills FormaPago so that cash and cheque cover the 100.00, and
  // answers true as when the user accepts. Answering false would abandon the save.
  cxc.DialogoFormaPago = [](TCuentas &c) {
    c.FormaPago.Efectivo = 70;
    c.FormaPago.Cheque = 30;
    c.FormaPago.NumeroCheque = "123456";
    return true;
  };
  ASSERT_EQ(Pagar(cxc, "C1", PAG, {33.33, 33.33, 33.34}), 0);
  const auto caja = Filas("SELECT * FROM TRCAJDIA ORDER BY Documento");
  ASSERT_EQ(caja.size(), 3);
  // Cents such as 23.33 have no exact binary form, so the sums are kept in long double and rounded
  // to cents before the exact comparisons below.
  long double total = 0, efectivo = 0, cheque = 0, contado = 0;
  for (const auto &f : caja) {
    total += f["Monto Total"].toDouble();
    efectivo += f["Efectivo"].toDouble();
    cheque += f["Cheque"].toDouble();
    contado += f["Contado"].toDouble();
    EXPECT_EQ(f["Cheque Número"].toString(), "123456");
  }
  EXPECT_EQ(RedondearDosDecimales(total), 100.0);
  EXPECT_EQ(RedondearDosDecimales(efectivo), 70.0);
  EXPECT_EQ(RedondearDosDecimales(cheque), 30.0);
  EXPECT_EQ(RedondearDosDecimales(contado), 100.0);
  // Each row pays its own document: 23.33 + 10.00 of 33.33, not a share rounded to 0.33.
  EXPECT_DOUBLE_EQ(caja[0]["Efectivo"].toDouble() + caja[0]["Cheque"].toDouble(), 33.33);
  EXPECT_DOUBLE_EQ(caja[2]["Efectivo"].toDouble() + caja[2]["Cheque"].toDouble(), 33.34);
  // The account rows carry the split as well as the cash rows, so their cash column has to reach
  // the same 70.00.
  long double efectivoCxc = 0;
  for (const auto &f : Filas("SELECT Efectivo FROM TRCXC WHERE \"Tipo documento\" = 'PAG'"))
    efectivoCxc += f["Efectivo"].toDouble();
  EXPECT_EQ(RedondearDosDecimales(efectivoCxc), 70.0);
}

TEST(MontosOperacion, TheBoxesOfAnOperationBeingTyped) {
  // 16.5 % of 98,765.00 is 16,296.225: the half cent goes up.
  TCuentas::TMontos m = TCuentas::MontosConTasa(98765, 16.5);
  EXPECT_DOUBLE_EQ(m.Impuesto, 16296.23);
  EXPECT_DOUBLE_EQ(m.Total, 115061.23);
  // Back from that total: 115,061.23 / 1.165 = 98,765.0043, tax 16,296.2257.
  m = TCuentas::MontosDesdeTotal(115061.23, 16.5);
  EXPECT_DOUBLE_EQ(m.Impuesto, 16296.23);
  EXPECT_DOUBLE_EQ(m.Neto, 98765);
  EXPECT_DOUBLE_EQ(TCuentas::Montos(50, 8).Total, 58);
  EXPECT_DOUBLE_EQ(TCuentas::TasaDe(200, 32), 16);
  // A net of zero gives a rate of zero instead of a division by zero. The rate is a percent, as in
  // 32 / 200 = 16.
  EXPECT_DOUBLE_EQ(TCuentas::TasaDe(0, 5), 0);
}

// A contributor's documents paid now show the rate their goods carry: the one, with the fewest
// decimals, that gives each document its tax to the cent on its total without tax. 10.00 of
// 20.40 (18.21 + 2.19 at 12 %) carries 1.07 on 8.93, which works back to 11.98 %; 50.00 of
// 112.00 carries 5.36 on 44.64, 12.01 %; 116.50 (100.00 + 16.50) only 16.5 % rounds to; exempt
// goods 0 %. Goods at 12 % and exempt ones together have no one rate: 12.00 on 150.00, 8 %.
TEST(TasaCancelada, IsTheRateOfTheGoodsOfTheDocumentsPaid) {
  struct Documento {
    double total, impuesto, pagado;
  };
  const struct Caso {
    std::vector<Documento> documentos;
    double tasa;
  } casos[] = {
      {{{20.40, 2.19, 10}}, 12},
      {{{112, 12, 50}}, 12},
      {{{112, 12, 50}, {20.40, 2.19, 10}}, 12},
      {{{116.50, 16.50, 30}}, 16.5},
      {{{50, 0, 20}}, 0},
      {{{112, 12, 112}, {50, 0, 50}}, 8},
  };
  for (const Caso &c : casos) {
    TCXC cxc;
    // No account is assigned and no table is opened here, so the contributor flag is set directly
    // on the object.
    cxc.Contribuyente = true;
    for (const Documento &d : c.documentos) {
      TCuentasDebitos e;
      e.MontoTotal = d.total;
      e.Impuesto = d.impuesto;
      // AplicarCancelacion refuses more than the entry's balance, so the balance must be filled in
      // before any amount is applied.
      e.Saldo = d.total;
      cxc.Documentos.Agregar(e);
    }
    for (int i = 0; i < cxc.Documentos.size(); ++i) ASSERT_TRUE(cxc.AplicarCancelacion(i, c.documentos[size_t(i)].pagado));
    cxc.SumarCancelaciones();
    EXPECT_NEAR(cxc.TasaCancelada(), c.tasa, 1e-9) << c.documentos.size() << " " << c.documentos[0].total;
  }
}

// The arguments are the amount paid, the document's total and its total without tax. Paying 58 of
// 116 with 100 untaxed gives 58 x 100 / 116 = 50 net, and the remaining 8 is tax.
TEST(ParteDeCredito, SplitsByTheDocumentsTaxRatioAndTreatsNoUntaxedTotalAsNoTax) {
  EXPECT_DOUBLE_EQ(ParteDeCredito(116, 116, 100).Neto, 100);
  EXPECT_DOUBLE_EQ(ParteDeCredito(58, 116, 100).Neto, 50);
  EXPECT_DOUBLE_EQ(ParteDeCredito(58, 116, 100).Impuesto, 8);
  EXPECT_DOUBLE_EQ(ParteDeCredito(100, 0, 0).Neto, 100);   // nothing to divide by: all net
  EXPECT_DOUBLE_EQ(ParteDeCredito(100, 16, 0).Neto, 100);
  EXPECT_DOUBLE_EQ(ParteDeCredito(100, 16, 0).Impuesto, 0);
}

TEST_F(Cuentas, ABalanceOfAFractionOfACentPaidInFullEndsAtExactlyZero) {
  Cliente("C1");
  Documento("TRCXC", "C1", "0000000301", "FCR", 100.004, 0, 100.004, true);
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  ASSERT_EQ(Pagar(cxc, "C1", PAG, {100.00}), 0);
  // The comparison is exact on purpose: 100.004 less 100.00 leaves 0.004, which a tolerance of
  // half a cent would let through.
  EXPECT_EQ(Valor("SELECT Saldo FROM TRCXC WHERE Documento = '0000000301'").toDouble(), 0.0);
}

TEST_F(Cuentas, CreditNoteOfAContributorSplitsTaxAndWritesTheSalesBook) {
  Cliente("C1", "CN");
  Documento("TRCXC", "C1", "0000000401", "FCR", 116, 16, 116);
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(NCR);
  cxc.CargarDocumentosAbiertos();
  ASSERT_EQ(cxc.Documentos.size(), 1);
  // Half of the invoice is cancelled, so half of its tax goes with it: 58 x 16 / 116 = 8, and 50
  // net.
  ASSERT_TRUE(cxc.AplicarCancelacion(0, 58));
  EXPECT_DOUBLE_EQ(cxc.Documentos[0].ImpuestoAplicado, 8);
  EXPECT_DOUBLE_EQ(cxc.Documentos[0].MontoSinImpuesto, 50);
  // Besides adding up the amounts, the call answers with the number of the document cancelled.
  EXPECT_EQ(cxc.SumarCancelaciones(), "0000000401");
  EXPECT_DOUBLE_EQ(cxc.Neto, 50);
  EXPECT_DOUBLE_EQ(cxc.Impuesto, 8);
  EXPECT_DOUBLE_EQ(cxc.Total, 58);
  cxc.Descripcion = "Nota de crédito";
  // Asks for the note to be entered in the fiscal book. Notes saved with this left unset, as in
  // the tests of embedded saves and of refused inputs, put no row in TRLIBROS.
  cxc.AfectaLibro = true;
  ASSERT_EQ(Registrar(cxc), 0);

  const auto nota = Filas("SELECT * FROM TRCXC WHERE \"Tipo documento\" = 'NCR'");
  ASSERT_EQ(nota.size(), 1);
  EXPECT_DOUBLE_EQ(nota[0]["Impuesto"].toDouble(), 8);
  EXPECT_DOUBLE_EQ(nota[0]["Monto neto"].toDouble(), 50);
  EXPECT_EQ(nota[0]["Tipo impuesto"].toString(), "CN");
  EXPECT_EQ(nota[0]["Afecta libro impuesto"].toBool(), true);
  EXPECT_DOUBLE_EQ(Valor("SELECT Saldo FROM TRCXC WHERE Documento = '0000000401'").toDouble(), 58);
  // No counter was seeded here: the note took number 1 and left 2 as the next.
  EXPECT_EQ(LeerContador("NCR"), 2);

  const auto libro = Filas("SELECT * FROM TRLIBROS");
  ASSERT_EQ(libro.size(), 1);
  EXPECT_EQ(libro[0]["Documento"].toString(), nota[0]["Documento"].toString());
  EXPECT_EQ(libro[0]["Tipo documento"].toString(), "NCR");
  EXPECT_EQ(libro[0]["Sub sistema"].toString(), "CXC");
  // A credit note lowers sales, so its amounts enter the book with a minus sign. The class CN
  // sends base and tax to the contributor columns and leaves the non-contributor base at zero.
  EXPECT_DOUBLE_EQ(libro[0]["Total con impuesto"].toDouble(), -58);
  EXPECT_DOUBLE_EQ(libro[0]["Total sin impuesto"].toDouble(), -50);
  EXPECT_DOUBLE_EQ(libro[0]["Base imp. contribuyente"].toDouble(), -50);
  EXPECT_DOUBLE_EQ(libro[0]["Impuesto contribuyente"].toDouble(), -8);
  EXPECT_DOUBLE_EQ(libro[0]["Base imp. no contrib."].toDouble(), 0);
}

TEST_F(Cuentas, DebitNoteDrawsItsNumberAndTaxesOnlyAContributor) {
  Cliente("CN1", "CN");
  Cliente("NC1", "NC");
  // The context keeps the rate as a fraction, 0.16, while TasaDe and MontosConTasa work with
  // percents such as 16.
  contexto->TasaImpuesto = 0.16;
  Contador("NDB", 41);
  // Each customer gets a fresh object, but both draw from the same stored counter: 41 goes to CN1
  // and 42 to NC1, which leaves 43.
  for (const char *id : {"CN1", "NC1"}) {
    TCXC cxc;
    ASSERT_TRUE(cxc.Ejecutar());
    cxc.AsignarID(id);
    cxc.AsignarTipoOperacion(NDB);
    // The amount given is the net. For the contributor the tax is worked out on it, 100 x 0.16 =
    // 16, and 116 is owed; for the other customer the tax is zero and 100 is owed.
    cxc.AsignarMonto(100);
    cxc.Descripcion = "Intereses";
    ASSERT_EQ(Registrar(cxc), 0) << id;
  }
  const auto filas = Filas("SELECT * FROM TRCXC ORDER BY Documento");
  ASSERT_EQ(filas.size(), 2);
  EXPECT_EQ(filas[0]["Documento"].toString(), "0000000041");
  EXPECT_EQ(RedondearDosDecimales(filas[0]["Impuesto"].toDouble()), 16.0);
  EXPECT_DOUBLE_EQ(filas[0]["Saldo"].toDouble(), 116);
  EXPECT_EQ(filas[1]["Documento"].toString(), "0000000042");
  EXPECT_DOUBLE_EQ(filas[1]["Impuesto"].toDouble(), 0);
  EXPECT_DOUBLE_EQ(filas[1]["Saldo"].toDouble(), 100);
  EXPECT_EQ(LeerContador("NDB"), 43);
  EXPECT_EQ(Valor("SELECT \"Número notas débito\" FROM TBCLIENT WHERE Id = 'CN1'").toInt(), 1);
}

// "Registrar" with nothing cancelled (or a required box left empty) says which box to fill,
// naming it, before anything else: a payment of nothing never opens its dialog.
TEST_F(Cuentas, WhatIsMissingIsNamedBeforeThePaymentsDialogOpens) {
  Cliente("C1");
  Documento("TRCXC", "C1", "0000000101", "FCR", 60, 0, 60);
  // Payments and customer credit notes take their amount from the documents cancelled, so the box
  // named is "Cancelado"; a customer's debit note has an amount of its own, hence "Monto". A
  // description of one blank counts as empty, and two missing boxes are named in a single text.
  const struct {
    TTransacciones op;
    const char *descripcion;
    double cancelado;
    const char *texto;
  } casos[] = {
      {PAG, "Pago", 0, "Disculpe, son de uso obligatorio los campos: Cancelado"},
      {PAG, " ", 0, "Disculpe, son de uso obligatorio los campos: Descripción y Cancelado"},
      {PAG, "", 10, "Disculpe, son de uso obligatorio los campos: Descripción"},
      {NCR, "Nota", 0, "Disculpe, son de uso obligatorio los campos: Cancelado"},
      {NDB, "Nota", 0, "Disculpe, son de uso obligatorio los campos: Monto"},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.texto);
    TCXC cxc;
    ASSERT_TRUE(cxc.Ejecutar());
    cxc.AsignarID("C1");
    cxc.AsignarTipoOperacion(c.op);
    cxc.CargarDocumentosAbiertos();
    if (c.cancelado > 0) {
      ASSERT_TRUE(cxc.AplicarCancelacion(0, c.cancelado));
    }
    cxc.SumarCancelaciones();
    cxc.Descripcion = c.descripcion;
    int dialogos = 0;
    // Counts its calls and declines. The count must stay at zero, which shows that the refusal
    // came before the dialog.
    cxc.DialogoFormaPago = [&](TCuentas &) { return ++dialogos, false; };
    try {
      // Calls the object directly instead of the helper, because the text of the exception is
      // checked as well as its number.
      cxc.Registrar();
      ADD_FAILURE() << "taken";
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 2049);
      EXPECT_EQ(e.Texto(), QString::fromUtf8(c.texto));
    }
    EXPECT_EQ(dialogos, 0);
  }
  // The one row left is the invoice seeded at the start.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC").toInt(), 1);
}

// The number a note or payment proposes is the counter as it stands when the operation is
// chosen: numbers drawn meanwhile by a sales return (notes 3 and 4) or another station are not
// proposed again, and the save takes the one proposed.
TEST_F(Cuentas, TheProposedNumberIsTheCountersAsItStandsNow) {
  Cliente("C1");
  Documento("TRCXC", "C1", "0000000101", "FCR", 60, 0, 60);
  Contador("NCR", 3);
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(NCR);
  EXPECT_EQ(cxc.Numero, "0000000003");
  // Notes 3 and 4 are written elsewhere, each drawing its number.
  Documento("TRCXC", "C1", "0000000003", "NCR", 1, 0, 0);
  Documento("TRCXC", "C1", "0000000004", "NCR", 1, 0, 0);
  // Rows put straight into the table do not move the counter, so it is advanced by hand past 3 and
  // 4.
  Contador("NCR", 5);
  // Goes to another operation and back, so that the number is proposed afresh: 5 instead of the 3
  // shown earlier.
  cxc.AsignarTipoOperacion(NDB);
  cxc.AsignarTipoOperacion(NCR);
  EXPECT_EQ(cxc.Numero, "0000000005");
  cxc.CargarDocumentosAbiertos();
  ASSERT_TRUE(cxc.AplicarCancelacion(0, 10));
  cxc.SumarCancelaciones();
  cxc.Descripcion = "Nota";
  ASSERT_EQ(Registrar(cxc), 0);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'NCR' AND Documento = '0000000005'").toInt(), 1);
  // After the save the next one is proposed, as the counter stands.
  cxc.AsignarTipoOperacion(NCR);
  EXPECT_EQ(cxc.Numero, "0000000006");
}

TEST_F(Cuentas, RegistrarRefusesBeforeWritingAnything) {
  Cliente("C1");
  Documento("TRCXC", "C1", "0000000101", "FCR", 60, 0, 60);
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(PAG);
  cxc.CargarDocumentosAbiertos();
  cxc.AplicarCancelacion(0, 50);
  cxc.SumarCancelaciones();
  // Overwrites the sum of 50 with 60. The applied amounts no longer match the total, and the save
  // ends in 1085.
  cxc.Total = 60;  // typed total that the cancelled amounts do not reach
  cxc.Descripcion = "Pago";
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_EQ(Registrar(cxc), 1085);
  // Puts the total back to the 50 applied, so that the next refusal can only come from the
  // declined dialog.
  cxc.SumarCancelaciones();
  cxc.DialogoFormaPago = [](TCuentas &) { return false; };
  EXPECT_EQ(Registrar(cxc), -1);
  // With the dialog removed, the blank description is the one thing left to refuse.
  cxc.DialogoFormaPago = nullptr;
  cxc.Descripcion = "  ";
  EXPECT_EQ(Registrar(cxc), 2049);
  // The object raises; showing is the window's.
  EXPECT_TRUE(dialogos.shown().isEmpty());
  // An amount above the balance is refused.
  EXPECT_FALSE(cxc.AplicarCancelacion(0, 60.01));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt(), 0);
  // None of the refusals drew a number, so the counter stays at 1.
  EXPECT_EQ(LeerContador("PAG"), 1);
}

TEST_F(Cuentas, AFailedSaveRollsBackEverythingLogsTheFailureAndRaises1091) {
  Cliente("C1");
  Documento("TRCXC", "C1", "0000000101", "FCR", 60, 0, 60);
  Documento("TRCXC", "C1", "0000000102", "FCR", 40, 0, 40);
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  // The last step fails after the rows, the cash rows and the balances are written.
  cxc.PasoGrabacion = [](const char *paso) {
    if (QByteArray(paso) == "estadisticas") throw plat::DataError(plat::err::Other, "disco lleno");
  };
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_EQ(Pagar(cxc, "C1", PAG, {60, 40}), 1091);
  EXPECT_TRUE(dialogos.shown().isEmpty());
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt(), 0);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCAJDIA").toInt(), 0);
  // Both balances are back, 60 + 40 = 100, although they had already been lowered when the failure
  // came.
  EXPECT_EQ(Valor("SELECT SUM(Saldo) FROM TRCXC").toDouble(), 100.0);
  EXPECT_EQ(LeerContador("PAG"), 1);
  const QString control = contexto->ArchivoControl();
  // The failure log is an INI file outside the database, so the rollback does not take it away.
  EXPECT_EQ(plat::IniFile::Read(control, "Fallas de Transacciones", "Errores"), "SI");
  // The entry names the last number the failed save had drawn: the two rows used 1 and 2, even
  // though the rollback returned the counter to 1.
  EXPECT_TRUE(plat::IniFile::Read(control, "Fallas de Transacciones", "Error_1").startsWith("PAG,0000000002,"))
      << plat::IniFile::Read(control, "Fallas de Transacciones", "Error_1").toStdString();

  // The counter row is free again and the next save takes the numbers the failed one did not keep.
  cxc.PasoGrabacion = nullptr;
  // The same object saves again after the failure, which shows that it holds no lock or
  // transaction from the failed attempt.
  ASSERT_EQ(Pagar(cxc, "C1", PAG, {60, 40}), 0);
  EXPECT_EQ(Valor("SELECT MIN(Documento) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toString(), "0000000001");
  EXPECT_EQ(LeerContador("PAG"), 3);
}

TEST_F(Cuentas, AFailureLogThatCannotBeWrittenRaises1092) {
  Cliente("C1");
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  ASSERT_TRUE(QDir().mkpath(contexto->ArchivoControl()));  // a folder where the file should be
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(NDB);
  cxc.AsignarMonto(10);
  cxc.Descripcion = "Cargo";
  cxc.PasoGrabacion = [](const char *paso) {
    if (QByteArray(paso) == "movimientos") throw plat::DataError(plat::err::Other, "falla");
  };
  tarsel_test::ScriptedDialogs dialogos;
  // The failed step alone would end in 1091; when the log cannot be written either, 1092 is raised
  // in its place. The counter below shows that the note was still rolled back.
  EXPECT_EQ(Registrar(cxc), 1092);
  EXPECT_TRUE(dialogos.shown().isEmpty());
  EXPECT_EQ(LeerContador("NDB"), 1);
}

TEST_F(Cuentas, DueDaysBeyondTheCreditDaysAreRefusedWith1108) {
  Cliente("C30", "NC", 30);
  Cliente("C0", "NC", 0);
  Proveedor("P30", "NA", 30);
  TCXC cxc;
  TCXP cxp;
  ASSERT_TRUE(cxc.Ejecutar());
  ASSERT_TRUE(cxp.Ejecutar());
  cxc.AsignarID("C30");
  cxp.AsignarID("P30");
  // An initializer list needs a single type, so both pointers are cast to the base class. The rule
  // is the same for customers and providers.
  for (TCuentas *c : {static_cast<TCuentas *>(&cxc), static_cast<TCuentas *>(&cxp)}) {
    c->Emision = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
    c->Vence = c->Emision;
    try {
      c->AsignarDiasVencimiento(45);
      ADD_FAILURE() << "45 days accepted";
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 1108);
      EXPECT_EQ(e.Texto(), TextoMensaje(1108));
    }
    // The refused days leave the due date as it was.
    EXPECT_EQ(c->Vence.date(), QDate(2026, 12, 1));
    c->AsignarDiasVencimiento(30);
    // The limit is inclusive: 30 days from 1 December is 31 December and is taken. The next day, 1
    // January, is 31 days away and is refused below.
    EXPECT_EQ(c->Vence.date(), QDate(2026, 12, 31));
    EXPECT_THROW(c->AsignarFechaVencimiento(QDateTime(QDate(2027, 1, 1), QTime(10, 0))), ETarsel);
    c->AsignarFechaVencimiento(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    EXPECT_EQ(c->Vence.date(), QDate(2026, 12, 20));
  }
  cxc.AsignarID("C0");
  cxc.Vence = cxc.Emision;
  // With zero credit days even a single day is too many, and the due date stays equal to the issue
  // date.
  EXPECT_THROW(cxc.AsignarDiasVencimiento(1), ETarsel);
  EXPECT_EQ(cxc.Vence, cxc.Emision);
  try {
    cxc.AsignarID("NADIE");
    ADD_FAILURE();
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 1030);
  }
}

TEST_F(Cuentas, ProviderNumberIsRefusedWith1107OnlyForTheSameProviderAndType) {
  Proveedor("P1");
  Proveedor("P2");
  Documento("TRCXP", "P1", "ND-77", "NDB", 10, 0, 0);
  TCXP cxp;
  ASSERT_TRUE(cxp.Ejecutar());
  cxp.AsignarID("P1");
  cxp.AsignarTipoOperacion(NDB);
  cxp.AsignarNumero("ND-1");
  try {
    cxp.AsignarNumero("ND-77");
    ADD_FAILURE() << "duplicate accepted";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 1107);
    EXPECT_EQ(e.Texto(), "Documento ingresado ya existe.");
  }
  // A refused number does not replace the one typed before it.
  EXPECT_EQ(cxp.Numero, "ND-1");
  // The search for duplicates leaves no index selected on the movements table, even when it ends
  // in the exception.
  EXPECT_EQ(cxp.TablaMovimientos->indexName(), "");
  cxp.AsignarTipoOperacion(NCR);
  EXPECT_NO_THROW(cxp.AsignarNumero("ND-77"));
  cxp.AsignarID("P2");
  cxp.AsignarTipoOperacion(NDB);
  EXPECT_NO_THROW(cxp.AsignarNumero("ND-77"));
  EXPECT_EQ(cxp.Numero, "ND-77");
}

// A provider class with the base and tax expected in the national and import columns of the
// purchase book.
struct CasoClase {
  const char *clase;
  double nacional, impNacional, importacion, impImportacion;
};

class DebitoProveedor : public Cuentas, public ::testing::WithParamInterface<CasoClase> {};

TEST_P(DebitoProveedor, FillsThePurchaseBookColumnsOfTheProvidersClass) {
  const CasoClase c = GetParam();
  Proveedor("P1", c.clase);
  Documento("TRCXP", "P1", "F-900", "FCM", 116, 16, 116);
  TCXP cxp;
  ASSERT_TRUE(cxp.Ejecutar());
  cxp.AfectaLibro = true;
  cxp.AsignarID("P1");
  cxp.AsignarTipoOperacion(NDB);
  cxp.AsignarNumero("ND-5");
  cxp.CargarDocumentosAbiertos();
  ASSERT_EQ(cxp.Documentos.size(), 1);
  ASSERT_TRUE(cxp.AplicarCancelacion(0, 116));
  cxp.SumarCancelaciones();
  EXPECT_DOUBLE_EQ(cxp.Neto, 100);
  EXPECT_DOUBLE_EQ(cxp.Impuesto, 16);
  cxp.Descripcion = "Devolución";
  cxp.AfectaLibro = true;
  ASSERT_EQ(Registrar(cxp), 0);
  const auto libro = Filas("SELECT * FROM TRLIBROS");
  ASSERT_EQ(libro.size(), 1);
  EXPECT_EQ(libro[0]["Sub sistema"].toString(), "CXP");
  EXPECT_EQ(libro[0]["Sub identificador"].toString(), "P1");
  EXPECT_DOUBLE_EQ(libro[0]["Total con impuesto"].toDouble(), -116);
  EXPECT_DOUBLE_EQ(libro[0]["Total sin impuesto"].toDouble(), -100);
  EXPECT_DOUBLE_EQ(libro[0]["Base imp. p. nacional"].toDouble(), c.nacional);
  EXPECT_DOUBLE_EQ(libro[0]["Impuesto p. nacional"].toDouble(), c.impNacional);
  EXPECT_DOUBLE_EQ(libro[0]["Base imp. p. importación"].toDouble(), c.importacion);
  EXPECT_DOUBLE_EQ(libro[0]["Impuesto p. importación"].toDouble(), c.impImportacion);
  const auto nota = Filas("SELECT * FROM TRCXP WHERE \"Tipo documento\" = 'NDB'");
  ASSERT_EQ(nota.size(), 1);
  EXPECT_EQ(nota[0]["Documento"].toString(), "ND-5");
  EXPECT_EQ(nota[0]["Documento cancelado"].toString(), "F-900");
  EXPECT_EQ(Valor("SELECT Saldo FROM TRCXP WHERE Documento = 'F-900'").toDouble(), 0.0);
}

// Class NA fills the national columns and ET the import ones; EX fills neither, yet its row still
// carries the totals of -116 and -100.
INSTANTIATE_TEST_SUITE_P(Clases, DebitoProveedor,
                         ::testing::Values(CasoClase{"NA", -100, -16, 0, 0}, CasoClase{"ET", 0, 0, -100, -16},
                                           CasoClase{"EX", 0, 0, 0, 0}));

TEST_F(Cuentas, ProviderPaymentWritesOneNumberInOrderAndLowersOnlyThatProvidersInvoices) {
  Proveedor("P1");
  Proveedor("P2");
  Documento("TRCXP", "P1", "F-1", "FCM", 70, 0, 70);
  Documento("TRCXP", "P1", "F-2", "FCM", 30, 0, 30);
  Documento("TRCXP", "P2", "F-1", "FCM", 70, 0, 70);  // same number, another provider
  TCXP cxp;
  ASSERT_TRUE(cxp.Ejecutar());
  // A provider's payment keeps the one number typed for all its rows and tells them apart by
  // "Orden", unlike a customer's payment, where each row draws a number.
  ASSERT_EQ(Pagar(cxp, "P1", PAG, {70, 30}, "PG-1"), 0);
  const auto filas = Filas("SELECT * FROM TRCXP WHERE \"Tipo documento\" = 'PAG' ORDER BY Orden");
  ASSERT_EQ(filas.size(), 2);
  EXPECT_EQ(filas[0]["Documento"].toString(), "PG-1");
  EXPECT_EQ(filas[1]["Documento"].toString(), "PG-1");
  EXPECT_EQ(filas[0]["Orden"].toInt(), 1);
  EXPECT_EQ(filas[1]["Orden"].toInt(), 2);
  EXPECT_DOUBLE_EQ(filas[0]["Efectivo"].toDouble(), 70);
  EXPECT_DOUBLE_EQ(filas[1]["Efectivo"].toDouble(), 30);
  EXPECT_EQ(Valor("SELECT Saldo FROM TRCXP WHERE Proveedor = 'P1' AND Documento = 'F-1'").toDouble(), 0.0);
  // Invoice numbers repeat between providers, so the balance must be looked up by provider and
  // number together. By number alone, the 70 of P2 could be lowered instead.
  EXPECT_EQ(Valor("SELECT Saldo FROM TRCXP WHERE Proveedor = 'P2' AND Documento = 'F-1'").toDouble(), 70.0);
  // Provider payments leave no row in the cash table; customer payments write one for each account
  // row.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCAJDIA").toInt(), 0);
  EXPECT_EQ(Valor("SELECT \"Número pagos\" FROM TBPROVEE WHERE Id = 'P1'").toInt(), 1);
  // No entry with an amount: refused before anything is written.
  cxp.AsignarID("P1");
  cxp.AsignarTipoOperacion(PAG);
  cxp.AsignarNumero("PG-2");
  cxp.Descripcion = "Pago";
  EXPECT_EQ(Registrar(cxp), 1085);
}

TEST_F(Cuentas, CopiesComeFromControlIniAndGoToThePrint) {
  Cliente("C1");
  // An empty value or one that is not a number falls back to a single copy.
  struct {
    const char *valor;
    int copias;
  } casos[] = {{"3", 3}, {"", 1}, {"dos", 1}};
  for (const auto &c : casos) {
    // The value has to be in the file before Ejecutar, after which the object already holds its
    // number of copies.
    plat::IniFile::Write(contexto->ArchivoControl(), "Configuración", "Copias_CXC", c.valor);
    TCXC cxc;
    ASSERT_TRUE(cxc.Ejecutar());
    EXPECT_EQ(cxc.Copias, c.copias) << c.valor;
  }
  plat::IniFile::Write(contexto->ArchivoControl(), "Configuración", "Copias_CXP", "2");
  TCXP cxp;
  ASSERT_TRUE(cxp.Ejecutar());
  EXPECT_EQ(cxp.Copias, 2);
}

TEST_F(Cuentas, EachOperationPrintsWithItsOwnKindFormatAndTitle) {
  // The last column is true for the operations entered with an amount of their own: a customer's
  // debit note, a provider's credit note and returned cheques. It is false for those applied to
  // open documents: payments, a customer's credit note and a provider's debit note.
  struct {
    bool cliente;
    TTransacciones op;
    int tipo, formato;
    const char *titulo;
    bool unSolo;
  } casos[] = {
      {true, NDB, 10, 4500, "Nota de Débito No. X", true},  {true, NCR, 12, 4490, "Nota de Crédito No. X", false},
      {true, PAG, 14, 4503, "Pago No. X", false},           {true, CHD, 16, 4504, "Cheque devuelto No. X", true},
      {false, NDB, 13, 4510, "Nota de Débito No. X", false}, {false, NCR, 11, 4505, "Nota de Crédito No. X", true},
      {false, PAG, 15, 4517, "Pago No. X", false},          {false, CHD, 17, 4518, "Cheque devuelto No. X", true},
  };
  for (const auto &c : casos) {
    TCXC cxc;
    TCXP cxp;
    TCuentas &cuenta = c.cliente ? static_cast<TCuentas &>(cxc) : static_cast<TCuentas &>(cxp);
    // The print data is worked out from the operation and the number alone here, so no table is
    // opened and no account is chosen.
    cuenta.Operacion = c.op;
    cuenta.Numero = "X";
    const TImpresionCuenta d = cuenta.DatosImpresion();
    EXPECT_EQ(d.TipoImpresion, c.tipo);
    EXPECT_EQ(d.IdFormato, c.formato);
    EXPECT_EQ(d.Titulo, QString::fromUtf8(c.titulo));
    EXPECT_EQ(d.UnSoloDocumento, c.unSolo) << d.TipoImpresion;
    EXPECT_EQ(d.TipoDocumento, NombreTransaccion(c.op));
    EXPECT_EQ(d.Opciones, 1);
  }
}

// ---- The embedded contract -------------------------------------------------------------------

// A stand-in for a sales or purchase document's save: it holds its counter row and its own
// transaction, books its credit part through an embedded account object and commits.
class DocumentoFicticio {
 public:
  // Takes the counter row for editing, then starts the transaction and draws the document's own
  // FCT number inside it. Every embedded save that follows runs within this transaction.
  explicit DocumentoFicticio(const QString &carpeta) {
    for (auto [t, n] : {std::pair{&contador, "TBCONTAD"}, {&caja, "TRCAJDIA"}, {&clientes, "TBCLIENT"},
                        {&proveedores, "TBPROVEE"}, {&cxc, "TRCXC"}, {&cxp, "TRCXP"}})
      EXPECT_TRUE(AbrirTabla(*t, carpeta, n, ""));
    EXPECT_TRUE(EditarRegistro(contador));
    transaccion.emplace(carpeta);
    SiguienteContador(contador, ccFCT, 10);  // the document's own number
    EXPECT_TRUE(GrabarRegistro(contador));
  }
  // Lends the open tables to the account object and marks it as embedded. This comes before
  // AsignarID, which needs the master table to find the account, and the object must not be used
  // after this document is gone.
  template <typename T>
  void Entregar(T &cuenta, bool cliente) {
    cuenta.Incrustado = true;
    cuenta.TablaContador = &contador;
    cuenta.TablaCaja = &caja;
    cuenta.TablaMaestro = cliente ? &clientes : &proveedores;
    cuenta.TablaMovimientos = cliente ? &cxc : &cxp;
    // Counts the prints asked for; an embedded save must leave the count at zero.
    cuenta.Impresora = [this](const TImpresionCuenta &) { ++impresiones; };
    cuenta.Emision = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
  }
  void Confirmar() { transaccion->commit(); }

  // The tables are declared before the transaction, so on destruction the transaction ends first,
  // while they are still alive.
  plat::Table contador, caja, clientes, proveedores, cxc, cxp;
  // Optional because it can start only in the constructor's body, after the counter row has been
  // taken.
  std::optional<plat::Transaction> transaccion;
  int impresiones = 0;
};

TEST_F(Cuentas, EmbeddedObjectsShowPrintAndDrawNothingAndRaiseWhenTheyFail) {
  Cliente("C1", "CN", 30);
  Proveedor("P1", "NA", 30);
  Documento("TRCXC", "C1", "0000000700", "FCN", 10, 0, 10);
  Documento("TRCXP", "P1", "F-50", "FCM", 116, 16, 116);
  // A copy of the counters before the document draws its number, to be compared with the row after
  // the commit.
  const auto contadores = Filas("SELECT * FROM TBCONTAD");
  tarsel_test::ScriptedDialogs dialogos;

  DocumentoFicticio doc(carpeta);
  // Credit sale: an FCR under the invoice's own number.
  {
    TCXC c;
    doc.Entregar(c, true);
    c.AsignarID("C1");
    c.AsignarTipoOperacion(FCR);
    // The invoice already has its number, so the credit part is stored under that one and draws
    // none.
    c.NumeroAsignado = "0000000500";
    c.AsignarDiasVencimiento(15);
    c.Descripcion = TextoMensajeFmt(300, {c.NumeroAsignado});
    // The whole invoice goes on credit: 116 x 100 / 116 = 100 net, and the other 16 is passed on
    // as tax.
    const double neto = ParteDeCredito(116, 116, 100).Neto;
    c.AsignarMonto(neto);
    c.AsignarImpuesto(116 - neto);
    c.Vendedor = "V1";
    EXPECT_NO_THROW(c.Grabar());
    // Beyond the customer's credit days: refused before anything is written.
    EXPECT_THROW(c.AsignarDiasVencimiento(45), ETarsel);
  }
  // Sales return: an NCR under the number the return drew, cancelling the invoice.
  {
    TCXC c;
    doc.Entregar(c, true);
    c.AsignarID("C1");
    c.AsignarTipoOperacion(NCR);
    c.NumeroRecibo = "0000000025";
    c.Descripcion = TextoMensajeFmt(301, {"0000000009"});
    c.AsignarMonto(50);
    c.AsignarImpuesto(8);
    // The entry is built by hand instead of being loaded and applied, so its three amounts have to
    // agree: 50 net + 8 tax = 58 cancelled.
    TCuentasDebitos e;
    e.NumeroDocumento = "0000000500";
    e.TipoDocumento = FCR;
    e.MontoAplicado = 58;
    e.MontoSinImpuesto = 50;
    e.ImpuestoAplicado = 8;
    c.Documentos.Agregar(e);
    EXPECT_NO_THROW(c.Grabar());
  }
  // A failing embedded save answers false and leaves what the document wrote before it.
  {
    TCXC c;
    doc.Entregar(c, true);
    c.AsignarID("C1");
    c.AsignarTipoOperacion(NCR);  // no typed number and nothing to cancel
    c.AsignarMonto(5);
    EXPECT_THROW(c.Grabar(), ETarsel);
  }
  // One that fails after writing its row takes only its own rows back.
  {
    TCXC c;
    doc.Entregar(c, true);
    c.AsignarID("C1");
    c.AsignarTipoOperacion(FCR);
    c.NumeroAsignado = "0000000501";
    c.AsignarMonto(10);
    // Fails at the statistics step, when the row of 501 is already written. That row has to go
    // while 500 and the return's note stay, so the embedded save undoes its own work without
    // ending the document's transaction.
    c.PasoGrabacion = [](const char *paso) {
      if (QByteArray(paso) == "estadisticas") throw plat::DataError(plat::err::Other, "falla");
    };
    EXPECT_THROW(c.Grabar(), ETarsel);
  }
  // Credit purchase and purchase return through the payables object.
  {
    TCXP p;
    doc.Entregar(p, false);
    p.AsignarID("P1");
    p.AsignarTipoOperacion(FCM);
    p.NumeroAsignado = "F-51";
    p.AsignarMonto(100);
    p.AsignarImpuesto(16);
    p.AsignarDiasVencimiento(30);
    EXPECT_NO_THROW(p.Grabar());
  }
  {
    TCXP p;
    doc.Entregar(p, false);
    p.AsignarID("P1");
    p.AsignarTipoOperacion(NDB);
    p.AsignarNumero("DV-1");
    p.Descripcion = TextoMensajeFmt(302, {"DV-1"});
    p.AsignarMonto(50);
    p.AsignarImpuesto(8);
    TCuentasDebitos e;
    e.NumeroDocumento = "F-50";
    e.TipoDocumento = FCM;
    e.MontoAplicado = 58;
    e.MontoSinImpuesto = 50;
    e.ImpuestoAplicado = 8;
    p.Documentos.Agregar(e);
    EXPECT_NO_THROW(p.Grabar());
  }
  {
    TCXP p;
    doc.Entregar(p, false);
    p.AsignarID("P1");
    p.AsignarTipoOperacion(NDB);
    p.AsignarNumero("DV-2");  // nothing to cancel
    EXPECT_THROW(p.Grabar(), ETarsel);
  }
  // Commits what the successful saves wrote, together with the document's own number. The failed
  // ones have left nothing to commit.
  doc.Confirmar();

  EXPECT_TRUE(dialogos.shown().isEmpty());
  EXPECT_EQ(doc.impresiones, 0);
  // Only the document itself moved the counters (its FCT).
  auto despues = Filas("SELECT * FROM TBCONTAD");
  auto antes = contadores;
  // Raises FCT by one in the earlier copy to stand for the document's number, so that the rest of
  // the row can be compared as equal.
  antes[0]["FCT"] = antes[0]["FCT"].toInt() + 1;
  // Drawing the number rewrote the row along with its user, time and station, so these columns are
  // left out of the comparison.
  for (auto &f : {&antes[0], &despues[0]}) {
    f->remove("Usuario");
    f->remove("Modificado");
    f->remove("Estación");
  }
  EXPECT_EQ(despues, antes);
  // A failed embedded save writes no entry in the failure log, unlike a failed save of a
  // standalone object.
  EXPECT_TRUE(plat::IniFile::Read(contexto->ArchivoControl(), "Fallas de Transacciones", "Errores").isEmpty());

  const auto fcr = Filas("SELECT * FROM TRCXC WHERE \"Tipo documento\" = 'FCR'");
  ASSERT_EQ(fcr.size(), 1);
  EXPECT_EQ(fcr[0]["Documento"].toString(), "0000000500");
  EXPECT_EQ(fcr[0]["Dias de vencimiento"].toInt(), 15);
  EXPECT_EQ(fcr[0]["Concepto"].toString(), "Factura Crédito No. 0000000500");
  EXPECT_DOUBLE_EQ(fcr[0]["Saldo"].toDouble(), 58);  // 116 less the return's 58
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE Documento = '0000000501'").toInt(), 0);
  const auto ncr = Filas("SELECT * FROM TRCXC WHERE \"Tipo documento\" = 'NCR'");
  ASSERT_EQ(ncr.size(), 1);
  EXPECT_EQ(ncr[0]["Documento"].toString(), "0000000025");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCAJDIA").toInt(), 0);
  // The embedded notes and invoices add nothing to the cash table or the fiscal book.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRLIBROS").toInt(), 0);
  // One invoice, not two: the failed 501 did not stay in the customer's count.
  EXPECT_EQ(Valor("SELECT \"Número facturas crédito\" FROM TBCLIENT WHERE Id = 'C1'").toInt(), 1);
  EXPECT_EQ(Valor("SELECT \"Número notas créditos\" FROM TBCLIENT WHERE Id = 'C1'").toInt(), 1);
  EXPECT_EQ(Valor("SELECT Saldo FROM TRCXP WHERE Documento = 'F-50'").toDouble(), 58.0);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXP WHERE Documento IN ('F-51', 'DV-1')").toInt(), 2);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXP WHERE Documento = 'DV-2'").toInt(), 0);
  EXPECT_EQ(Valor("SELECT \"Número facturas crédito\" FROM TBPROVEE WHERE Id = 'P1'").toInt(), 1);
}

TEST_F(Cuentas, AReceiptNumberGivenForSeveralDocumentsNumbersTheRowsOnFromIt) {
  Cliente("C1");
  Documento("TRCXC", "C1", "0000000801", "FCR", 10, 0, 10);
  Documento("TRCXC", "C1", "0000000802", "FCR", 20, 0, 20);
  Contador("NCR", 26);
  DocumentoFicticio doc(carpeta);
  TCXC c;
  doc.Entregar(c, true);
  c.AsignarID("C1");
  c.AsignarTipoOperacion(NCR);
  c.NumeroRecibo = "0000000025";
  // SumarCancelaciones is not called here, so the amount is set to the sum of the entries by hand:
  // 10 + 20 = 30.
  c.AsignarMonto(30);
  for (auto [n, m] : {std::pair{"0000000801", 10.0}, {"0000000802", 20.0}}) {
    TCuentasDebitos e;
    e.NumeroDocumento = n;
    e.TipoDocumento = FCR;
    e.MontoAplicado = e.MontoSinImpuesto = m;
    c.Documentos.Agregar(e);
  }
  EXPECT_NO_THROW(c.Grabar());
  doc.Confirmar();
  // One row per cancelled document, numbered on from the given number; the counter is the
  // embedding document's and stays as it was.
  EXPECT_EQ(Filas("SELECT Documento, \"Documento cancelado\" FROM TRCXC WHERE \"Tipo documento\" = 'NCR' "
                  "ORDER BY Documento"),
            (QList<QVariantMap>{{{"Documento", "0000000025"}, {"Documento cancelado", "0000000801"}},
                                {{"Documento", "0000000026"}, {"Documento cancelado", "0000000802"}}}));
  EXPECT_EQ(LeerContador("NCR"), 26);
}

// ---- Inputs no shop means ---------------------------------------------------------------------

// Amounts below zero or beyond what a row keeps to the cent, and texts longer than their fields,
// are refused with their message before anything is written.
TEST_F(Cuentas, InputsNoShopMeansAreRefusedAndNothingIsWritten) {
  Cliente("C1");
  Proveedor("P1");
  Contador("NDB", 3);
  // The expected message is 0 where the save must go through. The last case sits on every limit at
  // once and is taken: 999,999,999,999.99, a description of 80 characters and notes of 100. One
  // cent more, or one character more, is refused.
  struct Caso {
    const char *nombre;
    bool pagar;
    TTransacciones op;
    // At around 1.2e16 neighbouring doubles are two units apart, so the .89 of one case is lost
    // before the object sees it. That is why large amounts are refused instead of being stored
    // rounded.
    double neto;
    int largoDescripcion, largoNotas;
    int mensaje;
  } casos[] = {
      {"nota de débito negativa", false, NDB, -50, 10, 0, 2532},
      {"nota de crédito de proveedor negativa", true, NCR, -50, 10, 0, 2532},
      {"cheque devuelto negativo", false, CHD, -0.01, 10, 0, 2532},
      {"veinte cifras", false, NDB, 1e20, 10, 0, 2533},
      {"céntimos que un double pierde", false, NDB, 12345678901234567.89, 10, 0, 2533},
      {"justo por encima del máximo", true, NCR, 1000000000000.00, 10, 0, 2533},
      {"descripción de 81", false, NDB, 50, 81, 0, 2534},
      {"notas de 101", true, NCR, 50, 10, 101, 2534},
      {"el máximo se acepta", false, NDB, 999999999999.99, 80, 100, 0},
  };
  for (const Caso &caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // Counted over both account tables, so that one check serves customers and providers: the sum
    // may grow by one row for the accepted case and by none for the others.
    const int filas = Valor("SELECT COUNT(*) FROM TRCXC").toInt() + Valor("SELECT COUNT(*) FROM TRCXP").toInt();
    std::unique_ptr<TCuentas> c;
    if (caso.pagar) c = std::make_unique<TCXP>();
    else c = std::make_unique<TCXC>();
    ASSERT_TRUE(c->Ejecutar());
    c->AsignarID(caso.pagar ? "P1" : "C1");
    c->AsignarTipoOperacion(caso.op);
    // A provider's number must be typed. The row count repeats while the cases are refused, which
    // does no harm because a refused number was never stored.
    if (caso.pagar) c->AsignarNumero(QStringLiteral("N-%1").arg(filas));
    c->AsignarMonto(caso.neto);
    c->Descripcion = QString(caso.largoDescripcion, QLatin1Char('d'));
    c->Notas = QString(caso.largoNotas, QLatin1Char('n'));
    EXPECT_EQ(Registrar(*c), caso.mensaje);
    const int despues = Valor("SELECT COUNT(*) FROM TRCXC").toInt() + Valor("SELECT COUNT(*) FROM TRCXP").toInt();
    EXPECT_EQ(despues, filas + (caso.mensaje == 0 ? 1 : 0));
  }
  // The counter moved from 3 to 4: the accepted note drew a number and the refused ones did not.
  EXPECT_EQ(LeerContador("NDB"), 4);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRLIBROS").toInt(), 0);
  EXPECT_EQ(Valor("SELECT \"Monto total\" FROM TRCXC").toDouble(), 999999999999.99);
}

// ---- A document paid from two places ---------------------------------------------------------

// Two windows load the same open invoice; the second payment finds under the lock that the
// balance it loaded is gone and writes nothing, naming the document.
TEST_F(Cuentas, ADocumentPaidTwiceIsRefusedTheSecondTimeAndNothingOfItIsWritten) {
  Cliente("C1");
  Proveedor("P1");
  Documento("TRCXC", "C1", "0000000101", "FCR", 132.65, 0, 132.65);
  Documento("TRCXP", "P1", "F-101", "FCM", 132.65, 0, 132.65);
  Contador("PAG", 5);
  struct Caso {
    const char *tabla, *cuenta, *documento;
    bool pagar;
  };
  for (const Caso &caso : {Caso{"TRCXC", "C1", "0000000101", false}, Caso{"TRCXP", "P1", "F-101", true}}) {
    SCOPED_TRACE(caso.tabla);
    // The return type is written out because the two branches make pointers to different classes.
    auto crear = [&]() -> std::unique_ptr<TCuentas> {
      if (caso.pagar) return std::make_unique<TCXP>();
      return std::make_unique<TCXC>();
    };
    std::unique_ptr<TCuentas> a = crear(), b = crear();
    ASSERT_TRUE(a->Ejecutar());
    ASSERT_TRUE(b->Ejecutar());
    // Both load the invoice before either saves.
    for (TCuentas *c : {a.get(), b.get()}) {
      c->AsignarID(caso.cuenta);
      c->AsignarTipoOperacion(PAG);
      c->CargarDocumentosAbiertos();
      ASSERT_EQ(c->Documentos.size(), 1);
      ASSERT_TRUE(c->AplicarCancelacion(0, 132.65));
      c->SumarCancelaciones();
      c->Descripcion = "Pago";
    }
    // The provider numbers differ, so the second save cannot be refused as a duplicate and has to
    // fail on the balance.
    if (caso.pagar) {
      a->AsignarNumero("R-1");
      b->AsignarNumero("R-2");
    }
    ASSERT_EQ(Registrar(*a), 0);
    const QString filas = QStringLiteral("SELECT COUNT(*) FROM %1").arg(caso.tabla);
    // Counted after the first payment is saved, so any row left by the second one would show.
    const int antes = Valor(filas).toInt();
    const int cajaAntes = Valor("SELECT COUNT(*) FROM TRCAJDIA").toInt();
    try {
      b->Registrar();
      ADD_FAILURE() << "the second payment was saved";
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 2530);
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(caso.documento)) << e.what();
    }
    EXPECT_EQ(Valor(filas).toInt(), antes);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCAJDIA").toInt(), cajaAntes);
    EXPECT_EQ(Valor(QStringLiteral("SELECT Saldo FROM %1 WHERE Documento = ?").arg(caso.tabla), {caso.documento})
                  .toDouble(),
              0.0);
    // Stays at the 132.65 of the first payment; a second one applied on top would make it 265.30.
    EXPECT_EQ(Valor(QStringLiteral("SELECT \"Monto cancelado\" FROM %1 WHERE Documento = ?").arg(caso.tabla),
                    {caso.documento})
                  .toDouble(),
              132.65);
  }
  // The customer's saved payment drew 5. The refused one drew none, and the provider's use typed
  // numbers.
  EXPECT_EQ(LeerContador("PAG"), 6);
  EXPECT_EQ(Valor("SELECT \"Número pagos\" FROM TBCLIENT WHERE Id = 'C1'").toInt(), 1);
  EXPECT_EQ(Valor("SELECT \"Número pagos\" FROM TBPROVEE WHERE Id = 'P1'").toInt(), 1);
}

// A document of another customer put into the list through the object is never paid.
TEST_F(Cuentas, APaymentToADocumentOfAnotherCustomerIsRefused) {
  Cliente("C1");
  Cliente("C2");
  Documento("TRCXC", "C2", "0000000201", "FCR", 80, 0, 80);
  TCXC c;
  ASSERT_TRUE(c.Ejecutar());
  c.AsignarID("C1");
  c.AsignarTipoOperacion(PAG);
  TCuentasDebitos e;
  e.NumeroDocumento = "0000000201";
  e.TipoDocumento = FCR;
  // The entry claims a balance of 80, so AplicarCancelacion accepts the amount: it checks the
  // list, not the table. The owner of the document is checked at the save, which ends in 2531.
  e.MontoTotal = e.Saldo = 80;
  c.Documentos.Agregar(e);
  ASSERT_TRUE(c.AplicarCancelacion(0, 80));
  c.SumarCancelaciones();
  c.Descripcion = "Pago";
  EXPECT_EQ(Registrar(c), 2531);
  EXPECT_EQ(Valor("SELECT Saldo FROM TRCXC WHERE Documento = '0000000201'").toDouble(), 80.0);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC").toInt(), 1);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCAJDIA").toInt(), 0);
}

// ---- A save killed half-way ------------------------------------------------------------------

bool Esperar(const std::function<bool()> &cond, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QThread::msleep(10);
  }
  return true;
}

TEST_F(Cuentas, APaymentKilledInTheMiddleOfItsSaveLeavesNoRowAndTheNextSaveTakesTheNumber) {
  Cliente("C1");
  Documento("TRCXC", "C1", "0000000101", "FCR", 60, 0, 60);
  Documento("TRCXC", "C1", "0000000102", "FCR", 40, 0, 40);
  Contador("PAG", 7);
  plat::Database::Release(carpeta);
  const QString listo = dir.filePath("listo");
  QProcess hijo;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The child test skips itself when this variable is empty, so an ordinary run of the program
  // does not stop in its endless wait.
  env.insert("TARSEL_HIJO_CUENTAS", carpeta);
  env.insert("TARSEL_HIJO_LISTO", listo);
  env.insert("TARSEL_MENSAJES", dir.filePath("mensajes-hijo.txt"));
  hijo.setProcessEnvironment(env);
  hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Starts this same program with a filter that picks the child's test alone.
  hijo.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HijoCuentas.PagoDetenido"});
  // Also ends when the child exits, so a child that fails early is noticed without waiting for the
  // whole time limit.
  const bool detenido = Esperar([&] { return QFile::exists(listo) || hijo.state() == QProcess::NotRunning; });
  ASSERT_TRUE(detenido && QFile::exists(listo)) << "the child did not reach the middle of its save";
  ::kill(hijo.processId(), SIGKILL);
  // Waits until the process is really gone, so that its open files and locks are released before
  // the tables are read.
  hijo.waitForFinished();

  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt(), 0);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCAJDIA").toInt(), 0);
  EXPECT_EQ(Valor("SELECT SUM(Saldo) FROM TRCXC").toDouble(), 100.0);
  // The child had already advanced the counter inside its transaction; what others see is still 7.
  EXPECT_EQ(LeerContador("PAG"), 7);
  EXPECT_EQ(plat::Database::IntegrityCheck(carpeta), "ok");

  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  ASSERT_EQ(Pagar(cxc, "C1", PAG, {60, 40}), 0);
  EXPECT_EQ(Valor("SELECT MIN(Documento) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toString(), "0000000007");
  EXPECT_EQ(LeerContador("PAG"), 9);
}

// The child of the test above: saves a payment and stops for good once the account rows and
// the counter are written, inside its transaction.
TEST(HijoCuentas, PagoDetenido) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_CUENTAS");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  contexto->RutaDatos = carpeta;
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  cxc.PasoGrabacion = [](const char *paso) {
    // Lets the earlier steps pass and stops at the cash step.
    if (QByteArray(paso) != "caja") return;
    // The file tells the parent that the save is half done, so it is created here and not before
    // the payment starts.
    QFile f(qEnvironmentVariable("TARSEL_HIJO_LISTO"));
    f.open(QIODevice::WriteOnly);
    f.close();
    // Does not return: the transaction stays open until the parent kills the process.
    for (;;) QThread::sleep(1);
  };
  Pagar(cxc, "C1", PAG, {60, 40});
  ADD_FAILURE() << "the save was not stopped";
}

// ---- Stations paying at once ------------------------------------------------------------------

// Starts `cuantos` children running the test `hijo` on this data folder; each gets its number and
// the shared start file, and answers in `salida-<n>` what its saves ended with.
QList<QProcess *> Estaciones(const QTemporaryDir &dir, const QString &carpeta, const char *hijo, int cuantos) {
  QList<QProcess *> hijos;
  for (int i = 0; i < cuantos; ++i) {
    // The processes are handed to the caller as plain pointers, and Terminar deletes them.
    auto *h = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARSEL_HIJO_CUENTAS", carpeta);
    env.insert("TARSEL_HIJO_DIR", dir.path());
    env.insert("TARSEL_HIJO_NUMERO", QString::number(i));
    // Each child needs the total in order to know how many others to wait for.
    env.insert("TARSEL_HIJO_TOTAL", QString::number(cuantos));
    env.insert("TARSEL_MENSAJES", dir.filePath(QStringLiteral("mensajes-%1.txt").arg(i)));
    h->setProcessEnvironment(env);
    h->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    h->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=HijoCuentas.") + hijo});
    hijos << h;
  }
  return hijos;
}

QStringList Terminar(QList<QProcess *> &hijos, const QTemporaryDir &dir) {
  QStringList resultados;
  for (int i = 0; i < hijos.size(); ++i) {
    EXPECT_TRUE(hijos[i]->waitForFinished(240000));
    // The child's exit code is not zero when one of its own checks fails, so its failures show in
    // the parent as well.
    EXPECT_EQ(hijos[i]->exitCode(), 0);
    delete hijos[i];
    QFile f(dir.filePath(QStringLiteral("salida-%1").arg(i)));
    f.open(QIODevice::ReadOnly);
    // A station may have saved several times; its results are separated by blanks and all go into
    // one list, station after station.
    resultados << QString::fromUtf8(f.readAll()).split(' ', Qt::SkipEmptyParts);
  }
  hijos.clear();
  return resultados;
}

// Two stations that loaded the same invoice both pay it in full: one is saved, the other is
// refused and writes nothing.
TEST_F(Cuentas, TwoStationsPayingTheSameDocumentInFullOneIsRefused) {
  Cliente("C1");
  Documento("TRCXC", "C1", "0000000101", "FCR", 132.65, 0, 132.65);
  Contador("PAG", 1);
  plat::Database::Release(carpeta);
  QList<QProcess *> hijos = Estaciones(dir, carpeta, "PagaCompleto", 2);
  QStringList r = Terminar(hijos, dir);
  // Either station may win, so the results are sorted before they are compared.
  std::sort(r.begin(), r.end());
  EXPECT_EQ(r, (QStringList{"0", "2530"}));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt(), 1);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCAJDIA").toInt(), 1);
  EXPECT_EQ(Valor("SELECT Saldo FROM TRCXC WHERE Documento = '0000000101'").toDouble(), 0.0);
  EXPECT_EQ(LeerContador("PAG"), 2);
  EXPECT_EQ(Valor("SELECT \"Número pagos\" FROM TBCLIENT WHERE Id = 'C1'").toInt(), 1);
}

// Eight stations paying one customer's invoices at random amounts: no balance goes below zero,
// and every balance is its total less what the payment rows cancelled of it.
TEST_F(Cuentas, EightStationsPayingAtRandomLeaveBalancesEqualToTheirRows) {
  Cliente("C1");
  // The numbers are padded with zeros to ten digits, and the amounts run from 107.31 to 143.86.
  for (int i = 1; i <= 6; ++i)
    Documento("TRCXC", "C1", QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')), "FCR", 100 + i * 7.31, 0,
              100 + i * 7.31);
  Contador("PAG", 1);
  plat::Database::Release(carpeta);
  QList<QProcess *> hijos = Estaciones(dir, carpeta, "PagaAlAzar", 8);
  const QStringList r = Terminar(hijos, dir);
  // Demands at least 8 successful saves out of the 96 that eight stations with twelve turns can
  // try, so the checks below have payments to work on.
  EXPECT_GE(r.count("0"), 8) << r.join(' ').toStdString();
  // The one refusal allowed is 2530, a balance that changed after loading. A lock or write failure
  // would show as another number.
  for (const QString &c : r) EXPECT_TRUE(c == "0" || c == "2530") << c.toStdString();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'FCR' AND Saldo < 0").toInt(), 0);
  // Adds up, for each invoice, the payment rows that name it, and sets the sum beside the stored
  // balance and cancelled amount.
  const auto filas = Filas(
      "SELECT f.Documento, f.\"Monto total\" AS total, f.Saldo AS saldo, f.\"Monto cancelado\" AS cancelado, "
      "(SELECT COALESCE(SUM(p.\"Monto total\"), 0) FROM TRCXC p WHERE p.\"Tipo documento\" = 'PAG' AND "
      "p.\"Documento cancelado\" = f.Documento) AS pagado FROM TRCXC f WHERE f.\"Tipo documento\" = 'FCR'");
  ASSERT_EQ(filas.size(), 6);
  for (const QVariantMap &f : filas) {
    SCOPED_TRACE(f.value("Documento").toString().toStdString());
    EXPECT_NEAR(f.value("saldo").toDouble(), f.value("total").toDouble() - f.value("pagado").toDouble(), 0.005);
    EXPECT_NEAR(f.value("cancelado").toDouble(), f.value("pagado").toDouble(), 0.005);
  }
  // Every number drawn is written once: the saves that were refused drew none.
  EXPECT_EQ(Valor("SELECT COUNT(DISTINCT Documento) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt(),
            LeerContador("PAG") - 1);
  // Each payment row has its cash row, which would not hold if a refused save had left one of them
  // behind.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCAJDIA").toInt(),
            Valor("SELECT COUNT(*) FROM TRCXC WHERE \"Tipo documento\" = 'PAG'").toInt());
}

// A station's run, as a child process: its context, and the moment every station is ready.
struct EstacionHija {
  QString carpeta = qEnvironmentVariable("TARSEL_HIJO_CUENTAS");
  QDir dir{qEnvironmentVariable("TARSEL_HIJO_DIR")};
  int numero = qEnvironmentVariableIntValue("TARSEL_HIJO_NUMERO");
  int total = qEnvironmentVariableIntValue("TARSEL_HIJO_TOTAL");
  QStringList resultados;
  // Marks this station as at `punto` and waits until all are.
  void Esperar(const QString &punto) {
    // The temporary QFile creates an empty file and closes it at the end of the statement; its
    // existence is the whole signal.
    QFile(dir.filePath(QStringLiteral("%1-%2").arg(punto).arg(numero))).open(QIODevice::WriteOnly);
    ::Esperar([&] {
      for (int i = 0; i < total; ++i)
        if (!QFile::exists(dir.filePath(QStringLiteral("%1-%2").arg(punto).arg(i)))) return false;
      return true;
    }, 60000);
  }
  // Keeps the outcome of one save as text: 0 when saved, or the number of the refusal.
  void Anotar(TCuentas &c) { resultados << QString::number(Registrar(c)); }
  ~EstacionHija() {
    QFile f(dir.filePath(QStringLiteral("salida-%1").arg(numero)));
    f.open(QIODevice::WriteOnly);
    f.write(resultados.join(' ').toUtf8());
  }
};

TEST(HijoCuentas, PagaCompleto) {
  if (qEnvironmentVariable("TARSEL_HIJO_CUENTAS").isEmpty()) GTEST_SKIP() << "only as a child process";
  EstacionHija e;
  TContextoInstalado contexto;
  contexto->RutaDatos = e.carpeta;
  contexto->PausaReintentoMs = 2;
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(PAG);
  cxc.CargarDocumentosAbiertos();
  ASSERT_EQ(cxc.Documentos.size(), 1);
  ASSERT_TRUE(cxc.AplicarCancelacion(0, cxc.Documentos[0].Saldo));
  cxc.SumarCancelaciones();
  cxc.Descripcion = "Pago";
  // Waits after loading, so that both stations hold the full balance of 132.65 before either
  // saves. Without this the slower one could find no open document and the conflict would not take
  // place.
  e.Esperar("cargado");
  e.Anotar(cxc);
}

TEST(HijoCuentas, PagaAlAzar) {
  if (qEnvironmentVariable("TARSEL_HIJO_CUENTAS").isEmpty()) GTEST_SKIP() << "only as a child process";
  EstacionHija e;
  TContextoInstalado contexto;
  contexto->RutaDatos = e.carpeta;
  contexto->PausaReintentoMs = 2;
  // The seed is fixed for each station, so its sequence of random draws repeats between runs; the
  // order in which the stations meet does not.
  std::mt19937 azar(static_cast<unsigned>(1000 + e.numero));
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  // Waits before the first load, so that the stations start their turns together.
  e.Esperar("listo");
  for (int vez = 0; vez < 12; ++vez) {
    cxc.AsignarID("C1");
    cxc.AsignarTipoOperacion(PAG);
    cxc.CargarDocumentosAbiertos();
    // Ends the run early once the customer has no open invoice left.
    if (cxc.Documentos.isEmpty()) break;
    // One or two documents, each paid in part or in full, as loaded.
    const int cuantos = std::min<int>(cxc.Documentos.size(), 1 + static_cast<int>(azar() % 2));
    for (int k = 0; k < cuantos; ++k) {
      // Both picks may fall on the same document, so a payment meant for two can end up on one.
      const int i = static_cast<int>(azar() % static_cast<unsigned>(cxc.Documentos.size()));
      const double saldo = RedondearDosDecimales(cxc.Documentos[i].Saldo);
      // One time in four the whole balance is paid, otherwise between 20 % and 79.4 % of it: from
      // 20.00 to 79.40 on a balance of 100.00.
      double monto = azar() % 4 == 0 ? saldo : RedondearDosDecimales(saldo * (0.2 + 0.6 * (azar() % 100) / 100.0));
      // On a tiny balance the share can round to nothing, as 0.01 x 0.2 = 0.002 does; the whole
      // balance is paid then.
      if (monto <= 0) monto = saldo;
      ASSERT_TRUE(cxc.AplicarCancelacion(i, monto));
    }
    cxc.SumarCancelaciones();
    cxc.Descripcion = "Pago";
    // A pause of up to 19 ms between loading and saving gives the other stations time to change
    // the balances, which brings about the refusals.
    QThread::msleep(azar() % 20);
    // A refusal is recorded and the loop goes on; the next turn loads the balances again.
    e.Anotar(cxc);
  }
}

}  // namespace
