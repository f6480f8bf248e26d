#pragma once
// The purchase document: provider, lines (TInventarioItemCompra), totals, due date, validation
// and the save that stores the header, the lines and their serials and then brings the goods
// into stock with the product's new costs and prices. The invoice, the return, the order and the
// delivery note derive from it: they give the type, the number and the tables.
//
// The save runs on the document layer (one transaction, the counter lock, the failure log). The
// product's stock is read under its record lock inside the save, and that one reading is what
// the weighted average uses, above and below the line: what the line saw when it was loaded
// may be stale by then.
//
// A return takes goods out at the cost they came in with and leaves the product's costs and
// prices as they are.
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/tipos.h"
#include "documents/documento_mercancia.h"
#include "documents/identificacion.h"
#include "purchases/inventarioitemcompra.h"

// What a print of a purchase document needs: handed to TCompras::Impresora after a save, or by
// Reimprimir for the last document of the user.
struct TImpresionCompra {
  int TipoImpresion = 0;  // the binder's kind: 5 invoice, 6 return, 7 order, 8 delivery note
  int IdFormato = 0;      // the print-format catalogue id
  QString Titulo;
  QString Documento, TipoDocumento, Proveedor;
  int Copias = 1;
  bool Preliminar = false;
  bool Reimpresion = false;  // the last document again: printed once
};

// What the purchase document asks of the person beyond its lines.
class TInterfazCompras : public TInterfazItem {
 public:
  virtual bool CambiarCosto(TCambioCosto &ajuste) = 0;
};

class TCompras : public TDocumentoMercancia, public TCompraDeLinea {
  Q_OBJECT
 public:
  explicit TCompras(QObject *owner = nullptr);
  ~TCompras() override;

  TInterfazCompras *Interfaz = nullptr;

  // ---- TCompraDeLinea.
  TTransacciones TipoCompra() const override { return TipoDocumento(); }
  TInventarioUpdate MovimientoCompra() const override { return InventarioUpdate; }
  int DepositoCompra() const override { return Deposito; }
  QString ProveedorCompra() const override { return IDProveedor; }
  TItemsDocumento ItemsCompra() const override { return Items(); }
  bool SinMovimientoCompra(const QString &tipo) const override;
  void LineaCompraCambiada() override { itemsChanged_ = true; }
  bool MostrarCambioCosto(TCambioCosto &ajuste) override { return Interfaz && Interfaz->CambiarCosto(ajuste); }

  // ---- Tables: opened by AbrirTablas in the data folder; the document owns them.
  plat::Table *TablaProveedor = nullptr;
  // False when a table cannot be opened. Also reads the copies and the user's last document.
  bool AbrirTablas(const QString &carpeta);

  // ---- Provider.
  QString IDProveedor, NombreProveedor, RifProveedor, NitProveedor, DireccionProveedor, TelefonoProveedor;
  double Debitos = 0, Creditos = 0;
  double PorcRetencion = 0;  // fraction
  bool ProveedorExtranjero = false;
  bool AplicarRetencion = false;
  // An unknown code raises 1035; the same code only refreshes the balances; another code clears
  // the document first; an empty code is a silent abort.
  void AsignarProveedor(const QString &codigo);

  // ---- Header.
  void AsignarFechaVencimiento(const QDateTime &fecha);
  int DiasDeVencimiento() const { return diasVencimiento_; }
  void AsignarDiasDeVencimiento(int dias);
  // The share of the document's discount and freight in each line's cost (the registration
  // dialog sets it): the product's current cost is the line's cost times this.
  double FactorProrrateo = 1.0;

  // ---- Lines.
  TLineasDocumento<TInventarioItemCompra> Lineas;
  virtual std::unique_ptr<TInventarioItemCompra> CrearItem();
  TInventarioItemCompra &AgregarLinea();
  void EliminarItem(int indice);
  TItemsDocumento Items() const override;

