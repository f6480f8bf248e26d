#include "core/widgets/teclas_ventana.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

QAction *TTeclasDeVentana::AccionPropia(QWidget *foco, const QKeyEvent &evento) {
  if (!foco || evento.key() == Qt::Key_unknown) return nullptr;
  const QKeySequence tecla(evento.keyCombination());
  for (QWidget *w = foco; w && !w->isWindow(); w = w->parentWidget())
    for (QAction *a : w->actions())
      if (a->isEnabled() && a->shortcutContext() != Qt::WidgetShortcut && a->shortcuts().contains(tecla)) return a;
  return nullptr;
}

bool TTeclasDeVentana::Compartida(QAction *propia, QWidget *foco, const QKeyEvent &evento) {
  // Only a key another action of the same top-level window also answers to is taken over; any
  // other goes the usual way, where the focused box may still claim it for itself.
  const QKeySequence tecla(evento.keyCombination());
  const auto acciones = foco->window()->findChildren<QAction *>();
  for (QAction *a : acciones)
    if (a != propia && a->isEnabled() && a->shortcutContext() != Qt::WidgetShortcut && a->shortcuts().contains(tecla))
      return true;
  return false;
}

bool TTeclasDeVentana::eventFilter(QObject *objeto, QEvent *evento) {
  if (evento->type() != QEvent::ShortcutOverride && evento->type() != QEvent::KeyPress) return false;
  QWidget *foco = QApplication::focusWidget();
  if (objeto != foco) return false;
  auto *tecla = static_cast<QKeyEvent *>(evento);
  QAction *accion = AccionPropia(foco, *tecla);
  if (!accion || !Compartida(accion, foco, *tecla)) return false;
  // Accepting the override keeps every shortcut out of it: the key comes back as a key press,
  // which triggers the window's own action and goes no further.
  if (evento->type() == QEvent::ShortcutOverride) {
    evento->accept();
    return true;
  }
  accion->trigger();
  return true;
}
