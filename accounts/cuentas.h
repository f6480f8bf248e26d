#pragma once
// One operation on one customer or provider account: debit and credit notes, payments and
// returned cheques typed by the user, and the credit part of a sales or purchase document
// booked by that document. TCXC keeps customer accounts ("TRCXC"), TCXP provider accounts
// ("TRCXP").
//
// Interactive use (the operation window drives it):
//
//   auto *cxc = new TCXC(owner);
//   if (!cxc->Ejecutar()) { delete cxc; return; }     // opens its tables, clears, reads the copies
//   cxc->AsignarID("C001");                            // ETarsel 1030
//   cxc->AsignarTipoOperacion(PAG);                    // shows the next number of the counter
//   cxc->CargarDocumentosAbiertos();                   // the open documents, entries 1..n-1
//   cxc->AplicarCancelacion(1, 60);                    // amount cancelled now, tax and net parts
//   cxc->SumarCancelaciones();                         // net, tax and total from the entries
//   switch (cxc->Registrar()) { ... }                  // 0 saved, 2, 3 (1086), 4 (1085), 5 (1031)
//
// Embedded use (a sales or purchase document, inside its own save): hand over the open tables,
// set Incrustado, AsignarID, AsignarTipoOperacion, NumeroAsignado (or AsignarNumero / the typed
// receipt number), Emision, AsignarDiasVencimiento, Descripcion, AsignarMonto, AsignarImpuesto,
// Vendedor, for a return a one-entry list; then Grabar(), which answers true or false and
// nothing else: no window, no message, no print, no counter.
//
// A save is one database transaction (a savepoint of the caller's when embedded): it either
// writes every row of the operation or none.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "core/base/tipos.h"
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

// The credit part of a document split into net and tax by the document's own ratio of taxed to
// untaxed total. A document without an untaxed total carries no tax: all of it is net.
double NetoDeCredito(double credito, double totalOperacion, double totalSinImpuesto);

// Splits `monto` over the weights in whole cents, proportionally; the last weight greater than 0
// takes what is left, so the parts always add up to `monto` (rounded to cents).
QList<double> RepartirEnCentimos(double monto, const QList<double> &pesos);

class TCuentas : public QObject {
  Q_OBJECT
 public:
  explicit TCuentas(QObject *owner = nullptr);
  ~TCuentas() override;

  // ---- State the window and the embedding documents set directly.
  bool Incrustado = false;
  plat::Table *TablaContador = nullptr;     // "TBCONTAD"
  plat::Table *TablaMaestro = nullptr;      // "TBCLIENT" or "TBPROVEE"
  plat::Table *TablaMovimientos = nullptr;  // "TRCXC" or "TRCXP"
  plat::Table *TablaCaja = nullptr;         // "TRCAJDIA" (receivables)
  plat::Table *TablaLibros = nullptr;       // "TRLIBROS"
  plat::Table *TablaVendedores = nullptr;   // "TBVENDED", index "Nombre_"

  QString Codigo, Nombre, Numero, NIT, RIF, Direccion, Telefono, Fax;
  QString Descripcion, Vendedor, Notas;
  QDateTime Emision, Vence;
  double Neto = 0, Impuesto = 0, Total = 0;
  TTransacciones Operacion = NDB;
  int DiasVencimiento = 0;
  int DiasCredito = 0;
  double PorcRetencion = 0;          // "% Retención" x 0.01
  bool Contribuyente = false, Exento = false;
  bool AfectaLibro = false;
  TFormaPago FormaPago;
  // Entry 0 is an empty placeholder; entries 1..n-1 are the account's open documents.
  QList<TCuentasDebitos> Documentos;
  int Copias = 1;
  bool Ocupado = false;              // a print runs
  QString NumeroAsignado;            // the embedding document's own number (FCR, FCM)

