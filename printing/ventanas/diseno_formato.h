#pragma once
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

// "Diseño de formatos TARSEL®": the choice of one of the eleven document print formats to
// redesign.
class TDisenoFormato : public QDialog {
  Q_OBJECT

 public:
  explicit TDisenoFormato(QWidget *owner = nullptr);

  // Shows the dialog; answers the chosen format's catalogue id and sets `codigo` to its code,
  // or answers -1 with `codigo` empty when none was chosen.
  static int SeleccionarFormato(QString &codigo);

  // The header ids in the order the list shows them.
  static const QList<int> &IdsEnOrden();

  QLabel *Image1;
  QLabel *Label1;
  QLabel *Label2;
  QListWidget *Lista;
  QPushButton *DisenarBtn;
  QPushButton *SalirBtn;

 protected:
  void keyPressEvent(QKeyEvent *e) override;

 private slots:
  void ListaDblClick();
};
