#include "sales/ventanas/punto_venta_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/evaluador.h"
#include "core/base/excepciones.h"
#include "core/base/formato_numerico.h"
#include "core/base/menu_comandos.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/usuario.h"
#include "core/devices/dispositivos.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "core/widgets/seleccion_formato.h"
#include "masters/ventanas/inventarioitem_ventanas.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/cargar_factura.h"
#include "sales/ventanas/control_caja_form.h"
#include "sales/ventanas/dialogos_venta.h"
#include "sales/ventanas/impresion_ventas.h"
#include "sales/ventanas/menu_plantillas.h"

// What the till's lines and document ask of the cashier: the sales windows' own, the supervisor's
// key for a customer that needs one included.
class TInterfazPuntoVenta : public TInterfazVentasVentanas {};

namespace {

enum Col { cMarca = 0, cCodigo, cDescripcion, cCantidad, cUnidad, cPrecio, cDescuento, cImpuesto, cTotal };
const QString kMarca = QStringLiteral("*");

QString Moneda(double x) {
  return QStringLiteral("Bs ") + LocaleDelPrograma().toString(static_cast<double>(RedondearDosDecimales(x)), 'f', 2);
}

// A button text of two lines is written with " / " in the list below.
QString TextoBoton(const char *t) { return QString::fromUtf8(t).replace(QStringLiteral(" / "), QStringLiteral("\n")); }

bool EsLetraNumero(const QKeyEvent *k) {
  const QString t = k->text();
  return t.size() == 1 && (t[0].isDigit() || t[0] == QLatin1Char('-') || t[0] == QLatin1Char('.') || t[0] == QLatin1Char(','));
}

}  // namespace

