#pragma once
#include <QList>
#include <QString>

// The money arithmetic every module shares. Amounts are doubles; intermediate products,
// quotients and percentages are computed in long double (the precision the program has
// always worked in), and amounts are fixed to two decimals only at the points where the
// callers round them, through RedondearDosDecimales.

// x equals 0.
bool EsCero(double x);

// x with exactly `decimales` decimals in fixed notation, "." as the decimal separator, no
// thousands separators: the value is taken at 18 significant digits and then rounded with
// halves away from zero. A value that cannot be shown (infinite, not a number) gives "0.00".
QString FormatoFijo(long double x, int decimales);

// FormatoFijo with two decimals.
QString FormatearMonto(long double x);

// x in fixed notation with as many decimals as it needs, up to `maximo` (FormatoFijo, then the
// trailing zeros and a bare decimal point dropped): 999999999.999 gives "999999999.999", 1e9
// gives "1000000000". The way to quote a number a person typed.
QString FormatoSinCeros(long double x, int maximo);

// The largest amount and quantity a save stores: up to them a double keeps every cent (and
// every thousandth of a unit) exact.
inline constexpr double kMontoMaximo = 999999999999.99;
inline constexpr double kCantidadMaxima = 999999999.999;

// x rounded to two decimals as FormatearMonto shows it: 2.675 (stored a little below) gives
// 2.67, 0.125 gives 0.13, -0.125 gives -0.13.
double RedondearDosDecimales(long double x);

// (100 + percent) x base x 0.01, answered in double precision.
double AplicarPorcentaje(long double base, long double porcentaje);

// The margin in percent of a price over its cost: price / cost x 100 - 100 when cost > 0;
// price x 100 when cost <= 0 and price != 0; 0 when both are 0.
double PorcentajeUtilidad(long double precio, long double costo);

// value x (percent x 0.01 + 1), in extended precision.
long double IncrementarPorcentaje(long double valor, long double porcentaje);

// b when a > b, else a.
double Minimo(double a, double b);

// The price moved to a multiple of 5 (down when the remainder is below 2.5, else up) that is
// above `limite`; while it is not, the price goes up by 5 and is rounded again.
double RedondearPrecio(double precio, double limite);

// Splits a quantity of retail units into whole packages of `factor` units and the remaining
// units (rounded to a whole number, halves to even). Factor 0: everything is packages. A
// quotient that is not a number raises ETarsel (the units are left as they were).
void ConvertirUnidadesDetalladas(double &empaques, double &unidades, double factor, double cantidad);

// a / b, 0 for an empty base: no stored amount is ever infinite or not a number.
long double CocienteSeguro(long double a, long double b);
