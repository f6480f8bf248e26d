// The print formats' layouts: every format builds, saves, loads back, binds by the names the document
// binder looks for, and prints a small document through the engine.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

#include "printing/campo_sistema.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/data/data.h"
#include "platform/report/datasource.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "platform/report/sink.h"
#include "printing/catalogo_formatos.h"
#include "printing/constructor_formato.h"
#include "printing/modelo_formato.h"

namespace {

// The tables of the eleven formats, with one document of each kind the formats print.
void CrearDocumentos(const QString &carpeta) {
  // The number is the schema id that tells the table creator what to build; the helpers below
  // reopen the tables by name. TRSERIAL, TRIVPART and TRSERPARTES are created but get no records,
  // so the layouts that name them open them empty.
  const QList<std::pair<const char *, int>> tablas = {
      {"TRVTAS", 3470}, {"TRIVTAS", 3550}, {"TRTVTAS", 3620}, {"TRTIVTAS", 3700}, {"TRCMPS", 3780},
      {"TRICMPS", 3850}, {"TRTCMPS", 3900}, {"TRTICMPS", 3965}, {"TRSERIAL", 4068}, {"TRIVPART", 6555},
      {"TRSERPARTES", 6580}};
  for (const auto &[nombre, numero] : tablas) {
    plat::Table t;
    t.setFolder(carpeta);
    CrearTablaDesdeEsquema(t, numero, false);
  }
  // Appends one header record. Sales documents name the other party in "Cliente" and purchases in
  // "Proveedor", so the field name comes in as campoParte.
  auto cabecera = [&](const char *tabla, const char *tipo, const char *parte, const char *campoParte) {
    plat::Table t(carpeta, tabla);
    t.open();
    t.append();
    t.field("Documento").setString("0000000042");
    t.field("Tipo documento").setString(tipo);
    t.field(campoParte).setString(parte);
    t.field(QString::fromUtf8("Emisión")).setDate(QDate(2026, 12, 14));
    t.field("Vencimiento").setDate(QDate(2027, 1, 13));
    t.field(QString::fromUtf8("Dirección")).setString(QString::fromUtf8("Av. Bolívar 12, Valencia"));
    t.field("R.I.F.").setString("J-12345678-9");
    // The amounts agree with the two item lines: 1 x 1000 + 2 x 117.25 = 1234.50, plus 148.14 of
    // tax gives 1382.64. Change one and the others must follow, as must the totals the tests
    // search for.
    t.field("Total Factura").setFloat(1234.5);
    t.field("Impuesto").setFloat(148.14);
    t.field(QString::fromUtf8("Total Operación")).setFloat(1382.64);
    t.field("Contado").setFloat(1382.64);
    t.post();
  };
  // Appends the item lines of the header with the same number and type. precio is the name of the
  // unit price field, "Precio" in sales and "Costo" in purchases; compra also fills "Proveedor",
  // with the same P001 the purchase headers carry.
  auto lineas = [&](const char *tabla, const char *tipo, const char *precio, bool compra) {
    plat::Table t(carpeta, tabla);
    t.open();
    const QList<std::tuple<const char *, const char *, double, double>> l = {
        {"IMP-01", "Impresora matricial de 24 agujas", 1, 1000}, {"CAB-02", "Cable paralelo", 2, 117.25}};
    int orden = 1;
    for (const auto &[codigo, descripcion, cantidad, valor] : l) {
      t.append();
      t.field("Documento").setString("0000000042");
      t.field("Tipo documento").setString(tipo);
      if (compra) t.field("Proveedor").setString("P001");
      t.field("Orden").setInteger(orden++);
      t.field("Id Producto").setString(codigo);
      t.field(QString::fromUtf8("Descripción")).setString(QString::fromUtf8(descripcion));
      t.field("Cantidad").setFloat(cantidad);
      t.field(precio).setFloat(valor);
      t.field("Total").setFloat(cantidad * valor);
      t.post();
    }
  };
  cabecera("TRVTAS", "FCN", "C001", "Cliente");
  {
    // The shared helper leaves out "Nombre Cliente", so the sales header is reopened to add it.
    // The table holds a single record, so first() lands on the right one.
    plat::Table t(carpeta, "TRVTAS");
    t.open();
    t.first();
    t.edit();
    t.field("Nombre Cliente").setString(QString::fromUtf8("Papelería El Cóndor, C.A."));
    t.post();
  }
  lineas("TRIVTAS", "FCN", "Precio", false);
  cabecera("TRTVTAS", "PVT", "C001", "Cliente");
  lineas("TRTIVTAS", "PVT", "Precio", false);
  cabecera("TRCMPS", "FCM", "P001", "Proveedor");
  lineas("TRICMPS", "FCM", "Costo", true);
  cabecera("TRTCMPS", "ODC", "P001", "Proveedor");
  lineas("TRTICMPS", "ODC", "Costo", true);
}

// What the document binder looks for in a layout of each print kind.
struct Enlace {
  int id;
  int tipo;  // print kind
  // Order matters here: the first name is the header's data set and the second the item lines'
  // one. The tests use positions 0 and 1 to check the report's main data set, the Items band and
  // the master link between the two.
  QStringList conjuntos;
  QStringList bandas;
  // These must be found as rpt::Label; a control of another class under the same name fails the
  // check.
  QStringList etiquetas;
};

// The bands that all the formats share; the kinds that print serials or parts add theirs to this
// list in Enlaces().
const QStringList kBandasDocumento = {"Encabezado", "Detalle", "Items", "PiePagina", "SubTotal"};

// One entry per format, with the catalogue id first. Two ids, 8180 and 8200, share print kind 9,
// so the id and not the kind identifies a format.
QList<Enlace> Enlaces() {
  const QStringList ventas = {"TRVTAS_Tabla", "TRIVTAS_Tabla", "TRSERIAL_Tabla", "TRIVPART_Tabla", "TRSERPARTES_Tabla"};
  const QStringList partes = kBandasDocumento + QStringList{"Seriales", "PartesItem", "SerialesPartes"};
  const QStringList compras = {"TRCMPS_Tabla", "TRICMPS_Tabla", "TRSERIAL_Tabla"};
  const QStringList tcompras = {"TRTCMPS_Tabla", "TRTICMPS_Tabla", "TRSERIAL_Tabla"};
  return {
      {8000, 1, ventas, partes, {"NumeroSeriales"}},
      {8160, 1, ventas, partes, {"NumeroSeriales"}},
      {8060, 2, ventas, partes, {"NumeroSeriales"}},
      {8020, 3, {"TRTVTAS_Tabla", "TRTIVTAS_Tabla", "TRIVPART_Tabla"}, kBandasDocumento + QStringList{"PartesItem"}, {}},
      {8040, 4, {"TRTVTAS_Tabla", "TRTIVTAS_Tabla", "TRSERIAL_Tabla", "TRIVPART_Tabla", "TRSERPARTES_Tabla"}, partes,
       {"NumeroSeriales"}},
      {8080, 5, compras, kBandasDocumento + QStringList{"Seriales"}, {"NumeroSeriales"}},
      {8140, 6, compras, kBandasDocumento + QStringList{"Seriales"}, {"NumeroSeriales"}},
      {8100, 7, {"TRTCMPS_Tabla", "TRTICMPS_Tabla"}, kBandasDocumento, {}},
      {8120, 8, tcompras, kBandasDocumento + QStringList{"Seriales"}, {"NumeroSeriales"}},
      {8180, 9, ventas, partes, {"NumeroSeriales"}},
      {8200, 9, ventas, partes, {"NumeroSeriales"}},
  };
}

// The catalogue entry is a text separated by semicolons whose first piece is the format's code.
// That code is also the base name of the layout file, as in FACTURAV.QR2.
QString Codigo(int id) { return CatalogoFormatos(id).section(';', 0, 0); }

// The data tables are built once and shared, as the tests only read them. The layouts go to a
// folder of the fixture object, which GoogleTest creates anew for each test, so no test finds
// files another one wrote.
class FormatosImpresion : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    datos_ = new QTemporaryDir;
    CrearDocumentos(datos_->path());
  }
  // Deleting the QTemporaryDir also removes its folder and the tables in it, which is why it is
  // held by pointer and not left to static destruction.
  static void TearDownTestSuite() {
    delete datos_;
    datos_ = nullptr;
  }
  static QTemporaryDir *datos_;
  QTemporaryDir reportes;
};
QTemporaryDir *FormatosImpresion::datos_ = nullptr;

