/*
 * Defines the filter boxes, selects the products and supplies the printed values for six kinds of
 * inventory report, chosen by tipo_. Enlazar comes first: it ties this object to the layout's
 * bands and labels and opens the tables. AplicarFiltro then turns the user's choices into option
 * bits for AsignarOpciones, which sets up the grouping and has ElegirProductos copy the accepted
 * inventory rows into the report's data set. During printing the band events load the current row
 * into fila_ and calculate it again, and the label handlers take their text from that state. The
 * acumular_ flag separates the two passes, so totals grow only while printing.
 */
#include "reports/productos_mult.h"

#include <QCoreApplication>
#include <cmath>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/impuestos.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/base/tipos.h"
#include "platform/report/datasource.h"
#include "platform/report/format.h"
#include "reports/auxiliares.h"


namespace {

// Indexed directly by report type, so entry 0 is a filler that keeps types 1 to 6 on their own
// positions. Type 2, for example, gives 4595. A new type needs an entry here and a wider limit in
// TipoProductosValido.
const int kCatalogoProductos[7] = {0, 4240, 4595, 4275, 4315, 4255, 4298};

bool TipoProductosValido(int tipo) { return tipo >= 1 && tipo <= 6; }

// The prices a listing may show, with their bits.
const struct {
  // Matched without regard to case against a text control's dataField in ImprimirCampoProducto, so
  // the spelling and accents must be those of the inventory field.
  const char *campo;
  unsigned bit;
} kPrecios[4] = {{"Precio máximo", kLisPrecioMaximo},
                 {"Precio oferta", kLisPrecioOferta},
                 {"Precio mayor", kLisPrecioMayor},
                 {"Precio mínimo", kLisPrecioMinimo}};

// A logical kept as text: "T", "t", "Y" or "y" first.
bool Verdadero(const QVariant &v) {
  // A null or empty value gives an empty string and counts as false; the emptiness test must stay
  // ahead of at(0), which needs at least one character.
  const QString s = v.toString();
  return !s.isEmpty() && QStringLiteral("TtYy").contains(s.at(0));
}

}  // namespace

// The field positions behind f_ are only allocated here. Enlazar fills them once the inventory
// table is open, so nothing that reads fila_ through f_ may run before it.
TProductosMult::TProductosMult(int tipo) : tipo_(tipo), f_(std::make_unique<TCampos>()) {}

// Defaulted here and not in the class so that the unique_ptr to TCampos is destroyed where that
// type is complete.
TProductosMult::~TProductosMult() = default;

// Gives 0 for a type outside 1 to 6, which also keeps the array index within bounds.
int TProductosMult::IdCatalogo(int tipo) { return TipoProductosValido(tipo) ? kCatalogoProductos[tipo] : 0; }

// Builds the filter form for one report type. The box names are a contract with AplicarFiltro,
// which looks the answers up by the same strings: renaming one here without the other loses that
// option. An invalid type gets an empty description.
TDescripcionFiltro TProductosMult::Descripcion(int tipo) {
  TDescripcionFiltro d;
  if (!TipoProductosValido(tipo)) return d;
  // The choice is read back counting from zero: 1 means by name, and any other answer means by
  // code.
  d.Orden(QStringLiteral("rgOrdenarPor"), QStringLiteral("Ordenar"),
          {S("Ordenar por 'Código' del Producto"), QStringLiteral("Ordenar por 'Nombre' del Producto")});
  TCajaFiltro &p = d.Rango(QStringLiteral("ID"), QStringLiteral("Productos"), QStringLiteral("TBINVENT"));
  p.CampoNombre = 3;
  p.ColumnasBusqueda = {3, 4, 0};
  d.Rango(QStringLiteral("IDCat"), S("Categoría de Productos"), QStringLiteral("TBCATEGO"));
  d.Rango(QStringLiteral("IDPrv"), QStringLiteral("Proveedores"), QStringLiteral("TBPROVEE"));
  d.Deposito(QStringLiteral("Deposito"));
  d.Condicion(QStringLiteral("Referencia"), QStringLiteral("Referencia"));
  d.Condicion(QStringLiteral("Marca"), QStringLiteral("Marca"));
  // Unlike the ordering choice, this one is read back counting from one: 1 is category, 2 main
  // provider, 3 secondary provider, and anything else means no grouping. The order of the titles
  // must follow the cases in AplicarFiltro.
  d.Agrupar(QStringLiteral("cbAgruparPor"),
            {S("Categoría de Productos"), QStringLiteral("Proveedor Principal"), QStringLiteral("Provedor secundario")});
  // Starting a page for each group has meaning only with a grouping chosen, hence the dependency
  // on cbAgruparPor.
  d.Marca(QStringLiteral("chInicializarPorGrupo"), S("Comenzar una página por cada grupo")).Requiere = {
      QStringLiteral("cbAgruparPor")};
  d.ModoTexto(QStringLiteral("Imprimir solo texto (modo MS-DOS)"));
  // Adds a check box marked as advanced and returns it by reference, so that a caller can set
  // Requiere on the same statement. Boxes start ticked unless the third argument says otherwise.
  auto avanzada = [&d](const QString &nombre, const QString &titulo, bool inicial = true) -> TCajaFiltro & {
    TCajaFiltro &c = d.Marca(nombre, titulo, inicial);
    c.Avanzada = true;
    return c;
  };
  switch (tipo) {
    case 1: {
      avanzada(QStringLiteral("chMostrarServicios"), QStringLiteral("Servicios"));
      avanzada(QStringLiteral("chMostrarCosto"), QStringLiteral("Costo"));
      avanzada(QStringLiteral("chMostrarPrecio"), QStringLiteral("Precios"));
      // The tax box and the four price boxes depend on the main price box. AplicarFiltro follows
      // the same rule and reads them only when chMostrarPrecio is ticked.
      const QStringList precio = {QStringLiteral("chMostrarPrecio")};
      avanzada(QStringLiteral("chMostrarPreciosConImpuesto"), QStringLiteral("Con impuesto incluido")).Requiere = precio;
      avanzada(QStringLiteral("chMostrarExistencia"), QStringLiteral("Existencia"));
      avanzada(QStringLiteral("chIncluirExistenciaCero"), QStringLiteral("Incluir Productos con existencia cero"));
      avanzada(QStringLiteral("chPrecioMaximo"), S("Precio Máximo")).Requiere = precio;
      avanzada(QStringLiteral("chPrecioOferta"), QStringLiteral("Precio Oferta")).Requiere = precio;
      avanzada(QStringLiteral("chPrecioMayor"), QStringLiteral("Precio Mayor")).Requiere = precio;
      avanzada(QStringLiteral("chPrecioMinimo"), S("Precio Mínimo")).Requiere = precio;
      break;
    }
    case 2:
      for (int n = 1; n <= 5; ++n) {
        // The deposit's name comes from the control file under its number, and an empty entry
        // falls back to a numbered name. AplicarFiltro repeats this lookup for the conditions
        // text, so both places should change together.
        QString nombre = LeerIni(Contexto().ArchivoControl(), QStringLiteral("DefDep"), QString::number(n));
        if (nombre.isEmpty()) nombre = QStringLiteral("Deposito %1").arg(n);
        avanzada(QStringLiteral("chDeposito%1").arg(n), QStringLiteral("Existencia en ") + nombre);
      }
      avanzada(QStringLiteral("chExistenciaTotal"), QStringLiteral("Existencia actual"));
      break;
    case 4: {
      // Each title is paired with its transaction constant. AplicarFiltro gathers the chosen
      // constants into TiposTransaccion, so the order of the titles here does not matter to it.
      TCajaFiltro &t = d.Tipos(QStringLiteral("RxTipoTransaccion"), S("Mostrar los siguientes tipos de transacción"),
                               {{QStringLiteral("Facturas al Contado de Venta"), FCN},
                                {S("Facturas a Crédito de Venta"), FCR},
                                {QStringLiteral("Devoluciones de Venta"), DEV},
                                {QStringLiteral("Notas de Entrega de Venta"), NET},
                                {QStringLiteral("Facturas de Compra"), FCM},
                                {QStringLiteral("Devoluciones de Compra"), DVC},
                                {QStringLiteral("Notas de Entregas de Compra"), NEC},
                                {QStringLiteral("Operaciones de Inventario"), OPI}});
      t.Avanzada = true;
      avanzada(QStringLiteral("chDetallado"), QStringLiteral("Detallar transacciones realizadas"));
      break;
    }
    case 5: {
      // The order of the choices is tied to the letters I, A, P and D in AplicarFiltro: minimum,
      // maximum, average and, for the last one, the fixed number typed in the next box.
      TCajaFiltro &e = d.Eleccion(QStringLiteral("rgValorComparativo"),
                                  {S("La Cantidad Mínima"), S("La Cantidad Máxima"),
                                   S("El promedio entre Cantidad Mínima y  Cantidad Máxima"), S("ó")});
      e.Titulo = QStringLiteral("Tomar como valor comparativo");
      e.Avanzada = true;
      // Supplies ValorFijo, used when the fourth choice above is taken. Negative values are
      // allowed, since the comparison for a fixed value is simply stock below that number.
      TCajaFiltro &n = d.Numero(QStringLiteral("EValorComparado"), 0, QString());
      n.Minimo = -999999;
      n.Maximo = 999999;
      n.Decimales = 2;
      n.Avanzada = true;
      break;
    }
    case 6:
      // These two boxes have their own names but set the same kLisServicios and kLisExistenciaCero
      // bits as the type 1 listing, so CumpleFiltros treats both reports with one piece of code.
      // Products with no stock start excluded here.
      avanzada(QStringLiteral("chPRDSVTAIncluirServicio"), QStringLiteral("Servicios"));
      avanzada(QStringLiteral("chPRDSVTAIncluirProductosExtCero"), QStringLiteral("Incluir Productos con existencia cero"),
               false);
      break;
    default:
      break;
  }
  // The profit report is always in local currency: it has no such box.
  if (tipo != 3)
    avanzada(QStringLiteral("chMostrarMontosEnMonedaLocal"), QStringLiteral("Mostrar los montos (costo, precios, etc) en moneda local"));
  return d;
}

