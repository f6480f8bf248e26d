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
struct sqlite3_stmt;

namespace plat::data {

class LockFiles;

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
  friend class LockFiles;
  FileLock(int fd, qint64 offset, std::shared_ptr<LockFiles> home = nullptr)
      : fd_(fd), offset_(offset), home_(std::move(home)) {}
  int fd_;
  qint64 offset_;
  std::shared_ptr<LockFiles> home_;  // takes the description back for the next lock
};

// The open descriptions of one folder's lock file, kept for the next lock once their lock is
// released: opening the file is most of what a record lock costs. Each holds no lock while it
// waits. close() (when the folder's connection goes) closes them, and later returns too.
class LockFiles : public std::enable_shared_from_this<LockFiles> {
 public:
  explicit LockFiles(const QString &path);
  ~LockFiles();
  std::unique_ptr<FileLock> tryLock(qint64 offset, bool exclusive);  // as FileLock::TryLock
  void close();

 private:
  friend class FileLock;
  void giveBack(int fd, qint64 offset);
  bool mine() const;  // false in a child made by fork, which shares the descriptions
  QString path_;
  std::vector<int> spare_;
  bool closed_ = false;
  long owner_;  // the process that opened them
};

// A statement prepared once on the folder's own SQLite handle. The engine's statements go
// straight to SQLite: Qt's query layer rebuilds its column record and its bind names on every
// run, which cost more than the statements themselves.
class Statement {
 public:
  Statement(sqlite3 *db, const QString &sql);  // throws DataError
  ~Statement();
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;

  // Binds the values in order and runs to the first row: true when there is one. Throws
  // DataError (table names the table in the error). Always call done() afterwards, or use Run.
  bool start(const QVariantList &binds, const QString &table);
  bool next(const QString &table);   // the following row
  void done();                       // resets, so that no read stays open on the file
  int columns() const;
  QVariant value(int column) const;  // null reads as a null text, as Qt's driver gave
  qint64 integer(int column) const;
  bool isNull(int column) const;

 private:
  void bind(int position, const QVariant &v);
  [[noreturn]] void fail(const QString &table);
  sqlite3 *db_;
  sqlite3_stmt *stmt_ = nullptr;
  std::vector<QByteArray> held_;  // text bound without a copy lives here until the next run
};

// Runs a statement and resets it when it goes out of scope.
class Run {
 public:
  Run(std::shared_ptr<Statement> s, const QVariantList &binds, const QString &table)
      : s_(std::move(s)), table_(table) {
    row_ = s_->start(binds, table_);
  }
  ~Run() { s_->done(); }
  Run(const Run &) = delete;
  Run &operator=(const Run &) = delete;
  bool hasRow() const { return row_; }
  bool next() { return row_ = s_->next(table_); }
  const Statement &operator*() const { return *s_; }
  const Statement *operator->() const { return s_.get(); }

 private:
  std::shared_ptr<Statement> s_;
  QString table_;
  bool row_ = false;
};

qint64 RecordLockOffset(const QString &table, qint64 row);
qint64 PresenceLockOffset();
qint64 TableLockOffset(const QString &table);

// One connection per data folder, kept for the life of the process (or until Release).
struct Folder {
  QString path;        // absolute
  QString connection;  // Qt connection name
  QString lockPath;
  std::shared_ptr<LockFiles> lockFiles;  // record and table locks
  QSqlDatabase db;
  sqlite3 *handle = nullptr;
  int txDepth = 0;
  bool rowIdsReady = false;  // the table of last row ids exists
  bool txFailed = false;
  // Table definitions read from the schema, valid while its version stays the same (another
  // process's CREATE or DROP changes it).
  int schemaVersion = -1;
  QHash<QString, TableDef> definitions;
  std::vector<std::unique_ptr<FileLock>> heldUntilCommit;  // locks posted inside a transaction
  std::unique_ptr<FileLock> presence;                     // shared; none while this process holds it exclusively
  QHash<QString, std::shared_ptr<Statement>> statements;  // prepared once per connection

  // Takes back a lock this process already holds for the transaction, or nullptr.
  std::unique_ptr<FileLock> takeHeld(qint64 offset);
  // Keeps the lock until the transaction ends, or drops it when none is running.
  void releaseOrHold(std::unique_ptr<FileLock> lock);
  std::shared_ptr<Statement> prepared(const QString &sql);  // throws DataError
  // Runs a statement that answers no rows; answers the rows it changed.
  int exec(const QString &sql, const QVariantList &binds = {}, const QString &table = QString());
  qint64 lastInsertId() const;
  int changes() const;  // rows changed by the last statement
};

// create: make tarsel.db when missing (else err::NoSuchFile).
std::shared_ptr<Folder> AcquireFolder(const QString &folder, bool create);

// Row ids are never given twice in a table, so that a record is always the one the user saw:
// SQLite gives the next insert the highest id + 1, which is a deleted last row's id. Tables
// with an AutoInc field have the guarantee from SQLite itself. For the others this table keeps
// the highest id each table ever had, written only when a delete takes the table's highest
// row away; an insert starts above it. (Files written by earlier versions hold the last id
// given at every insert there, which is as good a mark.)
constexpr const char *kRowIdTable = "TARSEL$FILAS";
// The value for the rowid column of an insert: NULL (SQLite's own choice) unless a deleted
// row's id is at or above the table's highest. Takes the table's name as its one bind.
QString NextRowIdExpr(const QString &quotedTable);
// Before deleting rows: remembers `id` (or, when 0, the table's highest id) as taken when it is
// at or above the highest id left after the delete. Throws DataError.
void KeepHighestRowId(Folder &f, const QString &table, qint64 id);
void ForgetRowIds(Folder &f, const QString &table);
void EnsureRowIdTable(Folder &f);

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
// The same order as character pairs for a server: every character below U+0250 whose weight is
// another character's (upper case, accents) in `from`, that character at the same place in
// `to`; ñ (and Ñ, which folds to it) is left to the caller, as it weighs between n and o.
void SpanishFolding(QString *from, QString *to);
void RegisterCollation(sqlite3 *handle);

// The filter expression compiled to a WHERE fragment.
struct CompiledFilter {
  QString sql;
  QVariantList binds;
};
CompiledFilter CompileFilter(const QString &expression, const TableDef &def);

}  // namespace plat::data
