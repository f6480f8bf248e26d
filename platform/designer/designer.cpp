/*
 * Edits a banded report on screen: it draws sheet, rulers, bands and controls, and turns mouse,
 * key and clipboard input into changes of one rpt::Report. The scene holds no item but a passing
 * rubber band; drawBackground paints the rest straight from the report. An edit takes the report's
 * JSON before and after, pushes both as a LayoutCommand, then rebuilds, marks the report modified
 * and signals the selection; change wraps these steps, while paste and the drags do them by hand.
 * The selection is a list of names, looked up again whenever pointers are needed, so it outlives a
 * reload from JSON.
 */
#include "platform/designer/designer.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUndoStack>
#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "platform/data/data.h"
#include "platform/designer/messages.h"
#include "platform/inifile.h"
#include "platform/report/layoutfile.h"

namespace dsg {

namespace {

constexpr double kRuler = 22;       // ruler strip on the top and the left, scene pixels
constexpr double kHandle = 6;       // the resize square
constexpr double kEdge = 3;         // how near a band's lower edge a press must be
// Scene units are pixels at 96 to the inch, so a Letter sheet 215.9 mm wide comes out 816 units
// wide. Page sizes and margins are in millimetres and need this factor; band heights and control
// positions are used as scene units directly.
constexpr double kPxPerMm = 96.0 / 25.4;
const char kMime[] = "application/x-tarsel-report-controls";

// The order bands show on the page, as they print.
int BandRank(rpt::BandType t) {
  switch (t) {
    case rpt::BandType::PageHeader: return 0;
    case rpt::BandType::Title: return 1;
    case rpt::BandType::ColumnHeader: return 2;
    case rpt::BandType::GroupHeader: return 3;
    case rpt::BandType::Detail: return 4;
    case rpt::BandType::SubDetail: return 5;
    case rpt::BandType::GroupFooter: return 6;
    case rpt::BandType::Summary: return 7;
    case rpt::BandType::PageFooter: return 8;
    case rpt::BandType::Overlay: return 9;
    case rpt::BandType::Child: return 10;
  }
  return 10;
}

// Gives the band's name with its kind in brackets, the kind taken from the message table.
QString BandCaption(const rpt::Band &b) {
  // Indexed by the integer value of BandType, so the keys must stay in the enum's declaration
  // order. A new band type needs its key at the matching place, or the lookup reads the wrong
  // entry or runs past the end.
  static const char *keys[] = {"BandTitle", "BandPageHeader", "BandDetail", "BandPageFooter",
                               "BandSummary", "BandGroupheader", "BandGroupfooter", "BandSubdetail",
                               "BandColumnHeader", "BandOverlay", "Childband"};
  return b.name + QStringLiteral(" (") + Message(QLatin1String(keys[static_cast<int>(b.type)])) +
         QStringLiteral(")");
}

// Font sizes are in points and the scene runs at 96 pixels to the inch: 10 pt gives 13.33, rounded
// to 13 pixels. The floor of 1 matters because Qt rejects a pixel size of zero or less.
QFont ScreenFont(const rpt::Font &f) {
  QFont q(f.family);
  q.setPixelSize(std::max(1, static_cast<int>(std::lround(f.size * 96.0 / 72.0))));
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStrikeOut(f.strikeOut);
  return q;
}

Qt::PenStyle QtPen(rpt::PenStyle s) {
  switch (s) {
    case rpt::PenStyle::Dash: return Qt::DashLine;
    case rpt::PenStyle::Dot: return Qt::DotLine;
    case rpt::PenStyle::DashDot: return Qt::DashDotLine;
    case rpt::PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case rpt::PenStyle::Clear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

// The text that stands for a control at design time: a caption, an expression or the name of the
// bound field, not data. Types without such text give an empty string. copy also uses it for the
// plain-text form of the clipboard.
QString DesignText(const rpt::Control &c) {
  switch (c.type()) {
    case rpt::ControlType::Label: return static_cast<const rpt::Label &>(c).caption;
    case rpt::ControlType::DBText: return static_cast<const rpt::DBText &>(c).dataField;
    case rpt::ControlType::Expr: return static_cast<const rpt::Expr &>(c).expression;
    case rpt::ControlType::SysData: return static_cast<const rpt::SysData &>(c).designCaption();
    case rpt::ControlType::Memo: return static_cast<const rpt::Memo &>(c).lines.join('\n');
    case rpt::ControlType::RichText: return Message("Richtext");
    case rpt::ControlType::DBRichText: return static_cast<const rpt::DBRichText &>(c).dataField;
    case rpt::ControlType::DBImage: return static_cast<const rpt::DBImage &>(c).dataField;
    case rpt::ControlType::DBBarcode: return static_cast<const rpt::DBBarcode &>(c).dataField;
    default: return QString();
  }
}

// Draws one control into r, which is already in scene coordinates. The body is drawn first, then
// the control's own frame, then the optional design outline, so the later lines stay visible over
// the filling. The save and restore pair keeps pens, fonts and clipping from leaking into the next
// control.
void PaintControl(QPainter &p, const rpt::Control &c, const QRectF &r, bool showFrames) {
  p.save();
  if (auto *t = dynamic_cast<const rpt::TextControl *>(&c)) {
    if (!t->transparent) p.fillRect(r, t->background);
    p.setFont(ScreenFont(t->font));
    p.setPen(t->font.color);
    int flags = t->alignment == rpt::Alignment::Right    ? Qt::AlignRight
                : t->alignment == rpt::Alignment::Center ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    flags |= Qt::AlignTop;
    if (t->wordWrap) flags |= Qt::TextWordWrap;
    // Long text is cut at the control's edge, with one unit of slack. Clipping is switched off
    // again below so that the frame lines are not cut too.
    p.setClipRect(r.adjusted(-1, -1, 1, 1));
    p.drawText(r, flags, DesignText(c));
    p.setClipping(false);
  } else if (c.type() == rpt::ControlType::Shape) {
    const auto &s = static_cast<const rpt::Shape &>(c);
    QPen pen(s.penColor, s.penWidth, QtPen(s.penStyle));
    p.setPen(pen);
    p.setBrush(s.brushSolid ? QBrush(s.brushColor) : Qt::NoBrush);
    switch (s.shape) {
      case rpt::ShapeType::Circle: p.drawEllipse(r); break;
      case rpt::ShapeType::Rectangle: p.drawRect(r); break;
      case rpt::ShapeType::HorzLine: p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y())); break;
      case rpt::ShapeType::VertLine: p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom())); break;
      case rpt::ShapeType::RightAndLeft: p.drawLine(r.topLeft(), r.bottomLeft()); p.drawLine(r.topRight(), r.bottomRight()); break;
      case rpt::ShapeType::TopAndBottom: p.drawLine(r.topLeft(), r.topRight()); p.drawLine(r.bottomLeft(), r.bottomRight()); break;
    }
  } else if (c.type() == rpt::ControlType::Image) {
    // The picture is decoded on each paint. Empty or undecodable data gives a null image, which
    // shows as a grey box so the control can still be seen and picked.
    QImage img = QImage::fromData(static_cast<const rpt::Image &>(c).picture);
    if (!img.isNull()) p.drawImage(r, img);
    else p.fillRect(r, QColor(235, 235, 235));
  } else {
    // Pictures, rich text and barcodes from a field: a grey box with the field's name.
    p.fillRect(r, QColor(235, 235, 235));
    p.setPen(Qt::darkGray);
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, DesignText(c));
  }
  if (c.frame.any()) {
    QPen pen(c.frame.color, c.frame.width, QtPen(c.frame.style));
    p.setPen(pen);
    if (c.frame.top) p.drawLine(r.topLeft(), r.topRight());
    if (c.frame.bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
    if (c.frame.left) p.drawLine(r.topLeft(), r.bottomLeft());
    if (c.frame.right) p.drawLine(r.topRight(), r.bottomRight());
  }
  if (showFrames) {
    // A pen of width 0 is cosmetic in Qt: it stays one pixel wide at any zoom.
    p.setPen(QPen(Qt::gray, 0, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
  }
  p.restore();
}

// The controls' JSON of the named band, and where.
int BandIndex(const QJsonArray &bands, const QString &name) {
  for (int i = 0; i < bands.size(); ++i)
    if (bands[i].toObject()["name"].toString().compare(name, Qt::CaseInsensitive) == 0) return i;
  // No band of that name; callers that may meet a missing band have to test for -1.
  return -1;
}

}  // namespace

// ---- Undo ------------------------------------------------------------------------------------

namespace {
// One undo step that holds the whole report as JSON before and after the edit, rather than the
// edit itself. Any kind of change can therefore be undone the same way, by handing one of the two
// snapshots to the restore callback.
class LayoutCommand : public QUndoCommand {
 public:
  LayoutCommand(Designer *d, const QString &text, QJsonObject before, QJsonObject after,
                std::function<void(const QJsonObject &)> restore)
      : QUndoCommand(text), before_(std::move(before)), after_(std::move(after)), restore_(std::move(restore)) {
    Q_UNUSED(d);
  }
  void undo() override { restore_(before_); }
  void redo() override {
    // QUndoStack::push calls redo at once, but the report already holds the new state by then.
    // Skipping that first call avoids a needless reload; later calls are real redos.
    if (first_) {
      first_ = false;  // the change is already made
      return;
    }
    restore_(after_);
  }

 private:
  QJsonObject before_, after_;
  std::function<void(const QJsonObject &)> restore_;
  bool first_ = true;
};
}  // namespace

// ---- Designer --------------------------------------------------------------------------------

Designer::Designer(QWidget *parent) : QGraphicsView(parent) {
  // The scene and the undo stack are children of the view, so Qt deletes them with it.
  scene_ = new QGraphicsScene(this);
  setScene(scene_);
  undo_ = new QUndoStack(this);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setBackgroundBrush(QColor(160, 160, 160));
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, move events would come only while a button is down, and mouseMoveEvent could
  // not change the cursor over handles and band edges.
  setMouseTracking(true);
  setTransformationAnchor(QGraphicsView::AnchorViewCenter);
  // This clears the undo stack and rebuilds the scene, so both objects have to exist before the
  // call.
  newReport();
  setModified(false);
}

Designer::~Designer() = default;

// Overlays the stored values on the current settings: a missing or non-numeric entry leaves a
// number as it was, while the help file is taken as read, even when empty.
void Designer::readSettings(const plat::IniDocument &ini) {
  auto num = [&](const char *section, const char *key, int def) {
    bool ok = false;
    const int v = ini.value(QLatin1String(section), QLatin1String(key)).toInt(&ok);
    return ok ? v : def;
  };
  // Grid values must not fall below 1, because snapX and snapY divide by them. The floor also
  // keeps arrow-key steps and minimum sizes positive, so a stored 0 becomes 1.
  settings_.gridX = std::max(1, num("Editor", "GridX", settings_.gridX));
  settings_.gridY = std::max(1, num("Editor", "GridY", settings_.gridY));
  settings_.stepX = std::max(1, num("Editor", "StepX", settings_.stepX));
  settings_.stepY = std::max(1, num("Editor", "StepY", settings_.stepY));
  settings_.minWidth = std::max(1, num("Editor", "MinWidth", settings_.minWidth));
  settings_.minHeight = std::max(1, num("Editor", "MinHeight", settings_.minHeight));
  settings_.showBandNames = num("Editor", "ShowBandNames", settings_.showBandNames) != 0;
  settings_.showFrames = num("Editor", "ShowFrames", settings_.showFrames) != 0;
  settings_.editOnInsert = num("User", "EditOnInsert", settings_.editOnInsert) != 0;
  settings_.helpFile = ini.value(QStringLiteral("General"), QStringLiteral("Helpfile"));
  refresh();
}

void Designer::writeSettings(plat::IniDocument &ini) const {
  auto put = [&](const char *section, const char *key, int v) {
    ini.setValue(QLatin1String(section), QLatin1String(key), QString::number(v));
  };
  put("Editor", "GridX", settings_.gridX);
  put("Editor", "GridY", settings_.gridY);
  put("Editor", "StepX", settings_.stepX);
  put("Editor", "StepY", settings_.stepY);
  put("Editor", "MinWidth", settings_.minWidth);
  put("Editor", "MinHeight", settings_.minHeight);
  put("Editor", "ShowBandNames", settings_.showBandNames);
  put("Editor", "ShowFrames", settings_.showFrames);
  put("User", "EditOnInsert", settings_.editOnInsert);
  ini.setValue(QStringLiteral("General"), QStringLiteral("Helpfile"), settings_.helpFile);
}

// Starts over with a Letter page and four bands. The undo history and the selection belong to the
// old report and go with it. The modified flag is left alone, so a caller that wants a clean start
// clears it afterwards, as the constructor does.
void Designer::newReport() {
  report_.clear();
  report_.page.paper = rpt::PaperSize::Letter;
  report_.page.width = 215.9;
  report_.page.length = 279.4;
  report_.addBand(rpt::BandType::Title, QStringLiteral("Titulo"), 40);
  report_.addBand(rpt::BandType::PageHeader, QStringLiteral("EncabezadoPagina"), 24);
  report_.addBand(rpt::BandType::Detail, QStringLiteral("Detalle"), 20);
  report_.addBand(rpt::BandType::PageFooter, QStringLiteral("PiePagina"), 24);
  undo_->clear();
  selected_.clear();
  rebuild();
  emitSelection();
}

// Loads a whole layout as the new starting point. The history is cleared because its snapshots
// describe another report, and undoing into them would bring that one back.
void Designer::setLayout(const QJsonObject &json) {
  report_.fromJson(json);
  undo_->clear();
  selected_.clear();
  rebuild();
  setModified(false);
  emitSelection();
}

// Sets the flag and signals only when it flips, so repeated edits do not repeat the signal.
// Passing false also marks the current place in the undo stack as clean.
void Designer::setModified(bool m) {
  const bool was = modified_;
  modified_ = m;
  if (!m) undo_->setClean();
  if (was != m) emit modifiedChanged(m);
}

void Designer::undo() {
  if (!settings_.undoEnabled || !undo_->canUndo()) return;
  undo_->undo();
  setModified(true);
}

void Designer::redo() {
  if (!undo_->canRedo()) return;
  undo_->redo();
  setModified(true);
}

// The common path for edits: runs fn on the live report and makes one undo step from whatever it
// changed. Returns false when the JSON is the same before and after, in which case no step is
// added and the modified flag stays as it is. However many controls fn touches, the user undoes
// them together.
bool Designer::change(const QString &text, const std::function<void(rpt::Report &)> &fn) {
  const QJsonObject before = report_.toJson();
  fn(report_);
  const QJsonObject after = report_.toJson();
  if (before == after) {
    refresh();
    return false;
  }
  // The command calls back into this object through the captured pointer. That holds because the
  // undo stack is a child of the designer and does not outlive it.
  undo_->push(new LayoutCommand(this, text, before, after, [this](const QJsonObject &j) { restore(j); }));
  rebuild();
  setModified(true);
  emitSelection();
  return true;
}

// Puts a snapshot back for undo and redo. Selected names that do not exist in that state are
// dropped, for example a control whose insertion was just undone. The modified flag is left to
// undo and redo.
void Designer::restore(const QJsonObject &json) {
  report_.fromJson(json);
  QStringList keep;
  for (const QString &n : selected_)
    if (report_.find(n)) keep << n;
  selected_ = keep;
  rebuild();
  emitSelection();
}

// Picks what the next left press does: kSelect selects and drags, any other code inserts. With
// keep set the tool stays active after an insertion instead of falling back to kSelect.
void Designer::setTool(int code, bool keep) {
  tool_ = code;
  keepTool_ = keep;
  setCursor(code == kSelect ? Qt::ArrowCursor : Qt::CrossCursor);
  emit toolChanged(code);
}

// ---- Geometry --------------------------------------------------------------------------------

QList<rpt::Band *> Designer::orderedBands() const {
  // Starts with the bands that stand on their own. A child whose parent cannot be found counts as
  // one of them, so it still shows.
  QList<rpt::Band *> top;
  for (const auto &b : report_.bands())
    if (b->type != rpt::BandType::Child || !report_.findBand(b->parentBand)) top << b.get();
  // The sort is stable, so bands of equal rank keep the report's own order. The bands made by
  // newReport, added as title, page header, detail and page footer, come out as page header,
  // title, detail, page footer.
  std::stable_sort(top.begin(), top.end(), [](rpt::Band *a, rpt::Band *b) {
    const int ra = a->type == rpt::BandType::Child ? 10 : BandRank(a->type);
    const int rb = b->type == rpt::BandType::Child ? 10 : BandRank(b->type);
    return ra < rb;
  });
  // Child bands right after the band they follow.
  QList<rpt::Band *> out;
  // Appends a band and then, depth first, the children that name it as parent. The contains test
  // stops a band from being listed twice and ends loops of parents; the depth limit bounds the
  // recursion.
  std::function<void(rpt::Band *, int)> add = [&](rpt::Band *b, int depth) {
    if (out.contains(b) || depth > 50) return;
    out << b;
    for (const auto &c : report_.bands())
      if (c->type == rpt::BandType::Child && c->parentBand.compare(b->name, Qt::CaseInsensitive) == 0)
        add(c.get(), depth + 1);
  };
  for (rpt::Band *b : top) add(b, 0);
  // Bands not reached so far, such as two children that name each other as parent, go to the end.
  // Each band thus appears exactly once and keeps a place where it can be clicked.
  for (const auto &b : report_.bands())
    if (!out.contains(b.get())) out << b.get();
  return out;
}

// Bands are stacked without gaps from the top margin down, so a band's place depends on the
// heights of those before it in orderedBands. In a new report the detail band starts 64 units
// below the top margin, after the page header of 24 and the title of 40. The place is worked out
// on each call and never stored, so it cannot go stale.
QRectF Designer::bandRect(const rpt::Band *band) const {
  const rpt::PageSettings &pg = report_.page;
  const QSizeF sheet = pg.sheetMillimetres();
  const double x = kRuler + pg.leftMargin * kPxPerMm;
  const double w = (sheet.width() - pg.leftMargin - pg.rightMargin) * kPxPerMm;
  double y = kRuler + pg.topMargin * kPxPerMm;
  for (rpt::Band *b : orderedBands()) {
    if (b == band) return QRectF(x, y, w, b->height);
    y += b->height;
  }
  // A null pointer or a band that is not in this report gives an empty rectangle.
  return QRectF();
}

// Controls keep left and top relative to their band, so the band's corner is added to get a place
// on the page. Anything that is neither band nor control, a null pointer included, gives an empty
// rectangle.
QRectF Designer::sceneRectOf(const rpt::Component *c) const {
  if (auto *b = dynamic_cast<const rpt::Band *>(c)) return bandRect(b);
  if (auto *k = dynamic_cast<const rpt::Control *>(c)) {
    const QRectF br = bandRect(k->band());
    return QRectF(br.left() + k->left, br.top() + k->top, k->width, k->height);
  }
  return QRectF();
}

// Takes a point given from the component's top left corner to viewport pixels, with zoom and
// scrolling applied.
QPoint Designer::viewPointOf(const rpt::Component *c, QPointF offset) const {
  return mapFromScene(sceneRectOf(c).topLeft() + offset);
}

// Finds the band under a scene point and, when local is given, the point relative to that band's
// corner. On a miss local is left untouched.
rpt::Band *Designer::bandAt(QPointF pos, QPointF *local) const {
  for (rpt::Band *b : orderedBands()) {
    const QRectF r = bandRect(b);
    // The lower edge is excluded, so a point on the border of two bands belongs to the lower one.
    // The two units of slack at the sides mean that the local x can be slightly negative or beyond
    // the width.
    if (pos.y() >= r.top() && pos.y() < r.bottom() && pos.x() >= r.left() - 2 && pos.x() <= r.right() + 2) {
      if (local) *local = pos - r.topLeft();
      return b;
    }
  }
  return nullptr;
}

// The band whose lower edge lies within kEdge of the point, for dragging its height. When several
// edges are that close, as with very flat bands, the upper one wins.
rpt::Band *Designer::bandEdgeAt(QPointF pos) const {
  for (rpt::Band *b : orderedBands()) {
    const QRectF r = bandRect(b);
    if (std::abs(pos.y() - r.bottom()) <= kEdge && pos.x() >= r.left() && pos.x() <= r.right()) return b;
  }
  return nullptr;
}

rpt::Control *Designer::controlAt(QPointF pos) const {
  // The topmost first: controls later in a band paint over earlier ones.
  const QList<rpt::Band *> bands = orderedBands();
  for (auto it = bands.rbegin(); it != bands.rend(); ++it) {
    const auto &cs = (*it)->controls();
    // Both loops run backwards to follow the paint order in reverse. The rectangle is grown by one
    // unit on each side so that thin controls are easier to hit.
    for (auto c = cs.rbegin(); c != cs.rend(); ++c)
      if (sceneRectOf(c->get()).adjusted(-1, -1, 1, 1).contains(pos)) return c->get();
  }
  return nullptr;
}

// Rounds to the nearest grid line: with a grid of 8, 13 becomes 16 and 11 becomes 8. A grid of
// zero would divide by zero, which readSettings rules out for the values it loads.
double Designer::snapX(double v) const { return std::round(v / settings_.gridX) * settings_.gridX; }
double Designer::snapY(double v) const { return std::round(v / settings_.gridY) * settings_.gridY; }

// Counts up from 1 and takes the first free name, so numbers freed by deletion are used again:
// with Campo1 and Campo3 present the next is Campo2.
QString Designer::uniqueName(const QString &prefix) const {
  for (int n = 1;; ++n) {
    const QString name = prefix + QString::number(n);
    if (!report_.find(name)) return name;
  }
}

// ---- Painting --------------------------------------------------------------------------------

void Designer::rebuild() {
  // Adjusts the scene's size to the report and asks for a repaint. No items are made for bands or
  // controls, since drawBackground reads them from the report each time.
  const QSizeF sheet = report_.page.sheetMillimetres() * kPxPerMm;
  double bandsBottom = kRuler + report_.page.topMargin * kPxPerMm;
  for (const auto &b : report_.bands()) bandsBottom += b->height;
  // The stacked bands may be taller than the sheet. The scene then grows past the page, so that
  // the lowest bands can still be scrolled to.
  const double h = std::max(sheet.height() + kRuler, bandsBottom + 40);
  scene_->setSceneRect(QRectF(0, 0, sheet.width() + kRuler + 20, h + 20));
  // removeItem hands ownership back to the caller, hence the delete. Resetting the pointer matters
  // because the mouse handlers test it before use.
  if (rubber_) {
    scene_->removeItem(rubber_);
    delete rubber_;
    rubber_ = nullptr;
  }
  scene_->update();
  viewport()->update();
}

void Designer::refresh() { rebuild(); }

// Paints everything in layers: sheet, rulers, margins, bands with their controls, and last the
// selection marks, which must lie on top.
void Designer::drawBackground(QPainter *p, const QRectF &rect) {
  QGraphicsView::drawBackground(p, rect);
  const QSizeF sheet = report_.page.sheetMillimetres() * kPxPerMm;
  const QRectF page(kRuler, kRuler, sheet.width(), sheet.height());
  p->fillRect(page, Qt::white);

  // Rulers in millimetres, a long tick each centimetre.
  p->fillRect(QRectF(kRuler, 0, sheet.width(), kRuler - 2), QColor(250, 250, 235));
  p->fillRect(QRectF(0, kRuler, kRuler - 2, sheet.height()), QColor(250, 250, 235));
  p->setPen(Qt::black);
  QFont rf = p->font();
  rf.setPixelSize(8);
  p->setFont(rf);
  // Ticks are 10 units long at each centimetre, 6 at the half and 3 otherwise. The labels count
  // centimetres, so the tick at 50 mm reads 5, and zero is left out.
  for (int mm = 0; mm * kPxPerMm <= sheet.width(); ++mm) {
    const double x = kRuler + mm * kPxPerMm;
    const double len = mm % 10 == 0 ? 10 : (mm % 5 == 0 ? 6 : 3);
    p->drawLine(QPointF(x, kRuler - 2 - len), QPointF(x, kRuler - 2));
    if (mm % 10 == 0 && mm > 0) p->drawText(QPointF(x + 1, 8), QString::number(mm / 10));
  }
  for (int mm = 0; mm * kPxPerMm <= sheet.height(); ++mm) {
    const double y = kRuler + mm * kPxPerMm;
    const double len = mm % 10 == 0 ? 10 : (mm % 5 == 0 ? 6 : 3);
    p->drawLine(QPointF(kRuler - 2 - len, y), QPointF(kRuler - 2, y));
    if (mm % 10 == 0 && mm > 0) p->drawText(QPointF(1, y + 9), QString::number(mm / 10));
  }

  // Margins.
  p->setPen(QPen(QColor(200, 200, 255), 0, Qt::DashLine));
  const rpt::PageSettings &pg = report_.page;
  p->drawRect(page.adjusted(pg.leftMargin * kPxPerMm, pg.topMargin * kPxPerMm,
                            -pg.rightMargin * kPxPerMm, -pg.bottomMargin * kPxPerMm));

  for (rpt::Band *b : orderedBands()) {
    const QRectF r = bandRect(b);
    if (!b->transparent) p->fillRect(r, b->color);
    if (!hideBands_) {
      p->setPen(QPen(QColor(120, 120, 200), 0, Qt::SolidLine));
      // Only the lower edge is drawn; it is also the line that bandEdgeAt lets the user drag.
      p->drawLine(r.bottomLeft(), r.bottomRight());
      if (settings_.showBandNames) {
        QFont f = p->font();
        f.setPixelSize(10);
        p->setFont(f);
        p->setPen(QColor(90, 110, 200));
        p->drawText(r.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignBottom, BandCaption(*b));
      }
    }
    for (const auto &c : b->controls()) PaintControl(*p, *c, sceneRectOf(c.get()), settings_.showFrames);
  }

  // Selection: a hatched outline for bands, corner squares for controls.
  for (const QString &n : selected_) {
    // A name can outlive its component, so a failed lookup is skipped rather than taken as an
    // error.
    rpt::Component *c = report_.find(n);
    if (!c) continue;
    const QRectF r = sceneRectOf(c);
    if (dynamic_cast<rpt::Band *>(c)) {
      p->setPen(QPen(Qt::blue, 0, Qt::DashLine));
      p->setBrush(Qt::NoBrush);
      p->drawRect(r);
      continue;
    }
    p->setPen(QPen(Qt::black, 0, Qt::DotLine));
    p->setBrush(Qt::NoBrush);
    p->drawRect(r);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::black);
    const double h = kHandle / 2;
    for (QPointF pt : {r.topLeft(), r.topRight(), r.bottomLeft()})
      p->drawRect(QRectF(pt.x() - h / 2, pt.y() - h / 2, h, h));
    // The lower right square is drawn twice as large because it is the only one that can be
    // dragged. It is centred on the corner, and the press area in mousePressEvent covers it and
    // reaches a little further inwards.
    p->drawRect(QRectF(r.right() - kHandle / 2, r.bottom() - kHandle / 2, kHandle, kHandle));
  }
}

