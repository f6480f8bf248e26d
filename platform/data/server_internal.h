#pragma once
// The server back end's own pieces; not for use outside platform/data.
#include <QSqlDatabase>
#include <QString>

namespace plat::data {

// Creates (or renews) the functions the engine's statements use on the server: tarsel_es(text),
// the key of the Spanish text order. Keys compared with COLLATE "C" sort exactly as the
// embedded database's collation does. Throws DataError.
void InstallServerFunctions(QSqlDatabase db);
// The text of tarsel_es as this program writes it; a schema holding another is renewed (the keys
// it gives are the same, so the indexes stay as they are).
QString ServerSpanishFunctionBody();
// The sort and compare expression for a case-insensitive key over `expression`.
QString ServerSpanishKey(const QString &expression);

// Session advisory locks keyed by the same numbers as the embedded engine's lock file
// (RecordLockOffset and the rest): held by the connection, freed when it ends, also when its
// process dies. TryServerLock answers false at once when another session holds the key in a
// conflicting way; shared holders (the presence of a station) conflict only with an exclusive one.
bool TryServerLock(QSqlDatabase db, qint64 key, bool shared = false);  // throws DataError
void ReleaseServerLock(QSqlDatabase db, qint64 key, bool shared = false);

}  // namespace plat::data
