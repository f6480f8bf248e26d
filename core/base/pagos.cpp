#include "core/base/pagos.h"

#include <cmath>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"

void ComprobarPartePago(const QString &nombre, double monto) {
  if (!std::isfinite(monto)) throw ETarsel(TextoMensajeFmt(2535, {nombre}), 2535);
  if (monto < 0) throw ETarsel(TextoMensaje(2532), 2532);
  if (monto > kMontoMaximo)
    throw ETarsel(TextoMensajeFmt(2533, {FormatearMonto(monto), FormatearMonto(kMontoMaximo)}), 2533);
}

double VueltoDePago(long double pagado, double total) {
  const double v = RedondearDosDecimales(static_cast<long double>(RedondearDosDecimales(pagado)) -
                                         RedondearDosDecimales(total));
  return v > 0 ? v : 0.0;
}

bool PagoCuadra(long double partes, double vuelto, double total) {
  return RedondearDosDecimales(partes - vuelto) == RedondearDosDecimales(total);
}

bool VueltoCabeEnEfectivo(double vuelto, double efectivo) {
  return RedondearDosDecimales(vuelto) <= RedondearDosDecimales(efectivo);
}
