/*
 * Declares the provider window, which fills in the steps of TFormaMantenimiento for this master
 * and adds the detail browser behind its statistics.
 */
#pragma once
#include "masters/ventanas/mantenimiento_form.h"
#include "masters/proveedores.h"

class QRadioButton;
class QTabWidget;

// "Proveedores": a provider's data, national or foreign, credit and withholding, its balance,
// and its statistics per period.
class TProveedorForm : public TFormaMantenimiento {
  Q_OBJECT
 public:
  explicit TProveedorForm(QWidget *parent = nullptr);
  // The cast is unchecked, so the window must only be given a TMntPro. Null while nothing is
  // loaded, which the edit handlers test for.
  TMntPro *Obj() const { return static_cast<TMntPro *>(Objeto()); }

  QTabWidget *Paginas = nullptr;
  QWidget *DatosGenerales = nullptr;
  QLineEdit *ENOMBRE = nullptr, *ECONTACTO = nullptr, *ERIF = nullptr, *ENIT = nullptr, *EDIRECCION = nullptr,
            *ETELEFONO = nullptr, *EFAX = nullptr, *ENOTAS = nullptr;
  TRxCalcEdit *ELimite = nullptr, *EDC = nullptr, *ERetencion = nullptr;
  // The group box around the two type buttons, held as a plain widget.
  QWidget *rgDenominacionFiscal = nullptr;
  QRadioButton *rbNacional = nullptr, *rbExtranjero = nullptr;
  // Display only: CopiarAlObjeto does not read them.
  QLineEdit *EDebitos = nullptr, *ECreditos = nullptr, *ESaldo = nullptr;

  void rgDenominacionFiscalClick();
  void EDCExit();
  void HabilitarEdicion(bool activo) override;

 protected:
  QString PalabraTitulo() const override { return QStringLiteral("Proveedor"); }
  QString TextoNombre() const override { return ENOMBRE->text(); }
  void MostrarCampos() override;
  void CopiarAlObjeto() override;
  TClaseDetalle ClaseDetalle() const override;
};
