/*
 * Builds the payment page and carries a sale from its items to its registration and on to the next
 * one. Boxes and the Pago object are kept in step by one loop: LeerPagos copies the boxes in, Pago
 * works out the totals, MostrarPago writes back what changed. PrepararPago has to run as the page
 * is entered, since it loads Pago from the document; after that EntrarPago and SalirPago handle
 * the boxes. Among the shared flags, regresandoFoco_ mutes the leave handlers while code moves the
 * focus, and Disponible and Registrando keep a second press from starting another save.
 */
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <utility>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/usuario.h"
#include "core/devices/dispositivos.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/caja_fecha.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/salida_caja.h"
#include "core/widgets/rejilla_edicion.h"
#include "core/widgets/seleccion_formato.h"
#include "core/widgets/largo_caja.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/punto_venta_comun.h"
#include "sales/ventanas/punto_venta_form.h"

// The point of sale's payment page, the second page of its window: the figures and their rules
// are the sales payment object's (TFormaPagoVenta); the boxes show them and hand over what the
// cashier types. F9 on the page registers the sale.

using namespace punto_venta;

void TPuntoDeVentaForm::CrearPaginaPago() {
  auto *pago = new QWidget(Paginas);
  pago->setObjectName(QStringLiteral("PaginaPago"));
  auto *g = new QGridLayout(pago);
  // Read-only figures refuse the focus, so Tab passes over them and goes from one box the cashier
  // can fill to the next.
  auto num = [pago](bool soloLectura) {
    auto *e = new TCustomNumEdit(pago);
    e->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    e->setReadOnly(soloLectura);
    e->setFocusPolicy(soloLectura ? Qt::NoFocus : Qt::StrongFocus);
    return e;
  };
  auto calc = [pago] {
    auto *e = new TRxCalcEdit(pago);
    e->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    return e;
  };
  EPrimerDescuento = num(true);
  EPorcPrimerDescuento = num(true);
  EPorcPrimerDescuento->SetDisplayFormat(QStringLiteral(",0.00 %"));
  ETotalItems = num(true);
  ESegundoDescuento = calc();
  EPorcSegundoDescuento = calc();
  EPorcSegundoDescuento->SetMaxValue(100);
  EFlete = calc();
  EPorcFlete = calc();
  ETotalNeto = num(true);
  EImpuesto = num(true);
  EPorcImpuesto = num(true);
  // A rate reads as a rate, never as one more amount beside its amount.
  for (TCustomNumEdit *porcentaje : std::initializer_list<TCustomNumEdit *>{EPorcSegundoDescuento, EPorcFlete, EPorcImpuesto})
    porcentaje->SetDisplayFormat(EPorcPrimerDescuento->DisplayFormat());
  ETotalOperacion = num(true);
  QFont fTotal = ETotalOperacion->font();
  fTotal.setBold(true);
  ETotalOperacion->setFont(fTotal);
  EEfectivo = calc();
  ECheque = calc();
  ENumeroCheque = new QLineEdit(pago);
  LimitarCaracteres(ENumeroCheque, 12);
  ETarjeta = calc();
  ENumeroTarjeta = new QLineEdit(pago);
  LimitarCaracteres(ENumeroTarjeta, 15);
  cbTarjeta = new QComboBox(pago);
  cbTarjeta->addItems({QStringLiteral("VISA"), QStringLiteral("MASTER "), QStringLiteral("AMEX"), QStringLiteral("DINNERS"),
                       QStringLiteral("MAESTRO")});
  cbTarjeta->setCurrentIndex(0);
  PanelCredito = new QWidget(pago);
  auto *hc = new QHBoxLayout(PanelCredito);
  hc->setContentsMargins(0, 0, 0, 0);
  // Created on the page like the other amounts, the box becomes a child of PanelCredito when that
  // panel's layout takes it, so hiding the panel hides it too. ERetencion works the same way in
  // its own panel.
  ECredito = calc();
  EVence = new TCajaFecha(PanelCredito);
  // Tab does not stop at the due date. SalirPago sends the focus there itself once a credit amount
  // has been given, and a click still reaches it.
  EVence->setFocusPolicy(Qt::ClickFocus);
  hc->addWidget(new QLabel(QStringLiteral("Crédito"), PanelCredito));
  hc->addWidget(ECredito);
  hc->addWidget(new QLabel(QStringLiteral("Vence"), PanelCredito));
  hc->addWidget(EVence);
  PanelRetencion = new QWidget(pago);
  auto *hr = new QHBoxLayout(PanelRetencion);
  hr->setContentsMargins(0, 0, 0, 0);
  ERetencion = calc();
  hr->addWidget(new QLabel(QStringLiteral("Retención"), PanelRetencion));
  hr->addWidget(ERetencion);
  ENota = new QLineEdit(pago);
  LimitarCaracteres(ENota, 100);  // the header's "Nota"
  SECopias = new QSpinBox(pago);
  SECopias->setRange(0, 999);
  FormatoImpresionBtn = new QPushButton(QStringLiteral("F5 · Formato Impresión"), pago);
  AyudaBtn = new QPushButton(QStringLiteral("Ayuda"), pago);
  BitBtn2 = new QPushButton(QStringLiteral("F9 · Aceptar"), pago);
  RegresarBtn = new QPushButton(QStringLiteral("ESC · Regresar"), pago);
  int f = 0;
  // Adds one labelled row at row f and then advances f, so after a call the row just added is f -
  // 1. The buddy makes the label's Alt key go to the first box: Alt+D for the discount, Alt+O for
  // the copies, as Alt+C belongs to the cheque.
  auto fila = [&](const QString &t, QWidget *a, QWidget *b = nullptr, QWidget *c = nullptr) {
    auto *l = new QLabel(t, pago);
    l->setBuddy(a);
    g->addWidget(l, f, 0);
    g->addWidget(a, f, 1);
    if (b) g->addWidget(b, f, 2);
    if (c) g->addWidget(c, f, 3);
    ++f;
  };
  fila(QStringLiteral("Dcto. Productos"), EPrimerDescuento, EPorcPrimerDescuento);
  fila(QStringLiteral("Total Bruto"), ETotalItems);
  fila(QStringLiteral("&Descuento"), ESegundoDescuento, EPorcSegundoDescuento);
  fila(QStringLiteral("&Flete"), EFlete, EPorcFlete);
  fila(QStringLiteral("Total Neto"), ETotalNeto);
  fila(QStringLiteral("Impuesto"), EImpuesto, EPorcImpuesto);
  fila(QStringLiteral("Total"), ETotalOperacion);
  fila(QStringLiteral("&Efectivo"), EEfectivo);
  // "No." stands right before its box, as the card's does.
  auto *numCheque = new QWidget(pago);
  auto *hn = new QHBoxLayout(numCheque);
  hn->setContentsMargins(0, 0, 0, 0);
  hn->addWidget(new QLabel(QStringLiteral("No."), numCheque));
  hn->addWidget(ENumeroCheque, 1);
  fila(QStringLiteral("&Cheque"), ECheque, numCheque);
  auto *tipo = new QWidget(pago);
  auto *ht = new QHBoxLayout(tipo);
  ht->setContentsMargins(0, 0, 0, 0);
  ht->addWidget(new QLabel(QStringLiteral("No."), tipo));
  ht->addWidget(ENumeroTarjeta);
  ht->addWidget(new QLabel(QStringLiteral("Tipo"), tipo));
  ht->addWidget(cbTarjeta);
  fila(QStringLiteral("&Tarjeta"), ETarjeta, tipo);
  g->addWidget(PanelCredito, f++, 1, 1, 3);
  g->addWidget(PanelRetencion, f++, 1, 1, 3);
  fila(QStringLiteral("&Nota"), ENota);
  // The row above put the note in one column; adding it again moves it to span columns 1 to 3. The
  // row is f - 1 because fila has already advanced f.
  g->addWidget(ENota, f - 1, 1, 1, 3);
  fila(QStringLiteral("No. de C&opias"), SECopias);
  auto *botones = new QHBoxLayout;
  for (QPushButton *b : {FormatoImpresionBtn, AyudaBtn, BitBtn2, RegresarBtn}) {
    // A mouse click on these buttons does not take the focus from the box being typed in, so that
    // box is not left first. RegistrarBtnClick and Regresar both have to allow for a box still
    // holding unfinished text.
    b->setFocusPolicy(Qt::TabFocus);
    botones->addWidget(b);
  }
  g->addLayout(botones, f++, 0, 1, 4);
  // The empty row below the buttons and the empty column 4 take the spare space, which keeps the
  // form packed at the top left when the window grows.
  g->setRowStretch(f, 1);
  g->setColumnStretch(4, 1);
  // This must be the second page added to Paginas: RegistrarBtnClick opens it as index 1 and
  // Regresar goes back to index 0.
  Paginas->addWidget(pago);
  // Every amount shows its largest figure whole; a payment part that is no amount is refused as
  // its box is left, before anything takes the rest.
  CifrasCompletas(pago);
  for (const auto &[caja, nombre] : {std::pair{EEfectivo, "Efectivo"}, {ECheque, "Cheque"}, {ETarjeta, "Tarjeta"},
                                     {ERetencion, "Retención"}, {ECredito, "Crédito"}, {ESegundoDescuento, "Descuento"},
                                     {EPorcSegundoDescuento, "Descuento"}, {EFlete, "Flete"}, {EPorcFlete, "Flete"}})
    ComprobarComoPartePago(caja, QString::fromUtf8(nombre));
  // The due date is put within the credit days as it is left, as every box's leaving is seen.
  TSalidaCaja::Vigilar(EVence, [this](QWidget *) {
    if (EnPago() && !regresandoFoco_) SalirPago(EVence);
  });
  // These are the nine boxes LeerPagos reads. Leaving one reaches SalirPago only while the payment
  // page is showing and the focus was not moved by the code itself; otherwise setting the focus
  // from inside SalirPago could start it again.
  for (TCustomNumEdit *caja : std::initializer_list<TCustomNumEdit *>{ESegundoDescuento, EPorcSegundoDescuento, EFlete,
                                                                      EPorcFlete, EEfectivo, ECheque, ETarjeta, ECredito,
                                                                      ERetencion})
    connect(caja, &TCustomNumEdit::Salida, this, [this, caja] {
      if (EnPago() && !regresandoFoco_) SalirPago(caja);
    });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { RegistrarBtnClick(); });
  connect(RegresarBtn, &QPushButton::clicked, this, [this] { Regresar(false); });
  // Regresar relies on this mark: it moves the focus to the button before changing page, so that
  // the box being left is not checked.
  TSalidaCaja::Cancela(RegresarBtn);
  connect(FormatoImpresionBtn, &QPushButton::clicked, this, [this] { FormatoImpresionBtnClick(); });
  connect(AyudaBtn, &QPushButton::clicked, this, [this] { ayuda::MostrarAyuda(ayuda::kIndice, QStringLiteral("TPuntoDeVentaForm")); });
  connect(SECopias, &QSpinBox::valueChanged, this, [this](int n) {
    // The box exists before there is a sale, so a change made without a document is ignored.
    if (Documento) Documento->Copias = n;
  });
}

