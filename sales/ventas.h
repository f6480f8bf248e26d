#pragma once
// The sales document: one document being edited (customer, vendor, warehouse, dates, lines,
// totals, taxes, payment) and its save. The invoice, the return, the quote, the delivery note
// and the point of sale derive from it and give the type, the number and their own steps.
//
//   TFacturaVenta v(owner);                    // a TVentas
//   v.Interfaz = &windowSide;                  // what the person is asked and told
//   if (!v.AbrirTablas(carpeta)) ...           // the masters and the save's tables
//   v.NuevoDocumento();
//   v.AsignarCliente("C1"); v.AsignarVendedor("V1");
//   auto &l = v.AgregarLinea(); l.AsignarCodigo("P1"); l.AsignarCantidad(3);
//   v.Registrar();                             // true when saved; raises why when not
//
// Registrar checks the document, takes the counter row, checks the sources and the serials under
// it, and writes header, lines, parts, serials, detail lines, the sources' statuses, the stock
// and the serial stock in one transaction (TDocumento::Grabar). A refused or failed save writes
// nothing and draws no number, and raises why (ETarsel: its message number and text).
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/tipos.h"
#include "documents/documento_mercancia.h"
#include "documents/identificacion.h"
#include "sales/impresion_ventas.h"
#include "sales/inventarioitemventa.h"

// What a sales document asks of the person, besides what its lines ask.
class TInterfazVentas : public TInterfazItem {
 public:
  // The supervisor key of a customer that requires one (prompt of message 1186); true when an
  // authorised user and password were given.
  virtual bool AutorizarCliente() = 0;
};

class TVentas : public TDocumentoMercancia, public TVentaDeLinea {
  Q_OBJECT
 public:
  explicit TVentas(QObject *owner = nullptr);
  ~TVentas() override;

  TInterfazVentas *Interfaz = nullptr;

  // What the lines ask.
  TOpcionesClienteSet ClienteOpciones() const override { return OpcionesCliente; }
  int ClienteTipoPrecio() const override { return TipoPrecioCliente; }
  TTransacciones TipoVenta() const override { return TipoDocumento(); }
  TInventarioUpdate MovimientoVenta() const override { return InventarioUpdate; }
  int DepositoVenta() const override { return Deposito; }
  TItemsDocumento ItemsVenta() const override { return Items(); }
  bool SinMovimiento(const QString &tipo) const override;
  void LineaCambiada() override { SetItemsChanged(true); }
  std::optional<double> DevueltaAlPrecio(int orden) const override {
    if (!OrigenDevuelto.AlPrecio) return std::nullopt;
    return OrigenDevuelto.AlPrecio->value(orden);
  }
  TFigurasDevueltas TecleadoDe(int orden) const override { return OrigenDevuelto.Tecleadas.value(orden); }

  // ---- Tables: opened by AbrirTablas (owned), or handed over before it (borrowed).
  plat::Table *TablaCliente = nullptr, *TablaCategoria = nullptr, *TablaVendedor = nullptr, *TablaPartes = nullptr,
              *TablaTransaPartes = nullptr, *TablaTransaLineas = nullptr;
  // Opens the counter, the masters and the save's tables of `carpeta`; false when one cannot be
  // opened. Tells message 1156 when the failure log holds entries.
  virtual bool AbrirTablas(const QString &carpeta);

  // ---- The customer.
  QString IDCliente, NombreCliente, RifCliente, NitCliente, DireccionCliente, TelefonoCliente;
  TOpcionesClienteSet OpcionesCliente;
  int TipoPrecioCliente = 0;
  double PorcRetencion = 0;    // fraction
  double DescuentoCliente = 0; // percent
  double LimiteCredito() const;
  // EAbort for an empty code or a refused supervisor key (told with 1187); ETarsel 1034.
  void AsignarCliente(const QString &codigo);
  // ETarsel 1112; EAbort for an empty code.
  void AsignarVendedor(const QString &codigo);
  QString IDVendedor;
  QString NombreVendedor() const;
  double ComisionVendedor();
  double PorcComisionVendedor();

