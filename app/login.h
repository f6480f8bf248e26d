#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
class TUsuario;
namespace plat { class Table; }

// "Bienvenido...": the login window. It opens its own copy of the users table and lends it to
// the user object while the name and password are checked.
class TLoginForm : public QDialog {
  Q_OBJECT
 public:
  explicit TLoginForm(QWidget *parent = nullptr);
  ~TLoginForm() override;

  // Opens "TBSISSEG" in the data folder; false (after the open's own message) when it cannot.
  bool AbrirTabla();
  // Under the splash window, with its left edge and width, while the splash is up.
  void ColocarBajoPresentacion();

  TUsuario *Usuario = nullptr;
  QLineEdit *EUserName = nullptr;
  QLineEdit *EPassword = nullptr;
  QPushButton *EntrarBtn = nullptr;
  QPushButton *SalirBtn = nullptr;
  plat::Table *ttUsuarios = nullptr;

  void EntrarBtnClick();

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
};

// The login of the run: the login window when the users table has rows, "Sin Usuario" with
// every right when it is empty. False when the user left the login window (or the run must
// end); true with nobody logged in when the users table cannot be opened.
bool IniciarSesion(TUsuario &usuario);
