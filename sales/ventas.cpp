#include "sales/ventas.h"

#include <QDir>
#include <QMetaObject>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/base/centavos.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/impuestos.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "core/base/fallas.h"
#include "documents/movimientos.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "sales/auxiliares_ventas.h"

static_assert(oiMueveInventario == kLineaMueveInventario);

TVentas::TVentas(QObject *owner) : TDocumentoMercancia(owner) { InventarioUpdate = iuDescargar; }

TVentas::~TVentas() {
  // The lines tell the document they go; let them go while it is whole.
  Lineas.Limpiar();
}

bool TVentas::AbrirTablas(const QString &carpeta) {
  auto abrir = [&](plat::Table *&t, const char *nombre) { return AbrirTablaPropia(t, carpeta, QString::fromUtf8(nombre)); };
  if (!abrir(TablaContador, "TBCONTAD") || !abrir(TablaCliente, "TBCLIENT") || !abrir(TablaInventario, "TBINVENT") ||
      !abrir(TablaCategoria, "TBCATEGO") || !abrir(TablaVendedor, "TBVENDED") || !abrir(TablaMoneda, "TBMONEDA") ||
      !abrir(TablaPartes, "TBPARTES") || !abrir(TablaSeriales, "TBSERIAL") || !abrir(TablaTransaSeriales, "TRSERIAL") ||
      !abrir(TablaTransaSerialesPartes, "TRSERPARTES") || !abrir(TablaTransaPartes, "TRIVPART") ||
      !abrir(TablaTransaLineas, "TRLINEAS.DB"))
    return false;
  const QByteArray transa = NombreTablaTransa().toUtf8(), items = NombreTablaItems().toUtf8();
  if (!abrir(TablaTransa, transa.constData()) || !abrir(TablaItems, items.constData())) return false;
  // The sources live in the registered tables (invoices, returns) or in the pending ones (quotes,
  // delivery notes); whichever is not the document's own is opened beside it.
  const bool propiasRegistradas = NombreTablaTransa() == QLatin1String("TRVTAS");
  if (propiasRegistradas) {
    if (!abrir(tablaEncabezadosOtra_, "TRTVTAS") || !abrir(tablaLineasOtra_, "TRTIVTAS")) return false;
  } else {
    if (!abrir(tablaEncabezadosOtra_, "TRVTAS") || !abrir(tablaLineasOtra_, "TRIVTAS")) return false;
  }
  LeerControl(carpeta);
  return true;
}

plat::Table *TVentas::EncabezadosDe(TTransacciones tipo) const {
  const bool registrada = tipo == FCN || tipo == FCR || tipo == DEV;
  return registrada == (NombreTablaTransa() == QLatin1String("TRVTAS")) ? TablaTransa : tablaEncabezadosOtra_;
}

plat::Table *TVentas::LineasDe(TTransacciones tipo) const {
  const bool registrada = tipo == FCN || tipo == FCR || tipo == DEV;
  return registrada == (NombreTablaTransa() == QLatin1String("TRVTAS")) ? TablaItems : tablaLineasOtra_;
}

QList<plat::Table *> TVentas::TablasGrabacion() const {
  QList<plat::Table *> r;
  for (plat::Table *t : {TablaTransa, TablaItems, TablaTransaPartes, TablaTransaSeriales, TablaTransaSerialesPartes,
                         TablaTransaLineas, TablaInventario, TablaSeriales, tablaEncabezadosOtra_, tablaLineasOtra_})
    if (t != nullptr && !r.contains(t)) r.append(t);
  return r;
}

// ---- Customer and vendor ------------------------------------------------------------------

double TVentas::LimiteCredito() const {
  if (TablaCliente == nullptr || !TablaCliente->isOpen() || TablaCliente->eof()) return 0;
  return RealCampo(*TablaCliente, "Límite de crédito");
}

void TVentas::AsignarCliente(const QString &codigo) {
  const QString c = codigo.trimmed();
  if (c.isEmpty()) throw EAbort();
  if (!BuscarClavePrimaria(TablaCliente, {c})) throw ETarsel(TextoMensaje(1034), 1034);
  if (CampoTabla(*TablaCliente, "Requiere Clave").asBoolean()) {
    TUsuario *u = Contexto().Usuario;
    if (u == nullptr || !u->EsGerente()) {
      if (Interfaz == nullptr || !Interfaz->AutorizarCliente()) {
        Avisar(1187);
        throw EAbort();
      }
    }
  }
  if (c == IDCliente) {
    LeerOpcionesCliente();
    return;
  }
  if (!IDCliente.isEmpty()) {
    const TOpcionesClienteSet anteriores = OpcionesCliente;
    IDCliente = c;
    CargarCliente();
    RecalcularCliente(anteriores);
    return;
  }
  IDCliente = c;
  CargarCliente();
}

void TVentas::CargarCliente() {
  plat::Table &t = *TablaCliente;
  LeerIdentificacion(t).Repartir(NombreCliente, RifCliente, NitCliente, DireccionCliente, TelefonoCliente);
  MaximosDiasDeCredito = static_cast<int>(CampoTabla(t, "Días de crédito").asInteger());
  DescuentoCliente = RealCampo(t, "% Descuento");
  LeerOpcionesCliente();
}

void TVentas::LeerOpcionesCliente() {
  plat::Table &t = *TablaCliente;
  OpcionesCliente = TOpcionesClienteSet{ocChequePermitido};
  const QString clase = ClaseFiscalFija ? *ClaseFiscalFija : TextoCampo(t, "Denominación fiscal");
  if (clase == QLatin1String("CN")) OpcionesCliente.Incluir(ocContribuyente);
  else if (clase == QLatin1String("NC")) OpcionesCliente.Incluir(ocNoContribuyente);
  else if (clase == QLatin1String("EX")) OpcionesCliente.Incluir(ocExento);
  else if (clase == QLatin1String("EP")) OpcionesCliente.Incluir(ocExportacion);
  TipoPrecioCliente = TextoCampo(t, "Tipo de precio").trimmed().toInt();
  if (TextoCampo(t, "Editar datos fiscales") == QLatin1String("T")) OpcionesCliente.Incluir(ocPedirDatosFiscales);
  if (CampoTabla(t, "Días de crédito").asInteger() > 0) OpcionesCliente.Incluir(ocCreditoPermitido);
  PorcRetencion = static_cast<double>(static_cast<long double>(RealCampo(t, "% Retención")) * 0.01L);
  if (PorcRetencion > 0) OpcionesCliente.Incluir(ocAplicarRetencion);
  if (plat::IniFile::Read(Contexto().ArchivoControl(), QStringLiteral("Configuración"),
                          QStringLiteral("MantenerPreciosVenta")) == QLatin1String("SI"))
    OpcionesCliente.Incluir(ocMantienePrecioVenta);
  SetItemsChanged(true);
}

void TVentas::RecalcularCliente(TOpcionesClienteSet anteriores) {
  const TEstadoTransaccion antes = Estado;
  Estado = etRecalculandoCliente;
  try {
    for (int i = 0; i < Lineas.size(); ++i) Lineas[i].RecargarProducto();
  } catch (...) {
    Estado = antes;
    throw;
  }
  FormaPago.Retencion = OpcionesCliente.Contiene(ocAplicarRetencion)
                            ? static_cast<double>(static_cast<long double>(TotalOperacion()) * PorcRetencion)
                            : 0;
  if (!OpcionesCliente.Contiene(ocCreditoPermitido)) {
    FormaPago.Credito = 0;
  } else if (anteriores.Contiene(ocCreditoPermitido)) {
    if (BuscarClavePrimaria(TablaCliente, {IDCliente}) && LimiteCredito() < FormaPago.Credito) FormaPago.Credito = 0;
  } else {
    FormaPago.Credito = 0;
  }
  Estado = antes;
}

