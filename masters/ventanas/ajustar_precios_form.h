#pragma once
// "Ajustar Precios por Porcentajes": the selection of products and services, the price page
// and the tax page; the runs themselves are TAjustePrecios.
#include <QDialog>
#include <QList>

#include "masters/ajuste_precios.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TSalidaCaja;
class TCustomNumEdit;

class TAjustarPreciosForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAjustarPreciosForm(QWidget *parent = nullptr);
  ~TAjustarPreciosForm() override;
  // Fills the lists from the data folder; false (the message shown) when a table cannot open.
  bool AbrirTablas();
  void LimpiarControles();
  TSeleccionAjuste Seleccion() const;

  QComboBox *ETipo, *ECategoria, *EProveedor, *EMoneda;
  QLineEdit *EMarca, *ECodigoDesde, *ECodigoHasta;
  QLabel *LDesde, *LHasta;
  QTabWidget *TipoOperacion;
  TCustomNumEdit *EPrecioMaximo, *EprecioOferta, *EPrecioMayor, *EPrecioMinimo, *EPrecioDetallado;
  QComboBox *ETipoRedondeo, *ECalculoPorcentaje, *ETipoCosto;
  QCheckBox *ERedondearConIva, *EAfectarExentos;
  TCustomNumEdit *EImpuesto;
  QPushButton *RegistrarBtn, *CerrarBtn, *AyudaBtn;

 protected:
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  void RegistrarBtnClick();
  // A code box's check on leaving: an unknown code keeps the focus (TSalidaCaja).
  void CodigoSalida(QLineEdit *caja, QLabel *etiqueta);
  void BuscarProductoEn(QLineEdit *caja);
  QList<TSalidaCaja *> salidas_;
};

// Plugs the menu command "Ajustes de Precios e Impuesto" in.
void RegistrarAjustePrecios();
