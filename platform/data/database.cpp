#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/data/espera.h"
#include "platform/data/internal.h"
#include "platform/data/server.h"
#include "platform/data/server_internal.h"

namespace plat {

DataError::DataError(int code, const QString &message, const QString &table)
    : std::runtime_error(message.toStdString()), code_(code), message_(message), table_(table) {}

TextTooLong::TextTooLong(const QString &field, int size, int length)
    : DataError(err::TextTooLong,
                QStringLiteral("El texto para el campo %1 tiene %2 caracteres; el campo admite %3").arg(field).arg(length).arg(size)),
      field_(field), size_(size), length_(length) {}

bool FieldTypeFromName(const QString &name, FieldType *type) {
  static const QHash<QString, FieldType> names{
      {"ftstring", FieldType::String},     {"ftmemo", FieldType::Memo},
      {"ftfloat", FieldType::Float},       {"ftcurrency", FieldType::Float},
      {"ftdate", FieldType::Date},         {"fttime", FieldType::Time},
      {"ftdatetime", FieldType::DateTime}, {"ftsmallint", FieldType::SmallInt},
      {"ftinteger", FieldType::Integer},   {"ftword", FieldType::Integer},
      {"ftboolean", FieldType::Boolean},   {"ftautoinc", FieldType::AutoInc},
      {"ftgraphic", FieldType::Graphic},   {"ftblob", FieldType::Blob}};
  const auto it = names.find(name.trimmed().toLower());
  if (it == names.end()) return false;
  if (type) *type = *it;
  return true;
}

namespace data {

// ---- names ------------------------------------------------------------------------------------

QString QuoteIdent(const QString &ident) {
  QString s = ident;
  s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + s + QLatin1Char('"');
}

QString SqlTableName(const QString &name) {
  QString n = name.trimmed();
  if (n.endsWith(QStringLiteral(".DB"), Qt::CaseInsensitive)) n.chop(3);
  bool ok = !n.isEmpty() && n.size() <= 64 && !n.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive);
  for (const QChar c : n)
    if (c.unicode() < 32 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('"'))
      ok = false;
  if (!ok) throw DataError(err::BadTableName, QStringLiteral("Nombre de tabla inválido: '%1'").arg(name), name);
  return n.toUpper();
}

QString IndexSqlName(const QString &table, const QString &index) {
  return table + QLatin1Char('/') + index;
}

QString ServerType(FieldType t) {
  switch (t) {
    case FieldType::Float: return QStringLiteral("double precision");
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Boolean: return QStringLiteral("bigint");
    case FieldType::Graphic:
    case FieldType::Blob: return QStringLiteral("bytea");
    default: return QStringLiteral("text");
  }
}

namespace {
bool IsText(FieldType t) { return ServerType(t) == QLatin1String("text"); }
}  // namespace

QString KeyColumn(const FieldDef &f, bool caseInsensitive, bool server) {
  const QString column = QuoteIdent(f.name);
  if (!server) return caseInsensitive ? column + QStringLiteral(" COLLATE ") + QLatin1String(kCollation) : column;
  if (!IsText(f.type)) return column;
  // Text compared by code point, as the embedded database does, whatever the server's locale.
  return caseInsensitive ? ServerSpanishKey(column) : column + QStringLiteral(" COLLATE \"C\"");
}

QString KeyParam(const FieldDef &f, bool caseInsensitive, bool server) {
  if (!server) return QStringLiteral("?");
  const QString typed = QStringLiteral("CAST(? AS ") + ServerType(f.type) + QLatin1Char(')');
  if (!IsText(f.type)) return typed;
  return caseInsensitive ? ServerSpanishKey(typed) : typed + QStringLiteral(" COLLATE \"C\"");
}

QString KeyOrder(bool ascending, bool server) {
  if (!server) return ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
  return ascending ? QStringLiteral(" ASC NULLS FIRST") : QStringLiteral(" DESC NULLS LAST");
}

// ---- errors -----------------------------------------------------------------------------------

int ClassifySql(const QString &nativeCode, const QString &text) {
  const int primary = nativeCode.toInt() & 0xFF;
  if (text.contains(QStringLiteral("UNIQUE constraint"), Qt::CaseInsensitive)) return err::KeyViolation;
  if (text.contains(QStringLiteral("no such collation"), Qt::CaseInsensitive)) return err::CollationMissing;
  if (text.contains(QStringLiteral("no such table"), Qt::CaseInsensitive)) return err::NoSuchFile;
  switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return err::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return err::FileDamaged;
    // A file that cannot be opened, or a disk that fails, is a path problem, not a damaged
    // table: nothing would be gained by repairing good data. A full disk and a folder that can
    // only be read are not the path's fault, and the person mends each in a way of its own.
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_IOERR: return err::BadPath;
    case SQLITE_READONLY: return err::ReadOnly;
    case SQLITE_FULL: return err::DiskFull;
    case SQLITE_CONSTRAINT: return err::KeyViolation;
    default: return err::Other;
  }
}

void ThrowSql(const QSqlQuery &q, const QString &table) { ThrowSqlError(q.lastError(), table); }

void ThrowSqlError(const QSqlError &e, const QString &table) {
  const QString text = e.text().isEmpty() ? QStringLiteral("error de base de datos") : e.text();
  throw DataError(ClassifySql(e.nativeErrorCode(), text), text, table);
}

void Exec(QSqlQuery &q, const QString &table) {
  if (!q.exec()) ThrowSql(q, table);
}

// ---- statements -------------------------------------------------------------------------------

LiteStatement::LiteStatement(sqlite3 *db, const QString &sql) : db_(db) {
  const QByteArray text = sql.toUtf8();
  const char *tail = nullptr;
  if (sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, &tail) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    fail(QString());
  }
  // One statement at a time, as Qt's driver had it: nothing may ride behind it.
  if (tail && !QByteArray(tail).trimmed().isEmpty()) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw DataError(err::Other, QStringLiteral("Una sola instrucción a la vez: %1").arg(sql));
  }
}

LiteStatement::~LiteStatement() { sqlite3_finalize(stmt_); }

void LiteStatement::fail(const QString &table) {
  const int code = sqlite3_extended_errcode(db_);
  const QString text = QString::fromUtf8(sqlite3_errmsg(db_));
  if (stmt_) {
    sqlite3_reset(stmt_);
    held_.clear();
    plainUsed_ = 0;
  }
  throw DataError(ClassifySql(QString::number(code), text),
                  text.isEmpty() ? QStringLiteral("error de base de datos") : text, table);
}

// The values the program binds are what ToStorage gives (text, numbers, blobs) plus row ids
// and key values read back; anything else goes as its text, as Qt's driver did.
void LiteStatement::bind(int position, const QVariant &v) {
  int rc = SQLITE_OK;
  const int tid = v.typeId();
  if (v.isNull()) {
    rc = sqlite3_bind_null(stmt_, position);
  } else {
    switch (tid) {
      case QMetaType::QString: {
        const QString *s = static_cast<const QString *>(v.constData());
        if (s->isNull()) {
          rc = sqlite3_bind_null(stmt_, position);
        } else if (const char *ascii = plainText(*s)) {
          rc = sqlite3_bind_text(stmt_, position, ascii, int(s->size()), SQLITE_STATIC);
        } else {
          held_.push_back(s->toUtf8());
          rc = sqlite3_bind_text(stmt_, position, held_.back().constData(), int(held_.back().size()),
                                 SQLITE_STATIC);
        }
        break;
      }
      case QMetaType::QByteArray: {
        const QByteArray *b = static_cast<const QByteArray *>(v.constData());
        if (b->isNull()) {
          rc = sqlite3_bind_null(stmt_, position);
        } else {
          held_.push_back(*b);
          rc = sqlite3_bind_blob(stmt_, position, held_.back().constData(), int(held_.back().size()),
                                 SQLITE_STATIC);
        }
        break;
      }
      // The program's own numbers are read where they lie; other kinds are converted.
      case QMetaType::Bool:
        rc = sqlite3_bind_int(stmt_, position, *static_cast<const bool *>(v.constData()) ? 1 : 0);
        break;
      case QMetaType::LongLong:
        rc = sqlite3_bind_int64(stmt_, position, *static_cast<const qlonglong *>(v.constData()));
        break;
      case QMetaType::Double:
        rc = sqlite3_bind_double(stmt_, position, *static_cast<const double *>(v.constData()));
        break;
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Long:
      case QMetaType::ULong:
      case QMetaType::ULongLong:
      case QMetaType::Char:
      case QMetaType::SChar:
      case QMetaType::UChar: rc = sqlite3_bind_int64(stmt_, position, v.toLongLong()); break;
      case QMetaType::Float: rc = sqlite3_bind_double(stmt_, position, v.toDouble()); break;
      case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) {
          rc = sqlite3_bind_null(stmt_, position);
          break;
        }
        held_.push_back(dt.toString(Qt::ISODateWithMs).toUtf8());
        rc = sqlite3_bind_text(stmt_, position, held_.back().constData(), int(held_.back().size()), SQLITE_STATIC);
        break;
      }
      case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid()) {
          rc = sqlite3_bind_null(stmt_, position);
          break;
        }
        held_.push_back(t.toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8());
        rc = sqlite3_bind_text(stmt_, position, held_.back().constData(), int(held_.back().size()), SQLITE_STATIC);
        break;
      }
      case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid()) {
          rc = sqlite3_bind_null(stmt_, position);
          break;
        }
        held_.push_back(d.toString(Qt::ISODate).toUtf8());
        rc = sqlite3_bind_text(stmt_, position, held_.back().constData(), int(held_.back().size()), SQLITE_STATIC);
        break;
      }
      default: {
        held_.push_back(v.toString().toUtf8());
        rc = sqlite3_bind_text(stmt_, position, held_.back().constData(), int(held_.back().size()), SQLITE_STATIC);
      }
    }
  }
  if (rc != SQLITE_OK) fail(QString());
}