  // ---- Dates.
  void AsignarFechaVencimiento(const QDateTime &fecha);
  int DiasDeVencimiento();
  void AsignarDiasDeVencimiento(int dias);
  QString MonedaUtilizada;
  bool ReadOnly = false;

  // ---- Lines.
  TLineasDocumento<TInventarioItemVenta> Lineas;
  // A new empty line of the document's line class at the end.
  TInventarioItemVenta &AgregarLinea();
  virtual std::unique_ptr<TInventarioItemVenta> CrearItem();
  void EliminarItem(int indice);
  // The lines as the serial window counts them.
  TItemsDocumento Items() const override;
  void SetItemsChanged(bool cambiado);

  // ---- Totals (recomputed from the valid lines after any change).
  double TotalItems();
  double PrimerDescuento();
  double TotalFactura();
  double TotalFacturaSinImpuesto();
  double BaseImponible() { return TotalFacturaSinImpuesto(); }
  double Impuesto();
  void AsignarImpuesto(double impuesto);
  double TotalOperacion();
  double ImpuestoFiscal();
  double PorcImpuesto();
  // The rate the payment dialogs show beside the tax: the goods' own when they all carry one
  // (and all of them pay it), else the one the tax works out to.
  double TasaImpuesto();
  virtual double Retencion();
  // The totals as the payment and registration dialogs take them: the document's figures now
  // (its document discount and freight included), and `Totales`, the way to them under another
  // discount and freight. The dialog never works a total out of its own.
  void LlenarDesglose(TDesgloseOperacion &d);
  std::function<TDesgloseFormato1(double descuento, double flete)> CalculoTotales();
  double Contado() const { return FormaPago.Efectivo + FormaPago.Cheque + FormaPago.Tarjeta; }
  double TotalCosto();
  double SegundoDescuento = 0;
  // The document discount and the freight in whole cents, as the totals take them and the header
  // stores them.
  double DescuentoDocumento() const;
  double FleteDocumento() const;
  TFormaPago FormaPago;
  double FactorAjuste = 1.0;
  // A return's share of its source's header figures (OrigenDevuelto), from the parts its lines
  // take: none when nothing was loaded or a line is not a part of a stored one. Vigente: only
  // while the document discount and freight are those shares (the totals are then the parts).
  std::optional<TFigurasDocumento> ParteOrigen();
  std::optional<TFigurasDocumento> ParteOrigenVigente();
  // Whether the document discount and freight are those of `p`.
  bool EnSusPartes(const TFigurasDocumento &p) const;
  // Whether its discount, and its freight, were typed (a return's): marked so, or apart from
  // their shares `p`.
  std::pair<bool, bool> FigurasTecleadas(const TFigurasDocumento &p) const;
  // The return's share of its source's header figures, of a return whose lines are parts of the
  // stored ones (ParteOrigenVigente) or not (a price typed again: TDocumentoDevuelto::ParteTecleada),
  // while the document discount and freight are its shares.
  std::optional<TFigurasDocumento> ParteDevueltaVigente();
  // The return's share of its source's header figures other than the discount and the freight,
  // whether it took its shares of those or typed its own: typed, its share less what it waived
  // (TDocumentoDevuelto::Renuncia). None when nothing was loaded.
  std::optional<TFigurasDocumento> ParteDevuelta();
  // Its lines' own figures summed, as their rows will keep them.
  TFigurasDevueltas FigurasDeLineas();

  // ---- Checks and small operations.
  // Raises what refuses the save: 1034, 1112, the first line that fails its own check (with that
  // line's message), 1128.
  virtual void Validar();
  // The first invalid line: false with its grid row (lines from 1), column and message.
  bool PrimerItemInvalido(int &fila, int &columna, QString &mensaje);
  virtual bool NuevoDocumento();
  // A new document starts without a customer (the point of sale keeps its own).
  bool ReiniciarCliente = true;
  // What the document lets the person do beyond the goods layer's (the form asks).
  virtual bool PuedeCargarPlantillas() const { return !IDCliente.isEmpty(); }
  // The masters that hold no record, by their names ("Clientes", ...); empty when all do.
  QStringList FichasVacias() const;

