#pragma once
// What every document that moves goods shares, sales, purchases and inventory operations alike:
// its lines (product, warehouse, serials), the stock and serial stock the save moves, the product
// statistics, the sources it was loaded from, the "Errores" note of a failed save and the user's
// last document. The sales and purchase documents and the inventory operation derive from it and
// give only what differs:
//
//   - the lines themselves (Items) and what a line moves (MovimientosLinea: a sold composite
//     moves its parts);
//   - the header row (EscribirEncabezado; sales and purchases share most of theirs,
//     EscribirEncabezadoComercial);
//   - the stock movement of one product (MoverExistencia; by default the movement's sign times
//     the quantity in the line's warehouse), the statistics it counts in (SumarEstadisticas) and
//     the cost update after it (ActualizarCosto, none by default);
//   - which way a line's serials go (MovimientoDeLinea: the document's movement, or the line's
//     own in an inventory operation, whose lines go both ways);
//   - the provider of the rows they store, for the documents keyed by it (ProveedorFilas);
//   - their save steps beyond the shared ones, the receivable or payable among them.
//
// The fiscal-book and cash-register rows they write go through the one writer of each
// (documents/filas_registro.h).
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/base/tipos.h"
#include "documents/documento.h"
#include "documents/filas_registro.h"
#include "documents/movimientos.h"
#include "documents/partes_devueltas.h"
#include "masters/inventarioitem.h"

namespace plat {
class IniHintAhead;
class IniStage;
}

// The bit of a line's OpcionesItem that says the line moves stock (sales and purchase lines
// alike).
inline constexpr std::uint32_t kLineaMueveInventario = 0x0800;

class TDocumentoMercancia : public TDocumento {
  Q_OBJECT
 public:
  explicit TDocumentoMercancia(QObject *owner = nullptr);
  ~TDocumentoMercancia() override;

  // ---- Tables the shared steps use: opened by the kind (its AbrirTablas), owned by it or by
  // this document (AbrirTablaPropia).
  plat::Table *TablaInventario = nullptr, *TablaMoneda = nullptr, *TablaSeriales = nullptr,
              *TablaTransaSeriales = nullptr, *TablaTransa = nullptr, *TablaItems = nullptr;
  plat::Table *TablaTransaSerialesPartes = nullptr;  // a sold composite's serials ("TRSERPARTES")
  // The header and lines tables of the last loaded source document.
  plat::Table *TablaOrigen = nullptr, *TablaItemsOrigen = nullptr;

  // ---- Header.
  int Deposito = 1;
  QDateTime Hora;
  TInventarioUpdate InventarioUpdate = iuNinguno;
  TEstadoTransaccion Estado = etInactivo;
  QString Nota, OrdenCompra;
  int MaximosDiasDeCredito = 0;
  QString DocumentoCancelado, TipoDocumentoCancelado;
  double Flete = 0;
  // A return's discount, and its freight, typed by the person: its header keeps the mark
  // (MarcaDesgloseTecleado), so that the returns after it weigh what it waived the same in any order.
  bool DescuentoTecleado = false, FleteTecleado = false;
  bool AfectaLibroFiscal = false;
  // Moves the lines that were in the document's warehouse to warehouse `n` with it.
  void AsignarDeposito(int n);
  // The emission date plus the days of credit.
  QDateTime FechaVencimiento();

  // ---- Lines, in document order.
  virtual TItemsDocumento Items() const = 0;
  // Source types whose loaded lines move no stock and no serials again.
  QList<TTransacciones> TiposSinMovimiento;
  bool TipoSinMovimiento(const QString &tipo) const;

  // ---- The statistics of "TBINVENT" the kind counts in (no field names: none).
  QString CampoFechaEstadistica, CampoNumeroEstadistica, CampoMontoEstadistica;

