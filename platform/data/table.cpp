#include <QLocale>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/characters.h"
#include "platform/data/internal.h"

namespace plat {

using namespace data;

namespace {

struct Row {
  qint64 id = 0;
  RowValues v;
};

// Field positions by exact name. Every field access names its field, so the lookup is on the
// path of every read and write: a small open table with a cheap hash instead of QHash's
// seeded one, which cost more than the rest of a field assignment.
class FieldNames {
 public:
  void build(const QList<FieldDef> &fields) {
    remembered_.fill(Remembered{});
    names_.clear();
    utf8_.clear();
    size_t n = 16;
    while (n < size_t(fields.size()) * 3) n *= 2;
    slots_.assign(n, -1);
    utf8Slots_.assign(n, -1);
    for (int i = 0; i < fields.size(); ++i) {
      names_.push_back(fields[i].name);
      size_t h = hash(fields[i].name) & (n - 1);
      while (slots_[h] >= 0) {
        if (names_[size_t(slots_[h])] == fields[i].name) break;  // a repeated name: the first counts
        h = (h + 1) & (n - 1);
      }
      if (slots_[h] < 0) slots_[h] = i;
      const QByteArray bytes = fields[i].name.toUtf8();
      utf8_.emplace_back(bytes.constData(), size_t(bytes.size()));
      h = hash(utf8_.back()) & (n - 1);
      while (utf8Slots_[h] >= 0) {
        if (utf8_[size_t(utf8Slots_[h])] == utf8_.back()) break;
        h = (h + 1) & (n - 1);
      }
      if (utf8Slots_[h] < 0) utf8Slots_[h] = i;
    }
  }
  // The program names most fields by a literal: looked up by its bytes, nothing is converted.
  int find(std::string_view utf8) const {
    if (utf8Slots_.empty()) return -1;
    const size_t mask = utf8Slots_.size() - 1;
    for (size_t h = hash(utf8) & mask;; h = (h + 1) & mask) {
      const int p = utf8Slots_[h];
      if (p < 0) return -1;
      if (utf8_[size_t(p)] == utf8) return p;
    }
  }
  // A save names some forty fields of each row it writes, each by a literal: the literal's address
  // leads to its position without hashing its bytes, once the bytes there are the name's.
  int findTerminated(const char *name) const {
    // Literals lie a few bytes apart: the address is spread over the slots by a multiplication.
    Remembered &r = remembered_[size_t((quint64(reinterpret_cast<quintptr>(name)) * 0x9E3779B97F4A7C15ull) >> 56)];
    if (r.name == name && r.position >= 0) {
      const std::string &u = utf8_[size_t(r.position)];
      if (std::strncmp(name, u.data(), u.size()) == 0 && name[u.size()] == '\0') return r.position;
    }
    const int p = find(std::string_view(name));
    if (p >= 0) r = {name, p};
    return p;
  }
  int find(const QString &name) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t h = hash(name) & mask;; h = (h + 1) & mask) {
      const int p = slots_[h];
      if (p < 0) return -1;
      if (names_[size_t(p)] == name) return p;
    }
  }

 private:
  static size_t hash(const QString &s) {
    quint32 h = 2166136261u;
    for (const QChar c : s) h = (h ^ c.unicode()) * 16777619u;
    return h ^ (h >> 15);
  }
  // The length and the first and last few bytes: names of one table differ there, and a
  // collision only costs one more comparison.
  static size_t hash(std::string_view s) {
    quint32 h = 2166136261u ^ quint32(s.size());
    const size_t n = s.size();
    for (size_t i = 0; i < n && i < 4; ++i) h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
    for (size_t i = n > 4 ? std::max<size_t>(4, n - 6) : n; i < n; ++i)
      h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
    return h ^ (h >> 15);
  }
  struct Remembered {
    const char *name = nullptr;
    int position = -1;
  };
  mutable std::array<Remembered, 256> remembered_;  // by the top 8 bits of the spread address
  std::vector<QString> names_;
  std::vector<int> slots_;
  std::vector<std::string> utf8_;
  std::vector<int> utf8Slots_;
};

struct Sql {
  QString text;
  QVariantList binds;
  void add(const QString &cond, const QVariantList &b = {}) {
    if (cond.isEmpty()) return;
    text += text.isEmpty() ? cond : QStringLiteral(" AND ") + cond;
    binds += b;
  }
};

QString FormatFloat(double d) {
  if (d == 0) return QStringLiteral("0");
  QString s = QString::number(d, 'g', 15);
  const int e = s.indexOf(QLatin1Char('e'));
  if (e >= 0) {  // 1e+20 -> 1E20, 1.5e-05 -> 1.5E-5
    QString mant = s.left(e), exp = s.mid(e + 1);
    const bool neg = exp.startsWith(QLatin1Char('-'));
    exp.remove(0, (exp.startsWith(QLatin1Char('-')) || exp.startsWith(QLatin1Char('+'))) ? 1 : 0);
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0'))) exp.remove(0, 1);
    s = mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
  }
  return s;
}

bool ParseFloat(QString s, double *out) {
  s = s.trimmed();
  if (!s.contains(QLatin1Char('.'))) s.replace(QLatin1Char(','), QLatin1Char('.'));
  else s.remove(QLatin1Char(','));
  bool ok = false;
  *out = QLocale::c().toDouble(s, &ok);
  return ok;
}

QDate ParseDate(const QString &text) {
  const QString s = text.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char('T'), 0, 0);
  for (const char *fmt : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd-MM-yyyy", "d/M/yy"}) {
    QDate d = QDate::fromString(s, QLatin1String(fmt));
    if (d.isValid()) {
      if (QLatin1String(fmt) == QLatin1String("d/M/yy") && d.year() < 1950) d = d.addYears(100);
      return d;
    }
  }
  return {};
}

QTime ParseTime(const QString &text) {
  const QString s = text.trimmed();
  for (const char *fmt : {"HH:mm:ss", "H:mm:ss", "HH:mm:ss.zzz", "HH:mm", "H:mm", "h:mm:ss AP", "h:mm AP"}) {
    const QTime t = QTime::fromString(s, QLatin1String(fmt));
    if (t.isValid()) return t;
  }
  return {};
}

QDateTime ParseDateTime(const QString &text) {
  const QString s = text.trimmed();
  QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
  if (dt.isValid()) return dt;
  const QDate d = ParseDate(s);
  if (!d.isValid()) return {};
  const int sp = s.indexOf(QLatin1Char(' '));
  QTime t(0, 0);
  if (sp > 0) {
    t = ParseTime(s.mid(sp + 1));
    if (!t.isValid()) return {};
  }
  return QDateTime(d, t);
}

// The stored forms of dates and times, written by hand: Qt's format strings cost more than the
// rest of a field assignment, and every record written stamps a date.
void PutDigits(char16_t *&p, int value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    p[i] = char16_t(u'0' + value % 10);
    value /= 10;
  }
  p += width;
}

QString StoredDate(const QDate &d, const QTime *t = nullptr) {
  int year = 0, month = 0, day = 0;
  d.getDate(&year, &month, &day);  // one conversion of the day's number, not one per part
  if (year < 1 || year > 9999) {
    const QString date = d.toString(QStringLiteral("yyyy-MM-dd"));
    return t ? date + QLatin1Char(' ') + t->toString(QStringLiteral("HH:mm:ss")) : date;
  }
  QString s(t ? 19 : 10, Qt::Uninitialized);
  char16_t *p = reinterpret_cast<char16_t *>(s.data());
  PutDigits(p, year, 4);
  *p++ = u'-';
  PutDigits(p, month, 2);
  *p++ = u'-';
  PutDigits(p, day, 2);
  if (t) {
    *p++ = u' ';
    PutDigits(p, t->hour(), 2);
    *p++ = u':';
    PutDigits(p, t->minute(), 2);
    *p++ = u':';
    PutDigits(p, t->second(), 2);
  }
  return s;
}

QString StoredTime(const QTime &t) {
  QString s(8, Qt::Uninitialized);
  char16_t *p = reinterpret_cast<char16_t *>(s.data());
  PutDigits(p, t.hour(), 2);
  *p++ = u':';
  PutDigits(p, t.minute(), 2);
  *p++ = u':';
  PutDigits(p, t.second(), 2);
  return s;
}

// The text a field of its size keeps. Sizes count characters, not UTF-16 units: a cut never
// splits a character in two (half of one is stored as "?").
QString FitText(const FieldDef &f, const QString &s, bool refuse) {
  // A text of no more units than the size has no more characters either.
  if (f.size <= 0 || s.size() <= f.size) return s;
  const int length = CharacterCount(s);
  if (length <= f.size) return s;
  if (refuse) throw TextTooLong(f.name, f.size, length);
  return LeftCharacters(s, f.size);
}

[[noreturn]] void BadValue(const FieldDef &f, const QVariant &v) {
  throw DataError(err::Other, QStringLiteral("'%1' no es un valor válido para el campo %2")
                                  .arg(v.toString(), f.name));
}

}  // namespace

