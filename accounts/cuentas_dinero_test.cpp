// The money account operations leave in the tables, worked out by hand: a customer payment that
// cancels three taxed invoices (one in part) split over cash, cheque, retention and a prompt-
// payment discount; credit and debit notes in the sales book for each fiscal class; a returned
// cheque and what it puts back on the balance; and a provider payment with the provider's
// retention, a provider's credit note in the purchase book and a provider's returned cheque.
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

#include "accounts/cuentas.h"
#include "accounts/forma_pago.h"
#include "core/base/contexto.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/datafiles/tablas_esquema.h"
#include "support/carpeta_prueba.h"
#include "support/cuentas_prueba.h"
#include "support/fixtures.h"

namespace {

class CuentasDinero : public tarsel_test::CuentasPrueba {
 protected:
  void SetUp() override {
    CuentasPrueba::SetUp();
    contexto->TasaImpuesto = 0.16;
  }
};

using tarsel_test::Registrar;

// Loads the open documents and cancels on each what `montos` says, in the list's order.
void Cancelar(TCuentas &c, const QList<double> &montos) {
  c.CargarDocumentosAbiertos();
  ASSERT_EQ(c.Documentos.size(), montos.size());
  for (int i = 0; i < montos.size(); ++i) ASSERT_TRUE(c.AplicarCancelacion(i, montos[i])) << i;
  c.SumarCancelaciones();
}

// ---- A customer payment over three taxed invoices ---------------------------------------------

// A contributor owes three invoices at 16 %: 101 of 116 (tax 16), 102 of 58 (tax 8) and 103 of
// 232 (tax 32). A payment of 232 cancels 101 and 102 in full and 58 of 103:
//   tax parts 16, 8 and 32 / 232 x 58 = 8; net parts 100, 50, 50; net 200, tax 32.
//   shares 116 / 232 = 0.50, 58 / 232 = 0.25 and the last 1 - 0.75 = 0.25.
// Each payment amount is split by those shares; the cash row's "Contado" is retention + cash +
// cheque + card, and "Contado sin Impuesto" is Contado / (tax / net + 1) = Contado / 1.16.
struct CasoPago {
  const char *nombre;
  double retencionCliente;  // "% Retención"
  double porcDescuento;     // prompt-payment discount, % of the 232
  double efectivo, cheque, tarjeta;  // typed; the retention is the dialog's
  // Per row (101, 102, 103):
  double efectivoFila[3], chequeFila[3], tarjetaFila[3], retencionFila[3], descuentoFila[3];
  double contado[3], contadoSinImpuesto[3];
};

class PagoCliente : public CuentasDinero, public ::testing::WithParamInterface<CasoPago> {};

TEST_P(PagoCliente, ThreeInvoicesOneInPartSplitEveryPaymentColumnByTheirShares) {
  const CasoPago &k = GetParam();
  Cuenta("TBCLIENT", "C1", "CN", k.retencionCliente);
  Documento("TRCXC", "C1", "0000000101", "FCR", 116, 16, 116);
  Documento("TRCXC", "C1", "0000000102", "FCR", 58, 8, 58);
  Documento("TRCXC", "C1", "0000000103", "FCR", 232, 32, 232);
  Contador("PAG", 7);
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  cxc.DialogoFormaPago = [&k](TCuentas &c) {
    TCalculoFormaPago d;
    d.Modo = TModoFormaPago::Completo;
    d.PorcRetencion = c.PorcRetencion;
    d.Activar(c.Total, c.Total);
    if (k.porcDescuento > 0) d.AsignarPorcentajeDescuento(k.porcDescuento);
    d.Efectivo = k.efectivo;
    d.Cheque = k.cheque;
    d.NumeroCheque = "000123";
    d.Tarjeta = k.tarjeta;
    d.NumeroTarjeta = "4111";
    d.TipoTarjeta = "VISA";
    d.ActualizarVuelto();
    d.Aceptar();
    c.FormaPago = d.Obtener();
    return true;
  };
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(PAG);
  Cancelar(cxc, {116, 58, 58});
  EXPECT_DOUBLE_EQ(cxc.Neto, 200);
  EXPECT_DOUBLE_EQ(cxc.Impuesto, 32);
  EXPECT_DOUBLE_EQ(cxc.Total, 232);
  cxc.Descripcion = "Abono a facturas";
  ASSERT_EQ(Registrar(cxc), 0);

  const double neto[3] = {100, 50, 50}, impuesto[3] = {16, 8, 8}, total[3] = {116, 58, 58};
  const char *cancelado[3] = {"0000000101", "0000000102", "0000000103"};
  const auto cxcFilas = Filas("SELECT * FROM TRCXC WHERE \"Tipo documento\" = 'PAG' ORDER BY Documento");
  const auto caja = Filas("SELECT * FROM TRCAJDIA ORDER BY Documento");
  ASSERT_EQ(cxcFilas.size(), 3);
  ASSERT_EQ(caja.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QString numero = QStringLiteral("000000000%1").arg(7 + i);
    const QVariantMap &r = cxcFilas[i];
    EXPECT_EQ(r["Documento"].toString(), numero);
    EXPECT_EQ(r["Documento cancelado"].toString(), cancelado[i]);
    EXPECT_EQ(r["Tipo documento cancelado"].toString(), "FCR");
    EXPECT_DOUBLE_EQ(r["Monto neto"].toDouble(), neto[i]);
    EXPECT_DOUBLE_EQ(r["Impuesto"].toDouble(), impuesto[i]);
    EXPECT_DOUBLE_EQ(r["Monto total"].toDouble(), total[i]);
    EXPECT_DOUBLE_EQ(r["Saldo"].toDouble(), 0);
    EXPECT_NEAR(r["Efectivo"].toDouble(), k.efectivoFila[i], 0.005);
    EXPECT_NEAR(r["Cheque"].toDouble(), k.chequeFila[i], 0.005);
    EXPECT_NEAR(r["Tarjeta"].toDouble(), k.tarjetaFila[i], 0.005);
    EXPECT_NEAR(r["Retención"].toDouble(), k.retencionFila[i], 0.005);
    EXPECT_NEAR(r["Dcto. Pronto Pago"].toDouble(), k.descuentoFila[i], 0.005);

    const QVariantMap &c = caja[i];
    EXPECT_EQ(c["Documento"].toString(), numero);
    EXPECT_EQ(c["Tipo documento"].toString(), "PAG");
    EXPECT_EQ(c["Sub Sistema"].toString(), "CXC");
    EXPECT_EQ(c["Sub identificador"].toString(), "C1");
    EXPECT_EQ(c["Tipo movimiento"].toString(), "E");
    EXPECT_DOUBLE_EQ(c["Monto Sin Impuesto"].toDouble(), neto[i]);
    EXPECT_DOUBLE_EQ(c["Impuesto"].toDouble(), impuesto[i]);
    EXPECT_DOUBLE_EQ(c["Monto Total"].toDouble(), total[i]);
    EXPECT_DOUBLE_EQ(c["Crédito"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(c["Crédito sin Impuesto"].toDouble(), 0);
    EXPECT_NEAR(c["Efectivo"].toDouble(), k.efectivoFila[i], 0.005);
    EXPECT_NEAR(c["Cheque"].toDouble(), k.chequeFila[i], 0.005);
    EXPECT_NEAR(c["Tarjeta"].toDouble(), k.tarjetaFila[i], 0.005);
    EXPECT_NEAR(c["Retención"].toDouble(), k.retencionFila[i], 0.005);
    EXPECT_NEAR(c["Dcto. Pronto Pago"].toDouble(), k.descuentoFila[i], 0.005);
    EXPECT_NEAR(c["Contado"].toDouble(), k.contado[i], 0.005);
    EXPECT_NEAR(c["Contado sin Impuesto"].toDouble(), k.contadoSinImpuesto[i], 0.005);
    EXPECT_EQ(c["Cheque Número"].toString(), k.cheque > 0 ? "000123" : "");
  }
  // What each invoice still owes, and what was cancelled on it.
  const double saldo[3] = {0, 0, 174}, cancel[3] = {116, 58, 58};
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(Num("SELECT Saldo FROM TRCXC WHERE Documento = ?", {cancelado[i]}), saldo[i]) << i;
    EXPECT_DOUBLE_EQ(Num("SELECT \"Monto cancelado\" FROM TRCXC WHERE Documento = ?", {cancelado[i]}), cancel[i]) << i;
  }
  EXPECT_EQ(Num("SELECT PAG FROM TBCONTAD"), 10);
  EXPECT_EQ(Num("SELECT \"Número pagos\" FROM TBCLIENT WHERE Id = 'C1'"), 1);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto pagos\" FROM TBCLIENT WHERE Id = 'C1'"), 232);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS"), 0);
  // Debits 116 + 58 + 232 = 406, credits 232, balance 174.
  cxc.AsignarID("C1");
  const TSaldoCuenta s = cxc.CargarDocumentosPendientes();
  EXPECT_DOUBLE_EQ(s.Debitos, 406);
  EXPECT_DOUBLE_EQ(s.Creditos, 232);
  EXPECT_DOUBLE_EQ(s.Saldo, 174);
}

