/*
 * Prints the sales reports of kinds 2, 3 and 5 through handlers hung on a loaded layout, and
 * describes the filter windows of kinds 1, 2, 3, 5 and 6. Enlazar finds the bands and opens the
 * line tables; AplicarFiltro then turns the window's values into option bits, group bands and row
 * order. While printing, header and master handlers step the source past rows that fail the
 * filters, add the others to shared rows of totals and leave visibility flags for the footers and
 * details; control handlers pick their figure by tag. Kind 3 also shares a document's figures over
 * its lines, allowing for returns.
 */
#include "reports/repventas.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "core/base/centavos.h"
#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/base/tipos.h"
#include "platform/report/datasource.h"
#include "platform/report/format.h"
#include "reports/auxiliares.h"

namespace {

// Text comparison with both ends included. It goes character by character, so "10" lies before "9"
// and an upper bound of "C1" leaves "C10" out.
bool Entre(const QString &v, const QString &desde, const QString &hasta) { return v >= desde && v <= hasta; }

// The fields an index of the sales tables leads with, by its name.
// The names are compared as the UTF-8 they are written in: read as Latin-1 an accented name never
// matches, and the report walks in date order however it groups.
QStringList CamposIndice(const QString &indice) {
  // AplicarGrupo and AsignarOpciones pass these fields to setOrder. They have to start with the
  // field the report groups on, or equal values would not lie together. Any name not listed,
  // "Emisión_" among them, gives plain date order.
  if (indice == S("Cliente_Emisión_")) return {S("Cliente"), S("Emisión")};
  if (indice == S("Vendedor_Emisión_")) return {S("Vendedor"), S("Emisión")};
  if (indice == S("Usuario_Emisión_")) return {S("Usuario"), S("Emisión")};
  if (indice == S("Categoria_Ven_Producto_")) return {S("Id Categoría"), S("Vendedor"), S("Id Producto")};
  return {S("Emisión")};
}

}  // namespace

double PorcentajeBeneficio(double beneficio, double costo) {
  // The figures the row prints: sums of cents leave crumbs such as 0.1 + 0.2 - 0.3, and a cost
  // of a crumb would turn a profit of nothing into some -300 % and a profit into trillions.
  const double b = RedondearDosDecimales(beneficio), c = RedondearDosDecimales(costo);
  // Without a cost there is nothing to divide by, so the sign of the profit decides: 100, -100 or
  // 0.
  if (c == 0) return b > 0 ? 100 : b < 0 ? -100 : 0;
  // The percentage is on cost, not on price: a profit of 25 over a cost of 100 gives 25. For a
  // return both figures are negative, so -20 over -80 is also 25.
  return b == 0 ? 0 : static_cast<double>(static_cast<long double>(b) / c * 100);
}

TRepVentas::TRepVentas(int tipo) : tipo_(tipo) {}
TRepVentas::~TRepVentas() = default;

// Also serves as the test for a known kind: Descripcion returns an empty window when this gives 0,
// as it does for kind 4.
int TRepVentas::IdCatalogo(int tipo) {
  switch (tipo) {
    case 1: return 4600;
    case 2: return 4375;
    case 3: return 4580;
    case 5: return 4414;
    case 6: return 4360;
    default: return 0;
  }
}

QList<TOpcionCaja> TRepVentas::MenuGrupo() {
  return {{S("<NINGUNO>"), kGrupoNinguno, S("NINGUNO1")},
          {S("Vendedor"), kGrupoVendedor, S("Vendedor1")},
          {S("Usuario"), kGrupoUsuario, S("Usuario1")}};
}

// Builds the boxes in the order the window shows them. LeerFiltrosComunes and AplicarFiltro read
// them back by these same names, and the group box by the position of its items, so names and item
// order must change on both sides together.
TDescripcionFiltro TRepVentas::Descripcion(int tipo) {
  TDescripcionFiltro d;
  if (!IdCatalogo(tipo)) return d;
  d.Dia(S("Fechas"));
  d.Horas(S("chEntreLasHoras"), S("Entre las &Horas"));
  d.Rango(S("IDVen"), S("Vendedor"), S("TBVENDED"));
  TCajaFiltro &usuario = d.Rango(S("IDUsr"), S("Usuario"), S("TBSISSEG"));
  usuario.CampoNombre = 3;  // "Nombre"
  usuario.ColumnasBusqueda = {3};
  usuario.CodificarUsuario = true;
  d.Deposito(S("cbDeposito"));
  d.Rango(S("IDCli"), S("Cliente"), S("TBCLIENT"));
  d.Rango(S("IDCatCli"), S("Categoría de clientes"), S("TBCATCLI"));
  d.Rango(S("IDCatPrd"), S("Categoría de Producto"), S("TBCATEGO"));
  d.Producto(S("IDProducto"));
  // AplicarFiltro reads this box as 0 for no grouping, then 1, 2 and 3 in this order. For kind 3
  // the single item is 1 and means grouping by salesperson.
  if (tipo == 2 || tipo == 5) d.Agrupar(S("cbAgruparPor"), {S("Clientes"), S("Vendedores"), S("Usuarios")});
  if (tipo == 3) d.Agrupar(S("cbAgruparPor"), {S("Categoría resumido por Vendedor")});
  if (tipo == 2 || tipo == 3 || tipo == 5) {
    TCajaFiltro &pagina = d.Marca(S("chInicializarPorGrupo"), S("Comenzar una página por cada grupo"));
    pagina.Requiere = {S("cbAgruparPor")};
  }
  d.ModoTexto(S("Imprimir en Modo MS-DOS (solo texto)"));
  // Marks a box as advanced and hands the same box back, so that its starting value or its
  // requirements can be set in the same statement.
  auto avanzada = [](TCajaFiltro &c) -> TCajaFiltro & {
    c.Avanzada = true;
    return c;
  };
  switch (tipo) {
    case 2:
      // Starts on the second choice, the summary by day. The details box below needs the first
      // choice, and AplicarFiltro likewise reads the details only when the choice is 0.
      avanzada(d.Eleccion(S("rgTransacciones"), {S("Mostrar transacciones agrupadas por día"), S("Resumir transacciones por día")}))
          .Inicial = 1;
      avanzada(d.Marca(S("chMostrarDetallesTransaccion"), S("Mostrar detalles de las transacciones")))
          .Requiere = {S("!rgTransacciones")};
      avanzada(d.Marca(S("chSoloVentasCredito"), S("Mostrar solo ventas a crédito")));
      avanzada(d.Marca(S("chMostrarCostoBeneficio"), S("Mostrar Costo y Beneficio"), true));
      break;
    case 5:
      avanzada(d.Marca(S("chMostrarProductosPorDoc"), S("Mostrar los productos de cada documento")));
      avanzada(d.Tipos(S("Tipos"), S("Mostrar los tipos de documentos..."),
                       {{S("Facturas"), FCN}, {S("Notas de Entrega"), NET}, {S("Presupuestos"), PVT}}));
      break;
    case 1: {
      avanzada(d.Marca(S("chVentas"), S("Incluir relación de Ventas"), true));
      avanzada(d.Marca(S("chDetalleVentas"), S("Mostrar transacciones"), true)).Requiere = {S("chVentas")};
      avanzada(d.MenuGrupo(S("rxAgruparVentas"), S("A&grupar Ventas por "), 1, MenuGrupo()))
          .Requiere = {S("chVentas"), S("chDetalleVentas")};
      avanzada(d.Marca(S("chVentasPorVendedor"), S("Incluir relación de Ventas por Vendedor"), true));
      avanzada(d.Marca(S("chCobranza"), S("Incluir relación de Cobranza"), true));
      avanzada(d.Marca(S("chDetalleCobranza"), S("Mostrar transacciones"), true)).Requiere = {S("chCobranza")};
      avanzada(d.MenuGrupo(S("rxAgruparCobranza"), S("Agr&upar Cobranza por "), 3, MenuGrupo()))
          .Requiere = {S("chCobranza"), S("chDetalleCobranza")};
      avanzada(d.Marca(S("chCobranzaPorVendedor"), S("Incluir relación de Cobranza por Vendedor"), true));
      avanzada(d.Marca(S("chMostrarProductos"), S("Mostrar Productos facturados"), true));
      avanzada(d.Marca(S("chResumirProductosPorCategoria"), S("Resumir por Categoría de Productos")))
          .Requiere = {S("chMostrarProductos")};
      break;
    }
    case 6: {
      avanzada(d.Eleccion(S("rgComVen"), {S("Resumir transacciones por Vendedor"), S("Mostrar transacciones")}));
      avanzada(d.Marca(S("chMostrarComisionCero"), S("Mostrar documentos con Comsión cero"), true)).Requiere = {S("rgComVen")};
      avanzada(d.Marca(S("chIncluirComisionesVenta"), S("Incluir Comisiones de Venta"), true));
      avanzada(d.Marca(S("chIncluirComisionesCobranza"), S("Incluir Comisiones por Cobranza"), true));
      avanzada(d.Marca(S("chCobrosEnPAG"), S("Pagos"), true)).Requiere = {S("chIncluirComisionesCobranza")};
      avanzada(d.Marca(S("chCobrosEnFCN"), S("Facturas de Contado"), true)).Requiere = {S("chIncluirComisionesCobranza")};
      break;
    }
    default: break;
  }
  return d;
}

