/*
 * Prints what each salesperson earns on sales and on collections, either document by document or
 * as one summary line each. BuscarVendedor moves to the next salesperson with something to print
 * and resets the per-person totals; the detail handlers then pull that person's rows with
 * SiguienteDelVendedor and add them up just before they print. In summary form BuscarVendedor does
 * the adding itself. Collections come from two places, payments in TRCXC and cash invoices in
 * TRVTAS, so ventas_ serves both the sales section and half of the collections one. The label
 * handlers print the figures and totals last accumulated.
 */
#include "reports/comisiones.h"

#include <QCoreApplication>

#include "core/base/contexto.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "documents/partes_devueltas.h"
#include "platform/report/datasource.h"
#include "platform/report/format.h"
#include "reports/auxiliares.h"

namespace {

// The freight a sales header's amount is counted without: its own, the freight's tax taken out
// when the invoice charged tax on it; none when it charged no tax.
template <class V>
double FleteSinImpuesto(V valor) {
  // r is the document's tax rate: 118.00 against 100.00 without tax gives 0.18, and a freight of
  // 11.80 becomes 11.80 / 1.18 = 10.00. When Total Factura equals the amount without tax, the
  // 11.80 comes back whole. A zero amount skips the division and gives no freight.
  const double sinImp = valor("Total Factura Sin Imp.");
  const double r = sinImp == 0 ? 0 : (valor("Total Operación") - sinImp) / sinImp;
  const double flete = valor("Flete");
  return r == 0 ? 0 : valor("Total Factura") == sinImp ? flete : flete / (1 + r);
}

// What a sales header earns a collections commission on: its amount without tax and without the
// freight.
template <class V>
long double MontoCobranza(V valor, double flete) {
  // Kept in long double so that rounding is left to the caller's CifraDeFila.
  return static_cast<long double>(valor("Total Factura Sin Imp.")) - flete;
}
template <class V>
long double MontoCobranza(V valor) {
  return MontoCobranza(valor, FleteSinImpuesto(valor));
}

}  // namespace

TRepComisionVendedor::TRepComisionVendedor() : TRepVentas(6) {}

// Documents with a zero commission are an option of the detailed form alone, so kComCero is not
// set for the summary.
void TRepComisionVendedor::AplicarFiltro(const TFiltroReporte &f) {
  unsigned op = 0;
  LeerFiltrosComunes(f, op);
  unsigned sub = 0;
  if (f.Eleccion(S("rgComVen")) == 1) {
    sub |= kComDetalle;
    if (f.Marca(S("chMostrarComisionCero"))) sub |= kComCero;
  }
  if (f.Marca(S("chIncluirComisionesVenta"))) sub |= kComVentas;
  if (f.Marca(S("chIncluirComisionesCobranza"))) {
    sub |= kComCobranza;
    // With neither box ticked both bits are set, as with both ticked; one box alone sets its own
    // bit.
    const bool fcn = f.Marca(S("chCobrosEnFCN")), pag = f.Marca(S("chCobrosEnPAG"));
    // At least one of the two counts, as the window keeps it.
    if (fcn || !pag) sub |= kComCobrosFCN;
    if (pag || !fcn) sub |= kComCobrosPAG;
  }
  AsignarSubOpciones(sub);
  AsignarOpciones(op);
}

