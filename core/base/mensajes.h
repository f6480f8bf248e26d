#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/base/excepciones.h"


// The message table: every text the program shows by number. The texts live in
// resources/mensajes/*.txt, one "<number>|<text>" per line ("\n" inside a text is a line break).
QString TextoMensaje(int numero);

// The message text of `numero` filled with the arguments.
QString TextoMensajeFmt(int numero, const QVariantList &argumentos);

// Fills a format as the program's messages always have: "%s" text, "%d" whole number, "%f"
// two decimals, "%.Nf" N decimals, "%n" two decimals with thousands separators, "%m" the
// same after the currency text "Bs ", "%e"/"%g" scientific and general, "%x" hexadecimal,
// "%%" a percent sign. A width ("%5d", "%-10s") pads with blanks; a precision cuts a text
// ("%.3s") and pads a whole number with zeros ("%.4d"). Arguments are taken in order;
// extra arguments are ignored and a placeholder without its argument comes out empty.
// Decimals round halves away from zero; the separators are "." and ",".
QString FormatearMensaje(const QString &formato, const QVariantList &argumentos);

// A message the program writes itself into a field of `tamano` characters, its one "%s" a list
// (document numbers): as many items as fit whole, joined by `separador`, then "y <n> más" (2580)
// for those left out, so the text always fits and still says how many there were. The whole list
// when it fits (or when `tamano` is 0 or less, a field without a size).
QString TextoMensajeConLista(int numero, const QStringList &items, const QString &separador, int tamano);
