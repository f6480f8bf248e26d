#pragma once
// A stored line or document given back in parts (a sale returned at the desk, whether it was made
// there or at the till, and a purchase returned to its provider): what each return takes of every
// figure.
//
// Each figure of a return is the rounded share of all that has come back of its line or document
// so far, this return included, less what the earlier returns took; the return that completes
// the line or the document takes exactly what is left. The parts, in whatever order and size they
// come, add up to what was paid, to the cent: a share rounded on its own (7.896 of 18.424 is 7.90
// three units at a time, 18.43 for seven) would give back a cent or more too much, or too little.
// Quantities and amounts are weighed in hundredths, as they are kept, never as the raw difference
// of two binary numbers.
//
//   TLineaDevuelta l;                       // 7 sold at 2.632, the line charged 18.42
//   l.Cantidad = 7; l.Figuras.Total = 18.42;
//   l.Parte(3).Total;                       // 7.89: 18.42 x 3 / 7 = 7.894
//   l.Devuelta = 3; l.Parte(3).Total;       // 7.90: 18.42 x 6 / 7 = 15.789, less 7.89
//   l.Devuelta = 6; l.Parte(1).Total;       // 2.63: what is left of 18.42
//
//   TDocumentoDevuelto d;                   // the source: its header's figures and every line
//   d.Encabezado = ...; for (each stored line) d.AgregarLinea(linea);
//   d.Parte(the parts of the return's lines, summed);  // its discount, freight, tax...
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <utility>

#include "core/base/excepciones.h"
#include "core/base/tipos.h"
#include "platform/data/data.h"

// The part of `figura` that a return gives back when `ahora` more of `todo` comes back after
// `antes` had: the rounded share of `antes` + `ahora` less the rounded share of `antes`; all of
// what is left once nothing of `todo` remains. Nothing when `todo` is nothing.
double ParteDevuelta(double figura, long double antes, long double ahora, long double todo);

// The part of the source's document discount or freight (`figura`) that a return takes when its
// lines are not parts of the source's (a price typed again): the rounded share of it that the
// goods given back so far carry (the earlier returns' `antes` and its own `items`, of the
// source's `todo`) less what the earlier returns took of it (`tomado`, as they keep it), in
// whole cents as every share, never less than nothing nor more than they left; all they left
// when either `items` or `todo` is nothing. Half of a 0.03 discount is 0.02, and the other half
// 0.01: returned at 95 of 100 a unit at a time, a discount of 10.00 on 300.00 of goods gives back
// 3.17, 3.16 and 3.17, never 3.17 three times.
double ParteDevueltaDeLosItems(double figura, long double items, long double todo, long double antes = 0,
                               double tomado = 0);

// The figures of a stored line a return gives back in parts, as its row keeps them: its total,
// its discount, its tax, its net, its taxable base, its fiscal tax and the salesperson's
// commission on it (none on a purchase). A part's total is its share of the gross (total and
// discount) less its share of the discount, so that its row's total and discount make its
// gross, as the stored line's do; a line whose net (or base) is its total, an exempt good's,
// gives back parts whose net (or base) is theirs.
struct TFigurasDevueltas {
  double Total = 0, Descuento = 0, Impuesto = 0, SinImpuesto = 0, Base = 0, Fiscal = 0, Comision = 0;
  // Its goods as what the document's discount and freight are shared by (kMedida to the cent): a
  // part at its line's price, its units' exact share of the line's goods; at a price typed again,
  // its own goods. A part's rounded goods move by a cent with the turn its units come back in,
  // and a share of the discount measured on them by the cent the returns that typed theirs took.
  // None when not worked out: its goods are the measure.
  long long Medida = 0;
  TFigurasDevueltas &operator+=(const TFigurasDevueltas &o);
};

// The measure's units in a cent.
inline constexpr long long kMedida = 10000;

// A figure of a return's part at a price typed again: `hasta`, the figure worked out on all its
// line's parts typed again so far (this one's total included), less `tomado`, what the earlier
// ones stored of it; never less than nothing. So the parts typed again of a line add up to the
// same in any order, as every share of a return does.
double ParteTecleadaAcumulada(long double hasta, double tomado);

