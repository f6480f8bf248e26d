/*
 * Shows an inventory object on four tabbed pages and returns the user's edits to it, for products
 * or, with TipoProducto false, for services. The constructor builds the pages, fits them into the
 * base form and connects the boxes. Descriptive fields are stored directly, while costs, tax and
 * prices go through setters of the object that may refuse a value; Aplicar reports the refusal,
 * and the Mostrar methods then show what the object holds. CargarListas gives the object its
 * callbacks and fills the lists, so it must run before a lookup. RegistrarProductos ties both
 * kinds of form to their menu commands.
 */
#include "masters/ventanas/inventario_form.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/base/configuracion.h"
#include "core/base/menu_comandos.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/base/numeros.h"
#include "core/widgets/busqueda.h"
#include "core/widgets/editores_numericos.h"
#include "masters/ventanas/busqueda_productos.h"
#include "masters/ventanas/compuestos_form.h"
#include "masters/ventanas/detbrowse_invent.h"
#include "masters/ventanas/existencias_deposito.h"
#include "masters/ventanas/inventarioitem_ventanas.h"
#include "core/widgets/largo_caja.h"

namespace {

const char *const kUnidades[] = {"UND", "CAJ", "BUL", "KLG", "GRS", "MTS", "CMS", "LTS",
                                 "GAL", "HRS", "SEG", "EMPQ", "ROLLO", "CINTA", "TAMBOR", "CUÑETE"};
// The picture kinds the window shows (the others may be stored but are not decoded).
const QStringList kFotosConocidas{QStringLiteral("TJPEGImage"), QStringLiteral("TBitmap"),
                                  QStringLiteral("TGIFImage"), QStringLiteral("TIcon")};

// The four price levels in the object's order: caption and the names of their three boxes.
struct NivelPrecio {
  const char *rotulo, *precio, *utilidad, *conImpuesto;
};
// The position in this table is the level number n used for the box arrays and for the object's
// Precio, Utilidad and PrecioImpuesto. The level after these four, nvEmpaque, has its boxes on the
// page for detailed sales.
const NivelPrecio kNivelesPrecio[4] = {{"Máximo", "EPrecioMaximo", "EUtiPreMax", "EPreMaxConImp"},
                                 {"Oferta", "EPrecioOferta", "EUtiPreOfe", "EPreOfeConImp"},
                                 {"Mayor", "EPrecioMayor", "EUtiPreMay", "EPreMayConImp"},
                                 {"Mínimo", "EPrecioMinimo", "EUtiPreMin", "EPreMinConImp"}};

QComboBox *ListaUnidades(QWidget *padre, const QString &nombre) {
  auto *c = new QComboBox(padre);
  c->setObjectName(nombre);
  // The listed units are only suggestions: any other text of up to 20 characters can be typed.
  c->setEditable(true);
  for (const char *u : kUnidades) c->addItem(QString::fromUtf8(u));
  LimitarCaracteres(c->lineEdit(), 20);
  return c;
}

QComboBox *ListaTabla(QWidget *padre, const QString &nombre) {
  auto *c = new QComboBox(padre);
  c->setObjectName(nombre);
  c->setMinimumWidth(200);
  return c;
}

// The codes are kept as item data. An empty code, or one that the list does not contain, leaves
// nothing selected.
void Seleccionar(QComboBox *c, const QString &codigo) {
  c->setCurrentIndex(codigo.isEmpty() ? -1 : c->findData(codigo));
}

// The counterpart of Seleccionar: with nothing selected it gives an empty code, which the callers
// pass on to the object's setters.
QString Codigo(QComboBox *c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }

// The rows of a master table as (name, code) items. A table that cannot be read raises, and
// leaves the list as it was.
void Llenar(QComboBox *c, const QString &carpeta, const QString &tabla) {
  QList<QPair<QString, QString>> filas;
  plat::Table t(carpeta, tabla);
  t.open();
  // The code is expected in the table's first field and the name in its second. The rows are
  // gathered in memory, so the list is not touched until the whole table has been read.
  for (t.first(); !t.eof(); t.next()) filas.append({t.field(1).asString(), t.field(0).asString()});
  // Refilling would otherwise send selection changes to the connected slots, as if the values of
  // the product had changed.
  const QSignalBlocker bloqueo(c);
  c->clear();
  for (const auto &[nombre, codigo] : filas) c->addItem(nombre, codigo);
  // A list that is not editable selects its first item when it is filled; clearing the selection
  // keeps that row from passing for the product's own code.
  c->setCurrentIndex(-1);
}

}  // namespace

// Creates the numeric box shared by the price, cost and quantity fields. It is set to six decimal
// places while the format shows two. The mark hangs on textEdited, which Qt emits for typing and
// not when the program sets the text, so showing a value does not mark the box as changed.
TCustomNumEdit *TInventarioForm::Caja(QWidget *padre, const QString &nombre, bool porcentaje) {
  auto *e = new TRxCalcEdit(padre);
  e->setObjectName(nombre);
  e->SetDecimalPlaces(6);
  e->SetZeroEmpty(false);
  e->SetMinValue(0);
  e->SetMaxValue(0);
  e->SetDisplayFormat(porcentaje ? QStringLiteral("%,0.00;-%,0.00") : QStringLiteral(",0.00;-,0.00"));
  e->setMinimumWidth(90);
  // The "changed" mark: only a box the user typed into runs its setter when it is left.
  connect(e, &QLineEdit::textEdited, e, [e] { e->setProperty("Cambiado", true); });
  return e;
}

// The order matters: the pages exist before AdaptarAServicios renames and hides parts of them,
// Montar comes before ColocarEnFilas, which looks inside the finished layout, and the signals are
// connected last, when every box they name has been created.
TInventarioForm::TInventarioForm(bool tipoProducto, QWidget *parent)
    : TFormaMantenimiento(tipoProducto ? QStringLiteral("Inventario") : QStringLiteral("Servicios"), parent),
      TipoProducto(tipoProducto) {
  CrearBotones();
  QWidget *zona = CrearCarpeta();
  if (!TipoProducto) AdaptarAServicios();
  Montar(zona);
  ColocarEnFilas();
  ConectarDatosGenerales();
  ConectarPrecios();
  resize(640, 470);
}

void TInventarioForm::CrearBotones() {
  LimitarCaracteres(EID, 15);
  EID->setToolTip(QStringLiteral("Ingrese el código o Presione la \r\ntecla [F12] para buscar por Nombre."));
  AyudaBtn->setText(QStringLiteral("&Ayuda"));
  AvanzarBtn = new QPushButton(QStringLiteral("&Avanzar   "), this);
  AvanzarBtn->setObjectName(QStringLiteral("AvanzarBtn"));
  ImportarBtn = new QPushButton(QString::fromUtf8("F11 · Importar"), this);
  ImportarBtn->setObjectName(QStringLiteral("ImportarBtn"));
  // Import copies onto the product whose code is loaded, so the button waits for a code:
  // DespuesDeCargarCodigo and MostrarCampos turn it on, and EIdEnter turns it off again.
  ImportarBtn->setEnabled(false);
  RegistrarBtn->setEnabled(false);
  for (QPushButton *b : {AvanzarBtn, ImportarBtn}) b->setAutoDefault(false);
}

