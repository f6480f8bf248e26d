#include "accounts/ventanas/cuentas_form.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "accounts/cuentas.h"
#include "accounts/mantmult.h"
#include "accounts/ventanas/estado_cuenta.h"
#include "printing/ventanas/formulario_reporte.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/impuestos.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/base/numeros.h"
#include "core/base/usuario.h"
#include "core/widgets/busqueda.h"
#include "core/widgets/caja_fecha.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/formulario.h"
#include "core/widgets/rejilla_edicion.h"
#include "core/widgets/salida_caja.h"
#include "core/widgets/largo_caja.h"
#include "masters/ventanas/detbrowse_cuentas.h"
#include "accounts/ventanas/forma_pago_form.h"
#include "platform/clock.h"

namespace {

constexpr int kColCancelado = 6;

QString Decimal() { return SeparadorDecimal(); }

TRxCalcEdit *CajaMonto(QWidget *padre, const char *nombre, const QString &formato) {
  auto *c = new TRxCalcEdit(padre);
  c->setObjectName(QLatin1String(nombre));
  c->SetDisplayFormat(formato);
  return c;
}

}  // namespace

TFCuentasForm::TFCuentasForm(TCuentas *cuenta, QWidget *parent) : TVentanaDocumento(parent), cuenta_(cuenta) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("FCuentasForm"));
  // A payment's split is asked through the payment dialog, over this window.
  cuenta_->DialogoFormaPago = [this](TCuentas &c) { return PedirFormaPagoCuenta(c, this); };
  move(10, 1);
  resize(605, 379);
  setMinimumSize(522, 340);

  // Header: debits, credits and balance of the account.
  auto *cabecera = new QFrame(this);
  cabecera->setFrameShape(QFrame::StyledPanel);
  auto *hc = new QHBoxLayout(cabecera);
  hc->setContentsMargins(4, 2, 4, 2);
  for (QLabel *&l : HStatus) {
    l = new QLabel(cabecera);
    l->setFont(QFont(QStringLiteral("Monospace")));
    hc->addWidget(l, 1);
  }
  Superior->addWidget(cabecera);
  panelDatos_ = PanelEncabezado;

  EID = new QLineEdit(panelDatos_);
  EID->setObjectName(QStringLiteral("EID"));
  LimitarCaracteres(EID, 10);
  BuscarBtn = CrearBotonBusqueda(panelDatos_);
  cbTipoOperacion = new QComboBox(panelDatos_);
  cbTipoOperacion->setObjectName(QStringLiteral("cbTipoOperacion"));
  cbTipoOperacion->addItems({QStringLiteral("Nota de Crédito (-)"), QStringLiteral("Nota de Débito (+)"),
                             QStringLiteral("Pago (-)"), QStringLiteral("Cheque Devuelto (+)")});
  ENumero = new QLineEdit(panelDatos_);
  ENumero->setObjectName(QStringLiteral("ENumero"));
  ENumero->setReadOnly(true);
  ENumero->setFocusPolicy(Qt::ClickFocus);
  EDescripcion = new QComboBox(panelDatos_);
  EDescripcion->setObjectName(QStringLiteral("EDescripcion"));
  EDescripcion->setEditable(true);
  EDescripcion->setInsertPolicy(QComboBox::NoInsert);
  EDescripcion->addItems({QStringLiteral("Pago a factura(s) #"), QStringLiteral("Crédito a factura(s) #"),
                          QStringLiteral("Error de facturación"), QStringLiteral("Cheque devuelto"),
                          QStringLiteral("Devolucion de mercancia"), QStringLiteral("Deuda anterior"),
                          QStringLiteral("Transferencia de saldo"), QStringLiteral("Descuento Pronto Pago")});
  auto fecha = [this](const char *nombre) {
    auto *d = new TCajaFecha(panelDatos_);
    d->setObjectName(QLatin1String(nombre));
    d->calendarWidget()->setWindowTitle(QStringLiteral("Seleccione la Fecha"));
    return d;
  };
  EEmision = fecha("EEmision");
  EVence = fecha("EVence");
  EDV = new QSpinBox(panelDatos_);
  EDV->setObjectName(QStringLiteral("EDV"));
  EDV->setRange(0, 9999);
  const QString formatoMonto = QStringLiteral(",0.00;-,0.00");
  EMonto = CajaMonto(PanelTotales, "EMonto", formatoMonto);
  EImpuesto = CajaMonto(PanelTotales, "EImpuesto", formatoMonto);
  EPorcImpuesto = CajaMonto(PanelTotales, "EPorcImpuesto", QStringLiteral("% ,0.00"));
  ETotal = CajaMonto(PanelTotales, "ETotal", formatoMonto);
  ECopias = new QSpinBox(panelDatos_);
  ECopias->setObjectName(QStringLiteral("ECopias"));
  ECopias->setRange(0, 999);
  ECopias->setValue(1);
  chAfectaLibroISV = new QCheckBox(QStringLiteral("Afecta Libro de Ventas"), panelDatos_);
  chAfectaLibroISV->setObjectName(QStringLiteral("chAfectaLibroISV"));
  ENotas = new QLineEdit(panelDatos_);
  ENotas->setObjectName(QStringLiteral("ENotas"));

  // The header boxes.
  QGridLayout *g = Encabezado;
  auto etiqueta = [this](const QString &t) { return new QLabel(t, panelDatos_); };
  auto *filaCodigo = new QHBoxLayout;
  filaCodigo->setSpacing(0);
  filaCodigo->addWidget(EID);
  filaCodigo->addWidget(BuscarBtn);
  g->addWidget(etiqueta(QStringLiteral("Código")), 0, 0);
  g->addLayout(filaCodigo, 0, 1);
  AgregarCampo(QStringLiteral("Tipo de Documento"), cbTipoOperacion, 0, 2);
  lbNumero = AgregarCampo(QStringLiteral("Número"), ENumero, 1, 0);
  AgregarCampo(QStringLiteral("Descripción"), EDescripcion, 1, 2);
  auto *filaFechas = new QHBoxLayout;
  filaFechas->addWidget(etiqueta(QStringLiteral("Emisión")));
  filaFechas->addWidget(EEmision);
  filaFechas->addWidget(etiqueta(QStringLiteral("Días")));
  filaFechas->addWidget(EDV);
  filaFechas->addWidget(etiqueta(QStringLiteral("Vence")));
  filaFechas->addWidget(EVence);
  filaFechas->addStretch(1);
  g->addLayout(filaFechas, 2, 0, 1, 4);
  auto *filaNotas = new QHBoxLayout;
  filaNotas->addWidget(chAfectaLibroISV);
  filaNotas->addWidget(etiqueta(QStringLiteral("Notas")));
  filaNotas->addWidget(ENotas, 1);
  // Alt+S reaches the copies through the caption's letter.
  QLabel *copias = etiqueta(QStringLiteral("No. Copia&s"));
  copias->setBuddy(ECopias);
  filaNotas->addWidget(copias);
  filaNotas->addWidget(ECopias);
  g->addLayout(filaNotas, 3, 0, 1, 4);
  g->setColumnStretch(3, 1);

  // The open documents to cancel: row f shows line f - 1 of the object's list.
  ItemsGrid = Rejilla;
  EnlazarLineas({QStringLiteral("Documento"), QStringLiteral("Tipo"), QStringLiteral("Descripción"),
                 QStringLiteral("Monto"), QStringLiteral("Saldo"), QStringLiteral("Cancelado")},
                [this] { return cuenta_ ? cuenta_->Documentos.size() : 0; },
                [this](int linea, int columna) { return CeldaDocumento(linea, columna); });
  const int anchos[] = {10, 90, 35, 127, 86, 81, 77};
  for (int c = 0; c < 7; ++c) {
    ItemsGrid->SetColWidths(c, anchos[c]);
    ItemsGrid->SetTabStops(c, c == kColCancelado);
  }
  // The description takes the room the other columns leave, and gives it to a figure that needs it.
  ItemsGrid->SetColumnaElastica(3, 40);
  ItemsGrid->verticalHeader()->setDefaultSectionSize(20);
  ItemsGrid->setToolTip(QStringLiteral("Ingrese los documentos a cancelar."));

  // The amounts, under the grid.
  auto etiquetaTotal = [this](const QString &t) { return new QLabel(t, PanelTotales); };
  Totales->addWidget(etiquetaTotal(QStringLiteral("Monto")));
  Totales->addWidget(EMonto);
  Totales->addWidget(etiquetaTotal(QStringLiteral("Impuesto")));
  Totales->addWidget(EPorcImpuesto);
  Totales->addWidget(EImpuesto);
  Totales->addWidget(etiquetaTotal(QStringLiteral("Total")));
  Totales->addWidget(ETotal);

  CrearBotones();
  ConectarCajas();
  ReglasRejilla();
  cuenta_->setParent(nullptr);  // the window frees it
  // Texts stop where their fields do: nothing typed is cut silently at the save.
  if (const int n = cuenta_->LongitudCampo(QStringLiteral("Concepto")); n > 0) LimitarCaracteres(EDescripcion->lineEdit(), n);
  if (const int n = cuenta_->LongitudCampo(QStringLiteral("Notas")); n > 0) LimitarCaracteres(ENotas, n);
  LimpiarCampos(true);
  ECopias->setValue(cuenta_->Copias);
  const QStringList vacias = TCuentas::TextosSaldos(nullptr);
  for (int i = 0; i < 3; ++i) HStatus[i]->setText(vacias[i]);
  cbTipoOperacion->setCurrentIndex(0);
  AplicarDerechosReportes();
  ItemsGrid->setEnabled(false);
  ItemsGrid->SetRow(1);
  ItemsGrid->SetCol(kColCancelado);
}

