#include "platform/report/render.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <numeric>
#include <gtest/gtest.h>

#include "platform/report/datasource.h"
#include "platform/report/paint.h"
#include "platform/report/report.h"
#include "support/fixtures.h"

namespace {

using rpt::BandType;

QStringList Texts(const rpt::Page &p, const QString &name = QString()) {
  QStringList out;
  for (const rpt::Primitive &x : p.items)
    if (x.kind == rpt::Primitive::Kind::Text && (name.isEmpty() || x.name == name)) out << x.text;
  return out;
}

QStringList AllTexts(const rpt::RenderedReport &r, const QString &name) {
  QStringList out;
  for (const rpt::Page &p : r.pages) out << Texts(p, name);
  return out;
}

QStringList BandNames(const rpt::Page &p) {
  QStringList out;
  for (const rpt::BandMark &b : p.bands) out << b.name;
  return out;
}

std::unique_ptr<rpt::ListSource> Rows(int n) {
  QList<QVariantList> rows;
  for (int i = 1; i <= n; ++i)
    rows.append({QString("C%1").arg(i, 3, 10, QChar('0')), QString("G%1").arg((i - 1) / 4), i * 1.5});
  return std::make_unique<rpt::ListSource>(QStringList{"Código", "Grupo", "Monto total"}, rows);
}

rpt::Label *AddLabel(rpt::Band *b, const QString &name, const QString &caption) {
  auto *l = b->add<rpt::Label>(name);
  l->caption = caption;
  return l;
}

rpt::Expr *AddExpr(rpt::Band *b, const QString &name, const QString &text) {
  auto *e = b->add<rpt::Expr>(name);
  e->expression = text;
  return e;
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    r.page.paper = rpt::PaperSize::A5;  // 148 x 210 mm
    r.page.topMargin = r.page.bottomMargin = 10;
    r.dataSetName = "M";
    r.addDataSet("M")->setSource(Rows(60));
    r.title = "Listado";
  }
  rpt::Report r;
};

TEST_F(RenderTest, BandsInOrderPageBreaksWhereBandsNoLongerFitAndPageNOfM) {
  r.findDataSet("M")->setSource(Rows(100));
  AddLabel(r.addBand(BandType::PageHeader, "Encabezado", 30), "Cab", "Encabezado");
  AddLabel(r.addBand(BandType::Title, "Titulo", 40), "Tit", "Título");
  auto *det = r.addBand(BandType::Detail, "Detalle", 20);
  auto *f = det->add<rpt::DBText>("Codigo");
  f->dataSet = "M";
  f->dataField = "Código";
  AddExpr(r.addBand(BandType::PageFooter, "PiePagina", 25), "Pagina", "'Página ' + PAGENUMBER + ' de ' + PAGECOUNT");
  AddExpr(r.addBand(BandType::Summary, "Resumen", 30), "Total", "COUNT");

  const rpt::RenderedReport out = rpt::Render(r);
  ASSERT_GE(out.pages.size(), 2);
  const int n = out.pages.size();
  // Page 1: header, title, details..., footer; later pages: no title.
  EXPECT_EQ(BandNames(out.pages[0]).mid(0, 3), (QStringList{"Encabezado", "Titulo", "Detalle"}));
  EXPECT_EQ(BandNames(out.pages[1]).first(), "Encabezado");
  EXPECT_FALSE(BandNames(out.pages[1]).contains("Titulo"));
  // Every record once, in order.
  QStringList want;
  for (int i = 1; i <= 100; ++i) want << QString("C%1").arg(i, 3, 10, QChar('0'));
  EXPECT_EQ(AllTexts(out, "Codigo"), want);
  // Footer on every page, at its bottom, numbered N of M; nothing runs into it.
  const double sheetBottom = out.sheet.height() - 10 * rpt::RenderedReport::kPixelsPerMm;
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(Texts(out.pages[i], "Pagina"), QStringList{QString("Página %1 de %2").arg(i + 1).arg(n)});
    const rpt::BandMark &foot = out.pages[i].bands.last();
    EXPECT_EQ(foot.name, "PiePagina");
    EXPECT_NEAR(foot.rect.bottom(), sheetBottom, 0.01);
    for (const rpt::BandMark &b : out.pages[i].bands) {
      if (b.name != "PiePagina") {
        EXPECT_LE(b.rect.bottom(), foot.rect.top() + 0.01);
      }
    }
  }
  // A page is only left when the next detail would not fit.
  const double room = sheetBottom - 25 - out.pages[1].bands[0].rect.bottom();
  int onPage2 = 0;
  for (const rpt::BandMark &b : out.pages[1].bands) onPage2 += b.name == "Detalle";
  EXPECT_EQ(onPage2, static_cast<int>(room / 20));
  // The summary, once, on the last page, after the last detail.
  EXPECT_EQ(AllTexts(out, "Total"), QStringList{"100"});
  EXPECT_EQ(BandNames(out.pages.last()).mid(BandNames(out.pages.last()).size() - 2),
            (QStringList{"Resumen", "PiePagina"}));
}

TEST_F(RenderTest, EventsInOrder) {
  r.findDataSet("M")->setSource(Rows(5));  // groups G0 (4 rows) and G1 (1 row)
  QStringList log;
  r.beforePrint = [&](rpt::Report &, bool &p) { log << "report"; EXPECT_TRUE(p); };
  const auto hook = [&](rpt::Band *b) {
    b->beforePrint = [&log](rpt::Band &x, bool &p) { log << "before " + x.name; EXPECT_TRUE(p); };
    b->afterPrint = [&log](rpt::Band &x, bool printed) { log << QString("after %1 %2").arg(x.name).arg(printed); };
  };
  auto *gh = r.addBand(BandType::GroupHeader, "GH", 10);
  gh->expression = "M.Grupo";
  gh->footerBand = "GF";
  auto *det = r.addBand(BandType::Detail, "D", 10);
  auto *sub = r.addBand(BandType::SubDetail, "S", 10);
  int asked = 0;
  sub->needData = [&](rpt::Band &, bool &more) {
    log << QString("need %1").arg(more);
    more = asked++ % 2 == 0;  // one record per master
  };
  auto *gf = r.addBand(BandType::GroupFooter, "GF", 10);
  auto *lab = AddLabel(det, "L", "x");
  lab->onPrint = [&](rpt::Control &, QString &t) { log << "print L"; t = "y"; };
  for (rpt::Band *b : {gh, det, sub, gf}) hook(b);
  r.findDataSet("M")->setSource(Rows(2));
  rpt::Render(r);
  EXPECT_EQ(log, (QStringList{"report",
                              "before GH", "after GH 1",
                              "before D", "print L", "after D 1",
                              "need 1", "before S", "after S 1", "need 0",
                              "before D", "print L", "after D 1",
                              "need 1", "before S", "after S 1", "need 0",
                              "before GF", "after GF 1"}));
}

