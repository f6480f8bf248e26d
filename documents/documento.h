#pragma once
// What every document shares: sales and purchase documents, inventory operations and account
// operations all derive from TDocumento.
//
// A document holds its header (the fields below), the lines it owns (a TLineasDocumento member
// of the derived class: lines only, the first line at 0), its totals with their tax breakdown,
// and saves itself:
//
//   class TMiDocumento : public TDocumento {
//     TTransacciones TipoDocumento() const override { return NET; }
//     plat::Table *TablaPrincipal() const override { return encabezados_; }
//     QList<plat::Table *> TablasGrabacion() const override { return {encabezados_, lineas_}; }
//     QList<TImporteLinea> Importes() const override { ... one per line ... }
//     QList<TPaso> PasosGrabacion() override {
//       return {{"numerar", [this] { Numero = TomarNumero(ccNET); return true; }},
//               PasoContador(),                     // the counter row is posted here
//               {"encabezado", [this] { return GrabarEncabezado(); }},
//               {"lineas", [this] { return GrabarLineas(); }}};
//     }
//     void Imprimir() override { ... }              // after the commit, never embedded
//   };
//
//   doc.Grabar();   // raises ETarsel; nothing of the document is written when it does
//
// The save (Grabar):
//  1. Interactive (not Incrustado): the counter row of "TBCONTAD" is put in edit state, which
//     locks it for every other station, before the transaction opens (a question about a
//     locked row is never asked while one is open). Where the writers take turns (a database
//     server), the transaction opens first and the counter row is asked for with the rows the
//     save locks ahead (FilasAdelantadas), in one exchange; a counter row not given at once is
//     waited for the way above, let go once given, and asked for again behind the writers' turn
//     (a station holding it while it waits for the turn would stop the one whose turn it is).
//     Told to stop waiting, the save ends with nothing written or logged: ETarsel 1037.
//  2. The checks that must see what no other station is changing (ComprobarBajoBloqueo: the
//     quantities left in the sources, the serials). One that raises ends the save there: the
//     counter row is freed, nothing is written or logged, and its ETarsel goes on unchanged.
//  3. One transaction; embedded in another document's save it is a savepoint of that one.
//  4. The steps, in order; the test seam PasoGrabacion is called with each step's name before
//     it runs, and with "confirmar" before the commit. A step answers false or raises to fail.
//  5. The commit, then (interactive only) the print. A print that raises does not undo the
//     save: its text is kept in ErrorImpresion for the window to show.
// On failure everything the save wrote is rolled back (an embedded document only takes back its
// own savepoint), the counter row's edit is cancelled, and the tables are re-read. Interactive:
// the failure is entered in the failure log and ETarsel 1091 is raised (1092 when the clean-up
// or the log itself fails). Embedded: no log; the step's own ETarsel, or 1091, goes on to the
// embedding document, whose save then fails as a whole unless it chooses to go on.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/base/numeros.h"  // kMontoMaximo, kCantidadMaxima
#include "core/base/tipos.h"
#include "platform/data/data.h"

// One rate of a document's tax breakdown. `Tasa` is the percentage (16 for 16 %).
struct TImpuestoTasa {
  double Tasa = 0;
  double Base = 0;
  double Impuesto = 0;
};

// A line's amounts as the totals take them.
struct TImporteLinea {
  double Neto = 0;
  double Impuesto = 0;
  double Tasa = 0;
};

// The totals of a set of lines: net and tax summed, total := RedondearDosDecimales(net + tax),
// and the breakdown by rate in the order the rates first appear (lines without tax included,
// under rate 0).
struct TTotalesDocumento {
  double Neto = 0;
  double Impuesto = 0;
  double Total = 0;
  QList<TImpuestoTasa> Desglose;
};
TTotalesDocumento SumarImportes(const QList<TImporteLinea> &importes);

// A number a save stores, named by its field.
struct TValorGrabado {
  enum TClase { Monto, MontoNoNegativo, Cantidad };
  QString Campo;
  double Valor = 0;
  TClase Clase = Monto;
};

// A text a save stores in a field of a table (a memo field takes any length).
struct TTextoGrabado {
  plat::Table *Tabla = nullptr;
  QString Campo;
  QString Texto;
};

// A document this one was loaded from (a quote, a delivery note, an invoice being returned).
struct TDocumentoOrigen {
  QString Numero;
  TTransacciones Tipo = UKN;
};

