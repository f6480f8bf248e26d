#pragma once
// The report window: one for every registered report (printing/enlazador_reporte.h). It builds
// its boxes from the report's description, opens the tables its code ranges look up, loads the
// layout ("<code>.QR2" of the reports folder) once on the first preview or print with its
// print-settings record, binds the report's binder and, before every run, hands it the boxes'
// values. A failed load or bind is kept: preview and print stay unavailable until the window is
// opened again. F9 previews, F8 prints (both through the program's printer choice), F6 clears the
// filters, Enter moves on, Esc closes; while a preview or print runs the filters are disabled and
// closing minimises.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "core/widgets/impresoras.h"
#include "platform/data/data.h"
#include "platform/report/report.h"
#include "printing/enlazador_reporte.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TInformacionForm;
class TStatusForm;

// Dresses the lookup window of a code range beyond the usual (a detail pane beside the grid).
using TPrepararBusqueda = std::function<void(const TCajaFiltro &, TInformacionForm &)>;

// Closes a report window; in the main window's area the frame is what closes (it asks the window
// first): closing only the window would leave its empty frame behind.
void CerrarConMarco(QWidget *ventana);

// Held over a preview or a print: when it ends, the box of `ventana` that had the keyboard has it
// again, in the window made active. The preview and the print dialog take the keyboard, and the
// options disabled meanwhile push it out of the window; without this F8, F9 and Esc would reach
// nothing until the window is clicked.
class TTecladoDeReporte {
 public:
  explicit TTecladoDeReporte(QWidget *ventana);
  ~TTecladoDeReporte();
  TTecladoDeReporte(const TTecladoDeReporte &) = delete;
  TTecladoDeReporte &operator=(const TTecladoDeReporte &) = delete;

 private:
  QPointer<QWidget> ventana_, foco_;
};

// The column of buttons every report window has: "Pantalla · F9", "Imprimir · F8", "Abrir
// Reportes", "Quitar Filtros · F6", "Salir" (closes `ventana`) and "&Ayuda" (the topic of
// `ventana`'s class), with room below them.
QVBoxLayout *CrearBotonesReporte(QWidget *ventana, const std::function<void()> &pantalla,
                                 const std::function<void()> &imprimir, const std::function<void()> &quitarFiltros);

// The line a report with nothing to print shows under its headings.
inline constexpr char kReporteSinDatos[] = "No hay datos para mostrar";

// Runs a loaded report titled `titulo`: a preview through `mostrar` (its print button prints the
// pages the user picks) or a print on the printer and copies the user picks; a failed job shows
// message 1061. `ocupado` hears true before the job and false after it; a cancelled printer
// choice runs nothing. A run without rows prints its headings and kReporteSinDatos.
void EjecutarReporte(rpt::Report &r, const ConfiguracionImpresion &configuracion, bool preliminar, const QString &titulo,
                     const std::function<void(rpt::Report &, const std::function<void()> &)> &mostrar,
                     const std::function<void(bool)> &ocupado);

class TFormularioReporte : public QWidget {
  Q_OBJECT
 public:
  // The window of a registered report (`ReporteRegistrado(id)`); without one it has no boxes.
  explicit TFormularioReporte(int idCatalogo, QWidget *parent = nullptr);
  ~TFormularioReporte() override;

  int IdCatalogo() const { return id_; }
  // The report catalogue entry ("<n>,<CODE>,<title>"): caption and layout file.
  QString EntradaCatalogo;
  QString ArchivoReporte() const;  // full path of the layout in the reports folder
  const TDescripcionFiltro &Descripcion() const { return descripcion_; }

  // Opens the tables the code ranges look up; false at the first that cannot be opened (already
  // reported).
  bool AbrirTablas();
  // Loads and binds the layout once; later calls answer the first outcome.
  bool CargarReporte();
  bool Ocupado() const { return ocupado_; }
  rpt::Report *Reporte() const { return reporte_.get(); }
  TEnlazadorReporte *Enlazador() const { return enlazador_.get(); }
  ConfiguracionImpresion &Configuracion() { return configuracion_; }
  // The preview and print actions (F9, F8) and "Quitar Filtros" (F6).
  void PreviewClick();
  void PrintClick();
  void QuitarFiltrosClick();

  // How a preview is shown: by default the preview window, whose print button goes through the
  // printer choice. Tests put a function of their own here.
  std::function<void(rpt::Report &, const std::function<void()> &imprimir)> MostrarPreliminar;
  // A caller that runs the report without showing the window gives the binder its filter here;
  // when set it is used instead of the boxes' values.
  std::function<void(TEnlazadorReporte &)> FiltroPropio;
  TPrepararBusqueda PrepararBusqueda;