// Sets a bit only for a box that yields a value, and writes that box's bounds along with it.
// Bounds without their bit keep what an earlier run left, which does no harm because the filters
// look at the bit first.
void TRepVentas::LeerFiltrosComunes(const TFiltroReporte &f, unsigned &op) {
  QString a, b;
  if (f.Rango(S("IDCli"), &a, &b)) op |= kVtaCliente, ClienteDesde = a, ClienteHasta = b;
  if (f.Rango(S("IDCatCli"), &a, &b)) op |= kVtaCatCliente, CatClienteDesde = a, CatClienteHasta = b;
  if (f.Rango(S("IDVen"), &a, &b)) op |= kVtaVendedor, VendedorDesde = a, VendedorHasta = b;
  if (f.Rango(S("IDCatPrd"), &a, &b)) op |= kVtaCatProducto, CatProductoDesde = a, CatProductoHasta = b;
  // Users are compared in upper case: the bounds are raised here and the row's value in
  // CumpleComunes, and both sides have to stay that way to match.
  if (f.Rango(S("IDUsr"), &a, &b)) op |= kVtaUsuario, UsuarioDesde = a.toUpper(), UsuarioHasta = b.toUpper();
  QChar o;
  if (f.Condicion(S("IDProducto"), &o, &a)) op |= kVtaProducto, Producto = a, OperadorProducto = o;
  if (f.Condicion(S("cbDeposito"), &o, &a)) op |= kVtaDeposito, Deposito = a.toInt(), OperadorDeposito = o;
  f.Fechas(S("Fechas"), &FechaInicial, &FechaFinal);
  op |= kVtaFechas;  // the dates always count
  int m1 = 0, m2 = 0;
  if (f.Horas(S("chEntreLasHoras"), &m1, &m2)) {
    op |= kVtaHoras;
    // The window gives minutes since midnight. For 11:59 that is 719, so the end below is 719 * 60
    // + 59 = 43199 seconds plus 999 milliseconds, that is 11:59:59.999.
    HoraInicial = QTime(0, 0).addSecs(m1 * 60);
    // "Hasta 11:59" keeps what was saved at 11:59:40: the whole last minute counts.
    HoraFinal = QTime(0, 0).addSecs(m2 * 60 + 59).addMSecs(999);
  }
}

// Collects all the bits first and applies them in one go at the end, since AsignarOpciones
// replaces the whole set instead of adding to it.
void TRepVentas::AplicarFiltro(const TFiltroReporte &f) {
  unsigned op = 0;
  LeerFiltrosComunes(f, op);
  const int grupo = f.Eleccion(S("cbAgruparPor"));
  if (tipo_ == 2 || tipo_ == 5) {
    if (grupo == 1) op |= kVtaGrupoCliente;
    if (grupo == 2) op |= kVtaGrupoVendedor;
    if (grupo == 3) op |= kVtaGrupoUsuario;
  }
  if (tipo_ == 3 && grupo == 1) op |= kVtaGrupoVendedor;
  if (f.Marca(S("chInicializarPorGrupo"))) op |= kVtaPaginaPorGrupo;
  if (tipo_ == 2) {
    // Transactions and summary by day exclude each other. AntesDeImprimirMaestro and ImprimirTotal
    // rely on this to know whether a printed row is one document or a whole day.
    if (f.Eleccion(S("rgTransacciones")) == 0) {
      op |= kVtaTransacciones;
      if (f.Marca(S("chMostrarDetallesTransaccion"))) op |= kVtaDetalles;
    } else {
      op |= kVtaResumenDia;
    }
    if (f.Marca(S("chMostrarCostoBeneficio"))) op |= kVtaCostoBeneficio;
    if (f.Marca(S("chSoloVentasCredito"))) op |= kVtaSoloCredito;
  }
  // Kind 3 has no box for cost and profit, so the bit is set here; without it
  // ImprimirTotalCategoria would blank those columns.
  if (tipo_ == 3) op |= kVtaCostoBeneficio;
  if (tipo_ == 5) {
    // The cash-register kinds are always in the set, though no sales document bears them.
    TiposDocumento = {DEP, CHQ, TRF, INI, FIN, ING};
    // Only documents whose kind is in this set pass CumpleFiltrosPendiente, so these ticked kinds
    // decide what the two sections show.
    for (int t : f.Tipos(S("Tipos"))) TiposDocumento.insert(t);
    AsignarOpciones(op);
    AsignarSubOpciones(f.Marca(S("chMostrarProductosPorDoc")) ? 1 : 0);
    return;
  }
  AsignarOpciones(op);
}

void TRepVentas::BuscarCondiciones(rpt::Report &reporte) {
  condiciones_ = reporte.findBand(S("Condiciones"));
  campoCondiciones_ = reporte.findAs<rpt::Memo>(S("CampoCondiciones"));
  // The space under the text as the layout was designed. MostrarCondiciones computes the band's
  // height from it on each run, so it has to be taken before the first run changes those heights.
  margenCondiciones_ = condiciones_ && campoCondiciones_
                           ? condiciones_->height - (campoCondiciones_->top + campoCondiciones_->height)
                           : 0;
}

