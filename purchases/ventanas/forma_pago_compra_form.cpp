/*
 * Builds and runs the modal dialog where a purchase's discount, freight, tax and payment parts are
 * settled. The boxes hold no figures of their own: leaving one hands its value to calculo_, which
 * works out the rest, and Mostrar then writes the whole state back into the boxes. Which rows are
 * seen depends on the option mask given to Preparar, and Colocar stacks them from the table
 * filas_, so Preparar has to run before the dialog is shown. F9 asks calculo_ to register; a
 * refusal moves the focus to the field at fault, and success sets Aceptado. The two free functions
 * at the end wrap this for callers and copy results out only after acceptance.
 */
#include "purchases/ventanas/forma_pago_compra_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/base/contexto.h"
#include "core/widgets/caja_fecha.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/salida_caja.h"
#include "core/widgets/largo_caja.h"
#include "platform/inifile.h"
#include "purchases/compras.h"

namespace {

const char *const kMonto = "0.00;-,0.00";
const char *const kPorcentaje = ",0.00%";
constexpr int kPaso = 26;  // a box's height and the gap between rows
constexpr int kAncho = 760;
// The row of what a return takes back of what was granted: no bit of the caller's mask, shown
// when there is something to take back.
constexpr std::uint32_t kFilaConcedido = 0x80000000u;

// The format is compared by address, not by text, so a percentage box is recognised only when
// kPorcentaje itself is passed. An equal string written elsewhere could give a 115 wide box
// without the limit of 100. The box belongs to padre, which deletes it.
TRxCalcEdit *Monto(QWidget *padre, const char *nombre, const char *formato = kMonto) {
  auto *c = new TRxCalcEdit(padre);
  c->setObjectName(QLatin1String(nombre));
  c->SetDisplayFormat(QLatin1String(formato));
  if (formato == kPorcentaje) c->SetMaxValue(100);
  c->resize(formato == kPorcentaje ? 80 : 115, 20);
  return c;
}

// The read-only counterpart of Monto: with no focus policy, neither Tab nor a click stops here, so
// these boxes take no part in the entry and exit handling.
TCurrencyEdit *Mostrado(QWidget *padre, const char *nombre, const char *formato = kMonto) {
  auto *c = new TCurrencyEdit(padre);
  c->setObjectName(QLatin1String(nombre));
  c->SetDisplayFormat(QLatin1String(formato));
  c->setReadOnly(true);
  c->setFocusPolicy(Qt::NoFocus);
  c->resize(formato == kPorcentaje ? 80 : 115, 20);
  return c;
}

// The buddy is what makes an ampersand in the caption work as a shortcut: Alt and the letter focus
// caja. Without a box the caption is plain text.
QLabel *Titulo(QWidget *padre, const QString &texto, QWidget *caja = nullptr) {
  auto *l = new QLabel(texto, padre);
  l->resize(130, 20);
  if (caja) l->setBuddy(caja);
  return l;
}

}  // namespace

