#pragma once
// What a file holds, byte for byte, for the utility jobs' tests; empty when it cannot be read.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace tarsel_test {

inline QByteArray Contenido(const QString &archivo) {
  QFile f(archivo);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace tarsel_test
