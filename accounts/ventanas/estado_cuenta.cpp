/*
 * Ties account report kinds 1 to 8 to their menu items, catalogue ids and windows. Registration
 * walks the kinds and hands each one a factory for its TMantMult. Opening a kind turns it into its
 * id, registers the whole set if that id is still unregistered, and builds the window from the id.
 * The launchers only fix the kind number, which is the one key shared by all these steps.
 */
#include "accounts/ventanas/estado_cuenta.h"

#include "accounts/mantmult.h"
#include "core/widgets/busqueda.h"
#include "masters/ventanas/detbrowse_cuentas.h"
#include "printing/ventanas/formulario_reporte.h"

namespace {

// The account lookups show the customer's or provider's pane beside the grid.
void PanelCuenta(const TCajaFiltro &caja, TInformacionForm &v) {
  if (caja.Tabla == QLatin1String("TBCLIENT")) v.ClaseDetalle = [] { return new TDetBrowse_Client; };
  if (caja.Tabla == QLatin1String("TBPROVEE")) v.ClaseDetalle = [] { return new TDetBrowse_Provee; };
}

// Indexed by kind minus one, so the order matters: kind 3 reads kItems[2], "mnRepCxC".
const char *const kItems[] = {"mnRepEstCtaClientes", "mnEstCtaProveedor",   "mnRepCxC",
                              "mnRepCxP",            "mnRepCobrosClientes", "mnPagosProveedores",
                              "mnRepAnalisisVencimientoClientes", "mnRepAnalisisVencimientoProveedores"};

void Cuenta(int tipo) {
  // The lambdas capture the kind by value, so they stay valid after this call returns.
  RegistrarReporteMenu({TMantMult::IdCatalogo(tipo), ItemMenuEstadoCuenta(tipo), [tipo] { return TMantMult::Descripcion(tipo); },
                        [tipo] { return std::make_unique<TMantMult>(tipo); }},
                       PanelCuenta);
}

void Abrir(int tipo, QWidget *principal) {
  if (TFormularioReporte *f = CrearEstadoCuenta(tipo)) TFormularioReporte::Mostrar(f, principal);
}

}  // namespace

QString ItemMenuEstadoCuenta(int tipo) {
  return tipo >= 1 && tipo <= 8 ? QString::fromLatin1(kItems[tipo - 1]) : QString();
}

void RegistrarReportesCuentas() {
  for (int tipo = 1; tipo <= 8; ++tipo) Cuenta(tipo);
}

TFormularioReporte *CrearEstadoCuenta(int tipo) {
  const int id = TMantMult::IdCatalogo(tipo);
  // Id 0 marks an unknown kind and ends here, before any registration.
  if (id == 0) return nullptr;
  // A window opened straight from the account window may come before the menu's wiring.
  if (!ReporteRegistrado(id)) RegistrarReportesCuentas();
  return CrearFormularioReporte(id);
}

void AbrirEstadoCuentaClientes(QWidget *p) { Abrir(1, p); }
void AbrirEstadoCuentaProveedores(QWidget *p) { Abrir(2, p); }
void AbrirCuentasPorCobrar(QWidget *p) { Abrir(3, p); }
void AbrirCuentasPorPagar(QWidget *p) { Abrir(4, p); }
void AbrirRelacionCobros(QWidget *p) { Abrir(5, p); }
void AbrirRelacionPagos(QWidget *p) { Abrir(6, p); }
void AbrirVencimientosClientes(QWidget *p) { Abrir(7, p); }
void AbrirVencimientosProveedores(QWidget *p) { Abrir(8, p); }