QWidget *TInventarioForm::CrearCarpeta() {
  auto *zona = new QWidget(this);
  auto *zl = new QVBoxLayout(zona);
  zl->setContentsMargins(0, 0, 0, 0);
  FotoPrdIcon = new QLabel(zona);
  FotoPrdIcon->setObjectName(QStringLiteral("FotoPrdIcon"));
  FotoPrdIcon->setFixedSize(40, 40);
  // Its place beside the code is kept while it is hidden: the form does not move.
  QSizePolicy icono = FotoPrdIcon->sizePolicy();
  icono.setRetainSizeWhenHidden(true);
  FotoPrdIcon->setSizePolicy(icono);
  FotoPrdIcon->setAlignment(Qt::AlignCenter);
  FotoPrdIcon->hide();
  Carpeta = new QTabWidget(zona);
  Carpeta->setObjectName(QStringLiteral("Carpeta"));
  zl->addWidget(Carpeta, 1);

  // Other methods use these pages by number: AvanzarBtnClick steps through 0, 1 and 2,
  // EstadoCompuesto locks page 2, and F9 turns to page 1. A page inserted before the last one
  // needs those numbers changed.
  Carpeta->addTab(CrearPaginaGeneral(), QStringLiteral("&Datos generales"));
  Carpeta->addTab(CrearPaginaPrecios(), QStringLiteral("&Moneda/Costos/Precios"));
  Carpeta->addTab(CrearPaginaDetallado(), QStringLiteral("Desglosar Empaque de Venta Nomal (Ventas detalladas)"));
  Carpeta->addTab(CrearPaginaEstadisticas(), QString::fromUtf8("Estadísticas"));
  // Every page's tab in sight: the window is as wide as its tabs, measured in the font they are
  // drawn with.
  Carpeta->setUsesScrollButtons(false);
  Carpeta->ensurePolished();
  Carpeta->tabBar()->ensurePolished();
  Carpeta->setMinimumWidth(Carpeta->tabBar()->sizeHint().width() + 8);
  return zona;
}

QWidget *TInventarioForm::CrearPaginaGeneral() {
  auto *p1 = new QWidget;
  EDESCRIPCION = new QLineEdit(p1);
  EDESCRIPCION->setObjectName(QStringLiteral("EDESCRIPCION"));
  LimitarCaracteres(EDESCRIPCION, 100);
  EMARCA = new QLineEdit(p1);
  EMARCA->setObjectName(QStringLiteral("EMARCA"));
  LimitarCaracteres(EMARCA, 20);
  ERef = new QLineEdit(p1);
  ERef->setObjectName(QStringLiteral("ERef"));
  LimitarCaracteres(ERef, 20);
  cbCategoria = ListaTabla(p1, QStringLiteral("cbCategoria"));
  cbProveedorP = ListaTabla(p1, QStringLiteral("cbProveedorP"));
  cbProveedorS = ListaTabla(p1, QStringLiteral("cbProveedorS"));
  EUnidad = ListaUnidades(p1, QStringLiteral("EUnidad"));
  chDescripcionEditable = new QCheckBox(QString::fromUtf8("Editar Descripción en Factura"), p1);
  cbFraccionado = new QCheckBox(QStringLiteral("Producto &Fraccionado"), p1);
  cbExento = new QCheckBox(QStringLiteral("Producto Exento de &Impuesto"), p1);
  cbSeriales = new QCheckBox(QStringLiteral("Maneja Seriales"), p1);
  FotoPrd = new QLabel(p1);
  FotoPrd->setObjectName(QStringLiteral("FotoPrd"));
  FotoPrd->setFixedSize(120, 110);
  FotoPrd->setAlignment(Qt::AlignCenter);
  FotoPrd->setFrameShape(QFrame::Box);
  // The photo and the notice have the same size and take turns: PonerFoto shows the photo and
  // hides the notice, and removing the photo does the reverse.
  FotoPrd->hide();
  lbFotoNoDisp = new QLabel(QStringLiteral("X\r\nFOTOGRAFIA\r\nNO DISPONIBLE"), p1);
  lbFotoNoDisp->setAlignment(Qt::AlignCenter);
  lbFotoNoDisp->setFixedSize(120, 110);
  lbFotoNoDisp->setFrameShape(QFrame::Box);
  IncFotoBtn = new QPushButton(QString::fromUtf8("F2 · Incluir Foto"), p1);
  ElimFotoBtn = new QPushButton(QString::fromUtf8("F3 · Borrar Foto"), p1);
  SerialesBtn = new QPushButton(QString::fromUtf8("F7 · Seriales"), p1);
  CompuestoBtn = new QPushButton(QString::fromUtf8("F5 · Compuesto"), p1);
  // With click focus only, Tab goes from box to box without stopping at these buttons, which have
  // function keys of their own.
  for (QPushButton *b : {IncFotoBtn, ElimFotoBtn, SerialesBtn, CompuestoBtn}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::ClickFocus);
  }
  // The pressed state shows what the product is: serialised or composite. Qt flips it on each
  // click before the slot runs, which is why both handlers set it again from the object.
  for (QPushButton *b : {SerialesBtn, CompuestoBtn}) b->setCheckable(true);
  SerialesBtn->setObjectName(QStringLiteral("SerialesBtn"));
  CompuestoBtn->setObjectName(QStringLiteral("CompuestoBtn"));

  auto *g = new QGridLayout(p1);
  auto *f = new QFormLayout;
  const QList<QPair<QString, QWidget *>> filas{{QString::fromUtf8("Descripción"), EDESCRIPCION},
                                               {QStringLiteral("Marca"), EMARCA},
                                               {QStringLiteral("Referencia"), ERef},
                                               {QString::fromUtf8("Categoría"), cbCategoria},
                                               {QStringLiteral("Proveedor Principal"), cbProveedorP},
                                               {QStringLiteral("Proveedor Secundario"), cbProveedorS},
                                               {QStringLiteral("Unidad"), EUnidad}};
  for (const auto &[rotulo, caja] : filas) f->addRow(rotulo, caja);
  // Services rename these two.
  lbMarca = qobject_cast<QLabel *>(f->labelForField(EMARCA));
  lbUnidad = qobject_cast<QLabel *>(f->labelForField(EUnidad));
  g->addLayout(f, 0, 0, 1, 2);
  auto *checks = new QVBoxLayout;
  for (QCheckBox *c : {chDescripcionEditable, cbFraccionado, cbExento, cbSeriales}) checks->addWidget(c);
  g->addLayout(checks, 1, 0);
  auto *foto = new QVBoxLayout;
  foto->addWidget(FotoPrd, 0, Qt::AlignHCenter);
  foto->addWidget(lbFotoNoDisp, 0, Qt::AlignHCenter);
  auto *bf = new QGridLayout;
  bf->addWidget(IncFotoBtn, 0, 0);
  bf->addWidget(ElimFotoBtn, 0, 1);
  bf->addWidget(SerialesBtn, 1, 0);
  bf->addWidget(CompuestoBtn, 1, 1);
  foto->addLayout(bf);
  g->addLayout(foto, 0, 2, 2, 1);
  return p1;
}