namespace data {
// What the database keeps for a value given by the program.
QVariant ToStorage(const FieldDef &f, const QVariant &v, bool refuseLongText) {
  if (!v.isValid() || v.isNull()) return QVariant();
  const int tid = v.typeId();
  const bool isStr = tid == QMetaType::QString;
  if (isStr && v.toString().isEmpty()) return QVariant();
  switch (f.type) {
    case FieldType::String:
    case FieldType::Memo: {
      QString s;
      if (tid == QMetaType::Double || tid == QMetaType::Float) s = FormatFloat(v.toDouble());
      else if (tid == QMetaType::QDate) s = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
      else if (tid == QMetaType::Bool) s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
      else s = v.toString();
      if (f.type == FieldType::String) s = FitText(f, s, refuseLongText);
      if (s.isEmpty()) return QVariant();
      return s;
    }
    case FieldType::Float: {
      double d = 0;
      if (isStr) {
        if (!ParseFloat(v.toString(), &d)) BadValue(f, v);
      } else {
        bool ok = false;
        d = v.toDouble(&ok);
        if (!ok) BadValue(f, v);
      }
      if (!std::isfinite(d)) BadValue(f, v);
      return d;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
      // The sizes of the engine's fields: a short integer of 16 bits, the others of 32. A
      // value outside them is refused, never wrapped or clamped into another number.
      const qint64 lo = f.type == FieldType::SmallInt ? -32768 : -2147483648LL;
      const qint64 hi = f.type == FieldType::SmallInt ? 32767 : 2147483647LL;
      auto fromDouble = [&](double d) {
        if (!std::isfinite(d) || d < double(lo) - 0.5 || d >= double(hi) + 0.5) BadValue(f, v);
        return qint64(std::llround(d));
      };
      qint64 n = 0;
      if (isStr) {
        bool ok = false;
        n = v.toString().trimmed().toLongLong(&ok);
        if (!ok) {
          double d = 0;
          if (!ParseFloat(v.toString(), &d)) BadValue(f, v);
          n = fromDouble(d);
        }
      } else if (tid == QMetaType::Double || tid == QMetaType::Float) {
        n = fromDouble(v.toDouble());
      } else if (tid == QMetaType::ULongLong) {
        const quint64 u = v.toULongLong();
        if (u > quint64(hi)) BadValue(f, v);
        n = qint64(u);
      } else {
        bool ok = false;
        n = v.toLongLong(&ok);
        if (!ok) BadValue(f, v);
      }
      if (n < lo || n > hi) BadValue(f, v);
      return n;
    }
    case FieldType::Boolean: {
      if (isStr) {
        const QChar c = v.toString().trimmed().at(0).toUpper();
        return (c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('S') || c == QLatin1Char('1'))
                   ? 1 : 0;
      }
      return v.toBool() ? 1 : 0;
    }
    case FieldType::Date: {
      QDate d;
      if (tid == QMetaType::QDate) d = v.toDate();
      else if (tid == QMetaType::QDateTime) d = v.toDateTime().date();
      else if (isStr) d = ParseDate(v.toString());
      if (!d.isValid()) BadValue(f, v);
      return StoredDate(d);
    }
    case FieldType::Time: {
      QTime t;
      if (tid == QMetaType::QTime) t = v.toTime();
      else if (tid == QMetaType::QDateTime) t = v.toDateTime().time();
      else if (isStr) t = ParseTime(v.toString());
      if (!t.isValid()) BadValue(f, v);
      return StoredTime(t);
    }
    case FieldType::DateTime: {
      QDateTime dt;
      if (tid == QMetaType::QDateTime) dt = v.toDateTime();
      else if (tid == QMetaType::QDate) dt = QDateTime(v.toDate(), QTime(0, 0));
      else if (isStr) dt = ParseDateTime(v.toString());
      if (!dt.isValid()) BadValue(f, v);
      const QTime t = dt.time();
      return StoredDate(dt.date(), &t);
    }
    case FieldType::Graphic:
    case FieldType::Blob: {
      const QByteArray b = isStr ? v.toString().toUtf8() : v.toByteArray();
      if (b.isEmpty()) return QVariant();
      return b;
    }
  }
  return v;
}
}  // namespace data

namespace {
// The fields named (any case), those of the primary key and an AutoInc one, in the table's order; the indexes
// whose fields all remain.
TableDef Subset(const TableDef &def, const QStringList &names) {
  QSet<QString> keep;
  for (const QString &n : names) keep.insert(n.toLower());
  for (const IndexDef &ix : def.indexes)
    if (ix.options & ixPrimary)
      for (const QString &n : ix.fields) keep.insert(n.toLower());
  TableDef r;
  r.name = def.name;
  // An AutoInc field stays too: on a server it is what identifies the row.
  for (const FieldDef &f : def.fields)
    if (keep.contains(f.name.toLower()) || f.type == FieldType::AutoInc) r.fields.append(f);
  for (const IndexDef &ix : def.indexes)
    if (std::all_of(ix.fields.begin(), ix.fields.end(), [&](const QString &n) { return keep.contains(n.toLower()); }))
      r.indexes.append(ix);
  return r;
}
}  // namespace

// ---------------------------------------------------------------------------------------------

namespace {
// The check of the tables that have none of their own (Table::SetNumberCheckOfEveryTable).
struct EveryTableCheck {
  Table::FieldsOf fields;
  Table::TableNumberCheck check;
};
EveryTableCheck &everyTableCheck() {
  static EveryTableCheck c;
  return c;
}
}  // namespace

struct Table::Impl {
  Table *q;
  QString folderPath, name, index;
  bool exclusive = false;
  bool exclusiveOfOthers = false;
  bool refuseLongTexts = false;
  QStringList subset;
  // The numbers checked at post (setNumberCheck): their names, and their positions once the table
  // is open (resolved at the first post after a change).
  QStringList checkedNames;
  QList<int> checkedPos;
  bool checkedResolved = false;
  Table::NumberCheck numberCheck;

  std::shared_ptr<Folder> f;
  std::unique_ptr<FileLock> tableLock;
  QString sqlTable, qTable, selectList;
  qint64 lockBase = 0;  // the table's part of its record locks' offsets
  QString selectFrom, orderForward, orderBackward;  // built at open / index change
  // The statements every edit and insert runs, kept at hand so that their text is not looked
  // up each time.
  struct Slot {
    QString sql;
    std::weak_ptr<Statement> st;  // the folder owns it; gone when the folder lets it go
  };
  Slot selectById;
  std::unordered_map<std::string, Slot> updates;  // by the fields written (one byte per field)
  std::unordered_map<std::string, Slot> inserts;  // by the fields that hold a value
  // By the number of key values (and, on a server, which of them are null), unrestricted.
  std::unordered_map<quint32, Slot> findByKey;
  QStringList quoted;                                             // field names as SQL names
  TableDef def;
  bool hasAutoInc = false;  // its row id is the AutoInc field, never reused by SQLite itself
  FieldNames byName;
  QHash<QString, int> byLowerName;
  State state = State::Inactive;

  // current index
  int indexPos = -1;
  QList<int> keyPos;
  QStringList keyExpr;   // column with its collation
  QStringList keyParam;  // a bound value as it compares with that column
  bool keyDesc = false;
  // The indexes switched away from since the table was opened, ready to be switched back to
  // without building their statements again (a look-up on the primary key goes there and back).
  struct IndexState {
    QList<int> keyPos;
    QStringList keyExpr, keyParam;
    bool keyDesc = false;
    QString orderForward, orderBackward;
    std::unordered_map<quint32, Slot> findByKey;
  };
  std::unordered_map<int, IndexState> indexStates;
  bool indexResolved = false;
  bool server = false;   // the folder's tables are on a database server
  QString rowIdCol;      // the column that identifies a row

  // The row findKey last found, by its key on its index, and the database's mark right after
  // (findKeyAsOfLastRead keeps it while the mark stays).
  struct KeyRead {
    qint64 id = 0;
    QVariantList key;
    QStringList keyExpr;
    Folder::ReadMark mark;
  };
  std::optional<KeyRead> keyRead;

  // view
  std::vector<Row> buf;
  int cur = -1;
  bool atEof = true, atBof = true;
  int pageSize = 32;

  // editing
  RowValues editRow;
  std::vector<const QVariant *> bound;  // the values of the statement a post runs, where they lie
  std::vector<char> dirty;  // by field: set by the program since the edit or insert began
  bool modified = false;  // set by the program's own assignments (not the detail link fields)
  qint64 editId = 0;
  std::unique_ptr<FileLock> recordLock;
  Row beforeInsert;
  bool hadRecordBeforeInsert = false;

  // restrictions
  bool hasRange = false;
  QVariantList rangeStart, rangeEnd;
  QString filterText;
  bool filterOn = false;
  CompiledFilter compiledFilter;
  QPointer<Table> master;
  QStringList masterFields;
  QVariantList masterValues;
  bool masterEmpty = false;
  QList<QPointer<Table>> details;

  explicit Impl(Table *t) : q(t) {}

  void requireOpen() const {
    if (state == State::Inactive)
      throw DataError(err::NotOpen, QStringLiteral("La tabla %1 no está abierta").arg(name), name);
  }
  bool hasRecord() const { return cur >= 0 && cur < int(buf.size()); }
  const Row &row() const {
    const Row &r = buf[size_t(cur)];
    if (r.id < 0 && pendingId) resolveId(const_cast<Row &>(r));
    return r;
  }
  // A row inserted on a server without waiting has -(its ticket) for an id until the server's
  // answer is read; it then learns its id (0, which no row has, when the insert never came about).
  qint64 tickets = 0, pendingTicket = 0;
  std::shared_ptr<const qint64> pendingId;
  void resolveId(Row &r) const {
    const bool mine = pendingId && -r.id == pendingTicket;
    if (mine && *pendingId == 0 && f->server) ServerSettle(*f->server, name);
    r.id = mine ? *pendingId : 0;
  }

