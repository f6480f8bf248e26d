#pragma once
#include <QChar>

#include "masters/mantenimiento.h"

// The product-category master ("TBCATEGO"): a name, notes and how sales of its products earn
// commission: '0' none, '1' by the price level of the sale, '2' by profit.
class TMntCtg : public TMantenimiento {
  Q_OBJECT
 public:
  explicit TMntCtg(QObject *owner = nullptr);
  static TDefinicionMaestro DefinicionCategorias();

  QString Nombre;
  QChar TipoComision = QLatin1Char('0');
  double CPrecioMaximo = 0, CPrecioOferta = 0, CPrecioMayor = 0, CPrecioMinimo = 0, CUtilidad = 0;
  QString Notas;

  QString NombreObligatorio() const override { return Nombre; }
  bool BrowseCategoria() { return BrowseMaestro(); }

 protected:
  void LimpiarCampos() override;
  void ObtenerDatos() override;
  void EscribirCampos(plat::Table &t) override;
  void VerificarEliminable() override;
};

// The client-category master ("TBCATCLI"): a code, a name and notes that customers refer to.
class TMntCtC : public TMantenimiento {
  Q_OBJECT
 public:
  explicit TMntCtC(QObject *owner = nullptr);
  static TDefinicionMaestro DefinicionCategoriasClientes();

  QString Nombre;
  QString Notas;

  QString NombreObligatorio() const override { return Nombre; }
  bool BrowseCategoria() { return BrowseMaestro(); }

 protected:
  void LimpiarCampos() override;
  void ObtenerDatos() override;
  void EscribirCampos(plat::Table &t) override;
  void VerificarEliminable() override;
};
