// tarsel-formatos [<reports folder> [<data folder>]]
// Writes the layout of every document print format whose "<CODE>.QR2" is missing from the
// reports folder, built from the format catalogue; a layout already there is never touched.
// Without arguments the folders are the installation's ("Reportes" and "Datos"). The first-run
// set-up runs it after creating the data files, whose tables give the amounts their masks.
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "core/base/formato_numerico.h"
#include "platform/registry.h"
#include "printing/constructor_formato.h"

int main(int argc, char **argv) {
  // A set-up step, often run where there is no screen: it needs none.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  FijarFormatoNumerico();
  const QStringList args = QApplication::arguments().mid(1);
  QString reportes = args.value(0), datos = args.value(1);
  if (reportes.isEmpty()) {
    if (!plat::Registry::KeyExists()) {
      std::fprintf(stderr, "tarsel-formatos: no hay instalación de Tarsel\n");
      return 1;
    }
    reportes = plat::Registry::Value(QStringLiteral("Reportes"));
    datos = plat::Registry::Value(QStringLiteral("Datos"));
  }
  if (reportes.isEmpty() || !QDir().mkpath(reportes)) {
    std::fprintf(stderr, "tarsel-formatos: no es posible usar la carpeta de reportes '%s'\n", qPrintable(reportes));
    return 1;
  }
  QStringList errores;
  const QStringList escritos = CrearFormatosPredeterminados(reportes, datos, &errores);
  for (const QString &c : escritos) std::printf("%s.QR2\n", qPrintable(c));
  for (const QString &e : errores) std::fprintf(stderr, "tarsel-formatos: %s\n", qPrintable(e));
  return errores.isEmpty() ? 0 : 1;
}
