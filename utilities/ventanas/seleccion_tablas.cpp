/*
 * Offers a list of table names with check boxes and answers which were checked. The rows
 * themselves hold the state: Marcadas() reads it back each time, both for the caller and for
 * accept(), which keeps the dialog open while nothing is checked.
 */
#include "utilities/ventanas/seleccion_tablas.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/cajas.h"

TSeleccionTablas::TSeleccionTablas(const QStringList &tablas, QWidget *padre) : QDialog(padre) {
  setWindowTitle(QStringLiteral("Exportar"));
  auto *capa = new QVBoxLayout(this);
  capa->addWidget(new QLabel(TextoMensaje(2839), this));
  Lista = new QListWidget(this);
  for (const QString &t : tablas) {
    auto *item = new QListWidgetItem(t, Lista);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An item draws its check box only once it has a check state, so the flag alone would not show
    // one.
    item->setCheckState(Qt::Unchecked);
  }
  capa->addWidget(Lista);
  auto *botones = new QDialogButtonBox(this);
  // ActionRole leaves the dialog open, so the person can still uncheck tables after this button.
  QPushButton *todas = botones->addButton(QStringLiteral("&Todas"), QDialogButtonBox::ActionRole);
  botones->addButton(QStringLiteral("&Exportar"), QDialogButtonBox::AcceptRole)->setDefault(true);
  botones->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
  connect(todas, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < Lista->count(); ++i) Lista->item(i)->setCheckState(Qt::Checked);
  });
  connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
  capa->addWidget(botones);
  resize(360, 420);
}

// The names come back in list order, whatever the order of checking.
QStringList TSeleccionTablas::Marcadas() const {
  QStringList marcadas;
  for (int i = 0; i < Lista->count(); ++i)
    if (Lista->item(i)->checkState() == Qt::Checked) marcadas << Lista->item(i)->text();
  return marcadas;
}

// The button box connects to QDialog::accept, which is virtual, so "Exportar" arrives here. An
// accepted dialog therefore has at least one table checked.
void TSeleccionTablas::accept() {
  if (Marcadas().isEmpty()) {
    CajaMensaje(2839, plat::Icon::Error, {plat::Button::Ok}, plat::Button::Ok);
    return;
  }
  QDialog::accept();
}
