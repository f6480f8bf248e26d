#include "sales/inventarioitemventa.h"

#include <algorithm>
#include <cmath>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/impuestos.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"

namespace {

bool StatusVigente(const QString &s) {
  return s == QLatin1String("P") || s == QLatin1String("R") || s == QLatin1String("T");
}

}  // namespace

TInventarioItemVenta::TInventarioItemVenta(QObject *documento, TVentaDeLinea *venta)
    : TInventarioItem(documento), venta_(venta) {
  Limpiar();
}

TInventarioItemVenta::~TInventarioItemVenta() { Contar(); }

void TInventarioItemVenta::Contar() const {
  if (venta_) venta_->LineaCambiada();
}

void TInventarioItemVenta::AvisarNumero(int numero, const QVariantList &argumentos) const {
  if (Interfaz) Interfaz->Avisar(ETarsel(TextoMensajeFmt(numero, argumentos), numero));
}

void TInventarioItemVenta::Limpiar() {
  TInventarioItem::Limpiar();
  DescuentoManual = DescuentoCantidad = DescuentoProducto = PorcDescuentoProducto = 0;
  descuentoCargado_ = {};
  lineaDevuelta_.reset();
  lineaOrigen_.reset();
  CantidadPagada = CantidadEntregada = 1.0;
  OpcionesItem |= oiPromociones;
  Deposito = venta_ ? venta_->DepositoVenta() : 1;
  SerialesOrigen.reset();
  DetallesCargados = false;
  StatusOrigen.clear();
  CantidadDevueltaOrigen = 0;
  Contar();
}

bool TInventarioItemVenta::PrecioIncluyeImpuesto() {
  return venta_ && venta_->ClienteOpciones().Contiene(ocNoContribuyente);
}

double TInventarioItemVenta::PorcImpuesto() {
  if (venta_ && (venta_->ClienteOpciones().Contiene(ocExento) || venta_->ClienteOpciones().Contiene(ocExportacion)))
    return 0;
  return TInventarioItem::PorcImpuesto();
}

TInventarioUpdate TInventarioItemVenta::MovimientoInventario() {
  return venta_ ? venta_->MovimientoVenta() : iuNinguno;
}

int TInventarioItemVenta::ModoSeriales() {
  switch (venta_ ? venta_->TipoVenta() : UKN) {
    case FCN:
    case FCR:
    case PVT:
    case NET:
    case PLT:
      if (!DocumentoOrigen.isEmpty() && TipoDocumentoOrigen != QLatin1String("PVT") &&
          TipoDocumentoOrigen != QLatin1String("ODC") && TipoDocumentoOrigen != QLatin1String("PLT"))
        return 0x31;
      return 0x29;
    case DEV:
      return 0x04;
    default:
      return 0;
  }
}

TSerialesOrigen TInventarioItemVenta::SerialesDeOrigen() {
  if (venta_ && venta_->TipoVenta() == DEV && SerialesOrigen) return *SerialesOrigen;
  return {};
}

TItemsDocumento TInventarioItemVenta::ItemsDocumento() { return venta_ ? venta_->ItemsVenta() : TItemsDocumento{}; }

double TInventarioItemVenta::DescuentoLinea() const {
  return DescuentoManual != 0 ? DescuentoManual : DescuentoProducto + DescuentoCantidad;
}

double TInventarioItemVenta::PorcDescuentoLinea() const {
  const long double suma = static_cast<long double>(DescuentoLinea()) + Total;
  if (suma <= 0) return 0;
  return static_cast<double>(DescuentoLinea() / suma * 100);
}

double TInventarioItemVenta::PorcDescuentoCantidad() const {
  const long double bruto = static_cast<long double>(Precio) * Cantidad;
  if (bruto == 0) return 0;
  return static_cast<double>(DescuentoCantidad / bruto * 100);
}

void TInventarioItemVenta::AsignarDescuento(double monto) {
  // Refused where it is typed, the line keeping what it had: a line left holding it would only
  // be refused at the save, far from its cell.
  if (monto < 0) throw ETarsel(TextoMensaje(2842), 2842);
  descuentoCargado_ = {};
  lineaDevuelta_.reset();
  DescuentoManual = monto;
  Recalcular();
}