  // ---- Totals: one value. Totales works them out from the lines, a document discount and a
  // freight, in whole cents: the invoice is the items less the discount plus the freight; the
  // lines without tax, discounted like the rest, are without fiscal credit; the taxable base is
  // the invoice less that part (so a freight is taxed whole), the rest of the invoice is without
  // fiscal credit, and the tax is the base at the taxed lines' own rate. The getters below, the
  // payment and registration dialogs (the breakdown's Totales), and through the registered totals
  // the header, the book, the payable and the printed page all read it.
  double Descuento = 0;
  double MontoSinCreditoFiscal = 0;  // the lines without tax, before the discount
  double Efectivo = 0, Cheque = 0, Tarjeta = 0, Credito = 0;
  QString NumeroCheque;
  double RetencionPago = 0;
  // What was granted on a return's source and never paid, taken back by the return (not paid
  // out): it stands in the header's "Contado" beside the cash and cheque, so that "Contado",
  // "Crédito" and "Retención" make the total. Nothing on any other document.
  double Concedido = 0;
  // The totals as agreed in the registration dialog (TotalesAcordados): what the header, the
  // book and the payable store.
  double TotalFacturaRegistrada = 0, TotalImpuestoRegistrado = 0, TotalOperacionRegistrado = 0,
         TotalSinDerechoACreditoRegistrado = 0, TotalBaseImponibleRegistrada = 0, TotalImpuestoImponibleRegistrado = 0;
  TDesgloseFormato1 Totales(double descuento, double flete);
  // Under the document's own discount and freight, with the tax of the provider's invoice when
  // one was given (AsignarImpuesto, or a tax agreed in the dialog) and the lines stayed as they were.
  TDesgloseFormato1 Totales();
  // A return's share of its source's header figures (OrigenDevuelto), from the parts its lines
  // take: none when nothing was loaded or a line is not a part of a stored one.
  std::optional<TFigurasDocumento> ParteOrigen();
  // What a return of its lines that typed `descuento` or `flete` (none: it took its share) waived
  // of its source's tax and base (TDocumentoDevuelto::Renuncia).
  TFigurasDocumento Renuncia(std::optional<double> descuento, std::optional<double> flete);
  double TotalItems();
  double TotalFactura();
  double Impuesto();
  void AsignarImpuesto(double impuesto);
  double TotalOperacion();
  double BaseImponible();
  double ImpuestoFiscal();
  double TotalCosto();
  double PorcImpuesto();
  double PorcImpuestoABaseImponible();
  double Contado() const { return Efectivo + Cheque + Tarjeta; }
  double Retencion();
  // Whether the payment's retention is the document's: a provider who withholds, or a return
  // giving back what its source's payments withheld.
  virtual bool RetencionEnPago() const { return AplicarRetencion; }
  // Whether the document proposes every part of its payment (a return: what it gives back of how
  // its source was settled): the dialog keeps the retention proposed, not its rate of the total,
  // and shows what was granted read-only.
  virtual bool ProponePartes() const { return false; }

  // ---- Validation: raises ETarsel 1035 (no provider or no line), 1104 (a single line that is
  // not valid) or 1128 (a total not above 0).
  virtual void Validar();
  virtual bool NuevoDocumento();

  // ---- What the window offers beyond the goods layer's.
  bool PuedeEditarImpuesto() const override { return true; }

  // ---- The provider of the loaded document (its tables are TablaOrigen, TablaItemsOrigen).
  QString IDProveedorDeCarga;

  // ---- Printing. The window plugs the print container in (Impresora); the saved document
  // prints after the commit, never a pending one. Reimprimir prints the user's last document of
  // this class once; false when there is none or the print failed.
  int TipoImpresion = 0, IdFormato = 0;
  bool VisualizarImpresion = false;
  std::function<bool(const TImpresionCompra &)> Impresora;
  TImpresionCompra DatosImpresion(bool reimpresion) const;
  bool Reimprimir();