// ---- Selection -------------------------------------------------------------------------------

QList<rpt::Component *> Designer::selection() const {
  // Resolves the stored names in the order they were selected, leaving out those no longer in the
  // report. That order matters to align, which takes the first control as its model. Look the
  // pointers up again after the report has been reloaded.
  QList<rpt::Component *> out;
  for (const QString &n : selected_)
    if (rpt::Component *c = report_.find(n)) out << c;
  return out;
}

QList<rpt::Control *> Designer::selectedControls() const {
  QList<rpt::Control *> out;
  for (rpt::Component *c : selection())
    if (auto *k = dynamic_cast<rpt::Control *>(c)) out << k;
  return out;
}

// Replaces the selection, skipping null pointers and repeated names, and signals even when the
// outcome equals the old selection.
void Designer::select(const QList<rpt::Component *> &cs) {
  selected_.clear();
  for (rpt::Component *c : cs)
    if (c && !selected_.contains(c->name)) selected_ << c->name;
  viewport()->update();
  emitSelection();
}

// An unknown name clears the selection.
void Designer::selectByName(const QString &name) {
  rpt::Component *c = report_.find(name);
  select(c ? QList<rpt::Component *>{c} : QList<rpt::Component *>{});
}

void Designer::clearSelection() { select({}); }

