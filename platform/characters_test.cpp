#include "platform/characters.h"

#include <gtest/gtest.h>

namespace {

// Built from UTF-8 so that the cases read as what a person types.
QString U(const char *utf8) { return QString::fromUtf8(utf8); }

const char *const kEmoji = "\xF0\x9F\x98\x80";       // U+1F600, two UTF-16 units
const char *const kIdeograma = "\xF0\xA0\x80\x8B";   // U+2000B, a CJK ideograph beyond the basic plane

TEST(CharacterCount, CountsCodePointsNotUtf16Units) {
  const struct {
    QString texto;
    int caracteres;
  } casos[] = {
      {QString(), 0},
      {U("abc"), 3},
      {U("ñandú Ñ"), 7},                                             // accented letters: one unit each
      {U("日本語"), 3},                                               // CJK of the basic plane
      {U(kEmoji), 1},
      {U("a") + U(kEmoji) + U("b") + U(kIdeograma), 4},
      {U(kEmoji).repeated(30), 30},                                  // 60 units
      {QString(QChar(0xD83D)), 1},                                   // a lone high surrogate
      {QString(QChar(0xDE00)) + QChar(0xD83D), 2},                   // low before high: two lone units
  };
  for (const auto &c : casos) EXPECT_EQ(plat::CharacterCount(c.texto), c.caracteres) << c.texto.toStdString();
}

TEST(LeftCharacters, NeverCutsACharacterInTwo) {
  const QString texto = U("a") + U(kEmoji) + U("ñ") + U(kIdeograma);  // 4 characters, 6 units
  const struct {
    int n;
    QString parte;
  } casos[] = {
      {-1, QString()},
      {0, QString()},
      {1, U("a")},
      {2, U("a") + U(kEmoji)},
      {3, U("a") + U(kEmoji) + U("ñ")},
      {4, texto},
      {5, texto},
  };
  for (const auto &c : casos) EXPECT_EQ(plat::LeftCharacters(texto, c.n), c.parte) << c.n;
}

}  // namespace
