#include "core/base/pagos.h"

#include <QList>
#include <cmath>

#include "core/base/centavos.h"
#include "core/base/excepciones.h"
#include "core/base/formato_numerico.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"

void ComprobarPartePago(const QString &nombre, double monto) {
  if (!std::isfinite(monto)) throw ETarsel(TextoMensajeFmt(2535, {nombre}), 2535);
  if (monto < 0) throw ETarsel(TextoMensaje(2532), 2532);
  if (monto > kMontoMaximo)
    throw ETarsel(TextoMensajeFmt(2533, {MontoConMiles(monto), MontoConMiles(kMontoMaximo)}), 2533);
}

double VueltoDePago(long double pagado, double total) {
  const double v = RedondearDosDecimales(static_cast<long double>(RedondearDosDecimales(pagado)) -
                                         RedondearDosDecimales(total));
  return v > 0 ? v : 0.0;
}

double MontoRestante(double total, long double pagado, double x) {
  const long double r = static_cast<long double>(total) - pagado + x;
  return r > 0 ? RedondearDosDecimales(r) : 0.0;
}

double *AjustarCajaAlTotal(double total, double &efectivo, double &cheque, double *tarjeta,
                           const std::function<double(double)> &restante) {
  double *caja = nullptr;
  double prueba = 0;
  if (efectivo > 0) {
    caja = &efectivo;
    prueba = restante(0);
  } else if (cheque > 0) {
    caja = &cheque;
    prueba = restante(cheque);
  } else if (tarjeta && *tarjeta > 0) {
    caja = tarjeta;
    prueba = restante(*tarjeta);
  }
  if (caja && prueba != total) *caja = restante(*caja);
  return caja;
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

void ComprobarRetencion(double retencion, double total) {
  if (RedondearDosDecimales(retencion) > RedondearDosDecimales(total)) throw ETarsel(TextoMensaje(2561), 2561);
}

TParteCredito DividirCredito(double credito, double impuesto, double total) {
  const long long c = EnCentavos(credito), t = EnCentavos(total);
  // The net first, as the document's net stands to its total; the tax is what is left, so that
  // the two make the credit to the cent whatever side of a half cent the net falls.
  const long long neto = t == 0 ? c : ProporcionExacta(c, t - EnCentavos(impuesto), t);
  return {DesdeCentavos(neto), DesdeCentavos(c - neto)};
}

long long VueltoEnCentimos(long long pagado, long long adeudado, long long efectivo) {
  const long long vuelto = pagado - adeudado;
  if (vuelto < 0) throw ETarsel(TextoMensaje(1024), 1024);
  ComprobarVueltoEnEfectivo(DesdeCentavos(vuelto), DesdeCentavos(efectivo));
  return vuelto;
}

TFormaPago PagoEnCentavos(TFormaPago pago) {
  // A part's detail goes with the part: a number left in its box after the amount was set back
  // to nothing is no cheque or card, and would be stored and printed as one.
  if (!(RedondearDosDecimales(pago.Cheque) > 0)) pago.NumeroCheque.clear();
  if (!(RedondearDosDecimales(pago.Tarjeta) > 0)) {
    pago.NumeroTarjeta.clear();
    pago.TipoTarjeta.clear();
  }
  double *partes[] = {&pago.Efectivo, &pago.Cheque,    &pago.Tarjeta,
                      &pago.Credito,  &pago.Retencion, &pago.DescuentoProntoPago};
  QList<long double> montos;
  for (const double *p : partes) {
    // What no drawer holds is left as it came, for the check that refuses it with its box.
    if (!std::isfinite(*p) || std::fabs(*p) > kMontoMaximo) return pago;
    montos << *p;
  }
  const QList<long long> centavos = CentavosDeLasPartes(montos);
  for (qsizetype i = 0; i < centavos.size(); ++i) *partes[i] = DesdeCentavos(centavos[i]);
  pago.Cambio = RedondearDosDecimales(pago.Cambio);
  return pago;
}
