#include "sales/devolucion_venta.h"

#include <QDir>
#include <algorithm>
#include <tuple>

#include "accounts/cuentas.h"
#include "core/base/centavos.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/base/fallas.h"
#include "platform/data/data.h"
#include "platform/inifile.h"
#include "sales/auxiliares_ventas.h"
#include "sales/pago_documento.h"

namespace {

// The tax class the source was sold under: its book row's, or, for a source that wrote none (a
// delivery note), what its lines charged: a tax apart from the price a contributor's, a rate
// held inside the price a non-contributor's. Nothing to go by (no row, no line with a rate): the
// customer's class of today, under which those lines charge no tax either.
std::optional<QString> ClaseFiscalDeOrigen(plat::Table *libro, plat::Table *lineas, const QString &numero,
                                           const QString &tipo) {
  std::optional<QString> clase;
  RecorrerPrefijo(libro, {numero, tipo}, [&](plat::Table &t) {
    if (TextoCampo(t, "Sub sistema") != NombreSubSistema(VTA)) return true;
    clase = TextoCampo(t, "Tipo impuesto").trimmed().toUpper();
    return false;
  });
  if (clase) return clase;
  bool aparte = false, dentro = false;
  RecorrerPrefijo(lineas, {numero, tipo}, [&](plat::Table &t) {
    if (RealCampo(t, "Impuesto") != 0) aparte = true;
    else if (RealCampo(t, "% Impuesto") > 0) dentro = true;
  });
  if (aparte) return QStringLiteral("CN");
  if (dentro) return QStringLiteral("NC");
  return std::nullopt;
}

}  // namespace

TDevolucionVenta::TDevolucionVenta(QObject *owner) : TVentas(owner) {
  CampoFechaEstadistica = QString::fromUtf8("Ultima devolución venta");
  CampoNumeroEstadistica = QString::fromUtf8("Número devuelto en venta");
  CampoMontoEstadistica = QString::fromUtf8("Monto devuelto en venta");
  AfectaLibroFiscal = true;
  InventarioUpdate = iuCargar;
  TiposReimprimibles = {DEV};
}

bool TDevolucionVenta::AbrirTablas(const QString &carpeta) {
  if (!TVentas::AbrirTablas(carpeta)) return false;
  if (!AbrirTablaPropia(TablaCajaDia, carpeta, QStringLiteral("TRCAJDIA")) ||
      !AbrirTablaPropia(TablaLibroISV, carpeta, QStringLiteral("TRLIBROS")) ||
      !AbrirTablaPropia(TablaCXC, carpeta, QStringLiteral("TRCXC")))
    return false;
  Copias = CopiasConfiguradas(carpeta, QStringLiteral("Copias_DevolV"));
  return true;
}

QList<plat::Table *> TDevolucionVenta::TablasGrabacion() const {
  QList<plat::Table *> r = TVentas::TablasGrabacion();
  for (plat::Table *t : {TablaCajaDia, TablaLibroISV, TablaCXC, TablaCliente, TablaContador})
    if (t != nullptr && !r.contains(t)) r.append(t);
  return r;
}

// ---- The source ---------------------------------------------------------------------------------

bool TDevolucionVenta::NuevoDocumento() {
  const bool cargando = Estado == etCargando;
  return DiciendoServidorPerdido([&] {
    if (!TVentas::NuevoDocumento()) return false;
    PagoOrigen = TPagoOrigen{};
    OrigenDevuelto = TDocumentoDevuelto{};
    if (!cargando) Cargar();
    return true;
  });
}

void TDevolucionVenta::ComprobarOrigenDevuelto(const QString &numero, const QList<TTransacciones> &tipos) {
  for (TTransacciones tipo : tipos) {
    plat::Table *encabezados = EncabezadosDe(tipo);
    ::ComprobarOrigenDevuelto(encabezados, {numero, NombreTransaccion(tipo)}, numero);
  }
}

void TDevolucionVenta::Cargar() {
  if (!ElegirOrigen) return;
  struct TFin {
    TVentas &v;
    ~TFin() { v.Estado = etInactivo; }
  } fin{*this};
  Estado = etCargando;
  QString numero;
  TTransacciones tipo = UKN;
  if (!ElegirOrigen(*this, numero, tipo)) return;
  CargarDocumento(numero, tipo);
}