// ---- The payment object and its boxes ---------------------------------------------------------

void TPuntoDeVentaForm::LeerPagos(TFormaPagoVenta &p) const {
  // Takes the figure each box has stored, not text still being typed. The computed figures, such
  // as the gross, the tax and the total, are not read back, so they keep whatever p already had.
  // The caller chooses p: Pago itself, or a copy when the page must not change.
  p.Descuento = ESegundoDescuento->ValorAlmacenado();
  p.PorcDescuento = EPorcSegundoDescuento->ValorAlmacenado();
  p.Flete = EFlete->ValorAlmacenado();
  p.PorcFlete = EPorcFlete->ValorAlmacenado();
  p.Efectivo = EEfectivo->ValorAlmacenado();
  p.Cheque = ECheque->ValorAlmacenado();
  p.Tarjeta = ETarjeta->ValorAlmacenado();
  p.Credito = ECredito->ValorAlmacenado();
  p.Retencion = ERetencion->ValorAlmacenado();
}

// Writes Pago into the boxes. It is the counterpart of LeerPagos, but covers the read-only figures
// as well, so it belongs after Pago has been recalculated.
void TPuntoDeVentaForm::MostrarPago() {
  // Only the boxes whose figure changed: the one being typed in keeps its text.
  const std::pair<TCustomNumEdit *, double> cajas[] = {
      {EPrimerDescuento, Pago.PrimerDescuento},    {EPorcPrimerDescuento, Pago.PorcPrimerDescuento},
      {ETotalItems, Pago.TotalItems},              {ESegundoDescuento, Pago.Descuento},
      {EPorcSegundoDescuento, Pago.PorcDescuento}, {EFlete, Pago.Flete},
      {EPorcFlete, Pago.PorcFlete},                {ETotalNeto, Pago.SubTotal},
      {EImpuesto, Pago.Impuesto},                  {EPorcImpuesto, Pago.PorcImpuesto},
      {ETotalOperacion, Pago.Total},               {EEfectivo, Pago.Efectivo},
      {ECheque, Pago.Cheque},                      {ETarjeta, Pago.Tarjeta},
      {ECredito, Pago.Credito},                    {ERetencion, Pago.Retencion}};
  for (const auto &[caja, valor] : cajas)
    if (caja->ValorAlmacenado() != valor) caja->SetValue(valor);
}

