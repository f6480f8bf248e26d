/*
 * Checks users against the users table and answers what the current one may do. The Asignar
 * methods store a name or password and call Autenticar, which runs Verificar once both are
 * present; a match loads the row, and TerminarLogin then turns it into a login. While someone is
 * logged in, the same methods fill a separate authorization pair, so codigo_ and clave_ stay as
 * they were. The rights are kept as texts from the row and interpreted when asked for. The table
 * may be borrowed or owned, which decides who deletes it.
 */
#include "core/base/usuario.h"

#include <QCoreApplication>
#include <QStringList>

#include "core/base/cifrado_claves.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/menu_comandos.h"
#include "core/base/terminacion.h"
#include "core/base/textos.h"
#include "platform/data/data.h"
#include "platform/inifile.h"

namespace {

// The fields of "Opciones" when they carry invoicing options ("FC" first), else empty.
QStringList CamposOpciones(const QString &opciones) {
  if (opciones.isEmpty()) return {};
  // The fields after "FC" are the flags, the default customer, the default salesperson and the
  // default warehouse. Callers read them with value(), which gives an empty text when the record
  // is shorter.
  QStringList campos = opciones.split(',');
  if (campos.first() != QLatin1String("FC")) return {};
  return campos;
}

// -1: no invoicing options (everything allowed); -2: flags unreadable; else the flags.
int BanderasOpciones(const QString &opciones) {
  const QStringList campos = CamposOpciones(opciones);
  if (campos.isEmpty()) return -1;
  bool ok = false;
  const int banderas = campos.value(1).toInt(&ok);
  return ok ? banderas : -2;
}

// Missing options allow everything, while unreadable flags deny everything: an empty record
// answers true, and "FC,x" answers false for each bit.
bool PermiteBandera(const QString &opciones, int bit) {
  const int banderas = BanderasOpciones(opciones);
  if (banderas == -1) return true;
  if (banderas == -2) return false;
  return (banderas & bit) != 0;
}

}  // namespace

// A new object reads the table the current user holds at that moment, if any.
TUsuario::TUsuario() {
  if (const TUsuario *actual = Contexto().Usuario) tabla_ = actual->tabla_;
}

TUsuario::~TUsuario() {
  // A borrowed table belongs to its lender; only one opened by AbrirTablaUsuarios is deleted here.
  if (tablaPropia_ && tabla_) delete tabla_.data();
}

QString ClaveNombreUsuario(const QString &nombre) {
  // Searches must use this same form of the name: " pedro " becomes "PEDRO".
  return CodificarTexto(nombre.trimmed().toUpper(), QStringLiteral("TARSEL7"));
}

void TUsuario::PrestarTabla(plat::Table *tabla) {
  // An owned table is deleted before it is replaced, unless the same table is being handed in,
  // which would leave a dangling pointer.
  if (tablaPropia_ && tabla_ && tabla_ != tabla) delete tabla_.data();
  tablaPropia_ = false;
  tabla_ = tabla;
}

void TUsuario::DevolverTabla(plat::Table *tabla) {
  // Nothing happens when this object has since moved on to another table or owns the one it holds.
  if (tabla_ == tabla && !tablaPropia_) tabla_ = nullptr;
}

bool TUsuario::AbrirTablaUsuarios() {
  auto *tabla = new plat::Table(Contexto().RutaDatos, QStringLiteral("TBSISSEG"), QString(), QCoreApplication::instance());
  try {
    tabla->open();
  } catch (const plat::DataError &) {
    delete tabla;
    return false;
  }
  PrestarTabla(tabla);
  // This has to follow PrestarTabla, which clears the flag; otherwise the table would be treated
  // as borrowed.
  tablaPropia_ = true;
  return true;
}

void TUsuario::EntrarSinUsuarios() {
  codigo_ = QStringLiteral("Sin Usuario");
  clave_.clear();
  menu_.clear();
  // With menu_ and opciones_ empty, no menu option is denied and no invoicing option is
  // restricted.
  opciones_.clear();
  gerencia_ = kGerenciaTodos;
  cacheOpciones_ = -1;
  conectado_ = true;
}

// Forgets any earlier match, so that TerminarLogin accepts only one made during this login.
void TUsuario::ComenzarLogin() { verificado_ = false; }

void TUsuario::TerminarLogin(bool aceptado) {
  // Only a name and password that matched a row log the user in.
  conectado_ = aceptado && verificado_;
}

void TUsuario::AsignarUsuario(const QString &nombre) {
  (conectado_ ? nombreAutorizacion_ : codigo_) = nombre;
  Autenticar();
}

