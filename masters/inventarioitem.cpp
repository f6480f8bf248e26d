/*
 * Holds one product line of a document: it loads the product from the inventory table, keeps
 * quantity, price, warehouse and serials, and works out the line's amounts. AsignarCodigo finds
 * the row, clears the line and runs CargarDeInventario, which copies the fields, gets the
 * currency's factor, takes the starting price and ends in Recalcular. AsignarCantidad goes through
 * stock and size checks before it stores and recalculates, and Validar later gathers the errors of
 * the finished line. The table cursors and the bits of OpcionesItem are shared by these steps, so
 * a walk over a composite's parts has to return the inventory cursor to the product. Windows and
 * messages go through Interfaz, which may be null.
 */
#include "masters/inventarioitem.h"

#include <algorithm>
#include <cmath>

#include "core/base/contexto.h"
#include "core/base/formato_numerico.h"
#include "core/base/impuestos.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"

namespace {

// The run's state this file reads: the data folder and the logged-in user's right to sell
// without stock.
QString CarpetaDatos() { return Contexto().RutaDatos; }
// With nobody logged in the answer is no, so a shortage is then treated as for a user without the
// right.
bool UsuarioPermiteExistenciaCero() {
  const TUsuario *usuario = Contexto().Usuario;
  return usuario != nullptr && usuario->PermiteExistenciaCero();
}

// Field names longer than the engine keeps are stored cut; the catalogue name is used here.
plat::Field Campo(plat::Table *t, const char *nombre) { return CampoTabla(*t, nombre); }
QString Texto(plat::Table *t, const char *nombre) { return Campo(t, nombre).asString(); }
double Real(plat::Table *t, const char *nombre) { return Campo(t, nombre).asFloat(); }
bool Bandera(plat::Table *t, const char *nombre) { return LeerBandera(Texto(t, nombre)); }

// An exact-key search on the primary index; the table keeps its own index afterwards (the
// cursor stays where the search left it).
bool BuscarClave(plat::Table *t, const QVariantList &clave) { return BuscarEnClavePrimaria(t, clave, false); }

// The parts of a composite (rows of TBPARTES in "Linea" order), walked while the product
// table keeps its row: the guard puts back the parts table's index and range, and answers
// whether the product's row could be found again.
class RecorridoPartes {
 public:
  RecorridoPartes(plat::Table *partes, plat::Table *inventario, const QString &codigo)
      : partes_(partes), inventario_(inventario) {
    // The bookmark is taken before anything moves, because the callers look up each part in this
    // same inventory table. With the parts table null or closed the walk is simply empty: Fin
    // answers true at once.
    marca_ = inventario_->bookmark();
    if (partes_ == nullptr || !partes_->isOpen()) return;
    indice_ = partes_->indexName();
    // The range holds one value, the composite's code, and is meant for the primary key, so any
    // other index is switched off first and its name kept for Terminar.
    if (!indice_.isEmpty()) partes_->setIndexName(QString());
    partes_->setRange({codigo}, {codigo});
    partes_->first();
    activo_ = true;
  }
  // Covers the ways out that don't call Terminar, such as an exception in the middle of a walk.
  ~RecorridoPartes() { Terminar(); }
  bool Fin() const { return !activo_ || partes_->eof(); }
  void Siguiente() { partes_->next(); }
  plat::Table *Partes() const { return partes_; }
  // Removes the range and returns the product table to the product's row.
  bool Terminar() {
    // The range is removed before the old index comes back, since it was set on the primary one.
    // Clearing activo_ also makes Fin answer true from here on.
    if (activo_) {
      activo_ = false;
      partes_->cancelRange();
      if (!indice_.isEmpty()) partes_->setIndexName(indice_);
    }
    // A second call gives the first answer again and doesn't move the cursor, so the destructor
    // does no harm after an explicit Terminar, even if the caller has since gone to another row.
    if (terminado_) return regreso_;
    terminado_ = true;
    regreso_ = marca_.valid() && inventario_->gotoBookmark(marca_);
    return regreso_;
  }

 private:
  plat::Table *partes_;
  plat::Table *inventario_;
  plat::Bookmark marca_;
  QString indice_;
  bool activo_ = false;
  bool terminado_ = false;
  bool regreso_ = false;
};

// Sets oiCargando for the duration of a load, however it ends.
class MarcaCarga {
 public:
  // While the bit is set, CantidadQueGuarda brings a quantity over the limit down to it instead of
  // raising an error.
  explicit MarcaCarga(std::uint32_t &opciones) : opciones_(opciones) { opciones_ |= oiCargando; }
  ~MarcaCarga() { opciones_ &= ~static_cast<std::uint32_t>(oiCargando); }

 private:
  std::uint32_t &opciones_;
};

QString TextoReal(double x) { return QString::number(x, 'g', 15); }

}  // namespace

// Only the first letter counts: "T", "true" and "Yes" are true, while an empty text, "F" or "1" is
// false.
bool LeerBandera(const QString &valor) {
  if (valor.isEmpty()) return false;
  const QChar c = valor.at(0);
  return c == QLatin1Char('T') || c == QLatin1Char('t') || c == QLatin1Char('Y') || c == QLatin1Char('y');
}

