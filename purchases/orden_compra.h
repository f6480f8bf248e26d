#pragma once
// The purchase order (ODC) and the purchase delivery note (NEC): kept apart from the invoices in
// TRTCMPS / TRTICMPS, "T" while pending, "P" once registered, "F" when an invoice has taken all
// their lines. The order moves nothing and draws its number from the "ODC" counter (a reopened
// pending order keeps it); the delivery note carries the provider's own number and brings the
// goods into stock with their costs, prices and statistics like an invoice, without payment or
// purchase book.
#include "purchases/compras.h"

class TOrdenDeCompra : public TCompras {
  Q_OBJECT
 public:
  explicit TOrdenDeCompra(QObject *owner = nullptr);

  TTransacciones TipoDocumento() const override { return ODC; }
  // The number, or the next one of the "ODC" counter (nothing drawn) while it has none.
  QString NumeroDocumento() const;
  QString Caption() override;
  int OpcionesFormaPago() const override;

 protected:
  QString NombreClase() const override { return QStringLiteral("OrdenDeCompra"); }
  QString PalabraCopias() const override { return QStringLiteral("OrdenDeC"); }
  QString NombreTablaTransa() const override { return QStringLiteral("TRTCMPS"); }
  QString NombreTablaItems() const override { return QStringLiteral("TRTICMPS"); }
  QString StatusRegistrado() const override { return QStringLiteral("P"); }
  int MensajeTitulo() const override { return 368; }
  bool VerificaOrigen() const override { return false; }
  bool AsignarNumero() override;
};

class TNotaEntregaCompra : public TCompras {
  Q_OBJECT
 public:
  explicit TNotaEntregaCompra(QObject *owner = nullptr);

  TTransacciones TipoDocumento() const override { return NEC; }
  // The number while it is saved: 1027 when there is none.
  QString NumeroDocumento() const;
  QString Caption() override;
  // The delivery-note registration dialog's rows.
  int OpcionesFormaPago() const override { return 0x6107E; }
  double PorcImpuestoDesglose() override { return PorcImpuestoABaseImponible(); }

 protected:
  QString NombreClase() const override { return QStringLiteral("NotaEntregaCompra"); }
  QString PalabraCopias() const override { return QStringLiteral("NotentC"); }
  QString NombreTablaTransa() const override { return QStringLiteral("TRTCMPS"); }
  QString NombreTablaItems() const override { return QStringLiteral("TRTICMPS"); }
  QString StatusRegistrado() const override { return QStringLiteral("P"); }
  int MensajeTitulo() const override { return 371; }
  bool VerificaOrigen() const override { return false; }
  // The registration dialog's date, discount and freight are shown only.
  bool TomaDescuentoDelDesglose() const override { return false; }
  bool AsignarNumero() override;
  void ComprobarBajoBloqueo() override;
  void TomarLinea(TInventarioItemCompra &linea) override;
};
