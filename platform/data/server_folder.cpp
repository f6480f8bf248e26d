// A data folder whose tables live on a database server: the folder holds "tarsel.srv", the name
// of its own schema there, where the tables, the engine's functions and its catalogue of table
// definitions are.
#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include "platform/data/internal.h"
#include "platform/data/server.h"
#include "platform/data/server_internal.h"

namespace plat::data {

namespace {
constexpr const char *kCatalogue = "TARSEL$ESQUEMA";

QString SchemaPath(const QString &folder) { return QDir(folder).filePath(ServerSchemaFile()); }

bool ValidSchema(const QString &name) {
  static const QRegularExpression re(QStringLiteral("^[a-z][a-z0-9_]{0,62}$"));
  return re.match(name).hasMatch();
}

// The schema the folder names; made (with a new name) when the folder names none and `create`.
// Two stations making it at once agree on the first file written.
QString FolderSchema(const QString &folder, bool create) {
  const QString path = SchemaPath(folder);
  for (int attempt = 0; attempt < 50; ++attempt) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      const QString name = QString::fromUtf8(file.readAll()).trimmed();
      if (ValidSchema(name)) return name;
      if (!name.isEmpty() || file.size() > 0 || attempt == 49)
        throw DataError(err::FileDamaged, QStringLiteral("El archivo %1 no nombra un esquema del servidor").arg(path));
      QThread::msleep(20);  // being written by the station that made it
      continue;
    }
    if (QFileInfo::exists(path))
      throw DataError(err::NoAccess, QStringLiteral("No es posible leer el archivo %1").arg(path));
    if (!create) throw DataError(err::NoSuchFile, QStringLiteral("No existe el archivo de datos %1").arg(path));
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      const QString name = QStringLiteral("tarsel_%1").arg(QRandomGenerator::system()->generate64(), 16, 16,
                                                            QLatin1Char('0'));
      if (file.write(name.toUtf8() + '\n') < 0 || !file.flush())
        throw DataError(err::BadPath, QStringLiteral("No es posible escribir el archivo %1").arg(path));
      return name;
    }
    if (!QFileInfo::exists(path))
      throw DataError(err::BadPath, QStringLiteral("No es posible escribir en la carpeta de datos %1").arg(folder));
  }
  throw DataError(err::BadPath, QStringLiteral("No es posible leer el archivo %1").arg(path));
}

pg_conn *Handle(QSqlDatabase db) {
  const QVariant h = db.driver()->handle();
  if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
    return nullptr;
  return *static_cast<pg_conn *const *>(h.constData());
}

// Settings of every session: the folder's schema only, and lock waits as long as the embedded
// database waits for its writer.
void PrepareSession(ServerConnection &c, const QString &schema) {
  // What the server says in passing (a table dropped that was not there) is nobody's business.
  // Kept for the session made anew after the server went away.
  c.setup = QList<QByteArray>{(QStringLiteral("SET search_path TO ") + QuoteIdent(schema) +
                               QStringLiteral("; SET lock_timeout = %1; SET client_min_messages = warning").arg(kServerLockTimeoutMs))
                                  .toUtf8()} +
            ServerLockStatements();
  for (const QByteArray &sql : c.setup) ServerExec(c, QString::fromUtf8(sql));
}

QJsonObject ToJson(const TableDef &def) {
  QJsonArray fields, indexes;
  for (const FieldDef &f : def.fields)
    fields.append(QJsonObject{{QStringLiteral("n"), f.name}, {QStringLiteral("t"), int(f.type)},
                              {QStringLiteral("s"), f.size}});
  for (const IndexDef &ix : def.indexes)
    indexes.append(QJsonObject{{QStringLiteral("n"), ix.name},
                               {QStringLiteral("c"), QJsonArray::fromStringList(ix.fields)},
                               {QStringLiteral("o"), int(ix.options)}});
  return QJsonObject{{QStringLiteral("campos"), fields}, {QStringLiteral("indices"), indexes}};
}

