#pragma once
// Money at rest is whole cents. Prices and ratios are worked out in binary floating point, but
// every share of an amount (a note's net and tax, a payment over documents, a report's share of
// a document over its lines, a return's share of each figure) and every balance less what cancels
// it is worked out here, on whole numbers of cents, so that no stored amount carries a crumb and
// the parts of a whole add up to it at every amount up to kMontoMaximo.
#include <QList>

#include <array>
#include <cstdint>
#include <utility>

// `monto` in whole cents, rounded as RedondearDosDecimales rounds it: halves away from zero.
long long EnCentavos(long double monto);

// The amount of `centavos` whole cents: the double nearest it, the one a save stores.
double DesdeCentavos(long long centavos);

// Whether `monto` is whole cents: the double nearest its cents (a double holds every cent up to
// the bound exactly, so a crumb of binary arithmetic shows, as 0.30000000000000004 does beside
// 0.3). Not a number, an infinity or a figure of 1e15 or more is not.
bool EnCentavosEnteros(double monto);
// `a` less `b` and `a` plus `b`, each taken to the cent first: a balance less what cancels it,
// what was cancelled plus what cancels now.
double RestaExacta(double a, double b);
double SumaExacta(double a, double b);

// `figura` x `parte` / `todo` (todo not zero), rounded half away from zero: the share of a figure
// in cents that `parte` of `todo` carries. 14 x 100 / 112 = 12.5 is 13, -12.5 is -13.
long long ProporcionExacta(long long figura, long long parte, long long todo);

// The share as ProporcionExacta, for a `parte` that grows towards `todo` (above nothing): none
// for no part, the whole figure once it reaches `todo`. A figure shared in turns by what each
// turn brings to the cumulative part takes, turn by turn, the difference of two of these and so
// adds up to the whole figure.
long long ParteAcumulada(long long figura, long long parte, long long todo);

// The net of `parte` cents of a whole of `neto` + `impuesto` cents cancelled in turns (payments
// and notes against one document), when the turns before it cancelled `antes` cents of the whole
// and took `netoAntes` of its net and `impuestoAntes` of its tax: the share of the net (as
// ParteAcumulada) of all cancelled up to this part less what the earlier turns took, kept within
// the part and within what is left of the net and of the tax. The part's tax is the part less
// its net. Whatever the turns, once they cancel the whole their nets and taxes add up to its own:
// a whole of 0.01 net and 0.01 tax paid a cent at a time is paid 0.01 net, then 0.01 tax.
long long NetoDeParteSucesiva(long long neto, long long impuesto, long long antes, long long parte,
                              long long netoAntes, long long impuestoAntes);

// `figura` shared among parts in proportion to whole-number `pesos` (a line's cents), in their
// order, whole cents each and adding up to `figura`: each part is the share of the parts up to it
// less the share of those before it, each share rounded half away from zero. Three equal parts
// of 299.00 are 99.67, 99.66 and 99.67, where each rounded on its own would add up to 299.01;
// two equal parts of 0.03 are 0.02 and 0.01. Parts of no weight at all take nothing but the
// last, which takes the whole figure.
QList<double> RepartirCifra(double figura, const QList<long long> &pesos);

// Amounts each in whole cents, together their sum to the cent: each takes the cent below it and
// the largest fractions one cent more, as many as the sum needs (the first of equal fractions
// first). Three parts of 10 / 3 are 3.34, 3.33 and 3.33; 0.01 + 5.93, which binary holds just
// below 5.94, is 594 cents.
QList<long long> CentavosDeLasPartes(const QList<long double> &montos);

// The floor of `a` x `b` / `todo` (todo above nothing) and what is left over, in units of
// 1/todo (0 <= resto < todo).
std::pair<long long, long long> CocienteYResto(long long a, long long b, long long todo);

// A whole number with its sign of up to 256 bits: a share weighed by the product of several
// amounts in cents (a return's share of a header's base multiplies four of them, up to 1e56)
// reaches beyond any built-in whole number.
class EnteroExacto {
 public:
  EnteroExacto(long long v = 0);
  bool Negativo() const { return negativo_ && !Cero(); }
  bool Cero() const { return (m_[0] | m_[1] | m_[2] | m_[3]) == 0; }
  friend EnteroExacto operator*(const EnteroExacto &a, const EnteroExacto &b);
  friend EnteroExacto operator+(const EnteroExacto &a, const EnteroExacto &b);
  friend EnteroExacto operator-(const EnteroExacto &a, EnteroExacto b);
  friend bool operator<(const EnteroExacto &a, const EnteroExacto &b) { return (a - b).Negativo(); }
  friend bool operator<=(const EnteroExacto &a, const EnteroExacto &b) { return !(b < a); }
  // `a` over `b` (b above nothing), rounded half away from zero; the quotient fits in 64 bits.
  friend long long DividirRedondeando(const EnteroExacto &a, const EnteroExacto &b);

 private:
  // On the magnitudes alone.
  static int Comparar(const EnteroExacto &a, const EnteroExacto &b);
  static EnteroExacto Suma(const EnteroExacto &a, const EnteroExacto &b);
  // `a` less `b`, `a` the larger.
  static EnteroExacto Resta(const EnteroExacto &a, const EnteroExacto &b);

  bool negativo_ = false;
  std::array<std::uint64_t, 4> m_{};
};
