#include "purchases/compras.h"

#include <QDir>
#include <algorithm>
#include <cmath>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/impuestos.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/pagos.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "core/base/fallas.h"
#include "documents/movimientos.h"
#include "platform/clock.h"
#include "platform/inifile.h"

namespace {

const char *const kCamposPrecio[4] = {"Precio máximo", "Precio oferta", "Precio mayor", "Precio mínimo"};
const char *const kCamposPrecioNuevo[4] = {"Precio máximo nuevo", "Precio oferta nuevo", "Precio mayor nuevo",
                                           "Precio mínimo nuevo"};

}  // namespace

static_assert(oiMueveInventarioCompra == kLineaMueveInventario);

TCompras::TCompras(QObject *owner) : TDocumentoMercancia(owner) {
  InventarioUpdate = iuCargar;
  Emision = Hora;
}

TCompras::~TCompras() {
  // The lines tell the document they go; let them go while it is whole.
  Lineas.Limpiar();
}

bool TCompras::AbrirTablas(const QString &carpeta) {
  auto abrir = [&](plat::Table *&t, const QString &nombre) { return AbrirTablaPropia(t, carpeta, nombre); };
  carpeta_ = carpeta;
  if (!abrir(TablaContador, QStringLiteral("TBCONTAD")) || !abrir(TablaProveedor, QStringLiteral("TBPROVEE")) ||
      !abrir(TablaInventario, QStringLiteral("TBINVENT")) || !abrir(TablaMoneda, QStringLiteral("TBMONEDA")) ||
      !abrir(TablaSeriales, QStringLiteral("TBSERIAL")) || !abrir(TablaTransaSeriales, QStringLiteral("TRSERIAL")) ||
      !abrir(TablaTransa, NombreTablaTransa()) || !abrir(TablaItems, NombreTablaItems()) ||
      !AbrirTablasDocumento(carpeta))
    return false;
  const QString ultimo = LeerControl(carpeta);
  UltimoProveedor = ultimo.section(QLatin1Char(','), 2, 2);
  bool ok = false;
  const int copias = plat::IniFile::Read(QDir(carpeta).filePath(QStringLiteral("control.ini")),
                                         QStringLiteral("Configuración"), ClaveCopias())
                         .toInt(&ok);
  Copias = ok ? copias : 1;
  return true;
}

bool TCompras::SinMovimientoCompra(const QString &tipo) const { return TipoSinMovimiento(tipo); }

// ---- Provider -------------------------------------------------------------------------------

void TCompras::AsignarProveedor(const QString &codigo) {
  const QString c = codigo.trimmed();
  if (c.isEmpty()) throw EAbort();
  if (!BuscarClavePrimaria(TablaProveedor, {c})) throw ETarsel(TextoMensaje(1035), 1035);
  if (c == IDProveedor) {
    LeerSaldosProveedor();
    return;
  }
  if (!IDProveedor.isEmpty()) {
    NuevoDocumento();
    if (!BuscarClavePrimaria(TablaProveedor, {c})) throw ETarsel(TextoMensaje(1035), 1035);
  }
  plat::Table &t = *TablaProveedor;
  IDProveedor = c;
  LeerIdentificacion(t).Repartir(NombreProveedor, RifProveedor, NitProveedor, DireccionProveedor, TelefonoProveedor);
  MaximosDiasDeCredito = static_cast<int>(CampoTabla(t, "Días de crédito").asInteger());
  LeerSaldosProveedor();
}

void TCompras::LeerSaldosProveedor() {
  plat::Table &t = *TablaProveedor;
  Debitos = RealCampo(t, "Débitos");
  Creditos = RealCampo(t, "Créditos");
  ProveedorExtranjero = TextoCampo(t, "Denominación fiscal") == QLatin1String("ET");
  PorcRetencion = static_cast<double>(static_cast<long double>(RealCampo(t, "% Retención")) * 0.01L);
  AplicarRetencion = PorcRetencion > 0;
  itemsChanged_ = true;
}

// ---- Header ---------------------------------------------------------------------------------

void TCompras::AsignarDiasDeVencimiento(int dias) {
  if (dias >= 0) diasVencimiento_ = dias;
}

void TCompras::AsignarFechaVencimiento(const QDateTime &fecha) {
  if (fecha.date() > Emision.date()) {
    diasVencimiento_ = static_cast<int>(Emision.date().daysTo(fecha.date()));
    Vence = fecha;
  } else {
    diasVencimiento_ = static_cast<int>(std::max<qint64>(0, Emision.date().daysTo(Vence.date())));
  }
}

// ---- Lines ----------------------------------------------------------------------------------

std::unique_ptr<TInventarioItemCompra> TCompras::CrearItem() {
  auto l = std::make_unique<TInventarioItemCompra>(this, this);
  l->TablaInventario = TablaInventario;
  l->TablaMoneda = TablaMoneda;
  l->TablaSeriales = TablaSeriales;
  l->TablaTransaSeriales = TablaTransaSeriales;
  l->Interfaz = Interfaz;
  l->Deposito = Deposito;
  return l;
}

TInventarioItemCompra &TCompras::AgregarLinea() {
  itemsChanged_ = true;
  return Lineas.Agregar(CrearItem());
}

void TCompras::EliminarItem(int indice) {
  Lineas.Quitar(indice);
  itemsChanged_ = true;
}

TItemsDocumento TCompras::Items() const {
  TItemsDocumento r;
  Lineas.ParaCada([&](const TInventarioItemCompra &l) { r.append(const_cast<TInventarioItemCompra *>(&l)); });
  return r;
}

// ---- Totals ---------------------------------------------------------------------------------

