#include "platform/report/render.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/clock.h"
#include "platform/report/datasource.h"
#include "platform/report/expression.h"
#include "platform/report/format.h"
#include "platform/report/paint.h"

namespace rpt {

namespace {

QFont MeasureFont(const Font &f) {
  QFont q(f.family);
  q.setPointSizeF(f.size);
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStrikeOut(f.strikeOut);
  return q;
}

// A paint device of 96 dots to the inch, the layout's unit, whatever the screen is.
QImage LayoutDevice() {
  QImage i(1, 1, QImage::Format_RGB32);
  i.setDotsPerMeterX(3780);
  i.setDotsPerMeterY(3780);
  return i;
}

QString FontKey(const Font &f) {
  return f.family + QLatin1Char('|') + QString::number(f.size) + (f.bold ? "b" : "") + (f.italic ? "i" : "");
}

double WidthWith(const QFontMetricsF &m, const QString &text) {
  double w = 0;
  for (const QString &l : text.split(QLatin1Char('\n'))) w = qMax(w, m.horizontalAdvance(l));
  return std::ceil(w) + 1;
}

// A printed number: digits with their separators, maybe a sign, brackets or a percent sign.
bool IsNumber(const QString &text) {
  static const QRegularExpression number(QStringLiteral("^\\s*[-+(]?\\s*[0-9][0-9.,' ]*[)%-]?\\s*$"));
  return number.match(text).hasMatch();
}

struct Group {
  Band *header = nullptr;
  Band *footer = nullptr;
  Expression expr;
  QVariant last;
  bool open = false;
};

struct Controller {
  Band *band = nullptr;  // null: the report
  DataSet *ds = nullptr;
  std::vector<Band *> details;
  std::vector<std::unique_ptr<Group>> groups;
  std::vector<Controller *> subs;
  std::vector<Expr *> exprs;
  int recordNo = 0;
};

class Run {
 public:
  // `pageCount`: what PAGECOUNT answers (0 while the pages are still being counted).
  Run(Report &r, int pageCount, const LinePaper *paper) : r_(r), paper_(paper), pageCount_(pageCount) {}
  bool usesPageCount() const { return usesPageCount_; }

  RenderedReport go() {
    out_.title = r_.title;
    out_.page = r_.page;
    out_.font = r_.font;
    const QSizeF mm = r_.page.sheetMillimetres();
    out_.sheet = QSizeF(mm.width() * RenderedReport::kPixelsPerMm, mm.height() * RenderedReport::kPixelsPerMm);
    left_ = r_.page.leftMargin * RenderedReport::kPixelsPerMm;
    right_ = out_.sheet.width() - r_.page.rightMargin * RenderedReport::kPixelsPerMm;
    top_ = r_.page.topMargin * RenderedReport::kPixelsPerMm;
    bottom_ = out_.sheet.height() - r_.page.bottomMargin * RenderedReport::kPixelsPerMm;
    columns_ = qMax(1, r_.page.columns);
    colSpace_ = r_.page.columnSpace * RenderedReport::kPixelsPerMm;
    colWidth_ = (right_ - left_ - colSpace_ * (columns_ - 1)) / columns_;
    now_ = plat::Now();
    if (r_.vocabulary) formats_ = r_.vocabulary->formats();

    build();
    // Answered only while this run lives.
    struct Medida {
      Report &r;
      ~Medida() { r.bandHeight = nullptr; }
    } medida{r_};
    r_.bandHeight = [this](Band &b) { return measure(&b); };
    master_ = report_.ds ? report_.ds->source() : nullptr;
    if (master_) master_->first();
    bool print = true;
    if (r_.beforePrint) r_.beforePrint(r_, print);
    // The handler may title the run (a binder names what it is printing).
    out_.title = r_.title;
    const bool nothing = !print || (master_ && !r_.printIfEmpty && master_->eof());
    if (nothing && r_.emptyText.isEmpty()) return std::move(out_);
    detailCount_ = master_ && print ? master_->recordCount() : 0;

    newPage();
    if (!nothing) runController(report_, true);
    if (!rowsPrinted_ && !r_.emptyText.isEmpty()) {
      emptyLine();
    } else {
      // A summary too tall for what is left of the page starts the next one, never prints past
      // the page's foot.
      for (Band *b : ofType(BandType::Summary)) printWithChildren(b, true);
    }
    endPage();
    return std::move(out_);
  }

