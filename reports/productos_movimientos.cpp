// The profit per product and the inventory movements of the open month: the product reports
// whose figures come from the document lines rather than from the product itself.
#include <cmath>

#include "core/base/tipos.h"
#include "platform/report/format.h"
#include "reports/auxiliares.h"
#include "reports/productos_mult.h"

namespace {

// The twelve sources of the movements: the type each counts, the statuses it accepts.
const int kTipos[TMovInv::kFuentes] = {FCN, FCR, DEV, NET, FCM, DVC, NEC, OPI, FCN, FCR, DEV, NET};
// Parallel to kTipos: each string lists the status initials that source accepts, and an empty one
// accepts any status. Sources 0 to 3 are the customer documents, 4 to 6 the supplier ones, 7 is
// OPI, and 8 to 11 repeat the first four for parts of composite products.
const char *const kEstados[TMovInv::kFuentes] = {"DR", "DR", "R", "DP", "DR", "R", "DP", "", "DR", "DR", "R", "DP"};
// Must match the position of OPI in kTipos, because this source is read by other fields and
// grouped differently.
constexpr int kFuenteOpi = 7;

bool EsParte(int fuente) { return fuente >= 8; }
bool TieneDetallado(int fuente) { return fuente <= 3; }

QString Cadena(plat::Table &t, const char *campo) { return t.field(QString::fromUtf8(campo)).asString(); }
bool Igual(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Only the first letter of the status counts, in upper case as listed. A row with an empty status
// is refused unless the source accepts any.
bool EstadoAceptado(plat::Table &t, int fuente) {
  const QString estados = QString::fromLatin1(kEstados[fuente]);
  if (estados.isEmpty()) return true;
  const QString s = Cadena(t, "Status");
  return !s.isEmpty() && estados.contains(s.at(0));
}

bool RegistradoODevuelto(const QString &s) { return s.startsWith(QLatin1Char('D')) || s.startsWith(QLatin1Char('R')); }

// Profit as a percentage of cost: 25 on a cost of 50 gives 50. Without a cost there is nothing to
// divide by, so a gain counts as 100 and a loss as -100.
double PorcentajeSobreCosto(double beneficio, double costo) {
  if (beneficio == 0) return 0;
  if (costo != 0) return static_cast<double>(static_cast<long double>(beneficio) / costo * 100);
  return beneficio > 0 ? 100 : -100;
}

}  // namespace

// ---- Profit per product ----------------------------------------------------------------------

// A document's lines weigh, together, the net its header holds: a return that took its shares of
// its source's discount and freight prorates its lines by its source's factor, and they would
// weigh a cent apart from what it gave back (33.33 x 0.995 = 33.16 of a return of 33.17), so that
// the source and its returns would not net to what the documents net. Lines without their
// header, or whose nets add up to nothing, keep their own factor.
long double TProductosMult::PesoVenta(const QString &documento, const QString &tipo, double ajuste) {
  const QString clave = tipo + QLatin1Char('|') + documento;
  // A stored 0 means that no common weight could be worked out, so the line's own factor is
  // returned without searching the header and lines again.
  if (const auto hallado = pesosVenta_.constFind(clave); hallado != pesosVenta_.constEnd())
    return *hallado == 0 ? ajuste : *hallado;
  long double peso = 0;
  if (encabezadosVenta_ && lineasVenta_ && encabezadosVenta_->findKey({documento, tipo})) {
    const long double neto = encabezadosVenta_->field(QStringLiteral("Total Factura Sin Imp.")).asFloat();
    long double lineas = 0;
    // The range limits the walk to this document's lines. For a header net of 95 over lines of 60
    // and 40 the weight is 95 / 100 = 0.95, and the line of 60 then counts as 57.
    lineasVenta_->setRange({documento, tipo}, {documento, tipo});
    for (lineasVenta_->first(); !lineasVenta_->eof(); lineasVenta_->next())
      lineas += lineasVenta_->field(QStringLiteral("Total Sin Imp.")).asFloat();
    // Without lifting the range, the next document's search would still be confined to this one.
    lineasVenta_->cancelRange();
    if (lineas != 0) peso = neto / lineas;
  }
  pesosVenta_.insert(clave, peso);
  return peso == 0 ? ajuste : peso;
}

// Works out the month's figures for the current product in three passes: purchase lines, sale
// lines, and the parts sold inside composite products. The profit and its percentage follow from
// those sums, and only then are the group and report totals fed.
void TProductosMult::CalcularUtilidad() {
  TUtiPPro &u = Utilidad;
  const QString p = Txt(f_->Id);
  u.UnidadesCompradas = u.MontoCompras = 0;
  compras_->refresh();
  // The walk starts at the product's first row and stops at the first row of another product, so
  // the table must be ordered by product code.
  compras_->findNearest({p});
  for (; !compras_->eof() && Igual(Cadena(*compras_, "Id Producto"), p); compras_->next()) {
    if (!EnElMes(compras_->field(QStringLiteral("Fecha")).asDate(), u.Mes) || !RegistradoODevuelto(Cadena(*compras_, "Status")))
      continue;
    const int tipo = ValorTransaccion(Cadena(*compras_, "Tipo documento"));
    // FCM adds and DVC subtracts; other types weigh 0 and leave both sums as they are.
    const double signo = tipo == FCM ? 1 : tipo == DVC ? -1 : 0;
    u.UnidadesCompradas += signo * compras_->field(QStringLiteral("Cantidad")).asFloat();
    u.MontoCompras += signo * compras_->field(QStringLiteral("Total")).asFloat();
  }
  const double costoPromedio = Num(f_->CostoPromedio);
  // The average cost is preferred and the current cost stands in when it is 0; either one is
  // scaled by factor_.
  u.CostoUnitario = static_cast<double>(static_cast<long double>(costoPromedio != 0 ? costoPromedio : Num(f_->CostoActual)) * factor_);

  u.UnidadesVendidasConCosto = u.UnidadesVendidasSinCosto = u.MontoVentas = u.CostoVentas = 0;
  long double monto = 0, costo = 0;
  // Adds one line to the sums. Its units go to the count with cost or the count without, depending
  // on whether the line carries a cost, and a return's sign of -1 takes them back from the same
  // kind of count.
  auto vender = [&](double signo, double cantidad, double costoLinea, long double neto) {
    (costoLinea == 0 ? u.UnidadesVendidasSinCosto : u.UnidadesVendidasConCosto) += signo * cantidad;
    monto += signo * neto;
    costo += signo * costoLinea;
  };
  auto signoVenta = [](const QString &tipo) {
    const int t = ValorTransaccion(tipo);
    return t == FCN || t == FCR ? 1.0 : t == DEV ? -1.0 : 0.0;
  };
  ventas_->refresh();
  ventas_->findNearest({p});
  for (; !ventas_->eof() && Igual(Cadena(*ventas_, "Id Producto"), p); ventas_->next()) {
    // Lines outside the month, or whose status starts with neither D nor R, are left out before
    // the document weight is looked up.
    if (!EnElMes(ventas_->field(QStringLiteral("Fecha")).asDate(), u.Mes) || !RegistradoODevuelto(Cadena(*ventas_, "Status")))
      continue;
    const double signo = signoVenta(Cadena(*ventas_, "Tipo documento"));
    if (signo == 0) continue;
    vender(signo, ventas_->field(QStringLiteral("Cantidad")).asFloat(), ventas_->field(QStringLiteral("Costo")).asFloat(),
           static_cast<long double>(ventas_->field(QStringLiteral("Total Sin Imp.")).asFloat()) *
               PesoVenta(Cadena(*ventas_, "Documento"), Cadena(*ventas_, "Tipo documento"),
                         ventas_->field(QStringLiteral("Ajuste precio")).asFloat()));
  }
  // The parts of composite products sold count under the part's own product.
  partes_->refresh();
  partes_->findNearest({p});
  for (; !partes_->eof() && Igual(Cadena(*partes_, "Id Producto"), p); partes_->next()) {
    const QString tipo = Cadena(*partes_, "Tipo documento");
    // The date and status are taken from the sale line that the part belongs to, found by
    // document, type and order. A part whose line is not found is not counted.
    if (!ventasPk_->findKey({partes_->field(QStringLiteral("Documento")).value(), tipo,
                             partes_->field(QStringLiteral("Orden")).value()}))
      continue;
    if (!EnElMes(ventasPk_->field(QStringLiteral("Fecha")).asDate(), u.Mes) ||
        !RegistradoODevuelto(Cadena(*ventasPk_, "Status")))
      continue;
    const double signo = signoVenta(tipo);
    if (signo == 0) continue;
    // Quantity, cost and net are the part's own, while the weight is that of the document it was
    // sold in, with the parent line's adjustment as the fallback.
    vender(signo, partes_->field(QStringLiteral("Cantidad")).asFloat(), partes_->field(QStringLiteral("Costo")).asFloat(),
           static_cast<long double>(partes_->field(QStringLiteral("Total Sin Imp.")).asFloat()) *
               PesoVenta(Cadena(*ventasPk_, "Documento"), tipo, ventasPk_->field(QStringLiteral("Ajuste precio")).asFloat()));
  }
  u.MontoVentas = static_cast<double>(monto);
  u.CostoVentas = static_cast<double>(costo);

  // Three cases: sales that net to 0 give no profit, a product without unit cost earns its whole
  // sales amount, and otherwise the cost is subtracted in extended precision before narrowing to
  // double.
  if (u.MontoVentas == 0) u.Beneficio = 0;
  else if (u.CostoUnitario == 0) u.Beneficio = u.MontoVentas;
  else u.Beneficio = static_cast<double>(monto - costo);
  if (u.Beneficio == 0) {
    u.PorcentajeBeneficio = 0;
  } else if (u.CostoVentas != 0) {
    u.PorcentajeBeneficio = PorcentajeSobreCosto(u.Beneficio, u.CostoVentas);
  } else if (std::nearbyint(u.Beneficio) == 0) {  // halves to the even number: 0.5 is 0
    // Without a cost of sales, a remainder that rounds to 0 is dropped so that it does not show as
    // a 100 percent gain: 0.40 becomes 0 with 0 percent, while 3.00 stays and gets 100.
    u.Beneficio = 0;
    u.PorcentajeBeneficio = 0;
  } else {
    u.PorcentajeBeneficio = u.Beneficio > 0 ? 100 : -100;
  }
  // With acumular_ off, the product's own figures are ready but the totals and the highest and
  // lowest products stay untouched.
  if (!acumular_) return;
  const double cifras[TUtiPPro::kSumas] = {u.UnidadesCompradas,        u.MontoCompras, u.UnidadesVendidasConCosto,
                                           u.UnidadesVendidasSinCosto, u.MontoVentas,  u.CostoVentas,
                                           u.Beneficio};
  for (int i = 0; i < TUtiPPro::kSumas; ++i) {
    // Group and report add the figure as CifraDeFila gives it, not the raw one, and both add the
    // same value so that the groups agree with the report.
    u.Grupo[i] += CifraDeFila(cifras[i]);
    u.Reporte[i] += CifraDeFila(cifras[i]);
  }
  // On a tie the highest keeps the first product found, whereas the lowest, compared with <=,
  // takes the last one.
  if (u.PorcentajeBeneficio > u.PorcentajeMayor) {
    u.PorcentajeMayor = u.PorcentajeBeneficio;
    u.ProductoMayorUtilidad = Txt(f_->Descripcion);
  }
  if (u.PorcentajeBeneficio <= u.PorcentajeMenor) {
    u.PorcentajeMenor = u.PorcentajeBeneficio;
    u.ProductoMenorUtilidad = Txt(f_->Descripcion);
  }
}

void TProductosMult::ImprimirUtilidad(rpt::Control &c, QString &texto) {
  const TUtiPPro &u = Utilidad;
  // Products without movement after the last listed one take part too.
  if (c.tag == 312 || c.tag == 313) ContarSinMovimiento(maestros_);
  // These tags are handled before the split below, which would otherwise read 310 as level 3,
  // column 10.
  if (c.tag >= 310) {
    switch (c.tag) {
      case 310: texto = u.ProductoMayorUtilidad; break;
      case 311: texto = Cifra(c, u.PorcentajeMayor); break;
      case 312: texto = u.ProductoMenorUtilidad; break;
      case 313: texto = Cifra(c, u.PorcentajeMenor); break;
      default: break;
    }
    return;
  }
  // The hundreds give the level and the rest the column: tag 306 is the report's sales amount.
  // Level 0 is the current product, 3 the report, and other levels the group.
  const int nivel = c.tag / 100, i = c.tag % 100;
  std::array<double, TUtiPPro::kSumas> s;
  if (nivel == 0)
    s = {u.UnidadesCompradas, u.MontoCompras, u.UnidadesVendidasConCosto, u.UnidadesVendidasSinCosto,
         u.MontoVentas,       u.CostoVentas,  u.Beneficio};
  else
    s = nivel == 3 ? u.Reporte : u.Grupo;
  double v = 0;
  switch (i) {
    case 1: v = s[TUtiPPro::kCompradas]; break;
    case 2: v = s[TUtiPPro::kConCosto]; break;
    case 3: v = s[TUtiPPro::kSinCosto]; break;
    // Units sold are kept apart by whether they had a cost, so the total column joins them again.
    case 4: v = s[TUtiPPro::kConCosto] + s[TUtiPPro::kSinCosto]; break;
    case 5: v = s[TUtiPPro::kMontoCompras]; break;
    case 6: v = s[TUtiPPro::kMontoVentas]; break;
    case 7: v = s[TUtiPPro::kCostoVentas]; break;
    case 8: v = s[TUtiPPro::kBeneficio]; break;
    case 9:
      // Percentages cannot be added up, so above product level the value is worked out from the
      // sums: a profit of 30 on a cost of 120 prints 25.
      v = nivel == 0 ? u.PorcentajeBeneficio : PorcentajeSobreCosto(s[TUtiPPro::kBeneficio], s[TUtiPPro::kCostoVentas]);
      break;
    // For an unknown column the control's text is left as it came.
    default: return;
  }
  texto = Cifra(c, v);
}

// ---- Inventory movements ---------------------------------------------------------------------

void TProductosMult::ReiniciarMovimientos() {
  // -1 stands before the first source, since BuscarFuente advances before it looks. Only the
  // product sums are cleared here; those of the group and the report go on.
  Movimientos.Fuente = -1;
  for (auto &f : Movimientos.Sumas[TMovInv::kProducto])
    f[0] = f[1] = 0;
}

// Besides answering, it leaves the source and its table standing on the first movement, and
// SiguienteMovimiento goes on from that position.
bool TProductosMult::TieneMovimientos() {
  ReiniciarMovimientos();
  return BuscarFuente();
}

// Also moves the source's table to the sale line that holds the part. BuscarFuente relies on this
// when it takes the document's data from that table right after.
bool TProductosMult::LineaDeParte(int fuente) {
  plat::Table &linea = *tablasFuente_[fuente];
  if (!linea.findKey({partes_->field(QStringLiteral("Documento")).value(), partes_->field(QStringLiteral("Tipo documento")).value(),
                      partes_->field(QStringLiteral("Orden")).value()}))
    return false;
  return EnElMes(linea.field(QStringLiteral("Fecha")).asDate(), Movimientos.Mes) && EstadoAceptado(linea, fuente);
}

void TProductosMult::TomarDocumento(plat::Table &t) {
  TMovInv &m = Movimientos;
  m.Documento = Cadena(t, "Documento");
  m.Fecha = t.field(QStringLiteral("Fecha")).asDate();
  // Movements of this source are told apart by document and order, and have no customer or
  // supplier.
  if (m.Fuente == kFuenteOpi) {
    m.Orden = static_cast<int>(t.field(QStringLiteral("Orden")).asInteger());
    m.Tercero.clear();
  } else {
    // Sources 4 to 6 name a supplier; the others that reach this point, parts included, name a
    // customer.
    m.Tercero = Cadena(t, m.Fuente >= 4 && m.Fuente <= 6 ? "Proveedor" : "Cliente");
  }
}

// Advances to the next source with an acceptable row for the product and leaves the table on that
// row. When none is left it returns false with Fuente at kFuentes, which SiguienteMovimiento takes
// as the end.
bool TProductosMult::BuscarFuente() {
  TMovInv &m = Movimientos;
  const QString p = Txt(f_->Id);
  for (++m.Fuente; m.Fuente < TMovInv::kFuentes; ++m.Fuente) {
    const int k = m.Fuente;
    // Types not chosen for the report are passed over without reading their table.
    if (!TiposTransaccion.contains(kTipos[k])) continue;
    plat::Table &t = *tablasFuente_[k];
    m.NombreTipo = NombreTransaccion(kTipos[k]);
    if (EsParte(k)) {
      partes_->refresh();
      partes_->findNearest({p});
      for (; !partes_->eof() && Igual(Cadena(*partes_, "Id Producto"), p); partes_->next()) {
        // Part rows of other types are skipped rather than ending the walk, because a row of the
        // wanted type may still follow.
        if (Cadena(*partes_, "Tipo documento") != m.NombreTipo || !LineaDeParte(k)) continue;
        TomarDocumento(t);
        return true;
      }
    } else if (k == kFuenteOpi) {
      t.refresh();
      t.findNearest({p});
      for (; !t.eof() && Igual(Cadena(t, "Código"), p); t.next())
        if (EnElMes(t.field(QStringLiteral("Fecha")).asDate(), m.Mes)) {
          TomarDocumento(t);
          return true;
        }
    } else {
      t.refresh();
      t.findNearest({p, m.NombreTipo});
      // Rows of another type are another source's: the search stops there.
      for (; !t.eof() && Igual(Cadena(t, "Id Producto"), p) && Cadena(t, "Tipo documento") == m.NombreTipo; t.next())
        if (EnElMes(t.field(QStringLiteral("Fecha")).asDate(), m.Mes) && EstadoAceptado(t, k)) {
          TomarDocumento(t);
          return true;
        }
    }
  }
  return false;
}

// Each call gathers one document of the current product, adding its rows together, and leaves the
// table after them for the next call. It first settles which document comes next, either in the
// current source or in a later one, and then sums it.
bool TProductosMult::SiguienteMovimiento() {
  TMovInv &m = Movimientos;
  const QString p = Txt(f_->Id);
  for (;;) {
    if (m.Fuente < 0) {
      if (!BuscarFuente()) return false;
    } else {
      const int k = m.Fuente;
      if (k >= TMovInv::kFuentes) return false;
      plat::Table &t = EsParte(k) ? *partes_ : *tablasFuente_[k];
      bool sigue = false;
      if (EsParte(k)) {
        while (!t.eof() && Igual(Cadena(t, "Id Producto"), p) && Cadena(t, "Tipo documento") != m.NombreTipo) t.next();
        sigue = !t.eof() && Igual(Cadena(t, "Id Producto"), p);
      } else if (k == kFuenteOpi) {
        sigue = !t.eof() && Igual(Cadena(t, "Código"), p);
      } else {
        sigue = !t.eof() && Igual(Cadena(t, "Id Producto"), p) && Cadena(t, "Tipo documento") == m.NombreTipo;
      }
      if (!sigue) {
        if (!BuscarFuente()) return false;
      } else if (EsParte(k)) {
        // The part's row lacks what the line below reads, so the sale line is brought into place
        // first; if it is not found, only the document number is taken, which the summing loop
        // needs in order to advance.
        if (tablasFuente_[k]->findKey({t.field(QStringLiteral("Documento")).value(), t.field(QStringLiteral("Tipo documento")).value(),
                                       t.field(QStringLiteral("Orden")).value()}))
          TomarDocumento(*tablasFuente_[k]);
        else
          m.Documento = Cadena(t, "Documento");
      } else {
        TomarDocumento(t);
      }
    }
    const int k = m.Fuente;
    m.CantidadDetallado = Num(f_->Detallado);
    // The line level holds just the document being gathered, so it is cleared on every pass while
    // the higher levels keep growing.
    for (auto &f : m.Sumas[TMovInv::kLinea])
      f[0] = f[1] = 0;
    bool sumado = false;
    // One quantity goes into every level at once, under the current source; the first argument
    // picks whole units (0) or retail units (1).
    auto sumar = [&m, k, &sumado](int cual, double cantidad) {
      for (int nivel = 0; nivel < TMovInv::kNiveles; ++nivel) m.Sumas[nivel][k][cual] += cantidad;
      sumado = true;
    };
    if (k == kFuenteOpi) {
      // The group ends when the document or the order changes, so two orders of one document come
      // out as separate movements.
      plat::Table &t = *tablasFuente_[k];
      for (; !t.eof() && Igual(Cadena(t, "Código"), p) && Cadena(t, "Documento") == m.Documento &&
             t.field(QStringLiteral("Orden")).asInteger() == m.Orden;
           t.next())
        if (EnElMes(t.field(QStringLiteral("Fecha")).asDate(), m.Mes))
          sumar(0, t.field(QStringLiteral("Cantidad ingresada")).asFloat());
    } else if (EsParte(k)) {
      plat::Table &t = *partes_;
      for (; !t.eof() && Igual(Cadena(t, "Id Producto"), p) && Cadena(t, "Tipo documento") == m.NombreTipo &&
             Cadena(t, "Documento") == m.Documento;
           t.next())
        if (LineaDeParte(k)) sumar(0, t.field(QStringLiteral("Cantidad")).asFloat());
    } else {
      plat::Table &t = *tablasFuente_[k];
      for (; !t.eof() && Igual(Cadena(t, "Id Producto"), p) && Cadena(t, "Tipo documento") == m.NombreTipo &&
             Cadena(t, "Documento") == m.Documento;
           t.next())
        if (EnElMes(t.field(QStringLiteral("Fecha")).asDate(), m.Mes) && EstadoAceptado(t, k)) {
          // A positive retail quantity marks the row as sold by retail; the amount added is still
          // "Cantidad", only in the other column.
          const bool detal = TieneDetallado(k) && t.field(QStringLiteral("Cantidad detallado")).asFloat() > 0;
          sumar(detal ? 1 : 0, t.field(QStringLiteral("Cantidad")).asFloat());
        }
    }
    // A document whose rows were all refused is not reported. Its rows have been passed already,
    // so the loop resumes with the following one.
    if (sumado) return true;
  }
}

double TProductosMult::CantidadMovimiento(int nivel, int tipo) const {
  const TMovInv &m = Movimientos;
  long double enteras = m.Sumas[nivel][tipo][0], detal = m.Sumas[nivel][tipo][1];
  // The first four types also collect their parts, held eight positions further on: type 2 adds
  // source 10.
  if (tipo <= 3) {
    enteras += m.Sumas[nivel][tipo + 8][0];
    detal += m.Sumas[nivel][tipo + 8][1];
  }
  // Retail units count as the part of a unit they are; without a pack size they do not count.
  if (m.CantidadDetallado > 0) enteras += detal / m.CantidadDetallado;
  return static_cast<double>(enteras);
}

void TProductosMult::ImprimirMovimiento(rpt::Control &c, QString &texto) {
  const TMovInv &m = Movimientos;
  switch (c.tag) {
    case 9: texto = m.NombreTipo; return;
    case 10: texto = m.Documento; return;
    case 11:
      // Layouts write date masks the designer's way ("dd/mm/yyyy"): "m" is the month there.
      if (auto *e = dynamic_cast<rpt::Expr *>(&c); e && !e->mask.isEmpty())
        texto = m.Fecha.toString(QString(e->mask).replace(QLatin1Char('m'), QLatin1Char('M')));
      else
        texto = m.Fecha.toString(QStringLiteral("dd/MM/yyyy"));
      return;
    case 12: texto = m.Tercero; return;
    default: break;
  }
  // Tag 203 is level 2 and type index 2. The text tags 9 to 12 have returned by now, and level 0
  // uses tags 1 to 8 for its quantities.
  const int nivel = c.tag / 100, tipo = c.tag % 100 - 1;
  if (tipo < 0 || tipo > 7) return;
  // Levels 1 and 2 both show the product sums, and 3 and 4 both the group sums, so a layout can
  // use either tag range for them.
  static const int kNivel[6] = {TMovInv::kLinea, TMovInv::kProducto, TMovInv::kProducto, TMovInv::kGrupo, TMovInv::kGrupo,
                                TMovInv::kReporte};
  if (nivel > 5) return;
  const double v = CantidadMovimiento(kNivel[nivel], tipo);
  // A zero is left blank, so that only the columns with a quantity show a figure.
  texto = v == 0 ? QString() : Cifra(c, v);
}
