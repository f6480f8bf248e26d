/*
 * Ties the salesperson master to its table. The base class gets a description of the table, and
 * the overrides move one row between the fields and the public members by position, or refuse a
 * deletion while other rows still name the salesperson. Loading and saving share the same
 * positions, so a new column needs its place in the enum and a line in LimpiarCampos, ObtenerDatos
 * and EscribirCampos alike.
 */
#include "masters/vendedores.h"

namespace {
// Positions in "TBVENDED"; the sales ranges (9-16) belong to nobody here.
enum { venNombre = 1, venDireccion, venPrecioMaximo, venPrecioOferta, venPrecioMayor, venPrecioMinimo, venCobranza,
       venUtilidad, venComisionPorPrecios = 17, venNotas = 18 };
}  // namespace

TDefinicionMaestro TMntVnd::DefinicionVendedores() {
  TDefinicionMaestro d;
  d.tabla = QStringLiteral("TBVENDED");
  d.seccion = QStringLiteral("VENDEDOR");
  d.clave = QStringLiteral("UCOD_VEN");
  d.palabra = QStringLiteral("Vendedor");
  // The same position as venNotas, the last one in the enum above.
  d.ultimoCampoDetalle = 18;
  d.tablaEstadisticas = QStringLiteral("EVENDED");
  d.indiceEstadisticas = QStringLiteral("Vendedor_Periodo_");
  d.mensajeEnUso = 2462;
  return d;
}

// Inside a constructor this call reaches the LimpiarCampos of this class, not an override in a
// derived one.
TMntVnd::TMntVnd(QObject *owner) : TMantenimiento(DefinicionVendedores(), owner) { LimpiarCampos(); }

void TMntVnd::LimpiarCampos() {
  Nombre.clear();
  Direccion.clear();
  CPrecioMaximo = CPrecioOferta = CPrecioMayor = CPrecioMinimo = CCobranza = CUtilidad = 0;
  ComisionPorPrecio = true;
  Notas.clear();
}

void TMntVnd::ObtenerDatos() {
  plat::Table &t = *Tabla();
  Nombre = t.field(venNombre).asString();
  Direccion = t.field(venDireccion).asString();
  CPrecioMaximo = t.field(venPrecioMaximo).asFloat();
  CPrecioOferta = t.field(venPrecioOferta).asFloat();
  CPrecioMayor = t.field(venPrecioMayor).asFloat();
  CPrecioMinimo = t.field(venPrecioMinimo).asFloat();
  CCobranza = t.field(venCobranza).asFloat();
  CUtilidad = t.field(venUtilidad).asFloat();
  ComisionPorPrecio = t.field(venComisionPorPrecios).asBoolean();
  Notas = t.field(venNotas).asString();
}

// Writes to the table it is handed, while ObtenerDatos reads from Tabla(). Position 0 is not
// touched here.
void TMntVnd::EscribirCampos(plat::Table &t) {
  t.field(venNombre).setString(Nombre);
  t.field(venDireccion).setString(Direccion);
  t.field(venPrecioMaximo).setFloat(CPrecioMaximo);
  t.field(venPrecioOferta).setFloat(CPrecioOferta);
  t.field(venPrecioMayor).setFloat(CPrecioMayor);
  t.field(venPrecioMinimo).setFloat(CPrecioMinimo);
  t.field(venCobranza).setFloat(CCobranza);
  t.field(venUtilidad).setFloat(CUtilidad);
  t.field(venComisionPorPrecios).setBoolean(ComisionPorPrecio);
  t.field(venNotas).setString(Notas);
}

// A salesperson named on sales documents (stored or pending, headers and lines), on account
// movements or on the cash register keeps those rows meaningful only while it exists.
void TMntVnd::VerificarEliminable() {
  static const char *const tablas[] = {"TRVTAS", "TRTVTAS", "TRIVTAS", "TRTIVTAS", "TRCXC", "TRCXP", "TRCAJDIA"};
  // A new table that names salespeople must join the list, or its rows will not hold back a
  // deletion.
  for (const char *tabla : tablas)
    if (Usado(QString::fromLatin1(tabla), QStringLiteral("Vendedor"), Id())) RechazarEnUso();
}