void TVentas::AsignarVendedor(const QString &codigo) {
  const QString c = codigo.trimmed();
  if (c.isEmpty()) throw EAbort();
  if (!BuscarClavePrimaria(TablaVendedor, {c})) throw ETarsel(TextoMensaje(1112), 1112);
  IDVendedor = c;
  comisionCambiada_ = true;
}

QString TVentas::NombreVendedor() const {
  // By the code: the window's vendor list and the checks of a new document walk the table.
  if (const TVendedorLeido *v = VendedorGrabacion()) return v->Nombre;
  if (IDVendedor.isEmpty() || !BuscarClavePrimaria(TablaVendedor, {IDVendedor})) return QString();
  return TablaVendedor->field(QStringLiteral("Nombre")).asString();
}

std::optional<TVentas::TVendedorLeido> TVentas::LeerVendedor() const {
  if (IDVendedor.isEmpty() || !BuscarClavePrimaria(TablaVendedor, {IDVendedor})) return std::nullopt;
  plat::Table &t = *TablaVendedor;
  TVendedorLeido r;
  r.Id = IDVendedor;
  r.Nombre = t.field(QStringLiteral("Nombre")).asString();
  auto tasa = [&](const char *c) { return RealCampo(t, c) * 0.01; };
  r.Tasas.Maximo = tasa("Comisión precio máximo");
  r.Tasas.Oferta = tasa("Comisión precio oferta");
  r.Tasas.Mayor = tasa("Comisión precio mayor");
  r.Tasas.Minimo = tasa("Comisión precio mínimo");
  r.Tasas.Utilidad = tasa("Comisión por utilidad");
  r.Tasas.PorPrecios = CampoTabla(t, "Comisión Por Precios").asBoolean();
  return r;
}

const TVentas::TVendedorLeido *TVentas::VendedorGrabacion() const {
  // Outside the save that read it the row may have changed since: it is read again.
  if (vendedorGrabacion_ && vendedorGrabacion_->Id == IDVendedor && TablaVendedor &&
      plat::Transaction::Active(TablaVendedor->folder()))
    return &*vendedorGrabacion_;
  return nullptr;
}

TVentas::TTasasVendedor TVentas::TasasVendedor() const {
  if (const TVendedorLeido *v = VendedorGrabacion()) return v->Tasas;
  const std::optional<TVendedorLeido> v = LeerVendedor();
  return v ? v->Tasas : TTasasVendedor{};
}

// ---- Dates ------------------------------------------------------------------------------------

void TVentas::AsignarFechaVencimiento(const QDateTime &fecha) {
  if (fecha > Emision) Vence = fecha;
  diasVencimiento_ = static_cast<int>(Emision.date().daysTo(Vence.date()));
}

int TVentas::DiasDeVencimiento() {
  diasVencimiento_ = static_cast<int>(Emision.date().daysTo(Vence.date()));
  return diasVencimiento_;
}

void TVentas::AsignarDiasDeVencimiento(int dias) {
  if (dias >= 0) diasVencimiento_ = dias;
  Vence = QDateTime(Emision.date().addDays(diasVencimiento_), QTime(0, 0));
}

// ---- Lines ----------------------------------------------------------------------------------

std::unique_ptr<TInventarioItemVenta> TVentas::CrearItem() {
  auto l = std::make_unique<TInventarioItemVenta>(this, this);
  l->TablaInventario = TablaInventario;
  l->TablaCategoria = TablaCategoria;
  l->TablaMoneda = TablaMoneda;
  l->TablaSeriales = TablaSeriales;
  l->TablaTransaSeriales = TablaTransaSeriales;
  l->TablaTransaSerialesPartes = TablaTransaSerialesPartes;
  l->TablaPartes = TablaPartes;
  l->TablaTransaPartes = TablaTransaPartes;
  l->TablaLineas = TablaTransaLineas;
  l->Interfaz = Interfaz;
  return l;
}

bool TVentas::SinMovimiento(const QString &tipo) const { return TipoSinMovimiento(tipo); }

TInventarioItemVenta &TVentas::AgregarLinea() { return Lineas.Agregar(CrearItem()); }

TItemsDocumento TVentas::Items() const {
  TItemsDocumento r;
  for (int i = 0; i < Lineas.size(); ++i) r.append(const_cast<TInventarioItemVenta *>(&Lineas[i]));
  return r;
}

void TVentas::EliminarItem(int indice) {
  if (indice < 0 || indice >= Lineas.size()) return;
  const int origen = Lineas[indice].LineaOrigen;
  Lineas.Quitar(indice);
  SetItemsChanged(true);
  if (origen < 0 || Reabierto || origen >= DocumentosOrigen.size()) return;
  for (int i = 0; i < Lineas.size(); ++i)
    if (Lineas[i].LineaOrigen == origen) return;
  // The slot is emptied, not removed: the other lines keep their slot numbers.
  DocumentosOrigen[origen] = TDocumentoOrigen{};
  bool queda = false;
  for (const TDocumentoOrigen &o : DocumentosOrigen) queda = queda || !o.Numero.isEmpty();
  if (!queda) {
    DocumentosOrigen.clear();
    OrigenCargado = false;
  }
}

void TVentas::SetItemsChanged(bool cambiado) {
  cambiado_ = cambiado;
  comisionCambiada_ = cambiado;
}

// ---- Totals ---------------------------------------------------------------------------------

void TVentas::Sumar() {
  if (!cambiado_) return;
  long double items = 0, descuento = 0, impuesto = 0, costo = 0;
  std::optional<TFigurasDevueltas> partes;
  if (OrigenDevuelto.Cargado) partes = TFigurasDevueltas{};
  for (int i = 0; i < Lineas.size(); ++i) {
    TInventarioItemVenta &l = Lineas[i];
    if (!l.Validar()) continue;
    if (partes && l.ImpuestosDeOrigen()) *partes += *l.ParteDevuelta();
    else partes.reset();
    items += l.Total;
    descuento += l.DescuentoLinea();
    impuesto += l.ImpuestoLinea;
    costo += l.CostoVenta();
  }
  // The lines' net and fiscal tax, with the breakdown by rate, as every document sums them.
  CalcularTotales();
  // The lines' totals are whole cents each; their sums are kept so, free of the binary noise.
  totalItems_ = RedondearDosDecimales(items);
  totalSinImpuestoLineas_ = TDocumento::Neto;
  primerDescuento_ = RedondearDosDecimales(descuento);
  impuestoLineas_ = static_cast<double>(impuesto);
  impuestoFiscalLineas_ = TDocumento::Impuesto;
  totalCosto_ = RedondearDosDecimales(costo);
  partesLineas_ = partes;
  // Validar on each line told the document it changed; the sums stand until the next change.
  cambiado_ = false;
}

double TVentas::TotalItems() {
  Sumar();
  return totalItems_;
}

double TVentas::PrimerDescuento() {
  Sumar();
  return primerDescuento_;
}

double TVentas::TotalCosto() {
  Sumar();
  return totalCosto_;
}

// The document's figures are whole cents: the discount and the freight as they are stored, and
// each amount worked out from them rounded once; the tax is the total's part beyond the net, so
// that net and tax add up to the total the customer pays.
namespace {
// Whole cents; a figure that is not a number stays so, for the save to refuse it.
double Centimos(long double x) { return std::isfinite(x) ? RedondearDosDecimales(x) : static_cast<double>(x); }
}  // namespace

double TVentas::DescuentoDocumento() const { return Centimos(SegundoDescuento); }
double TVentas::FleteDocumento() const { return Centimos(Flete); }

double TVentas::TotalFactura() {
  Sumar();
  const long double t = static_cast<long double>(totalItems_) - DescuentoDocumento() + FleteDocumento();
  return t < 0 ? 0 : Centimos(t);
}

std::optional<TFigurasDocumento> TVentas::ParteOrigen() {
  Sumar();
  if (!partesLineas_) return std::nullopt;
  return OrigenDevuelto.Parte(*partesLineas_);
}

