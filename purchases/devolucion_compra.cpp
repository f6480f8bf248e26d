#include "purchases/devolucion_compra.h"

#include <algorithm>

#include "accounts/cuentas.h"
#include "core/base/centavos.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"

TDevolucionCompra::TDevolucionCompra(QObject *owner) : TCompraFiscal(owner) {
  CampoFechaEstadistica = QStringLiteral("Ultima devolución compra");
  CampoNumeroEstadistica = QStringLiteral("Número devuelto en compra");
  CampoMontoEstadistica = QStringLiteral("Monto devuelto en compra");
  InventarioUpdate = iuDescargar;
  TipoImpresion = 6;
  IdFormato = 4475;
  TiposReimprimibles = {DVC};
}

std::unique_ptr<TInventarioItemCompra> TDevolucionCompra::CrearItem() {
  auto l = TCompras::CrearItem();
  // The returned line keeps the product and the cost it came in with; only its quantity
  // changes, up to what is left of it.
  l->OpcionesItem &= ~(static_cast<std::uint32_t>(oiCambiarCodigo) | oiCambiarCosto | oiVerificarFactorCambio);
  l->OpcionesItem |= oiLimitarCantidad;
  return l;
}

bool TDevolucionCompra::NuevoDocumento() {
  if (!TCompras::NuevoDocumento()) return false;
  OrigenDevuelto = TDocumentoDevuelto{};
  TotalItemsOrigen = EfectivoOrigen = ChequeOrigen = CreditoOrigen = RetencionOrigen = SaldoCreditoOrigen = 0;
  TotalOrigen = 0;
  Liquidacion = TLiquidacionOrigen{};
  DescuentoOrigen = FleteOrigen = 0;
  DescuentoTecleado = FleteTecleado = false;
  Topes = propuesta_ = TPagoPorTipo{};
  NumeroChequeOrigen.clear();
  NumeroNotaDebito.clear();
  return true;
}

QString TDevolucionCompra::Caption() {
  const QString siguiente =
      TablaContador && TablaContador->isOpen() ? SiguienteContador(*TablaContador, ccDVC, 10) : QString();
  return QStringLiteral("Devolución de Compra #") + siguiente + QStringLiteral("- [") +
         (IDProveedor.isEmpty() ? QStringLiteral("Sin Nombre") : NombreProveedor) + QLatin1Char(']');
}

void TDevolucionCompra::ComprobarOrigen(plat::Table &e, const QVariantList &clave) {
  ComprobarOrigenDevuelto(&e, clave, clave.value(0).toString());
}

void TDevolucionCompra::TomarEncabezado(plat::Table &e) {
  Flete = FleteOrigen = RealCampo(e, "Flete");
  Descuento = DescuentoOrigen = RealCampo(e, "Descuento");
  TotalItemsOrigen = RealCampo(e, "Total Items");
  EfectivoOrigen = RealCampo(e, "Efectivo");
  ChequeOrigen = RealCampo(e, "Cheque");
  NumeroChequeOrigen = TextoCampo(e, "Cheque Número");
  CreditoOrigen = RealCampo(e, "Crédito");
  SaldoCreditoOrigen = SaldoOrigen(TextoCampo(e, "Documento"), TextoCampo(e, "Tipo documento"));
  RetencionOrigen = RealCampo(e, "Retención");
  // What the source charged and what its earlier returns took: this one gives back its share.
  if (TablaItemsOrigen != nullptr)
    OrigenDevuelto = DocumentoDevuelto(e, *TablaItemsOrigen,
                                       {TextoCampo(e, "Documento"), TextoCampo(e, "Tipo documento"), TextoCampo(e, "Proveedor")});
  // The payment dialog retains its rate of the total to pay, tax included: the share given back
  // is the source's retention over what the source paid, so that a return retains what the
  // source retained on the same goods (over the amount before tax, a provider retaining all of
  // it would retain more than the return is worth). A source without a total retained nothing.
  const double total = TotalOrigen = RealCampo(e, "Total Operación");
  PorcRetencion = total != 0 ? static_cast<double>(static_cast<long double>(RetencionOrigen) / total) : 0;
  // What it gives back of the source's retention is its share of what was withheld, not the
  // provider's rate of today worked out again.
  AplicarRetencion = false;
  Liquidacion = TipoDocumentoDeCarga == FCM ? LeerLiquidacion() : TLiquidacionOrigen{};
  // Until its lines say its total, what is left of the source: the rows its dialog offers.
  FijarTopes(RedondearDosDecimales(static_cast<long double>(TotalOrigen) - Liquidacion.TotalDevuelto));
  // The base the earlier returns booked and what they took, as they stored it (the source's row
  // is read no more).
  // With their lines: those that typed their own discount or freight are told from those that
  // took their shares, and what they waived stays waived.
  if (OrigenDevuelto.Cargado) {
    const QString proveedor = IDProveedorDeCarga.isEmpty() ? IDProveedor : IDProveedorDeCarga;
    OrigenDevuelto.ConLaBase = true;
    LeerTomadoEnEncabezados(OrigenDevuelto, TablaTransa,
                            FiltroDevoluciones(DVC, DocumentoDeCarga, NombreTransaccion(TipoDocumentoDeCarga), proveedor),
                            TablaItems);
  }
}