TableDef FromJson(const QString &table, const QByteArray &text) {
  const QJsonObject o = QJsonDocument::fromJson(text).object();
  TableDef def;
  def.name = table;
  for (const QJsonValue &v : o.value(QStringLiteral("campos")).toArray()) {
    const QJsonObject f = v.toObject();
    def.fields.append(FieldDef{f.value(QStringLiteral("n")).toString(),
                               FieldType(f.value(QStringLiteral("t")).toInt()), f.value(QStringLiteral("s")).toInt()});
  }
  for (const QJsonValue &v : o.value(QStringLiteral("indices")).toArray()) {
    const QJsonObject x = v.toObject();
    IndexDef ix;
    ix.name = x.value(QStringLiteral("n")).toString();
    for (const QJsonValue &c : x.value(QStringLiteral("c")).toArray()) ix.fields << c.toString();
    ix.options = unsigned(x.value(QStringLiteral("o")).toInt());
    def.indexes.append(ix);
  }
  if (def.fields.isEmpty())
    throw DataError(err::FileDamaged, QStringLiteral("La definición de la tabla %1 está dañada").arg(table), table);
  return def;
}

// The functions and the catalogue, made once per schema (by whichever station gets there first).
void PrepareSchema(Folder &f) {
  ServerConnection &c = *f.server;
  {
    Run r(f.prepared(QStringLiteral("SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                    "WHERE n.nspname = ? AND (p.proname = 'tarsel_autoinc' OR "
                                    "(p.proname = 'tarsel_es' AND p.prosrc = ?))")),
          {f.schema, ServerSpanishFunctionBody()}, QString());
    Run t(f.prepared(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = ? AND tablename = ?")),
          {f.schema, QLatin1String(kCatalogue)}, QString());
    if (r->integer(0) == 2 && t->integer(0) == 1) return;
  }
  ServerExec(c, QStringLiteral("BEGIN"));
  try {
    f.exec(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS bigint))"), {WriterLockOffset() ^ ServerSalt(f)});
    InstallServerFunctions(f.db);
    // An AutoInc value given by the program is kept, and the numbering goes on above it.
    ServerExec(c, QStringLiteral(
                      "CREATE OR REPLACE FUNCTION tarsel_autoinc(tabla text, campo text, dado bigint) RETURNS bigint "
                      "LANGUAGE plpgsql AS $tarsel$ DECLARE s text := pg_get_serial_sequence(quote_ident(tabla), campo); "
                      "BEGIN IF dado IS NULL THEN RETURN nextval(s); END IF; "
                      "IF dado > coalesce(pg_sequence_last_value(s), 0) THEN PERFORM setval(s, dado); END IF; "
                      "RETURN dado; END $tarsel$"));
    ServerExec(c, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tabla text PRIMARY KEY, definicion text NOT NULL)")
                      .arg(QuoteIdent(QLatin1String(kCatalogue))));
    ServerExec(c, QStringLiteral("COMMIT"));
  } catch (...) {
    try {
      ServerExec(c, QStringLiteral("ROLLBACK"));
    } catch (const DataError &) {
      // The failure that stopped the work is the one rethrown below; a rollback refused by a
      // session already broken adds nothing to it.
    }
    throw;
  }
}

void Disconnect(QSqlDatabase &db, const QString &name, ServerConnection *c) {
  if (c) c->conn = nullptr;
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(name);
}
}  // namespace

QString ServerSchemaFile() { return QStringLiteral("tarsel.srv"); }

