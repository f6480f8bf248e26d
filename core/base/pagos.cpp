#include "core/base/pagos.h"

#include <cmath>

#include "core/base/excepciones.h"
#include "core/base/impuestos.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"

namespace {

double Monto(long long c) { return static_cast<double>(c) / 100.0; }

}  // namespace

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

bool PagoCubre(long double partes, double total) {
  return RedondearDosDecimales(partes) >= RedondearDosDecimales(total);
}

double EfectivoSinVuelto(double efectivo, double vuelto) {
  return static_cast<double>(static_cast<long double>(efectivo) - vuelto);
}

void ComprobarVueltoEnEfectivo(double vuelto, double efectivo) {
  if (!VueltoCabeEnEfectivo(vuelto, efectivo)) throw ETarsel(TextoMensaje(2561), 2561);
}



TParteCredito DividirCredito(double credito, double impuesto, double total) {
  TParteCredito r;
  r.Impuesto = RedondearDosDecimales(ImpuestoProrrateado(impuesto, credito, total));
  // A credit left by a dialog as the rest of a total carries a binary residue: the net is taken
  // to the cent too, never a negative trifle.
  r.Neto = RedondearDosDecimales(static_cast<long double>(credito) - r.Impuesto);
  return r;
}

long long VueltoEnCentimos(long long pagado, long long adeudado, long long efectivo) {
  const long long vuelto = pagado - adeudado;
  if (vuelto < 0) throw ETarsel(TextoMensaje(1024), 1024);
  ComprobarVueltoEnEfectivo(Monto(vuelto), Monto(efectivo));
  return vuelto;
}
