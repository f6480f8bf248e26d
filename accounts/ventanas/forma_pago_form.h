#pragma once
// "Forma de Pago": splits an amount to pay into cash, cheque, card and retention, with the
// prompt-payment discount and the change. Three layouts: a customer payment (all rows), a
// provider payment (OcultarTarjetaYVendedor) and a cash-register movement (ModoCaja). With an
// account object it reads the amount from it and writes the payment back on acceptance;
// without one the caller sets MontoBruto/MontoTotal and reads ObtenerFormaPago.
//
//   TFormaPagoForm f(ventana);
//   f.ModoCaja();
//   f.MontoBruto = f.MontoTotal = 50;
//   if (f.exec() == QDialog::Accepted) pago = f.ObtenerFormaPago();
#include <QDialog>

#include "core/base/tipos.h"
#include "accounts/forma_pago.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TCuentas;
class TCXP;
class TCustomNumEdit;
class TRxCalcEdit;

class TFormaPagoForm : public QDialog {
  Q_OBJECT

 public:
  explicit TFormaPagoForm(QWidget *owner = nullptr);
  ~TFormaPagoForm() override;

  TCuentas *Cuenta = nullptr;
  double PorcRetencion = 0;
  double MontoBruto = 0;
  double MontoTotal = 0;
  bool Aceptado = false;
  bool ConTarjeta() const { return calculo_.Modo == TModoFormaPago::Completo; }
  bool EnModoCaja() const { return calculo_.Modo == TModoFormaPago::Caja; }

  void OcultarTarjetaYVendedor();
  void ModoCaja();
  TFormaPago ObtenerFormaPago() const { return calculo_.Obtener(); }
  const TCalculoFormaPago &Calculo() const { return calculo_; }

  TCustomNumEdit *ETotalBruto, *ETotalOperacion, *EVuelto;  // shown only
  TRxCalcEdit *EDctoPPago, *EPorcDctoPPago, *EEfectivo, *ECheque, *ETarjeta, *ERetencion;
  QLineEdit *ENumeroCheque, *ENumeroTarjeta;
  QComboBox *cbTarjeta, *cbVendedor;
  QLabel *lbTarjeta, *lbNumeroTarjeta, *lbTipo, *lbRetencion, *lbVendedor, *lbVuelto;
  QFrame *Bevel2;
  QPushButton *AceptarBtn, *CancelarBtn;

 protected:
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *objeto, QEvent *evento) override;
  void done(int r) override;

 private:
  void Activar();
  void Mostrar();
  void Leer(TRxCalcEdit *caja);
  void EntradaPago(TRxCalcEdit *caja);
  void SalidaCheque();
  void SalidaTarjeta();
  void Aceptar();
  void LlenarVendedores();
  void CambioVendedor();

  TCalculoFormaPago calculo_;
  bool marcaCheque_ = false, marcaTarjeta_ = false;
  bool dctoModificado_ = false, porcModificado_ = false;
};

// The payment of a receivables or payables operation asked through the dialog (the payables
// layout for a provider account): true when it was accepted and written into the account.
bool PedirFormaPagoCuenta(TCuentas &cuenta, QWidget *owner);
