/*
 * Turns the text of an expression into a tree of nodes and evaluates that tree against the current
 * records and page numbers. Parser reads by recursive descent, one method per precedence level
 * from OR down to a single value, and answers null as soon as something does not fit. Expression
 * keeps the tree together with the source text, so an unreadable text can still be shown. Running
 * values live inside the tree's Aggregate nodes: accumulate feeds them once per record, evaluate
 * only reads them, and resetAggregates starts them over. FieldRef nodes read through the data
 * set's source at evaluation, so the cursors must already stand on the wanted records.
 */
#include "platform/report/expression.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <vector>

#include "platform/report/datasource.h"
#include "platform/report/format.h"
#include "platform/report/report.h"

namespace rpt {


namespace {

enum class Op { Add, Sub, Mul, Div, Eq, Ne, Lt, Gt, Le, Ge, And, Or };
enum class Agg { Sum, Count, Max, Min, Average };

// Booleans, dates and times are left out although Num can convert them: Text must hand them to
// FormatValue rather than print them as bare numbers.
bool IsNumericOperand(const QVariant &v) {
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return true;
    default: return false;
  }
}
bool IsText(const QVariant &v) { return v.typeId() == QMetaType::QString; }

// The number any value stands for in arithmetic and comparisons. Null and texts that are no number
// give 0. Dates become Julian days and times a fraction of a day (06:00 is 21600000 / 86400000 =
// 0.25), so subtracting two dates gives days, and a date equals a date-time at its midnight.
double Num(const QVariant &v) {
  if (!v.isValid() || v.isNull()) return 0;
  switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::QDate: return static_cast<double>(v.toDate().toJulianDay());
    case QMetaType::QDateTime: {
      const QDateTime d = v.toDateTime();
      return d.date().toJulianDay() + d.time().msecsSinceStartOfDay() / 86400000.0;
    }
    case QMetaType::QTime: return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    case QMetaType::QString: {
      bool ok = false;
      const double d = v.toString().trimmed().toDouble(&ok);
      return ok ? d : 0;
    }
    default: return v.toDouble();
  }
}

// Of the texts, only TRUE in any case and a capital T are true, so the text '1' is false while the
// number 1 is true. Null counts as 0 and is therefore false.
bool Truth(const QVariant &v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  if (IsText(v)) {
    const QString s = v.toString().trimmed();
    return s.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || s == QLatin1String("T");
  }
  return Num(v) != 0;
}

// Numbers take the general form here, so 'x' + (0.1 + 0.2) joins as x0.3 without the binary
// rounding tail.
QString Text(const QVariant &v) {
  if (IsNumericOperand(v)) return FormatGeneral(v.toDouble());
  return FormatValue(v);
}

// The defaults of accumulate, reset and aggregates suit leaves without running values. A node with
// children must override all three and forward to each child; otherwise an aggregate below it is
// never fed, restarted or reported.
struct Node {
  virtual ~Node() = default;
  virtual QVariant eval(const ExprEnvironment &env) = 0;
  virtual void accumulate(const ExprEnvironment &env) { (void)env; }
  virtual void reset() {}
  virtual bool aggregates() const { return false; }
};
using NodeP = std::unique_ptr<Node>;

struct Literal : Node {
  explicit Literal(QVariant v) : v(std::move(v)) {}
  QVariant eval(const ExprEnvironment &) override { return v; }
  QVariant v;
};

// Reads a field of whatever record is current when eval runs. The data set is not owned and must
// outlive the tree.
struct FieldRef : Node {
  FieldRef(DataSet *ds, QString f) : ds(ds), field(std::move(f)) {}
  QVariant eval(const ExprEnvironment &) override {
    DataSource *s = ds->source();
    if (!s) return QVariant();
    // The index is kept after the first successful lookup, so it relies on the source keeping its
    // field positions. A failed lookup leaves -1 and is tried again at the next evaluation.
    if (index < 0) index = s->fieldIndex(field);
    return index < 0 ? QVariant() : s->value(index);
  }
  DataSet *ds;
  QString field;
  int index = -1;
};

struct PageNo : Node {
  QVariant eval(const ExprEnvironment &env) override { return env.pageNumber; }
};
struct PageCount : Node {
  QVariant eval(const ExprEnvironment &env) override { return env.pageCount; }
};

