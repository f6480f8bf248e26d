#pragma once
// The rules of the sales payment dialog ("Forma de Pago"), without a window: which rows the
// caller's option mask shows, the amount still uncovered going into the first payment box, the
// document discount and the freight typed as an amount or a percent, the due date held within
// the customer's credit days, the emission date held in the working month, the change, and the
// checks of the registration. The dialog shows these figures and hands over what is typed.
//
//   TFormaPagoVenta p;
//   p.MaximosDiasDeCredito = 30;
//   p.Preparar(0x37FEF, documento.FormaPago, desglose);   // cash := the whole total
//   p.AsignarDescuento(10);                               // discount 10; total and cash follow
//   p.Efectivo = 150; p.ActualizarVuelto();               // change 50 on a total of 100
//   p.Registrar();                                        // EPagoVenta with the box to correct
//   TFormaPago f = p.ObtenerFormaPago(documento.FormaPago);
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/base/excepciones.h"
#include "core/base/tipos.h"
#include "documents/partes_devueltas.h"

// The rows a document lets its payment dialog show.
enum : std::uint32_t {
  fpDescuentoProductos = 0x1,
  fpTotalBruto = 0x2,
  fpDescuento = 0x4,
  fpFlete = 0x8,
  fpSinCreditoFiscal = 0x10,
  fpSubTotal = 0x20,
  fpTotal = 0x40,
  fpEfectivo = 0x80,
  fpCheque = 0x100,
  fpTarjeta = 0x200,
  fpRetencion = 0x400,
  fpCredito = 0x800,
  fpEmision = 0x1000,
  fpNotaEntrega = 0x2000,
  fpReciboCaja = 0x4000,
  fpReciboDevolucion = 0x8000,
  fpVuelto = 0x10000,
  fpNumerosOpcionales = 0x20000
};

// The box a refused registration sends the user back to.
enum class TCampoPagoVenta {
  Ninguno,
  Efectivo,
  Cheque,
  NumeroCheque,
  Tarjeta,
  NumeroTarjeta,
  Retencion,
  Credito,
  Vence,
  Descuento,
  Flete
};

class EPagoVenta : public ETarsel {
 public:
  EPagoVenta(int numero, TCampoPagoVenta campo) : ETarsel(TextoDe(numero), numero), Campo(campo) {}
  EPagoVenta(const QString &texto, int numero, TCampoPagoVenta campo) : ETarsel(texto, numero), Campo(campo) {}
  TCampoPagoVenta Campo;

 private:
  static QString TextoDe(int numero);
};

class TFormaPagoVenta {
 public:
  // ---- Set by the caller before Preparar.
  int MaximosDiasDeCredito = 0;
  int Copias = 1;
  bool VisualizarImpresion = false;
  bool ImprimirNotaEntrega = false;
  int CopiasNotaEntrega = 1;
  bool ImprimirReciboCaja = false;
  int CopiasReciboCaja = 1;
  QStringList Formatos;       // titles of the print formats offered
  int FormatoImpresion = -1;  // 1-based; -1 no choice offered, 0 the choice was cancelled
  double PorcRetencion = 0;   // the customer's retention, a fraction
  // The most each payment kind may take (a return gives back no more than its source received);
  // negative when the kind has no bound.
  double MaximoEfectivo = -1, MaximoCheque = -1, MaximoTarjeta = -1, MaximoRetencion = -1, MaximoCredito = -1;
  // The document moves no money (the return of a delivery note, which was never charged): it is
  // registered without payment rows. Any other document is paid, and a payment of nothing never
  // covers its total.
  bool SinCobro = false;
  // The retention the document proposes for a total, when it has a rule of its own (a return: its
  // share of what was withheld on its source, never more than the return may give back): a
  // discount or freight typed in the dialog proposes it again by that rule, not by the customer's
  // rate; the cash (else the cheque, else the card) takes the difference.
  std::function<double(double total)> RetencionDeTotal;
  // The person typed the retention (AsignarRetencion): it is theirs, and a discount or freight
  // typed afterwards leaves it as it is; only a proposed one follows the total.
  bool RetencionTecleada = false;
  // The person typed the discount, or the freight (Asignar... below), even to what was proposed.
  bool DescuentoTecleado = false, FleteTecleado = false;
  // A return's whole proposal for a total (its retention, credit and money as the document
  // proposes them, what was granted taken back): a discount or freight typed in the dialog
  // proposes again every part the person did not type, so that what the dialog shows it can save.
  std::function<TPagoPorTipo(double total)> PropuestaDeTotal;
  // The parts as proposed for the total the dialog now shows (PropuestaDeTotal).
  void Proponer(const TPagoPorTipo &propuesta);
  // A return's bounds on its document discount and freight: its units were paid their share of
  // the source's discount and freight, so its discount is never less than that share and its
  // freight never more; below 0, none.
  double MinimoDescuento = -1, MaximoFlete = -1;