// ---- Binding ---------------------------------------------------------------------------------

bool TProductosMult::Enlazar(rpt::Report &reporte) {
  // Returns false for an invalid type, for a layout without the product or category data set, or
  // when a table cannot be opened. The handlers installed below capture this, so the object must
  // outlive any use of the report.
  if (!TipoProductosValido(tipo_)) return false;
  reporte_ = &reporte;
  // The title is set before the event method runs, so it is in place even when that method decides
  // there is nothing to print.
  reporte.beforePrint = [this](rpt::Report &r, bool &p) {
    r.setTitle(TituloReporte(IdCatalogo(tipo_)));
    AntesDeImprimirReporte(p);
  };
  condiciones_ = reporte.findBand(QStringLiteral("Condiciones"));
  campoCondiciones_ = reporte.findAs<rpt::Memo>(QStringLiteral("CampoCondiciones"));
  // Space the layout leaves below the conditions text, measured once while the heights are still
  // the designed ones. With a band 60 high and a memo at 8 that is 40 high, the margin is 12.
  // MostrarCondiciones adds it back each time it resizes the band.
  margenCondiciones_ = condiciones_ && campoCondiciones_
                           ? condiciones_->height - campoCondiciones_->top - campoCondiciones_->height
                           : 0;
  switch (tipo_) {
    case 1:
    case 6:
      // The provider and category subtotals are bound in separate calls so that both get tag 101;
      // one list would number them 101 and 102. ImprimirTotalInventario tells only 201, the report
      // total, from the rest.
      EnlazarEtiquetas({QStringLiteral("SubTotalInventarioPorProveedor")}, 101, &TProductosMult::ImprimirTotalInventario);
      EnlazarEtiquetas({QStringLiteral("SubTotalInventarioPorCategoria")}, 101, &TProductosMult::ImprimirTotalInventario);
      EnlazarEtiquetas({QStringLiteral("SubTotalInventario")}, 201, &TProductosMult::ImprimirTotalInventario);
      break;
    case 3: {
      // The position in this list becomes the tag, and the same nine names are used again with a
      // prefix for each total level. CostoVentas, the seventh, is 7 for a product, 107 for a
      // category, 207 for a provider and 307 for the final total. Reordering the list changes what
      // ImprimirUtilidad receives.
      const QStringList n = {QStringLiteral("UnidadesCompradas"), QStringLiteral("UnidadesVendidasConCosto"),
                             QStringLiteral("UnidadesVendidasSinCosto"), QStringLiteral("UnidadesVendidas"),
                             QStringLiteral("MontoCompras"), QStringLiteral("MontoVentas"), QStringLiteral("CostoVentas"),
                             QStringLiteral("Beneficio"), QStringLiteral("PorcentajeBeneficio")};
      EnlazarEtiquetas(n, 1, &TProductosMult::ImprimirUtilidad);
      const QList<QPair<QString, int>> niveles = {
          {QStringLiteral("TotalCategoria"), 101}, {QStringLiteral("TotalProveedor"), 201}, {QStringLiteral("TotalFinal"), 301}};
      for (const auto &[prefijo, base] : niveles) {
        QStringList l;
        for (const QString &x : n) l << prefijo + x;
        EnlazarEtiquetas(l, base, &TProductosMult::ImprimirUtilidad);
      }
      // Starts at 310 because the nine final totals take 301 to 309. A tenth name in the list
      // above would collide with this block.
      EnlazarEtiquetas({QStringLiteral("ProductoMayorUtilidad"), QStringLiteral("PorcentajeProductoMayorUtilidad"),
                        QStringLiteral("ProductoMenorUtilidad"), QStringLiteral("PorcentajeProductoMenorUtilidad")},
                       310, &TProductosMult::ImprimirUtilidad);
      break;
    }
    case 4: {
      // The eight types take tags 1 to 8 and the four document labels after them 9 to 12. The
      // order is also that of the first eight entries of tablasFuente_, so the two lists must be
      // kept in step.
      const QStringList tipos = {QStringLiteral("FCN"), QStringLiteral("FCR"), QStringLiteral("DEV"), QStringLiteral("NET"),
                                 QStringLiteral("FCM"), QStringLiteral("DVC"), QStringLiteral("NEC"), QStringLiteral("OPI")};
      EnlazarEtiquetas(tipos + QStringList{QStringLiteral("TipoDocumento"), QStringLiteral("Documento"),
                                           QStringLiteral("Fecha"), QStringLiteral("Nombre")},
                       1, &TProductosMult::ImprimirMovimiento);
      // A level's base plus the type's position gives the tag: DEV is third, so TotalDEV gets 203
      // and TotalFinalDEV 503.
      const QList<QPair<QString, int>> niveles = {{QStringLiteral("Resumen"), 101},
                                                  {QStringLiteral("Total"), 201},
                                                  {QStringLiteral("TotalCategoria"), 301},
                                                  {QStringLiteral("TotalProveedor"), 401},
                                                  {QStringLiteral("TotalFinal"), 501}};
      for (const auto &[prefijo, base] : niveles) {
        QStringList l;
        for (const QString &x : tipos) l << prefijo + x;
        EnlazarEtiquetas(l, base, &TProductosMult::ImprimirMovimiento);
      }
      break;
    }
    case 5:
      // Tags 1 to 4 in this order pick the entries of the array in ImprimirRequisicion.
      EnlazarEtiquetas({QStringLiteral("CantidadPedida"), QStringLiteral("ValorComparativo"), QStringLiteral("CantidadFaltante"),
                        QStringLiteral("CostoRequisicion")},
                       1, &TProductosMult::ImprimirRequisicion);
      break;
    default:
      break;
  }
  // A layout may lack some of these bands, so each pointer is tested before a handler is attached
  // and again wherever it is used later.
  auto banda = [&reporte](const char *n) { return reporte.findBand(QString::fromLatin1(n)); };
  grupoCategoria_ = banda("GrupoCategoria");
  pieCategoria_ = banda("PieGrupoCategoria");
  grupoProveedor_ = banda("GrupoProveedor");
  pieProveedor_ = banda("PieGrupoProveedor");
  maestro_ = banda("Maestro");
  for (rpt::Band *g : {grupoCategoria_, grupoProveedor_})
    if (g) g->beforePrint = [this](rpt::Band &, bool &p) { AntesDeImprimirGrupo(p); };
  // The footer follows its header's decision instead of testing the data again: by the time it
  // prints, the data set may already stand at its end although the group had products.
  for (rpt::Band *g : {pieCategoria_, pieProveedor_})
    if (g) g->beforePrint = [this](rpt::Band &, bool &p) { p = grupoVisible_; };
  if (maestro_) maestro_->beforePrint = [this](rpt::Band &, bool &p) { AntesDeImprimirMaestro(p); };
  if (tipo_ == 4) {
    tituloDetalle_ = banda("TituloDetalle");
    detalle_ = banda("Detalle");
    totalDetalle_ = banda("TotalDetalle");
    resumen_ = banda("Resumen");
    if (detalle_) {
      detalle_->beforePrint = [this](rpt::Band &, bool &p) { p = maestroImpreso_ && (Opciones & kProdDetallado); };
      // Order matters in this condition: SiguienteMovimiento moves forward through the movements,
      // so it is called only when the product was printed and details are wanted. Otherwise the
      // movements would be used up before the summary band needs them.
      detalle_->needData = [this](rpt::Band &, bool &mas) {
        mas = maestroImpreso_ && (Opciones & kProdDetallado) && SiguienteMovimiento();
      };
    }
    for (rpt::Band *b : {tituloDetalle_, totalDetalle_})
      if (b) b->beforePrint = [this](rpt::Band &, bool &p) { p = maestroImpreso_ && (Opciones & kProdDetallado); };
    if (resumen_)
      resumen_->beforePrint = [this](rpt::Band &, bool &p) {
        // The summary band replaces the detail when details are off. It does not look at
        // maestroImpreso_, because AntesDeImprimirMaestro sets that flag to false in exactly this
        // mode.
        p = !(Opciones & kProdDetallado);
        if (p) {
          // With no detail band asking for rows, nothing else steps through the movements, so they
          // are run to the end here before the band's own labels print.
          while (SiguienteMovimiento()) {
          }
        }
      };
  }
  // Only the product and category sets are required. A layout without the provider set still
  // binds, and AntesDeImprimirGrupo tests for it.
  productos_ = reporte.findDataSet(QStringLiteral("TBINVENT_Tabla"));
  categorias_ = reporte.findDataSet(QStringLiteral("TBCATEGO_Tabla"));
  proveedores_ = reporte.findDataSet(QStringLiteral("TBPROVEE_Tabla"));
  if (!productos_ || !categorias_) return false;
  if (!AbrirTablasDetalle()) return false;
  nombresCampos_.clear();
  // This order defines the layout of fila_ and of the rows given to the report. The positions
  // stored in f_ are valid for both, so the three must come from the same table.
  for (int i = 0; i < inventario_->fieldCount(); ++i) nombresCampos_ << inventario_->field(i).name();
  // A negative position stands for a field that is not there; Num then answers 0 and Txt an empty
  // string.
  auto pos = [this](const char *n) { return inventario_->fieldIndex(QString::fromUtf8(n)); };
  f_->Id = pos("Id");
  f_->Tipo = pos("Tipo");
  f_->Categoria = pos("Categoría");
  f_->Descripcion = pos("Descripción");
  f_->Referencia = pos("Referencia");
  f_->Marca = pos("Marca");
  f_->Moneda = pos("Moneda");
  f_->CostoActual = pos("Costo actual");
  f_->CostoPromedio = pos("Costo promedio");
  f_->Impuesto = pos("Impuesto");
  f_->Cantidad = pos("Cantidad");
  f_->Minima = pos("Cantidad mínima");
  f_->Maxima = pos("Cantidad máxima");
  f_->Detallado = pos("Cantidad detallado");
  f_->Proveedor = pos("Proveedor principal");
  f_->ProveedorS = pos("Proveedor secundario");
  f_->NumeroVendido = pos("Número vendido");
  f_->Compuesto = pos("Compuesto");
  for (int n = 0; n < 5; ++n) f_->Existencia[n] = inventario_->fieldIndex(QStringLiteral("Existencia Deposito %1").arg(n + 1));
  // The product's fields a listing or the physical inventory may hide or restate.
  QStringList campos;
  // Only these fields get a print handler; other product fields print as the data set gives them.
  // ImprimirCampoProducto must know any name added here, or the handler leaves the text alone.
  if (tipo_ == 1) campos = {S("Costo actual"), S("Precio máximo"), S("Precio oferta"), S("Precio mayor"),
                            S("Precio mínimo"), QStringLiteral("Cantidad")};
  if (tipo_ == 2)
    for (const char *c : {"Cantidad", "Existencia Deposito 1", "Existencia Deposito 2", "Existencia Deposito 3",
                          "Existencia Deposito 4", "Existencia Deposito 5"})
      campos << S(c);
  for (rpt::Control *c : reporte.allControls()) {
    auto *t = dynamic_cast<rpt::DBText *>(c);
    if (!t || t->dataSet.compare(productos_->name, Qt::CaseInsensitive) != 0) continue;
    if (campos.contains(t->dataField, Qt::CaseInsensitive))
      t->onPrint = [this](rpt::Control &x, QString &texto) { ImprimirCampoProducto(x, texto); };
  }
  return true;
}