TEST_F(RenderTest, ReportBeforePrintFalseProducesNothingAndAnEmptyReportHonoursPrintIfEmpty) {
  r.addBand(BandType::PageHeader, "Encabezado", 30);
  r.beforePrint = [](rpt::Report &, bool &p) { p = false; };
  EXPECT_TRUE(rpt::Render(r).pages.isEmpty());
  r.beforePrint = nullptr;
  r.findDataSet("M")->setSource(Rows(0));
  EXPECT_EQ(rpt::Render(r).pages.size(), 1);
  r.printIfEmpty = false;
  EXPECT_TRUE(rpt::Render(r).pages.isEmpty());
}

TEST_F(RenderTest, GroupsWithRunningTotalsRestartedAfterEachFooter) {
  r.findDataSet("M")->setSource(Rows(10));  // G0: 1-4, G1: 5-8, G2: 9-10
  auto *gh = r.addBand(BandType::GroupHeader, "GH", 10);
  gh->expression = "M.Grupo";
  gh->footerBand = "GF";
  AddExpr(gh, "Grupo", "M.Grupo");
  auto *det = r.addBand(BandType::Detail, "D", 10);
  AddExpr(det, "Corrido", "SUM(M.Monto total)");  // running, never restarted
  auto *gf = r.addBand(BandType::GroupFooter, "GF", 10);
  auto *t = AddExpr(gf, "TotalGrupo", "SUM(M.Monto total)");
  t->resetAfterPrint = true;
  t->mask = "#,##0.00";
  AddExpr(gf, "Cuantos", "COUNT")->resetAfterPrint = true;
  const rpt::RenderedReport out = rpt::Render(r);
  EXPECT_EQ(AllTexts(out, "Grupo"), (QStringList{"G0", "G1", "G2"}));
  // 1.5 * (1+2+3+4) = 15; (5+..+8) * 1.5 = 39; (9+10) * 1.5 = 28.5
  EXPECT_EQ(AllTexts(out, "TotalGrupo"), (QStringList{"15.00", "39.00", "28.50"}));
  EXPECT_EQ(AllTexts(out, "Cuantos"), (QStringList{"4", "4", "2"}));
  EXPECT_EQ(AllTexts(out, "Corrido").mid(0, 3), (QStringList{"1.5", "4.5", "9"}));
  EXPECT_EQ(AllTexts(out, "Corrido").last(), "82.5");
}

TEST_F(RenderTest, RunTimeHeightEnabledAndAMasterMovedAndBroughtBackByBookmark) {
  r.findDataSet("M")->setSource(Rows(4));
  auto *det = r.addBand(BandType::Detail, "D", 20);
  auto *f = det->add<rpt::DBText>("Codigo");
  f->dataSet = "M";
  f->dataField = "Código";
  auto *extra = r.addBand(BandType::Child, "Extra", 15);
  extra->parentBand = "D";
  rpt::DataSource *m = r.findDataSet("M")->source();
  int n = 0;
  det->beforePrint = [&](rpt::Band &b, bool &) {
    ++n;
    b.height = n == 2 ? 50 : 20;  // taller for the second record only
    extra->enabled = n % 2 == 1;  // the child on odd records
    // Peek at the next record and come back: the band must still print this one.
    const qint64 mark = m->bookmark();
    m->next();
    m->gotoBookmark(mark);
  };
  const rpt::RenderedReport out = rpt::Render(r);
  ASSERT_EQ(out.pages.size(), 1);
  EXPECT_EQ(Texts(out.pages[0], "Codigo"), (QStringList{"C001", "C002", "C003", "C004"}));
  EXPECT_EQ(BandNames(out.pages[0]), (QStringList{"D", "Extra", "D", "D", "Extra", "D"}));
  const QList<rpt::BandMark> &b = out.pages[0].bands;
  EXPECT_DOUBLE_EQ(b[2].rect.height(), 50);
  EXPECT_DOUBLE_EQ(b[3].rect.top(), b[2].rect.bottom());
  EXPECT_DOUBLE_EQ(b[1].rect.top(), b[0].rect.bottom());
}

TEST_F(RenderTest, AChildPrintsByItsOwnSayEvenWhenItsParentDidNot) {
  r.findDataSet("M")->setSource(Rows(3));
  auto *det = r.addBand(BandType::Detail, "D", 20);
  auto *child = r.addBand(BandType::Child, "Hija", 10);
  child->parentBand = "D";
  det->beforePrint = [](rpt::Band &, bool &p) { p = false; };
  int k = 0;
  child->beforePrint = [&](rpt::Band &, bool &p) { p = k++ != 1; };
  const rpt::RenderedReport out = rpt::Render(r);
  EXPECT_EQ(BandNames(out.pages[0]), (QStringList{"Hija", "Hija"}));
}

TEST_F(RenderTest, ChildBandsNamingEachOtherDoNotHangAndTheReportFrameIsDrawn) {
  r.findDataSet("M")->setSource(Rows(1));
  auto *a = r.addBand(BandType::Child, "A", 10);
  auto *b = r.addBand(BandType::Child, "B", 10);
  a->parentBand = "B";
  b->parentBand = "A";
  r.addBand(BandType::Detail, "D", 10);
  auto *c = r.addBand(BandType::Child, "C", 10);
  c->parentBand = "C";
  r.frame.left = r.frame.right = true;
  const rpt::RenderedReport out = rpt::Render(r);
  ASSERT_EQ(out.pages.size(), 1);
  int lines = 0;
  for (const rpt::Primitive &p : out.pages[0].items) lines += p.kind == rpt::Primitive::Kind::Line;
  EXPECT_EQ(lines, 2);
}

TEST_F(RenderTest, BeforePrintComesBeforeTheNewPageAndFitChecks) {
  r.findDataSet("M")->setSource(Rows(4));
  auto *det = r.addBand(BandType::Detail, "D", 20);
  int n = 0;
  det->beforePrint = [&](rpt::Band &b, bool &) {
    ++n;
    b.forceNewPage = n == 3;          // the third record starts a page
    b.height = n == 4 ? 2000 : 20;    // the fourth no longer fits after it
  };
  const rpt::RenderedReport out = rpt::Render(r);
  ASSERT_EQ(out.pages.size(), 3);
  EXPECT_EQ(BandNames(out.pages[0]).size(), 2);
  EXPECT_EQ(BandNames(out.pages[1]).size(), 1);
  EXPECT_EQ(BandNames(out.pages[2]).size(), 1);
}

