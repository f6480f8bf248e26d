#include "masters/ventanas/detbrowse_cuentas.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <utility>

#include "core/base/contexto.h"
#include "core/base/mensajes.h"

namespace {

const QStringList kTiposPrecio{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
const QStringList kDenominacionesCliente{QStringLiteral("CN"), QStringLiteral("NC"), QStringLiteral("EX"),
                                         QStringLiteral("EP")};
const QStringList kDenominacionesProveedor{QStringLiteral("NA"), QStringLiteral("ET")};

// Opens one of the pane's own tables in the data folder; false when it cannot be opened (the
// pane then stays empty: a lookup must go on without it).
bool Abrir(plat::Table &t, const char *nombre) {
  if (t.isOpen()) return true;
  t.setFolder(Contexto().RutaDatos);
  t.setTableName(QString::fromLatin1(nombre));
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

QLineEdit *TDetBrowseCuenta::Caja(const QString &titulo, int ancho, bool monto, bool aLaDerecha) {
  auto *e = new QLineEdit(contenido_);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  if (ancho > 0) e->setFixedWidth(ancho);
  else e->setFixedWidth(270);
  if (monto) e->setAlignment(Qt::AlignRight);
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
    b->setAttribute(Qt::WA_TransparentForMouseEvents);
    b->setFocusPolicy(Qt::NoFocus);
    grupo->addButton(b, i);
    g->addWidget(b, i / columnas, i % columnas);
  }
  if (aLaDerecha) rejilla_->addWidget(caja, fila_ - 1, 2, 1, 2);
  else rejilla_->addWidget(caja, fila_++, 0, 1, 4);
  return grupo;
}

QCheckBox *TDetBrowseCuenta::Marca(const QString &titulo) {
  auto *c = new QCheckBox(titulo, contenido_);
  c->setAttribute(Qt::WA_TransparentForMouseEvents);
  c->setFocusPolicy(Qt::NoFocus);
  rejilla_->addWidget(c, fila_++, 0, 1, 4);
  return c;
}

void TDetBrowseCuenta::Elegir(QButtonGroup *g, const QStringList &valores, const QString &valor) {
  const int elegido = valores.indexOf(valor);
  for (QAbstractButton *b : g->buttons()) b->setChecked(g->id(b) == elegido);
}

void TDetBrowseCuenta::Terminar() {
  rejilla_->setRowStretch(fila_, 1);
  contenido_->adjustSize();
  ZonaDetalle->setWidget(contenido_);
  AnchoDetalle = contenido_->width();
}

QString TDetBrowseCuenta::Monto(double x) { return FormatearMensaje(QStringLiteral("%n"), {x}); }

// ---- customers ------------------------------------------------------------------------------

TDetBrowse_Client::TDetBrowse_Client(QWidget *owner) : TDetBrowseCuenta(owner) {
  ENombre = Caja(QStringLiteral("Nombre"), 0);
  ERIF = Caja(QStringLiteral("R.I.F."), 100);
  ENIT = Caja(QStringLiteral("N.I.T."), 100, false, true);
  EDireccion = Caja(QStringLiteral("Dirección"), 0);
  ETelefono = Caja(QStringLiteral("Teléfono"), 100);
  EFax = Caja(QStringLiteral("Fax"), 100, false, true);
  ECorreo = Caja(QStringLiteral("Correo Electronico"), 0);
  ENotas = Caja(QStringLiteral("Notas"), 0);
  ECategoria = Caja(QStringLiteral("Categoría"), 0);
  ELimite = Caja(QStringLiteral("Límite de crédito"), 100, true);
  EDias = Caja(QStringLiteral("Días de crédito"), 60, true, true);
  ERetencion = Caja(QStringLiteral("% Retención"), 100, true);
  EDescuento = Caja(QStringLiteral("% Descuento"), 60, true, true);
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
  if (!Abrir(Categorias, "TBCATCLI") || !Abrir(Clientes, "TBCLIENT")) return;
  MostrarDetalle(clave);
}

void TDetBrowse_Client::Vaciar() {
  for (QLineEdit *e : {ENombre, ERIF, ENIT, EDireccion, ETelefono, EFax, ECorreo, ENotas, ECategoria, ELimite, EDias,
                       ERetencion, EDescuento})
    e->clear();
  Elegir(TipoPrecio, kTiposPrecio, QString());
  Elegir(Denominacion, kDenominacionesCliente, QString());
  CBEditarDatos->setChecked(false);
  CBRequiereClave->setChecked(false);
}

void TDetBrowse_Client::MostrarDetalle(const QString &clave) {
  if (!Clientes.isOpen()) return;
  if (!Clientes.findKey({clave})) {
    Vaciar();
    return;
  }
  auto texto = [this](const char *campo) { return Clientes.field(QString::fromUtf8(campo)).asString(); };
  auto real = [this](const char *campo) { return Clientes.field(QString::fromUtf8(campo)).asFloat(); };
  ENombre->setText(texto("Nombre"));
  ERIF->setText(texto("R.I.F."));
  ENIT->setText(texto("N.I.T."));
  EDireccion->setText(texto("Dirección"));
  ETelefono->setText(texto("Teléfono"));
  EFax->setText(texto("Fax"));
  ECorreo->setText(texto("Correo Electronico"));
  ENotas->setText(texto("Notas"));
  const QString categoria = texto("Categoría");
  ECategoria->setText(!categoria.isEmpty() && Categorias.isOpen() && Categorias.findKey({categoria})
                          ? Categorias.field(QStringLiteral("Nombre")).asString()
                          : QString());
  ELimite->setText(Monto(real("Límite de crédito")));
  EDias->setText(QString::number(Clientes.field(QStringLiteral("Días de crédito")).asInteger()));
  ERetencion->setText(Monto(real("% Retención")));
  EDescuento->setText(Monto(real("% Descuento")));
  Elegir(TipoPrecio, kTiposPrecio, texto("Tipo de precio").trimmed());
  CBEditarDatos->setChecked(Verdadero(texto("Editar datos fiscales")));
  CBRequiereClave->setChecked(Clientes.field(QStringLiteral("Requiere Clave")).asBoolean());
  Elegir(Denominacion, kDenominacionesCliente, texto("Denominación fiscal"));
}

// ---- providers ------------------------------------------------------------------------------

TDetBrowse_Provee::TDetBrowse_Provee(QWidget *owner) : TDetBrowseCuenta(owner) {
  ENombre = Caja(QStringLiteral("Nombre"), 0);
  EContacto = Caja(QStringLiteral("Contacto"), 0);
  ERIF = Caja(QStringLiteral("R.I.F."), 100);
  ENIT = Caja(QStringLiteral("N.I.T."), 100, false, true);
  EDireccion = Caja(QStringLiteral("Dirección"), 0);
  ETelefono = Caja(QStringLiteral("Teléfono"), 100);
  EFax = Caja(QStringLiteral("Fax"), 100, false, true);
  ELimite = Caja(QStringLiteral("Límite de crédito"), 100, true);
  EDias = Caja(QStringLiteral("Días de crédito"), 60, true, true);
  ERetencion = Caja(QStringLiteral("% Retención"), 100, true);
  ENotas = Caja(QStringLiteral("Notas"), 0);
  Denominacion = Grupo(QStringLiteral("Denominación fiscal"), {QStringLiteral("Nacional"), QStringLiteral("Extranjero")}, 2);
  Terminar();
}

void TDetBrowse_Provee::AbrirDetalle(const QString &clave) {
  TFDetBrowse::AbrirDetalle(clave);
  if (!Abrir(Proveedores, "TBPROVEE")) return;
  MostrarDetalle(clave);
}

void TDetBrowse_Provee::Vaciar() {
  for (QLineEdit *e : {ENombre, EContacto, ERIF, ENIT, EDireccion, ETelefono, EFax, ELimite, EDias, ERetencion, ENotas})
    e->clear();
  Elegir(Denominacion, kDenominacionesProveedor, QString());
}

void TDetBrowse_Provee::MostrarDetalle(const QString &clave) {
  if (!Proveedores.isOpen()) return;
  if (!Proveedores.findKey({clave})) {
    Vaciar();
    return;
  }
  auto texto = [this](const char *campo) { return Proveedores.field(QString::fromUtf8(campo)).asString(); };
  auto real = [this](const char *campo) { return Proveedores.field(QString::fromUtf8(campo)).asFloat(); };
  ENombre->setText(texto("Nombre"));
  EContacto->setText(texto("Contacto"));
  ERIF->setText(texto("R.I.F."));
  ENIT->setText(texto("N.I.T."));
  EDireccion->setText(texto("Dirección"));
  ETelefono->setText(texto("Teléfono"));
  EFax->setText(texto("Fax"));
  ELimite->setText(Monto(real("Límite de crédito")));
  EDias->setText(QString::number(Proveedores.field(QStringLiteral("Días de crédito")).asInteger()));
  ERetencion->setText(Monto(real("% Retención")));
  ENotas->setText(texto("Notas"));
  Elegir(Denominacion, kDenominacionesProveedor, texto("Denominación fiscal"));
}