// False if one of the four data sets is absent, one of the first three used has no source, or an
// extra table does not open. The handlers keep pointers to this object and to the report's
// sources, so both have to last as long as the runs.
bool TRepComisionVendedor::Enlazar(rpt::Report &reporte) {
  reporte_ = &reporte;
  BuscarCondiciones(reporte);
  principal_ = reporte.findDataSet(S("TBVENDED_Tabla"));
  clientes_ = reporte.findDataSet(S("TBCLIENT_Tabla"));
  rpt::DataSet *ventas = reporte.findDataSet(S("TRVTAS_Tabla"));
  rpt::DataSet *cobranza = reporte.findDataSet(S("TRCXC_Tabla"));
  if (!principal_ || !clientes_ || !ventas || !cobranza || !principal_->source() || !ventas->source() ||
      !cobranza->source())
    return false;
  vendedores_ = principal_;
  vendedoresSrc_ = principal_->source();
  ventas_ = ventas->source();
  cobranza_ = cobranza->source();
  // The handlers position these tables themselves, so the layout's master links are removed; a
  // linked table would move along with the salesperson on its own.
  for (rpt::DataSet *d : {ventas, cobranza, clientes_}) {
    d->masterSource.clear();
    d->masterFields.clear();
  }
  // The searches by salesperson rest on this order: it keeps one person's rows together, so a walk
  // can stop at the first row of somebody else.
  ventas_->setOrder({S("Vendedor"), S("Emisión")});
  cobranza_->setOrder({S("Vendedor"), S("Emisión")});
  lineas_ = std::make_unique<plat::Table>();
  if (!AbrirTabla(*lineas_, Contexto().RutaDatos, S("TRIVTAS"), QString())) return false;
  // A second cursor on the sales headers: a return's source and its sister returns are looked up
  // here while ventas_ stays on the row being printed.
  encabezados_ = std::make_unique<plat::Table>();
  if (!AbrirTabla(*encabezados_, Contexto().RutaDatos, S("TRVTAS"), QString())) return false;
  reporte.beforePrint = [this](rpt::Report &r, bool &imprimir) {
    r.setTitle(TituloConFechas(IdCatalogo(6)));
    vendedoresSrc_->refresh();
    ventas_->refresh();
    cobranza_->refresh();
    vendedoresSrc_->first();
    // The trial search leaves the salespeople's table on the first one with something to print. In
    // summary form it also adds that person's amounts to the final totals, so they are cleared
    // after it; otherwise the first line would count twice.
    imprimir = BuscarVendedor((SubOpciones & kComDetalle) ? 1 : 2);
    for (TValores *v : {&VentasVendedor, &CobranzaVendedor, &SumaVendedor, &VentasFinal, &CobranzaFinal, &TotalFinal})
      v->fill(0);
    // A run with nothing to print says so under its own conditions, not the last run's.
    MostrarCondiciones(false);
  };
  // A name the layout lacks is skipped but uses up its number, so those after it keep the tags
  // their print handler expects.
  auto etiquetas = [&reporte](const QStringList &nombres, int primera, const std::function<void(rpt::Control &, QString &)> &h) {
    for (int i = 0; i < nombres.size(); ++i) {
      rpt::Component *c = reporte.find(nombres[i]);
      if (!c) continue;
      c->tag = primera + i;
      if (auto *t = dynamic_cast<rpt::TextControl *>(c)) t->onPrint = h;
    }
  };
  auto resumen = [this](rpt::Control &c, QString &t) { ImprimirResumen(c, t); };
  auto venta = [this](rpt::Control &c, QString &t) { ImprimirVenta(c, t); };
  auto cobro = [this](rpt::Control &c, QString &t) { ImprimirCobranza(c, t); };
  const QStringList seis = {S("MontoVenta"), S("ComisionVenta"), S("PorcComisionVenta"), S("MontoCobranza"),
                            S("ComisionCobranza"), S("PorcComisionCobranza")};
  QStringList r1, r2;
  for (const QString &n : seis) r1 << S("Resumen") + n, r2 << S("TotalResumen") + n;
  r1 << S("ResumenMontoAplicado") << S("ResumenComision") << S("ResumenPorcentajeComision");
  r2 << S("TotalResumenMontoAplicado") << S("TotalResumenComision") << S("TotalResumenPorcentajeComision");
  // The summary labels get 1 to 9 for the salesperson and 101 to 109 for the report's totals. With
  // the blocks from 201 and 301 below, the last digit stands for the same figure in all four.
  etiquetas(r1, 1, resumen);
  etiquetas(r2, 101, resumen);
  etiquetas({S("MontoSinImpuesto"), S("Flete"), S("MontoOperacionSinImpuesto")}, 1, venta);
  etiquetas({S("TotalMontoSinImpuesto"), S("TotalFlete"), S("TotalMontoOperacionSinImpuesto"), S("TotalComisionVenta"),
             S("TotalPorcentajeComisionVenta")},
            101, venta);
  etiquetas({S("MontoSinImpuestoCXC"), S("ComisionCobranzaCXC"), S("PorcentajeComisionCobranzaCXC"), S("MontoCobranzaVTA"),
             S("ComisionCobranzaVTA"), S("PorcentajeComisionCobranzaVTA")},
            1, cobro);
  etiquetas({S("TotalMontoCobranza"), S("TotalComisionCobranza"), S("TotalPorcentajeComisionCobranza")}, 101, cobro);
  etiquetas({S("TotalVendedorMontoVenta"), S("TotalVendedorComisionVenta"), S("TotalVendedorPorcentajeComisionVenta"),
             S("TotalVendedorMontoCobranza"), S("TotalVendedorComisionCobranza"),
             S("TotalVendedorPorcentajeComisionCobranza"), S("TotalVendedorMonto"), S("TotalVendedorComision"),
             S("TotalVendedorPorcentajeComision")},
            201, resumen);
  etiquetas({S("TotalMontoVentaFinal"), S("TotalComisionVentaFinal"), S("TotalPorcentajeComisionVentaFinal"),
             S("TotalMontoCobranzaFinal"), S("TotalComisionCobranzaFinal"), S("TotalPorcentajeComisionCobranzaFinal"),
             S("TotalMontoFinal"), S("TotalComisionFinal"), S("TotalPorcentajeComisionFinal")},
            301, resumen);
  auto banda = [&reporte](const char *n, int tag) {
    rpt::Band *b = reporte.findBand(S(n));
    if (b) b->tag = tag;
    return b;
  };
  for (auto [n, tag] : {std::pair{"Maestro", 1}, std::pair{"Resumen", 2}}) {
    if (rpt::Band *b = banda(n, tag))
      b->beforePrint = [this, tag](rpt::Band &, bool &p) { p = BuscarVendedor(tag); };
  }
  for (auto [n, tag] : {std::pair{"ComisionesVenta", 11}, std::pair{"ComisionesCobranza", 12}, std::pair{"TotalVendedor", 13}}) {
    if (rpt::Band *b = banda(n, tag)) {
      b->beforePrint = [this, tag](rpt::Band &, bool &p) { p = BuscarVendedor(tag); };
      // Tags 11 to 13 become places 0 to 2. Each section passes once for a salesperson, until
      // BuscarVendedor clears the marks for the next.
      b->needData = [this, i = tag - 11](rpt::Band &, bool &mas) {
        mas = !seccionHecha_[i];
        seccionHecha_[i] = true;
      };
    }
  }
  for (auto [n, tag] : {std::pair{"EncabezadoComisionesVenta", 111}, std::pair{"PieComisionesVenta", 112},
                        std::pair{"EncabezadoComisionesCobranza", 121}, std::pair{"PieComisionesCobranza", 122}}) {
    if (rpt::Band *b = banda(n, tag))
      b->beforePrint = [this, tag](rpt::Band &, bool &p) { p = tag < 120 ? hayVentas_ : hayCobranza_; };
  }
  if (rpt::Band *b = banda("DetalleComisionesVenta", 111))
    b->beforePrint = [this](rpt::Band &, bool &p) {
      // The row is accumulated right after it is found, since its labels print the members that
      // step leaves.
      p = hayVentas_ && SiguienteDelVendedor(*ventas_, [this] { return VentaCumple(); });
      if (p) AcumularVenta();
    };
  if (rpt::Band *b = banda("DetalleComisionesCobranzaCXC", 121))
    b->beforePrint = [this](rpt::Band &, bool &p) {
      p = hayCobranza_ && SiguienteDelVendedor(*cobranza_, [this] { return CobranzaCumple(1); });
      if (p) AcumularCobranza(1);
    };
  if (rpt::Band *b = banda("DetalleComisionesCobranzaVTA", 122))
    b->beforePrint = [this](rpt::Band &, bool &p) {
      // This walks the same ventas_ as the sales section, but with the test for collections, so
      // one cash invoice can earn in both.
      p = hayCobranza_ && SiguienteDelVendedor(*ventas_, [this] { return CobranzaCumple(2); });
      if (p) AcumularCobranza(2);
    };
  return true;
}

