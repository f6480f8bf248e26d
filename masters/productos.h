#pragma once
// The product master ("TBINVENT" rows of "Tipo" "P") and the service master (the same table,
// "Tipo" "S"), with what hangs on a product: its serials in stock (TBSERIAL), its composite
// definition (TBPARTES) and its photo (TBINVFOTO).
//
// The object keeps the money rules every document relies on: for each of the four price
// levels and the retail unit ("empaque") a price, its margin over cost and its price with tax
// stay in step whichever of the three is typed; a price below cost is refused (message 1100)
// and leaves everything as it was. Nothing here includes a widget: the form hands in the
// serial window and the questions through the hooks below.
//
//   TMntInv p;  p.AbrirTablas();  p.Limpiar(true);
//   p.SetId("A1");                       // loads, or prepares a new product
//   p.AsignarCostoActual(10);
//   p.AsignarPrecioMaximo(15);           // margin 50, with tax 15 + tax
//   p.Registrar();                       // checks, saves all rows in one transaction
#include <QByteArray>
#include <QStringList>
#include <array>
#include <functional>

#include "core/base/tipos.h"
#include "masters/inventarioitem.h"
#include "masters/mantenimiento.h"

// A price with its tax, as the product keeps and shows it: the tax (`tasa` in percent) fixed to two
// decimals, then added.
double PrecioMasImpuesto(double precio, double tasa);
// A price after the product's discount (`descuento` in percent), fixed to two decimals.
double PrecioConDescuento(double precio, double descuento);

// The figures a product lookup shows beside its prices, in the product's currency: each price
// with tax, the discounted maximum price, and that with tax; each fixed to two decimals.
struct TPreciosDetalle {
  std::array<double, 5> ConImpuesto{};
  double ConDescuento = 0;
  double ConDescuentoEImpuesto = 0;
};
// precios: maximum, offer, wholesale, minimum and package price; impuesto and descuento in percent.
TPreciosDetalle CalcularPreciosDetalle(const std::array<double, 5> &precios, double impuesto, double descuento);

class TMntInv : public TMantenimiento {
  Q_OBJECT
 public:
  explicit TMntInv(QObject *owner = nullptr);
  ~TMntInv() override;
  static TDefinicionMaestro DefinicionInventario();
  // The product table and the serial, parts and photo tables.
  void AbrirTablas() override;

  // The five levels, in the order the arrays below keep them.
  enum Nivel { nvMaximo = 0, nvOferta, nvMayor, nvMinimo, nvEmpaque };

  // ---- the record ----
  bool Exento = false;
  bool Fraccionado = false;
  QString Referencia, Descripcion;
  QString Tipo = QStringLiteral("P");
  QString Categoria, Marca, Unidad, UnidadDetallado;
  QString Moneda;
  bool VenderAlDetal = false;
  double Impuesto = 0;  // percent
  double CostoActual = 0, CostoPromedio = 0, CostoAnterior = 0;
  // Price, margin (percent over cost, not stored) and price with tax (not stored) per level;
  // the retail level is over the retail unit's cost, CostoActual / CantidadDetallado.
  double Precio[5] = {0, 0, 0, 0, 0};
  double Utilidad[5] = {0, 0, 0, 0, 0};
  double PrecioImpuesto[5] = {0, 0, 0, 0, 0};
  double Cantidad = 0, Unidades = 0;
  double CantidadMinima = 0, CantidadMaxima = 0, CantidadDetallado = 0;
  double CantidadMesAnterior = 0, UnidadesMesAnterior = 0;
  QString ProveedorPrincipal, ProveedorSecundario;
  TDepositos Depositos;
  QStringList SerialesIniciales;
  bool Serial = false;
  bool CambiarDescripcion = false;
  bool DetallarPartes = false, MostrarPrecioPartes = false;
  // The photo: the picture file's bytes and its kind as stored ("TJPEGImage", "TBitmap",
  // "TGIFImage", "TIcon"); empty when the product has none.
  QByteArray Foto;
  QString TipoFoto;

  double PrecioMaximo() const { return Precio[nvMaximo]; }
  double PrecioOferta() const { return Precio[nvOferta]; }
  double PrecioMayor() const { return Precio[nvMayor]; }
  double PrecioMinimo() const { return Precio[nvMinimo]; }
  double PrecioEmpaque() const { return Precio[nvEmpaque]; }
  // The retail unit's cost (0 without a retail unit).
  double CostoDetallado() const;
  // The stock in retail units when the product has a retail unit, else in packages.
  double ExistenciaEnUnidades() const;