  // Copies the records in and fills the first shown payment box with what is uncovered.
  void Preparar(std::uint32_t opciones, const TFormaPago &pago, const TDesgloseOperacion &desglose);
  std::uint32_t Opciones = 0;
  bool Muestra(std::uint32_t fila) const { return (Opciones & fila) != 0; }
  bool PuedeElegirFormato() const { return FormatoImpresion >= 0; }

  // ---- The figures the dialog shows (read-only boxes too).
  double PrimerDescuento = 0, PorcPrimerDescuento = 0, TotalItems = 0, Descuento = 0, PorcDescuento = 0, Flete = 0,
         PorcFlete = 0, SubTotal = 0, Impuesto = 0, PorcImpuesto = 0, Total = 0;
  double Efectivo = 0, Cheque = 0, Tarjeta = 0, Retencion = 0, Credito = 0, Vuelto = 0;
  // What a return takes back of what was granted on its source and never paid ("Dcto. Pronto
  // Pago"): set by the document, shown read-only, counted with the parts towards the total.
  double DescuentoProntoPago = 0;
  QString NumeroCheque, NumeroTarjeta, TipoTarjeta, DocumentoDevolucion, Nota;
  QDate Emision, Vence;
  int Dias = 0;

  // What is still uncovered when the box holding `x` is left out: never below 0.
  double Restante(double x) const;
  // Net, tax, total and retention again after the discount or the freight changed, as the
  // document works them out when it says how (else from the breakdown's rate); the cash (else
  // the cheque, else the card) absorbs the difference.
  void Recalcular();
  // The retention box left with `monto` typed in it.
  void AsignarRetencion(double monto);
  // The discount and the freight typed as an amount or as a percent of the gross.
  void AsignarDescuento(double monto);
  void AsignarPorcDescuento(double porcentaje);
  void AsignarFlete(double monto);
  void AsignarPorcFlete(double porcentaje);
  // The discount and freight boxes, as an amount or a percent.
  enum class TCajaDesglose { Descuento, PorcDescuento, Flete, PorcFlete };
  // One of them left holding `valor`: it acts (the Asignar... above) only when the person typed
  // into it (`tecleado`). One passed through with Tab changes nothing: the percent it shows, read
  // back, is not the one worked out, and would move the amount typed beside it.
  void SalirDeCaja(TCajaDesglose caja, double valor, bool tecleado);
  // EPagoVenta 2574 / 2575 at its box when `valor` in `caja` would take the discount below
  // MinimoDescuento or the freight above MaximoFlete; the figures stay as they were.
  void ComprobarDesglose(TCajaDesglose caja, double valor) const;
  // Entering an empty payment box fills it with what is uncovered (true when it did). Credit
  // also sets the days to the customer's maximum.
  bool LlenarAlEntrar(TCampoPagoVenta caja);
  void ActualizarVuelto();
  // The due date: by days, or typed (EPagoVenta 1108 beyond the credit days; the days are then
  // left as they were).
  void AsignarDias(int dias);
  void AsignarVence(const QDate &fecha);
  // The emission date, held in the working month `mes` (MMYYYY, "Cierre" "MT"): true when it
  // was moved there (the dialog beeps). The due date follows. A working month that cannot be
  // read leaves the date as typed.
  bool AsignarEmision(const QDate &fecha, const QString &mes);
  // The checks of "F9 · Registrar": EPagoVenta 1024 (also for a payment with no box left, unless
  // SinCobro), 1025, 1026, 256, 2561 for change that would be given out of a cheque, a card or
  // credit, and 2570 / 2571 for a kind above its bound.
  // Sets Aceptado.
  void Registrar();
  bool Aceptado = false;

  // The records as the caller reads them back; fields the dialog does not write keep `base`'s.
  TFormaPago ObtenerFormaPago(TFormaPago base) const;
  TDesgloseOperacion ObtenerDesglose(TDesgloseOperacion base) const;

 private:
  double SumaPagos() const;
  double porcImpuestoExacto_ = 0;  // the breakdown's rate, unrounded
  // The document's totals under another discount and freight (the breakdown's `Totales`).
  std::function<TDesgloseFormato1(double, double)> totales_;
  // What Proponer last put in each part, to tell a part the person typed from one proposed.
  std::optional<TPagoPorTipo> propuesta_;
  // The discount or the freight `valor` left in `caja` would set, in whole cents.
  double MontoDesglose(TCajaDesglose caja, double valor) const;
};
