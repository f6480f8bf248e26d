/*
 * Runs the payment dialog, in which an amount due is split into cash, cheque, card and retention,
 * with a prompt-payment discount and the change. The figures live in calculo_: leaving a box reads
 * it into calculo_, the change is worked out again, and Mostrar writes everything back to the
 * boxes. Entering an empty payment box can propose what is still unpaid. Showing the window loads
 * the amounts, so the account or the amounts must be set beforehand. Accepting lets calculo_ check
 * the whole, and done hands the result to the account.
 */
#include "accounts/ventanas/forma_pago_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "accounts/cuentas.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/salida_caja.h"
#include "core/widgets/largo_caja.h"

namespace {

const char *const kFormatoMonto = ",0.00;-,0.00";
// Below the frame: the button row and a margin. (The frame's own bottom margin of the window
// measured with its title bar is not part of a client area.)
constexpr int kPie = 43;

// A box for results only: it is read-only and takes no focus, so tabbing passes it by and its
// figure comes from Mostrar.
TCurrencyEdit *Importe(QWidget *padre, const char *nombre, int x, int y, const QString &formato) {
  auto *c = new TCurrencyEdit(padre);
  c->setObjectName(QLatin1String(nombre));
  c->SetDisplayFormat(formato);
  c->setGeometry(x, y, 121, 24);
  c->setReadOnly(true);
  c->setFocusPolicy(Qt::NoFocus);
  return c;
}

TRxCalcEdit *Monto(QWidget *padre, const char *nombre, int x, int y, const QString &formato = QLatin1String(kFormatoMonto)) {
  auto *c = new TRxCalcEdit(padre);
  c->setObjectName(QLatin1String(nombre));
  c->SetDisplayFormat(formato);
  c->setGeometry(x, y, 121, 24);
  return c;
}

// With its box to the right, the label stops 4 pixels short of it: "SubTotal" at 16 beside a box
// at 190 is 190 - 16 - 4 = 170 wide. A label above its box, at the same x, gets 150. The buddy
// makes the label's & shortcut put the focus in the box.
QLabel *Etiqueta(QWidget *padre, const QString &texto, int x, int y, QWidget *compa = nullptr) {
  auto *l = new QLabel(texto, padre);
  // Up to the box it names (a box to the right) or 150 wide.
  const int ancho = compa && compa->x() > x ? compa->x() - x - 4 : 150;
  l->setGeometry(x, y + 4, ancho, 18);
  if (compa) l->setBuddy(compa);
  return l;
}

}  // namespace

