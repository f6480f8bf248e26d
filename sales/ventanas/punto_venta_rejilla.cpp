#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>

#include "core/base/contexto.h"
#include "core/base/evaluador.h"
#include "core/base/excepciones.h"
#include "core/base/usuario.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/dialogos_venta.h"
#include "sales/ventanas/punto_venta_comun.h"
#include "sales/ventanas/punto_venta_form.h"

// The point of sale's grid: one row per line of the sale, the rules of entering and leaving
// its cells, and the actions on the current line.

using namespace punto_venta;

namespace {

using TCifras = TVentanaDocumento::TCifras;
// Columns 1 to 8, in the order of Col.
const QList<TVentanaDocumento::TColumna> kColumnas = {
    {QStringLiteral("Código"), 92, esEllipsis, 15},
    {QStringLiteral("Descripción  ·  (ALT-D)"), 111, esSimple, 100},
    {QStringLiteral("Cant."), 40, esSimple, 18, true, TCifras::Izquierda},
    {QStringLiteral("Und."), 35, esDropDown},
    {QStringLiteral("Precio"), 64, esDropDown, 18, true, TCifras::Derecha},
    {QStringLiteral("Dcto."), 48, esSimple, 18, true, TCifras::Derecha},
    {QStringLiteral("Imp."), 50, esSimple, 0, false, TCifras::Derecha},
    {QStringLiteral("Sub-Total"), 75, esSimple, 0, false, TCifras::Derecha},
};

// The fewest pixels the description keeps when the figures beside it take the rest of a small
// screen (a till's 800 pixels with a sale near the bound): a few letters of what was sold.
constexpr int kMinimoDescripcion = 30;

}  // namespace

void TPuntoDeVentaForm::CrearRejilla() {
  // The base's grid, on the till's first page.
  ItemsGrid = Rejilla;
  QFont letra = ItemsGrid->font();
  letra.setBold(true);
  letra.setPixelSize(12);
  ItemsGrid->setFont(letra);
  ItemsGrid->verticalHeader()->setDefaultSectionSize(20);
  ItemsGrid->SetRowCount(2);
  ItemsGrid->SetFixedRows(1);
  ItemsGrid->SetFixedCols(1);
  DefinirColumnas(kColumnas);
  // "UND", the unit a product is given when none is typed, whole in the grid's bold letters and
  // beside the list's button.
  ItemsGrid->SetColWidths(cUnidad, qMax(ItemsGrid->ColWidths(cUnidad), ItemsGrid->AnchoParaTexto(cUnidad, QStringLiteral("UND"))));
  // The description takes the room the other columns leave, and gives it to a figure that needs it.
  ItemsGrid->SetColumnaElastica(cDescripcion, kMinimoDescripcion);
  ItemsGrid->OnCanEditModify = [this](TEditStringGrid *g, int c, bool &puede) {
    TInventarioItemVenta *l = LineaDeFila(g->Row());
    if (l == nullptr) return;
    switch (c) {
      case cCodigo: puede = (l->OpcionesItem & oiCambiarCodigo) != 0; break;
      case cDescripcion: puede = l->CambiarDescripcion; break;
      case cCantidad: puede = (l->OpcionesItem & oiCambiarCantidad) != 0; break;
      case cPrecio:
        puede = (l->OpcionesItem & oiCambiarPrecio) && (!Contexto().Usuario || Contexto().Usuario->PermitePrecio(0));
        break;
      case cDescuento: puede = !Contexto().Usuario || Contexto().Usuario->PermiteCambiarDescuento(); break;
      default: puede = false;
    }
  };
  ItemsGrid->OnCanEditAcceptKey = [this](TEditStringGrid *g, int c, QChar k, bool &acepta) {
    if (c != cCantidad || (k != QLatin1Char(',') && k != QLatin1Char('.'))) return;
    TInventarioItemVenta *l = LineaDeFila(g->Row());
    acepta = l != nullptr && (l->OpcionesItem & oiFraccionado);
  };
  ItemsGrid->OnSelectCell = [this](TEditStringGrid *g, int c, int r, bool &ok) { ok = SalirDeCelda(g->Col(), g->Row(), c, r); };
  ItemsGrid->OnColEnter = [this](TEditStringGrid *, int c, bool &ok) { ok = EntrarColumna(c); };
  ItemsGrid->OnNewRow = [this](TEditStringGrid *, int, bool &acepta) { NuevaFilaGrid(acepta); };
  ItemsGrid->OnExit = [this](TEditStringGrid *) { ItemsGridExit(); };
  ItemsGrid->OnEnter = [this](TEditStringGrid *) {
    if (Documento && LineaDeFila(1) == nullptr) {
      NuevaFila();
      MoverCursor(cCodigo, 1);
    }
  };
  // The unit and price lists of the row's line as it is when they open; a row without a product
  // has none.
  ItemsGrid->OnGetPickList = [this](TEditStringGrid *, int c, int fila, QStringList &lista) {
    TInventarioItemVenta *l = LineaDeFila(fila);
    if (c != cUnidad && c != cPrecio) return;
    if (l == nullptr || l->Codigo.isEmpty()) lista.clear();
    else lista = c == cUnidad ? ListaUnidades(*l) : ListaPrecios(*l);
  };
  ItemsGrid->OnEditButtonClick = [this](TEditStringGrid *g) {
    TInventarioItemVenta *l = LineaDeFila(g->Row());
    if (g->Col() != cCodigo || l == nullptr) return;
    if (!l->BuscarProducto(g->Cells(cCodigo, g->Row()), QString())) return;
    g->SetCells(cCodigo, g->Row(), l->Codigo);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(g, &tab);
  };
  Paginas->addWidget(ItemsGrid);

}

