#pragma once
// A test on a data folder: the run's state pointed at it with the user "ANA", rows written
// straight into its tables (fields named as the catalogue names them, so that a test sets up only
// the master records its case needs) and what the saves wrote read back with SQL.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/tablas.h"
#include "platform/data/data.h"

namespace tarsel_test {

inline void Fila(const QString &carpeta, const QString &tabla, const QVariantMap &campos) {
  plat::Table t;
  ASSERT_TRUE(AbrirTabla(t, carpeta, tabla, QString()));
  t.append();
  for (auto it = campos.begin(); it != campos.end(); ++it) t.field(NombreCampoAlmacenado(it.key())).setValue(it.value());
  t.post();
  t.close();
}

// The run's state of a test on `carpeta`: the user "ANA" (Ana) and short lock retries.
inline void SesionPrueba(TContextoInstalado &contexto, const QString &carpeta) {
  contexto->RutaDatos = carpeta;
  contexto->PausaReintentoMs = 2;
  contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
  contexto->FuenteNombreUsuario = [] { return QStringLiteral("Ana"); };
}

// The first column of what `sql` reads from the data folder, one value a row.
inline QStringList Columna(const QString &carpeta, const QString &sql) {
  QSqlQuery q(plat::Database::Connection(carpeta));
  QStringList r;
  if (q.exec(sql))
    while (q.next()) r << q.value(0).toString();
  return r;
}

// The first value `sql` reads as a number, -1 when it reads nothing.
inline double Numero(const QString &carpeta, const QString &sql) {
  QSqlQuery q(plat::Database::Connection(carpeta));
  return q.exec(sql) && q.next() ? q.value(0).toDouble() : -1;
}

}  // namespace tarsel_test