INSTANTIATE_TEST_SUITE_P(
    Desgloses, PagoCliente,
    ::testing::Values(
        // Cash 200 and a cheque of 32.
        CasoPago{"efectivo y cheque", 0, 0, 200, 32, 0,
                 {100, 50, 50}, {16, 8, 8}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                 {116, 58, 58}, {100, 50, 50}},
        // 5 % retention of 232 = 11.60 (5.80, 2.90, 2.90); cheque 20.40 (10.20, 5.10, 5.10);
        // cash 200 (100, 50, 50). Contado 116, 58, 58.
        CasoPago{"retencion, cheque y efectivo", 5, 0, 200, 20.40, 0,
                 {100, 50, 50}, {10.20, 5.10, 5.10}, {0, 0, 0}, {5.80, 2.90, 2.90}, {0, 0, 0},
                 {116, 58, 58}, {100, 50, 50}},
        // 10 % prompt-payment discount: 23.20 (11.60, 5.80, 5.80); to pay 208.80: cash 108.80
        // (54.40, 27.20, 27.20) and card 100 (50, 25, 25). Contado 104.40, 52.20, 52.20, which
        // without tax (/ 1.16) are 90, 45, 45.
        CasoPago{"descuento, efectivo y tarjeta", 0, 10, 108.80, 0, 100,
                 {54.40, 27.20, 27.20}, {0, 0, 0}, {50, 25, 25}, {0, 0, 0}, {11.60, 5.80, 5.80},
                 {104.40, 52.20, 52.20}, {90, 45, 45}}),
    [](const ::testing::TestParamInfo<CasoPago> &i) {
      std::string n = i.param.nombre;
      for (char &ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// ---- Credit notes and debit notes in the sales book --------------------------------------------

// A credit note cancelling 58 of each of two invoices, 116 (tax 16) and 232 (tax 32):
//   contributor: tax parts 16 / 116 x 58 = 8 and 32 / 232 x 58 = 8, net parts 50 and 50;
//   non-contributor and exempt: no tax part, net parts 58 and 58.
// One "TRCXC" row per invoice, numbered from the NCR counter (20, 21); with "affects the book"
// one book row per invoice under that row's number: total -58, without tax minus the net part,
// base and tax in the columns of the customer's class. Without it, no book row.
struct CasoNotaCredito {
  const char *clase;
  bool afectaLibro;
  double netoParte, impuestoParte;
};

class NotaCreditoCliente : public CuentasDinero, public ::testing::WithParamInterface<CasoNotaCredito> {};

TEST_P(NotaCreditoCliente, OneRowAndOneBookRowPerCancelledInvoice) {
  const CasoNotaCredito &k = GetParam();
  Cuenta("TBCLIENT", "C1", k.clase);
  Documento("TRCXC", "C1", "0000000201", "FCR", 116, 16, 116);
  Documento("TRCXC", "C1", "0000000202", "FCR", 232, 32, 232);
  Contador("NCR", 20);
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(NCR);
  Cancelar(cxc, {58, 58});
  EXPECT_DOUBLE_EQ(cxc.Total, 116);
  cxc.Descripcion = "Descuento concedido";
  cxc.AfectaLibro = k.afectaLibro;
  ASSERT_EQ(Registrar(cxc), 0);

  const auto notas = Filas("SELECT * FROM TRCXC WHERE \"Tipo documento\" = 'NCR' ORDER BY Documento");
  ASSERT_EQ(notas.size(), 2);
  const char *numeros[2] = {"0000000020", "0000000021"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(notas[i]["Documento"].toString(), numeros[i]);
    EXPECT_EQ(notas[i]["Tipo impuesto"].toString(), k.clase);
    EXPECT_EQ(notas[i]["Afecta libro impuesto"].toBool(), k.afectaLibro);
    EXPECT_DOUBLE_EQ(notas[i]["Monto neto"].toDouble(), k.netoParte);
    EXPECT_DOUBLE_EQ(notas[i]["Impuesto"].toDouble(), k.impuestoParte);
    EXPECT_DOUBLE_EQ(notas[i]["Monto total"].toDouble(), 58);
    EXPECT_DOUBLE_EQ(notas[i]["Saldo"].toDouble(), 0);
  }
  EXPECT_DOUBLE_EQ(Num("SELECT Saldo FROM TRCXC WHERE Documento = '0000000201'"), 58);
  EXPECT_DOUBLE_EQ(Num("SELECT Saldo FROM TRCXC WHERE Documento = '0000000202'"), 174);
  EXPECT_EQ(Num("SELECT NCR FROM TBCONTAD"), 22);
  EXPECT_EQ(Num("SELECT \"Número notas créditos\" FROM TBCLIENT WHERE Id = 'C1'"), 1);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto notas créditos\" FROM TBCLIENT WHERE Id = 'C1'"), 116);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA"), 0);

  const auto libro = Filas("SELECT * FROM TRLIBROS ORDER BY Documento");
  if (!k.afectaLibro) {
    EXPECT_TRUE(libro.isEmpty());
    return;
  }
  ASSERT_EQ(libro.size(), 2);
  const bool contribuyente = QString(k.clase) == "CN";
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const QVariantMap &r = libro[i];
    EXPECT_EQ(r["Documento"].toString(), numeros[i]);
    EXPECT_EQ(r["Tipo documento"].toString(), "NCR");
    EXPECT_EQ(r["Sub sistema"].toString(), "CXC");
    EXPECT_EQ(r["Id"].toString(), "C1");
    EXPECT_EQ(r["Tipo impuesto"].toString(), k.clase);
    EXPECT_DOUBLE_EQ(r["Total con impuesto"].toDouble(), -58);
    EXPECT_DOUBLE_EQ(r["Total sin impuesto"].toDouble(), -k.netoParte);
    EXPECT_DOUBLE_EQ(r["Base imp. contribuyente"].toDouble(), contribuyente ? -k.netoParte : 0);
    EXPECT_DOUBLE_EQ(r["Impuesto contribuyente"].toDouble(), contribuyente ? -k.impuestoParte : 0);
    EXPECT_DOUBLE_EQ(r["Base imp. no contrib."].toDouble(), contribuyente ? 0 : -k.netoParte);
    EXPECT_DOUBLE_EQ(r["Impuesto no contrib."].toDouble(), contribuyente ? 0 : -k.impuestoParte);
  }
}