QWidget *TInventarioForm::CrearPaginaPrecios() {
  auto *p2 = new QWidget;
  cbMonedas = ListaTabla(p2, QStringLiteral("cbMonedas"));
  ECostoActual = Caja(p2, QStringLiteral("ECostoActual"));
  ECostoPromedio = Caja(p2, QStringLiteral("ECostoPromedio"));
  ECostoAnterior = Caja(p2, QStringLiteral("ECostoAnterior"));
  EImpuesto = Caja(p2, QStringLiteral("EImpuesto"), true);
  for (int n = 0; n < 4; ++n) {
    EPrecio[n] = Caja(p2, QString::fromUtf8(kNivelesPrecio[n].precio));
    EUtilidad[n] = Caja(p2, QString::fromUtf8(kNivelesPrecio[n].utilidad), true);
    EConImpuesto[n] = Caja(p2, QString::fromUtf8(kNivelesPrecio[n].conImpuesto));
    EUtilidad[n]->SetMinValue(0);
  }
  ECantidad = Caja(p2, QStringLiteral("ECantidad"));
  ECantidad->SetDisplayFormat(QStringLiteral("0.00;-0.00"));
  EUnidadesDetalladas = Caja(p2, QStringLiteral("EUnidadesDetalladas"));
  EUnidadesDetalladas->SetDisplayFormat(QStringLiteral("0.00 Und;-0.00 Und"));
  // Read-only, but still able to take the focus: TeclaPropia waits for the space bar on these two
  // boxes to open the warehouse dialog.
  for (TCustomNumEdit *e : {ECantidad, EUnidadesDetalladas}) {
    e->setReadOnly(true);
    e->setToolTip(QStringLiteral("Para ingresar cantidad presione \r\nBARRA ESPACIADORA"));
  }
  EMinima = Caja(p2, QStringLiteral("EMinima"));
  EMaxima = Caja(p2, QStringLiteral("EMaxima"));
  for (TCustomNumEdit *e : {EMinima, EMaxima}) e->SetDisplayFormat(QStringLiteral("0.00;-0.00"));
  chRedondearAuto = new QCheckBox(QStringLiteral("Re&dondear los Precios Automaticamente"), p2);
  chRedondearAuto->setObjectName(QStringLiteral("chRedondearAuto"));
  chAplicaRedonPrecImp =
      new QCheckBox(QStringLiteral("Aplicar redondeo al precio con impuesto incluido \r\n(precio + impuesto)"), p2);
  chAplicaRedonPrecImp->setObjectName(QStringLiteral("chAplicaRedonPrecImp"));
  // Rounding the price with tax is a variant of the automatic rounding, so the option opens only
  // while that one is ticked.
  chAplicaRedonPrecImp->setEnabled(false);

  auto *g = new QGridLayout(p2);
  // A caption and its box to its right.
  const auto par = [g, p2](const QString &rotulo, QWidget *caja, int fila, int columna) {
    auto *l = new QLabel(rotulo, p2);
    g->addWidget(l, fila, columna);
    g->addWidget(caja, fila, columna + 1);
    return l;
  };
  g->addWidget(new QLabel(QStringLiteral("Moneda"), p2), 0, 0);
  g->addWidget(cbMonedas, 0, 1, 1, 2);
  par(QStringLiteral("Costo Actual"), ECostoActual, 1, 0);
  par(QStringLiteral("Costo Promedio"), ECostoPromedio, 1, 2);
  par(QStringLiteral("Ultimo costo"), ECostoAnterior, 2, 0);
  par(QStringLiteral("Impuesto ( % )"), EImpuesto, 2, 2);
  const QStringList columnas{QStringLiteral("Precio"), QStringLiteral("Utilidad (%)"), QStringLiteral("Precio + Impuesto")};
  for (int c = 0; c < columnas.size(); ++c) g->addWidget(new QLabel(columnas[c], p2), 3, 1 + c);
  for (int n = 0; n < 4; ++n) {
    g->addWidget(new QLabel(QString::fromUtf8(kNivelesPrecio[n].rotulo), p2), 4 + n, 0);
    g->addWidget(EPrecio[n], 4 + n, 1);
    g->addWidget(EUtilidad[n], 4 + n, 2);
    g->addWidget(EConImpuesto[n], 4 + n, 3);
  }
  // This caption and the one for the maximum are kept in members because AdaptarAServicios renames
  // the first and hides the second.
  lbCantidad = par(QStringLiteral("Cantidad Actual"), ECantidad, 8, 0);
  g->addWidget(EUnidadesDetalladas, 8, 2);
  par(QString::fromUtf8("Mínima"), EMinima, 9, 0);
  lbMaxima = par(QString::fromUtf8("Máxima"), EMaxima, 9, 2);
  g->addWidget(chRedondearAuto, 10, 0, 1, 4);
  g->addWidget(chAplicaRedonPrecImp, 11, 0, 1, 4);
  return p2;
}

QWidget *TInventarioForm::CrearPaginaDetallado() {
  auto *p3 = new QWidget;
  EUndDetallado = ListaUnidades(p3, QStringLiteral("EUndDetallado"));
  ECantDetallado = Caja(p3, QStringLiteral("ECantDetallado"));
  ECantDetallado->SetDisplayFormat(QStringLiteral("0.00;-0.00"));
  EPrecioDetallado = Caja(p3, QStringLiteral("EPrecioDetallado"));
  EUtiPreDet = Caja(p3, QStringLiteral("EUtiPreDet"), true);
  EPreDetConImp = Caja(p3, QStringLiteral("EPreDetConImp"));
  ECostoActualDetal = Caja(p3, QStringLiteral("ECostoActualDetal"));
  // The cost of one retail unit is worked out by the object's CostoDetallado, so the box only
  // shows it and is skipped by the keyboard.
  ECostoActualDetal->setReadOnly(true);
  ECostoActualDetal->setFocusPolicy(Qt::NoFocus);
  chVenderDetallado = new QCheckBox(QStringLiteral("Haga clic para utilizar esta forma de venta por defecto."), p3);

  auto *g = new QGridLayout(p3);
  // The three steps, each a caption over its box.
  const QList<QPair<QString, QWidget *>> pasos{
      {QStringLiteral("1. Indique la unidad utilizada para vender de forma Detallada"), EUndDetallado},
      {QStringLiteral("2. Indique cuantas UNIDADES DETALLADAS tiene un EMPAQUE"), ECantDetallado},
      {QStringLiteral("3. Indique Precio de Venta por cada Unidad Detallada"), nullptr}};
  // Step i takes two rows, its caption on 2 * i and its box on 2 * i + 1. The third has no single
  // box: its row, 2 * 2 + 1 = 5, is filled below by the small grid of cost, price, profit and
  // price with tax.
  for (int i = 0; i < pasos.size(); ++i) {
    g->addWidget(new QLabel(pasos[i].first, p3), 2 * i, 0, 1, 2);
    if (pasos[i].second) g->addWidget(pasos[i].second, 2 * i + 1, 1);
  }
  auto *precios = new QGridLayout;
  const QList<QPair<QString, TCustomNumEdit *>> columnas{{QStringLiteral("Costo"), ECostoActualDetal},
                                                         {QStringLiteral("Precio"), EPrecioDetallado},
                                                         {QStringLiteral("Utilidad (%)"), EUtiPreDet},
                                                         {QStringLiteral("Precio + Impuesto"), EPreDetConImp}};
  for (int c = 0; c < columnas.size(); ++c) precios->addWidget(new QLabel(columnas[c].first, p3), 0, c);
  for (int c = 0; c < columnas.size(); ++c) precios->addWidget(columnas[c].second, 1, c);
  g->addLayout(precios, 5, 0, 1, 2);
  g->addWidget(chVenderDetallado, 6, 0, 1, 2);
  // The empty row 7 takes up the spare height, so the steps stay together at the top of the page.
  g->setRowStretch(7, 1);
  return p3;
}

// Each box is hidden together with its caption, or the caption would stand alone. The hidden boxes
// still exist and go on being filled and read like the others.
void TInventarioForm::AdaptarAServicios() {
  lbCantidad->setText(QStringLiteral("Cantidad Facturada"));
  lbUnidad->setText(QStringLiteral("Unidades de Venta ( Dia, Hora, Trabajo Realizado, etc"));
  EMARCA->hide();
  lbMarca->hide();
  EMaxima->hide();
  lbMaxima->hide();
}

// Relies on the base form's layout: a vertical box whose first item is the row of the code and
// whose last one is the button row. Each cast is tested, so with another arrangement the widgets
// are simply not placed in a row.
void TInventarioForm::ColocarEnFilas() {
  // The photo's thumbnail beside the code, the import and "Avanzar" in the button row.
  if (auto *raiz = qobject_cast<QVBoxLayout *>(layout())) {
    if (auto *fila = qobject_cast<QHBoxLayout *>(raiz->itemAt(0)->layout())) fila->addWidget(FotoPrdIcon);
    if (auto *botones = qobject_cast<QHBoxLayout *>(raiz->itemAt(raiz->count() - 1)->layout())) {
      botones->insertWidget(0, ImportarBtn);
      botones->insertWidget(1, AvanzarBtn);
    }
  }
  // These two buttons were created by this form, so it installs the filter itself; the function
  // keys then work while one of them has the focus.
  for (QWidget *w : {static_cast<QWidget *>(AvanzarBtn), static_cast<QWidget *>(ImportarBtn)}) w->installEventFilter(this);
}