double TInventarioItemVenta::CostoVenta() const {
  long double unitario = CostoPromedio;
  if (Compuesto) unitario = CostoActual;
  else if (VentaAlDetal && CantidadDetallado != 0) unitario = unitario / CantidadDetallado;
  return RedondearDosDecimales(static_cast<long double>(FactorCambio) * Cantidad * unitario);
}

bool TInventarioItemVenta::PermiteNivel(int nivel) const {
  TUsuario *u = Contexto().Usuario;
  return u == nullptr || u->PermitePrecio(nivel);
}

void TInventarioItemVenta::NivelNoAutorizado(int nivel) const {
  const QString nombre = nivel >= 1 && nivel <= 4 ? TextoMensaje(2099 + nivel) : QString();
  throw ETarsel(TextoMensajeFmt(1137, {nombre}), 1137);
}

double TInventarioItemVenta::PrecioInicial() {
  // A customer whose prices hold the tax pays it on a unit out of a box as on the box itself.
  if (VentaAlDetal) {
    long double p = static_cast<long double>(PrecioEmpaque) * FactorCambio;
    if (PrecioIncluyeImpuesto()) p = ConImpuesto(p, PorcImpuesto());
    return static_cast<double>(p);
  }
  const int nivel = venta_ ? venta_->ClienteTipoPrecio() : 0;
  double lista = PrecioMaximo;
  switch (nivel) {
    case 2: lista = PrecioOferta; break;
    case 3: lista = PrecioMayor; break;
    case 4: lista = PrecioMinimo; break;
    default: break;
  }
  long double p = static_cast<long double>(lista) * FactorCambio;
  if (PrecioIncluyeImpuesto()) p = ConImpuesto(p, PorcImpuesto());
  if (!PermiteNivel(nivel)) NivelNoAutorizado(nivel);
  return static_cast<double>(p);
}

bool TInventarioItemVenta::MismoQueElGuardado(double p) const {
  // The grid shows a price with two decimals, and a figure typed there means itself to the cent
  // whatever zeros end it (16.60 and 16.6 are not the 16.57 that 16.5672 shows); one typed with
  // more decimals than that is the price as typed.
  return p == Precio || (RedondearDosDecimales(p) == p && FormatoFijo(Precio, 2) == FormatoFijo(p, 2));
}

bool TInventarioItemVenta::BajoElCosto(double precio) {
  long double costo = CostoActual;
  if (VentaAlDetal && CantidadDetallado != 0) costo = costo / CantidadDetallado;
  const double unitario = RedondearDosDecimales(costo * FactorCambio);
  if (PrecioIncluyeImpuesto()) return precio < static_cast<double>(ConImpuesto(unitario, PorcImpuesto()));
  return RedondearDosDecimales(precio) < unitario;
}

void TInventarioItemVenta::AsignarPrecio(double p) {
  // Inside a product's load (the retail unit switching over) the price is the product's own.
  // A price typed with no more decimals than it shows is the stored, more precise one (12.03
  // typed where 12.0292 shows as 12.03): that is the price every check below judges.
  if (!Opcion(oiCargando) && MismoQueElGuardado(p)) p = Precio;
  // A returned line's price is refused above its source line's before anything changes.
  if (!Opcion(oiCargando)) {
    ComprobarImporteLinea(p, Cantidad);
    ComprobarPrecioOrigen(p);
  }
  if (Opcion(oiCargando)) {
    Precio = p;
    Recalcular();
    return;
  }
  auto piso = [&] {
    if (BajoElCosto(p)) {
      AvisarNumero(1105);
      throw EAbort();
    }
  };
  double inicial = 0;
  try {
    inicial = PrecioInicial();
  } catch (const ETarsel &) {
    // A level the user may not open with still has a list price; the typed one is judged below.
    inicial = 1;
  }
  if (inicial > 0) {
    if (!Opcion(oiCambiarPrecio)) return;
    piso();
    const int nivel = NivelDePrecio(p).digitValue();
    if (!PermiteNivel(nivel)) NivelNoAutorizado(nivel);
    // A price typed with no more decimals than it shows keeps the stored, more precise one.
    if (!MismoQueElGuardado(p)) {
      Precio = p;
      lineaDevuelta_.reset();
    }
    Recalcular();
    return;
  }
  piso();
  if (p != Precio) lineaDevuelta_.reset();
  Precio = p;
  Recalcular();
}

