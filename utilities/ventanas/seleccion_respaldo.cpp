/*
 * Builds a modal list of backup archives and hands back the path of the chosen one. The
 * constructor adds one row per entry of archivos_ in the same order, so a row number doubles as an
 * index into that list. Seleccionado() relies on this, and sorting or filtering the rows alone
 * would make it return another archive.
 */
#include "utilities/ventanas/seleccion_respaldo.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/formato_numerico.h"

TSeleccionRespaldo::TSeleccionRespaldo(const QStringList &archivos, QWidget *padre)
    : QDialog(padre), archivos_(archivos) {
  setWindowTitle(QStringLiteral("Recuperar respaldos anteriores"));
  auto *capa = new QVBoxLayout(this);
  capa->addWidget(new QLabel(QStringLiteral("Seleccione el respaldo que desea recuperar"), this));
  lista_ = new QListWidget(this);
  for (const QString &a : archivos_) {
    const QFileInfo f(a);
    // Sizes round up to whole KB: 1 byte shows 1, 1024 bytes show 1 and 1025 show 2.
    lista_->addItem(QStringLiteral("%1   %2   %3 KB")
                        .arg(f.fileName(), f.lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm")),
                             LocaleDelPrograma().toString((f.size() + 1023) / 1024)));
  }
  if (lista_->count() > 0) lista_->setCurrentRow(0);
  capa->addWidget(lista_);
  auto *botones = new QDialogButtonBox(this);
  botones->addButton(QStringLiteral("&Recuperar"), QDialogButtonBox::AcceptRole)->setDefault(true);
  botones->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
  connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(lista_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  capa->addWidget(botones);
  resize(460, 300);
}

QString TSeleccionRespaldo::Seleccionado() const {
  // currentRow() is -1 when no row is current, which the range check turns into "".
  const int fila = lista_->currentRow();
  return fila >= 0 && fila < archivos_.size() ? archivos_.at(fila) : QString();
}