void OpenOnServer(Folder &f, bool create) {
  const ServerAddress address = InstalledServer();
  // The server first: a folder is never tied to a server that cannot be reached.
  f.db = ConnectServer(address, f.connection);
  try {
    f.schema = FolderSchema(f.path, create);
  } catch (...) {
    Disconnect(f.db, f.connection, nullptr);
    throw;
  }
  f.server = std::make_shared<ServerConnection>();
  f.server->conn = Handle(f.db);
  try {
    if (!f.server->conn) throw DataError(err::Other, QStringLiteral("QPSQL sin manejador"));
    if (create) {
      try {
        ServerExec(*f.server, QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + QuoteIdent(f.schema));
      } catch (const DataError &e) {
        // Another station made it at the same moment.
        if (e.code() != err::KeyViolation) throw;
      }
    }
    {
      Run r(f.prepared(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = ?")), {f.schema}, QString());
      if (r->integer(0) == 0)
        throw DataError(err::NoSuchFile, QStringLiteral("El servidor no tiene los datos de %1 (esquema %2)")
                                             .arg(f.path, f.schema));
    }
    PrepareSession(*f.server, f.schema);
    PrepareSchema(f);
    f.serverLocks = std::make_shared<ServerLocks>(f.server, ServerSalt(f));
    f.server->locks = f.serverLocks;
    if (!ExclusiveHere(f.path)) {
      f.folderPresence = FolderPresence(f.path, false);
      f.presence = f.serverLocks->tryLock(PresenceLockOffset(), false);
      if (!f.presence || !f.folderPresence)
        throw DataError(err::TableInUse,
                        QStringLiteral("Otro programa está actualizando o reemplazando los datos de %1").arg(f.path));
    }
  } catch (...) {
    f.statements.clear();
    f.presence.reset();
    f.folderPresence.reset();
    Disconnect(f.db, f.connection, f.server.get());
    throw;
  }
}

std::unique_ptr<FileLock> FolderPresence(const QString &folder, bool exclusive) {
  return FileLock::TryLock(LockFilePath(folder), PresenceLockOffset(), exclusive);
}

void CloseOnServer(Folder &f) {
  f.statements.clear();
  f.heldUntilCommit.clear();
  f.presence.reset();
  f.folderPresence.reset();
  Disconnect(f.db, f.connection, f.server.get());
}

namespace {
// A session of its own: for work on folders nobody has open, and for holding a folder exclusively.
struct Session {
  QString name;
  QSqlDatabase db;
  std::shared_ptr<ServerConnection> conn = std::make_shared<ServerConnection>();
  Session() {
    static std::atomic<int> serial{0};
    name = QStringLiteral("tarsel-session-%1-%2").arg(reinterpret_cast<quintptr>(&serial), 0, 16).arg(++serial);
    db = ConnectServer(InstalledServer(), name);
    conn->conn = Handle(db);
    if (!conn->conn) {
      Disconnect(db, name, nullptr);
      throw DataError(err::Other, QStringLiteral("QPSQL sin manejador"));
    }
    conn->setup = QList<QByteArray>{"SET client_min_messages = warning"} + ServerLockStatements();
    for (const QByteArray &sql : conn->setup) ServerExec(*conn, QString::fromUtf8(sql));
  }
  ~Session() { Disconnect(db, name, conn.get()); }
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;
  bool schemaExists(const QString &schema) {
    ServerStatement st(conn, QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = ?"));
    const bool found = st.start({schema}, QString()) && st.integer(0) > 0;
    st.done();
    return found;
  }
};

QString NamedSchema(const QString &folder);
}  // namespace

struct ServerGuard {
  Session session;
  std::shared_ptr<ServerLocks> locks;
  std::unique_ptr<FileLock> lock;
  std::unique_ptr<FileLock> folderLock;  // the folder's lock file, which outlives a server restart
  ~ServerGuard() { lock.reset(); }  // before the session goes
};

std::shared_ptr<ServerGuard> TakeServerExclusive(const QString &folder) {
  // A folder whose file names no schema is still taken (whatever it names): what is wrong with
  // its data is told when they are read.
  Folder probe;
  probe.path = folder;
  probe.schema = NamedSchema(folder);
  auto g = std::make_shared<ServerGuard>();
  g->locks = std::make_shared<ServerLocks>(g->session.conn, ServerSalt(probe));
  g->session.conn->locks = g->locks;
  // The folder's lock file first: a program whose session a server restart ended still holds it.
  // A folder not made yet has no other program on it.
  if (QFileInfo(folder).isDir()) {
    g->folderLock = FolderPresence(folder, true);
    if (!g->folderLock) return nullptr;
  }
  g->lock = g->locks->tryLock(PresenceLockOffset(), true);
  if (!g->lock) return nullptr;
  return g;
}

namespace {
// The schema a folder's file names, or an empty text when it names none.
QString NamedSchema(const QString &folder) {
  QFile file(SchemaPath(folder));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const QString name = QString::fromUtf8(file.readAll()).trimmed();
  return ValidSchema(name) ? name : QString();
}
}  // namespace

bool ServerFolderExists(const QString &folder) {
  const QString schema = NamedSchema(folder);
  if (schema.isEmpty()) return QFileInfo::exists(SchemaPath(folder));  // a damaged file is still somebody's data
  Session s;
  return s.schemaExists(schema);
}

void DropServerFolder(const QString &folder) {
  const QString schema = NamedSchema(folder);
  if (!schema.isEmpty()) {
    Session s;
    ServerExec(*s.conn, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(QuoteIdent(schema)));
  }
  QFile::remove(SchemaPath(folder));
}

void CopyOnServer(Folder &from, Folder &to) {
  ServerConnection &c = *to.server;
  // One snapshot of the source for every table, while its stations go on saving.
  ServerExec(c, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
  try {
    QList<QPair<QString, QString>> tables;
    {
      Run r(to.prepared(QStringLiteral("SELECT tabla, definicion FROM %1.%2 ORDER BY tabla")
                            .arg(QuoteIdent(from.schema), QuoteIdent(QLatin1String(kCatalogue)))),
            {}, QString());
      for (bool more = r.hasRow(); more; more = r.next()) tables << qMakePair(r->value(0).toString(), r->value(1).toString());
    }
    for (const auto &[table, text] : tables) {
      const TableDef def = FromJson(table, text.toUtf8());
      CreateServerTable(to, table, def);
      to.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2.%1").arg(QuoteIdent(table), QuoteIdent(from.schema)), {},
              table);
      // The copy numbers its rows on from where the source had got.
      QString key = QStringLiteral("rowid");
      for (const FieldDef &fd : def.fields)
        if (fd.type == FieldType::AutoInc) key = fd.name;
      Run r(to.prepared(QStringLiteral("SELECT setval(pg_get_serial_sequence(quote_ident(?), ?), coalesce(max(%1), 0) + 1, "
                                       "false) FROM %2")
                            .arg(QuoteIdent(key), QuoteIdent(table))),
            {table, key}, table);
    }
    ServerExec(c, QStringLiteral("COMMIT"));
  } catch (...) {
    try {
      ServerExec(c, QStringLiteral("ROLLBACK"));
    } catch (const DataError &) {
      // The failure that stopped the work is the one rethrown below; a rollback refused by a
      // session already broken adds nothing to it.
    }
    to.statements.clear();
    throw;
  }
}

qint64 ServerSize(Folder &f) {
  Run r(f.prepared(QStringLiteral("SELECT coalesce(sum(pg_total_relation_size(c.oid)), 0) FROM pg_class c JOIN "
                                  "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ? AND c.relkind = 'r'")),
        {f.schema}, QString());
  return r.hasRow() ? r->integer(0) : 0;
}

TableDef ReadServerDefinition(Folder &f, const QString &table) {
  Run r(f.prepared(QStringLiteral("SELECT definicion FROM ") + QuoteIdent(QLatin1String(kCatalogue)) +
                   QStringLiteral(" WHERE tabla = ?")),
        {table}, table);
  if (!r.hasRow()) throw DataError(err::NoSuchFile, QStringLiteral("No existe la tabla %1").arg(table), table);
  return FromJson(table, r->value(0).toString().toUtf8());
}

void CreateServerTable(Folder &f, const QString &table, const TableDef &given) {
  TableDef def = given;
  def.name = table;
  const bool autoInc = std::any_of(def.fields.begin(), def.fields.end(),
                                   [](const FieldDef &fd) { return fd.type == FieldType::AutoInc; });
  QStringList cols;
  // The row id: the AutoInc field where there is one, as in the embedded database.
  if (!autoInc) cols << QStringLiteral("rowid bigserial PRIMARY KEY");
  for (const FieldDef &fd : def.fields)
    cols << QuoteIdent(fd.name) + QLatin1Char(' ') +
                (fd.type == FieldType::AutoInc ? QStringLiteral("bigserial PRIMARY KEY") : ServerType(fd.type));
  QStringList statements;
  statements << QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteIdent(table));
  statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdent(table), cols.join(QStringLiteral(", ")));
  for (IndexDef &ix : def.indexes) {
    QStringList parts;
    for (QString &name : ix.fields) {
      const auto it = std::find_if(def.fields.begin(), def.fields.end(), [&](const FieldDef &fd) {
        return fd.name.compare(name, Qt::CaseInsensitive) == 0;
      });
      if (it == def.fields.end())
        throw DataError(err::NoSuchField,
                        QStringLiteral("El índice '%1' de %2 nombra un campo inexistente: %3").arg(ix.name, table, name),
                        table);
      name = it->name;
      // The first column's order and collation are the index's, as the embedded database reads them back.
      parts << KeyColumn(*it, ix.options & ixCaseInsensitive, true) + KeyOrder(!(ix.options & ixDescending), true);
    }
    const bool primary = ix.name.isEmpty() || (ix.options & ixPrimary);
    if (primary) {
      ix.name.clear();
      ix.options |= ixPrimary | ixUnique;
    }
    const bool unique = primary || (ix.options & ixUnique);
    statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                      .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                           QuoteIdent(IndexSqlName(table, ix.name)), QuoteIdent(table), parts.join(QStringLiteral(", ")));
  }
  // The primary index first, as the embedded database lists it.
  std::stable_sort(def.indexes.begin(), def.indexes.end(), [](const IndexDef &a, const IndexDef &b) {
    return (a.options & ixPrimary) > (b.options & ixPrimary);
  });
  // Statements prepared on the old table would read columns it no longer has.
  f.statements.clear();
  for (const QString &s : statements) ServerExec(*f.server, s, table);
  f.exec(QStringLiteral("INSERT INTO ") + QuoteIdent(QLatin1String(kCatalogue)) +
             QStringLiteral(" (tabla, definicion) VALUES (?, ?) ON CONFLICT (tabla) DO UPDATE SET definicion = "
                            "excluded.definicion"),
         {table, QString::fromUtf8(QJsonDocument(ToJson(def)).toJson(QJsonDocument::Compact))}, table);
  f.definitions.remove(table);
}

void DropServerTable(Folder &f, const QString &table) {
  ServerExec(*f.server, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteIdent(table)), table);
  f.exec(QStringLiteral("DELETE FROM ") + QuoteIdent(QLatin1String(kCatalogue)) + QStringLiteral(" WHERE tabla = ?"),
         {table}, table);
}

QStringList ServerTableNames(Folder &f) {
  QStringList out;
  Run r(f.prepared(QStringLiteral("SELECT tabla FROM ") + QuoteIdent(QLatin1String(kCatalogue)) +
                   QStringLiteral(" ORDER BY tabla COLLATE \"C\"")),
        {}, QString());
  for (bool more = r.hasRow(); more; more = r.next()) out << r->value(0).toString();
  return out;
}

}  // namespace plat::data
