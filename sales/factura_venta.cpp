/*
 * Carries a sales invoice from its payment to its stored rows and print jobs, and loads pending
 * invoices, quotes and delivery notes into it. PrepararFormaPago fills the payment rules from the
 * document and TomarFormaPago writes the accepted ones back; the options taken there steer
 * AsignarNumero, the steps of PasosAdicionales and DatosImpresion. Numbers must be drawn before
 * those steps run, because the rows carry them. Pendiente cuts the path short: no payment, no
 * extra rows, nothing to print. A reopened pending invoice is held locked through
 * bloqueoPendiente_ until its save or a new document lets it go.
 */
#include "sales/factura_venta.h"

#include <QDir>

#include "accounts/cuentas.h"
#include "core/base/centavos.h"
#include "core/base/contexto.h"
#include "core/base/impuestos.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/devices/dispositivos.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "sales/auxiliares_ventas.h"
#include "sales/pago_documento.h"

namespace {

QString Control(const QString &carpeta) { return QDir(carpeta).filePath(QStringLiteral("control.ini")); }

}  // namespace

// Indexed by FormatoImpresion - 1. PrepararFormaPago lists the titles in this same order, so
// changing the order here changes what a stored FormatoImpresion means.
const int TFacturaVenta::kFormatos[4] = {4419, 4565, 4545, 4555};

// The text is returned as read; the month's form is not checked here.
QString MesDeTrabajo(const QString &carpeta) {
  return plat::IniFile::Read(Control(carpeta), QStringLiteral("Cierre"), QStringLiteral("MT"));
}

TFacturaVenta::TFacturaVenta(QObject *owner) : TVentas(owner) {
  CampoFechaEstadistica = QStringLiteral("Ultima venta");
  CampoNumeroEstadistica = QStringLiteral("Número vendido");
  CampoMontoEstadistica = QStringLiteral("Monto vendido");
  AfectaLibroFiscal = true;
  TiposSinMovimiento = {NET};
  TiposReimprimibles = {FCN, FCR};
  // Only a default: the owner may put another function here or empty it, since Registrar tests it
  // before the call.
  Gaveta = [] { AbrirGaveta(); };
}

bool TFacturaVenta::AbrirTablas(const QString &carpeta) {
  if (!TVentas::AbrirTablas(carpeta)) return false;
  if (!AbrirTablaPropia(TablaCajaDia, carpeta, QStringLiteral("TRCAJDIA")) ||
      !AbrirTablaPropia(TablaLibroISV, carpeta, QStringLiteral("TRLIBROS")) ||
      !AbrirTablaPropia(TablaCXC, carpeta, QStringLiteral("TRCXC")))
    return false;
  // Read only once all the tables have opened, so a failed opening leaves Copias as it was.
  Copias = CopiasConfiguradas(carpeta, QStringLiteral("Copias_FacturaV"));
  return true;
}

QList<plat::Table *> TFacturaVenta::TablasGrabacion() const {
  QList<plat::Table *> r = TVentas::TablasGrabacion();
  // Adds the tables that the extra steps of the save write to. The base list may already hold some
  // of them, hence the test for duplicates; a null pointer is skipped.
  for (plat::Table *t : {TablaCajaDia, TablaLibroISV, TablaCXC, TablaCliente, TablaContador})
    if (t != nullptr && !r.contains(t)) r.append(t);
  return r;
}

int TFacturaVenta::IdFormato() const {
  // FormatoImpresion counts from 1: 3 gives 4545. A value outside 1 to 4 falls back to the first
  // format, 4419, instead of reading past the array.
  return FormatoImpresion >= 1 && FormatoImpresion <= 4 ? kFormatos[FormatoImpresion - 1] : kFormatos[0];
}

bool TFacturaVenta::PermiteGenerarNotaEntrega() const {
  // Only the first source is looked at here. If it is not a delivery note, the lines need no
  // check.
  if (DocumentosOrigen.isEmpty() || DocumentosOrigen.first().Tipo != NET) return true;
  for (int i = 0; i < Lineas.size(); ++i)
    if (Lineas[i].TipoDocumentoOrigen != NombreTransaccion(NET)) return true;
  // Reached when no line has another origin. One line typed by hand, whose origin type is empty,
  // is enough to return true above; a document without lines also ends here.
  return false;
}

bool TFacturaVenta::PermaneceTemporal() const {
  // A single quote or delivery note among the sources is enough to return false, whatever its
  // position.
  for (const TDocumentoOrigen &o : DocumentosOrigen)
    if (o.Tipo == PVT || o.Tipo == NET) return false;
  return true;
}

