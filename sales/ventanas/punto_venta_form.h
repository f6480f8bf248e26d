#pragma once
// "Facturación en Punto de Venta": the till's keyboard screen over a TPuntodeVenta. Products go
// into a grid where a code and Tab (or Enter) already open the next row; the function keys reach
// every action; the payment is taken on the second page of the same window; the customer display
// follows every line, the total, the change and the opening and closing of the till.
//
//   auto *doc = new TPuntodeVenta(principal);
//   if (!EjecutarPuntoVenta(doc, principal)) delete doc;   // MDI child of the main window
//   EjecutarPuntoVentaIndependiente();                      // the run's only window
//
// The window frees its document when it is destroyed. Its tool bar (which items show, their
// order, the side it stands on) is kept per user in "control.ini", section "BarraPuntoVenta "
// and the user's code.
//
// The window stands on the document window base (its grid, its closing within the main
// window's document area, its Alt letters, its title read again when the cashier comes back);
// the tool bar, which moves to any side, stands in a frame of its own over the rest. Its parts
// are in files of their own: punto_venta_barra.cpp (the tool bar and its actions),
// punto_venta_rejilla.cpp (the grid and its line rules),
// punto_venta_teclas.cpp (the keys), punto_venta_pantalla.cpp (the amount panel and the
// customer display), punto_venta_pago.cpp (the payment page over TFormaPagoVenta, and the
// registration).
#include <QMainWindow>
#include <QPointer>
#include <optional>
#include <QStringList>

#include "documents/ventanas/ventana_documento.h"
#include "sales/forma_pago_venta.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolBar;
class QPushButton;
class TCajaFecha;
class QWidget;
class TCustomNumEdit;
class TEditStringGrid;
class TInventarioItemVenta;
class TMenuPlantillas;
class TPuntodeVenta;
class TRxCalcEdit;
class TInterfazPuntoVenta;

class TPuntoDeVentaForm : public TVentanaDocumento {
  Q_OBJECT

 public:
  explicit TPuntoDeVentaForm(QWidget *parent = nullptr);
  ~TPuntoDeVentaForm() override;

  // Binds the document (and fills the templates menu); the window frees it when destroyed.
  void AsignarDocumento(TPuntodeVenta *documento);
  // The whole screen again from the document.
  void ActualizarPantalla();
  QPointer<TPuntodeVenta> Documento;

  // ---- Tool bar, header, pages.
  // The frame the tool bar moves in (to any of its sides) around the rest of the till.
  QMainWindow *Marco;
  Qt::ToolBarArea toolBarArea(QToolBar *barra) const { return Marco->toolBarArea(barra); }
  void addToolBar(Qt::ToolBarArea lado, QToolBar *barra) { Marco->addToolBar(lado, barra); }
  QToolBar *BarraPuntoDeVenta;
  QAction *DetalleBtn, *VendedorBtn, *ClienteBtn, *CantidadBtn, *PrecioBtn, *DescuentoLineaBtn, *EliminarItemBtn,
      *DetalladoBtn, *DepositoBtn, *SerialesItemBtn, *CargarBtn, *PlantillaBtn, *PendienteBtn, *RegistrarBtn,
      *MenuControlCaja, *ReimprimirBtn;
  QList<QAction *> ItemsBarra() const;
  // Whether the bar shows the item; the items it does not show still answer their keys.
  bool EnBarra(QAction *a) const;
  QString SeccionBarra;  // "BarraPuntoVenta " + the user's code
  void GuardarBarra() const;
  void CargarBarra();
  // "Configurar Barra de Herramientas...": which items show and their order.
  void ConfigurarBarra();
  QMenu *PantallaPuntoVenta, *MenuPlantillas;
  TMenuPlantillas *Plantillas = nullptr;

  QLabel *Mensajes, *lbHora, *TextoMonto, *Monto;
  QStackedWidget *Paginas;
  TEditStringGrid *ItemsGrid;
  TCustomNumEdit *EPrimerDescuento, *EPorcPrimerDescuento, *ETotalItems, *ETotalNeto, *EImpuesto, *EPorcImpuesto,
      *ETotalOperacion;
  TRxCalcEdit *ESegundoDescuento, *EPorcSegundoDescuento, *EFlete, *EPorcFlete, *EEfectivo, *ECheque, *ETarjeta,
      *ECredito, *ERetencion;
  QLineEdit *ENumeroCheque, *ENumeroTarjeta, *ENota;
  QComboBox *cbTarjeta;
  TCajaFecha *EVence;
  QWidget *PanelCredito, *PanelRetencion;
  QSpinBox *SECopias;
  QPushButton *FormatoImpresionBtn, *AyudaBtn, *BitBtn2, *RegresarBtn;

