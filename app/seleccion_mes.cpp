/*
 * Lets the user pick a past month among the entries of RutaHistoricos. The constructor reads the
 * directory once and fills Lista and Rutas side by side, so a row number in one is the index in
 * the other. exec() declines to open on an empty list, and SeleccionarBtnClick turns the selected
 * row into RutaSeleccionada. SeleccionarMesHistorico returns that path, with an empty string
 * standing for no choice.
 */
#include "app/seleccion_mes.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/configuracion.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"

TSelecMesConsultForm::TSelecMesConsultForm(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SelecMesConsultForm"));
  setWindowTitle(QStringLiteral("Meses anteriores"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  auto *label = new QLabel(QStringLiteral("Seleccione el mes que desea consultar"), this);
  label->setObjectName(QStringLiteral("Label1"));
  Lista = new QListWidget(this);
  Lista->setObjectName(QStringLiteral("Lista"));
  SeleccionarBtn = new QPushButton(QStringLiteral("Seleccionar"), this);
  SeleccionarBtn->setObjectName(QStringLiteral("SeleccionarBtn"));
  SeleccionarBtn->setDefault(true);
  CancelarBtn = new QPushButton(QStringLiteral("Cancelar"), this);
  CancelarBtn->setObjectName(QStringLiteral("CancelarBtn"));

  auto *botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(SeleccionarBtn);
  botones->addWidget(CancelarBtn);
  auto *raiz = new QVBoxLayout(this);
  raiz->addWidget(label);
  raiz->addWidget(Lista);
  raiz->addLayout(botones);
  // A dialog border: it keeps its size, with only the system (close) button on its caption.
  raiz->setSizeConstraint(QLayout::SetFixedSize);
  Lista->setFixedSize(300, 180);

  connect(SeleccionarBtn, &QPushButton::clicked, this, &TSelecMesConsultForm::SeleccionarBtnClick);
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
  // A double click goes through the button, so it passes the same checks as pressing it.
  connect(Lista, &QListWidget::itemDoubleClicked, this, [this] { SeleccionarBtn->click(); });

  // Folders and files alike, in the order the directory gives them: a month is recognised by
  // its name only.
  const QDir historico(Contexto().RutaHistoricos);
  const QStringList nombres = historico.entryList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QString &nombre : nombres) {
    const QString texto = NombreMesHistorico(nombre);
    if (texto.isEmpty()) continue;
    // Both lists grow together, and skipped names enter neither. Sorting or filtering Lista on its
    // own would make a row answer another month's path.
    Lista->addItem(texto);
    Rutas << historico.filePath(nombre);
  }
}

int TSelecMesConsultForm::exec() {
  if (Lista->count() == 0) {
    MostrarError(QStringLiteral("No es posible ubicar los archivos historicos en la ruta ") +
                 Contexto().RutaHistoricos);
    // QDialog::exec() is not reached on this path, so the result is set by hand to keep result()
    // in step with the value returned.
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  return QDialog::exec();
}

void TSelecMesConsultForm::SeleccionarBtnClick() {
  const int fila = Lista->currentRow();
  // Qt keeps the current row and the selection apart: a row can be current without being
  // highlighted, and that does not count as a choice.
  if (fila < 0 || !Lista->currentItem() || !Lista->currentItem()->isSelected()) {
    Lista->setFocus();
    MostrarError(QStringLiteral("Seleccione una de las opciones o presione ESC para salir"));
    return;
  }
  RutaSeleccionada = Rutas.value(fila);
  accept();
}

QString SeleccionarMesHistorico() {
  TSelecMesConsultForm dialogo;
  return dialogo.exec() == QDialog::Accepted ? dialogo.RutaSeleccionada : QString();
}