// One stored line: how many units it holds, how many had come back before, and its figures.
struct TLineaDevuelta {
  double Cantidad = 0, Devuelta = 0;
  TFigurasDevueltas Figuras;
  // Of what had come back, the units given back at the line's own price (parts as loaded), when
  // the earlier returns' lines were read; the others came back at prices typed again. The parts
  // as loaded share the line from its first unit on, counting only their own, and those typed
  // again take their share of it from its last unit back: each kind, in whatever order the two
  // come, adds up to the same, and both together to the whole line.
  std::optional<double> AlPrecio;
  // What the earlier returns' parts at prices typed again stored of it, summed (when read).
  TFigurasDevueltas Tecleado;
  // What is left of it to come back, in hundredths; never below nothing.
  double Resto() const;
  // What the earlier returns took of each figure.
  TFigurasDevueltas Tomado() const;
  // What a return of `cantidad` more units at the line's own price takes of each figure.
  TFigurasDevueltas Parte(double cantidad) const;
  // The most a return of `cantidad` units at a price typed again takes of each figure: their
  // share counted from the line's last unit back, past those typed again before.
  TFigurasDevueltas ParteTecleada(double cantidad) const;
  // The most a return of `cantidad` units at a price typed again may still take of each figure:
  // the share of all the line's units typed again so far (its own included), counted from the
  // line's last unit back, less what the earlier parts typed again stored. A bound on each part
  // alone would keep a cent one order gives and another takes back, and the parts would add up
  // by their order.
  TFigurasDevueltas TopeTecleado(double cantidad) const;
};

// The figures of a document's header a return gives back in parts: its discount and freight,
// its tax, the tax its prices hold (invoice less net), the part of the invoice outside its
// taxable base (invoice less base) and its fiscal tax. A return's net and base are its own
// invoice less its parts of these, so that each return's net and base agree with its invoice.
struct TFigurasDocumento {
  double Descuento = 0, Flete = 0, Impuesto = 0, Incluido = 0, FueraDeBase = 0, Fiscal = 0;
  // Its taxable base (a purchase's, as its book row keeps it).
  double Base = 0;
};

// A line of a return that typed its own discount or freight, as what it waived is weighed: the
// stored line it gives back, its units and its goods, at that line's price or at one typed again.
struct TLineaRenunciada {
  const TLineaDevuelta *Origen = nullptr;
  double Cantidad = 0, Total = 0;
  bool AlPrecio = true;
  // Its goods' measure (TFigurasDevueltas::Medida).
  long long Medida() const;
};

