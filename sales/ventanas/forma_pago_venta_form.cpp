/*
 * Builds the modal dialog where a sale is paid, and carries figures between its boxes and Reglas,
 * the object that holds the amounts and applies the payment rules. Entering or leaving a box runs
 * Entrada or Salida, which read the boxes into Reglas with Leer, let it decide, and show the
 * outcome with Escribir. The flag escribiendo_ is up while the code itself fills the boxes, so the
 * signals this raises are not taken for typing. F9 leaves the current box, reads the rest and
 * closes the dialog only if Reglas.Registrar does not throw. Callers pass a payment in and get the
 * dialog's copy back.
 */
#include "sales/ventanas/forma_pago_venta_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/widgets/caja_fecha.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/salida_caja.h"
#include "core/widgets/seleccion_formato.h"
#include "core/widgets/largo_caja.h"
#include "sales/factura_venta.h"

namespace {

// The part after the semicolon is the mask for negative amounts, which keep their two decimals and
// get a leading minus.
const QString kMonto = QStringLiteral(",0.00;-,0.00");
// Percentages are held as 0 to 100, not as fractions: the discount's percentage box is capped at
// 100 to match.
const QString kPorcentaje = QStringLiteral(",0.00%");

// Makes a box that shows a figure and takes no typing. Escribir relies on this: a read-only box is
// refreshed even when it is the one named as being edited.
TCustomNumEdit *Cifra(QWidget *padre, const char *nombre, const QString &formato = kMonto) {
  return CifraDeSoloLectura(padre, nombre, formato);
}

// Makes the boxes that take typing. They are TCustomNumEdit too, so the same tables and loops
// handle them together with the read-only ones.
TRxCalcEdit *Monto(QWidget *padre, const char *nombre, const QString &formato = kMonto) {
  auto *c = new TRxCalcEdit(padre);
  c->setObjectName(QLatin1String(nombre));
  c->SetDisplayFormat(formato);
  c->setMinimumWidth(110);
  return c;
}

// The spin box clamps what it is given: a count of 1200 in Reglas would show as 999, and Leer
// would then store 999.
QSpinBox *Copias(QWidget *padre, const char *nombre) {
  auto *s = new QSpinBox(padre);
  s->setObjectName(QLatin1String(nombre));
  s->setRange(0, 999);
  return s;
}

}  // namespace