  void resolveIndex(const QString &ixName) {
    int pos = -1;
    for (int i = 0; i < def.indexes.size(); ++i) {
      const IndexDef &ix = def.indexes[i];
      if (ixName.isEmpty() ? (ix.options & ixPrimary) != 0 : ix.name.compare(ixName, Qt::CaseInsensitive) == 0) {
        pos = i;
        break;
      }
    }
    if (pos < 0 && !ixName.isEmpty())
      throw DataError(err::NoSuchIndex, QStringLiteral("La tabla %1 no tiene el índice '%2'").arg(name, ixName),
                      name);
    if (indexResolved && pos == indexPos) return;
    if (indexResolved)
      indexStates[indexPos] = IndexState{std::move(keyPos),        std::move(keyExpr),       std::move(keyParam),
                                         keyDesc,                  std::move(orderForward), std::move(orderBackward),
                                         std::move(findByKey)};
    indexResolved = true;
    indexPos = pos;
    if (auto it = indexStates.find(pos); it != indexStates.end()) {
      IndexState &st = it->second;
      keyPos = std::move(st.keyPos);
      keyExpr = std::move(st.keyExpr);
      keyParam = std::move(st.keyParam);
      keyDesc = st.keyDesc;
      orderForward = std::move(st.orderForward);
      orderBackward = std::move(st.orderBackward);
      findByKey = std::move(st.findByKey);
      indexStates.erase(it);
      return;
    }
    findByKey.clear();
    keyPos.clear();
    keyExpr.clear();
    keyParam.clear();
    keyDesc = false;
    struct Orders {
      Impl *d;
      ~Orders() {
        d->orderForward = QStringLiteral(" ORDER BY ") + d->orderBy(true) + QStringLiteral(" LIMIT ");
        d->orderBackward = QStringLiteral(" ORDER BY ") + d->orderBy(false) + QStringLiteral(" LIMIT ");
      }
    } orders{this};
    if (pos < 0) return;
    const IndexDef &ix = def.indexes[pos];
    keyDesc = ix.options & ixDescending;
    for (const QString &fn : ix.fields) {
      const int p = byLowerName.value(fn.toLower(), -1);
      if (p < 0) throw DataError(err::IndexDamaged, QStringLiteral("Índice dañado en %1").arg(name), name);
      keyPos << p;
      keyExpr << KeyColumn(def.fields[p], ix.options & ixCaseInsensitive, server);
      keyParam << KeyParam(def.fields[p], ix.options & ixCaseInsensitive, server);
    }
  }

  Slot &updateSlot(const std::string &which) {
    auto it = updates.find(which);
    if (it == updates.end()) {
      // On a server each value says its type, as an insert's do: changes of several rows can then
      // go in one statement.
      QStringList sets;
      for (size_t i = 0; i < which.size(); ++i)
        if (which[i])
          sets << quoted[int(i)] + (server ? QStringLiteral(" = CAST(? AS ") + ServerType(def.fields[int(i)].type) +
                                                 QLatin1Char(')')
                                           : QStringLiteral(" = ?"));
      Slot slot;
      slot.sql = QStringLiteral("UPDATE ") + qTable + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                 QStringLiteral(" WHERE ") + rowIdCol +
                 (server ? QStringLiteral(" = CAST(? AS bigint)") : QStringLiteral(" = ?"));
      it = updates.emplace(which, std::move(slot)).first;
    }
    return it->second;
  }

  // The insert of the fields that hold a value (one byte per field), prepared once per set.
  Slot &insertSlot(const std::string &which) {
    auto it = inserts.find(which);
    if (it != inserts.end()) return it->second;
    QStringList cols, values;
    // The embedded database is given the next row id (never one used before); a server draws
    // the AutoInc field's number itself, always, and has each value cast to its column's type.
    if (!server && !hasAutoInc) {
      cols << QStringLiteral("rowid");
      values << NextRowIdExpr(qTable);
    }
    for (size_t i = 0; i < which.size(); ++i) {
      const FieldDef &fd = def.fields[int(i)];
      if (server && fd.type == FieldType::AutoInc) {
        cols << quoted[int(i)];
        values << QStringLiteral("tarsel_autoinc(?, ?, CAST(? AS bigint))");
      } else if (which[i]) {
        cols << quoted[int(i)];
        values << (server ? QStringLiteral("CAST(? AS ") + ServerType(fd.type) + QLatin1Char(')') : QStringLiteral("?"));
      }
    }
    Slot slot;
    slot.sql = QStringLiteral("INSERT INTO ") + qTable +
               (cols.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                               : QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                     values.join(QStringLiteral(", ")) + QLatin1Char(')'));
    if (server) slot.sql += QStringLiteral(" RETURNING ") + rowIdCol;
    return inserts.emplace(which, std::move(slot)).first->second;
  }

  QVariant keyStorage(int i, const QVariant &v) const { return ToStorage(def.fields[keyPos[i]], v); }

  // ---- predicates over the index key (NULL sorts first in ascending order) ----

  // Key column i equal to v (null equals null), with its binds added to b. A server is given
  // the test the value calls for, so that its indexes serve it.
  QString eqText(int i, const QVariant &v, QVariantList &b) const {
    if (!server) {
      b << v;
      return keyExpr[i] + QStringLiteral(" IS ?");
    }
    if (v.isNull()) return keyExpr[i] + QStringLiteral(" IS NULL");
    b << v;
    return keyExpr[i] + QStringLiteral(" = ") + keyParam[i];
  }
  void eq(Sql &s, int i, const QVariant &v) const {
    QVariantList b;
    const QString t = eqText(i, v, b);
    s.add(t, b);
  }

  // Rows strictly after value v in column i, in the given direction.
  void after(Sql &s, int i, const QVariant &v, bool asc) const {
    if (server) {
      if (asc && v.isNull()) {
        s.text += QStringLiteral("(%1 IS NOT NULL)").arg(keyExpr[i]);
      } else if (v.isNull()) {
        s.text += QStringLiteral("(1 = 0)");
      } else {
        s.text += asc ? QStringLiteral("(%1 > %2)").arg(keyExpr[i], keyParam[i])
                      : QStringLiteral("(%1 IS NULL OR %1 < %2)").arg(keyExpr[i], keyParam[i]);
        s.binds << v;
      }
      return;
    }
    if (asc)
      s.text += QStringLiteral("((? IS NULL AND %1 IS NOT NULL) OR %1 > ?)").arg(keyExpr[i]);
    else
      s.text += QStringLiteral("((? IS NOT NULL AND %1 IS NULL) OR %1 < ?)").arg(keyExpr[i]);
    s.binds << v << v;
  }
  bool colAsc(bool forward) const { return keyDesc ? !forward : forward; }

  // Walks read a page at a time: first the rest of the current key's group (the index seeks
  // on the key and the row id), then the rows of the following keys (it seeks on the first key
  // column). Collated row values cannot seek, hence the split. Nulls sort first ascending.
  std::vector<Row> fetchAfter(const Row &r, bool forward, int limit) {
    std::vector<Row> rows;
    // On a unique index a key with no null value is no other row's: its group is the row alone,
    // and the next rows are those of the following keys (a save's delete, a walk's next page).
    if (!uniqueWholeKey(r)) {
      Sql group;
      for (int i = 0; i < keyExpr.size(); ++i) eq(group, i, r.v[keyPos[i]]);
      group.add(rowIdCol + (forward ? QStringLiteral(" > ?") : QStringLiteral(" < ?")), {r.id});
      rows = fetch(group, forward, limit);
    }
    if (keyExpr.isEmpty() || int(rows.size()) >= limit) return rows;

    const bool asc = colAsc(forward);
    Sql p;
    const int n = keyExpr.size();
    for (int i = 0; i < n; ++i) {
      const QVariant v = r.v[keyPos[i]];
      p.text += QLatin1Char('(');
      after(p, i, v, asc);
      if (i < n - 1) p.text += QStringLiteral(" OR (") + eqText(i, v, p.binds) + QStringLiteral(" AND ");
    }
    for (int i = 0; i < n; ++i) p.text += (i < n - 1) ? QStringLiteral("))") : QStringLiteral(")");
    const QVariant v0 = r.v[keyPos[0]];
    auto more = [&](const QString &hint, const QVariantList &hb) {
      Sql w;
      w.add(hint, hb);
      w.add(p.text, p.binds);
      auto extra = fetch(w, forward, limit - int(rows.size()));
      for (auto &x : extra) rows.push_back(std::move(x));
    };
    if (v0.isNull()) {
      more(asc ? QString() : QStringLiteral("%1 IS NULL").arg(keyExpr[0]), {});
    } else if (asc) {
      more(keyExpr[0] + QStringLiteral(" >= ") + keyParam[0], {v0});
    } else {
      more(keyExpr[0] + QStringLiteral(" <= ") + keyParam[0], {v0});
      if (int(rows.size()) < limit) more(QStringLiteral("%1 IS NULL").arg(keyExpr[0]), {});
    }
    return rows;
  }