// Gives consecutive tags from base to the named labels and sends their text through one print
// method, which uses the tag to know what is asked. A name missing from the layout is skipped but
// keeps its number, so the tags of the others do not shift.
void TProductosMult::EnlazarEtiquetas(const QStringList &nombres, int base,
                                      void (TProductosMult::*imprimir)(rpt::Control &, QString &)) {
  for (int i = 0; i < nombres.size(); ++i) {
    rpt::Component *c = reporte_->find(nombres[i]);
    if (!c) continue;
    c->tag = base + i;
    if (auto *t = dynamic_cast<rpt::TextControl *>(c))
      t->onPrint = [this, imprimir](rpt::Control &x, QString &texto) { (this->*imprimir)(x, texto); };
  }
}

// Opens the tables that the report type needs, and stops at the first failure because of the
// chained conditions. An exception while opening is turned into false, so Enlazar has a single way
// to report trouble.
bool TProductosMult::AbrirTablasDetalle() {
  const QString carpeta = Contexto().RutaDatos;
  auto abrir = [&carpeta](std::unique_ptr<plat::Table> &t, const char *nombre, const char *indice) {
    t = std::make_unique<plat::Table>();
    try {
      return AbrirTabla(*t, carpeta, QString::fromUtf8(nombre), QString::fromUtf8(indice));
    } catch (...) {
      return false;
    }
  };
  if (!abrir(inventario_, "TBINVENT", "") || !abrir(moneda_, "TBMONEDA", "")) return false;
  pesosVenta_.clear();
  switch (tipo_) {
    case 3:
      // TRIVTAS is opened through three separate objects, one of them with an index that starts by
      // product. Each keeps its own position, so a lookup in one does not disturb a walk through
      // another.
      return abrir(ventas_, "TRIVTAS", "IDProd_TipDoc_Fecha_Doc_") && abrir(partes_, "TRIVPART", "id_producto_") &&
             abrir(compras_, "TRICMPS", "IDProd_TipDoc_Fecha_Doc_") && abrir(ventasPk_, "TRIVTAS", "") &&
             abrir(encabezadosVenta_, "TRVTAS", "") && abrir(lineasVenta_, "TRIVTAS", "");
    case 4: {
      if (!(abrir(ventas_, "TRIVTAS", "IDProd_TipDoc_Fecha_Doc_") && abrir(notasVenta_, "TRTIVTAS", "IDProd_TipDoc_Fecha_Doc_") &&
            abrir(compras_, "TRICMPS", "IDProd_TipDoc_Fecha_Doc_") &&
            abrir(notasCompra_, "TRTICMPS", "IDProd_TipDoc_Fecha_Doc_") && abrir(opInventario_, "TRIOPINV", "Código_Fecha_") &&
            abrir(ventasPk_, "TRIVTAS", "") && abrir(notasVentaPk_, "TRTIVTAS", "") && abrir(partes_, "TRIVPART", "id_producto_")))
        return false;
      // Entries 0 to 7 match the transaction types in the order used by Enlazar: three for sales,
      // one for delivery notes, two for purchases, one for purchase notes and one for inventory
      // operations. Entries 8 to 11 repeat the first four sources through the tables opened
      // without a named index. These are plain pointers owned by the unique_ptr members, so
      // reopening a table makes it necessary to fill the list again.
      tablasFuente_ = {ventas_.get(),    ventas_.get(),    ventas_.get(),       notasVenta_.get(),
                       compras_.get(),   compras_.get(),   notasCompra_.get(),  opInventario_.get(),
                       ventasPk_.get(),  ventasPk_.get(),  ventasPk_.get(),     notasVentaPk_.get()};
      return true;
    }
    case 5:
      return abrir(pedidos_, "TRTCMPS", "") && abrir(lineasPedido_, "TRTICMPS", "IDProd_TipDoc_Fecha_Doc_");
    default:
      return true;
  }
}