// The grid: only the amount to cancel is typed; no rows are added.
void TFCuentasForm::ReglasRejilla() {
  ItemsGrid->OnGetEditLimit = [](TEditStringGrid *, int col, int &limite) {
    if (col == 1) limite = 10;
    else if (col == 2 || col == 3) limite = 18;
  };
  ItemsGrid->OnGetTextAlignment = [](TEditStringGrid *, int col, Qt::Alignment &a) {
    if (col >= 4) a = Qt::AlignRight | Qt::AlignVCenter;
  };
  ItemsGrid->OnCanEditModify = [](TEditStringGrid *g, int col, bool &puede) { puede = col == kColCancelado && g->isEnabled(); };
  ItemsGrid->OnSelectCell = [this](TEditStringGrid *g, int col, int fila, bool &puede) {
    if (col == g->Col() && fila == g->Row()) return;  // leaving the grid: its exit checks the row
    if (col == kColCancelado) {
      if (!ValidarLineaCancelacion(g->Row())) {
        puede = false;
        return;
      }
      SumarCancelaciones();
    }
  };
  ItemsGrid->OnNewRow = [this](TEditStringGrid *, int, bool &acepta) {
    acepta = false;
    QTimer::singleShot(0, ItemsGrid, [this] { ItemsGrid->SalirAlSiguienteControl(); });
  };
  ItemsGrid->OnExit = [this](TEditStringGrid *) {
    if (!cerrando_) SalidaRejilla();
  };
  ItemsGrid->OnCanGridAcceptKey = [this](TEditStringGrid *, int, int key, Qt::KeyboardModifiers mods, bool &acepta) {
    if (key == Qt::Key_Tab && (mods & Qt::ShiftModifier)) {
      acepta = false;
      QTimer::singleShot(0, cbTipoOperacion, [this] { cbTipoOperacion->setFocus(Qt::BacktabFocusReason); });
    }
  };

}

