#pragma once
// What the data files' tests share: writing a file whole, and showing a text in a failure.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <ostream>

// A text in a failure message as the text itself, between quotes.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace tarsel_test {

inline void Escribir(const QString &ruta, const QByteArray &datos) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(datos);
}

}  // namespace tarsel_test
