/*
 * Takes product serials row by row, checks them and hands them back to the caller. In
 * TSerialesForm the grid asks through callbacks before it changes or adds a row; leaving a filled
 * row runs the serial rules, and an accepted close copies the column into the caller's list. The
 * event filter sends the function keys to the same handlers as the buttons. While the form itself
 * moves rows or the cursor it raises reordenando_, so that those moves are not checked.
 * TSolicitarSerComp lists the parts of a composite line and asks the line to capture the serials
 * of the selected one.
 */
#include "masters/ventanas/seriales.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/widgets/ayuda.h"
#include "core/widgets/busqueda.h"
#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/base/tablas.h"
#include "masters/seriales_reglas.h"

namespace {

// Every key of the window's controls passes through the window first.
void VigilarTeclas(QWidget *ventana) {
  // findChildren returns the widgets that exist at this moment, at any depth, so the constructors
  // call this after building their controls; one added later would not be watched.
  for (QWidget *w : ventana->findChildren<QWidget *>()) w->installEventFilter(ventana);
}

// Fifteen significant digits in 'g' format drop trailing zeros and binary noise: 2.0 gives "2" and
// 0.1 + 0.2 gives "0.3".
QString TextoReal(double x) { return QString::number(x, 'g', 15); }

}  // namespace

// ---- TSerialesForm ------------------------------------------------------------------------

TSerialesForm::TSerialesForm(QWidget *owner) : QDialog(owner) {
  lbTitulo = new QLabel(QStringLiteral("Ingrese los seriales del producto"), this);
  lbProducto = new QLabel(this);
  QFont negrita = lbProducto->font();
  negrita.setBold(true);
  lbProducto->setFont(negrita);
  Grid = new TEditStringGrid(this);
  Grid->SetFixedRows(0);
  Grid->SetFixedCols(0);
  Grid->SetColCount(1);
  Grid->SetRowCount(1);
  Grid->AddColumn(esSimple);
  Grid->horizontalHeader()->setStretchLastSection(true);
  Grid->verticalHeader()->setVisible(false);
  AceptarBtn = new QPushButton(QString::fromUtf8("F9 · Aceptar"), this);
  EliminarBtn = new QPushButton(QString::fromUtf8("F6 · &Eliminar"), this);
  CancelarBtn = new QPushButton(QString::fromUtf8("ESC · Cancelar"), this);
  // Inside a QDialog push buttons are auto-default, and Enter would press one of them. Here Enter
  // belongs to the grid or moves the focus.
  for (QPushButton *b : {AceptarBtn, EliminarBtn, CancelarBtn}) b->setAutoDefault(false);

  auto *v = new QVBoxLayout(this);
  v->addWidget(lbTitulo);
  v->addWidget(lbProducto);
  v->addWidget(Grid, 1);
  auto *botones = new QHBoxLayout;
  botones->addWidget(AceptarBtn);
  botones->addWidget(EliminarBtn);
  botones->addWidget(CancelarBtn);
  v->addLayout(botones);
  resize(330, 320);

  connect(AceptarBtn, &QPushButton::clicked, this, &TSerialesForm::AceptarBtnClick);
  connect(EliminarBtn, &QPushButton::clicked, this, &TSerialesForm::EliminarBtnClick);
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
  // The grid asks through these callbacks and acts on the bool they fill in, so the rules on
  // moving and adding rows stay in this form.
  Grid->OnSelectCell = [this](TEditStringGrid *, int c, int r, bool &ok) { GridSelectCell(c, r, ok); };
  Grid->OnNewRow = [this](TEditStringGrid *, int n, bool &ok) { GridNewRow(n, ok); };
  Grid->OnEditButtonClick = [this](TEditStringGrid *) { GridEditButtonClick(); };
  Grid->OnGetRowIsEmpty = [this](TEditStringGrid *, int r, bool &vacia) { vacia = FilaVacia(r); };
  VigilarTeclas(this);
}