INSTANTIATE_TEST_SUITE_P(Clases, NotaCreditoCliente,
                         ::testing::Values(CasoNotaCredito{"CN", true, 50, 8}, CasoNotaCredito{"CN", false, 50, 8},
                                           CasoNotaCredito{"NC", true, 58, 0}, CasoNotaCredito{"EX", true, 58, 0}));

// A debit note of net 250 with "affects the book": a contributor at 16 % adds 40 of tax (total
// 290), the book row is +290 / +250 with base 250 and tax 40 in the contributor columns; a
// non-contributor or an exempt customer has no tax: +250 / +250, base 250 and tax 0 in the
// non-contributor columns. The debit note stays open for its whole total.
TEST_F(CuentasDinero, DebitNoteInTheBookCarriesItsSignAndTheCustomersClass) {
  struct {
    const char *clase;
    double impuesto, total;
  } casos[] = {{"CN", 40, 290}, {"NC", 0, 250}, {"EX", 0, 250}};
  Contador("NDB", 60);
  int n = 60;
  for (const auto &k : casos) {
    SCOPED_TRACE(k.clase);
    const QString id = QStringLiteral("C-%1").arg(k.clase);
    Cuenta("TBCLIENT", id, k.clase);
    TCXC cxc;
    ASSERT_TRUE(cxc.Ejecutar());
    cxc.AsignarID(id);
    cxc.AsignarTipoOperacion(NDB);
    cxc.AsignarMonto(250);
    cxc.Descripcion = "Intereses de mora";
    cxc.AfectaLibro = true;
    ASSERT_EQ(Registrar(cxc), 0);
    const QString numero = QStringLiteral("00000000%1").arg(n++);
    const auto nota = Filas("SELECT * FROM TRCXC WHERE Documento = ? AND \"Tipo documento\" = 'NDB'", {numero});
    ASSERT_EQ(nota.size(), 1);
    EXPECT_NEAR(nota[0]["Impuesto"].toDouble(), k.impuesto, 1e-4);
    EXPECT_DOUBLE_EQ(nota[0]["Monto total"].toDouble(), k.total);
    EXPECT_DOUBLE_EQ(nota[0]["Saldo"].toDouble(), k.total);
    const auto libro = Filas("SELECT * FROM TRLIBROS WHERE Documento = ?", {numero});
    ASSERT_EQ(libro.size(), 1);
    const QVariantMap &r = libro[0];
    EXPECT_EQ(r["Tipo documento"].toString(), "NDB");
    EXPECT_EQ(r["Tipo impuesto"].toString(), k.clase);
    EXPECT_DOUBLE_EQ(r["Total con impuesto"].toDouble(), k.total);
    EXPECT_DOUBLE_EQ(r["Total sin impuesto"].toDouble(), 250);
    const bool cn = QString(k.clase) == "CN";
    EXPECT_DOUBLE_EQ(r["Base imp. contribuyente"].toDouble(), cn ? 250 : 0);
    EXPECT_NEAR(r["Impuesto contribuyente"].toDouble(), cn ? 40 : 0, 1e-4);
    EXPECT_DOUBLE_EQ(r["Base imp. no contrib."].toDouble(), cn ? 0 : 250);
    EXPECT_DOUBLE_EQ(r["Impuesto no contrib."].toDouble(), 0);
  }
}

