#include "core/base/centavos.h"

#include <gtest/gtest.h>

#include "core/base/numeros.h"

TEST(Centavos, EnCentavosRoundsAsTheAmountPrints) {
  struct Caso {
    long double monto;
    long long centavos;
  };
  const Caso casos[] = {{0.125, 13},  {-0.125, -13}, {2.675, 267},  // the double is a little below 2.675
                        {0.005, 1},   {-0.005, -1},  {0, 0},
                        {kMontoMaximo, 99999999999999}, {-kMontoMaximo, -99999999999999}};
  for (const Caso &c : casos) {
    EXPECT_EQ(EnCentavos(c.monto), c.centavos) << static_cast<double>(c.monto);
    EXPECT_EQ(DesdeCentavos(c.centavos), RedondearDosDecimales(c.monto)) << static_cast<double>(c.monto);
  }
}

// A balance less what cancels it, in binary floating point, keeps the crumbs of both: 6637564501.27
// less 0.73 was stored 6637564500.5400009.
TEST(Centavos, RestaYSumaExactasAreWholeCents) {
  struct Caso {
    double a, b, resta;
  };
  const Caso casos[] = {{6637564501.27, 0.73, 6637564500.54},   {244197505.08, 0.01, 244197505.07},
                        {53002560.83, 4237128.73, 48765432.10}, {479012345.83, 0.10, 479012345.73},
                        {999999999999.99, 999999999999.98, 0.01}, {0.01, 0.02, -0.01},
                        {-0.005, 0.005, -0.02}};
  for (const Caso &c : casos) {
    EXPECT_EQ(RestaExacta(c.a, c.b), c.resta) << FormatearMonto(c.a).toStdString() << " - " << FormatearMonto(c.b).toStdString();
    EXPECT_EQ(SumaExacta(c.resta, c.b), RedondearDosDecimales(c.a)) << FormatearMonto(c.resta).toStdString();
  }
}

TEST(Centavos, ProporcionExactaHalfAwayFromZero) {
  struct Caso {
    long long figura, parte, todo, esperado;
  };
  const Caso casos[] = {
      {14, 100, 112, 13},      // 12.5
      {-14, 100, 112, -13},    // -12.5
      {14, -100, 112, -13},    {14, 100, -112, -13}, {-14, -100, -112, -13},
      {42, 12, 112, 5},        // 4.5
      {1, 1, 3, 0},            {2, 1, 3, 1},          // 0.33, 0.67
      {3, 1, 2, 2},            {-3, 1, 2, -2},        // 1.5, -1.5
      {7, 0, 5, 0},            {7, 5, 0, 0},          // nothing to divide by
      // At the bound: 99,999,999,999,999 x 89,285,714,285,713 / 99,999,999,999,999, and that
      // product less one over the same: 89,285,714,285,712.99999... .
      {99999999999999, 89285714285713, 99999999999999, 89285714285713},
      {14, 89285714285713, 99999999999999, 12},  // 12.4999999999999
  };
  for (const Caso &c : casos)
    EXPECT_EQ(ProporcionExacta(c.figura, c.parte, c.todo), c.esperado)
        << c.figura << " x " << c.parte << " / " << c.todo;
}

// A figure taken in turns, each the difference of two cumulative shares: the turns add up to it.
TEST(Centavos, ParteAcumuladaNoneAtNothingAllAtTheWhole) {
  EXPECT_EQ(ParteAcumulada(299, 0, 3), 0);
  EXPECT_EQ(ParteAcumulada(299, -1, 3), 0);
  EXPECT_EQ(ParteAcumulada(299, 3, 3), 299);
  EXPECT_EQ(ParteAcumulada(299, 4, 3), 299);
  // 299 / 3 = 99.67, 199.33: 100, 199 and 299, so the turns are 100, 99, 100.
  EXPECT_EQ(ParteAcumulada(299, 1, 3), 100);
  EXPECT_EQ(ParteAcumulada(299, 2, 3), 199);
}

TEST(Centavos, CocienteYRestoIsTheFloor) {
  EXPECT_EQ(CocienteYResto(7, 5, 3), (std::pair<long long, long long>{11, 2}));
  EXPECT_EQ(CocienteYResto(-7, 5, 3), (std::pair<long long, long long>{-12, 1}));
  // Past 2^63 on the way: 99,999,999,999,999 x 99,999,999,999,999 / 100,000,000,000,000.
  EXPECT_EQ(CocienteYResto(99999999999999, 99999999999999, 100000000000000),
            (std::pair<long long, long long>{99999999999998, 1}));
}

