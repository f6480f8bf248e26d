/*
 * Lets the user look up a record of a plat::Table by typing or by moving through a grid, and
 * leaves the chosen key in Clave. TInformacionForm is one shared window: the caller fills its
 * public fields, Ejecutar() prepares grid, filter and index and blocks in exec(), and done()
 * clears the run through Cerrar(). The table's cursor is the true selection; TRejillaDatos draws
 * the rows around it on each afterScroll, the signal that also refreshes the detail pane. Without
 * a pane class, TBrowseInfo lists the chosen fields in a dialog.
 */
#include "core/widgets/busqueda.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/base/fallas.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/base/contexto.h"

namespace {

const QString kSinTitulo = QStringLiteral("---------------");

// A database server that cannot be reached in the user's words (527); any other failure by its text.
void MostrarErrorBusqueda(const std::exception &e) { MostrarFalla(e, MostrarError); }

}  // namespace

// ---------------------------------------------------------------------------------------------

TRejillaDatos::TRejillaDatos(QWidget *parent) : QTableWidget(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The grid holds just the rows that fit, so its own scroll bar would say nothing about the
  // position in the table.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  // One height for the rows, which FilasVisibles divides by.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TRejillaDatos::TituloPulsado);
}

void TRejillaDatos::Enlazar(plat::Table *tabla) {
  // Without this the grid would go on redrawing for the previous table. Passing null detaches the
  // grid and empties it.
  if (conexion_) disconnect(conexion_);
  tabla_ = tabla;
  if (tabla) conexion_ = connect(tabla, &plat::Table::afterScroll, this, [this] { Refrescar(); });
  Refrescar();
}

void TRejillaDatos::LimpiarColumnas() {
  // The field names and the columns go together: column c shows campos_[c].
  campos_.clear();
  setColumnCount(0);
  setRowCount(0);
}

// Returns the width given, which Ejecutar adds up to share out the grid later. The table has to be
// linked first, or the field's type is unknown and ten characters are assumed.
int TRejillaDatos::AgregarColumna(const QString &campo) {
  campos_.append(campo);
  const int c = campos_.size() - 1;
  setColumnCount(campos_.size());
  setHorizontalHeaderItem(c, new QTableWidgetItem(campo));
  // As wide as the field's text (numbers take ten characters), never narrower than its title.
  int caracteres = 10;
  if (tabla_) {
    const plat::FieldDef &f = tabla_->definition().fields[tabla_->fieldIndex(campo)];
    // A text field of 60 is held to 40 characters so that one column does not take the whole grid.
    if (f.type == plat::FieldType::String) caracteres = qBound(1, f.size, 40);
    else if (f.type == plat::FieldType::Date) caracteres = 10;
  }
  const QFontMetrics fm = fontMetrics();
  // With characters 7 pixels wide and a shorter title, a text field of 20 gets 20 * 7 + 8 = 148.
  const int ancho = qMax(caracteres * fm.averageCharWidth(), fm.horizontalAdvance(campo)) + 8;
  setColumnWidth(c, ancho);
  return ancho;
}

int TRejillaDatos::FilasVisibles() const {
  // A viewport of 300 with rows of 20 holds 15. The result is at least 1 even before the grid has
  // a size, so the callers' row limits stay valid.
  return qMax(1, viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()));
}

// Reads the record under the cursor; the caller places the cursor first.
QStringList TRejillaDatos::LeerFila() {
  QStringList r;
  for (const QString &c : campos_) r << tabla_->field(c).asString();
  return r;
}