// Takes controls only; bands are left out, so a following delete or move concerns the controls
// alone.
void Designer::selectAll() {
  QList<rpt::Component *> all;
  for (rpt::Control *c : report_.allControls()) all << c;
  select(all);
}

// showInfo carries a component only when exactly one is selected, and null for none or several, so
// its receivers must accept null.
void Designer::emitSelection() {
  const QList<rpt::Component *> s = selection();
  emit selectionChanged(static_cast<int>(s.size()));
  emit showInfo(s.size() == 1 ? s.first() : nullptr);
}

// ---- Editing ---------------------------------------------------------------------------------

void Designer::moveSelection(double dx, double dy) {
  // Locked controls are filtered out first. If none remain, nothing is run and no undo step
  // appears.
  QStringList names;
  for (rpt::Control *c : selectedControls())
    if (!c->blockMove && !c->blockChange) names << c->name;
  if (names.isEmpty()) return;
  change(QStringLiteral("Mover"), [&](rpt::Report &r) {
    for (const QString &n : names)
      if (rpt::Control *c = r.findControl(n)) {
        // Each control is held at its band's left and top edge on its own, so a group pushed
        // against the edge closes up: lefts of 2 and 10 moved by -5 become 0 and 5. The amounts
        // are not snapped to the grid here.
        c->left = std::max(0.0, c->left + dx);
        c->top = std::max(0.0, c->top + dy);
      }
  });
}