  // ---- The payment. The registration dialog of the window (DialogoFormaPago) is shown by
  // Registrar with OpcionesFormaPago and Desglose, and hands back what was agreed through
  // AceptarFormaPago; false from it ends the registration with nothing saved. Without a dialog
  // the document is registered with the payment fields as they are.
  std::function<bool(TCompras &)> DialogoFormaPago;
  virtual int OpcionesFormaPago() const { return 0; }
  // The totals the dialog starts from (layout 1, the document's Totales); PorcImpuestoDesglose is
  // the rate it shows.
  virtual TDesgloseOperacion Desglose();
  // Totales under another document discount and freight (the breakdown's `Totales`): what the
  // payment and registration dialogs show after the person changed them.
  std::function<TDesgloseFormato1(double descuento, double flete)> CalculoTotales();
  virtual double PorcImpuestoDesglose() { return PorcImpuesto(); }
  int DiasCreditoPago = 0;
  // The payment block the dialog starts from: the document's, with what the document proposes.
  virtual TFormaPago FormaPagoActual() const;
  // The document moves no money: it is registered without a payment (a delivery note's return).
  virtual bool SinCobro() const { return false; }
  // What the dialog agreed (TotalesAcordados), with a payment whose parts (cash, cheque, card,
  // credit and, for a provider who retains, the retention) are its total to the cent unless the
  // document moves no money, else ETarsel 1024 and the document stays as it was; then
  // the payment, the discount, freight and date of the breakdown, the registered totals and the
  // spread of discount and freight over the lines' cost.
  virtual void AceptarFormaPago(const TFormaPago &pago, const TDesgloseOperacion &desglose);
  // A breakdown held against the document's own totals under its discount and freight: its gross
  // and its invoice (taxable base plus the part without fiscal credit) must be the document's, and
  // its total the invoice plus its tax; the split between base and the part without credit, and
  // the tax, may be what the provider's invoice says (typed in the dialog). ETarsel 1024 when it
  // does not hold; otherwise the agreed totals, in whole cents.
  TDesgloseFormato1 TotalesAcordados(const TDesgloseFormato1 &desglose);
  // The agreed totals become the registered ones the header, the book and the payable store.
  void TomarTotalesRegistrados(const TDesgloseFormato1 &acordado);

  // ---- Loading a stored document into this one (the window's load dialog chooses it):
  // DocumentoDeCarga, TipoDocumentoDeCarga and IDProveedorDeCarga, then CargarDocumento. A pending
  // document of the document's own type is reopened and its header row stays locked for the
  // other stations until it is saved or left. Messages 1027, 1037, 1153, 1154, 1155 go to
  // Interfaz; false when nothing was loaded.
  QString DocumentoDeCarga;
  TTransacciones TipoDocumentoDeCarga = UKN;
  bool DocumentoCargado = false;
  // The database server lost meanwhile is ETarsel 527.
  bool CargarDocumento();
  // The number box of the documents that carry the provider's own number: 1033 empty, 1035 no
  // provider yet, 1028 a number this provider already has for this type; a reopened document
  // keeps its number. The database server lost meanwhile is ETarsel 527.
  void AsignarNumeroProveedor(const QString &texto);

  // ---- Saving. True when saved, false when the registration dialog was cancelled; else raises
  // what stopped it (a refusal of Validar, a check under the lock, 1091 with the failed step's
  // words).
  bool Registrar() override;
  // The provider of the user's last document (UltimoDocumento).
  QString UltimoProveedor;
  QString ClaveCopias() const { return QStringLiteral("Copias_") + PalabraCopias(); }
  // The window's caption.
  virtual QString Caption() { return QString(); }
  // What the form's "No. Documento" box shows: the provider's own number, or for a return the
  // number of the document it returns.
  virtual QString NumeroDocumentoEntrada() const { return Numero; }

