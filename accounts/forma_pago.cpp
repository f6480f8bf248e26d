/*
 * Splits an amount to pay into cash, cheque, card and retention and checks the result before it is
 * handed over. Contado adds the parts the layout counts, Restante derives what is still open from
 * that sum, and Recalcular uses both to refit the split after the total changes. The members are
 * public and nothing recomputes itself: after a part is edited, ActualizarVuelto has to run before
 * Aceptar, which compares the stored change, and Obtener copies the figures without checking them.
 */
#include "accounts/forma_pago.h"

#include <algorithm>
#include <cmath>

#include "core/base/numeros.h"
#include "core/base/pagos.h"

double TCalculoFormaPago::Contado() const {
  long double suma = static_cast<long double>(Efectivo) + Cheque;
  switch (Modo) {
    case TModoFormaPago::Completo: suma += static_cast<long double>(Tarjeta) + Retencion; break;
    case TModoFormaPago::Caja: suma += Tarjeta; break;
    case TModoFormaPago::Pagar: suma += Retencion; break;
  }
  return static_cast<double>(suma);
}

double TCalculoFormaPago::Restante(double x) const { return MontoRestante(Total, Contado(), x); }

void TCalculoFormaPago::Activar(double bruto, double total) {
  Bruto = bruto;
  if (ConRetencion()) Retencion = RedondearDosDecimales(static_cast<long double>(Total) * PorcRetencion);
  Efectivo = Restante(0);
  Total = total;
  Recalcular();
}

void TCalculoFormaPago::Recalcular() {
  // The net total comes first because the retention is a fraction of it, and the cash comes last
  // because it takes what those leave: gross 100 at 0.05 gives retention 5 and cash 95.
  Total = static_cast<double>(static_cast<long double>(Bruto) - DescuentoProntoPago);
  if (ConRetencion()) Retencion = RedondearDosDecimales(static_cast<long double>(Total) * PorcRetencion);
  // Nothing typed yet: the cash takes the whole amount.
  if (!AjustarCajaAlTotal(Total, Efectivo, Cheque, ConTarjeta() ? &Tarjeta : nullptr,
                          [this](double x) { return Restante(x); }))
    Efectivo = Restante(Efectivo);
}

void TCalculoFormaPago::ActualizarVuelto() {
  // The cash-register layout leaves Vuelto as it is; there an excess of cash fails the sum check
  // in Aceptar instead.
  if (!ConVuelto()) return;
  Vuelto = VueltoDePago(static_cast<long double>(Efectivo) + Cheque + Tarjeta + Retencion, Total);
}

void TCalculoFormaPago::AsignarDescuento(double monto) {
  // No amount at all is refused, not taken for no discount: the split stays as it was.
  ComprobarPartePago(QStringLiteral("Descuento"), monto);
  // The net must stay above zero, so 200 off a gross of 200 counts as no discount, while 50 gives
  // 25 percent.
  if (monto > 0 && Bruto > 0 && static_cast<long double>(Bruto) - monto > 0) {
    DescuentoProntoPago = monto;
    PorcDescuento = static_cast<double>(static_cast<long double>(monto) / Bruto * 100);
  } else {
    DescuentoProntoPago = PorcDescuento = 0;
  }
  Recalcular();
  ActualizarVuelto();
}

void TCalculoFormaPago::AsignarPorcentajeDescuento(double porcentaje) {
  // NaN would fail both comparisons below and be stored as the percentage, so it is stopped before
  // a member changes.
  if (!std::isfinite(porcentaje)) ComprobarPartePago(QStringLiteral("Descuento"), porcentaje);
  if (porcentaje <= 0 || porcentaje >= 100) {
    DescuentoProntoPago = PorcDescuento = 0;
  } else {
    PorcDescuento = porcentaje;
    DescuentoProntoPago = RedondearDosDecimales(static_cast<long double>(Bruto) * porcentaje * 0.01L);
  }
  Recalcular();
  ActualizarVuelto();
}

void TCalculoFormaPago::Aceptar() const {
  // A part the layout does not count is not looked at.
  ComprobarPartesPago<TCampoFormaPago>(
      {{"Efectivo", Efectivo, TCampoFormaPago::Efectivo},
       {"Cheque", Cheque, TCampoFormaPago::Cheque},
       {"Tarjeta", ConTarjeta() ? Tarjeta : 0.0, TCampoFormaPago::Tarjeta},
       {"Retención", ConRetencion() ? Retencion : 0.0, TCampoFormaPago::Retencion},
       {"Descuento", ConDescuento() ? DescuentoProntoPago : 0.0, TCampoFormaPago::Descuento}},
      [](const ETarsel &e, TCampoFormaPago caja) { return EFormaPago(e.Texto(), caja, e.Numero()); });
  if (!PagoCuadra(Contado(), ConVuelto() ? Vuelto : 0.0, Total))
    throw EFormaPago(QStringLiteral("Desglose de pago no cuadra"), TCampoFormaPago::Efectivo);
  // Change comes out of the cash: the part that pays beyond what is owed is the one to correct,
  // with the dialog still open on it.
  if (ConVuelto()) {
    // With cash 0 and retention 150 against 100, the change of 50 cannot come out of the cash, so
    // the retention box is named.
    const TCampoFormaPago sobra = Cheque > 0                  ? TCampoFormaPago::Cheque
                                  : ConTarjeta() && Tarjeta > 0 ? TCampoFormaPago::Tarjeta
                                                                : TCampoFormaPago::Retencion;
    ComprobarVueltoEnEfectivo(Vuelto, Efectivo, [sobra](const ETarsel &e) { return EFormaPago(e.Texto(), sobra, e.Numero()); });
  }
  // A number made of spaces counts as missing. The cash-register layout takes cheques and cards
  // without one.
  if (Cheque > 0 && NumeroCheque.trimmed().isEmpty() && Modo != TModoFormaPago::Caja)
    throw EFormaPago(QStringLiteral("Se requiere número de cheque"), TCampoFormaPago::NumeroCheque);
  if (Modo == TModoFormaPago::Completo && Tarjeta > 0 && NumeroTarjeta.trimmed().isEmpty())
    throw EFormaPago(QStringLiteral("Se requiere número de tarjeta"), TCampoFormaPago::NumeroTarjeta);
}

TFormaPago TCalculoFormaPago::Obtener() const {
  TFormaPago p;
  p.Efectivo = Efectivo;
  p.Cheque = Cheque;
  p.Tarjeta = Modo == TModoFormaPago::Pagar ? 0 : Tarjeta;
  p.Retencion = Retencion;
  p.DescuentoProntoPago = DescuentoProntoPago;
  if (Cheque > 0) p.NumeroCheque = NumeroCheque;
  if (p.Tarjeta > 0) {
    p.NumeroTarjeta = NumeroTarjeta;
    p.TipoTarjeta = TipoTarjeta;
  }
  return p;
}
