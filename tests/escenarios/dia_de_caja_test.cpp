// A shop's day at the desk, every document saved through its own object, and the cash closing
// printed from what they wrote: a cash sale paid in cash and by card, a credit sale with a
// down payment by cheque, a non-contributor paying in cash with change, a return paid back in
// cash, a collection in cash and by card, a deposit in cash and cheque and a withdrawal. Every
// figure of the closing worked out by hand.
#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

#include "accounts/cuentas.h"
#include "accounts/forma_pago.h"
#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "platform/clock.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "reports/cierre_caja.h"
#include "reports/ventanas/modulo_reportes.h"
#include "sales/control_caja.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::DatosMaestros;
using tarsel_test::Fila;
using tarsel_test::TInterfazVentasPrueba;

// The pinned clock, the register movements and both ends of the report's filter take this one
// date, so changing it moves them all together.
const QDate kDiaDeCaja(2026, 3, 20);

// Each document is saved by a helper or by the test body, and Cierre comes last, since it opens
// the report's tables to read what the documents wrote. The report and its binding stay in members
// so that they outlive Cierre and are let go in a fixed order by TearDown.
class DiaDeCaja : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body but still run TearDown, which therefore
  // has to cope with a report never created. The session comes before anything reached through
  // contexto.
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    tarsel_test::SesionPrueba(contexto, carpeta);
    plat::SetNowForTests(QDateTime(kDiaDeCaja, QTime(10, 0)));
    // A sibling of the data folder. It is set before the layouts are installed into it, and Cierre
    // loads its layout from the same path.
    contexto->RutaReportes = QDir(carpeta).filePath("../Reportes");
    InstalarLayoutsPredeterminados(contexto->RutaReportes, carpeta);
    RegistrarReportes();
    for (int i = 0; i < 3; ++i) contexto->RangoDescuento[i] = {1e9, 0};
    tarsel_test::MaestrosVentas(carpeta);
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"R.I.F.", "J-1"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
    // CN2 is the one customer here with credit days and a credit limit. The credit sale leans on
    // both: 480 at 30 days against a limit of 100000 and 30 days.
    Fila(carpeta, "TBCLIENT", {{"Id", "CN2"}, {"Nombre", "Ferretería Dos"}, {"R.I.F.", "J-2"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                               {"Límite de crédito", 100000}});
    Fila(carpeta, "TBCLIENT", {{"Id", "NC1"}, {"Nombre", "Consumidor"}, {"Denominación fiscal", "NC"},
                               {"Tipo de precio", "1"}});
    // Prices are before tax: at 16 %, P1 is 100 and 116 with tax, P2 is 25 and 29. The stock of
    // 100 covers the day, which sells 8 of P1 and 2 of P2.
    for (const auto &[id, precio] : {std::pair{"P1", 100.0}, std::pair{"P2", 25.0}})
      Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                                 {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", precio},
                                 {"Costo actual", 10}, {"Costo promedio", 10}, {"Impuesto", 16}, {"Cantidad", 100},
                                 {"Existencia Deposito 1", 100}});
  }
  // The binding goes first because Enlazar tied it to the report, then the data sets are closed,
  // then the report goes. The invalid QDateTime ends the pinned time, so that it does not reach
  // the tests run after this one.
  void TearDown() override {
    enlace.reset();
    // Null when the test stopped before Cierre.
    if (reporte) reporte->closeDataSets();
    reporte.reset();
    plat::SetNowForTests(QDateTime());
  }

  // Saves a one-line invoice sold by V1 and returns its number, read after Registrar. The payment
  // is decided by dialogo, handed to the invoice before registering. Checks are EXPECT and not
  // ASSERT because gtest's ASSERT needs a function that returns void.
  QString Factura(const QString &cliente, const char *producto, double cantidad,
                  std::function<bool(TFormaPagoVenta &)> dialogo) {
    TFacturaVenta f;
    f.Interfaz = &interfaz;
    // A function that does nothing, so the test moves no real drawer.
    f.Gaveta = [] {};
    EXPECT_TRUE(f.AbrirTablas(carpeta));
    f.NuevoDocumento();
    f.AsignarCliente(cliente);
    f.AsignarVendedor("V1");
    TInventarioItemVenta &l = f.AgregarLinea();
    l.AsignarCodigo(QString::fromLatin1(producto));
    l.AsignarCantidad(cantidad);
    f.DialogoFormaPago = std::move(dialogo);
    EXPECT_EQ(tarsel_test::Registrar(f), 0);
    return f.Numero;
  }
  // The amount is positive both ways and only retiro tells them apart: 120 with retiro true
  // reaches the closing as -120.00. The cash and cheque parts are meant to make up monto, as 300 +
  // 200 = 500. A failed ASSERT leaves this helper alone and the test goes on, which the row count
  // before the closing then catches.
  void Movimiento(bool retiro, double monto, double efectivo, double cheque) {
    TControlCaja caja;
    ASSERT_TRUE(caja.AbrirTablas());
    caja.Usuario = "ANA";
    caja.Retiro = retiro;
    caja.Concepto = retiro ? "Retiro de Dinero" : "Vale por Bs.";
    caja.Fecha = kDiaDeCaja;
    caja.Monto = monto;
    // Stands in for the payment dialog: the amount is activated, the parts are set, Aceptar closes
    // the calculation and only then is the result read. The parts are captured by copy.
    caja.PedirFormaPago = [=](double m, TFormaPago &p) {
      TCalculoFormaPago c;
      // The register's own mode; the collection in the test leaves Modo as it comes.
      c.Modo = TModoFormaPago::Caja;
      c.Activar(m, m);
      c.Efectivo = efectivo;
      c.Cheque = cheque;
      c.Aceptar();
      p = c.Obtener();
      return true;
    };
    ASSERT_TRUE(caja.Registrar());
  }

  // Renders the closing the way the program's pieces fit together: layout, data sets, vocabulary,
  // binding, filter, render. The filter goes through the binding, so it can only be applied once
  // Enlazar has run. Meant for one call per test, after the last document.
  rpt::RenderedReport Cierre() {
    reporte = std::make_unique<rpt::Report>();
    // The file name comes from the report's catalogue id, so the test follows the id if it
    // changes, and the file is one that SetUp installed.
    EXPECT_TRUE(rpt::LayoutFile::load(
        QDir(Contexto().RutaReportes).filePath(CodigoReporte(TRepCierreCajaDiaria::IdCatalogo()) + ".QR2"), *reporte));
    reporte->openDataSets(carpeta);
    reporte->vocabulary = VocabularioTarsel();
    enlace = std::make_unique<TRepCierreCajaDiaria>();
    EXPECT_TRUE(enlace->Enlazar(*reporte));
    TFiltroReporte filtro(TRepCierreCajaDiaria::Descripcion(), kDiaDeCaja);
    // First and last day are the same, and the range includes both ends, so it takes exactly the
    // one day.
    filtro.FijarFechas("Fechas", true, kDiaDeCaja, kDiaDeCaja);
    enlace->AplicarFiltro(filtro);
    return rpt::Render(*reporte);
  }

  // Members are destroyed in reverse order, so datos, declared first, outlives everything opened
  // on its folder.
  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TRepCierreCajaDiaria> enlace;
};