void TInventarioForm::ConectarDatosGenerales() {
  // Drops the connections the button already has to this form, so that a click goes only through
  // Buscar, which loads the lists first. It must stay ahead of the connect that follows.
  BrowseBtn->disconnect(this);
  connect(BrowseBtn, &QToolButton::clicked, this, [this] { Buscar(); });
  connect(AvanzarBtn, &QPushButton::clicked, this, &TInventarioForm::AvanzarBtnClick);
  connect(ImportarBtn, &QPushButton::clicked, this, &TInventarioForm::ImportarBtnClick);
  connect(IncFotoBtn, &QPushButton::clicked, this, &TInventarioForm::IncFotoBtnClick);
  connect(ElimFotoBtn, &QPushButton::clicked, this, &TInventarioForm::ElimFotoBtnClick);
  connect(SerialesBtn, &QPushButton::clicked, this, &TInventarioForm::SerialesBtnClick);
  connect(CompuestoBtn, &QPushButton::clicked, this, &TInventarioForm::CompuestoBtnClick);
  // Turning a page is what enables registering again after DespuesDeCargarCodigo has switched it
  // off for a new code. The right consulted depends on whether the record exists already or is
  // being added.
  connect(Carpeta, &QTabWidget::currentChanged, this, [this](int) {
    if (!Obj()) return;
    RegistrarBtn->setEnabled(Obj()->Modificar() ? Obj()->PuedeModificar() : Obj()->PuedeAgregar());
  });
  connect(EDESCRIPCION, &QLineEdit::editingFinished, this, [this] {
    if (!Obj()) return;
    Obj()->Descripcion = EDESCRIPCION->text();
    setWindowTitle(PalabraTitulo() + QStringLiteral(" - ") + Obj()->Descripcion +
                   QStringLiteral(" - [ Ultimo Código -> ") + Obj()->UltimoID() + QStringLiteral(" ]"));
  });
  // Leaving a box, choosing in a list or clicking a mark stores it.
  const QList<QPair<QLineEdit *, QString TMntInv::*>> textos{{EMARCA, &TMntInv::Marca}, {ERef, &TMntInv::Referencia}};
  for (const auto &[caja, campo] : textos)
    connect(caja, &QLineEdit::editingFinished, this, [this, caja, campo] { if (Obj()) Obj()->*campo = caja->text(); });
  // currentTextChanged also fires when the program changes the text. Showing a product therefore
  // writes the unit back: an empty one, shown as UND, becomes UND in the object when the text of
  // the box changes.
  const QList<QPair<QComboBox *, QString TMntInv::*>> unidades{{EUnidad, &TMntInv::Unidad},
                                                              {EUndDetallado, &TMntInv::UnidadDetallado}};
  for (const auto &[lista, campo] : unidades)
    connect(lista, &QComboBox::currentTextChanged, this, [this, campo](const QString &t) { if (Obj()) Obj()->*campo = t; });
  // These lists use activated, which Qt emits for a choice by the user and not for
  // setCurrentIndex. Selecting the row of a loaded product thus does not run the setters.
  const QList<QPair<QComboBox *, void (TMntInv::*)(const QString &)>> tablas{
      {cbCategoria, &TMntInv::SetCategoria},
      {cbProveedorP, &TMntInv::SetProveedor},
      {cbProveedorS, &TMntInv::SetProveedorSecundario},
      {cbMonedas, &TMntInv::SetMoneda}};
  for (const auto &[lista, setter] : tablas)
    connect(lista, &QComboBox::activated, this, [this, lista, setter] { if (Obj()) (Obj()->*setter)(Codigo(lista)); });
  const QList<QPair<QCheckBox *, bool TMntInv::*>> marcas{{chDescripcionEditable, &TMntInv::CambiarDescripcion},
                                                          {chVenderDetallado, &TMntInv::VenderAlDetal}};
  for (const auto &[marca, campo] : marcas)
    connect(marca, &QCheckBox::clicked, this, [this, campo](bool v) { if (Obj()) Obj()->*campo = v; });
  connect(cbFraccionado, &QCheckBox::clicked, this, [this](bool v) {
    if (!Obj()) return;
    // A composite cannot be sold in fractions, so the tick just made is taken back and false is
    // stored.
    if (Obj()->EsCompuesto()) v = false;
    cbFraccionado->setChecked(v);
    Obj()->Fraccionado = v;
  });
  connect(cbExento, &QCheckBox::clicked, this, [this](bool v) {
    if (!Obj()) return;
    Obj()->Exento = v;
    // An exempt product has its tax set to zero, and the prices are shown again because those with
    // tax depend on it. Clearing the mark does not bring the former rate back; it has to be typed.
    if (v) Obj()->AsignarImpuesto(0);
    MostrarPrecios();
  });
  connect(cbSeriales, &QCheckBox::clicked, this, [this](bool v) {
    if (!Obj()) return;
    Obj()->AsignarSerial(v);
    // The box is set from the object and not from the click, since AsignarSerial decides what
    // Serial ends up as.
    cbSeriales->setChecked(Obj()->Serial);
    if (Obj()->Serial) {
      // Serials and fractions exclude each other: a product with serials loses the fraction mark,
      // and the box stays locked until the serials are given up.
      cbFraccionado->setChecked(false);
      cbFraccionado->setEnabled(false);
      Obj()->Fraccionado = false;
    } else {
      cbFraccionado->setEnabled(true);
    }
    SerialesBtn->setChecked(Obj()->Serial);
  });
}

void TInventarioForm::ConectarPrecios() {
  connect(chRedondearAuto, &QCheckBox::clicked, this, [this] {
    chAplicaRedonPrecImp->setEnabled(chRedondearAuto->isChecked());
    // With no box given, SalidaNivel assigns nothing: it rounds the price already held, if
    // rounding is ticked, and shows the level. When the option is cleared the loop only shows the
    // figures again; it does not undo an earlier rounding.
    for (int n = TMntInv::nvMaximo; n <= TMntInv::nvEmpaque; ++n) SalidaNivel(n, nullptr);
    EPrecio[0]->setFocus();
  });
  connect(chAplicaRedonPrecImp, &QCheckBox::clicked, this, [this] {
    for (int n = TMntInv::nvMaximo; n <= TMntInv::nvEmpaque; ++n) SalidaNivel(n, nullptr);
    EPrecio[0]->setFocus();
  });
  connect(ECostoActual, &TCustomNumEdit::Salida, this, &TInventarioForm::ECostoActualExit);
  connect(ECostoPromedio, &TCustomNumEdit::Salida, this, [this] {
    if (Obj()) Aplicar(ECostoPromedio, [this] { Obj()->AsignarCostoPromedio(ECostoPromedio->ValorAlmacenado()); });
  });
  connect(ECostoAnterior, &TCustomNumEdit::Salida, this, [this] {
    if (Obj()) Aplicar(ECostoAnterior, [this] { Obj()->AsignarCostoAnterior(ECostoAnterior->ValorAlmacenado()); });
  });
  connect(EImpuesto, &TCustomNumEdit::Salida, this, &TInventarioForm::EImpuestoExit);
  // Every level has three boxes: price, profit and price with tax. The package level takes them
  // from the retail page and the others from the arrays, so all five levels share the same two
  // handlers.
  for (int n = 0; n <= TMntInv::nvEmpaque; ++n) {
    const bool empaque = n == TMntInv::nvEmpaque;
    for (TCustomNumEdit *e : {empaque ? EPrecioDetallado : EPrecio[n], empaque ? EUtiPreDet : EUtilidad[n],
                              empaque ? EPreDetConImp : EConImpuesto[n]}) {
      // A price the object refuses (below the cost) keeps the box before it is left, whatever
      // the way out; only what it takes goes on to the rounding.
      e->ComprobarSalida = [this, n, e](double x) {
        // The setter runs here so that it can raise before the box is left. The mark stays set,
        // and SalidaNivel afterwards assigns the same value through Aplicar, which clears it.
        if (Obj() && e->property("Cambiado").toBool()) AsignarNivel(n, e, x);
      };
      connect(e, &TCustomNumEdit::Salida, this, [this, n, e] { SalidaNivel(n, e); });
    }
  }
  connect(ECantDetallado, &TCustomNumEdit::Salida, this, &TInventarioForm::ECantDetalladoExit);
  // The limits influence no other figure, so they are stored directly and need neither the mark
  // nor a setter that could refuse them.
  const QList<QPair<TCustomNumEdit *, double TMntInv::*>> limites{{EMinima, &TMntInv::CantidadMinima},
                                                                  {EMaxima, &TMntInv::CantidadMaxima}};
  for (const auto &[caja, campo] : limites)
    connect(caja, &TCustomNumEdit::Salida, this, [this, caja, campo] { if (Obj()) Obj()->*campo = caja->ValorAlmacenado(); });
  // The filter lets TeclaPropia see the keys before these boxes do.
  for (TCustomNumEdit *e : {ECantidad, EUnidadesDetalladas}) e->installEventFilter(this);
}