TEST(Centavos, EnteroExactoBeyondBuiltInNumbers) {
  // (1e14)^4 = 1e56 over (1e14)^3 = 1e42, and half a unit more on either side.
  const EnteroExacto e14 = 100000000000000LL;
  const EnteroExacto cubo = e14 * e14 * e14;
  EXPECT_EQ(DividirRedondeando(cubo * e14, cubo), 100000000000000LL);
  EXPECT_EQ(DividirRedondeando(cubo * 5 - cubo * 10 * 7, cubo * 2), -33);  // -32.5
  EXPECT_EQ(DividirRedondeando(cubo * 3 + 1, cubo * 2), 2);               // 1.5 and a little
  EXPECT_EQ(DividirRedondeando(cubo * 3 - 1, cubo * 2), 1);               // 1.5 less a little
  EXPECT_TRUE((EnteroExacto{2} - EnteroExacto{3}).Negativo());
  EXPECT_TRUE((cubo - cubo).Cero());
  EXPECT_TRUE(EnteroExacto{-1} < EnteroExacto{0});
}

// A figure shared in proportion over whole-number weights: whole cents that add up to it, where
// each share rounded on its own would not, the half cent away from zero on the part that reaches
// it (in binary, 0.03 x 1/2 is a little below 0.015 and the cent went to the next line).
TEST(Centavos, RepartirCifraSumaLaCifra) {
  struct Caso {
    double figura;
    QList<long long> pesos;
    QList<double> partes;
  };
  const Caso casos[] = {
      // 299 / 3 = 99.667 each: alone 99.67 x 3 = 299.01.
      {299.00, {100, 100, 100}, {99.67, 99.66, 99.67}},
      // 300.50 / 3 = 100.167 each: alone 300.51.
      {300.50, {100, 100, 100}, {100.17, 100.16, 100.17}},
      {-299.00, {100, 100, 100}, {-99.67, -99.66, -99.67}},
      // Half a cent: 1.5 cents up to the first line, 2; -1.5, -2.
      {0.03, {1, 1}, {0.02, 0.01}},
      {-0.03, {1, 1}, {-0.02, -0.01}},
      {-0.03, {-1, -1}, {-0.02, -0.01}},
      // 0.05 over 1.00 and 3.00: 1.25 cents up to the first, 1; then 4.
      {0.05, {100, 300}, {0.01, 0.04}},
      // Unequal weights: 1000 x 1/7 = 142.86, x 3/7 = 428.57 (so the second takes 286), then 571.
      {10.00, {1, 2, 4}, {1.43, 2.86, 5.71}},
      // A line below nothing: 100 x 300/200 = 150 cents up to the first.
      {1.00, {300, -100}, {1.50, -0.50}},
      // The largest amount in two: 49,999,999,999,999.5 cents up to the first.
      {999999999999.99, {1, 1}, {500000000000.00, 499999999999.99}},
      {999999999999.99, {99999999999999, 1}, {999999999999.98, 0.01}},
      // No weight at all: the last part takes the figure.
      {5.00, {0, 0}, {0, 5.00}},
      {0, {}, {}},
  };
  for (const Caso &c : casos) {
    const QList<double> partes = RepartirCifra(c.figura, c.pesos);
    EXPECT_EQ(partes, c.partes) << FormatearMonto(c.figura).toStdString();
    long long suma = 0;
    for (double p : partes) suma += EnCentavos(p);
    if (!c.pesos.isEmpty()) {
      EXPECT_EQ(suma, EnCentavos(c.figura)) << FormatearMonto(c.figura).toStdString();
    }
  }
}

// Every way of cancelling a small whole in turns (every composition of its cents, in every order,
// with the whole's net and tax each from nothing to 6 cents) gives turns of net and tax each
// within the turn and at or above nothing, adding up to the whole's net and tax.
TEST(Centavos, TurnsThatCancelAWholeAddUpToItsNetAndTax) {
  for (long long neto = 0; neto <= 6; ++neto)
    for (long long impuesto = 0; impuesto <= 6; ++impuesto) {
      const long long todo = neto + impuesto;
      if (todo == 0) continue;
      // A composition of `todo` as the bits of `m`: a turn ends after every cent whose bit is set.
      for (long long m = 0; m < (1LL << (todo - 1)); ++m) {
        long long antes = 0, netoAntes = 0, impuestoAntes = 0, parte = 0;
        for (long long c = 1; c <= todo; ++c) {
          ++parte;
          if (c < todo && !(m >> (c - 1) & 1)) continue;
          const long long n = NetoDeParteSucesiva(neto, impuesto, antes, parte, netoAntes, impuestoAntes);
          ASSERT_GE(n, 0);
          ASSERT_LE(n, parte);
          antes += parte;
          netoAntes += n;
          impuestoAntes += parte - n;
          parte = 0;
        }
        EXPECT_EQ(netoAntes, neto) << neto << "+" << impuesto << " turns " << m;
        EXPECT_EQ(impuestoAntes, impuesto) << neto << "+" << impuesto << " turns " << m;
      }
    }
}