// Binds kinds 2, 3 and 5 and refuses the others. The sources of the main data sets must already be
// in place, because a main data set without one makes this return false. Call AplicarFiltro or
// AsignarOpciones afterwards: bits set earlier are not applied to the layout here.
bool TRepVentas::Enlazar(rpt::Report &reporte) {
  if (tipo_ != 2 && tipo_ != 3 && tipo_ != 5) return false;
  reporte_ = &reporte;
  reporte.beforePrint = [this](rpt::Report &r, bool &p) { AntesDeImprimirReporte(r, p); };
  BuscarCondiciones(reporte);
  // Gives each named control the tag primera + i, from which the print handlers work out row and
  // column. The order of the names is therefore the order of the columns in TFila, and a control
  // the layout lacks leaves its number unused instead of shifting the rest. "Costo", the eighth
  // name, gets tag 8 and so column 7.
  auto etiquetas = [&reporte](const QStringList &nombres, int primera, std::function<void(rpt::Control &, QString &)> h) {
    for (int i = 0; i < nombres.size(); ++i) {
      rpt::Component *c = reporte.find(nombres[i]);
      if (!c) continue;
      c->tag = primera + i;
      if (auto *t = dynamic_cast<rpt::TextControl *>(c)) t->onPrint = h;
    }
  };
  auto banda = [&reporte](const QString &n, std::function<void(rpt::Band &, bool &)> h) {
    rpt::Band *b = reporte.findBand(n);
    if (b) b->beforePrint = std::move(h);
    return b;
  };
  auto total = [this](rpt::Control &c, QString &t) { ImprimirTotal(c, t); };
  auto totalCat = [this](rpt::Control &c, QString &t) { ImprimirTotalCategoria(c, t); };
  if (tipo_ == 2) {
    etiquetas({S("Emision"), S("Descuento"), S("MontoSinImpuesto"), S("Impuesto"), S("MontoOperacion"), S("Contado"),
               S("Credito"), S("Costo"), S("Beneficio"), S("PorcentajeBeneficio")},
              1, total);
    // One hundred tags for each level of totals: day, group and whole report. These lists have no
    // date, so they start at column 1: "TotalCostoPorGrupo" is the seventh name, gets 207 and
    // reads column 7 of Grupo.
    for (const auto &[nivel, primera] : {std::pair{S("PorDia"), 101}, std::pair{S("PorGrupo"), 201}, std::pair{QString(), 301}}) {
      QStringList n;
      for (const char *c : {"Descuento", "MontoSinImpuesto", "Impuesto", "MontoOperacion", "Contado", "Credito", "Costo",
                            "Beneficio", "PorcentajeBeneficio"})
        n << S("Total") + S(c) + nivel;
      // Added after the nine figures, the two counters get tags 310 and 311, which ImprimirTotal
      // handles apart from the columns.
      if (primera == 301) n << S("NumeroFacturas") << S("NumeroDevoluciones");
      etiquetas(n, primera, total);
    }
    banda(S("GrupoPorDia"), [this](rpt::Band &b, bool &p) { AntesDeImprimirDia(b, p); });
    // Footers and details only repeat what the header or master handler decided: those handlers
    // run first and have already moved the source, so testing the row again here could give
    // another answer.
    banda(S("PieGrupoPorDia"), [this](rpt::Band &, bool &p) { p = diaVisible_; });
    banda(S("Detalle"), [this](rpt::Band &, bool &p) { p = detalleVisible_; });
  }
  if (tipo_ == 3) {
    const QStringList columnas = {S("Cantidad"), S("MontoSinImpuesto"), S("Impuesto"), S("MontoOperacion"),
                                  S("Costo"), S("Beneficio"), S("PorcentajeBeneficio")};
    QStringList porCat, totalPorCat, porGrupo, totalGeneral;
    // The same seven columns at four places. The first two sets both read Categoria, the third
    // reads GrupoCategoria, the row of one salesperson, and the last reads GeneralCategoria.
    for (const QString &c : columnas) {
      porCat << c + S("PorCat");
      totalPorCat << S("Total") + c + S("PorCat");
      porGrupo << c + S("PorGrupo");
      totalGeneral << S("Total") + c;
    }
    etiquetas(porCat, 1, totalCat);
    etiquetas(totalPorCat, 101, totalCat);
    etiquetas(porGrupo, 201, totalCat);
    etiquetas(totalGeneral, 301, totalCat);
    banda(S("GrupoCat"), [this](rpt::Band &b, bool &p) { AntesDeImprimirDia(b, p); });
    banda(S("PieGrupoCat"), [this](rpt::Band &, bool &p) { p = diaVisible_; });
    banda(S("DetalleVendedor"), [this](rpt::Band &, bool &p) { p = detalleVisible_; });
  }
  banda(S("Grupo"), [this](rpt::Band &b, bool &p) { AntesDeImprimirGrupo(b, p); });
  banda(S("PieGrupo"), [this](rpt::Band &, bool &p) { p = grupoVisible_; });
  if (tipo_ == 3)
    banda(S("Maestro"), [this](rpt::Band &b, bool &p) { AntesDeImprimirMaestroCategoria(b, p); });
  else if (tipo_ == 2)
    banda(S("Maestro"), [this](rpt::Band &b, bool &p) { AntesDeImprimirMaestro(b, p); });
  clientes_ = reporte.findDataSet(S("TBCLIENT_Tabla"));
  vendedores_ = reporte.findDataSet(S("TBVENDED_Tabla"));
  usuarios_ = reporte.findDataSet(S("TBSISSEG_Tabla"));
  if (tipo_ == 2) principal_ = reporte.findDataSet(S("TRVTAS_Tabla"));
  if (tipo_ == 3) principal_ = reporte.findDataSet(S("TRIVTAS_Tabla"));
  // Kind 5 prints two sections, each with its own document table and line table; i tells them
  // apart in the handlers below, 1 for the first pair and 2 for the second.
  if (tipo_ == 5) {
    principal_ = reporte.findDataSet(S("TRVTAS_Tabla"));
    principal2_ = reporte.findDataSet(S("TRTVTAS_Tabla"));
    if (!principal2_) return false;
    for (int i : {1, 2}) {
      rpt::Band *b = reporte.findBand(S("Detalle") + QString::number(i));
      if (!b) continue;
      b->tag = i;
      // The line tables are opened further down in this method. The handler reaches them through
      // the members when it runs, not when it is created, so this order works as long as printing
      // waits until Enlazar has returned true.
      b->beforePrint = [this, i](rpt::Band &, bool &p) {
        rpt::DataSource *s = (i == 1 ? principal_ : principal2_)->source();
        const QString st = s->value(S("Status")).toString();
        // Only a status that begins with P or T prints. The test is made here because
        // CumpleFiltrosPendiente passes no status field on, and CumpleComunes would drop the T
        // rows.
        p = (st.startsWith(QLatin1Char('P')) || st.startsWith(QLatin1Char('T'))) &&
            CumpleFiltrosPendiente(*s, *(i == 1 ? lineas_ : lineas2_));
        detalleVisible_ = p;
        QCoreApplication::processEvents();
      };
      // Grouping within the section: the header moves on to the section's next document that
      // prints and finds the name its title shows.
      if (rpt::Band *g = reporte.findBand(S("Grupo") + QString::number(i))) {
        g->tag = i;
        g->beforePrint = [this, i](rpt::Band &, bool &p) {
          rpt::DataSource *s = (i == 1 ? principal_ : principal2_)->source();
          plat::Table &lineas = *(i == 1 ? lineas_ : lineas2_);
          auto imprime = [&] {
            const QString st = s->value(S("Status")).toString();
            return (st.startsWith(QLatin1Char('P')) || st.startsWith(QLatin1Char('T'))) && CumpleFiltrosPendiente(*s, lineas);
          };
          while (!s->eof() && !imprime()) s->next();
          // With no row left that prints, the header stays out and the flag keeps its footer out
          // as well.
          p = grupoVisible_ = !s->eof();
          if (!p) return;
          const QString campo = CampoGrupo();
          rpt::DataSet *maestro = (Opciones & kVtaGrupoCliente) ? clientes_ : (Opciones & kVtaGrupoVendedor) ? vendedores_ : nullptr;
          if (maestro && maestro->source() && !campo.isEmpty()) {
            rpt::DataSource *m = maestro->source();
            // The search by code needs the master ordered by Id. If the code has no record, the
            // last record is used for the title.
            if (m->order().isEmpty()) m->setOrder({S("Id")});
            if (!m->locate({s->value(campo)})) m->last();
          }
        };
      }
      if (rpt::Band *pg = reporte.findBand(S("PieGrupo") + QString::number(i))) {
        pg->tag = i;
        pg->beforePrint = [this](rpt::Band &, bool &p) { p = grupoVisible_; };
      }
      // The document's products print under it only when the document did.
      for (const QString &n : {S("SubDetalle"), S("EncabezadoSubDetalle"), S("PieSubDetalle")})
        if (rpt::Band *sub = reporte.findBand(n + QString::number(i)))
          sub->beforePrint = [this](rpt::Band &, bool &p) { p = detalleVisible_; };
    }
    // One pass: the two sections print through their sub-details.
    reporte.needData = [this](rpt::Report &, bool &mas) {
      mas = pasadas_ == 0;
      ++pasadas_;
    };
  }
  if (!principal_ || !principal_->source() || !clientes_ || !vendedores_ || !usuarios_) return false;
  // The line tables the line filters read.
  const QString carpeta = Contexto().RutaDatos;
  // Kinds 2 and 5 walk documents, so filters on product, warehouse or product category need the
  // lines looked up in a table of their own. Keeping it apart from the layout's data sets lets
  // LineasCumplen set ranges without moving what is being printed.
  if (tipo_ == 2 || tipo_ == 5) {
    lineas_ = std::make_unique<plat::Table>();
    if (!AbrirTabla(*lineas_, carpeta, S("TRIVTAS"), QString())) return false;
  }
  if (tipo_ == 3) {
    // Each line's share of its document is worked out over the document's lines and header.
    lineas_ = std::make_unique<plat::Table>();
    if (!AbrirTabla(*lineas_, carpeta, S("TRIVTAS"), QString())) return false;
    encabezados_ = std::make_unique<plat::Table>();
    if (!AbrirTabla(*encabezados_, carpeta, S("TRVTAS"), QString())) return false;
  }
  if (tipo_ == 5) {
    lineas2_ = std::make_unique<plat::Table>();
    if (!AbrirTabla(*lineas2_, carpeta, S("TRTIVTAS"), QString())) return false;
  }
  // The users' table is positioned by hand, on the user of the group (kind 5: every master).
  for (rpt::DataSet *d : {usuarios_, tipo_ == 5 ? clientes_ : nullptr, tipo_ == 5 ? vendedores_ : nullptr})
    if (d) d->masterSource.clear(), d->masterFields.clear();
  return true;
}

