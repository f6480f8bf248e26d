/*
 * Prints sales, collections and invoiced products day by day, in up to five sections that are
 * switched on by option bits. Enlazar hangs the handlers on the bands and numbers the controls;
 * NecesitaDatos then moves to the next day with rows, each section's band clears its sums and
 * sorts its table, and each detail band walks to its next line while Acumular fills the row, group
 * and day sums. ImprimirValor picks a figure out of those sums by the control's tag. Sections 0
 * and 1 share the sales table, and 2 and 3 the collections table, so each section must set the
 * order and position it needs.
 */
#include "reports/informe_ventas.h"

#include <QCoreApplication>
#include <cmath>

#include "core/base/contexto.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "platform/report/datasource.h"
#include "platform/report/format.h"
#include "reports/auxiliares.h"

namespace {

// The section words of the layout's band names, sections 1 to 5.
const char *const kSeccion[5] = {"Ventas", "VentasPorVendedor", "Cobranza", "CobranzaPorVendedor", "ProductosFacturados"};

// A return is subtracted: a "DEV" row of 100 brings a sum of 500 down to 400.
double Signo(rpt::DataSource &s) { return s.value(S("Tipo documento")).toString() == QLatin1String("DEV") ? -1 : 1; }

// A sales row that is a sale: neither annulled nor kept pending, nor the return of a delivery
// note (which sold nothing). The rows of the salesperson section are these, and so are the day's
// and the month's sales their shares are worked out of: a document on hold is no part of the
// day's sales, nor of the month's.
bool EsVenta(const QString &tipo, const QString &cancelado, const QString &status) {
  if (status.startsWith(QLatin1Char('A')) || status.startsWith(QLatin1Char('T'))) return false;
  return !(tipo == QLatin1String("DEV") && cancelado.trimmed() == QLatin1String("NET"));
}
bool EsVenta(rpt::DataSource &t) {
  return EsVenta(t.value(S("Tipo documento")).toString(), t.value(S("Tipo documento cancelado")).toString(),
                 t.value(S("Status")).toString());
}
// A part of 25 in a total of 200 gives 12.5; a total of 0 gives 0 instead of a division by zero.
double PorcentajeDelTotal(double parte, double todo) { return todo == 0 ? 0 : parte / todo * 100; }

}  // namespace

TRepInformeVenta::TRepInformeVenta() : TRepVentas(1) {}

void TRepInformeVenta::AplicarFiltro(const TFiltroReporte &f) {
  unsigned op = 0;
  LeerFiltrosComunes(f, op);
  unsigned sub = 0;
  // The detail box is read under its section's box and the grouping under the detail box, so a
  // grouping left chosen in the window has no effect once its detail is off.
  if (f.Marca(S("chVentas"))) {
    sub |= kInfVentas;
    if (f.Marca(S("chDetalleVentas"))) {
      sub |= kInfDetalleVentas;
      const int g = f.Eleccion(S("rxAgruparVentas"));
      if (g == kGrupoVendedor) sub |= kInfVentasVendedor;
      if (g == kGrupoUsuario) sub |= kInfVentasUsuario;
    }
  }
  if (f.Marca(S("chVentasPorVendedor"))) sub |= kInfVentasPorVendedor;
  if (f.Marca(S("chCobranza"))) {
    sub |= kInfCobranza;
    if (f.Marca(S("chDetalleCobranza"))) {
      sub |= kInfDetalleCobranza;
      const int g = f.Eleccion(S("rxAgruparCobranza"));
      if (g == kGrupoVendedor) sub |= kInfCobranzaVendedor;
      if (g == kGrupoUsuario) sub |= kInfCobranzaUsuario;
    }
  }
  if (f.Marca(S("chCobranzaPorVendedor"))) sub |= kInfCobranzaPorVendedor;
  if (f.Marca(S("chMostrarProductos"))) {
    sub |= kInfProductos;
    if (f.Marca(S("chResumirProductosPorCategoria"))) sub |= kInfProductosPorCategoria;
  }
  AsignarSubOpciones(sub);
  AsignarOpciones(op);
}

// Sections 0 and 1 get the same cursor, and so do 2 and 3: moving or sorting the table for one of
// the pair moves it for the other.
rpt::DataSource *TRepInformeVenta::Tabla(int s) const {
  return s <= 1 ? principal_->source() : s <= 3 ? cobranzaDs_->source() : lineasDs_->source();
}

bool TRepInformeVenta::DelDia(int s) { return Tabla(s)->value(CampoFecha(s)).toDate() == FechaDia; }

// Sections 0 and 2 can shrink to one line for the whole day; the other three build their own
// summed lines and count as detailed.
bool TRepInformeVenta::Detallado(int s) const {
  if (s == 0) return SubOpciones & kInfDetalleVentas;
  if (s == 2) return SubOpciones & kInfDetalleCobranza;
  return true;
}
bool TRepInformeVenta::Agrupado(int s) const {
  if (s == 0) return (SubOpciones & kInfDetalleVentas) && (SubOpciones & (kInfVentasVendedor | kInfVentasUsuario));
  if (s == 2) return (SubOpciones & kInfDetalleCobranza) && (SubOpciones & (kInfCobranzaVendedor | kInfCobranzaUsuario));
  return false;
}
bool TRepInformeVenta::SeccionActiva(int s) const {
  // Indexed by section, in the same order as kSeccion; the two lists must change together.
  static const unsigned kBit[5] = {kInfVentas, kInfVentasPorVendedor, kInfCobranza, kInfCobranzaPorVendedor, kInfProductos};
  return SubOpciones & kBit[s];
}