// Most texts a save binds are plain ASCII (codes, numbers, dates, statuses): their UTF-8 is their
// UTF-16 units narrowed, written one after another into one buffer reserved for every text of the
// run, instead of an array of its own for each. Null when the text has any other character.
const char *LiteStatement::plainText(const QString &s) {
  const size_t at = plainUsed_, n = size_t(s.size());
  if (at + n > plain_.size()) return nullptr;
  const char16_t *u = reinterpret_cast<const char16_t *>(s.constData());
  char *out = plain_.data() + at;
  for (size_t i = 0; i < n; ++i) {
    if (u[i] >= 0x80) return nullptr;
    out[i] = char(u[i]);
  }
  plainUsed_ = at + n;
  return out;
}

bool Statement::startWith(std::span<const QVariant *const> binds, const QString &table) {
  QVariantList list;
  list.reserve(qsizetype(binds.size()));
  for (const QVariant *v : binds) list << *v;
  return start(list, table);
}

bool LiteStatement::start(const QVariantList &binds, const QString &table) {
  // Most statements take a few values (a key, a row id): their addresses stay on the stack.
  const QVariant *few[8];
  std::vector<const QVariant *> many;
  const size_t n = size_t(binds.size());
  const QVariant **values = few;
  if (n > std::size(few)) {
    many.resize(n);
    values = many.data();
  }
  for (size_t i = 0; i < n; ++i) values[i] = &binds[qsizetype(i)];
  return startWith(std::span<const QVariant *const>(values, n), table);
}

bool LiteStatement::startWith(std::span<const QVariant *const> binds, const QString &table) {
  sqlite3_reset(stmt_);
  held_.clear();
  // Reserved up front: the bound text points into these arrays.
  held_.reserve(binds.size());
  size_t texts = 0;
  for (const QVariant *v : binds)
    if (v->typeId() == QMetaType::QString) texts += size_t(static_cast<const QString *>(v->constData())->size());
  // Made as long as the run's texts before any is bound, and never moved while they point into it
  // (kept from run to run).
  plainUsed_ = 0;
  if (plain_.size() < texts) plain_.resize(texts);
  const int wanted = sqlite3_bind_parameter_count(stmt_);
  if (wanted != int(binds.size()))
    throw DataError(err::Other, QStringLiteral("Parámetros: %1 esperados, %2 dados").arg(wanted).arg(binds.size()),
                    table);
  for (size_t i = 0; i < binds.size(); ++i) bind(int(i) + 1, *binds[i]);
  return next(table);
}

bool LiteStatement::next(const QString &table) {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(table);
}

void LiteStatement::done() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  held_.clear();
  plainUsed_ = 0;
}

int LiteStatement::columns() const { return sqlite3_column_count(stmt_); }

bool LiteStatement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

QString LiteStatement::text() const { return stmt_ ? QString::fromUtf8(sqlite3_sql(stmt_)) : QString(); }

qint64 LiteStatement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

QVariant LiteValue(int type, qint64 integer, double real, const char *p, int n) {
  switch (type) {
    case SQLITE_INTEGER: return QVariant(integer);
    case SQLITE_FLOAT: return QVariant(real);
    case SQLITE_BLOB: return QVariant(QByteArray(p, n));
    case SQLITE_TEXT: return QVariant(QString::fromUtf8(p, n));
    default: return QVariant(QMetaType::fromType<QString>());
  }
}

QVariant LiteStatement::value(int column) const {
  switch (const int type = sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return LiteValue(type, sqlite3_column_int64(stmt_, column), 0, nullptr, 0);
    case SQLITE_FLOAT: return LiteValue(type, 0, sqlite3_column_double(stmt_, column), nullptr, 0);
    case SQLITE_BLOB: {
      const void *p = sqlite3_column_blob(stmt_, column);
      return LiteValue(type, 0, 0, static_cast<const char *>(p), sqlite3_column_bytes(stmt_, column));
    }
    case SQLITE_TEXT: {
      const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
      return LiteValue(type, 0, 0, p, sqlite3_column_bytes(stmt_, column));
    }
    default: return LiteValue(type, 0, 0, nullptr, 0);
  }
}

RowValues LiteStatement::row(int first, int n) const { return RowValues::Columns(stmt_, first, n); }

RowValues Statement::row(int first, int n) const {
  std::vector<QVariant> values(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) values[size_t(i)] = value(first + i);
  return RowValues::Made(std::move(values));
}

// ---- a row's values ---------------------------------------------------------------------------

RowValues::Data::Data(std::vector<Column> columns, size_t bytes)
    : columns(std::move(columns)),
      bytes(bytes),
      block(new std::byte[this->columns.size() * sizeof(QVariant) + bytes]) {}

RowValues::Data::~Data() {
  QVariant *v = values();
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].kind == kMade) v[i].~QVariant();
}

const QVariant &RowValues::Data::make(int i) {
  Column &c = columns[size_t(i)];
  // A blob of no bytes reads as a null one, as it did from the statement.
  const char *p = c.kind == SQLITE_TEXT || (c.kind == SQLITE_BLOB && c.size > 0) ? text() + c.at : nullptr;
  QVariant *v = new (&values()[i]) QVariant(LiteValue(c.kind, c.kind == SQLITE_INTEGER ? c.integer : 0,
                                                     c.kind == SQLITE_FLOAT ? c.real : 0, p, int(c.size)));
  c.kind = kMade;
  return *v;
}

const QVariant &RowValues::Empty() {
  static const QVariant empty;
  return empty;
}

RowValues::RowValues(int n) : d_(std::make_shared<Data>(std::vector<Column>(size_t(std::max(n, 0))), 0)) {}

RowValues RowValues::Made(std::vector<QVariant> values) {
  RowValues r(int(values.size()));
  for (size_t i = 0; i < values.size(); ++i) r.set(int(i), std::move(values[i]));
  return r;
}

RowValues RowValues::Columns(sqlite3_stmt *stmt, int first, int n) {
  // The texts' and blobs' bytes stay the statement's until it moves on: their sizes are added up
  // first, to copy them into a block of the right size.
  std::vector<Column> columns(size_t(std::max(n, 0)));
  size_t total = 0;
  for (int i = 0; i < n; ++i) {
    Column &c = columns[size_t(i)];
    const int column = first + i;
    const int type = sqlite3_column_type(stmt, column);
    c.kind = quint8(type);
    switch (type) {
      case SQLITE_INTEGER: c.integer = sqlite3_column_int64(stmt, column); break;
      case SQLITE_FLOAT: c.real = sqlite3_column_double(stmt, column); break;
      case SQLITE_TEXT:
      case SQLITE_BLOB:
        c.taken = type == SQLITE_TEXT ? reinterpret_cast<const char *>(sqlite3_column_text(stmt, column))
                                      : static_cast<const char *>(sqlite3_column_blob(stmt, column));
        c.size = quint32(sqlite3_column_bytes(stmt, column));
        total += c.size;
        break;
      default: c.kind = quint8(SQLITE_NULL);
    }
  }
  RowValues r;
  r.d_ = std::make_shared<Data>(std::move(columns), total);
  char *out = r.d_->text();
  quint32 at = 0;
  for (Column &c : r.d_->columns) {
    if (c.kind != SQLITE_TEXT && c.kind != SQLITE_BLOB) continue;
    if (c.size > 0) std::memcpy(out + at, c.taken, c.size);
    c.at = at;
    at += c.size;
  }
  return r;
}

