/*
 * Records stock operations in which each line adds units to a warehouse or removes them, according
 * to the sign of its quantity. The document hands each new line its open tables, interface and
 * warehouse, so the tables have to be opened before lines are created, and a product loaded before
 * its quantity is set. Lines keep their own rounded totals, from which the header amount is
 * summed. Registrar validates the lines and then starts the inherited save, for which the
 * overrides here supply the number, the rows, the stock change and the charge or discharge counts.
 * The document is emptied only after a save that succeeds.
 */
#include "purchases/operaciones_inventario.h"

#include <QStringList>
#include <cmath>
#include <memory>

#include "core/base/centavos.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "documents/movimientos.h"
#include "platform/clock.h"

namespace {

// The charge and discharge counts an operation keeps on the product, in place of the sales or
// purchase statistics.
const char *const kCamposCargos[] = {"Número de cargos", "Monto cargos", "Número de descargos", "Monto descargos"};

// Adds to whatever the product row holds at that moment, so earlier changes to the field are kept.
// It only sets the field; posting the row is left to the caller.
void Sumar(plat::Table &t, const char *campo, long double cantidad) {
  plat::Field f = CampoTabla(t, campo);
  f.setFloat(static_cast<double>(static_cast<long double>(f.asFloat()) + cantidad));
}

}  // namespace

// ---- The line ---------------------------------------------------------------------------------

TItemsOpInv::TItemsOpInv(TOperacionesInventario *documento) : TInventarioItem(documento), operacion_(documento) {
  PermiteCompuestos = false;
  // Limpiar reads the warehouse through operacion_, which the initializer list has already set by
  // now.
  Limpiar();
}

void TItemsOpInv::Limpiar() {
  // The base reset goes first so that the warehouse, service and quantity values set below are the
  // ones that remain.
  TInventarioItem::Limpiar();
  // A line whose product changes stands in the document's warehouse again.
  Deposito = operacion_->Deposito;
  PermiteServicios = false;
  Cantidad = 0;
}

void TItemsOpInv::AsignarCantidad(double x) {
  // Rounding would turn it into a 0, which the save would store as an operation of nothing.
  if (!std::isfinite(x))
    throw ETarsel(TextoMensajeFmt(2535, {QStringLiteral("Cantidad ingresada")}), 2535);
  // The quantity is kept as the row will store it, so total and stock agree: a third of a box
  // becomes 0.33, and at a cost of 60 the line is worth 19.80.
  Cantidad = CantidadQueGuarda(x, x);
  // Serials are captured after Cantidad is set because MovimientoInventario takes the direction
  // from its sign. A line being loaded does not ask for them.
  if (Opcion(oiSerializado) && !Opcion(oiCargando)) CapturarSeriales(false);
  Recalcular();
}

double TItemsOpInv::CostoTotal() { return CostoActual; }

bool TItemsOpInv::Validar() {
  // The product code is the sole requirement: a quantity of 0 passes, and earlier error bits are
  // overwritten.
  ErroresItem = Codigo.isEmpty() ? static_cast<std::uint32_t>(eiSinProducto) : 0U;
  return ErroresItem == 0;
}

bool TItemsOpInv::CargarDeInventario() {
  // The result is held while quantity, limits and price go back to 0, whether or not the load
  // succeeded. A quantity given before the product is therefore lost.
  const bool r = TInventarioItem::CargarDeInventario();
  CantidadMinima = CantidadMaxima = 0;
  Precio = 0;
  Cantidad = 0;
  Recalcular();
  return r;
}

TItemsDocumento TItemsOpInv::ItemsDocumento() { return operacion_->Items(); }

TInventarioUpdate TItemsOpInv::MovimientoInventario() {
  return Cantidad > 0 ? iuCargar : Cantidad < 0 ? iuDescargar : iuNinguno;
}

int TItemsOpInv::ModoSeriales() { return msBalance | msContraExistencia | msBuscar; }

void TItemsOpInv::CargarDeLinea(plat::Table &) {
  // An operation is never loaded back into the form: it is printed again from its tables.
}

void TItemsOpInv::Recalcular() {
  // The cost is worked out in double precision; what the line is worth is money at rest.
  Total = RedondearDosDecimales(static_cast<long double>(CostoActual) * Cantidad);
  ImpuestoLinea = 0;
}

// ---- The document -----------------------------------------------------------------------------

