#pragma once
// While a window inside the main window has the focus, its own keys win over the menu's. Qt finds
// both a document window's action and the menu's for a key they share (Ctrl+F1 is the desk
// invoice's price checker and the menu's "Acerca de...") and fires neither; this filter, installed
// on the application by the main window, hands such a key to the focused window's action alone.
#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QWidget;

// The same holds for the Alt letters a window's buttons, captions and pages mark: a letter that
// no box of the window took for itself, and that the main window's menus also mark, is the
// window's while it has the focus.
class TTeclasDeVentana : public QObject {
 public:
  explicit TTeclasDeVentana(QObject *parent = nullptr) : QObject(parent) {}
  // What of `ventana` answers to the Alt letter of `evento` (Alt held, Shift or not, neither Ctrl
  // nor Meta; a letter or a digit): an enabled button shown in the window itself (a button named
  // "AyudaBtn" only when no other has the letter), else a caption whose box is enabled (the box
  // it names), else an enabled page of a tab bar; nullptr when nothing does. `pagina` gets the
  // page's index.
  static QObject *DuenoDeLetra(QWidget *ventana, const QKeyEvent &evento, int &pagina);
  // The one way an Alt letter of a window is taken: on the override event of the key, when
  // something of `ventana` answers to it (DuenoDeLetra), the override is accepted (the main
  // window's menus do not get the letter) and the key press that follows, on whichever box has
  // the focus, is not typed but acts: the button gets the focus (the box being left takes its
  // value first) and is pressed, the caption's box gets the keyboard, the page is shown.
  // `letra` keeps the one letter that may wait at a time. True when the override was taken.
  static bool TomarLetra(QWidget *ventana, QEvent *e, QPointer<QObject> &letra);
  // The enabled action of `foco`'s window (the widgets from `foco` up to, not including, its
  // top-level window) that the key of `evento` triggers; nullptr when there is none.
  static QAction *AccionPropia(QWidget *foco, const QKeyEvent &evento);
  // Whether another enabled action of `foco`'s top-level window answers to the same key.
  static bool Compartida(QAction *propia, QWidget *foco, const QKeyEvent &evento);

 protected:
  bool eventFilter(QObject *objeto, QEvent *evento) override;

 private:
  // The letter whose override was taken; its key press comes next.
  QPointer<QObject> letra_;
};