QString TInventarioForm::TextoNombre() const { return EDESCRIPCION->text(); }

// ---- lists and lookups ------------------------------------------------------------------------

bool TInventarioForm::CargarListas() {
  if (!Obj()) return false;
  // The flag is set only once all four lists are full. After a failure half way, the next call
  // gives the object its callbacks again and reads every list from the start.
  if (listas_) return true;
  // The object asks its questions and opens its windows through these callbacks, so its own code
  // stays free of forms. They are assigned before the tables are read, and are in place even if
  // that fails.
  Obj()->CapturarSeriales = [](TDatosSeriales &d) { return TInterfazItemVentanas().CapturarSeriales(d); };
  Obj()->Avisar = [](const ETarsel &aviso) { MostrarExcepcion(aviso); };
  Obj()->ConfirmarActualizarCompuestos = [] {
    return Confirmar(QStringLiteral(
               "Este producto es parte de otro producto compuesto el cual ha cambiado uno de sus precios. "
               "¿Desea actualizar automaticamente el precio global de estos productos compuestos?")) ==
           plat::Button::Yes;
  };
  Obj()->EditarCompuestos = [](TMntInv &o) {
    return TCompuestosForm::EditarPartes(o.Id(), o.Descripcion, o.Moneda, o.DetallarPartes, o.MostrarPrecioPartes);
  };
  Obj()->EjecutarBusqueda = [this](const TBusquedaMaestro &, QString &clave) { return Buscar(clave); };
  // Read until they are all read: lists a stopped server left empty are read again at the next
  // use once it is back, and the action that needed them stops, told once.
  const QString carpeta = Obj()->Entorno.carpetaDatos;
  try {
    Llenar(cbCategoria, carpeta, QStringLiteral("TBCATEGO"));
    Llenar(cbProveedorP, carpeta, QStringLiteral("TBPROVEE"));
    Llenar(cbProveedorS, carpeta, QStringLiteral("TBPROVEE"));
    Llenar(cbMonedas, carpeta, QStringLiteral("TBMONEDA"));
  } catch (const std::exception &e) {
    // The failure is reported here, so callers that get false only have to stop.
    MostrarFalla(e);
    return false;
  }
  listas_ = true;
  return true;
}

bool TInventarioForm::Buscar(QString &clave) {
  if (!Obj()) return false;
  // Products are searched without a filter and services only among the rows whose Tipo is S. The
  // chosen code comes back in clave, and the result says whether there was one.
  return BuscarProducto(Obj()->Tabla(), TipoProducto ? QString() : QStringLiteral("[Tipo]='S'"), clave);
}

void TInventarioForm::Buscar() {
  // CargarListas goes first because it also gives the object the EjecutarBusqueda callback. If the
  // tables cannot be read, the user has been told and the lookup is not opened.
  if (CargarListas()) BrowseBtnClick();
}

void TInventarioForm::BuscarDesde(QWidget *) { Buscar(); }

// ---- showing ----------------------------------------------------------------------------------

void TInventarioForm::MostrarNivel(int n) {
  TMntInv *o = Obj();
  TCustomNumEdit *p = n == TMntInv::nvEmpaque ? EPrecioDetallado : EPrecio[n];
  TCustomNumEdit *u = n == TMntInv::nvEmpaque ? EUtiPreDet : EUtilidad[n];
  TCustomNumEdit *t = n == TMntInv::nvEmpaque ? EPreDetConImp : EConImpuesto[n];
  p->SetValue(o->Precio[n]);
  u->SetValue(o->Utilidad[n]);
  t->SetValue(o->PrecioImpuesto[n]);
  // The boxes now show the object's own figures, so the marks are cleared. Otherwise passing
  // through a box without typing would assign its value again.
  for (TCustomNumEdit *e : {p, u, t}) e->setProperty("Cambiado", false);
}

// Shows the figures that hang on one another: a new cost, tax or package size may move the retail
// cost and the prices of every level, so callers redraw them all. It needs an object, which the
// callers have already checked.
void TInventarioForm::MostrarPrecios() {
  TMntInv *o = Obj();
  ECostoActual->SetValue(o->CostoActual);
  ECostoPromedio->SetValue(o->CostoPromedio);
  ECostoAnterior->SetValue(o->CostoAnterior);
  EImpuesto->SetValue(o->Impuesto);
  ECostoActualDetal->SetValue(o->CostoDetallado());
  ECantDetallado->SetValue(o->CantidadDetallado);
  for (int n = 0; n <= TMntInv::nvEmpaque; ++n) MostrarNivel(n);
}

void TInventarioForm::MostrarCantidades() {
  ECantidad->SetValue(Obj()->Cantidad);
  EUnidadesDetalladas->SetValue(Obj()->Unidades);
}

// Brings the controls into line with the product being composite or not. The costs and currency of
// a composite come from its parts, so those boxes are locked, along with fractions, serials and
// the retail page. Back in the simple state, fractions open again only if the product has no
// serials.
void TInventarioForm::EstadoCompuesto(bool compuesto) {
  CompuestoBtn->setChecked(compuesto);
  cbMonedas->setEnabled(!compuesto);
  ECostoActual->setReadOnly(compuesto);
  ECostoAnterior->setReadOnly(compuesto);
  if (compuesto) {
    cbFraccionado->setChecked(false);
    cbFraccionado->setEnabled(false);
  } else {
    cbFraccionado->setEnabled(!Obj()->Serial);
    // Made read-only by the parts editor for the composite shown before.
    ECostoPromedio->setReadOnly(false);
  }
  // Services have no serials, so for them the button stays off even when they are not composite.
  SerialesBtn->setEnabled(!compuesto && TipoProducto);
  Carpeta->setTabEnabled(2, !compuesto);
}

