/*
 * Sales document window: a header of customer, vendor, order and deposit boxes over an editable
 * grid of product lines, with bars of buttons and function keys. The document owns the data; cells
 * and boxes are painted from it, and what is typed goes back through its assign methods when a
 * cell or box is left. Customer and vendor come before the lines, and a line is checked before the
 * cursor leaves its row. Registering saves the document and starts a new one in the same window,
 * or closes it. Calls that may fail mostly go through Hacer, which turns exceptions into a message
 * and false.
 */
#include "sales/ventanas/venta_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/evaluador.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "core/widgets/salida_caja.h"
#include "core/widgets/largo_caja.h"
#include "core/widgets/ventana_mdi.h"
#include "masters/ventanas/deposito.h"
#include "sales/ventanas/menu_plantillas.h"
#include "sales/ventas.h"
#include "platform/screen/application.h"

namespace {

// Grid column numbers. The order matters: the style and width arrays of CrearRejilla are indexed
// by it, and loops and comparisons such as c >= cVentaPrecio or cVentaCantidad to cVentaTotal rely
// on it.
enum : int {
  cVentaMarca = 0, cVentaCodigo = 1, cVentaDescripcion = 2, cVentaCantidad = 3, cVentaUnidad = 4, cVentaPrecio = 5,
  cVentaDescuento = 6, cVentaTotal = 7
};

// The pattern of a quantity or price being edited: up to six decimals in view.
const QString kPatronEdicion = QStringLiteral("#,##0.0#####");

// Bar buttons take no focus, so a click leaves the cursor on its grid row and the handler acts on
// that row. Without auto-default, Enter does not press them either.
QPushButton *BotonBarra(const QString &texto, const char *nombre, QWidget *padre) {
  auto *b = new QPushButton(texto, padre);
  b->setObjectName(QString::fromLatin1(nombre));
  b->setFocusPolicy(Qt::NoFocus);
  b->setAutoDefault(false);
  return b;
}

// Tells whether a widget can take the focus now: a disabled one counts as not visible, and so does
// null.
bool Visible(QWidget *w) { return w && w->isVisible() && w->isEnabled(); }

// The number a document's title shows after its "#" (digits only); empty when it shows none.
QString NumeroDelTitulo(const QString &titulo) {
  const qsizetype i = titulo.indexOf(QLatin1Char('#'));
  if (i < 0) return {};
  // For "Venta #0012 A" the mark is at 6 and j stops at 11, so four characters from position 7 are
  // returned: "0012".
  qsizetype j = i + 1;
  while (j < titulo.size() && titulo.at(j).isDigit()) ++j;
  return titulo.mid(i + 1, j - i - 1);
}

// A typed amount: the evaluator's value, or the number shown in the cell with its separators.
// An expression the evaluator cannot read is told here and raised again as already told.
double ValorCelda(const QString &texto) {
  QString t = texto.trimmed();
  if (t.isEmpty()) return 0;
  double x = 0;
  try {
    // Commas are taken as thousands separators: "1,250.50" is evaluated as "1250.50". The range
    // check below still gets the text as it was typed.
    x = EvaluarExpresion(QString(t).remove(QLatin1Char(',')));
  } catch (const ETarsel &e) {
    MostrarError(e.Texto());
    // EAbort tells AplicarCelda that the value was refused and the message already shown, so it
    // restores the cell without a second one.
    throw EAbort();
  }
  ComprobarMontoCelda(t, x);
  return x;
}

}  // namespace

