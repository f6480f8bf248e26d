/*
 * Edits the parts of a compound product in a grid, with the four price totals and two options
 * below it. filas_ holds what is on screen, normally ending in a line to type into, while partes_
 * holds the accepted lines and the totals. A typed code is assigned and checked at once, a
 * quantity when its editor closes, and both pass through GuardarFila, which moves a row from
 * filas_ to partes_. Since filling the grid emits the same signals as typing, llenando_ tells them
 * apart. EditarPartes is the entry point: it opens the parts, runs the dialog and hands results
 * back on acceptance.
 */
#include "masters/ventanas/compuestos_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/contexto.h"
#include "core/base/formato_numerico.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/base/numeros.h"
#include "core/widgets/ayuda.h"
#include "masters/utiles.h"
#include "masters/ventanas/busqueda_productos.h"

namespace {

// The in-place editor of the grid: the form sees its keys (decimal keys of the quantity).
class Delegado : public QStyledItemDelegate {
 public:
  // The filter is a plain pointer that is not owned, so it has to outlive the editors.
  Delegado(QObject *filtro, QObject *parent) : QStyledItemDelegate(parent), filtro_(filtro) {}
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &o, const QModelIndex &i) const override {
    QWidget *w = QStyledItemDelegate::createEditor(parent, o, i);
    if (w) {
      // The column travels with the editor. The closeEditor handler, CerrarEditor and eventFilter
      // read it to recognise an in-place editor and tell which column it edits.
      w->setProperty("Columna", i.column());
      w->installEventFilter(filtro_);
    }
    return w;
  }

 private:
  QObject *filtro_;
};

}  // namespace

