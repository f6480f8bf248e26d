#pragma once
// The sales return: goods a customer brings back, of type DEV, taken from one stored source (a
// registered invoice or an open delivery note).
//
//   TDevolucionVenta d(owner);
//   d.Interfaz = &windowSide;
//   d.ElegirOrigen = [](TDevolucionVenta &, QString &numero, TTransacciones &tipo) {
//     ...the load dialog...; return accepted; };
//   d.DialogoFormaPago = [](TFormaPagoVenta &p) { ...the payment dialog...; return p.Aceptado; };
//   d.AbrirTablas(carpeta);
//   d.NuevoDocumento();        // runs the source choice at once (Cargar)
//   ...the person lowers or removes the lines that do not come back...
//   d.Registrar();             // the payment split (bounded by the source's), then the save
//
// Loading takes the source's customer, vendor, payment split and retention share, and each line
// with the quantity still returnable. Registering prorates the source's discount and freight by
// the share of the goods returned. Its payment is proposed as documents/partes_devueltas.h says
// (ProponerDevolucion): its share of the retention withheld on the source, then credit down to
// what the source still owes, then the rest the ways the source was settled beyond that (money,
// what its account payments withheld, and what was granted on it and never paid, which is taken
// back as the cash row's "Dcto. Pronto Pago"), each within what is left of it. A delivery note
// was never charged: its return gives the goods back and no money. The save
// numbers the return from "DVV" (and the credit note from "NCR" when part of it is credit), puts
// the stock and the serials back, raises the source lines' returned quantities (status "D" when
// returned in full), and writes in the same transaction the cash-register outflow ("S"), the
// negated fiscal-book row of an invoice source and the credit note that cancels the source.
// A return is never saved as pending.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/pagos.h"
#include "documents/partes_devueltas.h"
#include "sales/forma_pago_venta.h"
#include "sales/ventas.h"

class TDevolucionVenta : public TVentas {
  Q_OBJECT
 public:
  explicit TDevolucionVenta(QObject *owner = nullptr);

  TTransacciones TipoDocumento() const override { return DEV; }
  bool AbrirTablas(const QString &carpeta) override;
  plat::Table *TablaCajaDia = nullptr, *TablaLibroISV = nullptr, *TablaCXC = nullptr;

  bool PermaneceTemporal() const override { return false; }
  bool PuedeCargarPlantillas() const override { return false; }

  // The loaded source's figures; all 0 or empty when nothing is loaded.
  struct TPagoOrigen {
    double TotalItems = 0, Efectivo = 0, Cheque = 0, Tarjeta = 0, Credito = 0, Retencion = 0, Descuento = 0,
           Flete = 0;
    QString NumeroCheque, NumeroTarjeta, TipoTarjeta;
    // What the source still owes on its receivable (its credit part when it has no row).
    double SaldoCredito = 0;
    // Its total.
    double Total = 0;
    // How it was settled and what earlier returns took (an invoice's), read when the source is
    // loaded and again under the save's lock; and what the return may give back of each kind
    // (TopesDevolucion), worked out from it for the return's total.
    TLiquidacionOrigen Liquidacion;
    TPagoPorTipo Topes;
  };
  TPagoOrigen PagoOrigen;
  bool VisualizarImpresion = false;

  // The tables the source choice searches: registered invoices and open delivery notes.
  plat::Table *TablaFacturas() const { return EncabezadosDe(FCN); }
  plat::Table *TablaNotas() const { return EncabezadosDe(NET); }
  // The source choice (the window's load dialog): true with the number and type chosen.
  std::function<bool(TDevolucionVenta &, QString &numero, TTransacciones &tipo)> ElegirOrigen;
  // The payment dialog: true when the payment was accepted. Without one the payment is taken as
  // the dialog would open it.
  std::function<bool(TFormaPagoVenta &)> DialogoFormaPago;

