#include "documents/partes_devueltas.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <tuple>
#include <utility>

#include "core/base/centavos.h"
#include "core/base/excepciones.h"
#include "core/base/formato_numerico.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"

double ParteDevuelta(double figura, long double antes, long double ahora, long double todo) {
  const long long t = EnCentavos(todo);
  if (t <= 0) return 0;
  const long long f = EnCentavos(figura), a = EnCentavos(antes), n = a + EnCentavos(ahora);
  return DesdeCentavos(ParteAcumulada(f, n, t) - ParteAcumulada(f, a, t));
}

double ParteDevueltaDeLosItems(double figura, long double items, long double todo, long double antes, double tomado) {
  const long long f = EnCentavos(figura), t = EnCentavos(tomado), queda = std::max(0LL, f - t);
  if (!(EnCentavos(items) > 0 && EnCentavos(todo) > 0)) return DesdeCentavos(queda);
  // Goods given back at lower prices never reach the source's: the share stays cumulative all the
  // same, and the earlier returns' parts at the source's prices took theirs by the same goods.
  const long long hasta = ParteAcumulada(f, EnCentavos(antes) + EnCentavos(items), EnCentavos(todo));
  return DesdeCentavos(std::clamp(hasta - t, 0LL, queda));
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
  Medida += o.Medida;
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

double ParteTecleadaAcumulada(long double hasta, double tomado) {
  return DesdeCentavos(std::max(0LL, EnCentavos(hasta) - EnCentavos(tomado)));
}

TFigurasDevueltas TLineaDevuelta::Tomado() const { return PartesDe(Figuras, 0, Devuelta, Cantidad); }

TFigurasDevueltas TLineaDevuelta::Parte(double cantidad) const {
  TFigurasDevueltas r = PartesDe(Figuras, AlPrecio.value_or(Devuelta), cantidad, Cantidad);
  r.Medida = TLineaRenunciada{this, cantidad, r.Total, true}.Medida();
  return r;
}

long long TLineaRenunciada::Medida() const {
  if (!AlPrecio || Origen == nullptr || !(EnCentavos(Origen->Cantidad) > 0)) return EnCentavos(Total) * kMedida;
  return ProporcionExacta(EnCentavos(Origen->Figuras.Total) * kMedida, EnCentavos(Cantidad), EnCentavos(Origen->Cantidad));
}

TFigurasDevueltas TLineaDevuelta::ParteTecleada(double cantidad) const {
  if (!AlPrecio) return Parte(cantidad);
  // Those typed again before took theirs from the last unit back: this one takes the units
  // before them.
  const long double tecleada = std::max(0.0L, static_cast<long double>(Devuelta) - *AlPrecio);
  const long double hasta = std::max(0.0L, static_cast<long double>(Cantidad) - tecleada);
  const long double desde = std::max(0.0L, hasta - cantidad);
  return PartesDe(Figuras, desde, hasta - desde, Cantidad);
}

TFigurasDevueltas TLineaDevuelta::TopeTecleado(double cantidad) const {
  if (!AlPrecio) return Parte(cantidad);
  const long double tecleada = std::max(0.0L, static_cast<long double>(Devuelta) - *AlPrecio);
  const long double desde = std::max(0.0L, static_cast<long double>(Cantidad) - tecleada - cantidad);
  const TFigurasDevueltas hasta = PartesDe(Figuras, desde, static_cast<long double>(Cantidad) - desde, Cantidad);
  TFigurasDevueltas r;
  r.Total = ParteTecleadaAcumulada(hasta.Total, Tecleado.Total);
  r.Descuento = ParteTecleadaAcumulada(hasta.Descuento, Tecleado.Descuento);
  r.Impuesto = ParteTecleadaAcumulada(hasta.Impuesto, Tecleado.Impuesto);
  r.SinImpuesto = ParteTecleadaAcumulada(hasta.SinImpuesto, Tecleado.SinImpuesto);
  r.Base = ParteTecleadaAcumulada(hasta.Base, Tecleado.Base);
  r.Fiscal = ParteTecleadaAcumulada(hasta.Fiscal, Tecleado.Fiscal);
  r.Comision = ParteTecleadaAcumulada(hasta.Comision, Tecleado.Comision);
  return r;
}

void TDocumentoDevuelto::AgregarLinea(const TLineaDevuelta &l) {
  Lineas += l.Figuras;
  Tomado += l.Tomado();
}

namespace {

// The share of `figura` that a return takes whose own driver is `propio`, after the earlier
// returns had given back `antes` of its `todo` and taken `tomado`: the rounded share of all so
// far, less what the returns so far waived of it (`renunciado`), less what they took; nothing of
// a figure whose driver it lacks, nor less than nothing, nor more than is left.
double ParteDeLoRepartido(double figura, long double antes, long double propio, long double todo, double tomado,
                          double renunciado = 0) {
  const long long t = EnCentavos(todo), f = EnCentavos(figura), ya = EnCentavos(tomado);
  if (t <= 0 || EnCentavos(propio) == 0) return 0;
  const long long hasta = ParteAcumulada(f, EnCentavos(antes) + EnCentavos(propio), t) - EnCentavos(renunciado);
  return DesdeCentavos(std::clamp(hasta - ya, 0LL, std::max(0LL, f - ya)));
}

// The share of the header's discount or freight (`figura`) that a return whose goods are `ahora`
// takes after the earlier returns that took theirs (`r`), of the source's goods `todo`: the
// rounded share of their measure and its own, less what they took; all that is left once the
// goods given back so far reach the source's. By the goods' cents when a measure is not worked out.
double ParteDeLaMedida(double figura, const TDocumentoDevuelto::TRepartido &r, const TFigurasDevueltas &ahora, double todo) {
  const long long f = EnCentavos(figura), ya = EnCentavos(r.Tomado), t = EnCentavos(todo);
  const long long bienes = EnCentavos(r.Bienes) + EnCentavos(ahora.Total);
  long long hasta = f;
  if (bienes < t)
    hasta = ahora.Medida != 0 && (r.Medida != 0 || r.Bienes == 0) ? ParteAcumulada(f, r.Medida + ahora.Medida, t * kMedida)
                                                                   : ParteAcumulada(f, bienes, t);
  return DesdeCentavos(std::clamp(hasta - ya, 0LL, std::max(0LL, f - ya)));
}

// `a` and `b` figure by figure, each in whole cents.
TFigurasDocumento Sumadas(TFigurasDocumento a, const TFigurasDocumento &b) {
  for (auto [x, y] : {std::pair{&a.Descuento, b.Descuento}, {&a.Flete, b.Flete}, {&a.Impuesto, b.Impuesto},
                      {&a.Incluido, b.Incluido}, {&a.FueraDeBase, b.FueraDeBase}, {&a.Fiscal, b.Fiscal},
                      {&a.Base, b.Base}})
    *x = RedondearDosDecimales(static_cast<long double>(*x) + y);
  return a;
}

// What a purchase's tax and base go by, of goods whose total is `total` and whose base `base`, in
// cents: their share of the invoice (the goods, less their share of the discount, plus their
// share of the freight) less their share of what lies outside the base, over the common
// denominator of the two shares: whole cents times whole cents, so that the weights of two sets
// of goods add up to the weight of both, to the last unit.
class TPesoConLaBase {
 public:
  explicit TPesoConLaBase(const TDocumentoDevuelto &d) : todo_(EnCentavos(d.Lineas.Total)) {
    bienes_ = EnteroExacto{todo_} - EnCentavos(d.Encabezado.Descuento) + EnCentavos(d.Encabezado.Flete);
    fuera_ = EnteroExacto{todo_} - EnCentavos(d.Lineas.Base);
    // The goods in the base weigh their share of the invoice; those outside it, what their share
    // of the invoice leaves beyond their share of the part outside the base (the freight they
    // carry), never less than nothing: with no freight the two are equal but for the rounding of
    // the header's base, and a weight that went down would give back less than nothing.
    exentos_ = bienes_ * fuera_ - EnteroExacto{EnCentavos(d.Encabezado.FueraDeBase)} * EnteroExacto{todo_};
    if (exentos_.Negativo()) exentos_ = EnteroExacto{};
  }
  bool Vacio() const { return todo_ == 0; }
  EnteroExacto operator()(long long total, long long base) const {
    const EnteroExacto t{total};
    if (fuera_.Cero()) return t * bienes_;
    const EnteroExacto b{base};
    return b * bienes_ * fuera_ + (t - b) * exentos_;
  }
  EnteroExacto operator()(const TFigurasDevueltas &f) const { return (*this)(EnCentavos(f.Total), EnCentavos(f.Base)); }

 private:
  long long todo_;
  EnteroExacto bienes_, fuera_, exentos_;
};

}  // namespace

TFigurasDocumento TDocumentoDevuelto::Renuncia(const QList<TLineaRenunciada> &lineas, std::optional<double> descuento,
                                               std::optional<double> flete) const {
  using F = TFigurasDevueltas;
  // What drives each figure of the header, on a line's figures.
  const std::pair<double TFigurasDocumento::*, long long (*)(const F &)> figuras[] = {
      {&TFigurasDocumento::Impuesto, [](const F &f) { return EnCentavos(f.Impuesto); }},
      {&TFigurasDocumento::Incluido, [](const F &f) { return EnCentavos(f.Total) - EnCentavos(f.SinImpuesto); }},
      {&TFigurasDocumento::FueraDeBase, [](const F &f) { return EnCentavos(f.Total) - EnCentavos(f.Base); }},
      {&TFigurasDocumento::Fiscal, [](const F &f) { return EnCentavos(f.Fiscal); }}};
  const long long todo = EnCentavos(Lineas.Total),
                  factura = todo - EnCentavos(Encabezado.Descuento) + EnCentavos(Encabezado.Flete);
  // Each line's share of its stored line: its units of the line's, or at a price typed again its
  // goods of the line's; its goods at the source's prices and its share of each driver, in cents.
  long long bienes = 0;
  long long partes[4] = {0, 0, 0, 0};
  // Its goods and their base, line by line.
  QList<std::pair<long long, long long>> propias;
  for (const TLineaRenunciada &l : lineas) {
    if (l.Origen == nullptr) continue;
    const long long total = EnCentavos(l.Origen->Figuras.Total);
    const long long parte = l.AlPrecio ? EnCentavos(l.Cantidad) : EnCentavos(l.Total);
    const long long de = l.AlPrecio ? EnCentavos(l.Origen->Cantidad) : total;
    if (de <= 0) continue;
    const long long suyos = l.AlPrecio ? ProporcionExacta(total, parte, de) : parte;
    bienes += suyos;
    for (size_t i = 0; i < 4; ++i) partes[i] += ProporcionExacta(figuras[i].second(l.Origen->Figuras), parte, de);
    propias.append({suyos, ProporcionExacta(EnCentavos(l.Origen->Figuras.Base), parte, de)});
  }
  TFigurasDocumento r;
  if (todo <= 0 || factura <= 0 || bienes <= 0) return r;
  // Of its fair invoice, g x N / L, what it left uncharged: (g x N - c x L) / (g x N), c = g - d + f,
  // a figure it took as its share counted as g x D / L (so c x L = g x L - d x L + f x L, exactly).
  const auto porTodo = [&](const std::optional<double> &tecleada, double delOrigen) {
    return tecleada ? EnteroExacto{EnCentavos(*tecleada)} * todo : EnteroExacto{EnCentavos(delOrigen)} * bienes;
  };
  const EnteroExacto justo = EnteroExacto{bienes} * factura;
  const EnteroExacto dejado = justo - (EnteroExacto{bienes} * todo - porTodo(descuento, Encabezado.Descuento) +
                                       porTodo(flete, Encabezado.Flete));
  for (size_t i = 0; i < 4; ++i) {
    const long long lineasTodo = figuras[i].second(Lineas);
    if (lineasTodo <= 0) continue;
    const EnteroExacto cifra{EnCentavos(Encabezado.*figuras[i].first)};
    r.*figuras[i].first =
        DesdeCentavos(DividirRedondeando(cifra * partes[i] * dejado, EnteroExacto{lineasTodo} * justo));
  }
  // A purchase's tax and base go with its base: of each, the share its goods weigh as those of
  // ImpuestoConLaBase, times what it left uncharged. In two roundings, each of its own units and
  // figures alone: the weights are products of three amounts, and one division of all of them
  // would not fit.
  if (ConLaBase && (Lineas.Base != 0 || Lineas.Fiscal != 0)) {
    const TPesoConLaBase peso(*this);
    const EnteroExacto total = peso(Lineas);
    if (total <= EnteroExacto{}) return r;
    EnteroExacto suyo;
    for (const auto &[t, b] : propias) suyo = suyo + peso(t, b);
    for (double TFigurasDocumento::*cifra : {&TFigurasDocumento::Impuesto, &TFigurasDocumento::Base}) {
      const long long parte = DividirRedondeando(EnteroExacto{EnCentavos(Encabezado.*cifra)} * suyo, total);
      r.*cifra = DesdeCentavos(DividirRedondeando(EnteroExacto{parte} * dejado, justo));
    }
  }
  return r;
}

TFigurasDocumento TDocumentoDevuelto::Parte(const TFigurasDevueltas &ahora, const TFigurasDocumento &renuncia) const {
  using LD = long double;
  auto incluido = [](const TFigurasDevueltas &f) { return static_cast<LD>(f.Total) - f.SinImpuesto; };
  auto fuera = [](const TFigurasDevueltas &f) { return static_cast<LD>(f.Total) - f.Base; };
  TFigurasDocumento r;
  if (!AlPrecio) {
    // The earlier returns' lines were not read: all of them were parts as loaded.
    r.Descuento = ParteDevuelta(Encabezado.Descuento, Tomado.Total, ahora.Total, Lineas.Total);
    r.Flete = ParteDevuelta(Encabezado.Flete, Tomado.Total, ahora.Total, Lineas.Total);
    r.Impuesto = ParteDevuelta(Encabezado.Impuesto, Tomado.Impuesto, ahora.Impuesto, Lineas.Impuesto);
    r.Incluido = ParteDevuelta(Encabezado.Incluido, incluido(Tomado), incluido(ahora), incluido(Lineas));
    r.FueraDeBase = ParteDevuelta(Encabezado.FueraDeBase, fuera(Tomado), fuera(ahora), fuera(Lineas));
    r.Fiscal = ParteDevuelta(Encabezado.Fiscal, Tomado.Fiscal, ahora.Fiscal, Lineas.Fiscal);
    return r;
  }
  // The share of all given back so far, as stored, less what the earlier returns stored. Of the
  // discount and the freight, those that took their shares (a return that typed its own is no
  // measure of what the others take); of the rest, all of them, less what the typed figures
  // waived: a share measured without a typed return's goods would round apart from one measured
  // with them, by the order they came in.
  const auto parte = ParteDeLoRepartido;
  const TFigurasDevueltas &todas = LineasDevueltas;
  const TFigurasDocumento &tomado = EncabezadosTomados;
  const TFigurasDocumento v = Sumadas(Renunciado, renuncia);
  const TRepartido &d = DescuentoRepartido, &f = FleteRepartido;
  const bool bienes = EnCentavos(ahora.Total) != 0 && EnCentavos(Lineas.Total) > 0;
  r.Descuento = bienes ? ParteDeLaMedida(Encabezado.Descuento, d, ahora, Lineas.Total) : 0;
  r.Flete = bienes ? ParteDeLaMedida(Encabezado.Flete, f, ahora, Lineas.Total) : 0;
  r.Impuesto = parte(Encabezado.Impuesto, todas.Impuesto, ahora.Impuesto, Lineas.Impuesto, tomado.Impuesto, v.Impuesto);
  r.Incluido =
      parte(Encabezado.Incluido, incluido(todas), incluido(ahora), incluido(Lineas), tomado.Incluido, v.Incluido);
  r.FueraDeBase =
      parte(Encabezado.FueraDeBase, fuera(todas), fuera(ahora), fuera(Lineas), tomado.FueraDeBase, v.FueraDeBase);
  r.Fiscal = parte(Encabezado.Fiscal, todas.Fiscal, ahora.Fiscal, Lineas.Fiscal, tomado.Fiscal, v.Fiscal);
  return r;
}


std::pair<long long, long long> TDocumentoDevuelto::AcumuladosConLaBase(double figura,
                                                                      const TFigurasDevueltas &ahora) const {
  const TPesoConLaBase peso(*this);
  if (peso.Vacio()) return {0, 0};
  const EnteroExacto antes = peso(Tomado), hasta = antes + peso(ahora), total = peso(Lineas);
  if (total <= EnteroExacto{}) return {0, 0};
  const long long f = EnCentavos(figura);
  const auto acumulado = [&](const EnteroExacto &x) -> long long {
    if (total <= x) return f;
    if (x <= EnteroExacto{}) return 0;
    return DividirRedondeando(EnteroExacto{f} * x, total);
  };
  return {acumulado(antes), acumulado(hasta)};
}

double TDocumentoDevuelto::ImpuestoConLaBase(const TFigurasDevueltas &ahora, const TFigurasDocumento &renuncia) const {
  // A source that booked no base (a delivery note) gives its tax back with the lines' tax.
  long long parte;
  if (Lineas.Base == 0 && Lineas.Fiscal == 0) {
    parte = EnCentavos(ParteDevuelta(Encabezado.Impuesto, Tomado.Impuesto, ahora.Impuesto, Lineas.Impuesto));
  } else {
    const auto [previo, hasta] = AcumuladosConLaBase(Encabezado.Impuesto, ahora);
    parte = hasta - previo;
  }
  // Less what its own typed figures waived: the earlier ones' shares were theirs less theirs.
  return DesdeCentavos(std::max(0LL, parte - EnCentavos(renuncia.Impuesto)));
}

double TDocumentoDevuelto::BaseDevuelta(const TFigurasDevueltas &ahora, double factura,
                                        const TFigurasDocumento &renuncia) const {
  // The share of all given back so far, less what the typed figures so far waived of it.
  const long long hasta = AcumuladosConLaBase(Encabezado.Base, ahora).second - EnCentavos(Renunciado.Base) -
                          EnCentavos(renuncia.Base);
  // The invoices so far: the earlier returns' as they stored them, and its own.
  const long long base = EnCentavos(Encabezado.Base), fueraDeBase = EnCentavos(Encabezado.FueraDeBase);
  const long long antes = EnCentavos(BaseTomada), suya = EnCentavos(factura);
  const long long facturaHasta = antes + EnCentavos(EncabezadosTomados.FueraDeBase) + suya;
  // Of that the base so far is its share by weight, kept between what leaves no more without
  // fiscal credit than the source had and what leaves this return's own part without credit at
  // nothing or more, within the source's base; and this return books nothing less than nothing.
  const long long bajo = std::max(antes, facturaHasta - fueraDeBase);
  const long long alto = std::min(antes + suya, base);
  return DesdeCentavos(std::max(antes, std::min(alto, std::max(hasta, bajo))) - antes);
}

// ---- What a return gives back of how its source was settled ----------------------------------

namespace {

// What a return of `total` finds, in cents: its share of the source's own retention, and what is
// left of each way the source was settled.
struct TTenencias {
  long long RetencionPropia = 0, Saldo = 0, Efectivo = 0, Cheque = 0, Tarjeta = 0, RetencionAbonos = 0, Concedido = 0;
};

TTenencias Tenencias(const TLiquidacionOrigen &o, double total) {
  auto resto = [](double recibido, double devuelto) { return std::max(0LL, EnCentavos(recibido) - EnCentavos(devuelto)); };
  TTenencias t;
  t.RetencionPropia = EnCentavos(ParteDevuelta(o.RetencionPropia, o.TotalDevuelto, total, o.Total));
  // The earlier returns' retention is the source's own up to their share of it, and the rest was
  // the account payments'. What they left of their share (typed lower, given back in money) is
  // given back with the rest, after the credit, as the account payments' is.
  const long long propiaTomada = EnCentavos(ParteDevuelta(o.RetencionPropia, 0, o.TotalDevuelto, o.Total));
  const long long devuelta = std::max(0LL, EnCentavos(o.Devuelto.Retencion));
  t.RetencionAbonos = std::max(0LL, EnCentavos(o.Recibido.Retencion) - std::max(0LL, devuelta - propiaTomada)) +
                      std::max(0LL, propiaTomada - devuelta);
  t.Saldo = std::max(0LL, EnCentavos(o.Saldo));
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
  r.Efectivo = DesdeCentavos(t.Efectivo);
  r.Cheque = DesdeCentavos(t.Cheque);
  r.Tarjeta = DesdeCentavos(t.Tarjeta);
  r.Retencion = DesdeCentavos(t.RetencionPropia + t.RetencionAbonos);
  r.Credito = DesdeCentavos(t.Saldo);
  r.Concedido = DesdeCentavos(t.Concedido);
  return r;
}

namespace {

using TPorVia = std::array<long long, 3>;

// `resto` cents over what each way holds (`tenido`), in proportion, the cents the rounding leaves
// to the largest fractions (the first of equal ones); all of each once `resto` reaches them all.
TPorVia Repartido(long long resto, const TPorVia &tenido) {
  const long long todo = tenido[0] + tenido[1] + tenido[2];
  if (resto >= todo) return tenido;
  TPorVia parte{0, 0, 0};
  if (todo <= 0 || resto <= 0) return parte;
  // The fractions over their common denominator, `todo`: whole numbers, compared exactly.
  long long fraccion[3];
  long long repartido = 0;
  for (size_t i = 0; i < 3; ++i) {
    std::tie(parte[i], fraccion[i]) = CocienteYResto(resto, tenido[i], todo);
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
  return parte;
}

// What a return takes of each way beyond the credit (`resto`), the ways having received
// `recibido` and still holding `tenido`: the share of all the returns so far took beyond their
// credit, less what the earlier ones took, so that the same returns in any order take the same of
// each way, whatever each one's turn rounded. Once an earlier return took other than its share (a
// retention typed lower, given back in money), what each way still holds is the measure.
TPorVia PartesDelResto(long long resto, const TPorVia &recibido, const TPorVia &tenido) {
  TPorVia tomado{0, 0, 0};
  long long antes = 0;
  bool suyos = true;
  for (size_t i = 0; i < 3; ++i) {
    tomado[i] = recibido[i] - tenido[i];
    suyos = suyos && tomado[i] >= 0;
    antes += tomado[i];
  }
  if (suyos && Repartido(antes, recibido) == tomado) {
    const TPorVia hasta = Repartido(antes + resto, recibido);
    TPorVia parte{0, 0, 0};
    long long suma = 0;
    bool dentro = true;
    for (size_t i = 0; i < 3; ++i) {
      parte[i] = hasta[i] - tomado[i];
      dentro = dentro && parte[i] >= 0 && parte[i] <= tenido[i];
      suma += parte[i];
    }
    if (dentro && suma == resto) return parte;
  }
  return Repartido(resto, tenido);
}

}  // namespace

TPagoPorTipo ProponerDevolucion(const TLiquidacionOrigen &origen, double total) {
  const TTenencias t = Tenencias(origen, total);
  long long resto = std::max(0LL, EnCentavos(total));
  const long long propia = std::min(resto, t.RetencionPropia);
  resto -= propia;
  const long long credito = std::min(resto, t.Saldo);
  resto -= credito;
  // The rest over the money, the retention the account payments withheld and what was granted.
  const TPagoPorTipo &r = origen.Recibido;
  const TPorVia recibido{EnCentavos(r.Efectivo) + EnCentavos(r.Cheque) + EnCentavos(r.Tarjeta),
                         EnCentavos(r.Retencion), EnCentavos(r.Concedido)};
  const TPorVia parte = PartesDelResto(resto, recibido, {t.Efectivo + t.Cheque + t.Tarjeta, t.RetencionAbonos, t.Concedido});
  long long sobra = resto - parte[0] - parte[1] - parte[2];
  TPagoPorTipo p;
  p.Retencion = DesdeCentavos(propia + parte[1]);
  p.Concedido = DesdeCentavos(parte[2]);
  // The money in cash first, then cheque, then card, each within what is left of it.
  long long enDinero = parte[0];
  double *primero = nullptr;
  for (auto [monto, tope] : {std::pair{&p.Efectivo, t.Efectivo}, {&p.Cheque, t.Cheque}, {&p.Tarjeta, t.Tarjeta}}) {
    if (tope <= 0) continue;
    if (primero == nullptr) primero = monto;
    const long long m = std::min(enDinero, tope);
    *monto = DesdeCentavos(m);
    enDinero -= m;
  }
  long long credito2 = credito;
  if (sobra > 0 && primero != nullptr) *primero = DesdeCentavos(EnCentavos(*primero) + sobra);
  else credito2 += sobra;
  p.Credito = DesdeCentavos(credito2);
  return p;
}

void ComprobarTopesDevolucion(const TPagoPorTipo &partes, const TPagoPorTipo &topes) {
  const auto excede = [](double monto, double maximo) { return maximo >= 0 && EnCentavos(monto) > EnCentavos(maximo); };
  const std::tuple<const char *, double, double, TParteDevolucion> tipos[] = {
      {"efectivo", partes.Efectivo, topes.Efectivo, TParteDevolucion::Efectivo},
      {"cheque", partes.Cheque, topes.Cheque, TParteDevolucion::Cheque},
      {"tarjeta", partes.Tarjeta, topes.Tarjeta, TParteDevolucion::Tarjeta},
      {"retención", partes.Retencion, topes.Retencion, TParteDevolucion::Retencion}};
  for (const auto &[nombre, monto, maximo, parte] : tipos)
    if (excede(monto, maximo))
      throw ETopeDevolucion(TextoMensajeFmt(2570, {QString::fromUtf8(nombre), MontoConMiles(maximo)}), 2570, parte);
  if (excede(partes.Concedido, topes.Concedido))
    throw ETopeDevolucion(TextoMensajeFmt(2573, {MontoConMiles(topes.Concedido)}), 2573, TParteDevolucion::Concedido);
  if (excede(partes.Credito, topes.Credito))
    throw ETopeDevolucion(TextoMensajeFmt(2571, {MontoConMiles(topes.Credito)}), 2571, TParteDevolucion::Credito);
}

void ComprobarDescuentoDevuelto(double descuento, double minimo) {
  if (minimo >= 0 && EnCentavos(descuento) < EnCentavos(minimo))
    throw ETarsel(TextoMensajeFmt(2574, {MontoConMiles(minimo)}), 2574);
}

void ComprobarFleteDevuelto(double flete, double maximo) {
  if (maximo >= 0 && EnCentavos(flete) > EnCentavos(maximo))
    throw ETarsel(TextoMensajeFmt(2575, {MontoConMiles(maximo)}), 2575);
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
QString Campo(plat::Table &t, const char *nombre, const QString &otro) {
  return t.fieldIndex(QString::fromUtf8(nombre)) >= 0 ? TextoCampo(t, nombre) : otro;
}

}  // namespace

namespace {

void Sumar(double &a, double b) { a = static_cast<double>(static_cast<long double>(a) + b); }

// A note's number as the counter draws it, whatever zeros it was written with.
QString NotaSinCeros(const QString &n) {
  QString r = n.trimmed();
  while (r.size() > 1 && r.startsWith(QLatin1Char('0'))) r.remove(0, 1);
  return r;
}

}  // namespace

QString FiltroDevoluciones(TTransacciones devolucion, const QString &numero, const QString &tipo,
                           const QString &proveedor) {
  QString f = QStringLiteral("[Tipo documento]=") + plat::FilterQuote(NombreTransaccion(devolucion)) +
              QStringLiteral(" and [Documento cancelado]=") + plat::FilterQuote(numero) +
              QStringLiteral(" and [Tipo documento cancelado]=") + plat::FilterQuote(tipo);
  if (!proveedor.isEmpty()) f += QStringLiteral(" and [Proveedor]=") + plat::FilterQuote(proveedor);
  return f;
}

TLiquidacionOrigen LeerLiquidacion(TLiquidacionOrigen o, const QString &filtro, const TFuenteLiquidacion &fuente) {
  // What earlier returns of the source already gave back, and the notes they wrote.
  QSet<QString> notasDevoluciones;
  RecorrerFiltro(fuente.Encabezados, filtro, [&](plat::Table &t) {
    if (const QString nota = Campo(t, fuente.CampoNota, QString()); !nota.trimmed().isEmpty())
      notasDevoluciones.insert(NotaSinCeros(nota));
    if (TextoCampo(t, "Status") == QLatin1String("A")) return;
    Sumar(o.TotalDevuelto, Campo(t, "Total Operación"));
    Sumar(o.Devuelto.Efectivo, Campo(t, "Efectivo"));
    Sumar(o.Devuelto.Cheque, Campo(t, "Cheque"));
    Sumar(o.Devuelto.Tarjeta, Campo(t, "Tarjeta"));
    Sumar(o.Devuelto.Retencion, Campo(t, "Retención"));
    Sumar(o.Devuelto.Credito, Campo(t, "Crédito"));
    if (fuente.Concedido) Sumar(o.Devuelto.Concedido, fuente.Concedido(t));
  });
  // The account payments made to it (money, what they withheld, the discount they were granted)
  // and the notes entered on it by hand (not those of its returns).
  const QString pago = NombreTransaccion(PAG), nota = NombreTransaccion(fuente.Nota);
  RecorrerIndice(fuente.Cuentas, QStringLiteral("TipoDocumentoCancelado_"), fuente.Clave, [&](plat::Table &t) {
    const QString tipoFila = TextoCampo(t, "Tipo documento");
    if (tipoFila == pago) {
      Sumar(o.Recibido.Efectivo, Campo(t, "Efectivo"));
      Sumar(o.Recibido.Cheque, Campo(t, "Cheque"));
      Sumar(o.Recibido.Tarjeta, Campo(t, "Tarjeta"));
      Sumar(o.Recibido.Retencion, Campo(t, "Retención"));
      Sumar(o.Recibido.Concedido, Campo(t, "Dcto. Pronto Pago"));
    } else if (tipoFila == nota && !notasDevoluciones.contains(NotaSinCeros(TextoCampo(t, "Documento")))) {
      Sumar(o.Recibido.Concedido, RealCampo(t, "Monto total"));
    }
  });
  return o;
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

namespace {

// The figures of the header on the current row of `e` that a return gives back in parts.
TFigurasDocumento FigurasDeEncabezado(plat::Table &e) {
  TFigurasDocumento r;
  r.Descuento = Campo(e, "Descuento");
  r.Flete = Campo(e, "Flete");
  r.Impuesto = Campo(e, "Impuesto");
  const double factura = Campo(e, "Total Factura");
  r.Incluido = RedondearDosDecimales(static_cast<long double>(factura) - Campo(e, "Total Factura Sin Imp.", factura));
  r.Base = Campo(e, "Base imponible");
  r.FueraDeBase = RedondearDosDecimales(static_cast<long double>(factura) - r.Base);
  r.Fiscal = Campo(e, "Impuesto fiscal");
  return r;
}

}  // namespace

TDocumentoDevuelto DocumentoDevuelto(plat::Table &encabezado, plat::Table &lineas, const QVariantList &prefijo) {
  TDocumentoDevuelto d;
  d.Cargado = true;
  d.Encabezado = FigurasDeEncabezado(encabezado);
  d.TablaLineas = &lineas;
  d.Prefijo = prefijo;
  bool primera = true;
  RecorrerPrefijo(&lineas, prefijo, [&](plat::Table &t) {
    const TLineaDevuelta linea = LineaDevueltaDeFila(t);
    d.AgregarLinea(linea);
    if (t.fieldIndex(QStringLiteral("Orden")) >= 0) {
      const int orden = static_cast<int>(CampoTabla(t, "Orden").asInteger());
      if (t.fieldIndex(QStringLiteral("Precio")) >= 0) d.Precios.insert(orden, {RealCampo(t, "Precio"), Campo(t, "% Impuesto")});
      d.PorOrden.insert(orden, linea);
    }
    if (primera && t.fieldIndex(QStringLiteral("Ajuste precio")) >= 0 && RealCampo(t, "Ajuste precio") != 0)
      d.Ajuste = RealCampo(t, "Ajuste precio");
    primera = false;
  });
  return d;
}

TFigurasDocumento TDocumentoDevuelto::ParteTecleada(const TFigurasDevueltas &ahora,
                                                    const TFigurasDocumento &renuncia) const {
  using LD = long double;
  const auto incluido = [](const TFigurasDevueltas &f) { return static_cast<LD>(f.Total) - f.SinImpuesto; };
  // Of the figures other than the discount and the freight, as Parte: all the earlier returns,
  // less what the typed figures waived.
  const auto parte = [](double figura, LD ahora, LD todo, LD antes, double tomado, double renunciado) {
    return EnCentavos(ahora) > 0 && EnCentavos(todo) > 0
               ? ParteDeLoRepartido(figura, antes, ahora, todo, tomado, renunciado)
               : 0.0;
  };
  const TFigurasDevueltas &todas = LineasDevueltas;
  const TFigurasDocumento &tomado = EncabezadosTomados;
  const TFigurasDocumento v = Sumadas(Renunciado, renuncia);
  const TRepartido &d = DescuentoRepartido, &f = FleteRepartido;
  TFigurasDocumento r;
  // Without goods of its own it takes what is left, as ParteDevueltaDeLosItems.
  const bool bienes = EnCentavos(ahora.Total) > 0 && EnCentavos(Lineas.Total) > 0;
  r.Descuento = bienes ? ParteDeLaMedida(Encabezado.Descuento, d, ahora, Lineas.Total)
                       : ParteDevueltaDeLosItems(Encabezado.Descuento, ahora.Total, Lineas.Total, d.Bienes, d.Tomado);
  r.Flete = bienes ? ParteDeLaMedida(Encabezado.Flete, f, ahora, Lineas.Total)
                   : ParteDevueltaDeLosItems(Encabezado.Flete, ahora.Total, Lineas.Total, f.Bienes, f.Tomado);
  r.Impuesto = parte(Encabezado.Impuesto, ahora.Impuesto, Lineas.Impuesto, todas.Impuesto, tomado.Impuesto, v.Impuesto);
  r.Incluido =
      parte(Encabezado.Incluido, incluido(ahora), incluido(Lineas), incluido(todas), tomado.Incluido, v.Incluido);
  r.Fiscal = parte(Encabezado.Fiscal, ahora.Fiscal, Lineas.Fiscal, todas.Fiscal, tomado.Fiscal, v.Fiscal);
  return r;
}

double TDocumentoDevuelto::ImpuestoQueQueda() const {
  return std::max(0.0, RedondearDosDecimales(static_cast<long double>(Encabezado.Impuesto) - EncabezadosTomados.Impuesto));
}

double TDocumentoDevuelto::SinImpuestoQueQueda() const {
  const auto neto = [](const TFigurasDocumento &e) {
    return static_cast<long double>(e.Base) + e.FueraDeBase - e.Incluido;
  };
  return std::max(0.0, RedondearDosDecimales(neto(Encabezado) - neto(EncabezadosTomados)));
}

QString MarcaDesgloseTecleado(bool descuento, bool flete) {
  if (descuento && flete) return QStringLiteral("Dcto+Flete");
  if (descuento) return QStringLiteral("Descuento");
  return flete ? QStringLiteral("Flete") : QString();
}

std::pair<bool, bool> DesgloseTecleadoDe(const QString &reservado) {
  for (const bool descuento : {false, true})
    for (const bool flete : {false, true})
      if ((descuento || flete) && reservado == MarcaDesgloseTecleado(descuento, flete)) return {descuento, flete};
  return {false, false};
}

void LeerTomadoEnEncabezados(TDocumentoDevuelto &d, plat::Table *encabezados, const QString &filtro,
                             plat::Table *lineas) {
  TFigurasDocumento tomado;
  TFigurasDevueltas devueltas;
  QHash<int, double> alPrecio;
  QHash<int, TFigurasDevueltas> tecleadas;
  // A line given back at its stored line's price (in the customer's tax mode of then, which may
  // hold the tax the stored one did not, or not hold what it did).
  const auto alSuPrecio = [&](int orden, double precio) {
    const auto i = d.Precios.constFind(orden);
    if (i == d.Precios.cend()) return false;
    const long double p = i->first, tasa = 1 + i->second / 100.0L;
    // Equal but for the binary rounding of a stored price: a tolerance relative to the price, and
    // never as wide as a cent up to the largest price a line takes.
    const auto igual = [&](long double x) { return std::fabs(precio - x) <= 1e-15L * std::max(1.0L, std::fabs(x)); };
    return igual(p) || igual(p * tasa) || igual(p / tasa);
  };
  const auto sumar = [](TFigurasDocumento &a, const TFigurasDocumento &e) { a = Sumadas(a, e); };
  // Each earlier return, by its number (the order they were saved in): its header's figures, its
  // lines' and its lines as what a typed figure waived is weighed.
  struct TDevolucion {
    TFigurasDocumento Encabezado;
    TFigurasDevueltas Lineas;
    QList<TLineaRenunciada> Renunciadas;
    std::pair<bool, bool> Tecleado;
    long long Medida = 0;
  };
  std::map<QString, TDevolucion> devoluciones;
  // A purchase's return keeps its lines' cost as they came in, never typed again: every line is
  // at its stored line's price, and names the line it gives back in its own field.
  const bool conPrecio = lineas != nullptr && lineas->fieldIndex(QStringLiteral("Precio")) >= 0;
  const char *campoOrden = conPrecio ? "Cargado de orden" : "Carga de orden";
  RecorrerFiltro(encabezados, filtro, [&](plat::Table &t) {
    if (TextoCampo(t, "Status") == QLatin1String("A")) return;
    const TFigurasDocumento e = FigurasDeEncabezado(t);
    sumar(tomado, e);
    TFigurasDevueltas f;
    f.Total = Campo(t, "Total Items");
    QList<TLineaRenunciada> renunciadas;
    if (lineas != nullptr)
      RecorrerPrefijo(lineas, {TextoCampo(t, "Documento"), TextoCampo(t, "Tipo documento")}, [&](plat::Table &l) {
        TFigurasDevueltas linea = LineaDevueltaDeFila(l).Figuras;
        const int orden = static_cast<int>(CampoTabla(l, campoOrden).asInteger());
        const bool suPrecio = !conPrecio || alSuPrecio(orden, RealCampo(l, "Precio"));
        if (suPrecio)
          alPrecio[orden] = RedondearDosDecimales(static_cast<long double>(alPrecio.value(orden)) + RealCampo(l, "Cantidad"));
        else
          tecleadas[orden] += linea;
        const auto origen = d.PorOrden.constFind(orden);
        renunciadas.append({origen == d.PorOrden.cend() ? nullptr : &*origen, RealCampo(l, "Cantidad"), linea.Total,
                            suPrecio});
        linea.Total = 0;
        f += linea;
      });
    devueltas += f;
    long long medida = 0;
    for (const TLineaRenunciada &l : renunciadas) medida += l.Medida();
    devoluciones[TextoCampo(t, "Documento")] = {e, f, renunciadas, DesgloseTecleadoDe(TextoCampo(t, "Reservado")), medida};
  });
  // Those that took their shares of the discount, in turn, are what a return shares the discount
  // after, and those that took theirs of the freight the freight: one that typed its own took what
  // its units were paid less what it waived, and a share worked out after it on what it stored
  // would give the waived figure back, in one order and not in the other.
  TDocumentoDevuelto::TRepartido descuento, flete;
  TFigurasDocumento renunciado;
  for (const auto &[numero, devolucion] : devoluciones) {
    const double bienes = devolucion.Lineas.Total;
    TFigurasDevueltas suyas;
    suyas.Total = bienes;
    suyas.Medida = devolucion.Medida;
    // Typed: marked so, or (saved before the mark was kept) apart from its share, measured either
    // way it may have been.
    const auto tecleada = [&](bool marcada, double figura, double delOrigen, const TDocumentoDevuelto::TRepartido &r) {
      return marcada || (figura != ParteDeLoRepartido(delOrigen, r.Bienes, bienes, d.Lineas.Total, r.Tomado) &&
                         figura != ParteDeLaMedida(delOrigen, r, suyas, d.Lineas.Total));
    };
    const TFigurasDocumento &e = devolucion.Encabezado;
    const bool d1 = tecleada(devolucion.Tecleado.first, e.Descuento, d.Encabezado.Descuento, descuento);
    const bool f1 = tecleada(devolucion.Tecleado.second, e.Flete, d.Encabezado.Flete, flete);
    if (d1 || f1)
      sumar(renunciado, d.Renuncia(devolucion.Renunciadas, d1 ? std::optional(e.Descuento) : std::nullopt,
                                   f1 ? std::optional(e.Flete) : std::nullopt));
    for (auto [tecleado, r, figura] : {std::tuple{d1, &descuento, e.Descuento}, std::tuple{f1, &flete, e.Flete}}) {
      if (tecleado) continue;
      r->Bienes = RedondearDosDecimales(static_cast<long double>(r->Bienes) + bienes);
      r->Tomado = RedondearDosDecimales(static_cast<long double>(r->Tomado) + figura);
      r->Medida += devolucion.Medida;
    }
  }
  d.BaseTomada = tomado.Base;
  d.EncabezadosTomados = tomado;
  d.LineasDevueltas = devueltas;
  d.DescuentoRepartido = descuento;
  d.FleteRepartido = flete;
  d.Renunciado = renunciado;
  d.Tecleadas = tecleadas;
  if (lineas != nullptr) d.AlPrecio = alPrecio;
  else d.AlPrecio.reset();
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

TCajaPorTipo &TCajaPorTipo::operator+=(const TCajaPorTipo &o) {
  for (auto [a, b] : {std::pair{&Total, o.Total}, std::pair{&Contado, o.Contado}, std::pair{&Credito, o.Credito},
                      std::pair{&Retencion, o.Retencion}, std::pair{&Concedido, o.Concedido},
                      std::pair{&SinImpuesto, o.SinImpuesto}, std::pair{&Impuesto, o.Impuesto}, std::pair{&ContadoSinImpuesto, o.ContadoSinImpuesto},
                      std::pair{&CreditoSinImpuesto, o.CreditoSinImpuesto}})
    *a = SumaExacta(*a, b);
  return *this;
}

std::pair<long long, long long> SinImpuestoDeCaja(long long neto, long long impuesto, long long total, long long contado,
                                                  long long credito) {
  const long long conImpuesto = neto + impuesto;
  // A row without a net takes no tax out; a tax of minus the net keeps no part without tax.
  const auto sinImpuesto = [&](long long monto) {
    if (neto == 0) return monto;
    return conImpuesto == 0 ? 0LL : ProporcionExacta(monto, neto, conImpuesto);
  };
  const long long contadoSinImpuesto = sinImpuesto(contado);
  // When the two are the whole row, the credit's is what the cash's leaves of the net, so that
  // they add up to it.
  const bool enteros = contado + credito == total && credito != 0 && contado != 0;
  return {contadoSinImpuesto, enteros ? neto - contadoSinImpuesto : sinImpuesto(credito)};
}

std::pair<double, double> SinImpuestoDevuelto(const TCajaPorTipo &origen, const TCajaPorTipo &antes,
                                              const TCajaPorTipo &ahora) {
  const auto credito = [](const TCajaPorTipo &c) { return EnCentavos(c.Credito) + EnCentavos(c.Concedido); };
  const auto suyos = SinImpuestoDeCaja(EnCentavos(ahora.SinImpuesto), EnCentavos(ahora.Impuesto), EnCentavos(ahora.Total),
                                       EnCentavos(ahora.Contado), credito(ahora));
  // Of one kind: the source's money and its figure without tax, what the earlier returns gave back
  // of it and stored without tax, what this one gives back of it and its own without tax. Each
  // row's own share of its own tax, save the return with which the returns give back all the
  // source's money of the kind: what is left of the source's figure, so that they net with it in
  // that column as they do in its money (each row's own would leave the difference of the tax of
  // the goods each kind carried back).
  const auto deLaClase = [](long long fuente, double fuenteSin, long long previo, double previoSin, long long suyo,
                            long long propio) {
    if (fuente == 0 || suyo == 0 || previo + suyo != fuente) return propio;
    return EnCentavos(fuenteSin) - EnCentavos(previoSin);
  };
  return {DesdeCentavos(deLaClase(EnCentavos(origen.Contado), origen.ContadoSinImpuesto, EnCentavos(antes.Contado),
                                  antes.ContadoSinImpuesto, EnCentavos(ahora.Contado), suyos.first)),
          DesdeCentavos(deLaClase(credito(origen), origen.CreditoSinImpuesto, credito(antes), antes.CreditoSinImpuesto,
                                  credito(ahora), suyos.second))};
}

TCajaPorTipo LeerCajaPorTipo(plat::Table *caja, const QString &numero, const QString &tipo, const QString &subSistema) {
  TCajaPorTipo r;
  RecorrerPrefijo(caja, {numero, tipo}, [&](plat::Table &t) {
    if (TextoCampo(t, "Sub Sistema") != subSistema) return;
    TCajaPorTipo f;
    f.Total = RealCampo(t, "Monto Total");
    f.Contado = RealCampo(t, "Contado");
    f.Credito = RealCampo(t, "Crédito");
    f.Retencion = RealCampo(t, "Retención");
    f.SinImpuesto = RealCampo(t, "Monto Sin Impuesto");
    f.Impuesto = RealCampo(t, "Impuesto");
    f.Concedido = RealCampo(t, "Dcto. Pronto Pago");
    f.ContadoSinImpuesto = RealCampo(t, "Contado sin Impuesto");
    f.CreditoSinImpuesto = RealCampo(t, "Crédito sin Impuesto");
    r += f;
  });
  return r;
}