void TInventarioForm::MostrarCampos() {
  // The lists have to be filled before Seleccionar can find a code in them. If they cannot be
  // read, the remaining fields are still shown and the lists have nothing selected.
  CargarListas();
  TMntInv *o = Obj();
  EID->setText(o->Id());
  EDESCRIPCION->setText(o->Descripcion);
  EMARCA->setText(o->Marca);
  ERef->setText(o->Referencia);
  EUnidad->setCurrentText(o->Unidad.isEmpty() ? QStringLiteral("UND") : o->Unidad);
  EUndDetallado->setCurrentText(o->UnidadDetallado);
  Seleccionar(cbCategoria, o->Categoria);
  Seleccionar(cbProveedorP, o->ProveedorPrincipal);
  Seleccionar(cbProveedorS, o->ProveedorSecundario);
  Seleccionar(cbMonedas, o->Moneda);
  chDescripcionEditable->setChecked(o->CambiarDescripcion);
  cbFraccionado->setChecked(o->Fraccionado);
  cbExento->setChecked(o->Exento);
  cbSeriales->setChecked(o->Serial);
  chVenderDetallado->setChecked(o->VenderAlDetal);
  EMinima->SetValue(o->CantidadMinima);
  EMaxima->SetValue(o->CantidadMaxima);
  MostrarPrecios();
  MostrarCantidades();
  // Comes after the check boxes have been filled, because it corrects the fraction mark for a
  // composite; the serial test below then has the last word on that mark.
  EstadoCompuesto(o->EsCompuesto());
  SerialesBtn->setChecked(o->Serial);
  if (o->Serial) {
    cbFraccionado->setChecked(false);
    cbFraccionado->setEnabled(false);
  }
  // A missing photo and one that cannot be decoded end alike: the notice is shown, and no picture
  // of the previous product remains.
  if (o->Foto.isEmpty() || !PonerFoto(o->Foto)) {
    FotoPrd->hide();
    FotoPrdIcon->hide();
    lbFotoNoDisp->show();
  }
  ImportarBtn->setEnabled(!o->Id().isEmpty());
}

// Takes over the descriptive fields once more, including one whose box has not been left yet and
// so has not stored its text. Costs, tax and prices are absent on purpose: they enter the object
// through their setters, which can refuse them.
void TInventarioForm::CopiarAlObjeto() {
  TMntInv *o = Obj();
  o->Descripcion = EDESCRIPCION->text();
  o->Marca = EMARCA->text();
  o->Referencia = ERef->text();
  o->Unidad = EUnidad->currentText();
  o->UnidadDetallado = EUndDetallado->currentText();
  o->SetCategoria(Codigo(cbCategoria));
  o->SetProveedor(Codigo(cbProveedorP));
  o->SetProveedorSecundario(Codigo(cbProveedorS));
  o->SetMoneda(Codigo(cbMonedas));
  o->CantidadMinima = EMinima->ValorAlmacenado();
  o->CantidadMaxima = EMaxima->ValorAlmacenado();
}

void TInventarioForm::HabilitarEdicion(bool activo) {
  for (QWidget *w : std::initializer_list<QWidget *>{
           EDESCRIPCION, EMARCA, EUnidad, EUndDetallado, chVenderDetallado, EImpuesto, ECostoActual,
           ECostoAnterior, ECantidad, EUnidadesDetalladas, EMinima, EMaxima, ECantDetallado, cbCategoria,
           cbProveedorP, cbProveedorS, cbMonedas, IncFotoBtn, ElimFotoBtn, EPrecioDetallado, EUtiPreDet,
           EPreDetConImp})
    w->setEnabled(activo);
  for (int n = 0; n < 4; ++n)
    for (QWidget *w : {EPrecio[n], EUtilidad[n], EConImpuesto[n]}) w->setEnabled(activo);
  // A composite takes its currency from its parts.
  if (activo && CompuestoBtn->isChecked()) cbMonedas->setEnabled(false);
}

// ---- figures ----------------------------------------------------------------------------------

bool TInventarioForm::Aplicar(TCustomNumEdit *caja, const std::function<void()> &setter) {
  try {
    // A setter refuses a value by raising ETarsel. Only that type is handled here; any other
    // exception travels on to the caller.
    setter();
    // Cleared only after the setter has succeeded, so a refused value stays marked and is tried
    // again the next time the box is left. Actions that belong to no box pass a null pointer and
    // use just the message and the result.
    if (caja) caja->setProperty("Cambiado", false);
    return true;
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    if (caja) caja->setFocus();
    return false;
  }
}

// The identity of the box tells which of the three figures was typed, and so which setter runs. A
// box that is neither the price nor the profit of the level is taken for the price with tax, so
// callers must pass a box of that same level.
void TInventarioForm::AsignarNivel(int n, TCustomNumEdit *caja, double x) {
  TMntInv *o = Obj();
  const bool empaque = n == TMntInv::nvEmpaque;
  if (caja == (empaque ? EPrecioDetallado : EPrecio[n])) o->AsignarPrecio(n, x);
  else if (caja == (empaque ? EUtiPreDet : EUtilidad[n])) o->AsignarUtilidad(n, x);
  else o->AsignarPrecioImpuesto(n, x);
}

// Serves two cases. With a box, it acts only if the user typed there: the value is assigned, and a
// refusal stops before the rounding. Without one, it goes straight to the rounding of the price
// the object holds. Both end by showing the level again, since one figure moves the other two.
void TInventarioForm::SalidaNivel(int n, TCustomNumEdit *caja) {
  TMntInv *o = Obj();
  if (!o) return;
  if (caja) {
    if (!caja->property("Cambiado").toBool()) return;
    const double x = caja->ValorAlmacenado();
    if (!Aplicar(caja, [&] { AsignarNivel(n, caja, x); })) return;
  }
  // The automatic rounding: to a multiple of 5 above the cost (with tax, when so asked). A level
  // without a price is left alone.
  if (chRedondearAuto->isChecked()) Aplicar(caja, [&] { o->RedondearNivel(n, chAplicaRedonPrecImp->isChecked()); });
  MostrarNivel(n);
}

void TInventarioForm::ECostoActualExit() {
  TMntInv *o = Obj();
  if (!o || !ECostoActual->property("Cambiado").toBool()) return;
  const double x = ECostoActual->ValorAlmacenado();
  // The result is not needed: if the cost is refused, MostrarPrecios puts the object's current
  // cost back in the box.
  Aplicar(ECostoActual, [&] { o->CambiarCostoActual(x); });
  MostrarPrecios();
  // The levels are visited after the new cost is in place, because the rounding takes the cost
  // into account.
  for (int n = TMntInv::nvMaximo; n <= TMntInv::nvEmpaque; ++n) SalidaNivel(n, nullptr);
}

void TInventarioForm::EImpuestoExit() {
  if (!Obj()) return;
  // Unlike the cost, the tax is assigned whenever the box is left, whether or not it was typed
  // into.
  Aplicar(EImpuesto, [this] { Obj()->AsignarImpuesto(EImpuesto->ValorAlmacenado()); });
  MostrarPrecios();
}

void TInventarioForm::ECantDetalladoExit() {
  TMntInv *o = Obj();
  if (!o || !ECantDetallado->property("Cambiado").toBool()) return;
  const double x = ECantDetallado->ValorAlmacenado();
  // The question is asked only when a size already in use is replaced by another. Going from 0 to
  // 12, or leaving 12 as it was, asks nothing; going from 12 to 24 does.
  const bool confirmar = o->CantidadDetallado != 0 && x != o->CantidadDetallado;
  if (!confirmar ||
      Confirmar(QString::fromUtf8("Cuidado!!!. Al cambiar la unidad detallada, el sistema quedará obligado a "
                                  "calcular las ventas detalladas anteriores con la nueva cantidad que usted está "
                                  "colocando en estos momentos. ¿Desea cambiar ésta unidad de venta detallada?")) ==
          plat::Button::Yes) {
    Aplicar(ECantDetallado, [&] { o->CambiarCantidadDetallado(x); });
  }
  // Cleared here for the case where the user says no, when Aplicar has not run. MostrarPrecios
  // then brings the former size back into the box.
  ECantDetallado->setProperty("Cambiado", false);
  MostrarPrecios();
}

// ---- stock, serials, composites -------------------------------------------------------------------