TFormaDePagoCompraForm::TFormaDePagoCompraForm(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FormaDePagoCompraForm"));
  setWindowTitle(QStringLiteral("Forma de Pago"));
  setModal(true);

  EPrimerDescuento = Mostrado(this, "EPrimerDescuento");
  EPorcPrimerDescuento = Mostrado(this, "EPorcPrimerDescuento", kPorcentaje);
  ETotalItems = Mostrado(this, "ETotalItems");
  ESegundoDescuento = Monto(this, "ESegundoDescuento");
  EPorcSegundoDescuento = Monto(this, "EPorcSegundoDescuento", kPorcentaje);
  EFlete = Monto(this, "EFlete");
  EPorcFlete = Monto(this, "EPorcFlete", kPorcentaje);
  ETotalNeto = Monto(this, "ETotalNeto");
  EImpuesto = Monto(this, "EImpuesto");
  EPorcImpuesto = Mostrado(this, "EPorcImpuesto", kPorcentaje);
  ETotalSinDerechoACredito = Mostrado(this, "ETotalSinDerechoACredito");
  ETotalSinDerechoACredito->setEnabled(false);
  ETotalOperacion = Mostrado(this, "ETotalOperacion");
  ETotalOperacion->setEnabled(false);

  EEfectivo = Monto(this, "EEfectivo");
  ECheque = Monto(this, "ECheque");
  ENumeroCheque = new QLineEdit(this);
  ENumeroCheque->setObjectName(QStringLiteral("ENumeroCheque"));
  LimitarCaracteres(ENumeroCheque, 12);
  ENumeroCheque->resize(110, 20);
  // The companion boxes of cheque, card and credit start disabled. The exit handler of each amount
  // enables them once that amount is above zero.
  ENumeroCheque->setEnabled(false);
  ETarjeta = Monto(this, "ETarjeta");
  ENumeroTarjeta = new QLineEdit(this);
  ENumeroTarjeta->setObjectName(QStringLiteral("ENumeroTarjeta"));
  LimitarCaracteres(ENumeroTarjeta, 20);
  ENumeroTarjeta->resize(110, 20);
  ENumeroTarjeta->setEnabled(false);
  cbTarjeta = new QComboBox(this);
  cbTarjeta->setObjectName(QStringLiteral("cbTarjeta"));
  cbTarjeta->setEditable(true);
  cbTarjeta->addItems({QStringLiteral("VISA"), QStringLiteral("MASTER "), QStringLiteral("AMEX"), QStringLiteral("DINNERS")});
  LimitarCaracteres(cbTarjeta->lineEdit(), 8);
  cbTarjeta->resize(115, 20);
  cbTarjeta->setEnabled(false);
  ERetencion = Monto(this, "ERetencion");
  EDctoProntoPago = Mostrado(this, "EDctoProntoPago");
  EDctoProntoPago->setEnabled(false);
  ECredito = Monto(this, "ECredito");
  seDiasDeVencimiento = new QSpinBox(this);
  seDiasDeVencimiento->setObjectName(QStringLiteral("seDiasDeVencimiento"));
  seDiasDeVencimiento->resize(55, 20);
  seDiasDeVencimiento->setEnabled(false);
  EVence = new TCajaFecha(this);
  EVence->setObjectName(QStringLiteral("EVence"));
  // Click focus keeps the due date out of the Tab chain; from the keyboard the date is reached
  // through the days, which calculo_ turns into a date.
  EVence->setFocusPolicy(Qt::ClickFocus);
  EVence->resize(105, 20);
  EVence->setEnabled(false);

  Marco = new QFrame(this);
  Marco->setFrameShape(QFrame::HLine);
  Marco->setFrameShadow(QFrame::Sunken);
  EEmision = new TCajaFecha(this);
  EEmision->setObjectName(QStringLiteral("EEmision"));
  EEmision->resize(105, 20);
  EDocumentoDevolucion = new QLineEdit(this);
  EDocumentoDevolucion->setObjectName(QStringLiteral("EDocumentoDevolucion"));
  EDocumentoDevolucion->resize(115, 20);
  EVuelto = Mostrado(this, "EVuelto");
  EVuelto->setEnabled(false);
  ENota = new QLineEdit(this);
  ENota->setObjectName(QStringLiteral("ENota"));
  LimitarCaracteres(ENota, 100);
  chVisualizarImpresion = new QCheckBox(QStringLiteral("Visualizar Impresión"), this);
  chVisualizarImpresion->setObjectName(QStringLiteral("chVisualizarImpresion"));
  SECopias = new QSpinBox(this);
  SECopias->setObjectName(QStringLiteral("SECopias"));
  SECopias->setRange(0, 999);
  chImprimirNotaEntrega = new QCheckBox(QStringLiteral("Imprimir Nota de Entrega"), this);
  SENotaEntrega = new QSpinBox(this);
  SENotaEntrega->setRange(0, 999);
  SENotaEntrega->setEnabled(false);
  chImprimirReciboCaja = new QCheckBox(QStringLiteral("Imprimir Recibo de Caja"), this);
  SEReciboCaja = new QSpinBox(this);
  SEReciboCaja->setRange(0, 999);
  SEReciboCaja->setEnabled(false);

  RegistrarBtn = new QPushButton(QStringLiteral("F9 · Registrar"), this);
  RegistrarBtn->setObjectName(QStringLiteral("RegistrarBtn"));
  CancelarBtn = new QPushButton(QStringLiteral("Cancelar"), this);
  CancelarBtn->setObjectName(QStringLiteral("CancelarBtn"));
  FormatoImpresionBtn = new QPushButton(QStringLiteral("F5 · Formato Impresión"), this);
  // No purchase document offers print formats to choose from.
  FormatoImpresionBtn->setEnabled(false);
  // With autoDefault off, no button takes Enter from the box being edited. keyPressEvent relies on
  // this to use Enter as a move to the next box.
  for (QPushButton *b : {RegistrarBtn, CancelarBtn, FormatoImpresionBtn}) {
    b->setAutoDefault(false);
    b->resize(b == FormatoImpresionBtn ? 150 : 110, 26);
  }

  // Adds one row to filas_. The order inside controles matters to Colocar: 0 is the caption, 1 the
  // main box, and from 2 on the companions laid out after it. alto counts the lines the row takes,
  // and the order of these calls is the order in which rows stack in their column.
  const auto fila = [this](std::uint32_t bit, const QString &texto, QList<QWidget *> cajas, bool derecha, int alto = 1) {
    QList<QWidget *> controles{Titulo(this, texto, cajas.value(0))};
    controles += cajas;
    filas_.append({bit, controles, derecha, alto});
  };
  fila(fpCompraDescuentoProductos, QStringLiteral("Descuento en Productos"), {EPrimerDescuento, EPorcPrimerDescuento},
       false);
  fila(fpCompraTotalBruto, QStringLiteral("Total Bruto"), {ETotalItems}, false);
  fila(fpCompraDescuento, QStringLiteral("&Descuento"), {ESegundoDescuento, EPorcSegundoDescuento}, false);
  fila(fpCompraFlete, QStringLiteral("&Flete"), {EFlete, EPorcFlete}, false);
  fila(fpCompraBaseEImpuesto, QStringLiteral("B&ase Imponible"), {ETotalNeto}, false);
  fila(fpCompraBaseEImpuesto, QStringLiteral("Impuesto"), {EImpuesto, EPorcImpuesto}, false);
  fila(fpCompraSinCreditoFiscal, QStringLiteral("Sin derecho a Credito Fiscal"), {ETotalSinDerechoACredito}, false);
  fila(fpCompraTotalPagar, QStringLiteral("Total a pagar"), {ETotalOperacion}, false);
  fila(fpCompraEfectivo, QStringLiteral("&Efectivo"), {EEfectivo}, true);
  fila(fpCompraCheque, QStringLiteral("&Cheque"),
       {ECheque, Titulo(this, QStringLiteral("No."), ENumeroCheque), ENumeroCheque}, true);
  fila(fpCompraTarjeta, QStringLiteral("Tar&jeta "),
       {ETarjeta, Titulo(this, QStringLiteral("No."), ENumeroTarjeta), ENumeroTarjeta, Titulo(this, QStringLiteral("Tipo"), cbTarjeta),
        cbTarjeta},
       true, 2);
  fila(fpCompraRetencion, QStringLiteral("Retención"), {ERetencion}, true);
  fila(kFilaConcedido, QStringLiteral("Dcto. Pronto Pago"), {EDctoProntoPago}, true);
  fila(fpCompraCredito, QStringLiteral("Credit&o"),
       {ECredito, Titulo(this, QStringLiteral("Días de Vencimeinto"), seDiasDeVencimiento), seDiasDeVencimiento,
        Titulo(this, QStringLiteral("Vence"), EVence), EVence},
       true, 2);
  // An alto of 0 marks a row that does not stack: Colocar still shows or hides it by its bit, but
  // places it at a fixed spot under the dividing line. Such rows need exactly two controls, and a
  // case for their bit in the switch there.
  filas_.append({fpCompraEmision, {Titulo(this, QStringLiteral("Emisión"), EEmision), EEmision}, false, 0});
  filas_.append({fpCompraReciboDevolucion,
                 {Titulo(this, QStringLiteral("Número Recibo Devolución"), EDocumentoDevolucion), EDocumentoDevolucion},
                 true, 0});
  filas_.append({fpCompraVuelto, {Titulo(this, QStringLiteral("Vuelto"), EVuelto), EVuelto}, true, 0});
  filas_.append({fpCompraNotaEntrega, {chImprimirNotaEntrega, SENotaEntrega}, true, 0});
  filas_.append({fpCompraReciboCaja, {chImprimirReciboCaja, SEReciboCaja}, true, 0});
  // These two captions are in no row. Colocar finds them again by object name and uses the result
  // unchecked, so the names here and there must stay the same.
  Titulo(this, QStringLiteral("&Nota"), ENota)->setObjectName(QStringLiteral("lbNota"));
  Titulo(this, QStringLiteral("No. Copias"), SECopias)->setObjectName(QStringLiteral("Label6"));

  // The signals are connected after the combo got its items, so the first item was selected
  // without calculo_ hearing of it. The next line copies that choice over by hand.
  ConectarCajas();
  calculo_.CodigoTarjeta = cbTarjeta->currentText();
  CifrasCompletas(this);
  // A payment part that is no amount is refused as its box is left, not at F9.
  for (const auto &[caja, nombre] : {std::pair{EEfectivo, "Efectivo"}, {ECheque, "Cheque"}, {ETarjeta, "Tarjeta"},
                                     {ECredito, "Crédito"}, {ESegundoDescuento, "Descuento"},
                                     {EPorcSegundoDescuento, "Descuento"}, {EFlete, "Flete"}, {EPorcFlete, "Flete"}})
    ComprobarComoPartePago(caja, QString::fromUtf8(nombre));
  // A return's discount below its share, or its freight above it, is refused at its box too.
  for (const auto &[caja, descuento, porcentaje] :
       {std::tuple{ESegundoDescuento, true, false}, {EPorcSegundoDescuento, true, true}, {EFlete, false, false},
        {EPorcFlete, false, true}})
    caja->ComprobarSalida = [this, caja = caja, descuento = descuento, porcentaje = porcentaje,
                             parte = caja->ComprobarSalida](double v) {
      // parte is the check the box had before this one, captured before the member is replaced, so
      // both run, the older first. Dropping the capture would lose the check set by
      // ComprobarComoPartePago.
      if (parte) parte(v);
      // Only a figure the person typed is tested against the breakdown; one that calculo_ put in
      // the box can be passed through without being refused.
      if (caja->property("marca").toBool() || caja->Modificado()) calculo_.ComprobarDesglose(descuento, porcentaje, v);
    };
  // A retention above the total is refused in its box, where it is corrected.
  ComprobarComoRetencion(ERetencion, [this] { return calculo_.TotalOperacion; });
  // A first layout, made before any options are known. Preparar lays the window out again with the
  // real ones.
  Colocar();
}