TOperacionesInventario::TOperacionesInventario(QObject *owner) : TDocumentoMercancia(owner) {
  // Each line goes in or out by its own sign (MovimientoDeLinea); the document does both.
  InventarioUpdate = iuActualizar;
  Fecha = Hora;
  if (TUsuario *u = Contexto().Usuario) Deposito = u->DepositoPorDefecto();
  // Warehouses run from 1 to 5; a user default outside that range, such as 0 or 7, falls back to
  // 1.
  if (Deposito < 1 || Deposito > 5) Deposito = 1;
}

TOperacionesInventario::~TOperacionesInventario() {
  // The lines ask the document for its warehouse; let them go while it is whole.
  Lineas.Limpiar();
}

bool TOperacionesInventario::AbrirTablas(const QString &carpeta) {
  auto abrir = [&](plat::Table *&t, const char *nombre) {
    return AbrirTablaPropia(t, carpeta, QString::fromUtf8(nombre));
  };
  if (!abrir(TablaInventario, "TBINVENT") || !abrir(TablaTransaSeriales, "TRSERIAL") || !abrir(TablaTransa, "TROPINV") ||
      !abrir(TablaItems, "TRIOPINV") || !abrir(TablaContador, "TBCONTAD") || !abrir(TablaSeriales, "TBSERIAL"))
    return false;
  // Reached only when all six tables opened, since the chain above stops at the first failure.
  LeerUltimo(carpeta);
  return true;
}

QList<plat::Table *> TOperacionesInventario::TablasGrabacion() const {
  return {TablaTransa, TablaItems, TablaTransaSeriales, TablaInventario, TablaSeriales};
}

TItemsDocumento TOperacionesInventario::Items() const {
  TItemsDocumento r;
  // The list holds plain pointers to lines that Lineas still owns, so it must not be used after
  // those lines are removed.
  Lineas.ParaCada([&](const TItemsOpInv &l) { r.append(const_cast<TItemsOpInv *>(&l)); });
  return r;
}

TItemsOpInv &TOperacionesInventario::NuevaLinea() {
  auto l = std::make_unique<TItemsOpInv>(this);
  l->TablaInventario = TablaInventario;
  l->TablaSeriales = TablaSeriales;
  l->TablaTransaSeriales = TablaTransaSeriales;
  l->Interfaz = Interfaz;
  l->Deposito = Deposito;
  // With the stock check off, an exit may exceed what is there: taking 5 from a stock of 2 leaves
  // -3.
  l->OpcionesItem &= ~oiVerificarExistencia;
  return Lineas.Agregar(std::move(l));
}

double TOperacionesInventario::Monto() const {
  // Summing whole cents keeps binary fractions from building up: 45.00 and -30.00 give 4500 - 3000
  // = 1500, or 15.00.
  long long suma = 0;
  Lineas.ParaCada([&](const TItemsOpInv &l) { suma += EnCentavos(l.Total); });
  return DesdeCentavos(suma);
}

void TOperacionesInventario::Limpiar() {
  Descripcion.clear();
  Autorizado.clear();
  Notas.clear();
  Fecha = plat::Now();
  Lineas.Limpiar();
}

QList<TValorGrabado> TOperacionesInventario::ValoresGrabados() {
  QList<TValorGrabado> v;
  for (int i = 0; i < Lineas.size(); ++i) {
    TItemsOpInv &l = Lineas[i];
    // These labels match the columns written later. "Monto Total" belongs to the line and "Monto
    // total" to the header, so the capital letter matters.
    v.append({QStringLiteral("Cantidad ingresada"), l.Cantidad, TValorGrabado::Cantidad});
    v.append({QStringLiteral("Costo actual"), l.CostoTotal(), TValorGrabado::Monto});
    v.append({QStringLiteral("Monto Total"), l.Total, TValorGrabado::Monto});
  }
  v.append({QStringLiteral("Monto total"), Monto(), TValorGrabado::Monto});
  return v;
}

QList<TTextoGrabado> TOperacionesInventario::TextosGrabados() {
  return {{TablaTransa, QStringLiteral("Descripción"), Descripcion},
          {TablaTransa, QStringLiteral("Autorizado"), Autorizado},
          {TablaTransa, QStringLiteral("Notas"), Notas}};
}