TFormaPagoForm::TFormaPagoForm(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FormaPagoForm"));
  setWindowTitle(QStringLiteral("Forma de Pago"));
  setModal(true);
  auto *marco = new QFrame(this);
  marco->setFrameShape(QFrame::StyledPanel);
  ETotalBruto = Importe(this, "ETotalBruto", 190, 16, QStringLiteral("Bs, 0.00;-Bs, 0.00"));
  EDctoPPago = Monto(this, "EDctoPPago", 190, 48);
  EPorcDctoPPago = Monto(this, "EPorcDctoPPago", 318, 48, QStringLiteral(",0.00%"));
  EPorcDctoPPago->SetMaxValue(100);
  ETotalOperacion = Importe(this, "ETotalOperacion", 190, 80, QStringLiteral("Bs, 0.00;-Bs, 0.00"));
  EEfectivo = Monto(this, "EEfectivo", 100, 130);
  ECheque = Monto(this, "ECheque", 100, 162);
  ETarjeta = Monto(this, "ETarjeta", 100, 194);
  ERetencion = Monto(this, "ERetencion", 100, 258);
  EVuelto = Importe(this, "EVuelto", 300, 298, QStringLiteral("Bs ,0.00;-Bs ,0.00"));
  // Every amount box shows the largest figure it may be given whole: the columns are as wide as
  // the widest of them needs, the window as wide as its columns.
  CifrasCompletas(this);
  int anchoArriba = 121, anchoPago = 121;
  // Both columns are measured first and resized afterwards, so that each column's boxes share the
  // width of its widest member, never below 121.
  for (TCustomNumEdit *c : std::initializer_list<TCustomNumEdit *>{ETotalBruto, EDctoPPago, ETotalOperacion})
    anchoArriba = std::max(anchoArriba, c->sizeHint().width());
  for (TCustomNumEdit *c : std::initializer_list<TCustomNumEdit *>{EEfectivo, ECheque, ETarjeta, ERetencion})
    anchoPago = std::max(anchoPago, c->sizeHint().width());
  const int anchoVuelto = std::max(120, EVuelto->sizeHint().width());
  for (TCustomNumEdit *c : std::initializer_list<TCustomNumEdit *>{ETotalBruto, EDctoPPago, ETotalOperacion})
    c->resize(anchoArriba, 24);
  for (TCustomNumEdit *c : std::initializer_list<TCustomNumEdit *>{EEfectivo, ECheque, ETarjeta, ERetencion})
    c->resize(anchoPago, 24);
  const int xNumero = 100 + anchoPago + 35;  // "No." and the cheque and card numbers
  // The change box starts 10 pixels right of the salesperson list, which ends at 100 + 190 = 290.
  const int xVuelto = std::max(300, 100 + 190 + 10);
  // The widest row sets the window's width. With the columns at their minimum of 121 and the
  // change box at 120, the rows need 434, 440 and 440, so 440 stands; a wider amount column pushes
  // the window out.
  const int ancho = std::max({440, 190 + anchoArriba + 7 + 100 + 16, xNumero + 164 + 20, xVuelto + anchoVuelto + 20});
  EPorcDctoPPago->setGeometry(190 + anchoArriba + 7, 48, 100, 24);
  marco->setGeometry(8, 8, ancho - 16, 104);
  Etiqueta(this, QStringLiteral("SubTotal"), 16, 16, ETotalBruto);
  Etiqueta(this, QStringLiteral("Descuento por Pronto Pago"), 16, 48, EDctoPPago);
  Etiqueta(this, QStringLiteral("Total A Pagar"), 16, 80, ETotalOperacion);

  Bevel2 = new QFrame(this);
  Bevel2->setObjectName(QStringLiteral("Bevel2"));
  Bevel2->setFrameShape(QFrame::StyledPanel);
  Bevel2->setGeometry(8, 120, ancho - 16, 214);
  // Made after the amount boxes, the frame would lie over them and take their clicks, so it is
  // sent behind.
  Bevel2->lower();
  Etiqueta(this, QStringLiteral("&Efectivo"), 16, 130, EEfectivo);
  Etiqueta(this, QStringLiteral("&Cheque"), 16, 162, ECheque);
  ENumeroCheque = new QLineEdit(this);
  ENumeroCheque->setObjectName(QStringLiteral("ENumeroCheque"));
  LimitarCaracteres(ENumeroCheque, 12);
  ENumeroCheque->setGeometry(xNumero, 162, 164, 24);
  // The number can be typed only once the cheque has an amount; SalidaCheque switches the box on
  // and off.
  ENumeroCheque->setEnabled(false);
  Etiqueta(this, QStringLiteral("No."), xNumero - 30, 162, ENumeroCheque);
  lbTarjeta = Etiqueta(this, QStringLiteral("Tar&jeta "), 16, 194, ETarjeta);
  ENumeroTarjeta = new QLineEdit(this);
  ENumeroTarjeta->setObjectName(QStringLiteral("ENumeroTarjeta"));
  LimitarCaracteres(ENumeroTarjeta, 15);
  ENumeroTarjeta->setGeometry(xNumero, 194, 164, 24);
  ENumeroTarjeta->setEnabled(false);
  lbNumeroTarjeta = Etiqueta(this, QStringLiteral("No."), xNumero - 30, 194, ENumeroTarjeta);
  cbTarjeta = new QComboBox(this);
  cbTarjeta->setObjectName(QStringLiteral("cbTarjeta"));
  cbTarjeta->setEditable(true);
  cbTarjeta->addItems({QStringLiteral("VISA"), QStringLiteral("MASTER "), QStringLiteral("AMEX"), QStringLiteral("DINNERS")});
  LimitarCaracteres(cbTarjeta->lineEdit(), 8);
  cbTarjeta->setCurrentIndex(0);
  cbTarjeta->setGeometry(xNumero, 226, 164, 24);
  cbTarjeta->setEnabled(false);
  lbTipo = Etiqueta(this, QStringLiteral("Tipo"), xNumero - 30, 226, cbTarjeta);
  lbRetencion = Etiqueta(this, QStringLiteral("Retención"), 16, 258, ERetencion);
  cbVendedor = new QComboBox(this);
  cbVendedor->setObjectName(QStringLiteral("cbVendedor"));
  cbVendedor->setGeometry(100, 290, 190, 24);
  lbVendedor = Etiqueta(this, QStringLiteral("Vendedor"), 16, 290, cbVendedor);
  EVuelto->setGeometry(xVuelto, 298, anchoVuelto, 24);
  lbVuelto = Etiqueta(this, QStringLiteral("Vuelto"), xVuelto, 276, EVuelto);

  AceptarBtn = new QPushButton(QStringLiteral("F9 · &Aceptar"), this);
  AceptarBtn->setObjectName(QStringLiteral("AceptarBtn"));
  AceptarBtn->setAutoDefault(false);
  CancelarBtn = new QPushButton(QStringLiteral("&Cancelar"), this);
  CancelarBtn->setObjectName(QStringLiteral("CancelarBtn"));
  CancelarBtn->setAutoDefault(false);
  AceptarBtn->setGeometry(ancho - 220, 341, 100, 28);
  CancelarBtn->setGeometry(ancho - 110, 341, 100, 28);
  // The height follows from the lower frame: 120 + 214 + 43 = 377. The modes that shorten the
  // frame repeat this sum.
  setFixedSize(ancho, Bevel2->y() + Bevel2->height() + kPie);
  marco->lower();
  // The order the rows are read in, whatever order the boxes were made in.
  QWidget *orden[] = {EDctoPPago, EPorcDctoPPago, EEfectivo, ECheque, ENumeroCheque, ETarjeta, ENumeroTarjeta,
                      cbTarjeta, ERetencion, cbVendedor, AceptarBtn, CancelarBtn};
  for (std::size_t i = 1; i < std::size(orden); ++i) setTabOrder(orden[i - 1], orden[i]);

  // A part or a discount that is no amount is refused as its box is left, not at "Aceptar".
  for (const auto &[caja, nombre] : {std::pair{EEfectivo, "Efectivo"}, {ECheque, "Cheque"}, {ETarjeta, "Tarjeta"},
                                     {EDctoPPago, "Descuento"}})
    ComprobarComoPartePago(caja, QString::fromUtf8(nombre));
  // A retention above what is paid is refused in its box, where it is corrected.
  ComprobarComoRetencion(ERetencion, [this] { return calculo_.Total; });
  // Must come after the last child is made: a widget created later would not pass its focus and
  // key events to eventFilter.
  for (QWidget *w : findChildren<QWidget *>()) w->installEventFilter(this);
  // The order is read, compute, show. Mostrar overwrites every amount box from calculo_, so a
  // figure not read first would be lost to the old one.
  connect(EEfectivo, &TCustomNumEdit::Salida, this, [this] {
    Leer(EEfectivo);
    calculo_.ActualizarVuelto();
    Mostrar();
  });
  connect(ECheque, &TCustomNumEdit::Salida, this, &TFormaPagoForm::SalidaCheque);
  connect(ETarjeta, &TCustomNumEdit::Salida, this, &TFormaPagoForm::SalidaTarjeta);
  connect(ERetencion, &TCustomNumEdit::Salida, this, [this] {
    Leer(ERetencion);
    calculo_.ActualizarVuelto();
    Mostrar();
  });
  // textEdited fires for the user's typing only, not when the program sets the text, so the
  // refresh in Mostrar does not raise these flags.
  connect(EDctoPPago, &QLineEdit::textEdited, this, [this] { dctoModificado_ = true; });
  connect(EPorcDctoPPago, &QLineEdit::textEdited, this, [this] { porcModificado_ = true; });
  connect(EDctoPPago, &TCustomNumEdit::Salida, this, [this] {
    // Without the flag, tabbing through the amount and the percentage would assign the discount
    // twice, once from each box, though nothing was typed.
    if (!dctoModificado_) return;
    dctoModificado_ = false;
    calculo_.AsignarDescuento(EDctoPPago->ValorAlmacenado());
    Mostrar();
  });
  connect(EPorcDctoPPago, &TCustomNumEdit::Salida, this, [this] {
    if (!porcModificado_) return;
    porcModificado_ = false;
    calculo_.AsignarPorcentajeDescuento(EPorcDctoPPago->ValorAlmacenado());
    Mostrar();
  });
  connect(ENumeroCheque, &QLineEdit::textChanged, this, [this](const QString &t) { calculo_.NumeroCheque = t; });
  connect(ENumeroTarjeta, &QLineEdit::textChanged, this, [this](const QString &t) { calculo_.NumeroTarjeta = t; });
  connect(cbTarjeta, &QComboBox::currentTextChanged, this, [this](const QString &t) { calculo_.TipoTarjeta = t; });
  // The combo got its first entry before the signal was connected, so the starting type is copied
  // by hand.
  calculo_.TipoTarjeta = cbTarjeta->currentText();
  connect(cbVendedor, &QComboBox::currentIndexChanged, this, &TFormaPagoForm::CambioVendedor);
  connect(AceptarBtn, &QPushButton::clicked, this, &TFormaPagoForm::Aceptar);
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
  TSalidaCaja::Cancela(CancelarBtn);
  calculo_.Recalcular();
  Mostrar();
}

