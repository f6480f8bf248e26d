#pragma once
// Leaving a box that checks what it holds. Every window's "exit" rule (a code that must exist, a
// number not used yet, a date within the credit days, an amount within its bounds) goes through
// here, so that a refused box says why once and keeps the focus, whatever the window system does
// meanwhile: a message box taking the activation, the window manager giving it back, a click in
// another box, Tab, F8 or F9.
//
// A check runs for a box of a window only while no check of that window runs and no message of
// one is open: the focus moves the refusal makes (back into the box, the message box's own
// opening and closing) never run a check again.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QEvent;
class QWidget;
class TPestanasVigiladas;

// A box that runs its own check as it is left (a numeric box) rather than through a watch: a
// press on another page's tab runs it as the focus leaving it for the tab bar would.
class TCajaQueSeComprueba {
 public:
  virtual ~TCajaQueSeComprueba() = default;
  // The box's check toward `destino`; false when it refused: it has said why and keeps the
  // focus.
  virtual bool DejarPara(QWidget *destino) = 0;
};

class TSalidaCaja : public QObject {
 public:
  // The box's check; `destino` is where the focus went. It refuses by raising: ETarsel (its
  // message is shown), EAbort (nothing more to say, or already said), any other failure (shown by
  // its text). It may move the focus on itself when it lets the box go.
  using Comprobacion = std::function<void(QWidget *destino)>;

  // Watches `caja`: whenever the focus leaves it for another control of the same window (see
  // Sale), `comprobar` runs; a refusal puts the focus back into the box and shows its message.
  // Toward a control of `sinAviso` (the window's "Cerrar", say) a refusal is dropped: no message
  // and the focus goes on. The watch lives as long as the box.
  static TSalidaCaja *Vigilar(QWidget *caja, Comprobacion comprobar, const QList<QWidget *> &sinAviso = {});

  // Whether `e` leaves `caja`: the focus went from it to another control of its window (a
  // window's own frame inside the main window counts as a window). A message box, a menu, a
  // pop-up or another window taking the focus is not leaving, nor the box or its window being
  // hidden; nor is any move while a check of that window runs or its message is open.
  static bool Sale(const QWidget *caja, const QEvent *e);

  // Runs `comprobar` as leaving `caja` does, for a box that checks itself (a numeric box) or a
  // key that leaves a box before it acts (Tab or Enter taken by the window, F9). Answers whether
  // the box was let go. With `avisar` false a refusal says nothing and leaves the focus where it
  // is.
  static bool Comprobar(QWidget *caja, const std::function<void()> &comprobar, bool avisar = true);

  // Gives `destino` the focus as a key that leaves the focused box for it does (F9 going to
  // "Registrar"); false when that box refused to be left: it keeps the focus, has said why, and
  // what the key does next must not happen.
  static bool Ir(QWidget *destino);

  // Makes sure a press on another page's tab is leaving the focused box (see
  // TCajaQueSeComprueba); a watch does it itself.
  static void VigilarPestanas();

  // Whether a check of `caja`'s window runs, or its message is open, now.
  static bool EnCurso(const QWidget *caja);

  // Marks `boton` as the one that cancels its window (a dialog's "Cancelar"): the focus going to
  // it never runs a box's check, so that cancelling is never refused by what a box holds. It
  // takes the focus of a click even where Tab alone reaches it otherwise: a click on a control
  // that takes none gives it to the nearest enclosing widget that does, which inside the main
  // window's area is the window's frame, and leaving a box for the frame is checked.
  static void Cancela(QWidget *boton);
  // Whether the focus going to `destino` cancels its window.
  static bool HaciaCancelar(const QWidget *destino);

  // After a refusal brought about by a click (`e`'s reason), the click itself goes nowhere: the
  // control under the pointer (a grid's cell through its viewport, a button, a drop-down) does not
  // get its press, only the box `caja` keeps the focus.
  static void RechazarClic(QWidget *caja, const QEvent *e);

 protected:
  bool eventFilter(QObject *objeto, QEvent *e) override;

 private:
  friend class TPestanasVigiladas;
  TSalidaCaja(QWidget *caja, Comprobacion comprobar, const QList<QWidget *> &sinAviso);
  // Runs the check as the focus going to `destino` does; answers whether the box was let go.
  bool Dejar(QWidget *destino);
  QWidget *caja_;
  Comprobacion comprobar_;
  QList<QPointer<QWidget>> sinAviso_;
};
