#include "core/base/pagos.h"

#include <gtest/gtest.h>

#include "core/base/numeros.h"

// A note's net is the note times the document's net over its total, rounded half away from zero;
// its tax is what is left. On 112.00 with 12.00 of tax the net is 25/28 of the note, and a note
// of 0.14 (net 12.5 cents) or 0.42 (net 37.5 cents) falls on the half cent exactly.
TEST(DividirCredito, NetFirstToTheCentHalfAwayFromZeroTaxTheRest) {
  struct Caso {
    double credito, impuesto, total, neto, impuestoParte;
  };
  const Caso casos[] = {
      {0.14, 12.00, 112.00, 0.13, 0.01},
      {0.42, 12.00, 112.00, 0.38, 0.04},
      {-0.14, 12.00, 112.00, -0.13, -0.01},
      {-0.42, 12.00, 112.00, -0.38, -0.04},
      // 34,000,000,006 x 25/28 = 30,357,142,862.5 cents.
      {340000000.06, 12.00, 112.00, 303571428.63, 36428571.43},
      {-340000000.06, 12.00, 112.00, -303571428.63, -36428571.43},
      // Away from the half: 0.05 x 25/28 = 4.46 cents, 0.07 = 6.25.
      {0.05, 12.00, 112.00, 0.04, 0.01},
      {0.07, 12.00, 112.00, 0.06, 0.01},
      // The largest amount a save stores, as a note on that document and as the whole of a
      // document of that total (its own net and tax, to the cent); a note of 0.14 on it carries
      // 12.4999999999999 cents of net.
      {999999999999.99, 12.00, 112.00, 892857142857.13, 107142857142.86},
      {999999999999.99, 107142857142.86, 999999999999.99, 892857142857.13, 107142857142.86},
      {0.14, 107142857142.86, 999999999999.99, 0.12, 0.02},
      // A document of nothing, or without tax: all of it net.
      {100.00, 0.00, 0.00, 100.00, 0.00},
      {0.15, 0.00, 116.00, 0.15, 0.00},
  };
  for (const Caso &c : casos) {
    const TParteCredito p = DividirCredito(c.credito, c.impuesto, c.total);
    EXPECT_EQ(p.Neto, c.neto) << FormatearMonto(c.credito).toStdString() << " of " << FormatearMonto(c.total).toStdString();
    EXPECT_EQ(p.Impuesto, c.impuestoParte) << FormatearMonto(c.credito).toStdString() << " of " << FormatearMonto(c.total).toStdString();
  }
}