bool TRepInformeVenta::Enlazar(rpt::Report &reporte) {
  reporte_ = &reporte;
  BuscarCondiciones(reporte);
  principal_ = reporte.findDataSet(S("TRVTAS_Tabla"));
  vendedores_ = reporte.findDataSet(S("TBVENDED_Tabla"));
  usuarios_ = reporte.findDataSet(S("TBSISSEG_Tabla"));
  clientes_ = reporte.findDataSet(S("TBCLIENT_Tabla"));
  productos_ = reporte.findDataSet(S("TBINVENT_Tabla"));
  categorias_ = reporte.findDataSet(S("TBCATEGO_Tabla"));
  cobranzaDs_ = reporte.findDataSet(S("TRCXC_Tabla"));
  lineasDs_ = reporte.findDataSet(S("TRIVTAS_Tabla"));
  // Customers, products and categories may be missing from the layout, and their pointers are
  // tested where they are used. Without the sets named here the binding is refused, as the
  // handlers follow these pointers untested.
  if (!principal_ || !vendedores_ || !usuarios_ || !cobranzaDs_ || !lineasDs_ || !principal_->source() ||
      !cobranzaDs_->source() || !lineasDs_->source())
    return false;
  // Every lookup is positioned by hand.
  for (rpt::DataSet *d : {vendedores_, usuarios_, clientes_, productos_, categorias_})
    if (d) d->masterSource.clear(), d->masterFields.clear();
  // A table apart from the layout's "TRIVTAS_Tabla": Aceptada looks through a document's lines
  // with it, which leaves the products section's own cursor where it was.
  lineas_ = std::make_unique<plat::Table>();
  if (!AbrirTabla(*lineas_, Contexto().RutaDatos, S("TRIVTAS"), QString())) return false;
  encabezados_ = std::make_unique<plat::Table>();
  if (!AbrirTabla(*encabezados_, Contexto().RutaDatos, S("TRVTAS"), QString())) return false;
  reporte.beforePrint = [this](rpt::Report &r, bool &imprimir) {
    r.setTitle(TituloConFechas(IdCatalogo(1)));
    iniciada_.fill(false);
    numeroDia_ = 0;
    // Both ends are printed. From the 1st to the 3rd this is 2, and NecesitaDatos stops when
    // numeroDia_ passes it, after days 1, 2 and 3. The same date twice gives 0 and one day; a
    // final date before the initial one gives a negative number and no day.
    totalDias_ = int(FechaInicial.daysTo(FechaFinal));
    FechaDia = FechaInicial;
    primeraVez_ = true;
    devoluciones_.reset();
    imprimir = true;
    MostrarCondiciones(false);
  };
  reporte.needData = [this](rpt::Report &, bool &mas) { NecesitaDatos(mas); };
  // Tags are consecutive from `primera`, and a name the layout lacks still uses up its number, so
  // the others keep theirs. ImprimirValor reads them as 0 for the date title, 1 onwards for the
  // row, 50 to 55 for the cash flow, 101 onwards for the group and 201 onwards for the day.
  auto etiquetas = [&reporte](const QStringList &nombres, int primera, const std::function<void(rpt::Control &, QString &)> &h) {
    for (int i = 0; i < nombres.size(); ++i) {
      rpt::Component *c = reporte.find(nombres[i]);
      if (!c) continue;
      c->tag = primera + i;
      if (auto *t = dynamic_cast<rpt::TextControl *>(c)) t->onPrint = h;
    }
  };
  auto h = [this](int s) { return [this, s](rpt::Control &c, QString &t) { ImprimirValor(s, c, t); }; };
  // The place in this list is the index in the sums that Acumular fills: "Costo" is seventh, so
  // its controls get tags 7, 107 and 207 and print element 7 of the row, the group and the day.
  // Moving a name means moving its figure there too.
  const QStringList v1 = {S("Descuento"), S("MontoSinImpuesto"), S("Impuesto"), S("MontoOperacion"), S("Contado"),
                          S("Credito"), S("Costo"), S("Beneficio"), S("PorcentajeBeneficio")};
  QStringList g1, t1;
  for (const QString &n : v1) g1 << S("TotalGrupo") + n, t1 << S("Total") + n;
  etiquetas({S("FechaTituloVentas")}, 0, h(0));
  etiquetas(v1, 1, h(0));
  etiquetas(g1, 101, h(0));
  etiquetas(t1, 201, h(0));
  etiquetas({S("MontoEfectivoVentas"), S("PorcentajeEfectivoVentas"), S("MontoChequeVentas"), S("PorcentajeChequeVentas"),
             S("MontoTarjetaVentas"), S("PorcentajeTarjetaVentas")},
            50, h(0));
  etiquetas({S("FechaTituloVentasPorVendedor")}, 0, h(1));
  etiquetas({S("VXV_MontoSinImpuesto"), S("VXV_Flete"), S("VXV_Impuesto"), S("VXV_TotalOperacion"), S("VXV_Contado"),
             S("VXV_Credito"), S("VXV_VentaNeta"), S("VXV_PorcentajeVentaNeta"), S("VXV_PorcentajeVentaNetaDelVendedor"),
             S("VXV_VentaAcumulada"), S("VXV_PorcentajeVentaAcumulada")},
            1, h(1));
  etiquetas({S("VXV_TotalMontoSinImpuesto"), S("VXV_TotalFlete"), S("VXV_TotalImpuesto"), S("VXV_TotalTotalOperacion"),
             S("VXV_TotalContado"), S("VXV_TotalCredito"), S("VXV_TotalVentaNeta"), S("VXV_TotalPorcentajeVentaNeta"),
             S("VXV_TotalPorcentajeVentaNetaDelVendedor"), S("VXV_TotalVentaAcumulada"), S("VXV_TotalPorcentajeVentaAcumulada")},
            201, h(1));
  etiquetas({S("FechaTituloCobranza")}, 0, h(2));
  etiquetas({S("MontoCobranza"), S("RetencionCobranza"), S("MontoTotalCobranza")}, 1, h(2));
  etiquetas({S("TotalGrupoMontoCobranza"), S("TotalGrupoRetencionCobranza"), S("TotalGrupoMontoTotalCobranza")}, 101, h(2));
  etiquetas({S("TotalMontoCobranza"), S("TotalRetencionCobranza"), S("TotalMontoTotalCobranza")}, 201, h(2));
  etiquetas({S("MontoEfectivoCobranza"), S("PorcentajeEfectivoCobranza"), S("MontoChequeCobranza"),
             S("PorcentajeChequeCobranza"), S("MontoTarjetaCobranza"), S("PorcentajeTarjetaCobranza")},
            50, h(2));
  etiquetas({S("FechaTituloCobranzaPorVendedor")}, 0, h(3));
  etiquetas({S("CXV_MontoSinImpuesto"), S("CXV_Impuesto"), S("CXV_MontoCobranza"), S("CXV_PorcentajeMontoCobranza"),
             S("CXV_PorcentajeMontoCobranzaDelVendedor"), S("CXV_CobranzaAcumulada"), S("CXV_PorcentajeCobranzaAcumulada")},
            1, h(3));
  etiquetas({S("CXV_TotalMontoSinImpuesto"), S("CXV_TotalImpuesto"), S("CXV_TotalMontoCobranza"),
             S("CXV_TotalPorcentajeMontoCobranza"), S("CXV_TotalPorcentajeMontoCobranzaDelVendedor"),
             S("CXV_TotalCobranzaAcumulada"), S("CXV_TotalPorcentajeCobranzaAcumulada")},
            201, h(3));
  etiquetas({S("FechaTituloProductosFacturados")}, 0, h(4));
  etiquetas({S("PD_CantidadFacturada"), S("PD_MontoSinImpuesto"), S("PD_Impuesto"), S("PD_MontoTotal"), S("PD_Costo"),
             S("PD_Beneficio"), S("PD_PorcentajeBeneficio")},
            1, h(4));
  // In this section the day's totals are numbered from 101, not from 201 as in the others;
  // ImprimirValor has a branch of its own for them.
  etiquetas({S("PD_TotalCantidadFacturada"), S("PD_TotalMontoSinImpuesto"), S("PD_TotalImpuesto"), S("PD_TotalMontoTotal"),
             S("PD_TotalCosto"), S("PD_TotalBeneficio"), S("PD_TotalPorcentajeBeneficio")},
            101, h(4));
  for (int s = 0; s < 5; ++s) {
    const QString n = S(kSeccion[s]);
    if (rpt::Band *b = reporte.findBand(n)) {
      b->tag = s + 1;
      // Gives the section's band one pass a day: the first call answers true and sets the flag,
      // the second answers false. NecesitaDatos clears the flags when it moves to another day.
      b->needData = [this, s](rpt::Band &, bool &mas) {
        mas = !iniciada_[s];
        iniciada_[s] = true;
      };
      b->beforePrint = [this, s](rpt::Band &, bool &p) { AntesDeImprimirSeccion(s, p); };
      b->afterPrint = nullptr;
    }
    QStringList encabezados = {S("Encabezado") + n, S("Pie") + n};
    if (s == 0) encabezados << S("FlujoDeCajaVentas");
    if (s == 2) encabezados << S("FlujoDeCajaCobranza");
    for (const QString &e : encabezados)
      if (rpt::Band *b = reporte.findBand(e)) {
        b->tag = s + 1;
        b->beforePrint = [this, s](rpt::Band &, bool &p) { p = Hay(s) && SeccionActiva(s); };
      }
    if (rpt::Band *b = reporte.findBand(S("Detalle") + n)) {
      b->tag = s + 1;
      // The band walks its data set instead of asking the binder. The handler before printing
      // moves the cursor on to the next row that counts, and the engine's own step follows from
      // there.
      b->needData = nullptr;
      b->beforePrint = [this, s](rpt::Band &, bool &p) { AntesDeImprimirDetalle(s, p); };
      b->afterPrint = [this, s](rpt::Band &, bool impreso) { DespuesDeImprimirDetalle(s, impreso); };
      // The row's own fields mean nothing on the one line of a whole day.
      if (s == 0 || s == 2)
        for (const auto &c : b->controls())
          if (auto *t = dynamic_cast<rpt::DBText *>(c.get()); t && t->dataSet.compare(s == 0 ? S("TRVTAS_Tabla") : S("TRCXC_Tabla"), Qt::CaseInsensitive) == 0) {
            t->tag = 500;
            t->onPrint = [this, s](rpt::Control &, QString &texto) {
              if (!Detallado(s)) texto.clear();
            };
          }
    }
    if (s == 0 || s == 2) {
      if (rpt::Band *b = reporte.findBand(S("GrupoDetalle") + n)) {
        b->tag = s + 1;
        b->beforePrint = [this, s](rpt::Band &, bool &p) { AntesDeImprimirGrupo(s, p); };
      }
      if (rpt::Band *b = reporte.findBand(S("PieGrupoDetalle") + n)) {
        b->tag = s + 1;
        // Follows what the group's heading decided in AntesDeImprimirGrupo, so a footer does not
        // appear without its heading.
        b->beforePrint = [this, s](rpt::Band &, bool &p) { p = grupoVisible_[s]; };
      }
    }
  }
  return true;
}