std::optional<TFigurasDocumento> TVentas::ParteOrigenVigente() {
  std::optional<TFigurasDocumento> p = ParteOrigen();
  if (p && !EnSusPartes(*p)) p.reset();
  return p;
}

std::optional<TFigurasDocumento> TVentas::ParteDevueltaVigente() {
  if (std::optional<TFigurasDocumento> p = ParteOrigenVigente()) return p;
  if (!OrigenDevuelto.Cargado || partesLineas_) return std::nullopt;
  const TFigurasDocumento p = OrigenDevuelto.ParteTecleada(FigurasDeLineas());
  if (!EnSusPartes(p)) return std::nullopt;
  return p;
}

std::optional<TFigurasDocumento> TVentas::ParteDevuelta() {
  if (std::optional<TFigurasDocumento> p = ParteDevueltaVigente()) return p;
  if (!OrigenDevuelto.Cargado) return std::nullopt;
  // Its discount or freight typed: of the rest, its share less what it waived.
  QList<TLineaRenunciada> renunciadas;
  for (int i = 0; i < Lineas.size(); ++i) {
    TInventarioItemVenta &l = Lineas[i];
    if (l.Validar()) renunciadas.append({l.LineaDeOrigen(), l.Cantidad, l.Total, l.ParteDevuelta().has_value()});
  }
  // A figure it took as its share waives nothing, whatever cents its turn gave it.
  const TFigurasDevueltas lineas = partesLineas_ ? *partesLineas_ : FigurasDeLineas();
  const auto parte = [&](const TFigurasDocumento &renuncia) {
    return partesLineas_ ? OrigenDevuelto.Parte(lineas, renuncia) : OrigenDevuelto.ParteTecleada(lineas, renuncia);
  };
  const auto [descuento, flete] = FigurasTecleadas(parte({}));
  return parte(OrigenDevuelto.Renuncia(renunciadas, descuento ? std::optional(DescuentoDocumento()) : std::nullopt,
                                       flete ? std::optional(FleteDocumento()) : std::nullopt));
}

TFigurasDevueltas TVentas::FigurasDeLineas() {
  // Its lines' figures as their rows will keep them, as the earlier returns' rows and the
  // source's keep theirs.
  TFigurasDevueltas lineas;
  for (int i = 0; i < Lineas.size(); ++i) {
    TInventarioItemVenta &l = Lineas[i];
    if (!l.Validar()) continue;
    const TImportesLinea importes = ImportesGrabados(l);
    TFigurasDevueltas f;
    f.Total = l.Total;
    f.Impuesto = RedondearDosDecimales(l.ImpuestoLinea);
    f.SinImpuesto = importes.SinImpuesto;
    f.Base = importes.Base;
    f.Fiscal = importes.Fiscal;
    f.Medida = TLineaRenunciada{l.LineaDeOrigen(), l.Cantidad, l.Total, l.ParteDevuelta().has_value()}.Medida();
    lineas += f;
  }
  return lineas;
}

std::pair<bool, bool> TVentas::FigurasTecleadas(const TFigurasDocumento &p) const {
  return {DescuentoTecleado || DescuentoDocumento() != p.Descuento, FleteTecleado || FleteDocumento() != p.Flete};
}

bool TVentas::EnSusPartes(const TFigurasDocumento &p) const {
  const auto [descuento, flete] = FigurasTecleadas(p);
  return !descuento && !flete;
}

double TVentas::TotalFacturaSinImpuesto() {
  Sumar();
  long double t;
  if (const std::optional<TFigurasDocumento> p = ParteDevuelta())
    t = static_cast<long double>(TotalFactura()) - p->Incluido;
  else if (OpcionesCliente.Contiene(ocNoContribuyente))
    t = CocienteSeguro(static_cast<long double>(totalItems_) - DescuentoDocumento() + FleteDocumento(), totalItems_) *
        totalSinImpuestoLineas_;
  else
    t = static_cast<long double>(totalSinImpuestoLineas_) - DescuentoDocumento() + FleteDocumento();
  // As its tax: a return gives back no more net than its source's earlier returns left.
  if (OrigenDevuelto.Cargado && std::isfinite(t)) t = std::min(t, static_cast<long double>(OrigenDevuelto.SinImpuestoQueQueda()));
  return t < 0 ? 0 : Centimos(t);
}

double TVentas::Impuesto() {
  const double factura = TotalFactura();
  if (factura <= 0) return 0;
  double impuesto;
  if (const std::optional<TFigurasDocumento> p = ParteDevuelta()) impuesto = p->Impuesto;
  else impuesto = Centimos(ImpuestoProrrateado(impuestoLineas_, factura, totalItems_));
  // A return gives back no more tax than its source's earlier returns left: after some at prices
  // typed again, a part's share by the stored lines could pass it by a cent.
  if (OrigenDevuelto.Cargado && std::isfinite(impuesto)) impuesto = std::min(impuesto, OrigenDevuelto.ImpuestoQueQueda());
  return impuesto;
}

void TVentas::AsignarImpuesto(double impuesto) {
  Sumar();
  impuestoLineas_ = impuesto;
}

void TVentas::LlenarDesglose(TDesgloseOperacion &d) {
  d.Formato = 1;
  d.F1 = CalculoTotales()(SegundoDescuento, Flete);
  d.Totales = CalculoTotales();
}

std::function<TDesgloseFormato1(double, double)> TVentas::CalculoTotales() {
  return [this](double descuento, double flete) {
    const double antesDescuento = SegundoDescuento, antesFlete = Flete;
    SegundoDescuento = descuento;
    Flete = flete;
    TDesgloseFormato1 t{};
    t.DescuentoProductos = PrimerDescuento();
    t.TotalItems = TotalItems();
    t.Descuento = DescuentoDocumento();
    t.Flete = FleteDocumento();
    t.TotalNeto = TotalFactura();
    t.Impuesto = Impuesto();
    t.Reservado = TasaImpuesto();
    t.TotalOperacion = TotalOperacion();
    SegundoDescuento = antesDescuento;
    Flete = antesFlete;
    return t;
  };
}

double TVentas::TotalOperacion() { return Centimos(static_cast<long double>(TotalFactura()) + Impuesto()); }

double TVentas::ImpuestoFiscal() {
  if (OpcionesCliente.Contiene(ocExento) || OpcionesCliente.Contiene(ocExportacion)) return 0;
  const double factura = TotalFactura();
  // A return gives back its share of the fiscal tax its source booked, weighed by its lines' own,
  // prices that hold the tax too (a source that booked none, a delivery note, has its tax worked
  // out as any document's).
  if (const std::optional<TFigurasDocumento> p = ParteDevuelta();
      p && (OrigenDevuelto.Encabezado.Fiscal != 0 || OrigenDevuelto.Lineas.Fiscal != 0))
    return p->Fiscal;
  // Prices that hold the tax: the tax inside is what the net leaves of the total.
  if (OpcionesCliente.Contiene(ocNoContribuyente))
    return RedondearDosDecimales(static_cast<long double>(factura) - TotalFacturaSinImpuesto());
  return RedondearDosDecimales(ImpuestoProrrateado(impuestoFiscalLineas_, factura, totalItems_));
}

double TVentas::PorcImpuesto() {
  const double factura = TotalFactura();
  return static_cast<double>(TasaDeImpuesto(Impuesto(), factura));
}

double TVentas::TasaImpuesto() {
  Sumar();
  // Worked back from the tax in whole cents, goods all at 12 % come to 11.98 % or 12.01 %, a rate
  // none of them carries.
  if (DesgloseImpuesto.size() == 1) {
    const TImpuestoTasa &t = DesgloseImpuesto.front();
    if (t.Tasa != 0 && RedondearDosDecimales(static_cast<long double>(t.Base) * t.Tasa / 100) ==
                           RedondearDosDecimales(t.Impuesto))
      return t.Tasa;
  }
  return PorcImpuesto();
}

