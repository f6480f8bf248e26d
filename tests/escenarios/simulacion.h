#pragma once
// What the simulated month's player shares between its files: the purchase payment dialog as the
// purchase window fills it (its header cannot live beside the sales dialog's).
#include <QString>
#include <functional>

class TCompras;

namespace tarsel_test {

// The purchase window's registration: the dialog prepared from the document, a discount, freight
// and part on credit typed (a return's receipt number `recibo`), "Registrar", and what was agreed
// handed back; `noCuadra` leaves the cash a cent over. The dialog's refusal is raised. A return
// is paid within what its source was paid in each kind, and given up (false) when that cannot
// cover it; with `loQueCubra`, on credit as far as the payable allows, then in cheque as far as
// the source's cheque allows and the rest in cash, left to the dialog to take or refuse; with `comoPropone`, a return's parts as the dialog proposes
// them, untouched. With `retencionCero`, a purchase's retention is typed as 0; `retencion`, when
// given, gets the retention the dialog was accepted with.
std::function<bool(TCompras &)> DialogoCompraSimulado(double descuento, double flete, double fraccionCredito,
                                                      bool noCuadra, const QString &recibo = QString(),
                                                      bool loQueCubra = false, bool comoPropone = false,
                                                      bool retencionCero = false, double *retencion = nullptr);

}  // namespace tarsel_test