void TDevolucionVenta::CargarDocumento(const QString &numero, TTransacciones tipo) {
  plat::Table *encabezados = EncabezadosDe(tipo);
  plat::Table *lineas = LineasDe(tipo);
  const bool registrada = EsFactura(tipo) || tipo == DEV;
  if (encabezados == nullptr || lineas == nullptr || !encabezados->isOpen() || !lineas->isOpen())
    throw ETarsel(TextoMensajeFmt(1102, {registrada ? QStringLiteral("TRIVTAS") : QStringLiteral("TRTIVTAS")}), 1102);
  encabezados->refresh();
  lineas->refresh();
  const QString nombreTipo = NombreTransaccion(tipo);
  if (!BuscarClavePrimaria(encabezados, {numero, nombreTipo})) throw ETarsel(TextoMensaje(1027), 1027);
  ComprobarOrigenDevuelto(numero, {tipo});
  int filas = 0;
  if (TextoCampo(*encabezados, "Status") == QLatin1String("A")) {
    Avisar(1155);
    RecorrerPrefijo(lineas, {numero, nombreTipo}, [&](plat::Table &) {
      ++filas;
      return true;
    });
  } else {
    long double suma = 0;
    RecorrerPrefijo(lineas, {numero, nombreTipo}, [&](plat::Table &t) {
      suma += t.field(QStringLiteral("Total")).asFloat();
      ++filas;
      return true;
    });
    if (filas > 0 && RedondearDosDecimales(RealCampo(*encabezados, "Total Items")) != RedondearDosDecimales(suma))
      throw ETarsel(TextoMensajeFmt(1153, {nombreTipo + QLatin1Char(',') + numero, QString()}), 1153);
    if (filas == 0) Avisar(1154);
  }
  if (!BuscarClavePrimaria(encabezados, {numero, nombreTipo})) throw ETarsel(TextoMensaje(1027), 1027);
  plat::Table &e = *encabezados;
  const TClienteDocumento cliente = LeerClienteDocumento(e);
  TPagoOrigen pago;
  pago.TotalItems = RealCampo(e, "Total Items");
  pago.Flete = RealCampo(e, "Flete");
  pago.Descuento = RealCampo(e, "Descuento");
  pago.Efectivo = RealCampo(e, "Efectivo");
  pago.Cheque = RealCampo(e, "Cheque");
  pago.NumeroCheque = TextoCampo(e, "Cheque Número");
  pago.Tarjeta = RealCampo(e, "Tarjeta");
  pago.NumeroTarjeta = TextoCampo(e, "Tarjeta Número");
  pago.TipoTarjeta = TextoCampo(e, "Tarjeta Código");
  pago.Credito = RealCampo(e, "Crédito");
  pago.Retencion = RealCampo(e, "Retención");
  pago.Total = RealCampo(e, "Total Operación");
  const double retencion = static_cast<double>(CocienteSeguro(pago.Retencion, RealCampo(e, "Total Factura")));
  // What the source charged and what its earlier returns took: this one gives back its share.
  TDocumentoDevuelto devuelto = DocumentoDevuelto(e, *lineas, {numero, nombreTipo});
  LeerTomadoEnEncabezados(devuelto, EncabezadosDe(DEV), FiltroDevoluciones(DEV, numero, nombreTipo), LineasDe(DEV));
  // What the source still owes: a credit note can cancel no more than that.
  pago.SaldoCredito = pago.Credito;
  if (pago.Credito > 0 && TablaCXC != nullptr && TablaCXC->isOpen()) {
    TablaCXC->refresh();
    if (BuscarClavePrimaria(TablaCXC, {numero, nombreTipo}))
      pago.SaldoCredito = std::min(pago.Credito, RealCampo(*TablaCXC, "Saldo"));
  }
  if (EsFactura(tipo)) pago.Liquidacion = LeerLiquidacion(numero, tipo, pago);

  // One source per return: a second one replaces the first, lines and customer.
  const TEstadoTransaccion antes = Estado;
  Estado = etCargando;
  TVentas::NuevoDocumento();
  DocumentosOrigen.clear();
  // The goods go back at the tax they were sold with, whatever the customer has become since.
  ClaseFiscalFija = ClaseFiscalDeOrigen(TablaLibroISV, lineas, numero, nombreTipo);
  TomarClienteDocumento(cliente);
  PorcRetencion = retencion;
  PagoOrigen = pago;
  OrigenDevuelto = devuelto;
  const int indice = AgregarOrigen(numero, tipo);
  CargarLineas(*lineas, numero, tipo, indice, true);
  OrigenCargado = filas > 0;
  if (EsFactura(tipo)) FijarTopes(TotalOperacion());
  Estado = antes;
}

