#pragma once
// The window in which the user types account operations: the account, the operation, its
// number and dates, the amounts, and for credit notes and payments how much of each open
// document it cancels. It only calls its account object (accounts/cuentas.h), which checks
// and saves; the window shows the messages.
#include <QString>
#include <functional>

#include "core/base/tipos.h"
#include "documents/ventanas/ventana_documento.h"

namespace rpt {
class Report;
}

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QLineEdit;
class QToolButton;
class TCuentas;
class TEditStringGrid;
class TRxCalcEdit;

class TFCuentasForm : public TVentanaDocumento {
  Q_OBJECT

 public:
  // The window drives `cuenta` and frees it when it closes.
  explicit TFCuentasForm(TCuentas *cuenta, QWidget *parent = nullptr);
  ~TFCuentasForm() override;

  // Switches to provider accounts (call once, before the window is shown).
  void ModoCuentasPorPagar();
  bool ModoCuentasPorCobrar() const { return cobrar_; }
  TCuentas *Cuenta() const { return cuenta_; }

  QLineEdit *EID, *ENumero, *ENotas;
  QToolButton *BuscarBtn;
  QComboBox *cbTipoOperacion, *EDescripcion;
  QDateEdit *EEmision, *EVence;
  QSpinBox *EDV, *ECopias;
  TRxCalcEdit *EMonto, *EImpuesto, *ETotal, *EPorcImpuesto;
  QCheckBox *chAfectaLibroISV;
  QPushButton *RegistrarBtn, *EstadoCuentaBtn, *PorCobrarPagarBtn, *CobrosPagosBtn, *VencimientosBtn;
  QLabel *lbNumero;
  QLabel *HStatus[3];
  TEditStringGrid *ItemsGrid;

  void LimpiarCampos(bool conCodigo);
  void CargarDocumentos();
  bool ValidarLineaCancelacion(int fila);
  void SumarCancelaciones();
  void AplicarTipoOperacion(TTransacciones operacion);
  void Registrar();

  // How the report buttons show their preview: by default the report's preview window. Tests put
  // a function of their own here.
  std::function<void(rpt::Report &, const std::function<void()> &imprimir)> MostrarPreliminar;

 protected:
  void MostrarErrorDocumento(const ETarsel &e) override;
  bool eventFilter(QObject *objeto, QEvent *evento) override;
  void closeEvent(QCloseEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  // Parts of the constructor.
  void ReglasRejilla();
  void ConectarCajas();
  void CrearBotones();
  void SalidaCodigo();
  void EntradaCodigo();
  void Buscar();
  void SalidaNumero();
  void SalidaOperacion();
  // Net, tax and total back to 0, the typed percent forgotten.
  void LimpiarMontos();
  void SalidaDias();
  void SalidaEmision();
  void SalidaVence();
  void SalidaMonto();
  void SalidaImpuesto();
  void SalidaTotal();
  void SalidaPorcentaje();
  void SalidaRejilla();
  void MostrarNumero();
  void MostrarSaldos();
  void Titulo();
  void EscribirFilas();
  QString CeldaDocumento(int linea, int columna) const;
  TTransacciones OperacionDeItem(int item) const;
  bool NecesitaDocumentos(int item) const;
  void Reporte(int cual);
  // The report buttons follow the rights of their menu items.
  void AplicarDerechosReportes();
  double Valor(TRxCalcEdit *caja);

  TCuentas *cuenta_;
  bool cobrar_ = true;
  bool codigoCambiado_ = true;
  bool porcentajeTecleado_ = false;
  // The description the window last wrote from the documents cancelled (not one typed).
  QString conceptoEscrito_;
  bool entradaConRaton_ = false;
  // Set once the window accepted to close: what its hiding does to the focus checks nothing.
  bool cerrando_ = false;
  QWidget *panelDatos_;
};
