#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// A consistent picture of a data folder, taken while stations may still be saving: the database
// through SQLite's backup (one read transaction, so every committed save is in it whole and no
// save is in it half), then "control.ini" and every other file of the folder. Sub-folders (the
// leftovers of upgrades, the history folder when it lives inside) are not part of the picture.

// What a long copy tells its window: a text, the step and the number of steps.
using TAvance = std::function<void(const QString &texto, int paso, int pasos)>;

// Files of a data folder that belong to the engines at work, never to its data: the
// database's journal and shared memory, the lock files, the temporaries of "control.ini" and the
// marks of an upgrade or a restore at work.
bool ArchivoDeTrabajo(const QString &nombre);

// Copies the picture of `datos` into `destino` (created when missing; its files of the same
// names are replaced) and syncs it to the disk. Raises ETarsel naming what failed. `enArchivo`:
// the database goes as an embedded database file whichever engine holds it (what an archive
// carries, restored on either engine); otherwise the copy is of the same engine (on a server a
// schema of its own).
void CopiarInstantanea(const QString &datos, const QString &destino, const TAvance &avance = {}, bool enArchivo = false);

// Opens the database of a copy and checks it through; raises ETarsel naming the first problem.
// The copy is left as it was (its engine files are removed once the check is over).
void VerificarCopia(const QString &carpeta);

// Removes a folder and everything in it; true when it is gone.
bool BorrarCarpeta(const QString &carpeta);
// Forces a folder's entries (a rename, a new file) to the disk.
void SincronizarCarpeta(const QString &carpeta);