// The lines a document owns, in document order, the first at 0: lines only. A grid's title row
// belongs to the window (the window base maps grid rows to lines).
template <class TLinea>
class TLineasDocumento {
 public:
  TLineasDocumento() = default;
  TLineasDocumento(TLineasDocumento &&) noexcept = default;
  TLineasDocumento &operator=(TLineasDocumento &&) noexcept = default;
  // A copy copies the lines (for lines that can be copied).
  TLineasDocumento(const TLineasDocumento &otro) { *this = otro; }
  TLineasDocumento &operator=(const TLineasDocumento &otro) {
    if (this == &otro) return *this;
    std::vector<std::unique_ptr<TLinea>> copia;
    for (const auto &l : otro.lineas_) copia.push_back(std::make_unique<TLinea>(*l));
    lineas_ = std::move(copia);
    return *this;
  }

  int size() const { return static_cast<int>(lineas_.size()); }
  bool isEmpty() const { return lineas_.empty(); }
  TLinea &operator[](int i) { return *lineas_.at(static_cast<size_t>(i)); }
  const TLinea &operator[](int i) const { return *lineas_.at(static_cast<size_t>(i)); }

  TLinea &Agregar(std::unique_ptr<TLinea> linea) {
    lineas_.push_back(std::move(linea));
    return *lineas_.back();
  }
  TLinea &Agregar(const TLinea &linea) { return Agregar(std::make_unique<TLinea>(linea)); }
  void Quitar(int i) { lineas_.erase(lineas_.begin() + i); }
  void Limpiar() { lineas_.clear(); }

  template <class F>
  void ParaCada(F &&f) const {
    for (const auto &l : lineas_) f(*l);
  }

 private:
  std::vector<std::unique_ptr<TLinea>> lineas_;
};

class TDocumento : public QObject {
  Q_OBJECT
 public:
  explicit TDocumento(QObject *owner = nullptr);
  ~TDocumento() override;

  // ---- The header.
  QString Numero;
  QString Codigo, Nombre;  // the account: the customer's or provider's "Id" and "Nombre"
  QString Descripcion, Vendedor, Notas;
  QDateTime Emision, Vence;

  // ---- Totals: CalcularTotales fills them from the lines' amounts.
  double Neto = 0, Impuesto = 0, Total = 0;
  QList<TImpuestoTasa> DesgloseImpuesto;
  void CalcularTotales();

  // ---- Saving.
  // Inside another document's save: a savepoint of its transaction, no counter lock, no
  // failure log, no print; the number is given (NumeroAsignado) instead of drawn.
  bool Incrustado = false;
  plat::Table *TablaContador = nullptr;  // "TBCONTAD"
  QString NumeroAsignado;
  int Copias = 1;
  bool Ocupado = false;   // a print runs
  QString ErrorImpresion;  // the text of a print that raised after the last save ("" when none)
  QString CausaFalla;      // the text of what a step of the last failed save raised ("" when none)
  // The engine's own words for the last failed save when CausaFalla holds the program's words for
  // it instead (a full disk, the server stopped): already noted in "control.ini" [Errores].
  QString FallaMotor;
  // Called with each step's name before it runs, and with "confirmar" before the commit: a test
  // stops a save half-way here.
  std::function<void(const char *paso)> PasoGrabacion;

  virtual TTransacciones TipoDocumento() const = 0;
  // Raises ETarsel for what stops the save; EAbort when the person gave up at 528 (the server
  // cannot be reached), which is said already: nothing written, nothing more to tell.
  void Grabar();
  // Refuses what the rows would not keep as given: ETarsel 2535 (not a finite number), 2533 (an
  // amount beyond kMontoMaximo), 2536 (a quantity beyond kCantidadMaxima), 2532 (a payment part
  // below zero) or 2534 (a text longer than its field). Grabar runs it before anything else; a
  // document runs it earlier when it would otherwise ask for a payment first.
  void ComprobarValores();

  // ---- Pending documents. A pending save stores status "T" and, by the document's own rule,
  // a pending number ("*" and the DTT counter). Reabrir marks a pending document of its own
  // loaded from (numero, tipo): its save replaces the rows stored under that number and type.
  bool Pendiente = false;
  bool Reabierto = false;
  QString NumeroCargado;
  TTransacciones TipoCargado = UKN;
  void Reabrir(const QString &numero, TTransacciones tipo);
  // "T" while pending, else the document's registered status ("R"; open documents "P").
  QString Status() const;

