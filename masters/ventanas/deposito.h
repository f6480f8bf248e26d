#pragma once
// "Seleccionar Depósito": the choice among the five warehouses, with their availability (a
// document line short of stock) or with their names only (the point of sale).
//
//   TSeleccionarDepositoForm f;
//   f.LlenarConExistencias(existencias, 5);   // or f.LlenarDepositos();
//   f.PreseleccionarDeposito(linea.Deposito);
//   if (f.exec() == QDialog::Accepted) linea.Deposito = f.DepositoSeleccionado();
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <array>

class TSeleccionarDepositoForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSeleccionarDepositoForm(QWidget *owner = nullptr);
  // Warehouses 1 to `cuantos` with "Existencia" (index 0 of `existencias` is the total).
  void LlenarConExistencias(const std::array<double, 6> &existencias, int cuantos);
  void LlenarDepositos();
  void PreseleccionarDeposito(int n);
  // 1 to 5; 0 when none is selected.
  int DepositoSeleccionado() const;
  // The texts of the items, in order.
  QStringList Elementos() const;

  QGroupBox *rgDepositos;
  QPushButton *SeleccionarBtn;

  // The name of warehouse n in "control.ini" ("<no definido>" when it has none).
  static QString NombreDeposito(int n);

 protected:
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  void Limpiar();
  void Agregar(const QString &texto);
  QButtonGroup *grupo_;
};