std::optional<TFigurasDevueltas> TInventarioItemVenta::ParteDevuelta() const {
  if (!lineaDevuelta_) return std::nullopt;
  return lineaDevuelta_->Parte(Cantidad);
}

std::optional<TFigurasDevueltas> TInventarioItemVenta::TopeDeOrigen() {
  if (lineaDevuelta_ || !lineaOrigen_) return std::nullopt;
  return lineaOrigen_->ParteTecleada(Cantidad);
}

void TInventarioItemVenta::Recalcular() {
  // A returned line takes its share of what the stored line charged, not the price times the
  // units again: the parts of one line add up to it.
  const std::optional<TFigurasDevueltas> parte = ParteDevuelta();
  if (parte) DescuentoManual = parte->Descuento;
  else if (descuentoCargado_.monto > 0) DescuentoManual = ParteDescuentoCargado(Cantidad);
  const long double p = Precio, q = Cantidad, x = CantidadEntregada, y = CantidadPagada;
  NivelPrecio = NivelDePrecio(Precio);
  const double bruto = RedondearDosDecimales(p * q);
  long double total;
  if (x == 0 || x == y || (CantidadDetallado > 0 && VentaAlDetal)) {
    total = bruto;
  } else {
    const long double grupos = q / x;
    const long double enteros = std::trunc(grupos);
    total = enteros * y * p + (grupos - enteros) * x * p;
  }
  DescuentoCantidad = RedondearDosDecimales(total) != bruto ? static_cast<double>(bruto - total) : 0;
  if (PorcDescuentoProducto > 0 && NivelPrecio == QLatin1Char('1') && !VentaAlDetal) {
    DescuentoProducto = RedondearDosDecimales(static_cast<long double>(PorcDescuentoProducto) * 0.01L * total);
    total -= DescuentoProducto;
  } else {
    DescuentoProducto = 0;
  }
  if (DescuentoManual > 0) total = total + DescuentoProducto + DescuentoCantidad - DescuentoManual;
  Total = parte ? parte->Total : RedondearDosDecimales(total);
  ImpuestoLinea = PrecioIncluyeImpuesto() ? 0 : static_cast<double>(ImpuestoDe(Total, PorcImpuesto()));
  if (parte && ImpuestosDeOrigen() && !PrecioIncluyeImpuesto()) ImpuestoLinea = parte->Impuesto;
  else if (const std::optional<TFigurasDevueltas> tope = TopeDeOrigen()) {
    // Typed again, its tax is that of all the line's parts typed again so far less what the
    // earlier ones stored, as every share of a return is: so they add up the same in any order.
    if (!PrecioIncluyeImpuesto())
      ImpuestoLinea = ParteTecleadaAcumulada(
          ImpuestoDe(static_cast<long double>(lineaOrigen_->Tecleado.Total) + Total, PorcImpuesto()),
          lineaOrigen_->Tecleado.Impuesto);
    // No more than all the line's units typed again so far hold, less what the earlier ones took.
    ImpuestoLinea = std::min(ImpuestoLinea, lineaOrigen_->TopeTecleado(Cantidad).Impuesto);
  }
  NivelPrecio = NivelDePrecio(Precio);
  Contar();
}

void TInventarioItemVenta::AsignarCantidad(double x) {
  TInventarioItem::AsignarCantidad(x);
  Recalcular();
  if (Opcion(oiSerializado) && !Opcion(oiCargando)) CapturarSeriales(false);
}

