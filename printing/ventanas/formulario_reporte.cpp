/*
 * Builds a report's filter window from a description registered under a catalogue id, turns its
 * boxes into a filter, and previews or prints the report through the binder registered with it.
 * The constructor makes the boxes and AbrirTablas then opens the tables they look codes up in. The
 * boxes are found again by object name, so the names given in the Agregar methods and those read
 * in Valores, ActualizarHabilitadas and MostrarTitulo must agree. A launch goes through Ejecutar:
 * the layout is loaded and bound on demand, the filter is applied, and EjecutarReporte does the
 * output while the window is marked busy.
 */
#include "printing/ventanas/formulario_reporte.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/widgets/ventana_mdi.h"
#include "platform/data/data.h"
#include "core/base/excepciones.h"
#include "core/base/menu_comandos.h"
#include "core/base/mensajes.h"
#include "core/widgets/caja_fecha.h"
#include "core/base/tablas.h"
#include "core/widgets/cajas.h"
#include "core/base/textos.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/busqueda.h"
#include "core/widgets/progreso.h"
#include "platform/clock.h"
#include "platform/report/layoutfile.h"
#include "platform/report/vista/preview.h"
#include "platform/report/printers.h"
#include "printing/campo_sistema.h"

namespace {

// The lookup dressing of each registered report, by catalogue entry: window business, so it is
// kept beside the windows rather than in the report's registration.
std::map<int, TPrepararBusqueda> &Busquedas() {
  // Being local to the function, the map is built at the first call, so a registration made early
  // in start-up finds it ready. The window copies its entry in its constructor; one registered
  // afterwards does not reach windows already open.
  static std::map<int, TPrepararBusqueda> b;
  return b;
}

// A grouping button: pressed, or reached by the letter its caption marks, it drops down the
// window's grouping menu. Disabled, it hears neither.
class TBotonGrupo : public QPushButton {
 public:
  TBotonGrupo(const QString &texto, QWidget *padre, std::function<void()> desplegar)
      : QPushButton(texto, padre), desplegar_(std::move(desplegar)) {
    setFlat(true);
    setAutoDefault(false);
    // Its caption changes with the item chosen: kept to the left, it does not wander.
    setStyleSheet(QStringLiteral("text-align: left"));
    // It listens to the press, not the click, so the menu is down while the mouse button still is.
    // The release then goes to the menu, which is why AgregarMenuGrupo lifts the button again when
    // the menu hides.
    connect(this, &QPushButton::pressed, this, [this] { desplegar_(); });
  }

 protected:
  bool event(QEvent *e) override {
    // Alt and the marked letter drop the menu as the mouse does, rather than clicking.
    if (e->type() == QEvent::Shortcut) {
      // The shortcut is consumed even when the button is disabled, so the base class does not turn
      // it into a click.
      if (isEnabled()) desplegar_();
      return true;
    }
    return QPushButton::event(e);
  }

 private:
  std::function<void()> desplegar_;
};

}  // namespace

namespace {
TDescripcionFiltro DescripcionDe(int id) {
  // An id that is not registered, or one registered without a description, gives an empty
  // description: the window then has its buttons and an empty options page.
  const TReporteRegistrado *r = ReporteRegistrado(id);
  return r && r->Descripcion ? r->Descripcion() : TDescripcionFiltro();
}
}  // namespace

void CerrarConMarco(QWidget *ventana) {
  // Inside the MDI area the widget's parent is its frame. Closing the frame passes the close to
  // the widget first, so closeEvent can still refuse it while a report runs.
  if (auto *marco = qobject_cast<QMdiSubWindow *>(ventana->parentWidget())) marco->close();
  else ventana->close();
}

// Remembers which box had the keyboard before a launch, to give it back on destruction. If the
// focus is outside the window at that moment, the box the window itself last focused is taken.
TTecladoDeReporte::TTecladoDeReporte(QWidget *ventana) : ventana_(ventana) {
  QWidget *foco = QApplication::focusWidget();
  foco_ = foco && ventana->isAncestorOf(foco) ? foco : ventana->focusWidget();
}

TTecladoDeReporte::~TTecladoDeReporte() {
  // A window closed or hidden during the launch gets nothing back. Otherwise the frame is made the
  // active one first, then the window, and last the box, which must still be visible and enabled
  // to take the focus.
  if (!ventana_ || !ventana_->isVisible()) return;
  if (auto *marco = qobject_cast<QMdiSubWindow *>(ventana_->parentWidget()))
    if (QMdiArea *area = marco->mdiArea()) area->setActiveSubWindow(marco);
  ventana_->activateWindow();
  if (foco_ && foco_->isVisible() && foco_->isEnabled()) foco_->setFocus(Qt::OtherFocusReason);
}

TFormularioReporte::TFormularioReporte(int idCatalogo, QWidget *parent)
    : QWidget(parent), id_(idCatalogo), descripcion_(DescripcionDe(idCatalogo)) {
  // Closing destroys the window, and with it the binder, the report and the lookup tables.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("FormularioReporte"));
  // The preview is a replaceable function, and this is its default. Ejecutar hands it to
  // EjecutarReporte, so a caller can put another in its place before launching.
  MostrarPreliminar = [](rpt::Report &r, const std::function<void()> &imprimir) { rpt::PreviewReport(r, imprimir); };
  // For an id that is not registered crearEnlazador_ stays empty, and CargarReporte then refuses
  // to run.
  if (const TReporteRegistrado *r = ReporteRegistrado(idCatalogo)) crearEnlazador_ = r->Enlazador;
  const auto b = Busquedas().find(idCatalogo);
  if (b != Busquedas().end()) PrepararBusqueda = b->second;
  EntradaCatalogo = CatalogoReportes(idCatalogo);
  // The title comes after the boxes because MostrarTitulo reads the day and hour boxes to compose
  // the caption.
  Construir();
  MostrarTitulo();
}

TFormularioReporte::~TFormularioReporte() {
  // The binder holds hooks into the report: it goes first.
  enlazador_.reset();
  if (reporte_) reporte_->closeDataSets();
}

QString TFormularioReporte::ArchivoReporte() const {
  return QDir(Contexto().RutaReportes).filePath(CodigoCatalogo(EntradaCatalogo) + QStringLiteral(".QR2"));
}

// ---- building the boxes -------------------------------------------------------------------------