  bool uniqueWholeKey(const Row &r) const {
    if (indexPos < 0 || keyPos.isEmpty()) return false;
    const IndexDef &ix = def.indexes[indexPos];
    if (!ix.name.isEmpty() && !(ix.options & (ixPrimary | ixUnique))) return false;
    for (int p : keyPos)
      if (r.v[p].isNull()) return false;
    return true;
  }

  // Rows whose first n key columns are >= (forward) or <= (backward) the values.
  Sql keyAtLeast(const QVariantList &vals, bool forward) const {
    Sql s;
    const int n = qMin(int(vals.size()), int(keyExpr.size()));
    if (n == 0) return s;
    QVariantList hb;
    QString hint;  // seek on the first column; the other direction must keep its nulls
    if (colAsc(forward) && !vals[0].isNull()) {
      hint = keyExpr[0] + QStringLiteral(" >= ") + keyParam[0];
      hb << vals[0];
    }
    Sql p;
    for (int i = 0; i < n; ++i) {
      p.text += QLatin1Char('(');
      after(p, i, vals[i], colAsc(forward));
      if (i == n - 1) p.text += QStringLiteral(" OR ") + eqText(i, vals[i], p.binds);
      else p.text += QStringLiteral(" OR (") + eqText(i, vals[i], p.binds) + QStringLiteral(" AND ");
    }
    for (int i = 0; i < n; ++i) p.text += (i == n - 1) ? QStringLiteral(")") : QStringLiteral("))");
    s.add(hint, hb);
    s.add(p.text, p.binds);
    return s;
  }

  Sql keyEquals(const QVariantList &vals) const {
    Sql s;
    for (int i = 0; i < vals.size() && i < keyExpr.size(); ++i) eq(s, i, vals[i]);
    return s;
  }

  QVariantList storageKey(const QVariantList &vals) const {
    if (vals.size() > keyPos.size())
      throw DataError(err::Other, QStringLiteral("Demasiados valores para el índice de %1").arg(name), name);
    QVariantList out;
    for (int i = 0; i < vals.size(); ++i) out << keyStorage(i, vals[i]);
    return out;
  }

  Sql restriction() const {
    Sql s;
    if (masterEmpty) {
      s.add(QStringLiteral("1 = 0"));
      return s;
    }
    if (master) s.add(keyEquals(masterValues).text, keyEquals(masterValues).binds);
    if (hasRange) {
      const Sql lo = keyAtLeast(rangeStart, true), hi = keyAtLeast(rangeEnd, false);
      s.add(lo.text, lo.binds);
      s.add(hi.text, hi.binds);
    }
    if (filterOn && !compiledFilter.sql.isEmpty())
      s.add(QLatin1Char('(') + compiledFilter.sql + QLatin1Char(')'), compiledFilter.binds);
    return s;
  }