  // A new return without lines nor source; unless it is being loaded, the source choice follows.
  // The server lost meanwhile is ETarsel 527, not the engine's own error.
  bool NuevoDocumento() override;
  // The source choice; a chosen source replaces the one loaded before. ETarsel of the loading.
  void Cargar();
  // Loads invoice (FCN, FCR) or delivery note (NET) `numero` as the return's source. ETarsel 1102
  // (its tables are not open), 1027 (not found), 1153 (its lines do not add up to its header);
  // an annulled source (1155) and one without lines (1154) are told and loaded; one whose every
  // unit came back is ETarsel 2572.
  void CargarDocumento(const QString &numero, TTransacciones tipo);
  // Raises ETarsel 2572 when a source of one of `tipos` numbered `numero` exists and every unit
  // of it came back already (the source choice leaves it out); does nothing otherwise.
  void ComprobarOrigenDevuelto(const QString &numero, const QList<TTransacciones> &tipos);

  // The rows of the payment dialog: the kinds the return may give back.
  std::uint32_t OpcionesPago() const;
  // The largest amount each payment kind may take back.
  double MaximoEfectivo() const { return PagoOrigen.Topes.Efectivo; }
  double MaximoCheque() const { return PagoOrigen.Topes.Cheque; }
  double MaximoTarjeta() const { return PagoOrigen.Topes.Tarjeta; }
  double MaximoRetencion() const { return PagoOrigen.Topes.Retencion; }
  double MaximoCredito() const { return PagoOrigen.Topes.Credito; }
  // What was granted on the source and the return takes back (never more than this).
  double MaximoConcedido() const { return PagoOrigen.Topes.Concedido; }
  // What the return gives back of retention: its share of the source's own and of what the
  // account payments withheld, once its payment is taken; the customer's rate before.
  double Retencion() override;
  // The source is a delivery note: nothing was charged, and nothing comes back in money.
  bool SinCobro() const;
  // The source's discount and freight by the share of its goods returned.
  void ProrratearOrigen();
  // The adjustment factor of a return that typed its discount or freight, its lines' weight in the
  // reports, on its goods `items`.
  double FactorTecleado(double items);
  // That share, as ProrratearOrigen takes it: the least discount and the most freight the return
  // may take (ETarsel 2574 / 2575 from TomarFormaPago beyond them).
  TFigurasDocumento ParteDeDescuentoYFlete();
  void PrepararFormaPago(TFormaPagoVenta &pago);
  // Takes back what the dialog accepted; ETarsel 2570 / 2571 for an amount above its bound.
  void TomarFormaPago(const TFormaPagoVenta &pago);

  // The payment dialog, then the save. False when the payment was not given; else what stopped
  // the save is raised, 2570 / 2571 (nothing saved) for amounts the source did not receive.
  bool Registrar() override;

  QList<TImpresionVenta> DatosImpresion() override;
  TImpresionVenta DatosReimpresion() const;
  QString Caption();

 protected:
  bool AsignarNumero() override;
  // What the source owes and was paid is read again: another station may have taken it since.
  void ComprobarBajoBloqueo() override;
  QList<plat::Table *> TablasGrabacion() const override;
  QList<TPaso> PasosAdicionales() override;
  bool GrabarCajaDiaria();
  bool GrabarLibroFiscal();
  bool GrabarCuentaPorCobrar();
  // An invoice's settlement, once loaded: the retention its dialog proposes follows it.
  const TLiquidacionOrigen *LiquidacionDevuelta() const override {
    return OrigenCargado && !SinCobro() ? &PagoOrigen.Liquidacion : nullptr;
  }

 private:
  // How the invoice (`numero`, `tipo`) paid as `pago` says was settled, and what its earlier
  // returns took.
  TLiquidacionOrigen LeerLiquidacion(const QString &numero, TTransacciones tipo, const TPagoOrigen &pago);
  // TPagoOrigen::Topes for a return of `total`.
  void FijarTopes(double total);
  // Raises 2570 / 2571 for a part of `f` beyond its bound.
  void ComprobarTopes(const TFormaPago &f) const;
};