TInventarioItemVenta *TPuntoDeVentaForm::LineaDeFila(int fila) const {
  const int i = fila - 1;
  if (!Documento || i < 0 || i >= Documento->Lineas.size()) return nullptr;
  return &Documento->Lineas[i];
}

bool TPuntoDeVentaForm::FilaConProducto(int fila) const {
  TInventarioItemVenta *l = LineaDeFila(fila);
  return l != nullptr && !l->Codigo.isEmpty();
}

void TPuntoDeVentaForm::EscribirFila(int fila, int desde) {
  TInventarioItemVenta *l = LineaDeFila(fila);
  if (l == nullptr) return;
  const TEditStringGrid::TFilaDeUnaVez deUnaVez(*ItemsGrid, fila);
  ItemsGrid->SetCells(cMarca, fila, Marca());
  auto poner = [&](int c, const QString &t) {
    if (c >= desde) ItemsGrid->SetCells(c, fila, t);
  };
  poner(cCodigo, l->Codigo);
  poner(cDescripcion, l->Descripcion);
  poner(cCantidad, l->Codigo.isEmpty() ? QString() : Cifra(l->Cantidad));
  poner(cUnidad, l->Codigo.isEmpty() ? QString() : l->UnidadDeVenta());
  poner(cPrecio, l->Codigo.isEmpty() ? QString() : Cifra(l->Precio));
  poner(cDescuento, l->Codigo.isEmpty() ? QString() : Cifra(l->DescuentoLinea()));
  poner(cImpuesto, l->Codigo.isEmpty() ? QString() : Cifra(l->ImpuestoLinea));
  poner(cTotal, l->Codigo.isEmpty() ? QString() : Cifra(l->Total));
  if (fila == ItemsGrid->Row() && desde <= ItemsGrid->Col()) ItemsGrid->MostrarEditor();
}

void TPuntoDeVentaForm::NuevaFila() {
  AlinearLineas();
  Documento->AgregarLinea();
  const int fila = Documento->Lineas.size();
  if (ItemsGrid->RowCount() <= fila) ItemsGrid->SetRowCount(fila + 1);
  for (int c = 0; c < ItemsGrid->ColCount(); ++c) ItemsGrid->SetCells(c, fila, QString());
  ItemsGrid->SetCells(cMarca, fila, Marca());
}

void TPuntoDeVentaForm::QuitarFila(int fila) {
  const int i = fila - 1;
  if (Documento && i >= 0 && i < Documento->Lineas.size()) Documento->EliminarItem(i);
  const int ultima = ItemsGrid->RowCount() - 1;
  for (int r = fila; r < ultima; ++r)
    for (int c = 0; c < ItemsGrid->ColCount(); ++c) ItemsGrid->SetCells(c, r, ItemsGrid->Cells(c, r + 1));
  for (int c = 0; c < ItemsGrid->ColCount(); ++c) ItemsGrid->SetCells(c, ultima, QString());
  if (ItemsGrid->RowCount() > 2) {
    if (ItemsGrid->Row() >= ultima) MoverCursor(ItemsGrid->Col(), ultima - 1);
    ItemsGrid->SetRowCount(ItemsGrid->RowCount() - 1);
  }
  ItemsGrid->viewport()->update();
}

