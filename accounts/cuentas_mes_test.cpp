// A month of one customer's and one provider's account, entered through the account objects as
// a shop enters it: invoices on credit, a credit (or debit) note on one of them, a payment over
// two invoices (one in part) with a prompt-payment discount, the account's retention and a
// cheque, the cheque coming back, and the payment that settles it. Every stored figure and every
// figure the account reports print (statement, open items, collections or payments, with and
// without a date range) is worked out by hand below.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "accounts/cuentas.h"
#include "accounts/forma_pago.h"
#include "accounts/mantmult.h"
#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "support/cuentas_prueba.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"

namespace {

using tarsel_test::Registrar;
using tarsel_test::TextosDe;

QDateTime Dia(int dia) { return QDateTime(QDate(2026, 3, dia), QTime(9, 0)); }

// How the user fills the payment dialog: the discount as a percent, then the cash typed, and
// the cheque box entered, which proposes what is still uncovered.
struct Desglose {
  double porcDescuento = 0;
  double efectivo = 0;
  QString numeroCheque;  // empty: no cheque, the cash takes the whole amount
};

class CuentasMes : public tarsel_test::CuentasPrueba {
 protected:
  void SetUp() override {
    CuentasPrueba::SetUp();
    contexto->TasaImpuesto = 0.16;
    contexto->RutaReportes = dir.filePath("Reportes");
    InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
  }
  void TearDown() override {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
    CuentasPrueba::TearDown();
  }

  // The credit part of a sales or purchase invoice, booked by the invoice's save as the
  // documents book it: an embedded object inside the document's transaction.
  void FacturaCredito(TCuentas &c, const QString &cuenta, const QString &numero, int dia, double neto,
                      double impuesto) {
    plat::Table contador, caja, maestro, movimientos;
    const bool cliente = qobject_cast<TCXC *>(&c) != nullptr;
    ASSERT_TRUE(AbrirTabla(contador, carpeta, "TBCONTAD", ""));
    ASSERT_TRUE(AbrirTabla(caja, carpeta, "TRCAJDIA", ""));
    ASSERT_TRUE(AbrirTabla(maestro, carpeta, cliente ? "TBCLIENT" : "TBPROVEE", ""));
    ASSERT_TRUE(AbrirTabla(movimientos, carpeta, cliente ? "TRCXC" : "TRCXP", ""));
    plat::Transaction transaccion(carpeta);
    c.Incrustado = true;
    c.TablaContador = &contador;
    c.TablaCaja = &caja;
    c.TablaMaestro = &maestro;
    c.TablaMovimientos = &movimientos;
    c.AsignarID(cuenta);
    c.AsignarTipoOperacion(cliente ? FCR : FCM);
    c.NumeroAsignado = numero;
    c.Emision = Dia(dia);
    c.AsignarDiasVencimiento(30);
    c.Descripcion = TextoMensajeFmt(300, {numero});
    c.AsignarMonto(neto);
    c.AsignarImpuesto(impuesto);
    ASSERT_NO_THROW(c.Grabar());
    transaccion.commit();
  }

  // Loads the account's open documents and cancels on each what `montos` gives by its number.
  static void Cancelar(TCuentas &c, const QMap<QString, double> &montos) {
    c.CargarDocumentosAbiertos();
    int aplicados = 0;
    for (int i = 0; i < c.Documentos.size(); ++i) {
      const auto m = montos.find(c.Documentos[i].NumeroDocumento);
      if (m == montos.end()) continue;
      ASSERT_TRUE(c.AplicarCancelacion(i, m.value())) << m.key().toStdString();
      ++aplicados;
    }
    ASSERT_EQ(aplicados, montos.size());
    c.SumarCancelaciones();
  }

  // The dialog as the user fills it; `propuesto` gets the cheque it proposed.
  static void Dialogo(TCuentas &c, TModoFormaPago modo, const Desglose &d, double *propuesto = nullptr) {
    c.DialogoFormaPago = [modo, d, propuesto](TCuentas &cuenta) {
      TCalculoFormaPago f;
      f.Modo = modo;
      f.PorcRetencion = cuenta.PorcRetencion;
      f.Activar(cuenta.Total, cuenta.Total);
      if (d.porcDescuento > 0) f.AsignarPorcentajeDescuento(d.porcDescuento);
      if (!d.numeroCheque.isEmpty()) {
        f.Efectivo = d.efectivo;
        f.Cheque = f.Restante(0);
        if (propuesto) *propuesto = f.Cheque;
        f.NumeroCheque = d.numeroCheque;
      }
      f.ActualizarVuelto();
      f.Aceptar();
      cuenta.FormaPago = f.Obtener();
      return true;
    };
  }