void TRepInformeVenta::AsignarSubOpciones(unsigned opciones) {
  SubOpciones = opciones;
  // Before Enlazar there are no bands to switch, and the call just keeps the option word. Enlazar
  // does not apply it afterwards, so the options have to be given again, or for the first time,
  // once the report is bound.
  if (!reporte_) return;
  for (int s = 0; s < 5; ++s) {
    const QString n = S(kSeccion[s]);
    QStringList bandas = {n, S("Encabezado") + n, S("Detalle") + n, S("Pie") + n};
    if (s == 0) bandas << S("FlujoDeCajaVentas");
    if (s == 2) bandas << S("FlujoDeCajaCobranza");
    for (const QString &b : bandas)
      if (rpt::Band *x = reporte_->findBand(b)) x->enabled = SeccionActiva(s);
    const bool agrupa = SeccionActiva(s) && Agrupado(s);
    // Agrupado is false for sections 1, 3 and 4, so the choice between the sales and the
    // collections bit is made just for sections 0 and 2.
    const bool porVendedor = agrupa && (opciones & (s == 0 ? kInfVentasVendedor : kInfCobranzaVendedor));
    const QString tabla = s == 0 ? S("TRVTAS_Tabla") : S("TRCXC_Tabla");
    if (rpt::Band *g = reporte_->findBand(S("GrupoDetalle") + n)) {
      g->enabled = agrupa;
      // The field must be the first one of the order that Ordenar sets for the section. With the
      // rows in another order the same salesperson or user would open a new group at every change.
      g->expression = tabla + (porVendedor ? S(".Vendedor") : S(".Usuario"));
    }
    if (rpt::Band *p = reporte_->findBand(S("PieGrupoDetalle") + n)) p->enabled = agrupa;
    if (auto *t = reporte_->findAs<rpt::Expr>(S("TituloGrupoDetalle") + n))
      t->expression = porVendedor ? S("'Vendedor '+TBVENDED_Tabla.Nombre") : S("'Usuario '+TBSISSEG_Tabla.Nombre");
    if (auto *t = reporte_->findAs<rpt::Label>(S("TituloTotalGrupoDetalle") + n))
      t->caption = porVendedor ? S("Total Vendedor") : S("Total Usuario");
  }
}