// ---- Registration -----------------------------------------------------------------------------

bool TDevolucionVenta::SinCobro() const {
  return OrigenCargado && !DocumentosOrigen.isEmpty() && !EsFactura(DocumentosOrigen.first().Tipo);
}

TLiquidacionOrigen TDevolucionVenta::LeerLiquidacion(const QString &numero, TTransacciones tipo,
                                                     const TPagoOrigen &pago) {
  const QString nombreTipo = NombreTransaccion(tipo);
  TLiquidacionOrigen o;
  o.Total = pago.Total;
  o.RetencionPropia = pago.Retencion;
  o.Recibido = {pago.Efectivo, pago.Cheque, pago.Tarjeta, 0, 0, 0};
  o.Saldo = std::min(pago.Credito, pago.SaldoCredito);
  TFuenteLiquidacion fuente;
  fuente.Encabezados = EncabezadosDe(DEV);
  fuente.CampoNota = "Número nota crédito";
  // What a return took back of what was granted stands on its cash row, beside the money.
  fuente.Concedido = [this](plat::Table &t) {
    long double concedido = 0;
    RecorrerPrefijo(TablaCajaDia, {TextoCampo(t, "Documento"), NombreTransaccion(DEV)},
                    [&](plat::Table &caja) { concedido += RealCampo(caja, "Dcto. Pronto Pago"); });
    return RedondearDosDecimales(concedido);
  };
  fuente.Cuentas = TablaCXC;
  fuente.Clave = {nombreTipo, numero};
  fuente.Nota = NCR;
  return ::LeerLiquidacion(o, FiltroDevoluciones(DEV, numero, nombreTipo), fuente);
}

void TDevolucionVenta::FijarTopes(double total) {
  PagoOrigen.Topes = TopesDevolucion(PagoOrigen.Liquidacion, total);
}

double TDevolucionVenta::Retencion() {
  if (!OrigenCargado || SinCobro() || DocumentosOrigen.isEmpty()) return TVentas::Retencion();
  return FormaPago.Retencion;
}

TFigurasDocumento TDevolucionVenta::ParteDeDescuentoYFlete() {
  if (const std::optional<TFigurasDocumento> p = ParteOrigen()) return *p;
  // Lines that are not parts of the source's (a price typed again) weigh by their goods, with
  // the goods the earlier returns gave back.
  TFigurasDevueltas bienes;
  bienes.Total = TotalItems();
  bienes.Medida = FigurasDeLineas().Medida;
  return OrigenDevuelto.ParteTecleada(bienes);
}

double TDevolucionVenta::FactorTecleado(double items) {
  // The source's factor, as the returns that took their shares weigh by, moved by what a typed
  // figure leaves apart from its goods' exact share of the source's (never from the cents its
  // turn gave it): the returns then weigh the same, summed, in any order.
  const auto [descuento, flete] = FigurasTecleadas(ParteDeDescuentoYFlete());
  const TDocumentoDevuelto &o = OrigenDevuelto;
  const long double bienes = items, todo = o.Lineas.Total;
  const long double exactos = static_cast<long double>(FigurasDeLineas().Medida) / kMedida / 100;
  const auto aparte = [&](bool tecleada, double propia, double delOrigen) {
    return !tecleada ? 0.0L : todo == 0 ? static_cast<long double>(propia) : propia - delOrigen * exactos / todo;
  };
  return static_cast<double>(o.Ajuste + (aparte(flete, FleteDocumento(), o.Encabezado.Flete) -
                                         aparte(descuento, DescuentoDocumento(), o.Encabezado.Descuento)) /
                                            bienes);
}

void TDevolucionVenta::ProrratearOrigen() {
  const TFigurasDocumento p = ParteDeDescuentoYFlete();
  SegundoDescuento = p.Descuento;
  Flete = p.Flete;
  DescuentoTecleado = FleteTecleado = false;
  SetItemsChanged(true);
}

