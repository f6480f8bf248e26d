// The cash closing of one ordinary shop day, every column and every summary figure worked out
// by hand from the rows the register holds: sales paid by cash, card and cheque, a credit sale,
// a customer retention, a return paid back in cash, collections by cheque and by cash and card,
// a deposit and a withdrawal.
#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "reports/cierre_caja.h"
#include "reports/ventanas/modulo_reportes.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"

namespace {

using tarsel_test::DatosMaestros;
using tarsel_test::Fila;
using tarsel_test::SesionPrueba;

const QDate kDia(2026, 3, 20);

class CierreCajaDia : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    contexto->RutaReportes = QDir(carpeta).filePath("../Reportes");
    InstalarLayoutsPredeterminados(contexto->RutaReportes, carpeta);
    RegistrarReportes();
    Fila(carpeta, "TBVENDED", {{"Id", "V1"}, {"Nombre", "Vendedor Uno"}});
    Fila(carpeta, "TBVENDED", {{"Id", "V2"}, {"Nombre", "Vendedora Dos"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"Denominación fiscal", "CN"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "NC1"}, {"Nombre", "Bodega Dos"}, {"Denominación fiscal", "NC"}});

    // The day's register, tax 16 %. Sales ("VTA"):
    //  FCN 101  100 + 16 = 116 cash sale, 66 in cash and 50 by card.
    //  FCR 102  200 + 32 = 232 all on credit.
    //  FCN 103  250 + 40 = 290: the customer retains 29, 261 by cheque (261 / 1.16 = 225 without tax).
    //  DEV 001  return of 30 + 4.80 = 34.80 of invoice 101, paid back in cash.
    Caja("0000000101", "FCN", "CN1", "VTA", "V1", "ANA",
         {{"Monto Sin Impuesto", 100}, {"Impuesto", 16}, {"Monto Total", 116}, {"Contado sin Impuesto", 100},
          {"Contado", 116}, {"Efectivo", 66}, {"Tarjeta", 50}});
    Caja("0000000102", "FCR", "NC1", "VTA", "V2", "ANA",
         {{"Monto Sin Impuesto", 200}, {"Impuesto", 32}, {"Monto Total", 232}, {"Crédito sin Impuesto", 200},
          {"Crédito", 232}});
    Caja("0000000103", "FCN", "CN1", "VTA", "V1", "ANA",
         {{"Monto Sin Impuesto", 250}, {"Impuesto", 40}, {"Monto Total", 290}, {"Contado sin Impuesto", 225},
          {"Contado", 261}, {"Retención", 29}, {"Cheque", 261}});
    Caja("0000000001", "DEV", "CN1", "VTA", "V1", "ANA",
         {{"Monto Sin Impuesto", 30}, {"Impuesto", 4.8}, {"Monto Total", 34.8}, {"Contado sin Impuesto", 30},
          {"Contado", 34.8}, {"Efectivo", 34.8}});
    LineaVenta("0000000001", "DEV", "0000000101", "FCN");
    // Collections ("CXC"):
    //  PAG 050 (ANA)   100 + 16 = 116 by cheque, with 2 of prompt-payment discount and 12 retained.
    //  PAG 051 (LUIS)   50 +  8 =  58: 38 in cash and 20 by card.
    Caja("0000000050", "PAG", "NC1", "CXC", "V2", "ANA",
         {{"Monto Sin Impuesto", 100}, {"Impuesto", 16}, {"Monto Total", 116}, {"Contado sin Impuesto", 100},
          {"Contado", 116}, {"Dcto. Pronto Pago", 2}, {"Retención", 12}, {"Cheque", 116}});
    Caja("0000000051", "PAG", "CN1", "CXC", "V1", "LUIS",
         {{"Monto Sin Impuesto", 50}, {"Impuesto", 8}, {"Monto Total", 58}, {"Contado sin Impuesto", 50},
          {"Contado", 58}, {"Efectivo", 38}, {"Tarjeta", 20}});
    // The register's own ("CAJ"): a deposit of 50 (30 cash, 20 cheque) and a withdrawal of 40 in cash.
    Caja("0000000007", "ING", "", "CAJ", "", "ANA",
         {{"Monto Sin Impuesto", 50}, {"Monto Total", 50}, {"Contado sin Impuesto", 50}, {"Contado", 50},
          {"Efectivo", 30}, {"Cheque", 20}});
    Caja("0000000008", "EGR", "", "CAJ", "", "ANA",
         {{"Monto Sin Impuesto", 40}, {"Monto Total", 40}, {"Contado sin Impuesto", 40}, {"Contado", 40},
          {"Efectivo", 40}});
  }
  void TearDown() override {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
  }

  void Caja(const QString &doc, const QString &tipo, const QString &cliente, const QString &sub, const QString &vendedor,
            const QString &usuario, QVariantMap montos, bool antigua = false) {
    montos.insert("Documento", doc);
    montos.insert("Tipo documento", tipo);
    montos.insert("Sub identificador", cliente);
    montos.insert("Sub Sistema", sub);
    montos.insert("Tipo movimiento", tipo == "DEV" || tipo == "EGR" ? "S" : "E");
    montos.insert("Fecha", kDia);
    montos.insert("Hora", QTime(10, 0));
    montos.insert("Vendedor", vendedor);
    montos.insert("Usuario", usuario);
    montos.insert("Status", "R");
    for (const char *c : {"Monto Sin Impuesto", "Impuesto", "Monto Total", "Contado sin Impuesto", "Crédito sin Impuesto",
                          "Dcto. Pronto Pago", "Contado", "Crédito", "Retención", "Efectivo", "Cheque", "Tarjeta"})
      if (!montos.contains(QString::fromUtf8(c))) montos.insert(QString::fromUtf8(c), 0.0);
    Fila(carpeta, "TRCAJDIA", montos, antigua);
  }
  // One line of a sales document, loaded from another document.
  void LineaVenta(const QString &doc, const QString &tipo, const QString &origen, const QString &tipoOrigen) {
    Fila(carpeta, "TRIVTAS", {{"Documento", doc}, {"Tipo documento", tipo}, {"Orden", 1}, {"Cliente", "CN1"},
                              {"Fecha", kDia}, {"Id Producto", "P1"}, {"Id Categoría", "GEN"}, {"Depósito", 1},
                              {"Cantidad", 1}, {"Cargado de documento", origen}, {"Cargado de tipo documento", tipoOrigen},
                              {"Status", "R"}});
  }

  rpt::RenderedReport Ejecutar(const std::function<void(TFiltroReporte &)> &ajustar = {}) {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte = std::make_unique<rpt::Report>();
    EXPECT_TRUE(rpt::LayoutFile::load(
        QDir(Contexto().RutaReportes).filePath(CodigoReporte(TRepCierreCajaDiaria::IdCatalogo()) + ".QR2"), *reporte));
    reporte->openDataSets(carpeta);
    reporte->vocabulary = VocabularioTarsel();
    enlace = std::make_unique<TRepCierreCajaDiaria>();
    EXPECT_TRUE(enlace->Enlazar(*reporte));
    TFiltroReporte filtro(TRepCierreCajaDiaria::Descripcion(), kDia);
    filtro.FijarFechas("Fechas", true, kDia, kDia);
    if (ajustar) ajustar(filtro);
    enlace->AplicarFiltro(filtro);
    return rpt::Render(*reporte);
  }
  static QStringList De(const rpt::RenderedReport &out, const QString &nombre) {
    return tarsel_test::TextosDe(out, nombre);
  }
  // The texts of one column, in no particular order (rows of one day come in the table's order).
  static QStringList Ordenadas(QStringList l) {
    std::sort(l.begin(), l.end());
    return l;
  }
  static QString D(double v) { return QLocale::c().toString(v, 'f', 2); }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TRepCierreCajaDiaria> enlace;
};

