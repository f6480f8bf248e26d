#pragma once
#include <QString>
#include <QStringList>

// The switch of a data folder's files for a backup's, in one step that a kill cannot split.
//
// A restore unpacks and checks the backup in a folder of its own inside the data folder
// (".recuperacion-*"; on a server the backup's tables in a schema of their own, named by the file
// of its sub-folder "esquema") and makes an empty folder for the current files
// (".antes-de-recuperar-*"). Then it writes a journal, "recuperacion.marca", in one rename: from
// that moment the backup's data are the folder's. The journal names both folders and the files
// that move: the current files go aside, the backup's take their place and, on a server, the
// backup's schema file replaces the folder's own. Whoever finds the journal (the restore itself,
// the next start of the program, the next restore, the reorganisation of documents) carries the
// moves through again before anything reads the folder: each move is a rename that is either
// done or still to do, so doing them again finishes the switch whatever the point it was cut at.
// Without a journal the folder holds its current data, whatever folders a restore left beside them.

// What a restore's switch moves. Folder names are those of the sub-folders of the data folder.
struct TCambioRecuperacion {
  QString recuperado;   // the backup's files, unpacked and checked
  QString anterior;     // where the current files go
  QStringList apartar;  // the current files that go aside
  QStringList poner;    // the backup's files that take their place
  bool esquema = false;  // on a server: the backup's schema takes the folder's schema's place
};

// The sub-folder of an unpacked backup whose file names the backup's schema on a server.
QString CarpetaEsquemaRecuperado(const QString &recuperado);

// Writes the journal and carries the switch through. False (errno set) when the journal could not
// be written: then nothing has changed. Once it is written the switch is done, here or, should a
// move fail or the process be cut short, by whoever finds the journal next; so `pendiente` tells
// whether the journal is still there.
bool CambiarPorRespaldo(const QString &datos, const TCambioRecuperacion &cambio, bool &pendiente);

// With the folder to itself (the caller holds it exclusively): finishes the switch a journal
// tells of, and then removes the folders restores left once no journal needs them. True when a
// switch was finished here (what was read of "control.ini" before is then stale).
bool TerminarRecuperacionPendiente(const QString &datos);

// At start-up, before anything reads the data folder: the same, when the folder has something of
// a restore in it and nobody else has it open. True when a switch was finished.
bool TerminarRecuperacionInterrumpida(const QString &datos);

// The folders a restore leaves in the data folder, by name.
bool EsRestoDeRecuperacion(const QString &nombre);
// Removes one such folder, with the schema it names on a server unless the data folder names it
// too. A folder the journal names, or one holding data the folder lacks, is left. True when gone.
bool BorrarRestoDeRecuperacion(const QString &datos, const QString &carpeta);
// The journal's file name, which no backup carries.
QString ArchivoDiarioRecuperacion();
