#pragma once
// The sales quote (PVT) and what it shares with the sales delivery note (NET): both are open
// sales documents kept in "TRTVTAS"/"TRTIVTAS" with status "P" until an invoice or a sale uses
// them up ("F"), saved as pending ("T", "*" + DTT) and reopened by their own load.
//
//   TPresupuestoVenta p(owner);
//   p.Interfaz = &windowSide;
//   p.ElegirDocumento = [](TVentaAbierta &, QString &numero, TTransacciones &tipo) {...};
//   p.DialogoFormaPago = [](TFormaPagoVenta &f) { ...the payment dialog...; return f.Aceptado; };
//   p.AbrirTablas(carpeta);  p.NuevoDocumento();  ...customer, vendor, lines...
//   p.Registrar();           // the volume discount and the payment dialog, then the save
//   p.RegistrarPendiente();  // "*" + DTT, status "T"
//   p.Cargar();              // reopens a pending quote: its header stays locked until the save
//
// A quote moves no stock, asks for no stock on its lines and writes no cash-register,
// fiscal-book or receivable row.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/tablas.h"
#include "sales/forma_pago_venta.h"
#include "sales/ventas.h"

class TVentaAbierta : public TVentas {
  Q_OBJECT
 public:
  explicit TVentaAbierta(QObject *owner = nullptr);
  ~TVentaAbierta() override;

  bool AbrirTablas(const QString &carpeta) override;
  bool VisualizarImpresion = false;

  // The load of the document's own pending saves (the window's load dialog): true with the
  // number and type chosen.
  std::function<bool(TVentaAbierta &, QString &numero, TTransacciones &tipo)> ElegirDocumento;
  // Runs the load dialog and loads what it gives.
  void Cargar();
  // Reopens pending document `numero` of this document's type (its header stays locked until
  // the save rewrites it or a new document gives it up). ETarsel 1027 (not found, or not pending),
  // 1037 (held by another station).
  void CargarDocumento(const QString &numero, TTransacciones tipo);
  bool NuevoDocumento() override;

  QList<TImpresionVenta> DatosImpresion() override;
  TImpresionVenta DatosReimpresion() const;
  // "Presupuesto #0000000001- [name]", or the reopened pending one's "* Presupuesto Temporal ...".
  QString Caption();
  // The table the load of pending documents searches, and the kind it offers it under.
  plat::Table *TablaPendientes() const { return TablaTransa; }
  virtual QString TituloPendientes() const = 0;

 protected:
  QString NombreTablaTransa() const override { return QStringLiteral("TRTVTAS"); }
  QString NombreTablaItems() const override { return QStringLiteral("TRTIVTAS"); }
  QString StatusRegistrado() const override { return QStringLiteral("P"); }
  bool AsignarNumero() override;
  QList<TPaso> PasosGrabacion() override;

  // What tells the quote from the delivery note.
  virtual int CampoContador() const = 0;
  virtual QString ClaveCopias() const = 0;
  virtual QString NombreCaption() const = 0;      // "Presupuesto", "Nota de Entrega"
  virtual int TipoImpresion() const = 0;
  virtual int IdFormato() const = 0;
  virtual int MensajeTitulo() const = 0;

 private:
  void LiberarPendiente();
  std::unique_ptr<plat::Table> bloqueoPendiente_;
};

class TPresupuestoVenta : public TVentaAbierta {
  Q_OBJECT
 public:
  explicit TPresupuestoVenta(QObject *owner = nullptr);

  TTransacciones TipoDocumento() const override { return PVT; }
  std::unique_ptr<TInventarioItemVenta> CrearItem() override;

  // The payment dialog: true when accepted. Without one the payment is taken as it opens.
  std::function<bool(TFormaPagoVenta &)> DialogoFormaPago;
  // The volume rate of the configuration for this quote's total (a fraction).
  double FraccionDescuento();
  std::uint32_t OpcionesPago() const;
  void PrepararFormaPago(TFormaPagoVenta &pago);
  void TomarFormaPago(const TFormaPagoVenta &pago);
  // A pending save goes straight to the save; a definitive one applies the volume discount and
  // asks for the payment first (false when it is not given); what stops the save is raised.
  bool Registrar() override;
  QString TituloPendientes() const override { return QStringLiteral("Presupuesto de Venta Temporales"); }

 protected:
  int CampoContador() const override { return ccPRS; }
  QString ClaveCopias() const override { return QStringLiteral("Copias_PresupV"); }
  QString NombreCaption() const override { return QStringLiteral("Presupuesto"); }
  int TipoImpresion() const override { return 3; }
  int IdFormato() const override { return 4430; }
  int MensajeTitulo() const override { return 356; }
};