void Designer::resizeSelection(double dw, double dh) {
  QStringList names;
  for (rpt::Control *c : selectedControls())
    if (!c->blockResize && !c->blockChange) names << c->name;
  if (names.isEmpty()) return;
  change(QStringLiteral("Cambiar tamaño"), [&](rpt::Report &r) {
    for (const QString &n : names)
      if (rpt::Control *c = r.findControl(n)) {
        // The top left corner stays put, and the size cannot drop below the configured minimum.
        c->width = std::max<double>(settings_.minWidth, c->width + dw);
        c->height = std::max<double>(settings_.minHeight, c->height + dh);
      }
  });
}

// Deletes selected controls that are not locked against it, along with selected bands, in one undo
// step.
void Designer::deleteSelection() {
  QStringList controls, bands;
  for (rpt::Component *c : selection()) {
    if (auto *k = dynamic_cast<rpt::Control *>(c)) {
      if (!k->blockDelete) controls << k->name;
    } else if (dynamic_cast<rpt::Band *>(c)) {
      bands << c->name;
    }
  }
  if (controls.isEmpty() && bands.isEmpty()) return;
  // Names are looked up again for each item, so one that is already gone is simply passed over.
  // Controls go first, while their bands still exist.
  change(QStringLiteral("Borrar"), [&](rpt::Report &r) {
    for (const QString &n : controls)
      if (rpt::Control *c = r.findControl(n)) c->band()->remove(c);
    for (const QString &n : bands)
      if (rpt::Band *b = r.findBand(n)) r.removeBand(b);
  });
  // The change above already signalled once, with the deleted names still listed but not found.
  // This clears the list itself, locked controls included, and signals the empty selection.
  selected_.clear();
  viewport()->update();
  emitSelection();
}

