#pragma once
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStringList>
#include <QTableWidget>
#include <QToolButton>
#include <array>
#include <bitset>
#include <functional>

#include "platform/data/data.h"

// Field positions 0 to 255 of a table.
using TCamposDetalle = std::bitset<256>;

// A read-only grid over an open table: it shows the rows around the table's current record,
// one row per record, and follows the table's cursor; moving in it moves the table. Only the
// rows in view are read.
class TRejillaDatos : public QTableWidget {
  Q_OBJECT

 public:
  explicit TRejillaDatos(QWidget *parent = nullptr);
  void Enlazar(plat::Table *tabla);  // nullptr unbinds
  plat::Table *Tabla() const { return tabla_; }
  void LimpiarColumnas();
  // Adds a column for the field; answers the width the grid proposes for it.
  int AgregarColumna(const QString &campo);
  QString CampoColumna(int columna) const { return campos_.value(columna); }
  void Refrescar();
  int FilaActual() const { return filaActual_; }
  // Moves the table by `filas` records (the grid follows).
  void Mover(int filas);

 signals:
  void Elegido();  // double click on a row
  void TituloPulsado(int columna);

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void wheelEvent(QWheelEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  int FilasVisibles() const;
  QStringList LeerFila();
  QPointer<plat::Table> tabla_;
  QStringList campos_;
  int filaActual_ = 0;
  bool refrescando_ = false;
  QMetaObject::Connection conexion_;
};

// The base of the detail panes shown beside the lookup grid: descendants put their controls
// into ZonaDetalle and set AnchoDetalle from their rightmost control.
class TFDetBrowse : public QWidget {
  Q_OBJECT

 public:
  explicit TFDetBrowse(QWidget *owner = nullptr);
  QScrollArea *ZonaDetalle;
  int AnchoDetalle = 0;
  // Opens the pane on `clave`; descendants open their tables and position them, then call
  // the base, which sets the zone's width and scrolls it to the top.
  virtual void AbrirDetalle(const QString &clave);
  // Shows the record of `clave`; called on every change of the current row.
  virtual void MostrarDetalle(const QString &clave) = 0;
};

// Makes the pane of one kind (the "class" a caller hands the lookup window).
using TClaseDetalle = std::function<TFDetBrowse *()>;

// The plain "Detalles" dialog: the chosen fields of the current record, one per row.
class TBrowseInfo : public QDialog {
  Q_OBJECT

 public:
  explicit TBrowseInfo(QWidget *owner = nullptr);
  bool Ejecutar();
  // Fills the grid without showing the dialog.
  void Llenar();
  QTableWidget *Grid;
  QPushButton *CerrarBtn;
  plat::Table *Tabla = nullptr;
  TCamposDetalle Campos;
};

// The one lookup window of the program: browses a caller's open table, searches it by one of
// up to three indexes as the user types, optionally shows a detail pane, and returns the key of
// the chosen row. The table stays the caller's: its index and filter are as they were after
// the run.
class TInformacionForm : public QDialog {
  Q_OBJECT

 public:
  explicit TInformacionForm(QWidget *owner = nullptr);
  ~TInformacionForm() override;

  // True when the dialog ran (result() then tells whether a row was chosen); false when an
  // error stopped it (its message was shown).
  bool Ejecutar();

  // Filled in by the caller before each run.
  plat::Table *Tabla = nullptr;
  int CampoClave = 0;
  QString Clave;
  std::array<int, 4> Columnas{{-1, -1, -1, -1}};
  QStringList TitulosBusqueda;
  QStringList IndicesBusqueda;
  int BotonInicial = 1;
  TCamposDetalle CamposDetalle;
  QString Filtro;
  TClaseDetalle ClaseDetalle;

  // Controls.
  TRejillaDatos *Grid;
  QWidget *Panel3;
  QLabel *lbBuscarPor;
  QLineEdit *EBuscar;
  QToolButton *Buscar1, *Buscar2, *Buscar3;
  QSplitter *Splinter;
  QWidget *Detalles;
  QLabel *Label1, *Label2;
  QPushButton *InfoBtn;

  void RefrescarDetalle();
  void ActualizarEtiquetaBusqueda();
  // Pane state: 0 none, 1 shown, 2 hidden.
  int EstadoPanel() const { return InfoBtn->property("Tag").toInt(); }
  TFDetBrowse *PanelDetalle() const { return panel_; }

 protected:
  bool eventFilter(QObject *o, QEvent *e) override;
  void showEvent(QShowEvent *e) override;
  void changeEvent(QEvent *e) override;
  void done(int r) override;

 private:
  void BuscarTexto();
  void BuscarClick(QToolButton *b);
  void TituloClick(int columna);
  void InfoBtnClick();
  void Elegir();
  void Cerrar();
  // The run's Filtro put on the table together with the table's own (raises what reading it
  // raises), and the table's own put back.
  void PonerFiltro();
  void QuitarFiltro(bool decir);
  QString ClaveActual();
  QToolButton *BotonPulsado() const;
  void FijarEstadoPanel(int e) { InfoBtn->setProperty("Tag", e); }
  void AnchoZona(int ancho);
  // Widens the window when the pane would leave the grid less than its minimum.
  void DarLugarAlPanel();

  QString IndiceAnterior;
  bool Activado = false;
  int sumaColumnas_ = 0;
  bool ignorarActivacion_ = false;
  bool filtroPuesto_ = false;
  QString filtroAnterior_;
  bool filtradoAnterior_ = false;
  QPointer<TFDetBrowse> panel_;
  QPointer<QScrollArea> zona_;
  int anchoSinPanel_ = 0;  // the window's width before a pane widened it; 0 when none did
};

// The program's one lookup window (kept in the run's state), created at start-up; callers that
// find none create it.
TInformacionForm *VentanaInformacion();

// Looks up a record of a master (customers, providers, salespersons) by its name (index "Nombre_")
// or its code (the primary key, field 0), the name first, with `detalle` beside the grid (none:
// no pane). Answers the chosen code, empty when nothing was chosen.
QString BuscarPorNombreOCodigo(plat::Table *tabla, TClaseDetalle detalle = {});