TFormaPagoForm::~TFormaPagoForm() = default;

// Turns the dialog into its paying form and closes the gap left by the hidden rows. The hidden
// card boxes keep their geometry, which gives the retention its new row: y 194, so the frame is
// 194 - 120 + 80 = 154 high and the window 120 + 154 + 43 = 317. The frame must be resized before
// the change box and the buttons, as they are placed from its bottom edge.
void TFormaPagoForm::OcultarTarjetaYVendedor() {
  for (QWidget *w : std::initializer_list<QWidget *>{ETarjeta, lbTarjeta, ENumeroTarjeta, lbNumeroTarjeta, lbTipo,
                                                     cbTarjeta, lbVendedor, cbVendedor})
    w->hide();
  // The retention takes the card's row.
  ERetencion->move(ERetencion->x(), ETarjeta->y());
  lbRetencion->move(lbRetencion->x(), lbTarjeta->y());
  Bevel2->setFixedHeight(ERetencion->y() - Bevel2->y() + 80);
  EVuelto->move(EVuelto->x(), Bevel2->geometry().bottom() - 35);
  lbVuelto->move(lbVuelto->x(), EVuelto->y() - 18);
  AceptarBtn->move(AceptarBtn->x(), Bevel2->geometry().bottom() + 7);
  CancelarBtn->move(CancelarBtn->x(), Bevel2->geometry().bottom() + 7);
  setFixedSize(width(), Bevel2->y() + Bevel2->height() + kPie);
  calculo_.Modo = TModoFormaPago::Pagar;
}