  QString orderBy(bool forward) const {
    QStringList parts;
    const bool asc = colAsc(forward);
    for (const QString &e : keyExpr) parts << e + KeyOrder(asc, server);
    parts << rowIdCol + (forward ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    return parts.join(QStringLiteral(", "));
  }

  Run run(const QString &sql, const QVariantList &binds) { return Run(f->prepared(sql), binds, name); }
  std::shared_ptr<Statement> statement(Slot &slot) {
    std::shared_ptr<Statement> st = slot.st.lock();
    if (!st) {
      st = f->prepared(slot.sql);
      slot.st = st;
    }
    return st;
  }
  Run run(Slot &slot, const QVariantList &binds) { return Run(statement(slot), binds, name); }

  std::vector<Row> readRows(Run &&query) {
    std::vector<Row> rows;
    const int n = def.fields.size();
    for (bool more = query.hasRow(); more; more = query.next()) {
      rows.push_back(Row{query->integer(0), query->row(1, n)});
    }
    return rows;
  }

  // Statements are built by plain concatenation: names may hold "%", which arg() would take
  // for a place marker.
  std::vector<Row> fetch(const Sql &extra, bool forward, int limit) {
    Sql w = restriction();
    w.add(extra.text, extra.binds);
    QString sql = selectFrom;
    if (!w.text.isEmpty()) sql += QStringLiteral(" WHERE ") + w.text;
    sql += forward ? orderForward : orderBackward;
    sql += QString::number(limit);
    return readRows(run(sql, w.binds));
  }

  bool unrestricted() const {
    return !masterEmpty && !master && !hasRange && !(filterOn && !compiledFilter.sql.isEmpty());
  }

  // The first row with the key: the statement of a plain look-up is kept at hand.
  std::vector<Row> findFirst(const QVariantList &key) {
    QVariantList binds;
    if (Slot *slot = keySlot(key, &binds)) return readRows(run(*slot, binds));
    return fetch(keyEquals(key), true, 1);
  }

  // The statement kept for a plain look-up of `key` (storage values) on the current index, and its
  // values; null for a look-up that is not a plain one.
  Slot *keySlot(const QVariantList &key, QVariantList *binds) {
    if (!unrestricted() || key.isEmpty() || key.size() > 24) return nullptr;
    const Sql where = keyEquals(key);
    // A server's statement depends on which values are null as well.
    quint32 which = quint32(key.size());
    if (server)
      for (int i = 0; i < key.size(); ++i)
        if (key[i].isNull()) which |= 1u << (i + 8);
    Slot &slot = findByKey[which];
    // On a server the row comes with the snapshot it was read under (after its fields: a row's
    // reading never reaches it), which is what findKeyAsOfLastRead keeps it by.
    if (slot.sql.isEmpty())
      slot.sql = (server ? QStringLiteral("SELECT ") + selectList + QStringLiteral(", ") +
                               QLatin1String(kServerReadSnapshot) + QStringLiteral(" FROM ") + qTable
                         : selectFrom) +
                 QStringLiteral(" WHERE ") + where.text + orderForward + QStringLiteral("1");
    *binds = where.binds;
    return &slot;
  }

  bool readById(qint64 id, Row *out) {
    auto rows = readRows(run(selectById, {id}));
    if (rows.empty()) return false;
    *out = std::move(rows.front());
    return true;
  }

  void setSingle(Row r) {
    buf.clear();
    buf.push_back(std::move(r));
    cur = 0;
    atEof = atBof = false;
    pageSize = 32;
  }

  void setEmpty() {
    buf.clear();
    cur = -1;
    atEof = atBof = true;
  }

  void scrolled() {
    emit q->afterScroll();
    for (const auto &d : std::as_const(details))
      if (d) d->d_->syncMaster();
  }

  void syncMaster() {
    masterValues.clear();
    masterEmpty = false;
    if (!master) return;
    Impl &m = *master->d_;
    if (m.state == State::Inactive || (!m.hasRecord() && m.state != State::Insert)) {
      masterEmpty = true;
    } else {
      for (int i = 0; i < masterFields.size(); ++i) {
        const int mp = m.fieldPos(masterFields[i]);
        if (mp < 0) throw DataError(err::NoSuchField, QStringLiteral("Campo desconocido: %1").arg(masterFields[i]));
        const QVariant v = m.value(mp);
        masterValues << (i < keyPos.size() ? keyStorage(i, v) : v);
      }
    }
    if (state != State::Inactive) {
      browseMode();
      first();
    }
  }

  int fieldPos(const QString &n) const {
    const int p = byName.find(n);
    if (p >= 0) return p;
    return byLowerName.value(n.toLower(), -1);
  }

  QVariant value(int pos) const {
    if (state == State::Edit || state == State::Insert) return editRow[pos];
    if (!hasRecord()) return QVariant();
    return row().v[pos];
  }

  // ---- moves ----

  // Leaving edit or insert state by moving: a record the program changed is posted, one it
  // did not touch is dropped (an appended blank row does not stay behind).
  void browseMode() {
    requireOpen();
    if (state == State::Edit || state == State::Insert) {
      if (modified) post();
      else cancel();
    }
  }

  void first() {
    browseMode();
    auto rows = fetch({}, true, 32);
    if (rows.empty()) {
      setEmpty();
    } else {
      buf = std::move(rows);
      cur = 0;
      atBof = true;
      atEof = false;
    }
    pageSize = 32;
    scrolled();
  }

  void last() {
    browseMode();
    auto rows = fetch({}, false, 32);
    if (rows.empty()) {
      setEmpty();
    } else {
      std::reverse(rows.begin(), rows.end());
      buf = std::move(rows);
      cur = int(buf.size()) - 1;
      atEof = true;
      atBof = false;
    }
    pageSize = 32;
    scrolled();
  }

  bool step(bool forward) {
    browseMode();
    if (!hasRecord()) {
      atEof = atBof = true;
      return false;
    }
    if (forward) atBof = false;
    else atEof = false;
    const int nextIdx = cur + (forward ? 1 : -1);
    if (nextIdx >= 0 && nextIdx < int(buf.size())) {
      cur = nextIdx;
      scrolled();
      return true;
    }
    pageSize = qMin(pageSize * 2, 512);
    auto rows = fetchAfter(row(), forward, pageSize);
    if (rows.empty()) {
      if (forward) atEof = true;
      else atBof = true;
      return false;
    }
    if (!forward) std::reverse(rows.begin(), rows.end());
    buf = std::move(rows);
    cur = forward ? 0 : int(buf.size()) - 1;
    scrolled();
    return true;
  }

  // ---- editing ----

  // A server reads the row in the same exchange as the lock's request (readById right after).
  void readAfterLock(qint64 id, qint64 off) {
    if (server) f->readAfterLock(statement(selectById), {id}, off);
  }

  void lockCurrent(bool thenRead = false) {
    const qint64 off = RecordLockOffset(lockBase, row().id);
    std::unique_ptr<FileLock> lock = f->takeHeld(off);
    if (!lock && thenRead) readAfterLock(row().id, off);
    if (!lock) lock = f->recordLock(off);
    if (!lock)
      throw DataError(err::RecordLocked, QStringLiteral("Registro bloqueado por otro usuario (%1)").arg(name), name);
    recordLock = std::move(lock);
  }

  void dropLock() { f->releaseOrHold(std::move(recordLock)); }

  // Where a primary key's row was found; only whole keys on the primary index, unrestricted.
  bool keyHint(const QVariantList &key, QString *hint) const {
    if (!index.isEmpty() || key.isEmpty() || key.size() != keyPos.size() || !unrestricted()) return false;
    // Written into one text of its own: a save looks up a hint for every product it edits.
    QString h;
    h.reserve(sqlTable.size() + 24 * key.size());
    h += sqlTable;
    for (const QVariant &v : key) {
      h += QChar(0x1f);
      if (v.isNull()) h += QChar(0x1e);
      else if (v.typeId() == QMetaType::QString) h += *static_cast<const QString *>(v.constData());
      else h += v.toString();
    }
    *hint = std::move(h);
    return true;
  }

  void rememberId(const QVariantList &key, qint64 id) {
    QString hint;
    if (!keyHint(key, &hint)) return;
    if (f->keyIds.size() >= 50000) f->keyIds.clear();
    f->keyIds.insert(hint, id);
  }

  // The rows of these primary keys found before by this process, to be locked ahead.
  void rowsAhead(const QList<QVariantList> &keys, std::vector<ServerLocks::AheadRow> *rows) {
    auto *read = static_cast<ServerStatement *>(statement(selectById).get());
    for (const QVariantList &values : keys) {
      QString hint;
      if (!keyHint(storageKey(values), &hint)) continue;
      const auto it = f->keyIds.constFind(hint);
      if (it != f->keyIds.cend()) rows->push_back({RecordLockOffset(lockBase, *it), *it, read, name, false, true, {}});
    }
  }

  // Locks the row `id`, then reads it: when it still holds `key` it is the current record, in
  // edit. False (nothing held, nothing moved) when the row is gone or holds another key.
  bool editById(qint64 id, const QVariantList &key) {
    const qint64 off = RecordLockOffset(lockBase, id);
    std::unique_ptr<FileLock> lock = f->takeHeld(off);
    if (!lock) {
      readAfterLock(id, off);
      lock = f->recordLock(off);
    }
    if (!lock)
      throw DataError(err::RecordLocked, QStringLiteral("Registro bloqueado por otro usuario (%1)").arg(name), name);
    Row fresh;
    bool same = false;
    try {
      same = readById(id, &fresh);
      for (int i = 0; same && i < key.size(); ++i) same = fresh.v[keyPos[i]] == key[i];
      if (same) {
        setSingle(fresh);
        scrolled();
      }
    } catch (...) {
      f->releaseOrHold(std::move(lock));
      throw;
    }
    if (!same) {
      f->releaseOrHold(std::move(lock));
      return false;
    }
    recordLock = std::move(lock);
    editRow = fresh.v;
    dirty.assign(size_t(def.fields.size()), 0);
    modified = false;
    editId = fresh.id;
    state = State::Edit;
    return true;
  }

  void edit() {
    requireOpen();
    if (state == State::Edit || state == State::Insert) return;
    if (!hasRecord()) {
      startInsert();
      return;
    }
    lockCurrent(true);
    Row fresh;
    bool found = false;
    try {
      found = readById(row().id, &fresh);
    } catch (...) {
      dropLock();
      throw;
    }
    if (!found) {
      dropLock();
      throw DataError(err::RecordDeleted, QStringLiteral("El registro fue eliminado por otro usuario"), name);
    }
    buf[size_t(cur)] = fresh;
    editRow = fresh.v;
    dirty.assign(size_t(def.fields.size()), 0);
    modified = false;
    editId = fresh.id;
    state = State::Edit;
  }

  void startInsert() {
    browseMode();
    hadRecordBeforeInsert = hasRecord();
    if (hadRecordBeforeInsert) beforeInsert = buf[size_t(cur)];  // as it is: its id may still be on its way
    editRow = RowValues(int(def.fields.size()));
    dirty.assign(size_t(def.fields.size()), 0);
    modified = false;
    editId = 0;
    state = State::Insert;
    if (master && !masterEmpty) {
      for (int i = 0; i < masterValues.size() && i < keyPos.size(); ++i) {
        editRow.set(keyPos[i], masterValues[i]);
        dirty[size_t(keyPos[i])] = 1;
      }
    }
  }

  // Each checked number the post writes (all those a new record holds, those an edit changed) is
  // what the check answers for it, the table's own or else the process's; a check that raises
  // leaves the record being edited.
  void checkNumbers() {
    const EveryTableCheck &todas = everyTableCheck();
    if (!numberCheck && !todas.check) return;
    if (!checkedResolved) {
      checkedPos.clear();
      const QStringList names = numberCheck ? checkedNames : todas.fields(name);
      for (const QString &n : names) {
        const int p = fieldPos(n);
        if (p >= 0 && def.fields[p].type == FieldType::Float) checkedPos << p;
      }
      checkedResolved = true;
    }
    for (int p : std::as_const(checkedPos)) {
      const QVariant &v = editRow[p];
      if (!v.isValid() || v.isNull() || (state == State::Edit && !dirty[size_t(p)])) continue;
      const double x = v.toDouble();
      const double y = numberCheck ? numberCheck(def.fields[p].name, x) : todas.check(name, def.fields[p].name, x);
      if (y != x || std::signbit(y) != std::signbit(x)) editRow.set(p, y);
    }
  }

  void post() {
    requireOpen();
    if (state != State::Edit && state != State::Insert) return;
    // The lock went with a lost server session: another station may have written the record since.
    if (state == State::Edit && recordLock && recordLock->lost())
      throw DataError(err::ServerUnreachable,
                      QStringLiteral("Se perdió la conexión con el servidor de datos mientras se editaba el registro "
                                     "(%1)")
                          .arg(name),
                      name);
    checkNumbers();
    qint64 id = editId;
    std::shared_ptr<const qint64> pending;
    if (state == State::Insert) {
      // Only the fields that hold a value are given: a row of a document's lines leaves most of
      // its fields empty, and an omitted field is null as a bound null would be.
      if (server) {
        QVariantList binds;
        binds.reserve(def.fields.size() + 1);
        std::string which(size_t(def.fields.size()), '\0');
        for (int i = 0; i < def.fields.size(); ++i) {
          const QVariant &v = editRow[i];
          if (def.fields[i].type == FieldType::AutoInc) {
            binds << sqlTable << def.fields[i].name << v;
          } else if (v.isValid()) {
            which[size_t(i)] = 1;
            binds << v;
          }
        }
        Slot &slot = insertSlot(which);
        // Inside a server's transaction the insert does not wait for its row id (row() does).
        pending = !hasAutoInc ? statement(slot)->sendInsert(binds, name) : nullptr;
        if (pending) {
          id = -++tickets;
        } else {
          run(slot, binds);
          id = f->lastInsertId();
        }
      } else {
        id = insertEmbedded();
      }
    } else {
      update(id);
    }
    dropLock();
    state = State::Browse;
    // The written row is what the buffer holds (the edit re-read it under the lock); only an
    // AutoInc field learns its number from the insert.
    Row fresh{id, editRow};
    for (int i = 0; i < def.fields.size(); ++i)
      if (def.fields[i].type == FieldType::AutoInc && fresh.v[i].isNull()) fresh.v.set(i, id);
    setSingle(std::move(fresh));
    if (pending) {
      pendingTicket = -id;
      pendingId = std::move(pending);
    }
    scrolled();
  }

  // The new record into the embedded database; answers its row id.
  qint64 insertEmbedded() {
    std::vector<const QVariant *> &binds = bound;
    binds.clear();
    QVariant table;
    if (!hasAutoInc) {
      EnsureRowIdTable(*f);
      table = sqlTable;
      binds.push_back(&table);
    }
    std::string which(size_t(def.fields.size()), '\0');
    for (int i = 0; i < def.fields.size(); ++i) {
      // What a field stores when it holds nothing is an empty QVariant (a null one bound
      // would be null all the same).
      const QVariant &v = editRow[i];
      if (!v.isValid()) continue;
      which[size_t(i)] = 1;
      binds.push_back(&v);
    }
    Run(statement(insertSlot(which)), name, binds);
    return f->lastInsertId();
  }

  // The edited record's changed fields written to its row `id`.
  void update(qint64 id) {
    std::vector<const QVariant *> &binds = bound;
    binds.clear();
    std::string which(size_t(def.fields.size()), '\0');
    for (int i = 0; i < def.fields.size(); ++i) {
      if (!dirty[size_t(i)]) continue;
      which[size_t(i)] = 1;
      binds.push_back(&editRow[i]);
    }
    if (binds.empty()) return;
    const QVariant rowId(id);
    binds.push_back(&rowId);
    std::shared_ptr<Statement> st = statement(updateSlot(which));
    // Inside a server's transaction the row's absence is told by the commit at the latest.
    if (server) {
      QVariantList values;
      values.reserve(qsizetype(binds.size()));
      for (const QVariant *v : binds) values << *v;
      if (st->send(values, name, true)) return;
    }
    Run(st, name, binds);
    if (f->changes() == 0)
      throw DataError(err::RecordDeleted, QStringLiteral("El registro fue eliminado por otro usuario"), name);
  }

  void cancel() {
    if (state == State::Edit) {
      dropLock();
      state = State::Browse;
    } else if (state == State::Insert) {
      state = State::Browse;
      if (hadRecordBeforeInsert) setSingle(beforeInsert);
      else setEmpty();
      scrolled();
    }
  }

  void deleteRecord() {
    browseMode();
    if (!hasRecord()) throw DataError(err::NoRecord, QStringLiteral("No hay registro actual en %1").arg(name), name);
    lockCurrent();
    const Row gone = row();
    int deleted = 0;
    try {
      // The mark is written first: were the program stopped between the two, the id would
      // only stay unused.
      if (!hasAutoInc) KeepHighestRowId(*f, sqlTable, gone.id);
      deleted = f->exec(QStringLiteral("DELETE FROM ") + qTable + QStringLiteral(" WHERE ") + rowIdCol +
                            QStringLiteral(" = ?"),
                        {gone.id}, name);
    } catch (...) {
      dropLock();
      throw;
    }
    dropLock();
    if (deleted == 0)
      throw DataError(err::RecordDeleted, QStringLiteral("El registro fue eliminado por otro usuario"), name);
    // The cursor needs only the record after the gone one: a save deletes rows one by one, and
    // the rows beyond come when the cursor moves on.
    auto rows = fetchAfter(gone, true, 1);
    if (!rows.empty()) {
      buf = std::move(rows);
      cur = 0;
      atEof = atBof = false;
    } else {
      rows = fetchAfter(gone, false, 1);
      if (rows.empty()) {
        setEmpty();
      } else {
        std::reverse(rows.begin(), rows.end());
        buf = std::move(rows);
        cur = int(buf.size()) - 1;
        atEof = true;
        atBof = false;
      }
    }
    scrolled();
  }

  void setField(int pos, const QVariant &v) {
    requireOpen();
    requireEditing();
    editRow.set(pos, ToStorage(def.fields[pos], v, refuseLongTexts));
    dirty[size_t(pos)] = 1;
    modified = true;
  }
  // A value already in the form the field stores.
  void setStored(int pos, QVariant &&v) {
    requireOpen();
    requireEditing();
    editRow.set(pos, std::move(v));
    dirty[size_t(pos)] = 1;
    modified = true;
  }
  void requireEditing() const {
    if (state != State::Edit && state != State::Insert)
      throw DataError(err::NotEditing, QStringLiteral("La tabla %1 no está en modo de edición").arg(name), name);
  }

  void closeTable() {
    if (state == State::Inactive) return;
    if (state == State::Edit || state == State::Insert) cancel();
    dropLock();
    tableLock.reset();
    setEmpty();
    keyRead.reset();
    state = State::Inactive;
    f.reset();
  }
};

// ---------------------------------------------------------------------------------------------

Table::Table(QObject *parent) : QObject(parent), d_(std::make_unique<Impl>(this)) {}

Table::Table(const QString &folder, const QString &name, const QString &index, QObject *parent)
    : Table(parent) {
  d_->folderPath = folder;
  d_->name = name;
  d_->index = index;
}

Table::~Table() {
  try {
    close();
  } catch (...) {
    qWarning("No se pudo cerrar la tabla %s", qPrintable(d_->name));  // a destructor cannot raise
  }
  for (const auto &det : std::as_const(d_->details))
    if (det && det->d_->master == this) det->d_->master = nullptr;
  if (d_->master) d_->master->d_->details.removeAll(this);
}

void Table::setFolder(const QString &folder) {
  if (isOpen()) throw DataError(err::Other, QStringLiteral("No se puede cambiar la carpeta de una tabla abierta"));
  d_->folderPath = folder;
}
QString Table::folder() const { return d_->folderPath; }
void Table::setTableName(const QString &name) {
  if (isOpen()) throw DataError(err::Other, QStringLiteral("No se puede cambiar el nombre de una tabla abierta"));
  d_->name = name;
}
QString Table::tableName() const { return d_->name; }

void Table::setIndexName(const QString &name) {
  if (!isOpen()) {
    d_->index = name;
    return;
  }
  d_->browseMode();
  d_->resolveIndex(name);
  d_->index = name;
  if (d_->hasRecord()) {
    Row r = d_->row();
    d_->setSingle(std::move(r));
  }
  if (d_->master) d_->syncMaster();
}
QString Table::indexName() const { return d_->index; }
void Table::setExclusive(bool exclusive) { d_->exclusive = exclusive; }
void Table::setExclusiveOfOthers(bool on) { d_->exclusiveOfOthers = on; }
void Table::setFieldSubset(const QStringList &names) { d_->subset = names; }
bool Table::exclusive() const { return d_->exclusive; }
void Table::setRefuseLongTexts(bool on) { d_->refuseLongTexts = on; }
bool Table::refusesLongTexts() const { return d_->refuseLongTexts; }
void Table::setNumberCheck(const QStringList &fields, NumberCheck check) {
  d_->checkedNames = fields;
  d_->numberCheck = fields.isEmpty() ? NumberCheck() : std::move(check);
  d_->checkedResolved = false;
}
bool Table::hasNumberCheck() const { return bool(d_->numberCheck); }
void Table::SetNumberCheckOfEveryTable(FieldsOf fields, TableNumberCheck check) {
  everyTableCheck() = fields && check ? EveryTableCheck{std::move(fields), std::move(check)} : EveryTableCheck{};
}

void Table::open() {
  if (isOpen()) return;
  Impl &d = *d_;
  d.checkedResolved = false;
  d.sqlTable = SqlTableName(d.name);
  d.lockBase = RecordLockBase(d.sqlTable);
  auto folder = AcquireFolder(d.folderPath, false);
  auto lock = folder->tableLock(TableLockOffset(d.sqlTable), d.exclusiveOfOthers ? TableHold::OfOthers
                                                             : d.exclusive           ? TableHold::Exclusive
                                                                                     : TableHold::Shared);
  if (!lock)
    throw DataError(err::TableInUse,
                    QStringLiteral("La tabla %1 está abierta en forma exclusiva por otro usuario").arg(d.name), d.name);
  TableDef def = ReadDefinition(*folder, d.sqlTable);
  if (!d.subset.isEmpty()) def = Subset(def, d.subset);
  d.def = def;
  d.hasAutoInc = std::any_of(def.fields.begin(), def.fields.end(),
                             [](const FieldDef &fd) { return fd.type == FieldType::AutoInc; });
  d.byName.build(def.fields);
  d.byLowerName.clear();
  d.server = folder->onServer();
  d.rowIdCol = QStringLiteral("rowid");
  // On a server the AutoInc field is the row id itself, as the embedded database makes it.
  if (d.server)
    for (const FieldDef &fd : def.fields)
      if (fd.type == FieldType::AutoInc) d.rowIdCol = QuoteIdent(fd.name);
  QStringList cols{d.rowIdCol};
  for (int i = 0; i < def.fields.size(); ++i) {
    d.byLowerName.insert(def.fields[i].name.toLower(), i);
    cols << QuoteIdent(def.fields[i].name);
  }
  d.indexStates.clear();
  d.indexResolved = false;
  d.resolveIndex(d.index);
  d.quoted = cols.mid(1);
  d.selectList = cols.join(QStringLiteral(", "));
  d.qTable = QuoteIdent(d.sqlTable);
  d.selectFrom = QStringLiteral("SELECT ") + d.selectList + QStringLiteral(" FROM ") + d.qTable;
  d.selectById = {d.selectFrom + QStringLiteral(" WHERE ") + d.rowIdCol + QStringLiteral(" = ?"), {}};
  d.updates.clear();
  d.inserts.clear();
  d.f = folder;
  d.tableLock = std::move(lock);
  if (d.filterOn && !d.filterText.isEmpty()) d.compiledFilter = CompileFilter(d.filterText, d.def, d.server);
  d.state = State::Browse;
  try {
    if (d.master) d.syncMaster();
    else d.first();
  } catch (...) {
    d.closeTable();
    throw;
  }
}

void Table::close() { d_->closeTable(); }
bool Table::isOpen() const { return d_->state != State::Inactive; }
Table::State Table::state() const { return d_->state; }

const TableDef &Table::definition() const {
  d_->requireOpen();
  return d_->def;
}
int Table::fieldCount() const { return d_->def.fields.size(); }
int Table::fieldIndex(const QString &name) const { return d_->fieldPos(name); }

Field Table::field(const QString &name) {
  d_->requireOpen();
  const int p = d_->fieldPos(name);
  if (p < 0)
    throw DataError(err::NoSuchField, QStringLiteral("La tabla %1 no tiene el campo '%2'").arg(d_->name, name),
                    d_->name);
  return Field(this, p);
}

int Table::fieldIndexUtf8(std::string_view name) const { return d_->byName.find(name); }
int Table::fieldIndexUtf8(const char *name) const { return d_->byName.findTerminated(name); }

Field Table::field(int position) {
  d_->requireOpen();
  if (position < 0 || position >= d_->def.fields.size())
    throw DataError(err::NoSuchField, QStringLiteral("La tabla %1 no tiene el campo %2").arg(d_->name, QString::number(position)),
                    d_->name);
  return Field(this, position);
}

QStringList Table::indexNames() const {
  QStringList out;
  for (const IndexDef &ix : d_->def.indexes) out << ix.name;
  return out;
}

IndexDef Table::currentIndex() const {
  return d_->indexPos >= 0 ? d_->def.indexes[d_->indexPos] : IndexDef{};
}

void Table::first() { d_->first(); }
void Table::last() { d_->last(); }
void Table::next() { d_->step(true); }
void Table::prior() { d_->step(false); }
int Table::moveBy(int rows) {
  int moved = 0;
  while (rows > 0 && d_->step(true)) --rows, ++moved;
  while (rows < 0 && d_->step(false)) ++rows, --moved;
  return moved;
}
bool Table::eof() const { return d_->atEof; }
bool Table::bof() const { return d_->atBof; }

bool Table::isEmpty() {
  d_->requireOpen();
  if (d_->state == State::Insert) return false;
  if (d_->hasRecord()) return false;
  return d_->fetch({}, true, 1).empty();
}

QList<bool> Table::AreEmpty(const QList<Table *> &tables) {
  QList<bool> empty;
  if (tables.isEmpty()) return empty;
  // One exchange for all of them: on a server each statement would be a round trip of its own.
  QStringList parts;
  QVariantList binds;
  for (Table *t : tables) {
    t->d_->requireOpen();
    if (t->d_->f != tables.front()->d_->f)
      throw DataError(err::Other, QStringLiteral("Tablas de carpetas distintas"), t->d_->name);
    const Sql w = t->d_->restriction();
    // A number, read alike from either engine (a server's own truth value would come as a letter).
    parts << QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM ") + t->d_->qTable +
                 (w.text.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w.text) +
                 QStringLiteral(") THEN 0 ELSE 1 END");
    binds += w.binds;
  }
  Run query = tables.front()->d_->run(QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")), binds);
  for (int i = 0; i < tables.size(); ++i) empty << (query.hasRow() && query->integer(i) != 0);
  return empty;
}

int Table::recordCount() {
  d_->requireOpen();
  const Sql w = d_->restriction();
  const QString sql = QStringLiteral("SELECT count(*) FROM %1%2")
                          .arg(d_->qTable, w.text.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w.text);
  Run query = d_->run(sql, w.binds);
  return query.hasRow() ? int(query->integer(0)) : 0;
}

Bookmark Table::bookmark() const {
  if (d_->state == State::Inactive || !d_->hasRecord()) return {};
  return Bookmark{d_->row().id};
}

bool Table::gotoBookmark(const Bookmark &b) {
  d_->browseMode();
  if (!b.valid()) return false;
  Row r;
  if (!d_->readById(b.row, &r)) return false;
  d_->setSingle(std::move(r));
  d_->scrolled();
  return true;
}

void Table::refresh() {
  d_->browseMode();
  if (!d_->hasRecord()) {
    d_->first();
    return;
  }
  Row r;
  const Row old = d_->row();
  if (d_->readById(old.id, &r)) {
    d_->setSingle(std::move(r));
    d_->scrolled();
    return;
  }
  auto rows = d_->fetchAfter(old, true, 32);
  if (rows.empty()) {
    d_->last();
    return;
  }
  d_->setSingle(std::move(rows.front()));
  d_->scrolled();
}

bool Table::findKey(const QVariantList &values) {
  d_->browseMode();
  if (d_->keyExpr.isEmpty())
    throw DataError(err::NoSuchIndex, QStringLiteral("La tabla %1 no tiene índice activo").arg(d_->name), d_->name);
  const QVariantList key = d_->storageKey(values);
  auto rows = d_->findFirst(key);
  d_->keyRead.reset();
  if (rows.empty()) return false;
  d_->rememberId(key, rows.front().id);
  if (const std::optional<Folder::ReadMark> mark = d_->f->readMark())
    d_->keyRead = Impl::KeyRead{rows.front().id, key, d_->keyExpr, *mark};
  d_->setSingle(std::move(rows.front()));
  d_->scrolled();
  return true;
}

bool Table::findKeyAsOfLastRead(const QVariantList &values) {
  Impl &d = *d_;
  // Only a row findKey found by this very key on this index, still the current one, unchanged by
  // any edit since (an edit posted changes the mark) and with no range or filter put on since.
  if (d.keyRead && d.state == State::Browse && d.hasRecord() && d.row().id == d.keyRead->id &&
      d.keyRead->keyExpr == d.keyExpr && d.unrestricted() && d.keyRead->key == d.storageKey(values)) {
    const std::optional<Folder::ReadMark> mark = d.f->readMark();
    if (mark && *mark == d.keyRead->mark) return true;
  }
  return findKey(values);
}

bool Table::editKey(const QVariantList &values) {
  d_->browseMode();
  if (d_->keyExpr.isEmpty())
    throw DataError(err::NoSuchIndex, QStringLiteral("La tabla %1 no tiene índice activo").arg(d_->name), d_->name);
  const QVariantList key = d_->storageKey(values);
  QString hint;
  if (d_->keyHint(key, &hint)) {
    const auto it = d_->f->keyIds.constFind(hint);
    if (it != d_->f->keyIds.cend()) {
      if (d_->editById(*it, key)) return true;
      d_->f->keyIds.remove(hint);
    }
  }
  if (!findKey(values)) return false;
  d_->edit();
  return true;
}

void Table::lockKeysAhead(const QList<QVariantList> &keys) {
  Impl &d = *d_;
  if (!d.server || !d.f->serverLocks || d.f->txDepth == 0 || d.keyExpr.isEmpty()) return;
  std::vector<ServerLocks::AheadRow> rows;
  d.rowsAhead(keys, &rows);
  if (rows.empty()) return;
  // Kept for the transaction, where editKey takes each back.
  for (auto &lock : d.f->serverLocks->lockAhead(rows)) d.f->heldUntilCommit.push_back(std::move(lock));
}

bool Table::LockAhead(const QList<RowsAhead> &rows, int waitMs) {
  std::shared_ptr<Folder> f;
  std::vector<ServerLocks::AheadRow> asked;
  for (const RowsAhead &r : rows) {
    if (!r.table || !r.table->isOpen()) continue;
    Impl &d = *r.table->d_;
    if (!d.server || !d.f->serverLocks || d.f->txDepth == 0 || (f && f != d.f)) return false;
    f = d.f;
    if (r.current) {
      if (!d.hasRecord() || d.state != State::Browse) return false;
      asked.push_back({RecordLockOffset(d.lockBase, d.row().id), d.row().id,
                       static_cast<ServerStatement *>(d.statement(d.selectById).get()), d.name, true, true, {}});
    }
    if (d.keyExpr.isEmpty()) continue;
    if (r.lock) {
      d.rowsAhead(r.keys, &asked);
      continue;
    }
    // Only read: as the primary key's look-up will read them.
    if (!d.index.isEmpty()) continue;
    for (const QVariantList &values : r.keys) {
      QVariantList binds;
      if (Impl::Slot *slot = d.keySlot(d.storageKey(values), &binds))
        asked.push_back({0, -1, static_cast<ServerStatement *>(d.statement(*slot).get()), d.name, false, false, binds});
    }
  }
  if (!f) return false;
  const size_t waited = size_t(std::count_if(asked.begin(), asked.end(), [](const auto &a) { return a.waited; }));
  std::vector<std::unique_ptr<FileLock>> locks = f->serverLocks->lockAhead(asked, waitMs);
  // Answered when every row waited for is held, this process's own locks included.
  size_t held = 0;
  for (const auto &a : asked)
    if (a.waited && std::any_of(locks.begin(), locks.end(), [&](const auto &l) { return l->offset() == a.offset; }))
      ++held;
  for (auto &lock : locks) f->heldUntilCommit.push_back(std::move(lock));
  return held == waited;
}

void Table::findNearest(const QVariantList &values) {
  d_->browseMode();
  if (d_->keyExpr.isEmpty())
    throw DataError(err::NoSuchIndex, QStringLiteral("La tabla %1 no tiene índice activo").arg(d_->name), d_->name);
  const QVariantList key = d_->storageKey(values);
  auto rows = d_->fetch(d_->keyAtLeast(key, true), true, 32);
  if (rows.empty()) {
    d_->last();
    return;
  }
  d_->buf = std::move(rows);
  d_->cur = 0;
  d_->atBof = d_->atEof = false;
  d_->scrolled();
}

void Table::setRange(const QVariantList &start, const QVariantList &end) {
  d_->browseMode();
  d_->rangeStart = d_->storageKey(start);
  d_->rangeEnd = d_->storageKey(end);
  d_->hasRange = true;
  d_->first();
}

void Table::cancelRange() {
  if (!d_->hasRange) return;
  d_->hasRange = false;
  if (isOpen()) d_->first();
}

void Table::setFilter(const QString &expression) {
  if (isOpen()) {
    d_->browseMode();
    CompiledFilter c = CompileFilter(expression, d_->def, d_->server);
    d_->filterText = expression;
    d_->compiledFilter = c;
    if (d_->filterOn) d_->first();
  } else {
    d_->filterText = expression;
  }
}
QString Table::filter() const { return d_->filterText; }

void Table::setFiltered(bool on) {
  if (d_->filterOn == on) return;
  if (isOpen()) {
    d_->browseMode();
    if (on) d_->compiledFilter = CompileFilter(d_->filterText, d_->def, d_->server);
    d_->filterOn = on;
    try {
      d_->first();
    } catch (const DataError &) {
      // A filter whose first read failed (the server gone) is not left on: the table is as it
      // was, and a caller that puts its filter back finds none in the way.
      if (on) d_->filterOn = false;
      throw;
    }
  } else {
    d_->filterOn = on;
  }
}
bool Table::filtered() const { return d_->filterOn; }

void Table::setMaster(Table *master, const QStringList &masterFields) {
  if (d_->master) d_->master->d_->details.removeAll(this);
  d_->master = master;
  d_->masterFields = master ? masterFields : QStringList();
  if (master) master->d_->details.append(this);
  if (isOpen()) {
    if (master) {
      d_->syncMaster();
    } else {
      d_->masterEmpty = false;
      d_->masterValues.clear();
      d_->first();
    }
  }
}

void Table::edit() { d_->edit(); }

std::optional<Table::Holder> Table::currentRowHolder() {
  d_->requireOpen();
  if (!d_->server || !d_->hasRecord()) return std::nullopt;
  const qint64 key = RecordLockOffset(d_->lockBase, d_->row().id) ^ ServerSalt(*d_->f);
  // An advisory lock on one bigint key shows its high half as classid and its low half as objid.
  // An idle holder has held it at least since it went idle; a busy one since its transaction or
  // statement began.
  Run r(d_->f->prepared(QStringLiteral(
            "SELECT a.application_name, CAST(floor(extract(epoch FROM now() - coalesce(a.xact_start, "
            "a.state_change))) AS bigint) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
            "WHERE l.locktype = 'advisory' AND l.objsubid = 1 AND l.granted AND l.pid <> pg_backend_pid() "
            "AND ((CAST(l.classid AS bigint) << 32) | CAST(l.objid AS bigint)) = CAST(? AS bigint) LIMIT 1")),
        {key}, d_->name);
  if (!r.hasRow()) return std::nullopt;
  Holder h;
  h.station = r->value(0).toString();
  if (h.station.startsWith(QLatin1String("tarsel@"))) h.station = h.station.mid(7);
  if (!r->isNull(1)) h.seconds = r->integer(1);
  return h;
}
void Table::insert() {
  d_->requireOpen();
  d_->startInsert();
}
void Table::append() {
  d_->requireOpen();
  d_->startInsert();
}
void Table::post() { d_->post(); }
void Table::cancel() { d_->cancel(); }
void Table::deleteRecord() { d_->deleteRecord(); }

void Table::emptyTable() {
  d_->browseMode();
  if (!d_->hasAutoInc) KeepHighestRowId(*d_->f, d_->sqlTable, 0);
  d_->f->exec(QStringLiteral("DELETE FROM ") + d_->qTable, {}, d_->name);
  d_->setEmpty();
  d_->scrolled();
}

void Table::flush() { d_->requireOpen(); }

// ---- Field ------------------------------------------------------------------------------------

QString Field::name() const { return t_->d_->def.fields[pos_].name; }
FieldType Field::type() const { return t_->d_->def.fields[pos_].type; }
int Field::size() const { return t_->d_->def.fields[pos_].size; }

QVariant Field::value() const { return t_->d_->value(pos_); }

bool Field::isNull() const {
  const QVariant v = value();
  if (v.isNull()) return true;
  if (v.typeId() == QMetaType::QString) return v.toString().isEmpty();
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().isEmpty();
  return false;
}

QString Field::asString() const {
  const QVariant v = value();
  if (v.isNull()) return QString(QLatin1String(""));
  switch (type()) {
    case FieldType::Float: return FormatFloat(v.toDouble());
    case FieldType::Boolean: return v.toLongLong() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date: {
      const QDate d = asDate();
      return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
    }
    case FieldType::Time: {
      const QTime t = asTime();
      return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : v.toString();
    }
    case FieldType::DateTime: {
      const QDateTime dt = asDateTime();
      if (!dt.isValid()) return v.toString();
      if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
      return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case FieldType::Graphic:
    case FieldType::Blob: return QString::fromUtf8(v.toByteArray());
    default:
      if (v.typeId() == QMetaType::Double) return FormatFloat(v.toDouble());
      return v.toString();
  }
}

double Field::asFloat() const {
  const QVariant v = value();
  if (v.isNull()) return 0;
  if (v.typeId() == QMetaType::QString) {
    double d = 0;
    if (!ParseFloat(v.toString(), &d))
      throw DataError(err::Other, QStringLiteral("'%1' no es un número válido").arg(v.toString()));
    return d;
  }
  return v.toDouble();
}

qint64 Field::asInteger() const {
  const QVariant v = value();
  if (v.isNull()) return 0;
  if (v.typeId() == QMetaType::Double) return qRound64(v.toDouble());
  if (v.typeId() == QMetaType::QString) return qRound64(asFloat());
  return v.toLongLong();
}

bool Field::asBoolean() const {
  const QVariant v = value();
  if (v.isNull()) return false;
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString();
    if (s.isEmpty()) return false;
    const QChar c = s.at(0);
    return c == QLatin1Char('T') || c == QLatin1Char('t') || c == QLatin1Char('Y') || c == QLatin1Char('y');
  }
  return v.toDouble() != 0;
}

QDate Field::asDate() const {
  const QVariant v = value();
  if (v.isNull()) return {};
  const QString s = v.toString();
  QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid()) d = ParseDate(s);
  return d;
}

QTime Field::asTime() const {
  const QVariant v = value();
  if (v.isNull()) return {};
  const QString s = v.toString();
  if (type() == FieldType::DateTime) return asDateTime().time();
  return ParseTime(s);
}

QDateTime Field::asDateTime() const {
  const QVariant v = value();
  if (v.isNull()) return {};
  const QString s = v.toString();
  if (type() == FieldType::Time) {
    const QTime t = ParseTime(s);
    return t.isValid() ? QDateTime(QDate(1899, 12, 30), t) : QDateTime();
  }
  QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!dt.isValid()) dt = ParseDateTime(s);
  return dt;
}