// ---- Options and the products of a run -------------------------------------------------------

void TProductosMult::AplicarFiltro(const TFiltroReporte &f) {
  unsigned op = f.Eleccion(QStringLiteral("rgOrdenarPor")) == 1 ? kProdPorNombre : kProdPorCodigo;
  if (f.Rango(QStringLiteral("ID"), &ProductoDesde, &ProductoHasta)) op |= kProdRango;
  if (f.Rango(QStringLiteral("IDCat"), &CatProductoDesde, &CatProductoHasta)) op |= kProdRangoCategoria;
  if (f.Rango(QStringLiteral("IDPrv"), &ProveedorDesde, &ProveedorHasta)) op |= kProdRangoProveedor;
  QChar o;
  QString v;
  // A blank means no condition. CumpleFiltros and MostrarCondiciones act only on I, equal, and D,
  // different.
  OperadorDeposito = OperadorReferencia = OperadorMarca = QLatin1Char(' ');
  Deposito = 0;
  NombreDeposito.clear();
  f.Condicion(QStringLiteral("Deposito"), nullptr, &v);
  // Text that is not a number converts to 0, and any number outside 1 to 5 is also brought back to
  // 0 below, which makes CumpleFiltros skip the deposit test.
  Deposito = v.toInt();
  if (Deposito >= 1 && Deposito <= 5) {
    QString nombre = LeerIni(Contexto().ArchivoControl(), QStringLiteral("DefDep"), QString::number(Deposito));
    if (nombre.isEmpty()) nombre = QStringLiteral("Deposito %1").arg(Deposito);
    NombreDeposito = QStringLiteral("%1- %2").arg(Deposito).arg(nombre);
  } else {
    Deposito = 0;
  }
  if (f.Condicion(QStringLiteral("Deposito"), &o)) OperadorDeposito = o;
  Referencia.clear();
  Marca.clear();
  f.Condicion(QStringLiteral("Referencia"), nullptr, &Referencia);
  if (f.Condicion(QStringLiteral("Referencia"), &o)) OperadorReferencia = o;
  f.Condicion(QStringLiteral("Marca"), nullptr, &Marca);
  if (f.Condicion(QStringLiteral("Marca"), &o)) OperadorMarca = o;
  switch (f.Eleccion(QStringLiteral("cbAgruparPor"))) {
    case 1: op |= kProdGrupoCategoria; break;
    case 2: op |= kProdGrupoProveedor; break;
    case 3: op |= kProdGrupoProveedorS; break;
    default: break;
  }
  if (f.Marca(QStringLiteral("chInicializarPorGrupo"))) op |= kProdPaginaPorGrupo;
  if (tipo_ != 3 && f.Marca(QStringLiteral("chMostrarMontosEnMonedaLocal"))) op |= kProdMonedaLocal;
  auto bit = [&f](const char *caja, unsigned b) { return f.Marca(QString::fromLatin1(caja)) ? b : 0u; };
  switch (tipo_) {
    case 1:
      OpcionesListado = bit("chMostrarServicios", kLisServicios) | bit("chMostrarCosto", kLisCosto) |
                        bit("chMostrarExistencia", kLisExistencia) | bit("chIncluirExistenciaCero", kLisExistenciaCero);
      // The individual price bits and the tax bit are set only together with kLisPrecios, so
      // clearing the main box hides the four prices whatever the others say.
      if (f.Marca(QStringLiteral("chMostrarPrecio")))
        OpcionesListado |= kLisPrecios | bit("chPrecioMaximo", kLisPrecioMaximo) | bit("chPrecioOferta", kLisPrecioOferta) |
                           bit("chPrecioMayor", kLisPrecioMayor) | bit("chPrecioMinimo", kLisPrecioMinimo) |
                           bit("chMostrarPreciosConImpuesto", kLisConImpuesto);
      break;
    case 2:
      OpcionesDepositos = 0;
      // Deposit n uses bit n - 1, and 0x20 is the total stock. Deposits 1 and 3 with the total
      // give 1 + 4 + 32, that is 0x25.
      for (int n = 1; n <= 5; ++n)
        if (f.Marca(QStringLiteral("chDeposito%1").arg(n))) OpcionesDepositos |= 1u << (n - 1);
      if (f.Marca(QStringLiteral("chExistenciaTotal"))) OpcionesDepositos |= 0x20;
      break;
    case 4: {
      TiposTransaccion.clear();
      for (int t : f.Tipos(QStringLiteral("RxTipoTransaccion"))) TiposTransaccion.insert(t);
      if (f.Marca(QStringLiteral("chDetallado"))) op |= kProdDetallado;
      break;
    }
    case 5: {
      const int e = f.Eleccion(QStringLiteral("rgValorComparativo"));
      // Maps the choice to a letter: 0 to I, 1 to A, 2 to P, 3 to D. The bounds keep the index
      // inside the string, so an answer below 0 is taken as the minimum.
      ModoComparacion = QLatin1Char("IAPD"[qBound(0, e, 3)]);
      ValorFijo = f.NumeroReal(QStringLiteral("EValorComparado"));
      break;
    }
    case 6:
      OpcionesListado = bit("chPRDSVTAIncluirServicio", kLisServicios) |
                        bit("chPRDSVTAIncluirProductosExtCero", kLisExistenciaCero);
      break;
    default:
      break;
  }
  AsignarOpciones(op);
}

