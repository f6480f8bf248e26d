#pragma once
// One line of a document that moves stock (or could): a product or service, its quantity,
// warehouse, unit price in the document's currency, total, tax and serials. The sales,
// purchase, inventory-operation and template lines derive from TInventarioItem.
//
// No window is opened from here: whatever needs the person at the keyboard (the warehouse
// chooser, the exchange-factor warning, the serial windows, the product lookup, the beeps) is
// asked of the line's `Interfaz`, which the document hands over together with the tables
// (TInterfazItemVentanas in masters/inventarioitem_ventanas.h is the one with windows).
// Messages go through the message-box seam (core/mensajes.h).
//
// A derived line:
//   class TMiLinea : public TInventarioItem {
//    public:
//     explicit TMiLinea(TMiDocumento *doc) : TInventarioItem(doc) {
//       TablaInventario = doc->Inventario; TablaMoneda = doc->Monedas; ...; Interfaz = doc->Interfaz;
//       PermiteCompuestos = false;          // when the document takes none
//       Limpiar();                          // a base constructor cannot reach the override:
//     }                                     // every derived constructor calls its own Limpiar
//     void Limpiar() override { TInventarioItem::Limpiar(); ... own fields ...; }
//     TInventarioUpdate MovimientoInventario() override { ... }
//     int ModoSeriales() override { ... }
//     double PrecioInicial() override { ... }
//     void CargarDeLinea(plat::Table &lineas) override { ... }
//   };
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/base/excepciones.h"
#include "core/base/tipos.h"
#include "platform/data/data.h"

class TInventarioItem;

// OpcionesItem bits the base sets or reads. The others set at construction (0x0008, 0x0010,
// 0x0020, 0x0040, 0x0100, 0x0200, 0x0800) and 0x20000, 0x40000, 0x100000 belong to the
// document lines.
enum : std::uint32_t {
  oiCambiarCodigo = 0x0001,
  oiCambiarCantidad = 0x0002,
  oiLimitarCantidad = 0x0004,
  oiExento = 0x0080,
  oiVerificarFactorCambio = 0x0400,
  oiFraccionado = 0x1000,
  oiSerializado = 0x2000,
  oiVerificarExistencia = 0x4000,
  oiCargando = 0x80000,
};
constexpr std::uint32_t OpcionesItemIniciales = 0x4F7B;

// A line keeps its quantity with two decimals, so the largest it keeps within the bound of the
// saves (kCantidadMaxima, 999999999.999) is 999999999.99.
inline constexpr double kCantidadMaximaLinea = 999999999.99;

// ErroresItem bits set by Validar (the sales line adds 0x04 and 0x08).
enum : std::uint32_t {
  eiSinProducto = 0x01,
  eiPrecioMenorCosto = 0x02,
  eiSerialesIncompletos = 0x10,
  eiCantidadInvalida = 0x40,
  eiTotalInvalido = 0x80,
};

// Bits of ModoSeriales, and the modes in use (41 = 0x29, 42 = 0x2A, 49 = 0x31).
enum : int {
  msNoRepetido = 0x01,       // not held by another line of the document for the same product
  msBalance = 0x02,          // balance across the lines by stock direction
  msDeOrigen = 0x04,         // one of SerialesDeOrigen
  msContraExistencia = 0x08, // TBSERIAL: absent to bring stock in, present otherwise
  msDocumentoOrigen = 0x10,  // in TRSERIAL / TRSERPARTES for the source document's line
  msBuscar = 0x20,           // the serial cell has a lookup button (F12)
};

// An invalid line, named by its grid row; the sales and purchase forms move the cursor there.
class EItemInvalid : public ETarsel {
 public:
  EItemInvalid(QString texto, int numero, int fila) : ETarsel(std::move(texto), numero), Fila(fila) {}
  int Fila;
};