// Tells whether the current row belongs in the section and passes the filters. Sections 0 and 1
// apply the same test, and so do 2 and 3, which is why NecesitaDatos can ask for one of each pair.
bool TRepInformeVenta::Aceptada(int s) {
  rpt::DataSource &t = *Tabla(s);
  const QString tipo = t.value(S("Tipo documento")).toString();
  if (s <= 1) {
    if (!EsVenta(t) || !CumpleComunes(t, S("Emisión"), S("Status"))) return false;
    // The line filter needs a search through the document's lines, so it comes last, for documents
    // that passed the cheaper tests, and is skipped when no such filter is set.
    return !HayFiltroLineas() || LineasCumplen(*lineas_, t.value(S("Documento")).toString(), tipo);
  }
  if (s <= 3) return tipo == QLatin1String("PAG") && CumpleComunes(t, S("Emisión"), QString());
  if (tipo == QLatin1String("DEV") && t.value(S("Cargado de tipo documento")).toString().trimmed() == QLatin1String("NET"))
    return false;
  return CumpleComunes(t, S("Fecha"), S("Status")) && LineaCumple(t);
}

// Puts the section's table on the first row of the current day, in date order.
bool TRepInformeVenta::BuscarDia(int s) {
  rpt::DataSource &t = *Tabla(s);
  const QStringList orden = s == 4 ? QStringList{S("Fecha"), S("Id Producto")} : QStringList{S("Emisión")};
  // This changes the table's order as well as its position. A section that prints in another
  // order, by salesperson for instance, has to call Ordenar after the last use of this method.
  if (t.order() != orden) t.setOrder(orden);
  if (t.locate({FechaDia})) return true;
  t.last();
  return false;
}

// Moves to the next day that has an accepted row in at least one of the three tables, passing over
// empty days within the same call. It answers false once the range is used up.
void TRepInformeVenta::NecesitaDatos(bool &mas) {
  for (;;) {
    if (numeroDia_ > totalDias_) {
      mas = false;
      return;
    }
    ++numeroDia_;
    FechaDia = FechaInicial.addDays(numeroDia_ - 1);
    iniciada_.fill(false);
    hayVentas_ = hayCobranza_ = hayProductos_ = false;
    partesLineas_.clear();
    // The tables are refreshed once a run, on its first day and before the first search.
    if (numeroDia_ == 1)
      for (int s : {0, 2, 4}) Tabla(s)->refresh();
    // One search per table is enough, since sections 1 and 3 accept the same rows as 0 and 2. The
    // scan of a day ends at its first accepted row, as the question here is whether there is one.
    for (int s : {0, 2, 4}) {
      bool hay = false;
      if (BuscarDia(s))
        for (rpt::DataSource &t = *Tabla(s); !hay && !t.eof() && DelDia(s); t.next()) hay = Aceptada(s);
      (s == 0 ? hayVentas_ : s == 2 ? hayCobranza_ : hayProductos_) = hay;
    }
    if (hayVentas_ || hayCobranza_ || hayProductos_) {
      // The month's figures need a full read of the tables, so they are worked out once a run, on
      // the first day that prints; a run without any such day does not pay for them.
      if (primeraVez_) CalcularMes();
      primeraVez_ = false;
      mas = true;
      return;
    }
  }
}

