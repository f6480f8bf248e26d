#pragma once
#include <QString>
#include <QVariantList>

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
// Any failure a window caught: ETarsel as MostrarExcepcion shows it; the database server that
// cannot be reached as 527, never in the words of its client library; anything else (the data
// engine's own errors) by its text.
void MostrarFalla(const std::exception &error);
// The one guard of every window (plat::Application): an engine error that escapes a window's
// action is told as MostrarFalla tells it, and the program goes on. The program sets it at its
// start, and so do the tests of what it does.
void ProtegerVentanas();
// Question box with Yes and No; answers the button pressed.
plat::Button Confirmar(const QString &texto);