// The boxes' order, their filters and what leaving or clicking them runs.
void TFCuentasForm::ConectarCajas() {
  setTabOrder(EID, cbTipoOperacion);
  setTabOrder(cbTipoOperacion, ENumero);
  setTabOrder(ENumero, EDescripcion);
  setTabOrder(EDescripcion, EEmision);
  setTabOrder(EEmision, EDV);
  setTabOrder(EDV, EVence);
  setTabOrder(EVence, EMonto);
  setTabOrder(EMonto, EPorcImpuesto);
  setTabOrder(EPorcImpuesto, EImpuesto);
  setTabOrder(EImpuesto, ETotal);
  setTabOrder(ETotal, ItemsGrid);
  setTabOrder(ItemsGrid, chAfectaLibroISV);
  setTabOrder(chAfectaLibroISV, ENotas);
  setTabOrder(ENotas, ECopias);
  setTabOrder(ECopias, RegistrarBtn);

  for (QWidget *w : std::initializer_list<QWidget *>{EID, ENumero, cbTipoOperacion, EDescripcion, EEmision, EVence,
                                                     EDV, EMonto, EImpuesto, ETotal, EPorcImpuesto, ECopias,
                                                     chAfectaLibroISV, ENotas, RegistrarBtn, EstadoCuentaBtn,
                                                     PorCobrarPagarBtn, CobrosPagosBtn, VencimientosBtn})
    w->installEventFilter(this);
  EDescripcion->lineEdit()->installEventFilter(this);
  ItemsGrid->installEventFilter(this);
  ItemsGrid->InplaceEditor()->installEventFilter(this);
  EEmision->calendarWidget()->installEventFilter(this);

  connect(EID, &QLineEdit::textEdited, this, [this] { codigoCambiado_ = true; });
  // The header boxes' checks on leaving (a message box, the lookup, a calendar or another
  // document window taking the focus is no leaving).
  const std::pair<QWidget *, void (TFCuentasForm::*)()> salidas[] = {
      {EID, &TFCuentasForm::SalidaCodigo}, {ENumero, &TFCuentasForm::SalidaNumero},
      {cbTipoOperacion, &TFCuentasForm::SalidaOperacion}, {EDV, &TFCuentasForm::SalidaDias},
      {EEmision, &TFCuentasForm::SalidaEmision}, {EVence, &TFCuentasForm::SalidaVence}};
  for (const auto &[caja, accion] : salidas)
    TSalidaCaja::Vigilar(caja, [this, caja, accion](QWidget *destino) {
      // Closing the window is not choosing an account or an operation: nothing is checked.
      if (cerrando_) return;
      // Nor is a click on the frame's title bar (its close button, or the frame being moved):
      // the box gets the keyboard back once the click is over, unless the window closed.
      if (destino && destino != this && !isAncestorOf(destino)) {
        QPointer<QWidget> volver = caja;
        QTimer::singleShot(0, this, [this, volver] {
          if (!cerrando_ && volver && volver->isVisible() && QApplication::focusWidget() == parentWidget())
            volver->setFocus(Qt::OtherFocusReason);
        });
        return;
      }
      (this->*accion)();
    });
  // The amount boxes are left when they give a good value (a refused one keeps the focus and has
  // said why once): their exits follow the box's own.
  auto salida = [this](TRxCalcEdit *caja, void (TFCuentasForm::*accion)()) {
    connect(caja, &TCustomNumEdit::Salida, this, [this, accion] {
      QWidget *nuevo = QApplication::focusWidget();
      if (nuevo && (nuevo == this || isAncestorOf(nuevo))) (this->*accion)();
    });
  };
  salida(EMonto, &TFCuentasForm::SalidaMonto);
  salida(EImpuesto, &TFCuentasForm::SalidaImpuesto);
  salida(ETotal, &TFCuentasForm::SalidaTotal);
  salida(EPorcImpuesto, &TFCuentasForm::SalidaPorcentaje);
  connect(BuscarBtn, &QToolButton::clicked, this, &TFCuentasForm::Buscar);
  connect(EEmision->calendarWidget(), &QCalendarWidget::clicked, this, [this] { SalidaEmision(); });
  connect(RegistrarBtn, &QPushButton::clicked, this, &TFCuentasForm::Registrar);
  // A note entered in the book splits its net and tax on its document as the book holds it: the
  // window shows the split that will be stored, printed and booked.
  connect(chAfectaLibroISV, &QCheckBox::toggled, this, [this](bool libro) {
    if (!cuenta_ || cuenta_->AfectaLibro == libro) return;
    cuenta_->AfectaLibro = libro;
    if (!ItemsGrid->isEnabled()) return;
    for (int i = 0; i < cuenta_->Documentos.size(); ++i)
      if (cuenta_->Documentos[i].MontoAplicado > 0) cuenta_->AplicarCancelacion(i, cuenta_->Documentos[i].MontoAplicado);
    SumarCancelaciones();
  });
  connect(EstadoCuentaBtn, &QPushButton::clicked, this, [this] { Reporte(1); });
  connect(PorCobrarPagarBtn, &QPushButton::clicked, this, [this] { Reporte(3); });
  connect(CobrosPagosBtn, &QPushButton::clicked, this, [this] { Reporte(5); });
  connect(VencimientosBtn, &QPushButton::clicked, this, [this] { Reporte(7); });

}