// The order matters: the rows come first, then the frame and the buttons, and the connections
// last, once every box they use exists. No figures are written here; the dialog is empty until
// Mostrar runs.
TFormaDePagoForm::TFormaDePagoForm(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FormaDePagoForm"));
  setWindowTitle(QStringLiteral("Forma de Pago"));
  setModal(true);
  auto *principal = new QVBoxLayout(this);
  auto *columnas = new QHBoxLayout;
  principal->addLayout(columnas);
  auto *izq = new QGridLayout;
  auto *der = new QGridLayout;
  columnas->addLayout(izq);
  columnas->addSpacing(16);
  columnas->addLayout(der);

  // The buddy gives the label's & shortcut a target: Alt+D on "&Descuento" puts the focus in
  // ESegundoDescuento.
  auto etiqueta = [this](const QString &texto, QWidget *compa) {
    auto *l = new QLabel(texto, this);
    l->setBuddy(compa);
    return l;
  };
  // Adds one row below those the grid already has and tags its widgets, labels included, with the
  // option bit that governs them. Mostrar looks for that "fila" property to show or hide them, so
  // a widget without it is left in view. Rows given the same bit, such as the two for fpCredito,
  // come and go together.
  auto fila = [&](QGridLayout *g, std::uint32_t bit, std::initializer_list<QWidget *> ws) {
    const int r = g->rowCount();
    int c = 0;
    for (QWidget *w : ws) g->addWidget(w, r, c++);
    for (QWidget *w : ws) w->setProperty("fila", static_cast<qulonglong>(bit));
  };

  EPrimerDescuento = Cifra(this, "EPrimerDescuento");
  EPorcPrimerDescuento = Cifra(this, "EPorcPrimerDescuento", kPorcentaje);
  fila(izq, fpDescuentoProductos,
       {etiqueta(QStringLiteral("Descuento en Productos"), EPrimerDescuento), EPrimerDescuento, EPorcPrimerDescuento});
  ETotalItems = Cifra(this, "ETotalItems");
  fila(izq, fpTotalBruto, {etiqueta(QStringLiteral("Total Bruto"), ETotalItems), ETotalItems});
  ESegundoDescuento = Monto(this, "ESegundoDescuento");
  EPorcSegundoDescuento = Monto(this, "EPorcSegundoDescuento", kPorcentaje);
  EPorcSegundoDescuento->SetMaxValue(100);
  fila(izq, fpDescuento,
       {etiqueta(QStringLiteral("&Descuento"), ESegundoDescuento), ESegundoDescuento, EPorcSegundoDescuento});
  EFlete = Monto(this, "EFlete");
  EPorcFlete = Monto(this, "EPorcFlete", kPorcentaje);
  fila(izq, fpFlete, {etiqueta(QStringLiteral("&Flete"), EFlete), EFlete, EPorcFlete});
  ETotalNeto = Cifra(this, "ETotalNeto");
  fila(izq, fpSubTotal, {etiqueta(QStringLiteral("Sub Total "), ETotalNeto), ETotalNeto});
  EImpuesto = Cifra(this, "EImpuesto");
  EImpuesto->setEnabled(false);
  EPorcImpuesto = Cifra(this, "EPorcImpuesto", kPorcentaje);
  // The tax has no bit of its own: it shares fpSubTotal with the row above, so both are shown or
  // both hidden.
  fila(izq, fpSubTotal, {etiqueta(QStringLiteral("Impuesto"), EImpuesto), EImpuesto, EPorcImpuesto});
  ETotalOperacion = Cifra(this, "ETotalOperacion");
  ETotalOperacion->setEnabled(false);
  QFont grande = ETotalOperacion->font();
  grande.setBold(true);
  ETotalOperacion->setFont(grande);
  fila(izq, fpTotal, {etiqueta(QStringLiteral("Total a pagar"), ETotalOperacion), ETotalOperacion});
  // The empty row after the last one takes the spare height, which keeps the rows packed at the
  // top when the other column is taller.
  izq->setRowStretch(izq->rowCount(), 1);

  EEfectivo = Monto(this, "EEfectivo");
  fila(der, fpEfectivo, {etiqueta(QStringLiteral("&Efectivo"), EEfectivo), EEfectivo});
  ECheque = Monto(this, "ECheque");
  ENumeroCheque = new QLineEdit(this);
  ENumeroCheque->setObjectName(QStringLiteral("ENumeroCheque"));
  LimitarCaracteres(ENumeroCheque, 12);
  ENumeroCheque->setMinimumWidth(110);
  fila(der, fpCheque, {etiqueta(QStringLiteral("&Cheque"), ECheque), ECheque, new QLabel(QStringLiteral("No."), this),
                       ENumeroCheque});
  ETarjeta = Monto(this, "ETarjeta");
  ENumeroTarjeta = new QLineEdit(this);
  ENumeroTarjeta->setObjectName(QStringLiteral("ENumeroTarjeta"));
  LimitarCaracteres(ENumeroTarjeta, 20);
  ENumeroTarjeta->setMinimumWidth(150);
  fila(der, fpTarjeta, {etiqueta(QStringLiteral("Tar&jeta "), ETarjeta), ETarjeta, new QLabel(QStringLiteral("No."), this),
                        ENumeroTarjeta});
  cbTarjeta = new QComboBox(this);
  cbTarjeta->setObjectName(QStringLiteral("cbTarjeta"));
  // Editable, so a card type outside the four in the list can be typed, up to the 8 characters set
  // below.
  cbTarjeta->setEditable(true);
  cbTarjeta->addItems({QStringLiteral("VISA"), QStringLiteral("MASTER "), QStringLiteral("AMEX"), QStringLiteral("DINNERS")});
  LimitarCaracteres(cbTarjeta->lineEdit(), 8);
  // Starts locked; Escribir unlocks it, along with the card number, once the card amount is above
  // zero.
  cbTarjeta->setEnabled(false);
  fila(der, fpTarjeta, {etiqueta(QStringLiteral("Tipo"), cbTarjeta), cbTarjeta});
  ERetencion = Monto(this, "ERetencion");
  fila(der, fpRetencion, {etiqueta(QStringLiteral("Retención"), ERetencion), ERetencion});
  EDctoProntoPago = Cifra(this, "EDctoProntoPago");
  EDctoProntoPago->setEnabled(false);
  {
    // This row is placed by hand because no option bit governs it. Its "concedido" property makes
    // Mostrar show it only when the discount is not zero; the property's presence is what counts,
    // not its value.
    auto *l = etiqueta(QStringLiteral("Dcto. Pronto Pago"), EDctoProntoPago);
    const int r = der->rowCount();
    der->addWidget(l, r, 0);
    der->addWidget(EDctoProntoPago, r, 1);
    l->setProperty("concedido", true);
    EDctoProntoPago->setProperty("concedido", true);
  }
  ECredito = Monto(this, "ECredito");
  fila(der, fpCredito, {etiqueta(QStringLiteral("Credit&o"), ECredito), ECredito});
  // Its range is not set here: the upper limit comes from Reglas.MaximosDiasDeCredito and is
  // applied in Mostrar.
  seDiasDeVencimiento = new QSpinBox(this);
  seDiasDeVencimiento->setObjectName(QStringLiteral("seDiasDeVencimiento"));
  EVence = new TCajaFecha(this);
  EVence->setObjectName(QStringLiteral("EVence"));
  fila(der, fpCredito, {etiqueta(QStringLiteral("Días de Vencimeinto"), seDiasDeVencimiento), seDiasDeVencimiento,
                        etiqueta(QStringLiteral("Vence"), EVence), EVence});
  der->setRowStretch(der->rowCount(), 1);

  // The bold font of the total is handed on so that the change is shown in the same type.
  CrearMarco(principal, grande);
  CrearBotones(principal);
  CifrasCompletas(this);

  // Must stay last: the filters and lambdas take the box pointers as they are at this moment, so a
  // box created later would be wired through an unset pointer.
  ConectarCajas();
}

