/*
 * Answers the current time from the first source that gives a valid one: the in-process override,
 * the TARSEL_FECHA variable, then the system clock.
 */
#include "platform/clock.h"

#include <QByteArray>
#include <QtGlobal>

namespace plat {
namespace {
QDateTime g_override;
}

QDateTime Now() {
  if (g_override.isValid()) return g_override;
  // Read again on each call; text that cannot be parsed falls through to the system clock.
  const QByteArray env = qgetenv("TARSEL_FECHA");
  if (!env.isEmpty()) {
    const QString s = QString::fromLatin1(env).trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
      const QDate d = QDate::fromString(s, Qt::ISODate);
      if (d.isValid()) dt = QDateTime(d, QTime(12, 0));
    }
    if (dt.isValid()) return dt;
  }
  return QDateTime::currentDateTime();
}

QDate Today() { return Now().date(); }

void SetNowForTests(const QDateTime &when) { g_override = when; }

}  // namespace plat
