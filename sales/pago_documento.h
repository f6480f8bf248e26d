#pragma once
// The payment step a sales document goes through before its save: checked first (message 1039
// when it does not pass, and the document goes back to inactive), then its payment prepared,
// shown through the document's dialog when a window wired one (without a window it is taken as
// it stands) and handed back to the document.
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "sales/forma_pago_venta.h"

// False when the user closed the dialog without accepting: nothing is saved.
template <class Documento>
bool AceptarFormaPago(Documento &documento) {
  if (!documento.Validar()) {
    documento.Estado = etInactivo;
    throw ETarsel(TextoMensaje(1039), 1039);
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
