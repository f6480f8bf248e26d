#pragma once
#include <QString>
#include <QVariantList>

#include "core/base/excepciones.h"
#include "platform/dialogs.h"

// The message table: every text the program shows by number. The texts live in
// resources/mensajes/*.txt, one "<number>|<text>" per line ("\n" inside a text is a line break).
QString TextoMensaje(int numero);

// Error box with OK and Help; the help topic is the number.
void MostrarMensaje(int numero);
// The same, the message text used as a format (see FormatearMensaje).
void MostrarMensajeFmt(int numero, const QVariantList &argumentos);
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
// A numbered box with the caller's icon and buttons (the help topic is the number); answers the
// button pressed. An empty text means the message's own.
plat::Button CajaMensaje(int numero, plat::Icon icono, const QList<plat::Button> &botones,
                         plat::Button defecto, const QString &texto = QString());
// Error box with the given text and OK.
void MostrarError(const QString &texto);
// What a window does with a failure a service raised: a numbered error box (OK and Help) with
// the exception's text when it carries a number, else an error box with its text.
void MostrarExcepcion(const ETarsel &error);
// Question box with Yes and No; answers the button pressed.
plat::Button Confirmar(const QString &texto);
