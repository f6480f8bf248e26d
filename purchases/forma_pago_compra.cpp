#include "purchases/forma_pago_compra.h"

#include <algorithm>

#include "core/base/impuestos.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/pagos.h"
#include "documents/partes_devueltas.h"
#include "platform/clock.h"
#include "purchases/compras.h"

namespace {

using LD = long double;

constexpr TCajasPago<TCampoPagoCompra> kCajas{TCampoPagoCompra::Efectivo,  TCampoPagoCompra::Cheque,
                                              TCampoPagoCompra::Tarjeta,   TCampoPagoCompra::Retencion,
                                              TCampoPagoCompra::Credito,   TCampoPagoCompra::Pagos};

}  // namespace

EFormaPagoCompra::EFormaPagoCompra(int numero, TCampoPagoCompra campo)
    : ETarsel(TextoMensaje(numero), numero), Campo(campo) {}

// The tax percent travels in the float of the full layout.
double TFormaDePagoCompra::PorcImpuestoDesglose() const { return static_cast<double>(desglose_.F1.Reservado); }

void TFormaDePagoCompra::Preparar(std::uint32_t opciones, const TFormaPago &pago, const TDesgloseOperacion &desglose) {
  Opciones = opciones;
  pago_ = pago;
  desglose_ = desglose;
  DescuentoTecleado = desglose.DescuentoTecleado;
  FleteTecleado = desglose.FleteTecleado;
  const TDesgloseFormato1 &d = desglose.F1;
  TotalItems = d.TotalItems;
  if (Muestra(fpCompraDescuentoProductos)) {
    PrimerDescuento = d.DescuentoProductos;
    const LD suma = static_cast<LD>(PrimerDescuento) + TotalItems;
    PorcPrimerDescuento = suma != 0 ? RedondearDosDecimales(PrimerDescuento / suma * 100) : 0;
    if (suma == 0) PrimerDescuento = 0;
  }
  const auto porcentaje = [&](double &monto, double &porc, double valor) {
    monto = valor;
    porc = TotalItems > 0 ? RedondearDosDecimales(static_cast<LD>(monto) / TotalItems * 100) : 0;
    if (!(TotalItems > 0)) monto = 0;
  };
  if (Muestra(fpCompraDescuento)) porcentaje(SegundoDescuento, PorcSegundoDescuento, d.Descuento);
  if (Muestra(fpCompraFlete)) porcentaje(Flete, PorcFlete, d.Flete);
  TotalNeto = d.TotalNeto;
  Impuesto = d.Impuesto;
  PorcImpuesto = RedondearDosDecimales(PorcImpuestoDesglose());
  SinCreditoFiscal = d.MontoSinCreditoFiscal;
  TotalOperacion = d.TotalOperacion;
  // Hidden rows hold nothing: only what is shown is paid.
  Efectivo = Muestra(fpCompraEfectivo) ? pago.Efectivo : 0;
  Cheque = Muestra(fpCompraCheque) ? pago.Cheque : 0;
  NumeroCheque = pago.NumeroCheque;
  Tarjeta = Muestra(fpCompraTarjeta) ? pago.Tarjeta : 0;
  NumeroTarjeta = pago.NumeroTarjeta;
  CodigoTarjeta = pago.TipoTarjeta;
  Retencion = Muestra(fpCompraRetencion) ? pago.Retencion : 0;
  Credito = Muestra(fpCompraCredito) ? pago.Credito : 0;
  DescuentoProntoPago = pago.DescuentoProntoPago;
  DocumentoDevolucion = pago.DocumentoDevuelto;
  // The date is kept also when it cannot be edited: it is what the document is saved with.
  Emision = desglose.Emision.date().isValid() ? desglose.Emision.date() : plat::Now().date();
  Dias = 0;
  Vence = Emision.addDays(Muestra(fpCompraCredito) ? pago.DiasCredito : 0);
  Nota = desglose.Nota;
  Vuelto = 0;
  MarcaEfectivo = MarcaCheque = MarcaTarjeta = MarcaCredito = false;
  RetencionTecleada = false;
  if (Muestra(fpCompraEfectivo)) {
    Efectivo = 0;
    Efectivo = Restante(0);
  } else if (Muestra(fpCompraCheque)) {
    Cheque = 0;
    Cheque = Restante(0);
  } else if (Muestra(fpCompraTarjeta)) {
    Tarjeta = 0;
    Tarjeta = Restante(0);
  }
  Recalcular(true);
  ActualizarVuelto();
}

