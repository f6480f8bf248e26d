#pragma once

// Tax at a rate in percent, in one place for products, lines, promotions, price adjustment,
// accounts and documents. Extended precision throughout; callers round where the amount is
// fixed (RedondearDosDecimales). A rate of -100 % or less has no price with tax: the amount is
// then taken as having no tax in it.

// amount x rate / 100.
long double ImpuestoDe(long double monto, long double tasa);
// 1 + rate / 100.
long double FactorImpuesto(long double tasa);
// The amount with its tax added.
long double ConImpuesto(long double monto, long double tasa);
// An amount that includes its tax, without it.
long double SinImpuesto(long double montoConImpuesto, long double tasa);
// The tax an amount with tax holds.
long double ImpuestoIncluido(long double montoConImpuesto, long double tasa);
// The share of a tax that goes with `parte` of the amount `todo` it was worked out on (a
// document's discount and freight move its lines' tax so); none when `todo` is 0.
long double ImpuestoProrrateado(long double impuesto, long double parte, long double todo);
// The rate (percent) a tax is of its base; 0 without a base.
long double TasaDeImpuesto(long double impuesto, long double base);
// The rate (percent) an amount with tax holds over the same amount without it.
long double TasaDeTotal(long double conImpuesto, long double sinImpuesto);
// A part of an amount, without the tax at the rate `impuesto` is of `base` (infinite or NaN
// where the tax is minus the base: the caller decides what such a part is).
long double SinImpuestoDeIgualTasa(long double monto, long double impuesto, long double base);
// The configured rate (Contexto().TasaImpuesto) as a percent, rounded to the cent.
double TasaImpuestoConfigurada();
// Contexto().TasaImpuesto x amount, unrounded (callers round where the amount is fixed).
long double CalcularImpuesto(long double monto);
