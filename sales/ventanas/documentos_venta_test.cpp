// The return, the quote and the delivery note with their windows' pieces: the return's source
// choice (the load dialog with its two kinds), the delivery-note registration dialog driven by
// keys, and each document printed after its save to a declared PDF printer on its own format.
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "core/widgets/caja_fecha.h"
#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/tablas.h"
#include "core/widgets/editores_numericos.h"
#include "printing/layouts_predeterminados.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/nota_entrega_venta.h"
#include "sales/presupuesto_venta.h"
#include "sales/ventanas/carga_pendientes.h"
#include "sales/ventanas/forma_pago_venta_form.h"
#include "documents/ventanas/cargar_documento.h"
#include "sales/ventanas/impresion_ventas.h"
#include "sales/ventanas/origen_devolucion_form.h"
#include "sales/ventanas/registro_nota_entrega_venta.h"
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

using tarsel_test::EnDialogo;

// Keeps a picture of a window when TARSEL_CAPTURAS names a folder.
void CapturarVentana(QWidget *w, const QString &nombre) {
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) w->grab().save(QDir(capturas).filePath(nombre));
}

class DocumentosVenta : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    SesionPrueba(contexto, datos.Carpeta());
    contexto->RutaReportes = QDir(dir.path()).filePath("Reportes");
    ImprimirEnPdf(QDir(dir.path()).filePath("pdf"), "doc", impresoras);
    MaestrosImpresos(datos);
  }

  template <class D>
  void Preparar(D &d) {
    d.Interfaz = &interfaz;
    ASSERT_TRUE(d.AbrirTablas(datos.Carpeta()));
    ConectarImpresionVentas(d);
  }
  static void Lineas(TVentas &v) {
    v.AsignarCliente("C1");
    v.AsignarVendedor("V1");
    for (auto [codigo, cantidad] : {std::pair{"P1", 5.0}, {"P2", 2.0}}) {
      TInventarioItemVenta &l = v.AgregarLinea();
      l.AsignarCodigo(codigo);
      l.AsignarCantidad(cantidad);
    }
  }
  QString Factura() {
    TFacturaVenta f;
    f.Interfaz = &interfaz;
    f.Gaveta = [] {};
    EXPECT_TRUE(f.AbrirTablas(datos.Carpeta()));
    f.NuevoDocumento();
    Lineas(f);
    EXPECT_TRUE(f.Registrar());
    return f.Numero;
  }
  QStringList Pdfs() const { return tarsel_test::PdfsDe(QDir(dir.path()).filePath("pdf")); }
  void Guardar(const QString &pdf, const QString &nombre) const {
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty()) QFile::copy(pdf, QDir(capturas).filePath(nombre));
  }

  DatosMaestros datos;
  QTemporaryDir dir;
  TContextoInstalado contexto;
  std::unique_ptr<tarsel_test::ScopedEnv> impresoras;
  tarsel_test::ScriptedDialogs cajas;
  TInterfazVentasPrueba interfaz;
};

// A new return opens the source choice; a short number of a registered invoice loads its lines.
TEST_F(DocumentosVenta, ANewReturnStartsWithTheChoiceOfItsSource) {
  const QString factura = Factura();
  TDevolucionVenta d;
  Preparar(d);
  ConectarOrigenDevolucion(d, nullptr);
  QStringList tipos;
  EnDialogo<TCargarDocumentoForm>([&tipos](TCargarDocumentoForm *f) {
    for (QAbstractButton *b : f->Tipos->buttons()) tipos << b->text();
    CapturarVentana(f, "origen_devolucion.png");
    f->EDocumento->setText("1");
    f->AceptarBtn->click();
  });
  ASSERT_TRUE(d.NuevoDocumento());
  EXPECT_EQ(tipos, (QStringList{"&1 Factura de Venta", "&2 Notas de Entrega"}));
  EXPECT_EQ(d.Estado, etInactivo);
  ASSERT_EQ(d.DocumentosOrigen.size(), 1);
  EXPECT_EQ(d.DocumentosOrigen[0].Numero, factura);
  EXPECT_EQ(d.IDCliente, "C1");
  EXPECT_EQ(d.Lineas.size(), 2);

  // Cancelled: a return typed by hand, with no source.
  EnDialogo<TCargarDocumentoForm>([](TCargarDocumentoForm *f) { f->CancelarBtn->click(); });
  ASSERT_TRUE(d.NuevoDocumento());
  EXPECT_TRUE(d.DocumentosOrigen.isEmpty());
  EXPECT_TRUE(d.Lineas.isEmpty());
}