// Puts the selected controls on the clipboard as a JSON array under the designer's own format,
// taken from the report's serialised form. Selected bands are not copied. With no control selected
// the clipboard keeps its contents.
void Designer::copy() {
  const QJsonObject all = report_.toJson();
  const QJsonArray bands = all["bands"].toArray();
  QJsonArray out;
  for (rpt::Control *c : selectedControls()) {
    const int bi = BandIndex(bands, c->band()->name);
    for (const QJsonValue &v : bands[bi].toObject()["controls"].toArray())
      if (v.toObject()["name"].toString() == c->name) {
        QJsonObject o = v.toObject();
        // The band's name is added to the copied object so that paste knows where it came from;
        // paste removes the key again.
        o["band"] = c->band()->name;
        out.append(o);
      }
  }
  if (out.isEmpty()) return;
  auto *mime = new QMimeData;
  mime->setData(QLatin1String(kMime), QJsonDocument(out).toJson(QJsonDocument::Compact));
  QStringList texts;
  for (rpt::Control *c : selectedControls()) texts << DesignText(*c);
  // A plain-text form goes along for other programs, one control's text after another on new
  // lines.
  mime->setText(texts.join('\n'));
  // The clipboard takes ownership of the mime object, so it must not be deleted here.
  QApplication::clipboard()->setMimeData(mime);
}

void Designer::cut() {
  copy();
  deleteSelection();
}

bool Designer::canPaste() const {
  const QMimeData *m = QApplication::clipboard()->mimeData();
  return m && m->hasFormat(QLatin1String(kMime));
}

// Adds the clipboard's controls by editing the report's JSON and loading the result, with one undo
// step for all of them. The new controls become the selection.
void Designer::paste() {
  const QMimeData *m = QApplication::clipboard()->mimeData();
  if (!m || !m->hasFormat(QLatin1String(kMime))) return;
  const QJsonArray items = QJsonDocument::fromJson(m->data(QLatin1String(kMime))).array();
  if (items.isEmpty()) return;
  // Into the selected band, else the band of the selected control, else where they came from.
  QString target;
  for (rpt::Component *c : selection()) {
    if (auto *b = dynamic_cast<rpt::Band *>(c)) target = b->name;
    else if (auto *k = dynamic_cast<rpt::Control *>(c)) target = k->band()->name;
    if (!target.isEmpty()) break;
  }
  QStringList added;
  // Work goes on in a copy; the live report is not touched until all items are placed. Leaving
  // early therefore needs no clean-up.
  QJsonObject all = report_.toJson();
  QJsonArray bands = all["bands"].toArray();
  QStringList taken;
  for (const QJsonValue &v : items) {
    QJsonObject o = v.toObject();
    const QString band = target.isEmpty() ? o["band"].toString() : target;
    const int bi = BandIndex(bands, band);
    // The band may have been deleted or renamed since the copy, or belong to another report. Such
    // an item is left out and the rest still go in.
    if (bi < 0) continue;
    o.remove("band");
    // A fresh name, and a little offset when the copy lands on its original.
    QString prefix = o["name"].toString();
    while (!prefix.isEmpty() && prefix.back().isDigit()) prefix.chop(1);
    if (prefix.isEmpty()) prefix = QStringLiteral("Elemento");
    QString name;
    // The trailing digits were cut off, so a copy of Campo12 tries Campo1, Campo2 and so on. The
    // list of names taken is needed because earlier items of this paste are not in the report yet.
    for (int n = 1;; ++n) {
      name = prefix + QString::number(n);
      if (!report_.find(name) && !taken.contains(name, Qt::CaseInsensitive)) break;
    }
    taken << name;
    // The shift of two grid steps applies only when the control returns to its source band and one
    // of the same name still exists. After a cut, or with another band chosen, the position is
    // kept.
    if (report_.find(o["name"].toString()) && target.isEmpty()) {
      o["left"] = o["left"].toDouble() + settings_.gridX * 2;
      o["top"] = o["top"].toDouble() + settings_.gridY * 2;
    }
    o["name"] = name;
    QJsonObject bo = bands[bi].toObject();
    QJsonArray cs = bo["controls"].toArray();
    cs.append(o);
    bo["controls"] = cs;
    // QJsonArray and QJsonObject hand out copies, so each changed level has to be written back,
    // here and for the bands below.
    bands[bi] = bo;
    added << name;
  }
  if (added.isEmpty()) return;
  all["bands"] = bands;
  const QJsonObject before = report_.toJson();
  report_.fromJson(all);
  // Pushed directly instead of through change, because both snapshots are already at hand.
  undo_->push(new LayoutCommand(this, QStringLiteral("Pegar"), before, all, [this](const QJsonObject &j) { restore(j); }));
  selected_ = added;
  rebuild();
  setModified(true);
  emitSelection();
}

// The controls needed for each kind: one to centre in its band, three to spread evenly, since the
// outer two stay put, and two when one serves as the model for others.
bool Designer::canAlign(AlignKind kind) const {
  const int n = static_cast<int>(selectedControls().size());
  switch (kind) {
    case AlignKind::BandCenterH:
    case AlignKind::BandCenterV: return n >= 1;
    case AlignKind::SpaceH:
    case AlignKind::SpaceV: return n >= 3;
    default: return n >= 2;
  }
}