TCompuestosForm::TCompuestosForm(const QString &codigo, const QString &descripcion, const QString &moneda,
                                 QWidget *parent)
    : QDialog(parent), partes_(std::make_unique<TPartesCompuesto>(Contexto().RutaDatos, codigo, moneda)) {
  setObjectName(QStringLiteral("TCompuestosForm"));
  setWindowTitle(U("Editar productos compuestos de ") + descripcion + QStringLiteral(" [") + codigo + QStringLiteral("]"));
  auto *v = new QVBoxLayout(this);
  v->addWidget(new QLabel(U("Defina aquí los productos que contiene el compuesto"), this));
  gProductos = new QTableWidget(0, 7, this);
  gProductos->setObjectName(QStringLiteral("gProductos"));
  gProductos->setHorizontalHeaderLabels({U("Código"), QStringLiteral("Nombre"), QStringLiteral("Cant."),
                                         U("P. Máximo"), QStringLiteral("P. Oferta"), QStringLiteral("P. Mayor"),
                                         U("P. Mínimo")});
  // The view does not take ownership of a delegate, so the grid is made its parent.
  gProductos->setItemDelegate(new Delegado(this, gProductos));
  gProductos->setSelectionMode(QAbstractItemView::SingleSelection);
  gProductos->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                              QAbstractItemView::EditKeyPressed);
  gProductos->horizontalHeader()->setSectionResizeMode(colNombre, QHeaderView::Stretch);
  gProductos->setColumnWidth(colCodigo, 110);
  gProductos->installEventFilter(this);
  v->addWidget(gProductos, 1);

  auto *tot = new QHBoxLayout;
  // Takes the member pointer by reference so that one helper can create and assign the four total
  // boxes. They are read-only and skip the focus, so the keyboard passes over them.
  auto total = [&](QLineEdit *&e, const char *nombre, const char *titulo) {
    e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    auto *c = new QVBoxLayout;
    c->addWidget(new QLabel(U(titulo), this));
    c->addWidget(e);
    tot->addLayout(c);
  };
  total(EPrecioMaximo, "EPrecioMaximo", "Total precio máximo");
  total(EPrecioOferta, "EPrecioOferta", "Total precio oferta");
  total(EPrecioMayor, "EPrecioMayor", "Total precio mayor");
  total(EPrecioMinimo, "EPrecioMinimo", "Total precio mínimo");
  v->addLayout(tot);

  auto *g = new QGroupBox(QStringLiteral("Opciones generales del compuesto"), this);
  auto *gv = new QVBoxLayout(g);
  chDetallarPartes = new QCheckBox(
      U("&Detallar Partes del Compuesto en la Factura de Venta, Devolución, Notas de Entrega y Presupuestos"), g);
  chMostrarPrecio = new QCheckBox(
      U("&Mostrar Precio de Partes en la Factura de Venta, Devolución, Notas de Entrega y Presupuestos"), g);
  chDetallarPartes->setObjectName(QStringLiteral("chDetallarPartes"));
  chMostrarPrecio->setObjectName(QStringLiteral("chMostrarPrecio"));
  gv->addWidget(chDetallarPartes);
  gv->addWidget(chMostrarPrecio);
  v->addWidget(g);
  // The second option can be changed just while parts are detailed; disabling it keeps its mark.
  connect(chDetallarPartes, &QCheckBox::toggled, chMostrarPrecio, &QWidget::setEnabled);

  auto *b = new QHBoxLayout;
  b->addStretch();
  RegistrarBtn = new QPushButton(QStringLiteral("&Cerrar - F9"), this);
  EliminarBtn = new QPushButton(QStringLiteral("&Eliminar - F6"), this);
  CerrarBtn = new QPushButton(QStringLiteral("&Cancelar"), this);
  AyudaBtn = new QPushButton(QStringLiteral("&Ayuda"), this);
  for (QPushButton *p : {RegistrarBtn, EliminarBtn, CerrarBtn, AyudaBtn}) {
    // Push buttons in a dialog are auto-default, which would let Enter press one of them. Here
    // Enter is needed for moving through the grid.
    p->setAutoDefault(false);
    b->addWidget(p);
  }
  v->addLayout(b);
  connect(RegistrarBtn, &QPushButton::clicked, this, &TCompuestosForm::RegistrarBtnClick);
  connect(EliminarBtn, &QPushButton::clicked, this, &TCompuestosForm::EliminarBtnClick);
  connect(CerrarBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(AyudaBtn, &QPushButton::clicked, this, [] { ayuda::MostrarAyuda(0, QStringLiteral("TCompuestosForm")); });
  auto atajo = [this](Qt::Key k, auto f) {
    auto *s = new QShortcut(QKeySequence(k), this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, f);
  };
  atajo(Qt::Key_F9, [this] { RegistrarBtnClick(); });
  atajo(Qt::Key_F6, [this] { EliminarBtnClick(); });
  atajo(Qt::Key_F12, [this] {
    // The search replaces a part's code, so F12 does nothing in the other columns.
    if (gProductos->currentColumn() == colCodigo) BuscarParte();
  });
  // Handled once the in-place editor has finished committing and closing.
  connect(gProductos, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
    // Changes made by the program while it fills cells are not typing and must not store anything.
    if (llenando_) return;
    // The values are copied now because the code path runs later from the event queue, when the
    // item may have changed or gone.
    const int fila = it->row(), col = it->column();
    const QString texto = it->text();
    if (col == colCantidad) {
      // Kept on screen only; the line is stored when the editor closes.
      if (fila >= 0 && fila < filas_.size()) {
        QString t = texto;
        // Accepts either decimal sign: "2,5" becomes 2.5. Text that is not a number gives 0 and is
        // left to the checks of GuardarFila.
        filas_[fila].Cantidad = t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        cantidadCambiada_ = true;
      }
      return;
    }
    QMetaObject::invokeMethod(this, [this, fila, col, texto] { CeldaEscrita(fila, col, texto); }, Qt::QueuedConnection);
  });
  // Enter in the quantity's editor stores the line even when the figure was not changed.
  connect(gProductos->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
            // Closing an editor of another column stores nothing here; a code is handled through
            // itemChanged.
            if (!editor || editor->property("Columna").toInt() != colCantidad) return;
            // The edit was abandoned, for example with Escape, so there is no changed quantity
            // left to store.
            if (hint == QAbstractItemDelegate::RevertModelCache) {
              cantidadCambiada_ = false;
              return;
            }
            const int fila = gProductos->currentRow();
            // The view has let the editor go by now (it heard the signal first).
            if (hint == QAbstractItemDelegate::SubmitModelCache) CantidadEscrita(fila, true);
            else QMetaObject::invokeMethod(this, [this, fila] { CantidadEscrita(fila, false); }, Qt::QueuedConnection);
          });
  resize(820, 460);
}

