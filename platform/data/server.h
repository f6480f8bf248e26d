#pragma once
// The database server the installation names, for several stations sharing one database.
//
// The installation file's [Tarsel] section may hold
//     Servidor=postgresql://user@host:port/base
// (host may be a socket folder, written with %2F for its slashes). The password is never read
// from that file: the client library finds it in ~/.pgpass or PGPASSWORD, as for any other
// PostgreSQL program. No entry: the data folder's own "tarsel.db" is the database.
#include <QString>

namespace plat {

struct ServerAddress {
  QString user;
  QString host;  // empty: the client library's default socket
  int port = 0;  // 0: the default port
  QString database;
  bool valid() const { return !database.isEmpty(); }
};

// Reads a "postgresql://" (or "postgres://") address. Throws DataError(err::BadPath) for a
// malformed one and for one that carries a password, so that a password written there is
// refused instead of being used from a file every station can read.
ServerAddress ParseServerAddress(const QString &url);

// The installation's server: the "Servidor" entry of [Tarsel], parsed; an invalid (empty)
// address when the entry is absent or blank.
ServerAddress InstalledServer();

}  // namespace plat

#include <QSqlDatabase>

namespace plat {

// Opens a connection named `name` to the server through Qt's PostgreSQL driver. No password is
// handed over: the client library takes it from ~/.pgpass or PGPASSWORD. Throws DataError
// (err::BadPath) when the driver is missing, err::ServerUnreachable when the server cannot be
// reached or refuses.
QSqlDatabase ConnectServer(const ServerAddress &address, const QString &name);
// How a station names itself to the server: "tarsel@" and its machine's name.
QString ServerApplicationName();

}  // namespace plat
