// The purchase documents printed after their save through the print container to a PDF printer
// (TARSEL_IMPRESORAS), on the layouts a new installation has: the invoice on "FACTURAC" as many
// times as "control.ini" asks, the return, the order and the delivery note on theirs, and the
// last document printed again once.
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "platform/inifile.h"
#include "core/widgets/modo_dos.h"
#include "printing/constructor_formato.h"
#include "printing/layouts_predeterminados.h"
#include "printing/modelo_formato.h"
#include "purchases/devolucion_compra.h"
#include "purchases/factura_compra.h"
#include "purchases/orden_compra.h"
#include "purchases/ventanas/impresion_compras.h"
#include "support/cabezal_matricial.h"
#include "support/compras_prueba.h"
#include "support/pdf_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/carpeta_prueba.h"

namespace {

using tarsel_test::ImprimirEnPdf;
using tarsel_test::SesionPrueba;
using tarsel_test::TextoPdf;
using tarsel_test::DatosMaestros;

// Every test here gets a session on its own data folder, a temporary report folder and a printer
// that writes PDF files, so what was printed can be counted and read back as text.
class ImpresionCompras : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal check comes first because every later step writes to or reads from this data folder.
    ASSERT_TRUE(datos.Valido());
    SesionPrueba(contexto, datos.Carpeta());
    contexto->RutaReportes = QDir(dir.path()).filePath("Reportes");
    ImprimirEnPdf(QDir(dir.path()).filePath("pdf"), "compra", impresoras);
    // The tests name these two rows by their keys: PR1 is the provider of every document, and P1
    // the product that Linea puts on a line.
    datos.Sql("INSERT INTO \"TBPROVEE\" (\"Id\", \"Nombre\", \"Denominación fiscal\") VALUES "
              "('PR1', 'Distribuidora Andina', 'NA')");
    datos.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Impuesto\", \"Costo actual\", "
              "\"Cantidad máxima\") VALUES ('P1', 'P', 'TORNILLO 3/8', 25, 12.5, 1000)");
  }

  // Returns a new document with its tables open and its printing connected, owned by the caller.
  // The connection is made here, before any save, because a document saved without it would have
  // no print object to call.
  template <class T>
  std::unique_ptr<T> Documento() {
    auto c = std::make_unique<T>();
    EXPECT_TRUE(c->AbrirTablas(datos.Carpeta()));
    c->NuevoDocumento();
    ConectarImpresion(*c);
    return c;
  }
  // Adds one line of P1 at 12.5 each, so the amount follows from the quantity: 8 gives 100.00.
  static void Linea(TCompras &c, double cantidad) {
    TInventarioItemCompra &l = c.AgregarLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(cantidad);
    l.AsignarPrecio(12.5);
  }
  // Pays in cash and saves. A failed print is read from ErrorImpresion, apart from the exception
  // check on the save. The fatal assertion leaves just this helper, so the calling test goes on
  // after it fails.
  static void Registrar(TCompras &c) {
    tarsel_test::PagarEnEfectivo(c);
    ASSERT_NO_THROW(c.Registrar());
    EXPECT_TRUE(c.ErrorImpresion.isEmpty()) << c.ErrorImpresion.toStdString();
  }
  // Reads the folder anew at each call, so a list taken before a save must be taken again after
  // it. The tests expect the newest print at the last index.
  QStringList Pdfs() const { return tarsel_test::PdfsDe(QDir(dir.path()).filePath("pdf")); }

  DatosMaestros datos;
  QTemporaryDir dir;
  TContextoInstalado contexto;
  // Filled in SetUp and kept as a member so that the printer setting lasts for the whole test.
  // Declared after dir, it is destroyed before the folder it points into.
  std::unique_ptr<tarsel_test::ScopedEnv> impresoras;
  tarsel_test::ScriptedDialogs cajas;
};

