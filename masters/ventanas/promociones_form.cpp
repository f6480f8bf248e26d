/*
 * Loads the promotion of a product by its code, recalculates its prices as the operator changes
 * them and registers the result. All the work happens on promocion_: EIDExit loads it, leaving the
 * discount or a price box changes it, MostrarPrecios repaints the window from it and
 * AceptarBtnClick registers it. Abrir must succeed before the window is shown, which the menu
 * command sets up at the end. An event filter on the whole application supplies the keys and
 * notices when the boxes lose the focus.
 */
#include "masters/ventanas/promociones_form.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/contexto.h"
#include "core/base/formato_numerico.h"
#include "core/base/menu_comandos.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/widgets/salida_caja.h"
#include "core/base/numeros.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/largo_caja.h"
#include "core/widgets/ventana_mdi.h"
#include "masters/utiles.h"
#include "masters/ventanas/busqueda_productos.h"

namespace {

// In the main window's area the frame is what closes (it asks the window first): closing only
// the window would leave its empty frame behind.
void CerrarConMarco(QWidget *ventana) {
  if (auto *marco = qobject_cast<QMdiSubWindow *>(ventana->parentWidget())) marco->close();
  else ventana->close();
}

// Numeric box shared by the discount and the two prices. The format affects only how the value is
// shown; limits, where needed, are added by the caller, as the discount does with 0 to 100.
TCustomNumEdit *Monto(QWidget *padre, const char *nombre, const QString &formato) {
  auto *e = new TRxCalcEdit(padre);
  e->setObjectName(QString::fromLatin1(nombre));
  e->SetDecimalPlaces(2);
  e->SetZeroEmpty(false);
  e->SetDisplayFormat(formato);
  e->SetValue(0);
  return e;
}

// Whole quantity from 0 to 999999. The spin box holds a double, but with no decimals only whole
// numbers can be entered.
QDoubleSpinBox *Giro(QWidget *padre, const char *nombre) {
  auto *s = new QDoubleSpinBox(padre);
  s->setObjectName(QString::fromLatin1(nombre));
  s->setDecimals(0);
  s->setRange(0, 999999);
  return s;
}
}  // namespace

