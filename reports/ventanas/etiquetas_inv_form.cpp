/*
 * Builds the window that prints inventory labels for one product: the user types or looks up a
 * code, picks one of four models and a number of copies, and sends the labels to the screen or the
 * printer. Editing the code searches tbinvent_ and switches the two output buttons on or off,
 * while leaving the box also refreshes the description and title. Both buttons end in Ejecutar,
 * which has CargarReporte prepare the layout before passing it the code and copies. The table must
 * be opened before the window is shown, and MostrarEtiquetasInventario keeps that order.
 */
#include "reports/ventanas/etiquetas_inv_form.h"

#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/menu_comandos.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/widgets/busqueda.h"
#include "core/widgets/cajas.h"
#include "core/widgets/largo_caja.h"
#include "masters/ventanas/detbrowse_invent.h"
#include "platform/report/layoutfile.h"
#include "platform/report/vista/preview.h"
#include "printing/campo_sistema.h"
#include "printing/ventanas/formulario_reporte.h"

namespace {
const QString kTitulo = QStringLiteral("Etiquetas de Inventario");
}

TEtiquetasInvForm::TEtiquetasInvForm(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("EtiquetasInvForm"));
  setWindowTitle(kTitulo);
  MostrarPreliminar = [](rpt::Report &r, const std::function<void()> &imprimir) { rpt::PreviewReport(r, imprimir); };
  auto *principal = new QHBoxLayout(this);
  auto *izquierda = new QVBoxLayout;
  auto *fila = new QHBoxLayout;
  fila->addWidget(new QLabel(QStringLiteral("Código del Producto"), this));
  eid_ = new QLineEdit(this);
  eid_->setObjectName(QStringLiteral("EID"));
  LimitarCaracteres(eid_, 15);
  // Lets eventFilter see F12 before the line edit handles the key.
  eid_->installEventFilter(this);
  fila->addWidget(eid_);
  auto *buscar = new QToolButton(this);
  buscar->setText(QStringLiteral("..."));
  // With no focus policy, a click here does not take the focus from the code box, so it does not
  // by itself set off editingFinished.
  buscar->setFocusPolicy(Qt::NoFocus);
  fila->addWidget(buscar);
  izquierda->addLayout(fila);
  descripcion_ = new QLabel(this);
  descripcion_->setObjectName(QStringLiteral("Label7"));
  descripcion_->setWordWrap(true);
  izquierda->addWidget(descripcion_);
  auto *filaCopias = new QHBoxLayout;
  filaCopias->addWidget(new QLabel(QStringLiteral("Número de Copias"), this));
  copias_ = new QSpinBox(this);
  copias_->setObjectName(QStringLiteral("SECopias"));
  // The range guarantees Ejecutar at least one copy and at most 999, so it checks nothing further.
  copias_->setRange(1, 999);
  copias_->setValue(1);
  filaCopias->addWidget(copias_);
  filaCopias->addStretch();
  izquierda->addLayout(filaCopias);
  auto *formato = new QGroupBox(QStringLiteral("Formato de Etiqueta"), this);
  formato->setObjectName(QStringLiteral("Formato"));
  auto *lf = new QVBoxLayout(formato);
  auto *grupo = new QButtonGroup(formato);
  for (int n = 1; n <= 4; ++n) {
    auto *b = new QRadioButton(QStringLiteral("Etiqueta de Inventario (Modelo %1)").arg(n), formato);
    b->setObjectName(QStringLiteral("Modelo%1").arg(n));
    // Checking a button from code does not emit idClicked, so ElegirModelo is not called here and
    // idFormato_ keeps its initial value.
    b->setChecked(n == 1);
    // The button id is the model number itself, which idClicked hands to ElegirModelo.
    grupo->addButton(b, n);
    lf->addWidget(b);
  }
  connect(grupo, &QButtonGroup::idClicked, this, [this](int n) { ElegirModelo(n); });
  izquierda->addWidget(formato);
  izquierda->addStretch();
  principal->addLayout(izquierda, 1);
  auto *botones = new QVBoxLayout;
  preview_ = new QPushButton(QStringLiteral("Pantalla · F9"), this);
  preview_->setObjectName(QStringLiteral("Preview"));
  print_ = new QPushButton(QStringLiteral("Imprimir · F8"), this);
  print_->setObjectName(QStringLiteral("Print"));
  auto *salir = new QPushButton(QStringLiteral("Salir"), this);
  salir->setObjectName(QStringLiteral("Salir"));
  for (QPushButton *b : {preview_, print_, salir}) botones->addWidget(b);
  botones->addStretch();
  principal->addLayout(botones);
  connect(preview_, &QPushButton::clicked, this, [this] { PreviewClick(); });
  connect(print_, &QPushButton::clicked, this, [this] { PrintClick(); });
  connect(salir, &QPushButton::clicked, this, [this] { CerrarConMarco(this); });
  connect(buscar, &QToolButton::clicked, this, [this] { EIDButtonClick(); });
  connect(eid_, &QLineEdit::editingFinished, this, [this] { EIDExit(); });
  // Labels are offered for a product only: none yet, and none while the code typed is no product.
  preview_->setEnabled(false);
  print_->setEnabled(false);
  connect(eid_, &QLineEdit::textEdited, this, [this] { OfrecerEtiquetas(ProductoHallado()); });
}

