/*
 * Calls the modules' registration functions in turn; TMenuF disables a module or report item whose
 * command is not defined when it works out the states.
 */
#include "app/modulos.h"

#include "accounts/ventanas/modulo_cuentas.h"
#include "masters/ventanas/modulo_maestros.h"
#include "printing/ventanas/modulo_impresion.h"
#include "purchases/ventanas/modulo_compras.h"
#include "reports/ventanas/modulo_reportes.h"
#include "sales/ventanas/modulo_ventas.h"
#include "sales/ventanas/punto_venta_form.h"

void RegistrarModulos() {
  RegistrarMaestros();
  RegistrarImpresion();
  RegistrarCuentas();
  RegistrarVentas();
  RegistrarPuntoVenta();
  RegistrarCompras();
  RegistrarReportes();
}