// ---- Before the payment -----------------------------------------------------------------------

double TFacturaVenta::DescuentoPropuesto() {
  // A fraction of 0 means that neither the customer nor the ranges give a discount, so the amount
  // already on the document is kept. With items of 200 and a fraction of 0.05 the result is 10.
  const double f = FraccionDescuento();
  return f != 0 ? static_cast<double>(L(TotalItems()) * f) : SegundoDescuento;
}

double TFacturaVenta::FraccionDescuento() {
  // The customer's discount is a percent and becomes a fraction here: 5 gives 0.05. It wins over
  // the ranges, whose Porcentaje is returned unchanged and so must already be a fraction.
  if (DescuentoCliente > 0) return static_cast<double>(L(DescuentoCliente) * 0.01L);
  const TRangoDescuento *rangos = Contexto().RangoDescuento;
  const double items = TotalItems();
  // The comparison is strict. With thresholds of 100 and 500, items of 80 take the first range,
  // 100 takes the second and 500 the third. The third range's own Minimo is not read.
  for (int i = 0; i < 2; ++i)
    if (rangos[i].Minimo > items) return rangos[i].Porcentaje;
  return rangos[2].Porcentaje;
}

std::uint32_t TFacturaVenta::OpcionesPago() const {
  // The two masks differ in the bit 0x100 alone. The tests that follow only clear bits, so their
  // order does not matter and none can bring back a row that another removed.
  std::uint32_t m = OpcionesCliente.Contiene(ocChequePermitido) ? 0x37FEFu : 0x37EEFu;
  if (!OpcionesCliente.Contiene(ocCreditoPermitido)) m &= ~static_cast<std::uint32_t>(fpCredito);
  if (!OpcionesCliente.Contiene(ocAplicarRetencion)) m &= ~static_cast<std::uint32_t>(fpRetencion);
  if (!PermiteGenerarNotaEntrega()) m &= ~static_cast<std::uint32_t>(fpNotaEntrega);
  return m;
}

// Works on a copy of FormaPago, but sets SegundoDescuento on the document itself, because
// LlenarDesglose works out the totals from the document. Unlike DescuentoPropuesto, it puts 0
// there when no discount applies.
void TFacturaVenta::PrepararFormaPago(TFormaPagoVenta &pago) {
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Formato = 1;
  d.Emision = Emision;
  QStringList cancela;
  for (const TDocumentoOrigen &o : DocumentosOrigen)
    if (o.Tipo == PVT || o.Tipo == NET) cancela << NombreTransaccion(o.Tipo) + QLatin1Char('-') + o.Numero;
  // When the invoice comes from quotes or delivery notes, a message listing them, such as
  // type-number pairs parted by commas, takes the place of the document's note. The size of the
  // Nota column goes along as the limit for that text.
  d.Nota = cancela.isEmpty() ? Nota : TextoMensajeConLista(304, cancela, QStringLiteral(", "), TamanoCampo(TablaTransa, QStringLiteral("Nota")));
  // The discount offered is the customer's or the ranges', none without them; the totals shown
  // are worked out with the discount shown.
  const double f = FraccionDescuento();
  SegundoDescuento = f != 0 ? static_cast<double>(L(TotalItems()) * f) : 0;
  LlenarDesglose(d);
  TFormaPago p = FormaPago;
  p.Retencion = Retencion();
  // The credit days start again from 0 for each payment; the customer's limit travels apart, in
  // MaximosDiasDeCredito.
  p.DiasCredito = 0;

  pago.MaximosDiasDeCredito = MaximosDiasDeCredito;
  pago.Copias = Copias;
  pago.VisualizarImpresion = VisualizarImpresion;
  // GenerarNota stays on from one invoice to the next, so it is offered only if this document can
  // still have a note.
  pago.ImprimirNotaEntrega = PermiteGenerarNotaEntrega() && GenerarNota;
  pago.CopiasNotaEntrega = CopiasNota;
  pago.ImprimirReciboCaja = ImprimirRecibo;
  pago.CopiasReciboCaja = CopiasRecibo;
  // Cleared first so that filling the same object twice does not double the list. The position of
  // a title, counted from 1, is its FormatoImpresion.
  pago.Formatos.clear();
  for (int id : kFormatos) pago.Formatos << TituloReporte(id);
  pago.FormatoImpresion = FormatoImpresion;
  pago.PorcRetencion = PorcRetencion;
  pago.Preparar(OpcionesPago(), p, d);
}

