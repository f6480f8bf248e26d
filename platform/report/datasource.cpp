#include "platform/report/datasource.h"


namespace rpt {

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

TableSource::TableSource(std::unique_ptr<plat::Table> t) : t_(std::move(t)) {}
TableSource::~TableSource() = default;

QStringList TableSource::fieldNames() const {
  QStringList out;
  if (!t_->isOpen()) return out;
  for (const plat::FieldDef &f : t_->definition().fields) out << f.name;
  return out;
}

QVariant TableSource::value(int field) {
  if (!t_->isOpen() || (t_->eof() && t_->bof())) return QVariant();
  if (field < 0 || field >= t_->fieldCount()) return QVariant();
  try {
    const plat::Field f = t_->field(field);
    switch (f.type()) {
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

ListSource::ListSource(const QStringList &fields, QList<QVariantList> rows)
    : fields_(fields), rows_(std::move(rows)) {}

QVariant ListSource::value(int field) {
  if (eof() || field < 0 || field >= rows_[pos_].size()) return QVariant();
  return rows_[pos_][field];
}

bool ListSource::gotoBookmark(qint64 b) {
  if (b < 1 || b > rows_.size()) return false;
  pos_ = b - 1;
  return true;
}

}  // namespace rpt
