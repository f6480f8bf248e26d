#pragma once
// The promotion a product carries: a discount on the product and a quantity offer (deliver so
// many, charge so many), with what the discount does to the maximum price with and without tax.
//
//   TPromocion p(carpeta);
//   if (!p.Cargar("A1")) ...message 1030...
//   p.AsignarPrecioConImpuesto(100.80);     // gives back the discount
//   p.Entregada = 3;  p.Pagada = 2;
//   p.Registrar();
#include <QString>

#include "platform/data/data.h"

class TPromocion {
 public:
  explicit TPromocion(const QString &carpeta);
  // Opens the product table; false (the message shown) when it cannot.
  bool AbrirTablas();

  // Loads the product of that code (trimmed); false, nothing loaded, when there is none.
  bool Cargar(const QString &codigo);
  bool Cargado() const { return cargado_; }

  double CostoActual = 0, Impuesto = 0;  // Impuesto in percent
  double Precio[4] = {0, 0, 0, 0};       // máximo, oferta, mayor, mínimo
  double Descuento = 0;                  // percent on the product
  double Entregada = 0, Pagada = 0;      // the quantity offer

  // One row of the comparison grid: base price, its tax, the discount (only on the maximum
  // price) and the unit total.
  struct TFila {
    double Base, Impuesto, Descuento, Total;
    bool ConDescuento;
  };
  TFila Fila(int nivel) const;
  // The promoted maximum price without and with tax.
  double PrecioBase() const;
  double PrecioConImpuesto() const;
  // The promoted price typed: sets the discount. ETarsel 1170 (not above 0), 1169 (above the
  // maximum price); with tax also 1100 (below the current cost).
  void AsignarPrecioBase(double v);
  void AsignarPrecioConImpuesto(double w);

  // Saves the three promotion fields. Fewer delivered than charged: the delivered quantity
  // becomes the charged one and ETarsel 1135 is raised, nothing saved. False, nothing saved,
  // without a product or when the record could not be written.
  bool Registrar();

 private:
  void AsignarDesdeBase(double v);
  QString carpeta_, id_;
  bool cargado_ = false;
  plat::Table productos_;
};