void TRepInformeVenta::CalcularMes() {
  // Every sale of the month's tables counts: no filter nor date applies to these figures.
  const bool ventas = SubOpciones & (kInfVentas | kInfVentasPorVendedor);
  const bool cobranza = SubOpciones & (kInfCobranza | kInfCobranzaPorVendedor);
  for (int s : {0, 2}) {
    // A table whose two sections are both off is not read through.
    if (!(s == 0 ? ventas : cobranza)) continue;
    rpt::DataSource &t = *Tabla(s);
    const QString texto = s == 0 ? S("Calculado Ventas Acumuladas del Mes... Por favor, Espere")
                                 : S("Calculado Cobranza Acumuladas del Mes... Por favor, Espere");
    const int filas = t.recordCount();
    int leidas = 0;
    if (Progreso) Progreso(texto, 0, filas);
    QHash<QString, double> &lista = s == 0 ? VentasMesVendedor : CobranzaMesVendedor;
    double &total = s == 0 ? VentaDelMes : CobranzaDelMes;
    lista.clear();
    total = 0;
    // The field positions are looked up once, ahead of the loop, because the loop reads every row
    // of the table.
    const int iVen = t.fieldIndex(S("Vendedor")), iTipo = t.fieldIndex(S("Tipo documento"));
    const int iMonto = t.fieldIndex(s == 0 ? S("Total Factura Sin Imp.") : S("Monto neto"));
    const int iCancelado = s == 0 ? t.fieldIndex(S("Tipo documento cancelado")) : -1;
    const int iStatus = s == 0 ? t.fieldIndex(S("Status")) : -1;
    for (t.first(); !t.eof(); t.next()) {
      const QString tipo = t.value(iTipo).toString();
      // The subscript creates the salesperson's entry at 0 even when the row does not count.
      // ImprimirValor asks whether the entry exists, so somebody with nothing but annulled sales
      // has a month's figure of 0 rather than none.
      double &v = lista[t.value(iVen).toString()];
      double m = 0;
      if (s == 0) {
        if (EsVenta(tipo, t.value(iCancelado).toString(), t.value(iStatus).toString()))
          m = t.value(iMonto).toDouble() * (tipo == QLatin1String("DEV") ? -1 : 1);
      }
      else if (tipo == QLatin1String("PAG")) m = t.value(iMonto).toDouble();
      // Taken as the rows take them, so that a salesperson's share of the day's and the month's
      // figures is worked out of the same cents.
      v += CifraDeFila(m);
      total += CifraDeFila(m);
      if (Progreso) Progreso(texto, ++leidas, filas);
    }
    if (Progreso) Progreso(texto, 0, 0);
  }
}

// Sets the order in which the section's detail band reads its table. The date follows the
// salesperson or user, so that one person's rows are together and run by date. The order by
// category holds no date, which is why DetalleProductos has to read through all the days of a
// category.
void TRepInformeVenta::Ordenar(int s) {
  rpt::DataSource &t = *Tabla(s);
  QStringList orden;
  if (s == 1 || s == 3) orden = {S("Vendedor"), S("Emisión")};
  else if (s == 4) orden = (SubOpciones & kInfProductosPorCategoria) ? QStringList{S("Id Categoría"), S("Vendedor"), S("Id Producto")}
                                                                     : QStringList{S("Fecha"), S("Id Producto")};
  else if (Agrupado(s)) orden = {(SubOpciones & (s == 0 ? kInfVentasVendedor : kInfCobranzaVendedor)) ? S("Vendedor") : S("Usuario"), S("Emisión")};
  else orden = {S("Emisión")};
  // The order is set when it differs, which spares sorting the table again for every day.
  if (t.order() != orden) t.setOrder(orden);
}

void TRepInformeVenta::AntesDeImprimirSeccion(int s, bool &imprimir) {
  Fila[s].fill(0);
  Grupo[s].fill(0);
  SumaDia[s].fill(0);
  if (s == 0) FlujoVentas.fill(0);
  if (s == 2) FlujoCobranza.fill(0);
  if (s == 1 || s == 3) {
    // The day's whole figure, without filters: the base of each salesperson's share.
    double &dia = s == 1 ? VentaDelDia : CobranzaDelDia;
    // Worked out before the first line prints, because each line already shows its share of this
    // figure. The rows are tested by type and status alone, not by Aceptada.
    dia = 0;
    if (BuscarDia(s))
      for (rpt::DataSource &t = *Tabla(s); !t.eof() && DelDia(s); t.next()) {
        if (s == 1) {
          if (EsVenta(t)) dia += CifraDeFila(static_cast<long double>(t.value(S("Total Factura Sin Imp.")).toDouble()) * Signo(t));
        } else if (t.value(S("Tipo documento")).toString() == QLatin1String("PAG")) dia += CifraDeFila(t.value(S("Monto neto")).toDouble());
      }
    // The section's band depends on the option alone here, while its heading and footer also need
    // the day to have rows.
    imprimir = SeccionActiva(s);
  } else {
    imprimir = Hay(s) && SeccionActiva(s);
  }
  // Comes after the search by date above, which left the shared table in date order; the detail
  // band needs the section's own order.
  if (Hay(s)) Ordenar(s);
  // Handles the waiting Qt events once per section, so that the window can repaint during a long
  // report.
  QCoreApplication::processEvents();
}

