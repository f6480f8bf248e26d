#include "core/base/formato_numerico.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/locale_maquina.h"

TEST(FormatoNumerico, ElDelProgramaSeImponeAlDeLaMaquina) {
  TLocaleComaDeLaMaquina maquina;
  FijarFormatoNumerico();
  // Qt: what the numeric widgets and item views read and write.
  bool ok = false;
  EXPECT_EQ(QLocale().toDouble(QStringLiteral("7.25"), &ok), 7.25);
  EXPECT_TRUE(ok);
  EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1,234.50"));
  EXPECT_EQ(QLocale().decimalPoint(), QString(SeparadorDecimal()));
  EXPECT_EQ(QLocale().groupSeparator(), QString(SeparadorMiles()));
  // The C library.
  char texto[32];
  std::snprintf(texto, sizeof texto, "%.2f", 7.25);
  EXPECT_STREQ(texto, "7.25");
  EXPECT_EQ(std::strtod("7.25", nullptr), 7.25);
}