  // ---- the rules ----
  void SetCategoria(const QString &codigo) { Categoria = codigo; }
  void SetProveedor(const QString &codigo) { ProveedorPrincipal = codigo; }
  void SetProveedorSecundario(const QString &codigo) { ProveedorSecundario = codigo; }
  void SetMoneda(const QString &codigo) { Moneda = codigo; }
  void AsignarCostoActual(double x);
  void AsignarCostoPromedio(double x) { CostoPromedio = x < 0 ? 0 : x; }
  void AsignarCostoAnterior(double x) { CostoAnterior = x < 0 ? 0 : x; }
  // Price, margin and price-with-tax setters of one level. A price below cost that is not 0
  // raises 1100 and changes nothing.
  void AsignarPrecio(int nivel, double x);
  void AsignarUtilidad(int nivel, double m);
  void AsignarPrecioImpuesto(int nivel, double x);
  void AsignarPrecioMaximo(double x) { AsignarPrecio(nvMaximo, x); }
  void AsignarPrecioOferta(double x) { AsignarPrecio(nvOferta, x); }
  void AsignarPrecioMayor(double x) { AsignarPrecio(nvMayor, x); }
  void AsignarPrecioMinimo(double x) { AsignarPrecio(nvMinimo, x); }
  void AsignarPrecioEmpaque(double x) { AsignarPrecio(nvEmpaque, x); }
  virtual void AsignarCantidad(double x);
  void AsignarUnidades(double x) { Unidades = x; }
  void AsignarImpuesto(double x);
  void AsignarCantidadDetallado(double x);
  // p x Impuesto / 100, fixed to two decimals.
  double ImpuestoDe(double precio) const;
  // A cost typed in the window: on a new product the average and previous costs that still
  // equal the current one follow it.
  void CambiarCostoActual(double x);
  // A retail quantity typed in the window: a retail price still empty takes the highest
  // price divided by it.
  void CambiarCantidadDetallado(double x);
  // The automatic rounding of one level: to a multiple of 5 above the cost (the retail cost for
  // the retail level), on the price with tax when `conImpuesto`. A level without a price, or the
  // retail level without a retail unit, is left alone.
  void RedondearNivel(int nivel, bool conImpuesto);
  // The warehouses typed in their window; a new product's stock becomes their sums.
  void AsignarDepositos(const TDepositos &depositos);
  // Whether the product may be made a composite now: not while it is a part of one (1194) nor
  // while it has stock (1195).
  void VerificarPuedeSerCompuesto() const;
  void AsignarSerial(bool valor);
  void AsignarCostosYPrecios(double empaque, double minimo, double mayor, double oferta, double maximo,
                             double anterior, double promedio, double actual);

  // Whether TBPARTES defines this code as a composite / uses it as a part of one.
  bool EsCompuesto() const;
  bool EsParteDeCompuesto() const;
  // The sums over this composite's parts of quantity x cost and quantity x each price, set as
  // its costs and prices. False when the code has no parts.
  bool TomarCostosDePartes();

  // The serials of the opening stock: the serial window on SerialesIniciales for `cantidad`
  // (retail units); a new product's warehouses are then brought to the number of serials.
  // An existing product without stock raises 1198.
  void CapturarSerialesIniciales(double cantidad);
  // Brings a new product's warehouses to `n` units: more goes to warehouse 1, less is taken
  // from warehouse 5 down to 1.
  void AjustarDepositos(double n);

  // Copies another row's data of the same kind (not its stock, serials nor photo) and its
  // composite parts. False when the code is not in the table.
  bool ImportarDesde(const QString &codigo);

  QString NombreObligatorio() const override { return Descripcion; }
  // Required fields (2049), serials against the stock (1147), then the framework's rights,
  // save and last code.
  bool Registrar() override;
  bool BrowseInventario() { return BrowseMaestro(); }

  // Told when the photo could not be stored while the save itself stood; without it nobody
  // is told.
  std::function<void(const ETarsel &)> Avisar;
  // A product's photo is a picture for the screen, not an archive: a file larger than this is
  // refused (2493) before it is read, and a save never stores one.
  static constexpr qint64 kTamanoMaximoFoto = 8 * 1024 * 1024;
  static void VerificarTamanoFoto(qint64 bytes);
  // The picture kind stored for a picture file's bytes; empty for a kind the program does not
  // show.
  static QString ClaseFoto(const QByteArray &datos);

  // ---- what the window hands in ----
  // The serial window; true when it closed with OK.
  std::function<bool(TDatosSeriales &)> CapturarSeriales;
  // The composite-parts editor for this code; true when it closed with OK.
  std::function<bool(TMntInv &)> EditarCompuestos;
  // The question whether the composites using this product as a part take its new prices; without
  // it nobody is asked and they keep theirs.
  std::function<bool()> ConfirmarActualizarCompuestos;

  plat::Table *TablaSeriales() { return &seriales_; }

 protected:
  TMntInv(const TDefinicionMaestro &definicion, const QString &tipo, QObject *owner);
  void LimpiarCampos() override;
  void ObtenerDatos() override;
  void EscribirCampos(plat::Table &t) override;
  void DespuesDeGrabar(bool nuevo) override;
  void VerificarEliminable() override;
  void DespuesDeEliminarRegistro() override;
  // The text raised when an existing code is of the other kind.
  virtual void RechazarOtroTipo();

 private:
  void CargarSeriales();
  void GrabarSerialesIniciales(bool nuevo);
  void GrabarFoto();
  void ActualizarCompuestos();
  bool PartesDifieren();
  void RecalcularImpuestos();
  double CostoDe(int nivel) const;

  QString tipoPropio_;
  plat::Table seriales_, partes_, fotos_;
  QStringList serialesCargados_;
  bool actualizarCompuestos_ = false;
};

// The services: the same table and rules, "Tipo" "S", no stock.
class TMntSrv : public TMntInv {
  Q_OBJECT
 public:
  explicit TMntSrv(QObject *owner = nullptr);
  static TDefinicionMaestro DefinicionServicios();
  void AsignarCantidad(double) override {}
  bool BrowseServicios() {
    BrowseMaestro();
    return true;
  }

 protected:
  void RechazarOtroTipo() override;
};