// Works on a copy of Pago filled from the boxes, so asking what is left to pay changes neither the
// page nor its object.
double TPuntoDeVentaForm::MontoRestante(double x) const {
  TFormaPagoVenta p = Pago;
  LeerPagos(p);
  return p.Restante(x);
}

// Runs the whole loop for the current boxes: read, recalculate, show, and repeat the total in
// Monto. The order matters, since showing before reading would overwrite the boxes with the old
// figures.
void TPuntoDeVentaForm::RecalcularPago() {
  if (!Documento) return;
  LeerPagos(Pago);
  Pago.Recalcular();
  MostrarPago();
  Monto->setText(Moneda(Pago.Total) + QStringLiteral("  "));
}

// Loads Pago from the document and fills the page. It can run again for the same sale: a discount
// or freight already on the page is kept, while the cash is worked out anew.
void TPuntoDeVentaForm::PrepararPago() {
  if (!Documento) return;
  TPuntodeVenta &d = *Documento;
  // Cash being typed when the page is prepared again starts over from nothing.
  const bool efectivoTecleado = EEfectivo->property("Tag").toInt() == 1;
  const double items = d.TotalItems();
  // The discount and the freight the page had, else the document's; none the user may not change.
  double descuento = 0, flete = 0;
  const bool conDescuento = !Contexto().Usuario || Contexto().Usuario->PermiteCambiarDescuento();
  if (conDescuento) {
    descuento = ESegundoDescuento->ValorAlmacenado();
    // A discount of zero or less counts as not given. If the document proposes 5, a box at 0
    // yields 5 and a box at 3 stays 3. SiguienteVenta depends on this when it zeroes the boxes.
    if (descuento <= 0) descuento = d.DescuentoPropuesto();
  }
  const bool conFlete = !Contexto().Usuario || Contexto().Usuario->PermiteCambiarFlete();
  if (conFlete) flete = EFlete->ValorAlmacenado() != 0 ? EFlete->ValorAlmacenado() : d.Flete;
  ESegundoDescuento->setEnabled(conDescuento);
  EPorcSegundoDescuento->setEnabled(conDescuento);
  EFlete->setEnabled(conFlete);
  EPorcFlete->setEnabled(conFlete);

  const bool retencion = d.OpcionesCliente.Contiene(ocAplicarRetencion);
  const bool credito = d.OpcionesCliente.Contiene(ocCreditoPermitido);
  TDesgloseOperacion desglose;
  InicializarDesglose(desglose, 1);
  desglose.Formato = 1;
  desglose.Emision = d.Emision;
  desglose.F1.DescuentoProductos = d.PrimerDescuento();
  desglose.F1.TotalItems = items;
  desglose.F1.Descuento = descuento;
  desglose.F1.Flete = flete;
  // The tax rate travels to Pago in the field named Reservado.
  desglose.F1.Reservado = d.TasaImpuesto();
  desglose.Totales = d.CalculoTotales();
  Pago.MaximosDiasDeCredito = d.MaximosDiasDeCredito;
  Pago.PorcRetencion = d.PorcRetencion;
  // The same two customer options decide which parts Pago is given and, further down, which panels
  // are shown, so a part that is not offered has no box on the page.
  Pago.Preparar(fpDescuentoProductos | fpTotalBruto | fpDescuento | fpFlete | fpSubTotal | fpTotal | fpEfectivo | fpCheque |
                    fpTarjeta | (retencion ? fpRetencion : 0u) | (credito ? fpCredito : 0u),
                TFormaPago(), desglose);
  Pago.Recalcular();
  // The document's retention, then the cash covers what is left; credit comes back as the
  // document holds it.
  Pago.Retencion = d.Retencion();
  // The old cash is cleared before asking what is left, so that it cannot count as already paid
  // and lower the new figure. The retention is set beforehand because it takes part in what the
  // cash has to cover.
  Pago.Efectivo = 0;
  Pago.Efectivo = efectivoTecleado ? 0 : Pago.Restante(0);
  Pago.Credito = d.FormaPago.Credito;
  MostrarPago();
  Monto->setText(Moneda(Pago.Total) + QStringLiteral("  "));
  PanelRetencion->setVisible(retencion);
  PanelCredito->setVisible(credito);
  ECredito->SetMaxValue(d.LimiteCredito());
  // Without credit the due date starts at the emission date. That day is not valid for a credit,
  // being 0 days after emission, so a real one has to be set once an amount is given.
  if (d.FormaPago.Credito == 0) EVence->setDate(d.Emision.date());
  // The number and type boxes stay closed until SalirPago sees an amount other than zero in the
  // cheque or the card.
  ENumeroCheque->setEnabled(false);
  ENumeroTarjeta->setEnabled(false);
  cbTarjeta->setEnabled(false);
  setWindowTitle(d.Caption());
  Display(TPuntodeVenta::LineaTotal(d.TotalOperacion()), QString());
}

