#pragma once
// Whether a window's money boxes, a document grid's amount cells and total boxes show their
// largest figures whole. A money box: each shown box that is not a
// percent is given, one digit at a time, thirteen of that digit before the point and two after,
// negative (the widest a total of lines at the bound with their tax reaches), and the text it
// paints is measured in its own font against where it paints it, inside its frame. Nothing here
// depends on the machine's fonts: text and room are measured with the same one.
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

#include "core/base/formato_numerico.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"

namespace tarsel_test {

inline void ComprobarCifrasCompletas(QWidget *ventana) {
  int medidas = 0;
  for (TCustomNumEdit *c : ventana->findChildren<TCustomNumEdit *>()) {
    if (!c->isVisibleTo(ventana) || c->DisplayFormat().contains(QLatin1Char('%'))) continue;
    const double antes = c->ValorAlmacenado();
    for (char d = '0'; d <= '9'; ++d) {
      const QString cifra = QStringLiteral("-") + QString(13, QLatin1Char(d)) + QLatin1Char('.') + QString(2, QLatin1Char(d));
      c->SetValue(cifra.toDouble());
      const QString texto = c->ValueDisplayText();
      EXPECT_TRUE(c->contentsRect().contains(c->AreaValor())) << c->objectName().toStdString();
      EXPECT_LE(c->fontMetrics().horizontalAdvance(texto), c->AreaValor().width())
          << c->objectName().toStdString() << " \"" << texto.toStdString() << "\"";
      ++medidas;
    }
    c->SetValue(antes);
  }
  EXPECT_GT(medidas, 0);
}

}  // namespace tarsel_test

namespace tarsel_test {

// Whether a document grid shows its figures whole: every filled cell of a figures column (an
// amount's, right-aligned, or a quantity's) shows its figure with the thousands separators, and its column holds that
// text with the grid's margin (a "0" either side and its line) in the grid's own font.
inline void ComprobarCifrasDeRejilla(TEditStringGrid *g) {
  const QFontMetrics m(g->font());
  int medidas = 0;
  for (int c = g->FixedCols(); c < g->ColCount(); ++c)
    for (int r = g->FixedRows(); r < g->RowCount(); ++r) {
      if (g->Cells(c, r).isEmpty() || !g->ColumnaDeCifras(c)) continue;
      const QString mostrado = g->TextoMostrado(c, r);
      double v = 0;
      if (!TextoANumero(QString(mostrado).remove(QLatin1Char(',')), v)) continue;
      EXPECT_EQ(QString(mostrado).remove(QLatin1Char(',')), g->Cells(c, r)) << c << "," << r;
      EXPECT_EQ(mostrado.count(QLatin1Char(',')), std::max(0, (int(g->Cells(c, r).indexOf(QLatin1Char('.'))) - (v < 0 ? 2 : 1)) / 3))
          << mostrado.toStdString();
      EXPECT_GE(g->ColWidths(c), 2 * m.horizontalAdvance(QLatin1Char('0')) + m.horizontalAdvance(mostrado) + 1)
          << c << "," << r << " \"" << mostrado.toStdString() << "\"";
      // In view: no scrolling sideways to read it.
      EXPECT_LE(g->columnViewportPosition(c) + g->ColWidths(c), g->viewport()->width()) << c;
      ++medidas;
    }
  EXPECT_GT(medidas, 0);
}

// Whether a total box shows `mostrado` (the figure with its separators) whole, in its own font.
inline void ComprobarCajaDeCifra(TCajaCifra *caja, const QString &mostrado) {
  EXPECT_EQ(caja->TextoMostrado(), mostrado);
  EXPECT_TRUE(caja->contentsRect().contains(caja->AreaTexto())) << caja->objectName().toStdString();
  // Within its window, not past its edge.
  EXPECT_TRUE(caja->window()->rect().contains(QRect(caja->mapTo(caja->window(), QPoint(0, 0)), caja->size())))
      << caja->objectName().toStdString();
  EXPECT_LE(QFontMetrics(caja->font()).horizontalAdvance(caja->TextoMostrado()), caja->AreaTexto().width())
      << caja->objectName().toStdString() << " \"" << mostrado.toStdString() << "\"";
}

}  // namespace tarsel_test
