/*
 * Edits one template in a window: code and name on top, a grid of lines, the sums and the buttons.
 * The lines in Plantilla are the data and the grid holds a text copy of them: leaving a cell hands
 * its text to the line, and the cell is then written again from what the line kept.
 * MostrarPlantilla redraws the whole window after a load, a save or a deletion. AsignarPlantilla
 * has to come first, since the handlers do nothing without a template. The grid's last row may
 * have a line that nobody has filled yet, and several handlers exist to add or remove it.
 */
#include "sales/ventanas/plantillas_form.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/formato_numerico.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/formulario.h"
#include "core/widgets/rejilla_edicion.h"
#include "core/widgets/salida_caja.h"
#include "core/widgets/largo_caja.h"
#include "core/widgets/ventana_mdi.h"
#include "sales/plantillas.h"
#include "sales/ventanas/menu_plantillas.h"

namespace {

// The order matters: the alignment rule takes every column from cPlantillaPrecio on as an amount,
// and the table of widths in CrearRejilla is read by these numbers.
enum : int {
  cPlantillaMarca = 0, cPlantillaCodigo = 1, cPlantillaDescripcion = 2, cPlantillaCantidad = 3, cPlantillaPrecio = 4,
  cPlantillaTotal = 5
};

// Stands in the first column of a row that has a template line behind it.
const QString kMarca = QStringLiteral("*");

QPushButton *BotonPlano(const QString &texto, QWidget *padre) {
  auto *b = new QPushButton(texto, padre);
  b->setFlat(true);
  // Without focus of its own, a click on the button leaves the focus in the grid, so the grid's
  // exit handler does not run before the click is served.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

TCajaCifra *CajaSuma(const QString &nombre, QWidget *padre) {
  auto *e = new TCajaCifra(padre);
  e->setObjectName(nombre);
  return e;
}

// The sums' display format ",0.00;-,0.00".
QString Suma(double x) { return LocaleDelPrograma().toString(RedondearDosDecimales(x), 'f', 2); }

}  // namespace

TPlantillasForm::TPlantillasForm(QWidget *parent) : TVentanaDocumento(parent) {
  setObjectName(QStringLiteral("PlantillasForm"));
  setWindowTitle(QStringLiteral("Plantillas"));
  setAttribute(Qt::WA_DeleteOnClose);
  move(5, 5);

  // CrearBotones comes last because it connects boxes and buttons that the other three create.
  CrearEncabezado();
  CrearRejilla();
  CrearTotales();
  CrearBotones();

  // The header boxes are made after the grid: without this the name box would lead to the
  // buttons and the first line's keys would be lost.
  setTabOrder(EIDPlantilla, ENombre);
  setTabOrder(ENombre, Rejilla);

  EIDPlantilla->installEventFilter(this);
  Rejilla->installEventFilter(this);
  setMinimumHeight(280);
  AnchoMinimo(581);
  resize(589, 355);
  // No template is assigned yet, so this shows the three sums as zero.
  ActualizarTotales();
}

void TPlantillasForm::CrearEncabezado() {
  EIDPlantilla = new QLineEdit;
  EIDPlantilla->setObjectName(QStringLiteral("EIDPlantilla"));
  LimitarCaracteres(EIDPlantilla, 10);
  ENombre = new QLineEdit;
  ENombre->setObjectName(QStringLiteral("ENombre"));
  LimitarCaracteres(ENombre, 50);
  auto *codigo = new QWidget;
  auto *filaCodigo = new QHBoxLayout(codigo);
  filaCodigo->setContentsMargins(0, 0, 0, 0);
  filaCodigo->setSpacing(1);
  filaCodigo->addWidget(EIDPlantilla);
  BuscarBtn = CrearBotonBusqueda(codigo);
  filaCodigo->addWidget(BuscarBtn);
  codigo->setMaximumWidth(130);
  AgregarCampo(QStringLiteral("&Código"), codigo, 0, 0)->setBuddy(EIDPlantilla);
  AgregarCampo(QStringLiteral("&Nombre"), ENombre, 0, 2);
  Encabezado->setColumnStretch(3, 1);
}

void TPlantillasForm::CrearRejilla() {
  // The five headings belong to columns 1 to 5; column 0 holds only the mark. The text callback
  // reads Lineas without checking the template or the index, so it relies on the count callback,
  // which answers 0 while there is no template.
  EnlazarLineas({QStringLiteral("Código"), QStringLiteral("Descripción"), QStringLiteral("Cant."),
                 QStringLiteral("Precio"), QStringLiteral("Sub-Total")},
                [this] { return Plantilla ? Plantilla->Lineas.size() : 0; },
                [this](int linea, int col) -> QString {
                  TInventarioItemPlantilla &l = Plantilla->Lineas[linea];
                  switch (col) {
                    case cPlantillaCodigo: return l.Codigo;
                    case cPlantillaDescripcion: return l.Descripcion;
                    case cPlantillaCantidad: return FormatearMonto(l.Cantidad);
                    case cPlantillaPrecio: return FormatearMonto(l.Precio);
                    case cPlantillaTotal: return FormatearMonto(l.Total);
                  }
                  return QString();
                });
  if (TEGColumn *c = Rejilla->ColumnAt(cPlantillaCodigo)) c->EditStyle = esEllipsis;
  if (TEGColumn *c = Rejilla->ColumnAt(cPlantillaPrecio)) c->EditStyle = esDropDown;
  // Read by column number: 10 is the mark's width, 145 the description's, 77 the sub-total's.
  const int anchos[] = {10, 79, 145, 80, 83, 77};
  for (int c = 0; c < 6; ++c) Rejilla->SetColWidths(c, anchos[c]);
  // The description takes the room the other columns leave, and gives it to a figure that needs it.
  Rejilla->SetColumnaElastica(cPlantillaDescripcion, 60);
  // The quantity is a figure: with its separators, whole.
  Rejilla->SetColumnaDeCifras(cPlantillaCantidad);
  // Tab skips the description and the sub-total, so it goes from the code to the quantity and then
  // to the price.
  for (int c : {cPlantillaDescripcion, cPlantillaTotal}) Rejilla->SetTabStops(c, false);
  // The price and the sub-total are amounts: at the right, with their separators, whole.
  Rejilla->OnGetTextAlignment = [](TEditStringGrid *, int c, Qt::Alignment &a) {
    a = c == cPlantillaMarca ? Qt::AlignHCenter
        : c >= cPlantillaPrecio ? (Qt::AlignRight | Qt::AlignVCenter)
                                : (Qt::AlignLeft | Qt::AlignVCenter);
  };
  Rejilla->verticalHeader()->setDefaultSectionSize(20);

  Rejilla->OnEnter = [this](TEditStringGrid *) { ItemsGridEnter(); };
  Rejilla->OnExit = [this](TEditStringGrid *) { ItemsGridExit(); };
  // The pick list belongs to the column and not to a row, so it is filled again for each row
  // entered.
  Rejilla->OnRowEnter = [this](TEditStringGrid *, int fila, bool &puede) {
    LlenarPrecios(fila);
    puede = true;
  };
  // The cell being left is still the grid's current one here; c and r are where the cursor wants
  // to go. The answer of SalirDeCelda says whether it may.
  Rejilla->OnSelectCell = [this](TEditStringGrid *g, int c, int r, bool &ok) { ok = SalirDeCelda(g->Col(), g->Row(), c, r); };
  Rejilla->OnGetEditLimit = [](TEditStringGrid *, int c, int &limite) {
    limite = c == cPlantillaCodigo ? 15
             : c == cPlantillaDescripcion ? 100
             : (c == cPlantillaCantidad || c == cPlantillaPrecio) ? 18
             : 0;
  };
  Rejilla->OnEditButtonClick = [this](TEditStringGrid *g) {
    TInventarioItemPlantilla *l = LineaDeFilaGrid(g->Row());
    if (g->Col() != cPlantillaCodigo || l == nullptr) return;
    // The text already in the cell is passed to the product search. When it answers false the row
    // stays as it was. Otherwise the row is written before the cursor moves, so that the cell
    // holds the line's own code, which SalirDeCelda accepts without assigning it again.
    if (!l->BuscarProducto(g->Cells(cPlantillaCodigo, g->Row()), QString())) return;
    EscribirFila(g->Row());
    ActualizarFilaActual();
    g->MoverA(cPlantillaCantidad, g->Row());
  };
  Rejilla->OnNewRow = [this](TEditStringGrid *g, int, bool &acepta) {
    acepta = false;
    if (!Plantilla || !Plantilla->PuedeAgregarItems()) return;
    // The new row is already counted here: with a RowCount of 4 the new row is 3 and the one to
    // check is 2.
    const int ultima = g->RowCount() - 2;
    TInventarioItemPlantilla *l = LineaDeFilaGrid(ultima);
    // A price still in the editor has not reached its line yet, so it is assigned before Validar
    // judges the line. The new row is accepted, and gets its own line, only when that check
    // passes.
    if (l && g->Col() == cPlantillaPrecio && g->Row() == ultima) AsignarPrecioCelda(ultima, g->EditorText());
    acepta = l != nullptr && l->Validar();
    if (acepta) NuevaFilaConLinea(g->RowCount() - 1);
    ActualizarTotales();
  };
}

void TPlantillasForm::CrearTotales() {
  EliminarItemBtn = BotonPlano(QStringLiteral("F6 · Eliminar"), PanelTotales);
  EliminarItemBtn->setObjectName(QStringLiteral("EliminarItemBtn"));
  PlantillaBtn = BotonPlano(QStringLiteral("Plantilla"), PanelTotales);
  PlantillaBtn->setObjectName(QStringLiteral("PlantillaBtn"));
  // Left empty here; AsignarPlantilla fills it, as its entries depend on the template's tables.
  MenuPlantillas = new QMenu(PlantillaBtn);
  MenuPlantillas->setObjectName(QStringLiteral("MenuPlantillas"));
  PlantillaBtn->setMenu(MenuPlantillas);
  Totales->addWidget(EliminarItemBtn);
  Totales->addWidget(PlantillaBtn);
  Totales->addStretch(1);
  auto *sumas = new QGridLayout;
  sumas->setVerticalSpacing(1);
  ETotalSinImpuesto = CajaSuma(QStringLiteral("ETotalSinImpuesto"), PanelTotales);
  EImpuesto = CajaSuma(QStringLiteral("EImpuesto"), PanelTotales);
  ETotalConImpuesto = CajaSuma(QStringLiteral("ETotalConImpuesto"), PanelTotales);
  QFont negrita = ETotalConImpuesto->font();
  negrita.setBold(true);
  ETotalConImpuesto->setFont(negrita);
  const QList<QPair<QString, TCajaCifra *>> filas = {{QStringLiteral("Sub-Total "), ETotalSinImpuesto},
                                                    {QStringLiteral("Impuesto"), EImpuesto},
                                                    {QStringLiteral("Total"), ETotalConImpuesto}};
  for (int i = 0; i < filas.size(); ++i) {
    sumas->addWidget(new QLabel(filas[i].first, PanelTotales), i, 0, Qt::AlignRight);
    sumas->addWidget(filas[i].second, i, 1);
  }
  Totales->addLayout(sumas);
}

void TPlantillasForm::CrearBotones() {
  // Despite its name this button opens the help, as its caption says; it does not start a new
  // template.
  NuevoBtn = new QPushButton(QStringLiteral("Ayuda"), this);
  NuevoBtn->setObjectName(QStringLiteral("NuevoBtn"));
  EliminarBtn = new QPushButton(QStringLiteral("&Eliminar"), this);
  EliminarBtn->setObjectName(QStringLiteral("EliminarBtn"));
  RegistrarBtn = new QPushButton(QStringLiteral("Registrar · F9"), this);
  RegistrarBtn->setObjectName(QStringLiteral("RegistrarBtn"));
  CerrarBtn = new QPushButton(QStringLiteral("Cerrar"), this);
  CerrarBtn->setObjectName(QStringLiteral("CerrarBtn"));
  auto *pie = new QHBoxLayout;
  pie->addWidget(NuevoBtn);
  pie->addWidget(EliminarBtn);
  pie->addStretch(1);
  pie->addWidget(RegistrarBtn);
  pie->addWidget(CerrarBtn);
  // The cast is unchecked: the base window's layout must be a box layout, so that the buttons
  // become its last row.
  static_cast<QBoxLayout *>(layout())->addLayout(pie);

  connect(BuscarBtn, &QToolButton::clicked, this, [this] { EIDPlantillaButtonClick(); });
  // CerrarBtn is named here and tested again in EIDPlantillaExit, so that going to close the
  // window does not check the code.
  TSalidaCaja::Vigilar(EIDPlantilla, [this](QWidget *) { EIDPlantillaExit(); }, {CerrarBtn});
  connect(ENombre, &QLineEdit::editingFinished, this, [this] { ENombreExit(); });
  connect(EliminarItemBtn, &QPushButton::clicked, this, [this] { EliminarItemBtnClick(); });
  connect(RegistrarBtn, &QPushButton::clicked, this, [this] { RegistrarBtnClick(); });
  connect(EliminarBtn, &QPushButton::clicked, this, [this] { EliminarBtnClick(); });
  connect(CerrarBtn, &QPushButton::clicked, this, &TVentanaDocumento::Cerrar);
  connect(NuevoBtn, &QPushButton::clicked, this,
          [] { ayuda::MostrarAyuda(ayuda::kIndice, QStringLiteral("TPlantillasForm")); });
  AgregarAccion(QStringLiteral("Eliminar"), Qt::Key_F6, [this] {
    // The key does not go through the button, so the conditions that would disable the button are
    // tested here as well.
    if (!Plantilla || !Plantilla->PuedeEliminarItems() || !Rejilla->isEnabled() || !EliminarItemBtn->isEnabled()) return;
    EliminarItemBtnClick();
    if (!Rejilla->hasFocus() && !Rejilla->isAncestorOf(QApplication::focusWidget())) Rejilla->setFocus();
  });
  // From the grid it takes two presses: the first moves the focus to RegistrarBtn, which makes the
  // grid run its exit handler, and the second registers.
  AgregarAccion(QStringLiteral("Registrar"), Qt::Key_F9, [this] {
    // In the grid F9 only leaves it (its check runs); elsewhere it registers.
    if (Rejilla->hasFocus() || Rejilla->isAncestorOf(QApplication::focusWidget())) RegistrarBtn->setFocus();
    else RegistrarBtnClick();
  });
}

// AsignarPlantilla took the template's parent away, so no parent object frees it and this delete
// has to.
TPlantillasForm::~TPlantillasForm() {
  // The template goes with its window.
  delete Plantilla;
  Plantilla = nullptr;
}

// Makes the window the owner of the template and builds the templates menu over its tables. The
// old menu object goes before the menu is cleared, and with a null template the menu stays empty.
void TPlantillasForm::AsignarPlantilla(TPlantillas *plantilla) {
  Plantilla = plantilla;
  delete PlantillasFrecuentes;
  PlantillasFrecuentes = nullptr;
  MenuPlantillas->clear();
  if (!Plantilla) return;
  // From here on the template's parent is lost; AbrirPlantillas reads it beforehand because it
  // needs the main window.
  Plantilla->setParent(nullptr);
  Plantilla->Interfaz = &interfaz_;
  Plantilla->ConfirmarEliminacion = [](const QString &texto) { return Confirmar(texto) == plat::Button::Yes; };
  Plantilla->Buscar = BuscarPlantillaVentana;
  // The destructor deletes the template while the menu object still exists; the loader then finds
  // a null pointer and answers false.
  QPointer<TPlantillas> p(Plantilla);
  // The menu gets the template's own table, so its lookup browses that one and "control.ini" is
  // taken from that table's folder.
  PlantillasFrecuentes = new TMenuPlantillas(
      MenuPlantillas, Plantilla->TablaTransaTemporal,
      [p](const QString &codigo) {
        // A code that is no longer a template answers false: the menu then offers the lookup once.
        return p && BuscarClavePrimaria(p->TablaTransaTemporal, {codigo, QStringLiteral("PLT")}) &&
               p->SeleccionarPlantilla(codigo);
      },
      this);
  PlantillasFrecuentes->Cargada = [this] { MostrarPlantilla(); };
}

// Gives the line behind a grid row, or null when there is no template or the row has no line;
// callers use the null to leave such rows alone. The pointer goes into Lineas, so fetch it again
// after adding or removing lines.
TInventarioItemPlantilla *TPlantillasForm::LineaDeFilaGrid(int fila) const {
  const int i = LineaDeFila(fila);
  if (Plantilla == nullptr || i < 0 || i >= Plantilla->Lineas.size()) return nullptr;
  return &Plantilla->Lineas[i];
}

void TPlantillasForm::EscribirFila(int fila) {
  TInventarioItemPlantilla *l = LineaDeFilaGrid(fila);
  if (l == nullptr) return;
  Rejilla->SetCells(cPlantillaMarca, fila, kMarca);
  Rejilla->SetCells(cPlantillaCodigo, fila, l->Codigo);
  Rejilla->SetCells(cPlantillaDescripcion, fila, l->Descripcion);
  Rejilla->SetCells(cPlantillaCantidad, fila, FormatearMonto(l->Cantidad));
  Rejilla->SetCells(cPlantillaPrecio, fila, FormatearMonto(l->Precio));
  Rejilla->SetCells(cPlantillaTotal, fila, FormatearMonto(l->Total));
}

// Adds a line to the template and marks its row. The caller makes sure that there is a template
// and that `fila` is the row of the new last line: row 1 for an empty template, or the row the
// grid has just opened.
void TPlantillasForm::NuevaFilaConLinea(int fila) {
  Plantilla->AgregarLinea();
  Rejilla->SetCells(cPlantillaMarca, fila, kMarca);
}

// Removes the last row together with its line. The line's index is worked out first, while the row
// still exists. The grid never goes below two rows, the headings and one more, so with two rows
// the last one is only emptied.
void TPlantillasForm::QuitarUltimaFila() {
  const int ultima = Rejilla->RowCount() - 1;
  const int i = LineaDeFila(ultima);
  if (i >= 0 && i < Plantilla->Lineas.size()) Plantilla->EliminarItem(i);
  for (int c = 0; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, ultima, QString());
  if (Rejilla->RowCount() > 2) Rejilla->SetRowCount(Rejilla->RowCount() - 1);
  Rejilla->viewport()->update();
}

void TPlantillasForm::MoverCursor(int c, int r) {
  // Row and column are set in two steps, and InCheck stays raised over both. Nothing may return
  // between them, or the flag would stay raised.
  Rejilla->InCheck = true;
  Rejilla->SetRow(r);
  Rejilla->SetCol(c);
  Rejilla->InCheck = false;
}

void TPlantillasForm::LlenarPrecios(int fila) {
  TInventarioItemPlantilla *l = LineaDeFilaGrid(fila);
  TEGColumn *columna = Rejilla->ColumnAt(cPlantillaPrecio);
  if (l == nullptr || columna == nullptr) return;
  // Written with thousands separators, which is why AsignarPrecioCelda has to accept them.
  columna->PickList = {MontoConMiles(l->PrecioMaximoDocumento()), MontoConMiles(l->PrecioOfertaDocumento()),
                       MontoConMiles(l->PrecioMayorDocumento()), MontoConMiles(l->PrecioMinimoDocumento())};
}

// Gives the typed or picked price to the line and tells whether it was accepted. A refusal with a
// number is shown and the others stay silent. In both cases the cell then gets the price the line
// holds, so a refused figure does not stay on screen. A row without a line answers true, which
// lets the cursor go.
bool TPlantillasForm::AsignarPrecioCelda(int fila, const QString &texto) {
  TInventarioItemPlantilla *l = LineaDeFilaGrid(fila);
  if (l == nullptr) return true;
  double x = 0;
  // A price taken from the list comes as the list shows it, with its separators.
  QString cifra = texto.trimmed();
  // Separators are dropped only when they stand where grouping would put them. With a comma as
  // separator, "1,234.50" loses it and is put back the same, so it is read as 1234.50; "1,23"
  // would come back as "123", so it is left as typed for TextoANumero to judge.
  if (CifraConMiles(QString(cifra).remove(SeparadorMiles())) == cifra) cifra.remove(SeparadorMiles());
  bool ok = TextoANumero(cifra, x);
  if (ok) {
    try {
      l->AsignarPrecio(x);
    } catch (const ETarsel &e) {
      ok = false;
      if (e.Numero() != 0) MostrarMensaje(e.Numero());
    } catch (const EAbort &) {
      ok = false;
    }
  }
  Rejilla->SetCells(cPlantillaPrecio, fila, FormatearMonto(l->Precio));
  ActualizarFilaActual();
  return ok;
}

// Hands the text of the cell being left (`columna`, `fila`) to its line and answers whether the
// cursor may go to (`c`, `r`). Rows without a line and columns that take no input let it go.
bool TPlantillasForm::SalirDeCelda(int columna, int fila, int c, int r) {
  TInventarioItemPlantilla *l = LineaDeFilaGrid(fila);
  if (l == nullptr) return true;
  switch (columna) {
    case cPlantillaCodigo: {
      const QString texto = Rejilla->Cells(cPlantillaCodigo, fila).trimmed();
      // The same code is not assigned a second time; an empty one still goes to AsignarCodigo,
      // which has to judge it.
      if (!texto.isEmpty() && texto == l->Codigo) return true;
      try {
        l->AsignarCodigo(texto);
        EscribirFila(fila);
        ActualizarFilaActual();
        return true;
      } catch (const ETarsel &e) {
        // A numbered refusal says why; one without a number is the product's own silence.
        if (e.Numero() > 0) MostrarExcepcion(e);
      } catch (const EAbort &) {
        // Already told (a code that is not there beeps).
      }
      // A refused product: the cell goes back, or an empty new last row goes.
      if (r == fila && c != columna) return false;
      // A move to another column of this row has been stopped above; any other move is let through
      // once the row is in order. With a RowCount of 4, row 3 goes if its line has no product yet,
      // while a line that has one gets its code back in the cell.
      if (l->Codigo.isEmpty() && Rejilla->RowCount() > 2 && fila == Rejilla->RowCount() - 1) QuitarUltimaFila();
      else Rejilla->SetCells(cPlantillaCodigo, fila, l->Codigo);
      ActualizarTotales();
      return true;
    }
    case cPlantillaDescripcion:
      l->AsignarDescripcion(Rejilla->Cells(cPlantillaDescripcion, fila));
      // Read back from the line, so that the cell shows what the line kept and not what was typed.
      Rejilla->SetCells(cPlantillaDescripcion, fila, l->Descripcion);
      return true;
    case cPlantillaCantidad: {
      double x = 0;
      bool ok = TextoANumero(Rejilla->Cells(cPlantillaCantidad, fila), x);
      if (ok) {
        try {
          l->AsignarCantidad(x);
        } catch (const ETarsel &) {
          ok = false;
        } catch (const EAbort &) {
          ok = false;
        }
      }
      // A refused quantity shows no message here: the cell returns to the line's figure and the
      // false answer holds the cursor.
      Rejilla->SetCells(cPlantillaCantidad, fila, FormatearMonto(l->Cantidad));
      ActualizarFilaActual();
      return ok;
    }
    case cPlantillaPrecio:
      return AsignarPrecioCelda(fila, Rejilla->Cells(cPlantillaPrecio, fila));
  }
  return true;
}

// Works on the grid's current row, not on one passed in, so callers must not move the cursor
// before it. It writes only the sub-total and then the sums.
void TPlantillasForm::ActualizarFilaActual() {
  const int fila = Rejilla->Row();
  if (TInventarioItemPlantilla *l = LineaDeFilaGrid(fila)) Rejilla->SetCells(cPlantillaTotal, fila, FormatearMonto(l->Total));
  ActualizarTotales();
}

// The sums are asked of the template each time and not added up from the cells, whose text is
// already formatted.
void TPlantillasForm::ActualizarTotales() {
  const double total = Plantilla ? Plantilla->TotalItems() : 0;
  ETotalSinImpuesto->setText(Suma(total));
  EImpuesto->setText(Suma(Plantilla ? Plantilla->ImpuestoItems() : 0));
  ETotalConImpuesto->setText(Suma(Plantilla ? Plantilla->TotalOperacion() : 0));
}

void TPlantillasForm::MostrarPlantilla() {
  if (!Plantilla) return;
  setWindowTitle(Plantilla->Caption());
  EIDPlantilla->setText(Plantilla->IDPlantilla());
  // A code put here by the program needs no check: EIDPlantillaExit does nothing while the box is
  // unmodified.
  EIDPlantilla->setModified(false);
  ENombre->setText(Plantilla->Nombre);
  if (Plantilla->Estado != etNuevo) {
    const int filas = Rejilla->RowCount();
    EscribirLineas();
    if (Rejilla->RowCount() < filas && Plantilla->Lineas.size() > 0) Rejilla->SetRowCount(filas);
    // This goes over every row and not just those with a line, because the grid may have more rows
    // than the template has lines; the spare ones lose their mark.
    for (int f = 1; f < Rejilla->RowCount(); ++f)
      Rejilla->SetCells(cPlantillaMarca, f, LineaDeFilaGrid(f) ? kMarca : QString());
    MoverCursor(cPlantillaCodigo, 1);
    if (!ENombre->text().isEmpty()) Rejilla->setFocus();
  } else {
    for (int f = 1; f < Rejilla->RowCount(); ++f)
      for (int c = 0; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, f, QString());
    // The headings and one blank row remain. ItemsGridEnter adds a line for it if the template has
    // none when the grid is entered.
    Rejilla->SetRowCount(2);
    MoverCursor(cPlantillaCodigo, 1);
  }
  EliminarItemBtn->setEnabled(Plantilla->PuedeEliminarItems());
  PlantillaBtn->setEnabled(Plantilla->PuedeCargarPlantillas());
  // PermiteEliminar is a callback that may not be set, so it is tested before it is called.
  EliminarBtn->setEnabled(Plantilla->Modificar() && Plantilla->PermiteEliminar && Plantilla->PermiteEliminar());
  // Comes after the grid may have taken the focus, so an empty code wins: it has to be filled in
  // before the lines.
  if (EIDPlantilla->text().isEmpty()) EIDPlantilla->setFocus();
  ActualizarFilaActual();
}

void TPlantillasForm::EIDPlantillaButtonClick() {
  if (!Plantilla || !Plantilla->TablaTransaTemporal) return;
  EIDPlantilla->setFocus();
  const QString codigo = BuscarPlantillaVentana(*Plantilla->TablaTransaTemporal, TPlantillas::FiltroPlantillas());
  if (!codigo.isEmpty()) EIDPlantilla->setText(codigo);
  // Marked by hand because setText clears the flag, and without it EIDPlantillaExit would ignore
  // the chosen code. The move to the next box then leaves this one and has the code checked.
  EIDPlantilla->setModified(true);
  if (!EIDPlantilla->text().isEmpty()) focusNextChild();
}

void TPlantillasForm::EIDPlantillaExit() {
  if (!Plantilla || CerrarBtn->hasFocus() || !EIDPlantilla->isModified()) return;
  // Cleared before the call, so that a focus change while the code is being checked does not start
  // a second check. A failure sets it again and passes the exception on.
  EIDPlantilla->setModified(false);
  try {
    Plantilla->SetIDPlantilla(EIDPlantilla->text());
  } catch (const std::exception &) {
    // Left again, the box checks the code again.
    EIDPlantilla->setModified(true);
    throw;
  }
  ENombre->setText(Plantilla->Nombre);
  setWindowTitle(Plantilla->Caption());
  PlantillaBtn->setEnabled(Plantilla->PuedeCargarPlantillas());
  MostrarPlantilla();
}

void TPlantillasForm::ENombreExit() {
  if (!Plantilla) return;
  Plantilla->Nombre = ENombre->text();
  // Set after the name, since the caption is asked of the template.
  setWindowTitle(Plantilla->Caption());
}

// Lines need a template code: without one the focus goes back to the code box. An empty template
// gets its first line here, in row 1.
void TPlantillasForm::ItemsGridEnter() {
  if (!Plantilla) return;
  if (Plantilla->IDPlantilla().isEmpty()) {
    EIDPlantilla->setFocus();
    return;
  }
  if (Plantilla->Lineas.size() == 0) NuevaFilaConLinea(1);
  MoverCursor(cPlantillaCodigo, 1);
}

void TPlantillasForm::ItemsGridExit() {
  if (!Plantilla || CerrarBtn->hasFocus()) return;
  const int ultima = Rejilla->RowCount() - 1;
  TInventarioItemPlantilla *l = LineaDeFilaGrid(ultima);
  // Only the row the grid opened and nobody filled goes; a line with its product stays.
  if (l == nullptr || !l->Codigo.isEmpty() || l->Validar()) return;
  // The only row stays, and so does its line: the cells are blanked from column 1 on and the mark
  // remains. The next entry then finds one line and adds no other.
  if (ultima == 1) {
    for (int c = 1; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, 1, QString());
  } else {
    QuitarUltimaFila();
  }
  MoverCursor(Rejilla->Col(), Rejilla->RowCount() - 1);
  ActualizarTotales();
}

void TPlantillasForm::EliminarItemBtnClick() {
  if (!Plantilla) return;
  const int fila = Rejilla->Row();
  if (Rejilla->RowCount() > 2) {
    // Worked out before the row count changes. With a RowCount of 5, deleting row 2 copies rows 3
    // and 4 onto 2 and 3 and leaves the cursor on 2; deleting row 4 copies nothing and moves the
    // cursor to 3.
    const bool ultima = fila == Rejilla->RowCount() - 1;
    const int i = LineaDeFila(fila);
    if (i >= 0 && i < Plantilla->Lineas.size()) Plantilla->EliminarItem(i);
    for (int f = fila; f < Rejilla->RowCount() - 1; ++f)
      for (int c = 0; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, f, Rejilla->Cells(c, f + 1));
    Rejilla->SetRowCount(Rejilla->RowCount() - 1);
    MoverCursor(Rejilla->Col(), ultima ? fila - 1 : fila);
  } else {
    // The last remaining line is emptied instead of removed, so the row still has a line to type
    // into. If the template takes no new items, a new template is started instead.
    MoverCursor(cPlantillaCodigo, 1);
    if (TInventarioItemPlantilla *l = LineaDeFilaGrid(1)) l->Limpiar();
    for (int c = 1; c < Rejilla->ColCount(); ++c) Rejilla->SetCells(c, 1, QString());
    if (!Plantilla->PuedeAgregarItems()) {
      Plantilla->NuevaPlantilla();
      MostrarPlantilla();
    }
  }
  ActualizarTotales();
}

void TPlantillasForm::RegistrarBtnClick() {
  if (registrando_ || !Plantilla) return;
  // Blocks a second F9 or click while Registrar is still running. Fin lowers the flag on every way
  // out, also when an exception not caught here passes through.
  registrando_ = true;
  struct Fin {
    TPlantillasForm *f;
    ~Fin() { f->registrando_ = false; }
  } fin{this};
  // F9 can arrive while the name box still has the focus and has not reported its text, so the
  // name is read again here.
  Plantilla->Nombre = ENombre->text();
  Plantilla->OpcionesPlantillas = {};
  try {
    Plantilla->Registrar();
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    // After a refusal the template stays as it is on screen and can be corrected; only a
    // successful save goes on to a new one.
    Rejilla->setFocus();
    return;
  }
  Plantilla->NuevaPlantilla();
  MostrarPlantilla();
  if (EIDPlantilla->isEnabled() && EIDPlantilla->isVisible()) EIDPlantilla->setFocus();
}

void TPlantillasForm::EliminarBtnClick() {
  if (!Plantilla) return;
  try {
    Plantilla->EliminarPlantilla();
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
  }
  // Runs after a failure too, so that the window shows the state the template is really in.
  MostrarPlantilla();
}

void TPlantillasForm::keyPressEvent(QKeyEvent *e) {
  // Outside the grid Enter moves on to the next box as Tab does. The grid and its cell editors are
  // left out because they handle the key themselves.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() != Rejilla &&
      !Rejilla->isAncestorOf(focusWidget())) {
    focusNextChild();
    return;
  }
  TVentanaDocumento::keyPressEvent(e);
}