void TCompras::Sumar() {
  long double total = 0;
  std::optional<TFigurasDevueltas> partes;
  if (OrigenDevuelto.Cargado) partes = TFigurasDevueltas{};
  for (int i = 0; i < Lineas.size(); ++i) {
    if (!Lineas[i].Validar()) continue;
    total += Lineas[i].Total;
    if (!partes) continue;
    if (const std::optional<TFigurasDevueltas> p = Lineas[i].ParteDevuelta()) *partes += *p;
    else partes.reset();
  }
  partesLineas_ = partes;
  // The lines' net and fiscal tax by rate, as every document sums them; the lines without fiscal
  // credit are those under rate 0.
  CalcularTotales();
  long double base = 0, sinCredito = 0;
  for (const TImpuestoTasa &t : DesgloseImpuesto) (t.Tasa == 0 ? sinCredito : base) += t.Base;
  // Each line's total is whole cents: so are their sums.
  sumaTotal_ = RedondearDosDecimales(total);
  sumaBase_ = static_cast<double>(base);
  sumaFiscal_ = TDocumento::Impuesto;
  MontoSinCreditoFiscal = RedondearDosDecimales(sinCredito);
  impuestoDado_.reset();
  if (AplicarRetencion && !RetencionAceptada())
    RetencionPago = RedondearDosDecimales(total * static_cast<long double>(PorcRetencion));
}

double TCompras::TotalItems() {
  if (itemsChanged_) {
    Sumar();
    itemsChanged_ = false;
  }
  return sumaTotal_;
}

TDesgloseFormato1 TCompras::Totales(double descuento, double flete) {
  using LD = long double;
  const LD items = TotalItems();
  const LD d = RedondearDosDecimales(descuento), f = RedondearDosDecimales(flete);
  const double factura = RedondearDosDecimales(items - d + f);
  // The payment dialog's rule: the part without fiscal credit is discounted like the rest and
  // takes none of the freight; the base is rounded, and the part without credit is what is left
  // of the invoice, so that the two are the invoice to the cent.
  const LD resto = items != 0 ? (items - d) / items : 1.0L;
  const double base = RedondearDosDecimales(items * resto + f - resto * MontoSinCreditoFiscal);
  // The taxed lines' own rate, exact: a single rate rounded to two decimals is whole bolívares
  // off when the lines carry different rates.
  const LD tasa = sumaBase_ != 0 ? static_cast<LD>(sumaFiscal_) / sumaBase_ : 0.0L;
  TDesgloseFormato1 t{};
  t.TotalItems = static_cast<double>(items);
  t.Descuento = static_cast<double>(d);
  t.Flete = static_cast<double>(f);
  t.TotalNeto = base;
  t.MontoSinCreditoFiscal = RedondearDosDecimales(static_cast<LD>(factura) - base);
  t.Impuesto = RedondearDosDecimales(base * tasa);
  // A return gives back its share of the source's tax, and of its base when the source booked one
  // (a delivery note books none); one that typed its own discount or freight, that share less
  // what it waived, so that the same returns give back the same in any order.
  if (partesLineas_) {
    const TFigurasDocumento p = OrigenDevuelto.Parte(*partesLineas_);
    TFigurasDocumento renuncia;
    if (p.Descuento != t.Descuento || p.Flete != t.Flete)
      renuncia = Renuncia(p.Descuento != t.Descuento ? std::optional(t.Descuento) : std::nullopt,
                          p.Flete != t.Flete ? std::optional(t.Flete) : std::nullopt);
    // Its base is its share of the source's, as its tax is, and what has no fiscal credit the
    // rest of its invoice: of a source whose goods are all taxed, all of its invoice is base.
    if (OrigenDevuelto.Lineas.Base != 0 || OrigenDevuelto.Lineas.Fiscal != 0) {
      const TFigurasDevueltas &l = OrigenDevuelto.Lineas;
      t.TotalNeto = l.Total == l.Base ? factura : OrigenDevuelto.BaseDevuelta(*partesLineas_, factura, renuncia);
      t.MontoSinCreditoFiscal = RedondearDosDecimales(static_cast<LD>(factura) - t.TotalNeto);
    }
    t.Impuesto = OrigenDevuelto.ImpuestoConLaBase(*partesLineas_, renuncia);
  }
  t.Reservado = static_cast<double>(tasa * 100);
  t.TotalOperacion = RedondearDosDecimales(static_cast<LD>(factura) + t.Impuesto);
  return t;
}

TFigurasDocumento TCompras::Renuncia(std::optional<double> descuento, std::optional<double> flete) {
  QList<TLineaRenunciada> lineas;
  for (int i = 0; i < Lineas.size(); ++i) {
    TInventarioItemCompra &l = Lineas[i];
    // A purchase's return gives its lines back at the cost they came in with.
    if (l.Validar() && l.LineaDevuelta() != nullptr) lineas.append({l.LineaDevuelta(), l.Cantidad, l.Total, true});
  }
  return OrigenDevuelto.Renuncia(lineas, descuento, flete);
}

std::optional<TFigurasDocumento> TCompras::ParteOrigen() {
  TotalItems();
  if (!partesLineas_) return std::nullopt;
  return OrigenDevuelto.Parte(*partesLineas_);
}

TDesgloseFormato1 TCompras::Totales() {
  TDesgloseFormato1 t = Totales(Descuento, Flete);
  if (impuestoDado_) {
    t.TotalOperacion = RedondearDosDecimales(static_cast<long double>(t.TotalOperacion) - t.Impuesto + *impuestoDado_);
    t.Impuesto = *impuestoDado_;
  }
  return t;
}

