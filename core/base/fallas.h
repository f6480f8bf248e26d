#pragma once
// What becomes of a failure of the data engine before a window shows it: the database server
// that cannot be reached is said in the user's words (527), whoever meets it; anything else the
// engine raised is kept in the data folder's "control.ini" for whoever mends the program.
#include <QString>
#include <exception>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "platform/data/data.h"

// Whether `falla` is the database server that cannot be reached (stopped, restarted, or the
// network gone), raised by the engine or already said as 527 by an object.
bool EsServidorPerdido(const std::exception &falla);

// What the person can do about a failed save, in the program's words, when the engine's fault
// is one they can mend: a full disk under `carpeta` (2880), the server that stopped during the
// save (2881), data that take no writes (2882), named by the table the save met them at, or by
// `tabla`, the save's own, when they refused the save before any table. Empty for any other
// fault, whose own text is all there is to say.
QString PalabrasFallaGrabacion(const std::exception &falla, const QString &carpeta, const QString &tabla);

// The server that cannot be reached, as an object raises it: ETarsel 527.
ETarsel ServidorPerdido();

// Runs `f` and answers what it answers. The database server lost meanwhile is raised as ETarsel
// 527, in the user's words: the engine's error and its code mean nothing to the user. Anything
// else goes on as it was raised.
template <typename F>
decltype(auto) DiciendoServidorPerdido(F &&f) {
  try {
    return f();
  } catch (const plat::DataError &e) {
    if (EsServidorPerdido(e)) throw ServidorPerdido();
    throw;
  }
}

// Key "ID" + the moment as the program has always written it (days since 30/12/1899 with the
// fraction of the day, to 8 decimals) in section "Errores" of the folder's "control.ini"; value
// `texto`. A key another note holds already (one written in the same 0.864 ms, by this program or
// another) is not taken: the note goes under the next free one after it. A file that cannot be
// written loses only the note.
void AnotarError(const QString &carpeta, const QString &texto);

// The engine's error as it is noted: its code, its words, its table and the statement that
// failed, when there was one.
QString DescribirFallaDatos(const plat::DataError &falla);
