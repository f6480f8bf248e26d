/*
 * Provides the common frame of a document window: a header of captioned boxes, a grid of lines, a
 * strip of totals and a column of buttons, plus shared handling of shortcuts, errors and closing.
 * The grid is set up either by DefinirColumnas, which gives each column its style, width and
 * limits, or by EnlazarLineas, which keeps callbacks that EscribirLineas uses to rewrite the
 * cells. In both, column 0 is the row mark and data columns start at 1. Closing by Esc or by the
 * frame passes through closeEvent, which can refuse it.
 */
#include "documents/ventanas/ventana_documento.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "core/base/excepciones.h"
#include "core/base/formato_numerico.h"
#include "core/base/numeros.h"
#include "core/widgets/cajas.h"
#include "core/widgets/formulario.h"
#include "core/widgets/rejilla_edicion.h"
#include "core/widgets/teclas_ventana.h"
#include "documents/documento.h"
#include "platform/screen/application.h"

// The root stacks Superior over the body; the body has the data on the left and Botones on the
// right. The grid alone stretches vertically within the data, so a taller window shows more lines.
TVentanaDocumento::TVentanaDocumento(QWidget *parent) : QWidget(parent) {
  auto *raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(4, 4, 4, 4);
  raiz->setSpacing(4);
  Superior = new QVBoxLayout;
  Superior->setContentsMargins(0, 0, 0, 0);
  raiz->addLayout(Superior);

  auto *cuerpo = new QHBoxLayout;
  raiz->addLayout(cuerpo, 1);
  auto *datos = new QVBoxLayout;
  datos->setSpacing(3);
  cuerpo->addLayout(datos, 1);

  PanelEncabezado = new QWidget(this);
  PanelEncabezado->setObjectName(QStringLiteral("PanelEncabezado"));
  Encabezado = new QGridLayout(PanelEncabezado);
  Encabezado->setContentsMargins(0, 0, 0, 0);
  Encabezado->setVerticalSpacing(3);
  datos->addWidget(PanelEncabezado);

  Rejilla = new TEditStringGrid(this);
  Rejilla->setObjectName(QStringLiteral("ItemsGrid"));
  // The grid starts with the mark column, the heading row and one empty row; the data columns are
  // added later.
  Rejilla->SetColCount(1);
  Rejilla->AddColumn(esSimple);
  Rejilla->SetRowCount(2);
  Rejilla->SetFixedCols(1);
  Rejilla->SetFixedRows(1);
  Rejilla->SetColWidths(0, 10);
  datos->addWidget(Rejilla, 1);

  PanelTotales = new QWidget(this);
  PanelTotales->setObjectName(QStringLiteral("PanelTotales"));
  Totales = new QHBoxLayout(PanelTotales);
  Totales->setContentsMargins(0, 0, 0, 0);
  datos->addWidget(PanelTotales);

  Botones = new QVBoxLayout;
  cuerpo->addLayout(Botones);
}

// Destroying the child widgets can move the focus, and Qt drops this object's connections only in
// the QObject destructor. Without the disconnect, the AlVolver handler could run on a
// half-destroyed window.
TVentanaDocumento::~TVentanaDocumento() { disconnect(qApp, nullptr, this, nullptr); }

// Runs `releer` when the focus enters this window from outside, not when it moves between its
// boxes. Each call adds another handler and replaces none.
void TVentanaDocumento::AlVolver(std::function<void()> releer) {
  connect(qApp, &QApplication::focusChanged, this, [this, releer = std::move(releer)](QWidget *antes, QWidget *ahora) {
    // A null widget counts as outside, so coming back from another application triggers it too.
    // isAncestorOf stops at window borders, so a dialog owned by this window is also outside.
    const auto aqui = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
    if (aqui(ahora) && !aqui(antes)) plat::Guarded(releer);
  });
}

// The caption takes `columna` and the box the `ancho` columns after it: with columna 0 and ancho 3
// the box covers 1 to 3, and the next field of the row can start at 4.
QLabel *TVentanaDocumento::AgregarCampo(const QString &etiqueta, QWidget *caja, int fila, int columna, int ancho) {
  auto *l = new QLabel(etiqueta, PanelEncabezado);
  l->setBuddy(caja);
  Encabezado->addWidget(l, fila, columna);
  caja->setParent(PanelEncabezado);
  Encabezado->addWidget(caja, fila, columna + 1, 1, ancho);
  return l;
}

void TVentanaDocumento::DefinirColumnas(const QList<TColumna> &columnas) {
  // One more than the list for the mark column, so grid column c is described by columnas[c - 1]
  // throughout.
  const int n = static_cast<int>(columnas.size()) + 1;
  Rejilla->SetColCount(n);
  for (int c = 1; c < n; ++c) Rejilla->AddColumn(columnas[c - 1].estilo);
  // The row mark's column is as narrow as its "*" needs, not the style's narrowest title.
  Rejilla->horizontalHeader()->setMinimumSectionSize(10);
  Rejilla->SetColWidths(0, 10);
  for (int c = 1; c < n; ++c) {
    const TColumna &col = columnas[c - 1];
    Rejilla->SetCells(c, 0, col.titulo);
    Rejilla->SetColWidths(c, col.ancho);
    Rejilla->SetTabStops(c, col.tabulable);
    if (col.cifras != TCifras::No) Rejilla->SetColumnaDeCifras(c);
  }
  // The handlers hold their own copy of the list, as they run long after the caller's may be gone.
  // Column 0 is tested first because it has no entry in it.
  Rejilla->OnGetTextAlignment = [columnas](TEditStringGrid *, int c, Qt::Alignment &a) {
    if (c == 0) a = Qt::AlignHCenter;
    else if (c <= columnas.size()) a = columnas[c - 1].cifras == TCifras::Derecha ? Qt::AlignRight : Qt::AlignLeft;
  };
  Rejilla->OnGetEditLimit = [columnas](TEditStringGrid *, int c, int &limite) {
    limite = c >= 1 && c <= columnas.size() ? columnas[c - 1].limite : 0;
  };
}