// The detailed and summary bands exclude each other. Before Enlazar has a report, the bits are
// stored and no band changes.
void TRepComisionVendedor::AsignarSubOpciones(unsigned opciones) {
  SubOpciones = opciones;
  if (!reporte_) return;
  const bool detalle = opciones & kComDetalle;
  for (const char *n : {"Maestro", "TotalDetalles", "ComisionesVenta", "EncabezadoComisionesVenta", "DetalleComisionesVenta",
                        "PieComisionesVenta", "ComisionesCobranza", "EncabezadoComisionesCobranza",
                        "DetalleComisionesCobranzaCXC", "DetalleComisionesCobranzaVTA", "PieComisionesCobranza", "TotalVendedor"})
    if (rpt::Band *b = reporte_->findBand(S(n))) b->enabled = detalle;
  for (const char *n : {"Resumen", "TituloResumen", "TotalResumen"})
    if (rpt::Band *b = reporte_->findBand(S(n))) b->enabled = !detalle;
}

QString TRepComisionVendedor::Vendedor() const { return vendedoresSrc_->value(S("Id")).toString(); }
double TRepComisionVendedor::PorcentajeVendedor() const {
  return vendedoresSrc_->value(S("Comisión por cobranza")).toDouble();
}

// The limits are inclusive and compared as text, so a code "10" falls before "2".
bool TRepComisionVendedor::CumpleVendedor() {
  return !(Opciones & kVtaVendedor) || (Vendedor() >= VendedorDesde && Vendedor() <= VendedorHasta);
}

