/*
 * Gives the program's messages by number and fills in their arguments. The numbered texts are read
 * once from the Qt resources under ":/mensajes" and kept for the life of the process.
 * TextoMensajeFmt looks a text up and passes it to FormatearMensaje, which walks the format once
 * and takes one argument per placeholder. TextoMensajeConLista builds on both, trying shorter and
 * shorter lists until the text fits its field.
 */
#include "core/base/mensajes.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <cmath>

#include "core/base/numeros.h"
#include "core/base/tabla_cadenas.h"
#include "platform/characters.h"

namespace {

// Files are read in name order into one table, so if two of them gave the same number, the text of
// the later file would stay.
QHash<int, QString> CargarTabla() {
  QHash<int, QString> tabla;
  const QDir dir(QStringLiteral(":/mensajes"));
  for (const QString &nombre : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
    const QMap<int, QString> archivo = LeerTablaCadenas(dir.filePath(nombre));
    for (auto it = archivo.cbegin(); it != archivo.cend(); ++it) {
      QString texto = it.value();
      // A message takes one line of its file, so a line break inside it is written as a backslash
      // and an n, and becomes a real one here.
      texto.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
      tabla.insert(it.key(), texto);
    }
  }
  return tabla;
}

}  // namespace

QString TextoMensaje(int numero) {
  // Loaded on the first call only; a number that is not in the table gives a null QString, which
  // compares equal to "".
  static const QHash<int, QString> tabla = CargarTabla();
  return tabla.value(numero);
}

namespace {

// Thousands separators on the whole part of a fixed-notation number.
QString ConMiles(const QString &fijo) {
  const bool negativo = fijo.startsWith(QLatin1Char('-'));
  const QString sinSigno = negativo ? fijo.mid(1) : fijo;
  const int punto = sinSigno.indexOf(QLatin1Char('.'));
  QString entero = punto >= 0 ? sinSigno.left(punto) : sinSigno;
  const QString resto = punto >= 0 ? sinSigno.mid(punto) : QString();
  // Going from right to left keeps the positions still to visit valid: 1234567 gets a comma at 4
  // (1234,567) and then at 1 (1,234,567). Stopping above 0 avoids a leading comma, so 123 stays as
  // it is.
  for (int i = entero.size() - 3; i > 0; i -= 3) entero.insert(i, QLatin1Char(','));
  return (negativo ? QStringLiteral("-") : QString()) + entero + resto;
}

// Pads, never cuts: a text already as wide as the field is returned unchanged. Width counts
// characters rather than QString's UTF-16 units, so an emoji takes one place.
QString Rellenar(const QString &texto, int ancho, bool izquierda) {
  const int largo = plat::CharacterCount(texto);
  if (largo >= ancho) return texto;
  const QString blancos(ancho - largo, QLatin1Char(' '));
  return izquierda ? texto + blancos : blancos + texto;
}

}  // namespace

