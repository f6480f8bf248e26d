#pragma once
// The data engine: tables of one data folder with the cursor semantics the program was written
// for, over one SQLite file ("tarsel.db") per data folder.
//
// Usage:
//
//   plat::Table clientes;                         // or new plat::Table(owner)
//   clientes.setFolder(RutaDatos);
//   clientes.setTableName("TBCLIENT");
//   clientes.setIndexName("Nombre_");             // "" = primary key order
//   clientes.open();                              // throws plat::DataError (see code())
//   for (clientes.first(); !clientes.eof(); clientes.next())
//     qDebug() << clientes.field("Nombre").asString();
//   if (clientes.findKey({"PEREZ"})) { ... }      // on the current index, 1..n values
//   clientes.findNearest({"PE"});
//   clientes.edit();                              // record lock seen by other processes;
//                                                 // throws DataError(err::RecordLocked) at once
//   clientes.field("Límite crédito").setFloat(10);
//   clientes.post();                              // or cancel(); frees the lock
//   clientes.append(); ...; clientes.post();      // AutoInc fields are filled at post
//
//   {
//     plat::Transaction t(RutaDatos);             // all or nothing; rolls back unless committed
//     ... edit/post on any table of that folder ...
//     t.commit();
//   }
//
// Rules worth knowing:
//  - Field names are exact ("% Retención", "R.I.F."); a case-insensitive match is accepted too.
//  - "" and null read alike. A text field's size counts characters (Unicode code points, not
//    UTF-16 units). A longer text is cut to that many characters on assignment, never inside a
//    character; a table set to refuse long texts (setRefuseLongTexts) raises TextTooLong instead
//    and leaves the field as it was.
//  - Moving the cursor while editing posts a changed record (an untouched one is dropped);
//    close() cancels.
//  - Record locks taken inside a Transaction are kept until it ends, so what another process
//    reads after getting the lock is always committed. Keep transactions short and never show
//    a window while one is open. After a rollback, refresh() the tables that wrote in it.
//  - Filters use the engine's expression syntax ("[Tipo]='S' and [Precio]>3", 'abc*' = starts
//    with "abc"); they are parsed, never pasted into SQL. Use plat::FilterQuote for user text.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <string_view>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {

// ---- Definitions -------------------------------------------------------------------------

enum class FieldType { String, Memo, Float, Date, Time, DateTime, SmallInt, Integer, Boolean,
                       AutoInc, Graphic, Blob };

// "ftString", "ftFloat", ... (any case; "ftSmallInt" too). False for an unknown name.
bool FieldTypeFromName(const QString &name, FieldType *type);

struct FieldDef {
  QString name;
  FieldType type = FieldType::String;
  int size = 0;  // characters (code points) of a String field; ignored otherwise
};

enum IndexOption : unsigned {
  ixPrimary = 1,
  ixUnique = 2,
  ixDescending = 4,
  ixCaseInsensitive = 8,  // Spanish order: case and accents ignored, ñ after n
};

struct IndexDef {
  QString name;         // "" for the primary index
  QStringList fields;   // in key order
  unsigned options = 0; // IndexOption bits
};

struct TableDef {
  QString name;
  QList<FieldDef> fields;
  QList<IndexDef> indexes;
};

// ---- Errors ---------------------------------------------------------------------------------

