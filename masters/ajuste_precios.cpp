/*
 * Changes prices or tax rates in bulk on the TBINVENT rows that a selection picks. AjustarPrecios
 * and AjustarImpuesto each hand Recorrer a function that edits one row; Recorrer filters the
 * table, reports progress, posts or cancels each row and commits once at the end. Table and row
 * failures leave as ETarsel, so a caller has one exception type to catch for them. The percentages
 * are checked before the table is opened.
 */
#include "masters/ajuste_precios.h"

#include <cmath>

#include "core/base/excepciones.h"
#include "core/base/impuestos.h"
#include "core/base/tablas.h"
#include "masters/utiles.h"
#include "platform/data/data.h"

namespace {

// Opens the product table filtered on the selection, runs `cambiar` on every row inside one
// transaction and answers the rows changed; any failure rolls back and is raised with a text
// the window shows.
int Recorrer(const QString &carpeta, const TSeleccionAjuste &s, const QString &sinRegistros,
             const std::function<void(int, int)> &avance, const std::function<bool(plat::Table &)> &cambiar) {
  plat::Table t(carpeta, QStringLiteral("TBINVENT"));
  int total = 0, hechos = 0;
  try {
    t.open();
    t.setFilter(s.Filtro());
    t.setFiltered(true);
    // Counted with the filter on, so it serves both as the test for an empty selection and as the
    // total that avance receives.
    total = t.recordCount();
  } catch (const plat::DataError &e) {
    throw ETarsel(e.message());
  }
  if (total < 1) throw ETarsel(sinRegistros);
  try {
    // The transaction lives inside the try block, so an exception destroys it uncommitted before
    // the handler below raises its ETarsel.
    plat::Transaction tx(carpeta);
    int n = 0;
    for (t.first(); !t.eof(); t.next()) {
      if (avance) avance(++n, total);
      t.edit();
      if (cambiar(t)) {
        MarcarAuditoria(t);
        t.post();
      } else {
        t.cancel();
      }
      // Counts each row visited, including those whose edit was cancelled: one taxable and one
      // exempt product give 2 even when the exempt one is left alone.
      ++hechos;
    }
    tx.commit();
  } catch (const std::exception &e) {
    throw ETarsel(U("No fue posible completar el ajuste; ningún producto fue modificado. ") +
                  QString::fromUtf8(e.what()));
  }
  return hechos;
}

}  // namespace

// Joins one bracketed condition per filled field with And; an empty field adds none. Both code
// bounds are inclusive, so equal Desde and Hasta pick a single code.
QString TSeleccionAjuste::Filtro() const {
  QStringList partes;
  if (Tipo == 1) partes << QStringLiteral("([Tipo]='P')");
  else if (Tipo == 2) partes << QStringLiteral("([Tipo]='S')");
  const auto igual = [&](const char *campo, const QString &valor, const char *op = "=") {
    if (!valor.isEmpty())
      partes << QStringLiteral("([%1]%2%3)").arg(U(campo), QString::fromLatin1(op), plat::FilterQuote(valor));
  };
  igual("Categoría", Categoria);
  igual("Proveedor principal", Proveedor);
  igual("Moneda", Moneda);
  igual("Marca", Marca);
  igual("Id", Desde, ">=");
  igual("Id", Hasta, "<=");
  return partes.join(QStringLiteral(" And "));
}

double TAjustePrecios::RedondearPrecio(int tipo, double monto) {
  if (tipo < 1 || tipo > 4) return monto;
  const long double paso = std::pow(10.0L, tipo - 1), mitad = paso / 2;
  long double entero;
  // m is the part above the last whole step: 15 in tens is 1.5 steps, so m is 5, which is not
  // below mitad, and 15 + (10 - 5) gives 20.
  const long double m = paso * std::modf((long double)monto / paso, &entero);
  if (m == 0) return monto;
  if (m < mitad) return double(monto - m);
  return double(monto + (paso - m));
}

int TAjustePrecios::AjustarPrecios(const TSeleccionAjuste &s, const TParametrosPrecios &p) {
  for (double x : p.Porcentaje) {
    if (!p.SobreCostos && x > 100)
      throw ETarsel(QStringLiteral("Disculpe, cuando usted ajusta los precios \n\rcalculando el porcentaje sobre "
                                   "PRECIOS, \n\rlos porcentajes de ajuste deben ser menor \n\ro igual a 100%"));
    // A margin of 100 % or more of the selling price has no price: it would divide by zero or
    // give negative prices.
    if (p.SobreCostos && x >= 100)
      throw ETarsel(QStringLiteral("Disculpe, cuando usted ajusta los precios \n\rcalculando el porcentaje sobre "
                                   "COSTOS, \n\rlos porcentajes de ajuste deben ser menor \n\ra 100%"));
  }
  return Recorrer(carpeta_, s, QStringLiteral("No existen Productos y/o Servicios a procesar con las caracteristicas seleccionadas"),
                  Avance, [&](plat::Table &t) {
                    long double nuevo[5];
                    if (p.SobreCostos) {
                      const long double c =
                          t.field(p.CostoPromedio ? QStringLiteral("Costo promedio") : QStringLiteral("Costo actual")).asFloat();
                      const long double detallado = t.field(QStringLiteral("Cantidad detallado")).asFloat();
                      for (int n = 0; n < 4; ++n) nuevo[n] = c / ((100 - (long double)p.Porcentaje[n]) * 0.01L);
                      // The package price starts from the cost of one retail unit: 60 / 12 = 5,
                      // and a 50% margin gives 10. Without units the price is 0, which avoids a
                      // division by zero.
                      nuevo[4] = detallado > 0 ? (c / detallado) / ((100 - (long double)p.Porcentaje[4]) * 0.01L) : 0;
                    } else {
                      for (int n = 0; n < 5; ++n) {
                        const long double precio = t.field(U(kPrecios[n])).asFloat();
                        nuevo[n] = precio + precio * ((long double)p.Porcentaje[n] * 0.01L);
                      }
                    }
                    const long double tasa = t.field(QStringLiteral("Impuesto")).asFloat();
                    // With tax included, 11 at 12% becomes 12.32, rounds to 12 and is stored as 12
                    // / 1.12. Narrowing to double before rounding drops long double residue that
                    // could leave a half just under its mark.
                    if (p.Redondeo != 0)
                      for (long double &x : nuevo)
                        x = p.ConImpuesto ? SinImpuesto(RedondearPrecio(p.Redondeo, double(ConImpuesto(x, tasa))), tasa)
                                          : RedondearPrecio(p.Redondeo, double(x));
                    // All five prices are written, even where the percentage is 0; over costs, a
                    // margin of 0 stores the bare cost.
                    for (int n = 0; n < 5; ++n) t.field(U(kPrecios[n])).setFloat(double(nuevo[n]));
                    return true;
                  });
}

int TAjustePrecios::AjustarImpuesto(const TSeleccionAjuste &s, double impuesto, bool afectarExentos) {
  return Recorrer(carpeta_, s, U("No existen Productos y/o Servicios a procesar con las características seleccionadas"),
                  Avance, [&](plat::Table &t) {
                    const bool exento = t.field(QStringLiteral("Exento de Impuesto")).asBoolean();
                    if (exento && !afectarExentos) return false;
                    t.field(QStringLiteral("Impuesto")).setFloat(impuesto);
                    if (exento) t.field(QStringLiteral("Exento de Impuesto")).setBoolean(false);
                    return true;
                  });
}