double TFormaDePagoCompra::Restante(double x) const {
  return MontoRestante(TotalOperacion,
                       static_cast<LD>(Efectivo) + Cheque + Tarjeta + Credito + Retencion + DescuentoProntoPago, x);
}

void TFormaDePagoCompra::Recalcular(bool completo) {
  if (completo && desglose_.Totales) {
    // The document's own totals under this discount and freight: what it stores, books and prints.
    const TDesgloseFormato1 t = desglose_.Totales(SegundoDescuento, Flete);
    SinCreditoFiscal = t.MontoSinCreditoFiscal;
    TotalNeto = t.TotalNeto;
    Impuesto = t.Impuesto;
    TotalOperacion = t.TotalOperacion;
  } else if (completo) {
    const LD resto = (100 - static_cast<LD>(PorcSegundoDescuento)) * 0.01L;
    SinCreditoFiscal = static_cast<double>(resto * desglose_.F1.MontoSinCreditoFiscal);
    TotalNeto = RedondearDosDecimales(static_cast<LD>(TotalItems) * resto + Flete - SinCreditoFiscal);
    Impuesto = RedondearDosDecimales(ImpuestoDe(TotalNeto, PorcImpuestoDesglose()));
    TotalOperacion = static_cast<double>(static_cast<LD>(TotalNeto) + Impuesto + SinCreditoFiscal);
  }
  if (completo) PorcImpuesto = RedondearDosDecimales(PorcImpuestoDesglose());
  // The retention typed is the person's; one proposed follows the total, by the document's rule
  // when it has one (a return's share of what its source withheld), else by the rate.
  if (Muestra(fpCompraRetencion) && !RetencionTecleada) {
    if (RetencionDeTotal) Retencion = RetencionDeTotal(TotalOperacion);
    else if (!PartesPropuestas) Retencion = RedondearDosDecimales(static_cast<LD>(TotalOperacion) * PorcRetencion);
  }
  AjustarCajaAlTotal(TotalOperacion, Efectivo, Cheque, Muestra(fpCompraTarjeta) ? &Tarjeta : nullptr,
                     [this](double x) { return Restante(x); });
}

void TFormaDePagoCompra::ActualizarVuelto() {
  if (!Muestra(fpCompraVuelto)) return;
  const double v = VueltoDePago(static_cast<LD>(Efectivo) + Cheque + Tarjeta + Retencion + Credito + DescuentoProntoPago,
                                TotalOperacion);
  // Change is handed out of the drawer: never more than the cash received, so that the cash kept
  // is never below nothing; what goes beyond it is refused at the registration.
  Vuelto = VueltoCabeEnEfectivo(v, Efectivo) ? v : (Efectivo > 0 ? Efectivo : 0);
}

void TFormaDePagoCompra::ComprobarDesglose(bool descuento, bool porcentaje, double valor) const {
  // A percent is its amount of the goods, rounded once as the box that takes it rounds it; a
  // discount of all the goods or more is none.
  double monto = valor;
  if (porcentaje)
    monto = valor > 0 && (!descuento || valor < 100) ? RedondearDosDecimales(static_cast<LD>(TotalItems) * valor * 0.01L) : 0;
  if (descuento) ComprobarDescuentoDevuelto(monto, MinimoDescuento);
  else ComprobarFleteDevuelto(monto, MaximoFlete);
}

void TFormaDePagoCompra::AsignarSegundoDescuento(double monto) {
  // No amount at all is refused, not taken for no discount: the totals stay as they were.
  ComprobarPartePago(QStringLiteral("Descuento"), monto);
  ComprobarDesglose(true, false, monto);
  if (monto > 0 && TotalItems > 0 && static_cast<LD>(TotalItems) + Flete - monto > 0) {
    SegundoDescuento = monto;
    PorcSegundoDescuento = static_cast<double>(static_cast<LD>(monto) / TotalItems * 100);
  } else {
    SegundoDescuento = PorcSegundoDescuento = 0;
  }
  DescuentoTecleado = true;
  Recalcular(true);
}

void TFormaDePagoCompra::AsignarPorcSegundoDescuento(double porcentaje) {
  ComprobarPartePago(QStringLiteral("Descuento"), porcentaje);
  ComprobarDesglose(true, true, porcentaje);
  if (porcentaje <= 0 || porcentaje >= 100) {
    SegundoDescuento = PorcSegundoDescuento = 0;
  } else {
    PorcSegundoDescuento = porcentaje;
    // An amount at rest is whole cents: the percent's amount is rounded once, here.
    SegundoDescuento = RedondearDosDecimales(static_cast<LD>(TotalItems) * porcentaje * 0.01L);
    if (!(static_cast<LD>(TotalItems) + Flete - SegundoDescuento > 0)) SegundoDescuento = PorcSegundoDescuento = 0;
  }
  DescuentoTecleado = true;
  Recalcular(true);
}

