/*
 * Adds to the common purchase save what a fiscal document needs: a purchase-book row and, when
 * part of the total is on credit, a payable. TCompraFiscal opens the extra tables, declares them
 * for the save and places the two writes among the inherited steps; TFacturaCompra decides whether
 * each write applies. Both writes read the provider and the registered totals held by the
 * document, so those must be settled before the steps run. The invoice takes its number from the
 * provider, and that number identifies the book row and the payable alike.
 */
#include "purchases/factura_compra.h"

#include "accounts/cuentas.h"
#include "core/base/excepciones.h"
#include "core/base/impuestos.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/pagos.h"
#include "core/base/tablas.h"
#include "documents/filas_registro.h"

// ---- What the invoice and the return share ---------------------------------------------------

TCompraFiscal::TCompraFiscal(QObject *owner) : TCompras(owner) { AfectaLibroFiscal = true; }

// Opening stops at the first table that fails, so after a false the later pointers have not been
// set by this call.
bool TCompraFiscal::AbrirTablasDocumento(const QString &carpeta) {
  return AbrirTablaPropia(TablaCajaDia, carpeta, QStringLiteral("TRCAJDIA")) &&
         AbrirTablaPropia(TablaLibros, carpeta, QStringLiteral("TRLIBROS")) &&
         AbrirTablaPropia(TablaCXP, carpeta, QStringLiteral("TRCXP"));
}

QList<plat::Table *> TCompraFiscal::TablasGrabacion() const {
  QList<plat::Table *> r = TCompras::TablasGrabacion();
  // A table may be unopened or already listed by the base; both are skipped, so this loop adds no
  // null and no table twice.
  for (plat::Table *t : {TablaLibros, TablaCXP, TablaProveedor, TablaCajaDia})
    if (t != nullptr && !r.contains(t)) r.append(t);
  return r;
}

QList<TDocumento::TPaso> TCompraFiscal::PasosGrabacion() {
  QList<TPaso> pasos = TCompras::PasosGrabacion();
  // If no step is named "origenes", i ends at the list's size and the insert below becomes an
  // append, still ahead of the payable.
  int i = 0;
  while (i < pasos.size() && QLatin1String(pasos[i].Nombre) != QLatin1String("origenes")) ++i;
  pasos.insert(i, {"libro", [this] { return GrabarLibroFiscal(); }});
  pasos.append({"cuenta por pagar", [this] { return GrabarCuentaPorPagar(); }});
  return pasos;
}

void TCompraFiscal::PrepararCuenta(TCXP &cxp, TTransacciones operacion) {
  cxp.Incrustado = true;
  cxp.TablaContador = TablaContador;
  cxp.TablaCaja = TablaCajaDia;
  cxp.TablaMaestro = TablaProveedor;
  cxp.TablaMovimientos = TablaCXP;
  cxp.TablaLibros = TablaLibros;
  cxp.AsignarID(IDProveedor);
  cxp.AsignarTipoOperacion(operacion);
  cxp.Emision = Emision;
  // Credit carries tax in the document's own proportion: 58 on credit out of 116 with 16 of tax
  // gives 8 of tax and 50 net.
  const TParteCredito parte = DividirCredito(Credito, TotalImpuestoRegistrado, TotalOperacionRegistrado);
  cxp.AsignarMonto(parte.Neto);
  cxp.AsignarImpuesto(parte.Impuesto);
}

TFilaLibroFiscal TCompraFiscal::FilaLibro(const QString &numero, int signo) {
  // With signo -1 a total of 116 enters the row as -116; with 1 it is unchanged.
  auto v = [&](double x) { return static_cast<double>(static_cast<long double>(signo) * x); };
  TFilaLibroFiscal r;
  r.Documento = numero;
  r.Tipo = TipoDocumento();
  r.SubSistema = CMP;
  r.SubIdentificador = IDProveedor;
  r.Fecha = Emision.date();
  r.Hora = Hora.time();
  r.Id = IDProveedor;
  r.Nombre = NombreProveedor;
  r.Rif = RifProveedor;
  r.Nit = NitProveedor;
  // A return's totals are turned with its base and tax, as a sales return's are: the book's totals
  // then add up to what was bought.
  r.TotalConImpuesto = v(TotalOperacionRegistrado);
  r.TotalSinImpuesto = v(TotalFacturaRegistrada);
  r.ClaseFiscal = ProveedorExtranjero ? QStringLiteral("ET") : QStringLiteral("NA");
  r.Base = v(TotalBaseImponibleRegistrada);
  r.Impuesto = v(TotalImpuestoImponibleRegistrado);
  r.SinDerechoACredito = v(TotalSinDerechoACreditoRegistrado);
  return r;
}

