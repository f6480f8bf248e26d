/*
 * Runs the filter window shared by eight account reports, where a kind number from 1 to 8 picks
 * the controls, lookup tables, catalogue entry and transaction types. CrearEstadoCuenta builds the
 * form and then opens its tables, which the lookups and name fields need. For a preview, Enlazar
 * makes the binder for the loaded report and AplicarFiltros copies the state of the controls into
 * it as ranges, option bits and a set of types. Odd kinds work on customers and even ones on
 * providers, so the customer-only controls stay null for providers and are touched only behind
 * EsCliente or a null check.
 */
#include "accounts/estado_cuenta.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/base/tipos.h"
#include "core/widgets/busqueda.h"
#include "masters/ventanas/detbrowse_cuentas.h"

namespace {

// Indexed directly by kind. Slot 0 is only padding, since the constructor reads the table just for
// kinds 1 to 8.
constexpr int kCatalogo[9] = {0, 4105, 4170, 4120, 4190, 4130, 4200, 4143, 4215};

// The items of the type list per kind, and the types always shown.
struct TListaTipos {
  QList<QPair<QString, int>> items;
  TConjuntoTransacciones fijos = 0;
};

// The constructor fills the check list from items, and AplicarFiltros calls this again for fijos,
// so both must come from the same kind. Customer kinds use FCR for invoices where provider kinds
// use FCM. An unknown kind gives an empty list and an empty set.
TListaTipos ListaTipos(int tipo) {
  switch (tipo) {
    case 1: return {{{"Nota de déditos", NDB}, {"Notas de créditos", NCR}, {"Facturas a crédito", FCR}, {"Pagos", PAG}, {"Cheques devueltos", CHD}}, 0};
    case 2: return {{{"Nota de déditos", NDB}, {"Notas de créditos", NCR}, {"Facuras a Crédito", FCM}, {"Pagos", PAG}, {"Cheques devueltos", CHD}}, 0};
    case 3: return {{{"Nota de déditos", NDB}, {"Facuras a crédito", FCR}, {"Cheques devueltos", CHD}}, 0};
    case 4: return {{{"Notas de Crédito", NCR}, {"Facuras a crédito", FCM}, {"Cheques devueltos", CHD}}, 0};
    // Payments are always part of this report and have no item to untick; only the credit notes
    // are optional. With that item unticked the set is PAG alone.
    case 5: return {{{"Notas de Crédito", NCR}}, BitTransaccion(PAG)};
    case 6: return {{{"Notas de débitos", NDB}}, BitTransaccion(PAG)};
    // Kinds 7 and 8 offer no choice: the list is empty and the whole set is fixed, which fits
    // their showing the Parte78 page instead of the list.
    case 7: return {{}, BitTransaccion(NDB) | BitTransaccion(CHD) | BitTransaccion(FCR)};
    case 8: return {{}, BitTransaccion(NCR) | BitTransaccion(CHD) | BitTransaccion(FCM)};
    default: return {};
  }
}

}  // namespace

