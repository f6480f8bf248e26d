/*
 * Keeps a product's new cost, four prices and their margins in step while they are edited one at a
 * time. The document-currency amounts are the source, and the foreign amounts are derived from
 * them. Mostrar has to run before UsarMargenesAnteriores, which applies the margins it stores.
 */
#include "purchases/cambio_costo.h"

#include <cmath>

#include "core/base/mensajes.h"

double TCambioCosto::AMoneda(double monto) const {
  // A factor of 0 would put inf in the boxes; the foreign amount is then the amount itself.
  return FactorCambio != 0 ? static_cast<double>(static_cast<long double>(monto) / FactorCambio) : monto;
}

double TCambioCosto::Margen(double precio, double costo) {
  // Avoids dividing by zero. Otherwise 60 over 50 gives (1.2 - 1) * 100 = 20.
  if (costo == 0) return 0;
  return static_cast<double>((static_cast<long double>(precio) / costo - 1) * 100);
}

double TCambioCosto::AplicarMargen(double margen) const {
  // The margin's fraction is kept at full precision: a narrower one left its noise in the price
  // (50 + 40 % came out 70.0000003).
  const long double f = static_cast<long double>(margen) * 0.01L;
  return static_cast<double>(static_cast<long double>(PCostoNuevo) + static_cast<long double>(PCostoNuevo) * f);
}

void TCambioCosto::ActualizarMargenes() {
  for (int i = 0; i < kPrecios; ++i) MargenesActuales[i] = Margen(PNuevos[i], PCostoNuevo);
}

void TCambioCosto::Mostrar() {
  if (!PreciosEditados) {
    // An old price of 60 over an old cost of 40 gives 50. Without a positive old cost the margin
    // is 0, so applying it later makes the price equal to the cost.
    for (int i = 0; i < kPrecios; ++i)
      MargenesAnteriores[i] =
          PCostoViejo > 0
              ? static_cast<double>((std::fabs(static_cast<long double>(PViejos[i]) / PCostoViejo) - 1) * 100)
              : 0;
    if (AplicarMonedaExtranjera) {
      CostoNuevoME = AMoneda(PCostoNuevo);
      for (int i = 0; i < kPrecios; ++i) PreciosME[i] = AMoneda(PNuevos[i]);
      CostoViejoME = AMoneda(PCostoViejo);
    }
  }
  ActualizarMargenes();
}

void TCambioCosto::AsignarCosto(double valor) {
  if (valor >= 0) PCostoNuevo = valor;
  CostoNuevoME = AMoneda(PCostoNuevo);
  ActualizarMargenes();
}

void TCambioCosto::AsignarCostoME(double valor) {
  // At a factor of 4, 12.5 becomes a cost of 50.
  if (valor >= 0) PCostoNuevo = static_cast<double>(static_cast<long double>(valor) * FactorCambio);
  CostoNuevoME = AMoneda(PCostoNuevo);
  ActualizarMargenes();
}

void TCambioCosto::AsignarPrecio(int i, double valor) {
  if (valor >= 0) {
    PNuevos.at(i) = valor;
    PreciosEditados = true;
  }
  // Also runs for a refused amount, so the foreign box returns to the price kept. at() throws for
  // an index outside 0 to 3.
  PreciosME.at(i) = AMoneda(PNuevos.at(i));
  ActualizarMargenes();
}

void TCambioCosto::AsignarPrecioME(int i, double valor) {
  if (valor >= 0) {
    PNuevos.at(i) = static_cast<double>(static_cast<long double>(valor) * FactorCambio);
    PreciosEditados = true;
  }
  PreciosME.at(i) = AMoneda(PNuevos.at(i));
  ActualizarMargenes();
}

void TCambioCosto::AsignarMargen(int i, double margen) {
  PNuevos.at(i) = AplicarMargen(margen);
  // Kept exactly as typed; working it out from the price could bring back a rounding difference.
  MargenesActuales.at(i) = margen;
  if (AplicarMonedaExtranjera) PreciosME.at(i) = AMoneda(PNuevos.at(i));
}

void TCambioCosto::UsarMargenesAnteriores() {
  for (int i = 0; i < kPrecios; ++i) {
    PNuevos[i] = AplicarMargen(MargenesAnteriores[i]);
    if (AplicarMonedaExtranjera) PreciosME[i] = AMoneda(PNuevos[i]);
  }
  ActualizarMargenes();
}

void TCambioCosto::Aceptar() const {
  // A price of 0 is skipped and one equal to the cost passes.
  for (int i = 0; i < kPrecios; ++i)
    if (PNuevos[i] != 0 && PNuevos[i] < PCostoNuevo) throw EPrecioBajoCosto(TextoMensaje(1100), 1100, i);
}