// Offers an amount on entering an empty payment box. A box that already has a figure is left
// alone. Otherwise Pago, refreshed from the boxes, tries to fill it; the result is shown selected,
// so typing replaces it.
void TPuntoDeVentaForm::EntrarPago(QWidget *caja) {
  auto llenar = [&](TRxCalcEdit *e, TCampoPagoVenta campo, const char *hint) {
    if (e->ValorAlmacenado() != 0) return;
    LeerPagos(Pago);
    if (Pago.LlenarAlEntrar(campo)) {
      MostrarPago();
      e->selectAll();
      Mensajes->setText(QString::fromUtf8(hint));
      if (campo == TCampoPagoVenta::Credito) EVence->setDate(Pago.Vence);
    } else if (e != EEfectivo) {
      regresandoFoco_ = true;
      focusNextChild();
      regresandoFoco_ = false;
    }
  };
  if (caja == EEfectivo) llenar(EEfectivo, TCampoPagoVenta::Efectivo, "Ingrese el Monto que Cancela en Efectivo");
  else if (caja == ECheque) llenar(ECheque, TCampoPagoVenta::Cheque, "Ingrese el Monto que Cancela en Cheque");
  else if (caja == ETarjeta) llenar(ETarjeta, TCampoPagoVenta::Tarjeta, "Ingrese el Monto que Cancela en Tarjeta");
  else if (caja == ECredito) llenar(ECredito, TCampoPagoVenta::Credito, "Ingrese el Monto que Cancela en Crédito");
}

