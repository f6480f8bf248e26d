/*
 * Prints the daily closing of a cash register from TRCAJDIA: for each day of the range with
 * accepted rows, the sales, collections and cash-movement sections, then that day's summary.
 * Enlazar hangs handlers on the layout's bands and labels. As the report runs, NecesitaDatos moves
 * FechaDia to the next such day, the section handlers clear the sums, the detail handlers find and
 * add up rows, and the labels print from SumaLinea, SumaGrupo and SumaDia. The sections walk one
 * shared cursor, caja_, so its order is set again for each of them. The summary reads the day sums
 * and therefore has to come after the three sections.
 */
#include "reports/cierre_caja.h"

#include <QCoreApplication>

#include "core/base/centavos.h"
#include "core/base/contexto.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "platform/report/datasource.h"
#include "platform/report/format.h"
#include "reports/auxiliares.h"

namespace {

// A name's place here decides the figure it prints: Enlazar tags it with its index plus 1, and
// that is the position Acumular fills. VentaContado, at index 3, gets tag 4 and prints l[4], the
// column Contado.
const QStringList kVentas = {S("VentaContadoSinImpuesto"), S("VentaCreditoSinImpuesto"), S("VentaImpuesto"),
                             S("VentaContado"), S("VentaCredito"), S("VentaRetencion"), S("VentaEfectivo"),
                             S("VentaCheque"), S("VentaTarjeta"), S("VentaTotal")};
// Position 9, CobroAdelanto, receives no amount in Acumular and stays at zero; the total keeps
// position 10, as in the sales.
const QStringList kCobros = {S("CobroMontoSinImpuesto"), S("CobroImpuesto"), S("CobroMontoTotal"), S("CobroDctoPPago"),
                             S("CobroRetencion"), S("CobroEfectivo"), S("CobroCheque"), S("CobroTarjeta"),
                             S("CobroAdelanto"), S("CobroTotal")};
// These four do not follow the positions of the sums: ImprimirValor translates their tags 1 to 4
// through kPosCaja.
const QStringList kCaja = {S("CajaEfectivo"), S("CajaCheque"), S("CajaTarjeta"), S("CajaTotal")};
// The index is both the tag and the case number in Resumen, with 0 for the date: RC_TotalEfectivo,
// at index 20, prints case 20. A name inserted in the middle would shift all the cases after it.
const QStringList kResumen = {
    S("FechaTituloResumenCaja"), S("RC_VentaContadoSinImpuesto"), S("RC_VentaCreditoSinImpuesto"), S("RC_VentaSinImpuesto"),
    S("RC_VentaImpuesto"), S("RC_VentaRetencion"), S("RC_VentaTotal"), S("RC_VentaEfectivo"), S("RC_VentaCheque"),
    S("RC_VentaTarjeta"), S("RC_TotalIngresoVenta"), S("RC_CobroEfectivo"), S("RC_CobroCheque"), S("RC_CobroTarjeta"),
    S("RC_TotalIngresoCobranza"), S("RC_TotalCobroAdelanto"), S("RC_CajaEfectivo"), S("RC_CajaCheque"),
    S("RC_CajaTarjeta"), S("RC_TotalCaja"), S("RC_TotalEfectivo"), S("RC_TotalCheque"), S("RC_TotalTarjeta"),
    S("RC_Total"), S("RC_NumeroFacturas"), S("RC_NumeroDevoluciones"), S("RC_MontoNotasCredito"),
    S("RC_NumeroRegistroCajaEgreso"), S("RC_NumeroRegistroCajaIngreso")};
// The section words of the layout's band names.
const char *const kPalabra[3] = {"Ventas", "Cobranza", "Caja"};

}  // namespace

TRepCierreCajaDiaria::TRepCierreCajaDiaria() : TRepVentas(4) { campoCliente_ = S("Sub identificador"); }

