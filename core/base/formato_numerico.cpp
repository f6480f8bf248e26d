#include "core/base/formato_numerico.h"

#include <QRegularExpression>
#include <clocale>
#include <cmath>

#include "core/base/numeros.h"

QChar SeparadorDecimal() { return QLatin1Char('.'); }

QChar SeparadorMiles() { return QLatin1Char(','); }

QLocale LocaleDelPrograma() { return QLocale(QLocale::English, QLocale::UnitedStates); }

void FijarFormatoNumerico() {
  QLocale::setDefault(LocaleDelPrograma());
  std::setlocale(LC_NUMERIC, "C");
}

bool TextoANumero(const QString &texto, double &valor) {
  static const QRegularExpression re(
      QStringLiteral("^\\s*[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?\\s*$"));
  if (!re.match(texto).hasMatch()) return false;
  bool ok = false;
  // QString::toDouble reads the C format whatever the default locale is.
  const double v = texto.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  valor = v;
  return true;
}

QString CifraConMiles(const QString &texto) {
  // Blanks and a sign, the whole digits, "." and the decimals, blanks: the digits and blanks of
  // the C locale. Read by hand: every figure of a grid passes here as it is written.
  const auto blanco = [](QChar c) { return c == QLatin1Char(' ') || (c.unicode() >= 9 && c.unicode() <= 13); };
  const auto cifra = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
  const qsizetype n = texto.size();
  qsizetype i = 0;
  while (i < n && blanco(texto[i])) ++i;
  if (i < n && (texto[i] == QLatin1Char('+') || texto[i] == QLatin1Char('-'))) ++i;
  const qsizetype inicio = i;
  while (i < n && cifra(texto[i])) ++i;
  const qsizetype fin = i;
  if (fin == inicio || i == n || texto[i] != QLatin1Char('.')) return texto;
  const qsizetype decimales = ++i;
  while (i < n && cifra(texto[i])) ++i;
  if (i == decimales) return texto;
  while (i < n && blanco(texto[i])) ++i;
  if (i != n) return texto;
  const qsizetype largo = fin - inicio;
  if (largo <= 3) return texto;
  QString r;
  r.reserve(n + (largo - 1) / 3);
  r.append(QStringView(texto).first(inicio));
  for (qsizetype k = 0; k < largo; ++k) {
    if (k > 0 && (largo - k) % 3 == 0) r.append(SeparadorMiles());
    r.append(texto[inicio + k]);
  }
  r.append(QStringView(texto).sliced(fin));
  return r;
}

QString MontoConMiles(long double x) { return CifraConMiles(FormatearMonto(x)); }

QString CifraFijaConMiles(long double x, int decimales) { return CifraConMiles(FormatoFijo(x, decimales)); }