// Applies what leaving a box means: a cheque, card or credit amount opens or closes its companion
// boxes, a due date is brought into range, and a discount or freight recalculates the totals.
void TPuntoDeVentaForm::SalirPago(QWidget *caja) {
  auto valor = [](TCustomNumEdit *e) {
    try {
      return e->Value();
    } catch (const std::exception &) {
      // What cannot be read stays the box's last figure.
      return e->ValorAlmacenado();
    }
  };
  // The box that goes with an amount just given was still disabled when the key chose where the
  // focus goes next, so the cashier is taken there.
  auto enfocar = [this](QWidget *siguiente) {
    regresandoFoco_ = true;
    siguiente->setFocus();
    regresandoFoco_ = false;
  };
  if (caja == EEfectivo) {
    valor(EEfectivo);
    Mensajes->clear();
    EEfectivo->setProperty("Tag", 0);
  } else if (caja == ECheque) {
    const bool con = valor(ECheque) != 0;
    ENumeroCheque->setEnabled(con);
    Mensajes->clear();
    // A cheque number already written is not asked for again; the focus then goes on where the
    // cashier sent it.
    if (con && ENumeroCheque->text().isEmpty()) enfocar(ENumeroCheque);
  } else if (caja == ETarjeta) {
    const bool con = valor(ETarjeta) != 0;
    ENumeroTarjeta->setEnabled(con);
    cbTarjeta->setEnabled(con);
    Mensajes->clear();
    if (con) enfocar(ENumeroTarjeta);
  } else if (caja == ECredito) {
    const bool con = valor(ECredito) != 0;
    EVence->setEnabled(con);
    Mensajes->clear();
    if (con) enfocar(EVence);
  } else if ((caja == EVence || EVence->isAncestorOf(caja)) && Documento) {
    // A due date beyond the customer's credit days, or not after the emission, becomes the last
    // day the credit allows.
    const QDate emision = Documento->Emision.date();
    // The accepted range is 1 day to the customer's maximum. With emission on 1 March and 30 days
    // allowed, 31 March stays (30 days), while 1 April (31) and 1 March itself (0) both become 31
    // March.
    const qint64 dias = emision.daysTo(EVence->date());
    if (dias <= 0 || dias > Documento->MaximosDiasDeCredito)
      EVence->setDate(emision.addDays(Documento->MaximosDiasDeCredito));
  } else if (caja == ESegundoDescuento || caja == EPorcSegundoDescuento || caja == EFlete || caja == EPorcFlete) {
    auto *e = static_cast<TRxCalcEdit *>(caja);
    // Tag is 1 when the cashier typed the figure. It is read before being cleared, and cleared
    // even if there is no document, so that the next leaving does not take an untouched figure for
    // a typed one.
    const bool tecleado = e->property("Tag").toInt() == 1;
    const double x = valor(e);
    e->setProperty("Tag", 0);
    if (!Documento) return;
    // All the boxes are read first and the typed figure is assigned afterwards. In the other order
    // LeerPagos would overwrite the assigned amount or percent with the figures stored in the
    // boxes.
    LeerPagos(Pago);
    // A figure typed (not one the page wrote) is the discount or the freight, as an amount or
    // as a percent of the gross.
    if (tecleado) {
      if (caja == ESegundoDescuento) Pago.AsignarDescuento(x);
      else if (caja == EPorcSegundoDescuento) Pago.AsignarPorcDescuento(x);
      else if (caja == EFlete) Pago.AsignarFlete(x > 0 ? x : 0);
      else Pago.AsignarPorcFlete(x);
    }
    Pago.Recalcular();
    MostrarPago();
    Monto->setText(Moneda(Pago.Total) + QStringLiteral("  "));
  }
}