void RowValues::set(int i, QVariant &&v) {
  if (d_.use_count() > 1) {
    // This copy gets its own: the same columns and bytes, and copies of the values made (each
    // counted as made once it is).
    std::vector<Column> columns = d_->columns;
    for (Column &c : columns)
      if (c.kind == kMade) c.kind = kEmpty;
    auto own = std::make_shared<Data>(std::move(columns), d_->bytes);
    if (d_->bytes > 0) std::memcpy(own->text(), d_->text(), d_->bytes);
    for (size_t k = 0; k < own->columns.size(); ++k) {
      if (d_->columns[k].kind != kMade) continue;
      new (&own->values()[k]) QVariant(d_->values()[k]);
      own->columns[k].kind = kMade;
    }
    d_ = std::move(own);
  }
  Data &d = *d_;
  Column &c = d.columns[size_t(i)];
  if (c.kind == kMade) {
    d.values()[i] = std::move(v);
  } else {
    new (&d.values()[i]) QVariant(std::move(v));
    c.kind = kMade;
  }
}

// ---- locks ------------------------------------------------------------------------------------

namespace {
quint32 NameHash(const QString &table) {
  quint32 h = 2166136261u;
  for (const char c : table.toUpper().toUtf8()) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}
}  // namespace

// Records: 22 bits of the table's hash, then 39 bits of row id. Whole-table locks live in a
// region of their own above them.
qint64 RecordLockBase(const QString &table) { return qint64(NameHash(table) & 0x3FFFFF) << 39; }
qint64 RecordLockOffset(const QString &table, qint64 row) { return RecordLockOffset(RecordLockBase(table), row); }
qint64 TableLockOffset(const QString &table) {
  return (qint64(1) << 62) + qint64(NameHash(table) & 0x3FFFFF);
}
// Below the whole-table locks, above every record lock.
qint64 PresenceLockOffset() { return (qint64(1) << 62) - 1; }
QString LockFilePath(const QString &folder) { return folder + QStringLiteral("/tarsel.lck"); }
qint64 WriterLockOffset() { return (qint64(1) << 62) - 2; }
qint64 ServerSalt(const Folder &f) { return qint64(NameHash(f.schema) & 0x3FFFFF) << 39; }

namespace {
int OpenLockFile(const QString &path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0)
    throw DataError(err::BadPath, QStringLiteral("No se puede abrir el archivo de bloqueos %1: %2")
                                      .arg(path, QString::fromLocal8Bit(strerror(errno))));
  return fd;
}

// Answers false when another holder has a conflicting lock.
// `length` 0 reaches to the file's end: with `offset` 0, every lock of the description.
bool SetLock(int fd, qint64 offset, short type, qint64 length = 1) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  fl.l_pid = 0;
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
  const int e = errno;
  if (e == EAGAIN || e == EACCES) return false;
  throw DataError(err::Other, QStringLiteral("Bloqueo de registro fallido: %1")
                                  .arg(QString::fromLocal8Bit(strerror(e))));
}
}  // namespace

