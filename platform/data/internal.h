#pragma once
// Pieces shared by the engine's source files; not for use outside platform/data.
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/data.h"

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace plat::data {

class LockFiles;

class ServerLocks;

// How a table is held: shared; exclusive of every other holder, this program's own tables
// included; or exclusive of other programs only, this program's own shared holders of it
// staying (a station's own windows are not another user).
enum class TableHold { Shared, Exclusive, OfOthers };

// A lock held on behalf of one holder: an OFD byte-range lock on the folder's lock file, or, for
// a database server, a session advisory lock. Each file lock has its own open file description,
// so two holders conflict even inside one process; server locks are counted per process for the
// same reason. Either kind is dropped when the holder dies. Releasing = destroying.
class FileLock {
 public:
  // nullptr when another holder has a conflicting lock. Throws DataError when the lock file
  // cannot be opened.
  static std::unique_ptr<FileLock> TryLock(const QString &path, qint64 offset, bool exclusive);
  ~FileLock();
  qint64 offset() const { return offset_; }

 private:
  friend class LockFiles;
  friend class ServerLocks;
  FileLock(int fd, qint64 offset, std::shared_ptr<LockFiles> home = nullptr)
      : fd_(fd), offset_(offset), home_(std::move(home)) {}
  int fd_;
  qint64 offset_;
  std::shared_ptr<LockFiles> home_;  // takes the description back for the next lock
  bool transaction_ = false;         // on the description of its folder's transaction
  std::shared_ptr<ServerLocks> server_;
  bool exclusive_ = false;
  bool ofOthers_ = false;  // a table held exclusively of other programs only
  bool table_ = false;     // one of the table holders LockFiles counts on one description
  TableHold hold_ = TableHold::Shared;
  quint64 epoch_ = 0;  // which holding of the server lock this one counts in

 public:
  // True when the server session that held it was lost, and the lock with it.
  bool lost() const;
};

// The open descriptions of one folder's lock file, kept for the next lock once their lock is
// released: opening the file is most of what a record lock costs. Each holds no lock while it
// waits. close() (when the folder's connection goes) closes them, and later returns too.
class LockFiles : public std::enable_shared_from_this<LockFiles> {
 public:
  explicit LockFiles(const QString &path);
  ~LockFiles();
  std::unique_ptr<FileLock> tryLock(qint64 offset, bool exclusive);  // as FileLock::TryLock
  // A table's lock: this process's holders of one table are counted on one description, so that
  // a holder exclusive of other programs only converts its lock while they stay.
  std::unique_ptr<FileLock> tableLock(qint64 offset, TableHold hold);
  // A record lock taken inside a transaction: every one of them is on one description, so that
  // the transaction lets them all go in one call when it ends. Two of them still conflict.
  std::unique_ptr<FileLock> tryLockInTransaction(qint64 offset);
  // Between the two, the transaction's locks released wait for endRelease(), which lets them go
  // in one call when none of the transaction's is left.
  void beginRelease() { ++releasing_; }
  void endRelease();
  // The calls made on the lock file since the folder opened, for tests that count them.
  quint64 calls() const { return calls_; }
  void close();

 private:
  friend class FileLock;
  void giveBack(int fd, qint64 offset);
  void releaseTable(qint64 offset, TableHold hold);
  void releaseInTransaction(qint64 offset);
  void closeIdleTransactionDescription();
  bool setLock(int fd, qint64 offset, short type, qint64 length = 1);  // counted in calls()
  struct Tabla {
    int fd = -1;
    int shared = 0;
    bool exclusive = false, ofOthers = false;
  };
  std::map<qint64, Tabla> tables_;
  bool mine() const;  // false in a child made by fork, which shares the descriptions
  QString path_;
  std::vector<int> spare_;
  int transactionFd_ = -1;
  QSet<qint64> transactionHeld_;
  std::vector<qint64> transactionReleased_;
  int releasing_ = 0;
  quint64 calls_ = 0;
  bool closed_ = false;
  unsigned owner_;  // the process that opened them, as its generation of forks
};

struct ServerConnection;

// A server session's advisory locks. The server counts a session's locks and never makes two
// holders of one session conflict, so the holders inside this process are counted here: an
// exclusive holder shuts out every other one, as the lock file does. `salt` keeps the keys of
// one data folder apart from another's on the same server.
struct Folder;
class ServerStatement;
class ServerLocks : public std::enable_shared_from_this<ServerLocks> {
 public:
  ServerLocks(std::shared_ptr<ServerConnection> conn, qint64 salt) : conn_(std::move(conn)), salt_(salt) {}
  std::unique_ptr<FileLock> tryLock(qint64 offset, bool exclusive);  // throws DataError
  // Exclusive of other programs only: this session's own shared holders of it stay (the server
  // never makes two holders of one session conflict).
  std::unique_ptr<FileLock> tryLockOfOthers(qint64 offset);
  // An exclusive lock, waiting up to `waitMs` for its holder to let it go (outside a transaction
  // the server itself wakes the waiter); nullptr when it is still held then.
  std::unique_ptr<FileLock> waitLock(qint64 offset, int waitMs);
  // Lets go of the locks released while the session's transaction had failed (after its rollback).
  void releasePending();
  // While a batch lasts, the locks released wait and then go to the server in one statement (the
  // record locks a transaction kept, at its end).
  void beginBatch() { batching_ = true; }
  void endBatch();
  // A record lock asked for ahead: its row is read by `read` (with the row id) once it is given.
  // One `waited` for is asked for first and waited for, and held for the transaction only (a
  // failure of anything asked for behind it can never leave it held); the others are only tried.
  struct AheadRow {
    qint64 offset;
    qint64 id;
    ServerStatement *read;
    QString table;
    bool waited = false;
    bool locked = true;  // false: only read, with `binds` (a look-up by key, its row not known)
    QVariantList binds;
  };
  // Inside a transaction: the locks of `rows` asked for in one exchange, those waited for at most
  // `waitMs` each. The locks given are answered (refused ones are left to be asked for again one by
  // one); one waited for and not given fails the transaction (err::Busy).
  std::vector<std::unique_ptr<FileLock>> lockAhead(const std::vector<AheadRow> &rows, int waitMs = 0);
  // Rows of those asked ahead read by one statement: the first and how many.
  struct Reads {
    size_t first, count;
  };
  // After the session was made anew: the presence and table locks are asked for again (the
  // presence refused throws err::TableInUse, and is asked for at the next statement); record
  // locks are gone for good, and their holders see them lost.
  void retake();
  // The transaction has ended: its own locks went with it on the server, and a holder still in
  // edit finds its lock lost rather than writing as if it held it.
  void endTransaction();

 private:
  friend class FileLock;
  friend void ServerCommit(Folder &f);
  void release(qint64 offset, bool exclusive, quint64 epoch, bool ofOthers = false);
  void unlock(qint64 offset, bool exclusive);
  // Whether this session holds the exclusive lock `offset` on the server.
  bool heldBySession(pg_conn *c, qint64 offset);
  // The lock statement `sql`, and `read` (when given) right behind it in one exchange: the
  // answers of both, the lock's first.
  std::pair<pg_result *, pg_result *> askWithRead(pg_conn *c, const char *sql, int n, const char *const *values,
                                                  ServerStatement *read, const QVariantList &readBinds);
  // The row read behind a lock given, kept for the read that asks for it next.
  void keepAhead(ServerStatement *read, const QVariantList &readBinds, pg_result *&answer);
  // The reads of `asked` queued behind the locks (the first `locked` of them locked ahead).
  std::vector<Reads> queueReads(pg_conn *c, const std::vector<AheadRow> &asked, size_t locked);
  std::vector<std::pair<qint64, bool>> pending_;
  std::vector<std::pair<qint64, bool>> batch_;
  bool batching_ = false;
  struct Held {
    int shared = 0;
    bool exclusive = false;
    bool ofOthers = false;  // held exclusively of other programs besides this process's shared holders
    quint64 epoch = 0;  // new for every holding, so that a lock lost with its session stays lost
    int session = 0;    // the session that holds it on the server
    bool xact = false;  // the server lets go of it when the transaction ends, whatever happens
  };
  quint64 epochs_ = 0;
  std::shared_ptr<ServerConnection> conn_;
  qint64 salt_;
  QHash<qint64, Held> held_;
};

// The values of one row of a table, by field. A row read from the embedded database keeps its
// columns as they came, in one buffer, and makes each value the first time it is asked for: a save
// reads a handful of a product's 89 fields under its lock, and making every one of them (most
// null), then freeing them, cost more than the read itself. Only the values made are ever built
// and destroyed. Copies share what they hold until one of them is given a value.
class RowValues {
 public:
  RowValues() = default;
  explicit RowValues(int n);  // n values that hold nothing (invalid)
  int size() const { return d_ ? int(d_->columns.size()) : 0; }
  const QVariant &operator[](int i) const {
    Data &d = *d_;
    const quint8 kind = d.columns[size_t(i)].kind;
    if (kind == kMade) return d.values()[i];
    if (kind == kEmpty) return Empty();
    return d.make(i);
  }
  // Gives field i of this copy alone the value `v`.
  void set(int i, QVariant &&v);
  void set(int i, const QVariant &v) { set(i, QVariant(v)); }
  // Read from the current row of a statement on the embedded database: columns first..first+n-1.
  static RowValues Columns(sqlite3_stmt *stmt, int first, int n);
  // A row already made, value by value.
  static RowValues Made(std::vector<QVariant> values);

 private:
  // A column's kind: its value made, none at all (invalid), or the column's type as SQLite gave it.
  static constexpr quint8 kMade = 0, kEmpty = 255;
  static const QVariant &Empty();
  struct Column {
    union {
      qint64 integer;
      double real;
      quint32 at;         // a text or a blob: where its bytes start
      const char *taken;  // while it is read: where the statement holds them
    };
    quint32 size = 0;  // a text's or a blob's bytes
    quint8 kind = kEmpty;
  };
  // One block holds room for a value per column (only the made ones alive), then the bytes of the
  // texts and blobs.
  struct Data {
    Data(std::vector<Column> columns, size_t bytes);
    ~Data();
    Data(const Data &) = delete;
    Data &operator=(const Data &) = delete;
    std::vector<Column> columns;
    size_t bytes;
    std::unique_ptr<std::byte[]> block;
    QVariant *values() { return reinterpret_cast<QVariant *>(block.get()); }
    char *text() { return reinterpret_cast<char *>(block.get() + columns.size() * sizeof(QVariant)); }
    const QVariant &make(int i);
  };
  std::shared_ptr<Data> d_;
};

// What a column of the embedded database reads as: the null of any type as a null text, as Qt's
// driver gave it. `p`, `n`: a text's UTF-8 or a blob's bytes.
QVariant LiteValue(int type, qint64 integer, double real, const char *p, int n);

// A prepared statement of the folder's database. The engine's statements go straight to the
// database's own client library: Qt's query layer rebuilds its column record and its bind names
// on every run, which cost more than the statements themselves.
class Statement {
 public:
  virtual ~Statement() = default;
  // Binds the values in order and runs to the first row: true when there is one. Throws
  // DataError (table names the table in the error). Always call done() afterwards, or use Run.
  virtual bool start(const QVariantList &binds, const QString &table) = 0;
  // The same with the values where they lie, never copied into a list: a save binds thousands.
  virtual bool startWith(std::span<const QVariant *const> binds, const QString &table);
  virtual bool next(const QString &table) = 0;  // the following row
  virtual void done() = 0;                      // resets, so that no read stays open
  virtual int columns() const = 0;
  virtual QVariant value(int column) const = 0;  // null reads as a null text, as Qt's driver gave
  virtual qint64 integer(int column) const = 0;
  virtual bool isNull(int column) const = 0;
  virtual QString text() const = 0;  // the statement's SQL, to go with its failure
  // The current row's columns first..first+n-1, as value() reads them.
  virtual RowValues row(int first, int n) const;
  // A write whose answer is only checked: on a server inside a transaction it is sent without
  // waiting, and checked with the next statement that waits for its answer or the commit (a
  // failure fails the transaction there; `oneRow`: no row changed is err::RecordDeleted). False
  // when it must run with start() instead.
  virtual bool send(const QVariantList &binds, const QString &table, bool oneRow) {
    (void)binds, (void)table, (void)oneRow;
    return false;
  }
  // An insert sent so (a table without an AutoInc field): the row id it is given, 0 until the
  // server's answer is read (ServerSettle). nullptr when it must run with start() instead.
  virtual std::shared_ptr<const qint64> sendInsert(const QVariantList &binds, const QString &table) {
    (void)binds, (void)table;
    return nullptr;
  }
};

// One on the folder's own SQLite handle.
class LiteStatement : public Statement {
 public:
  LiteStatement(sqlite3 *db, const QString &sql);  // throws DataError
  ~LiteStatement() override;
  LiteStatement(const LiteStatement &) = delete;
  LiteStatement &operator=(const LiteStatement &) = delete;
  bool start(const QVariantList &binds, const QString &table) override;
  bool startWith(std::span<const QVariant *const> binds, const QString &table) override;
  bool next(const QString &table) override;
  void done() override;
  int columns() const override;
  QVariant value(int column) const override;
  qint64 integer(int column) const override;
  bool isNull(int column) const override;
  QString text() const override;
  RowValues row(int first, int n) const override;

 private:
  void bind(int position, const QVariant &v);
  const char *plainText(const QString &s);
  [[noreturn]] void fail(const QString &table);
  sqlite3 *db_;
  sqlite3_stmt *stmt_ = nullptr;
  std::vector<QByteArray> held_;  // text bound without a copy lives here until the next run
  std::string plain_;             // and the run's plain ASCII texts, one after another
  size_t plainUsed_ = 0;          // how much of it they take
};

// Runs a statement and resets it when it goes out of scope.
class Run {
 public:
  Run(std::shared_ptr<Statement> s, const QVariantList &binds, const QString &table)
      : s_(std::move(s)), table_(table) {
    begin([&] { return s_->start(binds, table_); });
  }
  // The values where they lie (Statement::startWith).
  Run(std::shared_ptr<Statement> s, const QString &table, std::span<const QVariant *const> binds)
      : s_(std::move(s)), table_(table) {
    begin([&] { return s_->startWith(binds, table_); });
  }
  ~Run() { s_->done(); }
  Run(const Run &) = delete;
  Run &operator=(const Run &) = delete;
  bool hasRow() const { return row_; }
  bool next() {
    try {
      return row_ = s_->next(table_);
    } catch (DataError &e) {
      e.setStatement(s_->text());
      throw;
    }
  }
  const Statement &operator*() const { return *s_; }
  const Statement *operator->() const { return s_.get(); }

 private:
  template <typename Start>
  void begin(Start start) {
    try {
      row_ = start();
    } catch (DataError &e) {
      e.setStatement(s_->text());
      throw;
    }
  }
  std::shared_ptr<Statement> s_;
  QString table_;
  bool row_ = false;
};

qint64 RecordLockOffset(const QString &table, qint64 row);
// The same from the table's part of it, worked out once per table (a save locks a row of it for
// each line).
qint64 RecordLockBase(const QString &table);
inline qint64 RecordLockOffset(qint64 base, qint64 row) { return base | (row & ((qint64(1) << 39) - 1)); }
qint64 PresenceLockOffset();
// The file in a data folder that holds the record, table and presence locks of every process on it.
QString LockFilePath(const QString &folder);
qint64 TableLockOffset(const QString &table);

// The session of a data folder on a database server; conn is null once the folder lets it go.
// A session that is lost (the server restarted, the network went) is made anew before the next
// statement that runs outside a transaction; one lost inside a transaction fails that
// transaction, whose writes the server drops.
class ServerStatement;
struct ServerConnection {
  pg_conn *conn = nullptr;
  // Statements sent in the pipeline and not yet answered, in order, with what their answer needs.
  struct Sent {
    enum Kind { Write, OneRow, Insert, Quiet, Answer, Sync, Prepare } kind;
    QString table;
    std::vector<std::shared_ptr<qint64>> ids;  // Insert: where the row ids given go, in order
    QByteArray prepared;                        // Prepare: the name it gives
  };
  std::vector<Sent> sent;
  bool pipeline = false;  // in the client library's pipeline mode
  // The insert whose rows wait to go to the server together, as one statement, when anything
  // else goes (ServerStatement::sendWaiting); always in pipeline mode.
  ServerStatement *waiting = nullptr;
  // Names whose preparation in the pipeline the server did not carry out.
  QSet<QByteArray> unprepared;
  // A failure found in the pipeline where it could not be thrown: the next statement throws it.
  std::shared_ptr<DataError> failure;
  // The read that follows the next record lock asked of the server: sent with it, kept when the
  // lock is given (the statement finds its answer waiting).
  ServerStatement *readAfterLock = nullptr;
  QVariantList readAfterLockBinds;
  qint64 readAfterLockOffset = 0;
  // That read's answer, once the lock was given: taken by the statement's next run with the same
  // values, dropped by anything else asked of the server.
  pg_result *ahead = nullptr;
  const ServerStatement *aheadFor = nullptr;
  QVariantList aheadBinds;
  // Rows read ahead with their locks for the transaction (ServerLocks::lockAhead): each taken by
  // its first read, dropped when the row is written before that, and when the transaction ends.
  struct Prefetched {
    const ServerStatement *read;
    QVariantList binds;
    QString table;
    qint64 id;  // -1: a look-up by key, whose row is not known
    pg_result *res;
  };
  std::vector<Prefetched> prefetched;
  int statements = 0;  // names given to prepared statements so far
  qint64 lastId = 0;   // what the last insert gave back
  int changes = 0;     // rows changed by the last statement
  int session = 0;     // counts the sessions made on this connection; prepared statements die with theirs
  // What this session has seen of the database, for a row kept as of its last read
  // (Folder::readMark): every exchange with the server is counted, and the server's snapshot is
  // kept of the last one when that was a look-up that returned it (kServerReadSnapshot). Every
  // statement that may change rows (anything but a SELECT, the transaction's own ends among them)
  // is counted apart: inside a transaction the session's own writes leave its snapshot as it was.
  quint64 exchanges = 0;
  quint64 snapshotAt = 0;  // the exchange that returned `snapshot`
  QByteArray snapshot;
  qint64 writes = 0;
  int endsSession = -1;  // the session "tarsel_comenzar" and "tarsel_confirmar" (BEGIN, COMMIT) are prepared in
  bool transaction = false;  // a transaction of this session is open (or was, when it was lost)
  bool renewing = false;     // the session setting and the locks are being taken again
  bool stale = false;        // made anew, and its setting or locks not yet taken again
  bool lost = false;         // its answers were cut short: made anew before the next statement
  bool reconnecting = false;  // made anew by ServerKeep, step by step, without waiting for the server
  QList<QByteArray> setup;   // what every session of the connection runs first, in order
  std::weak_ptr<ServerLocks> locks;
};
// The lock statements of every save, prepared by each session as it starts, after its setting
// (the server parses them once, not at every lock): "tarsel_escritor" (the writer's key),
// "tarsel_cerrojos" (an array of record keys tried for the transaction, one answer each, in their
// order), "tarsel_soltar" (the exclusive and the shared keys to let go, as arrays) and
// "tarsel_esperar" (a key waited for the transaction with a lock wait of its own, the
// transaction's own put back once it is given).
QList<QByteArray> ServerLockStatements();
// The connection, made anew when lost outside a transaction. Throws DataError
// (err::ServerUnreachable while the server cannot be reached; err::NotOpen once closed).
pg_conn *LiveServer(ServerConnection &c, const QString &table);
// Between statements, from the event loop: a session found lost outside a transaction is made
// anew without waiting on the server (each call takes the next step of the connection), and once
// made its presence and table locks are taken again, as the next statement would. A server still
// down is asked again at the next call. Throws DataError (err::TableInUse: the presence not given).
void ServerKeep(ServerConnection &c);

// The column a server's look-up by key ends with: the server's snapshot of the statement, the
// transactions it sees as completed (its text is the same for two statements exactly when they see
// the same ones). The rows read leave it out; the statement that returns it keeps it for the mark.
inline constexpr char kServerReadSnapshot[] = "pg_current_snapshot()::text AS tarsel_instantanea";

// One prepared on the server through its client library. Values go as text (blobs as bytes) and
// the server gives them their column's type; rows come back whole with each run.
class ServerStatement : public Statement {
 public:
  ServerStatement(std::shared_ptr<ServerConnection> conn, const QString &sql);  // throws DataError
  ~ServerStatement() override;
  ServerStatement(const ServerStatement &) = delete;
  ServerStatement &operator=(const ServerStatement &) = delete;
  bool start(const QVariantList &binds, const QString &table) override;
  bool next(const QString &table) override;
  void done() override;
  int columns() const override;
  QVariant value(int column) const override;
  qint64 integer(int column) const override;
  bool isNull(int column) const override;
  QString text() const override;

 private:
  bool send(const QVariantList &binds, const QString &table, bool oneRow) override;
  std::shared_ptr<const qint64> sendInsert(const QVariantList &binds, const QString &table) override;

 private:
  bool queue(const QVariantList &binds, const QString &table, int kind, std::shared_ptr<qint64> id);
  void checkBinds(const QVariantList &binds, const QString &table) const;  // as many as its "?"
  friend class ServerLocks;
  void prepare(pg_conn *c, const QString &table);
  // Not prepared in the session, or its preparation was skipped after a failure in the pipeline.
  bool unprepared();
  // The values in the form the client library sends them.
  struct Values {
    std::vector<QByteArray> texts;  // the texts of their own (blobs, dates, other characters)
    std::vector<char> plain;        // numbers and plain ASCII texts, one after another, never moved
    std::vector<const char *> values;
    std::vector<int> lengths, formats;
    QByteArrayView value(size_t i) const { return QByteArrayView(values[i], lengths[i]); }
    // Moved, never copied: the values point into the buffers of the row that made them.
    Values() = default;
    Values(Values &&) noexcept = default;
    Values &operator=(Values &&) noexcept = default;
    Values(const Values &) = delete;
    Values &operator=(const Values &) = delete;
  };
  Values values(const QVariantList &binds) const;
  int sendOn(pg_conn *c, const Values &v) const;  // queued in the pipeline, not waited for
  // A read of one row by the id it gives first: the rows of `ids` read by one statement, queued
  // (its variant for many ids, prepared once per session); their answer in any order.
  int sendIds(pg_conn *c, const std::vector<qint64> &ids, const QString &table);
  QByteArray idsText() const;

 public:
  // The rows waiting go into the pipeline, as few statements as they fit in; dropped, they are
  // forgotten (the session that would have written them went away).
  void sendWaiting(pg_conn *c);
  void dropWaiting();

 private:
  std::shared_ptr<ServerConnection> conn_;
  int session_ = 0;  // the session it is prepared in
  int checkedSession_ = -1;  // the session its variant that fails on no row changed is prepared in
  // An insert's rows waiting to go together, with where their row ids go; its variants for
  // several rows at once (by their count) and the session each was prepared in.
  static constexpr int kRowsTogether = 32;
  std::vector<Values> waiting_;
  std::vector<std::shared_ptr<qint64>> waitingIds_;
  QString waitingTable_;
  std::map<int, int> rowsSession_;
  bool byIds_ = false;   // a read of one row by its id, which sendIds reads for many
  int idsSession_ = -1;  // the session its variant for many ids is prepared in
  // A plain insert of one row of values, or change of one row by its id, which can take many.
  bool together_ = false;
  QByteArray rowsName(int rows) const;
  QByteArray rowsText(int rows) const;
  QByteArray updateRowsText(int rows) const;
  // One row's change, failing on the server when the row is gone.
  void sendChecked(pg_conn *c, const Values &v, const QString &table);
  QByteArray name_, text_;
  int params_ = 0;
  pg_result *res_ = nullptr;
  int row_ = 0;
  bool snapshotted_ = false;  // its rows end with kServerReadSnapshot
};

// Runs one statement text on the server (data definition, transaction control). Throws DataError.
void ServerExec(ServerConnection &c, const QString &sql, const QString &table = QString());
// Commits the folder's transaction and lets go of the record locks it kept, in one exchange
// (the locks are let go after the rollback when the commit fails). Throws DataError.
void ServerCommit(Folder &f);
// Begins the folder's writing transaction (its writer lock `key` taken within it) without waiting:
// the server takes it while the program goes on, and the next statement that waits hears of it.
void ServerBeginWriting(ServerConnection &c, qint64 key);
// Reads every answer the pipeline still owes; throws the first failure (quiet: kept for the next
// statement instead, as in a destructor).
void ServerSettle(ServerConnection &c, const QString &table, bool quiet = false);
// Turns a failed server result into a DataError with an engine code.
[[noreturn]] void ThrowServer(const pg_result *res, pg_conn *conn, const QString &table);
int ClassifyServer(const QString &sqlState);

// "?" marks become the server's "$1", "$2"...; quoted names and text constants are kept as they
// are. Answers how many there were in *count.
QString ServerPlaceholders(const QString &sql, int *count);

// One connection per data folder, kept for the life of the process (or until Release).
struct Folder {
  QString path;        // absolute
  QString connection;  // Qt connection name
  QString lockPath;
  std::shared_ptr<LockFiles> lockFiles;  // record and table locks
  QSqlDatabase db;
  sqlite3 *handle = nullptr;
  // On a database server: the session, its locks and the folder's own schema there.
  std::shared_ptr<ServerConnection> server;
  std::shared_ptr<ServerLocks> serverLocks;
  QString schema;
  int txDepth = 0;
  bool rowIdsReady = false;  // the table of last row ids exists
  bool txFailed = false;
  // Table definitions read from the schema, valid while its version stays the same (another
  // process's CREATE or DROP changes it).
  int schemaVersion = -1;
  QHash<QString, TableDef> definitions;
  std::vector<std::unique_ptr<FileLock>> heldUntilCommit;  // locks posted inside a transaction
  std::unique_ptr<FileLock> presence;                     // shared; none while this process holds it exclusively
  // On a server, the presence is held in the folder's lock file as well: a server that restarts
  // ends the session's locks, never this one, so that nobody replaces the data of a program that
  // still runs while it waits to take its presence on the server again.
  std::unique_ptr<FileLock> folderPresence;
  QHash<QString, std::shared_ptr<Statement>> statements;  // prepared once per connection
  // The row id a primary key was last found at, by table: a hint for locking the row before
  // reading it (the row read under the lock is checked against the key).
  QHash<QString, qint64> keyIds;

  bool onServer() const { return server != nullptr; }
  // A record, table or presence lock, from the lock file or the server. nullptr when another
  // holder has a conflicting one. Throws DataError.
  std::unique_ptr<FileLock> tryLock(qint64 offset, bool exclusive);
  // A table's lock, held as `hold` says (see TableHold).
  std::unique_ptr<FileLock> tableLock(qint64 offset, TableHold hold);
  // A record lock: at once, or waiting up to lockWaitMs while a retry asked for it (WaitForLocks).
  std::unique_ptr<FileLock> recordLock(qint64 offset);
  int lockWaitMs = 0;
  // On a server: the read that follows the next record lock, sent with the lock's request and
  // run by the server once the lock is given (nothing when it is refused).
  void readAfterLock(const std::shared_ptr<Statement> &read, const QVariantList &binds, qint64 offset);
  // Takes back a lock this process already holds for the transaction, or nullptr.
  std::unique_ptr<FileLock> takeHeld(qint64 offset);
  // Keeps the lock until the transaction ends, or drops it when none is running.
  void releaseOrHold(std::unique_ptr<FileLock> lock);
  std::shared_ptr<Statement> prepared(const QString &sql);  // throws DataError
  // Runs a statement that answers no rows; answers the rows it changed.
  int exec(const QString &sql, const QVariantList &binds = {}, const QString &table = QString());
  qint64 lastInsertId() const;
  int changes() const;  // rows changed by the last statement
  // What changes with every change to the database this connection has seen: its own at once,
  // another connection's as of this connection's last read of any table. On the embedded database
  // its data version; on a server the snapshot of the last exchange, when that was a look-up by key
  // that returned one (nothing after any other exchange), and the session.
  struct ReadMark {
    const void *connection = nullptr;
    quint32 version = 0;
    qint64 ownChanges = 0;
    QByteArray snapshot;
    bool operator==(const ReadMark &) const = default;
  };
  std::optional<ReadMark> readMark() const;
};

// create: make tarsel.db when missing (else err::NoSuchFile). embedded: the folder's own "tarsel.db"
// whatever the installation names (a backup's file, read or written at a station on a server).
std::shared_ptr<Folder> AcquireFolder(const QString &folder, bool create, bool embedded = false);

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

// ---- where the two databases' statements differ ----

// The server's type for a field's values (also what a bound value is cast to).
QString ServerType(FieldType t);
// A key column as the indexes sort it, and a bound value as it compares with that column: the
// Spanish order for a case-insensitive key, the characters' code order for other text.
QString KeyColumn(const FieldDef &f, bool caseInsensitive, bool server);
QString KeyParam(const FieldDef &f, bool caseInsensitive, bool server);
// " ASC" or " DESC", with nulls first in ascending order on both databases.
QString KeyOrder(bool ascending, bool server);

// The folder on a server: its session, the schema named by the folder's "tarsel.srv" (made
// when `create`), the engine's functions and catalogue there, and the presence lock. Throws
// DataError.
void OpenOnServer(Folder &f, bool create);
// Lets the session go (after the folder's statements went).
void CloseOnServer(Folder &f);
// The presence in the folder's lock file, shared or exclusive; nullptr while another holds it so.
std::unique_ptr<FileLock> FolderPresence(const QString &folder, bool exclusive);
// A session of its own holding the folder exclusively, or nullptr while another holds it.
struct ServerGuard;
std::shared_ptr<ServerGuard> TakeServerExclusive(const QString &folder);
TableDef ReadServerDefinition(Folder &f, const QString &table);
bool ServerFolderExists(const QString &folder);
// The folder's schema copied into `to`'s (made new), in one snapshot of the source.
void CopyOnServer(Folder &from, Folder &to);
qint64 ServerSize(Folder &f);
void DropServerFolder(const QString &folder);

void CreateServerTable(Folder &f, const QString &table, const TableDef &def);
void DropServerTable(Folder &f, const QString &table);
QStringList ServerTableNames(Folder &f);
// The name of the file that ties a data folder to its schema on the server.
QString ServerSchemaFile();
// Key that serialises the folder's writing transactions on the server, as the embedded
// database lets one writer in at a time.
qint64 WriterLockOffset();
// How long a session on a server waits for a lock, as the embedded database waits for its writer.
inline constexpr int kServerLockTimeoutMs = 15000;
// What the folder's lock keys are mixed with on the server, so that folders sharing a server
// never share a lock.
qint64 ServerSalt(const Folder &f);
// True while this process holds the folder exclusively (Database::TakeExclusive).
bool ExclusiveHere(const QString &folderKey);

// Normalised table name: trailing ".DB" dropped, validated (err::BadTableName).
QString SqlTableName(const QString &name);
QString QuoteIdent(const QString &ident);
QString IndexSqlName(const QString &table, const QString &index);
TableDef ReadDefinition(Folder &f, const QString &table);  // err::NoSuchFile when missing

// What the database keeps for a value given by the program ("" -> null, dates as ISO text).
// A text longer than its field (in characters) is cut to the field's size, or, with
// `refuseLongText`, refused with TextTooLong. Throws DataError for a value the field cannot take.
QVariant ToStorage(const FieldDef &f, const QVariant &v, bool refuseLongText = false);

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
CompiledFilter CompileFilter(const QString &expression, const TableDef &def, bool server = false);

}  // namespace plat::data
