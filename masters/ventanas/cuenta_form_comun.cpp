/*
 * Builds the widgets that account windows place in their forms: named boxes with a length limit, a
 * group of three amounts that cannot be edited, and the identification rows. Nothing is kept
 * between calls, so the caller holds on to the pointers it needs.
 */
#include "masters/ventanas/cuenta_form_comun.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/base/mensajes.h"
#include "core/widgets/largo_caja.h"

namespace cuenta_form {

QLineEdit *Texto(QWidget *padre, const char *nombre, int largo) {
  auto *e = new QLineEdit(padre);
  e->setObjectName(QString::fromLatin1(nombre));
  LimitarCaracteres(e, largo);
  return e;
}

namespace {
// The balances are computed from the account rows: shown, never typed.
QLineEdit *Movimiento(QWidget *padre, const char *nombre) {
  auto *e = new QLineEdit(padre);
  e->setObjectName(QString::fromLatin1(nombre));
  e->setReadOnly(true);
  // Read-only alone would still let Tab stop here; without focus the keyboard passes these boxes
  // by.
  e->setFocusPolicy(Qt::NoFocus);
  e->setAlignment(Qt::AlignRight);
  return e;
}
}  // namespace

// The three boxes are children of the group, so they live and die with it; the returned struct
// only points at them.
TMovimientos CrearMovimientos(QWidget *padre) {
  TMovimientos m;
  m.grupo = new QGroupBox(QStringLiteral("Movimientos"), padre);
  m.debitos = Movimiento(m.grupo, "EDebitos");
  m.creditos = Movimiento(m.grupo, "ECreditos");
  m.saldo = Movimiento(m.grupo, "ESaldo");
  auto *f = new QFormLayout(m.grupo);
  f->addRow(QStringLiteral("Débitos"), m.debitos);
  f->addRow(QStringLiteral("Créditos"), m.creditos);
  f->addRow(QStringLiteral("Saldo"), m.saldo);
  return m;
}

// Each amount is shown as given: s is not worked out from d and c, so the caller must pass figures
// that agree.
void MostrarMovimientos(QLineEdit *debitos, QLineEdit *creditos, QLineEdit *saldo, double d, double c, double s) {
  debitos->setText(FormatearMensaje(QStringLiteral("%n"), {d}));
  creditos->setText(FormatearMensaje(QStringLiteral("%n"), {c}));
  saldo->setText(FormatearMensaje(QStringLiteral("%n"), {s}));
}

void AgregarIdentificacion(QFormLayout *campos, QWidget *padre, QLineEdit *rif, QLineEdit *nit, QLineEdit *direccion,
                           QLineEdit *telefono, QLineEdit *fax) {
  // This inner layout has no parent until addRow takes it over.
  auto *ids = new QHBoxLayout;
  ids->addWidget(rif);
  ids->addWidget(new QLabel(QStringLiteral("N.I.T."), padre));
  ids->addWidget(nit);
  campos->addRow(QStringLiteral("R.I.F."), ids);
  campos->addRow(QStringLiteral("Dirección"), direccion);
  auto *tels = new QHBoxLayout;
  // Stretch 2 against 1 gives the telephone about twice the width of the fax.
  tels->addWidget(telefono, 2);
  tels->addWidget(new QLabel(QStringLiteral("Fax"), padre));
  tels->addWidget(fax, 1);
  campos->addRow(QStringLiteral("Teléfono"), tels);
}

}  // namespace cuenta_form