// AplicarFiltro reads the marks and group menus back by the same text keys, so a key has to change
// in both places. Requiere repeats the nesting that AplicarFiltro applies when it sets the bits.
TDescripcionFiltro TRepCierreCajaDiaria::Descripcion() {
  TDescripcionFiltro d;
  d.Dia(S("Fechas"));
  d.Horas(S("chEntreLasHoras"), S("Entre las &Horas"));
  TCajaFiltro &usuario = d.Rango(S("IDUsr"), S("Usuario (Cajero)"), S("TBSISSEG"));
  usuario.CampoNombre = 3;
  usuario.ColumnasBusqueda = {3};
  usuario.CodificarUsuario = true;
  d.Marca(S("chVentas"), S("Incluir relación de Ventas"), true);
  d.Marca(S("chDetalleVentas"), S("Mostrar transacciones"), true).Requiere = {S("chVentas")};
  d.MenuGrupo(S("rxAgruparVentas"), S("A&grupar Ventas por "), 1, MenuGrupo()).Requiere = {S("chVentas"), S("chDetalleVentas")};
  d.Marca(S("chCobranza"), S("Incluir relación de Cobranza"), true);
  d.Marca(S("chDetalleCobranza"), S("Mostrar transacciones"), true).Requiere = {S("chCobranza")};
  d.MenuGrupo(S("rxAgruparCobranza"), S("Agr&upar Cobranza por "), 3, MenuGrupo())
      .Requiere = {S("chCobranza"), S("chDetalleCobranza")};
  d.Marca(S("chMostrarDetCaja"), S("Incluir relación de Ingresos/Egresos"), true);
  d.Rango(S("IDCli"), S("Cliente"), S("TBCLIENT"));
  d.Rango(S("IDCatCli"), S("Categoría de clientes"), S("TBCATCLI"));
  d.Rango(S("IDCatPrd"), S("Categoría de Producto"), S("TBCATEGO"));
  d.Rango(S("IDVen"), S("Vendedor"), S("TBVENDED"));
  d.Producto(S("IDProducto"));
  d.ModoTexto(S("Imprimir en Modo MS-DOS (solo texto)"));
  return d;
}

// Detail and grouping bits are set under their section's own bit, so a grouping chosen for a
// switched-off section is ignored. Sales with transactions by salesperson gives 0x1 | 0x2 | 0x4 =
// 0x7; collections with transactions by user gives 0x10 | 0x20 | 0x80 = 0xB0.
void TRepCierreCajaDiaria::AplicarFiltro(const TFiltroReporte &f) {
  unsigned op = 0;
  LeerFiltrosComunes(f, op);
  op &= ~unsigned(kVtaDeposito);  // the cash register knows no warehouse
  unsigned sub = 0;
  if (f.Marca(S("chVentas"))) {
    sub |= kCajVentas;
    if (f.Marca(S("chDetalleVentas"))) {
      sub |= kCajDetalleVentas;
      const int g = f.Eleccion(S("rxAgruparVentas"));
      if (g == kGrupoVendedor) sub |= kCajVentasVendedor;
      if (g == kGrupoUsuario) sub |= kCajVentasUsuario;
    }
  }
  if (f.Marca(S("chCobranza"))) {
    sub |= kCajCobranza;
    if (f.Marca(S("chDetalleCobranza"))) {
      sub |= kCajDetalleCobranza;
      const int g = f.Eleccion(S("rxAgruparCobranza"));
      if (g == kGrupoVendedor) sub |= kCajCobranzaVendedor;
      if (g == kGrupoUsuario) sub |= kCajCobranzaUsuario;
    }
  }
  // Movements get both bits together: with this filter they print row by row, not as one line a
  // day.
  if (f.Marca(S("chMostrarDetCaja"))) sub |= kCajMovimientos | kCajDetalleMovimientos;
  AsignarSubOpciones(sub);
  AsignarOpciones(op);
}

