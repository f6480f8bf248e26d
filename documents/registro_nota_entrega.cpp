/*
 * Turns a breakdown and an option mask into the figures of the registration box, then writes the
 * outcome back to the caller's record. MostrarDesglose has to run first, since it stores the mask
 * that the row tests read and the copy that ObtenerDesglose later draws on. Between the two calls
 * the public date and note may be changed.
 */
#include "documents/registro_nota_entrega.h"

#include "core/base/impuestos.h"
#include "core/base/numeros.h"
#include "core/base/textos.h"
#include "platform/clock.h"

namespace {

long double L(double x) { return static_cast<long double>(x); }

}  // namespace

void TRegistroNotaEntrega::MostrarDesglose(std::uint32_t opciones, const TDesgloseOperacion &desglose) {
  Opciones = opciones;
  desglose_ = desglose;
  const TDesgloseFormato1 &d = desglose.F1;
  // Rows the mask hides keep this zero, and none of the previous call's figures survive.
  PrimerDescuento = PorcPrimerDescuento = TotalItems = SubTotal = Impuesto = PorcImpuesto = MontoSinCreditoFiscal =
      TotalOperacion = 0;
  if (MuestraDescuentoProductos() && L(d.DescuentoProductos) + d.TotalItems != 0) {
    PrimerDescuento = d.DescuentoProductos;
    // The percentage is of the gross before the discount: 10 off with 90 left gives 10 / (10 + 90)
    // * 100 = 10. The condition above rules out a zero divisor.
    PorcPrimerDescuento = RedondearDosDecimales(L(d.DescuentoProductos) / (L(d.DescuentoProductos) + d.TotalItems) * 100);
  }
  if (MuestraTotalItems()) TotalItems = d.TotalItems;
  if (MuestraSubTotal() && desglose.Totales) {
    // The document's own totals, as it stores and prints them: the single rate the breakdown
    // carries is only what the box shows beside them.
    const TDesgloseFormato1 t = desglose.Totales(d.Descuento, d.Flete);
    MontoSinCreditoFiscal = t.MontoSinCreditoFiscal;
    SubTotal = RedondearDosDecimales(t.TotalNeto);
    Impuesto = RedondearDosDecimales(t.Impuesto);
  } else if (MuestraSubTotal()) {
    MontoSinCreditoFiscal = d.MontoSinCreditoFiscal;
    // The part without tax credit leaves the base here and returns in the total: 200 - 20 + 10 -
    // 40 is a base of 150.
    SubTotal = RedondearDosDecimales(L(TotalItems) - d.Descuento + d.Flete - d.MontoSinCreditoFiscal);
    Impuesto = RedondearDosDecimales(ImpuestoDe(SubTotal, d.Reservado));
  }
  if (MuestraSubTotal()) {
    PorcImpuesto = RedondearDosDecimales(d.Reservado);
    TotalOperacion = static_cast<double>(L(SubTotal) + Impuesto + MontoSinCreditoFiscal);
  }
  if (MuestraTotal()) TotalOperacion = d.TotalOperacion;
  // Without the editable bit the box keeps the date it opened with: today's.
  Emision = EmisionEditable() ? desglose.Emision.date() : plat::Now().date();
  Nota = PrimerosCaracteres(desglose.Nota, kLargoNota);
}

void TRegistroNotaEntrega::ObtenerDesglose(TDesgloseOperacion &desglose) const {
  // Only the day is replaced; the time already in the caller's record stays.
  desglose.Emision = QDateTime(Emision, desglose.Emision.time());
  desglose.Nota = PrimerosCaracteres(Nota, kLargoNota);
  desglose.F1.TotalItems = TotalItems;
  desglose.F1.Descuento = desglose_.F1.Descuento;
  desglose.F1.Flete = desglose_.F1.Flete;
  desglose.F1.TotalNeto = SubTotal;
  desglose.F1.Impuesto = Impuesto;
  desglose.F1.MontoSinCreditoFiscal = MontoSinCreditoFiscal;
  desglose.F1.TotalOperacion = TotalOperacion;
}