// Takes back what the payment accepted. The discount and freight are assigned before FactorAjuste
// is worked out, since that ratio must reflect the final figures.
void TFacturaVenta::TomarFormaPago(const TFormaPagoVenta &pago) {
  FormaPago = pago.ObtenerFormaPago(FormaPago);
  AceptarRetencion(FormaPago.Retencion);
  VueltoImpresion = FormaPago.Cambio;
  SegundoDescuento = pago.Descuento;
  Flete = pago.Flete;
  // The payment gives a date only; the time of day already in Emision is kept.
  Emision = QDateTime(pago.Emision, Emision.time());
  // Days left over from a credit that was then set to 0 are dropped, so a cash invoice gets no
  // term.
  AsignarDiasDeVencimiento(FormaPago.Credito > 0 ? FormaPago.DiasCredito : 0);
  const double items = TotalItems();
  // Ratio of the invoice total to its items: 190 over 200 gives 0.95. Without items the factor is
  // 1, which avoids a division by zero.
  FactorAjuste = items == 0 ? 1.0 : static_cast<double>(L(TotalFactura()) / items);
  Nota = pago.Nota;
  Copias = pago.Copias;
  // Zero or less means that no format was chosen, and the earlier one stays.
  if (pago.FormatoImpresion > 0) FormatoImpresion = pago.FormatoImpresion;
  VisualizarImpresion = pago.VisualizarImpresion;
  // The tick counts only if its row was shown. Otherwise a hidden row could make AsignarNumero
  // draw a number for a note that this document does not allow; the receipt follows the same rule.
  GenerarNota = pago.Muestra(fpNotaEntrega) && pago.ImprimirNotaEntrega;
  CopiasNota = pago.CopiasNotaEntrega;
  ImprimirRecibo = pago.Muestra(fpReciboCaja) && pago.ImprimirReciboCaja;
  CopiasRecibo = pago.CopiasReciboCaja;
  SetItemsChanged(true);
}

bool TFacturaVenta::Registrar() {
  // Built before the payment so that it spans the whole attempt. Both paths that reach the save
  // pass their result through Terminar; a refused payment leaves without it.
  TIntentoRegistro intento(*this);
  if (Pendiente) return intento.Terminar(TVentas::Registrar());
  if (!AceptarFormaPago(*this)) return false;
  // The drawer opens before the save, so it is already open if the save then fails.
  if (Gaveta) Gaveta();
  return intento.Terminar(TVentas::Registrar());
}

// ---- The save ---------------------------------------------------------------------------------

bool TFacturaVenta::AsignarNumero() {
  // A reopened pending invoice saved as pending again keeps the number it was loaded with, so that
  // it replaces itself; a new one draws a fresh pending number.
  if (Pendiente) Numero = Reabierto ? NumeroCargado : TomarNumeroPendiente();
  else Numero = TomarNumero(ccFCT);
  if (Pendiente) {
    // A pending save never prints: no note and no receipt numbers are drawn for it.
    CargadoDeNota = false;
    NumeroNota.clear();
    NumeroRecibo.clear();
    return true;
  }
  // The note and receipt numbers are drawn here, ahead of the steps that write them. When there is
  // no note the old number is cleared, because GenerarNotaEntrega and DatosImpresion both take an
  // empty one as no note.
  if (GenerarNota) {
    NumeroNota = TomarNumero(ccNET);
    TipoNota = NET;
    CargadoDeNota = true;
  } else {
    NumeroNota.clear();
    CargadoDeNota = false;
  }
  NumeroRecibo = ImprimirRecibo ? TomarNumero(ccREC) : QString();
  return true;
}

QList<TDocumento::TPaso> TFacturaVenta::PasosAdicionales() {
  // Each step returns true when it has nothing to do, so a pending save passes through all four
  // without writing. The lambdas hold this, so the list must not outlive the invoice.
  return {{"nota de entrega", [this] { return GenerarNotaEntrega(); }},
          {"caja", [this] { return GrabarCajaDiaria(); }},
          {"libro fiscal", [this] { return GrabarLibroFiscal(); }},
          {"cuenta por cobrar", [this] { return GrabarCuentaPorCobrar(); }}};
}

bool TFacturaVenta::GrabarCajaDiaria() {
  if (Pendiente) return true;
  // TipoDocumento() follows the accepted payment: FCR if any part is on credit, else FCN. Without
  // a receipt the row gets no value at all rather than an empty number.
  return GrabarFilaCaja(*TablaCajaDia, FilaCaja(TipoDocumento(), QStringLiteral("E"), Retencion(),
                                                ImprimirRecibo ? std::optional<QString>(NumeroRecibo) : std::nullopt));
}