// The suffix picks the section's bands: none for kind 2, "1" or "2" for kind 5. Group expression
// and row order are set from the same option, so for customers the expression is
// "TRVTAS_Tabla.Cliente" and the rows run by Cliente and Emisión. If several group bits were set,
// customer would win over salesperson, and salesperson over user.
void TRepVentas::AplicarGrupo(const QString &sufijo, rpt::DataSet *tabla, const QString &nombreTabla) {
  rpt::Band *grupo = reporte_->findBand(S("Grupo") + sufijo);
  rpt::Band *pie = reporte_->findBand(S("PieGrupo") + sufijo);
  auto *etiqueta = reporte_->findAs<rpt::Expr>(S("EtiquetaGrupo") + sufijo);
  QString campo, titulo, indice;
  if (Opciones & kVtaGrupoCliente) {
    campo = S("Cliente"), titulo = S("'Cliente '+TBCLIENT_Tabla.Nombre"), indice = S("Cliente_Emisión_");
  } else if (Opciones & kVtaGrupoVendedor) {
    campo = S("Vendedor"), titulo = S("'Vendedor '+TBVENDED_Tabla.Nombre"), indice = S("Vendedor_Emisión_");
  } else if (Opciones & kVtaGrupoUsuario) {
    campo = S("Usuario"), titulo = S("'Usuario '+") + nombreTabla + S(".Usuario"), indice = S("Usuario_Emisión_");
  } else {
    indice = S("Emisión_");
  }
  const bool agrupa = !campo.isEmpty();
  if (grupo) {
    grupo->enabled = agrupa;
    // The engine has no UPPER: codes are kept upper-case by the masters' windows.
    if (agrupa) grupo->expression = nombreTabla + QLatin1Char('.') + campo;
    grupo->forceNewPage = agrupa && (Opciones & kVtaPaginaPorGrupo);
  }
  if (pie) pie->enabled = agrupa;
  if (etiqueta && agrupa) etiqueta->expression = titulo;
  // Without grouping the order is still set, to the date alone, so that an order left by an
  // earlier grouped run does not remain.
  if (tabla && tabla->source()) {
    tabla->indexName = indice;
    tabla->source()->setOrder(CamposIndice(indice));
  }
}

// Stores the bits even without a layout, then switches bands and orders to match them. It can be
// called again between runs: each band it handles is set both ways, on and off, and not only
// turned on.
void TRepVentas::AsignarOpciones(unsigned opciones) {
  Opciones = opciones;
  if (!reporte_) return;
  if (tipo_ == 2) {
    // The day's heading and footer go with single transactions. In the summary the master handler
    // adds up a whole day itself and the detail band prints it, so the day group is turned off.
    const bool porDia = opciones & kVtaTransacciones;
    if (rpt::Band *b = reporte_->findBand(S("GrupoPorDia"))) {
      b->enabled = porDia;
      b->expression = S("TRVTAS_Tabla.Emisión");
    }
    if (rpt::Band *b = reporte_->findBand(S("PieGrupoPorDia"))) b->enabled = porDia;
    AplicarGrupo(QString(), principal_, S("TRVTAS_Tabla"));
  }
  if (tipo_ == 3) {
    // Lines of one category, and within it of one salesperson, must lie together, because
    // AntesDeImprimirMaestroCategoria adds up consecutive rows until one of those values changes.
    if (principal_ && principal_->source()) principal_->source()->setOrder(CamposIndice(S("Categoria_Ven_Producto_")));
    const bool porVendedor = opciones & kVtaGrupoVendedor;
    for (const char *n : {"GrupoCat", "PieGrupoCat"})
      if (rpt::Band *b = reporte_->findBand(S(n))) b->enabled = porVendedor;
    if (rpt::Band *b = reporte_->findBand(S("GrupoCat"))) b->forceNewPage = porVendedor && (opciones & kVtaPaginaPorGrupo);
  }
  if (tipo_ == 5) {
    AplicarGrupo(S("1"), principal_, S("TRVTAS_Tabla"));
    AplicarGrupo(S("2"), principal2_, S("TRTVTAS_Tabla"));
  }
}

// Bit 1 shows the products under each document of kind 5; clearing it turns off heading, lines and
// footer in both sections together.
void TRepVentas::AsignarSubOpciones(unsigned opciones) {
  SubOpciones = opciones;
  if (!reporte_ || tipo_ != 5) return;
  for (const char *n : {"EncabezadoSubDetalle1", "PieSubDetalle1", "SubDetalle1", "EncabezadoSubDetalle2",
                        "PieSubDetalle2", "SubDetalle2"})
    if (rpt::Band *b = reporte_->findBand(S(n))) b->enabled = opciones & 0x1;
}

// Adds the period to the catalogue title: one message for a range, another when both dates are the
// same day, and the hours after it when they are filtered.
QString TRepVentas::TituloConFechas(int idCatalogo) const {
  QString t = TituloReporte(idCatalogo) + QLatin1Char(' ');
  if (FechaInicial != FechaFinal)
    t += TextoMensajeFmt(388, {FechaInicial.toString(kCorta), FechaFinal.toString(kCorta)});
  else
    t += TextoMensajeFmt(389, {FechaInicial.toString(kCorta)});
  if (Opciones & kVtaHoras)
    t += QLatin1Char(' ') + TextoMensajeFmt(390, {HoraInicial.toString(S("hh:mm")), HoraFinal.toString(S("hh:mm"))});
  return t;
}

void TRepVentas::Buscar(rpt::DataSource &s) {
  // Seeks only on the order the report walks, so that nothing that passes lies before the row
  // found; otherwise the walk starts at the first row.
  QVariantList clave;
  // The search key has to follow the order chosen in AplicarGrupo. Grouped by customer with a
  // range from C010, the key is C010 and the first date, matching the order Cliente, Emisión. A
  // range on a field other than the group's gives no key, and the walk starts at the first row.
  if ((Opciones & kVtaCliente) && (Opciones & kVtaGrupoCliente)) clave << ClienteDesde;
  else if ((Opciones & kVtaVendedor) && (Opciones & kVtaGrupoVendedor)) clave << VendedorDesde;
  else if ((Opciones & kVtaUsuario) && (Opciones & kVtaGrupoUsuario)) clave << UsuarioDesde;
  else if (!(Opciones & (kVtaGrupoCliente | kVtaGrupoVendedor | kVtaGrupoUsuario)) && (Opciones & kVtaFechas)) {
    s.locateNearest({FechaInicial});
    return;
  }
  if (clave.isEmpty()) return;
  if (Opciones & kVtaFechas) clave << FechaInicial;
  // When no row has exactly this key, the walk starts at the nearest one; rows that still fail are
  // passed over by SaltarQueNoCumplen.
  if (!s.locate(clave)) s.locateNearest(clave);
}

// Brings all the state of a run back to its start, so one binder can print several times. Totals,
// counters, shares and the list of returns are emptied before the first row is tested.
void TRepVentas::AntesDeImprimirReporte(rpt::Report &reporte, bool &imprimir) {
  reporte.setTitle(TituloConFechas(IdCatalogo(tipo_)));
  General.fill(0);
  GeneralCategoria.fill(0);
  // Shares and returns are remembered from one row to the next within a run. Dropping them here
  // makes the next run work from the documents as they are then.
  partesLineas_.clear();
  devoluciones_.reset();
  NumeroFacturas = NumeroDevoluciones = 0;
  grupoVisible_ = diaVisible_ = true;
  if (tipo_ == 5) {
    pasadas_ = 0;
    // For kind 5 it is enough that either table has a row. The filters are applied later, section
    // by section, in the header and detail handlers.
    bool hay = false;
    for (rpt::DataSet *d : {principal_, principal2_}) {
      d->source()->refresh();
      d->source()->first();
      hay = hay || !d->source()->eof();
    }
    imprimir = hay;
  } else {
    rpt::DataSource *s = principal_->source();
    s->refresh();
    s->first();
    // Only kind 2 jumps ahead. Kind 3 runs by category, salesperson and product, an order that
    // none of the keys in Buscar fits.
    if (tipo_ == 2) Buscar(*s);
    SaltarQueNoCumplen();
    imprimir = !s->eof();
  }
  // A run with nothing to print says so under its own conditions, not the last run's.
  MostrarCondiciones(tipo_ == 5);
}

