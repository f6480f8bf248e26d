#pragma once
// The purchase return (DVC): goods given back to the provider out of one registered purchase
// invoice or one open purchase delivery note. Its lines are the loaded ones (quantities only,
// each up to what is left of its line); its save takes the goods out, writes the purchase-book
// row negated, marks the returned quantities in the source and, for the part returned on
// credit, books a debit note (NDB) through an embedded TCXP that cancels that part of the
// source's payable.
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

#include "purchases/factura_compra.h"

class TDevolucionCompra : public TCompraFiscal {
  Q_OBJECT
 public:
  explicit TDevolucionCompra(QObject *owner = nullptr);

  TTransacciones TipoDocumento() const override { return DVC; }

  // What the loaded document was paid with: the dialog's rows and maxima. Its discount and
  // freight: the share offered is taken from them at every registration, also after one that
  // failed.
  double TotalItemsOrigen = 0, EfectivoOrigen = 0, ChequeOrigen = 0, CreditoOrigen = 0, RetencionOrigen = 0;
  double DescuentoOrigen = 0, FleteOrigen = 0;
  QString NumeroChequeOrigen;
  // What the source still owes on its payable (its credit part when it has no row): the debit
  // note can cancel no more than that, so the credit given back is bounded by both.
  double SaldoCreditoOrigen = 0;
  double MaximoCredito() const { return std::min(CreditoOrigen, SaldoCreditoOrigen); }
  // The receipt number of the debit note.
  QString NumeroNotaDebito;
  // The source's cheque number and, for a credit part, the receipt number: the one typed last,
  // else the source's number.
  TFormaPago FormaPagoActual() const override;
  // Whether `numero` is already booked as a debit note (NDB) of the provider.
  bool NotaDebitoExiste(const QString &numero) const;

  QString Caption() override;
  QString NumeroDocumentoEntrada() const override { return DocumentoDeCarga; }
  bool PuedeAgregarItems() const override { return false; }
  bool PermaneceTemporal() const override { return false; }
  bool NuevoDocumento() override;
  // The return's total is judged with the share of the source's discount and freight that it
  // gives back, as its payment dialog offers them, never with the whole.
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
  // A credit part needs a receipt number not yet booked for the provider (1033, 1107).
  void ComprobarBajoBloqueo() override;
  void TomarEncabezado(plat::Table &encabezado) override;
  // The header names the debit note of a credit part, as the note's concept names the return.
  void EscribirEncabezado(plat::Table &encabezados) override;
  bool GrabarLibroFiscal() override;
  bool GrabarCuentaPorPagar() override;

 private:
  // The document's discount and freight := the source's, in the share of its items returned.
  void TomarParteOrigen();
};
