#include "masters/modulo_maestros.h"

#include "core/base/menu_comandos.h"

void RegistrarMaestros() {
  // No command of this module is built yet: its menu items stay disabled.
}
