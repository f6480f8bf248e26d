#include "support/dialogo_prueba.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/ventana_activa.h"

namespace tarsel_test {

void EnDialogoQue(std::function<bool(QWidget *)> es, std::function<void(QWidget *)> accion) {
  const ::testing::TestInfo *prueba = ::testing::UnitTest::GetInstance()->current_test_info();
  const QDeadlineTimer plazo(kPlazoVentanaMs);
  auto *vigia = new QTimer;
  vigia->setInterval(5);
  QObject::connect(vigia, &QTimer::timeout, [vigia, es, accion, prueba, plazo] {
    const auto terminar = [vigia] {
      vigia->stop();
      vigia->deleteLater();
    };
    if (::testing::UnitTest::GetInstance()->current_test_info() != prueba) return terminar();
    QWidget *d = QApplication::activeModalWidget();
    if (!d || !d->isVisible() || !es(d)) {
      if (!plazo.hasExpired()) return;
      terminar();
      ADD_FAILURE() << "the dialog never came up";
      return;
    }
    terminar();
    if (QApplication::activeWindow() != d) d->activateWindow();
    if (!QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }, kPlazoVentanaMs)) {
      ADD_FAILURE() << "the dialog " << d->metaObject()->className() << " never got the keyboard";
      if (auto *q = qobject_cast<QDialog *>(d)) q->reject();
      return;
    }
    accion(d);
  });
  vigia->start();
}

}  // namespace tarsel_test