// The frame under the payment: the dates, the change, the printing choices and the note.
void TFormaDePagoForm::CrearMarco(QBoxLayout *principal, const QFont &grande) {
  auto etiqueta = [this](const QString &texto, QWidget *compa) {
    auto *l = new QLabel(texto, this);
    l->setBuddy(compa);
    return l;
  };
  auto *marco = new QFrame(this);
  marco->setObjectName(QStringLiteral("Marco"));
  marco->setFrameShape(QFrame::StyledPanel);
  principal->addWidget(marco);
  auto *abajo = new QGridLayout(marco);
  EEmision = new TCajaFecha(marco);
  EEmision->setObjectName(QStringLiteral("EEmision"));
  abajo->addWidget(etiqueta(QStringLiteral("Emisión"), EEmision), 0, 0);
  abajo->addWidget(EEmision, 0, 1);
  EVuelto = Cifra(marco, "EVuelto");
  EVuelto->setEnabled(false);
  EVuelto->setFont(grande);
  auto *lbVuelto = etiqueta(QStringLiteral("Vuelto"), EVuelto);
  abajo->addWidget(lbVuelto, 1, 0);
  abajo->addWidget(EVuelto, 1, 1);
  // The cells of this grid are fixed, so the "fila" tags are set one by one here. Label and box
  // both need the tag, or one would stay in view without the other.
  lbVuelto->setProperty("fila", static_cast<qulonglong>(fpVuelto));
  EVuelto->setProperty("fila", static_cast<qulonglong>(fpVuelto));
  EDocumentoDevolucion = new QLineEdit(marco);
  EDocumentoDevolucion->setObjectName(QStringLiteral("EDocumentoDevolucion"));
  auto *lbDevolucion = etiqueta(QStringLiteral("Número Recibo Devolución"), EDocumentoDevolucion);
  abajo->addWidget(lbDevolucion, 0, 2);
  abajo->addWidget(EDocumentoDevolucion, 0, 3);
  lbDevolucion->setProperty("fila", static_cast<qulonglong>(fpReciboDevolucion));
  EDocumentoDevolucion->setProperty("fila", static_cast<qulonglong>(fpReciboDevolucion));
  chVisualizarImpresion = new QCheckBox(QStringLiteral("Visualizar Impresión"), marco);
  chVisualizarImpresion->setObjectName(QStringLiteral("chVisualizarImpresion"));
  SECopias = Copias(marco, "SECopias");
  abajo->addWidget(chVisualizarImpresion, 2, 0);
  abajo->addWidget(new QLabel(QStringLiteral("No. Copias"), marco), 2, 2);
  abajo->addWidget(SECopias, 2, 3);
  chImprimirNotaEntrega = new QCheckBox(QStringLiteral("Imprimir Nota de Entrega"), marco);
  chImprimirNotaEntrega->setObjectName(QStringLiteral("chImprimirNotaEntrega"));
  SENotaEntrega = Copias(marco, "SENotaEntrega");
  // Matches its check box, which starts unchecked. Later changes arrive through the toggled signal
  // connected in ConectarCajas.
  SENotaEntrega->setEnabled(false);
  abajo->addWidget(chImprimirNotaEntrega, 3, 0, 1, 2);
  abajo->addWidget(SENotaEntrega, 3, 3);
  chImprimirNotaEntrega->setProperty("fila", static_cast<qulonglong>(fpNotaEntrega));
  SENotaEntrega->setProperty("fila", static_cast<qulonglong>(fpNotaEntrega));
  chImprimirReciboCaja = new QCheckBox(QStringLiteral("Imprimir Recibo de Caja"), marco);
  chImprimirReciboCaja->setObjectName(QStringLiteral("chImprimirReciboCaja"));
  SEReciboCaja = Copias(marco, "SEReciboCaja");
  SEReciboCaja->setEnabled(false);
  abajo->addWidget(chImprimirReciboCaja, 4, 0, 1, 2);
  abajo->addWidget(SEReciboCaja, 4, 3);
  chImprimirReciboCaja->setProperty("fila", static_cast<qulonglong>(fpReciboCaja));
  SEReciboCaja->setProperty("fila", static_cast<qulonglong>(fpReciboCaja));
  ENota = new QLineEdit(marco);
  ENota->setObjectName(QStringLiteral("ENota"));
  LimitarCaracteres(ENota, 100);
  abajo->addWidget(etiqueta(QStringLiteral("&Nota"), ENota), 5, 0);
  abajo->addWidget(ENota, 5, 1, 1, 3);
}