// Engine error codes. The open failures carry the codes the program maps to its own messages
// (see AbrirTabla); the rest name what went wrong for callers and logs.
namespace err {
constexpr int TableInUse = 10245;        // opened exclusively elsewhere / in use when exclusive asked
constexpr int IndexDamaged = 10028;      // an index of the table cannot be read
constexpr int FileDamaged = 10056;       // the database file is not a database or is corrupt
constexpr int NoSuchFile = 10031;        // the table does not exist in the folder
constexpr int NoSuchIndex = 10035;       // the index name is not an index of the table
constexpr int BadTableName = 10039;      // empty or malformed table name
constexpr int CollationMissing = 10043;  // the file needs a collation this program lacks
constexpr int BadPath = 10044;           // the data folder cannot be reached or the file created
constexpr int KeyViolation = 9729;       // post would duplicate a unique key
constexpr int RecordLocked = 10241;      // another holder has the record lock
constexpr int RecordDeleted = 8708;      // the record was deleted by another holder
constexpr int NotEditing = 10753;        // a field was set outside edit or insert state
constexpr int NotOpen = 10754;           // the table is closed
constexpr int NoRecord = 10755;          // there is no current record
constexpr int NoSuchField = 10756;       // unknown field name or position
constexpr int BadFilter = 10757;         // the filter expression cannot be parsed
constexpr int Busy = 10758;              // the database stayed locked by another writer
constexpr int Other = 10759;             // anything else the database reported
constexpr int NoAccess = 10760;          // the data file is there but cannot be read and written
constexpr int ServerUnreachable = 10761; // the database server cannot be reached, or the session with it was lost
constexpr int TextTooLong = 10762;       // a text longer than its field, given to a table that refuses long texts
constexpr int DiskFull = 10763;          // the disk of the data (or the server's) has no room left for a write
constexpr int ReadOnly = 10764;          // the data folder or its file can be read but not written
}  // namespace err

class DataError : public std::runtime_error {
 public:
  DataError(int code, const QString &message, const QString &table = QString());
  int code() const { return code_; }
  const QString &message() const { return message_; }
  const QString &table() const { return table_; }
  // The statement that failed, when the failure came from one (empty otherwise): what a fault
  // is written down with, so that whoever mends it sees what was asked of the engine.
  const QString &statement() const { return statement_; }
  void setStatement(const QString &sql) {
    if (statement_.isEmpty()) statement_ = sql;
  }

 private:
  int code_;
  QString message_;
  QString table_;
  QString statement_;
};

// A text longer than its field, refused (err::TextTooLong): the field, its size and the text's
// length, both in characters.
class TextTooLong : public DataError {
 public:
  TextTooLong(const QString &field, int size, int length);
  const QString &field() const { return field_; }
  int size() const { return size_; }
  int length() const { return length_; }

 private:
  QString field_;
  int size_;
  int length_;
};

// ---- Database (one per data folder) ---------------------------------------------------------

class Database {
 public:
  static QString FileName();  // "tarsel.db"
  // The file of a data folder that holds its database ("tarsel.db") or, for an installation on
  // a database server, names the folder's schema there ("tarsel.srv"). Renaming it moves the
  // folder's data as a whole, in one step.
  static QString FolderFileName();
  // Whether the folder has a database: its "tarsel.db", or, for an installation on a database
  // server, the file that names the folder's schema there ("tarsel.srv").
  static bool Exists(const QString &folder);
  // Drops the folder's database (its files; on a server its schema and the file naming it),
  // once nothing of this process uses it. False while a table or transaction still does.
  static bool Remove(const QString &folder);


  // Creates the table, replacing one of the same name (its data are lost). Fails with
  // err::TableInUse while any table object of any process has it open.
  static void CreateTable(const QString &folder, const TableDef &def);
  static void DropTable(const QString &folder, const QString &name);
  static bool TableExists(const QString &folder, const QString &name);
  static QStringList TableNames(const QString &folder);
  static TableDef Definition(const QString &folder, const QString &name);

