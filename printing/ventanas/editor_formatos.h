#pragma once
// The print-format editor: the window in which a shop owner moves the fields of one of the
// eleven document print formats so that they land on a pre-printed form, without the general
// report designer. Header, lines and footer are grids of cells standing for the page; the
// format's elements are dropped into the cells from a field list, a property bar edits the
// chosen one, a border menu the section's frame, and an options page the paper and text-mode
// printing. Saving writes the format's definition file and builds and writes its layout, the
// file that documents of that kind print with.
//
//   TEditorFormatosImpresion::EditarFormato(8000);   // modal; errors while loading pass on
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <memory>
#include <vector>

#include "core/widgets/rejilla_edicion.h"
#include "printing/modelo_formato.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TConstructorFormato;
class TEditorFormatosImpresion;

// A section grid of the editor: a text grid whose cells also hold the element they show, and
// whose presses start the dragging of that element.
class TRejillaFormato : public TEditStringGrid {
  Q_OBJECT

 public:
  TRejillaFormato(TEditorFormatosImpresion *editor, QWidget *parent);
  TElementoDesc *Objects(int col, int row) const;
  void SetObjects(int col, int row, TElementoDesc *e);
  // The cell under a point of the viewport (false on the thin top row or outside the cells).
  bool CeldaEn(const QPoint &enViewport, int *col, int *row) const;

 protected:
  void mousePressEvent(QMouseEvent *e) override;

 private:
  TEditorFormatosImpresion *editor_;
  std::vector<TElementoDesc *> objetos_;
};

class TEditorFormatosImpresion : public QDialog {
  Q_OBJECT

 public:
  explicit TEditorFormatosImpresion(QWidget *owner = nullptr);
  ~TEditorFormatosImpresion() override;

  // Opens the format of catalogue id `id` in a new editor and shows it modally. An error while
  // loading passes to the caller and nothing is shown.
  static void EditarFormato(int id);
  // Loads the format (the reports folder of the installation, or `carpetaReportes`), fills the
  // grids and the options page and clears the modified flag.
  bool CargarFormato(int id, const QString &carpetaReportes = QString());
  // Stores the grids and options into the open format and frees it.
  void LiberarFormato();

  TFormatoDesc *Formato() const { return formato_.get(); }
  TConstructorFormato *Constructor() const { return constructor_.get(); }
  bool Modificado() const { return modificado_; }
  TElementoDesc *ElementoActual() const { return elemento_; }
  TSeccionDesc *SeccionActual() const { return seccion_; }
  TRejillaFormato *RejillaActual() const { return rejilla_; }

  // What the grid rows mean.
  static int PrimeraFila(const TRejillaFormato *g);  // first element row
  int FilaTitulos(const TRejillaFormato *g) const;   // -1 when the grid has none
  TSeccionDesc *SeccionDe(const TRejillaFormato *g) const;
  bool EsLineas(const TRejillaFormato *g) const { return g == gLineas; }

  // Grid widths: section widths show scaled, heights unscaled.
  static int AnchoAPixeles(int decimas);
  static int PixelesAAncho(int pixeles);

  // The commands.
  void MostrarSeccion(TSeccionDesc *s);  // none: the options page
  void GuardarSeccion(TSeccionDesc *s);  // none: the options page
  bool ConstruirReporte();
  bool Grabar();
  void VistaPrevia();
  void InsertarCampo();
  void EliminarEnGrid();
  void MostrarPropiedades(TElementoDesc *e);

  // The separators, in pixels of the design page.
  int AltoEncabezado() const { return altoEncab_; }
  int SeparacionEncabezado() const { return sepEncab_; }
  int SeparacionPie() const { return sepPie_; }
  int AltoPie() const { return altoPie_; }
  int AltoAreaLineas() const;