void TPuntoDeVentaForm::FormatoImpresionBtnClick() {
  if (!Documento) return;
  // The dialog counts formats from 0 and the document from 1: format 3 is shown as index 2, and
  // choosing index 2 gives format 3 again.
  const int r = SeleccionarFormatoImpresion(Documento->TitulosFormatos(), Documento->FormatoImpresion - 1,
                                            QStringLiteral("Selección de Formato de Impresión"));
  Documento->ElegirFormato(r + 1);
}

// ---- Registration -----------------------------------------------------------------------------

void TPuntoDeVentaForm::RegistrarBtnClick() {
  // Serves both pages. From the items it checks the grid and opens the payment page; from the
  // payment page it checks the payment, hands it to the document and registers the sale.
  if (!Disponible || !Documento) return;
  Disponible = false;
  // Gives Disponible back on every way out, the early returns and exceptions included. Without it
  // one failed attempt would leave registration blocked.
  struct TLiberar {
    bool &d;
    ~TLiberar() { d = true; }
  } liberar{Disponible};
  if (!EnPago()) {
    // Closes the edit in progress first, because ItemsValidos and the pending cell are read right
    // after it.
    ItemsGridExit();
    if (!ItemsValidos) {
      MoverCursor(ColumnaPendiente, FilaPendiente);
      EnfocarGrid();
      return;
    }
    if (Documento->TotalItems() > 0) {
      Paginas->setCurrentIndex(1);
      QCoreApplication::processEvents();
      PrepararPago();
      regresandoFoco_ = true;
      EEfectivo->setFocus();
      regresandoFoco_ = false;
      // The cash has just been filled in by PrepararPago; selecting it lets the cashier type
      // another amount straight over it.
      EEfectivo->selectAll();
    } else {
      MostrarMensaje(2068);
      EnfocarGrid();
    }
    return;
  }
  if (Registrando) {
    QCoreApplication::processEvents();
    return;
  }
  // A due date whose day its month lacks is refused as leaving the box refuses it.
  if (!EVence->DejarPara(BitBtn2)) return;
  Registrando = true;
  // Ends a refused attempt: focus on the box to correct, then the message. Registrando must be
  // cleared here, or the next press would stop at the check above and do nothing.
  auto parar = [this](QWidget *foco, int mensaje) {
    regresandoFoco_ = true;
    foco->setFocus();
    regresandoFoco_ = false;
    MostrarMensaje(mensaje);
    Registrando = false;
    QCoreApplication::processEvents();
  };
  auto valor = [](TCustomNumEdit *e) {
    try {
      return e->Value();
    } catch (const std::exception &) {
      // What cannot be read stays the box's last figure.
      return e->ValorAlmacenado();
    }
  };
  // Read from the boxes directly because pressing the button with the mouse does not leave the box
  // being typed in, so Pago may not have its last figure yet.
  const double efectivo = valor(EEfectivo), cheque = valor(ECheque), tarjeta = valor(ETarjeta),
               credito = valor(ECredito);
  if (cheque != 0 && ENumeroCheque->text().trimmed().isEmpty()) return parar(ENumeroCheque, 1025);
  if (tarjeta != 0 && (ENumeroTarjeta->text().trimmed().isEmpty() || cbTarjeta->currentText().isEmpty()))
    return parar(ENumeroTarjeta, 1026);
  TPuntodeVenta &d = *Documento;
  // The credit is checked only if its panel is offered. The range is the one SalirPago applies,
  // but here a date outside it is refused instead of replaced.
  if (PanelCredito->isVisibleTo(this) && credito != 0) {
    const QDate emision = d.Emision.date();
    const qint64 dias = emision.daysTo(EVence->date());
    if (dias <= 0 || dias > d.MaximosDiasDeCredito || RegresarBtn->hasFocus()) return parar(EVence, 1108);
  }
  // The document receives the payment only from here on, after the checks above, so a refused
  // attempt leaves its amounts as they were.
  d.SegundoDescuento = valor(ESegundoDescuento);
  d.Flete = valor(EFlete);
  d.FormaPago.Efectivo = efectivo;
  d.FormaPago.Cheque = cheque;
  d.FormaPago.NumeroCheque = ENumeroCheque->text();
  d.FormaPago.Tarjeta = tarjeta;
  // The type list has an entry selected from the start, so without a card amount the type is
  // blanked explicitly; otherwise a cash sale would carry a card type.
  d.FormaPago.TipoTarjeta = tarjeta != 0 ? cbTarjeta->currentText() : QString();
  d.FormaPago.NumeroTarjeta = ENumeroTarjeta->text();
  d.FormaPago.Credito = credito;
  // An empty QTime makes the due date midnight of that day.
  if (credito != 0) d.AsignarFechaVencimiento(QDateTime(EVence->date(), QTime()));
  d.AceptarRetencion(valor(ERetencion));
  d.Nota = ENota->text();
  d.SetItemsChanged(true);
  bool hecho = false;
  try {
    hecho = d.Registrar();
  } catch (const ETarsel &e) {
    // These two errors return early, so Registrando is cleared here instead of at the end. Any
    // other error is shown and falls through with hecho still false, which sends the cashier to
    // the grid.
    if (e.Numero() == 1024 || e.Numero() == 2561) {
      // The payment is what to correct: the page stays, on the cash (zeroed when short).
      if (e.Numero() == 1024) EEfectivo->SetValue(0);
      regresandoFoco_ = true;
      EEfectivo->setFocus();
      regresandoFoco_ = false;
      MostrarExcepcion(e);
      Registrando = false;
      return;
    }
    MostrarExcepcion(e);
  } catch (const EAbort &) {
    // Cancelled by the cashier (a dialog of the save) or already told: the sale stays on screen.
  }
  if (hecho) {
    SiguienteVenta();
  } else {
    EnfocarGrid();
  }
  // Waiting clicks are handled while Disponible is still false, so a second press made during the
  // save returns at once instead of acting on the next sale.
  QCoreApplication::processEvents();
  Registrando = false;
}