QString TVentanaDocumento::Cifra(double x) { return FormatearMonto(x); }

// The callbacks are kept and called at each EscribirLineas, so whatever they refer to must outlive
// their use here. `celda` receives a line index from LineaDeFila and a grid column counted from 1.
void TVentanaDocumento::EnlazarLineas(const QStringList &titulos, std::function<int()> cantidad,
                                      std::function<QString(int, int)> celda) {
  titulos_ = titulos;
  cantidad_ = std::move(cantidad);
  celda_ = std::move(celda);
  const int columnas = static_cast<int>(titulos.size()) + 1;
  Rejilla->SetColCount(columnas);
  for (int c = 1; c < columnas; ++c) Rejilla->AddColumn(esSimple);
  EscribirLineas();
}

void TVentanaDocumento::EscribirLineas() {
  const int lineas = cantidad_ ? cantidad_() : 0;
  // The row just past the last line gives the row count; with no lines the minimum of 2 keeps one
  // empty row under the heading.
  Rejilla->SetRowCount(std::max(2, FilaDeLinea(lineas)));
  for (int c = 1; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, 0, titulos_.value(c - 1));
  for (int f = 1; f < Rejilla->RowCount(); ++f) {
    const int linea = LineaDeFila(f);
    // Rows past the last line are blanked without calling `celda_`, which therefore never sees a
    // line beyond the count. Column 0 is blanked as well, so a row mark does not survive a
    // rewrite.
    for (int c = 0; c < Rejilla->ColCount(); ++c)
      Rejilla->SetCells(c, f, (c > 0 && linea < lineas && celda_) ? celda_(linea, c) : QString());
  }
}

QLabel *TVentanaDocumento::AgregarTotal(const QString &nombre, const QString &etiqueta) {
  auto *titulo = new QLabel(etiqueta, PanelTotales);
  auto *monto = new QLabel(PanelTotales);
  monto->setObjectName(QStringLiteral("Total") + nombre);
  monto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  monto->setFrameShape(QFrame::StyledPanel);
  monto->setMinimumWidth(90);
  Totales->addWidget(titulo);
  Totales->addWidget(monto);
  // Must come before MostrarTotal, which finds the label by this name to show the opening zero.
  totales_.insert(nombre, monto);
  MostrarTotal(nombre, 0);
  return monto;
}

// An unknown name is ignored, so MostrarTotales also serves a window that added only some of the
// three totals.
void TVentanaDocumento::MostrarTotal(const QString &nombre, double monto) {
  if (QLabel *l = totales_.value(nombre)) l->setText(MontoConMiles(monto));
}

void TVentanaDocumento::MostrarTotales(const TDocumento &documento) {
  MostrarTotal(QStringLiteral("Neto"), documento.Neto);
  MostrarTotal(QStringLiteral("Impuesto"), documento.Impuesto);
  MostrarTotal(QStringLiteral("Total"), documento.Total);
}

void TVentanaDocumento::AnchoMinimo(int ancho) {
  // In a vertical layout a strut sets a minimum width. The margins add to it: 600 here makes the
  // layout at least 608 wide.
  if (auto *raiz = qobject_cast<QBoxLayout *>(layout())) raiz->addStrut(ancho);
}

QAction *TVentanaDocumento::AgregarAccion(const QString &texto, const QKeySequence &tecla,
                                          std::function<void()> accion) {
  auto *a = new QAction(texto, this);
  a->setShortcut(tecla);
  // The key works only while the focus is inside this window, so two open documents can use the
  // same one without ambiguity.
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(a, &QAction::triggered, this, [accion = std::move(accion)] { accion(); });
  addAction(a);
  return a;
}

// Only ETarsel is caught and shown; any other exception goes on to the caller. False means the
// operation stopped partway, and nothing is undone here.
bool TVentanaDocumento::Intentar(const std::function<void()> &operacion) {
  try {
    operacion();
    return true;
  } catch (const ETarsel &e) {
    MostrarErrorDocumento(e);
    return false;
  }
}

void TVentanaDocumento::MostrarErrorDocumento(const ETarsel &error) { MostrarExcepcion(error); }

// Inside an MDI area the frame has to be closed, or it would stay behind empty. The frame asks
// this widget to close in turn, so closeEvent still decides.
void TVentanaDocumento::Cerrar() {
  if (auto *marco = qobject_cast<QMdiSubWindow *>(parentWidget())) marco->close();
  else close();
}

void TVentanaDocumento::closeEvent(QCloseEvent *e) {
  // "Sí" throws the lines away: Enter, as Esc, keeps them.
  if (Ocupada() || (ConLineas() && CajaMensaje(1144, plat::Icon::Warning, {plat::Button::Yes, plat::Button::No},
                                               plat::Button::No) != plat::Button::Yes)) {
    // Refusing here keeps the MDI frame open too. A busy window refuses without asking, because
    // Ocupada is tested before the question.
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

// Esc arrives here only when the focused widget has not used it itself, for instance to leave a
// cell being edited.
void TVentanaDocumento::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Escape) {
    Cerrar();
    return;
  }
  QWidget::keyPressEvent(e);
}

bool TVentanaDocumento::event(QEvent *e) {
  // The window's own Alt letters (its buttons' and captions') win over the main window's menus
  // while it has the focus: the menu bar would otherwise take the same letter.
  if (TTeclasDeVentana::TomarLetra(this, e, letra_)) return true;
  return QWidget::event(e);
}