  // The text-mode request: before the layout is loaded it is kept and forced on the loaded
  // record; afterwards it switches the report at once.
  void FijarModoTexto(bool si);

  // The boxes' values as the binder gets them: ranges with an empty side run from the first or
  // to the last code of their table.
  TFiltroReporte Filtro() const;
  // Types codes into a range's boxes, as the user would (names beside them included).
  void FijarRango(const QString &nombre, const QString &desde, const QString &hasta);
  // Leaving a range box: the name beside it, or message 1030's text; "Desde" fills an empty
  // "Hasta".
  void SalirFiltro(const QString &nombre, bool desde);
  // A box's control by its name ("IDMasterDesde", "chDetallado", "rxTipoTransaccion", ...).
  template <class T> T *Control(const QString &nombre) const { return findChild<T *>(nombre); }

  // Shows the form as a child window of the main window (or alone when there is none).
  static void Mostrar(QWidget *f, QWidget *principal);

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void showEvent(QShowEvent *e) override;
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  struct TRangoCajas {
    const TCajaFiltro *caja = nullptr;
    QLineEdit *desde = nullptr, *hasta = nullptr;
    QLabel *nombreDesde = nullptr, *nombreHasta = nullptr;
  };
  void Construir();
  QVBoxLayout *CrearColumnaBotones();
  // The boxes of each kind, added to their page (the order, above the pages).
  using TAgregarCaja = void(QVBoxLayout *donde, const TCajaFiltro &c);
  TAgregarCaja AgregarOrden, AgregarRango, AgregarMarca, AgregarFechas, AgregarTipos, AgregarEleccion, AgregarNumero,
      AgregarDia, AgregarHoras, AgregarAgrupar, AgregarMenuGrupo, AgregarProducto, AgregarCondicion;
  void AgregarDeposito(QVBoxLayout *donde);
  void Buscar(TRangoCajas &r, QLineEdit *caja);
  // The boxes of a range of zero-padded numbers, padded.
  void RellenarRango(TRangoCajas &r);
  plat::Table *TablaDe(const TCajaFiltro &c) const;
  TFiltroReporte Valores(bool resolverRangos) const;
  void ActualizarHabilitadas();
  // The caption: the report's title, and the days and hours asked for when it has them.
  void MostrarTitulo();
  void SalirProducto(const TCajaFiltro &c);
  // The grouping menu dropped down below a grouping button (while it can be used), and an item
  // chosen from it given to the button of the menu's Tag.
  void DesplegarMenuGrupo(const QString &nombre);
  // Drops the grouping menu for the Alt letter of a grouping button out of sight; false when the
  // key is no such letter.
  bool LetraDeGrupo(const QKeyEvent *e);
  void ElegirGrupo(QAction *item);
  // The binder's long steps, on the progress window.
  void MostrarProgreso(const QString &texto, int paso, int pasos);
  void Ejecutar(bool preliminar);

  int id_;
  // Never changed after construction: the boxes' widgets keep pointers into it.
  const TDescripcionFiltro descripcion_;
  std::function<std::unique_ptr<TEnlazadorReporte>()> crearEnlazador_;
  std::map<QString, std::unique_ptr<plat::Table>> tablas_;
  std::map<QString, TRangoCajas> rangos_;
  std::map<QObject *, std::function<void()>> buscadores_;
  QGroupBox *orden_ = nullptr;
  QTabWidget *carpeta_ = nullptr;
  QWidget *opciones_ = nullptr;
  QMenu *menuGrupo_ = nullptr;
  TStatusForm *progreso_ = nullptr;  // made when the layout is bound: the binder's long steps
  std::unique_ptr<rpt::Report> reporte_;
  std::unique_ptr<TEnlazadorReporte> enlazador_;
  ConfiguracionImpresion configuracion_;
  bool cargado_ = false, intentado_ = false, ocupado_ = false, pedirModoTexto_ = false, primeraVez_ = true;
};

// The window of a registered report with its tables open; nullptr when a table cannot be opened
// or no report has that catalogue entry.
TFormularioReporte *CrearFormularioReporte(int idCatalogo);
// Opens that window as a child of the main window.
void AbrirReporte(int idCatalogo, QWidget *principal = nullptr);
// Registers a report and puts its window behind its menu item; `buscar` dresses the lookups of
// its code ranges.
void RegistrarReporteMenu(const TReporteRegistrado &reporte, const TPrepararBusqueda &buscar = {});