// Lines up the selected controls with the one selected first. The count check also guarantees that
// the first control exists and that the gap calculation does not divide by zero.
void Designer::align(AlignKind kind) {
  if (!canAlign(kind)) return;
  const QList<rpt::Control *> sel = selectedControls();
  QStringList names;
  for (rpt::Control *c : sel) names << c->name;
  change(QStringLiteral("Alinear"), [&](rpt::Report &r) {
    QList<rpt::Control *> cs;
    for (const QString &n : names) cs << r.findControl(n);
    rpt::Control *first = cs.first();
    // Positions across bands compare on the page.
    auto top = [&](rpt::Control *c) { return sceneRectOf(c->band()).top() + c->top; };
    // Turns a height on the page back into an offset in the control's own band. A target above
    // that band ends at its top edge: a band starting at 150 and a target of 130 give 0, not -20.
    // Controls never change bands here.
    auto setTop = [&](rpt::Control *c, double pageTop) { c->top = std::max(0.0, pageTop - sceneRectOf(c->band()).top()); };
    for (rpt::Control *c : cs) {
      if (c->blockMove || c->blockChange) continue;
      switch (kind) {
        case AlignKind::Left: c->left = first->left; break;
        // Matches right edges: with the model at 10 and 50 wide, a control 20 wide goes to 40.
        case AlignKind::Right: c->left = first->left + first->width - c->width; break;
        case AlignKind::Top: setTop(c, top(first)); break;
        case AlignKind::Bottom: setTop(c, top(first) + first->height - c->height); break;
        case AlignKind::CenterH: c->left = first->left + (first->width - c->width) / 2; break;
        case AlignKind::CenterV: setTop(c, top(first) + (first->height - c->height) / 2); break;
        case AlignKind::BandCenterH: c->left = (sceneRectOf(c->band()).width() - c->width) / 2; break;
        case AlignKind::BandCenterV: c->top = (c->band()->height - c->height) / 2; break;
        case AlignKind::SameWidth: if (!c->blockResize) c->width = first->width; break;
        case AlignKind::SameHeight: if (!c->blockResize) c->height = first->height; break;
        default: break;
      }
      c->left = std::max(0.0, c->left);
    }
    if (kind == AlignKind::SpaceH || kind == AlignKind::SpaceV) {
      const bool h = kind == AlignKind::SpaceH;
      // Spreading works from left to right or top to bottom whatever the order of selection, so
      // the list is sorted by position first.
      std::sort(cs.begin(), cs.end(), [&](rpt::Control *a, rpt::Control *b) {
        return h ? a->left < b->left : top(a) < top(b);
      });
      double total = 0;
      for (rpt::Control *c : cs) total += h ? c->width : c->height;
      const double start = h ? cs.first()->left : top(cs.first());
      const double end = h ? cs.last()->left + cs.last()->width : top(cs.last()) + cs.last()->height;
      // The free room between the outer edges is shared equally. Widths of 10, 20 and 10 at 0, 15
      // and 60 span 70 and fill 40, so the gap is 15 and the middle one moves to 25. When the
      // controls are too wide for the span the gap is negative and they overlap evenly.
      const double gap = (end - start - total) / (cs.size() - 1);
      double at = start;
      for (rpt::Control *c : cs) {
        if (h) {
          c->left = at;
          at += c->width + gap;
        } else {
          setTop(c, at);
          at += c->height + gap;
        }
      }
    }
  });
}

// Controls later in a band's array are painted over earlier ones, so moving to the front means
// moving to the end of the array. This is done in JSON, band by band. If the order does not
// change, change sees equal snapshots and adds no undo step.
void Designer::bringToFront() {
  QStringList names;
  for (rpt::Control *c : selectedControls()) names << c->name;
  if (names.isEmpty()) return;
  change(Message("PopupMenuBringToFront"), [&](rpt::Report &r) {
    QJsonObject all = r.toJson();
    QJsonArray bands = all["bands"].toArray();
    for (int i = 0; i < bands.size(); ++i) {
      QJsonObject bo = bands[i].toObject();
      // Splitting into two lists keeps the order within each: A B C D with A and C selected
      // becomes B D A C.
      QJsonArray rest, front;
      for (const QJsonValue &v : bo["controls"].toArray())
        (names.contains(v.toObject()["name"].toString()) ? front : rest).append(v);
      for (const QJsonValue &v : front) rest.append(v);
      bo["controls"] = rest;
      bands[i] = bo;
    }
    all["bands"] = bands;
    r.fromJson(all);
  });
}

// The mirror of bringToFront: selected controls go to the start of their band's array and are
// painted first. A B C D with B and D selected becomes B D A C.
void Designer::sendToBack() {
  QStringList names;
  for (rpt::Control *c : selectedControls()) names << c->name;
  if (names.isEmpty()) return;
  change(Message("PopupMenuSendToBack"), [&](rpt::Report &r) {
    QJsonObject all = r.toJson();
    QJsonArray bands = all["bands"].toArray();
    for (int i = 0; i < bands.size(); ++i) {
      QJsonObject bo = bands[i].toObject();
      QJsonArray rest, back;
      for (const QJsonValue &v : bo["controls"].toArray())
        (names.contains(v.toObject()["name"].toString()) ? back : rest).append(v);
      for (const QJsonValue &v : rest) back.append(v);
      bo["controls"] = back;
      bands[i] = bo;
    }
    all["bands"] = bands;
    r.fromJson(all);
  });
}

// Makes a new control or band for a tool code and returns its name, or an empty string when
// nothing was made. The point is relative to the band; band may be null, which suits the band
// tools but leaves a control nowhere to go.
QString Designer::insert(int code, rpt::Band *band, QPointF at) {
  // Snapped first and then held at zero, since bandAt accepts points slightly left of the band.
  const double x = std::max(0.0, snapX(at.x()));
  const double y = std::max(0.0, snapY(at.y()));
  QString made;
  // The name is copied so that the band can be looked up again in the report that change passes
  // in.
  const QString bandName = band ? band->name : QString();
  auto place = [&](rpt::Control *c) {
    c->left = x;
    c->top = y;
    made = c->name;
  };
  // Adds a control of the type carried by the tag to the target band, gives it a free name and the
  // snapped position, and records the name in made. Without a band it returns null, which the
  // cases below test before setting more properties.
  auto controlIn = [&](rpt::Report &r, auto tag, const QString &prefix) {
    using T = typename decltype(tag)::type;
    rpt::Band *b = r.findBand(bandName);
    if (!b) return static_cast<T *>(nullptr);
    T *c = b->add<T>(uniqueName(prefix));
    place(c);
    return c;
  };
  // The data set a new data element reads: the report's, else the first one.
  auto defaultDataSet = [&](rpt::Report &r) {
    if (!r.dataSetName.isEmpty()) return r.dataSetName;
    return r.dataSets().empty() ? QString() : r.dataSets().front()->name;
  };
  // The lambda runs before change returns, so made is already filled in when the new element is
  // selected below.
  change(QStringLiteral("Insertar"), [&](rpt::Report &r) {
    switch (code) {
      case kLabel: if (auto *c = controlIn(r, std::type_identity<rpt::Label>{}, "Etiqueta")) c->caption = Message("Label"); break;
      case kDataField: if (auto *c = controlIn(r, std::type_identity<rpt::DBText>{}, "Campo")) c->dataSet = defaultDataSet(r); break;
      case kExpression: controlIn(r, std::type_identity<rpt::Expr>{}, "Expresion"); break;
      case kSysData: controlIn(r, std::type_identity<rpt::SysData>{}, "CampoSistema"); break;
      case kShape: if (auto *c = controlIn(r, std::type_identity<rpt::Shape>{}, "Figura")) c->height = 32; break;
      case kImage: if (auto *c = controlIn(r, std::type_identity<rpt::Image>{}, "Imagen")) c->height = 64; break;
      case kImageField: if (auto *c = controlIn(r, std::type_identity<rpt::DBImage>{}, "ImagenCampo")) { c->height = 64; c->dataSet = defaultDataSet(r); } break;
      case kMemo: if (auto *c = controlIn(r, std::type_identity<rpt::Memo>{}, "Memo")) { c->height = 40; c->lines = {Message("Memo")}; } break;
      case kRichText: if (auto *c = controlIn(r, std::type_identity<rpt::RichText>{}, "TextoEnriquecido")) c->height = 40; break;
      case kRichTextField: if (auto *c = controlIn(r, std::type_identity<rpt::DBRichText>{}, "TextoEnriquecidoCampo")) { c->height = 40; c->dataSet = defaultDataSet(r); } break;
      case kBarcodeField: if (auto *c = controlIn(r, std::type_identity<rpt::DBBarcode>{}, "CodigoBarras")) { c->width = 120; c->height = 40; c->dataSet = defaultDataSet(r); } break;
      case kBand: { auto *b = r.addBand(rpt::BandType::Detail, uniqueName("Banda"), 24); made = b->name; break; }
      case kSubDetail: { auto *b = r.addBand(rpt::BandType::SubDetail, uniqueName("Subdetalle"), 24); made = b->name; break; }
      case kGroup: {
        auto *b = r.addBand(rpt::BandType::GroupHeader, uniqueName("Grupo"), 24);
        made = b->name;
        break;
      }
      case kChild: {
        // A child band follows the band that was clicked, through parentBand; orderedBands uses
        // that name to place it.
        auto *b = r.addBand(rpt::BandType::Child, uniqueName("BandaHija"), 24);
        b->parentBand = bandName;
        made = b->name;
        break;
      }
      default: break;
    }
  });
  if (!made.isEmpty()) selectByName(made);
  return made;
}