// Only builds the controls; the tables are still closed here, and the filters just keep their
// addresses. EsCliente can be used throughout the body because tipo_ is set in the initializer
// list.
TEstadoCuentaForm::TEstadoCuentaForm(int tipo, QWidget *parent) : TFormularioReporte(parent), tipo_(tipo) {
  setObjectName(QStringLiteral("EstadoCuentaForm"));
  // Default factory. Enlazar calls it each time it runs, so a replacement set from outside takes
  // effect at the next binding.
  ClaseEnlace = [](int t) { return std::make_unique<TMantMult>(t); };
  if (tipo >= 1 && tipo <= 8) EntradaCatalogo = CatalogoReportes(kCatalogo[tipo]);
  setWindowTitle(TituloCatalogo(EntradaCatalogo));

  auto *raiz = new QHBoxLayout(this);
  auto *izquierda = new QVBoxLayout;
  raiz->addLayout(izquierda, 1);
  raiz->addLayout(CrearColumnaBotones());

  rgOrdenarPor = new QGroupBox(QStringLiteral("Ordenar"), this);
  auto *lo = new QVBoxLayout(rgOrdenarPor);
  OrdenCodigo = new QRadioButton(rgOrdenarPor);
  OrdenNombre = new QRadioButton(rgOrdenarPor);
  OrdenCodigo->setChecked(true);
  lo->addWidget(OrdenCodigo);
  lo->addWidget(OrdenNombre);
  izquierda->addWidget(rgOrdenarPor);

  Carpeta = new QTabWidget(this);
  izquierda->addWidget(Carpeta);
  Opciones = new QWidget;
  Opciones->setObjectName(QStringLiteral("Opciones"));
  Opciones_Avanzadas = new QWidget;
  Opciones_Avanzadas->setObjectName(QStringLiteral("Opciones_Avanzadas"));
  Carpeta->addTab(Opciones, QStringLiteral("&Opciones"));
  Carpeta->addTab(Opciones_Avanzadas, QStringLiteral("Opciones &Avanzadas"));

  auto *op = new QVBoxLayout(Opciones);
  lbClienteProveedor = new QLabel(Opciones);
  op->addWidget(lbClienteProveedor);
  const QList<int> columnas = {0, 1};
  // The name field is left empty because it is read from the table itself, in AbrirTablas, once
  // that is open.
  IDMaster = AgregarFiltro(op, QString(), &TablaPrincipal, 0, QString(),
                           [this, columnas](QLineEdit *c) { Buscar(c, TablaPrincipal, columnas, false); });
  if (EsCliente()) {
    IDCatCli = AgregarFiltro(op, QStringLiteral("Categoría de clientes"), &TBCATCLI_Tabla, 0, QStringLiteral("Nombre"),
                             [this](QLineEdit *c) { Buscar(c, TBCATCLI_Tabla, {0, 1}, false); });
    IDVen = AgregarFiltro(op, QStringLiteral("Vendedor"), &TBVENDED_Tabla, 0, QStringLiteral("Nombre"),
                          [this](QLineEdit *c) { Buscar(c, TBVENDED_Tabla, {0, 1}, false); });
  }
  IDUsr = AgregarFiltro(op, QStringLiteral("Usuario"), &TBSISSEG_Tabla, 0, QStringLiteral("Nombre"),
                        [this](QLineEdit *c) { Buscar(c, TBSISSEG_Tabla, {3}, true); });
  chDetallado = new QCheckBox(QStringLiteral("Detallar transacciones realizadas"), Opciones);
  // Checked before the signal is connected further down, so no handler runs. The state still
  // agrees with ActualizarPaginaPorCuenta, as the page-per-account box starts enabled.
  chDetallado->setChecked(true);
  chImprimirModoDOS = new QCheckBox(QStringLiteral("Imprimir solo texto (modo MS-DOS)"), Opciones);
  chInicializarPorGrupo = new QCheckBox(Opciones);
  op->addWidget(chDetallado);
  op->addWidget(chInicializarPorGrupo);
  if (EsCliente()) {
    chAgruparPorCat = new QCheckBox(QStringLiteral("Agrupar por Categoría de Clientes"), Opciones);
    chIniPaginaPorCat = new QCheckBox(QStringLiteral("Comenzar una página por Categoría"), Opciones);
    // A page per category makes sense only while grouping, which starts off; the handler below
    // keeps the two in step.
    chIniPaginaPorCat->setEnabled(false);
    op->addWidget(chAgruparPorCat);
    op->addWidget(chIniPaginaPorCat);
    connect(chAgruparPorCat, &QCheckBox::toggled, this, [this](bool si) {
      chIniPaginaPorCat->setEnabled(si);
      ActualizarPaginaPorCuenta();
    });
  }
  op->addWidget(chImprimirModoDOS);
  op->addStretch();
  connect(chDetallado, &QCheckBox::toggled, this, [this] { ActualizarPaginaPorCuenta(); });
  connect(chImprimirModoDOS, &QCheckBox::toggled, this, [this](bool si) { FijarModoTexto(si); });

  auto *av = new QVBoxLayout(Opciones_Avanzadas);
  Partes = new QStackedWidget(Opciones_Avanzadas);
  av->addWidget(Partes);
  Parte123456 = new QWidget;
  Parte123456->setObjectName(QStringLiteral("Parte123456"));
  Parte78 = new QWidget;
  Parte78->setObjectName(QStringLiteral("Parte78"));
  Partes->addWidget(Parte123456);
  Partes->addWidget(Parte78);

  auto *p1 = new QVBoxLayout(Parte123456);
  p1->addWidget(new QLabel(QStringLiteral("Mostrar los siguientes tipos de transacción"), Parte123456));
  rxTipoTransaccion = new QListWidget(Parte123456);
  rxTipoTransaccion->setFlow(QListView::LeftToRight);
  rxTipoTransaccion->setWrapping(true);
  rxTipoTransaccion->setGridSize(QSize(170, 22));
  rxTipoTransaccion->setMaximumHeight(80);
  // Items are created with the list as parent, which appends them, so row i of the list matches
  // tiposLista_[i]. Sorting the list or inserting rows without changing tiposLista_ would make
  // AplicarFiltros pick the wrong types.
  for (const auto &[texto, t] : ListaTipos(tipo).items) {
    auto *it = new QListWidgetItem(texto, rxTipoTransaccion);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Checked);
    tiposLista_ << t;
  }
  p1->addWidget(rxTipoTransaccion);
  auto *fechas = new QHBoxLayout;
  chEntreFecha = new QCheckBox(QStringLiteral("Entre los Días"), Parte123456);
  FechaDesde = new QDateEdit(Parte123456);
  FechaHasta = new QDateEdit(Parte123456);
  for (QDateEdit *d : {FechaDesde, FechaHasta}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setEnabled(false);
  }
  const QDate hoy = FechaDeTrabajo().date();
  // The range starts as the first of the working month up to the working date: with 18/03 as
  // working date, 01/03 to 18/03. It stays disabled and unused until chEntreFecha is ticked.
  FechaDesde->setDate(QDate(hoy.year(), hoy.month(), 1));
  FechaHasta->setDate(hoy);
  fechas->addWidget(chEntreFecha);
  fechas->addWidget(FechaDesde);
  fechas->addWidget(new QLabel(QStringLiteral("Y"), Parte123456));
  fechas->addWidget(FechaHasta);
  fechas->addStretch();
  p1->addLayout(fechas);
  chMostrarDocumentosVencidos = new QCheckBox(QStringLiteral("Mostrar solo documentos vencidos"), Parte123456);
  // Shown again below for kinds 3 and 4 only. AplicarFiltros reads the box for kinds 1 to 6, which
  // works because a hidden box remains unchecked.
  chMostrarDocumentosVencidos->setVisible(false);
  p1->addWidget(chMostrarDocumentosVencidos);
  p1->addStretch();
  connect(chEntreFecha, &QCheckBox::toggled, this, [this](bool si) {
    FechaDesde->setEnabled(si);
    FechaHasta->setEnabled(si);
    if (si) FechaDesde->setFocus();
  });

  auto *p2 = new QVBoxLayout(Parte78);
  rbVencidos = new QRadioButton(QStringLiteral("Vencidos"), Parte78);
  rbPorVencer = new QRadioButton(QStringLiteral("Por Vencer"), Parte78);
  rbVencidos->setChecked(true);
  p2->addWidget(rbVencidos);
  p2->addWidget(rbPorVencer);
  // The three cuts start at 15, 30 and 45 days, each spin box taking the next multiple. The loop
  // goes through pointers to the members so that it can assign them.
  int defecto = 15;
  for (QSpinBox **s : {&seCorte1, &seCorte2, &seCorte3}) {
    auto *fila = new QHBoxLayout;
    *s = new QSpinBox(Parte78);
    (*s)->setRange(0, 9999);
    (*s)->setValue(defecto);
    defecto += 15;
    fila->addWidget(*s);
    fila->addWidget(new QLabel(QStringLiteral("Días"), Parte78));
    fila->addStretch();
    p2->addLayout(fila);
  }
  p2->addStretch();

  // The visible page is more than looks: AplicarFiltros checks which page is current to decide
  // between the date and type filters and the due-date cuts.
  if (tipo == 7 || tipo == 8) Partes->setCurrentWidget(Parte78);
  if (tipo == 3 || tipo == 4) chMostrarDocumentosVencidos->setVisible(true);
  if (EsCliente()) PrepararClientes(); else PrepararProveedores();
  Carpeta->setCurrentWidget(Opciones);
}

