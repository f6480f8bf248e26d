/*
 * Connects the accounts area to the program: account-report layouts and then document layouts go
 * into the reports folder, and each of eight menu items is tied to the function that opens its
 * report window.
 */
#include "accounts/modulo_cuentas.h"

#include "accounts/estado_cuenta.h"
#include "accounts/notas_cuentas.h"
#include "accounts/reportes_cuentas.h"
#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"

void RegistrarCuentas() {
  // A new installation gets the account-report and account-operation layouts it lacks; a
  // user's own are kept.
  InstalarReportesCuentas(Contexto().RutaReportes);
  InstalarNotasCuentas(Contexto().RutaReportes);
  // Pairs a menu item's name with its opener; the loop below treats all rows alike, so another
  // report takes one more row.
  const struct {
    const char *item;
    void (*abrir)(QWidget *);
  } reportes[] = {
      {"mnRepEstCtaClientes", AbrirEstadoCuentaClientes},
      {"mnEstCtaProveedor", AbrirEstadoCuentaProveedores},
      {"mnRepCxC", AbrirCuentasPorCobrar},
      {"mnRepCxP", AbrirCuentasPorPagar},
      {"mnRepCobrosClientes", AbrirRelacionCobros},
      {"mnPagosProveedores", AbrirRelacionPagos},
      {"mnRepAnalisisVencimientoClientes", AbrirVencimientosClientes},
      {"mnRepAnalisisVencimientoProveedores", AbrirVencimientosProveedores},
  };
  for (const auto &r : reportes) {
    TComandoMenu c;
    c.abrir = r.abrir;
    AsignarComandoMenu(QString::fromLatin1(r.item), c);
  }
}