bool TFacturaVenta::GrabarLibroFiscal() {
  if (Pendiente) return true;
  return GrabarFilaLibroFiscal(*TablaLibroISV, FilaLibroFiscal(TipoDocumento(), false));
}

bool TFacturaVenta::GrabarCuentaPorCobrar() {
  // Nothing is owed on an invoice paid in full, so it leaves no receivable.
  if (Pendiente || FormaPago.Credito == 0) return true;
  TCXC cxc;
  // The embedded object is given this invoice's own tables and PasoGrabacion, so the receivable is
  // written as part of the same save and not as a separate operation.
  cxc.Incrustado = true;
  cxc.TablaContador = TablaContador;
  cxc.TablaCaja = TablaCajaDia;
  cxc.TablaMaestro = TablaCliente;
  cxc.TablaMovimientos = TablaCXC;
  cxc.AsignarID(IDCliente);
  cxc.AsignarTipoOperacion(FCR);
  // The receivable carries the invoice's number, already drawn in AsignarNumero.
  cxc.NumeroAsignado = Numero;
  cxc.Emision = Emision;
  cxc.AsignarDiasVencimiento(DiasDeVencimiento());
  cxc.Descripcion = TextoMensajeFmt(300, {Numero});
  // Only the credit part is owed. It is split into net and tax from the invoice's total and its
  // total before tax, so that the two can be stored apart.
  const TParteCredito parte = ParteDeCredito(FormaPago.Credito, TotalOperacion(), TotalFacturaSinImpuesto());
  cxc.AsignarMonto(parte.Neto);
  cxc.AsignarImpuesto(parte.Impuesto);
  cxc.Vendedor = IDVendedor;
  cxc.PasoGrabacion = PasoGrabacion;
  cxc.Grabar();
  return true;
}

