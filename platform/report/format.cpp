#include "platform/report/format.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <cmath>

namespace rpt {

namespace {

// Digits of |value| rounded half away from zero to `decimals` places, taken from its
// 15-significant-digit decimal form so that binary noise (0.1 + 0.2) does not show.
// Answers the integer digits (no leading zeros; "" for zero) and exactly `decimals` digits.
void Digits(double value, int decimals, QString *intPart, QString *fracPart) {
  double a = std::fabs(value);
  // The significant digits and the decimal exponent.
  const QString e = QString::number(a, 'e', 14);  // d.dddddddddddddde±xx
  const int epos = e.indexOf('e');
  QString mant = e.left(epos);
  mant.remove('.');
  int exp10 = e.mid(epos + 1).toInt();  // value = 0.mant × 10^(exp10 + 1)
  if (a == 0) {
    mant = QStringLiteral("0");
    exp10 = 0;
  }
  // Place the digits: intDigits before the point.
  const int intDigits = exp10 + 1;
  QString all;  // digits of the number with the point after `point` digits
  int point;
  if (intDigits <= 0) {
    all = QString(-intDigits, '0') + mant;
    point = 0;
  } else {
    all = mant;
    if (all.size() < intDigits) all += QString(intDigits - all.size(), '0');
    point = intDigits;
  }
  const int keep = point + decimals;
  if (all.size() < keep) all += QString(keep - all.size(), '0');
  bool roundUp = all.size() > keep && all[keep] >= '5';
  all.truncate(keep);
  if (roundUp) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      if (all[i] == '9') {
        all[i] = '0';
      } else {
        all[i] = QChar(all[i].unicode() + 1);
        break;
      }
    }
    if (i < 0) {
      all.prepend('1');
      ++point;
    }
  }
  QString ip = all.left(point);
  while (ip.startsWith('0')) ip.remove(0, 1);
  *intPart = ip;
  *fracPart = all.mid(point);
}

struct Token {
  enum Kind { Digit0, DigitHash, Point, Comma, Literal } kind;
  QString text;
};

QList<Token> Tokens(const QString &section) {
  QList<Token> out;
  for (int i = 0; i < section.size(); ++i) {
    const QChar c = section[i];
    if (c == '0') out.append(Token{Token::Digit0, {}});
    else if (c == '#') out.append(Token{Token::DigitHash, {}});
    else if (c == '.') out.append(Token{Token::Point, {}});
    else if (c == ',') out.append(Token{Token::Comma, {}});
    else if (c == '\'' || c == '"') {
      const int end = section.indexOf(c, i + 1);
      const QString lit = end < 0 ? section.mid(i + 1) : section.mid(i + 1, end - i - 1);
      out.append(Token{Token::Literal, lit});
      i = end < 0 ? section.size() : end;
    } else {
      out.append(Token{Token::Literal, QString(c)});
    }
  }
  return out;
}

