/*
 * Gives a report's data sets rows to walk without writing to the tables, and judges whether a
 * query only reads. OpenReadOnly resolves table, order and link names and gives each data set a
 * source that holds the table's rows in memory, sorted and, for a detail, filtered by the master's
 * current record. Masters have to be opened first, since a source reads its master's values while
 * it is being constructed. QueryIsReadOnly stands apart from this: it compiles the query with
 * SQLite and never runs it.
 */
#include "platform/designer/readonly.h"

#include <QDir>
#include <sqlite3.h>
#include <algorithm>
#include <stdexcept>

#include "platform/data/data.h"
#include "platform/data/server.h"
#include "platform/dialogs.h"
#include "platform/report/datasource.h"
#include "platform/report/report.h"

namespace dsg {

namespace {

QString DatabasePath(const QString &folder) { return QDir(folder).filePath(plat::Database::FileName()); }


// Order of two stored values as the database orders them: nothing first, then numbers, then
// text by its characters' codes, then bytes.
int Rank(const QVariant &v) {
  // The rank settles comparisons between different kinds, so the number 9 sorts before the text
  // "10" whatever their values.
  if (v.isNull()) return 0;
  switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double: return 1;
    case QMetaType::QByteArray: return 3;
    default: return 2;
  }
}

int CompareStored(const QVariant &a, const QVariant &b) {
  const int ra = Rank(a), rb = Rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 1) return a.toDouble() < b.toDouble() ? -1 : (b.toDouble() < a.toDouble() ? 1 : 0);
  if (ra == 2) {
    // UTF-8 bytes sort in the order of the code points, which QString's own comparison by UTF-16
    // units doesn't do for characters beyond the basic plane.
    const QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  if (ra == 3) return a.toByteArray() < b.toByteArray() ? -1 : (b.toByteArray() < a.toByteArray() ? 1 : 0);
  return 0;
}

// A link value equals a stored one as the database compares them (a number with a number,
// text with its text).
bool SameValue(const QVariant &stored, const QVariant &given) {
  // Null matches nothing, not even another null, so a null link value leaves the detail empty.
  if (stored.isNull() || given.isNull()) return false;
  bool numeric = false;
  const double g = given.toDouble(&numeric);
  // A stored 12 matches a given "12.0" because both become the same double; a stored text "012" is
  // compared as text and doesn't match 12.
  if (Rank(stored) == 1 && numeric) return stored.toDouble() == g;
  return stored.toString() == given.toString();
}

class ReadOnlySource : public rpt::DataSource {
 public:
  // Loads at once, so the master should already have its source and stand on its record. The
  // master is only borrowed and must outlive this object.
  ReadOnlySource(const QString &folder, const plat::TableDef &def, QStringList order, QStringList link,
                 rpt::DataSet *master, QStringList masterFields)
      : folder_(folder), def_(def), order_(std::move(order)), link_(std::move(link)), master_(master),
        masterFields_(std::move(masterFields)) {
    for (const plat::FieldDef &f : def_.fields) fields_ << f.name;
    load();
  }
  void first() override {
    // A detail filters its rows again here, against the record its master is on now. Moving the
    // master alone doesn't change the detail until this or refresh is called.
    if (master_) load();
    pos_ = 0;
  }
  void next() override { if (pos_ < rows_.size()) ++pos_; }
  void prior() override { if (pos_ > 0) --pos_; }
  // With no rows the position stays 0, which eof also reports as the end.
  void last() override { pos_ = rows_.isEmpty() ? 0 : rows_.size() - 1; }
  bool eof() const override { return pos_ >= rows_.size(); }
  bool bof() const override { return pos_ == 0; }
  int recordCount() override { return static_cast<int>(rows_.size()); }
  QStringList fieldNames() const override { return fields_; }
  QVariant value(int field) override {
    if (pos_ >= rows_.size() || field < 0 || field >= fields_.size()) return {};
    return rows_[pos_][field];
  }
  // Bookmarks count from 1, so 0 can mean "past the end", and gotoBookmark refuses it.
  qint64 bookmark() const override { return eof() ? 0 : pos_ + 1; }
  bool gotoBookmark(qint64 b) override {
    if (b < 1 || b > rows_.size()) return false;
    pos_ = b - 1;
    return true;
  }
  void refresh() override {
    // Emptying the cache is what makes a linked detail read the table again.
    all_.clear();
    load();
  }