// Works in two passes: the first picks the lines and adds up their figures, because the header is
// written before any line; the second writes the lines and their serials. A false from any write
// stops the step.
bool TFacturaVenta::GenerarNotaEntrega() {
  if (Pendiente || !GenerarNota || NumeroNota.isEmpty()) return true;
  const QString net = NombreTransaccion(NET);
  QList<int> elegibles;
  long double total = 0, impuesto = 0, sinImpuesto = 0, costo = 0;
  for (int i = 0; i < Lineas.size(); ++i) {
    TInventarioItemVenta &l = Lineas[i];
    // Goods that came from a delivery note were already delivered under it, so they stay off the
    // new one.
    if (l.TipoDocumentoOrigen == net) continue;
    elegibles << i;
    total += l.Total;
    impuesto += l.ImpuestoLinea;
    sinImpuesto += l.TotalSinImpuesto();
    costo += l.CostoTotal();
  }
  if (elegibles.isEmpty()) return true;
  // The gross of the whole invoice, delivered lines included; it is the base for the note's share.
  const long long items = EnCentavos(TotalItems());
  // The lambda below captures total by reference, so it has to be rounded before the first call.
  total = RedondearDosDecimales(total);
  // The note's share of the document's discount and freight, exact in whole cents: its goods of
  // the invoice's, half a cent away from zero, as every share of a stored figure.
  const auto parte = [&](double figura) {
    return items == 0 ? 0.0 : DesdeCentavos(ProporcionExacta(EnCentavos(figura), EnCentavos(total), items));
  };
  // With 200.00 of items, 60.00 of them on the note, and a discount of 10.00, the note takes 1000
  // x 6000 / 20000 = 300 cents, that is 3.00.
  const double descuento = parte(DescuentoDocumento());
  const double flete = parte(FleteDocumento());
  // Rounded once, after adding: three lines with 0.004 of tax give 0.012 and then 0.01, where
  // rounding each line first would give 0.
  impuesto = RedondearDosDecimales(impuesto);
  sinImpuesto = RedondearDosDecimales(sinImpuesto);
  costo = RedondearDosDecimales(costo);
  plat::Table &h = *EncabezadosDe(NET);
  if (!AgregarRegistro(h)) return false;
  auto s = [](plat::Table &t, const char *c, const QString &v) { CampoTabla(t, c).setString(v); };
  auto f = [](plat::Table &t, const char *c, double v) { CampoTabla(t, c).setFloat(v); };
  s(h, "Documento", NumeroNota);
  s(h, "Tipo documento", net);
  s(h, "Cliente", IDCliente);
  s(h, "Nombre Cliente", NombreCliente);
  s(h, "R.I.F.", RifCliente);
  s(h, "N.I.T.", NitCliente);
  s(h, "Orden de Compra", OrdenCompra);
  s(h, "Dirección", DireccionCliente);
  s(h, "Teléfono", TelefonoCliente);
  CampoTabla(h, "Emisión").setDate(Emision.date());
  CampoTabla(h, "Vencimiento").setDate(FechaVencimiento().date());
  CampoTabla(h, "Hora").setTime(Hora.time());
  f(h, "Total Items", static_cast<double>(total));
  f(h, "Flete", flete);
  f(h, "Descuento", descuento);
  f(h, "Total Factura", static_cast<double>(total));
  f(h, "Total Factura Sin Imp.", static_cast<double>(sinImpuesto));
  f(h, "Impuesto", static_cast<double>(impuesto));
  f(h, "Total Operación", SumaExacta(static_cast<double>(total), static_cast<double>(impuesto)));
  // The payment is recorded on the invoice, so the note's payment and commission columns are zero.
  for (const char *c : {"Contado", "Crédito", "Efectivo", "Cheque", "Tarjeta", "Retención", "Comisión", "% Comisión"})
    f(h, c, 0);
  s(h, "Vendedor", IDVendedor);
  s(h, "Nombre Vendedor", NombreVendedor());
  f(h, "Costo", static_cast<double>(costo));
  f(h, "% Impuesto", static_cast<double>(TasaDeImpuesto(impuesto, total)));
  // The message names the invoice, which ties the note to it.
  s(h, "Nota", TextoMensajeFmt(305, {Numero}));
  s(h, "Status", QStringLiteral("F"));
  MarcarAuditoria(h);
  if (!GrabarRegistro(h)) return false;

  plat::Table &t = *LineasDe(NET);
  // The note's discount as a fraction of its net goods, used for the commission of each line: 3.00
  // over 60.00 gives 0.05.
  const double a = static_cast<double>(CocienteSeguro(descuento, sinImpuesto));
  const TTasasVendedor tasas = TasasVendedor();
  int n = 0;
  for (int i : elegibles) {
    TInventarioItemVenta &l = Lineas[i];
    // Lines are numbered afresh from 1 on the note: if the invoice's first and third lines are
    // eligible, they become 1 and 2. The serials take the same number, which links them to their
    // line.
    ++n;
    if (!AgregarRegistro(t)) return false;
    s(t, "Documento", NumeroNota);
    s(t, "Tipo documento", net);
    CampoTabla(t, "Orden").setInteger(n);
    s(t, "Cliente", IDCliente);
    CampoTabla(t, "Fecha").setDate(Emision.date());
    s(t, "Id Producto", l.Codigo);
    s(t, "Id Categoría", l.Categoria);
    s(t, "Referencia", l.Referencia);
    s(t, "Descripción", l.Descripcion);
    s(t, "Marca", l.Marca);
    s(t, "Unidad", l.Unidad);
    CampoTabla(t, "Depósito").setInteger(l.Deposito);
    f(t, "Precio", l.Precio);
    f(t, "Cantidad", l.Cantidad);
    f(t, "Cantidad detallado", l.CantidadDetallado);
    f(t, "Total", l.Total);
    // The net amount stored in the row is also the base of the commission percent below, so the
    // two columns agree: a commission of 3 on 60 gives 5.
    const double sinImp = ImportesGrabados(l).SinImpuesto;
    f(t, "Total Sin Imp.", sinImp);
    f(t, "Impuesto", RedondearDosDecimales(l.ImpuestoLinea));
    f(t, "% Impuesto", l.PorcImpuesto());
    // The note prints its lines' discounts, so that each line adds up as on the invoice.
    f(t, "Descuento", RedondearDosDecimales(l.DescuentoLinea()));
    f(t, "% Descuento", l.PorcDescuentoLinea());
    f(t, "Descuento en cantidad", RedondearDosDecimales(l.DescuentoCantidad));
    f(t, "% Descuento en cantidad", l.PorcDescuentoCantidad());
    f(t, "Ajuste precio", FactorAjuste);
    f(t, "Ajuste impuesto", FactorAjuste);
    s(t, "Tipo Precio", QString(l.NivelPrecio));
    s(t, "Status", QStringLiteral("F"));
    s(t, "Vendedor", IDVendedor);
    const double comision = ComisionLinea(l, a, tasas, TMargenComision::NotaEntrega);
    f(t, "Comisión", comision);
    f(t, "% Comisión", RedondearDosDecimales(CocienteSeguro(comision, sinImp) * 100));
    f(t, "Costo", RedondearDosDecimales(l.CostoTotal()));
    f(t, "Cantidad Devuelta", 0);
    MarcarAuditoria(t);
    if (!GrabarRegistro(t)) return false;
    if (!GrabarSerialesNota(l, n)) return false;
  }
  return true;
}

