#pragma once
// One operation on one customer or provider account: debit and credit notes, payments and
// returned cheques typed by the user, and the credit part of a sales or purchase document
// booked by that document. One account object (TCuentas) does it for both kinds of account; the
// kind (TClaseCuenta) supplies what differs: TCXC keeps customer accounts ("TRCXC", numbered
// receipts, cash-register rows), TCXP provider accounts ("TRCXP", the provider's own numbers).
// An operation is a document (documents/documento.h): its lines are the open
// documents it cancels, and it saves, numbers, logs failures and prints as every document does.
//
// Interactive use (the operation window drives it):
//
//   auto *cxc = new TCXC(owner);
//   if (!cxc->Ejecutar()) { delete cxc; return; }     // opens its tables, clears, reads the copies
//   cxc->AsignarID("C001");                            // ETarsel 1030
//   cxc->AsignarTipoOperacion(PAG);                    // shows the next number of the counter
//   cxc->CargarDocumentosAbiertos();                   // the open documents, lines 0..n-1
//   cxc->AplicarCancelacion(0, 60);                    // amount cancelled now, tax and net parts
//   cxc->SumarCancelaciones();                         // net, tax and total from the lines
//   cxc->Registrar();                                  // false: the payment was not given;
//                                                      // ETarsel 1085, 2049, 1091, 1092
//
// Embedded use (a sales or purchase document, inside its own save): hand over the open tables,
// set Incrustado, AsignarID, AsignarTipoOperacion, NumeroAsignado (or AsignarNumero / the typed
// receipt number), Emision, AsignarDiasVencimiento, Descripcion, AsignarMonto, AsignarImpuesto,
// Vendedor, for a return a one-line list; then Grabar(): no window, no message, no print, no
// counter. It raises ETarsel when the operation could not be written, having taken back only
// its own rows (a savepoint of the caller's transaction).
//
// A save is one database transaction: it either writes every row of the operation or none.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "core/base/pagos.h"
#include "core/base/tipos.h"
#include "documents/documento.h"
#include "documents/filas_registro.h"
#include "masters/saldos.h"
#include "platform/data/data.h"

// What a print of the operation needs: the binder's kind and format, the title and the
// numbers to print. Handed to TCuentas::Impresora once the save is written.
struct TImpresionCuenta {
  int TipoImpresion = 0;      // the binder's print kind (10-17)
  int IdFormato = 0;          // the print-format catalogue id
  QString Titulo;             // 375-378 formatted with the number
  QString TipoDocumento;      // the operation's type name
  QString DocumentoDesde;
  QString DocumentoHasta;
  bool UnSoloDocumento = true;
  int Opciones = 1;           // the number-range option
  int Copias = 1;
};

// The credit part of a sales document in net and tax, whole cents each (DividirCredito): the
// document's tax is its total less its untaxed total; a document without an untaxed total
// carries no tax, and all of it is net.
TParteCredito ParteDeCredito(double credito, double totalOperacion, double totalSinImpuesto);

// Splits a table of whole cents whose rows must add up to `filas` and whose columns to
// `columnas`: cell (i, j) is the floor or the ceiling of filas[i] x columnas[j] / total. Rows
// are 0 or more, columns of either sign. Empty when the rows add up to nothing or to another
// total than the columns; otherwise there is always an answer.
QList<QList<qint64>> RepartirTablaEnCentimos(const QList<qint64> &filas, const QList<qint64> &columnas);

// What tells a receivable from a payable: the kind of account supplies its tables, its sides
// (what lowers the balance), its partner, the counts it keeps and the layouts it prints with; the
// account object (TCuentas) does the rest once for both.
struct TClaseCuenta {
  bool Proveedor;                       // payables: the provider's own numbers, "Orden" per row
  const char *Maestro;                  // "TBCLIENT" / "TBPROVEE"
  const char *Movimientos;              // "TRCXC" / "TRCXP"
  const char *IndiceCuenta;             // "Cliente_Documento_Tipo_" / "Proveedor_Documento_Tipo_"
  const char *CampoCuenta;              // "Cliente" / "Proveedor"
  const char *ClaveCopias;              // "Copias_CXC" / "Copias_CXP"
  TTransacciones Baja;                  // the note that lowers the balance: NCR / NDB
  TTransacciones Inicial;               // the operation of a cleared object: NDB / NCR
  TTransacciones Credito;               // a document's credit part: FCR / FCM
  int TipoFalla;                        // the failure log's kind: 1 / 2
  bool UsaCaja;                         // payments write cash-register rows
  bool PagaConTarjeta;                  // its payments' rows have a card part
  bool ExigeCancelaciones;              // a lowering operation without amounts is refused (1085)
  bool CalculaImpuesto;                 // a contributor's debit note and returned cheque get their tax
  // The print kinds and formats of NDB, NCR, PAG and CHD.
  int Impresion[4][2];
  // The statistics of each operation ("Número " / "Monto " + the words).
  struct TEstadistica {
    TTransacciones Operacion;
    const char *Palabras;
  } Estadisticas[7];
  TSaldoCuenta (*Saldo)(plat::Table &movimientos, const QString &codigo);
  // The returns of its documents, for the book row of a note ("TRVTAS" DEV / "TRCMPS" DVC).
  const char *Devoluciones;
  TTransacciones Devolucion;
};
extern const TClaseCuenta kCuentasPorCobrar, kCuentasPorPagar;

