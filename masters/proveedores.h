#pragma once
#include "masters/mantenimiento.h"
#include "masters/saldos.h"

// The provider master ("TBPROVEE"): identification and contact data, national ("NA") or
// foreign ("ET"), credit limit and days, the withholding percentage, notes, and the balance
// summed from the payables ("TRCXP") every time the provider is loaded. A provider with
// payables, purchase documents or serials is never deleted.
class TMntPro : public TMantenimiento {
  Q_OBJECT
 public:
  explicit TMntPro(QObject *owner = nullptr);
  static TDefinicionMaestro DefinicionProveedores();

  QString Nombre, Contacto, RIF, NIT, Direccion, Telefono, Fax, Notas;
  QString DenominacionFiscal = QStringLiteral("NA");  // "NA" national, "ET" foreign; kept as stored
  double Debitos = 0, Creditos = 0, Saldo = 0;  // of the last load; saved only as zeros, when new
  double Limite = 0;
  int DiasCredito = 0;
  double PorcRetencion = 0;  // kept as typed, with its decimals

  // The payables, open once AbrirTablas ran (read only here).
  plat::Table *TablaCXP() const { return cxp_.get(); }

  void AbrirTablas() override;
  QString NombreObligatorio() const override { return Nombre; }
  bool BrowseProveedor() { return BrowseMaestro(); }
  // Debits, credits and balance of `codigo` from the payables, into the three members.
  void CalcularSaldo(const QString &codigo);

 protected:
  void LimpiarCampos() override;
  void ObtenerDatos() override;
  void EscribirCampos(plat::Table &t) override;
  void VerificarEliminable() override;

 private:
  std::unique_ptr<plat::Table> cxp_;
};
