#pragma once
#include <QString>
#include <QStringList>

#include "utilities/instantanea.h"

// Backups of the data folder in the backups folder, as ZIP archives written by `respaldo`:
// a consistent picture of the folder (instantanea.h), one archive per backup, named
// "Respaldo-YYYYMMDD-HHMMSS.zip" by the program's clock. The archive holds the database as an
// embedded database file ("tarsel.db") whichever engine holds the data, so that an archive made
// on either engine is restored on either.

// Writes a backup of `datos` into `respaldos` and answers the archive's path. Raises ETarsel.
QString CrearRespaldoDatos(const QString &datos, const QString &respaldos, const TAvance &avance = {});

// The archives of the backups folder, newest first.
QStringList RespaldosDisponibles(const QString &respaldos);

// Puts the data of an archive in place of the data folder's, which must be free of every
// other station (2802 otherwise). The archive is unpacked and checked beside the data first;
// only a whole, sound copy replaces the data, whose files are put aside and brought back if
// anything fails on the way. On a server the archive's database is built whole in a schema of
// its own, which takes the place of the one in use by one rename of the file that names it; the
// one replaced is dropped. Raises ETarsel; the data folder is then as it was.
void RecuperarRespaldoDatos(const QString &archivo, const QString &datos, const TAvance &avance = {});

// The folders a restore cut short leaves in the data folder, by name, and removing one: on a
// server with the schema it names, unless the data folder names that one too. The files of the
// current data a swap cut short had put aside stay. True when the folder is gone.
bool EsRestoDeRecuperacion(const QString &nombre);
bool BorrarRestoDeRecuperacion(const QString &datos, const QString &carpeta);
