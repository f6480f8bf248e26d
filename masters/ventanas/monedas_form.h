/*
 * Declares the currency window, which fills in the steps of TFormaMantenimiento that depend on the
 * kind of master: showing the object, copying it back and enabling the fields.
 */
#pragma once
#include "masters/ventanas/mantenimiento_form.h"
#include "masters/monedas.h"

class QCheckBox;
class QRadioButton;
class QSpinBox;

// "Monedas": a currency's name, notes, exchange factor and expiry warning, and the choice of
// the main currency.
class TMonedasForm : public TFormaMantenimiento {
  Q_OBJECT
 public:
  explicit TMonedasForm(QWidget *parent = nullptr);
  // The cast is unchecked: the window must only be given a TMntMnd. The result is null while
  // nothing is loaded.
  TMntMnd *Obj() const { return static_cast<TMntMnd *>(Objeto()); }

  QLineEdit *ENombre = nullptr, *ENotas = nullptr;
  TRxCalcEdit *EFactorCambio = nullptr;
  QCheckBox *chAvisarCaducidad = nullptr;
  // Meaningful only while chAvisarCaducidad is ticked.
  QRadioButton *rbCaducaDiariamente = nullptr, *rbCaducaCada = nullptr;
  QSpinBox *seDiasCaducidad = nullptr;
  QPushButton *PredeterminarBtn = nullptr;

  void chAvisarCaducidadClick();
  void rbCaducaCadaClick();
  void rbCaducaDiariamenteClick();
  void PredeterminarBtnClick();
  void HabilitarEdicion(bool activo) override;

 protected:
  QString PalabraTitulo() const override { return QStringLiteral("Moneda"); }
  QString TextoNombre() const override;
  void MostrarCampos() override;
  bool DerechosAlMostrar() const override;
  void CopiarAlObjeto() override;

 private:
  void Vaciar();
};
