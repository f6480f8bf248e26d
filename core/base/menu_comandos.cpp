/*
 * Holds the program's menu as data and the place where commands are plugged into it. Four
 * functions fill one list of items, built on first use and constant from then on; bars and
 * sub-menus refer to items by name, with "|" as a separator, and BuscarItemMenu turns a name into
 * its item. What an item runs is kept apart, in a registry that lives in Contexto(), assigned
 * under the same names. The side bar has a table of its own, whose tags are not those of the menu.
 */
#include "core/base/menu_comandos.h"

#include "core/base/contexto.h"

#include <QHash>

namespace {

using P = TPatronComando;

// Splits a comma-separated list of names, keeping their order. A "|" comes out as an entry of its
// own, and an empty text gives an empty list, which is how an item without requirements is
// written.
QStringList Lista(const char *texto) {
  QStringList out;
  // Empty pieces are dropped before trimming, so a doubled or trailing comma adds nothing, but a
  // piece made of blanks would stay as an empty name.
  for (const QString &s : QString::fromUtf8(texto).split(',', Qt::SkipEmptyParts))
    out << s.trimmed();
  return out;
}

// Builds an item that holds others. Its entries are names, not copies, so they may refer to items
// added later, and one item can be listed in several sub-menus. Fields not set here keep the
// defaults of TItemMenu.
TItemMenu Sub(const char *nombre, const char *titulo, int tag, const char *entradas) {
  TItemMenu i;
  i.nombre = QString::fromUtf8(nombre);
  // Titles carry accents, so the literals are decoded as UTF-8; this file has to be saved in that
  // encoding for them to come out right.
  i.titulo = QString::fromUtf8(titulo);
  i.tag = tag;
  i.tipo = TTipoItemMenu::SubMenu;
  i.entradas = Lista(entradas);
  return i;
}

// Builds an item that runs something. The kind is left at the default of TItemMenu, so an item
// that is a list has to change tipo afterwards. The last three parameters are positional: giving a
// shortcut means giving the icon and the job too.
TItemMenu Cmd(int tag, const char *nombre, const char *titulo, bool mes, const char *requeridos,
              P patron, const char *icono = "", const char *trabajo = "", const char *atajo = "") {
  TItemMenu i;
  i.nombre = QString::fromUtf8(nombre);
  i.titulo = QString::fromUtf8(titulo);
  i.tag = tag;
  i.patron = patron;
  i.verificaMes = mes;
  i.requeridos = Lista(requeridos);
  i.icono = QString::fromUtf8(icono);
  i.trabajo = QString::fromUtf8(trabajo);
  i.atajo = QString::fromUtf8(atajo);
  return i;
}

// Sub-menus: they have no command; their Tag disables the whole sub-menu.
void AgregarSubmenus(QList<TItemMenu> &v) {
  // Long entry lists are adjacent literals joined by the compiler, so each piece but the last must
  // end in a comma; without it two names would fuse into one that no item has.
  v << Sub("mnFichas", "Fichas", 0,
           "mnMonedas,mnCatCli,mnClientes,mnVendedores,|,mnProveedores,mnCatPro,mnInvProdTer,"
           "mnServicios,|,mnUsuarios,mnSalir");
  v << Sub("mnInventario", "Inventario", 7,
           "mnOfertasYPromociones,mnAjustePrecio,mnOperInv,|,mnRepListadoProductos,"
           "mnRepInventarioFisicoProductos,mnRepEtiquetasProductos");
  // This sub-menu is not on the main bar: it is reached through mnFichas, which lists it among its
  // entries.
  v << Sub("mnUsuarios", "Usuarios", 13, "mnDefUsuarios");
  // The reports listed here are the same items that mnRepVentas and mnRepClientes list, so a
  // change to the title or requirements of mnRepCierreCaja, say, holds in both places.
  v << Sub("mnFacturacion", "Facturación", 15,
           "mnFacturaVenta,mnPuntoVenta,mnOperacionCaja,mnDevolucionVenta,mnPresupuestoVenta,"
           "mnNotaEntregaVentas,mnPlantillas,|,mnRepInformeVentasDiarios,mnRepCierreCaja,"
           "mnRepRelacionVentas,|,mnCXC,mnRepEstCtaClientes,mnRepAnalisisVencimientoClientes");
  v << Sub("mnCompras", "Compras", 24,
           "mnFacturaCompra,mnDevolucionCompra,mnOrdenDeCompra,mnNotaEntregaCompra,"
           "mnRepRelacionCompras,|,mnCXP,mnEstCtaProveedor,mnRepAnalisisVencimientoProveedores");
  // Most entries here are sub-menus in turn, which makes a second level; the report editor and the
  // assistant are commands placed directly beside them.
  v << Sub("mnReportes", "Reportes", 30,
           "mnRepClientes,mnRepProveedores,mnRepProducto,dxBarSubItem1,mnRepVentas,mnRepCompras,"
           "mnRepImpuesto,|,dxBarSubItem2,|,mnRepUsuarios,mnEditorDeReportes,mnRepAsistenteReportes");
  v << Sub("mnRepClientes", "Clientes", 31,
           "mnRepListadoClientes,mnRepEstCtaClientes,mnRepCxC,mnRepCobrosClientes,"
           "mnRepAnalisisVencimientoClientes,|,mnRepListadoCategoriaClientes");
  v << Sub("mnRepProveedores", "Proveedores", 38,
           "mnRepListadoProveedores,mnEstCtaProveedor,mnPagosProveedores,mnRepCxP,"
           "mnRepAnalisisVencimientoProveedores");
  v << Sub("mnRepProducto", "Productos", 44,
           "mnRepListadoProductos,mnRepInventarioFisicoProductos,mnUtilidadPorProducto,"
           "mnRepMovimientoInventario,mnRepRequisicionProductos,mnRepProductosSinVenta,"
           "mnRepEtiquetasProductos,mnRepListadoCatPro");
  // The name says nothing of its content, but mnReportes refers to it, so renaming it means
  // changing that list as well.
  v << Sub("dxBarSubItem1", "Vendedores", 53, "mnRepListadoVendedores,mnRepComisionesVendedores");
  v << Sub("mnRepVentas", "Facturación", 56,
           "mnRepInformeVentasDiarios,mnRepCierreCaja,mnRepRelacionVentas,"
           "mnRelacionVentasPorCatPro,mnRepTransacPendVentas");
  v << Sub("mnRepCompras", "Compras", 62,
           "mnRepRelacionCompras,mnRepRelacionComprasPorCatPro,mnRepTransacPendCompras");
  v << Sub("mnRepImpuesto", "Impuesto", 66, "mnRepLibroIvaVenta,mnRepLibroIvaCompras");
  // The separators part sales documents, purchase documents and inventory operations.
  v << Sub("dxBarSubItem2", "Reimprimir", 69,
           "mnRepReimprimirFacturaVenta,mnRepReimprimirFacturaPuntoVenta,"
           "mnRepReimprimirDevolucionVenta,mnRepReimprimirPresupuestoVenta,"
           "mnRepReimprimirNotaEntregaVenta,|,mnRepReimprimirFacturaCompra,"
           "mnRepReimprimirDevolucionesCompra,mnRepReimprimirOrdenCompra,"
           "mnRepReimprimirNotaEntregaCompra,|,mnRepReimprimirOperacionesInventario");
  // The second entry, mnReportesCreadosUsr, is an item of kind Lista, defined with the utilities
  // further down.
  v << Sub("mnRepUsuarios", "Reportes nuevos...", 80, "mnRepCrearReportes,|,mnReportesCreadosUsr");
  v << Sub("mnUtilidades", "Utilidades", 84,
           "mnRespaldoDatos,mnRecuperarRespaldos,|,mnReodenarIndices,mnReorganizarDoc,"
           "mnExportarInformacion,mnConsultarMesesAnteriores,|,mnCierreMensual,"
           "mnConfigurarImpresoras,mnPropiedades");
  v << Sub("mnVentanas", "Ventanas", 94, "mnVentanasTarsel");
  v << Sub("mnAyuda", "Ayuda", 95,
           "mnAyudaIndice,mnAyudaSoporteTecnico,|,mnAyudaAutoria,mnAyudaAcercaDe");
}

// The masters' and documents' commands: each opens its module's window.
void AgregarModulos(QList<TItemMenu> &v) {
  // Tags other than 0 are unique across the whole menu: commands and sub-menus together use 1 to
  // 101 once each. The gaps in this function, such as 7 and 13, are tags of sub-menus, so a new
  // command needs a number above 101.
  v << Cmd(1, "mnMonedas", "Monedas", true, "mnMonedas,mnFichas", P::Modulo, "monedas");
  v << Cmd(2, "mnCatCli", "Categoría de Clientes", true, "mnCatCli,mnFichas", P::Modulo, "catclientes");
  v << Cmd(3, "mnClientes", "Clientes", true, "mnClientes,mnFichas", P::Modulo, "clientes");
  v << Cmd(4, "mnVendedores", "Vendedores", true, "mnVendedores,mnFichas", P::Modulo, "vendedores");
  v << Cmd(5, "mnProveedores", "Proveedores", true, "mnProveedores,mnFichas", P::Modulo, "proveedores");
  v << Cmd(6, "mnCatPro", "Categorías de Productos", true, "mnCatPro,mnFichas", P::Modulo, "categorias");
  v << Cmd(8, "mnInvProdTer", "Inventario de Productos Terminados", true,
           "mnInventario,mnFichas", P::Modulo, "inventario");
  v << Cmd(12, "mnServicios", "Servicios", true, "mnServicios,mnFichas", P::Modulo, "servicios");
  // Together with mnSalir, this is an exception among the items added here: neither checks the
  // working month, and both use the Interno pattern.
  v << Cmd(14, "mnDefUsuarios", "Definir usuarios del sistema", false, "mnDefUsuarios,mnFichas",
           P::Interno, "usuarios");
  v << Cmd(100, "mnSalir", "Salir", false, "", P::Interno, "salir");
  // Promotions, price adjustment and cash operations sit among the modules but use the Informe
  // pattern, like the reports.
  v << Cmd(9, "mnOfertasYPromociones", "Ofertas y Promociones", true,
           "mnOfertasYPromociones,mnFichas", P::Informe, "ofertas");
  v << Cmd(10, "mnAjustePrecio", "Ajustes de Precios e Impuesto", true, "mnAjustePrecio,mnFichas",
           P::Informe, "ajuste");
  v << Cmd(11, "mnOperInv", "Operaciones de Inventario", true, "mnOperInv,mnFichas", P::Modulo,
           "operinv");
  v << Cmd(17, "mnFacturaVenta", "Factura de Venta", true, "mnFacturaVenta,mnFacturacion",
           P::Modulo, "factura");
  v << Cmd(16, "mnPuntoVenta", "Punto de Venta", true, "mnPuntoVenta,mnFacturacion", P::Modulo,
           "puntoventa");
  v << Cmd(19, "mnOperacionCaja", "Operaciones de Caja", true, "mnOperacionCaja,mnFacturacion",
           P::Informe, "caja");
  v << Cmd(18, "mnDevolucionVenta", "Devoluciones de Venta", true,
           "mnDevolucionVenta,mnFacturacion", P::Modulo, "devolucion");
  v << Cmd(20, "mnPresupuestoVenta", "Presupuestos de Venta", true,
           "mnPresupuestoVenta,mnFacturacion", P::Modulo, "presupuesto");
  v << Cmd(21, "mnNotaEntregaVentas", "Notas de Entrega de Venta", true,
           "mnNotaEntregaVentas,mnFacturacion", P::Modulo, "notaentrega");
  v << Cmd(22, "mnPlantillas", "Plantillas...", true, "mnPlantillas,mnFacturacion", P::Modulo,
           "plantilla");
  v << Cmd(23, "mnCXC", "Cuentas por Cobrar", true, "mnCXC,mnFacturacion", P::Modulo, "cxc");
  v << Cmd(25, "mnFacturaCompra", "Recepción de Facturas de Compra", true,
           "mnFacturaCompra,mnCompras", P::Modulo, "compra");
  v << Cmd(26, "mnDevolucionCompra", "Devoluciones de Compras", true,
           "mnDevolucionCompra,mnCompras", P::Modulo, "devolucion");
  v << Cmd(27, "mnOrdenDeCompra", "Orden de Compra", true, "mnOrdenDeCompra,mnCompras", P::Modulo,
           "ordencompra");
  v << Cmd(28, "mnNotaEntregaCompra", "Recepción de Notas de Entrega de Compra", true,
           "mnNotaEntregaCompra,mnCompras", P::Modulo, "notaentrega");
  v << Cmd(29, "mnCXP", "Cuentas por Pagar", true, "mnCXP,mnCompras", P::Modulo, "cxp");
}

// The reports of the catalogue: each checks the working month and opens its filter window.
void AgregarInformes(QList<TItemMenu> &v) {
  // One row for each report, with just the columns that differ between them; the month check and
  // the pattern are the same for all and are given once, in the loop below.
  struct R {
    int tag;
    const char *nombre, *titulo, *requeridos, *icono;
  };
  // The numbers skipped between groups (38, 44, 53, 56, 62, 66, 69) belong to the sub-menus that
  // hold the reports. A report shown in two sub-menus still has a single row, because they find it
  // by name.
  const R informes[] = {
      {32, "mnRepListadoClientes", "Listado de Clientes", "mnRepListadoClientes", "informe"},
      {33, "mnRepEstCtaClientes", "Estado de Cuenta", "mnRepEstCtaClientes,mnReportes", "informe"},
      {34, "mnRepCxC", "Cuentas por Cobrar", "mnRepCxC,mnReportes", "informe"},
      {35, "mnRepCobrosClientes", "Relación de Cobros a Clientes", "mnRepCobrosClientes,mnReportes", "informe"},
      {36, "mnRepAnalisisVencimientoClientes", "Análisis de Vencimientos",
       "mnRepAnalisisVencimientoClientes,mnReportes", "informe"},
      {37, "mnRepListadoCategoriaClientes", "Listado de Categorías de Clientes",
       "mnRepListadoCategoriaClientes,mnReportes", "informe"},
      {39, "mnRepListadoProveedores", "Listado de Proveedores", "mnRepListadoProveedores,mnReportes", "informe"},
      {40, "mnEstCtaProveedor", "Estado de Cuenta", "mnEstCtaProveedor,mnReportes", "informe"},
      {41, "mnPagosProveedores", "Pagos efectuados", "mnPagosProveedores,mnReportes", "informe"},
      {42, "mnRepCxP", "Cuentas por Pagar", "mnRepCxP,mnReportes", "informe"},
      {43, "mnRepAnalisisVencimientoProveedores", "Análisis de Vencimientos a Proveedores",
       "mnRepAnalisisVencimientoProveedores,mnReportes", "informe"},
      {45, "mnRepListadoProductos", "Listado de Productos", "mnRepListadoProductos,mnReportes", "informe"},
      {46, "mnRepInventarioFisicoProductos", "Inventario Físico de Productos",
       "mnRepInventarioFisicoProductos,mnReportes", "informe"},
      {47, "mnUtilidadPorProducto", "Utilidad por Producto", "mnUtilidadPorProducto,mnReportes", "informe"},
      {48, "mnRepMovimientoInventario", "Movimientos de Inventario",
       "mnRepMovimientoInventario,mnReportes", "informe"},
      {49, "mnRepRequisicionProductos", "Requisición de Productos",
       "mnRepRequisicionProductos,mnReportes", "informe"},
      {50, "mnRepProductosSinVenta", "Productos sin ventas", "mnRepProductosSinVenta,mnReportes", "informe"},
      {51, "mnRepEtiquetasProductos", "Etiquetas de Productos", "mnRepEtiquetasProductos,mnReportes", "informe"},
      {52, "mnRepListadoCatPro", "Listado de Categorias de Productos", "mnRepListadoCatPro,mnReportes", "informe"},
      {54, "mnRepListadoVendedores", "Listado de Vendedores", "mnRepListadoVendedores,mnReportes", "informe"},
      {55, "mnRepComisionesVendedores", "Comisiones de Ventas y Cobranza",
       "mnRepComisionesVendedores,mnReportes", "informe"},
      {57, "mnRepInformeVentasDiarios", "Informe  de Ventas diarios",
       "mnRepInformeVentasDiarios,mnReportes", "informe"},
      {58, "mnRepCierreCaja", "Cierre de Caja Diario", "mnRepCierreCaja,mnReportes", "informe"},
      {59, "mnRepRelacionVentas", "Relación de Ventas", "mnRepRelacionVentas,mnReportes", "relventas"},
      {60, "mnRelacionVentasPorCatPro", "Relación de Ventas Categorias de Productos",
       "mnRelacionVentasPorCatPro,mnReportes", "informe"},
      {61, "mnRepTransacPendVentas", "Transacciones Pendientes de Venta",
       "mnRepTransacPendVentas,mnReportes", "informe"},
      {63, "mnRepRelacionCompras", "Relación de Compras", "mnRepRelacionCompras,mnReportes", "informe"},
      {64, "mnRepRelacionComprasPorCatPro", "Relación de Compras por Categorias",
       "mnRepRelacionComprasPorCatPro,mnRepRelacionVentas", "informe"},
      {65, "mnRepTransacPendCompras", "Transacciones pendientes de Compras",
       "mnRepTransacPendCompras,mnReportes", "informe"},
      {67, "mnRepLibroIvaVenta", "Libro de Ventas (I.V.A.)", "mnRepLibroIvaVenta,mnReportes", "informe"},
      {68, "mnRepLibroIvaCompras", "Libro de Compras (I.V.A.)", "mnRepLibroIvaCompras,mnReportes", "informe"},
      {70, "mnRepReimprimirFacturaVenta", "Reimprimir Facturas de Venta",
       "mnRepReimprimirFacturaVenta,mnReportes", "reimprimir"},
      {71, "mnRepReimprimirFacturaPuntoVenta", "Reimprimir Facturas de Punto de Venta",
       "mnRepReimprimirFacturaPuntoVenta,mnReportes", "reimprimir"},
      {72, "mnRepReimprimirDevolucionVenta", "Reimprimir Devoluciones de Venta",
       "mnRepReimprimirDevolucionVenta,mnReportes", "reimprimir"},
      {73, "mnRepReimprimirPresupuestoVenta", "Reimprimir Presupuestos de Venta",
       "mnRepReimprimirPresupuestoVenta,mnReportes", "reimprimir"},
      {74, "mnRepReimprimirNotaEntregaVenta", "Reimprimir Notas de Entrega de Venta",
       "mnRepReimprimirNotaEntregaVenta,mnReportes", "reimprimir"},
      {75, "mnRepReimprimirFacturaCompra", "Reimprimir Facturas de Compra",
       "mnRepReimprimirFacturaCompra,mnReportes", "reimprimir"},
      {76, "mnRepReimprimirDevolucionesCompra", "Reimprimir Devoluciones de Compra",
       "mnRepReimprimirDevolucionesCompra,mnReportes", "reimprimir"},
      {77, "mnRepReimprimirOrdenCompra", "Reimprimir Orden de Compra",
       "mnRepReimprimirOrdenCompra,mnReportes", "reimprimir"},
      {78, "mnRepReimprimirNotaEntregaCompra", "Reimprimir Notas de Entrega de Compras",
       "mnRepReimprimirNotaEntregaCompra,mnReportes", "reimprimir"},
      {79, "mnRepReimprimirOperacionesInventario", "Reimprimir Operaciones de Inventario",
       "mnRepReimprimirOperacionesInventario,mnReportes", "reimprimir"},
  };
  // A report added to the table gets the month check and the Informe pattern without saying so;
  // one that needs something else has to be added outside this loop.
  for (const R &r : informes) v << Cmd(r.tag, r.nombre, r.titulo, true, r.requeridos, P::Informe, r.icono);
}

// The user's reports, the designers, the utility library's jobs, the windows list and help.
void AgregarUtilidadesYAyuda(QList<TItemMenu> &v) {
  v << Cmd(81, "mnRepCrearReportes", "Crear Reportes...", false, "", P::Informe, "disenar");
  // Cmd has no parameter for the kind, so the item is kept in a variable and its kind changed
  // before it goes in: the list stores a copy, and a later change to the variable would not reach
  // it.
  TItemMenu lista = Cmd(101, "mnReportesCreadosUsr", "Lista de Reportes nuevos..", false, "", P::Interno);
  lista.tipo = TTipoItemMenu::Lista;
  v << lista;
  v << Cmd(82, "mnEditorDeReportes", "Editor de Reportes...", false, "mnEditorDeReportes", P::Informe, "disenar");
  v << Cmd(83, "mnRepAsistenteReportes", "Asistente de Reportes...", false, "", P::Informe, "asistente");
  // The last text names the job of a Utilidad item. The items from here on do not check the
  // working month.
  v << Cmd(85, "mnRespaldoDatos", "Respaldo de Datos...", false, "mnRespaldoDatos", P::Utilidad,
           "respaldo", "CrearRespaldo");
  v << Cmd(86, "mnRecuperarRespaldos", "Recuperar respaldos anteriores", false, "", P::Utilidad,
           "recuperar", "RecuperarRespaldo");
  // "visible" among the requirements is not the name of a menu item, so BuscarItemMenu gives null
  // for it; code that walks this list cannot assume that each entry is an item.
  v << Cmd(87, "mnReodenarIndices", "Reordenar/Reparar archivos (Mantenimiento)", false,
           "mnReodenarIndices,visible", P::Utilidad, "reparar", "OrdenarIndices");
  v << Cmd(88, "mnReorganizarDoc", "Reorganizar Documentos...", false, "mnReorganizarDoc,visible",
           P::Utilidad, "reorganizar", "ReorganizarDocumentos");
  v << Cmd(89, "mnExportarInformacion", "Exportar", false, "mnExportarInformacion,visible",
           P::Utilidad, "exportar", "ExportarDatos");
  v << Cmd(91, "mnConsultarMesesAnteriores", "Consultar información de meses anteriores", false, "",
           P::Interno, "calendario");
  // Tag 90 comes after 91 here without effect on lookups, which go by name; mnUtilidades sets its
  // own order in its entries.
  v << Cmd(90, "mnCierreMensual", "Cierre de Mes", false, "mnCierreMensual,visible", P::Utilidad,
           "cierre", "CierreMes");
  v << Cmd(92, "mnConfigurarImpresoras", "Configurar Impresoras", false, "", P::Interno, "impresora");
  // The one Interno item that also carries a job name; the others with one use the Utilidad
  // pattern.
  v << Cmd(93, "mnPropiedades", "Propiedades generales...", false, "mnPropiedades,visible",
           P::Interno, "propiedades", "PropiedadesGenerales");
  // Tag 0 is shared with the mnFichas sub-menu, so it does not identify an item; tell these two
  // apart by name.
  TItemMenu ventanas = Cmd(0, "mnVentanasTarsel", "Lista de Ventanas abiertas", false, "", P::Interno);
  ventanas.tipo = TTipoItemMenu::Lista;
  v << ventanas;
  v << Cmd(96, "mnAyudaIndice", "Ayuda de Tarsel®", false, "", P::Interno, "ayuda");
  v << Cmd(97, "mnAyudaSoporteTecnico", "Soporte Técnico", false, "", P::Interno, "soporte");
  v << Cmd(98, "mnAyudaAutoria", "Autoría", false, "", P::Interno, "");
  // The only item with a shortcut, so it is the only call that gives all the optional arguments.
  v << Cmd(99, "mnAyudaAcercaDe", "Acerda de...", false, "", P::Utilidad, "acerca", "AcercaDe",
           "Ctrl+F1");
}

// The order of these calls fixes each item's position, which the index of BuscarItemMenu stores:
// the 18 sub-menus take 0 to 17 and mnMonedas is 18. As both are built at run time from the same
// list, adding items needs no other change.
QList<TItemMenu> CrearItems() {
  QList<TItemMenu> v;
  AgregarSubmenus(v);
  AgregarModulos(v);
  AgregarInformes(v);
  AgregarUtilidadesYAyuda(v);
  return v;
}

// The registry of commands and the report viewer, created the first time either is asked for. It
// belongs to the context and not to a static of this file, so it lives as long as the context, or
// another holder of the pointer, keeps it.
TComandosMenu &Enchufados() {
  // A reference is needed here: with a copy of the pointer, the new registry would not be stored
  // in the context and each call would start an empty one.
  std::shared_ptr<TComandosMenu> &comandos = Contexto().Comandos;
  if (!comandos) comandos = std::make_shared<TComandosMenu>();
  return *comandos;
}

// Returned by reference so that inserting and clearing act on the registry itself; the public
// functions below hand out copies instead.
QHash<QString, TComandoMenu> &Comandos() { return Enchufados().Comandos; }

std::function<void(const QString &, const QString &)> &Visor() { return Enchufados().Visor; }

}  // namespace

