/*
 * Runs the window where a purchase invoice, order, delivery note or return is entered, loaded,
 * saved and reprinted. The document object holds the lines and the amounts, and the grid shows a
 * copy of them that is rewritten after a change. What is typed reaches the document when its box
 * or cell is left, through the exit handlers and AplicarCelda. Both ways of saving end in
 * DespuesDeGrabar, which starts the next document in the same window or closes it. A window is
 * opened by AbrirDocumentoCompra, which checks the permission and the working month before the
 * tables are opened, and the window then owns the document.
 */
#include "purchases/ventanas/compra_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/evaluador.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/usuario.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/busqueda.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/formulario.h"
#include "core/widgets/rejilla_edicion.h"
#include "core/widgets/salida_caja.h"
#include "core/widgets/largo_caja.h"
#include "core/widgets/ventana_mdi.h"
#include "masters/ventanas/deposito.h"
#include "masters/ventanas/detbrowse_cuentas.h"
#include "masters/ventanas/inventarioitem_ventanas.h"
#include "purchases/ventanas/cambio_costo_form.h"
#include "purchases/ventanas/forma_pago_compra_form.h"

// The person in front of a purchase: the line's windows, and the price adjustment when a line's
// cost changes.
class TInterfazComprasVentanas : public TInterfazCompras {
 public:
  // The window serves as parent of the price dialog; the other questions go to item_, which knows
  // nothing of this window.
  explicit TInterfazComprasVentanas(QWidget *ventana) : ventana_(ventana) {}
  void Sonido(TSonidoItem sonido) override { item_.Sonido(sonido); }
  bool VerificarFactorCambio(plat::Table *moneda) override { return item_.VerificarFactorCambio(moneda); }
  bool SeleccionarDeposito(const std::array<double, 6> &existencias, int actual, int &elegido) override {
    return item_.SeleccionarDeposito(existencias, actual, elegido);
  }
  bool CapturarSeriales(TDatosSeriales &datos) override { return item_.CapturarSeriales(datos); }
  bool CapturarSerialesCompuesto(TInventarioItem &item) override { return item_.CapturarSerialesCompuesto(item); }
  bool BuscarProducto(plat::Table *inventario, const QString &codigo, const QString &texto, bool porReferencia,
                      QString &elegido) override {
    return item_.BuscarProducto(inventario, codigo, texto, porReferencia, elegido);
  }
  void Avisar(const ETarsel &aviso) override { item_.Avisar(aviso); }
  bool CambiarCosto(TCambioCosto &ajuste) override { return TCambioCostoForm::Ejecutar(ajuste, ventana_); }

 private:
  TInterfazItemVentanas item_;
  QWidget *ventana_;
};