double TVentas::Retencion() {
  if (!OpcionesCliente.Contiene(ocAplicarRetencion)) return 0;
  // A 0 the person accepted is no retention, not one still to be worked out from the rate.
  if (RetencionAceptada() || FormaPago.Retencion > 0) return FormaPago.Retencion;
  return RedondearDosDecimales(static_cast<long double>(TotalFactura()) * PorcRetencion);
}

double TVentas::ComisionLinea(TInventarioItemVenta &l, double prorrateo, const TTasasVendedor &v,
                              TMargenComision margen) {
  // A returned line gives back its share of what its stored line earned, not a commission of its
  // units worked out again: the returns of a line add up to what it earned, to the cent.
  if (const std::optional<TFigurasDevueltas> parte = l.ParteDevuelta()) return parte->Comision;
  std::array<double, 4> niveles{};  // máximo, oferta, mayor, mínimo
  double tasa = 0;
  bool sobreUtilidad = false;
  bool porNivel = false;
  if (l.TipoComision == QLatin1Char('0')) {
    if (v.PorPrecios) {
      niveles = {v.Maximo, v.Oferta, v.Mayor, v.Minimo};
      porNivel = true;
    } else {
      tasa = v.Utilidad;
      sobreUtilidad = true;
    }
  } else if (l.TipoComision == QLatin1Char('1')) {
    niveles = {l.ComisionMaximo, l.ComisionOferta, l.ComisionMayor, l.ComisionMinimo};
    porNivel = true;
  } else if (l.TipoComision == QLatin1Char('2')) {
    tasa = l.ComisionUtilidad;
    sobreUtilidad = true;
  }
  if (porNivel) {
    const int nivel = l.NivelPrecio.digitValue();
    if (nivel >= 1 && nivel <= 4) {
      tasa = niveles[static_cast<size_t>(nivel - 1)];
    } else {
      const double p = l.Precio;
      if (p > l.PrecioMaximoDocumento()) tasa = niveles[0];
      else if (p >= l.PrecioOfertaDocumento() && p < l.PrecioMaximoDocumento()) tasa = niveles[1];
      else if (p >= l.PrecioMayorDocumento() && p < l.PrecioOfertaDocumento()) tasa = niveles[2];
      else if (p >= l.PrecioMinimoDocumento() && p < l.PrecioMayorDocumento()) tasa = niveles[3];
      else tasa = 0;
    }
  }
  const long double s = l.TotalSinImpuesto();
  long double base = s - prorrateo * s;
  if (margen == TMargenComision::NotaEntrega) {
    if (sobreUtilidad) base -= l.CostoTotal();
    base = RedondearDosDecimales(base);
  } else if (sobreUtilidad) {
    base -= l.CostoVenta();
  }
  return RedondearDosDecimales(static_cast<long double>(tasa) * base);
}

double TVentas::ComisionVendedor() {
  if (!comisionCambiada_) return comision_;
  const double items = TotalItems();
  const double a = items == 0 ? 1.0 : static_cast<double>(static_cast<long double>(SegundoDescuento) / items);
  const TTasasVendedor tasas = TasasVendedor();
  // Added in whole cents: each line's is whole cents, and so is their sum (three 9.97 added in
  // binary are 29.910000000000004).
  long long centavos = 0;
  for (int i = 0; i < Lineas.size(); ++i)
    if (Lineas[i].Validar()) centavos += EnCentavos(ComisionLinea(Lineas[i], a, tasas));
  comision_ = DesdeCentavos(centavos);
  comisionCambiada_ = false;
  return comision_;
}

double TVentas::PorcComisionVendedor() {
  const double comision = ComisionVendedor();
  const double base = TotalFacturaSinImpuesto();
  return RedondearDosDecimales(CocienteSeguro(comision, base) * 100);
}

// ---- Checks ---------------------------------------------------------------------------------

void TVentas::Validar() {
  if (IDCliente.isEmpty()) throw ETarsel(TextoMensaje(1034), 1034);
  if (IDVendedor.isEmpty()) throw ETarsel(TextoMensaje(1112), 1112);
  // A line that fails its own check is never stored, whoever built the document: the totals
  // leave it out, so the header, the cash register and the receivable would not add up to the
  // rows and the stock moved. The first such line refuses with its own message.
  for (int i = 0; i < Lineas.size(); ++i) {
    TInventarioItemVenta &l = Lineas[i];
    if (l.Validar() && l.SerialesCompletos()) continue;
    if (l.Codigo.isEmpty()) throw ETarsel(TextoMensajeFmt(1167, {QString(), l.Descripcion}), 1167);
    if (!l.MensajeError.isEmpty()) throw ETarsel(l.MensajeError, l.NumeroError);
    throw ETarsel(TextoMensaje(1138), 1138);
  }
  if (TotalOperacion() <= 0) throw ETarsel(TextoMensaje(1128), 1128);
}

bool TVentas::PrimerItemInvalido(int &fila, int &columna, QString &mensaje) {
  fila = 1;
  columna = 1;
  mensaje.clear();
  for (int i = 0; i < Lineas.size(); ++i) {
    TInventarioItemVenta &l = Lineas[i];
    if (l.Validar()) continue;
    fila = i + 1;
    mensaje = l.MensajeError;
    const std::uint32_t e = l.ErroresItem;
    if (e & eiSinProducto) columna = 1;
    else if (e & (0x80u | 0x10u | 0x20u | 0x40u)) columna = 3;  // total, serials, quantity
    else if (e & (0x02u | 0x04u)) columna = 5;  // under the cost, no price
    else if (e & eiDescuentoNegativo) columna = 6;
    else columna = 1;
    return false;
  }
  return true;
}

QStringList TVentas::FichasVacias() const {
  const std::pair<plat::Table *, const char *> fichas[] = {{TablaCliente, "Clientes"},
                                                           {TablaInventario, "Inventario"},
                                                           {TablaCategoria, "Categoría"},
                                                           {TablaVendedor, "Vendedor"},
                                                           {TablaMoneda, "Moneda"}};
  QList<plat::Table *> abiertas;
  QStringList nombres;
  for (const auto &[t, nombre] : fichas) {
    if (t == nullptr || !t->isOpen()) continue;
    abiertas << t;
    nombres << QString::fromUtf8(nombre);
  }
  // Asked anew, all in one statement (on a server one round trip, not one per file): it tells
  // what other stations entered since.
  const QList<bool> vacia = plat::Table::AreEmpty(abiertas);
  QStringList vacias;
  for (int i = 0; i < vacia.size(); ++i)
    if (vacia.at(i)) vacias << nombres.at(i);
  return vacias;
}

bool TVentas::NuevoDocumento() {
  const TEstadoTransaccion antes = Estado;
  Estado = etNuevo;
  Nota.clear();
  ClaseFiscalFija.reset();
  if (ReiniciarCliente) {
    IDCliente.clear();
    NombreCliente.clear();
    RifCliente.clear();
    NitCliente.clear();
    OrdenCompra.clear();
    DireccionCliente.clear();
    TelefonoCliente.clear();
    MaximosDiasDeCredito = 0;
    OpcionesCliente = TOpcionesClienteSet{};
    TipoPrecioCliente = 0;
    PorcRetencion = 0;
  }
  if (antes != etCargando) {
    DocumentosOrigen.clear();
    Reabierto = false;
    Pendiente = false;
  }
  OrigenCargado = false;
  ReadOnly = false;
  SegundoDescuento = Flete = 0;
  MonedaUtilizada.clear();
  FactorAjuste = 1.0;
  NumeroAsignado.clear();
  Numero.clear();
  Emision = Vence = plat::Now();
  diasVencimiento_ = 0;
  Hora = plat::Now();
  DocumentoCancelado.clear();
  TipoDocumentoCancelado.clear();
  CargadoDeNota = false;
  Lineas.Limpiar();
  LimpiarFormaPago(FormaPago);
  OlvidarRetencion();
  SetItemsChanged(true);
  if (antes == etCargando) Estado = antes;
  const QStringList vacias = FichasVacias();
  if (!vacias.isEmpty() && Interfaz)
    Interfaz->Avisar(ETarsel(QStringLiteral("Para utilizar el Módulo de Facturación es necesario ingresar "
                                            "información en las siguientes fichas: ") +
                             vacias.join(QStringLiteral(", "))));
  return true;
}

