// A data folder's data carried as one embedded database file whichever engine holds them, as
// backup archives carry them: written from a server's schema in one read transaction, and read
// back into a new schema there.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

#include "platform/data/internal.h"
#include "platform/data/server.h"

namespace plat {

using namespace data;

namespace {

// The rows of a table are read in pieces of this many, so that no answer holds a whole table.
constexpr int kRowsAPiece = 2000;

void RemoveFileDatabase(const QString &folder) {
  for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
    QFile::remove(QDir(folder).filePath(Database::FileName() + suffix));
}

// The field that numbers a table's rows where it has one (it is the row id on both engines).
const FieldDef *AutoIncField(const TableDef &def) {
  for (const FieldDef &fd : def.fields)
    if (fd.type == FieldType::AutoInc) return &fd;
  return nullptr;
}

// Every row of one table from one folder into the same table, new and empty, of another, with
// the row ids it had: rows read back in the order they were written, and a bookmark's row the
// same on the other side.
void CopyRows(Folder &from, Folder &to, const QString &table, const TableDef &def) {
  const FieldDef *autoInc = AutoIncField(def);
  const QString key = autoInc ? QuoteIdent(autoInc->name) : QStringLiteral("rowid");
  QStringList columns, marks;
  for (const FieldDef &fd : def.fields) {
    columns << QuoteIdent(fd.name);
    marks << QStringLiteral("?");
  }
  if (!autoInc) {
    columns.prepend(key);
    marks << QStringLiteral("?");
  }
  const QString select = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 > ? ORDER BY %1 LIMIT %4")
                             .arg(key, QStringList(columns.mid(autoInc ? 0 : 1)).join(QStringLiteral(", ")),
                                  QuoteIdent(table))
                             .arg(kRowsAPiece);
  const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(QuoteIdent(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
  Transaction t(to.path);
  const std::shared_ptr<Statement> write = to.prepared(insert);
  qint64 last = std::numeric_limits<qint64>::min();
  qint64 highest = 0;
  for (int read = kRowsAPiece; read == kRowsAPiece;) {
    read = 0;
    Run r(from.prepared(select), {last}, table);
    for (bool more = r.hasRow(); more; more = r.next(), ++read) {
      last = r->integer(0);
      highest = std::max(highest, last);
      QVariantList values;
      if (!autoInc) values << last;
      for (int i = 0; i < def.fields.size(); ++i) values << r->value(i + 1);
      // On a server the rows go without waiting for each answer; the commit hears of any failure.
      if (!write->send(values, table, false)) Run w(write, values, table);
    }
  }
  // A server numbers the rows that come next from where the copy got to.
  if (to.onServer())
    Run r(to.prepared(QStringLiteral("SELECT setval(pg_get_serial_sequence(quote_ident(?), ?), ?, false)")),
          {table, autoInc ? autoInc->name : QStringLiteral("rowid"), highest + 1}, table);
  t.commit();
}

}  // namespace

void Database::CopyToFile(const QString &from, const QString &to, const CopyStep &step) {
  auto source = AcquireFolder(from, false);
  if (!source->onServer()) {
    if (step) step(QString(), 0, 1);
    source.reset();
    Copy(from, to);
    return;
  }
  if (!QDir().mkpath(to)) throw DataError(err::BadPath, QStringLiteral("No es posible crear la carpeta %1").arg(to));
  if (!Release(to))
    throw DataError(err::TableInUse, QStringLiteral("La carpeta %1 aún está en uso").arg(to));
  RemoveFileDatabase(to);
  auto target = AcquireFolder(to, true, true);
  ServerConnection &c = *source->server;
  // One snapshot of the folder for every table, while its stations go on saving.
  ServerExec(c, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
  try {
    const QStringList tables = ServerTableNames(*source);
    for (int i = 0; i < tables.size(); ++i) {
      if (step) step(tables[i], i, int(tables.size()));
      const TableDef def = ReadServerDefinition(*source, tables[i]);
      CreateTable(to, def);
      CopyRows(*source, *target, tables[i], def);
    }
    ServerExec(c, QStringLiteral("COMMIT"));
  } catch (...) {
    try {
      ServerExec(c, QStringLiteral("ROLLBACK"));
    } catch (const DataError &) {
      // The failure that stopped the copy is the one rethrown below; a rollback refused by a
      // session already broken adds nothing to it.
    }
    target.reset();
    Release(to);
    RemoveFileDatabase(to);
    QFile::remove(LockFilePath(to));
    throw;
  }
  target.reset();
  Release(to);
  // The copy is the file alone: its lock file belongs to nobody once it is let go.
  QFile::remove(LockFilePath(to));
}

void Database::CopyFromFile(const QString &from, const QString &to, const CopyStep &step) {
  if (!QFileInfo::exists(QDir(from).filePath(FileName())))
    throw DataError(err::NoSuchFile, QStringLiteral("No existe el archivo de datos %1").arg(QDir(from).filePath(FileName())));
  auto source = AcquireFolder(from, false, true);
  const QString check = IntegrityCheck(from);
  if (check != QLatin1String("ok")) {
    source.reset();
    Release(from);
    throw DataError(err::FileDamaged, check);
  }
  if (!InstalledServer().valid()) {
    if (step) step(QString(), 0, 1);
    source.reset();
    Copy(from, to);
    Release(from);
    return;
  }
  if (!QDir().mkpath(to)) throw DataError(err::BadPath, QStringLiteral("No es posible crear la carpeta %1").arg(to));
  if (Exists(to))
    throw DataError(err::Other, QStringLiteral("La carpeta %1 ya tiene sus datos").arg(to));
  std::shared_ptr<Folder> target;
  try {
    const QStringList tables = TableNames(from);
    target = AcquireFolder(to, true);
    for (int i = 0; i < tables.size(); ++i) {
      if (step) step(tables[i], i, int(tables.size()));
      const TableDef def = Definition(from, tables[i]);
      CreateTable(to, def);
      CopyRows(*source, *target, tables[i], def);
    }
  } catch (...) {
    source.reset();
    Release(from);
    target.reset();
    try {
      Remove(to);
    } catch (const DataError &) {
      // A schema the server would not drop holds nothing anybody uses; the failure that
      // stopped the copy is the one to tell.
    }
    throw;
  }
  source.reset();
  Release(from);
  target.reset();
  Release(to);
  QFile::remove(LockFilePath(from));
}

}  // namespace plat
