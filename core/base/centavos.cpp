/*
 * Does money arithmetic in whole cents, so sums and splits don't pick up binary fractions. Amounts
 * enter through EnCentavos and leave through DesdeCentavos; products of two figures are held in
 * 128 bits, and EnteroExacto carries longer ones in four 64-bit words, lowest first, with the sign
 * apart. Most splits round running totals and take differences, which makes the parts add up to
 * the whole.
 */
#include "core/base/centavos.h"

#include <algorithm>
#include <cmath>

#include "core/base/numeros.h"

namespace {

using Entero128 = __int128;
using Natural128 = unsigned __int128;

// `a` over `b` (above nothing), rounded half away from zero.
Entero128 CocienteRedondeado(Entero128 a, Entero128 b) {
  // Adds half the divisor, with both sides doubled to stay in integers: 5 over 2 is (10 + 2) / 4 =
  // 3, and -5 over 2 gives -3.
  const Entero128 q = ((a < 0 ? -a : a) * 2 + b) / (b * 2);
  return a < 0 ? -q : q;
}

}  // namespace

long long EnCentavos(long double monto) {
  // Rounds instead of truncating: 0.29 is stored slightly low, and times 100 it would be cut to
  // 28.
  return std::llround(static_cast<long double>(RedondearDosDecimales(monto)) * 100);
}

double DesdeCentavos(long long centavos) { return static_cast<double>(centavos) / 100.0; }

bool EnCentavosEnteros(double monto) {
  // Finiteness and size are tested first because llround has no defined result out of range. 0.1 +
  // 0.2 fails the equality, not being the double nearest to 0.30.
  return std::isfinite(monto) && std::fabs(monto) < 1e15 && monto == DesdeCentavos(std::llround(monto * 100));
}

double RestaExacta(double a, double b) { return DesdeCentavos(EnCentavos(a) - EnCentavos(b)); }

double SumaExacta(double a, double b) { return DesdeCentavos(EnCentavos(a) + EnCentavos(b)); }

long long ProporcionExacta(long long figura, long long parte, long long todo) {
  if (todo == 0) return 0;
  Entero128 p = static_cast<Entero128>(figura) * parte, t = todo;
  if (t < 0) {
    // The sign moves to the product because CocienteRedondeado needs a divisor above zero.
    p = -p;
    t = -t;
  }
  return static_cast<long long>(CocienteRedondeado(p, t));
}

long long ParteAcumulada(long long figura, long long parte, long long todo) {
  // Reaching the whole returns the exact figure, so the last part absorbs earlier rounding.
  if (parte >= todo) return figura;
  if (parte <= 0) return 0;
  return ProporcionExacta(figura, parte, todo);
}

long long NetoDeParteSucesiva(long long neto, long long impuesto, long long antes, long long parte,
                              long long netoAntes, long long impuestoAntes) {
  const long long todo = neto + impuesto;
  if (todo <= 0) return parte;
  // With net 100, tax 16 and parts 39, 39 and 38, the running net is 34, 67 and 100, so the parts
  // take 34, 33 and 33.
  long long n = ParteAcumulada(neto, antes + parte, todo) - netoAntes;
  // Parts that did not split by this document's figures (a return of goods bearing no tax) leave
  // the share off what remains: the part takes no more net than is left nor less than its tax
  // can leave, and never below nothing nor beyond itself.
  n = std::max(n, parte - (impuesto - impuestoAntes));
  n = std::min(n, neto - netoAntes);
  // The bounds are ordered for a negative part as well: -50 allows -50 to 0.
  return std::clamp(n, std::min(0LL, parte), std::max(0LL, parte));
}

QList<double> RepartirCifra(double figura, const QList<long long> &pesos) {
  long long todo = 0;
  for (long long p : pesos) todo += p;
  const long long f = EnCentavos(figura);
  QList<double> partes;
  partes.reserve(pesos.size());
  long long hasta = 0, antes = 0;
  for (qsizetype i = 0; i < pesos.size(); ++i) {
    hasta += pesos[i];
    const bool ultima = i + 1 == pesos.size();
    // 1.00 over three equal weights runs 33, 67, 100 and gives 0.33, 0.34, 0.33. The last takes
    // the figure itself, even if the weights sum to zero.
    const long long acumulado = ultima ? f : ProporcionExacta(f, hasta, todo);
    partes.append(DesdeCentavos(acumulado - antes));
    antes = acumulado;
  }
  return partes;
}

std::pair<long long, long long> CocienteYResto(long long a, long long b, long long todo) {
  const Entero128 p = static_cast<Entero128>(a) * b;
  long long piso = static_cast<long long>(p / todo), resto = static_cast<long long>(p % todo);
  if (resto < 0) {
    resto += todo;
    --piso;
  }
  return {piso, resto};
}

EnteroExacto::EnteroExacto(long long v) : negativo_(v < 0) {
  // Negated as unsigned, since the lowest long long has no positive counterpart.
  const std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  m_[0] = m;
}

