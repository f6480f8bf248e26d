/*
 * Runs the customer window: a page of general data, one of advanced options and one of statistics,
 * over the object given by Obj(). Edits reach the object as boxes are left or choices change, and
 * CopiarAlObjeto gathers the same values again in one pass. MostrarCampos goes the other way and
 * blocks signals where showing a value would otherwise store it. Changing page recomputes whether
 * RegistrarBtn is enabled and where AvanzarBtn stands in the tab order. The constructor's order
 * matters, because the tab order is built on the focus chain as Montar leaves it.
 */
#include "masters/ventanas/clientes_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/widgets/cajas.h"
#include "core/base/mensajes.h"
#include "core/widgets/editores_numericos.h"
#include "masters/ventanas/cuenta_form_comun.h"
#include "masters/ventanas/detbrowse_cuentas.h"

using cuenta_form::Texto;

TClientesForm::TClientesForm(QWidget *parent) : TFormaMantenimiento(QStringLiteral("Clientes"), parent) {
  Carpeta = new QTabWidget(this);
  Carpeta->setObjectName(QStringLiteral("Carpeta"));

  // "&Datos Generales"
  DatosGenerales = new QWidget;
  DatosGenerales->setObjectName(QStringLiteral("DatosGenerales"));
  ENombre = Texto(DatosGenerales, "ENombre", 50);
  ERIF = Texto(DatosGenerales, "ERIF", 12);
  ENIT = Texto(DatosGenerales, "ENIT", 12);
  EDIRECCION = Texto(DatosGenerales, "EDIRECCION", 100);
  ETELEFONO = Texto(DatosGenerales, "ETELEFONO", 40);
  EFAX = Texto(DatosGenerales, "EFAX", 20);
  ECorreoElectronico = Texto(DatosGenerales, "ECorreoElectronico", 60);
  // Stays empty here; EnlazarTablas fills it once the window is shown or a customer is loaded.
  cbCategoria = new QComboBox(DatosGenerales);
  cbCategoria->setObjectName(QStringLiteral("cbCategoria"));
  cbCategoria->setPlaceholderText(QStringLiteral("<selecciones la categoría de cliente>"));
  cbCategoria->setMinimumContentsLength(30);
  auto *grupoDenominacion = new QGroupBox(QStringLiteral("Denominación fiscal"), DatosGenerales);
  GroupBox1 = grupoDenominacion;
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  rbContribuyente = new QRadioButton(QStringLiteral("Contribuyente"), GroupBox1);
  rbNoContribuyente = new QRadioButton(QStringLiteral("No contribuyente"), GroupBox1);
  rbExento = new QRadioButton(QStringLiteral("Exento"), GroupBox1);
  rbExportacion = new QRadioButton(QStringLiteral("Exportación"), GroupBox1);
  rbContribuyente->setObjectName(QStringLiteral("rbContribuyente"));
  rbNoContribuyente->setObjectName(QStringLiteral("rbNoContribuyente"));
  rbExento->setObjectName(QStringLiteral("rbExento"));
  rbExportacion->setObjectName(QStringLiteral("rbExportacion"));
  auto *gDen = new QGridLayout(GroupBox1);
  gDen->addWidget(rbContribuyente, 0, 0);
  gDen->addWidget(rbNoContribuyente, 0, 1);
  gDen->addWidget(rbExento, 1, 0);
  gDen->addWidget(rbExportacion, 1, 1);
  // The helper builds the group with its three boxes; the form keeps the box pointers so that
  // MostrarCampos can fill them.
  const cuenta_form::TMovimientos mov = cuenta_form::CrearMovimientos(DatosGenerales);
  QGroupBox *movimientos = mov.grupo;
  EDebitos = mov.debitos;
  ECreditos = mov.creditos;
  ESaldo = mov.saldo;

  auto *lDatos = new QGridLayout(DatosGenerales);
  auto *campos = new QFormLayout;
  campos->addRow(QStringLiteral("Nombre"), ENombre);
  cuenta_form::AgregarIdentificacion(campos, DatosGenerales, ERIF, ENIT, EDIRECCION, ETELEFONO, EFAX);
  campos->addRow(QStringLiteral("Correo Electrónico"), ECorreoElectronico);
  campos->addRow(QStringLiteral("Categoría"), cbCategoria);
  lDatos->addLayout(campos, 0, 0, 1, 2);
  lDatos->addWidget(GroupBox1, 1, 0);
  lDatos->addWidget(movimientos, 1, 1);
  lDatos->setRowStretch(2, 1);

  // "Opciones &Avanzadas"
  Opciones_Avanzadas = new QWidget;
  Opciones_Avanzadas->setObjectName(QStringLiteral("Opciones_Avanzadas"));
  ELimite = CajaCalculadora(Opciones_Avanzadas, QStringLiteral("ELimite"));
  EDC = CajaCalculadora(Opciones_Avanzadas, QStringLiteral("EDC"));
  // Days are shown without decimals; EDCExit drops those that were typed.
  EDC->SetDisplayFormat(QStringLiteral("0"));
  EDC->SetMaxValue(32767);
  ERetencion = CajaCalculadora(Opciones_Avanzadas, QStringLiteral("ERetencion"));
  ERetencion->SetMaxValue(32767);
  EDcto = CajaCalculadora(Opciones_Avanzadas, QStringLiteral("EDcto"));
  EDcto->SetMaxValue(32767);
  ENOTAS = Texto(Opciones_Avanzadas, "ENOTAS", 100);
  auto *grupoPrecio = new QGroupBox(QStringLiteral("Tipo de precio asignado al facturar"), Opciones_Avanzadas);
  rbTipoPrecio = grupoPrecio;
  rbTipoPrecio->setObjectName(QStringLiteral("rbTipoPrecio"));
  TiposPrecio = new QButtonGroup(rbTipoPrecio);
  auto *gPrecio = new QGridLayout(rbTipoPrecio);
  const QStringList niveles{QStringLiteral("Precio Máximo."), QStringLiteral("Precio Oferta."),
                            QStringLiteral("Precio Mayor."), QStringLiteral("Precio Mínimo.")};
  // The loop index becomes the button's id and is what TipoPrecio stores, so reordering the
  // captions would change the meaning of saved customers. The grid fills two per row: index 3,
  // "Precio Mínimo.", lands in row 1, column 1.
  for (int i = 0; i < niveles.size(); ++i) {
    auto *b = new QRadioButton(niveles[i], rbTipoPrecio);
    TiposPrecio->addButton(b, i);
    gPrecio->addWidget(b, i / 2, i % 2);
  }
  cbEditarDatos = new QCheckBox(QStringLiteral(" Permitir modificar los datos"), Opciones_Avanzadas);
  cbEditarDatos->setObjectName(QStringLiteral("cbEditarDatos"));
  cbRequiereClave = new QCheckBox(QStringLiteral(" Requiere Clave al facturar"), Opciones_Avanzadas);
  cbRequiereClave->setObjectName(QStringLiteral("cbRequiereClave"));

  auto *lOpc = new QGridLayout(Opciones_Avanzadas);
  auto *credito = new QFormLayout;
  credito->addRow(QStringLiteral("Limite de crédito"), ELimite);
  credito->addRow(QStringLiteral("Días de crédito"), EDC);
  credito->addRow(QStringLiteral("% Retención I.S.L.R."), ERetencion);
  credito->addRow(QStringLiteral("% Descuento Especial"), EDcto);
  credito->addRow(QStringLiteral("Notas"), ENOTAS);
  lOpc->addLayout(credito, 0, 0, 1, 2);
  lOpc->addWidget(rbTipoPrecio, 1, 0, 1, 2);
  lOpc->addWidget(cbEditarDatos, 2, 0, 1, 2);
  // This label continues the check box's caption on a second line; the leading blanks line it up
  // under the text.
  lOpc->addWidget(new QLabel(QStringLiteral("      fiscales al facturar. (  Nombre, R.I.F., N.I.T., etc. )"), Opciones_Avanzadas),
                  3, 0, 1, 2);
  lOpc->addWidget(cbRequiereClave, 4, 0, 1, 2);
  lOpc->addWidget(new QLabel(QStringLiteral("      o gestionar cuentas por cobrar"), Opciones_Avanzadas), 5, 0, 1, 2);
  lOpc->setRowStretch(6, 1);

  Carpeta->addTab(DatosGenerales, QStringLiteral("&Datos Generales"));
  Carpeta->addTab(Opciones_Avanzadas, QStringLiteral("Opciones &Avanzadas"));
  Estadisticas = CrearPaginaEstadisticas();
  Estadisticas->setObjectName(QStringLiteral("Estadisticas"));
  Carpeta->addTab(Estadisticas, QStringLiteral("Estadísticas"));

  // Leaving a box stores it.
  const QList<QPair<QLineEdit *, QString TMntCli::*>> textos = {
      {ENombre, &TMntCli::Nombre},       {ERIF, &TMntCli::RIF},   {ENIT, &TMntCli::NIT},
      {EDIRECCION, &TMntCli::Direccion}, {ETELEFONO, &TMntCli::Telefono}, {EFAX, &TMntCli::Fax},
      {ECorreoElectronico, &TMntCli::CorreoElectronico}, {ENOTAS, &TMntCli::Notas}};
  // The box and member pointer are copied into the lambda because the list is local to the
  // constructor.
  for (const auto &[caja, campo] : textos)
    connect(caja, &QLineEdit::editingFinished, this, [this, caja, campo] { if (Obj()) Obj()->*campo = caja->text(); });
  const QList<QPair<TRxCalcEdit *, double TMntCli::*>> montos = {
      {ELimite, &TMntCli::Limite}, {ERetencion, &TMntCli::PorcRetencion}, {EDcto, &TMntCli::PorcDescuento}};
  for (const auto &[caja, campo] : montos)
    connect(caja, &TCustomNumEdit::Salida, this, [this, caja, campo] { if (Obj()) Obj()->*campo = caja->ValorAlmacenado(); });
  // EDC is kept out of the list above because DiasCredito is a whole number and needs the
  // conversion in EDCExit.
  connect(EDC, &TCustomNumEdit::Salida, this, &TClientesForm::EDCExit);
  // toggled fires both for the button losing the mark and for the one gaining it; the test keeps
  // just the second. It also fires on setChecked, which is why MostrarCampos blocks these buttons.
  for (QRadioButton *r : {rbContribuyente, rbNoContribuyente, rbExento, rbExportacion})
    connect(r, &QRadioButton::toggled, this, [this](bool marcado) { if (marcado) GroupBox1Exit(); });
  connect(TiposPrecio, &QButtonGroup::idToggled, this, [this](int, bool marcado) { if (marcado) rbTipoPrecioExit(); });
  // activated comes from the user's choice alone, not from setCurrentIndex, so refilling the list
  // does not assign a category.
  connect(cbCategoria, &QComboBox::activated, this, &TClientesForm::cbCategoriaExit);
  connect(cbEditarDatos, &QCheckBox::toggled, this, [this](bool v) { if (Obj()) Obj()->EditarDatosFiscales = v; });
  connect(cbRequiereClave, &QCheckBox::toggled, this, [this](bool v) { if (Obj()) Obj()->RequiereClave = v; });

  connect(Carpeta, &QTabWidget::currentChanged, this, &TClientesForm::CarpetaChange);
  // A failed registration goes back to the name.
  disconnect(RegistrarBtn, &QPushButton::clicked, this, nullptr);
  // With earlier clicked connections from this button to the form removed, one click runs
  // Registrar once and nothing else in the form.
  connect(RegistrarBtn, &QPushButton::clicked, this, &TClientesForm::Registrar);
  // Entering the code box shows the first page.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *ahora) {
    if (ahora == EID && Carpeta->currentIndex() != 0) Carpeta->setCurrentIndex(0);
  });

  Montar(Carpeta);
  // Must be read here, before CarpetaChange rearranges the chain: on the first page AvanzarBtn is
  // placed just before RegistrarBtn and would be found instead of the last box.
  ultimaCaja_ = RegistrarBtn->previousInFocusChain();
  AvanzarBtn = new QPushButton(QStringLiteral("&Avanzar >>"), this);
  AvanzarBtn->setObjectName(QStringLiteral("AvanzarBtn"));
  connect(AvanzarBtn, &QPushButton::clicked, this, &TClientesForm::AvanzarBtnClick);
  FilaBotones()->addWidget(AvanzarBtn);
  // The button is created after Montar, so it is given the form's filter here for F9 and Enter to
  // be handled while it has the focus.
  AvanzarBtn->installEventFilter(this);
  // Creation empties the boxes.
  EID->clear();
  for (QLineEdit *e : {ENombre, ERIF, ENIT, EDIRECCION, ETELEFONO, EFAX, ECorreoElectronico, ENOTAS}) e->clear();
  for (TRxCalcEdit *c : {ELimite, EDC, ERetencion, EDcto}) c->SetValue(0);
  // This emits toggled and reaches GroupBox1Exit, which does nothing while there is no object.
  rbNoContribuyente->setChecked(true);
  TiposPrecio->button(0)->setChecked(true);
  // Until AvanzarBtn exists CarpetaChange returns at once, so adding the tabs had no effect on the
  // order; this call sets it for the first page.
  CarpetaChange(0);
}

