#include "documents/partes_devueltas.h"

#include <algorithm>
#include <cmath>

#include "core/base/numeros.h"
#include "core/base/tablas.h"

namespace {

long long Centesimos(long double x) { return std::llround(x * 100); }

// The rounded share of `figura` that `parte` hundredths of `todo` hundredths carry; all of it once
// `parte` reaches `todo`.
long double Acumulado(double figura, long long parte, long long todo) {
  if (parte >= todo) return figura;
  if (parte <= 0) return 0;
  return RedondearDosDecimales(static_cast<long double>(figura) * parte / todo);
}

}  // namespace

double ParteDevuelta(double figura, long double antes, long double ahora, long double todo) {
  const long long t = Centesimos(todo);
  if (t <= 0) return 0;
  const long long a = Centesimos(antes);
  const long long n = Centesimos(antes + ahora);
  return RedondearDosDecimales(Acumulado(figura, n, t) - Acumulado(figura, a, t));
}

TFigurasDevueltas &TFigurasDevueltas::operator+=(const TFigurasDevueltas &o) {
  auto suma = [](double &x, double y) { x = RedondearDosDecimales(static_cast<long double>(x) + y); };
  suma(Total, o.Total);
  suma(Descuento, o.Descuento);
  suma(Impuesto, o.Impuesto);
  suma(SinImpuesto, o.SinImpuesto);
  suma(Base, o.Base);
  suma(Fiscal, o.Fiscal);
  suma(Comision, o.Comision);
  return *this;
}

double TLineaDevuelta::Resto() const {
  return std::max(0.0, RedondearDosDecimales(static_cast<long double>(Cantidad) - Devuelta));
}

namespace {

TFigurasDevueltas PartesDe(const TFigurasDevueltas &f, long double antes, long double ahora, long double todo) {
  TFigurasDevueltas r;
  // The total is the share of the gross less the share of the discount: the part's row keeps
  // total and discount that make its gross, and its totals add up to the line's all the same.
  r.Descuento = ParteDevuelta(f.Descuento, antes, ahora, todo);
  r.Total = RedondearDosDecimales(
      static_cast<long double>(ParteDevuelta(RedondearDosDecimales(static_cast<long double>(f.Total) + f.Descuento),
                                             antes, ahora, todo)) -
      r.Descuento);
  r.Impuesto = ParteDevuelta(f.Impuesto, antes, ahora, todo);
  r.SinImpuesto = ParteDevuelta(f.SinImpuesto, antes, ahora, todo);
  r.Base = ParteDevuelta(f.Base, antes, ahora, todo);
  r.Fiscal = ParteDevuelta(f.Fiscal, antes, ahora, todo);
  r.Comision = ParteDevuelta(f.Comision, antes, ahora, todo);
  return r;
}

}  // namespace

TFigurasDevueltas TLineaDevuelta::Tomado() const { return PartesDe(Figuras, 0, Devuelta, Cantidad); }

TFigurasDevueltas TLineaDevuelta::Parte(double cantidad) const { return PartesDe(Figuras, Devuelta, cantidad, Cantidad); }

void TDocumentoDevuelto::AgregarLinea(const TLineaDevuelta &l) {
  Lineas += l.Figuras;
  Tomado += l.Tomado();
}

TFigurasDocumento TDocumentoDevuelto::Parte(const TFigurasDevueltas &ahora) const {
  using LD = long double;
  auto incluido = [](const TFigurasDevueltas &f) { return static_cast<LD>(f.Total) - f.SinImpuesto; };
  auto fuera = [](const TFigurasDevueltas &f) { return static_cast<LD>(f.Total) - f.Base; };
  TFigurasDocumento r;
  r.Descuento = ParteDevuelta(Encabezado.Descuento, Tomado.Total, ahora.Total, Lineas.Total);
  r.Flete = ParteDevuelta(Encabezado.Flete, Tomado.Total, ahora.Total, Lineas.Total);
  r.Impuesto = ParteDevuelta(Encabezado.Impuesto, Tomado.Impuesto, ahora.Impuesto, Lineas.Impuesto);
  r.Incluido = ParteDevuelta(Encabezado.Incluido, incluido(Tomado), incluido(ahora), incluido(Lineas));
  r.FueraDeBase = ParteDevuelta(Encabezado.FueraDeBase, fuera(Tomado), fuera(ahora), fuera(Lineas));
  r.Fiscal = ParteDevuelta(Encabezado.Fiscal, Tomado.Fiscal, ahora.Fiscal, Lineas.Fiscal);
  return r;
}

