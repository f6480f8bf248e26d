#pragma once
// Message boxes as a person meets them: every box the program shows opens for real, modal, takes
// the activation and the keyboard from the window below it, and is answered with its default
// button (Enter) once it has the keyboard. The scripted seam (TARSEL_MENSAJES, a handler that
// answers at once) shows no window, so the focus never moves while a box is up: a check that
// runs again on that move only shows itself with boxes like these.
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "platform/dialogs.h"
#include "platform/screen/message_box.h"

namespace tarsel_test {

class CajasReales {
 public:
  // More boxes than `tope` open at once are a loop: the next ones are not shown (so the test
  // ends) and are counted all the same.
  explicit CajasReales(int tope = 4)
      : tope_(tope), handler_([this](const plat::MessageRequest &r) { return Mostrar(r); }) {}

  QList<int> numeros() const { return numeros_; }
  // Their texts, in the same order.
  QStringList textos() const { return textos_; }
  void Olvidar() {
    numeros_.clear();
    textos_.clear();
  }
  // The most boxes that were open at the same time.
  int MaximoAbiertas() const { return maximo_; }

 private:
  plat::Button Mostrar(const plat::MessageRequest &r) {
    numeros_ << r.number;
    textos_ << r.text;
    if (abiertas_ >= tope_) return r.defaultButton;
    ++abiertas_;
    maximo_ = std::max(maximo_, abiertas_);
    // The box is answered from its own event loop, once the window system made it active.
    auto *vigia = new QTimer;
    vigia->setInterval(5);
    const int nivel = abiertas_;
    auto espera = std::make_shared<int>(0), vista = std::make_shared<int>(0);
    QObject::connect(vigia, &QTimer::timeout, [this, vigia, nivel, espera, vista] {
      auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
      if (!d || !d->isVisible() || abiertas_ != nivel) return;
      // A box the window system never activates is closed all the same after a while.
      if (QApplication::activeWindow() != d && ++*espera < 400) {
        if (*espera == 1) d->activateWindow();
        return;
      }
      // TARSEL_CAJAS_ESPERA_MS keeps each box up that long first, to look at it.
      static const int espera_ms = qEnvironmentVariableIntValue("TARSEL_CAJAS_ESPERA_MS");
      if (++*vista * 5 < espera_ms) return;
      vigia->stop();
      vigia->deleteLater();
      QWidget *foco = QApplication::focusWidget();
      if (foco && foco->window() == d) QTest::keyClick(foco, Qt::Key_Return);
      if (d->isVisible()) d->accept();
    });
    vigia->start();
    const plat::Button b = plat::RunMessageBox(r);
    --abiertas_;
    return b;
  }

  int tope_;
  int abiertas_ = 0;
  int maximo_ = 0;
  QList<int> numeros_;
  QStringList textos_;
  plat::ScopedDialogHandler handler_;
};

}  // namespace tarsel_test
