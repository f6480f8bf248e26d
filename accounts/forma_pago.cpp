#include "accounts/forma_pago.h"

#include <algorithm>

#include "core/base/numeros.h"

double TCalculoFormaPago::Contado() const {
  long double suma = static_cast<long double>(Efectivo) + Cheque;
  switch (Modo) {
    case TModoFormaPago::Completo: suma += static_cast<long double>(Tarjeta) + Retencion; break;
    case TModoFormaPago::Caja: suma += Tarjeta; break;
    case TModoFormaPago::Pagar: suma += Retencion; break;
  }
  return static_cast<double>(suma);
}

double TCalculoFormaPago::Restante(double x) const {
  const long double r = static_cast<long double>(Total) - Contado() + x;
  return static_cast<double>(std::max<long double>(0, r));
}

void TCalculoFormaPago::Activar(double bruto, double total) {
  Bruto = bruto;
  if (ConRetencion()) Retencion = RedondearDosDecimales(static_cast<long double>(Total) * PorcRetencion);
  Efectivo = Restante(0);
  Total = total;
  Recalcular();
}

void TCalculoFormaPago::Recalcular() {
  Total = static_cast<double>(static_cast<long double>(Bruto) - DescuentoProntoPago);
  if (ConRetencion()) Retencion = RedondearDosDecimales(static_cast<long double>(Total) * PorcRetencion);
  if (Efectivo > 0) {
    if (Total != Restante(0)) Efectivo = Restante(Efectivo);
  } else if (Cheque > 0) {
    if (Total != Restante(Cheque)) Cheque = Restante(Cheque);
  } else if (ConTarjeta() && Tarjeta > 0) {
    if (Total != Restante(Tarjeta)) Tarjeta = Restante(Tarjeta);
  } else {
    // Nothing typed yet: the cash takes the whole amount.
    Efectivo = Restante(Efectivo);
  }
}

void TCalculoFormaPago::ActualizarVuelto() {
  if (!ConVuelto()) return;
  const double pagado = RedondearDosDecimales(static_cast<long double>(Efectivo) + Cheque + Tarjeta + Retencion);
  Vuelto = std::max(0.0, static_cast<double>(static_cast<long double>(pagado) - Total));
}

void TCalculoFormaPago::AsignarDescuento(double monto) {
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
  long double suma = Contado();
  if (ConVuelto()) suma -= Vuelto;
  if (RedondearDosDecimales(suma) != RedondearDosDecimales(Total))
    throw EFormaPago(QStringLiteral("Desglose de pago no cuadra"), TCampoFormaPago::Efectivo);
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
