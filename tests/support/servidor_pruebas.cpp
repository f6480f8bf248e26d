// Starts the throw-away database server the tests that run on a server share, and stops it:
//   servidor_pruebas arrancar <folder>   writes [Tarsel] Servidor=<its address> into the run's
//                                        installation file in the folder
//   servidor_pruebas detener <folder>
// The run is the process that started this one (CTest), as for the tests: see
// tests/support/instalacion_servidor.h.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "support/instalacion_servidor.h"

#include "platform/data/test_server.h"
#include "platform/inifile.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "uso: servidor_pruebas arrancar|detener <carpeta>\n");
    return 2;
  }
  const QString ini = tarsel_test::InstalacionServidorDeLaEjecucion(args[2]);
  if (args[1] == QLatin1String("arrancar")) {
    plat::TestServer server;
    if (!server.start()) {
      std::fprintf(stderr, "%s\n", qPrintable(server.error()));
      return 1;
    }
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    file.write(QStringLiteral("[Tarsel]\nServidor=%1\n\n[Pruebas]\nCarpeta=%2\n")
                   .arg(server.url(), server.socketFolder())
                   .toUtf8());
    file.close();
    server.detach();
    return 0;
  }
  if (args[1] == QLatin1String("detener")) {
    const QString folder = plat::IniFile::Read(ini, QStringLiteral("Pruebas"), QStringLiteral("Carpeta"));
    if (folder.isEmpty()) return 0;
    const bool ok = plat::TestServer::StopDetached(folder);
    QFile::remove(ini);
    return ok ? 0 : 1;
  }
  return 2;
}