// Cuts the lower frame off just below the card type: 226 - 120 + 34 = 140 high, which makes the
// window 303. The discount boxes stay in view but are disabled, so the discount cannot be edited
// here.
void TFormaPagoForm::ModoCaja() {
  for (QWidget *w : std::initializer_list<QWidget *>{lbVendedor, cbVendedor, lbRetencion, ERetencion, lbVuelto, EVuelto})
    w->hide();
  EDctoPPago->setEnabled(false);
  EPorcDctoPPago->setEnabled(false);
  Bevel2->setFixedHeight(cbTarjeta->y() - Bevel2->y() + 34);
  AceptarBtn->move(AceptarBtn->x(), Bevel2->geometry().bottom() + 7);
  CancelarBtn->move(CancelarBtn->x(), Bevel2->geometry().bottom() + 7);
  setFixedSize(width(), Bevel2->y() + Bevel2->height() + kPie);
  calculo_.Modo = TModoFormaPago::Caja;
}

void TFormaPagoForm::LlenarVendedores() {
  // A hidden list is not filled, so the modes that hide the salesperson leave the table unread.
  if (!Cuenta || !Cuenta->TablaVendedores || !Cuenta->TablaVendedores->isOpen() || !cbVendedor->isVisible()) return;
  // Clearing and filling the list changes its current entry. Unblocked, the first row added would
  // reach CambioVendedor and replace the account's salesperson before the loop could look for it.
  const QSignalBlocker bloqueo(cbVendedor);
  cbVendedor->clear();
  plat::Table &t = *Cuenta->TablaVendedores;
  // The account offers the salesperson the table stands on to its next operation too: the list
  // is read without moving it.
  const plat::Bookmark donde = t.bookmark();
  for (t.first(); !t.eof(); t.next()) {
    // The name is what is shown; the first field travels as the entry's data, and CambioVendedor
    // stores that in the account.
    cbVendedor->addItem(t.field("Nombre").asString(), t.field(0).asString());
    if (t.field(0).asString() == Cuenta->Vendedor) cbVendedor->setCurrentIndex(cbVendedor->count() - 1);
  }
  if (donde.valid()) t.gotoBookmark(donde);
  else t.first();
  // Adding the first entry selects it by itself. With no salesperson in the account, the list must
  // show none instead.
  if (Cuenta->Vendedor.isEmpty()) cbVendedor->setCurrentIndex(-1);
}