  // ---- Seams. Printing plugs in here (the document binder); until then nothing is printed.
  std::function<void(const TImpresionCuenta &)> Impresora;
  // The account payment dialog; without it the payment is taken as cash for the whole total.
  std::function<bool(TCuentas &)> DialogoFormaPago;
  // Called between the steps of a save with the step's name (tests stop a save half-way).
  std::function<void(const char *paso)> PasoGrabacion;

  // ---- Operations.
  virtual void AsignarID(const QString &codigo) = 0;          // ETarsel 1030
  virtual void AsignarTipoOperacion(TTransacciones operacion) = 0;
  virtual void AsignarNumero(const QString &texto);
  void AsignarDiasVencimiento(int dias);                      // ETarsel 1108
  void AsignarFechaVencimiento(const QDateTime &fecha);       // ETarsel 1108
  virtual void AsignarMonto(double neto) = 0;
  void AsignarImpuesto(double impuesto);

  // The operations that lower the account's balance (they cancel documents).
  virtual bool TiposCredito(TTransacciones tipo) const = 0;
  // The account's open documents (balance > 0, not of a lowering type), kept in the list:
  // entries already listed keep their place and lose what was cancelled on them.
  void CargarDocumentosAbiertos();
  // Applies `monto` to entry `indice` (1..n-1): false, with the net part := the amount and no
  // tax part, when it is below 0 or above the entry's balance. A contributor's tax part is the
  // document's share of tax; a document whose total is 0 gives no tax part.
  bool AplicarCancelacion(int indice, double monto);
  // Net, tax and total from the entries with a net part; answers the cancelled numbers joined
  // by ",".
  QString SumarCancelaciones();
  void LiberarDocumentos();
  // The account's debits, credits and balance, summed from its movements (ETarsel 524 when they
  // cannot be read).
  virtual TSaldoCuenta CargarDocumentosPendientes() const = 0;
  // The window's three header texts: "Débitos  : " + debits, "Créditos : " + credits,
  // "Saldo    : " + balance; without figures each caption followed by 18 blanks.
  static QStringList TextosSaldos(const TSaldoCuenta *saldo);

  // Opens the tables it lacks (owned by the object), clears the operation keeping nothing and
  // reads the copies from "control.ini"; false when a table cannot be opened.
  bool Ejecutar();
  // Checks, asks for a payment's breakdown, saves: 0 saved, 2 payment not given, 3 data
  // missing (1086), 4 cancelled amounts differ from the total (1085), 5 save failed (1031).
  int Registrar();
  bool Grabar();
  virtual bool FaltanDatos() const = 0;
  virtual void Limpiar(bool conCuenta) = 0;
  // What a print of the current operation would be given (kind 1: the operation's document).
  virtual TImpresionCuenta DatosImpresion() const = 0;
  void Imprimir();

 protected:
  virtual QString ClaveCopias() const = 0;         // "Copias_CXC" / "Copias_CXP"
  virtual QString NombreMaestro() const = 0;
  virtual QString NombreMovimientos() const = 0;
  virtual QString IndiceCuenta() const = 0;        // "Cliente_Documento_Tipo_" ...
  virtual QString CampoCuenta() const = 0;         // "Cliente" / "Proveedor"
  virtual int TipoFalla() const = 0;               // failure-log kind
  virtual bool UsaCaja() const = 0;                // payments write cash-register rows
  // Refuses a cancelling operation without any amount before anything is written.
  virtual bool ExigeCancelaciones() const = 0;
  // The save's steps inside the transaction, in order; false stops the save.
  virtual bool PasosGrabacion() = 0;
  bool ActualizarEstadisticas();
  virtual QString CampoEstadistica(bool numero) const = 0;
  bool PedirFormaPago();
  void Paso(const char *nombre);
  // The payment breakdown of each entry with an amount, in cents, in list order.
  QList<TFormaPago> RepartirPago() const;
  // Entries 1..n-1 whose amount cancelled now is greater than 0.
  QList<int> EntradasConMonto() const;
  double SumaCancelada() const;
  bool AbrirTablas();
  // Leaves every table the save touched as the database has it after a rollback.
  void DescartarCambios();
  bool contadorEditado_ = false;
};

