/*
 * Edits a print format on screen: three grids show its header, body and foot, and a filled cell
 * points to an element that the section's Actuales list owns. CargarFormato reads the model and
 * fills the grids; edits go through the property bar, the menus or a drag and change the elements
 * at once, while positions and page options reach the model only in GuardarSeccion, which
 * therefore runs before building, saving or previewing. rejilla_, seccion_ and elemento_ follow
 * the cell chosen, llenando_ mutes the controls while code fills them, and LiberarFormato empties
 * the grids before the model goes.
 */
#include "printing/ventanas/editor_formatos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QPixmap>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/widgets/modo_dos.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "platform/inifile.h"
#include "platform/report/textmode.h"
#include "platform/report/vista/preview.h"
#include "printing/constructor_formato.h"
#include "printing/ventanas/repprop.h"

namespace {

// The grids show the page narrower than it is, so that a whole section fits beside the field
// list; heights show at their size.
constexpr double kEscalaAncho = 0.4534506;
// The reciprocal of kEscalaAncho. The two must change together, or a width would drift each time
// it goes to pixels and back.
constexpr double kEscalaInversa = 2.2053118906447584;

// The row counts include the fixed row 0, so a free grid holds elements in rows 1 to 14 and the
// lines grid in rows 3 and 4.
const int kFilasLibres = 15;  // free grids: the thin top row and 14 rows of cells
const int kFilasLineas = 5;   // lines: thin top row, titles, gap, two rows of cells
const int kFilaTitulos = 1;
const int kFilaSeparacion = 2;
const int kAltoFila = 18;
const int kAnchoColumnaVacia = 60;

// nearbyint follows the current rounding mode, by default halves to the even number: 2.5 gives 2
// and 3.5 gives 4.
int Redondear(double v) { return static_cast<int>(std::nearbyint(v)); }

// The standard colours of the colour box, with their stored values (blue in the high byte).
struct Color {
  const char *nombre;
  int valor;
};
const Color kColores[] = {{"Negro", 0x000000},     {"Marrón", 0x000080},  {"Verde", 0x008000},
                          {"Oliva", 0x008080},     {"Azul marino", 0x800000}, {"Púrpura", 0x800080},
                          {"Verde azulado", 0x808000}, {"Gris", 0x808080},  {"Plateado", 0xC0C0C0},
                          {"Rojo", 0x0000FF},      {"Lima", 0x00FF00},    {"Amarillo", 0x00FFFF},
                          {"Azul", 0xFF0000},      {"Fucsia", 0xFF00FF},  {"Aguamarina", 0xFFFF00},
                          {"Blanco", 0xFFFFFF}};

QToolButton *BotonFijo(QWidget *padre, const QString &texto, const QString &ayuda, bool marcable) {
  auto *b = new QToolButton(padre);
  b->setText(texto);
  b->setToolTip(ayuda);
  b->setCheckable(marcable);
  b->setAutoRaise(true);
  b->setMinimumSize(26, 24);
  b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return b;
}

}  // namespace

// ---- The section grid ----------------------------------------------------------------------

TRejillaFormato::TRejillaFormato(TEditorFormatosImpresion *editor, QWidget *parent)
    : TEditStringGrid(parent), editor_(editor) {}

// The pointers lie row by row in one vector. A position outside the grid, or one not stored yet,
// answers null, so callers can probe a cell without checking it first.
TElementoDesc *TRejillaFormato::Objects(int col, int row) const {
  const size_t i = static_cast<size_t>(row) * ColCount() + col;
  return col >= 0 && col < ColCount() && row >= 0 && i < objetos_.size() ? objetos_[i] : nullptr;
}

// Stores a borrowed pointer; the grid never frees it. The index depends on ColCount, for instance
// cell (2, 3) of a grid with 7 columns is 3 * 7 + 2 = 23, so changing the number of columns while
// elements are stored would shift them. A position outside the grid is ignored.
void TRejillaFormato::SetObjects(int col, int row, TElementoDesc *e) {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return;
  objetos_.resize(static_cast<size_t>(RowCount()) * ColCount(), nullptr);
  objetos_[static_cast<size_t>(row) * ColCount() + col] = e;
}

// Expects viewport coordinates, as indexAt does. The view's rows leave out the fixed ones, so with
// one fixed row the view's row 2 is grid row 3. On false, col and row are left untouched.
bool TRejillaFormato::CeldaEn(const QPoint &p, int *col, int *row) const {
  const QModelIndex i = indexAt(p);
  if (!i.isValid()) return false;
  *col = i.column();
  *row = i.row() + FixedRows();
  return true;
}

void TRejillaFormato::mousePressEvent(QMouseEvent *e) {
  // The grid has to be the current one before the base class moves the selection, because
  // SeleccionarCelda ignores a grid other than rejilla_.
  if (editor_->rejilla_ != this) editor_->EntrarRejilla(this);
  int c = 0, r = 0;
  // A press outside the cells stops here and leaves the selection as it was.
  if (!CeldaEn(e->position().toPoint(), &c, &r)) return;
  // The focus moves first, as it does before a click is handled: the grid left answers its own
  // checks, then the cell pressed is chosen.
  if (!hasFocus() && !isAncestorOf(QApplication::focusWidget())) setFocus(Qt::MouseFocusReason);
  // The base class selects the cell before the menu opens, so that the menu's delete entry, which
  // works on the current cell, acts on the one under the mouse.
  TEditStringGrid::mousePressEvent(e);
  if (e->button() == Qt::RightButton) {
    editor_->MenuEnGrid->popup(e->globalPosition().toPoint());
    return;
  }
  // A drag starts only if the cell pressed really became the current one, since the selection can
  // be refused or sent on to another row. The titles row is left out because it is for typing.
  if (e->button() == Qt::LeftButton && r != editor_->FilaTitulos(this) && Row() == r && Col() == c)
    editor_->IniciarArrastre(this, c, r, e->globalPosition().toPoint());
}

// ---- Construction ----------------------------------------------------------------------------

TEditorFormatosImpresion::TEditorFormatosImpresion(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FormatoForm"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  Crear();
  // No field of the list is being dragged yet; AceptaSoltar refuses a negative index.
  indiceLista_ = -1;
  MostrarPropiedades(nullptr);
}

TEditorFormatosImpresion::~TEditorFormatosImpresion() {
  // The application would otherwise keep calling a filter on an object that is gone, and the
  // override cursor, which Qt keeps on a stack, would stay for the whole program.
  if (pendiente_) qApp->removeEventFilter(this);
  if (arrastrando_) QApplication::restoreOverrideCursor();
  // The layout lets go of the model's references to its objects, so it goes first.
  constructor_.reset();
  formato_.reset();
}

void TEditorFormatosImpresion::Crear() {
  auto *raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  auto *barraMenu = new QMenuBar(this);
  QMenu *formatos = barraMenu->addMenu(QStringLiteral("&Formatos"));
  mnGrabar = formatos->addAction(QStringLiteral("&Grabar..."));
  mnGrabar->setShortcut(Qt::Key_F9);
  mnVistaPreliminar = formatos->addAction(QStringLiteral("&Vista Preliminar"));
  mnVistaPreliminar->setShortcut(Qt::Key_F8);
  formatos->addSeparator();
  mnSalir = formatos->addAction(QStringLiteral("&Salir"));
  // The keys work wherever the focus is in the window.
  addAction(mnGrabar);
  addAction(mnVistaPreliminar);
  connect(mnGrabar, &QAction::triggered, this, [this] { Grabar(); });
  connect(mnVistaPreliminar, &QAction::triggered, this, [this] { VistaPrevia(); });
  connect(mnSalir, &QAction::triggered, this, &QWidget::close);
  raiz->setMenuBar(barraMenu);

  // The bar comes before the grids, whose handlers write into its label box.
  CrearBarra();
  raiz->addWidget(BarraPropiedades);
  Carpetas = new QTabWidget(this);
  TabHoja = new QWidget;
  TabOpciones = new QWidget;
  Carpetas->addTab(TabHoja, QStringLiteral("Diseño"));
  Carpetas->addTab(TabOpciones, QStringLiteral("Opciones"));
  raiz->addWidget(Carpetas, 1);
  CrearDiseno();
  CrearOpciones();

  MenuEnGrid = new QMenu(this);
  mnEliminar = MenuEnGrid->addAction(QStringLiteral("Eliminar"));
  mnPropiedades = MenuEnGrid->addAction(QStringLiteral("Propiedades..."));
  mnPropiedades->setEnabled(false);
  // The menu entry has no cell of its own: it deletes at the current cell of rejilla_, which the
  // right press has just set.
  connect(mnEliminar, &QAction::triggered, this, [this] { EliminarEnGrid(); });
  resize(1000, 700);
}

