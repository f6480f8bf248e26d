/*
 * Asks for a document number and a kind, and closes accepted only when the number is found in that
 * kind's table. AgregarTipo gives each kind a position, which serves as its button's id and as the
 * index into the tables, filters, columns and search indexes. Buscar lets the user pick a row from
 * a list and remembers it, while Aceptar looks the number up under the kind's filter. If a
 * supplier is wanted, ResolverProveedor takes it from the remembered row, from a sole match or
 * from a second list.
 */
#include "documents/ventanas/cargar_documento.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/excepciones.h"
#include "core/base/textos.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/cajas.h"

namespace {

// The table's filter switched on with one text, and put back as it was afterwards.
class FiltroTemporal {
 public:
  // The old text and state are saved before the table is touched. A constructor that throws gets
  // no destructor call, which is why the catch block restores by itself. With an empty text the
  // table stays unfiltered.
  FiltroTemporal(plat::Table &t, const QString &texto) : t_(t), texto_(t.filter()), activo_(t.filtered()) {
    try {
      t_.setFiltered(false);
      t_.setFilter(texto);
      if (!texto.isEmpty()) t_.setFiltered(true);
    } catch (...) {
      // Not set (the server gone): the table's own filter is put back for the next try.
      Restaurar();
      throw;
    }
  }
  ~FiltroTemporal() { Restaurar(); }

 private:
  // Runs from the destructor too, possibly while another exception is unwinding, so nothing may
  // escape. The text is changed with the filter off, and the saved state comes last.
  void Restaurar() noexcept {
    try {
      t_.setFiltered(false);
      t_.setFilter(texto_);
      t_.setFiltered(activo_);
    } catch (...) {
      // The table keeps no filter rather than a wrong one.
    }
  }

  plat::Table &t_;
  QString texto_;
  bool activo_;
};

}  // namespace

TCargarDocumentoForm::TCargarDocumentoForm(QWidget *owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Cargar documento de..."));
  for (auto &c : Columnas) c = {-1, -1, -1, -1};
  // All kinds start as numbered, so ObtenerNumero pads their number; a cleared bit leaves the text
  // as typed.
  TiposNumerados.set();
  Label1 = new QLabel(QStringLiteral("&No. Documento"), this);
  EDocumento = new QLineEdit(this);
  EDocumento->setObjectName(QStringLiteral("EDocumento"));
  Label1->setBuddy(EDocumento);
  BuscarBtn = new QToolButton(this);
  BuscarBtn->setText(QStringLiteral("..."));
  // Without focus the button is passed over when Enter or Tab moves on from the number.
  BuscarBtn->setFocusPolicy(Qt::NoFocus);
  Grupos = new QGroupBox(QStringLiteral("&Tipo de Documento"), this);
  new QVBoxLayout(Grupos);
  Tipos = new QButtonGroup(this);
  AceptarBtn = new QPushButton(QStringLiteral("Cargar"), this);
  CancelarBtn = new QPushButton(QStringLiteral("Cancelar"), this);
  AyudaBtn = new QPushButton(QStringLiteral("&Ayuda"), this);
  AceptarBtn->setAutoDefault(false);

  auto *numero = new QHBoxLayout;
  numero->addWidget(Label1);
  numero->addWidget(EDocumento, 1);
  numero->addWidget(BuscarBtn);
  auto *botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(AceptarBtn);
  botones->addWidget(CancelarBtn);
  botones->addWidget(AyudaBtn);
  auto *todo = new QVBoxLayout(this);
  todo->addLayout(numero);
  todo->addWidget(Grupos);
  todo->addLayout(botones);

  connect(BuscarBtn, &QToolButton::clicked, this, [this] { Buscar(); });
  // textEdited fires for the user's typing but not for setText. A typed change means the
  // remembered row may no longer match the number, so it is dropped.
  connect(EDocumento, &QLineEdit::textEdited, this, [this] {
    eleccion_.reset();
    tablaEleccion_ = nullptr;
  });
  connect(Tipos, &QButtonGroup::idClicked, this, [this] { EDocumento->setFocus(); });
  connect(AceptarBtn, &QPushButton::clicked, this, [this] { Aceptar(); });
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(AyudaBtn, &QPushButton::clicked, this,
          [] { ayuda::MostrarAyuda(ayuda::kIndice, QStringLiteral("TCargarDocumentoForm")); });
  EDocumento->setFocus();
}

