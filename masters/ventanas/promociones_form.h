#pragma once
// "Promociones de Productos": the promotion of one product at a time, with the comparison of
// its four prices; the rules are TPromocion's.
#include <QWidget>

#include "masters/promociones.h"

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TCustomNumEdit;
class TSalidaCaja;

class TPromocionDeProductosForm : public QWidget {
  Q_OBJECT
 public:
  explicit TPromocionDeProductosForm(QWidget *parent = nullptr);
  ~TPromocionDeProductosForm() override;
  // Opens the product table; false (the message shown) when it cannot.
  bool Abrir();
  void MostrarPrecios();
  void LimpiarDatos();
  TPromocion &Promocion() { return promocion_; }

  QLineEdit *EID;
  TCustomNumEdit *EPorcDescuento, *EPrecio, *EPrecioConImpuesto;
  QDoubleSpinBox *SECantidadEntregada, *SECantidadPagada;
  QTableWidget *Precios;
  QPushButton *AceptarBtn, *CerrarBtn, *AyudaBtn;

 protected:
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  // The code box's check on leaving: an unknown product raises 1030 (TSalidaCaja).
  void EIDExit();
  void EIDButtonClick();
  void PrecioExit(TCustomNumEdit *caja);
  void AceptarBtnClick();
  TPromocion promocion_;
  TSalidaCaja *salidaCodigo_ = nullptr;
};

// Plugs the menu command "Ofertas y Promociones" in.
void RegistrarPromociones();
