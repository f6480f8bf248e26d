/*
 * Adapts TFormaMantenimiento to records held in a TMntVnd by overriding several of its virtual
 * methods. The controls are public pointers that start null, so they can be used only once they
 * have been assigned.
 */
#pragma once
#include "masters/ventanas/mantenimiento_form.h"
#include "masters/vendedores.h"

class QGroupBox;
class QRadioButton;
class QTabWidget;

// "Vendedores": a salesperson's name, address and commissions, and its statistics per period.
class TVendedorForm : public TFormaMantenimiento {
  Q_OBJECT
 public:
  explicit TVendedorForm(QWidget *parent = nullptr);
  // The cast is not checked at run time: Objeto() must point to a TMntVnd or be null, and null
  // stays null.
  TMntVnd *Obj() const { return static_cast<TMntVnd *>(Objeto()); }

  QTabWidget *Paginas = nullptr;
  QLineEdit *ENOMBRE = nullptr, *EDIRECCION = nullptr;
  QGroupBox *gbPorPrecio = nullptr, *gbPorCobranza = nullptr, *gbPorUtilidad = nullptr;
  TRxCalcEdit *EPrecioMaximo = nullptr, *EPrecioOferta = nullptr, *EPrecioMayor = nullptr,
              *EPrecioMinimo = nullptr, *ECobranza = nullptr, *EUtilidad = nullptr;
  QRadioButton *rbPorPrecio = nullptr, *rbPorUtilidad = nullptr;

  void rbPorPrecioClick();
  void HabilitarEdicion(bool activo) override;

 protected:
  QString PalabraTitulo() const override { return QStringLiteral("Vendedor"); }
  QString TextoNombre() const override;
  void MostrarCampos() override;
  void CopiarAlObjeto() override;

 private:
  void HabilitarGrupos();
};