 private:
  std::vector<Band *> ofType(BandType t) const {
    std::vector<Band *> v;
    for (const auto &b : r_.bands())
      if (b->type == t) v.push_back(b.get());
    return v;
  }

  // The level a master name stands for: the report, a sub-detail band, or whichever level
  // walks the named data set.
  Controller *resolve(const QString &name) {
    if (name.isEmpty() || name.compare(r_.name, Qt::CaseInsensitive) == 0) return &report_;
    for (auto &c : subs_)
      if (c->band->name.compare(name, Qt::CaseInsensitive) == 0) return c.get();
    if (name.compare(r_.dataSetName, Qt::CaseInsensitive) == 0) return &report_;
    for (auto &c : subs_)
      if (c->band->dataSet.compare(name, Qt::CaseInsensitive) == 0) return c.get();
    return &report_;
  }

  void build() {
    report_.ds = r_.findDataSet(r_.dataSetName);
    report_.details = ofType(BandType::Detail);
    for (const auto &b : r_.bands())
      if (b->type == BandType::SubDetail) {
        auto c = std::make_unique<Controller>();
        c->band = b.get();
        c->ds = r_.findDataSet(b->dataSet);
        c->details = {b.get()};
        subs_.push_back(std::move(c));
      }
    for (auto &c : subs_) {
      Controller *m = resolve(c->band->master);
      // A sub-detail cannot be its own master; such a layout runs it under the report.
      if (m == c.get()) m = &report_;
      m->subs.push_back(c.get());
    }
    for (const auto &b : r_.bands()) {
      if (b->type == BandType::Child && !b->parentBand.isEmpty()) children_[b->parentBand.toLower()].push_back(b.get());
      if (b->type != BandType::GroupHeader) continue;
      // A sub-detail's header is printed by its sub-detail, not as a group.
      bool isHeader = false;
      for (auto &c : subs_) isHeader = isHeader || c->band->headerBand.compare(b->name, Qt::CaseInsensitive) == 0;
      if (isHeader) continue;
      auto g = std::make_unique<Group>();
      g->header = b.get();
      g->footer = r_.findBand(b->footerBand);
      g->expr.parse(b->expression, &r_);
      usesPageCount_ = usesPageCount_ || g->expr.usesPageCount();
      resolve(b->master)->groups.push_back(std::move(g));
    }
    for (Control *c : r_.allControls()) {
      if (c->type() != ControlType::Expr) continue;
      auto *e = static_cast<Expr *>(c);
      auto x = std::make_shared<Expression>();
      x->parse(e->expression, &r_);
      usesPageCount_ = usesPageCount_ || x->usesPageCount();
      e->runtime = x;
      if (x->hasAggregates()) resolve(e->master)->exprs.push_back(e);
    }
  }

  ExprEnvironment env() const { return ExprEnvironment{&r_, pageNo_, pageCount_}; }

  // ---- Walking -------------------------------------------------------------------------------