void TInventarioForm::AbrirDepositos() {
  TMntInv *o = Obj();
  // Only products are kept in warehouses, and the product must have a code before its stock can be
  // entered.
  if (!o || !TipoProducto || o->Id().isEmpty()) return;
  TFDeposito d(this);
  d.Producto = o;
  // The opening stock is typed only for a new product. For an existing one the dialog is locked
  // and compares the sums with the two totals set below.
  d.SoloLectura = o->Modificar();
  d.CantidadEsperada = o->Cantidad;
  // Without a package size there are no retail units, so zero is expected instead of whatever the
  // object holds.
  d.UnidadesEsperadas = o->CantidadDetallado > 0 ? o->Unidades : 0;
  d.CantidadDetallado = o->CantidadDetallado > 0 ? o->CantidadDetallado : 0;
  d.Existencias = o->Depositos;
  d.MostrarExistencias();
  d.exec();
  // The answer of the dialog is not consulted: leaving with Esc hands over the figures too. The
  // stock boxes are filled afterwards, from the totals the object then holds.
  o->AsignarDepositos(d.Existencias);
  MostrarCantidades();
  // Serials captured inside the dialog make the product a serialised one, and the check boxes
  // below follow.
  if (!o->SerialesIniciales.isEmpty()) o->AsignarSerial(true);
  if (o->Serial) {
    cbSeriales->setChecked(true);
    cbFraccionado->setChecked(false);
    cbFraccionado->setEnabled(false);
  }
}

void TInventarioForm::SerialesBtnClick() {
  TMntInv *o = Obj();
  if (!o || !SerialesBtn->isEnabled() || o->EsCompuesto()) {
    // The click has already flipped the button, so a refused action has to set it back to what the
    // product is.
    if (o) SerialesBtn->setChecked(o->Serial);
    return;
  }
  // The stock is passed in retail units, the measure in which serials are counted. A null box is
  // given because there is no field to return to if the object refuses.
  Aplicar(nullptr, [o] { o->CapturarSerialesIniciales(o->ExistenciaEnUnidades()); });
  SerialesBtn->setChecked(o->Serial);
  cbSeriales->setChecked(o->Serial);
  if (o->Serial) {
    cbFraccionado->setChecked(false);
    cbFraccionado->setEnabled(false);
  }
  // The stock of a new product is still being set up, so its boxes are read again after the
  // capture.
  if (!o->Modificar()) MostrarCantidades();
}

void TInventarioForm::CompuestoBtnClick() {
  TMntInv *o = Obj();
  // While the cursor is in the code box the user may be changing to another product, so the key
  // and the button do nothing there.
  if (!o || EID->hasFocus() || o->Id().isEmpty()) return;
  const bool antes = o->EsCompuesto();
  // Undoes the flip made by the click. The button changes for good only when EstadoCompuesto runs,
  // after the parts have been accepted.
  CompuestoBtn->setChecked(antes);
  if (!Aplicar(nullptr, [o] { o->VerificarPuedeSerCompuesto(); })) return;
  // A parts editor that returns false ends the action here, with costs, prices and locks as they
  // were.
  if (!o->EditarCompuestos || !o->EditarCompuestos(*o)) return;
  if (o->EsCompuesto()) {
    Seleccionar(cbMonedas, o->Moneda);
    // The costs of the parts are taken first and shown, and only then are the levels rounded
    // against them. The boxes are locked at the end.
    Aplicar(nullptr, [o] { o->TomarCostosDePartes(); });
    MostrarPrecios();
    for (int n = TMntInv::nvMaximo; n <= TMntInv::nvEmpaque; ++n) SalidaNivel(n, nullptr);
    EstadoCompuesto(true);
    // EstadoCompuesto does not lock the average cost for a composite, so it is done here; it does
    // release it when a simple product is shown.
    ECostoPromedio->setReadOnly(true);
  } else {
    EstadoCompuesto(false);
    ECostoPromedio->setReadOnly(false);
  }
}

// ---- the code box and registering -------------------------------------------------------------------

void TInventarioForm::EIdEnter() {
  // Going back to the code box starts again from the first page. Import is switched off because
  // the code may be about to change.
  Carpeta->setCurrentIndex(0);
  ImportarBtn->setEnabled(false);
  TFormaMantenimiento::EIdEnter();
}

void TInventarioForm::DespuesDeCargarCodigo() {
  // A new code is registered once the user has moved on to the next page.
  if (!Obj()->Modificar()) RegistrarBtn->setEnabled(false);
  // From here on there is a code to copy onto, so import is possible for new and existing products
  // alike.
  ImportarBtn->setEnabled(true);
}

bool TInventarioForm::RegistrarBtnClick() {
  // Read before the base class runs, so that it tells the state before the attempt. If registering
  // fails with the code already settled, the user is taken to the description; with a pending code
  // the focus is left alone.
  const bool pendiente = CodigoPendiente();
  const bool ok = TFormaMantenimiento::RegistrarBtnClick();
  if (!ok && !pendiente) {
    Carpeta->setCurrentIndex(0);
    EDESCRIPCION->setFocus();
  }
  return ok;
}

QString TInventarioForm::TituloVentana() const {
  return PalabraTitulo() + QStringLiteral(" - ") + TextoNombre() + QStringLiteral(" - Ultimo Código Ingresado -> ") +
         Objeto()->UltimoID();
}

// ---- photo ------------------------------------------------------------------------------------------

