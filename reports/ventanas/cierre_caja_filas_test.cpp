// The cash closing's rows of documents that carry a retention or a prompt-payment discount, as
// the documents themselves write them: what each column of such a row holds, worked out by hand.
// "Contado s/I" (and "Monto s/I" in collections) is the money part without its share of tax, the
// "Impuesto" is the whole document's tax: the part the customer retained, and the discount a
// payment was granted, carry their own share of that tax, which no money column holds.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "accounts/cuentas.h"
#include "accounts/forma_pago.h"
#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "platform/report/sink.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "reports/cierre_caja.h"
#include "reports/ventanas/modulo_reportes.h"
#include "reports/informe_ventas.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Fila;
using tarsel_test::TInterfazVentasPrueba;

// P1 at 100 + 16 %. The 20th of March 2026:
//  FCN 1 of CN3, who retains 5 %: 100 + 16 = 116; retention 5 % of 100 = 5.00, 111.00 in cash.
//  FCR 2 of CN2: 116 on credit (no money that day).
//  PAG 1 of CN2 cancelling FCR 2 in full: a prompt-payment discount of 2.32, 113.68 in cash.
class CierreCajaFilas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    tarsel_test::SesionPrueba(contexto, carpeta);
    contexto->RutaReportes = QDir(carpeta).filePath("../Reportes");
    InstalarLayoutsPredeterminados(contexto->RutaReportes, carpeta);
    RegistrarReportes();
    tarsel_test::MaestrosVentas(carpeta);
    Fila(carpeta, "TBCLIENT", {{"Id", "CN2"}, {"Nombre", "Ferretería Dos"}, {"R.I.F.", "J-2"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                               {"Límite de crédito", 100000}});
    Fila(carpeta, "TBCLIENT", {{"Id", "CN3"}, {"Nombre", "Ferretería Tres"}, {"R.I.F.", "J-3"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"% Retención", 5}});
    Fila(carpeta, "TBINVENT", {{"Id", "P1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", "Producto P1"}, {"Precio máximo", 100}, {"Costo actual", 40},
                               {"Costo promedio", 40}, {"Impuesto", 16}, {"Cantidad", 100},
                               {"Existencia Deposito 1", 100}});
    tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-20T10:00:00");
    Factura("CN3", {});
    Factura("CN2", [](TFormaPagoVenta &p) {
      p.Efectivo = 0;
      p.LlenarAlEntrar(TCampoPagoVenta::Credito);
      p.Registrar();
      return p.Aceptado;
    });
    ASSERT_DOUBLE_EQ(tarsel_test::Numero(carpeta, "SELECT Retención FROM TRVTAS WHERE Cliente = 'CN3'"), 5);
    TCXC cxc;
    ASSERT_TRUE(cxc.Ejecutar());
    cxc.AsignarID("CN2");
    cxc.AsignarTipoOperacion(PAG);
    cxc.CargarDocumentosAbiertos();
    ASSERT_EQ(cxc.Documentos.size(), 1);
    ASSERT_TRUE(cxc.AplicarCancelacion(0, 116));
    cxc.SumarCancelaciones();
    cxc.Descripcion = "Pago";
    cxc.DialogoFormaPago = [](TCuentas &c) {
      TCalculoFormaPago p;
      p.PorcRetencion = c.PorcRetencion;
      p.Activar(c.Total, c.Total);
      p.AsignarDescuento(2.32);
      p.Aceptar();
      c.FormaPago = p.Obtener();
      return true;
    };
    ASSERT_TRUE(cxc.Registrar());
  }
  void TearDown() override {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
  }
  void Factura(const QString &cliente, std::function<bool(TFormaPagoVenta &)> dialogo) {
    TFacturaVenta v;
    v.Interfaz = &interfaz;
    v.Gaveta = [] {};
    ASSERT_TRUE(v.AbrirTablas(carpeta));
    v.NuevoDocumento();
    v.AsignarCliente(cliente);
    v.AsignarVendedor("V1");
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(1);
    v.DialogoFormaPago = std::move(dialogo);
    ASSERT_TRUE(v.Registrar());
  }
  // FCR 2 given back whole, as its dialog proposes: the money the payment paid, and the discount
  // it was granted taken back.
  void DevolverFacturaPagada() {
    tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-20T11:00:00");
    TDevolucionVenta d;
    d.Interfaz = &interfaz;
    ASSERT_TRUE(d.AbrirTablas(carpeta));
    d.NuevoDocumento();
    d.CargarDocumento("0000000002", FCR);
    ASSERT_EQ(d.Lineas.size(), 1);
    d.DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_TRUE(d.Registrar());
    ASSERT_DOUBLE_EQ(tarsel_test::Numero(carpeta, "SELECT \"Dcto. Pronto Pago\" FROM TRCAJDIA WHERE \"Tipo documento\" = 'DEV'"),
                     2.32);
  }
  // The cash closing, the daily sales report (`cual` 1) or the sales relation with each document
  // shown (2) of the 20th.
  rpt::RenderedReport Ejecutar(int cual = 0) {
    reporte = std::make_unique<rpt::Report>();
    const int id = cual ? TRepVentas::IdCatalogo(cual) : TRepCierreCajaDiaria::IdCatalogo();
    EXPECT_TRUE(rpt::LayoutFile::load(QDir(Contexto().RutaReportes).filePath(CodigoReporte(id) + ".QR2"), *reporte));
    reporte->openDataSets(carpeta);
    reporte->vocabulary = VocabularioTarsel();
    if (cual == 1)
      enlace = std::make_unique<TRepInformeVenta>();
    else if (cual == 2)
      enlace = std::make_unique<TRepVentas>(2);
    else
      enlace = std::make_unique<TRepCierreCajaDiaria>();
    EXPECT_TRUE(enlace->Enlazar(*reporte));
    const QDate dia(2026, 3, 20);
    TFiltroReporte filtro(cual ? TRepVentas::Descripcion(cual) : TRepCierreCajaDiaria::Descripcion(), dia);
    filtro.FijarFechas("Fechas", true, dia, dia);
    if (cual == 2) {
      filtro.FijarEleccion("rgTransacciones", 0);
      filtro.FijarMarca("chMostrarDetallesTransaccion", true);
    }
    enlace->AplicarFiltro(filtro);
    rpt::RenderedReport out = rpt::Render(*reporte);
    // To look at the page: TARSEL_CONSERVAR_PDF=<file>.
    if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF")) {
      rpt::PdfSink pdf(qEnvironmentVariable("TARSEL_CONSERVAR_PDF"));
      EXPECT_TRUE(rpt::SendPages(out, pdf, {})) << pdf.errorText().toStdString();
    }
    return out;
  }
  // One printed row: the texts of its labels, in the order given.
  static std::string FilaImpresa(const rpt::RenderedReport &out, const QStringList &etiquetas) {
    QStringList r;
    for (const QString &e : etiquetas) r << tarsel_test::TextosDe(out, e).join(" / ");
    return r.join(" | ").toStdString();
  }

  tarsel_test::DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TRepVentas> enlace;
};

