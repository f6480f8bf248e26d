/*
 * Creates and names the Qt application; EjecutarTarsel's result becomes the exit code.
 */
#include <QApplication>

#include "core/arranque.h"

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarsel"));
  QApplication::setApplicationVersion(QStringLiteral("1.0"));
  return EjecutarTarsel(app);
}