// The PDF folder is not emptied between documents, so the expected counts accumulate: 2 after the
// invoice, then 3, 4 and 5, and still 5 after the pending note.
TEST_F(ImpresionCompras, EachPurchaseDocumentPrintsOnItsOwnFormatAfterItsSave) {
  // Written before the document is created, since the copies are already expected in it before
  // anything else is done.
  plat::IniFile::Write(datos.Control(), QString::fromUtf8("Configuración"), "Copias_FacturaC", "2");
  auto f = Documento<TFacturaCompra>();
  EXPECT_EQ(f->Copias, 2);
  f->AsignarProveedor("PR1");
  f->AsignarNumeroProveedor("A-501");
  Linea(*f, 8);
  Registrar(*f);
  QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 2);  // two copies, each a print of its own
  const QString factura = TextoPdf(pdfs[0]);
  EXPECT_TRUE(factura.contains("A-501")) << factura.toStdString();
  EXPECT_TRUE(factura.contains("Distribuidora Andina")) << factura.toStdString();
  EXPECT_TRUE(factura.contains("TORNILLO 3/8")) << factura.toStdString();
  EXPECT_TRUE(factura.contains("100.00")) << factura.toStdString();
  // When this variable names a folder, the first invoice page is also kept there for viewing.
  // QFile::copy does not overwrite, so an earlier file of that name stays.
  const QString paginas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!paginas.isEmpty()) QFile::copy(pdfs[0], QDir(paginas).filePath("factura_compra.pdf"));

  auto d = Documento<TDevolucionCompra>();
  // The source invoice is found by number, type and provider together, and must have been saved
  // above for the load to succeed.
  d->DocumentoDeCarga = "A-501";
  d->TipoDocumentoDeCarga = FCM;
  d->IDProveedorDeCarga = "PR1";
  ASSERT_TRUE(d->CargarDocumento());
  // Returns 3 of the 8 units bought, and 3 x 12.5 is the 37.50 looked for on the page.
  d->Lineas[0].AsignarCantidad(3);
  Registrar(*d);
  pdfs = Pdfs();
  // One more file, not two: the copies set for the invoice do not apply to the return.
  ASSERT_EQ(pdfs.size(), 3);
  const QString devolucion = TextoPdf(pdfs[2]);
  EXPECT_TRUE(devolucion.contains(d->Numero)) << devolucion.toStdString();
  EXPECT_TRUE(devolucion.contains("37.50")) << devolucion.toStdString();

  auto o = Documento<TOrdenDeCompra>();
  o->AsignarProveedor("PR1");
  Linea(*o, 2);
  Registrar(*o);
  pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 4);
  EXPECT_TRUE(TextoPdf(pdfs[3]).contains(o->Numero)) << TextoPdf(pdfs[3]).toStdString();

  auto n = Documento<TNotaEntregaCompra>();
  n->AsignarProveedor("PR1");
  n->AsignarNumeroProveedor("NE-77");
  Linea(*n, 4);
  Registrar(*n);
  pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 5);
  EXPECT_TRUE(TextoPdf(pdfs[4]).contains("NE-77")) << TextoPdf(pdfs[4]).toStdString();

  // A pending save prints nothing.
  auto p = Documento<TNotaEntregaCompra>();
  p->AsignarProveedor("PR1");
  p->AsignarNumeroProveedor("NE-78");
  Linea(*p, 1);
  ASSERT_NO_THROW(p->RegistrarPendiente());
  EXPECT_EQ(Pdfs().size(), 5);
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
}

TEST_F(ImpresionCompras, TheLastInvoiceOfTheUserIsPrintedAgainOnce) {
  plat::IniFile::Write(datos.Control(), QString::fromUtf8("Configuración"), "Copias_FacturaC", "3");
  {
    // The inner scope destroys the saved invoice before the next one is created, so the reprint
    // cannot draw on that object's state.
    auto f = Documento<TFacturaCompra>();
    f->AsignarProveedor("PR1");
    f->AsignarNumeroProveedor("A-502");
    Linea(*f, 1);
    Registrar(*f);
  }
  ASSERT_EQ(Pdfs().size(), 3);
  auto otra = Documento<TFacturaCompra>();
  ASSERT_TRUE(otra->PermiteReimprimirDocumento());
  ASSERT_TRUE(otra->Reimprimir());
  const QStringList pdfs = Pdfs();
  // The three copies of the save plus one: the reprint ignores the configured number of copies.
  ASSERT_EQ(pdfs.size(), 4);
  EXPECT_TRUE(TextoPdf(pdfs[3]).contains("A-502")) << TextoPdf(pdfs[3]).toStdString();
  // Nothing saved yet by this user in another class: nothing to print again.
  auto orden = Documento<TOrdenDeCompra>();
  EXPECT_FALSE(orden->Reimprimir());
}

