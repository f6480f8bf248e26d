/*
 * Declares two maintenance windows that share the base's flow and fill in its hooks for showing,
 * copying, enabling and clearing their own boxes. The product category window adds a commission
 * type that decides which percentages can be edited.
 */
#pragma once
#include "masters/categorias.h"
#include "masters/ventanas/mantenimiento_form.h"

class QGroupBox;
class QRadioButton;
class QTabWidget;

// "Categorias": a product category's name, notes and commission choice.
class TCategoriaForm : public TFormaMantenimiento {
  Q_OBJECT
 public:
  explicit TCategoriaForm(QWidget *parent = nullptr);
  // The cast is unchecked: Objeto() must hold a TMntCtg. A null pointer stays null, which callers
  // use to detect that there is no object.
  TMntCtg *Obj() const { return static_cast<TMntCtg *>(Objeto()); }

  QTabWidget *Paginas = nullptr;
  QLineEdit *ENombre = nullptr, *ENotas = nullptr;
  QRadioButton *rbSinComision = nullptr, *rbPorPrecio = nullptr, *rbPorUtilidad = nullptr;
  QGroupBox *gbPorPrecio = nullptr, *gbPorUtilidad = nullptr;
  TRxCalcEdit *EPrecioMaximo = nullptr, *EPrecioOferta = nullptr, *EPrecioMayor = nullptr,
              *EPrecioMinimo = nullptr, *EUtilidad = nullptr;

  void rbSinComisionClick();
  void rbPorPrecioClick();
  void rbPorUtilidadClick();
  void HabilitarEdicion(bool activo) override;

 protected:
  QString PalabraTitulo() const override { return QStringLiteral("Categoria"); }
  QString TextoNombre() const override;
  void MostrarCampos() override;
  void CopiarAlObjeto() override;
  void DespuesDeEliminar() override;

 private:
  // Stores the code in the object, if there is one, and then refreshes the groups.
  void ElegirComision(QChar tipo);
  void HabilitarGrupos();
};

// "Categorias de Clientes": a client category's name and notes.
class TCategoriaClientesForm : public TFormaMantenimiento {
  Q_OBJECT
 public:
  explicit TCategoriaClientesForm(QWidget *parent = nullptr);
  // Same unchecked cast as above, here to TMntCtC.
  TMntCtC *Obj() const { return static_cast<TMntCtC *>(Objeto()); }

  QLineEdit *ENombre = nullptr, *ENotas = nullptr;
  void HabilitarEdicion(bool activo) override;

 protected:
  QString PalabraTitulo() const override { return QStringLiteral("Categoría de Cliente"); }
  QString TextoNombre() const override;
  void MostrarCampos() override;
  void CopiarAlObjeto() override;
  void DespuesDeEliminar() override;
};
