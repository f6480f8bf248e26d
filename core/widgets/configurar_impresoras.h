#pragma once
#include <QDialog>
#include <QPageLayout>
#include <QPageSize>

#include "core/base/contexto.h"

class QComboBox;
class QRadioButton;

// "Configurar Impresoras": the printer set-up of the program. It chooses the printer, the paper
// and the orientation that become the program's current printer for the rest of the run (every
// print that names no printer of its own goes there); copies and pages belong to each print.
class TConfigurarImpresorasForm : public QDialog {
  Q_OBJECT
 public:
  // Starts from `actual` (a printer no longer listed, or none, starts on the default one).
  explicit TConfigurarImpresorasForm(const TImpresoraActual &actual, QWidget *parent = nullptr);

  QString Impresora() const;
  QPageSize Papel() const;
  QPageLayout::Orientation Orientacion() const;
  // The choice as the run's current printer.
  TImpresoraActual Eleccion() const;

  QComboBox *cbImpresora, *cbPapel;
  QRadioButton *rbVertical, *rbHorizontal;

 private:
  void LlenarPapeles(const QPageSize &actual);
};

// Shows the set-up on the program's current printer; when it is accepted the choice becomes the
// current printer and the answer is true.
bool ConfigurarImpresora(QWidget *parent = nullptr);
