/*
 * Puts a window inside an MDI area, or shows it by itself when there is no area.
 */
#include "core/widgets/ventana_mdi.h"

#include <QMdiArea>

QMdiSubWindow *MostrarEnAreaMdi(QWidget *principal, QWidget *forma, const TColocacionMdi &c) {
  return MostrarEnAreaMdi(principal ? principal->findChild<QMdiArea *>() : nullptr, forma, c);
}

QMdiSubWindow *MostrarEnAreaMdi(QMdiArea *area, QWidget *forma, const TColocacionMdi &c) {
  if (!area) {
    // Marco and Preparar concern only a frame, so they go unused here.
    if (c.Maximizada) forma->showMaximized();
    else forma->show();
    return nullptr;
  }
  QMdiSubWindow *sub = area->addSubWindow(forma, c.Marco);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  if (c.Preparar) c.Preparar(*sub);
  if (c.Maximizada) sub->showMaximized();
  else sub->show();
  return sub;
}
