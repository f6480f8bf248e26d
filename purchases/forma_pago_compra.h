#pragma once
// The figures of the purchase payment dialog ("Forma de Pago" of the purchase invoice, order and
// return): the totals breakdown the person may adjust (second discount, freight, taxable base,
// tax), the split of the amount to pay into cash, cheque, card, retention and credit, the credit
// terms, the emission date held in the working month, and the acceptance checks. The dialog only
// shows these figures and hands over what is typed; the caller reads the result back.
//
//   TFormaDePagoCompra f;
//   f.MaximosDiasDeCredito = 30;
//   f.PorcRetencion = 0.05;
//   f.Preparar(MascaraFormaPagoCompra(compra), pago, desglose);   // cash takes the whole amount
//   f.AsignarCredito(50); ...
//   f.Registrar();               // EFormaPagoCompra: the message and the box to correct
//   compra: AplicarFormaPagoCompra(compra, f.ObtenerFormaPago(pago), desglose after ObtenerDesglose)
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

#include "core/base/excepciones.h"
#include "core/base/tipos.h"

class TCompras;

// The rows the dialog shows, one bit each, as the documents pass them.
enum : std::uint32_t {
  fpCompraDescuentoProductos = 0x1,
  fpCompraTotalBruto = 0x2,
  fpCompraDescuento = 0x4,
  fpCompraFlete = 0x8,
  fpCompraSinCreditoFiscal = 0x10,
  fpCompraBaseEImpuesto = 0x20,
  fpCompraTotalPagar = 0x40,
  fpCompraEfectivo = 0x80,
  fpCompraCheque = 0x100,
  fpCompraTarjeta = 0x200,
  fpCompraRetencion = 0x400,
  fpCompraCredito = 0x800,
  fpCompraEmision = 0x1000,
  fpCompraNotaEntrega = 0x2000,
  fpCompraReciboCaja = 0x4000,
  fpCompraReciboDevolucion = 0x8000,
  fpCompraVuelto = 0x10000,
  fpCompraNumerosOpcionales = 0x20000,
};

// The box a refusal sends the person back to.
enum class TCampoPagoCompra { Ninguno, Pagos, Efectivo, Cheque, Tarjeta, Retencion, Credito, NumeroCheque,
                              NumeroTarjeta, Vence, DocumentoDevolucion };

class EFormaPagoCompra : public ETarsel {
 public:
  EFormaPagoCompra(int numero, TCampoPagoCompra campo);
  EFormaPagoCompra(const QString &texto, int numero, TCampoPagoCompra campo) : ETarsel(texto, numero), Campo(campo) {}
  TCampoPagoCompra Campo;
};

// The message refusing change given out of anything but cash.
constexpr int kMensajeVueltoSoloEfectivo = 2561;

class TFormaDePagoCompra {
 public:
  std::uint32_t Opciones = 0;
  int MaximosDiasDeCredito = 0;
  double PorcRetencion = 0;  // a fraction of the total (0.05 for 5 %)
  // The document moves no money (the return of a delivery note, which was never paid): it is
  // registered without payment rows. Any other document pays its total, and a payment of
  // nothing never covers it.
  bool SinCobro = false;

  // The breakdown as shown.
  double PrimerDescuento = 0, PorcPrimerDescuento = 0, TotalItems = 0;
  double SegundoDescuento = 0, PorcSegundoDescuento = 0, Flete = 0, PorcFlete = 0;
  double TotalNeto = 0, Impuesto = 0, PorcImpuesto = 0, SinCreditoFiscal = 0, TotalOperacion = 0;
  // The payment as typed; cash includes the change.
  double Efectivo = 0, Cheque = 0, Tarjeta = 0, Retencion = 0, Credito = 0, Vuelto = 0;
  // The most each part may take (a return's, what its source has left of each); below 0: no bound.
  double MaximoEfectivo = -1, MaximoCheque = -1, MaximoTarjeta = -1, MaximoRetencion = -1, MaximoCredito = -1;
  // What a return takes back of what the provider granted on its source ("Dcto. Pronto Pago"):
  // given by the document, shown read-only, counted with the parts towards the total.
  double DescuentoProntoPago = 0;
  // The document proposed every part (TCompras::ProponePartes): the retention stays as given,
  // not the rate of the total worked out again.
  bool PartesPropuestas = false;
  // The retention the document proposes for a total when it has a rule of its own (a return's:
  // TDocumentoMercancia::RetencionDeTotal): a discount or freight typed in the dialog proposes it
  // again by that rule, and the payment box that absorbs a change of the total takes the rest.
  std::function<double(double total)> RetencionDeTotal;
  // The person typed the retention (AsignarRetencion): it is theirs, and nothing they did not
  // touch changes it; only a proposed one follows the total.
  bool RetencionTecleada = false;
  // The person typed the second discount, the freight (their boxes, amount or percent), even to
  // what was proposed: the breakdown hands it over (ObtenerDesglose), and a return keeps the mark.
  bool DescuentoTecleado = false, FleteTecleado = false;
  // A return's bounds on its second discount and its freight: its units were paid their share of
  // the source's, so its discount is never less than that share and its freight never more
  // (ETarsel 2574 / 2575 at their boxes, the figures as they were); below 0, none.
  double MinimoDescuento = -1, MaximoFlete = -1;
  // ETarsel 2574 / 2575 when `valor` typed as the discount (else the freight), as an amount or a
  // percent of the goods, would take it beyond MinimoDescuento or MaximoFlete.
  void ComprobarDesglose(bool descuento, bool porcentaje, double valor) const;
  QString NumeroCheque, NumeroTarjeta, CodigoTarjeta, DocumentoDevolucion, Nota;
  // The credit terms and the emission date (whole days).
  QDate Emision, Vence;
  int Dias = 0;
  // Re-entry markers of the payment boxes: set by typing, cleared by leaving; while set,
  // entering the box does not fill it with what is still uncovered.
  bool MarcaEfectivo = false, MarcaCheque = false, MarcaTarjeta = false, MarcaCredito = false;

