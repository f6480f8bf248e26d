#include "platform/data/server.h"

#include <QSqlError>
#include <QSysInfo>
#include <QUrl>

#include "platform/data/data.h"
#include "platform/data/internal.h"
#include "platform/data/server_internal.h"
#include "platform/registry.h"

namespace plat {

namespace {
[[noreturn]] void Malformed(const QString &why) {
  throw DataError(err::BadPath, QStringLiteral("Servidor: ") + why);
}
}  // namespace

ServerAddress ParseServerAddress(const QString &text) {
  const QString t = text.trimmed();
  const int sep = t.indexOf(QStringLiteral("://"));
  const QString scheme = sep < 0 ? QString() : t.left(sep).toLower();
  if (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))
    Malformed(QStringLiteral("se espera postgresql://usuario@servidor:puerto/base"));
  const QString rest = t.mid(sep + 3);
  const int slash = rest.indexOf(QLatin1Char('/'));
  if (slash < 0) Malformed(QStringLiteral("falta el nombre de la base"));
  const QString authority = rest.left(slash);
  const QString path = rest.mid(slash + 1);
  // Options after the database ("?host=/var/run/postgresql") are a form this reading does not
  // take: the database is there, what is wrong is what follows it.
  if (path.contains(QLatin1Char('?')) || path.contains(QLatin1Char('#')))
    Malformed(QStringLiteral("no admite opciones tras el nombre de la base ('?…'): el servidor, o la carpeta de su "
                             "conexión local, va después de '@'"));
  if (path.isEmpty() || path.contains(QLatin1Char('/'))) Malformed(QStringLiteral("falta el nombre de la base"));
  const auto decode = [](const QString &s) { return QUrl::fromPercentEncoding(s.toUtf8()); };
  ServerAddress a;
  a.database = decode(path);
  QString hostPort = authority;
  const int at = authority.lastIndexOf(QLatin1Char('@'));
  if (at >= 0) {
    const QString userInfo = authority.left(at);
    if (userInfo.contains(QLatin1Char(':')))
      Malformed(QStringLiteral("la contraseña va en ~/.pgpass o en PGPASSWORD, no en el archivo de instalación"));
    a.user = decode(userInfo);
    hostPort = authority.mid(at + 1);
  }
  // A bracketed IPv6 host keeps its colons; the port follows the last colon outside it.
  const int close = hostPort.startsWith(QLatin1Char('[')) ? hostPort.indexOf(QLatin1Char(']')) : -1;
  const int colon = hostPort.indexOf(QLatin1Char(':'), close < 0 ? 0 : close);
  QString host = colon < 0 ? hostPort : hostPort.left(colon);
  if (colon >= 0) {
    bool ok = false;
    a.port = hostPort.mid(colon + 1).toInt(&ok);
    if (!ok || a.port <= 0 || a.port > 65535)
      Malformed(QStringLiteral("el puerto '%1' no es válido (va de 1 a 65535)").arg(hostPort.mid(colon + 1)));
  }
  if (close >= 0) host = host.mid(1, close - 1);
  a.host = decode(host);
  return a;
}

ServerAddress InstalledServer() {
  const QString entry = Registry::Value(QStringLiteral("Servidor")).trimmed();
  if (entry.isEmpty()) return ServerAddress();
  return ParseServerAddress(entry);
}

}  // namespace plat

