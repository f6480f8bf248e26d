/*
 * Offers up to five warehouses as radio buttons and gives back the number of the one checked. Each
 * fill rebuilds the items from nothing, so a preselection has to come after it. Button ids start
 * at 0 and warehouses at 1, and preselection, result and digit keys all convert between the two.
 */
#include "masters/ventanas/deposito.h"

#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/widgets/cajas.h"
#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/formato_numerico.h"
#include "core/base/numeros.h"

TSeleccionarDepositoForm::TSeleccionarDepositoForm(QWidget *owner) : QDialog(owner) {
  setWindowTitle(QString::fromUtf8("Seleccionar Depósito"));
  rgDepositos = new QGroupBox(this);
  rgDepositos->setLayout(new QVBoxLayout);
  grupo_ = new QButtonGroup(this);
  SeleccionarBtn = new QPushButton(QStringLiteral("Seleccionar"), this);
  // Being the default button, it answers Enter while a radio button has the focus.
  SeleccionarBtn->setDefault(true);
  connect(SeleccionarBtn, &QPushButton::clicked, this, &QDialog::accept);
  auto *v = new QVBoxLayout(this);
  v->addWidget(rgDepositos);
  auto *fila = new QHBoxLayout;
  fila->addStretch();
  fila->addWidget(SeleccionarBtn);
  fila->addStretch();
  v->addLayout(fila);
  setMinimumWidth(360);
}

QString TSeleccionarDepositoForm::NombreDeposito(int n) {
  const QString nombre = LeerIni(Contexto().ArchivoControl(), QStringLiteral("DefDep"), QString::number(n));
  return nombre.isEmpty() ? QStringLiteral("<no definido>") : nombre;
}

// buttons() returns a list of its own, so removing from the group does not disturb the loop. The
// group must end up empty because Agregar numbers new items by its size.
void TSeleccionarDepositoForm::Limpiar() {
  for (QAbstractButton *b : grupo_->buttons()) {
    grupo_->removeButton(b);
    delete b;
  }
}

void TSeleccionarDepositoForm::Agregar(const QString &texto) {
  auto *b = new QRadioButton(texto, rgDepositos);
  // The id is the count before adding: the third item gets id 2 and stands for warehouse 3.
  grupo_->addButton(b, grupo_->buttons().size());
  rgDepositos->layout()->addWidget(b);
}

void TSeleccionarDepositoForm::LlenarConExistencias(const std::array<double, 6> &existencias, int cuantos) {
  Limpiar();
  // A trouble while filling keeps what was added so far, and is told.
  try {
    // The limit of 5 keeps the index inside the array of six, even if `cuantos` is 8. Name and
    // amount go in a single arg() call, so a "%3" inside a name is not taken for the amount's
    // place.
    for (int n = 1; n <= cuantos && n <= 5; ++n)
      Agregar(QStringLiteral("&%1    %2  ,Existencia: %3").arg(n).arg(NombreDeposito(n), MontoConMiles(existencias[n])));
  } catch (const std::exception &e) {
    MostrarFalla(e);
  }
}

void TSeleccionarDepositoForm::LlenarDepositos() {
  Limpiar();
  try {
    for (int n = 1; n <= 5; ++n) Agregar(QStringLiteral("&%1    %2").arg(n).arg(NombreDeposito(n)));
  } catch (const std::exception &e) {
    MostrarFalla(e);
  }
}

// A number without an item, such as 0 or 9, falls back to the first one; with no items nothing
// happens.
void TSeleccionarDepositoForm::PreseleccionarDeposito(int n) {
  QAbstractButton *b = grupo_->button(n - 1);
  if (b == nullptr) b = grupo_->button(0);
  if (b != nullptr) b->setChecked(true);
}

// checkedId() is -1 when nothing is checked, which becomes 0; id 2 becomes warehouse 3.
int TSeleccionarDepositoForm::DepositoSeleccionado() const { return grupo_->checkedId() + 1; }

QStringList TSeleccionarDepositoForm::Elementos() const {
  QStringList textos;
  for (QAbstractButton *b : grupo_->buttons()) textos << b->text();
  return textos;
}

void TSeleccionarDepositoForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // The selected warehouse keeps the focus, so the arrows move from it and Enter takes it.
  QAbstractButton *b = grupo_->checkedButton();
  // With nothing checked the first item gets the focus but not the check, so the result is still
  // 0.
  if (b == nullptr) b = grupo_->button(0);
  if (b != nullptr) b->setFocus();
}

void TSeleccionarDepositoForm::keyPressEvent(QKeyEvent *e) {
  // The item's digit selects it, as its accelerator does.
  const int n = e->key() - Qt::Key_0;
  // A digit without an item, such as 4 when three were filled, goes on to QDialog like the other
  // keys, which also keeps Enter and Escape working.
  if (e->modifiers() == Qt::NoModifier && n >= 1 && n <= 5 && grupo_->button(n - 1) != nullptr) {
    grupo_->button(n - 1)->setChecked(true);
    grupo_->button(n - 1)->setFocus();
    return;
  }
  QDialog::keyPressEvent(e);
}
