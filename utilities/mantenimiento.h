#pragma once
#include <QString>
#include <QStringList>

// The maintenance jobs on a data folder: checking and rebuilding the indexes, clearing what
// stations that ended abruptly left behind, and exporting tables to CSV files.

struct TInformeIndices {
  QStringList problemas;         // what the first check found ("ok" left out)
  int indices = 0;               // indexes rebuilt
  QStringList problemasDespues;  // what the check after the rebuild still finds
};
// Checks the database through, rebuilds every index and checks it again. Raises ETarsel when
// the database cannot be opened or the rebuild fails.
TInformeIndices OrdenarIndicesDatos(const QString &datos);

struct TInformeReorganizacion {
  QStringList fallas;    // the failure log's entries, now cleared
  QStringList quitados;  // leftovers removed (files and folders of the data folder)
  qint64 tamanoAntes = 0, tamanoDespues = 0;  // the database's size around the compaction
};
// With the data folder to itself (2802 otherwise): reads and clears the failure log of
// "control.ini", removes what interrupted work left (half-written settings, the folders of an
// upgrade that was finished, the pictures of closings, backups and restores cut short) and
// compacts the database.
TInformeReorganizacion ReorganizarDatos(const QString &datos);

// The tables of the data folder, by name.
QStringList TablasExportables(const QString &datos);
// Writes each table to "<exportar>/<table>.csv": UTF-8, a header row of the column names,
// values separated by ";" and quoted when they need it. The users table's passwords are never
// written. Answers the files written; raises ETarsel.
QStringList ExportarTablas(const QString &datos, const QStringList &tablas, const QString &exportar);
