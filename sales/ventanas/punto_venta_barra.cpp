/*
 * Builds one QAction per till command, keeps them all alive in the form, and puts only the chosen
 * ones on the bar. CrearBarra has to run first, since it fills the action pointers that ItemsBarra
 * hands to the other methods. CargarBarra then replaces the built-in choice with the one kept in
 * control.ini, and ConfigurarBarra lets the cashier change it and saves it through GuardarBarra.
 * Object names tie the three together: they are what the file stores and what OrdenarBarra
 * matches. SeccionBarra names the section of the file and must be set before a load or a save.
 */
#include <QAction>
#include <QActionEvent>
#include <QFont>
#include <QResizeEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/usuario.h"
#include "core/widgets/cajas.h"
#include "core/widgets/rejilla_edicion.h"
#include "platform/inifile.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/cargar_factura.h"
#include "sales/ventanas/control_caja_form.h"
#include "sales/ventanas/dialogos_venta.h"
#include "sales/ventanas/impresion_ventas.h"
#include "sales/ventanas/punto_venta_comun.h"
#include "sales/ventanas/punto_venta_form.h"

// The point of sale's tool bar: its items, what they run, and the layout each cashier keeps.

using namespace punto_venta;

namespace {

// A button text of two lines is written with " / " in the list below.
QString TextoBoton(const char *t) { return QString::fromUtf8(t).replace(QStringLiteral(" / "), QStringLiteral("\n")); }

// An empty result tells GuardarBarra and CargarBarra to do nothing. Without the test, an empty
// data folder would give "/control.ini", a file at the root of the disk.
QString ArchivoControl() { return Contexto().RutaDatos.isEmpty() ? QString() : Contexto().RutaDatos + QStringLiteral("/control.ini"); }

// The till's bar, whose keys all show on a till's screen (800 x 600 among them): where the room
// is short of what the keys ask in the window's letters, their letters shrink until every key
// shows whole on the bar, none put away behind its "»". Worked out again from the window's
// letters whenever the room or the keys change.
class TBarraPuntoVenta : public QToolBar {
 public:
  // The floor for the shrinking, in points. At this size Ajustar stops even if the keys still ask
  // for more than the bar has.
  static constexpr double kPuntosMenor = 6;
  using QToolBar::QToolBar;

 protected:
  void resizeEvent(QResizeEvent *e) override {
    QToolBar::resizeEvent(e);
    Ajustar();
  }
  // The base class goes first because it adds or removes the key's button, and Ajustar measures
  // the bar by the buttons it holds.
  void actionEvent(QActionEvent *e) override {
    QToolBar::actionEvent(e);
    Ajustar();
  }

 private:
  void Ajustar() {
    // Setting the font or measuring can bring on another resize, which would enter here again, so
    // ajustando_ turns the nested call away. A floating bar is not held to the window's edge and
    // keeps its letters.
    if (ajustando_ || !parentWidget() || isFloating()) return;
    ajustando_ = true;
    const bool horizontal = orientation() == Qt::Horizontal;
    // The room is measured along the bar: its width at the top or bottom, its height at the sides.
    const int sitio = horizontal ? width() : height();
    QFont letra = parentWidget()->font();
    double puntos = letra.pointSizeF();
    // Letters given in pixels are left as they are.
    if (puntos <= 0) {
      ajustando_ = false;
      return;
    }
    // Tries the window's size first and goes down half a point at a time until the bar's wish
    // fits. From 9 points it tries 9, 8.5, 8 and so on; from 6.3 the next step would be 5.8, which
    // the floor raises to 6. A window whose letters are already 6 or smaller gets a single pass at
    // its own size.
    for (;;) {
      letra.setPointSizeF(puntos);
      if (font() != letra) setFont(letra);
      const QSize pide = sizeHint();
      if ((horizontal ? pide.width() : pide.height()) <= sitio || puntos <= kPuntosMenor) break;
      puntos = std::max(kPuntosMenor, puntos - 0.5);
    }
    ajustando_ = false;
  }
  bool ajustando_ = false;
};

}  // namespace

