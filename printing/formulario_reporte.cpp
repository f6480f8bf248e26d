/*
 * Drives a report window from its filter boxes to the screen or the printer. Preview and print
 * share one path, Ejecutar, which loads and binds the layout on first use, asks the derived window
 * to copy its filters into the binder, and then shows or prints the report. Two pieces of state
 * steer it: the remembered outcome of the load, and the busy flag that blocks a second run and
 * holds off closing. The rest builds the code filters, resolves typed codes to names and ranges,
 * and moves the keyboard focus between boxes.
 */
#include "printing/formulario_reporte.h"

#include "core/widgets/ayuda.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "core/base/textos.h"
#include "core/widgets/formulario.h"
#include "platform/report/layoutfile.h"
#include "platform/report/preview.h"
#include "platform/report/printers.h"
#include "printing/campo_sistema.h"

TFormularioReporte::TFormularioReporte(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  MostrarPreliminar = [](rpt::Report &r, const std::function<void()> &imprimir) { rpt::PreviewReport(r, imprimir); };
}

// The report exists only once a load was attempted, hence the test; its data sets are closed while
// the report object is still alive.
TFormularioReporte::~TFormularioReporte() {
  if (reporte_) reporte_->closeDataSets();
}

QString TFormularioReporte::ArchivoReporte() const {
  return QDir(Contexto().RutaReportes).filePath(CodigoCatalogo(EntradaCatalogo) + QStringLiteral(".QR2"));
}

bool TFormularioReporte::CargarReporte() {
  if (intentado_) return cargado_;
  // Set before any work, so that a failure or an exception below also counts as the one attempt
  // and later calls just return cargado_.
  intentado_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    reporte_ = std::make_unique<rpt::Report>();
    rpt::Report &r = *reporte_;
    const bool leido = rpt::LayoutFile::load(ArchivoReporte(), r, [this, &r](const QByteArray &bloque) {
      // The settings reach the report only when the block reads as 17. A pending text-mode request
      // is applied to the record first, because modoDOS is copied from the record right after it.
      if (LeerBloqueImpresion(bloque, configuracion_) == 17) {
        if (pedirModoTexto_) configuracion_.FijarModoTexto(true);
        r.modoDOS = configuracion_.ModoTexto();
        r.emulacionDOS = configuracion_.Emulacion();
      }
    });
    if (leido) {
      // The data sets are opened and the vocabulary is set before Enlazar runs, so the derived
      // window binds against a report that is already prepared.
      r.openDataSets(Contexto().RutaDatos);
      r.vocabulary = VocabularioTarsel();  // the company fields print control.ini's data
      if (Enlazar(r)) {
        cargado_ = true;
      } else {
        // This exit skips the common restore below, so it undoes the override cursor itself, and
        // does so before the message so that the box does not appear under the wait cursor.
        QApplication::restoreOverrideCursor();
        MostrarMensaje(1057);
        return false;
      }
    }
  } catch (const std::exception &) {
    cargado_ = false;
  }
  QApplication::restoreOverrideCursor();
  return cargado_;
}

// Both conditions matter: after a failed load reporte_ can still hold an object while cargado_ is
// false. The report and its settings record are changed together so that they agree.
void TFormularioReporte::FijarModoTexto(bool si) {
  if (cargado_ && reporte_) {
    reporte_->modoDOS = si;
    configuracion_.FijarModoTexto(si);
  } else {
    pedirModoTexto_ = si;
  }
}

void TFormularioReporte::Ejecutar(bool preliminar) {
  if (ocupado_) return;
  // The order is needed: AplicarFiltros copies into the binder, which Enlazar creates during the
  // load.
  if (!CargarReporte() || !AplicarFiltros()) return;
  rpt::Report &r = *reporte_;
  int copias = 1;
  auto marcar = [this](bool si) {
    ocupado_ = si;
    for (QWidget *w : ControlesFiltro()) w->setEnabled(!si);
  };
  // The printer is chosen before the window is marked busy, so cancelling returns with the filters
  // still enabled and nothing to undo.
  if (!preliminar && !SeleccionarImpresora(r, configuracion_, kImprimirRangoPaginas, copias)) return;
  marcar(true);
  try {
    r.setTitle(windowTitle());
    if (preliminar) {
      // The preview's print button runs this later with its own copy count, so the printer is
      // asked for at that moment and not when the preview opens.
      MostrarPreliminar(r, [this, &r] {
        int n = 1;
        ImprimirReporte(r, configuracion_, kImprimirRangoPaginas, n, false);
      });
    } else if (copias >= 1) {
      r.copies = copias;
      QString error;
      if (!rpt::PrintReport(r, &error)) MostrarMensajeFmt(1061, {error});
    }
  } catch (const std::exception &e) {
    MostrarMensajeFmt(1061, {QString::fromUtf8(e.what())});
  }
  // Reached after success and after a caught exception alike, so a failed print does not leave the
  // window locked.
  marcar(false);
}

