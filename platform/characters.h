#pragma once
#include <QString>

namespace plat {

// Texts measured as a person reads them and as a text field's size is given: in Unicode code
// points. QString holds a character outside the basic plane (an emoji, a rare CJK ideograph) as
// two UTF-16 units; measured in units it would count twice, and a cut between the two would
// leave half a character that no encoding can store.

// The characters of the text. A lone surrogate unit counts as one.
int CharacterCount(const QString &text);

// The first n characters of the text (all of it when it has no more; none for n <= 0), never
// cutting a character in two.
QString LeftCharacters(const QString &text, int n);

}  // namespace plat