  void runController(Controller &c, bool isReport) {
    DataSource *src = c.ds ? c.ds->source() : nullptr;
    const auto &need = isReport ? r_.needData : std::function<void(Report &, bool &)>();
    const bool reportNeed = isReport && !src && bool(r_.needData);
    const bool bandNeed = !isReport && bool(c.band->needData);
    if (!isReport && !bandNeed && src) src->first();
    Band *header = isReport ? nullptr : r_.findBand(c.band->headerBand);
    Band *footer = isReport ? nullptr : r_.findBand(c.band->footerBand);
    bool first = true, any = false;
    for (;;) {
      bool more;
      if (reportNeed) {
        more = first;
        need(r_, more);
      } else if (bandNeed) {
        more = first;
        c.band->needData(*c.band, more);
      } else if (src) {
        more = !src->eof();
      } else {
        more = first && (isReport || !c.ds);  // no data at all: once
      }
      if (!more) break;
      ++walking_;
      if (first && header) printWithChildren(header, true);
      first = false;
      any = true;
      groups(c);
      ++c.recordNo;
      if (isReport) detailNo_ = c.recordNo;
      bool fed = false;
      const auto feed = [&] {
        if (fed) return;
        fed = true;
        const ExprEnvironment e = env();
        for (Expr *x : c.exprs) static_cast<Expression *>(x->runtime.get())->accumulate(e);
      };
      if (c.details.empty()) feed();
      for (Band *d : c.details) printWithChildren(d, true, feed);
      for (Controller *s : c.subs) runController(*s, false);
      if (!reportNeed && !bandNeed && src) src->next();
      --walking_;
    }
    ++walking_;
    if (any)
      for (auto it = c.groups.rbegin(); it != c.groups.rend(); ++it) closeGroup(**it);
    --walking_;
    if (!isReport && !any && c.band->printIfEmpty && header) printWithChildren(header, true);
    if (!isReport && footer && (any || c.band->printIfEmpty)) printWithChildren(footer, true);
  }

  void closeGroup(Group &g) {
    if (!g.open) return;
    g.open = false;
    if (g.footer) printWithChildren(g.footer, true);
  }

  void groups(Controller &c) {
    // The first group whose value changed breaks it and every group inside it.
    size_t changed = c.groups.size();
    for (size_t i = 0; i < c.groups.size(); ++i) {
      Group &g = *c.groups[i];
      if (!g.header->enabled) continue;
      if (!g.open || g.expr.evaluate(env()) != g.last) {
        changed = i;
        break;
      }
    }
    if (changed == c.groups.size()) return;
    for (size_t i = c.groups.size(); i-- > changed;) closeGroup(*c.groups[i]);
    for (size_t i = changed; i < c.groups.size(); ++i) {
      Group &g = *c.groups[i];
      if (!g.header->enabled) continue;
      printWithChildren(g.header, true);
      // Read after the header's handler, which may have moved the records on.
      g.last = g.expr.evaluate(env());
      g.open = true;
    }
  }

  // ---- Pages ---------------------------------------------------------------------------------

  void newPage() {
    if (pageOpen_) endPage();
    Page p;
    p.number = ++pageNo_;
    out_.pages.append(p);
    pageOpen_ = true;
    y_ = top_;
    col_ = 0;
    for (Band *b : ofType(BandType::Overlay)) {
      const double keep = y_;
      printWithChildren(b, false);
      y_ = keep;
    }
    inHeader_ = true;
    for (Band *b : ofType(BandType::PageHeader)) printWithChildren(b, false);
    if (pageNo_ == 1)
      for (Band *b : ofType(BandType::Title)) printWithChildren(b, false);
    columnTop_ = y_;
    for (Band *b : ofType(BandType::ColumnHeader)) printWithChildren(b, true);
    inHeader_ = false;
    bodyTop_ = y_;
    // Room for the page footers as they stand now.
    reserve_ = 0;
    for (Band *b : ofType(BandType::PageFooter)) {
      if (b->enabled) reserve_ += b->height;
      reserve_ += childHeights(b);
    }
  }

  double childHeights(Band *b, int depth = 0) {
    double h = 0;
    auto it = children_.find(b->name.toLower());
    if (it == children_.end() || depth > 32) return 0;
    for (Band *c : it->second) {
      if (c == b) continue;
      if (c->enabled) h += c->height;
      h += childHeights(c, depth + 1);
    }
    return h;
  }

