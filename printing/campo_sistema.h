#pragma once
// The company-data fields of layouts and the system-field property dialog.
//
// A system-data element (rpt::SysData) prints its Text followed by its value; for the kinds
// qrsNameRegister..qrsFax the value is the company's item of that kind, read through
// DatoEmpresa. ValoresEmpresa() is what every print path gives its report for that.
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include "platform/report/report.h"

// The company item a kind prints ("Nombre", "R.I.F.", ...); empty for the engine's own kinds.
QString ClaveDatoEmpresa(rpt::SysDataType tipo);
// The company's values for the report's company-data elements.
rpt::CompanyValue ValoresEmpresa();

// The thirteen kinds in the order of the dialog's list and of the designer's property panel,
// with their texts.
QStringList TextosCampoSistema();
rpt::SysDataType TipoCampoSistema(int posicion);  // list position -> kind
int PosicionCampoSistema(rpt::SysDataType tipo);  // kind -> list position

// "Campo del sistema": edits a system-data element's text, kind, auto size, transparency,
// alignment, font and colour.
class TSysDataPropertyForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSysDataPropertyForm(QWidget *owner = nullptr);
  // Shows the element's values; "Aceptar" applies them.
  void Mostrar(const rpt::SysData &elemento);
  void Aplicar(rpt::SysData &elemento) const;

  QLineEdit *TextEdit;
  QComboBox *DataFieldComboBox;
  QCheckBox *AutoSizeCheckbox;
  QCheckBox *TransparentCheckBox;
  QComboBox *AlignmentComboBox;
  QPushButton *FuenteBtn;
  QPushButton *ColorBtn;
  QPushButton *AceptarBtn;
  QPushButton *CancelarBtn;

 private:
  rpt::Font fuente_;
  QColor color_;
};

// Opens the dialog on the element; true when it was accepted (and the element changed).
bool EditarCampoSistema(rpt::SysData &elemento, QWidget *owner = nullptr);
