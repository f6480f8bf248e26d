#pragma once
// The report-form pattern: what every report window does around its own filters and binder.
//
//   class TMiReporteForm : public TFormularioReporte {
//     bool Enlazar(rpt::Report &r) override;     // create the binder, bind it (false: incomplete)
//     bool AplicarFiltros() override;             // copy the filters into the binder
//   };
//   auto *f = new TMiReporteForm;  f->EntradaCatalogo = CatalogoReportes(4105);  ...
//   TFormularioReporte::Mostrar(f, principal);   // child window of the main window
//
// The form loads its layout ("<code>.QR2" of the reports folder, code from the catalogue entry)
// once, on the first preview or print, with its print-settings record; a failed load or bind is
// kept, so that preview and print stay unavailable until the window is opened again. F9 previews,
// F8 prints (both through the program's printer choice), F6 clears the filters, Enter moves on,
// Esc closes; while a preview or print runs the filters are disabled and closing minimises.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "core/widgets/impresoras.h"
#include "platform/data/data.h"
#include "platform/report/report.h"

class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

class TFormularioReporte : public QWidget {
  Q_OBJECT
 public:
  explicit TFormularioReporte(QWidget *parent = nullptr);
  ~TFormularioReporte() override;

  // The report catalogue entry ("<n>,<CODE>,<title>"): caption and layout file.
  QString EntradaCatalogo;
  QString ArchivoReporte() const;  // full path of the layout in the reports folder

  // Loads and binds the layout once; later calls answer the first outcome.
  bool CargarReporte();
  bool Ocupado() const { return ocupado_; }
  rpt::Report *Reporte() const { return reporte_.get(); }
  ConfiguracionImpresion &Configuracion() { return configuracion_; }
  // The preview and print actions (F9, F8).
  void PreviewClick();
  void PrintClick();
  void QuitarFiltrosClick() { QuitarFiltros(); }

  // How a preview is shown: by default the preview window, whose print button goes through the
  // printer choice. Tests put a function of their own here.
  std::function<void(rpt::Report &, const std::function<void()> &imprimir)> MostrarPreliminar;

  // The text-mode request ("Imprimir solo texto (modo MS-DOS)"): before the layout is loaded it
  // is kept and forced on the loaded record; afterwards it switches the report at once.
  void FijarModoTexto(bool si);

  // A "Desde"/"Hasta" code filter over a table of lookups.
  struct TFiltroCodigo {
    QLineEdit *Desde = nullptr, *Hasta = nullptr;
    QLabel *NombreDesde = nullptr, *NombreHasta = nullptr;
    plat::Table *Tabla = nullptr;
    int CampoClave = 0;
    QString CampoNombre;  // shown beside the box
  };
  // Builds one filter row (caption, the two boxes with their lookup buttons and name labels).
  TFiltroCodigo *AgregarFiltro(QVBoxLayout *donde, const QString &titulo, plat::Table *tabla, int campoClave,
                               const QString &campoNombre, std::function<void(QLineEdit *)> buscar);
  // Leaving a box: name beside it, or message 1030's text; "Desde" fills an empty "Hasta".
  void SalirFiltro(TFiltroCodigo &f, bool desde);
  // The range of a filter: false when both boxes are empty; an empty box takes the first or
  // last code of the table in code order. Texts are taken as typed.
  static bool ObtenerRango(const TFiltroCodigo &f, QString &desde, QString &hasta);

  // Shows the form as a child window of the main window (or alone when there is none).
  static void Mostrar(TFormularioReporte *f, QWidget *principal);

 protected:
  virtual bool Enlazar(rpt::Report &reporte) = 0;
  virtual bool AplicarFiltros() = 0;
  virtual void QuitarFiltros() {}
  // The widgets disabled while a preview or print runs.
  virtual QList<QWidget *> ControlesFiltro() const { return {}; }

  // The button column: "Pantalla · F9", "Imprimir · F8", "Abrir Reportes", "Quitar Filtros · F6",
  // "Salir", "&Ayuda".
  QVBoxLayout *CrearColumnaBotones();
  QPushButton *Preview = nullptr, *Print = nullptr, *AbrirReporte = nullptr, *QuitarFiltrosBtn = nullptr,
              *Salir = nullptr, *AyudaBtn = nullptr;

  void keyPressEvent(QKeyEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  void Ejecutar(bool preliminar);
  std::unique_ptr<rpt::Report> reporte_;
  ConfiguracionImpresion configuracion_;
  bool cargado_ = false, intentado_ = false, ocupado_ = false, pedirModoTexto_ = false;
  std::vector<std::unique_ptr<TFiltroCodigo>> filtros_;
  std::map<QObject *, std::function<void()>> buscadores_;
};
