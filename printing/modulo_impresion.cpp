#include "printing/modulo_impresion.h"

#include "core/base/menu_comandos.h"

void RegistrarImpresion() {
  // No command of this module is built yet: its menu items stay disabled.
}