bool TInventarioForm::PonerFoto(const QByteArray &datos) {
  // The kind is taken from the bytes themselves and not from a file name, so a wrong extension
  // does no harm. Every way out with false comes before the labels are touched, and the caller
  // decides what to show instead.
  const QString clase = TMntInv::ClaseFoto(datos);
  if (!kFotosConocidas.contains(clase)) return false;
  QBuffer b;
  b.setData(datos);
  b.open(QIODevice::ReadOnly);
  QImageReader lector(&b);
  const QImage img = lector.read();
  if (img.isNull()) return false;
  const QPixmap px = QPixmap::fromImage(img);
  // Shrunk to the frame with its own proportions, never stretched.
  FotoPrd->setPixmap(px.scaled(FotoPrd->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  FotoPrdIcon->setPixmap(px.scaled(FotoPrdIcon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  FotoPrd->show();
  FotoPrdIcon->show();
  lbFotoNoDisp->hide();
  return true;
}

void TInventarioForm::IncFotoBtnClick() {
  // F2 calls this method without going through the button, so the enabled state has to be tested
  // here. A photo also needs a code to belong to.
  if (!Obj() || !IncFotoBtn->isEnabled() || EID->text().isEmpty()) return;
  const QString archivo = QFileDialog::getOpenFileName(
      this, QString(), QString(),
      QStringLiteral("Todas las imágenes (*.jpg *.jpeg *.gif *.bmp *.ico *.emf *.wmf);;JPEG (*.jpg *.jpeg);;"
                     "GIF (*.gif);;Bitmaps (*.bmp);;Iconos (*.ico);;Metarchivos (*.emf *.wmf)"));
  if (archivo.isEmpty()) return;
  // The size is known before a byte is read: a huge file never reaches the memory.
  if (!Aplicar(nullptr, [&] { TMntInv::VerificarTamanoFoto(QFileInfo(archivo).size()); })) return;
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly)) {
    MostrarError(f.errorString());
    return;
  }
  // Reads at most one byte more than the limit. If the file has grown since it was measured, that
  // extra byte makes the second check refuse it, and the rest is never loaded.
  const QByteArray datos = f.read(TMntInv::kTamanoMaximoFoto + 1);
  if (!Aplicar(nullptr, [&] { TMntInv::VerificarTamanoFoto(datos.size()); })) return;
  // The picture is decoded and shown before it is stored, so a file that cannot be displayed
  // leaves the object's photo unchanged.
  if (!PonerFoto(datos)) {
    MostrarError(QStringLiteral("Formato de imagen no soportado"));
    return;
  }
  // The object keeps the bytes of the file as they were read; only the copies in the two labels
  // are shrunk.
  Obj()->Foto = datos;
  Obj()->TipoFoto = TMntInv::ClaseFoto(datos);
}

void TInventarioForm::ElimFotoBtnClick() {
  if (!Obj() || !ElimFotoBtn->isEnabled()) return;
  // The kind is cleared with the photo, as the two describe one picture.
  Obj()->Foto.clear();
  Obj()->TipoFoto.clear();
  FotoPrd->hide();
  FotoPrdIcon->hide();
  lbFotoNoDisp->show();
}

// ---- import -----------------------------------------------------------------------------------------

bool TInventarioForm::ImportarDesde(const QString &codigo) {
  TMntInv *o = Obj();
  if (!o) return false;
  // Importing overwrites the current record, so the user is asked when an existing product takes
  // data from another code. A new product, or one importing from itself, is not asked. No is the
  // default, and declining returns true: nothing went wrong, so ImportarUltimo must not report a
  // missing code.
  if (codigo != o->Id() && o->Modificar() &&
      Confirmar(QString::fromUtf8("IMPORTANTE: Cuando usted IMPORTA información desde otro registro esta "
                                  "información es copiada sobre el actual. ¿ Desea continuar ? "),
                plat::Button::No) !=
          plat::Button::Yes)
    return true;
  bool ok = false;
  // Override cursors are stacked in Qt, so each way out must restore exactly once. The handlers do
  // it before their message, which would otherwise appear under the wait cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    ok = o->ImportarDesde(codigo);
  } catch (const ETarsel &e) {
    QApplication::restoreOverrideCursor();
    MostrarExcepcion(e);
    return false;
  } catch (const std::exception &e) {
    QApplication::restoreOverrideCursor();
    MostrarFalla(e);
    return false;
  }
  QApplication::restoreOverrideCursor();
  // False without an exception means that there was no such record to copy; the caller decides
  // whether to say so.
  if (!ok) return false;
  // The providers are the rows the two lists show.
  if (cbProveedorP->currentIndex() >= 0) o->SetProveedor(Codigo(cbProveedorP));
  // Both providers go back from the lists to the object before the form is redrawn from it, so a
  // selection made earlier survives the import. A list with nothing selected leaves the imported
  // provider in place.
  if (cbProveedorS->currentIndex() >= 0) o->SetProveedorSecundario(Codigo(cbProveedorS));
  MostrarDatos();
  Carpeta->setCurrentIndex(0);
  ERef->setFocus();
  return true;
}

void TInventarioForm::ImportarBtnClick() {
  if (!Obj() || EID->text().isEmpty() || !CargarListas()) return;
  QString codigo;
  // Cancelling the lookup leaves the product untouched.
  if (Buscar(codigo)) ImportarDesde(codigo);
}

void TInventarioForm::ImportarUltimo() {
  if (!Obj() || EID->text().isEmpty()) return;
  // Takes the last code without opening the lookup, for entering a run of similar products one
  // after another.
  const QString ultimo = Obj()->UltimoID();
  if (!ImportarDesde(ultimo))
    MostrarError(QString::fromUtf8("Disculpe, el último código ( ") + ultimo +
                 QString::fromUtf8(" ) ya no existe en la ficha de datos."));
}

// ---- pages and keys --------------------------------------------------------------------------------

void TInventarioForm::AvanzarBtnClick() {
  const int pagina = Carpeta->currentIndex();
  // Steps from the general page to prices and on to the retail page, then back to the first one.
  // For a composite page 2 is locked, so the step after prices goes to the register button
  // instead. From the statistics page it returns to the start.
  if (pagina == 0) {
    Carpeta->setCurrentIndex(1);
    // The currency of a composite is locked, and a disabled list cannot take the focus, so the
    // cost box gets it.
    if (cbMonedas->isEnabled()) cbMonedas->setFocus();
    else ECostoActual->setFocus();
  } else if (pagina == 1) {
    if (Carpeta->isTabEnabled(2)) {
      Carpeta->setCurrentIndex(2);
      EUndDetallado->setFocus();
    } else {
      RegistrarBtn->setEnabled(true);
      RegistrarBtn->setFocus();
    }
  } else {
    Carpeta->setCurrentIndex(0);
    EDESCRIPCION->setFocus();
  }
}

// Returns true when the key has been dealt with and must go no further, and false to let the base
// form and the box have it.
bool TInventarioForm::TeclaPropia(QObject *destino, QKeyEvent *e) {
  QObject *foco = destino;
  if ((foco == ECantidad || foco == EUnidadesDetalladas) && TipoProducto) {
    // The stock is typed per warehouse; the boxes only show it.
    if (e->key() == Qt::Key_Space) {
      AbrirDepositos();
      return true;
    }
    // Swallows whatever would type or edit in the stock boxes, including Ctrl combinations. Enter,
    // Esc and Tab also carry text but are let through for moving about. Function keys and arrows
    // have no text, so they fall out of this test and reach the switch below.
    if (e->key() == Qt::Key_Delete || (e->modifiers() & Qt::ControlModifier) || !e->text().isEmpty()) {
      if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter && e->key() != Qt::Key_Escape &&
          e->key() != Qt::Key_Tab)
        return true;
    }
  }
  // The keys below act on a product, so they are left to the base form until there is a code.
  if (EID->text().isEmpty()) return false;
  switch (e->key()) {
    case Qt::Key_F2: IncFotoBtnClick(); return true;
    case Qt::Key_F3: ElimFotoBtnClick(); return true;
    case Qt::Key_F5: CompuestoBtnClick(); return true;
    case Qt::Key_F7: SerialesBtnClick(); return true;
    case Qt::Key_F8: ImportarUltimo(); return true;
    case Qt::Key_F11: ImportarBtnClick(); return true;
    case Qt::Key_F6:
      Carpeta->setCurrentIndex(0);
      if (EliminarBtn->isEnabled()) EliminarBtn->setFocus();
      return false;  // the framework then deletes
    case Qt::Key_F9:
      // Turns to the prices page before the key goes on to the base class, but only when
      // registering is allowed; otherwise the user stays on the current page.
      if (RegistrarBtn->isEnabled()) Carpeta->setCurrentIndex(1);
      return false;
    default: return false;
  }
}

bool TInventarioForm::eventFilter(QObject *o, QEvent *e) {
  // The type is tested before the cast, because a filter can be given objects that are not
  // widgets. isAncestorOf is true only inside the same window, so keys typed in a dialog opened
  // from this form do not trigger its shortcuts.
  if (e->type() == QEvent::KeyPress && o->isWidgetType() && isAncestorOf(static_cast<QWidget *>(o)) &&
      TeclaPropia(o, static_cast<QKeyEvent *>(e)))
    return true;
  return TFormaMantenimiento::eventFilter(o, e);
}

// ---- menu -------------------------------------------------------------------------------------------

void RegistrarProductos() {
  TComandoMenu p;
  p.crear = [](QWidget *principal) -> QObject * { return new TMntInv(principal); };
  // The object received here is expected to be the one made by crear, which is what makes the cast
  // to TMantenimiento valid. The form is created by a callback, so MostrarMantenimiento chooses
  // when to build it.
  p.ejecutar = [](QObject *modulo) {
    return MostrarMantenimiento(static_cast<TMantenimiento *>(modulo),
                                []() -> TFormaMantenimiento * { return new TInventarioForm(true); });
  };
  AsignarComandoMenu(QStringLiteral("mnInvProdTer"), p);
  // Services reuse the same form class: their own object and the false passed to the constructor
  // make the difference.
  TComandoMenu s;
  s.crear = [](QWidget *principal) -> QObject * { return new TMntSrv(principal); };
  s.ejecutar = [](QObject *modulo) {
    return MostrarMantenimiento(static_cast<TMantenimiento *>(modulo),
                                []() -> TFormaMantenimiento * { return new TInventarioForm(false); });
  };
  AsignarComandoMenu(QStringLiteral("mnServicios"), s);
}
