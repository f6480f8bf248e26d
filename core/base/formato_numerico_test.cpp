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

// A figure as the windows write it takes the separators the money boxes show; anything else
// stays as written.
TEST(FormatoNumerico, UnaCifraLlevaSusSeparadoresDeMiles) {
  const struct {
    const char *texto, *mostrado;
  } casos[] = {{"0.00", "0.00"},
               {"999.99", "999.99"},
               {"1000.00", "1,000.00"},
               {"-1234567.89", "-1,234,567.89"},
               {"86419752.30", "86,419,752.30"},
               {"333333333333.33", "333,333,333,333.33"},
               {"999999999999.99", "999,999,999,999.99"},
               {"-1159999999999.99", "-1,159,999,999,999.99"},
               {"1,234.50", "1,234.50"},
               {"0000012345", "0000012345"},
               {"P1", "P1"},
               {"", ""},
               {"2*3.5", "2*3.5"},
               {"  +1234.5 ", "  +1,234.5 "},
               {"\t-12345.67\n", "\t-12,345.67\n"},
               {"1234.", "1234."},
               {".50", ".50"},
               {"12 345.5", "12 345.5"},
               {"1234.5x", "1234.5x"},
               {"--1234.5", "--1234.5"},
               {"\xa0" "1234.5", "\xa0" "1234.5"}};
  for (const auto &c : casos) EXPECT_EQ(CifraConMiles(QString::fromLatin1(c.texto)), QString::fromLatin1(c.mostrado)) << c.texto;
  // Digits of other scripts are not the program's figures.
  const QString arabigas = QString::fromUtf8("\u0661\u0662\u0663\u0664.\u0665");
  EXPECT_EQ(CifraConMiles(arabigas), arabigas);
}

// An amount a window or a message shows: rounded to the cent as the program rounds it, with its
// separators; a quantity with its own decimals.
TEST(FormatoNumerico, UnMontoSeMuestraConSusSeparadores) {
  const struct {
    long double x;
    const char *monto;
  } casos[] = {{0, "0.00"},
               {999.994L, "999.99"},
               {999.996L, "1,000.00"},
               {2.675, "2.67"},
               {-1234567.886L, "-1,234,567.89"},
               {116801840.35L, "116,801,840.35"},
               {999999999999.99L, "999,999,999,999.99"},
               {-999999999999.99L, "-999,999,999,999.99"},
               {1000001432098.74L, "1,000,001,432,098.74"}};
  for (const auto &c : casos) EXPECT_EQ(MontoConMiles(c.x), QString::fromLatin1(c.monto)) << double(c.x);
  EXPECT_EQ(CifraFijaConMiles(999999999.999L, 3), "999,999,999.999");
  EXPECT_EQ(CifraFijaConMiles(1234.5L, 2), "1,234.50");
  EXPECT_EQ(CifraFijaConMiles(12, 0), "12");
}