// Flattens the rendered pages into their texts, in page order, leaving out every other kind of
// primitive.
QStringList Textos(const rpt::RenderedReport &r) {
  QStringList l;
  for (const rpt::Page &p : r.pages)
    for (const rpt::Primitive &x : p.items)
      if (x.kind == rpt::Primitive::Kind::Text) l << x.text;
  return l;
}

TEST_F(FormatosImpresion, CadaFormatoSeConstruyeCargaEnlazaEImprime) {
  const QString salida = qEnvironmentVariable("TARSEL_PDF_FORMATOS");  // to look at the pages
  for (const Enlace &e : Enlaces()) {
    const QString codigo = Codigo(e.id);
    SCOPED_TRACE(codigo.toStdString());
    QString error;
    ASSERT_TRUE(ConstruirFormatoPredeterminado(e.id, reportes.path(), datos_->path(), &error)) << qPrintable(error);

    // The file loads, with the print settings the builder writes.
    rpt::Report r;
    QByteArray bloque;
    // The loader hands the print settings block to the callback, apart from the report itself, so
    // it is copied out for the checks below.
    ASSERT_TRUE(rpt::LayoutFile::load(reportes.filePath(codigo + ".QR2"), r,
                                      [&](const QByteArray &b) { bloque = b; }));
    // This has to stop the test on failure, because the checks that follow index into the block up
    // to byte 263. A 4-byte little-endian integer comes first, and the other offsets are written
    // as 4 plus the position after it.
    ASSERT_EQ(bloque.size(), 304);
    EXPECT_EQ(qFromLittleEndian<qint32>(bloque.constData()), 17);
    EXPECT_EQ(bloque[4], 'W');
    EXPECT_EQ(bloque[4 + 1], 0);      // no printer name
    EXPECT_EQ(bloque[4 + 257], 0);    // no print dialog
    EXPECT_EQ(bloque[4 + 258], 0);    // not in text mode
    EXPECT_EQ(bloque[4 + 259], 0);    // no emulation

    // Everything the binder looks for in this print kind is there, by name.
    for (const QString &n : e.conjuntos) EXPECT_TRUE(r.findDataSet(n)) << qPrintable(n);
    for (const QString &n : e.bandas) EXPECT_TRUE(r.findBand(n)) << qPrintable(n);
    for (const QString &n : e.etiquetas) EXPECT_TRUE(dynamic_cast<rpt::Label *>(r.findControl(n))) << qPrintable(n);
    EXPECT_EQ(r.findBand("Items")->type, rpt::BandType::SubDetail);
    EXPECT_EQ(r.findBand("Items")->dataSet, e.conjuntos[1]);
    EXPECT_EQ(r.findBand("PiePagina")->type, rpt::BandType::Child);
    EXPECT_EQ(r.findBand("PiePagina")->parentBand, "SubTotal");
    EXPECT_EQ(r.findBand("SubTotal")->type, rpt::BandType::PageFooter);
    EXPECT_EQ(r.findBand("Detalle")->type, rpt::BandType::Detail);
    EXPECT_TRUE(r.findBand("Detalle")->forceNewPage);
    // The expression sits in the SubTotal band but has Items as its master, so its band and its
    // master are checked separately.
    auto *sub = dynamic_cast<rpt::Expr *>(r.findControl("iSubTotal1"));
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->band()->name, "SubTotal");
    EXPECT_EQ(sub->master, "Items");
    EXPECT_EQ(r.dataSetName, e.conjuntos[0]);
    EXPECT_EQ(r.findDataSet(e.conjuntos[1])->masterSource, e.conjuntos[0]);
    if (e.tipo == 9) {
      EXPECT_EQ(r.page.sheetMillimetres(), QSizeF(70, 139));
    } else {
      EXPECT_EQ(r.page.paper, rpt::PaperSize::Letter);
    }

    // A small document walks through the engine onto a page.
    r.vocabulary = VocabularioTarsel([](const QString &clave) {
      return clave == "Nombre" ? QStringLiteral("Comercial Tarsel, C.A.") : QString();
    });
    // The data sets are opened from the test's folder before rendering, since the engine walks
    // their records to produce the pages.
    r.openDataSets(datos_->path());
    const rpt::RenderedReport hojas = rpt::Render(r);
    ASSERT_GE(hojas.pages.size(), 1);
    const QString todo = Textos(hojas).join('\n');
    EXPECT_TRUE(todo.contains("0000000042")) << qPrintable(todo);
    EXPECT_TRUE(todo.contains("IMP-01")) << qPrintable(todo);
    // The first item is 1 x 1000, so its price and its total both print like this, with a
    // thousands separator and two decimals.
    EXPECT_TRUE(todo.contains("1,000.00")) << qPrintable(todo);
    EXPECT_TRUE(todo.contains("Comercial Tarsel, C.A.")) << qPrintable(todo);
    EXPECT_TRUE(todo.contains("1,382.64")) << qPrintable(todo);  // the footer's total
    // Without the environment variable the PDF goes to the fixture's folder and disappears with
    // it; with the variable set it stays in the folder named there.
    const QString pdf = QDir(salida.isEmpty() ? reportes.path() : salida).filePath(codigo + ".pdf");
    rpt::PdfSink sink(pdf);
    EXPECT_TRUE(rpt::SendPages(hojas, sink, {})) << qPrintable(sink.errorText());
    EXPECT_GT(QFile(pdf).size(), 1000);
  }
}