// Returns a factory rather than an object: each call of the lambda creates a new
// TDetBrowse_Client.
TClaseDetalle TClientesForm::ClaseDetalle() const {
  return [] { return new TDetBrowse_Client; };
}

QString TClientesForm::TextoNombre() const { return ENombre->text(); }

void TClientesForm::showEvent(QShowEvent *e) {
  TFormaMantenimiento::showEvent(e);
  // The customer window opens at the top left of the main window's frame.
  if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !colocada_) {
    // Marked on the first show inside a subwindow, so hiding and showing the window again keeps
    // the place the user gave it.
    colocada_ = true;
    sub->move(5, 10);
  }
  // Covers a window shown before MostrarCampos has filled the list. An empty list is tried again
  // at the next show.
  if (cbCategoria->count() == 0) EnlazarTablas();
}

// Rebuilds the list from the table of the current object. With no object, or with the table
// missing or closed, the list is left empty.
void TClientesForm::EnlazarTablas() {
  plat::Table *t = Obj() ? Obj()->TablaCategorias() : nullptr;
  const QSignalBlocker bloqueo(cbCategoria);
  cbCategoria->clear();
  if (!t || !t->isOpen()) return;
  // The list by name, the table left where it was.
  const QString indice = t->indexName();
  try {
    t->refresh();
    // The index is switched so that the records come in name order; the one in use before is set
    // again after the loop.
    t->setIndexName(QStringLiteral("Nombre_"));
    // Field 1 is the text seen and field 0 the code kept as item data. MostrarCategoria looks up
    // that code and cbCategoriaExit reads it back.
    for (t->first(); !t->eof(); t->next()) cbCategoria->addItem(t->field(1).asString(), t->field(0).asString());
    t->setIndexName(indice);
  } catch (const std::exception &e) {
    MostrarFalla(e);
  }
  // Clearing the list lost the selection, so the customer's category is selected again.
  MostrarCategoria();
}

