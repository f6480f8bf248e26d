#include "platform/report/printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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

rpt::PrinterSettings Declared(const QList<rpt::PrinterInfo> &printers, const QString &current = QString()) {
  rpt::PrinterSettings s;
  s.declared = true;
  s.printers = printers;
  s.current = current;
  return s;
}

rpt::PrinterInfo Pdf(const QString &name, const QString &pattern) { return {name, rpt::PrinterInfo::Kind::Pdf, pattern}; }

// The engine knows no settings of the program's own: with nothing in the environment it prints
// on the printers it is given, the first being the default, and names the creator it is told.
TEST(Printers, TheEngineAloneUsesThePrintersItIsGiven) {
  ScopedEnv none("TARSEL_IMPRESORAS", QString());
  qunsetenv("TARSEL_IMPRESORAS");
  QTemporaryDir dir;
  rpt::PrinterSettings s = Declared({Pdf("Oficina", dir.filePath("%t.pdf")),
                                     {"Matricial", rpt::PrinterInfo::Kind::Raw, dir.filePath("lpt1")}});
  s.creator = "Programa de prueba";
  const QList<rpt::PrinterInfo> l = rpt::Printers(s);
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[1].name, "Matricial");
  EXPECT_EQ(rpt::DefaultPrinterIndex(s), 0);
  EXPECT_EQ(rpt::PrinterIndex(s, "Matricial"), 1);
  EXPECT_EQ(rpt::PrinterIndex(s, "Matri"), -1);
  QString error;
  EXPECT_TRUE(rpt::PrintPages(TwoPages("Listado"), -1, {}, s, &error)) << error.toStdString();
  QProcess info;
  info.start("pdfinfo", {dir.filePath("Listado.pdf")});
  ASSERT_TRUE(info.waitForFinished(30000));
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Creator: +Programa de prueba")));
  // A declared list that is empty means no printers, not the system's.
  const rpt::PrinterSettings empty = Declared({});
  EXPECT_TRUE(rpt::Printers(empty).isEmpty());
  EXPECT_EQ(rpt::DefaultPrinterIndex(empty), -1);
  EXPECT_FALSE(rpt::PrintPages(TwoPages("Otro"), -1, {}, empty, &error));
  EXPECT_EQ(error, "No hay impresoras definidas");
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
  const rpt::PrinterSettings s = Declared({Pdf("Oficina", dir.filePath("%t.pdf")), Pdf("Rota", dir.filePath("no/existe/%t.pdf")),
                                           {"Matricial", rpt::PrinterInfo::Kind::Raw, dir.filePath("lpt1")}});
  const rpt::RenderedReport pages = TwoPages("Listado");
  ASSERT_EQ(pages.pages.size(), 2);
  QString error;
  QList<int> sent;
  rpt::JobOptions twice{0, 0, 2, [&](int n, int total) { sent << n * 10 + total; }};
  EXPECT_TRUE(rpt::PrintPages(pages, -1, twice, s, &error)) << error.toStdString();
  EXPECT_TRUE(QFile::exists(dir.filePath("Listado.pdf")));
  EXPECT_EQ(sent, (QList<int>{14, 24, 34, 44}));
  EXPECT_FALSE(rpt::PrintPages(pages, 1, {}, s, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QDir(dir.filePath("no")).exists());
  error.clear();
  EXPECT_FALSE(rpt::PrintPages(pages, 2, {}, s, &error));  // a raw printer takes no pictures
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(dir.filePath("lpt1")));
}

// A job that names no printer goes to the program's current printer: the one chosen while it is
// listed, the default one when none was chosen or the chosen one has gone. A job that names its
// printer keeps it.
TEST(Printers, AJobWithoutAPrinterGoesToTheProgramsCurrentPrinter) {
  QTemporaryDir dir;
  const QList<rpt::PrinterInfo> ab = {Pdf("A", dir.filePath("a-%t.pdf")), Pdf("B", dir.filePath("b-%t.pdf"))};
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
    QString error;
    EXPECT_TRUE(rpt::PrintPages(TwoPages(titulo), c.indice, {}, Declared(ab, c.elegida), &error)) << error.toStdString();
    const QStringList escritos = QDir(dir.path()).entryList({"*-" + titulo + ".pdf"}, QDir::Files);
    EXPECT_EQ(escritos, QStringList{c.archivo}) << c.elegida.toStdString() << " " << c.indice;
  }
  EXPECT_EQ(rpt::CurrentPrinterIndex(Declared(ab, "B")), 1);
  EXPECT_EQ(rpt::CurrentPrinterIndex(Declared({}, "B")), -1);
}

}  // namespace
