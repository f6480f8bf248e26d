// A table of cents split so that every row and every column adds up to its own, each cell the
// floor or the ceiling of its exact share: on points picked by hand and at random.
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <iostream>

#include "accounts/cuentas.h"

namespace {

// Checks an answer: the table's shape, each cell the floor or the ceiling of its exact share,
// each row and each column adding up to its own.
void ComprobarTabla(const QList<qint64> &filas, const QList<qint64> &columnas, const QList<QList<qint64>> &t) {
  qint64 total = 0;
  for (qint64 f : filas) total += f;
  ASSERT_EQ(t.size(), filas.size());
  QList<qint64> suma(columnas.size(), 0);
  for (int i = 0; i < filas.size(); ++i) {
    ASSERT_EQ(t[i].size(), columnas.size());
    qint64 fila = 0;
    for (int j = 0; j < columnas.size(); ++j) {
      const __int128 p = static_cast<__int128>(filas[i]) * columnas[j];
      const qint64 piso = static_cast<qint64>(p / total - (p % total < 0 ? 1 : 0));
      const bool exacta = p % total == 0;
      EXPECT_TRUE(t[i][j] == piso || (!exacta && t[i][j] == piso + 1)) << i << "," << j << ": " << t[i][j];
      fila += t[i][j];
      suma[j] += t[i][j];
    }
    EXPECT_EQ(fila, filas[i]) << "row " << i;
  }
  for (int j = 0; j < columnas.size(); ++j) EXPECT_EQ(suma[j], columnas[j]) << "column " << j;
}

TEST(RepartirTablaEnCentimos, HandPickedTables) {
  const struct {
    QList<qint64> filas, columnas;
    QList<QList<qint64>> unica;  // the one answer there is, when there is only one
  } casos[] = {
      // One row is the payment itself; one column is the rows themselves.
      {{1000}, {600, 400, 0}, {{600, 400, 0}}},
      {{3, 5, 2}, {10}, {{3}, {5}, {2}}},
      // Shares that are whole cents, a column below zero included: 250 x 1/2, -50 x 1/2.
      {{100, 100}, {250, -50}, {{125, -25}, {125, -25}}},
      // One cent over three rows: whichever row takes it, that row gives one of the other
      // column's cents back.
      {{3333, 3333, 3334}, {9999, 1}, {}},
      // The three invoices: every row is short of two cents after the floors, every column too.
      {{7572, 7256, 1516}, {15061, 466, 817}, {}},
      // Handing out cents by the largest fractions alone leaves the first row and the last
      // column a cent short with no fraction between them (4 x 7 / 14 is 2 exactly): the cent
      // has to come through another row.
      {{4, 5, 5}, {5, 2, 7}, {}},
      // Twelve rows of a cent each over five columns of 1, 2, 3, 4 and 2 cents.
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 2}, {}},
      // Amounts near the largest there is: the products pass 2^63.
      {{99999999999999, 1}, {50000000000000, 49999999999999, 1}, {}},
  };
  for (const auto &k : casos) {
    SCOPED_TRACE(::testing::PrintToString(k.filas));
    const QList<QList<qint64>> t = RepartirTablaEnCentimos(k.filas, k.columnas);
    ComprobarTabla(k.filas, k.columnas, t);
    if (!k.unica.isEmpty()) {
      EXPECT_EQ(t, k.unica);
    }
  }
  // Rows and columns that do not add up to the same total have no answer.
  EXPECT_TRUE(RepartirTablaEnCentimos({100}, {99}).isEmpty());
  EXPECT_TRUE(RepartirTablaEnCentimos({60, 40}, {60, 40, 1}).isEmpty());
}

// Random tables of up to nine rows and five columns, some of a few cents, some columns zero or
// below zero. The seed is printed; TARSEL_SEMILLA replays it.
TEST(RepartirTablaEnCentimos, RandomTablesAlwaysAddUp) {
  const quint32 semilla = qEnvironmentVariableIsSet("TARSEL_SEMILLA")
                              ? quint32(qEnvironmentVariableIntValue("TARSEL_SEMILLA"))
                              : QRandomGenerator::global()->generate();
  std::cout << "semilla " << semilla << std::endl;
  RecordProperty("semilla", static_cast<int>(semilla));
  QRandomGenerator azar(semilla);
  for (int vuelta = 0; vuelta < 3000; ++vuelta) {
    const int n = 1 + azar.bounded(9), m = 1 + azar.bounded(5);
    const qint64 tope = azar.bounded(2) ? 5 : 1000000;
    QList<qint64> filas;
    qint64 total = 0;
    for (int i = 0; i < n; ++i) total += filas.emplace_back(1 + azar.bounded(tope));
    // Columns: random cuts of the total, one of them sometimes pushed below zero.
    QList<qint64> columnas(m, 0);
    qint64 resto = total;
    for (int j = 0; j + 1 < m; ++j) {
      if (azar.bounded(4) == 0) continue;
      columnas[j] = azar.bounded(resto + 1);
      resto -= columnas[j];
    }
    columnas[m - 1] = resto;
    if (m > 1 && azar.bounded(5) == 0) {
      const qint64 d = 1 + azar.bounded(tope);
      columnas[0] -= d;
      columnas[m - 1] += d;
    }
    SCOPED_TRACE(vuelta);
    ComprobarTabla(filas, columnas, RepartirTablaEnCentimos(filas, columnas));
    if (HasFailure()) break;
  }
}

}  // namespace
