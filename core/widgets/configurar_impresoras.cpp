/*
 * Lets the user pick a printer, a paper and an orientation in a modal dialog, and stores the
 * choice in the run's context only if it is accepted. The constructor builds the controls and then
 * fills them in a needed order: printer list, selected printer, that printer's papers,
 * orientation. The paper list depends on the selected printer, so it is rebuilt whenever that
 * changes. The getters read the controls directly, with no second copy of the choice to keep in
 * step.
 */
#include "core/widgets/configurar_impresoras.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/widgets/impresoras.h"

TConfigurarImpresorasForm::TConfigurarImpresorasForm(const TImpresoraActual &actual, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ConfigurarImpresoras"));
  setWindowTitle(QStringLiteral("Configurar Impresoras"));

  auto *grupoImpresora = new QGroupBox(QStringLiteral("Impresora"), this);
  cbImpresora = new QComboBox(grupoImpresora);
  cbImpresora->setObjectName(QStringLiteral("cbImpresora"));
  cbImpresora->setMinimumWidth(260);
  auto *formaImpresora = new QFormLayout(grupoImpresora);
  formaImpresora->addRow(QStringLiteral("&Nombre:"), cbImpresora);

  auto *grupoPapel = new QGroupBox(QStringLiteral("Papel"), this);
  cbPapel = new QComboBox(grupoPapel);
  cbPapel->setObjectName(QStringLiteral("cbPapel"));
  auto *formaPapel = new QFormLayout(grupoPapel);
  formaPapel->addRow(QStringLiteral("&Tamaño:"), cbPapel);

  auto *grupoOrientacion = new QGroupBox(QStringLiteral("Orientación"), this);
  rbVertical = new QRadioButton(QStringLiteral("&Vertical"), grupoOrientacion);
  rbHorizontal = new QRadioButton(QStringLiteral("&Horizontal"), grupoOrientacion);
  auto *filaOrientacion = new QVBoxLayout(grupoOrientacion);
  filaOrientacion->addWidget(rbVertical);
  filaOrientacion->addWidget(rbHorizontal);

  auto *botones = new QDialogButtonBox(this);
  botones->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole)->setDefault(true);
  botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
  connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto *abajo = new QHBoxLayout;
  abajo->addWidget(grupoPapel, 1);
  abajo->addWidget(grupoOrientacion);
  auto *v = new QVBoxLayout(this);
  v->addWidget(grupoImpresora);
  v->addLayout(abajo);
  v->addWidget(botones);
  // Ties the dialog to its layout's size hint, so the user cannot resize it.
  v->setSizeConstraint(QLayout::SetFixedSize);

  TSistemaImpresoras &sistema = SistemaImpresoras();
  cbImpresora->addItems(sistema.Impresoras());
  // A name that is not listed falls back to the default printer: with "Oficina" and "Caja" listed
  // and "Caja" the default, an empty name selects "Caja". The qMax below covers a default that is
  // itself not listed, taking the first entry.
  const QString nombre = cbImpresora->findText(actual.Nombre) >= 0 ? actual.Nombre : sistema.Predeterminada();
  cbImpresora->setCurrentIndex(qMax(0, cbImpresora->findText(nombre)));
  const QPageSize papel = actual.Papel.value<QPageSize>();
  // Reads the selected printer, so the index must be set before this. With no valid paper stored,
  // the printer's own default is preselected.
  LlenarPapeles(papel.isValid() ? papel : QPrinterInfo::printerInfo(Impresora()).defaultPageSize());
  (actual.Horizontal ? rbHorizontal : rbVertical)->setChecked(true);
  // Connected after the first fill, so the selection above does not trigger a refill. Papel() is
  // read before the list is cleared, which keeps the chosen paper if the new printer has it too.
  connect(cbImpresora, &QComboBox::currentIndexChanged, this, [this] { LlenarPapeles(Papel()); });
}

// The papers the chosen printer takes; a printer that names none (or a printer list of a test)
// gets the usual office sizes.
void TConfigurarImpresorasForm::LlenarPapeles(const QPageSize &actual) {
  cbPapel->clear();
  QList<QPageSize> papeles = QPrinterInfo::printerInfo(Impresora()).supportedPageSizes();
  if (papeles.isEmpty())
    papeles = {QPageSize(QPageSize::Letter), QPageSize(QPageSize::Legal), QPageSize(QPageSize::A4),
               QPageSize(QPageSize::A5)};
  int elegido = -1;
  for (const QPageSize &p : papeles) {
    // Custom sizes share one id, so for them the whole size must match as well.
    if (p.id() == actual.id() && (p.id() != QPageSize::Custom || p == actual))
      elegido = cbPapel->count();
    cbPapel->addItem(p.name(), QVariant::fromValue(p));
  }
  // Without a match elegido is still -1, and the first paper is taken.
  cbPapel->setCurrentIndex(qMax(0, elegido));
}

QString TConfigurarImpresorasForm::Impresora() const { return cbImpresora->currentText(); }

QPageSize TConfigurarImpresorasForm::Papel() const {
  return cbPapel->currentData().value<QPageSize>();
}

QPageLayout::Orientation TConfigurarImpresorasForm::Orientacion() const {
  return rbHorizontal->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

TImpresoraActual TConfigurarImpresorasForm::Eleccion() const {
  return {Impresora(), QVariant::fromValue(Papel()), Orientacion() == QPageLayout::Landscape};
}

bool ConfigurarImpresora(QWidget *parent) {
  TConfigurarImpresorasForm forma(Contexto().ImpresoraActual, parent);
  // Returning here leaves the earlier choice untouched.
  if (forma.exec() != QDialog::Accepted) return false;
  Contexto().ImpresoraActual = forma.Eleccion();
  return true;
}
