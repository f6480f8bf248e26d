#include "masters/ventanas/mantenimiento_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/widgets/busqueda.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/widgets/salida_caja.h"
#include "core/widgets/largo_caja.h"
#include "core/widgets/ventana_mdi.h"
#include "platform/screen/application.h"

namespace {

// The program's one lookup window on a master's table: names first, then codes.
bool BuscarEnVentana(const TBusquedaMaestro &b, QString &clave, const TClaseDetalle &panel) {
  TInformacionForm *f = VentanaInformacion();
  f->Tabla = b.tabla;
  f->CampoClave = b.campoClave;
  f->Columnas = {-1, -1, -1, -1};
  for (int i = 0; i < b.columnas.size() && i < 4; ++i) f->Columnas[size_t(i)] = b.columnas[i];
  f->TitulosBusqueda = b.titulos;
  f->IndicesBusqueda = b.indices;
  f->BotonInicial = 1;
  f->Clave.clear();
  f->CamposDetalle = {};
  for (int c = b.primerCampoDetalle; c <= b.ultimoCampoDetalle && c < 256; ++c) f->CamposDetalle.set(size_t(c));
  f->Filtro.clear();
  f->ClaseDetalle = panel;
  if (!f->Ejecutar() || f->result() != QDialog::Accepted) return false;
  clave = f->Clave;
  return true;
}

}  // namespace

TFormaMantenimiento::TFormaMantenimiento(const QString &titulo, QWidget *parent) : TFormulario(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(titulo);

  EID = new QLineEdit(this);
  EID->setObjectName(QStringLiteral("EID"));
  LimitarCaracteres(EID, 10);
  BrowseBtn = new QToolButton(this);
  BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
  BrowseBtn->setText(QStringLiteral("..."));
  BrowseBtn->setFocusPolicy(Qt::NoFocus);
  lbCodigo1 = new QLabel(this);
  lbCodigo2 = new QLabel(this);

  // The base's row, with the masters' captions; "&Cerrar" closes the child window it sits in.
  filaBotones_ = CrearFilaBotones();
  RegistrarBtn->setText(QStringLiteral("F9 · &Registrar"));
  EliminarBtn->setText(QStringLiteral("F6 · &Eliminar"));
  AyudaBtn->setText(QStringLiteral("&A&yuda"));
  CerrarBtn->disconnect(this);

  connect(BrowseBtn, &QToolButton::clicked, this, &TFormaMantenimiento::BrowseBtnClick);
  connect(RegistrarBtn, &QPushButton::clicked, this, &TFormaMantenimiento::RegistrarBtnClick);
  connect(EliminarBtn, &QPushButton::clicked, this, &TFormaMantenimiento::EliminarBtnClick);
  connect(CerrarBtn, &QPushButton::clicked, this, &TFormaMantenimiento::Cerrar);
  // Closing is never refused by what a box holds: what it was being typed is dropped.
  TSalidaCaja::Cancela(CerrarBtn);
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget *antes, QWidget *ahora) { plat::Guarded([&] { FocoCambiado(antes, ahora); }); });
  // Leaving the code box for another control of the window loads its record ("Cerrar" only
  // closes).
  TSalidaCaja::Vigilar(EID, [this](QWidget *destino) {
    if (cargando_ || destino == CerrarBtn) return;
    cargando_ = true;
    struct Fin {
      bool &cargando;
      ~Fin() { cargando = false; }
    } fin{cargando_};
    EIdExit();
  });
}

TFormaMantenimiento::~TFormaMantenimiento() { disconnect(qApp, nullptr, this, nullptr); }