double TCompras::TotalFactura() {
  const TDesgloseFormato1 t = Totales();
  return RedondearDosDecimales(static_cast<long double>(t.TotalNeto) + t.MontoSinCreditoFiscal);
}

double TCompras::Impuesto() { return Totales().Impuesto; }

void TCompras::AsignarImpuesto(double impuesto) {
  TotalItems();
  impuestoDado_ = RedondearDosDecimales(impuesto);
}

double TCompras::TotalOperacion() { return Totales().TotalOperacion; }

double TCompras::BaseImponible() { return Totales().TotalNeto; }

double TCompras::ImpuestoFiscal() { return Impuesto(); }

double TCompras::TotalCosto() {
  long double suma = 0;
  for (int i = 0; i < Lineas.size(); ++i)
    if (Lineas[i].Validar()) suma += Lineas[i].CostoTotal();
  return RedondearDosDecimales(suma);
}

double TCompras::PorcImpuesto() {
  const TDesgloseFormato1 t = Totales();
  const long double factura = static_cast<long double>(t.TotalNeto) + t.MontoSinCreditoFiscal;
  if (factura == 0) return 0;
  return RedondearDosDecimales(TasaDeTotal(t.TotalOperacion, factura));
}

double TCompras::PorcImpuestoABaseImponible() {
  TotalItems();
  return RedondearDosDecimales(TasaDeImpuesto(sumaFiscal_, sumaBase_));
}

double TCompras::Retencion() {
  if (!RetencionEnPago()) return 0;
  TotalItems();
  // A 0 accepted in the dialog is no retention, not one still to be worked out from the rate.
  if (RetencionAceptada() || RetencionPago > 0 || !AplicarRetencion) return RetencionPago;
  return RedondearDosDecimales(static_cast<long double>(TotalFactura()) * PorcRetencion);
}

QList<TImporteLinea> TCompras::Importes() const {
  QList<TImporteLinea> r;
  for (int i = 0; i < Lineas.size(); ++i) {
    auto &l = const_cast<TInventarioItemCompra &>(Lineas[i]);
    if (!l.Validar()) continue;
    // The fiscal tax: an exempt line, or one whose tax comes to nothing, is without fiscal
    // credit, under rate 0.
    const double impuesto = l.MontoImpuesto();
    r.append({l.TotalSinImpuesto(), impuesto, impuesto != 0 ? l.PorcImpuesto() : 0});
  }
  return r;
}

// ---- Validation and clearing ----------------------------------------------------------------

void TCompras::Validar() {
  if (IDProveedor.trimmed().isEmpty() || Lineas.isEmpty()) throw ETarsel(TextoMensaje(1035), 1035);
  if (Lineas.size() == 1 && !Lineas[0].Validar()) throw ETarsel(TextoMensaje(1104), 1104);
  itemsChanged_ = true;
  if (!(TotalOperacion() > 0)) throw ETarsel(TextoMensaje(1128), 1128);
}

bool TCompras::NuevoDocumento() {
  const TEstadoTransaccion anterior = Estado;
  Estado = etNuevo;
  try {
    Nota.clear();
    IDProveedor.clear();
    NombreProveedor.clear();
    RifProveedor.clear();
    NitProveedor.clear();
    OrdenCompra.clear();
    DireccionProveedor.clear();
    TelefonoProveedor.clear();
    MaximosDiasDeCredito = 0;
    if (anterior != etCargando) {
      Reabierto = false;
      Pendiente = false;
      NumeroCargado.clear();
      TipoCargado = UKN;
      DocumentoDeCarga.clear();
      TipoDocumentoDeCarga = UKN;
      IDProveedorDeCarga.clear();
      LiberarBloqueo();
    }
    DocumentoCargado = false;
    DocumentosOrigen.clear();
    Descuento = Flete = 0;
    TotalFacturaRegistrada = TotalImpuestoRegistrado = TotalOperacionRegistrado = 0;
    TotalSinDerechoACreditoRegistrado = TotalBaseImponibleRegistrada = TotalImpuestoImponibleRegistrado = 0;
    Numero.clear();
    NumeroAsignado.clear();
    DocumentoCancelado.clear();
    TipoDocumentoCancelado.clear();
    Efectivo = Cheque = Tarjeta = Credito = Concedido = 0;
    DiasCreditoPago = 0;
    impuestoDado_.reset();
    OlvidarRetencion();
    NumeroCheque.clear();
    Emision = plat::Now();
    diasVencimiento_ = 0;
    Vence = Emision;
    Lineas.Limpiar();
    itemsChanged_ = true;
  } catch (const std::exception &) {
    return false;
  }
  if (anterior == etCargando) Estado = etCargando;
  return true;
}

// ---- The save -------------------------------------------------------------------------------

bool TCompras::Registrar() {
  // Saved or not, the document is at rest again; what stopped the save goes on as it was raised.
  struct TFin {
    TCompras &c;
    ~TFin() { c.Estado = etInactivo; }
  } fin{*this};
  Validar();
  // A refused save, in the dialog or under the lock, leaves nothing of what that F9 agreed.
  TIntentoRegistro intento(*this);
  if (!Pendiente && !ConfirmarRegistro()) return false;
  Estado = etGrabando;
  GrabarDocumento();
  UltimoProveedor = IDProveedor;
  return intento.Terminar(true);
}

