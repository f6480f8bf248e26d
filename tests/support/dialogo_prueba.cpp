/*
 * Lets a test act on a window whose event loop holds the test up. A call only starts a timer and
 * returns, so it must come before the code that opens the window; the ticks then search and act
 * from inside that window's loop. The dialog variant also waits for the window to become active.
 */
#include "support/dialogo_prueba.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/ventana_activa.h"

namespace tarsel_test {

namespace {

// Every 5 ms until `buscar` finds the window (and at most kPlazoVentanaMs), then `hallada` once;
// a watch set by one test ends with it.
void Vigilar(std::function<QWidget *()> buscar, std::function<void(QWidget *)> hallada) {
  const ::testing::TestInfo *prueba = ::testing::UnitTest::GetInstance()->current_test_info();
  const QDeadlineTimer plazo(kPlazoVentanaMs);
  auto *vigia = new QTimer;
  vigia->setInterval(5);
  QObject::connect(vigia, &QTimer::timeout, [vigia, buscar, hallada, prueba, plazo] {
    const auto terminar = [vigia] {
      vigia->stop();
      vigia->deleteLater();
    };
    // Checked before searching, so a leftover watch neither touches the next test's window nor
    // fails that test.
    if (::testing::UnitTest::GetInstance()->current_test_info() != prueba) return terminar();
    QWidget *w = buscar();
    if (!w) {
      if (!plazo.hasExpired()) return;
      terminar();
      ADD_FAILURE() << "the window never came up";
      return;
    }
    // Stopped before acting, since the action may run an event loop in which another tick would
    // repeat it.
    terminar();
    hallada(w);
  });
  vigia->start();
}

}  // namespace

void EnDialogoQue(std::function<bool(QWidget *)> es, std::function<void(QWidget *)> accion) {
  Vigilar(
      [es]() -> QWidget * {
        QWidget *d = QApplication::activeModalWidget();
        return d && d->isVisible() && es(d) ? d : nullptr;
      },
      [accion](QWidget *d) {
        if (QApplication::activeWindow() != d) d->activateWindow();
        if (!QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }, kPlazoVentanaMs)) {
          ADD_FAILURE() << "the dialog " << d->metaObject()->className() << " never got the keyboard";
          // Rejecting ends the dialog's exec(), so the test goes on with its failure recorded
          // instead of hanging.
          if (auto *q = qobject_cast<QDialog *>(d)) q->reject();
          return;
        }
        accion(d);
      });
}

void EnVentanaQue(std::function<QWidget *()> buscar, std::function<void(QWidget *)> accion) {
  Vigilar(
      [buscar]() -> QWidget * {
        QWidget *w = buscar();
        return w && w->isVisible() ? w : nullptr;
      },
      std::move(accion));
}

}  // namespace tarsel_test
