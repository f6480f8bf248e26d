/*
 * Keeps one product line of a purchase document: its cost, quantity, new sale prices and serials,
 * filled from the inventory or from the row of a stored document. The base item does the general
 * arithmetic and this class adds what a purchase or a return needs. Document-wide facts, such as
 * type, warehouse and provider, are asked of compra_, which may be null, so each use checks it or
 * falls back to a default. Changes end in Recalcular, which tells the document that its line
 * changed.
 */
#include "purchases/inventarioitemcompra.h"

#include <cmath>

#include "core/base/esquema.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"

namespace {

// Tells whether a serial's row still counts for the line; an empty status does not.
bool StatusVigente(const QString &s) {
  return s.startsWith(QLatin1Char('P')) || s.startsWith(QLatin1Char('R')) || s.startsWith(QLatin1Char('T'));
}

}  // namespace

// Limpiar already calls back into compra, so the document must be able to answer DepositoCompra
// and LineaCompraCambiada while its line is being built.
TInventarioItemCompra::TInventarioItemCompra(QObject *documento, TCompraDeLinea *compra)
    : TInventarioItem(documento), compra_(compra) {
  PermiteCompuestos = false;
  PermiteServicios = false;
  Limpiar();
}

// The document is told from inside the destructor, so it must outlive its lines.
TInventarioItemCompra::~TInventarioItemCompra() {
  if (compra_) compra_->LineaCompraCambiada();
}

void TInventarioItemCompra::Limpiar() {
  TInventarioItem::Limpiar();
  // A line reused for another product would otherwise keep taking the share of the old returned
  // line in Recalcular.
  lineaDevuelta_.reset();
  // A purchase line takes neither services nor composites (the base clearing allows both).
  PermiteServicios = false;
  PermiteCompuestos = false;
  nuevos_ = {};
  ProveedorDeOrigen.clear();
  CostoPromedioAnterior = 0;
  CostoAnteriorPrevio = 0;
  ExistenciaAnterior = 0;
  // A purchase brings goods in: their stock is never a reason to refuse a line.
  OpcionesItem &= ~static_cast<std::uint32_t>(oiVerificarExistencia);
  if (compra_) {
    Deposito = compra_->DepositoCompra();
    compra_->LineaCompraCambiada();
  }
}

// Takes a price in the document's currency and stores it divided by the exchange factor: 50 at a
// factor of 4 is kept as 12.5. A factor of zero stores it as given. Index 0 is the maximum price,
// 1 offer, 2 wholesale, 3 minimum; one out of range makes at() throw.
void TInventarioItemCompra::AsignarPrecioNuevo(int i, double precioDocumento) {
  nuevos_.at(static_cast<size_t>(i)) =
      FactorCambio != 0 ? static_cast<double>(static_cast<long double>(precioDocumento) / FactorCambio) : precioDocumento;
}

void TInventarioItemCompra::AsignarCantidad(double x) {
  if (Opcion(oiCambiarCantidad)) {
    if (x < 0) throw ETarsel(TextoMensaje(256), 256);
    // Going over the maximum stock only sounds a notice; the quantity is still taken.
    if (x + Existencias[0] > CantidadMaxima && Interfaz) Interfaz->Sonido(TSonidoItem::Informacion);
    Cantidad = CantidadQueGuarda(x, x);
    Recalcular();
  }
  if (Opcion(oiSerializado) && !Opcion(oiCargando)) CapturarSeriales(false);
}

