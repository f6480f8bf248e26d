#include "core/widgets/salida_caja.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTabBar>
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

// The press of a click that tried to leave a box that refused: whatever control of the box's
// window it was meant for does not get it (a drop-down would open its list, a button would be
// pressed, a grid would take the cell through its viewport), only the box keeps the focus.
class TClicRechazado : public QObject {
 public:
  explicit TClicRechazado(QWidget *caja) : QObject(caja), caja_(caja), ventana_(VentanaDe(caja)) {
    qApp->installEventFilter(this);
    // What the window system sends later is another click.
    QTimer::singleShot(0, this, [this] { deleteLater(); });
  }
  bool eventFilter(QObject *objeto, QEvent *e) override {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick) return false;
    auto *w = qobject_cast<QWidget *>(objeto);
    if (!w || !caja_ || w == caja_ || caja_->isAncestorOf(w)) return false;
    return ventana_ && VentanaDe(w) == ventana_;
  }

 private:
  QPointer<QWidget> caja_;
  QPointer<QWidget> ventana_;
};

void Volver(QWidget *caja) {
  if (caja && caja->isVisible() && caja->isEnabled() && !caja->hasFocus()) caja->setFocus(Qt::OtherFocusReason);
}

const char *const kCancela = "tarselCancela";

// The watch of the box that has the focus, if it has one.
TSalidaCaja *VigilanciaDe(QWidget *foco) {
  for (QWidget *w = foco; w; w = w->parentWidget()) {
    for (QObject *h : w->children())
      if (auto *s = dynamic_cast<TSalidaCaja *>(h)) return s;
    if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w)) break;
  }
  return nullptr;
}

}  // namespace

// A tab bar takes no focus from a click: another page is shown while the focus stays in a box
// the person never left. A press on another tab of the box's window is leaving the box; refused,
// the page stays.
class TPestanasVigiladas : public QObject {
 public:
  explicit TPestanasVigiladas(QObject *app) : QObject(app) {
    setObjectName(QStringLiteral("TPestanasVigiladas"));
    app->installEventFilter(this);
  }
  bool eventFilter(QObject *objeto, QEvent *e) override {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick) return false;
    auto *barra = qobject_cast<QTabBar *>(objeto);
    if (!barra || !barra->isEnabled()) return false;
    const int pestana = barra->tabAt(static_cast<QMouseEvent *>(e)->position().toPoint());
    if (pestana < 0 || pestana == barra->currentIndex() || !barra->isTabEnabled(pestana)) return false;
    QWidget *foco = QApplication::focusWidget();
    if (!foco || VentanaDe(foco) != VentanaDe(barra) || TSalidaCaja::EnCurso(foco)) return false;
    if (auto *caja = dynamic_cast<TCajaQueSeComprueba *>(foco)) return !caja->DejarPara(barra);
    TSalidaCaja *vigilancia = VigilanciaDe(foco);
    return vigilancia && !vigilancia->Dejar(barra);
  }
};

void TSalidaCaja::Cancela(QWidget *boton) {
  boton->setProperty(kCancela, true);
  if (boton->focusPolicy() != Qt::NoFocus) boton->setFocusPolicy(Qt::FocusPolicy(boton->focusPolicy() | Qt::ClickFocus));
}

bool TSalidaCaja::HaciaCancelar(const QWidget *destino) {
  return destino && destino->property(kCancela).toBool();
}

void TSalidaCaja::RechazarClic(QWidget *caja, const QEvent *e) {
  if (caja && e->type() == QEvent::FocusOut &&
      static_cast<const QFocusEvent *>(e)->reason() == Qt::MouseFocusReason)
    new TClicRechazado(caja);
}

bool TSalidaCaja::EnCurso(const QWidget *caja) {
  QWidget *ventana = VentanaDe(caja);
  return ventana && EnCursoLista().contains(ventana);
}

bool TSalidaCaja::Sale(const QWidget *caja, const QEvent *e) {
  if (!caja || e->type() != QEvent::FocusOut) return false;
  const Qt::FocusReason razon = static_cast<const QFocusEvent *>(e)->reason();
  if (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason) return false;
  // A box hidden with its window (the main window's area hides a maximised window when another
  // one opens over it, and hands the focus on within it) is not left by the person.
  if (!caja->isVisible()) return false;
  QWidget *destino = QApplication::focusWidget();
  if (!destino || destino == caja || caja->isAncestorOf(destino) || HaciaCancelar(destino)) return false;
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
  VigilarPestanas();
  caja->installEventFilter(this);
  // A drop-down's or a date box's own line box may hold the focus itself.
  for (QLineEdit *l : caja->findChildren<QLineEdit *>()) l->installEventFilter(this);
}

void TSalidaCaja::VigilarPestanas() {
  if (qApp && !qApp->findChild<TPestanasVigiladas *>(QString(), Qt::FindDirectChildrenOnly)) new TPestanasVigiladas(qApp);
}

TSalidaCaja *TSalidaCaja::Vigilar(QWidget *caja, Comprobacion comprobar, const QList<QWidget *> &sinAviso) {
  return new TSalidaCaja(caja, std::move(comprobar), sinAviso);
}

bool TSalidaCaja::Dejar(QWidget *destino) {
  bool avisar = true;
  for (const QPointer<QWidget> &w : sinAviso_)
    if (w && (w == destino || w->isAncestorOf(destino))) avisar = false;
  // A box that checks what it holds itself (a date that does not exist) says so first: the
  // window's check never sees a value the box refuses.
  if (auto *propia = dynamic_cast<TCajaQueSeComprueba *>(caja_); propia && avisar && !propia->DejarPara(destino))
    return false;
  return Comprobar(caja_, [this, destino] { comprobar_(destino); }, avisar) || !avisar;
}

bool TSalidaCaja::eventFilter(QObject *objeto, QEvent *e) {
  if (e->type() == QEvent::FocusOut && Sale(caja_, e)) {
    // Refused, the box has the focus back: it was not left, and it must not act as if it had
    // been (its caret and selection stay).
    if (!Dejar(QApplication::focusWidget())) {
      RechazarClic(caja_, e);
      return true;
    }
  }
  return QObject::eventFilter(objeto, e);
}
