#pragma once
#include <QDialog>
#include <QPageLayout>
#include <QPageSize>

class QComboBox;
class QPrinter;
class QRadioButton;

// "Configurar Impresoras": the printer set-up of the program. It chooses the printer, the paper
// and the orientation; copies and pages belong to each print, not here.
class TConfigurarImpresorasForm : public QDialog {
  Q_OBJECT
 public:
  // Starts from what `impresora` holds (its printer, paper and orientation).
  explicit TConfigurarImpresorasForm(const QPrinter &impresora, QWidget *parent = nullptr);

  QString Impresora() const;
  QPageSize Papel() const;
  QPageLayout::Orientation Orientacion() const;
  // Puts the choice into `impresora`.
  void Aplicar(QPrinter &impresora) const;

  QComboBox *cbImpresora, *cbPapel;
  QRadioButton *rbVertical, *rbHorizontal;

 private:
  void LlenarPapeles(const QPageSize &actual);
};

// Shows the set-up on `impresora`; answers true when it was accepted and applied.
bool ConfigurarImpresora(QPrinter &impresora, QWidget *parent = nullptr);