std::uint32_t TDevolucionVenta::OpcionesPago() const {
  std::uint32_t m = 0x21FEFu;
  if (!OrigenCargado) return m;
  const std::pair<std::uint32_t, double> filas[] = {{fpEfectivo, MaximoEfectivo()},
                                                    {fpCheque, MaximoCheque()},
                                                    {fpTarjeta, MaximoTarjeta()},
                                                    {fpCredito, MaximoCredito()},
                                                    {fpRetencion, MaximoRetencion()}};
  for (const auto &[fila, monto] : filas)
    if (!(monto > 0)) m &= ~fila;
  return m;
}

void TDevolucionVenta::PrepararFormaPago(TFormaPagoVenta &pago) {
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Formato = 1;
  d.Emision = Emision;
  d.Nota = Nota;
  LlenarDesglose(d);
  TFormaPago p;
  LimpiarFormaPago(p);
  p.Retencion = OrigenCargado ? 0 : Retencion();
  if (PagoOrigen.Cheque > 0) p.NumeroCheque = PagoOrigen.NumeroCheque;
  pago.MaximosDiasDeCredito = MaximosDiasDeCredito;
  pago.Copias = Copias;
  pago.VisualizarImpresion = VisualizarImpresion;
  pago.PorcRetencion = PorcRetencion;
  pago.SinCobro = SinCobro();
  pago.Preparar(OpcionesPago(), p, d);
  if (OrigenCargado && !SinCobro()) {
    // The dialog stops the person at what the source received; TomarFormaPago checks it again.
    FijarTopes(pago.Total);
    pago.MaximoEfectivo = MaximoEfectivo();
    pago.MaximoCheque = MaximoCheque();
    pago.MaximoTarjeta = MaximoTarjeta();
    pago.MaximoRetencion = MaximoRetencion();
    pago.MaximoCredito = MaximoCredito();
    // A discount or freight typed over the proposal proposes the retention's share again, and
    // every other part with it.
    pago.RetencionDeTotal = RetencionDeTotal();
    // Its share of the retention withheld on the source, what the source still owes, then the
    // rest the ways the source was settled beyond that; what was granted is taken back as it is.
    pago.PropuestaDeTotal = [liquidacion = PagoOrigen.Liquidacion](double total) {
      return ProponerDevolucion(liquidacion, total);
    };
    pago.Proponer(pago.PropuestaDeTotal(pago.Total));
    // Its units were paid their share of the source's discount and freight, and no more.
    const TFigurasDocumento parte = ParteDeDescuentoYFlete();
    pago.MinimoDescuento = parte.Descuento;
    pago.MaximoFlete = parte.Flete;
  }
}

void TDevolucionVenta::ComprobarTopes(const TFormaPago &f) const {
  // The return gives back no more of each kind than the source holds of it.
  ComprobarTopesDevolucion({f.Efectivo, f.Cheque, f.Tarjeta, f.Retencion, f.Credito, f.DescuentoProntoPago},
                           PagoOrigen.Topes);
}

void TDevolucionVenta::TomarFormaPago(const TFormaPagoVenta &pago) {
  TFormaPago vacia;
  LimpiarFormaPago(vacia);
  const TFormaPago f = pago.ObtenerFormaPago(vacia);
  if (OrigenCargado && !SinCobro()) {
    FijarTopes(pago.Total);
    ComprobarTopes(f);
    const TFigurasDocumento parte = ParteDeDescuentoYFlete();
    ComprobarDescuentoDevuelto(pago.Descuento, parte.Descuento);
    ComprobarFleteDevuelto(pago.Flete, parte.Flete);
  }
  FormaPago = f;
  AceptarRetencion(FormaPago.Retencion);
  SegundoDescuento = pago.Descuento;
  Flete = pago.Flete;
  DescuentoTecleado = pago.DescuentoTecleado;
  FleteTecleado = pago.FleteTecleado;
  Emision = QDateTime(pago.Emision, Emision.time());
  SetItemsChanged(true);
  const double items = TotalItems();
  FactorAjuste = items == 0 ? 1.0 : static_cast<double>(L(TotalFactura()) / items);
  // Its share of the source's discount and freight spreads over its lines as they spread over
  // the source's, whether its lines are parts as loaded or at prices typed again: its own factor
  // would follow the cent its share takes by the order of the returns, and the source's returns
  // would weigh, line by line in the reports, a cent apart by that order.
  if (ParteDevueltaVigente()) FactorAjuste = OrigenDevuelto.Ajuste;
  else if (OrigenDevuelto.Cargado && items != 0) FactorAjuste = FactorTecleado(items);
  Nota = pago.Nota;
  Copias = pago.Copias;
  VisualizarImpresion = pago.VisualizarImpresion;
}