TInventarioItem::TInventarioItem(QObject *documento) : Documento(documento) {
  CambiarDescripcion = false;
  Tipo = QLatin1Char('P');
  PermiteCompuestos = true;
  MonedaPrincipal = true;
  // Limpiar does not touch OpcionesItem, Tipo or PermiteCompuestos, so they get their first values
  // here. The options also outlast a change of product, which is why the load sets the product's
  // own bits both on and off.
  OpcionesItem = OpcionesItemIniciales;
  // The base's own reset; the derived constructor runs its override afterwards.
  TInventarioItem::Limpiar();
}

TInventarioItem::~TInventarioItem() = default;

void TInventarioItem::FijarOpcion(std::uint32_t bit, bool activa) {
  if (activa) OpcionesItem |= bit;
  else OpcionesItem &= ~bit;
}

// Returns the line to neutral values: one unit, warehouse 1 and factors of 1, so a multiplication
// before the next load changes nothing. Cost, category and the composite flags are not touched
// here and keep the last product's values until a load replaces them.
void TInventarioItem::Limpiar() {
  Codigo.clear();
  Descripcion.clear();
  Moneda.clear();
  Marca.clear();
  Unidad.clear();
  DocumentoOrigen.clear();
  TipoDocumentoOrigen.clear();
  for (QString &u : Ubicaciones) u.clear();
  Deposito = 1;
  Cantidad = 1;
  FactorCambio = 1;
  FactorDocumento = 1;
  MonedaPrincipal = true;
  CambiarDescripcion = false;
  PermiteServicios = true;
  LineaOrigen = -1;
  // Counts only while oiLimitarCantidad is on; until a limit is set, that option then refuses any
  // quantity that rounds above 0.
  CantidadLimite = 0;
  Precio = 0;
  // Without a source price, ComprobarPrecioOrigen sets no bound.
  PrecioOrigen.reset();
  Total = 0;
  PrecioMaximo = PrecioOferta = PrecioMayor = PrecioMinimo = PrecioEmpaque = 0;
  Existencias.fill(0);
  UnidadesSueltas.fill(0);
  CantidadMinima = 0;
  CantidadMaxima = 0;
  ImpuestoLinea = 0;
  Impuesto = 0;
  OrdenOrigen = 0;
  PrecioUnidadNormal = 0;
  PrecioUnidadDetallado = 0;
  CargadoDeDocumento = false;
  TieneUnidadDetallado = false;
  VentaAlDetal = false;
  Seriales.reset();
  PartesSeriales.reset();
}

// Refusals leave as EAbort, which carries no text of its own; where the user should know, a sound
// or message goes out first. TomarCodigoElegido relies on this and stays silent on EAbort.
void TInventarioItem::AsignarCodigo(const QString &codigo) {
  if (codigo.trimmed().isEmpty()) throw EAbort();
  // The code already on the line may be given again even when changes are locked. In that case
  // nothing is reloaded, so quantity and price stay as they are, and only the table's cursor is
  // placed on the product.
  if (codigo != Codigo && !Opcion(oiCambiarCodigo)) throw EAbort();
  if (TablaInventario == nullptr) throw EAbort();
  // The look-up reads the row as other stations left it; a code not found reads again the row
  // the cursor stays on.
  if (!BuscarClavePrimaria(TablaInventario, {codigo})) {
    if (Interfaz) Interfaz->Sonido(TSonidoItem::Exclamacion);
    throw EAbort();
  }
  if (codigo != Codigo) {
    // Checked before Limpiar, so a refused composite leaves the present product on the line
    // untouched.
    if (!PermiteCompuestos && Bandera(TablaInventario, "Compuesto")) {
      Avisar(1193);
      throw EAbort();
    }
    const QString anterior = Codigo;
    Limpiar();
    // The code must be in place before the load, because the walk over a composite's parts uses it
    // to set the range. If the load throws, the former code is put back.
    Codigo = codigo;
    try {
      CargarDeInventario();
    } catch (...) {
      Codigo = anterior;
      throw;
    }
    // The load returns early when the cursor can't go back to a composite's row, and then skips
    // its own Recalcular; this call covers that case.
    Recalcular();
  }
  // A composite's load walks its parts; the cursor is put back on the product only if it moved.
  if (TablaInventario->eof() || Texto(TablaInventario, "Id") != codigo) BuscarClave(TablaInventario, {codigo});
}

// The text is ignored without a message unless the product's row allows its description to be
// changed.
void TInventarioItem::AsignarDescripcion(const QString &texto) {
  if (CambiarDescripcion) Descripcion = texto;
}

