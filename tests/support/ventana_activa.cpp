#include "support/ventana_activa.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace tarsel_test {

bool ActivarVentana(QWidget *w) {
  QWidget *ventana = w->window();
  if (!ventana->isVisible()) ventana->show();
  if (QApplication::activeWindow() == ventana) return true;
  ventana->raise();
  ventana->activateWindow();
  // The window system's window is active a moment before the application takes it as its active
  // window and gives the keyboard to its focus box.
  return QTest::qWaitForWindowActive(ventana, kPlazoVentanaMs) &&
         QTest::qWaitFor([ventana] { return QApplication::activeWindow() == ventana; }, kPlazoVentanaMs);
}

bool EnfocarCaja(QWidget *caja) {
  if (!ActivarVentana(caja)) return false;
  if (!caja->hasFocus()) caja->setFocus(Qt::MouseFocusReason);
  return QTest::qWaitFor([caja] { return caja->hasFocus(); }, kPlazoVentanaMs);
}

void TeclearSobre(QWidget *caja, const QString &texto) {
  if (!EnfocarCaja(caja)) {
    ADD_FAILURE() << "the box " << caja->objectName().toStdString() << " never got the keyboard";
    return;
  }
  QTest::keyClick(caja, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(caja, texto);
}

void TeclearEn(QWidget *caja, const QString &texto) {
  if (!EnfocarCaja(caja)) {
    ADD_FAILURE() << "the box " << caja->objectName().toStdString() << " never got the keyboard";
    return;
  }
  QTest::keyClicks(caja, texto);
}

}  // namespace tarsel_test