TPuntoDeVentaForm::TPuntoDeVentaForm(QWidget *parent) : QMainWindow(parent), interfaz_(new TInterfazPuntoVenta) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Facturación en Punto de Venta"));
  setMinimumSize(550, 350);

  // ---- Tool bar.
  BarraPuntoDeVenta = new QToolBar(QStringLiteral("Principal"), this);
  BarraPuntoDeVenta->setObjectName(QStringLiteral("BarraPuntoDeVenta"));
  BarraPuntoDeVenta->setMovable(true);
  BarraPuntoDeVenta->setToolButtonStyle(Qt::ToolButtonTextOnly);
  struct TItem {
    QAction **accion;
    const char *nombre, *texto, *caption, *hint;
    bool visible;
  };
  const TItem items[] = {
      {&DetalleBtn, "DetalleBtn", "F2 /  Detalles", "Ampliar Detalles", "Ampliar Detalles", true},
      {&VendedorBtn, "VendedorBtn", "CONTROL-F2 / Vendedor", "Cambiar Vendedor", "Cambiar el Vendedor actual", true},
      {&ClienteBtn, "ClienteBtn", "F3 · Cli&ente", "Cambiar Cliente", "Cambia el Cliente de la Factura", true},
      {&CantidadBtn, "CantidadBtn", "F4 · Cantidad", "Cambiar Cantidad", "Cambiar Cantidad", true},
      {&PrecioBtn, "PrecioBtn", "F5 · Precio", "Cambiar Precio", "Cambiar Precio", true},
      {&DescuentoLineaBtn, "DescuentoLineaBtn", "C-F5 · Dcto", "Descuento por Linea", "Descuento por Linea", false},
      {&EliminarItemBtn, "EliminarItemBtn", "F6 · Eliminar", "Eliminar item", "Eliminar un item existente", true},
      {&DetalladoBtn, "DetalladoBtn", "F7 / Vender al Detal", "Vender al Detal o por Empaque",
       "Vender al Detal o por Empaque", true},
      {&DepositoBtn, "DepositoBtn", "SHIFT-F7 / Depósito", "Depósito", "Depósito de Inventario", false},
      {&SerialesItemBtn, "SerialesItemBtn", "&Seriales", "Seriales", "Seriales de productos", false},
      {&CargarBtn, "CargarBtn", "F8 · Cargar", "Cargar documentos", "Cargar documentos", false},
      {&PlantillaBtn, "PlantillaBtn", "&Plantilla", "Plantillas", "Cargar Plantillas predefinidas", false},
      {&PendienteBtn, "PendienteBtn", "P&endiente", "Pendiente", "Colocar como factura pendiente", false},
      {&RegistrarBtn, "RegistrarBtn", "F9 · Registrar", "Registrar", "Registrar la factura", true},
      {&MenuControlCaja, "MenuControlCaja", "F10 · Caja", "Control de Caja", "Control de Caja", true},
      {&ReimprimirBtn, "ReimprimirBtn", "Reimprimir", "R&eimprimir", "Reimprimir Docuemento anterior", false},
  };
  for (const TItem &i : items) {
    QAction *a = new QAction(TextoBoton(i.texto), this);
    a->setObjectName(QString::fromLatin1(i.nombre));
    a->setIconText(TextoBoton(i.texto));
    a->setToolTip(QString::fromUtf8(i.caption));
    a->setStatusTip(QString::fromUtf8(i.hint));
    // An item the bar does not show is left out of it, not hidden: a hidden action is a
    // disabled one, and every item answers its key whether it shows or not.
    if (i.visible) MostrarEnBarra(a);
    *i.accion = a;
  }
  addToolBar(Qt::TopToolBarArea, BarraPuntoDeVenta);
  MenuPlantillas = new QMenu(this);
  PantallaPuntoVenta = new QMenu(this);
  PantallaPuntoVenta->addAction(QStringLiteral("Configurar Barra de Herramientas..."), this,
                                [this] { ConfigurarBarra(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &p) { PantallaPuntoVenta->popup(mapToGlobal(p)); });

  connect(DetalleBtn, &QAction::triggered, this, [this] {
    if (TInventarioItemVenta *l = LineaDeFila(ItemsGrid->Row())) EditarDetalles(*l, this);
  });
  connect(VendedorBtn, &QAction::triggered, this, [this] { VendedorBtnClick(); });
  connect(ClienteBtn, &QAction::triggered, this, [this] { ClienteBtnClick(); });
  connect(CantidadBtn, &QAction::triggered, this, [this] { SolicitarColumna(cCantidad); });
  connect(PrecioBtn, &QAction::triggered, this, [this] { SolicitarColumna(cPrecio); });
  connect(DescuentoLineaBtn, &QAction::triggered, this, [this] { SolicitarColumna(cDescuento); });
  connect(EliminarItemBtn, &QAction::triggered, this, [this] { EliminarItemBtnClick(); });
  connect(DetalladoBtn, &QAction::triggered, this, [this] { DetalladoBtnClick(); });
  connect(PendienteBtn, &QAction::triggered, this, [this] { PendienteBtnClick(); });
  connect(CargarBtn, &QAction::triggered, this, [this] {
    if (!Documento || !CargarFactura(this, *Documento)) return;
    ActualizarPantalla();
    MoverCursor(cCodigo, ItemsGrid->RowCount() - 1);
  });
  connect(DepositoBtn, &QAction::triggered, this, [this] {
    ColumnaSolicitada = cPrecio;
    const int fila = ItemsGrid->Row();
    TInventarioItemVenta *l = LineaDeFila(fila);
    if (l == nullptr || l->Codigo.isEmpty()) return;
    try {
      l->SeleccionarDeposito();
    } catch (const std::exception &) {
      // The cells below show the line as it stayed.
    }
    EscribirFila(fila, cCantidad);
    ActualizarDisplay();
  });
  connect(SerialesItemBtn, &QAction::triggered, this, [this] {
    if (TInventarioItemVenta *l = LineaDeFila(ItemsGrid->Row()); l && !l->Codigo.isEmpty()) l->CapturarSeriales(true);
  });
  connect(RegistrarBtn, &QAction::triggered, this, [this] { RegistrarBtnClick(); });
  connect(MenuControlCaja, &QAction::triggered, this, [this] {
    AbrirControlCaja(Contexto().Usuario ? Contexto().Usuario->CodigoUsuario() : QString(), this);
  });
  connect(ReimprimirBtn, &QAction::triggered, this, [this] {
    if (Documento && ReimprimirFactura(*Documento)) Mensajes->clear();
  });
  connect(PlantillaBtn, &QAction::triggered, this, [this] {
    MenuPlantillas->popup(ItemsGrid->mapToGlobal(QPoint(ItemsGrid->width() / 2, 0)));
  });

  // ---- Status header.
  auto *central = new QWidget(this);
  auto *v = new QVBoxLayout(central);
  v->setContentsMargins(2, 2, 2, 2);
  auto *cabecera = new QWidget(central);
  cabecera->setObjectName(QStringLiteral("ItemsStatusBar"));
  auto *h = new QHBoxLayout(cabecera);
  h->setContentsMargins(4, 2, 8, 2);
  Mensajes = new QLabel(cabecera);
  Mensajes->setObjectName(QStringLiteral("Mensajes"));
  QFont negrita = Mensajes->font();
  negrita.setBold(true);
  Mensajes->setFont(negrita);
  lbHora = new QLabel(cabecera);
  lbHora->setObjectName(QStringLiteral("lbHora"));
  lbHora->setFont(negrita);
  lbHora->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  TextoMonto = new QLabel(QStringLiteral("Total"), cabecera);
  TextoMonto->setObjectName(QStringLiteral("TextoMonto"));
  TextoMonto->setFont(negrita);
  Monto = new QLabel(QStringLiteral("Bs. 0.00"), cabecera);
  Monto->setObjectName(QStringLiteral("Monto"));
  QFont grande = negrita;
  grande.setPixelSize(28);
  Monto->setFont(grande);
  Monto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Monto->setStyleSheet(QStringLiteral("QLabel { color: white; background: navy; padding: 2px 8px; }"));
  Monto->setMinimumWidth(260);
  h->addWidget(Mensajes, 1);
  h->addWidget(lbHora);
  h->addSpacing(10);
  h->addWidget(TextoMonto);
  h->addWidget(Monto);
  v->addWidget(cabecera);

  // ---- Page 1: the grid.
  Paginas = new QStackedWidget(central);
  Paginas->setObjectName(QStringLiteral("Paginas"));
  ItemsGrid = new TEditStringGrid(Paginas);
  ItemsGrid->setObjectName(QStringLiteral("ItemsGrid"));
  ItemsGrid->SetColCount(9);
  for (int c = 0; c < 9; ++c) ItemsGrid->AddColumn(c == cCodigo ? esEllipsis : (c == cUnidad || c == cPrecio) ? esDropDown : esSimple);
  ItemsGrid->SetRowCount(2);
  ItemsGrid->SetFixedRows(1);
  ItemsGrid->SetFixedCols(1);
  const char *titulos[] = {"", "Código", "Descripción  ·  (ALT-D)", "Cant.", "Und.", "Precio", "Dcto.", "Imp.", "Sub-Total"};
  for (int c = 0; c < 9; ++c) ItemsGrid->SetCells(c, 0, QString::fromUtf8(titulos[c]));
  const int anchos[] = {10, 92, 111, 40, 35, 64, 48, 50, 75};
  for (int c = 0; c < 9; ++c) ItemsGrid->SetColWidths(c, anchos[c]);
  ItemsGrid->SetTabStops(cImpuesto, false);
  ItemsGrid->SetTabStops(cTotal, false);
  QFont letra = ItemsGrid->font();
  letra.setBold(true);
  letra.setPixelSize(12);
  ItemsGrid->setFont(letra);
  ItemsGrid->verticalHeader()->setDefaultSectionSize(20);
  ItemsGrid->OnGetTextAlignment = [](TEditStringGrid *, int c, Qt::Alignment &a) {
    a = c == cMarca ? Qt::AlignCenter : c >= cPrecio ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
  };
  ItemsGrid->OnGetEditLimit = [](TEditStringGrid *, int c, int &l) {
    l = c == cCodigo ? 15 : c == cDescripcion ? 100 : (c == cCantidad || c == cPrecio || c == cDescuento) ? 18 : 0;
  };
  ItemsGrid->OnCanEditModify = [this](TEditStringGrid *g, int c, bool &puede) {
    TInventarioItemVenta *l = LineaDeFila(g->Row());
    if (l == nullptr) return;
    switch (c) {
      case cCodigo: puede = (l->OpcionesItem & oiCambiarCodigo) != 0; break;
      case cDescripcion: puede = l->CambiarDescripcion; break;
      case cCantidad: puede = (l->OpcionesItem & oiCambiarCantidad) != 0; break;
      case cPrecio:
        puede = (l->OpcionesItem & oiCambiarPrecio) && (!Contexto().Usuario || Contexto().Usuario->PermitePrecio(0));
        break;
      case cDescuento: puede = !Contexto().Usuario || Contexto().Usuario->PermiteCambiarDescuento(); break;
      default: puede = false;
    }
  };
  ItemsGrid->OnCanEditAcceptKey = [this](TEditStringGrid *g, int c, QChar k, bool &acepta) {
    if (c != cCantidad || (k != QLatin1Char(',') && k != QLatin1Char('.'))) return;
    TInventarioItemVenta *l = LineaDeFila(g->Row());
    acepta = l != nullptr && (l->OpcionesItem & oiFraccionado);
  };
  ItemsGrid->OnSelectCell = [this](TEditStringGrid *g, int c, int r, bool &ok) { ok = SalirDeCelda(g->Col(), g->Row(), c, r); };
  ItemsGrid->OnColEnter = [this](TEditStringGrid *, int c, bool &ok) { ok = EntrarColumna(c); };
  ItemsGrid->OnNewRow = [this](TEditStringGrid *, int, bool &acepta) { NuevaFilaGrid(acepta); };
  ItemsGrid->OnExit = [this](TEditStringGrid *) { ItemsGridExit(); };
  ItemsGrid->OnEnter = [this](TEditStringGrid *) {
    if (Documento && LineaDeFila(1) == nullptr) {
      NuevaFila();
      MoverCursor(cCodigo, 1);
    }
  };
  ItemsGrid->OnEditButtonClick = [this](TEditStringGrid *g) {
    TInventarioItemVenta *l = LineaDeFila(g->Row());
    if (g->Col() != cCodigo || l == nullptr) return;
    if (!l->BuscarProducto(g->Cells(cCodigo, g->Row()), QString())) return;
    g->SetCells(cCodigo, g->Row(), l->Codigo);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(g, &tab);
  };
  Paginas->addWidget(ItemsGrid);

  // ---- Page 2: the payment.
  auto *pago = new QWidget(Paginas);
  pago->setObjectName(QStringLiteral("PaginaPago"));
  auto *g = new QGridLayout(pago);
  auto num = [pago](bool soloLectura) {
    auto *e = new TCustomNumEdit(pago);
    e->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    e->setReadOnly(soloLectura);
    e->setFocusPolicy(soloLectura ? Qt::NoFocus : Qt::StrongFocus);
    return e;
  };
  auto calc = [pago] {
    auto *e = new TRxCalcEdit(pago);
    e->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    return e;
  };
  EPrimerDescuento = num(true);
  EPorcPrimerDescuento = num(true);
  EPorcPrimerDescuento->SetDisplayFormat(QStringLiteral(",0.00 %"));
  ETotalItems = num(true);
  ESegundoDescuento = calc();
  EPorcSegundoDescuento = calc();
  EPorcSegundoDescuento->SetMaxValue(100);
  EFlete = calc();
  EPorcFlete = calc();
  ETotalNeto = num(true);
  EImpuesto = num(true);
  EPorcImpuesto = num(true);
  ETotalOperacion = num(true);
  QFont fTotal = ETotalOperacion->font();
  fTotal.setBold(true);
  ETotalOperacion->setFont(fTotal);
  EEfectivo = calc();
  ECheque = calc();
  ENumeroCheque = new QLineEdit(pago);
  ENumeroCheque->setMaxLength(12);
  ETarjeta = calc();
  ENumeroTarjeta = new QLineEdit(pago);
  ENumeroTarjeta->setMaxLength(15);
  cbTarjeta = new QComboBox(pago);
  cbTarjeta->addItems({QStringLiteral("VISA"), QStringLiteral("MASTER "), QStringLiteral("AMEX"), QStringLiteral("DINNERS"),
                       QStringLiteral("MAESTRO")});
  cbTarjeta->setCurrentIndex(0);
  PanelCredito = new QWidget(pago);
  auto *hc = new QHBoxLayout(PanelCredito);
  hc->setContentsMargins(0, 0, 0, 0);
  ECredito = calc();
  EVence = new QDateEdit(PanelCredito);
  EVence->setCalendarPopup(true);
  EVence->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  EVence->setFocusPolicy(Qt::ClickFocus);
  hc->addWidget(new QLabel(QStringLiteral("Crédito"), PanelCredito));
  hc->addWidget(ECredito);
  hc->addWidget(new QLabel(QStringLiteral("Vence"), PanelCredito));
  hc->addWidget(EVence);
  PanelRetencion = new QWidget(pago);
  auto *hr = new QHBoxLayout(PanelRetencion);
  hr->setContentsMargins(0, 0, 0, 0);
  ERetencion = calc();
  hr->addWidget(new QLabel(QStringLiteral("Retención"), PanelRetencion));
  hr->addWidget(ERetencion);
  ENota = new QLineEdit(pago);
  ENota->setMaxLength(100);  // the header's "Nota"
  SECopias = new QSpinBox(pago);
  SECopias->setRange(0, 999);
  FormatoImpresionBtn = new QPushButton(QStringLiteral("F5 · Formato Impresión"), pago);
  AyudaBtn = new QPushButton(QStringLiteral("Ayuda"), pago);
  BitBtn2 = new QPushButton(QStringLiteral("F9 · Aceptar"), pago);
  RegresarBtn = new QPushButton(QStringLiteral("ESC · Regresar"), pago);
  int f = 0;
  auto fila = [&](const QString &t, QWidget *a, QWidget *b = nullptr, QWidget *c = nullptr) {
    auto *l = new QLabel(t, pago);
    l->setBuddy(a);
    g->addWidget(l, f, 0);
    g->addWidget(a, f, 1);
    if (b) g->addWidget(b, f, 2);
    if (c) g->addWidget(c, f, 3);
    ++f;
  };
  fila(QStringLiteral("Dcto. Productos"), EPrimerDescuento, EPorcPrimerDescuento);
  fila(QStringLiteral("Total Bruto"), ETotalItems);
  fila(QStringLiteral("&Descuento"), ESegundoDescuento, EPorcSegundoDescuento);
  fila(QStringLiteral("&Flete"), EFlete, EPorcFlete);
  fila(QStringLiteral("Total Neto"), ETotalNeto);
  fila(QStringLiteral("Impuesto"), EImpuesto, EPorcImpuesto);
  fila(QStringLiteral("Total"), ETotalOperacion);
  fila(QStringLiteral("&Efectivo"), EEfectivo);
  auto *numCheque = new QLabel(QStringLiteral("No."), pago);
  fila(QStringLiteral("&Cheque"), ECheque, numCheque, ENumeroCheque);
  auto *tipo = new QWidget(pago);
  auto *ht = new QHBoxLayout(tipo);
  ht->setContentsMargins(0, 0, 0, 0);
  ht->addWidget(new QLabel(QStringLiteral("No."), tipo));
  ht->addWidget(ENumeroTarjeta);
  ht->addWidget(new QLabel(QStringLiteral("Tipo"), tipo));
  ht->addWidget(cbTarjeta);
  fila(QStringLiteral("&Tarjeta"), ETarjeta, tipo);
  g->addWidget(PanelCredito, f++, 1, 1, 3);
  g->addWidget(PanelRetencion, f++, 1, 1, 3);
  fila(QStringLiteral("&Nota"), ENota);
  g->addWidget(ENota, f - 1, 1, 1, 3);
  fila(QStringLiteral("No. de C&opias"), SECopias);
  auto *botones = new QHBoxLayout;
  for (QPushButton *b : {FormatoImpresionBtn, AyudaBtn, BitBtn2, RegresarBtn}) {
    b->setFocusPolicy(Qt::TabFocus);
    botones->addWidget(b);
  }
  g->addLayout(botones, f++, 0, 1, 4);
  g->setRowStretch(f, 1);
  g->setColumnStretch(4, 1);
  Paginas->addWidget(pago);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { RegistrarBtnClick(); });
  connect(RegresarBtn, &QPushButton::clicked, this, [this] { Regresar(false); });
  connect(FormatoImpresionBtn, &QPushButton::clicked, this, [this] { FormatoImpresionBtnClick(); });
  connect(AyudaBtn, &QPushButton::clicked, this, [this] { ayuda::MostrarAyuda(ayuda::kIndice, QStringLiteral("TPuntoDeVentaForm")); });
  connect(SECopias, &QSpinBox::valueChanged, this, [this](int n) {
    if (Documento) Documento->Copias = n;
  });
  connect(Paginas, &QStackedWidget::currentChanged, this, [this](int pagina) {
    for (QAction *a : {SerialesItemBtn, DepositoBtn, CantidadBtn, PrecioBtn, EliminarItemBtn, CargarBtn, PlantillaBtn})
      a->setEnabled(pagina == 0);
  });
  v->addWidget(Paginas, 1);
  setCentralWidget(central);

  SeccionBarra = QStringLiteral("BarraPuntoVenta ") + (Contexto().Usuario ? Contexto().Usuario->CodigoUsuario() : QString());
  CargarBarra();

  reloj_ = new QTimer(this);
  connect(reloj_, &QTimer::timeout, this, [this] { lbHora->setText(plat::Now().time().toString(QStringLiteral("hh:mm:ss"))); });
  reloj_->start(1000);
  lbHora->setText(plat::Now().time().toString(QStringLiteral("hh:mm:ss")));
  InstalarFiltro(this);
}