// A stored document given back in parts: its header's figures, its lines summed, and what the
// earlier returns took of them (every line of it, those that came back whole included).
struct TDocumentoDevuelto {
  bool Cargado = false;
  TFigurasDocumento Encabezado;
  TFigurasDevueltas Lineas, Tomado;
  // The source's own adjustment factor (its invoice over its goods, as its lines keep it): a
  // return that takes its share of the discount and the freight prorates its lines by it, not by
  // a factor worked out again from rounded parts.
  double Ajuste = 1.0;
  // Where its lines are kept (the line table and the key's leading values), to read them again.
  plat::Table *TablaLineas = nullptr;
  QVariantList Prefijo;
  // Each stored line's price and tax rate, by its order.
  QHash<int, std::pair<double, double>> Precios;
  // Each stored line, by its order.
  QHash<int, TLineaDevuelta> PorOrden;
  // Read from the earlier returns' lines (LeerTomadoEnEncabezados with their line table): the
  // units of each stored line, by its order, they gave back at its own price.
  std::optional<QHash<int, double>> AlPrecio;
  // Read with them: what their lines at prices typed again stored, by the stored line's order.
  QHash<int, TFigurasDevueltas> Tecleadas;
  void AgregarLinea(const TLineaDevuelta &l);
  // Under the save's lock: whether the stored lines still hold what the return was worked out
  // from (another station's return of the same document since changes every later share).
  bool SinCambios() const;
  // What a return whose lines take `ahora` (their parts, summed) takes of the header's figures:
  // the discount and the freight go with the goods (the lines' totals), the tax with the lines'
  // tax, the tax held in the prices with the lines' (total less net), the part outside the base
  // with the lines' (total less base), the fiscal tax with the lines' own. Of each, the rounded
  // share of what drives it given back so far (the earlier returns' as they stored it, when
  // LeerTomadoEnEncabezados read them, and its own) less what the earlier returns took as they
  // stored it: one measure of what they took, whether they gave back parts as loaded or at
  // prices typed again, so that the same returns in any order add up to the same. The shares of
  // the discount and of the freight are each measured on the earlier returns that took theirs
  // (DescuentoRepartido, FleteRepartido): one that typed its own is no measure of the others'
  // shares of that figure, and one that typed the other is, as it took its share. Those of the
  // other figures on all of them, less what the returns that typed their discount or freight
  // waived (Renunciado, and this one's `renuncia` when it typed its own): what a typed figure
  // waived stays waived, whatever order the returns come in.
  TFigurasDocumento Parte(const TFigurasDevueltas &ahora, const TFigurasDocumento &renuncia = {}) const;
  // What a return of `lineas` that typed `descuento` or `flete` (none: it took its share) waived
  // of the header's tax, of
  // the tax its prices hold, of the part outside its base and of its fiscal tax: of each, the
  // share its units carry (its lines' shares of the stored lines', at a price typed again as
  // their goods stand to the line's) times what it left uncharged of its fair invoice, (g - d +
  // f) against g x N / L, g its goods at the source's prices, d and f what it typed, L the
  // source's goods and N its invoice; a figure it did not type counts as its units' exact share of
  // the header's (g x D / L), never as the cents its turn gave it. Worked out on its own units and figures, never on the
  // parts the order gave it, so that the same returns waive the same in any order. 4 x 6.69
  // (tax 2.14 of the lines', 2.11 of the invoice) with 0.65 off and 0.21 of freight, one unit
  // back with 1.83 off and no freight: of its fair 6.58 it charged 4.86, and it waives 2.11 x
  // 0.54 / 2.14 x (1 - 4.86 / 6.58) = 0.139, 0.14 of the tax.
  // Of a document whose tax goes with its base (ConLaBase), the tax and the base it waived are
  // each the share its goods weigh as in ImpuestoConLaBase times what it left uncharged.
  TFigurasDocumento Renuncia(const QList<TLineaRenunciada> &lineas, std::optional<double> descuento,
                             std::optional<double> flete) const;
  // Its tax goes with its base (a purchase's): see ImpuestoConLaBase.
  bool ConLaBase = false;
  // What the earlier returns that typed their own discount or freight waived, summed.
  TFigurasDocumento Renunciado;
  // For a document whose tax is its taxable base times the rate (a purchase: the whole freight is
  // taxed, an exempt good's share of it too), the tax a return takes goes with its base, not with
  // the lines' own tax: 4 of 10 taxed goods and 1 of 3 exempt ones, with a tenth off and freight,
  // take 48.50 of a 121.75 base and 7.76 of its 19.48, as the base times 16 % says. A return that
  // typed its discount or freight takes that share less what it waived (`renuncia`, Renuncia), so
  // that the returns so far hold the share of all given back less what was waived, in any order.
  double ImpuestoConLaBase(const TFigurasDevueltas &ahora, const TFigurasDocumento &renuncia = {}) const;
  // The share of the header's base a return takes, weighed as its tax is: its invoice less its
  // share of what lies outside the base would round the two shares apart, and a return of exempt
  // goods only would book a cent of base the source's taxed goods then lack. Yet never less than
  // nothing nor more than its own invoice, nor so that the returns so far book more than the
  // source's base or than what it had without fiscal credit: the weight and the rounded invoice
  // part ways by a cent now and then, and the earlier returns' base (`BaseTomada`) is what they
  // booked. Its own invoice is `factura`; of the share of all given back so far it leaves what the
  // typed figures waived, the earlier ones' (Renunciado) and its own (`renuncia`).
  double BaseDevuelta(const TFigurasDevueltas &ahora, double factura, const TFigurasDocumento &renuncia = {}) const;
  // What the earlier returns booked of the header's base, as their headers keep it.
  double BaseTomada = 0;
  // What the earlier returns gave back as they keep it (LeerTomadoEnEncabezados): their lines'
  // figures summed (their goods as their headers' "Total Items") and what their headers took.
  TFigurasDevueltas LineasDevueltas;
  TFigurasDocumento EncabezadosTomados;
  // Of the discount, and of the freight apart, the goods the earlier returns that took their
  // shares of it gave back and what they took of it: the measure a return's share of that figure
  // is worked out on (Parte, ParteTecleada). One that typed it keeps what it waived, whatever
  // order the returns come in.
  struct TRepartido {
    double Bienes = 0, Tomado = 0;
    // Their goods' measure (TFigurasDevueltas::Medida), when their lines were read.
    long long Medida = 0;
  };
  TRepartido DescuentoRepartido, FleteRepartido;
  // What a return whose lines are not parts of the source's (a price typed again), its lines'
  // own figures summed being `ahora`, takes of the header's figures: of each, the rounded share
  // that what drives it carries, given back so far (the goods for the discount and the freight,
  // the lines' tax, the tax their prices hold and their fiscal tax for the others), less what the
  // earlier returns took (ParteDevueltaDeLosItems), less what was waived (as Parte); nothing of a
  // figure whose driver it lacks.
  TFigurasDocumento ParteTecleada(const TFigurasDevueltas &ahora, const TFigurasDocumento &renuncia = {}) const;
  // What the earlier returns left of the header's tax: no return gives back more.
  double ImpuestoQueQueda() const;
  // What the earlier returns left of the header's net (its invoice, base and what lies outside
  // it, less the tax its prices hold): no return gives back more. A return at a price typed
  // again takes its goods and the tax its prices hold by two weights, each rounded, and the
  // parts after it by their lines' shares; the net left between them can pass the source's.
  double SinImpuestoQueQueda() const;