TEST(RenderNeedData, AReportWithoutDataAsksItsNeedDataAndASubDetailsNeedDataWinsOverItsDataSet) {
  rpt::Report r;
  int left = 3;
  QList<bool> asked;
  r.needData = [&](rpt::Report &, bool &more) {
    asked << more;
    more = left-- > 0;
  };
  r.addBand(BandType::Detail, "D", 10);
  auto *s = r.addBand(BandType::SubDetail, "S", 10);
  s->dataSet = "L";
  r.addDataSet("L")->setSource(Rows(5));
  int once = 0;
  s->needData = [&](rpt::Band &, bool &more) { more = more && once++ == 0; };
  const rpt::RenderedReport out = rpt::Render(r);
  EXPECT_EQ(asked, (QList<bool>{true, false, false, false}));
  EXPECT_EQ(BandNames(out.pages[0]), (QStringList{"D", "S", "D", "D"}));
}

TEST_F(RenderTest, ForceNewPageStartsAPageUnlessThePageIsStillEmpty) {
  r.findDataSet("M")->setSource(Rows(3));
  r.addBand(BandType::PageHeader, "Encabezado", 30);
  auto *det = r.addBand(BandType::Detail, "D", 20);
  det->forceNewPage = true;
  const rpt::RenderedReport out = rpt::Render(r);
  ASSERT_EQ(out.pages.size(), 3);
  for (const rpt::Page &p : out.pages) EXPECT_EQ(BandNames(p), (QStringList{"Encabezado", "D"}));
}

// The program's words: one variable with a value, dates written day first.
class Words : public rpt::Vocabulary {
 public:
  QStringList variables() const override { return {"qrsCodigo", "qrsOtro"}; }
  QString caption(const QString &v) const override { return v == "qrsCodigo" ? "(Código)" : Vocabulary::caption(v); }
  QString value(const QString &v) const override { return v == "qrsCodigo" ? "J-12345678-9" : QString(); }
  rpt::ValueFormats formats() const override {
    rpt::ValueFormats f;
    f.date = "dd.MM.yyyy";
    return f;
  }
};

TEST_F(RenderTest, SystemDataVariablesFromTheProgramAndTextWithoutAValue) {
  tarsel_test::ScopedEnv hoy("TARSEL_FECHA", "2024-03-05");
  r.findDataSet("M")->setSource(Rows(1));
  auto *det = r.addBand(BandType::Detail, "D", 20);
  auto *rif = det->add<rpt::SysData>("Rif");
  rif->setVariable("qrsCodigo");
  rif->text = "RIF: ";
  auto *fax = det->add<rpt::SysData>("Fax");
  fax->setVariable("qrsOtro");
  fax->text = "Fax: ";
  auto *pg = det->add<rpt::SysData>("Pag");
  pg->data = rpt::SysDataType::PageNumber;
  auto *tt = det->add<rpt::SysData>("Tit");
  tt->data = rpt::SysDataType::ReportTitle;
  auto *fecha = det->add<rpt::SysData>("Fecha");
  fecha->data = rpt::SysDataType::Date;
  // Without the program's words a variable prints nothing and a date prints ISO-fashion.
  EXPECT_EQ(Texts(rpt::Render(r).pages[0]), (QStringList{"RIF: ", "Fax: ", "1", "Listado", "2024-03-05"}));
  EXPECT_EQ(rif->designCaption(), "RIF: (qrsCodigo)");
  r.vocabulary = std::make_shared<Words>();
  const rpt::RenderedReport out = rpt::Render(r);
  EXPECT_EQ(Texts(out.pages[0]), (QStringList{"RIF: J-12345678-9", "Fax: ", "1", "Listado", "05.03.2024"}));
  EXPECT_EQ(rif->designCaption(), "RIF: (Código)");
}

TEST_F(RenderTest, ColumnsFlowDetailsDownThenAcross) {
  r.page.columns = 2;
  r.page.columnSpace = 5;
  auto *det = r.addBand(BandType::Detail, "D", 100);
  (void)det;
  r.findDataSet("M")->setSource(Rows(12));
  const rpt::RenderedReport out = rpt::Render(r);
  // A5 less margins is 190 mm = 718 px: seven 100 px bands per column, two columns a page.
  ASSERT_EQ(out.pages.size(), 1);
  const QList<rpt::BandMark> &b = out.pages[0].bands;
  EXPECT_DOUBLE_EQ(b[0].rect.left(), b[6].rect.left());
  EXPECT_GT(b[7].rect.left(), b[6].rect.right());
  EXPECT_DOUBLE_EQ(b[7].rect.top(), b[0].rect.top());
}

// Real tables of the data engine, linked master to detail, three sub-detail levels deep.
TEST(RenderTables, SubDetailsNestedThreeDeepFollowTheirMasters) {
  QTemporaryDir dir;
  const QString folder = dir.path();
  using FT = plat::FieldType;
  plat::Database::CreateTable(folder, {"A", {{"Id", FT::String, 5}}, {{"", {"Id"}, plat::ixPrimary | plat::ixUnique}}});
  plat::Database::CreateTable(folder, {"B", {{"A", FT::String, 5}, {"Id", FT::String, 5}},
                                       {{"", {"A", "Id"}, plat::ixPrimary | plat::ixUnique}}});
  plat::Database::CreateTable(folder, {"C", {{"B", FT::String, 5}, {"Id", FT::String, 5}},
                                       {{"", {"B", "Id"}, plat::ixPrimary | plat::ixUnique}}});
  plat::Database::CreateTable(folder, {"D", {{"C", FT::String, 5}, {"Id", FT::String, 5}},
                                       {{"", {"C", "Id"}, plat::ixPrimary | plat::ixUnique}}});
  {
    const auto add = [&](const char *t, QStringList v) {
      plat::Table x(folder, t);
      x.open();
      x.append();
      for (int i = 0; i < v.size(); ++i) x.field(i).setString(v[i]);
      x.post();
    };
    add("A", {"a1"});
    add("A", {"a2"});
    add("B", {"a1", "b1"});
    add("B", {"a1", "b2"});
    add("B", {"a2", "b3"});
    add("C", {"b1", "c1"});
    add("C", {"b3", "c2"});
    add("D", {"c1", "d1"});
    add("D", {"c1", "d2"});
    add("D", {"c2", "d3"});
  }
  rpt::Report r;
  r.dataSetName = "TA";
  r.addDataSet("TA")->tableName = "A";
  const auto link = [&](const char *name, const char *table, const char *master) {
    auto *d = r.addDataSet(name);
    d->tableName = table;
    d->masterSource = master;
    d->masterFields = {"Id"};
  };
  link("TD", "D", "TC");  // details before their masters: opening sorts them out
  link("TC", "C", "TB");
  link("TB", "B", "TA");
  const auto field = [](rpt::Band *b, const char *ds) {
    auto *f = b->add<rpt::DBText>(QString("F") + ds);
    f->dataSet = ds;
    f->dataField = "Id";
  };
  field(r.addBand(BandType::Detail, "DA", 10), "TA");
  const auto sub = [&](const char *name, const char *ds, const char *master) {
    auto *s = r.addBand(BandType::SubDetail, name, 10);
    s->dataSet = ds;
    s->master = master;
    field(s, ds);
    return s;
  };
  auto *sb = sub("SB", "TB", "");
  sb->headerBand = "HB";
  sb->footerBand = "FB";
  AddLabel(r.addBand(BandType::GroupHeader, "HB", 10), "LHB", "[");
  AddLabel(r.addBand(BandType::GroupFooter, "FB", 10), "LFB", "]");
  sub("SC", "TC", "SB");
  auto *sd = sub("SD", "TD", "TC");  // master named by its data set
  AddExpr(sd, "Cuenta", "COUNT")->master = "SD";
  r.openDataSets(folder);
  const rpt::RenderedReport out = rpt::Render(r);
  r.closeDataSets();
  plat::Database::Release(folder);
  ASSERT_EQ(out.pages.size(), 1);
  EXPECT_EQ(Texts(out.pages[0]).join(' ').toStdString(), "a1 [ b1 c1 d1 1 d2 2 b2 ] a2 [ b3 c2 d3 3 ]");
}

}  // namespace