// ---- A returned cheque -------------------------------------------------------------------------

// A contributor pays its invoice of 116 (tax 16) with a cheque that bounces. The returned cheque
// is entered for net 100: 16 % adds 16, total 116. It writes one open row of 116 and no book or
// cash row even with "affects the book" ticked; the balance goes back from 0 to 116 (debits
// 116 + 116, credits 116); the returned cheque is then an open document that the next payment
// cancels.
TEST_F(CuentasDinero, AReturnedChequePutsItsTotalBackOnTheBalanceAndIsPaidLikeAnInvoice) {
  Cuenta("TBCLIENT", "C1", "CN");
  Documento("TRCXC", "C1", "0000000301", "FCR", 116, 16, 116);
  Contador("CHD", 5);
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  cxc.DialogoFormaPago = [](TCuentas &c) {
    LimpiarFormaPago(c.FormaPago);
    c.FormaPago.Cheque = c.Total;
    c.FormaPago.NumeroCheque = "778899";
    return true;
  };
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(PAG);
  Cancelar(cxc, {116});
  cxc.Descripcion = "Pago con cheque";
  ASSERT_EQ(Registrar(cxc), 0);
  cxc.AsignarID("C1");
  EXPECT_DOUBLE_EQ(cxc.CargarDocumentosPendientes().Saldo, 0);

  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(CHD);
  EXPECT_EQ(cxc.Numero, "0000000005");
  cxc.AsignarMonto(100);
  EXPECT_NEAR(cxc.Impuesto, 16, 1e-4);
  EXPECT_DOUBLE_EQ(cxc.Total, 116);
  cxc.Descripcion = "Cheque 778899 devuelto";
  cxc.AfectaLibro = true;
  ASSERT_EQ(Registrar(cxc), 0);

  const auto chd = Filas("SELECT * FROM TRCXC WHERE \"Tipo documento\" = 'CHD'");
  ASSERT_EQ(chd.size(), 1);
  EXPECT_EQ(chd[0]["Documento"].toString(), "0000000005");
  EXPECT_DOUBLE_EQ(chd[0]["Monto neto"].toDouble(), 100);
  EXPECT_DOUBLE_EQ(chd[0]["Monto total"].toDouble(), 116);
  EXPECT_DOUBLE_EQ(chd[0]["Saldo"].toDouble(), 116);
  EXPECT_EQ(chd[0]["Afecta libro impuesto"].toBool(), false);
  EXPECT_EQ(chd[0]["Documento cancelado"].toString(), "0000000005");
  EXPECT_EQ(chd[0]["Tipo documento cancelado"].toString(), "CHD");
  for (const char *c : {"Efectivo", "Cheque", "Tarjeta", "Retención", "Dcto. Pronto Pago"})
    EXPECT_DOUBLE_EQ(chd[0][c].toDouble(), 0) << c;
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS"), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA WHERE \"Tipo documento\" = 'CHD'"), 0);
  EXPECT_EQ(Num("SELECT CHD FROM TBCONTAD"), 6);
  EXPECT_EQ(Num("SELECT \"Número cheque devuelto\" FROM TBCLIENT WHERE Id = 'C1'"), 1);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto cheque devuelto\" FROM TBCLIENT WHERE Id = 'C1'"), 116);
  cxc.AsignarID("C1");
  const TSaldoCuenta s = cxc.CargarDocumentosPendientes();
  EXPECT_DOUBLE_EQ(s.Debitos, 232);
  EXPECT_DOUBLE_EQ(s.Creditos, 116);
  EXPECT_DOUBLE_EQ(s.Saldo, 116);

  // The returned cheque is open and a cash payment cancels it: tax part 16 / 116 x 116 = 16.
  cxc.DialogoFormaPago = nullptr;
  cxc.AsignarTipoOperacion(PAG);
  cxc.CargarDocumentosAbiertos();
  ASSERT_EQ(cxc.Documentos.size(), 1);
  EXPECT_EQ(cxc.Documentos[0].TipoDocumento, CHD);
  ASSERT_TRUE(cxc.AplicarCancelacion(0, 116));
  EXPECT_DOUBLE_EQ(cxc.Documentos[0].ImpuestoAplicado, 16);
  cxc.SumarCancelaciones();
  cxc.Descripcion = "Reposición del cheque";
  ASSERT_EQ(Registrar(cxc), 0);
  EXPECT_DOUBLE_EQ(Num("SELECT Saldo FROM TRCXC WHERE \"Tipo documento\" = 'CHD'"), 0);
  cxc.AsignarID("C1");
  EXPECT_DOUBLE_EQ(cxc.CargarDocumentosPendientes().Saldo, 0);
}