std::function<void()> TCompras::Restauracion() {
  return [this, comun = TDocumentoMercancia::Restauracion(), efectivo = Efectivo, cheque = Cheque, tarjeta = Tarjeta,
          credito = Credito, retencion = RetencionPago, concedido = Concedido, descuento = Descuento, prorrateo = FactorProrrateo,
          factura = TotalFacturaRegistrada, impuesto = TotalImpuestoRegistrado, operacion = TotalOperacionRegistrado,
          sinCredito = TotalSinDerechoACreditoRegistrado, base = TotalBaseImponibleRegistrada,
          impuestoBase = TotalImpuestoImponibleRegistrado, numeroCheque = NumeroCheque, diasPago = DiasCreditoPago,
          impuestoDado = impuestoDado_] {
    comun();
    Efectivo = efectivo;
    Cheque = cheque;
    Tarjeta = tarjeta;
    Credito = credito;
    RetencionPago = retencion;
    Concedido = concedido;
    Descuento = descuento;
    FactorProrrateo = prorrateo;
    TotalFacturaRegistrada = factura;
    TotalImpuestoRegistrado = impuesto;
    TotalOperacionRegistrado = operacion;
    TotalSinDerechoACreditoRegistrado = sinCredito;
    TotalBaseImponibleRegistrada = base;
    TotalImpuestoImponibleRegistrado = impuestoBase;
    NumeroCheque = numeroCheque;
    DiasCreditoPago = diasPago;
    impuestoDado_ = impuestoDado;
  };
}

QList<plat::Table *> TCompras::TablasGrabacion() const {
  QList<plat::Table *> r{TablaTransa, TablaItems, TablaTransaSeriales, TablaSeriales, TablaInventario};
  for (plat::Table *t : {TablaOrigen, TablaItemsOrigen})
    if (t != nullptr && !r.contains(t)) r.append(t);
  return r;
}

bool TCompras::GrabarEncabezado() {
  // The reopened document's own lock gives way to the save that replaces its row.
  LiberarBloqueo();
  return TDocumentoMercancia::GrabarEncabezado();
}

bool TCompras::VerificarCantidadesOrigen() {
  if (TablaItemsOrigen == nullptr) return true;
  const bool devolucion = InventarioUpdate == iuDescargar;
  const QString proveedor = IDProveedorDeCarga.isEmpty() ? IDProveedor : IDProveedorDeCarga;
  const QString propio = NombreTransaccion(TipoDocumento());
  for (int i = 0; i < Lineas.size(); ++i) {
    TInventarioItemCompra &l = Lineas[i];
    if (!l.CargadoDeDocumento || l.DocumentoOrigen.isEmpty() || l.TipoDocumentoOrigen == propio) continue;
    // What another station returned or invoiced since the line was loaded counts.
    if (!BuscarClavePrimaria(TablaItemsOrigen, {l.DocumentoOrigen, l.TipoDocumentoOrigen, proveedor, l.OrdenOrigen}))
      continue;
    plat::Table &t = *TablaItemsOrigen;
    const QString status = TextoCampo(t, "Status");
    if (devolucion) {
      const long double queda = static_cast<long double>(RealCampo(t, "Cantidad")) - RealCampo(t, "Cantidad devuelta");
      if (!(status.startsWith(QLatin1Char('R')) || status.startsWith(QLatin1Char('P'))) || !CantidadAlcanza(queda, l.Cantidad))
        return false;
    } else if (!status.startsWith(QLatin1Char('P'))) {
      return false;
    }
  }
  return true;
}

TDocumentoMercancia::TEncabezadoMercancia TCompras::Encabezado() {
  TEncabezadoMercancia e;
  e.Rif = RifProveedor;
  e.Nit = NitProveedor;
  e.Direccion = DireccionProveedor;
  e.Telefono = TelefonoProveedor;
  e.TotalItems = TotalItems();
  e.Descuento = Descuento;
  // The totals as the person accepted them in the registration dialog.
  e.TotalFactura = TotalFacturaRegistrada;
  e.Impuesto = TotalImpuestoRegistrado;
  e.TotalOperacion = TotalOperacionRegistrado;
  e.ClaseFiscal = ProveedorExtranjero ? QStringLiteral("ET") : QStringLiteral("NA");
  e.BaseImponible = TotalBaseImponibleRegistrada;
  e.ImpuestoFiscal = TotalImpuestoImponibleRegistrado;
  // The parts of the payment at rest, whole cents (they add up to the total to the cent).
  e.Contado = RedondearDosDecimales(static_cast<long double>(Contado()) + Concedido);
  e.Credito = RedondearDosDecimales(Credito);
  e.Retencion = Retencion();
  e.Efectivo = RedondearDosDecimales(Efectivo);
  e.Cheque = RedondearDosDecimales(Cheque);
  e.Costo = TotalCosto();
  e.PorcImpuesto = PorcImpuesto();
  return e;
}

void TCompras::EscribirEncabezado(plat::Table &t) {
  EscribirEncabezadoComercial(t, Encabezado());
  CampoTabla(t, "Proveedor").setString(IDProveedor);
  CampoTabla(t, "Nombre Proveedor").setString(NombreProveedor);
  CampoTabla(t, "Sin Derecho a Crédito").setFloat(TotalSinDerechoACreditoRegistrado);
  CampoTabla(t, "Cheque Número").setString(NumeroCheque);
}

