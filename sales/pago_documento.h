#pragma once
// The payment step a sales document goes through before its save: checked first (what refuses
// it is raised, and the document goes back to inactive), then its payment prepared,
// shown through the document's dialog when a window wired one (without a window it is taken as
// it stands) and handed back to the document.
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/pagos.h"
#include "sales/forma_pago_venta.h"

// False when the user closed the dialog without accepting: nothing is saved.
template <class Documento>
bool AceptarFormaPago(Documento &documento) {
  try {
    documento.Validar();
  } catch (const ETarsel &) {
    documento.Estado = etInactivo;
    throw;
  }
  TFormaPagoVenta pago;
  documento.PrepararFormaPago(pago);
  if (documento.DialogoFormaPago) {
    if (!documento.DialogoFormaPago(pago) || !pago.Aceptado) return false;
  } else {
    pago.Registrar();
  }
  documento.TomarFormaPago(pago);
  // What is paid is the document's own total to the cent. The dialog works from that total, so
  // a payment that is not has been changed on its way here: it is refused, never moved to agree.
  // Only a document that moves no money is saved without a payment. What a return takes back of
  // what was granted on its source counts with the parts.
  const TFormaPago &f = documento.FormaPago;
  if (!pago.SinCobro && !PagoCuadra(static_cast<long double>(f.Efectivo) + f.Cheque + f.Tarjeta + f.Credito + f.Retencion +
                                        f.DescuentoProntoPago,
                                    0, documento.TotalOperacion()))
    throw EPagoVenta(1024, TCampoPagoVenta::Efectivo);
  return true;
}