// The buttons under the boxes; Enter on a box is not a click on them.
void TFormaDePagoForm::CrearBotones(QBoxLayout *principal) {
  auto *botones = new QHBoxLayout;
  principal->addLayout(botones);
  FormatoBtn = new QPushButton(QStringLiteral("F5 · Formato Impresión"), this);
  FormatoBtn->setObjectName(QStringLiteral("FormatoBtn"));
  RegistrarBtn = new QPushButton(QStringLiteral("F9 · Registrar"), this);
  RegistrarBtn->setObjectName(QStringLiteral("RegistrarBtn"));
  CancelarBtn = new QPushButton(QStringLiteral("Cancelar"), this);
  CancelarBtn->setObjectName(QStringLiteral("CancelarBtn"));
  botones->addWidget(FormatoBtn);
  botones->addStretch(1);
  botones->addWidget(RegistrarBtn);
  botones->addWidget(CancelarBtn);
  // Push buttons in a dialog are auto-default unless told otherwise; Enter is given its meaning in
  // keyPressEvent instead.
  for (QPushButton *b : {FormatoBtn, RegistrarBtn, CancelarBtn}) b->setAutoDefault(false);
}

// What the buttons and the boxes run.
void TFormaDePagoForm::ConectarCajas() {
  connect(RegistrarBtn, &QPushButton::clicked, this, &TFormaDePagoForm::RegistrarBtnClick);
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
  TSalidaCaja::Cancela(CancelarBtn);
  connect(FormatoBtn, &QPushButton::clicked, this, &TFormaDePagoForm::FormatoBtnClick);
  connect(chImprimirNotaEntrega, &QCheckBox::toggled, SENotaEntrega, &QWidget::setEnabled);
  connect(chImprimirReciboCaja, &QCheckBox::toggled, SEReciboCaja, &QWidget::setEnabled);
  // Typing 30 calls AsignarDias(30), and Escribir then shows the due date Reglas holds. Escribir
  // also sets this spin box, which can raise valueChanged again; the flag is up at that point, so
  // the nested call returns at once instead of assigning the days a second time.
  connect(seDiasDeVencimiento, &QSpinBox::valueChanged, this, [this](int dias) {
    if (escribiendo_) return;
    Reglas.AsignarDias(dias);
    Escribir();
  });
  // For the amount boxes the filter serves only the entry, since their leaving comes through the
  // Salida signal connected below. For the two date boxes it reports both entry and leaving.
  for (QWidget *w : std::initializer_list<QWidget *>{ESegundoDescuento, EPorcSegundoDescuento, EFlete, EPorcFlete, EEfectivo,
                                                     ECheque, ETarjeta, ERetencion, ECredito, EVence, EEmision})
    w->installEventFilter(this);
  // A payment part that is no amount is refused as its box is left, not at F9.
  for (const auto &[caja, nombre] : {std::pair{EEfectivo, "Efectivo"}, {ECheque, "Cheque"}, {ETarjeta, "Tarjeta"},
                                     {ECredito, "Crédito"}, {ESegundoDescuento, "Descuento"},
                                     {EPorcSegundoDescuento, "Descuento"}, {EFlete, "Flete"}, {EPorcFlete, "Flete"}})
    ComprobarComoPartePago(caja, QString::fromUtf8(nombre));
  // A return's discount below its share, or its freight above it, is refused at its box too.
  using TCaja = TFormaPagoVenta::TCajaDesglose;
  // Wraps the check each box already has: the old one is copied into parte before the new one
  // replaces it, and runs first. A check installed after this loop would discard the wrapper, so
  // this must follow the loop above. ComprobarDesglose is asked only about a box that reports
  // itself modified.
  for (const auto &[caja, c] : {std::pair{ESegundoDescuento, TCaja::Descuento}, {EPorcSegundoDescuento, TCaja::PorcDescuento},
                                {EFlete, TCaja::Flete}, {EPorcFlete, TCaja::PorcFlete}})
    caja->ComprobarSalida = [this, caja, c, parte = caja->ComprobarSalida](double v) {
      if (parte) parte(v);
      if (caja->Modificado()) Reglas.ComprobarDesglose(c, v);
    };
  // A retention above the total is refused in its box, where it is corrected.
  ComprobarComoRetencion(ERetencion, [this] { return Reglas.Total; });
  // A due date beyond the credit days is refused as the box is left, like every other box.
  TSalidaCaja::Vigilar(EVence, [this](QWidget *) {
    // Skipped while the code is writing the date or the dialog is hidden, when nobody has typed
    // anything. Otherwise Escribir follows, so the days box agrees with the date just accepted.
    if (escribiendo_ || !isVisible()) return;
    Reglas.AsignarVence(EVence->date());
    Escribir();
  });
  // An amount box is left once it has taken what it holds: one it refused keeps the focus, and
  // says why once.
  for (TCustomNumEdit *c : std::initializer_list<TCustomNumEdit *>{ESegundoDescuento, EPorcSegundoDescuento, EFlete,
                                                                   EPorcFlete, EEfectivo, ECheque, ETarjeta, ERetencion,
                                                                   ECredito})
    connect(c, &TCustomNumEdit::Salida, this, [this, c] {
      if (!isVisible()) return;
      try {
        Salida(c);
      } catch (const EAbort &) {
        // Already told: the box keeps the focus.
      } catch (const ETarsel &e) {
        // The message is shown here because an exception must not leave a slot and cross Qt's
        // event loop.
        MostrarExcepcion(e);
      }
    });
}

