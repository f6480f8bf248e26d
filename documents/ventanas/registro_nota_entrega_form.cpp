/*
 * Builds the dialog that registers a delivery note and passes data between its boxes and Reglas,
 * which decides what is shown. MostrarDesglose hands the option mask and the breakdown to Reglas,
 * then fills and hides boxes by its answers; Leer brings back just the date, note, copies and
 * preview. F9 and the button both end in Registrar, which accepts the dialog once the date box
 * lets go. MostrarRegistroNotaEntrega runs the whole cycle for a prepared registration, and must
 * set the copies and preview boxes before MostrarDesglose, since that call reads them.
 */
#include "documents/ventanas/registro_nota_entrega_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/widgets/caja_fecha.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/salida_caja.h"
#include "platform/clock.h"
#include "core/widgets/largo_caja.h"

namespace {

// The second section is for negative amounts; 1234567.89 shows as 1,234,567.89 and -5 as -5.00.
const QString kMonto = QStringLiteral(",0.00;-,0.00");
const QString kPorcentaje = QStringLiteral(",0.00%");

// The boxes are read-only, so their figures change only through SetValue in MostrarDesglose and
// Leer has no amount to read back.
TCustomNumEdit *Cifra(QWidget *padre, const char *nombre, const QString &formato = kMonto) {
  return CifraDeSoloLectura(padre, nombre, formato);
}

// A hidden row keeps its place.
void Conservar(QWidget *w) {
  // Without this the grid would close the gap of a hidden row, and the rows below would move up
  // according to the option mask.
  QSizePolicy p = w->sizePolicy();
  p.setRetainSizeWhenHidden(true);
  w->setSizePolicy(p);
}

}  // namespace

