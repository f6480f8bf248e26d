/*
 * Edits a provider's general data and shows its balance and statistics. Text boxes are paired with
 * fields of TMntPro in a table, while the numbers and the fiscal type have handlers of their own.
 * Finished edits go straight into the loaded object, and CopiarAlObjeto gathers the boxes again
 * for a save. Debits, credits and balance travel one way only, from the object to the window.
 */
#include "masters/ventanas/proveedores_form.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <cmath>

#include "core/base/mensajes.h"
#include "core/widgets/editores_numericos.h"
#include "masters/ventanas/cuenta_form_comun.h"
#include "masters/ventanas/detbrowse_cuentas.h"

using cuenta_form::Texto;

TProveedorForm::TProveedorForm(QWidget *parent) : TFormaMantenimiento(QStringLiteral("Proveedores"), parent) {
  Paginas = new QTabWidget(this);
  DatosGenerales = new QWidget;
  DatosGenerales->setObjectName(QStringLiteral("DatosGenerales"));
  ENOMBRE = Texto(DatosGenerales, "ENOMBRE", 50);
  ECONTACTO = Texto(DatosGenerales, "ECONTACTO", 50);
  ERIF = Texto(DatosGenerales, "ERIF", 12);
  ENIT = Texto(DatosGenerales, "ENIT", 12);
  EDIRECCION = Texto(DatosGenerales, "EDIRECCION", 100);
  ETELEFONO = Texto(DatosGenerales, "ETELEFONO", 40);
  EFAX = Texto(DatosGenerales, "EFAX", 20);
  ENOTAS = Texto(DatosGenerales, "ENOTAS", 100);
  ELimite = CajaCalculadora(DatosGenerales, QStringLiteral("ELimite"));
  EDC = CajaCalculadora(DatosGenerales, QStringLiteral("EDC"));
  EDC->SetDisplayFormat(QStringLiteral("0"));
  EDC->SetMaxValue(32767);  // what the column holds
  ERetencion = CajaCalculadora(DatosGenerales, QStringLiteral("ERetencion"));
  auto *tipo = new QGroupBox(QStringLiteral("Tipo"), DatosGenerales);
  rgDenominacionFiscal = tipo;
  rgDenominacionFiscal->setObjectName(QStringLiteral("rgDenominacionFiscal"));
  // The two buttons share the group box as parent, which makes them exclusive. Neither has a third
  // state: the window always shows one type or the other.
  rbNacional = new QRadioButton(QStringLiteral("Nacional"), tipo);
  rbNacional->setObjectName(QStringLiteral("rbNacional"));
  rbExtranjero = new QRadioButton(QStringLiteral("Extranjero"), tipo);
  rbExtranjero->setObjectName(QStringLiteral("rbExtranjero"));
  auto *lTipo = new QHBoxLayout(tipo);
  lTipo->addWidget(rbNacional);
  lTipo->addWidget(rbExtranjero);
  // The helper creates the group and its three boxes together; the pointers are kept so that
  // MostrarCampos can fill them.
  const cuenta_form::TMovimientos mov = cuenta_form::CrearMovimientos(DatosGenerales);
  QGroupBox *movimientos = mov.grupo;
  EDebitos = mov.debitos;
  ECreditos = mov.creditos;
  ESaldo = mov.saldo;

  auto *l = new QGridLayout(DatosGenerales);
  auto *campos = new QFormLayout;
  campos->addRow(QStringLiteral("Nombre"), ENOMBRE);
  campos->addRow(QStringLiteral("Contacto"), ECONTACTO);
  cuenta_form::AgregarIdentificacion(campos, DatosGenerales, ERIF, ENIT, EDIRECCION, ETELEFONO, EFAX);
  campos->addRow(QStringLiteral("Notas"), ENOTAS);
  l->addLayout(campos, 0, 0, 1, 2);
  auto *credito = new QFormLayout;
  credito->addRow(QStringLiteral("Limite de crédito"), ELimite);
  credito->addRow(QStringLiteral("Días de crédito"), EDC);
  credito->addRow(QStringLiteral("% Retención"), ERetencion);
  l->addLayout(credito, 1, 0);
  // The balance group spans two rows, beside both the credit terms and the "Tipo" group.
  l->addWidget(movimientos, 1, 1, 2, 1);
  l->addWidget(rgDenominacionFiscal, 2, 0);
  l->setRowStretch(3, 1);
  Paginas->addTab(DatosGenerales, QStringLiteral("&Datos Generales"));
  Paginas->addTab(CrearPaginaEstadisticas(), QStringLiteral("Estadísticas"));

  // Each pair ties a box to the member it edits, so one loop makes all the connections. A new text
  // field needs a line here and also one in MostrarCampos and in CopiarAlObjeto.
  const QList<QPair<QLineEdit *, QString TMntPro::*>> textos = {
      {ENOMBRE, &TMntPro::Nombre},       {ECONTACTO, &TMntPro::Contacto}, {ERIF, &TMntPro::RIF},
      {ENIT, &TMntPro::NIT},             {EDIRECCION, &TMntPro::Direccion}, {ETELEFONO, &TMntPro::Telefono},
      {EFAX, &TMntPro::Fax},             {ENOTAS, &TMntPro::Notas}};
  // The box and the member pointer are captured by value, because the list no longer exists when
  // the signal arrives. An edit with no object loaded is ignored.
  for (const auto &[caja, campo] : textos)
    connect(caja, &QLineEdit::editingFinished, this, [this, caja, campo] { if (Obj()) Obj()->*campo = caja->text(); });
  connect(ELimite, &TCustomNumEdit::Salida, this, [this] { if (Obj()) Obj()->Limite = ELimite->ValorAlmacenado(); });
  connect(ERetencion, &TCustomNumEdit::Salida, this,
          [this] { if (Obj()) Obj()->PorcRetencion = ERetencion->ValorAlmacenado(); });
  // Days have their own handler because they must be cut to a whole number before being stored.
  connect(EDC, &TCustomNumEdit::Salida, this, &TProveedorForm::EDCExit);
  connect(rbNacional, &QRadioButton::clicked, this, &TProveedorForm::rgDenominacionFiscalClick);
  connect(rbExtranjero, &QRadioButton::clicked, this, &TProveedorForm::rgDenominacionFiscalClick);

  Montar(Paginas);
  EID->clear();
  for (QLineEdit *e : {ENOMBRE, ECONTACTO, ERIF, ENIT, EDIRECCION, ETELEFONO, EFAX, ENOTAS}) e->clear();
  for (TRxCalcEdit *c : {ELimite, EDC, ERetencion}) c->SetValue(0);
  // The starting choice is only visual: setChecked does not emit clicked, so nothing is stored.
  rbNacional->setChecked(true);
}

