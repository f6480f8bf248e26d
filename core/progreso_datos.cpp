/*
 * Builds the fixed-size progress window, whose bar runs from 0 to 100; callers update the label
 * and the bar directly.
 */
#include "core/progreso_datos.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

TVentanaProgreso::TVentanaProgreso(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setFixedSize(359, 90);
  auto *capa = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setWordWrap(true);
  Label1->setFixedSize(321, 45);
  Progreso = new QProgressBar(this);
  Progreso->setFixedSize(337, 17);
  Progreso->setRange(0, 100);
  Progreso->setValue(0);
  capa->addWidget(Label1);
  capa->addWidget(Progreso);
  // Moves the top-left corner back from the screen's centre by (179, 44), half the window.
  if (QScreen *s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}
