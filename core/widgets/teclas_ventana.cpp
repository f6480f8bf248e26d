#include "core/widgets/teclas_ventana.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>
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

QObject *TTeclasDeVentana::DuenoDeLetra(QWidget *ventana, const QKeyEvent &evento, int &pagina) {
  pagina = -1;
  if ((evento.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) != Qt::AltModifier) return nullptr;
  if (evento.key() < Qt::Key_0 || evento.key() > Qt::Key_Z) return nullptr;
  auto marca = [&evento](const QString &texto) {
    const QKeySequence letra = QKeySequence::mnemonic(texto);
    return !letra.isEmpty() && letra[0].key() == Qt::Key(evento.key());
  };
  auto usable = [ventana](QWidget *w) { return w->window() == ventana->window() && w->isVisible() && w->isEnabled(); };
  // The window's own work goes before its help, which some windows mark with the same letter.
  QAbstractButton *ayuda = nullptr;
  for (QAbstractButton *b : ventana->findChildren<QAbstractButton *>()) {
    if (!usable(b) || !marca(b->text())) continue;
    if (b->objectName() != QLatin1String("AyudaBtn")) return b;
    if (!ayuda) ayuda = b;
  }
  for (QLabel *l : ventana->findChildren<QLabel *>())
    if (l->buddy() && usable(l) && l->buddy()->isEnabled() && marca(l->text())) return l;
  for (QTabBar *t : ventana->findChildren<QTabBar *>()) {
    if (!usable(t)) continue;
    for (int i = 0; i < t->count(); ++i)
      if (t->isTabEnabled(i) && marca(t->tabText(i))) {
        pagina = i;
        return t;
      }
  }
  return ayuda;
}

namespace {

// Catches the key press that follows a taken override on the box that has the focus, before the
// box types the letter into itself, and makes the letter's owner act instead.
class LetraPendiente : public QObject {
 public:
  LetraPendiente(QWidget *caja, QObject *dueno, int pagina, int tecla)
      : QObject(caja), dueno_(dueno), pagina_(pagina), tecla_(tecla) {
    caja->installEventFilter(this);
  }
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const bool mia = static_cast<QKeyEvent *>(e)->key() == tecla_;
    deleteLater();
    if (!mia || !dueno_) return false;
    QPointer<QObject> dueno = dueno_;
    dueno_ = nullptr;
    if (auto *t = qobject_cast<QTabBar *>(dueno)) {
      t->setCurrentIndex(pagina_);
    } else if (auto *l = qobject_cast<QLabel *>(dueno)) {
      if (QWidget *companero = l->buddy()) companero->setFocus(Qt::ShortcutFocusReason);
    } else if (auto *b = qobject_cast<QAbstractButton *>(dueno)) {
      // As the letter of a button does anywhere: the box being left copies its value first.
      if (b->focusPolicy() & Qt::TabFocus) b->setFocus(Qt::ShortcutFocusReason);
      if (dueno && b->isEnabled()) b->click();
    }
    return true;
  }

 private:
  QPointer<QObject> dueno_;
  int pagina_;
  int tecla_;
};

// Whether a menu of `principal`'s bar marks the letter of `evento`: only then does the letter
// need taking from it; any other goes the usual way.
bool LetraDelMenu(QWidget *principal, const QKeyEvent &evento) {
  for (QMenuBar *barra : principal->findChildren<QMenuBar *>())
    for (QAction *a : barra->actions()) {
      const QKeySequence letra = QKeySequence::mnemonic(a->text());
      if (!letra.isEmpty() && letra[0].key() == Qt::Key(evento.key()) && a->isVisible()) return true;
    }
  return false;
}

}  // namespace

bool TTeclasDeVentana::TomarLetra(QWidget *ventana, QEvent *e, QPointer<QObject> &letra) {
  if (e->type() != QEvent::ShortcutOverride) return false;
  auto *k = static_cast<QKeyEvent *>(e);
  int pagina = -1;
  QObject *dueno = DuenoDeLetra(ventana, *k, pagina);
  if (!dueno) return false;
  QWidget *caja = QApplication::focusWidget();
  if (!caja || !ventana->isAncestorOf(caja)) caja = ventana;
  // Only one letter waits at a time.
  delete letra.data();
  letra = new LetraPendiente(caja, dueno, pagina, k->key());
  k->accept();
  return true;
}

bool TTeclasDeVentana::eventFilter(QObject *objeto, QEvent *evento) {
  if (evento->type() != QEvent::ShortcutOverride && evento->type() != QEvent::KeyPress) return false;
  QWidget *foco = QApplication::focusWidget();
  auto *tecla = static_cast<QKeyEvent *>(evento);
  // An Alt letter nothing inside a child window took on its way up reaches the window's frame
  // before the main window's menus.
  if (evento->type() == QEvent::ShortcutOverride) {
    auto *marco = qobject_cast<QMdiSubWindow *>(objeto);
    if (marco && marco->widget() && foco && marco->isAncestorOf(foco) && LetraDelMenu(marco->window(), *tecla) &&
        TomarLetra(marco->widget(), evento, letra_))
      return true;
  }
  if (objeto != foco) return false;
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