  void endPage() {
    if (!pageOpen_) return;
    inFooter_ = true;
    y_ = qMax(y_, bottom_ - reserve_);
    col_ = 0;
    for (Band *b : ofType(BandType::PageFooter)) printWithChildren(b, false);
    inFooter_ = false;
    frame(QRectF(QPointF(left_, top_), QPointF(right_, bottom_)), r_.frame, r_.name);
    pageOpen_ = false;
  }

  bool fullWidth(const Band *b) const {
    switch (b->type) {
      case BandType::Title:
      case BandType::PageHeader:
      case BandType::PageFooter:
      case BandType::Overlay: return true;
      case BandType::Child: {
        const Band *p = r_.findBand(b->parentBand);
        return p && p != b && fullWidth(p);
      }
      default: return false;
    }
  }

  // A band that belongs to the page rather than to the rows.
  bool pageLevel(const Band *b, int depth = 0) const {
    if (b->type == BandType::ColumnHeader || fullWidth(b)) return true;
    if (b->type != BandType::Child || depth > 32) return false;
    const Band *p = r_.findBand(b->parentBand);
    return p && p != b && pageLevel(p, depth + 1);
  }

  void printWithChildren(Band *b, bool flows, const std::function<void()> &onPrint = {}, int depth = 0) {
    printBand(b, flows, onPrint);
    auto it = children_.find(b->name.toLower());
    // A layout whose child bands name each other as parents would never end.
    if (it == children_.end() || depth > 32) return;
    const std::vector<Band *> kids = it->second;  // a handler may not change the list
    for (Band *c : kids)
      if (c != b) printWithChildren(c, flows, {}, depth + 1);
  }

  void printBand(Band *b, bool flows, const std::function<void()> &onPrint) {
    if (!b->enabled) return;
    bool print = true;
    if (b->beforePrint) b->beforePrint(*b, print);
    if (!print) {
      if (b->afterPrint) b->afterPrint(*b, false);
      return;
    }
    // Measured before the fit check; the page break it may cause prints other bands meanwhile.
    QHash<const Control *, double> grown, shifts;
    const double laidOut = b->height + growth(b, grown, shifts);
    double height = onPaper(b, laidOut, grown, shifts);
    if (flows && !inHeader_ && !inFooter_) {
      if (b->forceNewPage && y_ > bodyTop_) {
        newPage();
        height = onPaper(b, laidOut, grown, shifts);
      }
      if (y_ + height + qMax(0.0, b->keepRoom) > bottom_ - reserve_ && y_ > bodyTop_) {
        if (col_ + 1 < columns_ && !fullWidth(b)) {
          ++col_;
          y_ = columnTop_;
          for (Band *h : ofType(BandType::ColumnHeader)) printWithChildren(h, false);
        } else {
          newPage();
        }
        height = onPaper(b, laidOut, grown, shifts);
      }
    }
    if (onPrint) onPrint();
    if (walking_ > 0 && !pageLevel(b)) rowsPrinted_ = true;
    const double x = bandLeft(b), w = bandWidth(b);
    grown_ = grown;
    shifts_ = shifts;
    place(b, QRectF(x, y_, w, height));
    grown_.clear();
    shifts_.clear();
    y_ += height;
    if (b->afterPrint) b->afterPrint(*b, true);
  }

  double bandLeft(const Band *b) const { return fullWidth(b) ? left_ : left_ + col_ * (colWidth_ + colSpace_); }
  double bandWidth(const Band *b) const { return fullWidth(b) || columns_ == 1 ? right_ - left_ : colWidth_; }

  double measure(Band *b) {
    QHash<const Control *, double> grown, shifts;
    const double laidOut = b->height + growth(b, grown, shifts);
    return onPaper(b, laidOut, grown, shifts);
  }

