/*
 * Loads product and service records into members, keeps their costs, price levels, margins and
 * tax-inclusive prices consistent while they are edited, and writes them back with their serials,
 * photo and composite figures. Both kinds share one table and one set of methods; the type letter
 * given at construction decides which rows are accepted and which stock fields are written. The
 * setters recompute dependent figures from the current cost, tax rate and units per package, so
 * those must be in place before a price is assigned. Registrar does the checks and asks the
 * questions first, and DespuesDeGrabar then stores what lives in the side tables. Parts rows carry
 * copies of their product's cost and prices, and a composite's own figures are sums over those
 * rows.
 */
#include "masters/productos.h"

#include <utility>

#include <QSet>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/impuestos.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "masters/utiles.h"

namespace {

// Flags are stored as the text T or F rather than as a boolean field, so these fields must be
// written through here.
void EscribirBandera(plat::Table &t, const char *campo, bool valor) {
  t.field(NombreCampoAlmacenado(U(campo))).setString(valor ? QStringLiteral("T") : QStringLiteral("F"));
}

// A table that is already open is left as it is, index included, so this can be called again.
// Failure to open throws error 512 with the table name in the message.
void AbrirEn(plat::Table &t, const QString &carpeta, const char *nombre, const QString &indice = QString()) {
  if (t.isOpen()) return;
  t.setRefuseLongTexts(true);
  if (!AbrirTabla(t, carpeta, U(nombre), indice)) throw ETarsel(TextoMensajeFmt(512, {U(nombre)}), 512);
}

// Cancels only when an edit or insert is pending, so error paths can call it without knowing how
// far the write got.
void CancelarEdicion(plat::Table &t) {
  const auto e = t.state();
  if (e == plat::Table::State::Edit || e == plat::Table::State::Insert) t.cancel();
}

// Stamps and posts; a row that cannot be written fails the whole save.
void Postear(plat::Table &t) {
  // The audit mark has to go in while the row is still being edited, before it is posted.
  MarcarAuditoria(t);
  if (!GrabarRegistro(t)) {
    // The pending edit is dropped before throwing, so the table is not left in edit or insert
    // state for its next user.
    CancelarEdicion(t);
    Lanzar(1031);
  }
}

// Stock rows of documents that name a product: a product that appears in any of them has a
// history that its deletion would orphan.
const char *const kMovimientos[][2] = {
    {"TRIVTAS", "Id Producto"}, {"TRTIVTAS", "Id Producto"}, {"TRICMPS", "Id Producto"},
    {"TRTICMPS", "Id Producto"}, {"TRIOPINV", "Código"},     {"TRIVPART", "Id Producto"},
    {"TRSERIAL", "ID Producto"}, {"EINVENT", "Producto"}};

}  // namespace

// ---- definitions -----------------------------------------------------------------------------

TDefinicionMaestro TMntInv::DefinicionInventario() {
  TDefinicionMaestro d;
  d.tabla = QStringLiteral("TBINVENT");
  d.seccion = QStringLiteral("INVENTARIO");
  d.clave = QStringLiteral("UCOD_PRD");
  d.palabra = QStringLiteral("Inventario");
  d.tablaEstadisticas = QStringLiteral("EINVENT");
  d.indiceEstadisticas = QStringLiteral("Producto_Periodo_");
  d.primerCampoEstadisticas = 3;  // after the period, the product and its kind
  return d;
}

// Services live in the same table as products and share its section and statistics; only the key
// name and the word for the kind differ.
TDefinicionMaestro TMntSrv::DefinicionServicios() {
  TDefinicionMaestro d = DefinicionInventario();
  d.clave = QStringLiteral("UCOD_SRV");
  d.palabra = QStringLiteral("Servicios");
  return d;
}

TMntInv::TMntInv(QObject *owner) : TMntInv(DefinicionInventario(), QStringLiteral("P"), owner) {}

// tipoPropio_ is set in the initializer list because LimpiarCampos copies it into Tipo.
TMntInv::TMntInv(const TDefinicionMaestro &definicion, const QString &tipo, QObject *owner)
    : TMantenimiento(definicion, owner), tipoPropio_(tipo) {
  LimpiarCampos();
}

TMntInv::~TMntInv() = default;

TMntSrv::TMntSrv(QObject *owner) : TMntInv(DefinicionServicios(), QStringLiteral("S"), owner) {}

void TMntInv::AbrirTablas() {
  TMantenimiento::AbrirTablas();
  const QString carpeta = Entorno.carpetaDatos;
  // An engine error while opening is rethrown as an ETarsel with the same text and code 512, the
  // code AbrirEn also uses.
  try {
    AbrirEn(seriales_, carpeta, "TBSERIAL");
    AbrirEn(partes_, carpeta, "TBPARTES");
    AbrirEn(fotos_, carpeta, "TBINVFOTO");
  } catch (const plat::DataError &e) {
    throw ETarsel(e.message(), 512);
  }
}

// ---- arithmetic --------------------------------------------------------------------------------

double TMntInv::CostoDetallado() const {
  return CantidadDetallado > 0 ? double(static_cast<long double>(CostoActual) / CantidadDetallado) : 0.0;
}

// The retail level is measured against the cost of one unit and the other levels against the
// package cost. The setters go through here so that a price and its margin use the same base.
double TMntInv::CostoDe(int nivel) const { return nivel == nvEmpaque ? CostoDetallado() : CostoActual; }

// Stock counted in retail units: 3 packages of 12 plus 5 loose units give 41. Without units per
// package the quantity is returned alone. Registrar compares this figure with the number of
// serials.
double TMntInv::ExistenciaEnUnidades() const {
  return CantidadDetallado > 0 ? double(static_cast<long double>(CantidadDetallado) * Cantidad + Unidades)
                               : Cantidad;
}

// Only the tax is rounded to two decimals, not the price, so a net price with more decimals keeps
// them in the result.
double PrecioMasImpuesto(double precio, double tasa) {
  return precio + RedondearDosDecimales(::ImpuestoDe(precio, tasa));
}

// The discount is a percentage: 15 off 10.00 is (100 - 15) * 10.00 * 0.01 = 8.50.
double PrecioConDescuento(double precio, double descuento) {
  return RedondearDosDecimales((100.0L - descuento) * precio * 0.01L);
}