void TPuntoDeVentaForm::CrearBarra() {
  BarraPuntoDeVenta = new TBarraPuntoVenta(QStringLiteral("Principal"), this);
  BarraPuntoDeVenta->setObjectName(QStringLiteral("BarraPuntoDeVenta"));
  BarraPuntoDeVenta->setMovable(true);
  BarraPuntoDeVenta->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // accion is the address of the form's own pointer, which the loop fills. nombre becomes the
  // object name written to control.ini, so renaming one makes saved layouts lose that key. caption
  // is the tool tip and also the text ConfigurarBarra lists. visible counts only until a saved
  // layout replaces it.
  struct TItem {
    QAction **accion;
    const char *nombre, *texto, *caption, *hint;
    bool visible;
  };
  const TItem items[] = {
      {&DetalleBtn, "DetalleBtn", "F2 /  Detalles", "Ampliar Detalles", "Ampliar Detalles", true},
      {&VendedorBtn, "VendedorBtn", "CONTROL-F2 / Vendedor", "Cambiar Vendedor", "Cambiar el Vendedor actual", true},
      {&ClienteBtn, "ClienteBtn", "F3 · Cli&ente", "Cambiar Cliente", "Cambia el Cliente de la Factura", true},
      {&CantidadBtn, "CantidadBtn", "F4 · Cantidad", "Cambiar Cantidad", "Cambiar Cantidad", true},
      {&PrecioBtn, "PrecioBtn", "F5 · Precio", "Cambiar Precio", "Cambiar Precio", true},
      {&DescuentoLineaBtn, "DescuentoLineaBtn", "C-F5 · Dcto", "Descuento por Linea", "Descuento por Linea", false},
      {&EliminarItemBtn, "EliminarItemBtn", "F6 · Eliminar", "Eliminar item", "Eliminar un item existente", true},
      {&DetalladoBtn, "DetalladoBtn", "F7 / Vender al Detal", "Vender al Detal o por Empaque",
       "Vender al Detal o por Empaque", true},
      {&DepositoBtn, "DepositoBtn", "SHIFT-F7 / Depósito", "Depósito", "Depósito de Inventario", false},
      {&SerialesItemBtn, "SerialesItemBtn", "&Seriales", "Seriales", "Seriales de productos", false},
      {&CargarBtn, "CargarBtn", "F8 · Cargar", "Cargar documentos", "Cargar documentos", false},
      {&PlantillaBtn, "PlantillaBtn", "&Plantilla", "Plantillas", "Cargar Plantillas predefinidas", false},
      {&PendienteBtn, "PendienteBtn", "P&endiente", "Pendiente", "Colocar como factura pendiente", false},
      {&RegistrarBtn, "RegistrarBtn", "F9 · Registrar", "Registrar", "Registrar la factura", true},
      {&MenuControlCaja, "MenuControlCaja", "F10 · Caja", "Control de Caja", "Control de Caja", true},
      {&ReimprimirBtn, "ReimprimirBtn", "Reimprimir", "R&eimprimir", "Reimprimir Docuemento anterior", false},
  };
  for (const TItem &i : items) {
    QAction *a = new QAction(TextoBoton(i.texto), this);
    a->setObjectName(QString::fromLatin1(i.nombre));
    // Qt would otherwise derive the button's text from the action's text with the & taken out, and
    // the key would lose its underlined letter.
    a->setIconText(TextoBoton(i.texto));
    a->setToolTip(QString::fromUtf8(i.caption));
    a->setStatusTip(QString::fromUtf8(i.hint));
    // An item the bar does not show is left out of it, not hidden: a hidden action is a
    // disabled one, and every item answers its key whether it shows or not.
    if (i.visible) MostrarEnBarra(a);
    *i.accion = a;
  }
  addToolBar(Qt::TopToolBarArea, BarraPuntoDeVenta);
  MenuPlantillas = new QMenu(this);
  PantallaPuntoVenta = new QMenu(this);
  PantallaPuntoVenta->addAction(QStringLiteral("Configurar Barra de Herramientas..."), this,
                                [this] { ConfigurarBarra(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &p) { PantallaPuntoVenta->popup(mapToGlobal(p)); });

  connect(DetalleBtn, &QAction::triggered, this, [this] {
    if (TInventarioItemVenta *l = LineaDeFila(ItemsGrid->Row())) EditarDetalles(*l, this);
  });
  connect(VendedorBtn, &QAction::triggered, this, [this] { VendedorBtnClick(); });
  connect(ClienteBtn, &QAction::triggered, this, [this] { ClienteBtnClick(); });
  connect(CantidadBtn, &QAction::triggered, this, [this] { SolicitarColumna(cCantidad); });
  connect(PrecioBtn, &QAction::triggered, this, [this] { SolicitarColumna(cPrecio); });
  connect(DescuentoLineaBtn, &QAction::triggered, this, [this] { SolicitarColumna(cDescuento); });
  connect(EliminarItemBtn, &QAction::triggered, this, [this] { EliminarItemBtnClick(); });
  connect(DetalladoBtn, &QAction::triggered, this, [this] { DetalladoBtnClick(); });
  connect(PendienteBtn, &QAction::triggered, this, [this] { PendienteBtnClick(); });
  // A load that returns false leaves the screen as it was. After a good one the rows are written
  // again and the cursor goes to the last.
  connect(CargarBtn, &QAction::triggered, this, [this] {
    if (!Documento || !CargarFactura(this, *Documento)) return;
    ActualizarPantalla();
    MoverCursor(cCodigo, ItemsGrid->RowCount() - 1);
  });
  connect(DepositoBtn, &QAction::triggered, this, [this] {
    ColumnaSolicitada = cPrecio;
    const int fila = ItemsGrid->Row();
    TInventarioItemVenta *l = LineaDeFila(fila);
    if (l == nullptr || l->Codigo.isEmpty()) return;
    // EAbort is caught ahead of the general handler so that a cancelled choice shows no message.
    // Both handlers fall through, and the row is rewritten whatever the outcome.
    try {
      l->SeleccionarDeposito();
    } catch (const EAbort &) {
      // The choice was cancelled: the cells below show the line as it stayed.
    } catch (const std::exception &e) {
      MostrarFalla(e);
    }
    EscribirFila(fila, cCantidad);
    ActualizarDisplay();
  });
  connect(SerialesItemBtn, &QAction::triggered, this, [this] {
    if (TInventarioItemVenta *l = LineaDeFila(ItemsGrid->Row()); l && !l->Codigo.isEmpty()) l->CapturarSeriales(true);
  });
  connect(RegistrarBtn, &QAction::triggered, this, [this] { RegistrarBtnClick(); });
  connect(MenuControlCaja, &QAction::triggered, this, [this] {
    AbrirControlCaja(Contexto().Usuario ? Contexto().Usuario->CodigoUsuario() : QString(), this);
  });
  connect(ReimprimirBtn, &QAction::triggered, this, [this] {
    if (Documento && ReimprimirFactura(*Documento)) Mensajes->clear();
  });
  connect(PlantillaBtn, &QAction::triggered, this, [this] {
    MenuPlantillas->popup(ItemsGrid->mapToGlobal(QPoint(ItemsGrid->width() / 2, 0)));
  });
}

// The full set, shown or not, in the order ConfigurarBarra offers the hidden ones. An item missing
// here would drop off the bar at the next OrdenarBarra and could not be put back.
QList<QAction *> TPuntoDeVentaForm::ItemsBarra() const {
  return {DetalleBtn,   VendedorBtn,     ClienteBtn, CantidadBtn,  PrecioBtn,    DescuentoLineaBtn,
          EliminarItemBtn, DetalladoBtn, DepositoBtn, SerialesItemBtn, CargarBtn, PlantillaBtn,
          PendienteBtn, RegistrarBtn,    MenuControlCaja, ReimprimirBtn};
}

// The button exists only once the action is on the bar, and removing the action discards it, so
// the minimum size is given again at each insertion. That minimum does not shrink with the
// letters: the nine keys shown at first take at least 9 x 82 = 738 pixels across.
void TPuntoDeVentaForm::MostrarEnBarra(QAction *a) {
  BarraPuntoDeVenta->addAction(a);
  if (QWidget *b = BarraPuntoDeVenta->widgetForAction(a)) b->setMinimumSize(82, 42);
}

bool TPuntoDeVentaForm::EnBarra(QAction *a) const { return BarraPuntoDeVenta->actions().contains(a); }

// Empties the bar and refills it in the order of the names. Unknown names are skipped and a
// repeated one counts once: "RegistrarBtn,ClienteBtn,RegistrarBtn" gives two keys. Removal does
// not delete the actions, which belong to the form.
void TPuntoDeVentaForm::OrdenarBarra(const QStringList &visibles) {
  for (QAction *a : BarraPuntoDeVenta->actions()) BarraPuntoDeVenta->removeAction(a);
  for (const QString &n : visibles)
    for (QAction *a : ItemsBarra())
      if (a->objectName() == n && !EnBarra(a)) MostrarEnBarra(a);
}

// Runs when the window closes and after the layout dialog is accepted. The order of the bar's
// actions is the order saved.
void TPuntoDeVentaForm::GuardarBarra() const {
  const QString archivo = ArchivoControl();
  if (archivo.isEmpty()) return;
  QStringList visibles;
  for (QAction *a : BarraPuntoDeVenta->actions()) visibles << a->objectName();
  try {
    // The area is kept as Qt's number for it, 4 for the top, which CargarBarra checks on reading.
    plat::IniFile::Write(archivo, SeccionBarra, QStringLiteral("Posicion"),
                         QString::number(static_cast<int>(toolBarArea(BarraPuntoDeVenta))));
    plat::IniFile::Write(archivo, SeccionBarra, QStringLiteral("Visibles"), visibles.join(QLatin1Char(',')));
  } catch (const std::exception &e) {
    // Nothing of the sale depends on it, but the cashier learns the layout was not kept.
    MostrarFalla(e);
  }
}

void TPuntoDeVentaForm::CargarBarra() {
  const QString archivo = ArchivoControl();
  if (archivo.isEmpty()) return;
  const QString posicion = plat::IniFile::Read(archivo, SeccionBarra, QStringLiteral("Posicion"));
  const QString visibles = plat::IniFile::Read(archivo, SeccionBarra, QStringLiteral("Visibles"));
  // With an empty list the keys CrearBarra placed stay as they are.
  if (!visibles.isEmpty()) OrdenarBarra(visibles.split(QLatin1Char(','), Qt::SkipEmptyParts));
  bool ok = false;
  const int area = posicion.toInt(&ok);
  // Only the four single areas, 1, 2, 4 and 8, are accepted. Text that is not a number, or a value
  // such as 0 or 3, leaves the bar where it is.
  if (ok && (area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea || area == Qt::TopToolBarArea ||
             area == Qt::BottomToolBarArea))
    addToolBar(static_cast<Qt::ToolBarArea>(area), BarraPuntoDeVenta);
}

void TPuntoDeVentaForm::ConfigurarBarra() {
  // Worked out again here so that the layout is saved under the user current at this moment, not
  // the one present when the window opened.
  SeccionBarra = QStringLiteral("BarraPuntoVenta ") + (Contexto().Usuario ? Contexto().Usuario->CodigoUsuario() : QString());
  QDialog d(this);
  d.setWindowTitle(QStringLiteral("Configurar Barra de Herramientas"));
  auto *lista = new QListWidget(&d);
  lista->setDragDropMode(QAbstractItemView::InternalMove);
  // Keys on the bar come first, in their present order, and the rest follow unchecked, so
  // accepting without changes rebuilds the same bar.
  QList<QAction *> orden = BarraPuntoDeVenta->actions();
  for (QAction *a : ItemsBarra())
    if (!orden.contains(a)) orden << a;
  for (QAction *a : orden) {
    auto *i = new QListWidgetItem(a->toolTip(), lista);
    // The row shows the caption, so the object name travels with it as data, even when the row is
    // dragged elsewhere.
    i->setData(Qt::UserRole, a->objectName());
    i->setFlags(i->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
    i->setCheckState(EnBarra(a) ? Qt::Checked : Qt::Unchecked);
  }
  auto *b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  connect(b, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  auto *l = new QVBoxLayout(&d);
  l->addWidget(lista);
  l->addWidget(b);
  // Up to here only the list has changed, so cancelling leaves both the bar and the file alone.
  if (d.exec() != QDialog::Accepted) return;
  QStringList visibles;
  // Read from top to bottom after any dragging, so the rows' order becomes the keys' order.
  for (int i = 0; i < lista->count(); ++i)
    if (lista->item(i)->checkState() == Qt::Checked) visibles << lista->item(i)->data(Qt::UserRole).toString();
  OrdenarBarra(visibles);
  GuardarBarra();
}

