#pragma once
#include "masters/mantenimiento.h"

// The currency master ("TBMONEDA"). A currency's factor turns its amounts into the main
// currency, the one prices and costs are calculated in; exactly one currency is the main one,
// with factor 1.0 and no expiry warning, and this master keeps it so.
class TMntMnd : public TMantenimiento {
  Q_OBJECT
 public:
  explicit TMntMnd(QObject *owner = nullptr);
  static TDefinicionMaestro DefinicionMonedas();

  QString Nombre;
  QString Notas;
  double FactorCambio = 1.0;
  int DiasCaducidad = 1;  // 0 no warning, 1 daily, n every n days

  // Whether the loaded record is the main currency.
  bool MonedaPrincipal() const { return principalCargada_; }
  // The next save makes this currency the main one (and takes the flag off the others).
  void SetMonedaPrincipal(bool solicitar) { solicitudPrincipal_ = solicitar; }
  bool SolicitudPrincipal() const { return solicitudPrincipal_; }

  QString NombreObligatorio() const override { return Nombre; }
  bool BrowseMoneda() { return BrowseMaestro(); }

 protected:
  void LimpiarCampos() override;
  void ObtenerDatos() override;
  void EscribirCampos(plat::Table &t) override;
  void DespuesDeGrabar(bool nuevo) override;
  void VerificarEliminable() override;

 private:
  bool principalCargada_ = false;
  bool solicitudPrincipal_ = false;
};