// Saves the sale as pending straight from its items. The grid must be valid and the total above
// zero, as when going to payment, but no payment box is read or checked.
void TPuntoDeVentaForm::PendienteBtnClick() {
  if (!Documento || !Disponible) return;
  ItemsGridExit();
  if (!ItemsValidos) {
    MoverCursor(ColumnaPendiente, FilaPendiente);
    EnfocarGrid();
    return;
  }
  if (Documento->TotalItems() <= 0) {
    MostrarMensaje(2068);
    EnfocarGrid();
    return;
  }
  if (Registrando) {
    Registrando = false;
    return;
  }
  Registrando = true;
  bool hecho = false;
  try {
    hecho = Documento->RegistrarPendiente();
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
  } catch (const EAbort &) {
    // Cancelled by the cashier or already told: the sale stays on screen.
  }
  if (hecho) SiguienteVenta();
  else EnfocarGrid();
  Registrando = false;
}

void TPuntoDeVentaForm::SiguienteVenta() {
  TPuntodeVenta &d = *Documento;
  // Copied before NuevoDocumento, because the same document object is reused for the next sale.
  const QString cliente = d.IDCliente, vendedor = d.IDVendedor;
  bool ok = false;
  try {
    ok = d.NuevoDocumento();
  } catch (const EAbort &) {
    // Already told; the window closes below.
    ok = false;
  } catch (const std::exception &e) {
    MostrarFalla(e);
    ok = false;
  }
  if (!ok) {
    Cerrar();
    return;
  }
  const QString porDefecto = Contexto().Usuario ? Contexto().Usuario->ClientePorDefecto() : QString();
  try {
    // The user's default customer wins; without one, the customer of the sale just made is kept.
    // The vendor below follows the same rule, and a failure in either still leaves the new sale
    // open.
    d.AsignarCliente(porDefecto.isEmpty() ? cliente : porDefecto);
  } catch (const EAbort &) {
    // Cancelled or already told: the next sale asks for its customer (F3).
  } catch (const std::exception &e) {
    MostrarFalla(e);
  }
  const QString vendedorDefecto = Contexto().Usuario ? Contexto().Usuario->VendedorPorDefecto() : QString();
  try {
    d.AsignarVendedor(vendedorDefecto.isEmpty() ? vendedor : vendedorDefecto);
  } catch (const EAbort &) {
    // Cancelled or already told: the next sale asks for its vendor (Ctrl+F2).
  } catch (const std::exception &e) {
    MostrarFalla(e);
  }
  // PrepararPago prefers the figures on the page to the document's, so without this the last
  // sale's discount and freight would pass to the next one.
  for (TCustomNumEdit *e : {static_cast<TCustomNumEdit *>(ESegundoDescuento), static_cast<TCustomNumEdit *>(EFlete)})
    e->SetValue(0);
  ActualizarPantalla();
}