namespace {

// Column 0 holds the row's mark, so the titles given to EnlazarLineas start at column 1. These
// numbers index the widths and the cells, and some tests compare them by order.
enum : int {
  cCompraMarca = 0,
  cCompraCodigo = 1,
  cCompraDescripcion = 2,
  cCompraCantidad = 3,
  cCompraPrecio = 4,
  cCompraTotal = 5
};

// Without focus of its own the button leaves the cursor in the grid when clicked. If it took the
// focus, ItemsGridExit would run first and move the cursor to the last row, and the click would
// act on the wrong line.
QPushButton *BotonPlano(const QString &texto, QWidget *padre) {
  auto *b = new QPushButton(texto, padre);
  b->setFlat(true);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QString NombreDocumento(TTransacciones tipo) {
  switch (tipo) {
    case DVC: return QStringLiteral("Devolución de Compra");
    case ODC: return QStringLiteral("Orden de Compra");
    case NEC: return QStringLiteral("Nota de Entrega de Compra");
    default: return QStringLiteral("Factura de Compra");
  }
}

// Gives, for example, "Orden de Compra #15 - [Name]", or "* Orden de Compra Temporal #15 - [Name]"
// for a reopened document. Without a provider a new document shows no number, even if it has one.
// The texts go to a single arg call, so a "%1" inside a provider's name is not replaced in turn.
QString TituloPredeterminado(const TCompras &c) {
  const QString nombre = NombreDocumento(c.TipoDocumento());
  const QString numero = c.Numero.isEmpty() ? QStringLiteral("<sin numero>") : c.Numero;
  if (c.Reabierto) return QStringLiteral("* %1 Temporal #%2 - [%3]").arg(nombre, numero, c.NombreProveedor);
  if (c.IDProveedor.isEmpty()) return nombre + QStringLiteral(" #<sin numero> - [Sin Nombre]");
  return QStringLiteral("%1 #%2 - [%3]").arg(nombre, numero, c.NombreProveedor);
}

// The default for NumeroEntrada, run when the number box is left. An empty text is refused before
// a missing provider is, and nothing is assigned in either case.
void NumeroPredeterminado(TCompras &c, const QString &texto) {
  if (texto.trimmed().isEmpty()) throw ETarsel(TextoMensaje(1033), 1033);
  if (c.IDProveedor.isEmpty()) throw ETarsel(TextoMensaje(1035), 1035);
  // A reopened document keeps the number it was stored with; what the box says is ignored without
  // a message.
  if (c.Reabierto) return;
  c.Numero = texto.trimmed();
}

// Runs `f`; what it raises is shown unless it is an abort already told.
bool Mostrando(const std::function<void()> &f) {
  // A refusal and a cancellation both end as false, so the caller cannot tell them apart. Any
  // other exception passes through.
  try {
    f();
    return true;
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
  } catch (const EAbort &) {
    // Cancelled by the person, or already told.
  }
  return false;
}

}  // namespace

// Takes ownership of `compras`, which must already have its tables open and its state set, since
// MostrarDocumento reads it at the end. The visibility and editing flags come before
// CrearEncabezado, which reads them, and the exit watchers come after CrearBotones, because they
// need CerrarBtn.
TCompraForm::TCompraForm(TCompras *compras, QWidget *parent)
    : TVentanaDocumento(parent), Compras(compras), interfaz_(new TInterfazComprasVentanas(this)) {
  setObjectName(QStringLiteral("CompraForm"));
  // Closing the window deletes it, and its destructor deletes the document: pointers to either are
  // dead after that.
  setAttribute(Qt::WA_DeleteOnClose);
  move(5, 5);
  Compras->setParent(this);
  Compras->Interfaz = interfaz_;
  // The order draws its own number and hides the box; a return shows there, unchangeable, the
  // number of what it returns.
  NumeroVisible = Compras->TipoDocumento() != ODC;
  NumeroEditable = Compras->TipoDocumento() == FCM || Compras->TipoDocumento() == NEC;
  // A return's provider and warehouse are those of the document it returns.
  ProveedorEditable = Compras->TipoDocumento() != DVC;
  Titulo = TituloPredeterminado;
  NumeroEntrada = NumeroPredeterminado;
  // For a return or a delivery note the function stays empty, and RegistrarBtnClick then registers
  // without asking for a form of payment.
  if (Compras->TipoDocumento() == FCM || Compras->TipoDocumento() == ODC)
    PedirFormaPago = [this](TCompras &c) { return PedirFormaPagoCompra(c, this); };

  CrearEncabezado();
  CrearRejilla();
  CrearBotones();

  EIDProveedor->installEventFilter(this);
  TSalidaCaja::Vigilar(EIDProveedor, [this](QWidget *destino) { EIDProveedorExit(destino); }, {CerrarBtn});
  TSalidaCaja::Vigilar(EDocumento, [this](QWidget *destino) { EDocumentoExit(destino); }, {CerrarBtn});
  Rejilla->installEventFilter(this);
  setTabOrder(EIDProveedor, EDocumento);
  setTabOrder(EDocumento, cbDepositos);
  setTabOrder(cbDepositos, Rejilla);
  setMinimumHeight(350);
  AnchoMinimo(560);
  resize(640, 400);
  MostrarDocumento();
}

// The provider, the number and the warehouse.
void TCompraForm::CrearEncabezado() {
  auto *cajaProveedor = new QWidget;
  auto *filaProveedor = new QHBoxLayout(cajaProveedor);
  filaProveedor->setContentsMargins(0, 0, 0, 0);
  filaProveedor->setSpacing(1);
  EIDProveedor = new QLineEdit(cajaProveedor);
  EIDProveedor->setObjectName(QStringLiteral("EIDProveedor"));
  LimitarCaracteres(EIDProveedor, 10);
  IDBrowse = CrearBotonBusqueda(cajaProveedor);
  IDBrowse->setObjectName(QStringLiteral("IDBrowse"));
  IDBrowse->setFocusPolicy(Qt::NoFocus);
  filaProveedor->addWidget(EIDProveedor);
  filaProveedor->addWidget(IDBrowse);
  EDocumento = new QLineEdit;
  EDocumento->setObjectName(QStringLiteral("EDocumento"));
  LimitarCaracteres(EDocumento, 10);
  cbDepositos = new QComboBox;
  cbDepositos->setObjectName(QStringLiteral("cbDepositos"));
  // Warehouses count from 1 and the list from 0: warehouse 3 is item 2. MostrarDocumento and
  // cbDepositosClick make the same shift.
  for (int n = 1; n <= 5; ++n) cbDepositos->addItem(TSeleccionarDepositoForm::NombreDeposito(n));
  AgregarCampo(QStringLiteral("Código Proveedor"), cajaProveedor, 0, 0);
  QLabel *lbDocumento = AgregarCampo(QStringLiteral("No. Documento"), EDocumento, 0, 2);
  AgregarCampo(QStringLiteral("Depósito"), cbDepositos, 1, 0);
  lbDocumento->setVisible(NumeroVisible);
  EDocumento->setVisible(NumeroVisible);
  EDocumento->setEnabled(NumeroEditable);
  for (QWidget *w : {static_cast<QWidget *>(EIDProveedor), static_cast<QWidget *>(IDBrowse),
                     static_cast<QWidget *>(cbDepositos)})
    w->setEnabled(ProveedorEditable);
  Encabezado->setColumnStretch(4, 1);
}

// The lines and the bar below them: the line's buttons and the lines' total.
void TCompraForm::CrearRejilla() {
  // The grid asks these functions for the number of lines and for each cell's text. A line without
  // a product shows blanks instead of zeros, so that an empty row looks empty.
  EnlazarLineas({QStringLiteral("Código"), QStringLiteral("Descripción"), QStringLiteral("Cant."), QStringLiteral("Precio"),
                 QStringLiteral("Sub-Total")},
                [this] { return Compras->Lineas.size(); },
                [this](int linea, int col) -> QString {
                  const TInventarioItemCompra &l = Compras->Lineas[linea];
                  switch (col) {
                    case cCompraCodigo: return l.Codigo;
                    case cCompraDescripcion: return l.Descripcion;
                    case cCompraCantidad: return l.Codigo.isEmpty() ? QString() : FormatearMonto(l.Cantidad);
                    case cCompraPrecio: return l.Codigo.isEmpty() ? QString() : FormatearMonto(l.Precio);
                    case cCompraTotal: return l.Codigo.isEmpty() ? QString() : FormatearMonto(l.Total);
                  }
                  return QString();
                });
  // The button in the code cell is the one OnEditButtonClick answers with the product search.
  if (TEGColumn *c = Rejilla->ColumnAt(cCompraCodigo)) c->EditStyle = esEllipsis;
  const int anchos[] = {10, 79, 223, 54, 94, 82};
  for (int c = 0; c < 6; ++c) Rejilla->SetColWidths(c, anchos[c]);
  // The description takes the room the other columns leave, and gives it to a figure that needs it.
  Rejilla->SetColumnaElastica(cCompraDescripcion, 60);
  // The quantity is a figure: with its separators, whole.
  Rejilla->SetColumnaDeCifras(cCompraCantidad);
  // Tab passes over these two because AplicarCelda takes nothing from them: the cursor goes from
  // code to quantity to price.
  for (int c : {cCompraDescripcion, cCompraTotal}) Rejilla->SetTabStops(c, false);
  ReglasRejilla();
  // ---- Status bar of the lines.
  SerialesItemBtn = BotonPlano(QStringLiteral("&Seriales · F4"), PanelTotales);
  DepositoItemBtn = BotonPlano(QStringLiteral("Depósito · F5"), PanelTotales);
  EliminarItemBtn = BotonPlano(QStringLiteral("Eliminar · F6"), PanelTotales);
  PreciosBtn = BotonPlano(QStringLiteral("Precios · F7"), PanelTotales);
  CargarBtn = BotonPlano(QStringLiteral("Cargar · F8"), PanelTotales);
  for (QPushButton *b : {SerialesItemBtn, DepositoItemBtn, EliminarItemBtn, PreciosBtn, CargarBtn}) Totales->addWidget(b);
  Totales->addStretch(1);
  ETotalItems = new TCajaCifra(PanelTotales);
  ETotalItems->setObjectName(QStringLiteral("ETotalItems"));
  Totales->addWidget(ETotalItems);
}

// The window's buttons and keys.
void TCompraForm::CrearBotones() {
  AyudaBtn = new QPushButton(QStringLiteral("&Ayuda"), this);
  ReimprimirDocumentoBtn = new QPushButton(QStringLiteral("Re&imprimir"), this);
  ReimprimirDocumentoBtn->setObjectName(QStringLiteral("ReimprimirDocumentoBtn"));
  ReimprimirOptions = new QMenu(ReimprimirDocumentoBtn);
  QAction *porPantalla = ReimprimirOptions->addAction(QStringLiteral("Por Pantalla"));
  QAction *porImpresora = ReimprimirOptions->addAction(QStringLiteral("Por impresora"));
  porImpresora->setData(1);
  PendienteBtn = new QPushButton(QStringLiteral("Pendiente"), this);
  PendienteBtn->setObjectName(QStringLiteral("PendienteBtn"));
  RegistrarBtn = new QPushButton(QStringLiteral("F9 · Registrar"), this);
  RegistrarBtn->setObjectName(QStringLiteral("RegistrarBtn"));
  CerrarBtn = new QPushButton(QStringLiteral("&Cerrar"), this);
  CerrarBtn->setObjectName(QStringLiteral("CerrarBtn"));
  // Enter is dealt with in keyPressEvent, so none of these buttons may take it as a dialog's
  // default button.
  for (QPushButton *b : {AyudaBtn, ReimprimirDocumentoBtn, PendienteBtn, RegistrarBtn, CerrarBtn}) b->setAutoDefault(false);
  auto *pie = new QHBoxLayout;
  pie->addWidget(AyudaBtn);
  pie->addWidget(ReimprimirDocumentoBtn);
  pie->addStretch(1);
  for (QPushButton *b : {PendienteBtn, RegistrarBtn, CerrarBtn}) pie->addWidget(b);
  // The cast is not checked at run time: the layout made by the base window has to be a box
  // layout.
  static_cast<QBoxLayout *>(layout())->addLayout(pie);

  // textEdited comes from the person's typing and not from setText, so filling the box in
  // MostrarDocumento does not mark the provider as changed.
  connect(EIDProveedor, &QLineEdit::textEdited, this, [this] { proveedorModificado_ = true; });
  connect(IDBrowse, &QToolButton::clicked, this, &TCompraForm::IDBrowseClick);
  // activated is sent for a choice made by the person. The setCurrentIndex calls that show the
  // document do not send it, so they never assign the warehouse again.
  connect(cbDepositos, &QComboBox::activated, this, [this] { cbDepositosClick(); });
  connect(SerialesItemBtn, &QPushButton::clicked, this, &TCompraForm::SerialesItemBtnClick);
  connect(DepositoItemBtn, &QPushButton::clicked, this, &TCompraForm::DepositoItemBtnClick);
  connect(EliminarItemBtn, &QPushButton::clicked, this, &TCompraForm::EliminarItemBtnClick);
  connect(PreciosBtn, &QPushButton::clicked, this, &TCompraForm::PreciosBtnClick);
  connect(CargarBtn, &QPushButton::clicked, this, &TCompraForm::CargarBtnClick);
  connect(RegistrarBtn, &QPushButton::clicked, this, &TCompraForm::RegistrarBtnClick);
  connect(PendienteBtn, &QPushButton::clicked, this, &TCompraForm::PendienteBtnClick);
  connect(CerrarBtn, &QPushButton::clicked, this, &TVentanaDocumento::Cerrar);
  // A plain click reprints to the screen; the right button opens the menu, where the printer can
  // be chosen.
  connect(ReimprimirDocumentoBtn, &QPushButton::clicked, this, [this] { ReimprimirDocumentoBtnClick(true); });
  connect(porPantalla, &QAction::triggered, this, [this] { ReimprimirDocumentoBtnClick(true); });
  connect(porImpresora, &QAction::triggered, this, [this] { ReimprimirDocumentoBtnClick(false); });
  ReimprimirDocumentoBtn->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ReimprimirDocumentoBtn, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &p) { ReimprimirOptions->popup(ReimprimirDocumentoBtn->mapToGlobal(p)); });
  connect(AyudaBtn, &QPushButton::clicked, this, [] { ayuda::MostrarAyuda(0, QStringLiteral("TCompraForm")); });

  AgregarAccion(QStringLiteral("Seriales"), Qt::Key_F4, [this] { SerialesItemBtnClick(); });
  AgregarAccion(QStringLiteral("Depósito"), Qt::Key_F5, [this] { DepositoItemBtnClick(); });
  AgregarAccion(QStringLiteral("Eliminar"), Qt::Key_F6, [this] {
    // The key reaches this function without going through the button, so a disabled button would
    // not stop it. The document's permission and the state of the grid are tested here as well.
    if (!Compras->PuedeEliminarItems() || !Rejilla->isEnabled() || !EliminarItemBtn->isEnabled()) return;
    EliminarItemBtnClick();
    Rejilla->setFocus();
  });
  AgregarAccion(QStringLiteral("Precios"), Qt::Key_F7, [this] { PreciosBtnClick(); });
  AgregarAccion(QStringLiteral("Cargar"), Qt::Key_F8, [this] {
    if (Compras->PuedeCargarTransacciones() && CargarBtn->isEnabled()) CargarBtnClick();
  });
  // F9 takes the cursor to the button first: leaving the grid applies its cell and drops an
  // empty last row before the registration.
  AgregarAccion(QStringLiteral("Registrar"), Qt::Key_F9, [this] {
    // Ir says whether the focus could move. If the cell or box being left refuses its value, the
    // focus stays there and nothing is registered.
    if (TSalidaCaja::Ir(RegistrarBtn)) RegistrarBtnClick();
  });
}