namespace {

// A tab page that scrolls when its window is held shorter than its boxes (a 768-pixel screen). It
// asks for the whole height of its boxes, so the window opens as tall as they need wherever that fits.
class TPaginaDesplazable : public QScrollArea {
 public:
  explicit TPaginaDesplazable(QWidget *contenido) {
    setObjectName(contenido->objectName() + QStringLiteral("_Desplazable"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page stretches to the width of the scroll area, which suits having no horizontal bar:
    // the boxes follow the window's width and scroll in height alone.
    setWidgetResizable(true);
    setWidget(contenido);
  }
  // QScrollArea limits its own size hint however large its contents are, so the contents' hint is
  // returned instead, plus the frame on both sides.
  QSize sizeHint() const override { return widget()->sizeHint() + QSize(2 * frameWidth(), 2 * frameWidth()); }
};

}  // namespace

namespace {

// One radio button for each option in a vertical layout of its own, the initial one pressed; the
// buttons' ids are the options' values.
QButtonGroup *BotonesDeOpcion(QWidget *caja, const TCajaFiltro &c) {
  // The button group is a child of the box, which is how Valores finds it with findChild and asks
  // for checkedId. If no option equals the initial value none is pressed, and checkedId gives -1.
  // An option must not have the value -1 itself, since QButtonGroup takes that as a request to
  // assign an id of its own.
  auto *lo = new QVBoxLayout(caja);
  auto *grupo = new QButtonGroup(caja);
  for (const TOpcionCaja &o : c.Opciones) {
    auto *b = new QRadioButton(o.Texto, caja);
    b->setChecked(o.Valor == c.Inicial.toInt());
    grupo->addButton(b, o.Valor);
    lo->addWidget(b);
  }
  return grupo;
}

// The condition a filter puts on its value: none, equal to it, or other than it.
QComboBox *CajaCondicion(QWidget *pagina, const QString &nombre) {
  auto *op = new QComboBox(pagina);
  op->setObjectName(nombre);
  // The order of these entries is part of the contract: Valores casts the current index straight
  // to OperadorFiltro, so 0 is no condition, 1 is equal and 2 is different. Reordering them would
  // change what the filter does.
  op->addItems({QStringLiteral(" "), QStringLiteral("="), QStringLiteral("<>")});
  return op;
}

}  // namespace

// Lays out the window: the order box and the tab pages at the left, the button column at the
// right. The boxes appear in the order of the description, which also decides the order in which
// Return and the arrows walk through them.
void TFormularioReporte::Construir() {
  auto *raiz = new QHBoxLayout(this);
  auto *izquierda = new QVBoxLayout;
  raiz->addLayout(izquierda, 1);
  raiz->addLayout(CrearColumnaBotones());

  carpeta_ = new QTabWidget(this);
  carpeta_->setObjectName(QStringLiteral("Carpeta"));
  opciones_ = new QWidget;
  opciones_->setObjectName(QStringLiteral("Opciones"));
  carpeta_->addTab(new TPaginaDesplazable(opciones_), QStringLiteral("&Opciones"));
  auto *op = new QVBoxLayout(opciones_);
  QVBoxLayout *av = nullptr;
  if (descripcion_.HayAvanzadas()) {
    auto *avanzadas = new QWidget;
    avanzadas->setObjectName(QStringLiteral("Opciones_Avanzadas"));
    carpeta_->addTab(new TPaginaDesplazable(avanzadas), QStringLiteral("Opciones &Avanzadas"));
    av = new QVBoxLayout(avanzadas);
  }

  for (const TCajaFiltro &c : descripcion_.Cajas) {
    // Without any advanced box there is no second page and av stays null, so everything falls on
    // the first page.
    QVBoxLayout *donde = c.Avanzada && av ? av : op;
    switch (c.Tipo) {
      // The order box receives the outer layout, not a page's, so it remains in sight whichever
      // page is open.
      case TTipoCaja::Orden: AgregarOrden(izquierda, c); break;
      case TTipoCaja::Rango: AgregarRango(donde, c); break;
      case TTipoCaja::Marca:
      case TTipoCaja::ModoTexto: AgregarMarca(donde, c); break;
      case TTipoCaja::Fechas: AgregarFechas(donde, c); break;
      case TTipoCaja::Tipos: AgregarTipos(donde, c); break;
      case TTipoCaja::Eleccion: AgregarEleccion(donde, c); break;
      case TTipoCaja::Numero: AgregarNumero(donde, c); break;
      case TTipoCaja::Dia: AgregarDia(donde, c); break;
      case TTipoCaja::Horas: AgregarHoras(donde, c); break;
      case TTipoCaja::Agrupar: AgregarAgrupar(donde, c); break;
      case TTipoCaja::MenuGrupo: AgregarMenuGrupo(donde, c); break;
      case TTipoCaja::Producto: AgregarProducto(donde, c); break;
      case TTipoCaja::Deposito: AgregarDeposito(donde); break;
      case TTipoCaja::Condicion: AgregarCondicion(donde, c); break;
    }
  }
  op->addStretch();
  if (av) av->addStretch();
  izquierda->addWidget(carpeta_);
  carpeta_->setCurrentIndex(0);  // "&Opciones"
  // This waits until every box exists, since one box may depend on another that comes later in the
  // description.
  ActualizarHabilitadas();
}

void TFormularioReporte::AgregarOrden(QVBoxLayout *izquierda, const TCajaFiltro &c) {
  orden_ = new QGroupBox(c.Titulo, this);
  orden_->setObjectName(c.Nombre);
  BotonesDeOpcion(orden_, c);
  // Position 0 puts it at the top; the tab folder is added to the same layout at the end of
  // Construir and so falls below it.
  izquierda->insertWidget(0, orden_);
}

void TFormularioReporte::AgregarMarca(QVBoxLayout *donde, const TCajaFiltro &c) {
  // The layout received must already be installed on its page, because the page is obtained from
  // it and becomes the parent of the new controls. The other methods that add boxes to a page rely
  // on the same.
  QWidget *pagina = donde->parentWidget();
  auto *ch = new QCheckBox(c.Titulo, pagina);
  ch->setObjectName(c.Nombre);
  // The initial state is set before the signal is connected, so building the window does not
  // trigger a refresh while later boxes are still missing.
  ch->setChecked(c.Inicial.toBool());
  ch->installEventFilter(this);
  donde->addWidget(ch);
  // The text-mode box acts on the report's output rather than on the other boxes, so it goes to
  // FijarModoTexto and not through the refresh of what is enabled.
  if (c.Tipo == TTipoCaja::ModoTexto)
    connect(ch, &QCheckBox::toggled, this, [this](bool si) { FijarModoTexto(si); });
  else
    connect(ch, &QCheckBox::toggled, this, [this] { ActualizarHabilitadas(); });
}

void TFormularioReporte::AgregarFechas(QVBoxLayout *donde, const TCajaFiltro &c) {
  QWidget *pagina = donde->parentWidget();
  auto *fila = new QHBoxLayout;
  auto *ch = new QCheckBox(c.Titulo, pagina);
  ch->setObjectName(c.Nombre);
  ch->setChecked(c.Inicial.toBool());
  ch->installEventFilter(this);
  const QDate hoy = FechaDeTrabajo().date();
  QDateEdit *fechas[2];
  for (int i = 0; i < 2; ++i) {
    fechas[i] = new TCajaFecha(pagina);
    fechas[i]->setObjectName(i == 0 ? QStringLiteral("FechaDesde") : QStringLiteral("FechaHasta"));
    // The period starts as the working month up to the working date: with a working date of 17
    // May, from 1 May to 17 May. It comes from FechaDeTrabajo, not from the system clock that
    // AgregarHoras uses.
    fechas[i]->setDate(i == 0 ? QDate(hoy.year(), hoy.month(), 1) : hoy);
    fechas[i]->setEnabled(ch->isChecked());
    fechas[i]->installEventFilter(this);
  }
  fila->addWidget(ch);
  fila->addWidget(fechas[0]);
  fila->addWidget(new QLabel(QStringLiteral("Y"), pagina));
  fila->addWidget(fechas[1]);
  fila->addStretch();
  donde->addLayout(fila);
  connect(ch, &QCheckBox::toggled, this, [this, fechas0 = fechas[0]](bool si) {
    // The date boxes are enabled first, because Qt ignores setFocus on a disabled widget.
    ActualizarHabilitadas();
    if (si) fechas0->setFocus();
  });
}

void TFormularioReporte::AgregarTipos(QVBoxLayout *donde, const TCajaFiltro &c) {
  QWidget *pagina = donde->parentWidget();
  if (!c.Titulo.isEmpty()) donde->addWidget(new QLabel(c.Titulo, pagina));
  auto *lista = new QListWidget(pagina);
  lista->setObjectName(c.Nombre);
  lista->setFlow(QListView::LeftToRight);
  lista->setWrapping(true);
  // Two columns as wide as the longest item with its check box, every row in sight.
  int ancho = 170;
  // Width of a column: the longest text plus 36 pixels for the check box and margins, and at least
  // 170. Both columns must fit in the minimum width, or the list would wrap into one and its fixed
  // height would cut off half the items.
  for (const TOpcionCaja &o : c.Opciones)
    ancho = std::max(ancho, lista->fontMetrics().horizontalAdvance(o.Texto) + 36);
  lista->setGridSize(QSize(ancho, 22));
  lista->setMinimumWidth(2 * ancho + 2 * lista->frameWidth() + 24);
  lista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Rows are the options halved and rounded up: 5 options give (5 + 1) / 2 = 3 rows, and 3 * 22 +
  // 8 = 74 pixels. The 22 must match the grid height above, as there is no scroll bar to reach
  // what does not fit.
  lista->setFixedHeight(static_cast<int>((c.Opciones.size() + 1) / 2) * 22 + 8);
  for (const TOpcionCaja &o : c.Opciones) {
    auto *it = new QListWidgetItem(o.Texto, lista);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Checked);
    // The option's value travels in the item, so Valores collects values and does not depend on
    // the text or position. All items start checked.
    it->setData(Qt::UserRole, o.Valor);
  }
  donde->addWidget(lista);
}

void TFormularioReporte::AgregarEleccion(QVBoxLayout *donde, const TCajaFiltro &c) {
  QWidget *pagina = donde->parentWidget();
  if (!c.Titulo.isEmpty()) donde->addWidget(new QLabel(c.Titulo, pagina));
  // The wrapper widget carries the box's name: Valores finds the button group inside it, and
  // disabling it disables the whole choice at once.
  auto *w = new QWidget(pagina);
  w->setObjectName(c.Nombre);
  QButtonGroup *grupo = BotonesDeOpcion(w, c);
  w->layout()->setContentsMargins(0, 0, 0, 0);
  // Boxes that need a choice follow it.
  connect(grupo, &QButtonGroup::idToggled, this, [this] { ActualizarHabilitadas(); });
  donde->addWidget(w);
}

void TFormularioReporte::AgregarNumero(QVBoxLayout *donde, const TCajaFiltro &c) {
  QWidget *pagina = donde->parentWidget();
  auto *fila = new QHBoxLayout;
  // The number of decimals decides the class of the control. Valores asks for both classes under
  // the same name, and the one that exists answers.
  if (c.Decimales > 0) {
    auto *s = new QDoubleSpinBox(pagina);
    s->setObjectName(c.Nombre);
    // Decimals, then range, then value: QDoubleSpinBox rounds a value to the decimals in force and
    // clamps it to the range in force. Set first, an initial 150 would be cut to the default
    // maximum of 99.99.
    s->setDecimals(c.Decimales);
    s->setRange(c.Minimo, c.Maximo);
    s->setValue(c.Inicial.toDouble());
    fila->addWidget(s);
  } else {
    auto *s = new QSpinBox(pagina);
    s->setObjectName(c.Nombre);
    s->setRange(c.Minimo, c.Maximo);
    s->setValue(c.Inicial.toInt());
    fila->addWidget(s);
  }
  if (!c.Sufijo.isEmpty()) fila->addWidget(new QLabel(c.Sufijo, pagina));
  fila->addStretch();
  donde->addLayout(fila);
}

// Offers one period out of two or three: every date if TextoTodos is given, today or the current
// month, and the days between two dates. Being children of the same group box, the radio buttons
// exclude each other.
void TFormularioReporte::AgregarDia(QVBoxLayout *donde, const TCajaFiltro &c) {
  QWidget *pagina = donde->parentWidget();
  auto *g = new QGroupBox(pagina);
  g->setObjectName(QStringLiteral("gbFecha"));
  auto *lo = new QGridLayout(g);
  const QDate hoy = FechaDeTrabajo().date();
  const QString textoHoy = c.Titulo.isEmpty() ? QStringLiteral("&Desea ver la información de hoy") : c.Titulo;
  auto *cbHoy = new QRadioButton(
      c.MesEntero ? QStringLiteral("&Desea ver la información del Mes Actual (%1)").arg(NombreMes(hoy.month()))
                  : QStringLiteral("%1 (%2)").arg(textoHoy, hoy.toString(QStringLiteral("dd/MM/yyyy"))),
      g);
  cbHoy->setObjectName(c.MesEntero ? QStringLiteral("rbMesActual")
                       : c.TextoTodos.isEmpty() ? QStringLiteral("cbHoy")
                                                : QStringLiteral("rbHoy"));
  // Where every date is offered, that one starts pressed and the report opens without a date
  // filter. Otherwise today or the month is the starting choice.
  cbHoy->setChecked(c.TextoTodos.isEmpty());
  int fila = 0;
  if (!c.TextoTodos.isEmpty()) {
    auto *todos = new QRadioButton(c.TextoTodos, g);
    todos->setObjectName(QStringLiteral("rbNoFiltrarFecha"));
    todos->setChecked(true);
    lo->addWidget(todos, fila++, 0, 1, 4);
    // Going from every date to today does not move the "entre" button, so its signal would not
    // refresh the caption. Without the every-date button there are two choices, and any change
    // between them moves "entre".
    connect(cbHoy, &QRadioButton::toggled, this, [this] { MostrarTitulo(); });
  }
  auto *entre = new QRadioButton(QStringLiteral(" ó &entre los días"), g);
  entre->setObjectName(QStringLiteral("rbEntreLosDias"));
  lo->addWidget(cbHoy, fila++, 0, 1, 4);
  lo->addWidget(entre, fila, 0);
  for (int i = 0; i < 2; ++i) {
    auto *d = new TCajaFecha(g);
    d->setObjectName(i == 0 ? QStringLiteral("FechaDesde") : QStringLiteral("FechaHasta"));
    QDate primero, ultimo;
    LimitesDelMes(hoy, primero, ultimo);
    d->setDate(i == 0 ? primero : ultimo);
    d->setEnabled(false);
    d->installEventFilter(this);
    // Columns 1 and 3 for the two dates leave column 2 to the "Y" label between them.
    lo->addWidget(d, fila, 1 + 2 * i);
    // Connected after setDate, so filling in the starting dates does not recompose the caption
    // while the window is being built.
    connect(d, &QDateEdit::dateChanged, this, [this] { MostrarTitulo(); });
  }
  lo->addWidget(new QLabel(QStringLiteral("Y"), g), fila, 2);
  donde->addWidget(g);
  connect(entre, &QRadioButton::toggled, this, [this] {
    ActualizarHabilitadas();
    MostrarTitulo();
  });
}

void TFormularioReporte::AgregarHoras(QVBoxLayout *donde, const TCajaFiltro &c) {
  QWidget *pagina = donde->parentWidget();
  auto *fila = new QHBoxLayout;
  auto *ch = new QCheckBox(c.Titulo, pagina);
  ch->setObjectName(c.Nombre);
  ch->installEventFilter(this);
  fila->addWidget(ch);
  const QTime ahora = plat::Now().time();
  for (int i = 0; i < 2; ++i) {
    const QString lado = i == 0 ? QStringLiteral("Desde") : QStringLiteral("Hasta");
    // The interval starts at 07:00 AM and ends now, on a 12-hour clock where noon and midnight are
    // hour 00: 15:05 is shown as 03:05 PM, 12:30 as 00:30 PM and 00:10 as 00:10 AM.
    auto *hora = new QLineEdit(i == 0 ? QStringLiteral("07")
                                      : QStringLiteral("%1").arg(ahora.hour() >= 12 ? ahora.hour() - 12 : ahora.hour(), 2, 10, QLatin1Char('0')),
                               pagina);
    hora->setObjectName(QStringLiteral("Hora") + lado);
    auto *minuto = new QLineEdit(i == 0 ? QStringLiteral("00") : QStringLiteral("%1").arg(ahora.minute(), 2, 10, QLatin1Char('0')), pagina);
    minuto->setObjectName(QStringLiteral("Minuto") + lado);
    auto *ampm = new QComboBox(pagina);
    ampm->setObjectName(QStringLiteral("cbHora") + lado);
    ampm->addItems({QStringLiteral("AM"), QStringLiteral("PM")});
    ampm->setCurrentIndex(i == 1 && ahora.hour() >= 12 ? 1 : 0);
    for (QLineEdit *e : {hora, minuto}) {
      e->setMaxLength(2);
      e->setFixedWidth(30);
    }
    connect(hora, &QLineEdit::editingFinished, this, [this, hora] {
      bool valida = true;
      // The text is replaced by its normalised form on leaving the box. One that is not valid
      // brings the focus back, and the caption is refreshed either way.
      hora->setText(NormalizarHora(hora->text(), &valida));
      if (!valida) hora->setFocus();
      MostrarTitulo();
    });
    connect(minuto, &QLineEdit::editingFinished, this, [this, minuto] {
      bool valida = true;
      minuto->setText(NormalizarMinutos(minuto->text(), &valida));
      if (!valida) minuto->setFocus();
      MostrarTitulo();
    });
    connect(ampm, &QComboBox::currentIndexChanged, this, [this] { MostrarTitulo(); });
    fila->addWidget(hora);
    fila->addWidget(new QLabel(QStringLiteral(":"), pagina));
    fila->addWidget(minuto);
    fila->addWidget(ampm);
  }
  fila->addStretch();
  donde->addLayout(fila);
  connect(ch, &QCheckBox::toggled, this, [this](bool si) {
    ActualizarHabilitadas();
    MostrarTitulo();
    if (si)
      if (auto *h = Control<QLineEdit>(QStringLiteral("HoraDesde"))) h->setFocus();
  });
}

void TFormularioReporte::AgregarAgrupar(QVBoxLayout *donde, const TCajaFiltro &c) {
  QWidget *pagina = donde->parentWidget();
  auto *g = new QGroupBox(pagina);
  g->setObjectName(QStringLiteral("gbGrupoGeneral"));
  auto *lo = new QVBoxLayout(g);
  auto *cb = new QComboBox(g);
  cb->setObjectName(c.Nombre);
  // The options' values are not stored here: Valores takes the index of the chosen entry, so the
  // order of the options in the description is what the report receives.
  for (const TOpcionCaja &o : c.Opciones) cb->addItem(o.Texto);
  cb->installEventFilter(this);
  lo->addWidget(cb);
  donde->addWidget(g);
  connect(cb, &QComboBox::currentIndexChanged, this, [this] { ActualizarHabilitadas(); });
}

void TFormularioReporte::AgregarMenuGrupo(QVBoxLayout *donde, const TCajaFiltro &c) {
  QWidget *pagina = donde->parentWidget();
  const QString nombre = c.Nombre;
  // The caption starts with the first option while the stored value starts with Inicial, so the
  // description must make the two agree.
  auto *b = new TBotonGrupo(c.Titulo + (c.Opciones.isEmpty() ? QString() : c.Opciones.first().Texto), pagina,
                            [this, nombre] { DesplegarMenuGrupo(nombre); });
  b->setObjectName(nombre);
  b->setProperty("Tag", c.Tag);
  // The current choice lives in this property, where ElegirGrupo writes it and Valores reads it.
  // Its presence also tells grouping buttons from the window's other push buttons when the menu
  // hides.
  b->setProperty("Agrupacion", c.Inicial.toInt());
  auto *fila = new QHBoxLayout;
  fila->addWidget(b);
  fila->addStretch();
  donde->addLayout(fila);
  // The first grouping box supplies the menu's entries. Later ones share that menu, so they must
  // offer the same options; what tells them apart is their Tag.
  if (!menuGrupo_) {
    // One menu for every grouping button; the Tag it takes on dropping down says whose it is.
    menuGrupo_ = new QMenu(this);
    menuGrupo_->setObjectName(QStringLiteral("MenuGrupo"));
    menuGrupo_->setProperty("Tag", 0);
    for (const TOpcionCaja &o : c.Opciones) {
      QAction *a = menuGrupo_->addAction(o.Texto);
      a->setObjectName(o.Nombre);
      a->setProperty("Tag", o.Valor);
      connect(a, &QAction::triggered, this, [this, a] { ElegirGrupo(a); });
    }
    // The press that dropped the menu never sees its release.
    connect(menuGrupo_, &QMenu::aboutToHide, this, [this] {
      for (QPushButton *p : findChildren<QPushButton *>())
        if (p->property("Agrupacion").isValid()) p->setDown(false);
    });
  }
}

void TFormularioReporte::AgregarProducto(QVBoxLayout *donde, const TCajaFiltro &c) {
  QWidget *pagina = donde->parentWidget();
  auto *fila = new QHBoxLayout;
  // These control names are fixed rather than derived from the box's name, so a description has
  // room for a single product box. The same holds for the warehouse box.
  QComboBox *op = CajaCondicion(pagina, QStringLiteral("cbFiltroProd"));
  auto *codigo = new QLineEdit(pagina);
  codigo->setObjectName(QStringLiteral("IDProducto"));
  codigo->installEventFilter(this);
  auto *nombre = new QLabel(pagina);
  nombre->setObjectName(QStringLiteral("lbProducto"));
  fila->addWidget(new QLabel(QStringLiteral("Producto"), pagina));
  fila->addWidget(op);
  fila->addWidget(codigo);
  fila->addWidget(nombre, 1);
  donde->addLayout(fila);
  // The box is captured by reference and stays valid as long as descripcion_.Cajas is not altered
  // after construction.
  connect(codigo, &QLineEdit::editingFinished, this, [this, &c] { SalirProducto(c); });
}

void TFormularioReporte::AgregarDeposito(QVBoxLayout *donde) {
  QWidget *pagina = donde->parentWidget();
  auto *fila = new QHBoxLayout;
  QComboBox *op = CajaCondicion(pagina, QStringLiteral("cbFiltroDep"));
  auto *dep = new QComboBox(pagina);
  dep->setObjectName(QStringLiteral("cbDeposito"));
  // There are five warehouses, with names from the control file and a numbered name where the
  // entry is empty: with no name for 3, the entry reads "3- Deposito 3". Valores derives the
  // number from the position, index + 1, so no entry may be left out.
  for (int n = 1; n <= 5; ++n) {
    QString nombre = LeerIni(Contexto().ArchivoControl(), QStringLiteral("DefDep"), QString::number(n));
    if (nombre.isEmpty()) nombre = QStringLiteral("Deposito %1").arg(n);
    dep->addItem(QStringLiteral("%1- %2").arg(n).arg(nombre));
  }
  // Nothing is chosen at first, which Valores passes on as warehouse "0" together with the blank
  // condition.
  dep->setCurrentIndex(-1);
  fila->addWidget(new QLabel(QStringLiteral("Depósito"), pagina));
  fila->addWidget(op);
  fila->addWidget(dep, 1);
  donde->addLayout(fila);
}

void TFormularioReporte::AgregarCondicion(QVBoxLayout *donde, const TCajaFiltro &c) {
  QWidget *pagina = donde->parentWidget();
  // The operator box "cbFiltro<name>" and the text "E<name>".
  auto *fila = new QHBoxLayout;
  QComboBox *op = CajaCondicion(pagina, QStringLiteral("cbFiltro") + c.Nombre);
  auto *texto = new QLineEdit(pagina);
  texto->setObjectName(QStringLiteral("E") + c.Nombre);
  fila->addWidget(new QLabel(c.Titulo, pagina));
  fila->addWidget(op);
  fila->addWidget(texto, 1);
  donde->addLayout(fila);
}

void TFormularioReporte::AgregarRango(QVBoxLayout *donde, const TCajaFiltro &c) {
  QWidget *pagina = donde->parentWidget();
  TRangoCajas &r = rangos_[c.Nombre];
  // A pointer into the description, not a copy: the list of boxes must not change once the window
  // is built.
  r.caja = &c;
  if (!c.Titulo.isEmpty()) donde->addWidget(new QLabel(c.Titulo, pagina));
  for (bool desde : {true, false}) {
    const QString lado = desde ? QStringLiteral("Desde") : QStringLiteral("Hasta");
    auto *fila = new QHBoxLayout;
    auto *etiqueta = new QLabel(lado, pagina);
    // "Desde" and "Hasta" take the same width, so that both boxes of the pair line up.
    etiqueta->setMinimumWidth(std::max(etiqueta->fontMetrics().horizontalAdvance(QStringLiteral("Desde")),
                                       etiqueta->fontMetrics().horizontalAdvance(QStringLiteral("Hasta"))));
    fila->addWidget(etiqueta);
    auto *caja = new QLineEdit(pagina);
    caja->setObjectName(c.Nombre + lado);
    caja->setMaxLength(10);
    caja->setFixedWidth(100);
    caja->installEventFilter(this);
    auto *boton = new QToolButton(pagina);
    boton->setObjectName(c.Nombre + lado + QStringLiteral("Boton"));
    boton->setText(QStringLiteral("…"));
    // Without focus of its own, the button leaves the keyboard in the box when clicked, so opening
    // the lookup does not count as leaving the box, and Tab goes from one box to the next.
    boton->setFocusPolicy(Qt::NoFocus);
    auto *nombre = new QLabel(pagina);
    nombre->setObjectName(QStringLiteral("lb") + c.Nombre + lado);
    nombre->setMinimumWidth(200);
    fila->addWidget(caja);
    fila->addWidget(boton);
    fila->addWidget(nombre, 1);
    donde->addLayout(fila);
    (desde ? r.desde : r.hasta) = caja;
    (desde ? r.nombreDesde : r.nombreHasta) = nombre;
    const QString clave = c.Nombre;
    // Shared by the button and F12. The range is looked up again by its key at each use.
    auto abrir = [this, clave, caja, desde] {
      TRangoCajas &rr = rangos_[clave];
      const QString antes = caja->text();
      Buscar(rr, caja);
      // The same text afterwards means the lookup was cancelled or gave the same code, and the
      // focus stays. For a new code SalirFiltro is called by hand, because setText does not emit
      // editingFinished; the box takes the focus first so that focusNextChild moves on from it.
      if (caja->text() != antes) {
        caja->setFocus();
        SalirFiltro(clave, desde);
        focusNextChild();
      }
    };
    connect(boton, &QToolButton::clicked, this, abrir);
    connect(caja, &QLineEdit::editingFinished, this, [this, clave, desde] { SalirFiltro(clave, desde); });
    buscadores_[caja] = abrir;  // F12 in the box opens the same lookup
  }
}

// Independent of the filter window, so that another report window can have the same column by
// passing its three actions. The captions merely mention F9, F8 and F6: the window must answer
// those keys itself, as keyPressEvent does here. The window is also the context of the
// connections, which end with it.
QVBoxLayout *CrearBotonesReporte(QWidget *ventana, const std::function<void()> &pantalla,
                                 const std::function<void()> &imprimir, const std::function<void()> &quitarFiltros) {
  auto *col = new QVBoxLayout;
  auto boton = [&](const QString &texto, const char *nombre) {
    auto *b = new QPushButton(texto, ventana);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setAutoDefault(false);
    col->addWidget(b);
    return b;
  };
  QPushButton *preview = boton(QStringLiteral("Pantalla · F9"), "Preview");
  QPushButton *print = boton(QStringLiteral("Imprimir · F8"), "Print");
  boton(QStringLiteral("Abrir Reportes"), "AbrirReporte");
  QPushButton *quitar = boton(QStringLiteral("Quitar Filtros · F6"), "QuitarFiltros");
  QPushButton *salir = boton(QStringLiteral("Salir"), "Salir");
  QPushButton *ayuda = boton(QStringLiteral("&Ayuda"), "AyudaBtn");
  col->addStretch();
  QObject::connect(preview, &QPushButton::clicked, ventana, pantalla);
  QObject::connect(print, &QPushButton::clicked, ventana, imprimir);
  QObject::connect(quitar, &QPushButton::clicked, ventana, quitarFiltros);
  QObject::connect(salir, &QPushButton::clicked, ventana, [ventana] { CerrarConMarco(ventana); });
  QObject::connect(ayuda, &QPushButton::clicked, ventana,
                   [ventana] { ayuda::MostrarAyuda(0, QString::fromUtf8(ventana->metaObject()->className())); });
  return col;
}

QVBoxLayout *TFormularioReporte::CrearColumnaBotones() {
  return CrearBotonesReporte(this, [this] { PreviewClick(); }, [this] { PrintClick(); }, [this] { QuitarFiltrosClick(); });
}

// ---- values -------------------------------------------------------------------------------------

TFiltroReporte TFormularioReporte::Valores(bool resolverRangos) const {
  TFiltroReporte f(descripcion_);
  for (const TCajaFiltro &c : descripcion_.Cajas) {
    switch (c.Tipo) {
      case TTipoCaja::Orden:
        if (orden_)
          if (auto *g = orden_->findChild<QButtonGroup *>()) f.FijarEleccion(c.Nombre, g->checkedId());
        break;
      case TTipoCaja::Rango: {
        const auto it = rangos_.find(c.Nombre);
        if (it == rangos_.end() || !resolverRangos) break;
        QString desde, hasta;
        // ObtenerRango needs a table by reference; this unopened one stands in when the box has no
        // table of its own. If it returns false the range is left as the filter had it.
        plat::Table vacia;
        plat::Table *t = TablaDe(c);
        if (ObtenerRango(it->second.desde->text(), it->second.hasta->text(), t ? *t : vacia, 0, desde, hasta))
          f.FijarRango(c.Nombre, desde, hasta);
        break;
      }
      case TTipoCaja::Marca:
      case TTipoCaja::ModoTexto:
        if (auto *ch = Control<QCheckBox>(c.Nombre)) f.FijarMarca(c.Nombre, ch->isChecked());
        break;
      case TTipoCaja::Fechas: {
        auto *ch = Control<QCheckBox>(c.Nombre);
        auto *d = Control<QDateEdit>(QStringLiteral("FechaDesde"));
        auto *h = Control<QDateEdit>(QStringLiteral("FechaHasta"));
        if (ch && d && h) f.FijarFechas(c.Nombre, ch->isChecked(), d->date(), h->date());
        break;
      }
      case TTipoCaja::Tipos: {
        // With no item checked the list is passed on empty rather than left out.
        QList<int> marcados;
        if (auto *l = Control<QListWidget>(c.Nombre))
          for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->checkState() == Qt::Checked) marcados << l->item(i)->data(Qt::UserRole).toInt();
        f.FijarTipos(c.Nombre, marcados);
        break;
      }
      case TTipoCaja::Eleccion:
        if (auto *w = Control<QWidget>(c.Nombre))
          if (auto *g = w->findChild<QButtonGroup *>()) f.FijarEleccion(c.Nombre, g->checkedId());
        break;
      case TTipoCaja::Numero:
        if (auto *s = Control<QSpinBox>(c.Nombre)) f.FijarNumero(c.Nombre, s->value());
        if (auto *s = Control<QDoubleSpinBox>(c.Nombre)) f.FijarNumeroReal(c.Nombre, s->value());
        break;      case TTipoCaja::Dia: {
        auto *entre = Control<QRadioButton>(QStringLiteral("rbEntreLosDias"));
        auto *d = Control<QDateEdit>(QStringLiteral("FechaDesde"));
        auto *h = Control<QDateEdit>(QStringLiteral("FechaHasta"));
        const QDate hoy = FechaDeTrabajo().date();
        // The period without typed dates is a single day, from today to today, widened to the
        // limits of the month when the box works by months.
        QDate primero = hoy, ultimo = hoy;
        if (c.MesEntero) LimitesDelMes(hoy, primero, ultimo);
        auto *todos = c.TextoTodos.isEmpty() ? nullptr : Control<QRadioButton>(QStringLiteral("rbNoFiltrarFecha"));
        // Every date is tested first and passes the period as inactive. The typed dates count if
        // their button is pressed, and anything else means today or the month.
        if (todos && todos->isChecked())
          f.FijarFechas(c.Nombre, false, primero, ultimo);
        else if (entre && entre->isChecked() && d && h)
          f.FijarFechas(c.Nombre, true, d->date(), h->date());
        else
          f.FijarFechas(c.Nombre, true, primero, ultimo);
        break;
      }
      case TTipoCaja::Horas: {
        auto *ch = Control<QCheckBox>(c.Nombre);
        auto minutos = [this](const QString &lado) {
          auto *h = Control<QLineEdit>(QStringLiteral("Hora") + lado);
          auto *m = Control<QLineEdit>(QStringLiteral("Minuto") + lado);
          auto *p = Control<QComboBox>(QStringLiteral("cbHora") + lado);
          // A negative number marks an hour that cannot be read, or one with a control missing.
          // The index 1 of the third box is PM.
          return h && m && p ? MinutosDelDia(h->text(), m->text(), p->currentIndex() == 1) : -1;
        };
        const int desde = minutos(QStringLiteral("Desde")), hasta = minutos(QStringLiteral("Hasta"));
        const bool activas = ch && ch->isChecked();
        // Unreadable hours matter only while the hour filter is on; switched off, they go into the
        // filter as inactive.
        if (activas && (desde < 0 || hasta < 0))
          throw ETarsel(QStringLiteral("La hora indicada no es válida"));
        f.FijarHoras(c.Nombre, activas, desde, hasta);
        break;
      }
      case TTipoCaja::Agrupar:
        if (auto *cb = Control<QComboBox>(c.Nombre)) f.FijarEleccion(c.Nombre, cb->currentIndex());
        break;
      case TTipoCaja::MenuGrupo:
        if (auto *b = Control<QPushButton>(c.Nombre)) f.FijarEleccion(c.Nombre, b->property("Agrupacion").toInt());
        break;
      case TTipoCaja::Producto: {
        auto *op = Control<QComboBox>(QStringLiteral("cbFiltroProd"));
        auto *codigo = Control<QLineEdit>(QStringLiteral("IDProducto"));
        if (op && codigo) f.FijarCondicion(c.Nombre, OperadorFiltro(op->currentIndex()), codigo->text());
        break;
      }
      case TTipoCaja::Deposito: {
        auto *op = Control<QComboBox>(QStringLiteral("cbFiltroDep"));
        auto *dep = Control<QComboBox>(QStringLiteral("cbDeposito"));
        if (op && dep) f.FijarCondicion(c.Nombre, OperadorFiltro(op->currentIndex()), QString::number(dep->currentIndex() + 1));
        break;
      }
      case TTipoCaja::Condicion: {
        auto *op = Control<QComboBox>(QStringLiteral("cbFiltro") + c.Nombre);
        auto *texto = Control<QLineEdit>(QStringLiteral("E") + c.Nombre);
        if (op && texto) f.FijarCondicion(c.Nombre, OperadorFiltro(op->currentIndex()), texto->text());
        break;
      }
    }
  }
  return f;
}