// An index of -1 means no choice and leaves the account's salesperson as it was.
void TFormaPagoForm::CambioVendedor() {
  if (Cuenta && cbVendedor->currentIndex() >= 0) Cuenta->Vendedor = cbVendedor->currentData().toString();
}

// Runs at each show and again after a refusal that points to no particular box. With an account,
// its total serves as both gross and net amount; without one, the caller's MontoBruto and
// MontoTotal are used. The retention percentage is passed on before calculo_ is activated.
void TFormaPagoForm::Activar() {
  calculo_.PorcRetencion = PorcRetencion;
  if (Cuenta) {
    LlenarVendedores();
    calculo_.Activar(Cuenta->Total, Cuenta->Total);
  } else {
    calculo_.Activar(MontoBruto, MontoTotal);
  }
  calculo_.ActualizarVuelto();
  Mostrar();
  if (EEfectivo->hasFocus()) EEfectivo->selectAll();
}

// Overwrites the nine amount boxes from calculo_, including one that is being typed into, so
// callers read any typed figure first.
void TFormaPagoForm::Mostrar() {
  const TCalculoFormaPago &c = calculo_;
  ETotalBruto->SetValue(c.Bruto);
  EDctoPPago->SetValue(c.DescuentoProntoPago);
  EPorcDctoPPago->SetValue(c.PorcDescuento);
  ETotalOperacion->SetValue(c.Total);
  EEfectivo->SetValue(c.Efectivo);
  ECheque->SetValue(c.Cheque);
  ETarjeta->SetValue(c.Tarjeta);
  ERetencion->SetValue(c.Retencion);
  EVuelto->SetValue(c.Vuelto);
}

// Handles the four payment parts only. The discount boxes go through their own assignments in
// calculo_, and any other box is ignored.
void TFormaPagoForm::Leer(TRxCalcEdit *caja) {
  const double v = caja->ValorAlmacenado();
  if (caja == EEfectivo) calculo_.Efectivo = v;
  else if (caja == ECheque) calculo_.Cheque = v;
  else if (caja == ETarjeta) calculo_.Tarjeta = v;
  else if (caja == ERetencion) calculo_.Retencion = v;
}