void TFormularioReporte::PreviewClick() { Ejecutar(true); }
void TFormularioReporte::PrintClick() { Ejecutar(false); }

QVBoxLayout *TFormularioReporte::CrearColumnaBotones() {
  auto *col = new QVBoxLayout;
  auto boton = [&](const QString &texto, const char *nombre) {
    auto *b = new QPushButton(texto, this);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setAutoDefault(false);
    col->addWidget(b);
    return b;
  };
  Preview = boton(QStringLiteral("Pantalla · F9"), "Preview");
  Print = boton(QStringLiteral("Imprimir · F8"), "Print");
  AbrirReporte = boton(QStringLiteral("Abrir Reportes"), "AbrirReporte");
  QuitarFiltrosBtn = boton(QStringLiteral("Quitar Filtros · F6"), "QuitarFiltros");
  Salir = boton(QStringLiteral("Salir"), "Salir");
  AyudaBtn = boton(QStringLiteral("&Ayuda"), "AyudaBtn");
  col->addStretch();
  connect(Preview, &QPushButton::clicked, this, [this] { PreviewClick(); });
  connect(Print, &QPushButton::clicked, this, [this] { PrintClick(); });
  connect(QuitarFiltrosBtn, &QPushButton::clicked, this, [this] { QuitarFiltros(); });
  connect(Salir, &QPushButton::clicked, this, [this] { close(); });
  // metaObject() is virtual and is read at the click, so the help topic is the class name of the
  // derived window, not of this base.
  connect(AyudaBtn, &QPushButton::clicked, this, [this] { ayuda::MostrarAyuda(0, QString::fromUtf8(metaObject()->className())); });
  return col;
}

TFormularioReporte::TFiltroCodigo *TFormularioReporte::AgregarFiltro(QVBoxLayout *donde, const QString &titulo,
                                                                     plat::Table *tabla, int campoClave,
                                                                     const QString &campoNombre,
                                                                     std::function<void(QLineEdit *)> buscar) {
  auto f = std::make_unique<TFiltroCodigo>();
  f->Tabla = tabla;
  f->CampoClave = campoClave;
  f->CampoNombre = campoNombre;
  TFiltroCodigo *p = f.get();
  // The vector holds pointers, so p, which the lambdas below capture, stays valid when later
  // filters make the vector grow.
  filtros_.push_back(std::move(f));
  if (!titulo.isEmpty()) donde->addWidget(new QLabel(titulo, this));
  for (bool desde : {true, false}) {
    auto *fila = new QHBoxLayout;
    fila->addWidget(new QLabel(desde ? QStringLiteral("Desde") : QStringLiteral("Hasta"), this));
    auto *caja = new QLineEdit(this);
    caja->setMaxLength(10);
    caja->setFixedWidth(100);
    caja->installEventFilter(this);
    auto *boton = new QToolButton(this);
    boton->setText(QStringLiteral("…"));
    // Without focus of its own, the button leaves the focus in the box when clicked, and Enter or
    // the arrows skip it.
    boton->setFocusPolicy(Qt::NoFocus);
    auto *nombre = new QLabel(this);
    nombre->setMinimumWidth(200);
    fila->addWidget(caja);
    fila->addWidget(boton);
    fila->addWidget(nombre, 1);
    donde->addLayout(fila);
    (desde ? p->Desde : p->Hasta) = caja;
    (desde ? p->NombreDesde : p->NombreHasta) = nombre;
    auto abrir = [this, p, caja, desde, buscar] {
      if (!buscar) return;
      const QString antes = caja->text();
      buscar(caja);
      // A lookup that changed nothing and left the focus elsewhere is ignored. Otherwise the name
      // is refreshed at once, since setting the text by code does not emit editingFinished.
      if (caja->text() != antes || caja->hasFocus()) {
        caja->setFocus();
        SalirFiltro(*p, desde);
        focusNextChild();
      }
    };
    connect(boton, &QToolButton::clicked, this, abrir);
    connect(caja, &QLineEdit::editingFinished, this, [this, p, desde] { SalirFiltro(*p, desde); });
    // F12 in the box opens the same lookup.
    buscadores_[caja] = abrir;
  }
  return p;
}

