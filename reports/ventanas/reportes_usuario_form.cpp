/*
 * Shows a report layout file in a window where the user filters its main table, looks at the
 * resulting rows and previews or prints it. The file is loaded once into reporte_, and enlazador_
 * binds it to the data folder and supplies the table, fields and indexes that fill the boxes.
 * Conditions travel from the boxes through AplicarFiltros to enlazador_, both when the results tab
 * is opened and before each run. Crear must load the report before it prepares the options, and
 * both come before the window is shown. While a report runs, ocupado_ blocks a second run and
 * keeps the window from closing.
 */
#include "reports/ventanas/reportes_usuario_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/cajas.h"
#include "core/widgets/impresoras.h"
#include "core/widgets/ventana_mdi.h"
#include "platform/data/data.h"
#include "platform/report/layoutfile.h"
#include "platform/report/printers.h"
#include "platform/report/vista/preview.h"
#include "printing/campo_sistema.h"
#include "printing/ventanas/formulario_reporte.h"

namespace {

// Answers the first main area found in a top-level window, or null when no window has one;
// MostrarReporte then opens the form as a window of its own.
QMdiArea *AreaPrincipal() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *area = w->findChild<QMdiArea *>(QStringLiteral("AreaMdi"))) return area;
  return nullptr;
}

}  // namespace

TReportesCreadoUsuarioForm::TReportesCreadoUsuarioForm(const QString &archivo, const QString &titulo, QWidget *parent)
    : QWidget(parent), Archivo(archivo) {
  // Closing the window deletes it, so whoever shows it must not keep the pointer or delete it
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("ReportesCreadoUsuarioForm"));
  setWindowTitle(titulo);
  // Kept as a replaceable function, so a caller can put something else in place of the preview
  // window before PreviewClick.
  MostrarPreliminar = [](rpt::Report &r, const std::function<void()> &imprimir) { rpt::PreviewReport(r, imprimir); };
  Construir();
}

// The body runs before any member is destroyed, so the data sets are closed while enlazador_ still
// exists. reporte_ is null if nothing was loaded or if loading ended in an ETarsel.
TReportesCreadoUsuarioForm::~TReportesCreadoUsuarioForm() {
  if (reporte_) {
    reporte_->beforePrint = nullptr;
    reporte_->closeDataSets();
  }
}

// ---- building -----------------------------------------------------------------------------------

