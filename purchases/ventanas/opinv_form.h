#pragma once
// The window "Operaciones de Inventario": the header (reason, authorised by, date held in the
// working month, warehouse), the lines in the item grid, notes, and the registration. The
// window owns its document: closing the window frees both.
#include <QPointer>

#include "documents/ventanas/ventana_documento.h"
#include "masters/ventanas/inventarioitem_ventanas.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TCajaCifra;
class TCajaFecha;
class QPushButton;
class QSpinBox;
class TItemsOpInv;
class TOperacionesInventario;

class TOpInvForm : public TVentanaDocumento {
  Q_OBJECT
 public:
  explicit TOpInvForm(TOperacionesInventario *documento, QWidget *parent = nullptr);
  ~TOpInvForm() override;

  TOperacionesInventario *Documento;
  bool LineasValidas = false;
  int FilaError = 0, ColumnaError = 0;

  QLineEdit *EDescripcion, *EAutorizado, *ENotas;
  TCajaFecha *EEmision;
  QComboBox *cbDepositos;
  TCajaCifra *ETotal;
  QCheckBox *chVisualizarImpresion;
  QSpinBox *SECopias;
  QPushButton *SerialesBtn, *AgregarItemBtn, *EliminarItemBtn, *DepositoBtn, *RegistrarBtn, *CerrarBtn, *AyudaBtn;

  // The date typed is kept in the working month ("Cierre"/"MT"); true when it was moved there.
  bool EEmisionExit();
  void cbDepositosClick();
  void AgregarItemBtnClick();
  void EliminarItemBtnClick();
  void DepositoBtnClick();
  void RegistrarBtnClick();
  // The check made when the grid is left: the last row must hold a line with a product and its
  // serials.
  void ItemsGridExit();
  void ItemsGridEnter();
  void LimpiarEncabezado();
  void LimpiarLineas();
  // Applies a typed cell of row `fila`, as leaving it does; false when the cursor must stay.
  bool AplicarCelda(int columna, int fila);

 protected:
  bool Ocupada() const override;
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *objeto, QEvent *e) override;

 private:
  // Parts of the constructor.
  void ReglasRejilla();
  TItemsOpInv *LineaDeFilaGrid(int fila) const;
  // Rewrites the rows from the lines, with the marker of the rows that hold one.
  void EscribirFilas();
  void MostrarDepositoDe(int fila);
  void QuitarFila(int fila);
  void NuevaFilaConLinea(int fila);
  void MostrarTotal();
  TInterfazItemVentanas interfaz_;
  QWidget *panelNotas_ = nullptr;
  bool registrando_ = false;
};

// The menu's run: the document's tables, the window (in the main window's document area when
// there is one) and its printing. False when a table cannot be opened.
bool AbrirOperacionesInventario(TOperacionesInventario *documento, TOpInvForm **ventana = nullptr);