// The children are destroyed after this body, so the filter is taken off first to keep late grid
// events out of the form.
TCompuestosForm::~TCompuestosForm() { gProductos->removeEventFilter(this); }

// Loads the stored lines, adds one new line for typing and puts the cursor on its code. On failure
// the message is shown here, and false tells EditarPartes not to run the dialog.
bool TCompuestosForm::AbrirPartes() {
  try {
    partes_->Abrir();
    filas_ = partes_->Lineas();
    filas_ << partes_->NuevaLinea();
    Mostrar();
    RecalcularTotales();
    gProductos->setCurrentCell(FilaNueva(), colCodigo);
    return true;
  } catch (const std::exception &e) {
    MostrarError(QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    return false;
  }
}

// The last row, whether or not it has been stored: with three stored parts and the new line it is
// 3. With no rows it is -1.
int TCompuestosForm::FilaNueva() const { return int(filas_.size()) - 1; }

void TCompuestosForm::MostrarFila(int fila, const TLineaParte &l) {
  auto item = [&](int col, const QString &texto, bool editable) {
    // An existing cell just gets new text; its flags and alignment were set when it was created.
    if (QTableWidgetItem *viejo = gProductos->item(fila, col)) {
      viejo->setText(texto);
      return;
    }
    auto *it = new QTableWidgetItem(texto);
    if (!editable) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    if (col >= colCantidad) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gProductos->setItem(fila, col, it);
  };
  item(colCodigo, l.IdProducto, true);
  item(colNombre, l.Descripcion, false);
  // Up to 12 significant digits without trailing zeros: 3 shows as "3" and 2.5 as "2.5".
  item(colCantidad, QString::number(l.Cantidad, 'g', 12), true);
  // Relies on the four price columns being adjacent and in the same order as the Precio array.
  for (int n = 0; n < 4; ++n) item(colMaximo + n, MontoConMiles(l.Precio[n]), false);
}

void TCompuestosForm::Mostrar() {
  llenando_ = true;
  const int f = gProductos->currentRow(), c = gProductos->currentColumn();
  gProductos->setRowCount(int(filas_.size()));
  for (int i = 0; i < filas_.size(); ++i) MostrarFila(i, filas_[i]);
  // Rebuilding can leave fewer rows, so the row is limited to the last one: with the cursor on row
  // 4 and rows 0 to 3 left, it goes to 3.
  if (f >= 0) gProductos->setCurrentCell(std::min(f, FilaNueva()), c);
  llenando_ = false;
}

// Totals come from partes_, not from the grid, so a row still being typed or refused does not
// count.
void TCompuestosForm::RecalcularTotales() {
  QLineEdit *cajas[4] = {EPrecioMaximo, EPrecioOferta, EPrecioMayor, EPrecioMinimo};
  for (int n = 0; n < 4; ++n) cajas[n]->setText(MontoConMiles(partes_->Total(n)));
}

// Checks and keeps one row; a failed check leaves the row on screen, unkept.
bool TCompuestosForm::GuardarFila(int fila, bool mostrarErrores) {
  // Works on a copy and puts it back once Guardar accepts it, so a refused row keeps its contents
  // in filas_.
  TLineaParte l = filas_[fila];
  try {
    if (!partes_->Guardar(l)) return false;
  } catch (const ETarsel &e) {
    if (mostrarErrores) MostrarExcepcion(e);
    return false;
  }
  filas_[fila] = l;
  Mostrar();
  RecalcularTotales();
  return true;
}

// Looks for the line number, not the position, because the grid can hold rows that partes_ does
// not have.
bool TCompuestosForm::Guardada(int fila) const {
  if (fila < 0 || fila >= filas_.size()) return false;
  const int linea = filas_[fila].Linea;
  return std::any_of(partes_->Lineas().begin(), partes_->Lineas().end(),
                     [linea](const TLineaParte &l) { return l.Linea == linea; });
}

// Adds a new line when the last one is already stored. Otherwise that unfinished line is used
// again, so empty lines do not pile up.
void TCompuestosForm::LineaSiguiente() {
  if (Guardada(FilaNueva())) {
    filas_ << partes_->NuevaLinea();
    Mostrar();
  }
  gProductos->setCurrentCell(FilaNueva(), colCodigo);
}

void TCompuestosForm::CantidadRechazada(int fila) {
  // The refused figure stays on screen, in the editor, to be typed again; the line keeps what
  // was stored.
  gProductos->setCurrentCell(fila, colCantidad);
  if (QTableWidgetItem *it = gProductos->item(fila, colCantidad)) gProductos->editItem(it);
}

void TCompuestosForm::CantidadEscrita(int fila, bool enter) {
  const bool cambiada = cantidadCambiada_;
  // Cleared before storing, so a later close without typing is not taken for a change.
  cantidadCambiada_ = false;
  // One of the two calls arrives through the event queue, when the row may have been removed or
  // the dialog closed.
  if (fila < 0 || fila >= filas_.size() || !isVisible()) return;
  // Leaving a quantity unchanged stores nothing; Enter stores it regardless.
  if (!enter && !cambiada) return;
  if (!GuardarFila(fila, true)) {
    // The editor is reopened just for Enter. A user who left the cell in another way is told of
    // the refusal but not pulled back.
    if (enter) CantidadRechazada(fila);
    return;
  }
  if (enter) LineaSiguiente();
}

void TCompuestosForm::CeldaEscrita(int fila, int col, const QString &texto) {
  // The call was queued when the cell changed, so the row is checked again before it is used.
  if (fila < 0 || fila >= filas_.size()) return;
  if (col == colCodigo) {
    CodigoEscrito(fila, texto.trimmed());
  }
}

// When the code cannot be assigned, the product search opens and calls back here with the product
// chosen. The exchange ends when a code is assigned or the search returns without a choice.
void TCompuestosForm::CodigoEscrito(int fila, const QString &codigo) {
  if (!partes_->AsignarCodigo(filas_[fila], codigo)) {
    gProductos->setCurrentCell(fila, colCodigo);
    BuscarParte();
    return;
  }
  // Redrawing the row changes its cells, and without the flag the code would be handled again as
  // if typed.
  llenando_ = true;
  MostrarFila(fila, filas_[fila]);
  llenando_ = false;
  // A part that fails its checks keeps the focus on its code, to be typed again.
  gProductos->setCurrentCell(fila, GuardarFila(fila, true) ? colCantidad : colCodigo);
}

// Searches through a table object of its own. Leaving the search without a choice, or an error
// while opening, keeps the row as it was.
void TCompuestosForm::BuscarParte() {
  const int fila = gProductos->currentRow();
  if (fila < 0) return;
  plat::Table busqueda(Contexto().RutaDatos, QStringLiteral("TBINVENT"));
  QString clave;
  try {
    busqueda.open();
    if (!BuscarProducto(&busqueda, QString(), clave)) return;
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return;
  } catch (const std::exception &e) {
    MostrarFalla(e);
    return;
  }
  // The chosen code is processed directly below; without the flag, itemChanged would queue the
  // same work a second time.
  llenando_ = true;
  gProductos->item(fila, colCodigo)->setText(clave);
  llenando_ = false;
  CodigoEscrito(fila, clave);
}

void TCompuestosForm::CerrarEditor() {
  QWidget *ed = QApplication::focusWidget();
  // The property check limits this to the grid's in-place editors; with the focus elsewhere
  // nothing is sent.
  if (ed && gProductos->isAncestorOf(ed) && ed->property("Columna").isValid()) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(ed, &enter);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  }
}