// Built once, on the first call, and never changed afterwards. That is what lets BuscarItemMenu
// return pointers into the list that stay good until the program ends.
const QList<TItemMenu> &ItemsMenu() {
  static const QList<TItemMenu> items = CrearItems();
  return items;
}

// Looks the name up in a hash from name to position, made on the first call. The match is exact,
// case included: mnCXC and mnRepCxC are different items. A name without an item gives null, and so
// does "|", so code that walks a bar or a sub-menu must deal with separators before using the
// result.
const TItemMenu *BuscarItemMenu(const QString &nombre) {
  static const QHash<QString, int> indice = [] {
    QHash<QString, int> h;
    const auto &items = ItemsMenu();
    // If two items had the same name the later one would win here, and the earlier could no longer
    // be found; keep names unique.
    for (int i = 0; i < items.size(); ++i) h.insert(items[i].nombre, i);
    return h;
  }();
  const auto it = indice.constFind(nombre);
  return it == indice.constEnd() ? nullptr : &ItemsMenu()[*it];
}

// Every name here is a sub-menu, with two separators between groups. The other sub-menus are
// reached through the entries of these.
const QStringList &BarraPrincipal() {
  static const QStringList b = Lista(
      "mnFichas,mnInventario,|,mnFacturacion,mnCompras,mnReportes,|,mnUtilidades,mnVentanas,mnAyuda");
  return b;
}

