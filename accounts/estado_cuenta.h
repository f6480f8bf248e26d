#pragma once
// The filter window of the eight account reports (customer and provider statements, open items,
// collections and payments, due-date analyses), on the report-form pattern.
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "accounts/mantmult.h"
#include "printing/formulario_reporte.h"

class TEstadoCuentaForm : public TFormularioReporte {
  Q_OBJECT
 public:
  // Kind 1 to 8 (odd: customers, even: providers).
  explicit TEstadoCuentaForm(int tipo, QWidget *parent = nullptr);
  ~TEstadoCuentaForm() override;

  int Tipo() const { return tipo_; }
  bool EsCliente() const { return tipo_ % 2 == 1; }
  // Opens the lookup tables of the kind; false when one cannot be opened (already reported).
  bool AbrirTablas();
  void PrepararClientes();
  void PrepararProveedores();
  // The binder, created on the first load.
  TMantMult *Enlace() const { return enlace_.get(); }
  // Makes the binder of the kind; TMantMult unless changed.
  std::function<std::unique_ptr<TMantMult>(int)> ClaseEnlace;

  // Controls.
  QGroupBox *rgOrdenarPor;
  QRadioButton *OrdenCodigo, *OrdenNombre;
  QTabWidget *Carpeta;
  QWidget *Opciones, *Opciones_Avanzadas;
  QLabel *lbClienteProveedor;
  TFiltroCodigo *IDMaster = nullptr, *IDCatCli = nullptr, *IDVen = nullptr, *IDUsr = nullptr;
  QCheckBox *chImprimirModoDOS, *chDetallado, *chInicializarPorGrupo, *chAgruparPorCat = nullptr,
      *chIniPaginaPorCat = nullptr;
  QStackedWidget *Partes;
  QWidget *Parte123456, *Parte78;
  QListWidget *rxTipoTransaccion;
  QCheckBox *chEntreFecha, *chMostrarDocumentosVencidos;
  QDateEdit *FechaDesde, *FechaHasta;
  QRadioButton *rbVencidos, *rbPorVencer;
  QSpinBox *seCorte1, *seCorte2, *seCorte3;

  plat::Table TablaPrincipal, TBCATCLI_Tabla, TBSISSEG_Tabla, TBVENDED_Tabla;

 protected:
  bool Enlazar(rpt::Report &reporte) override;
  bool AplicarFiltros() override;
  void QuitarFiltros() override;
  QList<QWidget *> ControlesFiltro() const override { return {Carpeta, rgOrdenarPor}; }
  void showEvent(QShowEvent *e) override;

 private:
  void Buscar(QLineEdit *caja, plat::Table &tabla, const QList<int> &columnas, bool usuario);
  void ActualizarPaginaPorCuenta();
  int tipo_;
  std::unique_ptr<TMantMult> enlace_;
  QList<int> tiposLista_;  // the type each item of the list stands for
  bool primeraActivacion_ = true;
  QWidget *filaCategoria_ = nullptr, *filaVendedor_ = nullptr;
};

// Creates the form of a kind with its tables open (nullptr when a table cannot be opened or the
// kind is unknown); the launchers show it.
TEstadoCuentaForm *CrearEstadoCuenta(int tipo);
// The launchers of the eight kinds, in kind order.
void AbrirEstadoCuentaClientes(QWidget *principal = nullptr);
void AbrirEstadoCuentaProveedores(QWidget *principal = nullptr);
void AbrirCuentasPorCobrar(QWidget *principal = nullptr);
void AbrirCuentasPorPagar(QWidget *principal = nullptr);
void AbrirRelacionCobros(QWidget *principal = nullptr);
void AbrirRelacionPagos(QWidget *principal = nullptr);
void AbrirVencimientosClientes(QWidget *principal = nullptr);
void AbrirVencimientosProveedores(QWidget *principal = nullptr);
