/*
 * Paints the program's icons with vector code instead of loading image files. IconoTarsel looks
 * the name up in the table of Dibujos and hands the Dibujo found to a MotorIcono, which paints it
 * anew at whatever size is asked: first the coloured tile, then the white pictogram, then the
 * small corner badge. The drawing functions share one QPainter already scaled to a 32 x 32 grid,
 * so their coordinates are grid units, and they depend on the pen and brush that DibujarGlifo sets
 * before a pictogram starts.
 */
#include "core/widgets/iconos.h"

#include <QHash>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// A value needs a case in DibujarCosa or in DibujarSigno. One with neither falls through both and
// leaves a bare tile.
enum class Glifo {
  Documento, Persona, Personas, Monedas, Caja3D, Etiqueta, Llave, Camion, Registradora,
  Billete, Libro, Barras, Disco, Engranaje, Impresora, Calendario, Info, Pregunta, Salida,
  Lapiz, Porcentaje, Flechas, Candado, Varita, Salvavidas,
};

// An aggregate, so a row of the table may leave out marca and gets 0, no badge.
struct Dibujo {
  Glifo glifo;
  QColor color;
  int marca = 0;  // 0 none, 1 arrow back, 2 arrow down, 3 arrow up, 4 plus
};

const QHash<QString, Dibujo> &Dibujos() {
  // Built on the first call and kept until the program ends, so the iterators IconoTarsel takes
  // from it stay valid.
  static const QHash<QString, Dibujo> d = {
      {QStringLiteral("monedas"), {Glifo::Monedas, QColor(0xC9, 0x8A, 0x0B)}},
      {QStringLiteral("catclientes"), {Glifo::Etiqueta, QColor(0x2E, 0x7D, 0x9A)}},
      {QStringLiteral("clientes"), {Glifo::Persona, QColor(0x1E, 0x6F, 0xC7)}},
      {QStringLiteral("vendedores"), {Glifo::Personas, QColor(0x5B, 0x4B, 0xC4)}},
      {QStringLiteral("proveedores"), {Glifo::Camion, QColor(0x2F, 0x8F, 0x5B)}},
      {QStringLiteral("categorias"), {Glifo::Etiqueta, QColor(0x8E, 0x5A, 0x2B)}},
      {QStringLiteral("inventario"), {Glifo::Caja3D, QColor(0xB0, 0x6A, 0x1A)}},
      {QStringLiteral("servicios"), {Glifo::Llave, QColor(0x54, 0x6E, 0x7A)}},
      {QStringLiteral("usuarios"), {Glifo::Candado, QColor(0x6A, 0x3F, 0x99)}},
      {QStringLiteral("salir"), {Glifo::Salida, QColor(0xB3, 0x2D, 0x2D)}},
      {QStringLiteral("ofertas"), {Glifo::Porcentaje, QColor(0xD8, 0x43, 0x15)}},
      {QStringLiteral("ajuste"), {Glifo::Porcentaje, QColor(0x8D, 0x6E, 0x63)}},
      {QStringLiteral("operinv"), {Glifo::Caja3D, QColor(0x6D, 0x4C, 0x41), 4}},
      {QStringLiteral("factura"), {Glifo::Documento, QColor(0x1F, 0x8A, 0x4C)}},
      {QStringLiteral("puntoventa"), {Glifo::Registradora, QColor(0x0E, 0x7C, 0x86)}},
      {QStringLiteral("caja"), {Glifo::Billete, QColor(0x38, 0x8E, 0x3C)}},
      {QStringLiteral("devolucion"), {Glifo::Documento, QColor(0xC6, 0x28, 0x28), 1}},
      {QStringLiteral("presupuesto"), {Glifo::Documento, QColor(0x3F, 0x51, 0xB5)}},
      {QStringLiteral("notaentrega"), {Glifo::Camion, QColor(0x00, 0x89, 0x7B)}},
      {QStringLiteral("plantilla"), {Glifo::Documento, QColor(0x78, 0x90, 0x9C), 4}},
      {QStringLiteral("cxc"), {Glifo::Libro, QColor(0x2E, 0x7D, 0x32), 2}},
      {QStringLiteral("compra"), {Glifo::Documento, QColor(0xEF, 0x6C, 0x00), 2}},
      {QStringLiteral("ordencompra"), {Glifo::Documento, QColor(0xF5, 0x7F, 0x17)}},
      {QStringLiteral("cxp"), {Glifo::Libro, QColor(0xC6, 0x28, 0x28), 3}},
      {QStringLiteral("informe"), {Glifo::Barras, QColor(0x37, 0x47, 0x4F)}},
      {QStringLiteral("relventas"), {Glifo::Barras, QColor(0x15, 0x65, 0xC0)}},
      {QStringLiteral("reimprimir"), {Glifo::Impresora, QColor(0x45, 0x5A, 0x64)}},
      {QStringLiteral("disenar"), {Glifo::Lapiz, QColor(0x7B, 0x1F, 0xA2)}},
      {QStringLiteral("asistente"), {Glifo::Varita, QColor(0x8E, 0x24, 0xAA)}},
      {QStringLiteral("respaldo"), {Glifo::Disco, QColor(0x15, 0x65, 0xC0)}},
      {QStringLiteral("recuperar"), {Glifo::Disco, QColor(0x00, 0x83, 0x8F), 1}},
      {QStringLiteral("reparar"), {Glifo::Llave, QColor(0x5D, 0x40, 0x37)}},
      {QStringLiteral("reorganizar"), {Glifo::Flechas, QColor(0x6A, 0x1B, 0x9A)}},
      {QStringLiteral("exportar"), {Glifo::Documento, QColor(0x00, 0x69, 0x5C), 3}},
      {QStringLiteral("calendario"), {Glifo::Calendario, QColor(0xAD, 0x14, 0x57)}},
      {QStringLiteral("cierre"), {Glifo::Calendario, QColor(0x4E, 0x34, 0x2E), 4}},
      {QStringLiteral("impresora"), {Glifo::Impresora, QColor(0x26, 0x32, 0x38)}},
      {QStringLiteral("propiedades"), {Glifo::Engranaje, QColor(0x45, 0x5A, 0x64)}},
      {QStringLiteral("ayuda"), {Glifo::Pregunta, QColor(0x19, 0x76, 0xD2)}},
      {QStringLiteral("soporte"), {Glifo::Salvavidas, QColor(0xD3, 0x2F, 0x2F)}},
      {QStringLiteral("acerca"), {Glifo::Info, QColor(0x02, 0x88, 0xD1)}},
  };
  return d;
}

