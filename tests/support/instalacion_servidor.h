#pragma once
// The installation file of a test run's throw-away database server. Several runs may share one
// build folder, so each has a file of its own, named by the run: the process that started the
// tests and the server's starter alike (CTest, or the shell of a developer who runs them by hand).
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tarsel_test {

inline QString InstalacionServidorDeLaEjecucion(const QString &carpeta) {
  return QDir(carpeta).filePath(QStringLiteral("Tarsel-%1.ini").arg(qint64(::getppid())));
}

// A test program started for the server (TARSEL_SERVIDOR_PRUEBAS names the folder) reads the
// run's installation file, and so do the programs it starts.
// Without that file (the server started from another process than this program's parent) the
// program stops rather than run on `tarsel.db` what was asked of the server.
inline void UsarServidorDeLaEjecucion() {
  const QString carpeta = qEnvironmentVariable("TARSEL_SERVIDOR_PRUEBAS");
  if (carpeta.isEmpty() || qEnvironmentVariableIsSet("TARSEL_REGISTRO")) return;
  const QString instalacion = InstalacionServidorDeLaEjecucion(carpeta);
  if (!QFileInfo::exists(instalacion)) {
    std::fprintf(stderr,
                 "TARSEL_SERVIDOR_PRUEBAS: no hay %s; arranque el servidor desde el proceso que arranca este "
                 "programa o nombre su archivo en TARSEL_REGISTRO\n",
                 qPrintable(instalacion));
    std::exit(2);
  }
  qputenv("TARSEL_REGISTRO", instalacion.toLocal8Bit());
}

}  // namespace tarsel_test