  // Renders the account report of `tipo` for one account, whole or between two days.
  QStringList Imprimir(int tipo, const QString &cuenta, const QString &etiqueta, int desde = 0, int hasta = 0) {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte = std::make_unique<rpt::Report>();
    const QString layout =
        QDir(Contexto().RutaReportes).filePath(CodigoReporte(TMantMult::IdCatalogo(tipo)) + ".QR2");
    EXPECT_TRUE(rpt::LayoutFile::load(layout, *reporte));
    reporte->openDataSets(carpeta);
    reporte->vocabulary = VocabularioTarsel();
    enlace = std::make_unique<TMantMult>(tipo);
    EXPECT_TRUE(enlace->Enlazar(*reporte));
    TFiltroReporte filtro(TMantMult::Descripcion(tipo), FechaDeTrabajo().date());
    filtro.FijarRango("IDMaster", cuenta, cuenta);
    if (desde > 0) filtro.FijarFechas("chEntreFecha", true, QDate(2026, 3, desde), QDate(2026, 3, hasta));
    enlace->AplicarFiltro(filtro);
    ultimo = rpt::Render(*reporte);
    return TextosDe(ultimo, etiqueta);
  }

  // The payment columns of the rows of one operation, summed.
  double SumaColumna(const QString &tabla, const QString &columna, const QStringList &documentos) {
    double s = 0;
    for (const QString &d : documentos)
      s += Num(QStringLiteral("SELECT SUM(\"%1\") FROM %2 WHERE \"Tipo documento\" = 'PAG' AND Documento = ?")
                   .arg(columna, tabla),
               {d});
    return s;
  }

  // The steps of the customer's month (ACustomersMonthFromInvoicesToTheSettledReturnedCheque).
  void MesDelCliente(TCXC &cxc);
  void GuardadoDelCliente();

