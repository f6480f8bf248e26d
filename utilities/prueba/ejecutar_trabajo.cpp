// Runs one job of the utility library as the program's menu runs it: the installation from
// TARSEL_REGISTRO, the library from beside this program. Used by the tests that run a job in
// a process of its own (to end it half-way, or as a second station).
//   tarsel-utilidades-ejecutar <job>      exit 0 when the job answered true
#include <QApplication>

#include "core/base/configuracion.h"
#include "core/base/formato_numerico.h"
#include "platform/screen/message_box.h"

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  FijarFormatoNumerico();
  plat::InstallScreenMessageBoxes();
  if (argc < 2 || !CargarConfiguracion()) return 2;
  return EjecutarFuncionDLL(QString::fromUtf8(argv[1]), BibliotecaUtilidades) ? 0 : 1;
}
