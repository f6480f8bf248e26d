/*
 * Copies a party's five identity texts from a table's current row into a value, and from there
 * into a document's own fields.
 */
#include "documents/identificacion.h"

#include "core/base/tablas.h"

void TIdentificacion::Repartir(QString &nombre, QString &rif, QString &nit, QString &direccion,
                               QString &telefono) const {
  nombre = Nombre;
  rif = Rif;
  nit = Nit;
  direccion = Direccion;
  telefono = Telefono;
}

TIdentificacion LeerIdentificacion(plat::Table &t, const char *campoNombre) {
  // Filled by position, so this order must match the struct's declaration.
  return {TextoCampo(t, campoNombre), TextoCampo(t, "R.I.F."), TextoCampo(t, "N.I.T."), TextoCampo(t, "Dirección"),
          TextoCampo(t, "Teléfono")};
}
