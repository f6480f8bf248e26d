#include "support/ventana_activa.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace tarsel_test {

bool HayGestorDeVentanas() {
  const QString plataforma = QGuiApplication::platformName();
  return plataforma != QLatin1String("offscreen") && plataforma != QLatin1String("minimal");
}

bool EventosAtendidos() {
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    QObject marca;
    bool llego = false;
    QMetaObject::invokeMethod(&marca, [&llego] { llego = true; }, Qt::QueuedConnection);
    if (!QTest::qWaitFor([&llego] { return llego; }, kPlazoVentanaMs)) return false;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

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

void TeclasDelTeclado(const QString &teclas, bool teclado) {
  for (const QChar c : teclas) {
    QWindow *ventana = QGuiApplication::focusWindow();
    if (!ventana) {
      ADD_FAILURE() << "no active window takes the key '" << QString(c).toStdString() << "'";
      return;
    }
    Qt::Key tecla;
    if (c.isDigit()) tecla = static_cast<Qt::Key>(Qt::Key_0 + c.digitValue());
    else if (c == QLatin1Char('\b')) tecla = Qt::Key_Backspace;
    else if (c == QLatin1Char('\t')) tecla = Qt::Key_Tab;
    else if (c == QLatin1Char('\n')) tecla = teclado ? Qt::Key_Enter : Qt::Key_Return;
    else if (c == QLatin1Char('/')) tecla = Qt::Key_Slash;
    else {
      QTest::keyClick(ventana, c.toLatin1());
      continue;
    }
    const bool delTeclado = teclado && (c.isDigit() || c == QLatin1Char('/') || c == QLatin1Char('\n'));
    QTest::keyClick(ventana, tecla, delTeclado ? Qt::KeypadModifier : Qt::NoModifier);
  }
}

void Clic(QWidget *w, QPoint punto) {
  if (punto == QPoint(-1, -1)) punto = w->rect().center();
  // Through the window, as the window system's own click comes: the window finds the widget
  // under the point, a window a modal box blocks gets nothing, and the focus moves as it does.
  QWidget *ventana = w->window();
  QWindow *nativa = ventana->windowHandle();
  const QPoint enVentana = w->mapTo(ventana, punto);
  if (nativa) {
    QTest::mouseClick(nativa, Qt::LeftButton, Qt::NoModifier, enVentana);
    return;
  }
  QWidget *bajo = ventana->childAt(enVentana);
  if (!bajo) bajo = w;
  QTest::mouseClick(bajo, Qt::LeftButton, Qt::NoModifier, bajo->mapFrom(ventana, enVentana));
}

void ClicLento(QWidget *w, QPoint punto) {
  if (punto == QPoint(-1, -1)) punto = w->rect().center();
  QWidget *ventana = w->window();
  QWindow *nativa = ventana->windowHandle();
  const QPoint enVentana = w->mapTo(ventana, punto);
  if (!nativa) return Clic(w, punto);
  QPointer<QTimer> soltar = new QTimer;
  soltar->setInterval(2);
  QObject::connect(soltar, &QTimer::timeout, [soltar, nativa = QPointer<QWindow>(nativa), enVentana] {
    if (!soltar || !soltar->isActive()) return;
    if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()) return;
    soltar->stop();
    soltar->deleteLater();
    if (nativa) QTest::mouseRelease(nativa, Qt::LeftButton, Qt::NoModifier, enVentana);
  });
  soltar->start();
  QTest::mousePress(nativa, Qt::LeftButton, Qt::NoModifier, enVentana);
  // Nothing came up: the button comes up now.
  if (soltar && soltar->isActive()) {
    soltar->stop();
    soltar->deleteLater();
    QTest::mouseRelease(nativa, Qt::LeftButton, Qt::NoModifier, enVentana);
  }
}

bool PantallaSupuesta(QWidget *ventana, QSize pantalla) {
  ventana = ventana->window();
  // Fixed at that size: a window manager that maximizes it (now, or later for a request made
  // before) keeps it there, as a screen of that size would.
  ventana->setFixedSize(pantalla);
  return QTest::qWaitFor([ventana, pantalla] { return ventana->size() == pantalla; }, kPlazoVentanaMs);
}

}  // namespace tarsel_test