// What the boxes and the buttons run.
void TFormaDePagoCompraForm::ConectarCajas() {
  // The typing marker: a box typed into is acted on when left, and is not refilled on entry.
  for (TRxCalcEdit *c : {ESegundoDescuento, EPorcSegundoDescuento, EFlete, EPorcFlete, ETotalNeto, EImpuesto, EEfectivo,
                         ECheque, ETarjeta, ERetencion, ECredito}) {
    c->setProperty("marca", false);
    // Qt emits textEdited for typing but not for setText, so a figure written by the program does
    // not count as typed through this connection.
    connect(c, &QLineEdit::textEdited, this, [c] { c->setProperty("marca", true); });
    // The filter brings each FocusIn of these boxes to eventFilter, and from there to Entrada.
    c->installEventFilter(this);
  }
  // These six share one handler because a change in one of them alters the others through
  // calculo_; the payment parts below have their own.
  for (TRxCalcEdit *c : {ESegundoDescuento, EPorcSegundoDescuento, EFlete, EPorcFlete, ETotalNeto, EImpuesto})
    connect(c, &TCustomNumEdit::Salida, this, [this, c] { SalidaBreakdown(c); });
  connect(EEfectivo, &TCustomNumEdit::Salida, this, [this] {
    Leer(EEfectivo);
    calculo_.MarcaEfectivo = false;
    EEfectivo->setProperty("marca", false);
    calculo_.ActualizarVuelto();
    Mostrar();
  });
  connect(ERetencion, &TCustomNumEdit::Salida, this, [this] {
    // Typed, the retention is the person's: a discount or freight typed later leaves it as it is.
    if (ERetencion->property("marca").toBool() || ERetencion->isModified())
      calculo_.AsignarRetencion(ERetencion->ValorAlmacenado());
    else
      Leer(ERetencion);
    ERetencion->setProperty("marca", false);
    calculo_.ActualizarVuelto();
    Mostrar();
  });
  connect(ECheque, &TCustomNumEdit::Salida, this, &TFormaDePagoCompraForm::SalidaCheque);
  connect(ETarjeta, &TCustomNumEdit::Salida, this, &TFormaDePagoCompraForm::SalidaTarjeta);
  connect(ECredito, &TCustomNumEdit::Salida, this, &TFormaDePagoCompraForm::SalidaCredito);
  // These texts need no calculation, so they go to calculo_ on each change and not on leaving.
  // Whoever fills the boxes from calculo_ should block the signals, as Preparar does.
  connect(ENumeroCheque, &QLineEdit::textChanged, this, [this](const QString &t) { calculo_.NumeroCheque = t; });
  connect(ENumeroTarjeta, &QLineEdit::textChanged, this, [this](const QString &t) { calculo_.NumeroTarjeta = t; });
  connect(cbTarjeta, &QComboBox::currentTextChanged, this, [this](const QString &t) { calculo_.CodigoTarjeta = t; });
  connect(EDocumentoDevolucion, &QLineEdit::textChanged, this, [this](const QString &t) { calculo_.DocumentoDevolucion = t; });
  connect(ENota, &QLineEdit::textChanged, this, [this](const QString &t) { calculo_.Nota = t; });
  connect(seDiasDeVencimiento, &QSpinBox::valueChanged, this, [this](int d) {
    // Mostrar sets this spin box too, which fires valueChanged. Without the guard that would
    // assign the days again and call Mostrar from inside itself.
    if (mostrando_) return;
    calculo_.AsignarDias(d);
    Mostrar();
  });
  TSalidaCaja::Vigilar(EVence, [this](QWidget *destino) { SalidaVence(destino); });
  connect(EEmision, &QDateEdit::editingFinished, this, &TFormaDePagoCompraForm::SalidaEmision);
  connect(chImprimirNotaEntrega, &QCheckBox::toggled, SENotaEntrega, &QWidget::setEnabled);
  connect(chImprimirReciboCaja, &QCheckBox::toggled, SEReciboCaja, &QWidget::setEnabled);
  connect(RegistrarBtn, &QPushButton::clicked, this, &TFormaDePagoCompraForm::RegistrarBtnClick);
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
  TSalidaCaja::Cancela(CancelarBtn);
}

