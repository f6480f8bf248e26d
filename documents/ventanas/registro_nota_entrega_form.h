#pragma once
// "Registro de Nota de Entrega": registers a delivery note (sales or purchases). It shows the
// note's totals by the option mask and its emission date (which the note keeps: the box takes
// nothing typed), lets the note text be fixed, and collects the copies and the preview choice. The rules are the object's (documents/registro_nota_entrega.h);
// the dialog shows them and copies the boxes back.
//
//   TRegistroNotaEntregaForm f(ventana);
//   f.SECopias->setValue(documento.Copias);  f.chVisualizarImpresion->setChecked(...);
//   f.MostrarDesglose(0x2106F, desglose);
//   if (f.exec() == QDialog::Accepted) { f.ObtenerDesglose(desglose); ...SECopias... }
//
// A document that prepared its registration in a TRegistroNotaEntrega hands it to
// MostrarRegistroNotaEntrega, which shows it and, when registered, gives back the note,
// copies and preview typed.
#include <QDialog>
#include <cstdint>

#include "documents/registro_nota_entrega.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TCajaFecha;
class TCustomNumEdit;

class TRegistroNotaEntregaForm : public QDialog {
  Q_OBJECT

 public:
  explicit TRegistroNotaEntregaForm(QWidget *owner = nullptr);

  TRegistroNotaEntrega Reglas;
  void MostrarDesglose(std::uint32_t opciones, const TDesgloseOperacion &desglose);
  void ObtenerDesglose(TDesgloseOperacion &desglose);
  // The boxes into Reglas (date, note, copies, preview).
  void Leer();

  QLabel *lbPrimerDescuento, *lbTotalItems, *lbTotalNeto, *lbImpuesto, *lbTotalSinDerechoACredito, *lbTotalOperacion,
      *lbEmision, *lbNota;
  TCustomNumEdit *EPrimerDescuento, *EPorcPrimerDescuento, *ETotalItems, *ETotalNeto, *EImpuesto, *EPorcImpuesto,
      *ETotalSinDerechoACredito, *ETotalOperacion;
  TCajaFecha *EEmision;
  QLineEdit *ENota;
  QCheckBox *chVisualizarImpresion;
  QSpinBox *SECopias;
  QPushButton *RegistrarBtn, *CancelarBtn;

 protected:
  void keyPressEvent(QKeyEvent *e) override;

 private:
  // "F9 · Registrar": the boxes into Reglas and the dialog accepted, unless the date box refuses.
  void Registrar();
};

// Shows the registration `r` was prepared with (its mask and breakdown, copies, preview) over
// `padre`; true when registered, with what the person typed back in `r`. Esc leaves `r` as it was.
bool MostrarRegistroNotaEntrega(TRegistroNotaEntrega &r, QWidget *padre);