void TEditorFormatosImpresion::CrearBarra() {
  BarraPropiedades = new QWidget(this);
  auto *h = new QHBoxLayout(BarraPropiedades);
  h->setContentsMargins(4, 2, 4, 2);
  h->setSpacing(2);
  GrabarBtn = BotonFijo(BarraPropiedades, QStringLiteral("Grabar"), QStringLiteral("Grabar el formato actual"), false);
  VerBtn = BotonFijo(BarraPropiedades, QStringLiteral("Ver"), QStringLiteral("Vista preliminar del formato"), false);
  connect(GrabarBtn, &QToolButton::clicked, this, [this] { Grabar(); });
  connect(VerBtn, &QToolButton::clicked, this, [this] { VistaPrevia(); });
  h->addWidget(GrabarBtn);
  h->addWidget(VerBtn);
  h->addSpacing(8);

  cbTipoLetra = new QComboBox(BarraPropiedades);
  // Editable, so that setCurrentText can show a font that is not installed; a box with a fixed
  // list would ignore the name.
  cbTipoLetra->setEditable(true);
  cbTipoLetra->addItems(QFontDatabase::families());
  cbTipoLetra->setToolTip(QStringLiteral("Tipo de Letra"));
  cbTipoLetra->setMinimumWidth(150);
  seTamanoLetra = new QSpinBox(BarraPropiedades);
  seTamanoLetra->setRange(1, 200);
  seTamanoLetra->setToolTip(QStringLiteral("Tamaño de Letra"));
  cbColor = new QComboBox(BarraPropiedades);
  for (const Color &c : kColores) {
    QPixmap muestra(12, 12);
    // The stored value has red in the low byte: 0x800000 gives red 0, green 0 and blue 128.
    muestra.fill(QColor(c.valor & 0xFF, (c.valor >> 8) & 0xFF, (c.valor >> 16) & 0xFF));
    // The stored value travels as item data, which is what the change handler reads and what
    // MostrarPropiedades searches for.
    cbColor->addItem(QIcon(muestra), QString::fromUtf8(c.nombre), c.valor);
  }
  cbColor->setToolTip(QStringLiteral("Color de letra"));
  h->addWidget(cbTipoLetra);
  h->addWidget(seTamanoLetra);
  h->addWidget(cbColor);
  h->addSpacing(8);

  BoldBtn = BotonFijo(BarraPropiedades, QStringLiteral("N"), QStringLiteral("Negrita"), true);
  ItalicBtn = BotonFijo(BarraPropiedades, QStringLiteral("K"), QStringLiteral("Italica"), true);
  SubrayadoBtn = BotonFijo(BarraPropiedades, QStringLiteral("S"), QStringLiteral("Subrayado"), true);
  QFont f = BoldBtn->font();
  f.setBold(true);
  BoldBtn->setFont(f);
  f = ItalicBtn->font();
  f.setItalic(true);
  ItalicBtn->setFont(f);
  f = SubrayadoBtn->font();
  f.setUnderline(true);
  SubrayadoBtn->setFont(f);
  // The tags 0, 1 and 2 are those BoldBtnClick turns into style bits. Each lambda copies its tag,
  // so the later increment does not reach it.
  int tag = 0;
  for (QToolButton *b : {BoldBtn, ItalicBtn, SubrayadoBtn}) {
    connect(b, &QToolButton::clicked, this, [this, tag] { BoldBtnClick(tag); });
    h->addWidget(b);
    ++tag;
  }
  h->addSpacing(8);
  LeftJustify = BotonFijo(BarraPropiedades, QStringLiteral("Izq."), QStringLiteral("Justificación a la izquierda"), true);
  CenterJustify = BotonFijo(BarraPropiedades, QStringLiteral("Cen."), QStringLiteral("Justificación centrada"), true);
  RightJustify = BotonFijo(BarraPropiedades, QStringLiteral("Der."), QStringLiteral("Justificación a la derecha"), true);
  // The numbers are the values of Alineacion, where 1 is right and 2 is centred, so they do not
  // follow the order of the buttons.
  const QList<QPair<QToolButton *, int>> alineaciones = {{LeftJustify, 0}, {CenterJustify, 2}, {RightJustify, 1}};
  for (const auto &p : alineaciones) {
    const int t = p.second;
    connect(p.first, &QToolButton::clicked, this, [this, t] { JustificarClick(t); });
    h->addWidget(p.first);
  }
  h->addSpacing(8);

  h->addWidget(CrearBotonBordes());
  h->addSpacing(8);

  seAncho = new QDoubleSpinBox(BarraPropiedades);
  seAncho->setDecimals(1);
  // The minimum lies one step of the single decimal below zero and is shown as the special text.
  // That keeps an automatic width apart from a real width of 0.0.
  seAncho->setRange(-0.1, 999.9);
  seAncho->setSingleStep(1);
  seAncho->setSpecialValueText(QStringLiteral("Auto"));
  seAncho->setToolTip(QStringLiteral("Ancho en milimetros de la Etiqueta"));
  ETextoEtiqueta = new QLineEdit(BarraPropiedades);
  ETextoEtiqueta->setToolTip(QStringLiteral("Etiqueta que aparecerá en el formato"));
  ETextoEtiqueta->setFixedHeight(cbTipoLetra->sizeHint().height());
  ETextoEtiqueta->setMinimumWidth(180);
  h->addWidget(seAncho);
  h->addWidget(ETextoEtiqueta, 1);
  LogoBtn = BotonFijo(BarraPropiedades, QStringLiteral("Logo..."), QStringLiteral("Seleccionar la imagen del logo"), false);
  EliminarCampoBtn = BotonFijo(BarraPropiedades, QStringLiteral("✖"), QStringLiteral("Eliminar el campo"), false);
  h->addWidget(LogoBtn);
  h->addWidget(EliminarCampoBtn);

  // Last, because it connects boxes and buttons that must all exist by then.
  ConectarBarra();
}

// The borders' button and its menu: which sides, the line's kind and its width.
QToolButton *TEditorFormatosImpresion::CrearBotonBordes() {
  PopupMenu1 = new QMenu(this);
  BordeSup = PopupMenu1->addAction(QStringLiteral("Superior"));
  BordeInf = PopupMenu1->addAction(QStringLiteral("Inferior"));
  BordeIzq = PopupMenu1->addAction(QStringLiteral("Izquierdo"));
  BordeDer = PopupMenu1->addAction(QStringLiteral("Derecho"));
  BordeEntreColumnas = PopupMenu1->addAction(QStringLiteral("Entre Columnas"));
  // Tags 1 to 5 follow the order of Bordes: BordeClick flips Bordes[tag - 1], and MostrarBordes
  // walks the same actions in the same order.
  int tag = 1;
  for (QAction *a : {BordeSup, BordeInf, BordeIzq, BordeDer, BordeEntreColumnas}) {
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, tag] { BordeClick(tag); });
    ++tag;
  }
  PopupMenu1->addSeparator();
  MenuTipoLinea = PopupMenu1->addMenu(QStringLiteral("Tipo de Linea"));
  // Position t in TiposLinea stands for the stored value t + 1. MostrarBordes counts on that, so a
  // new kind of line can only be added at the end without changing the meaning of stored formats.
  tag = 1;
  for (const char *t : {"_________________", ". . . . . . . . . . . . . . . . .", "__ . __ . __ . __ . __ .",
                        "__ __ __ __ __ __ __"}) {
    QAction *a = MenuTipoLinea->addAction(QString::fromLatin1(t));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, tag] { PunteadoClick(tag); });
    TiposLinea << a;
    ++tag;
  }
  MenuTamanoLinea = PopupMenu1->addMenu(QStringLiteral("Tamaño de Linea"));
  // Counted from 1 as well, here with the tag being the value stored in AnchoLinea.
  tag = 1;
  for (const char *t : {"1 punto", "2 Punto", "3 Punto"}) {
    QAction *a = MenuTamanoLinea->addAction(QString::fromLatin1(t));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, tag] { TamanoBordeClick(tag); });
    TamanosLinea << a;
    ++tag;
  }
  BordesBtn = BotonFijo(BarraPropiedades, QStringLiteral("Bordes"), QStringLiteral("Bordes de la sección"), false);
  BordesBtn->setMenu(PopupMenu1);
  // The button has no action of its own; a click opens the menu at once.
  BordesBtn->setPopupMode(QToolButton::InstantPopup);
  return BordesBtn;
}

// What the bar's boxes change in the element chosen.
void TEditorFormatosImpresion::ConectarBarra() {
  connect(cbTipoLetra, &QComboBox::currentTextChanged, this, [this](const QString &t) {
    // While MostrarPropiedades fills the box, llenando_ keeps the change from being written back.
    // An empty text is ignored too, so wiping the box to type another name does not blank the
    // element's font.
    if (llenando_ || !elemento_ || t.isEmpty()) return;
    elemento_->Fuente = t.left(60);
    Modificar();
  });
  connect(seTamanoLetra, &QSpinBox::valueChanged, this, [this](int v) {
    if (llenando_ || !elemento_) return;
    elemento_->Tamano = v;
    Modificar();
  });
  connect(cbColor, &QComboBox::currentIndexChanged, this, [this](int i) {
    // An index of -1 means that no colour is chosen and leaves the element's colour alone.
    if (llenando_ || !elemento_ || i < 0) return;
    elemento_->Color = cbColor->itemData(i).toInt();
    Modificar();
  });
  connect(seAncho, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (llenando_ || !elemento_) return;
    // The box shows millimetres and the element keeps tenths: 25.4 is stored as 254. Anything
    // below zero is the automatic width and is stored as -1.
    elemento_->AnchoValor = v < 0 ? -1 : Redondear(v * 10);
    Modificar();
  });
  connect(ETextoEtiqueta, &QLineEdit::textChanged, this, [this](const QString &t) {
    if (llenando_ || !elemento_) return;
    elemento_->Rotulo = t.left(100);
    // The titles row of the lines shows the label of the first element in each column, so it has
    // to follow what is typed here.
    if (rejilla_ == gLineas) ActualizarTitulos();
    Modificar();
  });
  connect(LogoBtn, &QToolButton::clicked, this, [this] {
    // Only an image element keeps a file name in Expresion, so the button does nothing for other
    // kinds.
    if (!elemento_ || elemento_->Tipo != teImagen) return;
    const QString archivo = ElegirImagen();
    // Cancelling the file dialog keeps the image chosen before.
    if (archivo.isEmpty()) return;
    elemento_->Expresion = archivo.left(255);
    Modificar();
  });
  connect(EliminarCampoBtn, &QToolButton::clicked, this, [this] { EliminarEnGrid(); });
}