class TCuentas : public TDocumento {
  Q_OBJECT
 public:
  TCuentas(const TClaseCuenta &clase, QObject *owner = nullptr);
  ~TCuentas() override;

  const TClaseCuenta &Clase;

  // ---- State the window and the embedding documents set directly (the header, Incrustado,
  // TablaContador, the amounts, Copias, NumeroAsignado and the save's seam are the document's).
  plat::Table *TablaMaestro = nullptr;      // "TBCLIENT" or "TBPROVEE"
  plat::Table *TablaMovimientos = nullptr;  // "TRCXC" or "TRCXP"
  plat::Table *TablaCaja = nullptr;         // "TRCAJDIA" (receivables)
  plat::Table *TablaLibros = nullptr;       // "TRLIBROS"
  plat::Table *TablaVendedores = nullptr;   // "TBVENDED", index "Nombre_"

  QString NIT, RIF, Direccion, Telefono, Fax;
  TTransacciones Operacion = NDB;
  int DiasVencimiento = 0;
  int DiasCredito = 0;
  double PorcRetencion = 0;          // "% Retención" x 0.01
  bool Contribuyente = false, Exento = false;
  bool AfectaLibro = false;
  TFormaPago FormaPago;
  // The lines: the account's open documents, with what the operation cancels of each.
  TLineasDocumento<TCuentasDebitos> Documentos;
  // The numbers the last save wrote (a receivable's notes and payments take one per document).
  QString PrimerImpreso, UltimoImpreso;

  // ---- Seams. Printing plugs in here (the document binder); until then nothing is printed.
  std::function<void(const TImpresionCuenta &)> Impresora;
  // The account payment dialog; without it the payment is taken as cash for the whole total.
  std::function<bool(TCuentas &)> DialogoFormaPago;

  TTransacciones TipoDocumento() const override { return Operacion; }

  // The characters "Concepto" and "Notas" hold (0 when the table is not open).
  int LongitudCampo(const QString &campo) const;

  // ---- Operations.
  void AsignarID(const QString &codigo);                      // ETarsel 1030
  virtual void AsignarTipoOperacion(TTransacciones operacion);
  virtual void AsignarNumero(const QString &texto);
  void AsignarDiasVencimiento(int dias);                      // ETarsel 1108
  void AsignarFechaVencimiento(const QDateTime &fecha);       // ETarsel 1108
  void AsignarMonto(double neto);
  void AsignarImpuesto(double impuesto);