// The pictograms of things (papers, people, goods, money); false for the others.
bool DibujarCosa(QPainter &p, Glifo g, const QPen &trazo) {
  // A case may change pen and brush freely, because DibujarSigno is not called after a true
  // answer.
  switch (g) {
    case Glifo::Documento: {
      QPainterPath h;
      // The outline cuts the top right corner from (19, 6) to (24, 11); the two short lines after
      // it draw the folded flap there.
      h.moveTo(9, 6); h.lineTo(19, 6); h.lineTo(24, 11); h.lineTo(24, 26); h.lineTo(9, 26);
      h.closeSubpath();
      p.setBrush(QColor(255, 255, 255, 60));
      p.drawPath(h);
      p.drawLine(QPointF(19, 6), QPointF(19, 11)); p.drawLine(QPointF(19, 11), QPointF(24, 11));
      p.drawLine(QPointF(12.5, 15), QPointF(20.5, 15));
      p.drawLine(QPointF(12.5, 19), QPointF(20.5, 19));
      p.drawLine(QPointF(12.5, 23), QPointF(17.5, 23));
      break;
    }
    case Glifo::Persona:
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(16, 11.5), 4.5, 4.5);
      // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock, so 0 to
      // 180 * 16 is the upper half. The rectangle spans y 18 to 32, which puts the flat edge of
      // the shoulders at y 25.
      p.drawChord(QRectF(8, 18, 16, 14), 0, 180 * 16);
      break;
    case Glifo::Personas:
      // The person behind is drawn first and half transparent, so that the solid white one in
      // front covers it.
      p.setBrush(QColor(255, 255, 255, 150));
      p.drawEllipse(QPointF(21, 11), 3.5, 3.5);
      p.drawChord(QRectF(15, 16.5, 12, 12), 0, 180 * 16);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(13, 12.5), 4, 4);
      p.drawChord(QRectF(6, 19, 14, 12), 0, 180 * 16);
      break;
    case Glifo::Monedas:
      p.setBrush(QColor(255, 255, 255, 70));
      // The coins go from the bottom up, at y 19, 14 and 9. They are 6 high and 5 apart, so
      // neighbours overlap by one unit and look stacked.
      for (int i = 0; i < 3; ++i) p.drawEllipse(QRectF(8, 19 - i * 5, 16, 6));
      break;
    case Glifo::Caja3D: {
      p.setBrush(QColor(255, 255, 255, 60));
      // The three faces meet at (16, 17); moving that corner means changing it in all three
      // polygons.
      QPolygonF frente({QPointF(7, 13), QPointF(16, 17), QPointF(16, 27), QPointF(7, 23)});
      QPolygonF lado({QPointF(16, 17), QPointF(25, 13), QPointF(25, 23), QPointF(16, 27)});
      QPolygonF tapa({QPointF(7, 13), QPointF(16, 9), QPointF(25, 13), QPointF(16, 17)});
      p.drawPolygon(frente); p.drawPolygon(lado);
      // A more opaque white makes the lid look lit from above.
      p.setBrush(QColor(255, 255, 255, 140));
      p.drawPolygon(tapa);
      break;
    }
    case Glifo::Etiqueta: {
      QPainterPath e;
      e.moveTo(7, 8); e.lineTo(16, 8); e.lineTo(26, 18); e.lineTo(18, 26); e.lineTo(7, 15);
      e.closeSubpath();
      p.setBrush(QColor(255, 255, 255, 60));
      p.drawPath(e);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(12, 12.5), 1.8, 1.8);
      break;
    }
    case Glifo::Llave:
      // The handle needs a thicker pen; trazo is put back before the jaw is drawn.
      p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(10, 24), QPointF(19, 15));
      p.setPen(trazo);
      // The arc starts at -30 degrees and runs 280, to 250, which leaves a gap of 80 degrees at
      // the bottom as the open jaw.
      p.drawArc(QRectF(16, 6, 11, 11), -30 * 16, 280 * 16);
      break;
    case Glifo::Camion:
      p.setBrush(QColor(255, 255, 255, 60));
      p.drawRect(QRectF(5, 10, 14, 11));
      // The cab is left open on its left side, where the right edge of the load box at x 19 closes
      // it.
      p.drawPolyline(QPolygonF({QPointF(19, 13), QPointF(24, 13), QPointF(27, 17),
                                QPointF(27, 21), QPointF(19, 21)}));
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(10, 23), 2.4, 2.4);
      p.drawEllipse(QPointF(23, 23), 2.4, 2.4);
      break;
    case Glifo::Registradora:
      p.setBrush(QColor(255, 255, 255, 60));
      p.drawRect(QRectF(9, 6, 14, 8));
      p.drawRect(QRectF(6, 16, 20, 10));
      p.setPen(QPen(Qt::white, 1.6));
      // Two rows of four keys, as dots at x 10, 14, 18, 22 and y 19, 23, inside the lower
      // rectangle.
      for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 4; ++c) p.drawPoint(QPointF(10 + c * 4, 19 + f * 4));
      break;
    case Glifo::Billete:
      p.setBrush(QColor(255, 255, 255, 60));
      p.drawRoundedRect(QRectF(5, 10, 22, 13), 2, 2);
      p.drawEllipse(QPointF(16, 16.5), 3.5, 3.5);
      break;
    case Glifo::Libro:
      p.setBrush(QColor(255, 255, 255, 60));
      p.drawRoundedRect(QRectF(8, 6, 14, 20), 1.5, 1.5);
      p.drawLine(QPointF(11, 11), QPointF(19, 11));
      p.drawLine(QPointF(11, 15), QPointF(19, 15));
      break;
    case Glifo::Barras:
      p.setBrush(Qt::white);
      // Without an outline the bars keep their exact size, and all three stand on y 26: 17 + 9, 11
      // + 15 and 7 + 19.
      p.setPen(Qt::NoPen);
      p.drawRect(QRectF(8, 17, 4, 9));
      p.drawRect(QRectF(14, 11, 4, 15));
      p.drawRect(QRectF(20, 7, 4, 19));
      break;
    case Glifo::Disco:
      p.setBrush(QColor(255, 255, 255, 60));
      p.drawRoundedRect(QRectF(7, 7, 18, 18), 2, 2);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(11, 7, 10, 6));
      // The upper rectangle is solid; the brush is removed so that the lower one is just an
      // outline.
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(10, 17, 12, 8));
      break;
    default:
      // Nothing has been drawn or changed here, so DibujarSigno starts with the pen and brush from
      // DibujarGlifo.
      return false;
  }
  return true;
}