// ---- Loading --------------------------------------------------------------------------------

int TVentas::CargarLineas(plat::Table &lineas, const QString &numero, TTransacciones tipo, int indice,
                          bool precioDeOrigen) {
  const TEstadoTransaccion antes = Estado;
  Estado = etCargando;
  QList<plat::Bookmark> filas;
  RecorrerPrefijo(&lineas, {numero, NombreTransaccion(tipo)}, [&](plat::Table &t) {
    filas.append(t.bookmark());
    return true;
  });
  int agregadas = 0;
  for (const plat::Bookmark &b : filas) {
    if (!lineas.gotoBookmark(b)) continue;
    auto linea = CrearItem();
    const std::uint32_t precio = linea->OpcionesItem & oiCambiarPrecio;
    if (precioDeOrigen) linea->OpcionesItem &= ~static_cast<std::uint32_t>(oiCambiarPrecio);
    // Rows invoiced or returned in full load nothing: no line for them.
    const bool cargada = linea->CargarDeLinea(lineas, indice);
    linea->OpcionesItem = (linea->OpcionesItem & ~static_cast<std::uint32_t>(oiCambiarPrecio)) | precio;
    if (!cargada || linea->Codigo.isEmpty()) continue;
    // The empty line the grid keeps at its end takes the first loaded one.
    if (agregadas == 0 && Lineas.size() > 0 && Lineas[Lineas.size() - 1].Codigo.isEmpty())
      Lineas.Quitar(Lineas.size() - 1);
    Lineas.Agregar(std::move(linea));
    ++agregadas;
  }
  SetItemsChanged(true);
  Estado = antes;
  return agregadas;
}

void TVentas::ConservarOrigenesDeLineas() {
  QList<bool> usado(DocumentosOrigen.size(), false);
  for (int i = 0; i < Lineas.size(); ++i) {
    TInventarioItemVenta &l = Lineas[i];
    if (l.LineaOrigen >= DocumentosOrigen.size() || (l.LineaOrigen >= 0 && DocumentosOrigen[l.LineaOrigen].Numero.isEmpty()))
      l.LineaOrigen = -1;
    if (l.LineaOrigen >= 0) usado[l.LineaOrigen] = true;
  }
  QList<TDocumentoOrigen> quedan;
  QList<int> nuevo(DocumentosOrigen.size(), -1);
  for (int k = 0; k < DocumentosOrigen.size(); ++k)
    if (usado[k]) {
      nuevo[k] = static_cast<int>(quedan.size());
      quedan.append(DocumentosOrigen[k]);
    }
  for (int i = 0; i < Lineas.size(); ++i)
    if (Lineas[i].LineaOrigen >= 0) Lineas[i].LineaOrigen = nuevo[Lineas[i].LineaOrigen];
  DocumentosOrigen = quedan;
}

bool TVentas::CargarPlantilla(const QString &codigo) {
  plat::Table *encabezados = EncabezadosDe(PLT);
  plat::Table *lineas = LineasDe(PLT);
  if (encabezados == nullptr || lineas == nullptr) throw ETarsel(TextoMensajeFmt(1102, {QStringLiteral("TRTVTAS")}), 1102);
  if (codigo.isEmpty() || !BuscarClavePrimaria(encabezados, {codigo, NombreTransaccion(PLT)})) return false;
  CargarLineas(*lineas, codigo, PLT, -1);
  Estado = etInactivo;
  return true;
}

// ---- The save -------------------------------------------------------------------------------

void TVentas::Imprimir() {
  if (!Pendiente && Impresora) Impresora(*this);
}

std::function<void()> TVentas::Restauracion() {
  return [this, comun = TDocumentoMercancia::Restauracion(), pago = FormaPago, descuento = SegundoDescuento,
          ajuste = FactorAjuste] {
    comun();
    FormaPago = pago;
    SegundoDescuento = descuento;
    FactorAjuste = ajuste;
    SetItemsChanged(true);
  };
}

bool TVentas::Registrar() {
  // Saved or not, the document is at rest again; what stopped the save goes on as it was raised.
  struct TFin {
    TVentas &v;
    ~TFin() { v.Estado = etInactivo; }
  } fin{*this};
  Validar();
  GrabarDocumento();
  return true;
}

QList<TValorGrabado> TVentas::ValoresGrabados() {
  QList<TValorGrabado> v;
  for (int i = 0; i < Lineas.size(); ++i) {
    const TInventarioItemVenta &l = Lineas[i];
    v.append({QStringLiteral("Cantidad"), l.Cantidad, TValorGrabado::Cantidad});
    v.append({QStringLiteral("Precio"), l.Precio, TValorGrabado::Monto});
    v.append({QStringLiteral("Total"), l.Total, TValorGrabado::Monto});
    v.append({QStringLiteral("Descuento"), l.DescuentoManual, TValorGrabado::Monto});
    v.append({QStringLiteral("Descuento en cantidad"), l.DescuentoCantidad, TValorGrabado::Monto});
    v.append({QStringLiteral("Impuesto"), l.ImpuestoLinea, TValorGrabado::Monto});
  }
  for (const auto &[campo, valor] : {std::pair{"Total Items", TotalItems()}, {"Descuento", SegundoDescuento},
                                     {"Flete", Flete}, {"Impuesto", Impuesto()}, {"Total Operación", TotalOperacion()}})
    v.append({QString::fromUtf8(campo), valor, TValorGrabado::Monto});
  AgregarFormaPago(v, FormaPago);
  return v;
}

QList<TTextoGrabado> TVentas::TextosGrabados() { return {{TablaTransa, QStringLiteral("Nota"), Nota}}; }

QList<TDocumento::TPaso> TVentas::PasosLineas() { return {{"detalles", [this] { return GrabarLineasDetalle(); }}}; }

bool TVentas::VerificarCantidadesOrigen() {
  if (!OrigenCargado) return true;
  const TTransacciones propio = TipoDocumento();
  for (int i = 0; i < Lineas.size(); ++i) {
    TInventarioItemVenta &l = Lineas[i];
    if (!l.CargadoDeDocumento) continue;
    // Returns of invoices are checked too: two stations must not return one line twice over.
    const int tipo = ValorTransaccion(l.TipoDocumentoOrigen);
    if (tipo < 0) continue;
    plat::Table *t = LineasDe(static_cast<TTransacciones>(tipo));
    if (!BuscarClavePrimaria(t, {l.DocumentoOrigen, l.TipoDocumentoOrigen, l.OrdenOrigen})) continue;
    const QString status = TextoCampo(*t, "Status");
    const long double queda = static_cast<long double>(RealCampo(*t, "Cantidad")) - RealCampo(*t, "Cantidad Devuelta");
    const bool alcanza = CantidadAlcanza(queda, l.Cantidad);
    if (EsFactura(propio)) {
      if (status != QLatin1String("P") || !alcanza) return false;
    } else if (propio == DEV) {
      if ((status != QLatin1String("P") && status != QLatin1String("R")) || !alcanza) return false;
    }
  }
  return true;
}

TVentas::TClienteDocumento TVentas::LeerClienteDocumento(plat::Table &e) {
  return {TextoCampo(e, "Cliente"), LeerIdentificacion(e, "Nombre Cliente"), TextoCampo(e, "Vendedor")};
}

