/*
 * Runs tables of inputs through the money arithmetic and compares each answer with a worked
 * result, mostly by exact equality, since a rounded amount must be the same double as its literal.
 * Rounding and writing amounts take a quick path through whole cents, and turn to the printed
 * digits near a half cent or from 4e15 cents up. Shared sample amounts straddle those borders, so
 * that both paths must agree with the printed figure. The tax test changes the rate in the shared
 * context and puts it back afterwards.
 */
#include "core/base/numeros.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/base/configuracion.h"
#include "core/base/excepciones.h"
#include "core/base/impuestos.h"
#include "support/fixtures.h"
#include "support/locale_maquina.h"

TEST(Numeros, RedondearDosDecimales) {
  struct Caso {
    long double x;
    double esperado;
  };
  // 2.675 and 0.125 are both too near a half cent for the quick path, so their printed digits
  // decide: 2.67499999999999982 drops a 4 and gives 2.67, while 0.125 drops a 5 and gives 0.13.
  const Caso casos[] = {
      {2.675, 2.67},  // the double is a little below 2.675
      {0.125, 0.13},   {-0.125, -0.13}, {0.005, 0.01},  {-0.005, -0.01}, {0.0049999, 0.0},
      {1.005, 1.0},  // stored as 1.00499999999999989...
      {1.015, 1.01},   {99.995, 100.0}, {-99.995, -100.0}, {0, 0},      {123456789.125, 123456789.13},
      {12.3, 12.3},    {1e-20, 0},     {-1e-20, 0},
      {0.165L * 1000000, 165000.0},
      {static_cast<long double>(0.165f) * 1000000, 165000.01},
  };
  for (const auto &c : casos) EXPECT_EQ(RedondearDosDecimales(c.x), c.esperado) << static_cast<double>(c.x);
}

namespace {

// Amounts near every half cent (a few units in the last place either side) and over a spread of
// magnitudes, all positive.
std::vector<long double> MontosCercaDeMediosCentimos() {
  std::vector<long double> valores;
  for (long double base : {0.005L, 1.005L, 2.675L, 99.995L, 1234.565L, 987654.325L, 12345678901.235L}) {
    long double arriba = base, abajo = base;
    // The first pass adds the base itself twice; the next seven add its neighbours, one
    // representable step further out each time.
    for (int i = 0; i < 8; ++i) {
      valores.push_back(arriba);
      valores.push_back(abajo);
      arriba = std::nextafter(arriba, 1e30L);
      abajo = std::nextafter(abajo, -1e30L);
    }
    // Narrowing to double or float moves the value off the half cent by far more than the steps
    // above.
    valores.push_back(static_cast<double>(base));
    valores.push_back(static_cast<float>(base));
  }
  long double x = 0.0001L;
  // Grows from 0.0001 to about 1.2e12; the added multiples of 0.0025 vary the fraction of a cent.
  for (int i = 0; i < 400; ++i, x *= 1.0973L) valores.push_back(x + i * 0.0025L);
  // This and the next value exceed 4e15 cents, so they are rounded from their printed digits.
  valores.push_back(5e15L + 0.125L);
  valores.push_back(1e25L);
  return valores;
}

}  // namespace

// Rounding an amount gives the amount as printed, read back, with either sign.
TEST(Numeros, RedondearDosDecimalesEsElMontoImpreso) {
  for (long double v : MontosCercaDeMediosCentimos())
    for (long double s : {v, -v}) EXPECT_EQ(RedondearDosDecimales(s), FormatearMonto(s).toDouble()) << static_cast<double>(s);
}

// An amount a hair either side of a whole cent (a double's 4.35 is 4.34999...) is that cent.
TEST(Numeros, RedondearDosDecimalesJuntoAUnCentimoEntero) {
  struct Caso {
    long double x;
    double esperado;
  };
  // 4.35 times 100 falls just under 435: the whole below is 434 and the remainder, almost 1,
  // carries it up to 435. The last case is 3999999999999999 cents, one short of where the quick
  // path ends.
  const Caso casos[] = {
      {4.35, 4.35},   {-4.35, -4.35},   {0.3, 0.3},   {0.07, 0.07},   {0.01L, 0.01},
      {1e13 + 0.01, 10000000000000.01}, {39999999999999.99L, 39999999999999.99},
  };
  for (const auto &c : casos) {
    long double x = c.x, y = c.x;
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(RedondearDosDecimales(x), c.esperado) << static_cast<double>(x);
      EXPECT_EQ(RedondearDosDecimales(y), c.esperado) << static_cast<double>(y);
      x = std::nextafter(x, 1e30L);
      y = std::nextafter(y, -1e30L);
    }
  }
}

