#pragma once
// The purchase invoice (FCM): goods received with the provider's own invoice number. Besides
// the common save it writes the purchase-book row, closes the orders and delivery notes it was
// made from, and books its credit part as a payable through an embedded TCXP, all in the one
// transaction of the save.
//
//   auto *f = new TFacturaCompra(owner);
//   f->AbrirTablas(carpeta);              // false: a table could not be opened
//   f->AsignarProveedor("PR1");           // 1035
//   f->AsignarNumeroProveedor("A-123");   // 1033, 1035, 1028
//   ... lines ...
//   f->DialogoFormaPago = ...;            // the window's payment dialog: it calls
//                                         // AceptarFormaPago(pago, desglose) when accepted
//   f->Registrar();                       // or RegistrarPendiente()
//
// Loading: DocumentoDeCarga, TipoDocumentoDeCarga (ODC, NEC, or FCM for an own pending
// invoice), IDProveedorDeCarga, then CargarDocumento().
#include "documents/filas_registro.h"
#include "purchases/compras.h"

class TCXP;

// What the invoice and the return share: the purchase-book row and the payable of the credit
// part, written after the lines and the serials and at the end of the save.
class TCompraFiscal : public TCompras {
  Q_OBJECT
 public:
  explicit TCompraFiscal(QObject *owner = nullptr);
  plat::Table *TablaCajaDia = nullptr, *TablaLibros = nullptr, *TablaCXP = nullptr;

 protected:
  bool AbrirTablasDocumento(const QString &carpeta) override;
  QList<TPaso> PasosGrabacion() override;
  QList<plat::Table *> TablasGrabacion() const override;
  virtual bool GrabarLibroFiscal() = 0;
  virtual bool GrabarCuentaPorPagar() = 0;
  // The purchase-book row ("TRLIBROS"); `signo` -1 for a return, whose totals, bases and taxes go
  // in negated. National or import columns by the provider's class.
  TFilaLibroFiscal FilaLibro(const QString &numero, int signo);
  bool GrabarLibro(const QString &numero, int signo);
  // An embedded payables operation on the document's tables and provider; net and tax of the
  // credit part by the document's own ratio of tax.
  void PrepararCuenta(TCXP &cxp, TTransacciones operacion);
};

class TFacturaCompra : public TCompraFiscal {
  Q_OBJECT
 public:
  explicit TFacturaCompra(QObject *owner = nullptr);

  TTransacciones TipoDocumento() const override { return FCM; }

  // The number while it is saved: 1027 when there is none.
  QString NumeroDocumento() const;
  QString Caption() override;
  // True until a document is loaded; then only for a reopened pending invoice.
  bool PermaneceTemporal() const override { return !DocumentoCargado || Reabierto; }
  // The payment dialog's rows: credit only for a provider with credit days, retention only for
  // one that retains.
  int OpcionesFormaPago() const override;
  double PorcImpuestoDesglose() override { return PorcImpuestoABaseImponible(); }
  // The due date follows the credit days of a payment with a credit part.
  void AceptarFormaPago(const TFormaPago &pago, const TDesgloseOperacion &desglose) override;
  std::unique_ptr<TInventarioItemCompra> CrearItem() override;

 protected:
  QString NombreClase() const override { return QStringLiteral("FacturaCompra"); }
  QString PalabraCopias() const override { return QStringLiteral("FacturaC"); }
  int MensajeTitulo() const override { return 362; }
  bool AsignarNumero() override;
  void ComprobarBajoBloqueo() override;
  void TomarLinea(TInventarioItemCompra &linea) override;
  bool GrabarLibroFiscal() override;
  bool GrabarCuentaPorPagar() override;
};