  // Controls the tests and the layout refer to.
  QToolButton *BoldBtn, *ItalicBtn, *SubrayadoBtn, *LeftJustify, *CenterJustify, *RightJustify;
  QToolButton *BordesBtn, *GrabarBtn, *VerBtn, *LogoBtn, *EliminarCampoBtn;
  QComboBox *cbTipoLetra, *cbColor;
  QSpinBox *seTamanoLetra;
  QDoubleSpinBox *seAncho;
  QLineEdit *ETextoEtiqueta;
  QTabWidget *Carpetas;
  QWidget *TabHoja, *TabOpciones, *Panel1, *BarraPropiedades;
  TRejillaFormato *gEncab, *gLineas, *gPie;
  QLabel *lEncab, *lLineas, *lPie;
  QFrame *SepEncab, *SepPie;
  QLabel *iUp1 = nullptr, *iDown1 = nullptr, *iDown2 = nullptr, *iUp3 = nullptr, *iDown3 = nullptr;
  QPushButton *InsertarCampoBtn;
  QListWidget *lCampos = nullptr;
  QComboBox *PaperSize;
  QDoubleSpinBox *seAnchoPagina, *seLargoPagina;
  QSpinBox *seMargenSuperior, *seMargenInferior, *seMargenIzquierdo, *seMargenDerecho;
  QGroupBox *OrientationRadioGroup;
  QRadioButton *rbVertical, *rbHorizontal;
  QCheckBox *chImprimirModoDOS;
  QComboBox *cbTipoEmulacion;
  QMenu *PopupMenu1, *MenuEnGrid, *MenuTipoLinea, *MenuTamanoLinea;
  QAction *BordeSup, *BordeInf, *BordeIzq, *BordeDer, *BordeEntreColumnas;
  QList<QAction *> TiposLinea;   // tags 1 to 4
  QList<QAction *> TamanosLinea;  // widths 1 to 3
  QAction *mnGrabar, *mnVistaPreliminar, *mnSalir, *mnEliminar, *mnPropiedades;

 protected:
  bool eventFilter(QObject *o, QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void showEvent(QShowEvent *e) override;
  void closeEvent(QCloseEvent *e) override;

 private:
  friend class TRejillaFormato;
  void Crear();
  void CrearBarra();
  QToolButton *CrearBotonBordes();
  void ConectarBarra();
  void CrearDiseno();
  void CrearOpciones();
  void PrepararRejilla(TRejillaFormato *g, int cols, int filas, int altoFijo);
  void Reacomodar();
  int AnchoRejilla(const TRejillaFormato *g) const;

  // Grids.
  void EntrarRejilla(TRejillaFormato *g);
  void SeleccionarCelda(TRejillaFormato *g, int col, int row, bool &puede);
  TElementoDesc *ElementoDeCelda(TRejillaFormato *g, int col, int row) const;
  void LimpiarRejilla(TRejillaFormato *g);
  void PonerEnCelda(TRejillaFormato *g, int col, int row, TElementoDesc *e);
  void Vaciar(TRejillaFormato *g, int col, int row);
  void Descartar(TElementoDesc *e);
  void ActualizarTitulos();
  void AjustarAnchoColumna(int col);
  void AnchoColumnaAElementos(int col);
  void InsertarElemento(TRejillaFormato *g, int col, int row, TElementoDesc *e);
  void MoverElemento(TRejillaFormato *g, int sc, int sr, int tc, int tr);
  void IntercambiarCeldas(TRejillaFormato *g, int c1, int r1, int c2, int r2);
  void DesplazarColumna(TRejillaFormato *g, int col, int desde);
  void DesplazarFila(TRejillaFormato *g, int row, int desde);
  void EliminarCelda(TRejillaFormato *g, int col, int row);
  QString ElegirImagen();
  void Modificar();

  // Dragging: from a grid cell or from the field list, dropped on a cell or on the page.
  void IniciarArrastre(QWidget *origen, int col, int row, const QPoint &global);
  void TerminarArrastre(const QPoint &global);
  bool AceptaSoltar(TRejillaFormato *destino, int col, int row) const;

  // Property bar and border menu.
  void BoldBtnClick(int tag);
  void JustificarClick(int tag);
  void BordeClick(int tag);
  void PunteadoClick(int tag);
  void TamanoBordeClick(int ancho);
  void MostrarBordes();
  void PaperSizeChange();
  void ArrastrarSeparador(QLabel *manija, int dy);

  std::unique_ptr<TFormatoDesc> formato_;
  std::unique_ptr<TConstructorFormato> constructor_;
  TRejillaFormato *rejilla_ = nullptr;
  TSeccionDesc *seccion_ = nullptr;
  TElementoDesc *elemento_ = nullptr;
  int indiceLista_ = -1;  // the entry dragged from the field list
  bool modificado_ = false;
  bool llenando_ = false;
  // Dragging.
  QPointer<QWidget> origenArrastre_;
  int colOrigen_ = -1, filaOrigen_ = -1;
  QPoint inicioArrastre_;
  bool arrastrando_ = false, pendiente_ = false;
  // Separators.
  QLabel *manija_ = nullptr;
  int yManija_ = 0;
  int altoEncab_ = 93, sepEncab_ = 17, sepPie_ = 17, altoPie_ = 87;
  int altoLineasFila2_ = 17;
};
