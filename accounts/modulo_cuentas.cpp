#include "accounts/modulo_cuentas.h"

#include "core/base/menu_comandos.h"

void RegistrarCuentas() {
  // No command of this module is built yet: its menu items stay disabled.
}