TEstadoCuentaForm::~TEstadoCuentaForm() = default;

void TEstadoCuentaForm::PrepararClientes() {
  const QString palabra = QStringLiteral("Clientes");
  OrdenCodigo->setText(QStringLiteral("Ordenar por 'Código' de %1").arg(palabra));
  OrdenNombre->setText(QStringLiteral("Ordenar por 'Nombre' del %1").arg(palabra));
  lbClienteProveedor->setText(palabra);
  chInicializarPorGrupo->setText(QStringLiteral("Comenzar una página por ") + palabra);
}

void TEstadoCuentaForm::PrepararProveedores() {
  const QString palabra = QStringLiteral("Proveedor");
  OrdenCodigo->setText(QStringLiteral("Ordenar por 'Código' de %1").arg(palabra));
  OrdenNombre->setText(QStringLiteral("Ordenar por 'Nombre' del %1").arg(palabra));
  lbClienteProveedor->setText(palabra);
  chInicializarPorGrupo->setText(QStringLiteral("Comenzar una página por ") + palabra);
}

// Grouping by category rules out a page per account. Otherwise that option follows the detail box.
// The null check covers providers, which have no grouping box. Disabling leaves the check mark in
// place, so readers must test isEnabled too.
void TEstadoCuentaForm::ActualizarPaginaPorCuenta() {
  if (chAgruparPorCat && chAgruparPorCat->isChecked())
    chInicializarPorGrupo->setEnabled(false);
  else
    chInicializarPorGrupo->setEnabled(chDetallado->isChecked());
}