namespace {

TEST_F(RenderTest, ThePageCountIsANumberWhereverItIsUsed) {
  auto *det = r.addBand(BandType::Detail, "Detalle", 20);
  det->add<rpt::DBText>("Codigo")->dataField = "Código";
  auto *pie = r.addBand(BandType::PageFooter, "PiePagina", 25);
  AddExpr(pie, "Faltan", "PAGECOUNT - PAGENUMBER");
  AddExpr(pie, "Ultima", "IF(PAGENUMBER = PAGECOUNT, 'fin', 'sigue')");
  AddExpr(pie, "Total", "PAGECOUNT")->mask = "000";
  // A group that breaks on the count sees it too.
  auto *g = r.addBand(BandType::GroupHeader, "Grupo", 10);
  g->expression = "PAGECOUNT > 0";
  AddExpr(g, "Vista", "'de ' + PAGECOUNT");
  int corridas = 0;
  r.beforePrint = [&](rpt::Report &, bool &) { ++corridas; };

  const rpt::RenderedReport out = rpt::Render(r);
  const int n = out.pages.size();
  ASSERT_GE(n, 2);
  EXPECT_EQ(corridas, 2);  // counted, then laid out with the count
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(Texts(out.pages[i], "Faltan"), QStringList{QString::number(n - i - 1)}) << i;
    EXPECT_EQ(Texts(out.pages[i], "Ultima"), QStringList{i + 1 == n ? "fin" : "sigue"}) << i;
    EXPECT_EQ(Texts(out.pages[i], "Total"), QStringList{QString("%1").arg(n, 3, 10, QChar('0'))}) << i;
  }
  EXPECT_EQ(AllTexts(out, "Vista"), QStringList{QString("de %1").arg(n)});
}

TEST_F(RenderTest, AReportWithoutThePageCountIsLaidOutOnce) {
  r.addBand(BandType::Detail, "Detalle", 20);
  AddExpr(r.addBand(BandType::PageFooter, "PiePagina", 25), "Pagina", "PAGENUMBER");
  int corridas = 0;
  r.beforePrint = [&](rpt::Report &, bool &) { ++corridas; };
  rpt::Render(r);
  EXPECT_EQ(corridas, 1);
}

// A long wrapped text in a growing control: its band is as tall as the text, the next band starts
// below it, and a band that no longer fits with its growth goes to the next page whole.
TEST_F(RenderTest, AGrowingTextMakesItsBandTallEnoughAndPushesWhatFollows) {
  r.findDataSet("M")->setSource(Rows(12));
  // A page header prints while a grown band moves to the next page: the band keeps its growth.
  AddLabel(r.addBand(BandType::PageHeader, "Encabezado", 30), "Tit", "Listado");
  auto *det = r.addBand(BandType::Detail, "Detalle", 20);
  auto *serial = det->add<rpt::Label>("Serial", 10, 2, 200, 16);
  serial->wordWrap = true;
  serial->growBand = true;
  auto *fijo = det->add<rpt::Label>("Fijo", 300, 2, 80, 16);
  fijo->caption = "x";
  QStringList seriales;
  for (int i = 0; i < 30; ++i) seriales << QString("SN%1").arg(100000 + i);
  // Every third line carries a long list, the others a short one.
  int linea = 0;
  serial->onPrint = [&](rpt::Control &, QString &t) { t = linea % 3 == 2 ? seriales.join(", ") : QString("SN1"); };
  det->afterPrint = [&](rpt::Band &, bool) { ++linea; };

  const rpt::RenderedReport out = rpt::Render(r);
  const double bottom = out.sheet.height() - 10 * rpt::RenderedReport::kPixelsPerMm;
  const double need = rpt::TextWidth(serial->font, seriales.join(", ")) / 200 * 16;  // more than three lines
  ASSERT_GT(need, 48);
  int n = 0;
  for (const rpt::Page &p : out.pages) {
    double previous = 0;
    for (const rpt::BandMark &b : p.bands) {
      EXPECT_GE(b.rect.top(), previous - 0.01);  // nothing drawn over the band before
      EXPECT_LE(b.rect.bottom(), bottom + 0.01);
      previous = b.rect.bottom();
      if (b.name != "Detalle") continue;
      const bool largo = n++ % 3 == 2;
      if (largo) EXPECT_GT(b.rect.height(), 20 + 32) << n;
      else EXPECT_EQ(b.rect.height(), 20) << n;
    }
    for (const rpt::Primitive &x : p.items) {
      if (x.name != "Serial") continue;
      const rpt::BandMark *dueño = nullptr;
      for (const rpt::BandMark &b : p.bands)
        if (b.rect.contains(x.rect.topLeft())) dueño = &b;
      ASSERT_NE(dueño, nullptr);
      EXPECT_LE(x.rect.bottom(), dueño->rect.bottom() + 0.01);  // the text box stays in its band
    }
  }
  EXPECT_EQ(n, 12);
  // The designed height is the layout's: printing did not change it.
  EXPECT_EQ(det->height, 20);
}

