/*
 * Runs a modal dialog that lists print formats and hands back the one picked. SeleccionarFormato
 * is the way in: it builds the dialog, fills Lista from the catalogue in the order of IdsEnOrden,
 * runs it and turns the row chosen back into an id and a code. The default button, F9 and a double
 * click end in accept; the other button and Esc end in reject.
 */
#include "printing/ventanas/diseno_formato.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

#include "core/base/textos.h"
#include "printing/catalogo_formatos.h"

TDisenoFormato::TDisenoFormato(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QString::fromUtf8("Diseño de formatos TARSEL®"));
  auto *v = new QVBoxLayout(this);
  auto *cabeza = new QHBoxLayout;
  Image1 = new QLabel(this);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
  Image1->setAlignment(Qt::AlignTop);
  auto *textos = new QVBoxLayout;
  Label1 = new QLabel(QString::fromUtf8("Bienvenido al diseñador de formatos TARSEL®"), this);
  QFont negrita = Label1->font();
  negrita.setBold(true);
  negrita.setPointSize(negrita.pointSize() + 2);
  Label1->setFont(negrita);
  Label2 = new QLabel(QString::fromUtf8("Seleccione en la lista el formato de impresión que desea modificar\n"
                                        "y presione el botón \"Diseñar\"."),
                      this);
  textos->addWidget(Label1);
  textos->addWidget(Label2);
  cabeza->addWidget(Image1);
  cabeza->addLayout(textos, 1);
  v->addLayout(cabeza);
  Lista = new QListWidget(this);
  Lista->setMinimumHeight(Lista->sizeHintForRow(0) > 0 ? Lista->sizeHintForRow(0) * 12 : 220);
  v->addWidget(Lista, 1);
  auto *botones = new QHBoxLayout;
  DisenarBtn = new QPushButton(QString::fromUtf8("Diseñar · F9"), this);
  SalirBtn = new QPushButton(QString::fromUtf8("&Salir · ESC"), this);
  DisenarBtn->setDefault(true);
  botones->addStretch(1);
  botones->addWidget(DisenarBtn);
  botones->addWidget(SalirBtn);
  v->addLayout(botones);
  connect(DisenarBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(SalirBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(Lista, &QListWidget::itemDoubleClicked, this, &TDisenoFormato::ListaDblClick);
  resize(460, 380);
}

void TDisenoFormato::ListaDblClick() { accept(); }

void TDisenoFormato::keyPressEvent(QKeyEvent *e) {
  // F9 clicks the button instead of calling accept, so a disabled button would also block the key.
  // With Shift, Ctrl or Alt held the key goes on to QDialog.
  if (e->key() == Qt::Key_F9 && e->modifiers() == Qt::NoModifier) {
    DisenarBtn->click();
    return;
  }
  QDialog::keyPressEvent(e);  // Esc rejects
}

const QList<int> &TDisenoFormato::IdsEnOrden() {
  // Sales invoice and its credit model, the two point-of-sale invoices, quote, delivery note,
  // sales return, then the four purchase formats.
  static const QList<int> ids{8000, 8160, 8180, 8200, 8020, 8040, 8060, 8080, 8100, 8120, 8140};
  return ids;
}

int TDisenoFormato::SeleccionarFormato(QString &codigo) {
  // Cleared first, so that each return of -1 below leaves it empty.
  codigo.clear();
  auto dialogo = std::make_unique<TDisenoFormato>(QApplication::activeWindow());
  QStringList codigos;
  QList<int> ids;
  for (int id : IdsEnOrden()) {
    QString linea = CatalogoFormatos(id);
    // An id without a catalogue line is skipped before anything is added, so row i of Lista,
    // codigos[i] and ids[i] stay the same format.
    if (linea.isEmpty()) continue;
    // Each call takes the first token off linea, so the order matters: the code first, then the
    // name shown.
    codigos << ExtraerToken(linea, QStringLiteral(";"), true);
    ids << id;
    dialogo->Lista->addItem(ExtraerToken(linea, QStringLiteral(";"), true));
  }
  if (dialogo->Lista->count() == 0) return -1;
  // The first format starts chosen, so the keyboard alone can design it.
  dialogo->Lista->setCurrentRow(0);
  dialogo->Lista->setFocus();
  if (dialogo->exec() != QDialog::Accepted) return -1;
  const int i = dialogo->Lista->currentRow();
  // A list keeps its current row when the selection is cleared, so the row alone does not prove
  // that something is chosen.
  if (i < 0 || i >= ids.size() || dialogo->Lista->selectedItems().isEmpty()) return -1;
  codigo = codigos[i];
  return ids[i];
}
