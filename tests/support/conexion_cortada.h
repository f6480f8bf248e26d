#pragma once
// The database server's connection of this process to `carpeta` ended from another one, as a
// server stop or a network cut ends it: the next statement of this process finds it gone.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTest>

#include "platform/data/data.h"
#include "platform/data/server.h"

namespace tarsel_test {

// False when there is no server, or the connection could not be ended.
inline bool CortarConexion(const QString &carpeta) {
  if (!plat::InstalledServer().valid()) return false;
  QSqlQuery propia(plat::Database::Connection(carpeta));
  if (!propia.exec(QStringLiteral("SELECT pg_backend_pid()")) || !propia.next()) return false;
  const qlonglong pid = propia.value(0).toLongLong();
  propia.finish();
  bool terminada = false;
  {
    QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("corte-de-conexion"));
    QSqlQuery q(otra);
    q.prepare(QStringLiteral("SELECT pg_terminate_backend(?)"));
    q.addBindValue(pid);
    terminada = q.exec() && QTest::qWaitFor(
                                [&] {
                                  q.prepare(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = ?"));
                                  q.addBindValue(pid);
                                  return q.exec() && !q.next();
                                },
                                10000);
    q.finish();
    otra.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("corte-de-conexion"));
  return terminada;
}

}  // namespace tarsel_test
