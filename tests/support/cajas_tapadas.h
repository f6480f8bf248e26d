#pragma once
// Boxes a click does not reach: a point of a visible box that takes the focus by a click, where
// the window finds another widget on top (a caption laid over the box's left part, say), is a
// point where the click goes to that widget and the box never gets the keyboard.
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tarsel_test {

// The boxes of `ventana` (line, number, date boxes and drop-downs) with a point that a click
// gives to another widget: "<box> under <widget>" for each, with the widget's class and text.
inline QStringList CajasTapadas(QWidget *ventana) {
  QStringList faltas;
  QWidget *raiz = ventana->window();
  for (QWidget *caja : ventana->findChildren<QWidget *>()) {
    const bool esCaja = qobject_cast<QLineEdit *>(caja) || qobject_cast<QAbstractSpinBox *>(caja) ||
                        qobject_cast<QComboBox *>(caja);
    if (!esCaja || !caja->isVisible() || !(caja->focusPolicy() & Qt::ClickFocus)) continue;
    // A line box inside a drop-down or a number box is that box's own.
    if (qobject_cast<QLineEdit *>(caja) &&
        (qobject_cast<QComboBox *>(caja->parentWidget()) || qobject_cast<QAbstractSpinBox *>(caja->parentWidget())))
      continue;
    if (caja->window() != raiz) continue;
    const QRect r = caja->rect().adjusted(1, 1, -1, -1);
    QWidget *encima = nullptr;
    for (int x = r.left(); x <= r.right() && !encima; x += 3)
      for (const int y : {r.top() + r.height() / 4, r.center().y(), r.bottom() - r.height() / 4}) {
        QWidget *w = raiz->childAt(caja->mapTo(raiz, QPoint(x, y)));
        if (w && w != caja && !caja->isAncestorOf(w)) {
          encima = w;
          break;
        }
      }
    if (!encima) continue;
    QString texto;
    if (auto *l = qobject_cast<QLineEdit *>(encima)) texto = l->text();
    else texto = encima->property("text").toString();
    faltas << QStringLiteral("%1 under %2 %3 \"%4\"")
                  .arg(caja->objectName(), QString::fromLatin1(encima->metaObject()->className()),
                       encima->objectName(), texto);
  }
  return faltas;
}

}  // namespace tarsel_test