// The pictograms of tools and signs.
void DibujarSigno(QPainter &p, Glifo g, const QPen &trazo) {
  switch (g) {
    case Glifo::Engranaje: {
      p.setBrush(QColor(255, 255, 255, 90));
      QPainterPath g1;
      // Eight teeth, one every 45 degrees. The tooth is given around the origin, and the transform
      // turns it there before moving it to the centre (16, 16).
      for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(16, 16);
        t.rotate(i * 45);
        g1.addPolygon(t.map(QPolygonF(QRectF(-2.5, -11, 5, 5))));
      }
      // The teeth reach inward to 6 units from the centre and the disc has radius 7.5, so they
      // overlap and leave no gap.
      g1.addEllipse(QPointF(16, 16), 7.5, 7.5);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      // A QPainterPath fills by the odd-even rule by default, which would leave holes where teeth
      // and disc overlap; simplified() merges them into one outline.
      p.drawPath(g1.simplified());
      p.setBrush(QColor(0, 0, 0, 90));
      p.drawEllipse(QPointF(16, 16), 3, 3);
      break;
    }
    case Glifo::Impresora:
      p.setBrush(QColor(255, 255, 255, 60));
      p.drawRect(QRectF(10, 6, 12, 6));
      p.drawRoundedRect(QRectF(6, 12, 20, 10), 2, 2);
      // The sheet is drawn last, over the body, so that it seems to come out of the printer.
      p.setBrush(Qt::white);
      p.drawRect(QRectF(10, 19, 12, 7));
      break;
    case Glifo::Calendario:
      p.setBrush(QColor(255, 255, 255, 60));
      p.drawRoundedRect(QRectF(7, 8, 18, 17), 2, 2);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 8, 18, 5));
      p.drawLine(QPointF(11, 5.5), QPointF(11, 9));
      p.drawLine(QPointF(21, 5.5), QPointF(21, 9));
      p.setPen(QPen(Qt::white, 2));
      // Two rows of three days, at x 11.5, 16, 20.5 and y 17, 21, below the solid heading that
      // ends at y 13.
      for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 3; ++c) p.drawPoint(QPointF(11.5 + c * 4.5, 17 + f * 4));
      break;
    // Both signs are the same circle and differ just in the letter inside.
    case Glifo::Info:
    case Glifo::Pregunta: {
      p.drawEllipse(QPointF(16, 16), 10, 10);
      QFont f(QStringLiteral("DejaVu Sans"));
      // A size in pixels is scaled with the painter, so the letter keeps its proportion to the
      // circle at every icon size; a size in points would also depend on the screen's resolution.
      f.setPixelSize(15);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRectF(6, 6, 20, 20), Qt::AlignCenter,
                 g == Glifo::Info ? QStringLiteral("i") : QStringLiteral("?"));
      break;
    }
    case Glifo::Salida:
      p.drawPolyline(QPolygonF({QPointF(17, 7), QPointF(8, 7), QPointF(8, 25), QPointF(17, 25)}));
      p.drawLine(QPointF(13, 16), QPointF(26, 16));
      p.drawPolyline(QPolygonF({QPointF(22, 12), QPointF(26, 16), QPointF(22, 20)}));
      break;
    case Glifo::Lapiz:
      p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(QPointF(10, 22), QPointF(22, 10));
      p.setPen(trazo);
      p.drawLine(QPointF(7, 25), QPointF(9, 23));
      p.drawLine(QPointF(6, 27), QPointF(26, 27));
      break;
    case Glifo::Porcentaje:
      p.drawLine(QPointF(9, 24), QPointF(23, 8));
      p.drawEllipse(QPointF(10.5, 10.5), 3, 3);
      p.drawEllipse(QPointF(21.5, 21.5), 3, 3);
      break;
    case Glifo::Flechas:
      // Two arcs of 150 degrees, from 30 to 180 and from 210 to 360, leave gaps of 30 degrees
      // between them. The second arrowhead is the first turned half a circle about (16, 16): (23,
      // 9) becomes (9, 23).
      p.drawArc(QRectF(8, 8, 16, 16), 30 * 16, 150 * 16);
      p.drawArc(QRectF(8, 8, 16, 16), 210 * 16, 150 * 16);
      p.drawPolyline(QPolygonF({QPointF(23, 9), QPointF(23, 13.5), QPointF(18.5, 13.5)}));
      p.drawPolyline(QPolygonF({QPointF(9, 23), QPointF(9, 18.5), QPointF(13.5, 18.5)}));
      break;
    case Glifo::Candado:
      // The half arc ends at y 12, the middle of its rectangle; the two lines carry the shackle
      // down to the top of the body at y 15.
      p.drawArc(QRectF(10, 5, 12, 14), 0, 180 * 16);
      p.drawLine(QPointF(10, 12), QPointF(10, 15));
      p.drawLine(QPointF(22, 12), QPointF(22, 15));
      p.setBrush(Qt::white);
      p.drawRoundedRect(QRectF(7, 15, 18, 12), 2, 2);
      break;
    case Glifo::Varita:
      p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(8, 25), QPointF(19, 14));
      p.setPen(trazo);
      p.drawLine(QPointF(23, 5), QPointF(23, 11));
      p.drawLine(QPointF(20, 8), QPointF(26, 8));
      p.drawLine(QPointF(14, 7), QPointF(14, 10));
      p.drawLine(QPointF(25, 16), QPointF(25, 19));
      break;
    case Glifo::Salvavidas:
      // A pen 5 wide on a radius of 8 gives a ring from 5.5 to 10.5; the middle stays open because
      // no brush is set.
      p.setPen(QPen(Qt::white, 5));
      p.drawEllipse(QPointF(16, 16), 8, 8);
      break;
    default:
      break;
  }
}

