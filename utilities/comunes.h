#pragma once
#include <QDir>
#include <QString>
#include <QVariantList>

#include "core/base/excepciones.h"
#include "core/base/fallas.h"
#include "core/base/mensajes.h"

// What the utility jobs' files share.

// A job's failure: the message `numero` filled with `argumentos`, raised for the window to show.
[[noreturn]] inline void Fallo(int numero, const QVariantList &argumentos) {
  throw ETarsel(TextoMensajeFmt(numero, argumentos), numero);
}

// A job's failure the data engine raised: the database server that cannot be reached as 527,
// as everywhere else (neither the client library's words nor advice that does not apply);
// anything else as the message `numero`, the engine's words after `argumentos`.
[[noreturn]] inline void FalloDatos(int numero, QVariantList argumentos, const plat::DataError &e) {
  if (EsServidorPerdido(e)) throw ServidorPerdido();
  argumentos << e.message();
  Fallo(numero, argumentos);
}

// The control file of a data folder: its closing state and its jobs' marks.
inline QString Control(const QString &datos) { return QDir(datos).filePath(QStringLiteral("control.ini")); }