TPuntoDeVentaForm::~TPuntoDeVentaForm() {
  reloj_->stop();
  if (Documento) {
    // The window frees its document; the document's lines speak to this window's interface.
    Documento->Interfaz = nullptr;
    delete Documento.data();
  }
  delete interfaz_;
}

void TPuntoDeVentaForm::InstalarFiltro(QWidget *w) {
  w->installEventFilter(this);
  for (QWidget *h : w->findChildren<QWidget *>()) h->installEventFilter(this);
}

QList<QAction *> TPuntoDeVentaForm::ItemsBarra() const {
  return {DetalleBtn,   VendedorBtn,     ClienteBtn, CantidadBtn,  PrecioBtn,    DescuentoLineaBtn,
          EliminarItemBtn, DetalladoBtn, DepositoBtn, SerialesItemBtn, CargarBtn, PlantillaBtn,
          PendienteBtn, RegistrarBtn,    MenuControlCaja, ReimprimirBtn};
}

// ---- Tool bar layout --------------------------------------------------------------------------

namespace {
QString ArchivoControl() { return Contexto().RutaDatos.isEmpty() ? QString() : Contexto().RutaDatos + QStringLiteral("/control.ini"); }
}  // namespace

void TPuntoDeVentaForm::MostrarEnBarra(QAction *a) {
  BarraPuntoDeVenta->addAction(a);
  if (QWidget *b = BarraPuntoDeVenta->widgetForAction(a)) b->setMinimumSize(82, 42);
}

bool TPuntoDeVentaForm::EnBarra(QAction *a) const { return BarraPuntoDeVenta->actions().contains(a); }

void TPuntoDeVentaForm::OrdenarBarra(const QStringList &visibles) {
  for (QAction *a : BarraPuntoDeVenta->actions()) BarraPuntoDeVenta->removeAction(a);
  for (const QString &n : visibles)
    for (QAction *a : ItemsBarra())
      if (a->objectName() == n && !EnBarra(a)) MostrarEnBarra(a);
}

void TPuntoDeVentaForm::GuardarBarra() const {
  const QString archivo = ArchivoControl();
  if (archivo.isEmpty()) return;
  QStringList visibles;
  for (QAction *a : BarraPuntoDeVenta->actions()) visibles << a->objectName();
  try {
    plat::IniFile::Write(archivo, SeccionBarra, QStringLiteral("Posicion"),
                         QString::number(static_cast<int>(toolBarArea(BarraPuntoDeVenta))));
    plat::IniFile::Write(archivo, SeccionBarra, QStringLiteral("Visibles"), visibles.join(QLatin1Char(',')));
  } catch (const std::exception &) {
    // The bar comes back as it was defined; nothing of the sale depends on it.
  }
}

void TPuntoDeVentaForm::CargarBarra() {
  const QString archivo = ArchivoControl();
  if (archivo.isEmpty()) return;
  const QString posicion = plat::IniFile::Read(archivo, SeccionBarra, QStringLiteral("Posicion"));
  const QString visibles = plat::IniFile::Read(archivo, SeccionBarra, QStringLiteral("Visibles"));
  if (!visibles.isEmpty()) OrdenarBarra(visibles.split(QLatin1Char(','), Qt::SkipEmptyParts));
  bool ok = false;
  const int area = posicion.toInt(&ok);
  if (ok && (area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea || area == Qt::TopToolBarArea ||
             area == Qt::BottomToolBarArea))
    addToolBar(static_cast<Qt::ToolBarArea>(area), BarraPuntoDeVenta);
}

