#pragma once
// The product pane every product lookup shows beside its grid: the product under the cursor,
// read-only, with its photo, stock, and prices without and with tax, and the maximum price
// after the product's discount.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <array>

#include "core/widgets/busqueda.h"
#include "platform/data/data.h"

class TDetBrowse_Invent : public TFDetBrowse {
  Q_OBJECT

 public:
  explicit TDetBrowse_Invent(QWidget *owner = nullptr);
  void AbrirDetalle(const QString &clave) override;
  void MostrarDetalle(const QString &clave) override;
  void MostrarPrecios();

  plat::Table Inventario;  // TBINVENT
  plat::Table Fotos;       // TBINVFOTO
  plat::Table Categorias;  // TBCATEGO

  QLineEdit *ECategoria, *EReferencia, *EMarca, *EUnidad, *EUnidadDetallado;
  QLineEdit *ECosto, *ECantidad, *EUnidades, *EImpuesto, *EDescuento;
  QCheckBox *CBCompuesto, *CBSerializado, *CBFraccionado;
  QLabel *Foto;
  std::array<QLineEdit *, 5> SinImpuesto{};
  std::array<QLineEdit *, 5> ConImpuesto{};
  QLineEdit *EDescontado, *EDescontadoConImpuesto;

 private:
  void MostrarRegistro();
  QWidget *contenido_;
};
