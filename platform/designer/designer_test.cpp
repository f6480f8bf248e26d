/*
 * Drives the report designer the way a user does, with simulated mouse and keyboard events, and
 * checks the report model that results; later tests cover the message list and the reading of
 * tables through read-only sources. Positions inside a band or control become viewport points, the
 * events go to the widget, and the outcome is read back from the report or its layout JSON. Edits
 * can replace model objects, so tests keep element names and look the elements up again.
 * googletest builds a new fixture for each test, so no layout, undo history or table folder
 * carries over.
 */
#include "platform/designer/designer.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

#include "platform/data/data.h"
#include "platform/designer/dialogs.h"
#include "platform/designer/messages.h"
#include "platform/designer/readonly.h"
#include "platform/report/datasource.h"
#include "platform/report/report.h"

namespace {

using FT = plat::FieldType;

// Shows a real designer window holding its starting report, and keeps a pointer to the band the
// tests insert into. The pointer is only as good as the last lookup, so a test that changed the
// model by another route fetches the band again.
class DesignerTest : public ::testing::Test {
 protected:
  // Insertion is told not to ask for properties, so a click ends with just the new element. The
  // window must be exposed before events are sent, and a failed assertion here makes googletest
  // skip the test body.
  void SetUp() override {
    d.settings().editOnInsert = false;
    d.resize(1100, 900);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    detail = d.report().findBand("Detalle");
    ASSERT_NE(detail, nullptr);
  }
  // The offset counts from the component's own upper left corner, for bands and controls alike, so
  // tests need not know where a band lies on the page.
  QPoint at(rpt::Component *c, double x, double y) { return d.viewPointOf(c, QPointF(x, y)); }
  void click(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mouseClick(d.viewport(), Qt::LeftButton, m, p); }
  // The move goes through the midpoint first, so the designer sees a drag in progress and not one
  // jump. Callers work out both end points before the press, so the target does not shift while
  // the element follows the mouse.
  void dragFrom(QPoint from, QPoint to) {
    QTest::mousePress(d.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(d.viewport(), (from + to) / 2);
    QTest::mouseMove(d.viewport(), to);
    QTest::mouseRelease(d.viewport(), Qt::LeftButton, {}, to);
  }
  // Clicks at a point relative to the band and takes the last control of the band as the new one,
  // which holds because insertion appends. Gives nullptr unless the count grew by exactly one, and
  // looks the band up again first so that the count comes from the current model.
  rpt::Control *insertWithMouse(int tool, double x, double y, Qt::KeyboardModifiers m = {}) {
    d.setTool(tool);
    const int before = static_cast<int>(detail->controls().size());
    click(at(detail, x, y), m);
    detail = d.report().findBand("Detalle");
    if (static_cast<int>(detail->controls().size()) != before + 1) return nullptr;
    return detail->controls().back().get();
  }

  dsg::Designer d;
  rpt::Band *detail = nullptr;
};

// On the grid of 4, 13 goes to the nearest line, 12, while 6 lies halfway between 4 and 8 and goes
// up to 8.
TEST_F(DesignerTest, InsertingPlacesTheElementOnTheGridAndReturnsToSelecting) {
  rpt::Control *label = insertWithMouse(dsg::kLabel, 13, 6);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->type(), rpt::ControlType::Label);
  EXPECT_DOUBLE_EQ(label->left, 12);
  EXPECT_DOUBLE_EQ(label->top, 8);
  EXPECT_EQ(d.tool(), dsg::kSelect);
  EXPECT_TRUE(d.modified());
  ASSERT_EQ(d.selection().size(), 1);
  EXPECT_EQ(d.selection().first()->name, label->name);
}

TEST_F(DesignerTest, ShiftKeepsTheInsertModeAfterEachInsertion) {
  d.setTool(dsg::kDataField);
  click(at(detail, 100, 2), Qt::ShiftModifier);
  EXPECT_EQ(d.tool(), dsg::kDataField);
  click(at(detail, 200, 2), Qt::ShiftModifier);
  EXPECT_EQ(d.tool(), dsg::kDataField);
  EXPECT_EQ(d.report().findBand("Detalle")->controls().size(), 2u);
  // Kept by the button too.
  d.setTool(dsg::kLabel, true);
  click(at(d.report().findBand("Detalle"), 300, 2));
  EXPECT_EQ(d.tool(), dsg::kLabel);
}

// The three drags and the keys work on one label that stays selected throughout, so each expected
// number builds on the one before.
TEST_F(DesignerTest, MouseMovesAndResizesSnapToTheGridAndKeysMoveByOne) {
  rpt::Control *c = insertWithMouse(dsg::kLabel, 40, 4);
  ASSERT_NE(c, nullptr);
  const QString name = c->name;
  dragFrom(at(c, 10, 5), at(c, 10 + 21, 5 + 1));
  c = d.report().findControl(name);
  EXPECT_DOUBLE_EQ(c->left, 60);  // 40 + 21 on the 4-grid
  EXPECT_DOUBLE_EQ(c->top, 4);
  // The square at the lower right corner sizes.
  dragFrom(at(c, c->width - 1, c->height - 1), at(c, c->width + 30, c->height + 9));
  c = d.report().findControl(name);
  EXPECT_DOUBLE_EQ(c->left + c->width, 156);  // 60 + 64 + 31 = 155 -> 156
  EXPECT_DOUBLE_EQ(c->top + c->height, 32);   // 4 + 17 + 10 = 31 -> 32
  // Sizing never goes below 5 x 5.
  dragFrom(at(c, c->width - 1, c->height - 1), at(c, -40, -40));
  // The drag asks for a negative size and the minimum wins over the grid, as 5 is no multiple of
  // 4. The upper left corner stays at 60, 4, which the key checks below rely on.
  c = d.report().findControl(name);
  EXPECT_DOUBLE_EQ(c->width, 5);
  EXPECT_DOUBLE_EQ(c->height, 5);
  d.setFocus();
  // The first key goes to the viewport and the others to the view itself; both ways must reach the
  // designer. The keyboard step of 1 ignores the grid: left 60 becomes 61, top 4 becomes 5, width
  // 5 becomes 6.
  QTest::keyClick(d.viewport(), Qt::Key_Right);
  QTest::keyClick(&d, Qt::Key_Down);
  QTest::keyClick(&d, Qt::Key_Right, Qt::ShiftModifier);
  c = d.report().findControl(name);
  EXPECT_DOUBLE_EQ(c->left, 61);
  EXPECT_DOUBLE_EQ(c->top, 5);
  EXPECT_DOUBLE_EQ(c->width, 6);
}

// Tries the mouse, the arrow key and Delete in turn; left would be 80 after the drag alone if the
// lock did not hold.
TEST_F(DesignerTest, LockedElementsStayWhereTheyAre) {
  rpt::Control *c = insertWithMouse(dsg::kLabel, 40, 4);
  const QString name = c->name;
  d.change("lock", [&](rpt::Report &r) { r.findControl(name)->blockMove = true; r.findControl(name)->blockDelete = true; });
  d.selectByName(name);
  dragFrom(at(d.report().findControl(name), 5, 5), at(d.report().findControl(name), 45, 5));
  QTest::keyClick(&d, Qt::Key_Right);
  QTest::keyClick(&d, Qt::Key_Delete);
  ASSERT_NE(d.report().findControl(name), nullptr);
  EXPECT_DOUBLE_EQ(d.report().findControl(name)->left, 40);
}

// Each key press is an undo step of its own and is not merged with the one before: left goes 40,
// 41, 42 and comes back the same way. Whole layouts are compared, so a step that left anything
// else behind would fail too.
TEST_F(DesignerTest, UndoAndRedoGiveBackEachStep) {
  const QJsonObject empty = d.layout();
  rpt::Control *c = insertWithMouse(dsg::kLabel, 40, 4);
  const QString name = c->name;
  const QJsonObject inserted = d.layout();
  QTest::keyClick(&d, Qt::Key_Right);
  QTest::keyClick(&d, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(d.report().findControl(name)->left, 42);
  QTest::keyClick(&d, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(d.report().findControl(name)->left, 41);
  QTest::keyClick(&d, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.layout(), inserted);
  QTest::keyClick(&d, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.layout(), empty);
  EXPECT_EQ(d.report().findControl(name), nullptr);
  QTest::keyClick(&d, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.layout(), inserted);
  d.redo();
  d.redo();
  EXPECT_DOUBLE_EQ(d.report().findControl(name)->left, 42);
}

TEST_F(DesignerTest, RubberBandAndShiftSelectSeveral) {
  rpt::Control *a = insertWithMouse(dsg::kLabel, 8, 0);
  const QString an = a->name;
  rpt::Control *b = insertWithMouse(dsg::kLabel, 200, 0);
  const QString bn = b->name;
  rpt::Control *c = insertWithMouse(dsg::kLabel, 400, 0);
  const QString cn = c->name;
  detail = d.report().findBand("Detalle");
  // A drag over the free area from before the first to past the second.
  dragFrom(at(detail, 2, 16), at(detail, 260, 1));
  QStringList names;
  for (auto *x : d.selection()) names << x->name;
  // Sorted on both sides because the order of the selection is not part of what is checked.
  names.sort();
  QStringList want{an, bn};
  want.sort();
  EXPECT_EQ(names, want);
  // Shift on an unselected control adds it, and on a selected one takes it out, so the count goes
  // 2, 3, 2.
  click(at(d.report().findControl(cn), 5, 5), Qt::ShiftModifier);
  EXPECT_EQ(d.selection().size(), 3);
  click(at(d.report().findControl(an), 5, 5), Qt::ShiftModifier);
  EXPECT_EQ(d.selection().size(), 2);
}

TEST_F(DesignerTest, CopyAndPasteMakeANewElementWithTheSameProperties) {
  rpt::Control *c = insertWithMouse(dsg::kLabel, 40, 4);
  // Written straight into the model, past the undo stack; the copy must pick up the current value.
  static_cast<rpt::Label *>(c)->caption = "Total";
  const QString name = c->name;
  QTest::keyClick(&d, Qt::Key_C, Qt::ControlModifier);
  d.clearSelection();
  // With nothing selected the paste still has a target: the detail band the original came from.
  QTest::keyClick(&d, Qt::Key_V, Qt::ControlModifier);
  detail = d.report().findBand("Detalle");
  ASSERT_EQ(detail->controls().size(), 2u);
  auto *copy = dynamic_cast<rpt::Label *>(detail->controls().back().get());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->name, name);
  EXPECT_EQ(copy->caption, "Total");
  EXPECT_GT(copy->left, 40);  // not hidden under its original
  ASSERT_EQ(d.selection().size(), 1);
  EXPECT_EQ(d.selection().first()->name, copy->name);
  // Pasted onto another band when that band is selected.
  d.selectByName("PiePagina");
  d.paste();
  EXPECT_EQ(d.report().findBand("PiePagina")->controls().size(), 1u);
  // One undo takes back the whole paste and leaves the earlier copy in the detail band out of it.
  d.undo();
  EXPECT_EQ(d.report().findBand("PiePagina")->controls().size(), 0u);
}

TEST_F(DesignerTest, AlignAndSpacing) {
  rpt::Control *a = insertWithMouse(dsg::kLabel, 20, 0);
  const QString an = a->name;
  const QString bn = insertWithMouse(dsg::kLabel, 120, 8)->name;
  const QString cn = insertWithMouse(dsg::kLabel, 400, 0)->name;
  // Looks the control up on every use, because align and undo come between the checks.
  auto x = [&](const QString &n) { return d.report().findControl(n); };
  d.select({x(an), x(bn)});
  // Equal gaps need an element between the first and the last, so two are not enough.
  EXPECT_FALSE(d.canAlign(dsg::AlignKind::SpaceH));
  d.align(dsg::AlignKind::Top);
  EXPECT_DOUBLE_EQ(x(bn)->top, x(an)->top);
  d.align(dsg::AlignKind::Left);
  EXPECT_DOUBLE_EQ(x(bn)->left, 20);
  d.undo();
  EXPECT_DOUBLE_EQ(x(bn)->left, 120);
  d.select({x(an), x(bn), x(cn)});
  // With labels 64 wide, the first ends at 84 and the last starts at 400; the middle one fits at
  // 210, leaving 126 on both sides.
  d.align(dsg::AlignKind::SpaceH);
  EXPECT_DOUBLE_EQ(x(bn)->left - (x(an)->left + x(an)->width), x(cn)->left - (x(bn)->left + x(bn)->width));
  d.select({x(an)});
  d.align(dsg::AlignKind::BandCenterH);
  // A control's left is relative to its band, so its centre is compared with half the band's
  // width, with a small tolerance for fractions.
  EXPECT_NEAR(x(an)->left + x(an)->width / 2, d.sceneRectOf(d.report().findBand("Detalle")).width() / 2, 0.01);
}

// The order of the band's control list is the stacking order: the first is at the back, the last
// in front. The shape goes in at the label's own position, so an insert click works over an
// existing control, and it stays selected through both reorderings for Delete to act on.
TEST_F(DesignerTest, OrderAndDeletion) {
  const QString an = insertWithMouse(dsg::kLabel, 20, 0)->name;
  const QString bn = insertWithMouse(dsg::kShape, 20, 0)->name;
  d.selectByName(bn);
  d.sendToBack();
  EXPECT_EQ(d.report().findBand("Detalle")->controls().front()->name, bn);
  d.bringToFront();
  EXPECT_EQ(d.report().findBand("Detalle")->controls().back()->name, bn);
  QTest::keyClick(&d, Qt::Key_Delete);
  EXPECT_EQ(d.report().findControl(bn), nullptr);
  EXPECT_NE(d.report().findControl(an), nullptr);
}

TEST_F(DesignerTest, BandHeightFollowsItsLowerEdge) {
  const double h = detail->height;
  // The press lands one pixel inside the band and still counts as its lower edge, which makes the
  // travel 31 and not 30.
  dragFrom(at(detail, 300, h - 1), at(detail, 300, h + 30));
  EXPECT_DOUBLE_EQ(d.report().findBand("Detalle")->height, 52);  // 20 + 31 on the 4-grid
}

// Lookup ignores case, an entry without text gives an empty string, and the text comes back
// untouched: %s is not filled in and the trailing blank stays.
TEST(DesignerMessages, TheListHoldsItsLinesAndAnswersWithoutCase) {
  EXPECT_EQ(dsg::MessageLines().size(), 139);
  EXPECT_EQ(dsg::Message("save REPORT"), QString::fromUtf8("¿Desea grabar reporte %s?"));
  EXPECT_EQ(dsg::Message("SysdataPagenumber"), QString::fromUtf8("Numero de página"));
  EXPECT_TRUE(dsg::Message("Systemfield").isEmpty());
  EXPECT_EQ(dsg::Message("PenStyleDashDot"), QString::fromUtf8("Línea \"punteada y rayada\" "));
}

// Builds a temporary folder with a sales table and a second table that plays the hidden one.
class ReadOnlyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = dir.path();
    plat::Database::CreateTable(folder, {"VENTAS", {{"Numero", FT::String, 8}, {"Cliente", FT::String, 30}, {"Monto", FT::Float, 0}},
                                         {{"", {"Numero"}, plat::ixPrimary | plat::ixUnique}}});
    plat::Database::CreateTable(folder, {"TBSISSEG", {{"Nombre", FT::String, 10}, {"Clave", FT::String, 10}},
                                         {{"", {"Nombre"}, plat::ixPrimary | plat::ixUnique}}});
    plat::Table t(folder, "VENTAS");
    t.open();
    // Posted with key 2 before key 1, so reading in index order can be told from reading in the
    // order of entry.
    for (auto [n, c, m] : {std::tuple{"2", "Beta", 20.0}, {"1", "Alfa", 10.5}}) {
      t.append();
      t.field("Numero").setValue(QString::fromLatin1(n));
      t.field("Cliente").setValue(QString::fromLatin1(c));
      t.field("Monto").setValue(m);
      t.post();
    }
  }
  QTemporaryDir dir;
  QString folder;
};