TEST_F(FormatosImpresion, LaVistaPreviaMuestraTextosDeMuestraSinDatos) {
  // The builder receives a plain pointer to the model, so f is declared first and outlives c.
  auto f = CargarModeloFormato(8000, nullptr, reportes.path());
  OrdenarPorCeldas(*f);
  TConstructorFormato c(f.get(), datos_->path());
  c.Titulo = "Factura de Venta";
  const rpt::RenderedReport r = c.RenderizarMuestra();
  ASSERT_EQ(r.pages.size(), 1);
  const QStringList t = Textos(r);
  EXPECT_TRUE(t.contains("XXXXXXXXXXXX")) << qPrintable(t.join('|'));  // "Documento" is text of 10
  EXPECT_TRUE(t.contains("XX/XX/XXXX"));                               // "Emisión"
  EXPECT_TRUE(t.contains("9,999.99"));                                 // the footer's amounts
  EXPECT_TRUE(t.contains("Xxxx"));                                     // the serials label
  EXPECT_TRUE(t.contains(QString::fromUtf8("Emisión")));               // titles print as they are
  // The texts are joined so that the number would also be found inside a longer text; contains()
  // on the list, as used above, matches whole entries only.
  EXPECT_FALSE(t.join('|').contains("0000000042"));                    // no data
  // The data come back after the preview, and no sample handler stays behind.
  EXPECT_EQ(c.Reporte().dataSetName, "TRVTAS_Tabla");
  EXPECT_FALSE(c.Reporte().needData);
  for (rpt::Control *x : c.Reporte().allControls()) {
    auto *tx = dynamic_cast<rpt::TextControl *>(x);
    // Controls that are not text controls have no such handler to check and pass through the null
    // test.
    EXPECT_TRUE(!tx || !tx->onPrint);
  }
}

