#pragma once
// The save steps every document that moves goods takes the same way, sales and purchases
// alike: a product's stock by warehouse and its statistics, the serials in stock, and the
// statuses and returned quantities written back into the documents it was loaded from.
//
// Each works on rows of the save's own tables inside its transaction; a false answer fails the
// step, and with it the whole save.
#include <QDate>
#include <QString>
#include <QVariantList>

#include "core/base/tipos.h"
#include "platform/data/data.h"

// ---- A product's row of "TBINVENT", already in edit state ------------------------------------

// Adds `cantidad` (negative to take goods out) to the product's stock and to warehouse
// `deposito`'s ("Existencia Deposito <n>").
void SumarExistencia(plat::Table &inventario, int deposito, long double cantidad);

// The catalogue names of the three statistics fields a kind of document keeps on the product
// (last date, units, amount); empty names keep none.
struct TCamposEstadistica {
  QString Fecha, Numero, Monto;
  bool Vacios() const { return Fecha.isEmpty(); }
};
// Date := `fecha`, units += `cantidad`, amount += `monto`.
void SumarEstadistica(plat::Table &inventario, const TCamposEstadistica &campos, const QDate &fecha,
                      double cantidad, double monto);

// Finds the product `codigo` (re-read) and puts its row in edit state; false when it is gone or
// its lock is not given.
bool EditarProducto(plat::Table *inventario, const QString &codigo);

// ---- Serials in stock ("TBSERIAL") --------------------------------------------------------------

// Goods coming in (iuCargar) add the serial to warehouse 1: false when it is in stock already
// (two units under one serial). Goods going out (iuDescargar) remove it when it is there. Any
// other movement leaves the serials as they are.
bool MoverSerialInventario(plat::Table &seriales, TInventarioUpdate movimiento, const QString &codigo,
                           const QString &serial);

// ---- The source documents -------------------------------------------------------------------

// Gives the row under `clave` (primary index, re-read under its lock) the status `status`;
// true when there is no such row (nothing to mark).
bool MarcarStatus(plat::Table *tabla, const QVariantList &clave, const QString &status);

// On the source's line being edited: adds `cantidad` to its returned quantity (field
// `campoDevuelta`) and marks it "D" once all of it has come back. Answers the quantity returned
// before.
double AnotarDevolucion(plat::Table &lineas, const char *campoDevuelta, double cantidad);

// Whether `disponible` covers `cantidad`. A line keeps its quantities to the hundredth: they are
// weighed in hundredths, so that the sum or difference of two stored quantities never refuses or
// leaves open the rest of a line by a hair (0.7 + 0.1 reads 0.7999999999999999 in binary).
bool CantidadAlcanza(long double disponible, double cantidad);

// The status a source's header takes once its lines (those under `prefijo`) hold what the save
// wrote: "F" when nothing is left open and the document invoices it, "D" when everything of it
// was returned, "" to leave it as it is.
QString StatusSegunLineas(plat::Table *lineas, const QVariantList &prefijo, bool devolucion);
