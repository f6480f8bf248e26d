#pragma once
// One line of a sales document (invoice, return, quote, delivery note, point of sale). On top of
// the document line it opens the price by the customer's price level and tax mode, refuses a
// price under the cost floor or of a level the user may not use, applies the product's discount
// and its "deliver X, charge Y" promotion, takes a manual discount, carries the commission data
// of the product's category and free-text detail lines, and rebuilds itself from a stored line.
//
// It always belongs to a TVentas, which it asks (TVentaDeLinea) for the customer's options and
// price level, the document type, the stock direction and the document warehouse; the document
// hands it its tables and its Interfaz. Refusals the person must hear
// go through the line's Interfaz (Avisar) before the line stops with EAbort.
#include <QChar>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/base/tipos.h"
#include "documents/partes_devueltas.h"
#include "masters/inventarioitem.h"

// What a sales line asks of its document (TVentas answers it).
class TVentaDeLinea {
 public:
  virtual TOpcionesClienteSet ClienteOpciones() const = 0;
  virtual int ClienteTipoPrecio() const = 0;
  virtual TTransacciones TipoVenta() const = 0;
  virtual TInventarioUpdate MovimientoVenta() const = 0;
  virtual int DepositoVenta() const = 0;
  virtual TItemsDocumento ItemsVenta() const = 0;
  // Lines loaded from a source of this type move no stock and no serials again.
  virtual bool SinMovimiento(const QString &tipo) const = 0;
  // A line changed: totals and commission are computed again when next read.
  virtual void LineaCambiada() = 0;
  // A return's: the units of its source's line of order `orden` that its earlier returns gave
  // back at that line's own price; nothing when they were not read.
  virtual std::optional<double> DevueltaAlPrecio(int orden) const {
    (void)orden;
    return std::nullopt;
  }
  // A return's: what its earlier returns' parts at prices typed again stored of that line.
  virtual TFigurasDevueltas TecleadoDe(int orden) const {
    (void)orden;
    return {};
  }

 protected:
  ~TVentaDeLinea() = default;
};

// OpcionesItem bits of the sales line.
enum : std::uint32_t {
  oiCambiarPrecio = 0x0008,
  oiMueveInventario = 0x0800,
  oiPromociones = 0x20000,
};

// ErroresItem bits the sales line adds.
enum : std::uint32_t {
  eiPrecioInvalido = 0x04,
  eiDescuentoNegativo = 0x08,
};

class TInventarioItemVenta : public TInventarioItem {
 public:
  TInventarioItemVenta(QObject *documento, TVentaDeLinea *venta);
  ~TInventarioItemVenta() override;

  void AsignarCantidad(double x) override;
  void AsignarPrecio(double x) override;
  double PorcImpuesto() override;
  bool Validar() override;
  bool CargarDeInventario() override;
  bool PrecioIncluyeImpuesto() override;
  double ImpuestoAparte() override { return PrecioIncluyeImpuesto() ? 0 : PorcImpuesto(); }
  TSerialesOrigen SerialesDeOrigen() override;
  TItemsDocumento ItemsDocumento() override;
  TInventarioUpdate MovimientoInventario() override;
  int ModoSeriales() override;
  void Limpiar() override;
  // The current row of a stored document's lines, as the source `LineaOrigen` already names.
  void CargarDeLinea(plat::Table &lineas) override;
  void Recalcular() override;
  double PrecioInicial() override;

  // The customer changed: the product again at the new customer's level and tax mode; the old
  // price stays when its level is the customer's or the customer keeps sale prices.
  virtual void RecargarProducto();
  // Rebuilds the line from the current row of TRIVTAS / TRTIVTAS (or a template's), `indice` the
  // source's slot in the document. False when the product could not be loaded (the person was
  // told); true also for a row already invoiced or returned in full, which loads nothing.
  bool CargarDeLinea(plat::Table &lineas, int indice);

