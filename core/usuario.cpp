/*
 * Answers what the logged-in user may do, from the rights flags, the denied menu options and the
 * comma-separated invoicing options of the user record. Management rights count only while the
 * user is connected. Invoicing options that are absent allow everything, while unreadable flags
 * refuse everything they govern. The defaults for a sale come from the same options, and the form
 * helper turns the rights into enabled buttons.
 */
#include "core/usuario.h"

#include <QStringList>
#include <QWidget>

#include "core/configuracion.h"
#include "core/terminacion.h"
#include "platform/inifile.h"

namespace {

// The fields of "Opciones" when they carry invoicing options ("FC" first), else empty.
QStringList CamposOpciones(const QString &opciones) {
  // In "FC,5,C01,V02,3" the flags are 5, the customer C01, the seller V02 and the warehouse 3.
  if (opciones.isEmpty()) return {};
  QStringList campos = opciones.split(',');
  if (campos.first() != QLatin1String("FC")) return {};
  return campos;
}

// -1: no invoicing options (everything allowed); -2: flags unreadable; else the flags.
int BanderasOpciones(const QString &opciones) {
  const QStringList campos = CamposOpciones(opciones);
  if (campos.isEmpty()) return -1;
  bool ok = false;
  // A missing field reads as empty text and fails to convert, so "FC" alone gives -2 and refuses,
  // rather than -1, which would allow everything.
  const int banderas = campos.value(1).toInt(&ok);
  return ok ? banderas : -2;
}

bool PermiteBandera(const QString &opciones, int bit) {
  const int banderas = BanderasOpciones(opciones);
  if (banderas == -1) return true;
  if (banderas == -2) return false;
  return (banderas & bit) != 0;
}

}  // namespace

TUsuario::TUsuario() = default;
TUsuario::~TUsuario() = default;

QString TUsuario::TextoEstado() const {
  if (nombre_.isEmpty()) return QString();
  return QStringLiteral("Usuario : [ ") + nombre_ + QStringLiteral(" ]");
}

bool TUsuario::EsUsuarioActual(const QString &codigo) const {
  return conectado_ && codigo == codigo_;
}

TOpcionesDenegadas TUsuario::OpcionesDenegadas() const {
  TOpcionesDenegadas denegadas;
  // Three characters per option: "005012" denies options 5 and 12.
  for (qsizetype i = 0; i < menu_.size(); i += 3) {
    bool ok = false;
    const int opcion = menu_.mid(i, 3).toInt(&ok);
    if (!ok) {
      // A damaged rights record must not leave the user with more rights than intended.
      TerminarAplicacion();
      // Should the call above return, the damaged group is passed over and the rest is still read.
      continue;
    }
    // Three digits can reach 999; numbers above 255 are ignored.
    if (opcion >= 0 && opcion <= 255) denegadas.set(size_t(opcion));
  }
  return denegadas;
}

bool TUsuario::EsGerente() const { return conectado_ && (gerencia_ & kGerenciaGerente); }
bool TUsuario::PuedeAgregar() const { return conectado_ && (gerencia_ & kGerenciaAgregar); }
bool TUsuario::PuedeModificar() const { return conectado_ && (gerencia_ & kGerenciaModificar); }
bool TUsuario::PuedeEliminar() const { return conectado_ && (gerencia_ & kGerenciaEliminar); }

bool TUsuario::PermiteExistenciaCero() const { return PermiteBandera(opciones_, kOpcExistenciaCero); }
bool TUsuario::PermiteCambiarDescuento() const {
  return PermiteBandera(opciones_, kOpcCambiarDescuento);
}
bool TUsuario::PermiteCambiarFlete() const { return PermiteBandera(opciones_, kOpcCambiarFlete); }

// Each price level is also opened by the flags of the levels above it: with kOpcPrecioMayor as the
// only price flag, levels 1 to 3 are allowed and 4 is not. Only readable flags are cached, so code
// that changes opciones_ must set cacheOpciones_ back to -1 or the old flags stay in force.
bool TUsuario::PermitePrecio(int nivel) {
  if (cacheOpciones_ == -1) {
    const int banderas = BanderasOpciones(opciones_);
    if (banderas == -1) return true;
    if (banderas == -2) return false;
    cacheOpciones_ = banderas;
  }
  const int b = cacheOpciones_;  // -1 has every bit set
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
  // With invoicing options present their field is final, even when empty; the control file serves
  // only users without them.
  if (!campos.isEmpty()) return campos.value(2);
  return plat::IniFile::Read(ArchivoControl, QStringLiteral("Descuento Facturas"),
                             QStringLiteral("ClientePuntoVenta"));
}

QString TUsuario::VendedorPorDefecto() const {
  const QStringList campos = CamposOpciones(opciones_);
  if (!campos.isEmpty()) return campos.value(3);
  return plat::IniFile::Read(ArchivoControl, QStringLiteral("Descuento Facturas"),
                             QStringLiteral("VendedorPuntoVenta"));
}

int TUsuario::DepositoPorDefecto() const {
  const QStringList campos = CamposOpciones(opciones_);
  bool ok = false;
  const int deposito = campos.value(4).toInt(&ok);
  // Missing, unreadable or out-of-range values, such as 6, fall back to warehouse 1.
  return ok && deposito >= 1 && deposito <= 5 ? deposito : 1;
}

QString UsuarioActual() {
  return Usuario && Usuario->Conectado() ? Usuario->CodigoUsuario() : QString();
}

// Saving needs the modify right for an existing record and the add right for a new one; deleting
// also needs an existing record. Without a user both buttons are disabled, and a form lacking
// either button is accepted.
void AplicarDerechosBotones(QWidget *form, bool registroExistente) {
  if (!form) return;
  const TUsuario *u = Usuario;
  if (auto *registrar = form->findChild<QWidget *>(QStringLiteral("RegistrarBtn")))
    registrar->setEnabled(u && ((registroExistente && u->PuedeModificar()) ||
                                (!registroExistente && u->PuedeAgregar())));
  if (auto *eliminar = form->findChild<QWidget *>(QStringLiteral("EliminarBtn")))
    eliminar->setEnabled(u && registroExistente && u->PuedeEliminar());
}
