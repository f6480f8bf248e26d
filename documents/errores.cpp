/*
 * Files an error text under a time-based ini key, dropping any standard exception the write
 * throws.
 */
#include "documents/errores.h"

#include <QDate>
#include <QDateTime>
#include <QDir>

#include "platform/clock.h"
#include "platform/inifile.h"

void AnotarErrorDocumento(const QString &carpeta, const QString &texto) {
  const QDateTime ahora = plat::Now();
  // Noon on 1 January 1900 gives 2 + 0.5, hence "ID2.50000000".
  const long double dias = QDate(1899, 12, 30).daysTo(ahora.date()) + ahora.time().msecsSinceStartOfDay() / 86400000.0L;
  try {
    // Eight decimals step by 0.864 ms, so moments a millisecond apart get different keys.
    plat::IniFile::Write(QDir(carpeta).filePath(QStringLiteral("control.ini")), QStringLiteral("Errores"),
                         QStringLiteral("ID") + QString::number(static_cast<double>(dias), 'f', 8), texto);
  } catch (const std::exception &) {
    // The failure log already holds the save; only its cause goes unrecorded.
  }
}
