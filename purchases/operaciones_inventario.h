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
//   if (!op.Registrar()) ... op.FallaGrabacion ...   // what stopped the save, for the window
//
// A goods document: the save writes header (TROPINV), lines (TRIOPINV), line serials (TRSERIAL),
// the stock of each product and warehouse with its charge and discharge counts, and the serial
// stock (TBSERIAL) through the goods layer's steps, in one transaction: a failed save leaves
// nothing, draws no number and, having left nothing, is not logged. What differs from a sale or
// a purchase: each line goes its own way by the sign of its quantity, its header row is its own,
// and it counts charges and discharges instead of sales or purchases.
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "core/base/excepciones.h"
#include "documents/documento_mercancia.h"
#include "masters/inventarioitem.h"

class TOperacionesInventario;

// One line: no composites, no services; the quantity keeps its sign; the total is the current
// cost times the quantity, unrounded.
class TItemsOpInv : public TInventarioItem {
 public:
  explicit TItemsOpInv(TOperacionesInventario *documento);

  // A quantity that is not a finite number is refused (ETarsel 2535) and the line kept as it was.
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

class TOperacionesInventario : public TDocumentoMercancia {
  Q_OBJECT
 public:
  explicit TOperacionesInventario(QObject *owner = nullptr);
  ~TOperacionesInventario() override;

  TInterfazItem *Interfaz = nullptr;

  // Opens TBINVENT, TRSERIAL, TROPINV, TRIOPINV, TBCONTAD (and TBSERIAL) of `carpeta`; false at
  // the first that cannot be opened (the person was told). Reads the user's last operation.
  bool AbrirTablas(const QString &carpeta);

  QString Autorizado;
  QDateTime Fecha;
  bool VisualizarImpresion = false;

  TLineasDocumento<TItemsOpInv> Lineas;
  TItemsDocumento Items() const override;
  // A new line at the end, in the document's warehouse.
  TItemsOpInv &NuevaLinea();
  double Monto() const;
  int NumeroItems() const { return Lineas.size(); }

  // Empties the header and the lines for the next operation.
  void Limpiar();

  // Saves, prints and empties the document. False when the save failed (nothing written, the
  // lines kept for another try), with what stopped it in FallaGrabacion. Raises what is refused
  // before the save, with nothing written: a value the rows would not keep (ComprobarValores), a
  // line without a product (1167).
  bool Registrar() override;
  std::optional<ETarsel> FallaGrabacion;

  // Prints the saved operation; the windows plug the print container in here.
  std::function<void(const TImpresionOpInv &)> Impresora;

  TTransacciones TipoDocumento() const override { return OPI; }

 protected:
  QList<plat::Table *> TablasGrabacion() const override;
  bool AnotaFallas() const override { return false; }
  QList<TValorGrabado> ValoresGrabados() override;
  QList<TTextoGrabado> TextosGrabados() override;
  void Imprimir() override;
  TInterfazItem *InterfazDocumento() const override { return Interfaz; }

  // ---- The goods layer's save, where an operation differs.
  bool AsignarNumero() override;
  void EscribirEncabezado(plat::Table &encabezado) override;
  bool GrabarItems() override;
  // Loaded from no other document: no source to check or mark.
  bool VerificarCantidadesOrigen() override { return true; }
  bool ActualizarDocumentosOrigen() override { return true; }
  // Nothing is refused under the counter lock: the serial stock step takes the serials as the
  // save finds them, an entry already in stock left as it is and an exit already gone skipped.
  void ComprobarBajoBloqueo() override {}
  // The signed quantity of the line, in or out.
  void MoverExistencia(plat::Table &inventario, TInventarioItem &linea, const TMovimientoProducto &m) override;
  // One charge (a positive quantity) or one discharge (any other) with the line's total.
  void SumarEstadisticas(plat::Table &inventario, TInventarioItem &linea, const TMovimientoProducto &m) override;
  QStringList CamposMovimiento() const override;
  TInventarioUpdate MovimientoDeLinea(TInventarioItem &linea) override { return linea.MovimientoInventario(); }
  bool ConservaSerialEnExistencia() const override { return true; }
};