// The binder is released before the data sets of the report it was bound to are closed, the same
// order CargarReporte follows.
TEtiquetasInvForm::~TEtiquetasInvForm() {
  enlazador_.reset();
  if (reporte_) reporte_->closeDataSets();
}

bool TEtiquetasInvForm::AbrirTablasFiltro() { return AbrirTabla(tbinvent_, Contexto().RutaDatos, QStringLiteral("TBINVENT"), QString()); }

// A model for which IdModelo gives 0 leaves the format as it was. Nothing is loaded here:
// CargarReporte notices the change on the next run by comparing idFormato_ with formatoCargado_.
void TEtiquetasInvForm::ElegirModelo(int modelo) {
  if (const int id = TEtiquetasInv::IdModelo(modelo)) idFormato_ = id;
}

// Makes reporte_ ready for idFormato_, doing only the work that is missing. The same format
// already bound returns at once; the same format loaded but not bound is only bound again; another
// format, or a failed load, is read from its file. Going from model 1 to model 2, for example,
// replaces the whole report. An exception gives false without a message.
bool TEtiquetasInvForm::CargarReporte() {
  if (formatoCargado_ == idFormato_ && cargado_ && enlazado_) return true;
  try {
    if (formatoCargado_ != idFormato_ || !cargado_) {
      enlazador_.reset();
      if (reporte_) reporte_->closeDataSets();
      reporte_ = std::make_unique<rpt::Report>();
      const QString archivo = QDir(Contexto().RutaReportes).filePath(CodigoReporte(idFormato_) + QStringLiteral(".QR2"));
      // The leading :: picks the free function; without it the name would mean this method.
      cargado_ = ::CargarReporte(archivo, *reporte_, configuracion_);
      if (cargado_) {
        reporte_->openDataSets(Contexto().RutaDatos);
        reporte_->vocabulary = VocabularioTarsel();
      }
    }
    reporte_->showProgress = false;
    // A layout whose binding failed is bound anew: a run never goes ahead without its table.
    enlazador_ = std::make_unique<TEtiquetasInv>(idFormato_);
    enlazador_->Avisar = [](const ETarsel &aviso) { MostrarExcepcion(aviso); };
    // Recorded even when the load failed; cargado_ is then false, which forces a fresh read next
    // time.
    formatoCargado_ = idFormato_;
    enlazado_ = cargado_ && enlazador_->Enlazar(*reporte_);
    if (!enlazado_) {
      if (!cargado_) enlazador_->Enlazar(*reporte_);  // tells the missing band and table
      MostrarMensaje(1057);
      return false;
    }
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

// The code and copies are handed over on every run, so a layout kept from an earlier run still
// prints the current values. While ocupado_ is set, a second request is dropped.
void TEtiquetasInvForm::Ejecutar(bool preliminar) {
  if (ocupado_ || !CargarReporte()) return;
  enlazador_->CodigoProducto = eid_->text();
  enlazador_->Copias = copias_->value();
  rpt::Report &r = *reporte_;
  TTecladoDeReporte teclado(this);
  int copias = 1;
  // Only printing asks for a printer. Giving up here returns before ocupado_ is set, so there is
  // nothing to undo.
  if (!preliminar && !SeleccionarImpresora(r, configuracion_, kImprimirRangoPaginas, copias)) return;
  ocupado_ = true;
  try {
    r.setTitle(windowTitle());
    if (preliminar) {
      MostrarPreliminar(r, [this, &r] {
        int n = 1;
        ImprimirReporte(r, configuracion_, kImprimirRangoPaginas, n, false);
      });
    } else {
      // The labels are as many as the copies asked here, whatever the print dialog says.
      r.copies = 1;
      EnviarReporte(r, 1);
    }
  } catch (const std::exception &e) {
    MostrarFallaImpresion(e);
  }
  // Reached after a normal run and after a failure caught above, so a failed print does not block
  // the next one.
  ocupado_ = false;
}

void TEtiquetasInvForm::PreviewClick() { Ejecutar(true); }
void TEtiquetasInvForm::PrintClick() { Ejecutar(false); }

// When eof and bof are both true there is no record to read, and the description and title keep
// their previous text.
void TEtiquetasInvForm::MostrarProducto() {
  if (tbinvent_.eof() && tbinvent_.bof()) return;
  descripcion_->setText(tbinvent_.field(QStringLiteral("Descripción")).asString());
  setWindowTitle(QStringLiteral("Etiquetas de Inventario: Producto #") + tbinvent_.field(QStringLiteral("Id")).asString());
}

void TEtiquetasInvForm::EIDButtonClick() {
  try {
    // The focus goes to the code box first, so that focusNextChild below moves on from there.
    eid_->setFocus();
    TInformacionForm *v = VentanaInformacion();
    // The search window works on this window's own table. ProductoHallado sets the index again
    // before searching, so it does not depend on the order chosen there.
    v->Tabla = &tbinvent_;
    v->CampoClave = 0;
    v->Columnas = {3, 4, 0, -1};
    v->TitulosBusqueda = {QStringLiteral("Nombre"), QStringLiteral("Referencia"), QStringLiteral("Código")};
    // Runs in step with the titles above: Nombre searches by Descripción_, Referencia by
    // Referencia_.
    v->IndicesBusqueda = {QStringLiteral("Descripción_"), QStringLiteral("Referencia_"), QString()};
    v->CamposDetalle.reset();
    v->ClaseDetalle = [] { return new TDetBrowse_Invent; };
    v->Filtro.clear();
    v->BotonInicial = 1;
    v->Clave.clear();
    if (!v->Ejecutar() || v->result() != QDialog::Accepted) return;
    eid_->setText(v->Clave);
    // setText does not emit textEdited, so the new code is checked by calling this directly.
    EIDExit();
    focusNextChild();
  } catch (...) {
    // A lookup that fails leaves the code as it was.
  }
}

// Besides answering, the search places tbinvent_ on the record that MostrarProducto reads. An
// exception counts as not found, which turns the output buttons off.
bool TEtiquetasInvForm::ProductoHallado() {
  try {
    tbinvent_.setIndexName(QString());
    return tbinvent_.findKey({eid_->text()});
  } catch (...) {
    return false;
  }
}

void TEtiquetasInvForm::OfrecerEtiquetas(bool hallado) {
  preview_->setEnabled(hallado);
  print_->setEnabled(hallado);
}

// The search must come before MostrarProducto, which reads the table's current record.
// codigoRevisado_ keeps the text just checked, so that keyPressEvent can tell whether the box has
// changed since.
void TEtiquetasInvForm::EIDExit() {
  OfrecerEtiquetas(ProductoHallado());
  codigoRevisado_ = eid_->text();
  MostrarProducto();
}

void TEtiquetasInvForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Escape) {
    CerrarConMarco(this);
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  // The buttons show F9 and F8 in their captions, as every report window does: the keys must
  // do what the captions promise, from whichever box has the focus. A code typed and not yet
  // left is taken as leaving the box would, so that the label and its title are of that code.
  if ((e->key() == Qt::Key_F9 || e->key() == Qt::Key_F8) && eid_->text() != codigoRevisado_) EIDExit();
  // The key calls the handler directly, so the button's enabled state has to be tested here; when
  // it is off, the key goes on to the base class.
  if (e->key() == Qt::Key_F9 && preview_->isEnabled()) {
    PreviewClick();
    return;
  }
  if (e->key() == Qt::Key_F8 && print_->isEnabled()) {
    PrintClick();
    return;
  }
  QWidget::keyPressEvent(e);
}

// Returning true consumes F12, so the line edit never receives it; other events follow the usual
// path.
bool TEtiquetasInvForm::eventFilter(QObject *o, QEvent *e) {
  if (o == eid_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F12) {
    EIDButtonClick();
    return true;
  }
  return QWidget::eventFilter(o, e);
}

// The window is created without a parent and deletes itself on closing. If the table does not
// open, it is deleted here without being shown.
void MostrarEtiquetasInventario(QWidget *principal) {
  auto *f = new TEtiquetasInvForm;
  f->setAttribute(Qt::WA_DeleteOnClose);
  try {
    if (!f->AbrirTablasFiltro()) {
      delete f;
      return;
    }
    TFormularioReporte::Mostrar(f, principal);
  } catch (...) {
    delete f;
  }
}

// Only the command is stored here; a new window is created each time it runs.
void RegistrarEtiquetasInventario(const QString &itemMenu) {
  TComandoMenu c;
  c.abrir = [](QWidget *principal) { MostrarEtiquetasInventario(principal); };
  AsignarComandoMenu(itemMenu, c);
}