TVentaForm::TVentaForm(std::unique_ptr<TVentas> documento, QWidget *parent)
    : TVentanaDocumento(parent), documento_(std::move(documento)) {
  // Documento is the working pointer used everywhere; documento_ is the owner. Both must point to
  // the same object until the destructor.
  Documento = documento_.get();
  setObjectName(QStringLiteral("VentaForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  move(5, 5);
  // Gives the document its way back to this window. The constructor accepts a null document, which
  // is why many handlers test Documento first.
  if (Documento) Documento->Interfaz = &interfaz_;

  EIDCliente = new QLineEdit;
  EIDCliente->setObjectName(QStringLiteral("EIDCliente"));
  LimitarCaracteres(EIDCliente, 10);
  BuscarClienteBtn = new QToolButton;
  BuscarClienteBtn->setText(QStringLiteral("..."));
  BuscarClienteBtn->setFocusPolicy(Qt::NoFocus);
  auto *cliente = new QWidget;
  auto *lc = new QHBoxLayout(cliente);
  lc->setContentsMargins(0, 0, 0, 0);
  lc->setSpacing(1);
  lc->addWidget(EIDCliente);
  lc->addWidget(BuscarClienteBtn);
  ENombreCliente = new QLineEdit;
  ENombreCliente->setObjectName(QStringLiteral("ENombreCliente"));
  LimitarCaracteres(ENombreCliente, 50);  // the header's "Nombre Cliente", as the customer's own name
  cbDepositos = new QComboBox;
  cbDepositos->setObjectName(QStringLiteral("cbDepositos"));
  // Deposits are numbered from 1 and the box from 0, so index i stands for deposit i + 1; the same
  // shift is undone wherever the box is set from the document.
  for (int n = 1; n <= 5; ++n) cbDepositos->addItem(TSeleccionarDepositoForm::NombreDeposito(n));
  lpVendedor = new QComboBox;
  lpVendedor->setObjectName(QStringLiteral("lpVendedor"));
  lpVendedor->setEditable(true);
  // The box is editable so that a code can be typed, but typed text must not become a new vendor
  // in the list.
  lpVendedor->setInsertPolicy(QComboBox::NoInsert);
  lpVendedor->lineEdit()->setPlaceholderText(QStringLiteral("<Seleccione el vendedor>"));
  lpVendedor->setMinimumWidth(180);
  EOrdenCompra = new QLineEdit;
  EOrdenCompra->setObjectName(QStringLiteral("EOrdenCompra"));
  LimitarCaracteres(EOrdenCompra, 20);
  ClienteBtn = BotonBarra(QStringLiteral("Cambiar · F3"), "ClienteBtn", this);
  AgregarCampo(QStringLiteral("Cliente"), cliente, 0, 0);
  Encabezado->addWidget(ENombreCliente, 0, 2, 1, 3);
  Encabezado->addWidget(ClienteBtn, 0, 5);
  AgregarCampo(QStringLiteral("Vendedor"), lpVendedor, 1, 0, 2);
  AgregarCampo(QStringLiteral("Orden"), EOrdenCompra, 1, 3);
  AgregarCampo(QStringLiteral("Depósito"), cbDepositos, 1, 5);
  Encabezado->setColumnStretch(2, 1);

  CrearRejilla();
  // The buttons must exist before the exit watches below are set, because those are handed
  // CerrarBtn in their lists.
  CrearBotones();

  setTabOrder(EIDCliente, ENombreCliente);
  setTabOrder(ENombreCliente, lpVendedor);
  setTabOrder(lpVendedor, EOrdenCompra);
  setTabOrder(EOrdenCompra, cbDepositos);
  setTabOrder(cbDepositos, Rejilla);
  for (QWidget *w : {static_cast<QWidget *>(EIDCliente), static_cast<QWidget *>(ENombreCliente),
                     static_cast<QWidget *>(EOrdenCompra), static_cast<QWidget *>(lpVendedor)})
    w->installEventFilter(this);
  lpVendedor->lineEdit()->installEventFilter(this);
  // The check runs when the box is left, and an exception from it keeps the focus there. Once the
  // window is closing it must not run, or it would assign a customer to a document on its way out.
  TSalidaCaja::Vigilar(EIDCliente, [this](QWidget *) {
    if (!cerrando_) EIDClienteExit();
  }, {CerrarBtn});
  TSalidaCaja::Vigilar(lpVendedor, [this](QWidget *) {
    if (Documento && !cerrando_) lpVendedorExit();
  }, {CerrarBtn});
  // textEdited comes from the person's typing and not from setCurrentIndex or setEditText, so
  // VendedorTecleado can fill the box without calling itself.
  connect(lpVendedor->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) { VendedorTecleado(t); });
  Rejilla->installEventFilter(this);

  // Text written by the form does not raise this signal, so the flag means typed by hand.
  // IDClienteBrowseClick, which writes the code itself, has to set the flag too.
  connect(EIDCliente, &QLineEdit::textEdited, this, [this] { clienteModificado_ = true; });
  connect(BuscarClienteBtn, &QToolButton::clicked, this, [this] { IDClienteBrowseClick(); });
  // activated answers to a choice by the person, not to setCurrentIndex, so showing a document
  // does not assign its deposit again. The rows are rewritten from the lines after the change.
  connect(cbDepositos, &QComboBox::activated, this, [this](int i) {
    Hacer([&] { Documento->AsignarDeposito(i + 1); });
    EscribirFilas();
  });
  connect(ClienteBtn, &QPushButton::clicked, this, [this] { ClienteBtnClick(); });

  // ControlPreferido is where MostrarDocumento puts the focus first; it becomes the grid once the
  // person has entered the grid.
  ControlPreferido = cbDepositos;
  setMinimumHeight(280);
  AnchoMinimo(638);
  resize(760, 440);
  // The number in the title is the counter's next one: a sale at another window (the till, a
  // second desk) takes it meanwhile, so it is read again whenever the person comes back here.
  AlVolver([this] {
    if (Documento && !Documento->Ocupado && !Registrando) MostrarCaption();
  });
}

TVentaForm::~TVentaForm() {
  // The lines go before the window's grid: nothing is drawn from a freed line.
  Documento = nullptr;
  // With Documento null the grid's count function answers 0, so a repaint while the document is
  // destroyed asks for no line.
  documento_.reset();
}

// Sets up the grid's columns and its event handlers. The handlers hold the editing rules; the
// values come from the lines through Celda.
void TVentaForm::CrearRejilla() {
  // Seven titles for columns 1 to 7; the mark column has none. The grid is given functions rather
  // than a copy of the lines, so it follows the document as lines come and go.
  EnlazarLineas({QStringLiteral("Código"), QStringLiteral("Descripción"), QStringLiteral("Cant."),
                 QStringLiteral("Und."), QStringLiteral("Precio"), QStringLiteral("Dcto."), QStringLiteral("Sub-Total")},
                [this] { return Documento ? Documento->Lineas.size() : 0; },
                [this](int linea, int col) { return Celda(linea, col); });
  // One style per column in enum order: the code has a button that opens the product search, and
  // the unit and the price have lists.
  const TEditStyle estilos[] = {esSimple, esEllipsis, esSimple, esSimple, esDropDown, esDropDown, esSimple, esSimple};
  for (int c = 0; c < 8; ++c)
    if (TEGColumn *col = Rejilla->ColumnAt(c)) col->EditStyle = estilos[c];
  const int anchos[] = {10, 92, 106, 50, 38, 71, 63, 67};
  for (int c = 0; c < 8; ++c) Rejilla->SetColWidths(c, anchos[c]);
  // "UND", the unit a product is given when none is typed, whole beside the list's button.
  Rejilla->SetColWidths(cVentaUnidad, qMax(anchos[cVentaUnidad], Rejilla->AnchoParaTexto(cVentaUnidad, QStringLiteral("UND"))));
  // The description takes the room the other columns leave, and gives it to a figure that needs it.
  Rejilla->SetColumnaElastica(cVentaDescripcion, 60);
  // The quantity is a figure: with its separators, whole.
  Rejilla->SetColumnaDeCifras(cVentaCantidad);
  // The line total is calculated, so Tab does not stop on it.
  Rejilla->SetTabStops(cVentaTotal, false);

  Rejilla->OnEnter = [this](TEditStringGrid *) { ItemsGridEnter(); };
  Rejilla->OnExit = [this](TEditStringGrid *) { ItemsGridExit(); };
  Rejilla->OnSelectCell = [this](TEditStringGrid *g, int c, int r, bool &ok) {
    ItemsGridSelectCell(c, r, ok);
    // A row the grid was adding and cannot reach is taken away again: so is its line.
    if (!ok && g->AddingRow && r == g->RowCount() - 1 && LineaDeFilaGrid(r)) Documento->EliminarItem(LineaDeFila(r));
  };
  Rejilla->OnNewRow = [this](TEditStringGrid *, int nueva, bool &ok) { ItemsGridNewRow(nueva, ok); };
  // The cursor has arrived, so the pending destination is cleared; OnColEnter then goes by the
  // grid's own row again.
  Rejilla->OnRowEnter = [this](TEditStringGrid *, int fila, bool &) {
    filaDestino_ = 0;
    ItemsGridRowEnter(fila);
  };
  // Keeps the cursor out of the description unless the line allows changing it. Moving left from
  // the quantity it goes on to the code, and moving right from the code it goes on to the
  // quantity.
  Rejilla->OnColEnter = [this](TEditStringGrid *g, int c, bool &entra) {
    if (c != cVentaDescripcion) return;
    // While a move between cells is under way the grid still stands on the old row, so the row
    // asked is the one noted by ItemsGridSelectCell; 0 means that none is pending.
    const int fila = filaDestino_ > 0 ? filaDestino_ : g->Row();
    TInventarioItemVenta *l = LineaDeFilaGrid(fila);
    if (l != nullptr && l->CambiarDescripcion) return;
    entra = false;
    // The cursor goes on over the description in the direction it was moving.
    if (g->Col() == cVentaCantidad) g->MoverA(cVentaCodigo, fila);
    else if (g->Col() == cVentaCodigo) g->MoverA(cVentaCantidad, fila);
  };
  // Decides whether the current cell can be typed in. A read-only document or a row without a line
  // allows nothing, and until a line has its product only the code may be open.
  Rejilla->OnCanEditModify = [this](TEditStringGrid *g, int c, bool &puede) {
    TInventarioItemVenta *l = LineaDeFilaGrid(g->Row());
    if (l == nullptr || Documento->ReadOnly) {
      puede = false;
      return;
    }
    const bool sinCodigo = l->Codigo.isEmpty();
    switch (c) {
      case cVentaCodigo: puede = (l->OpcionesItem & oiCambiarCodigo) != 0; break;
      case cVentaDescripcion: puede = !sinCodigo && l->CambiarDescripcion; break;
      case cVentaCantidad: puede = !sinCodigo && (l->OpcionesItem & oiCambiarCantidad) != 0; break;
      // The unit is not typed: it changes by picking from its list, which AplicarCelda reads, or
      // with F4.
      case cVentaUnidad: puede = false; break;
      case cVentaPrecio: {
        if (sinCodigo) {
          puede = false;
          break;
        }
        double inicial = 0;
        try {
          inicial = l->PrecioInicial();
        } catch (const std::exception &) {
          inicial = 0;
        }
        TUsuario *u = Contexto().Usuario;
        // A product without an initial price has to be given one, so its price is open. Otherwise
        // both the line's option and the user's permission are needed; with no user set, the
        // line's option decides alone.
        puede = inicial <= 0 || ((l->OpcionesItem & oiCambiarPrecio) && (u == nullptr || u->PermitePrecio(0)));
        break;
      }
      case cVentaDescuento: puede = !sinCodigo; break;
      default: puede = false;
    }
  };
  Rejilla->OnCanEditAcceptKey = [this](TEditStringGrid *g, int c, QChar k, bool &acepta) {
    // A comma or a point in a quantity is accepted only for lines sold in fractions. For other
    // keys and columns the grid's own answer is left as it was.
    if (c != cVentaCantidad || (k != QLatin1Char(',') && k != QLatin1Char('.'))) return;
    TInventarioItemVenta *l = LineaDeFilaGrid(g->Row());
    acepta = l != nullptr && (l->OpcionesItem & oiFraccionado);
  };
  Rejilla->OnGetEditLimit = [](TEditStringGrid *, int c, int &limite) {
    limite = c == cVentaCodigo ? 15 : c == cVentaDescripcion ? 100 : (c == cVentaCantidad || c == cVentaPrecio) ? 20 : 0;
  };
  Rejilla->OnGetTextAlignment = [](TEditStringGrid *, int c, Qt::Alignment &a) {
    a = c == cVentaMarca ? Qt::AlignHCenter : c >= cVentaPrecio ? Qt::AlignRight : Qt::AlignLeft;
  };
  // The lists are the row's line's as it is when they open: a row entered empty gets its product
  // afterwards, and what the last row entered left there is another product's.
  Rejilla->OnGetPickList = [this](TEditStringGrid *, int c, int fila, QStringList &lista) {
    TInventarioItemVenta *l = LineaDeFilaGrid(fila);
    if (c != cVentaUnidad && c != cVentaPrecio) return;
    if (l == nullptr || l->Codigo.isEmpty()) lista.clear();
    else lista = c == cVentaUnidad ? ListaUnidades(*l) : ListaPrecios(*l);
  };
  Rejilla->OnEditButtonClick = [this](TEditStringGrid *g) {
    // Tag carries which search was asked for and is used once: it is cleared before anything else,
    // so the next plain click opens the product search again.
    const int tag = g->Tag;
    g->Tag = 0;
    TInventarioItemVenta *l = LineaDeFilaGrid(g->Row());
    if (g->Col() != cVentaCodigo || l == nullptr) return;
    bool elegido = false;
    if (tag == 0 || tag == 123) elegido = l->BuscarProducto(g->Cells(cVentaCodigo, g->Row()), QString());
    else if (tag == 122) elegido = l->BuscarPorReferencia();
    if (!elegido) return;
    // The line already holds the chosen product. With its code in the cell, AplicarCelda finds
    // both equal when the Tab below leaves it and does not assign the product a second time.
    g->SetCells(cVentaCodigo, g->Row(), l->Codigo);
    EscribirFila(g->Row());
    MostrarTotal();
    // The cursor moves on as after a typed code.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // sendEvent delivers at once, so the key event can live on the stack.
    QApplication::sendEvent(g, &tab);
  };
}

// Builds the item bar, the bottom bar and the function keys. The item buttons are children of
// PanelTotales, so MostrarDocumento can disable them together for a read-only document.
void TVentaForm::CrearBotones() {
  DetalladoBtn = BotonBarra(QStringLiteral("F4 · Vender al Detal"), "DetalladoBtn", PanelTotales);
  DepositoItemBtn = BotonBarra(QStringLiteral("F5 · Depósito"), "DepositoItemBtn", PanelTotales);
  SerialesItemBtn = BotonBarra(QStringLiteral("SHIFT-F4 · &Seriales"), "SerialesItemBtn", PanelTotales);
  DetallesBtn = BotonBarra(QStringLiteral("F2 · &Detalles"), "DetallesBtn", PanelTotales);
  EliminarItemBtn = BotonBarra(QStringLiteral("F6 · Eliminar"), "EliminarItemBtn", PanelTotales);
  PlantillaBtn = new QToolButton(PanelTotales);
  PlantillaBtn->setObjectName(QStringLiteral("PlantillaBtn"));
  PlantillaBtn->setText(QStringLiteral("Plantillas"));
  PlantillaBtn->setFocusPolicy(Qt::NoFocus);
  PlantillaBtn->setPopupMode(QToolButton::InstantPopup);
  MenuPlantillas = new QMenu(PlantillaBtn);
  // The recently used templates go before the separator.
  SepPlantillas = MenuPlantillas->addSeparator();
  SepPlantillas->setVisible(false);
  Otras = MenuPlantillas->addAction(QStringLiteral("Otras..."));
  PlantillaBtn->setMenu(MenuPlantillas);
  // Off until a document is shown: MostrarDocumento and EIDClienteExit enable it when the document
  // accepts templates.
  PlantillaBtn->setEnabled(false);
  CargarBtn = BotonBarra(QStringLiteral("F8 · Cargar"), "CargarBtn", PanelTotales);
  for (QWidget *b : {static_cast<QWidget *>(DetalladoBtn), static_cast<QWidget *>(DepositoItemBtn),
                     static_cast<QWidget *>(SerialesItemBtn), static_cast<QWidget *>(DetallesBtn),
                     static_cast<QWidget *>(EliminarItemBtn), static_cast<QWidget *>(PlantillaBtn),
                     static_cast<QWidget *>(CargarBtn)})
    Totales->addWidget(b);
  Totales->addStretch(1);
  ETotalItems = new TCajaCifra(PanelTotales);
  ETotalItems->setObjectName(QStringLiteral("ETotalItems"));
  Totales->addWidget(ETotalItems);

  AyudaBtn = BotonBarra(QStringLiteral("Ayuda"), "AyudaBtn", this);
  ReimprimirDocumentoBtn = new QToolButton(this);
  ReimprimirDocumentoBtn->setObjectName(QStringLiteral("ReimprimirDocumentoBtn"));
  ReimprimirDocumentoBtn->setText(QStringLiteral("Re&imprimir"));
  ReimprimirDocumentoBtn->setFocusPolicy(Qt::NoFocus);
  ReimprimirDocumentoBtn->setPopupMode(QToolButton::MenuButtonPopup);
  ReimprimirOptions = new QMenu(ReimprimirDocumentoBtn);
  QAction *pantalla = ReimprimirOptions->addAction(QStringLiteral("Por Pantalla"));
  QAction *impresora = ReimprimirOptions->addAction(QStringLiteral("Por impresora"));
  ReimprimirDocumentoBtn->setMenu(ReimprimirOptions);
  PendienteBtn = BotonBarra(QStringLiteral("&Pendiente"), "PendienteBtn", this);
  RegistrarBtn = BotonBarra(QStringLiteral("F9 · Registrar"), "RegistrarBtn", this);
  // F9 takes the focus to the button: the grid's leaving check runs before the registration.
  RegistrarBtn->setFocusPolicy(Qt::StrongFocus);
  CerrarBtn = BotonBarra(QStringLiteral("Cerrar"), "CerrarBtn", this);
  auto *barra = new QHBoxLayout;
  barra->addWidget(AyudaBtn);
  barra->addWidget(ReimprimirDocumentoBtn);
  barra->addStretch(1);
  barra->addWidget(PendienteBtn);
  barra->addWidget(RegistrarBtn);
  barra->addWidget(CerrarBtn);
  // The base window's main layout must be a QBoxLayout: the cast is not checked, and both bars are
  // added at its end.
  auto *raiz = static_cast<QBoxLayout *>(layout());
  raiz->addLayout(barra);
  BarraEstado = new QStatusBar(this);
  BarraEstado->setSizeGripEnabled(false);
  raiz->addWidget(BarraEstado);

  connect(DetalladoBtn, &QPushButton::clicked, this, [this] { DetalladoBtnClick(); });
  connect(DepositoItemBtn, &QPushButton::clicked, this, [this] { DepositoItemBtnClick(); });
  connect(SerialesItemBtn, &QPushButton::clicked, this, [this] { SerialesItemBtnClick(); });
  connect(DetallesBtn, &QPushButton::clicked, this, [this] { DetallesBtnClick(); });
  connect(EliminarItemBtn, &QPushButton::clicked, this, [this] { EliminarItemBtnClick(); });
  connect(CargarBtn, &QPushButton::clicked, this, [this] { CargarBtnClick(); });
  connect(Otras, &QAction::triggered, this, [this] { OtrasClick(); });
  connect(AyudaBtn, &QPushButton::clicked, this, [] { ayuda::MostrarAyuda(ayuda::kIndice, QStringLiteral("TVentaForm")); });
  // The button itself and "Por Pantalla" do the same; only "Por impresora" passes true.
  connect(ReimprimirDocumentoBtn, &QToolButton::clicked, this, [this] { ReimprimirDocumentoBtnClick(false); });
  connect(pantalla, &QAction::triggered, this, [this] { ReimprimirDocumentoBtnClick(false); });
  connect(impresora, &QAction::triggered, this, [this] { ReimprimirDocumentoBtnClick(true); });
  connect(PendienteBtn, &QPushButton::clicked, this, [this] { PendienteBtnClick(); });
  connect(RegistrarBtn, &QPushButton::clicked, this, [this] { RegistrarBtnClick(); });
  connect(CerrarBtn, &QPushButton::clicked, this, &TVentanaDocumento::Cerrar);

  AgregarAccion(QStringLiteral("Consultor de Precios"), QKeySequence(Qt::CTRL | Qt::Key_F1),
                [this] { ConsultarPrecioClick(); });
  AgregarAccion(QStringLiteral("Detalles"), Qt::Key_F2, [this] { DetallesBtnClick(); });
  // A key does not go through its button, so a disabled button does not stop it: where the
  // button's state matters, the action tests it itself.
  AgregarAccion(QStringLiteral("Cambiar"), Qt::Key_F3, [this] {
    if (ClienteBtn->isEnabled()) ClienteBtnClick();
  });
  AgregarAccion(QStringLiteral("Vender al Detal"), Qt::Key_F4, [this] { DetalladoBtnClick(); });
  AgregarAccion(QStringLiteral("Seriales"), QKeySequence(Qt::SHIFT | Qt::Key_F4), [this] { SerialesItemBtnClick(); });
  AgregarAccion(QStringLiteral("Depósito"), Qt::Key_F5, [this] { DepositoItemBtnClick(); });
  AgregarAccion(QStringLiteral("Eliminar"), Qt::Key_F6, [this] {
    if (!Documento->PuedeEliminarItems() || !Rejilla->isEnabled() || !EliminarItemBtn->isEnabled()) return;
    EliminarItemBtnClick();
    // After a deletion by key the person goes on in the grid, so the focus is brought back if it
    // ended up elsewhere.
    if (!Rejilla->isAncestorOf(QApplication::focusWidget())) EnfocarRejilla();
  });
  AgregarAccion(QStringLiteral("Plantillas"), Qt::Key_F7, [this] {
    if (!PlantillaBtn->isEnabled()) return;
    const bool enRejilla = Rejilla->isAncestorOf(QApplication::focusWidget()) || Rejilla->hasFocus();
    // The menu opens just below the cell being edited, or at the top middle of the grid when no
    // cell editor is in use.
    const QPoint p = enRejilla && Rejilla->InplaceEditor()->isVisible()
                         ? Rejilla->InplaceEditor()->mapToGlobal(QPoint(0, Rejilla->InplaceEditor()->height()))
                         : Rejilla->mapToGlobal(QPoint(Rejilla->width() / 2, 0));
    MenuPlantillas->popup(p);
  });
  AgregarAccion(QStringLiteral("Cargar"), Qt::Key_F8, [this] {
    if (Documento->PuedeCargarTransacciones() && CargarBtn->isEnabled()) CargarBtnClick();
  });
  AgregarAccion(QStringLiteral("Registrar"), Qt::Key_F9, [this] {
    // The focus has to reach the button first, which makes the box or cell being left hand over
    // its value. If that is refused, nothing is registered.
    if (TSalidaCaja::Ir(RegistrarBtn)) RegistrarBtnClick();
  });
}

// Runs an operation on the document for an event handler and answers whether it went through.
// Standard exceptions and EAbort stop here, so callers go by the result, or read the document
// again to show what it holds now.
bool TVentaForm::Hacer(const std::function<void()> &operacion) {
  // A refusal already told (EAbort) shows nothing more; any other failure is shown.
  try {
    return Intentar(operacion);
  } catch (const EAbort &) {
    return false;
  } catch (const std::exception &e) {
    MostrarFalla(e);
    return false;
  }
}

// ---- Rows and cells --------------------------------------------------------------------------

TInventarioItemVenta *TVentaForm::LineaDeFilaGrid(int fila) const {
  // Null for a row without a line, such as the heading, and when there is no document. The pointer
  // is to the document's own line, so it must be looked up again after lines are added or removed.
  const int i = LineaDeFila(fila);
  if (Documento == nullptr || i < 0 || i >= Documento->Lineas.size()) return nullptr;
  return &Documento->Lineas[i];
}

QString TVentaForm::Celda(int linea, int col) const {
  // The caller guarantees a document and a valid index: neither is checked here.
  TInventarioItemVenta &l = Documento->Lineas[linea];
  // A line without a product shows blanks instead of zeros.
  if (l.Codigo.isEmpty()) return QString();
  switch (col) {
    case cVentaCodigo: return l.Codigo;
    case cVentaDescripcion: return l.Descripcion;
    case cVentaCantidad: return FormatearMonto(l.Cantidad);
    case cVentaUnidad: return l.UnidadDeVenta();
    case cVentaPrecio: return FormatearMonto(l.Precio);
    case cVentaDescuento: return FormatearMonto(l.DescuentoLinea());
    case cVentaTotal: return FormatearMonto(l.Total);
  }
  // The mark column ends here. Its asterisk is written by EscribirFila and EscribirFilas, not
  // taken from the line.
  return QString();
}

void TVentaForm::EscribirFila(int fila) {
  TInventarioItemVenta *l = LineaDeFilaGrid(fila);
  Rejilla->SetCells(cVentaMarca, fila, l ? QStringLiteral("*") : QString());
  for (int c = cVentaCodigo; c <= cVentaTotal; ++c) Rejilla->SetCells(c, fila, l ? Celda(LineaDeFila(fila), c) : QString());
  // The cell editor keeps a text of its own. If it is open on this row it must be given the new
  // value, or it would go on showing the old one.
  if (fila == Rejilla->Row() && Rejilla->InplaceEditor()->isVisible())
    Rejilla->InplaceEditor()->setText(Rejilla->Cells(Rejilla->Col(), fila));
}

void TVentaForm::EscribirFilas() {
  EscribirLineas();
  // Celda gives nothing for the mark column, so the marks are set apart: an asterisk on each row
  // that has a line.
  for (int f = 1; f < Rejilla->RowCount(); ++f)
    Rejilla->SetCells(cVentaMarca, f, LineaDeFilaGrid(f) ? QStringLiteral("*") : QString());
  if (Rejilla->InplaceEditor()->isVisible())
    Rejilla->InplaceEditor()->setText(Rejilla->Cells(Rejilla->Col(), Rejilla->Row()));
}

void TVentaForm::VaciarFila(int fila) {
  // The mark column is left alone, because the row still has its line.
  for (int c = cVentaCodigo; c <= cVentaTotal; ++c) Rejilla->SetCells(c, fila, QString());
}

bool TVentaForm::TieneLineas() const {
  // The single empty line that waits for a first product does not count as content. Two lines or
  // more count even if the last is still empty.
  return Documento->Lineas.size() > 1 || (Documento->Lineas.size() == 1 && !Documento->Lineas[0].Codigo.isEmpty());
}

void TVentaForm::MostrarTotal() { ETotalItems->setText(FormatearMonto(Documento ? Documento->TotalItems() : 0)); }

void TVentaForm::MostrarTotalesLinea() {
  const int fila = Rejilla->Row();
  if (TInventarioItemVenta *l = LineaDeFilaGrid(fila); l && !l->Codigo.isEmpty()) {
    Rejilla->SetCells(cVentaDescuento, fila, FormatearMonto(l->DescuentoLinea()));
    Rejilla->SetCells(cVentaTotal, fila, FormatearMonto(l->Total));
  }
  MostrarTotal();
}

// Hands a cell's text to its line and writes back what the line then holds. True lets the cursor
// go on, false keeps it in the cell. saleDeFila matters for the code alone: a refused code holds
// the cursor inside the row but not when the row or the grid is left.
bool TVentaForm::AplicarCelda(int columna, int fila, bool saleDeFila) {
  TInventarioItemVenta *l = LineaDeFilaGrid(fila);
  if (l == nullptr) return true;
  const QString texto = Rejilla->Cells(columna, fila);
  // A refusal the line already told (EAbort) shows nothing more; an error shows its message.
  const auto mostrar = [](const ETarsel &e) {
    if (e.Numero() != 0) MostrarExcepcion(e);
  };
  switch (columna) {
    case cVentaCodigo: {
      const QString codigo = texto.trimmed();
      // The same code again is not a change, and assigning it would run the product assignment
      // over a line already filled in.
      if (!l->Codigo.isEmpty() && codigo == l->Codigo) return true;
      try {
        l->AsignarCodigo(codigo);
        EscribirFila(fila);
        MostrarTotalesLinea();
        return true;
      } catch (const ETarsel &e) {
        // Within the row a refused code is told and the cursor stays. On leaving the row, a line
        // with a product gets its code back, with the message, while a line still empty lets the
        // cursor go in silence, so an unwanted new row can be abandoned.
        if (!saleDeFila) {
          mostrar(e);
          return false;
        }
        if (!l->Codigo.isEmpty()) {
          Rejilla->SetCells(cVentaCodigo, fila, l->Codigo);
          mostrar(e);
        }
      } catch (const EAbort &) {
        if (!saleDeFila) return false;
        if (!l->Codigo.isEmpty()) Rejilla->SetCells(cVentaCodigo, fila, l->Codigo);
      }
      return true;
    }
    case cVentaDescripcion:
      if (l->Codigo.isEmpty()) return true;
      try {
        l->AsignarDescripcion(texto);
      } catch (const EAbort &) {
        // Already told: the line keeps its description.
      } catch (const std::exception &e) {
        MostrarFalla(e);
      }
      Rejilla->SetCells(cVentaDescripcion, fila, l->Descripcion);
      return true;
    case cVentaCantidad:
    case cVentaPrecio: {
      if (l->Codigo.isEmpty()) return true;
      const double actual = columna == cVentaCantidad ? l->Cantidad : l->Precio;
      // The cell may show either the normal format or the editing pattern, so both are compared. A
      // figure nobody touched is thus not read back from its text and assigned again.
      if (texto == FormatearMonto(actual) || texto == FormatFloat(kPatronEdicion, actual)) return true;
      bool ok = true;
      try {
        const double x = ValorCelda(texto);
        if (columna == cVentaCantidad) l->AsignarCantidad(x);
        else l->AsignarPrecio(x);
      } catch (const ETarsel &e) {
        mostrar(e);
        ok = false;
      } catch (const EAbort &) {
        ok = false;
      }
      // Accepted or refused, the cell ends up showing the line's own figure in the normal format.
      Rejilla->SetCells(columna, fila, FormatearMonto(columna == cVentaCantidad ? l->Cantidad : l->Precio));
      EscribirFila(fila);
      MostrarTotalesLinea();
      return ok;
    }
    case cVentaUnidad: {
      if (l->Codigo.isEmpty()) return true;
      // The choices of the unit list start with "1" for the normal unit and "2" for retail.
      // Choosing what the line already uses changes nothing: "2" on a line sold at retail only
      // rewrites the cell.
      const bool aNormal = texto.startsWith(QLatin1Char('1')) && l->VentaAlDetal;
      const bool aDetal = texto.startsWith(QLatin1Char('2')) && !l->VentaAlDetal && l->TieneUnidadDetallado;
      if (aNormal || aDetal) {
        const bool antes = l->VentaAlDetal;
        DetalladoBtnClick();
        // DetalladoBtnClick reports failures itself and returns nothing, so comparing the mode
        // before and after is how a refusal is noticed.
        if (l->VentaAlDetal == antes) {
          Rejilla->SetCells(cVentaUnidad, fila, l->UnidadDeVenta());
          return false;
        }
      }
      Rejilla->SetCells(cVentaUnidad, fila, l->UnidadDeVenta());
      return true;
    }
    case cVentaDescuento: {
      if (l->Codigo.isEmpty()) return true;
      try {
        const double x = ValorCelda(texto);
        // Compared at two decimals: with a line discount of 3.3333 and a cell showing 3.33, both
        // sides round to 3.33 and the discount is not assigned again.
        if (RedondearDosDecimales(x) != RedondearDosDecimales(l->DescuentoLinea())) {
          l->AsignarDescuento(x);
        }
      } catch (const ETarsel &e) {
        // The refused text is replaced by the line's discount before the message appears, so the
        // cell agrees with the line while the message is open.
        Rejilla->SetCells(cVentaDescuento, fila, FormatearMonto(l->DescuentoLinea()));
        MostrarTotalesLinea();
        mostrar(e);
        return false;
      } catch (const EAbort &) {
        Rejilla->SetCells(cVentaDescuento, fila, FormatearMonto(l->DescuentoLinea()));
        MostrarTotalesLinea();
        return false;
      }
      Rejilla->SetCells(cVentaDescuento, fila, FormatearMonto(l->DescuentoLinea()));
      MostrarTotalesLinea();
      return true;
    }
  }
  return true;
}

// The grid asks here before its cursor leaves a cell. First the cell's text is taken; then, if the
// row changes, an empty last line may be dropped, serials are requested and the line is validated.
// A false answer keeps the cursor on the row.
void TVentaForm::ItemsGridSelectCell(int columna, int fila, bool &puede) {
  const int actual = Rejilla->Row(), colActual = Rejilla->Col();
  TInventarioItemVenta *l = LineaDeFilaGrid(actual);
  celdaRechazada_ = false;
  // Where the cursor goes, for the column check that follows (the grid asks it without the row).
  filaDestino_ = fila;
  if (Documento == nullptr || Documento->ReadOnly || CerrarBtn->hasFocus() || l == nullptr) return;
  const bool saleDeFila = fila != actual;
  // The grid asks for its own cell when the focus leaves it: what was typed is taken as when the
  // row is left, and an empty new row is no reason to keep the focus (leaving drops it).
  const bool saleDeRejilla = fila == actual && columna == colActual;
  puede = AplicarCelda(colActual, actual, saleDeFila || saleDeRejilla);
  // Remembered for RegistrarBtnClick and PendienteBtnClick: the cell shows something its line did
  // not accept, so saving has to wait.
  celdaRechazada_ = saleDeRejilla && !puede;
  if (puede && saleDeFila && l->Codigo.isEmpty()) {
    // An empty last line is dropped when the cursor leaves it upwards; the only one stays.
    if (actual == Rejilla->RowCount() - 1 && actual > 1 && fila < actual) {
      // The cursor moves off the row before its line is removed and the grid shrinks. Going from
      // row 3 of 3 to row 1, line index 2 is removed and the row count falls from 4 to 3.
      Rejilla->SetRow(fila);
      Documento->EliminarItem(LineaDeFila(actual));
      Rejilla->SetRowCount(Rejilla->RowCount() - 1);
      MostrarTotal();
    }
    // The line l pointed to may be gone by now, and an empty line has nothing to validate.
    return;
  }
  if (puede && saleDeFila) {
    // Missing serials are asked for before the line is validated; if they are not completed, the
    // row is not left.
    if (!l->SerialesCompletos()) puede = l->CapturarSeriales(false);
    if (puede && !l->Validar()) {
      const std::uint32_t e = l->ErroresItem;
      // The cursor goes to the first faulty figure, in the order quantity, price, discount. With
      // both the quantity and the price wrong, it goes to the quantity. Other errors leave it in
      // its column.
      const int destino = (e & eiCantidadInvalida) ? cVentaCantidad
                          : (e & eiPrecioInvalido) ? cVentaPrecio
                          : (e & eiDescuentoNegativo) ? cVentaDescuento
                                                      : colActual;
      if (destino != colActual) Rejilla->SetCol(destino);
      puede = false;
    }
  }
  // Landing on a quantity or price in another row and column, the cell is written with the editing
  // pattern, so up to six decimals can be seen: 0.125 appears as 0.125. AplicarCelda recognises
  // this form as unchanged.
  if (puede && saleDeFila && columna != colActual && (columna == cVentaCantidad || columna == cVentaPrecio)) {
    if (TInventarioItemVenta *d = LineaDeFilaGrid(fila); d && !d->Codigo.isEmpty())
      Rejilla->SetCells(columna, fila, FormatFloat(kPatronEdicion, columna == cVentaCantidad ? d->Cantidad : d->Precio));
  }
}

// Decides whether the grid may add a row at the end. The answer stays false until the row above
// has been taken and found complete, so unfinished lines do not pile up.
void TVentaForm::ItemsGridNewRow(int nuevaFila, bool &acepta) {
  acepta = false;
  if (Documento == nullptr || Documento->ReadOnly || !Documento->PuedeAgregarItems()) return;
  // nuevaFila is one past the new row: with 3, the line judged is on row 1 and the new line goes
  // on row 2.
  const int arriba = nuevaFila - 2;
  TInventarioItemVenta *l = LineaDeFilaGrid(arriba);
  if (l == nullptr) return;
  // The cell being left is taken before the row above is judged; refused, the cursor stays in it.
  if (!AplicarCelda(Rejilla->Col(), arriba, true)) {
    Rejilla->QuedarseEnCelda = true;
    return;
  }
  if (!l->Validar() || !l->SerialesCompletos()) return;
  // The document gets its line before the row is accepted, so the new row has a line behind it
  // when the cursor enters.
  Documento->AgregarLinea();
  Rejilla->SetCells(cVentaMarca, nuevaFila - 1, QStringLiteral("*"));
  acepta = true;
}

// Adjusts the F4 label, the lists and the serials button to the line the cursor is on.
// DetalladoBtnClick calls it again after a unit change, because the price and unit lists are made
// from the line.
void TVentaForm::ItemsGridRowEnter(int fila) {
  if (Documento == nullptr || Documento->ReadOnly) return;
  TInventarioItemVenta *l = LineaDeFilaGrid(fila);
  // The button says what F4 does to the line the cursor is on.
  if (l && l->VentaAlDetal) DetalladoBtn->setText(QStringLiteral("F4 · Vender Normal"));
  else if (DetalladoBtn->text().contains(QStringLiteral("Vender Normal")))
    DetalladoBtn->setText(QStringLiteral("F4 · Vender al Detal"));
  // Without a product there are no lists to offer, and the serials button keeps its state.
  if (l == nullptr || l->Codigo.isEmpty()) return;
  if (TEGColumn *precio = Rejilla->ColumnAt(cVentaPrecio)) precio->PickList = ListaPrecios(*l);
  if (TEGColumn *unidad = Rejilla->ColumnAt(cVentaUnidad)) unidad->PickList = ListaUnidades(*l);
  SerialesItemBtn->setEnabled(!Documento->ReadOnly && (l->OpcionesItem & oiSerializado));
}

void TVentaForm::ItemsGridEnter() {
  filaDestino_ = 0;
  if (Documento == nullptr) return;
  // Lines need a customer and a vendor first, so the focus is sent to whichever is missing. The
  // vendor box is disabled until a customer is accepted, and then the customer box is the one to
  // go to.
  if (Documento->IDCliente.isEmpty()) {
    EIDCliente->setFocus();
    return;
  }
  if (Documento->IDVendedor.isEmpty()) {
    if (lpVendedor->isEnabled()) lpVendedor->setFocus();
    else EIDCliente->setFocus();
    return;
  }
  // The first line is created when the grid is entered, so there is something to type the first
  // code into.
  if (Documento->Lineas.size() == 0 && !Documento->ReadOnly) {
    Documento->AgregarLinea();
    Rejilla->SetCells(cVentaMarca, 1, QStringLiteral("*"));
  }
  if (Rejilla->RowCount() == 2 && LineaDeFilaGrid(1) && LineaDeFilaGrid(1)->Codigo.isEmpty()) {
    // InCheck is raised around cursor moves made by the form itself and must be lowered again
    // right after them.
    Rejilla->InCheck = true;
    Rejilla->SetRow(1);
    Rejilla->SetCol(cVentaCodigo);
    Rejilla->InCheck = false;
  }
  // From now on, showing the document again returns the focus to the grid.
  ControlPreferido = Rejilla;
}

// Runs when the focus leaves the grid: takes the last cell, then removes the empty line the grid
// may have opened at the end. With three lines and the third empty, the cursor goes from row 3 to
// 2, line index 2 goes and the row count falls from 4 to 3.
void TVentaForm::ItemsGridExit() {
  if (Documento == nullptr || Documento->ReadOnly || CerrarBtn->hasFocus()) return;
  // What was typed in the cell is the line's before the grid is judged.
  const int fila = Rejilla->Row();
  if (LineaDeFilaGrid(fila)) AplicarCelda(Rejilla->Col(), fila, true);
  const int n = Documento->Lineas.size();
  if (n == 0) return;
  TInventarioItemVenta &ultima = Documento->Lineas[n - 1];
  // Only the row the grid opened and nobody filled goes; a line with its product stays whatever
  // it lacks, and F9 takes the cursor to it with its message.
  if (!ultima.Codigo.isEmpty() || ultima.Validar()) return;
  // The only line is not removed: its row is blanked and the cursor waits at the code.
  if (n == 1) {
    if (ultima.Codigo.isEmpty()) VaciarFila(1);
    Rejilla->InCheck = true;
    Rejilla->SetCol(cVentaCodigo);
    Rejilla->InCheck = false;
    return;
  }
  Rejilla->InCheck = true;
  if (Rejilla->Row() == n) Rejilla->SetRow(n - 1);
  Rejilla->InCheck = false;
  Documento->EliminarItem(n - 1);
  // The heading and one row always remain.
  Rejilla->SetRowCount(std::max(2, Rejilla->RowCount() - 1));
  EscribirFilas();
  MostrarTotal();
}

// ---- Header ----------------------------------------------------------------------------------

void TVentaForm::LlenarVendedores() {
  // Each entry shows the vendor's name and carries the code as its data; findData and the code
  // searches depend on that.
  lpVendedor->clear();
  plat::Table *t = Documento ? Documento->TablaVendedor : nullptr;
  if (t == nullptr || !t->isOpen()) return;
  t->refresh();
  for (t->first(); !t->eof(); t->next()) lpVendedor->addItem(TextoCampo(*t, "Nombre"), TextoCampo(*t, "Id"));
  // Filling an empty box makes Qt select its first entry. The choice is undone so that no vendor
  // appears to have been chosen.
  lpVendedor->setCurrentIndex(-1);
  lpVendedor->setEditText(QString());
}

void TVentaForm::EIDClienteExit() {
  if (Documento == nullptr || CerrarBtn->hasFocus()) return;
  // While printing the box keeps the focus.
  if (Documento->Ocupado) throw EAbort();
  // Passing through the box without typing must not assign the customer again.
  if (!clienteModificado_) return;
  try {
    Documento->AsignarCliente(EIDCliente->text());
  } catch (const std::exception &) {
    ENombreCliente->setEnabled(false);
    lpVendedor->setEnabled(false);
    // Passed on so that the watch keeps the focus in the box. clienteModificado_ is still true, so
    // the next attempt to leave checks the code again.
    throw;
  }
  clienteModificado_ = false;
  // The boxes are filled from the document and not from what was typed, because accepting a
  // customer also settles the name and the deposit shown here.
  EIDCliente->setText(Documento->IDCliente);
  ENombreCliente->setText(Documento->NombreCliente);
  cbDepositos->setCurrentIndex(Documento->Deposito - 1);
  MostrarCaption();
  PlantillaBtn->setEnabled(Documento->PuedeCargarPlantillas());
  const bool fiscales = Documento->OpcionesCliente.Contiene(ocPedirDatosFiscales);
  ENombreCliente->setEnabled(fiscales);
  lpVendedor->setEnabled(true);
  cbDepositos->setEnabled(true);
  EscribirFilas();
  MostrarTotal();
  // Customers whose fiscal data must be asked for get the customer dialog at once.
  if (fiscales) ClienteBtnClick();
}

// Searches for a customer and then moves the focus on. That move is what assigns the code, through
// the exit watch on EIDCliente; if the search is cancelled, the focus stays in the box.
void TVentaForm::IDClienteBrowseClick() {
  EIDCliente->setFocus();
  QString codigo;
  if (Documento == nullptr || !BuscarCliente(*Documento, codigo)) return;
  EIDCliente->setText(codigo);
  clienteModificado_ = true;
  if (Visible(ENombreCliente)) ENombreCliente->setFocus();
  else if (Visible(cbDepositos)) cbDepositos->setFocus();
  else EnfocarRejilla();
}

void TVentaForm::lpVendedorEnter() {
  // An empty box offers the vendor the table stands on.
  plat::Table *t = Documento ? Documento->TablaVendedor : nullptr;
  // Nothing is offered over text already there, or when the vendor table is closed or at its end.
  if (!lpVendedor->currentText().trimmed().isEmpty() || t == nullptr || !t->isOpen() || t->eof()) return;
  const int i = lpVendedor->findData(TextoCampo(*t, "Id"));
  if (i < 0) return;
  lpVendedor->setCurrentIndex(i);
  lpVendedor->lineEdit()->selectAll();
}

void TVentaForm::VendedorTecleado(const QString &texto) {
  // The box lists vendors by name; a code typed for one is shown as that name, once no longer
  // code could still be meant ("V1" waits while "V10" exists).
  const QString t = texto.trimmed();
  if (t.isEmpty()) return;
  int hallado = -1;
  for (int i = 0; i < lpVendedor->count(); ++i) {
    const QString id = lpVendedor->itemData(i).toString();
    if (!id.startsWith(t, Qt::CaseInsensitive)) continue;
    // Looking through V1, V10 and V2, "V1" is noted at the first entry and given up at V10, which
    // starts the same. "V10" matches only itself and is shown as a name at once. Two equal codes
    // are left undecided as well.
    if (id.size() != t.size() || hallado >= 0) return;
    hallado = i;
  }
  if (hallado < 0) return;
  lpVendedor->setCurrentIndex(hallado);
  lpVendedor->lineEdit()->selectAll();
}

// Assigns the vendor when the box is left. What was typed may be a code, in any case, or a name
// exactly as listed; text that matches neither is passed on as it is, for the document to judge.
void TVentaForm::lpVendedorExit() {
  if (Documento == nullptr || CerrarBtn->hasFocus()) return;
  const QString texto = lpVendedor->currentText().trimmed();
  // The box can be left empty; ItemsGridEnter brings the focus back here before lines can be
  // typed.
  if (texto.isEmpty()) return;
  // The box shows names; a typed code is taken as well.
  QString codigo = texto;
  for (int i = 0; i < lpVendedor->count(); ++i) {
    const QString id = lpVendedor->itemData(i).toString();
    if (id.compare(texto, Qt::CaseInsensitive) == 0 || lpVendedor->itemText(i) == texto) {
      codigo = id;
      break;
    }
  }
  if (codigo == Documento->IDVendedor) return;
  try {
    Documento->AsignarVendedor(codigo);
  } catch (const std::exception &) {
    // Only the focus back: the box says nothing of its own.
    throw EAbort();
  }
  const int i = lpVendedor->findData(Documento->IDVendedor);
  // The list entry of the assigned vendor replaces a typed code. A vendor that is not in the list
  // is shown by the name the document gives.
  if (i >= 0) lpVendedor->setCurrentIndex(i);
  else lpVendedor->setEditText(Documento->NombreVendedor());
}

void TVentaForm::ClienteBtnClick() {
  if (Documento == nullptr) return;
  PedirCliente(*Documento, false, this);
  // The dialog may have altered the header, so the whole window is filled again from the document.
  MostrarDocumento();
  MostrarTotal();
}

// ---- Item bar --------------------------------------------------------------------------------

void TVentaForm::DetalladoBtnClick() {
  const int fila = Rejilla->Row();
  TInventarioItemVenta *l = LineaDeFilaGrid(fila);
  if (l == nullptr || l->Codigo.isEmpty()) return;
  Hacer([&] { l->CambiarUnidadDeVenta(); });
  // The figures are read again from the line whether the change succeeded or not, and so is the
  // label, so a refused change leaves the row and the button telling the truth.
  for (int c = cVentaCantidad; c <= cVentaTotal; ++c) Rejilla->SetCells(c, fila, Celda(LineaDeFila(fila), c));
  DetalladoBtn->setText(l->VentaAlDetal ? QStringLiteral("F4 · Vender Normal") : QStringLiteral("F4 · Vender al Detal"));
  MostrarTotalesLinea();
  ItemsGridRowEnter(fila);
}

void TVentaForm::DepositoItemBtnClick() {
  const int fila = Rejilla->Row();
  TInventarioItemVenta *l = LineaDeFilaGrid(fila);
  if (l == nullptr || l->Codigo.isEmpty()) return;
  Hacer([&] { l->SeleccionarDeposito(); });
  for (int c = cVentaCantidad; c <= cVentaTotal; ++c) Rejilla->SetCells(c, fila, Celda(LineaDeFila(fila), c));
  MostrarTotal();
}

void TVentaForm::SerialesItemBtnClick() {
  if (TInventarioItemVenta *l = LineaDeFilaGrid(Rejilla->Row())) Hacer([&] { l->CapturarSeriales(true); });
}

void TVentaForm::DetallesBtnClick() {
  if (TInventarioItemVenta *l = LineaDeFilaGrid(Rejilla->Row())) EditarDetalles(*l, this);
}

void TVentaForm::EliminarItemBtnClick() {
  if (Documento == nullptr || Documento->Ocupado) return;
  const int fila = Rejilla->Row();
  if (LineaDeFilaGrid(fila) == nullptr) return;
  Documento->EliminarItem(LineaDeFila(fila));
  // The document is not left without lines: the grid needs one to receive the next code.
  if (Documento->Lineas.size() == 0) Documento->AgregarLinea();
  Rejilla->InCheck = true;
  // One row per line plus the heading. After deleting the fourth of four lines there are 4 rows,
  // and a cursor on row 4 goes to row 3 before the grid shrinks.
  const int filas = std::max(2, Documento->Lineas.size() + 1);
  if (Rejilla->Row() >= filas) Rejilla->SetRow(filas - 1);
  Rejilla->SetRowCount(filas);
  Rejilla->InCheck = false;
  EscribirFilas();
  if (Documento->Lineas.size() == 1) {
    Rejilla->InCheck = true;
    Rejilla->SetCol(cVentaCodigo);
    Rejilla->InCheck = false;
    // One empty line in a document that takes no new items leaves nothing to work with, so a new
    // document is started.
    if (Documento->Lineas[0].Codigo.isEmpty() && !Documento->PuedeAgregarItems()) {
      Hacer([&] { Documento->NuevoDocumento(); });
      MostrarDocumento();
    }
  }
  MostrarTotal();
}

void TVentaForm::CargarBtnClick() {
  if (Documento == nullptr || Documento->Ocupado || !Cargar) return;
  if (!Hacer([&] { Cargar(*Documento); })) return;
  MostrarDocumento();
  Rejilla->InCheck = true;
  // The cursor goes to the last loaded line, on the row equal to the line count, or to row 1 if
  // nothing was loaded.
  Rejilla->SetRow(std::max(1, Documento->Lineas.size()));
  Rejilla->InCheck = false;
}

void TVentaForm::OtrasClick() {
  if (Documento == nullptr || !ElegirPlantilla) return;
  const QString codigo = ElegirPlantilla(*Documento);
  // An empty code means no template was chosen.
  if (codigo.isEmpty()) return;
  if (!Hacer([&] { Documento->CargarPlantilla(codigo); })) return;
  MostrarPlantillaCargada();
}

void TVentaForm::MostrarPlantillaCargada() {
  MostrarDocumento();
  Rejilla->InCheck = true;
  Rejilla->SetRow(std::max(1, Documento->Lineas.size()));
  Rejilla->InCheck = false;
}

void TVentaForm::ConectarMenuPlantillas() {
  // Connected once; a second call does nothing.
  if (Plantillas != nullptr || Documento == nullptr) return;
  MenuPlantillas->removeAction(SepPlantillas);
  MenuPlantillas->removeAction(Otras);
  delete SepPlantillas;
  delete Otras;
  Plantillas = MenuPlantillasVenta(MenuPlantillas, Documento, [this] { MostrarPlantillaCargada(); });
  // The form's own entries were deleted above, so both pointers must be moved to the new menu's.
  // MostrarDocumento still uses Otras.
  SepPlantillas = Plantillas->SepPlantillas;
  Otras = Plantillas->Otras;
}

void TVentaForm::MostrarCaption() {
  QString titulo = Titulo;
  // If the caption function is absent or fails, the plain title stays.
  if (Caption && Documento) Hacer([&] { titulo = Caption(*Documento); });
  setWindowTitle(titulo);
}

void TVentaForm::ConsultarPrecioClick() {
  if (Documento == nullptr || Documento->IDCliente.isEmpty() || Documento->IDVendedor.isEmpty()) return;
  // A loose line, made by the document but not added to it, serves for the query and is freed on
  // return.
  std::unique_ptr<TInventarioItemVenta> linea = Documento->CrearItem();
  ConsultarPrecio(*linea, this);
}

// ---- Registration ----------------------------------------------------------------------------

void TVentaForm::EnfocarRejilla() {
  Rejilla->setFocus();
  if (Rejilla->InplaceEditor()->isVisible()) Rejilla->InplaceEditor()->selectAll();
}

// Saves the document, pending or for good, and answers whether it was saved. It returns grabado
// and not the result of Hacer, because a cancelled payment raises no error and yet saves nothing.
bool TVentaForm::Registrar(bool pendiente) {
  bool grabado = false;
  Hacer([&] {
    if (pendiente) {
      grabado = Documento->RegistrarPendiente();
      return;
    }
    // A pending save that failed left the document marked pending: F9 registers it for good.
    Documento->Pendiente = false;
    // The document is validated before payment is asked for, so nobody fills in a payment for a
    // sale that would be refused.
    Documento->Validar();
    if (PedirFormaPago && !PedirFormaPago(*Documento)) return;
    grabado = Documento->Registrar();
  });
  return grabado;
}

void TVentaForm::DespuesDeRegistrar() {
  bool sigue = false;
  Hacer([&] { sigue = Documento->NuevoDocumento(); });
  if (!sigue) {
    // Ocupada answers true while Registrando is set, so the flag must fall before the window is
    // asked to close.
    Registrando = false;
    Cerrar();
    return;
  }
  MostrarDocumento();
  if (Visible(EIDCliente)) EIDCliente->setFocus();
}

void TVentaForm::RegistrarBtnClick() {
  if (Documento == nullptr || Documento->Ocupado || Registrando) return;
  // The grid refused to let its cell go when the focus came here: the line does not hold what
  // the cell shows, and nothing is saved until it does.
  if (celdaRechazada_) {
    celdaRechazada_ = false;
    EnfocarRejilla();
    return;
  }
  // A document whose items total zero or less is not registered; the person is told and returned
  // to the grid.
  if (Documento->TotalItems() <= 0) {
    MostrarMensaje(2068);
    EnfocarRejilla();
    return;
  }
  Registrando = true;
  // Lowers Registrando on every way out of the method, exceptions included; left raised, it would
  // block later registrations.
  struct Fin {
    TVentaForm *f;
    ~Fin() { f->Registrando = false; }
  } fin{this};
  int fila = 1, columna = 1;
  QString mensaje;
  // Returns false with the grid row and column of the first faulty line, which are used directly
  // to place the cursor. The message is shown after the cursor is there.
  if (!Documento->PrimerItemInvalido(fila, columna, mensaje)) {
    Rejilla->InCheck = true;
    Rejilla->SetRow(fila);
    Rejilla->SetCol(columna);
    Rejilla->InCheck = false;
    EnfocarRejilla();
    if (!mensaje.isEmpty()) MostrarError(mensaje);
    return;
  }
  // The title shows the number the document should take; another station may take it first.
  const QString anunciado = NumeroDelTitulo(windowTitle());
  if (!Registrar(false)) {
    EnfocarRejilla();
    return;
  }
  if (!anunciado.isEmpty() && !Documento->Numero.isEmpty() && anunciado != Documento->Numero)
    MostrarMensajeFmt(1111, {Documento->Numero});
  DespuesDeRegistrar();
}

void TVentaForm::PendienteBtnClick() {
  if (Documento == nullptr || Documento->Ocupado || Registrando) return;
  if (celdaRechazada_) {
    celdaRechazada_ = false;
    EnfocarRejilla();
    return;
  }
  Registrando = true;
  struct Fin {
    TVentaForm *f;
    ~Fin() { f->Registrando = false; }
  } fin{this};
  // A pending save goes straight to the document, without the total and line checks made for F9.
  if (Registrar(true)) DespuesDeRegistrar();
  else if (Visible(EIDCliente)) EIDCliente->setFocus();
}

void TVentaForm::ReimprimirDocumentoBtnClick(bool porImpresora) {
  if (Documento == nullptr || Documento->Ocupado || !Reimprimir) return;
  const int copias = Documento->Copias;
  // The printer gets a single copy. The document's own count is put back below, also after a
  // failed print, since Hacer does not let the failure through.
  if (porImpresora) Documento->Copias = 1;
  Hacer([&] { Reimprimir(*Documento, porImpresora); });
  Documento->Copias = copias;
  if (LineaDeFilaGrid(1)) EnfocarRejilla();
  else if (Visible(EIDCliente)) EIDCliente->setFocus();
  else if (Visible(cbDepositos)) cbDepositos->setFocus();
}

// ---- Rebuild ---------------------------------------------------------------------------------

void TVentaForm::MostrarDocumento() {
  // Fills the window again from the document, after it is opened, loaded, changed by a dialog or
  // replaced by a new one. It reads the document and writes the widgets, so text not yet handed
  // over is lost.
  if (Documento == nullptr) return;
  TVentas &d = *Documento;
  MostrarCaption();
  EIDCliente->setText(d.IDCliente);
  clienteModificado_ = false;
  ENombreCliente->setText(d.NombreCliente);
  ENombreCliente->setEnabled(true);
  cbDepositos->setCurrentIndex(d.Deposito - 1);
  EOrdenCompra->setText(d.OrdenCompra);
  // A document is shown as new until it has a customer or a line: the state alone stays "new"
  // while the first document is typed.
  // A return whose source choice was cancelled is in the same case, though no longer "new": its
  // vendor stays the document's for the next customer, but is not shown without one.
  const bool nuevo = d.IDCliente.isEmpty() && !TieneLineas();
  if (!nuevo) {
    ENombreCliente->setEnabled(d.OpcionesCliente.Contiene(ocPedirDatosFiscales) && !d.ReadOnly);
    lpVendedor->setEnabled(!d.ReadOnly);
    cbDepositos->setEnabled(!d.ReadOnly);
    const int i = lpVendedor->findData(d.IDVendedor);
    lpVendedor->setCurrentIndex(i);
    // A vendor missing from the list leaves the box empty instead of showing the previous
    // document's.
    if (i < 0) lpVendedor->setEditText(QString());
    Rejilla->InCheck = true;
    // One row per line plus the heading, and never fewer than two.
    Rejilla->SetRowCount(std::max(2, d.Lineas.size() + 1));
    Rejilla->SetRow(1);
    Rejilla->InCheck = false;
    EscribirFilas();
    // The focus goes to the first of these that can take it; Cerrar is the last resort, as in a
    // read-only document with no lines.
    if (Visible(ControlPreferido)) ControlPreferido->setFocus();
    else if (Visible(EIDCliente)) EIDCliente->setFocus();
    else if (Visible(cbDepositos)) cbDepositos->setFocus();
    else if (LineaDeFilaGrid(1)) EnfocarRejilla();
    else CerrarBtn->setFocus();
  } else {
    ENombreCliente->setEnabled(false);
    lpVendedor->setEnabled(false);
    cbDepositos->setEnabled(false);
    lpVendedor->setCurrentIndex(-1);
    lpVendedor->setEditText(QString());
    Rejilla->InCheck = true;
    Rejilla->SetRow(1);
    Rejilla->SetCol(cVentaCodigo);
    Rejilla->SetRowCount(2);
    Rejilla->InCheck = false;
    EscribirFilas();
    // The row is cleared whole, mark included, and the mark returns only if the document already
    // has a line.
    for (int c = 0; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, 1, QString());
    if (LineaDeFilaGrid(1)) Rejilla->SetCells(cVentaMarca, 1, QStringLiteral("*"));
  }
  const bool editable = !d.ReadOnly;
  RegistrarBtn->setEnabled(editable);
  PendienteBtn->setEnabled(editable);
  // Disabling the panel disables the buttons inside it, whatever is set on each of them below.
  PanelTotales->setEnabled(editable);
  EliminarItemBtn->setEnabled(d.PuedeEliminarItems());
  TInventarioItemVenta *l = LineaDeFilaGrid(Rejilla->Row());
  // With no product on the row yet the button stays available; with one, it depends on whether the
  // product carries serials.
  SerialesItemBtn->setEnabled(l == nullptr || l->Codigo.isEmpty() || (l->OpcionesItem & oiSerializado));
  CargarBtn->setEnabled(d.PuedeCargarTransacciones() && bool(Cargar));
  PlantillaBtn->setEnabled(d.PuedeCargarPlantillas());
  Otras->setEnabled(bool(ElegirPlantilla) || Plantillas != nullptr);
  // Needs the document's permission, a previous document to print and a print function set on the
  // window.
  ReimprimirDocumentoBtn->setEnabled(d.PermiteReimprimirDocumento() && !d.UltimoDocumento.isEmpty() && bool(Reimprimir));
  ReimprimirDocumentoBtn->setToolTip(TextoMensajeFmt(1111, {d.UltimoDocumento}));
  PendienteBtn->setVisible(d.PermaneceTemporal());
  MostrarTotalesLinea();
}

// ---- Window ----------------------------------------------------------------------------------

bool TVentaForm::Ocupada() const { return Documento && (Documento->Ocupado || Registrando); }

bool TVentaForm::ConLineas() const { return Documento && TieneLineas(); }

void TVentaForm::closeEvent(QCloseEvent *e) {
  TVentanaDocumento::closeEvent(e);
  // Set only when the close is accepted. From then on, boxes losing the focus no longer write to
  // the document.
  if (e->isAccepted()) cerrando_ = true;
}

void TVentaForm::keyPressEvent(QKeyEvent *e) {
  QWidget *foco = QApplication::focusWidget();
  const bool enRejilla = foco == Rejilla || Rejilla->isAncestorOf(foco);
  // Enter works as Tab in the header boxes. In the grid it is left to the grid and the base
  // window.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !enRejilla) {
    focusNextChild();
    return;
  }
  TVentanaDocumento::keyPressEvent(e);
}