// The tests shared by documents and lines. The caller names the date field, as documents have
// "Emisión" and lines "Fecha"; an empty status name skips the status test, for callers that judge
// it themselves.
bool TRepVentas::CumpleComunes(rpt::DataSource &s, const QString &fecha, const QString &status) {
  if (!status.isEmpty()) {
    const QString st = s.value(status).toString();
    if (st.startsWith(QLatin1Char('A')) || st.startsWith(QLatin1Char('T'))) return false;
  }
  if ((Opciones & kVtaDocumento) && !Entre(s.value(S("Documento")).toString(), DocumentoDesde, DocumentoHasta))
    return false;
  if ((Opciones & kVtaCliente) && !Entre(s.value(campoCliente_).toString(), ClienteDesde, ClienteHasta)) return false;
  if ((Opciones & kVtaCatCliente) && tipo_ != 5 && tipo_ != 4) {
    rpt::DataSource *c = clientes_ ? clientes_->source() : nullptr;
    // Looks the customer up only when the table is not already on it, which spares a search for
    // each further document of the same customer. The order by Id has to be set before the search.
    if (c && c->value(S("Id")).toString() != s.value(S("Cliente")).toString()) {
      c->setOrder({S("Id")});
      c->locate({s.value(S("Cliente"))});
    }
    if (c && !Entre(c->value(S("Categoría")).toString(), CatClienteDesde, CatClienteHasta)) return false;
  }
  if ((Opciones & kVtaVendedor) && !Entre(s.value(S("Vendedor")).toString(), VendedorDesde, VendedorHasta)) return false;
  if ((Opciones & kVtaUsuario) && !Entre(s.value(S("Usuario")).toString().toUpper(), UsuarioDesde, UsuarioHasta))
    return false;
  if (Opciones & kVtaFechas) {
    const QDate d = s.value(fecha).toDate();
    if (d < FechaInicial || d > FechaFinal) return false;
  }
  if (Opciones & kVtaHoras) {
    const QTime h = s.value(S("Hora")).toTime();
    if (h < HoraInicial || h > HoraFinal) return false;
  }
  return true;
}

bool TRepVentas::LineaCumple(rpt::DataSource &s) {
  if (Opciones & kVtaProducto) {
    // 'I' asks for equal and any other operator for different. With product A and 'I' a line of B
    // fails; with 'D' the line of A is the one that fails.
    const bool igual = s.value(S("Id Producto")).toString() == Producto;
    if (igual != (OperadorProducto == QLatin1Char('I'))) return false;
  }
  if (Opciones & kVtaDeposito) {
    const bool igual = s.value(S("Depósito")).toInt() == Deposito;
    if (igual != (OperadorDeposito == QLatin1Char('I'))) return false;
  }
  if ((Opciones & kVtaCatProducto) && !Entre(s.value(S("Id Categoría")).toString(), CatProductoDesde, CatProductoHasta))
    return false;
  return true;
}

bool TRepVentas::LineasCumplen(plat::Table &lineas, const QString &documento, const QString &tipo,
                               bool sinNotasDevueltas) {
  // Limits the table to the lines of one document; the range is lifted again before returning.
  lineas.setRange({documento, tipo}, {documento, tipo});
  lineas.first();
  bool hay = false, alguna = false;
  const int iProd = lineas.fieldIndex(S("Id Producto")), iDep = lineas.fieldIndex(S("Depósito")),
            iCat = lineas.fieldIndex(S("Id Categoría")), iCargado = lineas.fieldIndex(S("Cargado de tipo documento"));
  // One line has to meet all the line filters by itself, and the walk stops at the first that
  // does. For product A in warehouse 1, a document with A in warehouse 2 and B in warehouse 1
  // fails. With "different from A", a document with A and B passes because of B.
  for (; !lineas.eof() && !alguna; lineas.next()) {
    hay = true;
    bool pasa = !(sinNotasDevueltas && tipo == QLatin1String("DEV") &&
                  lineas.field(iCargado).asString().trimmed() == QLatin1String("NET"));
    if (Opciones & kVtaProducto)
      pasa = pasa && ((lineas.field(iProd).asString() == Producto) == (OperadorProducto == QLatin1Char('I')));
    if (Opciones & kVtaDeposito)
      pasa = pasa && ((lineas.field(iDep).asInteger() == Deposito) == (OperadorDeposito == QLatin1Char('I')));
    if (Opciones & kVtaCatProducto) pasa = pasa && Entre(lineas.field(iCat).asString(), CatProductoDesde, CatProductoHasta);
    alguna = pasa;
  }
  lineas.cancelRange();
  // A document without lines passes, since there is nothing in it that the filters could reject.
  return !hay || alguna;
}

// Decides whether the current row of kind 2 or 3 counts, and is used both to skip rows and to add
// them up, so that headings and totals agree on the same rows. Returns (DEV) made against a
// delivery note (NET) are left out in both kinds.
bool TRepVentas::CumpleFiltros() {
  rpt::DataSource &s = *principal_->source();
  if (tipo_ == 3) {
    if (s.value(S("Tipo documento")).toString() == QLatin1String("DEV") &&
        s.value(S("Cargado de tipo documento")).toString().trimmed() == QLatin1String("NET"))
      return false;
    if (!CumpleComunes(s, S("Fecha"), S("Status"))) return false;
    return LineaCumple(s);
  }
  const bool devNota = s.value(S("Tipo documento")).toString() == QLatin1String("DEV") &&
                       s.value(S("Tipo documento cancelado")).toString().trimmed() == QLatin1String("NET");
  if (devNota) return false;
  if (!CumpleComunes(s, S("Emisión"), S("Status"))) return false;
  // Placed after the cheaper tests, because it reads the document's lines from another table.
  if (HayFiltroLineas() &&
      !LineasCumplen(*lineas_, s.value(S("Documento")).toString(), s.value(S("Tipo documento")).toString()))
    return false;
  if ((Opciones & kVtaSoloCredito) && !(s.value(S("Crédito")).toDouble() > 0)) return false;
  return true;
}

bool TRepVentas::CumpleFiltrosPendiente(rpt::DataSource &s, plat::Table &lineas) {
  // An unknown document name gives a number outside the accepted range and the row is dropped,
  // before any other field is looked at.
  const int tipo = ValorTransaccion(s.value(S("Tipo documento")).toString());
  if (tipo < 0 || tipo >= 32 || !TiposDocumento.contains(tipo)) return false;
  if (!CumpleComunes(s, S("Emisión"), QString())) return false;
  if (HayFiltroLineas() &&
      !LineasCumplen(lineas, s.value(S("Documento")).toString(), s.value(S("Tipo documento")).toString()))
    return false;
  return true;
}

void TRepVentas::SaltarQueNoCumplen() {
  rpt::DataSource &s = *principal_->source();
  while (!s.eof() && !CumpleFiltros()) s.next();
}

// For kind 2 the skip stops at the end of the current group. For kind 3 no field is given, so only
// the end of the data stops it; its category handler names its own limit.
bool TRepVentas::SaltarQueNoCumplenEnElGrupo() { return SaltarQueNoCumplenHasta(tipo_ == 2 ? CampoGrupo() : QString()); }

bool TRepVentas::SaltarQueNoCumplenHasta(const QString &campo) {
  rpt::DataSource &s = *principal_->source();
  // The group's value is taken from the row where the skip begins, before anything moves. With no
  // field the walk may cross groups freely.
  const QString valor = campo.isEmpty() || s.eof() ? QString() : s.value(campo).toString();
  while (!s.eof() && !CumpleFiltros()) {
    s.next();
    // A row of the next group must meet the engine's group check, or it would print under this
    // group's heading and add to its total: the band stays out and the engine steps on to it.
    if (!campo.isEmpty() && !s.eof() && s.value(campo).toString() != valor) {
      // Going back leaves the source on the last row of this group, so the engine's next step
      // reaches the first row of the next one and finds the change of group.
      s.prior();
      return false;
    }
  }
  return !s.eof();
}