struct Cifra {
  const char *etiqueta;
  QStringList esperado;
};

void Comprobar(const rpt::RenderedReport &out, const QList<Cifra> &cifras,
               const std::function<QStringList(const rpt::RenderedReport &, const QString &)> &de) {
  for (const Cifra &c : cifras)
    EXPECT_EQ(de(out, c.etiqueta).join(" | ").toStdString(), c.esperado.join(" | ").toStdString()) << c.etiqueta;
}

// Sales with the sign of the row (a return takes out), by row:
//            sin imp  créd s/i  imp   contado  crédito  ret  efectivo  cheque  tarjeta  total(contado+crédito)
//  FCN 101     100      0       16     116      0        0     66        0      50       116
//  FCR 102       0    200       32       0    232        0      0        0       0       232
//  FCN 103     225      0       40     261      0       29      0      261       0       261
//  DEV 001     -30      0     -4.80  -34.80     0        0   -34.80      0       0      -34.80
//  day         295    200      83.20  342.20  232       29    31.20    261      50       574.20
TEST_F(CierreCajaDia, CadaColumnaDeVentasPorFilaYSuTotalDelDia) {
  const rpt::RenderedReport out = Ejecutar();
  auto de = [](const rpt::RenderedReport &o, const QString &n) { return Ordenadas(De(o, n)); };
  Comprobar(out,
            {{"VentaContadoSinImpuesto", Ordenadas({"-30.00", "0.00", "100.00", "225.00"})},
             {"VentaCreditoSinImpuesto", Ordenadas({"0.00", "0.00", "0.00", "200.00"})},
             {"VentaImpuesto", Ordenadas({"-4.80", "16.00", "32.00", "40.00"})},
             {"VentaContado", Ordenadas({"-34.80", "0.00", "116.00", "261.00"})},
             {"VentaCredito", Ordenadas({"0.00", "0.00", "0.00", "232.00"})},
             {"VentaRetencion", Ordenadas({"0.00", "0.00", "0.00", "29.00"})},
             {"VentaEfectivo", Ordenadas({"-34.80", "0.00", "0.00", "66.00"})},
             {"VentaCheque", Ordenadas({"0.00", "0.00", "0.00", "261.00"})},
             {"VentaTarjeta", Ordenadas({"0.00", "0.00", "0.00", "50.00"})},
             {"VentaTotal", Ordenadas({"-34.80", "116.00", "232.00", "261.00"})},
             {"TotalVentaContadoSinImpuesto", {"295.00"}},
             {"TotalVentaCreditoSinImpuesto", {"200.00"}},
             {"TotalVentaImpuesto", {"83.20"}},
             {"TotalVentaContado", {"342.20"}},
             {"TotalVentaCredito", {"232.00"}},
             {"TotalVentaRetencion", {"29.00"}},
             {"TotalVentaEfectivo", {"31.20"}},
             {"TotalVentaCheque", {"261.00"}},
             {"TotalVentaTarjeta", {"50.00"}},
             {"TotalVentaTotal", {"574.20"}}},
            de);
}