// Adds the current row to the section's sums. The caller must have accepted the row first, as
// nothing is tested here, and must call once per row. Fila starts again from 0 at each call, while
// Grupo and SumaDia go on until a group, a line or a section clears them.
void TRepInformeVenta::Acumular(int s) {
  rpt::DataSource &t = *Tabla(s);
  auto v = [&t](const char *c) { return t.value(S(c)).toDouble(); };
  TSuma &l = Fila[s];
  TSuma &g = s == 4 ? Grupo[4] : Grupo[s];
  l.fill(0);
  // Every figure as the row prints it (CifraDeFila); the row's differences are those of its
  // printed figures.
  if (s == 0) {
    const double x = Signo(t), sinImp = v("Total Factura Sin Imp."), costo = v("Costo");
    // The seven values go to elements 1 to 7. The 0 holds the place of the tax, element 3, which
    // is filled in below as a difference.
    const double p[] = {v("Descuento"), sinImp, 0, v("Total Operación"), v("Contado"), CreditoImpreso(t), costo};
    for (int i = 0; i < 7; ++i) l[i + 1] = CifraDeFila(static_cast<long double>(p[i]) * x);
    // The tax is the operation less the amount without tax, both as printed: 116 less 100 gives
    // 16, and for a return -116 less -100 gives -16. The line therefore adds up on paper, which a
    // tax rounded by itself might not do.
    l[3] = l[4] - l[2];
    l[8] = l[2] - l[7];
    // A return's percentage is its own profit over its own cost, then signed: both of its signed
    // figures are negative, and their quotient would print it as a gain.
    l[9] = costo != 0 ? x * PorcentajeBeneficio(sinImp - costo, costo) : PorcentajeBeneficio(l[8], 0);
    // The cash flow belongs to the whole day and goes straight to its own totals, without passing
    // through the row or the group. Section 1 reads the same documents but does not add to it.
    FlujoVentas[0] += CifraDeFila(static_cast<long double>(v("Efectivo")) * x);
    FlujoVentas[1] += CifraDeFila(static_cast<long double>(v("Cheque")) * x);
    FlujoVentas[2] += CifraDeFila(static_cast<long double>(v("Tarjeta")) * x);
  } else if (s == 1) {
    const double x = Signo(t);
    auto c = [&](const char *campo) { return CifraDeFila(static_cast<long double>(v(campo)) * x); };
    // "Monto+Flete" is the document's amount without tax, which holds its freight already:
    // adding it again would make the salespeople's shares of the day's sales pass 100 %.
    l[1] = c("Total Factura Sin Imp.");
    l[2] = c("Flete");
    l[4] = c("Total Operación");
    l[3] = l[4] - l[1];
    l[5] = c("Contado");
    l[6] = CifraDeFila(static_cast<long double>(CreditoImpreso(t)) * x);
  } else if (s == 2) {
    l[1] = CifraDeFila(v("Monto total"));
    l[2] = CifraDeFila(v("Retención"));
    // What was collected less what was withheld: 500 with 20 withheld leaves 480.
    l[3] = l[1] - l[2];
    FlujoCobranza[0] += CifraDeFila(v("Efectivo"));
    FlujoCobranza[1] += CifraDeFila(v("Cheque"));
    FlujoCobranza[2] += CifraDeFila(v("Tarjeta"));
  } else if (s == 3) {
    // The net amount comes first because the shares are worked out of element 1, and the day's and
    // the month's collections are sums of the same "Monto neto".
    l[1] = CifraDeFila(v("Monto neto"));
    l[2] = CifraDeFila(v("Impuesto"));
    l[3] = CifraDeFila(v("Monto total"));
  } else {
    const long double x = Signo(t);
    // Quantities add quantities: the tax adjustment is no quantity.
    l[1] = CifraDeFila(v("Cantidad") * x);
    // The line's shares of its document, so that a document's lines add up to what the sales
    // section prints for it.
    const std::array<double, 3> partes = PartesLinea(t, false);
    l[2] = CifraDeFila(partes[0] * x);
    l[3] = CifraDeFila(partes[1] * x);
    l[4] = CifraDeFila(partes[2] * x);
    l[5] = CifraDeFila(v("Costo") * x);
    l[6] = l[2] - l[5];
  }
  // How many elements can be added up. Percentages are left out, as a sum of them means nothing:
  // element 9 of the sales is worked out again below, and element 7 of the products in
  // DetalleProductos.
  const int n = s == 0 ? 8 : s == 1 ? 6 : s == 4 ? 6 : 3;
  if (s == 1 || s == 3) {
    // The salesperson's array is the group array.
    for (int i = 1; i <= n; ++i) Grupo[s][i] += l[i], SumaDia[s][i] += l[i];
    return;
  }
  if (s == 4) {
    // Product (kept in Fila across the product's lines), category and day.
    for (int i = 1; i <= n; ++i) g[i] += l[i], SumaDia[4][i] += l[i];
    return;
  }
  for (int i = 1; i <= n; ++i) g[i] += l[i], SumaDia[s][i] += l[i];
  if (s == 0) {
    // Worked out of the sums so far. With profits of 50 and 0 on costs of 50 and 100, it takes 50
    // against 150, not the average of the two rows' percentages.
    g[9] = PorcentajeBeneficio(g[2] - g[7], g[7]);
    SumaDia[0][9] = PorcentajeBeneficio(SumaDia[0][2] - SumaDia[0][7], SumaDia[0][7]);
  }
}


void TRepInformeVenta::AntesDeImprimirDetalle(int s, bool &imprimir) {
  imprimir = false;
  rpt::DataSource &t = *Tabla(s);
  if (!Hay(s) || !SeccionActiva(s)) {
    // Leaves the cursor on the last record, so that the engine's next step reaches the end and the
    // band finishes without walking the table.
    t.last();
    return;
  }
  if (s == 1 || s == 3) return DetallePorVendedor(s, imprimir);
  if (s == 4) return DetalleProductos(imprimir);
  if (Detallado(s)) {
    const bool agrupado = Agrupado(s);
    while (!t.eof()) {
      const QDate d = t.value(CampoFecha(s)).toDate();
      // Ungrouped rows are in date order, so the first later date means that the day is over. In
      // grouped order later dates are mixed in with the day's, and those rows are passed over one
      // by one.
      if (!agrupado && d > FechaDia) {
        t.last();
        return;
      }
      // The band may start on an earlier day's row; the search jumps straight to the day, and the
      // loop then looks at that row afresh.
      if (!agrupado && d < FechaDia) {
        if (!BuscarDia(s)) return;
        continue;
      }
      if (d == FechaDia && Aceptada(s)) {
        Acumular(s);
        imprimir = true;
        return;
      }
      t.next();
    }
    return;
  }
  // Without detail the whole day is read in this one call, and the single line is printed from
  // SumaDia.
  if (!BuscarDia(s)) return;
  bool alguna = false;
  for (; !t.eof() && DelDia(s); t.next())
    if (Aceptada(s)) Acumular(s), alguna = true;
  // Sends the cursor to the last record, so that the engine's step ends the band after its single
  // line.
  if (!t.eof()) t.last();
  // The one line of the day shows the day's sums.
  imprimir = alguna;
}