bool TInventarioItemVenta::CargarDeInventario() {
  const bool respuesta = TInventarioItem::CargarDeInventario();
  if (!respuesta) return respuesta;
  TMarcaCargando marca(OpcionesItem);
  plat::Table &inv = *TablaInventario;
  PorcDescuentoProducto = RealCampo(inv, "% Descuento");
  descuentoCargado_ = {};
  lineaDevuelta_.reset();
  lineaOrigen_.reset();
  PrecioOrigen.reset();
  CantidadPagada = RealCampo(inv, "Cantidad pagada");
  CantidadEntregada = RealCampo(inv, "Cantidad entregada");
  if (VenderAlDetal != VentaAlDetal) CambiarUnidadDeVenta();
  if (!Categoria.isEmpty()) {
    // As the database stood when the product was read, as its currency.
    if (!BuscarEnClavePrimaria(TablaCategoria, {Categoria}, true)) {
      TipoComision = QLatin1Char('0');
    } else {
      const QString tipo = TextoCampo(*TablaCategoria, "Tipo comisión");
      TipoComision = tipo.isEmpty() ? QLatin1Char('0') : tipo.at(0);
      if (TipoComision == QLatin1Char('0')) {
        ComisionMaximo = ComisionOferta = ComisionMayor = ComisionMinimo = ComisionUtilidad = 0;
      } else if (TipoComision == QLatin1Char('1')) {
        ComisionMaximo = RealCampo(*TablaCategoria, "% Comisión precio máximo") * 0.01;
        ComisionOferta = RealCampo(*TablaCategoria, "% Comisión precio oferta") * 0.01;
        ComisionMayor = RealCampo(*TablaCategoria, "% Comisión precio mayor") * 0.01;
        ComisionMinimo = RealCampo(*TablaCategoria, "% Comisión precio mínimo") * 0.01;
      } else if (TipoComision == QLatin1Char('2')) {
        ComisionUtilidad = RealCampo(*TablaCategoria, "Comisión por utilidad") * 0.01;
      }
    }
  }
  if (Opcion(oiCambiarCantidad)) AsignarCantidad(Cantidad);
  return respuesta;
}

bool TInventarioItemVenta::Validar() {
  TInventarioItem::Validar();
  if (Precio <= 0) ErroresItem |= eiPrecioInvalido;
  // A returned line's price set above its source line's, whoever set it, would give back more
  // than the line was paid.
  try {
    ComprobarPrecioOrigen(Precio);
  } catch (const ETarsel &e) {
    ErroresItem |= eiPrecioInvalido;
    NumeroError = e.Numero();
    MensajeError = e.Texto();
  }
  if (DescuentoManual < 0) {
    // A text of its own: without one the document refused the line with the serials' 1138.
    ErroresItem |= eiDescuentoNegativo;
    NumeroError = 2842;
    MensajeError = TextoMensaje(2842);
  }
  return ErroresItem == 0;
}

void TInventarioItemVenta::RecargarProducto() {
  if (!Opcion(oiCambiarCodigo) || !Opcion(oiCambiarPrecio) || Codigo.isEmpty()) return;
  const std::uint32_t opciones = OpcionesItem;
  const double cantidad = Cantidad;
  std::unique_ptr<QStringList> seriales = std::move(Seriales);
  const int deposito = Deposito;
  const QString descripcion = Descripcion;
  const QString codigo = Codigo;
  const int nivel = NivelPrecio.digitValue();
  const double tasa = PorcImpuesto();
  long double neto, bruto;
  if (ImpuestoLinea > 0) {
    neto = Precio;
    bruto = ConImpuesto(Precio, tasa);
  } else {
    neto = SinImpuesto(Precio, tasa);
    bruto = Precio;
  }
  Limpiar();
  OpcionesItem = opciones;
  Seriales = std::move(seriales);
  AsignarCodigo(codigo);
  {
    TMarcaCargando marca(OpcionesItem);
    AsignarCantidad(cantidad);
    AsignarDeposito(deposito);
  }
  OpcionesItem &= ~static_cast<std::uint32_t>(oiCargando);
  AsignarDescripcion(descripcion);
  if (venta_ && (nivel == venta_->ClienteTipoPrecio() || venta_->ClienteOpciones().Contiene(ocMantienePrecioVenta)))
    AsignarPrecio(static_cast<double>(PrecioIncluyeImpuesto() ? bruto : neto));
}

