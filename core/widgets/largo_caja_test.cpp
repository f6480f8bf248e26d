// A text box limited in characters, as the fields it fills are: an emoji or a CJK ideograph is
// one character, though it takes two UTF-16 units.
#include "core/widgets/largo_caja.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");
const QString kIdeograma = QString::fromUtf8("\xF0\xA0\x80\x8B");

TEST(LimitarCaracteres, TheBoxTakesItsCharactersWhateverTheirUnitsAndRefusesMoreWhole) {
  const struct {
    const char *caso;
    QString pegado;
    QString queda;  // what the box holds after the paste into a box of 10
  } casos[] = {
      {"diez emoji", kEmoji.repeated(10), kEmoji.repeated(10)},
      {"diez ideogramas y acentos", kIdeograma.repeated(5) + QString::fromUtf8("ñáéíó"),
       kIdeograma.repeated(5) + QString::fromUtf8("ñáéíó")},
      {"once emoji", kEmoji.repeated(11), QString()},
      {"once letras", QStringLiteral("abcdefghijk"), QString()},
  };
  for (const auto &c : casos) {
    QLineEdit caja;
    LimitarCaracteres(&caja, 10);
    caja.insert(c.pegado);  // as a paste: through the box's rules
    EXPECT_EQ(caja.text(), c.queda) << c.caso;
  }
  // Typed one key at a time, the eleventh character does not go in.
  QLineEdit caja;
  LimitarCaracteres(&caja, 10);
  caja.insert(kEmoji.repeated(9) + "a");
  QTest::keyClicks(&caja, "b");
  caja.insert(kEmoji);
  EXPECT_EQ(caja.text(), kEmoji.repeated(9) + "a");
}

}  // namespace
