#pragma once
#include "masters/clientes.h"
#include "masters/ventanas/mantenimiento_form.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QTabWidget;

// "Clientes": a customer's general data and fiscal class with its balance, the advanced
// options (credit, withholding, discount, price level, invoicing switches), and its statistics
// per period. F9 only takes the user to the register button; Enter or the space bar confirms.
class TClientesForm : public TFormaMantenimiento {
  Q_OBJECT
 public:
  explicit TClientesForm(QWidget *parent = nullptr);
  TMntCli *Obj() const { return static_cast<TMntCli *>(Objeto()); }

  QTabWidget *Carpeta = nullptr;
  QWidget *DatosGenerales = nullptr, *Opciones_Avanzadas = nullptr, *Estadisticas = nullptr;
  QLineEdit *ENombre = nullptr, *ERIF = nullptr, *ENIT = nullptr, *EDIRECCION = nullptr, *ETELEFONO = nullptr,
            *EFAX = nullptr, *ECorreoElectronico = nullptr, *ENOTAS = nullptr;
  QComboBox *cbCategoria = nullptr;
  QWidget *GroupBox1 = nullptr;
  QRadioButton *rbContribuyente = nullptr, *rbNoContribuyente = nullptr, *rbExento = nullptr,
               *rbExportacion = nullptr;
  QLineEdit *EDebitos = nullptr, *ECreditos = nullptr, *ESaldo = nullptr;
  TRxCalcEdit *ELimite = nullptr, *EDC = nullptr, *ERetencion = nullptr, *EDcto = nullptr;
  QWidget *rbTipoPrecio = nullptr;
  QButtonGroup *TiposPrecio = nullptr;
  QCheckBox *cbEditarDatos = nullptr, *cbRequiereClave = nullptr;
  QPushButton *AvanzarBtn = nullptr;

  void CarpetaChange(int pagina);
  void AvanzarBtnClick();
  void GroupBox1Exit();
  void rbTipoPrecioExit();
  void cbCategoriaExit();
  void EDCExit();
  // The category list over the client categories, by name, keyed by code.
  void EnlazarTablas();
  void HabilitarEdicion(bool activo) override;

 protected:
  QString PalabraTitulo() const override { return QStringLiteral("Cliente"); }
  QString TextoNombre() const override;
  void MostrarCampos() override;
  void CopiarAlObjeto() override;
  TClaseDetalle ClaseDetalle() const override;
  bool EnterParaControl(QWidget *w) const override;
  bool eventFilter(QObject *o, QEvent *e) override;
  void showEvent(QShowEvent *e) override;

 private:
  void Registrar();
  void MostrarCategoria();
  QWidget *ultimaCaja_ = nullptr;  // the last box before the buttons in the tab order
  bool colocada_ = false;          // placed in the main window's frame once
};