// Stops at the first table that fails, leaving earlier ones open in the form. The category and
// salesperson tables are opened for customers only, matching the filters the constructor made.
bool TEstadoCuentaForm::AbrirTablas() {
  if (tipo_ < 1 || tipo_ > 8) return false;
  const QString datos = Contexto().RutaDatos;
  if (!AbrirTabla(TablaPrincipal, datos, EsCliente() ? QStringLiteral("TBCLIENT") : QStringLiteral("TBPROVEE"), QString()))
    return false;
  if (EsCliente()) {
    if (!AbrirTabla(TBCATCLI_Tabla, datos, QStringLiteral("TBCATCLI"), QString())) return false;
    if (!AbrirTabla(TBVENDED_Tabla, datos, QStringLiteral("TBVENDED"), QString())) return false;
  }
  if (!AbrirTabla(TBSISSEG_Tabla, datos, QStringLiteral("TBSISSEG"), QString())) return false;
  // The names come from field positions, so this must follow the opening. For users it replaces
  // the name given in the constructor with that of field 3.
  IDMaster->CampoNombre = TablaPrincipal.field(1).name();
  IDUsr->CampoNombre = TBSISSEG_Tabla.field(3).name();
  return true;
}

// The customer and provider lookups show their masters' panes beside the grid.
void TEstadoCuentaForm::Buscar(QLineEdit *caja, plat::Table &tabla, const QList<int> &columnas, bool usuario) {
  if (!tabla.isOpen()) return;
  TInformacionForm *v = VentanaInformacion();
  v->Tabla = &tabla;
  v->CampoClave = 0;
  // Slots not filled by the loop stay at -1: the user lookup, with {3}, gives {3, -1, -1, -1}.
  // More than four columns are cut off.
  v->Columnas = {-1, -1, -1, -1};
  for (int i = 0; i < columnas.size() && i < 4; ++i) v->Columnas[i] = columnas[i];
  v->TitulosBusqueda = {QStringLiteral("Nombre"), QStringLiteral("Código")};
  v->IndicesBusqueda = {QStringLiteral("Nombre_"), QString()};
  v->CamposDetalle.reset();
  v->ClaseDetalle = nullptr;
  // Tables are told apart by address, so callers must pass the form's own members. Only the main
  // table gets a detail pane; the other lookups keep the null class set above.
  if (&tabla == &TablaPrincipal) {
    if (EsCliente()) v->ClaseDetalle = [] { return new TDetBrowse_Client; };
    else v->ClaseDetalle = [] { return new TDetBrowse_Provee; };
  }
  v->Filtro.clear();
  if (&tabla != &TBVENDED_Tabla) {
    v->BotonInicial = 1;
    v->Clave.clear();
  }
  // Cancelling leaves the box with the text it had.
  if (!v->Ejecutar() || v->result() != QDialog::Accepted) return;
  QString clave = v->Clave;
  if (usuario) clave = CodificarTexto(clave.toUpper(), QStringLiteral("Tarsel"));
  caja->setText(clave);
}

