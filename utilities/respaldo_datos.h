#pragma once
#include <QString>
#include <QStringList>

#include "utilities/instantanea.h"

// Backups of the data folder in the backups folder, as ZIP archives written by `respaldo`:
// a consistent picture of the folder (instantanea.h), one archive per backup, named
// "Respaldo-YYYYMMDD-HHMMSS.zip" by the program's clock.

// Writes a backup of `datos` into `respaldos` and answers the archive's path. Raises ETarsel.
QString CrearRespaldoDatos(const QString &datos, const QString &respaldos, const TAvance &avance = {});

// The archives of the backups folder, newest first.
QStringList RespaldosDisponibles(const QString &respaldos);

// Puts the data of an archive in place of the data folder's, which must be free of every
// other station (2802 otherwise). The archive is unpacked and checked beside the data first;
// only a whole, sound copy replaces the data, whose files are put aside and brought back if
// anything fails on the way. Raises ETarsel; the data folder is then as it was.
void RecuperarRespaldoDatos(const QString &archivo, const QString &datos, const TAvance &avance = {});
