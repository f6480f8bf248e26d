/*
 * Builds a users table from the program's own schema in a temporary folder and fills it one row at
 * a time. Constructing the fixture sets the run state's data path and, unless told otherwise,
 * creates the table there; rows are then added through that same path, so the table must exist
 * first.
 */
#pragma once
// A data folder holding the users table, for the tests of the login and the users window.
#include <QDir>
#include <QTemporaryDir>

#include "core/base/cifrado_claves.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "platform/data/data.h"

namespace tarsel_test {

// Copies fields and indexes in schema order; `numero` must name a defined table, since the
// lookup's result is dereferenced at once.
inline plat::TableDef DefinicionDesdeEsquema(int numero) {
  const TDefinicionTabla t = *DefinicionTabla(numero);
  plat::TableDef def;
  def.name = t.Nombre;
  for (const TDefinicionCampo &c : t.Campos) {
    plat::FieldDef f;
    f.name = NombreCampoAlmacenado(c.Nombre);
    plat::FieldTypeFromName(c.NombreTipo, &f.type);
    f.size = c.Tamano;
    def.fields << f;
  }
  for (const TDefinicionIndice &i : t.Indices) def.indexes << plat::IndexDef{i.Nombre, i.Campos, unsigned(i.Opciones)};
  return def;
}

struct FilaUsuario {
  QString nombreUsuario, clave, nombre, menu, opciones;
  int gerencia = 0;
  QString impresoA = QStringLiteral("D");
};

// A fresh run state for the object's lifetime, its data folder a new folder.
class DatosUsuarios {
 public:
  explicit DatosUsuarios(bool crearTabla = true) {
    contexto_->RondasClave = 1000;
    contexto_->RutaDatos = QDir(dir_.path()).filePath(QStringLiteral("Datos"));
    QDir().mkpath(contexto_->RutaDatos);
    if (crearTabla) plat::Database::CreateTable(contexto_->RutaDatos, DefinicionDesdeEsquema(2917));
  }
  // Runs before the members are destroyed, so the database is released while its path and folder
  // still exist.
  ~DatosUsuarios() { plat::Database::Release(contexto_->RutaDatos); }
  void Agregar(const FilaUsuario &u) {
    plat::Table t(Contexto().RutaDatos, QStringLiteral("TBSISSEG"));
    t.open();
    t.append();
    // The name is stored trimmed and in capitals: " ana " becomes "ANA".
    t.field(QStringLiteral("UserName")).setString(u.nombreUsuario.trimmed().toUpper());
    // An empty password is stored as empty text, without passing through the cipher.
    t.field(QStringLiteral("PASS")).setString(u.clave.isEmpty() ? QString() : CifrarClave(u.clave));
    t.field(QStringLiteral("Nombre")).setString(u.nombre);
    t.field(QStringLiteral("Menu")).setString(u.menu);
    t.field(QStringLiteral("Opciones")).setString(u.opciones);
    t.field(QStringLiteral("Gerencia")).setInteger(u.gerencia);
    t.field(QStringLiteral("Impreso a")).setString(u.impresoA);
    t.post();
  }
  QString Ruta() const { return dir_.path(); }

 private:
  // Declared before `contexto_`, so the folder outlives the run state that points into it.
  QTemporaryDir dir_;
  TContextoInstalado contexto_;
};

}  // namespace tarsel_test
