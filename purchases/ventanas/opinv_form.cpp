/*
 * Edits an inventory operation in a grid whose rows stand for the document's lines, then asks the
 * document to save and print it. Typed text stays in the grid until the cell is left; it then goes
 * to the line behind the row, and the rows are rewritten from the document, which holds the real
 * values. Leaving the grid sets LineasValidas, FilaError and ColumnaError, and the registration
 * reads them to save or to send the cursor back, so the exit check has to run before it. The
 * document must have its tables open and its printing function set before the window takes it
 * over.
 */
#include "purchases/ventanas/opinv_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <memory>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/formato_numerico.h"
#include "core/base/numeros.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/caja_fecha.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "core/widgets/largo_caja.h"
#include "core/widgets/ventana_mdi.h"
#include "masters/ventanas/deposito.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "printing/ventanas/impresion_documento.h"
#include "purchases/operaciones_inventario.h"

namespace {

// Grid columns. Column 0 is the marker written by EscribirFilas, so the six titles given to
// EnlazarLineas begin at column 1; the widths in the constructor follow this same order and the
// tests address columns by number.
enum : int {
  cOpInvMarca = 0,
  cOpInvCodigo = 1,
  cOpInvDescripcion = 2,
  cOpInvCosto = 3,
  cOpInvExistencia = 4,
  cOpInvCantidad = 5,
  cOpInvTotal = 6
};

// Without focus of its own, the button can be clicked while the grid keeps the cursor: the grid's
// exit check does not run and the current row is still the one the command works on.
QPushButton *Boton(const QString &texto, QWidget *padre) {
  auto *b = new QPushButton(texto, padre);
  b->setFlat(true);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

// Takes over the document, builds the boxes and the grid rules, and only then clears header and
// lines, because the clearing methods use widgets made here and set the document's date.
TOpInvForm::TOpInvForm(TOperacionesInventario *documento, QWidget *parent)
    : TVentanaDocumento(parent), Documento(documento) {
  setObjectName(QStringLiteral("OpInvForm"));
  setWindowTitle(QStringLiteral("Operaciones de Inventario"));
  setAttribute(Qt::WA_DeleteOnClose);
  move(10, 5);
  // The new parent replaces the main window that made the document. Interfaz points at a member of
  // this window, so the document must not outlive it.
  if (Documento) {
    Documento->setParent(this);
    Documento->Interfaz = &interfaz_;
  }

  EDescripcion = new QLineEdit;
  EDescripcion->setObjectName(QStringLiteral("EDescripcion"));
  LimitarCaracteres(EDescripcion, 80);
  EAutorizado = new QLineEdit;
  EAutorizado->setObjectName(QStringLiteral("EAutorizado"));
  LimitarCaracteres(EAutorizado, 60);
  EEmision = new TCajaFecha;
  EEmision->setObjectName(QStringLiteral("EEmision"));
  cbDepositos = new QComboBox;
  cbDepositos->setObjectName(QStringLiteral("cbDepositos"));
  // Warehouse n sits at index n - 1; the methods that read or set this box add or subtract that 1.
  for (int n = 1; n <= 5; ++n) cbDepositos->addItem(TSeleccionarDepositoForm::NombreDeposito(n));
  AgregarCampo(QStringLiteral("Motivo"), EDescripcion, 0, 0, 3);
  AgregarCampo(QStringLiteral("Autorizado"), EAutorizado, 1, 0, 3);
  AgregarCampo(QStringLiteral("Fecha"), EEmision, 2, 0);
  AgregarCampo(QStringLiteral("Depósito"), cbDepositos, 2, 2);
  auto *info = new QLabel(QStringLiteral("Para ingresar cantidades de productos, utilice valores positivos. Para sacar "
                                         "cantidades, utilice valores negativos."),
                          PanelEncabezado);
  info->setWordWrap(true);
  Encabezado->addWidget(info, 3, 0, 1, 4);

  // The grid asks for its texts through these functions, so they read the document at the moment
  // of drawing a row. The stock shown is that of the line's own warehouse, which may differ from
  // the one in the header.
  EnlazarLineas({QStringLiteral("Código"), QStringLiteral("Descripción"), QStringLiteral("Costo Actual"),
                 QStringLiteral("Exis. Act."), QStringLiteral("Cant. Ing."), QStringLiteral("Sub-Total")},
                [this] { return Documento ? Documento->NumeroItems() : 0; },
                [this](int linea, int col) -> QString {
                  const TItemsOpInv &l = Documento->Lineas[linea];
                  switch (col) {
                    case cOpInvCodigo: return l.Codigo;
                    case cOpInvDescripcion: return l.Descripcion;
                    case cOpInvCosto: return FormatearMonto(l.CostoActual);
                    case cOpInvExistencia: return FormatearMonto(l.Existencia(l.Deposito));
                    case cOpInvCantidad: return FormatoFijo(l.Cantidad, 2);
                    case cOpInvTotal: return FormatearMonto(l.Total);
                  }
                  return QString();
                });
  if (TEGColumn *c = Rejilla->ColumnAt(cOpInvCodigo)) c->EditStyle = esEllipsis;
  const int anchos[] = {10, 106, 165, 85, 70, 70, 85};
  for (int c = 0; c < 7; ++c) Rejilla->SetColWidths(c, anchos[c]);
  // The description takes the room the other columns leave, and gives it to a figure that needs it.
  Rejilla->SetColumnaElastica(cOpInvDescripcion, 60);
  // Costs, stock, quantities and totals are figures: with their separators, whole.
  for (int c : {cOpInvCosto, cOpInvExistencia, cOpInvCantidad, cOpInvTotal}) Rejilla->SetColumnaDeCifras(c);
  // With these columns skipped, Tab goes between the code and the quantity, the two cells that
  // AplicarCelda takes.
  for (int c : {cOpInvDescripcion, cOpInvCosto, cOpInvExistencia, cOpInvTotal}) Rejilla->SetTabStops(c, false);

  ReglasRejilla();
  SerialesBtn = Boton(QStringLiteral("F4 · &Seriales"), PanelTotales);
  AgregarItemBtn = Boton(QStringLiteral("F5 · Agregar"), PanelTotales);
  EliminarItemBtn = Boton(QStringLiteral("F6 · Eliminar"), PanelTotales);
  DepositoBtn = Boton(QStringLiteral("F7 · Depósito"), PanelTotales);
  for (QPushButton *b : {SerialesBtn, AgregarItemBtn, EliminarItemBtn, DepositoBtn}) Totales->addWidget(b);
  Totales->addStretch(1);
  Totales->addWidget(new QLabel(QStringLiteral("Total"), PanelTotales));
  ETotal = new TCajaCifra(PanelTotales);
  ETotal->setObjectName(QStringLiteral("ETotal"));
  ETotal->setStyleSheet(QStringLiteral("background: #ffffe1"));
  Totales->addWidget(ETotal);

  panelNotas_ = new QWidget(this);
  auto *notas = new QHBoxLayout(panelNotas_);
  notas->setContentsMargins(0, 0, 0, 0);
  notas->addWidget(new QLabel(QStringLiteral("Notas"), panelNotas_));
  ENotas = new QLineEdit(panelNotas_);
  ENotas->setObjectName(QStringLiteral("ENotas"));
  LimitarCaracteres(ENotas, 100);
  notas->addWidget(ENotas, 1);
  chVisualizarImpresion = new QCheckBox(QStringLiteral("Visualizar Impresión"), panelNotas_);
  notas->addWidget(chVisualizarImpresion);
  notas->addWidget(new QLabel(QStringLiteral("No. Copias"), panelNotas_));
  SECopias = new QSpinBox(panelNotas_);
  SECopias->setRange(0, 999);
  SECopias->setValue(1);
  notas->addWidget(SECopias);
  // The cast is unchecked: the base window must have given itself a box layout before this point.
  static_cast<QBoxLayout *>(layout())->addWidget(panelNotas_);

  RegistrarBtn = new QPushButton(QStringLiteral("F9 · Registrar"), this);
  RegistrarBtn->setObjectName(QStringLiteral("RegistrarBtn"));
  CerrarBtn = new QPushButton(QStringLiteral("&Cerrar"), this);
  AyudaBtn = new QPushButton(QStringLiteral("A&yuda"), this);
  auto *pie = new QHBoxLayout;
  pie->addStretch(1);
  for (QPushButton *b : {RegistrarBtn, CerrarBtn, AyudaBtn}) pie->addWidget(b);
  static_cast<QBoxLayout *>(layout())->addLayout(pie);

  // editingFinished answers to the user's editing, not to setText, so RegistrarBtnClick copies the
  // three texts again before it checks them.
  connect(EDescripcion, &QLineEdit::editingFinished, this, [this] { Documento->Descripcion = EDescripcion->text(); });
  connect(EAutorizado, &QLineEdit::editingFinished, this, [this] { Documento->Autorizado = EAutorizado->text(); });
  connect(ENotas, &QLineEdit::editingFinished, this, [this] { Documento->Notas = ENotas->text(); });
  connect(EEmision, &QDateEdit::editingFinished, this, [this] { EEmisionExit(); });
  // activated fires for a choice made by the user. MostrarDepositoDe can therefore move the index
  // to show a line's warehouse without assigning it to the document.
  connect(cbDepositos, &QComboBox::activated, this, [this] { cbDepositosClick(); });
  connect(chVisualizarImpresion, &QCheckBox::toggled, this,
          [this](bool b) { Documento->VisualizarImpresion = b; });
  connect(SECopias, &QSpinBox::valueChanged, this, [this](int n) { Documento->Copias = n; });
  connect(AgregarItemBtn, &QPushButton::clicked, this, [this] { AgregarItemBtnClick(); });
  connect(EliminarItemBtn, &QPushButton::clicked, this, [this] { EliminarItemBtnClick(); });
  connect(DepositoBtn, &QPushButton::clicked, this, [this] { DepositoBtnClick(); });
  connect(RegistrarBtn, &QPushButton::clicked, this, [this] { RegistrarBtnClick(); });
  connect(CerrarBtn, &QPushButton::clicked, this, &TVentanaDocumento::Cerrar);
  connect(AyudaBtn, &QPushButton::clicked, this, [this] { ayuda::MostrarAyuda(ayuda::kIndice, QStringLiteral("TOpInvForm")); });
  AgregarAccion(QStringLiteral("Agregar"), Qt::Key_F5, [this] {
    if (AgregarItemBtn->isEnabled()) AgregarItemBtnClick();
  });
  AgregarAccion(QStringLiteral("Eliminar"), Qt::Key_F6, [this] {
    if (Rejilla->isEnabled() && EliminarItemBtn->isEnabled()) EliminarItemBtnClick();
  });
  AgregarAccion(QStringLiteral("Depósito"), Qt::Key_F7, [this] { DepositoBtnClick(); });
  // F9 takes the cursor to the button: leaving the grid runs its check before the registration.
  AgregarAccion(QStringLiteral("Registrar"), Qt::Key_F9, [this] { RegistrarBtn->setFocus(); });

  Rejilla->installEventFilter(this);
  setMinimumHeight(345);
  AnchoMinimo(602);
  resize(640, 400);
  LimpiarEncabezado();
  LimpiarLineas();
  if (Documento) {
    // Shows the document's warehouse, for example 3 at index 2. A number outside the list shows
    // the first entry without changing the document.
    const int d = Documento->Deposito;
    if (d >= 1 && d <= cbDepositos->count()) cbDepositos->setCurrentIndex(d - 1);
    else if (cbDepositos->count() > 0) cbDepositos->setCurrentIndex(0);
    else cbDepositos->setEnabled(false);
  }
}

// The grid's rules: entering and leaving its cells, a new row, what each cell takes.
void TOpInvForm::ReglasRejilla() {
  Rejilla->OnEnter = [this](TEditStringGrid *) { ItemsGridEnter(); };
  Rejilla->OnExit = [this](TEditStringGrid *) { ItemsGridExit(); };
  // Here g->Col() and g->Row() are still the cell being left, while c and r are the target. The
  // cell is applied first, because the serials and code checks that follow look at the line as it
  // stands with the new value.
  Rejilla->OnSelectCell = [this](TEditStringGrid *g, int c, int r, bool &ok) {
    const int fila = g->Row();
    ok = AplicarCelda(g->Col(), fila);
    // A row cannot be left short of serials: the capture is offered, and both its answer and the
    // line's resulting state must be good for the cursor to move on.
    if (ok && r != fila) {
      if (TItemsOpInv *l = LineaDeFilaGrid(fila); l && !l->SerialesCompletos())
        ok = l->CapturarSeriales(false) && l->SerialesCompletos();
    }
    if (ok && c != g->Col() && r == fila && g->Col() == cOpInvCodigo) {
      // A refused code keeps the cursor on its cell.
      TItemsOpInv *l = LineaDeFilaGrid(fila);
      // A blank cell may be left, since nothing was typed that could be refused. Text left in the
      // cell while the line has no code holds the cursor.
      ok = l == nullptr || !l->Codigo.isEmpty() || g->Cells(cOpInvCodigo, fila).trimmed().isEmpty();
    }
    MostrarTotal();
    // The warehouse box follows the row where the cursor ends up: the target if the move was
    // accepted, otherwise the row it stays on.
    MostrarDepositoDe(ok ? r : fila);
  };
  Rejilla->OnNewRow = [this](TEditStringGrid *g, int, bool &acepta) {
    // The grid has already added the new row, so the finished one is the last but one: with one
    // line in row 1 the count is now 3, the row checked is 1 and the new line belongs to row 2.
    const int fila = g->RowCount() - 2;
    TItemsOpInv *l = LineaDeFilaGrid(fila);
    bool cantidad = true;
    if (l) {
      double x = 0;
      if (TextoANumero(g->Cells(cOpInvCantidad, fila), x)) {
        try {
          l->AsignarCantidad(x);
        } catch (const ETarsel &e) {
          // The row stays on the refused quantity, and says why.
          cantidad = false;
          MostrarExcepcion(e);
        }
        EscribirFilas();
      }
    }
    // The document gets its new line only after the previous one passes, so a refused row leaves
    // no empty line behind it.
    acepta = cantidad && l != nullptr && l->Validar() && l->SerialesCompletos();
    if (acepta) NuevaFilaConLinea(g->RowCount() - 1);
    MostrarTotal();
  };
  Rejilla->OnGetEditLimit = [](TEditStringGrid *, int c, int &limite) {
    limite = c == cOpInvCodigo ? 15
             : c == cOpInvDescripcion ? 60
             : (c == cOpInvCosto || c == cOpInvExistencia) ? 18 : 0;
  };
  Rejilla->OnCanEditAcceptKey = [this](TEditStringGrid *g, int c, QChar k, bool &acepta) {
    // Other columns and keys keep the answer the grid came with; only the two decimal separators
    // in the quantity depend on the product.
    if (c != cOpInvCantidad || (k != QLatin1Char(',') && k != QLatin1Char('.'))) return;
    TItemsOpInv *l = LineaDeFilaGrid(g->Row());
    acepta = l != nullptr && (l->OpcionesItem & oiFraccionado);
  };
  // The rows are rewritten before the cursor moves, so the code cell already matches the line and
  // AplicarCelda does not assign the product a second time.
  Rejilla->OnEditButtonClick = [this](TEditStringGrid *g) {
    TItemsOpInv *l = LineaDeFilaGrid(g->Row());
    if (l == nullptr || !l->BuscarProducto(g->Cells(cOpInvCodigo, g->Row()), QString())) return;
    EscribirFilas();
    MostrarTotal();
    g->MoverA(cOpInvCantidad, g->Row());
  };

}

// Deleting the document here, rather than leaving it to the clean-up of child objects, ends it
// while interfaz_ still exists: members are destroyed after this body, and children later still.
TOpInvForm::~TOpInvForm() {
  // The document goes with its window.
  delete Documento;
  Documento = nullptr;
}

// Null for the heading, for a row whose line is not made yet and when there is no document. The
// pointer goes into the document's list, so ask for it again after a line is added or removed.
TItemsOpInv *TOpInvForm::LineaDeFilaGrid(int fila) const {
  const int i = LineaDeFila(fila);
  if (Documento == nullptr || i < 0 || i >= Documento->NumeroItems()) return nullptr;
  return &Documento->Lineas[i];
}

void TOpInvForm::EscribirFilas() {
  // A row appended for a line not yet made stays.
  const int filas = Rejilla->RowCount();
  EscribirLineas();
  // The count never ends lower than it was on entry; a caller that removes a line must lower it
  // afterwards, as QuitarFila does.
  if (Rejilla->RowCount() < filas) Rejilla->SetRowCount(filas);
  for (int f = 1; f < Rejilla->RowCount(); ++f)
    Rejilla->SetCells(cOpInvMarca, f, LineaDeFilaGrid(f) ? QStringLiteral("*") : QString());
}

void TOpInvForm::MostrarTotal() { ETotal->setText(FormatearMonto(Documento ? Documento->Monto() : 0)); }

// The box changes the document's warehouse, so it is enabled only on rows that share it. With the
// document in 1 and the line in 2, it shows index 1 and is disabled; a row without a line shows
// the document's.
void TOpInvForm::MostrarDepositoDe(int fila) {
  TItemsOpInv *l = LineaDeFilaGrid(fila);
  const int d = l ? l->Deposito : Documento->Deposito;
  cbDepositos->setCurrentIndex(d - 1);
  cbDepositos->setEnabled(d == Documento->Deposito);
}

// The row must already exist in the grid and be the one that matches the line about to be added;
// callers pass the last row.
void TOpInvForm::NuevaFilaConLinea(int fila) {
  Documento->NuevaLinea();
  Rejilla->SetCells(cOpInvMarca, fila, QStringLiteral("*"));
}

// A row without a line still leaves the grid, though nothing is taken from the document. With
// three rows, EscribirFilas keeps the three and the last step brings them to two, the heading and
// one row, which is the minimum.
void TOpInvForm::QuitarFila(int fila) {
  const int i = LineaDeFila(fila);
  if (i >= 0 && i < Documento->NumeroItems()) Documento->Lineas.Quitar(i);
  EscribirFilas();
  Rejilla->SetRowCount(std::max(2, Rejilla->RowCount() - 1));
}

bool TOpInvForm::AplicarCelda(int columna, int fila) {
  TItemsOpInv *l = LineaDeFilaGrid(fila);
  if (l == nullptr) return true;
  if (columna == cOpInvCodigo) {
    const QString codigo = Rejilla->Cells(cOpInvCodigo, fila).trimmed();
    // Passing over an unchanged code does not assign the product again.
    if (codigo == l->Codigo) return true;
    try {
      l->AsignarCodigo(codigo);
    } catch (const ETarsel &e) {
      MostrarExcepcion(e);
      // The cell goes back to the code the line holds after the refusal. The cursor may leave if
      // that is a real code, and stays if the line still has no product.
      Rejilla->SetCells(cOpInvCodigo, fila, l->Codigo);
      return !l->Codigo.isEmpty();
    } catch (const EAbort &) {
      Rejilla->SetCells(cOpInvCodigo, fila, l->Codigo);
      return !l->Codigo.isEmpty();
    }
    EscribirFilas();
    return true;
  }
  // A quantity counts only once the line has a product; until then the cell is left without being
  // read. Text that is not a number holds the cursor.
  if (columna == cOpInvCantidad && !l->Codigo.isEmpty()) {
    double x = 0;
    if (!TextoANumero(Rejilla->Cells(cOpInvCantidad, fila), x)) return false;
    try {
      l->AsignarCantidad(x);
    } catch (const ETarsel &e) {
      MostrarExcepcion(e);
    } catch (const EAbort &) {
      // The serials' dialog was cancelled: the line stays short of them, and says so below.
    }
    // Rewriting from the line puts back its own quantity when the typed one was refused, so only
    // missing serials keep the cursor here.
    EscribirFilas();
    MostrarTotal();
    return l->SerialesCompletos();
  }
  return true;
}

void TOpInvForm::ItemsGridEnter() {
  // The first entry makes the line for row 1; without it the typed cells would have no line to go
  // to.
  if (Documento->NumeroItems() == 0) {
    NuevaFilaConLinea(1);
    Rejilla->InCheck = true;
    Rejilla->SetRow(1);
    Rejilla->SetCol(cOpInvCodigo);
    Rejilla->InCheck = false;
  }
}

// Looks at the last row alone, because OnSelectCell checks a row when the cursor moves to another
// one. With a product in row 1 and a blank row 2, row 2 is dropped and row 1 decides the result.
void TOpInvForm::ItemsGridExit() {
  const int ultima = Rejilla->RowCount() - 1;
  TItemsOpInv *l = LineaDeFilaGrid(ultima);
  // Zero means no particular cell; RegistrarBtnClick then falls back to row 1 and the code column.
  FilaError = ColumnaError = 0;
  if (l == nullptr) {
    LineasValidas = false;
    return;
  }
  if (l->Codigo.isEmpty()) {
    if (ultima == 1) {
      // The only line is blank, so the document is left with none; ItemsGridEnter makes a new one
      // when the cursor returns.
      Documento->Lineas.Quitar(0);
      EscribirFilas();
      LineasValidas = false;
      FilaError = 1;
      ColumnaError = cOpInvCodigo;
      return;
    }
    QuitarFila(ultima);
    // The previous pointer was to the line just removed; the row above is now the last.
    l = LineaDeFilaGrid(ultima - 1);
  }
  if (l && !l->SerialesCompletos()) {
    LineasValidas = false;
    FilaError = Rejilla->RowCount() - 1;
    ColumnaError = cOpInvCosto;
    return;
  }
  LineasValidas = l != nullptr;
}

// Clearing boxes by code does not fire editingFinished, so the document's date is set directly.
// Its texts stay as they were until RegistrarBtnClick copies the boxes.
void TOpInvForm::LimpiarEncabezado() {
  EDescripcion->clear();
  EAutorizado->clear();
  ENotas->clear();
  EEmision->setDate(plat::Now().date());
  ETotal->setText(FormatearMonto(0));
  if (Documento) Documento->Fecha = plat::Now();
}

// The count goes to two first because EscribirFilas keeps the one it finds. Row 1 is blanked
// afterwards, marker included, since without lines its old texts could remain. The document's
// lines are not touched.
void TOpInvForm::LimpiarLineas() {
  Rejilla->SetRowCount(2);
  EscribirFilas();
  for (int c = 0; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, 1, QString());
  Rejilla->InCheck = true;
  Rejilla->SetRow(1);
  Rejilla->SetCol(cOpInvCodigo);
  Rejilla->InCheck = false;
}

bool TOpInvForm::EEmisionExit() {
  QDate fecha = EEmision->date();
  const QString mt = plat::IniFile::Read(Contexto().ArchivoControl(), QStringLiteral("Cierre"), QStringLiteral("MT"));
  bool movida = false;
  bool okMes = false, okAnio = false;
  const int mes = mt.left(2).toInt(&okMes), anio = mt.mid(2, 4).toInt(&okAnio);
  // MT holds the month in two digits and the year in four: "022026" is February 2026, and 31 March
  // 2025 becomes 28 February 2026. A value of another length, or with a month outside 1 to 12,
  // leaves the typed date as it is.
  if (mt.size() == 6 && okMes && okAnio && mes >= 1 && mes <= 12 && (fecha.month() != mes || fecha.year() != anio)) {
    // A day the working month lacks becomes its last day.
    const QDate primero(anio, mes, 1);
    fecha = QDate(anio, mes, std::min(fecha.day(), primero.daysInMonth()));
    EEmision->setDate(fecha);
    QApplication::beep();
    movida = true;
  }
  Documento->Fecha = QDateTime(fecha, plat::Now().time());
  return movida;
}

// The rows are rewritten because the stock they show depends on the warehouse.
void TOpInvForm::cbDepositosClick() { Documento->AsignarDeposito(cbDepositos->currentIndex() + 1); EscribirFilas(); }

void TOpInvForm::AgregarItemBtnClick() {
  TItemsOpInv *l = LineaDeFilaGrid(Rejilla->Row());
  // A second blank row is not opened: the current one must have its product first.
  if (l == nullptr || l->Codigo.isEmpty()) return;
  // Row 0 is the heading, so the old count is also the index of the new row.
  const int nueva = Rejilla->RowCount();
  Rejilla->SetRowCount(nueva + 1);
  NuevaFilaConLinea(nueva);
  Rejilla->MoverA(cOpInvCodigo, nueva);
  Rejilla->setFocus();
}

void TOpInvForm::EliminarItemBtnClick() {
  const int fila = Rejilla->Row();
  if (Rejilla->RowCount() > 2) {
    const bool ultima = fila == Rejilla->RowCount() - 1;
    QuitarFila(fila);
    Rejilla->InCheck = true;
    // After removing the last row the cursor goes up one; otherwise it keeps its number and lands
    // on the line that moved up.
    Rejilla->SetRow(ultima ? fila - 1 : fila);
    Rejilla->InCheck = false;
  } else if (TItemsOpInv *l = LineaDeFilaGrid(1)) {
    // The only row is emptied instead of removed, so it keeps its line and its marker, and typing
    // can go on at once.
    l->Limpiar();
    for (int c = 1; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, 1, QString());
    Rejilla->InCheck = true;
    Rejilla->SetCol(cOpInvCodigo);
    Rejilla->InCheck = false;
  }
  MostrarTotal();
  Rejilla->setFocus();
}

void TOpInvForm::DepositoBtnClick() {
  int fila = Rejilla->Row();
  TItemsOpInv *l = LineaDeFilaGrid(fila);
  if (l == nullptr) return;
  // A blank row below the first is dropped and the command works on the row above; a blank first
  // row stays.
  if (l->Codigo.isEmpty() && fila > 1) {
    QuitarFila(fila);
    fila -= 1;
    l = LineaDeFilaGrid(fila);
  }
  Rejilla->InCheck = true;
  Rejilla->SetRow(fila);
  Rejilla->SetCol(cOpInvExistencia);
  Rejilla->InCheck = false;
  if (l) l->SeleccionarDeposito();
  EscribirFilas();
  MostrarDepositoDe(fila);
}

void TOpInvForm::RegistrarBtnClick() {
  // Message boxes run their own event loop, so a second click could arrive while the first
  // registration is still going; the flag turns it away.
  if (registrando_) return;
  // A day its month lacks is refused as leaving the box refuses it: nothing is registered.
  if (!EEmision->DejarPara(RegistrarBtn)) return;
  registrando_ = true;
  // Lowers the flag on each way out after this point, early return and exception included.
  struct Fin {
    TOpInvForm *f;
    ~Fin() { f->registrando_ = false; }
  } fin{this};
  Documento->Descripcion = EDescripcion->text();
  Documento->Autorizado = EAutorizado->text();
  Documento->Notas = ENotas->text();
  if (EDescripcion->text().trimmed().isEmpty() || EAutorizado->text().trimmed().isEmpty()) {
    MostrarError(QStringLiteral("Disculpe para registrar una operación es necesario completar los campos "
                                "Descripción y Autorizado por"));
    return;
  }
  if (!LineasValidas) {
    Rejilla->InCheck = true;
    // Goes to the cell recorded by ItemsGridExit, or to the first code when none was recorded.
    Rejilla->SetRow(FilaError > 0 ? FilaError : 1);
    Rejilla->SetCol(ColumnaError > 0 ? ColumnaError : cOpInvCodigo);
    Rejilla->InCheck = false;
    Rejilla->setFocus();
  } else {
    bool grabado = false;
    // What the document refuses before the save (a text longer than its field) is shown by
    // Intentar; a failed save by what stopped it.
    if (Intentar([&] { grabado = Documento->Registrar(); })) {
      // The window is cleared only after a successful save, so a failed one can be tried again.
      // Lowering LineasValidas makes another press ask for lines instead of registering an empty
      // grid.
      if (grabado) {
        LimpiarEncabezado();
        LimpiarLineas();
        LineasValidas = false;
      } else if (Documento->FallaGrabacion) {
        MostrarErrorDocumento(*Documento->FallaGrabacion);
      }
    }
  }
  // MostrarDepositoDe may have disabled the box on a line with its own warehouse.
  cbDepositos->setEnabled(true);
  EDescripcion->setFocus();
}

bool TOpInvForm::Ocupada() const { return Documento && Documento->Ocupado; }

bool TOpInvForm::eventFilter(QObject *objeto, QEvent *e) {
  return TVentanaDocumento::eventFilter(objeto, e);
}

void TOpInvForm::keyPressEvent(QKeyEvent *e) {
  // Enter moves to the next box as Tab does, except in the grid or in an editor inside it, which
  // need the key themselves.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !Rejilla->isAncestorOf(focusWidget()) &&
      focusWidget() != Rejilla) {
    focusNextChild();
    return;
  }
  TVentanaDocumento::keyPressEvent(e);
}

// When the tables cannot be opened no window is made and the document stays with the caller; once
// the window is built, it owns the document.
bool AbrirOperacionesInventario(TOperacionesInventario *documento, TOpInvForm **ventana) {
  // Read first, because the window's constructor replaces this parent. It is null when the parent
  // is not a widget or there is none.
  auto *principal = qobject_cast<QWidget *>(documento->parent());
  if (!documento->AbrirTablas(Contexto().RutaDatos)) return false;
  // The printing function holds the shared pointer, so the printing object lasts as long as the
  // document keeps that function.
  auto impresion = std::make_shared<TImpresionDocumento>(100);
  documento->Impresora = [impresion](const TImpresionOpInv &d) {
    impresion->Copias = d.Copias;
    impresion->Preliminar = d.Preliminar;
    impresion->Titulo = d.Titulo;
    impresion->Imprimir(d.IdFormato, kImprimirDocumento, {d.Documento});
  };
  auto *forma = new TOpInvForm(documento);
  MostrarEnAreaMdi(principal, forma);
  forma->EDescripcion->setFocus();
  if (ventana) *ventana = forma;
  return true;
}