// The grid's rules: entering and leaving its cells, a new row, what each cell takes.
void TCompraForm::ReglasRejilla() {
  Rejilla->OnEnter = [this](TEditStringGrid *) { ItemsGridEnter(); };
  Rejilla->OnExit = [this](TEditStringGrid *) { ItemsGridExit(); };
  Rejilla->OnSelectCell = [this](TEditStringGrid *g, int c, int r, bool &ok) {
    // At this point the cursor has not moved yet: g->Row() is the row being left, and `r` the one
    // asked for.
    const int fila = g->Row();
    // The focus leaving the grid asks for the cell it is on: a code that loads no product is
    // then dropped as on a move to another row, and never keeps the focus in the grid.
    const bool saleDeLaRejilla = c == g->Col() && r == fila;
    ok = AplicarCelda(g->Col(), fila, r != fila || saleDeLaRejilla);
    // Serial numbers still missing are asked for when the cursor changes row, not between cells of
    // one line. If they are not completed, the cursor stays on the row.
    if (ok && r != fila) {
      TInventarioItemCompra *l = LineaDeFilaGrid(fila);
      if (l && !l->Codigo.isEmpty() && !l->SerialesCompletos()) ok = l->CapturarSeriales(false);
    }
  };
  Rejilla->OnNewRow = [this](TEditStringGrid *g, int, bool &acepta) {
    // Refusal is the starting answer, so each early return below leaves the grid without the new
    // row.
    acepta = false;
    if (!Compras->PuedeAgregarItems()) return;
    // The row on offer is the last one. With a RowCount of 3 it is row 2, and the line of row 1
    // must be valid and have its serials before another is added. Row 1 itself has no line before
    // it to judge.
    const int nueva = g->RowCount() - 1;
    if (nueva > 1) {
      // What the cursor leaves counts before the line is judged.
      if (!AplicarCelda(g->Col(), g->Row(), true)) return;
      TInventarioItemCompra *l = LineaDeFilaGrid(nueva - 1);
      if (l == nullptr || !l->Validar() || !l->SerialesCompletos()) return;
    }
    NuevaFilaConLinea(nueva);
    acepta = true;
  };
  Rejilla->OnGetEditLimit = [](TEditStringGrid *, int c, int &limite) {
    limite = c == cCompraCodigo ? 15
             : c == cCompraDescripcion ? 100
             : (c == cCompraCantidad || c == cCompraPrecio) ? 18 : 0;
  };
  // The options of the line decide what may be edited, so two rows of one document can differ. For
  // the other columns, or a row without a line, `puede` stays as the grid passed it.
  Rejilla->OnCanEditModify = [this](TEditStringGrid *g, int c, bool &puede) {
    TInventarioItemCompra *l = LineaDeFilaGrid(g->Row());
    if (l == nullptr) return;
    if (c == cCompraCodigo) puede = l->OpcionesItem & oiCambiarCodigo;
    else if (c == cCompraCantidad) puede = l->OpcionesItem & oiCambiarCantidad;
    else if (c == cCompraPrecio) puede = l->OpcionesItem & 0x0008;
  };
  Rejilla->OnGetTextAlignment = [](TEditStringGrid *, int c, Qt::Alignment &a) {
    a = c == cCompraMarca ? Qt::AlignHCenter : (c >= cCompraPrecio ? Qt::AlignRight : Qt::AlignLeft);
  };
  Rejilla->OnEditButtonClick = [this](TEditStringGrid *g) {
    TInventarioItemCompra *l = LineaDeFilaGrid(g->Row());
    if (g->Col() != cCompraCodigo || l == nullptr) return;
    QString elegido;
    // A cancelled search leaves the cell as it was. A chosen code is only written into the cell:
    // the line takes it when AplicarCelda reads the cell.
    if (!interfaz_->BuscarProducto(Compras->TablaInventario, QString(), QString(), false, elegido)) return;
    g->SetCells(cCompraCodigo, g->Row(), elegido);
    g->MoverA(cCompraCantidad, g->Row());
  };

}

