#pragma once
// "Control de Caja": the window in which a user records money put into (F3) or taken out of
// (F2) the cash register. The movement's split is asked through the payment dialog in its
// cash-register layout; the movement object (sales/control_caja.h) numbers and writes it.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
class TCajaFecha;
class TControlCaja;
class TRxCalcEdit;

class TControlCajaForm : public QDialog {
  Q_OBJECT

 public:
  // The window drives `caja`, whose tables are open.
  explicit TControlCajaForm(TControlCaja *caja, QWidget *parent = nullptr);
  ~TControlCajaForm() override;

  TControlCaja *Caja() const { return caja_; }
  void HabilitarRegistro(bool valor);

  QPushButton *RetiroDineroBtn, *IngresoDineroBtn, *RegistrarBtn, *AyudaBtn, *CerrarBtn;
  QGroupBox *Grupo;
  QComboBox *EDescripcion;
  TCajaFecha *EFecha;
  TRxCalcEdit *EMonto;
  QSpinBox *ECopias;

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  void done(int r) override;

 private:
  void ElegirMovimiento(QPushButton *boton);
  void Registrar();

  TControlCaja *caja_;
};

// Opens the window for `usuario` (the logged-in user when empty or unknown), modally; answers
// false when a table could not be opened (after its message).
bool AbrirControlCaja(const QString &usuario, QWidget *parent = nullptr);