TFiltroReporte TFormularioReporte::Filtro() const { return Valores(true); }

// Brings every box's enabled state in line with the present choices. It works it all out again
// from the controls, so it can be called after any change and in any order.
void TFormularioReporte::ActualizarHabilitadas() {
  const TFiltroReporte f = Valores(false);
  for (const TCajaFiltro &c : descripcion_.Cajas) {
    if (c.Tipo == TTipoCaja::Fechas) {
      const bool si = f.Fechas(c.Nombre);
      for (const char *n : {"FechaDesde", "FechaHasta"})
        if (auto *d = Control<QDateEdit>(QString::fromLatin1(n))) d->setEnabled(si);
    }
    if (c.Tipo == TTipoCaja::Dia) {
      auto *entre = Control<QRadioButton>(QStringLiteral("rbEntreLosDias"));
      for (const char *n : {"FechaDesde", "FechaHasta"})
        if (auto *d = Control<QDateEdit>(QString::fromLatin1(n))) d->setEnabled(entre && entre->isChecked());
    }
    if (c.Tipo == TTipoCaja::Horas) {
      auto *ch = Control<QCheckBox>(c.Nombre);
      for (const QString &lado : {QStringLiteral("Desde"), QStringLiteral("Hasta")})
        for (const QString &n : {QStringLiteral("Hora"), QStringLiteral("Minuto"), QStringLiteral("cbHora")})
          if (auto *w = Control<QWidget>(n + lado)) w->setEnabled(ch && ch->isChecked());
    }
    // A box that requires nothing keeps the state it has. The others ask the filter, which knows
    // the dependency from the description, and the result is applied to the control that bears the
    // box's name.
    if (c.Requiere.isEmpty()) continue;
    if (auto *w = Control<QWidget>(c.Nombre)) w->setEnabled(f.Habilitada(c.Nombre));
  }
}