// One serialised part of a composite line: "Linea", "Id producto", "Descripción" and
// "Cantidad" of its TBPARTES row joined by tabs, and the part's serials.
struct TParteSeriales {
  QString Texto;
  QStringList Seriales;
  QString Linea() const { return Campo(0); }
  QString CodigoParte() const { return Campo(1); }
  QString DescripcionParte() const { return Campo(2); }
  double CantidadParte() const { return Campo(3).toDouble(); }
  QString Campo(int i) const { return Texto.section(QLatin1Char('\t'), i, i); }
};

// A serial a line may take (a return: those of the returned line), with the serials that
// may come attached to it.
struct TSerialOrigen {
  QString Serial;
  QStringList Seriales;
};
using TSerialesOrigen = QList<TSerialOrigen>;

// The document's lines, the first at 0 (a grid's title row is the window's, never a line); an
// entry may be empty while its row has no line yet.
using TItemsDocumento = QList<TInventarioItem *>;

// What the serial window is given (its inputs; the calling order is in masters/seriales.h).
struct TDatosSeriales {
  QStringList *Seriales = nullptr;  // borrowed; filled back on OK
  int ModoSeriales = 0;
  QString CodigoProducto;
  plat::Table *TablaSeriales = nullptr;
  plat::Table *TablaTransaSeriales = nullptr;
  plat::Table *TablaTransaSerialesPartes = nullptr;
  TItemsDocumento ItemsDocumento;
  TSerialesOrigen SerialesDeOrigen;
  TInventarioItem *Item = nullptr;  // none for the opening stock of a product
  QString DocumentoOrigen;
  QString TipoDocumentoOrigen;
  QString ProveedorOrigen;
  int OrdenOrigen = 0;
  QString LineaParte;  // the part's "Linea" for one part of a composite
  bool CantidadLibre = false;
  double CantidadRequerida = 0;  // only its absolute value counts
  QString Titulo;                // the window's caption
  QString DescripcionProducto;   // the product's label when there is no line (opening stock)
};

enum class TSonidoItem { Exclamacion, Informacion };

// What a line asks of the person in front of it.
// Keeps a line's loading bit (oiCargando) set for a scope: while a product or a stored row is
// being loaded, the line's setters take values without their checks.
class TMarcaCargando {
 public:
  explicit TMarcaCargando(std::uint32_t &opciones) : o_(opciones), antes_(opciones & oiCargando) { o_ |= oiCargando; }
  ~TMarcaCargando() {
    if (!antes_) o_ &= ~static_cast<std::uint32_t>(oiCargando);
  }
  TMarcaCargando(const TMarcaCargando &) = delete;
  TMarcaCargando &operator=(const TMarcaCargando &) = delete;

 private:
  std::uint32_t &o_;
  std::uint32_t antes_;
};

class TInterfazItem {
 public:
  virtual ~TInterfazItem() = default;
  virtual void Sonido(TSonidoItem sonido) = 0;
  // The currency table stands on the product's currency; false when a new factor was accepted.
  virtual bool VerificarFactorCambio(plat::Table *moneda) = 0;
  // The five warehouses with their availability (index 0 the total), `actual` preselected.
  // True with `elegido` when the user chose one.
  virtual bool SeleccionarDeposito(const std::array<double, 6> &existencias, int actual, int &elegido) = 0;
  // The serial window on `datos`; true when it closed with OK (the list then holds its serials).
  virtual bool CapturarSeriales(TDatosSeriales &datos) = 0;
  // The window of the serialised parts of a composite line; true when it closed with OK.
  virtual bool CapturarSerialesCompuesto(TInventarioItem &item) = 0;
  // The product lookup on `inventario` (by reference without a detail pane when
  // `porReferencia`); true with the chosen code when a row was chosen.
  virtual bool BuscarProducto(plat::Table *inventario, const QString &codigo, const QString &texto,
                              bool porReferencia, QString &elegido) = 0;
  // A refusal or notice the line tells the person while it goes on, or stops without raising
  // (a refused code leaves the line as it was).
  virtual void Avisar(const ETarsel &aviso) = 0;
};

