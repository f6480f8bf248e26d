/*
 * Checks number masks, the general number form, and expressions from parsing to formatted result.
 * The expression tests share a fixture with a report whose master data set is a three-row
 * ListSource, so results can be worked out by hand. Most expressions are evaluated once on the
 * first row; the running values are fed by walking all rows, as a report does while printing.
 */
#include "platform/report/expression.h"

#include <gtest/gtest.h>

#include "platform/report/datasource.h"
#include "platform/report/format.h"
#include "platform/report/report.h"

namespace {

// Each row gives a mask, a value and the wanted text. 0.125 is an exact binary tie and shows the
// rounding direction; 2.675 is stored slightly below its decimal form, so rounding the raw double
// would give 2.67.
TEST(Mask, Cases) {
  const struct {
    const char *mask;
    double value;
    const char *want;
  } cases[] = {
      {"#,##0.00;-#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0.00;-#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00;-#,##0.00", 0, "0.00"},
      {"#,##0.00;-#,##0.00", -0.001, "0.00"},   // no "-0.00"
      {"#,##0.00", -5, "-5.00"},                 // no negative section: a leading sign
      {"#,##0.00;(#,##0.00)", -5, "(5.00)"},
      {"#,##0.00;-#,##0.00;'cero'", 0, "cero"},
      {"#,##0.00;;'cero'", -3, "-3.00"},         // empty negative section: the first one
      {"0.00", 0.125, "0.13"},                   // halves away from zero
      {"0.00", 2.675, "2.68"},                   // 15 significant digits, then rounding
      {"#,##0.00", 0.1 + 0.2, "0.30"},
      {"0.##", 5, "5"},
      {"0.##", 5.5, "5.5"},
      {"#.##", 0.5, ".5"},
      {"000", 7, "007"},
      {"#,##0", 999.5, "1,000"},
      {"'Bs.' #,##0.00", 1500, "Bs. 1,500.00"},
      {"#,##0.00 \"Bs\"", 1500, "1,500.00 Bs"},
      {"(###) ###-####", 5551234567.0, "(555) 123-4567"},
      {"#,##0.00", 1e15, "1,000,000,000,000,000.00"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(rpt::FormatNumber(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.want))
        << c.mask << " " << c.value;
}

// At most 15 significant digits: 1/3 ends after fifteen 3s, and 0.1 + 0.2 loses its tail. Very
// large or small values switch to an exponent without plus sign or padding. An empty mask falls
// back to this form.
TEST(Mask, GeneralForm) {
  const struct {
    double value;
    const char *want;
  } cases[] = {{0.1 + 0.2, "0.3"}, {-1234.5, "-1234.5"}, {100, "100"}, {1.0 / 3, "0.333333333333333"},
               {1e20, "1E20"},     {1.5e-7, "1.5E-7"},   {0, "0"},     {123456789012345.0, "123456789012345"}};
  for (const auto &c : cases) EXPECT_EQ(rpt::FormatGeneral(c.value), c.want) << c.value;
  EXPECT_EQ(rpt::FormatNumber("", 0.1 + 0.2), "0.3");
}

// The rows cover a positive, a negative and a zero value, and the field names hold a blank and
// accents, which the parser must match as whole names.
class ExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto *ds = r.addDataSet("TRCXC_Tabla");
    ds->setSource(std::make_unique<rpt::ListSource>(
        QStringList{"Documento", "Monto total", "Categoría", "Días"},
        QList<QVariantList>{{"0001", 100.5, "MAYOR", 3}, {"0002", -20.25, "DETAL", 0},
                            {"0003", 40.0, "MAYOR", 10}}));
    // Naming the master data set is what lets a bare "Monto total" resolve.
    r.dataSetName = "TRCXC_Tabla";
    // The single-expression cases expect row 0001: 100.5, MAYOR, 3.
    src()->first();
  }
  rpt::DataSource *src() { return r.findDataSet("TRCXC_Tabla")->source(); }
  // The parse result is ignored on purpose of the fallback: an unreadable text evaluates to
  // itself, so the cases can expect it unchanged.
  QString Eval(const QString &text) {
    rpt::Expression e;
    e.parse(text, &r);
    return rpt::FormatValue(e.evaluate(env));
  }
  rpt::Report r;
  // Page 4 of 7, hence 3 for PAGECOUNT - PAGENUMBER.
  rpt::ExprEnvironment env{&r, 4, 7};
};

// Covers precedence, joining, case-insensitive names and the empty result of a division by zero.
// The last three fail for different reasons: an unknown field of a known data set, an unknown
// function, and a missing right operand.
TEST_F(ExpressionTest, Cases) {
  const struct {
    const char *text;
    const char *want;
  } cases[] = {
      {"TRCXC_Tabla.Monto total", "100.5"},
      {"trcxc_tabla.monto total * 2", "201"},
      {"TRCXC_Tabla.Categoría", "MAYOR"},
      {"TRCXC_Tabla.Categoría + '-' + TRCXC_Tabla.Documento", "MAYOR-0001"},
      {"'Total: ' + TRCXC_Tabla.Monto total", "Total: 100.5"},
      {"Monto total + 1", "101.5"},  // a bare field of the master data set
      {"0.1 + 0.2", "0.3"},
      {"2 + 3 * 4", "14"},
      {"(2 + 3) * 4", "20"},
      {"-TRCXC_Tabla.Días", "-3"},
      {"10 / 4", "2.5"},
      {"10 / 0", ""},
      {"IF(TRCXC_Tabla.Monto total > 100, 'alto', 'bajo')", "alto"},
      {"IF(TRCXC_Tabla.Categoría = 'DETAL', 1, 2)", "2"},
      {"TRCXC_Tabla.Días >= 3 AND TRCXC_Tabla.Días <> 4", "True"},
      {"NOT (1 < 2) OR FALSE", "False"},
      {"'O''Brien'", "O'Brien"},
      {"\"doble\"", "doble"},
      {"'Página ' + PAGENUMBER", "Página 4"},
      // The page count is a number wherever it stands, not only joined to a text.
      {"PAGECOUNT", "7"},
      {"PAGECOUNT - PAGENUMBER", "3"},
      {"IF(PAGENUMBER = PAGECOUNT, 'última', 'sigue')", "sigue"},
      {"'de ' + PAGECOUNT", "de 7"},
      {"TRCXC_Tabla.No existe", "TRCXC_Tabla.No existe"},  // unreadable: its own text
      {"SUMA(1)", "SUMA(1)"},
      {"1 +", "1 +"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(QString::fromUtf8(c.text)), QString::fromUtf8(c.want)) << c.text;
}

TEST_F(ExpressionTest, RunningValuesFollowTheRecordsFedAndRestart) {
  rpt::Expression sum, count, max, min, avg, mixed;
  ASSERT_TRUE(sum.parse("SUM(TRCXC_Tabla.Monto total)", &r));
  ASSERT_TRUE(count.parse("COUNT", &r));
  ASSERT_TRUE(max.parse("MAX(TRCXC_Tabla.Monto total)", &r));
  ASSERT_TRUE(min.parse("MIN(TRCXC_Tabla.Monto total)", &r));
  ASSERT_TRUE(avg.parse("AVERAGE(TRCXC_Tabla.Días)", &r));
  // Aggregates stand in both the condition and a branch, so this passes only if If forwards
  // accumulate to all its parts.
  ASSERT_TRUE(mixed.parse("IF(COUNT() > 0, SUM(TRCXC_Tabla.Días) * 10, 0)", &r));
  EXPECT_TRUE(sum.hasAggregates());
  // Each row is fed exactly once to all six. The cursor ends past the last row, yet the
  // evaluations below work because aggregates read their stored values.
  for (src()->first(); !src()->eof(); src()->next())
    for (auto *e : {&sum, &count, &max, &min, &avg, &mixed}) e->accumulate(env);
  // 100.5 - 20.25 + 40 = 120.25.
  EXPECT_EQ(rpt::FormatValue(sum.evaluate(env)), "120.25");
  EXPECT_EQ(rpt::FormatValue(count.evaluate(env)), "3");
  EXPECT_EQ(rpt::FormatValue(max.evaluate(env)), "100.5");
  EXPECT_EQ(rpt::FormatValue(min.evaluate(env)), "-20.25");
  // The days add up to 3 + 0 + 10 = 13; 13 / 3 is cut to 15 digits, and the mixed expression gives
  // 13 * 10 = 130.
  EXPECT_EQ(rpt::FormatValue(avg.evaluate(env)), "4.33333333333333");
  EXPECT_EQ(rpt::FormatValue(mixed.evaluate(env)), "130");
  sum.resetAggregates();
  EXPECT_EQ(rpt::FormatValue(sum.evaluate(env)), "0");
}

}  // namespace