// Stores the option bits, prepares the group bands and the index, and selects the products. Before
// Enlazar has found the report and the product data set, it only stores the bits.
void TProductosMult::AsignarOpciones(unsigned opciones) {
  Opciones = opciones;
  if (!reporte_ || !productos_) return;
  // Bands keep their state between runs, so they are turned off first; otherwise a run without
  // grouping would still show the groups of the previous one.
  for (rpt::Band *b : {grupoCategoria_, pieCategoria_, grupoProveedor_, pieProveedor_})
    if (b) b->enabled = false;
  campoGrupo_.clear();
  // An empty index name goes with ordering by code. A grouping chosen below replaces this index,
  // because rows of one group have to come together for the group band to break only once per
  // group.
  QString indice = (Opciones & kProdPorCodigo) ? QString() : QStringLiteral("Descripción_");
  // Category is tested first, so it wins if more than one grouping bit is set.
  if (Opciones & kProdGrupoCategoria) {
    if (grupoCategoria_) {
      grupoCategoria_->enabled = true;
      grupoCategoria_->forceNewPage = (Opciones & kProdPaginaPorGrupo) != 0;
      grupoCategoria_->expression = productos_->name + QStringLiteral(".Categoría");
    }
    if (pieCategoria_) pieCategoria_->enabled = true;
    indice = QStringLiteral("Categoria_Id_");
    campoGrupo_ = QStringLiteral("Categoría");
  } else if (Opciones & (kProdGrupoProveedor | kProdGrupoProveedorS)) {
    const bool principal = (Opciones & kProdGrupoProveedor) != 0;
    const QString campo = principal ? QStringLiteral("Proveedor principal") : QStringLiteral("Proveedor secundario");
    if (grupoProveedor_) {
      // A layout's own expression keeps what surrounds the provider field; only the field changes.
      QString &e = grupoProveedor_->expression;
      bool cambiada = false;
      // Both names are searched because an earlier run may have left either one in the expression.
      // Grouping by the secondary provider turns TBINVENT_Tabla.Proveedor principal into
      // TBINVENT_Tabla.Proveedor secundario; the search starts at the dot and i + 1 leaves it in
      // place.
      for (const QString &otro : {QStringLiteral("Proveedor principal"), QStringLiteral("Proveedor secundario")}) {
        const int i = e.indexOf(QLatin1Char('.') + otro, 0, Qt::CaseInsensitive);
        if (i >= 0) {
          e.replace(i + 1, otro.size(), campo);
          cambiada = true;
          break;
        }
      }
      if (!cambiada) e = productos_->name + QLatin1Char('.') + campo;
      grupoProveedor_->enabled = true;
      grupoProveedor_->forceNewPage = (Opciones & kProdPaginaPorGrupo) != 0;
    }
    if (pieProveedor_) pieProveedor_->enabled = true;
    indice = principal ? QStringLiteral("Proveedor_Id_") : QStringLiteral("ProveedorS_Id_");
    campoGrupo_ = campo;
  }
  if (tipo_ == 4)
    for (rpt::Band *b : {tituloDetalle_, detalle_, totalDetalle_})
      if (b) b->enabled = (Opciones & kProdDetallado) != 0;
  // The index must be set before ElegirProductos, which copies the rows in the order in which the
  // table delivers them.
  inventario_->setIndexName(indice);
  ReiniciarTotales(0);
  ElegirProductos();
}

