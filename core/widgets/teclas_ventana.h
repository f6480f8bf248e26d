#pragma once
// While a window inside the main window has the focus, its own keys win over the menu's. Qt finds
// both a document window's action and the menu's for a key they share (Ctrl+F1 is the desk
// invoice's price checker and the menu's "Acerca de...") and fires neither; this filter, installed
// on the application by the main window, hands such a key to the focused window's action alone.
#include <QObject>

class QAction;
class QKeyEvent;
class QWidget;

class TTeclasDeVentana : public QObject {
 public:
  explicit TTeclasDeVentana(QObject *parent = nullptr) : QObject(parent) {}
  // The enabled action of `foco`'s window (the widgets from `foco` up to, not including, its
  // top-level window) that the key of `evento` triggers; nullptr when there is none.
  static QAction *AccionPropia(QWidget *foco, const QKeyEvent &evento);
  // Whether another enabled action of `foco`'s top-level window answers to the same key.
  static bool Compartida(QAction *propia, QWidget *foco, const QKeyEvent &evento);

 protected:
  bool eventFilter(QObject *objeto, QEvent *evento) override;
};