// Each call produces one salesperson's line: it finds the next one with rows on the day, adds up
// all of those rows at once and leaves the cursor where the engine's step will go on to the
// following one.
void TRepInformeVenta::DetallePorVendedor(int s, bool &imprimir) {
  rpt::DataSource &t = *Tabla(s);
  for (;;) {
    // In salesperson order: seek each salesperson's day instead of reading the other days.
    while (!t.eof() && !DelDia(s)) {
      const QString v = t.value(S("Vendedor")).toString();
      // The bookmark shows whether the seek moved the cursor. If it did not, the loop takes one
      // plain step, as it would otherwise stay on the same row for ever.
      const qint64 antes = t.bookmark();
      if (t.value(CampoFecha(s)).toDate() < FechaDia)
        t.locateNearest({v, FechaDia});
      else
        t.locateNearest({v + QChar(0xFFFF)});
      if (t.bookmark() == antes) t.next();  // a source that cannot seek is read row by row
    }
    if (t.eof()) return;
    // Kept beyond this call: ImprimirValor uses it to find the salesperson's figures of the month
    // while the line prints.
    vendedorActual_ = t.value(S("Vendedor")).toString();
    Grupo[s].fill(0);
    bool alguna = false;
    for (; !t.eof() && DelDia(s) && t.value(S("Vendedor")).toString() == vendedorActual_; t.next())
      if (Aceptada(s)) Acumular(s), alguna = true;
    if (!alguna) continue;
    // The loop stopped on the first row that is not this salesperson's for the day. Stepping back
    // one lets the engine's own step land on it; without this the row would be skipped. At the end
    // of the table there is nothing to step back for.
    if (!t.eof()) t.prior();
    if (rpt::DataSource *v = vendedores_->source()) {
      if (v->order().isEmpty()) v->setOrder({S("Id")});
      if (!v->locate({vendedorActual_})) v->last();
    }
    imprimir = true;
    return;
  }
}

// Prints one line per product of the day or, with the category option, one line per category. The
// lines of a product or category are read in a single call and added up.
void TRepInformeVenta::DetalleProductos(bool &imprimir) {
  rpt::DataSource &t = *Tabla(4);
  const bool porCategoria = SubOpciones & kInfProductosPorCategoria;
  for (;;) {
    // From the start of the table the search jumps to the day, which works because this order
    // begins with the date. In category order the rows of the day are scattered and have to be
    // reached by reading.
    if (!porCategoria && !t.eof() && !DelDia(4) && t.bof()) {
      if (!BuscarDia(4)) return;
    }
    while (!t.eof() && !DelDia(4)) t.next();
    if (t.eof()) return;
    productoActual_ = t.value(S("Id Producto")).toString();
    categoriaActual_ = t.value(S("Id Categoría")).toString();
    Fila[4].fill(0);
    Grupo[4].fill(0);
    bool alguna = false;
    TSuma producto{};
    for (; !t.eof(); t.next()) {
      const bool delDia = DelDia(4);
      // A category goes on through rows of other days, which are passed over below, and ends where
      // the category changes. A product's rows for the day are together, so another day or another
      // product ends it.
      if (porCategoria ? t.value(S("Id Categoría")).toString() != categoriaActual_
                       : (!delDia || t.value(S("Id Producto")).toString() != productoActual_))
        break;
      if (!delDia || !Aceptada(4)) continue;
      Acumular(4);
      // Acumular starts Fila afresh at every line, so the product's sums are gathered here and put
      // into Fila after the loop.
      for (int i = 1; i <= 6; ++i) producto[i] += Fila[4][i];
      alguna = true;
    }
    if (!alguna) continue;
    Fila[4] = producto;
    // Each percentage comes from its own sums of amount and cost, elements 2 and 5, once the line
    // is complete.
    for (TSuma *a : {&Fila[4], &Grupo[4], &SumaDia[4]}) (*a)[7] = PorcentajeBeneficio((*a)[2] - (*a)[5], (*a)[5]);
    // As for the salespeople, one step back makes up for the step the engine takes after printing;
    // otherwise the first row of the next line would be lost.
    if (!t.eof()) t.prior();
    for (auto [d, clave] : {std::pair{productos_, productoActual_}, std::pair{categorias_, categoriaActual_}})
      if (d && d->source()) {
        if (d->source()->order().isEmpty()) d->source()->setOrder({S("Id")});
        d->source()->locate({clave});
      }
    imprimir = true;
    return;
  }
}

void TRepInformeVenta::DespuesDeImprimirDetalle(int s, bool impreso) {
  // In grouped order the rows of one day are spread among the salespeople or users: look ahead
  // to the next row of the day, so that the engine's step lands on it.
  if (!impreso || (s != 0 && s != 2) || !Agrupado(s)) return;
  rpt::DataSource &t = *Tabla(s);
  // At the end of the table the cursor stays there, and the band ends.
  if (t.eof()) return;
  t.next();
  while (!t.eof() && !(DelDia(s) && Aceptada(s))) t.next();
  if (!t.eof()) t.prior();
}

// Opens a group: clears its sums, moves on to the first row of the day that counts and places the
// lookup on that row's salesperson or user, so that the heading names the owner of the rows that
// follow.
void TRepInformeVenta::AntesDeImprimirGrupo(int s, bool &imprimir) {
  // A group that does not print has no footer either (a day without the section's rows).
  imprimir = grupoVisible_[s] = false;
  if (!Hay(s) || !SeccionActiva(s)) return;
  Grupo[s].fill(0);
  rpt::DataSource &t = *Tabla(s);
  while (!t.eof() && !(DelDia(s) && Aceptada(s))) t.next();
  imprimir = grupoVisible_[s] = !t.eof();
  if (!imprimir) return;
  const bool vendedor = SubOpciones & (s == 0 ? kInfVentasVendedor : kInfCobranzaVendedor);
  rpt::DataSource *b = (vendedor ? vendedores_ : usuarios_)->source();
  if (!b) return;
  const QString codigo = vendedor ? t.value(S("Vendedor")).toString() : t.value(S("Usuario")).toString().toUpper();
  // A lookup without an order gets its first field as the key; the search below goes by the
  // current order.
  if (b->order().isEmpty()) b->setOrder({b->fieldNames().value(0)});
  if (!b->locate({codigo})) b->last();
}