void TFormaDePagoCompra::AsignarFlete(double monto) {
  // A freight is an amount paid for the goods' carriage: below zero or beyond what a drawer
  // holds, it is refused, and the totals stay as they were.
  ComprobarPartePago(QStringLiteral("Flete"), monto);
  ComprobarDesglose(false, false, monto);
  if (TotalItems > 0) {
    Flete = monto;
    PorcFlete = static_cast<double>(static_cast<LD>(monto) / TotalItems * 100);
  } else {
    Flete = PorcFlete = 0;
  }
  FleteTecleado = true;
  Recalcular(true);
}

void TFormaDePagoCompra::AsignarPorcFlete(double porcentaje) {
  ComprobarPartePago(QStringLiteral("Flete"), porcentaje);
  if (porcentaje > 0) {
    const double flete = RedondearDosDecimales(static_cast<LD>(TotalItems) * porcentaje * 0.01L);
    ComprobarPartePago(QStringLiteral("Flete"), flete);
    ComprobarDesglose(false, true, porcentaje);
    PorcFlete = porcentaje;
    Flete = flete;
  } else {
    Flete = PorcFlete = 0;
  }
  FleteTecleado = true;
  Recalcular(true);
}

TFormaDePagoCompra::TBase TFormaDePagoCompra::AsignarBase(double base) {
  const double limite = RedondearDosDecimales(static_cast<LD>(TotalItems) - SegundoDescuento + Flete);
  if (base > limite) return TBase::SobreLimite;
  if (base < 0) {
    TotalNeto = 0;
    return TBase::Negativa;
  }
  TotalNeto = base;
  Impuesto = RedondearDosDecimales(ImpuestoDe(base, PorcImpuestoDesglose()));
  SinCreditoFiscal = static_cast<double>(static_cast<LD>(limite) - base);
  TotalOperacion = static_cast<double>(static_cast<LD>(TotalNeto) + Impuesto + SinCreditoFiscal);
  Recalcular(false);
  return TBase::Aceptada;
}

void TFormaDePagoCompra::AsignarImpuesto(double impuesto) {
  if (impuesto > 0 && TotalNeto > 0) {
    Impuesto = impuesto;
    PorcImpuesto = RedondearDosDecimales(TasaDeImpuesto(impuesto, TotalNeto));
  } else {
    Impuesto = PorcImpuesto = 0;
  }
  TotalOperacion = static_cast<double>(static_cast<LD>(TotalNeto) + Impuesto + SinCreditoFiscal);
  Recalcular(false);
}

void TFormaDePagoCompra::AnularImpuesto() {
  Impuesto = PorcImpuesto = 0;
  TotalOperacion = static_cast<double>(static_cast<LD>(TotalNeto) + SinCreditoFiscal);
  Recalcular(false);
}

void TFormaDePagoCompra::AsignarRetencion(double monto) {
  Retencion = monto;
  RetencionTecleada = true;
}

bool TFormaDePagoCompra::EntrarEfectivo() {
  if (Efectivo != 0 || MarcaEfectivo || !(Restante(0) > 0)) return false;
  Efectivo = Restante(0);
  ActualizarVuelto();
  return true;
}

bool TFormaDePagoCompra::Entrar(double &monto, bool marca) {
  if (monto != 0 || marca) return true;
  const double r = Restante(0);
  if (!(r > 0)) return false;
  monto = r;
  return true;
}

bool TFormaDePagoCompra::EntrarCredito() {
  if (Credito != 0 || MarcaCredito) return true;
  const double r = Restante(0);
  if (!(r > 0)) return false;
  Credito = r;
  Dias = MaximosDiasDeCredito;
  Vence = Emision.addDays(MaximosDiasDeCredito);
  return true;
}

void TFormaDePagoCompra::AsignarDias(int dias) {
  Dias = std::clamp(dias, 0, std::max(0, MaximosDiasDeCredito));
  Vence = Emision.addDays(Dias);
}

