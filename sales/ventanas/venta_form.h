#pragma once
// The window of the desk sales documents (invoice, return, quote, delivery note): the customer,
// warehouse, vendor and order boxes, the lines typed into the item grid, the item bar with the
// line operations, and the registration. Every box and cell is a view of the document and its
// lines: what is typed goes into them when the box or cell is left, and the window is rebuilt
// from the document after anything that can change several things. The window owns its
// document: closing the window frees both.
//
//   auto doc = std::make_unique<TFacturaVenta>();
//   AbrirVentaForm(QStringLiteral("mnFacturaVenta"), std::move(doc), mainWindow);
#include <QStringList>
#include <functional>
#include <memory>

#include "core/base/menu_comandos.h"
#include "documents/ventanas/ventana_documento.h"
#include "sales/ventanas/dialogos_venta.h"

class QComboBox;
class QLineEdit;
class TCajaCifra;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolButton;
class TInventarioItemVenta;
class TMenuPlantillas;
class TVentas;

class TVentaForm : public TVentanaDocumento {
  Q_OBJECT
 public:
  explicit TVentaForm(std::unique_ptr<TVentas> documento, QWidget *parent = nullptr);
  ~TVentaForm() override;

  TVentas *Documento = nullptr;
  // True while a registration started here runs: a second F9 or "&Pendiente" does nothing.
  bool Registrando = false;
  // Where the focus goes back after the window is rebuilt.
  QWidget *ControlPreferido = nullptr;
  // The codes of the recently used templates, one per entry of the templates menu.
  QStringList PlantillasFrecuentes;
  // The window's caption (the menu item's title when opened from the menu).
  QString Titulo;

  // What the documents that stand on this window plug in.
  // The payment step between the checks and the save; false stops the registration. Without it
  // the document is saved as it is.
  std::function<bool(TVentas &)> PedirFormaPago;
  // F8: loads stored documents into this one; true when something was loaded.
  std::function<bool(TVentas &)> Cargar;
  // "Otras...": a template code chosen by the person (empty when none).
  std::function<QString(TVentas &)> ElegirPlantilla;
  // Prints the last saved document again, to the screen or straight to the printer.
  std::function<void(TVentas &, bool porImpresora)> Reimprimir;
  // The window's title from the document (its number and customer); without it, Titulo.
  std::function<QString(TVentas &)> Caption;

  // Header.
  QLineEdit *EIDCliente, *ENombreCliente, *EOrdenCompra;
  QToolButton *BuscarClienteBtn;
  QComboBox *cbDepositos, *lpVendedor;
  QPushButton *ClienteBtn;
  // Item bar.
  QPushButton *DetalladoBtn, *DepositoItemBtn, *SerialesItemBtn, *DetallesBtn, *EliminarItemBtn, *CargarBtn;
  QToolButton *PlantillaBtn;
  QMenu *MenuPlantillas;
  QAction *SepPlantillas, *Otras;
  // The recently used templates and their lookup, once ConectarMenuPlantillas put them in.
  TMenuPlantillas *Plantillas = nullptr;
  TCajaCifra *ETotalItems;
  // Tool bar.
  QPushButton *AyudaBtn, *PendienteBtn, *RegistrarBtn, *CerrarBtn;
  QToolButton *ReimprimirDocumentoBtn;
  QMenu *ReimprimirOptions;
  QStatusBar *BarraEstado;

  void MostrarDocumento();
  // The templates menu of the document's recently used templates ("control.ini") and the lookup
  // of the stored ones, in place of the bare "Otras..." entry.
  void ConectarMenuPlantillas();
  // The vendor list, from the document's vendor table once it is open.
  void LlenarVendedores();
  void MostrarTotalesLinea();
  void MostrarTotal();
  // The line of grid row `fila` (rows from 1), or none.
  TInventarioItemVenta *LineaDeFilaGrid(int fila) const;

  // The customer and vendor boxes' checks on leaving: a refusal raises (see TSalidaCaja).
  void EIDClienteExit();
  void IDClienteBrowseClick();
  void lpVendedorEnter();
  void lpVendedorExit();
  // A code typed in the vendor box, shown as its vendor's name once no other code goes on from it.
  void VendedorTecleado(const QString &texto);
  void ClienteBtnClick();
  void RegistrarBtnClick();
  void PendienteBtnClick();
  void ReimprimirDocumentoBtnClick(bool porImpresora);
  void DetalladoBtnClick();
  void DepositoItemBtnClick();
  void SerialesItemBtnClick();
  void DetallesBtnClick();
  void EliminarItemBtnClick();
  void CargarBtnClick();
  void OtrasClick();
  void ConsultarPrecioClick();
  void ItemsGridEnter();
  void ItemsGridExit();

 protected:
  bool Ocupada() const override;
  bool ConLineas() const override;
  void closeEvent(QCloseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *objeto, QEvent *e) override;

 private:
  // Runs an operation of the document or a line and shows what it raises; false when it failed.
  bool Hacer(const std::function<void()> &operacion);
  void CrearRejilla();
  void CrearBotones();
  QString Celda(int linea, int columna) const;
  void EscribirFila(int fila);
  void EscribirFilas();
  void VaciarFila(int fila);
  bool TieneLineas() const;
  // Commits the cell being left; false when the cursor must stay. `saleDeFila` when the move
  // leaves the row.
  bool AplicarCelda(int columna, int fila, bool saleDeFila);
  void ItemsGridSelectCell(int columna, int fila, bool &puede);
  void ItemsGridNewRow(int nuevaFila, bool &acepta);
  void ItemsGridRowEnter(int fila);
  void EnfocarRejilla();
  void MostrarCaption();
  // After a template was loaded: the window shows it with the cursor on its last line.
  void MostrarPlantillaCargada();
  bool Registrar(bool pendiente);
  void DespuesDeRegistrar();
  TInterfazVentasVentanas interfaz_;
  std::unique_ptr<TVentas> documento_;
  int filaDestino_ = 0;
  bool clienteModificado_ = false;
  bool celdaRechazada_ = false;
  // The window is going: the focus its boxes lose on the way is no leaving of them.
  bool cerrando_ = false;
};

// Opens the window of `documento` as the menu item `item` ("mnFacturaVenta") does: the item's
// right and the working month are checked first (message 1088 for another month), then the
// document's tables are opened and a new document begins. False, with the document freed, when
// the window did not open. `ventana` gets the window.
// `preparar` plugs the document's own steps into the window before it is first shown.
bool AbrirVentaForm(const QString &item, std::unique_ptr<TVentas> documento, QWidget *principal,
                    TVentaForm **ventana = nullptr, const std::function<void(TVentaForm &)> &preparar = {});

// The menu command of a sales document window: `crear` makes the document when the item runs,
// `preparar` plugs the document's own steps into its window (the payment dialog, the loading,
// the reprint) before it is first shown.
TComandoMenu ComandoVenta(const QString &item, std::function<std::unique_ptr<TVentas>()> crear,
                          std::function<void(TVentaForm &)> preparar = {});