void TInventarioItemCompra::AsignarPrecio(double x) {
  if (!Opcion(oiCambiarCosto)) return;
  const long double actual = static_cast<long double>(CostoActual) * FactorCambio;
  // A cost under the current one, or of zero, only sounds a notice; a negative one is refused
  // below, before Precio is touched.
  if (RedondearDosDecimales(x) < RedondearDosDecimales(actual) || !(x > 0)) {
    if (Interfaz) Interfaz->Sonido(TSonidoItem::Informacion);
  }
  if (x < 0) throw ETarsel(TextoMensaje(256), 256);
  ComprobarImporteLinea(x, Cantidad);
  // A cost typed with no more decimals than it shows keeps the stored, more precise one (a cost
  // the price adjustment gave).
  QString t = FormatoFijo(x, 6);
  while (t.endsWith(QLatin1Char('0')) && t.size() > 1 && t.at(t.size() - 2) != QLatin1Char('.')) t.chop(1);
  const int decimales = static_cast<int>(t.size() - t.indexOf(QLatin1Char('.')) - 1);
  // With 12.35 typed, two decimals are compared: a stored 12.3456 shows the same 12.35 and stays.
  // A whole 12 becomes 12.0 and is compared with one decimal.
  if (FormatoFijo(Precio, decimales) != t) Precio = x;
  // AjustarPrecios calls back into AsignarPrecio; its AjustandoPrecios flag makes this inner call
  // return at once. Its result is not looked at, so the typed cost stays if the adjustment is
  // declined.
  if (static_cast<long double>(Precio) != actual && Opcion(oiAjustarPrecios)) AjustarPrecios();
  Recalcular();
}

// Hands the document the old and new cost with the four prices, and takes back what it edited.
// False means the document declined and nothing was changed here; true also covers having nothing
// to ask.
bool TInventarioItemCompra::AjustarPrecios() {
  if (AjustandoPrecios || !Opcion(oiCambiarCosto) || compra_ == nullptr) return true;
  TCambioCosto a;
  const double costoTotal = CostoTotal();
  // Cost per unit: a total of 30 for 3 units gives 10. With no quantity the total itself stands
  // in, avoiding a division by zero.
  a.PCostoViejo = Cantidad != 0 ? static_cast<double>(static_cast<long double>(costoTotal) / Cantidad) : costoTotal;
  a.PViejos = {PrecioMaximoDocumento(), PrecioOfertaDocumento(), PrecioMayorDocumento(), PrecioMinimoDocumento()};
  a.PCostoNuevo = Precio;
  for (int i = 0; i < TCambioCosto::kPrecios; ++i) a.PNuevos[static_cast<size_t>(i)] = PrecioNuevo(i);
  a.PreciosEditados = false;
  a.FactorCambio = FactorCambio;
  a.AplicarMonedaExtranjera = !MonedaPrincipal;
  if (!compra_->MostrarCambioCosto(a)) return false;
  AjustandoPrecios = true;
  try {
    // The cost goes first because it can be refused by an exception; the new prices are then left
    // as they were.
    AsignarPrecio(a.PCostoNuevo);
  } catch (...) {
    AjustandoPrecios = false;
    throw;
  }
  for (int i = 0; i < TCambioCosto::kPrecios; ++i) AsignarPrecioNuevo(i, a.PNuevos[static_cast<size_t>(i)]);
  AjustandoPrecios = false;
  return true;
}

bool TInventarioItemCompra::Validar() {
  ErroresItem = 0;
  MensajeError.clear();
  if (Codigo.isEmpty()) ErroresItem |= eiSinProducto;
  return ErroresItem == 0;
}

bool TInventarioItemCompra::CargarDeInventario() {
  TMarcaCargando marca(OpcionesItem);
  const bool respuesta = TInventarioItem::CargarDeInventario();
  // The new prices start from the product's present ones, in the index order that
  // AsignarPrecioNuevo uses.
  nuevos_ = {PrecioMaximo, PrecioOferta, PrecioMayor, PrecioMinimo};
  Cantidad = 1;
  return respuesta;
}

double TInventarioItemCompra::BaseImponible() {
  if (Opcion(oiExento) || MontoImpuesto() == 0) return 0;
  return TotalSinImpuesto();
}

TSerialesOrigen TInventarioItemCompra::SerialesDeOrigen() {
  TSerialesOrigen r;
  if (compra_ && compra_->TipoCompra() == DVC && SerialesOrigen)
    for (const QString &s : *SerialesOrigen) r.append({s, {}});
  return r;
}

TItemsDocumento TInventarioItemCompra::ItemsDocumento() {
  return compra_ ? compra_->ItemsCompra() : TItemsDocumento{};
}

TInventarioUpdate TInventarioItemCompra::MovimientoInventario() {
  return compra_ ? compra_->MovimientoCompra() : iuCargar;
}

