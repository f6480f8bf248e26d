/*
 * Looks up numbered texts in a table read from the program's resources and shows them, or free
 * text, in message boxes. The table is filled on the first lookup and kept until the program ends.
 */
#include "core/mensajes.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextStream>

namespace {

// Files are read in name order and a repeated number replaces the earlier text, so the last file
// wins. Lines without a number before the bar are skipped.
QHash<int, QString> CargarTabla() {
  QHash<int, QString> tabla;
  const QDir dir(QStringLiteral(":/mensajes"));
  for (const QString &nombre : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(nombre));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
      const QString linea = in.readLine();
      // Only the first bar separates: "12|a|b" gives number 12 and the text "a|b".
      const int bar = linea.indexOf('|');
      if (bar <= 0) continue;
      bool ok = false;
      const int numero = linea.left(bar).trimmed().toInt(&ok);
      if (!ok) continue;
      QString texto = linea.mid(bar + 1);
      texto.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
      tabla.insert(numero, texto);
    }
  }
  return tabla;
}

}  // namespace

QString TextoMensaje(int numero) {
  // An unknown number gives an empty text, so its box still appears, without words.
  static const QHash<int, QString> tabla = CargarTabla();
  return tabla.value(numero);
}

void MostrarMensaje(int numero) {
  plat::MessageRequest r;
  r.number = numero;
  r.helpTopic = numero;
  r.text = TextoMensaje(numero);
  r.icon = plat::Icon::Error;
  r.buttons = {plat::Button::Ok, plat::Button::Help};
  r.defaultButton = plat::Button::Ok;
  plat::ShowMessage(r);
}

void MostrarError(const QString &texto) {
  plat::MessageRequest r;
  r.text = texto;
  r.icon = plat::Icon::Error;
  r.buttons = {plat::Button::Ok};
  plat::ShowMessage(r);
}

plat::Button Confirmar(const QString &texto) {
  plat::MessageRequest r;
  r.text = texto;
  r.icon = plat::Icon::Question;
  r.buttons = {plat::Button::Yes, plat::Button::No};
  r.defaultButton = plat::Button::Yes;
  return plat::ShowMessage(r);
}