TFormaDePagoCompraForm::~TFormaDePagoCompraForm() = default;

// The boxes take what is typed: a part above its bound is refused at F9, saying which and how
// much it may be, never cut down to it without a word.
void TFormaDePagoCompraForm::FijarMaximoEfectivo(double v) { calculo_.MaximoEfectivo = v; }
void TFormaDePagoCompraForm::FijarMaximoCheque(double v) { calculo_.MaximoCheque = v; }
void TFormaDePagoCompraForm::FijarMaximoCredito(double v) { calculo_.MaximoCredito = v; }
void TFormaDePagoCompraForm::FijarMaximoRetencion(double v) { calculo_.MaximoRetencion = v; }
// The bounds for a return: the least discount and the most freight. They are only stored here;
// MostrarFormaPagoCompra gives callers the chance to set them in ajustar, before Preparar runs.
void TFormaDePagoCompraForm::FijarDesgloseDevuelto(double minimoDescuento, double maximoFlete) {
  calculo_.MinimoDescuento = minimoDescuento;
  calculo_.MaximoFlete = maximoFlete;
}

// Loads a payment and its breakdown into the dialog. The public limits MaximosDiasDeCredito and
// PorcRetencion must be set beforehand, since they are copied into calculo_ ahead of its own
// Preparar. Colocar and Mostrar come last because row visibility and figures are both read from
// calculo_.
void TFormaDePagoCompraForm::Preparar(std::uint32_t opciones, const TFormaPago &pago,
                                      const TDesgloseOperacion &desglose) {
  Aceptado = false;
  calculo_.MaximosDiasDeCredito = MaximosDiasDeCredito;
  calculo_.PorcRetencion = PorcRetencion;
  calculo_.Preparar(opciones, pago, desglose);
  // A negative limit counts as 0: given -1, the maximum becomes 0 and the box can hold no days but
  // 0.
  seDiasDeVencimiento->setMaximum(std::max(0, MaximosDiasDeCredito));
  EEmision->setEnabled(calculo_.Muestra(fpCompraEmision));
  // The texts come from calculo_, so their change signals are held back until the end of this
  // method to keep them from being written straight back.
  const QSignalBlocker b1(ENumeroCheque), b2(ENumeroTarjeta), b3(EDocumentoDevolucion), b4(ENota);
  ENumeroCheque->setText(calculo_.NumeroCheque);
  ENumeroTarjeta->setText(calculo_.NumeroTarjeta);
  // An empty card code leaves the combo as it stands. The next line then copies the combo's text
  // back, so calculo_ and the screen agree: with no code given and VISA showing, calculo_ holds
  // VISA.
  if (!calculo_.CodigoTarjeta.isEmpty()) cbTarjeta->setCurrentText(calculo_.CodigoTarjeta);
  calculo_.CodigoTarjeta = cbTarjeta->currentText();
  EDocumentoDevolucion->setText(calculo_.DocumentoDevolucion);
  ENota->setText(calculo_.Nota);
  Colocar();
  Mostrar();
}

// The row of what was granted has no bit in the mask, so its amount decides: it shows for any
// value other than 0. Every other row is asked of calculo_ by its bit.
bool TFormaDePagoCompraForm::Muestra(const TFila &f) const {
  return f.bit == kFilaConcedido ? calculo_.DescuentoProntoPago != 0 : calculo_.Muestra(f.bit);
}