// The button's id is the table's position, so kinds must be added in the order of the per-kind
// arrays. Kinds beyond kMaximoTipos are ignored, which keeps those arrays within bounds. A null
// table is accepted: Buscar then does nothing and Aceptar shows message 1027.
void TCargarDocumentoForm::AgregarTipo(const QString &texto, plat::Table *tabla) {
  if (tablas_.size() >= kMaximoTipos) return;
  auto *b = new QRadioButton(texto, Grupos);
  Grupos->layout()->addWidget(b);
  Tipos->addButton(b, static_cast<int>(tablas_.size()));
  tablas_.append(tabla);
}

int TCargarDocumentoForm::TipoElegido() const { return Tipos->checkedId(); }

QString TCargarDocumentoForm::ObtenerNumero() const {
  const int k = TipoElegido();
  if (k >= 0 && k < kMaximoTipos && TiposNumerados.test(static_cast<size_t>(k)))
    return RellenarCeros(EDocumento->text(), 10);
  return EDocumento->text();
}

// A filled TipoDocumento, which Aceptar reads from the found row, wins over the chosen kind's
// filter text.
QString TCargarDocumentoForm::ObtenerTipo() const {
  if (!TipoDocumento.isEmpty()) return TipoDocumento;
  const int k = TipoElegido();
  if (k >= 0) return Filtros.value(k);
  return QStringLiteral("UKN");
}

void TCargarDocumentoForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // Kinds are added after construction, so the first one is checked here, unless a choice was
  // already made.
  if (!Tipos->buttons().isEmpty() && Tipos->checkedId() < 0) Tipos->button(0)->setChecked(true);
  EDocumento->setFocus();
}

void TCargarDocumentoForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Enter moves on, as the keyboard users of the program expect; the buttons take it themselves.
    if (auto *b = qobject_cast<QPushButton *>(focusWidget())) {
      b->click();
      return;
    }
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);  // Escape cancels
}

// A non-null table proves that k lies within the arrays indexed below. The number found replaces
// the typed one, and cancelling leaves everything as it was.
void TCargarDocumentoForm::Buscar() {
  const int k = TipoElegido();
  if (k < 0 || tablas_.value(k) == nullptr) return;
  plat::Table *t = tablas_[k];
  TInformacionForm *f = VentanaInformacion();
  f->Tabla = t;
  f->TitulosBusqueda = {QStringLiteral("Documento")};
  f->IndicesBusqueda = {Indices[static_cast<size_t>(k)]};
  f->BotonInicial = 1;
  f->Clave.clear();
  f->CampoClave = 0;
  f->Columnas = Columnas[static_cast<size_t>(k)];
  f->CamposDetalle = CamposDetalle[static_cast<size_t>(k)];
  f->Filtro = Filtros.value(k);
  f->ClaseDetalle = nullptr;
  if (!f->Ejecutar() || f->result() != QDialog::Accepted) return;
  EDocumento->setText(f->Clave);
  eleccion_.reset();
  tablaEleccion_ = nullptr;
  if (!f->Clave.isEmpty()) {
    // The same number can belong to several suppliers, so the row itself is remembered along with
    // its table, for ResolverProveedor to return to.
    eleccion_ = t->bookmark();
    tablaEleccion_ = t;
  }
}

