#include "printing/modulo_impresion.h"

#include "core/base/menu_comandos.h"
#include "printing/disenador.h"

void RegistrarImpresion() {
  RegistrarDisenador();
}
