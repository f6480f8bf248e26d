#pragma once
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "platform/report/report.h"
#include "printing/campo_sistema.h"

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