// The mode is a set of bit flags. It is kept because GridEditButtonClick and Candidatos test it
// again at each lookup; here it only decides whether the cell shows the ellipsis button.
void TSerialesForm::AsignarModo(int modo) {
  ModoSeriales = modo;
  Grid->ColumnAt(0)->EditStyle = (modo & msBuscar) ? esEllipsis : esSimple;
  Grid->InplaceEditor()->Actualizar();
}

// A null or empty list still gives one row: value(r) answers an empty string past the end, so that
// row is blank and ready for typing. The flag stays up while the rows are rebuilt so that
// GridSelectCell does not check half-loaded data.
void TSerialesForm::CargarSeriales() {
  const QStringList lista = Seriales ? *Seriales : QStringList();
  reordenando_ = true;
  Grid->SetRowCount(qMax(1, static_cast<int>(lista.size())));
  for (int r = 0; r < Grid->RowCount(); ++r) Grid->SetCells(0, r, lista.value(r));
  reordenando_ = false;
  Grid->MostrarEditor();
}

QStringList TSerialesForm::Columna() const {
  QStringList c;
  for (int r = 0; r < Grid->RowCount(); ++r) c << Grid->Cells(0, r);
  return c;
}

bool TSerialesForm::FilaVacia(int fila) const { return Grid->Cells(0, fila).trimmed().isEmpty(); }

// The form is itself the TDatosSeriales the rules read. The whole column goes along with the
// current row, and the answer is 0 when no rule is broken or else the number of the message to
// show.
bool TSerialesForm::ValidarSerial() {
  const int numero = ReglaSerialIncumplida(*this, Columna(), Grid->Row());
  if (numero == 0) return true;
  MostrarMensaje(numero);
  return false;
}

// Decides whether the cursor may go from the current row to destino. A filled row must pass the
// rules. A blank last row may be left upwards, for example from row 2 to row 1 of three, while a
// blank row in the middle holds the cursor.
bool TSerialesForm::PuedeDejarFila(int destino) {
  const int actual = Grid->Row();
  if (!FilaVacia(actual)) return ValidarSerial();
  // An empty row is left only from the last row upwards; it then goes away.
  if (actual == Grid->RowCount() - 1 && destino < actual) {
    // The removal waits for the event loop because the grid is still asking about this move and
    // its current row has not changed yet.
    QTimer::singleShot(0, this, [this] { QuitarUltimaFilaVacia(); });
    return true;
  }
  return false;
}

void TSerialesForm::QuitarUltimaFilaVacia() {
  const int ultima = Grid->RowCount() - 1;
  // Conditions are tested again because the cursor may have come back, or the row been filled,
  // before the timer ran. The first row is kept in any case.
  if (ultima > 0 && Grid->Row() != ultima && FilaVacia(ultima)) {
    reordenando_ = true;
    Grid->SetRowCount(ultima);
    reordenando_ = false;
  }
}

void TSerialesForm::GridSelectCell(int, int ARow, bool &CanSelect) {
  // Moves made by the form itself, or within the same row, leave the grid's own answer untouched.
  if (reordenando_ || ARow == Grid->Row()) return;
  CanSelect = PuedeDejarFila(ARow);
  if (CanSelect && CantidadLibre) CantidadRequerida = Grid->RowCount();
}

// NewRow is the number of rows there would be, counted from one. With 3 serials required, offers
// of 2 and 3 are accepted from a filled row; an offer of 4 is refused and, if the current serial
// passes, closes the window.
void TSerialesForm::GridNewRow(int NewRow, bool &AcceptNewRow) {
  const bool actualLlena = !FilaVacia(Grid->Row());
  if (CantidadLibre) {
    AcceptNewRow = actualLlena;
    if (AcceptNewRow) CantidadRequerida = NewRow;
    return;
  }
  AcceptNewRow = actualLlena && NewRow <= std::abs(CantidadRequerida);
  if (AcceptNewRow) return;
  // Typing the last required serial and moving down finishes the entry.
  // (The grid takes the offered row away again; its empty cell is no serial.)
  if (actualLlena && NewRow > std::abs(CantidadRequerida) && ValidarSerial()) CerrarConSeriales(true);
}