bool TRepComisionVendedor::ComunesDocumento(rpt::DataSource &s) {
  // Annulled and pending documents earn nobody a commission.
  if (!CumpleComunes(s, S("Emisión"), &s == ventas_ ? S("Status") : QString())) return false;
  // Product filters apply to sales headers, which have lines to look at; payments are accepted
  // without that test.
  if (&s == ventas_ && HayFiltroLineas() &&
      !LineasCumplen(*lineas_, s.value(S("Documento")).toString(), s.value(S("Tipo documento")).toString()))
    return false;
  return true;
}

// The zero test applies to the detailed form; the summary still counts the amounts of sales
// without commission.
bool TRepComisionVendedor::VentaCumple() {
  if ((SubOpciones & kComDetalle) && !(SubOpciones & kComCero) && ventas_->value(S("Comisión")).toDouble() == 0)
    return false;
  return ComunesDocumento(*ventas_);
}

// Source 1 judges the current row of cobranza_, source 2 that of ventas_. Source 2 takes cash
// invoices and the returns made on them, so that a return takes back what its invoice earned.
bool TRepComisionVendedor::CobranzaCumple(int fuente) {
  const bool sinCero = (SubOpciones & kComDetalle) && !(SubOpciones & kComCero);
  if (fuente == 1) {
    if (!(SubOpciones & kComCobrosPAG) || cobranza_->value(S("Tipo documento")).toString() != QLatin1String("PAG"))
      return false;
    if (sinCero && PorcentajeVendedor() == 0) return false;
    return ComunesDocumento(*cobranza_);
  }
  if (!(SubOpciones & kComCobrosFCN)) return false;
  const QString tipo = ventas_->value(S("Tipo documento")).toString();
  const bool fcn = tipo == QLatin1String("FCN") ||
                   (tipo == QLatin1String("DEV") &&
                    ventas_->value(S("Tipo documento cancelado")).toString().trimmed() == QLatin1String("FCN"));
  if (!fcn) return false;
  // The rate belongs to the salesperson, not to the document: at 0% none of that person's
  // collections are listed unless zero commissions were asked for.
  if (sinCero && PorcentajeVendedor() == 0) return false;
  return ComunesDocumento(*ventas_);
}

