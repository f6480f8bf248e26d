#pragma once
#include <QDialog>
#include <QList>

#include "utilities/propiedades.h"

class QLineEdit;
class QListWidget;
class QSpinBox;

// "Propiedades generales": the company's data, tax and discounts, copies per document and the
// text-mode emulations offered, on four pages. "Aceptar" checks and writes them all; a value
// that cannot be written is shown and the dialog stays open.
class TPropiedadesForm : public QDialog {
  Q_OBJECT
 public:
  TPropiedadesForm(QString control, QWidget *padre = nullptr);
  void accept() override;

  QList<QLineEdit *> EEmpresa;
  QLineEdit *EImpuesto;
  QLineEdit *EMinimo[3];
  QLineEdit *EPorcentaje[3];
  QList<QSpinBox *> ECopias;
  QListWidget *LEmulaciones;

 private:
  TPropiedadesGenerales Leer() const;
  QString control_;
  TPropiedadesGenerales propiedades_;
};
