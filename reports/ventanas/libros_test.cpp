// The sales and purchases books over a few fiscal-book rows: which rows each book keeps, the
// period and code ranges, the totals, and both printed to PDF through their window.
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "printing/ventanas/formulario_reporte.h"
#include "reports/librosisv.h"
#include "reports/ventanas/modulo_reportes.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"

namespace {

using tarsel_test::TImpresoraPdfPrueba;

using Textos = QList<QPair<QString, QString>>;

// Each test gets a fresh temporary folder with its own tables and layouts, so rows or layout edits
// made in one test never reach another. Ejecutar() leaves the report and its binder in members
// after rendering, which is why a test can still read enlace->Totales once it has the pages. Tests
// that go through a window don't use those two members and leave them null.
class Libros : public ::testing::Test {
 protected:
  // The paths are set first because the tables, the layouts and later Layout() all depend on them.
  // The rows come last, since Fila() opens a table that the schema loop must already have created.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    contexto->RutaDatos = dir.filePath("Datos");
    contexto->RutaReportes = dir.filePath("Reportes");
    QDir().mkpath(contexto->RutaDatos);
    for (int n : {2935, 3091, 4010}) {
      plat::Table t;
      t.setFolder(contexto->RutaDatos);
      CrearTablaDesdeEsquema(t, n, false);
    }
    InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
    FijarSistemaImpresoras(&impresoras);
    RegistrarReportes();
    // The working month is March 2026. Rows out of date order, in and out of the month.
    Fila("0000000003", "FAC", "VTA", QDate(2026, 3, 20), "C02", "Abastos La Fe", 1160, 1000, 160, 0, 0);
    Fila("0000000001", "FAC", "VTA", QDate(2026, 3, 2), "C01", "Zapatería Bolívar", 580, 500, 80, 0, 0);
    Fila("0000000002", "NDB", "CXC", QDate(2026, 3, 10), "C01", "Zapatería Bolívar", 116, 0, 0, 100, 16);
    Fila("0000000009", "FAC", "VTA", QDate(2026, 2, 27), "C01", "Zapatería Bolívar", 232, 200, 32, 0, 0);
    // This row has 999 in every amount, so if either book let it in, the totals would show it at
    // once. CAJ is neither VTA nor CXC, so Fila() writes its amounts to the purchase columns.
    Fila("0000000004", "ING", "CAJ", QDate(2026, 3, 11), "C01", "Caja", 999, 999, 999, 999, 999);
    Fila("A-77", "FCM", "CMP", QDate(2026, 3, 5), "P01", "Suministros Orinoco", 2320, 2000, 320, 0, 0);
    Fila("B-12", "NCR", "CXP", QDate(2026, 3, 25), "P02", "Papelera Nacional", 58, 0, 0, 50, 8);
  }
  // The binder goes before the report it was bound to, and the data sets are closed before the
  // folder's database is released. The printer system is set back to null because it points at a
  // member that dies with the fixture. The test on reporte covers tests that never called
  // Ejecutar().
  void TearDown() override {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
    FijarSistemaImpresoras(nullptr);
    plat::Database::Release(contexto->RutaDatos);
  }
  // Sales rows carry taxpayer / non-taxpayer amounts, purchase rows national / imported ones.
  void Fila(const QString &doc, const QString &tipo, const QString &sub, const QDate &fecha, const QString &id,
            const QString &nombre, double total, double base1, double imp1, double base2, double imp2) {
    plat::Table t(contexto->RutaDatos, "TRLIBROS");
    t.open();
    t.append();
    t.field("Documento").setString(doc);
    t.field("Tipo documento").setString(tipo);
    t.field("Sub sistema").setString(sub);
    t.field("Fecha").setDate(fecha);
    t.field("Id").setString(id);
    t.field("Nombre").setString(nombre);
    t.field("Total con impuesto").setFloat(total);
    // The subsystem alone picks the columns: VTA and CXC fill the taxpayer pair with base1 and
    // imp1 and the non-taxpayer pair with base2 and imp2. Any other value fills the national and
    // imported pairs instead.
    const bool venta = sub == "VTA" || sub == "CXC";
    t.field(venta ? "Base imp. contribuyente" : "Base imp. p. nacional").setFloat(base1);
    t.field(venta ? "Impuesto contribuyente" : "Impuesto p. nacional").setFloat(imp1);
    t.field(venta ? "Base imp. no contrib." : "Base imp. p. importación").setFloat(base2);
    t.field(venta ? "Impuesto no contrib." : "Impuesto p. importación").setFloat(imp2);
    t.post();
  }
  // This is the installed copy inside the temporary folder, the same file Ejecutar() loads, so a
  // test can save a changed layout here and then run it.
  static QString Layout(int tipo) {
    return QDir(Contexto().RutaReportes).filePath(CodigoReporte(TLibrosISV::IdCatalogo(tipo)) + ".QR2");
  }
  // Runs a book without its window: load the layout, open its data sets, bind, filter, render. The
  // checks are EXPECT because gtest's ASSERT macros return without a value and can't be used in a
  // method that returns a report. An empty ajustar leaves the filter at its defaults.
  rpt::RenderedReport Ejecutar(int tipo, const std::function<void(TFiltroReporte &)> &ajustar = {}) {
    // The previous run is taken down in the same order as in TearDown(), binder first, so that
    // several calls in one test don't overlap.
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte = std::make_unique<rpt::Report>();
    EXPECT_TRUE(rpt::LayoutFile::load(Layout(tipo), *reporte));
    reporte->openDataSets(contexto->RutaDatos);
    reporte->vocabulary = VocabularioTarsel();
    enlace = std::make_unique<TLibrosISV>(tipo);
    EXPECT_TRUE(enlace->Enlazar(*reporte));
    // The filter starts from the working date, which the member fecha holds at 15 March 2026. That
    // is why a run with no adjustment covers 01/03/2026 to 31/03/2026, whatever day the test is
    // run.
    TFiltroReporte filtro(TLibrosISV::Descripcion(tipo), FechaDeTrabajo().date());
    if (ajustar) ajustar(filtro);
    enlace->AplicarFiltro(filtro);
    return rpt::Render(*reporte);
  }
  static QStringList De(const rpt::RenderedReport &out, const QString &nombre) {
    return tarsel_test::TextosDe(out, nombre);
  }