// The names here are commands, in groups of four, six and four. They are the same items the menus
// list, so their icons and requirements come from there.
const QStringList &BarraHerramientas() {
  static const QStringList b = Lista(
      "mnMonedas,mnClientes,mnProveedores,mnInvProdTer,|,mnFacturaVenta,mnPuntoVenta,"
      "mnPresupuestoVenta,mnNotaEntregaVentas,mnRepRelacionVentas,mnFacturaCompra,|,"
      "mnRespaldoDatos,mnReodenarIndices,mnPropiedades,mnAyudaAcercaDe");
  return b;
}

// Rows of a group are kept together, in the order given. The tags are a numbering of their own: 19
// is mnCXC here but mnOperacionCaja in the menu, and mnInvProdTer is 7 here and 8 there. Titles
// differ from the menu's too, and "Devoluciones" appears in two groups, so neither a title nor a
// menu tag finds a row.
const QList<TItemLateral> &ItemsBarraLateral() {
  static const QList<TItemLateral> l = {
      {QStringLiteral("Fichas"), QStringLiteral("Categoría de Clientes"), 2, QStringLiteral("mnCatCli")},
      {QStringLiteral("Fichas"), QStringLiteral("Clientes"), 3, QStringLiteral("mnClientes")},
      {QStringLiteral("Fichas"), QStringLiteral("Categoría de Productos"), 6, QStringLiteral("mnCatPro")},
      {QStringLiteral("Fichas"), QStringLiteral("Inventario"), 7, QStringLiteral("mnInvProdTer")},
      {QStringLiteral("Fichas"), QStringLiteral("Servicios"), 11, QStringLiteral("mnServicios")},
      {QStringLiteral("Fichas"), QStringLiteral("Vendedores"), 4, QStringLiteral("mnVendedores")},
      {QStringLiteral("Fichas"), QStringLiteral("Proveedores"), 5, QStringLiteral("mnProveedores")},
      {QStringLiteral("Facturación"), QStringLiteral("Factura"), 13, QStringLiteral("mnFacturaVenta")},
      {QStringLiteral("Facturación"), QStringLiteral("Punto de Venta"), 14, QStringLiteral("mnPuntoVenta")},
      {QStringLiteral("Facturación"), QStringLiteral("Devoluciones"), 15, QStringLiteral("mnDevolucionVenta")},
      {QStringLiteral("Facturación"), QStringLiteral("Presupuesto"), 16, QStringLiteral("mnPresupuestoVenta")},
      {QStringLiteral("Facturación"), QStringLiteral("Nota de Entrega"), 17, QStringLiteral("mnNotaEntregaVentas")},
      {QStringLiteral("Facturación"), QStringLiteral("Cuentas por Cobrar"), 19, QStringLiteral("mnCXC")},
      {QStringLiteral("Facturación"), QStringLiteral("Caja"), 67, QStringLiteral("mnOperacionCaja")},
      {QStringLiteral("Compras"), QStringLiteral("Recepción de Facturas de Compras"), 20, QStringLiteral("mnFacturaCompra")},
      {QStringLiteral("Compras"), QStringLiteral("Devoluciones"), 21, QStringLiteral("mnDevolucionCompra")},
      {QStringLiteral("Compras"), QStringLiteral("Orden de Compra"), 22, QStringLiteral("mnOrdenDeCompra")},
      {QStringLiteral("Compras"), QStringLiteral("Recepción de Notas de Entrega"), 23, QStringLiteral("mnNotaEntregaCompra")},
      {QStringLiteral("Compras"), QStringLiteral("Cuentas por Pagar"), 24, QStringLiteral("mnCXP")},
  };
  return l;
}