void TVentas::TomarClienteDocumento(const TClienteDocumento &c) {
  // A customer or seller no longer on file (1034, 1112), an empty code, or a customer whose
  // supervisor key was refused (told with 1187) is not taken: the document keeps the one it had
  // (none after a new document) and the names the source was written with, and its save asks for
  // a customer and a seller on file (Validar).
  try {
    AsignarCliente(c.Cliente);
  } catch (const EAbort &) {
    // Nothing to take, or refused and told.
  } catch (const ETarsel &) {
    // Not on file: the source's names stand.
  }
  c.Datos.Repartir(NombreCliente, RifCliente, NitCliente, DireccionCliente, TelefonoCliente);
  try {
    AsignarVendedor(c.Vendedor);
  } catch (const EAbort &) {
    // No seller on the source.
  } catch (const ETarsel &) {
    // Not on file: the document keeps the seller it had.
  }
}

int TVentas::CopiasConfiguradas(const QString &carpeta, const QString &clave) {
  bool ok = false;
  const int copias = plat::IniFile::Read(QDir(carpeta).filePath(QStringLiteral("control.ini")),
                                         QStringLiteral("Configuración"), clave)
                         .trimmed()
                         .toInt(&ok);
  return ok ? copias : 1;
}

TFilaCaja TVentas::FilaCaja(TTransacciones tipo, const QString &movimiento, double retencion,
                           const std::optional<QString> &recibo) {
  TFilaCaja r;
  r.Documento = Numero;
  r.Tipo = tipo;
  r.SubSistema = VTA;
  r.SubIdentificador = IDCliente;
  r.Movimiento = movimiento;
  r.Fecha = Emision.date();
  r.Hora = Hora.time();
  r.SinImpuesto = TotalFacturaSinImpuesto();
  r.Total = TotalOperacion();
  r.Impuesto = RedondearDosDecimales(static_cast<long double>(r.Total) - r.SinImpuesto);
  r.Contado = Contado();
  r.Vendedor = IDVendedor;
  r.Pago = FormaPago;
  r.Pago.Retencion = retencion;
  if (recibo) {
    r.Recibo = *recibo;
    r.Concepto = TextoMensaje(303);
  }
  return r;
}

TFilaLibroFiscal TVentas::FilaLibroFiscal(TTransacciones tipo, bool negado) {
  const long double signo = negado ? -1 : 1;
  auto v = [&](double x) { return static_cast<double>(signo * x); };
  TFilaLibroFiscal r;
  r.Documento = Numero;
  r.Tipo = tipo;
  r.SubSistema = VTA;
  r.Fecha = Emision.date();
  r.Id = IDCliente;
  r.Nombre = NombreCliente;
  r.Rif = RifCliente;
  r.Nit = NitCliente;
  r.TotalConImpuesto = v(TotalOperacion());
  r.TotalSinImpuesto = v(TotalFacturaSinImpuesto());
  if (OpcionesCliente.Contiene(ocContribuyente)) r.ClaseFiscal = QStringLiteral("CN");
  else if (OpcionesCliente.Contiene(ocExento)) r.ClaseFiscal = QStringLiteral("EX");
  else if (OpcionesCliente.Contiene(ocNoContribuyente)) r.ClaseFiscal = QStringLiteral("NC");
  if (r.ClaseFiscal) {
    r.Base = v(BaseImponible());
    r.Impuesto = v(ImpuestoFiscal());
  }
  return r;
}

TDocumentoMercancia::TEncabezadoMercancia TVentas::Encabezado() {
  TEncabezadoMercancia e;
  e.Rif = RifCliente;
  e.Nit = NitCliente;
  e.Direccion = DireccionCliente;
  e.Telefono = TelefonoCliente;
  e.TotalItems = TotalItems();
  e.Descuento = DescuentoDocumento();
  e.TotalFactura = TotalFactura();
  e.Impuesto = Impuesto();
  e.TotalOperacion = TotalOperacion();
  e.ClaseFiscal = OpcionesCliente.Contiene(ocContribuyente) ? QStringLiteral("CN") : QStringLiteral("NC");
  e.BaseImponible = BaseImponible();
  e.ImpuestoFiscal = ImpuestoFiscal();
  e.Contado = Contado();
  e.Credito = FormaPago.Credito;
  e.Retencion = Retencion();
  e.Efectivo = FormaPago.Efectivo;
  e.Cheque = FormaPago.Cheque;
  e.Costo = TotalCosto();
  e.PorcImpuesto = PorcImpuesto();
  return e;
}

void TVentas::EscribirEncabezado(plat::Table &t) {
  EscribirEncabezadoComercial(t, Encabezado());
  auto s = [&](const char *c, const QString &v) { CampoTabla(t, c).setString(v); };
  auto f = [&](const char *c, double v) { CampoTabla(t, c).setFloat(v); };
  s("Cliente", IDCliente);
  s("Nombre Cliente", NombreCliente);
  f("Descuento items", PrimerDescuento());
  f("Total Factura Sin Imp.", TotalFacturaSinImpuesto());
  f("Tarjeta", RedondearDosDecimales(FormaPago.Tarjeta));
  if (FormaPago.Cheque > 0) s("Cheque Número", FormaPago.NumeroCheque);
  if (FormaPago.Tarjeta > 0) {
    s("Tarjeta Código", FormaPago.TipoTarjeta);
    s("Tarjeta Número", FormaPago.NumeroTarjeta);
  }
  s("Vendedor", IDVendedor);
  // The vendor's row is read once for the whole save: its name here, its rates for the lines.
  vendedorGrabacion_ = LeerVendedor();
  s("Nombre Vendedor", NombreVendedor());
  f("Comisión", ComisionVendedor());
  f("% Comisión", PorcComisionVendedor());
  s("Número nota crédito", NumeroNotaCredito);
  s("Número recibo", NumeroRecibo);
}

QList<plat::RowsAhead> TVentas::FilasAdelantadas() {
  QList<plat::RowsAhead> filas = TDocumentoMercancia::FilasAdelantadas();
  if (!IDVendedor.isEmpty() && TablaVendedor && TablaVendedor->isOpen())
    filas.append({TablaVendedor, {{IDVendedor}}, false, false});
  return filas;
}

TVentas::TImportesLinea TVentas::ImportesGrabados(TInventarioItemVenta &l) {
  TImportesLinea r;
  r.SinImpuesto = RedondearDosDecimales(l.TotalSinImpuesto());
  r.Base = RedondearDosDecimales(l.BaseImponible());
  // Typed again, as its tax: its net, base and fiscal tax no more than what the stored line
  // booked allows it (below). Where the price holds the tax the net is the total less that tax,
  // rounded alone, and can land a cent above its share as the tax can.
  const std::optional<TFigurasDevueltas> tope = l.TopeDeOrigen();
  const bool baseDeOrigen = tope && (tope->Base != 0 || tope->Fiscal != 0);
  const TFigurasDevueltas antes = tope ? l.LineaDeOrigen()->Tecleado : TFigurasDevueltas{};
  // Held to what all the line's parts typed again so far may take, less what the earlier ones
  // stored: held to its own units' share, a part would keep a cent that a later one, worked out
  // on all so far, never takes back.
  const TFigurasDevueltas queda = tope ? l.LineaDeOrigen()->TopeTecleado(l.Cantidad) : TFigurasDevueltas{};
  const long double totalHasta = static_cast<long double>(antes.Total) + l.Total;
  if (tope && l.PrecioIncluyeImpuesto()) {
    // Its net and base, as its tax, those of all the line's parts typed again so far less what
    // the earlier ones stored.
    const long double neto = ::SinImpuesto(totalHasta, l.PorcImpuesto());
    r.SinImpuesto = ParteTecleadaAcumulada(neto, antes.SinImpuesto);
    if (r.Base != 0) r.Base = ParteTecleadaAcumulada(neto, antes.Base);
  }
  if (tope) r.SinImpuesto = std::min(r.SinImpuesto, queda.SinImpuesto);
  if (baseDeOrigen && r.Base != 0) r.Base = std::min(r.Base, queda.Base);
  if (r.Base == 0) r.Fiscal = 0;
  else if (l.PrecioIncluyeImpuesto() && tope)
    r.Fiscal = ParteTecleadaAcumulada(totalHasta - antes.Base - r.Base, antes.Fiscal);
  else if (l.PrecioIncluyeImpuesto()) r.Fiscal = RedondearDosDecimales(static_cast<long double>(l.Total) - r.Base);
  else if (tope) r.Fiscal = ParteTecleadaAcumulada(ImpuestoDe(totalHasta, l.PorcImpuesto()), antes.Fiscal);
  else r.Fiscal = RedondearDosDecimales(l.MontoImpuesto());
  if (baseDeOrigen && r.Base != 0) r.Fiscal = std::min(r.Fiscal, queda.Fiscal);
  // A returned line gives back its share of what its stored line kept (its base and fiscal tax
  // when the stored line booked them). Its fiscal tax is its own share even where the price holds
  // the tax: the part's total less its base is three rounded shares, up to two cents from it, and
  // the line's returns would drift from what it booked.
  if (l.ImpuestosDeOrigen()) {
    const TFigurasDevueltas parte = *l.ParteDevuelta();
    r.SinImpuesto = parte.SinImpuesto;
    const TFigurasDevueltas &fila = l.LineaDevuelta()->Figuras;
    if (fila.Base != 0 || fila.Fiscal != 0) {
      r.Base = parte.Base;
      r.Fiscal = parte.Fiscal;
    }
  }
  return r;
}

