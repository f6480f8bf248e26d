#pragma once
// The rendered report: pages of simple primitives, in layout pixels (96 to the inch) from the
// sheet's top-left corner. Back ends paint them (paint.h); a PageSink receives them one page at
// a time (sink.h).
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "platform/report/report.h"

namespace rpt {

struct Primitive {
  enum class Kind { Text, Line, Rect, Ellipse, Picture, Barcode, RichText };
  Kind kind = Kind::Text;
  QRectF rect;         // the box; for a line its end points are rect's top-left and bottom-right
  QString name;        // the control (or band) it came from
  // Text
  QString text;
  Font font;
  Alignment alignment = Alignment::Left;
  bool wordWrap = false;
  // A wrapped text whose band grew to hold all its lines (else what its box holds prints).
  bool grows = false;
  // Background of a text box, fill of a rectangle or ellipse (invalid: none)
  QColor fill;
  // Line, rectangle and ellipse outline
  QColor penColor = Qt::black;
  double penWidth = 1;
  PenStyle penStyle = PenStyle::Solid;
  // Picture
  QImage image;
  bool stretch = false, center = false;
  // Barcode: `text` holds the data
  int symbology = 20;
  bool showText = true;
  // Rich text: `text` holds the HTML
};

// Where a band printed, with its frame: what the raw-text sink draws frames from.
struct BandMark {
  QString name;
  BandType type = BandType::Detail;
  QRectF rect;
  Frame frame;
};

struct Page {
  int number = 0;
  QList<Primitive> items;
  QList<BandMark> bands;
};

struct RenderedReport {
  QString title;
  PageSettings page;
  Font font;
  QSizeF sheet;  // layout pixels, orientation applied
  QList<Page> pages;
  // Layout pixels per millimetre.
  static constexpr double kPixelsPerMm = 96.0 / 25.4;
};

}  // namespace rpt
