#pragma once
// What the point of sale's window files share: the grid's columns and the amount as the panel
// shows it. Private to sales/ventanas/punto_venta_*.cpp.
#include <QKeyEvent>
#include <QString>

#include "core/base/formato_numerico.h"
#include "core/base/numeros.h"

namespace punto_venta {

enum Col { cMarca = 0, cCodigo, cDescripcion, cCantidad, cUnidad, cPrecio, cDescuento, cImpuesto, cTotal, cColumnas };
// The mark of a row that holds a line.
inline QString Marca() { return QStringLiteral("*"); }

inline QString Moneda(double x) {
  return QStringLiteral("Bs ") + LocaleDelPrograma().toString(static_cast<double>(RedondearDosDecimales(x)), 'f', 2);
}

// A key that types into an amount: a digit, the sign or a decimal point.
inline bool EsLetraNumero(const QKeyEvent *k) {
  const QString t = k->text();
  return t.size() == 1 && (t[0].isDigit() || t[0] == QLatin1Char('-') || t[0] == QLatin1Char('.') || t[0] == QLatin1Char(','));
}

}  // namespace punto_venta