// Percentages outside 5 to 400 are brought to the nearer limit, and the signal carries the value
// actually used.
void Designer::setZoom(int percent) {
  zoom_ = std::clamp(percent, 5, 400);
  setTransform(QTransform::fromScale(zoom_ / 100.0, zoom_ / 100.0));
  viewport()->update();
  emit zoomChanged(zoom_);
}

void Designer::setHideBands(bool hide) {
  hideBands_ = hide;
  viewport()->update();
}

// Lists the field names of the table behind a data set, read from the table's definition in the
// current folder. An unknown data set, no folder or no table name gives an empty list.
QStringList Designer::fieldsOf(const QString &dataSet) const {
  const rpt::DataSet *ds = report_.findDataSet(dataSet);
  if (!ds || folder_.isEmpty() || ds->tableName.isEmpty()) return {};
  QStringList out;
  // A table whose definition cannot be read counts as one without fields, so the exception does
  // not reach the caller.
  try {
    for (const plat::FieldDef &f : plat::Database::Definition(folder_, ds->tableName).fields) out << f.name;
  } catch (const std::exception &) {
    return {};
  }
  return out;
}

// ---- Mouse and keys --------------------------------------------------------------------------

void Designer::mousePressEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) {
    QGraphicsView::mousePressEvent(e);
    return;
  }
  setFocus();
  const QPointF pos = mapToScene(e->position().toPoint());
  // The press point is the fixed origin for the whole drag; later moves measure from it and not
  // from the previous event.
  pressScene_ = lastScene_ = pos;
  dragged_ = false;
  drag_ = Drag::None;

  if (tool_ != kSelect) {
    QPointF local;
    rpt::Band *band = bandAt(pos, &local);
    const bool isBandTool = tool_ == kBand || tool_ == kSubDetail || tool_ == kGroup || tool_ == kChild;
    // Controls need a band under the press, while band tools work anywhere. A miss leaves the tool
    // active for another try.
    if (!band && !isBandTool) return;
    const int code = tool_;
    const QString made = insert(code, band, local);
    // Holding Shift keeps the tool for one more insertion, as keepTool_ does.
    if (!keepTool_ && !(e->modifiers() & Qt::ShiftModifier)) setTool(kSelect);
    if (!made.isEmpty() && settings_.editOnInsert)
      if (rpt::Component *c = report_.find(made)) emit editRequested(c);
    return;
  }

  const bool shift = e->modifiers() & Qt::ShiftModifier;
  // The resize square of a selected control.
  for (rpt::Control *c : selectedControls()) {
    const QRectF r = sceneRectOf(c);
    if (QRectF(r.right() - kHandle, r.bottom() - kHandle, kHandle * 1.5, kHandle * 1.5).contains(pos) &&
        !c->blockResize && !c->blockChange) {
      // Without Shift only the grabbed control is resized; with it the whole selection is.
      if (!shift) selected_ = {c->name};
      drag_ = Drag::Resize;
      // The snapshot at the press serves twice: each move starts again from it, and on release it
      // becomes the before state of the undo step.
      dragBefore_ = report_.toJson();
      return;
    }
  }
  // Controls are tested before band edges, so one lying across an edge is picked rather than the
  // edge. Pressing an already selected control keeps the group, which lets several be dragged
  // together.
  if (rpt::Control *c = controlAt(pos)) {
    if (shift) {
      if (selected_.contains(c->name)) selected_.removeAll(c->name);
      else selected_ << c->name;
    } else if (!selected_.contains(c->name)) {
      selected_ = {c->name};
    }
    viewport()->update();
    emitSelection();
    // A Shift press may just have taken the control out of the selection; then no drag starts.
    if (selected_.contains(c->name)) {
      drag_ = Drag::Move;
      dragBefore_ = report_.toJson();
    }
    return;
  }
  if (rpt::Band *b = bandEdgeAt(pos)) {
    drag_ = Drag::BandHeight;
    dragBand_ = b->name;
    dragBefore_ = report_.toJson();
    selected_ = {b->name};
    viewport()->update();
    emitSelection();
    return;
  }
  // A rubber band; a plain click on a band selects the band.
  drag_ = Drag::Rubber;
  // The selection is emptied without a signal here; the release signals the final outcome. With
  // Shift, whatever the rubber band catches is added to what was selected.
  if (!shift) selected_.clear();
  rubber_ = scene_->addRect(QRectF(pos, pos), QPen(Qt::black, 0, Qt::DashLine));
  viewport()->update();
}

