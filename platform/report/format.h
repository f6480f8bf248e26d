#pragma once
// Number masks as layouts write them, e.g. "#,##0.00;-#,##0.00":
//  - up to three sections split by ";": positive, negative, zero. A negative value printed with
//    a negative section shows no sign of its own (the section carries it); without one it gets
//    a leading "-". An empty or missing zero section uses the first.
//  - "0" a digit always shown, "#" a digit shown when significant, "." the decimal point (its
//    first one), "," anywhere asks for thousands separators, text in '...' or "..." and any other
//    character are printed as they stand.
// Decimal point "." and thousands separator "," as the layouts were designed with.
#include <QString>
#include <QVariant>

namespace rpt {

// How values print when no mask says otherwise; the program gives its own (Vocabulary).
struct ValueFormats {
  QString date = QStringLiteral("yyyy-MM-dd");
  QString time = QStringLiteral("HH:mm:ss");
  QString dateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
  QString yes = QStringLiteral("True"), no = QStringLiteral("False");
};

QString FormatNumber(const QString &mask, double value);
// The general form: up to 15 significant digits, no trailing zeros ("0.3" for 0.1 + 0.2);
// exponent form ("1E20", "1.5E-7") for very large or very small magnitudes.
QString FormatGeneral(double value);
// How a field or expression value prints: numbers through the mask (general form when it is
// empty), dates, times and logical values in `formats`, texts as they are.
QString FormatValue(const QVariant &v, const QString &mask = QString(), const ValueFormats &formats = ValueFormats());

}  // namespace rpt
