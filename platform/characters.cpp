/*
 * Walks UTF-16 text one code point at a time; counting and cutting both step through
 * NextCharacter, so they agree on where a character ends.
 */
#include "platform/characters.h"

namespace plat {
namespace {
// Where the character that starts at unit i ends.
qsizetype NextCharacter(const QString &text, qsizetype i) {
  // The bounds test must precede the second at(), since a high surrogate may end the text.
  if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) return i + 2;
  return i + 1;
}
}  // namespace

int CharacterCount(const QString &text) {
  int n = 0;
  for (qsizetype i = 0; i < text.size(); i = NextCharacter(text, i)) ++n;
  return n;
}

QString LeftCharacters(const QString &text, int n) {
  if (n <= 0) return {};
  qsizetype i = 0;
  for (int k = 0; k < n && i < text.size(); ++k) i = NextCharacter(text, i);
  return i >= text.size() ? text : text.left(i);
}

}  // namespace plat