void TPuntoDeVentaForm::MoverCursor(int c, int r) {
  const bool antes = ItemsGrid->InCheck;
  const int filaAntes = ItemsGrid->Row(), columnaAntes = ItemsGrid->Col();
  ItemsGrid->InCheck = true;
  ItemsGrid->SetRow(r);
  ItemsGrid->SetCol(c);
  ItemsGrid->InCheck = antes;
  // The grid shows the editor on the cell it moves to; a cursor that stays where it was shows it
  // again, for what its cell holds now.
  if (ItemsGrid->Row() == filaAntes && ItemsGrid->Col() == columnaAntes) ItemsGrid->MostrarEditor();
}

// Lines the grid has lost (a row removed by the grid itself) leave the document too.
void TPuntoDeVentaForm::AlinearLineas() {
  if (!Documento) return;
  while (Documento->Lineas.size() > ItemsGrid->RowCount() - 1) Documento->EliminarItem(Documento->Lineas.size() - 1);
}

// ---- Grid rules -------------------------------------------------------------------------------

bool TPuntoDeVentaForm::ChequeoLinea(int fila) {
  TInventarioItemVenta *l = LineaDeFila(fila);
  if (l == nullptr) return false;
  if (!l->SerialesCompletos() && !l->CapturarSeriales(false)) return false;
  if (l->Validar()) return true;
  const std::uint32_t e = l->ErroresItem;
  if (e & 0x40u) MoverCursor(cCantidad, fila);
  else if (e & 0x04u) MoverCursor(cPrecio, fila);
  else if (e & 0x08u) MoverCursor(cDescuento, fila);
  return false;
}

bool TPuntoDeVentaForm::EntrarColumna(int c) {
  if (!Documento) return true;
  const int fila = ItemsGrid->Row();
  const int ultima = ItemsGrid->RowCount() - 1;
  const bool esUltima = fila == ultima;
  const int anterior = ItemsGrid->Col();
  auto agregar = [this] {
    // The new row is empty and adds nothing to the sale: its total is the one of the lines
    // before it, summed once (the line just typed has usually had it summed already).
    AlinearLineas();
    const double total = Documento->TotalOperacion();
    NuevaFila();
    MoverCursor(cCodigo, ItemsGrid->RowCount() - 1);
    MostrarTotal(total);
  };
  bool permitido = false;
  switch (c) {
    case cCodigo:
      ColumnaSolicitada = -1;
      permitido = true;
      break;
    case cDescripcion:
      if (ColumnaSolicitada == cDescripcion) {
        TInventarioItemVenta *l = LineaDeFila(fila);
        permitido = l && l->CambiarDescripcion;
        if (!permitido) MoverCursor(cCodigo, fila);
      } else {
        if (esUltima) {
          if (ChequeoLinea(fila)) agregar();
        } else {
          MoverCursor(cCodigo, fila + 1);
        }
        ColumnaSolicitada = -1;
      }
      break;
    case cCantidad:
      if (ColumnaSolicitada == cCantidad || !esUltima) permitido = true;
      else if (ChequeoLinea(fila)) agregar();
      break;
    case cUnidad:
      if (!esUltima) permitido = true;
      else if (ChequeoLinea(fila)) agregar();
      break;
    case cPrecio:
    case cDescuento: {
      const int previa = c == cPrecio ? cCantidad : cPrecio;
      const std::uint32_t error = c == cPrecio ? 0x04u : 0x08u;
      if (ColumnaSolicitada == c) {
        permitido = true;
      } else if (ColumnaSolicitada == previa) {
        if (esUltima) agregar();
        else MoverCursor(cCodigo, fila + 1);
        ColumnaSolicitada = -1;
      } else if (!esUltima) {
        permitido = true;
      } else {
        TInventarioItemVenta *l = LineaDeFila(fila);
        if (l && (l->SerialesCompletos() || l->CapturarSeriales(false)) &&
            (l->Validar() || (l->ErroresItem & ~error) == 0)) {
          NuevaFila();
          permitido = true;
        }
      }
      break;
    }
    default:
      permitido = false;
  }
  if (permitido) {
    switch (anterior) {
      case cCodigo: Mensajes->setText(QStringLiteral("Utilice F-12 Para buscar por Descripción o F-11 para buscar por Referencia.")); break;
      case cCantidad: Mensajes->setText(QStringLiteral(" Ingrese la cantidad a vender")); break;
      case cPrecio: Mensajes->setText(QStringLiteral(" Ingrese el precio de venta")); break;
      case cDescuento: Mensajes->setText(QStringLiteral(" Ingrese o modifique el descuento")); break;
      default: break;
    }
    if (ColumnaSolicitada != cCantidad && ColumnaSolicitada != cPrecio) ColumnaSolicitada = -1;
  }
  return permitido;
}