bool TVentas::GrabarItems() {
  plat::Table &t = *TablaItems;
  if (Reabierto && (!BorrarFilasDocumento(t) || !BorrarFilasDocumento(*TablaTransaPartes))) return false;
  const double items = TotalItems();
  const double a = items == 0 ? 1.0 : static_cast<double>(static_cast<long double>(SegundoDescuento) / items);
  const QString tipo = NombreTransaccion(TipoDocumento());
  const QString claseFiscal = OpcionesCliente.Contiene(ocContribuyente) ? QStringLiteral("CN") : QStringLiteral("NC");
  const TTasasVendedor tasas = TasasVendedor();
  bool ok = true;
  for (int i = 0; i < Lineas.size(); ++i) {
    TInventarioItemVenta &l = Lineas[i];
    const int q = i + 1;
    if (l.Codigo.isEmpty()) return false;
    if (!AgregarRegistro(t)) return false;
    l.FactorDocumento = FactorAjuste;
    auto s = [&](const char *c, const QString &v) { CampoTabla(t, c).setString(v); };
    auto f = [&](const char *c, double v) { CampoTabla(t, c).setFloat(v); };
    s("Documento", Numero);
    s("Tipo documento", tipo);
    CampoTabla(t, "Orden").setInteger(q);
    s("Cliente", IDCliente);
    CampoTabla(t, "Fecha").setDate(Emision.date());
    CampoTabla(t, "Hora").setTime(Hora.time());
    s("Id Producto", l.Codigo);
    s("Id Categoría", l.Categoria);
    s("Referencia", l.Referencia);
    CampoTabla(t, "Depósito").setInteger(l.Deposito);
    s("Ubicación", l.UbicacionActual());
    s("Descripción", l.Descripcion);
    s("Marca", l.Marca);
    s("Unidad", l.UnidadDeVenta());
    f("Precio", l.Precio);
    f("Cantidad", l.Cantidad);
    f("Cantidad detallado", l.VentaAlDetal ? l.CantidadDetallado : 0);
    f("Cantidad Devuelta", 0);
    // The line's amounts in whole cents: a tax held in the price is what the net leaves of the
    // line's total.
    const TImportesLinea importes = ImportesGrabados(l);
    f("Total", l.Total);
    const double sinImpuesto = importes.SinImpuesto;
    f("Total Sin Imp.", sinImpuesto);
    f("Impuesto", RedondearDosDecimales(l.ImpuestoLinea));
    f("% Impuesto", l.PorcImpuesto());
    f("Descuento", RedondearDosDecimales(l.DescuentoLinea()));
    f("% Descuento", l.PorcDescuentoLinea());
    f("Descuento en cantidad", RedondearDosDecimales(l.DescuentoCantidad));
    f("% Descuento en cantidad", l.PorcDescuentoCantidad());
    double base = 0, fiscal = 0;
    if (AfectaLibroFiscal) {
      s("Tipo impuesto", claseFiscal);
      base = importes.Base;
      fiscal = importes.Fiscal;
    }
    f("Base imponible", base);
    f("Impuesto fiscal", fiscal);
    f("Ajuste precio", FactorAjuste);
    f("Ajuste impuesto", FactorAjuste);
    s("Tipo Precio", QString(l.NivelPrecio));
    if (CargadoDeNota) {
      s("Cargado de documento", NumeroNota);
      s("Cargado de tipo documento", NombreTransaccion(TipoNota));
      CampoTabla(t, "Cargado de orden").setInteger(q);
    } else {
      s("Cargado de documento", l.DocumentoOrigen);
      s("Cargado de tipo documento", l.TipoDocumentoOrigen);
      CampoTabla(t, "Cargado de orden").setInteger(l.OrdenOrigen);
    }
    s("Status", Status());
    s("Vendedor", IDVendedor);
    const double comision = ComisionLinea(l, a, tasas);
    f("Comisión", comision);
    f("% Comisión", RedondearDosDecimales(CocienteSeguro(comision, sinImpuesto) * 100));
    f("Costo", l.CostoVenta());
    f("Factor cambio", l.FactorCambio);
    MarcarAuditoria(t);
    if (!GrabarRegistro(t)) return false;
    if (l.Compuesto && !GrabarPartes(l, q, AfectaLibroFiscal ? claseFiscal : QString(), base, fiscal)) ok = false;
  }
  return ok;
}

bool TVentas::GrabarPartes(TInventarioItemVenta &l, int q, const QString &claseFiscal, double base, double fiscal) {
  plat::Table &t = *TablaTransaPartes;
  const std::array<double, 4> precios{l.PrecioMaximo, l.PrecioOferta, l.PrecioMayor, l.PrecioMinimo};
  struct TParte {
    int Linea;
    QString Codigo, Descripcion;
    double Cantidad;
    std::array<double, 4> Precios;
  };
  QList<TParte> partes;
  RecorrerPrefijo(TablaPartes, {l.Codigo}, [&](plat::Table &p) {
    partes.append({static_cast<int>(p.field(QStringLiteral("Linea")).asInteger()),
                   p.field(QStringLiteral("Id producto")).asString(), p.field(QString::fromUtf8("Descripción")).asString(),
                   p.field(QStringLiteral("Cantidad")).asFloat(),
                   {RealCampo(p, "Precio máximo"), RealCampo(p, "Precio oferta"), RealCampo(p, "Precio mayor"), RealCampo(p, "Precio mínimo")}});
    return true;
  });
  const int nivel = l.NivelPrecio.digitValue();
  bool ok = true;
  for (const TParte &p : partes) {
    // The part's share of the line: its list price over the composite's at the line's level;
    // an unknown level takes the average over the levels the composite has a price for.
    long double s = 0;
    if (nivel >= 1 && nivel <= 4) {
      s = CocienteSeguro(p.Precios[static_cast<size_t>(nivel - 1)], precios[static_cast<size_t>(nivel - 1)]);
    } else {
      int cuenta = 0;
      for (size_t k = 0; k < 4; ++k)
        if (precios[k] != 0) {
          s += CocienteSeguro(p.Precios[k], precios[k]);
          ++cuenta;
        }
      s = CocienteSeguro(s, cuenta);
    }
    if (!AgregarRegistro(t)) return false;
    auto f = [&](const char *c, long double v) { CampoTabla(t, c).setFloat(static_cast<double>(v)); };
    CampoTabla(t, "Documento").setString(Numero);
    CampoTabla(t, "Tipo documento").setString(NombreTransaccion(TipoDocumento()));
    CampoTabla(t, "Orden").setInteger(q);
    CampoTabla(t, "Linea").setInteger(p.Linea);
    CampoTabla(t, "Id Producto").setString(p.Codigo);
    CampoTabla(t, "Descripción").setString(p.Descripcion);
    f("Cantidad", static_cast<long double>(p.Cantidad) * l.Cantidad);
    f("Precio", s * l.Precio);
    // The part's share of each amount of the line, in whole cents.
    auto m = [&](const char *c, long double v) { CampoTabla(t, c).setFloat(RedondearDosDecimales(v)); };
    m("Total", s * l.Total);
    m("Total Sin Imp.", s * l.TotalSinImpuesto());
    m("Impuesto", s * l.ImpuestoLinea);
    m("Costo", s * l.CostoVenta());
    if (!claseFiscal.isEmpty()) CampoTabla(t, "Tipo impuesto").setString(claseFiscal);
    m("Base imponible", s * base);
    m("Impuesto fiscal", s * fiscal);
    CampoTabla(t, "Tipo precio").setString(QString(l.NivelPrecio));
    CampoTabla(t, "Mostrar linea").setString(l.DetallarPartes ? QStringLiteral("T") : QStringLiteral("F"));
    CampoTabla(t, "Mostrar precio").setString(l.MostrarPrecioPartes ? QStringLiteral("T") : QStringLiteral("F"));
    if (!GrabarRegistro(t)) ok = false;
  }
  return ok;
}