void TFormaMantenimiento::Montar(QWidget *zona, const QStringList &lineasCodigo) {
  const QStringList lineas = lineasCodigo.isEmpty()
                                 ? QStringList{QStringLiteral("Ingrese el código o Presione la "),
                                               QStringLiteral("tecla [F12] para buscar por Nombre.")}
                                 : lineasCodigo;
  lbCodigo1->setText(lineas.value(0));
  lbCodigo2->setText(lineas.value(1));
  auto *raiz = new QVBoxLayout(this);
  auto *fila = new QHBoxLayout;
  auto *codigo = new QHBoxLayout;
  codigo->setSpacing(0);
  codigo->addWidget(EID);
  codigo->addWidget(BrowseBtn);
  EID->setFixedWidth(EID->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 9);
  fila->addLayout(codigo);
  auto *hint = new QVBoxLayout;
  hint->setSpacing(0);
  hint->addWidget(lbCodigo1);
  hint->addWidget(lbCodigo2);
  fila->addSpacing(8);
  fila->addLayout(hint);
  fila->addStretch();
  raiz->addLayout(fila);
  raiz->addWidget(zona, 1);
  raiz->addLayout(filaBotones_);
  // The form sees every key first, whichever box has the focus.
  for (QWidget *w : findChildren<QWidget *>()) w->installEventFilter(this);
  // Enter and Tab go from the code box through the master's boxes, in the order they were
  // laid out, to the buttons.
  QList<QWidget *> orden{EID};
  for (QWidget *w : zona->findChildren<QWidget *>())
    if ((w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QTabBar *>(w) && !qobject_cast<QTabWidget *>(w) &&
        !qobject_cast<TEGInplaceEdit *>(w) &&
        w->window() == window())  // not the pop-ups of lists and calculators
      orden << w;
  orden << RegistrarBtn << EliminarBtn << CerrarBtn << AyudaBtn;
  for (int i = 0; i + 1 < orden.size(); ++i) setTabOrder(orden[i], orden[i + 1]);
  // Wide enough for the caption with the name and the last code.
  setMinimumWidth(560);
}

QWidget *TFormaMantenimiento::CrearPaginaEstadisticas() {
  auto *pagina = new QWidget;
  auto *l = new QVBoxLayout(pagina);
  l->addWidget(new QLabel(QStringLiteral(" Estadisticas por Período"), pagina));
  gEst = new TEditStringGrid(pagina);
  gEst->setObjectName(QStringLiteral("gEst"));
  gEst->Options = TEditStringGrid::goRowSelect;
  gEst->OnNewRow = [](TEditStringGrid *, int, bool &aceptar) { aceptar = false; };
  gEst->OnCanDeleteRow = [](TEditStringGrid *, int, bool &borrar) { borrar = false; };
  gEst->OnCanEditShow = [](TEditStringGrid *, int, bool &mostrar) { mostrar = false; };
  gEst->OnGetTextAlignment = [](TEditStringGrid *, int col, Qt::Alignment &a) {
    a = col == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter;
  };
  gEst->SetFixedRows(1);
  gEst->SetFixedCols(1);
  gEst->hide();
  l->addWidget(gEst, 1);
  l->addStretch();
  return pagina;
}

void TFormaMantenimiento::SetObjeto(TMantenimiento *objeto) {
  objeto_ = objeto;
  objeto->setParent(this);
  objeto->EjecutarBusqueda = [panel = ClaseDetalle()](const TBusquedaMaestro &b, QString &clave) {
    return BuscarEnVentana(b, clave, panel);
  };
  connect(objeto, &TMantenimiento::TituloCambiado, this, &QWidget::setWindowTitle);
  // Nothing is shown yet: nothing to delete.
  EliminarBtn->setEnabled(false);
}

void TFormaMantenimiento::BuscarDesde(QWidget *) { BrowseBtnClick(); }

// ---- the code box ------------------------------------------------------------------------

void TFormaMantenimiento::EIdEnter() { HabilitarEdicion(true); }

bool TFormaMantenimiento::CodigoPendiente() const {
  return objeto_ && (!hayCargado_ || EID->text() != codigoCargado_ || objeto_->Id() != codigoCargado_);
}

void TFormaMantenimiento::EIdExit() {
  if (!objeto_) return;
  // Passing through the box (Tab after the last button) must not reload the record and wipe
  // what was typed on it.
  if (!CodigoPendiente()) return;
  try {
    objeto_->SetId(EID->text());
  } catch (const ETarsel &) {
    // The typed code stays in the box; the object keeps the record it had, and nothing can be
    // registered or deleted until a code is accepted. The focus goes back to the box.
    hayCargado_ = false;
    RegistrarBtn->setEnabled(false);
    EliminarBtn->setEnabled(false);
    throw;
  }
  codigoCargado_ = objeto_->Id();
  hayCargado_ = true;
  MostrarDatos();
  DespuesDeCargarCodigo();
}

void TFormaMantenimiento::FocoCambiado(QWidget *antes, QWidget *ahora) {
  // The focus a refused code box takes back is no entry.
  if (cargando_ || TSalidaCaja::EnCurso(EID)) return;
  // Entering the box from another control of the window (not the window coming back to the
  // front after a message or the lookup).
  if (ahora == EID && antes && antes != EID && isAncestorOf(antes)) EIdEnter();
}

bool TFormaMantenimiento::CargarCodigo() {
  cargando_ = true;
  const bool ok = TSalidaCaja::Comprobar(EID, [this] { EIdExit(); });
  cargando_ = false;
  return ok;
}

void TFormaMantenimiento::BrowseBtnClick() {
  if (!objeto_) return;
  cargando_ = true;
  EID->setFocus();
  cargando_ = false;
  // A lookup cancelled, or one that could not be read (and said so), chose nothing: the code the
  // box holds is not read in its place, which with the server gone said it a second time.
  if (!objeto_->BrowseMaestro()) return;
  EID->setText(objeto_->Id());
  if (objeto_->Id().isEmpty()) return;
  // Moving on leaves the code box, which loads the record; the lookup window may still be
  // giving the focus back, so the record is loaded here and the move itself loads nothing.
  CargarCodigo();
  if (QApplication::focusWidget() != EID && isAncestorOf(QApplication::focusWidget())) return;
  cargando_ = true;
  focusNextChild();
  cargando_ = false;
}

// ---- showing ---------------------------------------------------------------------------------

void TFormaMantenimiento::MostrarDatos() {
  if (!objeto_) return;
  MostrarCampos();
  setWindowTitle(TituloVentana());
  if (DerechosAlMostrar()) AplicarDerechos();
  MostrarEstadisticas();
}

QString TFormaMantenimiento::TituloVentana() const {
  return PalabraTitulo() + QStringLiteral(" - ") + TextoNombre() + QStringLiteral(" [ Ultimo Código -> ") +
         objeto_->UltimoID() + QStringLiteral(" ]");
}

void TFormaMantenimiento::AplicarDerechos() {
  if (!objeto_) return;
  const bool existente = objeto_->Modificar() && !objeto_->Id().isEmpty();
  const bool editable = existente ? objeto_->PuedeModificar() : objeto_->PuedeAgregar();
  HabilitarEdicion(editable);
  RegistrarBtn->setEnabled(editable);
  EliminarBtn->setEnabled(existente && objeto_->PuedeEliminar());
}

void TFormaMantenimiento::MostrarEstadisticas() {
  if (!gEst || !objeto_ || EID->text().isEmpty()) return;
  TEstadisticas est;
  try {
    est = objeto_->Estadisticas();
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
  }
  if (!est.visible) {
    gEst->hide();
    return;
  }
  gEst->SetColCount(est.columnas);
  gEst->SetRowCount(est.filas);
  for (int c = 0; c < est.columnas; ++c)
    for (int r = 0; r < est.filas; ++r) gEst->SetCells(c, r, est.Celda(c, r));
  int ancho = 0;
  for (const QString &t : est.celdas.value(0)) ancho = qMax(ancho, gEst->fontMetrics().horizontalAdvance(t));
  gEst->SetColWidths(0, ancho + 12);
  gEst->show();
  // The captions' column stays in view, whatever the grid scrolled to while it was hidden.
  gEst->horizontalScrollBar()->setValue(0);
}

// ---- buttons ---------------------------------------------------------------------------------

bool TFormaMantenimiento::RegistrarBtnClick() {
  if (!objeto_) return false;
  // A code typed but not yet taken (or refused) is loaded first; nothing is written under it.
  if (CodigoPendiente()) {
    cargando_ = true;
    EID->setFocus();
    cargando_ = false;
    CargarCodigo();
    return false;
  }
  try {
    CopiarAlObjeto();
    objeto_->Registrar();
  } catch (const EAbort &) {
    return false;
  } catch (const ETarsel &e) {
    // Nothing was written; the boxes keep what was typed.
    MostrarExcepcion(e);
    return false;
  }
  // The object was emptied by the save: leaving the box loads the record again.
  hayCargado_ = false;
  cargando_ = true;
  EID->setFocus();
  cargando_ = false;
  MostrarDatos();
  EID->selectAll();
  return true;
}

void TFormaMantenimiento::EliminarBtnClick() {
  if (!objeto_) return;
  if (CodigoPendiente()) {
    cargando_ = true;
    EID->setFocus();
    cargando_ = false;
    CargarCodigo();
    return;
  }
  // The question carries its number, so that scripts can answer it.
  if (CajaMensaje(2048, plat::Icon::Question, {plat::Button::Yes, plat::Button::No}, plat::Button::Yes) !=
      plat::Button::Yes)
    return;
  // The box being left copies its value now, not after the record is gone.
  cargando_ = true;
  EID->setFocus();
  cargando_ = false;
  try {
    if (!objeto_->Eliminar()) return;
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return;
  }
  hayCargado_ = false;
  DespuesDeEliminar();
  MostrarDatos();
}

void TFormaMantenimiento::AyudaBtnClick() { MostrarAyuda(); }

void TFormaMantenimiento::Cerrar() {
  // Esc leaves the box being typed as "Cerrar" does, before the window goes.
  if (CerrarBtn->isVisible() && CerrarBtn->isEnabled() && isAncestorOf(QApplication::focusWidget()))
    CerrarBtn->setFocus(Qt::OtherFocusReason);
  if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->close();
  else close();
}

// ---- keys ------------------------------------------------------------------------------------

bool TFormaMantenimiento::EnterParaControl(QWidget *w) const {
  auto *calc = qobject_cast<TRxCalcEdit *>(w);
  return calc && calc->CalculadoraAbierta();
}

bool TFormaMantenimiento::Tecla(QKeyEvent *e) {
  switch (e->key()) {
    case Qt::Key_F6:
      if (EliminarBtn->isEnabled()) EliminarBtn->click();
      return true;
    case Qt::Key_F9:
      // The button takes the focus first, so the box being left copies its value (or refuses
      // it and keeps the focus); only then does it register.
      if (RegistrarBtn->isEnabled()) {
        RegistrarBtn->setFocus();
        if (focusWidget() == RegistrarBtn) RegistrarBtn->click();
      }
      return true;
    case Qt::Key_F12:
      BuscarDesde(QApplication::focusWidget());
      return true;
    case Qt::Key_Escape:
      // An open calculator takes its own Esc (it closes without a value).
      if (EnterParaControl(QApplication::focusWidget())) return false;
      Cerrar();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      QWidget *w = QApplication::focusWidget();
      if (EnterParaControl(w)) return false;
      focusNextChild();
      return true;
    }
    default: return false;
  }
}