bool TOperacionesInventario::Registrar() {
  // Cleared first so that a failure from an earlier try is not mistaken for this one.
  FallaGrabacion.reset();
  Emision = Fecha;
  // Refusals are told as they are, before anything is tried; only a failed save answers false.
  ComprobarValores();
  for (int i = 0; i < Lineas.size(); ++i)
    if (!Lineas[i].Validar())
      throw ETarsel(TextoMensajeFmt(1167, {Lineas[i].Codigo, Lineas[i].Descripcion}), 1167);
  try {
    // Only ETarsel becomes a false result; any other exception leaves this method with the lines
    // still in place.
    GrabarDocumento();
  } catch (const ETarsel &e) {
    // The window tells it; the operation stays as it was for another try.
    FallaGrabacion = e;
    return false;
  }
  // Imprimir builds its title from Descripcion, so printing has to come before this clearing.
  // Deposito is not reset, and the next operation starts in the same warehouse.
  Limpiar();
  return true;
}

bool TOperacionesInventario::AsignarNumero() {
  Numero = TomarNumero(ccOPI);
  return true;
}

void TOperacionesInventario::EscribirEncabezado(plat::Table &t) {
  CampoTabla(t, "Documento").setString(Numero);
  CampoTabla(t, "Tipo transacción").setString(NombreTransaccion(OPI));
  CampoTabla(t, "Descripción").setString(Descripcion);
  CampoTabla(t, "Autorizado").setString(Autorizado);
  CampoTabla(t, "Fecha").setDate(Fecha.date());
  CampoTabla(t, "Hora").setTime(Hora.time());
  CampoTabla(t, "Notas").setString(Notas);
  CampoTabla(t, "Monto total").setFloat(Monto());
  CampoTabla(t, "Número de items").setInteger(NumeroItems());
}

bool TOperacionesInventario::GrabarItems() {
  plat::Table &t = *TablaItems;
  for (int i = 0; i < Lineas.size(); ++i) {
    TItemsOpInv &l = Lineas[i];
    // A failure here or at the post below stops the loop with earlier lines already posted;
    // undoing them is left to the surrounding transaction.
    if (!AgregarRegistro(t)) return false;
    CampoTabla(t, "Documento").setString(Numero);
    CampoTabla(t, "Orden").setInteger(i + 1);
    CampoTabla(t, "Código").setString(l.Codigo);
    CampoTabla(t, "Depósito").setInteger(l.Deposito);
    CampoTabla(t, "Ubicación").setString(l.UbicacionActual());
    CampoTabla(t, "Fecha").setDate(Fecha.date());
    CampoTabla(t, "Hora").setTime(Hora.time());
    CampoTabla(t, "Descripción").setString(l.Descripcion);
    CampoTabla(t, "Cantidad actual").setFloat(l.Existencia(0));
    CampoTabla(t, "Cantidad ingresada").setFloat(l.Cantidad);
    CampoTabla(t, "Costo actual").setFloat(l.CostoTotal());
    CampoTabla(t, "Monto Total").setFloat(l.Total);
    MarcarAuditoria(t);
    if (!GrabarRegistro(t)) return false;
  }
  return true;
}

void TOperacionesInventario::MoverExistencia(plat::Table &t, TInventarioItem &l, const TMovimientoProducto &) {
  // The signed quantity carries the direction, so the movement argument is not needed: 20 in the
  // warehouse with a line of -5 gives 15.
  SumarExistencia(t, l.Deposito, l.Cantidad);
}

void TOperacionesInventario::SumarEstadisticas(plat::Table &t, TInventarioItem &l, const TMovimientoProducto &) {
  // A line of 0 moves nothing and still counts, as a discharge.
  const int k = l.Cantidad > 0 ? 0 : 2;
  Sumar(t, kCamposCargos[k], 1);
  // Each count is followed by its amount in the array, hence k + 1. Discharge amounts grow
  // negative: -4 at 7.50 takes the count from 1 to 2 and the amount from -15 to -45.
  plat::Field monto = CampoTabla(t, kCamposCargos[k + 1]);
  monto.setFloat(SumaExacta(monto.asFloat(), l.Total));
}

QStringList TOperacionesInventario::CamposMovimiento() const {
  QStringList campos = TDocumentoMercancia::CamposMovimiento();
  // Uses the same array as SumarEstadisticas, so the fields named here and those updated there
  // cannot drift apart.
  for (const char *c : kCamposCargos) campos << NombreCampoAlmacenado(QString::fromUtf8(c));
  return campos;
}

void TOperacionesInventario::Imprimir() {
  // Printing is optional: with no printer function plugged in, the saved operation simply goes
  // unprinted.
  if (!Impresora) return;
  TImpresionOpInv d;
  d.Documento = Numero;
  d.Titulo = TextoMensajeFmt(379, {Numero, Descripcion});
  d.Copias = Copias;
  d.Preliminar = VisualizarImpresion;
  Impresora(d);
}
