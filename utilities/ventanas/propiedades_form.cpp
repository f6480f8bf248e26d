/*
 * Shows the general settings kept in the control file as a tabbed dialog and writes them back when
 * the user accepts. The constructor loads the settings into `propiedades_` and fills the widgets
 * from them; `Leer` goes the other way, laying what the widgets hold over a copy of that loaded
 * state. `accept` saves that result, and cancelling saves nothing. Widgets and settings are paired
 * by position, so both directions must walk them in the same order.
 */
#include "utilities/ventanas/propiedades_form.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/widgets/cajas.h"
#include "core/widgets/largo_caja.h"

namespace {
// Each title labels the company value at the same index, so the order here is the order in which
// the values are stored.
const char *const kTitulosEmpresa[] = {"Nombre", "R.I.F.", "N.I.T.", "Dirección", "Teléfonos", "Fax"};
}

TPropiedadesForm::TPropiedadesForm(QString control, QWidget *padre) : QDialog(padre), control_(std::move(control)) {
  // Reads through `control_`, since the parameter `control` has already been moved from.
  propiedades_.Cargar(control_);
  setWindowTitle(QStringLiteral("Propiedades generales"));
  auto *capa = new QVBoxLayout(this);
  auto *paginas = new QTabWidget(this);
  capa->addWidget(paginas);

  auto *empresa = new QWidget(paginas);
  auto *fe = new QFormLayout(empresa);
  for (int i = 0; i < 6; ++i) {
    auto *e = new QLineEdit(propiedades_.Empresa.value(i), empresa);
    LimitarCaracteres(e, 120);
    e->setObjectName(QStringLiteral("EEmpresa%1").arg(i));
    fe->addRow(QString::fromUtf8(kTitulosEmpresa[i]), e);
    EEmpresa << e;
  }
  paginas->addTab(empresa, QStringLiteral("Empresa"));

  auto *impuestos = new QWidget(paginas);
  auto *gi = new QGridLayout(impuestos);
  gi->addWidget(new QLabel(QStringLiteral("Impuesto (%)"), impuestos), 0, 0);
  EImpuesto = new QLineEdit(propiedades_.Impuesto, impuestos);
  EImpuesto->setObjectName(QStringLiteral("EImpuesto"));
  // A rate from 0 to 100, with "." for the decimals as every number of the program.
  EImpuesto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}(\\.\\d{0,4})?")), EImpuesto));
  gi->addWidget(EImpuesto, 0, 1);
  gi->addWidget(new QLabel(QStringLiteral("Descuentos en facturas"), impuestos), 1, 0, 1, 3);
  gi->addWidget(new QLabel(QStringLiteral("Monto mínimo"), impuestos), 2, 1);
  gi->addWidget(new QLabel(QStringLiteral("Descuento (%)"), impuestos), 2, 2);
  for (int i = 0; i < 3; ++i) {
    gi->addWidget(new QLabel(QStringLiteral("Rango %1").arg(i + 1), impuestos), 3 + i, 0);
    EMinimo[i] = new QLineEdit(propiedades_.Rangos[i].minimo, impuestos);
    EPorcentaje[i] = new QLineEdit(propiedades_.Rangos[i].porcentaje, impuestos);
    gi->addWidget(EMinimo[i], 3 + i, 1);
    gi->addWidget(EPorcentaje[i], 3 + i, 2);
  }
  gi->setRowStretch(6, 1);
  paginas->addTab(impuestos, QStringLiteral("Impuesto y descuentos"));

  auto *copias = new QWidget(paginas);
  auto *fc = new QFormLayout(copias);
  for (const TCopiasDocumento &c : propiedades_.Copias) {
    auto *s = new QSpinBox(copias);
    s->setRange(1, 99);
    // Text that is no number converts to 0, so "", "abc", "0" and "150" all show as 1, and
    // accepting then stores that 1.
    s->setValue(c.valor.toInt() >= 1 && c.valor.toInt() <= 99 ? c.valor.toInt() : 1);
    fc->addRow(c.titulo, s);
    ECopias << s;
  }
  paginas->addTab(copias, QStringLiteral("Copias"));

  auto *emulaciones = new QWidget(paginas);
  auto *ve = new QVBoxLayout(emulaciones);
  ve->addWidget(new QLabel(QStringLiteral("Emulaciones de impresión en modo texto que se ofrecen"), emulaciones));
  LEmulaciones = new QListWidget(emulaciones);
  // The emulations on offer come first, in their stored order, then the defined ones not among
  // them. With B offered and A, B, C defined, the list reads B, A, C with only B checked.
  QStringList nombres = propiedades_.Emulaciones;
  for (const QString &e : propiedades_.EmulacionesDefinidas)
    if (!nombres.contains(e)) nombres << e;
  for (const QString &e : nombres) {
    auto *item = new QListWidgetItem(e, LEmulaciones);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(propiedades_.Emulaciones.contains(e) ? Qt::Checked : Qt::Unchecked);
  }
  ve->addWidget(LEmulaciones);
  paginas->addTab(emulaciones, QStringLiteral("Emulaciones"));

  auto *botones = new QDialogButtonBox(this);
  botones->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole)->setDefault(true);
  botones->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
  // `accept` is virtual, so this connection reaches the override below and saves before closing.
  connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
  capa->addWidget(botones);
  resize(480, 380);
}

TPropiedadesGenerales TPropiedadesForm::Leer() const {
  // Starting from the loaded copy keeps what the dialog does not edit, such as the titles of the
  // copies.
  TPropiedadesGenerales p = propiedades_;
  p.Empresa.clear();
  for (const QLineEdit *e : EEmpresa) p.Empresa << e->text();
  p.Impuesto = EImpuesto->text();
  for (int i = 0; i < 3; ++i) p.Rangos[i] = {EMinimo[i]->text(), EPorcentaje[i]->text()};
  for (int i = 0; i < p.Copias.size() && i < ECopias.size(); ++i) p.Copias[i].valor = QString::number(ECopias.at(i)->value());
  p.Emulaciones.clear();
  // List order becomes the stored order: checking A in the list B, A, C gives B, A.
  for (int i = 0; i < LEmulaciones->count(); ++i)
    if (LEmulaciones->item(i)->checkState() == Qt::Checked) p.Emulaciones << LEmulaciones->item(i)->text();
  return p;
}

// Closes the dialog only once saving has succeeded; on an ETarsel it shows the error and stays
// open with the user's entries intact.
void TPropiedadesForm::accept() {
  try {
    Leer().Grabar(control_);
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return;
  }
  QDialog::accept();
}