bool TVentas::GrabarLineasDetalle() {
  plat::Table &t = *TablaTransaLineas;
  if (Reabierto && !BorrarFilasReabiertas(t)) return false;
  const QString tipo = NombreTransaccion(TipoDocumento());
  for (int i = 0; i < Lineas.size(); ++i) {
    const TInventarioItemVenta &l = Lineas[i];
    if (!l.LineasDetalle) continue;
    for (int k = 0; k < l.LineasDetalle->size(); ++k) {
      if (!AgregarRegistro(t)) return false;
      CampoTabla(t, "Documento").setString(Numero);
      CampoTabla(t, "Tipo documento").setString(tipo);
      CampoTabla(t, "Orden").setInteger(i + 1);
      CampoTabla(t, "Linea").setInteger(k);
      CampoTabla(t, "Texto").setString(l.LineasDetalle->at(k));
      MarcarAuditoria(t);
      if (!GrabarRegistro(t)) return false;
    }
  }
  return true;
}

bool TVentas::ActualizarDocumentosOrigen() {
  if (!OrigenCargado || Pendiente) return true;
  const TTransacciones propio = TipoDocumento();
  bool ok = true;
  for (const TDocumentoOrigen &o : DocumentosOrigen) {
    if (o.Numero.isEmpty()) continue;
    plat::Table *encabezados = EncabezadosDe(o.Tipo);
    plat::Table *lineas = LineasDe(o.Tipo);
    const QString tipoOrigen = NombreTransaccion(o.Tipo);
    if (!BuscarClavePrimaria(encabezados, {o.Numero, tipoOrigen})) continue;
    for (int i = 0; i < Lineas.size(); ++i) {
      TInventarioItemVenta &l = Lineas[i];
      if (l.DocumentoOrigen != o.Numero || l.TipoDocumentoOrigen != tipoOrigen) continue;
      if (!BuscarClavePrimaria(lineas, {o.Numero, tipoOrigen, l.OrdenOrigen})) continue;
      if (!EditarRegistro(*lineas)) return false;
      l.StatusOrigen = TextoCampo(*lineas, "Status");
      QString marca;
      if (EsFactura(propio)) {
        marca = QStringLiteral("F");
        CampoTabla(*lineas, "Status").setString(marca);
      } else if (propio == DEV) {
        l.CantidadDevueltaOrigen = AnotarDevolucion(*lineas, "Cantidad Devuelta", l.Cantidad);
        marca = QStringLiteral("D");
      }
      MarcarAuditoria(*lineas);
      if (!GrabarRegistro(*lineas)) return false;
      // The serials of the line in the source follow it.
      if (!marca.isEmpty() && o.Tipo != PVT && o.Tipo != PLT) {
        auto marcar = [&](plat::Table *t, const QVariantList &clave) { return MarcarStatus(t, clave, marca); };
        if (l.Compuesto && l.PartesSeriales) {
          for (const TParteSeriales &p : *l.PartesSeriales)
            for (const QString &serial : p.Seriales)
              if (!marcar(TablaTransaSerialesPartes,
                          {o.Numero, tipoOrigen, QString(), l.OrdenOrigen, p.Linea().toInt(), serial}))
                return false;
        } else if (l.Seriales) {
          for (const QString &serial : *l.Seriales)
            if (!marcar(TablaTransaSeriales, {o.Numero, tipoOrigen, QString(), l.OrdenOrigen, serial})) return false;
        }
      }
    }
    QString status;
    if (EsFactura(propio) || propio == DEV) status = StatusSegunLineas(lineas, {o.Numero, tipoOrigen}, propio == DEV);
    if (!status.isEmpty() && !MarcarOrigen(*encabezados, o, status)) ok = false;
  }
  return ok;
}

QList<TDocumentoMercancia::TMovimientoProducto> TVentas::MovimientosLinea(TInventarioItem &l, int orden) {
  if (!l.Compuesto) return TDocumentoMercancia::MovimientosLinea(l, orden);
  // The parts as the save's own lines rows wrote them, with their share of the line.
  QList<TMovimientoProducto> partes;
  RecorrerPrefijo(TablaTransaPartes, {Numero, NombreTransaccion(TipoDocumento()), orden}, [&](plat::Table &p) {
    partes.append({p.field(QStringLiteral("Id Producto")).asString(), RealCampo(p, "Cantidad"), RealCampo(p, "Total Sin Imp.")});
    return true;
  });
  return partes;
}

void TVentas::MoverExistencia(plat::Table &t, TInventarioItem &l, const TMovimientoProducto &m) {
  const QString tipo = TextoCampo(t, "Tipo");
  if (tipo == QLatin1String("P")) {
    if (!l.VentaAlDetal) {
      TDocumentoMercancia::MoverExistencia(t, l, m);
      return;
    }
    // Counted in retail units, then split back into whole packages and loose units.
    const long double signo = SignoMovimiento();
    const double unidadesEmpaque = l.CantidadDetallado;
    auto mover = [&](const QString &campoEmpaques, const QString &campoUnidades) {
      const long double total = static_cast<long double>(t.field(campoEmpaques).asFloat()) * unidadesEmpaque +
                                t.field(campoUnidades).asFloat() + signo * m.Cantidad;
      double empaques = t.field(campoEmpaques).asFloat(), sueltas = t.field(campoUnidades).asFloat();
      ConvertirUnidadesDetalladas(empaques, sueltas, unidadesEmpaque, static_cast<double>(total));
      t.field(campoEmpaques).setFloat(empaques);
      t.field(campoUnidades).setFloat(sueltas);
    };
    mover(NombreCampoAlmacenado(QStringLiteral("Cantidad")), NombreCampoAlmacenado(QStringLiteral("Unidades")));
    mover(QStringLiteral("Existencia Deposito %1").arg(l.Deposito), QStringLiteral("Unidades Deposito %1").arg(l.Deposito));
  } else if (tipo == QLatin1String("S")) {
    // A service counts what was sold: the other way round.
    SumarExistencia(t, l.Deposito, -SignoMovimiento() * m.Cantidad);
  }
}

QList<TImporteLinea> TVentas::Importes() const {
  // The tax breakdown by rate, from the lines as the totals take them (valid lines only).
  QList<TImporteLinea> r;
  for (TInventarioItem *item : Items()) {
    auto *l = static_cast<TInventarioItemVenta *>(item);
    if (!l->Validar()) continue;
    r << TImporteLinea{l->TotalSinImpuesto(), l->MontoImpuesto(), l->PorcImpuesto()};
  }
  return r;
}