// Expects the inventory cursor on the product's row. Answers false when a part of a composite is
// not in the inventory, or when its row can't be reached again after the walk; in the second case
// the fields after that point are not loaded.
bool TInventarioItem::CargarDeInventario() {
  MarcaCarga marca(OpcionesItem);
  bool respuesta = true;
  plat::Table *inv = TablaInventario;
  const QString tipo = Texto(inv, "Tipo");
  if (!PermiteServicios && tipo.startsWith(QLatin1Char('S'))) throw ETarsel(TextoMensaje(1099), 0);

  // An empty type becomes a null character, which is neither 'P' nor 'S', so no stock is read and
  // the quantity set by Limpiar stays.
  Tipo = tipo.isEmpty() ? QChar() : tipo.at(0);
  Categoria = Texto(inv, "Categoría");
  Referencia = Texto(inv, "Referencia");
  Moneda = Texto(inv, "Moneda");
  // One look-up of the currency serves the whole load: nothing below moves its cursor. It is read
  // as the database stood when the product was (a till's products share a few currencies, and a
  // read of its own cost as much as the product's).
  const bool monedaHallada = BuscarEnClavePrimaria(TablaMoneda, {Moneda}, true);
  MonedaPrincipal = monedaHallada ? Campo(TablaMoneda, "Moneda principal").asBoolean() : true;

  Marca = Texto(inv, "Marca");
  Unidad = Texto(inv, "Unidad");
  UnidadDetallado = Texto(inv, "Unidad detllado");
  VenderAlDetal = Bandera(inv, "Vender al Detal");
  Descripcion = Texto(inv, "Descripción");
  CambiarDescripcion = Bandera(inv, "Cambiar Descripción en Facturación");
  CostoActual = Real(inv, "Costo actual");
  CostoPromedio = Real(inv, "Costo promedio");
  PrecioMaximo = Real(inv, "Precio máximo");
  PrecioOferta = Real(inv, "Precio oferta");
  PrecioMayor = Real(inv, "Precio mayor");
  PrecioMinimo = Real(inv, "Precio mínimo");
  PrecioEmpaque = Real(inv, "Precio empaque");
  static constexpr const char *kUbicaciones[] = {"Ubicación 1", "Ubicación 2", "Ubicación 3", "Ubicación 4",
                                                 "Ubicación 5"};
  for (int n = 1; n <= 5; ++n) Ubicaciones[n - 1] = Texto(inv, kUbicaciones[n - 1]);
  Compuesto = Bandera(inv, "Compuesto");
  DetallarPartes = Bandera(inv, "Detallar partes en compuesto");
  MostrarPrecioPartes = Bandera(inv, "Mostrar precio en partes");
  CantidadDetallado = Real(inv, "Cantidad detallado");
  TieneUnidadDetallado = CantidadDetallado > 0;
  VentaAlDetal = false;
  FijarOpcion(oiFraccionado, Bandera(inv, "Fraccionado"));

  if (Tipo == QLatin1Char('P')) {
    if (Compuesto) {
      // Not being able to go back to the composite's own row ends the load here.
      if (!CargarDisponibilidadCompuesto(respuesta)) return false;
    } else {
      // Index 0 is the whole stock and 1 to 5 are the warehouses, so warehouse n is
      // Existencias[n]. Ubicaciones has no total and keeps warehouse n at n - 1.
      Existencias[0] = Real(inv, "Cantidad");
      UnidadesSueltas[0] = Real(inv, "Unidades");
      static constexpr const char *kExistencias[] = {"Existencia Deposito 1", "Existencia Deposito 2",
                                                     "Existencia Deposito 3", "Existencia Deposito 4",
                                                     "Existencia Deposito 5"};
      static constexpr const char *kUnidades[] = {"Unidades Deposito 1", "Unidades Deposito 2", "Unidades Deposito 3",
                                                  "Unidades Deposito 4", "Unidades Deposito 5"};
      for (int n = 1; n <= 5; ++n) {
        Existencias[n] = Real(inv, kExistencias[n - 1]);
        UnidadesSueltas[n] = Real(inv, kUnidades[n - 1]);
      }
    }
    // This and the reads below need the composite's own row under the cursor again, since the walk
    // left it on a part. That is why a failed return ends the load above.
    CantidadMinima = Real(inv, "Cantidad mínima");
    CantidadMaxima = Real(inv, "Cantidad máxima");
    Cantidad = 1;
    if (Compuesto) {
      // Walks the parts a second time, and its guard again returns the inventory cursor before the
      // tax fields are read.
      CargarPartesSeriales();
    } else if (Bandera(inv, "Serial")) {
      FijarOpcion(oiSerializado, true);
      if (Seriales) Seriales->clear();
      else Seriales = std::make_unique<QStringList>();
    } else {
      // The bit may still be on from the product before, because Limpiar leaves the options alone.
      FijarOpcion(oiSerializado, false);
      Seriales.reset();
      PartesSeriales.reset();
    }
  } else if (Tipo == QLatin1Char('S')) {
    // For a service the minimum is also the starting quantity: a minimum of 2 begins the line at
    // 2. AsignarCantidad later holds typed figures to it.
    CantidadMinimaServicio = Real(inv, "Cantidad mínima");
    Cantidad = CantidadMinimaServicio;
    FijarOpcion(oiSerializado, false);
  }

  Impuesto = Real(inv, "Impuesto");
  FijarOpcion(oiExento, Campo(inv, "Exento de Impuesto").asBoolean());

  if (monedaHallada) {
    // The check runs before the factor is read, so the value used is the one the currency's row
    // holds after it.
    if (Opcion(oiVerificarFactorCambio) && Interfaz) Interfaz->VerificarFactorCambio(TablaMoneda);
    FactorCambio = Real(TablaMoneda, "Factor cambio");
  } else {
    // An unknown currency is treated as the main one with factor 1, so prices pass unchanged. The
    // notice is given only if there was a table to search.
    FactorCambio = 1;
    MonedaPrincipal = true;
    if (TablaMoneda != nullptr) Avisar(1115);
  }

  // Price and totals come last: Recalcular compares Precio with the price levels, and those need
  // FactorCambio and may need Impuesto.
  Precio = PrecioInicial();
  Recalcular();
  return respuesta;
}

