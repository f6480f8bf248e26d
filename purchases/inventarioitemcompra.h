#pragma once
// One line of a purchase document (invoice, return, order, delivery note): the product bought,
// its quantity and warehouse, its unit cost in the document's currency (the base line's price)
// and the four sale prices the purchase stores anew in the product, kept in the product's own
// currency. A changed cost may open the price adjustment (TCambioCosto), which the document
// shows through its windows.
//
// It always belongs to a TCompras, which it asks (TCompraDeLinea) for the document type, the
// stock direction, the warehouse, the provider and the other lines.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/base/tipos.h"
#include "documents/partes_devueltas.h"
#include "masters/inventarioitem.h"
#include "purchases/cambio_costo.h"

// What a purchase line asks of its document (TCompras answers it).
class TCompraDeLinea {
 public:
  virtual TTransacciones TipoCompra() const = 0;
  virtual TInventarioUpdate MovimientoCompra() const = 0;
  virtual int DepositoCompra() const = 0;
  virtual QString ProveedorCompra() const = 0;
  virtual TItemsDocumento ItemsCompra() const = 0;
  // Lines loaded from a source of this type move no stock and no serials again.
  virtual bool SinMovimientoCompra(const QString &tipo) const = 0;
  virtual void LineaCompraCambiada() = 0;
  // The price adjustment in front of the person; true when it was accepted.
  virtual bool MostrarCambioCosto(TCambioCosto &ajuste) = 0;

 protected:
  ~TCompraDeLinea() = default;
};

// OpcionesItem bits of the purchase line.
enum : std::uint32_t {
  oiCambiarCosto = 0x0008,
  oiMueveInventarioCompra = 0x0800,
  oiAjustarPrecios = 0x100000,
};

class TInventarioItemCompra : public TInventarioItem {
 public:
  TInventarioItemCompra(QObject *documento, TCompraDeLinea *compra);
  ~TInventarioItemCompra() override;

  void AsignarCantidad(double x) override;
  void AsignarPrecio(double x) override;
  bool Validar() override;
  bool CargarDeInventario() override;
  double BaseImponible() override;
  TSerialesOrigen SerialesDeOrigen() override;
  TItemsDocumento ItemsDocumento() override;
  TInventarioUpdate MovimientoInventario() override;
  int ModoSeriales() override;
  QString ProveedorOrigen() override;
  void Limpiar() override;
  void CargarDeLinea(plat::Table &lineas) override { CargarDeLineaCompra(lineas); }
  void Recalcular() override;
  double PrecioInicial() override;

  // Rebuilds the line from the current row of TRICMPS / TRTICMPS. False when its product no
  // longer loads (the person was told with 1167); true also for a row already invoiced or
  // returned in full, which loads nothing.
  bool CargarDeLineaCompra(plat::Table &lineas);
  // The price adjustment; true when nothing needed it or it was accepted.
  bool AjustarPrecios();

  // The four new sale prices in the document's currency (kept in the product's).
  double PrecioMaximoNuevo() const { return nuevos_[0] * FactorCambio; }
  double PrecioOfertaNuevo() const { return nuevos_[1] * FactorCambio; }
  double PrecioMayorNuevo() const { return nuevos_[2] * FactorCambio; }
  double PrecioMinimoNuevo() const { return nuevos_[3] * FactorCambio; }
  double PrecioNuevo(int i) const { return nuevos_.at(static_cast<size_t>(i)) * FactorCambio; }
  void AsignarPrecioNuevo(int i, double precioDocumento);
  // In the product's currency, as the product stores them.
  double PrecioNuevoProducto(int i) const { return nuevos_.at(static_cast<size_t>(i)); }

  QString ProveedorDeOrigen;
  double CostoPromedioAnterior = 0;
  double CostoAnteriorPrevio = 0;
  double ExistenciaAnterior = 0;
  bool AjustandoPrecios = false;
  std::unique_ptr<QStringList> SerialesOrigen;  // returns only: the returned line's serials
  // What the save found on the source line.
  QString StatusOrigen;
  double CantidadDevueltaOrigen = 0;

  TCompraDeLinea *Compra() const { return compra_; }

  // A line loaded for a return gives back its stored line in parts: the stored line, and what
  // this return takes of each of its figures at the line's quantity now. None for any other line.
  const TLineaDevuelta *LineaDevuelta() const { return lineaDevuelta_ ? &*lineaDevuelta_ : nullptr; }
  std::optional<TFigurasDevueltas> ParteDevuelta() const;

 private:
  std::optional<TLineaDevuelta> lineaDevuelta_;
  void CargarSerialesDeLinea(plat::Table &lineas);
  std::array<double, 4> nuevos_{};
  TCompraDeLinea *compra_;
};