bool TPuntoDeVentaForm::SalirDeCelda(int columna, int fila, int c, int r) {
  TInventarioItemVenta *l = LineaDeFila(fila);
  if (l == nullptr || ItemsGrid->Tag == 1 || Documento->Estado == etCargando) return true;
  const bool mismaFila = r == fila;
  auto numero = [this](int col, int f, double &x) {
    try {
      x = EvaluarExpresion(ItemsGrid->Cells(col, f));
      ComprobarMontoCelda(ItemsGrid->Cells(col, f), x);
      return true;
    } catch (const ETarsel &) {
      return false;
    } catch (const EAbort &) {
      return false;
    }
  };
  switch (columna) {
    case cCodigo: {
      QString texto = ItemsGrid->Cells(cCodigo, fila).trimmed();
      const bool enFoco = ItemsGrid->hasFocus() || ItemsGrid->isAncestorOf(QApplication::focusWidget());
      if (texto.isEmpty() && fila > 1 && mismaFila && enFoco) {
        // An empty code repeats the product of the row above, from the same warehouse.
        if (TInventarioItemVenta *arriba = LineaDeFila(fila - 1)) {
          texto = arriba->Codigo;
          ItemsGrid->SetCells(cCodigo, fila, texto);
          l->AsignarDeposito(arriba->Deposito);
        }
      }
      if (!texto.isEmpty() && texto == l->Codigo) break;
      try {
        l->AsignarCodigo(texto);
        // The row's figures are all written here: the display follows, without them again.
        EscribirFila(fila, cDescripcion);
        ItemsGrid->SetCells(cCodigo, fila, l->Codigo);
        ActualizarDisplay();
      } catch (const std::exception &e) {
        const auto *t = dynamic_cast<const ETarsel *>(&e);
        // A product that cannot be read (the database server gone) is said too, never passed
        // over in silence as if the code had not been typed.
        const auto decir = [&] {
          if (t) {
            if (t->Numero() > 0) MostrarMensaje(t->Numero());
          } else if (!dynamic_cast<const EAbort *>(&e)) {
            MostrarFalla(e);
          }
        };
        if (mismaFila && c != columna) {
          ItemsGrid->SetCells(cCodigo, fila, l->Codigo);
          decir();
          return false;
        }
        if (l->Codigo.isEmpty() && ItemsGrid->RowCount() > 2) QuitarFila(fila);
        else ItemsGrid->SetCells(cCodigo, fila, l->Codigo);
        decir();
        ActualizarDisplay();
        return true;
      }
      break;
    }
    case cDescripcion:
      l->AsignarDescripcion(ItemsGrid->Cells(cDescripcion, fila));
      ItemsGrid->SetCells(cDescripcion, fila, l->Descripcion);
      break;
    case cCantidad:
    case cPrecio:
    case cDescuento: {
      if (l->Codigo.isEmpty()) break;
      double x = 0;
      bool ok = numero(columna, fila, x);
      if (ok) {
        try {
          if (columna == cCantidad) l->AsignarCantidad(x);
          else if (columna == cPrecio) l->AsignarPrecio(x);
          else l->AsignarDescuento(x);
        } catch (const ETarsel &e) {
          // The cashier is told why the figure is refused (the stock, a price under the
          // minimum), as at the desk.
          ok = false;
          if (e.Numero() != 0) MostrarExcepcion(e);
        } catch (const EAbort &) {
          // Already told (the serials' dialog cancelled).
          ok = false;
        } catch (const std::exception &e) {
          ok = false;
          MostrarFalla(e);
        }
      }
      EscribirFila(fila, cCantidad);
      ActualizarDisplay();
      if (!ok) return false;
      break;
    }
    case cUnidad: {
      const QString t = ItemsGrid->EditorText().trimmed();
      if (!t.isEmpty() && l->TieneUnidadDetallado && (t.startsWith(QLatin1Char('1')) == l->VentaAlDetal)) {
        try {
          l->CambiarUnidadDeVenta();
        } catch (const ETarsel &e) {
          EscribirFila(fila, cCantidad);
          if (e.Numero() != 0) MostrarMensaje(e.Numero());
          return false;
        }
      }
      EscribirFila(fila, cCantidad);
      ActualizarDisplay();
      break;
    }
    default:
      break;
  }
  if (!mismaFila && !l->Codigo.isEmpty()) {
    if (!l->SerialesCompletos() && !l->CapturarSeriales(false)) return false;
    if (!l->Validar()) {
      const std::uint32_t e = l->ErroresItem;
      MoverCursor(e & 0x04u ? cPrecio : e & 0x08u ? cDescuento : cCantidad, fila);
      return false;
    }
  }
  return true;
}