// ---- Payables ------------------------------------------------------------------------------------

// A provider with 2 % retention: invoices F-1 of 232 (tax 32) and F-2 of 116 (tax 16). A payment
// of 290 cancels F-1 in full and 58 of F-2: tax parts 32 and 8, net parts 200 and 50.
// The payables dialog: retention 2 % of 290 = 5.80, cash 284.20. Shares 232 / 290 = 0.80 and
// 1 - 0.80 = 0.20: retention 4.64 and 1.16, cash 227.36 and 56.84. Two rows under the
// provider's number "PG-9", "Orden" 1 and 2; F-2 still owes 58; no cash row; debits 290,
// credits 348, balance -58.
TEST_F(CuentasDinero, ProviderPaymentWithRetentionSplitsItByTheShares) {
  Cuenta("TBPROVEE", "P1", "NA", 2);
  Documento("TRCXP", "P1", "F-1", "FCM", 232, 32, 232);
  Documento("TRCXP", "P1", "F-2", "FCM", 116, 16, 116);
  TCXP cxp;
  ASSERT_TRUE(cxp.Ejecutar());
  cxp.DialogoFormaPago = [](TCuentas &c) {
    TCalculoFormaPago d;
    d.Modo = TModoFormaPago::Pagar;
    d.PorcRetencion = c.PorcRetencion;
    d.Activar(c.Total, c.Total);
    d.ActualizarVuelto();
    d.Aceptar();
    c.FormaPago = d.Obtener();
    return true;
  };
  cxp.AsignarID("P1");
  EXPECT_DOUBLE_EQ(cxp.PorcRetencion, 0.02);
  cxp.AsignarTipoOperacion(PAG);
  cxp.AsignarNumero("PG-9");
  Cancelar(cxp, {232, 58});
  EXPECT_DOUBLE_EQ(cxp.Neto, 250);
  EXPECT_DOUBLE_EQ(cxp.Impuesto, 40);
  EXPECT_DOUBLE_EQ(cxp.Total, 290);
  cxp.Descripcion = "Pago a proveedor";
  ASSERT_EQ(Registrar(cxp), 0);

  const auto filas = Filas("SELECT * FROM TRCXP WHERE \"Tipo documento\" = 'PAG' ORDER BY Orden");
  ASSERT_EQ(filas.size(), 2);
  const struct {
    const char *cancelado;
    double neto, impuesto, total, efectivo, retencion;
  } esperado[2] = {{"F-1", 200, 32, 232, 227.36, 4.64}, {"F-2", 50, 8, 58, 56.84, 1.16}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const QVariantMap &r = filas[i];
    EXPECT_EQ(r["Documento"].toString(), "PG-9");
    EXPECT_EQ(r["Orden"].toInt(), i + 1);
    EXPECT_EQ(r["Documento cancelado"].toString(), esperado[i].cancelado);
    EXPECT_DOUBLE_EQ(r["Monto neto"].toDouble(), esperado[i].neto);
    EXPECT_DOUBLE_EQ(r["Impuesto"].toDouble(), esperado[i].impuesto);
    EXPECT_DOUBLE_EQ(r["Monto total"].toDouble(), esperado[i].total);
    EXPECT_DOUBLE_EQ(r["Saldo"].toDouble(), 0);
    EXPECT_NEAR(r["Efectivo"].toDouble(), esperado[i].efectivo, 0.005);
    EXPECT_NEAR(r["Retención"].toDouble(), esperado[i].retencion, 0.005);
    EXPECT_DOUBLE_EQ(r["Cheque"].toDouble(), 0);
  }
  EXPECT_DOUBLE_EQ(Num("SELECT Saldo FROM TRCXP WHERE Documento = 'F-1'"), 0);
  EXPECT_DOUBLE_EQ(Num("SELECT Saldo FROM TRCXP WHERE Documento = 'F-2'"), 58);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto cancelado\" FROM TRCXP WHERE Documento = 'F-2'"), 58);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCAJDIA"), 0);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRLIBROS"), 0);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto pagos\" FROM TBPROVEE WHERE Id = 'P1'"), 290);
  cxp.AsignarID("P1");
  const TSaldoCuenta s = cxp.CargarDocumentosPendientes();
  EXPECT_DOUBLE_EQ(s.Debitos, 290);
  EXPECT_DOUBLE_EQ(s.Creditos, 348);
  EXPECT_DOUBLE_EQ(s.Saldo, -58);
}

