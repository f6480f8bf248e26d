#pragma once
// The report designer window and its report chooser. The window is built around the designer
// component (platform/designer) and decides what the program adds to it: the chooser with the
// built-in layouts and the user's own reports, where reports are saved, the history of opened
// files, the print-settings block every layout carries, the company-data system fields, and how
// its bars are arranged.
#include <QByteArray>
#include <QDialog>
#include <QStringList>

#include "core/widgets/impresoras.h"
#include "platform/designer/designer.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

// The catalogue ids the chooser lists, in its order.
const QList<int> &ListaReportesSelector();


// The zoom steps of "Incrementar" and "Decrementar".
int ZoomIncrementado(int zoom);
int ZoomDecrementado(int zoom);
// Whether the element bar goes to the top for a window (or screen) of this height.
bool BarraElementosArriba(int altura, int botonesVisibles);

class TSelectReportForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectReportForm(QWidget *owner = nullptr);

  QTabWidget *Paginas;
  QWidget *FormatosTarsel, *FormatosAdicionales;
  QListWidget *Lista, *ListaAdicionales;
  QPushButton *SeleccionarBtn, *CancelarBtn, *AyudaBtn, *AbrirOtrosBtn;
  QStringList CodigosReportes, ArchivosAdicionales;
  QString TituloElegido, ArchivoElegido;

  void Seleccionar();
  void AbrirOtros();

 protected:
  void keyPressEvent(QKeyEvent *e) override;
};

// Shows the chooser; true with the title and full file name of the chosen report.
bool SeleccionarReporte(QWidget *owner, QString *titulo, QString *archivo);

class TReportDesignerForm : public QDialog {
  Q_OBJECT
 public:
  // `carpetaPrograma` holds "QRDESIGN.INI" and "QRDUSER.HLP".
  explicit TReportDesignerForm(QWidget *owner = nullptr, const QString &carpetaPrograma = QString());
  ~TReportDesignerForm() override;

  QString ArchivoReporte;
  QStringList HistorialArchivos;
  ::ConfiguracionImpresion ConfiguracionImpresion;
  int ModoInicio = 0;
  QString AyudaAnterior;
  QString AyudaDisenador;

  dsg::Designer *QRepDesigner1;

  // Commands, as the menus and buttons run them.
  void Nuevo();
  void Abrir();
  void AbrirArchivo(const QString &archivo, const QString &titulo);  // titulo empty: caption kept
  void AbrirHistorial(int n);                                          // 1 to 5
  bool Grabar();
  bool GrabarComo();
  void Imprimir();
  void Presentacion();
  void OpcionesReporte();
  void BasesDeDatos();
  void Incrementar();
  void Decrementar();
  void TamanoPorDefecto();
  void ColocarBarraElementos(bool arriba);
  void ElegirUbicacionBarra(int alturaPantalla);
  void ActualizarFuentes();
  bool EditarPropiedades(rpt::Component *elemento);
  void PrepararMenuArchivo();
  void Ayuda();

  // Controls the tests and the layout refer to.
  QWidget *ToolbarPanel, *PropertyPanel, *ElementPanel, *StatusPanel;
  QLabel *TypeLabel, *XPosLabel, *YPosLabel, *SeparadorPos;
  QLineEdit *AllEdit;
  QComboBox *AllComboBox, *ElementsComboBox, *FontComboBox, *FontSizeComboBox;
  QToolButton *AlinearIzquierda, *AlinearCentro, *AlinearDerecha;
  QList<QToolButton *> BotonesElementos;  // in bar order; the first is the selecting mode
  QList<QAction *> FileHistory;           // FileHistory1..5
  QAction *SeparadorHistorial;
  QAction *mnDeshacer, *mnAlinear, *mnCentrar, *mnCentrarBanda, *mnEspacios;
  QAction *mnBarraHerramientas, *mnBarraFuentes, *mnBarraElementos, *mnLineaEstado, *mnOcultarBandas;
  QMenu *MenuArchivo;
  bool BarraArriba() const { return barraArriba_; }

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  void Crear();
  void CrearMenus();
  void CrearBarras();
  void Reacomodar();
  void CambioSeleccion(int cuantos);
  void MostrarInfo(rpt::Component *c);
  void EdicionTexto();
  void EleccionLista(int indice);
  void ListarElementos();
  void Herramienta(int codigo);
  void AlineacionTexto(int cual);
  void FuenteElegida();
  void AgregarAlHistorial(const QString &archivo);
  bool GrabarEn(const QString &archivo);
  bool PedirArchivo(QString *archivo);
  bool CargarVerificado(const QString &archivo);
  void PrepararDatos(rpt::Report &r);
  void OpcionesDisenador();
  bool PuedeCerrar();
  void Terminar();

  class QMenuBar *menuBar_ = nullptr;
  QAction *mnGrabarComo_ = nullptr;

  QString carpetaPrograma_;
  QString ini_;
  QVBoxLayout *arriba_, *abajo_;
  QHBoxLayout *centro_;
  bool barraArriba_ = false;
  bool panelAbajo_ = false;
  bool cerrando_ = false;
  bool mostrado_ = false;
  int rotacionBandas_ = 0;
  QString rutaDialogo_;  // the save dialog's file name
};

// Plugs the designer's two menu commands into the main window's menu.
void RegistrarDisenador();