TPromocionDeProductosForm::TPromocionDeProductosForm(QWidget *parent)
    : QWidget(parent), promocion_(Contexto().RutaDatos) {
  setObjectName(QStringLiteral("TPromocionDeProductosForm"));
  setWindowTitle(QStringLiteral("Promociones de Productos"));
  // Closing the window frees it, so nobody may keep a pointer to it after that.
  setAttribute(Qt::WA_DeleteOnClose);
  auto *v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("Describa aqui las promociones de cualquier producto"), this));
  auto *f = new QFormLayout;
  EID = new QLineEdit(this);
  EID->setObjectName(QStringLiteral("EID"));
  LimitarCaracteres(EID, 15);
  auto *boton = new QPushButton(QStringLiteral("..."), this);
  // Without focus of its own, the search button does not take it from the code box, so clicking it
  // does not run EIDExit on a half-typed code.
  boton->setFocusPolicy(Qt::NoFocus);
  boton->setMaximumWidth(28);
  auto *h = new QHBoxLayout;
  h->addWidget(EID);
  h->addWidget(boton);
  h->addStretch();
  f->addRow(U("Código Producto"), h);
  EPorcDescuento = Monto(this, "EPorcDescuento", QStringLiteral(",0.00%;-,0.00%"));
  EPorcDescuento->SetMinValue(0);
  EPorcDescuento->SetMaxValue(100);
  f->addRow(QStringLiteral("% Descuento"), EPorcDescuento);
  SECantidadEntregada = Giro(this, "SECantidadEntregada");
  SECantidadPagada = Giro(this, "SECantidadPagada");
  auto *vol = new QHBoxLayout;
  vol->addWidget(SECantidadEntregada);
  vol->addWidget(new QLabel(QStringLiteral("X"), this));
  vol->addWidget(SECantidadPagada);
  vol->addStretch();
  f->addRow(QStringLiteral("Por Volumen"), vol);
  EPrecio = Monto(this, "EPrecio", QStringLiteral("0.00;-,0.00"));
  EPrecioConImpuesto = Monto(this, "EPrecioConImpuesto", QStringLiteral("0.00;-,0.00"));
  f->addRow(QStringLiteral("Precio Base"), EPrecio);
  f->addRow(QStringLiteral("Precio con Impuesto"), EPrecioConImpuesto);
  v->addLayout(f);
  auto *g = new QGroupBox(QStringLiteral("Cuadros comparativos de Precios"), this);
  auto *gv = new QVBoxLayout(g);
  // The headers are hidden and row 0 and column 0 carry the titles instead, so the prices live in
  // rows 1 to 4 and columns 1 to 4.
  Precios = new QTableWidget(5, 5, g);
  Precios->setObjectName(QStringLiteral("Precios"));
  Precios->horizontalHeader()->hide();
  Precios->verticalHeader()->hide();
  Precios->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Precios->setFocusPolicy(Qt::NoFocus);
  Precios->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  const QStringList columnas = {QStringLiteral("Precio Base"), QStringLiteral("Dcto"), QStringLiteral("Imp."),
                                QStringLiteral("Total Unidad")};
  const QStringList filas = {U("Precio Máximo"), QStringLiteral("Precio Oferta"), QStringLiteral("Precio Mayor"),
                             U("Precio Mínimo")};
  // Every cell needs an item, because item() returns null for a cell without one and both the
  // titles and MostrarPrecios write through it.
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 5; ++r) Precios->setItem(r, c, new QTableWidgetItem);
  for (int c = 0; c < 4; ++c) Precios->item(0, c + 1)->setText(columnas[c]);
  for (int r = 0; r < 4; ++r) Precios->item(r + 1, 0)->setText(filas[r]);
  // The grid asks for room for its widest title or amount in every column and for all of its
  // rows, so the window's frame never squeezes it below that.
  {
    const QFontMetrics fm = Precios->fontMetrics();
    // A long negative amount stands for the widest figure expected; the titles are measured
    // against it and the widest text wins.
    int texto = fm.horizontalAdvance(MontoConMiles(-99999999.99));
    for (const QStringList &l : {columnas, filas})
      for (const QString &t : l) texto = std::max(texto, fm.horizontalAdvance(t));
    // Room on both sides of the text plus 8 pixels. With a style margin of 2 this is 2 * (2 + 1) +
    // 8 = 14, so a text of 90 pixels gives a cell of 104.
    const int margen = 2 * (Precios->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Precios) + 1) + 8;
    const int celda = texto + margen;
    Precios->horizontalHeader()->setMinimumSectionSize(celda);
    Precios->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Precios->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Precios->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows grow with a large font: a font height of 26 asks for 32, which replaces a default of
    // 30, while a smaller font keeps the default.
    Precios->verticalHeader()->setDefaultSectionSize(std::max(Precios->verticalHeader()->defaultSectionSize(),
                                                              fm.height() + 6));
    const int marco = 2 * Precios->frameWidth();
    // With cells of 104 and a frame of 1 pixel per side, the minimum width is 5 * 104 + 2 = 522.
    // The scroll bars are off, so this space has to be guaranteed.
    Precios->setMinimumWidth(5 * celda + marco);
    Precios->setFixedHeight(5 * Precios->verticalHeader()->defaultSectionSize() + marco);
  }
  gv->addWidget(Precios);
  v->addWidget(g);
  auto *b = new QHBoxLayout;
  b->addStretch();
  AceptarBtn = new QPushButton(U("F9 · Registrar"), this);
  CerrarBtn = new QPushButton(QStringLiteral("Cerrar"), this);
  AyudaBtn = new QPushButton(QStringLiteral("Ayuda"), this);
  for (QPushButton *p : {AceptarBtn, CerrarBtn, AyudaBtn}) b->addWidget(p);
  v->addLayout(b);
  connect(boton, &QPushButton::clicked, this, &TPromocionDeProductosForm::EIDButtonClick);
  connect(AceptarBtn, &QPushButton::clicked, this, &TPromocionDeProductosForm::AceptarBtnClick);
  connect(CerrarBtn, &QPushButton::clicked, this, [this] { CerrarConMarco(this); });
  connect(AyudaBtn, &QPushButton::clicked, this,
          [] { ayuda::MostrarAyuda(0, QStringLiteral("TPromocionDeProductosForm")); });
  for (QWidget *w : {static_cast<QWidget *>(EID), static_cast<QWidget *>(EPorcDescuento), static_cast<QWidget *>(EPrecio),
                     static_cast<QWidget *>(EPrecioConImpuesto)})
    w->installEventFilter(this);
  // textEdited reports typing but not values set by code, so the refresh in MostrarPrecios does
  // not mark a price as typed. PrecioExit reads and clears the mark.
  for (TCustomNumEdit *e : {EPrecio, EPrecioConImpuesto})
    connect(e, &QLineEdit::textEdited, e, [e] { e->setProperty("Tecleado", true); });
  salidaCodigo_ = TSalidaCaja::Vigilar(EID, [this](QWidget *) { EIDExit(); }, {CerrarBtn});
  // On the application, the filter sees a key before the focused control does, so the shortcuts
  // work from whichever box has the focus.
  qApp->installEventFilter(this);
  resize(560, 420);
}