  // ---- Loading.
  // Adds the lines of the stored document (`numero`, `tipo`) from `lineas` (TRIVTAS or
  // TRTIVTAS) as source `indice`; a row whose product cannot be loaded is dropped (the person
  // was told). Answers how many lines were added. `precioDeOrigen`: each line keeps the price it
  // was stored with, at the rate of that day (a return gives back what was paid), instead of
  // the stored price turned into today's currency.
  int CargarLineas(plat::Table &lineas, const QString &numero, TTransacciones tipo, int indice,
                   bool precioDeOrigen = false);
  // Keeps as sources only those some line still comes from, in their order, and points the
  // lines at their new slots.
  void ConservarOrigenesDeLineas();
  // Adds the lines of template `codigo` ("PLT" in TRTVTAS, registered); false when there is no
  // such template. The window's lookup gives the code.
  virtual bool CargarPlantilla(const QString &codigo);

  // ---- The save.
  // Prints the document once its save is written (never for a pending one); its failure never
  // undoes the save (ErrorImpresion).
  std::function<void(TVentas &)> Impresora;
  // What the save just written prints, in order (empty: nothing).
  virtual QList<TImpresionVenta> DatosImpresion() { return {}; }
  // True when saved; else raises what stopped it: a refusal of Validar, a check under the lock
  // (the serials told one by one, then 1120), or 1091 with what the failed step raised.
  bool Registrar() override;
  // The documents loaded by a load operation; their statuses change when this one is saved.
  bool OrigenCargado = false;
  // Every line row records this document as its origin (the invoice's generated note).
  bool CargadoDeNota = false;
  QString NumeroNota;
  TTransacciones TipoNota = UKN;
  QString NumeroNotaCredito, NumeroRecibo;

 protected:
  // With the shared part, the payment, the document discount and the adjustment factor the
  // payment dialog sets; the totals are computed again from the lines after it.
  std::function<void()> Restauracion() override;
  // The retention the person accepted (AceptarRetencion) is the payment's.
  double &RetencionDelPago() override { return FormaPago.Retencion; }

  QList<plat::Table *> TablasGrabacion() const override;
  QList<TImporteLinea> Importes() const override;
  int TipoFalla() const override { return 1; }
  void Imprimir() override;
  QList<TValorGrabado> ValoresGrabados() override;
  QList<TTextoGrabado> TextosGrabados() override;
  // The header and lines tables of the document's kind.
  virtual QString NombreTablaTransa() const { return QStringLiteral("TRVTAS"); }
  virtual QString NombreTablaItems() const { return QStringLiteral("TRIVTAS"); }
  TInterfazItem *InterfazDocumento() const override { return Interfaz; }