// Tax is added to each of the five prices, but the discount applies to the first one only. The
// discounted price is rounded before its tax is computed, so the tax matches the discounted figure
// that is returned.
TPreciosDetalle CalcularPreciosDetalle(const std::array<double, 5> &precios, double impuesto, double descuento) {
  TPreciosDetalle r;
  for (int i = 0; i < 5; ++i) r.ConImpuesto[i] = PrecioMasImpuesto(precios[i], impuesto);
  r.ConDescuento = PrecioConDescuento(precios[0], descuento);
  r.ConDescuentoEImpuesto = PrecioMasImpuesto(r.ConDescuento, impuesto);
  return r;
}

// The :: is needed: without it the name would resolve to this one-argument member instead of the
// free function.
double TMntInv::ImpuestoDe(double precio) const {
  return RedondearDosDecimales(::ImpuestoDe(precio, Impuesto));
}

// While a product is new, an average or previous cost that still equals the current one follows
// it. With current 10, average 10 and previous 8, changing to 12 gives average 12 and leaves
// previous at 8. The comparisons must come before the current cost is replaced. For an existing
// product only the current cost moves.
void TMntInv::CambiarCostoActual(double x) {
  if (!Modificar()) {
    if (CostoPromedio == CostoActual) AsignarCostoPromedio(x);
    if (CostoAnterior == CostoActual) AsignarCostoAnterior(x);
  }
  AsignarCostoActual(x);
}

void TMntInv::CambiarCantidadDetallado(double x) {
  // Read before the count is assigned, because AsignarCantidadDetallado may fill an empty retail
  // price from the unit cost.
  const bool precioVacio = PrecioEmpaque() == 0;
  AsignarCantidadDetallado(x);
  // A first retail price is proposed by dividing the maximum price by the units: 120.00 over 12
  // gives 10.00.
  if (precioVacio && x > 0) AsignarPrecioEmpaque(RedondearDosDecimales(static_cast<long double>(PrecioMaximo()) / x));
}

// Rounds one level and sends the result through the ordinary setter, so the margin and the other
// price follow. Levels with no price are skipped, and so is the retail level when there are no
// units per package.
void TMntInv::RedondearNivel(int nivel, bool conImpuesto) {
  const bool empaque = nivel == nvEmpaque;
  if (Precio[nivel] == 0 || (empaque && CantidadDetallado <= 0)) return;
  // The cost handed to the rounding must be on the same basis as the price: plain for a net price,
  // with tax for a tax-inclusive one.
  const double costo = empaque ? CostoDetallado() : CostoActual;
  if (conImpuesto)
    AsignarPrecioImpuesto(nivel, RedondearPrecio(PrecioImpuesto[nivel], double(ConImpuesto(costo, Impuesto))));
  else
    AsignarPrecio(nivel, RedondearPrecio(Precio[nivel], costo));
}

// The product totals are derived from the five warehouses only while the product is new. For an
// existing one the totals stay, since its stock moves through documents.
void TMntInv::AsignarDepositos(const TDepositos &depositos) {
  Depositos = depositos;
  if (Modificar()) return;
  double cantidad = 0, unidades = 0;
  for (int k = 0; k < 5; ++k) {
    cantidad += Depositos.Cantidad[k];
    unidades += Depositos.Unidades[k];
  }
  AsignarCantidad(cantidad);
  AsignarUnidades(unidades);
}

// Composites do not nest, so a product already used as a part is refused with 1194. One with stock
// is refused with 1195, because a composite holds none.
void TMntInv::VerificarPuedeSerCompuesto() const {
  if (EsParteDeCompuesto()) Lanzar(1194);
  if (Cantidad + Unidades != 0) Lanzar(1195);
}

// Sets a net price and derives the margin and the tax-inclusive price from it. A nonzero price
// below cost throws 1100 before any field changes, while zero clears the level.
void TMntInv::AsignarPrecio(int nivel, double x) {
  if (nivel == nvEmpaque && CantidadDetallado <= 0) {
    Precio[nivel] = Utilidad[nivel] = PrecioImpuesto[nivel] = 0;
    return;
  }
  const double costo = CostoDe(nivel);
  // Both sides are rounded so that decimals below a cent do not refuse a price: 0.33 is accepted
  // against a unit cost of 0.3333.
  if (RedondearDosDecimales(x) >= RedondearDosDecimales(costo)) {
    Precio[nivel] = x;
    Utilidad[nivel] = PorcentajeUtilidad(x, costo);
    PrecioImpuesto[nivel] = PrecioMasImpuesto(x, Impuesto);
  } else if (x != 0) {
    Lanzar(1100);
  } else {
    Precio[nivel] = Utilidad[nivel] = PrecioImpuesto[nivel] = 0;
  }
}

// Works the other way round from AsignarPrecio: the margin is given and the price follows from the
// cost. The price is not compared with the cost here.
void TMntInv::AsignarUtilidad(int nivel, double m) {
  if (nivel == nvEmpaque && CantidadDetallado <= 0) {
    Precio[nivel] = Utilidad[nivel] = PrecioImpuesto[nivel] = 0;
    return;
  }
  Utilidad[nivel] = m;
  Precio[nivel] = AplicarPorcentaje(CostoDe(nivel), m);
  PrecioImpuesto[nivel] = PrecioMasImpuesto(Precio[nivel], Impuesto);
}

// Takes the price with tax as typed and works back to the net price and margin. The typed figure
// is stored unchanged, not rebuilt from the net price, so the person sees the amount entered.
void TMntInv::AsignarPrecioImpuesto(int nivel, double x) {
  if (nivel == nvEmpaque && CantidadDetallado <= 0) {
    Precio[nivel] = Utilidad[nivel] = PrecioImpuesto[nivel] = 0;
    return;
  }
  const long double costo = CostoDe(nivel);
  const long double t = Impuesto;
  long double c;
  if (t != 0) {
    c = SinImpuesto(x, t);
    // The cost carries no tax, so it is compared with the net price and not with x. Zero is let
    // through whatever the cost, as the way to leave a level without a price.
    if (costo > c && x != 0) Lanzar(1100);
  } else {
    if (!(x >= costo || x == 0)) Lanzar(1100);
    c = x;
  }
  Precio[nivel] = double(c);
  PrecioImpuesto[nivel] = x;
  Utilidad[nivel] = PorcentajeUtilidad(c, costo);
}