// The boxes lose the focus while the base class frees them: by then the promotion is gone, so
// nothing may watch them any more.
TPromocionDeProductosForm::~TPromocionDeProductosForm() {
  qApp->removeEventFilter(this);
  // Its callback calls EIDExit on this window, so it has to go before the boxes are freed.
  delete salidaCodigo_;
  for (QObject *o : {static_cast<QObject *>(EID), static_cast<QObject *>(EPorcDescuento),
                     static_cast<QObject *>(EPrecio), static_cast<QObject *>(EPrecioConImpuesto)})
    o->removeEventFilter(this);
}

bool TPromocionDeProductosForm::Abrir() { return promocion_.AbrirTablas(); }

// Repaints the grid and the three amount boxes from promocion_, so a change in one box shows at
// once in the others. With no product loaded the window stays as it is.
void TPromocionDeProductosForm::MostrarPrecios() {
  if (!promocion_.Cargado()) return;
  for (int n = 0; n < 4; ++n) {
    const TPromocion::TFila f = promocion_.Fila(n);
    // Price n goes to grid row n + 1, below the titles: Fila(0) fills the "Precio Máximo" row and
    // Fila(3) the "Precio Mínimo" row.
    Precios->item(n + 1, 1)->setText(MontoConMiles(f.Base));
    Precios->item(n + 1, 2)->setText(f.ConDescuento ? MontoConMiles(f.Descuento) : QStringLiteral(" - "));
    Precios->item(n + 1, 3)->setText(MontoConMiles(f.Impuesto));
    Precios->item(n + 1, 4)->setText(MontoConMiles(f.Total));
  }
  EPorcDescuento->SetValue(promocion_.Descuento);
  EPrecio->SetValue(promocion_.PrecioBase());
  EPrecioConImpuesto->SetValue(promocion_.PrecioConImpuesto());
}

// Prepares the window for the next code. The promotion itself is not touched; EIDExit unloads it
// if the emptied box is left empty.
void TPromocionDeProductosForm::LimpiarDatos() {
  EID->clear();
  EPorcDescuento->SetValue(0);
  SECantidadEntregada->setValue(0);
  SECantidadPagada->setValue(0);
  EID->setFocus();
}

void TPromocionDeProductosForm::EIDExit() {
  // An unknown code must not keep the operator from closing the window.
  if (QApplication::focusWidget() == CerrarBtn) return;
  // An empty box only leaves no product loaded.
  if (EID->text().trimmed().isEmpty()) {
    promocion_.Cargar(QString());
    return;
  }
  // The exception leaves this method before the quantities or the prices are touched, so the
  // window keeps showing what it had.
  if (!promocion_.Cargar(EID->text())) throw ETarsel(TextoMensaje(1030), 1030);
  // The quantities are filled here because MostrarPrecios does not cover them.
  SECantidadEntregada->setValue(promocion_.Entregada);
  SECantidadPagada->setValue(promocion_.Pagada);
  MostrarPrecios();
}

void TPromocionDeProductosForm::EIDButtonClick() {
  // The focus has to be in the code box for the focusNextChild at the end to count as leaving it.
  EID->setFocus();
  // The search uses a table object of its own, which lasts only for this call.
  plat::Table t(Contexto().RutaDatos, QStringLiteral("TBINVENT"));
  QString clave = EID->text();
  try {
    t.open();
    // clave goes in with what was typed and comes back with the chosen code. If nothing is chosen
    // the box keeps its text.
    if (!BuscarProducto(&t, QString(), clave)) return;
  } catch (const std::exception &) {
    EID->setFocus();
    return;
  }
  EID->setText(clave);
  // Moving on makes the code box lose the focus, and that runs EIDExit, which loads the chosen
  // product.
  focusNextChild();
}