// Called as a payment box gets the focus. An empty box takes what Restante(0) reports as unpaid,
// selected so that typing replaces it: if 40.00 is left, an empty cheque box becomes 40.00. An
// amount already there is kept.
void TFormaPagoForm::EntradaPago(TRxCalcEdit *caja) {
  if (caja == EEfectivo) {
    if (calculo_.Efectivo == 0 && calculo_.Restante(0) > 0) {
      calculo_.Efectivo = calculo_.Restante(0);
      Mostrar();
      EEfectivo->selectAll();
    }
  } else {
    double &monto = caja == ECheque ? calculo_.Cheque : calculo_.Tarjeta;
    // The mark is up while the exit handler sends the focus back to this box; filling it then
    // would undo the zero the user has just left.
    const bool marca = caja == ECheque ? marcaCheque_ : marcaTarjeta_;
    if (monto == 0 && !marca) {
      const double m = calculo_.Restante(0);
      if (m > 0) {
        monto = m;
        Mostrar();
        caja->selectAll();
      } else {
        // Nothing is left to pay, so an empty cheque or card box passes the focus on. The cash box
        // does not, and stays available for typing.
        focusNextChild();
      }
    }
  }
  calculo_.ActualizarVuelto();
  EVuelto->SetValue(calculo_.Vuelto);
}

// Decides by where the focus now stands. A cheque above zero opens its number box and moves there
// if the number is still empty, except in till mode. A cheque of zero closes the number box, first
// taking the focus out of it if it is there.
void TFormaPagoForm::SalidaCheque() {
  Leer(ECheque);
  if (calculo_.Cheque > 0) {
    ENumeroCheque->setEnabled(true);
    if (ENumeroCheque->text().isEmpty() && !EnModoCaja()) ENumeroCheque->setFocus();
  } else if (ENumeroCheque->hasFocus()) {
    // Tabbed past a zero cheque: back to the amount without filling it, then on.
    marcaCheque_ = true;
    // Moving the focus can run EntradaPago at once through the event filter, so the mark has to be
    // set before this call and cleared after it. The number box is disabled only once the focus
    // has left it.
    ECheque->setFocus();
    ENumeroCheque->setEnabled(false);
    marcaCheque_ = false;
    focusNextChild();
  } else {
    ENumeroCheque->setEnabled(false);
  }
  calculo_.ActualizarVuelto();
  Mostrar();
}

void TFormaPagoForm::SalidaTarjeta() {
  Leer(ETarjeta);
  // Unlike the cheque, a card amount leads to its number box whether or not a number is already
  // there.
  if (calculo_.Tarjeta > 0 && !marcaTarjeta_) {
    cbTarjeta->setEnabled(true);
    ENumeroTarjeta->setEnabled(true);
    ENumeroTarjeta->setFocus();
  } else if (ENumeroTarjeta->hasFocus() || cbTarjeta->hasFocus()) {
    // The same way back as for a zero cheque, here for either of the two boxes that depend on the
    // card amount.
    marcaTarjeta_ = true;
    ETarjeta->setFocus();
    cbTarjeta->setEnabled(false);
    ENumeroTarjeta->setEnabled(false);
    marcaTarjeta_ = false;
    focusNextChild();
  } else {
    cbTarjeta->setEnabled(false);
    ENumeroTarjeta->setEnabled(false);
  }
  calculo_.ActualizarVuelto();
  Mostrar();
}