bool TDevolucionVenta::Registrar() {
  // Goods back are never left pending.
  Pendiente = false;
  ProrratearOrigen();
  TIntentoRegistro intento(*this);
  if (!AceptarFormaPago(*this)) return false;
  return intento.Terminar(TVentas::Registrar());
}

// ---- The save -----------------------------------------------------------------------------------

bool TDevolucionVenta::AsignarNumero() {
  Numero = TomarNumero(ccDVV);
  NumeroNotaCredito = FormaPago.Credito > 0 ? TomarNumero(ccNCR) : QString();
  if (!DocumentosOrigen.isEmpty()) {
    DocumentoCancelado = DocumentosOrigen.first().Numero;
    TipoDocumentoCancelado = NombreTransaccion(DocumentosOrigen.first().Tipo);
  } else {
    DocumentoCancelado.clear();
    TipoDocumentoCancelado.clear();
  }
  return true;
}

void TDevolucionVenta::ComprobarBajoBloqueo() {
  TVentas::ComprobarBajoBloqueo();
  if (!OrigenCargado || SinCobro() || DocumentosOrigen.isEmpty()) return;
  TPagoOrigen pago = PagoOrigen;
  const QString numero = DocumentosOrigen.first().Numero;
  const TTransacciones tipo = DocumentosOrigen.first().Tipo;
  pago.SaldoCredito = pago.Credito;
  if (pago.Credito > 0 && BuscarClavePrimaria(TablaCXC, {numero, NombreTransaccion(tipo)}))
    pago.SaldoCredito = std::min(pago.Credito, RealCampo(*TablaCXC, "Saldo"));
  pago.Liquidacion = LeerLiquidacion(numero, tipo, pago);
  PagoOrigen = pago;
  FijarTopes(TotalOperacion());
  ComprobarTopes(FormaPago);
}

QList<TDocumento::TPaso> TDevolucionVenta::PasosAdicionales() {
  return {{"caja", [this] { return GrabarCajaDiaria(); }},
          {"libro fiscal", [this] { return GrabarLibroFiscal(); }},
          {"cuenta por cobrar", [this] { return GrabarCuentaPorCobrar(); }}};
}

bool TDevolucionVenta::GrabarCajaDiaria() {
  TFilaCaja fila = FilaCaja(DEV, QStringLiteral("S"), FormaPago.Retencion);
  // What was granted on the source is taken back, not paid out: with the parts, the total.
  fila.DescuentoProntoPago = RedondearDosDecimales(FormaPago.DescuentoProntoPago);
  // Its cash and credit without tax are its own, its credit with what it took back of what was
  // granted as the cash closing prints it; worked out over the source's returns, so that the
  // source and its returns net in each column whenever they net in its money.
  TCajaPorTipo ahora;
  ahora.Total = fila.Total;
  ahora.SinImpuesto = fila.SinImpuesto;
  ahora.Impuesto = fila.Impuesto;
  ahora.Contado = RedondearDosDecimales(static_cast<double>(fila.Contado));
  ahora.Credito = RedondearDosDecimales(FormaPago.Credito);
  ahora.Concedido = *fila.DescuentoProntoPago;
  ahora.Retencion = fila.Pago.Retencion;
  std::pair<double, double> sinImpuesto = SinImpuestoDeFila(fila, SumaExacta(ahora.Credito, ahora.Concedido));
  if (OrigenCargado && !DocumentosOrigen.isEmpty() && EsFactura(DocumentosOrigen.first().Tipo)) {
    const QString numero = DocumentosOrigen.first().Numero, tipo = NombreTransaccion(DocumentosOrigen.first().Tipo),
                  ventas = NombreSubSistema(VTA), devolucion = NombreTransaccion(DEV);
    const TCajaPorTipo origen = LeerCajaPorTipo(TablaCajaDia, numero, tipo, ventas);
    if (origen.Total != 0) {
      TCajaPorTipo antes;
      RecorrerFiltro(EncabezadosDe(DEV), FiltroDevoluciones(DEV, numero, tipo), [&](plat::Table &t) {
        const QString documento = TextoCampo(t, "Documento");
        if (documento != Numero && TextoCampo(t, "Status") != QLatin1String("A"))
          antes += LeerCajaPorTipo(TablaCajaDia, documento, devolucion, ventas);
      });
      sinImpuesto = SinImpuestoDevuelto(origen, antes, ahora);
    }
  }
  std::tie(fila.ContadoSinImpuesto, fila.CreditoSinImpuesto) = sinImpuesto;
  return GrabarFilaCaja(*TablaCajaDia, fila);
}

