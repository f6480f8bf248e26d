// The sales listing over the real tables, through the layout file, to PDF, read back with
// pdftotext: what a person holding the paper would check.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "printing/campo_sistema.h"
#include "platform/report/datasource.h"
#include "platform/report/format.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "platform/report/sink.h"
#include "escenarios/factura_fixture.h"

namespace {

QString PdfText(const QString &pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

class ListadoPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    datos = dir.filePath("Datos");
    QDir().mkpath(datos);
    fixture = tarsel_test::LlenarVentas(datos);
    // Through the file, as every print path loads it.
    rpt::Report built;
    tarsel_test::ArmarListadoVentas(built);
    ASSERT_TRUE(rpt::LayoutFile::save(dir.filePath("RELVTA.QR2"), built));
    ASSERT_TRUE(rpt::LayoutFile::load(dir.filePath("RELVTA.QR2"), r));
    r.vocabulary = VocabularioTarsel([](const QString &clave) {
      if (clave == "Nombre") return QStringLiteral("Comercial Los Andes, C.A.");
      if (clave == "R.I.F.") return QStringLiteral("J-30123456-7");
      return QString();
    });
    r.openDataSets(datos);
  }
  void TearDown() override {
    r.closeDataSets();
    plat::Database::Release(datos);
  }
  QTemporaryDir dir;
  QString datos;
  tarsel_test::VentasFixture fixture;
  rpt::Report r;
};

TEST_F(ListadoPdf, PagesReadInOrderWithGroupTotalsAndPageNumbers) {
  const rpt::RenderedReport out = rpt::Render(r);
  ASSERT_GE(out.pages.size(), 3);
  const QString pdf = dir.filePath("listado.pdf");
  rpt::PdfSink sink(pdf);
  ASSERT_TRUE(rpt::SendPages(out, sink, {})) << sink.errorText().toStdString();
  if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF")) QFile::copy(pdf, qEnvironmentVariable("TARSEL_CONSERVAR_PDF"));

  const QString text = PdfText(pdf);
  ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) could not read the file";
  const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
  const int n = out.pages.size();
  ASSERT_EQ(pages.size(), n);
  for (int i = 0; i < n; ++i) {
    const QString &p = pages[i];
    // Each page: the header first, the footer and its child band last, numbered N of M.
    EXPECT_TRUE(p.trimmed().startsWith("Comercial Los Andes, C.A.")) << i;
    EXPECT_TRUE(p.contains("R.I.F.: J-30123456-7")) << i;
    EXPECT_TRUE(p.contains(QString("Página %1 de %2").arg(i + 1).arg(n))) << i;
    EXPECT_TRUE(p.trimmed().endsWith("Documento emitido por Tarsel")) << i;
    EXPECT_EQ(p.contains("Relación de ventas por cliente"), i == 0) << i;
  }
  // Every invoice once, in the order of the customer index.
  QStringList docs;
  static const QRegularExpression docRe("^\\s*(\\d{10})\\s", QRegularExpression::MultilineOption);
  for (auto m = docRe.globalMatch(text); m.hasNext();) docs << m.next().captured(1);
  EXPECT_EQ(docs, fixture.documentos);
  // Group totals right, in customer order, each after its customer's invoices.
  QStringList totals, want;
  static const QRegularExpression totRe("Total del cliente\\s+([\\d,.]+)");
  for (auto m = totRe.globalMatch(text); m.hasNext();) totals << m.next().captured(1);
  for (double t : fixture.totalPorCliente) want << rpt::FormatNumber("#,##0.00;-#,##0.00", t);
  EXPECT_EQ(totals, want);
  // The nested sub-details: lines under their invoice, the serials under their line.
  const QString all = text;
  const int inv5 = all.indexOf("0000000005");
  const int esc = all.indexOf("Escáner de mesa");
  const int s1 = all.indexOf("SN-0001"), s2 = all.indexOf("SN-0002");
  const int cnt = all.indexOf("2 serial(es)");
  EXPECT_TRUE(inv5 >= 0 && inv5 < esc && esc < all.indexOf("Seriales:") && s1 < s2 && s2 < cnt) << inv5 << " " << esc;
  EXPECT_EQ(all.count("SN-0001"), 1);
  // The summary once, at the end, before the last footer.
  EXPECT_TRUE(pages.last().contains("60 facturas"));
  EXPECT_TRUE(pages.last().contains(rpt::FormatNumber("#,##0.00", fixture.totalGeneral)));
  EXPECT_GT(pages.last().indexOf(rpt::FormatNumber("#,##0.00", fixture.totalGeneral)), pages.last().lastIndexOf("Total del cliente"));
}

TEST_F(ListadoPdf, APageEndsWhereTheNextBandNoLongerFits) {
  const rpt::RenderedReport out = rpt::Render(r);
  for (int i = 0; i + 1 < out.pages.size(); ++i) {
    const QList<rpt::BandMark> &b = out.pages[i].bands;
    // The last flowing band before the page footer, and the first flowing band of the next page.
    double lastBottom = 0;
    for (const rpt::BandMark &m : b)
      if (m.type != rpt::BandType::PageFooter && m.type != rpt::BandType::Child) lastBottom = qMax(lastBottom, m.rect.bottom());
    double footerTop = 1e9;
    for (const rpt::BandMark &m : b)
      if (m.type == rpt::BandType::PageFooter) footerTop = m.rect.top();
    const QList<rpt::BandMark> &next = out.pages[i + 1].bands;
    const rpt::BandMark *first = nullptr;
    for (const rpt::BandMark &m : next)
      if (m.type != rpt::BandType::PageHeader) {
        first = &m;
        break;
      }
    ASSERT_NE(first, nullptr);
    EXPECT_LE(lastBottom, footerTop + 0.01);
    EXPECT_GT(lastBottom + first->rect.height(), footerTop - 0.01) << "page " << i + 1 << " left room for " << first->name.toStdString();
  }
}

}  // namespace
