#pragma once
// The desk sales invoice: a sales document of type FCN, or FCR while part of it is on credit.
//
//   TFacturaVenta f(owner);
//   f.Interfaz = &windowSide;
//   f.DialogoFormaPago = [](TFormaPagoVenta &p) { ...show the payment dialog...; return p.Aceptado; };
//   f.AbrirTablas(carpeta);  f.NuevoDocumento();  ...customer, vendor, lines...
//   f.Registrar();           // the payment dialog, the drawer, then the save
//
// A definitive save numbers the invoice from "FCT" (the delivery note it may generate from
// "NET", the cash receipt from "REC") and, in the same transaction as its rows, writes the
// cash-register row (TRCAJDIA), the fiscal-book row (TRLIBROS) and the receivable of its credit
// part (an embedded receivables object). A pending save ("*" and "DTT", status "T") writes the
// document's rows only; reopening it (CargarDocumento) and saving it for good gives it an "FCT"
// number and replaces its rows.
#include <QList>
#include <QString>
#include <functional>

#include "sales/forma_pago_venta.h"
#include "sales/ventas.h"

class TFacturaVenta : public TVentas {
  Q_OBJECT
 public:
  explicit TFacturaVenta(QObject *owner = nullptr);

  TTransacciones TipoDocumento() const override { return FormaPago.Credito > 0 ? FCR : FCN; }
  bool AbrirTablas(const QString &carpeta) override;
  plat::Table *TablaCajaDia = nullptr, *TablaLibroISV = nullptr, *TablaCXC = nullptr;

  // ---- Print options chosen in the payment dialog; they stay for the next invoice.
  bool GenerarNota = false;
  int CopiasNota = 1;
  bool ImprimirRecibo = false;
  int CopiasRecibo = 1;
  int FormatoImpresion = 1;  // 1 "FACTURAV", 2 "FACTVCRD", 3 "FACTPV", 4 "FACPVCRD"
  bool VisualizarImpresion = false;
  double VueltoImpresion = 0;
  // The catalogue ids of the four invoice formats, in the order the dialog offers them.
  static const int kFormatos[4];
  int IdFormato() const;

  // A delivery note may accompany the invoice unless every line came from one.
  bool PermiteGenerarNotaEntrega() const;
  bool PermaneceTemporal() const override;

  // The document discount before the payment dialog: the customer's percent, else the volume
  // ranges of the configuration (the first of ranges 1 and 2 whose threshold is above the
  // gross, else range 3). A fraction; 0 gives no discount.
  double FraccionDescuento();
  // The document discount a payment starts from: that share of the items, else the discount
  // the document already has.
  double DescuentoPropuesto();
  // The rows of the payment dialog this customer and document allow.
  std::uint32_t OpcionesPago() const;
  // Fills the payment rules as the dialog opens with them, and takes back what was accepted.
  void PrepararFormaPago(TFormaPagoVenta &pago);
  void TomarFormaPago(const TFormaPagoVenta &pago);
  // The payment dialog (the window plugs it in); true when the payment was accepted. Without
  // one the payment is taken as the dialog would open it.
  std::function<bool(TFormaPagoVenta &)> DialogoFormaPago;
  // Opens the cash drawer once the payment is accepted (the workstation's drawer by default).
  std::function<void()> Gaveta;

  // A pending save goes straight to the save; a definitive one applies the document discount,
  // asks for the payment (false when it is not given: nothing saved, no message), opens the
  // drawer and saves; what stops the save is raised.
  bool Registrar() override;

  // Loads a pending invoice of its own (FCN/FCR, reopened: its save replaces it), an open quote
  // (PVT) or delivery note (NET). ETarsel 1027 (not found; an invoice of its own that is not
  // pending), 1037 (held by another station), 1153 (its lines do not add up to its header); false
  // when five sources are already loaded.
  bool CargarDocumento(const QString &numero, TTransacciones tipo);
  // Where open quotes and delivery notes are kept (TRTVTAS), for the load dialog.
  plat::Table *EncabezadosTemporales() const { return EncabezadosDe(PVT); }
  // A new document gives up the pending invoice it had reopened.
  bool NuevoDocumento() override;

  QList<TImpresionVenta> DatosImpresion() override;
  // The last invoice this user saved, printed again (once, on the chosen format).
  TImpresionVenta DatosReimpresion() const;
  // The window's title: the reopened pending number, or the number the next invoice takes, and
  // the customer's name.
  QString Caption();

 protected:
  // Whether a quote loaded again keeps the lines typed by hand beside it.
  virtual bool ConservaTecleadas() const { return true; }
  bool AsignarNumero() override;
  QList<plat::Table *> TablasGrabacion() const override;
  QList<TPaso> PasosAdicionales() override;
  QList<TPaso> PasosGrabacion() override;
  bool GrabarCajaDiaria();
  bool GrabarLibroFiscal();
  bool GrabarCuentaPorCobrar();
  bool GenerarNotaEntrega();
  bool GrabarSerialesNota(TInventarioItemVenta &linea, int orden);

 private:
  void LiberarPendiente();
  std::unique_ptr<plat::Table> bloqueoPendiente_;
};

// The working month of "control.ini" ("Cierre", "MT": MMYYYY) of the data folder `carpeta`.
QString MesDeTrabajo(const QString &carpeta);
