#include "reports/ventanas/modulo_reportes.h"

#include "core/widgets/busqueda.h"
#include "masters/ventanas/detbrowse_cuentas.h"
#include "masters/ventanas/detbrowse_invent.h"
#include "printing/ventanas/formulario_reporte.h"
#include "reports/librosisv.h"
#include "reports/productos_mult.h"
#include "reports/ventanas/etiquetas_inv_form.h"
#include "reports/replistados.h"

namespace {

// The customer and provider lookups show the account's pane beside the grid.
void PanelMaestro(const TCajaFiltro &caja, TInformacionForm &v) {
  if (caja.Tabla == QLatin1String("TBCLIENT")) v.ClaseDetalle = [] { return new TDetBrowse_Client; };
  if (caja.Tabla == QLatin1String("TBPROVEE")) v.ClaseDetalle = [] { return new TDetBrowse_Provee; };
  if (caja.Tabla == QLatin1String("TBINVENT")) {
    v.TitulosBusqueda = {QStringLiteral("Nombre"), QStringLiteral("Referencia"), QStringLiteral("Código")};
    v.IndicesBusqueda = {QStringLiteral("Descripción_"), QStringLiteral("Referencia_"), QString()};
    v.ClaseDetalle = [] { return new TDetBrowse_Invent; };
  }
}

void Listado(int tipo, const char *item) {
  RegistrarReporteMenu({TRepListados::IdCatalogo(tipo), QString::fromLatin1(item), [tipo] { return TRepListados::Descripcion(tipo); },
                        [tipo] { return std::make_unique<TRepListados>(tipo); }},
                       PanelMaestro);
}

void Libro(int tipo, const char *item) {
  RegistrarReporteMenu({TLibrosISV::IdCatalogo(tipo), QString::fromLatin1(item), [tipo] { return TLibrosISV::Descripcion(tipo); },
                        [tipo] { return std::make_unique<TLibrosISV>(tipo); }},
                       PanelMaestro);
}

void Productos(int tipo, const char *item) {
  RegistrarReporteMenu({TProductosMult::IdCatalogo(tipo), QString::fromLatin1(item), [tipo] { return TProductosMult::Descripcion(tipo); },
                        [tipo] { return std::make_unique<TProductosMult>(tipo); }},
                       PanelMaestro);
}

}  // namespace

void RegistrarReportes() {
  Listado(1, "mnRepListadoClientes");
  Listado(2, "mnRepListadoProveedores");
  Listado(3, "mnRepListadoVendedores");
  Listado(4, "mnRepListadoCatPro");
  Listado(5, "mnRepListadoCategoriaClientes");
  Libro(1, "mnRepLibroIvaVenta");
  Libro(2, "mnRepLibroIvaCompras");
  Productos(1, "mnRepListadoProductos");
  Productos(2, "mnRepInventarioFisicoProductos");
  Productos(3, "mnUtilidadPorProducto");
  Productos(4, "mnRepMovimientoInventario");
  Productos(5, "mnRepRequisicionProductos");
  Productos(6, "mnRepProductosSinVenta");
  RegistrarEtiquetasInventario("mnRepEtiquetasProductos");
}