  tarsel_test::ScopedEnv fecha{"TARSEL_FECHA", "2026-03-31T10:00:00"};
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TMantMult> enlace;
  rpt::RenderedReport ultimo;
};

// ---- The customer ------------------------------------------------------------------------------
//
// Customer C1, a contributor (16 %) with 5 % retention and 30 days of credit.
//   02/03 FCR 0000000101  net 1000 + tax 160 = 1160.00
//   05/03 FCR 0000000102  net  500 + tax  80 =  580.00
//   09/03 FCR 0000000103  net  300 + tax  48 =  348.00
//   10/03 NCR 0000000040  116.00 of 102: tax part 80 / 580 x 116 = 16.00, net 100.00; in the
//         sales book -116 / -100, contributor base -100 and tax -16.
//   12/03 PAG 0000000010 (101, 1160.00: tax 160, net 1000) and 0000000011 (102, 232.00: tax
//         80 / 580 x 232 = 32.00, net 200). Gross 1392.00; 2 % discount 27.84; to pay 1364.16;
//         retention 5 % of it = 68.208 -> 68.21; cash typed 295.95; the cheque box proposes
//         1364.16 - 295.95 - 68.21 = 1000.00. The rows share 1160 : 232 = 5 : 1: the discount
//         23.20 and 4.64; each row's columns add up to what it cancels, each column over the two
//         rows to the payment's. Cash rows: "Contado" = what the row cancels less its discount,
//         1136.80 and 227.36; without tax (/ 1.16) 980.00 and 196.00.
//   16/03 CHD 0000000007  the cheque of 1000.00 comes back; typed as a total of 1000 at 16 %:
//         tax 1000 - 1000 / 1.16 = 137.931 -> 137.93, net 862.07.
//   20/03 PAG 0000000012 (CHD 7, 1000.00: tax 137.93, net 862.07) and 0000000013 (102, 232.00:
//         tax 32, net 200), in cash. Gross 1232.00, retention 61.60, cash 1170.40; shares
//         1000 : 232: retention 50.00 and 11.60, cash 950.00 and 220.40. Cash rows: "Contado"
//         1000.00 and 232.00; without tax 1000 / (137.93 / 862.07 + 1) = 862.07 and 200.00.
// Balances left: 101 0, 102 580 - 116 - 232 - 232 = 0, 103 348, CHD 0.
// Debits 1160 + 580 + 348 + 1000 = 3088; credits 116 + 1392 + 1232 = 2740; balance 348.
//
// The statement (by issue date, running balance):
//   101 FCR 1160.00 -> 1160.00;  102 FCR 580.00 -> 1740.00;  103 FCR 348.00 -> 2088.00;
//   40 NCR 116.00 -> 1972.00;  10 PAG 1160.00 -> 812.00;  11 PAG 232.00 -> 580.00;
//   7 CHD 1000.00 -> 1580.00;  12 PAG 1000.00 -> 580.00;  13 PAG 232.00 -> 348.00.
// Between 11/03 and 17/03 only what was issued then counts, with no balance carried in:
//   PAG 1160, PAG 232, CHD 1000: debits 1000, credits 1392, balance -392.
// Open items after the returned cheque: 102 232.00, 103 348.00, CHD 1000.00 = 1580.00; at the
// end 103 alone, 348.00. Collections: 116 + 1160 + 232 + 1000 + 232 = 2740.00; between 11/03 and
// 17/03: 1392.00.
// The customer's month above as the shop enters it through `cxc`: the credit note, the payment with
// discount, retention and a cheque, the cheque back (and the open items then), and the payment that
// settles it.
void CuentasMes::MesDelCliente(TCXC &cxc) {
  // The credit note.
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(NCR);
  cxc.Emision = cxc.Vence = Dia(10);
  Cancelar(cxc, {{"0000000102", 116}});
  EXPECT_DOUBLE_EQ(cxc.Neto, 100);
  EXPECT_DOUBLE_EQ(cxc.Impuesto, 16);
  cxc.Descripcion = "Descuento por volumen";
  cxc.AfectaLibro = true;
  ASSERT_EQ(Registrar(cxc), 0);

  // The payment with discount, retention and a cheque.
  double propuesto = 0;
  Dialogo(cxc, TModoFormaPago::Completo, {2, 295.95, "556677"}, &propuesto);
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(PAG);
  cxc.Emision = cxc.Vence = Dia(12);
  Cancelar(cxc, {{"0000000101", 1160}, {"0000000102", 232}});
  EXPECT_DOUBLE_EQ(cxc.Total, 1392);
  cxc.Descripcion = "Pago a facturas 101 y 102";
  ASSERT_EQ(Registrar(cxc), 0);
  EXPECT_NEAR(propuesto, 1000, 1e-9);

  // Open items in the middle of the month, once the cheque is back.
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(CHD);
  EXPECT_EQ(cxc.Numero, "0000000007");
  cxc.Emision = cxc.Vence = Dia(16);
  const TCuentas::TMontos m = TCuentas::MontosDesdeTotal(1000, 16);
  EXPECT_DOUBLE_EQ(m.Impuesto, 137.93);
  EXPECT_DOUBLE_EQ(m.Neto, 862.07);
  cxc.AsignarMonto(m.Neto);
  cxc.AsignarImpuesto(m.Impuesto);
  EXPECT_DOUBLE_EQ(cxc.Total, 1000);
  cxc.Descripcion = "Cheque 556677 devuelto";
  ASSERT_EQ(Registrar(cxc), 0);
  EXPECT_EQ(Imprimir(3, "C1", "Saldo"), QStringList({"232.00", "348.00", "1,000.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalFinalSaldo"), QStringList({"1,580.00"}));

  // The returned cheque and the rest of 102, in cash.
  Dialogo(cxc, TModoFormaPago::Completo, {});
  cxc.AsignarID("C1");
  cxc.AsignarTipoOperacion(PAG);
  cxc.Emision = cxc.Vence = Dia(20);
  Cancelar(cxc, {{"0000000007", 1000}, {"0000000102", 232}});
  cxc.Descripcion = "Reposición del cheque 556677";
  ASSERT_EQ(Registrar(cxc), 0);
}

// What the customer's month stored: each document's balance, the payment rows and their cash rows,
// the sales book and the customer's counts and amounts.
void CuentasMes::GuardadoDelCliente() {
  // What each document still owes, and what was cancelled on it.
  const struct {
    const char *numero, *tipo;
    double saldo, cancelado;
  } documentos[] = {{"0000000101", "FCR", 0, 1160},
                    {"0000000102", "FCR", 0, 580},
                    {"0000000103", "FCR", 348, 0},
                    {"0000000007", "CHD", 0, 1000}};
  for (const auto &d : documentos) {
    SCOPED_TRACE(d.numero);
    EXPECT_DOUBLE_EQ(Num("SELECT Saldo FROM TRCXC WHERE Documento = ? AND \"Tipo documento\" = ?", {d.numero, d.tipo}),
                     d.saldo);
    EXPECT_DOUBLE_EQ(
        Num("SELECT \"Monto cancelado\" FROM TRCXC WHERE Documento = ? AND \"Tipo documento\" = ?", {d.numero, d.tipo}),
        d.cancelado);
  }

  // The payment rows: what each cancels, its tax and net parts, and the cash rows.
  const struct {
    const char *numero, *cancela;
    double total, impuesto, neto, descuento, contado, contadoSinImpuesto;
  } pagos[] = {{"0000000010", "0000000101", 1160, 160, 1000, 23.20, 1136.80, 980},
               {"0000000011", "0000000102", 232, 32, 200, 4.64, 227.36, 196},
               {"0000000012", "0000000007", 1000, 137.93, 862.07, 0, 1000, 862.07},
               {"0000000013", "0000000102", 232, 32, 200, 0, 232, 200}};
  for (const auto &p : pagos) {
    SCOPED_TRACE(p.numero);
    const auto fila = Filas("SELECT * FROM TRCXC WHERE Documento = ? AND \"Tipo documento\" = 'PAG'", {p.numero});
    ASSERT_EQ(fila.size(), 1);
    const QVariantMap &r = fila[0];
    EXPECT_EQ(r["Documento cancelado"].toString(), p.cancela);
    EXPECT_DOUBLE_EQ(r["Monto total"].toDouble(), p.total);
    EXPECT_DOUBLE_EQ(r["Impuesto"].toDouble(), p.impuesto);
    EXPECT_DOUBLE_EQ(r["Monto neto"].toDouble(), p.neto);
    EXPECT_NEAR(r["Dcto. Pronto Pago"].toDouble(), p.descuento, 1e-9);
    EXPECT_NEAR(r["Efectivo"].toDouble() + r["Cheque"].toDouble() + r["Tarjeta"].toDouble() +
                    r["Retención"].toDouble() + r["Dcto. Pronto Pago"].toDouble(),
                p.total, 1e-9);
    const auto caja = Filas("SELECT * FROM TRCAJDIA WHERE Documento = ?", {p.numero});
    ASSERT_EQ(caja.size(), 1);
    EXPECT_DOUBLE_EQ(caja[0]["Monto Total"].toDouble(), p.total);
    EXPECT_DOUBLE_EQ(caja[0]["Impuesto"].toDouble(), p.impuesto);
    EXPECT_DOUBLE_EQ(caja[0]["Monto Sin Impuesto"].toDouble(), p.neto);
    EXPECT_NEAR(caja[0]["Contado"].toDouble(), p.contado, 1e-9);
    EXPECT_NEAR(caja[0]["Contado sin Impuesto"].toDouble(), p.contadoSinImpuesto, 0.005);
    for (const char *c : {"Efectivo", "Cheque", "Retención", "Dcto. Pronto Pago"})
      EXPECT_DOUBLE_EQ(caja[0][c].toDouble(), r[c].toDouble()) << c;
  }
  // Each payment's columns over its rows: the first 295.95 cash, 1000.00 cheque, 68.21
  // retention, 27.84 discount; the second 1170.40 cash and 61.60 retention.
  const QStringList primero = {"0000000010", "0000000011"}, segundo = {"0000000012", "0000000013"};
  EXPECT_NEAR(SumaColumna("TRCXC", "Efectivo", primero), 295.95, 1e-9);
  EXPECT_NEAR(SumaColumna("TRCXC", "Cheque", primero), 1000, 1e-9);
  EXPECT_NEAR(SumaColumna("TRCXC", "Retención", primero), 68.21, 1e-9);
  EXPECT_NEAR(SumaColumna("TRCXC", "Dcto. Pronto Pago", primero), 27.84, 1e-9);
  EXPECT_NEAR(SumaColumna("TRCXC", "Efectivo", segundo), 1170.40, 1e-9);
  EXPECT_NEAR(SumaColumna("TRCXC", "Retención", segundo), 61.60, 1e-9);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Retención\" FROM TRCXC WHERE Documento = '0000000012'"), 50);
  EXPECT_DOUBLE_EQ(Num("SELECT Efectivo FROM TRCXC WHERE Documento = '0000000012'"), 950);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCAJDIA").toInt(), 4);
  EXPECT_EQ(Valor("SELECT \"Cheque Número\" FROM TRCAJDIA WHERE Documento = '0000000010'").toString(), "556677");