  // How tall the band prints where it stands now: as laid out, or as the paper takes it (whole
  // lines of a dot-matrix printer, more or fewer than laid out). Its texts are worked out as it will print them, running totals untouched.
  double onPaper(Band *b, double laidOut, const QHash<const Control *, double> &grown,
                 const QHash<const Control *, double> &shifts) {
    if (!paper_) return laidOut;
    const QRectF r(bandLeft(b), y_, bandWidth(b), laidOut);
    Page scratch;
    scratch_ = &scratch;
    measuring_ = true;
    grown_ = grown;
    shifts_ = shifts;
    for (size_t i = 0; i < b->controls().size(); ++i) {
      Control *c = b->controls()[i].get();
      if (c->enabled) control(c, r.topLeft());
    }
    grown_.clear();
    shifts_.clear();
    measuring_ = false;
    scratch_ = nullptr;
    return qMax(0.0, paper_->BandBottom(r, b->type, scratch.items, out_.sheet.width()) - y_);
  }

  // The report's line for a run without rows, under the headings, across the printable width.
  void emptyLine() {
    const QFontMetricsF &m = metrics(r_.font);
    const QRectF rect(left_, y_, right_ - left_, std::ceil(m.lineSpacing() * 1.5));
    page().bands.append(BandMark{QStringLiteral("NoRows"), BandType::Detail, rect, Frame()});
    Primitive p;
    p.kind = Primitive::Kind::Text;
    p.rect = rect;
    p.text = r_.emptyText;
    p.font = r_.font;
    p.name = QStringLiteral("NoRows");
    page().items.append(p);
    y_ += rect.height();
  }

  // How much taller than designed the band must print for its growing texts to fit; never more
  // than a page can hold. What is designed below a growing text moves down by as much as the
  // text grew, whole rows at a time (a caption stays beside its value), so that nothing prints
  // over its last lines; what stands beside it stays.
  double growth(Band *b, QHash<const Control *, double> &grown, QHash<const Control *, double> &shifts) {
    QHash<const Control *, double> own;  // how much each growing control grew
    for (const auto &cp : b->controls()) {
      auto *t = dynamic_cast<TextControl *>(cp.get());
      if (!t || !t->enabled || !t->growBand || !t->wordWrap) continue;
      const QString text = textOf(t, true);
      const QFontMetricsF &m = metrics(t->font);
      const QRectF need = m.boundingRect(QRectF(0, 0, qMax(1.0, t->width), 1e7),
                                         Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                                         BreakableText(text, t->font, t->width));
      // A text that stays on one line prints in its box as designed, whatever the font's line
      // height: only what wraps makes the band grow.
      if (need.height() < 1.5 * m.lineSpacing()) continue;
      const double h = std::ceil(need.height());
      if (h <= t->height) continue;
      grown.insert(t, h);
      own.insert(t, h - t->height);
    }
    double extra = 0;
    if (!own.isEmpty()) {
      std::vector<const Control *> order;
      for (const auto &cp : b->controls())
        if (cp->enabled) order.push_back(cp.get());
      std::stable_sort(order.begin(), order.end(), [](const Control *a, const Control *c) { return a->top < c->top; });
      for (const Control *c : order) {
        double shift = 0;
        for (const Control *g : order) {
          if (g == c || !own.contains(g) || c->top < g->top + g->height - 0.5) continue;
          shift = qMax(shift, shifts.value(g) + own.value(g));
        }
        if (shift > 0) shifts.insert(c, shift);
        extra = qMax(extra, shift + own.value(c));
      }
    }
    const double room = qMax(0.0, bottom_ - reserve_ - bodyTop_ - b->height);
    return qMin(extra, room);
  }

  // ---- Output --------------------------------------------------------------------------------

  Page &page() { return scratch_ ? *scratch_ : out_.pages.last(); }

  const QFontMetricsF &metrics(const Font &f) {
    const QString key = FontKey(f);
    auto it = metrics_.find(key);
    if (it == metrics_.end()) it = metrics_.insert(key, QFontMetricsF(MeasureFont(f), &device_));
    return *it;
  }

  void line(const QPointF &a, const QPointF &b, const QColor &c, double w, PenStyle s, const QString &n) {
    Primitive p;
    p.kind = Primitive::Kind::Line;
    p.rect = QRectF(a, b);
    p.penColor = c;
    p.penWidth = w;
    p.penStyle = s;
    p.name = n;
    page().items.append(p);
  }

