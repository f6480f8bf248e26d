/*
 * Loads, checks, saves and deletes one user's record, with an in-memory object standing between
 * the caller and the table. Leer fills the object and clears Nuevo when the user exists; Verificar
 * judges what was typed; Grabar reads Nuevo to choose between appending a row and editing the one
 * it finds. Grabar does not call Verificar, so the caller has to do that first. Menu and Opciones
 * go through CodificarTexto with the user's key both when read and when written.
 */
#include "core/base/registro_usuario.h"

#include "core/base/cifrado_claves.h"
#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/base/usuario.h"
#include "platform/data/data.h"

const QString kTablaUsuarios = QStringLiteral("TBSISSEG");

namespace {

const QString kUserName = QStringLiteral("UserName");
const QString kPass = QStringLiteral("PASS");
const QString kNombre = QStringLiteral("Nombre");
const QString kMenu = QStringLiteral("Menu");
const QString kOpciones = QStringLiteral("Opciones");
const QString kGerencia = QStringLiteral("Gerencia");
const QString kMostrarSeleccion = QStringLiteral("Mostrar selección");
const QString kImpresoA = QStringLiteral("Impreso a");
const QString kImpresora = QStringLiteral("Impresora por defecto");

[[noreturn]] void FallaGrabacion() { throw ETarsel(TextoMensaje(1031), 1031); }

bool Buscar(plat::Table &tabla, const QString &llave) {
  tabla.setIndexName(QString());
  return tabla.findKey({ClaveNombreUsuario(llave)});
}

}  // namespace

QString TRegistroUsuario::Llave() const { return UserName.trimmed().toUpper(); }

int TRegistroUsuario::ColumnaNombre(const plat::Table &tabla) { return tabla.fieldIndex(kNombre); }

bool TRegistroUsuario::Leer(plat::Table &tabla, const QString &nombre) {
  // Copied before the reset: nombre is a reference and may be this object's own UserName, which
  // the assignment below replaces.
  const QString nombreUsuario = nombre;
  *this = TRegistroUsuario();
  UserName = nombreUsuario;
  if (!Buscar(tabla, Llave())) return false;
  const QString llave = tabla.field(kUserName).asString();
  Nuevo = false;
  Nombre = tabla.field(kNombre).asString();
  Menu = CodificarTexto(tabla.field(kMenu).asString(), llave);
  Opciones = CodificarTexto(tabla.field(kOpciones).asString(), llave);
  Gerencia = int(tabla.field(kGerencia).asInteger());
  MostrarSeleccion = tabla.field(kMostrarSeleccion).asBoolean();
  // Anything but "D", an empty value too, counts as the user's own printer.
  ImpresoraPropia = tabla.field(kImpresoA).asString() != QLatin1String("D");
  ImpresoraPorDefecto = tabla.field(kImpresora).asString();
  return true;
}

int TRegistroUsuario::Verificar(TCampoUsuario *campo) const {
  auto falla = [campo](TCampoUsuario c, int numero) {
    if (campo) *campo = c;
    return numero;
  };
  if (Llave().isEmpty()) return falla(TCampoUsuario::Usuario, 257);
  if (Nombre.trimmed().isEmpty()) return falla(TCampoUsuario::Nombre, 257);
  // A stored user keeps his password when none is typed.
  if (Nuevo && Clave.isEmpty()) return falla(TCampoUsuario::Clave, 257);
  // Applies to a stored user too: a confirmation typed with no password gives 1168, while both
  // left empty pass.
  if (Clave != ClaveConfirmada) return falla(TCampoUsuario::Clave, 1168);
  return falla(TCampoUsuario::Ninguno, 0);
}

void TRegistroUsuario::Grabar(plat::Table &tabla) {
  const QString llave = Llave();
  try {
    plat::Transaction transaccion(tabla.folder());
    if (Nuevo) {
      tabla.setIndexName(QString());
      if (!AgregarRegistro(tabla)) FallaGrabacion();
      tabla.field(kUserName).setString(ClaveNombreUsuario(llave));
    } else if (!Buscar(tabla, llave) || !EditarRegistro(tabla)) {
      FallaGrabacion();
    }
    if (!Clave.isEmpty()) tabla.field(kPass).setString(CodificarTexto(CifrarClave(Clave), llave));
    tabla.field(kNombre).setString(Nombre);
    tabla.field(kMenu).setString(CodificarTexto(Menu, llave));
    tabla.field(kOpciones).setString(CodificarTexto(Opciones, llave));
    tabla.field(kGerencia).setInteger(Gerencia);
    tabla.field(kMostrarSeleccion).setBoolean(MostrarSeleccion);
    if (ImpresoraPropia) {
      tabla.field(kImpresoA).setString(QStringLiteral("U"));
      tabla.field(kImpresora).setString(ImpresoraPorDefecto);
    } else {
      // The printer column is not touched here, so an edited row keeps the name saved in it
      // earlier.
      tabla.field(kImpresoA).setString(QStringLiteral("D"));
    }
    if (!GrabarRegistro(tabla)) FallaGrabacion();
    transaccion.commit();
  } catch (...) {
    // A row still open for edit or insert is cancelled before the error leaves. Whatever was
    // thrown, the caller gets 1031, and Nuevo is unchanged, so a retry takes the same branch.
    const auto estado = tabla.state();
    if (estado == plat::Table::State::Edit || estado == plat::Table::State::Insert) tabla.cancel();
    FallaGrabacion();
  }
  Nuevo = false;
  TUsuario *sesion = Contexto().Usuario;
  // When the saved user is the one logged in, the open session takes the new data as well; both
  // codes pass through ClaveNombreUsuario to compare in one form.
  if (sesion && sesion->Conectado() && ClaveNombreUsuario(sesion->CodigoUsuario()) == ClaveNombreUsuario(llave)) {
    if (!Clave.isEmpty()) sesion->FijarClaveSesion(Clave);
    sesion->RecargarDatos();
  }
}

void TRegistroUsuario::Eliminar(plat::Table &tabla) {
  // A user not found is no error; only a failed removal raises 1031.
  if (Buscar(tabla, Llave()) && !EliminarRegistro(tabla)) FallaGrabacion();
}

std::optional<QString> NombreDeCodigo(plat::Table &tabla, const QString &codigo) {
  tabla.setIndexName(QString());
  if (!tabla.findKey({codigo})) return std::nullopt;
  return tabla.field(kNombre).asString();
}