std::unique_ptr<FileLock> FileLock::TryLock(const QString &path, qint64 offset, bool exclusive) {
  const int fd = OpenLockFile(path);
  try {
    if (!SetLock(fd, offset, exclusive ? F_WRLCK : F_RDLCK)) {
      ::close(fd);
      return nullptr;
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  return std::unique_ptr<FileLock>(new FileLock(fd, offset));
}

// Closing the description drops its locks; a description that goes back for reuse drops its
// one lock first.
bool FileLock::lost() const {
  if (!server_) return false;
  auto it = server_->held_.constFind(offset_);
  return it == server_->held_.constEnd() || it->epoch != epoch_;
}

FileLock::~FileLock() {
  if (server_) server_->release(offset_, exclusive_, epoch_, ofOthers_);
  else if (transaction_) home_->releaseInTransaction(offset_);
  else if (table_) home_->releaseTable(offset_, hold_);
  else if (home_) home_->giveBack(fd_, offset_);
  else ::close(fd_);
}

namespace {
// How many forks stand between this process and the program's start: a child made by fork()
// counts one more than its parent. Asking the kernel for the process id at every record lock
// and release cost more than the lock itself.
std::atomic<unsigned> &Bifurcaciones() {
  static std::atomic<unsigned> n{0};
  return n;
}
void AlBifurcar() { Bifurcaciones().fetch_add(1, std::memory_order_relaxed); }
unsigned GeneracionProceso() {
  static const int registrado = ::pthread_atfork(nullptr, nullptr, AlBifurcar);
  (void)registrado;
  return Bifurcaciones().load(std::memory_order_relaxed);
}
}  // namespace

LockFiles::LockFiles(const QString &path) : path_(path), owner_(GeneracionProceso()) {}

LockFiles::~LockFiles() { close(); }

bool LockFiles::mine() const { return !closed_ && GeneracionProceso() == owner_; }

void LockFiles::close() {
  for (const int fd : spare_) ::close(fd);
  spare_.clear();
  // Closing the transaction's description would let go the locks of holders still alive.
  closeIdleTransactionDescription();
  closed_ = true;
}

bool LockFiles::setLock(int fd, qint64 offset, short type, qint64 length) {
  ++calls_;
  return SetLock(fd, offset, type, length);
}

std::unique_ptr<FileLock> LockFiles::tryLockInTransaction(qint64 offset) {
  if (!mine()) return FileLock::TryLock(path_, offset, true);
  // One description does not conflict with itself: two holders of one row are told apart here.
  if (transactionHeld_.contains(offset)) return nullptr;
  if (transactionFd_ < 0) transactionFd_ = OpenLockFile(path_);
  if (!setLock(transactionFd_, offset, F_WRLCK)) return nullptr;
  transactionHeld_.insert(offset);
  std::unique_ptr<FileLock> l(new FileLock(-1, offset, shared_from_this()));
  l->transaction_ = true;
  return l;
}

void LockFiles::releaseInTransaction(qint64 offset) {
  // A child made by fork shares the description: what it lets go would be its parent's.
  if (GeneracionProceso() != owner_) return;
  transactionHeld_.remove(offset);
  if (transactionFd_ < 0) return;
  if (releasing_ > 0) {
    transactionReleased_.push_back(offset);
    return;
  }
  if (closed_ && transactionHeld_.isEmpty()) {
    closeIdleTransactionDescription();
    return;
  }
  try {
    setLock(transactionFd_, offset, F_UNLCK);
  } catch (const DataError &e) {
    qWarning("%s", e.what());
    closeIdleTransactionDescription();
  }
}

// Closing the description lets go for sure what a call could not, once no holder is left on it.
void LockFiles::closeIdleTransactionDescription() {
  if (transactionFd_ < 0 || !transactionHeld_.isEmpty()) return;
  ::close(transactionFd_);
  transactionFd_ = -1;
}

void LockFiles::endRelease() {
  if (--releasing_ > 0 || transactionReleased_.empty()) return;
  std::vector<qint64> released;
  released.swap(transactionReleased_);
  if (transactionFd_ < 0) return;
  try {
    if (transactionHeld_.isEmpty()) {
      setLock(transactionFd_, 0, F_UNLCK, 0);
    } else {
      // A holder whose edit outlives the transaction keeps its lock.
      for (const qint64 offset : released) setLock(transactionFd_, offset, F_UNLCK);
    }
  } catch (const DataError &e) {
    qWarning("%s", e.what());
    closeIdleTransactionDescription();
  }
}

std::unique_ptr<FileLock> LockFiles::tryLock(qint64 offset, bool exclusive) {
  if (!mine()) return FileLock::TryLock(path_, offset, exclusive);
  int fd;
  if (!spare_.empty()) {
    fd = spare_.back();
    spare_.pop_back();
  } else {
    fd = OpenLockFile(path_);
  }
  bool got = false;
  try {
    got = setLock(fd, offset, exclusive ? F_WRLCK : F_RDLCK);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (!got) {
    spare_.push_back(fd);
    return nullptr;
  }
  return std::unique_ptr<FileLock>(new FileLock(fd, offset, shared_from_this()));
}

std::unique_ptr<FileLock> LockFiles::tableLock(qint64 offset, TableHold hold) {
  // A child made by fork shares the descriptions: it holds its own, one per holder.
  if (!mine()) return FileLock::TryLock(path_, offset, hold != TableHold::Shared);
  const bool nueva = !tables_.count(offset);
  Tabla &t = tables_[offset];
  const auto negar = [&]() -> std::unique_ptr<FileLock> {
    if (nueva) tables_.erase(offset);
    return nullptr;
  };
  switch (hold) {
    case TableHold::Shared:
      if (t.exclusive) return negar();
      break;
    case TableHold::Exclusive:
      if (t.fd >= 0) return negar();
      break;
    case TableHold::OfOthers:
      if (t.exclusive || t.ofOthers) return negar();
      break;
  }
  const short tipo = hold == TableHold::Shared ? F_RDLCK : F_WRLCK;
  if (t.fd < 0) {
    const int fd = OpenLockFile(path_);
    bool got = false;
    try {
      got = setLock(fd, offset, tipo);
    } catch (...) {
      ::close(fd);
      tables_.erase(offset);
      throw;
    }
    if (!got) {
      ::close(fd);
      return negar();
    }
    t.fd = fd;
  } else if (hold == TableHold::OfOthers && !setLock(t.fd, offset, F_WRLCK)) {
    // This process's shared holders share the description: only another program's lock refuses
    // the change, which leaves it shared.
    return nullptr;
  }
  if (hold == TableHold::Shared) ++t.shared;
  else if (hold == TableHold::Exclusive) t.exclusive = true;
  else t.ofOthers = true;
  std::unique_ptr<FileLock> l(new FileLock(-1, offset, shared_from_this()));
  l->table_ = true;
  l->hold_ = hold;
  return l;
}

void LockFiles::releaseTable(qint64 offset, TableHold hold) {
  auto it = tables_.find(offset);
  if (it == tables_.end()) return;
  Tabla &t = it->second;
  if (hold == TableHold::Shared) --t.shared;
  else if (hold == TableHold::Exclusive) t.exclusive = false;
  else t.ofOthers = false;
  if (t.shared <= 0 && !t.exclusive && !t.ofOthers) {
    ::close(t.fd);  // closing the description lets its lock go
    tables_.erase(it);
    return;
  }
  if (hold == TableHold::OfOthers) {
    try {
      setLock(t.fd, offset, F_RDLCK);  // back to what the shared holders hold
    } catch (const DataError &e) {
      qWarning("%s", e.what());
    }
  }
}

void LockFiles::giveBack(int fd, qint64 offset) {
  bool unlocked = false;
  // A save holds a lock per product it moves until it commits: enough descriptions are kept for
  // a long document's to come back for the next one without opening the file again.
  if (mine() && spare_.size() < 256) {
    try {
      unlocked = setLock(fd, offset, F_UNLCK);
    } catch (const DataError &) {
      // Not unlocked: the handle is closed below instead, which releases the lock for sure.
    }
  }
  if (unlocked) spare_.push_back(fd);
  else ::close(fd);
}

// ---- collation --------------------------------------------------------------------------------

namespace {
// Sort weight of one character: letters fold to their lower-case base letter (accents
// dropped), ñ sits between n and o, everything else keeps its code order.
struct Weights {
  uint w[0x250];
  Weights() {
    for (uint c = 0; c < 0x250; ++c) {
      uint b = c;
      const QChar ch(static_cast<char16_t>(c));
      const QString dec = ch.decomposition();
      if (!dec.isEmpty() && ch.decompositionTag() == QChar::Canonical) b = dec.at(0).unicode();
      b = QChar(static_cast<char16_t>(b)).toLower().unicode();
      w[c] = b * 2;
    }
    w[0xF1] = w[0xD1] = 'n' * 2 + 1;  // ñ Ñ
  }
};
// Built at load time: the comparison runs for every key step of a case-insensitive index.
const Weights kWeights;
inline uint Weight(uint c) { return c < 0x250 ? kWeights.w[c] : c * 2; }

// Decodes one UTF-8 sequence (lenient: a bad byte stands for itself).
inline uint NextCp(const unsigned char *&p, const unsigned char *e) {
  const uint c = *p++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  uint cp = c & (0x3F >> extra);
  while (extra-- > 0 && p < e && (*p & 0xC0) == 0x80) cp = (cp << 6) | (*p++ & 0x3F);
  return cp;
}

// Keys of one index mostly share their first bytes (a document's number, a product's code): equal
// bytes are equal characters, so they are passed over a word at a time, and the comparison starts
// at the character the first different byte belongs to. A byte that continues a character never
// begins one, even in a text that is not proper UTF-8, so the characters before it match as the
// walk from the start would have matched them.
size_t EqualPrefix(const unsigned char *a, int la, const unsigned char *b, int lb) {
  const size_t n = size_t(std::min(la, lb));
  size_t k = 0;
  for (quint64 x, y; k + 8 <= n; k += 8) {
    std::memcpy(&x, a + k, 8);
    std::memcpy(&y, b + k, 8);
    if (x != y) break;
  }
  while (k < n && a[k] == b[k]) ++k;
  auto continues = [](const unsigned char *p, int l, size_t i) { return i < size_t(l) && (p[i] & 0xC0) == 0x80; };
  while (k > 0 && (continues(a, la, k) || continues(b, lb, k))) --k;
  return k;
}

int CompareUtf8(int la, const void *a, int lb, const void *b) {
  auto pa = static_cast<const unsigned char *>(a), ea = pa + la;
  auto pb = static_cast<const unsigned char *>(b), eb = pb + lb;
  const size_t same = EqualPrefix(pa, la, pb, lb);
  pa += same;
  pb += same;
  while (pa < ea && pb < eb) {
    const uint ca = *pa, cb = *pb;
    if (ca < 0x80 && cb < 0x80) {  // the common case: plain ASCII
      ++pa;
      ++pb;
      if (ca == cb) continue;
      const uint wa = kWeights.w[ca], wb = kWeights.w[cb];
      if (wa != wb) return wa < wb ? -1 : 1;
      continue;
    }
    const uint wa = Weight(NextCp(pa, ea)), wb = Weight(NextCp(pb, eb));
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  if (pa < ea) return 1;
  if (pb < eb) return -1;
  return 0;
}

int CollationCallback(void *, int la, const void *a, int lb, const void *b) {
  return CompareUtf8(la, a, lb, b);
}
}  // namespace

int CompareSpanish(const QString &a, const QString &b) {
  const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
  return CompareUtf8(ua.size(), ua.constData(), ub.size(), ub.constData());
}

void SpanishFolding(QString *from, QString *to) {
  from->clear();
  to->clear();
  for (uint c = 0; c < 0x250; ++c) {
    if (c == 0xD1) {  // Ñ folds to ñ, which the caller places after n
      from->append(QChar(char16_t(c)));
      to->append(QChar(char16_t(0xF1)));
      continue;
    }
    if (c == 0xF1) continue;
    const uint target = kWeights.w[c] / 2;
    if (target == c) continue;
    from->append(QChar(char16_t(c)));
    to->append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&target), 1));
  }
}

void RegisterCollation(sqlite3 *handle) {
  sqlite3_create_collation_v2(handle, kCollation, SQLITE_UTF8, nullptr, CollationCallback, nullptr);
}

// ---- folders ----------------------------------------------------------------------------------

namespace {
QHash<QString, std::shared_ptr<Folder>> &Folders() {
  static QHash<QString, std::shared_ptr<Folder>> folders;
  return folders;
}
// Folders this process holds exclusively (Database::TakeExclusive).
QSet<QString> &ExclusiveFolders() {
  static QSet<QString> folders;
  return folders;
}
}  // namespace

bool ExclusiveHere(const QString &folderKey) { return ExclusiveFolders().contains(folderKey); }

namespace {
// Connections must go before the application object does; tables still open afterwards only
// drop their locks.
void ReleaseAll() {
  auto &all = Folders();
  for (auto &f : all) {
    f->statements.clear();
    f->definitions.clear();
    f->heldUntilCommit.clear();
    f->lockFiles->close();
    f->presence.reset();
    f->handle = nullptr;
    if (f->onServer()) CloseOnServer(*f);
    f->db.close();
    f->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(f->connection);
  }
  all.clear();
}

QString FolderKey(const QString &folder) {
  return QDir::cleanPath(QDir(folder.isEmpty() ? QStringLiteral(".") : folder).absolutePath());
}
}  // namespace

std::shared_ptr<Folder> AcquireFolder(const QString &folder, bool create, bool embedded) {
  const QString key = FolderKey(folder);
  auto &all = Folders();
  if (auto it = all.find(key); it != all.end()) return *it;
  if (!QFileInfo(key).isDir())
    throw DataError(err::BadPath, QStringLiteral("No existe la carpeta de datos %1").arg(key));
  static std::atomic<int> serial{0};
  // Stations pointed at a server never go on with a tarsel.db of their own: the data would
  // part ways without anybody noticing.
  if (InstalledServer().valid() && !embedded) {
    if (serial == 0) qAddPostRoutine(ReleaseAll);
    auto f = std::make_shared<Folder>();
    f->path = key;
    f->lockPath = LockFilePath(key);
    f->lockFiles = std::make_shared<LockFiles>(f->lockPath);
    f->connection =
        QStringLiteral("tarsel-server-%1-%2").arg(reinterpret_cast<quintptr>(&serial), 0, 16).arg(++serial);
    OpenOnServer(*f, create);
    all.insert(key, f);
    return f;
  }
  const QString file = key + QLatin1Char('/') + Database::FileName();
  if (!create && !QFileInfo::exists(file))
    throw DataError(err::NoSuchFile, QStringLiteral("No existe el archivo de datos %1").arg(file));
  // A data file that is there but is no file, or that this user may not read and write, is not a
  // wrong folder: it is said for what it is.
  if (const QFileInfo fi(file); fi.exists() && (!fi.isFile() || !fi.isReadable() || !fi.isWritable()))
    throw DataError(err::NoAccess, QStringLiteral("No es posible leer y escribir el archivo de datos %1").arg(file));
  if (serial == 0) qAddPostRoutine(ReleaseAll);
  auto f = std::make_shared<Folder>();
  f->path = key;
  f->lockPath = LockFilePath(key);
  f->lockFiles = std::make_shared<LockFiles>(f->lockPath);
  if (!ExclusiveFolders().contains(key)) {
    f->presence = FileLock::TryLock(f->lockPath, PresenceLockOffset(), false);
    if (!f->presence)
      throw DataError(err::TableInUse,
                      QStringLiteral("Otro programa está actualizando o reemplazando los datos de %1").arg(key));
  }
  // A library loaded into the program (the utility library) carries its own copy of this engine:
  // the counter's address keeps the two copies' connection names apart.
  f->connection = QStringLiteral("tarsel-data-%1-%2").arg(reinterpret_cast<quintptr>(&serial), 0, 16).arg(++serial);
  f->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), f->connection);
  f->db.setDatabaseName(file);
  f->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
  auto fail = [&](int code, const QString &why) {
    f->statements.clear();
    f->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(f->connection);
    throw DataError(code, why);
  };
  // A folder that is there but cannot be written is not a wrong path: the person mends it with
  // rights, not by looking for the data elsewhere.
  auto reason = [&](int code) {
    return code == err::BadPath && QFileInfo(key).isDir() && !QFileInfo(key).isWritable() ? err::ReadOnly : code;
  };
  if (!f->db.open()) fail(reason(err::BadPath), f->db.lastError().text());
  const QVariant h = f->db.driver()->handle();
  if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) fail(err::Other, "QSQLITE sin manejador");
  f->handle = *static_cast<sqlite3 *const *>(h.constData());
  RegisterCollation(f->handle);
  {
    // WAL: readers never block the writer; FULL: a committed save survives a power cut.
    QSqlQuery q(f->db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next()) {
      const QSqlError e = q.lastError();
      const int code = ClassifySql(e.nativeErrorCode(), e.text());
      fail(code == err::Busy ? err::TableInUse : reason(code), e.text());
    }
    // WAL needs its side files in the folder: a folder that cannot be written leaves the
    // file in its old journal mode, and every later write would fail.
    if (q.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0)
      fail(err::ReadOnly, QStringLiteral("No es posible escribir en la carpeta de datos %1").arg(key));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // Reading the schema proves the file is a database.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
      const QSqlError e = q.lastError();
      fail(reason(ClassifySql(e.nativeErrorCode(), e.text())), e.text());
    }
  }
  all.insert(key, f);
  return f;
}