// Works out how many composites the parts' stock can make: the lowest quotient of stock by
// quantity per composite. With 10 of a part used 2 at a time and 3 of a part used once, the
// quotients are 5 and 3, so 3 is kept. Quotients aren't cut to whole numbers. A part missing from
// the inventory stops the walk and sets respuesta to false, while the return value speaks only of
// the cursor.
bool TInventarioItem::CargarDisponibilidadCompuesto(bool &respuesta) {
  Existencias.fill(0);
  UnidadesSueltas.fill(0);
  RecorridoPartes partes(TablaPartes, TablaInventario, Codigo);
  // The first part that counts must set the figures itself; compared with the zeros written above,
  // no positive quotient could ever win the minimum.
  bool primera = true;
  for (; !partes.Fin(); partes.Siguiente()) {
    const QString parte = partes.Partes()->field(QStringLiteral("Id producto")).asString();
    const double porCompuesto = partes.Partes()->field(QStringLiteral("Cantidad")).asFloat();
    if (!BuscarClave(TablaInventario, {parte})) {
      respuesta = false;
      break;
    }
    // A part that takes nothing per composite limits nothing (it would divide by zero).
    if (porCompuesto == 0) continue;
    // The total and each warehouse keep their own minimum. With 4 of one part only in warehouse 1
    // and 4 of another only in warehouse 2, one of each per composite, the total says 4 while both
    // warehouses say 0.
    for (int k = 0; k <= 5; ++k) {
      const double existencia = k == 0 ? Real(TablaInventario, "Cantidad")
                                       : TablaInventario->field(QStringLiteral("Existencia Deposito %1").arg(k)).asFloat();
      const double cociente = static_cast<double>(static_cast<long double>(existencia) / porCompuesto);
      Existencias[k] = primera ? cociente : std::min(Existencias[k], cociente);
    }
    primera = false;
  }
  // Called here and not left to the destructor, because the answer is needed: the caller can't go
  // on reading the composite's fields from another row.
  if (!partes.Terminar()) {
    respuesta = false;
    return false;
  }
  return true;
}

void TInventarioItem::CargarPartesSeriales() {
  PartesSeriales = std::make_unique<QList<TParteSeriales>>();
  {
    // The inner block ends the walk, and so restores both tables, before the list is judged below.
    RecorridoPartes partes(TablaPartes, TablaInventario, Codigo);
    for (; !partes.Fin(); partes.Siguiente()) {
      plat::Table *p = partes.Partes();
      const QString parte = p->field(QStringLiteral("Id producto")).asString();
      // The order of the two tests matters: Bandera reads the row that BuscarClave has just
      // reached. Parts not found, or without serials, are left out.
      if (!BuscarClave(TablaInventario, {parte}) || !Bandera(TablaInventario, "Serial")) continue;
      TParteSeriales entrada;
      // Four fields joined by tabs: line number, part code, description and quantity per
      // composite. A change of their order would have to be matched wherever the text is split
      // again.
      entrada.Texto = QStringList{p->field(QStringLiteral("Linea")).asString(), parte,
                                  p->field(QString::fromUtf8("Descripción")).asString(),
                                  TextoReal(p->field(QStringLiteral("Cantidad")).asFloat())}
                          .join(QLatin1Char('\t'));
      PartesSeriales->append(entrada);
    }
  }
  // A composite without serialised parts needs no serials, whatever the product before it did.
  FijarOpcion(oiSerializado, !PartesSeriales->isEmpty());
  if (PartesSeriales->isEmpty()) PartesSeriales.reset();
}