// Stores the new cost, with negatives taken as 0, and then either moves the prices or moves the
// margins. The choice depends on the prices held at this moment, so callers that load prices must
// set them first.
void TMntInv::AsignarCostoActual(double x) {
  CostoActual = x < 0 ? 0 : x;
  const double unitario = CostoDetallado();
  bool alcanza = false;
  for (int n = nvMaximo; n <= nvMinimo; ++n) alcanza = alcanza || CostoActual >= Precio[n];
  // Prices are rebuilt from their margins only when the cost has reached at least one of the
  // package-level prices and the unit cost has reached the retail price as well. The margins used
  // are the ones held before the change.
  if (alcanza && CantidadDetallado > 0 && unitario >= Precio[nvEmpaque]) {
    for (int n = nvMaximo; n <= nvEmpaque; ++n) {
      Precio[n] = AplicarPorcentaje(CostoDe(n), Utilidad[n]);
      PrecioImpuesto[n] = PrecioMasImpuesto(Precio[n], Impuesto);
    }
    return;
  }
  // The prices stay; the margins follow the new cost (and may turn negative).
  for (int n = nvMaximo; n <= nvMinimo; ++n) Utilidad[n] = PorcentajeUtilidad(Precio[n], CostoActual);
  // The tax-inclusive prices need no update on this path, since neither the net prices nor the
  // rate changed. Without units per package the retail level is cleared.
  if (CantidadDetallado > 0) Utilidad[nvEmpaque] = PorcentajeUtilidad(Precio[nvEmpaque], unitario);
  else Precio[nvEmpaque] = Utilidad[nvEmpaque] = PrecioImpuesto[nvEmpaque] = 0;
}

// Net prices and margins do not depend on the tax rate, so this is the only part to redo when the
// rate changes.
void TMntInv::RecalcularImpuestos() {
  for (int n = nvMaximo; n <= nvEmpaque; ++n) PrecioImpuesto[n] = PrecioMasImpuesto(Precio[n], Impuesto);
}

void TMntInv::AsignarImpuesto(double x) {
  Impuesto = x < 0 ? 0 : x;
  RecalcularImpuestos();
}

// The quantity also becomes last month's closing figure, so an opening stock does not show as a
// movement of the current month.
void TMntInv::AsignarCantidad(double x) {
  Cantidad = x;
  CantidadMesAnterior = x;
}

// Changes the units per package and brings the retail level along. Zero or less removes that
// level, a change from one count to another spreads the price, and a first count takes its price
// or margin from the unit cost.
void TMntInv::AsignarCantidadDetallado(double x) {
  if (x <= 0) {
    CantidadDetallado = x;
    Precio[nvEmpaque] = Utilidad[nvEmpaque] = PrecioImpuesto[nvEmpaque] = 0;
    return;
  }
  if (CantidadDetallado != 0 && x != CantidadDetallado) {
    // The package keeps its price: the retail price is spread over the new count.
    const long double q = CantidadDetallado, p = Precio[nvEmpaque];
    const double antes = CantidadDetallado;
    // The new count must be in place before the price is set, because the price is checked against
    // a unit cost computed from it. With 12 units at 1.00 changed to 24, the new retail price is
    // 12 * 1.00 / 24 = 0.50.
    CantidadDetallado = x;
    try {
      AsignarPrecioEmpaque(double(q * p / x));
    } catch (...) {
      // If the new price is refused, the old count returns, so count and price still belong
      // together.
      CantidadDetallado = antes;
      throw;
    }
    return;
  }
  CantidadDetallado = x;
  const double unitario = CostoDetallado();
  // A retail price that does not exceed the unit cost is rebuilt from the margin; a higher one is
  // kept and its margin recomputed. For a package costing 12.00 with its first count of 24, the
  // unit cost is 0.50, so an empty price is rebuilt.
  if (unitario >= Precio[nvEmpaque]) {
    Precio[nvEmpaque] = AplicarPorcentaje(unitario, Utilidad[nvEmpaque]);
    PrecioImpuesto[nvEmpaque] = PrecioMasImpuesto(Precio[nvEmpaque], Impuesto);
  } else {
    Utilidad[nvEmpaque] = PorcentajeUtilidad(Precio[nvEmpaque], unitario);
  }
}

// The flag cannot be turned off while the product has serials in its list; such a request is
// ignored without an error.
void TMntInv::AsignarSerial(bool valor) {
  if (valor) Serial = true;
  else if (SerialesIniciales.isEmpty()) Serial = false;
}

// Loads a full set of costs and prices whose margins are not known yet. CantidadDetallado and
// Impuesto must already hold the right values, since the setters check and compute with them.
void TMntInv::AsignarCostosYPrecios(double empaque, double minimo, double mayor, double oferta, double maximo,
                                    double anterior, double promedio, double actual) {
  // The raw values go in first so that AsignarCostoActual judges the new cost against the new
  // prices and not against the previous product's.
  Precio[nvEmpaque] = empaque;
  Precio[nvMinimo] = minimo;
  Precio[nvMayor] = mayor;
  Precio[nvOferta] = oferta;
  Precio[nvMaximo] = maximo;
  CostoAnterior = anterior;
  CostoPromedio = promedio;
  CostoActual = actual;
  AsignarCostoActual(actual);
  AsignarCostoPromedio(promedio);
  AsignarCostoAnterior(anterior);
  // AsignarCostoActual may have rebuilt prices from old margins, so each given price is set again,
  // which also derives its margin and its price with tax.
  AsignarPrecioOferta(oferta);
  AsignarPrecioMaximo(maximo);
  AsignarPrecioMayor(mayor);
  AsignarPrecioMinimo(minimo);
  AsignarPrecioEmpaque(empaque);
}

// ---- composites -----------------------------------------------------------------------------------

bool TMntInv::EsCompuesto() const {
  return !Id().isEmpty() && Usado(QStringLiteral("TBPARTES"), QStringLiteral("Id producto compuesto"), Id());
}

bool TMntInv::EsParteDeCompuesto() const {
  return !Id().isEmpty() && Usado(QStringLiteral("TBPARTES"), QStringLiteral("Id producto"), Id());
}