void TRejillaDatos::Refrescar() {
  // Keeps a redraw from starting inside another one, which would move the cursor under the first.
  if (refrescando_) return;
  if (!tabla_ || !tabla_->isOpen() || campos_.isEmpty()) {
    setRowCount(0);
    return;
  }
  refrescando_ = true;
  // Reading the neighbours moves the cursor; nobody else hears about it.
  const QSignalBlocker silencio(tabla_);
  QList<QStringList> antes, despues;
  try {
    const plat::Bookmark b = tabla_->bookmark();
    // The neighbours are read in Browse state alone, because walking the cursor would disturb a
    // record being edited or added.
    if (b.valid() && tabla_->state() == plat::Table::State::Browse) {
      const int visibles = FilasVisibles();
      despues << LeerFila();
      while (despues.size() < visibles && tabla_->moveBy(1) == 1) despues << LeerFila();
      // Back to the current record, so that the upward walk starts from it and not from the last
      // row read.
      tabla_->gotoBookmark(b);
      // The highlight keeps its row when it can, and near the end of the table more rows are read
      // above to fill the grid. With 10 visible rows, the highlight on row 4 and record 98 of 100
      // current, 3 rows are read downward, so 10 - 3 = 7 are read above and the highlight goes to
      // row 7.
      int arriba = qMin(filaActual_, visibles - 1);
      arriba = qMax(arriba, visibles - int(despues.size()));
      while (antes.size() < arriba && tabla_->moveBy(-1) == -1) antes.prepend(LeerFila());
      tabla_->gotoBookmark(b);
    }
  } catch (const std::exception &e) {
    // A server that cannot be reached is the caller's to say (the lookup does not open empty);
    // rows that cannot be read otherwise show none.
    if (EsServidorPerdido(e)) {
      // Cleared by hand before leaving, or later redraws would return at once.
      refrescando_ = false;
      throw;
    }
    // A list read halfway is dropped whole rather than shown with gaps.
    antes.clear();
    despues.clear();
  }
  const QList<QStringList> filas = antes + despues;
  setRowCount(filas.size());
  for (int r = 0; r < filas.size(); ++r)
    for (int c = 0; c < campos_.size(); ++c) {
      QTableWidgetItem *it = item(r, c);
      // Cells are created once and reused, so a redraw mostly changes texts.
      if (!it) setItem(r, c, it = new QTableWidgetItem);
      it->setText(filas[r].value(c));
    }
  // Near the start fewer rows exist above: on the second record just one was read, and the
  // highlight goes to row 1.
  filaActual_ = antes.size();
  if (!filas.isEmpty()) {
    const QSignalBlocker s2(selectionModel());
    selectRow(filaActual_);
    // NoUpdate moves the current cell without touching the row selected above.
    setCurrentCell(filaActual_, 0, QItemSelectionModel::NoUpdate);
  }
  // The view heard nothing of the new selection: rows whose texts did not change would keep
  // the old highlight while Enter takes the table's current row.
  viewport()->update();
  refrescando_ = false;
}

// Moves the table's cursor by records and the highlight by as many rows, so the grid scrolls only
// when the highlight would leave it.
void TRejillaDatos::Mover(int filas) {
  if (!tabla_ || !tabla_->isOpen() || filas == 0) return;
  const int visibles = FilasVisibles();
  const int antes = filaActual_;
  int movidas = 0;
  {
    // One notice for the whole move, not one per record passed.
    const QSignalBlocker silencio(tabla_);
    // The count really moved, which is smaller than asked when an end of the table is reached.
    movidas = tabla_->moveBy(filas);
  }
  if (movidas == 0) return;
  // Set before the notice below, because Refrescar reads it to place the rows. With 10 visible
  // rows, moving 3 down from row 8 stops at row 9 and the records scroll under it.
  filaActual_ = qBound(0, antes + movidas, visibles - 1);
  // The table was silenced during the move, so its listeners, this grid and the detail pane, are
  // told by hand.
  emit tabla_->afterScroll();
}

void TRejillaDatos::keyPressEvent(QKeyEvent *e) {
  switch (e->key()) {
    case Qt::Key_Up: Mover(-1); return;
    case Qt::Key_Down: Mover(1); return;
    case Qt::Key_PageUp: Mover(-FilasVisibles()); return;
    case Qt::Key_PageDown: Mover(FilasVisibles()); return;
    case Qt::Key_Home:
      // The row is set first because the redraw that follows the cursor's move places the
      // highlight from it.
      if (tabla_) { filaActual_ = 0; tabla_->first(); }
      return;
    case Qt::Key_End:
      if (tabla_) { filaActual_ = FilasVisibles() - 1; tabla_->last(); }
      return;
    default:
      // Left unaccepted so that the parent can handle it.
      e->ignore();
  }
}

void TRejillaDatos::mousePressEvent(QMouseEvent *e) {
  const QModelIndex i = indexAt(e->position().toPoint());
  // The base class is not called: a click becomes a cursor move, and the highlight follows the
  // table. Clicking row 5 with the highlight on row 2 moves 3 records.
  if (i.isValid()) Mover(i.row() - filaActual_);
  setFocus();
}