// The buttons on the right, and F9 that leads to the first.
void TFCuentasForm::CrearBotones() {
  auto boton = [this](const char *nombre, const QString &texto) {
    auto *b = new QPushButton(texto, this);
    b->setObjectName(QLatin1String(nombre));
    b->setFixedWidth(97);
    Botones->addWidget(b);
    return b;
  };
  RegistrarBtn = boton("RegistrarBtn", QStringLiteral("Registrar · F9"));
  Botones->addSpacing(12);
  EstadoCuentaBtn = boton("EstadoCuentaBtn", QStringLiteral("E. Cue&nta"));
  PorCobrarPagarBtn = boton("PorCobrarPagarBtn", QStringLiteral("C &x C"));
  CobrosPagosBtn = boton("CobrosPagosBtn", QStringLiteral("Cobros &Mes"));
  VencimientosBtn = boton("VencimientosBtn", QStringLiteral("V&encimientos"));
  Botones->addStretch(1);
  // F9 leads to "Registrar · F9"; the click (or Enter there) registers.
  AgregarAccion(QStringLiteral("Registrar"), QKeySequence(Qt::Key_F9), [this] {
    if (RegistrarBtn->isEnabled()) RegistrarBtn->setFocus();
  });

}

TFCuentasForm::~TFCuentasForm() { delete cuenta_; }

void TFCuentasForm::ModoCuentasPorPagar() {
  cbTipoOperacion->setItemText(0, QStringLiteral("Nota de crédito ( + )"));
  cbTipoOperacion->setItemText(1, QStringLiteral("Nota de débito ( - )"));
  ENumero->setReadOnly(false);
  ENumero->setFocusPolicy(Qt::StrongFocus);
  lbNumero->setText(QStringLiteral("No. Recibo"));
  CobrosPagosBtn->setText(QStringLiteral("Pagos &Mes"));
  PorCobrarPagarBtn->setText(QStringLiteral("C &x P"));
  cobrar_ = false;
  AplicarDerechosReportes();
  LimpiarCampos(true);
}

double TFCuentasForm::Valor(TRxCalcEdit *caja) {
  // What the box took when it was left: one that refused its text has said why once and keeps
  // its last good value (the focus leaves a box before anything here reads it).
  return caja->ValorAlmacenado();
}

void TFCuentasForm::Titulo() {
  const QString base = cobrar_ ? QStringLiteral("Cuentas por Cobrar") : QStringLiteral("Cuentas por Pagar");
  setWindowTitle(cuenta_ ? base + QStringLiteral(" - ") + cuenta_->Nombre : base);
}

void TFCuentasForm::LimpiarCampos(bool conCodigo) {
  if (conCodigo) EID->clear();
  if (cobrar_) {
    ENumero->clear();
    chAfectaLibroISV->setText(QStringLiteral("Afecta Libro de Ventas"));
  } else {
    ENumero->setText(QStringLiteral("#"));
    chAfectaLibroISV->setText(QStringLiteral("Afecta Libro de Compras"));
  }
  Titulo();
  EDescripcion->setEditText(QString());
  const QDate hoy = QDateTime(cuenta_ ? cuenta_->Emision : QDateTime::currentDateTime()).date();
  EEmision->setDate(hoy);
  EVence->setDate(hoy);
  EDV->setValue(0);
  EMonto->SetValue(0);
  EImpuesto->SetValue(0);
  ETotal->SetValue(0);
  EPorcImpuesto->SetValue(TasaImpuestoConfigurada());
  chAfectaLibroISV->setChecked(false);
}

void TFCuentasForm::MostrarNumero() {
  if (cobrar_) ENumero->setText(cuenta_->Numero);
}

void TFCuentasForm::MostrarSaldos() {
  QStringList textos;
  try {
    const TSaldoCuenta saldo = cuenta_->CargarDocumentosPendientes();
    textos = TCuentas::TextosSaldos(&saldo);
  } catch (const ETarsel &e) {
    textos = TCuentas::TextosSaldos(nullptr);
    MostrarExcepcion(e);
  }
  for (int i = 0; i < 3; ++i) HStatus[i]->setText(textos[i]);
}

// ---- the code --------------------------------------------------------------------------------