  // The credit note in the sales book, and nothing else there.
  const auto libro = Filas("SELECT * FROM TRLIBROS");
  ASSERT_EQ(libro.size(), 1);
  EXPECT_EQ(libro[0]["Documento"].toString(), "0000000040");
  EXPECT_DOUBLE_EQ(libro[0]["Total con impuesto"].toDouble(), -116);
  EXPECT_DOUBLE_EQ(libro[0]["Total sin impuesto"].toDouble(), -100);
  EXPECT_DOUBLE_EQ(libro[0]["Base imp. contribuyente"].toDouble(), -100);
  EXPECT_DOUBLE_EQ(libro[0]["Impuesto contribuyente"].toDouble(), -16);

  // The customer's counts and amounts.
  const struct {
    const char *campo;
    double numero, monto;
  } estadisticas[] = {{"facturas crédito", 3, 2088}, {"notas créditos", 1, 116}, {"pagos", 2, 2624},
                      {"cheque devuelto", 1, 1000}};
  for (const auto &e : estadisticas) {
    SCOPED_TRACE(e.campo);
    EXPECT_DOUBLE_EQ(Num(QStringLiteral("SELECT \"Número %1\" FROM TBCLIENT").arg(QString::fromUtf8(e.campo))), e.numero);
    EXPECT_DOUBLE_EQ(Num(QStringLiteral("SELECT \"Monto %1\" FROM TBCLIENT").arg(QString::fromUtf8(e.campo))), e.monto);
  }
}