// Serves NOT (op '!') and the minus sign. NOT yields a boolean and minus a number, whatever type
// the operand had.
struct Unary : Node {
  Unary(char op, NodeP a) : op(op), a(std::move(a)) {}
  QVariant eval(const ExprEnvironment &env) override {
    const QVariant v = a->eval(env);
    if (op == '!') return !Truth(v);
    return -Num(v);
  }
  void accumulate(const ExprEnvironment &env) override { a->accumulate(env); }
  void reset() override { a->reset(); }
  bool aggregates() const override { return a->aggregates(); }
  char op;
  NodeP a;
};

// Negative, zero or positive like a text comparison. Two texts compare case-sensitively by
// character codes; any other pair compares as numbers, so '10' = 10 holds.
int CompareOperands(const QVariant &x, const QVariant &y) {
  if (IsText(x) && IsText(y)) return x.toString().compare(y.toString());
  // A null against a text compares as texts, which makes an empty field equal to ''. As numbers,
  // both it and a word such as 'abc' would be 0 and wrongly match.
  if ((IsText(x) && !IsNumericOperand(y) && y.isNull()) || (IsText(y) && !IsNumericOperand(x) && x.isNull()))
    return Text(x).compare(Text(y));
  const double a = Num(x), b = Num(y);
  return a < b ? -1 : a > b ? 1 : 0;
}

struct Binary : Node {
  Binary(Op op, NodeP a, NodeP b) : op(op), a(std::move(a)), b(std::move(b)) {}
  QVariant eval(const ExprEnvironment &env) override {
    // The right side is evaluated only when the left one has not settled the result, and the
    // result is a boolean, not one of the operands.
    if (op == Op::And) return Truth(a->eval(env)) && Truth(b->eval(env));
    if (op == Op::Or) return Truth(a->eval(env)) || Truth(b->eval(env));
    const QVariant x = a->eval(env), y = b->eval(env);
    switch (op) {
      case Op::Add:
        // One text operand is enough to join. Since sums group from the left, 1 + 2 + 'a' gives
        // 3a, but 'a' + 1 + 2 gives a12.
        if (IsText(x) || IsText(y)) return Text(x) + Text(y);
        return Num(x) + Num(y);
      case Op::Sub: return Num(x) - Num(y);
      case Op::Mul: return Num(x) * Num(y);
      case Op::Div: {
        const double d = Num(y);
        // A null or non-numeric divisor also arrives here as 0 and gives the empty value.
        if (d == 0) return QVariant();
        return Num(x) / d;
      }
      case Op::Eq: return CompareOperands(x, y) == 0;
      case Op::Ne: return CompareOperands(x, y) != 0;
      case Op::Lt: return CompareOperands(x, y) < 0;
      case Op::Gt: return CompareOperands(x, y) > 0;
      case Op::Le: return CompareOperands(x, y) <= 0;
      case Op::Ge: return CompareOperands(x, y) >= 0;
      default: return QVariant();
    }
  }
  void accumulate(const ExprEnvironment &env) override {
    a->accumulate(env);
    b->accumulate(env);
  }
  void reset() override {
    a->reset();
    b->reset();
  }
  bool aggregates() const override { return a->aggregates() || b->aggregates(); }
  Op op;
  NodeP a, b;
};

struct If : Node {
  QVariant eval(const ExprEnvironment &env) override {
    // Evaluates the chosen branch only, while accumulate feeds the condition and both branches. A
    // SUM in the branch not taken thus still sees each record and is complete when the condition
    // later turns.
    return Truth(c->eval(env)) ? a->eval(env) : b->eval(env);
  }
  void accumulate(const ExprEnvironment &env) override {
    c->accumulate(env);
    a->accumulate(env);
    b->accumulate(env);
  }
  void reset() override {
    c->reset();
    a->reset();
    b->reset();
  }
  bool aggregates() const override { return c->aggregates() || a->aggregates() || b->aggregates(); }
  NodeP c, a, b;
};

