#pragma once
// The one window of the purchase documents (invoice, return, order, delivery note): provider,
// the provider's document number, warehouse, the lines in the item grid (code, description,
// quantity, cost, subtotal), and the registration, the pending save, loading another document,
// the reprint and closing. Every action goes to the document; the window shows what it holds.
// The window owns its document: closing the window frees both.
//
// What differs between the four documents and is not in TCompras is given to the window as
// functions (each has a default that fits the invoice and the order):
//   PedirFormaPago   what comes between Validar and Registrar (the payment dialog);
//   NumeroEntrada    the number box left (raises ETarsel to keep the cursor there);
//   Titulo           the caption;
//   Cargar           "Cargar · F8" (no default: the button stays disabled);
//   Reimprimir       "Re&imprimir" (no default: the button stays disabled);
//   Iniciar          what a new document starts with, at the opening and after each save (the
//                    return chooses its source); false closes the window (no default).
#include <QPointer>
#include <functional>

#include "documents/ventanas/ventana_documento.h"
#include "purchases/compras.h"

class QComboBox;
class QLineEdit;
class TCajaCifra;
class QMenu;
class QPushButton;
class QToolButton;
class TInterfazComprasVentanas;

class TCompraForm : public TVentanaDocumento {
  Q_OBJECT
 public:
  explicit TCompraForm(TCompras *compras, QWidget *parent = nullptr);
  ~TCompraForm() override;

  TCompras *Compras;
  bool Registrando = false;

  std::function<bool(TCompras &)> PedirFormaPago;
  std::function<void(TCompras &, const QString &)> NumeroEntrada;
  std::function<QString(const TCompras &)> Titulo;
  std::function<bool(TCompras &)> Cargar;
  // `porPantalla`: preview; otherwise one copy to the printer.
  std::function<void(TCompras &, bool porPantalla)> Reimprimir;
  std::function<bool(TCompras &)> Iniciar;
  // Whether the number box is shown (not for the order, which draws its number) and whether it
  // takes a number (the invoice's and the delivery note's are the provider's own).
  bool NumeroVisible = true;
  bool NumeroEditable = true;
  // Whether the provider and warehouse boxes take a value (not a return's: they are its source's).
  bool ProveedorEditable = true;

  QLineEdit *EIDProveedor, *EDocumento;
  TCajaCifra *ETotalItems;
  QToolButton *IDBrowse;
  QComboBox *cbDepositos;
  QPushButton *SerialesItemBtn, *DepositoItemBtn, *EliminarItemBtn, *PreciosBtn, *CargarBtn;
  QPushButton *AyudaBtn, *ReimprimirDocumentoBtn, *PendienteBtn, *RegistrarBtn, *CerrarBtn;
  QMenu *ReimprimirOptions;

  void MostrarDocumento();
  void ActualizarTotales();

  // Handlers, as the keys and buttons run them.
  // The header boxes' checks on leaving (`destino` is where the focus went); a refusal raises.
  void EIDProveedorExit(QWidget *destino);
  void IDBrowseClick();
  void EDocumentoExit(QWidget *destino);
  void cbDepositosClick();
  void ItemsGridEnter();
  void ItemsGridExit();
  void SerialesItemBtnClick();
  void DepositoItemBtnClick();
  void EliminarItemBtnClick();
  void PreciosBtnClick();
  void CargarBtnClick();
  void RegistrarBtnClick();
  void PendienteBtnClick();
  void ReimprimirDocumentoBtnClick(bool porPantalla);
  // Applies the typed cell (column, row) as leaving it does; false when the cursor must stay.
  bool AplicarCelda(int columna, int fila, bool cambiaFila);

 protected:
  bool Ocupada() const override;
  bool ConLineas() const override;
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *objeto, QEvent *e) override;

 private:
  // Parts of the constructor.
  void CrearEncabezado(), CrearRejilla(), CrearBotones(), ReglasRejilla();
  TInventarioItemCompra *LineaDeFilaGrid(int fila) const;
  void EscribirFila(int fila);
  void EscribirFilas();
  void NuevaFilaConLinea(int fila);
  void QuitarUltimaFila();
  void IrA(int columna, int fila);
  void DespuesDeGrabar();
  void ColocarBotones();
  TInterfazComprasVentanas *interfaz_;
  bool proveedorModificado_ = false;
};

// The menu's run of a purchase document: its tables in the data folder, then its window (in the
// main window's document area when there is one), which takes the document over. False when a
// table cannot be opened (the caller frees the document then).
bool AbrirCompraForm(TCompras *documento, TCompraForm **ventana = nullptr);

// The menu's command for the item `item` ("mnFacturaCompra"): the user's right to the item and
// the working month are checked first (1088 or 1089 for another month), then the window opens as
// AbrirCompraForm does, with `preparar` setting its document-specific functions before the
// document is shown. False when it does not open; the document is then still the caller's. A
// window whose Iniciar refuses closes at once and takes the document with it (true, *ventana null).
bool AbrirDocumentoCompra(const QString &item, TCompras *documento,
                          const std::function<void(TCompraForm &)> &preparar = {}, TCompraForm **ventana = nullptr);
