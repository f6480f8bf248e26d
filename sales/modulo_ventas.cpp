#include "sales/modulo_ventas.h"

#include "core/base/menu_comandos.h"

void RegistrarVentas() {
  // No command of this module is built yet: its menu items stay disabled.
}