  // A line loaded for a return gives back its stored line in parts: the stored line, and what
  // this return takes of each of its figures at the line's quantity now. None for any other line,
  // nor for a returned line whose price or discount was typed again.
  const TLineaDevuelta *LineaDevuelta() const { return lineaDevuelta_ ? &*lineaDevuelta_ : nullptr; }
  // The stored line a return loaded, kept when its price is typed again; none otherwise.
  const TLineaDevuelta *LineaDeOrigen() const { return lineaOrigen_ ? &*lineaOrigen_ : nullptr; }
  std::optional<TFigurasDevueltas> ParteDevuelta() const;
  // Whether its tax, net, base and fiscal tax are parts of the stored line's too (not when the
  // customer's class moved since the sale: they are worked out again then).
  bool ImpuestosDeOrigen() const { return lineaDevuelta_ && impuestosDeOrigen_; }
  // A returned line whose price or discount was typed again, its tax apart from its price and
  // its stored line's: what a part of the stored line of its units would take of each figure.
  // Its tax and fiscal tax, its rate on its own total, and its net and base, never pass theirs
  // (where its price holds the tax too: its net is its total less that tax, rounded alone):
  // rounded on its own each can land a cent above its share, and the parts after it, which take
  // theirs by the units back so far, would then give back more than the line booked. None for
  // any other line.
  std::optional<TFigurasDevueltas> TopeDeOrigen();

  double DescuentoLinea() const;
  double PorcDescuentoLinea() const;
  double PorcDescuentoCantidad() const;
  void AsignarDescuento(double monto);
  double CostoVenta() const;
  // The commission data of the product's category.
  QChar TipoComision = QChar();
  double ComisionMaximo = 0, ComisionOferta = 0, ComisionMayor = 0, ComisionMinimo = 0, ComisionUtilidad = 0;

  double CantidadPagada = 1;
  double CantidadEntregada = 1;
  double DescuentoProducto = 0;
  double PorcDescuentoProducto = 0;
  double DescuentoCantidad = 0;
  double DescuentoManual = 0;
  // The serials of the returned line (returns only).
  std::unique_ptr<TSerialesOrigen> SerialesOrigen;
  // The free-text detail lines, and whether they came from a stored document.
  std::unique_ptr<QStringList> LineasDetalle;
  bool DetallesCargados = false;
  // What the save found on the source line (its status, its returned quantity before this).
  QString StatusOrigen;
  double CantidadDevueltaOrigen = 0;

  plat::Table *TablaCategoria = nullptr;  // TBCATEGO
  plat::Table *TablaLineas = nullptr;     // TRLINEAS.DB

  TVentaDeLinea *Venta() const { return venta_; }

 private:
  // The cost floor of a typed price, in document currency; true when `precio` is below it.
  bool BajoElCosto(double precio);
  // Whether `p` is the stored price as the grid shows it (two decimals), typed with no more
  // decimals than that: the person typed the price the line already has.
  bool MismoQueElGuardado(double p) const;
  bool PermiteNivel(int nivel) const;
  [[noreturn]] void NivelNoAutorizado(int nivel) const;
  void Contar() const;
  void AvisarNumero(int numero, const QVariantList &argumentos = {}) const;
  void CargarSerialesDeLinea(plat::Table &lineas, double cantidadFila);
  bool AsignarCodigoDeFila(plat::Table &lineas, const QString &codigo, int depositoFila);
  void CargarSerialesDeDocumento(plat::Table &lineas, const QString &tipo, double cantidadFila);
  void CargarCostoDeFila(plat::Table &lineas, double cantidadFila, double detallado);
  // The discounts of a stored line of `cantidad` units (`devuelta` of them already returned)
  // saved at `total` after `descuento`.
  void RestaurarDescuentos(double cantidad, double total, double descuento, double devuelta);
  // The share of a loaded line's standing discount that `cantidad` of its units carry.
  double ParteDescuentoCargado(double cantidad) const;
  void CargarDetallesDeLinea(plat::Table &lineas);
  TVentaDeLinea *venta_;
  // A stored line's discount that stands as typed: the whole of it, over the stored quantity, of
  // which `devuelta` units had come back before. Nothing when `monto` is 0.
  struct DescuentoCargado {
    double monto = 0, cantidad = 0, devuelta = 0;
    // A return's: the units that came back at the line's own price (TLineaDevuelta::AlPrecio).
    std::optional<double> alPrecio;
  } descuentoCargado_;
  std::optional<TLineaDevuelta> lineaDevuelta_;
  bool impuestosDeOrigen_ = false;
  // The stored line a return loaded, its tax figures the customer's still; kept when its price or
  // discount is typed again.
  std::optional<TLineaDevuelta> lineaOrigen_;
};