bool TFormaMantenimiento::eventFilter(QObject *o, QEvent *e) {
  // The code box is entered to type a code anew: what it holds is selected, so the next code
  // replaces it. After the focus settles: the box's own focus handling would clear it.
  if (o == EID && e->type() == QEvent::FocusIn) QTimer::singleShot(0, EID, &QLineEdit::selectAll);
  if (e->type() == QEvent::KeyPress && o->isWidgetType() && isAncestorOf(static_cast<QWidget *>(o)))
    return Tecla(static_cast<QKeyEvent *>(e));
  return TFormulario::eventFilter(o, e);
}

void TFormaMantenimiento::keyPressEvent(QKeyEvent *e) {
  if (!Tecla(e)) TFormulario::keyPressEvent(e);
}

TRxCalcEdit *CajaCalculadora(QWidget *padre, const QString &nombre) {
  auto *e = new TRxCalcEdit(padre);
  e->setObjectName(nombre);
  e->SetDecimalPlaces(2);
  e->SetDisplayFormat(QStringLiteral("#,##0.00"));
  e->SetZeroEmpty(false);
  return e;
}

// ---- opening from the menu -------------------------------------------------------------------

bool MostrarMantenimiento(TMantenimiento *objeto, TFormaMantenimiento *(*crearForma)()) {
  auto *principal = qobject_cast<QWidget *>(objeto->parent());
  try {
    objeto->AbrirTablas();
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return false;
  }
  TFormaMantenimiento *forma = crearForma();
  forma->SetObjeto(objeto);
  objeto->Limpiar(true);
  MostrarEnAreaMdi(principal, forma);
  forma->EID->setFocus();
  return true;
}