// Sales, FCN 1 then FCR 2, each column across:
//  "Contado s/I" 111 / 1.16 = 95.69; "Crédito s/I" 0 (FCR: 116 / 1.16 = 100); "Impuesto" the
//  invoice's 16.00; "Contado" cash + cheque + card = 111.00; "Crédito" 116 for FCR; "Retención"
//  5.00; "Efectivo" 111.00; "Total" = "Contado" + "Crédito", 111.00 and 116.00. The retained 5.00
//  holds 0.69 of the tax: 95.69 + 16.00 = 111.69 is "Total" + 0.69, and "Total" + "Retención"
//  = 116.00 is the invoice.
// Collections, PAG 1: "Monto" what the payment settled in money and retention, 113.68; "Monto
//  s/I" 113.68 / 1.16 = 98.00; "Impuesto" the tax of the 116.00 cancelled, 16.00; "Dcto. P.P."
//  2.32 (holding 0.32 of the tax: 98.00 + 16.00 = 114.00 is "Monto" + 0.32); "Monto" + "Dcto.
//  P.P." = 116.00, what it cancelled; "Total" the money, 113.68.
TEST_F(CierreCajaFilas, CadaColumnaDeUnaFilaConRetencionODescuentoDiceLoQueGuarda) {
  const rpt::RenderedReport out = Ejecutar();
  EXPECT_EQ(FilaImpresa(out, {"DocVentas", "TipoVentas", "VentaContadoSinImpuesto", "VentaCreditoSinImpuesto", "VentaImpuesto",
                       "VentaContado", "VentaCredito", "VentaRetencion", "VentaEfectivo", "VentaCheque", "VentaTarjeta",
                       "VentaTotal"}),
            "0000000001 / 0000000002 | FCN / FCR | 95.69 / 0.00 | 0.00 / 100.00 | 16.00 / 16.00 | 111.00 / 0.00 | "
            "0.00 / 116.00 | 5.00 / 0.00 | 111.00 / 0.00 | 0.00 / 0.00 | 0.00 / 0.00 | 111.00 / 116.00");
  EXPECT_EQ(FilaImpresa(out, {"TipoCobranza", "CobroMontoSinImpuesto", "CobroImpuesto", "CobroMontoTotal", "CobroDctoPPago",
                       "CobroRetencion", "CobroEfectivo", "CobroCheque", "CobroTarjeta", "CobroTotal"}),
            "PAG | 98.00 | 16.00 | 113.68 | 2.32 | 0.00 | 113.68 | 0.00 | 0.00 | 113.68");
}