void TFCuentasForm::Buscar() {
  EID->setFocus();
  TClaseDetalle detalle;
  if (cobrar_) detalle = [] { return static_cast<TFDetBrowse *>(new TDetBrowse_Client); };
  else detalle = [] { return static_cast<TFDetBrowse *>(new TDetBrowse_Provee); };
  const QString clave = BuscarPorNombreOCodigo(cuenta_->TablaMaestro, detalle);
  if (clave.isEmpty()) return;
  EID->setText(clave);
  codigoCambiado_ = true;
  focusNextChild();
}

void TFCuentasForm::EntradaCodigo() {
  LimpiarCampos(false);
  if (!EID->text().isEmpty()) {
    MostrarNumero();
    Titulo();
  }
}

void TFCuentasForm::SalidaCodigo() {
  if (codigoCambiado_ || EID->text().isEmpty()) {
    // While a report prints the box keeps the focus.
    if (cuenta_->Ocupado) throw EAbort();
    codigoCambiado_ = false;
    try {
      cuenta_->AsignarID(EID->text().trimmed());
    } catch (const ETarsel &) {
      codigoCambiado_ = true;
      cuenta_->Nombre.clear();
      Titulo();
      throw;
    }
    cbTipoOperacion->setCurrentIndex(0);
    Titulo();
    MostrarNumero();
    // The number proposed is the next one of the operation the box shows, from the start.
    if (auto *cxc = qobject_cast<TCXC *>(cuenta_)) {
      if (const QString n = cxc->NumeroSiguiente(OperacionDeItem(0)); !n.isEmpty()) ENumero->setText(n);
    }
    const bool contribuyente = !cobrar_ || cuenta_->Contribuyente;
    EImpuesto->setEnabled(contribuyente);
    EPorcImpuesto->setEnabled(contribuyente);
  }
  // The header's balance is read with the documents, so that it says what the grid shows.
  CargarDocumentos();
  MostrarSaldos();
  // The open documents read again carry nothing cancelled: the totals of the grid say so too.
  if (ItemsGrid->isEnabled()) SumarCancelaciones();
}

// ---- the operation ---------------------------------------------------------------------------

TTransacciones TFCuentasForm::OperacionDeItem(int item) const {
  switch (item) {
    case 0: return NCR;
    case 1: return NDB;
    case 2: return PAG;
    default: return CHD;
  }
}

bool TFCuentasForm::NecesitaDocumentos(int item) const {
  return item == 2 || (cobrar_ ? item == 0 : item == 1);
}

void TFCuentasForm::SalidaOperacion() {
  if (EID->hasFocus()) return;
  const int item = cbTipoOperacion->currentIndex();
  if (item < 0) return;
  if (!NecesitaDocumentos(item) || !cuenta_->Documentos.isEmpty()) {
    const bool desdeNumero = ENumero->hasFocus();
    AplicarTipoOperacion(OperacionDeItem(item));
    if (NecesitaDocumentos(item)) {
      ItemsGrid->setEnabled(true);
      if (desdeNumero) ItemsGrid->setFocus();
    }
  } else {
    QWidget *foco = QApplication::focusWidget();
    const bool conservar = foco && (foco == ENumero || ItemsGrid->isAncestorOf(foco) || foco == ItemsGrid);
    LimpiarMontos();
    // Toward the number or the grid the focus goes on; elsewhere it comes back to the box.
    if (!conservar) throw ETarsel(TextoMensaje(1146), 1146);
    MostrarMensaje(1146);
    return;
  }
  LimpiarMontos();
}

void TFCuentasForm::LimpiarMontos() {
  porcentajeTecleado_ = false;
  EMonto->SetValue(0);
  EImpuesto->SetValue(0);
  ETotal->SetValue(0);
}

void TFCuentasForm::AplicarTipoOperacion(TTransacciones op) {
  // The open documents are the window's: a debit note chosen in between does not lose them.
  const TLineasDocumento<TCuentasDebitos> documentos = cuenta_->Documentos;
  cuenta_->AsignarTipoOperacion(op);
  cuenta_->Documentos = documentos;
  MostrarNumero();
  const bool nota = op == NDB || op == NCR;
  chAfectaLibroISV->setChecked(nota);
  chAfectaLibroISV->setEnabled(nota);
  bool rejilla, montos, impuestos;
  if (cobrar_) {
    rejilla = op == NCR || op == PAG;
    montos = op == NDB || op == CHD;
    impuestos = montos && cuenta_->Contribuyente;
  } else {
    rejilla = op == NDB || op == PAG;
    montos = op == NCR || op == CHD;
    impuestos = montos;
  }
  const bool teniaFoco = ItemsGrid->isAncestorOf(QApplication::focusWidget()) || ItemsGrid->hasFocus();
  ItemsGrid->setEnabled(rejilla);
  if (!rejilla && teniaFoco) ENumero->setFocus();
  EMonto->setEnabled(montos);
  ETotal->setEnabled(montos);
  // Only what is owed later falls due: a payment or a cancelling note carries no due date.
  const bool vence = cobrar_ ? (op == NDB || op == CHD) : (op == NCR || op == CHD);
  EDV->setEnabled(vence);
  EVence->setEnabled(vence);
  if (!vence) {
    EDV->setValue(0);
    EVence->setDate(EEmision->date());
    cuenta_->DiasVencimiento = 0;
    cuenta_->Vence = cuenta_->Emision;
  }
  EImpuesto->setEnabled(impuestos);
  EPorcImpuesto->setEnabled(impuestos);
  if (op == NDB) {
    EDescripcion->setEditText(TextoMensaje(cobrar_ ? 384 : 385));
  } else if (op == CHD) {
    EDescripcion->setEditText(TextoMensajeFmt(378, {QString()}));
  } else {
    SumarCancelaciones();
  }
}

