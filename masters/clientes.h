#pragma once
#include "core/base/tipos.h"
#include "masters/mantenimiento.h"
#include "masters/saldos.h"

// The customer master ("TBCLIENT"): identification and contact data, the fiscal class, the
// price level its invoices are priced at, credit, withholding and discount, two invoicing
// switches, its client category, and the balance summed from the receivables ("TRCXC") every
// time the customer is loaded. A customer with receivables or documents is never deleted.
class TMntCli : public TMantenimiento {
  Q_OBJECT
 public:
  explicit TMntCli(QObject *owner = nullptr);
  static TDefinicionMaestro DefinicionClientes();

  QString Nombre, RIF, NIT, Direccion, Telefono, Fax, CorreoElectronico, Notas;
  QString Categoria;                 // a client-category code or empty
  int Denominacion = NC;             // TDenominacion; -1 while a stored name is not one of ours
  int TipoPrecio = 0;                // 0 "Precio Máximo." .. 3 "Precio Mínimo."; stored "1".."4"
  double Debitos = 0, Creditos = 0, Saldo = 0;  // of the last load; saved only as zeros, when new
  double Limite = 0;
  int DiasCredito = 0;
  double PorcRetencion = 0, PorcDescuento = 0;
  bool EditarDatosFiscales = false, RequiereClave = false;

  // The receivables and the client categories, open once AbrirTablas ran (read only here).
  plat::Table *TablaCXC() const { return cxc_.get(); }
  plat::Table *TablaCategorias() const { return categorias_.get(); }

  void AbrirTablas() override;
  QString NombreObligatorio() const override { return Nombre; }
  bool BrowseCliente() { return BrowseMaestro(); }
  // Debits, credits and balance of `codigo` from the receivables, into the three members.
  void CalcularSaldo(const QString &codigo);
  void AsignarCategoria(const QString &codigo) { Categoria = codigo; }

 protected:
  void LimpiarCampos() override;
  void ObtenerDatos() override;
  void EscribirCampos(plat::Table &t) override;
  void VerificarEliminable() override;

 private:
  std::unique_ptr<plat::Table> cxc_, categorias_;
  QString denominacionLeida_;  // the stored fiscal class, written back when it is not one of ours
};