// False when the register, salesperson or user data set is absent or the lines table does not
// open; the clients' data set may be absent. The handlers capture this object, so it has to
// outlive the report's runs.
bool TRepCierreCajaDiaria::Enlazar(rpt::Report &reporte) {
  reporte_ = &reporte;
  BuscarCondiciones(reporte);
  principal_ = reporte.findDataSet(S("TRCAJDIA_Tabla"));
  vendedores_ = reporte.findDataSet(S("TBVENDED_Tabla"));
  usuarios_ = reporte.findDataSet(S("TBSISSEG_Tabla"));
  clientes_ = reporte.findDataSet(S("TBCLIENT_Tabla"));
  if (!principal_ || !principal_->source() || !vendedores_ || !usuarios_) return false;
  caja_ = principal_->source();
  // A table of its own, so that looking up a document's lines leaves the report's cursors where
  // they are.
  lineas_ = std::make_unique<plat::Table>();
  if (!AbrirTabla(*lineas_, Contexto().RutaDatos, S("TRIVTAS"), QString())) return false;
  // Free of their master links, the two lookups stay on the row AntesDeImprimirGrupo finds, which
  // is where the group titles take the name from.
  for (rpt::DataSet *d : {vendedores_, usuarios_}) {
    d->masterSource.clear();
    d->masterFields.clear();
  }
  reporte.beforePrint = [this](rpt::Report &r, bool &imprimir) {
    r.setTitle(TituloConFechas(IdCatalogo()));
    iniciada_.fill(false);
    numeroDia_ = 0;
    // The days after the first, not the days in the range: 1 to 3 March gives 2, and NecesitaDatos
    // serves the steps 0, 1 and 2 before it ends at 3.
    totalDias_ = int(FechaInicial.daysTo(FechaFinal));
    FechaDia = FechaInicial;
    caja_->refresh();
    caja_->setOrder({S("Fecha")});
    caja_->locateNearest({FechaInicial});
    // Nothing is printed for a range in which no row passes the filters.
    imprimir = false;
    // Date order lets the search end at the first row past FechaFinal; one accepted row of any
    // section is enough.
    for (; !imprimir && !caja_->eof() && caja_->value(S("Fecha")).toDate() <= FechaFinal; caja_->next())
      imprimir = Aceptada(0) || Aceptada(1) || Aceptada(2);
    // A run with nothing to print says so under its own conditions, not the last run's.
    MostrarCondiciones(false);
  };
  reporte.needData = [this](rpt::Report &, bool &mas) { NecesitaDatos(mas); };
  // Hands out consecutive tags and hooks the printing. A name the layout lacks still uses up its
  // number, so those after it keep their positions.
  auto etiquetas = [&reporte](const QStringList &nombres, int primera, const std::function<void(rpt::Control &, QString &)> &h) {
    for (int i = 0; i < nombres.size(); ++i) {
      rpt::Component *c = reporte.find(nombres[i]);
      if (!c) continue;
      c->tag = primera + i;
      if (auto *t = dynamic_cast<rpt::TextControl *>(c)) t->onPrint = h;
    }
  };
  for (int s = 0; s < 4; ++s) {
    auto h = [this, s](rpt::Control &c, QString &t) { ImprimirValor(s, c, t); };
    if (s == 3) {
      etiquetas(kResumen, 0, h);
    } else {
      const QString palabra = S(kPalabra[s]);
      const QStringList &nombres = s == 0 ? kVentas : s == 1 ? kCobros : kCaja;
      // Tags come in blocks: 0 for the date, from 1 the row, from 101 the group, from 201 the day,
      // so that tag % 100 is the position in the sums. TotalVentaContado gets 201 + 3 = 204 and
      // prints SumaDia[0][4].
      etiquetas({S("FechaTitulo") + palabra}, 0, h);
      etiquetas(nombres, 1, h);
      QStringList grupo, dia;
      for (const QString &n : nombres) grupo << S("TotalGrupo") + n, dia << S("Total") + n;
      if (s < 2) etiquetas(grupo, 101, h);
      etiquetas(dia, 201, h);
    }
    const QString seccion = s == 3 ? S("ResumenCaja") : S(kPalabra[s]);
    if (rpt::Band *b = reporte.findBand(seccion)) {
      b->tag = s + 1;
      // One pass a day: the first request marks the section as started and the next one ends it,
      // until NecesitaDatos clears the marks.
      b->needData = [this, s](rpt::Band &, bool &mas) {
        mas = !iniciada_[s];
        iniciada_[s] = true;
      };
      b->beforePrint = [this, s](rpt::Band &, bool &p) { AntesDeImprimirSeccion(s, p); };
      b->afterPrint = nullptr;
    }
    if (s == 3) continue;
    for (const QString &n : {S("Encabezado") + seccion, S("Pie") + seccion})
      if (rpt::Band *b = reporte.findBand(n)) {
        b->tag = s + 1;
        b->beforePrint = [this, s](rpt::Band &, bool &p) { p = Hay(s) && SeccionActiva(s); };
      }
    if (rpt::Band *b = reporte.findBand(S("Detalle") + seccion)) {
      b->tag = s + 1;
      // The row's own fields mean nothing on the one line of a whole day.
      for (const auto &c : b->controls())
        if (auto *t = dynamic_cast<rpt::DBText *>(c.get()); t && t->dataSet.compare(S("TRCAJDIA_Tabla"), Qt::CaseInsensitive) == 0) {
          t->tag = 500;
          t->onPrint = [this, s](rpt::Control &, QString &texto) {
            if (!Detallado(s)) texto.clear();
          };
        }
      b->needData = nullptr;
      b->beforePrint = [this, s](rpt::Band &, bool &p) { AntesDeImprimirDetalle(s, p); };
      b->afterPrint = [this, s](rpt::Band &, bool impreso) { DespuesDeImprimirDetalle(s, impreso); };
    }
    // Movements have no groups, and grupoVisible_ has just two entries, so section 2 must not
    // reach the handlers below.
    if (s == 2) continue;
    if (rpt::Band *b = reporte.findBand(S("GrupoDetalle") + seccion)) {
      b->tag = s + 1;
      b->beforePrint = [this, s](rpt::Band &, bool &p) { AntesDeImprimirGrupo(s, p); };
    }
    if (rpt::Band *b = reporte.findBand(S("PieGrupoDetalle") + seccion)) {
      b->tag = s + 1;
      b->beforePrint = [this, s](rpt::Band &, bool &p) { p = grupoVisible_[s]; };
    }
  }
  return true;
}

