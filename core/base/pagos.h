#pragma once
// What every payment obeys, whoever takes it (the sales and purchase dialogs, the till, the
// account payments and the cash-register movements): each part is an amount a drawer can hold,
// the drawer gives change in whole cents and only out of its cash, and what it keeps adds up to
// what is owed, to the cent. The payment objects keep their own boxes and messages' boxes; the
// arithmetic of these three rules is only here.
#include <QString>
#include <initializer_list>
#include <tuple>

#include "core/base/excepciones.h"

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

// The parts, less the change, are the total to the cent.
bool PagoCuadra(long double partes, double vuelto, double total);

// The change comes out of the cash: never more than the cash received.
bool VueltoCabeEnEfectivo(double vuelto, double efectivo);
