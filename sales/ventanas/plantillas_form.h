#pragma once
// The window "Plantillas": a template's code (F12 looks one up), its name, its lines (code,
// description, quantity, price, total) and sums; "Registrar · F9" saves it, "&Eliminar" deletes
// a stored one, "Plantilla" appends the lines of another template. The window owns its
// template: closing the window frees both.
#include <QPointer>

#include "documents/ventanas/ventana_documento.h"
#include "masters/ventanas/inventarioitem_ventanas.h"

class QLineEdit;
class TCajaCifra;
class QMenu;
class QPushButton;
class QToolButton;
class TInventarioItemPlantilla;
class TMenuPlantillas;
class TPlantillas;

class TPlantillasForm : public TVentanaDocumento {
  Q_OBJECT
 public:
  explicit TPlantillasForm(QWidget *parent = nullptr);
  ~TPlantillasForm() override;

  TPlantillas *Plantilla = nullptr;
  TMenuPlantillas *PlantillasFrecuentes = nullptr;

  QLineEdit *EIDPlantilla, *ENombre;
  QToolButton *BuscarBtn;
  TCajaCifra *ETotalSinImpuesto, *EImpuesto, *ETotalConImpuesto;
  QPushButton *EliminarItemBtn, *PlantillaBtn, *NuevoBtn, *EliminarBtn, *RegistrarBtn, *CerrarBtn;
  QMenu *MenuPlantillas;

  // Binds the template (the window then owns it) and builds the recent templates menu.
  void AsignarPlantilla(TPlantillas *plantilla);
  // The whole window from the template.
  void MostrarPlantilla();
  void ActualizarFilaActual();
  void ActualizarTotales();

  void EIDPlantillaButtonClick();
  void EIDPlantillaExit();
  void ENombreExit();
  void ItemsGridEnter();
  void ItemsGridExit();
  void EliminarItemBtnClick();
  void RegistrarBtnClick();
  void EliminarBtnClick();

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *objeto, QEvent *e) override;

 private:
  // The window's parts: the template's code and name, the lines, the sums, the buttons and keys.
  void CrearEncabezado();
  void CrearRejilla();
  void CrearTotales();
  void CrearBotones();
  TInventarioItemPlantilla *LineaDeFilaGrid(int fila) const;
  void EscribirFila(int fila);
  void NuevaFilaConLinea(int fila);
  void QuitarUltimaFila();
  // Leaving cell (columna, fila) for (c, r): the typed text goes to the line; false keeps the
  // cursor in the cell.
  bool SalirDeCelda(int columna, int fila, int c, int r);
  bool AsignarPrecioCelda(int fila, const QString &texto);
  void LlenarPrecios(int fila);
  void MoverCursor(int c, int r);
  TInterfazItemVentanas interfaz_;
  bool registrando_ = false;
};

// The menu's run: the template's tables, then its window (in the main window's document area
// when there is one) with an empty template and the cursor in the code box. False when a table
// cannot be opened (the person was told).
bool AbrirPlantillas(TPlantillas *plantilla, TPlantillasForm **ventana = nullptr);