void TInventarioItem::AsignarCantidad(double x) {
  // With changes locked the figure is ignored without an error, and the amounts are still brought
  // up to date.
  if (!Opcion(oiCambiarCantidad)) {
    Recalcular();
    return;
  }
  // Kept because x may be cut to a whole number below, and the error messages must quote what the
  // person typed.
  const double tecleada = x;
  if (Tipo == QLatin1Char('S')) {
    // A line with a limit may go below the service's minimum; otherwise a figure under the minimum
    // is told with that minimum and refused.
    if (!Opcion(oiLimitarCantidad) && x < CantidadMinimaServicio) {
      Avisar(1106, {CantidadMinimaServicio});
      throw EAbort();
    }
    Cantidad = CantidadQueGuarda(x, tecleada);
  } else {
    if (x < 0) throw ETarsel(TextoMensaje(256), 256);
    // Cut, not rounded: 2.7 becomes 2 and 0.5 becomes 0. A zero is accepted at this point and is
    // reported by Validar.
    if (!Opcion(oiFraccionado)) x = std::trunc(x);
    // Stock matters only when the option asks for it and the document takes goods out.
    if (Opcion(oiVerificarExistencia) && MovimientoInventario() == iuDescargar) {
      // A line sold by the retail unit counts units: the whole packages opened, plus the loose ones.
      auto disponible = [this](int n) {
        if (!VentaAlDetal || CantidadDetallado <= 0 || n < 0 || n > 5) return Existencia(n);
        // Three packages of 12 and 5 loose units make 3 x 12 + 5 = 41 units to sell.
        return static_cast<double>(static_cast<long double>(Existencias[n]) * CantidadDetallado + UnidadesSueltas[n]);
      };
      bool falta = false;
      // The total is tried first, since no choice of warehouse helps when all of them together are
      // short. With 10 in total, 3 in the present warehouse and 5 wanted, the user may choose
      // another; the test is repeated because the choice may be cancelled or fall on one that is
      // also short.
      if (x > disponible(0)) {
        falta = true;
      } else if (x > disponible(Deposito)) {
        SeleccionarDeposito();
        falta = x > disponible(Deposito);
      }
      if (falta) {
        // A shortage is only a sound for a user with the right to sell without stock. For others
        // it is an error, except on lines whose source document type is NET, which pass without
        // notice.
        if (UsuarioPermiteExistenciaCero()) {
          if (Interfaz) Interfaz->Sonido(TSonidoItem::Informacion);
        } else if (TipoDocumentoOrigen != QLatin1String("NET")) {
          throw ETarsel(TextoMensaje(1136), 1136);
        }
      }
    }
    // The checks throw before the assignment, so a refused figure leaves the former Cantidad on
    // the line.
    Cantidad = CantidadQueGuarda(x, tecleada);
  }
  Recalcular();
}

// Rounds to two decimals and then applies the line's limit, the general maximum and the check of
// the amount, in that order. With a limit of 5, 5.004 rounds to 5.00 and passes, while 5.01 is
// refused, or becomes 5 during a load.
double TInventarioItem::CantidadQueGuarda(double valor, double tecleada) {
  // Must come first: comparisons with NaN are false, so it would slip through each bound below.
  if (!std::isfinite(valor)) throw ETarsel(TextoMensajeFmt(2535, {QStringLiteral("Cantidad")}), 2535);
  const double redondeada = RedondearDosDecimales(valor);
  if (Opcion(oiLimitarCantidad) && redondeada > CantidadLimite) {
    // What a line loads is brought to its bound; what is typed beyond it is refused, saying both.
    if (Opcion(oiCargando)) return CantidadLimite;
    throw ETarsel(TextoMensajeFmt(2536, {FormatoSinCeros(tecleada, 6), CifraFijaConMiles(CantidadLimite, 2)}), 2536);
  }
  if (std::fabs(redondeada) > kCantidadMaximaLinea)
    throw ETarsel(TextoMensajeFmt(2536, {FormatoSinCeros(tecleada, 6), CifraFijaConMiles(kCantidadMaximaLinea, 2)}), 2536);
  // Uses the price now on the line, so a quantity fine by itself is still refused when the
  // resulting amount is too large.
  ComprobarImporteLinea(Precio, redondeada);
  return redondeada;
}

void TInventarioItem::ComprobarImporteLinea(double precio, double cantidad) {
  long double importe = RedondearDosDecimales(static_cast<long double>(precio) * cantidad);
  // Tax is added only while the bare amount is within the maximum. Beyond it the line is refused
  // anyway, and the message then shows the amount without tax.
  if (const double tasa = ImpuestoAparte(); tasa != 0 && std::fabs(importe) <= kMontoMaximo)
    importe += ImpuestoDe(importe, tasa);
  if (std::fabs(RedondearDosDecimales(importe)) > kMontoMaximo)
    throw ETarsel(TextoMensajeFmt(2533, {MontoConMiles(importe), MontoConMiles(kMontoMaximo)}), 2533);
}

void TInventarioItem::ComprobarPrecioOrigen(double precio) const {
  // A price equal to the source's or below it passes, as does any price when the line has no
  // source price.
  if (!PrecioOrigen || !(precio > *PrecioOrigen)) return;
  // Both figures as the grid shows a price (a source kept with more decimals, 12.0292, is the
  // 12.03 the person sees); a typed figure with more decimals than that, as it was typed.
  const QString tecleado =
      RedondearDosDecimales(precio) == precio ? MontoConMiles(precio) : CifraConMiles(FormatoSinCeros(precio, 6));
  throw ETarsel(TextoMensajeFmt(2533, {tecleado, MontoConMiles(*PrecioOrigen)}), 2533);
}

// Only stores the figure: Total, ImpuestoLinea and NivelPrecio keep their old values until
// Recalcular runs.
void TInventarioItem::AsignarPrecio(double x) { Precio = x; }

// The number isn't checked here. The readers cope with it instead: UbicacionActual gives an empty
// text outside 1 to 5, and Existencia gives -1 outside 0 to 5.
void TInventarioItem::AsignarDeposito(int n) { Deposito = n; }