TFormaDePagoForm::~TFormaDePagoForm() = default;

// Reglas has to be filled before Mostrar, which takes from it the visible rows, the limits and the
// figures.
void TFormaDePagoForm::Preparar(std::uint32_t opciones, const TFormaPago &pago, const TDesgloseOperacion &desglose) {
  Reglas.Preparar(opciones, pago, desglose);
  Mostrar();
}

// Brings the whole dialog in line with Reglas: first which rows are seen, then the choices and
// texts, then the figures through Escribir. findChildren goes down through the frame as well, so
// the tagged widgets inside it are covered.
void TFormaDePagoForm::Mostrar() {
  for (QWidget *w : findChildren<QWidget *>()) {
    const QVariant fila = w->property("fila");
    if (fila.isValid()) w->setVisible(Reglas.Muestra(static_cast<std::uint32_t>(fila.toULongLong())));
    if (w->property("concedido").isValid()) w->setVisible(Reglas.DescuentoProntoPago != 0);
  }
  // The issue date has no "fila" tag: without its option it stays in view and is only locked.
  EEmision->setEnabled(Reglas.Muestra(fpEmision));
  escribiendo_ = true;
  // Has to come before Escribir sets the days, because a spin box cuts a value to its range. With
  // Qt's default maximum of 99, a credit of 120 days would show as 99 even if 180 were allowed.
  // Narrowing the range can also change the value and raise valueChanged, hence the flag.
  seDiasDeVencimiento->setRange(0, Reglas.MaximosDiasDeCredito);
  SECopias->setValue(Reglas.Copias);
  chVisualizarImpresion->setChecked(Reglas.VisualizarImpresion);
  chImprimirNotaEntrega->setChecked(Reglas.ImprimirNotaEntrega);
  SENotaEntrega->setValue(Reglas.CopiasNotaEntrega);
  // Set directly because toggled is raised only on a change: a box that was unchecked and stays so
  // would send nothing to its copies box.
  SENotaEntrega->setEnabled(Reglas.ImprimirNotaEntrega);
  chImprimirReciboCaja->setChecked(Reglas.ImprimirReciboCaja);
  SEReciboCaja->setValue(Reglas.CopiasReciboCaja);
  SEReciboCaja->setEnabled(Reglas.ImprimirReciboCaja);
  ENota->setText(Reglas.Nota);
  ENumeroCheque->setText(Reglas.NumeroCheque);
  ENumeroTarjeta->setText(Reglas.NumeroTarjeta);
  cbTarjeta->setCurrentText(Reglas.TipoTarjeta);
  escribiendo_ = false;
  Escribir();
  // Done once the rows are shown or hidden, so that the dialog's size fits those that remain.
  adjustSize();
}

