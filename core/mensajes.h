#pragma once
#include <QString>
#include <QVariantList>

#include "platform/dialogs.h"

// The message table: every text the program shows by number. The texts live in
// resources/mensajes/*.txt, one "<number>|<text>" per line ("\n" inside a text is a line break).
QString TextoMensaje(int numero);

// Error box with OK and Help; the help topic is the number.
void MostrarMensaje(int numero);
// The same, the message text used as a format (see FormatearMensaje).
void MostrarMensajeFmt(int numero, const QVariantList &argumentos);
// Error box with the given text and OK.
void MostrarError(const QString &texto);
// Question box with Yes and No; answers the button pressed.
plat::Button Confirmar(const QString &texto);
