#pragma once
#include <QDialog>
#include <QPointer>

class QHBoxLayout;
class QPushButton;
class QToolButton;

// The "..." button beside a box that opens the box's lookup. It is reached with the mouse or F12
// only: Tab and Enter go from the box straight to the next box, so a key typed after Enter
// never lands on the button.
QToolButton *CrearBotonBusqueda(QWidget *padre);

// Enables a maintenance form's "RegistrarBtn" and "EliminarBtn" by the logged-in user's rights.
void AplicarDerechosBotones(QWidget *form, bool registroExistente);

// What every maintenance window repeats: the button row ("Registrar · F9", "Eliminar · F6",
// "&Cerrar", "&Ayuda"), its function keys (F9 saves, F6 deletes, F12 looks up from the focused
// box, Esc closes, Enter clicks the focused button or moves to the next box), the help file,
// the buttons enabled by the user's rights, and the placement on the screen. A master window
// derives from it, builds its boxes, calls CrearFilaBotones and connects Registrar/Eliminar.
class TFormulario : public QDialog {
  Q_OBJECT
 public:
  explicit TFormulario(QWidget *parent = nullptr);

  QPushButton *RegistrarBtn = nullptr, *EliminarBtn = nullptr, *CerrarBtn = nullptr,
              *AyudaBtn = nullptr;

  // The window's help context; 0 finds the page of the window's own class in the manual.
  int ContextoAyuda = 0;
  // Opens the manual beside the program at this window's page (a box says why when it cannot).
  void MostrarAyuda();

 protected:
  // The button row, right-aligned; Cerrar closes the window and Ayuda opens the help.
  QHBoxLayout *CrearFilaBotones();
  // "RegistrarBtn" and "EliminarBtn" by the user's rights for a new or a stored record.
  void AplicarDerechos(bool registroExistente) { AplicarDerechosBotones(this, registroExistente); }
  // Centred on the screen the window is on.
  void CentrarEnPantalla();
  // F12 on a box: the window's lookup for that box (nothing by default).
  virtual void BuscarDesde(QWidget *caja);

  void keyPressEvent(QKeyEvent *event) override;
  // Alt and a letter of one of this window's buttons, captions or pages is theirs, before the
  // main menu's (TTeclasDeVentana::TomarLetra).
  bool event(QEvent *e) override;

 private:
  QPointer<QObject> letra_;
};
