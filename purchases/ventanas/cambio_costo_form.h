#pragma once
// The dialog "Ajuste de Precios": the old and the new cost and the four new sale prices with
// their margins, in the document's currency and, for a product priced in another currency, in
// that one. The rules live in TCambioCosto; this window shows its values and hands it each box
// the person leaves. It reads and writes no table.
#include <QDialog>
#include <array>
#include <functional>

#include "purchases/cambio_costo.h"

class QLabel;
class QPushButton;
class QWidget;
class TRxCalcEdit;

class TCambioCostoForm : public QDialog {
  Q_OBJECT
 public:
  explicit TCambioCostoForm(QWidget *parent = nullptr);
  // What a purchase line's adjustment shows: the dialog, modal, on `ajuste`; true with the
  // accepted cost and prices in `ajuste`, false (and `ajuste` untouched) otherwise.
  static bool Ejecutar(TCambioCosto &ajuste, QWidget *padre = nullptr);

  // What the line gives before showing and reads back after OK.
  TCambioCosto Ajuste;

  QLabel *PanelCostoAnterior, *PanelCostoAnteriorME, *TituloME;
  QWidget *PanelME1, *PanelME2;
  TRxCalcEdit *ENuevoCosto, *ENuevoCostoME;
  std::array<TRxCalcEdit *, 4> ENuevosPrecios{}, ENuevosPreciosME{}, EIncrementos{}, EIncrementosA{};
  QPushButton *ActualizarPreciosAUtilidadAnterior, *NuevoBtn, *CerrarBtn, *RegistrarBtn;

  void FormShow();
  void ActualizarPreciosAUtilidadAnteriorClick();
  void RegistrarBtnClick();

 protected:
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  // The box's value goes to `accion` only when the person typed into it since entering it.
  void AlSalir(TRxCalcEdit *caja, std::function<void(double)> accion);
  void Refrescar();
};