void TFormularioReporte::MostrarTitulo() {
  // A date box showing a day its month lacks holds only a stand-in for it: the caption keeps
  // what it said until the box holds a date.
  for (const TCajaFecha *d : findChildren<TCajaFecha *>())
    if (!d->FechaExiste()) return;
  QString titulo = TituloCatalogo(EntradaCatalogo);
  for (const TCajaFiltro &c : descripcion_.Cajas) {
    // The caption is extended only if there is a day box, and the first one decides it. A report
    // with hours but no day box keeps the plain catalogue title.
    if (c.Tipo != TTipoCaja::Dia) continue;
    const QString corta = QStringLiteral("dd/MM/yyyy");
    auto *entre = Control<QRadioButton>(QStringLiteral("rbEntreLosDias"));
    auto *todos = c.TextoTodos.isEmpty() ? nullptr : Control<QRadioButton>(QStringLiteral("rbNoFiltrarFecha"));
    const bool entreDias = entre && entre->isChecked();
    if (todos && todos->isChecked()) {
      // every date: the title alone
    } else if (!entreDias) {
      if (c.MesEntero)
        titulo += QStringLiteral(" del mes de ") + NombreMes(FechaDeTrabajo().date().month());
      else
        titulo += QLatin1Char(' ') + TextoMensajeFmt(389, {FechaDeTrabajo().date().toString(corta)});
      // The hours are said with today only where the box offers every date as well.
      if (c.TextoTodos.isEmpty()) break;
    } else {
      titulo += QLatin1Char(' ') + TextoMensajeFmt(388, {Control<QDateEdit>(QStringLiteral("FechaDesde"))->date().toString(corta),
                                                         Control<QDateEdit>(QStringLiteral("FechaHasta"))->date().toString(corta)});
    }
    for (const TCajaFiltro &h : descripcion_.Cajas) {
      if (h.Tipo != TTipoCaja::Horas) continue;
      try {
        int desde = 0, hasta = 0;
        // The hours are read through Valores so that the caption states what the filter would use;
        // being inactive leaves them out.
        if (!Valores(false).Horas(h.Nombre, &desde, &hasta)) continue;
        // Minutes since midnight become a 24-hour time: 905 / 60 = 15 and 905 % 60 = 5 give
        // "15:05", even though the boxes show 03:05 PM.
        auto texto = [](int m) { return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0')); };
        titulo += QLatin1Char(' ') + TextoMensajeFmt(390, {texto(desde), texto(hasta)});
      } catch (const ETarsel &) {
        continue;  // an hour that cannot be read leaves the caption without the hours
      }
    }
    break;
  }
  setWindowTitle(titulo);
}

void TFormularioReporte::SalirProducto(const TCajaFiltro &c) {
  auto *codigo = Control<QLineEdit>(QStringLiteral("IDProducto"));
  auto *nombre = Control<QLabel>(QStringLiteral("lbProducto"));
  if (!codigo || !nombre) return;
  if (codigo->text().trimmed().isEmpty()) {
    nombre->clear();
    return;
  }
  plat::Table *t = TablaDe(c);
  bool hallado = false;
  try {
    // A missing or closed table, a code not found and a seek that fails all end alike: the label
    // shows the message text instead of a name. No dialog appears and the code stays in the box.
    hallado = t && t->isOpen() && t->findKey({codigo->text()});
  } catch (const plat::DataError &) {
    hallado = false;
  }
  nombre->setText(hallado ? t->field(QStringLiteral("Descripción")).asString() : TextoMensaje(1030));
}

// ---- grouping menu ------------------------------------------------------------------------------

void TFormularioReporte::DesplegarMenuGrupo(const QString &nombre) {
  auto *b = Control<QPushButton>(nombre);
  if (!menuGrupo_ || !b || !b->isEnabled()) return;
  // The Tag is copied before the menu appears, because popup returns at once and ElegirGrupo runs
  // later, with nothing but this Tag to know which button the choice belongs to.
  menuGrupo_->setProperty("Tag", b->property("Tag"));
  menuGrupo_->popup(b->mapToGlobal(QPoint(0, b->height())));
}

void TFormularioReporte::ElegirGrupo(QAction *item) {
  const int tag = menuGrupo_->property("Tag").toInt();
  for (const TCajaFiltro &c : descripcion_.Cajas) {
    if (c.Tipo != TTipoCaja::MenuGrupo || c.Tag != tag) continue;
    if (auto *b = Control<QPushButton>(c.Nombre)) {
      b->setProperty("Agrupacion", item->property("Tag"));
      // The caption is rebuilt from the box's title, not from the present caption, so choices do
      // not pile up. The title also keeps the mark of the button's letter.
      b->setText(c.Titulo + item->text());
    }
  }
}

// ---- progress -----------------------------------------------------------------------------------

void TFormularioReporte::MostrarProgreso(const QString &texto, int paso, int pasos) {
  if (!progreso_) return;
  if (pasos <= 0) {
    progreso_->hide();
    // The event loop may be held up by the work in progress, so pending events are handled here
    // for the window to disappear from the screen.
    QCoreApplication::processEvents();
    return;
  }
  if (paso == 0) {
    progreso_->Label1->setText(texto);
    progreso_->Progreso->setValue(0);
    progreso_->Progreso->setMaximum(pasos);
    progreso_->show();
    QCoreApplication::processEvents();
    return;
  }
  // The bar paints itself when its value moves; the rows are not slowed by the event loop.
  progreso_->Progreso->setValue(paso);
}

plat::Table *TFormularioReporte::TablaDe(const TCajaFiltro &c) const {
  const auto it = tablas_.find(c.Tabla);
  // Null when AbrirTablas opened nothing under that name, as for a box without a table. Callers
  // must check it.
  return it == tablas_.end() ? nullptr : it->second.get();
}

bool TFormularioReporte::AbrirTablas() {
  for (const TCajaFiltro &c : descripcion_.Cajas) {
    // Boxes that name the same table share one open table, so each lookup must position it anew
    // rather than trust where it was left.
    if ((c.Tipo != TTipoCaja::Rango && c.Tipo != TTipoCaja::Producto) || c.Tabla.isEmpty() || tablas_.count(c.Tabla)) continue;
    auto t = std::make_unique<plat::Table>();
    // The first table that fails stops the opening. CrearFormularioReporte then discards the
    // window, and the tables opened so far go with it.
    if (!AbrirTabla(*t, Contexto().RutaDatos, c.Tabla, QString())) return false;
    tablas_[c.Tabla] = std::move(t);
  }
  return true;
}

void TFormularioReporte::FijarRango(const QString &nombre, const QString &desde, const QString &hasta) {
  const auto it = rangos_.find(nombre);
  if (it == rangos_.end()) return;
  it->second.desde->setText(desde);
  it->second.hasta->setText(hasta);
  // Setting the text does not count as leaving the box, so both sides are left by hand, the lower
  // one first. With "5" and an empty upper limit, a code that is found is copied over and the
  // range becomes that single code.
  SalirFiltro(nombre, true);
  SalirFiltro(nombre, false);
}

void TFormularioReporte::SalirFiltro(const QString &nombre, bool desde) {
  const auto it = rangos_.find(nombre);
  if (it == rangos_.end()) return;
  TRangoCajas &r = it->second;
  QLineEdit *caja = desde ? r.desde : r.hasta;
  QLabel *etiqueta = desde ? r.nombreDesde : r.nombreHasta;
  // Padding comes before the search because the table holds the padded code: with Relleno 4, "5"
  // is sought as "0005".
  RellenarRango(r);
  if (caja->text().trimmed().isEmpty()) {
    etiqueta->clear();
    return;
  }
  plat::Table *t = TablaDe(*r.caja);
  bool hallado = false;
  try {
    hallado = t && t->isOpen() && t->findKey({caja->text()});
  } catch (const plat::DataError &) {
    hallado = false;  // a code the engine cannot seek is a code that does not exist
  }
  if (!hallado) {
    etiqueta->setText(TextoMensaje(1030));
    return;
  }
  etiqueta->setText(t->field(r.caja->CampoNombre).asString());
  // A lower limit that exists proposes itself as the upper one, so typing one code asks for just
  // that code. An upper limit already typed is respected, and a code not found is not copied.
  if (desde && r.hasta->text().trimmed().isEmpty()) {
    r.hasta->setText(caja->text());
    r.nombreHasta->setText(etiqueta->text());
  }
}

void TFormularioReporte::RellenarRango(TRangoCajas &r) {
  if (r.caja->Relleno <= 0) return;
  for (QLineEdit *caja : {r.desde, r.hasta})
    if (!caja->text().trimmed().isEmpty()) caja->setText(RellenarCeros(caja->text().trimmed(), r.caja->Relleno));
}

void TFormularioReporte::Buscar(TRangoCajas &r, QLineEdit *caja) {
  plat::Table *t = TablaDe(*r.caja);
  if (!t || !t->isOpen()) return;
  TInformacionForm *v = VentanaInformacion();
  v->Tabla = t;
  v->CampoClave = 0;
  // A column of -1 is unused. Four fit at most, so further entries of ColumnasBusqueda are
  // ignored.
  v->Columnas = {-1, -1, -1, -1};
  for (int i = 0; i < r.caja->ColumnasBusqueda.size() && i < 4; ++i) v->Columnas[i] = r.caja->ColumnasBusqueda[i];
  v->TitulosBusqueda = {QStringLiteral("Nombre"), QStringLiteral("Código")};
  v->IndicesBusqueda = {QStringLiteral("Nombre_"), QString()};
  v->CamposDetalle.reset();
  v->ClaseDetalle = nullptr;
  v->Filtro.clear();
  v->BotonInicial = 1;
  v->Clave.clear();
  // The report's own preparation runs after the general settings so that it can replace any of
  // them.
  if (PrepararBusqueda) PrepararBusqueda(*r.caja, *v);
  // Cancelling leaves the box untouched, and by that the caller knows nothing was chosen.
  if (!v->Ejecutar() || v->result() != QDialog::Accepted) return;
  QString clave = v->Clave;
  if (r.caja->CodificarUsuario) clave = CodificarTexto(clave.toUpper(), QStringLiteral("Tarsel"));
  caja->setText(clave);
}

// Ranges are emptied in every case. The day box goes back to every date where that is offered, and
// the rest are reset only if the description marks them with SeQuita. Of those, boxes with neither
// a condition nor a check box, such as numbers and choices, keep their value.
void TFormularioReporte::QuitarFiltrosClick() {
  for (auto &[nombre, r] : rangos_) {
    r.desde->clear();
    r.hasta->clear();
    r.nombreDesde->clear();
    r.nombreHasta->clear();
  }
  for (const TCajaFiltro &c : descripcion_.Cajas) {
    if (c.Tipo == TTipoCaja::Dia && !c.TextoTodos.isEmpty())
      if (auto *todos = Control<QRadioButton>(QStringLiteral("rbNoFiltrarFecha"))) todos->setChecked(true);
    if (!c.SeQuita) continue;
    if (c.Tipo == TTipoCaja::Producto) {
      Control<QComboBox>(QStringLiteral("cbFiltroProd"))->setCurrentIndex(0);
      Control<QLineEdit>(QStringLiteral("IDProducto"))->clear();
      Control<QLabel>(QStringLiteral("lbProducto"))->clear();
    } else if (c.Tipo == TTipoCaja::Deposito) {
      Control<QComboBox>(QStringLiteral("cbFiltroDep"))->setCurrentIndex(0);
      Control<QComboBox>(QStringLiteral("cbDeposito"))->setCurrentIndex(-1);
    } else if (c.Tipo == TTipoCaja::Condicion) {
      Control<QComboBox>(QStringLiteral("cbFiltro") + c.Nombre)->setCurrentIndex(0);
      Control<QLineEdit>(QStringLiteral("E") + c.Nombre)->clear();
    } else if (auto *ch = Control<QCheckBox>(c.Nombre)) {
      // Back to the initial state, which is not necessarily unchecked.
      ch->setChecked(c.Inicial.toBool());
    }
  }
  ActualizarHabilitadas();
  MostrarTitulo();
  // The first page is brought forward before a range box is given the focus.
  carpeta_->setCurrentIndex(0);  // "&Opciones"
  if (!rangos_.empty() && !descripcion_.Cajas.isEmpty())
    for (const TCajaFiltro &c : descripcion_.Cajas)
      if (c.Tipo == TTipoCaja::Rango) {
        rangos_[c.Nombre].desde->setFocus();
        break;
      }
}

// ---- loading, preview and print -----------------------------------------------------------------

bool TFormularioReporte::CargarReporte() {
  // The outcome is remembered. A loaded report serves every later launch, and one the binder
  // refused is not tried again. An exception clears intentado_, so that the next launch starts
  // over.
  if (intentado_) return cargado_;
  intentado_ = true;
  if (!crearEnlazador_) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    reporte_ = std::make_unique<rpt::Report>();
    rpt::Report &r = *reporte_;
    const bool leido = rpt::LayoutFile::load(ArchivoReporte(), r, [this, &r](const QByteArray &bloque) {
      if (LeerBloqueImpresion(bloque, configuracion_) == 17) {
        // The user may have asked for text mode before the layout was read, and that request wins
        // over a file that says no. An unchecked box does not win over a file that says yes: the
        // file's setting then checks the box.
        if (pedirModoTexto_) configuracion_.FijarModoTexto(true);
        r.modoDOS = configuracion_.ModoTexto();
        r.emulacionDOS = configuracion_.Emulacion();
        if (auto *ch = Control<QCheckBox>(QStringLiteral("chImprimirModoDOS"))) {
          // Without the blocker, setChecked would call FijarModoTexto while cargado_ is still
          // false, and the file's setting would be recorded as if the user had asked for it.
          const QSignalBlocker quieto(ch);
          ch->setChecked(r.modoDOS);
        }
      }
    });
    if (leido) {
      // The data sets are opened and the vocabulary set before Enlazar, so the binder receives a
      // report with its data at hand.
      r.openDataSets(Contexto().RutaDatos);
      r.vocabulary = VocabularioTarsel();  // the company fields print control.ini's data
      enlazador_ = crearEnlazador_();
      if (enlazador_) {
        enlazador_->Avisar = [](const ETarsel &aviso) { MostrarExcepcion(aviso); };
        // Made once: a launch tried again after the server came back binds anew.
        if (!progreso_) progreso_ = new TStatusForm(this);
        progreso_->setObjectName(QStringLiteral("StatusForm"));
        enlazador_->Progreso = [this](const QString &texto, int paso, int pasos) { MostrarProgreso(texto, paso, pasos); };
      }
      if (enlazador_ && enlazador_->Enlazar(r)) {
        cargado_ = true;
      } else {
        // The wait cursor is stacked, so each way out restores it exactly once, and here before
        // the message so that the dialog does not appear under an hourglass.
        QApplication::restoreOverrideCursor();
        MostrarMensaje(1057);
        return false;
      }
    }
  } catch (const std::exception &e) {
    // A database server that cannot be reached is said (527); a layout that cannot be read or
    // bound leaves the window unable to print, without a message of its own. Either way the next
    // launch binds the report again: once the server is back, the window prints as if nothing
    // had happened.
    cargado_ = false;
    intentado_ = false;
    QApplication::restoreOverrideCursor();
    MostrarFalla(e, [](const QString &) {});
    return false;
  }
  QApplication::restoreOverrideCursor();
  return cargado_;
}

