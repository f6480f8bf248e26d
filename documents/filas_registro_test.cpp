// The book's columns shared on their own, exactly, at hand-worked points: a booked note as its
// document stands (its net first, what stands exempt staying exempt), and a return's share of each
// column of what its document stands at, up to the bound, half cents away from nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "documents/filas_registro.h"

namespace {

// Columns: totals with and without tax, base, tax, without right to credit.
TColumnasLibro C(double total, double sinImpuesto, double base, double impuesto, double sinDerecho) {
  TColumnasLibro c;
  c.Total = total;
  c.SinImpuesto = sinImpuesto;
  c.Base = base;
  c.Impuesto = impuesto;
  c.SinDerecho = sinDerecho;
  return c;
}

void Igual(const TColumnasLibro &a, const TColumnasLibro &e) {
  EXPECT_EQ(a.Total, e.Total);
  EXPECT_EQ(a.SinImpuesto, e.SinImpuesto);
  EXPECT_EQ(a.Base, e.Base);
  EXPECT_EQ(a.Impuesto, e.Impuesto);
  EXPECT_EQ(a.SinDerecho, e.SinDerecho);
}

struct CasoNota {
  const char *nombre;
  TColumnasLibro documento;
  double nota;
  TColumnasLibro esperado;
};
void PrintTo(const CasoNota &c, std::ostream *os) { *os << c.nombre; }

class NotaEnLibro : public ::testing::TestWithParam<CasoNota> {};

TEST_P(NotaEnLibro, BooksItsFigureTheWayItsDocumentStands) {
  Igual(PartesDeNota(GetParam().documento, GetParam().nota), GetParam().esperado);
}

// - Exenta: all of 60.00 stands exempt; a note of 10.00 is all exempt.
// - Mixta: 63.20 = 20.00 base + 40.00 exempt + 3.20 tax; 7.90 is an eighth: net 7.50 (2.50 and
//   5.00), tax 0.40.
// - MedioCentimo: 2.00 half of it tax; 0.01 x 1.00 / 2.00 = half a cent of net, away from nothing.
// - Tope: 999,999,999,999.99 with 862,068,965,517.23 net; 999,999,999,999.98 takes net
//   862,068,965,517.23 less 0.862 = .22 (.138), tax 137,931,034,482.76.
// - TercioDelTope: a third of it, 333,333,333,333.33: net 862,068,965,517.23 / 3 = .0767 = .08 of
//   287,356,321,839.
INSTANTIATE_TEST_SUITE_P(
    Puntos, NotaEnLibro,
    ::testing::Values(CasoNota{"Exenta", C(60, 60, 0, 0, 60), 10, C(10, 10, 0, 0, 10)},
                      CasoNota{"Mixta", C(63.20, 60, 20, 3.20, 40), 7.90, C(7.90, 7.50, 2.50, 0.40, 5)},
                      CasoNota{"MedioCentimo", C(2, 1, 1, 1, 0), 0.01, C(0.01, 0.01, 0.01, 0, 0)},
                      CasoNota{"Tope", C(999999999999.99, 862068965517.23, 862068965517.23, 137931034482.76, 0),
                               999999999999.98,
                               C(999999999999.98, 862068965517.22, 862068965517.22, 137931034482.76, 0)},
                      CasoNota{"TercioDelTope",
                               C(999999999999.99, 862068965517.23, 862068965517.23, 137931034482.76, 0),
                               333333333333.33,
                               C(333333333333.33, 287356321839.08, 287356321839.08, 45977011494.25, 0)}),
    [](const ::testing::TestParamInfo<CasoNota> &i) { return std::string(i.param.nombre); });

// A booked note that takes its share of what its document owes where the document's returns left
// no tax standing in the book: the note's tax goes to the tax column, never to no column (its
// row's total would hold a tax none of its columns shows). 223.55 stands all in the base; the note
// of 194.89 owes 185.18 net and 9.71 tax.
TEST(NotaEnLibroSuSplit, ATaxWhereTheDocumentStandsAtNoneIsBookedInTheTaxColumn) {
  Igual(PartesDeNota(C(223.55, 223.55, 223.55, 0, 0), 194.89, 185.18), C(194.89, 185.18, 185.18, 9.71, 0));
  // Where tax stands, the split keeps to it as before: 10.00 of 20.00 with 1.60 of 3.20.
  Igual(PartesDeNota(C(23.20, 20, 20, 3.20, 0), 11.60, 10), C(11.60, 10, 10, 1.60, 0));
}

struct CasoDevolucion {
  const char *nombre;
  TColumnasLibro enLibro, propias, porDevolver, esperado;
};
void PrintTo(const CasoDevolucion &c, std::ostream *os) { *os << c.nombre; }

class DevolucionEnLibro : public ::testing::TestWithParam<CasoDevolucion> {};

TEST_P(DevolucionEnLibro, TakesItsShareOfEachColumnOfWhatStands) {
  const CasoDevolucion &c = GetParam();
  Igual(PartesDeDevolucion(c.enLibro, c.propias, c.porDevolver), c.esperado);
}

// - ExentasNoTocanLaBase: 55.30 stand (17.50 base, 2.80 tax, 35.00 exempt) of 63.20 to come back;
//   the exempt 40.00 take all the exempt and nothing else.
// - MedioCentimo: 33.33 exempt stand of 40.00; 20.00 take 16.665 = 16.67.
// - LaUltimaTomaLoQueQueda: what comes back is all that was to: all that stands, whatever it is.
// - CercaDelTope: 497,695,473,991.79 stand (429,047,822,406.72 base, 68,647,651,585.07 tax) of two
//   units of 290,000,000,000.01 (250,000,000,000.01 + 40,000,000,000.00); one takes half of each:
//   214,523,911,203.36 and 34,323,825,792.535 = .54.
INSTANTIATE_TEST_SUITE_P(
    Puntos, DevolucionEnLibro,
    ::testing::Values(
        CasoDevolucion{"ExentasNoTocanLaBase", C(55.30, 52.50, 17.50, 2.80, 35), C(40, 40, 0, 0, 40),
                       C(63.20, 60, 20, 3.20, 40), C(35, 35, 0, 0, 35)},
        CasoDevolucion{"MedioCentimo", C(33.33, 33.33, 0, 0, 33.33), C(20, 20, 0, 0, 20), C(40, 40, 0, 0, 40),
                       C(16.67, 16.67, 0, 0, 16.67)},
        CasoDevolucion{"LaUltimaTomaLoQueQueda", C(20.31, 17.51, 17.50, 2.80, 0.01), C(23.20, 20, 20, 3.20, 0),
                       C(23.20, 20, 20, 3.20, 0), C(20.31, 17.51, 17.50, 2.80, 0.01)},
        CasoDevolucion{"CercaDelTope",
                       C(497695473991.79, 429047822406.72, 429047822406.72, 68647651585.07, 0),
                       C(290000000000.01, 250000000000.01, 250000000000.01, 40000000000, 0),
                       C(580000000000.02, 500000000000.02, 500000000000.02, 80000000000, 0),
                       C(248847736995.90, 214523911203.36, 214523911203.36, 34323825792.54, 0)}),
    [](const ::testing::TestParamInfo<CasoDevolucion> &i) { return std::string(i.param.nombre); });

}  // namespace