// SubOpciones is stored before anything else because Agrupado reads it. Without a bound report the
// bits are kept and no band is adjusted.
void TRepCierreCajaDiaria::AsignarSubOpciones(unsigned opciones) {
  SubOpciones = opciones;
  if (!reporte_) return;
  for (int s = 0; s < 2; ++s) {
    const QString palabra = S(kPalabra[s]);
    const unsigned activa = s == 0 ? kCajVentas : kCajCobranza;
    // The salesperson wins when both grouping bits are set; OrdenarPara and AntesDeImprimirGrupo
    // choose the same way, and the three have to agree.
    const bool porVendedor = (opciones & activa) && Agrupado(s) && (opciones & (s == 0 ? kCajVentasVendedor : kCajCobranzaVendedor));
    const bool porUsuario = (opciones & activa) && Agrupado(s) && !porVendedor;
    rpt::Band *grupo = reporte_->findBand(S("GrupoDetalle") + palabra);
    rpt::Band *pie = reporte_->findBand(S("PieGrupoDetalle") + palabra);
    if (grupo) {
      grupo->enabled = porVendedor || porUsuario;
      // The group breaks on the field OrdenarPara sorts by first; on another field one
      // salesperson's rows would split into several groups.
      grupo->expression = porVendedor ? S("TRCAJDIA_Tabla.Vendedor") : S("TRCAJDIA_Tabla.Usuario");
    }
    if (pie) pie->enabled = porVendedor || porUsuario;
    if (auto *t = reporte_->findAs<rpt::Expr>(S("TituloGrupoDetalle") + palabra))
      t->expression = porVendedor ? S("'Vendedor '+TBVENDED_Tabla.Nombre") : S("'Usuario '+TBSISSEG_Tabla.Nombre");
    if (auto *t = reporte_->findAs<rpt::Label>(S("TituloTotalGrupoDetalle") + palabra))
      t->caption = porVendedor ? S("Total Vendedor") : S("Total Usuario");
  }
  // The band is switched on here but not off: without the option, AntesDeImprimirSeccion keeps it
  // from printing.
  if (rpt::Band *b = reporte_->findBand(S("Caja")); b && (opciones & kCajMovimientos)) b->enabled = true;
}