QString TRepVentas::CampoGrupo() const {
  if (tipo_ == 3) return S("Vendedor");
  if (Opciones & kVtaGrupoCliente) return S("Cliente");
  if (Opciones & kVtaGrupoVendedor) return S("Vendedor");
  if (Opciones & kVtaGrupoUsuario) return S("Usuario");
  return QString();
}

// Moves to the first row that passes before the heading prints, so a group without such rows gets
// no heading. The group's totals start from zero here, and the flag tells the footer what was
// decided.
void TRepVentas::AntesDeImprimirGrupo(rpt::Band &, bool &imprimir) {
  SaltarQueNoCumplen();
  imprimir = grupoVisible_ = !principal_->source()->eof();
  if (!imprimir) return;
  if (tipo_ == 2) Grupo.fill(0);
  if (tipo_ == 3) Categoria.fill(0);
}

// Serves the day group of kind 2 and the category group of kind 3, and clears the row of totals
// that belongs to each.
void TRepVentas::AntesDeImprimirDia(rpt::Band &, bool &imprimir) {
  imprimir = diaVisible_ = SaltarQueNoCumplenEnElGrupo();
  if (!imprimir) return;
  if (tipo_ == 2) Dia.fill(0);
  if (tipo_ == 3) Categoria.fill(0);
}

// Prints the master band itself only for transactions with details. In the other cases the figures
// go out through the detail band, which looks at detalleVisible_, while imprimir stays false.
void TRepVentas::AntesDeImprimirMaestro(rpt::Band &, bool &imprimir) {
  rpt::DataSource &s = *principal_->source();
  imprimir = false;
  if (Opciones & kVtaResumenDia) {
    detalleVisible_ = SaltarQueNoCumplenEnElGrupo();
    if (!detalleVisible_) return;
    // In the summary one call takes in a whole day. The row is cleared first, then every following
    // row with the same date, and the same group value when grouped, is added if it passes.
    // Failing rows are stepped over without ending the day.
    Dia.fill(0);
    const QDate dia = s.value(S("Emisión")).toDate();
    const QString campo = CampoGrupo();
    const QString valor = campo.isEmpty() ? QString() : s.value(campo).toString();
    while (!s.eof()) {
      if (s.value(S("Emisión")).toDate() != dia) break;
      if (!campo.isEmpty() && s.value(campo).toString() != valor) break;
      if (CumpleFiltros()) AcumularTotales();
      s.next();
    }
    // The engine's own step lands on the first row not added.
    if (!s.eof()) s.prior(); else s.last();
    return;
  }
  detalleVisible_ = false;
  // With single transactions, each call handles exactly one row and leaves the source where it is.
  if (CumpleFiltros()) {
    AcumularTotales();
    detalleVisible_ = true;
    imprimir = Opciones & kVtaDetalles;
  }
}

double TRepVentas::CreditoImpreso(rpt::DataSource &t) {
  auto v = [&t](const char *c) { return EnCentavos(t.value(S(c)).toDouble()); };
  // A sale shows its credit as stored. Only a return goes through the sum below.
  if (t.value(S("Tipo documento")).toString() != QLatin1String("DEV")) return t.value(S("Crédito")).toDouble();
  // What a return's total holds beyond cash, credit and withholding is counted as credit. With a
  // total of 100, cash 30, credit 50 and withholding 5, the remaining 15 raise the credit to 65. A
  // negative remainder is ignored, so the stored credit is not reduced.
  const long long concedido = v("Total Operación") - v("Contado") - v("Crédito") - v("Retención");
  return DesdeCentavos(v("Crédito") + std::max(0LL, concedido));
}

// Turns the current document into a row of ten figures and adds it to day, group and report at
// once. Returns count with a minus sign, so they lower each total by what they took back.
void TRepVentas::AcumularTotales() {
  rpt::DataSource &s = *principal_->source();
  const bool dev = s.value(S("Tipo documento")).toString() == QLatin1String("DEV");
  const double g = dev ? -1 : 1;
  (dev ? NumeroDevoluciones : NumeroFacturas) += 1;
  const double sinImp = s.value(S("Total Factura Sin Imp.")).toDouble(), op = s.value(S("Total Operación")).toDouble(),
               costo = s.value(S("Costo")).toDouble();
  // Every figure as the row prints it; the row's differences are those of its printed figures.
  auto c = [g](double v) { return CifraDeFila(static_cast<long double>(v) * g); };
  // Tax and profit are differences of figures already rounded, so the printed columns add up. A
  // total of 116, a net of 100 and a cost of 80 give a tax of 16, a profit of 20 and 25 percent;
  // the return of that sale gives -16, -20 and again 25 percent.
  Linea = {double(s.value(S("Emisión")).toDate().toJulianDay()),
           c(s.value(S("Descuento")).toDouble()),
           c(sinImp),
           c(op) - c(sinImp),
           c(op),
           c(s.value(S("Contado")).toDouble()),
           c(CreditoImpreso(s)),
           c(costo),
           c(sinImp) - c(costo),
           0};
  Linea[9] = PorcentajeBeneficio(Linea[8], Linea[7]);
  // The day's row needs the date too, as the summary prints its date column from Dia.
  Dia[0] = Linea[0];
  // Only columns 1 to 7 are sums. Profit and percentage are left out, because a percentage cannot
  // be added up; ImprimirTotal works both out from the summed net and cost.
  for (int i = 1; i <= 7; ++i) {
    Dia[i] += Linea[i];
    Grupo[i] += Linea[i];
    General[i] += Linea[i];
  }
}

void TRepVentas::Formatear(rpt::Control &c, QString &texto, double valor) {
  if (auto *e = dynamic_cast<rpt::Expr *>(&c))
    texto = rpt::FormatNumber(e->mask, valor);
  else
    texto = rpt::FormatGeneral(valor);
}

// Finds the figure from the control's tag alone: the hundreds choose the row and the rest the
// column. Tag 207 is column 7, the cost, of the group. A tag outside the known ranges leaves the
// text as it was.
void TRepVentas::ImprimirTotal(rpt::Control &c, QString &texto) {
  const int tag = c.tag;
  const TFila *fila = nullptr;
  int col = 0;
  // The detail controls serve both layouts of kind 2: they show the single document when
  // transactions are listed and the day's sum in the summary. Their tags start at 1 with the date,
  // so the column is one less than the tag.
  if (tag >= 1 && tag <= 10) fila = (Opciones & kVtaTransacciones) ? &Linea : &Dia, col = tag - 1;
  else if (tag >= 101 && tag <= 109) fila = &Dia, col = tag - 100;
  else if (tag >= 201 && tag <= 209) fila = &Grupo, col = tag - 200;
  else if (tag >= 301 && tag <= 309) fila = &General, col = tag - 300;
  if (tag == 310) return Formatear(c, texto, NumeroFacturas);
  if (tag == 311) return Formatear(c, texto, NumeroDevoluciones);
  if (!fila) return;
  if (col == 0) {
    // Column 0 holds the date as a Julian day number, so that it fits in a row of doubles, and is
    // turned back into a date here.
    const QDate d = QDate::fromJulianDay(qint64((*fila)[0]));
    auto *e = dynamic_cast<rpt::Expr *>(&c);
    texto = d.toString(e && !e->mask.isEmpty() ? e->mask : kCorta);
    return;
  }
  // Columns 7 to 9, cost, profit and percentage, are blanked and not shown as zero when the option
  // is off.
  if (col >= 7 && !(Opciones & kVtaCostoBeneficio)) {
    texto.clear();
    return;
  }
  const double beneficio = (*fila)[2] - (*fila)[7];
  double v = (*fila)[col];
  if (col == 8) v = beneficio;
  if (col == 9) v = PorcentajeBeneficio(beneficio, (*fila)[7]);
  // A transaction's own profit carries its sign already.
  if (fila == &Linea && col >= 8) v = col == 8 ? Linea[8] : Linea[9];
  Formatear(c, texto, v);
}