// Chooses how serials are checked. Incoming goods without a source document, or from a PVT, ODC or
// PLT, go against the stock; those from another source go against that document; a return picks
// from its source's serials.
int TInventarioItemCompra::ModoSeriales() {
  if (compra_ == nullptr) return 0;
  switch (compra_->TipoCompra()) {
    case FCM:
    case ODC:
    case NEC:
      if (DocumentoOrigen.isEmpty() || TipoDocumentoOrigen == QLatin1String("PVT") ||
          TipoDocumentoOrigen == QLatin1String("ODC") || TipoDocumentoOrigen == QLatin1String("PLT"))
        return msBuscar | msContraExistencia | msNoRepetido;
      return msBuscar | msDocumentoOrigen | msNoRepetido;
    case DVC:
      return msDeOrigen;
    default:
      return 0;
  }
}

QString TInventarioItemCompra::ProveedorOrigen() { return compra_ ? compra_->ProveedorCompra() : QString(); }

std::optional<TFigurasDevueltas> TInventarioItemCompra::ParteDevuelta() const {
  if (!lineaDevuelta_) return std::nullopt;
  return lineaDevuelta_->Parte(Cantidad);
}

void TInventarioItemCompra::Recalcular() {
  TInventarioItem::Recalcular();
  // A returned line takes its share of what the stored line cost, not the cost times the units
  // again: the parts of one line add up to it.
  if (const std::optional<TFigurasDevueltas> parte = ParteDevuelta()) {
    Total = parte->Total;
    ImpuestoLinea = parte->Impuesto;
  }
  // Comes last so that the document reads the returned share, not the base figures it replaces.
  if (compra_) compra_->LineaCompraCambiada();
}

double TInventarioItemCompra::PrecioInicial() {
  return static_cast<double>(static_cast<long double>(CostoActual) * FactorCambio);
}

// Fills the line from a stored row: the product is loaded by its code first, then the row's own
// values overwrite it. A row with status D or F is skipped and still returns true; false means the
// product could not be loaded.
bool TInventarioItemCompra::CargarDeLineaCompra(plat::Table &lineas) {
  const QString status = TextoCampo(lineas, "Status");
  if (status.startsWith(QLatin1Char('D')) || status.startsWith(QLatin1Char('F'))) return true;
  const QString codigo = TextoCampo(lineas, "Id Producto");
  const int depositoFila = static_cast<int>(CampoTabla(lineas, "Depósito").asInteger());
  {
    const std::uint32_t antes = OpcionesItem;
    OpcionesItem |= oiCambiarCodigo;
    auto restaurar = [&] {
      // Puts back just this one bit, so other options that loading the product changed are kept.
      OpcionesItem = (OpcionesItem & ~static_cast<std::uint32_t>(oiCambiarCodigo)) | (antes & oiCambiarCodigo);
    };
    bool cargado = true;
    try {
      if (depositoFila >= 1 && depositoFila <= 5) Deposito = depositoFila;
      AsignarCodigo(codigo);
      // The assignment may end without an exception yet leave another code, which counts as a
      // failure too.
      cargado = Codigo == codigo;
    } catch (const std::exception &) {
      cargado = false;
    }
    restaurar();
    if (!cargado) {
      if (Interfaz)
        Interfaz->Avisar(ETarsel(TextoMensajeFmt(1167, {codigo, TextoCampo(lineas, "Descripción")}), 1167));
      return false;
    }
  }
  TMarcaCargando marca(OpcionesItem);
  if (status != QLatin1String("T")) {
    DocumentoOrigen = TextoCampo(lineas, "Documento");
    TipoDocumentoOrigen = TextoCampo(lineas, "Tipo documento");
    ProveedorDeOrigen = TextoCampo(lineas, "Proveedor");
    OrdenOrigen = static_cast<int>(CampoTabla(lineas, "Orden").asInteger());
  }
  Codigo = codigo;
  Categoria = TextoCampo(lineas, "Id Categoría");
  Referencia = TextoCampo(lineas, "Referencia");
  Descripcion = TextoCampo(lineas, "Descripción");
  Marca = TextoCampo(lineas, "Marca");
  Unidad = TextoCampo(lineas, "Unidad");
  if (depositoFila >= 1 && depositoFila <= 5) Deposito = depositoFila;
  const double cantidadFila = RealCampo(lineas, "Cantidad");
  const TLineaDevuelta devuelta = LineaDevueltaDeFila(lineas);
  Cantidad = devuelta.Resto();
  // Only a return keeps this; it makes Recalcular replace the Total and ImpuestoLinea read from
  // the row by the share for Cantidad.
  if (compra_ && compra_->TipoCompra() == DVC) lineaDevuelta_ = devuelta;
  // No more comes back than what the source has left to return.
  CantidadLimite = Cantidad;
  Total = RealCampo(lineas, "Total");
  ImpuestoLinea = RealCampo(lineas, "Impuesto");
  Impuesto = RealCampo(lineas, "% Impuesto");
  const double factor = RealCampo(lineas, "Factor cambio");
  // Must precede the new prices and the current cost, which are divided by this factor. A zero in
  // the row keeps the factor already set.
  if (factor != 0) FactorCambio = factor;
  AsignarPrecioNuevo(0, RealCampo(lineas, "Precio máximo nuevo"));
  AsignarPrecioNuevo(1, RealCampo(lineas, "Precio oferta nuevo"));
  AsignarPrecioNuevo(2, RealCampo(lineas, "Precio mayor nuevo"));
  AsignarPrecioNuevo(3, RealCampo(lineas, "Precio mínimo nuevo"));
  Precio = RealCampo(lineas, "Costo");
  if (compra_ && compra_->TipoCompra() == DVC) PrecioOrigen = Precio;
  // The stored cost is the product's cost then, times factor and the stored line's full
  // quantity: what was returned since does not change the unit cost.
  const long double divisor = static_cast<long double>(cantidadFila) * FactorCambio;
  // For 10 units stored at a factor of 2 with 200 of previous cost, the unit cost is 10, even if
  // only 6 units are left to return.
  CostoActual = divisor != 0 ? static_cast<double>(RealCampo(lineas, "Costo Anterior") / divisor) : 0;
  CargarSerialesDeLinea(lineas);
  CargadoDeDocumento = true;
  const bool sinMovimiento = compra_ && compra_->SinMovimientoCompra(TipoDocumentoOrigen);
  FijarOpcion(oiMueveInventarioCompra, !sinMovimiento);
  Recalcular();
  return true;
}

