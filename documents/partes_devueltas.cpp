#include "documents/partes_devueltas.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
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
  // A line whose price holds no tax (an exempt good), or whose base is its whole total, gives
  // back parts that do the same: a net or a base rounded apart from the total would hold a cent
  // of tax, or less than none, and the document's figures that go with the lines' tax in their
  // prices or outside their base would follow it below nothing.
  const auto comoElTotal = [&](double figura) {
    return figura == f.Total ? r.Total : ParteDevuelta(figura, antes, ahora, todo);
  };
  r.SinImpuesto = comoElTotal(f.SinImpuesto);
  r.Base = comoElTotal(f.Base);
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

long double TDocumentoDevuelto::BaseDe(const TFigurasDevueltas &f) const {
  using LD = long double;
  // Its share of the invoice (the goods, less their share of the discount, plus their share of
  // the freight) less its share of what lies outside the base, each weighed as the header's own
  // parts are.
  const LD todo = Lineas.Total, fueraTodo = static_cast<LD>(Lineas.Total) - Lineas.Base;
  if (todo == 0) return 0;
  LD b = f.Total * (1 - Encabezado.Descuento / todo + Encabezado.Flete / todo);
  if (fueraTodo != 0) b -= Encabezado.FueraDeBase * (static_cast<LD>(f.Total) - f.Base) / fueraTodo;
  return b;
}

namespace {

using Entero = __int128;

// a x b x c - d x e x f, or nothing where a product leaves the range.
std::optional<Entero> Cruce(Entero a, Entero b, Entero c, Entero d, Entero e, Entero f) {
  Entero abc, def, r;
  if (__builtin_mul_overflow(a, b, &abc) || __builtin_mul_overflow(abc, c, &abc) || __builtin_mul_overflow(d, e, &def) ||
      __builtin_mul_overflow(def, f, &def) || __builtin_sub_overflow(abc, def, &r))
    return std::nullopt;
  return r;
}

// The rounded share (half a cent up) of `figura` that `parte` of `todo` carries, to the cent, worked
// out on whole numbers; nothing where they leave the range.
std::optional<double> ParteEntera(double figura, Entero parte, Entero todo) {
  const Entero f = Centesimos(figura);
  Entero fp;
  if (__builtin_mul_overflow(f < 0 ? -f : f, parte, &fp) || __builtin_mul_overflow(fp, Entero{2}, &fp) ||
      __builtin_add_overflow(fp, todo, &fp))
    return std::nullopt;
  const Entero q = fp / (2 * todo);
  return static_cast<double>(static_cast<long double>(f < 0 ? -q : q) / 100);
}

}  // namespace

std::optional<std::pair<double, double>> TDocumentoDevuelto::AcumuladosConLaBase(double figura,
                                                                                const TFigurasDevueltas &ahora) const {
  // Its share of the invoice (the goods, less their share of the discount, plus their share of
  // the freight) less its share of what lies outside the base, over the common denominator of
  // the two shares: whole cents times whole cents, so that what the earlier returns carried and
  // what this one carries add up to what they carry together, to the last unit.
  const Entero todo = Centesimos(Lineas.Total);
  if (todo == 0) return std::pair{0.0, 0.0};
  const Entero bienes = todo - Centesimos(Encabezado.Descuento) + Centesimos(Encabezado.Flete);
  const Entero fuera = todo - Centesimos(Lineas.Base), fueraDeBase = Centesimos(Encabezado.FueraDeBase);
  const auto peso = [&](const TFigurasDevueltas &f) -> std::optional<Entero> {
    const Entero t = Centesimos(f.Total);
    if (fuera == 0) return Cruce(t, bienes, 1, 0, 0, 0);
    return Cruce(t, bienes, fuera, fueraDeBase, t - Centesimos(f.Base), todo);
  };
  const std::optional<Entero> antes = peso(Tomado), esta = peso(ahora), total = peso(Lineas);
  if (!antes || !esta || !total) return std::nullopt;
  if (*total <= 0) return std::pair{0.0, 0.0};
  const auto acumulado = [&](Entero x) -> std::optional<double> {
    if (x >= *total) return figura;
    if (x <= 0) return 0.0;
    return ParteEntera(figura, x, *total);
  };
  const std::optional<double> previo = acumulado(*antes), hasta = acumulado(*antes + *esta);
  if (!previo || !hasta) return std::nullopt;
  return std::pair{*previo, *hasta};
}

