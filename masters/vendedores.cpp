#include "masters/vendedores.h"

namespace {
// Positions in "TBVENDED"; the sales ranges (9-16) belong to nobody here.
enum { cNombre = 1, cDireccion, cPrecioMaximo, cPrecioOferta, cPrecioMayor, cPrecioMinimo, cCobranza,
       cUtilidad, cComisionPorPrecios = 17, cNotas = 18 };
}  // namespace

TDefinicionMaestro TMntVnd::DefinicionVendedores() {
  TDefinicionMaestro d;
  d.tabla = QStringLiteral("TBVENDED");
  d.seccion = QStringLiteral("VENDEDOR");
  d.clave = QStringLiteral("UCOD_VEN");
  d.palabra = QStringLiteral("Vendedor");
  d.ultimoCampoDetalle = 18;
  d.tablaEstadisticas = QStringLiteral("EVENDED");
  d.indiceEstadisticas = QStringLiteral("Vendedor_Periodo_");
  d.mensajeEnUso = 2462;
  return d;
}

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
  Nombre = t.field(cNombre).asString();
  Direccion = t.field(cDireccion).asString();
  CPrecioMaximo = t.field(cPrecioMaximo).asFloat();
  CPrecioOferta = t.field(cPrecioOferta).asFloat();
  CPrecioMayor = t.field(cPrecioMayor).asFloat();
  CPrecioMinimo = t.field(cPrecioMinimo).asFloat();
  CCobranza = t.field(cCobranza).asFloat();
  CUtilidad = t.field(cUtilidad).asFloat();
  ComisionPorPrecio = t.field(cComisionPorPrecios).asBoolean();
  Notas = t.field(cNotas).asString();
}

void TMntVnd::EscribirCampos(plat::Table &t) {
  t.field(cNombre).setString(Nombre);
  t.field(cDireccion).setString(Direccion);
  t.field(cPrecioMaximo).setFloat(CPrecioMaximo);
  t.field(cPrecioOferta).setFloat(CPrecioOferta);
  t.field(cPrecioMayor).setFloat(CPrecioMayor);
  t.field(cPrecioMinimo).setFloat(CPrecioMinimo);
  t.field(cCobranza).setFloat(CCobranza);
  t.field(cUtilidad).setFloat(CUtilidad);
  t.field(cComisionPorPrecios).setBoolean(ComisionPorPrecio);
  t.field(cNotas).setString(Notas);
}

// A salesperson named on sales documents (stored or pending, headers and lines), on account
// movements or on the cash register keeps those rows meaningful only while it exists.
void TMntVnd::VerificarEliminable() {
  static const char *const tablas[] = {"TRVTAS", "TRTVTAS", "TRIVTAS", "TRTIVTAS", "TRCXC", "TRCXP", "TRCAJDIA"};
  for (const char *tabla : tablas)
    if (Usado(QString::fromLatin1(tabla), QStringLiteral("Vendedor"), Id())) RechazarEnUso();
}