TEST_F(RenderTest, WithoutGrowBandAWrappedTextKeepsTheDesignedHeight) {
  r.findDataSet("M")->setSource(Rows(2));
  auto *det = r.addBand(BandType::Detail, "Detalle", 20);
  auto *l = det->add<rpt::Label>("Largo", 0, 0, 60, 16);
  l->wordWrap = true;
  l->caption = "uno dos tres cuatro cinco seis siete ocho nueve diez";
  const rpt::RenderedReport out = rpt::Render(r);
  for (const rpt::BandMark &b : out.pages[0].bands) EXPECT_EQ(b.rect.height(), 20);
}

// A word wider than its wrapped box (an address of 100 letters without a blank) breaks inside
// itself: its band grows by the lines it takes, and each of those lines is painted inside the box,
// not cut at its edge. What is painted below the first line is the word going on.
TEST_F(RenderTest, AWordWiderThanItsWrappedBoxBreaksInsideItself) {
  r.findDataSet("M")->setSource(Rows(1));
  auto *det = r.addBand(BandType::Detail, "Detalle", 20);
  auto *l = det->add<rpt::Label>("Direccion", 10, 2, 200, 16);
  l->wordWrap = true;
  l->growBand = true;
  l->caption = QString(100, QLatin1Char('W'));
  ASSERT_GT(rpt::TextWidth(l->font, l->caption), 3 * 200.0);  // wider than three boxes: four lines and more
  const rpt::RenderedReport out = rpt::Render(r);
  ASSERT_EQ(out.pages.size(), 1);
  const rpt::Primitive *texto = nullptr;
  for (const rpt::Primitive &x : out.pages[0].items)
    if (x.name == "Direccion") texto = &x;
  ASSERT_NE(texto, nullptr);
  EXPECT_GT(texto->rect.height(), 3 * 16.0) << "the box grew by the lines the word takes";
  // Painted at 4 device pixels to the layout's: ink on every line the word takes, and none past
  // the box's right edge.
  const double escala = 4;
  QImage imagen((out.sheet * escala).toSize(), QImage::Format_RGB32);
  imagen.fill(Qt::white);
  {
    QPainter pintor(&imagen);
    rpt::PaintPage(pintor, out.pages[0], escala);
  }
  auto tinta = [&](double x0, double x1, double y0, double y1) {
    int n = 0;
    for (int y = int(y0 * escala); y < int(y1 * escala) && y < imagen.height(); ++y)
      for (int x = int(x0 * escala); x < int(x1 * escala) && x < imagen.width(); ++x) n += qGray(imagen.pixel(x, y)) < 128;
    return n;
  };
  const QRectF c = texto->rect;
  EXPECT_GT(tinta(c.left(), c.right(), c.top(), c.top() + c.height() / 4), 0);
  EXPECT_GT(tinta(c.left(), c.right(), c.top() + c.height() * 3 / 4, c.bottom()), 0) << "the word's last line";
  EXPECT_EQ(tinta(c.right() + 2, c.right() + 60, c.top(), c.bottom()), 0);
  // Words that fit still break between words only.
  EXPECT_EQ(rpt::BreakableText("uno dos tres", l->font, 200), QStringLiteral("uno dos tres"));
  EXPECT_EQ(rpt::BreakableText(QString(100, QLatin1Char('W')), l->font, 200).remove(QChar(0x200B)), l->caption);
}

// ---- Data sources: order and conditions -------------------------------------------------------

QStringList Walk(rpt::DataSource &s, const QString &field) {
  QStringList out;
  for (s.first(); !s.eof(); s.next()) out << s.value(field).toString();
  return out;
}

TEST(DataSourceContract, AListSourceSortsNarrowsAndLocates) {
  rpt::ListSource s({"Doc", "Tipo", "Monto", "Fecha"},
                    {{"0003", "FCN", 5.0, QDate(2024, 1, 3)},
                     {"0001", "FCR", 50.0, QDate(2024, 1, 1)},
                     {"0002", "FCN", 7.5, QDate(2024, 1, 2)},
                     {"0001", "FCN", 12.0, QDate(2024, 1, 9)}});
  using Op = rpt::Condition::Op;
  ASSERT_TRUE(s.setOrder({"Doc", "Tipo"}));
  EXPECT_EQ(Walk(s, "Doc"), (QStringList{"0001", "0001", "0002", "0003"}));
  EXPECT_EQ(Walk(s, "Tipo"), (QStringList{"FCN", "FCR", "FCN", "FCN"}));
  ASSERT_TRUE(s.setConditions({{"Tipo", Op::Equal, "FCN"}, {"Monto", Op::Greater, 6}}));
  EXPECT_EQ(Walk(s, "Doc"), (QStringList{"0001", "0002"}));
  ASSERT_TRUE(s.setConditions({{"Fecha", Op::LessOrEqual, QDate(2024, 1, 2)}}));
  EXPECT_EQ(Walk(s, "Doc"), (QStringList{"0001", "0002"}));
  EXPECT_TRUE(s.locate({"0002"}));
  EXPECT_EQ(s.value("Monto").toDouble(), 7.5);
  EXPECT_FALSE(s.locate({"0003"}));  // outside the conditions
  EXPECT_FALSE(s.setConditions({{"NoExiste", Op::Equal, 1}}));
  EXPECT_EQ(Walk(s, "Doc"), (QStringList{"0001", "0002"}));  // unchanged
  ASSERT_TRUE(s.setConditions({}));
  EXPECT_EQ(s.recordCount(), 4);
}