// Moves a table kept in salesperson order to its next row of the current salesperson that
// passes; false (the table at its end) when there is none.
bool TRepComisionVendedor::SiguienteDelVendedor(rpt::DataSource &s, const std::function<bool()> &cumple) {
  // Tests the row the table stands on before moving, and leaves the table on the one accepted.
  // Stepping past it is up to the engine; calling this twice without a step finds the same row
  // again.
  const QString v = Vendedor();
  // Covers a table standing before this person's rows, for example at its beginning. One already
  // at its end stays there.
  if (!s.eof() && s.value(S("Vendedor")).toString() < v) s.locateNearest({v});
  for (; !s.eof(); s.next()) {
    if (s.value(S("Vendedor")).toString() != v) break;
    if (cumple()) return true;
  }
  // Leaves the table past its last row even if other salespeople's rows follow, so the band does
  // not run on into them.
  s.last();
  s.next();
  return false;
}

// For tags 1 and 2 it searches, starting at the current salesperson and staying on the one found.
// For 11 to 13 it just answers from the flags that search left, so those bands depend on a master
// search before them.
bool TRepComisionVendedor::BuscarVendedor(int tag) {
  const bool detalle = SubOpciones & kComDetalle;
  switch (tag) {
    case 1: if (!detalle) return false; break;
    case 2: if (detalle) return false; break;
    case 11: return detalle && (SubOpciones & kComVentas) && hayVentas_;
    case 12: return detalle && (SubOpciones & kComCobranza) && hayCobranza_;
    case 13: return detalle && (((SubOpciones & kComVentas) && hayVentas_) || ((SubOpciones & kComCobranza) && hayCobranza_));
    default: return true;
  }
  rpt::DataSource &v = *vendedoresSrc_;
  for (; !v.eof(); v.next()) {
    QCoreApplication::processEvents();
    if (!CumpleVendedor()) continue;
    hayVentas_ = hayCobranza_ = false;
    // First pass: find out whether there is anything to print, without adding up. It ends as soon
    // as each kind asked for has one accepted row.
    if (SubOpciones & (kComVentas | kComCobranza)) {
      ventas_->locateNearest({Vendedor()});
      for (; !ventas_->eof() && ventas_->value(S("Vendedor")).toString() == Vendedor(); ventas_->next()) {
        if ((SubOpciones & kComVentas) && !hayVentas_ && VentaCumple()) hayVentas_ = true;
        if ((SubOpciones & kComCobranza) && !hayCobranza_ && CobranzaCumple(2)) hayCobranza_ = true;
        if ((hayVentas_ || !(SubOpciones & kComVentas)) && (hayCobranza_ || !(SubOpciones & kComCobranza))) break;
      }
    }
    // Payments are searched only if no cash invoice has already settled that there are
    // collections.
    if ((SubOpciones & kComCobranza) && !hayCobranza_) {
      cobranza_->locateNearest({Vendedor()});
      for (; !cobranza_->eof() && cobranza_->value(S("Vendedor")).toString() == Vendedor(); cobranza_->next())
        if (CobranzaCumple(1)) {
          hayCobranza_ = true;
          break;
        }
    }
    if (!hayVentas_ && !hayCobranza_) continue;
    VentasVendedor.fill(0);
    CobranzaVendedor.fill(0);
    SumaVendedor.fill(0);
    seccionHecha_.fill(false);
    // The passes above moved both cursors; the detail bands and the summing below need them back
    // on the person's first row.
    ventas_->locateNearest({Vendedor()});
    cobranza_->locateNearest({Vendedor()});
    // In detailed form the adding is left to the detail bands, which accumulate row by row; doing
    // it here as well would double the totals.
    if (tag == 1) return true;
    // Summary: the salesperson's line is worth printing only with a commission.
    const TValores vf = VentasFinal, cf = CobranzaFinal, tf = TotalFinal;
    // One pass serves both kinds, as a header can earn on the sale and on the collection. The
    // flags are set just for the kinds asked for, so no option needs testing again.
    for (; !ventas_->eof() && ventas_->value(S("Vendedor")).toString() == Vendedor(); ventas_->next()) {
      if (hayVentas_ && VentaCumple()) AcumularVenta();
      if (hayCobranza_ && CobranzaCumple(2)) AcumularCobranza(2);
    }
    if (hayCobranza_)
      for (; !cobranza_->eof() && cobranza_->value(S("Vendedor")).toString() == Vendedor(); cobranza_->next())
        if (CobranzaCumple(1)) AcumularCobranza(1);
    // Compared in cents, so that a residue such as 0.004 left by adding and subtracting doubles
    // counts as no commission. A rejected salesperson's amounts are also in the final totals by
    // now, which is why the copies are put back.
    if (RedondearDosDecimales(SumaVendedor[1]) != 0) return true;
    VentasFinal = vf, CobranzaFinal = cf, TotalFinal = tf;
  }
  hayVentas_ = hayCobranza_ = false;  // past the last salesperson nothing is left to print
  return false;
}

