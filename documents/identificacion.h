#pragma once
// Whom a goods document is made out to, as the customer's or provider's record holds it and as a
// saved document's header row wrote it down.
#include <QString>

#include "platform/data/data.h"

struct TIdentificacion {
  QString Nombre, Rif, Nit, Direccion, Telefono;
  // Into a document's own fields, in this order.
  void Repartir(QString &nombre, QString &rif, QString &nit, QString &direccion, QString &telefono) const;
};

// The current row's: a master record's name is "Nombre", a header row's "Nombre Cliente" or
// "Nombre Proveedor"; the other columns are named alike in both.
TIdentificacion LeerIdentificacion(plat::Table &t, const char *campoNombre = "Nombre");
