/*
 * Builds a fixed-size, frameless progress window that stays on top and takes no keyboard focus by
 * click or tab, and centres it each time it is shown.
 */
#include "core/widgets/progreso.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>

TStatusForm::TStatusForm(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setFixedSize(359, 90);
  auto *bisel = new QFrame(this);
  bisel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  bisel->setGeometry(0, 0, 359, 90);
  Label1 = new QLabel(this);
  Label1->setWordWrap(true);
  Label1->setGeometry(19, 10, 321, 45);
  Progreso = new QProgressBar(this);
  Progreso->setGeometry(11, 62, 337, 17);
  Progreso->setRange(0, 100);
  Progreso->setValue(0);
  Progreso->setTextVisible(false);
  setFocusPolicy(Qt::NoFocus);
}

void TStatusForm::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Placing it is a courtesy; a screen that cannot be asked leaves it where it is.
  if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    // The available area leaves out task bars and docks, so the window is centred in the space
    // that is really free.
    const QRect a = s->availableGeometry();
    move(a.center() - QPoint(width() / 2, height() / 2));
  }
}
