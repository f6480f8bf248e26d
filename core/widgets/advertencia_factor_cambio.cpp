/*
 * Warns that a currency's exchange factor has expired and writes the factor the user accepts back
 * to the currency's row. VerificarFactorCambio decides from the days of validity and the date of
 * change whether to ask, fills the dialog and runs it modally. The dialog watches its children's
 * keys, so Enter walks through the controls instead of closing it. Its accept() evaluates the
 * factor box before closing, and the caller then reads the stored result and posts the row.
 */
#include "core/widgets/advertencia_factor_cambio.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/widgets/largo_caja.h"
#include "core/base/tablas.h"
#include "platform/clock.h"

TAdvertenciaFactorCambio::TAdvertenciaFactorCambio(QWidget *owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Advertencia Factor Cambio"));
  auto *v = new QVBoxLayout(this);
  auto *texto = new QLabel(QString::fromUtf8("Ha vencido el valor de la moneda utilizada por este producto. Por favor "
                                             "actualice el factor de cambio para el mismo."),
                           this);
  texto->setWordWrap(true);
  v->addWidget(texto);
  auto *g = new QGridLayout;
  g->addWidget(new QLabel(QStringLiteral("Nombre"), this), 0, 0);
  ENombre = new QLineEdit(this);
  ENombre->setReadOnly(true);
  LimitarCaracteres(ENombre, 20);
  ENombre->setFocusPolicy(Qt::ClickFocus);  // skipped by Tab
  g->addWidget(ENombre, 0, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Factor de Cambio"), this), 1, 0);
  EFactorCambio = new TRxCalcEdit(this);
  g->addWidget(EFactorCambio, 1, 1);
  lbMonedaLocal = new QLabel(QString::fromUtf8("Bolívares"), this);
  g->addWidget(lbMonedaLocal, 1, 2);
  v->addLayout(g);
  auto *h = new QHBoxLayout;
  h->addStretch();
  AceptarBtn = new QPushButton(QStringLiteral("Aceptar"), this);
  CancelarBtn = new QPushButton(QStringLiteral("Cancelar"), this);
  // QDialog makes its buttons auto-default, so Enter could press one of them; here eventFilter
  // turns Enter into a focus move.
  AceptarBtn->setAutoDefault(false);
  CancelarBtn->setAutoDefault(false);
  h->addWidget(AceptarBtn);
  h->addWidget(CancelarBtn);
  v->addLayout(h);
  connect(AceptarBtn, &QPushButton::clicked, this, &TAdvertenciaFactorCambio::accept);
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
  // The form sees the keys first.
  for (QWidget *w : findChildren<QWidget *>()) w->installEventFilter(this);
}

void TAdvertenciaFactorCambio::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // The centre of the dialog's own rectangle is subtracted from the screen's: with 1920x1040
  // available at the origin and a 400x200 dialog, (959,519) - (199,99) puts its corner at
  // (760,420).
  if (const QScreen *s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
  EFactorCambio->setFocus();
}

bool TAdvertenciaFactorCambio::eventFilter(QObject *o, QEvent *e) {
  if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
  auto *k = static_cast<QKeyEvent *>(e);
  const bool enCaja = o == EFactorCambio;
  if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
    // Returning false lets the key travel on to the box, whose open calculator closes with the
    // result.
    if (enCaja && EFactorCambio->CalculadoraAbierta()) return false;  // the calculator takes it
    // The key is consumed after moving the focus, so neither the control nor the dialog acts on
    // it.
    focusNextChild();
    return true;
  }
  if (k->key() == Qt::Key_Escape) {
    // Esc cancels the warning even with the calculator open; the calculator goes with it.
    EFactorCambio->CerrarCalculadora(false);
    reject();
    return true;
  }
  if (k->key() == Qt::Key_F12 && enCaja) {
    EFactorCambio->AbrirCalculadora();
    return true;
  }
  return false;
}

void TAdvertenciaFactorCambio::accept() {
  // A factor that does not evaluate keeps the dialog open on the box.
  try {
    // Called for its evaluation: an expression such as 4*1.5 becomes 6 here, and EAbort means it
    // has no value.
    EFactorCambio->Value();
  } catch (const EAbort &) {
    return;
  }
  QDialog::accept();
}

bool VerificarFactorCambio(plat::Table *moneda) {
  if (!moneda) return true;
  // A currency with fewer than one day of validity does not expire.
  if (moneda->field(QString::fromUtf8("Días caducidad")).asInteger() < 1) return true;
  const QDate proximo = moneda->field(QStringLiteral("Proximo cambio")).asDate();
  // The factor expires at 00:00 of its date: at 09:30 on the 14th, a date of the 14th asks and one
  // of the 15th does not. A row without a valid date counts as expired.
  if (proximo.isValid() && plat::Now() < proximo.startOfDay()) return true;
  const QString nombre = moneda->field(QStringLiteral("Nombre")).asString();
  TAdvertenciaFactorCambio d(QApplication::activeWindow());
  d.ENombre->setText(nombre);
  d.EFactorCambio->SetValue(moneda->field(QStringLiteral("Factor cambio")).asFloat());
  if (d.exec() != QDialog::Accepted) return true;
  // accept() has already evaluated the box, so the stored value is the accepted one.
  const double factor = d.EFactorCambio->ValorAlmacenado();
  // The row goes into edit after the dialog closes, so it is not held while the user thinks.
  if (!EditarRegistro(*moneda)) {
    MostrarMensajeFmt(1114, {nombre});
    return false;
  }
  moneda->field(QStringLiteral("Factor cambio")).setFloat(factor);
  const qint64 dias = moneda->field(QString::fromUtf8("Días caducidad")).asInteger();
  // Counted from today, not from the expired date: 7 days accepted on the 14th give the 21st.
  moneda->field(QStringLiteral("Proximo cambio")).setDate(plat::Now().addDays(dias).date());
  if (!GrabarRegistro(*moneda)) MostrarMensajeFmt(1114, {nombre});
  return false;
}