  // ---- The documents this one was loaded from (at most five) and the status the save gives
  // them. AgregarOrigen answers the source's index (an existing one for a source already there),
  // -1 when five are already loaded.
  static constexpr int kMaximoOrigenes = 5;
  QList<TDocumentoOrigen> DocumentosOrigen;
  int AgregarOrigen(const QString &numero, TTransacciones tipo);

 protected:
  struct TPaso {
    const char *Nombre;
    std::function<bool()> Ejecutar;
  };
  // The steps of the save, in order, inside the transaction.
  virtual QList<TPaso> PasosGrabacion() = 0;
  // Runs under the counter lock, before the steps; raises ETarsel to refuse the save.
  virtual void ComprobarBajoBloqueo() {}
  // Rows the save will edit, asked for together with the counter row where that saves a wait.
  virtual QList<plat::RowsAhead> FilasAdelantadas() { return {}; }
  // Posts the counter row (interactive saves; embedded ones never touch it). Place it after the
  // last number is drawn.
  TPaso PasoContador();
  // The table whose folder the transaction covers.
  virtual plat::Table *TablaPrincipal() const = 0;
  // The tables the save writes (the counter apart): a failed save cancels their edits and
  // re-reads them.
  virtual QList<plat::Table *> TablasGrabacion() const = 0;
  virtual QList<TImporteLinea> Importes() const { return {}; }
  // Every amount, quantity and typed text the save stores (ComprobarValores).
  virtual QList<TValorGrabado> ValoresGrabados() { return {}; }
  virtual QList<TTextoGrabado> TextosGrabados() { return {}; }
  // The parts of a payment, none below zero.
  static void AgregarFormaPago(QList<TValorGrabado> &valores, const TFormaPago &pago);
  // The failure-log kind (1 sales and receivables, 2 purchases and payables) and the provider
  // code written by kind 2.
  virtual int TipoFalla() const { return 0; }
  virtual QString ProveedorFalla() const { return QString(); }
  // False for a document whose failed saves stay out of the failure log (nothing of them is
  // left behind to look into).
  virtual bool AnotaFallas() const { return true; }
  virtual QString StatusRegistrado() const { return QStringLiteral("R"); }
  // Prints the saved document; runs after the commit of an interactive save only.
  virtual void Imprimir() {}

  // Numbers, drawn only under the counter lock (ETarsel otherwise): the counter `campo` as
  // text zero-padded to `ancho`, the counter raised by 1; ReservarNumeros raises it by
  // `cantidad` and answers the first; TomarNumeroPendiente is "*" and DTT padded to 9.
  QString TomarNumero(int campo, int ancho = 10);
  qint64 ReservarNumeros(int campo, int cantidad);
  QString TomarNumeroPendiente();
  bool ContadorBloqueado() const { return contadorEditado_; }

  // Deletes from `tabla` (on an index led by "Documento", "Tipo documento") the rows of the
  // reopened document; false when a delete fails.
  bool BorrarFilasDocumento(plat::Table &tabla);
  // Gives the source's header row in `encabezados` (index led by "Documento", "Tipo
  // documento") the status `status`, re-read under its record lock; true when the source is
  // gone (nothing to mark), false when its row cannot be locked or posted.
  bool MarcarOrigen(plat::Table &encabezados, const TDocumentoOrigen &origen, const QString &status);

  void Paso(const char *nombre);

 private:
  QList<plat::Table *> TablasTocadas() const;
  // Where the writers take turns: opens `transaccion` and takes the counter row in edit together
  // with FilasAdelantadas; false, with the transaction taken back, when that cannot be done at once.
  bool ContadorConTransaccion(std::optional<plat::Transaction> &transaccion);
  // The counter row waited for the usual way (the user asked after a long wait). Where the writers
  // take turns it is let go once given and asked for again behind the writers' turn, so that no
  // station ever holds it while it waits for that turn; false when the user stopped waiting.
  bool ContadorEsperado(std::optional<plat::Transaction> &transaccion);
  void CancelarEdiciones();
  // Leaves the save's tables as the database has them after a rollback; false when that fails.
  bool DescartarCambios();
  bool contadorEditado_ = false;
  bool sinServidor_ = false;  // the counter given up at 528: the person was told why already
};