std::pair<double, double> TDocumentoDevuelto::AcumuladosDeLaBase(double figura, const TFigurasDevueltas &ahora) const {
  if (const auto p = AcumuladosConLaBase(figura, ahora)) return *p;
  const double previo = ParteDevuelta(figura, 0, BaseDe(Tomado), BaseDe(Lineas));
  return {previo, RedondearDosDecimales(static_cast<long double>(previo) +
                                        ParteDevuelta(figura, BaseDe(Tomado), BaseDe(ahora), BaseDe(Lineas)))};
}

double TDocumentoDevuelto::ImpuestoConLaBase(const TFigurasDevueltas &ahora) const {
  // A source that booked no base (a delivery note) gives its tax back with the lines' tax.
  if (Lineas.Base == 0 && Lineas.Fiscal == 0)
    return ParteDevuelta(Encabezado.Impuesto, Tomado.Impuesto, ahora.Impuesto, Lineas.Impuesto);
  const auto [previo, hasta] = AcumuladosDeLaBase(Encabezado.Impuesto, ahora);
  return RedondearDosDecimales(static_cast<long double>(hasta) - previo);
}

double TDocumentoDevuelto::BaseDevuelta(const TFigurasDevueltas &ahora) const {
  using LD = long double;
  const auto [previo, hasta] = AcumuladosDeLaBase(Encabezado.Base, ahora);
  // The returns so far have given back, all told, the goods' share of the invoice (their totals
  // less their shares of the discount, plus their shares of the freight, as each return's header
  // takes them): of it the base is its share by weight, yet never so little that what is left
  // over exceeds what the source had without fiscal credit, nor more than the invoice so far or
  // the source's base. The weight and the rounded invoice part ways by a cent now and then.
  const long long lineas = Centesimos(Lineas.Total);
  const auto acotada = [&](LD base, long double bienes) {
    const long long b = Centesimos(bienes);
    const LD factura = static_cast<LD>(bienes) - Acumulado(Encabezado.Descuento, b, lineas) +
                       Acumulado(Encabezado.Flete, b, lineas);
    const LD alto = std::min<LD>(factura, Encabezado.Base);
    const LD bajo = std::min<LD>(alto, factura - Encabezado.FueraDeBase);
    return std::clamp(base, bajo, alto);
  };
  const LD antes = acotada(previo, Tomado.Total);
  const LD todo = acotada(hasta, static_cast<LD>(Tomado.Total) + ahora.Total);
  return RedondearDosDecimales(todo - antes);
}

// ---- What a return gives back of how its source was settled ----------------------------------

namespace {

long long Centavos(double x) { return std::llround(static_cast<long double>(RedondearDosDecimales(x)) * 100); }
double Monto(long long c) { return static_cast<double>(c) / 100.0; }

// What a return of `total` finds, in cents: its share of the source's own retention, and what is
// left of each way the source was settled.
struct TTenencias {
  long long RetencionPropia = 0, Saldo = 0, Efectivo = 0, Cheque = 0, Tarjeta = 0, RetencionAbonos = 0, Concedido = 0;
};

TTenencias Tenencias(const TLiquidacionOrigen &o, double total) {
  auto resto = [](double recibido, double devuelto) { return std::max(0LL, Centavos(recibido) - Centavos(devuelto)); };
  TTenencias t;
  t.RetencionPropia = Centavos(ParteDevuelta(o.RetencionPropia, o.TotalDevuelto, total, o.Total));
  // The earlier returns' retention is their share of the source's own, and the rest was the
  // account payments'.
  const long long propiaTomada = Centavos(ParteDevuelta(o.RetencionPropia, 0, o.TotalDevuelto, o.Total));
  t.RetencionAbonos =
      std::max(0LL, Centavos(o.Recibido.Retencion) - std::max(0LL, Centavos(o.Devuelto.Retencion) - propiaTomada));
  t.Saldo = std::max(0LL, Centavos(o.Saldo));
  t.Efectivo = resto(o.Recibido.Efectivo, o.Devuelto.Efectivo);
  t.Cheque = resto(o.Recibido.Cheque, o.Devuelto.Cheque);
  t.Tarjeta = resto(o.Recibido.Tarjeta, o.Devuelto.Tarjeta);
  t.Concedido = resto(o.Recibido.Concedido, o.Devuelto.Concedido);
  return t;
}

}  // namespace