void TUsuario::AsignarClave(const QString &clave) {
  (conectado_ ? claveAutorizacion_ : clave_) = clave;
  Autenticar();
}

// Both values are stored before the check, so a new name is never tried with the password left
// from an earlier attempt.
void TUsuario::AsignarCredenciales(const QString &nombre, const QString &clave) {
  (conectado_ ? nombreAutorizacion_ : codigo_) = nombre;
  (conectado_ ? claveAutorizacion_ : clave_) = clave;
  Autenticar();
}

void TUsuario::Autenticar() {
  // Verificar counts wrong passwords in fallas_. Once the count reaches 4, the next attempt is not
  // checked at all.
  if (fallas_ > 3) {
    TerminarAplicacion();
    return;
  }
  if (!tabla_) return;
  if (conectado_) {
    if (!nombreAutorizacion_.isEmpty() && !claveAutorizacion_.isEmpty())
      Verificar(nombreAutorizacion_, claveAutorizacion_);
  } else if (!codigo_.isEmpty() && !clave_.isEmpty()) {
    Verificar(codigo_, clave_);
  }
}

// The parameters are references to the stored pair, so clearing the rejected value keeps
// Autenticar from trying it again until a new one is assigned. An unknown name clears the name, a
// wrong password clears only the password.
void TUsuario::Verificar(QString &nombre, QString &clave) {
  // The index is chosen anew before each search because the table can be shared with other
  // objects.
  tabla_->setIndexName(QString());
  if (!tabla_->findKey({ClaveNombreUsuario(nombre)})) {
    nombre.clear();
    throw ETarsel(TextoMensaje(1081), 1081);
  }
  const QString almacenada =
      CodificarTexto(tabla_->field(QStringLiteral("PASS")).asString(), nombre.trimmed().toUpper());
  if (!VerificarClave(clave, almacenada)) {
    ++fallas_;
    clave.clear();
    throw ETarsel(TextoMensaje(1082), 1082);
  }
  CargarDatos();
  verificado_ = true;
}

// Reads the row on which the table stands, so it must follow a successful findKey.
void TUsuario::CargarDatos() {
  if (!tabla_) return;
  plat::Table &t = *tabla_;
  const QString llave = t.field(QStringLiteral("UserName")).asString();
  nombre_ = t.field(QStringLiteral("Nombre")).asString();
  menu_ = CodificarTexto(t.field(QStringLiteral("Menu")).asString(), llave);
  opciones_ = CodificarTexto(t.field(QStringLiteral("Opciones")).asString(), llave);
  gerencia_ = quint16(t.field(QStringLiteral("Gerencia")).asInteger());
  const QString impreso = t.field(QStringLiteral("Impreso a")).asString();
  modoImpresion_ = impreso.isEmpty() ? QChar() : impreso.at(0);
  impresora_ = t.field(QStringLiteral("Impresora por defecto")).asString();
  // The cached flags came from the previous opciones_ and must be read again.
  cacheOpciones_ = -1;
}

// Looks the user up again and refreshes the rights. If the row is gone or the password no longer
// matches, the old data stay; the answer is true either way.
bool TUsuario::RecargarDatos() {
  if (!conectado_ || codigo_.isEmpty() || clave_.isEmpty() || !tabla_) return true;
  tabla_->setIndexName(QString());
  if (tabla_->findKey({ClaveNombreUsuario(codigo_)}) &&
      VerificarClave(clave_, tabla_->field(QStringLiteral("PASS")).asString()))
    CargarDatos();
  return true;
}

// Checks and logs in within one call, opening the table if there is none. Failures answer false
// instead of raising, and the login state changes only after every check has passed.
bool TUsuario::ValidarUsuario(const QString &nombre, const QString &clave) {
  if (!tabla_ && !AbrirTablaUsuarios()) return false;
  if (nombre.isEmpty() || clave.isEmpty()) return false;
  tabla_->setIndexName(QString());
  if (!tabla_->findKey({ClaveNombreUsuario(nombre)})) return false;
  if (!VerificarClave(clave, tabla_->field(QStringLiteral("PASS")).asString())) return false;
  CargarDatos();
  clave_ = clave;
  conectado_ = true;
  verificado_ = true;
  return true;
}

QString TUsuario::TextoEstado() const {
  if (nombre_.isEmpty()) return QString();
  return QStringLiteral("Usuario : [ ") + nombre_ + QStringLiteral(" ]");
}