void TFormaDePagoCompraForm::Colocar() {
  // Rows shown stack one under the other, each column from the top; the product discount keeps
  // the first place and pushes the left column one row down. Every amount box is as wide as the
  // largest figure it may be given needs; the right column and the window make room for them.
  int anchoMonto = 115;
  // The search also returns percentage boxes and other numeric ones; CifraCompleta picks those
  // whose width follows the largest figure. All of them get one common width so that the columns
  // stay aligned.
  const QList<TCustomNumEdit *> montos = findChildren<TCustomNumEdit *>();
  for (TCustomNumEdit *c : montos)
    if (c->CifraCompleta()) anchoMonto = std::max(anchoMonto, c->sizeHint().width());
  for (TCustomNumEdit *c : montos)
    if (c->CifraCompleta()) c->resize(anchoMonto, 20);
  // The right column starts after the caption (172), the amount, a gap of 5, the percentage box
  // (80) and a margin of 20. With amounts 115 wide that gives 402, so the minimum of 405 holds; at
  // 140 wide it gives 427 and the column moves right.
  const int xIzq = 10, xDer = std::max(405, xIzq + 172 + anchoMonto + 5 + 80 + 20);
  const bool primera = calculo_.Muestra(fpCompraDescuentoProductos);
  // With the product discount shown, its row sits at 13 and the left column starts at 52; without
  // it, the column starts at 26, level with the right one.
  int yIzq = primera ? 2 * kPaso : kPaso;
  int yDer = kPaso;
  int abajo = 0;
  // The right column's boxes start past its widest caption shown ("Dcto. Pronto Pago" is wider
  // than the others).
  int sangria = 75;
  for (const TFila &f : filas_)
    if (f.derecha && f.alto != 0 && Muestra(f)) sangria = std::max(sangria, f.controles[0]->sizeHint().width() + 6);
  for (const TFila &f : filas_) {
    const bool visible = Muestra(f);
    for (QWidget *w : f.controles) w->setVisible(visible);
    // Rows under the dividing line have had their visibility set and wait for the second loop,
    // because their position depends on where the stacked rows end.
    if (f.alto == 0) continue;
    if (!visible) continue;
    int y;
    if (f.bit == fpCompraDescuentoProductos) {
      y = kPaso / 2;
    } else if (f.derecha) {
      y = yDer;
      yDer += f.alto * kPaso;
    } else {
      y = yIzq;
      yIzq += kPaso;
    }
    const int x0 = f.derecha ? xDer : xIzq;
    // Caption, amount, then the companions on the same row or, for two-row rows, under it.
    f.controles[0]->move(x0, y);
    f.controles[0]->resize(f.derecha ? 130 : 170, 20);
    f.controles[1]->move(x0 + (f.derecha ? sangria : 172), y);
    int x = f.controles[1]->x() + f.controles[1]->width() + 5;
    int fy = y;
    for (int i = 2; i < f.controles.size(); ++i) {
      QWidget *w = f.controles[i];
      const bool titulo = qobject_cast<QLabel *>(w) != nullptr;
      // A two-line row breaks at a caption, so that caption and box stay together. Credit breaks
      // at index 2, the days caption, leaving the amount alone on top. The card breaks at index 4,
      // the type caption, after its amount and number. Adding a control to either row means
      // revising these indexes.
      if (f.alto == 2 && i == (f.bit == fpCompraCredito ? 2 : 4)) {
        fy = y + kPaso;
        x = x0;
      }
      if (titulo) w->resize(w->sizeHint().width() + 4, 20);
      w->move(x, fy);
      x += w->width() + 4;
    }
    abajo = std::max(abajo, fy + kPaso);
  }
  // b is the lower edge of the taller column, and everything below is placed relative to it.
  const int b = std::max({abajo, yIzq, yDer});
  int ancho = std::max(kAncho, xDer + sangria + anchoMonto + 10);  // the change, under the right column
  // Companions can reach further right than the amounts, so the window is widened to the rightmost
  // visible control plus a margin of 10.
  for (const TFila &f : filas_)
    if (f.alto != 0 && Muestra(f))
      for (QWidget *w : f.controles) ancho = std::max(ancho, w->x() + w->width() + 10);
  Marco->setGeometry(8, b + 4, ancho - 16, 3);
  // Positions are set whether or not the row is visible, which does no harm since the first loop
  // has already hidden those not wanted.
  for (const TFila &f : filas_) {
    if (f.alto != 0) continue;
    QWidget *t = f.controles[0], *c = f.controles[1];
    switch (f.bit) {
      case fpCompraEmision:
        t->move(xIzq, b + 12);
        c->move(xIzq + 60, b + 12);
        break;
      case fpCompraReciboDevolucion:
        t->resize(170, 20);
        t->move(xDer, b + 12);
        c->move(xDer + 175, b + 12);
        break;
      case fpCompraVuelto:
        t->move(xDer, b + 44);
        c->move(xDer + sangria, b + 44);
        break;
      case fpCompraNotaEntrega:
        t->resize(190, 20);
        t->move(xDer, b + 78);
        c->move(xDer + 200, b + 78);
        break;
      case fpCompraReciboCaja:
        t->resize(190, 20);
        t->move(xDer, b + 103);
        c->move(xDer + 200, b + 103);
        break;
    }
  }
  findChild<QLabel *>(QStringLiteral("Label6"))->move(xIzq + 190, b + 38);
  chVisualizarImpresion->resize(180, 20);
  chVisualizarImpresion->move(xIzq, b + 55);
  SECopias->resize(60, 20);
  SECopias->move(xIzq + 190, b + 55);
  findChild<QLabel *>(QStringLiteral("lbNota"))->move(xIzq, b + 80);
  ENota->setGeometry(xIzq, b + 98, 320, 20);
  // The height leaves 197 under the rows for the dividing line, the fixed controls and the
  // buttons. If b is 208, the window is 405 high and the buttons stand at 365.
  const int alto = b + 197;
  const int yBotones = alto - 40;
  FormatoImpresionBtn->move(xIzq, yBotones);
  RegistrarBtn->move(ancho - 240, yBotones);
  CancelarBtn->move(ancho - 120, yBotones);
  // The size is fixed, so the person cannot resize the window and any change in visible rows needs
  // another call to Colocar.
  setFixedSize(ancho, alto);
  // The tab order of the rows as they stand.
  QList<QWidget *> orden{ESegundoDescuento, EPorcSegundoDescuento, EFlete, EPorcFlete, ETotalNeto, EImpuesto,
                         EEfectivo, ECheque, ENumeroCheque, ETarjeta, ENumeroTarjeta, cbTarjeta, ERetencion, ECredito,
                         seDiasDeVencimiento, EEmision, ENota, EDocumentoDevolucion, chVisualizarImpresion, SECopias,
                         chImprimirNotaEntrega, SENotaEntrega, chImprimirReciboCaja, SEReciboCaja, RegistrarBtn,
                         CancelarBtn, FormatoImpresionBtn};
  // Hidden and disabled boxes can stay in the list, as Qt skips them when Tab moves on.
  for (int i = 1; i < orden.size(); ++i) setTabOrder(orden[i - 1], orden[i]);
  // This has to come last, since it compares the final positions of captions and boxes.
  RecortarTitulos();
}