void TPuntoDeVentaForm::ConfigurarBarra() {
  SeccionBarra = QStringLiteral("BarraPuntoVenta ") + (Contexto().Usuario ? Contexto().Usuario->CodigoUsuario() : QString());
  QDialog d(this);
  d.setWindowTitle(QStringLiteral("Configurar Barra de Herramientas"));
  auto *lista = new QListWidget(&d);
  lista->setDragDropMode(QAbstractItemView::InternalMove);
  QList<QAction *> orden = BarraPuntoDeVenta->actions();
  for (QAction *a : ItemsBarra())
    if (!orden.contains(a)) orden << a;
  for (QAction *a : orden) {
    auto *i = new QListWidgetItem(a->toolTip(), lista);
    i->setData(Qt::UserRole, a->objectName());
    i->setFlags(i->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
    i->setCheckState(EnBarra(a) ? Qt::Checked : Qt::Unchecked);
  }
  auto *b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  connect(b, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  auto *l = new QVBoxLayout(&d);
  l->addWidget(lista);
  l->addWidget(b);
  if (d.exec() != QDialog::Accepted) return;
  QStringList visibles;
  for (int i = 0; i < lista->count(); ++i)
    if (lista->item(i)->checkState() == Qt::Checked) visibles << lista->item(i)->data(Qt::UserRole).toString();
  OrdenarBarra(visibles);
  GuardarBarra();
}

// ---- Document binding -------------------------------------------------------------------------

void TPuntoDeVentaForm::AsignarDocumento(TPuntodeVenta *documento) {
  Documento = documento;
  if (!documento) return;
  documento->Interfaz = interfaz_;
  documento->AlCalcularVuelto = [this](double vuelto) {
    TextoMonto->setText(QStringLiteral("Vuelto"));
    TextoMonto->setProperty("Tag", 1);
    Monto->setText(Moneda(vuelto) + QStringLiteral("  "));
  };
  ConectarImpresionVentas(*documento);
  if (!Plantillas)
    Plantillas = MenuPlantillasVenta(MenuPlantillas, documento, [this] {
      ActualizarPantalla();
      MoverCursor(cCodigo, ItemsGrid->RowCount() - 1);
    });
}

TInventarioItemVenta *TPuntoDeVentaForm::LineaDeFila(int fila) const {
  const int i = fila - 1;
  if (!Documento || i < 0 || i >= Documento->Lineas.size()) return nullptr;
  return &Documento->Lineas[i];
}

bool TPuntoDeVentaForm::FilaConProducto(int fila) const {
  TInventarioItemVenta *l = LineaDeFila(fila);
  return l != nullptr && !l->Codigo.isEmpty();
}

void TPuntoDeVentaForm::EscribirFila(int fila, int desde) {
  TInventarioItemVenta *l = LineaDeFila(fila);
  if (l == nullptr) return;
  ItemsGrid->SetCells(cMarca, fila, kMarca);
  auto poner = [&](int c, const QString &t) {
    if (c >= desde) ItemsGrid->SetCells(c, fila, t);
  };
  poner(cCodigo, l->Codigo);
  poner(cDescripcion, l->Descripcion);
  poner(cCantidad, l->Codigo.isEmpty() ? QString() : FormatearMonto(l->Cantidad));
  poner(cUnidad, l->Codigo.isEmpty() ? QString() : l->UnidadDeVenta());
  poner(cPrecio, l->Codigo.isEmpty() ? QString() : FormatearMonto(l->Precio));
  poner(cDescuento, l->Codigo.isEmpty() ? QString() : FormatearMonto(l->DescuentoLinea()));
  poner(cImpuesto, l->Codigo.isEmpty() ? QString() : FormatearMonto(l->ImpuestoLinea));
  poner(cTotal, l->Codigo.isEmpty() ? QString() : FormatearMonto(l->Total));
  if (fila == ItemsGrid->Row() && desde <= ItemsGrid->Col()) ItemsGrid->MostrarEditor();
}

void TPuntoDeVentaForm::NuevaFila() {
  AlinearLineas();
  Documento->AgregarLinea();
  const int fila = Documento->Lineas.size();
  if (ItemsGrid->RowCount() <= fila) ItemsGrid->SetRowCount(fila + 1);
  for (int c = 0; c < ItemsGrid->ColCount(); ++c) ItemsGrid->SetCells(c, fila, QString());
  ItemsGrid->SetCells(cMarca, fila, kMarca);
}

void TPuntoDeVentaForm::QuitarFila(int fila) {
  const int i = fila - 1;
  if (Documento && i >= 0 && i < Documento->Lineas.size()) Documento->EliminarItem(i);
  const int ultima = ItemsGrid->RowCount() - 1;
  for (int r = fila; r < ultima; ++r)
    for (int c = 0; c < ItemsGrid->ColCount(); ++c) ItemsGrid->SetCells(c, r, ItemsGrid->Cells(c, r + 1));
  for (int c = 0; c < ItemsGrid->ColCount(); ++c) ItemsGrid->SetCells(c, ultima, QString());
  if (ItemsGrid->RowCount() > 2) {
    if (ItemsGrid->Row() >= ultima) MoverCursor(ItemsGrid->Col(), ultima - 1);
    ItemsGrid->SetRowCount(ItemsGrid->RowCount() - 1);
  }
  ItemsGrid->viewport()->update();
}

void TPuntoDeVentaForm::MoverCursor(int c, int r) {
  const bool antes = ItemsGrid->InCheck;
  ItemsGrid->InCheck = true;
  ItemsGrid->SetRow(r);
  ItemsGrid->SetCol(c);
  ItemsGrid->InCheck = antes;
  ItemsGrid->MostrarEditor();
}

// Lines the grid has lost (a row removed by the grid itself) leave the document too.
void TPuntoDeVentaForm::AlinearLineas() {
  if (!Documento) return;
  while (Documento->Lineas.size() > ItemsGrid->RowCount() - 1) Documento->EliminarItem(Documento->Lineas.size() - 1);
}

// ---- Grid rules -------------------------------------------------------------------------------

bool TPuntoDeVentaForm::ChequeoLinea(int fila) {
  TInventarioItemVenta *l = LineaDeFila(fila);
  if (l == nullptr) return false;
  if (!l->SerialesCompletos() && !l->CapturarSeriales(false)) return false;
  if (l->Validar()) return true;
  const std::uint32_t e = l->ErroresItem;
  if (e & 0x40u) MoverCursor(cCantidad, fila);
  else if (e & 0x04u) MoverCursor(cPrecio, fila);
  else if (e & 0x08u) MoverCursor(cDescuento, fila);
  return false;
}

bool TPuntoDeVentaForm::EntrarColumna(int c) {
  if (!Documento) return true;
  const int fila = ItemsGrid->Row();
  const int ultima = ItemsGrid->RowCount() - 1;
  const bool esUltima = fila == ultima;
  const int anterior = ItemsGrid->Col();
  auto agregar = [this] {
    NuevaFila();
    MoverCursor(cCodigo, ItemsGrid->RowCount() - 1);
    ActualizarDisplay();
  };
  bool permitido = false;
  switch (c) {
    case cCodigo:
      ColumnaSolicitada = -1;
      permitido = true;
      break;
    case cDescripcion:
      if (ColumnaSolicitada == cDescripcion) {
        TInventarioItemVenta *l = LineaDeFila(fila);
        permitido = l && l->CambiarDescripcion;
        if (!permitido) MoverCursor(cCodigo, fila);
      } else {
        if (esUltima) {
          if (ChequeoLinea(fila)) agregar();
        } else {
          MoverCursor(cCodigo, fila + 1);
        }
        ColumnaSolicitada = -1;
      }
      break;
    case cCantidad:
      if (ColumnaSolicitada == cCantidad || !esUltima) permitido = true;
      else if (ChequeoLinea(fila)) agregar();
      break;
    case cUnidad:
      if (!esUltima) permitido = true;
      else if (ChequeoLinea(fila)) agregar();
      break;
    case cPrecio:
    case cDescuento: {
      const int previa = c == cPrecio ? cCantidad : cPrecio;
      const std::uint32_t error = c == cPrecio ? 0x04u : 0x08u;
      if (ColumnaSolicitada == c) {
        permitido = true;
      } else if (ColumnaSolicitada == previa) {
        if (esUltima) agregar();
        else MoverCursor(cCodigo, fila + 1);
        ColumnaSolicitada = -1;
      } else if (!esUltima) {
        permitido = true;
      } else {
        TInventarioItemVenta *l = LineaDeFila(fila);
        if (l && (l->SerialesCompletos() || l->CapturarSeriales(false)) &&
            (l->Validar() || (l->ErroresItem & ~error) == 0)) {
          NuevaFila();
          permitido = true;
        }
      }
      break;
    }
    default:
      permitido = false;
  }
  if (permitido) {
    switch (anterior) {
      case cCodigo: Mensajes->setText(QStringLiteral("Utilice F-12 Para buscar por Descripción o F-11 para buscar por Referencia.")); break;
      case cCantidad: Mensajes->setText(QStringLiteral(" Ingrese la cantidad a vender")); break;
      case cPrecio: Mensajes->setText(QStringLiteral(" Ingrese el precio de venta")); break;
      case cDescuento: Mensajes->setText(QStringLiteral(" Ingrese o modifique el descuento")); break;
      default: break;
    }
    if (ColumnaSolicitada != cCantidad && ColumnaSolicitada != cPrecio) ColumnaSolicitada = -1;
  }
  return permitido;
}

bool TPuntoDeVentaForm::SalirDeCelda(int columna, int fila, int c, int r) {
  TInventarioItemVenta *l = LineaDeFila(fila);
  if (l == nullptr || ItemsGrid->Tag == 1 || Documento->Estado == etCargando) return true;
  const bool mismaFila = r == fila;
  auto numero = [this](int col, int f, double &x) {
    try {
      x = EvaluarExpresion(ItemsGrid->Cells(col, f));
      ComprobarMontoCelda(ItemsGrid->Cells(col, f), x);
      return true;
    } catch (const ETarsel &) {
      return false;
    } catch (const EAbort &) {
      return false;
    }
  };
  switch (columna) {
    case cCodigo: {
      QString texto = ItemsGrid->Cells(cCodigo, fila).trimmed();
      const bool enFoco = ItemsGrid->hasFocus() || ItemsGrid->isAncestorOf(QApplication::focusWidget());
      if (texto.isEmpty() && fila > 1 && mismaFila && enFoco) {
        // An empty code repeats the product of the row above, from the same warehouse.
        if (TInventarioItemVenta *arriba = LineaDeFila(fila - 1)) {
          texto = arriba->Codigo;
          ItemsGrid->SetCells(cCodigo, fila, texto);
          l->AsignarDeposito(arriba->Deposito);
        }
      }
      if (!texto.isEmpty() && texto == l->Codigo) break;
      try {
        l->AsignarCodigo(texto);
        EscribirFila(fila, cDescripcion);
        ItemsGrid->SetCells(cCodigo, fila, l->Codigo);
        ActualizarFilaActual();
      } catch (const std::exception &e) {
        const auto *t = dynamic_cast<const ETarsel *>(&e);
        if (mismaFila && c != columna) {
          ItemsGrid->SetCells(cCodigo, fila, l->Codigo);
          if (t && t->Numero() > 0) MostrarMensaje(t->Numero());
          return false;
        }
        if (l->Codigo.isEmpty() && ItemsGrid->RowCount() > 2) QuitarFila(fila);
        else ItemsGrid->SetCells(cCodigo, fila, l->Codigo);
        if (t && t->Numero() > 0) MostrarMensaje(t->Numero());
        ActualizarDisplay();
        return true;
      }
      break;
    }
    case cDescripcion:
      l->AsignarDescripcion(ItemsGrid->Cells(cDescripcion, fila));
      ItemsGrid->SetCells(cDescripcion, fila, l->Descripcion);
      break;
    case cCantidad:
    case cPrecio:
    case cDescuento: {
      if (l->Codigo.isEmpty()) break;
      double x = 0;
      bool ok = numero(columna, fila, x);
      if (ok) {
        try {
          if (columna == cCantidad) l->AsignarCantidad(x);
          else if (columna == cPrecio) l->AsignarPrecio(x);
          else l->AsignarDescuento(x);
        } catch (const ETarsel &e) {
          // The cashier is told why the figure is refused (the stock, a price under the
          // minimum), as at the desk.
          ok = false;
          if (e.Numero() != 0) MostrarExcepcion(e);
        } catch (const std::exception &) {
          ok = false;
        }
      }
      EscribirFila(fila, cCantidad);
      ActualizarFilaActual();
      if (!ok) return false;
      break;
    }
    case cUnidad: {
      const QString t = ItemsGrid->EditorText().trimmed();
      if (!t.isEmpty() && l->TieneUnidadDetallado && (t.startsWith(QLatin1Char('1')) == l->VentaAlDetal)) {
        try {
          l->CambiarUnidadDeVenta();
        } catch (const ETarsel &e) {
          EscribirFila(fila, cCantidad);
          if (e.Numero() != 0) MostrarMensaje(e.Numero());
          return false;
        }
      }
      EscribirFila(fila, cCantidad);
      ActualizarFilaActual();
      break;
    }
    default:
      break;
  }
  if (!mismaFila && !l->Codigo.isEmpty()) {
    if (!l->SerialesCompletos() && !l->CapturarSeriales(false)) return false;
    if (!l->Validar()) {
      const std::uint32_t e = l->ErroresItem;
      MoverCursor(e & 0x04u ? cPrecio : e & 0x08u ? cDescuento : cCantidad, fila);
      return false;
    }
  }
  return true;
}

void TPuntoDeVentaForm::NuevaFilaGrid(bool &acepta) {
  acepta = false;
  // The grid has added the row already; the line of the row before it is the last one.
  const int ultima = ItemsGrid->RowCount() - 2;
  if (!Documento || !Documento->PuedeAgregarItems() || ultima < 1) return;
  const int col = ItemsGrid->Col();
  if (col == cMarca || col == cUnidad) return;
  if (!SalirDeCelda(col, ultima, col, ultima)) return;
  if (!ChequeoLinea(ultima)) return;
  AlinearLineas();
  Documento->AgregarLinea();
  acepta = true;
  ItemsGrid->SetCells(cMarca, ItemsGrid->RowCount() - 1, kMarca);
}

void TPuntoDeVentaForm::ItemsGridExit() {
  ItemsValidos = true;
  FilaPendiente = 1;
  ColumnaPendiente = 1;
  if (!Documento) return;
  AlinearLineas();
  const int ultima = ItemsGrid->RowCount() - 1;
  TInventarioItemVenta *l = LineaDeFila(ultima);
  if (l == nullptr) {
    ItemsValidos = false;
    return;
  }
  if (!l->Validar()) {
    if (ultima == 1) {
      for (int c = 1; c < ItemsGrid->ColCount(); ++c) ItemsGrid->SetCells(c, 1, QString());
      Documento->EliminarItem(0);
      NuevaFila();
      MoverCursor(cCodigo, 1);
      ItemsValidos = false;
    } else {
      QuitarFila(ultima);
    }
  }
  const int nueva = ItemsGrid->RowCount() - 1;
  MoverCursor(ItemsGrid->Col() == cMarca ? cCodigo : ItemsGrid->Col(), nueva);
  ActualizarDisplay();
  if (TInventarioItemVenta *u = LineaDeFila(nueva); u && !u->SerialesCompletos()) {
    ItemsValidos = false;
    FilaPendiente = nueva;
    ColumnaPendiente = cCantidad;
  }
}

// ---- Display and panel ------------------------------------------------------------------------

void TPuntoDeVentaForm::ActualizarFilaActual() {
  const int fila = ItemsGrid->Row();
  if (TInventarioItemVenta *l = LineaDeFila(fila); l && !l->Codigo.isEmpty()) {
    ItemsGrid->SetCells(cDescuento, fila, FormatearMonto(l->DescuentoLinea()));
    ItemsGrid->SetCells(cImpuesto, fila, FormatearMonto(l->ImpuestoLinea));
    ItemsGrid->SetCells(cTotal, fila, FormatearMonto(l->Total));
  }
  ActualizarDisplay();
}

void TPuntoDeVentaForm::ActualizarDisplay() {
  if (!Documento || TextoMonto->property("Tag").toInt() == 1) return;
  const double total = Documento->TotalOperacion();
  Monto->setText(Moneda(total) + QStringLiteral("  "));
  int fila = ItemsGrid->Row();
  TInventarioItemVenta *l = LineaDeFila(fila);
  if (l != nullptr && l->Codigo.isEmpty()) {
    if (fila == 1) {
      MostrarTextoDisplay(QStringLiteral("CAJA ABIERTA"), QStringLiteral("PROXIMO CLIENTE"));
      return;
    }
    l = LineaDeFila(--fila);
  } else if (l == nullptr && fila > 1) {
    l = LineaDeFila(--fila);
  }
  if (l != nullptr && !l->Codigo.isEmpty())
    MostrarItemDisplay(l->Descripcion, static_cast<double>(static_cast<long double>(l->ImpuestoLinea) + l->Total), total);
}

void TPuntoDeVentaForm::RestaurarPanel() {
  TextoMonto->setText(QStringLiteral("Total"));
  TextoMonto->setProperty("Tag", 0);
  Monto->setText(Moneda(Documento ? Documento->TotalOperacion() : 0) + QStringLiteral("  "));
  MostrarTextoDisplay(QStringLiteral("CAJA ABIERTA"), QStringLiteral("PROXIMO CLIENTE"));
}

// ---- Keys -------------------------------------------------------------------------------------

bool TPuntoDeVentaForm::EnPago() const { return Paginas->currentIndex() == 1; }

void TPuntoDeVentaForm::EnfocarGrid() {
  Paginas->setCurrentIndex(0);
  ItemsGrid->setFocus();
  ItemsGrid->MostrarEditor();
  if (ItemsGrid->InplaceEditor()->isVisible()) {
    ItemsGrid->InplaceEditor()->setFocus();
    ItemsGrid->InplaceEditor()->selectAll();
  }
}

void TPuntoDeVentaForm::SolicitarColumna(int columna) {
  if (!Documento || EnPago()) return;
  ColumnaSolicitada = columna;
  const int fila = ItemsGrid->Row();
  if (FilaConProducto(fila)) {
    ItemsGrid->MoverA(columna, fila);
  } else if (fila > 1 && fila == ItemsGrid->RowCount() - 1 && LineaDeFila(fila) != nullptr) {
    // The empty new row goes; the cursor goes up to the line the key meant.
    QuitarFila(fila);
    MoverCursor(columna, fila - 1);
  }
  EnfocarGrid();
}

void TPuntoDeVentaForm::TeclaGrid(QKeyEvent *k, bool &consumida) {
  if (TextoMonto->property("Tag").toInt() == 1) RestaurarPanel();
  const Qt::KeyboardModifiers m = k->modifiers();
  if ((k->key() == Qt::Key_F12 || k->key() == Qt::Key_F11) && ItemsGrid->Col() == cCodigo &&
      (m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
    const int fila = ItemsGrid->Row();
    if (TInventarioItemVenta *l = LineaDeFila(fila)) {
      const bool hallado = k->key() == Qt::Key_F12 ? l->BuscarProducto(ItemsGrid->Cells(cCodigo, fila), QString())
                                                   : l->BuscarPorReferencia();
      if (hallado) {
        ItemsGrid->SetCells(cCodigo, fila, l->Codigo);
        ItemsGrid->MostrarEditor();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(ItemsGrid, &tab);
      }
    }
    consumida = true;
    return;
  }
  if (k->key() == Qt::Key_D && m == Qt::AltModifier) {
    SolicitarColumna(cDescripcion);
    consumida = true;
    return;
  }
  if (k->key() == Qt::Key_Plus && (m & Qt::KeypadModifier) && (m & (Qt::ShiftModifier | Qt::ControlModifier))) {
    const int fila = ItemsGrid->Row();
    if (fila > 1)
      if (TInventarioItemVenta *arriba = LineaDeFila(fila - 1); arriba && !arriba->Codigo.isEmpty()) {
        try {
          arriba->AsignarCantidad(static_cast<double>(static_cast<long double>(arriba->Cantidad) + 1));
        } catch (const std::exception &) {
          // The quantity stays as it was; the cell below shows it.
        }
        EscribirFila(fila - 1, cCantidad);
        ActualizarDisplay();
      }
    consumida = true;
  }
}

bool TPuntoDeVentaForm::TeclaVentana(QKeyEvent *k) {
  const Qt::KeyboardModifiers m = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool ctrl = m == Qt::ControlModifier, shift = m == Qt::ShiftModifier, nada = m == Qt::NoModifier;
  auto activa = [](QAction *a) {
    if (a->isEnabled()) a->trigger();
    return true;
  };
  switch (k->key()) {
    case Qt::Key_F1:
      if (!ctrl) break;
      if (Documento) {
        // A line of its own, never one of the sale's.
        std::unique_ptr<TInventarioItemVenta> linea = Documento->CrearItem();
        ConsultarPrecio(*linea, this);
      }
      return true;
    case Qt::Key_F2:
      if (ctrl) return activa(VendedorBtn);
      if (nada) return activa(DetalleBtn);
      break;
    case Qt::Key_F3:
      if (nada) return activa(ClienteBtn);
      break;
    case Qt::Key_F4:
      if (nada) return activa(CantidadBtn);
      break;
    case Qt::Key_F5:
      if (EnPago()) {
        FormatoImpresionBtnClick();
        return true;
      }
      if (ctrl) return activa(DescuentoLineaBtn);
      if (nada) return activa(PrecioBtn);
      break;
    case Qt::Key_F6:
      if (Documento && Documento->PuedeEliminarItems() && ItemsGrid->isEnabled() && EliminarItemBtn->isEnabled())
        EliminarItemBtnClick();
      return true;
    case Qt::Key_F7:
      if (shift) return activa(DepositoBtn);
      if (ctrl) {
        if (PlantillaBtn->isEnabled()) PlantillaBtn->trigger();
        return true;
      }
      if (nada) return activa(DetalladoBtn);
      break;
    case Qt::Key_F8:
      return activa(CargarBtn);
    case Qt::Key_F9:
      if (ctrl) PendienteBtnClick();
      else RegistrarBtnClick();
      return true;
    case Qt::Key_F10:
      return activa(MenuControlCaja);
    case Qt::Key_F11:
      if (m == (Qt::ControlModifier | Qt::ShiftModifier)) return activa(ReimprimirBtn);
      break;
    case Qt::Key_Escape:
      if (EnPago()) Regresar(true);
      else Cerrar();
      return true;
    default:
      break;
  }
  return false;
}

bool TPuntoDeVentaForm::eventFilter(QObject *objeto, QEvent *evento) {
  if (evento->type() == QEvent::ChildAdded) {
    auto *ce = static_cast<QChildEvent *>(evento);
    if (ce->child()->isWidgetType()) ce->child()->installEventFilter(this);
  }
  auto *w = qobject_cast<QWidget *>(objeto);
  if (w == nullptr || (w != this && !isAncestorOf(w))) return QMainWindow::eventFilter(objeto, evento);
  if (evento->type() == QEvent::ShortcutOverride) {
    // In the main window's document area the main window's short cuts (Ctrl+F1 "Acerca de...",
    // F10 its menu) would take the till's keys before they reach it.
    auto *k = static_cast<QKeyEvent *>(evento);
    const bool enGrid = objeto == ItemsGrid || objeto == ItemsGrid->InplaceEditor();
    const bool propia = (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12) || k->key() == Qt::Key_Escape ||
                        (enGrid && k->key() == Qt::Key_D && k->modifiers() == Qt::AltModifier);
    if (propia) {
      k->accept();
      return true;
    }
  } else if (evento->type() == QEvent::KeyPress) {
    auto *k = static_cast<QKeyEvent *>(evento);
    const bool enGrid = objeto == ItemsGrid || objeto == ItemsGrid->InplaceEditor();
    if (enGrid) {
      bool consumida = false;
      TeclaGrid(k, consumida);
      if (consumida) return true;
    }
    if (TeclaVentana(k)) return true;
    if (!enGrid && EnPago() && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
        k->modifiers() == Qt::NoModifier) {
      auto *calc = qobject_cast<TRxCalcEdit *>(objeto);
      if (calc && calc->CalculadoraAbierta()) return false;
      if (qobject_cast<QPushButton *>(objeto)) return false;
      focusNextChild();
      return true;
    }
    if (EnPago()) {
      for (QWidget *caja : {static_cast<QWidget *>(ESegundoDescuento), static_cast<QWidget *>(EPorcSegundoDescuento),
                            static_cast<QWidget *>(EFlete), static_cast<QWidget *>(EPorcFlete),
                            static_cast<QWidget *>(EEfectivo)})
        if (objeto == caja && EsLetraNumero(k)) caja->setProperty("Tag", 1);
    }
  } else if (evento->type() == QEvent::KeyRelease && (objeto == ItemsGrid || objeto == ItemsGrid->InplaceEditor())) {
    auto *k = static_cast<QKeyEvent *>(evento);
    if (k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier) &&
        (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
      return true;
  } else if (evento->type() == QEvent::FocusIn && EnPago() && !regresandoFoco_) {
    EntrarPago(w);
  } else if (evento->type() == QEvent::FocusOut && EnPago() && !regresandoFoco_) {
    SalirPago(w);
  }
  return QMainWindow::eventFilter(objeto, evento);
}

// ---- Payment page -----------------------------------------------------------------------------

double TPuntoDeVentaForm::MontoRestante(double x) const {
  const long double pagado = static_cast<long double>(EEfectivo->ValorAlmacenado()) + ECheque->ValorAlmacenado() +
                             ETarjeta->ValorAlmacenado() + ECredito->ValorAlmacenado() + ERetencion->ValorAlmacenado();
  const long double r = static_cast<long double>(ETotalOperacion->ValorAlmacenado()) - pagado + x;
  return r > 0 ? static_cast<double>(r) : 0.0;
}

void TPuntoDeVentaForm::RecalcularPago() {
  if (!Documento) return;
  const long double p = Documento->PorcImpuesto();
  const long double bruto = static_cast<long double>(ETotalItems->ValorAlmacenado()) - ESegundoDescuento->ValorAlmacenado() +
                            EFlete->ValorAlmacenado();
  ETotalNeto->SetValue(RedondearDosDecimales(bruto));
  EImpuesto->SetValue(RedondearDosDecimales(p * static_cast<long double>(ETotalNeto->ValorAlmacenado()) * 0.01L));
  EPorcImpuesto->SetValue(RedondearDosDecimales(p));
  const double total = RedondearDosDecimales(p * static_cast<long double>(ETotalNeto->ValorAlmacenado()) * 0.01L + bruto);
  ETotalOperacion->SetValue(total);
  Monto->setText(Moneda(total) + QStringLiteral("  "));
  if (PanelRetencion->isVisibleTo(this))
    ERetencion->SetValue(RedondearDosDecimales(static_cast<long double>(total) * Documento->PorcRetencion));
  if (EEfectivo->ValorAlmacenado() > 0 && total != MontoRestante(0)) {
    EEfectivo->SetValue(MontoRestante(EEfectivo->ValorAlmacenado()));
  } else if (ECheque->ValorAlmacenado() > 0 && total != MontoRestante(ECheque->ValorAlmacenado())) {
    ECheque->SetValue(MontoRestante(ECheque->ValorAlmacenado()));
  } else if (ETarjeta->isVisibleTo(this) && ETarjeta->ValorAlmacenado() > 0 &&
             total != MontoRestante(ETarjeta->ValorAlmacenado())) {
    ETarjeta->SetValue(MontoRestante(ETarjeta->ValorAlmacenado()));
  }
}

void TPuntoDeVentaForm::PrepararPago() {
  if (!Documento) return;
  TPuntodeVenta &d = *Documento;
  for (TCustomNumEdit *e : {static_cast<TCustomNumEdit *>(EEfectivo), static_cast<TCustomNumEdit *>(ECheque),
                            static_cast<TCustomNumEdit *>(ETarjeta), static_cast<TCustomNumEdit *>(ECredito),
                            static_cast<TCustomNumEdit *>(ERetencion)})
    e->SetValue(0);
  const double items = d.TotalItems();
  const double primer = d.PrimerDescuento();
  EPrimerDescuento->SetValue(primer);
  EPorcPrimerDescuento->SetValue(
      items + primer > 0 ? RedondearDosDecimales(static_cast<long double>(primer) / (static_cast<long double>(items) + primer) * 100) : 0);
  if (items + primer <= 0) EPrimerDescuento->SetValue(0);
  ETotalItems->SetValue(items);
  const bool descuento = !Contexto().Usuario || Contexto().Usuario->PermiteCambiarDescuento();
  ESegundoDescuento->setEnabled(descuento);
  EPorcSegundoDescuento->setEnabled(descuento);
  if (descuento) {
    if (ESegundoDescuento->ValorAlmacenado() <= 0) {
      const double tasa = d.FraccionDescuento();
      ESegundoDescuento->SetValue(tasa != 0 ? static_cast<double>(static_cast<long double>(items) * tasa) : d.SegundoDescuento);
    }
    EPorcSegundoDescuento->SetValue(
        items > 0 ? RedondearDosDecimales(static_cast<long double>(ESegundoDescuento->ValorAlmacenado()) / items * 100) : 0);
    if (items <= 0) ESegundoDescuento->SetValue(0);
  } else {
    ESegundoDescuento->SetValue(0);
    EPorcSegundoDescuento->SetValue(0);
  }
  const bool flete = !Contexto().Usuario || Contexto().Usuario->PermiteCambiarFlete();
  EFlete->setEnabled(flete);
  EPorcFlete->setEnabled(flete);
  if (flete) {
    if (EFlete->ValorAlmacenado() == 0) EFlete->SetValue(d.Flete);
    EPorcFlete->SetValue(items > 0 ? RedondearDosDecimales(static_cast<long double>(EFlete->ValorAlmacenado()) / items * 100) : 0);
  } else {
    EFlete->SetValue(0);
    EPorcFlete->SetValue(0);
  }
  RecalcularPago();
  ERetencion->SetValue(d.Retencion());
  PanelRetencion->setVisible(d.OpcionesCliente.Contiene(ocAplicarRetencion));
  if (EEfectivo->property("Tag").toInt() != 1) {
    EEfectivo->SetValue(0);
    EEfectivo->SetValue(MontoRestante(0));
  }
  PanelCredito->setVisible(d.OpcionesCliente.Contiene(ocCreditoPermitido));
  ECredito->SetValue(d.FormaPago.Credito);
  ECredito->SetMaxValue(d.LimiteCredito());
  if (d.FormaPago.Credito == 0) EVence->setDate(d.Emision.date());
  ENumeroCheque->setEnabled(false);
  ENumeroTarjeta->setEnabled(false);
  cbTarjeta->setEnabled(false);
  setWindowTitle(d.Caption());
  MostrarTextoDisplay(TPuntodeVenta::LineaTotal(d.TotalOperacion()), QString());
}

void TPuntoDeVentaForm::EntrarPago(QWidget *caja) {
  auto llenar = [&](TRxCalcEdit *e, const char *hint) {
    if (e->ValorAlmacenado() != 0) return;
    const double r = MontoRestante(0);
    if (r > 0) {
      e->SetValue(r);
      e->selectAll();
      Mensajes->setText(QString::fromUtf8(hint));
      if (e == ECredito && Documento) EVence->setDate(Documento->Emision.date().addDays(Documento->MaximosDiasDeCredito));
    } else if (e != EEfectivo) {
      regresandoFoco_ = true;
      focusNextChild();
      regresandoFoco_ = false;
    }
  };
  if (caja == EEfectivo) llenar(EEfectivo, "Ingrese el Monto que Cancela en Efectivo");
  else if (caja == ECheque) llenar(ECheque, "Ingrese el Monto que Cancela en Cheque");
  else if (caja == ETarjeta) llenar(ETarjeta, "Ingrese el Monto que Cancela en Tarjeta");
  else if (caja == ECredito) llenar(ECredito, "Ingrese el Monto que Cancela en Crédito");
}

void TPuntoDeVentaForm::SalirPago(QWidget *caja) {
  auto valor = [](TCustomNumEdit *e) {
    try {
      return e->Value();
    } catch (const std::exception &) {
      return e->ValorAlmacenado();
    }
  };
  const double bruto = ETotalItems->ValorAlmacenado();
  if (caja == EEfectivo) {
    valor(EEfectivo);
    Mensajes->clear();
    EEfectivo->setProperty("Tag", 0);
  } else if (caja == ECheque) {
    const bool con = valor(ECheque) != 0;
    ENumeroCheque->setEnabled(con);
    Mensajes->clear();
  } else if (caja == ETarjeta) {
    const bool con = valor(ETarjeta) != 0;
    ENumeroTarjeta->setEnabled(con);
    cbTarjeta->setEnabled(con);
    Mensajes->clear();
  } else if (caja == ECredito) {
    const bool con = valor(ECredito) != 0;
    EVence->setEnabled(con);
    Mensajes->clear();
  } else if ((caja == EVence || EVence->isAncestorOf(caja)) && Documento) {
    // A due date beyond the customer's credit days, or not after the emission, becomes the last
    // day the credit allows.
    const QDate emision = Documento->Emision.date();
    const qint64 dias = emision.daysTo(EVence->date());
    if (dias <= 0 || dias > Documento->MaximosDiasDeCredito)
      EVence->setDate(emision.addDays(Documento->MaximosDiasDeCredito));
  } else if (caja == ESegundoDescuento || caja == EPorcSegundoDescuento || caja == EFlete || caja == EPorcFlete) {
    auto *e = static_cast<TRxCalcEdit *>(caja);
    const bool tecleado = e->property("Tag").toInt() == 1;
    const double x = valor(e);
    if (tecleado) {
      const long double flete = EFlete->ValorAlmacenado();
      if (caja == ESegundoDescuento) {
        if (x > 0 && bruto > 0 && bruto + flete - x > 0) EPorcSegundoDescuento->SetValue(static_cast<double>(x / static_cast<long double>(bruto) * 100));
        else ESegundoDescuento->SetValue(0), EPorcSegundoDescuento->SetValue(0);
      } else if (caja == EPorcSegundoDescuento) {
        const double monto = static_cast<double>(static_cast<long double>(bruto) * x * 0.01L);
        if (x <= 0 || x >= 100 || bruto + flete - monto <= 0) ESegundoDescuento->SetValue(0), EPorcSegundoDescuento->SetValue(0);
        else ESegundoDescuento->SetValue(monto);
      } else if (caja == EPorcFlete) {
        if (x > 0) EFlete->SetValue(static_cast<double>(static_cast<long double>(bruto) * x * 0.01L));
        else EFlete->SetValue(0), EPorcFlete->SetValue(0);
      } else {
        if (x > 0 && bruto > 0) EPorcFlete->SetValue(static_cast<double>(x / static_cast<long double>(bruto) * 100));
        else EFlete->SetValue(0), EPorcFlete->SetValue(0);
      }
    }
    e->setProperty("Tag", 0);
    RecalcularPago();
  }
}

void TPuntoDeVentaForm::FormatoImpresionBtnClick() {
  if (!Documento) return;
  const int r = SeleccionarFormatoImpresion(Documento->TitulosFormatos(), Documento->FormatoImpresion - 1,
                                            QStringLiteral("Selección de Formato de Impresión"));
  Documento->ElegirFormato(r + 1);
}

// ---- Registration -----------------------------------------------------------------------------

void TPuntoDeVentaForm::RegistrarBtnClick() {
  if (!Disponible || !Documento) return;
  Disponible = false;
  struct TLiberar {
    bool &d;
    ~TLiberar() { d = true; }
  } liberar{Disponible};
  if (!EnPago()) {
    ItemsGridExit();
    if (!ItemsValidos) {
      MoverCursor(ColumnaPendiente, FilaPendiente);
      EnfocarGrid();
      return;
    }
    if (Documento->TotalItems() > 0) {
      Paginas->setCurrentIndex(1);
      QCoreApplication::processEvents();
      PrepararPago();
      regresandoFoco_ = true;
      EEfectivo->setFocus();
      regresandoFoco_ = false;
      EEfectivo->selectAll();
    } else {
      MostrarMensaje(2068);
      EnfocarGrid();
    }
    return;
  }
  if (Registrando) {
    QCoreApplication::processEvents();
    return;
  }
  Registrando = true;
  auto parar = [this](QWidget *foco, int mensaje) {
    regresandoFoco_ = true;
    foco->setFocus();
    regresandoFoco_ = false;
    MostrarMensaje(mensaje);
    Registrando = false;
    QCoreApplication::processEvents();
  };
  auto valor = [](TCustomNumEdit *e) {
    try {
      return e->Value();
    } catch (const std::exception &) {
      return e->ValorAlmacenado();
    }
  };
  const double efectivo = valor(EEfectivo), cheque = valor(ECheque), tarjeta = valor(ETarjeta),
               credito = valor(ECredito);
  if (cheque != 0 && ENumeroCheque->text().trimmed().isEmpty()) return parar(ENumeroCheque, 1025);
  if (tarjeta != 0 && (ENumeroTarjeta->text().trimmed().isEmpty() || cbTarjeta->currentText().isEmpty()))
    return parar(ENumeroTarjeta, 1026);
  TPuntodeVenta &d = *Documento;
  if (PanelCredito->isVisibleTo(this) && credito != 0) {
    const QDate emision = d.Emision.date();
    const qint64 dias = emision.daysTo(EVence->date());
    if (dias <= 0 || dias > d.MaximosDiasDeCredito || RegresarBtn->hasFocus()) return parar(EVence, 1108);
  }
  d.SegundoDescuento = valor(ESegundoDescuento);
  d.Flete = valor(EFlete);
  d.FormaPago.Efectivo = efectivo;
  d.FormaPago.Cheque = cheque;
  d.FormaPago.NumeroCheque = ENumeroCheque->text();
  d.FormaPago.Tarjeta = tarjeta;
  d.FormaPago.TipoTarjeta = tarjeta != 0 ? cbTarjeta->currentText() : QString();
  d.FormaPago.NumeroTarjeta = ENumeroTarjeta->text();
  d.FormaPago.Credito = credito;
  if (credito != 0) d.AsignarFechaVencimiento(QDateTime(EVence->date(), QTime()));
  d.FormaPago.Retencion = valor(ERetencion);
  d.Nota = ENota->text();
  d.SetItemsChanged(true);
  bool hecho = false;
  try {
    hecho = d.Registrar();
  } catch (const ETarsel &e) {
    if (e.Numero() == 1024 || e.Numero() == 2561) {
      // The payment is what to correct: the page stays, on the cash (zeroed when short).
      if (e.Numero() == 1024) EEfectivo->SetValue(0);
      regresandoFoco_ = true;
      EEfectivo->setFocus();
      regresandoFoco_ = false;
      MostrarExcepcion(e);
      Registrando = false;
      return;
    }
    MostrarExcepcion(e);
  } catch (const EAbort &) {
  }
  if (hecho) {
    SiguienteVenta();
  } else {
    EnfocarGrid();
  }
  QCoreApplication::processEvents();
  Registrando = false;
}

void TPuntoDeVentaForm::PendienteBtnClick() {
  if (!Documento || !Disponible) return;
  ItemsGridExit();
  if (!ItemsValidos) {
    MoverCursor(ColumnaPendiente, FilaPendiente);
    EnfocarGrid();
    return;
  }
  if (Documento->TotalItems() <= 0) {
    MostrarMensaje(2068);
    EnfocarGrid();
    return;
  }
  if (Registrando) {
    Registrando = false;
    return;
  }
  Registrando = true;
  bool hecho = false;
  try {
    hecho = Documento->RegistrarPendiente();
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
  } catch (const EAbort &) {
  }
  if (hecho) SiguienteVenta();
  else EnfocarGrid();
  Registrando = false;
}

void TPuntoDeVentaForm::SiguienteVenta() {
  TPuntodeVenta &d = *Documento;
  const QString cliente = d.IDCliente, vendedor = d.IDVendedor;
  bool ok = false;
  try {
    ok = d.NuevoDocumento();
  } catch (const std::exception &) {
    ok = false;
  }
  if (!ok) {
    Cerrar();
    return;
  }
  const QString porDefecto = Contexto().Usuario ? Contexto().Usuario->ClientePorDefecto() : QString();
  try {
    d.AsignarCliente(porDefecto.isEmpty() ? cliente : porDefecto);
  } catch (const std::exception &) {
    // The next sale asks for its customer (F3).
  }
  const QString vendedorDefecto = Contexto().Usuario ? Contexto().Usuario->VendedorPorDefecto() : QString();
  try {
    d.AsignarVendedor(vendedorDefecto.isEmpty() ? vendedor : vendedorDefecto);
  } catch (const std::exception &) {
  }
  for (TCustomNumEdit *e : {static_cast<TCustomNumEdit *>(ESegundoDescuento), static_cast<TCustomNumEdit *>(EFlete)})
    e->SetValue(0);
  ActualizarPantalla();
}

void TPuntoDeVentaForm::Regresar(bool conEsc) {
  Paginas->setCurrentIndex(0);
  if (conEsc && ItemsGrid->RowCount() > 2) {
    const int ultima = ItemsGrid->RowCount() - 1;
    TInventarioItemVenta *l = LineaDeFila(ultima);
    if (l && !l->Codigo.isEmpty()) {
      ItemsGrid->SetRowCount(ultima + 2);
      NuevaFila();
      MoverCursor(cCodigo, ultima + 1);
    } else if (l) {
      MoverCursor(cCodigo, ultima);
    } else {
      MoverCursor(cCodigo, 1);
    }
  } else if (conEsc) {
    if (LineaDeFila(1) && !LineaDeFila(1)->Codigo.isEmpty()) {
      ItemsGrid->SetRowCount(3);
      NuevaFila();
      MoverCursor(cCodigo, 2);
    } else {
      MoverCursor(cCodigo, 1);
    }
  }
  EnfocarGrid();
}

// ---- Other actions ----------------------------------------------------------------------------

void TPuntoDeVentaForm::EliminarItemBtnClick() {
  if (!Documento) return;
  const int fila = ItemsGrid->Row();
  if (Documento->Lineas.size() > 1 && ItemsGrid->RowCount() > 2) {
    QuitarFila(fila);
    for (int f = 1; f < ItemsGrid->RowCount(); ++f) EscribirFila(f);
  } else {
    if (!Documento->Lineas.isEmpty()) Documento->EliminarItem(0);
    NuevaFila();
    for (int c = 1; c < ItemsGrid->ColCount(); ++c) ItemsGrid->SetCells(c, 1, QString());
    MoverCursor(cCodigo, 1);
  }
  ActualizarDisplay();
  if (!ItemsGrid->hasFocus() && !ItemsGrid->isAncestorOf(QApplication::focusWidget())) EnfocarGrid();
}

void TPuntoDeVentaForm::DetalladoBtnClick() {
  int fila = ItemsGrid->Row();
  if (fila > 1 && fila == ItemsGrid->RowCount() - 1 && !FilaConProducto(fila)) --fila;
  TInventarioItemVenta *l = LineaDeFila(fila);
  if (l == nullptr || l->Codigo.isEmpty()) return;
  try {
    l->CambiarUnidadDeVenta();
  } catch (const ETarsel &e) {
    if (e.Numero() != 0) MostrarMensaje(e.Numero());
  }
  EscribirFila(fila, cCantidad);
  DetalladoBtn->setText(l->VentaAlDetal ? QStringLiteral("F7\nVender Empacado") : QStringLiteral("F7\nVender al Detal"));
  ActualizarDisplay();
}

void TPuntoDeVentaForm::ClienteBtnClick() {
  if (!Documento) return;
  PedirCliente(*Documento, true, this);
  if (!EnPago() && LineaDeFila(1) == nullptr) NuevaFila();
  ActualizarDisplay();
  setWindowTitle(Documento->Caption());
  if (EnPago()) {
    PrepararPago();
    EEfectivo->setFocus();
    EEfectivo->selectAll();
  }
}

void TPuntoDeVentaForm::VendedorBtnClick() {
  if (!Documento) return;
  PedirVendedor(*Documento, this);
  if (LineaDeFila(1) == nullptr) NuevaFila();
  setWindowTitle(Documento->Caption());
}

// ---- Screen refresh and life ------------------------------------------------------------------

void TPuntoDeVentaForm::ActualizarPantalla() {
  if (!Documento) return;
  TPuntodeVenta &d = *Documento;
  setWindowTitle(d.Caption());
  ItemsGrid->Tag = 1;
  if (d.Estado != etNuevo && !d.Lineas.isEmpty()) {
    ItemsGrid->SetRowCount(d.Lineas.size() + 1);
    for (int f = 1; f < ItemsGrid->RowCount(); ++f) EscribirFila(f);
    MoverCursor(cCodigo, 1);
    if (!EnPago()) ItemsGrid->setFocus();
  } else {
    for (int f = 1; f < ItemsGrid->RowCount(); ++f)
      for (int c = 0; c < ItemsGrid->ColCount(); ++c) ItemsGrid->SetCells(c, f, QString());
    ItemsGrid->SetRowCount(2);
    d.Lineas.Limpiar();
    NuevaFila();
    MoverCursor(cCodigo, 1);
    Paginas->setCurrentIndex(0);
    for (TCustomNumEdit *e : {static_cast<TCustomNumEdit *>(ESegundoDescuento), static_cast<TCustomNumEdit *>(EPorcSegundoDescuento),
                              static_cast<TCustomNumEdit *>(EFlete), static_cast<TCustomNumEdit *>(EPorcFlete),
                              static_cast<TCustomNumEdit *>(EEfectivo), static_cast<TCustomNumEdit *>(ECheque),
                              static_cast<TCustomNumEdit *>(ETarjeta), static_cast<TCustomNumEdit *>(ECredito),
                              static_cast<TCustomNumEdit *>(ERetencion)})
      e->SetValue(0);
    ENumeroCheque->clear();
    cbTarjeta->setCurrentIndex(0);
    ENumeroTarjeta->clear();
    EVence->setDate(plat::Today());
    ENota->clear();
  }
  ItemsGrid->Tag = 0;
  EliminarItemBtn->setEnabled(d.PuedeEliminarItems() && !EnPago());
  CargarBtn->setEnabled(d.PuedeCargarTransacciones() && !EnPago());
  ReimprimirBtn->setEnabled(d.PermiteReimprimirDocumento() && !d.UltimoDocumento.isEmpty());
  MenuControlCaja->setEnabled(OpcionPermitida(QStringLiteral("mnOperacionCaja")));
  ReimprimirBtn->setStatusTip(TextoMensajeFmt(1111, {d.UltimoDocumento}));
  SECopias->setValue(d.Copias);
  ActualizarFilaActual();
}

void TPuntoDeVentaForm::showEvent(QShowEvent *e) {
  QMainWindow::showEvent(e);
  AjustarColumnas();
  MostrarTextoDisplay(QStringLiteral("CAJA ABIERTA"), QStringLiteral("PROXIMO CLIENTE"));
  EnfocarGrid();
}

void TPuntoDeVentaForm::resizeEvent(QResizeEvent *e) {
  QMainWindow::resizeEvent(e);
  AjustarColumnas();
}

void TPuntoDeVentaForm::AjustarColumnas() {
  int otras = 0;
  for (int c = 0; c < 9; ++c)
    if (c != cDescripcion) otras += ItemsGrid->ColWidths(c);
  ItemsGrid->SetColWidths(cDescripcion, qMax(111, ItemsGrid->viewport()->width() - otras - 20));
}

void TPuntoDeVentaForm::Cerrar() {
  // In the main window's document area the frame closes, and it asks the window first.
  if (auto *marco = qobject_cast<QMdiSubWindow *>(parentWidget())) marco->close();
  else close();
}

void TPuntoDeVentaForm::closeEvent(QCloseEvent *e) {
  const bool conLineas = Documento && (Documento->Lineas.size() > 1 || FilaConProducto(1));
  if (conLineas && CajaMensaje(1144, plat::Icon::Warning, {plat::Button::Yes, plat::Button::No}, plat::Button::No) !=
                       plat::Button::Yes) {
    e->ignore();
    return;
  }
  GuardarBarra();
  MostrarTextoDisplay(QStringLiteral("DISCULPE..."), QStringLiteral("CAJA CERRADA"));
  e->accept();
}

// ---- Runs -------------------------------------------------------------------------------------

namespace {

bool IniciarVenta(TPuntodeVenta &d, TPuntoDeVentaForm &f) {
  TUsuario *u = Contexto().Usuario;
  try {
    // The user's default customer and vendor, else (or when the default is refused) their dialogs.
    if (!PedirCliente(d, true, &f)) return false;
    if (!PedirVendedor(d, &f)) return false;
    int deposito = 1;
    try {
      deposito = u ? u->DepositoPorDefecto() : 1;
    } catch (const std::exception &) {
      deposito = 1;
    }
    d.AsignarDeposito(deposito < 1 || deposito > 5 ? 1 : deposito);
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return false;
  } catch (const EAbort &) {
    return false;
  }
  f.ActualizarPantalla();
  return true;
}

}  // namespace

bool EjecutarPuntoVenta(TPuntodeVenta *documento, QWidget *principal) {
  if (!documento->AbrirTablas(Contexto().RutaDatos)) return false;
  auto *forma = new TPuntoDeVentaForm;
  forma->AsignarDocumento(documento);
  if (!documento->NuevoDocumento()) {
    forma->AsignarDocumento(nullptr);
    delete forma;
    return false;
  }
  documento->Estado = etInactivo;
  QMdiArea *area = principal ? principal->findChild<QMdiArea *>() : nullptr;
  if (area) {
    QMdiSubWindow *sub = area->addSubWindow(forma);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
  } else {
    forma->showMaximized();
  }
  if (!IniciarVenta(*documento, *forma)) {
    forma->AsignarDocumento(nullptr);
    if (area) forma->parentWidget()->deleteLater();
    else forma->deleteLater();
    return false;
  }
  forma->ActualizarPantalla();
  return true;
}

int EjecutarPuntoVentaIndependiente() {
  // The menu is not there to refuse it: a cashier denied the till is told so and the run ends.
  if (!OpcionPermitida(QStringLiteral("mnPuntoVenta"))) {
    const TItemMenu *item = BuscarItemMenu(QStringLiteral("mnPuntoVenta"));
    MostrarMensajeFmt(1137, {item ? item->titulo : QStringLiteral("Punto de Venta")});
    return 0;
  }
  auto *documento = new TPuntodeVenta;
  documento->Independiente = true;
  if (!EjecutarPuntoVenta(documento, nullptr)) {
    delete documento;
    return 0;
  }
  // The window frees the document when it closes, and closing it ends the run.
  return QApplication::exec();
}

void RegistrarPuntoVenta() {
  // The menu checks the item's right and the working month before it runs the command.
  TComandoMenu pv;
  pv.crear = [](QWidget *principal) -> QObject * { return new TPuntodeVenta(principal); };
  pv.ejecutar = [](QObject *m) {
    auto *documento = static_cast<TPuntodeVenta *>(m);
    return EjecutarPuntoVenta(documento, qobject_cast<QWidget *>(documento->parent()));
  };
  AsignarComandoMenu(QStringLiteral("mnPuntoVenta"), pv);
}