double TDevolucionCompra::SaldoOrigen(const QString &numero, const QString &tipo) {
  if (!(CreditoOrigen > 0) || TablaCXP == nullptr || !TablaCXP->isOpen()) return CreditoOrigen;
  plat::Table &t = *TablaCXP;
  const QString anterior = t.indexName();
  t.setIndexName(QStringLiteral("Proveedor_Documento_Tipo_"));
  t.refresh();
  double saldo = CreditoOrigen;
  if (t.findKey({IDProveedorDeCarga.isEmpty() ? IDProveedor : IDProveedorDeCarga, numero, tipo}))
    saldo = std::min(CreditoOrigen, RealCampo(t, "Saldo"));
  t.setIndexName(anterior);
  return saldo;
}

bool TDevolucionCompra::SinCobro() const { return DocumentoCargado && TipoDocumentoDeCarga != FCM; }

TLiquidacionOrigen TDevolucionCompra::LeerLiquidacion() {
  const QString proveedor = IDProveedorDeCarga.isEmpty() ? IDProveedor : IDProveedorDeCarga;
  const QString tipo = NombreTransaccion(TipoDocumentoDeCarga);
  TLiquidacionOrigen o;
  o.Total = TotalOrigen;
  o.RetencionPropia = RetencionOrigen;
  o.Recibido = {EfectivoOrigen, ChequeOrigen, 0, 0, 0, 0};
  o.Saldo = std::min(CreditoOrigen, SaldoCreditoOrigen);
  TFuenteLiquidacion fuente;
  fuente.Encabezados = TablaTransa;
  fuente.CampoNota = "Número nota débito";
  // What a return took back of what the provider granted stands in its "Contado" beyond its cash
  // and cheque.
  fuente.Concedido = [](plat::Table &t) {
    return std::max(0.0, RedondearDosDecimales(static_cast<long double>(RealCampo(t, "Contado")) -
                                               RealCampo(t, "Efectivo") - RealCampo(t, "Cheque")));
  };
  fuente.Cuentas = TablaCXP;
  fuente.Clave = {tipo, DocumentoDeCarga, proveedor};
  fuente.Nota = NDB;
  return ::LeerLiquidacion(o, FiltroDevoluciones(DVC, DocumentoDeCarga, tipo, proveedor), fuente);
}

void TDevolucionCompra::FijarTopes(double total) { Topes = TopesDevolucion(Liquidacion, total); }

int TDevolucionCompra::OpcionesFormaPago() const {
  // The rows of the kinds the return may take back.
  int mascara = MaximoEfectivo() > 0 ? 0x69DFE : 0x69D7E;
  if (!(MaximoCheque() > 0)) mascara ^= 0x100;
  if (!(MaximoRetencion() > 0)) mascara ^= 0x400;
  if (!(MaximoCredito() > 0)) mascara ^= 0x8800;
  return mascara;
}