// The focus goes to the first code box only the first time the window is shown; showing it again
// leaves the focus alone.
void TEstadoCuentaForm::showEvent(QShowEvent *e) {
  TFormularioReporte::showEvent(e);
  if (primeraActivacion_) {
    primeraActivacion_ = false;
    IDMaster->Desde->setFocus();
  }
}

// The form owns the binder. Assigning a new one destroys the previous, so a pointer taken from
// Enlace() is not valid after another binding.
bool TEstadoCuentaForm::Enlazar(rpt::Report &reporte) {
  enlace_ = ClaseEnlace(tipo_);
  return enlace_->Preparar(&reporte);
}

// Needs the binder made by Enlazar, which it dereferences without a check. Ranges, dates and cuts
// go straight into the binder, while the option bits are gathered and handed over at the end.
bool TEstadoCuentaForm::AplicarFiltros() {
  TMantMult &m = *enlace_;
  unsigned op = OrdenCodigo->isChecked() ? kOrdenCodigo : kOrdenNombre;
  // ObtenerRango writes both bounds and tells whether there is a range; the bit is set only in
  // that case, and marks the bounds as meant to be used.
  if (ObtenerRango(*IDMaster, m.CuentaDesde, m.CuentaHasta)) op |= kRangoCuenta;
  if (ObtenerRango(*IDUsr, m.UsuarioDesde, m.UsuarioHasta)) op |= kRangoUsuario;
  if (EsCliente()) {
    if (ObtenerRango(*IDCatCli, m.CategoriaDesde, m.CategoriaHasta)) op |= kRangoCategoria;
    if (ObtenerRango(*IDVen, m.VendedorDesde, m.VendedorHasta)) op |= kRangoVendedor;
    if (chAgruparPorCat->isChecked()) {
      op |= kAgruparCategoria;
      if (chIniPaginaPorCat->isChecked()) op |= kPaginaPorCategoria;
    }
  }
  if (chDetallado->isChecked()) {
    op |= kDetallado;
    // The enabled test matters: a box ticked before grouping by category is disabled but still
    // checked, and must not ask for a page per account.
    if (chInicializarPorGrupo->isChecked() && chInicializarPorGrupo->isEnabled()) op |= kPaginaPorCuenta;
  }
  unsigned sub = 0;
  if (Partes->currentWidget() == Parte123456) {
    if (chEntreFecha->isChecked()) {
      m.FechaDesde = FechaDesde->date();
      m.FechaHasta = FechaHasta->date();
      op |= kRangoFecha;
    }
    if (chMostrarDocumentosVencidos->isChecked()) sub = kSoloVencidos;
    // Added with an or, so a kind 3 report with the overdue box ticked carries both kSoloVencidos
    // and kSoloAbiertos.
    if (tipo_ == 3 || tipo_ == 4) sub |= kSoloAbiertos;
  } else {
    sub = kSoloAbiertos | (rbVencidos->isChecked() ? kVencidos : kPorVencer);
    m.AsignarCortes(seCorte1->value(), seCorte2->value(), seCorte3->value());
  }
  // Starts from the types always shown and adds the ticked ones. Kind 6 with its item ticked gives
  // PAG and NDB; kinds 7 and 8 have no items and keep the fixed set.
  TConjuntoTransacciones tipos = ListaTipos(tipo_).fijos;
  for (int i = 0; i < rxTipoTransaccion->count(); ++i)
    if (rxTipoTransaccion->item(i)->checkState() == Qt::Checked) tipos |= BitTransaccion(tiposLista_.value(i));
  m.TiposMostrados = tipos;
  m.AsignarOpciones(op);
  m.AsignarSubOpciones(sub);
  return true;
}