bool TCompras::GrabarItems() {
  plat::Table &t = *TablaItems;
  if (Reabierto && !BorrarFilasReabiertas(t)) return false;
  const QString tipo = NombreTransaccion(TipoDocumento());
  for (int i = 0; i < Lineas.size(); ++i) {
    TInventarioItemCompra &l = Lineas[i];
    // The grid's blank row waiting for a product is no line of the document.
    if (l.Codigo.isEmpty()) continue;
    if (!AgregarRegistro(t)) return false;
    auto s = [&](const char *c, const QString &v) { CampoTabla(t, c).setString(v); };
    auto f = [&](const char *c, double v) { CampoTabla(t, c).setFloat(v); };
    s("Documento", Numero);
    s("Tipo documento", tipo);
    s("Proveedor", IDProveedor);
    CampoTabla(t, "Orden").setInteger(i + 1);
    CampoTabla(t, "Fecha").setDate(Emision.date());
    CampoTabla(t, "Hora").setTime(Hora.time());
    s("Id Producto", l.Codigo);
    s("Id Categoría", l.Categoria);
    s("Referencia", l.Referencia);
    CampoTabla(t, "Depósito").setInteger(l.Deposito);
    // The pending tables spell the location with its accent.
    t.field(t.fieldIndex(QStringLiteral("Ubicacion")) >= 0 ? QStringLiteral("Ubicacion") : QStringLiteral("Ubicación"))
        .setString(l.UbicacionActual());
    s("Descripción", l.Descripcion);
    s("Marca", l.Marca);
    s("Unidad", l.Unidad);
    f("Costo", l.Precio);
    f("Cantidad", l.Cantidad);
    f("Cantidad detallado", 0);
    f("Cantidad devuelta", 0);
    f("Total", l.Total);
    // The line's tax at rest is whole cents; the document's is worked out from the exact ones.
    f("Impuesto", RedondearDosDecimales(l.ImpuestoLinea));
    f("% Impuesto", l.PorcImpuesto());
    if (AfectaLibroFiscal) {
      s("Tipo impuesto", QStringLiteral("CN"));
      // A returned line gives back its share of the base and tax its stored line booked.
      std::optional<TFigurasDevueltas> parte = l.ParteDevuelta();
      if (parte && l.LineaDevuelta()->Figuras.Base == 0 && l.LineaDevuelta()->Figuras.Fiscal == 0) parte.reset();
      f("Base imponible", parte ? parte->Base : l.BaseImponible());
      f("Impuesto fiscal", parte ? parte->Fiscal : RedondearDosDecimales(l.MontoImpuesto()));
    } else {
      f("Base imponible", 0);
      f("Impuesto fiscal", 0);
    }
    f("Factor cambio", l.FactorCambio);
    f("Costo Anterior", l.CostoTotal());
    f("Ajuste precio", FactorProrrateo);
    f("Ajuste impuesto", FactorProrrateo);
    s("Carga de documento", l.DocumentoOrigen);
    s("Carga de tipo documento", l.TipoDocumentoOrigen);
    CampoTabla(t, "Carga de orden").setInteger(l.OrdenOrigen);
    s("Status", Status());
    for (int p = 0; p < 4; ++p) f(kCamposPrecioNuevo[p], l.PrecioNuevo(p));
    MarcarAuditoria(t);
    if (!GrabarRegistro(t)) return false;
  }
  return true;
}

void TCompras::MoverExistencia(plat::Table &t, TInventarioItem &linea, const TMovimientoProducto &m) {
  auto &l = static_cast<TInventarioItemCompra &>(linea);
  // The record was re-read under its lock: this stock is the one every other station has left,
  // and the average takes it on both sides of the division.
  l.ExistenciaAnterior = RealCampo(t, "Cantidad");
  if (InventarioUpdate == iuCargar || InventarioUpdate == iuDescargar) {
    TDocumentoMercancia::MoverExistencia(t, l, m);
    return;
  }
  // A count sets the stock to what was counted.
  CampoTabla(t, "Cantidad").setFloat(m.Cantidad);
  t.field(QStringLiteral("Existencia Deposito %1").arg(l.Deposito)).setFloat(m.Cantidad);
}

QStringList TCompras::CamposMovimiento() const {
  QStringList campos = TDocumentoMercancia::CamposMovimiento();
  campos << QStringLiteral("Costo promedio") << QStringLiteral("Costo actual") << QStringLiteral("Costo anterior");
  for (const char *c : kCamposPrecio) campos << QString::fromUtf8(c);
  return campos;
}

void TCompras::ActualizarCosto(plat::Table &t, TInventarioItem &linea) {
  auto &l = static_cast<TInventarioItemCompra &>(linea);
  l.CostoPromedioAnterior = RealCampo(t, "Costo promedio");
  l.CostoAnteriorPrevio = RealCampo(t, "Costo anterior");
  // Goods going back to the provider leave at the cost they came in with: the product's costs
  // and prices stay.
  if (InventarioUpdate == iuDescargar) return;
  const long double existencia = l.ExistenciaAnterior;
  const long double q = l.Cantidad;
  const long double factor = l.FactorCambio != 0 ? l.FactorCambio : 1;
  const long double p = l.Precio;
  const long double actual = p * FactorProrrateo / factor;
  long double promedio = actual;
  if (existencia > 0)
    promedio = (std::fabs(existencia) * l.CostoPromedioAnterior + (p / factor) * q) / (std::fabs(existencia) + q);
  CampoTabla(t, "Costo promedio").setFloat(static_cast<double>(promedio));
  CampoTabla(t, "Costo actual").setFloat(static_cast<double>(actual));
  CampoTabla(t, "Costo anterior").setFloat(l.CostoActual);
  for (int k = 0; k < 4; ++k) CampoTabla(t, kCamposPrecio[k]).setFloat(l.PrecioNuevoProducto(k));
}

void TCompras::Imprimir() {
  if (!Pendiente && Impresora) Impresora(DatosImpresion(false));
}