void TFormaDePagoCompraForm::RecortarTitulos() {
  // A caption ends where the box beside or under it begins: laid over the box, it would take the
  // clicks meant for it, and what is typed next would go to the box that kept the keyboard.
  const auto hijos = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
  for (QLabel *titulo : findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
    // isHidden is used because it tells what was set on the widget itself. isVisible is false for
    // every child until the dialog is shown, and the layout runs before that.
    if (titulo->isHidden()) continue;
    QRect r = titulo->geometry();
    for (QWidget *caja : hijos) {
      if (caja == Marco || caja->isHidden() || qobject_cast<QLabel *>(caja) || !r.intersects(caja->geometry())) continue;
      // A box further right shortens the caption's width; otherwise one lower down shortens its
      // height. For a caption at 405 with width 130 and a box at 480, the right edge goes from 534
      // to 476.
      if (caja->x() > r.x()) r.setRight(caja->x() - 4);
      else if (caja->y() > r.y()) r.setBottom(caja->y() - 1);
    }
    titulo->setGeometry(r);
  }
}

// Writes all the figures of calculo_ into the boxes, also the one just left, so a value that
// calculo_ corrected or did not take is replaced on screen. Anything typed must therefore be read
// into calculo_ before this is called.
void TFormaDePagoCompraForm::Mostrar() {
  // While this is true, the handlers of the days, the due date and the issue date return at once,
  // so the dates and days set below are not taken for the person's input.
  mostrando_ = true;
  const TFormaDePagoCompra &c = calculo_;
  EPrimerDescuento->SetValue(c.PrimerDescuento);
  EPorcPrimerDescuento->SetValue(c.PorcPrimerDescuento);
  ETotalItems->SetValue(c.TotalItems);
  ESegundoDescuento->SetValue(c.SegundoDescuento);
  EPorcSegundoDescuento->SetValue(c.PorcSegundoDescuento);
  EFlete->SetValue(c.Flete);
  EPorcFlete->SetValue(c.PorcFlete);
  ETotalNeto->SetValue(c.TotalNeto);
  EImpuesto->SetValue(c.Impuesto);
  EPorcImpuesto->SetValue(c.PorcImpuesto);
  ETotalSinDerechoACredito->SetValue(c.SinCreditoFiscal);
  ETotalOperacion->SetValue(c.TotalOperacion);
  EEfectivo->SetValue(c.Efectivo);
  ECheque->SetValue(c.Cheque);
  ETarjeta->SetValue(c.Tarjeta);
  ERetencion->SetValue(c.Retencion);
  EDctoProntoPago->SetValue(c.DescuentoProntoPago);
  ECredito->SetValue(c.Credito);
  EVuelto->SetValue(c.Vuelto);
  seDiasDeVencimiento->setValue(c.Dias);
  EVence->setDate(c.Vence);
  EEmision->setDate(c.Emision);
  mostrando_ = false;
}

// Copies a payment part as it stands, with no recalculation. For a box of the breakdown it does
// nothing: those go through the assigning methods in SalidaBreakdown, because the other figures
// depend on them.
void TFormaDePagoCompraForm::Leer(TRxCalcEdit *caja) {
  const double v = caja->ValorAlmacenado();
  TFormaDePagoCompra &c = calculo_;
  if (caja == EEfectivo) c.Efectivo = v;
  else if (caja == ECheque) c.Cheque = v;
  else if (caja == ETarjeta) c.Tarjeta = v;
  else if (caja == ERetencion) c.Retencion = v;
  else if (caja == ECredito) c.Credito = v;
}

void TFormaDePagoCompraForm::SalidaBreakdown(TRxCalcEdit *caja) {
  // The marker is read before it is cleared, and it is cleared even when nothing follows, so the
  // next visit to the box starts as untyped.
  const bool marcada = caja->property("marca").toBool() || caja->isModified();
  caja->setProperty("marca", false);
  const double v = caja->ValorAlmacenado();
  TFormaDePagoCompra &c = calculo_;
  // A base of 500 left untouched changes nothing, while a base of 0 left untouched is still
  // assigned. The other four boxes act only if typed into.
  if (caja == ETotalNeto || caja == EImpuesto) {
    // These act also when left at 0.
    if (!marcada && v != 0) return;
  } else if (!marcada) {
    return;
  }
  if (caja == ESegundoDescuento) c.AsignarSegundoDescuento(v);
  else if (caja == EPorcSegundoDescuento) c.AsignarPorcSegundoDescuento(v);
  else if (caja == EFlete) c.AsignarFlete(v);
  else if (caja == EPorcFlete) c.AsignarPorcFlete(v);
  else if (caja == EImpuesto) c.AsignarImpuesto(v);
  else if (caja == ETotalNeto) {
    const auto r = c.AsignarBase(v);
    if (r != TFormaDePagoCompra::TBase::Aceptada) {
      // A base over the limit normally keeps the person in the box, but not when the focus has
      // gone to Cancelar: then the dialog closes instead of pulling them back.
      if (r == TFormaDePagoCompra::TBase::SobreLimite && QApplication::focusWidget() == CancelarBtn) {
        reject();
        return;
      }
      // The refused base is replaced by what calculo_ holds before the focus returns, and the
      // change is not recalculated.
      Mostrar();
      ETotalNeto->setFocus();
      return;
    }
  }
  c.ActualizarVuelto();
  Mostrar();
}