double TInventarioItem::CostoUnitario() const {
  // A package that costs 24 and holds 12 retail units gives 2 per unit. CambiarUnidadDeVenta
  // enters retail sale only when CantidadDetallado is above 0, which keeps this divisor from being
  // zero.
  return VentaAlDetal ? static_cast<double>(static_cast<long double>(CostoActual) / CantidadDetallado) : CostoActual;
}

double TInventarioItem::CostoTotal() {
  // Rounded once, after all factors: 2 units that cost 3 at factor 4 give 24.
  return RedondearDosDecimales(static_cast<long double>(FactorCambio) * Cantidad * CostoUnitario());
}

double TInventarioItem::PorcImpuesto() { return Impuesto; }

// Runs all the checks and adds a bit for each failure, but the number and text kept are those of
// the last one. A line with quantity 0 also has total 0 after Recalcular, so it gets both bits and
// number 2068, unless its serials fail after that.
bool TInventarioItem::Validar() {
  ErroresItem = 0;
  MensajeError.clear();
  NumeroError = 0;
  auto falla = [this](std::uint32_t bit, int numero, const QString &texto) {
    ErroresItem |= bit;
    NumeroError = numero;
    MensajeError = texto;
  };
  if (Codigo.isEmpty()) falla(eiSinProducto, 1167, TextoMensajeFmt(1167, {Codigo, Descripcion}));
  // The cost is brought to the terms of Precio before they are compared: times the exchange
  // factor, and with tax when the price carries it. Both sides are rounded, so a difference below
  // a cent doesn't count as a loss.
  double costo = RedondearDosDecimales(static_cast<long double>(CostoUnitario()) * FactorCambio);
  if (PrecioIncluyeImpuesto()) costo = static_cast<double>(ConImpuesto(costo, PorcImpuesto()));
  if (RedondearDosDecimales(Precio) < costo) falla(eiPrecioMenorCosto, 1105, TextoMensaje(1105));
  if (Cantidad <= 0) falla(eiCantidadInvalida, 1190, TextoMensaje(1190));
  if (Total <= 0) falla(eiTotalInvalido, 2068, TextoMensaje(2068));
  if (!Codigo.isEmpty() && !SerialesCompletos()) falla(eiSerialesIncompletos, 1138, TextoMensaje(1138));
  return ErroresItem == 0;
}

bool TInventarioItem::PrecioIncluyeImpuesto() { return false; }

double TInventarioItem::BaseImponible() { return Opcion(oiExento) ? 0 : TotalSinImpuesto(); }

double TInventarioItem::MontoImpuesto() {
  if (Opcion(oiExento)) return 0;
  if (PrecioIncluyeImpuesto()) return static_cast<double>(ImpuestoIncluido(Total, PorcImpuesto()));
  return static_cast<double>(ImpuestoDe(Total, PorcImpuesto()));
}

TSerialesOrigen TInventarioItem::SerialesDeOrigen() { return {}; }

TItemsDocumento TInventarioItem::ItemsDocumento() { return {}; }

QString TInventarioItem::ProveedorOrigen() { return QString(); }

QString TInventarioItem::UnidadDeVenta() { return VentaAlDetal ? UnidadDetallado : Unidad; }

// Has to follow each change of price, quantity, factor or tax. The level comes from the price, and
// the tax from the total already rounded: 2.25 x 1.11 = 2.4975 is kept as 2.50, and the tax is
// taken on 2.50.
void TInventarioItem::Recalcular() {
  NivelPrecio = NivelDePrecio(Precio);
  Total = RedondearDosDecimales(static_cast<long double>(Precio) * Cantidad);
  // Zero when the price already carries the tax, because TotalConImpuesto adds this figure to
  // Total and would count the tax twice.
  if (PrecioIncluyeImpuesto()) ImpuestoLinea = 0;
  else ImpuestoLinea = static_cast<double>(ImpuestoDe(Total, PorcImpuesto()));
}

// Gives the base with its percentage added: 200 and 16 give 232.
double TInventarioItem::AgregarPorcentaje(long double base, long double porcentaje) {
  return static_cast<double>(base + base * porcentaje / 100);
}

// Gives the percentage alone, through the first parameter: 200 and 16 leave 32 in it.
void TInventarioItem::CalcularPorcentaje(double &resultado, long double base, long double porcentaje) {
  resultado = static_cast<double>(base * porcentaje / 100);
}

// Turns a price in the product's currency into one comparable with Precio: 3 at factor 4 is 12,
// plus tax when the document's prices include it. It isn't rounded here; NivelDePrecio rounds both
// sides.
double TInventarioItem::PrecioDocumento(double precio) {
  const long double enDocumento = static_cast<long double>(precio) * FactorCambio;
  if (PrecioIncluyeImpuesto()) return static_cast<double>(ConImpuesto(enDocumento, PorcImpuesto()));
  return static_cast<double>(enDocumento);
}