bool TVentaForm::eventFilter(QObject *objeto, QEvent *e) {
  // The name and the order have no check that could refuse them, so they are copied to the
  // document as their box is left. The title is rebuilt after the name because the caption
  // function may use it.
  if ((objeto == ENombreCliente || objeto == EOrdenCompra) && TSalidaCaja::Sale(static_cast<QWidget *>(objeto), e) &&
      Documento && !cerrando_) {
    if (objeto == ENombreCliente) {
      Documento->NombreCliente = ENombreCliente->text();
      MostrarCaption();
    } else if (objeto == EOrdenCompra) {
      Documento->OrdenCompra = EOrdenCompra->text();
    }
  }
  if (e->type() == QEvent::FocusIn && objeto == EOrdenCompra) ControlPreferido = cbDepositos;
  if (e->type() == QEvent::FocusIn && objeto == lpVendedor) lpVendedorEnter();
  if (e->type() == QEvent::KeyPress && objeto == EIDCliente) {
    const auto *k = static_cast<QKeyEvent *>(e);
    if (k->key() == Qt::Key_F12) {
      IDClienteBrowseClick();
      return true;
    }
    // The customer is taken before the next box is chosen: it enables the vendor box.
    const bool adelante = (k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier) ||
                          k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (adelante) {
      // The focus is tested again because accepting the customer can open the dialog and move it
      // elsewhere; moving on once more would skip a box.
      if (TSalidaCaja::Comprobar(EIDCliente, [this] { EIDClienteExit(); }) && Documento &&
          !Documento->IDCliente.isEmpty() && EIDCliente->hasFocus())
        focusNextChild();
      // The key is consumed even if the customer was refused, so that Tab does not move the focus
      // by itself.
      return true;
    }
  }
  return TVentanaDocumento::eventFilter(objeto, e);
}

