#pragma once
// What the purchase window tests share: one copy, so that the test files compile together.
#include <QDate>
#include <QString>

// The working month as the control file keeps it: "MMyyyy".
inline QString MesTexto(const QDate &d) {
  return QStringLiteral("%1%2").arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.year());
}
