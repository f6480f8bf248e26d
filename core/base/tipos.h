#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>

// Types shared by every module. The enumerations whose names are stored in the tables keep
// their declared order: the ordinal is what modules pass around in memory, the name is what
// goes into the "Tipo documento", "Sub sistema" and fiscal-class columns.

// Document and transaction types.
enum TTransacciones : int {
  NDB, NCR, FMN, PAG, CHD, DCC, DCP, UKN, FCN, FCR, LCM, PAD, PVT, NET, DEV, OPI,
  FCM, DVC, ODC, NEC, PLT, PTO, DEB, CRD, DEP, CHQ, TRF, INI, FIN, ING, EGR
};

// The module that wrote a cash-register or account row.
enum TSubSistema : int { VTA, CMP, CXC, CXP, CAJ };

// A customer's fiscal class.
enum TDenominacion : int { CN, NC, EX, EP };

// State of a document object.
enum TEstadoTransaccion : int {
  etNuevo, etGrabando, etCerrando, etCargando, etRecalculandoCliente, etInactivo
};

// Stock effect of a document or of one of its lines.
enum TInventarioUpdate : int { iuCargar, iuDescargar, iuActualizar, iuNinguno };

enum TOpcionesCliente : int {
  ocContribuyente, ocNoContribuyente, ocExento, ocExportacion, ocCreditoPermitido,
  ocChequePermitido, ocAplicarRetencion, ocPedirDatosFiscales, oiAplicarDescuentos,
  ocMantienePrecioVenta
};

enum TOpcionesProveedor : int { opNacional, opExtranjero, opAplicarRetencion };

enum TOpcionesPlantilla : int { opPermiteReutilizar, opPermiteEditarCantidad, opPermiteEliminarItems };

// A set of enumeration values held as bits (bit n = ordinal n), in the width the tables and
// records use for it.
template <typename E, typename Bits>
class TConjunto {
 public:
  constexpr TConjunto() = default;
  constexpr TConjunto(std::initializer_list<E> valores) {
    for (E v : valores) Incluir(v);
  }
  static constexpr TConjunto DesdeBits(Bits bits) {
    TConjunto c;
    c.bits_ = bits;
    return c;
  }
  constexpr Bits ComoBits() const { return bits_; }
  constexpr bool Contiene(E v) const { return (bits_ >> static_cast<int>(v)) & 1u; }
  constexpr void Incluir(E v) { bits_ = static_cast<Bits>(bits_ | (Bits(1) << static_cast<int>(v))); }
  constexpr void Excluir(E v) { bits_ = static_cast<Bits>(bits_ & ~(Bits(1) << static_cast<int>(v))); }
  constexpr bool Vacio() const { return bits_ == 0; }
  friend constexpr bool operator==(TConjunto a, TConjunto b) { return a.bits_ == b.bits_; }

 private:
  Bits bits_ = 0;
};

using TOpcionesClienteSet = TConjunto<TOpcionesCliente, std::uint16_t>;
using TSetOpcionesProveedor = TConjunto<TOpcionesProveedor, std::uint8_t>;
using TSetOpcionesPlantilla = TConjunto<TOpcionesPlantilla, std::uint8_t>;

// The parsed command line.
struct TParametrosExternos {
  std::int32_t Cantidad = 0;        // recognised words, "NORUN"/"NR" not counted
  std::int32_t Modo = 0;            // 0 none, 1 create all tables, 2 create the transaction tables
  bool Actualizar = false;          // "ACTUALIZAR" given
  QString ArchivoInstrucciones;     // file of upgrade instructions
  bool PuntoDeVenta = false;        // "PUNTODEVENTA"/"PV" given
  bool NoEjecutar = false;          // "NORUN"/"NR" given
};

// A document's payment breakdown, exchanged with the payment dialogs.
struct TFormaPago {
  double Efectivo = 0;              // cash received, less the change where the dialog shows change
  double Cheque = 0;
  double Tarjeta = 0;
  QString NumeroCheque;
  QString NumeroTarjeta;
  QString TipoTarjeta;              // "VISA", "MASTER", "AMEX", "DINNERS"
  double Credito = 0;               // amount left on credit
  double Reservado = 0;
  std::int32_t DiasCredito = 0;     // due date minus emission date, in days
  double Retencion = 0;             // tax retention withheld by the customer
  std::int32_t Reservado2 = 0;
  QString DocumentoDevuelto;        // number of the document that a return refers to
  double DescuentoProntoPago = 0;   // discount for early payment (account payments)
  double Cambio = 0;                // change given back
};