void TFormularioReporte::FijarModoTexto(bool si) {
  // Once loaded, the report and the settings change together. Before that there is no report to
  // change, and the wish waits in pedirModoTexto_ until CargarReporte reads the layout.
  if (cargado_ && reporte_) {
    reporte_->modoDOS = si;
    configuracion_.FijarModoTexto(si);
  } else {
    pedirModoTexto_ = si;
  }
}

void TFormularioReporte::Ejecutar(bool preliminar) {
  // A second F8 or F9 can arrive while the first launch is still handling events, and is ignored.
  if (ocupado_) return;
  // F9 and F8 act without leaving the box: a date box holding a day its month lacks refuses as
  // leaving it does, and nothing runs.
  for (TCajaFecha *d : findChildren<TCajaFecha *>())
    if (d->isEnabled() && !d->DejarPara(nullptr)) return;
  // From here on the report and the binder exist, since cargado_ becomes true only after Enlazar
  // has succeeded. The code below uses both without checking.
  if (!CargarReporte()) return;
  // A number typed short stands for its padded form, and the boxes show which.
  for (auto &[nombre, r] : rangos_) RellenarRango(r);
  try {
    // A window with its own way of filtering replaces the reading of the boxes altogether, Validar
    // included.
    if (FiltroPropio) {
      FiltroPropio(*enlazador_);
    } else {
      const TFiltroReporte filtro = Filtro();
      filtro.Validar();
      enlazador_->AplicarFiltro(filtro);
    }
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);  // an hour that cannot be read, a period that ends before it starts: nothing runs
    return;
  }
  // It must be created before the launch disables the pages, which takes the focus away from the
  // box. It lives until the end of the method, so the focus returns after the pages are enabled
  // again.
  TTecladoDeReporte teclado(this);
  EjecutarReporte(*reporte_, configuracion_, preliminar, windowTitle(), MostrarPreliminar, [this](bool si) {
    ocupado_ = si;
    carpeta_->setEnabled(!si);
    if (orden_) orden_->setEnabled(!si);
  });
}

