#include "sales/forma_pago_venta.h"

#include <tuple>

#include "core/base/centavos.h"
#include "core/base/impuestos.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/pagos.h"
#include "documents/partes_devueltas.h"
#include "sales/auxiliares_ventas.h"

namespace {

double D(long double x) { return static_cast<double>(x); }
double R2(long double x) { return RedondearDosDecimales(x); }

constexpr TCajasPago<TCampoPagoVenta> kCajas{TCampoPagoVenta::Efectivo,  TCampoPagoVenta::Cheque,
                                             TCampoPagoVenta::Tarjeta,   TCampoPagoVenta::Retencion,
                                             TCampoPagoVenta::Credito,   TCampoPagoVenta::Ninguno};

}  // namespace

QString EPagoVenta::TextoDe(int numero) { return TextoMensaje(numero); }

void TFormaPagoVenta::Preparar(std::uint32_t opciones, const TFormaPago &pago, const TDesgloseOperacion &desglose) {
  Opciones = opciones;
  Aceptado = false;
  RetencionTecleada = false;
  propuesta_.reset();
  const TDesgloseFormato1 &d = desglose.F1;
  PrimerDescuento = PorcPrimerDescuento = TotalItems = Descuento = PorcDescuento = Flete = PorcFlete = 0;
  if (Muestra(fpDescuentoProductos) && L(d.DescuentoProductos) + d.TotalItems != 0) {
    PrimerDescuento = d.DescuentoProductos;
    PorcPrimerDescuento = R2(L(d.DescuentoProductos) / (L(d.DescuentoProductos) + d.TotalItems) * 100);
  }
  TotalItems = d.TotalItems;
  if (d.TotalItems > 0) {
    if (Muestra(fpDescuento)) {
      Descuento = d.Descuento;
      PorcDescuento = R2(L(Descuento) / d.TotalItems * 100);
    }
    if (Muestra(fpFlete)) {
      Flete = d.Flete;
      PorcFlete = R2(L(Flete) / d.TotalItems * 100);
    }
  }
  SubTotal = d.TotalNeto;
  Impuesto = d.Impuesto;
  PorcImpuesto = R2(d.Reservado);
  porcImpuestoExacto_ = d.Reservado;
  totales_ = desglose.Totales;
  // What is paid is whole cents: the total a contributor's unrounded tax leaves is paid rounded.
  Total = R2(d.TotalOperacion);

  Efectivo = pago.Efectivo;
  Cheque = pago.Cheque;
  NumeroCheque = pago.NumeroCheque;
  Tarjeta = pago.Tarjeta;
  NumeroTarjeta = pago.NumeroTarjeta;
  TipoTarjeta = pago.TipoTarjeta;
  Retencion = pago.Retencion;
  Credito = pago.Credito;
  DescuentoProntoPago = pago.DescuentoProntoPago;
  Vuelto = 0;
  Dias = 0;
  Emision = desglose.Emision.date();
  Vence = Emision.addDays(pago.DiasCredito);
  Nota = desglose.Nota;
  // Rows the mask hides carry nothing into the sum.
  if (!Muestra(fpEfectivo)) Efectivo = 0;
  if (!Muestra(fpCheque)) Cheque = 0;
  if (!Muestra(fpTarjeta)) Tarjeta = 0;
  if (!Muestra(fpRetencion)) Retencion = 0;
  if (!Muestra(fpCredito)) Credito = 0;

  // The whole amount still uncovered goes to the first shown payment box.
  const std::pair<std::uint32_t, double *> cajas[] = {
      {fpEfectivo, &Efectivo}, {fpCheque, &Cheque}, {fpTarjeta, &Tarjeta}, {fpCredito, &Credito}};
  for (const auto &[fila, monto] : cajas) {
    if (!Muestra(fila)) continue;
    *monto = 0;
    *monto = Restante(0);
    break;
  }
  ActualizarVuelto();
}