// Collections, no sign:
//            sin imp  imp  total  dcto  ret  efectivo  cheque  tarjeta  adelanto  total(ef+ch+tj)
//  PAG 050     100    16    116     2    12      0      116       0        0        116
//  PAG 051      50     8     58     0     0     38        0      20        0         58
//  day         150    24    174     2    12     38      116      20        0        174
// Cash movements, a withdrawal with the sign -1 (efectivo, cheque, tarjeta, total):
//  ING 007   30   20  0   50
//  EGR 008  -40    0  0  -40
//  day      -10   20  0   10
TEST_F(CierreCajaDia, CadaColumnaDeCobranzaYDeMovimientosDeCaja) {
  const rpt::RenderedReport out = Ejecutar();
  auto de = [](const rpt::RenderedReport &o, const QString &n) { return Ordenadas(De(o, n)); };
  Comprobar(out,
            {{"CobroMontoSinImpuesto", Ordenadas({"100.00", "50.00"})},
             {"CobroImpuesto", Ordenadas({"16.00", "8.00"})},
             {"CobroMontoTotal", Ordenadas({"116.00", "58.00"})},
             {"CobroDctoPPago", Ordenadas({"2.00", "0.00"})},
             {"CobroRetencion", Ordenadas({"12.00", "0.00"})},
             {"CobroEfectivo", Ordenadas({"0.00", "38.00"})},
             {"CobroCheque", Ordenadas({"116.00", "0.00"})},
             {"CobroTarjeta", Ordenadas({"0.00", "20.00"})},
             {"CobroAdelanto", Ordenadas({"0.00", "0.00"})},
             {"CobroTotal", Ordenadas({"116.00", "58.00"})},
             {"TotalCobroMontoSinImpuesto", {"150.00"}},
             {"TotalCobroImpuesto", {"24.00"}},
             {"TotalCobroMontoTotal", {"174.00"}},
             {"TotalCobroDctoPPago", {"2.00"}},
             {"TotalCobroRetencion", {"12.00"}},
             {"TotalCobroEfectivo", {"38.00"}},
             {"TotalCobroCheque", {"116.00"}},
             {"TotalCobroTarjeta", {"20.00"}},
             {"TotalCobroAdelanto", {"0.00"}},
             {"TotalCobroTotal", {"174.00"}},
             {"CajaEfectivo", Ordenadas({"30.00", "-40.00"})},
             {"CajaCheque", Ordenadas({"20.00", "0.00"})},
             {"CajaTarjeta", Ordenadas({"0.00", "0.00"})},
             {"CajaTotal", Ordenadas({"50.00", "-40.00"})},
             {"TotalCajaEfectivo", {"-10.00"}},
             {"TotalCajaCheque", {"20.00"}},
             {"TotalCajaTarjeta", {"0.00"}},
             {"TotalCajaTotal", {"10.00"}}},
            de);
}