  void frame(const QRectF &r, const Frame &f, const QString &n) {
    if (!f.any() || f.style == PenStyle::Clear) return;
    if (f.top) line(r.topLeft(), r.topRight(), f.color, f.width, f.style, n);
    if (f.bottom) line(r.bottomLeft(), r.bottomRight(), f.color, f.width, f.style, n);
    if (f.left) line(r.topLeft(), r.bottomLeft(), f.color, f.width, f.style, n);
    if (f.right) line(r.topRight(), r.bottomRight(), f.color, f.width, f.style, n);
  }

  void place(Band *b, const QRectF &r) {
    page().bands.append(BandMark{b->name, b->type, r, b->frame});
    if (!b->transparent) {
      Primitive p;
      p.kind = Primitive::Kind::Rect;
      p.rect = r;
      p.fill = b->color;
      p.penStyle = PenStyle::Clear;
      p.name = b->name;
      page().items.append(p);
    }
    // Controls print in their order on the band; a handler may switch one off meanwhile.
    for (size_t i = 0; i < b->controls().size(); ++i) {
      Control *c = b->controls()[i].get();
      if (c->enabled) control(c, r.topLeft());
    }
    frame(r, b->frame, b->name);
  }

  QString fieldText(const QString &dsName, const QString &field, const QString &mask) {
    DataSet *ds = r_.findDataSet(dsName);
    if (!ds || !ds->source()) return QString();
    return FormatValue(ds->source()->value(field), mask, formats_);
  }

  QVariant fieldValue(const QString &dsName, const QString &field) {
    DataSet *ds = r_.findDataSet(dsName);
    if (!ds || !ds->source()) return QVariant();
    return ds->source()->value(field);
  }

  QString sysText(const SysData &s) {
    QString v;
    switch (s.data) {
      case SysDataType::Time: v = now_.time().toString(formats_.time); break;
      case SysDataType::Date: v = now_.date().toString(formats_.date); break;
      case SysDataType::DateTime: v = now_.toString(formats_.dateTime); break;
      case SysDataType::PageNumber: v = QString::number(pageNo_); break;
      case SysDataType::ReportTitle: v = r_.title; break;
      case SysDataType::DetailCount: v = QString::number(detailCount_); break;
      case SysDataType::DetailNo: v = QString::number(detailNo_); break;
      case SysDataType::Variable: v = r_.vocabulary ? r_.vocabulary->value(s.variable) : QString(); break;
    }
    return s.text + v;
  }

  // The text a control prints; `measuring` leaves its running values alone.
  QString textOf(TextControl *t, bool measuring) {
    Control *c = t;
    QString text;
    switch (c->type()) {
      case ControlType::Label: text = static_cast<Label *>(c)->caption; break;
      case ControlType::DBText: {
        auto *d = static_cast<DBText *>(c);
        text = fieldText(d->dataSet, d->dataField, d->displayMask);
        break;
      }
      case ControlType::Expr: {
        auto *e = static_cast<Expr *>(c);
        auto *x = static_cast<Expression *>(e->runtime.get());
        text = x ? FormatValue(x->evaluate(env()), e->mask, formats_) : e->expression;
        if (!measuring && e->resetAfterPrint && x) x->resetAggregates();
        break;
      }
      case ControlType::SysData: text = sysText(*static_cast<SysData *>(c)); break;
      case ControlType::Memo: text = static_cast<Memo *>(c)->lines.join(QLatin1Char('\n')); break;
      default: break;
    }
    if (t->onPrint) t->onPrint(*c, text);
    return text;
  }