void TFormularioReporte::SalirFiltro(TFiltroCodigo &f, bool desde) {
  QLineEdit *caja = desde ? f.Desde : f.Hasta;
  QLabel *etiqueta = desde ? f.NombreDesde : f.NombreHasta;
  if (!caja || !etiqueta) return;
  if (caja->text().trimmed().isEmpty()) {
    etiqueta->clear();
    return;
  }
  try {
    if (f.Tabla && f.Tabla->isOpen() && f.Tabla->findKey({caja->text()})) {
      etiqueta->setText(f.Tabla->field(f.CampoNombre).asString());
      // With "C01" typed in Desde and Hasta blank, Hasta becomes "C01" and the range covers that
      // single code. The name is copied too, because setText does not trigger Hasta's own check.
      if (desde && f.Hasta && f.Hasta->text().trimmed().isEmpty()) {
        f.Hasta->setText(caja->text());
        if (f.NombreHasta) f.NombreHasta->setText(etiqueta->text());
      }
      return;
    }
  } catch (const std::exception &) {
  }
  // A code not found, a missing or closed table and an exception all end here.
  etiqueta->setText(TextoMensaje(1030));
}

bool TFormularioReporte::ObtenerRango(const TFiltroCodigo &f, QString &desde, QString &hasta) {
  const QString d = f.Desde ? f.Desde->text() : QString(), h = f.Hasta ? f.Hasta->text() : QString();
  if (d.isEmpty() && h.isEmpty()) return false;
  auto extremo = [&f](bool primero) {
    if (!f.Tabla || !f.Tabla->isOpen()) return QString();
    const QString indice = f.Tabla->indexName();
    // first() and last() follow the active index, so the table is switched to its unnamed index
    // for code order and the caller's index is put back afterwards. The table's position does
    // move.
    if (!indice.isEmpty()) f.Tabla->setIndexName(QString());
    primero ? f.Tabla->first() : f.Tabla->last();
    const QString v = f.Tabla->eof() && f.Tabla->bof() ? QString() : f.Tabla->field(f.CampoClave).asString();
    if (!indice.isEmpty()) f.Tabla->setIndexName(indice);
    return v;
  };
  // With "C01" and an empty Hasta, over a table whose last code is "Z99", the range is "C01" to
  // "Z99". An empty or closed table gives an empty text for that end.
  desde = d.isEmpty() ? extremo(true) : d;
  hasta = h.isEmpty() ? extremo(false) : h;
  return true;
}

void TFormularioReporte::Mostrar(TFormularioReporte *f, QWidget *principal) {
  QMdiArea *area = principal ? principal->findChild<QMdiArea *>(QStringLiteral("AreaMdi")) : nullptr;
  if (!area) {
    f->show();
    return;
  }
  principal->setUpdatesEnabled(false);
  QMdiSubWindow *sub = area->addSubWindow(f, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->adjustSize();
  sub->show();
  const int izquierda = std::max(0, (area->width() - sub->width()) / 2);
  // Done after show(), so that y() is the position the area gave. In an area 1000 wide, a window
  // of 600 goes to x 200 and one of 1200 to x 0; a y of 30 becomes 5, while 0 stays.
  sub->move(izquierda, std::min(sub->y(), 5));
  principal->setUpdatesEnabled(true);
}

void TFormularioReporte::keyPressEvent(QKeyEvent *e) {
  switch (e->key()) {
    case Qt::Key_F9: PreviewClick(); return;
    case Qt::Key_F8: PrintClick(); return;
    case Qt::Key_F6: QuitarFiltros(); return;
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return;
    default: QWidget::keyPressEvent(e);
  }
}

// Sees the keys of the boxes made by AgregarFiltro before they do. Enter is consumed here, so the
// name check comes from the box losing focus; F6, F8 and F9 pass through and can bubble up to
// keyPressEvent.
bool TFormularioReporte::eventFilter(QObject *o, QEvent *e) {
  if (e->type() == QEvent::KeyPress) {
    auto *k = static_cast<QKeyEvent *>(e);
    if (k->key() == Qt::Key_Up) { focusPreviousChild(); return true; }
    if (k->key() == Qt::Key_Down) { focusNextChild(); return true; }
    if (k->key() == Qt::Key_F12) {
      auto it = buscadores_.find(o);
      if (it != buscadores_.end()) it->second();
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) { focusNextChild(); return true; }
  }
  return QWidget::eventFilter(o, e);
}

// An ignored close also prevents the deletion set by WA_DeleteOnClose, which would destroy the
// report in mid-run. Inside the main window it is the enclosing subwindow that must be minimised,
// not the form within it.
void TFormularioReporte::closeEvent(QCloseEvent *e) {
  if (ocupado_) {
    e->ignore();
    (parentWidget() && qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this)->showMinimized();
    return;
  }
  e->accept();
}
