/*
 * Maintains two kinds of category, one for products in TBCATEGO and one for clients in TBCATCLI,
 * on top of TMantenimiento. Each class gives the base a definition of its table, copies fields to
 * members in ObtenerDatos and back in EscribirCampos, and refuses a deletion while another table
 * uses the category. Fields are reached by position, so the enums must match the column order of
 * the tables.
 */
#include "masters/categorias.h"

namespace {
// Positions in "TBCATEGO"; the sales ranges (8-15) belong to nobody here.
enum { gNombre = 1, gTipoComision, gPrecioMaximo, gPrecioOferta, gPrecioMayor, gPrecioMinimo, gUtilidad,
       // The names count up from 1, so gUtilidad is 7; gNotas is set by hand to jump over 8 to 15.
       gNotas = 16 };
// Positions in "TBCATCLI".
enum { catCliNombre = 1, catCliNotas };
}  // namespace

TDefinicionMaestro TMntCtg::DefinicionCategorias() {
  TDefinicionMaestro d;
  d.tabla = QStringLiteral("TBCATEGO");
  d.seccion = QStringLiteral("INVENTARIO");
  d.clave = QStringLiteral("UCOD_CTG");
  d.palabra = QStringLiteral("Categoría");
  // The same position as gNotas, the last field this class reads or writes.
  d.ultimoCampoDetalle = 16;
  d.textoObligatorioLiteral = true;
  d.mensajeEnUso = 2463;
  return d;
}

TMntCtg::TMntCtg(QObject *owner) : TMantenimiento(DefinicionCategorias(), owner) { LimpiarCampos(); }

void TMntCtg::LimpiarCampos() {
  Nombre.clear();
  Notas.clear();
  TipoComision = QLatin1Char('0');
  CPrecioMaximo = CPrecioOferta = CPrecioMayor = CPrecioMinimo = CUtilidad = 0;
}

void TMntCtg::ObtenerDatos() {
  plat::Table &t = *Tabla();
  Nombre = t.field(gNombre).asString();
  const QString tipo = t.field(gTipoComision).asString();
  // An empty text has no first character to take, so it becomes a null QChar, which EscribirCampos
  // turns back into an empty text. Only the first character of a longer text is kept.
  TipoComision = tipo.isEmpty() ? QChar() : tipo.at(0);
  CPrecioMaximo = t.field(gPrecioMaximo).asFloat();
  CPrecioOferta = t.field(gPrecioOferta).asFloat();
  CPrecioMayor = t.field(gPrecioMayor).asFloat();
  CPrecioMinimo = t.field(gPrecioMinimo).asFloat();
  CUtilidad = t.field(gUtilidad).asFloat();
  Notas = t.field(gNotas).asString();
}

void TMntCtg::EscribirCampos(plat::Table &t) {
  t.field(gNombre).setString(Nombre);
  t.field(gNotas).setString(Notas);
  t.field(gTipoComision).setString(TipoComision.isNull() ? QString() : QString(TipoComision));
  t.field(gPrecioMaximo).setFloat(CPrecioMaximo);
  t.field(gPrecioOferta).setFloat(CPrecioOferta);
  t.field(gPrecioMayor).setFloat(CPrecioMayor);
  t.field(gPrecioMinimo).setFloat(CPrecioMinimo);
  t.field(gUtilidad).setFloat(CUtilidad);
}

void TMntCtg::VerificarEliminable() {
  // Products refer to a category by its code, so one match in TBINVENT is enough to refuse.
  if (Usado(QStringLiteral("TBINVENT"), QStringLiteral("Categoría"), Id())) RechazarEnUso();
}

TDefinicionMaestro TMntCtC::DefinicionCategoriasClientes() {
  TDefinicionMaestro d;
  d.tabla = QStringLiteral("TBCATCLI");
  d.seccion = QStringLiteral("CLIENTE");
  d.clave = QStringLiteral("UCOD_CATCLI");
  d.palabra = QStringLiteral("Categoría de Cliente");
  d.ultimoCampoDetalle = 2;
  d.textoObligatorioLiteral = true;
  d.mensajeEnUso = 2464;
  return d;
}

TMntCtC::TMntCtC(QObject *owner) : TMantenimiento(DefinicionCategoriasClientes(), owner) { LimpiarCampos(); }

void TMntCtC::LimpiarCampos() {
  Nombre.clear();
  Notas.clear();
}

void TMntCtC::ObtenerDatos() {
  plat::Table &t = *Tabla();
  Nombre = t.field(catCliNombre).asString();
  Notas = t.field(catCliNotas).asString();
}

void TMntCtC::EscribirCampos(plat::Table &t) {
  t.field(catCliNombre).setString(Nombre);
  t.field(catCliNotas).setString(Notas);
}

void TMntCtC::VerificarEliminable() {
  // The same rule against the clients' table.
  if (Usado(QStringLiteral("TBCLIENT"), QStringLiteral("Categoría"), Id())) RechazarEnUso();
}
