/*
 * Builds two maintenance windows on a common base: one edits product categories with their
 * commission choice, the other client categories with just a name and notes. Each constructor
 * creates the boxes, connects them so that leaving a box writes its value into the object given by
 * Obj(), and then passes the content to Montar. MostrarCampos carries the object to the screen and
 * CopiarAlObjeto carries the screen back. In the product window the one-character TipoComision
 * links the radio buttons to the group of percentages that can be edited.
 */
#include "masters/ventanas/categorias_form.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/widgets/editores_numericos.h"
#include "core/widgets/largo_caja.h"

namespace {
// The object name makes the box reachable through findChild; the parent owns it.
QLineEdit *CajaLimitada(QWidget *padre, const QString &nombre, int largo) {
  auto *e = new QLineEdit(padre);
  e->setObjectName(nombre);
  LimitarCaracteres(e, largo);
  return e;
}

// A caption whose "&" letter focuses its box.
QLabel *Rotulo(const QString &texto, QWidget *caja, QWidget *padre) {
  auto *l = new QLabel(texto, padre);
  l->setBuddy(caja);
  return l;
}
}  // namespace

// ---- product categories ------------------------------------------------------------------------

TCategoriaForm::TCategoriaForm(QWidget *parent) : TFormaMantenimiento(QStringLiteral("Categorias"), parent) {
  Paginas = new QTabWidget(this);
  // Created without a parent; addTab below hands ownership to the tab widget.
  auto *datos = new QWidget;
  ENombre = CajaLimitada(datos, QStringLiteral("ENombre"), 40);
  ENotas = CajaLimitada(datos, QStringLiteral("ENotas"), 100);
  rbSinComision = new QRadioButton(QStringLiteral("&Sin Comisiones"), datos);
  rbSinComision->setObjectName(QStringLiteral("rbSinComision"));
  rbPorPrecio = new QRadioButton(QStringLiteral("C&omisiones por tipos de precio"), datos);
  rbPorPrecio->setObjectName(QStringLiteral("rbPorPrecio"));
  rbPorUtilidad = new QRadioButton(QStringLiteral("Comisiones por &Utilidad"), datos);
  rbPorUtilidad->setObjectName(QStringLiteral("rbPorUtilidad"));
  EPrecioMaximo = CajaCalculadora(datos, QStringLiteral("EPrecioMaximo"));
  EPrecioOferta = CajaCalculadora(datos, QStringLiteral("EPrecioOferta"));
  EPrecioMayor = CajaCalculadora(datos, QStringLiteral("EPrecioMayor"));
  EPrecioMinimo = CajaCalculadora(datos, QStringLiteral("EPrecioMinimo"));
  EUtilidad = CajaCalculadora(datos, QStringLiteral("EUtilidad"));
  gbPorPrecio = new QGroupBox(QStringLiteral("Comisiones por &tipo de precio  ( % )"), datos);
  auto *lp = new QFormLayout(gbPorPrecio);
  lp->addRow(Rotulo(QStringLiteral("&Precio máximo "), EPrecioMaximo, gbPorPrecio), EPrecioMaximo);
  lp->addRow(Rotulo(QStringLiteral("P&recio oferta"), EPrecioOferta, gbPorPrecio), EPrecioOferta);
  lp->addRow(Rotulo(QStringLiteral("Pr&ecio mayor"), EPrecioMayor, gbPorPrecio), EPrecioMayor);
  lp->addRow(Rotulo(QStringLiteral("Prec&io mínimo"), EPrecioMinimo, gbPorPrecio), EPrecioMinimo);
  gbPorUtilidad = new QGroupBox(QStringLiteral("Comisiones por &Utilidad"), datos);
  auto *lu = new QFormLayout(gbPorUtilidad);
  lu->addRow(QStringLiteral("% de Comisión"), EUtilidad);

  // Row 0 holds the text fields across both columns. The radio buttons take column 0 over rows 1
  // and 2, with the two percentage groups beside them in column 1. Row 3 is empty and absorbs
  // spare height.
  auto *l = new QGridLayout(datos);
  auto *campos = new QFormLayout;
  campos->addRow(Rotulo(QStringLiteral("&Nombre"), ENombre, datos), ENombre);
  campos->addRow(Rotulo(QStringLiteral("N&otas"), ENotas, datos), ENotas);
  l->addLayout(campos, 0, 0, 1, 2);
  auto *radios = new QVBoxLayout;
  radios->addWidget(rbSinComision);
  radios->addWidget(rbPorPrecio);
  radios->addWidget(rbPorUtilidad);
  radios->addStretch();
  l->addLayout(radios, 1, 0, 2, 1);
  l->addWidget(gbPorPrecio, 1, 1);
  l->addWidget(gbPorUtilidad, 2, 1);
  l->setRowStretch(3, 1);
  Paginas->addTab(datos, QStringLiteral("Datos Generales"));

  // editingFinished comes with Enter or loss of focus, so the object is not touched on each
  // keystroke. The window may have no object yet, hence the test.
  connect(ENombre, &QLineEdit::editingFinished, this, [this] { if (Obj()) Obj()->Nombre = ENombre->text(); });
  connect(ENotas, &QLineEdit::editingFinished, this, [this] { if (Obj()) Obj()->Notas = ENotas->text(); });
  const QList<QPair<TRxCalcEdit *, double TMntCtg::*>> montos = {
      {EPrecioMaximo, &TMntCtg::CPrecioMaximo}, {EPrecioOferta, &TMntCtg::CPrecioOferta},
      {EPrecioMayor, &TMntCtg::CPrecioMayor},   {EPrecioMinimo, &TMntCtg::CPrecioMinimo},
      {EUtilidad, &TMntCtg::CUtilidad}};
  // The box and the member pointer are captured by value because the list dies with the
  // constructor while the connections live on.
  for (const auto &[caja, campo] : montos)
    connect(caja, &TCustomNumEdit::Salida, this, [this, caja, campo] { if (Obj()) Obj()->*campo = caja->ValorAlmacenado(); });
  // clicked, unlike toggled, is not emitted by setChecked, so showing a category does not write
  // the choice back into it.
  connect(rbSinComision, &QRadioButton::clicked, this, &TCategoriaForm::rbSinComisionClick);
  connect(rbPorPrecio, &QRadioButton::clicked, this, &TCategoriaForm::rbPorPrecioClick);
  connect(rbPorUtilidad, &QRadioButton::clicked, this, &TCategoriaForm::rbPorUtilidadClick);

  Montar(Paginas);
  EID->clear();
  ENombre->clear();
  ENotas->clear();
  rbSinComision->setChecked(true);
  // The setChecked above emits no clicked signal, so the groups have to be brought into line by
  // hand.
  HabilitarGrupos();
}