QString TRepCierreCajaDiaria::SubSistema(int seccion) {
  return seccion == 0 ? S("VTA") : seccion == 1 ? S("CXC") : S("CAJ");
}

bool TRepCierreCajaDiaria::Detallado(int s) const {
  return SubOpciones & (s == 0 ? kCajDetalleVentas : s == 1 ? kCajDetalleCobranza : kCajDetalleMovimientos);
}
// Grouping needs the detail bit as well, since a section shown as one line a day has no rows to
// group.
bool TRepCierreCajaDiaria::Agrupado(int s) const {
  if (s == 0) return (SubOpciones & kCajDetalleVentas) && (SubOpciones & (kCajVentasVendedor | kCajVentasUsuario));
  if (s == 1) return (SubOpciones & kCajDetalleCobranza) && (SubOpciones & (kCajCobranzaVendedor | kCajCobranzaUsuario));
  return false;
}
bool TRepCierreCajaDiaria::SeccionActiva(int s) const {
  return SubOpciones & (s == 0 ? kCajVentas : s == 1 ? kCajCobranza : kCajMovimientos);
}

// Judges the current row of caja_ without moving it. The subsystem codes differ, so a row belongs
// to one section at most: a withdrawal, stored under "CAJ", can pass for section 2 alone.
bool TRepCierreCajaDiaria::Aceptada(int s) {
  if (caja_->value(S("Sub Sistema")).toString() != SubSistema(s)) return false;
  if (!CumpleComunes(*caja_, S("Fecha"), QString())) return false;
  // Only sales have lines: the product filters do not touch collections and cash movements. A
  // return is looked at without a filter too: one of goods sent on a delivery note is no cash.
  const QString tipo = caja_->value(S("Tipo documento")).toString();
  if (s == 0 && (HayFiltroLineas() || tipo == QLatin1String("DEV")) &&
      !LineasCumplen(*lineas_, caja_->value(S("Documento")).toString(), tipo, true))
    return false;
  return true;
}

// Skips the days on which no section has an accepted row, so they print neither headings nor an
// empty summary. It leaves FechaDia and hay_ set for the handlers that follow.
void TRepCierreCajaDiaria::NecesitaDatos(bool &mas) {
  for (;;) {
    if (numeroDia_ > totalDias_) {
      mas = false;
      return;
    }
    ++numeroDia_;
    FechaDia = FechaInicial.addDays(numeroDia_ - 1);
    iniciada_.fill(false);  // the summary too: every day closes with its own
    hay_.fill(false);
    caja_->refresh();
    // In date order the day's rows are consecutive, so the scan can stop at the first row of
    // another date, or sooner once all three sections are known to have rows.
    caja_->setOrder({S("Fecha")});
    if (caja_->locate({FechaDia})) {
      for (; !caja_->eof() && caja_->value(S("Fecha")).toDate() == FechaDia; caja_->next()) {
        for (int s = 0; s < 3; ++s)
          if (!hay_[s] && Aceptada(s)) hay_[s] = true;
        if (hay_[0] && hay_[1] && hay_[2]) break;
      }
    }
    if (hay_[0] || hay_[1] || hay_[2]) {
      mas = true;
      return;
    }
  }
}