// Copies Reglas to the boxes and sets which of them are open. The flag is simply lowered at the
// end, not restored to its former state, so a caller that raised it for its own writing cannot
// count on it after this call.
void TFormaDePagoForm::Escribir(const QWidget *enEdicion) {
  escribiendo_ = true;
  const std::pair<TCustomNumEdit *, double> cifras[] = {
      {EPrimerDescuento, Reglas.PrimerDescuento}, {EPorcPrimerDescuento, Reglas.PorcPrimerDescuento},
      {ETotalItems, Reglas.TotalItems},           {ESegundoDescuento, Reglas.Descuento},
      {EPorcSegundoDescuento, Reglas.PorcDescuento}, {EFlete, Reglas.Flete},
      {EPorcFlete, Reglas.PorcFlete},             {ETotalNeto, Reglas.SubTotal},
      {EImpuesto, Reglas.Impuesto},               {EPorcImpuesto, Reglas.PorcImpuesto},
      {ETotalOperacion, Reglas.Total},            {EEfectivo, Reglas.Efectivo},
      {ECheque, Reglas.Cheque},                   {ETarjeta, Reglas.Tarjeta},
      {ERetencion, Reglas.Retencion},             {ECredito, Reglas.Credito},
      {EDctoProntoPago, Reglas.DescuentoProntoPago}, {EVuelto, Reglas.Vuelto}};
  // The box named in enEdicion is passed over so that text being typed is not replaced. With
  // nullptr there is no such box and every figure is written.
  for (const auto &[caja, valor] : cifras)
    if (caja != enEdicion || caja->isReadOnly()) caja->SetValue(valor);
  EEmision->setDate(Reglas.Emision);
  EVence->setDate(Reglas.Vence);
  seDiasDeVencimiento->setValue(Reglas.Dias);
  // A number, a card type or a due date is open only while its amount is above zero. With the
  // cheque at 0 its number is disabled and Tab skips it; with 50 it opens. RegistrarBtnClick
  // relies on EVence being open to know whether its date counts.
  ENumeroCheque->setEnabled(Reglas.Cheque > 0);
  ENumeroTarjeta->setEnabled(Reglas.Tarjeta > 0);
  cbTarjeta->setEnabled(Reglas.Tarjeta > 0);
  seDiasDeVencimiento->setEnabled(Reglas.Credito > 0);
  EVence->setEnabled(Reglas.Credito > 0);
  escribiendo_ = false;
}

// Takes the payment parts, texts and printing choices from the boxes. Discount, freight, both
// dates and the credit days are left out on purpose of this reading: they reach Reglas through its
// own methods, which may refuse or adjust them.
void TFormaDePagoForm::Leer() {
  // What each box has taken: a box being typed into is read by its own leave (or by F9).
  Reglas.Efectivo = EEfectivo->ValorAlmacenado();
  Reglas.Cheque = ECheque->ValorAlmacenado();
  Reglas.Tarjeta = ETarjeta->ValorAlmacenado();
  Reglas.Retencion = ERetencion->ValorAlmacenado();
  Reglas.Credito = ECredito->ValorAlmacenado();
  Reglas.NumeroCheque = ENumeroCheque->text();
  Reglas.NumeroTarjeta = ENumeroTarjeta->text();
  Reglas.TipoTarjeta = cbTarjeta->currentText();
  Reglas.DocumentoDevolucion = EDocumentoDevolucion->text();
  Reglas.Nota = ENota->text();
  Reglas.Copias = SECopias->value();
  Reglas.VisualizarImpresion = chVisualizarImpresion->isChecked();
  Reglas.ImprimirNotaEntrega = chImprimirNotaEntrega->isChecked();
  Reglas.CopiasNotaEntrega = SENotaEntrega->value();
  Reglas.ImprimirReciboCaja = chImprimirReciboCaja->isChecked();
  Reglas.CopiasReciboCaja = SEReciboCaja->value();
  // Comes last, so the change is worked out from the parts just read and not from the earlier
  // ones.
  Reglas.ActualizarVuelto();
}

// Acts on the four payment boxes; for the others with the filter no entry matches and nothing
// happens. The boxes are read first so that LlenarAlEntrar decides on current figures. When it
// answers true, the amount it left in Reglas is put in the box.
void TFormaDePagoForm::Entrada(QWidget *caja) {
  const std::pair<QWidget *, TCampoPagoVenta> pagos[] = {{EEfectivo, TCampoPagoVenta::Efectivo},
                                                         {ECheque, TCampoPagoVenta::Cheque},
                                                         {ETarjeta, TCampoPagoVenta::Tarjeta},
                                                         {ECredito, TCampoPagoVenta::Credito}};
  for (const auto &[w, campo] : pagos) {
    if (w != caja) continue;
    Leer();
    if (Reglas.LlenarAlEntrar(campo)) {
      auto *num = static_cast<TCustomNumEdit *>(w);
      const double valor = campo == TCampoPagoVenta::Efectivo   ? Reglas.Efectivo
                           : campo == TCampoPagoVenta::Cheque   ? Reglas.Cheque
                           : campo == TCampoPagoVenta::Tarjeta ? Reglas.Tarjeta
                                                                : Reglas.Credito;
      num->SetValue(valor);
      // The proposed amount is left selected, so that typing replaces it instead of adding digits
      // to it.
      num->selectAll();
    }
    Escribir();
  }
}