// Runs when a watched box gets the focus. A cheque, card or credit box is handed to calculo_ only
// while its amount is 0 and nothing has been typed, so a figure already there survives a later
// visit. For retention and the breakdown boxes nothing happens on entry.
void TFormaDePagoCompraForm::Entrada(QWidget *caja) {
  bool seguir = true;
  if (caja == EEfectivo) {
    if (!calculo_.EntrarEfectivo()) return;
  } else if (caja == ECheque && calculo_.Cheque == 0 && !ECheque->property("marca").toBool()) {
    seguir = calculo_.EntrarCheque();
  } else if (caja == ETarjeta && calculo_.Tarjeta == 0 && !ETarjeta->property("marca").toBool()) {
    seguir = calculo_.EntrarTarjeta();
  } else if (caja == ECredito && calculo_.Credito == 0 && !ECredito->property("marca").toBool()) {
    seguir = calculo_.EntrarCredito();
  } else {
    return;
  }
  calculo_.ActualizarVuelto();
  Mostrar();
  // A false answer means the part is not to be stopped at, and the focus moves on. Otherwise the
  // text is selected, after Mostrar has rewritten it, so that typing replaces the proposed figure.
  if (!seguir) focusNextChild();
  else if (auto *e = qobject_cast<QLineEdit *>(caja)) e->selectAll();
}

// Sends the person past companion boxes that make no sense while the amount is 0. Focus goes back
// to the amount first, so that the next-child move starts from there, and the companions are
// disabled before that move so it skips them. The property keeps Entrada from filling the amount
// during the return, and marca, a flag inside calculo_, stays up for the same stretch.
void TFormaDePagoCompraForm::Rebotar(QWidget *caja, bool &marca, const QList<QWidget *> &companeros) {
  caja->setProperty("marca", true);
  marca = true;
  caja->setFocus();
  for (QWidget *w : companeros) w->setEnabled(false);
  caja->setProperty("marca", false);
  marca = false;
  focusNextChild();
}

void TFormaDePagoCompraForm::SalidaCheque() {
  Leer(ECheque);
  // The exit handlers look at where the focus is now, which tells whether the person is heading
  // for a companion box.
  QWidget *destino = QApplication::focusWidget();
  if (calculo_.Cheque > 0) {
    ENumeroCheque->setEnabled(true);
    // A cheque number already filled in is left alone, and the focus goes wherever the person sent
    // it.
    if (ENumeroCheque->text().trimmed().isEmpty()) ENumeroCheque->setFocus();
  } else if (destino == ENumeroCheque) {
    Rebotar(ECheque, calculo_.MarcaCheque, {ENumeroCheque});
  } else {
    ENumeroCheque->setEnabled(false);
  }
  ECheque->setProperty("marca", false);
  calculo_.ActualizarVuelto();
  Mostrar();
}

void TFormaDePagoCompraForm::SalidaTarjeta() {
  Leer(ETarjeta);
  QWidget *destino = QApplication::focusWidget();
  // Unlike the cheque, a card amount above 0 leads to the number box even when a number is already
  // there. The marker keeps this from happening while Rebotar is moving the focus.
  if (calculo_.Tarjeta > 0 && !calculo_.MarcaTarjeta) {
    cbTarjeta->setEnabled(true);
    ENumeroTarjeta->setEnabled(true);
    ENumeroTarjeta->setFocus();
  } else if (destino == ENumeroTarjeta || destino == cbTarjeta) {
    Rebotar(ETarjeta, calculo_.MarcaTarjeta, {ENumeroTarjeta, cbTarjeta});
  } else {
    cbTarjeta->setEnabled(false);
    ENumeroTarjeta->setEnabled(false);
  }
  ETarjeta->setProperty("marca", false);
  calculo_.ActualizarVuelto();
  Mostrar();
}

void TFormaDePagoCompraForm::SalidaCredito() {
  Leer(ECredito);
  QWidget *destino = QApplication::focusWidget();
  // The same pattern as the card, with the days as the first companion; the due date is enabled
  // along with them.
  if (calculo_.Credito > 0 && !calculo_.MarcaCredito) {
    seDiasDeVencimiento->setEnabled(true);
    EVence->setEnabled(true);
    seDiasDeVencimiento->setFocus();
  } else if (destino == seDiasDeVencimiento || destino == EVence) {
    Rebotar(ECredito, calculo_.MarcaCredito, {seDiasDeVencimiento, EVence});
  } else {
    seDiasDeVencimiento->setEnabled(false);
    EVence->setEnabled(false);
  }
  ECredito->setProperty("marca", false);
  calculo_.ActualizarVuelto();
  Mostrar();
}

void TFormaDePagoCompraForm::SalidaVence(QWidget *destino) {
  if (mostrando_) return;
  // calculo_ is told whether the person is leaving for Cancelar, so that it can tell giving up
  // from moving on.
  calculo_.SalirVence(EVence->date(), destino == CancelarBtn);
  Mostrar();
}

void TFormaDePagoCompraForm::SalidaEmision() {
  // Passed through by a click that a refusing box (the due date) sent back is not left: the due
  // date it would set from the days is not the one refused and kept.
  if (mostrando_ || !EEmision->isEnabled() || TSalidaCaja::EnCurso(EEmision)) return;
  // The value is read from the control file each time the date is left, so a change made there
  // while the dialog is open is taken into account.
  const QString mt = plat::IniFile::Read(Contexto().ArchivoControl(), QStringLiteral("Cierre"), QStringLiteral("MT"));
  // A true result is signalled with a beep. Mostrar then puts back the date calculo_ holds,
  // whether or not it is the one typed.
  if (calculo_.AsignarEmision(EEmision->date(), mt)) QApplication::beep();
  Mostrar();
}