TEST_F(ReadOnlyTest, QueriesThatWriteOrReadHiddenTablesAreRefused) {
  const QStringList hidden{"TBSISSEG"};
  EXPECT_TRUE(dsg::QueryIsReadOnly(folder, "SELECT Cliente FROM VENTAS ORDER BY Numero", hidden));
  // Covers plain writes, a write behind a harmless first statement, the hidden table read directly
  // and through a join in lower case, and statements that attach a file or change a connection
  // setting.
  for (const char *q : {"DELETE FROM VENTAS", "UPDATE VENTAS SET Monto = 0", "DROP TABLE VENTAS",
                        "SELECT 1; DELETE FROM VENTAS", "SELECT Clave FROM TBSISSEG",
                        "SELECT v.Cliente FROM VENTAS v JOIN tbsisseg s ON s.Nombre = v.Cliente",
                        "ATTACH DATABASE '/tmp/x.db' AS x", "PRAGMA query_only = OFF"}) {
    EXPECT_FALSE(dsg::QueryIsReadOnly(folder, QString::fromLatin1(q), hidden)) << q;
  }
  EXPECT_EQ(dsg::OfferedTables(folder, hidden), QStringList{"VENTAS"});
}

TEST_F(ReadOnlyTest, DataSetsReadInIndexOrderThroughTheReadOnlySource) {
  rpt::Report r;
  auto *ds = r.addDataSet("Ventas");
  // Lower case on purpose: the table was created as VENTAS and must be found regardless.
  ds->tableName = "ventas";
  r.dataSetName = "Ventas";
  dsg::OpenReadOnly(r, folder);
  ASSERT_NE(ds->source(), nullptr);
  ds->source()->first();
  EXPECT_EQ(ds->source()->value("Cliente").toString(), "Alfa");
  ds->source()->next();
  EXPECT_EQ(ds->source()->value("Cliente").toString(), "Beta");
  EXPECT_EQ(dynamic_cast<rpt::TableSource *>(ds->source()), nullptr);  // no table object that could write
}