// Writes one row per serial under the note's number. Serials of a composite product's parts go to
// their own table with the code of the part; all others go to the plain serials table with the
// line's product.
bool TFacturaVenta::GrabarSerialesNota(TInventarioItemVenta &l, int orden) {
  auto grabar = [&](plat::Table &t, int linea, const QString &serial, const QString &producto) {
    if (!AgregarRegistro(t)) return false;
    CampoTabla(t, "Documento").setString(NumeroNota);
    CampoTabla(t, "Tipo documento").setString(NombreTransaccion(NET));
    CampoTabla(t, "Orden").setInteger(orden);
    // Zero means that the row has no part line: plain serials pass 0, and toInt() also gives 0 for
    // text that is not a number.
    if (linea > 0) CampoTabla(t, "Linea").setInteger(linea);
    CampoTabla(t, "Serial").setString(serial);
    CampoTabla(t, "ID Producto").setString(producto);
    CampoTabla(t, "Status").setString(QStringLiteral("F"));
    MarcarAuditoria(t);
    return GrabarRegistro(t);
  };
  // A composite line without a list of part serials falls through to its own serials, if it has
  // any.
  if (l.Compuesto && l.PartesSeriales) {
    for (const TParteSeriales &p : *l.PartesSeriales)
      for (const QString &serial : p.Seriales)
        if (!grabar(*TablaTransaSerialesPartes, p.Linea().toInt(), serial, p.CodigoParte())) return false;
  } else if (l.Seriales) {
    for (const QString &serial : *l.Seriales)
      if (!grabar(*TablaTransaSeriales, 0, serial, l.Codigo)) return false;
  }
  return true;
}

// ---- Loading ----------------------------------------------------------------------------------

bool TFacturaVenta::NuevoDocumento() {
  // CargarDocumento calls this halfway through a load with Estado at etCargando. The lock is then
  // left alone; when the load reopens a pending invoice, it puts the new lock in place at its end.
  if (Estado != etCargando) LiberarPendiente();
  return TVentas::NuevoDocumento();
}

void TFacturaVenta::LiberarPendiente() {
  // Makes repeated calls harmless: the first one empties the pointer.
  if (!bloqueoPendiente_) return;
  try {
    bloqueoPendiente_->cancel();
  } catch (const std::exception &) {
    // Closing the table below frees the lock all the same.
  }
  bloqueoPendiente_.reset();
}

QList<TDocumento::TPaso> TFacturaVenta::PasosGrabacion() {
  QList<TPaso> pasos = TVentas::PasosGrabacion();
  // Inside the transaction, so that the header's lock passes to the rewrite of the header.
  if (bloqueoPendiente_) pasos.prepend({"liberar pendiente", [this] {
                                          LiberarPendiente();
                                          return true;
                                        }});
  return pasos;
}