void TFormaDePagoCompraForm::RegistrarBtnClick() {
  // The box being typed into is left first, with its own check: refused, nothing is registered.
  if (!TSalidaCaja::Ir(RegistrarBtn)) return;
  // What the focused box holds counts, also when the window system gives no focus to move.
  for (TRxCalcEdit *c : {EEfectivo, ECheque, ETarjeta, ERetencion, ECredito})
    if (c->hasFocus()) {
      // Value can throw EAbort for what the box holds. Registration then stops with the dialog
      // open and Aceptado untouched.
      try {
        c->Value();
      } catch (const EAbort &) {
        return;
      }
      Leer(c);
    }
  calculo_.ActualizarVuelto();
  Mostrar();
  try {
    // Every final check on the payment comes out of this call as an exception whose Campo names
    // the field. Acceptance lies after it, so a refused payment cannot close the dialog.
    calculo_.Registrar(ReciboExiste);
  } catch (const EFormaPagoCompra &e) {
    Aceptado = false;
    MostrarExcepcion(e);
    QWidget *foco = nullptr;
    switch (e.Campo) {
      case TCampoPagoCompra::Pagos:
        // The complaint is about the payment parts as a whole, so the first one that can be used
        // gets the focus.
        for (QWidget *w : std::initializer_list<QWidget *>{EEfectivo, ECheque, ETarjeta, ERetencion, ECredito})
          if (w->isVisible() && w->isEnabled()) {
            foco = w;
            break;
          }
        break;
      case TCampoPagoCompra::Efectivo: foco = EEfectivo; break;
      case TCampoPagoCompra::Retencion: foco = ERetencion; break;
      case TCampoPagoCompra::Cheque: foco = ECheque; break;
      case TCampoPagoCompra::Tarjeta: foco = ETarjeta; break;
      case TCampoPagoCompra::Credito: foco = ECredito; break;
      case TCampoPagoCompra::NumeroCheque:
        // The box may still be disabled, and Qt gives no focus to a disabled widget, so it is
        // enabled first. The card number and due date below need the same.
        ENumeroCheque->setEnabled(true);
        foco = ENumeroCheque;
        break;
      case TCampoPagoCompra::NumeroTarjeta:
        ENumeroTarjeta->setEnabled(true);
        foco = ENumeroTarjeta;
        break;
      case TCampoPagoCompra::Vence:
        EVence->setEnabled(true);
        foco = EVence;
        break;
      case TCampoPagoCompra::DocumentoDevolucion: foco = EDocumentoDevolucion; break;
      case TCampoPagoCompra::Ninguno: break;
    }
    if (foco) foco->setFocus();
    Mostrar();
    return;
  }
  Mostrar();
  // Set before accept, because MostrarFormaPagoCompra decides by this flag and not by the result
  // of exec.
  Aceptado = true;
  accept();
}

void TFormaDePagoCompraForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // The focus goes to the first payment part that can be used. The discount is last in the list,
  // for option masks that show none of the four parts.
  for (QWidget *w : std::initializer_list<QWidget *>{EEfectivo, ECheque, ETarjeta, ECredito, ESegundoDescuento})
    if (w->isVisible() && w->isEnabled()) {
      w->setFocus();
      break;
    }
}

bool TFormaDePagoCompraForm::eventFilter(QObject *objeto, QEvent *evento) {
  // Focus changes before the dialog is on screen are ignored, so building it does not fill any
  // part. The event is passed on afterwards, and the box still handles its own focus.
  if (evento->type() == QEvent::FocusIn && isVisible()) {
    if (auto *w = qobject_cast<QWidget *>(objeto)) Entrada(w);
  }
  return QDialog::eventFilter(objeto, evento);
}

void TFormaDePagoCompraForm::keyPressEvent(QKeyEvent *e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter presses the button that has the focus; anywhere else it works like Tab, so
      // registering from a box takes F9.
      if (auto *b = qobject_cast<QPushButton *>(QApplication::focusWidget())) b->click();
      else focusNextChild();
      e->accept();
      return;
    case Qt::Key_Escape:
      Aceptado = false;
      reject();
      return;
    case Qt::Key_F9:
      RegistrarBtnClick();
      e->accept();
      return;
    // The key is consumed here without any action, in step with its disabled button.
    case Qt::Key_F5:
      e->accept();
      return;
    default: break;
  }
  QDialog::keyPressEvent(e);
}

// Runs the dialog once. copias, preliminar, pago and desglose are both input and output, and they
// are written only on a true result, so after a cancel the caller still has its own values.
bool MostrarFormaPagoCompra(std::uint32_t opciones, int maximosDiasDeCredito, double porcRetencion, double porcImpuesto,
                            int &copias, bool &preliminar, TFormaPago &pago, TDesgloseOperacion &desglose,
                            QWidget *owner, const std::function<void(TFormaDePagoCompraForm &)> &ajustar) {
  TFormaDePagoCompraForm f(owner);
  f.MaximosDiasDeCredito = maximosDiasDeCredito;
  f.PorcRetencion = porcRetencion;
  f.SECopias->setValue(copias);
  f.chVisualizarImpresion->setChecked(preliminar);
  // The callback comes after the limits are set and before Preparar, so it can override
  // MaximosDiasDeCredito or PorcRetencion and still have them used.
  if (ajustar) ajustar(f);
  // The tax percentage travels to Preparar in a field of this copy; writing it into desglose
  // itself would change the caller's data even after a cancel.
  TDesgloseOperacion inicial = desglose;
  inicial.F1.Reservado = porcImpuesto;
  f.Preparar(opciones, pago, inicial);
  f.exec();
  if (!f.Aceptado) return false;
  pago = f.ObtenerFormaPago();
  f.ObtenerDesglose(desglose);
  copias = f.SECopias->value();
  preliminar = f.chVisualizarImpresion->isChecked();
  return true;
}

// Takes the payment and breakdown out of the purchase, lets the person edit these local copies,
// and applies them, along with the number of copies, only if the dialog was accepted. A false
// result means nothing was applied.
bool PedirFormaPagoCompra(TCompras &compra, QWidget *owner) {
  TFormaPago pago = FormaPagoDeCompra(compra);
  TDesgloseOperacion desglose = DesgloseCompra(compra);
  int copias = compra.Copias;
  bool preliminar = false;
  if (!MostrarFormaPagoCompra(MascaraFormaPagoCompra(compra), compra.MaximosDiasDeCredito, compra.PorcRetencion,
                              compra.PorcImpuestoABaseImponible(), copias, preliminar, pago, desglose, owner))
    return false;
  AplicarFormaPagoCompra(compra, pago, desglose);
  compra.Copias = copias;
  return true;
}