// A running value over the records fed so far. eval never touches the argument, so the result
// stays readable after the cursor has moved past the last record.
struct Aggregate : Node {
  Aggregate(Agg f, NodeP arg) : f(f), arg(std::move(arg)) {}
  QVariant eval(const ExprEnvironment &) override {
    switch (f) {
      case Agg::Sum: return sum;
      case Agg::Count: return static_cast<double>(count);
      // With nothing fed yet, each function answers 0 rather than null; the count test also keeps
      // Average from dividing by zero.
      case Agg::Max: return count ? QVariant(max) : QVariant(0.0);
      case Agg::Min: return count ? QVariant(min) : QVariant(0.0);
      case Agg::Average: return count ? sum / count : 0.0;
    }
    return QVariant();
  }
  void accumulate(const ExprEnvironment &env) override {
    // COUNT has no argument and feeds 0; only its count matters. A null argument adds 0 but still
    // counts, so AVERAGE over 4 and null is 2.
    const double v = arg ? Num(arg->eval(env)) : 0;
    sum += v;
    // The first value replaces the initial 0. Otherwise the maximum of -5 and -3 would stay at 0
    // instead of -3.
    if (count == 0 || v > max) max = v;
    if (count == 0 || v < min) min = v;
    ++count;
  }
  void reset() override {
    sum = max = min = 0;
    count = 0;
  }
  bool aggregates() const override { return true; }
  Agg f;
  NodeP arg;
  double sum = 0, max = 0, min = 0;
  qint64 count = 0;
};

// ---- Parser ----------------------------------------------------------------------------------

bool IdentChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

// Holds a reference to the text, which must outlive the parser. A null node means failure at each
// level and is passed straight up; the position is not restored then, because the whole parse is
// given up.
class Parser {
 public:
  Parser(const QString &s, const Report *r) : s_(s), r_(r) {}

  NodeP parseAll() {
    NodeP n = parseOr();
    skip();
    // Anything left unread makes the whole text unreadable: "2 3" parses the 2 and is then
    // refused.
    if (!n || pos_ != s_.size()) return nullptr;
    return n;
  }
  bool usesPageCount = false;

 private:
  void skip() {
    while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
  }
  bool keyword(const char *k) {
    skip();
    const QLatin1String kw(k);
    if (s_.mid(pos_, kw.size()).compare(kw, Qt::CaseInsensitive) != 0) return false;
    const int end = pos_ + kw.size();
    // The word must end here, so ORDER is not taken as OR followed by DER.
    if (end < s_.size() && IdentChar(s_[end])) return false;
    pos_ = end;
    return true;
  }
  bool symbol(const char *sym) {
    skip();
    const QLatin1String x(sym);
    if (s_.mid(pos_, x.size()) != x) return false;
    pos_ += x.size();
    return true;
  }

  NodeP parseOr() {
    NodeP a = parseAnd();
    // Folding into the left operand makes equal operators group from the left; parseAdd does the
    // same, so 10 - 4 - 3 is 3 and not 9.
    while (a && keyword("OR")) {
      NodeP b = parseAnd();
      if (!b) return nullptr;
      a = std::make_unique<Binary>(Op::Or, std::move(a), std::move(b));
    }
    return a;
  }
  NodeP parseAnd() {
    NodeP a = parseNot();
    while (a && keyword("AND")) {
      NodeP b = parseNot();
      if (!b) return nullptr;
      a = std::make_unique<Binary>(Op::And, std::move(a), std::move(b));
    }
    return a;
  }
  // NOT sits above the comparisons, so NOT a = b negates the whole comparison, and stops before
  // AND or OR.
  NodeP parseNot() {
    if (keyword("NOT")) {
      NodeP a = parseNot();
      return a ? std::make_unique<Unary>('!', std::move(a)) : nullptr;
    }
    return parseCompare();
  }
  // Takes at most one comparison. In "1 < 2 < 3" the second sign stays unread and parseAll refuses
  // the text.
  NodeP parseCompare() {
    NodeP a = parseAdd();
    if (!a) return nullptr;
    static const struct {
      const char *s;
      Op op;
    } ops[] = {{"<=", Op::Le}, {">=", Op::Ge}, {"<>", Op::Ne}, {"=", Op::Eq}, {"<", Op::Lt}, {">", Op::Gt}};
    for (const auto &o : ops)
      if (symbol(o.s)) {
        NodeP b = parseAdd();
        if (!b) return nullptr;
        return std::make_unique<Binary>(o.op, std::move(a), std::move(b));
      }
    return a;
  }
  NodeP parseAdd() {
    NodeP a = parseMul();
    while (a) {
      Op op;
      if (symbol("+")) op = Op::Add;
      else if (symbol("-")) op = Op::Sub;
      else break;
      NodeP b = parseMul();
      if (!b) return nullptr;
      a = std::make_unique<Binary>(op, std::move(a), std::move(b));
    }
    return a;
  }
  NodeP parseMul() {
    NodeP a = parseUnary();
    while (a) {
      Op op;
      if (symbol("*")) op = Op::Mul;
      else if (symbol("/")) op = Op::Div;
      else break;
      NodeP b = parseUnary();
      if (!b) return nullptr;
      a = std::make_unique<Binary>(op, std::move(a), std::move(b));
    }
    return a;
  }
  NodeP parseUnary() {
    if (symbol("-")) {
      NodeP a = parseUnary();
      return a ? std::make_unique<Unary>('-', std::move(a)) : nullptr;
    }
    if (symbol("+")) return parseUnary();
    return parsePrimary();
  }

