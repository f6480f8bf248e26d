#pragma once
// Long texts on rendered pages: a name or a description at the longest its field holds prints
// whole (wrapped as tall as its lines, or on one line that fits its box), inside the paper, over
// no other text, and the totals that follow it print below its last line.
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

#include "platform/report/pages.h"
#include "platform/report/render.h"

namespace tarsel_test {

// Words of a shop's names and descriptions, repeated up to `largo` characters (no trailing blank).
inline QString PalabrasHasta(int largo) {
  static const QStringList palabras = {"Distribuidora", "Comercial", "Internacional", "de", "Repuestos", "Occidente"};
  QString t;
  for (int i = 0; t.size() < largo; ++i) t += (t.isEmpty() ? QString() : QStringLiteral(" ")) + palabras[i % palabras.size()];
  return t.left(largo).trimmed();
}

// The height the text needs wrapped at the box's width, in layout pixels (96 to the inch).
inline double AltoEnvuelto(const rpt::Primitive &x) {
  QImage d(1, 1, QImage::Format_RGB32);
  d.setDotsPerMeterX(3780);
  d.setDotsPerMeterY(3780);
  QFont f(x.font.family);
  f.setPointSizeF(x.font.size);
  f.setBold(x.font.bold);
  return QFontMetricsF(f, &d)
      .boundingRect(QRectF(0, 0, x.rect.width(), 1e7), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, x.text)
      .height();
}

// Checks every text that printed one of `largos`; answers how many it met. Texts
// of the controls named in `despues` must start below the last line of every long text printed
// above them on their page.
inline int RevisarTextosLargos(const rpt::RenderedReport &out, const QStringList &largos,
                               const QStringList &despues = {}) {
  const double px = rpt::RenderedReport::kPixelsPerMm;
  const QRectF papel(out.page.leftMargin * px, out.page.topMargin * px,
                     out.sheet.width() - (out.page.leftMargin + out.page.rightMargin) * px,
                     out.sheet.height() - (out.page.topMargin + out.page.bottomMargin) * px);
  int vistos = 0;
  for (const rpt::Page &p : out.pages) {
    QList<QRectF> largosDeLaPagina;
    for (int i = 0; i < p.items.size(); ++i) {
      const rpt::Primitive &x = p.items[i];
      if (x.kind != rpt::Primitive::Kind::Text || x.text.trimmed().isEmpty()) continue;
      EXPECT_TRUE(papel.adjusted(-0.5, -0.5, 0.5, 0.5).contains(x.rect)) << x.name.toStdString() << " off the paper";
      if (!largos.contains(x.text)) continue;
      ++vistos;
      largosDeLaPagina << x.rect;
      // One line prints whole in a box a little lower than the font's line.
      const bool cabe = rpt::TextWidth(x.font, x.text) <= x.rect.width() + 0.5;
      EXPECT_TRUE(cabe || (x.wordWrap && AltoEnvuelto(x) <= x.rect.height() + 0.5))
          << x.name.toStdString() << " is cut: \"" << x.text.toStdString() << "\"";
      for (int j = 0; j < p.items.size(); ++j) {
        const rpt::Primitive &y = p.items[j];
        if (j == i || y.kind != rpt::Primitive::Kind::Text || y.text.trimmed().isEmpty()) continue;
        const QRectF comun = x.rect.intersected(y.rect);
        EXPECT_FALSE(comun.width() > 0.5 && comun.height() > 0.5)
            << x.name.toStdString() << " \"" << x.text.toStdString() << "\" under " << y.name.toStdString() << " \""
            << y.text.toStdString() << "\"";
      }
    }
    for (const rpt::Primitive &y : p.items) {
      if (y.kind != rpt::Primitive::Kind::Text || !despues.contains(y.name)) continue;
      for (const QRectF &l : largosDeLaPagina)
        if (l.top() < y.rect.top()) {
          EXPECT_GE(y.rect.top() + 0.5, l.bottom()) << y.name.toStdString() << " inside a long text";
        }
    }
  }
  return vistos;
}

}  // namespace tarsel_test