// Empties the code ranges and turns off the dates and the category grouping. The customer boxes
// are null for providers, hence the condition. Order, detail, types and cuts are left as chosen.
void TEstadoCuentaForm::QuitarFiltros() {
  QList<TFiltroCodigo *> filtros = {IDMaster, IDUsr};
  if (EsCliente()) {
    filtros << IDCatCli << IDVen;
    chAgruparPorCat->setChecked(false);
    chIniPaginaPorCat->setChecked(false);
    chIniPaginaPorCat->setEnabled(false);
  }
  for (TFiltroCodigo *f : filtros) {
    f->Desde->clear();
    f->Hasta->clear();
    f->NombreDesde->clear();
    f->NombreHasta->clear();
  }
  chEntreFecha->setChecked(false);
  FechaDesde->setEnabled(false);
  FechaHasta->setEnabled(false);
  Carpeta->setCurrentWidget(Opciones);
  IDMaster->Desde->setFocus();
}

// The caller owns the returned form. A standard exception while opening the tables counts as a
// failure like a false result: both reach the delete below and give nullptr.
TEstadoCuentaForm *CrearEstadoCuenta(int tipo) {
  if (tipo < 1 || tipo > 8) return nullptr;
  auto *f = new TEstadoCuentaForm(tipo);
  try {
    if (f->AbrirTablas()) return f;
  } catch (const std::exception &) {
  }
  delete f;
  return nullptr;
}

namespace {
void Abrir(int tipo, QWidget *principal) {
  if (TEstadoCuentaForm *f = CrearEstadoCuenta(tipo)) TFormularioReporte::Mostrar(f, principal);
}
}  // namespace

// The number passed by each launcher selects the entry in kCatalogo, the case in ListaTipos and,
// by its parity, customers or providers, so these must change together.
void AbrirEstadoCuentaClientes(QWidget *p) { Abrir(1, p); }
void AbrirEstadoCuentaProveedores(QWidget *p) { Abrir(2, p); }
void AbrirCuentasPorCobrar(QWidget *p) { Abrir(3, p); }
void AbrirCuentasPorPagar(QWidget *p) { Abrir(4, p); }
void AbrirRelacionCobros(QWidget *p) { Abrir(5, p); }
void AbrirRelacionPagos(QWidget *p) { Abrir(6, p); }
void AbrirVencimientosClientes(QWidget *p) { Abrir(7, p); }
void AbrirVencimientosProveedores(QWidget *p) { Abrir(8, p); }
