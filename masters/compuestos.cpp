/*
 * Keeps the parts list of one composite product in memory while it is edited, and replaces the
 * stored list in one go. Abrir comes first: it opens the product table that the lookups use and
 * loads the rows. A new line then goes through NuevaLinea, AsignarCodigo and Guardar, which checks
 * it and puts it in the list. Nothing reaches "TBPARTES" until Registrar, which repeats the
 * nesting checks against the stored data before it writes.
 */
#include "masters/compuestos.h"

#include <algorithm>

#include "core/base/esquema.h"
#include "core/base/mensajes.h"
#include "masters/utiles.h"

namespace {

// Abrir reads these flags back by their first letter, so "T" must stay the true value.
QString Letra(bool b) { return b ? QStringLiteral("T") : QStringLiteral("F"); }

}  // namespace

TPartesCompuesto::TPartesCompuesto(const QString &carpeta, const QString &codigo, const QString &moneda)
    : carpeta_(carpeta), codigo_(codigo), moneda_(moneda) {}

void TPartesCompuesto::Abrir() {
  productos_.close();
  productos_.setFolder(carpeta_);
  productos_.setTableName(QStringLiteral("TBINVENT"));
  productos_.open();
  plat::Table partes(carpeta_, QStringLiteral("TBPARTES"));
  partes.open();
  partes.setRange({codigo_}, {codigo_});
  lineas_.clear();
  siguiente_ = 1;
  for (partes.first(); !partes.eof(); partes.next()) {
    TLineaParte l;
    l.Linea = int(partes.field(QStringLiteral("Linea")).asInteger());
    l.IdProducto = partes.field(QStringLiteral("Id producto")).asString();
    l.Descripcion = partes.field(U("Descripción")).asString();
    l.Cantidad = partes.field(QStringLiteral("Cantidad")).asFloat();
    l.Costo = partes.field(QStringLiteral("Costo")).asFloat();
    for (int n = 0; n < 4; ++n) l.Precio[n] = partes.field(U(kPrecios[n])).asFloat();
    l.MostrarLinea = partes.field(QStringLiteral("Mostrar linea")).asString().startsWith(QLatin1Char('T'));
    l.MostrarPrecio = partes.field(QStringLiteral("Mostrar precio")).asString().startsWith(QLatin1Char('T'));
    l.Reservado = partes.field(QStringLiteral("Reservado")).asString();
    // Tax, flags and currency are not stored with the part, so they come from the product as it is
    // now. The separate p protects the part's own description, cost and prices, which LeerProducto
    // would overwrite. If the product is not found, the line keeps its defaults.
    TLineaParte p;
    if (LeerProducto(l.IdProducto, p)) {
      l.Impuesto = p.Impuesto;
      l.Exento = p.Exento;
      l.Fraccionado = p.Fraccionado;
      l.Compuesto = p.Compuesto;
      l.Serial = p.Serial;
      l.Moneda = p.Moneda;
    }
    lineas_ << l;
    siguiente_ = std::max(siguiente_, l.Linea + 1);
  }
}

// The line is not in the list until Guardar accepts it, but its number is already spent, so an
// abandoned line leaves a gap.
TLineaParte TPartesCompuesto::NuevaLinea() {
  TLineaParte l;
  l.Linea = siguiente_++;
  return l;
}

// Leaves l untouched when it returns false. On success it replaces the description, cost and four
// prices along with the flags.
bool TPartesCompuesto::LeerProducto(const QString &codigo, TLineaParte &l) {
  if (codigo.isEmpty()) return false;
  productos_.refresh();
  if (!productos_.findKey({codigo})) return false;
  l.Costo = productos_.field(QStringLiteral("Costo actual")).asFloat();
  l.Descripcion = productos_.field(U("Descripción")).asString();
  for (int n = 0; n < 4; ++n) l.Precio[n] = productos_.field(U(kPrecios[n])).asFloat();
  l.Impuesto = productos_.field(QStringLiteral("Impuesto")).asFloat();
  l.Exento = productos_.field(QStringLiteral("Exento de Impuesto")).asBoolean();
  l.Fraccionado = Bandera(productos_, "Fraccionado");
  l.Compuesto = Bandera(productos_, "Compuesto");
  l.Serial = Bandera(productos_, "Serial");
  l.Moneda = productos_.field(QStringLiteral("Moneda")).asString();
  return true;
}

bool TPartesCompuesto::AsignarCodigo(TLineaParte &l, const QString &codigo) {
  // The code stays in the line even when no product has it; the result tells the caller.
  l.IdProducto = codigo;
  return LeerProducto(codigo, l);
}

