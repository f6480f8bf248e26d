/*
 * Plugs the module's reports into the menu. For each report it passes RegistrarReporteMenu a
 * catalogue id, the menu item's name, a function that gives the description, a factory for the
 * binder and a callback that prepares the lookup windows of the filter's boxes. The helpers each
 * serve one report class and tell its reports apart by a kind number, so one class stands behind
 * several menu items. Ids are worked out at registration, while descriptions and binders are made
 * when the stored functions are called. RegistrarReportes drives it all, and also sets the viewer
 * for user-made reports and registers the labels.
 */
#include "reports/ventanas/modulo_reportes.h"

#include "core/base/menu_comandos.h"
#include "core/widgets/busqueda.h"
#include "masters/ventanas/detbrowse_cuentas.h"
#include "masters/ventanas/detbrowse_invent.h"
#include "printing/ventanas/formulario_reporte.h"
#include "reports/cierre_caja.h"
#include "reports/comisiones.h"
#include "reports/informe_ventas.h"
#include "reports/librosisv.h"
#include "reports/reimpresion.h"
#include "reports/ventanas/reportes_usuario_form.h"
#include "reports/productos_mult.h"
#include "reports/ventanas/etiquetas_inv_form.h"
#include "reports/replistados.h"
#include "reports/repcompras.h"
#include "reports/repventas.h"

namespace {

// The customer and provider lookups show the account's pane beside the grid.
void PanelMaestro(const TCajaFiltro &caja, TInformacionForm &v) {
  // The lookup is recognised by the table of its box. A table not named in this function leaves
  // the window as it came, so the callback can be given to every report whatever boxes it has.
  if (caja.Tabla == QLatin1String("TBCLIENT")) v.ClaseDetalle = [] { return new TDetBrowse_Client; };
  if (caja.Tabla == QLatin1String("TBPROVEE")) v.ClaseDetalle = [] { return new TDetBrowse_Provee; };
  if (caja.Tabla == QLatin1String("TBINVENT")) {
    // Titles and indices pair up by position: "Nombre" goes with Descripción_, "Referencia" with
    // Referencia_. A title added or moved here needs the same change in the list below.
    v.TitulosBusqueda = {QStringLiteral("Nombre"), QStringLiteral("Referencia"), QStringLiteral("Código")};
    v.IndicesBusqueda = {QStringLiteral("Descripción_"), QStringLiteral("Referencia_"), QString()};
    v.ClaseDetalle = [] { return new TDetBrowse_Invent; };
  }
}

// The kind is captured by value because both functions outlive this call; a reference would dangle
// once it returns.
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

// Only for kinds whose binder is TRepVentas itself. Kinds 1 and 6 share its ids and descriptions
// but need other binders, so they are registered apart.
void Ventas(int tipo, const char *item) {
  RegistrarReporteMenu({TRepVentas::IdCatalogo(tipo), QString::fromLatin1(item), [tipo] { return TRepVentas::Descripcion(tipo); },
                        [tipo] { return std::make_unique<TRepVentas>(tipo); }},
                       PanelMaestro);
}

void Reimpresion(int tipo) {
  // The number lookup shows the kind's documents in number order; the others as the frame's.
  auto buscar = [tipo](const TCajaFiltro &caja, TInformacionForm &v) {
    // Matched by the box's name, not its table; every other box goes to the shared callback.
    if (caja.Nombre != QLatin1String("Doc")) return PanelMaestro(caja, v);
    v.TitulosBusqueda = {QStringLiteral("Documento")};
    v.IndicesBusqueda = {QString()};
    // The filter depends on the kind, which is why this callback is built per kind.
    v.Filtro = TRepReimpresion::FiltroBusqueda(tipo);
  };
  RegistrarReporteMenu({TRepReimpresion::IdFormato(tipo), TRepReimpresion::ItemMenu(tipo),
                        [tipo] { return TRepReimpresion::Descripcion(tipo); },
                        [tipo] { return std::make_unique<TRepReimpresion>(tipo); }},
                       buscar);
}

void Productos(int tipo, const char *item) {
  RegistrarReporteMenu({TProductosMult::IdCatalogo(tipo), QString::fromLatin1(item), [tipo] { return TProductosMult::Descripcion(tipo); },
                        [tipo] { return std::make_unique<TProductosMult>(tipo); }},
                       PanelMaestro);
}

void Compras(int tipo, const char *item) {
  RegistrarReporteMenu({TRepCompras::IdCatalogo(tipo), QString::fromLatin1(item), [tipo] { return TRepCompras::Descripcion(tipo); },
                        [tipo] { return std::make_unique<TRepCompras>(tipo); }},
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
  Ventas(2, "mnRepRelacionVentas");
  Ventas(3, "mnRelacionVentasPorCatPro");
  Ventas(5, "mnRepTransacPendVentas");
  // The month's figures are read behind the report window's progress window.
  RegistrarReporteMenu({TRepVentas::IdCatalogo(1), QStringLiteral("mnRepInformeVentasDiarios"), [] { return TRepVentas::Descripcion(1); },
                        [] { return std::make_unique<TRepInformeVenta>(); }},
                       PanelMaestro);
  // Calling Ventas(6) would give the same id and description but build a plain TRepVentas.
  RegistrarReporteMenu({TRepVentas::IdCatalogo(6), QStringLiteral("mnRepComisionesVendedores"), [] { return TRepVentas::Descripcion(6); },
                        [] { return std::make_unique<TRepComisionVendedor>(); }},
                       PanelMaestro);
  RegistrarReporteMenu({TRepCierreCajaDiaria::IdCatalogo(), QStringLiteral("mnRepCierreCaja"), [] { return TRepCierreCajaDiaria::Descripcion(); },
                        [] { return std::make_unique<TRepCierreCajaDiaria>(); }},
                       PanelMaestro);
  // A kind added to Tipos() gets its menu entry with no change here, as its id, item and
  // description come from the class.
  for (int tipo : TRepReimpresion::Tipos()) Reimpresion(tipo);
  // Sets a hook, not a menu entry: the caller supplies the path and title.
  AsignarVisorReportesUsuario(
      [](const QString &ruta, const QString &titulo) { TReportesCreadoUsuarioForm::MostrarReporte(ruta, titulo); });
  Productos(1, "mnRepListadoProductos");
  Productos(2, "mnRepInventarioFisicoProductos");
  Productos(3, "mnUtilidadPorProducto");
  Productos(4, "mnRepMovimientoInventario");
  Productos(5, "mnRepRequisicionProductos");
  Productos(6, "mnRepProductosSinVenta");
  RegistrarEtiquetasInventario("mnRepEtiquetasProductos");
  Compras(1, "mnRepRelacionCompras");
  Compras(2, "mnRepRelacionComprasPorCatPro");
  Compras(3, "mnRepTransacPendCompras");
}
