#include "core/widgets/salida_caja.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>

#include "core/base/excepciones.h"
#include "core/widgets/cajas.h"

namespace {

// The window a box belongs to: its frame inside the main window, or its own top-level window.
QWidget *VentanaDe(const QWidget *w) {
  for (; w; w = w->parentWidget())
    if (w->isWindow() || qobject_cast<const QMdiSubWindow *>(w)) return const_cast<QWidget *>(w);
  return nullptr;
}

// The windows whose check runs, or whose message is open, now. One list for the program: the
// user interface has one thread.
QList<QPointer<QWidget>> &EnCursoLista() {
  static QList<QPointer<QWidget>> lista;
  return lista;
}

// How many refusals there have been: a move of the focus that brings one about was refused.
int &Rechazos() {
  static int rechazos = 0;
  return rechazos;
}

// Holds a window's check for its lifetime; a check that ends in any way releases it.
class TEnCurso {
 public:
  explicit TEnCurso(QWidget *ventana) : ventana_(ventana) { EnCursoLista().append(ventana_); }
  ~TEnCurso() {
    EnCursoLista().removeOne(ventana_);
    EnCursoLista().removeAll(QPointer<QWidget>());
  }
  TEnCurso(const TEnCurso &) = delete;
  TEnCurso &operator=(const TEnCurso &) = delete;

 private:
  QPointer<QWidget> ventana_;
};

// The press of a click that tried to leave a box that refused: the control clicked does not get
// it (a drop-down would open its list, a button would be pressed), only the box keeps the focus.
class TClicRechazado : public QObject {
 public:
  explicit TClicRechazado(QWidget *clicado) : QObject(clicado) {
    clicado->installEventFilter(this);
    // What the window system sends later is another click.
    QTimer::singleShot(0, this, [this] { deleteLater(); });
  }
  bool eventFilter(QObject *, QEvent *e) override {
    return e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
  }
};

void Volver(QWidget *caja) {
  if (caja && caja->isVisible() && caja->isEnabled() && !caja->hasFocus()) caja->setFocus(Qt::OtherFocusReason);
}

}  // namespace

bool TSalidaCaja::EnCurso(const QWidget *caja) {
  QWidget *ventana = VentanaDe(caja);
  return ventana && EnCursoLista().contains(ventana);
}

bool TSalidaCaja::Sale(const QWidget *caja, const QEvent *e) {
  if (!caja || e->type() != QEvent::FocusOut) return false;
  const Qt::FocusReason razon = static_cast<const QFocusEvent *>(e)->reason();
  if (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason) return false;
  QWidget *destino = QApplication::focusWidget();
  if (!destino || destino == caja || caja->isAncestorOf(destino)) return false;
  QWidget *ventana = VentanaDe(caja);
  if (!ventana || VentanaDe(destino) != ventana) return false;
  return !EnCursoLista().contains(ventana);
}

bool TSalidaCaja::Comprobar(QWidget *caja, const std::function<void()> &comprobar, bool avisar) {
  QPointer<QWidget> guardada = caja;
  TEnCurso enCurso(VentanaDe(caja));
  try {
    comprobar();
    return true;
  } catch (const EAbort &) {
    ++Rechazos();
    if (avisar) Volver(guardada);
  } catch (const std::exception &e) {
    ++Rechazos();
    if (avisar) {
      // Back into the box before the message: the box's window gets its focus back when the
      // message closes, and the focus is already where the person must type again.
      Volver(guardada);
      MostrarFalla(e);
      Volver(guardada);
    }
  }
  return false;
}

bool TSalidaCaja::Ir(QWidget *destino) {
  const int antes = Rechazos();
  destino->setFocus(Qt::OtherFocusReason);
  return Rechazos() == antes;
}

TSalidaCaja::TSalidaCaja(QWidget *caja, Comprobacion comprobar, const QList<QWidget *> &sinAviso)
    : QObject(caja), caja_(caja), comprobar_(std::move(comprobar)) {
  for (QWidget *w : sinAviso) sinAviso_.append(w);
  caja->installEventFilter(this);
  // A drop-down's or a date box's own line box may hold the focus itself.
  for (QLineEdit *l : caja->findChildren<QLineEdit *>()) l->installEventFilter(this);
}

TSalidaCaja *TSalidaCaja::Vigilar(QWidget *caja, Comprobacion comprobar, const QList<QWidget *> &sinAviso) {
  return new TSalidaCaja(caja, std::move(comprobar), sinAviso);
}

bool TSalidaCaja::eventFilter(QObject *objeto, QEvent *e) {
  if (e->type() == QEvent::FocusOut && Sale(caja_, e)) {
    QWidget *destino = QApplication::focusWidget();
    bool avisar = true;
    for (const QPointer<QWidget> &w : sinAviso_)
      if (w && (w == destino || w->isAncestorOf(destino))) avisar = false;
    // Refused, the box has the focus back: it was not left, and it must not act as if it had
    // been (its caret and selection stay).
    QPointer<QWidget> clicado = destino;
    if (!Comprobar(caja_, [this, destino] { comprobar_(destino); }, avisar) && avisar) {
      if (clicado && static_cast<QFocusEvent *>(e)->reason() == Qt::MouseFocusReason) new TClicRechazado(clicado);
      return true;
    }
  }
  return QObject::eventFilter(objeto, e);
}
