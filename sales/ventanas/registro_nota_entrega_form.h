#pragma once
// "Registro de Nota de Entrega": registers a delivery note (sales or purchases). It shows the
// note's totals by the option mask, lets the emission date and the note be fixed, and collects
// the copies and the preview choice. The rules are the object's (sales/registro_nota_entrega.h);
// the dialog shows them and copies the boxes back.
//
//   TRegistroNotaEntregaForm f(ventana);
//   f.SECopias->setValue(documento.Copias);  f.chVisualizarImpresion->setChecked(...);
//   f.MostrarDesglose(0x2106F, desglose);
//   if (f.exec() == QDialog::Accepted) { f.ObtenerDesglose(desglose); ...SECopias... }
#include <QDialog>
#include <cstdint>

#include "sales/registro_nota_entrega.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TCustomNumEdit;
class TNotaEntregaVenta;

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
  QDateEdit *EEmision;
  QLineEdit *ENota;
  QCheckBox *chVisualizarImpresion;
  QSpinBox *SECopias;
  QPushButton *RegistrarBtn, *CancelarBtn;

 protected:
  void keyPressEvent(QKeyEvent *e) override;
};

// The registration of a sales delivery note through the dialog (the note's DialogoRegistro).
void ConectarRegistroNotaEntrega(TNotaEntregaVenta &nota, QWidget *padre);