QString FormatSection(const QString &section, double value, bool sign) {
  const QList<Token> toks = Tokens(section);
  int pointAt = -1;
  bool thousands = false;
  for (int i = 0; i < toks.size(); ++i) {
    if (toks[i].kind == Token::Point && pointAt < 0) pointAt = i;
    if (toks[i].kind == Token::Comma) thousands = true;
  }
  const int intEnd = pointAt < 0 ? toks.size() : pointAt;
  // Integer placeholders and how many digits must show (from the first "0" on).
  QList<int> intSlots;
  int minInt = 0;
  bool seenZero = false;
  for (int i = 0; i < intEnd; ++i) {
    if (toks[i].kind == Token::Digit0 || toks[i].kind == Token::DigitHash) {
      intSlots << i;
      if (toks[i].kind == Token::Digit0) seenZero = true;
      if (seenZero) ++minInt;
    }
  }
  int maxDec = 0, minDec = 0;
  if (pointAt >= 0)
    for (int i = pointAt + 1; i < toks.size(); ++i) {
      if (toks[i].kind == Token::Digit0 || toks[i].kind == Token::DigitHash) {
        ++maxDec;
        if (toks[i].kind == Token::Digit0) minDec = maxDec;
      }
    }
  if (intSlots.isEmpty() && maxDec == 0) {
    // No placeholder at all: the section is printed as it stands.
    QString out;
    for (const Token &t : toks)
      out += t.kind == Token::Literal ? t.text : t.kind == Token::Point ? QStringLiteral(".") : QString();
    return out;
  }
  QString ip, fp;
  Digits(value, maxDec, &ip, &fp);
  while (fp.size() > minDec && fp.endsWith('0')) fp.chop(1);
  if (ip.size() < minInt) ip = QString(minInt - ip.size(), '0') + ip;

  QString out;
  if (sign) out += '-';
  // Integer part: digits fill the placeholders from the right; the first placeholder takes
  // whatever is left over in front.
  const int nd = ip.size();
  int next = 0;  // next digit of ip to emit
  auto put = [&](int count) {
    for (int k = 0; k < count && next < nd; ++k, ++next) {
      out += ip[next];
      const int fromRight = nd - next;  // 1 = units
      if (thousands && fromRight > 1 && (fromRight - 1) % 3 == 0) out += ',';
    }
  };
  const int slotCount = intSlots.size();
  int slotNo = 0;
  for (int i = 0; i < intEnd; ++i) {
    const Token &t = toks[i];
    if (t.kind == Token::Literal) {
      out += t.text;
    } else if (t.kind == Token::Digit0 || t.kind == Token::DigitHash) {
      // Digits owed to this slot: those beyond the remaining slotCount after it.
      const int remainingSlots = slotCount - slotNo - 1;
      const int owed = (nd - next) - remainingSlots;
      put(slotNo == 0 ? qMax(owed, 0) : qMin(qMax(owed, 0), 1));
      ++slotNo;
    }
  }
  put(nd - next);
  if (pointAt >= 0) {
    if (!fp.isEmpty()) out += '.';
    int fd = 0;
    for (int i = pointAt + 1; i < toks.size(); ++i) {
      const Token &t = toks[i];
      if (t.kind == Token::Literal) out += t.text;
      else if ((t.kind == Token::Digit0 || t.kind == Token::DigitHash) && fd < fp.size()) out += fp[fd++];
    }
  }
  return out;
}

QStringList Sections(const QString &mask) {
  // Split at ";" outside quotes.
  QStringList out;
  QString cur;
  QChar quote;
  for (const QChar c : mask) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      out << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  out << cur;
  return out;
}

}  // namespace

QString FormatNumber(const QString &mask, double value) {
  if (mask.isEmpty()) return FormatGeneral(value);
  if (!std::isfinite(value)) return FormatGeneral(value);
  const QStringList s = Sections(mask);
  // Whether the value shows as zero in the first section decides on the zero section and on
  // the sign, so that -0.001 never prints as "-0.00".
  const QString first = FormatSection(s[0], value, false);
  bool zero = true;
  for (const QChar c : first)
    if (c.isDigit() && c != '0') zero = false;
  if (value == 0 || zero) {
    if (s.size() >= 3 && !s[2].isEmpty()) return FormatSection(s[2], 0, false);
    return FormatSection(s[0], 0, false);
  }
  if (value < 0) {
    if (s.size() >= 2 && !s[1].isEmpty()) return FormatSection(s[1], value, false);
    return FormatSection(s[0], value, true);
  }
  return first;
}

QString FormatGeneral(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (value == 0) return QStringLiteral("0");
  QString s = QString::number(value, 'g', 15);
  const int e = s.indexOf('e');
  if (e >= 0) {
    // 1.5e-07 -> 1.5E-7, 1e+20 -> 1E20
    QString mant = s.left(e);
    int exp = s.mid(e + 1).toInt();
    s = mant + 'E' + QString::number(exp);
  }
  return s;
}

QString FormatValue(const QVariant &v, const QString &mask, const ValueFormats &f) {
  if (v.isNull() || !v.isValid()) return QString();
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return FormatNumber(mask, v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return FormatNumber(mask, v.toDouble());
    case QMetaType::Bool: return v.toBool() ? f.yes : f.no;
    case QMetaType::QDate: return v.toDate().toString(f.date);
    case QMetaType::QTime: return v.toTime().toString(f.time);
    case QMetaType::QDateTime: return v.toDateTime().toString(f.dateTime);
    default: return v.toString();
  }
}

}  // namespace rpt