bool TPlantillasForm::eventFilter(QObject *objeto, QEvent *e) {
  // F12 in the code box does the same as the search button; answering true keeps the key from
  // going any further.
  if (objeto == EIDPlantilla && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F12) {
    EIDPlantillaButtonClick();
    return true;
  }
  return TVentanaDocumento::eventFilter(objeto, e);
}

// Opens the window over a template whose parent is the main window. If the tables do not open it
// answers false and the template still belongs to that parent; afterwards the window owns it.
bool AbrirPlantillas(TPlantillas *plantilla, TPlantillasForm **ventana) {
  auto *principal = qobject_cast<QWidget *>(plantilla->parent());
  if (!plantilla->AbrirTablas(Contexto().RutaDatos)) return false;
  auto *forma = new TPlantillasForm;
  forma->AsignarPlantilla(plantilla);
  // Comes after AsignarPlantilla, so that the template already has its interface and callbacks
  // when it starts.
  plantilla->NuevaPlantilla();
  TColocacionMdi colocacion;
  // The same minimum size that the form's constructor sets for itself, applied to the frame around
  // it.
  colocacion.Preparar = [](QMdiSubWindow &sub) { sub.setMinimumSize(581, 280); };
  MostrarEnAreaMdi(principal, forma, colocacion);
  forma->MostrarPlantilla();
  forma->EIDPlantilla->setFocus();
  if (ventana) *ventana = forma;
  return true;
}