// Gives a grid its fixed shape, its look and its handlers. The comparisons with gLineas need that
// member to be set already, which is why CrearDiseno creates the three grids before preparing the
// first.
void TEditorFormatosImpresion::PrepararRejilla(TRejillaFormato *g, int cols, int filas, int altoFijo) {
  g->SetFixedCols(0);
  g->SetColCount(cols);
  g->SetRowCount(filas);
  g->SetFixedRows(1);
  g->SetRowCount(filas);
  g->horizontalHeader()->setMinimumHeight(altoFijo);
  // Minimum and maximum are equal, which pins the fixed top row to a strip a few pixels high.
  g->horizontalHeader()->setMaximumHeight(altoFijo);
  // Columns can be as narrow as one pixel, the least AjustarAnchoColumna sets; the style's own
  // minimum would widen them and falsify the scaled widths.
  g->horizontalHeader()->setMinimumSectionSize(1);
  // The page is shown at less than half its width: a small font lets the captions fit.
  QFont letra = g->font();
  letra.setPointSize(8);
  g->setFont(letra);
  g->verticalHeader()->setDefaultSectionSize(kAltoFila);
  g->verticalHeader()->setMinimumSectionSize(1);
  g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setVerticalScrollBarPolicy(g == gLineas ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  for (int c = 0; c < cols; ++c) g->SetColWidths(c, kAnchoColumnaVacia);
  g->OnSelectCell = [this](TEditStringGrid *s, int c, int r, bool &puede) {
    SeleccionarCelda(static_cast<TRejillaFormato *>(s), c, r, puede);
  };
  g->OnEnter = [this](TEditStringGrid *s) { EntrarRejilla(static_cast<TRejillaFormato *>(s)); };
  // The number of rows is fixed, so the grid's own ways to add, drop or skip a row are all
  // refused, even for rows without any element.
  g->OnNewRow = [](TEditStringGrid *, int, bool &acepta) { acepta = false; };
  g->OnGetRowIsEmpty = [](TEditStringGrid *, int, bool &vacia) { vacia = false; };
  g->OnCanDeleteRow = [](TEditStringGrid *, int, bool &puede) { puede = false; };
  // Only the column titles of the lines can be typed into.
  g->OnCanEditShow = [this](TEditStringGrid *s, int, bool &puede) {
    // Combined with the value received, so that a refusal already made by the grid stands.
    puede = puede && s == gLineas && s->Row() == kFilaTitulos;
  };
  g->OnCanEditModify = [this](TEditStringGrid *s, int, bool &puede) {
    puede = puede && s == gLineas && s->Row() == kFilaTitulos;
  };
  if (g == gLineas) {
    g->OnSetEditText = [this](TEditStringGrid *, int, int r, const QString &t) {
      // Typing in a title goes through the label box, whose handler stores Rotulo and refreshes
      // the titles. The round trip ends there, because ActualizarTitulos writes only titles that
      // differ.
      if (r == kFilaTitulos && !llenando_) ETextoEtiqueta->setText(t);
    };
    g->OnGetTextAlignment = [this](TEditStringGrid *, int c, Qt::Alignment &a) {
      // A whole column, its title included, takes the alignment of its first element; an empty
      // column keeps the grid's default.
      const TElementoDesc *e = gLineas->Objects(c, PrimeraFila(gLineas));
      if (!e) return;
      a = e->Alineacion == 1 ? Qt::AlignRight : e->Alineacion == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    };
    g->OnColumnSized = [this](TEditStringGrid *) {
      // Widths set by the code itself are skipped. Without this guard, AjustarAnchoColumna would
      // have the elements' widths overwritten by values rounded to whole pixels.
      if (llenando_ || !formato_) return;
      // The handler is not told which column changed, so all of them are read again.
      for (int c = 0; c < gLineas->ColCount(); ++c) AnchoColumnaAElementos(c);
    };
  }
}

void TEditorFormatosImpresion::CrearDiseno() {
  Panel1 = new QWidget(TabHoja);
  auto *l = new QVBoxLayout(TabHoja);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(Panel1);
  // The grids have no layout. The filter sees the panel's resize and calls Reacomodar, which
  // places everything by hand.
  Panel1->installEventFilter(this);
  Panel1->setMinimumSize(600, 320);

  gEncab = new TRejillaFormato(this, Panel1);
  gLineas = new TRejillaFormato(this, Panel1);
  gPie = new TRejillaFormato(this, Panel1);
  // These names are more than labels: PrimeraFila recognises the lines grid by its name.
  gEncab->setObjectName(QStringLiteral("gEncab"));
  gLineas->setObjectName(QStringLiteral("gLineas"));
  gPie->setObjectName(QStringLiteral("gPie"));
  PrepararRejilla(gEncab, 3, kFilasLibres, 3);
  PrepararRejilla(gLineas, 7, kFilasLineas, 4);
  PrepararRejilla(gPie, 3, kFilasLibres, 3);
  // The vertical header does not count the fixed row, so grid row 1, the titles, is its section 0.
  gLineas->verticalHeader()->resizeSection(kFilaTitulos - 1, 16);
  gLineas->verticalHeader()->resizeSection(kFilaSeparacion - 1, altoLineasFila2_);
  QFont negrita = font();
  negrita.setBold(true);
  lEncab = new QLabel(QStringLiteral("Encabezado"), Panel1);
  lLineas = new QLabel(QStringLiteral("Cuerpo"), Panel1);
  lPie = new QLabel(QStringLiteral("Pie de Página"), Panel1);
  for (QLabel *e : {lEncab, lLineas, lPie}) e->setFont(negrita);
  SepEncab = new QFrame(Panel1);
  SepPie = new QFrame(Panel1);
  for (QFrame *s : {SepEncab, SepPie}) {
    // Without the automatic fill the palette's colour would not be painted and the gap could not
    // be seen.
    s->setAutoFillBackground(true);
    QPalette p = s->palette();
    p.setColor(QPalette::Window, QColor(200, 200, 200));
    s->setPalette(p);
    s->setToolTip(QStringLiteral("Separación"));
  }
  auto manija = [this](const char *nombre, bool arriba) {
    auto *m = new QLabel(QString::fromUtf8(arriba ? "▲" : "▼"), Panel1);
    m->setObjectName(QString::fromLatin1(nombre));
    m->setFixedSize(14, 11);
    m->setAlignment(Qt::AlignCenter);
    QFont f = m->font();
    f.setPixelSize(9);
    m->setFont(f);
    m->setCursor(Qt::SizeVerCursor);
    m->setToolTip(QStringLiteral("Arrastre para cambiar la separación"));
    // The handle is a plain label without mouse handling; eventFilter does the dragging.
    m->installEventFilter(this);
    return m;
  };
  iUp1 = manija("iUp1", true);
  iDown1 = manija("iDown1", false);
  iDown2 = manija("iDown2", false);
  iUp3 = manija("iUp3", true);
  iDown3 = manija("iDown3", false);

  InsertarCampoBtn = new QPushButton(QStringLiteral("   Insertar"), Panel1);
  lCampos = new QListWidget(Panel1);
  // An item view receives its mouse events on the viewport, so a filter on the list itself would
  // miss the presses.
  lCampos->viewport()->installEventFilter(this);
  connect(InsertarCampoBtn, &QPushButton::clicked, this, [this] { InsertarCampo(); });
  connect(lCampos, &QListWidget::itemDoubleClicked, this, [this] { InsertarCampo(); });
}

void TEditorFormatosImpresion::CrearOpciones() {
  auto *v = new QVBoxLayout(TabOpciones);
  auto *papel = new QGroupBox(QStringLiteral("Tamaño de Papel"), TabOpciones);
  auto *gp = new QGridLayout(papel);
  PaperSize = new QComboBox(papel);
  // The order of the names is the paper number: PaperSizeChange casts the index straight to
  // rpt::PaperSize.
  PaperSize->addItems(NombresPapel());
  seAnchoPagina = new QDoubleSpinBox(papel);
  seLargoPagina = new QDoubleSpinBox(papel);
  for (QDoubleSpinBox *b : {seAnchoPagina, seLargoPagina}) {
    b->setDecimals(2);
    b->setRange(1, 9999);
    b->setSuffix(QStringLiteral(" mm"));
  }
  gp->addWidget(PaperSize, 0, 0, 1, 4);
  gp->addWidget(new QLabel(QStringLiteral("Ancho"), papel), 1, 0);
  gp->addWidget(seAnchoPagina, 1, 1);
  gp->addWidget(new QLabel(QStringLiteral("Largo"), papel), 1, 2);
  gp->addWidget(seLargoPagina, 1, 3);
  connect(PaperSize, &QComboBox::currentIndexChanged, this, [this] { PaperSizeChange(); });

  auto *margenes = new QGroupBox(QStringLiteral("Márgenes"), TabOpciones);
  auto *gm = new QGridLayout(margenes);
  seMargenSuperior = new QSpinBox(margenes);
  seMargenInferior = new QSpinBox(margenes);
  seMargenIzquierdo = new QSpinBox(margenes);
  seMargenDerecho = new QSpinBox(margenes);
  int fila = 0;
  for (const auto &p : QList<QPair<const char *, QSpinBox *>>{{"Superior (mm)", seMargenSuperior},
                                                              {"Inferior (mm)", seMargenInferior},
                                                              {"Izquierdo (mm)", seMargenIzquierdo},
                                                              {"Derecho (mm)", seMargenDerecho}}) {
    p.second->setRange(0, 999);
    // Two margins to a row, each with its label on the left: number 3 goes to row 1, label in
    // column 2 and box in column 3.
    gm->addWidget(new QLabel(QString::fromUtf8(p.first), margenes), fila / 2, (fila % 2) * 2);
    gm->addWidget(p.second, fila / 2, (fila % 2) * 2 + 1);
    connect(p.second, &QSpinBox::valueChanged, this, [this] {
      if (!llenando_) Modificar();
    });
    ++fila;
  }
  OrientationRadioGroup = new QGroupBox(QStringLiteral("Orientación"), TabOpciones);
  auto *go = new QHBoxLayout(OrientationRadioGroup);
  rbVertical = new QRadioButton(QStringLiteral("Vertical"), OrientationRadioGroup);
  rbHorizontal = new QRadioButton(QStringLiteral("Horizontal"), OrientationRadioGroup);
  go->addWidget(rbVertical);
  go->addWidget(rbHorizontal);
  go->addStretch();
  auto *texto = new QGroupBox(QStringLiteral("Impresión"), TabOpciones);
  auto *gt = new QGridLayout(texto);
  chImprimirModoDOS = new QCheckBox(QStringLiteral("Imprimir solo texto (modo MS-DOS)"), texto);
  cbTipoEmulacion = new QComboBox(texto);
  cbTipoEmulacion->setEnabled(false);
  cbTipoEmulacion->setMinimumWidth(200);
  gt->addWidget(chImprimirModoDOS, 0, 0, 1, 2);
  gt->addWidget(new QLabel(QStringLiteral("Tipo de Emulación"), texto), 1, 0);
  gt->addWidget(cbTipoEmulacion, 1, 1);
  connect(chImprimirModoDOS, &QCheckBox::toggled, this, [this](bool si) {
    // Enabling follows the check box even while the code fills the page; only the change mark is
    // held back by llenando_.
    cbTipoEmulacion->setEnabled(si);
    if (!llenando_) Modificar();
  });
  // Choosing one button toggles both, so the handler runs twice; that does no harm, as Modificar
  // only sets a flag.
  for (QRadioButton *r : {rbVertical, rbHorizontal})
    connect(r, &QRadioButton::toggled, this, [this] {
      if (!llenando_) Modificar();
    });
  for (QDoubleSpinBox *b : {seAnchoPagina, seLargoPagina})
    connect(b, &QDoubleSpinBox::valueChanged, this, [this] {
      if (!llenando_) Modificar();
    });
  connect(cbTipoEmulacion, &QComboBox::currentIndexChanged, this, [this] {
    if (!llenando_) Modificar();
  });
  auto *fila1 = new QHBoxLayout;
  fila1->addWidget(papel);
  fila1->addWidget(margenes);
  fila1->addStretch();
  auto *fila2 = new QHBoxLayout;
  fila2->addWidget(OrientationRadioGroup);
  fila2->addWidget(texto);
  fila2->addStretch();
  v->addLayout(fila1);
  v->addLayout(fila2);
  v->addStretch();
}

// ---- Geometry --------------------------------------------------------------------------------

int TEditorFormatosImpresion::AnchoAPixeles(int decimas) { return Redondear(decimas / 254.0 * 96 * kEscalaAncho); }

// Undoes AnchoAPixeles up to rounding. One pixel is about 5.8 tenths of a millimetre: a width of
// 1000 shows as 171 pixels, and 171 pixels read back as 998. Reading a width from the screen
// therefore loses a little precision.
int TEditorFormatosImpresion::PixelesAAncho(int pixeles) { return Redondear(pixeles * kEscalaInversa / 96 * 254); }

// The width at which all columns show without scrolling: the frame on both sides, the columns and,
// where it is always on, the vertical scroll bar.
int TEditorFormatosImpresion::AnchoRejilla(const TRejillaFormato *g) const {
  int w = 2 * g->frameWidth();
  for (int c = 0; c < g->ColCount(); ++c) w += g->columnWidth(c);
  if (g->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) w += g->verticalScrollBar()->sizeHint().width();
  return w;
}

int TEditorFormatosImpresion::AltoAreaLineas() const { return gLineas->height(); }

// Lays out the page from the stored heights. The header hangs from the top, the foot stands on the
// bottom and the lines take what is left. With a panel 600 high, a header of 150, a foot of 120
// and gaps of 10, the lines run from 168 to 462.
void TEditorFormatosImpresion::Reacomodar() {
  const int xl = 8, xg = 110, arriba = 8, abajo = Panel1->height() - 8;
  const int ancho = qMax(AnchoRejilla(gEncab), qMax(AnchoRejilla(gLineas), AnchoRejilla(gPie)));
  const int xm = xg + ancho + 4;
  gEncab->setGeometry(xg, arriba, AnchoRejilla(gEncab), altoEncab_);
  lEncab->move(xl, arriba);
  const int sep1 = arriba + altoEncab_;
  SepEncab->setGeometry(xg, sep1, ancho, sepEncab_);
  // An upper handle ends where the gap begins and a lower one starts where the gap ends, so each
  // marks the edge it moves.
  iUp1->move(xm, sep1 - iUp1->height());
  iDown1->move(xm, sep1 + sepEncab_);
  const int topePie = abajo - altoPie_;
  const int sep3 = topePie - sepPie_;
  gPie->setGeometry(xg, topePie, AnchoRejilla(gPie), altoPie_);
  lPie->move(xl, topePie);
  SepPie->setGeometry(xg, sep3, ancho, sepPie_);
  iUp3->move(xm, sep3 - iUp3->height());
  iDown3->move(xm, topePie);
  const int topeLineas = sep1 + sepEncab_;
  // A small window can leave no room between the gaps, so the height never falls below 2.
  gLineas->setGeometry(xg, topeLineas, AnchoRejilla(gLineas), qMax(2, sep3 - topeLineas));
  lLineas->move(xl, topeLineas);
  // Bottom edge of the gap row inside the viewport. The fixed row and the frame lie outside the
  // viewport and are added on the next line.
  const int fila2 = gLineas->rowViewportPosition(kFilaSeparacion - 1) + gLineas->rowHeight(kFilaSeparacion - 1);
  iDown2->move(xm, topeLineas + gLineas->horizontalHeader()->height() + gLineas->frameWidth() + fila2);
  const int xc = xm + iUp1->width() + 16;
  InsertarCampoBtn->setGeometry(xc, arriba, qMax(160, Panel1->width() - xc - 8), 28);
  lCampos->setGeometry(xc, arriba + 32, qMax(160, Panel1->width() - xc - 8), qMax(40, abajo - arriba - 32));
  // Handles can overlap their neighbours, and a covered one could not be grabbed.
  for (QLabel *m : {iUp1, iDown1, iDown2, iUp3, iDown3}) m->raise();
}

void TEditorFormatosImpresion::ArrastrarSeparador(QLabel *m, int dy) {
  // Moves one edge by dy pixels. A step beyond the limits is refused whole and not cut short, and
  // eventFilter notices this because the height it watches has not changed.
  if (dy == 0) return;
  const int lineas = gLineas->height();
  if (m == iUp1) {
    // The gap gives what the header takes, so the lines stay in place. With a header of 150 and a
    // gap of 10, dy = 4 gives 154 and 6, while dy = 10 is refused because the gap would be 0.
    if (altoEncab_ + dy < 2 || sepEncab_ - dy < 1) return;
    altoEncab_ += dy;
    sepEncab_ -= dy;
  } else if (m == iDown1) {
    // Widening this gap takes the room from the lines, which must keep at least one pixel.
    if (sepEncab_ + dy < 1 || lineas - dy < 1) return;
    sepEncab_ += dy;
  } else if (m == iDown2) {
    const int nuevo = altoLineasFila2_ + dy;
    // The gap under the titles has to stay below three quarters of the lines grid: with a height
    // of 200 the largest value is 149.
    if (nuevo < 1 || nuevo >= lineas * 3 / 4) return;
    altoLineasFila2_ = nuevo;
    gLineas->verticalHeader()->resizeSection(kFilaSeparacion - 1, nuevo);
  } else if (m == iUp3) {
    // Moving down shrinks the gap above the foot and lets the lines grow; the foot itself stays as
    // it is.
    if (lineas + dy < 2 || sepPie_ - dy <= 1) return;
    sepPie_ -= dy;
  } else if (m == iDown3) {
    const int sep = sepPie_ + dy, pie = altoPie_ - dy;
    // The gap grows at the cost of the foot and must stay under three quarters of what the foot
    // keeps. From a gap of 10 and a foot of 40, dy = 10 gives 20 against a limit of 22 and passes;
    // dy = 11 gives 21 against 21 and is refused.
    if (sep <= 1 || sep >= pie * 3 / 4) return;
    sepPie_ = sep;
    altoPie_ = pie;
  } else {
    return;
  }
  Reacomodar();
  Modificar();
}

// ---- Loading and closing ---------------------------------------------------------------------

void TEditorFormatosImpresion::EditarFormato(int id) {
  std::unique_ptr<TEditorFormatosImpresion> f(new TEditorFormatosImpresion(QApplication::activeWindow()));
  f->CargarFormato(id);
  if (const QScreen *p = f->screen()) f->setGeometry(p->availableGeometry());
  f->setWindowState(Qt::WindowMaximized);
  f->exec();
  // By now closeEvent has asked about unsaved changes, so the model can go.
  f->LiberarFormato();
}

bool TEditorFormatosImpresion::CargarFormato(int id, const QString &carpetaReportes) {
  // The order counts: the layout is built on the model, and PrepararReporte must run before
  // MostrarSeccion(nullptr), which reads the page from that layout.
  formato_ = CargarModeloFormato(id, this, carpetaReportes);
  setWindowTitle(formato_->Nombre);
  constructor_ = std::make_unique<TConstructorFormato>(formato_.get(), Contexto().RutaDatos);
  constructor_->Titulo = formato_->Nombre;
  constructor_->MostrarAviso = [](const QString &t) { MostrarError(t); };
  constructor_->PrepararReporte();
  MostrarSeccion(formato_->Encabezado);
  MostrarSeccion(formato_->Lineas);
  MostrarSeccion(formato_->Pie);
  MostrarSeccion(nullptr);
  // Every grid starts on its first cell of elements (never on the lines' titles or gap).
  for (TRejillaFormato *g : {gEncab, gLineas, gPie}) g->MoverA(0, PrimeraFila(g));
  elemento_ = nullptr;
  MostrarPropiedades(nullptr);
  Reacomodar();
  // Cleared at the end, so that nothing done while loading counts as a change by the user.
  modificado_ = false;
  return true;
}

void TEditorFormatosImpresion::LiberarFormato() {
  // Nothing is loaded, or it was released before; a second call does nothing.
  if (!formato_) return;
  GuardarSeccion(formato_->Encabezado);
  GuardarSeccion(formato_->Lineas);
  GuardarSeccion(formato_->Pie);
  GuardarSeccion(nullptr);
  // After storing and before the model goes. Cleared earlier, the grids would make GuardarSeccion
  // rebuild empty lists; left filled, they would point to freed elements.
  for (TRejillaFormato *g : {gEncab, gLineas, gPie}) LimpiarRejilla(g);
  elemento_ = nullptr;
  seccion_ = nullptr;
  rejilla_ = nullptr;
  // The layout made from the model goes with it, and first: it clears the model's references.
  constructor_.reset();
  formato_.reset();
}

void TEditorFormatosImpresion::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  Carpetas->setCurrentWidget(TabHoja);
  gEncab->setFocus();
  // Covers the case in which setting the focus did not enter the grid; otherwise no section would
  // be current and inserting a field would do nothing.
  if (!rejilla_) EntrarRejilla(gEncab);
  Reacomodar();
}

