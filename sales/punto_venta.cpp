#include "sales/punto_venta.h"

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/pagos.h"
#include "core/base/textos.h"
#include "core/devices/dispositivos.h"
#include "sales/auxiliares_ventas.h"

namespace {

QString LineaDe(const QString &rotulo, double monto) {
  const QString t = FormatearMonto(monto);
  return AlinearIzquierda(rotulo, 20 - t.size()) + t;
}

}  // namespace

TPuntodeVenta::TPuntodeVenta(QObject *owner) : TFacturaVenta(owner) {
  TiposReimprimibles = {FCN, FCR, PTO};
  FormatoImpresion = 3;  // "FACTPV"
  GenerarNota = false;
  ImprimirRecibo = false;
}

QString TPuntodeVenta::LineaCambio(double vuelto) { return LineaDe(QStringLiteral("SU CAMBIO"), vuelto); }
QString TPuntodeVenta::LineaTotal(double total) { return LineaDe(QStringLiteral("TOTAL"), total); }

QStringList TPuntodeVenta::TitulosFormatos() const {
  QStringList r;
  for (int id : kFormatos) r << TituloReporte(id);
  return r;
}

void TPuntodeVenta::ElegirFormato(int eleccion) {
  if (eleccion >= 1 && eleccion <= 4) FormatoImpresion = eleccion;
}

void TPuntodeVenta::Validar() {
  TVentas::Validar();
  if (Pendiente) return;
  if (!PagoCubre(L(Contado()) + FormaPago.Credito + Retencion(), TotalOperacion())) {
    FormaPago.Efectivo = 0;
    throw ETarsel(TextoMensaje(1024), 1024);
  }
}

bool TPuntodeVenta::Registrar() {
  // The till never generates a delivery note or a cash receipt.
  GenerarNota = false;
  ImprimirRecibo = false;
  // No TIntentoRegistro here: a payment short of the total leaves the cash at 0 (Validar, 1024)
  // for the cashier to type again, which putting the payment back would undo.
  if (Pendiente) return TVentas::Registrar();
  // The retention the page handed over stands for this attempt only: a sale that is not saved
  // goes back to the rate's proposal for the next one.
  TIntentoRegistro intento(*this, TIntentoRegistro::TSoloRetencion{});
  try {
    // What the payment page handed over is checked before anything adds it up.
    for (const auto &[nombre, monto] : {std::pair{"Efectivo", FormaPago.Efectivo}, {"Cheque", FormaPago.Cheque},
                                        {"Tarjeta", FormaPago.Tarjeta}, {"Crédito", FormaPago.Credito}})
      ComprobarPartePago(QString::fromUtf8(nombre), monto);
    Validar();
  } catch (const ETarsel &) {
    Estado = etInactivo;
    throw;
  }
  FormaPago.Retencion = Retencion();
  const double vuelto = VueltoDePago(
      L(Retencion()) + L(FormaPago.Efectivo) + FormaPago.Cheque + FormaPago.Tarjeta + FormaPago.Credito,
      TotalOperacion());
  // Change is paid out of the drawer's cash only: a cheque, card or credit beyond the total is
  // not stored as negative cash.
  ComprobarVueltoEnEfectivo(vuelto, FormaPago.Efectivo);
  VueltoImpresion = vuelto;
  FormaPago.Efectivo = EfectivoSinVuelto(FormaPago.Efectivo, vuelto);
  FormaPago.Cambio = VueltoImpresion;
  // Taken once to the cent here, so that everything written from it holds the same figures.
  FormaPago = PagoEnCentavos(FormaPago);
  // What the save would refuse is refused before the drawer opens and the display thanks.
  ComprobarValores();
  if (AlCalcularVuelto) AlCalcularVuelto(VueltoImpresion);
  MostrarTextoDisplay(LineaCambio(VueltoImpresion), QStringLiteral("GRACIAS POR COMPRAR"));
  const double items = TotalItems();
  FactorAjuste = items == 0 ? 1.0 : static_cast<double>(L(TotalFactura()) / items);
  if (Gaveta) Gaveta();
  return intento.Terminar(TVentas::Registrar());
}

QList<TDocumento::TPaso> TPuntodeVenta::PasosAdicionales() {
  return {{"caja", [this] { return GrabarCajaDiaria(); }},
          {"libro fiscal", [this] { return GrabarLibroFiscal(); }},
          {"cuenta por cobrar", [this] { return GrabarCuentaPorCobrar(); }}};
}

QList<TImpresionVenta> TPuntodeVenta::DatosImpresion() {
  QList<TImpresionVenta> r = TFacturaVenta::DatosImpresion();
  for (TImpresionVenta &d : r) d.TipoImpresion = 9;
  return r;
}