// Reads the current row of ventas_, fills the row figures and adds them to the salesperson's and
// the final totals. Call it once for each accepted row.
void TRepComisionVendedor::AcumularVenta() {
  rpt::DataSource &s = *ventas_;
  const double g = s.value(S("Tipo documento")).toString() == QLatin1String("DEV") ? -1 : 1;
  const double sinImp = s.value(S("Total Factura Sin Imp.")).toDouble();
  flete_ = FleteDeducido();
  // Every figure as the row prints it, the amount without freight what the freight leaves.
  flete_ = CifraDeFila(flete_);
  montoSinImpuesto_ = CifraDeFila(static_cast<long double>(sinImp) * g);
  // The freight carries no sign, so it is multiplied by g: a return of 100.00 with 10.00 of
  // freight gives -100.00 + 10.00 = -90.00.
  montoOperacionSinImpuesto_ = montoSinImpuesto_ - flete_ * g;
  comisionVenta_ = CifraDeFila(s.value(S("Comisión")).toDouble() * g);
  porcentajeVenta_ = s.value(S("% Comisión")).toDouble() * g;
  // This order fixes the positions the print handlers read: 0 the amount without freight, 1 the
  // commission, 2 the percentage, 3 the freight, 4 the amount with it.
  const TValores v = {montoOperacionSinImpuesto_, comisionVenta_, porcentajeVenta_, flete_, montoSinImpuesto_};
  for (TValores *d : {&VentasVendedor, &VentasFinal})
    for (int i = 0; i < 5; ++i) (*d)[i] += v[i];
  for (TValores *d : {&SumaVendedor, &TotalFinal}) {
    (*d)[0] += v[0];
    (*d)[1] += v[1];
  }
}

// Leaves the row's amount, commission and percentage in the same three members for both sources,
// so the two detail bands share one print handler.
void TRepComisionVendedor::AcumularCobranza(int fuente) {
  const double p = PorcentajeVendedor();
  if (fuente == 1) {
    rpt::DataSource &s = *cobranza_;
    const double neto = s.value(S("Monto neto")).toDouble();
    // The discount includes tax, so its tax is taken out at the receipt's own rate. Net 100.00,
    // total 118.00 and a discount of 5.90 give r = 0.18, d = 5.00 and a base of 95.00; at 2% the
    // commission is 1.90.
    const double r = neto == 0 ? 0 : (s.value(S("Monto total")).toDouble() - neto) / neto;
    const double d = r == 0 ? 0 : s.value(S("Dcto. Pronto Pago")).toDouble() / (1 + r);
    montoCobranza_ = CifraDeFila(neto - d);
    porcentajeCobranza_ = p;
    comisionCobranza_ = CifraDeFila(p * montoCobranza_ * 0.01);
  } else {
    rpt::DataSource &s = *ventas_;
    const bool devolucion = s.value(S("Tipo documento")).toString() == QLatin1String("DEV");
    const double g = devolucion ? -1 : 1;
    montoCobranza_ =
        CifraDeFila(MontoCobranza([&s](const char *c) { return s.value(S(c)).toDouble(); }, FleteDeducido()) * g);
    // A return's commission rounded on its own would leave a cent or more of an invoice returned
    // whole earning, or owing, a commission.
    comisionCobranza_ = devolucion ? -ComisionCobranzaDevuelta(p) : CifraDeFila(p * montoCobranza_ * 0.01);
    // Negative for a return, like its amount and its commission.
    porcentajeCobranza_ = p * g;
  }
  for (TValores *d : {&CobranzaVendedor, &CobranzaFinal}) {
    (*d)[0] += montoCobranza_;
    (*d)[1] += comisionCobranza_;
    (*d)[2] += porcentajeCobranza_;
  }
  for (TValores *d : {&SumaVendedor, &TotalFinal}) {
    (*d)[0] += montoCobranza_;
    (*d)[1] += comisionCobranza_;
  }
}

