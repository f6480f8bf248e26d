#pragma once
// The sales delivery note (NET): goods leave with the customer before they are invoiced. Its
// save takes the stock out (with the note's statistics) and the serials off the serial stock, but
// writes no cash-register, fiscal-book or receivable row. It stays open ("P") until an invoice or
// a sale loads it, takes no stock for its lines again and marks it "F". Its numbers come from the
// "NET" counter that the invoice's own delivery notes draw too.
//
//   TNotaEntregaVenta n(owner);
//   n.Interfaz = &windowSide;
//   n.DialogoRegistro = [](TRegistroNotaEntrega &r) { ...the registration dialog...; return ok; };
//   n.AbrirTablas(carpeta);  n.NuevoDocumento();  ...customer, vendor, lines...
//   n.Registrar();           // the registration dialog (totals, date, note, copies), then the save
//   n.RegistrarPendiente();  // "*" + DTT, status "T", no stock
//   n.Cargar();              // reopens a pending note (ElegirDocumento), locked until its save
#include <functional>

#include "sales/presupuesto_venta.h"
#include "documents/registro_nota_entrega.h"

class TNotaEntregaVenta : public TVentaAbierta {
  Q_OBJECT
 public:
  explicit TNotaEntregaVenta(QObject *owner = nullptr);

  TTransacciones TipoDocumento() const override { return NET; }

  // The mask of the registration dialog's rows.
  static constexpr std::uint32_t kOpcionesRegistro = 0x2106F;
  // The registration dialog: true when registered. Without one it is taken as it opens.
  std::function<bool(TRegistroNotaEntrega &)> DialogoRegistro;
  void PrepararRegistro(TRegistroNotaEntrega &registro);
  // A pending save goes straight to the save; a definitive one asks the registration dialog
  // first (false when it is cancelled); what stops the save is raised.
  bool Registrar() override;
  QString TituloPendientes() const override { return QStringLiteral("Notas de Entrega Temporales"); }

 protected:
  int CampoContador() const override { return ccNET; }
  QString ClaveCopias() const override { return QStringLiteral("Copias_NotentV"); }
  QString NombreCaption() const override { return QStringLiteral("Nota de Entrega"); }
  int TipoImpresion() const override { return 4; }
  int IdFormato() const override { return 4435; }
  int MensajeTitulo() const override { return 359; }
};
