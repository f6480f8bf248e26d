/*
 * Builds the price and tax adjustment dialog, turns its controls into a selection and parameters,
 * and hands them to TAjustePrecios, whose progress and result it shows. AbrirTablas has to run
 * before the dialog is used, because it fills the lists whose hidden codes Seleccion reads. The
 * page in front decides which of the two runs F9 or the start button launches. The two product
 * code boxes share one lookup and one check on leaving, and the menu command at the end creates,
 * fills and runs the dialog.
 */
#include "masters/ventanas/ajustar_precios_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/mensajes.h"
#include "core/base/excepciones.h"
#include "core/widgets/cajas.h"
#include "core/widgets/salida_caja.h"
#include "core/base/tablas.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/progreso.h"
#include "core/widgets/largo_caja.h"
#include "masters/utiles.h"
#include "masters/ventanas/busqueda_productos.h"

namespace {

TCustomNumEdit *Porcentaje(QWidget *padre, const char *nombre) {
  auto *e = new TRxCalcEdit(padre);
  e->setObjectName(QString::fromLatin1(nombre));
  e->SetDecimalPlaces(2);
  e->SetZeroEmpty(false);
  // One section for positive values and one for negative ones, both with two decimals.
  e->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
  e->SetValue(0);
  return e;
}

QComboBox *Lista(QWidget *padre, const char *nombre, const QStringList &items) {
  auto *c = new QComboBox(padre);
  c->setObjectName(QString::fromLatin1(nombre));
  c->addItems(items);
  return c;
}

}  // namespace