// TablaLibros is dereferenced unchecked, so the document's tables must have been opened first.
bool TCompraFiscal::GrabarLibro(const QString &numero, int signo) {
  return GrabarFilaLibroFiscal(*TablaLibros, FilaLibro(numero, signo));
}

// ---- Invoice --------------------------------------------------------------------------------

TFacturaCompra::TFacturaCompra(QObject *owner) : TCompraFiscal(owner) {
  CampoFechaEstadistica = QStringLiteral("Ultima compra");
  CampoNumeroEstadistica = QStringLiteral("Número comprados");
  CampoMontoEstadistica = QStringLiteral("Monto comprado");
  TiposSinMovimiento = {NEC};
  TipoImpresion = 5;
  IdFormato = 4470;
  TiposReimprimibles = {FCM};
}

std::unique_ptr<TInventarioItemCompra> TFacturaCompra::CrearItem() {
  auto l = TCompras::CrearItem();
  l->OpcionesItem |= oiAjustarPrecios;
  return l;
}

QString TFacturaCompra::NumeroDocumento() const {
  // An empty number is an error only while saving; at other times the caller gets the empty
  // string.
  if (Estado == etGrabando && Numero.isEmpty()) throw ETarsel(TextoMensaje(1027), 1027);
  return Numero;
}

QString TFacturaCompra::Caption() {
  if (Reabierto)
    return QStringLiteral("* Factura de Compra Temporal #") + Numero + QStringLiteral(" - [[") + NombreProveedor +
           QLatin1Char(']');
  // Without a provider, even a number already typed is left out of the caption.
  if (IDProveedor.isEmpty()) return QStringLiteral("Factura de Compra #<sin numero> - [Sin Nombre]");
  return QStringLiteral("Factura de Compra #") + (Numero.isEmpty() ? QStringLiteral("<sin numero>") : Numero) +
         QStringLiteral(" - [") + NombreProveedor + QLatin1Char(']');
}

int TFacturaCompra::OpcionesFormaPago() const {
  int mascara = MaximosDiasDeCredito > 0 ? 0x61DFE : 0x615FE;
  // Both masks contain 0x400, so the XOR clears it: 0x61DFE becomes 0x619FE. On a mask lacking
  // that bit it would switch the row on instead.
  if (!AplicarRetencion) mascara ^= 0x400;
  return mascara;
}

void TFacturaCompra::AceptarFormaPago(const TFormaPago &pago, const TDesgloseOperacion &desglose) {
  TCompras::AceptarFormaPago(pago, desglose);
  // Days left in the payment record are dropped when nothing is on credit.
  AsignarDiasDeVencimiento(Credito > 0 ? pago.DiasCredito : 0);
}

void TFacturaCompra::TomarLinea(TInventarioItemCompra &linea) {
  // Goods already received with a delivery note: neither product nor quantity may change.
  if (linea.TipoDocumentoOrigen == QLatin1String("NEC"))
    linea.OpcionesItem &= ~static_cast<std::uint32_t>(oiCambiarCodigo | oiCambiarCantidad);
}

bool TFacturaCompra::AsignarNumero() {
  // The provider's own number: nothing is drawn.
  NumeroDocumento();
  // NumeroDocumento was called for its exception: a save without a number stops there with 1027.
  return true;
}

void TFacturaCompra::ComprobarBajoBloqueo() {
  // Another station may have saved the same provider number since it was typed.
  if (!Reabierto && NumeroProveedorUsado(Numero)) throw ETarsel(TextoMensaje(1028), 1028);
  TCompras::ComprobarBajoBloqueo();
}

bool TFacturaCompra::GrabarLibroFiscal() {
  // A pending invoice has nothing to book yet, and true lets the save continue.
  if (Pendiente) return true;
  return GrabarLibro(NumeroDocumento(), 1);
}

bool TFacturaCompra::GrabarCuentaPorPagar() {
  // An invoice paid in full leaves no payable.
  if (Pendiente || Credito == 0) return true;
  TCXP cxp(this);
  PrepararCuenta(cxp, FCM);
  cxp.NumeroAsignado = NumeroDocumento();
  cxp.Descripcion = TextoMensajeFmt(300, {NumeroDocumento()});
  cxp.AsignarDiasVencimiento(DiasCreditoPago);
  cxp.Grabar();
  return true;
}