TImpresionCompra TCompras::DatosImpresion(bool reimpresion) const {
  TImpresionCompra d;
  d.TipoImpresion = TipoImpresion;
  d.IdFormato = IdFormato;
  d.Copias = reimpresion ? 1 : Copias;
  d.Preliminar = VisualizarImpresion;
  d.Reimpresion = reimpresion;
  if (reimpresion) {
    d.Documento = UltimoDocumento;
    d.TipoDocumento = NombreTransaccion(UltimoTipo);
    d.Proveedor = UltimoProveedor;
  } else {
    d.Documento = Numero;
    d.TipoDocumento = NombreTransaccion(TipoDocumento());
    d.Proveedor = IDProveedor;
  }
  if (const int mensaje = MensajeTitulo())
    d.Titulo = TextoMensajeFmt(mensaje, {d.Documento, reimpresion ? QString() : NombreProveedor});
  return d;
}

bool TCompras::Reimprimir() {
  if (!PermiteReimprimirDocumento() || !Impresora) return false;
  return Impresora(DatosImpresion(true));
}

// ---- The payment ----------------------------------------------------------------------------

TFormaPago TCompras::FormaPagoActual() const {
  TFormaPago f;
  f.Efectivo = Efectivo;
  f.Cheque = Cheque;
  f.Tarjeta = Tarjeta;
  f.NumeroCheque = NumeroCheque;
  f.Credito = Credito;
  f.DiasCredito = DiasCreditoPago;
  f.Retencion = RetencionPago;
  f.DescuentoProntoPago = Concedido;
  return f;
}

TDesgloseOperacion TCompras::Desglose() {
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Formato = 1;
  d.Emision = Emision;
  d.Nota = Nota;
  d.F1 = Totales();
  d.Totales = CalculoTotales();
  return d;
}

std::function<TDesgloseFormato1(double, double)> TCompras::CalculoTotales() {
  return [this](double descuento, double flete) { return Totales(descuento, flete); };
}

TDesgloseFormato1 TCompras::TotalesAcordados(const TDesgloseFormato1 &b) {
  using LD = long double;
  const TDesgloseFormato1 propio = Totales(b.Descuento, b.Flete);
  const LD factura = static_cast<LD>(propio.TotalNeto) + propio.MontoSinCreditoFiscal;
  TDesgloseFormato1 t = propio;
  t.TotalNeto = RedondearDosDecimales(b.TotalNeto);
  t.MontoSinCreditoFiscal = RedondearDosDecimales(factura - t.TotalNeto);
  t.Impuesto = RedondearDosDecimales(b.Impuesto);
  t.TotalOperacion = RedondearDosDecimales(factura + t.Impuesto);
  // A figure that is not a number fails every comparison: such a breakdown is refused too.
  const bool cuadra = RedondearDosDecimales(b.TotalItems) == propio.TotalItems && t.TotalNeto >= 0 &&
                      t.MontoSinCreditoFiscal >= 0 && t.Impuesto >= 0 &&
                      RedondearDosDecimales(static_cast<LD>(b.TotalNeto) + b.MontoSinCreditoFiscal) ==
                          RedondearDosDecimales(factura) &&
                      RedondearDosDecimales(b.TotalOperacion) == t.TotalOperacion;
  if (!cuadra) throw ETarsel(TextoMensaje(1024), 1024);
  return t;
}

void TCompras::AceptarFormaPago(const TFormaPago &dado, const TDesgloseOperacion &desglose) {
  // Taken once to the cent here, so that everything written from it holds the same figures.
  const TFormaPago pago = PagoEnCentavos(dado);
  const TDesgloseFormato1 t = TotalesAcordados(desglose.F1);
  // What is paid is the agreed total to the cent (the cash already less its change): a payment
  // that is not is refused, never moved to agree, and a payment of nothing covers no total. Only
  // a document that moves no money (a return of a delivery note, which was never paid) pays
  // nothing.
  const long double partes = static_cast<long double>(pago.Efectivo) + pago.Cheque + pago.Tarjeta + pago.Credito +
                             (RetencionEnPago() ? pago.Retencion : 0) + pago.DescuentoProntoPago;
  if (!SinCobro() && !PagoCuadra(partes, 0, t.TotalOperacion)) throw ETarsel(TextoMensaje(1024), 1024);
  Efectivo = pago.Efectivo;
  Cheque = pago.Cheque;
  Tarjeta = pago.Tarjeta;
  NumeroCheque = pago.NumeroCheque;
  Credito = pago.Credito;
  DiasCreditoPago = pago.DiasCredito;
  if (RetencionEnPago()) AceptarRetencion(pago.Retencion);
  Concedido = RedondearDosDecimales(pago.DescuentoProntoPago);
  Descuento = t.Descuento;
  Flete = t.Flete;
  if (desglose.Emision.isValid()) Emision = desglose.Emision;
  Nota = desglose.Nota;
  TomarTotalesRegistrados(t);
  const double items = TotalItems();
  FactorProrrateo = items != 0 ? static_cast<double>(static_cast<long double>(TotalFactura()) / items) : 1.0;
}

void TCompras::TomarTotalesRegistrados(const TDesgloseFormato1 &t) {
  // A tax the provider's invoice gave stays the document's own until its lines change.
  if (t.Impuesto != Totales(t.Descuento, t.Flete).Impuesto) impuestoDado_ = t.Impuesto;
  else impuestoDado_.reset();
  TotalBaseImponibleRegistrada = t.TotalNeto;
  TotalSinDerechoACreditoRegistrado = t.MontoSinCreditoFiscal;
  TotalFacturaRegistrada = RedondearDosDecimales(static_cast<long double>(t.TotalNeto) + t.MontoSinCreditoFiscal);
  TotalImpuestoRegistrado = TotalImpuestoImponibleRegistrado = t.Impuesto;
  TotalOperacionRegistrado = t.TotalOperacion;
}