// Pictograms are drawn on a 32 x 32 grid.
void DibujarGlifo(QPainter &p, Glifo g) {
  const QPen trazo(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(trazo);
  // The painter arrives with the tile's gradient as its brush. Without this reset, outline shapes
  // such as the circles of Porcentaje and Info would be filled with it.
  p.setBrush(Qt::NoBrush);
  if (!DibujarCosa(p, g, trazo)) DibujarSigno(p, g, trazo);
}

void DibujarMarca(QPainter &p, int marca) {
  if (!marca) return;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255));
  // The disc spans 18 to 31 on both axes, so it covers that corner of the pictogram and gives the
  // dark arrow a clear background.
  p.drawEllipse(QPointF(24.5, 24.5), 6.5, 6.5);
  p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  switch (marca) {
    case 1:
      p.drawLine(QPointF(28, 24.5), QPointF(21, 24.5));
      p.drawPolyline(QPolygonF({QPointF(24, 21.5), QPointF(21, 24.5), QPointF(24, 27.5)}));
      break;
    case 2:
      p.drawLine(QPointF(24.5, 21), QPointF(24.5, 28));
      p.drawPolyline(QPolygonF({QPointF(21.5, 25), QPointF(24.5, 28), QPointF(27.5, 25)}));
      break;
    case 3:
      p.drawLine(QPointF(24.5, 28), QPointF(24.5, 21));
      p.drawPolyline(QPolygonF({QPointF(21.5, 24), QPointF(24.5, 21), QPointF(27.5, 24)}));
      break;
    // The plus is drawn for 4 and for any other number without a case of its own.
    default:
      p.drawLine(QPointF(21, 24.5), QPointF(28, 24.5));
      p.drawLine(QPointF(24.5, 21), QPointF(24.5, 28));
      break;
  }
}