// Takes in a run of consecutive lines in one call: a whole category, or one salesperson's part of
// it when grouped. The result prints through the master band in the first case and through the
// salesperson's detail band in the second.
void TRepVentas::AntesDeImprimirMaestroCategoria(rpt::Band &, bool &imprimir) {
  rpt::DataSource &s = *principal_->source();
  const bool porVendedor = Opciones & kVtaGrupoVendedor;
  imprimir = false;
  detalleVisible_ = false;
  // Summarised by salesperson, the category's heading and total are the engine's group on the
  // category: the rows skipped stop at its end, so that the next category's first salesperson
  // opens that category's own heading instead of printing under this one.
  if (porVendedor ? !SaltarQueNoCumplenHasta(S("Id Categoría")) : (SaltarQueNoCumplen(), s.eof())) return;
  // Clears only the row about to be printed. When grouped, Categoria goes on adding up over the
  // salespersons and is cleared by the category's heading, so its footer shows the whole category.
  TFila &fila = porVendedor ? GrupoCategoria : Categoria;
  fila.fill(0);
  const QString cat = s.value(S("Id Categoría")).toString(), ven = s.value(S("Vendedor")).toString();
  while (!s.eof() && s.value(S("Id Categoría")).toString() == cat &&
         (!porVendedor || s.value(S("Vendedor")).toString() == ven)) {
    if (CumpleFiltros()) AcumularCategoria(fila);
    s.next();
  }
  // As in the summary by day, the source is left on the last line taken, since the engine makes
  // the next step.
  if (!s.eof()) s.prior(); else s.last();
  imprimir = !porVendedor;
  detalleVisible_ = porVendedor;
}

// Adds the line to category, salesperson and report at once, whichever of them the caller has just
// cleared. Only the first five columns are sums; profit and percentage are worked out when
// printed.
void TRepVentas::AcumularCategoria(TFila &) {
  rpt::DataSource &s = *principal_->source();
  const double g = s.value(S("Tipo documento")).toString() == QLatin1String("DEV") ? -1 : 1;
  // Quantities add quantities: the tax adjustment is no quantity.
  // Every figure as the row prints it: the line's shares of its document's net and tax (the tax
  // by the tax each line carries, so that an exempt line has none), and its total what they
  // make, so that a document's lines add up to what it sold.
  auto c = [g](long double v) { return CifraDeFila(v * g); };
  const std::array<double, 3> partes = PartesLinea(s, true);
  // Net and tax are rounded first and the line's total is their sum, so the three printed figures
  // agree with each other.
  const double neto = c(partes[0]), impuesto = c(partes[1]);
  const TFila v = {c(s.value(S("Cantidad")).toDouble()), neto, impuesto,
                   static_cast<double>(static_cast<long double>(neto) + impuesto),
                   c(s.value(S("Costo")).toDouble()), 0, 0, 0, 0, 0};
  for (TFila *d : {&Categoria, &GrupoCategoria, &GeneralCategoria})
    for (int i = 0; i < 5; ++i) (*d)[i] += v[i];
}

void TRepVentas::ImprimirTotalCategoria(rpt::Control &c, QString &texto) {
  const int tag = c.tag;
  // Tags 1 to 7 and 101 to 107 read the category, 201 to 207 the salesperson and higher ones the
  // report. The column is the remainder by 100 less one, so 203 is column 2, the tax. A control
  // without a tag gives -1 and keeps its text.
  const TFila *fila = tag <= 107 ? &Categoria : tag <= 207 ? &GrupoCategoria : &GeneralCategoria;
  const int col = tag % 100 - 1;
  if (col < 0 || col > 6) return;
  if (col >= 4 && !(Opciones & kVtaCostoBeneficio)) {
    texto.clear();
    return;
  }
  double v = (*fila)[col];
  if (col == 5) v = (*fila)[1] - (*fila)[4];
  if (col == 6) v = PorcentajeBeneficio((*fila)[1] - (*fila)[4], (*fila)[4]);
  Formatear(c, texto, v);
}

// Writes one line for each filter whose bit is set, so the page shows only what narrowed the run.
QStringList TRepVentas::ListaCondiciones(bool conTipos) const {
  QStringList l;
  if (Opciones & kVtaFechas) AgregarRango(FechaInicial.toString(kCorta), FechaFinal.toString(kCorta), l, S("Fechas: "));
  if (Opciones & kVtaHoras)
    AgregarRango(HoraInicial.toString(S("hh:mm")), HoraFinal.toString(S("hh:mm")), l, S("Horas: "));
  if (Opciones & kVtaVendedor) AgregarRango(VendedorDesde, VendedorHasta, l, S("Vendedores: "));
  if (Opciones & kVtaUsuario) AgregarRango(UsuarioDesde, UsuarioHasta, l, S("Usuarios: "));
  if (Opciones & kVtaCliente) AgregarRango(ClienteDesde, ClienteHasta, l, S("Clientes: "));
  if (Opciones & kVtaCatCliente) AgregarRango(CatClienteDesde, CatClienteHasta, l, S("Categorías de Clientes: "));
  if (Opciones & kVtaCatProducto) AgregarRango(CatProductoDesde, CatProductoHasta, l, S("Categorías de Productos: "));
  if (Opciones & kVtaDocumento) AgregarRango(DocumentoDesde, DocumentoHasta, l, S("Documentos: "));
  if (Opciones & kVtaDeposito)
    l << (OperadorDeposito == QLatin1Char('D') ? S("Depósito: Distinto a [") : S("Depósito: Igual a [")) +
             QString::number(Deposito) + QLatin1Char(']');
  if (Opciones & kVtaProducto)
    l << (OperadorProducto == QLatin1Char('D') ? S("Producto: Distinto a [") : S("Producto: Igual a [")) + Producto +
             QLatin1Char(']');
  if (conTipos) {
    QStringList nombres;
    // Goes through the kinds by number, so the names come out in the same order on every run
    // whatever the order inside the set.
    for (int t = 0; t <= 26; ++t)
      if (TiposDocumento.contains(t)) nombres << NombreTransaccion(t);
    if (!nombres.isEmpty()) l << S("Transacciones incluidas: ") + nombres.join(S(", "));
  }
  return l;
}

// Fits the band to the number of lines: with a text at 4, a margin of 20 and 3 lines, the text
// becomes 48 high and the band 4 + 48 + 20 + 1 = 73.
void TRepVentas::MostrarCondiciones(bool conTipos) {
  Condiciones = ListaCondiciones(conTipos);
  if (!condiciones_ || !campoCondiciones_) return;
  campoCondiciones_->lines = Condiciones;
  campoCondiciones_->height = 16 * Condiciones.size();
  condiciones_->height = campoCondiciones_->top + campoCondiciones_->height + margenCondiciones_ + 1;
}

QString TRepVentas::NombreUsuario(const QString &) const { return QString(); }

// Looks the line up by its "Orden" within the document's shares. An order number that is not there
// gives three zeros.
std::array<double, 3> TRepVentas::PartesLinea(rpt::DataSource &t, bool conImpuesto) {
  return PartesDocumento(t.value(S("Documento")).toString(), t.value(S("Tipo documento")).toString(), conImpuesto)
      .value(t.value(S("Orden")).toInt());
}