void TInventarioItemVenta::CargarDeLinea(plat::Table &lineas) { CargarDeLinea(lineas, LineaOrigen); }

bool TInventarioItemVenta::CargarDeLinea(plat::Table &lineas, int indice) {
  const QString status = TextoCampo(lineas, "Status");
  if (status == QLatin1String("D") || status == QLatin1String("F")) return true;
  const QString tipo = TextoCampo(lineas, "Tipo documento");
  const bool plantilla = tipo == QLatin1String("PLT");
  const QString codigo = TextoCampo(lineas, "Id Producto");
  const int depositoFila = static_cast<int>(CampoTabla(lineas, "Depósito").asInteger());
  if (!AsignarCodigoDeFila(lineas, codigo, depositoFila)) return false;
  TMarcaCargando marca(OpcionesItem);
  // The product's rate of today, before the stored row's takes its place.
  const double tasaProducto = Impuesto;
  if (status != QLatin1String("T")) {
    DocumentoOrigen = TextoCampo(lineas, "Documento");
    TipoDocumentoOrigen = tipo;
    OrdenOrigen = static_cast<int>(CampoTabla(lineas, "Orden").asInteger());
    LineaOrigen = plantilla ? -1 : indice;
    OpcionesItem &= ~static_cast<std::uint32_t>(oiVerificarExistencia);
  }
  Codigo = codigo;
  const double factorFila = RealCampo(lineas, "Factor cambio");
  auto precioDeFila = [&] {
    const long double p = RealCampo(lineas, "Precio");
    return factorFila != 0 ? p / factorFila * FactorCambio : p;
  };
  if (plantilla) {
    Cantidad = RealCampo(lineas, "Cantidad");
    long double p = precioDeFila();
    if (PrecioIncluyeImpuesto()) p = ConImpuesto(p, PorcImpuesto());
    Precio = static_cast<double>(p);
    if (!PermiteNivel(NivelDePrecio(Precio).digitValue())) Precio = PrecioInicial();
    if (Opcion(oiSerializado) && !Compuesto) {
      if (!Seriales) Seriales = std::make_unique<QStringList>();
      CapturarSeriales(false);
    }
  } else {
    Categoria = TextoCampo(lineas, "Id Categoría");
    Referencia = TextoCampo(lineas, "Referencia");
    Descripcion = TextoCampo(lineas, "Descripción");
    Marca = TextoCampo(lineas, "Marca");
    if (depositoFila >= 1 && depositoFila <= 5) Deposito = depositoFila;
    const double cantidadFila = RealCampo(lineas, "Cantidad");
    const TLineaDevuelta devuelta = LineaDevueltaDeFila(lineas);
    Cantidad = devuelta.Resto();
    CantidadLimite = Cantidad;
    const double detallado = RealCampo(lineas, "Cantidad detallado");
    VentaAlDetal = detallado != 0;
    if (VentaAlDetal) {
      UnidadDetallado = TextoCampo(lineas, "Unidad");
      CantidadDetallado = detallado;
    } else {
      Unidad = TextoCampo(lineas, "Unidad");
    }
    Total = RealCampo(lineas, "Total");
    ImpuestoLinea = RealCampo(lineas, "Impuesto");
    Impuesto = RealCampo(lineas, "% Impuesto");
    DescuentoCantidad = RealCampo(lineas, "Descuento en cantidad");
    DescuentoProducto = RealCampo(lineas, "Descuento") - DescuentoCantidad;
    if (DescuentoCantidad > 0) OpcionesItem &= ~static_cast<std::uint32_t>(oiCambiarCantidad);
    CargarSerialesDeDocumento(lineas, tipo, cantidadFila);
    CargarDetallesDeLinea(lineas);
    if (Opcion(oiCambiarPrecio)) {
      Precio = static_cast<double>(precioDeFila());
    } else {
      Precio = RealCampo(lineas, "Precio");
      if (factorFila != 0) FactorCambio = factorFila;
    }
    // The customer's tax class may have moved since the row was stored. A return keeps its
    // source's class (the document's), and so gives back what the row charged. Any other document
    // is a new one, whose tax follows the customer's class of today on the price the customer
    // was offered: its price, total and discount take the tax inside, or give it up, at the rate
    // the line was charged; a row stored without tax (an exempt customer's) held a price without
    // it, and is charged the product's rate now that the customer pays tax. A row that kept a tax
    // amount held net prices.
    const double tasaFila = RealCampo(lineas, "% Impuesto");
    const bool devolucion = venta_ != nullptr && venta_->TipoVenta() == DEV;
    if (!devolucion && tasaFila == 0) Impuesto = tasaProducto;
    const bool filaNeta = RealCampo(lineas, "Impuesto") != 0 || tasaFila == 0;
    long double modo = 1;
    if (!Opcion(oiExento) && filaNeta == PrecioIncluyeImpuesto())
      modo = filaNeta ? 1 + PorcImpuesto() / 100.0L : 1 / (1 + tasaFila / 100.0L);
    Precio = static_cast<double>(Precio * modo);
    if (status != QLatin1String("T")) CargarCostoDeFila(lineas, cantidadFila, detallado);
    RestaurarDescuentos(cantidadFila, RedondearDosDecimales(RealCampo(lineas, "Total") * modo),
                        RedondearDosDecimales(RealCampo(lineas, "Descuento") * modo), RealCampo(lineas, "Cantidad Devuelta"));
    if (venta_ != nullptr && venta_->TipoVenta() == DEV) {
      // A return gives back its share of what the stored line charged (in the customer's mode
      // now, when that moved); its tax figures are the stored line's while the mode stands.
      lineaDevuelta_ = devuelta;
      lineaDevuelta_->AlPrecio = venta_->DevueltaAlPrecio(static_cast<int>(CampoTabla(lineas, "Orden").asInteger()));
      descuentoCargado_.alPrecio = lineaDevuelta_->AlPrecio;
      // No more comes back than what the source has left to return.
      OpcionesItem |= oiLimitarCantidad;
      lineaDevuelta_->Figuras.Total = RedondearDosDecimales(devuelta.Figuras.Total * modo);
      lineaDevuelta_->Figuras.Descuento = RedondearDosDecimales(devuelta.Figuras.Descuento * modo);
      impuestosDeOrigen_ = modo == 1;
      if (impuestosDeOrigen_) {
        lineaOrigen_ = devuelta;
        lineaOrigen_->AlPrecio = lineaDevuelta_->AlPrecio;
        lineaOrigen_->Tecleado = venta_->TecleadoDe(static_cast<int>(CampoTabla(lineas, "Orden").asInteger()));
      }
    }
    const double vendido = Precio;
    if (BajoElCosto(Precio) || !PermiteNivel(NivelDePrecio(Precio).digitValue())) Precio = PrecioInicial();
    // A return's price may be typed again, never above what the line was sold at (nor above
    // what it shows, when the cost moved past it since).
    if (lineaDevuelta_) PrecioOrigen = std::max(vendido, Precio);
  }
  CargadoDeDocumento = !plantilla;
  bool mueve = true;
  if (venta_ && venta_->SinMovimiento(tipo)) mueve = false;
  FijarOpcion(oiMueveInventario, mueve);
  Recalcular();
  return true;
}