// Holds its own copy of the Dibujo and no other state, so painting depends just on the rectangle
// and the mode; the on/off state is ignored.
class MotorIcono : public QIconEngine {
 public:
  explicit MotorIcono(Dibujo d) : d_(d) {}
  void paint(QPainter *p, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
    // The painter belongs to the caller, so the scale, opacity, pen and brush changed below must
    // be undone by the restore at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->translate(rect.topLeft());
    // The shorter side sets the scale, so the tile stays square: a 48 x 24 rectangle gives lado 24
    // and scale 0.75, drawn from the top left corner.
    const qreal lado = qMin(rect.width(), rect.height());
    p->scale(lado / 32.0, lado / 32.0);
    // Every disabled picture takes the same grey, whatever its own colour: a grey made from
    // the colour would leave the dark ones looking enabled beside the light ones.
    const QColor base = mode == QIcon::Disabled ? QColor(0xC4, 0xC8, 0xCC) : d_.color;
    // The opacity stays in force until restore, so the pictogram and the badge fade together with
    // the tile.
    if (mode == QIcon::Disabled) p->setOpacity(0.75);
    QLinearGradient grad(0, 0, 0, 32);
    grad.setColorAt(0, base.lighter(125));
    grad.setColorAt(1, base.darker(115));
    p->setPen(Qt::NoPen);
    p->setBrush(grad);
    p->drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    DibujarGlifo(*p, d_.glifo);
    DibujarMarca(*p, d_.marca);
    p->restore();
  }
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pm(size);
    // A new QPixmap holds undefined pixels; clearing it keeps the area outside the rounded corners
    // transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    return pm;
  }
  // QIcon asks for a copy when a shared icon is about to be changed; the caller owns the new
  // engine.
  QIconEngine *clone() const override { return new MotorIcono(d_); }

 private:
  Dibujo d_;
};

}  // namespace

QIcon IconoTarsel(const QString &nombre) {
  const auto it = Dibujos().constFind(nombre);
  if (it == Dibujos().constEnd()) return QIcon();
  // The QIcon takes ownership of the engine and deletes it.
  return QIcon(new MotorIcono(*it));
}