// Takes a tag of the side bar, not of the menu: 67 gives mnOperacionCaja, whereas menu tag 67 is a
// report. A tag without a row, such as 8, gives a null string.
QString ItemDeTagLateral(int tag) {
  for (const TItemLateral &i : ItemsBarraLateral())
    if (i.tag == tag) return i.item;
  return QString();
}

// Assigning again under the same name replaces the earlier command. The name is not checked
// against the menu, so a misspelt one is stored and simply never matches an item.
void AsignarComandoMenu(const QString &item, const TComandoMenu &comando) {
  Comandos().insert(item, comando);
}

// Gives a copy, which later assignments do not alter. For an item without a command it is a
// default-constructed TComandoMenu, and asking does not add an entry to the registry.
TComandoMenu ComandoMenu(const QString &item) { return Comandos().value(item); }

// Empties the registry but keeps the object, so commands can be assigned again afterwards. The
// viewer becomes an empty function, and copies given out earlier are not affected.
void OlvidarComandosMenu() {
  Comandos().clear();
  Visor() = nullptr;
}

// Replaces the viewer assigned before, if there was one; it is taken by value and moved in, which
// avoids a second copy of what it captures.
void AsignarVisorReportesUsuario(std::function<void(const QString &, const QString &)> visor) {
  Visor() = std::move(visor);
}

// The result is empty until a viewer is assigned and again after OlvidarComandosMenu. Test it
// before calling, since calling an empty std::function throws std::bad_function_call.
std::function<void(const QString &, const QString &)> VisorReportesUsuario() { return Visor(); }
