// The simulated month's purchase payment dialog (see simulacion_test.cpp).
#include "simulacion.h"

#include <algorithm>

#include "core/base/excepciones.h"
#include "core/base/numeros.h"
#include "purchases/devolucion_compra.h"
#include "purchases/forma_pago_compra.h"

namespace tarsel_test {

std::function<bool(TCompras &)> DialogoCompraSimulado(double descuento, double flete, double fraccionCredito,
                                                      bool noCuadra, const QString &recibo) {
  return [=](TCompras &doc) {
    TFormaPago fp = doc.FormaPagoActual();
    TDesgloseOperacion desglose = doc.Desglose();
    TDesgloseOperacion inicial = desglose;
    inicial.F1.Reservado = static_cast<float>(doc.PorcImpuestoDesglose());
    TFormaDePagoCompra f;
    f.MaximosDiasDeCredito = doc.MaximosDiasDeCredito;
    f.PorcRetencion = doc.PorcRetencion;
    f.Preparar(static_cast<std::uint32_t>(doc.OpcionesFormaPago()), fp, inicial);
    if (descuento != 0) f.AsignarSegundoDescuento(descuento);
    if (flete != 0) f.AsignarFlete(flete);
    if (fraccionCredito != 0 && f.Muestra(fpCredito)) {
      f.Credito = RedondearDosDecimales(f.TotalOperacion * fraccionCredito);
      // A return gives back on credit at most what its source left on credit.
      if (auto *d = qobject_cast<TDevolucionCompra *>(&doc)) f.Credito = std::min(f.Credito, d->MaximoCredito());
      if (f.Muestra(fpEfectivo)) f.Efectivo = f.Restante(f.Efectivo);
      f.AsignarDias(doc.TipoDocumento() == DVC ? 0 : 30);
    }
    if (f.Muestra(fpReciboDevolucion)) f.DocumentoDevolucion = recibo;
    if (noCuadra) f.Efectivo += 0.01;
    try {
      f.Registrar();
    } catch (const ETarsel &) {
      return false;
    }
    fp = f.ObtenerFormaPago();
    f.ObtenerDesglose(desglose);
    doc.AceptarFormaPago(fp, desglose);
    return true;
  };
}

}  // namespace tarsel_test