// An amount is written as any figure with two decimals is: its 18 significant digits decide the
// cent, whichever way the amount's text is made.
TEST(Numeros, FormatearMontoEsElFormatoFijoConDosDecimales) {
  std::vector<long double> valores = MontosCercaDeMediosCentimos();
  // 4e13 + 0.005 lies just past the quick path's limit, and the zero and 1e-20 must lose their
  // sign when negated.
  for (long double v : {0.0L, 1e-20L, 0.0049999L, 0.001L, 9.999L, 999999999999.99L, 39999999999999.99L, 4e13L + 0.005L})
    valores.push_back(v);
  for (long double v : valores)
    for (long double s : {v, -v}) EXPECT_EQ(FormatearMonto(s), FormatoFijo(s, 2)) << static_cast<double>(s);
}

TEST(Numeros, FormatearMonto) {
  struct Caso {
    long double x;
    QString esperado;
  };
  // -0.001 rounds to no cents and so drops its minus; 1e15 + 0.25 is exact in a double and fills
  // all 18 digits.
  const Caso casos[] = {{0, "0.00"},         {2.675, "2.67"},        {0.125, "0.13"},
                        {-0.001, "0.00"},    {-1.5, "-1.50"},        {1234567.891, "1234567.89"},
                        {9.999, "10.00"},    {1e15 + 0.25, "1000000000000000.25"}};
  for (const auto &c : casos) EXPECT_EQ(FormatearMonto(c.x), c.esperado) << static_cast<double>(c.x);
  EXPECT_EQ(FormatoFijo(2.5, 0), "3");
  EXPECT_EQ(FormatoFijo(1.0 / 3, 4), "0.3333");
}

// Zeros are dropped only after a decimal point: 1e9 keeps its own, while 0.0004 at three decimals
// goes from "0.000" to "0".
TEST(Numeros, FormatoSinCerosQuotesATypedNumberWithTheDecimalsItHas) {
  const struct {
    long double x;
    int maximo;
    QString esperado;
  } casos[] = {
      {999999999.999, 6, "999999999.999"},  // stored a little above: the six decimals end in zeros
      {999999999.9951, 6, "999999999.9951"},
      {1e9, 6, "1000000000"},
      {1e20, 6, "100000000000000000000"},
      {-2.5, 6, "-2.5"},
      {0.0004, 3, "0"},
      {12.3456, 2, "12.35"},
  };
  for (const auto &c : casos) EXPECT_EQ(FormatoSinCeros(c.x, c.maximo), c.esperado) << static_cast<double>(c.x);
}

TEST(Numeros, ElFormatoFijoNoMiraElLocaleDeLaMaquina) {
  TLocaleComaDeLaMaquina maquina;
  if (!maquina.BibliotecaC()) GTEST_SKIP() << "la máquina no tiene un locale con coma decimal";
  EXPECT_EQ(FormatearMonto(2.675), "2.67");
  EXPECT_EQ(FormatoFijo(-1234.5, 1), "-1234.5");
  // A half cent forces the amount to be printed and read back, so a comma in either direction
  // would show here.
  EXPECT_EQ(RedondearDosDecimales(0.125), 0.13);
}

// 16.5 % of 1,000,000 is 165,000.00; a rate held to single precision (0.1650000066) made it
// 165,000.0066 and so 165,000.01 once rounded.
TEST(Numeros, ImpuestoConLaTasaConfiguradaEnDoblePrecision) {
  // The rate is shared state; the checks below don't leave the test on failure, so it is still
  // restored.
  const double antes = Contexto().TasaImpuesto;
  Contexto().TasaImpuesto = 0.165;
  const long double impuesto = CalcularImpuesto(1000000);
  EXPECT_NEAR(static_cast<double>(impuesto), 165000, 1e-6);
  EXPECT_EQ(RedondearDosDecimales(impuesto), 165000.00);
  EXPECT_EQ(TasaImpuestoConfigurada(), 16.5);
  Contexto().TasaImpuesto = antes;
}