std::unique_ptr<FileLock> Folder::takeHeld(qint64 offset) {
  for (auto it = heldUntilCommit.begin(); it != heldUntilCommit.end(); ++it) {
    if ((*it)->offset() == offset) {
      auto l = std::move(*it);
      heldUntilCommit.erase(it);
      return l;
    }
  }
  return nullptr;
}

void Folder::releaseOrHold(std::unique_ptr<FileLock> lock) {
  if (!lock) return;
  if (txDepth > 0) heldUntilCommit.push_back(std::move(lock));
}

std::unique_ptr<FileLock> Folder::tryLock(qint64 offset, bool exclusive) {
  return serverLocks ? serverLocks->tryLock(offset, exclusive) : lockFiles->tryLock(offset, exclusive);
}

std::unique_ptr<FileLock> Folder::tableLock(qint64 offset, TableHold hold) {
  if (!serverLocks) return lockFiles->tableLock(offset, hold);
  if (hold == TableHold::OfOthers) return serverLocks->tryLockOfOthers(offset);
  return serverLocks->tryLock(offset, hold == TableHold::Exclusive);
}

std::unique_ptr<FileLock> Folder::recordLock(qint64 offset) {
  if (serverLocks) return lockWaitMs <= 0 ? tryLock(offset, true) : serverLocks->waitLock(offset, lockWaitMs);
  // Inside a transaction every lock is held until it ends, and let go with the others then.
  const auto attempt = [&] { return txDepth > 0 ? lockFiles->tryLockInTransaction(offset) : lockFiles->tryLock(offset, true); };
  if (lockWaitMs <= 0) return attempt();
  const QDeadlineTimer deadline(lockWaitMs);
  for (;;) {
    if (auto lock = attempt()) return lock;
    if (deadline.hasExpired()) return nullptr;
    // Asking the lock file costs next to nothing: the waiter follows the holder within a couple
    // of milliseconds, and several waiters still leave the processor to the holder.
    QThread::msleep(2);
  }
}

void Folder::readAfterLock(const std::shared_ptr<Statement> &read, const QVariantList &binds, qint64 offset) {
  if (!server) return;
  server->readAfterLock = static_cast<ServerStatement *>(read.get());
  server->readAfterLockBinds = binds;
  server->readAfterLockOffset = offset;
}

std::shared_ptr<Statement> Folder::prepared(const QString &sql) {
  auto it = statements.find(sql);
  if (it != statements.end()) return *it;
  // A table still open when the program ends finds the connection gone.
  if (!handle && !(server && server->conn))
    throw DataError(err::NotOpen, QStringLiteral("La carpeta de datos %1 ya fue cerrada").arg(path));
  std::shared_ptr<Statement> s;
  if (server) s = std::make_shared<ServerStatement>(server, sql);
  else s = std::make_shared<LiteStatement>(handle, sql);
  // Filters typed by users make statements without end; one in use lives on through its Run.
  if (statements.size() > 400) statements.clear();
  statements.insert(sql, s);
  return s;
}

int Folder::exec(const QString &sql, const QVariantList &binds, const QString &table) {
  Run r(prepared(sql), binds, table);
  return changes();
}

qint64 Folder::lastInsertId() const { return server ? server->lastId : sqlite3_last_insert_rowid(handle); }
int Folder::changes() const { return server ? server->changes : sqlite3_changes(handle); }

std::optional<Folder::ReadMark> Folder::readMark() const {
  if (server) {
    // Two statements whose snapshots read the same saw the same transactions completed, and so
    // did every statement of the session between them; any other exchange since may have seen more.
    if (server->snapshot.isEmpty() || server->snapshotAt != server->exchanges) return std::nullopt;
    return ReadMark{server.get(), quint32(server->session), server->writes, server->snapshot};
  }
  if (handle == nullptr) return std::nullopt;
  // The data version counts another connection's commits once a read of this one has seen them;
  // this connection's own rows changed are counted apart, as they are made.
  unsigned int version = 0;
  if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK) return std::nullopt;
  return ReadMark{handle, version, sqlite3_total_changes64(handle), {}};
}

// ---- schema -----------------------------------------------------------------------------------