// Ungrouped sections need date order, as the detail handler stops at the first later date. Grouped
// ones sort by person first, which scatters a day's rows over the table.
void TRepCierreCajaDiaria::OrdenarPara(int s) {
  QStringList orden{S("Fecha")};
  if (s < 2 && Agrupado(s)) {
    const bool vendedor = SubOpciones & (s == 0 ? kCajVentasVendedor : kCajCobranzaVendedor);
    orden = {vendedor ? S("Vendedor") : S("Usuario"), S("Fecha"), S("Documento"), S("Tipo documento")};
  }
  if (caja_->order() != orden) caja_->setOrder(orden);
}

void TRepCierreCajaDiaria::AntesDeImprimirSeccion(int s, bool &imprimir) {
  seccionActual_ = s;
  if (s == 3) {
    imprimir = hay_[0] || hay_[1] || hay_[2];
  } else {
    // Cleared even when the section will not print, so that the summary finds zeros there and not
    // the figures of the day before.
    SumaLinea[s].fill(0);
    SumaGrupo[s].fill(0);
    SumaDia[s].fill(0);
    // All four counters restart with the sales section, so it has to run before the others for the
    // counts to belong to one day.
    if (s == 0) TRepVentas::NumeroFacturas = TRepVentas::NumeroDevoluciones = NumeroEgresos = NumeroIngresos = 0;
    imprimir = Hay(s) && SeccionActiva(s);
    if (Hay(s)) OrdenarPara(s);
  }
  QCoreApplication::processEvents();
}

// Turns the current row into signed amounts in SumaLinea and adds them to the group and the day.
// It has to run once for each accepted row, before the band prints, since the labels read what it
// leaves.
void TRepCierreCajaDiaria::Acumular(int s) {
  rpt::DataSource &c = *caja_;
  const QString tipo = c.value(S("Tipo documento")).toString();
  // Each amount as its row prints it: the totals are then the sums of the printed rows, also over
  // rows stored with fractions of a cent.
  auto v = [&c](const char *campo) { return CifraDeFila(c.value(S(campo)).toDouble()); };
  TSuma &l = SumaLinea[s];
  l.fill(0);
  if (s == 0) {
    // A return of 100.00 in cash enters as -100.00, so the totals come out net of returns with no
    // separate subtraction.
    const double g = tipo == QLatin1String("DEV") ? -1 : 1;
    (tipo == QLatin1String("DEV") ? TRepVentas::NumeroDevoluciones : TRepVentas::NumeroFacturas) += 1;
    const char *campos[] = {"Contado sin Impuesto", "Crédito sin Impuesto", "Impuesto", "Contado", "Crédito",
                            "Retención", "Efectivo", "Cheque", "Tarjeta"};
    for (int i = 0; i < 9; ++i) l[i + 1] = v(campos[i]) * g;
    // What a return took back of what was granted on its source is part of what it gives back of
    // the credit: its row's parts with it make its total.
    if (tipo == QLatin1String("DEV")) l[5] = DesdeCentavos(EnCentavos(l[5]) - EnCentavos(v("Dcto. Pronto Pago")));
    // Cash plus credit sales. A return of 100.00 on credit, with 2.00 in "Dcto. Pronto Pago", has
    // l[5] = -100.00 - 2.00 = -102.00 and, with no cash part, a total of -102.00.
    l[10] = l[4] + l[5];
  } else if (s == 1) {
    const char *campos[] = {"Contado sin Impuesto", "Impuesto", "Contado", "Dcto. Pronto Pago", "Retención",
                            "Efectivo", "Cheque", "Tarjeta"};
    for (int i = 0; i < 8; ++i) l[i + 1] = v(campos[i]);
    // The money received by means of payment; the discount and the withholding, at positions 4 and
    // 5, stay out of it.
    l[10] = l[6] + l[7] + l[8];
  } else {
    // A withdrawal of 50.00 in cash gives l[4] = -50.00 and l[8] = -50.00, which lowers the day's
    // cash in the summary.
    const double g = tipo == QLatin1String("EGR") ? -1 : 1;
    (tipo == QLatin1String("EGR") ? NumeroEgresos : NumeroIngresos) += 1;
    const char *campos[] = {"Contado sin Impuesto", "Impuesto", "Contado", "Efectivo", "Cheque", "Tarjeta"};
    for (int i = 0; i < 6; ++i) l[i + 1] = v(campos[i]) * g;
    l[8] = l[4] + l[5] + l[6];
  }
  for (int i = 1; i <= 10; ++i) {
    SumaGrupo[s][i] += l[i];
    SumaDia[s][i] += l[i];
  }
}