TCompraForm::~TCompraForm() {
  // The document goes with its window.
  delete Compras;
  // LineaDeFilaGrid and Ocupada test for null, so a call that arrives while the base class is
  // being destroyed finds no document.
  Compras = nullptr;
  delete interfaz_;
}

// Returns null for the title row, for a row beyond the lines, or when the document is gone, and
// callers rely on that test. The pointer leads into Lineas: ask for it again after a line has been
// added or removed.
TInventarioItemCompra *TCompraForm::LineaDeFilaGrid(int fila) const {
  const int i = LineaDeFila(fila);
  if (Compras == nullptr || i < 0 || i >= Compras->Lineas.size()) return nullptr;
  return &Compras->Lineas[i];
}

void TCompraForm::EscribirFilas() {
  const int filas = Rejilla->RowCount();
  EscribirLineas();
  // The grid is not left shorter than it was. If it had 4 rows and EscribirLineas leaves 2, it
  // goes back to 4, and the rows without a line lose their mark.
  if (Rejilla->RowCount() < filas) Rejilla->SetRowCount(filas);
  for (int f = 1; f < Rejilla->RowCount(); ++f)
    Rejilla->SetCells(cCompraMarca, f, LineaDeFilaGrid(f) ? QStringLiteral("*") : QString());
}