// Sums cost and the four package-level prices over the parts, each multiplied by its quantity. Two
// of a part costing 3.00 and one costing 4.50 give 10.50. With no parts it returns false and
// leaves the figures alone.
bool TMntInv::TomarCostosDePartes() {
  long double costo = 0, precios[4] = {0, 0, 0, 0};
  bool hay = false;
  // Each step's failure says which step it was, before the engine's or the setter's own words.
  try {
    partes_.refresh();
    partes_.setIndexName(QString());
    // The rows of one composite are contiguous in this order, so the scan starts at the nearest
    // row and stops when field 0 changes.
    for (partes_.findNearest({Id()}); !partes_.eof() && partes_.field(0).asString() == Id(); partes_.next()) {
      hay = true;
      const long double cant = partes_.field(QStringLiteral("Cantidad")).asFloat();
      costo += cant * partes_.field(QStringLiteral("Costo")).asFloat();
      for (int n = nvMaximo; n <= nvMinimo; ++n) precios[n] += cant * partes_.field(U(kPrecios[n])).asFloat();
    }
  } catch (const std::exception &e) {
    throw ETarsel(QStringLiteral("Error en suma de totales en inventario ") + QString::fromUtf8(e.what()));
  }
  if (!hay) return false;
  try {
    // The retail price is passed as 0 because a composite is not sold by the unit, and the summed
    // cost serves as current, average and previous cost.
    AsignarCostosYPrecios(0, double(precios[nvMinimo]), double(precios[nvMayor]), double(precios[nvOferta]),
                          double(precios[nvMaximo]), double(costo), double(costo), double(costo));
  } catch (const ETarsel &e) {
    throw ETarsel(QString::fromUtf8("Error en asignación de precios y costo ") + e.Texto());
  }
  return true;
}

// Whether the first part row naming this product keeps other figures than the product now.
bool TMntInv::PartesDifieren() {
  partes_.refresh();
  partes_.setIndexName(QStringLiteral("id_producto_"));
  const bool hay = partes_.findKey({Id()});
  bool difiere = false;
  if (hay) {
    // Both sides are compared at two decimals, so floating-point residue does not trigger the
    // question about updating composites.
    difiere = RedondearDosDecimales(partes_.field(QStringLiteral("Costo")).asFloat()) !=
              RedondearDosDecimales(CostoActual);
    for (int n = nvMaximo; n <= nvMinimo; ++n)
      difiere = difiere ||
                RedondearDosDecimales(partes_.field(U(kPrecios[n])).asFloat()) != RedondearDosDecimales(Precio[n]);
  }
  // The index has to be put back, because the scans by composite code on this same table depend on
  // the other order.
  partes_.setIndexName(QString());
  return difiere;
}

// Inside the save: every part row of this product takes its cost and prices, then every
// composite using it is repriced from the sums over all its parts.
void TMntInv::ActualizarCompuestos() {
  // The composites are only collected in the first pass. Repricing them moves the same partes_
  // cursor, which would lose the place in the scan.
  QStringList compuestos;
  partes_.setIndexName(QStringLiteral("id_producto_"));
  for (partes_.findNearest({Id()}); !partes_.eof() && partes_.field(QStringLiteral("Id producto")).asString() == Id();
       partes_.next()) {
    // Only cost and prices are edited, not the product code the scan is ordered by, so the row
    // keeps its position and next() goes on correctly.
    if (!EditarRegistro(partes_)) Lanzar(1037);
    partes_.field(QStringLiteral("Costo")).setFloat(CostoActual);
    for (int n = nvMaximo; n <= nvMinimo; ++n) partes_.field(U(kPrecios[n])).setFloat(Precio[n]);
    const QString compuesto = partes_.field(0).asString();
    if (!GrabarRegistro(partes_)) Lanzar(1031);
    if (!compuestos.contains(compuesto)) compuestos << compuesto;
  }
  partes_.setIndexName(QString());
  plat::Table inventario(Entorno.carpetaDatos, Definicion().tabla);
  inventario.open();
  for (const QString &c : compuestos) {
    long double costo = 0, precios[4] = {0, 0, 0, 0};
    // The sums are taken after the first pass has finished, so they already include the new
    // figures of this product, even if it appears in several rows.
    for (partes_.findNearest({c}); !partes_.eof() && partes_.field(0).asString() == c; partes_.next()) {
      const long double cant = partes_.field(QStringLiteral("Cantidad")).asFloat();
      costo += cant * partes_.field(QStringLiteral("Costo")).asFloat();
      for (int n = nvMaximo; n <= nvMinimo; ++n) precios[n] += cant * partes_.field(U(kPrecios[n])).asFloat();
    }
    // Parts rows may name a composite that has no inventory record; there is nothing to reprice
    // then.
    if (!inventario.findKey({c})) continue;
    if (!EditarRegistro(inventario)) Lanzar(1037);
    inventario.field(U("Costo actual")).setFloat(double(costo));
    for (int n = nvMaximo; n <= nvMinimo; ++n) inventario.field(U(kPrecios[n])).setFloat(double(precios[n]));
    Postear(inventario);
  }
}

// ---- serials ------------------------------------------------------------------------------------

void TMntInv::CargarSeriales() {
  SerialesIniciales.clear();
  seriales_.refresh();
  for (seriales_.findNearest({Id()}); !seriales_.eof() && seriales_.field(0).asString() == Id(); seriales_.next()) {
    const QString s = seriales_.field(1).asString();
    if (!SerialesIniciales.contains(s)) SerialesIniciales << s;
  }
  serialesCargados_ = SerialesIniciales;
  if (!SerialesIniciales.isEmpty()) Serial = true;
}

// Lets the CapturarSeriales callback edit the serial list in place through a pointer. For a new
// product the count is free and the warehouses are then adjusted to it. For an existing product a
// positive quantity is required, otherwise 1198, and its stock is not touched.
void TMntInv::CapturarSerialesIniciales(double cantidad) {
  if (Modificar() && cantidad <= 0) Lanzar(1198);
  TDatosSeriales datos;
  datos.Seriales = &SerialesIniciales;
  datos.ModoSeriales = 0;
  datos.CodigoProducto = Id();
  datos.TablaSeriales = &seriales_;
  datos.CantidadRequerida = cantidad;
  datos.CantidadLibre = !Modificar();
  datos.Titulo = TextoMensaje(1148) + QStringLiteral(" '") + Id() + QStringLiteral(" - ") + Descripcion +
                 QStringLiteral("'");
  datos.DescripcionProducto = Descripcion;
  if (CapturarSeriales) CapturarSeriales(datos);
  // The flag follows the list after capture: any serial turns it on, an empty list turns it off.
  AsignarSerial(!SerialesIniciales.isEmpty());
  if (!Modificar() && Serial) AjustarDepositos(SerialesIniciales.size());
}