  // Reads exactly `count` arguments with their parentheses. Too few fail at the missing comma, too
  // many at the closing parenthesis. The arguments go to `args`; the returned node only signals
  // success.
  NodeP parseArgs(int count, std::vector<NodeP> *args) {
    if (!symbol("(")) return nullptr;
    for (int i = 0; i < count; ++i) {
      if (i > 0 && !symbol(",")) return nullptr;
      NodeP a = parseOr();
      if (!a) return nullptr;
      args->push_back(std::move(a));
    }
    if (!symbol(")")) return nullptr;
    return std::make_unique<Literal>(QVariant());  // a non-null marker
  }

  NodeP parsePrimary() {
    skip();
    if (pos_ >= s_.size()) return nullptr;
    const QChar c = s_[pos_];
    if (c == '(') {
      ++pos_;
      NodeP a = parseOr();
      if (!a || !symbol(")")) return nullptr;
      return a;
    }
    // Only the quote that opened the text closes it, so the other kind may stand inside undoubled.
    if (c == '\'' || c == '"') {
      QString out;
      ++pos_;
      while (pos_ < s_.size()) {
        if (s_[pos_] == c) {
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == c) {  // doubled quote
            out += c;
            pos_ += 2;
            continue;
          }
          ++pos_;
          return std::make_unique<Literal>(out);
        }
        out += s_[pos_++];
      }
      return nullptr;  // unterminated
    }
    if (c.isDigit() || (c == '.' && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit())) {
      const int start = pos_;
      while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == '.')) ++pos_;
      bool ok = false;
      // The loop above accepts several points; the conversion is what rejects 1.2.3.
      const double d = s_.mid(start, pos_ - start).toDouble(&ok);
      return ok ? std::make_unique<Literal>(d) : nullptr;
    }
    if (!IdentChar(c)) return nullptr;
    const int start = pos_;
    while (pos_ < s_.size() && IdentChar(s_[pos_])) ++pos_;
    const QString id = s_.mid(start, pos_ - start);
    const QString up = id.toUpper();
    // A data set name followed by "." and a field.
    if (pos_ < s_.size() && s_[pos_] == '.' && r_) {
      // Tried before the reserved words, so a data set may bear a name such as COUNT when a point
      // follows it directly.
      if (DataSet *ds = r_->findDataSet(id)) {
        ++pos_;
        return fieldOf(ds);
      }
    }
    skip();
    const bool call = pos_ < s_.size() && s_[pos_] == '(';
    if (up == "TRUE" && !call) return std::make_unique<Literal>(true);
    if (up == "FALSE" && !call) return std::make_unique<Literal>(false);
    if (up == "PAGENUMBER" && !call) return std::make_unique<PageNo>();
    if (up == "PAGECOUNT" && !call) {
      usesPageCount = true;
      return std::make_unique<PageCount>();
    }
    if (up == "IF") {
      std::vector<NodeP> args;
      if (!parseArgs(3, &args)) return nullptr;
      auto n = std::make_unique<If>();
      n->c = std::move(args[0]);
      n->a = std::move(args[1]);
      n->b = std::move(args[2]);
      return n;
    }
    if (up == "COUNT") {
      if (call) {  // COUNT() or COUNT(x): counts records either way
        ++pos_;
        skip();
        if (pos_ < s_.size() && s_[pos_] != ')') {
          // The argument is parsed for its syntax and then dropped, so its value, even a null one,
          // has no effect on the count.
          NodeP a = parseOr();
          if (!a) return nullptr;
        }
        if (!symbol(")")) return nullptr;
      }
      return std::make_unique<Aggregate>(Agg::Count, nullptr);
    }
    static const struct {
      const char *n;
      Agg f;
    } aggs[] = {{"SUM", Agg::Sum}, {"MAX", Agg::Max}, {"MIN", Agg::Min}, {"AVERAGE", Agg::Average}};
    for (const auto &a : aggs)
      if (up == QLatin1String(a.n)) {
        std::vector<NodeP> args;
        if (!parseArgs(1, &args)) return nullptr;
        return std::make_unique<Aggregate>(a.f, std::move(args[0]));
      }
    if (call) return nullptr;  // an unknown function
    // A bare field of the report's master data set.
    if (r_) {
      if (DataSet *ds = r_->findDataSet(r_->dataSetName)) {
        // Goes back to the start of the word because field names may hold blanks: for "Monto total
        // + 1" only "Monto" has been read, and fieldOf must match the full name.
        pos_ = start;
        return fieldOf(ds);
      }
    }
    return nullptr;
  }

  // The field name after "<data set>.": the longest of the data set's field names that stands
  // here, so blanks inside names are fine; without a known list, up to the next operator.
  NodeP fieldOf(DataSet *ds) {
    QStringList names;
    if (ds->source()) names = ds->source()->fieldNames();
    QString best;
    for (const QString &f : names) {
      // With fields "Monto" and "Monto total", the longer one wins whatever their order; the check
      // below also keeps "Monto" from matching the start of "Montos".
      if (f.size() <= best.size()) continue;
      if (s_.mid(pos_, f.size()).compare(f, Qt::CaseInsensitive) != 0) continue;
      const int end = pos_ + f.size();
      if (end < s_.size() && IdentChar(s_[end])) continue;
      best = f;
    }
    if (!best.isEmpty()) {
      pos_ += best.size();
      return std::make_unique<FieldRef>(ds, best);
    }
    if (!names.isEmpty()) return nullptr;  // the data set has no such field
    const int start = pos_;
    while (pos_ < s_.size() && !QStringLiteral("+-*/=<>(),'\"").contains(s_[pos_])) ++pos_;
    const QString f = s_.mid(start, pos_ - start).trimmed();
    // Stops right after the trimmed name: for " Total +" that is start + 1 + 5, leaving the blank
    // before the sign to skip().
    pos_ = start + s_.mid(start, pos_ - start).indexOf(f) + f.size();
    if (f.isEmpty()) return nullptr;
    return std::make_unique<FieldRef>(ds, f);
  }

  const QString &s_;
  const Report *r_;
  int pos_ = 0;
};

}  // namespace