// A provider's credit note of net 100 and tax 16 with "affects the book" raises what is owed: one
// open row of 116 and a purchase-book row with the plus sign, +116 / +100, base 100 and tax 16 in
// the national columns (class "NA"). A provider's returned cheque of 50 is one open row of 50 and
// no book row even with the box ticked. Credits 116 + 50, debits 0.
TEST_F(CuentasDinero, ProviderCreditNoteAndReturnedChequeRaiseWhatIsOwed) {
  Cuenta("TBPROVEE", "P1", "NA");
  TCXP cxp;
  ASSERT_TRUE(cxp.Ejecutar());
  cxp.AsignarID("P1");
  cxp.AsignarTipoOperacion(NCR);
  cxp.AsignarNumero("NC-3");
  cxp.AsignarMonto(100);
  cxp.AsignarImpuesto(16);
  cxp.Descripcion = "Flete facturado aparte";
  cxp.AfectaLibro = true;
  ASSERT_EQ(Registrar(cxp), 0);
  cxp.AsignarID("P1");
  cxp.AsignarTipoOperacion(CHD);
  cxp.AsignarNumero("CH-4");
  cxp.AsignarMonto(50);
  cxp.Descripcion = "Cheque devuelto";
  cxp.AfectaLibro = true;
  ASSERT_EQ(Registrar(cxp), 0);

  const auto nota = Filas("SELECT * FROM TRCXP WHERE Documento = 'NC-3'");
  ASSERT_EQ(nota.size(), 1);
  EXPECT_DOUBLE_EQ(nota[0]["Monto total"].toDouble(), 116);
  EXPECT_DOUBLE_EQ(nota[0]["Saldo"].toDouble(), 116);
  EXPECT_EQ(nota[0]["Orden"].toInt(), 1);
  const auto cheque = Filas("SELECT * FROM TRCXP WHERE Documento = 'CH-4'");
  ASSERT_EQ(cheque.size(), 1);
  EXPECT_DOUBLE_EQ(cheque[0]["Monto total"].toDouble(), 50);
  EXPECT_DOUBLE_EQ(cheque[0]["Saldo"].toDouble(), 50);
  EXPECT_EQ(cheque[0]["Afecta libro impuesto"].toBool(), false);

  const auto libro = Filas("SELECT * FROM TRLIBROS");
  ASSERT_EQ(libro.size(), 1);
  EXPECT_EQ(libro[0]["Documento"].toString(), "NC-3");
  EXPECT_EQ(libro[0]["Tipo documento"].toString(), "NCR");
  EXPECT_DOUBLE_EQ(libro[0]["Total con impuesto"].toDouble(), 116);
  EXPECT_DOUBLE_EQ(libro[0]["Total sin impuesto"].toDouble(), 100);
  EXPECT_DOUBLE_EQ(libro[0]["Base imp. p. nacional"].toDouble(), 100);
  EXPECT_DOUBLE_EQ(libro[0]["Impuesto p. nacional"].toDouble(), 16);
  EXPECT_DOUBLE_EQ(libro[0]["Base imp. p. importación"].toDouble(), 0);
  EXPECT_EQ(Num("SELECT \"Número notas créditos\" FROM TBPROVEE WHERE Id = 'P1'"), 1);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto notas créditos\" FROM TBPROVEE WHERE Id = 'P1'"), 116);
  EXPECT_EQ(Num("SELECT \"Número cheques devueltos\" FROM TBPROVEE WHERE Id = 'P1'"), 1);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Monto cheques devueltos\" FROM TBPROVEE WHERE Id = 'P1'"), 50);
  cxp.AsignarID("P1");
  const TSaldoCuenta s = cxp.CargarDocumentosPendientes();
  EXPECT_DOUBLE_EQ(s.Debitos, 0);
  EXPECT_DOUBLE_EQ(s.Creditos, 166);
  EXPECT_DOUBLE_EQ(s.Saldo, -166);
}

}  // namespace