double TFormaPagoVenta::SumaPagos() const {
  return D(L(Efectivo) + Cheque + Tarjeta + Credito + Retencion + DescuentoProntoPago);
}

double TFormaPagoVenta::Restante(double x) const { return MontoRestante(Total, SumaPagos(), x); }

void TFormaPagoVenta::Recalcular() {
  if (totales_) {
    // The document's own figures: a blended rate, and a single-precision one at that, is cents
    // off the lines' tax on large amounts.
    const TDesgloseFormato1 t = totales_(Descuento, Flete);
    SubTotal = R2(t.TotalNeto);
    Impuesto = R2(t.Impuesto);
    PorcImpuesto = R2(t.Reservado);
    Total = R2(t.TotalOperacion);
  } else {
    const long double neto = L(TotalItems) - Descuento + Flete;
    SubTotal = R2(neto);
    const long double impuesto = ImpuestoDe(SubTotal, porcImpuestoExacto_);
    Impuesto = R2(impuesto);
    PorcImpuesto = R2(porcImpuestoExacto_);
    // The unrounded tax goes into the total, as it always has; added to the subtotal as shown,
    // so that a net a hair under its cents (98,765.43 − 1,000.43 + 1,000 in binary) does not
    // lose the half cent the tax carries, and subtotal plus tax is the total on the page.
    Total = R2(L(SubTotal) + impuesto);
  }
  // A retention typed is the person's; one proposed follows the total.
  if (Muestra(fpRetencion) && !RetencionTecleada)
    Retencion = RetencionDeTotal ? RetencionDeTotal(Total) : R2(L(Total) * PorcRetencion);
  // So do the other parts a return proposed: a credit held at the old total beside a retention
  // that followed the new one would be more than the dialog could save.
  if (PropuestaDeTotal && propuesta_) {
    const TPagoPorTipo nueva = PropuestaDeTotal(Total), &antes = *propuesta_;
    const auto sigue = [](double &parte, double propuesta, double nuevo) {
      if (EnCentavos(parte) == EnCentavos(propuesta)) parte = nuevo;
    };
    sigue(Efectivo, antes.Efectivo, nueva.Efectivo);
    sigue(Cheque, antes.Cheque, nueva.Cheque);
    sigue(Tarjeta, antes.Tarjeta, nueva.Tarjeta);
    sigue(Credito, antes.Credito, nueva.Credito);
    DescuentoProntoPago = nueva.Concedido;
    propuesta_ = TPagoPorTipo{Efectivo, Cheque, Tarjeta, Retencion, Credito, DescuentoProntoPago};
  }
  AjustarCajaAlTotal(Total, Efectivo, Cheque, Muestra(fpTarjeta) ? &Tarjeta : nullptr,
                     [this](double x) { return Restante(x); });
  ActualizarVuelto();
}

void TFormaPagoVenta::AsignarRetencion(double monto) {
  Retencion = monto;
  RetencionTecleada = true;
}

double TFormaPagoVenta::MontoDesglose(TCajaDesglose caja, double valor) const {
  switch (caja) {
    case TCajaDesglose::Descuento:
      return valor > 0 && TotalItems > 0 && L(TotalItems) + Flete - valor > 0 ? R2(valor) : 0.0;
    case TCajaDesglose::PorcDescuento: {
      if (valor <= 0 || valor >= 100) return 0;
      const double d = R2(L(TotalItems) * valor * 0.01L);
      return L(TotalItems) + Flete - d <= 0 ? 0.0 : d;
    }
    case TCajaDesglose::Flete: return TotalItems > 0 ? R2(valor) : 0.0;
    case TCajaDesglose::PorcFlete: return valor > 0 ? R2(L(TotalItems) * valor * 0.01L) : 0.0;
  }
  return 0;
}