namespace {
QString DeclaredType(const FieldDef &f) {
  switch (f.type) {
    case FieldType::String: return QStringLiteral("TEXT(%1)").arg(f.size > 0 ? f.size : 255);
    case FieldType::Memo: return QStringLiteral("MEMO TEXT");
    case FieldType::Float: return QStringLiteral("FLOAT");
    case FieldType::Date: return QStringLiteral("DATE TEXT");
    case FieldType::Time: return QStringLiteral("TIME TEXT");
    case FieldType::DateTime: return QStringLiteral("TIMESTAMP TEXT");
    case FieldType::SmallInt: return QStringLiteral("SMALLINT");
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::AutoInc: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldType::Graphic: return QStringLiteral("GRAPHIC BLOB");
    case FieldType::Blob: return QStringLiteral("BLOB");
  }
  return QStringLiteral("TEXT");
}

FieldDef FieldFromDeclared(const QString &name, const QString &declared, bool pk) {
  FieldDef f;
  f.name = name;
  const QString t = declared.trimmed().toUpper();
  if (t.startsWith(QStringLiteral("TEXT("))) {
    f.type = FieldType::String;
    f.size = t.mid(5, t.indexOf(QLatin1Char(')')) - 5).toInt();
  } else if (t == QStringLiteral("MEMO TEXT") || t == QStringLiteral("TEXT")) {
    f.type = FieldType::Memo;
  } else if (t == QStringLiteral("FLOAT") || t == QStringLiteral("REAL")) {
    f.type = FieldType::Float;
  } else if (t == QStringLiteral("DATE TEXT")) {
    f.type = FieldType::Date;
  } else if (t == QStringLiteral("TIME TEXT")) {
    f.type = FieldType::Time;
  } else if (t == QStringLiteral("TIMESTAMP TEXT")) {
    f.type = FieldType::DateTime;
  } else if (t == QStringLiteral("SMALLINT")) {
    f.type = FieldType::SmallInt;
  } else if (t == QStringLiteral("INTEGER")) {
    f.type = pk ? FieldType::AutoInc : FieldType::Integer;
  } else if (t == QStringLiteral("BOOLEAN")) {
    f.type = FieldType::Boolean;
  } else if (t == QStringLiteral("GRAPHIC BLOB")) {
    f.type = FieldType::Graphic;
  } else if (t == QStringLiteral("BLOB")) {
    f.type = FieldType::Blob;
  } else {
    f.type = FieldType::Memo;
  }
  return f;
}
}  // namespace

namespace {
TableDef ReadSchema(Folder &f, const QString &table) {
  TableDef def;
  def.name = table;
  QSqlQuery q(f.db);
  q.setForwardOnly(true);
  q.prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"));
  q.addBindValue(table);
  Exec(q, table);
  while (q.next())
    def.fields.append(FieldFromDeclared(q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() > 0));
  q.finish();
  if (def.fields.isEmpty())
    throw DataError(err::NoSuchFile, QStringLiteral("No existe la tabla %1").arg(table), table);

  QSqlQuery l(f.db);
  l.setForwardOnly(true);
  l.prepare(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? COLLATE NOCASE ORDER BY rowid"));
  l.addBindValue(table);
  Exec(l, table);
  QStringList names;
  while (l.next()) names << l.value(0).toString();
  l.finish();
  const QString prefix = table + QLatin1Char('/');
  for (const QString &n : names) {
    if (!n.startsWith(prefix, Qt::CaseInsensitive)) continue;
    IndexDef ix;
    ix.name = n.mid(prefix.size());
    QSqlQuery x(f.db);
    x.setForwardOnly(true);
    x.prepare(QStringLiteral("SELECT name, desc, coll FROM pragma_index_xinfo(?) WHERE key=1 ORDER BY seqno"));
    x.addBindValue(n);
    Exec(x, table);
    bool first = true;
    while (x.next()) {
      ix.fields << x.value(0).toString();
      if (first) {
        if (x.value(1).toInt()) ix.options |= ixDescending;
        if (x.value(2).toString().compare(QLatin1String(kCollation), Qt::CaseInsensitive) == 0)
          ix.options |= ixCaseInsensitive;
        first = false;
      }
    }
    x.finish();
    QSqlQuery u(f.db);
    u.setForwardOnly(true);
    u.prepare(QStringLiteral("SELECT \"unique\" FROM pragma_index_list(?) WHERE name=?"));
    u.addBindValue(table);
    u.addBindValue(n);
    Exec(u, table);
    if (u.next() && u.value(0).toInt()) ix.options |= ixUnique;
    u.finish();
    if (ix.name.isEmpty()) {
      ix.options |= ixPrimary;
      def.indexes.prepend(ix);
    } else {
      def.indexes.append(ix);
    }
  }
  return def;
}
}  // namespace

// Opening a table is frequent (every window opens its own), its definition seldom changes:
// the schema is read again only when its version moved.
TableDef ReadDefinition(Folder &f, const QString &table) {
  if (f.onServer()) return ReadServerDefinition(f, table);
  int version = -1;
  {
    Run r(f.prepared(QStringLiteral("PRAGMA schema_version")), {}, table);
    if (r.hasRow()) version = int(r->integer(0));
  }
  if (version != f.schemaVersion) {
    f.definitions.clear();
    f.schemaVersion = version;
  }
  if (auto it = f.definitions.constFind(table); it != f.definitions.constEnd()) return *it;
  TableDef def = ReadSchema(f, table);
  f.definitions.insert(table, def);
  return def;
}

// A server's row ids come from a sequence, which never gives one twice: no table of them there.
void EnsureRowIdTable(Folder &f) {
  if (f.rowIdsReady || f.onServer()) return;
  f.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tabla TEXT PRIMARY KEY, ultimo INTEGER NOT NULL)")
             .arg(QuoteIdent(QLatin1String(kRowIdTable))));
  f.rowIdsReady = true;
}

QString NextRowIdExpr(const QString &quotedTable) {
  return QStringLiteral("(SELECT ultimo + 1 FROM ") + QuoteIdent(QLatin1String(kRowIdTable)) +
         QStringLiteral(" WHERE tabla = ? AND ultimo >= (SELECT IFNULL(max(rowid), 0) FROM ") + quotedTable +
         QStringLiteral("))");
}

void KeepHighestRowId(Folder &f, const QString &table, qint64 id) {
  if (f.onServer()) return;
  EnsureRowIdTable(f);
  const QString highest = QStringLiteral("(SELECT max(rowid) FROM ") + QuoteIdent(table) + QLatin1Char(')');
  f.exec(QStringLiteral("INSERT INTO ") + QuoteIdent(QLatin1String(kRowIdTable)) +
             QStringLiteral(" (tabla, ultimo) SELECT ?, m FROM (SELECT IFNULL(?, ") + highest +
             QStringLiteral(") AS m) WHERE m >= ") + highest +
             QStringLiteral(" ON CONFLICT(tabla) DO UPDATE SET ultimo = max(ultimo, excluded.ultimo)"),
         {table, id > 0 ? QVariant(id) : QVariant()}, table);
}

void ForgetRowIds(Folder &f, const QString &table) {
  if (f.onServer()) return;
  EnsureRowIdTable(f);
  f.exec(QStringLiteral("DELETE FROM %1 WHERE tabla = ?").arg(QuoteIdent(QLatin1String(kRowIdTable))), {table},
         table);
}

}  // namespace data

using namespace data;

// ---- Database ---------------------------------------------------------------------------------

QString Database::FileName() { return QStringLiteral("tarsel.db"); }

QString Database::FolderFileName() { return InstalledServer().valid() ? ServerSchemaFile() : FileName(); }

bool Database::Exists(const QString &folder) {
  if (InstalledServer().valid()) {
    if (Folders().contains(FolderKey(folder))) return true;
    return ServerFolderExists(FolderKey(folder));
  }
  return QFileInfo::exists(QDir(folder).filePath(FileName()));
}

bool Database::Remove(const QString &folder) {
  if (!Release(folder)) return false;
  const QString key = FolderKey(folder);
  if (InstalledServer().valid()) {
    DropServerFolder(key);
    return true;
  }
  for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
    QFile::remove(QDir(key).filePath(FileName() + suffix));
  return true;
}


namespace {
void ExecText(Folder &f, const QString &sql, const QString &table) {
  QSqlQuery q(f.db);
  if (!q.exec(sql)) ThrowSql(q, table);
  f.definitions.remove(table);
}

// Holds the whole-table lock so that nobody has the table open while it is replaced.
std::unique_ptr<FileLock> LockWholeTable(Folder &f, const QString &table) {
  auto lock = f.tryLock(TableLockOffset(table), true);
  if (!lock)
    throw DataError(err::TableInUse, QStringLiteral("La tabla %1 está en uso").arg(table), table);
  return lock;
}
}  // namespace