// Index -1 selects nothing and lets the placeholder text show. It results from having no object,
// an empty category, or a code that findData does not find in the list.
void TClientesForm::MostrarCategoria() {
  const QSignalBlocker bloqueo(cbCategoria);
  cbCategoria->setCurrentIndex(Obj() && !Obj()->Categoria.isEmpty() ? cbCategoria->findData(Obj()->Categoria) : -1);
}

// Needs a loaded object. The category list is rebuilt each time, so it follows changes made to the
// table meanwhile.
void TClientesForm::MostrarCampos() {
  TMntCli *o = Obj();
  EID->setText(o->Id());
  EnlazarTablas();
  ENombre->setText(o->Nombre);
  ERIF->setText(o->RIF);
  ENIT->setText(o->NIT);
  EDIRECCION->setText(o->Direccion);
  ETELEFONO->setText(o->Telefono);
  EFAX->setText(o->Fax);
  ECorreoElectronico->setText(o->CorreoElectronico);
  ENOTAS->setText(o->Notas);
  {
    // Without the blockers, each setChecked would run GroupBox1Exit and write to the object while
    // it is still being read.
    const QSignalBlocker b1(rbContribuyente), b2(rbNoContribuyente), b3(rbExento), b4(rbExportacion);
    QRadioButton *const botones[] = {rbContribuyente, rbNoContribuyente, rbExento, rbExportacion};
    // A stored class that is none of the four shows no choice.
    for (QRadioButton *r : botones) r->setAutoExclusive(false);
    // A button in an exclusive set refuses to lose its mark by itself, hence the switch off and on
    // around this loop. Denominacion 2 marks rbExento alone; a value of 7 leaves the four
    // unmarked.
    for (int i = 0; i < 4; ++i) botones[i]->setChecked(o->Denominacion == i);
    for (QRadioButton *r : botones) r->setAutoExclusive(true);
  }
  {
    // Blocking the group is enough, since the storing slot listens to its idToggled and not to the
    // buttons. Exclusivity is lifted for the same reason as above: TipoPrecio may match no id.
    const QSignalBlocker b(TiposPrecio);
    TiposPrecio->setExclusive(false);
    for (QAbstractButton *r : TiposPrecio->buttons()) r->setChecked(TiposPrecio->id(r) == o->TipoPrecio);
    TiposPrecio->setExclusive(true);
  }
  cuenta_form::MostrarMovimientos(EDebitos, ECreditos, ESaldo, o->Debitos, o->Creditos, o->Saldo);
  ELimite->SetValue(o->Limite);
  EDC->SetValue(o->DiasCredito);
  ERetencion->SetValue(o->PorcRetencion);
  EDcto->SetValue(o->PorcDescuento);
  {
    // These boxes store through toggled, so their signals are held back while the object's values
    // are shown.
    const QSignalBlocker b1(cbEditarDatos), b2(cbRequiereClave);
    cbEditarDatos->setChecked(o->EditarDatosFiscales);
    cbRequiereClave->setChecked(o->RequiereClave);
  }
}

