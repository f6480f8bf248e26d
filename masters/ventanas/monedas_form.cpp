/*
 * Edits one currency and lets the operator make it the main one. The constructor builds the fields
 * and connects them so that finished edits go into the loaded object; MostrarCampos fills the
 * window from that object and CopiarAlObjeto reads the fields back. The expiry check box, the two
 * radio buttons and the day count together stand for a single number, DiasCaducidad.
 * PredeterminarBtnClick marks the object as main and goes through the same RegistrarBtnClick as an
 * ordinary save.
 */
#include "masters/ventanas/monedas_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "core/widgets/editores_numericos.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/widgets/largo_caja.h"

TMonedasForm::TMonedasForm(QWidget *parent) : TFormaMantenimiento(QStringLiteral("Monedas"), parent) {
  AyudaBtn->setText(QStringLiteral("&Ayuda"));
  auto *datos = new QWidget(this);
  ENombre = new QLineEdit(datos);
  ENombre->setObjectName(QStringLiteral("ENombre"));
  LimitarCaracteres(ENombre, 20);
  ENotas = new QLineEdit(datos);
  ENotas->setObjectName(QStringLiteral("ENotas"));
  LimitarCaracteres(ENotas, 100);
  EFactorCambio = CajaCalculadora(datos, QStringLiteral("EFactorCambio"));
  chAvisarCaducidad = new QCheckBox(QStringLiteral("Advertir vencimiento del factor de cambio"), datos);
  chAvisarCaducidad->setObjectName(QStringLiteral("chAvisarCaducidad"));
  rbCaducaDiariamente = new QRadioButton(QStringLiteral("Avisar diariamente"), datos);
  rbCaducaDiariamente->setObjectName(QStringLiteral("rbCaducaDiariamente"));
  // Both radio buttons are children of datos, so Qt keeps them exclusive: checking one unchecks
  // the other.
  rbCaducaCada = new QRadioButton(QStringLiteral("Avisar cada"), datos);
  rbCaducaCada->setObjectName(QStringLiteral("rbCaducaCada"));
  seDiasCaducidad = new QSpinBox(datos);
  seDiasCaducidad->setObjectName(QStringLiteral("seDiasCaducidad"));
  seDiasCaducidad->setRange(1, 365);
  PredeterminarBtn = new QPushButton(QStringLiteral("Predeterminar como Moneda Local"), datos);
  PredeterminarBtn->setObjectName(QStringLiteral("PredeterminarBtn"));
  // The Tab key skips this button and Enter does not trigger it by default, so the main currency
  // is not changed by accident while filling in the fields.
  PredeterminarBtn->setFocusPolicy(Qt::ClickFocus);
  PredeterminarBtn->setAutoDefault(false);

  auto *l = new QGridLayout(datos);
  auto *campos = new QFormLayout;
  campos->addRow(QStringLiteral("Nombre"), ENombre);
  campos->addRow(QStringLiteral("Notas"), ENotas);
  campos->addRow(QStringLiteral("Factor de Cambio"), EFactorCambio);
  l->addLayout(campos, 0, 0, 1, 2);
  l->addWidget(chAvisarCaducidad, 1, 0, 1, 2);
  l->addWidget(rbCaducaDiariamente, 2, 0, 1, 2);
  auto *cada = new QHBoxLayout;
  cada->addWidget(rbCaducaCada);
  cada->addWidget(seDiasCaducidad);
  cada->addWidget(new QLabel(QStringLiteral("Días"), datos));
  cada->addStretch();
  l->addLayout(cada, 3, 0, 1, 2);
  l->addWidget(PredeterminarBtn, 4, 0, 1, 2, Qt::AlignLeft);

  // With no object loaded the edit stays in the box only. Filling the boxes with setText does not
  // emit editingFinished, so MostrarCampos does not write back through here.
  connect(ENombre, &QLineEdit::editingFinished, this, [this] { if (Obj()) Obj()->Nombre = ENombre->text(); });
  connect(ENotas, &QLineEdit::editingFinished, this, [this] { if (Obj()) Obj()->Notas = ENotas->text(); });
  connect(EFactorCambio, &TCustomNumEdit::Salida, this,
          [this] { if (Obj()) Obj()->FactorCambio = EFactorCambio->ValorAlmacenado(); });
  // The clicked signal answers the operator, not setChecked, so code that sets these controls must
  // also set the enabled states itself.
  connect(chAvisarCaducidad, &QCheckBox::clicked, this, &TMonedasForm::chAvisarCaducidadClick);
  connect(rbCaducaCada, &QRadioButton::clicked, this, &TMonedasForm::rbCaducaCadaClick);
  connect(rbCaducaDiariamente, &QRadioButton::clicked, this, &TMonedasForm::rbCaducaDiariamenteClick);
  connect(PredeterminarBtn, &QPushButton::clicked, this, &TMonedasForm::PredeterminarBtnClick);

  Montar(datos, {QStringLiteral("Ingrese el código o Presione la tecla"), QStringLiteral("[F12] para buscar por Nombre.")});
  Vaciar();
  // The size is frozen last, once the fields are in place, so that the hint takes them into
  // account.
  setFixedSize(sizeHint().expandedTo(minimumSize()));
}