double TInventarioItem::PrecioMaximoDocumento() { return PrecioDocumento(PrecioMaximo); }
double TInventarioItem::PrecioOfertaDocumento() { return PrecioDocumento(PrecioOferta); }
double TInventarioItem::PrecioMayorDocumento() { return PrecioDocumento(PrecioMayor); }
double TInventarioItem::PrecioMinimoDocumento() { return PrecioDocumento(PrecioMinimo); }
double TInventarioItem::PrecioEmpaqueDocumento() { return PrecioDocumento(PrecioEmpaque); }

QChar TInventarioItem::NivelDePrecio(double precio) {
  // Rounding first makes a price that came from a converted level match it again in spite of lost
  // decimals. The first match wins, so two levels with the same price give the lower number. With
  // levels of 10 and 9, a price of 9 gives '2'; a price equal to none gives '0'.
  const double p = RedondearDosDecimales(precio);
  if (p == RedondearDosDecimales(PrecioMaximoDocumento())) return QLatin1Char('1');
  if (p == RedondearDosDecimales(PrecioOfertaDocumento())) return QLatin1Char('2');
  if (p == RedondearDosDecimales(PrecioMayorDocumento())) return QLatin1Char('3');
  if (p == RedondearDosDecimales(PrecioMinimoDocumento())) return QLatin1Char('4');
  // The retail price counts as the first level.
  if (p == RedondearDosDecimales(PrecioEmpaqueDocumento())) return QLatin1Char('1');
  return QLatin1Char('0');
}

double TInventarioItem::TotalSinImpuesto() {
  if (PrecioIncluyeImpuesto()) return static_cast<double>(SinImpuesto(Total, PorcImpuesto()));
  return Total;
}

double TInventarioItem::TotalConImpuesto() const {
  return static_cast<double>(static_cast<long double>(Total) + ImpuestoLinea);
}

// The -1 for a warehouse out of range makes AsignarCantidad see a shortage for any quantity, zero
// included.
double TInventarioItem::Existencia(int i) const { return i >= 0 && i <= 5 ? Existencias[i] : -1; }

QString TInventarioItem::UbicacionActual() const {
  return Deposito >= 1 && Deposito <= 5 ? Ubicaciones[Deposito - 1] : QString();
}

void TInventarioItem::SeleccionarDeposito() {
  if (Codigo.isEmpty() || Interfaz == nullptr) return;
  try {
    // The chooser works on a copy, so a cancelled or failed choice can't leave a half-made change
    // in Deposito.
    int elegido = Deposito;
    if (Interfaz->SeleccionarDeposito(Existencias, Deposito, elegido)) Deposito = elegido;
  } catch (...) {
    // The chooser's troubles leave the warehouse as it was.
  }
}

// Each unit of sale remembers its own price. A package price of 24 is put aside on the way to
// retail; if 2.5 is then set and the unit changed back, 24 returns and 2.5 waits for the next
// change. A remembered 0 means none yet, and PrecioInicial is used. VentaAlDetal is switched first
// so that PrecioInicial and AsignarPrecio run under the new unit.
void TInventarioItem::CambiarUnidadDeVenta() {
  if (!TieneUnidadDetallado) return;
  if (VentaAlDetal) {
    VentaAlDetal = false;
    PrecioUnidadDetallado = Precio;
    AsignarPrecio(PrecioUnidadNormal != 0 ? PrecioUnidadNormal : PrecioInicial());
  } else {
    VentaAlDetal = true;
    PrecioUnidadNormal = Precio;
    AsignarPrecio(PrecioUnidadDetallado != 0 ? PrecioUnidadDetallado : PrecioInicial());
  }
}

// Takes the chosen code; what refuses it is told by its help number, never raised.
template <typename F>
bool TInventarioItem::TomarCodigoElegido(F asignar) {
  // The handler for std::exception stays last, since placed earlier it would also take any of the
  // other types derived from it.
  try {
    asignar();
    return true;
  } catch (const ETarsel &e) {
    if (e.Numero() > 0) Avisar(e.Numero());
  } catch (const EAbort &) {
    // Already told, or needs no word.
  } catch (const std::exception &e) {
    if (Interfaz) Interfaz->Avisar(ETarsel(QString::fromUtf8(e.what())));
  }
  return false;
}

void TInventarioItem::Avisar(int numero, const QVariantList &argumentos) const {
  // Without an interface the message is dropped, so code that must stop has to throw as well, as
  // AsignarCodigo does.
  if (Interfaz) Interfaz->Avisar(ETarsel(TextoMensajeFmt(numero, argumentos), numero));
}

bool TInventarioItem::BuscarProducto(const QString &codigo, const QString &texto) {
  if (Interfaz == nullptr || TablaInventario == nullptr) return false;
  QString elegido;
  try {
    // A failure inside the search window counts as nothing chosen and isn't reported. Only what
    // happens afterwards, when the chosen code is assigned, can produce a message.
    if (!Interfaz->BuscarProducto(TablaInventario, codigo, texto, false, elegido)) return false;
  } catch (...) {
    return false;
  }
  return TomarCodigoElegido([&] { AsignarCodigo(elegido); });
}

