#pragma once
// The exception texts of failed document saves, kept in "control.ini" section "Errores" beside
// the failure log, for whoever runs the document reorganisation afterwards.
#include <QString>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "platform/data/data.h"

// Key "ID" + the moment as the program has always written it (days since 30/12/1899 with the
// fraction of the day); value `texto`. A file that cannot be written loses only the note.
void AnotarErrorDocumento(const QString &carpeta, const QString &texto);

// Runs `f` and answers what it answers. The database server lost meanwhile is raised as ETarsel
// 527, in the user's words: the engine's error and its code mean nothing to the user. Anything
// else goes on as it was raised.
template <typename F>
decltype(auto) DiciendoServidorPerdido(F &&f) {
  try {
    return f();
  } catch (const plat::DataError &e) {
    if (e.code() == plat::err::ServerUnreachable) throw ETarsel(TextoMensaje(527), 527);
    throw;
  }
}
