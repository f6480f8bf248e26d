#pragma once
// The purchase order (ODC) and the purchase delivery note (NEC): kept apart from the invoices in
// TRTCMPS / TRTICMPS, "T" while pending, "P" once registered, "F" when an invoice has taken all
// their lines. The order moves nothing and draws its number from the "ODC" counter (a reopened
// pending order keeps it); the delivery note carries the provider's own number and brings the
// goods into stock with their costs, prices and statistics like an invoice, without payment or
// purchase book.
//
// The delivery note is not paid: it registers through "Registro de Nota de Entrega"
// (documents/registro_nota_entrega.h), which shows its totals and takes the note, copies and
// preview back; the date, discount and freight shown there stay the note's own.
//   n.DialogoRegistro = [](TRegistroNotaEntrega &r) { ...the registration dialog...; return ok; };
#include <cstdint>
#include <functional>

#include "documents/registro_nota_entrega.h"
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
  // The rows of the registration dialog.
  static constexpr std::uint32_t kOpcionesRegistro = 0x6107E;
  // The registration dialog: true when registered. Without one the note is taken as it opens.
  std::function<bool(TRegistroNotaEntrega &)> DialogoRegistro;
  // The note's totals, date, note, copies and preview into the dialog's rules.
  void PrepararRegistro(TRegistroNotaEntrega &registro);

 protected:
  QString NombreClase() const override { return QStringLiteral("NotaEntregaCompra"); }
  QString PalabraCopias() const override { return QStringLiteral("NotentC"); }
  QString NombreTablaTransa() const override { return QStringLiteral("TRTCMPS"); }
  QString NombreTablaItems() const override { return QStringLiteral("TRTICMPS"); }
  QString StatusRegistrado() const override { return QStringLiteral("P"); }
  int MensajeTitulo() const override { return 371; }
  bool VerificaOrigen() const override { return false; }
  bool ConfirmarRegistro() override;
  bool AsignarNumero() override;
  void ComprobarBajoBloqueo() override;
  void TomarLinea(TInventarioItemCompra &linea) override;
};