  // ---- A return: the stored document it gives back in parts (not Cargado for any other
  // document, and for a return with no source). Its save is refused (1120) when another station
  // returned some of that document since it was loaded.
  TDocumentoDevuelto OrigenDevuelto;

  // ---- What the window offers.
  virtual bool PuedeAgregarItems() const { return true; }
  virtual bool PuedeEliminarItems() const { return true; }
  virtual bool PuedeCargarTransacciones() const { return true; }
  virtual bool PuedeEditarImpuesto() const { return false; }
  virtual bool PermaneceTemporal() const { return true; }

  // ---- The last document this user saved with this class ("Ult_" key of control.ini); it may
  // be printed again when its type is one of TiposReimprimibles.
  QString UltimoDocumento;
  TTransacciones UltimoTipo = UKN;
  QList<TTransacciones> TiposReimprimibles;
  virtual bool PermiteReimprimirDocumento() const {
    return !UltimoDocumento.isEmpty() && TiposReimprimibles.contains(UltimoTipo);
  }
  QString ClaveUltimo() const { return QStringLiteral("Ult_") + NombreClase(); }

  // ---- The retention the person accepted in the payment step, 0 included: from then on the
  // figure the kind holds (RetencionDelPago) is the document's own, and the account's rate no
  // longer proposes one. An acceptance stands for the attempt to register it was made for: one
  // that does not end registered (TIntentoRegistro) takes it back, figure and all, and the rate
  // proposes again. A new document has none (OlvidarRetencion).
  void AceptarRetencion(double retencion);
  bool RetencionAceptada() const { return retencionAceptada_; }
  // The rule by which the payment dialog proposes the retention again when a discount or freight
  // typed there changes the total; empty where the account's rate proposes it. A return's is its
  // share of what was withheld on its source for that total (ProponerDevolucion over what
  // LiquidacionDevuelta reads), never the rate of the new total: that could pass what the return
  // may take back of the source's retention, and its own proposal would be refused (2570).
  std::function<double(double total)> RetencionDeTotal() const;

  // ---- Saving: Registrar checks, asks what the kind asks and saves; RegistrarPendiente keeps
  // the document aside.
  virtual bool Registrar() = 0;
  bool RegistrarPendiente();

 protected:
  friend class TIntentoRegistro;
  // What puts the document back as it is now, for an attempt to register it (TIntentoRegistro):
  // here the dates, the days of credit, the note and the freight the dialogs may change; each
  // kind adds what its own payment or registration dialog changes.
  virtual std::function<void()> Restauracion();
  // The kind's figure of the retention in its payment (a kind without one keeps it here).
  virtual double &RetencionDelPago() { return retencionSinPago_; }
  // How the source a return gives back was settled, when the return proposes its parts from it;
  // null for any other document.
  virtual const TLiquidacionOrigen *LiquidacionDevuelta() const { return nullptr; }
  void OlvidarRetencion();
  // The class word of the "Ult_" key (the class name without its first letter).
  virtual QString NombreClase() const;
  plat::Table *TablaPrincipal() const override { return TablaTransa; }
  // What the person is told through (none: nobody).
  virtual TInterfazItem *InterfazDocumento() const = 0;
  void Avisar(int numero, const QVariantList &argumentos = {}) const;

  // `t` opened as the table `nombre` of `carpeta` unless it is open already; a table the document
  // opens itself is its own and closes with it.
  bool AbrirTablaPropia(plat::Table *&t, const QString &carpeta, const QString &nombre);
  // Reads what the data folder's "control.ini" keeps for the document: tells message 1156 when
  // the failure log holds entries, and answers the user's last document of this class (LeerUltimo).
  QString LeerControl(const QString &carpeta);
  // The user's last document of this class: its "Ult_" value ("" when none), after taking its
  // number and type.
  QString LeerUltimo(const QString &carpeta);
  // Runs the save (TDocumento::Grabar) with a new number unless reopened. A failure goes on as it
  // was raised; when a step raised it (CausaFalla), its text follows the save's message (1091,
  // 1092) in the ETarsel, and is entered in "control.ini" [Errores] for a document whose failures
  // are logged (AnotaFallas). A save keeps the user's last document (ValorUltimo: number, type[,
  // provider]).
  void GrabarDocumento();
  QString ValorUltimo() const;