void TFormaPagoVenta::ComprobarDesglose(TCajaDesglose caja, double valor) const {
  const double monto = MontoDesglose(caja, valor);
  try {
    if (caja == TCajaDesglose::Descuento || caja == TCajaDesglose::PorcDescuento)
      ComprobarDescuentoDevuelto(monto, MinimoDescuento);
    else
      ComprobarFleteDevuelto(monto, MaximoFlete);
  } catch (const ETarsel &e) {
    const bool descuento = caja == TCajaDesglose::Descuento || caja == TCajaDesglose::PorcDescuento;
    throw EPagoVenta(e.Texto(), e.Numero(), descuento ? TCampoPagoVenta::Descuento : TCampoPagoVenta::Flete);
  }
}

void TFormaPagoVenta::Proponer(const TPagoPorTipo &p) {
  Efectivo = p.Efectivo;
  Cheque = p.Cheque;
  Tarjeta = p.Tarjeta;
  Credito = p.Credito;
  if (!RetencionTecleada) Retencion = p.Retencion;
  DescuentoProntoPago = p.Concedido;
  propuesta_ = TPagoPorTipo{Efectivo, Cheque, Tarjeta, Retencion, Credito, DescuentoProntoPago};
  ActualizarVuelto();
}

void TFormaPagoVenta::AsignarDescuento(double monto) {
  ComprobarPartePago(QStringLiteral("Descuento"), monto);
  ComprobarDesglose(TCajaDesglose::Descuento, monto);
  DescuentoTecleado = true;
  if (monto > 0 && TotalItems > 0 && L(TotalItems) + Flete - monto > 0) {
    Descuento = monto;
    PorcDescuento = D(L(monto) / TotalItems * 100);
  } else {
    Descuento = PorcDescuento = 0;
  }
  Recalcular();
}

void TFormaPagoVenta::AsignarPorcDescuento(double porcentaje) {
  ComprobarPartePago(QStringLiteral("Descuento"), porcentaje);
  ComprobarDesglose(TCajaDesglose::PorcDescuento, porcentaje);
  DescuentoTecleado = true;
  if (porcentaje <= 0 || porcentaje >= 100) {
    Descuento = PorcDescuento = 0;
  } else {
    PorcDescuento = porcentaje;
    // An amount at rest is whole cents: the percent's amount is rounded once, here, as the
    // purchase dialog does.
    Descuento = R2(L(TotalItems) * porcentaje * 0.01L);
    if (L(TotalItems) + Flete - Descuento <= 0) Descuento = PorcDescuento = 0;
  }
  Recalcular();
}

void TFormaPagoVenta::AsignarFlete(double monto) {
  ComprobarPartePago(QStringLiteral("Flete"), monto);
  ComprobarDesglose(TCajaDesglose::Flete, monto);
  FleteTecleado = true;
  if (TotalItems > 0) {
    Flete = monto;
    PorcFlete = D(L(monto) / TotalItems * 100);
  } else {
    Flete = PorcFlete = 0;
  }
  Recalcular();
}

void TFormaPagoVenta::AsignarPorcFlete(double porcentaje) {
  ComprobarPartePago(QStringLiteral("Flete"), porcentaje);
  if (porcentaje > 0) {
    const double flete = R2(L(TotalItems) * porcentaje * 0.01L);
    ComprobarPartePago(QStringLiteral("Flete"), flete);
    ComprobarDesglose(TCajaDesglose::PorcFlete, porcentaje);
    PorcFlete = porcentaje;
    Flete = flete;
  } else {
    Flete = PorcFlete = 0;
  }
  FleteTecleado = true;
  Recalcular();
}

void TFormaPagoVenta::SalirDeCaja(TCajaDesglose caja, double valor, bool tecleado) {
  if (!tecleado) return;
  switch (caja) {
    case TCajaDesglose::Descuento: AsignarDescuento(valor); break;
    case TCajaDesglose::PorcDescuento: AsignarPorcDescuento(valor); break;
    case TCajaDesglose::Flete: AsignarFlete(valor); break;
    case TCajaDesglose::PorcFlete: AsignarPorcFlete(valor); break;
  }
}

