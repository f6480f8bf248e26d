#pragma once
// Painting pages of primitives with QPainter: the one drawing code of the preview, the printer
// and the PDF back ends.
#include <QFont>
#include <QString>

#include "platform/report/pages.h"

class QPainter;
class QPaintDevice;

namespace rpt {

// The font to paint `f` with on `device` once the painter maps layout pixels to the device
// (see PaintPage): its size is given so that it comes out at its points on paper.
QFont PaintFont(const Font &f, const QPaintDevice *device);

// Where a text primitive's (first) baseline stands on its page, in layout pixels: a fixed part of
// its size below its box's top (Arial's ascent, the font the layouts are drawn in), whatever
// font the machine paints it with.
double TextBaseline(const Primitive &p);
// How far below its baseline a text of `f` reaches with its descenders ("p", "g"), in layout
// pixels.
double TextDescent(const Font &f);

// `text` as a wrapped box `width` layout pixels wide lays it out: its words break between words,
// and a word wider than the box breaks inside itself (a break allowed between its letters)
// instead of running past the box's edge, where it would be cut.
QString BreakableText(const QString &text, const Font &font, double width);

// Paints the page's primitives. `scale` is device pixels per layout pixel; the painter's
// transform is set to it (after `origin`, in device pixels) and restored afterwards.
void PaintPage(QPainter &painter, const Page &page, double scale, const QPointF &origin = QPointF());

}  // namespace rpt