// Answers for the current row of ventas_, without a sign. An invoice, or a return whose source
// header is not found, uses the freight worked out from its own figures.
double TRepComisionVendedor::FleteDeducido() {
  rpt::DataSource &s = *ventas_;
  auto fila = [&s](const char *c) { return s.value(S(c)).toDouble(); };
  const double propio = FleteSinImpuesto(fila);
  if (s.value(S("Tipo documento")).toString() != QLatin1String("DEV")) return propio;
  const QString numero = s.value(S("Documento")).toString();
  const QString origen = s.value(S("Documento Cancelado")).toString();
  const QString tipoOrigen = s.value(S("Tipo documento cancelado")).toString().trimmed();
  if (!BuscarClavePrimaria(encabezados_.get(), {origen, tipoOrigen})) return propio;
  // Its own would take off nothing of a return of goods without tax and all of one with it: the
  // source's freight, shared as the returns took its freight back (numbered in the order they
  // were made), comes off the same whatever order they come in.
  auto deOrigen = [this](const char *c) { return RealCampo(*encabezados_, c); };
  // Both figures are read before the walk below, which runs over the same table and may leave it
  // on another row.
  const double fleteOrigen = FleteSinImpuesto(deOrigen), todo = deOrigen("Flete");
  long double antes = 0;
  RecorrerFiltro(encabezados_.get(), FiltroDevoluciones(DEV, origen, tipoOrigen), [&](plat::Table &t) {
    // Leaves out annulled returns, this one and the later ones, so antes holds what had come back
    // before it. Numbers are compared as text, which follows their order as long as they have the
    // same length.
    if (TextoCampo(t, "Status") == QLatin1String("A") || TextoCampo(t, "Documento") >= numero) return;
    antes += RealCampo(t, "Flete");
  });
  // With a source freight of 11.80, 10.00 without tax, and two returns of 5.90 each, the first is
  // worked out from antes = 0 and the second from antes = 5.90, both against the whole 11.80.
  return ParteDevuelta(fleteOrigen, antes, fila("Flete"), todo);
}

// Gives the commission a return takes back as a share of its invoice's, without a sign:
// AcumularCobranza negates it. The salesperson's present rate p is used for the invoice as well.
double TRepComisionVendedor::ComisionCobranzaDevuelta(double p) {
  rpt::DataSource &s = *ventas_;
  auto fila = [&s](const char *c) { return s.value(S(c)).toDouble(); };
  const QString numero = s.value(S("Documento")).toString();
  const QString origen = s.value(S("Documento Cancelado")).toString();
  const QString tipoOrigen = s.value(S("Tipo documento cancelado")).toString().trimmed();
  // Without the source header, the commission is worked out from the return's own amount and
  // freight, as if it were an invoice.
  const double propia = CifraDeFila(p * CifraDeFila(MontoCobranza(fila)) * 0.01);
  if (!BuscarClavePrimaria(encabezados_.get(), {origen, tipoOrigen})) return propia;
  // The invoice's commission, and how much of its amount had come back before this return: the
  // returns are numbered in the order they were made.
  auto deOrigen = [this](const char *c) { return RealCampo(*encabezados_, c); };
  // Rounded twice, first the amount and then the commission, as AcumularCobranza does for the
  // invoice's own row, so that the shares are parts of the figure printed there.
  const double comision = CifraDeFila(p * CifraDeFila(MontoCobranza(deOrigen)) * 0.01);
  // Shares are measured on the amount without tax and with the freight still in it: for the
  // invoice here, the earlier returns in antes, and this return. The three have to use the same
  // column.
  const double todo = deOrigen("Total Factura Sin Imp.");
  long double antes = 0;
  RecorrerFiltro(encabezados_.get(), FiltroDevoluciones(DEV, origen, tipoOrigen), [&](plat::Table &t) {
    if (TextoCampo(t, "Status") == QLatin1String("A") || TextoCampo(t, "Documento") >= numero) return;
    antes += RealCampo(t, "Total Factura Sin Imp.");
  });
  return ParteDevuelta(comision, antes, fila("Total Factura Sin Imp."), todo);
}

