#pragma once
// An inventory operation: a reason, who authorised it, a date and notes, and lines that each
// bring units of a product into one warehouse (positive quantity) or take them out (negative),
// with the serials of serialised products. Breakage, theft, samples and wrong counts are put
// right here.
//
//   TOperacionesInventario op(owner);
//   op.Interfaz = &windowSide;               // warehouse chooser, serials, notices of the lines
//   if (!op.AbrirTablas(carpeta)) ...
//   op.Descripcion = "Rotura"; op.Autorizado = "Gerencia";
//   TItemsOpInv &l = op.NuevaLinea(); l.AsignarCodigo("P1"); l.AsignarCantidad(-2);
//   if (!op.Registrar()) ...                  // "Error al intentar guardar la transacción"
//
// The save writes header (TROPINV), lines (TRIOPINV), line serials (TRSERIAL), the stock of each
// product and warehouse with its charge and discharge counts, and the serial stock (TBSERIAL) in
// one transaction: a failed save leaves nothing and draws no number.
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "documents/documento.h"
#include "masters/inventarioitem.h"

class TOperacionesInventario;

// One line: no composites, no services; the quantity keeps its sign; the total is the current
// cost times the quantity, unrounded.
class TItemsOpInv : public TInventarioItem {
 public:
  explicit TItemsOpInv(TOperacionesInventario *documento);

  void AsignarCantidad(double x) override;
  double CostoTotal() override;
  bool Validar() override;
  bool CargarDeInventario() override;
  TItemsDocumento ItemsDocumento() override;
  TInventarioUpdate MovimientoInventario() override;
  int ModoSeriales() override;
  void Limpiar() override;
  void CargarDeLinea(plat::Table &lineas) override;
  void Recalcular() override;
  double PrecioInicial() override { return 0; }

 private:
  TOperacionesInventario *operacion_;
};

// What the printer seam is given after a save.
struct TImpresionOpInv {
  int TipoImpresion = 100;
  int IdFormato = 4535;
  QString Documento;
  QString Titulo;
  int Copias = 1;
  bool Preliminar = false;
};

class TOperacionesInventario : public TDocumento {
  Q_OBJECT
 public:
  explicit TOperacionesInventario(QObject *owner = nullptr);
  ~TOperacionesInventario() override;

  TInterfazItem *Interfaz = nullptr;

  // Opens TBINVENT, TRSERIAL, TROPINV, TRIOPINV, TBCONTAD (and TBSERIAL) of `carpeta`; false at
  // the first that cannot be opened (the person was told).
  bool AbrirTablas(const QString &carpeta);
  plat::Table *TablaInventario = nullptr, *TablaOpInventario = nullptr, *TablaItemOpInventario = nullptr,
              *TablaSeriales = nullptr, *TablaTransaSeriales = nullptr;

  QString Autorizado;
  QDateTime Fecha, Hora;
  bool VisualizarImpresion = false;
  QString UltimoDocumento;

  // The document's warehouse; a change moves the lines that had the old one.
  int Deposito() const { return deposito_; }
  void AsignarDeposito(int deposito);

  TLineasDocumento<TItemsOpInv> Lineas;
  TItemsDocumento Items() const;
  // A new line at the end, in the document's warehouse.
  TItemsOpInv &NuevaLinea();
  double Monto() const;
  int NumeroItems() const { return Lineas.size(); }

  // Empties the header and the lines for the next operation.
  void Limpiar();

  // Saves, prints and empties the document; false when the save failed (nothing written).
  // Raises what ComprobarValores refuses (nothing written either).
  bool Registrar();

  // Prints the saved operation; the windows plug the print container in here.
  std::function<void(const TImpresionOpInv &)> Impresora;

  TTransacciones TipoDocumento() const override { return OPI; }

 protected:
  QList<TPaso> PasosGrabacion() override;
  plat::Table *TablaPrincipal() const override { return TablaOpInventario; }
  QList<plat::Table *> TablasGrabacion() const override;
  bool AnotaFallas() const override { return false; }
  QList<TValorGrabado> ValoresGrabados() override;
  QList<TTextoGrabado> TextosGrabados() override;
  void Imprimir() override;

 private:
  bool GrabarEncabezado();
  bool GrabarLineas();
  bool GrabarSeriales();
  bool ActualizarInventario();
  bool ActualizarSerialesInventario();
  QString ArchivoControl() const;
  int deposito_ = 1;
  std::vector<std::unique_ptr<plat::Table>> propias_;
};