QString TCategoriaForm::TextoNombre() const { return ENombre->text(); }

// The groups follow the radio buttons, not the object, so this also works with no object loaded.
// With rbPorPrecio checked, gbPorPrecio is enabled and gbPorUtilidad disabled; with rbSinComision
// both are disabled.
void TCategoriaForm::HabilitarGrupos() {
  gbPorPrecio->setEnabled(rbPorPrecio->isChecked());
  gbPorUtilidad->setEnabled(rbPorUtilidad->isChecked());
}

void TCategoriaForm::ElegirComision(QChar tipo) {
  if (Obj()) Obj()->TipoComision = tipo;
  HabilitarGrupos();
}

// The codes '0', '1' and '2' must stay the same as those compared in MostrarCampos.
void TCategoriaForm::rbSinComisionClick() { ElegirComision(QLatin1Char('0')); }
void TCategoriaForm::rbPorPrecioClick() { ElegirComision(QLatin1Char('1')); }
void TCategoriaForm::rbPorUtilidadClick() { ElegirComision(QLatin1Char('2')); }

// Needs a loaded object: the pointer is used without a test. The groups are refreshed last, once
// the radio button matching the stored code is checked.
void TCategoriaForm::MostrarCampos() {
  TMntCtg *o = Obj();
  EID->setText(o->Id());
  ENombre->setText(o->Nombre);
  ENotas->setText(o->Notas);
  EPrecioMaximo->SetValue(o->CPrecioMaximo);
  EPrecioOferta->SetValue(o->CPrecioOferta);
  EPrecioMayor->SetValue(o->CPrecioMayor);
  EPrecioMinimo->SetValue(o->CPrecioMinimo);
  EUtilidad->SetValue(o->CUtilidad);
  if (o->TipoComision == QLatin1Char('0')) rbSinComision->setChecked(true);
  else if (o->TipoComision == QLatin1Char('1')) rbPorPrecio->setChecked(true);
  else if (o->TipoComision == QLatin1Char('2')) rbPorUtilidad->setChecked(true);
  HabilitarGrupos();
}

