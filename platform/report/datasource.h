#pragma once
// What the report engine reads data through: a cursor over records with named fields. Values are
// read when a band prints, never cached, because print handlers move the cursors.
//
// TableSource adapts a table of the data engine (platform/data); ListSource holds rows in memory
// (for reports built from computed rows, and for tests).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/data/data.h"

namespace rpt {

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
  // Optional abilities; the defaults do nothing / answer empty.
  virtual qint64 bookmark() const { return 0; }
  virtual bool gotoBookmark(qint64) { return false; }
  virtual void refresh() {}
  virtual plat::Table *table() { return nullptr; }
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
  qint64 bookmark() const override { return t_->bookmark().row; }
  bool gotoBookmark(qint64 b) override { return t_->gotoBookmark(plat::Bookmark{b}); }
  void refresh() override { t_->refresh(); }
  plat::Table *table() override { return t_.get(); }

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
  qint64 bookmark() const override { return eof() ? 0 : pos_ + 1; }
  bool gotoBookmark(qint64 b) override;

 private:
  QStringList fields_;
  QList<QVariantList> rows_;
  qsizetype pos_ = 0;
};

}  // namespace rpt