TFigurasDocumento TDevolucionCompra::ParteDeDescuentoYFlete() {
  if (const std::optional<TFigurasDocumento> p = ParteOrigen()) return *p;
  const double items = TotalItems();
  if (!OrigenDevuelto.Cargado) {
    TFigurasDocumento p;
    p.Descuento = ParteDevueltaDeLosItems(DescuentoOrigen, items, TotalItemsOrigen);
    p.Flete = ParteDevueltaDeLosItems(FleteOrigen, items, TotalItemsOrigen);
    return p;
  }
  // Lines that are not parts of the source's weigh by their goods, after those of the earlier
  // returns that took their shares.
  TFigurasDevueltas bienes;
  bienes.Total = items;
  return OrigenDevuelto.ParteTecleada(bienes);
}

void TDevolucionCompra::TomarParteOrigen() {
  DescuentoTecleado = FleteTecleado = false;
  const TFigurasDocumento p = ParteDeDescuentoYFlete();
  Descuento = p.Descuento;
  Flete = p.Flete;
}

void TDevolucionCompra::ComprobarPreciosOrigen() {
  for (int i = 0; i < Lineas.size(); ++i) Lineas[i].ComprobarPrecioOrigen(Lineas[i].Precio);
}

void TDevolucionCompra::Validar() {
  ComprobarPreciosOrigen();
  TomarParteOrigen();
  TCompras::Validar();
  propuesta_ = TPagoPorTipo{};
  if (!DocumentoCargado || SinCobro()) return;
  const double total = TotalOperacion();
  FijarTopes(total);
  propuesta_ = ProponerDevolucion(Liquidacion, total);
}

TDesgloseOperacion TDevolucionCompra::Desglose() {
  // A registration that was accepted and then failed left its figures in the document: the next
  // one starts again from the source's.
  TomarParteOrigen();
  return TCompras::Desglose();
}

TFormaPago TDevolucionCompra::FormaPagoActual() const {
  TFormaPago f = TCompras::FormaPagoActual();
  if (DocumentoCargado && !SinCobro()) {
    // What the source still owes is lowered first; the rest comes back in money.
    f.Efectivo = propuesta_.Efectivo;
    f.Cheque = propuesta_.Cheque;
    f.Tarjeta = propuesta_.Tarjeta;
    f.Credito = propuesta_.Credito;
    f.Retencion = propuesta_.Retencion;
    f.DescuentoProntoPago = propuesta_.Concedido;
  }
  if (ChequeOrigen > 0 && f.NumeroCheque.trimmed().isEmpty()) f.NumeroCheque = NumeroChequeOrigen;
  if (CreditoOrigen > 0) f.DocumentoDevuelto = NumeroNotaDebito.isEmpty() ? DocumentoDeCarga : NumeroNotaDebito;
  return f;
}

bool TDevolucionCompra::NotaDebitoExiste(const QString &numero) const {
  if (TablaCXP == nullptr || !TablaCXP->isOpen()) return false;
  plat::Table &t = *TablaCXP;
  const QString anterior = t.indexName();
  t.setIndexName(QStringLiteral("Proveedor_Documento_Tipo_"));
  t.refresh();
  const bool existe = t.findKey({IDProveedor, numero, NombreTransaccion(NDB)});
  t.setIndexName(anterior);
  return existe;
}

void TDevolucionCompra::ComprobarTopes(const TFormaPago &pago) const {
  // The return takes back no more of each kind than the source holds of it.
  ComprobarTopesDevolucion({pago.Efectivo, pago.Cheque, pago.Tarjeta, pago.Retencion, pago.Credito,
                            pago.DescuentoProntoPago},
                           Topes);
}

void TDevolucionCompra::ComprobarBajoBloqueo() {
  TCompraFiscal::ComprobarBajoBloqueo();
  if (DocumentoCargado && !SinCobro()) {
    // Another station may have paid the source or returned part of it since it was loaded.
    SaldoCreditoOrigen = SaldoOrigen(DocumentoDeCarga, NombreTransaccion(TipoDocumentoDeCarga));
    Liquidacion = LeerLiquidacion();
    FijarTopes(TotalOperacionRegistrado);
    TFormaPago pagado;
    pagado.Efectivo = Efectivo;
    pagado.Cheque = Cheque;
    pagado.Tarjeta = Tarjeta;
    pagado.Credito = Credito;
    pagado.Retencion = RetencionPago;
    pagado.DescuentoProntoPago = Concedido;
    ComprobarTopes(pagado);
  }
  if (Credito == 0) return;
  // Said as it is, before anything is written: a debit note without its own number, or with one
  // the provider already has, is not a failure of the files.
  if (NumeroNotaDebito.trimmed().isEmpty()) throw ETarsel(TextoMensaje(1033), 1033);
  if (NotaDebitoExiste(NumeroNotaDebito)) throw ETarsel(TextoMensaje(1107), 1107);
}

