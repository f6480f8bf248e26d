// A saved sales invoice printed through the print containers to a declared PDF printer: the
// invoice on its format, then the cash receipt on "RECIBOC"; a pending one prints nothing.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/tablas.h"
#include "printing/layouts_predeterminados.h"
#include "sales/factura_venta.h"
#include "core/widgets/editores_numericos.h"
#include "documents/ventanas/cargar_documento.h"
#include "sales/ventanas/cargar_factura.h"
#include "sales/ventanas/forma_pago_venta_form.h"
#include "sales/ventanas/impresion_ventas.h"
#include "support/pdf_prueba.h"
#include "support/datos_maestros.h"
#include "support/dialogo_prueba.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::MaestrosImpresos;
using tarsel_test::ImprimirEnPdf;
using tarsel_test::SesionPrueba;
using tarsel_test::TextoPdf;
using tarsel_test::TInterfazVentasPrueba;
using tarsel_test::DatosMaestros;

// The tests here drive the sales objects without a printer: each print lands as a PDF file in a
// temporary folder, and the tests count and read those files. GoogleTest builds a new fixture for
// each test, so tables, folder and dialog records start afresh.
class ImpresionVentas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    SesionPrueba(contexto, datos.Carpeta());
    contexto->RutaReportes = QDir(dir.path()).filePath("Reportes");
    ImprimirEnPdf(QDir(dir.path()).filePath("pdf"), "venta", impresoras);
    MaestrosImpresos(datos);
  }

  // Lists the folder anew on each call. The first test relies on the order of this list being the
  // print order: invoice at 0, receipt at 1, reprint at 2.
  QStringList Pdfs() const { return tarsel_test::PdfsDe(QDir(dir.path()).filePath("pdf")); }

  DatosMaestros datos;
  QTemporaryDir dir;
  TContextoInstalado contexto;
  // Declared after `dir`, so it is destroyed before the temporary folder the printer writes to is
  // removed.
  std::unique_ptr<tarsel_test::ScopedEnv> impresoras;
  tarsel_test::ScriptedDialogs cajas;
  TInterfazVentasPrueba interfaz;
};

TEST_F(ImpresionVentas, ASavedInvoicePrintsItsFormatAndItsCashReceipt) {
  TFacturaVenta f;
  f.Interfaz = &interfaz;
  f.Gaveta = [] {};
  ASSERT_TRUE(f.AbrirTablas(datos.Carpeta()));
  // Must come before the save, since the printer callback is what turns the saved document into
  // files.
  ConectarImpresionVentas(f);
  f.NuevoDocumento();
  f.AsignarCliente("C1");
  f.AsignarVendedor("V1");
  // Only the first pair spells out its type; the braced second one is converted to it, so both
  // quantities must be doubles.
  for (auto [codigo, cantidad] : {std::pair{"P1", 5.0}, {"P2", 1.0}}) {
    TInventarioItemVenta &l = f.AgregarLinea();
    l.AsignarCodigo(codigo);
    l.AsignarCantidad(cantidad);
  }
  // Stands in for the payment window. The change is worked out after the cash is set: 70 - 60.90 =
  // 9.10. Asking for the cash receipt is what brings the second PDF.
  f.DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.Efectivo = 70;
    p.ActualizarVuelto();
    p.ImprimirReciboCaja = true;
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_TRUE(f.Registrar());
  // A true result from the save doesn't vouch for the printing, because a failed print leaves the
  // invoice saved. The error text, the boxes shown and the file count cover that part, the count
  // above all for a secondary print, whose exception the callback swallows.
  EXPECT_TRUE(f.ErrorImpresion.isEmpty()) << f.ErrorImpresion.toStdString();
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 2);
  const QString factura = TextoPdf(pdfs[0]);
  // 5 x 10 + 2.50 = 52.50, tax 16 % 8.40, total 60.90; change 9.10 out of 70.
  for (const char *s : {"Comercial Los Andes C.A.", "0000000001", "Ferretería El Tornillo", "TORNILLO 3/8", "TUERCA 3/8",
                        "52.50", "60.90"})
    EXPECT_TRUE(factura.contains(QString::fromUtf8(s))) << s << "\n" << factura.toStdString();
  const QString recibo = TextoPdf(pdfs[1]);
  for (const char *s : {"Recibo de Caja", "Comercial Los Andes C.A.", "C1", "0000000001", "60.90"})
    EXPECT_TRUE(recibo.contains(QString::fromUtf8(s))) << s << "\n" << recibo.toStdString();
  // The reprint of the last one, from another invoice object of the same user.
  TFacturaVenta otra;
  // No printer is connected to this object: the reprint builds a container of its own, with one
  // copy, hence exactly one more file.
  otra.Interfaz = &interfaz;
  ASSERT_TRUE(otra.AbrirTablas(datos.Carpeta()));
  EXPECT_EQ(otra.UltimoDocumento, "0000000001");
  ASSERT_TRUE(ReimprimirFactura(otra));
  ASSERT_EQ(Pdfs().size(), 3);
  EXPECT_TRUE(TextoPdf(Pdfs()[2]).contains("TORNILLO 3/8"));
  // Optional: with the variable unset nothing is copied. QFile::copy doesn't overwrite, so files
  // of the same name must be removed from the folder to get new ones.
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) {
    QFile::copy(pdfs[0], QDir(capturas).filePath("factura.pdf"));
    QFile::copy(pdfs[1], QDir(capturas).filePath("recibo.pdf"));
  }
}