void TEditorFormatosImpresion::closeEvent(QCloseEvent *e) {
  // Asks only when a loaded format has changed. Any answer other than yes closes without saving.
  if (modificado_ && formato_ &&
      Confirmar(QStringLiteral("El formato ha cambiado. ¿Desea grabar los cambios efectuados?")) == plat::Button::Yes)
    Grabar();
  modificado_ = false;
  QDialog::closeEvent(e);
}

void TEditorFormatosImpresion::keyPressEvent(QKeyEvent *e) {
  // Esc closes as the close box does, asking about unsaved changes.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---- Showing and storing sections ------------------------------------------------------------

TSeccionDesc *TEditorFormatosImpresion::SeccionDe(const TRejillaFormato *g) const {
  // Null without a format, so callers must have checked formato_ or test the result. A grid that
  // is neither the header nor the lines counts as the foot.
  if (!formato_) return nullptr;
  return g == gEncab ? formato_->Encabezado : g == gLineas ? formato_->Lineas : formato_->Pie;
}

// The row that corresponds to Fila 1 of an element: below the titles and the gap in the lines,
// right below the fixed row in the other two.
int TEditorFormatosImpresion::PrimeraFila(const TRejillaFormato *g) {
  return g->objectName() == QLatin1String("gLineas") ? 3 : 1;
}

// Grids without titles answer -1, which equals no row, so callers can compare without asking which
// grid it is.
int TEditorFormatosImpresion::FilaTitulos(const TRejillaFormato *g) const { return g == gLineas ? kFilaTitulos : -1; }

// Only the cells forget their elements; the elements stay alive in the section's list.
void TEditorFormatosImpresion::LimpiarRejilla(TRejillaFormato *g) {
  for (int r = PrimeraFila(g); r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) Vaciar(g, c, r);
  if (g == gLineas)
    for (int c = 0; c < g->ColCount(); ++c) g->SetCells(c, kFilaTitulos, QString());
}

// Text, pointer and tooltip of a cell change together here, so that they always describe the same
// element. Passing null empties the cell.
void TEditorFormatosImpresion::PonerEnCelda(TRejillaFormato *g, int col, int row, TElementoDesc *e) {
  g->SetCells(col, row, e ? e->Titulo : QString());
  g->SetObjects(col, row, e);
  // A caption wider than its scaled column shows whole under the mouse.
  if (QTableWidgetItem *it = g->item(row - g->FixedRows(), col)) it->setToolTip(e ? e->Titulo : QString());
}

void TEditorFormatosImpresion::Vaciar(TRejillaFormato *g, int col, int row) { PonerEnCelda(g, col, row, nullptr); }

void TEditorFormatosImpresion::MostrarSeccion(TSeccionDesc *s) {
  // Held until the end, because each setValue and setChecked below would otherwise mark the format
  // as changed.
  llenando_ = true;
  if (!s) {
    const TBandaDesc *h = formato_->Hoja();
    const rpt::PageSettings &p = constructor_->Reporte().page;
    // A model without a sheet band counts as paper 0, and a number outside the list is brought to
    // its nearest end.
    PaperSize->setCurrentIndex(qBound(0, h ? h->Papel : 0, rpt::kPaperSizeCount - 1));
    // Width and length can be typed only for the custom paper; the other sizes follow from the
    // paper chosen.
    const bool propio = PaperSize->currentIndex() == static_cast<int>(rpt::PaperSize::Custom);
    seAnchoPagina->setEnabled(propio);
    seLargoPagina->setEnabled(propio);
    seAnchoPagina->setValue(p.width);
    seLargoPagina->setValue(p.length);
    seMargenSuperior->setValue(Redondear(p.topMargin));
    seMargenInferior->setValue(Redondear(p.bottomMargin));
    seMargenIzquierdo->setValue(Redondear(p.leftMargin));
    seMargenDerecho->setValue(Redondear(p.rightMargin));
    (p.orientation == rpt::Orientation::Landscape ? rbHorizontal : rbVertical)->setChecked(true);
    chImprimirModoDOS->setChecked(constructor_->Reporte().modoDOS);
    // Set here as well, because toggled is not emitted when the box already had that state.
    cbTipoEmulacion->setEnabled(chImprimirModoDOS->isChecked());
    cbTipoEmulacion->clear();
    cbTipoEmulacion->addItems(rpt::DosEmulationNames(plat::IniFile::Load(Contexto().ArchivoControl()), QString::fromUtf8(kSeccionEmulaciones)));
    // An emulation no longer in the control file is not found, which gives -1 and leaves the box
    // without a choice; GuardarSeccion then stores an empty name.
    cbTipoEmulacion->setCurrentIndex(cbTipoEmulacion->findText(constructor_->Reporte().emulacionDOS));
    llenando_ = false;
    return;
  }
  TRejillaFormato *g = s == formato_->Encabezado ? gEncab : s == formato_->Lineas ? gLineas : gPie;
  LimpiarRejilla(g);
  const int primera = PrimeraFila(g);
  for (TElementoDesc *e : s->Actuales) {
    // Columna and Fila count from 1: in the lines, column 2 and row 1 become cell (1, 3).
    const int c = e->Columna - 1, r = e->Fila - 1 + primera;
    if (c < 0 || c >= g->ColCount() || r < primera || r >= g->RowCount()) continue;
    e->Propietario = s;
    PonerEnCelda(g, c, r, e);
    // Only the first row of elements gives a column its title.
    if (g == gLineas && r == primera) {
      g->SetCells(c, kFilaTitulos, e->Rotulo);
      AjustarAnchoColumna(c);
    }
  }
  if (g == gLineas) {
    for (int i = 0; i < s->NumColumnas && i < g->ColCount(); ++i)
      if (s->Anchos[i] >= 0) {
        g->SetColWidths(i, AnchoAPixeles(s->Anchos[i]));
        AnchoColumnaAElementos(i);
      }
    altoLineasFila2_ = s->Separacion > 0 ? APixeles(s->Separacion) : 1;
    g->verticalHeader()->resizeSection(kFilaTitulos - 1, APixeles(s->AltoTitulos));
    g->verticalHeader()->resizeSection(kFilaSeparacion - 1, altoLineasFila2_);
  } else {
    for (int i = 0; i < s->NumColumnas && i < g->ColCount(); ++i)
      if (s->Anchos[i] >= 0) g->SetColWidths(i, AnchoAPixeles(s->Anchos[i]));
    const int sep = s->Separacion > 0 ? APixeles(s->Separacion) : 1;
    if (g == gEncab) {
      // Two pixels is also the least that ArrastrarSeparador allows for the header.
      altoEncab_ = qMax(2, APixeles(s->Alto));
      sepEncab_ = sep;
    } else {
      altoPie_ = qMax(2, APixeles(s->Alto));
      sepPie_ = sep;
    }
  }
  llenando_ = false;
  // Before the window shows, the panel has no final size; showEvent does the layout then.
  if (isVisible()) Reacomodar();
}

// Brings a section of the model up to date with its grid, or the sheet's options when s is null.
// The elements already carry their other properties, so only place, gaps, heights and widths are
// collected here.
void TEditorFormatosImpresion::GuardarSeccion(TSeccionDesc *s) {
  if (!formato_) return;
  if (!s) {
    TBandaDesc *h = formato_->Hoja();
    if (!h) return;
    // An unknown name leaves the stored paper as it was.
    const int papel = NombresPapel().indexOf(PaperSize->currentText());
    if (papel >= 0) h->Papel = papel;
    h->Ancho = seAnchoPagina->value();
    h->Largo = seLargoPagina->value();
    h->MargenSuperior = seMargenSuperior->value();
    h->MargenInferior = seMargenInferior->value();
    h->MargenIzquierdo = seMargenIzquierdo->value();
    h->MargenDerecho = seMargenDerecho->value();
    h->Orientacion = rbHorizontal->isChecked() ? 1 : 0;
    h->ModoTexto = chImprimirModoDOS->isChecked();
    h->Emulacion = cbTipoEmulacion->currentIndex() >= 0 ? cbTipoEmulacion->currentText().left(60) : QString();
    return;
  }
  TRejillaFormato *g = s == formato_->Encabezado ? gEncab : s == formato_->Lineas ? gLineas : gPie;
  // The list is rebuilt in cell order from what the grid holds; the list owns the elements.
  std::vector<std::unique_ptr<TElementoDesc>> antes;
  while (s->Actuales.Cuenta() > 0) antes.push_back(s->Actuales.Quitar(0));
  // The list is empty now and antes owns the elements. Those found in a cell go back, and any left
  // over are freed when the function ends.
  const int primera = PrimeraFila(g);
  for (int r = primera; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      TElementoDesc *e = g->Objects(c, r);
      if (!e) continue;
      for (auto &p : antes)
        if (p.get() == e) {
          // The reverse of the sum in MostrarSeccion: cell (1, 3) of the lines is stored as column
          // 2, row 1.
          e->Columna = c + 1;
          e->Fila = r - primera + 1;
          e->Propietario = s;
          // The move leaves p null, so the same element cannot be matched and added a second time.
          s->Actuales.Agregar(g->Cells(c, r), std::move(p));
          break;
        }
    }
  // The lines end here: the widths of their columns live in the elements, in AnchoTitulo and
  // AnchoValor.
  if (g == gLineas) {
    s->Separacion = ADecimas(altoLineasFila2_);
    s->Rol = 3;
    return;
  }
  s->Separacion = ADecimas(g == gEncab ? sepEncab_ : sepPie_);
  s->Alto = ADecimas(g == gEncab ? altoEncab_ : altoPie_);
  s->Rol = g == gEncab ? 1 : 2;
  s->NumColumnas = g->ColCount();
  // Anchos is filled up to ten entries at most, whatever the number of columns.
  for (int i = 0; i < g->ColCount() && i < 10; ++i) s->Anchos[i] = PixelesAAncho(g->columnWidth(i));
}

// ---- Grids -----------------------------------------------------------------------------------

void TEditorFormatosImpresion::EntrarRejilla(TRejillaFormato *g) {
  // Makes g the current grid and brings what depends on it along: the section, the field list, the
  // borders' menu and the property bar. Selecting a cell or inserting a field has no effect until
  // this has run.
  if (!formato_) return;
  rejilla_ = g;
  seccion_ = SeccionDe(g);
  InsertarCampoBtn->setText(g == gEncab    ? QStringLiteral("Insertar en \" Encabezado \"")
                            : g == gLineas ? QStringLiteral("Insertar en \" Cuerpo \"")
                                           : QStringLiteral("Insertar en \" Pie de Página \""));
  BordeEntreColumnas->setEnabled(g == gLineas);
  lCampos->clear();
  // Added in the order of Predeterminados, so a row of the list is also the index of its field;
  // InsertarCampo and the drag rely on that.
  for (TElementoDesc *e : seccion_->Predeterminados) lCampos->addItem(e->Titulo);
  // The old index belonged to the list of the previous section.
  indiceLista_ = -1;
  MostrarBordes();
  // Stored widths are refreshed from the pixels on screen; a negative one has no stored width and
  // stays so.
  for (int i = 0; i < seccion_->NumColumnas && i < g->ColCount() && i < 10; ++i)
    if (seccion_->Anchos[i] >= 0) seccion_->Anchos[i] = PixelesAAncho(g->columnWidth(i));
  // The bar shows the element of the cell the grid is on, never one of the grid just left.
  elemento_ = ElementoDeCelda(g, g->Col(), g->Row());
  MostrarPropiedades(elemento_);
}

TElementoDesc *TEditorFormatosImpresion::ElementoDeCelda(TRejillaFormato *g, int col, int row) const {
  // A title stands for the first element below it, so choosing the title edits that element.
  if (row == FilaTitulos(g)) row = PrimeraFila(g);
  return g->Objects(col, row);
}

void TEditorFormatosImpresion::SeleccionarCelda(TRejillaFormato *g, int col, int row, bool &puede) {
  // A grid being left checks its own cell again; that chooses nothing.
  if (!puede || g != rejilla_) return;
  if (g == gLineas && row == kFilaSeparacion) {
    // The gap between titles and lines holds nothing: the selection goes on to the next row.
    puede = false;
    // A flag of its own, because puede already refuses the gap and the next row needs a separate
    // answer.
    bool otra = true;
    SeleccionarCelda(g, col, row + 1, otra);
    if (otra) g->MoverA(col, row + 1);
    return;
  }
  // The move can still be refused at this point, so Col() is the column being left; its width goes
  // to its elements before another one is chosen.
  if (g == gLineas && elemento_ && rejilla_ == gLineas) AnchoColumnaAElementos(g->Col());
  elemento_ = ElementoDeCelda(g, col, row);
  MostrarPropiedades(elemento_);
  if (g == gLineas && elemento_) AjustarAnchoColumna(col);
}

// Fits a column of the lines to its widest element. Elements of 300 and 250 tenths give 300, which
// is 51 pixels at the grid's scale.
void TEditorFormatosImpresion::AjustarAnchoColumna(int col) {
  int mayor = -1;
  bool alguno = false;
  for (int r = PrimeraFila(gLineas); r < gLineas->RowCount(); ++r)
    if (const TElementoDesc *e = gLineas->Objects(col, r)) {
      alguno = true;
      mayor = qMax(mayor, e->AnchoTitulo);
    }
  // A column without elements keeps its width, so that there is still room to drop one.
  if (!alguno) return;
  int ancho;
  if (mayor > 0) {
    ancho = AnchoAPixeles(mayor);
  } else {
    // No element has a positive width, so the label of the element chosen is measured instead, or
    // 2 pixels are taken when none is chosen.
    const int texto = elemento_ ? gLineas->fontMetrics().horizontalAdvance(elemento_->Rotulo) : 2;
    ancho = Redondear(texto * kEscalaAncho);
  }
  // Restored to its former value and not to false, since MostrarSeccion calls this while it holds
  // the flag itself.
  const bool antes = llenando_;
  llenando_ = true;
  gLineas->SetColWidths(col, qMax(1, ancho));
  llenando_ = antes;
}

// Elements stacked in one column share its width, so title and value of each take the same figure,
// replacing even an automatic width.
void TEditorFormatosImpresion::AnchoColumnaAElementos(int col) {
  const int v = PixelesAAncho(gLineas->columnWidth(col));
  for (int r = PrimeraFila(gLineas); r < gLineas->RowCount(); ++r)
    if (TElementoDesc *e = gLineas->Objects(col, r)) {
      e->AnchoTitulo = v;
      e->AnchoValor = v;
    }
}

void TEditorFormatosImpresion::ActualizarTitulos() {
  for (int c = 0; c < gLineas->ColCount(); ++c) {
    const TElementoDesc *e = gLineas->Objects(c, PrimeraFila(gLineas));
    const QString t = e ? e->Rotulo : QString();
    // Writing only what differs leaves alone the title that is being typed, which already matches
    // its label.
    if (gLineas->Cells(c, kFilaTitulos) != t) gLineas->SetCells(c, kFilaTitulos, t);
  }
  gLineas->viewport()->update();
}

// Removes an element from the list that owns it, which frees it. The cell that showed it is not
// touched: the caller has to clear or overwrite it. Null is accepted, so an empty cell can be
// passed.
void TEditorFormatosImpresion::Descartar(TElementoDesc *e) {
  if (!e) return;
  // The bar lets go first, or its next change would write to a freed element.
  if (e == elemento_) {
    elemento_ = nullptr;
    MostrarPropiedades(nullptr);
  }
  for (TSeccionDesc *s : {formato_->Encabezado, formato_->Lineas, formato_->Pie}) {
    const int i = s->Actuales.IndiceDe(e);
    if (i >= 0) {
      s->Actuales.Quitar(i);
      return;
    }
  }
}

// Opens a free cell at desde by moving the rest of the column down; the element in the last row is
// lost. With 15 rows and desde 12, row 14 is discarded, 13 goes to 14, 12 to 13, and 12 is left
// empty.
void TEditorFormatosImpresion::DesplazarColumna(TRejillaFormato *g, int col, int desde) {
  const int ultima = g->RowCount() - 1;
  Descartar(g->Objects(col, ultima));
  // From the bottom up, so that each cell is copied before it is overwritten.
  for (int r = ultima; r > desde; --r) PonerEnCelda(g, col, r, g->Objects(col, r - 1));
  Vaciar(g, col, desde);
}

// The same along a row of the lines: with 7 columns and desde 4, column 6 is discarded, 5 goes to
// 6, 4 to 5, and 4 is left empty.
void TEditorFormatosImpresion::DesplazarFila(TRejillaFormato *g, int row, int desde) {
  const int ultima = g->ColCount() - 1;
  Descartar(g->Objects(ultima, row));
  for (int c = ultima; c > desde; --c) PonerEnCelda(g, c, row, g->Objects(c - 1, row));
  Vaciar(g, desde, row);
}

// Shows e, which must already belong to the section's Actuales, at the cell given. The lines make
// room to the right and the other grids downwards.
void TEditorFormatosImpresion::InsertarElemento(TRejillaFormato *g, int col, int row, TElementoDesc *e) {
  if (row == FilaTitulos(g)) row = PrimeraFila(g);
  if (g == gLineas) {
    DesplazarFila(g, row, col);
    PonerEnCelda(g, col, row, e);
    ActualizarTitulos();
  } else {
    DesplazarColumna(g, col, row);
    PonerEnCelda(g, col, row, e);
  }
  g->viewport()->update();
  Modificar();
}

void TEditorFormatosImpresion::IntercambiarCeldas(TRejillaFormato *g, int c1, int r1, int c2, int r2) {
  TElementoDesc *a = g->Objects(c1, r1);
  TElementoDesc *b = g->Objects(c2, r2);
  PonerEnCelda(g, c1, r1, b);
  PonerEnCelda(g, c2, r2, a);
}

void TEditorFormatosImpresion::MoverElemento(TRejillaFormato *g, int sc, int sr, int tc, int tr) {
  TElementoDesc *e = g->Objects(sc, sr);
  if (!e) return;
  if (g != gLineas) {
    if (!g->Objects(tc, tr)) {
      Vaciar(g, sc, sr);
      PonerEnCelda(g, tc, tr, e);
    } else if (tr == sr - 1) {
      IntercambiarCeldas(g, sc, sr, tc, tr);
    } else {
      // The source is emptied before the shift. If it were the last cell of the same column,
      // DesplazarColumna would discard and free the very element being moved.
      Vaciar(g, sc, sr);
      DesplazarColumna(g, tc, tr);
      PonerEnCelda(g, tc, tr, e);
    }
  } else {
    if (tr == sr) {
      // Within a row the elements in between close up, so none is lost: from column 1 to column 4,
      // those in 2, 3 and 4 move to 1, 2 and 3, and e goes to 4.
      if (tc > sc)
        for (int c = sc; c < tc; ++c) PonerEnCelda(g, c, sr, g->Objects(c + 1, sr));
      else
        for (int c = sc; c > tc; --c) PonerEnCelda(g, c, sr, g->Objects(c - 1, sr));
    } else {
      // The shift works on another row than the source, so it cannot touch e; an empty target
      // needs no shift.
      if (g->Objects(tc, tr)) DesplazarFila(g, tr, tc);
      Vaciar(g, sc, sr);
    }
    PonerEnCelda(g, tc, tr, e);
    ActualizarTitulos();
  }
  g->viewport()->update();
  Modificar();
}

void TEditorFormatosImpresion::EliminarCelda(TRejillaFormato *g, int col, int row) {
  if (row == FilaTitulos(g)) row = PrimeraFila(g);
  TElementoDesc *e = g->Objects(col, row);
  if (!e) return;
  // The cell forgets the element before Descartar frees it, so no cell is left pointing to it.
  Vaciar(g, col, row);
  Descartar(e);
  if (g == gLineas) ActualizarTitulos();
  g->viewport()->update();
  Modificar();
}

void TEditorFormatosImpresion::EliminarEnGrid() {
  if (rejilla_) EliminarCelda(rejilla_, rejilla_->Col(), rejilla_->Row());
}

void TEditorFormatosImpresion::InsertarCampo() {
  if (!rejilla_ || !seccion_) return;
  const int i = lCampos->currentRow();
  // A current row may be left without being selected, so both are checked before a field is taken.
  if (i < 0 || i >= seccion_->Predeterminados.Cuenta() || !lCampos->currentItem()->isSelected()) return;
  // A copy is placed, and the predefined field stays available to be inserted again.
  auto copia = seccion_->Predeterminados[i]->Copia();
  copia->Visible = true;
  copia->Propietario = seccion_;
  // Read before the call, because copia is moved away in the same argument list.
  const QString clave = copia->Titulo;
  // The section takes ownership first; the grid then receives only the plain pointer.
  TElementoDesc *e = seccion_->Actuales.Agregar(clave, std::move(copia));
  InsertarElemento(rejilla_, rejilla_->Col(), rejilla_->Row(), e);
}

QString TEditorFormatosImpresion::ElegirImagen() {
  return QFileDialog::getOpenFileName(this, QString(), QString(),
                                      QStringLiteral("All (*.bmp *.ico *.wmf);;Bitmaps (*.bmp);;Icons (*.ico);;"
                                                     "Metafiles (*.wmf)"));
}

void TEditorFormatosImpresion::Modificar() { modificado_ = true; }

// ---- Dragging --------------------------------------------------------------------------------

void TEditorFormatosImpresion::IniciarArrastre(QWidget *origen, int col, int row, const QPoint &global) {
  // Only prepares a drag: it becomes real in eventFilter once the mouse has moved far enough, so
  // that a plain click stays a click.
  origenArrastre_ = origen;
  colOrigen_ = col;
  filaOrigen_ = row;
  inicioArrastre_ = global;
  arrastrando_ = false;
  // The filter goes on the whole application, because the button can be released over any widget.
  // It is installed once, even if a press comes while another is still pending.
  if (!pendiente_) qApp->installEventFilter(this);
  pendiente_ = true;
}

bool TEditorFormatosImpresion::AceptaSoltar(TRejillaFormato *destino, int col, int row) const {
  if (destino == gLineas && row == kFilaSeparacion) return false;
  if (row < destino->FixedRows()) return false;
  // A field from the list belongs to the section shown there, so it can be dropped only on the
  // grid that is current.
  if (origenArrastre_ == lCampos)
    return destino == rejilla_ && seccion_ && indiceLista_ >= 0 && indiceLista_ < seccion_->Predeterminados.Cuenta();
  // Elements move only within their own grid, and neither onto themselves nor onto the titles. A
  // field from the list may land on a title, which InsertarElemento takes as the first row of
  // elements.
  return origenArrastre_ == destino && !(col == colOrigen_ && row == filaOrigen_) && row != FilaTitulos(destino);
}

void TEditorFormatosImpresion::TerminarArrastre(const QPoint &global) {
  // Null when the release was outside the window, which cancels the drag.
  QWidget *w = childAt(mapFromGlobal(global));
  if (!w || !formato_) return;
  for (TRejillaFormato *g : {gEncab, gLineas, gPie}) {
    if (w != g && !g->isAncestorOf(w)) continue;
    int c = 0, r = 0;
    // Over a grid but not on a cell that accepts the drop, such as its scroll bar, the drag ends
    // without moving or deleting anything.
    if ((w != g->viewport() && !g->viewport()->isAncestorOf(w)) ||
        !g->CeldaEn(g->viewport()->mapFromGlobal(global), &c, &r) || !AceptaSoltar(g, c, r))
      return;
    if (origenArrastre_ == lCampos) {
      auto copia = seccion_->Predeterminados[indiceLista_]->Copia();
      copia->Visible = true;
      copia->Propietario = seccion_;
      if (copia->Tipo == teImagen) {
        const QString archivo = ElegirImagen();
        // Without a file chosen the image is inserted all the same, with the expression of its
        // predefined field.
        if (!archivo.isEmpty()) copia->Expresion = archivo.left(255);
      }
      const QString clave = copia->Titulo;
      InsertarElemento(g, c, r, seccion_->Actuales.Agregar(clave, std::move(copia)));
    } else {
      MoverElemento(g, colOrigen_, filaOrigen_, c, r);
    }
    return;
  }
  // A grid's element dropped anywhere else on the design page, the field list included, goes.
  auto *origen = qobject_cast<TRejillaFormato *>(origenArrastre_.data());
  // A drag from the list has no source grid and ends without effect here, as does any release
  // outside the design page.
  if (origen && (w == Panel1 || Panel1->isAncestorOf(w))) EliminarCelda(origen, colOrigen_, filaOrigen_);
}

bool TEditorFormatosImpresion::eventFilter(QObject *o, QEvent *e) {
  if (!lCampos) return QDialog::eventFilter(o, e);  // still being built
  // Serves four sources in turn: the panel's resize, a press on the field list, the separators'
  // handles and, while a drag is pending, the mouse events of the whole application.
  if (o == Panel1 && e->type() == QEvent::Resize) {
    Reacomodar();
    return false;
  }
  if (o == lCampos->viewport() && e->type() == QEvent::MouseButtonPress) {
    auto *m = static_cast<QMouseEvent *>(e);
    if (m->button() == Qt::LeftButton) {
      QListWidgetItem *it = lCampos->itemAt(m->position().toPoint());
      if (it) {
        indiceLista_ = lCampos->row(it);
        IniciarArrastre(lCampos, -1, indiceLista_, m->globalPosition().toPoint());
      }
    }
    // Passed on, so that the list still selects the row pressed.
    return false;
  }
  if (auto *m = qobject_cast<QLabel *>(o); m && (m == iUp1 || m == iDown1 || m == iDown2 || m == iUp3 || m == iDown3)) {
    if (e->type() == QEvent::MouseButtonPress) {
      manija_ = m;
      // Screen coordinates, because the handle moves along with the drag and its own coordinates
      // would move with it.
      yManija_ = static_cast<QMouseEvent *>(e)->globalPosition().toPoint().y();
      return true;
    }
    if (e->type() == QEvent::MouseMove && manija_ == m) {
      const int y = static_cast<QMouseEvent *>(e)->globalPosition().toPoint().y();
      // The height that this handle changes, read before and after to learn whether the step was
      // accepted.
      const int antes = m == iDown2 ? altoLineasFila2_ : m == iUp1 ? altoEncab_ : m == iDown1 ? sepEncab_ : sepPie_;
      ArrastrarSeparador(m, y - yManija_);
      const int despues = m == iDown2 ? altoLineasFila2_ : m == iUp1 ? altoEncab_ : m == iDown1 ? sepEncab_ : sepPie_;
      // The reference moves only with an accepted step. If the step from 300 to 310 is refused, a
      // later position of 305 is tried as 5 from 300, so handle and mouse stay together.
      if (antes != despues) yManija_ = y;
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
      manija_ = nullptr;
      return true;
    }
    return false;
  }
  // Qt also delivers mouse events to the window object behind a widget; only those for widgets
  // count here.
  if (pendiente_ && o->isWidgetType()) {
    if (e->type() == QEvent::MouseMove) {
      auto *m = static_cast<QMouseEvent *>(e);
      if (!(m->buttons() & Qt::LeftButton)) return false;
      const QPoint g = m->globalPosition().toPoint();
      if (!arrastrando_ && (g - inicioArrastre_).manhattanLength() >= QApplication::startDragDistance()) {
        arrastrando_ = true;
        QApplication::setOverrideCursor(Qt::DragMoveCursor);
      }
      // Once dragging, moves are swallowed, so the widgets below do not change their selection
      // along the way.
      return arrastrando_;
    }
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
      // All the drag's state is undone before TerminarArrastre, which can open a file dialog whose
      // own mouse events must not be taken as part of the drag.
      pendiente_ = false;
      qApp->removeEventFilter(this);
      // The mouse never went far enough: the release passes on as an ordinary click.
      if (!arrastrando_) return false;
      arrastrando_ = false;
      QApplication::restoreOverrideCursor();
      TerminarArrastre(static_cast<QMouseEvent *>(e)->globalPosition().toPoint());
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

// ---- Property bar and border menu ------------------------------------------------------------

void TEditorFormatosImpresion::MostrarPropiedades(TElementoDesc *e) {
  // Fills the bar from e, or blanks and disables it for null. The flag is false on leaving,
  // whatever it was before, so a caller that needs it set has to set it again.
  llenando_ = true;
  const QList<QWidget *> texto = {ETextoEtiqueta, cbTipoLetra, seTamanoLetra, seAncho, BoldBtn, ItalicBtn,
                                  SubrayadoBtn,   LeftJustify, CenterJustify, RightJustify, cbColor};
  BarraPropiedades->setEnabled(true);
  for (QWidget *w : texto) w->setEnabled(e != nullptr);
  LogoBtn->setEnabled(false);
  EliminarCampoBtn->setEnabled(e != nullptr);
  if (!e) {
    ETextoEtiqueta->clear();
    cbTipoLetra->setCurrentIndex(-1);
    // Clearing the index alone is not relied on here: the box is editable and its text is emptied
    // as well.
    cbTipoLetra->setEditText(QString());
    for (QToolButton *b : {BoldBtn, ItalicBtn, SubrayadoBtn, LeftJustify, CenterJustify, RightJustify})
      b->setChecked(false);
    llenando_ = false;
    return;
  }
  e->Visible = true;
  if (e->Tipo == teImagen) {
    // An image has no text to format, so only the logo and delete buttons stay enabled.
    for (QWidget *w : texto) w->setEnabled(false);
    ETextoEtiqueta->clear();
    LogoBtn->setEnabled(true);
    llenando_ = false;
    return;
  }
  ETextoEtiqueta->setText(e->Rotulo);
  // The way back from the box's handler: -1 becomes the minimum, shown as the special text, and
  // 254 becomes 25.4.
  seAncho->setValue(e->AnchoValor < 0 ? -0.1 : e->AnchoValor / 10.0);
  cbTipoLetra->setCurrentText(e->Fuente);
  seTamanoLetra->setValue(e->Tamano);
  int color = cbColor->findData(e->Color);
  if (color < 0) {
    // A colour outside the standard ones gets an entry of its own, without a sample, which later
    // searches find again. Its digits follow the stored order, blue first.
    cbColor->addItem(QStringLiteral("#%1").arg(e->Color, 6, 16, QLatin1Char('0')), e->Color);
    color = cbColor->count() - 1;
  }
  cbColor->setCurrentIndex(color);
  BoldBtn->setChecked(e->Estilos & fsBold);
  ItalicBtn->setChecked(e->Estilos & fsItalic);
  SubrayadoBtn->setChecked(e->Estilos & fsUnderline);
  LeftJustify->setChecked(e->Alineacion == 0);
  CenterJustify->setChecked(e->Alineacion == 2);
  RightJustify->setChecked(e->Alineacion == 1);
  llenando_ = false;
}

void TEditorFormatosImpresion::BoldBtnClick(int tag) {
  if (!elemento_) return;
  const int bit = tag == 0 ? fsBold : tag == 1 ? fsItalic : fsUnderline;
  // The bit is flipped in the element, and MostrarPropiedades then sets the button from it, so the
  // button cannot disagree with what is stored.
  elemento_->Estilos ^= bit;
  MostrarPropiedades(elemento_);
  Modificar();
}

void TEditorFormatosImpresion::JustificarClick(int tag) {
  if (!elemento_) return;
  elemento_->Alineacion = tag;
  // Shows the three buttons as one choice: the other two are released, and the one pressed stays
  // down even if it was already down and the click had lifted it.
  MostrarPropiedades(elemento_);
  // The titles read their alignment from the elements while painting, so a repaint is enough.
  if (rejilla_) rejilla_->viewport()->update();
  Modificar();
}

void TEditorFormatosImpresion::MostrarBordes() {
  if (!seccion_) return;
  int i = 0;
  // setChecked emits toggled but not triggered, so filling the menu does not call BordeClick back.
  for (QAction *a : {BordeSup, BordeInf, BordeIzq, BordeDer, BordeEntreColumnas}) a->setChecked(seccion_->Bordes[i++]);
  for (int t = 0; t < TiposLinea.size(); ++t) TiposLinea[t]->setChecked(seccion_->EstiloLinea == t + 1);
  for (int t = 0; t < TamanosLinea.size(); ++t) TamanosLinea[t]->setChecked(seccion_->AnchoLinea == t + 1);
}

void TEditorFormatosImpresion::BordeClick(int tag) {
  if (!seccion_ || tag < 1 || tag > 5) return;
  seccion_->Bordes[tag - 1] = !seccion_->Bordes[tag - 1];
  MostrarBordes();
  Modificar();
}

void TEditorFormatosImpresion::PunteadoClick(int tag) {
  if (!seccion_) return;
  seccion_->EstiloLinea = tag;
  // Showing the menu again leaves the mark only on the kind just chosen, since the actions are not
  // in an exclusive group.
  MostrarBordes();
  Modificar();
}

void TEditorFormatosImpresion::TamanoBordeClick(int ancho) {
  if (!seccion_) return;
  seccion_->AnchoLinea = ancho;
  MostrarBordes();
  Modificar();
}

void TEditorFormatosImpresion::PaperSizeChange() {
  // MostrarSeccion also sets the box while loading; the page must not be recalculated then.
  if (llenando_ || !constructor_) return;
  rpt::PageSettings &p = constructor_->Reporte().page;
  const int i = PaperSize->currentIndex();
  if (i < 0) return;
  // The report's page changes at once, while the sheet in the model waits for GuardarSeccion.
  p.paper = static_cast<rpt::PaperSize>(i);
  const QSizeF mm = rpt::PaperSizeMillimetres(p.paper, p.width, p.length);
  p.width = mm.width();
  p.length = mm.height();
  const bool propio = p.paper == rpt::PaperSize::Custom;
  // The size boxes would each report a change; they are muted, and a single Modificar follows.
  llenando_ = true;
  seAnchoPagina->setEnabled(propio);
  seLargoPagina->setEnabled(propio);
  // Rounded to the two decimals the box shows, for example 210.058 to 210.06.
  seAnchoPagina->setValue(std::round(mm.width() * 100) / 100);
  seLargoPagina->setValue(std::round(mm.height() * 100) / 100);
  llenando_ = false;
  Modificar();
}

// ---- Building, saving and previewing ---------------------------------------------------------

bool TEditorFormatosImpresion::ConstruirReporte() {
  if (!formato_) return false;
  // The layout is built from the model, so whatever is only in the grids and the options page has
  // to be stored first.
  GuardarSeccion(formato_->Encabezado);
  GuardarSeccion(formato_->Lineas);
  GuardarSeccion(formato_->Pie);
  GuardarSeccion(nullptr);
  constructor_->ModoTexto = chImprimirModoDOS->isChecked();
  constructor_->Emulacion = cbTipoEmulacion->currentIndex() >= 0 ? cbTipoEmulacion->currentText() : QString();
  constructor_->Titulo = windowTitle();
  QApplication::processEvents();
  QString error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = constructor_->ConstruirReporte(&error);
  // Restored before any message appears, so that the error box does not show the waiting cursor.
  QApplication::restoreOverrideCursor();
  if (!ok) MostrarError(error);
  return ok;
}

bool TEditorFormatosImpresion::Grabar() {
  if (!formato_) return false;
  GuardarSeccion(formato_->Encabezado);
  GuardarSeccion(formato_->Lineas);
  GuardarSeccion(formato_->Pie);
  GuardarSeccion(nullptr);
  // The model is saved first; if that throws, the layout is neither rebuilt nor saved, and
  // modificado_ stays as it was.
  try {
    GrabarModeloFormato(*formato_);
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return false;
  }
  ConstruirReporte();
  QString error;
  if (!constructor_->Grabar(&error)) {
    MostrarError(error);
    return false;
  }
  // Reached only after both the model and the layout were saved, so after a failed save closing
  // still asks about the changes.
  modificado_ = false;
  return true;
}

void TEditorFormatosImpresion::VistaPrevia() {
  // Building stores the grids in the model in memory only: a preview saves nothing, and
  // modificado_ keeps its value.
  if (!ConstruirReporte()) return;
  rpt::Preview(constructor_->RenderizarMuestra());
}
