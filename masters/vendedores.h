#pragma once
#include "masters/mantenimiento.h"

// The salesperson master ("TBVENDED"): name, address and the commissions the commission report
// pays, by price level of the sale or by profit, plus one on collections.
class TMntVnd : public TMantenimiento {
  Q_OBJECT
 public:
  explicit TMntVnd(QObject *owner = nullptr);
  static TDefinicionMaestro DefinicionVendedores();

  QString Nombre;
  QString Direccion;
  double CPrecioMaximo = 0, CPrecioOferta = 0, CPrecioMayor = 0, CPrecioMinimo = 0;
  double CCobranza = 0, CUtilidad = 0;
  bool ComisionPorPrecio = true;  // false: paid by profit
  QString Notas;                  // no box shows it: saved as loaded

  QString NombreObligatorio() const override { return Nombre; }
  bool BrowseVendedor() { return BrowseMaestro(); }

 protected:
  void LimpiarCampos() override;
  void ObtenerDatos() override;
  void EscribirCampos(plat::Table &t) override;
  void VerificarEliminable() override;
};