// Rebuilds the serials by the row's document type: a PLT leaves them alone, an ODC has them
// captured anew, and other types read them from the serials table.
void TInventarioItemCompra::CargarSerialesDeLinea(plat::Table &lineas) {
  const QString tipo = TextoCampo(lineas, "Tipo documento");
  if (tipo == QLatin1String("PLT")) return;
  if (tipo == QLatin1String("ODC")) {
    if (Opcion(oiSerializado)) {
      Seriales = std::make_unique<QStringList>();
      CapturarSeriales(false);
    }
    return;
  }
  QStringList encontrados;
  bool hayFilas = false;
  plat::Table *t = TablaTransaSeriales;
  if (t != nullptr && t->isOpen()) {
    const QVariantList clave{TextoCampo(lineas, "Documento"), tipo, compra_ ? compra_->ProveedorCompra() : QString(),
                             CampoTabla(lineas, "Orden").asInteger()};
    const QString indice = t->indexName();
    // The range is matched against the index in force, so a named index is set aside for the scan
    // and put back afterwards.
    if (!indice.isEmpty()) t->setIndexName(QString());
    t->refresh();
    t->setRange(clave, clave);
    for (t->first(); !t->eof(); t->next()) {
      // Rows of any status count here: a line whose serials are all gone stays serialized with an
      // empty list, while one without rows stops being serialized.
      hayFilas = true;
      if (StatusVigente(TextoCampo(*t, "Status"))) encontrados << TextoCampo(*t, "Serial");
    }
    t->cancelRange();
    if (!indice.isEmpty()) t->setIndexName(indice);
  }
  if (!hayFilas) {
    FijarOpcion(oiSerializado, false);
    Seriales.reset();
    SerialesOrigen.reset();
    return;
  }
  FijarOpcion(oiSerializado, true);
  Seriales = std::make_unique<QStringList>(encontrados);
  // A separate copy, so that editing Seriales does not shrink the list SerialesDeOrigen offers.
  if (compra_ && compra_->TipoCompra() == DVC) SerialesOrigen = std::make_unique<QStringList>(encontrados);
  else SerialesOrigen.reset();
}