// Blanks are dropped before counting, so a free count of A, B, C and a blank row hands back 3.
void TSerialesForm::CerrarConSeriales(bool quitarVacios) {
  QStringList lista = Columna();
  if (quitarVacios) lista.removeIf([](const QString &s) { return s.trimmed().isEmpty(); });
  // In free count the count handed back is that of the serials handed back, whatever row
  // the cursor was left on.
  if (CantidadLibre) CantidadRequerida = lista.size();
  // The caller's list is first written here, which is why cancelling leaves it as it was.
  if (Seriales) *Seriales = lista;
  accept();
}

// A fixed count needs exactly the required number of rows and a filled current row. A free count
// is complete at any size, and a blank current row then closes without a check.
void TSerialesForm::AceptarBtnClick() {
  const bool actualLlena = !FilaVacia(Grid->Row());
  bool completa;
  if (CantidadLibre) {
    completa = true;
    if (actualLlena) CantidadRequerida = Grid->RowCount();
  } else {
    // With 3 required, two filled rows fail here and give message 1149. The sign of the required
    // quantity is ignored.
    completa = Grid->RowCount() == std::abs(CantidadRequerida) && actualLlena;
  }
  if (!completa) {
    MostrarMensaje(1149);
    return;
  }
  // In free count an empty row left at the end is no serial.
  if (actualLlena ? ValidarSerial() : CantidadLibre) CerrarConSeriales(CantidadLibre);
}

void TSerialesForm::EliminarBtnClick() {
  // Checks are suspended so that a serial that breaks a rule can still be deleted.
  reordenando_ = true;
  if (Grid->RowCount() <= 1) {
    // The last remaining row is emptied rather than removed, since the grid needs one row to type
    // in.
    Grid->SetCells(0, 0, QString());
  } else {
    const int fila = Grid->Row();
    // Later serials move up one place and the spare row at the end is cut: deleting B from A, B, C
    // leaves A, C with the cursor on C.
    for (int r = fila; r < Grid->RowCount() - 1; ++r) Grid->SetCells(0, r, Grid->Cells(0, r + 1));
    Grid->SetRowCount(Grid->RowCount() - 1);
    // Deleting the last row would leave the cursor past the end; row 2 of three becomes row 1.
    Grid->MoverA(0, qMin(fila, Grid->RowCount() - 1));
  }
  reordenando_ = false;
  Grid->MostrarEditor();
  Grid->InplaceEditor()->setFocus();
  Grid->InplaceEditor()->selectAll();
}

// Picks the table the lookup browses and limits it to the serials that apply: those of the
// product, or those of the origin document. False means the table is absent or closed, and no
// range was set. After true, the caller has to cancel the range.
bool TSerialesForm::Candidatos(plat::Table *&tabla, QStringList &titulos) {
  if (ModoSeriales & msContraExistencia) {
    tabla = TablaSeriales;
    titulos = {QStringLiteral("Serial")};
    if (tabla == nullptr || !tabla->isOpen()) return false;
    tabla->setIndexName(QString());
    tabla->setRange({CodigoProducto}, {CodigoProducto});
    return true;
  }
  titulos = {QStringLiteral("Nombre")};
  tabla = LineaParte.isEmpty() ? TablaTransaSeriales : TablaTransaSerialesPartes;
  if (tabla == nullptr || !tabla->isOpen()) return false;
  tabla->setIndexName(QString());
  QVariantList clave{DocumentoOrigen, TipoDocumentoOrigen, ProveedorOrigen, OrdenOrigen};
  // A part of a composite has its line number as a fifth key field; a simple line uses four.
  if (!LineaParte.isEmpty()) clave << LineaParte.toInt();
  tabla->setRange(clave, clave);
  return true;
}