TEST(DataSourceContract, ATableSourceTakesOrderAndConditionsAsBoundValues) {
  QTemporaryDir dir;
  const QString folder = dir.path();
  using FT = plat::FieldType;
  plat::Database::CreateTable(folder, {"DOCS",
                                       {{"Documento", FT::String, 10}, {"Tipo", FT::String, 3}, {"Nombre", FT::String, 20},
                                        {"Monto", FT::Float, 0}, {"Emisión", FT::Date, 0}},
                                       {{"", {"Documento", "Tipo"}, plat::ixPrimary | plat::ixUnique},
                                        {"Nombre_", {"Nombre"}, 0}}});
  {
    plat::Table t(folder, "DOCS");
    t.open();
    const auto add = [&](const char *doc, const char *tipo, const QString &nombre, double monto, QDate f) {
      t.append();
      t.field("Documento").setString(doc);
      t.field("Tipo").setString(tipo);
      t.field("Nombre").setString(nombre);
      t.field("Monto").setFloat(monto);
      t.field("Emisión").setDate(f);
      t.post();
    };
    add("0000000232", "FCN", "Beta", 10, QDate(2024, 5, 2));
    add("0000000600", "FCN", "Alfa", 20, QDate(2024, 5, 3));
    add("0000000232", "FCR", "O'Brien*", 30, QDate(2024, 5, 4));
    add("0000000233", "FCN", "Gama", 40, QDate(2024, 5, 5));
  }
  {
    rpt::Report r;
    auto *ds = r.addDataSet("D");
    ds->tableName = "DOCS";
    r.openDataSets(folder);
    rpt::DataSource &s = *ds->source();
    using Op = rpt::Condition::Op;
    EXPECT_EQ(s.fieldKind(s.fieldIndex("Monto")), rpt::FieldKind::Number);
    EXPECT_EQ(s.fieldKind(s.fieldIndex("Emisión")), rpt::FieldKind::Date);
    EXPECT_EQ(s.fieldSize(s.fieldIndex("Nombre")), 20);
    ASSERT_TRUE(s.setConditions({{"Documento", Op::Equal, "0000000232"}, {"Tipo", Op::Equal, "FCN"}}));
    EXPECT_EQ(Walk(s, "Nombre"), QStringList{"Beta"});
    s.last();  // the end of the asked rows is still an asked row
    EXPECT_EQ(s.value("Nombre").toString(), "Beta");
    // A value holding quotes and the filter's wildcard is a value, nothing more.
    ASSERT_TRUE(s.setConditions({{"Nombre", Op::Equal, "O'Brien*"}}));
    EXPECT_EQ(Walk(s, "Documento"), QStringList{"0000000232"});
    ASSERT_TRUE(s.setConditions({{"Nombre", Op::Equal, "O'Brien"}}));
    EXPECT_TRUE(Walk(s, "Documento").isEmpty());
    ASSERT_TRUE(s.setConditions({{"Emisión", Op::GreaterOrEqual, QDate(2024, 5, 3)},
                                 {"Monto", Op::Less, 35.0}, {"Tipo", Op::NotEqual, "FCR"}}));
    EXPECT_EQ(Walk(s, "Nombre"), QStringList{"Alfa"});
    ASSERT_TRUE(s.setConditions({}));
    ASSERT_TRUE(s.setOrder({"Nombre"}));
    EXPECT_EQ(Walk(s, "Nombre"), (QStringList{"Alfa", "Beta", "Gama", "O'Brien*"}));
    EXPECT_FALSE(s.setOrder({"Monto"}));  // no index leads with it
    ASSERT_TRUE(s.setOrder({}));
    EXPECT_TRUE(s.locate({"0000000233"}));
    EXPECT_EQ(s.value("Nombre").toString(), "Gama");
    EXPECT_FALSE(s.setConditions({{"NoExiste", Op::Equal, 1}}));
    r.closeDataSets();
  }
  plat::Database::Release(folder);
}

}  // namespace

