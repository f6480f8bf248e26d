/*
 * Works out what a percentage discount does to a product's maximum price, with and without tax,
 * and turns a typed price back into that percentage. Cargar copies the product's fields into
 * public members, the calculations read those members afresh on each call, and Registrar writes
 * the discount and the two quantities back. AbrirTablas has to run first, then Cargar.
 */
#include "masters/promociones.h"

#include "core/base/excepciones.h"
#include "core/base/impuestos.h"
#include "core/base/mensajes.h"
#include "core/base/tablas.h"
#include "masters/utiles.h"

TPromocion::TPromocion(const QString &carpeta) : carpeta_(carpeta) {}

bool TPromocion::AbrirTablas() { return AbrirTabla(productos_, carpeta_, QStringLiteral("TBINVENT"), QString()); }

bool TPromocion::Cargar(const QString &codigo) {
  // Cleared before the search, so a code not found also blocks a later Registrar.
  cargado_ = false;
  productos_.refresh();
  if (!productos_.findKey({codigo.trimmed()})) return false;
  id_ = codigo.trimmed();
  CostoActual = productos_.field(QStringLiteral("Costo actual")).asFloat();
  Impuesto = productos_.field(QStringLiteral("Impuesto")).asFloat();
  for (int n = 0; n < 4; ++n) Precio[n] = productos_.field(U(kPrecios[n])).asFloat();
  Descuento = productos_.field(QStringLiteral("% Descuento")).asFloat();
  Entregada = productos_.field(QStringLiteral("Cantidad entregada")).asFloat();
  Pagada = productos_.field(QStringLiteral("Cantidad pagada")).asFloat();
  cargado_ = true;
  return true;
}

TPromocion::TFila TPromocion::Fila(int nivel) const {
  const long double p = Precio[nivel];
  TFila f{};
  f.Base = Precio[nivel];
  f.Impuesto = double(ImpuestoDe(p, Impuesto));
  f.ConDescuento = nivel == 0;
  if (nivel == 0) {
    // The discount applies to the price with tax: 100 at 12% is 112, so 10% takes off 11.20 and
    // leaves 100.80.
    f.Descuento = double(Descuento / 100.0L * ConImpuesto(p, Impuesto));
    f.Total = double(ConImpuesto(p, Impuesto) - (long double)f.Descuento);
  } else {
    f.Total = double(ConImpuesto(p, Impuesto));
  }
  return f;
}

double TPromocion::PrecioBase() const { return double(Precio[0] * (1 - Descuento / 100.0L)); }
double TPromocion::PrecioConImpuesto() const {
  return double(ConImpuesto(Precio[0], Impuesto) * (1 - Descuento / 100.0L));
}

void TPromocion::AsignarDesdeBase(double v) {
  const long double m = Precio[0];
  if (v > m) Lanzar(1169);
  // A price of 90 against 100 gives 10; a zero maximum would divide by zero.
  Descuento = m != 0 ? double((m - v) / m * 100) : 0;
}

void TPromocion::AsignarPrecioBase(double v) {
  if (v <= 0) Lanzar(1170);
  AsignarDesdeBase(v);
}

void TPromocion::AsignarPrecioConImpuesto(double w) {
  const double v = double(SinImpuesto(w, Impuesto));
  if (v <= 0 || v < CostoActual) Lanzar(1100);
  AsignarDesdeBase(v);
}

bool TPromocion::Registrar() {
  if (Entregada < Pagada) {
    // Corrected before raising, so a second call passes this check.
    Entregada = Pagada;
    Lanzar(1135);
  }
  if (!cargado_) return false;
  productos_.refresh();
  if (!productos_.findKey({id_})) return false;
  if (!EditarRegistro(productos_)) return false;
  productos_.field(QStringLiteral("% Descuento")).setFloat(Descuento);
  productos_.field(QStringLiteral("Cantidad entregada")).setFloat(Entregada);
  productos_.field(QStringLiteral("Cantidad pagada")).setFloat(Pagada);
  MarcarAuditoria(productos_);
  if (!GrabarRegistro(productos_)) return false;
  productos_.flush();
  return true;
}
