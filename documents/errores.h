#pragma once
// The exception texts of failed document saves, kept in "control.ini" section "Errores" beside
// the failure log, for whoever runs the document reorganisation afterwards.
#include <QString>

// Key "ID" + the moment as the program has always written it (days since 30/12/1899 with the
// fraction of the day); value `texto`. A file that cannot be written loses only the note.
void AnotarErrorDocumento(const QString &carpeta, const QString &texto);