namespace plat {

QString ServerApplicationName() {
  // The server keeps 63 bytes of it; only plain characters, so that the connection options
  // need no quoting.
  QString host;
  for (const QChar c : QSysInfo::machineHostName())
    if (c.isLetterOrNumber() && c.unicode() < 128) host += c;
    else if (c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')) host += c;
  return (QStringLiteral("tarsel@") + (host.isEmpty() ? QStringLiteral("?") : host)).left(63);
}

QSqlDatabase ConnectServer(const ServerAddress &address, const QString &name) {
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
    throw DataError(err::BadPath, QStringLiteral("Falta el controlador de PostgreSQL (QPSQL)"));
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
  if (!address.host.isEmpty()) db.setHostName(address.host);
  if (address.port > 0) db.setPort(address.port);
  if (!address.user.isEmpty()) db.setUserName(address.user);
  db.setDatabaseName(address.database);
  // A station waits a bounded time for a server that does not answer, also when reconnecting.
  // It names itself by its machine, so that another station can tell whose a held record is.
  db.setConnectOptions(QStringLiteral("application_name=%1;connect_timeout=10").arg(ServerApplicationName()));
  if (!db.open()) {
    const QString why = db.lastError().text();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    throw DataError(err::ServerUnreachable, QStringLiteral("No es posible conectar con el servidor: ") + why);
  }
  return db;
}

}  // namespace plat

namespace plat::data {

namespace {
QSqlQuery RunOn(QSqlDatabase db, const QString &sql, const QVariantList &binds) {
  QSqlQuery q(db);
  if (binds.isEmpty()) {  // data definition cannot be prepared on the server
    if (!q.exec(sql)) ThrowSql(q, QString());
    return q;
  }
  if (!q.prepare(sql)) ThrowSql(q, QString());
  for (const QVariant &v : binds) q.addBindValue(v);
  if (!q.exec()) ThrowSql(q, QString());
  return q;
}
}  // namespace

QString ServerSpanishFunctionBody() {
  QString from, to;
  SpanishFolding(&from, &to);
  // The body is data-definition text, which takes no parameters; both sets are the engine's
  // own constant characters, none of them a quote.
  const auto literal = [](const QString &s) {
    Q_ASSERT(!s.contains(QLatin1Char('\'')) && !s.contains(QLatin1Char('\\')) && !s.contains(QChar(0)));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
  };
  // ñ weighs between n and every n-prefixed pair: n followed by the highest code point.
  // translate() walks its whole list of some 300 characters for every character it keeps, and
  // most keys are plain ASCII, where the fold is lowering A-Z alone: the same key for a tenth
  // of the work on every index entry a save writes. "C" keeps lower() from the server's locale.
  return QStringLiteral(" SELECT CASE WHEN octet_length($1) = char_length($1) THEN lower($1 COLLATE \"C\") "
                        "ELSE replace(translate($1, %1, %2), 'ñ', 'n' || chr(1114111)) END ")
      .arg(literal(from), literal(to));
}

void InstallServerFunctions(QSqlDatabase db) {
  // Not STRICT: the server writes a strict function's body into the statements and index
  // expressions that use it only when every piece of the body is strict, which CASE is not, and
  // calling it as a function costs more than the fold itself. A null still gives null.
  RunOn(db,
        QStringLiteral("CREATE OR REPLACE FUNCTION tarsel_es(text) RETURNS text LANGUAGE sql IMMUTABLE "
                       "PARALLEL SAFE AS $tarsel$") +
            ServerSpanishFunctionBody() + QStringLiteral("$tarsel$"),
        {});
}

QString ServerSpanishKey(const QString &expression) {
  return QStringLiteral("tarsel_es(") + expression + QStringLiteral(") COLLATE \"C\"");
}

bool TryServerLock(QSqlDatabase db, qint64 key, bool shared) {
  QSqlQuery q = RunOn(db, shared ? QStringLiteral("SELECT pg_try_advisory_lock_shared(?)")
                                 : QStringLiteral("SELECT pg_try_advisory_lock(?)"),
                      {key});
  return q.next() && q.value(0).toBool();
}

void ReleaseServerLock(QSqlDatabase db, qint64 key, bool shared) {
  RunOn(db, shared ? QStringLiteral("SELECT pg_advisory_unlock_shared(?)") : QStringLiteral("SELECT pg_advisory_unlock(?)"),
        {key});
}

}  // namespace plat::data