TRegistroNotaEntregaForm::TRegistroNotaEntregaForm(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("RegistroNotaEntrega"));
  setWindowTitle(QStringLiteral("Registro de Nota de Entrega"));
  setModal(true);
  auto *principal = new QVBoxLayout(this);
  auto *g = new QGridLayout;
  principal->addLayout(g);
  // The label takes its box as buddy, so the box must exist before its label is made; that is why
  // each box is created first below.
  auto etiqueta = [this](const QString &texto, QWidget *compa, const char *nombre) {
    auto *l = new QLabel(texto, this);
    l->setObjectName(QLatin1String(nombre));
    l->setBuddy(compa);
    return l;
  };
  EPrimerDescuento = Cifra(this, "EPrimerDescuento");
  EPorcPrimerDescuento = Cifra(this, "EPorcPrimerDescuento", kPorcentaje);
  lbPrimerDescuento = etiqueta(QStringLiteral("Descuento en Productos"), EPrimerDescuento, "lbPrimerDescuento");
  ETotalItems = Cifra(this, "ETotalItems");
  lbTotalItems = etiqueta(QStringLiteral("Total Bruto"), ETotalItems, "lbTotalItems");
  ETotalNeto = Cifra(this, "ETotalNeto");
  lbTotalNeto = etiqueta(QStringLiteral("Base Imponible"), ETotalNeto, "lbTotalNeto");
  EImpuesto = Cifra(this, "EImpuesto");
  EPorcImpuesto = Cifra(this, "EPorcImpuesto", kPorcentaje);
  lbImpuesto = etiqueta(QStringLiteral("Impuesto"), EImpuesto, "lbImpuesto");
  ETotalSinDerechoACredito = Cifra(this, "ETotalSinDerechoACredito");
  lbTotalSinDerechoACredito =
      etiqueta(QStringLiteral("Sin derecho a Credito Fiscal"), ETotalSinDerechoACredito, "lbTotalSinDerechoACredito");
  ETotalOperacion = Cifra(this, "ETotalOperacion");
  QFont grande = ETotalOperacion->font();
  grande.setBold(true);
  ETotalOperacion->setFont(grande);
  lbTotalOperacion = etiqueta(QStringLiteral("Total"), ETotalOperacion, "lbTotalOperacion");

  // Each inner list is one grid row: label in column 0, amount in column 1 and, where there is
  // one, percentage in column 2.
  const std::initializer_list<std::initializer_list<QWidget *>> filas = {
      {lbPrimerDescuento, EPrimerDescuento, EPorcPrimerDescuento},
      {lbTotalItems, ETotalItems},
      {lbTotalNeto, ETotalNeto},
      {lbImpuesto, EImpuesto, EPorcImpuesto},
      {lbTotalSinDerechoACredito, ETotalSinDerechoACredito},
      {lbTotalOperacion, ETotalOperacion}};
  // The counter outlives the loop: the six amount rows take 0 to 5, so the date lands on row 6 and
  // the note on row 7.
  int r = 0;
  for (const auto &fila : filas) {
    int c = 0;
    for (QWidget *w : fila) {
      Conservar(w);
      g->addWidget(w, r, c++);
    }
    ++r;
  }

  EEmision = new TCajaFecha(this);
  EEmision->setObjectName(QStringLiteral("EEmision"));
  // Today is a starting value; MostrarDesglose replaces it with the date held in Reglas.
  EEmision->setDate(plat::Now().date());
  lbEmision = etiqueta(QString::fromUtf8("Emisión"), EEmision, "lbEmision");
  g->addWidget(lbEmision, r, 0);
  g->addWidget(EEmision, r++, 1);
  ENota = new QLineEdit(this);
  ENota->setObjectName(QStringLiteral("ENota"));
  LimitarCaracteres(ENota, TRegistroNotaEntrega::kLargoNota);
  lbNota = etiqueta(QStringLiteral("&Nota"), ENota, "lbNota");
  g->addWidget(lbNota, r, 0);
  // The note spans the amount and percentage columns, which gives its text more room.
  g->addWidget(ENota, r++, 1, 1, 2);

  auto *copias = new QHBoxLayout;
  principal->addLayout(copias);
  // Creation order is also the Tab order, and Enter follows it: the copies box comes before the
  // preview check although it is laid out to its right.
  SECopias = new QSpinBox(this);
  SECopias->setObjectName(QStringLiteral("SECopias"));
  // The spin box clamps what it is given: a registration prepared with 1200 copies shows 999, and
  // 999 is what goes back when it is registered.
  SECopias->setRange(0, 999);
  chVisualizarImpresion = new QCheckBox(QString::fromUtf8("Visualizar Impresión"), this);
  chVisualizarImpresion->setObjectName(QStringLiteral("chVisualizarImpresion"));
  auto *lbCopias = new QLabel(QStringLiteral("No. Copias"), this);
  lbCopias->setBuddy(SECopias);
  copias->addWidget(chVisualizarImpresion);
  copias->addStretch();
  copias->addWidget(lbCopias);
  copias->addWidget(SECopias);

  auto *botones = new QHBoxLayout;
  principal->addLayout(botones);
  botones->addStretch();
  RegistrarBtn = new QPushButton(QString::fromUtf8("F9 · Registrar"), this);
  RegistrarBtn->setObjectName(QStringLiteral("RegistrarBtn"));
  CancelarBtn = new QPushButton(QStringLiteral("Cancelar"), this);
  CancelarBtn->setObjectName(QStringLiteral("CancelarBtn"));
  botones->addWidget(RegistrarBtn);
  botones->addWidget(CancelarBtn);
  // With auto-default off the buttons leave Enter to the dialog, so keyPressEvent alone decides
  // what it does.
  RegistrarBtn->setAutoDefault(false);
  CancelarBtn->setAutoDefault(false);
  connect(RegistrarBtn, &QPushButton::clicked, this, &TRegistroNotaEntregaForm::Registrar);
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Cancelling is never refused for the date the box holds.
  TSalidaCaja::Cancela(CancelarBtn);
  // Every amount box as wide as the widest figure it may show, the bold total in its own letters.
  CifrasCompletas(this);
  EEmision->setFocus();
}