// Finds the next row to print from where the cursor stands and adds it up; the engine's own step
// then moves past it. Without detail it adds up the whole day at once and prints a single line.
void TRepCierreCajaDiaria::AntesDeImprimirDetalle(int s, bool &imprimir) {
  imprimir = false;
  rpt::DataSource &c = *caja_;
  if (!Hay(s) || !SeccionActiva(s)) {
    c.last();  // the band ends with the engine's next step
    return;
  }
  if (Detallado(s)) {
    const bool agrupado = Agrupado(s);
    while (!c.eof()) {
      const QDate d = c.value(S("Fecha")).toDate();
      // Ungrouped rows are in date order, so a later date means the day is finished. In grouped
      // order a later date proves nothing, as the next person may still have rows of this day;
      // there the loop goes on to the end.
      if (d > FechaDia && !agrupado) {
        c.last();
        return;
      }
      // Jumps over the earlier days instead of reading their rows one by one.
      if (d < FechaDia && !agrupado) {
        c.locateNearest({FechaDia});
        continue;
      }
      if (d == FechaDia && Aceptada(s)) {
        Acumular(s);
        imprimir = true;
        return;
      }
      c.next();
    }
    return;
  }
  // The one-line form needs date order too, which holds because Agrupado is false without the
  // detail bit.
  if (!c.locate({FechaDia})) {
    c.last();
    return;
  }
  bool alguna = false;
  for (; !c.eof() && c.value(S("Fecha")).toDate() == FechaDia; c.next())
    if (Aceptada(s)) {
      Acumular(s);
      alguna = true;
    }
  // Placed on the last row, the table ends at the engine's next step and the line is not repeated.
  if (!c.eof()) c.last();
  imprimir = alguna;
}

void TRepCierreCajaDiaria::DespuesDeImprimirDetalle(int s, bool impreso) {
  // In grouped order the rows of one day are spread among the salespeople or users: look ahead
  // to the next row of the day, so that the engine's step lands on it.
  if (!impreso || !Detallado(s) || !(Agrupado(s) || s == 2)) return;
  // With rows of the day at places 3 and 9, after printing 3 the cursor goes to 9 and back to 8,
  // and the engine's step reaches 9. When none is left the table stays at its end.
  rpt::DataSource &c = *caja_;
  if (c.eof()) return;
  c.next();
  while (!c.eof() && !(c.value(S("Fecha")).toDate() == FechaDia && Aceptada(s))) c.next();
  if (!c.eof()) c.prior();
}

