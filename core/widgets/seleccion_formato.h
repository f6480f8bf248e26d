#pragma once
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QStringList>

// The print-format choice: the names of a document's formats as radio buttons.
class TSelFmtImpForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSelFmtImpForm(QWidget *owner = nullptr);
  void FijarFormatos(const QStringList &nombres, int seleccion);
  int Seleccion() const;

  QGroupBox *rgFormatos;
  QButtonGroup *Botones;
  QPushButton *SeleccionarBtn;
  QPushButton *CancelarBtn;
  QPushButton *AyudaBtn;

 protected:
  void showEvent(QShowEvent *e) override;
};

// Shows the dialog with `nombres`, `seleccion` (from 0) chosen and `titulo` as caption;
// answers the chosen position from 0, or -1 when cancelled or nothing is chosen. A position
// past the last name chooses the first.
int SeleccionarFormatoImpresion(const QStringList &nombres, int seleccion, const QString &titulo);