// Walks the inventory once, keeps the rows that pass the filters and hands them to the report as
// an in-memory list. What prints afterwards is this copy, not the live table.
void TProductosMult::ElegirProductos() {
  Utilidad.Mes = Movimientos.Mes = MesAbierto();
  inventario_->refresh();
  inventario_->first();
  // With code order and no grouping, the range is one continuous stretch: the scan can start near
  // its first code and stop past its last. With another index the codes are scattered, so the
  // whole table is read and CumpleFiltros rejects those outside.
  const bool rangoPorCodigo = (Opciones & kProdPorCodigo) && (Opciones & kProdRango) && !campoGrupo_.size();
  if (rangoPorCodigo) inventario_->findNearest({ProductoDesde});
  QList<QVariantList> filas;
  // CalcularProducto also runs during selection, to decide whether a product belongs. The flag
  // keeps those calls from adding to the totals, which are built again row by row while printing.
  acumular_ = false;
  sinMovimiento_.clear();
  for (; !inventario_->eof(); inventario_->next()) {
    fila_.clear();
    for (int i = 0; i < nombresCampos_.size(); ++i) fila_ << inventario_->field(i).value();
    if (rangoPorCodigo && Txt(f_->Id) > ProductoHasta) break;
    // Only the profit calculation sets this flag, so after a rejection it tells a product that had
    // no activity from one that the filters turned away earlier.
    calculado_ = false;
    if (CumpleFiltros() && (tipo_ != 4 || TieneMovimientos())) filas << fila_;
    else if (tipo_ == 3 && calculado_) sinMovimiento_[static_cast<int>(filas.size())] = Txt(f_->Descripcion);
  }
  acumular_ = true;
  productos_->setSource(std::make_unique<rpt::ListSource>(nombresCampos_, filas));
}

// Lets products left out for lack of activity take part in the search for the least profitable
// one. Their percentage is 0, so they take the place unless the lowest so far is already negative.
void TProductosMult::ContarSinMovimiento(int antes) {
  const auto it = sinMovimiento_.constFind(antes);
  if (it == sinMovimiento_.constEnd() || Utilidad.PorcentajeMenor < 0) return;
  Utilidad.PorcentajeMenor = 0;
  Utilidad.ProductoMenorUtilidad = *it;
}

// Reads the current row. A missing field, marked by a negative position, gives 0, and so does a
// value that is not a number.
double TProductosMult::Num(int campo) const { return campo >= 0 ? fila_.value(campo).toDouble() : 0; }
QString TProductosMult::Txt(int campo) const { return campo >= 0 ? fila_.value(campo).toString() : QString(); }

// The month comes from the control file, or from the working date when that entry is blank. Both
// are meant for comparison as text with the MMyyyy form in EnElMes, so six digits with the month
// first are required.
QString TProductosMult::MesAbierto() {
  const QString mt = LeerIni(Contexto().ArchivoControl(), QStringLiteral("Cierre"), QStringLiteral("MT"));
  if (!mt.trimmed().isEmpty()) return RellenarCeros(mt.trimmed(), 6);
  return FechaDeTrabajo().date().toString(QStringLiteral("MMyyyy"));
}

// An invalid date belongs to no month. The comparison is of text, so mes must have the form that
// MesAbierto returns.
bool TProductosMult::EnElMes(const QDate &fecha, const QString &mes) const {
  return fecha.isValid() && fecha.toString(QStringLiteral("MMyyyy")) == mes;
}

// Decides whether the row in fila_ enters the report. The tests that only look at the row come
// first, and the currency lookup and the calculation, which may read other tables, come last. It
// leaves factor_ and the calculated values of this product behind.
bool TProductosMult::CumpleFiltros() {
  const QString id = Txt(f_->Id);
  // Ranges include both ends and compare text, not numbers: code 10 comes before code 9, while 09
  // comes before 10.
  if ((Opciones & kProdRango) && (id < ProductoDesde || id > ProductoHasta)) return false;
  // Composite products stay out unless kProdCompuestos is set, a bit that AplicarFiltro does not
  // set. A row without the field counts as not composite.
  if (!(Opciones & kProdCompuestos) && Verdadero(fila_.value(f_->Compuesto))) return false;
  if (Opciones & kProdRangoCategoria) {
    const QString c = Txt(f_->Categoria);
    if (c < CatProductoDesde || c > CatProductoHasta) return false;
  }
  if (Opciones & kProdRangoProveedor) {
    const QString p = Txt(f_->Proveedor);
    if (p < ProveedorDesde || p > ProveedorHasta) return false;
  }
  const bool listado = tipo_ == 1 || tipo_ == 6;
  // Type P marks what is not a service; any other value, an empty one included, is left out when
  // services are not wanted.
  if (listado && !(OpcionesListado & kLisServicios) && Txt(f_->Tipo) != QLatin1String("P")) return false;
  if (Deposito >= 1 && Deposito <= 5) {
    const double e = Num(f_->Existencia[Deposito - 1]);
    // For a deposit, equal means that the product has stock there and different means that it has
    // none. A negative quantity is not zero and so counts as stock.
    if (OperadorDeposito == QLatin1Char('I') && e == 0) return false;
    if (OperadorDeposito == QLatin1Char('D') && e != 0) return false;
  }
  if (OperadorReferencia == QLatin1Char('I') && Txt(f_->Referencia) != Referencia) return false;
  if (OperadorReferencia == QLatin1Char('D') && Txt(f_->Referencia) == Referencia) return false;
  if (OperadorMarca == QLatin1Char('I') && Txt(f_->Marca) != Marca) return false;
  if (OperadorMarca == QLatin1Char('D') && Txt(f_->Marca) == Marca) return false;
  if (listado && !(OpcionesListado & kLisExistenciaCero) && Num(f_->Cantidad) == 0) return false;
  // Must come before CalcularProducto, which multiplies by factor_.
  factor_ = FactorMoneda();
  // A scan of the whole inventory can take long; this lets Qt attend to pending events between
  // products.
  QCoreApplication::processEvents();
  switch (tipo_) {
    case 1:
    case 3:
    case 5:
      return CalcularProducto();
    case 6:
      // Only products with nothing sold go on to the calculation. For this type CalcularProducto
      // always accepts, so the sold number decides.
      return Num(f_->NumeroVendido) == 0 && CalcularProducto();
    default:
      return true;
  }
}

// Looks first at the record where the currency table already stands, which saves a search when
// consecutive products share a currency. Other code may move that table freely, because the Id is
// compared each time. An unknown currency gives 1.
double TProductosMult::FactorMoneda() {
  try {
    const QString moneda = Txt(f_->Moneda);
    if (!moneda_->eof() && !moneda_->isEmpty() && moneda_->field(QStringLiteral("Id")).asString() == moneda)
      return moneda_->field(QStringLiteral("Factor cambio")).asFloat();
    if (moneda_->findKey({moneda})) return moneda_->field(QStringLiteral("Factor cambio")).asFloat();
  } catch (...) {
    // A currency that cannot be read values the product as it stands.
  }
  return 1.0;
}