void TFormaDePagoCompra::AceptarVence(const QDate &fecha) {
  const qint64 dias = Emision.daysTo(fecha);
  if (dias >= 0 && dias <= MaximosDiasDeCredito) {
    Vence = fecha;
    Dias = static_cast<int>(dias);
  } else {
    Dias = std::max(0, MaximosDiasDeCredito);
    Vence = Emision.addDays(Dias);
  }
}

void TFormaDePagoCompra::SalirVence(const QDate &fecha, bool haciaCancelar) {
  if (haciaCancelar || !fecha.isValid() || fecha <= Emision) {
    Vence = Emision;
    Dias = 0;
    return;
  }
  const qint64 dias = Emision.daysTo(fecha);
  Vence = fecha;
  if (dias > MaximosDiasDeCredito) throw EFormaPagoCompra(1108, TCampoPagoCompra::Vence);
  Dias = static_cast<int>(dias);
}

bool TFormaDePagoCompra::AsignarEmision(const QDate &fecha, const QString &mt) {
  QDate f = fecha;
  bool movida = false;
  bool okMes = false, okAnio = false;
  const int mes = mt.left(2).toInt(&okMes), anio = mt.mid(2, 4).toInt(&okAnio);
  if (f.isValid() && mt.size() >= 6 && okMes && okAnio && mes >= 1 && mes <= 12 &&
      (f.month() != mes || f.year() != anio)) {
    const QDate primero(anio, mes, 1);
    f = QDate(anio, mes, std::min(f.day(), primero.daysInMonth()));
    movida = true;
  }
  if (f.isValid()) Emision = f;
  Vence = Emision.addDays(Dias);
  return movida;
}

void TFormaDePagoCompra::Registrar(const std::function<bool(const QString &)> &reciboExiste) {
  // A part no drawer holds is refused first, with its box: a sum alone takes -5 of cash beside a
  // cheque of the total + 5.
  ComprobarPartesPago<TCampoPagoCompra>(
      {{"Efectivo", Efectivo, TCampoPagoCompra::Efectivo}, {"Cheque", Cheque, TCampoPagoCompra::Cheque},
       {"Tarjeta", Tarjeta, TCampoPagoCompra::Tarjeta}, {"Retención", Retencion, TCampoPagoCompra::Retencion},
       {"Crédito", Credito, TCampoPagoCompra::Credito},
       {"Dcto. Pronto Pago", DescuentoProntoPago, TCampoPagoCompra::Pagos}},
      [](const ETarsel &e, TCampoPagoCompra caja) { return EFormaPagoCompra(e.Texto(), e.Numero(), caja); });
  // Nor is a discount or a freight stored that no drawer holds, however it was given.
  ComprobarPartesPago<TCampoPagoCompra>(
      {{"Descuento", SegundoDescuento, TCampoPagoCompra::Ninguno}, {"Flete", Flete, TCampoPagoCompra::Ninguno}},
      [](const ETarsel &e, TCampoPagoCompra caja) { return EFormaPagoCompra(e.Texto(), e.Numero(), caja); });
  // A part above its bound is the first thing to correct: the total may well add up.
  try {
    ComprobarTopesDevolucion({Muestra(fpCompraVuelto) ? EfectivoSinVuelto(Efectivo, Vuelto) : Efectivo, Cheque, Tarjeta,
                              Retencion, Credito, 0},
                             {MaximoEfectivo, MaximoCheque, MaximoTarjeta, MaximoRetencion, MaximoCredito, -1});
  } catch (const ETopeDevolucion &e) {
    throw EFormaPagoCompra(e.Texto(), e.Numero(), kCajas.DeParte(e.Parte));
  }
  const bool algunPago = Muestra(fpCompraEfectivo) || Muestra(fpCompraCheque) || Muestra(fpCompraTarjeta) ||
                         Muestra(fpCompraRetencion) || Muestra(fpCompraCredito);
  // Only a document that moves no money goes without payment rows; any other pays its total.
  const LD suma = algunPago || !SinCobro
                      ? static_cast<LD>(Efectivo) + Cheque + Tarjeta + Retencion + Credito + DescuentoProntoPago
                                         : static_cast<LD>(RedondearDosDecimales(TotalOperacion));
  // Change comes out of the cash drawer only: a cheque, a card, a credit or a retention above
  // what is owed would book more than the invoice, whether the dialog shows the change or not.
  // The box to correct is the part that goes over.
  if (algunPago) {
    const TCampoPagoCompra campo = kCajas.DelVuelto(Cheque, Tarjeta, Credito);
    ComprobarVueltoEnEfectivo(VueltoDePago(suma, TotalOperacion), Efectivo,
                              [campo](const ETarsel &e) { return EFormaPagoCompra(e.Texto(), e.Numero(), campo); });
  }
  if (!PagoCuadra(suma, algunPago && Muestra(fpCompraVuelto) ? Vuelto : 0.0, TotalOperacion))
    throw EFormaPagoCompra(1024, TCampoPagoCompra::Pagos);
  const bool opcionales = Muestra(fpCompraNumerosOpcionales);
  if (Cheque > 0 && NumeroCheque.trimmed().isEmpty() && !opcionales)
    throw EFormaPagoCompra(1025, TCampoPagoCompra::NumeroCheque);
  if (Tarjeta > 0 && NumeroTarjeta.trimmed().isEmpty() && !opcionales)
    throw EFormaPagoCompra(1026, TCampoPagoCompra::NumeroTarjeta);
  if (Credito > 0) {
    if (Emision.daysTo(Vence) > MaximosDiasDeCredito) throw EFormaPagoCompra(256, TCampoPagoCompra::Vence);
  } else {
    Vence = Emision;
    Dias = 0;
  }
  if (Muestra(fpCompraReciboDevolucion) && Credito > 0 && reciboExiste && reciboExiste(DocumentoDevolucion))
    throw EFormaPagoCompra(1107, TCampoPagoCompra::DocumentoDevolucion);
}