// The customer's month above, step by step.
TEST_F(CuentasMes, ACustomersMonthFromInvoicesToTheSettledReturnedCheque) {
  Cuenta("TBCLIENT", "C1", "CN", 5);
  Contador("NCR", 40);
  Contador("PAG", 10);
  Contador("CHD", 7);
  {
    TCXC f1, f2, f3;
    FacturaCredito(f1, "C1", "0000000101", 2, 1000, 160);
    FacturaCredito(f2, "C1", "0000000102", 5, 500, 80);
    FacturaCredito(f3, "C1", "0000000103", 9, 300, 48);
  }
  TCXC cxc;
  ASSERT_TRUE(cxc.Ejecutar());
  ASSERT_NO_FATAL_FAILURE(MesDelCliente(cxc));
  ASSERT_NO_FATAL_FAILURE(GuardadoDelCliente());

  // The header: debits, credits and balance.
  cxc.AsignarID("C1");
  const TSaldoCuenta s = cxc.CargarDocumentosPendientes();
  EXPECT_DOUBLE_EQ(s.Debitos, 3088);
  EXPECT_DOUBLE_EQ(s.Creditos, 2740);
  EXPECT_DOUBLE_EQ(s.Saldo, 348);

  // The statement.
  EXPECT_EQ(Imprimir(1, "C1", "Campo0"),
            QStringList({"0000000101", "0000000102", "0000000103", "0000000040", "0000000010", "0000000011",
                         "0000000007", "0000000012", "0000000013"}));
  EXPECT_EQ(TextosDe(ultimo, "Debitos"),
            QStringList({"1,160.00", "580.00", "348.00", "0.00", "0.00", "0.00", "1,000.00", "0.00", "0.00"}));
  EXPECT_EQ(TextosDe(ultimo, "Creditos"),
            QStringList({"0.00", "0.00", "0.00", "116.00", "1,160.00", "232.00", "0.00", "1,000.00", "232.00"}));
  EXPECT_EQ(TextosDe(ultimo, "Saldo"), QStringList({"1,160.00", "1,740.00", "2,088.00", "1,972.00", "812.00",
                                                    "580.00", "1,580.00", "580.00", "348.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalDebitos"), QStringList({"3,088.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalCreditos"), QStringList({"2,740.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalSaldo"), QStringList({"348.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalFinalSaldo"), QStringList({"348.00"}));
  // Between 11/03 and 17/03.
  EXPECT_EQ(Imprimir(1, "C1", "Saldo", 11, 17), QStringList({"-1,160.00", "-1,392.00", "-392.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalDebitos"), QStringList({"1,000.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalCreditos"), QStringList({"1,392.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalFinalSaldo"), QStringList({"-392.00"}));
  // Open items and collections.
  EXPECT_EQ(Imprimir(3, "C1", "Saldo"), QStringList({"348.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalFinalSaldo"), QStringList({"348.00"}));
  EXPECT_EQ(Imprimir(5, "C1", "Creditos"), QStringList({"116.00", "1,160.00", "232.00", "1,000.00", "232.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalFinalCreditos"), QStringList({"2,740.00"}));
  Imprimir(5, "C1", "Creditos", 11, 17);
  EXPECT_EQ(TextosDe(ultimo, "TotalFinalCreditos"), QStringList({"1,392.00"}));
}

// ---- The provider ------------------------------------------------------------------------------
//
// Provider P1, class "NA", 1 % retention, 30 days of credit. What lowers what is owed is the
// debit side (debit notes and payments).
//   03/03 FCM A-501  net 2000 + tax 320 = 2320.00
//   06/03 FCM A-502  net 1000 + tax 160 = 1160.00
//   10/03 NDB DN-1   232.00 of A-502: tax part 160 / 1160 x 232 = 32.00, net 200; in the
//         purchase book with the minus sign: -232 / -200, national base -200 and tax -32.
//   12/03 PAG PG-1   A-501 2320.00 (tax 320, net 2000) and A-502 464.00 (tax 64, net 400):
//         gross 2784.00; 1 % discount 27.84; to pay 2756.16; retention 1 % = 27.5616 -> 27.56;
//         cash typed 728.60; the cheque box proposes 2756.16 - 728.60 - 27.56 = 2000.00.
//         Rows "Orden" 1 and 2 under PG-1, sharing 5 : 1: discount 23.20 and 4.64.
//   16/03 CHD CH-88  our cheque of 2000.00 comes back: 2000.00 owed again, no tax.
//   20/03 PAG PG-2   A-502 464.00 (tax 64, net 400) and CH-88 2000.00 (tax 0) in cash: gross
//         2464.00, retention 24.64, cash 2439.36; shares 464 : 2000: retention 4.64 and 20.00,
//         cash 459.36 and 1980.00.
// Debits 232 + 2784 + 2464 = 5480; credits 2320 + 1160 + 2000 = 5480; balance 0.
//
// The statement (debits raise the balance, credits lower it):
//   A-501 FCM 2320 -> -2320.00;  A-502 FCM 1160 -> -3480.00;  DN-1 NDB 232 -> -3248.00;
//   PG-1 2320 -> -928.00;  PG-1 464 -> -464.00;  CH-88 CHD 2000 -> -2464.00;
//   PG-2 464 -> -2000.00;  PG-2 2000 -> 0.00.
// Between 11/03 and 17/03: PG-1 2320 and 464, CH-88 2000: debits 2784, credits 2000, balance
// 784. Open items after the returned cheque: A-502 464.00 and CH-88 2000.00 = 2464.00.
// Payments: 232 + 2320 + 464 + 464 + 2000 = 5480.00; between 11/03 and 17/03: 2784.00.
TEST_F(CuentasMes, AProvidersMonthFromInvoicesToTheSettledReturnedCheque) {
  Cuenta("TBPROVEE", "P1", "NA", 1);
  {
    TCXP f1, f2;
    FacturaCredito(f1, "P1", "A-501", 3, 2000, 320);
    FacturaCredito(f2, "P1", "A-502", 6, 1000, 160);
  }
  TCXP cxp;
  ASSERT_TRUE(cxp.Ejecutar());

  // The provider's debit note.
  cxp.AsignarID("P1");
  cxp.AsignarTipoOperacion(NDB);
  cxp.AsignarNumero("DN-1");
  cxp.Emision = cxp.Vence = Dia(10);
  Cancelar(cxp, {{"A-502", 232}});
  EXPECT_DOUBLE_EQ(cxp.Neto, 200);
  EXPECT_DOUBLE_EQ(cxp.Impuesto, 32);
  cxp.Descripcion = "Mercancía dañada";
  cxp.AfectaLibro = true;
  ASSERT_EQ(Registrar(cxp), 0);

  // The payment with discount, retention and a cheque.
  double propuesto = 0;
  Dialogo(cxp, TModoFormaPago::Pagar, {1, 728.60, "CH-88"}, &propuesto);
  cxp.AsignarID("P1");
  cxp.AsignarTipoOperacion(PAG);
  cxp.AsignarNumero("PG-1");
  cxp.Emision = cxp.Vence = Dia(12);
  Cancelar(cxp, {{"A-501", 2320}, {"A-502", 464}});
  cxp.Descripcion = "Pago a facturas A-501 y A-502";
  ASSERT_EQ(Registrar(cxp), 0);
  EXPECT_NEAR(propuesto, 2000, 1e-9);

  // The cheque comes back.
  cxp.AsignarID("P1");
  cxp.AsignarTipoOperacion(CHD);
  cxp.AsignarNumero("CH-88");
  cxp.Emision = cxp.Vence = Dia(16);
  cxp.AsignarMonto(2000);
  cxp.Descripcion = "Cheque CH-88 devuelto";
  ASSERT_EQ(Registrar(cxp), 0);
  EXPECT_EQ(Imprimir(4, "P1", "Saldo"), QStringList({"464.00", "2,000.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalFinalSaldo"), QStringList({"2,464.00"}));

  Dialogo(cxp, TModoFormaPago::Pagar, {});
  cxp.AsignarID("P1");
  cxp.AsignarTipoOperacion(PAG);
  cxp.AsignarNumero("PG-2");
  cxp.Emision = cxp.Vence = Dia(20);
  Cancelar(cxp, {{"A-502", 464}, {"CH-88", 2000}});
  cxp.Descripcion = "Reposición del cheque CH-88";
  ASSERT_EQ(Registrar(cxp), 0);

  for (const auto &[numero, tipo, cancelado] :
       {std::tuple{"A-501", "FCM", 2320.0}, {"A-502", "FCM", 1160.0}, {"CH-88", "CHD", 2000.0}}) {
    SCOPED_TRACE(numero);
    EXPECT_DOUBLE_EQ(Num("SELECT Saldo FROM TRCXP WHERE Documento = ? AND \"Tipo documento\" = ?", {numero, tipo}), 0);
    EXPECT_DOUBLE_EQ(
        Num("SELECT \"Monto cancelado\" FROM TRCXP WHERE Documento = ? AND \"Tipo documento\" = ?", {numero, tipo}),
        cancelado);
  }
  const struct {
    const char *numero;
    int orden;
    const char *cancela;
    double total, impuesto, neto, descuento;
  } pagos[] = {{"PG-1", 1, "A-501", 2320, 320, 2000, 23.20},
               {"PG-1", 2, "A-502", 464, 64, 400, 4.64},
               {"PG-2", 1, "A-502", 464, 64, 400, 0},
               {"PG-2", 2, "CH-88", 2000, 0, 2000, 0}};
  for (const auto &p : pagos) {
    SCOPED_TRACE(QStringLiteral("%1/%2").arg(p.numero).arg(p.orden).toStdString());
    const auto fila =
        Filas("SELECT * FROM TRCXP WHERE Documento = ? AND \"Tipo documento\" = 'PAG' AND Orden = ?", {p.numero, p.orden});
    ASSERT_EQ(fila.size(), 1);
    const QVariantMap &r = fila[0];
    EXPECT_EQ(r["Documento cancelado"].toString(), p.cancela);
    EXPECT_DOUBLE_EQ(r["Monto total"].toDouble(), p.total);
    EXPECT_DOUBLE_EQ(r["Impuesto"].toDouble(), p.impuesto);
    EXPECT_DOUBLE_EQ(r["Monto neto"].toDouble(), p.neto);
    EXPECT_NEAR(r["Dcto. Pronto Pago"].toDouble(), p.descuento, 1e-9);
    EXPECT_NEAR(r["Efectivo"].toDouble() + r["Cheque"].toDouble() + r["Retención"].toDouble() +
                    r["Dcto. Pronto Pago"].toDouble(),
                p.total, 1e-9);
  }
  EXPECT_NEAR(SumaColumna("TRCXP", "Efectivo", {"PG-1"}), 728.60, 1e-9);
  EXPECT_NEAR(SumaColumna("TRCXP", "Cheque", {"PG-1"}), 2000, 1e-9);
  EXPECT_NEAR(SumaColumna("TRCXP", "Retención", {"PG-1"}), 27.56, 1e-9);
  EXPECT_NEAR(SumaColumna("TRCXP", "Dcto. Pronto Pago", {"PG-1"}), 27.84, 1e-9);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Retención\" FROM TRCXP WHERE Documento = 'PG-2' AND Orden = 2"), 20);
  EXPECT_DOUBLE_EQ(Num("SELECT Efectivo FROM TRCXP WHERE Documento = 'PG-2' AND Orden = 2"), 1980);
  EXPECT_DOUBLE_EQ(Num("SELECT \"Retención\" FROM TRCXP WHERE Documento = 'PG-2' AND Orden = 1"), 4.64);
  EXPECT_DOUBLE_EQ(Num("SELECT Efectivo FROM TRCXP WHERE Documento = 'PG-2' AND Orden = 1"), 459.36);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TRCAJDIA").toInt(), 0);

  const auto libro = Filas("SELECT * FROM TRLIBROS");
  ASSERT_EQ(libro.size(), 1);
  EXPECT_EQ(libro[0]["Documento"].toString(), "DN-1");
  EXPECT_DOUBLE_EQ(libro[0]["Total con impuesto"].toDouble(), -232);
  EXPECT_DOUBLE_EQ(libro[0]["Total sin impuesto"].toDouble(), -200);
  EXPECT_DOUBLE_EQ(libro[0]["Base imp. p. nacional"].toDouble(), -200);
  EXPECT_DOUBLE_EQ(libro[0]["Impuesto p. nacional"].toDouble(), -32);

  const struct {
    const char *campo;
    double numero, monto;
  } estadisticas[] = {{"facturas crédito", 2, 3480}, {"notas débito", 1, 232}, {"pagos", 2, 5248},
                      {"cheques devueltos", 1, 2000}};
  for (const auto &e : estadisticas) {
    SCOPED_TRACE(e.campo);
    EXPECT_DOUBLE_EQ(Num(QStringLiteral("SELECT \"Número %1\" FROM TBPROVEE").arg(QString::fromUtf8(e.campo))), e.numero);
    EXPECT_DOUBLE_EQ(Num(QStringLiteral("SELECT \"Monto %1\" FROM TBPROVEE").arg(QString::fromUtf8(e.campo))), e.monto);
  }
  cxp.AsignarID("P1");
  const TSaldoCuenta s = cxp.CargarDocumentosPendientes();
  EXPECT_DOUBLE_EQ(s.Debitos, 5480);
  EXPECT_DOUBLE_EQ(s.Creditos, 5480);
  EXPECT_DOUBLE_EQ(s.Saldo, 0);

  EXPECT_EQ(Imprimir(2, "P1", "Saldo"), QStringList({"-2,320.00", "-3,480.00", "-3,248.00", "-928.00", "-464.00",
                                                     "-2,464.00", "-2,000.00", "0.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalDebitos"), QStringList({"5,480.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalCreditos"), QStringList({"5,480.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalFinalSaldo"), QStringList({"0.00"}));
  EXPECT_EQ(Imprimir(2, "P1", "Saldo", 11, 17), QStringList({"2,320.00", "2,784.00", "784.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalFinalSaldo"), QStringList({"784.00"}));
  EXPECT_EQ(Imprimir(6, "P1", "Debitos"), QStringList({"232.00", "2,320.00", "464.00", "464.00", "2,000.00"}));
  EXPECT_EQ(TextosDe(ultimo, "TotalFinalDebitos"), QStringList({"5,480.00"}));
  Imprimir(6, "P1", "Debitos", 11, 17);
  EXPECT_EQ(TextosDe(ultimo, "TotalFinalDebitos"), QStringList({"2,784.00"}));
  // Nothing is open: the open-items report has no account to print.
  EXPECT_TRUE(Imprimir(4, "P1", "Saldo").isEmpty());
}

}  // namespace