// Takes in a box that is still being edited and has not yet been left. The choices and the days go
// through their own Exit methods, so the rules for "nothing chosen" and for decimals are the same
// on both routes.
void TClientesForm::CopiarAlObjeto() {
  TMntCli *o = Obj();
  o->Nombre = ENombre->text();
  o->RIF = ERIF->text();
  o->NIT = ENIT->text();
  o->Direccion = EDIRECCION->text();
  o->Telefono = ETELEFONO->text();
  o->Fax = EFAX->text();
  o->CorreoElectronico = ECorreoElectronico->text();
  o->Notas = ENOTAS->text();
  GroupBox1Exit();
  rbTipoPrecioExit();
  o->Limite = ELimite->ValorAlmacenado();
  EDCExit();
  o->PorcRetencion = ERetencion->ValorAlmacenado();
  o->PorcDescuento = EDcto->ValorAlmacenado();
  o->EditarDatosFiscales = cbEditarDatos->isChecked();
  o->RequiereClave = cbRequiereClave->isChecked();
  cbCategoriaExit();
}

// With no button marked, the stored class is kept. The array order is the stored code and must
// match the one in MostrarCampos.
void TClientesForm::GroupBox1Exit() {
  if (!Obj()) return;
  QRadioButton *const botones[] = {rbContribuyente, rbNoContribuyente, rbExento, rbExportacion};
  for (int i = 0; i < 4; ++i)
    if (botones[i]->isChecked()) Obj()->Denominacion = i;
}

