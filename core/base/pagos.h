#pragma once
// What every payment obeys, whoever takes it (the sales and purchase dialogs, the till, the
// account payments and the cash-register movements): each part is an amount a drawer can hold,
// the drawer gives change in whole cents and only out of its cash, and what it keeps adds up to
// what is owed, to the cent. The payment objects keep their own boxes and messages' boxes; the
// arithmetic of these rules is only here, with how a credit part splits into net and tax (what a
// return gives back of each kind of payment is documents/partes_devueltas.h's).
#include <QString>
#include <functional>
#include <initializer_list>
#include <tuple>

#include "core/base/excepciones.h"
#include "core/base/tipos.h"

// Raises ETarsel for a part of a payment no drawer holds, before anything reads it: 2535 (not a
// finite number, naming `nombre`), 2532 (below zero) or 2533 (beyond kMontoMaximo, quoting it).
void ComprobarPartePago(const QString &nombre, double monto);

// Each part in turn through ComprobarPartePago; a refused one raises what `rechazo(error, caja)`
// builds: the payment object's own exception, which takes the user back to the part's box.
template <typename Caja, typename Rechazo>
void ComprobarPartesPago(std::initializer_list<std::tuple<const char *, double, Caja>> partes, Rechazo rechazo) {
  for (const auto &[nombre, monto, caja] : partes) {
    try {
      ComprobarPartePago(QString::fromUtf8(nombre), monto);
    } catch (const ETarsel &e) {
      throw rechazo(e, caja);
    }
  }
}

// The change a payment gives back: what its parts pay, to the cent, beyond the total to the
// cent; never below zero. A total that keeps a fraction of a cent is paid rounded.
double VueltoDePago(long double pagado, double total);

// What a payment of `total` still leaves uncovered by its parts (`pagado`) once the box holding
// `x` is left out of them, to the cent (total and parts are whole cents, their binary sum is not
// above a few hundred million); never below zero.
double MontoRestante(double total, long double pagado, double x);

// After a payment's total moved, the first of its cash, cheque and card boxes that holds
// something (the card only when the layout shows it: `tarjeta` not null) takes the total up: it
// becomes what is left uncovered without it (`restante`, the payment's MontoRestante), unless
// what is left (without the box, for a cheque or card) is already the total. Answers the box that
// holds something, null when none does.
double *AjustarCajaAlTotal(double total, double &efectivo, double &cheque, double *tarjeta,
                           const std::function<double(double)> &restante);

// The parts, less the change, are the total to the cent. A payment of nothing covers only a total
// of nothing.
bool PagoCuadra(long double partes, double vuelto, double total);

// The parts cover the total, to the cent (the till takes more and gives the change).
bool PagoCubre(long double partes, double total);

// The change comes out of the cash: never more than the cash received.
bool VueltoCabeEnEfectivo(double vuelto, double efectivo);

// The cash a drawer keeps: what was handed over less the change.
double EfectivoSinVuelto(double efectivo, double vuelto);

// Raises ETarsel 2561 when a retention is above the `total` it is withheld from, to the cent: what
// it holds beyond the total would be change given out of money nobody handed over.
void ComprobarRetencion(double retencion, double total);

// Raises what `rechazo(ETarsel 2561)` builds when the change would come out of anything but the
// cash; the payment object's own exception takes the user back to the box to correct.
void ComprobarVueltoEnEfectivo(double vuelto, double efectivo);
template <typename Rechazo>
void ComprobarVueltoEnEfectivo(double vuelto, double efectivo, Rechazo rechazo) {
  try {
    ComprobarVueltoEnEfectivo(vuelto, efectivo);
  } catch (const ETarsel &e) {
    throw rechazo(e);
  }
}

// The change, in cents, of a payment of `pagado` cents for `adeudado` cents: 1024 when it pays
// less, 2561 when the change is more than the `efectivo` cents received in cash.
long long VueltoEnCentimos(long long pagado, long long adeudado, long long efectivo);

// A payment as a document keeps it: its parts (cash, cheque, card, credit, retention and what was
// granted) in whole cents that add up to what they added up to, to the cent, and its change to
// the cent. A part worked out in binary stands for its cent (0.01 + 5.93 is 5.9399999999999995,
// kept as 5.94), so that the note, the cash and the book rows and the header all hold the same
// figure. A cheque or card of nothing keeps no number or kind.
TFormaPago PagoEnCentavos(TFormaPago pago);

// A credit part in net and tax, whole cents each and adding up to it: its net is the credit times
// the document's net (`total` less `impuesto`) over its `total`, rounded half away from zero, and
// its tax the rest (0.42 of 112.00 with 12.00 of tax: net 0.38, tax 0.04). A document of
// nothing gives it all as net.
struct TParteCredito {
  double Neto = 0, Impuesto = 0;
};
TParteCredito DividirCredito(double credito, double impuesto, double total);