  QTemporaryDir dir;
  TContextoInstalado contexto;
  // Being a member, this takes effect before SetUp() runs and lasts until the fixture is
  // destroyed.
  tarsel_test::ScopedEnv fecha{"TARSEL_FECHA", "2026-03-15T10:00:00"};
  TImpresoraPdfPrueba impresoras;
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TLibrosISV> enlace;
};

// Both books at their widest: the longest name the table holds and amounts of up to
// 999,999,999,999.99, a negative one among them. Every name prints whole (wrapped as tall as its
// lines), every amount whole within its box (sign included), no text over another, all inside
// the paper.
TEST_F(Libros, LosNombresYMontosMasAnchosSeImprimenEnteros) {
  plat::Table libros(contexto->RutaDatos, "TRLIBROS");
  libros.open();
  // The length is read from the table itself, so the test follows the schema if the field is made
  // wider.
  const int largo = libros.field("Nombre").size();
  libros.close();
  QString nombre;
  // Adds words in a cycle of six until the field length is reached, then cuts to it. The trim
  // matters when the cut falls just after a space: the text compared later must not end in one.
  for (int i = 0; nombre.size() < largo; ++i)
    nombre += (nombre.isEmpty() ? QString() : QStringLiteral(" ")) +
              QStringList{"Distribuidora", "Comercial", "Internacional", "de", "Repuestos", "Occidente"}[i % 6];
  nombre = nombre.left(largo).trimmed();
  // The parts add up to the total: 862,068,965,517.23 + 137,931,034,482.76 = 999,999,999,999.99.
  // The same amounts in the purchase row push that book's total to 1,000,000,002,377.99 with the
  // 2,378 already there, so a total needs more room than the widest row.
  Fila("0000000011", "FAC", "VTA", QDate(2026, 3, 3), "C09", nombre, 999999999999.99, 862068965517.23,
       137931034482.76, 0, 0);
  // The negative amounts go in the second pair of columns, -9,578,582,258.53 and
  // -1,532,573,161.36, so the first row tests one pair at its widest and this row tests the sign
  // in the other.
  Fila("0000000012", "NCR", "CXC", QDate(2026, 3, 4), "C09", nombre, -11111155419.89, 0, 0, -9578582258.53,
       -1532573161.36);
  Fila("Z-000000011", "FCM", "CMP", QDate(2026, 3, 3), "P09", nombre, 999999999999.99, 862068965517.23,
       137931034482.76, 0, 0);
  // Matches amounts, but also all-digit document numbers such as 0000000011. Dates with slashes
  // and codes with letters don't match.
  const QRegularExpression numero(QStringLiteral("^-?[0-9][0-9.,]*$"));
  for (int tipo : {1, 2}) {
    SCOPED_TRACE(tipo);
    const rpt::RenderedReport out = Ejecutar(tipo);
    const double px = rpt::RenderedReport::kPixelsPerMm;
    // The area inside the page margins, with the margins turned from millimetres into pixels to
    // compare with the rendered boxes.
    const QRectF papel(out.page.leftMargin * px, out.page.topMargin * px,
                       out.sheet.width() - (out.page.leftMargin + out.page.rightMargin) * px,
                       out.sheet.height() - (out.page.topMargin + out.page.bottomMargin) * px);
    int nombres = 0, montos = 0;
    for (const rpt::Page &p : out.pages)
      for (int i = 0; i < p.items.size(); ++i) {
        const rpt::Primitive &x = p.items[i];
        if (x.kind != rpt::Primitive::Kind::Text || x.text.trimmed().isEmpty()) continue;
        EXPECT_TRUE(papel.adjusted(-0.5, -0.5, 0.5, 0.5).contains(x.rect)) << x.name.toStdString();
        // The comparison is with the whole name, so a shortened one isn't counted here and shows
        // up as a wrong count after the loop.
        if (x.text == nombre) {
          ++nombres;
          // A one-pixel image serves only as a measuring device. 3780 dots per metre is about 96
          // per inch (3780 x 0.0254), so the font metrics don't depend on the screen of the
          // machine running the test.
          QImage d(1, 1, QImage::Format_RGB32);
          d.setDotsPerMeterX(3780);
          d.setDotsPerMeterY(3780);
          QFont f(x.font.family);
          f.setPointSizeF(x.font.size);
          f.setBold(x.font.bold);
          // Wraps the name at the box's own width with practically unlimited height, which gives
          // the height the text needs. The box must be at least that tall, give or take half a
          // pixel.
          const double alto = QFontMetricsF(f, &d)
                                  .boundingRect(QRectF(0, 0, x.rect.width(), 1e7),
                                                Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, x.text)
                                  .height();
          EXPECT_TRUE(x.wordWrap);
          EXPECT_LE(alto, x.rect.height() + 0.5) << "the name is cut";
        }
        // More than 12 characters leaves out the ten-digit document numbers and small amounts like
        // 1,856.00, so only the wide amounts are measured and counted.
        if (numero.match(x.text.trimmed()).hasMatch() && x.text.size() > 12) {
          ++montos;
          EXPECT_LE(rpt::TextWidth(x.font, x.text), x.rect.width() + 0.5) << x.name.toStdString() << " " << x.text.toStdString();
        }
        // Only names and numbers are checked for overlap, but against each other non-empty text on
        // the page, labels included.
        if (!(x.text == nombre || numero.match(x.text.trimmed()).hasMatch())) continue;
        for (int j = 0; j < p.items.size(); ++j) {
          const rpt::Primitive &y = p.items[j];
          if (j == i || y.kind != rpt::Primitive::Kind::Text || y.text.trimmed().isEmpty()) continue;
          // Boxes that merely touch are accepted: the shared area must be over half a pixel in
          // both width and height to count as one text over another.
          const QRectF comun = x.rect.intersected(y.rect);
          EXPECT_FALSE(comun.width() > 0.5 && comun.height() > 0.5)
              << x.name.toStdString() << " \"" << x.text.toStdString() << "\" over " << y.name.toStdString();
        }
      }
    // The sales book has two rows with the long name and the purchase book one. The first long row
    // of each book gives three wide amounts by itself (total, base and tax), hence the minimum of
    // three.
    EXPECT_EQ(nombres, tipo == 1 ? 2 : 1);
    EXPECT_GE(montos, 3);
  }
}