  void control(Control *c, const QPointF &origin) {
    QRectF rect(origin.x() + c->left, origin.y() + c->top + shifts_.value(c), c->width, c->height);
    if (auto *t = dynamic_cast<TextControl *>(c)) {
      const QString text = textOf(t, measuring_);
      if (auto g = grown_.constFind(c); g != grown_.constEnd()) rect.setHeight(*g);
      if (t->autoSize && !t->wordWrap) {
        const double w = WidthWith(metrics(t->font), text);
        if (t->alignment == Alignment::Right) rect.setLeft(rect.right() - w);
        else if (t->alignment == Alignment::Center) rect = QRectF(rect.center().x() - w / 2, rect.top(), w, rect.height());
        else rect.setWidth(w);
      }
      Primitive p;
      p.kind = Primitive::Kind::Text;
      p.rect = rect;
      p.text = text;
      p.font = t->font;
      if (t->shrinkToFit && !t->wordWrap && !t->autoSize && !text.isEmpty()) {
        // Half a point at a time, measured as the back ends print it.
        while (p.font.size - 0.5 >= TextControl::kShrinkMinimumPoints &&
               WidthWith(metrics(p.font), text) > rect.width())
          p.font.size -= 0.5;
      }
      if (!t->wordWrap && IsNumber(text)) {
        // A number cut loses its leading digits or its sign and reads as another number: one
        // wider than its box prints smaller, however small it must be, and never cut; and it
        // keeps its gap from the next column's figure.
        const double gap = rect.width() >= 4 * TextControl::kNumberGap ? TextControl::kNumberGap : 0;
        const double room = rect.width() - gap;
        for (double w = WidthWith(metrics(p.font), text); w > room && p.font.size > 1;
             w = WidthWith(metrics(p.font), text))
          p.font.size = qMax(1.0, qMin(p.font.size - 0.1, std::floor(p.font.size * room / w * 10) / 10));
      }
      // A box laid out shorter than its letters' line would cut their descenders where the back
      // ends clip to it ("p" loses its tail, "y" reads "v"): the line prints whole, the band
      // keeps its height. A box short by less than a pixel loses no more than the letters' own
      // blank edge, and is left as laid out.
      if (!t->wordWrap && !text.isEmpty()) {
        const double linea = metrics(p.font).height();
        if (linea > p.rect.height() + 1) p.rect.setHeight(linea);
      }
      p.alignment = t->alignment;
      p.wordWrap = t->wordWrap;
      p.grows = t->wordWrap && t->growBand;
      if (!t->transparent) p.fill = t->background;
      p.name = c->name;
      page().items.append(p);
      frame(rect, c->frame, c->name);
      return;
    }
    Primitive p;
    p.name = c->name;
    p.rect = rect;
    switch (c->type()) {
      case ControlType::Shape: {
        auto *s = static_cast<Shape *>(c);
        p.penColor = s->penColor;
        p.penWidth = s->penWidth;
        p.penStyle = s->penStyle;
        if (s->brushSolid) p.fill = s->brushColor;
        const double mx = rect.center().x(), my = rect.center().y();
        switch (s->shape) {
          case ShapeType::Circle: p.kind = Primitive::Kind::Ellipse; page().items.append(p); break;
          case ShapeType::Rectangle: p.kind = Primitive::Kind::Rect; page().items.append(p); break;
          case ShapeType::HorzLine: line({rect.left(), my}, {rect.right(), my}, s->penColor, s->penWidth, s->penStyle, c->name); break;
          case ShapeType::VertLine: line({mx, rect.top()}, {mx, rect.bottom()}, s->penColor, s->penWidth, s->penStyle, c->name); break;
          case ShapeType::RightAndLeft:
            line(rect.topLeft(), rect.bottomLeft(), s->penColor, s->penWidth, s->penStyle, c->name);
            line(rect.topRight(), rect.bottomRight(), s->penColor, s->penWidth, s->penStyle, c->name);
            break;
          case ShapeType::TopAndBottom:
            line(rect.topLeft(), rect.topRight(), s->penColor, s->penWidth, s->penStyle, c->name);
            line(rect.bottomLeft(), rect.bottomRight(), s->penColor, s->penWidth, s->penStyle, c->name);
            break;
        }
        return;
      }
      case ControlType::Image: {
        auto *i = static_cast<Image *>(c);
        auto it = images_.find(c);
        if (it == images_.end()) it = images_.insert(c, QImage::fromData(i->picture));
        p.kind = Primitive::Kind::Picture;
        p.image = *it;
        if (i->autoSize && !p.image.isNull()) p.rect.setSize(p.image.size());
        p.stretch = i->stretch;
        p.center = i->center;
        break;
      }
      case ControlType::DBImage: {
        auto *i = static_cast<DBImage *>(c);
        p.kind = Primitive::Kind::Picture;
        p.image = QImage::fromData(fieldValue(i->dataSet, i->dataField).toByteArray());
        p.stretch = i->stretch;
        p.center = i->center;
        break;
      }
      case ControlType::RichText:
        p.kind = Primitive::Kind::RichText;
        p.text = static_cast<RichText *>(c)->html;
        break;
      case ControlType::DBRichText: {
        auto *d = static_cast<DBRichText *>(c);
        const QString v = fieldValue(d->dataSet, d->dataField).toString();
        p.kind = Primitive::Kind::RichText;
        p.text = Qt::mightBeRichText(v) ? v : v.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
        break;
      }
      case ControlType::DBBarcode: {
        auto *d = static_cast<DBBarcode *>(c);
        p.kind = Primitive::Kind::Barcode;
        p.text = FormatValue(fieldValue(d->dataSet, d->dataField), QString(), formats_).trimmed();
        p.symbology = d->symbology;
        p.showText = d->showText;
        p.penColor = d->color;
        if (p.text.isEmpty()) return;
        break;
      }
      default: return;
    }
    page().items.append(p);
    frame(p.rect, c->frame, c->name);
  }

