/*
 * Changes stock, statistics, serials and source documents' rows while a document is saved. Stock,
 * statistics and returned quantities are only set on a row already in edit state, which the caller
 * posts afterwards; serials and statuses are found, written and posted here. StatusSegunLineas
 * reads the line statuses AnotarDevolucion sets, so it has to run once those lines are posted.
 */
#include "documents/movimientos.h"

#include <cmath>

#include "core/base/centavos.h"
#include "core/base/esquema.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"

void SumarExistencia(plat::Table &inventario, int deposito, long double cantidad) {
  plat::Field total = CampoTabla(inventario, "Cantidad");
  total.setFloat(static_cast<double>(total.asFloat() + cantidad));
  plat::Field enDeposito = inventario.field(QStringLiteral("Existencia Deposito %1").arg(deposito));
  enDeposito.setFloat(static_cast<double>(enDeposito.asFloat() + cantidad));
}

void SumarEstadistica(plat::Table &inventario, const TCamposEstadistica &campos, const QDate &fecha,
                      double cantidad, double monto) {
  // The date's name alone decides: without it, units and amount are skipped too.
  if (campos.Vacios()) return;
  inventario.field(NombreCampoAlmacenado(campos.Fecha)).setDate(fecha);
  plat::Field n = inventario.field(NombreCampoAlmacenado(campos.Numero));
  n.setFloat(static_cast<double>(static_cast<long double>(n.asFloat()) + cantidad));
  plat::Field m = inventario.field(NombreCampoAlmacenado(campos.Monto));
  // Money at rest is whole cents: the statistic adds what the line moved to the cent.
  m.setFloat(SumaExacta(m.asFloat(), monto));
}

bool EditarProducto(plat::Table *inventario, const QString &codigo) {
  return EditarClavePrimaria(inventario, {codigo});
}

bool MoverSerialInventario(plat::Table &seriales, TInventarioUpdate movimiento, const QString &codigo,
                           const QString &serial) {
  if (movimiento != iuCargar && movimiento != iuDescargar) return true;
  const bool existe = BuscarClavePrimaria(&seriales, {codigo, serial});
  // A missing serial counts as removed; otherwise the answer is whether the deletion worked.
  if (movimiento == iuDescargar) return !existe || EliminarRegistro(seriales);
  if (existe || !AgregarRegistro(seriales)) return false;
  CampoTabla(seriales, "Id").setString(codigo);
  CampoTabla(seriales, "Serial").setString(serial);
  CampoTabla(seriales, "Depósito").setInteger(1);
  MarcarAuditoria(seriales);
  return GrabarRegistro(seriales);
}

bool MarcarStatus(plat::Table *tabla, const QVariantList &clave, const QString &status) {
  if (!BuscarClavePrimaria(tabla, clave)) return true;
  if (!EditarRegistro(*tabla)) return false;
  CampoTabla(*tabla, "Status").setString(status);
  MarcarAuditoria(*tabla);
  return GrabarRegistro(*tabla);
}

double AnotarDevolucion(plat::Table &lineas, const char *campoDevuelta, double cantidad) {
  plat::Field campo = CampoTabla(lineas, campoDevuelta);
  const double antes = campo.asFloat();
  // Kept to the hundredth, as the line's own quantity is.
  const double devuelta = RedondearDosDecimales(static_cast<long double>(antes) + cantidad);
  campo.setFloat(devuelta);
  // Weighs the new total, this return included; the status is only ever set here, not taken back.
  if (CantidadAlcanza(devuelta, RealCampo(lineas, "Cantidad"))) CampoTabla(lineas, "Status").setString(QStringLiteral("D"));
  return antes;
}

bool CantidadAlcanza(long double disponible, double cantidad) {
  // Rounding goes both ways: 9.996 covers 10, since both give 1000 hundredths.
  return std::llround(disponible * 100) >= std::llround(static_cast<long double>(cantidad) * 100);
}

// Counts lines by their status's first letter; other letters count for nothing. In a return, lines
// F and D give "D", while R and D give "". Without lines, an invoice gets "F" and a return "".
QString StatusSegunLineas(plat::Table *lineas, const QVariantList &prefijo, bool devolucion) {
  int abiertas = 0, registradas = 0, devueltas = 0;
  RecorrerPrefijo(lineas, prefijo, [&](plat::Table &t) {
    const QString s = CampoTabla(t, "Status").asString();
    if (s.startsWith(QLatin1Char('P'))) ++abiertas;
    else if (s.startsWith(QLatin1Char('R'))) ++registradas;
    else if (s.startsWith(QLatin1Char('D'))) ++devueltas;
  });
  // One open line outweighs all the rest, for invoice and return alike. MarcarStatus would write
  // an empty status as given, so callers must check for it first.
  if (abiertas > 0) return QString();
  if (!devolucion) return QStringLiteral("F");
  return registradas == 0 && devueltas > 0 ? QStringLiteral("D") : QString();
}
