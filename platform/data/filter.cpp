// Record filters in the engine's expression syntax, compiled to a parameterised WHERE fragment.
//
//   expr    := and ("or" and)*
//   and     := not ("and" not)*
//   not     := "not" not | "(" expr ")" | compare
//   compare := operand [op operand]        op: = <> != < > <= >=
//   operand := [Field name] | FieldName | 'text' | "text" | number | null
//
// A text constant compared with = or <> that ends in "*" matches every value that starts with
// the text before it (the engine's partial compare). Blank text fields compare as ''. Field
// names match without regard to case. Nothing of the expression reaches the SQL text except
// the quoted names of the table's own fields; every constant is a bound parameter.
#include "platform/data/internal.h"

namespace plat {

QString FilterQuote(const QString &text) {
  QString s = text;
  s.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + s + QLatin1Char('\'');
}

namespace data {



namespace {

enum class Tok { End, Field, String, Number, Null, LParen, RParen, Op, And, Or, Not, Is };

struct Token {
  Tok kind = Tok::End;
  QString text;
  int pos = 0;
};

struct Operand {
  enum Kind { Field, Constant, Null } kind = Constant;
  int field = -1;
  QString text;  // constant as written
  bool isNumber = false;
};

class Compiler {
 public:
  Compiler(const QString &src, const TableDef &def, bool server) : src_(src), def_(def), server_(server) {
    advance();
  }

  CompiledFilter run() {
    CompiledFilter out;
    if (tok_.kind == Tok::End) return out;
    out.sql = parseOr().sql;
    if (tok_.kind != Tok::End) fail(QStringLiteral("texto inesperado"));
    out.binds = binds_;
    return out;
  }

 private:
  // Far deeper than any real filter; they keep this parser's recursion and the statement's
  // nesting bounded whatever the text.
  static constexpr int kMaxNesting = 200;
  static constexpr int kMaxSqlDepth = 40;

  [[noreturn]] void fail(const QString &why) const {
    throw DataError(err::BadFilter,
                    QStringLiteral("Filtro inválido (%1, posición %2): %3").arg(why, QString::number(tok_.pos + 1), src_));
  }

  static bool identChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('%');
  }