// A delivery note as a shop receives one at the largest total a document keeps: 25 lines of a
// product whose description (44 characters) stands on one line of the page's column, from a
// provider whose address takes four lines there, saved and printed by its print container on
// "NOTENTC" marked for text mode in the format editor, with the emulations a new installation
// writes. Its page is one page, and so is its sheet: every row on it with its description whole.
TEST_F(ImpresionCompras, ADeliveryNoteThatItsPageHoldsPrintsOnOneSheetInTextMode) {
  const QString descripcion = QStringLiteral("Cemento gris Portland tipo I saco de 42.5 kg");
  datos.Sql("UPDATE \"TBPROVEE\" SET \"Nombre\" = 'Distribuidora Nacional de Tornillos y Herrajes C.A', "
            "\"Dirección\" = 'Calle 5 con Av. Bolívar, Edificio Tarsel, Piso 3, Ofic. 12, Mérida, Sector Centro, "
            "frente a la plaza' WHERE \"Id\" = 'PR1'");
  datos.Sql(QStringLiteral("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Impuesto\", \"Costo actual\", "
                           "\"Cantidad máxima\") VALUES ('CEM42', 'P', '%1', 0, 1, 1000)").arg(descripcion));
  // The emulations go into the control file first, because the loop below reads them back from it
  // to interpret the printed bytes.
  ASSERT_TRUE(InstalarEmulacionesPredeterminadas(datos.Control()));
  // 25 x 39,999,999,999.99 = 999,999,999,999.75, untaxed.
  const auto nota = [&](const QString &numero) {
    // Each call saves and prints a complete note, so the same content goes first to the PDF
    // printer and then to the raw one under a different number.
    auto n = Documento<TNotaEntregaCompra>();
    n->AsignarProveedor("PR1");
    n->AsignarNumeroProveedor(numero);
    for (int i = 0; i < 25; ++i) {
      TInventarioItemCompra &l = n->AgregarLinea();
      l.AsignarCodigo("CEM42");
      l.AsignarCantidad(1);
      l.AsignarPrecio(39999999999.99);
    }
    Registrar(*n);
    return n;
  };
  nota("NE-90");
  const QStringList pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1);
  const QString pagina = TextoPdf(pdfs[0]);
  EXPECT_EQ(pagina.count(QLatin1Char('\f')), 1) << pagina.toStdString();  // one page
  EXPECT_EQ(pagina.count(descripcion), 25) << pagina.toStdString();
  EXPECT_TRUE(pagina.contains("999,999,999,999.75")) << pagina.toStdString();

  for (const char *emulacion : {"IBM Proprinter", "Epson LX"}) {
    SCOPED_TRACE(emulacion);
    auto formato = CargarModeloFormato(8120, nullptr, contexto->RutaReportes);
    ASSERT_TRUE(formato && formato->Hoja());
    // Text mode and emulation are set on the sheet and on the builder, then the format is built
    // and saved before the next note prints, so that its print finds the changed format.
    formato->Hoja()->ModoTexto = true;
    formato->Hoja()->Emulacion = QString::fromLatin1(emulacion);
    TConstructorFormato c(formato.get(), datos.Carpeta());
    c.ModoTexto = true;
    c.Emulacion = QString::fromLatin1(emulacion);
    ASSERT_TRUE(c.ConstruirReporte());
    ASSERT_TRUE(c.Grabar());
    const QString crudo = QDir(dir.path()).filePath("matriz.prn");
    // Removes the output of the previous pass, so the rows counted below come from this emulation
    // alone.
    QFile::remove(crudo);
    // Replaces the PDF printer with one that writes raw bytes to the file, for this pass of the
    // loop only.
    tarsel_test::ScopedEnv matriz("TARSEL_IMPRESORAS", QStringLiteral("Matriz=raw:%1").arg(crudo));
    // The first three letters keep the numbers distinct for the one provider: NE-91-IBM and
    // NE-91-Eps.
    nota(QStringLiteral("NE-91-%1").arg(QString::fromLatin1(emulacion).left(3)));
    QFile f(crudo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QFile control(datos.Control());
    ASSERT_TRUE(control.open(QIODevice::ReadOnly));
    const tarsel_test::Hojas hojas = tarsel_test::HojasImpresas(
        f.readAll(), tarsel_test::Emulacion(QString::fromUtf8(control.readAll()), QString::fromLatin1(emulacion)));
    EXPECT_EQ(hojas.size(), 1) << tarsel_test::Dibujo(hojas).toStdString();
    // Counts rows holding the entire description, so one cut short or split over two rows is
    // missed and the total falls below 25.
    int enteras = 0;
    for (const QList<tarsel_test::Renglon> &hoja : hojas)
      for (const tarsel_test::Renglon &r : hoja) enteras += r.Texto().contains(descripcion);
    EXPECT_EQ(enteras, 25) << tarsel_test::Dibujo(hojas).toStdString();
  }
}

}  // namespace