QString FormatearMensaje(const QString &formato, const QVariantList &argumentos) {
  QString r;
  int siguiente = 0;
  const int n = formato.size();
  for (int i = 0; i < n; ++i) {
    const QChar c = formato.at(i);
    if (c != QLatin1Char('%')) {
      r += c;
      continue;
    }
    if (i + 1 < n && formato.at(i + 1) == QLatin1Char('%')) {
      r += QLatin1Char('%');
      ++i;
      continue;
    }
    // %[-][width][.precision]type
    int j = i + 1;
    bool izquierda = false;
    if (j < n && formato.at(j) == QLatin1Char('-')) {
      izquierda = true;
      ++j;
    }
    int ancho = 0;
    while (j < n && formato.at(j).isDigit()) ancho = ancho * 10 + formato.at(j++).digitValue();
    int precision = -1;
    if (j < n && formato.at(j) == QLatin1Char('.')) {
      ++j;
      precision = 0;
      while (j < n && formato.at(j).isDigit()) precision = precision * 10 + formato.at(j++).digitValue();
    }
    if (j >= n) {  // a lone "%" at the end is kept as written
      r += formato.mid(i);
      break;
    }
    // The type is matched without regard to case, so "%S" works like "%s".
    const QChar tipo = formato.at(j).toLower();
    static const QString tipos = QStringLiteral("sdufnmegx");
    if (!tipos.contains(tipo)) {  // not a placeholder: keep it as written
      r += formato.mid(i, j - i + 1);
      i = j;
      continue;
    }
    i = j;
    // With the arguments used up the placeholder vanishes whole, its width included: "%5d" leaves
    // nothing, not five blanks.
    if (siguiente >= argumentos.size()) continue;
    const QVariant &arg = argumentos.at(siguiente++);
    QString valor;
    switch (tipo.unicode()) {
      case 's':
        valor = arg.toString();
        if (precision >= 0) valor = plat::LeftCharacters(valor, precision);
        break;
      case 'd':
      case 'u': {
        const qlonglong v = arg.toLongLong();
        // The sign is put back after the zeros, so that they go between it and the digits: -5 with
        // "%.3d" becomes 5, 005 and then -005.
        valor = QString::number(v < 0 ? -v : v);
        if (precision > valor.size()) valor.prepend(QString(precision - valor.size(), QLatin1Char('0')));
        if (v < 0) valor.prepend(QLatin1Char('-'));
        break;
      }
      case 'f':
        valor = FormatoFijo(arg.toDouble(), precision < 0 ? 2 : precision);
        break;
      case 'n':
        valor = ConMiles(FormatoFijo(arg.toDouble(), precision < 0 ? 2 : precision));
        break;
      case 'm':
        valor = QStringLiteral("Bs ") + ConMiles(FormatoFijo(arg.toDouble(), precision < 0 ? 2 : precision));
        break;
      case 'e':
        // The precision of "%e" counts significant digits while Qt counts those after the point,
        // hence the one less: "%.3e" shows two decimals.
        valor = QString::number(arg.toDouble(), 'E', precision < 0 ? 14 : std::max(precision - 1, 0));
        break;
      case 'g':
        valor = QString::number(arg.toDouble(), 'G', precision < 0 ? 15 : precision);
        break;
      case 'x':
        valor = QString::number(arg.toLongLong(), 16).toUpper();
        if (precision > valor.size()) valor.prepend(QString(precision - valor.size(), QLatin1Char('0')));
        break;
    }
    r += Rellenar(valor, ancho, izquierda);
  }
  return r;
}

QString TextoMensajeFmt(int numero, const QVariantList &argumentos) {
  return FormatearMensaje(TextoMensaje(numero), argumentos);
}

// The count for the items left out is itself a message (2580), so its length is measured with the
// rest. With an empty list that does not fit there is nothing to drop, and the message's own words
// are cut to the field.
QString TextoMensajeConLista(int numero, const QStringList &items, const QString &separador, int tamano) {
  const QString entera = TextoMensajeFmt(numero, {items.join(separador)});
  if (tamano <= 0 || plat::CharacterCount(entera) <= tamano) return entera;
  // Fewer items whole, and how many were left out; the fewest is none at all.
  for (qsizetype n = items.size() - 1; n >= 0; --n) {
    const QString resto = QString::number(items.size() - n);
    // With no item left, the blank that followed the list in message 2580 would lead the text;
    // trimming gives "y 3 más".
    const QString lista = n == 0 ? TextoMensajeFmt(2580, {QString(), resto}).trimmed()
                                 : TextoMensajeFmt(2580, {items.first(n).join(separador), resto});
    const QString texto = TextoMensajeFmt(numero, {lista});
    if (plat::CharacterCount(texto) <= tamano) return texto;
  }
  // Not even the count fits: the message's own words, as many as the field takes.
  return plat::LeftCharacters(TextoMensajeFmt(numero, {QString()}).trimmed(), tamano);
}