// Tags under 100 print the row just accumulated, those from 101 the salesperson's totals. A tag
// outside the list leaves the text as it came.
void TRepComisionVendedor::ImprimirVenta(rpt::Control &c, QString &texto) {
  double v = 0;
  switch (c.tag) {
    case 1: v = montoSinImpuesto_; break;
    case 2: v = flete_; break;
    case 3: v = montoOperacionSinImpuesto_; break;
    case 101: v = VentasVendedor[4]; break;
    case 102: v = VentasVendedor[3]; break;
    case 103: v = VentasVendedor[0]; break;
    case 104: v = VentasVendedor[1]; break;
    // Worked out from the summed commission and amount; the percentages added up in position 2 are
    // no rate of the whole. Commissions of 5.00 and 1.00 on two sales of 100.00 are 6.00 on
    // 200.00.
    case 105: v = PorcentajeBeneficio(VentasVendedor[1], VentasVendedor[0]); break;
    default: return;
  }
  Formatear(c, texto, v);
}

void TRepComisionVendedor::ImprimirCobranza(rpt::Control &c, QString &texto) {
  double v = 0;
  switch (c.tag) {
    // The payment rows use tags 1 to 3 and the cash invoice rows 4 to 6 for the same three
    // figures.
    case 1: case 4: v = montoCobranza_; break;
    case 2: case 5: v = comisionCobranza_; break;
    case 3: case 6: v = porcentajeCobranza_; break;
    case 101: v = CobranzaVendedor[0]; break;
    case 102: v = CobranzaVendedor[1]; break;
    case 103: v = PorcentajeBeneficio(CobranzaVendedor[1], CobranzaVendedor[0]); break;
    default: return;
  }
  Formatear(c, texto, v);
}

void TRepComisionVendedor::ImprimirResumen(rpt::Control &c, QString &texto) {
  const int tag = c.tag;
  // Tags 1 to 9 and 201 to 209 belong to the current salesperson, 101 to 109 and 301 to 309 to the
  // whole report.
  const bool vendedor = tag < 100 || (tag > 200 && tag < 300);
  const TValores &ven = vendedor ? VentasVendedor : VentasFinal, &cob = vendedor ? CobranzaVendedor : CobranzaFinal;
  const TValores &suma = vendedor ? SumaVendedor : TotalFinal;
  double v = 0;
  // Tag 308, for instance, is outside the salesperson's ranges, so it takes TotalFinal, and 308 %
  // 100 = 8 picks its commission.
  switch (tag % 100) {
    case 1: v = ven[0]; break;
    case 2: v = ven[1]; break;
    case 3: v = PorcentajeBeneficio(ven[1], ven[0]); break;
    case 4: v = cob[0]; break;
    case 5: v = cob[1]; break;
    case 6: v = PorcentajeBeneficio(cob[1], cob[0]); break;
    case 7: v = suma[0]; break;
    case 8: v = suma[1]; break;
    case 9: v = PorcentajeBeneficio(suma[1], suma[0]); break;
    default: return;
  }
  Formatear(c, texto, v);
}
