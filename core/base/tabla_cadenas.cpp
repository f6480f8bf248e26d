/*
 * Reads a UTF-8 file line by line into a map from number to text; the map is empty when the file
 * cannot be opened.
 */
#include "core/base/tabla_cadenas.h"

#include <QFile>
#include <QTextStream>

QMap<int, QString> LeerTablaCadenas(const QString &archivo) {
  QMap<int, QString> tabla;
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return tabla;
  QTextStream in(&f);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) {
    const QString linea = in.readLine();
    const int bar = linea.indexOf(QLatin1Char('|'));
    if (bar <= 0) continue;
    bool ok = false;
    const int numero = linea.left(bar).trimmed().toInt(&ok);
    // Later bars stay in the text; a repeated number keeps its last line.
    if (ok) tabla.insert(numero, linea.mid(bar + 1));
  }
  return tabla;
}