TEST_F(Libros, CadaLibroGuardaSusFilasDelPeriodoYLasSuma) {
  // The totals are listed in the order the binder keeps them. Sales has five: total, then base and
  // tax for each pair. Purchases has six, with a value in second place that is 0 for these rows,
  // so its bases and taxes sit one place further on.
  struct Caso {
    const char *que;
    int tipo;
    std::function<void(TFiltroReporte &)> ajustar;
    QStringList documentos;
    QList<double> totales;
  };
  // March sales add up as 580 + 116 + 1160 = 1856, with bases 500 + 1000 = 1500 and taxes 80 + 160
  // = 240. Purchases give 2320 + 58 = 2378. The range from 28 February to 9 March misses a row by
  // one day at each end, 27 February and 10 March, and keeps only the one of 2 March.
  const QList<Caso> casos = {
      // The receivables row is in the sales book, the cash row in neither, February's not in March.
      {"sales, the working month", 1, {}, {"0000000001", "0000000002", "0000000003"}, {1856, 1500, 240, 100, 16}},
      {"purchases, the working month", 2, {}, {"A-77", "B-12"}, {2378, 0, 2000, 320, 50, 8}},
      {"a range whose first day has no row starts at the next", 1,
       [](TFiltroReporte &f) { f.FijarFechas("Fechas", true, QDate(2026, 2, 28), QDate(2026, 3, 9)); }, {"0000000001"},
       {580, 500, 80, 0, 0}},
      {"a customer range", 1, [](TFiltroReporte &f) { f.FijarRango("IDMaster", "C02", "C09"); }, {"0000000003"},
       {1160, 1000, 160, 0, 0}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.que);
    const rpt::RenderedReport out = Ejecutar(c.tipo, c.ajustar);
    // The sales rows were added as 3, 1, 2 and must come out as 1, 2, 3, so the order printed
    // can't be just the order of entry.
    EXPECT_EQ(De(out, "Campo1"), c.documentos);
    EXPECT_EQ(enlace->Totales, c.totales);
    EXPECT_EQ(De(out, "Pagina"), QStringList({"Página 1 de 1"}));
  }
  // The conditions of a provider range and a period.
  const rpt::RenderedReport out = Ejecutar(2, [](TFiltroReporte &f) { f.FijarRango("IDMaster", "P01", "P05"); });
  EXPECT_EQ(De(out, "CampoCondiciones").join(" | ").simplified().toStdString(),
            "Fechas: Desde 01/03/2026 Hasta 31/03/2026 Proveedores: Desde P01 Hasta P05");
  EXPECT_EQ(De(out, "TituloReporte"), QStringList({"Libro de Compras entre el 01/03/2026 y el 31/03/2026"}));
  // Run through the binder alone, a period with no rows gives a report with no pages. The window
  // behaves differently: it shows a page saying there is no data, as the last test of these books
  // checks.
  EXPECT_TRUE(Ejecutar(1, [](TFiltroReporte &f) { f.FijarFechas("Fechas", true, QDate(2026, 4, 1), QDate(2026, 4, 30)); }).pages.isEmpty());
}