void TSerialesForm::GridEditButtonClick() {
  // F12 reaches this method in every mode, so the flag is tested here as well as in the cell
  // style.
  if (!(ModoSeriales & msBuscar)) return;
  plat::Table *tabla = nullptr;
  QStringList titulos;
  try {
    if (!Candidatos(tabla, titulos)) return;
    struct QuitarRango {
      plat::Table *t;
      // The destructor lifts the range on every way out, including an exception or a cancelled
      // search, because other code uses the same table object.
      ~QuitarRango() { t->cancelRange(); }
    } quitar{tabla};
    TInformacionForm *info = VentanaInformacion();
    info->Tabla = tabla;
    info->TitulosBusqueda = titulos;
    info->IndicesBusqueda = {QString()};
    info->BotonInicial = 1;
    info->Clave.clear();
    const int campo = tabla->fieldIndex(QStringLiteral("Serial"));
    info->CampoClave = campo;
    info->Columnas = {campo, -1, -1, -1};
    if (info->Ejecutar() && info->result() == QDialog::Accepted) {
      // Both the editor and the grid's stored cell get the serial, since ValidarSerial reads the
      // grid and not the editor.
      Grid->InplaceEditor()->setText(info->Clave);
      Grid->TextoEditado(info->Clave);
      // The chosen serial is checked at once, as if typed and left.
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      // sendEvent delivers before it returns, so an event on the stack is enough.
      QApplication::sendEvent(Grid->InplaceEditor(), &tab);
    }
  } catch (const ETarsel &e) {
    if (e.Numero() > 0) MostrarMensaje(e.Numero());
  } catch (const plat::DataError &e) {
    MostrarFalla(e);
  }
}