void EjecutarReporte(rpt::Report &r, const ConfiguracionImpresion &configuracion, bool preliminar, const QString &titulo,
                     const std::function<void(rpt::Report &, const std::function<void()> &)> &mostrar,
                     const std::function<void(bool)> &ocupado) {
  int copias = 1;
  // The printer is asked for before anything is marked busy, so cancelling leaves without a call
  // to ocupado. A preview skips this and chooses when its own print button is used.
  if (!preliminar && !SeleccionarImpresora(r, configuracion, kImprimirRangoPaginas, copias)) return;
  ocupado(true);
  try {
    r.setTitle(titulo);
    // Every report, run on a period or a range with nothing in it, still gives its page with
    // its title and headings and says so, rather than a blank preview and a print that never
    // comes out.
    r.emptyText = QString::fromUtf8(kReporteSinDatos);
    if (preliminar) {
      // The print action holds references to the caller's report and settings, so the preview must
      // not keep it beyond their life.
      mostrar(r, [&configuracion, &r] {
        int n = 1;
        ImprimirReporte(r, configuracion, kImprimirRangoPaginas, n, false);
      });
    } else if (copias >= 1) {
      // As the preview's print button and the documents do: text mode on a raw printer.
      EnviarReporte(r, copias);
    }
  } catch (const std::exception &e) {
    // The failure is reported and execution goes on to the last line, so that the window does not
    // remain busy and disabled.
    MostrarFalla(e, [](const QString &texto) { MostrarMensajeFmt(1061, {texto}); });
  }
  ocupado(false);
}

