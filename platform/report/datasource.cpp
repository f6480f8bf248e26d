/*
 * Gives reports one way to walk, order, filter and search rows, whether they come from a database
 * table or from a list in memory. TableSource hands the work to its table, as an index name and a
 * filter text, and turns a DataError into a null value or a false answer. ListSource keeps all its
 * rows and derives from them the sorted, filtered set its cursor moves over. CompareValues decides
 * order and equality for the list and for Meets, while the table compares by its own rules.
 */
#include "platform/report/datasource.h"

#include <algorithm>

namespace rpt {

// An exact match wins over one that differs in case, so with fields "mt" and "MT" each is found
// under its own name. Answers -1 when neither search finds one.
int DataSource::fieldIndex(const QString &name) const {
  const QStringList f = fieldNames();
  const int exact = f.indexOf(name);
  if (exact >= 0) return exact;
  for (int i = 0; i < f.size(); ++i)
    if (f[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant DataSource::value(const QString &field) {
  const int i = fieldIndex(field);
  return i < 0 ? QVariant() : value(i);
}

// Takes ownership of the table. The pointer must not be null, since the methods use it unchecked.
TableSource::TableSource(std::unique_ptr<plat::Table> t) : t_(std::move(t)) {}
TableSource::~TableSource() = default;

QStringList TableSource::fieldNames() const {
  QStringList out;
  if (!t_->isOpen()) return out;
  for (const plat::FieldDef &f : t_->definition().fields) out << f.name;
  return out;
}

QVariant TableSource::value(int field) {
  // Both ends at once means there are no rows, hence no current record to read. Being at only one
  // end is not refused here.
  if (!t_->isOpen() || (t_->eof() && t_->bof())) return QVariant();
  if (field < 0 || field >= t_->fieldCount()) return QVariant();
  try {
    const plat::Field f = t_->field(field);
    switch (f.type()) {
      // A null date or time becomes a null QVariant, which CompareValues sorts first. The types
      // below are not tested for null: they pass on what the accessor returns.
      case plat::FieldType::Date: return f.isNull() ? QVariant() : QVariant(f.asDate());
      case plat::FieldType::Time: return f.isNull() ? QVariant() : QVariant(f.asTime());
      case plat::FieldType::DateTime: return f.isNull() ? QVariant() : QVariant(f.asDateTime());
      case plat::FieldType::Float: return f.asFloat();
      case plat::FieldType::SmallInt:
      case plat::FieldType::Integer:
      case plat::FieldType::AutoInc: return f.asInteger();
      case plat::FieldType::Boolean: return f.asBoolean();
      case plat::FieldType::Graphic:
      case plat::FieldType::Blob: return f.asBlob();
      default: return f.asString();
    }
  } catch (const plat::DataError &) {
    return QVariant();
  }
}

namespace {

// Booleans are left out, so CompareValues treats them as text and FilterConstant writes them as T
// or F.
bool IsNumericValue(const QVariant &v) {
  switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
      return true;
    default: return false;
  }
}

// -1, 0, 1. Null and empty read alike and sort first.
int CompareValues(const QVariant &a, const QVariant &b) {
  const bool an = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
  const bool bn = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  // One numeric side is enough to compare as numbers: the text "10" against 9 gives 1, where a
  // text comparison would put "10" first. A text that is no number counts as 0.
  if (IsNumericValue(a) || IsNumericValue(b)) {
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
    return a.toDate() < b.toDate() ? -1 : (a.toDate() > b.toDate() ? 1 : 0);
  if (a.typeId() == QMetaType::QTime && b.typeId() == QMetaType::QTime)
    return a.toTime() < b.toTime() ? -1 : (a.toTime() > b.toTime() ? 1 : 0);
  if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
    return a.toDateTime() < b.toDateTime() ? -1 : (a.toDateTime() > b.toDateTime() ? 1 : 0);
  // What is left, mixed types included, is compared as text and with regard to case. A date
  // against a text is taken in ISO form, so 2026-01-31 still comes before 2026-02-01.
  const int c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A constant of the table filter's syntax; every constant becomes a bound parameter there.
QString FilterConstant(const QVariant &v) {
  // 17 significant digits bring back the same double when read again; 0.1 is written as
  // 0.10000000000000001.
  if (IsNumericValue(v)) return QString::number(v.toDouble(), 'g', 17);
  switch (v.typeId()) {
    case QMetaType::QDate: return plat::FilterQuote(v.toDate().toString(Qt::ISODate));
    case QMetaType::QTime: return plat::FilterQuote(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QDateTime:
      return plat::FilterQuote(v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    case QMetaType::Bool: return plat::FilterQuote(v.toBool() ? QStringLiteral("T") : QStringLiteral("F"));
    default: return plat::FilterQuote(v.toString());
  }
}

}  // namespace

// A null or empty value ranks below any other, so it meets "less than 5" and "not equal to 5" but
// not "greater than 5".
bool Meets(const QVariant &value, const Condition &c) {
  const int r = CompareValues(value, c.value);
  switch (c.op) {
    case Condition::Op::Equal: return r == 0;
    case Condition::Op::NotEqual: return r != 0;
    case Condition::Op::Less: return r < 0;
    case Condition::Op::LessOrEqual: return r <= 0;
    case Condition::Op::Greater: return r > 0;
    case Condition::Op::GreaterOrEqual: return r >= 0;
  }
  return false;
}

// Read from the table's definition and not from a row, so the kind is known even when the table is
// empty.
FieldKind TableSource::fieldKind(int field) const {
  if (!t_->isOpen() || field < 0 || field >= t_->fieldCount()) return FieldKind::Unknown;
  switch (t_->definition().fields[field].type) {
    case plat::FieldType::Float: return FieldKind::Number;
    case plat::FieldType::SmallInt:
    case plat::FieldType::Integer:
    case plat::FieldType::AutoInc: return FieldKind::Whole;
    case plat::FieldType::Date: return FieldKind::Date;
    case plat::FieldType::Time: return FieldKind::Time;
    case plat::FieldType::DateTime: return FieldKind::DateTime;
    case plat::FieldType::Boolean: return FieldKind::Boolean;
    case plat::FieldType::Graphic:
    case plat::FieldType::Blob: return FieldKind::Binary;
    default: return FieldKind::Text;
  }
}

// Only a String field reports its size; other types, a closed table and an index out of range
// answer 0.
int TableSource::fieldSize(int field) const {
  if (!t_->isOpen() || field < 0 || field >= t_->fieldCount()) return 0;
  const plat::FieldDef &f = t_->definition().fields[field];
  return f.type == plat::FieldType::String ? f.size : 0;
}

// The cursor goes to the first row of the new order, so a caller must not count on keeping its
// row.
bool TableSource::setIndexName(const QString &index) {
  try {
    t_->setIndexName(index);
    t_->first();
    return true;
  } catch (const plat::DataError &) {
    return false;
  }
}

bool TableSource::setOrder(const QStringList &fields) {
  if (fields.isEmpty()) return setIndexName(QString());
  for (const plat::IndexDef &ix : t_->definition().indexes) {
    // An index serves when the wanted fields are its first ones, in the same sequence: one on A,
    // B, C fits the order A, B but not B, C. The first that fits is used; with none the order
    // stays as it was.
    if (ix.fields.size() < fields.size()) continue;
    bool match = true;
    for (int i = 0; i < fields.size() && match; ++i) match = ix.fields[i].compare(fields[i], Qt::CaseInsensitive) == 0;
    if (match) return setIndexName(ix.name);
  }
  return false;
}

QStringList TableSource::order() const { return t_->isOpen() ? t_->currentIndex().fields : QStringList(); }

bool TableSource::setConditions(const Conditions &conditions) {
  QStringList parts;
  for (const Condition &c : conditions) {
    const int i = t_->fieldIndex(c.field);
    // An unknown field is refused before the table is touched, so the filter already set stays in
    // force.
    if (i < 0) return false;
    // The name comes from the definition, so the filter spells it as the table does, whatever case
    // the caller used.
    const QString f = QLatin1Char('[') + t_->definition().fields[i].name + QLatin1Char(']');
    const QString v = FilterConstant(c.value);
    switch (c.op) {
      // "=" with a text ending in "*" would be the filter's partial compare: equality is asked
      // as both bounds instead, which it never reads so.
      case Condition::Op::Equal: parts << QStringLiteral("(%1 >= %2 and %1 <= %2)").arg(f, v); break;
      // The parentheses hold the "or" together when the parts are joined with "and" below.
      case Condition::Op::NotEqual: parts << QStringLiteral("(%1 < %2 or %1 > %2)").arg(f, v); break;
      case Condition::Op::Less: parts << f + QStringLiteral(" < ") + v; break;
      case Condition::Op::LessOrEqual: parts << f + QStringLiteral(" <= ") + v; break;
      case Condition::Op::Greater: parts << f + QStringLiteral(" > ") + v; break;
      case Condition::Op::GreaterOrEqual: parts << f + QStringLiteral(" >= ") + v; break;
    }
  }
  try {
    if (parts.isEmpty()) {
      t_->setFiltered(false);
      t_->setFilter(QString());
    } else {
      // Every condition must hold: at least 10 and below 20 on Total becomes "[Total] >= 10 and
      // [Total] < 20".
      t_->setFilter(parts.join(QStringLiteral(" and ")));
      t_->setFiltered(true);
    }
    t_->first();
    return true;
  } catch (const plat::DataError &) {
    return false;
  }
}

bool TableSource::locate(const QVariantList &key) {
  try {
    return t_->findKey(key);
  } catch (const plat::DataError &) {
    return false;
  }
}

void TableSource::locateNearest(const QVariantList &key) {
  try {
    t_->findNearest(key);
  } catch (const plat::DataError &) {
    // A key that cannot be one of this index finds nothing; the cursor stays where it was.
  }
}

bool TableSource::follow(DataSource *master, const QStringList &masterFields) {
  // Only another TableSource has a table to link to; for any other master, or without fields, the
  // answer is false and no link is made. The master's table remains owned by the master.
  auto *m = dynamic_cast<TableSource *>(master);
  if (!m || masterFields.isEmpty()) return false;
  try {
    t_->setMaster(m->t_.get(), masterFields);
    return true;
  } catch (const plat::DataError &) {
    return false;
  }
}

// all_ must be declared before rows_ in the class: members are initialized in that order, and the
// copy has to be taken before rows is moved from.
ListSource::ListSource(const QStringList &fields, QList<QVariantList> rows)
    : fields_(fields), all_(rows), rows_(std::move(rows)) {}

// Starts from all_ each time, so new conditions replace the old ones instead of narrowing their
// result. The cursor returns to the first row. Both setters check their fields first, so no index
// here is -1.
void ListSource::rebuild() {
  QList<QVariantList> out;
  QList<int> cond;
  for (const Condition &c : conditions_) cond << fieldIndex(c.field);
  for (const QVariantList &r : all_) {
    bool ok = true;
    // A row shorter than the field list yields a null for the absent column, which is then
    // compared like any other null.
    for (int i = 0; i < conditions_.size() && ok; ++i) ok = Meets(r.value(cond[i]), conditions_[i]);
    if (ok) out << r;
  }
  QList<int> keys;
  for (const QString &f : order_) keys << fieldIndex(f);
  // Stable, so rows with equal keys keep the sequence they had in all_; with no order set, the
  // whole list does.
  std::stable_sort(out.begin(), out.end(), [&](const QVariantList &a, const QVariantList &b) {
    for (int k : keys) {
      const int c = CompareValues(a.value(k), b.value(k));
      if (c != 0) return c < 0;
    }
    return false;
  });
  rows_ = out;
  pos_ = 0;
}

// The first value that is not null decides for the column: null, 3, 2.5 answers Whole. It looks in
// all_, so conditions do not change the answer.
FieldKind ListSource::fieldKind(int field) const {
  for (const QVariantList &r : all_) {
    const QVariant v = r.value(field);
    if (v.isNull()) continue;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return FieldKind::Number;
    if (IsNumericValue(v)) return FieldKind::Whole;
    if (v.typeId() == QMetaType::QDate) return FieldKind::Date;
    if (v.typeId() == QMetaType::QTime) return FieldKind::Time;
    if (v.typeId() == QMetaType::QDateTime) return FieldKind::DateTime;
    if (v.typeId() == QMetaType::Bool) return FieldKind::Boolean;
    if (v.typeId() == QMetaType::QByteArray) return FieldKind::Binary;
    return FieldKind::Text;
  }
  return FieldKind::Unknown;
}

bool ListSource::setOrder(const QStringList &fields) {
  // All names are checked before anything is stored, so a refused order leaves rows and cursor
  // alone.
  for (const QString &f : fields)
    if (fieldIndex(f) < 0) return false;
  order_ = fields;
  rebuild();
  return true;
}

bool ListSource::setConditions(const Conditions &conditions) {
  for (const Condition &c : conditions)
    if (fieldIndex(c.field) < 0) return false;
  conditions_ = conditions;
  rebuild();
  return true;
}

// With rows ordered 10, 20, 30, key 20 stops on 20 and answers true; key 25 stops on 30 and
// answers false, and the cursor stays there. Key parts beyond the ordered fields are ignored.
bool ListSource::locate(const QVariantList &key) {
  locateNearest(key);
  if (eof()) return false;
  for (int i = 0; i < key.size() && i < order_.size(); ++i)
    if (CompareValues(value(fieldIndex(order_[i])), key[i]) != 0) return false;
  return true;
}

// Walks from the top to the first row not below the key, which is the nearest because rebuild
// sorted rows_ by the same fields and comparison. When every row is below the key, pos_ ends one
// past the last.
void ListSource::locateNearest(const QVariantList &key) {
  for (pos_ = 0; pos_ < rows_.size(); ++pos_) {
    int c = 0;
    for (int i = 0; i < key.size() && i < order_.size() && c == 0; ++i)
      c = CompareValues(rows_[pos_].value(fieldIndex(order_[i])), key[i]);
    if (c >= 0) return;
  }
}

QVariant ListSource::value(int field) {
  if (eof() || field < 0 || field >= rows_[pos_].size()) return QVariant();
  return rows_[pos_][field];
}

bool ListSource::gotoBookmark(qint64 b) {
  // A bookmark is the position plus one: 3 means pos_ 2, and 0 is refused. It names a place in the
  // current rows_, so after rebuild the same number may lead to another row.
  if (b < 1 || b > rows_.size()) return false;
  pos_ = b - 1;
  return true;
}

}  // namespace rpt