// A return whose prices were typed again at half of the invoice's (5 x 5.00 and 2 x 1.25, half of
// its 55.00 of goods) shows in its payment dialog half of the invoice's discount of 0.03 and
// freight of 0.03, 0.015 each, as whole cents: 0.02. Accepted as it opens, the return keeps them.
TEST_F(DocumentosVenta, AReturnAtPricesTypedAgainShowsItsShareOfTheDiscountInCents) {
  TFacturaVenta f;
  f.Interfaz = &interfaz;
  f.Gaveta = [] {};
  ASSERT_TRUE(f.AbrirTablas(datos.Carpeta()));
  f.NuevoDocumento();
  Lineas(f);
  f.DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.AsignarDescuento(0.03);
    p.AsignarFlete(0.03);
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_TRUE(f.Registrar());

  TDevolucionVenta d;
  Preparar(d);
  ConectarOrigenDevolucion(d, nullptr);
  EnDialogo<TCargarDocumentoForm>([&f](TCargarDocumentoForm *c) {
    c->EDocumento->setText(f.Numero);
    c->AceptarBtn->click();
  });
  ASSERT_TRUE(d.NuevoDocumento());
  ASSERT_EQ(d.Lineas.size(), 2);
  d.Lineas[0].AsignarPrecio(5);
  d.Lineas[1].AsignarPrecio(1.25);
  d.DialogoFormaPago = DialogoFormaPagoVenta(nullptr);
  double descuento = -1, flete = -1, total = -1;
  EnDialogo<TFormaDePagoForm>([&](TFormaDePagoForm *p) {
    descuento = p->ESegundoDescuento->ValorAlmacenado();
    flete = p->EFlete->ValorAlmacenado();
    total = p->ETotalOperacion->ValorAlmacenado();
    CapturarVentana(p, "devolucion_precio_tecleado.png");
    p->RegistrarBtnClick();
  });
  ASSERT_TRUE(d.Registrar());
  EXPECT_EQ(descuento, 0.02);
  EXPECT_EQ(flete, 0.02);
  // 27.50 - 0.02 + 0.02 and 16 % of it.
  EXPECT_EQ(total, 31.90);
  EXPECT_EQ(tarsel_test::Columna(datos.Carpeta(), "SELECT printf('%.2f/%.2f/%.2f/%.2f', \"Total Items\", Descuento, "
                                                  "Flete, \"Total Operación\") FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"),
            QStringList{"27.50/0.02/0.02/31.90"});
}

// The registration dialog shows the note's rows; the note typed there is kept; Esc registers
// nothing.
TEST_F(DocumentosVenta, TheDeliveryNoteIsRegisteredThroughItsDialog) {
  TNotaEntregaVenta n;
  Preparar(n);
  ConectarRegistroNotaEntrega(n, nullptr);
  n.NuevoDocumento();
  Lineas(n);
  EnDialogo<TRegistroNotaEntregaForm>([](TRegistroNotaEntregaForm *f) { QTest::keyClick(f, Qt::Key_Escape); });
  EXPECT_FALSE(n.Registrar());
  EXPECT_EQ(datos.Cuenta("TRTVTAS"), 0);

  bool visible[4] = {};
  double total = -1;
  EnDialogo<TRegistroNotaEntregaForm>([&](TRegistroNotaEntregaForm *f) {
    visible[0] = f->ETotalItems->isVisible();
    visible[1] = f->ETotalNeto->isVisible();
    visible[2] = f->ETotalOperacion->isVisible();
    visible[3] = f->EEmision->isEnabled();
    total = f->ETotalOperacion->ValorAlmacenado();
    QTest::keyClicks(f->ENota, "Entregar en la tarde");
    CapturarVentana(f, "registro_nota_entrega.png");
    QTest::keyClick(f, Qt::Key_F9);
  });
  ASSERT_TRUE(n.Registrar());
  for (bool v : visible) EXPECT_TRUE(v);
  EXPECT_DOUBLE_EQ(total, 63.8);  // 5 x 10 + 2 x 2.50 = 55, 16 % tax 8.80
  EXPECT_EQ(datos.Fila("TRTVTAS", "NET", "Tipo documento").value("Nota").toString(), "Entregar en la tarde");
}

