#pragma once
// A test on a data folder: the run's state pointed at it with the user "ANA", rows written
// straight into its tables (fields named as the catalogue names them, so that a test sets up only
// the master records its case needs) and what the saves wrote read back with SQL.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/tablas.h"
#include "platform/data/data.h"
#include "platform/data/server.h"

namespace tarsel_test {

// `antigua`: a row kept from an older program, its amounts as it stored them, past this program's
// gate on money columns (a fraction of a cent).
inline void Fila(const QString &carpeta, const QString &tabla, const QVariantMap &campos, bool antigua = false) {
  plat::Table t;
  ASSERT_TRUE(AbrirTabla(t, carpeta, tabla, QString()));
  if (antigua) t.setNumberCheck(ColumnasDeDinero(tabla), [](const QString &, double x) { return x; });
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

// The folder's data for reading back with SQL. On a database server the tests' statements (written
// for the embedded database) read a copy of the folder's tables in an embedded database in memory,
// made afresh at each call, with the columns declared as the embedded engine declares them.
inline QSqlDatabase Lectura(const QString &carpeta) {
  if (!plat::InstalledServer().valid()) return plat::Database::Connection(carpeta);
  const QString nombre = QStringLiteral("tarsel-espejo-prueba");
  if (QSqlDatabase::contains(nombre)) {
    QSqlDatabase::database(nombre, false).close();
    QSqlDatabase::removeDatabase(nombre);
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
  db.setDatabaseName(QStringLiteral(":memory:"));
  db.open();
  const auto tipo = [](const plat::FieldDef &f) -> QString {
    switch (f.type) {
      case plat::FieldType::String: return QStringLiteral("TEXT(%1)").arg(f.size);
      case plat::FieldType::Float: return QStringLiteral("FLOAT");
      case plat::FieldType::SmallInt: return QStringLiteral("SMALLINT");
      case plat::FieldType::Integer:
      case plat::FieldType::AutoInc: return QStringLiteral("INTEGER");
      case plat::FieldType::Boolean: return QStringLiteral("BOOLEAN");
      case plat::FieldType::Graphic:
      case plat::FieldType::Blob: return QStringLiteral("BLOB");
      default: return QStringLiteral("TEXT");
    }
  };
  const auto nombreSql = [](QString n) { return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
  for (const QString &tabla : plat::Database::TableNames(carpeta)) {
    const plat::TableDef def = plat::Database::Definition(carpeta, tabla);
    QStringList columnas, marcas;
    for (const plat::FieldDef &f : def.fields) {
      columnas << nombreSql(f.name) + QLatin1Char(' ') + tipo(f);
      marcas << QStringLiteral("?");
    }
    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(nombreSql(tabla), columnas.join(QStringLiteral(", "))));
    plat::Table t(carpeta, tabla);
    t.open();
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(nombreSql(tabla), marcas.join(QStringLiteral(", "))));
    for (t.first(); !t.eof(); t.next()) {
      for (int i = 0; i < t.fieldCount(); ++i) ins.addBindValue(t.field(i).value());
      ins.exec();
    }
  }
  return db;
}

// Runs a statement of a test's own (set-up rows) on the folder's data. On a database server it
// runs on the copy Lectura makes, and every table it changed is written back whole.
inline bool EscribirSql(const QString &carpeta, const QString &sentencia, const QVariantList &valores = {}) {
  const bool servidor = plat::InstalledServer().valid();
  QSqlDatabase db = servidor ? Lectura(carpeta) : plat::Database::Connection(carpeta);
  const QStringList tablas = servidor ? plat::Database::TableNames(carpeta) : QStringList();
  const auto volcado = [&db](const QString &tabla) {
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(tabla));
    QStringList filas;
    while (q.next()) {
      QStringList v;
      for (int i = 0; i < q.record().count(); ++i) v << q.value(i).toString() + (q.value(i).isNull() ? "~" : "");
      filas << v.join(QChar(1));
    }
    filas.sort();
    return filas.join(QChar(2));
  };
  QHash<QString, QString> antes;
  for (const QString &t : tablas) antes.insert(t, volcado(t));
  QSqlQuery q(db);
  q.prepare(sentencia);
  for (const QVariant &v : valores) q.addBindValue(v);
  if (!q.exec()) {
    ADD_FAILURE() << q.lastError().text().toStdString();
    return false;
  }
  for (const QString &tabla : tablas) {
    if (volcado(tabla) == antes.value(tabla)) continue;
    plat::Table t(carpeta, tabla);
    t.open();
    t.emptyTable();
    QSqlQuery filas(db);
    filas.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(tabla));
    while (filas.next()) {
      t.append();
      for (int i = 0; i < t.fieldCount(); ++i) t.field(i).setValue(filas.value(i));
      t.post();
    }
  }
  return true;
}

// A statement of a test's own on the folder's data: a read answers its rows (through Lectura), a
// write goes through EscribirSql and answers no rows. `ok` tells whether it ran.
inline QSqlQuery ConsultaSql(const QString &carpeta, const QString &sentencia, const QVariantList &valores, bool *ok) {
  if (!sentencia.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive)) {
    *ok = EscribirSql(carpeta, sentencia, valores);
    return QSqlQuery(Lectura(carpeta));
  }
  QSqlQuery q(Lectura(carpeta));
  q.prepare(sentencia);
  for (const QVariant &v : valores) q.addBindValue(v);
  *ok = q.exec();
  return q;
}

// The first column of what `sql` reads from the data folder, one value a row.
inline QStringList Columna(const QString &carpeta, const QString &sql) {
  QSqlQuery q(Lectura(carpeta));
  QStringList r;
  if (q.exec(sql))
    while (q.next()) r << q.value(0).toString();
  return r;
}

// The first value `sql` reads as a number, -1 when it reads nothing.
inline double Numero(const QString &carpeta, const QString &sql) {
  QSqlQuery q(Lectura(carpeta));
  return q.exec(sql) && q.next() ? q.value(0).toDouble() : -1;
}

// A customer of each fiscal class: CN1 (contributor, cash), CR1 (contributor) and NC1 (non-
// contributor) with 30 days and a credit limit no sale reaches, EX1 (exempt) and, with `conEP`,
// EP1; and the provider PR1 (national, 30 days).
inline void CuentasDeCadaClase(const QString &carpeta, bool conEP) {
  const auto cliente = [&](const char *id, const char *clase, QVariantMap c) {
    c.insert("Id", id);
    c.insert("Nombre", QStringLiteral("Cliente %1").arg(id));
    c.insert("R.I.F.", QStringLiteral("J-%1").arg(id));
    c.insert("Denominación fiscal", clase);
    c.insert("Tipo de precio", "1");
    Fila(carpeta, "TBCLIENT", c);
  };
  cliente("CN1", "CN", {});
  cliente("CR1", "CN", {{"Días de crédito", 30}, {"Límite de crédito", 1e9}});
  cliente("NC1", "NC", {{"Días de crédito", 30}, {"Límite de crédito", 1e9}});
  cliente("EX1", "EX", {});
  if (conEP) cliente("EP1", "EP", {});
  Fila(carpeta, "TBPROVEE",
       {{"Id", "PR1"}, {"Nombre", "Proveedor Uno"}, {"Denominación fiscal", "NA"}, {"Días de crédito", 30}});
}

}  // namespace tarsel_test