void TPromocionDeProductosForm::PrecioExit(TCustomNumEdit *caja) {
  // Passing through a price box without typing must not count as a new price.
  if (!caja->property("Tecleado").toBool()) return;
  // Cleared before the work starts. The boxes have this filter both directly and through the
  // application, so the same loss of focus arrives twice, and the second time ends at the test
  // above.
  caja->setProperty("Tecleado", false);
  try {
    const double x = caja->Value();
    if (promocion_.Cargado()) {
      // Either price may be typed: the base price or the one with tax. The promotion takes the one
      // given and MostrarPrecios then shows both.
      if (caja == EPrecio) promocion_.AsignarPrecioBase(x);
      else promocion_.AsignarPrecioConImpuesto(x);
    }
  } catch (const std::exception &e) {
    MostrarFalla(e);
  }
  // Also runs after a failure, so a refused price is replaced by the one the promotion still
  // holds.
  MostrarPrecios();
}

void TPromocionDeProductosForm::AceptarBtnClick() {
  try {
    // F9 does not move the focus, so a discount just typed may not have reached the promotion yet.
    // If the box cannot give a value, nothing is registered.
    promocion_.Descuento = EPorcDescuento->Value();
  } catch (const std::exception &) {
    return;
  }
  promocion_.Entregada = SECantidadEntregada->value();
  promocion_.Pagada = SECantidadPagada->value();
  try {
    // With no product there is nothing to register, and the operator is sent back to the code box.
    if (!promocion_.Cargado()) {
      EID->setFocus();
      return;
    }
    // The boxes are cleared only after a successful registration; otherwise the data stays for
    // another try.
    if (promocion_.Registrar()) LimpiarDatos();
  } catch (const ETarsel &e) {
    // Shows the quantity the promotion holds after the refusal and puts the operator on it before
    // the message appears.
    SECantidadEntregada->setValue(promocion_.Entregada);
    SECantidadEntregada->setFocus();
    MostrarExcepcion(e);
  }
}

// Handles two things: leaving a box, which updates the promotion, and the window's keys. Losing
// the focus always returns false so that Qt completes its own handling; a key that is acted on
// returns true and goes no further.
bool TPromocionDeProductosForm::eventFilter(QObject *o, QEvent *e) {
  if (e->type() == QEvent::FocusOut) {
    // Only leaving the box for another control of this window counts (TSalidaCaja): not a
    // message box taking the activation, nor another promotion window beside this one.
    if (!o->isWidgetType() || !TSalidaCaja::Sale(static_cast<QWidget *>(o), e)) return false;
    if (o == EPorcDescuento && promocion_.Cargado()) {
      try {
        promocion_.Descuento = EPorcDescuento->Value();
      } catch (const std::exception &e) {
        MostrarFalla(e);
      }
      MostrarPrecios();
    } else if (o == EPrecio || o == EPrecioConImpuesto) {
      PrecioExit(static_cast<TCustomNumEdit *>(o));
    }
    return false;
  }
  // The application filter receives events of every window, and of objects that are not widgets,
  // hence the type test before the cast. Keys meant for another window or a dialog pass through
  // untouched.
  if (e->type() != QEvent::KeyPress || !o->isWidgetType() || !isAncestorOf(static_cast<QWidget *>(o)))
    return QWidget::eventFilter(o, e);
  auto *k = static_cast<QKeyEvent *>(e);
  switch (k->key()) {
    case Qt::Key_F9: AceptarBtnClick(); return true;
    case Qt::Key_F12:
      // F12 is consumed everywhere in the window but searches only from the code box.
      if (o == EID) EIDButtonClick();
      return true;
    case Qt::Key_Escape: CerrarConMarco(this); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter on a button is left to the button; in any other control it moves on to the next one,
      // as Tab does.
      if (qobject_cast<QPushButton *>(o)) return false;
      focusNextChild();
      return true;
    default: return QWidget::eventFilter(o, e);
  }
}

// Each use of the command creates a new window, so several promotion windows can be open side by
// side.
void RegistrarPromociones() {
  TComandoMenu c;
  c.abrir = [](QWidget *principal) {
    auto *f = new TPromocionDeProductosForm;
    if (!f->Abrir()) {
      // A window that was never shown is never closed either, so it does not free itself and must
      // be deleted here.
      delete f;
      return;
    }
    TColocacionMdi colocacion;
    // The frame offers minimize and close but no maximize button.
    colocacion.Marco = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint;
    MostrarEnAreaMdi(principal, f, colocacion);
    f->EID->setFocus();
  };
  AsignarComandoMenu(QStringLiteral("mnOfertasYPromociones"), c);
}
