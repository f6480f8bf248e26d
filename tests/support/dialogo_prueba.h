#pragma once
// Acting on a modal dialog from a test: the dialog is opened by the code under test, which then
// waits in its own event loop, so the test's steps run from a timer once the dialog is up.
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

namespace tarsel_test {

// Runs `accion` on the modal dialog of class T once it is up and has the keyboard. A dialog can
// be visible before the window system makes it the active window (soon after on a loaded
// machine); keys sent in between reach the shortcuts of the window below it, so a key meant for
// the dialog would be lost and the dialog would wait for ever. A dialog that never gets the
// keyboard is rejected so that the test fails instead of hanging.
template <class T>
void EnDialogo(std::function<void(T *)> accion) {
  auto *vigia = new QTimer;
  vigia->setInterval(5);
  QObject::connect(vigia, &QTimer::timeout, [vigia, accion] {
    auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    vigia->stop();
    vigia->deleteLater();
    d->activateWindow();
    if (!QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }, 5000)) return d->reject();
    accion(d);
  });
  vigia->start();
}

}  // namespace tarsel_test