void Database::CreateTable(const QString &folder, const TableDef &def) {
  const QString table = SqlTableName(def.name);
  auto f = AcquireFolder(folder, true);
  if (def.fields.isEmpty())
    throw DataError(err::Other, QStringLiteral("La tabla %1 no tiene campos").arg(table), table);
  auto lock = LockWholeTable(*f, table);
  QStringList cols;
  int autoIncs = 0;
  for (const FieldDef &fd : def.fields) {
    if (fd.name.isEmpty())
      throw DataError(err::Other, QStringLiteral("Campo sin nombre en %1").arg(table), table);
    if (fd.type == FieldType::AutoInc && ++autoIncs > 1)
      throw DataError(err::Other, QStringLiteral("Más de un campo autoincremental en %1").arg(table), table);
    cols << QuoteIdent(fd.name) + QLatin1Char(' ') + DeclaredType(fd);
  }
  if (f->onServer()) {
    Transaction t(folder);
    CreateServerTable(*f, table, def);
    t.commit();
    return;
  }
  QStringList statements;
  statements << QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteIdent(table));
  statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdent(table), cols.join(QStringLiteral(", ")));
  for (const IndexDef &ix : def.indexes) {
    QStringList parts;
    for (const QString &name : ix.fields) {
      const auto it = std::find_if(def.fields.begin(), def.fields.end(), [&](const FieldDef &fd) {
        return fd.name.compare(name, Qt::CaseInsensitive) == 0;
      });
      if (it == def.fields.end())
        throw DataError(err::NoSuchField,
                        QStringLiteral("El índice '%1' de %2 nombra un campo inexistente: %3")
                            .arg(ix.name, table, name),
                        table);
      QString part = QuoteIdent(it->name);
      if (ix.options & ixCaseInsensitive) part += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
      part += (ix.options & ixDescending) ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
      parts << part;
    }
    const bool primary = ix.name.isEmpty() || (ix.options & ixPrimary);
    const bool unique = primary || (ix.options & ixUnique);
    statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                      .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                           QuoteIdent(IndexSqlName(table, primary ? QString() : ix.name)), QuoteIdent(table),
                           parts.join(QStringLiteral(", ")));
  }
  Transaction t(folder);
  for (const QString &s : statements) ExecText(*f, s, table);
  // A recreated table starts its AutoInc numbering afresh, as a new file would.
  if (autoIncs > 0)
    f->exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table}, table);
  ForgetRowIds(*f, table);
  t.commit();
}

void Database::DropTable(const QString &folder, const QString &name) {
  const QString table = SqlTableName(name);
  auto f = AcquireFolder(folder, false);
  auto lock = LockWholeTable(*f, table);
  Transaction t(folder);
  if (f->onServer()) {
    DropServerTable(*f, table);
    t.commit();
    return;
  }
  ExecText(*f, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteIdent(table)), table);
  ForgetRowIds(*f, table);
  t.commit();
}

bool Database::TableExists(const QString &folder, const QString &name) {
  QString table;
  try {
    table = SqlTableName(name);
  } catch (const DataError &) {
    return false;
  }
  std::shared_ptr<Folder> f;
  try {
    f = AcquireFolder(folder, false);
  } catch (const DataError &) {
    return false;
  }
  if (f->onServer()) return ServerTableNames(*f).contains(table);
  QSqlQuery q(f->db);
  q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"));
  q.addBindValue(table);
  Exec(q, table);
  return q.next();
}

QStringList Database::TableNames(const QString &folder) {
  auto f = AcquireFolder(folder, false);
  if (f->onServer()) return ServerTableNames(*f);
  QSqlQuery q(f->db);
  if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' "
                             "AND name <> '") + QLatin1String(kRowIdTable) + QStringLiteral("' ORDER BY name")))
    ThrowSql(q, QString());
  QStringList out;
  while (q.next()) out << q.value(0).toString();
  return out;
}

TableDef Database::Definition(const QString &folder, const QString &name) {
  const QString table = SqlTableName(name);
  auto f = AcquireFolder(folder, false);
  return ReadDefinition(*f, table);
}

QString Database::IntegrityCheck(const QString &folder) {
  auto f = AcquireFolder(folder, false);
  // The server keeps its own files sound; what it could not read fails the statements instead.
  if (f->onServer()) return QStringLiteral("ok");
  QSqlQuery q(f->db);
  if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()) return q.lastError().text();
  return q.value(0).toString();
}

QStringList Database::Problems(const QString &folder, int max) {
  auto f = AcquireFolder(folder, false);
  if (f->onServer()) return {};
  QStringList out;
  QSqlQuery q(f->db);
  if (!q.exec(QStringLiteral("PRAGMA integrity_check(%1)").arg(qMax(1, max)))) return {q.lastError().text()};
  while (q.next())
    if (q.value(0).toString() != QLatin1String("ok")) out << q.value(0).toString();
  return out;
}

int Database::IndexCount(const QString &folder) {
  auto f = AcquireFolder(folder, false);
  if (f->onServer()) {
    int n = 0;
    for (const QString &t : ServerTableNames(*f)) n += int(ReadServerDefinition(*f, t).indexes.size());
    return n;
  }
  QSqlQuery q(f->db);
  if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index'")) || !q.next())
    ThrowSql(q, QString());
  return q.value(0).toInt();
}

void Database::Reindex(const QString &folder) {
  auto f = AcquireFolder(folder, false);
  if (f->onServer()) {
    ServerExec(*f->server, QStringLiteral("REINDEX SCHEMA ") + QuoteIdent(f->schema));
    return;
  }
  QSqlQuery q(f->db);
  if (!q.exec(QStringLiteral("REINDEX"))) ThrowSql(q, QString());
}

void Database::Compact(const QString &folder) {
  auto f = AcquireFolder(folder, false);
  if (f->onServer()) {
    // One table at a time: the server's compaction runs outside any transaction.
    // FULL rewrites each table without its dead rows, which is what gives the room back.
    for (const QString &t : ServerTableNames(*f))
      ServerExec(*f->server, QStringLiteral("VACUUM FULL ") + QuoteIdent(t), t);
    return;
  }
  QSqlQuery q(f->db);
  if (!q.exec(QStringLiteral("VACUUM"))) ThrowSql(q, QString());
  q.finish();
  Checkpoint(folder);
}

qint64 Database::Size(const QString &folder) {
  auto f = AcquireFolder(folder, false);
  if (f->onServer()) return ServerSize(*f);
  return QFileInfo(QDir(f->path).filePath(FileName())).size();
}

void Database::Copy(const QString &from, const QString &to) {
  auto source = AcquireFolder(from, false);
  if (!QDir().mkpath(to)) throw DataError(err::BadPath, QStringLiteral("No es posible crear la carpeta %1").arg(to));
  if (source->onServer()) {
    if (Exists(to)) Remove(to);
    auto target = AcquireFolder(to, true);
    CopyOnServer(*source, *target);
    return;
  }
  const QString file = QDir(to).filePath(FileName());
  Remove(to);
  sqlite3 *copy = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    const QString why = QString::fromUtf8(sqlite3_errmsg(copy));
    sqlite3_close(copy);
    throw DataError(err::BadPath, file + QStringLiteral(": ") + why);
  }
  sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source->handle, "main");
  int rc = SQLITE_ERROR;
  if (backup) {
    // Another station's save in between makes the backup start over, so the copy is always
    // one committed state.
    do {
      rc = sqlite3_backup_step(backup, -1);
      if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
  }
  const QString why = QString::fromUtf8(sqlite3_errmsg(copy));
  const bool closed = sqlite3_close(copy) == SQLITE_OK;
  if (rc != SQLITE_DONE || !closed) {
    QFile::remove(file);
    throw DataError(err::Other, why);
  }
}

void Database::ReadRows(const QString &folder, const QString &name,
                       const std::function<void(const QStringList &fields)> &header,
                       const std::function<void(const QVariantList &row)> &row) {
  const QString table = SqlTableName(name);
  auto f = AcquireFolder(folder, false);
  const TableDef def = ReadDefinition(*f, table);
  QStringList names, columns;
  QString order = QStringLiteral("rowid");
  for (const FieldDef &fd : def.fields) {
    names << fd.name;
    columns << QuoteIdent(fd.name);
    if (f->onServer() && fd.type == FieldType::AutoInc) order = QuoteIdent(fd.name);
  }
  if (header) header(names);
  Run r(f->prepared(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                    QuoteIdent(table) + QStringLiteral(" ORDER BY ") + order),
        {}, table);
  for (bool more = r.hasRow(); more; more = r.next()) {
    QVariantList values;
    for (int i = 0; i < names.size(); ++i) values << r->value(i);
    if (row) row(values);
  }
}