// Hands over a factory rather than an object; each call of it creates a new detail browser for
// providers.
TClaseDetalle TProveedorForm::ClaseDetalle() const {
  return [] { return new TDetBrowse_Provee; };
}

// Stored at once, whichever way the choice was made.
void TProveedorForm::rgDenominacionFiscalClick() {
  if (Obj()) Obj()->DenominacionFiscal = rbExtranjero->isChecked() ? QStringLiteral("ET") : QStringLiteral("NA");
}

// Days are whole: the decimals typed are dropped, not rounded.
void TProveedorForm::EDCExit() {
  if (!Obj()) return;
  // 30.7 typed is stored as 30, and the box is then rewritten to show 30. The upper limit set in
  // the constructor keeps the result within the column.
  Obj()->DiasCredito = int(std::trunc(EDC->ValorAlmacenado()));
  // The box is rewritten only when decimals were dropped, so a whole number is left alone.
  if (EDC->ValorAlmacenado() != Obj()->DiasCredito) EDC->SetValue(Obj()->DiasCredito);
}

// Needs a loaded object. Any fiscal type other than "ET" appears as "Nacional", but the object
// keeps its own value, since checking a button from code does not run the click handler.
void TProveedorForm::MostrarCampos() {
  TMntPro *o = Obj();
  EID->setText(o->Id());
  ENOMBRE->setText(o->Nombre);
  ECONTACTO->setText(o->Contacto);
  ERIF->setText(o->RIF);
  ENIT->setText(o->NIT);
  EDIRECCION->setText(o->Direccion);
  ETELEFONO->setText(o->Telefono);
  EFAX->setText(o->Fax);
  ENOTAS->setText(o->Notas);
  ELimite->SetValue(o->Limite);
  EDC->SetValue(o->DiasCredito);
  ERetencion->SetValue(o->PorcRetencion);
  (o->DenominacionFiscal == QLatin1String("ET") ? rbExtranjero : rbNacional)->setChecked(true);
  cuenta_form::MostrarMovimientos(EDebitos, ECreditos, ESaldo, o->Debitos, o->Creditos, o->Saldo);
}

// "Tipo" is not read back: only a click stores it, so that a stored class other than "NA" or
// "ET" survives a save that did not touch it.
void TProveedorForm::CopiarAlObjeto() {
  TMntPro *o = Obj();
  o->Nombre = ENOMBRE->text();
  o->Contacto = ECONTACTO->text();
  o->RIF = ERIF->text();
  o->NIT = ENIT->text();
  o->Direccion = EDIRECCION->text();
  o->Telefono = ETELEFONO->text();
  o->Fax = EFAX->text();
  o->Notas = ENOTAS->text();
  o->Limite = ELimite->ValorAlmacenado();
  // Goes through the same cut as leaving the box, because a save can come while the days are still
  // being typed: 15.9 is saved as 15 and not as 16.
  EDCExit();
  o->PorcRetencion = ERetencion->ValorAlmacenado();
}

// The "Tipo" buttons are not in the list and keep their state. A click on them with no object
// loaded stores nothing.
void TProveedorForm::HabilitarEdicion(bool activo) {
  for (QWidget *w : std::initializer_list<QWidget *>{ENOMBRE, ECONTACTO, ERIF, ENIT, EDIRECCION, ETELEFONO, EFAX,
                                                     ELimite, EDC, ERetencion, EDebitos, ECreditos, ESaldo, ENOTAS})
    w->setEnabled(activo);
}