bool TInventarioItem::BuscarPorReferencia() {
  if (Interfaz == nullptr || TablaInventario == nullptr) return false;
  QString elegido;
  try {
    // Same path as BuscarProducto, but with empty starting texts and the flag for a search by
    // reference.
    if (!Interfaz->BuscarProducto(TablaInventario, QString(), QString(), true, elegido)) return false;
  } catch (...) {
    return false;
  }
  return TomarCodigoElegido([&] { AsignarCodigo(elegido); });
}

bool TInventarioItem::AbrirTablaSeriales() {
  // A table supplied from outside is used as it is. Otherwise the item makes its own once and
  // keeps it in serialesPropia_; TablaSeriales then only points to it and must not be deleted.
  if (TablaSeriales == nullptr) {
    if (!serialesPropia_) serialesPropia_ = std::make_unique<plat::Table>();
    TablaSeriales = serialesPropia_.get();
  }
  if (TablaSeriales->isOpen()) return true;
  // AbrirTabla has shown why it could not.
  return AbrirTabla(*TablaSeriales, CarpetaDatos(), QStringLiteral("TBSERIAL"), QString());
}

// Fills what a plain product and a part of a composite have in common; the caller adds code, title
// and required count. AbrirTablaSeriales has to run before it, because it may set the
// TablaSeriales pointer copied here. The list is passed by pointer, so it must outlive the
// capture.
TDatosSeriales TInventarioItem::PrepararSeriales(QStringList *lista) {
  TDatosSeriales d;
  d.Seriales = lista;
  d.TablaSeriales = TablaSeriales;
  d.TablaTransaSeriales = TablaTransaSeriales;
  d.TablaTransaSerialesPartes = TablaTransaSerialesPartes;
  d.ItemsDocumento = ItemsDocumento();
  d.DocumentoOrigen = DocumentoOrigen;
  d.TipoDocumentoOrigen = TipoDocumentoOrigen;
  d.OrdenOrigen = OrdenOrigen;
  d.ProveedorOrigen = ProveedorOrigen();
  d.ModoSeriales = ModoSeriales();
  d.SerialesDeOrigen = SerialesDeOrigen();
  d.Item = this;
  return d;
}

bool TInventarioItem::CapturarSeriales(bool forzar) {
  // True means nothing is left to ask: the product has no serials or the document doesn't move
  // stock. SerialesCompletos begins with the same test, so the two agree on which lines need
  // serials.
  if (!Opcion(oiSerializado) || MovimientoInventario() == iuNinguno) return true;
  if (Compuesto) return Interfaz != nullptr && PartesSeriales && Interfaz->CapturarSerialesCompuesto(*this);
  // A list of the right length isn't asked for again unless forzar reopens it.
  if (!forzar && Seriales && Seriales->size() == Cantidad) return true;
  if (!AbrirTablaSeriales()) return false;
  if (Interfaz == nullptr) return false;
  if (!Seriales) Seriales = std::make_unique<QStringList>();
  TDatosSeriales d = PrepararSeriales(Seriales.get());
  d.CodigoProducto = Codigo;
  d.Titulo = TextoMensaje(1148) + QStringLiteral(" '") + Codigo + QStringLiteral(" - ") + Descripcion +
             QStringLiteral("'");
  d.CantidadRequerida = Cantidad;
  return Interfaz->CapturarSeriales(d);
}

bool TInventarioItem::CapturarSerialesParte(const QString &linea) {
  if (!PartesSeriales) return true;
  // A pointer into the stored list and not a copy, so the serials captured end up in the item's
  // own part. PartesSeriales must not be changed while it is in use.
  TParteSeriales *parte = nullptr;
  for (TParteSeriales &p : *PartesSeriales)
    if (p.Linea() == linea) {
      parte = &p;
      break;
    }
  // A line number that isn't among the parts with serials has nothing to capture, which counts as
  // success.
  if (parte == nullptr) return true;
  if (!AbrirTablaSeriales()) return false;
  if (Interfaz == nullptr) return false;
  TDatosSeriales d = PrepararSeriales(&parte->Seriales);
  d.LineaParte = linea;
  d.CodigoProducto = parte->CodigoParte();
  d.Titulo = TextoMensaje(1148) + QStringLiteral(" '") + parte->CodigoParte() + QStringLiteral(" - ") +
             parte->DescripcionParte() + QStringLiteral("'");
  d.CantidadRequerida = SerialesRequeridosParte(*parte);
  return Interfaz->CapturarSeriales(d);
}

int TInventarioItem::SerialesRequeridosParte(const TParteSeriales &parte) const {
  // Two per composite and 3 composites need 6 serials; 1.5 per composite and 3 composites give
  // 4.5, cut to 4.
  return static_cast<int>(std::trunc(static_cast<long double>(parte.CantidadParte()) * Cantidad));
}

bool TInventarioItem::SerialesCompletos() {
  if (!Opcion(oiSerializado) || MovimientoInventario() == iuNinguno) return true;
  if (Compuesto) {
    if (!PartesSeriales) return false;
    for (const TParteSeriales &p : *PartesSeriales)
      if (p.Seriales.size() != SerialesRequeridosParte(p)) return false;
    return true;
  }
  const int cuenta = Seriales ? Seriales->size() : 0;
  // The sign is dropped, so a quantity of -2 also needs two serials.
  return cuenta == std::fabs(Cantidad);
}