// Copies the line to its row, including after a refused value, so that the cells show what the
// document really holds.
void TCompraForm::EscribirFila(int fila) {
  TInventarioItemCompra *l = LineaDeFilaGrid(fila);
  if (l == nullptr) return;
  Rejilla->SetCells(cCompraCodigo, fila, l->Codigo);
  Rejilla->SetCells(cCompraDescripcion, fila, l->Descripcion);
  Rejilla->SetCells(cCompraCantidad, fila, FormatearMonto(l->Cantidad));
  Rejilla->SetCells(cCompraPrecio, fila, FormatearMonto(l->Precio));
  Rejilla->SetCells(cCompraTotal, fila, FormatearMonto(l->Total));
}

// AgregarLinea takes no position, so `fila` has to be the row that matches the line just added.
// The function does not check it.
void TCompraForm::NuevaFilaConLinea(int fila) {
  Compras->AgregarLinea();
  Rejilla->SetCells(cCompraMarca, fila, QStringLiteral("* "));
}

// Removes the line and its row together, to keep the two counts in step. The cells are cleared
// first because the grid never drops below the titles and one row: with a RowCount of 2 the row
// remains, only blank.
void TCompraForm::QuitarUltimaFila() {
  const int ultima = Rejilla->RowCount() - 1;
  const int i = LineaDeFila(ultima);
  if (i >= 0 && i < Compras->Lineas.size()) Compras->EliminarItem(i);
  for (int c = 0; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, ultima, QString());
  Rejilla->SetRowCount(std::max(2, ultima));
}

// Row and column are set one after the other, so the cursor passes through a cell nobody chose:
// from row 3, column 4 to row 1, column 1 it stands for a moment on row 1, column 4. InCheck is
// raised for both moves.
void TCompraForm::IrA(int columna, int fila) {
  Rejilla->InCheck = true;
  Rejilla->SetRow(fila);
  Rejilla->SetCol(columna);
  Rejilla->InCheck = false;
}

// The sum comes from the document, not from adding up the cells, so a figure half typed in the
// grid does not count.
void TCompraForm::ActualizarTotales() {
  const int fila = Rejilla->Row();
  if (TInventarioItemCompra *l = LineaDeFilaGrid(fila); l && !l->Codigo.isEmpty())
    Rejilla->SetCells(cCompraTotal, fila, FormatearMonto(l->Total));
  ETotalItems->setText(FormatearMonto(Compras->TotalItems()));
}

void TCompraForm::MostrarDocumento() {
  setWindowTitle(Titulo ? Titulo(*Compras) : QString());
  EIDProveedor->setText(Compras->IDProveedor);
  // Must follow the setText. With the flag still up, leaving the box would assign the same
  // provider again, and that starts the document over.
  proveedorModificado_ = false;
  // A warehouse outside the list leaves the previous choice on show.
  if (Compras->Deposito >= 1 && Compras->Deposito <= cbDepositos->count())
    cbDepositos->setCurrentIndex(Compras->Deposito - 1);
  if (Compras->Estado != etNuevo) {
    if (NumeroVisible) EDocumento->setText(Compras->NumeroDocumentoEntrada());
    EscribirLineas();
    for (int f = 1; f < Rejilla->RowCount(); ++f)
      Rejilla->SetCells(cCompraMarca, f, LineaDeFilaGrid(f) ? QStringLiteral("*") : QString());
    IrA(cCompraCodigo, 1);
    const bool conLinea = LineaDeFilaGrid(1) != nullptr;
    // While loading, the focus goes to the number if it is still to be typed. Otherwise it goes to
    // the provider, and failing that to the grid if it has a line. During the constructor the
    // provider box is not visible yet, so AbrirCompraForm sets the focus after showing the window.
    if (Compras->Estado == etCargando && NumeroVisible && EDocumento->isEnabled() && EDocumento->text().isEmpty())
      EDocumento->setFocus();
    else if (Compras->Estado != etCargando && EIDProveedor->isEnabled() && EIDProveedor->isVisible())
      EIDProveedor->setFocus();
    else if (conLinea)
      Rejilla->setFocus();
  } else {
    // A new document has no lines to write: the grid goes back to the titles and one blank row,
    // and ItemsGridEnter creates the first line later.
    EDocumento->clear();
    Rejilla->SetRowCount(2);
    for (int c = 0; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, 1, QString());
    IrA(cCompraCodigo, 1);
  }
  EliminarItemBtn->setEnabled(Compras->PuedeEliminarItems());
  // Cargar and Reimprimir are supplied after the window is built, so this has to run again once
  // they are set; AbrirDocumentoCompra does so after `preparar`.
  CargarBtn->setEnabled(Compras->PuedeCargarTransacciones() && static_cast<bool>(Cargar));
  ReimprimirDocumentoBtn->setEnabled(Compras->PermiteReimprimirDocumento() && static_cast<bool>(Reimprimir));
  ReimprimirDocumentoBtn->setToolTip(TextoMensajeFmt(1111, {Compras->UltimoDocumento}));
  TInventarioItemCompra *l = LineaDeFilaGrid(Rejilla->Row());
  // Without a line the button stays enabled; SerialesItemBtnClick then finds no line and does
  // nothing.
  SerialesItemBtn->setEnabled(l == nullptr || (l->OpcionesItem & oiSerializado));
  PendienteBtn->setVisible(Compras->PermaneceTemporal());
  ActualizarTotales();
}

// ---- Header -------------------------------------------------------------------------------------

