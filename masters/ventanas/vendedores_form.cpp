/*
 * Builds the salesperson maintenance form and moves its values between the boxes and the TMntVnd
 * object. Each box writes its field when the user leaves it, and CopiarAlObjeto writes them all
 * together; MostrarCampos goes the other way. Two radio buttons choose between commission by price
 * type and by profit, and HabilitarGrupos enables the matching group.
 */
#include "masters/ventanas/vendedores_form.h"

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
// The form layout makes the boxes children of the group, so disabling the group disables them too.
QGroupBox *Grupo(const QString &titulo, const QList<QPair<QString, QWidget *>> &cajas, QWidget *padre) {
  auto *g = new QGroupBox(titulo, padre);
  auto *l = new QFormLayout(g);
  for (const auto &[texto, caja] : cajas) l->addRow(texto, caja);
  return g;
}
}  // namespace

TVendedorForm::TVendedorForm(QWidget *parent) : TFormaMantenimiento(QStringLiteral("Vendedores"), parent) {
  Paginas = new QTabWidget(this);
  auto *datos = new QWidget;
  ENOMBRE = new QLineEdit(datos);
  ENOMBRE->setObjectName(QStringLiteral("ENOMBRE"));
  LimitarCaracteres(ENOMBRE, 50);
  EDIRECCION = new QLineEdit(datos);
  EDIRECCION->setObjectName(QStringLiteral("EDIRECCION"));
  LimitarCaracteres(EDIRECCION, 100);
  EPrecioMaximo = CajaCalculadora(datos, QStringLiteral("EPrecioMaximo"));
  EPrecioOferta = CajaCalculadora(datos, QStringLiteral("EPrecioOferta"));
  EPrecioMayor = CajaCalculadora(datos, QStringLiteral("EPrecioMayor"));
  EPrecioMinimo = CajaCalculadora(datos, QStringLiteral("EPrecioMinimo"));
  ECobranza = CajaCalculadora(datos, QStringLiteral("ECobranza"));
  EUtilidad = CajaCalculadora(datos, QStringLiteral("EUtilidad"));
  gbPorPrecio = Grupo(QStringLiteral("Comisiones por tipo de precio  ( % )"),
                      {{QStringLiteral("Precio máximo "), EPrecioMaximo},
                       {QStringLiteral("Precio oferta"), EPrecioOferta},
                       {QStringLiteral("Precio mayor"), EPrecioMayor},
                       {QStringLiteral("Precio mínimo"), EPrecioMinimo}},
                      datos);
  gbPorCobranza = Grupo(QStringLiteral("Comisiones por cobranza ( % )"), {{QStringLiteral("% de Comisión"), ECobranza}}, datos);
  gbPorUtilidad = Grupo(QStringLiteral("Comisiones por Utilidad"), {{QStringLiteral("% de Comisión"), EUtilidad}}, datos);
  rbPorPrecio = new QRadioButton(QStringLiteral("Pagar solo comisiones por tipos de precio"), datos);
  rbPorPrecio->setObjectName(QStringLiteral("rbPorPrecio"));
  rbPorUtilidad = new QRadioButton(QStringLiteral("Pagar Solo Comisiones por Utilidad"), datos);
  rbPorUtilidad->setObjectName(QStringLiteral("rbPorUtilidad"));
  // Set in code, this emits no clicked signal, so the constructor calls HabilitarGrupos itself at
  // the end.
  rbPorPrecio->setChecked(true);

  auto *l = new QGridLayout(datos);
  auto *campos = new QFormLayout;
  campos->addRow(QStringLiteral("Nombre"), ENOMBRE);
  campos->addRow(QStringLiteral("Dirección"), EDIRECCION);
  l->addLayout(campos, 0, 0, 1, 2);
  l->addWidget(gbPorPrecio, 1, 0, 2, 1);
  l->addWidget(gbPorCobranza, 1, 1);
  l->addWidget(gbPorUtilidad, 2, 1);
  l->addWidget(rbPorPrecio, 3, 0, 1, 2);
  l->addWidget(rbPorUtilidad, 4, 0, 1, 2);
  l->setRowStretch(5, 1);
  Paginas->addTab(datos, QStringLiteral("Datos Generales"));
  Paginas->addTab(CrearPaginaEstadisticas(), QStringLiteral("Estadisticas"));

  // Obj() can be null while no record is loaded, and the edit is then not stored anywhere.
  connect(ENOMBRE, &QLineEdit::editingFinished, this, [this] { if (Obj()) Obj()->Nombre = ENOMBRE->text(); });
  connect(EDIRECCION, &QLineEdit::editingFinished, this, [this] { if (Obj()) Obj()->Direccion = EDIRECCION->text(); });
  // Pairs each commission box with the field it feeds, so one handler serves all six. A new
  // commission box also needs its line in MostrarCampos and CopiarAlObjeto.
  const QList<QPair<TRxCalcEdit *, double TMntVnd::*>> montos = {
      {EPrecioMaximo, &TMntVnd::CPrecioMaximo}, {EPrecioOferta, &TMntVnd::CPrecioOferta},
      {EPrecioMayor, &TMntVnd::CPrecioMayor},   {EPrecioMinimo, &TMntVnd::CPrecioMinimo},
      {ECobranza, &TMntVnd::CCobranza},         {EUtilidad, &TMntVnd::CUtilidad}};
  // The handler captures the box and the member pointer by value, because this list is gone once
  // the constructor returns.
  for (const auto &[caja, campo] : montos)
    connect(caja, &TCustomNumEdit::Salida, this, [this, caja, campo] { if (Obj()) Obj()->*campo = caja->ValorAlmacenado(); });
  // Both buttons share one slot, which reads the state of rbPorPrecio instead of the sender. It is
  // tied to clicked and not toggled, so loading a record does not run it and zero the boxes.
  connect(rbPorPrecio, &QRadioButton::clicked, this, &TVendedorForm::rbPorPrecioClick);
  connect(rbPorUtilidad, &QRadioButton::clicked, this, &TVendedorForm::rbPorPrecioClick);

  Montar(Paginas);
  // Creation empties the boxes.
  EID->clear();
  ENOMBRE->clear();
  EDIRECCION->clear();
  for (TRxCalcEdit *c : {EPrecioMaximo, EPrecioOferta, EPrecioMayor, EPrecioMinimo, ECobranza, EUtilidad}) c->SetValue(0);
  HabilitarGrupos();
}