TFormaPago TFormaDePagoCompra::ObtenerFormaPago() const {
  TFormaPago p = pago_;
  p.Efectivo = Muestra(fpCompraVuelto) ? EfectivoSinVuelto(Efectivo, Vuelto) : Efectivo;
  p.Cambio = Vuelto;
  p.Cheque = Cheque;
  p.Tarjeta = Tarjeta;
  p.Retencion = Retencion;
  p.Credito = Credito;
  p.DescuentoProntoPago = DescuentoProntoPago;
  p.NumeroCheque = NumeroCheque;
  p.NumeroTarjeta = NumeroTarjeta;
  p.TipoTarjeta = CodigoTarjeta;
  p.DiasCredito = static_cast<std::int32_t>(Emision.daysTo(Vence));
  p.DocumentoDevuelto = DocumentoDevolucion;
  return p;
}

void TFormaDePagoCompra::ObtenerDesglose(TDesgloseOperacion &desglose) const {
  desglose.Emision = QDateTime(Emision, desglose.Emision.isValid() ? desglose.Emision.time() : QTime(0, 0));
  desglose.Nota = Nota;
  if (desglose.Formato == 2) {
    desglose.F2.TotalNeto = TotalNeto;
    desglose.F2.Impuesto = Impuesto;
    desglose.F2.TotalOperacion = TotalOperacion;
    return;
  }
  desglose.DescuentoTecleado = DescuentoTecleado;
  desglose.FleteTecleado = FleteTecleado;
  desglose.F1.TotalItems = TotalItems;
  desglose.F1.Descuento = SegundoDescuento;
  desglose.F1.Flete = Flete;
  desglose.F1.TotalNeto = TotalNeto;
  desglose.F1.MontoSinCreditoFiscal = SinCreditoFiscal;
  desglose.F1.Impuesto = Impuesto;
  desglose.F1.TotalOperacion = TotalOperacion;
}

// ---- The purchase document's side --------------------------------------------------------------

std::uint32_t MascaraFormaPagoCompra(const TCompras &compra) {
  std::uint32_t m = compra.MaximosDiasDeCredito > 0 ? 0x61DFE : 0x615FE;
  if (!compra.AplicarRetencion) m ^= fpCompraRetencion;
  return m;
}

TDesgloseOperacion DesgloseCompra(TCompras &compra) { return compra.Desglose(); }

TFormaPago FormaPagoDeCompra(const TCompras &compra) {
  TFormaPago p;
  p.Efectivo = compra.Efectivo;
  p.Cheque = compra.Cheque;
  p.Tarjeta = compra.Tarjeta;
  p.Credito = compra.Credito;
  p.NumeroCheque = compra.NumeroCheque;
  p.Retencion = compra.RetencionPago;
  p.DiasCredito = compra.DiasDeVencimiento();
  return p;
}

void AplicarFormaPagoCompra(TCompras &compra, const TFormaPago &pago, const TDesgloseOperacion &desglose) {
  compra.AceptarFormaPago(pago, desglose);
  compra.AsignarDiasDeVencimiento(pago.Credito > 0 ? pago.DiasCredito : 0);
  compra.FechaVencimiento();
}