// Can be called again with another mask or breakdown: visibility, figures, date and note are all
// set anew from Reglas, so a note typed earlier is replaced by the one Reglas holds.
void TRegistroNotaEntregaForm::MostrarDesglose(std::uint32_t opciones, const TDesgloseOperacion &desglose) {
  // These two go from the boxes into Reglas, not the other way: if Reglas.Copias is 3 and the box
  // still holds 0, the 3 is overwritten with 0 here.
  Reglas.Copias = SECopias->value();
  Reglas.VisualizarImpresion = chVisualizarImpresion->isChecked();
  Reglas.MostrarDesglose(opciones, desglose);
  const TRegistroNotaEntrega &r = Reglas;
  for (QWidget *w : {static_cast<QWidget *>(lbPrimerDescuento), static_cast<QWidget *>(EPrimerDescuento),
                     static_cast<QWidget *>(EPorcPrimerDescuento)})
    w->setVisible(r.MuestraDescuentoProductos());
  lbTotalItems->setVisible(r.MuestraTotalItems());
  ETotalItems->setVisible(r.MuestraTotalItems());
  for (QWidget *w : {static_cast<QWidget *>(lbTotalNeto), static_cast<QWidget *>(ETotalNeto),
                     static_cast<QWidget *>(lbImpuesto), static_cast<QWidget *>(EImpuesto),
                     static_cast<QWidget *>(EPorcImpuesto)})
    w->setVisible(r.MuestraSubTotal());
  lbTotalOperacion->setVisible(r.MuestraTotal());
  ETotalOperacion->setVisible(r.MuestraTotal());
  // Hidden boxes get their values too, so none keeps a figure from an earlier call.
  EPrimerDescuento->SetValue(r.PrimerDescuento);
  EPorcPrimerDescuento->SetValue(r.PorcPrimerDescuento);
  ETotalItems->SetValue(r.TotalItems);
  ETotalNeto->SetValue(r.SubTotal);
  EImpuesto->SetValue(r.Impuesto);
  EPorcImpuesto->SetValue(r.PorcImpuesto);
  // Without the subtotal bit the amount-without-credit row stays, empty.
  if (r.MuestraSubTotal()) ETotalSinDerechoACredito->SetValue(r.MontoSinCreditoFiscal);
  else ETotalSinDerechoACredito->setText(QString());
  ETotalOperacion->SetValue(r.TotalOperacion);
  // The note keeps its own date, sales and purchase alike: the box shows it and takes nothing
  // typed, which would be saved and printed as nobody's date.
  EEmision->setEnabled(r.EmisionEditable());
  EEmision->setReadOnly(true);
  EEmision->setDate(r.Emision);
  ENota->setText(r.Nota);
  // A disabled box cannot take the focus, so it is moved here only when the rules leave the date
  // enabled.
  if (r.EmisionEditable()) EEmision->setFocus();
}

// Touches four fields of Reglas and leaves its amounts as MostrarDesglose set them.
void TRegistroNotaEntregaForm::Leer() {
  Reglas.Emision = EEmision->date();
  Reglas.Nota = ENota->text();
  Reglas.Copias = SECopias->value();
  Reglas.VisualizarImpresion = chVisualizarImpresion->isChecked();
}

// F9 does not move the focus, so the check made on leaving the date box has to be asked for here.
void TRegistroNotaEntregaForm::Registrar() {
  // A day its month lacks is refused as leaving the box refuses it: the dialog stays open.
  if (!EEmision->DejarPara(RegistrarBtn)) return;
  Leer();
  accept();
}

// Reads the boxes again first, so it also works after exec has returned, while the dialog object
// still exists.
void TRegistroNotaEntregaForm::ObtenerDesglose(TDesgloseOperacion &desglose) {
  Leer();
  Reglas.ObtenerDesglose(desglose);
}

// Enter never reaches QDialog, so it cannot press a default button: on a button it clicks it,
// anywhere else it moves to the next box. Esc falls to the default branch, where QDialog rejects.
void TRegistroNotaEntregaForm::keyPressEvent(QKeyEvent *e) {
  switch (e->key()) {
    case Qt::Key_F9:
      Registrar();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto *b = qobject_cast<QPushButton *>(QApplication::focusWidget())) b->click();
      else focusNextChild();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

// Nothing is written to `r` until the dialog is accepted, and then just four fields; the mask and
// the amounts stay as the document prepared them.
bool MostrarRegistroNotaEntrega(TRegistroNotaEntrega &r, QWidget *padre) {
  TRegistroNotaEntregaForm f(padre);
  // These boxes come first because MostrarDesglose copies them over the Copias and
  // VisualizarImpresion that the assignment to Reglas brings.
  f.SECopias->setValue(r.Copias);
  f.chVisualizarImpresion->setChecked(r.VisualizarImpresion);
  // The document prepared its breakdown into `r`; the dialog shows the same figures.
  f.Reglas = r;
  f.MostrarDesglose(r.Opciones, r.Desglose());
  if (f.exec() != QDialog::Accepted) return false;
  f.Leer();
  r.Emision = f.Reglas.Emision;
  r.Nota = f.Reglas.Nota;
  r.Copias = f.Reglas.Copias;
  r.VisualizarImpresion = f.Reglas.VisualizarImpresion;
  return true;
}
