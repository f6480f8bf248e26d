#include "platform/report/paint.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QImage>
#include <QTextDocument>
#include <zint.h>

namespace rpt {

namespace {

Qt::PenStyle QtStyle(PenStyle s) {
  switch (s) {
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::Clear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

// A pen of width 0 would be cosmetic in Qt, one device pixel wide at any scale, so half a layout
// pixel is the least. The flat cap ends a line at its end points; Qt's default square cap would
// carry it half a pen width further.
QPen PenOf(const Primitive &p) {
  QPen pen(p.penColor, qMax(0.5, p.penWidth), QtStyle(p.penStyle));
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

int Flags(const Primitive &p) {
  int f = Qt::AlignTop;
  switch (p.alignment) {
    case Alignment::Right: f |= Qt::AlignRight; break;
    case Alignment::Center: f |= Qt::AlignHCenter; break;
    default: f |= Qt::AlignLeft; break;
  }
  if (p.wordWrap) f |= Qt::TextWordWrap;
  return f;
}

// Zint encodes the data into bars and strings in its own units, which are then stretched to fill
// the box. The symbol belongs to this function and has to be deleted on every way out.
void PaintBarcode(QPainter &painter, const Primitive &p) {
  zint_symbol *s = ZBarcode_Create();
  if (!s) return;
  s->symbology = p.symbology;
  s->show_hrt = p.showText ? 1 : 0;
  s->input_mode = UNICODE_MODE;
  const QByteArray data = p.text.toUtf8();
  // Codes below ZINT_ERROR are warnings, and the symbol is still drawn. UNICODE_MODE above tells
  // zint that the bytes are UTF-8, so the two must change together.
  const int rc = ZBarcode_Encode(s, reinterpret_cast<const unsigned char *>(data.constData()), data.size());
  if (rc >= ZINT_ERROR || ZBarcode_Buffer_Vector(s, 0) >= ZINT_ERROR || !s->vector ||
      s->vector->width <= 0 || s->vector->height <= 0) {
    // Data the symbology cannot take: the data itself, so the page says what is missing.
    painter.setPen(Qt::black);
    painter.drawText(p.rect, Qt::AlignLeft | Qt::AlignTop, p.text);
    ZBarcode_Delete(s);
    return;
  }
  const zint_vector *v = s->vector;
  // Width and height scale separately, so the symbol's proportions follow the box. A symbol 200
  // units wide in a box of 100 pixels gives sx 0.5: a bar at 40, 4 wide, is drawn at 20, 2 wide.
  const double sx = p.rect.width() / v->width, sy = p.rect.height() / v->height;
  painter.save();
  painter.translate(p.rect.topLeft());
  painter.setPen(Qt::NoPen);
  painter.setBrush(p.penColor);
  for (const zint_vector_rect *r = v->rectangles; r; r = r->next)
    if (r->colour < 0 || r->colour == 7) painter.drawRect(QRectF(r->x * sx, r->y * sy, r->width * sx, r->height * sy));
  painter.setPen(p.penColor);
  for (const zint_vector_string *t = v->strings; t; t = t->next) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(qMax(1, qRound(t->fsize * sy)));
    painter.setFont(f);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(t->text), t->length);
    const double w = painter.fontMetrics().horizontalAdvance(text);
    // t->x is the text's middle, unless halign makes it the left edge (1) or the right edge (2).
    double x = t->x * sx - w / 2;
    if (t->halign == 1) x = t->x * sx;
    if (t->halign == 2) x = t->x * sx - w;
    painter.drawText(QPointF(x, t->y * sy), text);
  }
  painter.restore();
  ZBarcode_Delete(s);
}

}  // namespace

namespace {
// The font as laid out: measured on a device of 96 dots to the inch, the layout's unit.
QFontMetricsF LayoutMetrics(const Font &f) {
  // One pixel is enough, as the image only lends its resolution: 96 dots to the inch are 3779.5 to
  // the metre, rounded to 3780.
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(3780);
  device.setDotsPerMeterY(3780);
  QFont q(f.family);
  q.setPointSizeF(f.size > 0 ? f.size : 10);
  q.setBold(f.bold);
  q.setItalic(f.italic);
  return QFontMetricsF(q, &device);
}
}  // namespace

// Goes through the text as runs of a word followed by its spaces, and copies the spaces unchanged.
// Explicit breaks go only into words wider than the box: if "TOTAL" measures 50 pixels, a box of
// 40 gets four of them, one between each pair of letters, and a box of 50 gets none. The result
// can be longer than `text`, so positions in one don't hold in the other.
QString BreakableText(const QString &text, const Font &font, double width) {
  if (text.isEmpty() || width <= 0) return text;
  const QFontMetricsF m = LayoutMetrics(font);
  // A zero-width space lets the line break where it stands and draws nothing.
  const QChar corte(0x200B);
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    qsizetype j = i;
    while (j < text.size() && !text.at(j).isSpace()) ++j;
    const QString word = text.mid(i, j - i);
    if (!word.isEmpty() && m.horizontalAdvance(word) > width) {
      for (qsizetype k = 0; k < word.size(); ++k) {
        out += word.at(k);
        // Never between the halves of a character outside the basic plane.
        if (k + 1 < word.size() && !word.at(k).isHighSurrogate()) out += corte;
      }
    } else {
      out += word;
    }
    while (j < text.size() && text.at(j).isSpace()) out += text.at(j++);
    i = j;
  }
  return out;
}

// Arial's ascent and descent, in parts of its size: the font the layouts are drawn in.
constexpr double kAscent = 1854.0 / 2048.0;
constexpr double kDescent = 434.0 / 2048.0;

// The text's size in layout pixels.
double Pixels(const Font &f) { return (f.size > 0 ? f.size : 10) * 96.0 / 72.0; }

// At 10 points the size is 13.33 pixels, so in a box whose top is at 100 the baseline stands at
// about 112.07, and TextDescent adds about 2.83 below it.
double TextBaseline(const Primitive &p) { return p.rect.top() + kAscent * Pixels(p.font); }

double TextDescent(const Font &f) { return kDescent * Pixels(f); }

QFont PaintFont(const Font &f, const QPaintDevice *device) {
  QFont q(f.family);
  const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
  // The device turns points into dots by its own resolution, and the painter's scale then enlarges
  // them again; 96 / dpi cancels one of the two. On a 600-dot printer 10 points become 1.6, which
  // is 13.33 units, and a scale of 6.25 makes them 83.3 dots, 10 points on paper.
  q.setPointSizeF(f.size * 96.0 / dpi);
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStrikeOut(f.strikeOut);
  return q;
}

void PaintPage(QPainter &painter, const Page &page, double scale, const QPointF &origin) {
  painter.save();
  // Translating before scaling keeps `origin` out of the scale: with origin 10 and scale 2, layout
  // position 5 lands on 20.
  painter.translate(origin);
  painter.scale(scale, scale);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const Primitive &p : page.items) {
    switch (p.kind) {
      // QPainter puts the first baseline one font ascent below the rectangle's top, so the
      // rectangle is moved by the difference from TextBaseline. An ascent of 13 where the layout
      // wants 12.07 moves the text up by 0.93; the background stays on the box itself.
      case Primitive::Kind::Text:
        if (p.fill.isValid()) painter.fillRect(p.rect, p.fill);
        painter.setFont(PaintFont(p.font, painter.device()));
        painter.setPen(p.font.color);
        // The first baseline where the layout puts it, not where the machine's font would: a
        // font in Arial's place with a taller ascent drops its descenders onto a rule below.
        painter.drawText(p.rect.translated(0, TextBaseline(p) - (p.rect.top() + LayoutMetrics(p.font).ascent())),
                         Flags(p), p.wordWrap ? BreakableText(p.text, p.font, p.rect.width()) : p.text);
        break;
      case Primitive::Kind::Line:
        painter.setPen(PenOf(p));
        painter.drawLine(p.rect.topLeft(), p.rect.bottomRight());
        break;
      case Primitive::Kind::Rect:
      case Primitive::Kind::Ellipse:
        painter.setPen(p.penStyle == PenStyle::Clear ? QPen(Qt::NoPen) : PenOf(p));
        painter.setBrush(p.fill.isValid() ? QBrush(p.fill) : QBrush(Qt::NoBrush));
        if (p.kind == Primitive::Kind::Rect) painter.drawRect(p.rect);
        else painter.drawEllipse(p.rect);
        painter.setBrush(Qt::NoBrush);
        break;
      case Primitive::Kind::Picture: {
        if (p.image.isNull()) break;
        if (p.stretch) {
          painter.drawImage(p.rect, p.image);
          break;
        }
        // Without stretching, one image pixel takes one layout pixel, and what passes the box is
        // clipped. A centred image larger than the box therefore shows its middle, otherwise its
        // top-left part.
        QRectF target(p.rect.topLeft(), QSizeF(p.image.size()));
        if (p.center) target.moveCenter(p.rect.center());
        painter.save();
        painter.setClipRect(p.rect);
        painter.drawImage(target, p.image);
        painter.restore();
        break;
      }
      case Primitive::Kind::Barcode: PaintBarcode(painter, p); break;
      case Primitive::Kind::RichText: {
        // Laid out on a 96-dot device, so the document measures in layout pixels whatever the
        // painter's device is.
        QImage layoutDevice(1, 1, QImage::Format_RGB32);
        layoutDevice.setDotsPerMeterX(3780);
        layoutDevice.setDotsPerMeterY(3780);
        QTextDocument doc;
        // The device has to be set before the HTML is laid out, since it decides the font sizes
        // and so where the lines break.
        doc.documentLayout()->setPaintDevice(&layoutDevice);
        doc.setHtml(p.text);
        doc.setTextWidth(p.rect.width());
        painter.save();
        painter.translate(p.rect.topLeft());
        QAbstractTextDocumentLayout::PaintContext ctx;
        // ctx.clip tells the layout which part is wanted; the painter's clip is what cuts off text
        // running below the box.
        ctx.clip = QRectF(QPointF(0, 0), p.rect.size());
        painter.setClipRect(ctx.clip);
        doc.documentLayout()->draw(&painter, ctx);
        painter.restore();
        break;
      }
    }
  }
  painter.restore();
}

}  // namespace rpt