void TCompraForm::EIDProveedorExit(QWidget *destino) {
  // While printing the box keeps the focus.
  if (Compras->Ocupado) throw EAbort();
  // Going to CerrarBtn must not demand a valid provider, and a box not edited has nothing to
  // assign.
  if (destino == CerrarBtn || !proveedorModificado_ || !ProveedorEditable) return;
  // Lowered before the call, so that a second exit while AsignarProveedor is running does not
  // assign the same text again.
  proveedorModificado_ = false;
  try {
    Compras->AsignarProveedor(EIDProveedor->text());
  } catch (const ETarsel &) {
    // The box is left again only with a provider that exists.
    proveedorModificado_ = true;
    throw;
  }
  setWindowTitle(Titulo ? Titulo(*Compras) : QString());
  // The warehouse is read back after the provider is assigned, so the list agrees with the
  // document.
  if (Compras->Deposito >= 1 && Compras->Deposito <= cbDepositos->count())
    cbDepositos->setCurrentIndex(Compras->Deposito - 1);
  // Another provider starts the document over.
  EscribirFilas();
  ActualizarTotales();
  if (NumeroVisible && EDocumento->isEnabled()) EDocumento->setFocus();
}

void TCompraForm::IDBrowseClick() {
  if (!ProveedorEditable) return;
  // The box takes the focus first, so that moving it on at the end counts as leaving the box and
  // EIDProveedorExit loads the chosen provider.
  EIDProveedor->setFocus();
  const QString clave =
      BuscarPorNombreOCodigo(Compras->TablaProveedor, [] { return static_cast<TFDetBrowse *>(new TDetBrowse_Provee); });
  if (clave.isEmpty()) return;
  EIDProveedor->setText(clave);
  // setText does not send textEdited, so the change is marked by hand; without it the exit would
  // ignore the new code.
  proveedorModificado_ = true;
  if (NumeroVisible && EDocumento->isEnabled()) EDocumento->setFocus();
  else Rejilla->setFocus();
}

void TCompraForm::EDocumentoExit(QWidget *destino) {
  // Going back to the provider is allowed with the number empty or not accepted. Otherwise a
  // person without a provider would be held here by message 1035, with no way to enter one.
  if (destino == EIDProveedor || !NumeroEntrada) return;
  NumeroEntrada(*Compras, EDocumento->text());
  setWindowTitle(Titulo ? Titulo(*Compras) : QString());
}

void TCompraForm::cbDepositosClick() { Compras->AsignarDeposito(cbDepositos->currentIndex() + 1); }

// ---- Grid ---------------------------------------------------------------------------------------

bool TCompraForm::AplicarCelda(int columna, int fila, bool cambiaFila) {
  // The result tells whether the cursor may leave the cell: true lets it go, false keeps it there.
  // `cambiaFila` is also true when the focus leaves the grid.
  TInventarioItemCompra *l = LineaDeFilaGrid(fila);
  if (l == nullptr) return true;
  const QString texto = Rejilla->Cells(columna, fila).trimmed();
  if (columna == cCompraCodigo) {
    // An unchanged code is not assigned again, which would load the product anew over the line. An
    // empty one goes on, because an empty line must be dropped or refused below.
    if (!l->Codigo.isEmpty() && texto == l->Codigo) return true;
    bool ok = true;
    try {
      l->AsignarCodigo(texto);
    } catch (const ETarsel &e) {
      MostrarExcepcion(e);
      ok = false;
    } catch (const EAbort &) {
      ok = false;
    }
    // No exception is not enough: an empty text may raise nothing and still leave the line without
    // a product.
    if (ok && !l->Codigo.isEmpty()) {
      EscribirFila(fila);
      ActualizarTotales();
      return true;
    }
    // Within the row the code has to be settled first, so the cell goes back to the line's code
    // and the cursor stays.
    if (!cambiaFila) {
      Rejilla->SetCells(cCompraCodigo, fila, l->Codigo);
      return false;
    }
    // When the row is left, a line that still has its former product gets that code back. An empty
    // line at the end is removed with its row, and one elsewhere, or the only one, stays with a
    // blank code.
    if (!l->Codigo.isEmpty()) {
      Rejilla->SetCells(cCompraCodigo, fila, l->Codigo);
    } else if (Rejilla->RowCount() > 2 && fila == Rejilla->RowCount() - 1) {
      QuitarUltimaFila();
    } else {
      Rejilla->SetCells(cCompraCodigo, fila, QString());
    }
    return true;
  }
  // Without a product there is nothing to give a quantity or a price to, and the text is not
  // evaluated.
  if ((columna == cCompraCantidad || columna == cCompraPrecio) && !l->Codigo.isEmpty()) {
    const double actual = columna == cCompraCantidad ? l->Cantidad : l->Precio;
    // The texts are compared, not the numbers. If a stored price of 3.333 is shown as 3.33,
    // passing through the cell must not replace it with 3.33.
    if (texto == FormatearMonto(actual)) return true;
    bool ok = true;
    try {
      const double x = EvaluarExpresion(texto);
      ComprobarMontoCelda(texto, x);
      if (columna == cCompraCantidad) l->AsignarCantidad(x);
      else l->AsignarPrecio(x);
    } catch (const ETarsel &e) {
      // Said in its cell, where it is corrected (a quantity above what a return's source has
      // left names what is left); F9 would only find it later under another name.
      if (e.Numero() != 0) MostrarExcepcion(e);
      // An error numbered 0 shows no message, but it refuses the cell like the others.
      ok = false;
    } catch (const EAbort &) {
      ok = false;
    }
    // The cell is rewritten from the line even after a refusal: the rejected text gives way to the
    // last accepted value, and the cursor stays for another try.
    Rejilla->SetCells(columna, fila, FormatearMonto(columna == cCompraCantidad ? l->Cantidad : l->Precio));
    EscribirFila(fila);
    ActualizarTotales();
    return ok;
  }
  return true;
}