void TPuntoDeVentaForm::NuevaFilaGrid(bool &acepta) {
  acepta = false;
  // The grid has added the row already; the line of the row before it is the last one.
  const int ultima = ItemsGrid->RowCount() - 2;
  if (!Documento || !Documento->PuedeAgregarItems() || ultima < 1) return;
  const int col = ItemsGrid->Col();
  if (col == cMarca || col == cUnidad) return;
  // A refused cell keeps the cursor: what is typed next must not land on the product's code.
  if (!SalirDeCelda(col, ultima, col, ultima)) {
    ItemsGrid->QuedarseEnCelda = true;
    return;
  }
  if (!ChequeoLinea(ultima)) return;
  AlinearLineas();
  Documento->AgregarLinea();
  acepta = true;
  ItemsGrid->SetCells(cMarca, ItemsGrid->RowCount() - 1, Marca());
}

void TPuntoDeVentaForm::ItemsGridExit() {
  ItemsValidos = true;
  FilaPendiente = 1;
  ColumnaPendiente = 1;
  if (!Documento) return;
  AlinearLineas();
  const int ultima = ItemsGrid->RowCount() - 1;
  TInventarioItemVenta *l = LineaDeFila(ultima);
  if (l == nullptr) {
    ItemsValidos = false;
    return;
  }
  if (!l->Validar() && !l->Codigo.isEmpty()) {
    // A line the cashier typed is never dropped: the cursor goes back to what it lacks, and the
    // cashier is told.
    const std::uint32_t e = l->ErroresItem;
    ItemsValidos = false;
    FilaPendiente = ultima;
    ColumnaPendiente = e & 0x04u ? cPrecio : e & 0x08u ? cDescuento : cCantidad;
    if (!l->MensajeError.isEmpty()) MostrarError(l->MensajeError);
    return;
  }
  if (!l->Validar()) {
    if (ultima == 1) {
      for (int c = 1; c < ItemsGrid->ColCount(); ++c) ItemsGrid->SetCells(c, 1, QString());
      Documento->EliminarItem(0);
      NuevaFila();
      MoverCursor(cCodigo, 1);
      ItemsValidos = false;
    } else {
      QuitarFila(ultima);
    }
  }
  const int nueva = ItemsGrid->RowCount() - 1;
  MoverCursor(ItemsGrid->Col() == cMarca ? cCodigo : ItemsGrid->Col(), nueva);
  ActualizarDisplay();
  if (TInventarioItemVenta *u = LineaDeFila(nueva); u && !u->SerialesCompletos()) {
    ItemsValidos = false;
    FilaPendiente = nueva;
    ColumnaPendiente = cCantidad;
  }
}

void TPuntoDeVentaForm::EliminarItemBtnClick() {
  if (!Documento) return;
  const int fila = ItemsGrid->Row();
  if (Documento->Lineas.size() > 1 && ItemsGrid->RowCount() > 2) {
    QuitarFila(fila);
    for (int f = 1; f < ItemsGrid->RowCount(); ++f) EscribirFila(f);
  } else {
    if (!Documento->Lineas.isEmpty()) Documento->EliminarItem(0);
    NuevaFila();
    for (int c = 1; c < ItemsGrid->ColCount(); ++c) ItemsGrid->SetCells(c, 1, QString());
    MoverCursor(cCodigo, 1);
  }
  ActualizarDisplay();
  if (!ItemsGrid->hasFocus() && !ItemsGrid->isAncestorOf(QApplication::focusWidget())) EnfocarGrid();
}

void TPuntoDeVentaForm::DetalladoBtnClick() {
  int fila = ItemsGrid->Row();
  if (fila > 1 && fila == ItemsGrid->RowCount() - 1 && !FilaConProducto(fila)) --fila;
  TInventarioItemVenta *l = LineaDeFila(fila);
  if (l == nullptr || l->Codigo.isEmpty()) return;
  try {
    l->CambiarUnidadDeVenta();
  } catch (const ETarsel &e) {
    if (e.Numero() != 0) MostrarMensaje(e.Numero());
  }
  EscribirFila(fila, cCantidad);
  DetalladoBtn->setText(l->VentaAlDetal ? QStringLiteral("F7\nVender Empacado") : QStringLiteral("F7\nVender al Detal"));
  ActualizarDisplay();
}

