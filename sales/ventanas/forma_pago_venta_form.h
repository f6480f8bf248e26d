#pragma once
// "Forma de Pago" of the desk sales documents: shows the document's totals, lets the document
// discount and the freight be changed, splits the total to pay into cash, cheque, card,
// retention and credit, fixes the emission and due dates and the note, and collects the print
// options. The rules are the object's (sales/forma_pago_venta.h); the dialog copies the boxes
// into it and back.
//
//   TFormaDePagoForm f(ventana);
//   f.Reglas.MaximosDiasDeCredito = 30;  f.Reglas.Copias = 2;  ...
//   f.Preparar(0x37FEF, documento.FormaPago, desglose);
//   if (f.exec() == QDialog::Accepted) ...f.Reglas.ObtenerFormaPago(...)...
#include <QApplication>
#include <QDialog>
#include <cstdint>
#include <functional>

#include "sales/forma_pago_venta.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFont;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TCajaFecha;
class TCustomNumEdit;
class TFacturaVenta;
class TRxCalcEdit;

class TFormaDePagoForm : public QDialog {
  Q_OBJECT

 public:
  explicit TFormaDePagoForm(QWidget *owner = nullptr);
  ~TFormaDePagoForm() override;

  TFormaPagoVenta Reglas;
  // Shows the rows of the mask with the records' figures; the print options and the credit
  // days are taken from Reglas as the caller left them.
  void Preparar(std::uint32_t opciones, const TFormaPago &pago, const TDesgloseOperacion &desglose);
  // The rules already prepared by their owner, shown as they stand.
  void Mostrar();
  bool Aceptado() const { return Reglas.Aceptado; }

  TCustomNumEdit *EPrimerDescuento, *EPorcPrimerDescuento, *ETotalItems, *ETotalNeto, *EImpuesto, *EPorcImpuesto,
      *ETotalOperacion, *EVuelto;
  // What a return takes back of what was granted on its source: shown, never typed; its row is
  // there only when there is something granted to take back.
  TCustomNumEdit *EDctoProntoPago;
  TRxCalcEdit *ESegundoDescuento, *EPorcSegundoDescuento, *EFlete, *EPorcFlete, *EEfectivo, *ECheque, *ETarjeta,
      *ERetencion, *ECredito;
  QLineEdit *ENumeroCheque, *ENumeroTarjeta, *EDocumentoDevolucion, *ENota;
  QComboBox *cbTarjeta;
  QSpinBox *seDiasDeVencimiento, *SECopias, *SENotaEntrega, *SEReciboCaja;
  TCajaFecha *EVence, *EEmision;
  QCheckBox *chVisualizarImpresion, *chImprimirNotaEntrega, *chImprimirReciboCaja;
  QPushButton *RegistrarBtn, *CancelarBtn, *FormatoBtn;

  // What the buttons and the boxes do, callable from tests.
  void RegistrarBtnClick();
  void FormatoBtnClick();

 protected:
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *objeto, QEvent *evento) override;

 private:
  // Parts of the constructor.
  void CrearBotones(QBoxLayout *principal);
  void CrearMarco(QBoxLayout *principal, const QFont &grande);
  void ConectarCajas();
  void Leer();
  // The rules' figures into the boxes, all but `enEdicion`, the box being typed into (none while
  // a box is being left: the focus has moved on, but nothing has been typed where it went).
  void Escribir(const QWidget *enEdicion);
  void Escribir() { Escribir(QApplication::focusWidget()); }
  void Entrada(QWidget *caja);
  void Salida(QWidget *caja);
  void Enfocar(TCampoPagoVenta campo);
  bool escribiendo_ = false;
};

// What the sales window calls on F9: the payment dialog opens on the invoice's totals (the
// document discount applied first), and when the payment is accepted the drawer opens and the
// invoice is saved and printed. True when saved; false when the dialog was cancelled (nothing
// saved, nothing told); ETarsel 1039 when the save failed (the reason was told first).
bool PedirFormaPagoVenta(QWidget *padre, TFacturaVenta &documento);
// The payment step of any desk sales document: this dialog on the rules the document prepared,
// modal over `padre`; true when the payment was accepted.
std::function<bool(TFormaPagoVenta &)> DialogoFormaPagoVenta(QWidget *padre);
// Puts this dialog in as the invoice's payment step: every registration of `documento` from now
// on asks for its payment here, after the document discount is applied.
void ConectarFormaPagoVenta(QWidget *padre, TFacturaVenta &documento);