void TReportesCreadoUsuarioForm::Construir() {
  auto *raiz = new QHBoxLayout(this);
  auto *izquierda = new QVBoxLayout;
  raiz->addLayout(izquierda, 1);

  carpeta_ = new QTabWidget(this);
  carpeta_->setObjectName(QStringLiteral("Carpeta"));
  izquierda->addWidget(carpeta_);

  opcionesTabla_ = new QWidget;
  opcionesTabla_->setObjectName(QStringLiteral("OpcionesTabla"));
  auto *ot = new QVBoxLayout(opcionesTabla_);
  auto *filaTabla = new QHBoxLayout;
  filaTabla->addWidget(new QLabel(QStringLiteral("Tabla principal del Reporte:"), opcionesTabla_));
  edit1_ = new QLineEdit(opcionesTabla_);
  edit1_->setObjectName(QStringLiteral("Edit1"));
  edit1_->setReadOnly(true);
  filaTabla->addWidget(edit1_, 1);
  ot->addLayout(filaTabla);
  auto *filaOrden = new QHBoxLayout;
  filaOrden->addWidget(new QLabel(QStringLiteral("Ordenar por"), opcionesTabla_));
  orden_ = new QComboBox(opcionesTabla_);
  orden_->setObjectName(QStringLiteral("SortFieldComboBox1"));
  filaOrden->addWidget(orden_, 1);
  ot->addLayout(filaOrden);
  ot->addWidget(new QLabel(QStringLiteral("Por favor seleccione los criterios para filtrar los registros :"), opcionesTabla_));
  auto *rejilla = new QGridLayout;
  rejilla->addWidget(new QLabel(QStringLiteral("Campo :"), opcionesTabla_), 0, 1);
  rejilla->addWidget(new QLabel(QStringLiteral("Comparación :"), opcionesTabla_), 0, 2);
  rejilla->addWidget(new QLabel(QStringLiteral("Valor:"), opcionesTabla_), 0, 3);
  for (int i = 0; i < kCondiciones; ++i) {
    const QString n = QString::number(i + 1);
    // A join links a row to the one above, so the first row has none. BoolOpComboBox1 therefore
    // stands in the second row, beside FieldComboBox2, and is kept in uniones_[0].
    if (i > 0) {
      auto *u = new QComboBox(opcionesTabla_);
      u->setObjectName(QStringLiteral("BoolOpComboBox") + QString::number(i));
      u->addItems({QString(), QStringLiteral(" Y "), QStringLiteral(" O ")});
      u->setFixedWidth(60);
      uniones_[i - 1] = u;
      rejilla->addWidget(u, i + 1, 0);
    }
    campos_[i] = new QComboBox(opcionesTabla_);
    campos_[i]->setObjectName(QStringLiteral("FieldComboBox") + n);
    comparaciones_[i] = new QComboBox(opcionesTabla_);
    comparaciones_[i]->setObjectName(QStringLiteral("CompComboBox") + n);
    // Condiciones passes on the position in this list, not the text, so the order of the entries
    // matters.
    comparaciones_[i]->addItems(TReportesCreadosUsuarios::Comparaciones());
    valores_[i] = new QLineEdit(opcionesTabla_);
    valores_[i]->setObjectName(QStringLiteral("ValueEdit") + n);
    rejilla->addWidget(campos_[i], i + 1, 1);
    rejilla->addWidget(comparaciones_[i], i + 1, 2);
    rejilla->addWidget(valores_[i], i + 1, 3);
  }
  rejilla->setColumnStretch(1, 2);
  rejilla->setColumnStretch(2, 2);
  rejilla->setColumnStretch(3, 3);
  ot->addLayout(rejilla);
  ot->addStretch();
  carpeta_->addTab(opcionesTabla_, QStringLiteral("&Opciones"));

  opcionesConsulta_ = new QWidget;
  opcionesConsulta_->setObjectName(QStringLiteral("OpcionesConsulta"));
  auto *oc = new QVBoxLayout(opcionesConsulta_);
  oc->addWidget(new QLabel(
      QStringLiteral("Usted puede cambiar aqui la consulta del reporte (solo para usuarios que conozcan el lenguaje SQL)"),
      opcionesConsulta_));
  sql_ = new QPlainTextEdit(opcionesConsulta_);
  sql_->setObjectName(QStringLiteral("SQLMemo"));
  oc->addWidget(sql_);
  carpeta_->addTab(opcionesConsulta_, QStringLiteral("Opciones"));

  vista_ = new QWidget;
  vista_->setObjectName(QStringLiteral("VistaResultados"));
  auto *vr = new QVBoxLayout(vista_);
  rejilla_ = new QTableWidget(vista_);
  rejilla_->setObjectName(QStringLiteral("DBGrid1"));
  rejilla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rejilla_->verticalHeader()->setVisible(false);
  vr->addWidget(rejilla_);
  carpeta_->addTab(vista_, QStringLiteral("Vista preliminar de información"));
  // Connected after the tabs are added, because adding the first one already changes the current
  // tab and would call CarpetaChange.
  connect(carpeta_, &QTabWidget::currentChanged, this, [this](int p) { CarpetaChange(p); });

  auto *modo = new QCheckBox(QStringLiteral("Imprimir en Modo MS-DOS (solo texto)"), this);
  modo->setObjectName(QStringLiteral("chImprimirModoDOS"));
  izquierda->addWidget(modo);
  // The choice is kept in configuracion_ and, if a report is loaded, copied to it too, so both
  // agree at the next run.
  connect(modo, &QCheckBox::toggled, this, [this](bool si) {
    configuracion_.FijarModoTexto(si);
    if (reporte_) reporte_->modoDOS = si;
  });

  raiz->addLayout(
      CrearBotonesReporte(this, [this] { PreviewClick(); }, [this] { PrintClick(); }, [this] { QuitarFiltrosClick(); }));
}

// ---- loading ------------------------------------------------------------------------------------

