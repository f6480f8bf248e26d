#pragma once
#include <QString>

// File steps that survive a crash or a power cut at any point: each answers false (with errno
// set) when the step did not happen, and a step that answered true is on disk.
namespace plat {

// Writes the folder's own entry list (new, renamed and removed names) to disk.
bool SyncFolder(const QString &folder);

// rename(2) of `from` over `to` (same file system), then the folders of both are synced.
bool RenameDurable(const QString &from, const QString &to);

// A second name for the file (a hard link); where the file system has no links, a copy,
// synced. Never replaces an existing `to`.
bool LinkOrCopy(const QString &from, const QString &to);

// Copies `from` to `to` through "<to>.copia" and a rename, synced, so that `to` exists only
// whole. Replaces an existing `to`.
bool CopyDurable(const QString &from, const QString &to);

// Both names are the same file (the same inode of the same device).
bool SameFile(const QString &a, const QString &b);

}  // namespace plat