// FCR 2 given back whole after its payment: the return takes back 113.68 in cash and the 2.32
// that was granted, 116.00 in all, and prints all of it: its "Crédito" what it gives back of the
// credit part beyond money (the 2.32 granted), its "Total" -116.00, so that the invoice and its
// return come to nothing in the day's total; the daily sales report alike.
TEST_F(CierreCajaFilas, UnaDevolucionQueRecuperaLoConcedidoLoImprime) {
  DevolverFacturaPagada();
  const rpt::RenderedReport out = Ejecutar();
  EXPECT_EQ(FilaImpresa(out, {"TipoVentas", "VentaContado", "VentaCredito", "VentaTotal"}),
            "FCN / FCR / DEV | 111.00 / 0.00 / -113.68 | 0.00 / 116.00 / -2.32 | 111.00 / 116.00 / -116.00");
  EXPECT_EQ(FilaImpresa(out, {"TotalVentaContado", "TotalVentaCredito", "TotalVentaTotal"}), "-2.68 | 113.68 | 111.00");
  const rpt::RenderedReport informe = Ejecutar(1);
  EXPECT_EQ(FilaImpresa(informe, {"MontoOperacion", "Contado", "Credito"}),
            "116.00 / 116.00 / -116.00 | 111.00 / 0.00 / -113.68 | 0.00 / 116.00 / -2.32");
  EXPECT_EQ(FilaImpresa(informe, {"TotalMontoOperacion", "TotalContado", "TotalCredito"}), "116.00 | -2.68 | 113.68");
}

// The sales relation, each document shown, prints the same return whole as well: "Total"
// -116.00, "Contado" the 113.68 given back in cash, "Crédito" the 2.32 it took back of what was
// granted; the day's "Contado" 111.00 - 113.68 = -2.68 and "Crédito" 116.00 - 2.32 = 113.68, with
// the 5.00 FCN 1 retained making the day's 116.00.
TEST_F(CierreCajaFilas, LaRelacionDeVentasImprimeLoConcedidoQueRecuperaUnaDevolucion) {
  DevolverFacturaPagada();
  const rpt::RenderedReport relacion = Ejecutar(2);
  EXPECT_EQ(FilaImpresa(relacion, {"DocTipo", "MontoOperacion", "Contado", "Credito"}),
            "FCN / FCR / DEV | 116.00 / 116.00 / -116.00 | 111.00 / 0.00 / -113.68 | 0.00 / 116.00 / -2.32");
  EXPECT_EQ(FilaImpresa(relacion, {"TotalMontoOperacion", "TotalContado", "TotalCredito"}), "116.00 | -2.68 | 113.68");
}

}  // namespace