void TRepCierreCajaDiaria::AntesDeImprimirGrupo(int s, bool &imprimir) {
  // A group that does not print has no footer either (a day without the section's rows).
  imprimir = grupoVisible_[s] = false;
  if (!Hay(s) || !SeccionActiva(s)) return;
  // Cleared before the group's first row is added; the footer of the previous group has to have
  // printed by then.
  SumaGrupo[s].fill(0);
  rpt::DataSource &c = *caja_;
  while (!c.eof() && !(c.value(S("Fecha")).toDate() == FechaDia && Aceptada(s))) c.next();
  // The cursor rests on the group's first row, whose salesperson or user is looked up below for
  // the title.
  imprimir = grupoVisible_[s] = !c.eof();
  if (!imprimir) return;
  const bool vendedor = SubOpciones & (s == 0 ? kCajVentasVendedor : kCajCobranzaVendedor);
  rpt::DataSource *t = (vendedor ? vendedores_ : usuarios_)->source();
  if (!t) return;
  // The user's code is upper-cased before the search, while the salesperson's goes as stored.
  const QString codigo = vendedor ? c.value(S("Vendedor")).toString() : c.value(S("Usuario")).toString().toUpper();
  // The search by code needs an order; a table without one is ordered by its first field.
  if (t->order().isEmpty()) t->setOrder({t->fieldNames().value(0)});
  // A code not found leaves the lookup on its last row.
  if (!t->locate({codigo})) t->last();
}

// Works on the day sums with their signs already applied, so returns and withdrawals are not
// subtracted again. With 500 of cash sales, 200 collected in cash and 50 withdrawn, case 20 gives
// -50 + 500 + 200 = 650.
double TRepCierreCajaDiaria::Resumen(int tag) const {
  const TSuma &v = SumaDia[0], &c = SumaDia[1], &m = SumaDia[2];
  switch (tag) {
    case 1: return v[1];
    case 2: return v[2];
    case 3: return v[1] + v[2];
    case 4: return v[3];
    case 5: return v[6];
    case 6: return v[10] - v[6];
    case 7: return v[7];
    case 8: return v[8];
    case 9: return v[9];
    case 10: return v[7] + v[8] + v[9];
    case 11: return c[6];
    case 12: return c[7];
    case 13: return c[8];
    case 14: return c[6] + c[7] + c[8];
    case 15: return 0;
    case 16: return m[4];
    case 17: return m[5];
    case 18: return m[6];
    case 19: return m[4] + m[5] + m[6];
    case 20: return m[4] + v[7] + c[6];
    case 21: return m[5] + v[8] + c[7];
    case 22: return m[6] + v[9] + c[8];
    // Cash, cheques and cards of the three sections together, taken from the cases above so that
    // the grand total agrees with its parts.
    case 23: return Resumen(20) + Resumen(21) + Resumen(22);
    case 24: return TRepVentas::NumeroFacturas;
    case 25: return TRepVentas::NumeroDevoluciones;
    case 26: return 0;  // no row feeds the credit notes
    case 27: return NumeroEgresos;
    case 28: return NumeroIngresos;
    default: return 0;
  }
}

void TRepCierreCajaDiaria::ImprimirValor(int s, rpt::Control &c, QString &texto) {
  const int tag = c.tag;
  auto *e = dynamic_cast<rpt::Expr *>(&c);
  if (tag == 0) {
    // Each day's sections and its summary are titled by that day.
    texto = FechaDia.toString(e && !e->mask.isEmpty() ? e->mask : kCorta);
    return;
  }
  if (s == 3) return Formatear(c, texto, Resumen(tag));
  // Movements keep cash, cheque, card and total at positions 4, 5, 6 and 8: CajaTotal, tag 4,
  // reads position 8, and its day total, tag 204, does the same.
  static const int kPosCaja[5] = {0, 4, 5, 6, 8};
  int pos = tag % 100;
  if (s == 2) pos = pos >= 1 && pos <= 4 ? kPosCaja[pos] : 0;
  if (pos < 1 || pos > 10) return;
  // Without detail the row labels print the day sum, because SumaLinea then holds just the last
  // row added up.
  const TSuma &fila = tag >= 201 ? SumaDia[s] : tag >= 101 ? SumaGrupo[s] : (Detallado(s) ? SumaLinea[s] : SumaDia[s]);
  Formatear(c, texto, fila[pos]);
}