void TFormularioReporte::PreviewClick() { Ejecutar(true); }
void TFormularioReporte::PrintClick() { Ejecutar(false); }

// ---- window -------------------------------------------------------------------------------------

void TFormularioReporte::Mostrar(QWidget *f, QWidget *principal) {
  QMdiArea *area = principal ? principal->findChild<QMdiArea *>(QStringLiteral("AreaMdi")) : nullptr;
  // Painting is held back until the window has its final size and place, so the user does not see
  // it jump.
  if (area) principal->setUpdatesEnabled(false);
  TColocacionMdi colocacion;
  colocacion.Marco = kMarcoDialogoMdi;
  colocacion.Preparar = [area, f](QMdiSubWindow &sub) {
    sub.adjustSize();
    // Taller than the area (a 768-pixel screen under the menu and tool bars): the window takes the
    // area's height and its pages scroll, one scroll bar wider.
    const int alto = area->viewport()->height();
    // With an area 700 pixels high and a window of 820, the window becomes 700 high and one scroll
    // bar wider. The extra width matters because the pages have no horizontal bar to reach what
    // the vertical one would cover.
    if (alto > 0 && sub.height() > alto)
      sub.resize(sub.width() + f->style()->pixelMetric(QStyle::PM_ScrollBarExtent), alto);
  };
  QMdiSubWindow *sub = MostrarEnAreaMdi(area, f, colocacion);
  if (!sub) return;
  // Centred across: an area of 1200 and a window of 800 give a left edge of 200. A window wider
  // than the area starts at 0 so that its left side is reachable, and the top is at most 5 pixels
  // down.
  const int izquierda = std::max(0, (area->width() - sub->width()) / 2);
  sub->move(izquierda, std::min(sub->y(), 5));
  principal->setUpdatesEnabled(true);
}

