/*
 * Handles the till's keyboard through one event filter, which sees the events of the form and its
 * child widgets before they do. Function keys and Escape are claimed at the shortcut stage, so
 * they come back as ordinary key presses. A press in the grid is offered to TeclaGrid first and,
 * if not consumed, to TeclaVentana; what both leave gets the payment page's own handling or goes
 * on to the widget. The current page of Paginas is the shared state that decides what F5, Escape
 * and Enter do.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "core/base/excepciones.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/dialogos_venta.h"
#include "sales/ventanas/punto_venta_comun.h"
#include "sales/ventanas/punto_venta_form.h"

// The point of sale's keys: every action has its function key, and while the till has the
// focus its keys win over the main window's short cuts.

using namespace punto_venta;

bool TPuntoDeVentaForm::EnPago() const { return Paginas->currentIndex() == 1; }

void TPuntoDeVentaForm::EnfocarGrid() {
  Paginas->setCurrentIndex(0);
  ItemsGrid->setFocus();
  ItemsGrid->MostrarEditor();
  if (ItemsGrid->InplaceEditor()->isVisible()) {
    ItemsGrid->InplaceEditor()->setFocus();
    ItemsGrid->InplaceEditor()->selectAll();
  }
}

// With an empty last row 4 under row 3, row 4 is removed and the cursor lands on row 3 in the
// wanted column. Row 1 is never removed here: without a product in it, only the focus moves.
void TPuntoDeVentaForm::SolicitarColumna(int columna) {
  if (!Documento || EnPago()) return;
  ColumnaSolicitada = columna;
  const int fila = ItemsGrid->Row();
  if (FilaConProducto(fila)) {
    ItemsGrid->MoverA(columna, fila);
  } else if (fila > 1 && fila == ItemsGrid->RowCount() - 1 && LineaDeFila(fila) != nullptr) {
    // The empty new row goes; the cursor goes up to the line the key meant.
    QuitarFila(fila);
    MoverCursor(columna, fila - 1);
  }
  EnfocarGrid();
}

void TPuntoDeVentaForm::TeclaGrid(QKeyEvent *k, bool &consumida) {
  if (vueltoEnPanel_) RestaurarPanel();
  const Qt::KeyboardModifiers m = k->modifiers();
  if ((k->key() == Qt::Key_F12 || k->key() == Qt::Key_F11) && ItemsGrid->Col() == cCodigo &&
      (m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
    const int fila = ItemsGrid->Row();
    if (TInventarioItemVenta *l = LineaDeFila(fila)) {
      const bool hallado = k->key() == Qt::Key_F12 ? l->BuscarProducto(ItemsGrid->Cells(cCodigo, fila), QString())
                                                   : l->BuscarPorReferencia();
      if (hallado) {
        ItemsGrid->SetCells(cCodigo, fila, l->Codigo);
        ItemsGrid->MostrarEditor();
        // sendEvent delivers before it returns, so the event can live on the stack. The code must
        // already be in the cell, because the Tab acts on the grid as it stands.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(ItemsGrid, &tab);
      }
    }
    // Consumed even when nothing was found, so a plain F11 or F12 in the code column does not go
    // on to TeclaVentana.
    consumida = true;
    return;
  }
  if (k->key() == Qt::Key_D && m == Qt::AltModifier) {
    SolicitarColumna(cDescripcion);
    consumida = true;
    return;
  }
  // Adds one to the line above the cursor: from row 3, a quantity of 2 in row 2 becomes 3. The key
  // is consumed even when there is no such line, so no plus sign is typed into the cell.
  if (k->key() == Qt::Key_Plus && (m & Qt::KeypadModifier) && (m & (Qt::ShiftModifier | Qt::ControlModifier))) {
    const int fila = ItemsGrid->Row();
    if (fila > 1)
      if (TInventarioItemVenta *arriba = LineaDeFila(fila - 1); arriba && !arriba->Codigo.isEmpty()) {
        try {
          arriba->AsignarCantidad(static_cast<double>(static_cast<long double>(arriba->Cantidad) + 1));
        } catch (const EAbort &) {
          // Already told; the quantity stays as it was and the cell below shows it.
        } catch (const std::exception &e) {
          MostrarFalla(e);
        }
        EscribirFila(fila - 1, cCantidad);
        ActualizarDisplay();
      }
    consumida = true;
  }
}

bool TPuntoDeVentaForm::TeclaVentana(QKeyEvent *k) {
  // The keypad flag is dropped and the rest compared exactly: Ctrl+Shift counts as neither ctrl
  // nor shift, so Ctrl+Shift+F2 matches nothing and returns false.
  const Qt::KeyboardModifiers m = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool ctrl = m == Qt::ControlModifier, shift = m == Qt::ShiftModifier, nada = m == Qt::NoModifier;
  // A disabled action still answers true, so its key is spent instead of reaching the focused
  // widget.
  auto activa = [](QAction *a) {
    if (a->isEnabled()) a->trigger();
    return true;
  };
  switch (k->key()) {
    case Qt::Key_F1:
      if (!ctrl) break;
      if (Documento) {
        // A line of its own, never one of the sale's.
        std::unique_ptr<TInventarioItemVenta> linea = Documento->CrearItem();
        ConsultarPrecio(*linea, this);
      }
      return true;
    case Qt::Key_F2:
      if (ctrl) return activa(VendedorBtn);
      if (nada) return activa(DetalleBtn);
      break;
    case Qt::Key_F3:
      if (nada) return activa(ClienteBtn);
      break;
    case Qt::Key_F4:
      if (nada) return activa(CantidadBtn);
      break;
    case Qt::Key_F5:
      if (EnPago()) {
        FormatoImpresionBtnClick();
        return true;
      }
      if (ctrl) return activa(DescuentoLineaBtn);
      if (nada) return activa(PrecioBtn);
      break;
    case Qt::Key_F6:
      if (Documento && Documento->PuedeEliminarItems() && ItemsGrid->isEnabled() && EliminarItemBtn->isEnabled())
        EliminarItemBtnClick();
      return true;
    case Qt::Key_F7:
      if (shift) return activa(DepositoBtn);
      if (ctrl) {
        if (PlantillaBtn->isEnabled()) PlantillaBtn->trigger();
        return true;
      }
      if (nada) return activa(DetalladoBtn);
      break;
    case Qt::Key_F8:
      return activa(CargarBtn);
    case Qt::Key_F9:
      // Only Ctrl on its own takes the first branch; Shift+F9 registers just as F9 does.
      if (ctrl) PendienteBtnClick();
      else RegistrarBtnClick();
      return true;
    case Qt::Key_F10:
      return activa(MenuControlCaja);
    case Qt::Key_F11:
      if (m == (Qt::ControlModifier | Qt::ShiftModifier)) return activa(ReimprimirBtn);
      break;
    case Qt::Key_Escape:
      if (EnPago()) Regresar(true);
      else Cerrar();
      return true;
    default:
      break;
  }
  return false;
}

bool TPuntoDeVentaForm::eventFilter(QObject *objeto, QEvent *evento) {
  // Widgets created later, such as a cell editor, get the filter as they are added. Installing it
  // twice on one object does not make it run twice.
  if (evento->type() == QEvent::ChildAdded) {
    auto *ce = static_cast<QChildEvent *>(evento);
    if (ce->child()->isWidgetType()) ce->child()->installEventFilter(this);
  }
  auto *w = qobject_cast<QWidget *>(objeto);
  // isAncestorOf stops at window boundaries, so a dialog owned by the form keeps its own Escape
  // and function keys although the filter may be on it.
  if (w == nullptr || (w != this && !isAncestorOf(w))) return TVentanaDocumento::eventFilter(objeto, evento);
  if (evento->type() == QEvent::ShortcutOverride) {
    // In the main window's document area the main window's short cuts (Ctrl+F1 "Acerca de...",
    // F10 its menu) would take the till's keys before they reach it.
    auto *k = static_cast<QKeyEvent *>(evento);
    const bool enGrid = objeto == ItemsGrid || objeto == ItemsGrid->InplaceEditor();
    const bool propia = (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12) || k->key() == Qt::Key_Escape ||
                        (enGrid && k->key() == Qt::Key_D && k->modifiers() == Qt::AltModifier);
    if (propia) {
      // Accepting the override makes Qt deliver the key as a KeyPress, which the next branch
      // handles; without it a matching short cut would fire instead.
      k->accept();
      return true;
    }
  } else if (evento->type() == QEvent::KeyPress) {
    auto *k = static_cast<QKeyEvent *>(evento);
    const bool enGrid = objeto == ItemsGrid || objeto == ItemsGrid->InplaceEditor();
    if (enGrid) {
      bool consumida = false;
      TeclaGrid(k, consumida);
      if (consumida) return true;
    }
    if (TeclaVentana(k)) return true;
    if (!enGrid && EnPago() && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
        k->modifiers() == Qt::NoModifier) {
      auto *calc = qobject_cast<TRxCalcEdit *>(objeto);
      // Returning false leaves Enter to the open calculator, and below to a focused button;
      // elsewhere on the page it moves to the next field.
      if (calc && calc->CalculadoraAbierta()) return false;
      if (qobject_cast<QPushButton *>(objeto)) return false;
      focusNextChild();
      return true;
    }
    if (EnPago()) {
      // Marks the box as typed in by the user; the key itself still goes on to the box.
      for (QWidget *caja : {static_cast<QWidget *>(ESegundoDescuento), static_cast<QWidget *>(EPorcSegundoDescuento),
                            static_cast<QWidget *>(EFlete), static_cast<QWidget *>(EPorcFlete),
                            static_cast<QWidget *>(EEfectivo)})
        if (objeto == caja && EsLetraNumero(k)) caja->setProperty("Tag", 1);
    }
  } else if (evento->type() == QEvent::KeyRelease && (objeto == ItemsGrid || objeto == ItemsGrid->InplaceEditor())) {
    auto *k = static_cast<QKeyEvent *>(evento);
    if (k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier) &&
        (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
      return true;
  } else if (evento->type() == QEvent::FocusIn && EnPago() && !regresandoFoco_) {
    EntrarPago(w);
  }
  // Leaving a box of the page is seen by the box itself: an amount box by its own Salida, the due
  // date by its watch (TSalidaCaja).
  return TVentanaDocumento::eventFilter(objeto, evento);
}