// The window starts from an empty currency warned daily.
void TMonedasForm::Vaciar() {
  EID->clear();
  ENombre->clear();
  ENotas->clear();
  EFactorCambio->SetValue(1.0);
  chAvisarCaducidad->setChecked(true);
  rbCaducaDiariamente->setChecked(true);
  rbCaducaCada->setEnabled(true);
  seDiasCaducidad->setEnabled(false);
}

QString TMonedasForm::TextoNombre() const { return ENombre->text(); }

void TMonedasForm::chAvisarCaducidadClick() {
  // Only the enabled state changes: the chosen radio button stays checked, and ticking the box
  // again brings the same choice back.
  rbCaducaDiariamente->setEnabled(chAvisarCaducidad->isChecked());
  rbCaducaCada->setEnabled(chAvisarCaducidad->isChecked());
}

void TMonedasForm::rbCaducaCadaClick() { seDiasCaducidad->setEnabled(true); }
void TMonedasForm::rbCaducaDiariamenteClick() { seDiasCaducidad->setEnabled(false); }

void TMonedasForm::MostrarCampos() {
  TMntMnd *o = Obj();
  EID->setText(o->Id());
  ENombre->setText(o->Nombre);
  ENotas->setText(o->Notas);
  EFactorCambio->SetValue(o->FactorCambio);
  // Below 1 there is no warning, 1 means daily and a larger number is the interval: 0 clears the
  // check box, 1 selects the daily button, 30 selects "Avisar cada" with 30 in the day count.
  if (o->DiasCaducidad < 1) {
    chAvisarCaducidad->setChecked(false);
    // Called by hand because setChecked does not emit clicked.
    chAvisarCaducidadClick();
  } else {
    chAvisarCaducidad->setChecked(true);
    chAvisarCaducidadClick();
    if (o->DiasCaducidad == 1) {
      rbCaducaDiariamente->setChecked(true);
    } else {
      rbCaducaCada->setChecked(true);
      seDiasCaducidad->setValue(o->DiasCaducidad);
      seDiasCaducidad->setEnabled(true);
    }
  }
  if (o->MonedaPrincipal()) {
    // The main currency is worth 1.0 of itself and never expires; it cannot be deleted.
    EFactorCambio->SetValue(1.0);
    // These limits must follow the general filling above, which enables the radio buttons whenever
    // DiasCaducidad is 1 or more. The object itself is not changed here; CopiarAlObjeto later
    // takes the 1.0 and the unticked box, which gives DiasCaducidad 0.
    EFactorCambio->setEnabled(false);
    chAvisarCaducidad->setChecked(false);
    chAvisarCaducidad->setEnabled(false);
    rbCaducaDiariamente->setEnabled(false);
    rbCaducaCada->setEnabled(false);
    seDiasCaducidad->setEnabled(false);
    EliminarBtn->setEnabled(false);
  } else {
    // Undoes the lock left by a main currency shown earlier in the same window.
    chAvisarCaducidad->setEnabled(true);
  }
}

// Needs a loaded object, as MostrarCampos and CopiarAlObjeto do: none of them tests Obj() for
// null.
bool TMonedasForm::DerechosAlMostrar() const { return !Obj()->MonedaPrincipal(); }

// Reads every field again, since a save can be asked for while a box still has the focus and has
// not reported its edit.
void TMonedasForm::CopiarAlObjeto() {
  TMntMnd *o = Obj();
  o->Nombre = ENombre->text();
  o->Notas = ENotas->text();
  o->FactorCambio = EFactorCambio->ValorAlmacenado();
  // The check box is tested first because a radio button remains checked even when the warning is
  // off. Off gives 0, daily gives 1, and "Avisar cada" with 15 gives 15.
  if (!chAvisarCaducidad->isChecked()) o->DiasCaducidad = 0;
  else if (rbCaducaDiariamente->isChecked()) o->DiasCaducidad = 1;
  else o->DiasCaducidad = seDiasCaducidad->value();
}

void TMonedasForm::HabilitarEdicion(bool activo) {
  // The radio buttons and the day count are left out: they depend on the check box and are handled
  // by its click and by MostrarCampos.
  for (QWidget *w : std::initializer_list<QWidget *>{ENombre, ENotas, EFactorCambio, chAvisarCaducidad})
    w->setEnabled(activo);
  // This also enables the delete button, so the restrictions of the main currency hold only if
  // MostrarCampos runs afterwards.
  if (activo) {
    EliminarBtn->setEnabled(true);
    RegistrarBtn->setEnabled(true);
  }
}

void TMonedasForm::PredeterminarBtnClick() {
  if (!Obj()) return;
  if (CajaMensaje(1125, plat::Icon::Warning, {plat::Button::Yes, plat::Button::No}, plat::Button::Yes) !=
      plat::Button::Yes)
    return;
  // The mark is set before RegistrarBtnClick so that it is part of what gets saved.
  Obj()->SetMonedaPrincipal(true);
  // A request that did not save must not ride along with the next F9.
  if (!RegistrarBtnClick()) Obj()->SetMonedaPrincipal(false);
}