namespace {

// A payment of a cent or two on a document whose tax is most of it: the net part of what is paid
// is the document's net over its total times the amount, rounded half away from nothing, and the
// tax the rest, so the whole cent can be tax and nothing net. It is still a payment: saved with
// its net of nothing, its tax and its total, the document's balance lowered by it and, for a
// customer, its cash row. By hand:
//   0.01 of 0.02 with tax 0.01: 0.01 / 0.02 x 0.01 = 0.005 of net -> net 0.01, tax 0.00.
//   0.01 of 0.03 with tax 0.02: 0.0033 -> net 0.00, tax 0.01.
//   0.02 of 0.04 with tax 0.03: 0.005 -> net 0.01, tax 0.01.
//   0.02 of 0.03 with tax 0.02: 0.0067 -> net 0.01, tax 0.01.
TEST_F(CuentasDinero, APaymentOfACentThatIsAllTaxIsSaved) {
  const struct {
    bool cobrar;
    double total, impuesto, pago, impuestoPagado;
  } casos[] = {{true, 0.02, 0.01, 0.01, 0.00}, {true, 0.03, 0.02, 0.01, 0.01}, {true, 0.04, 0.03, 0.02, 0.01},
               {true, 0.03, 0.02, 0.02, 0.01}, {false, 0.02, 0.01, 0.01, 0.00}, {false, 0.04, 0.03, 0.02, 0.01}};
  int k = 0;
  for (const auto &c : casos) {
    ++k;
    SCOPED_TRACE(QStringLiteral("%1: %2 of %3 with tax %4").arg(c.cobrar ? "cliente" : "proveedor").arg(c.pago)
                     .arg(c.total).arg(c.impuesto).toStdString());
    const QString id = QStringLiteral("A%1").arg(k), numero = QStringLiteral("N-%1").arg(k);
    const QString movimientos = c.cobrar ? "TRCXC" : "TRCXP";
    Cuenta(c.cobrar ? "TBCLIENT" : "TBPROVEE", id, c.cobrar ? "CN" : "NA");
    Documento(movimientos, id, numero, c.cobrar ? "NDB" : "FCM", c.total, c.impuesto, c.total);
    std::unique_ptr<TCuentas> cuenta;
    if (c.cobrar) cuenta = std::make_unique<TCXC>();
    else cuenta = std::make_unique<TCXP>();
    ASSERT_TRUE(cuenta->Ejecutar());
    const bool cobrar = c.cobrar;
    cuenta->DialogoFormaPago = [cobrar](TCuentas &cc) {
      TCalculoFormaPago d;
      d.Modo = cobrar ? TModoFormaPago::Completo : TModoFormaPago::Pagar;
      d.PorcRetencion = cc.PorcRetencion;
      d.Activar(cc.Total, cc.Total);
      d.ActualizarVuelto();
      d.Aceptar();
      cc.FormaPago = d.Obtener();
      return true;
    };
    cuenta->AsignarID(id);
    cuenta->AsignarTipoOperacion(PAG);
    if (!c.cobrar) cuenta->AsignarNumero(QStringLiteral("PG-%1").arg(k));
    Cancelar(*cuenta, {c.pago});
    const double neto = RedondearDosDecimales(static_cast<long double>(c.pago) - c.impuestoPagado);
    EXPECT_DOUBLE_EQ(cuenta->Neto, neto);
    EXPECT_DOUBLE_EQ(cuenta->Impuesto, c.impuestoPagado);
    EXPECT_DOUBLE_EQ(cuenta->Total, c.pago);
    EXPECT_TRUE(cuenta->ConceptoCancelacion(c.cobrar ? 381 : 383).contains(numero));
    cuenta->Descripcion = "Abono";
    ASSERT_EQ(Registrar(*cuenta), 0);
    const QString pago = QStringLiteral("FROM %1 WHERE \"Tipo documento\" = 'PAG' AND \"Documento cancelado\" = '%2'")
                             .arg(movimientos, numero);
    EXPECT_DOUBLE_EQ(Num("SELECT \"Monto total\" " + pago), c.pago);
    EXPECT_DOUBLE_EQ(Num("SELECT Impuesto " + pago), c.impuestoPagado);
    EXPECT_DOUBLE_EQ(Num("SELECT \"Monto neto\" " + pago), neto);
    EXPECT_DOUBLE_EQ(Num("SELECT Efectivo " + pago), c.pago);
    EXPECT_DOUBLE_EQ(Num(QStringLiteral("SELECT Saldo FROM %1 WHERE Documento = '%2'").arg(movimientos, numero)),
                     RedondearDosDecimales(static_cast<long double>(c.total) - c.pago));
    if (c.cobrar) {
      const QString caja = QStringLiteral("FROM TRCAJDIA WHERE \"Sub identificador\" = '%1'").arg(id);
      EXPECT_DOUBLE_EQ(Num("SELECT \"Monto Total\" " + caja), c.pago);
      EXPECT_DOUBLE_EQ(Num("SELECT Impuesto " + caja), c.impuestoPagado);
      EXPECT_DOUBLE_EQ(Num("SELECT \"Monto Sin Impuesto\" " + caja), neto);
      EXPECT_DOUBLE_EQ(Num("SELECT Efectivo " + caja), c.pago);
    }
  }
}

}  // namespace