// Rereads the boxes, which covers one still being edited that has not yet sent its leaving signal.
// TipoComision is not copied because ElegirComision stores it at the click.
void TCategoriaForm::CopiarAlObjeto() {
  TMntCtg *o = Obj();
  o->Nombre = ENombre->text();
  o->Notas = ENotas->text();
  o->CPrecioMaximo = EPrecioMaximo->ValorAlmacenado();
  o->CPrecioOferta = EPrecioOferta->ValorAlmacenado();
  o->CPrecioMayor = EPrecioMayor->ValorAlmacenado();
  o->CPrecioMinimo = EPrecioMinimo->ValorAlmacenado();
  o->CUtilidad = EUtilidad->ValorAlmacenado();
}

void TCategoriaForm::HabilitarEdicion(bool activo) {
  ENombre->setEnabled(activo);
  ENotas->setEnabled(activo);
}

// clear() does not emit editingFinished, so emptying the boxes writes nothing into the object.
void TCategoriaForm::DespuesDeEliminar() {
  ENombre->clear();
  ENotas->clear();
}

// ---- client categories -------------------------------------------------------------------------

TCategoriaClientesForm::TCategoriaClientesForm(QWidget *parent)
    : TFormaMantenimiento(QStringLiteral("Categorias de Clientes"), parent) {
  // With no tabs here, this widget itself is the content given to Montar.
  auto *datos = new QWidget(this);
  ENombre = CajaLimitada(datos, QStringLiteral("ENombre"), 40);
  ENotas = CajaLimitada(datos, QStringLiteral("ENotas"), 100);
  auto *campos = new QFormLayout(datos);
  campos->addRow(Rotulo(QStringLiteral("&Nombre"), ENombre, datos), ENombre);
  campos->addRow(Rotulo(QStringLiteral("N&otas"), ENotas, datos), ENotas);
  connect(ENombre, &QLineEdit::editingFinished, this, [this] { if (Obj()) Obj()->Nombre = ENombre->text(); });
  connect(ENotas, &QLineEdit::editingFinished, this, [this] { if (Obj()) Obj()->Notas = ENotas->text(); });
  Montar(datos);
  EID->clear();
  ENombre->clear();
  ENotas->clear();
}

QString TCategoriaClientesForm::TextoNombre() const { return ENombre->text(); }

void TCategoriaClientesForm::MostrarCampos() {
  EID->setText(Obj()->Id());
  ENombre->setText(Obj()->Nombre);
  ENotas->setText(Obj()->Notas);
}

// Stores both texts even if focus never left the box being typed in; an object must be loaded.
void TCategoriaClientesForm::CopiarAlObjeto() {
  Obj()->Nombre = ENombre->text();
  Obj()->Notas = ENotas->text();
}

void TCategoriaClientesForm::HabilitarEdicion(bool activo) {
  ENombre->setEnabled(activo);
  ENotas->setEnabled(activo);
}

void TCategoriaClientesForm::DespuesDeEliminar() {
  ENombre->clear();
  ENotas->clear();
}