TAjustarPreciosForm::TAjustarPreciosForm(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TAjustarPreciosForm"));
  setWindowTitle(QStringLiteral("Ajustar Precios por Porcentajes"));
  auto *v = new QVBoxLayout(this);
  auto *g = new QGroupBox(QStringLiteral("Filtrar los productos por :"), this);
  auto *f = new QFormLayout(g);
  ETipo = Lista(g, "ETipo", {QStringLiteral("Productos y Servicios"), QStringLiteral("Productos"), QStringLiteral("Servicios")});
  ECategoria = Lista(g, "ECategoria", {});
  EProveedor = Lista(g, "EProveedor", {});
  EMoneda = Lista(g, "EMoneda", {});
  EMarca = new QLineEdit(g);
  EMarca->setObjectName(QStringLiteral("EMarca"));
  LimitarCaracteres(EMarca, 20);
  f->addRow(QStringLiteral("Tipo"), ETipo);
  f->addRow(QStringLiteral("Categoria"), ECategoria);
  f->addRow(QStringLiteral("Proveedor"), EProveedor);
  f->addRow(QStringLiteral("Moneda"), EMoneda);
  f->addRow(QStringLiteral("Marca"), EMarca);
  // Builds one product code row: the box, its search button and the label for the description. Box
  // and label come by reference because the members are assigned here.
  auto codigo = [&](QLineEdit *&caja, QLabel *&etiqueta, const char *nombre, const char *titulo) {
    caja = new QLineEdit(g);
    caja->setObjectName(QString::fromLatin1(nombre));
    LimitarCaracteres(caja, 15);
    caja->setMaximumWidth(140);
    auto *boton = new QPushButton(QStringLiteral("..."), g);
    // Without focus of its own, the button can be clicked while the code box keeps the focus, so a
    // half-typed code is not checked before the search opens.
    boton->setFocusPolicy(Qt::NoFocus);
    boton->setMaximumWidth(28);
    etiqueta = new QLabel(g);
    auto *h = new QHBoxLayout;
    h->addWidget(caja);
    h->addWidget(boton);
    h->addWidget(etiqueta, 1);
    f->addRow(U(titulo), h);
    // The handlers run long after this lambda has returned, so they capture copies of the pointers
    // and not the reference parameters.
    QLineEdit *c = caja;
    connect(boton, &QPushButton::clicked, this, [this, c] { BuscarProductoEn(c); });
    caja->installEventFilter(this);
    QLabel *e = etiqueta;
    salidas_ << TSalidaCaja::Vigilar(caja, [this, c, e](QWidget *) { CodigoSalida(c, e); });
  };
  codigo(ECodigoDesde, LDesde, "ECodigoDesde", "Desde el Código:");
  codigo(ECodigoHasta, LHasta, "ECodigoHasta", "Hasta el Código:");
  v->addWidget(g);

  TipoOperacion = new QTabWidget(this);
  auto *precios = new QWidget;
  precios->setObjectName(QStringLiteral("Precios"));
  auto *fp = new QFormLayout(precios);
  EPrecioMaximo = Porcentaje(precios, "EPrecioMaximo");
  EprecioOferta = Porcentaje(precios, "EprecioOferta");
  EPrecioMayor = Porcentaje(precios, "EPrecioMayor");
  EPrecioMinimo = Porcentaje(precios, "EPrecioMinimo");
  EPrecioDetallado = Porcentaje(precios, "EPrecioDetallado");
  fp->addRow(U("Precio Máximo (%)"), EPrecioMaximo);
  fp->addRow(QStringLiteral("Precio Oferta (%)"), EprecioOferta);
  fp->addRow(QStringLiteral("Precio Mayor (%)"), EPrecioMayor);
  fp->addRow(QStringLiteral("Precio Minimo (%)"), EPrecioMinimo);
  fp->addRow(QStringLiteral("Precio Detallado (%)"), EPrecioDetallado);
  ETipoRedondeo = Lista(precios, "ETipoRedondeo", {QStringLiteral("Ninguno"), QStringLiteral("Unidades"),
                                                   QStringLiteral("Decenas"), QStringLiteral("Centenas"), QStringLiteral("Miles")});
  ECalculoPorcentaje = Lista(precios, "ECalculoPorcentaje", {QStringLiteral("Precios"), QStringLiteral("Costos")});
  ETipoCosto = Lista(precios, "ETipoCosto", {QStringLiteral("Promedio"), QStringLiteral("Ultimo Costo")});
  ERedondearConIva = new QCheckBox(QStringLiteral("Redondear Precios con el Impuesto Incluido."), precios);
  ERedondearConIva->setObjectName(QStringLiteral("ERedondearConIva"));
  ERedondearConIva->setChecked(true);
  fp->addRow(QStringLiteral("Tipo de Redondeo"), ETipoRedondeo);
  fp->addRow(QStringLiteral("Calcular Porcentaje Sobre"), ECalculoPorcentaje);
  fp->addRow(QStringLiteral("Tipo de Costo"), ETipoCosto);
  fp->addRow(ERedondearConIva);
  TipoOperacion->addTab(precios, QStringLiteral("Ajuste de Precios"));
  auto *iva = new QWidget;
  iva->setObjectName(QStringLiteral("Iva"));
  auto *fi = new QFormLayout(iva);
  EImpuesto = Porcentaje(iva, "EImpuesto");
  EAfectarExentos = new QCheckBox(QStringLiteral("Afectar Productos Exentos"), iva);
  EAfectarExentos->setObjectName(QStringLiteral("EAfectarExentos"));
  fi->addRow(QStringLiteral("Impuesto (%)"), EImpuesto);
  fi->addRow(EAfectarExentos);
  TipoOperacion->addTab(iva, QStringLiteral("Ajuste de Impuesto"));
  v->addWidget(TipoOperacion);
  connect(ECalculoPorcentaje, &QComboBox::currentIndexChanged, this, [this](int i) {
    ETipoCosto->setEnabled(i == 1);
    if (i == 1) ETipoCosto->setFocus();
  });
  // The list was filled before the handler above was connected, so the starting state, "Precios"
  // with no cost type to choose, is set by hand.
  ETipoCosto->setEnabled(false);

  auto *b = new QHBoxLayout;
  b->addStretch();
  RegistrarBtn = new QPushButton(QStringLiteral("&Comenzar - F9"), this);
  CerrarBtn = new QPushButton(QStringLiteral("&ESC - Cerrar"), this);
  AyudaBtn = new QPushButton(QStringLiteral("&Ayuda"), this);
  for (QPushButton *p : {RegistrarBtn, CerrarBtn, AyudaBtn}) {
    // QDialog would otherwise let Enter press one of these buttons; in this dialog Enter moves to
    // the next box.
    p->setAutoDefault(false);
    b->addWidget(p);
  }
  v->addLayout(b);
  connect(RegistrarBtn, &QPushButton::clicked, this, &TAjustarPreciosForm::RegistrarBtnClick);
  connect(CerrarBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(AyudaBtn, &QPushButton::clicked, this, [] { ayuda::MostrarAyuda(0, QStringLiteral("TAjustarPreciosForm")); });
  setFixedSize(sizeHint().expandedTo(QSize(520, 0)));
  // Watching the application lets eventFilter see a key before the child widget that has the focus
  // handles it.
  qApp->installEventFilter(this);
}

// The code boxes lose the focus while the base class frees them; nothing may watch them then.
TAjustarPreciosForm::~TAjustarPreciosForm() {
  qApp->removeEventFilter(this);
  ECodigoDesde->removeEventFilter(this);
  ECodigoHasta->removeEventFilter(this);
  qDeleteAll(salidas_);
}

bool TAjustarPreciosForm::AbrirTablas() {
  LimpiarControles();
  const QString carpeta = Contexto().RutaDatos;
  struct {
    QComboBox *lista;
    const char *tabla, *vacio;
  } listas[] = {{EMoneda, "TBMONEDA", "Todas las Monedas"},
                {ECategoria, "TBCATEGO", "Todas las Categorias"},
                {EProveedor, "TBPROVEE", "Todos los Proveedores"}};
  for (const auto &l : listas) {
    plat::Table t;
    // A failure leaves the remaining lists unfilled, so the caller must drop the dialog, as
    // RegistrarAjustePrecios does.
    if (!AbrirTabla(t, carpeta, QString::fromLatin1(l.tabla), QString())) return false;
    l.lista->clear();
    // The first entry carries an empty code, which is what Seleccion passes on when nothing is
    // narrowed.
    l.lista->addItem(U(l.vacio), QString());
    // Field 1 is the text shown; field 0 travels as the item's data and is the value the selection
    // uses.
    for (t.first(); !t.eof(); t.next()) l.lista->addItem(t.field(1).asString(), t.field(0).asString());
  }
  // Opened only to find out now, and not in the middle of a run, that the products cannot be read.
  plat::Table inv;
  return AbrirTabla(inv, carpeta, QStringLiteral("TBINVENT"), QString());
}

// The category, provider and currency lists, the tax percentage and both check boxes are not reset
// here, so they keep their values for the next run.
void TAjustarPreciosForm::LimpiarControles() {
  EMarca->clear();
  ECodigoDesde->clear();
  ECodigoHasta->clear();
  LDesde->clear();
  LHasta->clear();
  // Going back to "Precios" from "Costos" also disables ETipoCosto, through the handler connected
  // in the constructor.
  ECalculoPorcentaje->setCurrentIndex(0);
  ETipo->setCurrentIndex(0);
  ETipoCosto->setCurrentIndex(0);
  ETipoRedondeo->setCurrentIndex(0);
  for (TCustomNumEdit *e : {EPrecioMaximo, EprecioOferta, EPrecioMayor, EPrecioMinimo, EPrecioDetallado}) e->SetValue(0);
}

TSeleccionAjuste TAjustarPreciosForm::Seleccion() const {
  TSeleccionAjuste s;
  // The position itself is the filter: 0 both, 1 products, 2 services. Reordering the texts in the
  // constructor would change what is selected.
  s.Tipo = ETipo->currentIndex();
  s.Categoria = ECategoria->currentData().toString();
  s.Proveedor = EProveedor->currentData().toString();
  s.Moneda = EMoneda->currentData().toString();
  s.Marca = EMarca->text();
  s.Desde = ECodigoDesde->text();
  s.Hasta = ECodigoHasta->text();
  return s;
}

void TAjustarPreciosForm::RegistrarBtnClick() {
  TAjustePrecios ajuste(Contexto().RutaDatos);
  TStatusForm progreso(this);
  progreso.Label1->setText(U("Procesando información, espere por Favor"));
  ajuste.Avance = [&progreso](int n, int total) {
    // The total is known only from the first step on, so the range is set then. A run that reports
    // no step never shows the window.
    if (n == 1) {
      progreso.Progreso->setRange(1, total);
      progreso.show();
    }
    progreso.Progreso->setValue(n);
    // The run holds the event loop, so pending events are handled here to let the progress window
    // repaint.
    QApplication::processEvents();
  };
  const bool esPrecios = TipoOperacion->currentIndex() == 0;
  try {
    int hechos;
    if (esPrecios) {
      TParametrosPrecios p;
      // The array follows the level order of kPrecios, from the maximum price at 0 to the retail
      // one at 4. A box out of place would apply its percentage to another price.
      TCustomNumEdit *cajas[5] = {EPrecioMaximo, EprecioOferta, EPrecioMayor, EPrecioMinimo, EPrecioDetallado};
      for (int n = 0; n < 5; ++n) p.Porcentaje[n] = cajas[n]->Value();
      p.Redondeo = ETipoRedondeo->currentIndex();
      p.SobreCostos = ECalculoPorcentaje->currentIndex() == 1;
      // Filled in also when the percentages go over prices, where ETipoCosto is disabled and
      // SobreCostos is false.
      p.CostoPromedio = ETipoCosto->currentIndex() == 0;
      p.ConImpuesto = ERedondearConIva->isChecked();
      hechos = ajuste.AjustarPrecios(Seleccion(), p);
    } else {
      hechos = ajuste.AjustarImpuesto(Seleccion(), EImpuesto->Value(), EAfectarExentos->isChecked());
    }
    progreso.hide();
    MostrarError((esPrecios ? U("Se termino con Exito la Petición. Registros Procesados : ")
                            : U("Se terminó con éxito la Petición. Registros Procesados : ")) +
                 QString::number(hechos));
    // Cleared only after a finished run; after a failure the entries stay for another try.
    LimpiarControles();
  } catch (const ETarsel &e) {
    progreso.hide();
    MostrarError(e.Texto());
    // The refusal is recognised by the first word of its text, so rewording that message would
    // lose the jump to the first percentage.
    if (esPrecios && e.Texto().startsWith(QStringLiteral("Disculpe"))) EPrecioMaximo->setFocus();
    return;
  } catch (const std::exception &) {
    progreso.hide();  // a box that did not evaluate has shown its message
    return;
  }
  ETipo->setFocus();
}

void TAjustarPreciosForm::CodigoSalida(QLineEdit *caja, QLabel *etiqueta) {
  const QString codigo = caja->text();
  etiqueta->clear();
  // An empty code is allowed and leaves that end of the range blank; the label was cleared first
  // so that no old description remains.
  if (codigo.isEmpty()) return;
  try {
    plat::Table t(Contexto().RutaDatos, QStringLiteral("TBINVENT"));
    t.open();
    // EAbort is what keeps the focus on the box. It has its own handler ahead of the general one
    // so that it goes on to the watcher and is not shown as a failure.
    if (!t.findKey({codigo})) throw EAbort();
    etiqueta->setText(t.field(U("Descripción")).asString());
  } catch (const EAbort &) {
    // An unknown code only keeps the focus.
    throw;
  } catch (const std::exception &e) {
    // When the table cannot be read the message is shown and the focus may leave, so the user is
    // not held in the box.
    MostrarFalla(e);
  }
}

void TAjustarPreciosForm::BuscarProductoEn(QLineEdit *caja) {
  plat::Table t(Contexto().RutaDatos, QStringLiteral("TBINVENT"));
  QString clave = caja->text();
  try {
    t.open();
    // Cancelling the search leaves the box as it was.
    if (!BuscarProducto(&t, QString(), clave)) return;
  } catch (const std::exception &e) {
    MostrarFalla(e);
    return;
  }
  caja->setText(clave);
  caja->setFocus();
  // Moving on from the box runs its check on leaving, which fills in the description of the chosen
  // code.
  if (!clave.isEmpty()) focusNextChild();
}

bool TAjustarPreciosForm::eventFilter(QObject *o, QEvent *e) {
  // The filter hears the whole application, so it first drops whatever is not a key press on a
  // child of this dialog. Separate windows, such as the product lookup, keep their own keys.
  if (e->type() != QEvent::KeyPress || !o->isWidgetType() || !isAncestorOf(static_cast<QWidget *>(o)))
    return QDialog::eventFilter(o, e);
  auto *k = static_cast<QKeyEvent *>(e);
  switch (k->key()) {
    case Qt::Key_F9: RegistrarBtnClick(); return true;
    case Qt::Key_F12:
      if (o == ECodigoDesde || o == ECodigoHasta) BuscarProductoEn(static_cast<QLineEdit *>(o));
      // F12 is used up on every child widget, but opens the search only from the two code boxes.
      return true;
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      auto *calc = qobject_cast<TRxCalcEdit *>(o);
      // An open calculator or drop-down list needs Enter to finish its own choice, so the key is
      // passed on. Elsewhere, buttons apart, Enter acts like Tab.
      if (calc && calc->CalculadoraAbierta()) return false;
      if (auto *c = qobject_cast<QComboBox *>(o); c && c->view()->isVisible()) return false;
      if (qobject_cast<QPushButton *>(o)) return false;
      focusNextChild();
      return true;
    }
    default: return QDialog::eventFilter(o, e);
  }
}

void RegistrarAjustePrecios() {
  TComandoMenu c;
  c.abrir = [](QWidget *principal) {
    auto *f = new TAjustarPreciosForm(principal);
    f->setAttribute(Qt::WA_DeleteOnClose);
    if (!f->AbrirTablas()) {
      // WA_DeleteOnClose frees the dialog when exec ends; this one was never shown, so it is
      // deleted by hand.
      delete f;
      return;
    }
    f->exec();
  };
  AsignarComandoMenu(QStringLiteral("mnAjustePrecio"), c);
}
