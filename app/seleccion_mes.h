#pragma once
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// "Meses anteriores": lists the closed months found in the history folder by their readable
// names and answers the folder of the chosen one.
class TSelecMesConsultForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSelecMesConsultForm(QWidget *parent = nullptr);

  QListWidget *Lista = nullptr;
  QPushButton *SeleccionarBtn = nullptr;
  QPushButton *CancelarBtn = nullptr;
  QStringList Rutas;           // the folder of each list entry, in the same order
  QString RutaSeleccionada;    // empty until a month is chosen

  int exec() override;

 private:
  void SeleccionarBtnClick();
};

// Runs the dialog; the chosen month's folder, or empty when cancelled or nothing was found.
QString SeleccionarMesHistorico();