// The stored row's product, in the row's warehouse; false, said to the person, when the product
// cannot be loaded.
bool TInventarioItemVenta::AsignarCodigoDeFila(plat::Table &lineas, const QString &codigo, int depositoFila) {
  const std::uint32_t antes = OpcionesItem;
  OpcionesItem |= oiCambiarCodigo;
  try {
    if (depositoFila >= 1 && depositoFila <= 5) Deposito = depositoFila;
    AsignarCodigo(codigo);
  } catch (const std::exception &e) {
    OpcionesItem = (OpcionesItem & ~static_cast<std::uint32_t>(oiCambiarCodigo)) | (antes & oiCambiarCodigo);
    if (Interfaz)
      Interfaz->Avisar(ETarsel(QStringLiteral("Error al cargar el Producto '") + codigo +
                               QStringLiteral("', en la linea '") + TextoCampo(lineas, "Orden") +
                               QStringLiteral("' :") + QString::fromUtf8(e.what())));
    return false;
  }
  OpcionesItem = (OpcionesItem & ~static_cast<std::uint32_t>(oiCambiarCodigo)) | (antes & oiCambiarCodigo);
  return true;
}

// The serials of a stored row, which a return keeps as its source's to choose from; a "PVT" row
// stores none, and a serialised product's are asked for again.
void TInventarioItemVenta::CargarSerialesDeDocumento(plat::Table &lineas, const QString &tipo, double cantidadFila) {
  if (tipo != QLatin1String("PVT")) {
    CargarSerialesDeLinea(lineas, cantidadFila);
    if (venta_ && venta_->TipoVenta() == DEV) {
      SerialesOrigen = std::make_unique<TSerialesOrigen>();
      if (PartesSeriales) {
        for (const TParteSeriales &p : *PartesSeriales) SerialesOrigen->append({p.Texto, p.Seriales});
      } else if (Seriales) {
        for (const QString &s : *Seriales) SerialesOrigen->append({s, {}});
      }
    } else {
      SerialesOrigen.reset();
    }
  } else if (Opcion(oiSerializado) && !Compuesto) {
    if (!Seriales) Seriales = std::make_unique<QStringList>();
    CapturarSeriales(false);
  }
}

