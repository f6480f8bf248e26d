/*
 * Works out tax on amounts, with rates given as percents. Adding and removing a tax share one
 * factor, 1 + rate / 100, so above -100 % the two undo each other up to precision. The configured
 * rate is held as a fraction instead.
 */
#include "core/base/impuestos.h"

#include "core/base/contexto.h"
#include "core/base/numeros.h"

long double ImpuestoDe(long double monto, long double tasa) { return monto * tasa / 100; }

long double FactorImpuesto(long double tasa) { return 1 + tasa / 100; }

long double ConImpuesto(long double monto, long double tasa) { return monto * FactorImpuesto(tasa); }

long double SinImpuesto(long double montoConImpuesto, long double tasa) {
  const long double f = FactorImpuesto(tasa);
  // Only a positive factor divides: 112 at 12 % is 112 / 1.12 = 100. At -100 % the factor is 0, so
  // the amount comes back whole.
  return f > 0 ? montoConImpuesto / f : montoConImpuesto;
}

long double ImpuestoIncluido(long double montoConImpuesto, long double tasa) {
  return montoConImpuesto - SinImpuesto(montoConImpuesto, tasa);
}

long double CalcularImpuesto(long double monto) {
  // No division by 100 here: a TasaImpuesto of 0.12 is what TasaImpuestoConfigurada gives as 12.
  return static_cast<long double>(Contexto().TasaImpuesto) * monto;
}

long double TasaDeImpuesto(long double impuesto, long double base) { return base == 0 ? 0 : impuesto / base * 100; }

double TasaImpuestoConfigurada() {
  return RedondearDosDecimales(static_cast<long double>(Contexto().TasaImpuesto) * 100);
}

long double ImpuestoProrrateado(long double impuesto, long double parte, long double todo) {
  return (todo == 0 ? 0 : parte / todo) * impuesto;
}

long double TasaDeTotal(long double conImpuesto, long double sinImpuesto) { return (conImpuesto / sinImpuesto - 1) * 100; }

long double SinImpuestoDeIgualTasa(long double monto, long double impuesto, long double base) {
  return monto / ((base == 0 ? 0 : impuesto / base) + 1.0L);
}