TEST(Numeros, Porcentajes) {
  EXPECT_DOUBLE_EQ(AplicarPorcentaje(200, 10), 220);
  EXPECT_DOUBLE_EQ(AplicarPorcentaje(200, -50), 100);
  struct Caso {
    double precio, costo, esperado;
  };
  // A negative cost counts as no cost: 10 over -5 gives 10 x 100 = 1000.
  const Caso casos[] = {{150, 100, 50}, {150, 0, 15000}, {0, 0, 0}, {50, 100, -50}, {10, -5, 1000}};
  for (const auto &c : casos) EXPECT_DOUBLE_EQ(PorcentajeUtilidad(c.precio, c.costo), c.esperado);
  EXPECT_EQ(static_cast<double>(IncrementarPorcentaje(100, 16.5L)), 116.5);
  EXPECT_EQ(Minimo(3, 2), 2);
  EXPECT_EQ(Minimo(2, 3), 2);
  EXPECT_TRUE(EsCero(0.0));
  EXPECT_FALSE(EsCero(1e-300));
}

TEST(Numeros, RedondearPrecio) {
  struct Caso {
    double precio, limite, esperado;
  };
  // The result must exceed the limit, not just reach it: 98 with limit 100 rounds to 100, is
  // refused, becomes 103 and ends at 105. In the same way 0 gives 5.
  const Caso casos[] = {{101, 0, 100},  {102.5, 0, 105}, {98, 100, 105}, {100, 0, 100},
                        {102.4, 0, 100}, {97.5, 0, 100},  {0, 0, 5},      {1.2, 0, 5},
                        {1234.56, 0, 1235}, {100, 100, 105}};
  for (const auto &c : casos)
    EXPECT_DOUBLE_EQ(RedondearPrecio(c.precio, c.limite), c.esperado) << c.precio << "," << c.limite;
}

TEST(Numeros, ConvertirUnidadesDetalladas) {
  struct Caso {
    double factor, cantidad, empaques, unidades;
  };
  // With factor 12, leftovers of 2.5 and 3.5 become 2 and 4, the even neighbours; -30 splits
  // toward zero into -2 packages and -6 units.
  const Caso casos[] = {{12, 30, 2, 6},  {12, 1.5, 0, 2},  {0, 30, 30, 0}, {12, 0.5, 0, 0},
                        {12, 2.5, 0, 2}, {12, 3.5, 0, 4},  {3, 7, 2, 1},   {12, -30, -2, -6},
                        {6, 12, 2, 0}};
  for (const auto &c : casos) {
    // No case expects -1, so an output left unwritten fails.
    double e = -1, u = -1;
    ConvertirUnidadesDetalladas(e, u, c.factor, c.cantidad);
    EXPECT_EQ(e, c.empaques) << c.factor << "/" << c.cantidad;
    EXPECT_EQ(u, c.unidades) << c.factor << "/" << c.cantidad;
  }
}

TEST(Numeros, ConvertirUnidadesDetalladasConErrorAvisa) {
  tarsel_test::ScriptedDialogs dialogos;
  double e = 0, u = 7;
  try {
    // Infinity over 12 is not finite, so the call throws after writing the packages but before
    // touching the units; hence only u is checked afterwards.
    ConvertirUnidadesDetalladas(e, u, 12, std::numeric_limits<double>::infinity());
    ADD_FAILURE() << "the conversion should have raised";
  } catch (const ETarsel &error) {
    EXPECT_EQ(error.Texto(), "Error al convertir unidades detalladas, remitase al soporte técnico Tarsel");
  }
  // Arithmetic reports and the caller shows: no box was shown here.
  EXPECT_TRUE(dialogos.shown().isEmpty());
  EXPECT_EQ(u, 7);
}