void TFormularioReporte::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // The focus is placed on the first range just once. Showing the window again, after being
  // minimised for instance, leaves the user where they were.
  if (!primeraVez_) return;
  primeraVez_ = false;
  for (const TCajaFiltro &c : descripcion_.Cajas)
    if (c.Tipo == TTipoCaja::Rango) {
      rangos_[c.Nombre].desde->setFocus();
      break;
    }
}

// Receives the keys that the focused control did not use. Those the event filter handles, such as
// Return in a text box, do not get this far.
void TFormularioReporte::keyPressEvent(QKeyEvent *e) {
  switch (e->key()) {
    case Qt::Key_F9: PreviewClick(); return;
    case Qt::Key_F8: PrintClick(); return;
    case Qt::Key_F6: QuitarFiltrosClick(); return;
    case Qt::Key_Escape: CerrarConMarco(this); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return;
    default: break;
  }
  if (LetraDeGrupo(e)) return;
  QWidget::keyPressEvent(e);
}

bool TFormularioReporte::LetraDeGrupo(const QKeyEvent *e) {
  // A grouping button out of sight (on another page) still answers its letter while usable; in
  // sight, the button itself takes it.
  const QKeySequence tecla(QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key())));
  for (const TCajaFiltro &c : descripcion_.Cajas)
    if (c.Tipo == TTipoCaja::MenuGrupo && tecla == QKeySequence::mnemonic(c.Titulo)) {
      DesplegarMenuGrupo(c.Nombre);
      // The key counts as handled even if the button is disabled and no menu drops down.
      return true;
    }
  return false;
}

bool TFormularioReporte::eventFilter(QObject *o, QEvent *e) {
  if (e->type() == QEvent::KeyPress) {
    auto *k = static_cast<QKeyEvent *>(e);
    // The arrows walk between boxes, so in a date or combo box they do not change the value as Qt
    // would have them do.
    if (k->key() == Qt::Key_Up) { focusPreviousChild(); return true; }
    if (k->key() == Qt::Key_Down) { focusNextChild(); return true; }
    if (k->key() == Qt::Key_F12) {
      auto it = buscadores_.find(o);
      if (it != buscadores_.end()) it->second();
      // F12 is swallowed in every filtered box, including those without a lookup.
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) { focusNextChild(); return true; }
    // The letter of a grouping button, typed in a box, is not a letter for the box.
    if (LetraDeGrupo(k)) return true;
  }
  return QWidget::eventFilter(o, e);
}

void TFormularioReporte::closeEvent(QCloseEvent *e) {
  // A running report still uses this window's report and binder, so the close is refused and the
  // window is minimised instead: the frame if it has one, otherwise the window itself.
  if (ocupado_) {
    e->ignore();
    (parentWidget() && qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this)->showMinimized();
    return;
  }
  e->accept();
}

// ---- launching ----------------------------------------------------------------------------------

TFormularioReporte *CrearFormularioReporte(int idCatalogo) {
  if (!ReporteRegistrado(idCatalogo)) return nullptr;
  auto *f = new TFormularioReporte(idCatalogo);
  try {
    if (f->AbrirTablas()) return f;
  } catch (const std::exception &) {
    // Whatever went wrong, the launcher shows nothing of its own; AbrirTabla has said what.
    delete f;
    return nullptr;
  }
  delete f;
  return nullptr;
}

void AbrirReporte(int idCatalogo, QWidget *principal) {
  if (TFormularioReporte *f = CrearFormularioReporte(idCatalogo)) TFormularioReporte::Mostrar(f, principal);
}

void RegistrarReporteMenu(const TReporteRegistrado &reporte, const TPrepararBusqueda &buscar) {
  RegistrarReporte(reporte);
  // An empty function leaves any earlier entry in place rather than erasing it.
  if (buscar) Busquedas()[reporte.Id] = buscar;
  // A report without a menu item is registered all the same and can be opened by its id through
  // AbrirReporte.
  if (reporte.ItemMenu.isEmpty()) return;
  TComandoMenu c;
  // The id is copied because the command outlives this call, and the registration received by
  // reference may not.
  const int id = reporte.Id;
  c.abrir = [id](QWidget *principal) { AbrirReporte(id, principal); };
  AsignarComandoMenu(reporte.ItemMenu, c);
}