  // The operations that lower the account's balance (they cancel documents).
  bool TiposCredito(TTransacciones tipo) const { return tipo == Clase.Baja || tipo == PAG; }
  // The account's open documents (balance > 0, not of a lowering type), kept in the list:
  // lines already listed keep their place and lose what was cancelled on them.
  void CargarDocumentosAbiertos();
  // Applies `monto` to line `indice` (0..n-1): false, with the net part := the amount and no
  // tax part, when it is below 0 or above the line's balance. A contributor's parts are shared as
  // a return's are: the net is the document's net in the share of all cancelled of it so far,
  // this amount included, less the net the operations that cancelled it before took, and the tax
  // the rest (NetoDeParteSucesiva), so that a document cancelled whole in parts has their net and
  // tax equal its own. A document whose total is 0 gives no tax part.
  bool AplicarCancelacion(int indice, double monto);
  // Makes `monto` against the account's document `numero` of type `tipo` the operation's one line
  // and its net and tax, split as every part against that document is (AplicarCancelacion): the
  // credit or debit note a return enters on its source, embedded in the return's save.
  void CancelarDocumento(const QString &numero, TTransacciones tipo, double monto, const QString &descripcion = {});
  // What line `indice` keeps of its balance once `monto` is cancelled on it.
  double SaldoRestante(int indice, double monto) const;
  // The operation's boxes while they are typed: the total is net + tax. With a rate (percent)
  // the tax is the net's share, rounded to the cent; from a total with tax, the tax it holds at
  // the rate rounded to the cent, itself rounded to the cent, and the net the rest.
  struct TMontos {
    double Neto = 0, Impuesto = 0, Total = 0;
  };
  static TMontos Montos(double neto, double impuesto);
  static TMontos MontosConTasa(double neto, double porc);
  static TMontos MontosDesdeTotal(double total, double porc);
  // The rate (percent) a tax is of its net; 0 without a net.
  static double TasaDe(double neto, double impuesto);
  // The rate (percent) of the goods of the documents cancelled now: the one rate, with the
  // fewest decimals, that gives each of them its tax to the cent on its total without tax. A
  // tax share rounded to the cent works back to a rate none of them carries (10.00 of 20.40 at
  // 12 %: 1.07 on 8.93, 11.98 %). Documents with no one rate (goods at 12 % and exempt ones)
  // give what the tax is of the net.
  double TasaCancelada() const;
  // Net, tax and total from the lines with a net part; answers the cancelled numbers joined
  // by ",".
  QString SumarCancelaciones();
  // The description the program writes for the documents cancelled now (message 380-383 with
  // their numbers), always within "Concepto": the numbers that fit, and how many more.
  QString ConceptoCancelacion(int mensaje) const;
  void LiberarDocumentos();
  // The account's debits, credits and balance, summed from its movements (ETarsel 524 when they
  // cannot be read).
  TSaldoCuenta CargarDocumentosPendientes() const;
  // The window's three header texts: "Débitos  : " + debits, "Créditos : " + credits,
  // "Saldo    : " + balance; without figures each caption followed by 18 blanks.
  static QStringList TextosSaldos(const TSaldoCuenta *saldo);

  // Opens the tables it lacks (owned by the object), clears the operation keeping nothing and
  // reads the copies from "control.ini"; false when a table cannot be opened.
  bool Ejecutar();
  // Checks, asks for a payment's breakdown, saves (Grabar), and clears the operation keeping
  // the account: true when saved, false when the payment was not given. Raises ETarsel 1085
  // (cancelled amounts differ from the total) or 2049 (data missing, naming the boxes to fill,
  // before a payment's dialog opens) before anything is written, 2532 (a negative amount), 2533 (an amount beyond kMontoMaximo), 2535 (not a number) or 2534 (a
  // description or notes longer than their field) with nothing written, 2530 or 2531 (a cancelled document changed, or is not the account's) with nothing
  // written, 1024 or 2561 (a payment's breakdown that does not cover its documents, or whose
  // change is more than its cash) with nothing written, and the save's 1091 or 1092.
  bool Registrar();
  bool FaltanDatos() const { return !CamposFaltantes().isEmpty(); }
  // The window's captions of the required boxes left empty (or at nothing), in its order.
  QStringList CamposFaltantes() const;
  void Limpiar(bool conCuenta);
  // What a print of the current operation would be given (kind 1: the operation's document).
  TImpresionCuenta DatosImpresion() const;
  // The "Tipo impuesto" its rows carry: a customer's "CN", "EX" or "NC", a provider's class.
  virtual QString TipoImpuesto() const = 0;
  // Takes the operation (its type and total) back out of the account's statistics: the count
  // less 1, the amount less the total. False when the account's row cannot be written.
  bool RevertirEstadisticas() { return SumarEstadisticas(-1); }

