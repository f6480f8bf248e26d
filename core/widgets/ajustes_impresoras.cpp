/*
 * Builds the printer settings for the report engine from an environment variable and the run's
 * context, parsing the declared list entry by entry and dropping those it cannot use.
 */
#include "core/widgets/ajustes_impresoras.h"

#include "core/base/contexto.h"

QList<rpt::PrinterInfo> ImpresorasDeclaradas(const QString &texto) {
  QList<rpt::PrinterInfo> out;
  for (const QString &entrada : texto.split(';', Qt::SkipEmptyParts)) {
    const int igual = entrada.indexOf('=');
    // Drops an entry with no equals sign or with nothing before it.
    if (igual <= 0) continue;
    rpt::PrinterInfo p;
    p.name = entrada.left(igual).trimmed();
    const QString resto = entrada.mid(igual + 1).trimmed();
    if (resto.startsWith(QLatin1String("pdf:"), Qt::CaseInsensitive)) p.kind = rpt::PrinterInfo::Kind::Pdf;
    else if (resto.startsWith(QLatin1String("raw:"), Qt::CaseInsensitive)) p.kind = rpt::PrinterInfo::Kind::Raw;
    else continue;
    // Both prefixes are four characters long: "Caja = raw:/dev/lp0" gives the name "Caja" and the
    // target "/dev/lp0".
    p.target = resto.mid(4);
    if (p.name.isEmpty() || p.target.isEmpty()) continue;
    out << p;
  }
  return out;
}

rpt::PrinterSettings AjustesImpresoras() {
  rpt::PrinterSettings a;
  a.declared = qEnvironmentVariableIsSet("TARSEL_IMPRESORAS");
  if (a.declared) a.printers = ImpresorasDeclaradas(qEnvironmentVariable("TARSEL_IMPRESORAS"));
  a.current = Contexto().ImpresoraActual.Nombre;
  a.creator = QStringLiteral("Tarsel");
  return a;
}
