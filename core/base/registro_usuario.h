#pragma once
// One user of the users table (TBSISSEG) as the users window edits it: the record, its checks,
// and its reading and saving. No widgets: the window copies its boxes into a record and back.
#include <QChar>
#include <QString>
#include <optional>

namespace plat { class Table; }

// The users table.
extern const QString kTablaUsuarios;

// Which box a failed check points at.
enum class TCampoUsuario { Ninguno, Usuario, Nombre, Clave };

class TRegistroUsuario {
 public:
  QString UserName;           // the name as typed; stored trimmed and upper-cased
  QString Nombre;
  QString Clave;              // typed password; empty on a stored user keeps its digest
  QString ClaveConfirmada;
  QString Menu;               // denied option numbers, three digits each
  QString Opciones;           // "FC,<flags>,<customer>,<salesperson>,<warehouse>"
  int Gerencia = 0;           // kGerencia* bits (and bit 16, kept as read)
  bool MostrarSeleccion = false;
  bool ImpresoraPropia = false;    // "Impreso a" "U": the user's printer; else "D"
  QString ImpresoraPorDefecto;     // the device name of the user's printer
  bool Nuevo = true;               // not in the table yet

  // The name as the table keys it (trimmed, upper-cased).
  QString Llave() const;

  // Reads the user called `nombre`: true and the record filled when the table has it; false and
  // an empty new record (the name kept) when it does not.
  bool Leer(plat::Table &tabla, const QString &nombre);
  // The checks before a save: 257 when the name, the full name or (for a new user) the
  // password is missing, 1168 when the password and its confirmation differ. Answers the
  // message number (0 when the record may be saved) and the box it points at.
  int Verificar(TCampoUsuario *campo = nullptr) const;
  // Writes the record (appended when new) in one transaction through the table helpers; the
  // password as a salted digest, "Menu" and "Opciones" encoded with the name. When the
  // logged-in user is the one saved, the session follows the new password and rights. Raises
  // ETarsel (message 1031) when the record cannot be written; nothing is left half-written.
  void Grabar(plat::Table &tabla);
  // Deletes the user; raises ETarsel (1031) when the record cannot be deleted.
  void Eliminar(plat::Table &tabla);

  // The column of the full name, for the lookup of users.
  static int ColumnaNombre(const plat::Table &tabla);
};

// The name of the customer or salesperson with that code in its master table (TBCLIENT,
// TBVENDED), by the table's primary key; nothing when there is none.
std::optional<QString> NombreDeCodigo(plat::Table &tabla, const QString &codigo);
