// The price adjustment's rules without a window: margins over the old and the new cost, the
// previous margins applied again, the foreign currency and the refusal of a price below cost.
#include <gtest/gtest.h>

#include "purchases/cambio_costo.h"

namespace {

TCambioCosto Ajuste(double costoViejo, double maximoViejo, double costoNuevo, double maximoNuevo) {
  TCambioCosto a;
  a.PCostoViejo = costoViejo;
  a.PViejos = {maximoViejo, 0, 0, 0};
  a.PCostoNuevo = costoNuevo;
  a.PNuevos = {maximoNuevo, 0, 0, 0};
  a.Mostrar();
  return a;
}

TEST(CambioCosto, MarginsOverTheOldAndTheNewCostAndThePreviousMarginAppliedAgain) {
  TCambioCosto a = Ajuste(40, 60, 40, 60);
  EXPECT_NEAR(a.MargenesAnteriores[0], 50.00, 1e-9);
  a.AsignarCosto(50);
  EXPECT_NEAR(a.MargenesActuales[0], 20.00, 1e-9);
  EXPECT_EQ(a.PNuevos[0], 60);  // a new cost leaves the prices alone
  a.UsarMargenesAnteriores();
  EXPECT_DOUBLE_EQ(a.PNuevos[0], 75.00);
  EXPECT_NEAR(a.MargenesActuales[0], 50.00, 1e-9);
}

TEST(CambioCosto, ATypedMarginGivesThePrice) {
  TCambioCosto a = Ajuste(40, 60, 50, 60);
  a.AsignarMargen(1, 10);
  EXPECT_NEAR(a.PNuevos[1], 55.00, 1e-6);
}

TEST(CambioCosto, APriceBelowTheNewCostIsRefusedAndZeroIsAccepted) {
  TCambioCosto a = Ajuste(40, 60, 50, 60);
  a.AsignarPrecio(2, 0);
  EXPECT_NO_THROW(a.Aceptar());
  a.AsignarPrecio(3, 49.99);
  try {
    a.Aceptar();
    FAIL() << "49.99 on a cost of 50 was accepted";
  } catch (const EPrecioBajoCosto &e) {
    EXPECT_EQ(e.Numero(), 1100);
    EXPECT_EQ(e.Indice, 3);
  }
}

TEST(CambioCosto, WithNoOldCostThePreviousMarginsAreZeroAndPricesBecomeTheCost) {
  TCambioCosto a = Ajuste(0, 60, 50, 70);
  EXPECT_EQ(a.MargenesAnteriores[0], 0);
  a.UsarMargenesAnteriores();
  EXPECT_EQ(a.PNuevos[0], 50);
}

TEST(CambioCosto, ForeignCurrencyBoxesAndANegativeAmountKeepsTheOldOne) {
  TCambioCosto a;
  a.FactorCambio = 4;
  a.AplicarMonedaExtranjera = true;
  a.PCostoViejo = 40;
  a.PCostoNuevo = 40;
  a.PNuevos = {60, 0, 0, 0};
  a.Mostrar();
  EXPECT_EQ(a.CostoNuevoME, 10);
  EXPECT_EQ(a.PreciosME[0], 15);
  a.AsignarCostoME(12.5);
  EXPECT_EQ(a.PCostoNuevo, 50);
  a.AsignarCosto(-1);
  EXPECT_EQ(a.PCostoNuevo, 50);
  a.AsignarPrecio(0, -3);
  EXPECT_EQ(a.PNuevos[0], 60);
  EXPECT_FALSE(a.PreciosEditados);
}

// Prices worked out from a margin or a foreign amount carry no noise of a narrower number:
//   50 + 40 % = 50 + 20 = 70; 50 + 30 % = 50 + 15 = 65;
//   123,456,789.65 + 40 % = 123,456,789.65 + 49,382,715.86 = 172,839,505.51;
//   the previous margin of 56 over 40 is 40 %, again on 50: 70;
//   10 in a currency at 4.37 is 43.70, and 43.70 back is 10.
TEST(CambioCosto, PricesFromAMarginOrAForeignAmountAreWorkedOutInDoublePrecision) {
  struct Caso {
    double costo, margen, precio;
  };
  for (const Caso &c : {Caso{50, 40, 70}, Caso{50, 30, 65}, Caso{123456789.65, 40, 172839505.51}}) {
    SCOPED_TRACE(c.costo);
    TCambioCosto a = Ajuste(40, 60, c.costo, 60);
    a.AsignarMargen(0, c.margen);
    EXPECT_DOUBLE_EQ(a.PNuevos[0], c.precio);
  }
  TCambioCosto b = Ajuste(40, 56, 50, 56);
  b.UsarMargenesAnteriores();
  EXPECT_DOUBLE_EQ(b.PNuevos[0], 70);
  TCambioCosto m;
  m.FactorCambio = 4.37;
  m.AplicarMonedaExtranjera = true;
  m.Mostrar();
  m.AsignarCostoME(10);
  EXPECT_DOUBLE_EQ(m.PCostoNuevo, 43.7);
  EXPECT_DOUBLE_EQ(m.CostoNuevoME, 10);
}

}  // namespace