void TCompuestosForm::RegistrarBtnClick() {
  CerrarEditor();
  const int fila = gProductos->currentRow();
  // The row being typed or changed is kept when it can be, and dropped otherwise.
  if (fila >= 0 && fila < filas_.size()) GuardarFila(fila, false);
  // If registering fails, the message is shown and the dialog stays open with its rows, so
  // accept() is not reached.
  try {
    partes_->Registrar();
  } catch (const std::exception &e) {
    MostrarError(QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
    return;
  }
  accept();
}

void TCompuestosForm::EliminarBtnClick() {
  CerrarEditor();
  const int fila = gProductos->currentRow();
  if (fila < 0 || fila >= filas_.size()) return;
  // Kept aside because the row may be removed or replaced below.
  const int linea = filas_[fila].Linea;
  if (Guardada(fila)) {
    partes_->Eliminar(linea);
    filas_.removeAt(fila);
    // There is always a line to type a part into.
    if (filas_.isEmpty() || Guardada(FilaNueva())) filas_ << partes_->NuevaLinea();
  } else {
    // The row being typed is abandoned and starts again empty.
    TLineaParte vacia;
    // The emptied row keeps its line number, so what is typed next still belongs to the same line.
    vacia.Linea = linea;
    filas_[fila] = vacia;
  }
  Mostrar();
  RecalcularTotales();
}

bool TCompuestosForm::eventFilter(QObject *o, QEvent *e) {
  if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
  auto *k = static_cast<QKeyEvent *>(e);
  const int fila = gProductos->currentRow();
  const int col = gProductos->currentColumn();
  // A part whose Fraccionado is false takes whole quantities: the comma and the point are
  // swallowed here, so typing "2,5" leaves "25". Other keys go on to the editor.
  if (o != gProductos) {
    // The in-place editor.
    if (o->property("Columna").toInt() == colCantidad && fila >= 0 && fila < filas_.size() &&
        !filas_[fila].Fraccionado && (k->text() == QStringLiteral(",") || k->text() == QStringLiteral(".")))
      return true;
    return false;
  }
  if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
    // Enter on the code or name goes to the quantity of the same row, the next cell that can be
    // edited.
    if (col == colCodigo || col == colNombre) {
      gProductos->setCurrentCell(fila, colCantidad);
      return true;
    }
    if (col == colCantidad && fila >= 0 && fila < filas_.size()) {
      // Coming from the quantity's editor: its figure is committed after this key, and the
      // editor's closing stores the line.
      QWidget *foco = QApplication::focusWidget();
      if (foco && foco != gProductos && gProductos->isAncestorOf(foco)) return true;
      // Enter on the cell with no editor open stores the row as it stands, then moves to the next
      // line or reopens the quantity.
      if (GuardarFila(fila, true)) LineaSiguiente();
      else CantidadRechazada(fila);
      return true;
    }
  }
  // Typing on a selected cell opens its editor, so the decimal keys are stopped at the grid too.
  if (col == colCantidad && fila >= 0 && fila < filas_.size() && !filas_[fila].Fraccionado &&
      (k->text() == QStringLiteral(",") || k->text() == QStringLiteral(".")))
    return true;
  return QDialog::eventFilter(o, e);
}

