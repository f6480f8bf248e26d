/*
 * Checks the tax functions against worked figures. Quotients that do not end at the cent are
 * rounded before the exact comparison, as callers round them, and the zero-base guards are checked
 * apart.
 */
#include "core/base/impuestos.h"

#include <gtest/gtest.h>

#include "core/base/numeros.h"

TEST(Impuestos, CadaFormaDeUnMismoMonto) {
  struct Caso {
    long double monto, tasa;
    double impuesto, con, sin, incluido;
  };
  // Taking tax out is not the reverse of the tax put on top: 100 at 12 % gains 12, but holds 100 -
  // 100 / 1.12 = 10.71.
  const Caso casos[] = {
      {100, 12, 12, 112, 89.29, 10.71},
      {112, 12, 13.44, 125.44, 100, 12},
      {200, 16.5, 33, 233, 171.67, 28.33},
      {50, 0, 0, 50, 50, 0},
      // No price with tax exists at -100 % or less: the amount holds no tax.
      {50, -100, -50, 0, 50, 0},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(double(c.tasa));
    EXPECT_EQ(RedondearDosDecimales(ImpuestoDe(c.monto, c.tasa)), c.impuesto);
    EXPECT_EQ(RedondearDosDecimales(ConImpuesto(c.monto, c.tasa)), c.con);
    EXPECT_EQ(RedondearDosDecimales(SinImpuesto(c.monto, c.tasa)), c.sin);
    EXPECT_EQ(RedondearDosDecimales(ImpuestoIncluido(c.monto, c.tasa)), c.incluido);
  }
}

TEST(Impuestos, LaParteDeUnImpuesto) {
  // 102,250 of 102,468.71 carries 16,344.0341505226... of 16,378.9936.
  EXPECT_NEAR(double(ImpuestoProrrateado(16378.9936, 102250, 102468.71)), 16344.0341505226, 1e-9);
  // Without an amount to share over, the guard gives 0 where the division would give infinity.
  EXPECT_EQ(double(ImpuestoProrrateado(12, 50, 0)), 0);
}

TEST(Impuestos, LaParteSinImpuestoALaTasaDeUnDocumento) {
  // 16 % (16 of 100): 58 holds 50 without tax.
  EXPECT_EQ(RedondearDosDecimales(SinImpuestoDeIgualTasa(58, 16, 100)), 50);
  EXPECT_EQ(double(SinImpuestoDeIgualTasa(58, 0, 0)), 58);
  // 115061.23 / 98765 is about 1.16500005, so the rate is 16.5 only once rounded.
  EXPECT_EQ(RedondearDosDecimales(TasaDeTotal(115061.23, 98765)), 16.5);
}

TEST(Impuestos, LaTasaQueUnImpuestoEsDeSuBase) {
  EXPECT_EQ(double(TasaDeImpuesto(32, 200)), 16);
  EXPECT_EQ(RedondearDosDecimales(TasaDeImpuesto(16296.23, 98765)), 16.5);
  EXPECT_EQ(double(TasaDeImpuesto(5, 0)), 0);
}