// Lines need a provider, and a number where it can be typed. Until both are there the focus is
// sent back to the box that is missing, and no line is created.
void TCompraForm::ItemsGridEnter() {
  if (Compras->IDProveedor.isEmpty()) {
    EIDProveedor->setFocus();
    return;
  }
  if (NumeroVisible && EDocumento->isEnabled() && Compras->Numero.isEmpty()) {
    EDocumento->setFocus();
    return;
  }
  if (LineaDeFilaGrid(1) == nullptr) NuevaFilaConLinea(1);
  IrA(cCompraCodigo, 1);
}

void TCompraForm::ItemsGridExit() {
  // The person who is closing the window gets no clean-up of the grid first.
  if (QApplication::focusWidget() == CerrarBtn) return;
  const int ultima = Rejilla->RowCount() - 1;
  TInventarioItemCompra *l = LineaDeFilaGrid(ultima);
  // An empty line at the end is what remains after moving down without typing a code, and it must
  // not reach the registration. In row 1 only the cells are cleared: the line and its mark stay,
  // ready to be used.
  if (l && l->Codigo.isEmpty()) {
    if (ultima == 1) {
      for (int c = cCompraCodigo; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, 1, QString());
    } else {
      QuitarUltimaFila();
    }
  }
  IrA(Rejilla->Col(), Rejilla->RowCount() - 1);
  ActualizarTotales();
}

// ---- Status-bar buttons -------------------------------------------------------------------------

void TCompraForm::SerialesItemBtnClick() {
  if (TInventarioItemCompra *l = LineaDeFilaGrid(Rejilla->Row()); l && !l->Codigo.isEmpty()) l->CapturarSeriales(true);
}

void TCompraForm::DepositoItemBtnClick() {
  const int fila = Rejilla->Row();
  TInventarioItemCompra *l = LineaDeFilaGrid(fila);
  if (l == nullptr || l->Codigo.isEmpty()) return;
  // If the choice is cancelled or fails, the row is rewritten all the same, with the values the
  // line kept.
  Mostrando([&] { l->SeleccionarDeposito(); });
  EscribirFila(fila);
  ActualizarTotales();
}

void TCompraForm::EliminarItemBtnClick() {
  if (Compras->Ocupado) return;
  const int fila = Rejilla->Row();
  // With several rows, the line leaves the document and the cells below move up one place.
  // Deleting row 2 of a grid with a RowCount of 4 copies row 3 over it and leaves a RowCount of 3.
  if (Rejilla->RowCount() > 2) {
    const int i = LineaDeFila(fila);
    if (i >= 0 && i < Compras->Lineas.size()) Compras->EliminarItem(i);
    const int ultima = Rejilla->RowCount() - 1;
    for (int r = fila; r < ultima; ++r)
      for (int c = 0; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, r, Rejilla->Cells(c, r + 1));
    // The cursor moves before the grid shrinks: when the last row goes, it would otherwise stand
    // on a row that no longer exists.
    IrA(Rejilla->Col(), fila == ultima ? fila - 1 : fila);
    Rejilla->SetRowCount(ultima);
  } else {
    // The only line is emptied, not removed, so the grid keeps a row to type in.
    IrA(cCompraCodigo, 1);
    if (TInventarioItemCompra *l = LineaDeFilaGrid(1)) l->Limpiar();
    for (int c = cCompraCodigo; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, 1, QString());
    // A document that accepts no new lines could do nothing with a blank one, so it is started
    // over completely.
    if (!Compras->PuedeAgregarItems()) {
      Compras->NuevoDocumento();
      MostrarDocumento();
    }
  }
  ActualizarTotales();
}

void TCompraForm::PreciosBtnClick() {
  if (Compras->Ocupado) return;
  const int fila = Rejilla->Row();
  TInventarioItemCompra *l = LineaDeFilaGrid(fila);
  if (l == nullptr || l->Codigo.isEmpty()) return;
  Mostrando([&] { l->AjustarPrecios(); });
  // The cell has to show the price left by the adjustment. AplicarCelda would take an outdated
  // figure as typed by the person and put it back in the line.
  Rejilla->SetCells(cCompraPrecio, fila, FormatearMonto(l->Precio));
  ActualizarTotales();
}

void TCompraForm::CargarBtnClick() {
  if (Compras->Ocupado || !Cargar) return;
  Mostrando([&] { Cargar(*Compras); });
  // The window is redrawn whether or not something was loaded, since a cancelled or failed load
  // can also have touched the document.
  MostrarDocumento();
  if (NumeroVisible && EDocumento->isEnabled()) EDocumento->setFocus();
  IrA(cCompraCodigo, Rejilla->RowCount() - 1);
}

// ---- Registering --------------------------------------------------------------------------------

void TCompraForm::DespuesDeGrabar() {
  // Stays false if NuevoDocumento raises, so an exception and a plain refusal both close the
  // window.
  bool nuevo = false;
  try {
    nuevo = Compras->NuevoDocumento();
  } catch (const ETarsel &e) {
    // The document is saved; a failure to start the next one says why and closes the window.
    MostrarExcepcion(e);
  } catch (const EAbort &) {
    // Already told; the window closes.
  }
  if (!nuevo) {
    Cerrar();
    return;
  }
  // The saved document leaves the window before the next one starts: a return's load dialog
  // opens over an empty window with the next number in its title, not over the one saved.
  MostrarDocumento();
  if (Iniciar && !Iniciar(*Compras)) {
    Cerrar();
    return;
  }
  // Shown a second time because Iniciar may have filled the document just begun.
  MostrarDocumento();
  if (EIDProveedor->isEnabled()) EIDProveedor->setFocus();
}

