#pragma once
// The window of a report a user designed (a ".QRA" of the reports folder), opened from the main
// window's list "Lista de Reportes nuevos..": it loads the layout once, lets the user narrow a
// table-bound report by up to ten conditions ("&Opciones"), look at the rows that pass
// ("Vista preliminar de información"), and preview (F9) or print (F8) it. F6 clears the
// conditions, Enter moves on, Esc closes; while a run lasts the pages are disabled and closing
// minimises.
#include <QWidget>
#include <functional>
#include <memory>

#include "core/base/configuracion_impresion.h"
#include "platform/report/report.h"
#include "reports/reportes_usuario.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

class TReportesCreadoUsuarioForm : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCondiciones = 10;

  explicit TReportesCreadoUsuarioForm(const QString &archivo, const QString &titulo, QWidget *parent = nullptr);
  ~TReportesCreadoUsuarioForm() override;

  // The main window's list item: opens the file's window (nothing without the file; not shown
  // when it cannot be loaded, the reason told).
  static void MostrarReporte(const QString &archivo, const QString &titulo);
  // The window of the file with its layout loaded and its options prepared; nullptr as above.
  static TReportesCreadoUsuarioForm *Crear(const QString &archivo, const QString &titulo);

  const QString Archivo;
  // Loads and binds the layout once; later calls answer the first outcome.
  bool CargarReporte();
  void PrepararOpciones();
  // Hands the typed conditions to the binder; a refused expression is told (1184) and the run
  // goes on with the table as it was.
  bool AplicarFiltros();
  void PreviewClick();
  void PrintClick();
  void QuitarFiltrosClick();

  rpt::Report *Reporte() const { return reporte_.get(); }
  TReportesCreadosUsuarios &Enlazador() { return enlazador_; }
  bool Ocupado() const { return ocupado_; }
  // How a preview is shown: the preview window by default, whose print button goes through the
  // printer choice. Tests put a function of their own here.
  std::function<void(rpt::Report &, const std::function<void()> &imprimir)> MostrarPreliminar;
  template <class T> T *Control(const QString &nombre) const { return findChild<T *>(nombre); }

  // The condition rows as typed.
  QList<TCondicionUsuario> Condiciones() const;
  // Fills the grid with the rows that pass the conditions.
  void LlenarVista();

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void showEvent(QShowEvent *e) override;

 private:
  void Construir();
  void Ejecutar(bool preliminar);
  void CarpetaChange(int pagina);

  std::unique_ptr<rpt::Report> reporte_;
  TReportesCreadosUsuarios enlazador_;
  ConfiguracionImpresion configuracion_;
  QTabWidget *carpeta_ = nullptr;
  QWidget *opcionesTabla_ = nullptr, *opcionesConsulta_ = nullptr, *vista_ = nullptr;
  QLineEdit *edit1_ = nullptr;
  QComboBox *orden_ = nullptr;
  QComboBox *campos_[kCondiciones] = {};
  QComboBox *comparaciones_[kCondiciones] = {};
  QLineEdit *valores_[kCondiciones] = {};
  QComboBox *uniones_[kCondiciones - 1] = {};
  QPlainTextEdit *sql_ = nullptr;
  QTableWidget *rejilla_ = nullptr;
  bool intentado_ = false, cargado_ = false, ocupado_ = false, primeraVez_ = true;
};
