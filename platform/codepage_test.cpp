/*
 * Checks both encoders against tables of text and expected bytes, comparing the whole result so
 * that a character yielding two bytes fails just as a wrong byte does.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

TEST(ToWindows1252, OneBytePerCharacter) {
  const struct {
    QString texto;
    // The first a of ñandú is written \x61 because a hex escape takes in every hex digit after it;
    // a plain a would extend \xF1.
    QByteArray bytes;
  } casos[] = {
      {QStringLiteral("CAJA ABIERTA"), "CAJA ABIERTA"},
      {QStringLiteral("AÑO ñandú ¿Sí? º ª"), "A\xD1O \xF1\x61nd\xFA \xBFS\xED? \xBA \xAA"},
      {QStringLiteral("€ “x” – …"), "\x80 \x93x\x94 \x96 \x85"},
      {QStringLiteral("Ā"), "?"},                        // not in the code page
      {QString::fromUtf8("a\xF0\x9F\x98\x80" "b"), "a?b"},  // one character, one byte
      {QString(QChar(0x81)), "?"},                       // unassigned in the code page
  };
  for (const auto &c : casos) EXPECT_EQ(plat::ToWindows1252(c.texto), c.bytes) << c.texto.toStdString();
}

// The same letter differs between the two pages: Ñ is 0xA5 here but 0xD1 in Windows-1252.
TEST(ToCodePage850, SpanishLettersAndSigns) {
  const struct {
    QString texto;
    QByteArray bytes;
  } casos[] = {
      {QStringLiteral("FACTURA 12"), "FACTURA 12"},
      {QStringLiteral("Ñáéíóú¿"), "\xA5\xA0\x82\xA1\xA2\xA3\xA8"},
      {QStringLiteral("ñÁÉÍÓÚü¡ºª"), "\xA4\xB5\x90\xD6\xE0\xE9\x81\xAD\xA7\xA6"},
      {QStringLiteral("─│┌"), "\xC4\xB3\xDA"},
      {QStringLiteral("€"), "?"},                        // not in the code page
      {QString::fromUtf8("a\xF0\x9F\x98\x80" "b"), "a?b"},  // one character, one byte
  };
  for (const auto &c : casos) EXPECT_EQ(plat::ToCodePage850(c.texto), c.bytes) << c.texto.toStdString();
}
