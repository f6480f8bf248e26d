#pragma once
// Whether a line box (a grid's cell editor) shows all of its text: with the caret moved from the
// text's start to its end, the box does not scroll, so the caret travels the text's whole width.
// A line box scrolls as it paints: it is painted at each end. The text and the caret are
// measured in the box's own font: nothing depends on the machine's.
#include <QFontMetrics>
#include <QLineEdit>

namespace tarsel_test {

inline bool MuestraTodoSuTexto(QLineEdit *caja) {
  caja->setCursorPosition(0);
  caja->repaint();
  const int inicio = caja->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  caja->setCursorPosition(int(caja->text().size()));
  caja->repaint();
  const int fin = caja->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  // A pixel either way for the rounding of a scaled font's advances.
  return fin - inicio >= caja->fontMetrics().horizontalAdvance(caja->text()) - 1;
}

}  // namespace tarsel_test
