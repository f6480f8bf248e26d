/*
 * Shows the customer or provider whose key it is given, in boxes and choices the user cannot
 * change. Each constructor registers its boxes once, and the caption of a box doubles as the name
 * of the column it shows. AbrirDetalle opens the pane's tables and passes the key to
 * MostrarDetalle, which finds the row and copies it through that list, or empties the pane when
 * the key is not there. Radio groups, check marks and the category's name are outside that copy
 * and are set one by one afterwards.
 */
#include "masters/ventanas/detbrowse_cuentas.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <utility>

#include "core/base/contexto.h"
#include "core/base/mensajes.h"

namespace {

// The position of a text here is the id of its radio button, so the order must match the titles
// given to Grupo: "1" is id 0, "Precio Máximo".
const QStringList kTiposPrecio{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
// Same order as the customer's "Denominación Fiscal" titles: "EX" is at position 2 and checks
// "Exento".
const QStringList kDenominacionesCliente{QStringLiteral("CN"), QStringLiteral("NC"), QStringLiteral("EX"),
                                         QStringLiteral("EP")};
const QStringList kDenominacionesProveedor{QStringLiteral("NA"), QStringLiteral("ET")};

// Opens one of the pane's own tables in the data folder; false when it cannot be opened (the
// pane then stays empty: a lookup must go on without it).
bool Abrir(plat::Table &t, const char *nombre) {
  // A later call finds the table open and leaves its folder and name alone.
  if (t.isOpen()) return true;
  t.setFolder(Contexto().RutaDatos);
  t.setTableName(QString::fromLatin1(nombre));
  // Only plat::DataError counts as a table that cannot be opened; other exceptions go on to the
  // caller.
  try {
    t.open();
  } catch (const plat::DataError &) {
    return false;
  }
  return true;
}

// One-character flags read true when they start with "T", "t", "Y" or "y".
bool Verdadero(const QString &s) { return !s.isEmpty() && QStringLiteral("TtYy").contains(s.at(0)); }

}  // namespace

TDetBrowseCuenta::TDetBrowseCuenta(QWidget *owner) : TFDetBrowse(owner) {
  contenido_ = new QWidget;
  rejilla_ = new QGridLayout(contenido_);
  rejilla_->setHorizontalSpacing(6);
  rejilla_->setVerticalSpacing(3);
}

// `fila_` is the next free row, and a box on the right uses the row before it without moving it
// on. "R.I.F." takes row 1 and leaves `fila_` at 2, so "N.I.T." lands on row 1 too, in columns 2
// and 3. A pane therefore cannot begin with a right-hand box. Changing a caption also changes the
// column that is read, except for TVista::Aparte.
QLineEdit *TDetBrowseCuenta::Caja(const QString &titulo, int ancho, TVista vista, bool aLaDerecha) {
  auto *e = new QLineEdit(contenido_);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  if (ancho > 0) e->setFixedWidth(ancho);
  else e->setFixedWidth(270);
  if (vista == TVista::Monto || vista == TVista::Entero) e->setAlignment(Qt::AlignRight);
  // Aparte boxes are registered as well, so that VaciarCampos empties them with the rest.
  campos_.append({e, titulo, vista});
  auto *etiqueta = new QLabel(titulo, contenido_);
  if (aLaDerecha) {
    rejilla_->addWidget(etiqueta, fila_ - 1, 2);
    rejilla_->addWidget(e, fila_ - 1, 3, Qt::AlignLeft);
  } else {
    rejilla_->addWidget(etiqueta, fila_, 0);
    rejilla_->addWidget(e, fila_++, 1, 1, ancho > 0 ? 1 : 3, Qt::AlignLeft);
  }
  return e;
}

QButtonGroup *TDetBrowseCuenta::Grupo(const QString &titulo, const QStringList &titulos, int columnas,
                                      bool aLaDerecha) {
  auto *caja = new QGroupBox(titulo, contenido_);
  auto *g = new QGridLayout(caja);
  auto *grupo = new QButtonGroup(caja);
  grupo->setExclusive(false);  // so that no choice shows for a value that is none of them
  for (int i = 0; i < titulos.size(); ++i) {
    auto *b = new QRadioButton(titulos[i], caja);
    // Ignoring mouse and focus keeps the choice from being changed without the greyed look of a
    // disabled button.
    b->setAttribute(Qt::WA_TransparentForMouseEvents);
    b->setFocusPolicy(Qt::NoFocus);
    // Elegir compares this id with the position of the stored text.
    grupo->addButton(b, i);
    // Choices fill row by row: with two columns, the one with i = 3 goes to row 1, column 1.
    g->addWidget(b, i / columnas, i % columnas);
  }
  if (aLaDerecha) rejilla_->addWidget(caja, fila_ - 1, 2, 1, 2);
  else rejilla_->addWidget(caja, fila_++, 0, 1, 4);
  return grupo;
}

// Marks are not in `campos_`, so each pane has to set and clear its own.
QCheckBox *TDetBrowseCuenta::Marca(const QString &titulo) {
  auto *c = new QCheckBox(titulo, contenido_);
  c->setAttribute(Qt::WA_TransparentForMouseEvents);
  c->setFocusPolicy(Qt::NoFocus);
  rejilla_->addWidget(c, fila_++, 0, 1, 4);
  return c;
}

// The match is exact, case included. A text not in the list gives -1, which no id equals, so every
// button is unchecked. Each button has to be set because the group is not exclusive and would not
// release the old choice itself.
void TDetBrowseCuenta::Elegir(QButtonGroup *g, const QStringList &valores, const QString &valor) {
  const int elegido = valores.indexOf(valor);
  for (QAbstractButton *b : g->buttons()) b->setChecked(g->id(b) == elegido);
}

// Has to be the constructor's last step: `fila_` is by then the first empty row, and its stretch
// takes the spare height so the controls stay together at the top. adjustSize comes before the
// width is read, so that it covers all the controls.
void TDetBrowseCuenta::Terminar() {
  rejilla_->setRowStretch(fila_, 1);
  contenido_->adjustSize();
  ZonaDetalle->setWidget(contenido_);
  AnchoDetalle = contenido_->width();
}

QString TDetBrowseCuenta::Monto(double x) { return FormatearMensaje(QStringLiteral("%n"), {x}); }

// `t` must already be on the row to show. Aparte boxes are left untouched and keep their old text
// until the pane writes them.
void TDetBrowseCuenta::MostrarCampos(plat::Table &t) {
  for (const TCampoCaja &c : campos_) {
    switch (c.vista) {
      case TVista::Texto: c.caja->setText(t.field(c.campo).asString()); break;
      case TVista::Monto: c.caja->setText(Monto(t.field(c.campo).asFloat())); break;
      case TVista::Entero: c.caja->setText(QString::number(t.field(c.campo).asInteger())); break;
      case TVista::Aparte: break;
    }
  }
}

void TDetBrowseCuenta::VaciarCampos() {
  for (const TCampoCaja &c : campos_) c.caja->clear();
}

// ---- customers ------------------------------------------------------------------------------

TDetBrowse_Client::TDetBrowse_Client(QWidget *owner) : TDetBrowseCuenta(owner) {
  ENombre = Caja(QStringLiteral("Nombre"), 0);
  ERIF = Caja(QStringLiteral("R.I.F."), 100);
  ENIT = Caja(QStringLiteral("N.I.T."), 100, TVista::Texto, true);
  EDireccion = Caja(QStringLiteral("Dirección"), 0);
  ETelefono = Caja(QStringLiteral("Teléfono"), 100);
  EFax = Caja(QStringLiteral("Fax"), 100, TVista::Texto, true);
  ECorreo = Caja(QStringLiteral("Correo Electronico"), 0);
  ENotas = Caja(QStringLiteral("Notas"), 0);
  // The customer's row holds only the category's key; the name comes from the other table, so the
  // general copy must skip this box.
  ECategoria = Caja(QStringLiteral("Categoría"), 0, TVista::Aparte);
  ELimite = Caja(QStringLiteral("Límite de crédito"), 100, TVista::Monto);
  EDias = Caja(QStringLiteral("Días de crédito"), 60, TVista::Entero, true);
  ERetencion = Caja(QStringLiteral("% Retención"), 100, TVista::Monto);
  EDescuento = Caja(QStringLiteral("% Descuento"), 60, TVista::Monto, true);
  TipoPrecio = Grupo(QStringLiteral("Tipo de Precio"),
                     {QStringLiteral("Precio Máximo"), QStringLiteral("Precio Oferta"), QStringLiteral("Precio Mayor"),
                      QStringLiteral("Precio Mínimo")},
                     2);
  Denominacion = Grupo(QStringLiteral("Denominación Fiscal"),
                       {QStringLiteral("Contribuyente"), QStringLiteral("No Contribuyente"), QStringLiteral("Exento"),
                        QStringLiteral("Exportación")},
                       2);
  CBEditarDatos = Marca(QStringLiteral("Editar datos fiscales"));
  CBRequiereClave = Marca(QStringLiteral("Requiere Clave al facturar"));
  Terminar();
}

void TDetBrowse_Client::AbrirDetalle(const QString &clave) {
  TFDetBrowse::AbrirDetalle(clave);
  // Both tables are required. If the categories fail, the customers are not even tried, and
  // MostrarDetalle then returns at once because Clientes is closed.
  if (!Abrir(Categorias, "TBCATCLI") || !Abrir(Clientes, "TBCLIENT")) return;
  MostrarDetalle(clave);
}

void TDetBrowse_Client::Vaciar() {
  VaciarCampos();
  // An empty text is in neither list, so this unchecks the whole group.
  Elegir(TipoPrecio, kTiposPrecio, QString());
  Elegir(Denominacion, kDenominacionesCliente, QString());
  CBEditarDatos->setChecked(false);
  CBRequiereClave->setChecked(false);
}

void TDetBrowse_Client::MostrarDetalle(const QString &clave) {
  if (!Clientes.isOpen()) return;
  // Without emptying, the pane would go on showing the previous customer beside a key that has no
  // record.
  if (!Clientes.findKey({clave})) {
    Vaciar();
    return;
  }
  // The column names carry accents, so they are read as UTF-8.
  auto texto = [this](const char *campo) { return Clientes.field(QString::fromUtf8(campo)).asString(); };
  MostrarCampos(Clientes);
  const QString categoria = texto("Categoría");
  // The tests run in order: an empty key is not searched for, and a key without a category leaves
  // the box empty instead of showing the key.
  ECategoria->setText(!categoria.isEmpty() && Categorias.isOpen() && Categorias.findKey({categoria})
                          ? Categorias.field(QStringLiteral("Nombre")).asString()
                          : QString());
  // Trimmed because Elegir wants an exact match: " 2" would otherwise check nothing instead of
  // "Precio Oferta".
  Elegir(TipoPrecio, kTiposPrecio, texto("Tipo de precio").trimmed());
  // This flag is stored as text and judged by its first character, while the next one is read as a
  // boolean.
  CBEditarDatos->setChecked(Verdadero(texto("Editar datos fiscales")));
  CBRequiereClave->setChecked(Clientes.field(QStringLiteral("Requiere Clave")).asBoolean());
  Elegir(Denominacion, kDenominacionesCliente, texto("Denominación fiscal"));
}

// ---- providers ------------------------------------------------------------------------------

TDetBrowse_Provee::TDetBrowse_Provee(QWidget *owner) : TDetBrowseCuenta(owner) {
  ENombre = Caja(QStringLiteral("Nombre"), 0);
  EContacto = Caja(QStringLiteral("Contacto"), 0);
  ERIF = Caja(QStringLiteral("R.I.F."), 100);
  ENIT = Caja(QStringLiteral("N.I.T."), 100, TVista::Texto, true);
  EDireccion = Caja(QStringLiteral("Dirección"), 0);
  ETelefono = Caja(QStringLiteral("Teléfono"), 100);
  EFax = Caja(QStringLiteral("Fax"), 100, TVista::Texto, true);
  ELimite = Caja(QStringLiteral("Límite de crédito"), 100, TVista::Monto);
  EDias = Caja(QStringLiteral("Días de crédito"), 60, TVista::Entero, true);
  ERetencion = Caja(QStringLiteral("% Retención"), 100, TVista::Monto);
  ENotas = Caja(QStringLiteral("Notas"), 0);
  // The titles follow the order of kDenominacionesProveedor: "NA" checks "Nacional" and "ET"
  // checks "Extranjero".
  Denominacion = Grupo(QStringLiteral("Denominación fiscal"), {QStringLiteral("Nacional"), QStringLiteral("Extranjero")}, 2);
  Terminar();
}

void TDetBrowse_Provee::AbrirDetalle(const QString &clave) {
  TFDetBrowse::AbrirDetalle(clave);
  // When the table does not open, the later calls to MostrarDetalle do nothing, and the next
  // AbrirDetalle tries again.
  if (!Abrir(Proveedores, "TBPROVEE")) return;
  MostrarDetalle(clave);
}

void TDetBrowse_Provee::Vaciar() {
  VaciarCampos();
  Elegir(Denominacion, kDenominacionesProveedor, QString());
}

void TDetBrowse_Provee::MostrarDetalle(const QString &clave) {
  if (!Proveedores.isOpen()) return;
  // A key that is not found clears boxes and choices, so nothing of the last provider remains.
  if (!Proveedores.findKey({clave})) {
    Vaciar();
    return;
  }
  MostrarCampos(Proveedores);
  Elegir(Denominacion, kDenominacionesProveedor, Proveedores.field(QStringLiteral("Denominación fiscal")).asString());
}