class TInventarioItem {
 public:
  // Sets the fixed defaults and runs the base Limpiar; derived constructors run their own.
  explicit TInventarioItem(QObject *documento);
  virtual ~TInventarioItem();
  TInventarioItem(const TInventarioItem &) = delete;
  TInventarioItem &operator=(const TInventarioItem &) = delete;

  // ---- Overridable operations, in their fixed order --------------------------------------
  // Refusals nobody is told of raise EAbort; errors raise ETarsel (its number is the help number).
  virtual void AsignarCodigo(const QString &codigo);
  virtual void AsignarDescripcion(const QString &texto);
  virtual void AsignarCantidad(double x);
  virtual void AsignarPrecio(double x);
  virtual void AsignarDeposito(int n);
  virtual double CostoTotal();
  virtual double PorcImpuesto();
  virtual bool Validar();
  virtual bool CargarDeInventario();
  virtual bool PrecioIncluyeImpuesto();
  virtual double BaseImponible();
  virtual double MontoImpuesto();
  virtual TSerialesOrigen SerialesDeOrigen();
  virtual TItemsDocumento ItemsDocumento();
  virtual TInventarioUpdate MovimientoInventario() = 0;
  virtual int ModoSeriales() = 0;
  virtual QString ProveedorOrigen();
  virtual QString UnidadDeVenta();
  virtual void Limpiar();
  // Rebuilds the line from the current row of a stored document's lines.
  virtual void CargarDeLinea(plat::Table &lineas) = 0;
  virtual void Recalcular();
  // The starting unit price of a freshly loaded product, in the document's currency.
  virtual double PrecioInicial() = 0;

  // ---- Other operations ---------------------------------------------------------------------
  static double AgregarPorcentaje(long double base, long double porcentaje);
  static void CalcularPorcentaje(double &resultado, long double base, long double porcentaje);
  double PrecioMaximoDocumento();
  double PrecioOfertaDocumento();
  double PrecioMayorDocumento();
  double PrecioMinimoDocumento();
  double PrecioEmpaqueDocumento();
  QChar NivelDePrecio(double precio);
  double TotalSinImpuesto();
  // What the customer pays for the line: its total and the tax the sale adds (none when the
  // price already holds it).
  double TotalConImpuesto() const;
  double Existencia(int i) const;
  QString UbicacionActual() const;
  void SeleccionarDeposito();
  void CambiarUnidadDeVenta();
  bool BuscarProducto(const QString &codigo, const QString &texto);
  bool BuscarPorReferencia();
  bool CapturarSeriales(bool forzar);
  bool CapturarSerialesParte(const QString &linea);
  bool SerialesCompletos();
  // The serials a composite's part needs: part quantity x Cantidad, truncated.
  int SerialesRequeridosParte(const TParteSeriales &parte) const;

