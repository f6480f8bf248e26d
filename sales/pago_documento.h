#pragma once
// The payment step a sales document goes through before its save: checked first (what refuses
// it is raised, and the document goes back to inactive), then its payment prepared,
// shown through the document's dialog when a window wired one (without a window it is taken as
// it stands) and handed back to the document.
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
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
  return true;
}