bool TReportesCreadoUsuarioForm::CargarReporte() {
  // Loading is tried only once. Later calls, such as the one in each Ejecutar, repeat the first
  // answer, so a failed load is not tried again.
  if (intentado_) return cargado_;
  intentado_ = true;
  // Override cursors stack, so each way out has to restore exactly once, and before any message is
  // shown.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool incompleto = false;
  try {
    reporte_ = std::make_unique<rpt::Report>();
    rpt::Report &r = *reporte_;
    // The layout reader hands over blocks of bytes while it loads. The print settings are taken
    // into the report and the check box only when LeerBloqueImpresion answers 17.
    const bool leido = rpt::LayoutFile::load(Archivo, r, [this, &r](const QByteArray &bloque) {
      if (LeerBloqueImpresion(bloque, configuracion_) == 17) {
        r.modoDOS = configuracion_.ModoTexto();
        r.emulacionDOS = configuracion_.Emulacion();
        if (auto *ch = Control<QCheckBox>(QStringLiteral("chImprimirModoDOS"))) {
          // Without the blocker, setChecked would fire the toggled handler and write the value
          // just read back into configuracion_.
          const QSignalBlocker quieto(ch);
          ch->setChecked(r.modoDOS);
        }
      }
    });
    if (leido) {
      r.vocabulary = VocabularioTarsel();
      cargado_ = enlazador_.Enlazar(r, Contexto().RutaDatos);
      // Separates a layout that was read but could not be bound, which gets message 1057, from one
      // that could not be read, which only answers false.
      incompleto = !cargado_;
    }
  } catch (const ETarsel &e) {
    QApplication::restoreOverrideCursor();
    MostrarExcepcion(e);
    reporte_.reset();
    return cargado_ = false;
  } catch (const std::exception &) {
    cargado_ = false;
  }
  QApplication::restoreOverrideCursor();
  if (incompleto) MostrarMensaje(1057);
  return cargado_;
}

void TReportesCreadoUsuarioForm::PrepararOpciones() {
  const bool tabla = enlazador_.Tabla() != nullptr;
  if (tabla) {
    edit1_->setText(enlazador_.NombreTabla());
    orden_->clear();
    orden_->addItems(enlazador_.Indices());
    orden_->setCurrentIndex(enlazador_.IndiceActual());
    for (QComboBox *c : campos_) {
      c->clear();
      // The blank entry must stay first: QuitarFiltrosClick clears a condition by going back to
      // index 0.
      c->addItem(QString());
      c->addItems(enlazador_.Campos());
    }
  }
  // The engine's layouts read tables only: there is never a query to show.
  carpeta_->setTabVisible(carpeta_->indexOf(opcionesTabla_), tabla);
  carpeta_->setTabVisible(carpeta_->indexOf(opcionesConsulta_), false);
}

// Every row is included, even blank ones, so the list has kCondiciones entries in screen order.
// Each carries the join before it: " O " chosen in the second row goes with the second condition,
// and the first has an empty join.
QList<TCondicionUsuario> TReportesCreadoUsuarioForm::Condiciones() const {
  QList<TCondicionUsuario> l;
  for (int i = 0; i < kCondiciones; ++i)
    l << TCondicionUsuario{campos_[i]->currentText(), comparaciones_[i]->currentIndex(), valores_[i]->text(),
                           i > 0 ? uniones_[i - 1]->currentText() : QString()};
  return l;
}

// Answers true when there is no table, as there is nothing to filter, and false once the error has
// been shown to the user.
bool TReportesCreadoUsuarioForm::AplicarFiltros() {
  if (!enlazador_.Tabla()) return true;
  try {
    enlazador_.AplicarFiltros(Condiciones());
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return false;
  }
  return true;
}

void TReportesCreadoUsuarioForm::LlenarVista() {
  // clear() empties the cells and headings but keeps the row count, so the rows are removed
  // separately.
  rejilla_->clear();
  rejilla_->setRowCount(0);
  plat::Table *t = enlazador_.Tabla();
  if (!t) return;
  const QStringList campos = enlazador_.Campos();
  rejilla_->setColumnCount(static_cast<int>(campos.size()));
  rejilla_->setHorizontalHeaderLabels(campos);
  try {
    for (t->first(); !t->eof(); t->next()) {
      const int fila = rejilla_->rowCount();
      rejilla_->insertRow(fila);
      // Cells are read by position, which relies on Campos() listing the fields in the table's own
      // order.
      for (int c = 0; c < campos.size(); ++c)
        rejilla_->setItem(fila, c, new QTableWidgetItem(t->field(c).asString()));
    }
    // The grid walks the binder's own table, so the cursor is put back on the first record
    // afterwards.
    t->first();
  } catch (const plat::DataError &e) {
    MostrarError(e.message());
  }
  rejilla_->resizeColumnsToContents();
}

void TReportesCreadoUsuarioForm::CarpetaChange(int pagina) {
  // Only arriving at the results tab refills the grid. The conditions are applied again each time,
  // so edits made on the options tab show up on the next visit.
  if (carpeta_->widget(pagina) != vista_) return;
  AplicarFiltros();
  LlenarVista();
}

// ---- preview and print --------------------------------------------------------------------------