// A pending quote is found by its load among the pending ones only, and reopened.
TEST_F(DocumentosVenta, APendingQuoteIsReopenedThroughItsLoad) {
  TPresupuestoVenta p;
  Preparar(p);
  p.NuevoDocumento();
  Lineas(p);
  ASSERT_TRUE(p.RegistrarPendiente());
  const QString pendiente = p.Numero;
  TPresupuestoVenta registrado;
  Preparar(registrado);
  registrado.NuevoDocumento();
  Lineas(registrado);
  ASSERT_TRUE(registrado.Registrar());

  TPresupuestoVenta q;
  Preparar(q);
  ConectarCargaPendientes(q, nullptr);
  q.NuevoDocumento();
  QStringList tipos;
  bool registradoEncontrado = true;
  EnDialogo<TCargarDocumentoForm>([&](TCargarDocumentoForm *f) {
    for (QAbstractButton *b : f->Tipos->buttons()) tipos << b->text();
    // The registered quote is not among the pending ones.
    f->EDocumento->setText(registrado.Numero);
    f->AceptarBtn->click();
    registradoEncontrado = !f->isVisible();
    f->EDocumento->setText(pendiente);
    f->AceptarBtn->click();
  });
  q.Cargar();
  EXPECT_EQ(tipos, QStringList{"Presupuesto de Venta Temporales"});
  EXPECT_FALSE(registradoEncontrado);
  EXPECT_TRUE(q.Reabierto);
  EXPECT_EQ(q.NumeroCargado, pendiente);
  EXPECT_EQ(q.Lineas.size(), 2);
}

// Each document prints on its own format after its save.
TEST_F(DocumentosVenta, EachDocumentPrintsOnItsFormat) {
  const QString factura = Factura();
  ASSERT_TRUE(Pdfs().isEmpty());  // the invoice here prints nothing: no printer plugged in

  TDevolucionVenta d;
  Preparar(d);
  d.NuevoDocumento();
  d.CargarDocumento(factura, FCN);
  ASSERT_EQ(d.Lineas.size(), 2);
  d.Lineas[0].AsignarCantidad(2);
  d.EliminarItem(1);
  ASSERT_TRUE(d.Registrar());
  EXPECT_TRUE(d.ErrorImpresion.isEmpty()) << d.ErrorImpresion.toStdString();

  TPresupuestoVenta p;
  Preparar(p);
  p.NuevoDocumento();
  Lineas(p);
  ASSERT_TRUE(p.Registrar());
  EXPECT_TRUE(p.ErrorImpresion.isEmpty()) << p.ErrorImpresion.toStdString();

  TNotaEntregaVenta n;
  Preparar(n);
  n.NuevoDocumento();
  Lineas(n);
  ASSERT_TRUE(n.Registrar());
  EXPECT_TRUE(n.ErrorImpresion.isEmpty()) << n.ErrorImpresion.toStdString();

  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 3);
  struct {
    const char *archivo;
    QStringList textos;
  } esperados[] = {
      // 2 x 10 = 20, 16 % 3.20: 23.20 back.
      {"devolucion.pdf", {"Comercial Los Andes C.A.", "0000000001", "Ferretería El Tornillo", "TORNILLO 3/8", "23.20"}},
      // 5 x 10 + 2 x 2.50 = 55, 16 % 8.80: 63.80.
      {"presupuesto.pdf", {"Comercial Los Andes C.A.", "0000000001", "TORNILLO 3/8", "TUERCA 3/8", "63.80"}},
      {"nota_entrega.pdf", {"Comercial Los Andes C.A.", "0000000001", "TORNILLO 3/8", "TUERCA 3/8", "63.80"}},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(esperados[i].archivo);
    const QString texto = TextoPdf(pdfs[i]);
    for (const QString &s : esperados[i].textos) EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
    Guardar(pdfs[i], esperados[i].archivo);
  }
}

}  // namespace