// The totals of a document in its first layout (the full one of sales and purchases).
struct TDesgloseFormato1 {
  double DescuentoProductos;        // "Descuento en Productos"
  double TotalItems;                // "Total Bruto"
  double Descuento;                 // "Descuento"
  double Flete;                     // "Flete"
  double TotalNeto;                 // "Sub Total"
  double MontoSinCreditoFiscal;     // part of the total without tax credit (purchases)
  double Impuesto;                  // "Impuesto"
  double Reservado;                 // the tax rate in percent (at full precision: it is applied to money)
  double TotalOperacion;            // "Total a pagar"
};

// The totals of a document in its second, short layout.
struct TDesgloseFormato2 {
  double TotalNeto;
  double Impuesto;
  double TotalOperacion;
  std::uint8_t Indicador;
};

// A document's totals exchanged with its registration dialogs. Both layouts share the same
// storage after the head, as they always have; `Formato` says which one is meant.
struct TDesgloseOperacion {
  QDateTime Emision;
  QString Nota;
  std::uint8_t Formato = 0;         // 1 or 2
  // The document's own totals (layout 1) under another document discount and freight, worked
  // out from its lines as it will store them; empty where the document offers none. A dialog
  // that lets the user change the discount or the freight asks it, so that the total it shows
  // is the one the document stores, prints and books.
  std::function<TDesgloseFormato1(double descuento, double flete)> Totales;
  // The person typed the document discount, the freight, in the dialog (even to what it proposed).
  bool DescuentoTecleado = false, FleteTecleado = false;
  union {
    TDesgloseFormato1 F1;
    TDesgloseFormato2 F2;
    double Espacio[16];             // further room, unused by the core
  };
  TDesgloseOperacion() : Espacio{} {}
};

// One product's figures per warehouse (index 0 = warehouse 1).
struct TDepositos {
  double Cantidad[5] = {0, 0, 0, 0, 0};
  double Unidades[5] = {0, 0, 0, 0, 0};   // retail units
  QString Ubicacion[5];
};

// One open receivable or payable document offered for payment in an account operation.
class TCuentasDebitos {
 public:
  QString NumeroDocumento;
  TTransacciones TipoDocumento = NDB;
  QString Descripcion;              // the document's "Concepto"
  double MontoTotal = 0;            // its "Monto total"
  double Impuesto = 0;              // its "Impuesto"
  double Saldo = 0;                 // its "Saldo"
  double MontoAplicado = 0;         // amount applied now
  double ImpuestoAplicado = 0;      // tax part of the applied amount
  double MontoSinImpuesto = 0;      // its part without tax
  QString NumeroRegistro;           // number under which the save recorded this entry
  std::int32_t Dato1 = 0;
  std::int32_t Dato2 = 0;
};

// The free-text detail lines of a sales line.
class TDefDetalles {
 public:
  std::int32_t Indicadores = 0;     // flag word of the sales line
  std::int32_t Dato = 0;
};

// Name <-> value. The name of a value is its identifier; the value of a name is found without
// regard to case; -1 for an unknown or empty name, and an empty name for a value out of range.
QString NombreTransaccion(int valor);
int ValorTransaccion(const QString &nombre);
QString NombreSubSistema(int valor);
int ValorSubSistema(const QString &nombre);
QString NombreDenominacion(int valor);
int ValorDenominacion(const QString &nombre);

// The declared names, in order.
const QStringList &NombresTransacciones();
const QStringList &NombresSubSistemas();
const QStringList &NombresDenominaciones();

// Clears the payment amounts and texts; the returned document, the prompt-payment discount
// and the change are kept.
void LimpiarFormaPago(TFormaPago &forma);

// Emission := now, note := empty, and the totals of the given layout zeroed (another layout
// number leaves the totals). The caller sets `Formato` itself.
void InicializarDesglose(TDesgloseOperacion &desglose, int formato);