bool TSerialesForm::eventFilter(QObject *o, QEvent *e) {
  if (e->type() == QEvent::KeyRelease) {
    auto *k = static_cast<QKeyEvent *>(e);
    // Function keys act on release, and a held key sends repeated releases, so only the real one
    // counts. Acting on release also keeps the key-up from reaching the window beneath and firing
    // its own F9.
    if (k->isAutoRepeat()) return false;
    if (k->key() == Qt::Key_F9) {
      AceptarBtnClick();
      return true;
    }
    if (k->key() == Qt::Key_F6) {
      EliminarBtnClick();
      return true;
    }
    // The cell editor opens the lookup on F12 itself; elsewhere the window does.
    if (k->key() == Qt::Key_F12 && o != Grid->InplaceEditor()) {
      GridEditButtonClick();
      return true;
    }
  } else if (e->type() == QEvent::KeyPress) {
    auto *k = static_cast<QKeyEvent *>(e);
    // Escape is taken on press, before the focused control can use it for itself.
    if (k->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
    // Enter inside the grid or its editor is left to them; on any other control it moves to the
    // next one.
    const bool enGrid = o == Grid || o == Grid->InplaceEditor();
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !enGrid) {
      focusNextChild();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void TSerialesForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  if (Item != nullptr) {
    lbProducto->setText(Item->Descripcion);
    // For a part, its own description replaces that of the composite product.
    if (!LineaParte.isEmpty() && Item->PartesSeriales)
      for (const TParteSeriales &p : *Item->PartesSeriales)
        if (p.Linea() == LineaParte) lbProducto->setText(p.DescripcionParte());
  }
  Grid->setFocus();
  if (Grid->RowCount() >= 2) {
    // The cursor goes to the last loaded row, and the flag keeps that jump from checking the first
    // one.
    reordenando_ = true;
    Grid->MoverA(0, Grid->RowCount() - 1);
    reordenando_ = false;
  }
  Grid->MostrarEditor();
  if (Grid->InplaceEditor()->isVisible()) {
    Grid->InplaceEditor()->setFocus();
    Grid->InplaceEditor()->selectAll();
  }
}

// ---- TSolicitarSerComp --------------------------------------------------------------------

TSolicitarSerComp::TSolicitarSerComp(QWidget *owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Seriales de partes en Producto Compuesto"));
  lbInstrucciones = new QLabel(
      QStringLiteral("Presione ENTER en cada uno de los Productos para asignar los seriales requeridos..."), this);
  lbInstrucciones->setWordWrap(true);
  G = new QTableWidget(this);
  G->setColumnCount(4);
  G->setHorizontalHeaderLabels({QString::fromUtf8("Código"), QString::fromUtf8("Descripción"),
                                QStringLiteral("Cant. x Prod"), QStringLiteral("Cant. Total")});
  G->setEditTriggers(QAbstractItemView::NoEditTriggers);
  G->setSelectionBehavior(QAbstractItemView::SelectRows);
  G->setSelectionMode(QAbstractItemView::SingleSelection);
  G->verticalHeader()->setVisible(false);
  G->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  RegistrarBtn = new QPushButton(QString::fromUtf8("F9 · &Registrar"), this);
  AyudaBtn = new QPushButton(QStringLiteral("&Ayuda"), this);
  CerrarBtn = new QPushButton(QStringLiteral("&Cerrar"), this);
  for (QPushButton *b : {RegistrarBtn, AyudaBtn, CerrarBtn}) b->setAutoDefault(false);
  auto *v = new QVBoxLayout(this);
  v->addWidget(lbInstrucciones);
  v->addWidget(G, 1);
  auto *botones = new QHBoxLayout;
  botones->addWidget(RegistrarBtn);
  botones->addWidget(AyudaBtn);
  botones->addStretch();
  botones->addWidget(CerrarBtn);
  v->addLayout(botones);
  resize(520, 260);
  connect(RegistrarBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CerrarBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(AyudaBtn, &QPushButton::clicked, this, [] { ayuda::MostrarAyuda(0, QStringLiteral("TSolicitarSerComp")); });
  // Enter on the table and F9 anywhere are handled in eventFilter, so the controls are watched
  // once all exist.
  VigilarTeclas(this);
  G->setFocus();
}

// Only the address of item is kept, so it must outlive the window. Table row r stands for element
// r of PartesSeriales, and CapturarParte depends on that order.
void TSolicitarSerComp::CargarPartes(TInventarioItem &item) {
  item_ = &item;
  G->setRowCount(0);
  if (!item.PartesSeriales) return;
  for (const TParteSeriales &p : *item.PartesSeriales) {
    const int r = G->rowCount();
    G->insertRow(r);
    // The last cell is the part quantity times the line quantity: 2 per product on a line of 3
    // shows "6".
    const QStringList celdas{p.CodigoParte(), p.DescripcionParte(), p.Campo(3),
                             TextoReal(static_cast<double>(static_cast<long double>(p.CantidadParte()) * item.Cantidad))};
    for (int c = 0; c < 4; ++c) G->setItem(r, c, new QTableWidgetItem(celdas[c]));
  }
  if (G->rowCount() > 0) G->selectRow(0);
}

void TSolicitarSerComp::CapturarParte() {
  const int r = G->currentRow();
  // With no row selected currentRow is -1; the upper bound guards against a parts list that has
  // become shorter than the table.
  if (item_ == nullptr || !item_->PartesSeriales || r < 0 || r >= item_->PartesSeriales->size()) return;
  item_->CapturarSerialesParte(item_->PartesSeriales->at(r).Linea());
}

// False covers a cancelled window, a table that did not open and any exception, so the caller gets
// no reason. The table is opened before exec because the window holds it while it is shown.
bool TSolicitarSerComp::Ejecutar(TInventarioItem &item) {
  try {
    TSolicitarSerComp d(QApplication::activeWindow());
    d.CargarPartes(item);
    if (!AbrirTabla(d.TIBuscar, Contexto().RutaDatos, QStringLiteral("TBINVENT"), QString())) return false;
    return d.exec() == QDialog::Accepted;
  } catch (...) {
    return false;
  }
}

bool TSolicitarSerComp::eventFilter(QObject *o, QEvent *e) {
  if (e->type() == QEvent::KeyPress) {
    auto *k = static_cast<QKeyEvent *>(e);
    // Enter counts only when the table itself has the focus. CapturarParte runs inside this key
    // press, and the event is consumed afterwards.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && o == G) {
      CapturarParte();
      return true;
    }
    if (k->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
  } else if (e->type() == QEvent::KeyRelease) {
    auto *k = static_cast<QKeyEvent *>(e);
    if (k->key() == Qt::Key_F9 && !k->isAutoRepeat()) {
      accept();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}