// Passes what was left in a box to Reglas and redraws the figures. It is reached from the event
// filter for dates, from the Salida signal for amounts, and from RegistrarBtnClick for whatever
// has the focus. Rules that refuse a value throw, and the callers catch it.
void TFormaDePagoForm::Salida(QWidget *caja) {
  if (escribiendo_) return;
  if (caja == EEmision) {
    // A day its month lacks is refused by the box itself, which keeps the focus: its stand-in
    // date would be moved into the working month as if it had been typed. Nor is the focus
    // passing through while another box refuses to be left (the due date) leaving this one: its
    // figures written again would put the dialog's due date over the one being corrected.
    if (!EEmision->FechaExiste() || TSalidaCaja::EnCurso(EEmision)) return;
    Leer();
    // Reglas may keep a date other than the one typed; the beep marks a true answer, and Escribir
    // then shows the date it holds.
    if (Reglas.AsignarEmision(EEmision->date(), MesDeTrabajo(Contexto().RutaDatos))) QApplication::beep();
    Escribir();
    return;
  }
  // The due date checks itself as it is left (TSalidaCaja).
  if (caja == EVence) return;
  // RegistrarBtnClick can pass a button or a text box here; those are not amounts, so there is
  // nothing to settle.
  auto *num = qobject_cast<TCustomNumEdit *>(caja);
  if (num == nullptr) return;
  // Value and typed mark are taken before Escribir rewrites the box. The mark is then cleared, so
  // a second leave without typing in between, such as by Tab and later F9, does not pass the same
  // figure as newly typed.
  const double valor = num->Value();
  const bool tecleado = num->Modificado();
  num->SetModificado(false);
  Leer();
  using TCaja = TFormaPagoVenta::TCajaDesglose;
  const std::pair<QWidget *, TCaja> desglose[] = {{ESegundoDescuento, TCaja::Descuento},
                                                  {EPorcSegundoDescuento, TCaja::PorcDescuento},
                                                  {EFlete, TCaja::Flete},
                                                  {EPorcFlete, TCaja::PorcFlete}};
  for (const auto &[w, c] : desglose)
    if (w == caja) Reglas.SalirDeCaja(c, valor, tecleado);
  // Typed, the retention is the person's: a discount or freight typed later leaves it as it is.
  if (caja == ERetencion && tecleado) Reglas.AsignarRetencion(valor);
  // The box the focus went to is entered after this (Tab, Enter or a click): it must find the
  // figures of what was just left, its own included, before it reads them.
  Escribir(nullptr);
  // Works only after Escribir, which has just opened the number box: a disabled widget cannot take
  // the focus. A number already filled in is not asked for again.
  if (caja == ECheque && Reglas.Cheque > 0 && ENumeroCheque->text().isEmpty()) ENumeroCheque->setFocus();
  else if (caja == ETarjeta && Reglas.Tarjeta > 0 && ENumeroTarjeta->text().isEmpty()) ENumeroTarjeta->setFocus();
}

// Only watches: it hands the event on to the base class, so the box still does its own focus work.
bool TFormaDePagoForm::eventFilter(QObject *objeto, QEvent *evento) {
  if (isVisible()) {
    // A box that refuses what it holds has said why and keeps the focus; nothing goes further.
    try {
      // Amount boxes are left out of FocusOut because they announce their leaving with the Salida
      // signal; handling both would settle the same figure twice.
      if (evento->type() == QEvent::FocusIn) Entrada(static_cast<QWidget *>(objeto));
      else if (evento->type() == QEvent::FocusOut && !qobject_cast<TCustomNumEdit *>(objeto))
        Salida(static_cast<QWidget *>(objeto));
    } catch (const EAbort &) {
      // Already told: the box keeps the focus.
    } catch (const ETarsel &e) {
      MostrarExcepcion(e);
    }
  }
  return QDialog::eventFilter(objeto, evento);
}

// Decided when the dialog is shown, because Reglas is filled after the constructor has run. F5
// tests the same enabled state, so key and button agree.
void TFormaDePagoForm::showEvent(QShowEvent *e) {
  FormatoBtn->setEnabled(Reglas.PuedeElegirFormato());
  QDialog::showEvent(e);
}