// Makes the warehouse stock add up to n units. A surplus of serials goes to the first warehouse,
// and a shortage is taken from the last ones. With 12 per package, 2 packages in warehouse 1 and 1
// package plus 3 units in warehouse 2 make 39; for n = 30, warehouse 2 drops from 15 units to 6.
void TMntInv::AjustarDepositos(double n) {
  const double c = CantidadDetallado;
  double m[5], total = 0;
  for (int k = 0; k < 5; ++k) {
    m[k] = c > 0 ? double(static_cast<long double>(c) * Depositos.Cantidad[k] + Depositos.Unidades[k])
                 : Depositos.Cantidad[k];
    total += m[k];
  }
  bool cambiado[5] = {false, false, false, false, false};
  if (n > total) {
    m[0] += n - total;
    cambiado[0] = true;
  } else {
    // Taken from the last warehouse back to the first: the first warehouses keep their stock.
    double deficit = total - n;
    for (int k = 4; k >= 0 && deficit > 0; --k) {
      if (m[k] <= 0) continue;
      cambiado[k] = true;
      if (m[k] <= deficit) {
        deficit -= m[k];
        m[k] = 0;
      } else {
        m[k] -= deficit;
        deficit = 0;
      }
    }
  }
  double cantidad = 0, unidades = 0;
  for (int k = 0; k < 5; ++k) {
    // Only changed warehouses are split again into packages and units. The others keep the split
    // they were entered with, for example 0 packages and 15 units.
    if (cambiado[k]) {
      if (c > 0) ConvertirUnidadesDetalladas(Depositos.Cantidad[k], Depositos.Unidades[k], c, m[k]);
      else Depositos.Cantidad[k] = m[k];
    }
    cantidad += Depositos.Cantidad[k];
    unidades += Depositos.Unidades[k];
  }
  AsignarCantidad(cantidad);
  AsignarUnidades(unidades);
}

// A new product's serials go to the warehouses that hold its opening stock, in order (what is
// left over goes to warehouse 1). An existing product's serials keep their warehouses: only
// the serials typed since the record was loaded are added (to warehouse 1) and those taken out
// of the list are removed, so that serials sold meanwhile do not come back.
void TMntInv::GrabarSerialesIniciales(bool nuevo) {
  QStringList nuevos, quitados;
  for (const QString &s : SerialesIniciales)
    if (nuevo || !serialesCargados_.contains(s)) nuevos << s;
  if (!nuevo)
    for (const QString &s : serialesCargados_)
      if (!SerialesIniciales.contains(s)) quitados << s;
  if (nuevos.isEmpty() && quitados.isEmpty()) return;
  seriales_.refresh();
  // A serial that is no longer in the table is simply skipped, since it may have left by a sale in
  // the meantime.
  for (const QString &s : quitados)
    if (seriales_.findKey({Id(), s}) && !EliminarRegistro(seriales_)) Lanzar(1037);
  QList<int> depositos;
  if (nuevo) {
    const double c = CantidadDetallado;
    for (int k = 0; k < 5; ++k) {
      const double m = c > 0 ? c * Depositos.Cantidad[k] + Depositos.Unidades[k] : Depositos.Cantidad[k];
      // One entry is added per unit, so warehouse 1 with two units and warehouse 3 with one give
      // 1, 1, 3, and a fourth serial falls back to 1. Adding 0.5 before the cast keeps a 2.9999
      // from counting as 2.
      for (int i = 0; i < int(m + 0.5); ++i) depositos << k + 1;
    }
  }
  for (int i = 0; i < nuevos.size(); ++i) {
    // A serial already stored for this product keeps its row, and with it its warehouse.
    if (seriales_.findKey({Id(), nuevos[i]})) continue;
    if (!AgregarRegistro(seriales_)) Lanzar(1031);
    seriales_.field(0).setString(Id());
    seriales_.field(1).setString(nuevos[i]);
    seriales_.field(2).setInteger(i < depositos.size() ? depositos[i] : 1);
    Postear(seriales_);
  }
}

// ---- photo -------------------------------------------------------------------------------------------

QString TMntInv::ClaseFoto(const QByteArray &d) {
  if (d.startsWith("\xFF\xD8")) return QStringLiteral("TJPEGImage");
  if (d.startsWith("BM")) return QStringLiteral("TBitmap");
  if (d.startsWith("GIF8")) return QStringLiteral("TGIFImage");
  // The length is given explicitly because the signature contains zero bytes, where a plain C
  // string would end.
  if (d.startsWith(QByteArray("\x00\x00\x01\x00", 4))) return QStringLiteral("TIcon");
  return QString();
}

// A photo of exactly the maximum size is accepted. The message shows both sizes in units of 1024 *
// 1024 bytes with one decimal, so 3670016 bytes reads as 3.5.
void TMntInv::VerificarTamanoFoto(qint64 bytes) {
  if (bytes <= kTamanoMaximoFoto) return;
  auto mb = [](qint64 b) { return QString::number(double(b) / (1024 * 1024), 'f', 1); };
  throw ETarsel(TextoMensajeFmt(2493, {mb(bytes), mb(kTamanoMaximoFoto)}), 2493);
}

// Brings the photo row into line with Foto: an empty photo deletes the row, otherwise it is edited
// or added.
void TMntInv::GrabarFoto() {
  try {
    fotos_.refresh();
    const bool hay = fotos_.findKey({Id()});
    if (Foto.isEmpty()) {
      if (hay && !EliminarRegistro(fotos_)) Lanzar(1037);
      return;
    }
    if (hay) {
      if (!EditarRegistro(fotos_)) Lanzar(1037);
    } else {
      if (!AgregarRegistro(fotos_)) Lanzar(1031);
      fotos_.field(U("Id")).setString(Id());
      fotos_.field(U("Tipo")).setString(Tipo);
    }
    fotos_.field(U("Foto")).setBlob(Foto);
    fotos_.field(U("Tipo de foto")).setString(TipoFoto.isEmpty() ? ClaseFoto(Foto) : TipoFoto);
    Postear(fotos_);
  } catch (const std::exception &e) {
    // A failure caught here is reported through Avisar and not rethrown, so a photo that cannot be
    // stored does not undo the product's save.
    CancelarEdicion(fotos_);
    if (Avisar)
      Avisar(ETarsel(QStringLiteral(" Imposible almacenar la foto. Error desconocido <") + QString::fromUtf8(e.what()) +
                     QStringLiteral(">")));
  }
}

// ---- the record ---------------------------------------------------------------------------------------