// A detail follows its master's record; its rows come in its index's order, numbers as numbers.
TEST_F(ReadOnlyTest, ADetailDataSetFollowsItsMasterInItsIndexOrder) {
  plat::Database::CreateTable(folder, {"LINEAS", {{"Numero", FT::String, 8}, {"Cantidad", FT::Float, 0}, {"Orden", FT::Integer, 0}},
                                       {{"", {"Numero", "Orden"}, plat::ixPrimary | plat::ixUnique}}});
  plat::Table t(folder, "LINEAS");
  t.open();
  // For Numero 1 the Orden values 9, 10, 100 give the quantities 2, 3, 5. Compared as text, 10 and
  // 100 would come before 9 and give 3, 5, 2.
  for (auto [n, c, o] : {std::tuple{"1", 3.0, 10}, {"2", 7.0, 1}, {"1", 2.0, 9}, {"1", 5.0, 100}}) {
    t.append();
    t.field("Numero").setValue(QString::fromLatin1(n));
    t.field("Cantidad").setValue(c);
    t.field("Orden").setValue(o);
    t.post();
  }
  t.close();
  rpt::Report r;
  auto *ventas = r.addDataSet("Ventas");
  ventas->tableName = "VENTAS";
  auto *lineas = r.addDataSet("Lineas");
  lineas->tableName = "LINEAS";
  lineas->masterSource = "Ventas";
  lineas->masterFields = QStringList{"Numero"};
  r.dataSetName = "Ventas";
  dsg::OpenReadOnly(r, folder);
  QStringList leido;
  for (ventas->source()->first(); !ventas->source()->eof(); ventas->source()->next()) {
    QStringList cantidades;
    // Going to the first detail row again for every master record is what shows that the detail
    // follows: its rows must be those of the current Numero only.
    for (lineas->source()->first(); !lineas->source()->eof(); lineas->source()->next())
      cantidades << QString::number(lineas->source()->value("Cantidad").toDouble());
    leido << ventas->source()->value("Numero").toString() + ":" + cantidades.join(",");
  }
  EXPECT_EQ(leido, (QStringList{"1:2,3,5", "2:7"}));
}

}  // namespace
