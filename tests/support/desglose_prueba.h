#pragma once
// The full breakdown the payment dialogs are tried with: 100.00 of goods, 25.00 of tax, 125.00 to
// pay, issued on 10/02/2026.
#include <QDateTime>

#include "core/base/tipos.h"

namespace tarsel_test {

inline TDesgloseOperacion DesgloseDeCien() {
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Formato = 1;
  d.Emision = QDateTime(QDate(2026, 2, 10), QTime(10, 0));
  d.F1.TotalItems = d.F1.TotalNeto = 100;
  d.F1.Impuesto = d.F1.Reservado = 25;
  d.F1.TotalOperacion = 125;
  return d;
}

}  // namespace tarsel_test