  bool Muestra(std::uint32_t fila) const { return (Opciones & fila) != 0; }

  // Copies the caller's records and fills the rows of `opciones`; the first payment box shown
  // takes the whole amount still uncovered.
  void Preparar(std::uint32_t opciones, const TFormaPago &pago, const TDesgloseOperacion &desglose);
  // The amount still uncovered with the box holding `x` left out (0 when overpaid).
  double Restante(double x) const;
  // Complete: the base, the tax and the total from the gross, the discount and the freight;
  // then (always) the retention proposed (a typed one stays) and the payment box that absorbs a
  // change of the total.
  void Recalcular(bool completo);
  void ActualizarVuelto();

  // The breakdown boxes, as each is left.
  void AsignarSegundoDescuento(double monto);
  void AsignarPorcSegundoDescuento(double porcentaje);
  void AsignarFlete(double monto);
  void AsignarPorcFlete(double porcentaje);
  enum class TBase { Aceptada, SobreLimite, Negativa };
  // A base above gross - discount + freight is refused (unchanged); a negative one becomes 0.
  TBase AsignarBase(double base);
  void AsignarImpuesto(double impuesto);
  void AnularImpuesto();

  // The retention box left with `monto` typed in it.
  void AsignarRetencion(double monto);

  // Entering a payment box at 0: true when it took the amount uncovered; false for cheque, card
  // and credit when nothing is uncovered (the cursor moves on).
  bool EntrarEfectivo();
  bool EntrarCheque() { return Entrar(Cheque, MarcaCheque); }
  bool EntrarTarjeta() { return Entrar(Tarjeta, MarcaTarjeta); }
  bool EntrarCredito();

  // Credit terms: days typed, a date chosen in the calendar, the date box left (1108 when it
  // lies beyond the provider's credit days; a date not after the emission, or leaving towards
  // "Cancelar", puts the due date back on the emission).
  void AsignarDias(int dias);
  void AceptarVence(const QDate &fecha);
  void SalirVence(const QDate &fecha, bool haciaCancelar);
  // The emission date kept in the working month `mt` ("MMYYYY"); true when it was moved there
  // (the day the month lacks becomes its last day). The due date follows.
  bool AsignarEmision(const QDate &fecha, const QString &mt);

  // Raises EFormaPagoCompra (2570 / 2571 for a part above its bound, naming the part and its
  // bound; 1024, also for a payment with no box left unless SinCobro, the change out of anything
  // but cash, 1025, 1026, 256, 1107);
  // without credit the due date goes back to the emission. `reciboExiste` answers whether a
  // return receipt number is already booked ("NDB" of the provider).
  void Registrar(const std::function<bool(const QString &)> &reciboExiste = {});

  // The payment over the caller's record (its other fields kept): cash less the change.
  TFormaPago ObtenerFormaPago() const;
  void ObtenerDesglose(TDesgloseOperacion &desglose) const;

 private:
  bool Entrar(double &monto, bool marca);
  double PorcImpuestoDesglose() const;
  TFormaPago pago_;
  TDesgloseOperacion desglose_;
};

// What a purchase invoice or order passes: every row but the credit when the provider gives no
// credit days, and no retention when the provider has none.
std::uint32_t MascaraFormaPagoCompra(const TCompras &compra);
// The document's breakdown (its Desglose) and payment as the dialog takes them (the tax rate goes
// apart: PorcImpuestoABaseImponible).
TDesgloseOperacion DesgloseCompra(TCompras &compra);
TFormaPago FormaPagoDeCompra(const TCompras &compra);
// What the accepted dialog gives back, taken by the document before its save (its
// AceptarFormaPago: ETarsel 1024 for totals that are not its own or a payment that does not add
// up to them), and the due days only with credit.
void AplicarFormaPagoCompra(TCompras &compra, const TFormaPago &pago, const TDesgloseOperacion &desglose);