TPagoPorTipo TopesDevolucion(const TLiquidacionOrigen &origen, double total) {
  const TTenencias t = Tenencias(origen, total);
  TPagoPorTipo r;
  r.Efectivo = Monto(t.Efectivo);
  r.Cheque = Monto(t.Cheque);
  r.Tarjeta = Monto(t.Tarjeta);
  r.Retencion = Monto(t.RetencionPropia + t.RetencionAbonos);
  r.Credito = Monto(t.Saldo);
  r.Concedido = Monto(t.Concedido);
  return r;
}

TPagoPorTipo ProponerDevolucion(const TLiquidacionOrigen &origen, double total) {
  const TTenencias t = Tenencias(origen, total);
  long long resto = std::max(0LL, Centavos(total));
  const long long propia = std::min(resto, t.RetencionPropia);
  resto -= propia;
  const long long credito = std::min(resto, t.Saldo);
  resto -= credito;
  // The rest over what each way still holds, in proportion, the cents left by the rounding to
  // the largest fractions: the return that takes all that is left takes each whole.
  const long long dinero = t.Efectivo + t.Cheque + t.Tarjeta;
  const long long tenido[3] = {dinero, t.RetencionAbonos, t.Concedido};
  const long long todo = dinero + t.RetencionAbonos + t.Concedido;
  long long parte[3] = {0, 0, 0};
  if (resto >= todo) {
    for (int i = 0; i < 3; ++i) parte[i] = tenido[i];
  } else if (todo > 0) {
    long double fraccion[3];
    long long repartido = 0;
    for (int i = 0; i < 3; ++i) {
      const long double exacto = static_cast<long double>(resto) * tenido[i] / todo;
      parte[i] = static_cast<long long>(std::floor(exacto));
      fraccion[i] = exacto - parte[i];
      repartido += parte[i];
    }
    for (long long k = resto - repartido; k > 0; --k) {
      int mayor = -1;
      for (int i = 0; i < 3; ++i)
        if (parte[i] < tenido[i] && (mayor < 0 || fraccion[i] > fraccion[mayor])) mayor = i;
      if (mayor < 0) break;
      ++parte[mayor];
      fraccion[mayor] = -1;
    }
  }
  long long sobra = resto - parte[0] - parte[1] - parte[2];
  TPagoPorTipo p;
  p.Retencion = Monto(propia + parte[1]);
  p.Concedido = Monto(parte[2]);
  // The money in cash first, then cheque, then card, each within what is left of it.
  long long enDinero = parte[0];
  double *primero = nullptr;
  for (auto [monto, tope] : {std::pair{&p.Efectivo, t.Efectivo}, {&p.Cheque, t.Cheque}, {&p.Tarjeta, t.Tarjeta}}) {
    if (tope <= 0) continue;
    if (primero == nullptr) primero = monto;
    const long long m = std::min(enDinero, tope);
    *monto = Monto(m);
    enDinero -= m;
  }
  long long credito2 = credito;
  if (sobra > 0 && primero != nullptr) *primero = Monto(Centavos(*primero) + sobra);
  else credito2 += sobra;
  p.Credito = Monto(credito2);
  return p;
}

