#pragma once
// How an amount to pay is split into cash, cheque, card and retention, with the prompt-payment
// discount and the change: the arithmetic and the acceptance checks of the payment dialog that
// customer and provider payments and the cash-register movements go through. The dialog only
// shows these figures and hands over what the user types.
//
//   TCalculoFormaPago c;
//   c.Modo = TModoFormaPago::Completo;
//   c.PorcRetencion = 0.05;
//   c.Activar(100, 100);        // retention 5, cash 95
//   c.AsignarEfectivo(150); c.ActualizarVuelto();
//   c.Aceptar();                // ETarsel with the failing box in Campo
//   TFormaPago p = c.Obtener();
#include <QString>

#include "core/base/excepciones.h"
#include "core/base/tipos.h"

// The three layouts: a customer payment (everything), a provider payment (no card, no
// vendor), a cash-register movement (no vendor, retention, discount nor change).
enum class TModoFormaPago { Completo, Pagar, Caja };

// The box an acceptance check sends the user back to.
enum class TCampoFormaPago { Ninguno, Efectivo, Cheque, Tarjeta, Retencion, Descuento, NumeroCheque, NumeroTarjeta };

// A refused acceptance: the text to show and the box to correct.
class EFormaPago : public ETarsel {
 public:
  EFormaPago(const QString &texto, TCampoFormaPago campo, int numero = 0) : ETarsel(texto, numero), Campo(campo) {}
  TCampoFormaPago Campo;
};

class TCalculoFormaPago {
 public:
  TModoFormaPago Modo = TModoFormaPago::Completo;
  double PorcRetencion = 0;  // a fraction (0.05 for 5 %)

  double Bruto = 0, DescuentoProntoPago = 0, PorcDescuento = 0, Total = 0;
  double Efectivo = 0, Cheque = 0, Tarjeta = 0, Retencion = 0, Vuelto = 0;
  QString NumeroCheque, NumeroTarjeta, TipoTarjeta;

  bool ConRetencion() const { return Modo != TModoFormaPago::Caja; }
  bool ConVuelto() const { return Modo != TModoFormaPago::Caja; }
  bool ConTarjeta() const { return Modo != TModoFormaPago::Pagar; }
  bool ConDescuento() const { return Modo != TModoFormaPago::Caja; }

  // The amount still uncovered when the box holding `x` is left out of the counted payments.
  double Restante(double x) const;
  // The dialog became active: the gross and the total given, the retention and the cash set
  // from them.
  void Activar(double bruto, double total);
  void Recalcular();
  void ActualizarVuelto();
  // The prompt-payment discount typed as an amount or as a percent of the gross. An amount that
  // is no amount (not a number, below zero, beyond the bound) raises ETarsel (2535, 2532, 2533)
  // and changes nothing; one the gross cannot take is no discount.
  void AsignarDescuento(double monto);
  void AsignarPorcentajeDescuento(double porcentaje);
  // Raises EFormaPago when a part is no amount a drawer holds (2535, 2532, 2533, with its box),
  // when the split does not add up to the total or a number is missing.
  void Aceptar() const;
  // The payment as the caller keeps it: cash as typed (change included), the numbers only for
  // an amount above 0, no card in the provider layout.
  TFormaPago Obtener() const;

 private:
  double Contado() const;
};