// Enter moves the focus on instead of reaching QDialog, which would use it to press a default
// button.
void TCompuestosForm::keyPressEvent(QKeyEvent *e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);
}

// The three references are written just after the dialog is accepted, so cancelling or failing
// leaves the caller's values unchanged. Exceptions caught here are turned into false.
bool TCompuestosForm::EditarPartes(const QString &codigo, const QString &descripcion, QString &moneda, bool &detallar,
                                   bool &mostrarPrecio) {
  try {
    TCompuestosForm f(codigo, descripcion, moneda, QApplication::activeWindow());
    f.chDetallarPartes->setChecked(detallar);
    f.chMostrarPrecio->setChecked(mostrarPrecio);
    // Needed as well as the connection: setting an already unmarked box to false emits no toggled
    // signal, so the price option would stay enabled.
    f.chMostrarPrecio->setEnabled(detallar);
    if (!f.AbrirPartes()) return false;
    const bool ok = f.exec() == QDialog::Accepted;
    if (!ok) return false;
    detallar = f.chDetallarPartes->isChecked();
    mostrarPrecio = f.chMostrarPrecio->isChecked();
    // Read back from partes_ rather than from the argument, as it may have changed while the parts
    // were edited.
    moneda = f.partes_->Moneda();
    return true;
  } catch (const std::exception &) {
    return false;
  }
}