void TRejillaDatos::mouseDoubleClickEvent(QMouseEvent *e) {
  // Puts the cursor on the row under the mouse first, since whoever receives Elegido reads the
  // table's current record.
  mousePressEvent(e);
  emit Elegido();
}

// Three records per wheel event, whatever the size of the turn.
void TRejillaDatos::wheelEvent(QWheelEvent *e) { Mover(e->angleDelta().y() > 0 ? -3 : 3); }

void TRejillaDatos::resizeEvent(QResizeEvent *e) {
  QTableWidget::resizeEvent(e);
  // A new height changes how many records fit, so the rows are read again.
  Refrescar();
}

// ---------------------------------------------------------------------------------------------

TFDetBrowse::TFDetBrowse(QWidget *owner) : QWidget(owner) {
  auto *h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  h->addStretch();
  ZonaDetalle = new QScrollArea(this);
  ZonaDetalle->setWidgetResizable(false);
  h->addWidget(ZonaDetalle);
}

void TFDetBrowse::AbrirDetalle(const QString &) {
  ZonaDetalle->setFixedWidth(AnchoDetalle + 28);
  // A new detail starts at its top, not where the previous one was left.
  ZonaDetalle->verticalScrollBar()->setValue(0);
}

// ---------------------------------------------------------------------------------------------