  // The payment page's figures and rules: the boxes show it, and what is typed goes into it.
  TFormaPagoVenta Pago;

  // ---- State.
  bool ItemsValidos = false;
  int FilaPendiente = 1, ColumnaPendiente = 1;
  int ColumnaSolicitada = -1;
  bool Registrando = false;
  bool Disponible = true;

  // ---- Actions (also what the keys run).
  void RegistrarBtnClick();
  void PendienteBtnClick();
  void Regresar(bool conEsc);
  void PrepararPago();
  void RecalcularPago();
  double MontoRestante(double x) const;
  void ActualizarDisplay();
  void ActualizarFilaActual();
  void SolicitarColumna(int columna);
  void EliminarItemBtnClick();
  void DetalladoBtnClick();
  void ClienteBtnClick();
  void VendedorBtnClick();
  void FormatoImpresionBtnClick();
  void ItemsGridExit();

 protected:
  bool eventFilter(QObject *objeto, QEvent *evento) override;
  bool Ocupada() const override;
  bool ConLineas() const override;
  void closeEvent(QCloseEvent *e) override;
  void showEvent(QShowEvent *e) override;

 private:
  bool cajaAnunciada_ = false;  // the display was told the till is open
  bool cajaCerrada_ = false;    // the display was told the till is closed: it hears no more
  // The customer display as this window writes it: nothing once the till has closed. A line
  // with its total is not written again while the display still shows it (the line just left,
  // then the same line above the new row); any other text the window writes forgets it.
  void Display(const QString &linea1, const QString &linea2);
  void DisplayItem(const QString &descripcion, double total, double monto);
  struct TItemMostrado {
    QString descripcion;
    double total = 0, monto = 0;
  };
  std::optional<TItemMostrado> itemMostrado_;
  // The amount panel shows the change just given (not the total): the cashier's next key in the
  // grid brings the total back, and nothing else writes over it meanwhile.
  bool vueltoEnPanel_ = false;
  // The panel and the display with the sale's total `total`, already worked out.
  void MostrarTotal(double total);
  // The window's parts, built by the constructor.
  void CrearBarra();
  QWidget *CrearCabecera(QWidget *padre);
  void CrearRejilla();
  void CrearPaginaPago();
  // The payment boxes into `p`, and `Pago` into the boxes.
  void LeerPagos(TFormaPagoVenta &p) const;
  void MostrarPago();
  TInventarioItemVenta *LineaDeFila(int fila) const;
  bool FilaConProducto(int fila) const;
  void EscribirFila(int fila, int desde = 1);
  void NuevaFila();
  void QuitarFila(int fila);
  void MoverCursor(int c, int r);
  bool ChequeoLinea(int fila);
  bool EntrarColumna(int c);
  bool SalirDeCelda(int columna, int fila, int c, int r);
  void NuevaFilaGrid(bool &acepta);
  bool TeclaVentana(QKeyEvent *k);
  void TeclaGrid(QKeyEvent *k, bool &consumida);
  void RestaurarPanel();
  void SiguienteVenta();
  void AlinearLineas();
  void EntrarPago(QWidget *caja);
  void SalirPago(QWidget *caja);
  void EnfocarGrid();
  void InstalarFiltro(QWidget *w);
  bool EnPago() const;
  void MostrarEnBarra(QAction *a);
  void OrdenarBarra(const QStringList &visibles);
  QTimer *reloj_;
  TInterfazPuntoVenta *interfaz_;
  bool regresandoFoco_ = false;
};

// The menu's run: the document's tables, a new sale with the user's default customer, vendor
// and warehouse, the window in the main window's document area (or alone, when there is none).
// False when the sale could not be started (the document stays with the caller).
bool EjecutarPuntoVenta(TPuntodeVenta *documento, QWidget *principal);
// The run of the command line's "PV": the point of sale is the only window; the run's loop
// ends when it is closed. Answers the loop's result.
int EjecutarPuntoVentaIndependiente();
// Plugs "Punto de Venta" into the main window's menu.
void RegistrarPuntoVenta();
