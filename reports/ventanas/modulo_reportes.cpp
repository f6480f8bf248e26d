#include "reports/ventanas/modulo_reportes.h"

#include "core/base/menu_comandos.h"

void RegistrarReportes() {
  // No command of this module is built yet: its menu items stay disabled.
}
