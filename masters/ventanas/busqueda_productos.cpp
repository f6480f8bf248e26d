/*
 * Sets up the general lookup window for products, runs it and hands back the chosen code.
 * VentanaBusquedaProducto prepares what depends on the table, and BuscarProducto adds the filter,
 * the starting point and the detail pane for one search.
 */
#include "masters/ventanas/busqueda_productos.h"

#include "core/widgets/busqueda.h"
#include "masters/ventanas/detbrowse_invent.h"

TInformacionForm *VentanaBusquedaProducto(plat::Table *tabla) {
  TInformacionForm *info = VentanaInformacion();
  info->Tabla = tabla;
  info->TitulosBusqueda = {QStringLiteral("Nombre"), QStringLiteral("Referencia"), QString::fromUtf8("Código")};
  // Each index serves the title at the same position; the empty name, the primary index, goes with
  // "Código".
  info->IndicesBusqueda = {QString::fromUtf8("Descripción_"), QStringLiteral("Referencia_"), QString()};
  const auto campo = [tabla](const char *nombre) { return tabla->fieldIndex(QString::fromUtf8(nombre)); };
  info->CampoClave = campo("Id");
  info->Columnas = {campo("Descripción"), campo("Referencia"), campo("Id"), -1};
  info->CamposDetalle.reset();
  // Names the table does not have are skipped.
  for (const char *f : {"Id", "Descripción", "Referencia", "Marca", "Unidad", "Precio máximo", "Precio oferta",
                        "Precio mayor", "Precio mínimo", "Cantidad"})
    if (campo(f) >= 0) info->CamposDetalle.set(size_t(campo(f)));
  return info;
}

bool BuscarProducto(plat::Table *tabla, const QString &filtro, QString &clave) {
  TInformacionForm *info = VentanaBusquedaProducto(tabla);
  info->BotonInicial = 1;
  info->Clave.clear();
  info->Filtro = filtro;
  info->ClaseDetalle = [] { return new TDetBrowse_Invent; };
  const bool elegido = info->Ejecutar() && info->result() == QDialog::Accepted;
  // Cleared whether or not a product was chosen, so the filter does not outlast this search.
  info->Filtro.clear();
  if (elegido) clave = info->Clave;
  return elegido;
}