 private:
  // The table is read once, through the data engine, which only reads for it; a detail keeps
  // the rows of its master's record.
  void load() {
    // A detail reuses its cached, sorted rows and only filters them anew; without a master every
    // load reads the table.
    if (all_.isEmpty() || !master_) {
      all_.clear();
      QList<int> columns;
      plat::Database::ReadRows(
          folder_, def_.name,
          [&](const QStringList &names) {
            for (const QString &f : fields_) columns << names.indexOf(f);
          },
          [&](const QVariantList &values) {
            QVariantList row;
            // A field missing from the names delivered becomes null, which keeps each row aligned
            // with fields_.
            for (int c : columns) row << (c >= 0 ? values[c] : QVariant());
            all_ << row;
          });
      QList<int> keys;
      for (const QString &f : order_) keys << fields_.indexOf(f);
      // Being stable, the sort leaves rows with equal keys in the order they were read.
      std::stable_sort(all_.begin(), all_.end(), [&](const QVariantList &a, const QVariantList &b) {
        for (int k : keys) {
          if (k < 0) continue;
          if (const int c = CompareStored(a[k], b[k]); c != 0) return c < 0;
        }
        return false;
      });
    }
    rows_.clear();
    pos_ = 0;
    QList<QPair<int, QVariant>> link;
    if (master_ && master_->source())
      for (int i = 0; i < link_.size() && i < masterFields_.size(); ++i)
        link << qMakePair(int(fields_.indexOf(link_[i])), master_->source()->value(masterFields_[i]));
    for (const QVariantList &row : std::as_const(all_)) {
      bool keep = true;
      for (const auto &[k, v] : link)
        if (k < 0 || !SameValue(row[k], v)) keep = false;
      if (keep) rows_ << row;
    }
  }

  QString folder_;
  plat::TableDef def_;
  QStringList fields_, order_, link_;
  rpt::DataSet *master_;
  QStringList masterFields_;
  QList<QVariantList> all_, rows_;
  qsizetype pos_ = 0;
};

// Returns the name as the table spells it, since the later lookups with indexOf are
// case-sensitive.
QString Canonical(const QStringList &names, const QString &n) {
  for (const QString &x : names)
    if (x.compare(n, Qt::CaseInsensitive) == 0) return x;
  return QString();
}

}  // namespace

void ShowDataFailure(const std::exception &error) {
  plat::MessageRequest r;
  r.text = QString::fromUtf8(error.what());
  plat::ShowMessage(r);
}

QStringList OfferedTables(const QString &folder, const QStringList &hidden) {
  QStringList out;
  try {
    for (const QString &t : plat::Database::TableNames(folder))
      if (!hidden.contains(t, Qt::CaseInsensitive)) out << t;
  } catch (const std::exception &e) {
    ShowDataFailure(e);
  }
  out.sort(Qt::CaseInsensitive);
  return out;
}

