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
  static const QRegularExpression re(QStringLiteral("^(\\s*[+-]?)(\\d+)(\\.\\d+\\s*)$"));
  const QRegularExpressionMatch m = re.match(texto);
  if (!m.hasMatch()) return texto;
  QString entero = m.captured(2);
  for (qsizetype i = entero.size() - 3; i > 0; i -= 3) entero.insert(i, SeparadorMiles());
  return m.captured(1) + entero + m.captured(3);
}

QString MontoConMiles(long double x) { return CifraConMiles(FormatearMonto(x)); }

QString CifraFijaConMiles(long double x, int decimales) { return CifraConMiles(FormatoFijo(x, decimales)); }