double TDocumentoDevuelto::ImpuestoConLaBase(const TFigurasDevueltas &ahora) const {
  using LD = long double;
  // A source that booked no base (a delivery note) gives its tax back with the lines' tax.
  if (Lineas.Base == 0 && Lineas.Fiscal == 0)
    return ParteDevuelta(Encabezado.Impuesto, Tomado.Impuesto, ahora.Impuesto, Lineas.Impuesto);
  // The header's base a set of line figures carries: its share of the invoice (the goods, less
  // their share of the discount, plus their share of the freight) less its share of what lies
  // outside the base, each weighed as the header's own parts are.
  const LD todo = Lineas.Total, fueraTodo = static_cast<LD>(Lineas.Total) - Lineas.Base;
  auto base = [&](const TFigurasDevueltas &f) -> LD {
    if (todo == 0) return 0;
    LD b = f.Total * (1 - Encabezado.Descuento / todo + Encabezado.Flete / todo);
    if (fueraTodo != 0) b -= Encabezado.FueraDeBase * (static_cast<LD>(f.Total) - f.Base) / fueraTodo;
    return b;
  };
  return ParteDevuelta(Encabezado.Impuesto, base(Tomado), base(ahora), base(Lineas));
}

namespace {

// The field `nombre` of the current row; `otro` when the table has no such field.
double Campo(plat::Table &t, const char *nombre, double otro = 0) {
  return t.fieldIndex(QString::fromUtf8(nombre)) >= 0 ? RealCampo(t, nombre) : otro;
}

}  // namespace

TLineaDevuelta LineaDevueltaDeFila(plat::Table &fila) {
  TLineaDevuelta l;
  l.Cantidad = RealCampo(fila, "Cantidad");
  l.Devuelta = RealCampo(fila, "Cantidad devuelta");
  TFigurasDevueltas &f = l.Figuras;
  f.Total = RealCampo(fila, "Total");
  f.Descuento = Campo(fila, "Descuento");
  f.Impuesto = Campo(fila, "Impuesto");
  f.SinImpuesto = Campo(fila, "Total Sin Imp.", f.Total);
  f.Base = Campo(fila, "Base imponible");
  f.Fiscal = Campo(fila, "Impuesto fiscal");
  f.Comision = Campo(fila, "Comisión");
  return l;
}

TDocumentoDevuelto DocumentoDevuelto(plat::Table &encabezado, plat::Table &lineas, const QVariantList &prefijo) {
  TDocumentoDevuelto d;
  d.Cargado = true;
  TFigurasDocumento &e = d.Encabezado;
  e.Descuento = Campo(encabezado, "Descuento");
  e.Flete = Campo(encabezado, "Flete");
  e.Impuesto = Campo(encabezado, "Impuesto");
  const double factura = Campo(encabezado, "Total Factura");
  e.Incluido = RedondearDosDecimales(static_cast<long double>(factura) -
                                     Campo(encabezado, "Total Factura Sin Imp.", factura));
  e.FueraDeBase = RedondearDosDecimales(static_cast<long double>(factura) - Campo(encabezado, "Base imponible"));
  e.Fiscal = Campo(encabezado, "Impuesto fiscal");
  d.TablaLineas = &lineas;
  d.Prefijo = prefijo;
  bool primera = true;
  RecorrerPrefijo(&lineas, prefijo, [&](plat::Table &t) {
    d.AgregarLinea(LineaDevueltaDeFila(t));
    if (primera && t.fieldIndex(QStringLiteral("Ajuste precio")) >= 0 && RealCampo(t, "Ajuste precio") != 0)
      d.Ajuste = RealCampo(t, "Ajuste precio");
    primera = false;
  });
  return d;
}

bool TDocumentoDevuelto::SinCambios() const {
  if (!Cargado || TablaLineas == nullptr) return true;
  TDocumentoDevuelto ahora;
  RecorrerPrefijo(TablaLineas, Prefijo, [&](plat::Table &t) { ahora.AgregarLinea(LineaDevueltaDeFila(t)); });
  auto iguales = [](const TFigurasDevueltas &a, const TFigurasDevueltas &b) {
    return a.Total == b.Total && a.Descuento == b.Descuento && a.Impuesto == b.Impuesto &&
           a.SinImpuesto == b.SinImpuesto && a.Base == b.Base && a.Fiscal == b.Fiscal &&
           a.Comision == b.Comision;
  };
  return iguales(ahora.Lineas, Lineas) && iguales(ahora.Tomado, Tomado);
}