// checkedId() is -1 when no button is marked, and the stored level then stays as it was.
void TClientesForm::rbTipoPrecioExit() {
  if (Obj() && TiposPrecio->checkedId() >= 0) Obj()->TipoPrecio = TiposPrecio->checkedId();
}

// With nothing selected the customer keeps its category, including a code that is not in the list.
void TClientesForm::cbCategoriaExit() {
  if (Obj() && cbCategoria->currentIndex() >= 0) Obj()->AsignarCategoria(cbCategoria->currentData().toString());
}

// Days are whole: the decimals typed are dropped, not rounded.
void TClientesForm::EDCExit() {
  if (!Obj()) return;
  // trunc cuts toward zero: 30.9 becomes 30.
  Obj()->DiasCredito = int(std::trunc(EDC->ValorAlmacenado()));
  // The box is rewritten just when decimals were dropped: 30.9 is replaced by 30, while 30 is left
  // alone.
  if (EDC->ValorAlmacenado() != Obj()->DiasCredito) EDC->SetValue(Obj()->DiasCredito);
}

void TClientesForm::HabilitarEdicion(bool activo) {
  // The list type is spelled out because the boxes have different classes and no common type could
  // be deduced from the braces.
  for (QWidget *w : std::initializer_list<QWidget *>{ENombre, ERIF, ENIT, EDIRECCION, ETELEFONO, EFAX,
                                                     ECorreoElectronico, ELimite, cbEditarDatos, GroupBox1, EDebitos,
                                                     ECreditos, ESaldo, ENOTAS})
    w->setEnabled(activo);
}