  Report &r_;
  const LinePaper *paper_;
  Page *scratch_ = nullptr;  // where a band's controls go while it is measured on paper
  bool measuring_ = false;
  RenderedReport out_;
  Controller report_;
  std::vector<std::unique_ptr<Controller>> subs_;
  std::map<QString, std::vector<Band *>> children_;
  QHash<const Control *, QImage> images_;
  QImage device_ = LayoutDevice();
  QHash<QString, QFontMetricsF> metrics_;
  QHash<const Control *, double> grown_;  // growing controls of the band printing, their heights
  QHash<const Control *, double> shifts_;  // controls of the band printing moved down by a growing text
  ValueFormats formats_;
  int pageCount_ = 0;
  bool usesPageCount_ = false;
  DataSource *master_ = nullptr;
  QDateTime now_;
  double left_ = 0, right_ = 0, top_ = 0, bottom_ = 0, colWidth_ = 0, colSpace_ = 0;
  int columns_ = 1, col_ = 0;
  double y_ = 0, bodyTop_ = 0, columnTop_ = 0, reserve_ = 0;
  int pageNo_ = 0, detailNo_ = 0, detailCount_ = 0;
  bool pageOpen_ = false, inHeader_ = false, inFooter_ = false;
  bool rowsPrinted_ = false;  // a band of the rows printed: the run is not empty
  int walking_ = 0;           // inside the walk of some level's records
};

}  // namespace

double TextWidth(const Font &font, const QString &text) {
  const QImage device = LayoutDevice();
  return WidthWith(QFontMetricsF(MeasureFont(font), &device), text);
}

double TextLineSpacing(const Font &font) {
  const QImage device = LayoutDevice();
  return QFontMetricsF(MeasureFont(font), &device).lineSpacing();
}

RenderedReport Render(Report &report, const LinePaper *paper) {
  Run counting(report, 0, paper);
  RenderedReport out = counting.go();
  if (!counting.usesPageCount() || out.pages.isEmpty()) return out;
  // Laid out again with the count known. A text that changed with it may move a band to another
  // page, so it is laid out once more while the count still changes.
  for (int pass = 0; pass < 3; ++pass) {
    const int count = static_cast<int>(out.pages.size());
    out = Run(report, count, paper).go();
    if (out.pages.size() == count) break;
  }
  return out;
}

}  // namespace rpt
