#include "purchases/ventanas/modulo_compras.h"

#include "core/base/menu_comandos.h"

void RegistrarCompras() {
  // No command of this module is built yet: its menu items stay disabled.
}