void TFormaPagoForm::Aceptar() {
  // The box being typed into is left first, with its own check: refused, nothing is accepted.
  if (!TSalidaCaja::Ir(AceptarBtn)) return;
  // What the focused box holds counts, also when the window system gives no focus to move.
  for (TRxCalcEdit *c : {EEfectivo, ECheque, ETarjeta, ERetencion})
    if (c->hasFocus()) {
      // An EAbort from Value() ends the attempt before Leer, so calculo_ keeps its earlier figure
      // and the dialog stays open.
      try {
        c->Value();
      } catch (const EAbort &) {
        return;
      }
      Leer(c);
    }
  calculo_.ActualizarVuelto();
  try {
    // A refusal arrives as an EFormaPago whose Campo names the figure at fault; the switch takes
    // the user to that box.
    calculo_.Aceptar();
  } catch (const EFormaPago &e) {
    Aceptado = false;
    MostrarExcepcion(e);
    switch (e.Campo) {
      case TCampoFormaPago::Cheque: ECheque->setFocus(); break;
      case TCampoFormaPago::Tarjeta: ETarjeta->setFocus(); break;
      case TCampoFormaPago::Retencion: ERetencion->setFocus(); break;
      case TCampoFormaPago::Descuento: EDctoPPago->setFocus(); break;
      case TCampoFormaPago::NumeroCheque:
        // A disabled box cannot take the focus, so the number box is enabled first.
        ENumeroCheque->setEnabled(true);
        ENumeroCheque->setFocus();
        break;
      case TCampoFormaPago::NumeroTarjeta:
        ENumeroTarjeta->setEnabled(true);
        ENumeroTarjeta->setFocus();
        break;
      default:
        EEfectivo->setFocus();
        // Back from the box, the dialog is active again and settles its figures.
        Activar();
        break;
    }
    return;
  }
  // Set before accept(), which calls done(), where the flag decides whether the account receives
  // the payment.
  Aceptado = true;
  accept();
}

// Both accepting and rejecting end here. Any result other than Accepted clears the flag, so a
// cancelled dialog leaves the account's FormaPago untouched; an accepted one is stored before
// exec() returns.
void TFormaPagoForm::done(int r) {
  if (r != QDialog::Accepted) Aceptado = false;
  if (Cuenta && Aceptado) Cuenta->FormaPago = ObtenerFormaPago();
  QDialog::done(r);
}

// The amounts are loaded before the cash box gets the focus, because entering that box proposes
// the unpaid amount and needs the total by then.
void TFormaPagoForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  Activar();
  EEfectivo->setFocus();
  EEfectivo->selectAll();
}

// Watches the children for two things: focus entering the cash, cheque or card box, which may fill
// it, and the release of F9. Focus events are passed on, while a handled F9 is consumed.
bool TFormaPagoForm::eventFilter(QObject *objeto, QEvent *evento) {
  if (evento->type() == QEvent::FocusIn) {
    auto *caja = qobject_cast<TRxCalcEdit *>(objeto);
    if (caja && isVisible() && (caja == EEfectivo || caja == ECheque || caja == ETarjeta)) EntradaPago(caja);
  }
  // A line edit keeps the keys released in it: F9 would never reach the dialog.
  if (evento->type() == QEvent::KeyRelease) {
    auto *k = static_cast<QKeyEvent *>(evento);
    if (k->key() == Qt::Key_F9 && !k->isAutoRepeat() && AceptarBtn->isEnabled()) {
      // F9 moves the focus without pressing the button, so the box being typed into is left in the
      // normal way. Enter then presses the button.
      AceptarBtn->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(objeto, evento);
}

// Enter works like Tab between the boxes and presses the button when one has the focus. While the
// salesperson list is open it moves nothing. The event stops here, so QDialog's own handling of
// Enter does not run.
void TFormaPagoForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    auto *boton = qobject_cast<QPushButton *>(QApplication::focusWidget());
    if (boton) boton->click();
    else if (!(cbVendedor->view() && cbVendedor->view()->isVisible())) focusNextChild();
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Covers an F9 released on the dialog itself, which the filter installed on its children does not
// see.
void TFormaPagoForm::keyReleaseEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F9 && AceptarBtn->isEnabled()) {
    AceptarBtn->setFocus();
    e->accept();
    return;
  }
  QDialog::keyReleaseEvent(e);
}

// The account, its percentage and the layout are set before exec(), since showing the window
// already reads them. A TCXP account gets the paying form, without card or salesperson. True means
// the payment is already in the account's FormaPago.
bool PedirFormaPagoCuenta(TCuentas &cuenta, QWidget *owner) {
  TFormaPagoForm f(owner);
  f.Cuenta = &cuenta;
  f.PorcRetencion = cuenta.PorcRetencion;
  if (qobject_cast<TCXP *>(&cuenta)) f.OcultarTarjetaYVendedor();
  f.exec();
  return f.Aceptado;
}