void TMntInv::LimpiarCampos() {
  Exento = Fraccionado = VenderAlDetal = Serial = CambiarDescripcion = false;
  DetallarPartes = MostrarPrecioPartes = false;
  Referencia.clear();
  Descripcion.clear();
  Tipo = tipoPropio_;
  Categoria.clear();
  Marca.clear();
  Unidad.clear();
  UnidadDetallado.clear();
  CostoActual = CostoPromedio = CostoAnterior = 0;
  for (int n = 0; n < 5; ++n) Precio[n] = Utilidad[n] = PrecioImpuesto[n] = 0;
  Cantidad = Unidades = CantidadMinima = CantidadMaxima = CantidadDetallado = 0;
  CantidadMesAnterior = UnidadesMesAnterior = 0;
  Depositos = TDepositos();
  SerialesIniciales.clear();
  serialesCargados_.clear();
  Foto.clear();
  TipoFoto.clear();
  actualizarCompuestos_ = false;
  Impuesto = TasaImpuestoConfigurada();
  // A new product starts with the providers and currency of the product last shown.
  ProveedorPrincipal.clear();
  ProveedorSecundario.clear();
  Moneda.clear();
  plat::Table *t = Tabla();
  // Without an open table standing on a row, the three copied fields stay blank.
  if (t && t->isOpen() && !t->eof() && !t->bof()) {
    ProveedorPrincipal = t->field(U("Proveedor principal")).asString();
    ProveedorSecundario = t->field(U("Proveedor secundario")).asString();
    Moneda = t->field(U("Moneda")).asString();
  }
}

// The type is put back to this window's own before the error leaves, as the record on the table
// belongs to the other kind.
void TMntInv::RechazarOtroTipo() {
  Tipo = QStringLiteral("P");
  Lanzar(1099);
}

void TMntSrv::RechazarOtroTipo() {
  Tipo = QStringLiteral("S");
  throw ETarsel(QStringLiteral("El código ingresado pertenece a un producto tipo Producto"));
}

void TMntInv::ObtenerDatos() {
  plat::Table &t = *Tabla();
  // The type is checked before any other field is read, so a record of the other kind is refused
  // without mixing its data into the members.
  if (t.field(U("Tipo")).asString() != tipoPropio_) RechazarOtroTipo();
  Tipo = tipoPropio_;
  Descripcion = t.field(U("Descripción")).asString();
  Referencia = t.field(U("Referencia")).asString();
  SetCategoria(t.field(U("Categoría")).asString());
  Marca = t.field(U("Marca")).asString();
  Unidad = t.field(U("Unidad")).asString();
  // The field name is spelled this way wherever it is read or written here; the lookup is by name,
  // so correcting one place alone would break it.
  UnidadDetallado = t.field(U("Unidad detllado")).asString();
  SetMoneda(t.field(U("Moneda")).asString());
  VenderAlDetal = Bandera(t, "Vender al Detal");
  Impuesto = t.field(U("Impuesto")).asFloat();
  Exento = t.field(U("Exento de Impuesto")).asBoolean();
  Fraccionado = Bandera(t, "Fraccionado");
  CambiarDescripcion = Bandera(t, "Cambiar Descripción en Facturación");
  CostoActual = t.field(U("Costo actual")).asFloat();
  CostoPromedio = t.field(U("Costo promedio")).asFloat();
  CostoAnterior = t.field(U("Costo anterior")).asFloat();
  for (int n = 0; n < 5; ++n) Precio[n] = t.field(U(kPrecios[n])).asFloat();
  Cantidad = t.field(U("Cantidad")).asFloat();
  Unidades = t.field(U("Unidades")).asFloat();
  CantidadMesAnterior = t.field(U("Cantidad mes anterior")).asFloat();
  UnidadesMesAnterior = t.field(U("Unidades mes anterior")).asFloat();
  CantidadMinima = t.field(U("Cantidad mínima")).asFloat();
  CantidadMaxima = t.field(U("Cantidad máxima")).asFloat();
  CantidadDetallado = t.field(U("Cantidad detallado")).asFloat();
  SetProveedor(t.field(U("Proveedor principal")).asString());
  SetProveedorSecundario(t.field(U("Proveedor secundario")).asString());
  DetallarPartes = Bandera(t, "Detallar partes en compuesto");
  MostrarPrecioPartes = Bandera(t, "Mostrar precio en partes");
  Serial = Bandera(t, "Serial");
  // Margins are not stored, so they are derived from price and cost. The members are assigned
  // directly, without the price setters, so a record whose price is below its cost still loads
  // instead of throwing 1100.
  for (int n = nvMaximo; n <= nvMinimo; ++n) Utilidad[n] = PorcentajeUtilidad(Precio[n], CostoActual);
  Utilidad[nvEmpaque] = CantidadDetallado > 0 ? PorcentajeUtilidad(Precio[nvEmpaque], CostoDetallado()) : 0;
  // Needs both the prices and the tax rate already read.
  RecalcularImpuestos();
  for (int k = 0; k < 5; ++k) {
    Depositos.Cantidad[k] = t.field(QStringLiteral("Existencia Deposito %1").arg(k + 1)).asFloat();
    Depositos.Unidades[k] = t.field(QStringLiteral("Unidades Deposito %1").arg(k + 1)).asFloat();
    Depositos.Ubicacion[k] = t.field(U("Ubicación %1").arg(k + 1)).asString();
  }
  CargarSeriales();
  Foto.clear();
  TipoFoto.clear();
  fotos_.refresh();
  if (fotos_.findKey({Id()})) {
    Foto = fotos_.field(U("Foto")).asBlob();
    TipoFoto = fotos_.field(U("Tipo de foto")).asString();
  }
  actualizarCompuestos_ = false;
}

