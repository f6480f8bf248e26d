#include "core/base/fallas.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <cmath>

#include "platform/clock.h"
#include "platform/inifile.h"

bool EsServidorPerdido(const std::exception &falla) {
  if (const auto *d = dynamic_cast<const plat::DataError *>(&falla))
    return d->code() == plat::err::ServerUnreachable;
  if (const auto *t = dynamic_cast<const ETarsel *>(&falla)) return t->Numero() == 527;
  return false;
}

ETarsel ServidorPerdido() { return ETarsel(TextoMensaje(527), 527); }

QString PalabrasFallaGrabacion(const std::exception &falla, const QString &carpeta, const QString &tabla) {
  const auto *d = dynamic_cast<const plat::DataError *>(&falla);
  if (d && d->code() == plat::err::DiskFull) return TextoMensajeFmt(2880, {QDir::toNativeSeparators(carpeta)});
  if (d && d->code() == plat::err::ReadOnly) return TextoMensajeFmt(2882, {d->table().isEmpty() ? tabla : d->table()});
  if (EsServidorPerdido(falla)) return TextoMensaje(2881);
  return QString();
}

void AnotarError(const QString &carpeta, const QString &texto) {
  const QDateTime ahora = plat::Now();
  const long double dias = QDate(1899, 12, 30).daysTo(ahora.date()) + ahora.time().msecsSinceStartOfDay() / 86400000.0L;
  // The key is taken under the writers' lock, the first free one from the moment on, a
  // hundred-millionth of a day (0.864 ms) at a time: a note another program wrote in the same
  // instant keeps its own.
  const qint64 desde = std::llround(dias * 100000000.0L);
  const QString errores = QStringLiteral("Errores");
  try {
    plat::IniFile::Update(QDir(carpeta).filePath(QStringLiteral("control.ini")), [&](plat::IniDocument &d) {
      QString clave;
      for (qint64 n = desde;; ++n) {
        clave = QStringLiteral("ID%1.%2").arg(n / 100000000).arg(n % 100000000, 8, 10, QLatin1Char('0'));
        if (!d.contains(errores, clave)) break;
      }
      d.setValue(errores, clave, texto);
    });
  } catch (const std::exception &) {
    // Only the note is lost: what failed was told all the same.
  }
}

QString DescribirFallaDatos(const plat::DataError &falla) {
  QString texto = QStringLiteral("%1 [%2]").arg(QString::number(falla.code()), falla.message());
  if (!falla.table().isEmpty()) texto += QStringLiteral(" >") + falla.table();
  if (!falla.statement().isEmpty()) texto += QStringLiteral(" <") + falla.statement().simplified() + QStringLiteral(">");
  return texto;
}