bool Database::Release(const QString &folder) {
  const QString key = FolderKey(folder);
  auto &all = Folders();
  auto it = all.find(key);
  if (it == all.end()) return true;
  if (it->use_count() > 1 || (*it)->txDepth > 0) return false;  // still in use
  const QString conn = (*it)->connection;
  (*it)->statements.clear();
  (*it)->lockFiles->close();
  (*it)->handle = nullptr;
  (*it)->presence.reset();
  if ((*it)->onServer()) CloseOnServer(**it);
  (*it)->db.close();
  (*it)->db = QSqlDatabase();
  (*it)->presence.reset();
  all.erase(it);
  QSqlDatabase::removeDatabase(conn);
  return true;
}

void Database::Checkpoint(const QString &folder) {
  auto f = AcquireFolder(folder, false);
  if (f->onServer()) return;  // nothing of the data is in the folder's files
  QSqlQuery q(f->db);
  if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))) ThrowSql(q, QString());
  q.finish();
}

QSqlDatabase Database::Connection(const QString &folder) { return AcquireFolder(folder, false)->db; }

struct Database::ExclusiveUse::Impl {
  QString key;
  std::unique_ptr<FileLock> lock;
  std::shared_ptr<ServerGuard> server;  // on a server: the session that holds the folder
};

Database::ExclusiveUse::ExclusiveUse(std::unique_ptr<Impl> d) : d_(std::move(d)) {}

Database::ExclusiveUse::~ExclusiveUse() {
  ExclusiveFolders().remove(d_->key);
  d_->lock.reset();
  d_->server.reset();
  // The folder's connection goes with the guard; one still in use takes the shared presence
  // lock every other user of the folder holds.
  if (!Release(d_->key)) {
    auto &all = Folders();
    auto it = all.find(d_->key);
    if (it != all.end() && !(*it)->presence) {
      try {
        (*it)->presence = (*it)->onServer() ? (*it)->tryLock(PresenceLockOffset(), false)
                                            : FileLock::TryLock((*it)->lockPath, PresenceLockOffset(), false);
        if ((*it)->onServer() && !(*it)->folderPresence)
          (*it)->folderPresence = FileLock::TryLock((*it)->lockPath, PresenceLockOffset(), false);
      } catch (const DataError &e) {
        qWarning("No se pudo retomar la presencia en %s: %s", qPrintable(d_->key), e.what());
      }
    }
  }
}

std::unique_ptr<Database::ExclusiveUse> Database::TakeExclusive(const QString &folder) {
  const QString key = FolderKey(folder);
  if (ExclusiveFolders().contains(key)) return nullptr;
  // This process's own connection holds a shared lock, which would conflict.
  if (!Release(key)) return nullptr;
  auto d = std::make_unique<ExclusiveUse::Impl>();
  d->key = key;
  if (InstalledServer().valid()) {
    d->server = TakeServerExclusive(key);
    if (!d->server) return nullptr;
  } else {
    d->lock = FileLock::TryLock(LockFilePath(key), PresenceLockOffset(), true);
    if (!d->lock) return nullptr;
  }
  ExclusiveFolders().insert(key);
  return std::unique_ptr<ExclusiveUse>(new ExclusiveUse(std::move(d)));
}

void Database::KeepPresence() {
  for (const auto &f : Folders()) {
    if (!f->server || f->txDepth > 0) continue;
    try {
      ServerKeep(*f->server);
    } catch (const DataError &e) {
      // Still down, or the presence not given yet: the next step asks again.
      if (e.code() != err::ServerUnreachable) qWarning("No se pudo retomar la presencia en %s: %s", qPrintable(f->path), e.what());
    }
  }
}

void Database::KeepPresenceEvery(int ms) {
  QCoreApplication *app = QCoreApplication::instance();
  if (!app || app->findChild<QTimer *>(QStringLiteral("tarsel-presencia"))) return;
  auto *timer = new QTimer(app);
  timer->setObjectName(QStringLiteral("tarsel-presencia"));
  QObject::connect(timer, &QTimer::timeout, [] { KeepPresence(); });
  timer->start(ms);
}

// ---- Waiting for record locks -----------------------------------------------------------------

WaitForLocks::WaitForLocks(const QString &folder, int ms) {
  auto &all = Folders();
  auto it = all.find(FolderKey(folder));
  if (it == all.end()) return;
  folder_ = *it;
  before_ = folder_->lockWaitMs;
  folder_->lockWaitMs = ms;
}

WaitForLocks::~WaitForLocks() {
  if (folder_) folder_->lockWaitMs = before_;
}

// ---- Transaction ------------------------------------------------------------------------------

namespace {
// The record locks kept for the transaction, once it has ended: on a server in one statement.
void ReleaseHeld(data::Folder &f) {
  if (f.serverLocks) f.serverLocks->beginBatch();
  else if (f.lockFiles) f.lockFiles->beginRelease();
  f.heldUntilCommit.clear();
  if (!f.serverLocks && f.lockFiles) f.lockFiles->endRelease();
  if (f.serverLocks) {
    f.serverLocks->endBatch();
    f.serverLocks->releasePending();
    f.serverLocks->endTransaction();
  }
}
}  // namespace

struct Transaction::Impl {
  std::shared_ptr<Folder> f;
  int level = 0;  // 1 = outermost
  bool done = false;
};

Transaction::Transaction(const QString &folder) : d_(std::make_unique<Impl>()) {
  d_->f = AcquireFolder(folder, true);
  Folder &f = *d_->f;
  d_->level = f.txDepth + 1;
  // IMMEDIATE takes the write lock now, so a save never fails half-way because another
  // station began writing after it had read. A server lets one writing transaction of the
  // folder in at a time for the same reason: the saves were written for one writer at a time.
  if (f.onServer()) {
    if (d_->level == 1) {
      ServerBeginWriting(*f.server, WriterLockOffset() ^ ServerSalt(f));
    } else {
      ServerExec(*f.server, QStringLiteral("SAVEPOINT tarsel_%1").arg(d_->level));
    }
  } else {
    f.exec(d_->level == 1 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT tarsel_%1").arg(d_->level));
  }
  f.txDepth = d_->level;
  if (d_->level == 1) f.txFailed = false;
}

Transaction::~Transaction() {
  if (!d_->done) {
    try {
      rollback();
    } catch (...) {
      // A destructor cannot raise; SQLite takes back an unfinished transaction by itself when
      // the connection goes.
      qWarning("No se pudo deshacer una transacción");
    }
  }
}

void Transaction::commit() {
  if (d_->done) return;
  Folder &f = *d_->f;
  if (f.txDepth != d_->level)
    throw DataError(err::Other, QStringLiteral("Transacciones anidadas terminadas fuera de orden"));
  if (d_->level == 1) {
    if (f.txFailed) {
      rollback();
      throw DataError(err::Other, QStringLiteral("Una transacción interna fue revertida"));
    }
    try {
      if (f.onServer()) ServerCommit(f);
      else f.exec(QStringLiteral("COMMIT"));
    } catch (const DataError &) {
      rollback();
      throw;
    }
    ReleaseHeld(f);
  } else {
    if (f.onServer()) ServerExec(*f.server, QStringLiteral("RELEASE tarsel_%1").arg(d_->level));
    else f.exec(QStringLiteral("RELEASE tarsel_%1").arg(d_->level));
  }
  f.txDepth = d_->level - 1;
  d_->done = true;
}

void Transaction::rollback() {
  if (d_->done) return;
  Folder &f = *d_->f;
  d_->done = true;
  f.txDepth = d_->level - 1;
  // What the rolled-back writes made is gone from the file: the table of row ids and the
  // definitions read inside are looked at afresh.
  f.rowIdsReady = false;
  f.definitions.clear();
  auto quietly = [&](const QString &sql) {
    try {
      if (f.onServer()) ServerExec(*f.server, sql);
      else f.exec(sql);
    } catch (const DataError &e) {
      qWarning("%s", e.what());
    }
  };
  if (d_->level == 1) {
    quietly(QStringLiteral("ROLLBACK"));
    ReleaseHeld(f);
    f.txFailed = false;
  } else {
    quietly(QStringLiteral("ROLLBACK TO tarsel_%1").arg(d_->level));
    quietly(QStringLiteral("RELEASE tarsel_%1").arg(d_->level));
  }
}

bool Transaction::BeginsInTurn(const QString &folder) {
  auto &all = Folders();
  auto it = all.find(FolderKey(folder));
  return it != all.end() && (*it)->onServer();
}

bool Transaction::Active(const QString &folder) {
  auto &all = Folders();
  auto it = all.find(FolderKey(folder));
  return it != all.end() && (*it)->txDepth > 0;
}

}  // namespace plat