  // ---- The shared save steps.
  // The header row (a reopened document's replaces its own), its fields from EscribirEncabezado.
  virtual bool GrabarEncabezado();
  virtual void EscribirEncabezado(plat::Table &encabezados) = 0;
  // The header values sales and purchases both store (the account's code and name, and what only
  // the kind stores, the kind writes after them). The fiscal class, base and tax go in only for a
  // document that AfectaLibroFiscal (zero otherwise).
  struct TEncabezadoMercancia {
    QString Rif, Nit, Direccion, Telefono;
    double TotalItems = 0, Descuento = 0, TotalFactura = 0, Impuesto = 0, TotalOperacion = 0;
    QString ClaseFiscal;
    double BaseImponible = 0, ImpuestoFiscal = 0;
    double Contado = 0, Credito = 0, Retencion = 0, Efectivo = 0, Cheque = 0;
    double Costo = 0, PorcImpuesto = 0;
  };
  void EscribirEncabezadoComercial(plat::Table &encabezados, const TEncabezadoMercancia &e);
  // The save of every goods document, in order: the number (AsignarNumero), the counter, the
  // header, the lines (GrabarItems), their serials, what the kind writes beside its lines
  // (PasosLineas), the sources' statuses (ActualizarDocumentosOrigen), the stock, the serial
  // stock, then the kind's own steps (PasosAdicionales: cash register, fiscal book, receivable).
  QList<TPaso> PasosGrabacion() override;
  virtual bool AsignarNumero() = 0;
  virtual bool GrabarItems() = 0;
  virtual QList<TPaso> PasosLineas() { return {}; }
  virtual bool ActualizarDocumentosOrigen() = 0;
  virtual QList<TPaso> PasosAdicionales() { return {}; }
  // Under the counter lock, for a definitive save: a loaded line whose source another station
  // returned or invoiced meanwhile refuses it (false); then the serials (ValidarSeriales). Either
  // refuses the save with 1120.
  void ComprobarBajoBloqueo() override;
  virtual bool VerificarCantidadesOrigen() = 0;
  // The provider written on (and keying) the document's rows; none for a sales document.
  virtual std::optional<QString> ProveedorFilas() const { return std::nullopt; }
  // The rows of `tabla` keyed by the reopened document (number, type[, provider]); false when a
  // delete fails.
  bool BorrarFilasReabiertas(plat::Table &tabla);
  // The serial rows of the lines (a composite's in TablaTransaSerialesPartes).
  bool GrabarSeriales();
  // Under the counter lock: every serial of the lines against the stock of serials or the source
  // document, each failure told (1142, 1143, 1145); false when one failed.
  bool ValidarSeriales();
  // The stock of each product the lines move, its cost, its statistics.
  bool ActualizarInventario();
  // The product rows of the stock step, opened with the fields it moves (null when they cannot
  // be opened), and the products the lines move (with a composite's parts, or without them).
  plat::Table *TablaExistencias();
  QList<QVariantList> ProductosMovidos(bool partes);
  // Early in the save: a database server is asked for the products' locks and rows together with
  // the save's first rows, rather than alone when the stock step comes.
  bool PedirExistencias();
  QList<plat::RowsAhead> FilasAdelantadas() override;
  // The serials in stock: those the lines take out leave it, those they bring in enter it; a
  // serial brought in and taken out by the same document counts for neither.
  bool ActualizarSerialesInventario();
  // Which way the serials of `linea` go; the document's movement unless its lines go both ways.
  virtual TInventarioUpdate MovimientoDeLinea(TInventarioItem &) { return InventarioUpdate; }
  // A serial coming in that is in stock already: false stops the save (two units under one
  // serial); true leaves the serial as it is, for a document that records what is on the shelf.
  virtual bool ConservaSerialEnExistencia() const { return false; }
  int diasVencimiento_ = 0;