  // Runs PRAGMA integrity_check; answers "ok" or the first problem.
  static QString IntegrityCheck(const QString &folder);
  // The problems the database finds in its files, at most `max` (none on a server, which keeps
  // its own files sound).
  static QStringList Problems(const QString &folder, int max);
  // The indexes of the folder's tables, and rebuilding them all.
  static int IndexCount(const QString &folder);
  static void Reindex(const QString &folder);
  // Gives back the room deleted rows left. Nobody else may have the folder open.
  static void Compact(const QString &folder);
  // Bytes the folder's data take (its file; on a server the schema's tables and indexes).
  static qint64 Size(const QString &folder);
  // A copy of the folder's data as one committed state, into `to`, which gets a database of its
  // own (a file, or a schema on the server). Other stations go on saving meanwhile.
  static void Copy(const QString &from, const QString &to);
  // What CopyToFile and CopyFromFile tell of their way: the table being copied, how many were
  // copied before it, and of how many.
  using CopyStep = std::function<void(const QString &table, int done, int total)>;
  // The folder's data as an embedded database file, "tarsel.db" in `to` (replaced), whichever
  // engine holds them: what a backup archive carries, so that it is restored on either engine.
  // One committed state of the folder (one read transaction), while other stations go on saving.
  static void CopyToFile(const QString &from, const QString &to, const CopyStep &step = {});
  // The data of the embedded database file "tarsel.db" of `from`, checked through first, as `to`'s
  // own database, which `to` must not have yet: on a server a new schema, named by `to`'s file.
  // Raises DataError (err::FileDamaged for a file that is no sound database); a copy that fails
  // leaves nothing behind.
  static void CopyFromFile(const QString &from, const QString &to, const CopyStep &step = {});
  // Every row of a table in the order it was written, with its field names first.
  static void ReadRows(const QString &folder, const QString &table,
                       const std::function<void(const QStringList &fields)> &header,
                       const std::function<void(const QVariantList &row)> &row);
  // Lets the folder's connection go once no table or transaction uses it (before the folder
  // is moved or removed). False while a table or transaction still uses it.
  static bool Release(const QString &folder);
  // Writes the journal back into "tarsel.db" so that a plain copy of that one file holds
  // every committed change (backups, pristine copies, moving the folder).
  static void Checkpoint(const QString &folder);
  // The folder's connection, for read-only reporting queries. Writes go through Table.
  static QSqlDatabase Connection(const QString &folder);

  // Presence: a process holds a shared lock on the folder for as long as it has the folder's
  // database open (from the first table or query until Release, or its end), so that nobody
  // moves or replaces the database under it. Whoever swaps or replaces the database takes the
  // folder exclusively: answers nullptr while another process (or a table of this one) has
  // the folder open. While the guard lives, other processes fail to open the folder with
  // err::TableInUse; this process goes on using it.
  class ExclusiveUse {
   public:
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse &) = delete;
    ExclusiveUse &operator=(const ExclusiveUse &) = delete;

   private:
    friend class Database;
    struct Impl;
    explicit ExclusiveUse(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d_;
  };
  static std::unique_ptr<ExclusiveUse> TakeExclusive(const QString &folder);  // throws DataError (BadPath)
  // On a database server a restart ends the sessions and their presence with them: every folder
  // this process has open takes it again as soon as the server is back, whether or not anything
  // reads meanwhile. KeepPresence takes one step of that (between statements, never waiting for
  // the server); KeepPresenceEvery makes the event loop take it every `ms` for as long as the
  // program runs (the presence in the folder's lock file stays held throughout).
  static void KeepPresence();
  static void KeepPresenceEvery(int ms);
};

// ---- Transaction ----------------------------------------------------------------------------

// All or nothing for the writes made on the folder while the guard lives. Nested guards are
// savepoints of the outer one. Record locks posted inside are released when the outermost
// guard ends.
class Transaction {
 public:
  explicit Transaction(const QString &folder);  // throws DataError
  ~Transaction();                               // rolls back unless committed
  void commit();                                // throws DataError; the guard is then done
  void rollback();
  static bool Active(const QString &folder);
  // Whether beginning waits in turn behind the writer before: a server hands the folder to the next
  // writer the moment the one before ends; the embedded database is asked again after a pause.
  static bool BeginsInTurn(const QString &folder);
  Transaction(const Transaction &) = delete;
  Transaction &operator=(const Transaction &) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// ---- Table ----------------------------------------------------------------------------------

class Table;

// Rows of one table to be locked ahead together with others' (Table::LockAhead).
struct RowsAhead {
  Table *table = nullptr;
  QList<QVariantList> keys;  // rows by primary key
  bool current = false;      // and the table's current record
  bool lock = true;          // false: the keys' rows only read, as findKey on the primary index reads them
};

// A field of the current record (or of the record being edited). Cheap to copy; valid while
// the table stays open.
class Field {
 public:
  QString name() const;
  FieldType type() const;
  int size() const;
  int position() const { return pos_; }