// ---- Loading --------------------------------------------------------------------------------

void TCompras::LiberarBloqueo() {
  if (!bloqueo_) return;
  try {
    bloqueo_->close();
  } catch (const std::exception &) {
    // Closing frees the lock whatever else it reports.
  }
  bloqueo_.reset();
}

void TCompras::TablasDeCarga(TTransacciones tipo) {
  const bool temporal = tipo == ODC || tipo == NEC;
  const QString encabezados = temporal ? QStringLiteral("TRTCMPS") : QStringLiteral("TRCMPS");
  const QString lineas = temporal ? QStringLiteral("TRTICMPS") : QStringLiteral("TRICMPS");
  plat::Table *e = NombreTablaTransa() == encabezados ? TablaTransa : TablaOrigen;
  plat::Table *l = NombreTablaItems() == lineas ? TablaItems : TablaItemsOrigen;
  if (e != nullptr && e->tableName() != encabezados) e = nullptr;
  if (l != nullptr && l->tableName() != lineas) l = nullptr;
  if (!AbrirTablaPropia(e, carpeta_, encabezados)) throw ETarsel(TextoMensajeFmt(1102, {encabezados}), 1102);
  if (!AbrirTablaPropia(l, carpeta_, lineas)) throw ETarsel(TextoMensajeFmt(1102, {lineas}), 1102);
  TablaOrigen = e;
  TablaItemsOrigen = l;
}

bool TCompras::TomaLinea(const QString &status, TTransacciones tipo) const {
  if (tipo == TipoDocumento()) return true;
  return status.startsWith(tipo == FCM ? QLatin1Char('R') : QLatin1Char('P'));
}

bool TCompras::CargarDocumento() {
  return DiciendoServidorPerdido([this] { return CargarDocumentoDeCarga(); });
}

bool TCompras::CargarDocumentoDeCarga() {
  struct TFinCarga {
    TCompras &c;
    ~TFinCarga() { c.Estado = etInactivo; }
  } fin{*this};
  Estado = etCargando;
  TablasDeCarga(TipoDocumentoDeCarga);
  const QString tipo = NombreTransaccion(TipoDocumentoDeCarga);
  const QString numero = DocumentoDeCarga, proveedor = IDProveedorDeCarga;
  const QVariantList clave{numero, tipo, proveedor};
  plat::Table &e = *TablaOrigen;
  if (!BuscarClavePrimaria(&e, clave)) {
    Avisar(1027);
    return false;
  }
  try {
    ComprobarOrigen(e, clave);
  } catch (const ETarsel &x) {
    if (TInterfazItem *i = InterfazDocumento()) i->Avisar(x);
    return false;
  }
  BuscarClavePrimaria(&e, clave);
  if (VerificaOrigen()) {
    if (TextoCampo(e, "Status").startsWith(QLatin1Char('A'))) {
      Avisar(1155);
    } else {
      long double suma = 0;
      int filas = 0;
      RecorrerPrefijo(TablaItemsOrigen, clave, [&](plat::Table &t) {
        suma += RealCampo(t, "Total");
        ++filas;
      });
      if (filas == 0) {
        Avisar(1154);
      } else if (RedondearDosDecimales(suma) != RedondearDosDecimales(RealCampo(e, "Total Items"))) {
        Avisar(1153, {tipo + QLatin1Char(',') + numero + QLatin1Char(',') + proveedor, QString()});
        return false;
      }
    }
  }
  const QString numeroAntes = Numero;
  const bool reabiertoAntes = Reabierto;
  const bool propio = TipoDocumentoDeCarga == TipoDocumento();
  if (propio) {
    // The pending document stays locked for the other stations until it is saved or left.
    auto bloqueo = std::make_unique<plat::Table>(e.folder(), e.tableName());
    bool tomado = false;
    try {
      bloqueo->open();
      tomado = bloqueo->findKey(clave) && EditarRegistro(*bloqueo);
    } catch (const std::exception &) {
      tomado = false;
    }
    if (!tomado) {
      Avisar(1037);
      return false;
    }
    LiberarBloqueo();
    bloqueo_ = std::move(bloqueo);
  }
  BuscarClavePrimaria(&e, clave);
  const QString codigo = TextoCampo(e, "Proveedor");
  const TIdentificacion escrita = LeerIdentificacion(e, "Nombre Proveedor");
  if (!IDProveedor.isEmpty()) NuevoDocumento();
  if (propio) {
    Reabrir(numero, TipoDocumentoDeCarga);
    Numero = numero;
  }
  AsignarProveedor(codigo);
  escrita.Repartir(NombreProveedor, RifProveedor, NitProveedor, DireccionProveedor, TelefonoProveedor);
  if (BuscarClavePrimaria(&e, clave)) TomarEncabezado(e);
  if (!propio) AgregarOrigen(numero, TipoDocumentoDeCarga);
  int cargadas = 0;
  QList<int> ordenes;
  RecorrerPrefijo(TablaItemsOrigen, clave, [&](plat::Table &t) {
    if (TomaLinea(TextoCampo(t, "Status"), TipoDocumentoDeCarga)) ordenes << static_cast<int>(CampoTabla(t, "Orden").asInteger());
  });
  for (int orden : ordenes) {
    // Each line reads its row on its own (its serials, its product): the walk is over first.
    if (!BuscarClavePrimaria(TablaItemsOrigen, {numero, tipo, proveedor, orden})) continue;
    std::unique_ptr<TInventarioItemCompra> l = CrearItem();
    if (!l->CargarDeLineaCompra(*TablaItemsOrigen) || l->Codigo.isEmpty()) continue;
    TomarLinea(*l);
    Lineas.Agregar(std::move(l));
    ++cargadas;
  }
  itemsChanged_ = true;
  DocumentoCargado = true;
  if (!propio && !ordenes.isEmpty() && Reabierto) {
    // The loaded lines take the place of a pending document reopened before: the document is a
    // new one again, numbered anew, and the pending one is free for the other stations.
    Reabierto = false;
    NumeroCargado.clear();
    TipoCargado = UKN;
    LiberarBloqueo();
  }
  if (ordenes.isEmpty()) {
    Numero = numeroAntes;
    Reabierto = reabiertoAntes;
    IDProveedorDeCarga = proveedor;
  }
  return cargadas > 0 || ordenes.isEmpty();
}