bool TDevolucionVenta::GrabarLibroFiscal() {
  if (DocumentosOrigen.isEmpty() || !EsFactura(DocumentosOrigen.first().Tipo)) return true;
  TFilaLibroFiscal fila = FilaLibroFiscal(DEV, true);
  // The credit notes entered by hand on the source and booked already took their part of it off
  // the book: the return takes, column by column, its share of what the source still stands at.
  const TDocumentoOrigen &origen = DocumentosOrigen.first();
  TFuenteLibro fuente;
  fuente.Libro = TablaLibroISV;
  fuente.Numero = origen.Numero;
  fuente.Tipo = origen.Tipo;
  fuente.Devoluciones = EncabezadosDe(DEV);
  fuente.TipoDevolucion = DEV;
  fuente.Excluida = Numero;
  fuente.Cuentas = TablaCXC;
  fuente.Nota = NCR;
  FilaDevolucionEnLibro(fila, fuente);
  return GrabarFilaLibroFiscal(*TablaLibroISV, fila);
}

bool TDevolucionVenta::GrabarCuentaPorCobrar() {
  if (FormaPago.Credito == 0) return true;
  TCXC cxc;
  cxc.Incrustado = true;
  cxc.TablaContador = TablaContador;
  cxc.TablaCaja = TablaCajaDia;
  cxc.TablaMaestro = TablaCliente;
  cxc.TablaMovimientos = TablaCXC;
  cxc.AsignarID(IDCliente);
  cxc.AsignarTipoOperacion(NCR);
  cxc.NumeroRecibo = NumeroNotaCredito;
  cxc.Emision = Emision;
  cxc.AsignarDiasVencimiento(0);
  cxc.Descripcion = TextoMensajeFmt(301, {Numero});
  cxc.Vendedor = IDVendedor;
  if (!DocumentosOrigen.isEmpty()) {
    // The note is a part of its source like a payment: its net and tax are its share of the
    // source's receivable row, as everything settled of it so far stands; the tax its goods bore
    // stays on the return's header, cash row and book row.
    cxc.CancelarDocumento(DocumentosOrigen.first().Numero, DocumentosOrigen.first().Tipo, FormaPago.Credito);
  } else {
    const TParteCredito parte = ParteDeCredito(FormaPago.Credito, TotalOperacion(), TotalFacturaSinImpuesto());
    cxc.AsignarMonto(parte.Neto);
    cxc.AsignarImpuesto(parte.Impuesto);
  }
  cxc.PasoGrabacion = PasoGrabacion;
  // Raises when the credit note cannot be written (the source owes less now): the whole save
  // fails with it.
  cxc.Grabar();
  return true;
}

// ---- Caption and printing ---------------------------------------------------------------------

QString TDevolucionVenta::Caption() {
  QString siguiente;
  if (TablaContador != nullptr && TablaContador->isOpen()) {
    TablaContador->refresh();
    TablaContador->first();
    siguiente = SiguienteContador(*TablaContador, ccDVV, 10);
  }
  return QString::fromUtf8("Devolución #") + siguiente + QStringLiteral("- [") +
         (IDCliente.isEmpty() ? QStringLiteral("Sin Nombre") : NombreCliente) + QLatin1Char(']');
}

QList<TImpresionVenta> TDevolucionVenta::DatosImpresion() {
  if (Numero.isEmpty()) return {};
  TImpresionVenta d;
  d.TipoImpresion = 2;
  d.IdFormato = 4425;
  d.Titulo = TextoMensajeFmt(353, {Numero, NombreCliente, NombreVendedor()});
  d.Numero = Numero;
  d.Tipo = NombreTransaccion(DEV);
  d.Copias = Copias;
  d.Preliminar = VisualizarImpresion;
  return {d};
}

TImpresionVenta TDevolucionVenta::DatosReimpresion() const {
  TImpresionVenta d;
  d.TipoImpresion = 2;
  d.IdFormato = 4425;
  d.Titulo = TextoMensajeFmt(353, {UltimoDocumento, QString(), QString()});
  d.Numero = UltimoDocumento;
  d.Tipo = NombreTransaccion(DEV);
  return d;
}