// A purchase given back whole in two returns on one day: 0.30 less 0.10 and 0.20 is nothing in
// every column, printed "0.00", never a crumb of binary arithmetic that prints "-0.00".
TEST_F(Libros, UnaCompraDevueltaEnteraSumaCeroEnCentavos) {
  // In doubles, 0.3 - 0.1 - 0.2 leaves about -2.8e-17, which two decimals would print as "-0.00".
  // All five amounts carry these values so that each summed column meets the case.
  Fila("C-1", "FCM", "CMP", QDate(2026, 3, 26), "P03", "Ferretería Tres", 0.3, 0.3, 0.3, 0.3, 0.3);
  Fila("C-2", "DVC", "CMP", QDate(2026, 3, 26), "P03", "Ferretería Tres", -0.1, -0.1, -0.1, -0.1, -0.1);
  Fila("C-3", "DVC", "CMP", QDate(2026, 3, 26), "P03", "Ferretería Tres", -0.2, -0.2, -0.2, -0.2, -0.2);
  // The one-day period keeps out the fixture's other purchases, the nearest of which is dated 25
  // March.
  const rpt::RenderedReport out =
      Ejecutar(2, [](TFiltroReporte &f) { f.FijarFechas("Fechas", true, QDate(2026, 3, 26), QDate(2026, 3, 26)); });
  EXPECT_EQ(De(out, "Campo1"), QStringList({"C-1", "C-2", "C-3"}));
  for (const char *total : {"TotalComprasConISV", "TotalBaseImpNacionales", "TotalImpNacionales", "TotalBaseImpExtranjeros",
                            "TotalImpExtranjeros"})
    EXPECT_EQ(De(out, total), QStringList({"0.00"})) << total;
  for (double t : enlace->Totales) {
    EXPECT_EQ(t, 0.0);
    // Needed besides the comparison above, because -0.0 == 0.0 is true and a negative zero would
    // pass it.
    EXPECT_FALSE(std::signbit(t));
  }
}