 protected:
  plat::Table *TablaPrincipal() const override { return TablaMovimientos; }
  int TipoFalla() const override { return Clase.TipoFalla; }
  QList<TValorGrabado> ValoresGrabados() override;
  QList<TTextoGrabado> TextosGrabados() override;
  QList<plat::Table *> TablasGrabacion() const override {
    return {TablaMovimientos, TablaCaja, TablaLibros, TablaMaestro};
  }
  void Imprimir() override;
  // Under the counter lock, which every save that lowers a balance holds: each document the
  // operation cancels is read again, and an amount above its balance as it stands now (another
  // station paid it meanwhile), a document gone, or one of another account refuses the save
  // before anything is written (ETarsel 2530, 2531).
  void ComprobarBajoBloqueo() override;
  // The account's own fields of its master record (AsignarID has read the shared ones).
  virtual void LeerCuenta(plat::Table &maestro) = 0;
  // What clearing the operation clears of the kind's own (with the account: its fields too).
  virtual void LimpiarClase(bool conCuenta) = 0;
  // The number of the row a lowering operation writes for its `k`-th document.
  virtual QString NumeroFila(int k) = 0;
  // Whether the operation has the number its rows need before they are written.
  virtual bool NumeroListo() { return true; }
  // Puts the movements table on the row of the cancelled document `e` (false when there is
  // none); the table is left on the index the search needed.
  bool BuscarCancelado(const TCuentasDebitos &e);
  // The key prefix, on the index "TipoDocumentoCancelado_", of the rows that cancel `e`.
  QVariantList ClaveCancelaciones(const TCuentasDebitos &e) const;
  // The net and tax part of `monto` cancelled now of `e`, after what the rows already written
  // against it took (a contributor's; another's is all net).
  TParteCredito ParteCancelada(const TCuentasDebitos &e, double monto) const;
  bool ActualizarEstadisticas();
  // Adds (signo 1) or takes back (signo -1) the operation from the account's count and amount.
  bool SumarEstadisticas(int signo);
  QString CampoEstadistica(bool numero) const;
  bool PedirFormaPago();
  // The payment breakdown of each line with an amount, in list order and in whole cents: each
  // line's parts add up to what it cancels, each part (cash, cheque, card, retention, discount)
  // over the lines to the payment's, its cash less the change. ETarsel 1024 when the payment
  // does not cover what it cancels, 2561 when its change is more than its cash.
  QList<TFormaPago> RepartirPago() const;
  // The lines whose amount cancelled now is greater than 0.
  QList<int> EntradasConMonto() const;
  double SumaCancelada() const;
  bool AbrirTablas();
  // ---- The save steps both kinds take.
  bool GrabarMovimientos();
  void EscribirMovimiento(const QString &numero, int orden, double neto, double impuesto, double total,
                          const TCuentasDebitos *cancelado, const TFormaPago *pago);
  bool ActualizarSaldosCancelados();
  // Where a note's book row reads how the document it cancels stands in the book (its returns'
  // table opened in `devoluciones` when the data folder has it).
  TFuenteLibro FuenteLibro(plat::Table &devoluciones) const;
  // A book row of the operation under `numero`: the account's data, its class and the date.
  TFilaLibroFiscal FilaLibro(const QString &numero) const;
};

class TCXC : public TCuentas {
  Q_OBJECT
 public:
  explicit TCXC(QObject *owner = nullptr);

  int CampoContador = 0;         // the "TBCONTAD" field numbering the operation
  QString NumeroRecibo;          // an NCR/PAG number given from outside (sales return)

  void AsignarTipoOperacion(TTransacciones operacion) override;
  // The number the next `operacion` (NDB, NCR, PAG, CHD) would take, as its counter stands now
  // (only shown: the save draws it); empty when the counter cannot be read here.
  QString NumeroSiguiente(TTransacciones operacion);
  QString TipoImpuesto() const override;  // "CN", "EX" or "NC"

 protected:
  QList<TPaso> PasosGrabacion() override;
  void LeerCuenta(plat::Table &maestro) override;
  void LimpiarClase(bool conCuenta) override;
  QString NumeroFila(int k) override;

 private:
  bool Numerar();
  bool GrabarCajaDiaria();
  bool GrabarLibroFiscal();
  int primerRecibo_ = 0;
};

class TCXP : public TCuentas {
  Q_OBJECT
 public:
  explicit TCXP(QObject *owner = nullptr);

  QString ClaseFiscal;  // the provider's "Denominación fiscal": "NA" national, "ET" import

  void AsignarNumero(const QString &texto) override;  // ETarsel 1107
  QString TipoImpuesto() const override { return ClaseFiscal; }

 protected:
  QString ProveedorFalla() const override { return Codigo; }
  QList<TPaso> PasosGrabacion() override;
  void LeerCuenta(plat::Table &maestro) override;
  void LimpiarClase(bool conCuenta) override;
  QString NumeroFila(int) override { return Numero; }
  bool NumeroListo() override;

 private:
  bool GrabarLibroFiscal();
};