TBrowseInfo::TBrowseInfo(QWidget *owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Detalles"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto *v = new QVBoxLayout(this);
  Grid = new QTableWidget(1, 2, this);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setColumnWidth(0, 234);
  Grid->setColumnWidth(1, 318);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setMinimumWidth(234 + 318 + 4);
  v->addWidget(Grid);
  CerrarBtn = new QPushButton(QStringLiteral("&Cerrar"), this);
  v->addWidget(CerrarBtn, 0, Qt::AlignRight);
  connect(CerrarBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TBrowseInfo::Llenar() {
  Grid->clearContents();
  Grid->setRowCount(1);
  if (!Tabla) return;
  int fila = 0;
  // Bit i of Campos stands for field i of the table, and 256 is the highest count of fields looked
  // at.
  for (int i = 0; i < Tabla->fieldCount() && i < 256; ++i) {
    if (!Campos.test(size_t(i))) continue;
    plat::Field f = Tabla->field(i);
    // Real numbers are shown with two decimals: 4.3 becomes "4.30" once the padding is trimmed.
    const QString valor = f.type() == plat::FieldType::Float
                              ? QString::asprintf("%8.2f", f.asFloat()).trimmed()
                              : f.asString();
    Grid->setItem(fila, 0, new QTableWidgetItem(f.name()));
    Grid->setItem(fila, 1, new QTableWidgetItem(valor));
    Grid->setRowCount(++fila + 1);  // an empty row after each filled one
  }
}

bool TBrowseInfo::Ejecutar() {
  Llenar();
  exec();
  // Tells whether there was a table to show, not how the dialog was closed; without one it opens
  // empty.
  return Tabla != nullptr;
}

// ---------------------------------------------------------------------------------------------

TInformacionForm::TInformacionForm(QWidget *owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Información ordenada por : "));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  resize(640, 420);
  auto *v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  Panel3 = new QWidget(this);
  Panel3->setFixedHeight(64);
  auto *p = new QGridLayout(Panel3);
  lbBuscarPor = new QLabel(Panel3);
  EBuscar = new QLineEdit(Panel3);
  p->addWidget(lbBuscarPor, 0, 0);
  p->addWidget(EBuscar, 1, 0);
  auto *grupo = new QButtonGroup(this);
  grupo->setExclusive(true);
  // Pointers to the three members, so that the loop can store each button it makes.
  QToolButton **botones[] = {&Buscar1, &Buscar2, &Buscar3};
  for (int i = 0; i < 3; ++i) {
    QToolButton *b = new QToolButton(Panel3);
    b->setCheckable(true);
    b->setText(kSinTitulo);
    // A click on a button leaves the focus in the search box.
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("Tag", 0);
    grupo->addButton(b);
    p->addWidget(b, 1, i + 1);
    connect(b, &QToolButton::clicked, this, [this, b] { BuscarClick(b); });
    *botones[i] = b;
  }
  v->addWidget(Panel3);

  Splinter = new QSplitter(Qt::Horizontal, this);
  Grid = new TRejillaDatos(Splinter);
  // A detail pane is put beside the grid, never over it: the grid keeps room for its columns
  // and the window grows instead (see DarLugarAlPanel).
  Grid->setMinimumWidth(40 * Grid->fontMetrics().averageCharWidth());
  Splinter->setChildrenCollapsible(false);
  Splinter->addWidget(Grid);
  v->addWidget(Splinter, 1);

  Detalles = new QWidget(this);
  Detalles->setFixedHeight(33);
  Label1 = new QLabel(QString::fromUtf8("Software Administrativo Tarsel®"), Detalles);
  Label2 = new QLabel(QString::fromUtf8("Software Administrativo Tarsel®"), Detalles);
  // One label in the row, sized by its text: the name is read whole and nothing is drawn over it.
  Label2->hide();
  InfoBtn = new QPushButton(QStringLiteral("   F12 · Ver detalles..."), Detalles);
  InfoBtn->setFocusPolicy(Qt::NoFocus);
  InfoBtn->setProperty("Tag", 0);
  auto *d = new QHBoxLayout(Detalles);
  d->setContentsMargins(8, 2, 4, 2);
  d->addWidget(Label1);
  d->addStretch();
  d->addWidget(InfoBtn);
  v->addWidget(Detalles);

  // Each change of the text searches, so code that sets the text without wanting a search blocks
  // the box's signals.
  connect(EBuscar, &QLineEdit::textChanged, this, [this] { BuscarTexto(); });
  connect(Grid, &TRejillaDatos::Elegido, this, [this] { Elegir(); });
  connect(Grid, &TRejillaDatos::TituloPulsado, this, [this](int c) { TituloClick(c); });
  connect(InfoBtn, &QPushButton::clicked, this, [this] { InfoBtnClick(); });
  // The dialog gets these widgets' keys before they do; eventFilter relies on it for Enter, Esc
  // and the function keys.
  for (QWidget *w : {static_cast<QWidget *>(EBuscar), static_cast<QWidget *>(Grid)}) w->installEventFilter(this);
}

TInformacionForm::~TInformacionForm() {
  delete panel_;
  // The shared slot is emptied only when it holds this window, so another one registered there
  // stays.
  if (Contexto().VentanaBusqueda == this) Contexto().VentanaBusqueda = nullptr;
}

TInformacionForm *VentanaInformacion() {
  QPointer<QObject> &ventana = Contexto().VentanaBusqueda;
  // The QPointer becomes null when the window is destroyed, so the next lookup makes a new one.
  // The cast below holds as long as nothing but a TInformacionForm is kept in this slot.
  if (!ventana) ventana = new TInformacionForm;
  return static_cast<TInformacionForm *>(ventana.data());
}

// Looks a record up by field 1 or field 0 and returns the text of field 0. The window is shared,
// so each setting is written here rather than relied on from the last run. Empty means cancelled,
// failed, or accepted with no rows.
QString BuscarPorNombreOCodigo(plat::Table *tabla, TClaseDetalle detalle) {
  TInformacionForm *f = VentanaInformacion();
  f->Tabla = tabla;
  f->CampoClave = 0;
  // Field numbers in display order; Ejecutar skips the negative ones.
  f->Columnas = {1, 0, -1, -1};
  f->TitulosBusqueda = {QStringLiteral("Nombre"), QString::fromUtf8("Código")};
  f->IndicesBusqueda = {QStringLiteral("Nombre_"), QString()};
  // Buttons are counted from 1, while the lists of titles and indexes start at 0.
  f->BotonInicial = 1;
  f->Clave.clear();
  f->CamposDetalle = {};
  f->Filtro.clear();
  f->ClaseDetalle = std::move(detalle);
  // Ejecutar is also true after a cancel, so the dialog's result has to be asked as well.
  if (!f->Ejecutar() || f->result() != QDialog::Accepted) return QString();
  return f->Clave;
}

QToolButton *TInformacionForm::BotonPulsado() const {
  for (QToolButton *b : {Buscar1, Buscar2, Buscar3})
    if (b->isChecked()) return b;
  return nullptr;
}

void TInformacionForm::ActualizarEtiquetaBusqueda() {
  const QToolButton *b = BotonPulsado();
  lbBuscarPor->setText(QStringLiteral(" Buscar por ") + (b ? b->text() : QString()));
}

QString TInformacionForm::ClaveActual() {
  // No table or no rows gives an empty key. Reading the field can still throw, and the callers
  // deal with that.
  if (!Tabla || Tabla->isEmpty()) return QString();
  return Tabla->field(CampoClave).asString();
}

// Runs one lookup; true means that the dialog ran, even if it was cancelled, and false that an
// error was shown instead.
bool TInformacionForm::Ejecutar() {
  bool resultado = true;
  bool indiceGuardado = false;
  try {
    if (!Tabla) throw std::runtime_error("No hay tabla para consultar");
    // The same table may come in many runs; the unique connection keeps the detail from being
    // refreshed several times per move.
    connect(Tabla, &plat::Table::afterScroll, this, &TInformacionForm::RefrescarDetalle, Qt::UniqueConnection);
    Grid->LimpiarColumnas();
    // Linked before the columns are added, because their widths come from the table's field
    // definitions.
    Grid->Enlazar(Tabla);
    int suma = 0;
    for (int c : Columnas)
      if (c >= 0) {
        if (c >= Tabla->fieldCount()) throw std::out_of_range("Índice de campo fuera de rango");
        suma += Grid->AgregarColumna(Tabla->field(c).name());
      }
    // The widths are shared out once the grid has its size, as the dialog is shown.
    sumaColumnas_ = suma;
    QToolButton *botones[] = {Buscar1, Buscar2, Buscar3};
    for (int k = 1; k <= 3; ++k) {
      QToolButton *b = botones[k - 1];
      const bool hay = TitulosBusqueda.size() >= k;
      // A button without a title is disabled, and its function key then does nothing.
      b->setEnabled(hay);
      if (hay) {
        b->setText(TitulosBusqueda[k - 1]);
        // BuscarClick finds the index by this number: Tag 2 uses IndicesBusqueda[1].
        b->setProperty("Tag", k);
      }
    }
    if (BotonInicial >= 1 && BotonInicial <= 3) botones[BotonInicial - 1]->setChecked(true);
    ActualizarEtiquetaBusqueda();
    // The run's filter reads the table anew: a server that cannot be reached stops the lookup
    // here, told once, before it opens.
    PonerFiltro();
    BuscarTexto();
    IndiceAnterior = Tabla->indexName();
    // Tells the error path that IndiceAnterior belongs to this run and may be put back.
    indiceGuardado = true;
    if (BotonInicial - 1 < 0 || BotonInicial - 1 >= IndicesBusqueda.size())
      throw std::out_of_range("Índice de búsqueda fuera de la lista");
    Tabla->setIndexName(IndicesBusqueda[BotonInicial - 1]);
    // Makes showEvent treat the coming show as the first of the run and start from Clave.
    Activado = false;
    Grid->Refrescar();
    exec();
    // By now done() has cleared the run and removed its filter; the index is what remains to be
    // returned to the caller's.
    Tabla->setIndexName(IndiceAnterior);
    Grid->Enlazar(nullptr);
  } catch (const std::exception &e) {
    // A sum left from a failed run would rescale the columns at a later show.
    sumaColumnas_ = 0;
    QuitarFiltro(false);
    if (Tabla && indiceGuardado) {
      // The first failure is the one shown below; a second one on the way out is only noted.
      try {
        Tabla->setIndexName(IndiceAnterior);
      } catch (const std::exception &otro) {
        qWarning("No se pudo volver al índice %s: %s", qPrintable(IndiceAnterior), otro.what());
      }
    }
    Grid->Enlazar(nullptr);
    MostrarErrorBusqueda(e);
    resultado = false;
  }
  for (QToolButton *b : {Buscar1, Buscar2, Buscar3}) {
    b->setText(QString());
    b->setProperty("Tag", 0);
  }
  // Titles and indexes last for one run; the caller fills them again before the next.
  TitulosBusqueda.clear();
  IndicesBusqueda.clear();
  return resultado;
}

void TInformacionForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  if (sumaColumnas_ != 0) {
    // Stretches or shrinks the columns in proportion: a grid 638 wide has 600 to share, and with a
    // sum of 300 a column of 100 becomes 200. The sum is then cleared so that this happens once
    // per run.
    const double factor = double(Grid->width() - 38) / sumaColumnas_;
    for (int i = 0; i < Grid->columnCount(); ++i) Grid->setColumnWidth(i, int(Grid->columnWidth(i) * factor));
    sumaColumnas_ = 0;
  }
  // First activation of the run.
  if (!Activado) {
    // Setting the text must not search by itself; the search is made once below, when there is a
    // starting key.
    const QSignalBlocker s(EBuscar);
    EBuscar->clear();
    EBuscar->setText(Clave);
  }
  if (!Activado && !Clave.isEmpty()) BuscarTexto();
  Activado = true;
  // The activation that comes with this show must not erase the text just set; changeEvent skips
  // one activation because of this flag.
  ignorarActivacion_ = true;
  Grid->Refrescar();
  EBuscar->setFocus();
}

void TInformacionForm::changeEvent(QEvent *e) {
  QDialog::changeEvent(e);
  if (e->type() != QEvent::ActivationChange || !isActiveWindow() || !isVisible()) return;
  if (ignorarActivacion_) {
    ignorarActivacion_ = false;
    return;
  }
  // Coming back from the "Detalles" dialog or another program: the focus stays where it was
  // put (the grid, after "Detalles").
  EBuscar->clear();
}

void TInformacionForm::BuscarTexto() {
  if (!Tabla || !Tabla->isOpen()) return;
  const QString t = EBuscar->text();
  if (!t.isEmpty()) {
    try {
      // Moves the cursor to the nearest key of the active index; the grid follows through
      // afterScroll.
      Tabla->findNearest({t});
    } catch (const std::exception &) {
      // A text that cannot be a key of this index finds nothing.
    }
  }
  // An open pane is refreshed here too, so it is right even when the search left the cursor where
  // it was.
  if (EstadoPanel() == 1 && panel_) {
    try {
      panel_->MostrarDetalle(ClaveActual());
    } catch (const std::exception &e) {
      MostrarFalla(e);
    }
  }
}

// Changes the order first and then repeats the search, because the same text has to be found by
// the newly chosen field.
void TInformacionForm::BuscarClick(QToolButton *b) {
  const int tag = b->property("Tag").toInt();
  try {
    if (Tabla && tag >= 1 && IndicesBusqueda.size() >= tag) Tabla->setIndexName(IndicesBusqueda[tag - 1]);
  } catch (const std::exception &e) {
    MostrarErrorBusqueda(e);
  }
  b->setChecked(true);
  ActualizarEtiquetaBusqueda();
  BuscarTexto();
  EBuscar->setFocus();
}

void TInformacionForm::TituloClick(int columna) {
  if (!Tabla) return;
  const QString campo = Grid->CampoColumna(columna);
  for (const plat::IndexDef &ix : Tabla->definition().indexes) {
    // An index serves a column when that column is its first field; later fields do not order the
    // table by themselves.
    if (ix.fields.isEmpty() || ix.fields.first().compare(campo, Qt::CaseInsensitive) != 0) continue;
    try {
      if (!ix.name.isEmpty()) Tabla->setIndexName(ix.name);
    } catch (const std::exception &e) {
      MostrarErrorBusqueda(e);
      break;
    }
    QToolButton *botones[] = {Buscar1, Buscar2, Buscar3};
    // The button is marked, and the text searched again, if the index is among those of this run.
    for (int k = 0; k < 3 && k < IndicesBusqueda.size(); ++k)
      if (IndicesBusqueda[k].compare(ix.name, Qt::CaseInsensitive) == 0) {
        botones[k]->setChecked(true);
        ActualizarEtiquetaBusqueda();
        BuscarTexto();
        break;
      }
    break;
  }
  EBuscar->setFocus();
}

void TInformacionForm::AnchoZona(int ancho) {
  if (!zona_) return;
  zona_->setFixedWidth(ancho);
  // Width 0 hides the pane, and DarLugarAlPanel then returns without resizing.
  zona_->setVisible(ancho > 0);
  DarLugarAlPanel();
}

void TInformacionForm::DarLugarAlPanel() {
  if (!zona_ || !zona_->isVisible()) return;
  // What the splitter lacks for grid, handle and pane together: 280 + 5 + 400 - 640 = 45, so the
  // window grows by 45.
  const int falta = Grid->minimumWidth() + Splinter->handleWidth() + zona_->width() - Splinter->width();
  if (falta <= 0) return;
  // Just the first growth notes the width, so hiding and showing the pane again does not replace
  // the one Cerrar returns to.
  if (anchoSinPanel_ == 0) anchoSinPanel_ = width();
  resize(width() + falta, height());
  // Grown to the right: kept on the screen when it fits there.
  if (QScreen *pantalla = screen()) {
    const QRect libre = pantalla->availableGeometry();
    const int sobra = frameGeometry().right() - libre.right();
    // Moves left by what sticks out, but not past the left edge of the screen.
    if (sobra > 0) move(std::max(libre.left(), x() - sobra), y());
  }
  // The pane gets exactly its width and the grid the rest.
  Splinter->setSizes({Splinter->width() - Splinter->handleWidth() - zona_->width(), zona_->width()});
}

void TInformacionForm::InfoBtnClick() {
  if (!Tabla || Tabla->isEmpty()) return;
  if (ClaseDetalle) {
    // 0 means no pane yet, 1 shown and 2 hidden. Pressing the button goes from 0 to 1 and then
    // between 2 and 1, so the pane is built once and kept for the run.
    switch (EstadoPanel()) {
      case 0: {
        // Painting stops while the pane is built and the window resized, and is turned on again
        // after a failure too.
        setUpdatesEnabled(false);
        try {
          panel_ = ClaseDetalle();
          zona_ = panel_->ZonaDetalle;
          // The splitter becomes the area's parent in place of the pane; Cerrar hands it back.
          Splinter->addWidget(zona_);
          // The dialog sees the keys before the pane's own controls too.
          zona_->installEventFilter(this);
          for (QWidget *w : zona_->findChildren<QWidget *>()) w->installEventFilter(this);
          panel_->AbrirDetalle(ClaveActual());
          zona_->show();
          DarLugarAlPanel();
          // Set last, so the notices that refresh a pane in state 1 do not reach one that failed
          // to open.
          FijarEstadoPanel(1);
        } catch (const std::exception &e) {
          MostrarErrorBusqueda(e);
        }
        setUpdatesEnabled(true);
        EBuscar->setFocus();
        break;
      }
      case 1:
        AnchoZona(0);
        FijarEstadoPanel(2);
        break;
      default:
        AnchoZona(panel_ ? panel_->AnchoDetalle : 0);
        FijarEstadoPanel(1);
        break;
    }
    return;
  }
  TBrowseInfo info(this);
  info.Tabla = Tabla;
  info.Campos = CamposDetalle;
  info.Ejecutar();
  Grid->setFocus();
}

void TInformacionForm::RefrescarDetalle() {
  // A hidden pane is not read at each move, and neither is one whose window is not on screen.
  if (EstadoPanel() != 1 || !panel_ || !isVisible()) return;
  try {
    panel_->MostrarDetalle(ClaveActual());
  } catch (const std::exception &e) {
    MostrarFalla(e);
  }
}

void TInformacionForm::Elegir() {
  try {
    // The key is read before accept(), since closing removes the filter and unlinks the grid. If
    // it cannot be read, the dialog stays open.
    Clave = ClaveActual();
  } catch (const std::exception &e) {
    MostrarErrorBusqueda(e);
    return;
  }
  accept();
}

bool TInformacionForm::eventFilter(QObject *o, QEvent *e) {
  if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
  auto *k = static_cast<QKeyEvent *>(e);
  switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Elegir(); return true;
    case Qt::Key_Escape: reject(); return true;
    // The key is consumed even when the button is disabled, so it does not reach the search box.
    case Qt::Key_F2: if (Buscar1->isEnabled()) Buscar1->click(); return true;
    case Qt::Key_F3: if (Buscar2->isEnabled()) Buscar2->click(); return true;
    case Qt::Key_F4: if (Buscar3->isEnabled()) Buscar3->click(); return true;
    case Qt::Key_F12: InfoBtn->click(); return true;
    default: break;
  }
  // In the grid and the pane the remaining keys keep their usual meaning; what follows is for the
  // search box.
  if (o != EBuscar) return false;
  const bool panel = EstadoPanel() == 1 && zona_;
  const bool ctrl = k->modifiers() & Qt::ControlModifier;
  QScrollBar *barra = zona_ ? zona_->verticalScrollBar() : nullptr;
  switch (k->key()) {
    // With the pane shown, plain arrows move through the records and Ctrl with an arrow scrolls
    // the pane. The page keys work the other way round: plain ones scroll the pane and Ctrl moves
    // 20 records. Without it they move the records either way.
    case Qt::Key_Up:
      if (panel && ctrl) barra->setValue(qMax(0, barra->value() - barra->singleStep()));
      else Grid->Mover(-1);
      return true;
    case Qt::Key_Down:
      if (panel && ctrl) barra->setValue(qMin(barra->maximum(), barra->value() + barra->singleStep()));
      else Grid->Mover(1);
      return true;
    case Qt::Key_PageUp:
      // Five pixels of the previous page stay in view: a pane 300 high scrolls by 295.
      if (panel && !ctrl) barra->setValue(qMax(0, barra->value() - (zona_->height() - 5)));
      else Grid->Mover(-20);
      return true;
    case Qt::Key_PageDown:
      if (panel && !ctrl) barra->setValue(qMin(barra->maximum(), barra->value() + (zona_->height() - 5)));
      else Grid->Mover(20);
      return true;
    default:
      return false;
  }
}

