#pragma once
// The serial-number windows. TSerialesForm takes the serials of one product (a simple line,
// one part of a composite line, or the opening stock of a product) and checks each one as it
// is typed; TSolicitarSerComp lists the serialised parts of a composite line and opens the
// serial window of the part chosen with Enter.
//
// Calling order of TSerialesForm:
//   TSerialesForm f;
//   f.Seriales = &lista; f.CodigoProducto = ...; f.TablaSeriales = ...; ... (the inputs)
//   f.AsignarModo(modo);
//   f.setWindowTitle(titulo);
//   f.CargarSeriales();
//   f.CantidadRequerida = cantidad;  (and f.CantidadLibre)
//   if (f.exec() == QDialog::Accepted) ... lista and f.CantidadRequerida hold the result
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "core/widgets/rejilla_edicion.h"
#include "masters/inventarioitem.h"
#include "platform/data/data.h"

class TSerialesForm : public QDialog, public TDatosSeriales {
  Q_OBJECT

 public:
  explicit TSerialesForm(QWidget *owner = nullptr);
  void AsignarModo(int modo);
  void CargarSeriales();
  // Checks the serial of the current row; the failing rule's message is shown.
  bool ValidarSerial();
  // The grid's column, in order.
  QStringList Columna() const;

  QLabel *lbTitulo;
  QLabel *lbProducto;
  TEditStringGrid *Grid;
  QPushButton *AceptarBtn;
  QPushButton *EliminarBtn;
  QPushButton *CancelarBtn;

  void AceptarBtnClick();
  void EliminarBtnClick();
  void GridEditButtonClick();

 protected:
  bool eventFilter(QObject *o, QEvent *e) override;
  void showEvent(QShowEvent *e) override;

 private:
  void GridSelectCell(int ACol, int ARow, bool &CanSelect);
  void GridNewRow(int NewRow, bool &AcceptNewRow);
  bool FilaVacia(int fila) const;
  bool PuedeDejarFila(int destino);
  void CerrarConSeriales(bool quitarVacios);
  void QuitarUltimaFilaVacia();
  bool Candidatos(plat::Table *&tabla, QStringList &titulos);
  bool reordenando_ = false;
};

class TSolicitarSerComp : public QDialog {
  Q_OBJECT

 public:
  explicit TSolicitarSerComp(QWidget *owner = nullptr);
  // Builds the window for a composite line, shows it and answers whether it closed with OK.
  static bool Ejecutar(TInventarioItem &item);
  void CargarPartes(TInventarioItem &item);
  // The serial window of the part in the selected row.
  void CapturarParte();

  QLabel *lbInstrucciones;
  QTableWidget *G;
  QPushButton *RegistrarBtn;
  QPushButton *AyudaBtn;
  QPushButton *CerrarBtn;
  plat::Table TIBuscar;

 protected:
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  TInventarioItem *item_ = nullptr;
};