void ComprobarTopesDevolucion(const TPagoPorTipo &partes, const TPagoPorTipo &topes) {
  const auto excede = [](double monto, double maximo) { return maximo >= 0 && Centavos(monto) > Centavos(maximo); };
  const std::tuple<const char *, double, double, TParteDevolucion> tipos[] = {
      {"efectivo", partes.Efectivo, topes.Efectivo, TParteDevolucion::Efectivo},
      {"cheque", partes.Cheque, topes.Cheque, TParteDevolucion::Cheque},
      {"tarjeta", partes.Tarjeta, topes.Tarjeta, TParteDevolucion::Tarjeta},
      {"retención", partes.Retencion, topes.Retencion, TParteDevolucion::Retencion}};
  for (const auto &[nombre, monto, maximo, parte] : tipos)
    if (excede(monto, maximo))
      throw ETopeDevolucion(TextoMensajeFmt(2570, {QString::fromUtf8(nombre), FormatearMonto(maximo)}), 2570, parte);
  if (excede(partes.Concedido, topes.Concedido))
    throw ETopeDevolucion(TextoMensajeFmt(2573, {FormatearMonto(topes.Concedido)}), 2573, TParteDevolucion::Concedido);
  if (excede(partes.Credito, topes.Credito))
    throw ETopeDevolucion(TextoMensajeFmt(2571, {FormatearMonto(topes.Credito)}), 2571, TParteDevolucion::Credito);
}

void ComprobarOrigenDevuelto(plat::Table *encabezados, const QVariantList &clave, const QString &numero) {
  if (encabezados == nullptr || !encabezados->isOpen()) return;
  // The caller's row stays where it was: it may be reading the source it found.
  const plat::Bookmark fila = encabezados->bookmark();
  bool devuelto = false;
  RecorrerPrefijo(encabezados, clave, [&](plat::Table &t) {
    devuelto = TextoCampo(t, "Status") == QLatin1String("D");
    return !devuelto;
  });
  encabezados->gotoBookmark(fila);
  if (devuelto) throw ETarsel(TextoMensajeFmt(2572, {numero}), 2572);
}

namespace {

// The field `nombre` of the current row; `otro` when the table has no such field.
double Campo(plat::Table &t, const char *nombre, double otro = 0) {
  return t.fieldIndex(QString::fromUtf8(nombre)) >= 0 ? RealCampo(t, nombre) : otro;
}

}  // namespace

namespace {

void Sumar(double &a, double b) { a = static_cast<double>(static_cast<long double>(a) + b); }

}  // namespace

void SumarDevolucionAnterior(TLiquidacionOrigen &o, plat::Table &t) {
  TPagoPorTipo d{Campo(t, "Efectivo"), Campo(t, "Cheque"), Campo(t, "Tarjeta"), Campo(t, "Retención"),
                 Campo(t, "Crédito"), 0};
  const double total = Campo(t, "Total Operación");
  d.Concedido = std::max(0.0, RedondearDosDecimales(static_cast<long double>(total) - d.Efectivo - d.Cheque -
                                                    d.Tarjeta - d.Retencion - d.Credito));
  Sumar(o.TotalDevuelto, total);
  Sumar(o.Devuelto.Efectivo, d.Efectivo);
  Sumar(o.Devuelto.Cheque, d.Cheque);
  Sumar(o.Devuelto.Tarjeta, d.Tarjeta);
  Sumar(o.Devuelto.Retencion, d.Retencion);
  Sumar(o.Devuelto.Credito, d.Credito);
  Sumar(o.Devuelto.Concedido, d.Concedido);
}

void SumarAbono(TLiquidacionOrigen &o, plat::Table &t) {
  Sumar(o.Recibido.Efectivo, Campo(t, "Efectivo"));
  Sumar(o.Recibido.Cheque, Campo(t, "Cheque"));
  Sumar(o.Recibido.Tarjeta, Campo(t, "Tarjeta"));
  Sumar(o.Recibido.Retencion, Campo(t, "Retención"));
  Sumar(o.Recibido.Concedido, Campo(t, "Dcto. Pronto Pago"));
}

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
  e.Base = Campo(encabezado, "Base imponible");
  e.FueraDeBase = RedondearDosDecimales(static_cast<long double>(factura) - e.Base);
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
