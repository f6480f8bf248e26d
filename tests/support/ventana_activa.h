#pragma once
// Typing into a window as a person does: only once the window system has made it the active
// window and the box has the keyboard. Offscreen both come at once; on a real desktop the window
// manager gives the focus a moment after the window is shown, and keys sent before reach nobody
// (or the window below), and a box given the focus in an inactive window never sees it leave.
#include <QPoint>
#include <QSize>
#include <QString>

class QWidget;

namespace tarsel_test {

// How long a window test waits for what it needs (a window shown or active, a dialog up, a box
// with the keyboard): what it waits for comes at once on an idle machine and seconds later on a
// loaded one, so the deadline only ends a test that would otherwise hang.
inline constexpr int kPlazoVentanaMs = 30000;

// Waits until the events already queued when it is called have been handled, and those they
// queued in turn (a queued call, a posted event, a deferred delete), as a marker queued behind
// them comes through, twice. A key or click sent through the test is handled at once, and what it
// sets going is queued: once this returns, anything that would follow it has followed, with no
// fixed wait on a loaded machine. Answers whether the marker came within kPlazoVentanaMs.
[[nodiscard]] bool EventosAtendidos();

// Whether a window system with a window manager runs the test: offscreen none gives a window the
// focus back once a dialog over it closes. A test that needs that says so and is skipped without.
[[nodiscard]] bool HayGestorDeVentanas();

// Shows the window `w` is in, asks for it to be the active one and waits until it is (at most
// kPlazoVentanaMs); answers whether it is.
[[nodiscard]] bool ActivarVentana(QWidget *w);

// Gives the keyboard to `caja` once its window is active, as a click does, and waits until the
// box has it: the box that had it is left first, with its own checks. Answers whether it has it.
[[nodiscard]] bool EnfocarCaja(QWidget *caja);

// Types `texto` into `caja` over what it holds (Ctrl+A first), once it has the keyboard; a box
// that cannot get it is a failure of the test, and nothing is typed anywhere else.
void TeclearSobre(QWidget *caja, const QString &texto);

// Types `texto` at the cursor of `caja`, once it has the keyboard.
void TeclearEn(QWidget *caja, const QString &texto);

// Types `teclas` as the keyboard does, through the window system: each key goes to whatever box
// has the keyboard when it comes, so a key that moved the focus sends the next one elsewhere, as
// for a person. '\b' is Backspace, '\t' Tab, '\n' Enter; with `teclado`, digits, "/" and Enter
// come from the numeric keypad. A key with no active window to take it is a failure of the test.
void TeclasDelTeclado(const QString &teclas, bool teclado = false);

// A left click at `punto` of `w` (its middle when not given) as the window system gives it: to
// whatever widget lies there (a grid's viewport, a combo's line box, a tab bar), with the focus
// the click brings.
void Clic(QWidget *w, QPoint punto = QPoint(-1, -1));

// The same click as a person gives it: the button comes up only once the message (or list) its
// press brought up is open, while it still is, where the window system drops it.
void ClicLento(QWidget *w, QPoint punto = QPoint(-1, -1));

// A window that fills its screen (the till, maximized) laid out as on a screen of `pantalla`
// instead of the machine's: it is held at that size (its frame left aside), maximized or not, and
// the test waits until the window system has given it. Answers whether it has it.
[[nodiscard]] bool PantallaSupuesta(QWidget *ventana, QSize pantalla);

}  // namespace tarsel_test