// Calculates the product in fila_ for the current report and answers whether it belongs there. It
// is called once when selecting and once when printing; the answer matters only in the first case.
bool TProductosMult::CalcularProducto() {
  switch (tipo_) {
    case 1:
    case 6:
      // The product is taken in long double and then passed through CifraDeFila. A quantity of 12
      // at cost 2.5 with factor 40 enters as 1200. The totals add the resulting ValorLinea, so
      // they agree with the lines.
      ValorLinea = CifraDeFila(static_cast<long double>(Num(f_->Cantidad)) * Num(f_->CostoActual) * factor_);
      if (acumular_) {
        TotalGrupo += ValorLinea;
        TotalReporte += ValorLinea;
      }
      return true;
    case 3:
      CalcularUtilidad();
      calculado_ = true;
      // One nonzero quantity or amount is enough to keep a product. Units sold with and without
      // cost are added together before the test.
      return Utilidad.UnidadesCompradas != 0 || Utilidad.MontoCompras != 0 ||
             Utilidad.UnidadesVendidasConCosto + Utilidad.UnidadesVendidasSinCosto != 0 || Utilidad.MontoVentas != 0;
    case 5: {
      TReqProd &r = Requisicion;
      // Requisicion is shared by successive products, so the ordered quantity starts from zero
      // before the order lines are added.
      r.CantidadPedida = 0;
      const double q = Num(f_->Cantidad);
      double v = 0;
      bool acepta = false;
      switch (ModoComparacion.toLatin1()) {
        case 'A': v = Num(f_->Maxima); acepta = v != 0 && v > q; break;
        case 'I': v = Num(f_->Minima); acepta = v != 0 && v > q; break;
        case 'P': v = (Num(f_->Minima) + Num(f_->Maxima)) * 0.5; acepta = v != 0 && v > q; break;
        default: v = ValorFijo; acepta = q < v; break;
      }
      r.ValorComparativo = v;
      r.CantidadFaltante = v - q;
      // Rejected products leave before the order lines are read, which saves that search for most
      // of a well-stocked inventory.
      if (!acepta) return false;
      // What is still on order with providers: open purchase orders' lines of the product.
      const QString id = Txt(f_->Id);
      lineasPedido_->refresh();
      // The index begins with the product, so its lines are together: the walk starts at the
      // nearest one and ends at the first line of another product.
      lineasPedido_->findNearest({id});
      for (; !lineasPedido_->eof(); lineasPedido_->next()) {
        if (lineasPedido_->field(QStringLiteral("Id Producto")).asString().compare(id, Qt::CaseInsensitive) != 0) break;
        // The table also holds other kinds of document, so lines that are not ODC are skipped
        // without ending the walk.
        if (lineasPedido_->field(QStringLiteral("Tipo documento")).asString() != QLatin1String("ODC")) continue;
        const QVariantList clave = {lineasPedido_->field(QStringLiteral("Documento")).value(),
                                    lineasPedido_->field(QStringLiteral("Tipo documento")).value(),
                                    lineasPedido_->field(QStringLiteral("Proveedor")).value()};
        // The line counts only if its header exists and its status begins with P. The key must
        // list document, type and provider in this order.
        if (!pedidos_->findKey(clave) || !pedidos_->field(QStringLiteral("Status")).asString().startsWith(QLatin1Char('P')))
          continue;
        // What was returned is taken off the line: 20 ordered with 5 returned add 15.
        r.CantidadPedida += lineasPedido_->field(QStringLiteral("Cantidad")).asFloat() -
                            lineasPedido_->field(QStringLiteral("Cantidad devuelta")).asFloat();
      }
      // The cost covers the whole missing quantity; what is already on order is reported beside it
      // and not subtracted. Cost 4, 8 units missing and factor 1 give 32.
      r.CostoRequisicion =
          static_cast<double>(static_cast<long double>(Num(f_->CostoActual)) * r.CantidadFaltante * factor_);
      return true;
    }
    default:
      return true;
  }
}

// Level 0 clears the report totals and the group totals; any other level clears only the group's,
// as a new group header needs.
void TProductosMult::ReiniciarTotales(int nivel) {
  if (nivel == 0) {
    TotalReporte = 0;
    Utilidad.Reporte.fill(0);
    Utilidad.PorcentajeMayor = Utilidad.PorcentajeMenor = 0;
    Utilidad.ProductoMayorUtilidad.clear();
    Utilidad.ProductoMenorUtilidad.clear();
    for (auto &f : Movimientos.Sumas[TMovInv::kReporte])
      f[0] = f[1] = 0;
  }
  TotalGrupo = 0;
  Utilidad.Grupo.fill(0);
  for (auto &f : Movimientos.Sumas[TMovInv::kGrupo])
    f[0] = f[1] = 0;
}

// ---- Band events -----------------------------------------------------------------------------

void TProductosMult::AntesDeImprimirReporte(bool &imprimir) {
  Impresos.clear();
  rpt::DataSource *m = productos_ ? productos_->source() : nullptr;
  // No selected rows cancels the report, but the rest of the method still runs so that the state
  // and the conditions text are those of this run.
  imprimir = m && m->recordCount() > 0;
  // The totals are cleared here as well as at selection, because the same selection may be printed
  // more than once and must not add to the previous printing.
  ReiniciarTotales(0);
  maestros_ = 0;
  Utilidad.Mes = Movimientos.Mes = MesAbierto();
  ReiniciarMovimientos();
  maestroImpreso_ = true;
  // A run with nothing to print says so under its own conditions, not the last run's.
  MostrarCondiciones();
}

void TProductosMult::AntesDeImprimirGrupo(bool &imprimir) {
  rpt::DataSource *m = productos_->source();
  // Kept in grupoVisible_ for the footer, which cannot judge this by itself later.
  imprimir = grupoVisible_ = !m->eof();
  if (!imprimir) return;
  ReiniciarTotales(1);
  // The header names its category or provider.
  const QVariant clave = m->value(campoGrupo_);
  rpt::DataSet *maestra = (Opciones & kProdGrupoCategoria) ? categorias_ : proveedores_;
  if (maestra && maestra->source() && !maestra->source()->locate({clave})) maestra->source()->last();
}

void TProductosMult::AntesDeImprimirMaestro(bool &imprimir) {
  rpt::DataSource *m = productos_->source();
  imprimir = !m->eof();
  maestroImpreso_ = imprimir;
  if (!imprimir) return;
  fila_.clear();
  // Positions match those of the inventory table because ElegirProductos built the rows with
  // nombresCampos_, so Num and Txt work here as they did during selection.
  for (int i = 0; i < nombresCampos_.size(); ++i) fila_ << m->value(i);
  // From here on CalcularProducto adds to the totals; each printed row passes through it once.
  acumular_ = true;
  factor_ = FactorMoneda();
  // Comes before the calculation because the products without activity stood ahead of this row in
  // the inventory. The counter is the row's position in the list, the same number that
  // ElegirProductos used as key.
  if (tipo_ == 3) ContarSinMovimiento(maestros_++);
  if (tipo_ != 2 && tipo_ != 4) CalcularProducto();
  if (tipo_ == 4) {
    // The answer is ignored: the product was already accepted during selection. The call is
    // repeated because the last product examined then was a different one.
    TieneMovimientos();
    ReiniciarMovimientos();
    // Without details the product's own band is suppressed and the summary band takes its place,
    // while the detail bands read the same false flag.
    imprimir = maestroImpreso_ = (Opciones & kProdDetallado) != 0;
  }
  // Records the code even when the product appears only through the summary band.
  Impresos << Txt(f_->Id);
}

// ---- Print handlers --------------------------------------------------------------------------