 private:
  // The shares, in cents, of `figura` that go with the header's base the earlier returns took
  // and that they and this one take, worked out on whole numbers at every amount: a base weighed
  // in floating point can land on either side of half a cent (278.715), and the return that
  // completes the source then finds taken a cent more than the earlier ones gave back.
  std::pair<long long, long long> AcumuladosConLaBase(double figura, const TFigurasDevueltas &ahora) const;
};

// ---- What a return gives back of how its source was settled ----------------------------------

// A payment by kind: what a return gives back of each kind, or may give back at most. `Concedido`
// is what was granted on the source and never paid (the prompt-payment discounts of its account
// payments, the notes entered on it by hand): a return takes it back, it pays nothing out.
struct TPagoPorTipo {
  double Efectivo = 0, Cheque = 0, Tarjeta = 0, Retencion = 0, Credito = 0, Concedido = 0;
};

// How a source was settled, read from its rows (a sale's or a purchase's alike), and what its
// earlier returns took of it.
struct TLiquidacionOrigen {
  // Its total and the retention withheld on it.
  double Total = 0, RetencionPropia = 0;
  // The money it received of each kind, its own and its account payments', and in `Retencion`
  // what the account payments withheld; in `Concedido` what was granted on it.
  TPagoPorTipo Recibido;
  // What it still owes.
  double Saldo = 0;
  // The earlier returns: their totals summed, and their parts (their retention is their share of
  // the source's own and what they gave back of the account payments').
  double TotalDevuelto = 0;
  TPagoPorTipo Devuelto;
};