// ---- numbers, dates and amounts ----------------------------------------------------------------

void TFCuentasForm::SalidaNumero() {
  if (cobrar_) return;
  cuenta_->AsignarNumero(ENumero->text().trimmed());
}

void TFCuentasForm::SalidaDias() {
  cuenta_->AsignarDiasVencimiento(EDV->value());
  EDV->setValue(cuenta_->DiasVencimiento);
  EVence->setDate(EEmision->date().addDays(EDV->value()));
}

void TFCuentasForm::SalidaEmision() {
  cuenta_->Emision = QDateTime(EEmision->date(), cuenta_->Emision.time());
  EVence->setDate(EEmision->date().addDays(EDV->value()));
  try {
    cuenta_->AsignarDiasVencimiento(EDV->value());
  } catch (const ETarsel &e) {
    EDV->setValue(cuenta_->DiasCredito);
    EVence->setDate(EEmision->date().addDays(EDV->value()));
    MostrarExcepcion(e);
  }
}

void TFCuentasForm::SalidaVence() {
  if (!(EEmision->date() < EVence->date())) {
    EVence->setDate(EEmision->date().addDays(EDV->value()));
    return;
  }
  const int dias = static_cast<int>(EEmision->date().daysTo(EVence->date()));
  try {
    EDV->setValue(dias);
    cuenta_->AsignarDiasVencimiento(dias);
  } catch (const ETarsel &e) {
    EVence->setDate(EEmision->date());
    EDV->setValue(0);
    MostrarExcepcion(e);
  }
}

void TFCuentasForm::SalidaMonto() {
  // Passed through without typing, the net leaves the tax and the total as they stand: a tax typed
  // by hand is not worked out again from it.
  const bool tecleado = EMonto->Modificado();
  EMonto->SetModificado(false);
  if (!tecleado) return;
  const double neto = Valor(EMonto);
  if (!cobrar_ || cuenta_->Contribuyente) {
    const TCuentas::TMontos m = TCuentas::MontosConTasa(neto, Valor(EPorcImpuesto));
    EImpuesto->SetValue(m.Impuesto);
    ETotal->SetValue(m.Total);
  } else {
    ETotal->SetValue(TCuentas::Montos(neto, Valor(EImpuesto)).Total);
  }
}

void TFCuentasForm::SalidaImpuesto() {
  EPorcImpuesto->SetValue((!cobrar_ || cuenta_->Contribuyente) ? TasaImpuestoConfigurada() : 0.0);
  ETotal->SetValue(TCuentas::Montos(Valor(EMonto), Valor(EImpuesto)).Total);
}

void TFCuentasForm::SalidaTotal() {
  const long double total = Valor(ETotal), neto = Valor(EMonto), impuesto = Valor(EImpuesto);
  if (total == neto + impuesto) return;
  if (impuesto != 0) {
    const TCuentas::TMontos m = TCuentas::MontosDesdeTotal(Valor(ETotal), Valor(EPorcImpuesto));
    EImpuesto->SetValue(m.Impuesto);
    EMonto->SetValue(m.Neto);
  } else {
    EMonto->SetValue(static_cast<double>(total));
  }
}

void TFCuentasForm::SalidaPorcentaje() {
  const bool tecleado = std::exchange(porcentajeTecleado_, false);
  if (tecleado) {
    const double porc = Valor(EPorcImpuesto);
    if (porc > 0) {
      EImpuesto->SetValue(static_cast<double>(ImpuestoDe(Valor(EMonto), RedondearDosDecimales(porc))));
    } else {
      EImpuesto->SetValue(0);
      EPorcImpuesto->SetValue(0);
    }
  }
  ETotal->SetValue(TCuentas::Montos(Valor(EMonto), Valor(EImpuesto)).Total);
}

// ---- the open documents ------------------------------------------------------------------------

void TFCuentasForm::EscribirFilas() { EscribirLineas(); }

QString TFCuentasForm::CeldaDocumento(int linea, int columna) const {
  const TCuentasDebitos &e = cuenta_->Documentos[linea];
  switch (columna) {
    case 1: return e.NumeroDocumento;
    case 2: return NombreTransaccion(e.TipoDocumento);
    case 3: return e.Descripcion;
    case 4: return FormatearMonto(e.MontoTotal);
    case 5: return FormatearMonto(e.Saldo);
    case 6: return FormatearMonto(e.MontoAplicado);
    default: return QString();
  }
}

void TFCuentasForm::CargarDocumentos() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    cuenta_->CargarDocumentosAbiertos();
  } catch (const ETarsel &e) {
    QApplication::restoreOverrideCursor();
    MostrarExcepcion(e);
    return;
  } catch (const std::exception &e) {
    // What could be read is shown all the same.
    EscribirFilas();
    QApplication::restoreOverrideCursor();
    MostrarFalla(e);
    return;
  }
  EscribirFilas();
  QApplication::restoreOverrideCursor();
}

