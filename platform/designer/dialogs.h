#pragma once
// The designer's own dialogs: one property dialog per element kind, the band dialog, the
// data-set dialog and the new-report assistant. Each edits the designer's report through one
// undoable change and answers whether something changed.
#include <QDialog>
#include <QStringList>

#include "platform/report/report.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace dsg {

class Designer;

// The property dialog of a control of any kind (system fields included), or the band dialog.
bool EditElement(Designer &designer, rpt::Component *element, QWidget *parent = nullptr);

// The frame of the selected controls (taken from the first of them).
bool EditFrames(Designer &designer, QWidget *parent = nullptr);

// The data sets of the report: tables of the data folder (those not hidden), their index, a
// master data set with the fields that link to it, and which one the report walks.
bool EditDataSets(Designer &designer, QWidget *parent = nullptr);

// "Nueva definición de reporte": title, a table, its fields and an optional grouping field give
// a listing. Answers false (nothing changed) when cancelled.
class NewReportAssistant : public QDialog {
  Q_OBJECT
 public:
  NewReportAssistant(const QString &folder, const QStringList &hidden, QWidget *parent = nullptr);
  QLineEdit *Titulo;
  QComboBox *Tabla;
  QListWidget *Campos;  // checkable
  QComboBox *Agrupar;   // "" (none) and the fields
  QCheckBox *Apaisado;
  // Builds the listing into `report` (cleared first).
  void Construir(rpt::Report &report) const;

 private:
  void CambioTabla();
  QString folder_;
};

// Runs the assistant on the designer: a confirmed assistant replaces the report and marks it
// modified; a cancelled one leaves everything as it was.
bool RunNewReportAssistant(Designer &designer, QWidget *parent = nullptr);

}  // namespace dsg