void TCargarDocumentoForm::Aceptar() {
  const int k = TipoElegido();
  plat::Table *t = k >= 0 ? tablas_.value(k) : nullptr;
  // Set before the null check, so it reflects the latest attempt even when there is no table.
  tablaBuscada_ = t;
  if (t == nullptr) {
    EDocumento->setFocus();
    MostrarMensaje(1027);
    return;
  }
  const QString numero = ObtenerNumero();
  bool encontrado = false;
  {
    // The filter lasts only for this block; it is gone before the dialog accepts or any message
    // appears.
    FiltroTemporal filtro(*t, Filtros.value(k));
    const QString indice = t->indexName();
    t->setIndexName(QString());
    t->refresh();
    // The typed number is a bound key value, whatever it holds.
    encontrado = t->findKey({numero});
    if (encontrado) {
      // Must be read before ResolverProveedor, which compares the following rows with it.
      TipoDocumento = t->field(QStringLiteral("Tipo documento")).asString();
      if (ModoProveedor >= 0) ResolverProveedor(*t, numero);
    }
    // The index goes back only now because ResolverProveedor walks the rows in the search order.
    t->setIndexName(indice);
  }
  if (encontrado) {
    accept();
    return;
  }
  // The table without the kind's filter again: the caller may look for what the filter left out.
  EDocumento->setFocus();
  // MotivoAusente can give a more precise reason by throwing ETarsel, whose message is then shown
  // instead of 1027.
  try {
    if (MotivoAusente) MotivoAusente(k, numero);
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return;
  }
  MostrarMensaje(1027);
}

// Expects the table on the row that findKey found, with TipoDocumento already set. A row picked in
// Buscar settles the supplier without asking, but only if it came from this same table, and it is
// used once.
void TCargarDocumentoForm::ResolverProveedor(plat::Table &t, const QString &numero) {
  if (eleccion_ && tablaEleccion_ == &t) {
    t.gotoBookmark(*eleccion_);
    eleccion_.reset();
    tablaEleccion_ = nullptr;
    ProveedorDocumento = t.field(2).asString();
    return;
  }
  const plat::Bookmark encontrado = t.bookmark();
  int cuenta = 0;
  // Counts neighbouring rows with the same number and type, stopping at the first that differs: 7,
  // 7, 8 gives 2. Counting moves the cursor, hence the bookmark taken before and the return after
  // it.
  for (; !t.eof() && t.field(0).asString() == numero &&
         t.field(QStringLiteral("Tipo documento")).asString() == TipoDocumento;
       t.next())
    ++cuenta;
  t.gotoBookmark(encontrado);
  if (cuenta < 2) {
    ProveedorDocumento = t.field(2).asString();
    return;
  }
  const int k = TipoElegido();
  TInformacionForm *f = VentanaInformacion();
  f->Tabla = &t;
  f->TitulosBusqueda = {QStringLiteral("Documento"), QStringLiteral("Proveedor")};
  f->IndicesBusqueda = {QString(), QStringLiteral("Proveedor_Emisión_")};
  f->BotonInicial = 1;
  f->Clave.clear();
  // The list hands back field 2, the same field read directly in the two cases above, where Buscar
  // asks for field 0.
  f->CampoClave = 2;
  f->Columnas = Columnas[static_cast<size_t>(k)];
  f->CamposDetalle = CamposDetalle[static_cast<size_t>(k)];
  // The number goes into the filter as a constant of the engine's language: a bound value.
  const QString porNumero = QStringLiteral("([Documento] = %1)").arg(plat::FilterQuote(numero));
  const QString propio = Filtros.value(k);
  // The kind's own condition is kept, so the list offers only this number's rows within the chosen
  // kind.
  f->Filtro = propio.isEmpty() ? porNumero : propio + QStringLiteral(" and ") + porNumero;
  f->ClaseDetalle = nullptr;
  // Cleared first, so a cancelled list leaves no supplier from an earlier attempt.
  ProveedorDocumento.clear();
  if (f->Ejecutar() && f->result() == QDialog::Accepted) ProveedorDocumento = f->Clave;
}

// The minimum width only grows: a shorter title later does not shrink it.
void TCargarDocumentoForm::changeEvent(QEvent *e) {
  QDialog::changeEvent(e);
  // The frame shows the whole title ("Cargar documento de..." or the caller's): room for it and
  // for the frame's own buttons.
  if (e->type() == QEvent::WindowTitleChange)
    setMinimumWidth(std::max(minimumWidth(), QFontMetrics(QApplication::font()).horizontalAdvance(windowTitle()) + 120));
}