void Designer::mouseMoveEvent(QMouseEvent *e) {
  const QPointF pos = mapToScene(e->position().toPoint());
  if (drag_ == Drag::None) {
    // The cursor tells what a drag would do.
    Qt::CursorShape shape = tool_ == kSelect ? Qt::ArrowCursor : Qt::CrossCursor;
    if (tool_ == kSelect) {
      for (rpt::Control *c : selectedControls()) {
        const QRectF r = sceneRectOf(c);
        if (QRectF(r.right() - kHandle, r.bottom() - kHandle, kHandle * 1.5, kHandle * 1.5).contains(pos))
          shape = Qt::SizeFDiagCursor;
      }
      // Follows the same precedence as the press: over a control the edge cursor is not shown,
      // because a press would take the control.
      if (bandEdgeAt(pos) && !controlAt(pos)) shape = Qt::SizeVerCursor;
    }
    viewport()->setCursor(shape);
    return;
  }
  // Once the pointer has gone two units the drag stays a drag, even if it comes back to the start.
  // The release uses this to tell a click from a drawn rubber band.
  dragged_ = dragged_ || (pos - pressScene_).manhattanLength() >= 2;
  const QPointF d = pos - pressScene_;
  if (drag_ == Drag::Rubber) {
    if (rubber_) rubber_->setRect(QRectF(pressScene_, pos).normalized());
    return;
  }
  // Moves and sizes work from the state at the press, so the grid applies to the end result.
  report_.fromJson(dragBefore_);
  if (drag_ == Drag::Move) {
    for (rpt::Control *c : selectedControls()) {
      if (c->blockMove || c->blockChange) continue;
      // The distance is counted from the position at the press, so small moves do not add up
      // rounding. With a grid of 8, a control at 5 dragged by 6 goes to 11 and snaps to 8.
      c->left = std::max(0.0, snapX(c->left + d.x()));
      c->top = std::max(0.0, snapY(c->top + d.y()));
    }
  } else if (drag_ == Drag::Resize) {
    for (rpt::Control *c : selectedControls()) {
      // The right and lower edges are snapped, not the size, so they meet the grid even when the
      // control starts off it. At left 3, width 20 and a drag of 4, the edge goes from 27 to 24
      // and the width becomes 21.
      const double right = snapX(c->left + c->width + d.x());
      const double bottom = snapY(c->top + c->height + d.y());
      c->width = std::max<double>(settings_.minWidth, right - c->left);
      c->height = std::max<double>(settings_.minHeight, bottom - c->top);
    }
  } else if (drag_ == Drag::BandHeight) {
    // Here the height itself is snapped, and the configured minimum control height also limits
    // bands. Bands further down move along, since their places follow from the heights.
    if (rpt::Band *b = report_.findBand(dragBand_)) b->height = std::max<double>(settings_.minHeight, snapY(b->height + d.y()));
  }
  rebuild();
  lastScene_ = pos;
  if (selected_.size() == 1) emit showInfo(report_.find(selected_.first()));
}

void Designer::mouseReleaseEvent(QMouseEvent *e) {
  // Also taken after a press that inserted something, since that leaves drag_ at None.
  if (e->button() != Qt::LeftButton || drag_ == Drag::None) {
    QGraphicsView::mouseReleaseEvent(e);
    return;
  }
  const Drag was = drag_;
  drag_ = Drag::None;
  if (was == Drag::Rubber) {
    // The area is read before the item is deleted. The pointer may be null already if a rebuild
    // removed the rubber band during the drag.
    const QRectF area = rubber_ ? rubber_->rect() : QRectF();
    if (rubber_) {
      scene_->removeItem(rubber_);
      delete rubber_;
      rubber_ = nullptr;
    }
    if (!dragged_) {
      if (rpt::Band *b = bandAt(pressScene_)) selected_ = {b->name};
    } else {
      // Touching the area is enough; a control need not lie inside it completely.
      for (rpt::Control *c : report_.allControls())
        if (area.intersects(sceneRectOf(c)) && !selected_.contains(c->name)) selected_ << c->name;
    }
    viewport()->update();
    emitSelection();
    return;
  }
  const QJsonObject after = report_.toJson();
  // The moves changed the report without undo steps; the whole drag becomes one here. A press that
  // changed nothing adds none.
  if (after != dragBefore_) {
    const QString text = was == Drag::Move ? QStringLiteral("Mover") : QStringLiteral("Cambiar tamaño");
    undo_->push(new LayoutCommand(this, text, dragBefore_, after, [this](const QJsonObject &j) { restore(j); }));
    setModified(true);
  }
  rebuild();
  emitSelection();
}

// Asks for the editor of what lies under the pointer: a control first, then its band, and outside
// of any band the report itself.
void Designer::mouseDoubleClickEvent(QMouseEvent *e) {
  const QPointF pos = mapToScene(e->position().toPoint());
  rpt::Component *c = controlAt(pos);
  if (!c) c = bandAt(pos);
  if (c) {
    selectByName(c->name);
    emit editRequested(c);
  } else {
    emit editRequested(&report_);
  }
}

void Designer::keyPressEvent(QKeyEvent *e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  // Arrow keys only set a distance here and fall through to the end of the method; the other keys
  // act and return inside the switch.
  double dx = 0, dy = 0;
  switch (e->key()) {
    case Qt::Key_Left: dx = -settings_.stepX; break;
    case Qt::Key_Right: dx = settings_.stepX; break;
    case Qt::Key_Up: dy = -settings_.stepY; break;
    case Qt::Key_Down: dy = settings_.stepY; break;
    case Qt::Key_Delete: deleteSelection(); return;
    case Qt::Key_Escape:
      // Works in two stages: the first Escape drops the insertion tool, and the next one clears
      // the selection.
      if (tool_ != kSelect) setTool(kSelect);
      else clearSelection();
      return;
    default:
      if (e->matches(QKeySequence::Copy)) copy();
      else if (e->matches(QKeySequence::Cut)) cut();
      else if (e->matches(QKeySequence::Paste)) paste();
      else if (e->matches(QKeySequence::Undo)) undo();
      else if (e->matches(QKeySequence::Redo) || (ctrl && e->key() == Qt::Key_Y)) redo();
      else if (e->matches(QKeySequence::SelectAll)) selectAll();
      else QGraphicsView::keyPressEvent(e);
      return;
  }
  // With Shift the arrows change the size instead of the place: Shift and Left narrows the
  // controls by stepX.
  if (shift) resizeSelection(dx, dy);
  else moveSelection(dx, dy);
}

// ---- Files -----------------------------------------------------------------------------------

QJsonObject LayoutJsonOfFile(const QString &path) {
  // Reads the layout JSON out of a saved file by walking its tagged records. A file that cannot be
  // opened, a wrong signature, a cut-off record or invalid JSON all give an empty object, so the
  // caller cannot tell these cases apart.
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = f.readAll();
  // The constant ends in a zero byte that is not part of the signature in the file, hence the
  // minus one.
  const int sig = static_cast<int>(sizeof(rpt::LayoutFile::kSignature)) - 1;
  if (b.size() < sig + 2 || b.left(sig) != QByteArray(rpt::LayoutFile::kSignature)) return {};
  // Two bytes after the signature are stepped over without being looked at. From here on come
  // records, each starting with a 16-bit little-endian tag; tag 0 ends the list.
  qsizetype at = sig + 2;
  while (at + 2 <= b.size()) {
    const quint16 tag = qFromLittleEndian<quint16>(b.constData() + at);
    at += 2;
    if (tag == 0) break;
    if (tag == rpt::LayoutFile::kUserDataTag) {
      if (at + 2 > b.size()) return {};
      // Skips the 16-bit length and the data it counts: a length of 5 moves on by 7 bytes. A
      // length that points past the end makes the loop condition fail, which also gives an empty
      // object.
      at += 2 + qFromLittleEndian<quint16>(b.constData() + at);
    } else if (tag == 1) {
      if (at + 4 > b.size()) return {};
      const quint32 n = qFromLittleEndian<quint32>(b.constData() + at);
      at += 4;
      // The sum is formed in 64 bits, so a huge 32-bit length cannot wrap round and pass the
      // check.
      if (static_cast<quint64>(at) + n > static_cast<quint64>(b.size())) return {};
      return QJsonDocument::fromJson(b.mid(at, n)).object();
    } else {
      // The length of an unknown record cannot be told, so there is no way to step over it and
      // reading stops.
      return {};
    }
  }
  return {};
}

}  // namespace dsg