// Checks the stored document first and changes this one afterwards, so a missing, locked or
// inconsistent document raises before anything here is cleared. Then it decides what stays, and
// finally loads the lines.
bool TFacturaVenta::CargarDocumento(const QString &numero, TTransacciones tipo) {
  if (DocumentosOrigen.size() >= kMaximoOrigenes) return false;
  const bool propia = tipo == FCN || tipo == FCR;
  plat::Table *encabezados = EncabezadosDe(tipo);
  plat::Table *lineas = LineasDe(tipo);
  if (encabezados == nullptr || lineas == nullptr)
    throw ETarsel(TextoMensajeFmt(1102, {propia ? QStringLiteral("TRIVTAS") : QStringLiteral("TRTVTAS")}), 1102);
  // Both tables are refreshed so that rows saved by other stations are seen.
  encabezados->refresh();
  lineas->refresh();
  const QString nombreTipo = NombreTransaccion(tipo);
  if (!BuscarClavePrimaria(encabezados, {numero, nombreTipo})) throw ETarsel(TextoMensaje(1027), 1027);
  // Only a pending invoice is reopened: saving a registered one again would replace its rows.
  const auto pendiente = [](plat::Table &t) { return TextoCampo(t, "Status") == QLatin1String("T"); };
  if (propia && !pendiente(*encabezados)) throw ETarsel(TextoMensaje(1027), 1027);
  // A document with this status only raises a notice; its totals are not compared and the load
  // goes on.
  if (TextoCampo(*encabezados, "Status") == QLatin1String("A")) {
    Avisar(1155);
  } else {
    long double suma = 0;
    int filas = 0;
    RecorrerPrefijo(lineas, {numero, nombreTipo}, [&](plat::Table &t) {
      suma += t.field(QStringLiteral("Total")).asFloat();
      ++filas;
      return true;
    });
    // The header must be the current row again for the comparison and for reading its customer
    // further down.
    if (!BuscarClavePrimaria(encabezados, {numero, nombreTipo})) throw ETarsel(TextoMensaje(1027), 1027);
    // Compared at two decimals, since a sum of floating-point amounts can carry a tiny residue. A
    // header with an amount but no lines fails here; the notice for no lines is reached only if
    // the total is zero.
    if (RedondearDosDecimales(RealCampo(*encabezados, "Total Items")) != RedondearDosDecimales(suma))
      throw ETarsel(TextoMensajeFmt(1153, {nombreTipo + QLatin1Char(',') + numero, QString()}), 1153);
    if (filas == 0) Avisar(1154);
  }
  // The pending invoice's header stays locked from here until its save rewrites it, so that
  // two stations never reopen the same one.
  std::unique_ptr<plat::Table> bloqueo;
  if (propia) {
    // A separate table object holds the edit, so moving through the shared header table does not
    // disturb it. Until the end of the load it is a local, so an exception on the way releases it.
    bloqueo = std::make_unique<plat::Table>();
    if (!AbrirTabla(*bloqueo, encabezados->folder(), NombreTablaTransa(), QString()) ||
        !BuscarClavePrimaria(bloqueo.get(), {numero, nombreTipo}) || !EditarRegistro(*bloqueo))
      throw ETarsel(TextoMensaje(1037), 1037);
    // Another station may have registered it since it was read.
    if (!pendiente(*bloqueo)) throw ETarsel(TextoMensaje(1027), 1027);
  }
  const TClienteDocumento e = LeerClienteDocumento(*encabezados);
  const bool mismoCliente = !IDCliente.isEmpty() && IDCliente == e.Cliente;
  // An invoice of its own always replaces the document. A quote or delivery note does so only if
  // the customer differs or none is set yet; PLT never does.
  bool reemplazar = propia || (tipo != PLT && !mismoCliente);
  // A delivery note that is already a source is accepted without change, before anything is
  // cleared, so its goods are not invoiced twice.
  if (tipo == NET)
    for (const TDocumentoOrigen &o : DocumentosOrigen)
      if (o.Numero == numero && o.Tipo == NET) return true;  // already loaded
  if (reemplazar) {
    const TEstadoTransaccion antes = Estado;
    // Tells NuevoDocumento that this is part of a load, so it does not release the pending lock.
    Estado = etCargando;
    NuevoDocumento();
    Estado = antes;
    DocumentosOrigen.clear();
    TomarClienteDocumento(e);
  } else if (tipo == PVT || tipo == NET) {
    // Only the lines that came from documents of the same kind stay beside the loaded one: a
    // quote loaded again replaces its own lines. Typed lines stay beside a delivery note unless
    // another kind of document was loaded before it; beside a quote loaded again, as the
    // document says (ConservaTecleadas).
    bool otraClase = false;
    // Sources with an empty number are not counted as another kind.
    for (const TDocumentoOrigen &o : DocumentosOrigen) otraClase = otraClase || (!o.Numero.isEmpty() && o.Tipo != NET);
    bool recarga = false;
    for (const TDocumentoOrigen &o : DocumentosOrigen) recarga = recarga || (o.Numero == numero && o.Tipo == tipo);
    // Walked backwards because removing a line shifts those after it. If quote 15 is loaded again,
    // its old lines go, lines of other quotes stay, and typed ones stay if ConservaTecleadas()
    // agrees. On a first load of a quote the typed lines go.
    for (int i = Lineas.size() - 1; i >= 0; --i) {
      const TInventarioItemVenta &l = Lineas[i];
      bool queda;
      if (l.TipoDocumentoOrigen.isEmpty()) queda = tipo == NET ? !otraClase : recarga && ConservaTecleadas();
      else queda = l.TipoDocumentoOrigen == nombreTipo && !(recarga && l.DocumentoOrigen == numero);
      if (!queda) Lineas.Quitar(i);
    }
    // The sources of the lines kept stay, so that the save marks each of them.
    ConservarOrigenesDeLineas();
  }
  if (propia) {
    // The index -1 says that the lines have no source document: the reopened invoice is not a
    // source of itself.
    CargarLineas(*lineas, numero, tipo, -1);
    Reabrir(numero, tipo);
    // The lock moves to the member only once the lines are loaded, and from then on it outlives
    // this call.
    bloqueoPendiente_ = std::move(bloqueo);
    return true;
  }
  int indice = -1;
  if (tipo != PLT) {
    // Delivery notes do not share the list with another kind of source, so the earlier ones are
    // dropped before the note is added.
    if (tipo == NET && !DocumentosOrigen.isEmpty() && DocumentosOrigen.first().Tipo != NET) DocumentosOrigen.clear();
    indice = AgregarOrigen(numero, tipo);
    // Refused before any line is loaded, so no line is left without its source.
    if (indice < 0) return false;
  }
  CargarLineas(*lineas, numero, tipo, indice);
  if (tipo == NET) {
    // What was delivered is invoiced as it was delivered: neither product nor quantity change.
    for (int i = 0; i < Lineas.size(); ++i)
      if (Lineas[i].DocumentoOrigen == numero && Lineas[i].TipoDocumentoOrigen == nombreTipo)
        Lineas[i].OpcionesItem &= ~static_cast<std::uint32_t>(oiCambiarCodigo | oiCambiarCantidad);
  }
  OrigenCargado = true;
  return true;
}