TEST_F(ImpresionVentas, APendingInvoicePrintsNothing) {
  TFacturaVenta f;
  f.Interfaz = &interfaz;
  ASSERT_TRUE(f.AbrirTablas(datos.Carpeta()));
  // Connected all the same, so that an empty folder shows the pending save asks for no print
  // rather than that no printer was there.
  ConectarImpresionVentas(f);
  f.NuevoDocumento();
  f.AsignarCliente("C1");
  f.AsignarVendedor("V1");
  TInventarioItemVenta &l = f.AgregarLinea();
  l.AsignarCodigo("P1");
  l.AsignarCantidad(1);
  ASSERT_TRUE(f.RegistrarPendiente());
  EXPECT_TRUE(Pdfs().isEmpty());
}

// F9 of the sales window: the payment dialog opens on the invoice's total; cancelled, nothing is
// saved and the drawer stays shut; registered with F9, the drawer opens and the invoice is saved
// and printed.
TEST_F(ImpresionVentas, TheWindowsF9AsksThePaymentThenOpensTheDrawerAndSaves) {
  TFacturaVenta f;
  f.Interfaz = &interfaz;
  int gavetas = 0;
  f.Gaveta = [&gavetas] { ++gavetas; };
  ASSERT_TRUE(f.AbrirTablas(datos.Carpeta()));
  ConectarImpresionVentas(f);
  f.NuevoDocumento();
  f.AsignarCliente("C1");
  f.AsignarVendedor("V1");
  TInventarioItemVenta &l = f.AgregarLinea();
  l.AsignarCodigo("P1");
  l.AsignarCantidad(2);
  // A pending save that failed leaves the document as it was; F9 then registers it for good.
  f.PasoGrabacion = [](const char *p) {
    // QByteArray compares the text of the step name; comparing the raw pointers would not.
    if (QByteArray(p) == "encabezado") throw ETarsel("disco lleno");
  };
  EXPECT_THROW(f.RegistrarPendiente(), ETarsel);
  // Left in place, the hook would throw again in any later save that reaches this step.
  f.PasoGrabacion = nullptr;
  double total = -1;
  // Prepared before the call below, which doesn't return until its modal dialog closes. The
  // starting -1 makes the total check fail if the dialog is never reached.
  tarsel_test::EnDialogo<TFormaDePagoForm>([&total](TFormaDePagoForm *d) {
    total = d->ETotalOperacion->ValorAlmacenado();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_FALSE(PedirFormaPagoVenta(nullptr, f));
  // 2 x 10 = 20, plus 16 % tax of 3.20.
  EXPECT_DOUBLE_EQ(total, 23.2);
  EXPECT_EQ(gavetas, 0);
  EXPECT_EQ(datos.Cuenta("TRVTAS"), 0);

  tarsel_test::EnDialogo<TFormaDePagoForm>([](TFormaDePagoForm *d) { QTest::keyClick(d, Qt::Key_F9); });
  EXPECT_TRUE(PedirFormaPagoVenta(nullptr, f));
  EXPECT_EQ(gavetas, 1);
  EXPECT_EQ(datos.Cuenta("TRVTAS"), 1);
  EXPECT_EQ(datos.Cuenta("TRCAJDIA"), 1);
  // Still the first number: neither the failed pending save nor the cancelled payment used one up.
  EXPECT_EQ(f.Numero, "0000000001");
  // One file only, as this payment never asks for the cash receipt.
  EXPECT_EQ(Pdfs().size(), 1);
}

// The load command: a pending invoice typed by its number under "&3 Facturas de Venta
// Temporales" is reopened in the invoice; an unknown number is told with 1027.
TEST_F(ImpresionVentas, TheLoadCommandReopensAPendingInvoice) {
  // Returns void because ASSERT_TRUE needs it; a failure there leaves the lambda, not the test.
  auto nueva = [this](TFacturaVenta &f) {
    f.Interfaz = &interfaz;
    ASSERT_TRUE(f.AbrirTablas(datos.Carpeta()));
    f.NuevoDocumento();
  };
  TFacturaVenta pendiente;
  nueva(pendiente);
  pendiente.AsignarCliente("C1");
  pendiente.AsignarVendedor("V1");
  TInventarioItemVenta &l = pendiente.AgregarLinea();
  l.AsignarCodigo("P2");
  l.AsignarCantidad(4);
  ASSERT_TRUE(pendiente.RegistrarPendiente());

  TFacturaVenta f;
  nueva(f);
  // Call it before CargarFactura, whose modal dialog blocks the test: the timer keeps firing
  // inside the dialog's event loop and works it from there. The number is captured by value
  // because this lambda has returned by then.
  auto elegir = [](const QString &numero) {
    auto *vigia = new QTimer;
    vigia->setInterval(5);
    QObject::connect(vigia, &QTimer::timeout, [vigia, numero] {
      auto *d = qobject_cast<TCargarDocumentoForm *>(QApplication::activeModalWidget());
      // No modal window yet, or one of another class: wait for the next tick.
      if (!d || !d->isVisible()) return;
      // Stopped before the clicks, since a nested event loop they open could fire it again. It is
      // deleted later because its own signal is still running.
      vigia->stop();
      vigia->deleteLater();
      EXPECT_EQ(d->Tipos->buttons().size(), 3);
      d->Tipos->buttons().last()->click();
      d->EDocumento->setText(numero);
      d->AceptarBtn->click();
      // A refused number leaves the dialog open; rejecting it lets CargarFactura return false
      // instead of waiting forever.
      if (d->isVisible()) d->reject();
    });
    vigia->start();
  };
  // Has the leading asterisk of a pending number, but no such document was saved.
  elegir("*999999999");
  EXPECT_FALSE(CargarFactura(nullptr, f));
  EXPECT_EQ(cajas.numbers(), QList<int>{1027});
  elegir(pendiente.Numero);
  ASSERT_TRUE(CargarFactura(nullptr, f));
  EXPECT_TRUE(f.Reabierto);
  EXPECT_EQ(f.IDCliente, "C1");
  ASSERT_EQ(f.Lineas.size(), 1);
  EXPECT_EQ(f.Lineas[0].Cantidad, 4);
  EXPECT_EQ(f.Estado, etInactivo);
}

}  // namespace