bool TFCuentasForm::ValidarLineaCancelacion(int fila) {
  const int linea = LineaDeFila(fila);
  if (!cuenta_ || linea < 0 || linea >= cuenta_->Documentos.size()) return true;
  const QString texto = ItemsGrid->Cells(kColCancelado, fila).trimmed();
  double monto = 0;
  if (!texto.isEmpty()) {
    QString limpio = texto;
    limpio.remove(SeparadorMiles());
    limpio.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!TextoANumero(limpio, monto) || !std::isfinite(monto)) {
      ItemsGrid->SetCells(kColCancelado, fila, QStringLiteral("0") + Decimal() + QStringLiteral("00"));
      return true;
    }
  }
  monto = RedondearDosDecimales(monto);
  cuenta_->AfectaLibro = chAfectaLibroISV->isChecked();
  if (!cuenta_->AplicarCancelacion(linea, monto)) return false;
  ItemsGrid->SetCells(5, fila, FormatearMonto(cuenta_->SaldoRestante(linea, monto)));
  ItemsGrid->SetCells(kColCancelado, fila, FormatearMonto(monto));
  return true;
}

void TFCuentasForm::SumarCancelaciones() {
  cuenta_->SumarCancelaciones();
  EMonto->SetValue(cuenta_->Neto);
  EImpuesto->SetValue(cuenta_->Impuesto);
  if (cobrar_ && !cuenta_->Contribuyente)
    EPorcImpuesto->SetValue(0);
  else if (cuenta_->Neto != 0)
    EPorcImpuesto->SetValue(cuenta_->TasaCancelada());
  ETotal->SetValue(cuenta_->Total);
}

void TFCuentasForm::SalidaRejilla() {
  if (!ValidarLineaCancelacion(ItemsGrid->Row())) {
    MostrarMensaje(1165);
    return;
  }
  const int item = cbTipoOperacion->currentIndex();
  int mensaje = 0;
  if (cobrar_) mensaje = item == 0 ? 380 : item == 2 ? 381 : 0;
  else mensaje = item == 1 ? 382 : item == 2 ? 383 : 0;
  // The cancelled numbers of the amounts typed so far, the one just left included.
  SumarCancelaciones();
  if (mensaje) {
    conceptoEscrito_ = cuenta_->ConceptoCancelacion(mensaje);
    EDescripcion->setEditText(conceptoEscrito_);
  }
}

// ---- saving ------------------------------------------------------------------------------------

void TFCuentasForm::Registrar() {
  if (cuenta_->Ocupado) return;
  if (ENumero->text().trimmed().isEmpty()) {
    ENumero->setFocus();
    MostrarMensaje(1086);
  }
  TCuentas &c = *cuenta_;
  c.Descripcion = EDescripcion->currentText();
  c.Emision = QDateTime(EEmision->date(), plat::Now().time());
  try {
    c.AsignarDiasVencimiento(EDV->value());
    c.AsignarFechaVencimiento(QDateTime(EVence->date(), c.Emision.time()));
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return;
  }
  c.AsignarMonto(Valor(EMonto));
  c.AsignarImpuesto(Valor(EImpuesto));
  c.Total = Valor(ETotal);
  c.AfectaLibro = chAfectaLibroISV->isChecked();
  c.Notas = ENotas->text();
  c.Copias = ECopias->value();
  bool grabado = false;
  try {
    grabado = c.Registrar();
  } catch (const ETarsel &e) {
    MostrarErrorDocumento(e);
    return;
  } catch (const EAbort &) {
    // Given up at 528, told already: the operation stays as typed, to be registered again.
    return;
  }
  if (!grabado) {
    // The payment was not given.
    if (EMonto->isEnabled()) EMonto->setFocus();
    else if (ItemsGrid->isEnabled()) ItemsGrid->setFocus();
    return;
  }
  if (!c.ErrorImpresion.isEmpty()) MostrarMensaje(1043);
  const TTransacciones op = c.Operacion;
  MostrarSaldos();
  LimpiarCampos(false);
  cbTipoOperacion->setFocus();
  ENotas->clear();
  try {
    c.AsignarID(EID->text().trimmed());
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
  }
  const int item = op == NDB ? 1 : op == NCR ? 0 : op == PAG ? 2 : 3;
  cbTipoOperacion->setCurrentIndex(item);
  AplicarTipoOperacion(op);
  CargarDocumentos();
  MostrarSaldos();
}

void TFCuentasForm::MostrarErrorDocumento(const ETarsel &e) {
  switch (e.Numero()) {
    case 2049:
      // The first box the message names.
      if (EID->text().trimmed().isEmpty()) EID->setFocus();
      else if (EDescripcion->currentText().trimmed().isEmpty()) EDescripcion->setFocus();
      else if (Valor(EMonto) != 0) EEmision->setFocus();
      else if (EMonto->isEnabled()) EMonto->setFocus();
      else if (ItemsGrid->isEnabled()) ItemsGrid->setFocus();
      break;
    case 1085:
    case 2532:
    case 2533:
      if (EMonto->isEnabled()) EMonto->setFocus();
      break;
    case 2534:
      EDescripcion->setFocus();
      break;
    default:
      break;
  }
  MostrarExcepcion(e);
  if (e.Numero() == 2530 || e.Numero() == 2531) {
    // The account and its open documents as they stand now, with nothing cancelled on them yet.
    MostrarSaldos();
    CargarDocumentos();
    SumarCancelaciones();
    // Nor does the description the window wrote name documents no longer cancelled.
    if (!conceptoEscrito_.isEmpty() && EDescripcion->currentText() == conceptoEscrito_) EDescripcion->setEditText(QString());
  }
  // A save that failed (and was taken back and logged) is also named as such.
  if (e.Numero() == 1091 || e.Numero() == 1092) MostrarMensaje(1031);
}