class TCXC : public TCuentas {
  Q_OBJECT
 public:
  explicit TCXC(QObject *owner = nullptr);

  int CampoContador = 0;         // the "TBCONTAD" field numbering the operation
  QString NumeroRecibo;          // an NCR/PAG number given from outside (sales return)
  QString PrimerImpreso, UltimoImpreso;

  void AsignarID(const QString &codigo) override;
  void AsignarTipoOperacion(TTransacciones operacion) override;
  void AsignarMonto(double neto) override;
  bool TiposCredito(TTransacciones tipo) const override { return tipo == NCR || tipo == PAG; }
  TSaldoCuenta CargarDocumentosPendientes() const override;
  bool FaltanDatos() const override;
  void Limpiar(bool conCuenta) override;
  TImpresionCuenta DatosImpresion() const override;
  QString TipoImpuesto() const;  // "CN", "EX" or "NC"

 protected:
  QString ClaveCopias() const override { return QStringLiteral("Copias_CXC"); }
  QString NombreMaestro() const override { return QStringLiteral("TBCLIENT"); }
  QString NombreMovimientos() const override { return QStringLiteral("TRCXC"); }
  QString IndiceCuenta() const override { return QStringLiteral("Cliente_Documento_Tipo_"); }
  QString CampoCuenta() const override { return QStringLiteral("Cliente"); }
  int TipoFalla() const override { return 1; }
  bool UsaCaja() const override { return true; }
  bool ExigeCancelaciones() const override { return false; }
  bool PasosGrabacion() override;
  QString CampoEstadistica(bool numero) const override;

 private:
  bool Numerar();
  bool GrabarMovimientos();
  void EscribirMovimiento(const QString &numero, double neto, double impuesto, double total,
                          const TCuentasDebitos *cancelado, const TFormaPago *pago);
  bool GrabarCajaDiaria();
  bool GrabarLibroFiscal();
  bool ActualizarSaldosCancelados();
  int primerRecibo_ = 0;
  bool reciboFijo_ = false;
};

class TCXP : public TCuentas {
  Q_OBJECT
 public:
  explicit TCXP(QObject *owner = nullptr);

  QString ClaseFiscal;  // the provider's "Denominación fiscal": "NA" national, "ET" import

  void AsignarID(const QString &codigo) override;
  void AsignarTipoOperacion(TTransacciones operacion) override;
  void AsignarNumero(const QString &texto) override;  // ETarsel 1107
  void AsignarMonto(double neto) override;
  bool TiposCredito(TTransacciones tipo) const override { return tipo == NDB || tipo == PAG; }
  TSaldoCuenta CargarDocumentosPendientes() const override;
  bool FaltanDatos() const override;
  void Limpiar(bool conCuenta) override;
  TImpresionCuenta DatosImpresion() const override;

 protected:
  QString ClaveCopias() const override { return QStringLiteral("Copias_CXP"); }
  QString NombreMaestro() const override { return QStringLiteral("TBPROVEE"); }
  QString NombreMovimientos() const override { return QStringLiteral("TRCXP"); }
  QString IndiceCuenta() const override { return QStringLiteral("Proveedor_Documento_Tipo_"); }
  QString CampoCuenta() const override { return QStringLiteral("Proveedor"); }
  int TipoFalla() const override { return 2; }
  bool UsaCaja() const override { return false; }
  bool ExigeCancelaciones() const override { return true; }
  bool PasosGrabacion() override;
  QString CampoEstadistica(bool numero) const override;

 private:
  bool GrabarMovimientos();
  void EscribirMovimiento(const QString &numero, int orden, double neto, double impuesto, double total,
                          const TCuentasDebitos *cancelado, const TFormaPago *pago);
  bool GrabarLibroFiscal();
  bool ActualizarSaldosCancelados();
};