// A null root marks a text that could not be read, or that was never parsed.
struct Expression::Impl {
  QString text;
  NodeP root;
  bool pageCount = false;
};

Expression::Expression() : d_(std::make_unique<Impl>()) {}
Expression::~Expression() = default;

bool Expression::parse(const QString &text, const Report *report) {
  d_->text = text;
  Parser p(text, report);
  d_->root = p.parseAll();
  // The parser's flag may be set before a later failure, as in "PAGECOUNT +", so it counts only
  // when a tree came out.
  d_->pageCount = d_->root && p.usesPageCount;
  return d_->root != nullptr;
}

bool Expression::valid() const { return d_->root != nullptr; }
bool Expression::hasAggregates() const { return d_->root && d_->root->aggregates(); }
bool Expression::usesPageCount() const { return d_->pageCount; }

QVariant Expression::evaluate(const ExprEnvironment &env) {
  if (!d_->root) return d_->text;
  return d_->root->eval(env);
}

// Call once per record: feeding the same record twice adds it twice.
void Expression::accumulate(const ExprEnvironment &env) {
  if (d_->root) d_->root->accumulate(env);
}

void Expression::resetAggregates() {
  if (d_->root) d_->root->reset();
}

// The control's running values live in its parsed expression, kept in its run-time slot.
void Expr::reset() {
  // The cast relies on the slot holding an Expression. An empty slot, where nothing has been
  // parsed yet, is passed over.
  if (auto *e = static_cast<Expression *>(runtime.get())) e->resetAggregates();
}

}  // namespace rpt
