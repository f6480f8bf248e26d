#pragma once
// What the report engine reads data through: a cursor over records with named fields. Values are
// read when a band prints, never cached, because print handlers move the cursors.
//
// Binders shape what a source walks through the source itself, never through the table behind it:
// an order (the fields the rows sort by), conditions every row must meet, a search on the order's
// leading fields, and a link to a master source. A source that cannot do one of them answers
// false and walks as before.
//
// TableSource adapts a table of the data engine (platform/data): its conditions become the
// table's filter, compiled there into bound parameters. ListSource holds rows in memory (for
// reports built from computed rows, and for tests).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/data/data.h"

namespace rpt {

// One condition on a field's value. Values compare as their type: numbers as numbers, dates and
// times in their own order, texts on their character codes.
struct Condition {
  enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
  QString field;
  Op op = Op::Equal;
  QVariant value;
};
using Conditions = QList<Condition>;

// What kind of value a field holds, for masks and sample texts.
enum class FieldKind { Text, Whole, Number, Date, Time, DateTime, Boolean, Binary, Unknown };  // Number: with decimals

class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual void first() = 0;
  virtual void next() = 0;
  virtual void prior() = 0;
  virtual void last() = 0;
  virtual bool eof() const = 0;
  virtual bool bof() const = 0;
  virtual int recordCount() = 0;
  virtual QStringList fieldNames() const = 0;  // in schema order
  virtual int fieldIndex(const QString &name) const;  // exact, else case-insensitive; -1
  virtual QVariant value(int field) = 0;       // of the current record; null on an empty set
  QVariant value(const QString &field);         // null for an unknown field
  virtual FieldKind fieldKind(int) const { return FieldKind::Unknown; }
  virtual int fieldSize(int) const { return 0; }  // characters of a text field; 0 unknown
  // Optional abilities; the defaults do nothing / answer empty or false.
  virtual qint64 bookmark() const { return 0; }
  virtual bool gotoBookmark(qint64) { return false; }
  virtual void refresh() {}
  // Rows sort by these fields (empty: the source's own order). The cursor goes to the first row.
  virtual bool setOrder(const QStringList &) { return false; }
  virtual QStringList order() const { return {}; }
  // Only rows meeting every condition are walked (empty: all of them). The cursor goes to the
  // first row. False, with nothing changed, when a field is unknown.
  virtual bool setConditions(const Conditions &) { return false; }
  // Moves to the first row whose leading order fields equal `key`; false (cursor unspecified)
  // when there is none. locateNearest goes to the first row at or after it.
  virtual bool locate(const QVariantList &) { return false; }
  virtual void locateNearest(const QVariantList &) {}
  // Walks only the rows whose `fields` (leading the order) equal the master's current
  // `masterFields`, following it as it moves.
  virtual bool follow(DataSource *, const QStringList &) { return false; }
};

class TableSource : public DataSource {
 public:
  // Takes the table over (it may already be open).
  explicit TableSource(std::unique_ptr<plat::Table> t);
  ~TableSource() override;
  void first() override { t_->first(); }
  void next() override { t_->next(); }
  void prior() override { t_->prior(); }
  void last() override { t_->last(); }
  bool eof() const override { return t_->eof(); }
  bool bof() const override { return t_->bof(); }
  int recordCount() override { return t_->recordCount(); }
  QStringList fieldNames() const override;
  int fieldIndex(const QString &name) const override { return t_->fieldIndex(name); }
  QVariant value(int field) override;
  using DataSource::value;
  qint64 bookmark() const override { return t_->bookmark().row; }
  bool gotoBookmark(qint64 b) override { return t_->gotoBookmark(plat::Bookmark{b}); }
  void refresh() override { t_->refresh(); }
  FieldKind fieldKind(int field) const override;
  int fieldSize(int field) const override;
  bool setOrder(const QStringList &fields) override;
  QStringList order() const override;
  bool setConditions(const Conditions &conditions) override;
  bool locate(const QVariantList &key) override;
  void locateNearest(const QVariantList &key) override;
  bool follow(DataSource *master, const QStringList &masterFields) override;
  // The table's own index by name ("" the primary one).
  bool setIndexName(const QString &index);

 private:
  std::unique_ptr<plat::Table> t_;
};

class ListSource : public DataSource {
 public:
  ListSource(const QStringList &fields, QList<QVariantList> rows);
  void first() override { pos_ = 0; }
  void next() override { if (pos_ < rows_.size()) ++pos_; }
  void prior() override { if (pos_ > 0) --pos_; }
  void last() override { pos_ = rows_.isEmpty() ? 0 : rows_.size() - 1; }
  bool eof() const override { return pos_ >= rows_.size(); }
  bool bof() const override { return pos_ == 0; }
  int recordCount() override { return static_cast<int>(rows_.size()); }
  QStringList fieldNames() const override { return fields_; }
  QVariant value(int field) override;
  using DataSource::value;
  qint64 bookmark() const override { return eof() ? 0 : pos_ + 1; }
  bool gotoBookmark(qint64 b) override;
  FieldKind fieldKind(int field) const override;
  bool setOrder(const QStringList &fields) override;
  QStringList order() const override { return order_; }
  bool setConditions(const Conditions &conditions) override;
  bool locate(const QVariantList &key) override;
  void locateNearest(const QVariantList &key) override;

 private:
  void rebuild();
  QStringList fields_;
  QList<QVariantList> all_;   // as given
  QList<QVariantList> rows_;  // those walked, in order
  QStringList order_;
  Conditions conditions_;
  qsizetype pos_ = 0;
};

// Whether `value` meets `c` (the comparison of Condition).
bool Meets(const QVariant &value, const Condition &c);

}  // namespace rpt