QString TFacturaVenta::Caption() {
  if (Reabierto)
    return QStringLiteral("* Factura Temporal ") + NumeroAsignado + QStringLiteral(" - [") + NombreCliente +
           QLatin1Char(']');
  QString siguiente;
  if (TablaContador != nullptr && TablaContador->isOpen()) {
    TablaContador->refresh();
    TablaContador->first();
    // Only shows the next number. The invoice draws its own in AsignarNumero, so another station
    // may take this one first. With the counter table closed the title has no number.
    siguiente = SiguienteContador(*TablaContador, ccFCT, 10);
  }
  return QStringLiteral("Factura #") + siguiente + QStringLiteral(" - [") +
         (IDCliente.isEmpty() ? QStringLiteral("Sin Nombre") : NombreCliente) + QLatin1Char(']');
}

// ---- Printing ---------------------------------------------------------------------------------

TImpresionVenta TFacturaVenta::DatosReimpresion() const {
  TImpresionVenta d;
  d.TipoImpresion = 1;
  d.IdFormato = IdFormato();
  d.Titulo = TextoMensajeFmt(350, {UltimoDocumento, QString(), QString()});
  // Taken from the last saved document and not from Numero, so it does not depend on the document
  // being edited now.
  d.Numero = UltimoDocumento;
  d.Tipo = NombreTransaccion(UltimoTipo);
  d.Copias = 1;
  return d;
}

QList<TImpresionVenta> TFacturaVenta::DatosImpresion() {
  QList<TImpresionVenta> r;
  // A pending or unnumbered document has nothing to print.
  if (Pendiente || Numero.isEmpty()) return r;
  TImpresionVenta factura;
  factura.TipoImpresion = 1;
  factura.IdFormato = IdFormato();
  factura.Titulo = TextoMensajeFmt(350, {Numero, NombreCliente, NombreVendedor()});
  factura.Numero = Numero;
  factura.Tipo = NombreTransaccion(TipoDocumento());
  factura.Copias = Copias;
  factura.Preliminar = VisualizarImpresion;
  factura.Vuelto = VueltoImpresion;
  r << factura;
  // The option stays on between invoices, so the number is tested too: it is filled only when this
  // save drew one.
  if (GenerarNota && !NumeroNota.isEmpty()) {
    TImpresionVenta nota = factura;
    nota.TipoImpresion = 4;
    nota.IdFormato = 4435;
    nota.Titulo = TextoMensajeFmt(359, {NumeroNota, NombreCliente, NombreVendedor()});
    nota.Numero = NumeroNota;
    nota.Tipo = NombreTransaccion(NET);
    // The change given belongs to the invoice alone; the copy brought it along, so it is reset
    // here and on the receipt.
    nota.Vuelto = 0;
    nota.Secundaria = true;
    r << nota;
  }
  if (ImprimirRecibo && !NumeroRecibo.isEmpty()) {
    TImpresionVenta recibo = factura;
    recibo.TipoImpresion = 20;
    recibo.IdFormato = 4520;
    recibo.Titulo = TextoMensajeFmt(374, {NumeroRecibo, NombreCliente});
    recibo.Numero = NumeroRecibo;
    // The receipt is identified by its number only, so the invoice type that came with the copy is
    // removed.
    recibo.Tipo.clear();
    recibo.Vuelto = 0;
    recibo.Secundaria = true;
    r << recibo;
  }
  return r;
}