namespace {

// A text made to shrink prints whole in its box, in a smaller font, as the engine measures it;
// one that fits keeps its size; the smallest size stops the shrinking; the setting is kept in
// the layout file.
TEST_F(RenderTest, AShrinkingTextPrintsWholeInASmallerFont) {
  r.dataSetName.clear();
  auto *b = r.addBand(rpt::BandType::Title, "Titulo", 40);
  const QString largo = "Distribuidora Comercial Internacional";
  auto *a = b->add<rpt::Label>("Largo", 0, 0, 200, 18);
  a->caption = largo;
  a->shrinkToFit = true;
  auto *c = b->add<rpt::Label>("Corto", 0, 20, 150, 18);
  c->caption = "Ana";
  c->shrinkToFit = true;
  auto *m = b->add<rpt::Label>("Minimo", 200, 0, 10, 18);
  m->caption = largo;
  m->shrinkToFit = true;
  const rpt::RenderedReport out = rpt::Render(r);
  ASSERT_FALSE(out.pages.isEmpty());
  QMap<QString, rpt::Primitive> p;
  for (const rpt::Primitive &x : out.pages[0].items) p.insert(x.name, x);
  ASSERT_GT(rpt::TextWidth(a->font, largo), 200);  // too wide at its own size
  EXPECT_LT(p["Largo"].font.size, 10);
  EXPECT_LE(rpt::TextWidth(p["Largo"].font, largo), 200);
  EXPECT_EQ(p["Corto"].font.size, 10);
  EXPECT_EQ(p["Minimo"].font.size, rpt::TextControl::kShrinkMinimumPoints);

  rpt::Report copia;
  ASSERT_TRUE(copia.fromJson(r.toJson()));
  EXPECT_TRUE(dynamic_cast<rpt::Label *>(copia.find("Largo"))->shrinkToFit);
  EXPECT_FALSE(dynamic_cast<rpt::Label *>(copia.find("Corto"))->growBand);
}

// A run without rows, with a line given for it: the first page keeps its title and headings and
// the line goes under the headings, instead of the summary. Rows are any band the walk prints
// (a detail, or only a group footer when the detail is off); a report whose handler prints
// nothing gives no page unless given the line.
TEST(EmptyRun, TitleHeadingsAndTheGivenLine) {
  struct Case {
    const char *what;
    int rows;
    bool detailOn;
    bool handlerPrints;
    QString emptyText;
    QStringList texts;
  } cases[] = {
      {"no rows", 0, true, true, "Nada", {"Informe", "Código", "Nada"}},
      {"handler prints nothing", 3, true, false, "Nada", {"Informe", "Código", "Nada"}},
      {"rows", 2, true, true, "Nada", {"Informe", "Código", "C001", "C002", "Pie", "Total"}},
      {"only group footers", 2, false, true, "Nada", {"Informe", "Código", "Pie", "Total"}},
      {"no rows, no line", 0, true, true, "", {"Informe", "Código", "Total"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    rpt::Report r;
    r.dataSetName = "M";
    r.addDataSet("M")->setSource(Rows(c.rows));
    r.emptyText = c.emptyText;
    AddLabel(r.addBand(BandType::Title, "T", 20), "Titulo", "Informe");
    AddLabel(r.addBand(BandType::ColumnHeader, "CH", 20), "Col", "Código");
    auto *g = r.addBand(BandType::GroupHeader, "G", 0);
    g->expression = "M.Grupo";
    g->footerBand = "GF";
    auto *gf = r.addBand(BandType::GroupFooter, "GF", 20);
    AddLabel(gf, "Pie", "Pie");
    auto *d = r.addBand(BandType::Detail, "D", 20);
    d->enabled = c.detailOn;
    auto *f = d->add<rpt::DBText>("F");
    f->dataSet = "M";
    f->dataField = "Código";
    AddLabel(r.addBand(BandType::Summary, "S", 20), "Total", "Total");
    const bool prints = c.handlerPrints;
    r.beforePrint = [prints](rpt::Report &, bool &p) { p = prints; };
    const rpt::RenderedReport out = rpt::Render(r);
    ASSERT_EQ(out.pages.size(), 1);
    EXPECT_EQ(Texts(out.pages[0]), c.texts);
    for (const rpt::Primitive &x : out.pages[0].items) {
      if (x.name == "NoRows") {
        EXPECT_GE(x.rect.top(), 40);  // under the title and the headings
      }
    }
  }
  rpt::Report r;
  r.addBand(BandType::Title, "T", 20);
  r.beforePrint = [](rpt::Report &, bool &p) { p = false; };
  EXPECT_TRUE(rpt::Render(r).pages.isEmpty());
}

}  // namespace

namespace {

// A number never prints cut: wider than its box, whatever the box's settings, it prints in a
// font small enough to fit, sign and every digit included, on the side the box is aligned to.
// Words are left as designed.
TEST_F(RenderTest, ANumberWiderThanItsBoxPrintsWholeInASmallerFont) {
  r.dataSetName.clear();
  auto *b = r.addBand(rpt::BandType::Title, "Titulo", 120);
  const struct {
    const char *name, *text;
    double width;
    rpt::Alignment alignment;
    bool shrinks;
  } casos[] = {
      {"Importe", "-11,111,155,419.89", 60, rpt::Alignment::Right, true},
      {"Cantidad", "999,999,999.999", 50, rpt::Alignment::Right, true},
      {"Estrecho", "999,999,999,999.99", 12, rpt::Alignment::Left, true},  // narrower than the smallest readable size
      {"Numero", "0000000001", 30, rpt::Alignment::Center, true},
      {"Cabe", "1,234.50", 120, rpt::Alignment::Right, false},
      {"Palabras", "Distribuidora Comercial", 40, rpt::Alignment::Left, false},
      {"Fecha", "28/12/2026", 20, rpt::Alignment::Left, false},
  };
  double top = 0;
  for (const auto &c : casos) {
    auto *l = b->add<rpt::Label>(c.name, 10, top, c.width, 16);
    l->caption = c.text;
    l->alignment = c.alignment;
    top += 17;
  }
  const rpt::RenderedReport out = rpt::Render(r);
  ASSERT_FALSE(out.pages.isEmpty());
  QMap<QString, rpt::Primitive> p;
  for (const rpt::Primitive &x : out.pages[0].items) p.insert(x.name, x);
  for (const auto &c : casos) {
    const rpt::Primitive &x = p[c.name];
    EXPECT_EQ(x.text, c.text) << c.name;
    EXPECT_EQ(x.rect.width(), c.width) << c.name;  // the box stays where it was designed
    if (c.shrinks) {
      ASSERT_GT(rpt::TextWidth(rpt::Font(), c.text), c.width) << c.name;
      EXPECT_LT(x.font.size, 10) << c.name;
      // Clear of the box's open side by the gap, where the box is wide enough to keep one.
      const double gap = c.width >= 4 * rpt::TextControl::kNumberGap ? rpt::TextControl::kNumberGap : 0;
      EXPECT_LE(rpt::TextWidth(x.font, c.text), c.width - gap) << c.name;
    } else {
      EXPECT_EQ(x.font.size, 10) << c.name;
    }
  }
}


// Two columns of figures side by side, boxes touching, each figure wider than its box: what
// prints of one ends the gap before what prints of the next begins, aligned right or left, so
// that "580,000,000,173.22" and "580,000,006,478.35" never read as one figure.
TEST_F(RenderTest, FiguresInColumnsSideBySideKeepAGapBetweenThem) {
  r.dataSetName.clear();
  auto *b = r.addBand(rpt::BandType::Title, "Titulo", 60);
  const rpt::Alignment alineaciones[][2] = {{rpt::Alignment::Right, rpt::Alignment::Right},
                                            {rpt::Alignment::Left, rpt::Alignment::Right},
                                            {rpt::Alignment::Left, rpt::Alignment::Left}};
  double top = 0;
  int n = 0;
  for (const auto &par : alineaciones) {
    for (int k = 0; k < 2; ++k) {
      auto *l = b->add<rpt::Label>(QStringLiteral("C%1_%2").arg(n).arg(k), 100 + 90 * k, top, 90, 16);
      l->caption = k == 0 ? QStringLiteral("580,000,000,173.22") : QStringLiteral("580,000,006,478.35");
      l->alignment = par[k];
    }
    top += 17;
    ++n;
  }
  const rpt::RenderedReport out = rpt::Render(r);
  ASSERT_FALSE(out.pages.isEmpty());
  QMap<QString, rpt::Primitive> p;
  for (const rpt::Primitive &x : out.pages[0].items) p.insert(x.name, x);
  const auto extension = [](const rpt::Primitive &x) {
    const double w = rpt::TextWidth(x.font, x.text);
    return x.alignment == rpt::Alignment::Right ? qMakePair(x.rect.right() - w, x.rect.right())
                                                : qMakePair(x.rect.left(), x.rect.left() + w);
  };
  for (int i = 0; i < n; ++i) {
    const auto a = extension(p[QStringLiteral("C%1_0").arg(i)]), c = extension(p[QStringLiteral("C%1_1").arg(i)]);
    EXPECT_GE(c.first - a.second, rpt::TextControl::kNumberGap) << i;
  }
}

}  // namespace

namespace {

// A name and an address stacked in a header both wrap: each prints whole, the rows designed under
// them move down as far as they grew (a caption in another column with them, so it stays beside
// its value), what stands beside them stays, and the band is as much taller.
TEST_F(RenderTest, AGrowingTextPushesDownWhatIsDesignedUnderIt) {
  r.dataSetName.clear();
  auto *b = r.addBand(rpt::BandType::Title, "Titulo", 70);
  auto *nombre = b->add<rpt::Label>("Nombre", 0, 0, 120, 16);
  nombre->caption = "Distribuidora Comercial Internacional de Repuestos y Servicios";
  auto *direccion = b->add<rpt::Label>("Direccion", 0, 20, 120, 16);
  direccion->caption = "Avenida Principal de Los Ruices, Edificio Centro Empresarial, Piso 3, Oficina 3-B";
  for (auto *t : {nombre, direccion}) {
    t->wordWrap = true;
    t->growBand = true;
  }
  auto *telefono = b->add<rpt::Label>("Telefono", 0, 40, 120, 16);
  telefono->caption = "0212-5551234";
  auto *numero = b->add<rpt::Label>("Numero", 200, 0, 100, 16);
  numero->caption = "0000000001";
  auto *rotulo = b->add<rpt::Label>("Rotulo", 200, 40, 100, 16);
  rotulo->caption = "Teléfono:";
  auto *linea = b->add<rpt::Shape>("Linea", 0, 60, 300, 4);
  linea->shape = rpt::ShapeType::HorzLine;
  const rpt::RenderedReport out = rpt::Render(r);
  ASSERT_FALSE(out.pages.isEmpty());
  QMap<QString, rpt::Primitive> p;
  for (const rpt::Primitive &x : out.pages[0].items) p.insert(x.name, x);
  const rpt::BandMark banda = out.pages[0].bands[0];
  const double top = banda.rect.top();
  // The grown boxes, as tall as their wrapped texts.
  const double crece1 = p["Nombre"].rect.height() - 16, crece2 = p["Direccion"].rect.height() - 16;
  ASSERT_GT(crece1, 10);
  ASSERT_GT(crece2, 10);
  EXPECT_DOUBLE_EQ(p["Direccion"].rect.top(), top + 20 + crece1);
  EXPECT_DOUBLE_EQ(p["Telefono"].rect.top(), top + 40 + crece1 + crece2);
  EXPECT_DOUBLE_EQ(p["Linea"].rect.top(), top + 62 + crece1 + crece2);  // a rule's middle
  EXPECT_DOUBLE_EQ(p["Numero"].rect.top(), top);
  EXPECT_DOUBLE_EQ(p["Rotulo"].rect.top(), p["Telefono"].rect.top());
  EXPECT_DOUBLE_EQ(banda.rect.height(), 70 + crece1 + crece2);
  // No text over another.
  EXPECT_LE(p["Nombre"].rect.bottom(), p["Direccion"].rect.top() + 0.01);
  EXPECT_LE(p["Direccion"].rect.bottom(), p["Telefono"].rect.top() + 0.01);
}

}  // namespace

namespace {

// A band that must keep room below it for what prints with it starts the next page when the
// room is short, instead of staying alone at the foot of the page; a band on a fresh page
// prints whatever it asks.
TEST_F(RenderTest, ABandKeepingRoomForWhatFollowsStartsTheNextPage) {
  r.findDataSet("M")->setSource(Rows(60));
  auto *det = r.addBand(BandType::Detail, "Detalle", 20);
  AddExpr(det, "Codigo", "M.Código");
  const auto porPagina = [&](const rpt::RenderedReport &out) {
    QList<int> n;
    for (const rpt::Page &p : out.pages) n << BandNames(p).count("Detalle");
    return n;
  };
  const QList<int> libre = porPagina(rpt::Render(r));
  ASSERT_GE(libre.size(), 2);
  const int ultima = libre[0];  // the last row the first page holds
  int fila = 0;
  // More room than a page has: it still prints, at the top of the next.
  det->beforePrint = [&](rpt::Band &b, bool &) { b.keepRoom = ++fila == ultima ? 10000 : 0; };
  det->afterPrint = nullptr;
  const rpt::RenderedReport out = rpt::Render(r);
  const QList<int> juntas = porPagina(out);
  EXPECT_EQ(juntas[0], ultima - 1);  // the row moved on, to keep its room
  // ...and opened the second page without asking again.
  EXPECT_EQ(Texts(out.pages[1], "Codigo").value(0), QString("C%1").arg(ultima, 3, 10, QChar('0')));
  EXPECT_EQ(std::accumulate(juntas.begin(), juntas.end(), 0), 60);
}

}  // namespace

namespace {

// A summary taller than what is left of the last page prints on a page of its own, whole and
// above the page footer, never past the foot of the paper.
TEST_F(RenderTest, ASummaryThatDoesNotFitStartsANewPage) {
  r.findDataSet("M")->setSource(Rows(63));  // the last page keeps less than the summary needs
  AddExpr(r.addBand(BandType::Detail, "Detalle", 20), "Codigo", "M.Código");
  AddLabel(r.addBand(BandType::Summary, "Totales", 150), "Firma", "Autorizado por");
  AddLabel(r.addBand(BandType::PageFooter, "Pie", 20), "Pagina", "pie");
  const rpt::RenderedReport out = rpt::Render(r);
  const double bottom = out.sheet.height() - 10 * rpt::RenderedReport::kPixelsPerMm;
  int resumenes = 0;
  for (const rpt::Page &p : out.pages) {
    double pie = bottom;
    for (const rpt::BandMark &b : p.bands)
      if (b.name == "Pie") pie = b.rect.top();
    for (const rpt::BandMark &b : p.bands) {
      EXPECT_LE(b.rect.bottom(), bottom + 0.01) << b.name.toStdString() << " page " << p.number;
      if (b.name != "Totales") continue;
      ++resumenes;
      EXPECT_LE(b.rect.bottom(), pie + 0.01) << "page " << p.number;
    }
  }
  EXPECT_EQ(resumenes, 1);
}

}  // namespace

namespace {

// A one-line text in a box shorter than its font's line (a report title laid out tight under
// its rule) keeps its descenders: its box reaches down to the font's full line, measured as the
// back ends print it, whatever the font installed. The band and its frame stay as designed.
TEST_F(RenderTest, UnTextoEnUnaCajaMasBajaQueSuLetraConservaSusDescendentes) {
  auto *b = r.addBand(BandType::Title, "Titulo", 24);
  b->frame.bottom = true;
  auto *t = AddLabel(b, "TituloReporte", "Libro de Compras y pagos");
  t->font.size = 16;
  t->font.bold = true;
  t->width = 500;
  t->height = 16;
  const rpt::RenderedReport out = rpt::Render(r);
  ASSERT_FALSE(out.pages.isEmpty());
  QImage dispositivo(1, 1, QImage::Format_RGB32);
  dispositivo.setDotsPerMeterX(3780);
  dispositivo.setDotsPerMeterY(3780);
  QFont letra(t->font.family);
  letra.setPointSizeF(16);
  letra.setBold(true);
  const double linea = QFontMetricsF(letra, &dispositivo).height();
  int vistos = 0;
  for (const rpt::Primitive &p : out.pages[0].items)
    if (p.name == "TituloReporte" && p.kind == rpt::Primitive::Kind::Text) {
      ++vistos;
      EXPECT_GE(p.rect.height(), linea - 0.01);
    }
  EXPECT_EQ(vistos, 1);
  for (const rpt::BandMark &m : out.pages[0].bands) {
    if (m.name == "Titulo") {
      EXPECT_DOUBLE_EQ(m.rect.height(), 24);
    }
  }
}

}  // namespace