  // What one product of a line moves: the line's own, or a sold composite's part.
  struct TMovimientoProducto {
    QString Codigo;
    double Cantidad = 0;
    double Monto = 0;  // the amount the statistics count
  };
  virtual QList<TMovimientoProducto> MovimientosLinea(TInventarioItem &linea, int orden);
  // On the product's row in edit state: its stock moved by `m` of `linea`.
  virtual void MoverExistencia(plat::Table &inventario, TInventarioItem &linea, const TMovimientoProducto &m);
  // On the same row: the statistics `m` counts in (by default the document's three fields:
  // the date, the units, the amount).
  virtual void SumarEstadisticas(plat::Table &inventario, TInventarioItem &linea, const TMovimientoProducto &m);
  // After the stock: the product's costs and prices (none by default).
  virtual void ActualizarCosto(plat::Table &, TInventarioItem &) {}
  // The fields of "TBINVENT" the three above read or write, with the statistics and the audit
  // stamp: the row a line moves is read under its lock with these alone.
  virtual QStringList CamposMovimiento() const;
  // +1 for goods coming in, -1 going out, 0 otherwise.
  long double SignoMovimiento() const;

 private:
  // The user's last document, made ready on the disk from the moment its number is drawn while
  // the save writes its rows, and put in place once the save is committed (GrabarDocumento):
  // waiting for it after the commit cost as much as the commit itself.
  void PrepararUltimo();
  bool anotaUltimo_ = false;  // a save of GrabarDocumento that keeps the user's last document runs
  std::unique_ptr<plat::IniStage> etapaUltimo_;  // where it is made ready, save after save
  std::unique_ptr<plat::IniHintAhead> ultimo_;
  QString valorUltimo_;  // what ultimo_ holds
  std::vector<std::unique_ptr<plat::Table>> propias_;
  // "TBINVENT" with the fields of CamposMovimiento, opened at the first save that moves stock.
  plat::Table *existencias_ = nullptr;
  // What an attempt settles of the retention accepted for it: taken back (its state before the
  // acceptance put back) or kept.
  void DeshacerRetencion();
  void MantenerRetencion();
  bool retencionAceptada_ = false;
  double retencionSinPago_ = 0;
  // Before the acceptance not yet settled: whether one was accepted, and the figure.
  std::optional<std::pair<bool, double>> retencionPrevia_;
};

// One attempt to register a goods document, held for its length: what the payment or
// registration dialog changes in the document is put back when it ends unless it ends registered
// (Terminar(true)), so that a save that is refused, fails or is left in its dialog leaves the
// document as it was before it, and the next attempt works from the lines as they are then.
class TIntentoRegistro {
 public:
  explicit TIntentoRegistro(TDocumentoMercancia &d) : d_(d), restaurar_(d.Restauracion()) {}
  // The till's attempt: its payment page keeps what the cashier typed for the next try, and hands
  // the retention over just before the attempt; only that acceptance is taken back.
  struct TSoloRetencion {};
  TIntentoRegistro(TDocumentoMercancia &d, TSoloRetencion) : d_(d) {}
  ~TIntentoRegistro() {
    if (registrado_) return;
    d_.DeshacerRetencion();
    if (restaurar_) restaurar_();
  }
  TIntentoRegistro(const TIntentoRegistro &) = delete;
  TIntentoRegistro &operator=(const TIntentoRegistro &) = delete;
  bool Terminar(bool registrado) {
    registrado_ = registrado;
    if (registrado) d_.MantenerRetencion();
    return registrado;
  }

 private:
  TDocumentoMercancia &d_;
  std::function<void()> restaurar_;
  bool registrado_ = false;
};
