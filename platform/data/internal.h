#pragma once
// Pieces shared by the engine's source files; not for use outside platform/data.
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/data/data.h"

struct sqlite3;

namespace plat::data {

// An OFD byte-range lock on the folder's lock file. Each lock has its own open file
// description, so two holders conflict even inside one process, and the kernel drops the lock
// when the holder dies. Releasing = destroying.
class FileLock {
 public:
  // nullptr when another holder has a conflicting lock. Throws DataError when the lock file
  // cannot be opened.
  static std::unique_ptr<FileLock> TryLock(const QString &path, qint64 offset, bool exclusive);
  ~FileLock();
  qint64 offset() const { return offset_; }

 private:
  FileLock(int fd, qint64 offset) : fd_(fd), offset_(offset) {}
  int fd_;
  qint64 offset_;
};

qint64 RecordLockOffset(const QString &table, qint64 row);
qint64 PresenceLockOffset();
qint64 TableLockOffset(const QString &table);

// One connection per data folder, kept for the life of the process (or until Release).
struct Folder {
  QString path;        // absolute
  QString connection;  // Qt connection name
  QString lockPath;
  QSqlDatabase db;
  sqlite3 *handle = nullptr;
  int txDepth = 0;
  bool rowIdsReady = false;  // the table of last row ids exists
  bool txFailed = false;
  std::vector<std::unique_ptr<FileLock>> heldUntilCommit;  // locks posted inside a transaction
  std::unique_ptr<FileLock> presence;                     // shared; none while this process holds it exclusively
  QHash<QString, std::shared_ptr<QSqlQuery>> statements;                   // prepared once per connection

  // Takes back a lock this process already holds for the transaction, or nullptr.
  std::unique_ptr<FileLock> takeHeld(qint64 offset);
  // Keeps the lock until the transaction ends, or drops it when none is running.
  void releaseOrHold(std::unique_ptr<FileLock> lock);
  QSqlQuery &prepared(const QString &sql);  // throws DataError
};

// create: make tarsel.db when missing (else err::NoSuchFile).
std::shared_ptr<Folder> AcquireFolder(const QString &folder, bool create);

// Row ids are never given twice in a table, so that a record is always the one the user saw:
// SQLite would give a deleted last row's id to the next insert. Tables with an AutoInc field
// have that guarantee from SQLite; the others draw their ids from this table of last ids.
constexpr const char *kRowIdTable = "TARSEL$FILAS";
qint64 NextRowId(Folder &f, const QString &table);  // throws DataError
void ForgetRowIds(Folder &f, const QString &table);

// Normalised table name: trailing ".DB" dropped, validated (err::BadTableName).
QString SqlTableName(const QString &name);
QString QuoteIdent(const QString &ident);
QString IndexSqlName(const QString &table, const QString &index);
TableDef ReadDefinition(Folder &f, const QString &table);  // err::NoSuchFile when missing

// What the database keeps for a value given by the program (text cut to size, "" -> null,
// dates as ISO text). Throws DataError for a value the field cannot take.
QVariant ToStorage(const FieldDef &f, const QVariant &v);

// Turns a failed statement into a DataError with an engine code.
[[noreturn]] void ThrowSql(const QSqlQuery &q, const QString &table);
[[noreturn]] void ThrowSqlError(const QSqlError &e, const QString &table);
int ClassifySql(const QString &nativeCode, const QString &text);

// Executes; throws on failure.
void Exec(QSqlQuery &q, const QString &table);

// Spanish text order: case and accents ignored, ñ after n.
int CompareSpanish(const QString &a, const QString &b);
constexpr const char *kCollation = "TARSEL_ES";
void RegisterCollation(sqlite3 *handle);

// The filter expression compiled to a WHERE fragment.
struct CompiledFilter {
  QString sql;
  QVariantList binds;
};
CompiledFilter CompileFilter(const QString &expression, const TableDef &def);

}  // namespace plat::data