void TInformacionForm::done(int r) {
  // accept() and reject() both end here, so the run is cleared whichever way the dialog closes.
  Cerrar();
  QDialog::done(r);
}

void TInformacionForm::PonerFiltro() {
  // A second call must not save the run's own filter as if it were the caller's.
  if (Filtro.isEmpty() || !Tabla || filtroPuesto_) return;
  // The caller's own filter stays in force together with the run's.
  filtroAnterior_ = Tabla->filter();
  filtradoAnterior_ = Tabla->filtered();
  // Noted before the table is touched, so a failure while filtering can still be undone by
  // QuitarFiltro.
  filtroPuesto_ = true;
  // A caller's "A = 1" with a run's "B = 2" gives "(A = 1) and (B = 2)". A caller's filter that
  // was switched off is left out, but still returned afterwards.
  Tabla->setFilter(filtradoAnterior_ && !filtroAnterior_.isEmpty()
                       ? QStringLiteral("(%1) and (%2)").arg(filtroAnterior_, Filtro)
                       : Filtro);
  Tabla->setFiltered(true);
}

void TInformacionForm::QuitarFiltro(bool decir) {
  if (filtroPuesto_ && Tabla) {
    try {
      // Filtering is off while the text is exchanged, and the caller's own state comes back last.
      Tabla->setFiltered(false);
      Tabla->setFilter(filtroAnterior_);
      Tabla->setFiltered(filtradoAnterior_);
    } catch (const std::exception &e) {
      // A lookup that never opened has said why already: this one is only noted.
      if (decir) MostrarFalla(e);
      else qWarning("No se pudo volver al filtro de %s: %s", qPrintable(Tabla->tableName()), e.what());
    }
  }
  filtroPuesto_ = false;
}

void TInformacionForm::Cerrar() {
  CamposDetalle.reset();
  QuitarFiltro(true);
  Filtro.clear();
  {
    // The next run starts from its own Clave, not from this run's search text.
    const QSignalBlocker s(EBuscar);
    EBuscar->clear();
  }
  Grid->Enlazar(nullptr);
  // Back to no pane before it is taken apart, so a notice from the table does not reach it.
  FijarEstadoPanel(0);
  if (zona_) {
    zona_->hide();
    // Goes back to its pane so that both are destroyed together; left in the splitter it would
    // outlive the pane and stay for the next run.
    zona_->setParent(panel_);
  }
  delete panel_;
  zona_ = nullptr;
  // The next run shows a pane only if its caller gives a class again.
  ClaseDetalle = nullptr;
  // The next run starts as wide as this one did before its pane (the pane's room is given back
  // to the layout first, or its minimum would hold the window wide).
  if (anchoSinPanel_ > 0) {
    layout()->activate();
    resize(anchoSinPanel_, height());
  }
  anchoSinPanel_ = 0;
}
