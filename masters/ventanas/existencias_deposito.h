#pragma once
// "Depositos, Existencias y Ubicación.": a product's stock, retail units and shelf location in
// each of the five warehouses. A new product's opening figures are typed here (the product
// window then takes their sums); an existing product's are read-only and must add up to its
// totals before the dialog closes with "Cerrar · F9".
//
//   TFDeposito d(ventana);
//   d.Producto = &producto; d.SoloLectura = producto.Modificar();
//   d.CantidadEsperada = ...; d.UnidadesEsperadas = ...; d.CantidadDetallado = ...;
//   d.Existencias = producto.Depositos;
//   d.MostrarExistencias();
//   d.exec();
//   producto.Depositos = d.Existencias;      // whatever the answer
#include <QDialog>

#include "core/base/tipos.h"

class QPushButton;
class TEditStringGrid;
class TMntInv;

class TFDeposito : public QDialog {
  Q_OBJECT
 public:
  explicit TFDeposito(QWidget *owner = nullptr);

  TMntInv *Producto = nullptr;
  bool SoloLectura = false;
  double CantidadEsperada = 0;
  double UnidadesEsperadas = 0;
  double CantidadDetallado = 0;
  TDepositos Existencias;

  TEditStringGrid *Grid;
  QPushButton *CerrarBtn;
  QPushButton *SerialesBtn;

  void MostrarExistencias();
  // Reads the grid back into Existencias; false (with the cell selected) at a cell that is not
  // a number.
  bool LeerExistencias();
  // The serials' window for the stock the grid holds.
  void SerialesBtnClick();
  // The number of serials the grid's stock asks for.
  double SerialesRequeridos() const;
  // Closes with OK when the figures may be taken ("Cerrar · F9", F9, the close box).
  void Cerrar();

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *o, QEvent *e) override;
  void closeEvent(QCloseEvent *e) override;

 private:
  bool cerrando_ = false;
};