void TReportesCreadoUsuarioForm::Ejecutar(bool preliminar) {
  // A second F8 or F9 during a run stops here, before it can touch the report in use.
  if (ocupado_ || !CargarReporte()) return;
  AplicarFiltros();
  TTecladoDeReporte teclado(this);
  // The last argument is called with the busy state: it locks the tabs, so the conditions cannot
  // change during the run, and sets the flag closeEvent looks at.
  EjecutarReporte(*reporte_, configuracion_, preliminar, windowTitle(), MostrarPreliminar, [this](bool si) {
    ocupado_ = si;
    carpeta_->setEnabled(!si);
  });
}

void TReportesCreadoUsuarioForm::PreviewClick() { Ejecutar(true); }
void TReportesCreadoUsuarioForm::PrintClick() { Ejecutar(false); }

void TReportesCreadoUsuarioForm::QuitarFiltrosClick() {
  if (enlazador_.Tabla()) {
    // The joins keep their choice, as the user left them.
    for (int i = 0; i < kCondiciones; ++i) {
      campos_[i]->setCurrentIndex(0);
      comparaciones_[i]->setCurrentIndex(0);
      valores_[i]->clear();
    }
    // Leaving the results tab means its rows are read again, now without conditions, when the user
    // goes back to it.
    carpeta_->setCurrentWidget(opcionesTabla_);
    orden_->setFocus();
  }
}

// ---- window -------------------------------------------------------------------------------------

TReportesCreadoUsuarioForm *TReportesCreadoUsuarioForm::Crear(const QString &archivo, const QString &titulo) {
  if (!QFile::exists(archivo)) return nullptr;
  auto *f = new TReportesCreadoUsuarioForm(archivo, titulo);
  // A window that failed to load was never shown, so it is deleted directly here and the caller
  // gets null, as for a file that does not exist.
  if (!f->CargarReporte()) {
    delete f;
    return nullptr;
  }
  // Must come before the window is shown, because showEvent picks the first tab from the
  // visibility set here.
  f->PrepararOpciones();
  return f;
}

void TReportesCreadoUsuarioForm::MostrarReporte(const QString &archivo, const QString &titulo) {
  TReportesCreadoUsuarioForm *f = Crear(archivo, titulo);
  if (!f) return;
  QMdiArea *area = AreaPrincipal();
  if (!area) {
    f->adjustSize();
    // Centres the window on the usable screen: with 1920 × 1080 free from the origin, a 600 × 400
    // window goes to (660, 340).
    if (QScreen *s = QApplication::primaryScreen()) f->move(s->availableGeometry().center() - f->rect().center());
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
    return;
  }
  TColocacionMdi colocacion;
  colocacion.Marco = kMarcoDialogoMdi;
  colocacion.Preparar = [](QMdiSubWindow &sub) { sub.adjustSize(); };
  QMdiSubWindow *sub = MostrarEnAreaMdi(area, f, colocacion);
  // Centred across the area but never past its left edge: in an area 1000 wide, a window of 600
  // goes to x = 200 and one of 1200 to x = 0. The top is at most 5, so y = 40 becomes 5 and y = 3
  // stays.
  sub->move(std::max(0, (area->width() - sub->width()) / 2), std::min(sub->y(), 5));
}

void TReportesCreadoUsuarioForm::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // A window can be shown again, for example after being minimized; only the first time chooses
  // the tab and the focus, so the user's place is kept later.
  if (!primeraVez_) return;
  primeraVez_ = false;
  if (carpeta_->isTabVisible(carpeta_->indexOf(opcionesTabla_))) {
    carpeta_->setCurrentWidget(opcionesTabla_);
    orden_->setFocus();
  } else if (carpeta_->isTabVisible(carpeta_->indexOf(opcionesConsulta_))) {
    carpeta_->setCurrentWidget(opcionesConsulta_);
    sql_->setFocus();
  } else {
    carpeta_->setCurrentWidget(vista_);
  }
}

void TReportesCreadoUsuarioForm::keyPressEvent(QKeyEvent *e) {
  // Keys arrive here when the focused control does not take them. Enter moves to the next control,
  // as Tab does, instead of starting a print.
  switch (e->key()) {
    case Qt::Key_F9: PreviewClick(); return;
    case Qt::Key_F8: PrintClick(); return;
    case Qt::Key_F6: QuitarFiltrosClick(); return;
    case Qt::Key_Escape: CerrarConMarco(this); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return;
    default: QWidget::keyPressEvent(e);
  }
}

void TReportesCreadoUsuarioForm::closeEvent(QCloseEvent *e) {
  // Accepting the close would delete the window, and the report with it, in the middle of a run.
  // It is minimized instead: the MDI frame if it has one, otherwise the window itself.
  if (ocupado_) {
    e->ignore();
    (parentWidget() && qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this)->showMinimized();
    return;
  }
  e->accept();
}