bool TFormaPagoVenta::LlenarAlEntrar(TCampoPagoVenta caja) {
  double *monto = nullptr;
  switch (caja) {
    case TCampoPagoVenta::Efectivo: monto = &Efectivo; break;
    case TCampoPagoVenta::Cheque: monto = &Cheque; break;
    case TCampoPagoVenta::Tarjeta: monto = &Tarjeta; break;
    case TCampoPagoVenta::Credito: monto = &Credito; break;
    default: return false;
  }
  const double m = Restante(0);
  if (*monto != 0 || m <= 0) return false;
  *monto = m;
  if (caja == TCampoPagoVenta::Credito) AsignarDias(MaximosDiasDeCredito);
  ActualizarVuelto();
  return true;
}

void TFormaPagoVenta::ActualizarVuelto() {
  if (!Muestra(fpVuelto)) {
    Vuelto = 0;
    return;
  }
  const double v = VueltoDePago(L(SumaPagos()), Total);
  // Change is handed out of the drawer: the box never shows more than the cash received.
  Vuelto = VueltoCabeEnEfectivo(v, Efectivo) ? v : (Efectivo > 0 ? Efectivo : 0);
}

void TFormaPagoVenta::AsignarDias(int dias) {
  Dias = dias;
  Vence = Emision.addDays(dias);
}

void TFormaPagoVenta::AsignarVence(const QDate &fecha) {
  if (!fecha.isValid() || fecha <= Emision) {
    Vence = Emision;
    Dias = 0;
    return;
  }
  if (Emision.daysTo(fecha) > MaximosDiasDeCredito) throw EPagoVenta(1108, TCampoPagoVenta::Vence);
  Vence = fecha;
  Dias = static_cast<int>(Emision.daysTo(fecha));
}

bool TFormaPagoVenta::AsignarEmision(const QDate &fecha, const QString &mes) {
  bool movida = false;
  Emision = fecha;
  const QString mt = mes.trimmed();
  bool okMes = false, okAnio = false;
  const int m = mt.left(2).toInt(&okMes), a = mt.mid(2).toInt(&okAnio);
  if (mt.size() == 6 && okMes && okAnio && (fecha.month() != m || fecha.year() != a)) {
    const QDate enMes(a, m, fecha.day());
    // A day the working month lacks leaves the date as typed.
    if (enMes.isValid()) {
      Emision = enMes;
      movida = true;
    }
  }
  Vence = Emision.addDays(Dias);
  return movida;
}