TEST_F(Libros, UnTotalQueElLayoutNoTieneNoImpideLosDemas) {
  rpt::Report r;
  ASSERT_TRUE(rpt::LayoutFile::load(Layout(1), r));
  // Renaming the control in the saved layout means the binder can't find it by its usual name,
  // while its box still prints under the new one. The other totals must still be filled in: 580 +
  // 116 + 1160 gives the 1,856.00 checked below.
  r.findAs<rpt::TextControl>("TotalImpContribuyentes")->name = "Otro";
  ASSERT_TRUE(rpt::LayoutFile::save(Layout(1), r));
  const rpt::RenderedReport out = Ejecutar(1);
  EXPECT_EQ(De(out, "TotalVentasConISV"), QStringList({"1,856.00"}));
  EXPECT_EQ(De(out, "Otro"), QStringList({"0.00"}));  // the layout's own expression, untouched
}

TEST_F(Libros, ElMesActualVaDelPrimeroAlUltimoDiaYLosLibrosSeImprimenEnPdf) {
  for (int tipo : {1, 2}) {
    SCOPED_TRACE(tipo);
    const QString pdf = dir.filePath(QStringLiteral("libro%1.pdf").arg(tipo));
    // Defines a printer that writes to this book's own file. The variable lasts for one turn of
    // the loop, so the second book doesn't print over the first.
    tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + pdf);
    std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(TLibrosISV::IdCatalogo(tipo)));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle().toStdString(), (TituloReporte(TLibrosISV::IdCatalogo(tipo)) + " del mes de marzo").toStdString());
    ASSERT_TRUE(f->Control<QRadioButton>("rbMesActual"));
    EXPECT_EQ(f->Control<QRadioButton>("rbMesActual")->text(), "&Desea ver la información del Mes Actual (marzo)");
    QDate d, h;
    // The window's untouched filter must already hold the whole month, first to last day, although
    // the working date is the 15th.
    EXPECT_TRUE(f->Filtro().Fechas("Fechas", &d, &h));
    EXPECT_EQ(d, QDate(2026, 3, 1));
    EXPECT_EQ(h, QDate(2026, 3, 31));
    int vistas = 0;
    // Stands in for the preview screen: it counts the call and prints at once, so the click runs
    // through to the PDF without anyone at the screen.
    f->MostrarPreliminar = [&](rpt::Report &, const std::function<void()> &imprimir) {
      ++vistas;
      imprimir();
    };
    f->PreviewClick();
    ASSERT_EQ(vistas, 1);
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    QProcess p;
    // Needs pdftotext on the machine; if it can't start, the wait below returns false and the test
    // stops there. The final "-" sends the text to standard output, and -layout keeps the columns
    // in place.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(TituloReporte(TLibrosISV::IdCatalogo(tipo)) + " entre el 01/03/2026 y el 31/03/2026"));
    const QStringList estan = tipo == 1 ? QStringList{"0000000001", "0000000002", "0000000003", "1,856.00", "1,500.00", "Desde 01/03/2026 Hasta 31/03/2026"}
                                        : QStringList{"A-77", "B-12", "2,378.00", "2,000.00", "320.00"};
    for (const QString &s : estan) EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
    // The cash row and the February row must be missing from both books, not just from sales.
    for (const char *s : {"0000000004", "0000000009"}) EXPECT_FALSE(texto.contains(s));
    EXPECT_TRUE(texto.contains("Página 1 de 1"));
    // The PDF would vanish with the temporary folder, so this copies it out when a folder is
    // given. QFile::copy doesn't overwrite, so a file of the same name already there stays as it
    // was.
    if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
      QFile::copy(pdf, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath(QFileInfo(pdf).fileName()));
  }
}

}  // namespace