  bool isNull() const;  // also true for ""
  QVariant value() const;
  QString asString() const;
  double asFloat() const;
  qint64 asInteger() const;
  bool asBoolean() const;
  QDate asDate() const;
  QTime asTime() const;
  QDateTime asDateTime() const;
  QByteArray asBlob() const;

  // Setters throw DataError(err::NotEditing) outside edit or insert state.
  void setValue(const QVariant &v);
  void setString(const QString &v);
  void setFloat(double v);
  void setInteger(qint64 v);
  void setBoolean(bool v);
  void setDate(const QDate &v);
  void setTime(const QTime &v);
  void setDateTime(const QDateTime &v);
  void setBlob(const QByteArray &v);
  void clear();

 private:
  friend class Table;
  Field(Table *t, int pos) : t_(t), pos_(pos) {}
  Table *t_;
  int pos_;
};

struct Bookmark {
  qint64 row = 0;  // 0: none
  bool valid() const { return row != 0; }
  bool operator==(const Bookmark &) const = default;
};

// Quotes user text as a filter string constant: O'Brien -> 'O''Brien'. A "*" typed by the user
// stays a wildcard, as it always was.
QString FilterQuote(const QString &text);

class Table : public QObject {
  Q_OBJECT
 public:
  enum class State { Inactive, Browse, Edit, Insert };

  explicit Table(QObject *parent = nullptr);
  Table(const QString &folder, const QString &name, const QString &index = QString(),
        QObject *parent = nullptr);
  ~Table() override;

  // Binding. Folder and name are set while closed; the index may change at any time (the
  // cursor stays on the same record).
  void setFolder(const QString &folder);
  QString folder() const;
  void setTableName(const QString &name);
  QString tableName() const;
  void setIndexName(const QString &name);
  QString indexName() const;
  void setExclusive(bool exclusive);
  bool exclusive() const;
  // Exclusive of other programs only: while it is open no other program opens the table, and
  // this program's own tables of the same name stay open and may still be opened (its own
  // windows are not another user). Refused (err::TableInUse) while another program has it open.
  void setExclusiveOfOthers(bool on);
  // Whether a text longer than its field is refused (TextTooLong) instead of cut. Off by default:
  // rows copied from old data files into narrower fields rely on the cut.
  void setRefuseLongTexts(bool on);
  bool refusesLongTexts() const;
  // Real-number fields whose value is checked when a record is posted: `check` is given the
  // field's name and the number about to be written and answers the number to write, or raises
  // (the record then stays being edited). A new record's fields are checked when they hold a
  // value, an edited one's when they were changed. No fields: no check.
  using NumberCheck = std::function<double(const QString &field, double value)>;
  void setNumberCheck(const QStringList &fields, NumberCheck check);
  bool hasNumberCheck() const;
  // The check of every table of the process that has none of its own (setNumberCheck), whoever
  // opened it: `fields` answers the checked fields of a table by its name, `check` is given the
  // table's name as well. Set once, when a program starts.
  using FieldsOf = std::function<QStringList(const QString &table)>;
  using TableNumberCheck = std::function<double(const QString &table, const QString &field, double value)>;
  static void SetNumberCheckOfEveryTable(FieldsOf fields, TableNumberCheck check);
  // Before open: only these fields (and the indexes they cover; the primary key's fields always)
  // are read and written. A row edited through such a table keeps its other fields as they are.
  // Empty: every field.
  void setFieldSubset(const QStringList &names);

  void open();   // throws DataError; no-op when open
  void close();  // cancels a pending edit or insert
  bool isOpen() const;
  State state() const;

