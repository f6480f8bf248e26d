#include "platform/report/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/report/datasource.h"
#include "platform/report/render.h"
#include "tests/support/fixtures.h"

namespace {

using tarsel_test::ScopedEnv;

rpt::RenderedReport TwoPages(const QString &title) {
  rpt::Report r;
  r.title = title;
  r.page.paper = rpt::PaperSize::A5;
  r.dataSetName = "M";
  QList<QVariantList> rows;
  for (int i = 0; i < 50; ++i) rows.append({QString("Fila %1").arg(i)});
  r.addDataSet("M")->setSource(std::make_unique<rpt::ListSource>(QStringList{"Texto"}, rows));
  auto *f = r.addBand(rpt::BandType::Detail, "D", 20)->add<rpt::DBText>("T");
  f->dataSet = "M";
  f->dataField = "Texto";
  return rpt::Render(r);
}

TEST(Printers, DeclaredPrintersReplaceCupsTheFirstBeingTheDefault) {
  ScopedEnv e("TARSEL_IMPRESORAS", "Oficina=pdf:/tmp/%t-%n.pdf; Matricial = raw:/dev/null;mala;Otra=ipp:x");
  const QList<rpt::PrinterInfo> l = rpt::Printers();
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0].name, "Oficina");
  EXPECT_EQ(l[0].kind, rpt::PrinterInfo::Kind::Pdf);
  EXPECT_EQ(l[0].target, "/tmp/%t-%n.pdf");
  EXPECT_EQ(l[1].name, "Matricial");
  EXPECT_EQ(l[1].kind, rpt::PrinterInfo::Kind::Raw);
  EXPECT_EQ(rpt::DefaultPrinterIndex(), 0);
  EXPECT_EQ(rpt::PrinterIndex("Matricial"), 1);
  EXPECT_EQ(rpt::PrinterIndex("Matri"), -1);
  ScopedEnv none("TARSEL_IMPRESORAS", "");
  EXPECT_TRUE(rpt::Printers().isEmpty());
  EXPECT_EQ(rpt::DefaultPrinterIndex(), -1);
}

TEST(Printers, PdfFileNamesTakeTheTitleSafelyAndAFreeCounter) {
  QTemporaryDir dir;
  rpt::PrinterInfo p{"Oficina", rpt::PrinterInfo::Kind::Pdf, dir.filePath("%t-%n.pdf")};
  EXPECT_EQ(rpt::PdfFileFor(p, "Factura 0001"), dir.filePath("Factura 0001-1.pdf"));
  QFile(dir.filePath("Factura 0001-1.pdf")).open(QIODevice::WriteOnly);
  EXPECT_EQ(rpt::PdfFileFor(p, "Factura 0001"), dir.filePath("Factura 0001-2.pdf"));
  // A title never leaves the printer's folder.
  EXPECT_EQ(rpt::PdfFileFor(p, "../../etc/passwd"), dir.filePath("_.._etc_passwd-1.pdf"));
  EXPECT_EQ(rpt::PdfFileFor(p, ""), dir.filePath("reporte-1.pdf"));
}

TEST(Printers, APdfPrinterWritesTheJobAndAFailedJobLeavesNoFile) {
  QTemporaryDir dir;
  ScopedEnv e("TARSEL_IMPRESORAS", QString("Oficina=pdf:%1;Rota=pdf:%2;Matricial=raw:%3")
                                       .arg(dir.filePath("%t.pdf"), dir.filePath("no/existe/%t.pdf"), dir.filePath("lpt1")));
  const rpt::RenderedReport pages = TwoPages("Listado");
  ASSERT_EQ(pages.pages.size(), 2);
  QString error;
  QList<int> sent;
  rpt::JobOptions twice{0, 0, 2, [&](int n, int total) { sent << n * 10 + total; }};
  EXPECT_TRUE(rpt::PrintPages(pages, -1, twice, &error)) << error.toStdString();
  EXPECT_TRUE(QFile::exists(dir.filePath("Listado.pdf")));
  EXPECT_EQ(sent, (QList<int>{14, 24, 34, 44}));
  EXPECT_FALSE(rpt::PrintPages(pages, 1, {}, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QDir(dir.filePath("no")).exists());
  error.clear();
  EXPECT_FALSE(rpt::PrintPages(pages, 2, {}, &error));  // a raw printer takes no pictures
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(dir.filePath("lpt1")));
}

// A job that names no printer goes to the program's current printer: the one chosen while it is
// listed, the default one when none was chosen or the chosen one has gone. A job that names its
// printer keeps it.
TEST(Printers, AJobWithoutAPrinterGoesToTheProgramsCurrentPrinter) {
  QTemporaryDir dir;
  ScopedEnv e("TARSEL_IMPRESORAS", QString("A=pdf:%1;B=pdf:%2").arg(dir.filePath("a-%t.pdf"), dir.filePath("b-%t.pdf")));
  const rpt::PrinterSetup antes = rpt::CurrentPrinter();
  struct Caso {
    QString elegida;
    int indice;  // of the job
    QString archivo;
  } casos[] = {
      {"", -1, "a-1.pdf"},        {"B", -1, "b-2.pdf"}, {"Retirada", -1, "a-3.pdf"},
      {"B", 0, "a-4.pdf"},        {"A", 1, "b-5.pdf"},  {"B", 7, "b-6.pdf"},
  };
  int n = 0;
  for (const Caso &c : casos) {
    const QString titulo = QString::number(++n);
    rpt::SetCurrentPrinter({c.elegida, QPageSize(QPageSize::Legal), QPageLayout::Landscape});
    QString error;
    EXPECT_TRUE(rpt::PrintPages(TwoPages(titulo), c.indice, {}, &error)) << error.toStdString();
    const QStringList escritos = QDir(dir.path()).entryList({"*-" + titulo + ".pdf"}, QDir::Files);
    EXPECT_EQ(escritos, QStringList{c.archivo}) << c.elegida.toStdString() << " " << c.indice;
  }
  rpt::SetCurrentPrinter({"B", {}, QPageLayout::Portrait});
  EXPECT_EQ(rpt::CurrentPrinterIndex(), 1);
  ScopedEnv ninguna("TARSEL_IMPRESORAS", "");
  EXPECT_EQ(rpt::CurrentPrinterIndex(), -1);
  rpt::SetCurrentPrinter(antes);
}

}  // namespace
