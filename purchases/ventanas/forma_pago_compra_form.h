#pragma once
// "Forma de Pago" of the purchase documents: the totals breakdown and the split of the amount to
// pay, the rows shown by the caller's mask and stacked without gaps. The figures and checks live
// in TFormaDePagoCompra; this window shows them and hands it each box the person leaves.
//
//   TFormaDePagoCompraForm f(ventana);
//   f.MaximosDiasDeCredito = 30;
//   f.Preparar(MascaraFormaPagoCompra(compra), pago, desglose);
//   f.exec();
//   if (f.Aceptado) { pago = f.ObtenerFormaPago(); f.ObtenerDesglose(desglose); }
#include <QDialog>
#include <cstdint>
#include <functional>
#include <utility>

#include "purchases/forma_pago_compra.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TCajaFecha;
class TCompras;
class TCurrencyEdit;
class TCustomNumEdit;
class TRxCalcEdit;

class TFormaDePagoCompraForm : public QDialog {
  Q_OBJECT

 public:
  explicit TFormaDePagoCompraForm(QWidget *owner = nullptr);
  ~TFormaDePagoCompraForm() override;

  int MaximosDiasDeCredito = 0;
  double PorcRetencion = 0;  // a fraction of the total
  QString IDProveedor;
  bool Aceptado = false;
  // A return receipt number already booked for the provider (the purchase return sets it).
  std::function<bool(const QString &numero)> ReciboExiste;

  void Preparar(std::uint32_t opciones, const TFormaPago &pago, const TDesgloseOperacion &desglose);
  TFormaPago ObtenerFormaPago() const { return calculo_.ObtenerFormaPago(); }
  void ObtenerDesglose(TDesgloseOperacion &desglose) const { calculo_.ObtenerDesglose(desglose); }
  const TFormaDePagoCompra &Calculo() const { return calculo_; }
  // The most a purchase return takes back of each part: what its source has left of it (F9 refuses
  // more, 2570 / 2571).
  void FijarMaximoEfectivo(double v);
  void FijarMaximoCheque(double v);
  void FijarMaximoCredito(double v);
  void FijarMaximoRetencion(double v);
  // A return's least discount and most freight (its share of its source's).
  void FijarDesgloseDevuelto(double minimoDescuento, double maximoFlete);
  // The document moves no money: registered without payment rows.
  void FijarSinCobro(bool v) { calculo_.SinCobro = v; }
  // The document proposed every part (a return): the retention stays as proposed.
  void FijarPartesPropuestas(bool v) { calculo_.PartesPropuestas = v; }
  // The document's rule for the retention of another total (TFormaDePagoCompra::RetencionDeTotal).
  void FijarRetencionDeTotal(std::function<double(double)> regla) { calculo_.RetencionDeTotal = std::move(regla); }

  TCustomNumEdit *EPrimerDescuento, *EPorcPrimerDescuento, *ETotalItems, *EPorcImpuesto, *ETotalSinDerechoACredito,
      *ETotalOperacion, *EVuelto;
  // What a return takes back of what the provider granted on its source: shown, never typed; its
  // row is there only when there is something granted to take back.
  TCustomNumEdit *EDctoProntoPago;
  TRxCalcEdit *ESegundoDescuento, *EPorcSegundoDescuento, *EFlete, *EPorcFlete, *ETotalNeto, *EImpuesto;
  TRxCalcEdit *EEfectivo, *ECheque, *ETarjeta, *ERetencion, *ECredito;
  QLineEdit *ENumeroCheque, *ENumeroTarjeta, *EDocumentoDevolucion, *ENota;
  QComboBox *cbTarjeta;
  QSpinBox *seDiasDeVencimiento, *SECopias, *SENotaEntrega, *SEReciboCaja;
  TCajaFecha *EVence, *EEmision;
  QCheckBox *chVisualizarImpresion, *chImprimirNotaEntrega, *chImprimirReciboCaja;
  QFrame *Marco;
  QPushButton *RegistrarBtn, *CancelarBtn, *FormatoImpresionBtn;

  void RegistrarBtnClick();

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *objeto, QEvent *evento) override;
  void showEvent(QShowEvent *e) override;

 private:
  // Parts of the constructor.
  void ConectarCajas();
  struct TFila {
    std::uint32_t bit;
    QList<QWidget *> controles;  // the caption first
    bool derecha;
    int alto;                    // in rows
  };
  void Colocar();
  bool Muestra(const TFila &f) const;
  // Captions end before the boxes they would otherwise lie over.
  void RecortarTitulos();
  void Mostrar();
  void Leer(TRxCalcEdit *caja);
  void Entrada(QWidget *caja);
  void SalidaBreakdown(TRxCalcEdit *caja);
  void SalidaCheque();
  void SalidaTarjeta();
  void SalidaCredito();
  // The due date's check on leaving for `destino`: a refusal raises (TSalidaCaja).
  void SalidaVence(QWidget *destino);
  void SalidaEmision();
  // A box left towards a disabled companion: back to it and on, so the companion is skipped.
  void Rebotar(QWidget *caja, bool &marca, const QList<QWidget *> &companeros);
  QList<TFila> filas_;
  TFormaDePagoCompra calculo_;
  bool mostrando_ = false;
};

// The dialog over a document's figures, as any purchase document asks it: the rows of
// `opciones`, the provider's credit days and retention fraction, the tax rate (a percent) the
// base is taxed at, the copies and the preview. True when accepted, with `pago`, `desglose` (its
// other fields kept), `copias` and `preliminar` as agreed; nothing changes otherwise. `ajustar`
// sets the dialog up further before it is prepared (the purchase return's maxima and checks).
bool MostrarFormaPagoCompra(std::uint32_t opciones, int maximosDiasDeCredito, double porcRetencion, double porcImpuesto,
                            int &copias, bool &preliminar, TFormaPago &pago, TDesgloseOperacion &desglose,
                            QWidget *owner, const std::function<void(TFormaDePagoCompraForm &)> &ajustar = {});

// What the purchase invoice and order ask before their save: the dialog over the document's
// totals and payment, with the document's copies; on acceptance the document takes it all
// (AplicarFormaPagoCompra) and the answer is true.
bool PedirFormaPagoCompra(TCompras &compra, QWidget *owner);