// An unknown product returns false, while a broken rule throws. In both cases the list is
// unchanged.
bool TPartesCompuesto::Guardar(TLineaParte &l) {
  TLineaParte producto;
  if (!LeerProducto(l.IdProducto, producto)) return false;
  if (l.Cantidad <= 0) throw ETarsel(TextoMensajeFmt(1106, {0.0}), 1106);
  // The flag is written when a product is saved; the parts table is the truth for a composite
  // that has not been saved since its parts were defined.
  bool compuesto = producto.Compuesto;
  if (!compuesto) {
    plat::Table partes(carpeta_, QStringLiteral("TBPARTES"));
    partes.open();
    partes.setRange({l.IdProducto}, {l.IdProducto});
    compuesto = !partes.isEmpty();
  }
  // Codes are compared without regard to case, so "ab1" cannot be a part of "AB1".
  if (compuesto || l.IdProducto.compare(codigo_, Qt::CaseInsensitive) == 0) Lanzar(1196);
  l.Impuesto = producto.Impuesto;
  l.Exento = producto.Exento;
  l.Fraccionado = producto.Fraccionado;
  l.Compuesto = producto.Compuesto;
  l.Serial = producto.Serial;
  l.Moneda = producto.Moneda;
  // All parts share one currency. The first part accepted into an empty list sets it, and a later
  // one in another currency is refused.
  if (producto.Moneda != moneda_) {
    if (!lineas_.isEmpty()) Lanzar(1197);
    moneda_ = producto.Moneda;
  }
  // The line number is the identity: a known one is replaced in place, a new one is added and the
  // list sorted again by number.
  auto it = std::find_if(lineas_.begin(), lineas_.end(), [&](const TLineaParte &k) { return k.Linea == l.Linea; });
  if (it != lineas_.end()) *it = l;
  else {
    lineas_ << l;
    std::sort(lineas_.begin(), lineas_.end(), [](const TLineaParte &a, const TLineaParte &b) { return a.Linea < b.Linea; });
  }
  return true;
}

void TPartesCompuesto::Eliminar(int linea) {
  // The numbers of the other lines do not change, and siguiente_ is not lowered, so the removed
  // number is not given out again.
  lineas_.removeIf([linea](const TLineaParte &k) { return k.Linea == linea; });
}

double TPartesCompuesto::Total(int nivel) const {
  // Quantity times price at the given level, 0 to 3: 2 at 10.50 and 3 at 4.00 give 33.00. The sum
  // is rounded to double only at the end.
  long double t = 0;
  for (const TLineaParte &l : lineas_) t += (long double)l.Cantidad * l.Precio[nivel];
  return double(t);
}

// The editor checked each part when it was typed, but another station may have saved since:
// inside the save's transaction the rules are read again from what is stored now, so that two
// editors can never make a cycle nor a composite inside a composite.
void TPartesCompuesto::VerificarContraLoGuardado() {
  // Without parts the product is no composite, so it may itself be a part of others.
  if (lineas_.isEmpty()) return;
  plat::Table usos(carpeta_, QStringLiteral("TBPARTES"));
  // This index is searched by part instead of by composite, so the range holds the rows where this
  // product is used as a part.
  usos.setIndexName(QStringLiteral("id_producto_"));
  usos.open();
  usos.setRange({codigo_}, {codigo_});
  if (!usos.isEmpty()) Lanzar(1194);
  plat::Table definiciones(carpeta_, QStringLiteral("TBPARTES"));
  definiciones.open();
  for (const TLineaParte &l : std::as_const(lineas_)) {
    if (l.IdProducto.compare(codigo_, Qt::CaseInsensitive) == 0) Lanzar(1196);
    // If this list names B and another station has meanwhile given B parts of its own, the range
    // is not empty and the save stops.
    definiciones.setRange({l.IdProducto}, {l.IdProducto});
    TLineaParte producto;
    if (!definiciones.isEmpty() || (LeerProducto(l.IdProducto, producto) && producto.Compuesto)) Lanzar(1196);
  }
}

void TPartesCompuesto::Registrar() {
  plat::Table partes(carpeta_, QStringLiteral("TBPARTES"));
  partes.open();
  // Begun before the check, so that the check, the deletions and the new rows end in the same
  // commit. An exception on the way skips that commit.
  plat::Transaction t(carpeta_);
  VerificarContraLoGuardado();
  partes.setRange({codigo_}, {codigo_});
  // The loop has no next(): it relies on each deletion bringing up the following row of the range.
  partes.first();
  while (!partes.eof()) partes.deleteRecord();
  partes.cancelRange();
  // TBPARTES has no audit columns: its rows carry no stamp.
  for (const TLineaParte &l : lineas_) {
    partes.append();
    partes.field(QStringLiteral("Id producto compuesto")).setString(codigo_);
    partes.field(QStringLiteral("Linea")).setInteger(l.Linea);
    partes.field(QStringLiteral("Id producto")).setString(l.IdProducto);
    partes.field(U("Descripción")).setString(l.Descripcion);
    partes.field(QStringLiteral("Cantidad")).setFloat(l.Cantidad);
    partes.field(QStringLiteral("Costo")).setFloat(l.Costo);
    for (int n = 0; n < 4; ++n) partes.field(U(kPrecios[n])).setFloat(l.Precio[n]);
    partes.field(QStringLiteral("Mostrar linea")).setString(Letra(l.MostrarLinea));
    partes.field(QStringLiteral("Mostrar precio")).setString(Letra(l.MostrarPrecio));
    partes.field(QStringLiteral("Reservado")).setString(l.Reservado);
    partes.post();
  }
  t.commit();
}