void TCompraForm::RegistrarBtnClick() {
  // A payment dialog or a message keeps events running, so F9 or the button could arrive again
  // halfway. Registrando turns the second call away.
  if (Compras->Ocupado || Registrando) return;
  Registrando = true;
  // The destructor lowers the flag however the function ends, exceptions included; otherwise the
  // window could not save again. It needs the window to be alive at that moment.
  struct Fin {
    TCompraForm *f;
    ~Fin() { f->Registrando = false; }
  } fin{this};
  bool registrado = false;
  {
    // A dialog shown here, before Registrar, is the document's too: a save that does not happen
    // keeps nothing of it.
    TIntentoRegistro intento(*Compras);
    bool grabado = false;
    const bool seguir = Mostrando([&] {
      // The registration is never the pending save.
      Compras->Pendiente = false;
      // The document is validated before the payment is asked for, so nobody fills in a payment
      // for a document that will be refused. Declining the payment raises EAbort, which ends the
      // attempt without a message.
      Compras->Validar();
      if (PedirFormaPago && !PedirFormaPago(*Compras)) throw EAbort();
      grabado = Compras->Registrar();
    });
    // Terminar is told of success only if nothing was raised and Registrar returned true; its
    // answer, not `grabado`, decides what follows.
    registrado = intento.Terminar(seguir && grabado);
  }
  // Outside the block on purpose: `intento` has been destroyed by now, so it does not reach into
  // the next document.
  if (registrado) DespuesDeGrabar();
  else Rejilla->setFocus();
}

void TCompraForm::PendienteBtnClick() {
  if (Compras->Ocupado || Registrando) return;
  Registrando = true;
  struct Fin {
    TCompraForm *f;
    ~Fin() { f->Registrando = false; }
  } fin{this};
  bool grabado = false;
  // No form of payment is asked for here, unlike in a registration.
  Mostrando([&] { grabado = Compras->RegistrarPendiente(); });
  if (grabado) {
    DespuesDeGrabar();
  } else {
    // After a failed attempt the document must not remain marked as pending.
    Compras->Pendiente = false;
    EIDProveedor->setFocus();
  }
}

void TCompraForm::ReimprimirDocumentoBtnClick(bool porPantalla) {
  if (Compras->Ocupado || !Reimprimir) return;
  // The number of copies belongs to the document in hand, so what a reprint does with it is undone
  // afterwards, even if the reprint failed.
  const int copias = Compras->Copias;
  Mostrando([&] { Reimprimir(*Compras, porPantalla); });
  Compras->Copias = copias;
  if (LineaDeFilaGrid(1)) Rejilla->setFocus();
  else if (EIDProveedor->isEnabled()) EIDProveedor->setFocus();
  else if (NumeroVisible && EDocumento->isEnabled()) EDocumento->setFocus();
}

// ---- Window -------------------------------------------------------------------------------------

bool TCompraForm::Ocupada() const { return Compras && Compras->Ocupado; }

// A second row counts as content even while it is blank; with a single row it takes a product
// code.
bool TCompraForm::ConLineas() const {
  const TInventarioItemCompra *primera = LineaDeFilaGrid(1);
  return Rejilla->RowCount() > 2 || (primera && !primera->Codigo.isEmpty());
}

bool TCompraForm::eventFilter(QObject *objeto, QEvent *e) {
  // F12 in the provider box opens the search and goes no further; the rest, including the grid's
  // events, is left to the base window.
  if (e->type() == QEvent::KeyPress && objeto == EIDProveedor &&
             static_cast<QKeyEvent *>(e)->key() == Qt::Key_F12) {
    IDBrowseClick();
    return true;
  }
  return TVentanaDocumento::eventFilter(objeto, e);
}

void TCompraForm::keyPressEvent(QKeyEvent *e) {
  QWidget *foco = focusWidget();
  // Outside the grid Enter presses the focused button or moves to the next box, which applies the
  // one being left. Inside the grid, or in an editor within it, the key is not touched.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && foco != Rejilla && !Rejilla->isAncestorOf(foco)) {
    if (auto *b = qobject_cast<QPushButton *>(foco)) b->click();
    else focusNextChild();
    return;
  }
  TVentanaDocumento::keyPressEvent(e);
}

// Returns false if the tables do not open, and the document is then still the caller's: it changes
// owner when TCompraForm is built.
bool AbrirCompraForm(TCompras *documento, TCompraForm **ventana) {
  // Read before the window is created, because its constructor makes itself the document's parent.
  auto *principal = qobject_cast<QWidget *>(documento->parent());
  // What opening the tables tells (a failed save left in the log) reaches the person.
  TInterfazComprasVentanas aviso(principal);
  documento->Interfaz = &aviso;
  const bool abiertas = documento->AbrirTablas(Contexto().RutaDatos);
  // `aviso` lives on this function's stack, so the document must not keep its address; the window
  // sets an interface of its own.
  documento->Interfaz = nullptr;
  if (!abiertas) return false;
  documento->NuevoDocumento();
  auto *forma = new TCompraForm(documento);
  MostrarEnAreaMdi(principal, forma);
  forma->EIDProveedor->setFocus();
  if (ventana) *ventana = forma;
  return true;
}

bool AbrirDocumentoCompra(const QString &item, TCompras *documento, const std::function<void(TCompraForm &)> &preparar,
                          TCompraForm **ventana) {
  // Cleared first, so that the paths that fail leave the caller with null and not an old pointer.
  if (ventana) *ventana = nullptr;
  if (documento == nullptr) return false;
  TCompraForm *forma = nullptr;
  // The checks stop at the first one that fails, so without permission or a valid month no table
  // is opened.
  if (!OpcionPermitida(item) || !VerificarMesDeTrabajo() || !AbrirCompraForm(documento, &forma)) return false;
  if (preparar) {
    // `preparar` can set the functions and flags the window consults, and the document is shown
    // again so that buttons and title follow them.
    preparar(*forma);
    forma->MostrarDocumento();
    forma->EIDProveedor->setFocus();
  }
  // A document that cannot start (a return whose source was not chosen) leaves no window.
  if (forma->Iniciar && !forma->Iniciar(*documento)) {
    forma->Cerrar();
    // A closed window deletes itself and the document with it, so its address is not handed out.
    forma = nullptr;
  }
  if (ventana) *ventana = forma;
  // True also when Iniciar declined and the window was closed: the caller has to look at `ventana`
  // to know whether one is open.
  return true;
}