 protected:
  // With the shared part, what the registration dialog agrees and the document takes before its
  // save: the payment, the discount, the spread of discount and freight over the lines' cost, the
  // registered totals and the tax the provider's invoice gave.
  std::function<void()> Restauracion() override;
  // The retention the person accepted (AceptarRetencion) is the payment's.
  double &RetencionDelPago() override { return RetencionPago; }
  QList<plat::Table *> TablasGrabacion() const override;
  // Each valid line's net and fiscal tax at its rate (0 for a line without fiscal credit), which
  // CalcularTotales sums for Totales.
  QList<TImporteLinea> Importes() const override;
  int TipoFalla() const override { return 2; }
  QString ProveedorFalla() const override { return IDProveedor; }
  QList<TValorGrabado> ValoresGrabados() override;
  QList<TTextoGrabado> TextosGrabados() override;
  virtual QString NombreTablaTransa() const { return QStringLiteral("TRCMPS"); }
  virtual QString NombreTablaItems() const { return QStringLiteral("TRICMPS"); }
  virtual QString PalabraCopias() const { return QString(); }
  // The title of a print ("%s" the number, "%s" the provider's name); 0 for none.
  virtual int MensajeTitulo() const { return 0; }
  // The tables a document opens beside the common ones; false stops the start.
  virtual bool AbrirTablasDocumento(const QString &) { return true; }
  // The source tables for a load of `tipo` (TablaOrigen, TablaItemsOrigen); ETarsel 1102 when
  // one cannot be opened.
  virtual void TablasDeCarga(TTransacciones tipo);
  // Whether a source line of `status` is taken by the load from a document of `tipo`.
  virtual bool TomaLinea(const QString &status, TTransacciones tipo) const;
  // Whether the load checks the source's lines against its header (1154, 1155, 1153).
  virtual bool VerificaOrigen() const { return true; }
  // What refuses the loaded header (current row of TablaOrigen) before anything is taken from it:
  // ETarsel to tell through Interfaz, and nothing is loaded.
  virtual void ComprobarOrigen(plat::Table &, const QVariantList &) {}
  // What the document takes from the loaded header besides the provider, and from each line.
  virtual void TomarEncabezado(plat::Table &) {}
  virtual void TomarLinea(TInventarioItemCompra &) {}
  // The registration dialog of a definitive save, after the validation: false when the person
  // cancels it (nothing is saved). The payment dialog unless the document registers otherwise.
  virtual bool ConfirmarRegistro() { return !DialogoFormaPago || DialogoFormaPago(*this); }
  bool NumeroProveedorUsado(const QString &numero) const;
  // Under the counter lock: a loaded line whose source another station returned or invoiced
  // meanwhile (less left than this document takes) refuses the save.
  bool VerificarCantidadesOrigen() override;
  // The reopened pending document's header row, held in edit state (locked) until its save.
  void LiberarBloqueo();

  // The header row: what sales and purchases share, then the provider, the part without tax
  // credit, the cheque's number.
  TEncabezadoMercancia Encabezado();
  void EscribirEncabezado(plat::Table &encabezados) override;
  bool GrabarItems() override;
  bool GrabarEncabezado() override;
  TInterfazItem *InterfazDocumento() const override { return Interfaz; }
  // The purchase rows are keyed by the provider too.
  std::optional<QString> ProveedorFilas() const override { return IDProveedor; }
  // A count sets the stock to what was counted; the stock before it is kept on the line.
  void MoverExistencia(plat::Table &inventario, TInventarioItem &linea, const TMovimientoProducto &m) override;
  // Goods coming in bring the product's average, current and previous cost and its new prices.
  void ActualizarCosto(plat::Table &inventario, TInventarioItem &linea) override;
  QStringList CamposMovimiento() const override;
  // Invoices mark the loaded lines "F"; returns add what they return and mark "D" what is
  // returned in full; then the loaded header follows its lines.
  bool ActualizarDocumentosOrigen() override;
  void Imprimir() override;

 private:
  bool CargarDocumentoDeCarga();
  void LeerSaldosProveedor();
  void Sumar();
  std::unique_ptr<plat::Table> bloqueo_;
  QString carpeta_;
  bool itemsChanged_ = true;
  double sumaTotal_ = 0, sumaBase_ = 0, sumaFiscal_ = 0;
  // A return's lines' parts of their stored lines, summed (none when a line is not such a part).
  std::optional<TFigurasDevueltas> partesLineas_;
  // The tax the provider's invoice gives, in place of the lines' own, until the lines change.
  std::optional<double> impuestoDado_;
  // The retention was accepted in the payment dialog (0 included): the rate no longer proposes it.
};