// ---- Opening ---------------------------------------------------------------------------------

bool AbrirVentaForm(const QString &item, std::unique_ptr<TVentas> documento, QWidget *principal, TVentaForm **ventana,
                    const std::function<void(TVentaForm &)> &preparar) {
  if (!documento || !OpcionPermitida(item) || !VerificarMesDeTrabajo()) return false;
  // The document may come with the main window as parent. It is detached because the form owns it
  // from here, and two owners would free it twice.
  documento->setParent(nullptr);
  auto *forma = new TVentaForm(std::move(documento), nullptr);
  TVentas *d = forma->Documento;
  if (!d->AbrirTablas(Contexto().RutaDatos)) {
    // Deleting the form frees the document too. Nothing has been shown yet, and ventana is not
    // written.
    delete forma;
    return false;
  }
  // The caller sets its functions (caption, load, print, payment) now, because MostrarDocumento
  // enables buttons according to which of them exist.
  if (preparar) preparar(*forma);
  forma->LlenarVendedores();
  if (const TItemMenu *i = BuscarItemMenu(item)) forma->Titulo = i->titulo;
  // The document is started before it is shown, and the title is set before both, since
  // MostrarCaption falls back on it.
  d->NuevoDocumento();
  forma->MostrarDocumento();
  MostrarEnAreaMdi(principal, forma);
  forma->EIDCliente->setFocus();
  if (ventana) *ventana = forma;
  return true;
}

// Makes a menu command in two steps: crear builds the document and ejecutar opens its window. The
// item and the functions are captured by value, because they are used long after this call
// returns.
TComandoMenu ComandoVenta(const QString &item, std::function<std::unique_ptr<TVentas>()> crear,
                          std::function<void(TVentaForm &)> preparar) {
  TComandoMenu c;
  c.crear = [crear](QWidget *principal) -> QObject * {
    std::unique_ptr<TVentas> d = crear();
    // The parent is how ejecutar finds the main window, since it receives only the document.
    if (d) d->setParent(principal);
    return d.release();
  };
  c.ejecutar = [item, preparar](QObject *m) {
    // Read before the call below, which takes the document away from its parent.
    auto *principal = qobject_cast<QWidget *>(m->parent());
    // The object must be the one made by crear, as the cast is not checked. The window takes
    // ownership of it here.
    AbrirVentaForm(item, std::unique_ptr<TVentas>(static_cast<TVentas *>(m)), principal, nullptr, preparar);
    // The document went with its window, or was freed when the window did not open: the menu
    // must not free it again.
    return true;
  };
  return c;
}