void TProductosMult::ImprimirTotalInventario(rpt::Control &c, QString &texto) {
  // Tag 201 is the report total; the other labels bound to this method show the current group.
  texto = Cifra(c, c.tag == 201 ? TotalReporte : TotalGrupo);
}

void TProductosMult::ImprimirRequisicion(rpt::Control &c, QString &texto) {
  const TReqProd &r = Requisicion;
  const double v[4] = {r.CantidadPedida, r.ValorComparativo, r.CantidadFaltante, r.CostoRequisicion};
  // The order of the array follows the tags given in Enlazar; a tag outside 1 to 4 leaves the text
  // as it was.
  if (c.tag >= 1 && c.tag <= 4) texto = Cifra(c, v[c.tag - 1]);
}

// Hides or restates a product field according to the options. Where no case changes the text, the
// control prints what it already had.
void TProductosMult::ImprimirCampoProducto(rpt::Control &c, QString &texto) {
  auto *t = dynamic_cast<rpt::DBText *>(&c);
  if (!t) return;
  const QString campo = t->dataField;
  auto es = [&campo](const char *n) { return campo.compare(QString::fromUtf8(n), Qt::CaseInsensitive) == 0; };
  // Takes the number from the data set and not from texto, which is already formatted. The tax and
  // factor_ used below belong to the same row, loaded by AntesDeImprimirMaestro.
  const double valor = productos_->source()->value(campo).toDouble();
  if (es("Costo actual")) {
    if (!(OpcionesListado & kLisCosto)) texto.clear();
    else if (Opciones & kProdMonedaLocal) texto = rpt::FormatNumber(t->displayMask, valor * factor_);
    return;
  }
  for (const auto &p : kPrecios) {
    if (!es(p.campo)) continue;
    // A price prints only in the listing and only with its own bit set.
    if (tipo_ != 1 || !(OpcionesListado & p.bit)) {
      texto.clear();
      return;
    }
    long double v = valor;
    // Tax is applied before the change of currency, and the value stays in long double until it is
    // formatted, so no rounding to double comes between the two steps.
    if (OpcionesListado & kLisConImpuesto) v = ConImpuesto(v, Num(f_->Impuesto));
    if (Opciones & kProdMonedaLocal) v *= factor_;
    texto = rpt::FormatNumber(t->displayMask, static_cast<double>(v));
    return;
  }
  if (es("Cantidad")) {
    // A mask of zero is taken as not in use and hides nothing. Otherwise the total stock needs its
    // bit in whichever mask is in use: kLisExistencia for the listing, 0x20 for the deposits.
    if ((OpcionesListado != 0 && !(OpcionesListado & kLisExistencia)) ||
        (OpcionesDepositos != 0 && !(OpcionesDepositos & 0x20)))
      texto.clear();
    return;
  }
  // Field n is visible with bit n - 1, as AplicarFiltro sets them: deposit 3 needs the value 4.
  for (int n = 1; n <= 5; ++n)
    if (campo.compare(QStringLiteral("Existencia Deposito %1").arg(n), Qt::CaseInsensitive) == 0 &&
        !(OpcionesDepositos & (1u << (n - 1))))
      texto.clear();
}

// ---- Conditions ------------------------------------------------------------------------------

void TProductosMult::MostrarCondiciones() {
  QStringList l;
  if (Opciones & kProdRango) AgregarRango(ProductoDesde, ProductoHasta, l, QStringLiteral("Producto(s): "));
  if (Opciones & kProdRangoCategoria) AgregarRango(CatProductoDesde, CatProductoHasta, l, S("Categoría(s): "));
  if (Opciones & kProdRangoProveedor) AgregarRango(ProveedorDesde, ProveedorHasta, l, QStringLiteral("Proveedor(es): "));
  if (OperadorDeposito == QLatin1Char('D')) l << S("Depósito: Distinto a [") + NombreDeposito + QLatin1Char(']');
  if (OperadorDeposito == QLatin1Char('I')) l << S("Depósito: Igual a [") + NombreDeposito + QLatin1Char(']');
  if (OperadorReferencia == QLatin1Char('D')) l << QStringLiteral("Referencia: Distinta de [") + Referencia + QLatin1Char(']');
  if (OperadorReferencia == QLatin1Char('I'))
    l << (Referencia.isEmpty() ? QStringLiteral("Sin referencia definida") : QStringLiteral("Referencia: Igual a [") + Referencia + QLatin1Char(']'));
  if (OperadorMarca == QLatin1Char('D')) l << QStringLiteral("Marca: Distinta de [") + Marca + QLatin1Char(']');
  if (OperadorMarca == QLatin1Char('I'))
    l << (Marca.isEmpty() ? QStringLiteral("Sin Marca definida") : QStringLiteral("Marca: Igual a [") + Marca + QLatin1Char(']'));
  if (Opciones & kProdMonedaLocal) {
    QString nombre;
    // Stops at the main currency and leaves the table there, so reaching the end afterwards means
    // that none is marked. Moving the table does no harm to FactorMoneda, which checks the current
    // record before using it.
    for (moneda_->first(); !moneda_->eof(); moneda_->next())
      if (moneda_->field(QStringLiteral("Moneda principal")).asBoolean()) {
        nombre = moneda_->field(QStringLiteral("Nombre")).asString();
        break;
      }
    l << (moneda_->eof() ? S("Los montos está expresados en su moneda original ya que no esta definida ninguna moneda local")
                         : S("Los montos está expresados en ") + nombre);
  }
  if (tipo_ == 4 && !TiposTransaccion.isEmpty()) {
    QList<int> tipos = TiposTransaccion.values();
    // The types come from a set, which has no order of its own; sorting makes the line read the
    // same on each run.
    std::sort(tipos.begin(), tipos.end());
    QStringList nombres;
    for (int t : tipos) nombres << NombreTransaccion(t);
    l << QStringLiteral("Tipo(s) de Transaccion(es) incluidas: ") + nombres.join(QStringLiteral(", "));
  }
  if (tipo_ == 5) {
    switch (ModoComparacion.toLatin1()) {
      case 'A': l << S("Comparado con la 'Cantida Máxima'"); break;
      case 'D': l << QStringLiteral("Comparado con el valor fijo : ") + rpt::FormatGeneral(ValorFijo); break;
      case 'I': l << S("Comparado con la 'Cantida Mínima'"); break;
      case 'P': l << S("Comparado con el promedio entre 'Cantida Mínima y Máxima'"); break;
      default: break;
    }
  }
  Condiciones = l;
  // Condiciones is filled even when the layout lacks the band or the memo.
  if (condiciones_ && campoCondiciones_) {
    campoCondiciones_->lines = l;
    // Each line takes 16 units. The height is set from the number of lines, not added to the old
    // one, so repeated runs do not make it grow.
    campoCondiciones_->height = 16 * l.size();
    // With the memo at 8, three lines and a margin of 12, the band becomes 8 + 48 + 12 + 1 = 69.
    // The margin was measured in Enlazar before any resizing.
    condiciones_->height = campoCondiciones_->top + campoCondiciones_->height + margenCondiciones_ + 1;
  }
}
