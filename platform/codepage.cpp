#include "platform/codepage.h"

namespace plat {
namespace {
// Code page 1252 fills 0x80..0x9F with typographic characters where Latin-1 has controls;
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned (0 here).
constexpr char16_t kAlto[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char Byte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (kAlto[i] != 0 && kAlto[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}
}  // namespace

QByteArray ToWindows1252(const QString &text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    // A character outside the basic plane is one character on the device, not two.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
    out.append(c.isSurrogate() ? '?' : Byte(c.unicode()));
  }
  return out;
}

QString FromWindows1252(const QByteArray &bytes) {
  QString out;
  out.reserve(bytes.size());
  for (const char b : bytes) {
    const auto c = static_cast<unsigned char>(b);
    const char16_t alto = (c >= 0x80 && c < 0xA0) ? kAlto[c - 0x80] : 0;
    out.append(QChar(alto != 0 ? alto : char16_t(c)));
  }
  return out;
}

bool EncodeWindows1252(const QString &text, QByteArray *out) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || (c >= 0x80 && c < 0xA0 && kAlto[c - 0x80] == 0)) {
      bytes.append(static_cast<char>(c));
      continue;
    }
    const char b = Byte(c);
    if (b == '?') return false;
    bytes.append(b);
  }
  *out = bytes;
  return true;
}

}  // namespace plat
