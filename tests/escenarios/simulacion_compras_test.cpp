// The simulated month's purchase payment dialog (see simulacion_test.cpp).
#include "simulacion.h"

#include <algorithm>

#include "core/base/excepciones.h"
#include "core/base/numeros.h"
#include "purchases/devolucion_compra.h"
#include "purchases/forma_pago_compra.h"
#include "support/compras_prueba.h"

namespace tarsel_test {

std::function<bool(TCompras &)> DialogoCompraSimulado(double descuento, double flete, double fraccionCredito,
                                                      bool noCuadra, const QString &recibo, bool loQueCubra,
                                                      bool comoPropone, bool retencionCero, double *retencion) {
  return [=](TCompras &doc) {
    TFormaPago fp = doc.FormaPagoActual();
    TDesgloseOperacion desglose = doc.Desglose();
    TFormaDePagoCompra f;
    tarsel_test::AbrirFormaPagoCompra(doc, f);
    if (descuento != 0) f.AsignarSegundoDescuento(descuento);
    if (flete != 0) f.AsignarFlete(flete);
    auto *d = qobject_cast<TDevolucionCompra *>(&doc);
    if (d && comoPropone) {
      // What the dialog proposes: the retention's share, the credit, the money the source was
      // paid with (its cheque included) and what was granted, each where the dialog put it.
    } else if (d && loQueCubra) {
      // On the debit note as much as the payable still owes, the rest in money: the cheque the
      // source was paid with, then cash.
      f.Efectivo = f.Cheque = f.Credito = 0;
      if (f.Muestra(fpCompraCredito)) f.Credito = std::min(f.Restante(0), d->MaximoCredito());
      if (f.Muestra(fpCompraCheque)) f.Cheque = std::min(f.Restante(0), d->MaximoCheque());
      f.Efectivo = f.Restante(0);
      f.AsignarDias(0);
    } else if (d) {
      // A return gives back in each kind at most what its source was paid in it (on credit, what
      // the payable still owes); one those bounds cannot cover is given up, as the person would.
      f.Efectivo = f.Cheque = f.Credito = 0;
      // A share of what the retention leaves to give back.
      if (f.Muestra(fpCompraCredito))
        f.Credito = std::min(RedondearDosDecimales(f.Restante(0) * fraccionCredito), d->MaximoCredito());
      if (f.Muestra(fpCompraEfectivo)) f.Efectivo = std::min(f.Restante(0), d->MaximoEfectivo());
      if (f.Muestra(fpCompraCheque)) f.Cheque = std::min(f.Restante(0), d->MaximoCheque());
      if (f.Muestra(fpCompraCredito)) f.Credito = std::min(f.Credito + f.Restante(0), d->MaximoCredito());
      // What the provider's payments withheld comes back as retention, up to what it may take.
      if (f.Muestra(fpCompraRetencion) && f.Restante(0) > 0.004)
        f.Retencion = std::min(f.Retencion + f.Restante(0), d->MaximoRetencion());
      if (f.Restante(0) > 0.004) return false;
      f.AsignarDias(0);
    } else if (fraccionCredito != 0 && f.Muestra(fpCompraCredito)) {
      // A share of what the provider's retention leaves to pay.
      if (retencionCero) f.Retencion = 0;
      f.Efectivo = f.Credito = 0;
      f.Credito = RedondearDosDecimales(f.Restante(0) * fraccionCredito);
      if (f.Muestra(fpCompraEfectivo)) f.Efectivo = f.Restante(0);
      f.AsignarDias(30);
    } else if (retencionCero) {
      // Nothing withheld: the money covers what the retention would have.
      f.Retencion = 0;
      f.Efectivo += f.Restante(0);
    }
    if (f.Muestra(fpCompraReciboDevolucion)) f.DocumentoDevolucion = recibo;
    if (noCuadra) f.Efectivo += 0.01;
    // A refusal goes on to the save's caller with its message, as the window shows it, and with
    // the parts typed.
    try {
      f.Registrar();
    } catch (const ETarsel &e) {
      throw ETarsel(e.Texto() + QStringLiteral(" [total %1: efectivo %2, cheque %3, retención %4, crédito %5]")
                                    .arg(f.TotalOperacion, 0, 'f', 4)
                                    .arg(f.Efectivo, 0, 'f', 4)
                                    .arg(f.Cheque, 0, 'f', 4)
                                    .arg(f.Retencion, 0, 'f', 4)
                                    .arg(f.Credito, 0, 'f', 4),
                    e.Numero());
    }
    if (retencion) *retencion = f.Retencion;
    fp = f.ObtenerFormaPago();
    f.ObtenerDesglose(desglose);
    doc.AceptarFormaPago(fp, desglose);
    return true;
  };
}

}  // namespace tarsel_test
