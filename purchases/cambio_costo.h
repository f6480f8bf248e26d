#pragma once
// The rules of the price adjustment a purchase line opens when its cost changes: the old and the
// new unit cost, the four new sale prices with their margins over the new cost (current) and over
// the old cost (previous), the same amounts in the product's own currency, the previous margins
// applied again to the new cost, and the refusal of a price below the new cost.
//
// The window (purchases/ventanas) shows these values and hands every box the person leaves to
// the matching Asignar…; nothing here reads or writes a table. Prices are indexed máximo 0,
// oferta 1, mayor 2, mínimo 3.
#include <array>

#include "core/base/excepciones.h"

// A price below the new cost: the window puts the focus on the price `Indice`.
class EPrecioBajoCosto : public ETarsel {
 public:
  EPrecioBajoCosto(QString texto, int numero, int indice) : ETarsel(std::move(texto), numero), Indice(indice) {}
  int Indice;
};

class TCambioCosto {
 public:
  static constexpr int kPrecios = 4;

  // ---- What the line gives (document currency).
  double PCostoViejo = 0;
  std::array<double, kPrecios> PViejos{};  // the product's current prices
  double PCostoNuevo = 0;
  std::array<double, kPrecios> PNuevos{};
  double FactorCambio = 1;
  bool AplicarMonedaExtranjera = false;
  // A price was typed: showing again keeps the previous margins and the foreign boxes as they are.
  bool PreciosEditados = false;

  // ---- What the window shows.
  std::array<double, kPrecios> MargenesActuales{};
  std::array<double, kPrecios> MargenesAnteriores{};
  double CostoNuevoME = 0;
  std::array<double, kPrecios> PreciosME{};
  double CostoViejoME = 0;

  // Fills the previous margins, the foreign amounts and the current margins.
  void Mostrar();

  // What the person typed, box by box; a negative amount leaves the box as it was.
  void AsignarCosto(double valor);
  void AsignarCostoME(double valor);
  void AsignarPrecio(int i, double valor);
  void AsignarPrecioME(int i, double valor);
  // A current margin (percent) typed: the price follows; the margins are not computed again.
  void AsignarMargen(int i, double margen);
  // The previous margins applied to the new cost.
  void UsarMargenesAnteriores();
  // Raises EPrecioBajoCosto (1100) for the first non-zero price below the new cost.
  void Aceptar() const;

  // Percent of `precio` over `costo`; 0 for a cost of 0.
  static double Margen(double precio, double costo);
  // A price from the new cost and a margin in percent.
  double AplicarMargen(double margen) const;
  void ActualizarMargenes();

 private:
  double AMoneda(double monto) const;
};