// Enter clicks the button that has the focus, or else moves on to the next box as Tab does. F9, F5
// and Enter stop here; other keys, Escape among them, keep the usual behaviour of QDialog.
void TFormaDePagoForm::keyPressEvent(QKeyEvent *e) {
  switch (e->key()) {
    case Qt::Key_F9:
      RegistrarBtnClick();
      return;
    case Qt::Key_F5:
      if (FormatoBtn->isEnabled()) FormatoBtnClick();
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

// Takes the person to the box at fault after a refused registration. For discount and freight that
// is the amount, not the percentage. Ninguno leaves w null and the focus where it was.
void TFormaDePagoForm::Enfocar(TCampoPagoVenta campo) {
  QWidget *w = nullptr;
  switch (campo) {
    case TCampoPagoVenta::Efectivo: w = EEfectivo; break;
    case TCampoPagoVenta::Cheque: w = ECheque; break;
    case TCampoPagoVenta::NumeroCheque: w = ENumeroCheque; break;
    case TCampoPagoVenta::Tarjeta: w = ETarjeta; break;
    case TCampoPagoVenta::NumeroTarjeta: w = ENumeroTarjeta; break;
    case TCampoPagoVenta::Retencion: w = ERetencion; break;
    case TCampoPagoVenta::Credito: w = ECredito; break;
    case TCampoPagoVenta::Vence: w = EVence; break;
    case TCampoPagoVenta::Descuento: w = ESegundoDescuento; break;
    case TCampoPagoVenta::Flete: w = EFlete; break;
    case TCampoPagoVenta::Ninguno: break;
  }
  if (w) {
    // The box may be locked, as the cheque number is while the cheque is 0, and a disabled widget
    // would ignore setFocus.
    w->setEnabled(true);
    w->setFocus();
  }
}

void TFormaDePagoForm::RegistrarBtnClick() {
  // The box being typed into is left first, with its own check: refused, nothing is registered.
  if (!TSalidaCaja::Ir(RegistrarBtn)) return;
  // A box being typed into counts as it reads now; one that refuses it keeps the dialog open.
  try {
    if (QWidget *f = QApplication::focusWidget()) Salida(f);
    // Needed even after Salida, which returns without reading anything when the focus is on a
    // button, a text box or the due date.
    Leer();
  } catch (const EAbort &) {
    return;
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return;
  }
  // Without credit the box is locked and its date does not count, so Reglas keeps the one it has.
  if (EVence->isEnabled()) Reglas.Vence = EVence->date();
  try {
    // A refusal comes as EPagoVenta with the field at fault in Campo. The dialog then stays open
    // on that field, since accept is reached only when nothing was thrown.
    Reglas.Registrar();
  } catch (const EPagoVenta &e) {
    MostrarExcepcion(e);
    Enfocar(e.Campo);
    return;
  }
  accept();
}

void TFormaDePagoForm::FormatoBtnClick() {
  // The list counts from 0 and FormatoImpresion from 1: format 3 is offered as index 2, and
  // choosing index 0 stores 1.
  const int elegido = SeleccionarFormatoImpresion(Reglas.Formatos, Reglas.FormatoImpresion - 1,
                                                  QStringLiteral("Selección de Formato de Impresión"));
  Reglas.FormatoImpresion = elegido + 1;
}

// Returns a function that builds a new dialog on each call, works on a copy of the payment and
// copies it back whether the dialog was accepted or cancelled. The answer is therefore Aceptado,
// not the result of exec. The function keeps the bare pointer padre, which must still be valid
// when it is called.
std::function<bool(TFormaPagoVenta &)> DialogoFormaPagoVenta(QWidget *padre) {
  return [padre](TFormaPagoVenta &pago) {
    TFormaDePagoForm f(padre);
    f.Reglas = pago;
    f.Mostrar();
    f.exec();
    pago = f.Reglas;
    return pago.Aceptado;
  };
}

// The document keeps the function, so padre has to outlive any later use of it by documento.
void ConectarFormaPagoVenta(QWidget *padre, TFacturaVenta &documento) {
  documento.DialogoFormaPago = DialogoFormaPagoVenta(padre);
}

// Does not open the dialog itself: it installs it in the document and leaves the rest to
// Registrar, whose answer it returns. The connection must come first, so that Registrar finds the
// dialog in place.
bool PedirFormaPagoVenta(QWidget *padre, TFacturaVenta &documento) {
  ConectarFormaPagoVenta(padre, documento);
  // F9 registers for good, also after a pending save of this document that failed.
  documento.Pendiente = false;
  return documento.Registrar();
}