  // ---- Fields -------------------------------------------------------------------------------
  QObject *Documento = nullptr;
  QChar Tipo = QLatin1Char('P');
  QString Codigo;
  QString Categoria;
  QString Referencia;
  int Deposito = 1;
  QString Descripcion;
  bool CambiarDescripcion = false;
  QString Moneda;
  bool MonedaPrincipal = true;
  QString Marca;
  QString Unidad;
  QString UnidadDetallado;
  bool VenderAlDetal = false;
  double Cantidad = 1;
  double CantidadLimite = 0;
  double Precio = 0;
  // A returned line: the price its source line was charged at, as the return shows it. A price
  // above it would give back more than the line was paid. None on any other line.
  std::optional<double> PrecioOrigen;
  // ETarsel 2533 naming `precio` and the source line's price when `precio` is above it.
  void ComprobarPrecioOrigen(double precio) const;
  QChar NivelPrecio = QLatin1Char('0');
  double Total = 0;
  double FactorCambio = 1;
  std::uint32_t OpcionesItem = OpcionesItemIniciales;
  std::uint32_t ErroresItem = 0;
  QString MensajeError;
  int NumeroError = 0;  // the message number of MensajeError
  bool PermiteServicios = true;
  double CostoActual = 0;
  double CostoPromedio = 0;
  double PrecioMaximo = 0, PrecioOferta = 0, PrecioMayor = 0, PrecioMinimo = 0;
  double PrecioEmpaque = 0;
  std::array<double, 6> Existencias{};   // 0 the total, 1 to 5 the warehouses
  std::array<double, 6> UnidadesSueltas{};  // loose retail units beside them, the same way
  std::array<QString, 5> Ubicaciones;    // warehouse n is Ubicaciones[n - 1]
  double CantidadMinima = 0, CantidadMaxima = 0;
  double CantidadDetallado = 0;
  double CantidadMinimaServicio = 0;
  double ImpuestoLinea = 0;
  double Impuesto = 0;
  double FactorDocumento = 1;
  std::unique_ptr<QStringList> Seriales;                   // only while the line needs serials
  std::unique_ptr<QList<TParteSeriales>> PartesSeriales;   // a composite's serialised parts
  bool Compuesto = false;
  bool DetallarPartes = false;
  bool MostrarPrecioPartes = false;
  bool TieneUnidadDetallado = false;
  bool VentaAlDetal = false;
  double PrecioUnidadNormal = 0, PrecioUnidadDetallado = 0;
  int LineaOrigen = -1;
  QString DocumentoOrigen;
  QString TipoDocumentoOrigen;
  int OrdenOrigen = 0;
  bool CargadoDeDocumento = false;
  bool PermiteCompuestos = true;
  std::array<double, 4> DatosGrabacionCompra{};

  // Borrowed from the document, which opens and closes them.
  plat::Table *TablaInventario = nullptr;     // TBINVENT
  plat::Table *TablaMoneda = nullptr;         // TBMONEDA
  plat::Table *TablaSeriales = nullptr;       // TBSERIAL (the line opens its own when none)
  plat::Table *TablaTransaSeriales = nullptr; // TRSERIAL
  plat::Table *TablaTransaSerialesPartes = nullptr;  // TRSERPARTES
  plat::Table *TablaPartes = nullptr;         // TBPARTES
  plat::Table *TablaTransaPartes = nullptr;   // TRIVPART (sales lines only)
  // The person in front of the line; none: nobody is asked (no chooser, no serials taken).
  TInterfazItem *Interfaz = nullptr;

 protected:
  bool Opcion(std::uint32_t bit) const { return (OpcionesItem & bit) != 0; }
  void FijarOpcion(std::uint32_t bit, bool activa);
  // The quantity the line keeps for `valor` (what `tecleada`, the quantity as typed, became):
  // valor rounded to two decimals. With oiLimitarCantidad set, a valor that rounded exceeds
  // CantidadLimite is brought to it while the line loads (oiCargando), and otherwise raises
  // ETarsel 2536 quoting the quantity as typed and the bound. What is not a number raises
  // ETarsel 2535; what would exceed kCantidadMaximaLinea once rounded raises 2536 quoting the
  // quantity as typed, never the rounded one nobody typed.
  double CantidadQueGuarda(double valor, double tecleada);
  // A line whose price times quantity, with the tax that goes beside it, would pass the largest
  // amount a document keeps is refused when the price or the quantity is typed (ETarsel 2533
  // quoting that amount), not at the save.
  void ComprobarImporteLinea(double precio, double cantidad);
  // The tax percent the line adds beside its amount (0 when its price holds the tax, or when the
  // document keeps no tax of its lines).
  virtual double ImpuestoAparte() { return 0; }

 private:
  TDatosSeriales PrepararSeriales(QStringList *lista);
  bool AbrirTablaSeriales();
  double CostoUnitario() const;
  double PrecioDocumento(double precio);
  bool CargarDisponibilidadCompuesto(bool &respuesta);
  void CargarPartesSeriales();
  void Avisar(int numero, const QVariantList &argumentos = {}) const;
  template <typename F>
  bool TomarCodigoElegido(F asignar);
  std::unique_ptr<plat::Table> serialesPropia_;
};

// The one-character flags of the tables: true when the text starts with "T", "t", "Y" or "y".
bool LeerBandera(const QString &valor);
