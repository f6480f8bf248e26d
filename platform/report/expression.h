#pragma once
// Expressions of the expression controls and group bands:
//   <data set>.<field name>   field names may hold blanks and accents ("TRCXC_Tabla.Monto total");
//                             a bare field name is a field of the report's master data set
//   'text' "text" 12 12.5 TRUE FALSE
//   = <> < > <= >=   + - * /   AND OR NOT   ( )
//   IF(condition, a, b)
//   SUM(x) COUNT MAX(x) MIN(x) AVERAGE(x)   running values, fed each time the master prints
//   PAGENUMBER PAGECOUNT     numbers wherever they are used (PAGECOUNT = PAGENUMBER, arithmetic,
//                            masks): a report that uses PAGECOUNT is laid out twice
// "+" joins texts (a number joined to a text takes its general form). A division by zero gives
// an empty value. An expression that cannot be read evaluates to its own text.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace rpt {

class Report;

// What an expression reads while it is evaluated.
struct ExprEnvironment {
  const Report *report = nullptr;
  int pageNumber = 0;
  int pageCount = 0;  // 0 while the renderer is still counting the pages
};

class Expression {
 public:
  Expression();
  ~Expression();
  Expression(const Expression &) = delete;
  Expression &operator=(const Expression &) = delete;

  // Parses against the report's data sets (which must be open for their field names to be
  // known). False when the text cannot be read; evaluate() then answers the text itself.
  bool parse(const QString &text, const Report *report);
  bool valid() const;
  bool hasAggregates() const;
  bool usesPageCount() const;
  QVariant evaluate(const ExprEnvironment &env);
  // Feeds the running values with the current records.
  void accumulate(const ExprEnvironment &env);
  void resetAggregates();

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace rpt