QByteArray Field::asBlob() const {
  const QVariant v = value();
  if (v.isNull()) return {};
  if (v.typeId() == QMetaType::QString) return v.toString().toUtf8();
  return v.toByteArray();
}

void Field::setValue(const QVariant &v) { t_->d_->setField(pos_, v); }
void Field::setString(const QString &v) {
  t_->d_->requireOpen();
  const FieldDef &f = t_->d_->def.fields[pos_];
  if (f.type != FieldType::String && f.type != FieldType::Memo) return t_->d_->setField(pos_, v);
  // A text into a text field is what most of a save writes: stored as the conversion would.
  if (v.isEmpty()) return t_->d_->setStored(pos_, QVariant());
  if (f.type == FieldType::String) return t_->d_->setStored(pos_, FitText(f, v, t_->d_->refuseLongTexts));
  t_->d_->setStored(pos_, v);
}
void Field::setFloat(double v) {
  t_->d_->requireOpen();
  if (t_->d_->def.fields[pos_].type != FieldType::Float || !std::isfinite(v)) return t_->d_->setField(pos_, v);
  t_->d_->setStored(pos_, v);
}
void Field::setInteger(qint64 v) { t_->d_->setField(pos_, v); }
void Field::setBoolean(bool v) { t_->d_->setField(pos_, v); }
// Every record a save writes is stamped with its moment and most carry its date: into a field of
// their own type they are stored as the conversion would store them, without going through it.
void Field::setDate(const QDate &v) {
  t_->d_->requireOpen();
  if (!v.isValid() || t_->d_->def.fields[pos_].type != FieldType::Date)
    return t_->d_->setField(pos_, v.isValid() ? QVariant(v) : QVariant());
  t_->d_->setStored(pos_, StoredDate(v));
}
void Field::setTime(const QTime &v) {
  t_->d_->requireOpen();
  if (!v.isValid() || t_->d_->def.fields[pos_].type != FieldType::Time)
    return t_->d_->setField(pos_, v.isValid() ? QVariant(v) : QVariant());
  t_->d_->setStored(pos_, StoredTime(v));
}
void Field::setDateTime(const QDateTime &v) {
  t_->d_->requireOpen();
  const FieldType type = t_->d_->def.fields[pos_].type;
  if (!v.isValid() || (type != FieldType::DateTime && type != FieldType::Date && type != FieldType::Time))
    return t_->d_->setField(pos_, v.isValid() ? QVariant(v) : QVariant());
  const QTime t = v.time();
  t_->d_->setStored(pos_, type == FieldType::Date   ? StoredDate(v.date())
                          : type == FieldType::Time ? StoredTime(t)
                                                    : StoredDate(v.date(), &t));
}
void Field::setBlob(const QByteArray &v) { t_->d_->setField(pos_, v); }
void Field::clear() { t_->d_->setStored(pos_, QVariant()); }

}  // namespace plat