// Shares the document's net, tax and total over its lines and returns them by order number. It
// reads the lines, settles the three figures, sets aside what returns took back, and divides the
// rest by weight. For a sale it calls itself for each of its returns; a return looks for no
// returns of its own, so the recursion ends there.
QHash<int, std::array<double, 3>> TRepVentas::PartesDocumento(const QString &documento, const QString &tipo,
                                                            bool conImpuesto) {
  // The key does not include conImpuesto, so all calls within one run have to pass the same value
  // for it.
  const QString clave = tipo + QLatin1Char('|') + documento;
  auto hallado = partesLineas_.constFind(clave);
  if (hallado == partesLineas_.constEnd()) {
    // Each line's figures in cents with the adjustment that makes them its document's, in the
    // document's order: without tax, its tax, and its total (the lines' totals after the
    // adjustment make the document's "Total Factura"; with their tax, its "Total Operación").
    struct TPeso {
      long long centavos;
      long double ajuste;
    };
    // The lines are copied into lists before anything else is done. The work on returns further
    // down moves the same table, so nothing after this loop may count on its position.
    QList<int> ordenes;
    QList<double> cantidades;
    QList<TPeso> sinImp, impuesto, total;
    plat::Table &l = *lineas_;
    // On the document's first line. The range stays until the next reader's own: putting the
    // whole table back would read its first rows again for nothing, once per document.
    l.setRange({documento, tipo}, {documento, tipo});
    const int iOrden = l.fieldIndex(S("Orden")), iSinImp = l.fieldIndex(S("Total Sin Imp.")),
              iTotal = l.fieldIndex(S("Total")), iImpuesto = l.fieldIndex(S("Impuesto")),
              iAjuste = l.fieldIndex(S("Ajuste precio")), iAjusteImpuesto = l.fieldIndex(S("Ajuste impuesto")),
              iCantidad = l.fieldIndex(S("Cantidad"));
    for (; !l.eof(); l.next()) {
      const long double f = l.field(iAjuste).asFloat();
      ordenes << l.field(iOrden).asInteger();
      cantidades << l.field(iCantidad).asFloat();
      const long long neto = EnCentavos(l.field(iSinImp).asFloat()), bruto = EnCentavos(l.field(iTotal).asFloat());
      sinImp << TPeso{neto, f};
      if (conImpuesto) {
        // A line's tax is what it stored apart and what its price holds (its total less its net).
        const long long conTodo = bruto + EnCentavos(l.field(iImpuesto).asFloat());
        impuesto << TPeso{conTodo - neto, f};
        total << TPeso{conTodo, f};
      } else {
        // Here the tax follows its own adjustment factor, while net and total use the price's.
        impuesto << TPeso{bruto - neto, l.field(iAjusteImpuesto).asFloat()};
        total << TPeso{bruto, f};
      }
    }
    // The weights the figure is shared by: the lines' own cents while one adjustment holds for
    // all of them (a document writes its one factor on every line), so that the shares are exact;
    // otherwise each line's cents after its own adjustment.
    auto pesos = [](const QList<TPeso> &v) {
      // Two lines of 100 and 200 cents with the same factor 0.9 keep the weights 100 and 200, with
      // no rounding at all. With factors 0.9 and 0.5 the weights become 90 and 100.
      bool uno = true;
      for (const TPeso &p : v) uno = uno && p.ajuste == v.front().ajuste;
      QList<long long> r;
      for (const TPeso &p : v) r << (uno ? p.centavos : std::llround(p.centavos * p.ajuste));
      return r;
    };
    // The lines' sum after the adjustment, in cents (unrounded).
    auto suma = [](const QList<TPeso> &v) {
      long double x = 0;
      for (const TPeso &p : v) x += p.centavos * p.ajuste;
      return x;
    };
    const long double sumas[3] = {suma(sinImp), suma(impuesto), suma(total)};
    // The document's own figures, as the sales section prints them. Lines that do not make their
    // header within the two and a half cents its discount and freight may round apart (older
    // data, lines whose header is missing) add up to their own sum. Compared in cents, so that a
    // difference of exactly 2.5 cents is within on every machine.
    std::array<double, 3> cifras;
    for (int i = 0; i < 3; ++i) cifras[i] = RedondearDosDecimales(sumas[i] / 100);
    if (encabezados_->findKey({documento, tipo})) {
      const long long neto = EnCentavos(encabezados_->field(S("Total Factura Sin Imp.")).asFloat()),
                      factura = EnCentavos(
                          encabezados_->field(conImpuesto ? S("Total Operación") : S("Total Factura")).asFloat());
      const long long cabecera[3] = {neto, factura - neto, factura};
      // Each of the three figures is judged by itself. Lines that make 10000 cents take the
      // header's 10002, but against a header of 10003 they keep their own 10000.
      for (int i = 0; i < 3; ++i)
        if (std::fabs(cabecera[i] - sumas[i]) <= 2.5L) cifras[i] = DesdeCentavos(cabecera[i]);
    }
    // A line that came back, whole or in part, has as its share what its returns took back for
    // it (as this report shares each return over its lines), and the rest of the document is
    // shared over what of its lines has not come back: a line sold and returned whole nets to
    // nothing in every column, whatever the order of its document's returns.
    QHash<int, std::array<long long, 3>> tomado;
    QHash<int, double> devuelto;
    if (tipo != NombreTransaccion(DEV)) {
      for (const QString &d : DevolucionesDe(documento, tipo)) {
        // The return's shares are fetched before its lines are walked, because working them out
        // uses lineas_ too and would move the table in the middle of the walk.
        const QHash<int, std::array<double, 3>> partes = PartesDocumento(d, NombreTransaccion(DEV), conImpuesto);
        RecorrerPrefijo(lineas_.get(), {d, NombreTransaccion(DEV)}, [&](plat::Table &r) {
          if (TextoCampo(r, "Cargado de documento") != documento || TextoCampo(r, "Cargado de tipo documento") != tipo)
            return;
          const int origen = static_cast<int>(RealCampo(r, "Cargado de orden"));
          const std::array<double, 3> parte = partes.value(static_cast<int>(RealCampo(r, "Orden")));
          // Several lines, from one return or from several, may point to the same line sold;
          // amounts and quantities add up under its order number.
          std::array<long long, 3> &t = tomado[origen];
          for (int i = 0; i < 3; ++i) t[i] += EnCentavos(parte[i]);
          devuelto[origen] += RealCampo(r, "Cantidad");
        });
      }
    }
    // What of each line's weight has not come back.
    auto sinDevolver = [&](QList<long long> v) {
      // Lowers a line's weight in proportion to the quantity that came back: 1000 cents for 10
      // units, 3 of them returned, leave 700. A line returned in full weighs nothing, and one
      // without a positive quantity keeps its weight, which also avoids a division by zero.
      for (qsizetype i = 0; i < v.size(); ++i) {
        const double cantidad = cantidades[i], vuelta = devuelto.value(ordenes[i]);
        if (vuelta <= 0 || cantidad <= 0) continue;
        v[i] = vuelta >= cantidad ? 0 : std::llround(static_cast<long double>(v[i]) * (cantidad - vuelta) / cantidad);
      }
      return v;
    };
    QList<double> repartos[3];
    const QList<TPeso> *porColumna[3] = {&sinImp, &impuesto, &total};
    // Takes a document of 300 with lines of 100 and 200. If the first came back whole and its
    // return's share was 101, then 199 remain to be shared with weights 0 and 200. The first line
    // ends with 0 + 101 and the second with 199, which again make 300.
    for (int i = 0; i < 3; ++i) {
      long long resto = EnCentavos(cifras[i]);
      for (const std::array<long long, 3> &t : tomado) resto -= t[i];
      repartos[i] = RepartirCifra(DesdeCentavos(resto), sinDevolver(pesos(*porColumna[i])));
    }
    QHash<int, std::array<double, 3>> porOrden;
    for (qsizetype i = 0; i < ordenes.size(); ++i) {
      const std::array<long long, 3> t = tomado.value(ordenes[i], {0, 0, 0});
      std::array<double, 3> parte;
      // Adds what was set aside back to its line, in whole cents so that no fractions creep in.
      // The return's own line, counted with a minus sign, then cancels it.
      for (int k = 0; k < 3; ++k) parte[k] = DesdeCentavos(EnCentavos(repartos[k][i]) + t[k]);
      porOrden.insert(ordenes[i], parte);
    }
    hallado = partesLineas_.insert(clave, porOrden);
  }
  return *hallado;
}

// Lists the returns made against one document. The first call of a run reads all returns in one
// pass and files them under the document they cancel; later calls only look up. A document without
// returns gives an empty list.
QStringList TRepVentas::DevolucionesDe(const QString &documento, const QString &tipo) {
  if (!devoluciones_) {
    devoluciones_.emplace();
    const QString filtro = S("[Tipo documento]=") + plat::FilterQuote(NombreTransaccion(DEV));
    RecorrerFiltro(encabezados_.get(), filtro, [this](plat::Table &e) {
      // Returns whose status begins with A are left out, as CumpleComunes leaves such rows out of
      // the report itself; otherwise they would lower the shares of a sale without appearing
      // anywhere.
      if (TextoCampo(e, "Status").startsWith(QLatin1Char('A'))) return;
      (*devoluciones_)[TextoCampo(e, "Tipo documento cancelado") + QLatin1Char('|') + TextoCampo(e, "Documento cancelado")]
          << TextoCampo(e, "Documento");
    });
  }
  return devoluciones_->value(tipo + QLatin1Char('|') + documento);
}
