#pragma once
// The database server's connection of this process to `carpeta` ended from another one, as a
// server stop or a network cut ends it: the next statement of this process finds it gone.
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QTest>
#include <libpq-fe.h>

#include "platform/data/data.h"
#include "platform/data/server.h"

namespace tarsel_test {

// False when there is no server, or the connection could not be ended.
inline bool CortarConexion(const QString &carpeta) {
  if (!plat::InstalledServer().valid()) return false;
  // The session's process is asked of the client library, not of the server: in the middle of a
  // save the connection's statements wait in a pipeline, and a statement of this helper's sent
  // on it would wait for their answers, which the server only gives at the save's next
  // synchronization point.
  const QVariant h = plat::Database::Connection(carpeta).driver()->handle();
  if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) return false;
  const qlonglong pid = PQbackendPID(*static_cast<PGconn *const *>(h.constData()));
  if (pid <= 0) return false;
  bool terminada = false;
  {
    QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("corte-de-conexion"));
    // The query goes before its connection is closed: it frees its statement on it.
    {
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
    }
    otra.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("corte-de-conexion"));
  return terminada;
}

}  // namespace tarsel_test