// What a return of `total` gives back, in order, so that the returns of a source give back, all
// told, exactly how it was settled: its share of the retention withheld on the source (the
// rounded share of all returned so far less what earlier returns took); then credit, down to what
// the source still owes, never below nothing; then the rest in the ways the source was settled
// beyond that, each the rounded share of what it received that all the returns so far gave back
// beyond their credit, less what the earlier ones took of it (the cents the rounding leaves to the
// largest fractions), so that the same returns in any order take the same of each way; what each
// still holds (what it received less what earlier returns took) is the measure once an earlier
// return took other than its share: the money (cash first, then cheque, then card, each within
// what is left of it), the retention the account payments withheld (with what earlier returns,
// their retention typed lower, left of their share of the source's own) and what was granted.
// The return that completes the source takes what is left of each. What none of them can take
// (the source's rows say less than its total) is left on the first money kind the source had,
// else on the credit, where its bound refuses it with the reason.
//   116.00 paid 112.00 cash and a 4.00 discount: Proponer(o, 116) is 112.00 cash, 4.00 granted.
TPagoPorTipo ProponerDevolucion(const TLiquidacionOrigen &origen, double total);
// The most each part of that return may take: of cash, cheque and card what is left of each; of
// retention its share of the source's own and what is left of the rest withheld; of credit
// what the source owes; of what was granted, what is left of it. Together they reach the total.
TPagoPorTipo TopesDevolucion(const TLiquidacionOrigen &origen, double total);
// The part of a return's payment that its bound refuses: the payment dialogs take the person back
// to its box.
enum class TParteDevolucion { Efectivo, Cheque, Tarjeta, Retencion, Credito, Concedido };
class ETopeDevolucion : public ETarsel {
 public:
  ETopeDevolucion(const QString &texto, int numero, TParteDevolucion parte) : ETarsel(texto, numero), Parte(parte) {}
  TParteDevolucion Parte;
};
// The boxes of a payment dialog a refused part sends the person back to: cash, cheque, card,
// retention, credit, and the one for any other part.
template <class C>
struct TCajasPago {
  C Efectivo, Cheque, Tarjeta, Retencion, Credito, Otra;
  // The box of the part `p` (what was granted has none of its own).
  C DeParte(TParteDevolucion p) const {
    switch (p) {
      case TParteDevolucion::Efectivo: return Efectivo;
      case TParteDevolucion::Cheque: return Cheque;
      case TParteDevolucion::Tarjeta: return Tarjeta;
      case TParteDevolucion::Retencion: return Retencion;
      case TParteDevolucion::Credito: return Credito;
      default: return Otra;
    }
  }
  // The box of a change beyond the cash: the first of cheque, card and credit that holds
  // something goes over what is owed, else the retention.
  C DelVuelto(double cheque, double tarjeta, double credito) const {
    return cheque > 0 ? Cheque : tarjeta > 0 ? Tarjeta : credito > 0 ? Credito : Retencion;
  }
};
// Raises ETopeDevolucion for the first part of `partes` beyond its bound in `topes` (cash, cheque,
// card, retention, what was granted, then credit; a bound below 0 is none): 2570 naming the money
// part and its bound, 2573 for what was granted (taken back, never paid out), 2571 for the credit.
void ComprobarTopesDevolucion(const TPagoPorTipo &partes, const TPagoPorTipo &topes);
// A return's document discount below its share of its source's (`minimo`) or its freight above
// its share (`maximo`) would give back more than its units were paid: ETarsel 2574 / 2575 naming
// the bound. A bound below 0 is none.
void ComprobarDescuentoDevuelto(double descuento, double minimo);
void ComprobarFleteDevuelto(double flete, double maximo);
// Raises ETarsel 2572 naming `numero` when a header of `encabezados` under `clave` (the first
// fields of its primary key) came back whole (status "D"): nothing of it is left to return.
void ComprobarOrigenDevuelto(plat::Table *encabezados, const QVariantList &clave, const QString &numero);

// ---- What a return's cash-register row holds without tax, by kind -----------------------------

// The cash and credit without tax, in cents, of a cash row of `neto` and `impuesto` whose total
// is `total`, holding `contado` in cash and `credito` on credit: each its share of the net by the
// row's own tax, part x net / (net + tax); when cash and credit are the whole row, the credit's is
// what the cash's leaves of the net. A row without a net takes no tax out.
std::pair<long long, long long> SinImpuestoDeCaja(long long neto, long long impuesto, long long total, long long contado,
                                                  long long credito);

