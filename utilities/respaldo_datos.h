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
// other station (2802 otherwise). What the archive holds is judged from its own list before
// anything is written: only the names a backup of a data folder holds, each within the size its
// packed data can hold, or the restore is refused naming the entry. The archive is unpacked and
// checked beside the data first (on a server its database built whole in a schema of its own);
// only a whole, sound copy replaces the data, in one switch that a kill cannot split
// (core/base/recuperacion.h): the data are then the folder's as they were or the backup's,
// "control.ini" with them. Raises ETarsel; the data folder is then as it was, but for 2865 (the
// switch is finished by the next start of the program).
void RecuperarRespaldoDatos(const QString &archivo, const QString &datos, const TAvance &avance = {});

// What a result code of the backup library means, in words.
QString CausaRespaldo(int codigo);