void OpenReadOnly(rpt::Report &report, const QString &folder) {
  const QStringList tables = plat::Database::TableNames(folder);
  QList<rpt::DataSet *> pending;
  for (const auto &d : report.dataSets())
    if (!d->tableName.isEmpty()) pending << d.get();
  QList<rpt::DataSet *> done;
  // Masters before their details; a link that goes nowhere opens unlinked.
  for (int guard = 0; !pending.isEmpty() && guard < 100; ++guard) {
    for (qsizetype i = 0; i < pending.size();) {
      rpt::DataSet *d = pending[i];
      rpt::DataSet *master = d->masterSource.isEmpty() ? nullptr : report.findDataSet(d->masterSource);
      // Waits only while the master is still pending. Data sets that name each other in a circle
      // would wait forever, which is why the passes are bounded.
      if (master && master != d && !done.contains(master) && pending.contains(master)) {
        ++i;
        continue;
      }
      const QString table = Canonical(tables, d->tableName);
      if (table.isEmpty())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(d->name, d->tableName).toStdString());
      const plat::TableDef def = plat::Database::Definition(folder, table);
      QStringList fieldNames;
      for (const plat::FieldDef &f : def.fields) fieldNames << f.name;
      // A matching named index overrides the listed fields; with neither a name nor fields given,
      // the index with an empty name supplies the order.
      QStringList order = d->indexFieldNames;
      for (const plat::IndexDef &ix : def.indexes)
        if (!d->indexName.isEmpty() ? ix.name.compare(d->indexName, Qt::CaseInsensitive) == 0
                                    : (order.isEmpty() && ix.name.isEmpty()))
          order = ix.fields;
      QStringList ok;
      for (const QString &f : order) {
        const QString c = Canonical(fieldNames, f);
        if (c.isEmpty()) throw std::runtime_error(QStringLiteral("%1: %2").arg(d->name, f).toStdString());
        ok << c;
      }
      // Link fields are the leading order fields, paired by position: order A, B, C with two
      // master fields links A and B.
      QStringList link = ok.mid(0, d->masterFields.size());
      d->setSource(std::make_unique<ReadOnlySource>(folder, def, ok, link, master == d ? nullptr : master,
                                                    d->masterFields));
      done << d;
      pending.removeAt(i);
    }
  }
}

namespace {
int Authorize(void *hidden, int action, const char *a, const char *, const char *, const char *) {
  // Anything but reading, selecting and calling functions is denied, which makes the prepare call
  // fail.
  if (action != SQLITE_READ && action != SQLITE_SELECT && action != SQLITE_FUNCTION) return SQLITE_DENY;
  if (action == SQLITE_READ && static_cast<const QStringList *>(hidden)->contains(QString::fromUtf8(a), Qt::CaseInsensitive))
    return SQLITE_DENY;
  return SQLITE_OK;
}
}  // namespace

bool QueryIsReadOnly(const QString &folder, const QString &sql, const QStringList &hidden, QString *why) {
  // Only the embedded database can tell, statement by statement, what a query would read or write.
  if (plat::InstalledServer().valid()) {
    if (why) *why = QStringLiteral("server");
    return false;
  }
  sqlite3 *db = nullptr;
  const QByteArray path = DatabasePath(folder).toUtf8();
  if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite may hand back a handle even when opening fails; it carries the error text and still
    // has to be closed.
    if (why) *why = QString::fromUtf8(db ? sqlite3_errmsg(db) : "open");
    sqlite3_close(db);
    return false;
  }
  // Only reads pass, and none of a table never offered.
  sqlite3_set_authorizer(db, Authorize, const_cast<QStringList *>(&hidden));
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt *st = nullptr;
  const char *tail = nullptr;
  bool ok = false;
  if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &st, &tail) != SQLITE_OK) {
    if (why) *why = QString::fromUtf8(sqlite3_errmsg(db));
  } else if (!st) {
    // Preparing succeeds without a statement when the text holds only blanks or comments.
    if (why) *why = QStringLiteral("empty");
  } else if (!sqlite3_stmt_readonly(st)) {
    if (why) *why = QStringLiteral("writes");
  } else if (QString::fromUtf8(tail).trimmed().remove(';').trimmed().size() > 0) {
    // The tail is what follows the first statement. "SELECT 1;;" passes, but a comment after the
    // semicolon counts as more text.
    if (why) *why = QStringLiteral("more than one statement");
  } else {
    ok = true;
  }
  // The statement goes first, because sqlite3_close refuses a connection with an open one; a null
  // statement is harmless.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok;
}

}  // namespace dsg
