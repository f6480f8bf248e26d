#include "app/modulos.h"

#include "accounts/modulo_cuentas.h"
#include "masters/ventanas/modulo_maestros.h"
#include "printing/modulo_impresion.h"
#include "purchases/modulo_compras.h"
#include "reports/modulo_reportes.h"
#include "sales/modulo_ventas.h"

void RegistrarModulos() {
  RegistrarMaestros();
  RegistrarImpresion();
  RegistrarCuentas();
  RegistrarVentas();
  RegistrarCompras();
  RegistrarReportes();
}