// Copies the members to a row already in edit or insert state. Whether the product is new is taken
// from that state, and whether it is a composite from the parts table; both decide which stock
// fields may be written.
void TMntInv::EscribirCampos(plat::Table &t) {
  const bool nuevo = t.state() == plat::Table::State::Insert;
  const bool compuesto = EsCompuesto();
  const bool producto = tipoPropio_ == QStringLiteral("P");
  if (nuevo) t.field(U("Tipo")).setString(tipoPropio_);
  t.field(U("Descripción")).setString(Descripcion);
  t.field(U("Referencia")).setString(Referencia);
  t.field(U("Categoría")).setString(Categoria);
  t.field(U("Marca")).setString(Marca);
  t.field(U("Unidad")).setString(Unidad);
  t.field(U("Unidad detllado")).setString(UnidadDetallado);
  EscribirBandera(t, "Vender al Detal", VenderAlDetal);
  // An exempt product is stored with rate 0, whatever rate the member still holds.
  t.field(U("Impuesto")).setFloat(Exento ? 0 : Impuesto);
  t.field(U("Exento de Impuesto")).setBoolean(Exento);
  EscribirBandera(t, "Fraccionado", Fraccionado);
  EscribirBandera(t, "Cambiar Descripción en Facturación", CambiarDescripcion);
  t.field(U("Moneda")).setString(Moneda);
  t.field(U("Costo actual")).setFloat(CostoActual);
  t.field(U("Costo promedio")).setFloat(CostoPromedio);
  t.field(U("Costo anterior")).setFloat(CostoAnterior);
  for (int n = 0; n < 5; ++n) t.field(U(kPrecios[n])).setFloat(Precio[n]);
  t.field(U("Cantidad mínima")).setFloat(CantidadMinima);
  t.field(U("Cantidad detallado")).setFloat(CantidadDetallado);
  t.field(U("Proveedor principal")).setString(ProveedorPrincipal);
  t.field(U("Proveedor secundario")).setString(ProveedorSecundario);
  EscribirBandera(t, "Compuesto", compuesto);
  EscribirBandera(t, "Detallar partes en compuesto", DetallarPartes);
  EscribirBandera(t, "Mostrar precio en partes", MostrarPrecioPartes);
  EscribirBandera(t, "Serial", Serial);
  // Services keep no stock, so the maximum quantity, warehouse figures and locations are written
  // for products only.
  if (producto) {
    t.field(U("Cantidad máxima")).setFloat(CantidadMaxima);
    for (int k = 0; k < 5; ++k) {
      // An existing product's stock changes only through documents (a sale made since the
      // window loaded must not be undone here); a composite holds none.
      if (nuevo || compuesto) {
        t.field(QStringLiteral("Existencia Deposito %1").arg(k + 1)).setFloat(compuesto ? 0 : Depositos.Cantidad[k]);
        t.field(QStringLiteral("Unidades Deposito %1").arg(k + 1)).setFloat(compuesto ? 0 : Depositos.Unidades[k]);
      }
      t.field(U("Ubicación %1").arg(k + 1)).setString(Depositos.Ubicacion[k]);
    }
  }
  if (nuevo) {
    if (producto) {
      t.field(U("Cantidad")).setFloat(compuesto ? 0 : Cantidad);
      t.field(U("Unidades")).setFloat(compuesto ? 0 : Unidades);
      t.field(U("Cantidad mes anterior")).setFloat(compuesto ? 0 : CantidadMesAnterior);
      t.field(U("Unidades mes anterior")).setFloat(compuesto ? 0 : Unidades);
      for (int k = 0; k < 5; ++k) {
        t.field(QStringLiteral("Cant. ant. Deposito %1").arg(k + 1)).setFloat(compuesto ? 0 : Depositos.Cantidad[k]);
        t.field(QStringLiteral("Unid. ant. Deposito %1").arg(k + 1)).setFloat(compuesto ? 0 : Depositos.Unidades[k]);
      }
    }
    // The accumulated figures of a new record start at 0. They are reached by position, so this
    // depends on them standing together between these two fields in the table; a negative start
    // index skips the loop.
    const int desde = t.fieldIndex(U("Número vendido")), hasta = t.fieldIndex(U("Monto descargos"));
    for (int f = desde; f >= 0 && f <= hasta; ++f) t.field(f).setFloat(0);
  }
  // These values replace what was written above, so the block has to stay last: a composite has no
  // retail units, fractions or serials of its own.
  if (compuesto) {
    t.field(U("Unidad detllado")).setString(QString());
    EscribirBandera(t, "Vender al Detal", false);
    EscribirBandera(t, "Fraccionado", false);
    EscribirBandera(t, "Serial", false);
    t.field(U("Cantidad detallado")).setFloat(0);
  }
}

// Composites and services have no serials to store. The photo goes last, and its failures are
// reported instead of thrown, so they do not stop the steps before it.
void TMntInv::DespuesDeGrabar(bool nuevo) {
  if (tipoPropio_ == QStringLiteral("P") && !EsCompuesto()) GrabarSerialesIniciales(nuevo);
  if (actualizarCompuestos_) ActualizarCompuestos();
  GrabarFoto();
}

// Runs the checks from the cheapest up and saves only when none of them throws. The first failure
// ends the attempt with the table still untouched.
bool TMntInv::Registrar() {
  // The message names the boxes left empty, in the window's order, so the person knows which
  // to fill.
  QStringList faltan;
  // The null entry stands for the code, which comes from Id() and not from a member that could be
  // pointed to. The numbers are the messages with each box's name.
  const std::pair<const QString *, int> obligatorios[] = {
      {nullptr, 2050},          {&Descripcion, 2051},         {&Categoria, 2497},
      {&ProveedorPrincipal, 2052}, {&ProveedorSecundario, 2498}, {&Moneda, 2053}};
  for (const auto &[campo, mensaje] : obligatorios)
    if ((campo ? *campo : Id()).trimmed().isEmpty()) faltan << TextoMensaje(mensaje);
  if (!faltan.isEmpty()) throw ETarsel(TextoMensajeFmt(2049, {ListaConY(faltan)}), 2049);
  // The serials are the stock counted one by one: in retail units where the product has them.
  if (Serial && SerialesIniciales.size() != ExistenciaEnUnidades()) Lanzar(1147);
  // Refused before anything is locked: cut to its field, a serial would be another one.
  if (seriales_.isOpen())
    for (const QString &s : SerialesIniciales) ComprobarLargo(seriales_, seriales_.field(1).name(), s);
  VerificarTamanoFoto(Foto.size());
  // The question comes before the save: no window is shown while its transaction is open.
  actualizarCompuestos_ = false;
  // The question is asked only for an existing product used as a part whose copied figures are out
  // of date. If no callback is set, the composites are left as they are. DespuesDeGrabar reads the
  // answer.
  if (Modificar() && EsParteDeCompuesto() && PartesDifieren())
    actualizarCompuestos_ = ConfirmarActualizarCompuestos && ConfirmarActualizarCompuestos();
  const bool ok = TMantenimiento::Registrar();
  // The answer holds for one save only.
  actualizarCompuestos_ = false;
  return ok;
}