void TRepInformeVenta::ImprimirValor(int s, rpt::Control &c, QString &texto) {
  const int tag = c.tag;
  auto *e = dynamic_cast<rpt::Expr *>(&c);
  if (tag == 0) {
    texto = FechaDia.toString(e && !e->mask.isEmpty() ? e->mask : kCorta);
    return;
  }
  if ((s == 0 || s == 2) && tag >= 50 && tag <= 55) {
    const std::array<double, 3> &f = s == 0 ? FlujoVentas : FlujoCobranza;
    // The tags come in pairs, an even one for the amount and the odd one after it for its
    // percentage. With 60 in cash, 30 in cheques and 10 in cards, tags 52 and 53 both take element
    // 1: 52 prints 30, and 53 prints 30 out of 100.
    const double monto = f[(tag - 50) / 2];
    return Formatear(c, texto, tag % 2 == 0 ? monto : PorcentajeDelTotal(monto, f[0] + f[1] + f[2]));
  }
  const TSuma &dia = SumaDia[s];
  if (s == 1 || s == 3) {
    const TSuma &v = Grupo[s];
    const QHash<QString, double> &mes = s == 1 ? VentasMesVendedor : CobranzaMesVendedor;
    const double delDia = s == 1 ? VentaDelDia : CobranzaDelDia, delMes = s == 1 ? VentaDelMes : CobranzaDelMes;
    // False for a salesperson without rows in the month's table; the figures that rest on the
    // month are then not worked out.
    const bool hay = mes.contains(vendedorActual_);
    const double suyo = mes.value(vendedorActual_);
    if (s == 1) {
      // Tags 1 to 6 print the sums as they are, below the switch. The cases are figures worked out
      // on the spot, so 250 sold out of a day's 1000 makes tag 8 print 25. The same numbers plus
      // 200 are the totals of the day.
      switch (tag) {
        case 7: return Formatear(c, texto, v[1] - v[2]);
        case 8: return Formatear(c, texto, PorcentajeDelTotal(v[1], delDia));
        case 9: if (hay) Formatear(c, texto, PorcentajeDelTotal(v[1], suyo)); return;
        case 10: if (hay) Formatear(c, texto, suyo); return;
        case 11: if (hay) Formatear(c, texto, PorcentajeDelTotal(suyo, delMes)); else texto.clear(); return;
        case 207: return Formatear(c, texto, dia[1] - dia[2]);
        // The total says what its rows add up to: the whole of the day's sales, or less when a
        // filter leaves salespeople out, or nothing when nothing was sold (a day whose sales
        // came back).
        case 208: return Formatear(c, texto, PorcentajeDelTotal(dia[1], delDia));
        // The month against itself: 100, or 0 when the month's sales come to nothing.
        case 211: return Formatear(c, texto, PorcentajeDelTotal(delMes, delMes));
        case 209: return Formatear(c, texto, PorcentajeDelTotal(delDia, delMes));
        case 210: return Formatear(c, texto, delMes);
        default: break;
      }
      if (tag >= 1 && tag <= 6) return Formatear(c, texto, v[tag]);
      if (tag >= 201 && tag <= 206) return Formatear(c, texto, dia[tag - 200]);
      return;
    }
    // The same scheme as for the sales, with three plain sums instead of six, so the worked out
    // figures begin at tag 4.
    switch (tag) {
      case 4: return Formatear(c, texto, PorcentajeDelTotal(v[1], delDia));
      case 5: if (hay) Formatear(c, texto, PorcentajeDelTotal(v[1], suyo)); return;
      case 6: if (hay) Formatear(c, texto, suyo); return;
      case 7: if (hay) Formatear(c, texto, PorcentajeDelTotal(suyo, delMes)); else texto.clear(); return;
      case 204: return Formatear(c, texto, PorcentajeDelTotal(dia[1], delDia));
      case 207: return Formatear(c, texto, PorcentajeDelTotal(delMes, delMes));
      case 205: return Formatear(c, texto, PorcentajeDelTotal(delDia, delMes));
      case 206: return Formatear(c, texto, delMes);
      default: break;
    }
    if (tag >= 1 && tag <= 3) return Formatear(c, texto, v[tag]);
    if (tag >= 201 && tag <= 203) return Formatear(c, texto, dia[tag - 200]);
    return;
  }
  if (s == 4) {
    // Both arrays were filled by DetalleProductos for the current line; the option decides which
    // one the line shows.
    const TSuma &linea = (SubOpciones & kInfProductosPorCategoria) ? Grupo[4] : Fila[4];
    if (tag >= 1 && tag <= 7) return Formatear(c, texto, linea[tag]);
    if (tag >= 101 && tag <= 107) {
      const double v = tag == 107 ? PorcentajeBeneficio(dia[2] - dia[5], dia[5]) : dia[tag - 100];
      return Formatear(c, texto, v);
    }
    return;
  }
  const int pos = tag % 100;
  if (pos < 1 || pos > 9) return;
  // The hundreds of the tag choose the array and the rest the element: 207 is element 7 of the
  // day, 107 of the group and 7 of the row. When the section prints one line a day, the row's
  // controls show the day's sums instead.
  const TSuma &fila = tag >= 201 ? dia : tag >= 101 ? Grupo[s] : (Detallado(s) ? Fila[s] : dia);
  double v = fila[pos];
  // A document's own line keeps its signed percentage; sums work theirs out of their own totals.
  if (s == 0 && pos == 9 && &fila != &Fila[s]) v = PorcentajeBeneficio(fila[2] - fila[7], fila[7]);
  Formatear(c, texto, v);
}
