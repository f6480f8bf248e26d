#include "purchases/devolucion_compra.h"

#include "accounts/cuentas.h"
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
  DescuentoOrigen = FleteOrigen = 0;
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

void TDevolucionCompra::TomarEncabezado(plat::Table &e) {
  Flete = FleteOrigen = RealCampo(e, "Flete");
  Descuento = DescuentoOrigen = RealCampo(e, "Descuento");
  TotalItemsOrigen = RealCampo(e, "Total Items");
  EfectivoOrigen = RealCampo(e, "Efectivo");
  ChequeOrigen = RealCampo(e, "Cheque");
  NumeroChequeOrigen = TextoCampo(e, "Cheque Número");
  CreditoOrigen = SaldoCreditoOrigen = RealCampo(e, "Crédito");
  if (CreditoOrigen > 0 && TablaCXP != nullptr && TablaCXP->isOpen()) {
    plat::Table &t = *TablaCXP;
    const QString anterior = t.indexName();
    t.setIndexName(QStringLiteral("Proveedor_Documento_Tipo_"));
    t.refresh();
    if (t.findKey({IDProveedorDeCarga.isEmpty() ? IDProveedor : IDProveedorDeCarga, TextoCampo(e, "Documento"),
                   TextoCampo(e, "Tipo documento")}))
      SaldoCreditoOrigen = std::min(CreditoOrigen, RealCampo(t, "Saldo"));
    t.setIndexName(anterior);
  }
  RetencionOrigen = RealCampo(e, "Retención");
  // What the source charged and what its earlier returns took: this one gives back its share.
  if (TablaItemsOrigen != nullptr)
    OrigenDevuelto = DocumentoDevuelto(e, *TablaItemsOrigen,
                                       {TextoCampo(e, "Documento"), TextoCampo(e, "Tipo documento"), TextoCampo(e, "Proveedor")});
  // The payment dialog retains its rate of the total to pay, tax included: the share given back
  // is the source's retention over what the source paid, so that a return retains what the
  // source retained on the same goods (over the amount before tax, a provider retaining all of
  // it would retain more than the return is worth). A source without a total retained nothing.
  const double total = RealCampo(e, "Total Operación");
  PorcRetencion = total != 0 ? static_cast<double>(static_cast<long double>(RetencionOrigen) / total) : 0;
}

int TDevolucionCompra::OpcionesFormaPago() const {
  int mascara = EfectivoOrigen != 0 ? 0x69DFE : 0x69D7E;
  if (ChequeOrigen == 0) mascara ^= 0x100;
  if (RetencionOrigen == 0) mascara ^= 0x400;
  if (CreditoOrigen == 0) mascara ^= 0x8800;
  return mascara;
}

void TDevolucionCompra::TomarParteOrigen() {
  if (const std::optional<TFigurasDocumento> p = ParteOrigen()) {
    Descuento = p->Descuento;
    Flete = p->Flete;
    return;
  }
  const double items = TotalItems();
  const long double parte = items > 0 && TotalItemsOrigen > 0 ? static_cast<long double>(items) / TotalItemsOrigen : 1.0L;
  // The share of the source's discount and freight, in cents.
  Descuento = RedondearDosDecimales(DescuentoOrigen * parte);
  Flete = RedondearDosDecimales(parte * FleteOrigen);
}

void TDevolucionCompra::Validar() {
  TomarParteOrigen();
  TCompras::Validar();
}

TDesgloseOperacion TDevolucionCompra::Desglose() {
  // A registration that was accepted and then failed left its figures in the document: the next
  // one starts again from the source's.
  TomarParteOrigen();
  return TCompras::Desglose();
}

TFormaPago TDevolucionCompra::FormaPagoActual() const {
  TFormaPago f = TCompras::FormaPagoActual();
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

void TDevolucionCompra::ComprobarBajoBloqueo() {
  TCompraFiscal::ComprobarBajoBloqueo();
  if (Credito == 0) return;
  // Said as it is, before anything is written: a debit note without its own number, or with one
  // the provider already has, is not a failure of the files.
  if (NumeroNotaDebito.trimmed().isEmpty()) throw ETarsel(TextoMensaje(1033), 1033);
  if (NotaDebitoExiste(NumeroNotaDebito)) throw ETarsel(TextoMensaje(1107), 1107);
}

void TDevolucionCompra::AceptarFormaPago(const TFormaPago &pago, const TDesgloseOperacion &desglose) {
  TCompras::AceptarFormaPago(pago, desglose);
  NumeroNotaDebito = pago.DocumentoDevuelto;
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

bool TDevolucionCompra::GrabarLibroFiscal() { return GrabarLibro(Numero, -1); }

bool TDevolucionCompra::GrabarCuentaPorPagar() {
  if (Credito == 0) return true;
  TCXP cxp(this);
  PrepararCuenta(cxp, NDB);
  cxp.AsignarNumero(NumeroNotaDebito);
  cxp.AsignarDiasVencimiento(DiasCreditoPago);
  cxp.Descripcion = TextoMensajeFmt(302, {Numero});
  // The debit note cancels the returned part of the source's payable.
  TCuentasDebitos cancelado;
  cancelado.NumeroDocumento = DocumentoDeCarga;
  cancelado.TipoDocumento = TipoDocumentoDeCarga;
  cancelado.Descripcion = TextoMensaje(302);
  cancelado.MontoAplicado = Credito;
  cancelado.ImpuestoAplicado = cxp.Impuesto;
  cancelado.MontoSinImpuesto = cxp.Neto;
  cxp.Documentos.Agregar(cancelado);
  cxp.Grabar();
  return true;
}