// The unit costs of a stored row, whose cost is the whole row's (of its retail units when sold
// by retail), at the document's exchange factor.
void TInventarioItemVenta::CargarCostoDeFila(plat::Table &lineas, double cantidadFila, double detallado) {
  const double costo = RealCampo(lineas, "Costo");
  if (cantidadFila != 0 && detallado != 0) CostoPromedio = static_cast<double>(static_cast<long double>(costo) * detallado / cantidadFila);
  else if (cantidadFila != 0) CostoPromedio = static_cast<double>(static_cast<long double>(costo) / cantidadFila);
  else CostoPromedio = costo;
  CostoActual = CostoPromedio;
  if (FactorCambio != 0) {
    CostoPromedio = static_cast<double>(static_cast<long double>(CostoPromedio) / FactorCambio);
    CostoActual = static_cast<double>(static_cast<long double>(CostoActual) / FactorCambio);
  }
}

void TInventarioItemVenta::RestaurarDescuentos(double cantidad, double total, double descuento, double devuelta) {
  // The stored "% Descuento" is the whole line's share and the stored discount may have been
  // typed: neither can be applied again as the product's. The product's own rules are kept when
  // they still give the stored total at the stored quantity; otherwise (a discount typed by
  // hand, or a product whose promotion or percentage changed since) the stored discount stands
  // as the line's manual one and nothing else is worked out again. It stands for the units
  // loaded: part of a line returned takes back its part of the discount, not all of it.
  // A return always gives back the stored discount in the share of its units: the product's
  // rules worked out again on each part could add up to a cent more than the line was paid.
  const double cargada = Cantidad;
  Cantidad = cantidad;
  DescuentoManual = 0;
  descuentoCargado_ = {};
  Recalcular();
  const bool devolucion = venta_ != nullptr && venta_->TipoVenta() == DEV;
  if (devolucion || RedondearDosDecimales(Total) != RedondearDosDecimales(total)) {
    CantidadEntregada = CantidadPagada = 1;
    PorcDescuentoProducto = 0;
    if (descuento > 0) descuentoCargado_ = {descuento, cantidad, devuelta, std::nullopt};
    DescuentoManual = descuento > 0 ? ParteDescuentoCargado(cargada) : 0;
  }
  Cantidad = cargada;
}