bool TUsuario::EsUsuarioActual(const QString &codigo) const {
  return conectado_ && codigo == codigo_;
}

TOpcionesDenegadas TUsuario::OpcionesDenegadas() const {
  TOpcionesDenegadas denegadas;
  // The text holds the denied options as groups of three digits: "005012" denies options 5 and 12.
  for (qsizetype i = 0; i < menu_.size(); i += 3) {
    bool ok = false;
    const int opcion = menu_.mid(i, 3).toInt(&ok);
    if (!ok) {
      // A damaged rights record must not leave the user with more rights than intended.
      TerminarAplicacion();
      continue;
    }
    if (opcion >= 0 && opcion <= 255) denegadas.set(size_t(opcion));
  }
  return denegadas;
}

// These four rights need a login as well as the bit, whereas the Permite methods look only at the
// invoicing options.
bool TUsuario::EsGerente() const { return conectado_ && (gerencia_ & kGerenciaGerente); }
bool TUsuario::PuedeAgregar() const { return conectado_ && (gerencia_ & kGerenciaAgregar); }
bool TUsuario::PuedeModificar() const { return conectado_ && (gerencia_ & kGerenciaModificar); }
bool TUsuario::PuedeEliminar() const { return conectado_ && (gerencia_ & kGerenciaEliminar); }

bool TUsuario::PermiteExistenciaCero() const { return PermiteBandera(opciones_, kOpcExistenciaCero); }
bool TUsuario::PermiteCambiarDescuento() const {
  return PermiteBandera(opciones_, kOpcCambiarDescuento);
}
bool TUsuario::PermiteCambiarFlete() const { return PermiteBandera(opciones_, kOpcCambiarFlete); }

bool TUsuario::PermitePrecio(int nivel) {
  // Only readable flags are cached; the answers for missing or unreadable options are worked out
  // on each call.
  if (cacheOpciones_ == -1) {
    const int banderas = BanderasOpciones(opciones_);
    if (banderas == -1) return true;
    if (banderas == -2) return false;
    cacheOpciones_ = banderas;
  }
  const int b = cacheOpciones_;  // -1 has every bit set
  // A higher price level is accepted by fewer flags. kOpcPrecioMayor alone passes levels 1 to 3
  // but is not consulted for level 4; level 0 asks about changing the price.
  switch (nivel) {
    case 0: return b & kOpcCambiarPrecio;
    case 1: return b & (kOpcPrecioMaximo | kOpcPrecioOferta | kOpcPrecioMayor | kOpcPrecioTodos);
    case 2: return b & (kOpcPrecioOferta | kOpcPrecioMayor | kOpcPrecioTodos);
    case 3: return b & (kOpcPrecioMayor | kOpcPrecioTodos);
    case 4: return b & kOpcPrecioTodos;
    default: return true;
  }
}

QString TUsuario::ClientePorDefecto() const {
  const QStringList campos = CamposOpciones(opciones_);
  // When invoicing options exist their field is final, even if empty; the control file is read
  // only for users without them.
  if (!campos.isEmpty()) return campos.value(2);
  return plat::IniFile::Read(Contexto().ArchivoControl(), QStringLiteral("Descuento Facturas"),
                             QStringLiteral("ClientePuntoVenta"));
}

QString TUsuario::VendedorPorDefecto() const {
  const QStringList campos = CamposOpciones(opciones_);
  if (!campos.isEmpty()) return campos.value(3);
  return plat::IniFile::Read(Contexto().ArchivoControl(), QStringLiteral("Descuento Facturas"),
                             QStringLiteral("VendedorPuntoVenta"));
}

int TUsuario::DepositoPorDefecto() const {
  const QStringList campos = CamposOpciones(opciones_);
  bool ok = false;
  const int deposito = campos.value(4).toInt(&ok);
  // A missing, unreadable or out-of-range warehouse becomes 1, so a field of "7" gives 1.
  return ok && deposito >= 1 && deposito <= 5 ? deposito : 1;
}

QString UsuarioActual() {
  const TUsuario *usuario = Contexto().Usuario;
  return usuario && usuario->Conectado() ? usuario->CodigoUsuario() : QString();
}

bool OpcionPermitida(const QString &item) {
  const TUsuario *u = Contexto().Usuario;
  const TItemMenu *i = BuscarItemMenu(item);
  // Without a user, for an unknown item or for a tag outside 1 to 255 there is no denial to look
  // up, so the option is allowed.
  if (!u || !i || i->tag <= 0 || i->tag > 255) return true;
  return !u->OpcionesDenegadas().test(size_t(i->tag));
}