// Cash-register rows of one document, summed as stored: their total, net and tax, cash (money),
// credit, retention and what was taken back of what was granted ("Dcto. Pronto Pago"), and their
// cash and credit without tax.
struct TCajaPorTipo {
  double Total = 0, SinImpuesto = 0, Impuesto = 0, Contado = 0, Credito = 0, Retencion = 0, Concedido = 0,
         ContadoSinImpuesto = 0, CreditoSinImpuesto = 0;
  TCajaPorTipo &operator+=(const TCajaPorTipo &o);
};
// What a return whose row holds `ahora` stores as its cash and its credit without tax, when its
// source's row holds `origen` and the earlier returns' rows `antes` (summed as stored): its own
// cash and credit (its credit with what it took back of what was granted, as the cash closing
// prints it) less their share of its own tax (SinImpuestoDeCaja), whatever the order of the
// returns. Of a kind with which the returns give back all the source's row holds of it, the one
// that completes it takes what the source holds of it without tax less what the earlier ones
// stored, so that the source and its returns net in each column whenever they net in its money.
std::pair<double, double> SinImpuestoDevuelto(const TCajaPorTipo &origen, const TCajaPorTipo &antes,
                                              const TCajaPorTipo &ahora);
// The cash-register rows of `caja` under (`numero`, `tipo`) of the sub-system `subSistema`,
// summed; none: nothing.
TCajaPorTipo LeerCajaPorTipo(plat::Table *caja, const QString &numero, const QString &tipo, const QString &subSistema);

// ---- Read from the stored rows (the sales and the purchase tables alike) ------------------------

// The filter, on a header table of sales or purchases, of the returns (of type `devolucion`) of
// the source `numero` of type `tipo`, and of the provider `proveedor` when one is given.
QString FiltroDevoluciones(TTransacciones devolucion, const QString &numero, const QString &tipo,
                           const QString &proveedor = QString());

// Where the settlement of a source is read, a sale's or a purchase's alike.
struct TFuenteLiquidacion {
  // The header table of its returns and the field where a return keeps the number of the note it
  // wrote on the account.
  plat::Table *Encabezados = nullptr;
  const char *CampoNota = "";
  // What the return on the current row of `Encabezados` took back of what was granted, read where
  // it keeps it.
  std::function<double(plat::Table &)> Concedido;
  // The account rows cancelling the source: the table, the values of its "TipoDocumentoCancelado_"
  // key, and the kind of note entered on them by hand (those the returns wrote are theirs).
  plat::Table *Cuentas = nullptr;
  QVariantList Clave;
  TTransacciones Nota = NCR;
};
// `origen` (the source's own total, retention, money and what it still owes) with what its
// account payments paid, withheld and were granted, the notes entered on it by hand, and what its
// earlier returns (the filter `filtro` on `fuente.Encabezados`, those annulled left out) took.
TLiquidacionOrigen LeerLiquidacion(TLiquidacionOrigen origen, const QString &filtro, const TFuenteLiquidacion &fuente);

// What a return's header holds in "Reservado" when the person typed its discount, its freight or
// both, even to the share proposed ("Descuento", "Flete", "Dcto+Flete"; empty for neither): a
// figure typed waived against its own units' fair share whatever that share came to in its turn,
// and the returns after it take their shares of that figure as though it had not come. Without
// the mark (returns saved before it was kept), a figure is judged typed when it is not the share.
QString MarcaDesgloseTecleado(bool descuento, bool flete);
// The figures the mark `reservado` says were typed: the discount's, then the freight's.
std::pair<bool, bool> DesgloseTecleadoDe(const QString &reservado);

// What the earlier returns of `d` (the filter `filtro` on `encabezados`, those annulled left out)
// gave back, as their headers keep it: its BaseTomada, EncabezadosTomados and the goods of
// LineasDevueltas; with `lineas`, their line table (keyed by number and type), the rest of it.
void LeerTomadoEnEncabezados(TDocumentoDevuelto &d, plat::Table *encabezados, const QString &filtro,
                             plat::Table *lineas = nullptr);

// The line on the current row of a line table ("Cantidad", its returned quantity, "Total",
// "Descuento", "Impuesto", "Total Sin Imp.", "Base imponible", "Impuesto fiscal", "Comisión"; a
// table without a discount, a net or a commission keeps none, and its net is its total).
TLineaDevuelta LineaDevueltaDeFila(plat::Table &fila);
// The stored document under `prefijo` of `lineas` (its number, type[, provider]), with the
// figures of the current row of `encabezado`: every line of it, those that came back whole
// included.
TDocumentoDevuelto DocumentoDevuelto(plat::Table &encabezado, plat::Table &lineas, const QVariantList &prefijo);
