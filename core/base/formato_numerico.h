#pragma once
#include <QChar>
#include <QLocale>
#include <QString>

// The program's one number format, the same on every machine: "." for decimals and "," for
// thousands. Numbers are read and written through these helpers (or the fixed formats of
// numeros.h), never with the machine's locale.

QChar SeparadorDecimal();
QChar SeparadorMiles();

// The locale that writes and reads the program's format ("1,234.5").
QLocale LocaleDelPrograma();

// Makes the program's format the default of the whole run: QLocale's default (which the
// numeric boxes, spin boxes and item views use) and the C library's numbers (printf, strtod).
// Every program calls it right after making its application object, which takes the
// machine's locale for the C library.
void FijarFormatoNumerico();

// Plain number conversion: optional sign, digits, optional "." and digits, optional exponent;
// blanks around it are allowed, separators of thousands are not. False (and `valor`
// untouched) for anything else, and for a value too large to hold.
bool TextoANumero(const QString &texto, double &valor);

// A figure written plainly ("-1234567.89", as FormatearMonto writes it) with its thousands
// separators, as the money boxes show it ("-1,234,567.89"). Any other text (a code, a whole
// number, a figure already grouped) comes back as it stands.
QString CifraConMiles(const QString &texto);

// An amount as a window or a message shows it: two decimals (as FormatearMonto rounds them)
// with its thousands separators, 999999999999.99 as "999,999,999,999.99".
QString MontoConMiles(long double x);

// A quantity or another figure with `decimales` decimals (FormatoFijo) with its separators.
QString CifraFijaConMiles(long double x, int decimales);
