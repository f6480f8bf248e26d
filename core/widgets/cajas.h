#pragma once
#include <QString>
#include <QVariantList>
#include <functional>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "platform/dialogs.h"

// The boxes windows show. Objects below the windows never call these: they raise ETarsel and
// the window that called them shows it (MostrarExcepcion).

// Error box with OK and Help; the help topic is the number.
void MostrarMensaje(int numero);
// The same, the message text used as a format (see FormatearMensaje).
void MostrarMensajeFmt(int numero, const QVariantList &argumentos);
// A numbered box with the caller's icon and buttons (the help topic is the number); answers the
// button pressed. An empty text means the message's own.
plat::Button CajaMensaje(int numero, plat::Icon icono, const QList<plat::Button> &botones,
                         plat::Button defecto, const QString &texto = QString());
// Error box with the given text and OK.
void MostrarError(const QString &texto);
// What a window does with a failure a service raised: a numbered error box (OK and Help) with
// the exception's text when it carries a number, else an error box with its text.
void MostrarExcepcion(const ETarsel &error);
// Any failure a window caught, told by this one rule: the database server that cannot be reached
// as 527 (never in the words of its client library, whoever raised it); a refusal told already
// (EAbort, a No at 528) not at all; anything else by `otra` when given (a printer's or a report's
// own box, with the failure's text), else ETarsel as MostrarExcepcion shows it and the data
// engine's own errors by their text.
void MostrarFalla(const std::exception &error, const std::function<void(const QString &texto)> &otra = {});
// The one guard of every window (plat::Application): what escapes a window's action and the
// program goes on. The lost server is told as MostrarFalla tells it, a refusal told already not at
// all; any other engine error is a fault of the program: it is noted in the data folder's
// "control.ini" (section "Errores", with the statement that failed) and shown as such (2538).
// The program sets it at its start, and so do the tests of what it does.
void ProtegerVentanas();
// Question box with Yes and No, opened on `defecto`; answers the button pressed. A question whose
// Yes throws away what was typed opens on No.
plat::Button Confirmar(const QString &texto, plat::Button defecto = plat::Button::Yes);
