#pragma once
// Acting on a modal dialog from a test: the dialog is opened by the code under test, which then
// waits in its own event loop, so the test's steps run from a watch once the dialog is up.
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "support/ventana_activa.h"

namespace tarsel_test {

// Runs `accion` on the first modal dialog that comes up and that `es` takes, once it has the
// keyboard. A dialog can be visible before the window system makes it the active window (long
// after on a loaded machine); keys sent in between reach the shortcuts of the window below it, so
// a key meant for the dialog would be lost and the dialog would wait for ever. The watch waits
// for what it needs, the dialog up and then active, each within the window tests' deadline
// (kPlazoVentanaMs): a dialog that never comes up is a failure of the test that asked for it, one
// that never gets the keyboard is rejected so that the test fails instead of hanging. The watch
// ends with the test that set it, so that it never acts on a later test's dialog.
void EnDialogoQue(std::function<bool(QWidget *)> es, std::function<void(QWidget *)> accion);

// Runs `accion` on the window `buscar` finds (nullptr while there is none) once it is shown, for a
// window the code under test shows and then waits on without being modal (the preview): the same
// watch, within the same deadline, ended with the test that set it. The window is not made the
// active one: the step reads it, pictures it or closes it, and keys it types go to a box of its.
void EnVentanaQue(std::function<QWidget *()> buscar, std::function<void(QWidget *)> accion);

// The same for the shown top-level window of class T.
template <class T>
void EnVentana(std::function<void(T *)> accion) {
  EnVentanaQue(
      [] {
        for (QWidget *w : QApplication::topLevelWidgets())
          if (qobject_cast<T *>(w) && w->isVisible()) return w;
        return static_cast<QWidget *>(nullptr);
      },
      [accion](QWidget *w) { accion(static_cast<T *>(w)); });
}

// The same for the modal dialog of class T.
template <class T>
void EnDialogo(std::function<void(T *)> accion) {
  EnDialogoQue([](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
               [accion](QWidget *w) { accion(static_cast<T *>(w)); });
}

}  // namespace tarsel_test
