#pragma once
// The purchase return (DVC): goods given back to the provider out of one registered purchase
// invoice or one open purchase delivery note. Its lines are the loaded ones (quantities only,
// each up to what is left of its line); its save takes the goods out, writes the purchase-book
// row negated, marks the returned quantities in the source and, for the part returned on
// credit, books a debit note (NDB) through an embedded TCXP that cancels that part of the
// source's payable. What it takes back follows the order of documents/partes_devueltas.h
// (ProponerDevolucion); what the provider granted on the source and was never paid is taken back
// in the header's "Contado" beyond its cash and cheque.
//
//   auto *d = new TDevolucionCompra(owner);
//   d->AbrirTablas(carpeta);
//   d->DocumentoDeCarga = "A-123"; d->TipoDocumentoDeCarga = FCM; d->IDProveedorDeCarga = "PR1";
//   d->CargarDocumento();
//   ... quantities ...
//   d->DialogoFormaPago = ...;   // AceptarFormaPago(pago, desglose); pago.DocumentoDevuelto is
//                                // the debit note's number
//   d->Registrar();
#include <algorithm>

#include "core/base/pagos.h"
#include "documents/partes_devueltas.h"
#include "purchases/factura_compra.h"

class TDevolucionCompra : public TCompraFiscal {
  Q_OBJECT
 public:
  explicit TDevolucionCompra(QObject *owner = nullptr);

  TTransacciones TipoDocumento() const override { return DVC; }

  // What the loaded document was paid with: the dialog's rows and maxima. Its discount and
  // freight: the share offered is taken from them at every registration, also after one that
  // failed.
  double TotalItemsOrigen = 0, EfectivoOrigen = 0, ChequeOrigen = 0, CreditoOrigen = 0, RetencionOrigen = 0,
         TotalOrigen = 0;
  double DescuentoOrigen = 0, FleteOrigen = 0;
  QString NumeroChequeOrigen;
  // What the source still owes on its payable (its credit part when it has no row): the debit
  // note can cancel no more than that, so the credit given back is bounded by both.
  double SaldoCreditoOrigen = 0;
  // How the source was settled (its own payment, its account payments, the notes entered on it
  // by hand) and what earlier returns took of it, read when it is loaded and again under the
  // save's lock; and what the return may take back of each kind (TopesDevolucion) for its total:
  // of credit, what the source still owes; of cash and cheque what the provider was paid of each
  // less what earlier returns took back; of retention its share of the source's own and what is
  // left of the payments'; of what the provider granted, what is left of it.
  TLiquidacionOrigen Liquidacion;
  TPagoPorTipo Topes;
  double MaximoCredito() const { return Topes.Credito; }
  double MaximoEfectivo() const { return Topes.Efectivo; }
  double MaximoCheque() const { return Topes.Cheque; }
  double MaximoRetencion() const { return Topes.Retencion; }
  double MaximoConcedido() const { return Topes.Concedido; }
  // The retention of a return is what it gives back of its source's, whatever the provider does
  // today.
  bool RetencionEnPago() const override { return ProponePartes(); }
  bool ProponePartes() const override { return DocumentoCargado && !SinCobro(); }
  // The source's discount and freight by the share of its goods returned: the least discount and
  // the most freight the return may take (ETarsel 2574 / 2575 beyond them, at their boxes and at
  // the save).
  TFigurasDocumento ParteDeDescuentoYFlete();
  // The source is a delivery note: nothing was paid, and nothing comes back in money.
  bool SinCobro() const override;
  // The receipt number of the debit note.
  QString NumeroNotaDebito;
  // What the return proposes (ProponerDevolucion): its share of the retention withheld on the
  // source, the credit the source still owes, the rest the ways the source was settled beyond
  // that, what the provider granted in DescuentoProntoPago; the source's cheque number and, for
  // a credit part, the receipt number: the one typed last, else the source's number.
  TFormaPago FormaPagoActual() const override;
  // Whether `numero` is already booked as a debit note (NDB) of the provider.
  bool NotaDebitoExiste(const QString &numero) const;

  QString Caption() override;
  QString NumeroDocumentoEntrada() const override { return DocumentoDeCarga; }
  bool PuedeAgregarItems() const override { return false; }
  bool PermaneceTemporal() const override { return false; }
  bool NuevoDocumento() override;
  // The return's total is judged with the share of the source's discount and freight that it
  // gives back, as its payment dialog offers them, never with the whole. A line whose cost was
  // set above its source line's is refused (2533): it would give back more than was paid.
  void Validar() override;
  int OpcionesFormaPago() const override;
  // The loaded document's discount and freight in the share the returned items are of it.
  TDesgloseOperacion Desglose() override;
  void AceptarFormaPago(const TFormaPago &pago, const TDesgloseOperacion &desglose) override;
  std::unique_ptr<TInventarioItemCompra> CrearItem() override;

 protected:
  QString NombreClase() const override { return QStringLiteral("DevolucionCompra"); }
  QString PalabraCopias() const override { return QStringLiteral("DevolC"); }
  int MensajeTitulo() const override { return 365; }
  bool AsignarNumero() override;
  // A credit part needs a receipt number not yet booked for the provider (1033, 1107); what the
  // source owes and was paid is read again (2570, 2571).
  void ComprobarBajoBloqueo() override;
  // A source that came back whole is not loaded: 2572.
  void ComprobarOrigen(plat::Table &encabezado, const QVariantList &clave) override;
  void TomarEncabezado(plat::Table &encabezado) override;
  // The header names the debit note of a credit part, as the note's concept names the return.
  void EscribirEncabezado(plat::Table &encabezados) override;
  bool GrabarLibroFiscal() override;
  bool GrabarCuentaPorPagar() override;
  // A paid source's settlement, once loaded: the retention its dialog proposes follows it.
  const TLiquidacionOrigen *LiquidacionDevuelta() const override { return ProponePartes() ? &Liquidacion : nullptr; }

 private:
  // The document's discount and freight := the source's, in the share of its items returned.
  void TomarParteOrigen();
  // ETarsel 2533 for the first line whose cost is above its source line's.
  void ComprobarPreciosOrigen();
  // What the source (`numero`, `tipo`) still owes on its payable: its credit part when it has no row.
  double SaldoOrigen(const QString &numero, const QString &tipo);
  // How the loaded source was settled and what earlier returns took of it.
  TLiquidacionOrigen LeerLiquidacion();
  // Topes for a return of `total`.
  void FijarTopes(double total);
  // Raises 2570 / 2571 for a part of `pago` beyond its bound.
  void ComprobarTopes(const TFormaPago &pago) const;
  TPagoPorTipo propuesta_;
};
