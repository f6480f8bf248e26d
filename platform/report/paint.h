#pragma once
// Painting pages of primitives with QPainter: the one drawing code of the preview, the printer
// and the PDF back ends.
#include <QFont>

#include "platform/report/pages.h"

class QPainter;
class QPaintDevice;

namespace rpt {

// The font to paint `f` with on `device` once the painter maps layout pixels to the device
// (see PaintPage): its size is given so that it comes out at its points on paper.
QFont PaintFont(const Font &f, const QPaintDevice *device);

// Paints the page's primitives. `scale` is device pixels per layout pixel; the painter's
// transform is set to it (after `origin`, in device pixels) and restored afterwards.
void PaintPage(QPainter &painter, const Page &page, double scale, const QPointF &origin = QPointF());

}  // namespace rpt