// ---- reports -----------------------------------------------------------------------------------

void TFCuentasForm::AplicarDerechosReportes() {
  const std::pair<QPushButton *, int> botones[] = {
      {EstadoCuentaBtn, 1}, {PorCobrarPagarBtn, 3}, {CobrosPagosBtn, 5}, {VencimientosBtn, 7}};
  for (const auto &[boton, cual] : botones) boton->setEnabled(OpcionPermitida(ItemMenuEstadoCuenta(cobrar_ ? cual : cual + 1)));
}

void TFCuentasForm::Reporte(int cual) {
  // Customer kinds are odd, the provider kind of the same report the one after it.
  const int tipo = cobrar_ ? cual : cual + 1;
  // The report's own menu right holds here too.
  if (!OpcionPermitida(ItemMenuEstadoCuenta(tipo))) return;
  if (cuenta_->Ocupado) return;
  std::unique_ptr<TFormularioReporte> f(CrearEstadoCuenta(tipo));
  if (!f) return;
  // The report of the account on screen goes straight to the preview, with the report's usual
  // choices: by code, detailed, open items only for the open-item kinds, overdue ones for the
  // ageing kinds, as of the working date.
  const QString codigo = cuenta_->Codigo.trimmed();
  f->FiltroPropio = [codigo, tipo](TEnlazadorReporte &e) {
    auto *m = dynamic_cast<TMantMult *>(&e);
    if (!m) return;
    m->CuentaDesde = m->CuentaHasta = codigo;
    m->AsignarOpciones(codigo.isEmpty() ? kOrdenCodigo | kDetallado : kOrdenCodigo | kRangoCuenta | kDetallado);
    unsigned sub = 0;
    if (tipo == 3 || tipo == 4) sub = kSoloAbiertos;
    if (tipo == 7 || tipo == 8) sub = kSoloAbiertos | kVencidos;
    m->AsignarSubOpciones(sub);
  };
  if (MostrarPreliminar) f->MostrarPreliminar = MostrarPreliminar;
  cuenta_->Ocupado = true;
  f->PreviewClick();
  cuenta_->Ocupado = false;
}

// ---- events ------------------------------------------------------------------------------------

bool TFCuentasForm::eventFilter(QObject *objeto, QEvent *evento) {
  if (objeto == ItemsGrid->InplaceEditor()) {
    // A click that enters the amount's cell selects the amount, as Tab does: what is typed
    // replaces it instead of being appended to it. The focus comes before the press, so the
    // press that follows a focus given by the mouse is the entering one.
    auto *editor = ItemsGrid->InplaceEditor();
    if (evento->type() == QEvent::FocusIn) {
      entradaConRaton_ = static_cast<QFocusEvent *>(evento)->reason() == Qt::MouseFocusReason;
    } else if (evento->type() == QEvent::MouseButtonPress && entradaConRaton_) {
      entradaConRaton_ = false;
      editor->selectAll();
      return true;
    } else if (evento->type() == QEvent::FocusOut || evento->type() == QEvent::KeyPress) {
      entradaConRaton_ = false;
    }
    return QWidget::eventFilter(objeto, evento);
  }
  if (objeto == ItemsGrid) return QWidget::eventFilter(objeto, evento);
  if (evento->type() == QEvent::FocusIn && objeto == EID) {
    // Coming back from a message, the lookup or another window is no entry: what was typed stays.
    const auto razon = static_cast<QFocusEvent *>(evento)->reason();
    if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason) EntradaCodigo();
  } else if (evento->type() == QEvent::KeyPress) {
    auto *k = static_cast<QKeyEvent *>(evento);
    if (objeto == EPorcImpuesto) {
      const QString t = k->text();
      if (t == QLatin1String("-") || (t.size() == 1 && t[0].isDigit()) || t == Decimal()) porcentajeTecleado_ = true;
    }
    if (k->key() == Qt::Key_F12 && objeto == EID) {
      Buscar();
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (auto *b = qobject_cast<QPushButton *>(objeto)) {
        b->click();
        return true;
      }
      if (auto *calc = qobject_cast<TRxCalcEdit *>(objeto)) {
        if (!calc->CalculadoraAbierta()) focusNextChild();
        return false;
      }
      focusNextChild();
      return true;
    }
  }
  return QWidget::eventFilter(objeto, evento);
}

void TFCuentasForm::closeEvent(QCloseEvent *e) {
  if (cuenta_ && cuenta_->Ocupado) {
    e->ignore();
    return;
  }
  // The focus leaves the boxes as the window hides: that is no leaving for another box.
  cerrando_ = true;
  QWidget::closeEvent(e);
}

void TFCuentasForm::resizeEvent(QResizeEvent *e) { QWidget::resizeEvent(e); }