  void advance() {
    while (i_ < src_.size() && src_[i_].isSpace()) ++i_;
    tok_ = Token{};
    tok_.pos = int(i_);
    if (i_ >= src_.size()) return;
    const QChar c = src_[i_];
    if (c == QLatin1Char('(')) { ++i_; tok_.kind = Tok::LParen; return; }
    if (c == QLatin1Char(')')) { ++i_; tok_.kind = Tok::RParen; return; }
    if (c == QLatin1Char('[')) {
      const qsizetype end = src_.indexOf(QLatin1Char(']'), i_ + 1);
      if (end < 0) fail(QStringLiteral("falta ']'"));
      tok_.kind = Tok::Field;
      tok_.text = src_.mid(i_ + 1, end - i_ - 1);
      i_ = end + 1;
      return;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      QString s;
      qsizetype j = i_ + 1;
      for (;;) {
        if (j >= src_.size()) fail(QStringLiteral("texto sin cerrar"));
        if (src_[j] == c) {
          if (j + 1 < src_.size() && src_[j + 1] == c) {  // doubled quote
            s += c;
            j += 2;
            continue;
          }
          break;
        }
        s += src_[j++];
      }
      i_ = j + 1;
      tok_.kind = Tok::String;
      tok_.text = s;
      return;
    }
    if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=') || c == QLatin1Char('!')) {
      QString op(c);
      ++i_;
      if (i_ < src_.size() && (src_[i_] == QLatin1Char('=') || (c == QLatin1Char('<') && src_[i_] == QLatin1Char('>')))) {
        op += src_[i_];
        ++i_;
      }
      if (op == QLatin1String("!")) fail(QStringLiteral("operador desconocido"));
      if (op == QLatin1String("!=")) op = QStringLiteral("<>");
      if (op == QLatin1String("==")) op = QStringLiteral("=");
      tok_.kind = Tok::Op;
      tok_.text = op;
      return;
    }
    if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i_ + 1 < src_.size() &&
                        src_[i_ + 1].isDigit())) {
      qsizetype j = i_ + 1;
      while (j < src_.size() && (src_[j].isDigit() || src_[j] == QLatin1Char('.'))) ++j;
      tok_.kind = Tok::Number;
      tok_.text = src_.mid(i_, j - i_);
      i_ = j;
      return;
    }
    if (identChar(c)) {
      qsizetype j = i_;
      while (j < src_.size() && identChar(src_[j])) ++j;
      const QString w = src_.mid(i_, j - i_);
      i_ = j;
      const QString lw = w.toLower();
      if (lw == QLatin1String("and")) tok_.kind = Tok::And;
      else if (lw == QLatin1String("or")) tok_.kind = Tok::Or;
      else if (lw == QLatin1String("not")) tok_.kind = Tok::Not;
      else if (lw == QLatin1String("null")) tok_.kind = Tok::Null;
      else if (lw == QLatin1String("is")) tok_.kind = Tok::Is;
      else tok_.kind = Tok::Field;
      tok_.text = w;
      return;
    }
    fail(QStringLiteral("carácter inesperado"));
  }

  // A piece of the statement and how deeply its parentheses nest.
  struct Part {
    QString sql;
    int depth = 0;
  };

  // Each piece is copied into its parent once (nesting is bounded), so the text is built in
  // time proportional to its length. A chain of "and" or "or" is grouped as a balanced tree:
  // chained, 1,000 terms would already pass the database's expression depth.
  static void balanced(const std::vector<Part> &parts, size_t lo, size_t hi, const QString &op, QString &out) {
    if (hi - lo == 1) {
      out += parts[lo].sql;
      return;
    }
    const size_t mid = lo + (hi - lo) / 2;
    out += QLatin1Char('(');
    balanced(parts, lo, mid, op, out);
    out += op;
    balanced(parts, mid, hi, op, out);
    out += QLatin1Char(')');
  }

  Part join(std::vector<Part> &parts, const QString &op) {
    if (parts.size() == 1) return std::move(parts.front());
    qsizetype size = 0;
    int depth = 0;
    for (const Part &p : parts) {
      size += p.sql.size() + op.size() + 2;
      depth = qMax(depth, p.depth);
    }
    for (size_t n = 1; n < parts.size(); n *= 2) ++depth;
    Part out;
    out.sql.reserve(size);
    balanced(parts, 0, parts.size(), op, out.sql);
    out.depth = depth;
    checkDepth(depth);
    return out;
  }

  // The database's parser takes about 45 nested parentheses; a deeper filter is refused here
  // with a parse error instead of failing there.
  void checkDepth(int depth) const {
    if (depth > kMaxSqlDepth) fail(QStringLiteral("expresión demasiado anidada"));
  }

  Part parseOr() {
    std::vector<Part> parts;
    parts.push_back(parseAnd());
    while (tok_.kind == Tok::Or) {
      advance();
      parts.push_back(parseAnd());
    }
    return join(parts, QStringLiteral(" OR "));
  }

  Part parseAnd() {
    std::vector<Part> parts;
    parts.push_back(parseNot());
    while (tok_.kind == Tok::And) {
      advance();
      parts.push_back(parseNot());
    }
    return join(parts, QStringLiteral(" AND "));
  }

  Part parseNot() {
    if (tok_.kind != Tok::Not && tok_.kind != Tok::LParen) return Part{parseCompare(), 2};
    // Parentheses the user wrote add no depth to the statement, but every level is a call.
    if (++nesting_ > kMaxNesting) fail(QStringLiteral("expresión demasiado anidada"));
    Part p;
    if (tok_.kind == Tok::Not) {
      advance();
      Part inner = parseNot();
      p.sql = QStringLiteral("(NOT ") + inner.sql + QLatin1Char(')');
      p.depth = inner.depth + 1;
      checkDepth(p.depth);
    } else {
      advance();
      p = parseOr();
      if (tok_.kind != Tok::RParen) fail(QStringLiteral("falta ')'"));
      advance();
    }
    --nesting_;
    return p;
  }

  Operand parseOperand() {
    Operand o;
    switch (tok_.kind) {
      case Tok::Field: {
        const QString n = tok_.text.trimmed();
        for (int k = 0; k < def_.fields.size(); ++k)
          if (def_.fields[k].name.compare(n, Qt::CaseInsensitive) == 0) o.field = k;
        if (o.field < 0) fail(QStringLiteral("campo desconocido '%1'").arg(n));
        o.kind = Operand::Field;
        break;
      }
      case Tok::String: o.kind = Operand::Constant; o.text = tok_.text; break;
      case Tok::Number: o.kind = Operand::Constant; o.text = tok_.text; o.isNumber = true; break;
      case Tok::Null: o.kind = Operand::Null; break;
      default: fail(QStringLiteral("se esperaba un campo o un valor"));
    }
    advance();
    return o;
  }

  QString column(int k) const { return QuoteIdent(def_.fields[k].name); }
  // Text compares by code point on both databases; a server is told so, whatever its locale.
  QString textColumn(const QString &e) const { return server_ ? e + QStringLiteral(" COLLATE \"C\"") : e; }
  // A bound value; a server is told its type, which it cannot always guess from the statement.
  QString mark(int k) const {
    return server_ ? QStringLiteral("CAST(? AS ") + ServerType(def_.fields[k].type) + QLatin1Char(')')
                   : QStringLiteral("?");
  }
  // A comparison that may be null, as true or false.
  QString truth(const QString &e) const {
    return server_ ? QStringLiteral("COALESCE(%1, false)").arg(e) : QStringLiteral("IFNULL(%1, 0)").arg(e);
  }
  QString always() const { return server_ ? QStringLiteral("true") : QStringLiteral("1"); }
  bool isText(int k) const {
    return def_.fields[k].type == FieldType::String || def_.fields[k].type == FieldType::Memo;
  }
  // Blank text reads as '' so that comparisons treat null and empty alike.
  QString valueExpr(int k) const {
    return isText(k) ? textColumn(QStringLiteral("COALESCE(%1, '')").arg(column(k))) : column(k);
  }

  QString bindFor(int k, const QString &text) {
    const FieldDef &f = def_.fields[k];
    if (isText(k)) {
      binds_ << text;  // compared as written, not cut to the field size
    } else {
      try {
        const QVariant v = ToStorage(f, text);
        binds_ << v;
      } catch (const DataError &) {
        fail(QStringLiteral("valor '%1' inválido para %2").arg(text, f.name));
      }
    }
    return mark(k);
  }

  static QString flip(const QString &op) {
    if (op == QLatin1String("<")) return QStringLiteral(">");
    if (op == QLatin1String(">")) return QStringLiteral("<");
    if (op == QLatin1String("<=")) return QStringLiteral(">=");
    if (op == QLatin1String(">=")) return QStringLiteral("<=");
    return op;
  }

  QString parseCompare() {
    Operand a = parseOperand();
    if (tok_.kind == Tok::Is) {  // field is [not] null
      advance();
      bool neg = false;
      if (tok_.kind == Tok::Not) {
        neg = true;
        advance();
      }
      if (tok_.kind != Tok::Null || a.kind != Operand::Field) fail(QStringLiteral("se esperaba 'null'"));
      advance();
      return nullTest(a.field, neg);
    }
    if (tok_.kind != Tok::Op) {
      // A lone field is true when not blank and not zero/false.
      if (a.kind != Operand::Field) fail(QStringLiteral("se esperaba un operador"));
      if (!server_) return QStringLiteral("(%1 IS NOT NULL AND %1 <> '' AND %1 <> 0)").arg(column(a.field));
      // The server compares like with like: text with the text of zero, numbers with zero.
      const FieldType t = def_.fields[a.field].type;
      if (ServerType(t) == QLatin1String("text"))
        return QStringLiteral("(%1 IS NOT NULL AND %1 <> '' AND %1 <> '0')").arg(column(a.field));
      if (ServerType(t) == QLatin1String("bytea")) return QStringLiteral("(%1 IS NOT NULL)").arg(column(a.field));
      return QStringLiteral("(%1 IS NOT NULL AND %1 <> 0)").arg(column(a.field));
    }
    QString op = tok_.text;
    advance();
    Operand b = parseOperand();
    if (a.kind != Operand::Field && b.kind == Operand::Field) {
      std::swap(a, b);
      op = flip(op);
    }
    if (a.kind != Operand::Field) fail(QStringLiteral("la comparación necesita un campo"));
    if (op == QLatin1String("<>")) return QStringLiteral("(NOT %1)").arg(compare(a, QStringLiteral("="), b));
    return compare(a, op, b);
  }

  QString nullTest(int k, bool negate) const {
    const QString base = isText(k) ? QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column(k))
                                   : QStringLiteral("(%1 IS NULL)").arg(column(k));
    return negate ? QStringLiteral("(NOT %1)").arg(base) : base;
  }

  // Always answers true or false (never null), so that NOT works as the user expects.
  QString compare(const Operand &a, const QString &op, const Operand &b) {
    const int k = a.field;
    if (b.kind == Operand::Null) {
      if (op != QLatin1String("=")) fail(QStringLiteral("null solo admite = y <>"));
      return nullTest(k, false);
    }
    if (b.kind == Operand::Field) {
      return truth(QStringLiteral("%1 %2 %3").arg(valueExpr(k), op, valueExpr(b.field)));
    }
    if (isText(k)) {
      if (op == QLatin1String("=") && b.text.isEmpty()) return nullTest(k, false);
      if (op == QLatin1String("=") && b.text.endsWith(QLatin1Char('*'))) {
        const QString prefix = b.text.left(b.text.size() - 1);
        if (prefix.isEmpty()) return always();
        binds_ << prefix;
        // substr counts characters; a character outside the basic plane is two UTF-16 units.
        const qsizetype characters = prefix.toUcs4().size();
        return QStringLiteral("(substr(COALESCE(%1, ''), 1, %2) = %3)")
            .arg(column(k), QString::number(characters), mark(k));
      }
      binds_ << b.text;
      return QStringLiteral("(%1 %2 %3)").arg(valueExpr(k), op, mark(k));
    }
    const QString bound = bindFor(k, b.text);
    return truth(QStringLiteral("%1 %2 %3").arg(server_ && ServerType(def_.fields[k].type) == QLatin1String("text")
                                                     ? textColumn(column(k))
                                                     : column(k),
                                                 op, bound));
  }

  const QString &src_;
  const TableDef &def_;
  bool server_;
  qsizetype i_ = 0;
  Token tok_;
  QVariantList binds_;
  int nesting_ = 0;
};

}  // namespace

CompiledFilter CompileFilter(const QString &expression, const TableDef &def, bool server) {
  return Compiler(expression, def, server).run();
}

}  // namespace data
}  // namespace plat
