/*
 * Answers a purchase document's payment request without showing a window, through a callback
 * installed in DialogoFormaPago. When the document calls it, the callback loads a payment form
 * with AbrirFormaPagoCompra, then has the form write the agreed breakdown over the one returned
 * there and hands it to the document.
 */
#include "support/compras_prueba.h"

#include <utility>

#include "documents/partes_devueltas.h"
#include "purchases/devolucion_compra.h"
#include "purchases/forma_pago_compra.h"

namespace tarsel_test {

TDesgloseOperacion AbrirFormaPagoCompra(TCompras &d, TFormaDePagoCompra &f) {
  f.MaximosDiasDeCredito = d.MaximosDiasDeCredito;
  f.PorcRetencion = d.PorcRetencion;
  f.PartesPropuestas = d.ProponePartes();
  f.RetencionDeTotal = d.RetencionDeTotal();
  // As the window: a return's discount and freight stay within its share of its source's.
  if (auto *devolucion = qobject_cast<TDevolucionCompra *>(&d); devolucion != nullptr && devolucion->ProponePartes()) {
    const TFigurasDocumento parte = devolucion->ParteDeDescuentoYFlete();
    f.MinimoDescuento = parte.Descuento;
    f.MaximoFlete = parte.Flete;
  }
  TDesgloseOperacion desglose = d.Desglose();
  // Set before Preparar, so the form and the caller's breakdown carry the same rate.
  desglose.F1.Reservado = d.PorcImpuestoDesglose();
  f.Preparar(static_cast<std::uint32_t>(d.OpcionesFormaPago()), d.FormaPagoActual(), desglose);
  return desglose;
}

void PagarComoSeAbre(TCompras &c) {
  c.DialogoFormaPago = [](TCompras &d) {
    TFormaDePagoCompra f;
    TDesgloseOperacion desglose = AbrirFormaPagoCompra(d, f);
    f.Registrar();
    f.ObtenerDesglose(desglose);
    AplicarFormaPagoCompra(d, f.ObtenerFormaPago(), desglose);
    return true;
  };
}

void PagarConCredito(TCompras &c, double credito, int dias, TTecleoPagoCompra tecleo) {
  c.DialogoFormaPago = [credito, dias, tecleo = std::move(tecleo)](TCompras &d) {
    TFormaDePagoCompra f;
    TDesgloseOperacion desglose = AbrirFormaPagoCompra(d, f);
    f.Efectivo = 0;
    f.Credito = credito;
    // Cash was zeroed above, so this is what the credit leaves: 125 to pay with 100 on credit
    // gives 25.
    f.Efectivo = f.Restante(0);
    f.AsignarDias(dias);
    // Zero means not typed: the form keeps what it opened with.
    if (tecleo.Descuento != 0) f.AsignarSegundoDescuento(tecleo.Descuento);
    if (tecleo.Flete != 0) f.AsignarFlete(tecleo.Flete);
    // Added after the discount and freight have reworked the totals, so it stays a surplus.
    f.Efectivo += tecleo.EfectivoDeMas;
    if (!tecleo.Recibo.isEmpty()) f.DocumentoDevolucion = tecleo.Recibo;
    if (!tecleo.SinComprobar) f.Registrar();
    f.ObtenerDesglose(desglose);
    d.AceptarFormaPago(f.ObtenerFormaPago(), desglose);
    // Not reached when AceptarFormaPago throws.
    if (tecleo.Aceptado) tecleo.Aceptado();
    return true;
  };
}

}  // namespace tarsel_test