void TClientesForm::CarpetaChange(int pagina) {
  if (!AvanzarBtn) return;
  if (Obj()) {
    // An object being modified asks for the right to modify, a new one for the right to add.
    const bool editable = Obj()->Modificar() ? Obj()->PuedeModificar() : Obj()->PuedeAgregar();
    RegistrarBtn->setEnabled(editable);
  }
  // After the boxes: "&Avanzar >>" first on the first page, "F9 · &Registrar" first elsewhere.
  if (pagina == 0) {
    AvanzarBtn->setText(QStringLiteral("&Avanzar >>"));
    // setTabOrder places its second widget right after the first, so this pair of calls gives last
    // box, "Avanzar", "Registrar".
    setTabOrder(ultimaCaja_, AvanzarBtn);
    setTabOrder(AvanzarBtn, RegistrarBtn);
  } else {
    AvanzarBtn->setText(QStringLiteral("<< &Regresar"));
    // Here the last box leads straight to RegistrarBtn, and AvanzarBtn moves behind AyudaBtn.
    setTabOrder(ultimaCaja_, RegistrarBtn);
    setTabOrder(AyudaBtn, AvanzarBtn);
  }
}

void TClientesForm::AvanzarBtnClick() {
  if (Carpeta->currentIndex() == 0) {
    Carpeta->setCurrentIndex(1);
    ELimite->setFocus();
  } else {
    Carpeta->setCurrentIndex(0);
    ENombre->setFocus();
  }
}

// A true result leaves the page as it is; on false the first page is brought forward before its
// name box gets the focus.
void TClientesForm::Registrar() {
  if (RegistrarBtnClick()) return;
  Carpeta->setCurrentIndex(0);
  ENombre->setFocus();
}

// While the category list is dropped down, Enter belongs to it so that the highlighted row can be
// chosen. Returning true also keeps eventFilter from treating that Enter as a button press.
bool TClientesForm::EnterParaControl(QWidget *w) const {
  if (w == cbCategoria && cbCategoria->view()->isVisible()) return true;
  return TFormaMantenimiento::EnterParaControl(w);
}

bool TClientesForm::eventFilter(QObject *o, QEvent *e) {
  // Key events of objects outside this window are passed on untouched to the base.
  if (e->type() == QEvent::KeyPress && o->isWidgetType() && isAncestorOf(static_cast<QWidget *>(o))) {
    auto *k = static_cast<QKeyEvent *>(e);
    if (k->key() == Qt::Key_F9) {
      // Only to the button: the user confirms with Enter or the space bar.
      Carpeta->setCurrentIndex(1);
      // Tested after the page change, because CarpetaChange may just have enabled or disabled the
      // button.
      if (RegistrarBtn->isEnabled()) RegistrarBtn->setFocus();
      return true;
    }
    // Enter presses the focused button of this window. The event stops here, so the base does not
    // process the same key a second time.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !EnterParaControl(QApplication::focusWidget())) {
      if (auto *b = qobject_cast<QPushButton *>(QApplication::focusWidget()); b && isAncestorOf(b)) {
        b->click();
        return true;
      }
    }
  }
  return TFormaMantenimiento::eventFilter(o, e);
}