double TInventarioItemVenta::ParteDescuentoCargado(double cantidad) const {
  const DescuentoCargado &d = descuentoCargado_;
  if (d.cantidad <= 0) return d.monto;
  if (d.alPrecio) {
    // Typed again on a return: its share from the line's last unit back, past the units typed
    // again before, as the parts as loaded take theirs from the first on.
    TLineaDevuelta l;
    l.Cantidad = d.cantidad;
    l.Devuelta = d.devuelta;
    l.AlPrecio = d.alPrecio;
    l.Figuras.Descuento = d.monto;
    return l.ParteTecleada(cantidad).Descuento;
  }
  // Each part's cents are what the units returned so far leave of the whole, so that the parts
  // of one line returned in turn add up to its discount exactly: the same exact share as a part
  // of the stored line takes (a price typed again between parts), never one weighed in binary
  // that lands half a cent the other way (2.2775 x 2 = 4.555, 4.56, not 4.55).
  return ::ParteDevuelta(d.monto, d.devuelta, cantidad, d.cantidad);
}

void TInventarioItemVenta::CargarSerialesDeLinea(plat::Table &lineas, double cantidadFila) {
  const QString documento = TextoCampo(lineas, "Documento");
  const QString tipo = TextoCampo(lineas, "Tipo documento");
  const int orden = static_cast<int>(CampoTabla(lineas, "Orden").asInteger());
  QList<TParteSeriales> partes;
  bool hayPartes = false;
  RecorrerPrefijo(TablaTransaPartes, {documento, tipo, orden}, [&](plat::Table &p) {
    hayPartes = true;
    const QString linea = p.field(QStringLiteral("Linea")).asString();
    QStringList seriales;
    bool conFilas = false;
    RecorrerPrefijo(TablaTransaSerialesPartes, {documento, tipo, QString(), orden, linea.toInt()}, [&](plat::Table &s) {
      conFilas = true;
      if (StatusVigente(s.field(QStringLiteral("Status")).asString()))
        seriales << s.field(QStringLiteral("Serial")).asString();
    });
    if (!conFilas) return;
    const long double porUnidad = cantidadFila != 0 ? p.field(QStringLiteral("Cantidad")).asFloat() / cantidadFila : 0;
    TParteSeriales entrada;
    entrada.Texto = QStringList{linea, p.field(QStringLiteral("Id Producto")).asString(),
                                p.field(QString::fromUtf8("Descripción")).asString(),
                                QString::number(static_cast<double>(porUnidad), 'g', 15)}
                        .join(QLatin1Char('\t'));
    entrada.Seriales = seriales;
    partes.append(entrada);
  });
  if (hayPartes) {
    Compuesto = true;
    PartesSeriales = std::make_unique<QList<TParteSeriales>>(partes);
    FijarOpcion(oiSerializado, !partes.isEmpty());
    return;
  }
  QStringList seriales;
  bool conFilas = false;
  RecorrerPrefijo(TablaTransaSeriales, {documento, tipo, QString(), orden}, [&](plat::Table &s) {
    conFilas = true;
    if (StatusVigente(s.field(QStringLiteral("Status")).asString())) seriales << s.field(QStringLiteral("Serial")).asString();
  });
  if (conFilas) {
    FijarOpcion(oiSerializado, true);
    Seriales = std::make_unique<QStringList>(seriales);
  } else {
    FijarOpcion(oiSerializado, false);
    Seriales.reset();
  }
}

void TInventarioItemVenta::CargarDetallesDeLinea(plat::Table &lineas) {
  QStringList textos;
  RecorrerPrefijo(TablaLineas,
                {TextoCampo(lineas, "Documento"), TextoCampo(lineas, "Tipo documento"), CampoTabla(lineas, "Orden").asInteger()},
                [&](plat::Table &t) { textos << t.field(QStringLiteral("Texto")).asString(); });
  if (!textos.isEmpty()) {
    DetallesCargados = true;
    LineasDetalle = std::make_unique<QStringList>(textos);
  }
}