  // The header row: what sales and purchases share, then the customer, the seller and his
  // commission, the card.
  TEncabezadoMercancia Encabezado();
  void EscribirEncabezado(plat::Table &encabezados) override;
  // With the products, the salesperson's row the header reads.
  QList<plat::RowsAhead> FilasAdelantadas() override;
  // What a line row stores of its net, its taxable base and its fiscal tax, in whole cents.
  struct TImportesLinea {
    double SinImpuesto = 0, Base = 0, Fiscal = 0;
  };
  static TImportesLinea ImportesGrabados(TInventarioItemVenta &linea);
  bool GrabarItems() override;
  bool GrabarLineasDetalle();
  QList<TPaso> PasosLineas() override;
  // The customer and seller written on a saved document's header row, read before the row moves.
  struct TClienteDocumento {
    QString Cliente;
    TIdentificacion Datos;
    QString Vendedor;
  };
  static TClienteDocumento LeerClienteDocumento(plat::Table &encabezado);
  // Takes them on as a document loaded from that one does: the names as written, even when the
  // customer or the seller is no longer on file.
  void TomarClienteDocumento(const TClienteDocumento &c);
  // The tax class ("CN", "NC", "EX", "EP", or "" for none) that stands for the customer's own:
  // the document's tax and its book row follow it. A return takes its source's, and so gives
  // back what the source charged whatever the customer has become; none (the customer's class)
  // after every new document.
  std::optional<QString> ClaseFiscalFija;
  // The copies a document prints by the key `clave` of control.ini [Configuración], 1 when unset.
  static int CopiasConfiguradas(const QString &carpeta, const QString &clave);
  // The cash-register row of a saved sale: `movimiento` "E" for money in, "S" for money out;
  // `recibo` the number of the receipt printed with it, if one is.
  TFilaCaja FilaCaja(TTransacciones tipo, const QString &movimiento, double retencion,
                     const std::optional<QString> &recibo = std::nullopt);
  // The fiscal-book row of a saved sale by the customer's tax class, its amounts negated for a
  // document that takes a sale back.
  TFilaLibroFiscal FilaLibroFiscal(TTransacciones tipo, bool negado);
  bool ActualizarDocumentosOrigen() override;
  // A sold composite moves its parts' stock; a line sold by the retail unit counts in retail
  // units; a service counts what was sold, the other way round from goods.
  QList<TMovimientoProducto> MovimientosLinea(TInventarioItem &linea, int orden) override;
  void MoverExistencia(plat::Table &inventario, TInventarioItem &linea, const TMovimientoProducto &m) override;
  bool VerificarCantidadesOrigen() override;
  struct TTasasVendedor {
    double Maximo = 0, Oferta = 0, Mayor = 0, Minimo = 0, Utilidad = 0;
    bool PorPrecios = false;
  };
  // The vendor's rates: read from the row, or, inside a save, the ones its header read.
  TTasasVendedor TasasVendedor() const;
  // The commission of one line by the vendor's or its category's rates. A document's line earns
  // on its margin over its cost of sale; the delivery note an invoice sends earns on its margin
  // over the cost it stores (the current one), its base rounded to the cent first.
  enum class TMargenComision { CostoVenta, NotaEntrega };
  double ComisionLinea(TInventarioItemVenta &linea, double prorrateo, const TTasasVendedor &tasas,
                       TMargenComision margen = TMargenComision::CostoVenta);
  // The header and lines tables where documents of `tipo` are kept.
  plat::Table *EncabezadosDe(TTransacciones tipo) const;
  plat::Table *LineasDe(TTransacciones tipo) const;

 private:
  bool GrabarPartes(TInventarioItemVenta &linea, int orden, const QString &claseFiscal, double base, double fiscal);
  plat::Table *tablaEncabezadosOtra_ = nullptr, *tablaLineasOtra_ = nullptr;
  void CargarCliente();
  void LeerOpcionesCliente();
  void RecalcularCliente(TOpcionesClienteSet anteriores);
  void Sumar();
  double ValorTasa(const char *campo) const;
  // The vendor's row as a save's header read it: its lines and notes take the same rates without
  // reading the row again. Kept only while that save's transaction is open.
  struct TVendedorLeido {
    QString Id, Nombre;
    TTasasVendedor Tasas;
  };
  std::optional<TVendedorLeido> LeerVendedor() const;
  const TVendedorLeido *VendedorGrabacion() const;
  std::optional<TVendedorLeido> vendedorGrabacion_;
  bool cambiado_ = true;
  bool comisionCambiada_ = true;
  std::optional<TFigurasDevueltas> partesLineas_;
  double totalItems_ = 0, totalSinImpuestoLineas_ = 0, primerDescuento_ = 0, impuestoLineas_ = 0,
         impuestoFiscalLineas_ = 0, totalCosto_ = 0, comision_ = 0;
};