  // Schema of the open table.
  const TableDef &definition() const;
  int fieldCount() const;
  int fieldIndex(const QString &name) const;  // -1 when unknown
  Field field(const QString &name);           // throws DataError(err::NoSuchField)
  Field field(int position);
  int fieldIndexUtf8(std::string_view name) const;  // the exact name's UTF-8 bytes; -1 when unknown
  // The same for a name ending in a zero byte, usually a literal of the program: its address is
  // remembered with its position, and the name found there again is only compared with it.
  int fieldIndexUtf8(const char *name) const;
  QStringList indexNames() const;             // "" is the primary index when there is one
  IndexDef currentIndex() const;

  // Cursor. eof() is true after next() past the last record or on an empty view; bof() after
  // first() or prior() past the first.
  void first();
  void last();
  void next();
  void prior();
  int moveBy(int rows);  // answers the rows actually moved
  bool eof() const;
  bool bof() const;
  bool isEmpty();
  // For each table (open, of one folder), whether its view (range, filter, master) has no row as
  // the database stands now, asked for all of them in one statement; the cursors do not move.
  static QList<bool> AreEmpty(const QList<Table *> &tables);
  int recordCount();
  Bookmark bookmark() const;
  bool gotoBookmark(const Bookmark &b);
  void refresh();  // re-reads the current record and forgets cached rows

  // Keys on the current index: the first values.size() index fields must match. Not found:
  // the cursor does not move.
  bool findKey(const QVariantList &values);
  // findKey of a row read alongside another just read (a product's currency after the product):
  // the current row, when findKey found it by this key and the database has not changed since as
  // far as this connection saw at its last read of any table, is kept without reading it again,
  // as the database stood at that read. On a server that read must be the session's last
  // exchange, a look-up by key, under the same snapshot as the row's own read.
  bool findKeyAsOfLastRead(const QVariantList &values);
  // The first record whose key is >= values; past the end: the last record, eof() true.
  void findNearest(const QVariantList &values);
  // Only records whose leading index fields lie in [start, end].
  void setRange(const QVariantList &start, const QVariantList &end);
  void cancelRange();

  void setFilter(const QString &expression);  // throws DataError(err::BadFilter)
  QString filter() const;
  void setFiltered(bool on);
  bool filtered() const;

  // This table follows the current record of `master`: its current index's leading fields
  // equal the master's `masterFields`. nullptr unlinks.
  void setMaster(Table *master, const QStringList &masterFields);

  // Editing.
  void edit();          // locks the record (err::RecordLocked at once) and re-reads it
  // Who holds the record lock of the current row, where the database can tell (a server):
  // the station as it named itself when it connected, and the seconds it has been doing what it
  // does now (-1 when the server does not say). Nothing when no other station holds it, or when
  // the database cannot tell.
  struct Holder {
    QString station;
    qint64 seconds = -1;
  };
  std::optional<Holder> currentRowHolder();
  // findKey and edit in one: on the primary index, a row found before is locked first and read
  // once under its lock. False when no record has the key (the cursor does not move).
  bool editKey(const QVariantList &values);
  // Inside a transaction on a server: the rows of these primary keys, about to be edited one by
  // one with editKey, are locked and read in one exchange (those found before by this process;
  // the others, and those another station holds, go on one by one). Nothing otherwise.
  void lockKeysAhead(const QList<QVariantList> &keys);
  // Inside a transaction on a server: the current records marked `current` (waited for, at most
  // `waitMs` each) and the rows of the primary keys (as lockKeysAhead) of several tables of one
  // folder, locked and read in one exchange; edit and editKey then take them without asking again,
  // and findKey the rows only read (until the table is written).
  // True when every current record asked for is held. False, with nothing asked, elsewhere or for
  // a record not in view; a current record not given in time fails the transaction (err::Busy).
  static bool LockAhead(const QList<RowsAhead> &rows, int waitMs);
  void insert();        // a new record; where it goes is the index's business
  void append();
  void post();          // err::KeyViolation on a duplicate unique key
  void cancel();
  void deleteRecord();  // locks, deletes; the cursor moves to the next record
  void emptyTable();
  void flush();         // changes are on disk once posted; kept for callers that ask

 signals:
  void afterScroll();  // the current record changed (moves, finds, post, delete, refresh)

 private:
  friend class Field;
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace plat
