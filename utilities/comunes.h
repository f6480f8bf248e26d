#pragma once
#include <QDir>
#include <QString>
#include <QVariantList>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"

// What the utility jobs' files share.

// A job's failure: the message `numero` filled with `argumentos`, raised for the window to show.
[[noreturn]] inline void Fallo(int numero, const QVariantList &argumentos) {
  throw ETarsel(TextoMensajeFmt(numero, argumentos), numero);
}

// The control file of a data folder: its closing state and its jobs' marks.
inline QString Control(const QString &datos) { return QDir(datos).filePath(QStringLiteral("control.ini")); }