// A long company name through every format as a new installation writes it: every text stays
// within the page's printable width, and the name prints whole there, on more lines where one
// is not enough (the point-of-sale ticket is 57 mm wide between its margins).
TEST_F(FormatosImpresion, UnNombreDeEmpresaLargoCabeEnElAnchoImprimible) {
  const QString nombre = QStringLiteral("COMERCIALIZADORA TARSEL DEL ORIENTE");
  const QString salida = qEnvironmentVariable("TARSEL_PDF_FORMATOS");  // to look at the pages
  for (const Enlace &e : Enlaces()) {
    const QString codigo = Codigo(e.id);
    SCOPED_TRACE(codigo.toStdString());
    ASSERT_TRUE(ConstruirFormatoPredeterminado(e.id, reportes.path(), datos_->path()));
    rpt::Report r;
    ASSERT_TRUE(rpt::LayoutFile::load(reportes.filePath(codigo + ".QR2"), r, [](const QByteArray &) {}));
    r.vocabulary = VocabularioTarsel([&](const QString &clave) { return clave == "Nombre" ? nombre : QString(); });
    r.openDataSets(datos_->path());
    const rpt::RenderedReport hojas = rpt::Render(r);
    ASSERT_GE(hojas.pages.size(), 1);
    const double px = rpt::RenderedReport::kPixelsPerMm;
    // Margins are in millimetres and the rendered rectangles in pixels, so both limits are
    // converted. On the 70 mm ticket, the margins take 13 mm together and leave the 57 mm between
    // them.
    const double izquierda = hojas.page.leftMargin * px;
    const double derecha = hojas.sheet.width() - hojas.page.rightMargin * px;
    int empresa = 0;
    for (const rpt::Page &p : hojas.pages)
      for (const rpt::Primitive &x : p.items) {
        // Blank texts leave nothing visible on the page, so their boxes are not held to the
        // margins.
        if (x.kind != rpt::Primitive::Kind::Text || x.text.trimmed().isEmpty()) continue;
        // The half pixel here and below absorbs rounding in the conversion to pixels.
        EXPECT_GE(x.rect.left(), izquierda - 0.5) << x.name.toStdString() << " \"" << x.text.toStdString() << "\"";
        EXPECT_LE(x.rect.right(), derecha + 0.5) << x.name.toStdString() << " \"" << x.text.toStdString()
                                                 << "\" ends at " << x.rect.right() << ", the printable width at " << derecha;
        // A wrapped text is still one primitive that carries the full string, so an exact match
        // finds it whether it takes one line or several.
        if (x.text != nombre) continue;
        ++empresa;
        // Whole: on one line as wide as its box, or wrapped in a box as tall as its lines.
        if (x.wordWrap) {
          // Wrapping breaks at spaces, so each word must fit on a line by itself; the longest here
          // is COMERCIALIZADORA.
          for (const QString &palabra : nombre.split(' '))
            EXPECT_LE(rpt::TextWidth(x.font, palabra), x.rect.width() + 0.5) << palabra.toStdString();
          // The width of the whole name over the width of the box, rounded up, gives the lines
          // needed: a name 1.4 boxes wide needs 2. The box must then be about that many line
          // spacings tall, with a tenth of leeway.
          const double lineas = std::ceil(rpt::TextWidth(x.font, nombre) / x.rect.width());
          EXPECT_GE(x.rect.height() + 0.5, lineas * rpt::TextLineSpacing(x.font) * 0.9) << x.rect.height();
        } else {
          EXPECT_LE(rpt::TextWidth(x.font, nombre), x.rect.width() + 0.5);
        }
      }
    EXPECT_EQ(empresa, hojas.pages.size());  // in each page's header
    if (!salida.isEmpty()) {
      // The suffix keeps this PDF from overwriting the one the first test writes for the same
      // format in that folder.
      rpt::PdfSink sink(QDir(salida).filePath(codigo + "-empresa.pdf"));
      EXPECT_TRUE(rpt::SendPages(hojas, sink, {})) << qPrintable(sink.errorText());
    }
  }
}

TEST_F(FormatosImpresion, LosFormatosPredeterminadosNoTocanLoQueYaEsta) {
  // The content is plain text and not a layout, so it is the presence of the file that must make
  // the builder leave it alone. The inner block closes the file, and so flushes it, before the
  // formats are created.
  const QString propio = reportes.filePath("FACTURAV.QR2");
  {
    QFile f(propio);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("el diseño del usuario");
  }
  QStringList errores;
  const QStringList escritos = CrearFormatosPredeterminados(reportes.path(), datos_->path(), &errores);
  EXPECT_TRUE(errores.isEmpty()) << qPrintable(errores.join('\n'));
  // Eleven formats less the one already in the folder. The returned list holds codes without the
  // extension.
  EXPECT_EQ(escritos.size(), 10);
  EXPECT_FALSE(escritos.contains("FACTURAV"));
  QFile f(propio);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("el diseño del usuario"));
  // By now every format has its file, so a second run has nothing to write.
  EXPECT_TRUE(CrearFormatosPredeterminados(reportes.path(), datos_->path()).isEmpty());
}

}  // namespace