void TDevolucionCompra::AceptarFormaPago(const TFormaPago &pago, const TDesgloseOperacion &desglose) {
  if (DocumentoCargado && !SinCobro()) {
    FijarTopes(RedondearDosDecimales(desglose.F1.TotalOperacion));
    ComprobarTopes(pago);
    // Its units were paid their share of the source's discount and freight, and no more.
    const TFigurasDocumento parte = ParteDeDescuentoYFlete();
    ComprobarDescuentoDevuelto(desglose.F1.Descuento, parte.Descuento);
    ComprobarFleteDevuelto(desglose.F1.Flete, parte.Flete);
  }
  TCompras::AceptarFormaPago(pago, desglose);
  NumeroNotaDebito = pago.DocumentoDevuelto;
  // What the person typed of the discount and the freight, even to its share, its header marks:
  // the returns after it take theirs of each as though it had not typed it.
  DescuentoTecleado = desglose.DescuentoTecleado;
  FleteTecleado = desglose.FleteTecleado;
  // At its shares of the source's discount and freight, they spread over its lines as they spread
  // over the source's.
  if (const std::optional<TFigurasDocumento> p = ParteOrigen(); p && p->Descuento == Descuento && p->Flete == Flete)
    FactorProrrateo = OrigenDevuelto.Ajuste;
}

bool TDevolucionCompra::AsignarNumero() {
  Numero = TomarNumero(ccDVC);
  DocumentoCancelado = DocumentoDeCarga;
  TipoDocumentoCancelado = NombreTransaccion(TipoDocumentoDeCarga);
  return true;
}

void TDevolucionCompra::EscribirEncabezado(plat::Table &t) {
  TCompraFiscal::EscribirEncabezado(t);
  CampoTabla(t, "Número nota débito").setString(Credito > 0 ? NumeroNotaDebito : QString());
}

bool TDevolucionCompra::GrabarLibroFiscal() {
  TFilaLibroFiscal fila = FilaLibro(Numero, -1);
  // The debit notes entered by hand on the source and booked already took their part of it off
  // the book: the return takes, column by column, its share of what the source still stands at.
  if (DocumentoCargado && TipoDocumentoDeCarga == FCM) {
    TFuenteLibro fuente;
    fuente.Libro = TablaLibros;
    fuente.Numero = DocumentoDeCarga;
    fuente.Tipo = FCM;
    fuente.Proveedor = IDProveedorDeCarga.isEmpty() ? IDProveedor : IDProveedorDeCarga;
    fuente.Devoluciones = TablaTransa;
    fuente.TipoDevolucion = DVC;
    fuente.Excluida = Numero;
    fuente.Cuentas = TablaCXP;
    fuente.Nota = NDB;
    FilaDevolucionEnLibro(fila, fuente);
  }
  return GrabarFilaLibroFiscal(*TablaLibros, fila);
}

bool TDevolucionCompra::GrabarCuentaPorPagar() {
  if (Credito == 0) return true;
  TCXP cxp(this);
  PrepararCuenta(cxp, NDB);
  cxp.AsignarNumero(NumeroNotaDebito);
  cxp.AsignarDiasVencimiento(DiasCreditoPago);
  cxp.Descripcion = TextoMensajeFmt(302, {Numero});
  // The debit note cancels the returned part of the source's payable, a part of it like a
  // payment: its net and tax are its share of the payable, as everything settled of it so far
  // stands; the tax its goods bore stays on the return's header and book row.
  cxp.CancelarDocumento(DocumentoDeCarga, TipoDocumentoDeCarga, Credito, TextoMensaje(302));
  cxp.Grabar();
  return true;
}