QList<TValorGrabado> TCompras::ValoresGrabados() {
  QList<TValorGrabado> v;
  for (int i = 0; i < Lineas.size(); ++i) {
    const TInventarioItemCompra &l = Lineas[i];
    v.append({QStringLiteral("Cantidad"), l.Cantidad, TValorGrabado::Cantidad});
    v.append({QStringLiteral("Costo"), l.Precio, TValorGrabado::Monto});
    v.append({QStringLiteral("Total"), l.Total, TValorGrabado::Monto});
    v.append({QStringLiteral("Impuesto"), l.ImpuestoLinea, TValorGrabado::Monto});
  }
  for (const auto &[campo, valor] :
       {std::pair{"Total Items", TotalItems()}, {"Descuento", Descuento}, {"Flete", Flete}, {"Impuesto", Impuesto()},
        {"Total Operación", TotalOperacion()}, {"Total Operación", TotalOperacionRegistrado},
        {"Impuesto", TotalImpuestoRegistrado}, {"Sin derecho a credito", TotalSinDerechoACreditoRegistrado}})
    v.append({QString::fromUtf8(campo), valor, TValorGrabado::Monto});
  TFormaPago pago;
  pago.Efectivo = Efectivo;
  pago.Cheque = Cheque;
  pago.Tarjeta = Tarjeta;
  pago.Credito = Credito;
  pago.Retencion = RetencionPago;
  AgregarFormaPago(v, pago);
  return v;
}

QList<TTextoGrabado> TCompras::TextosGrabados() {
  return {{TablaTransa, QStringLiteral("Documento"), Numero}, {TablaTransa, QStringLiteral("Nota"), Nota}};
}

void TCompras::AsignarNumeroProveedor(const QString &texto) {
  const QString numero = texto.trimmed();
  if (numero.isEmpty()) throw ETarsel(TextoMensaje(1033), 1033);
  // Cut to the field, two numbers equal in their first characters would be one document.
  if (TablaTransa && TablaTransa->isOpen()) ComprobarLargo(*TablaTransa, QStringLiteral("Documento"), numero);
  if (IDProveedor.isEmpty()) throw ETarsel(TextoMensaje(1035), 1035);
  if (Reabierto) return;
  if (DiciendoServidorPerdido([&] { return NumeroProveedorUsado(numero); })) throw ETarsel(TextoMensaje(1028), 1028);
  Numero = numero;
}

bool TCompras::NumeroProveedorUsado(const QString &numero) const {
  return BuscarClavePrimaria(TablaTransa, {numero, NombreTransaccion(TipoDocumento()), IDProveedor});
}

bool TCompras::ActualizarDocumentosOrigen() {
  if (Pendiente || TablaOrigen == nullptr || TablaItemsOrigen == nullptr) return true;
  const bool devolucion = InventarioUpdate == iuDescargar;
  const QString proveedor = IDProveedorDeCarga.isEmpty() ? IDProveedor : IDProveedorDeCarga;
  for (const TDocumentoOrigen &origen : DocumentosOrigen) {
    // A reopened pending document of the document's own type is no source.
    if (origen.Tipo == TipoDocumento()) continue;
    const QString tipo = NombreTransaccion(origen.Tipo);
    for (int i = 0; i < Lineas.size(); ++i) {
      TInventarioItemCompra &l = Lineas[i];
      if (!l.CargadoDeDocumento || l.DocumentoOrigen != origen.Numero || l.TipoDocumentoOrigen != tipo) continue;
      plat::Table &t = *TablaItemsOrigen;
      if (!BuscarClavePrimaria(&t, {l.DocumentoOrigen, l.TipoDocumentoOrigen, proveedor, l.OrdenOrigen})) continue;
      if (!EditarRegistro(t)) return false;
      l.StatusOrigen = TextoCampo(t, "Status");
      if (devolucion) {
        l.CantidadDevueltaOrigen = AnotarDevolucion(t, "Cantidad devuelta", l.Cantidad);
      } else {
        CampoTabla(t, "Status").setString(QStringLiteral("F"));
      }
      MarcarAuditoria(t);
      if (!GrabarRegistro(t)) return false;
      if ((l.OpcionesItem & oiSerializado) && l.Seriales && tipo != QLatin1String("ODC") &&
          tipo != QLatin1String("PLT")) {
        for (const QString &serial : *l.Seriales)
          if (!MarcarStatus(TablaTransaSeriales, {l.DocumentoOrigen, l.TipoDocumentoOrigen, proveedor, l.OrdenOrigen, serial},
                            devolucion ? QStringLiteral("D") : QStringLiteral("F")))
            return false;
      }
    }
    // The source's header follows what its lines now hold.
    const QString nuevo = StatusSegunLineas(TablaItemsOrigen, {origen.Numero, tipo, proveedor}, devolucion);
    if (!nuevo.isEmpty() && !MarcarStatus(TablaOrigen, {origen.Numero, tipo, proveedor}, nuevo)) return false;
  }
  return true;
}