// Refuses deletion while the product has stock, appears in documents or is part of a composite,
// each with its own message. The stock comes from the table's record, not from the members being
// edited.
void TMntInv::VerificarEliminable() {
  plat::Table &t = *Tabla();
  // Totals and warehouses are both examined, because warehouses holding 2 and -2 add up to a total
  // of 0.
  bool existencia = t.field(U("Cantidad")).asFloat() != 0 || t.field(U("Unidades")).asFloat() != 0;
  for (int k = 1; k <= 5; ++k)
    existencia = existencia || t.field(QStringLiteral("Existencia Deposito %1").arg(k)).asFloat() != 0 ||
                 t.field(QStringLiteral("Unidades Deposito %1").arg(k)).asFloat() != 0;
  if (existencia) throw ETarsel(TextoMensajeFmt(2490, {Id()}), 2490);
  for (const auto &m : kMovimientos)
    if (Usado(U(m[0]), U(m[1]), Id())) throw ETarsel(TextoMensajeFmt(2491, {Id()}), 2491);
  if (EsParteDeCompuesto()) throw ETarsel(TextoMensajeFmt(2492, {Id()}), 2492);
}

// The serials, the photo and the composite definition of a deleted product go with it.
void TMntInv::DespuesDeEliminarRegistro() {
  seriales_.refresh();
  seriales_.findNearest({Id()});
  // There is no next() because each deletion brings the following row under the cursor. A failed
  // deletion throws, so the loop cannot spin on the same row.
  while (!seriales_.eof() && seriales_.field(0).asString() == Id())
    if (!EliminarRegistro(seriales_)) Lanzar(1037);
  fotos_.refresh();
  if (fotos_.findKey({Id()}) && !EliminarRegistro(fotos_)) Lanzar(1037);
  partes_.refresh();
  partes_.setIndexName(QString());
  // Only rows where this product is the composite are removed. Rows naming it as a part were ruled
  // out by VerificarEliminable.
  partes_.findNearest({Id()});
  while (!partes_.eof() && partes_.field(0).asString() == Id())
    if (!EliminarRegistro(partes_)) Lanzar(1037);
  SerialesIniciales.clear();
  serialesCargados_.clear();
  Foto.clear();
}

// Copies another product's data into this one. It returns false only when the code does not exist;
// the product's own code or one of the other type returns true with nothing copied. Stock,
// serials, warehouse locations and photo are not taken over.
bool TMntInv::ImportarDesde(const QString &codigo) {
  // A separate table object is used so that the search does not move the record this window stands
  // on.
  plat::Table origen(Entorno.carpetaDatos, Definicion().tabla);
  origen.open();
  if (!origen.findKey({codigo})) return false;
  if (codigo == Id()) return true;
  if (origen.field(U("Tipo")).asString() != tipoPropio_) return true;
  plat::Table &o = origen;
  // The source's composite definition, read before anything is copied: a product that cannot
  // become a composite (used as a part, or with stock) is left as it was, and parts in another
  // currency are not mixed with the ones it already has.
  QList<QVariantList> filas;
  partes_.refresh();
  partes_.setIndexName(QString());
  for (partes_.findNearest({codigo}); !partes_.eof() && partes_.field(0).asString() == codigo; partes_.next()) {
    QVariantList fila;
    // Whole rows are kept in memory because the copying below moves the same partes_ cursor.
    for (int f = 0; f < partes_.fieldCount(); ++f) fila << partes_.field(f).value();
    filas << fila;
  }
  if (!filas.isEmpty()) {
    VerificarPuedeSerCompuesto();
    if (EsCompuesto() && o.field(U("Moneda")).asString() != Moneda) Lanzar(1197);
  }
  Descripcion = o.field(U("Descripción")).asString();
  Referencia = o.field(U("Referencia")).asString();
  SetCategoria(o.field(U("Categoría")).asString());
  Marca = o.field(U("Marca")).asString();
  Unidad = o.field(U("Unidad")).asString();
  UnidadDetallado = o.field(U("Unidad detllado")).asString();
  SetMoneda(o.field(U("Moneda")).asString());
  Exento = o.field(U("Exento de Impuesto")).asBoolean();
  Fraccionado = Bandera(o, "Fraccionado");
  // Goes through the setter so that a source without serials does not clear the flag while this
  // product still has some listed.
  AsignarSerial(Bandera(o, "Serial"));
  CambiarDescripcion = Bandera(o, "Cambiar Descripción en Facturación");
  CantidadMinima = o.field(U("Cantidad mínima")).asFloat();
  CantidadMaxima = o.field(U("Cantidad máxima")).asFloat();
  VenderAlDetal = Bandera(o, "Vender al Detal");
  SetProveedor(o.field(U("Proveedor principal")).asString());
  SetProveedorSecundario(o.field(U("Proveedor secundario")).asString());
  // The units per package first: the retail price is checked against the retail unit's cost.
  CantidadDetallado = o.field(U("Cantidad detallado")).asFloat();
  // The rate comes before the prices, since each price setter computes the price with tax from it.
  AsignarImpuesto(o.field(U("Impuesto")).asFloat());
  double p[5];
  for (int n = 0; n < 5; ++n) p[n] = o.field(U(kPrecios[n])).asFloat();
  AsignarCostosYPrecios(p[nvEmpaque], p[nvMinimo], p[nvMayor], p[nvOferta], p[nvMaximo],
                        o.field(U("Costo anterior")).asFloat(), o.field(U("Costo promedio")).asFloat(),
                        o.field(U("Costo actual")).asFloat());
  // The source's composite definition is copied under this code, in one transaction.
  if (!filas.isEmpty() && !Id().isEmpty()) {
    // The parts rows are written to the table right here, not when the product is saved. The
    // commit comes after the last row, so the definition is copied as a whole.
    plat::Transaction tx(Entorno.carpetaDatos);
    for (const QVariantList &fila : filas) {
      // A part this composite already has keeps its own row and quantity. Field 1 is the part's
      // code, which completes the key.
      if (partes_.findKey({Id(), fila.value(1)})) continue;
      if (!AgregarRegistro(partes_)) Lanzar(1031);
      partes_.field(0).setString(Id());
      // Starts at 1 because field 0 holds the composite's code, which must be this product's and
      // not the source's.
      for (int f = 1; f < fila.size(); ++f) partes_.field(f).setValue(fila[f]);
      if (!GrabarRegistro(partes_)) Lanzar(1031);
    }
    tx.commit();
  }
  return true;
}