// The day's summary from the day sums above (V sales, C collections, M movements):
//  sin imp 295 + 200 = 495; total V10 - V6 = 574.20 - 29 = 545.20;
//  sales income 31.20 + 261 + 50 = 342.20; collections income 38 + 116 + 20 = 174;
//  register -10 + 20 + 0 = 10;
//  cash   M4 + V7 + C6 = -10 + 31.20 + 38 = 59.20
//  cheque M5 + V8 + C7 =  20 + 261 + 116 = 397
//  card   M6 + V9 + C8 =   0 +  50 +  20 =  70
//  total  59.20 + 397 + 70 = 526.20
//  3 invoices (two FCN, one FCR), 1 return, 1 withdrawal, 1 deposit.
const QList<Cifra> kResumenDelDia = {
    {"RC_VentaContadoSinImpuesto", {"295.00"}}, {"RC_VentaCreditoSinImpuesto", {"200.00"}},
    {"RC_VentaSinImpuesto", {"495.00"}},        {"RC_VentaImpuesto", {"83.20"}},
    {"RC_VentaRetencion", {"29.00"}},           {"RC_VentaTotal", {"545.20"}},
    {"RC_VentaEfectivo", {"31.20"}},            {"RC_VentaCheque", {"261.00"}},
    {"RC_VentaTarjeta", {"50.00"}},             {"RC_TotalIngresoVenta", {"342.20"}},
    {"RC_CobroEfectivo", {"38.00"}},            {"RC_CobroCheque", {"116.00"}},
    {"RC_CobroTarjeta", {"20.00"}},             {"RC_TotalIngresoCobranza", {"174.00"}},
    {"RC_TotalCobroAdelanto", {"0.00"}},        {"RC_CajaEfectivo", {"-10.00"}},
    {"RC_CajaCheque", {"20.00"}},               {"RC_CajaTarjeta", {"0.00"}},
    {"RC_TotalCaja", {"10.00"}},                {"RC_TotalEfectivo", {"59.20"}},
    {"RC_TotalCheque", {"397.00"}},             {"RC_TotalTarjeta", {"70.00"}},
    {"RC_Total", {"526.20"}},                   {"RC_NumeroFacturas", {"3"}},
    {"RC_NumeroDevoluciones", {"1"}},           {"RC_MontoNotasCredito", {"0.00"}},
    {"RC_NumeroRegistroCajaEgreso", {"1"}},     {"RC_NumeroRegistroCajaIngreso", {"1"}},
};

TEST_F(CierreCajaDia, ElResumenDelDiaSumaVentasCobranzaYCajaPorFormaDePago) {
  const rpt::RenderedReport out = Ejecutar();
  Comprobar(out, kResumenDelDia, De);
}

// The summary does not depend on how the sections are shown: one line a day for sales and
// collections, or grouped by salesperson / by user, gives the same figures.
TEST_F(CierreCajaDia, ElResumenEsElMismoConUnaLineaPorDiaOAgrupado) {
  const rpt::RenderedReport resumido = Ejecutar([](TFiltroReporte &f) {
    f.FijarMarca("chDetalleVentas", false);
    f.FijarMarca("chDetalleCobranza", false);
  });
  Comprobar(resumido, kResumenDelDia, De);
  // One line each with the day's sums.
  EXPECT_EQ(De(resumido, "VentaTotal"), QStringList({"574.20"}));
  EXPECT_EQ(De(resumido, "VentaCheque"), QStringList({"261.00"}));
  EXPECT_EQ(De(resumido, "VentaEfectivo"), QStringList({"31.20"}));
  EXPECT_EQ(De(resumido, "CobroTotal"), QStringList({"174.00"}));
  EXPECT_EQ(De(resumido, "CobroDctoPPago"), QStringList({"2.00"}));

  const rpt::RenderedReport agrupado = Ejecutar([](TFiltroReporte &f) {
    f.FijarEleccion("rxAgruparVentas", TRepVentas::kGrupoVendedor);
    f.FijarEleccion("rxAgruparCobranza", TRepVentas::kGrupoUsuario);
  });
  Comprobar(agrupado, kResumenDelDia, De);
  // Salesperson V1: 116 + 261 - 34.80 = 342.20 (cheque 261, cash 66 - 34.80 = 31.20); V2: 232 on credit.
  EXPECT_EQ(De(agrupado, "TotalGrupoVentaTotal"), QStringList({"342.20", "232.00"}));
  EXPECT_EQ(De(agrupado, "TotalGrupoVentaCheque"), QStringList({"261.00", "0.00"}));
  EXPECT_EQ(De(agrupado, "TotalGrupoVentaEfectivo"), QStringList({"31.20", "0.00"}));
  EXPECT_EQ(De(agrupado, "TotalGrupoVentaCredito"), QStringList({"0.00", "232.00"}));
  // User ANA: 116 by cheque with 12 retained; LUIS: 38 cash and 20 card.
  EXPECT_EQ(De(agrupado, "TotalGrupoCobroTotal"), QStringList({"116.00", "58.00"}));
  EXPECT_EQ(De(agrupado, "TotalGrupoCobroRetencion"), QStringList({"12.00", "0.00"}));
  EXPECT_EQ(De(agrupado, "TotalGrupoCobroTarjeta"), QStringList({"0.00", "20.00"}));
}