QStringList Ordenadas(QStringList l) {
  std::sort(l.begin(), l.end());
  return l;
}

// The day, tax 16 %:
//  FCN 1  CN1 3 x P1 = 300 + 48 = 348: 200 in cash and 148 by card.
//  FCR 2  CN2 5 x P1 = 500 + 80 = 580: 100 down by cheque, 480 on credit at 30 days;
//         without tax (k = 80 / 500 + 1 = 1.16) 100 / 1.16 = 86.21 (86.2069) and
//         480 / 1.16 = 413.79 (413.7931).
//  FCN 3  NC1 2 x P2 at 29 (tax held) = 58, net 50, tax 8: 60 handed over, 2 back.
//  DEV 1  1 x P1 of FCN 1 = 100 + 16 = 116, paid back in cash.
//  PAG    150 of FCR 2 collected: 100 in cash and 50 by card.
//  ING    a deposit of 500: 300 in cash and 200 by cheque.  EGR  a withdrawal of 120 in cash.
// Sales, with the row's sign:
//            c s/i     cr s/i   imp   contado  crédito  ef    ch   tj   total
//  FCN 1     300        0       48    348        0      200    0   148   348
//  FCR 2      86.21   413.79    80    100      480        0  100     0   580
//  FCN 3      50        0        8     58        0       58    0     0    58
//  DEV 1    -100        0      -16   -116        0     -116    0     0  -116
//  day       336.21   413.79   120    390      480      142  100   148   870
// Collections: contado 150 (150 / 1.16 = 129.31 without tax, 20.69 tax), ef 100, tj 50, total 150. Register: ING 300 / 200 / 0 / 500,
// EGR -120 / 0 / 0 / -120; day 180 / 200 / 0 / 380.
// Summary: without tax 336.2069 + 413.7931 = 750; total 870 - 0 = 870; sales income
// 142 + 100 + 148 = 390; cash 180 + 142 + 100 = 422 (200 + 58 - 116 + 100 + 300 - 120 in the
// drawer); cheque 200 + 100 + 0 = 300; card 0 + 148 + 50 = 198; total 920.
TEST_F(DiaDeCaja, ElCierreSumaLoQueCadaDocumentoEscribio) {
  // Amounts first, then the change, then Registrar; Aceptado is read last, so a payment the rules
  // refuse goes back to the invoice as false.
  const QString f1 = Factura("CN1", "P1", 3, [](TFormaPagoVenta &p) {
    p.Efectivo = 200;
    p.Tarjeta = 148;
    p.TipoTarjeta = "VISA";
    p.NumeroTarjeta = "4111";
    p.ActualizarVuelto();
    p.Registrar();
    return p.Aceptado;
  });
  // Cash is set to 0 outright, so that 100 by cheque and 480 on credit alone make up the 580.
  const QString f2 = Factura("CN2", "P1", 5, [](TFormaPagoVenta &p) {
    p.Efectivo = 0;
    p.Cheque = 100;
    p.NumeroCheque = "000123";
    p.Credito = 480;
    p.AsignarDias(30);
    p.ActualizarVuelto();
    p.Registrar();
    return p.Aceptado;
  });
  // The price shown holds the tax: 25 x 1.16 = 29, twice is 58. Of the 60 handed over 2 go back,
  // so the closing expects 58.00 in cash and not 60.00.
  Factura("NC1", "P2", 2, [](TFormaPagoVenta &p) {
    EXPECT_NEAR(p.Total, 58, 1e-9);
    p.Efectivo = 60;
    p.ActualizarVuelto();
    EXPECT_NEAR(p.Vuelto, 2, 1e-9);
    p.Registrar();
    return p.Aceptado;
  });
  {
    // Returns one of the three units of the first invoice, hence its number f1. That sale was paid
    // partly by card, so card is set to 0 and the whole 116 goes out as cash.
    auto d = tarsel_test::DevolucionDeUnaLinea(carpeta, interfaz, f1, FCN, 1);
    d->DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Efectivo = 116;
      p.Tarjeta = 0;
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_EQ(tarsel_test::Registrar(*d), 0);
  }
  {
    TCXC cxc;
    ASSERT_TRUE(cxc.Ejecutar());
    cxc.AsignarID("CN2");
    cxc.AsignarTipoOperacion(PAG);
    cxc.CargarDocumentosAbiertos();
    // FCR 2 is the only document CN2 owes, so index 0 below can mean nothing else. The 150 applied
    // to it is part of its 480.
    ASSERT_EQ(cxc.Documentos.size(), 1);
    ASSERT_TRUE(cxc.AplicarCancelacion(0, 150));
    // Sums what was applied before registering, because the payment below is activated with
    // c.Total, which 100 in cash and 50 by card have to make up.
    cxc.SumarCancelaciones();
    cxc.Descripcion = "Abono";
    cxc.DialogoFormaPago = [](TCuentas &c) {
      TCalculoFormaPago f;
      f.Activar(c.Total, c.Total);
      f.Efectivo = 100;
      f.Tarjeta = 50;
      f.TipoTarjeta = "VISA";
      f.NumeroTarjeta = "4111";
      f.Aceptar();
      c.FormaPago = f.Obtener();
      return true;
    };
    ASSERT_TRUE(cxc.Registrar());
  }
  Movimiento(false, 500, 300, 200);
  Movimiento(true, 120, 120, 0);
  // One row per document: 3 invoices, 1 return, 1 collection and 2 register movements. A wrong
  // count stops here, before it shows up as dozens of wrong figures.
  ASSERT_EQ(tarsel_test::Numero(carpeta, "SELECT COUNT(*) FROM TRCAJDIA"), 7);

  const rpt::RenderedReport out = Cierre();
  // The name of a control in the layout and the texts it must print, one for each time its band is
  // printed.
  struct Cifra {
    const char *etiqueta;
    QStringList esperado;
  };
  // Row figures list one text per document in no particular order; totals and the RC_ summary
  // print once. Amounts are rounded only when printed: 336.2069 shows as 336.21. The invoice count
  // of 3 takes cash and credit sales together, with the return counted apart.
  const QList<Cifra> cifras = {
      {"VentaContadoSinImpuesto", {"-100.00", "300.00", "50.00", "86.21"}},
      {"VentaCreditoSinImpuesto", {"0.00", "0.00", "0.00", "413.79"}},
      {"VentaImpuesto", {"-16.00", "48.00", "8.00", "80.00"}},
      {"VentaContado", {"-116.00", "100.00", "348.00", "58.00"}},
      {"VentaCredito", {"0.00", "0.00", "0.00", "480.00"}},
      {"VentaRetencion", {"0.00", "0.00", "0.00", "0.00"}},
      {"VentaEfectivo", {"-116.00", "0.00", "200.00", "58.00"}},
      {"VentaCheque", {"0.00", "0.00", "0.00", "100.00"}},
      {"VentaTarjeta", {"0.00", "0.00", "0.00", "148.00"}},
      {"VentaTotal", {"-116.00", "348.00", "58.00", "580.00"}},
      {"TotalVentaContadoSinImpuesto", {"336.21"}},
      {"TotalVentaCreditoSinImpuesto", {"413.79"}},
      {"TotalVentaImpuesto", {"120.00"}},
      {"TotalVentaContado", {"390.00"}},
      {"TotalVentaCredito", {"480.00"}},
      {"TotalVentaEfectivo", {"142.00"}},
      {"TotalVentaCheque", {"100.00"}},
      {"TotalVentaTarjeta", {"148.00"}},
      {"TotalVentaTotal", {"870.00"}},
      {"CobroMontoSinImpuesto", {"129.31"}},
      {"CobroImpuesto", {"20.69"}},
      {"CobroMontoTotal", {"150.00"}},
      {"CobroEfectivo", {"100.00"}},
      {"CobroCheque", {"0.00"}},
      {"CobroTarjeta", {"50.00"}},
      {"CobroTotal", {"150.00"}},
      {"TotalCobroTotal", {"150.00"}},
      {"CajaEfectivo", {"-120.00", "300.00"}},
      {"CajaCheque", {"0.00", "200.00"}},
      {"CajaTarjeta", {"0.00", "0.00"}},
      {"CajaTotal", {"-120.00", "500.00"}},
      {"TotalCajaEfectivo", {"180.00"}},
      {"TotalCajaCheque", {"200.00"}},
      {"TotalCajaTarjeta", {"0.00"}},
      {"TotalCajaTotal", {"380.00"}},
      {"RC_VentaContadoSinImpuesto", {"336.21"}},
      {"RC_VentaCreditoSinImpuesto", {"413.79"}},
      {"RC_VentaSinImpuesto", {"750.00"}},
      {"RC_VentaImpuesto", {"120.00"}},
      {"RC_VentaRetencion", {"0.00"}},
      {"RC_VentaTotal", {"870.00"}},
      {"RC_VentaEfectivo", {"142.00"}},
      {"RC_VentaCheque", {"100.00"}},
      {"RC_VentaTarjeta", {"148.00"}},
      {"RC_TotalIngresoVenta", {"390.00"}},
      {"RC_CobroEfectivo", {"100.00"}},
      {"RC_CobroCheque", {"0.00"}},
      {"RC_CobroTarjeta", {"50.00"}},
      {"RC_TotalIngresoCobranza", {"150.00"}},
      {"RC_CajaEfectivo", {"180.00"}},
      {"RC_CajaCheque", {"200.00"}},
      {"RC_CajaTarjeta", {"0.00"}},
      {"RC_TotalCaja", {"380.00"}},
      {"RC_TotalEfectivo", {"422.00"}},
      {"RC_TotalCheque", {"300.00"}},
      {"RC_TotalTarjeta", {"198.00"}},
      {"RC_Total", {"920.00"}},
      {"RC_NumeroFacturas", {"3"}},
      {"RC_NumeroDevoluciones", {"1"}},
      {"RC_NumeroRegistroCajaEgreso", {"1"}},
      {"RC_NumeroRegistroCajaIngreso", {"1"}},
  };
  // EXPECT lets every wrong figure be reported in one run, each with its control's name. The texts
  // are joined into one string so that a failure shows both lists whole.
  for (const Cifra &c : cifras)
    EXPECT_EQ(Ordenadas(tarsel_test::TextosDe(out, QString::fromLatin1(c.etiqueta))).join(" | ").toStdString(),
              Ordenadas(c.esperado).join(" | ").toStdString())
        << c.etiqueta;
  (void)f2;
}

}  // namespace