void TFormaPagoVenta::Registrar() {
  Aceptado = false;
  // A part no drawer holds is the first thing to correct: a sum alone takes -5 of cash beside a
  // cheque of the total + 5.
  ComprobarPartesPago<TCampoPagoVenta>(
      {{"Efectivo", Efectivo, TCampoPagoVenta::Efectivo}, {"Cheque", Cheque, TCampoPagoVenta::Cheque},
       {"Tarjeta", Tarjeta, TCampoPagoVenta::Tarjeta}, {"Retención", Retencion, TCampoPagoVenta::Retencion},
       {"Crédito", Credito, TCampoPagoVenta::Credito},
       {"Dcto. Pronto Pago", DescuentoProntoPago, TCampoPagoVenta::Ninguno}},
      [](const ETarsel &e, TCampoPagoVenta caja) { return EPagoVenta(e.Texto(), e.Numero(), caja); });
  const bool conPagos = Muestra(fpEfectivo) || Muestra(fpCheque) || Muestra(fpTarjeta) || Muestra(fpRetencion) ||
                        Muestra(fpCredito);
  const long double pagado = L(Efectivo) + Cheque + Tarjeta + Retencion + Credito + DescuentoProntoPago;
  // Only a document that moves no money goes without payment rows; any other pays its total.
  const long double suma = conPagos || !SinCobro ? pagado : L(R2(L(Total)));
  const double vuelto = conPagos && Muestra(fpVuelto) ? Vuelto : 0.0;
  // A kind above its bound is the first thing to correct: the total may well add up.
  try {
    ComprobarTopesDevolucion({Efectivo - (Muestra(fpVuelto) ? Vuelto : 0.0), Cheque, Tarjeta, Retencion, Credito, 0},
                             {MaximoEfectivo, MaximoCheque, MaximoTarjeta, MaximoRetencion, MaximoCredito, -1});
  } catch (const ETopeDevolucion &e) {
    throw EPagoVenta(e.Texto(), e.Numero(), kCajas.DeParte(e.Parte));
  }
  // Change is given out of cash only: what cheque, card, retention and credit cover together
  // may not pass the total.
  if (conPagos) {
    const TCampoPagoVenta campo = kCajas.DelVuelto(Cheque, Tarjeta, Credito);
    ComprobarVueltoEnEfectivo(VueltoDePago(pagado, Total), Efectivo,
                              [campo](const ETarsel &e) { return EPagoVenta(e.Texto(), e.Numero(), campo); });
  }
  if (!PagoCuadra(suma, vuelto, Total)) {
    TCampoPagoVenta campo = TCampoPagoVenta::Ninguno;
    for (const auto &[fila, c] : {std::pair{fpEfectivo, TCampoPagoVenta::Efectivo}, {fpCheque, TCampoPagoVenta::Cheque},
                                  {fpTarjeta, TCampoPagoVenta::Tarjeta}, {fpRetencion, TCampoPagoVenta::Retencion},
                                  {fpCredito, TCampoPagoVenta::Credito}})
      if (Muestra(fila)) {
        campo = c;
        break;
      }
    throw EPagoVenta(1024, campo);
  }
  const bool opcionales = Muestra(fpNumerosOpcionales);
  if (Cheque > 0 && NumeroCheque.trimmed().isEmpty() && !opcionales) throw EPagoVenta(1025, TCampoPagoVenta::NumeroCheque);
  if (Tarjeta > 0 && NumeroTarjeta.trimmed().isEmpty() && !opcionales)
    throw EPagoVenta(1026, TCampoPagoVenta::NumeroTarjeta);
  if (Credito > 0) {
    if (Emision.daysTo(Vence) > MaximosDiasDeCredito) throw EPagoVenta(256, TCampoPagoVenta::Vence);
  } else {
    Vence = Emision;
    Dias = 0;
  }
  Aceptado = true;
}

TFormaPago TFormaPagoVenta::ObtenerFormaPago(TFormaPago base) const {
  base.Efectivo = Muestra(fpVuelto) ? EfectivoSinVuelto(Efectivo, Vuelto) : Efectivo;
  base.Cheque = Cheque;
  base.Tarjeta = Tarjeta;
  base.NumeroCheque = NumeroCheque;
  base.NumeroTarjeta = NumeroTarjeta;
  base.TipoTarjeta = TipoTarjeta;
  base.Credito = Credito;
  base.DiasCredito = static_cast<std::int32_t>(Emision.daysTo(Vence));
  base.Retencion = Retencion;
  base.DescuentoProntoPago = DescuentoProntoPago;
  base.DocumentoDevuelto = DocumentoDevolucion;
  base.Cambio = Muestra(fpVuelto) ? Vuelto : 0;
  // Handed over in whole cents, so that everything the document writes from it holds the same
  // figures.
  return PagoEnCentavos(base);
}

TDesgloseOperacion TFormaPagoVenta::ObtenerDesglose(TDesgloseOperacion base) const {
  base.Emision = QDateTime(Emision, base.Emision.time());
  base.Nota = Nota;
  if (base.Formato == 2) {
    base.F2.TotalNeto = SubTotal;
    base.F2.Impuesto = Impuesto;
    base.F2.TotalOperacion = Total;
  } else {
    base.F1.TotalItems = TotalItems;
    base.F1.Descuento = Descuento;
    base.F1.Flete = Flete;
    base.F1.TotalNeto = SubTotal;
    base.F1.Impuesto = Impuesto;
    base.F1.TotalOperacion = Total;
  }
  return base;
}