// A return of goods that came on a delivery note is no cash sale: its lines were loaded from the
// note, so the closing leaves it out, with or without a product filter that its line passes. The
// return of an invoice (DEV 001 above, loaded from FCN 101) stays in.
TEST_F(CierreCajaDia, LaDevolucionDeUnaNotaDeEntregaNoEntraEnElCierre) {
  Caja("0000000002", "DEV", "CN1", "VTA", "V1", "ANA",
       {{"Monto Sin Impuesto", 10}, {"Impuesto", 1.6}, {"Monto Total", 11.6}, {"Contado sin Impuesto", 10},
        {"Contado", 11.6}, {"Efectivo", 11.6}});
  LineaVenta("0000000002", "DEV", "0000000009", "NET");
  for (const bool filtroProducto : {false, true}) {
    SCOPED_TRACE(filtroProducto ? "producto = P1" : "sin filtro");
    const rpt::RenderedReport out = Ejecutar([&](TFiltroReporte &f) {
      if (filtroProducto) f.FijarCondicion("IDProducto", 'I', "P1");
    });
    Comprobar(out, kResumenDelDia, De);
    EXPECT_EQ(De(out, "VentaEfectivo").size(), 4);
  }
}

// Rows kept from before amounts were stored in whole cents: three sales of 23.375 without tax
// and 2.806 of tax, 26.18 in cash each. Each prints 23.38, 2.81 and 26.18; the day's totals are
// the sums of what the rows print (3 x 23.38 = 70.14, 3 x 2.81 = 8.43), not of the fractions
// behind them (70.125 and 8.418 would print 70.13 and 8.42).
TEST_F(CierreCajaDia, LosTotalesSonLaSumaDeLasFilasImpresas) {
  ASSERT_TRUE(datos.Sql("DELETE FROM TRCAJDIA"));
  for (const char *doc : {"0000000201", "0000000202", "0000000203"})
    Caja(doc, "FCN", "CN1", "VTA", "V1", "ANA",
         {{"Monto Sin Impuesto", 23.375}, {"Impuesto", 2.806}, {"Monto Total", 26.181}, {"Contado sin Impuesto", 23.375},
          {"Contado", 26.18}, {"Efectivo", 26.18}}, true);
  const rpt::RenderedReport out = Ejecutar();
  EXPECT_EQ(De(out, "VentaContadoSinImpuesto"), QStringList({"23.38", "23.38", "23.38"}));
  EXPECT_EQ(De(out, "TotalVentaContadoSinImpuesto"), QStringList({"70.14"}));
  EXPECT_EQ(De(out, "TotalVentaImpuesto"), QStringList({"8.43"}));
  for (const char *columna : {"VentaContadoSinImpuesto", "VentaCreditoSinImpuesto", "VentaImpuesto", "VentaContado",
                              "VentaCredito", "VentaRetencion", "VentaEfectivo", "VentaCheque", "VentaTarjeta",
                              "VentaTotal"}) {
    SCOPED_TRACE(columna);
    const QString nombre = QString::fromLatin1(columna);
    double filas = 0;
    for (QString t : De(out, nombre)) filas += t.remove(QLatin1Char(',')).toDouble();
    const QStringList total = De(out, QStringLiteral("Total") + nombre);
    ASSERT_EQ(total.size(), 1);
    EXPECT_EQ(total[0], D(filas));
  }
  // The day's summary adds the same printed amounts: 3 x 26.18 in cash.
  EXPECT_EQ(De(out, "RC_VentaEfectivo"), QStringList({"78.54"}));
}

}  // namespace