QString TVendedorForm::TextoNombre() const { return ENOMBRE->text(); }

// Just one of the two groups is enabled at a time; the collection commission is independent of the
// choice and stays available.
void TVendedorForm::HabilitarGrupos() {
  gbPorPrecio->setEnabled(rbPorPrecio->isChecked());
  gbPorUtilidad->setEnabled(rbPorUtilidad->isChecked());
}

// Changing the scheme sets the boxes of the other one to 0. Choosing profit with price commissions
// of 5, 4, 3 and 2 clears all four, and CopiarAlObjeto later carries the zeros to the object.
// ECobranza keeps its value.
void TVendedorForm::rbPorPrecioClick() {
  if (Obj()) Obj()->ComisionPorPrecio = rbPorPrecio->isChecked();
  HabilitarGrupos();
  if (rbPorPrecio->isChecked()) {
    EUtilidad->SetValue(0);
  } else {
    for (TRxCalcEdit *c : {EPrecioMaximo, EPrecioOferta, EPrecioMayor, EPrecioMinimo}) c->SetValue(0);
  }
}

// Needs a loaded object, as there is no null check. setText does not emit editingFinished, so
// filling the name and address does not write them back.
void TVendedorForm::MostrarCampos() {
  TMntVnd *o = Obj();
  ENOMBRE->setText(o->Nombre);
  EDIRECCION->setText(o->Direccion);
  EPrecioMaximo->SetValue(o->CPrecioMaximo);
  EPrecioOferta->SetValue(o->CPrecioOferta);
  EPrecioMayor->SetValue(o->CPrecioMayor);
  EPrecioMinimo->SetValue(o->CPrecioMinimo);
  ECobranza->SetValue(o->CCobranza);
  EUtilidad->SetValue(o->CUtilidad);
  (o->ComisionPorPrecio ? rbPorPrecio : rbPorUtilidad)->setChecked(true);
  // setChecked does not emit clicked, so the groups have to be brought into line here.
  HabilitarGrupos();
}

// Reads every box directly, so it also picks up a value whose box has not been left yet. Obj()
// must not be null.
void TVendedorForm::CopiarAlObjeto() {
  TMntVnd *o = Obj();
  o->Nombre = ENOMBRE->text();
  o->Direccion = EDIRECCION->text();
  o->CPrecioMaximo = EPrecioMaximo->ValorAlmacenado();
  o->CPrecioOferta = EPrecioOferta->ValorAlmacenado();
  o->CPrecioMayor = EPrecioMayor->ValorAlmacenado();
  o->CPrecioMinimo = EPrecioMinimo->ValorAlmacenado();
  o->CCobranza = ECobranza->ValorAlmacenado();
  o->CUtilidad = EUtilidad->ValorAlmacenado();
  o->ComisionPorPrecio = rbPorPrecio->isChecked();
}

// Qt keeps a child disabled while its parent is, so activating the boxes here does not open those
// in the group that HabilitarGrupos has disabled.
void TVendedorForm::HabilitarEdicion(bool activo) {
  for (QWidget *w : std::initializer_list<QWidget *>{ENOMBRE, EDIRECCION, EPrecioMaximo, EPrecioOferta, EPrecioMayor,
                                                     EPrecioMinimo, ECobranza, EUtilidad})
    w->setEnabled(activo);
}
