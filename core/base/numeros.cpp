#include "core/base/numeros.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"

bool EsCero(double x) { return x == 0; }

QString FormatoFijo(long double x, int decimales) {
  if (decimales < 0) decimales = 0;
  if (!std::isfinite(x)) x = 0;
  // The value at 18 significant digits: d.ddddddddddddddddde±XX, written with "." whatever
  // the C library's locale is.
  char buf[64];
  const auto fin = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 17).ptr;
  const QString texto = QString::fromLatin1(buf, fin - buf);
  const bool negativo = texto.startsWith(QLatin1Char('-'));
  const int posE = texto.indexOf(QLatin1Char('e'));
  QString cifras = texto.left(posE);
  cifras.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
  const int exponente = texto.mid(posE + 1).toInt();

  // Keep the digits down to the wanted decimal; the first digit dropped decides the rounding,
  // halves going away from zero.
  const int conservar = exponente + 1 + decimales;
  QString entero;  // the result as a whole number of 10^-decimales
  if (conservar < 0) {
    entero = QStringLiteral("0");
  } else if (conservar >= cifras.size()) {
    entero = cifras + QString(conservar - cifras.size(), QLatin1Char('0'));
  } else {
    const bool subir = cifras.at(conservar) >= QLatin1Char('5');
    entero = cifras.left(conservar);
    if (subir) {
      int i = entero.size() - 1;
      while (i >= 0 && entero.at(i) == QLatin1Char('9')) entero[i--] = QLatin1Char('0');
      if (i >= 0)
        entero[i] = QChar(entero.at(i).unicode() + 1);
      else
        entero.prepend(QLatin1Char('1'));
    }
  }
  while (entero.size() > 1 && entero.at(0) == QLatin1Char('0')) entero.remove(0, 1);
  if (entero.isEmpty()) entero = QStringLiteral("0");
  const bool cero = entero == QLatin1String("0");
  if (entero.size() <= decimales) entero.prepend(QString(decimales + 1 - entero.size(), QLatin1Char('0')));
  QString r = decimales > 0 ? entero.left(entero.size() - decimales) + QLatin1Char('.') + entero.right(decimales)
                            : entero;
  if (negativo && !cero) r.prepend(QLatin1Char('-'));
  return r;
}

namespace {

constexpr long double PotenciaDeDos(int n) {
  long double r = 1;
  while (n-- > 0) r *= 2;
  return r;
}
// Added to a non-negative long double below it, leaves no bit for a fraction: the sum is the
// value rounded to a whole.
constexpr long double kSinFraccion = PotenciaDeDos(std::numeric_limits<long double>::digits - 1);

// The whole cents of |x| where they are plain to see, without printing it: away from a half cent
// (where the amount's 18 printed digits decide) and within what a double holds in whole cents,
// the printed amount's rounding is the plain one on the cents. Elsewhere, none.
// Every amount summed or saved comes through here, so the cents are taken without changing the
// processor's rounding mode (floor and the conversion to an integer each change it twice on the
// x87 unit, which costs more than the rest of the arithmetic): the whole below by the sum that
// leaves no fraction, and the integer from a double, which holds it exactly.
std::optional<long long> CentimosALaVista(long double x) {
  const long double centimos = std::fabs(x * 100.0L);
  if (!(centimos < 4.0e15L)) return std::nullopt;
  long double entero = (centimos + kSinFraccion) - kSinFraccion;
  if (entero > centimos) entero -= 1;
  const long double resto = centimos - entero;
  if (std::fabs(resto - 0.5L) <= centimos * 1.0e-15L) return std::nullopt;
  return static_cast<long long>(static_cast<double>(resto > 0.5L ? entero + 1 : entero));
}

}  // namespace

QString FormatearMonto(long double x) {
  // Amounts are written all the time (each figure of a grid, the display): from their cents
  // where those are plain, the value printed only near a half cent.
  const std::optional<long long> n = CentimosALaVista(x);
  if (!n) return FormatoFijo(x, 2);
  char buf[32];
  char *p = buf;
  if (x < 0 && *n != 0) *p++ = '-';
  p = std::to_chars(p, buf + sizeof buf, *n / 100).ptr;
  *p++ = '.';
  *p++ = static_cast<char>('0' + *n % 100 / 10);
  *p++ = static_cast<char>('0' + *n % 10);
  return QString::fromLatin1(buf, p - buf);
}

QString FormatoSinCeros(long double x, int maximo) {
  QString r = FormatoFijo(x, maximo);
  if (!r.contains(QLatin1Char('.'))) return r;
  while (r.endsWith(QLatin1Char('0'))) r.chop(1);
  if (r.endsWith(QLatin1Char('.'))) r.chop(1);
  return r;
}

double RedondearDosDecimales(long double x) {
  if (!std::isfinite(x)) return 0.0;
  // Saves round every amount many times: away from a half cent the printed amount's rounding is
  // the plain one on the cents, so only near a half (where the amount's 18 printed digits decide)
  // or beyond what a double holds in whole cents is the amount printed and read back.
  if (const std::optional<long long> n = CentimosALaVista(x)) {
    if (*n == 0) return 0.0;
    const double r = static_cast<double>(*n) / 100.0;
    return x < 0 ? -r : r;
  }
  bool ok = false;
  const double r = FormatearMonto(x).left(30).toDouble(&ok);
  return ok ? r : 0.0;
}

double AplicarPorcentaje(long double base, long double porcentaje) {
  return static_cast<double>((100.0L + porcentaje) * base * 0.01L);
}

double PorcentajeUtilidad(long double precio, long double costo) {
  if (costo > 0) return static_cast<double>(precio / costo * 100.0L - 100.0L);
  if (precio != 0) return static_cast<double>(precio * 100.0L);
  return 0.0;
}

long double IncrementarPorcentaje(long double valor, long double porcentaje) {
  return valor * (porcentaje * 0.01L + 1.0L);
}

double Minimo(double a, double b) { return a > b ? b : a; }

double RedondearPrecio(double precio, double limite) {
  if (!std::isfinite(precio) || !std::isfinite(limite)) return precio;
  for (;;) {
    const long double q = precio == 0 ? 0.0L : static_cast<long double>(precio) / 5.0L;
    const long double r = (q - std::trunc(q)) * 5.0L;
    const double candidato = (r >= 0 && r < 2.5L) ? static_cast<double>(precio - r)
                                                 : static_cast<double>(precio + (5.0L - r));
    if (candidato > limite) return candidato;
    precio += 5;
  }
}

void ConvertirUnidadesDetalladas(double &empaques, double &unidades, double factor, double cantidad) {
  if (factor == 0) {
    empaques = cantidad;
    unidades = 0;
    return;
  }
  const long double q = static_cast<long double>(cantidad) / factor;
  if (!std::isfinite(q)) {
    empaques = static_cast<double>(q);
    throw ETarsel(QStringLiteral(
        "Error al convertir unidades detalladas, remitase al soporte técnico Tarsel"));
  }
  const long double entero = std::trunc(q);
  empaques = static_cast<double>(entero);
  // Halves go to the even neighbour, as every conversion to whole units does.
  const int modo = std::fegetround();
  std::fesetround(FE_TONEAREST);
  unidades = static_cast<double>(std::nearbyint((q - entero) * factor));
  std::fesetround(modo);
}

long double CocienteSeguro(long double a, long double b) { return b == 0 ? 0 : a / b; }