namespace {

// The purchase book run three times from one window: March (its two rows), then April, which has
// none: its page says so under April's own dates, not March's; then 31/03 to 01/03, a period
// that ends before it starts: refused with message 256 "Valor incorrecto", nothing shown.
TEST_F(Libros, UnaVentanaCorridaDosVecesMuestraLasCondicionesDeCadaCorrida) {
  const QString mensajes = dir.filePath("mensajes.txt");
  // Sends the messages to a text file that the end of the test reads, each starting with its
  // number and a bar.
  tarsel_test::ScopedEnv avisos("TARSEL_MENSAJES", mensajes);
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(TLibrosISV::IdCatalogo(2)));
  ASSERT_TRUE(f);
  rpt::RenderedReport vista;
  int vistas = 0;
  // Renders the report inside the callback and keeps the pages, so they can be examined after the
  // click returns. The print function is ignored, so this test prints nothing.
  f->MostrarPreliminar = [&](rpt::Report &r, const std::function<void()> &) {
    ++vistas;
    vista = rpt::Render(r);
  };
  // Picks the option for a range of days before setting the dates, because the window starts on
  // the current month. The kept pages are cleared before the click, so a run that shows nothing
  // can't pass on the pages of the one before.
  const auto correr = [&](const QDate &desde, const QDate &hasta) {
    f->Control<QRadioButton>("rbEntreLosDias")->setChecked(true);
    f->Control<QDateEdit>("FechaDesde")->setDate(desde);
    f->Control<QDateEdit>("FechaHasta")->setDate(hasta);
    vista = rpt::RenderedReport();
    f->PreviewClick();
  };
  correr(QDate(2026, 3, 1), QDate(2026, 3, 31));
  ASSERT_EQ(vistas, 1);
  EXPECT_EQ(De(vista, "Campo1"), QStringList({"A-77", "B-12"}));
  EXPECT_EQ(De(vista, "CampoCondiciones").join(" ").simplified().toStdString(), "Fechas: Desde 01/03/2026 Hasta 31/03/2026");

  correr(QDate(2026, 4, 1), QDate(2026, 4, 30));
  ASSERT_EQ(vistas, 2);
  QStringList textos;
  // Looks through all the text on the pages, whatever the name of the control that prints the
  // notice.
  for (const rpt::Page &p : vista.pages)
    for (const rpt::Primitive &x : p.items) textos << x.text;
  EXPECT_TRUE(textos.contains(QString::fromUtf8(kReporteSinDatos))) << textos.join(" | ").toStdString();
  EXPECT_TRUE(De(vista, "Campo1").isEmpty());
  EXPECT_EQ(De(vista, "CampoCondiciones").join(" ").simplified().toStdString(), "Fechas: Desde 01/04/2026 Hasta 30/04/2026");

  // The count stays at 2, so the refusal comes before the preview. Because the file must start
  // with message 256, this also shows that the March and April runs left no message before it.
  correr(QDate(2026, 3, 31), QDate(2026, 3, 1));
  EXPECT_EQ(vistas, 2);
  QFile m(mensajes);
  ASSERT_TRUE(m.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(m.readAll()).startsWith("256|Valor incorrecto"));
}

}  // namespace