void TPuntoDeVentaForm::Regresar(bool conEsc) {
  // Going back cancels the page: what a box holds is dropped without a word, as toward any
  // "Cancelar" (a click on the button leaves the keyboard in the box, Esc too).
  if (QWidget *foco = QApplication::focusWidget(); EnPago() && foco && Paginas->currentWidget()->isAncestorOf(foco))
    RegresarBtn->setFocus(Qt::OtherFocusReason);
  Paginas->setCurrentIndex(0);
  // With Esc the cursor goes where the next item is entered. With 4 rows the last line is row 3:
  // if it has a code, the grid grows to 5 rows and the cursor goes to row 4; if its code is empty,
  // the cursor goes to row 3 itself. Without Esc the rows and the cursor are left as they were.
  if (conEsc && ItemsGrid->RowCount() > 2) {
    const int ultima = ItemsGrid->RowCount() - 1;
    TInventarioItemVenta *l = LineaDeFila(ultima);
    if (l && !l->Codigo.isEmpty()) {
      ItemsGrid->SetRowCount(ultima + 2);
      NuevaFila();
      MoverCursor(cCodigo, ultima + 1);
    } else if (l) {
      MoverCursor(cCodigo, ultima);
    } else {
      MoverCursor(cCodigo, 1);
    }
  } else if (conEsc) {
    // The same rule when row 1 is the last one: a line with a code there opens row 2, otherwise
    // row 1 is used.
    if (LineaDeFila(1) && !LineaDeFila(1)->Codigo.isEmpty()) {
      ItemsGrid->SetRowCount(3);
      NuevaFila();
      MoverCursor(cCodigo, 2);
    } else {
      MoverCursor(cCodigo, 1);
    }
  }
  EnfocarGrid();
}