EnteroExacto operator*(const EnteroExacto &a, const EnteroExacto &b) {
  EnteroExacto r;
  for (int i = 0; i < 4; ++i) {
    Natural128 acarreo = 0;
    for (int j = 0; i + j < 4; ++j) {
      // Can't overflow: the largest product plus two full words is exactly 2^128 - 1. Words beyond
      // the fourth are dropped, so results must fit 256 bits.
      const Natural128 t = static_cast<Natural128>(a.m_[i]) * b.m_[j] + r.m_[i + j] + acarreo;
      r.m_[i + j] = static_cast<std::uint64_t>(t);
      acarreo = t >> 64;
    }
  }
  r.negativo_ = a.negativo_ != b.negativo_;
  return r;
}

EnteroExacto operator+(const EnteroExacto &a, const EnteroExacto &b) {
  if (a.negativo_ == b.negativo_) {
    EnteroExacto r = EnteroExacto::Suma(a, b);
    r.negativo_ = a.negativo_;
    return r;
  }
  // Resta needs the larger magnitude first; the result takes that operand's sign.
  if (EnteroExacto::Comparar(a, b) >= 0) {
    EnteroExacto r = EnteroExacto::Resta(a, b);
    r.negativo_ = a.negativo_;
    return r;
  }
  EnteroExacto r = EnteroExacto::Resta(b, a);
  r.negativo_ = b.negativo_;
  return r;
}

EnteroExacto operator-(const EnteroExacto &a, EnteroExacto b) {
  b.negativo_ = !b.negativo_;
  return a + b;
}

long long DividirRedondeando(const EnteroExacto &a, const EnteroExacto &b) {
  EnteroExacto doble = a, divisor = b;
  doble.negativo_ = divisor.negativo_ = false;
  // The same rounding as CocienteRedondeado. b must be above zero, as only the sign of a is
  // applied, and the quotient must fit a long long.
  doble = EnteroExacto::Suma(EnteroExacto::Suma(doble, doble), divisor);
  divisor = EnteroExacto::Suma(divisor, divisor);
  // Long division, a bit at a time.
  EnteroExacto resto;
  unsigned long long q = 0;
  for (int i = 255; i >= 0; --i) {
    resto = EnteroExacto::Suma(resto, resto);
    resto.m_[0] |= (doble.m_[i / 64] >> (i % 64)) & 1u;
    q <<= 1;
    if (EnteroExacto::Comparar(resto, divisor) >= 0) {
      resto = EnteroExacto::Resta(resto, divisor);
      q |= 1u;
    }
  }
  const long long r = static_cast<long long>(q);
  return a.Negativo() ? -r : r;
}

int EnteroExacto::Comparar(const EnteroExacto &a, const EnteroExacto &b) {
  for (int i = 3; i >= 0; --i)
    if (a.m_[i] != b.m_[i]) return a.m_[i] < b.m_[i] ? -1 : 1;
  return 0;
}

EnteroExacto EnteroExacto::Suma(const EnteroExacto &a, const EnteroExacto &b) {
  EnteroExacto r;
  Natural128 acarreo = 0;
  for (int i = 0; i < 4; ++i) {
    const Natural128 t = static_cast<Natural128>(a.m_[i]) + b.m_[i] + acarreo;
    r.m_[i] = static_cast<std::uint64_t>(t);
    acarreo = t >> 64;
  }
  return r;
}

EnteroExacto EnteroExacto::Resta(const EnteroExacto &a, const EnteroExacto &b) {
  EnteroExacto r;
  std::uint64_t prestado = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t x = a.m_[i] - b.m_[i] - prestado;
    // Equal words still borrow when the word below did.
    prestado = (a.m_[i] < b.m_[i] || (a.m_[i] == b.m_[i] && prestado != 0)) ? 1 : 0;
    r.m_[i] = x;
  }
  return r;
}

QList<long long> CentavosDeLasPartes(const QList<long double> &montos) {
  QList<long long> centavos;
  QList<std::pair<long double, qsizetype>> fracciones;
  long double exacto = 0;
  long long pisos = 0;
  for (qsizetype j = 0; j < montos.size(); ++j) {
    const long double x = montos[j] * 100;
    exacto += x;
    // floor also goes down for negatives, so the fraction left is never below zero.
    pisos += centavos.emplace_back(static_cast<long long>(std::floor(x)));
    fracciones.append({x - std::floor(x), j});
  }
  std::stable_sort(fracciones.begin(), fracciones.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
  // Cents lost to the floors go to the largest fractions, earlier parts first on ties: three
  // thirds of 1.00 give 34, 33, 33.
  for (long long k = std::llround(exacto) - pisos, f = 0; k > 0 && f < fracciones.size(); --k, ++f)
    ++centavos[fracciones[f].second];
  return centavos;
}
