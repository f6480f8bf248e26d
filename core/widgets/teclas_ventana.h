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
  // What of `ventana` answers to the Alt letter of `evento`: a button, a caption (the box it
  // names) or a page; nullptr when nothing does. `pagina` gets the page's index.
  static QObject *DuenoDeLetra(QWidget *ventana, const QKeyEvent &evento, int &pagina);
  // The enabled action of `foco`'s window (the widgets from `foco` up to, not including, its
  // top-level window) that the key of `evento` triggers; nullptr when there is none.
  static QAction *AccionPropia(QWidget *foco, const QKeyEvent &evento);
  // Whether another enabled action of `foco`'s top-level window answers to the same key.
  static bool Compartida(QAction *propia, QWidget *foco, const QKeyEvent &evento);

 protected:
  bool eventFilter(QObject *objeto, QEvent *evento) override;

 private:
  // The owner of the letter whose override was taken; its key press comes next.
  QPointer<QObject> letra_;
  int paginaLetra_ = -1;
  int teclaLetra_ = 0;
};
