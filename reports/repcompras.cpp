/*
 * Feeds the purchase reports: it reads the purchase tables, keeps the rows that pass the chosen
 * filters and fills the labels of a layout while the engine prints it. Enlazar opens the tables
 * and attaches the callbacks; AplicarFiltro turns the window's answers into fields and option bits
 * and ends in AsignarOpciones, which arranges the bands and builds the rows there and then. While
 * printing, AntesDeImprimirReporte clears the running sums, AntesDeImprimirMaestro adds each row
 * of the relation to them, and the label callbacks use a control's tag to find their figure.
 * Category and section totals are ready before printing starts.
 */
#include "reports/repcompras.h"

#include <QCoreApplication>
#include <QMap>
#include <algorithm>

#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "platform/report/datasource.h"
#include "platform/report/format.h"
#include "reports/auxiliares.h"

namespace {

// Indexed by the report kind itself, so position 0 is only a filler; IdCatalogo checks the kind
// before it indexes.
const int kCatalogoCompras[4] = {0, 4441, 4700, 4463};

bool TipoComprasValido(int tipo) { return tipo >= 1 && tipo <= 3; }

// The header amounts of the relation, in the order of its columns.
const char *const kMontos[TRepCompras::kColumnas] = {"Total Factura", "Flete",     "Impuesto", "Total Operación",
                                                      "Retención",     "Contado",   "Crédito"};

// Identifies a document by number, type and provider together. The separator keeps the parts
// apart: without it "1" + "23" and "12" + "3" would give the same key.
QString Clave(const QString &documento, const QString &tipo, const QString &proveedor) {
  return documento + QLatin1Char('\x1f') + tipo + QLatin1Char('\x1f') + proveedor;
}

// The fields a table's rows carry in the data set, the computed ones after the table's own.
QStringList CamposDe(plat::Table &t, const QStringList &extra) {
  QStringList c;
  for (int i = 0; i < t.fieldCount(); ++i) c << t.definition().fields.at(i).name;
  return c + extra;
}

// Values come out in the same field order that CamposDe uses for the names, because the list
// source pairs names and values by position.
QVariantList FilaDe(plat::Table &t) {
  QVariantList f;
  const QList<plat::FieldDef> &campos = t.definition().fields;
  for (int i = 0; i < t.fieldCount(); ++i) {
    const QVariant v = t.field(i).value();
    // Dates travel as dates, so the layout prints them in the program's date format.
    f << (campos.at(i).type == plat::FieldType::Date && v.typeId() == QMetaType::QString ? QVariant(QDate::fromString(v.toString(), Qt::ISODate)) : v);
  }
  return f;
}

// Documentos appends its computed values in exactly this order, and ResumirPorDia adds up
// everything after the first two. A new numeric field can go at the end; a text field there would
// be summed as a number.
const QStringList kExtra = {QStringLiteral("Grupo"),  QStringLiteral("NombreGrupo"), QStringLiteral("Valor1"),
                            QStringLiteral("Valor2"), QStringLiteral("Valor3"),      QStringLiteral("Valor4"),
                            QStringLiteral("Valor5"), QStringLiteral("Valor6"),      QStringLiteral("Valor7"),
                            QStringLiteral("Facturas"), QStringLiteral("Devoluciones")};

}  // namespace

TRepCompras::TRepCompras(int tipo) : tipo_(tipo) {}

TRepCompras::~TRepCompras() = default;

int TRepCompras::IdCatalogo(int tipo) { return TipoComprasValido(tipo) ? kCatalogoCompras[tipo] : 0; }

// The box names given here are the ones AplicarFiltro asks for, so a name changed on one side must
// change on the other. An unknown kind gets an empty description.
TDescripcionFiltro TRepCompras::Descripcion(int tipo) {
  TDescripcionFiltro d;
  if (!TipoComprasValido(tipo)) return d;
  d.Dia(QStringLiteral("Fechas"));
  d.Rango(QStringLiteral("IDPrv"), QStringLiteral("Proveedor"), QStringLiteral("TBPROVEE"));
  d.Rango(QStringLiteral("IDCatPrd"), S("Categoría de Productos"), QStringLiteral("TBCATEGO"));
  d.Deposito(QStringLiteral("Deposito"));
  d.Producto(QStringLiteral("Producto"));
  TCajaFiltro &usuario = d.Rango(QStringLiteral("IDUsr"), QStringLiteral("Usuario"), QStringLiteral("TBSISSEG"));
  usuario.CampoNombre = 3;  // "Nombre"
  usuario.ColumnasBusqueda = {3};
  usuario.CodificarUsuario = true;
  // The category report adds the lines of many documents into one row per category, so grouping by
  // provider or user is offered for the other two kinds only.
  if (tipo != 2) {
    d.Agrupar(QStringLiteral("cbAgruparPor"), {QStringLiteral("Proveedor"), QStringLiteral("Usuarios")});
    d.Marca(QStringLiteral("chInicializarPorGrupo"), S("Comenzar una página por cada grupo")).Requiere = {
        QStringLiteral("cbAgruparPor")};
  }
  d.ModoTexto(QStringLiteral("Imprimir en Modo MS-DOS (solo texto)"));
  if (tipo == 1) {
    // The choice reads as ticked while the documents are shown, which the two boxes below need.
    TCajaFiltro &e = d.Eleccion(QStringLiteral("rgTransacciones"),
                                {S("Mostrar transacciones agrupadas por día"), S("Resumir transacciones por día")});
    // These values, not the positions of the options, are what AplicarFiltro tests: 1 shows the
    // documents, anything else summarises by day.
    e.Opciones[0].Valor = 1;
    e.Opciones[1].Valor = 0;
    e.Inicial = 0;
    e.Avanzada = true;
    for (const auto &[nombre, titulo] : {std::pair{"chMostrarDetallesTransaccion", "Mostrar detalles de las transacciones"},
                                         std::pair{"chMostrarProductos", "Mostrar productos"}}) {
      TCajaFiltro &m = d.Marca(QString::fromLatin1(nombre), S(titulo));
      m.Avanzada = true;
      m.Requiere = {QStringLiteral("rgTransacciones")};
    }
  }
  return d;
}

// ---- Binding ---------------------------------------------------------------------------------

bool TRepCompras::AbrirTablas() {
  // Opens what the kind reads: kind 2 works from the purchase lines without the headers, kind 1
  // needs both, and kind 3 adds the temporary headers with their lines. The first table that fails
  // stops the rest.
  const QString carpeta = Contexto().RutaDatos;
  auto abrir = [&carpeta](std::unique_ptr<plat::Table> &t, const char *nombre) {
    t = std::make_unique<plat::Table>();
    return AbrirTabla(*t, carpeta, QString::fromLatin1(nombre), QString());
  };
  if (!abrir(proveedores_, "TBPROVEE") || !abrir(usuarios_, "TBSISSEG") || !abrir(categorias_, "TBCATEGO")) return false;
  if (!abrir(lineas_, "TRICMPS")) return false;
  if (tipo_ != 2 && !abrir(compras_, "TRCMPS")) return false;
  if (tipo_ == 3 && (!abrir(temporales_, "TRTCMPS") || !abrir(lineasTemporales_, "TRTICMPS"))) return false;
  return true;
}

// Must have returned true before AsignarOpciones is called, since ElegirFilas dereferences the
// tables opened here. The callbacks capture this object, so it has to outlive any rendering of the
// report.
bool TRepCompras::Enlazar(rpt::Report &reporte) {
  if (!TipoComprasValido(tipo_)) return false;
  reporte_ = &reporte;
  reporte.beforePrint = [this](rpt::Report &, bool &p) { AntesDeImprimirReporte(p); };
  condiciones_ = reporte.findBand(QStringLiteral("Condiciones"));
  campoCondiciones_ = reporte.findAs<rpt::Memo>(QStringLiteral("CampoCondiciones"));
  // The blank space under the memo is measured once, from the layout as designed, so that
  // MostrarCondiciones can resize the band for each run without the gap drifting. A band 60 high
  // with a memo at 10 and 40 high leaves 10.
  margenCondiciones_ = condiciones_ && campoCondiciones_
                           ? condiciones_->height - campoCondiciones_->top - campoCondiciones_->height
                           : 0;
  // Kind 2 hangs its category rows on the data set named after the lines table; the other kinds
  // use the one named after the headers.
  principal_ = reporte.findDataSet(tipo_ == 2 ? QStringLiteral("TRICMPS_Tabla") : QStringLiteral("TRCMPS_Tabla"));
  if (tipo_ == 3) pendientes_ = reporte.findDataSet(QStringLiteral("TRTCMPS_Tabla"));
  // Optional, unlike the main data sets: with no such data set the product detail is simply left
  // without rows, and the later uses test for null.
  if (tipo_ == 1) lineasDoc_ = reporte.findDataSet(QStringLiteral("TRICMPS_Tabla"));
  if (!principal_ || (tipo_ == 3 && !pendientes_)) return false;
  if (!reporte.findDataSet(QStringLiteral("TBPROVEE_Tabla")) || !reporte.findDataSet(QStringLiteral("TBSISSEG_Tabla")))
    return false;
  if (!AbrirTablas()) return false;
  switch (tipo_) {
    case 1: {
      const QStringList n = {QStringLiteral("MontoSinImpuesto"), QStringLiteral("Flete"),     QStringLiteral("Impuesto"),
                             QStringLiteral("MontoOperacion"),   QStringLiteral("Retencion"), QStringLiteral("Contado"),
                             QStringLiteral("Credito")};
      // The date takes tag 1, so the seven amounts take 2 to 8. ImprimirTotal relies on these
      // ranges.
      EnlazarEtiquetas(QStringList{QStringLiteral("Emision")} + n, 1, &TRepCompras::ImprimirTotal);
      // Each level of totals gets its own hundred: 101 to 107 for the day, 201 to 207 for the
      // group, 301 to 307 for the whole report. The two document counts follow the last level as
      // 308 and 309.
      for (const auto &[sufijo, base] : {std::pair{"PorDia", 101}, std::pair{"PorGrupo", 201}, std::pair{"", 301}}) {
        QStringList l;
        for (const QString &x : n) l << QStringLiteral("Total") + x + QString::fromLatin1(sufijo);
        if (base == 301) l << QStringLiteral("NumeroFacturas") << QStringLiteral("NumeroDevoluciones");
        EnlazarEtiquetas(l, base, &TRepCompras::ImprimirTotal);
      }
      // The day's sums restart when its group header is about to print, before the day's first row
      // is added in AntesDeImprimirMaestro.
      if (rpt::Band *g = reporte.findBand(QStringLiteral("GrupoPorDia")))
        g->beforePrint = [this](rpt::Band &, bool &) { Dia.fill(0); };
      break;
    }
    case 2:
      // Tags 1 to 5 show the current category and 101 to 105 the whole report. The fifth of each
      // set is the percentage, which ImprimirTotalCategoria calculates instead of looking up.
      EnlazarEtiquetas({QStringLiteral("CantidadPorCat"), QStringLiteral("MontoSinImpuestoPorCat"),
                        QStringLiteral("ImpuestoPorCat"), QStringLiteral("MontoOperacionPorCat"),
                        QStringLiteral("PorcentajeCompraPorCat")},
                       1, &TRepCompras::ImprimirTotalCategoria);
      EnlazarEtiquetas({QStringLiteral("TotalCantidad"), QStringLiteral("TotalMontoSinImpuesto"),
                        QStringLiteral("TotalImpuesto"), QStringLiteral("TotalMontoOperacion"),
                        QStringLiteral("TotalPorcentajeBeneficio")},
                       101, &TRepCompras::ImprimirTotalCategoria);
      break;
    case 3:
      // One pass: the two sections print through their sub-details.
      reporte.needData = [](rpt::Report &, bool &) {};
      // Three labels per section in the order documents, items, operation amount;
      // ImprimirTotalSeccion recovers section and column from the tag by dividing by 3.
      EnlazarEtiquetas({QStringLiteral("NumeroDocumentos1"), QStringLiteral("TotalItems1"), QStringLiteral("TotalOperacion1"),
                        QStringLiteral("NumeroDocumentos2"), QStringLiteral("TotalItems2"), QStringLiteral("TotalOperacion2")},
                       1, &TRepCompras::ImprimirTotalSeccion);
      break;
    default:
      break;
  }
  if (rpt::Band *g = reporte.findBand(QStringLiteral("Grupo"))) g->beforePrint = [this](rpt::Band &, bool &) { Grupo.fill(0); };
  if (rpt::Band *m = reporte.findBand(QStringLiteral("Maestro")))
    m->beforePrint = [this](rpt::Band &b, bool &p) { AntesDeImprimirMaestro(b, p); };
  return true;
}

void TRepCompras::EnlazarEtiquetas(const QStringList &nombres, int base,
                                   void (TRepCompras::*imprimir)(rpt::Control &, QString &)) {
  // The tag follows the position in the list even when an earlier control is absent, so a layout
  // that omits a label does not shift the meaning of the ones after it.
  for (int i = 0; i < nombres.size(); ++i) {
    auto *c = reporte_->findAs<rpt::TextControl>(nombres[i]);
    if (!c) continue;  // a total the layout does not show is not filled
    c->tag = base + i;
    c->onPrint = [this, imprimir](rpt::Control &control, QString &texto) { (this->*imprimir)(control, texto); };
  }
}

// ---- Options and filters ---------------------------------------------------------------------

void TRepCompras::AplicarFiltro(const TFiltroReporte &f) {
  // The date range applies to every run started from the window. The document range bit is not set
  // here; a caller who wants it fills the fields and passes the bit to AsignarOpciones.
  unsigned op = kCmpRangoFecha;
  f.Fechas(QStringLiteral("Fechas"), &FechaInicial, &FechaFinal);
  if (f.Rango(QStringLiteral("IDPrv"), &ProveedorDesde, &ProveedorHasta)) op |= kCmpRangoProveedor;
  if (f.Rango(QStringLiteral("IDCatPrd"), &CatProductoDesde, &CatProductoHasta)) op |= kCmpRangoCategoria;
  if (f.Rango(QStringLiteral("IDUsr"), &UsuarioDesde, &UsuarioHasta)) {
    // PasaDocumento and PorCategoria upper-case the user of each row before comparing, so the
    // limits must be upper-cased too or lower-case input would match the wrong users.
    UsuarioDesde = UsuarioDesde.toUpper();
    UsuarioHasta = UsuarioHasta.toUpper();
    op |= kCmpRangoUsuario;
  }
  QChar o;
  QString v;
  if (f.Condicion(QStringLiteral("Producto"), &o, &v)) {
    Producto = v;
    OperadorProducto = o;
    op |= kCmpProducto;
  }
  if (f.Condicion(QStringLiteral("Deposito"), &o, &v)) {
    // Text that is not a number becomes deposit 0, and the filter still applies with that value.
    Deposito = v.toInt();
    OperadorDeposito = o;
    op |= kCmpDeposito;
  }
  if (tipo_ != 2) {
    // 0 means no grouping, 1 by provider, 2 by user. A new page per group is accepted only along
    // with a grouping.
    const int grupo = f.Eleccion(QStringLiteral("cbAgruparPor"));
    if (grupo == 1) op |= kCmpGrupoProveedor;
    if (grupo == 2) op |= kCmpGrupoUsuario;
    if (grupo && f.Marca(QStringLiteral("chInicializarPorGrupo"))) op |= kCmpPaginaPorGrupo;
  }
  if (tipo_ == 1) {
    // Sets exactly one of the two modes, documents or summary by day. The detail and product boxes
    // count only in the first, whatever state they were left in.
    if (f.Eleccion(QStringLiteral("rgTransacciones")) == 1) {
      op |= kCmpMostrarTransacciones;
      if (f.Marca(QStringLiteral("chMostrarDetallesTransaccion"))) op |= kCmpMostrarDetalles;
      if (f.Marca(QStringLiteral("chMostrarProductos"))) op |= kCmpMostrarProductos;
    } else {
      op |= kCmpResumirPorDia;
    }
  }
  AsignarOpciones(op);
}

// The filter fields must be filled before this call, because the rows are chosen now and not at
// render time. A field changed afterwards alters the title or the conditions text but not the
// rows, until this is called again.
void TRepCompras::AsignarOpciones(unsigned opciones) {
  Opciones = opciones;
  AplicarGrupos();
  ElegirFilas();
}

void TRepCompras::AplicarGrupos() {
  if (!reporte_) return;
  // If both grouping bits are set the provider wins. Documentos and NombreGrupo make the same
  // choice, which keeps the label, the code and the name in step.
  const bool porProveedor = Opciones & kCmpGrupoProveedor, porUsuario = !porProveedor && (Opciones & kCmpGrupoUsuario);
  // The suffix picks the set of bands: empty for the relation, "1" and "2" for the sections of the
  // pending report. Bands or labels the layout lacks are skipped.
  auto grupo = [&](const QString &sufijo, const QString &tabla) {
    rpt::Band *g = reporte_->findBand(QStringLiteral("Grupo") + sufijo);
    rpt::Band *pie = reporte_->findBand(QStringLiteral("PieGrupo") + sufijo);
    if (g) {
      g->enabled = porProveedor || porUsuario;
      // Breaks on the computed "Grupo" field that Documentos adds to each row, not on a field of
      // the table, so the rows must arrive sorted by it.
      g->expression = tabla + QStringLiteral(".Grupo");
      g->forceNewPage = Opciones & kCmpPaginaPorGrupo;
    }
    if (pie) pie->enabled = porProveedor || porUsuario;
    if (auto *e = reporte_->findAs<rpt::Expr>(QStringLiteral("EtiquetaGrupo") + sufijo))
      e->expression = (porProveedor ? QStringLiteral("'Proveedor ' + ") : QStringLiteral("'Usuario ' + ")) + tabla +
                      QStringLiteral(".NombreGrupo");
  };
  if (tipo_ == 1) {
    grupo(QString(), QStringLiteral("TRCMPS_Tabla"));
    // In the summary each row is already a whole day, so the day's header and footer are switched
    // off; they would only repeat it.
    const bool documentos = Opciones & kCmpMostrarTransacciones;
    for (const char *n : {"GrupoPorDia", "PieGrupoPorDia"})
      if (rpt::Band *b = reporte_->findBand(QString::fromLatin1(n))) b->enabled = documentos;
    if (rpt::Band *b = reporte_->findBand(QStringLiteral("GrupoPorDia")))
      b->expression = S("TRCMPS_Tabla.Emisión");
    const bool productos = documentos && (Opciones & kCmpMostrarProductos);
    for (const char *n : {"EncabezadoDetalleProductos", "DetalleProductos", "PieDetalleProductos"})
      if (rpt::Band *b = reporte_->findBand(QString::fromLatin1(n))) b->enabled = productos;
    // Without products the lines are not walked at all under every document.
    if (rpt::Band *b = reporte_->findBand(QStringLiteral("DetalleProductos")))
      b->dataSet = productos && lineasDoc_ ? lineasDoc_->name : QString();
  }
  if (tipo_ == 3) {
    grupo(QStringLiteral("1"), QStringLiteral("TRCMPS_Tabla"));
    grupo(QStringLiteral("2"), QStringLiteral("TRTCMPS_Tabla"));
  }
}

// All active conditions must hold on the same line. With product equal to A and deposit equal to
// 2, a document holding A in deposit 1 and B in deposit 2 has no passing line.
bool TRepCompras::PasaLinea(const TLineaDoc &l) const {
  if (Opciones & kCmpProducto) {
    if (OperadorProducto == QLatin1Char('I') && l.producto != Producto) return false;
    if (OperadorProducto == QLatin1Char('D') && l.producto == Producto) return false;
  }
  if (Opciones & kCmpDeposito) {
    if (OperadorDeposito == QLatin1Char('I') && l.deposito != Deposito) return false;
    if (OperadorDeposito == QLatin1Char('D') && l.deposito == Deposito) return false;
  }
  // Category codes are compared as text, both ends included: "10" sorts before "9" and so lies
  // within "1" to "9".
  if ((Opciones & kCmpRangoCategoria) && (l.categoria < CatProductoDesde || l.categoria > CatProductoHasta)) return false;
  return true;
}

// The tests on the header's own fields come first; the lines are consulted only under a category,
// product or deposit filter, the same condition under which Documentos fills the hash.
bool TRepCompras::PasaDocumento(plat::Table &t, const QHash<QString, QList<TLineaDoc>> &lineas) const {
  const QString doc = t.field(QStringLiteral("Documento")).asString();
  const QString prv = t.field(QStringLiteral("Proveedor")).asString();
  if ((Opciones & kCmpRangoDocumento) && (doc < DocumentoDesde || doc > DocumentoHasta)) return false;
  if ((Opciones & kCmpRangoProveedor) && (prv < ProveedorDesde || prv > ProveedorHasta)) return false;
  const QString usuario = t.field(QStringLiteral("Usuario")).asString().toUpper();
  if ((Opciones & kCmpRangoUsuario) && (usuario < UsuarioDesde || usuario > UsuarioHasta)) return false;
  if (Opciones & (kCmpRangoCategoria | kCmpProducto | kCmpDeposito)) {
    // One passing line is enough to admit the document, and it then counts with its full header
    // amounts, not just the share of that line. PorCategoria differs here: it adds only the lines
    // that pass.
    const auto it = lineas.find(Clave(doc, t.field(QStringLiteral("Tipo documento")).asString(), prv));
    // A document without lines passes the line filters.
    if (it != lineas.end() && !it->isEmpty() &&
        std::none_of(it->begin(), it->end(), [this](const TLineaDoc &l) { return PasaLinea(l); }))
      return false;
  }
  if (Opciones & kCmpRangoFecha) {
    const QDate fecha = t.field(S("Emisión")).value().toDate();
    if (fecha < FechaInicial || fecha > FechaFinal) return false;
  }
  return true;
}

// Falls back to the code when the record is missing or has no name, so a group's label is not left
// blank. With no grouping the code is empty and the method returns without a lookup.
QString TRepCompras::NombreGrupo(const QString &codigo) const {
  plat::Table *t = (Opciones & kCmpGrupoProveedor) ? proveedores_.get() : usuarios_.get();
  if (!t || codigo.isEmpty()) return codigo;
  t->refresh();
  if (!t->findKey({codigo})) return codigo;
  const QString nombre = t->field(QStringLiteral("Nombre")).asString();
  return nombre.isEmpty() ? codigo : nombre;
}

// The documents of a purchase header table that the run prints, sorted by group, date and
// number, with their signed amounts in Valor1..Valor7.
QList<QVariantList> TRepCompras::Documentos(plat::Table &t, bool pendientes, QStringList &campos) {
  // The matching lines table is found by comparing addresses, so t must be one of the two header
  // tables this object owns.
  plat::Table &lt = (&t == temporales_.get()) ? *lineasTemporales_ : *lineas_;
  QHash<QString, QList<TLineaDoc>> lineas;
  // The lines are read once into a hash by document key, instead of searching the table for each
  // header. Without a line filter this pass is skipped and the hash stays empty.
  if (Opciones & (kCmpRangoCategoria | kCmpProducto | kCmpDeposito)) {
    lt.refresh();
    for (lt.first(); !lt.eof(); lt.next())
      lineas[Clave(lt.field(QStringLiteral("Documento")).asString(), lt.field(QStringLiteral("Tipo documento")).asString(),
                   lt.field(QStringLiteral("Proveedor")).asString())]
          .append({lt.field(S("Id Categoría")).asString(), lt.field(QStringLiteral("Id Producto")).asString(),
                   static_cast<int>(lt.field(S("Depósito")).value().toInt())});
  }
  campos = CamposDe(t, kExtra);
  // The table's own fields come first, so their count is also the index of "Grupo" in each row;
  // the sort below depends on it.
  const int base = t.fieldCount();
  QHash<QString, QString> nombres;
  QList<QVariantList> filas;
  t.refresh();
  for (t.first(); !t.eof(); t.next()) {
    // Lets the window respond during a long read. Whatever those events trigger runs in the middle
    // of this walk, so it must not move the table or change the filters.
    QCoreApplication::processEvents();
    const QString status = t.field(QStringLiteral("Status")).asString();
    // The pending report keeps statuses starting with P or T. The relation drops T and A and keeps
    // everything else, so a P document can appear in both.
    if (pendientes) {
      if (!status.startsWith(QLatin1Char('P')) && !status.startsWith(QLatin1Char('T'))) continue;
    } else if (status.startsWith(QLatin1Char('T')) || status.startsWith(QLatin1Char('A'))) {
      // A pending invoice has not been bought yet and an annulled one never was: neither
      // counts in the relation (the pending report lists the first).
      continue;
    }
    if (!PasaDocumento(t, lineas)) continue;
    QVariantList f = FilaDe(t);
    // Upper-casing brings codes that differ only in case into one group. Without grouping all rows
    // share the empty code, and the order is by date and number alone.
    QString grupo;
    if (Opciones & kCmpGrupoProveedor)
      grupo = t.field(QStringLiteral("Proveedor")).asString().toUpper();
    else if (Opciones & kCmpGrupoUsuario)
      grupo = t.field(QStringLiteral("Usuario")).asString().toUpper();
    // Names are cached per code, so each provider or user is looked up once however many documents
    // it has.
    if (!nombres.contains(grupo)) nombres[grupo] = NombreGrupo(grupo);
    // A return is subtracted from the sums: one with an operation amount of 50 gives -50 in
    // Valor4, 0 in "Facturas" and 1 in "Devoluciones".
    const bool devolucion = t.field(QStringLiteral("Tipo documento")).asString().trimmed() == QLatin1String("DVC");
    const double s = devolucion ? -1 : 1;
    f << grupo << nombres[grupo];
    for (const char *m : kMontos) f << t.field(QString::fromUtf8(m)).value().toDouble() * s;
    f << (devolucion ? 0 : 1) << (devolucion ? 1 : 0);
    Q_ASSERT(f.size() == base + kExtra.size());
    filas << f;
  }
  // The order matters beyond appearance: the group bands break when the value changes, and
  // ResumirPorDia merges only neighbouring rows. Document numbers compare as text, and rows equal
  // in all three keys keep their table order.
  const int iFecha = campos.indexOf(S("Emisión")), iDoc = campos.indexOf(QStringLiteral("Documento"));
  std::stable_sort(filas.begin(), filas.end(), [base, iFecha, iDoc](const QVariantList &a, const QVariantList &b) {
    const QString ga = a[base].toString(), gb = b[base].toString();
    if (ga != gb) return ga < gb;
    const QDate fa = a[iFecha].toDate(), fb = b[iFecha].toDate();
    if (fa != fb) return fa < fb;
    return a[iDoc].toString() < b[iDoc].toString();
  });
  return filas;
}

// One row per group and day, with the day's sums and counts; the document's own fields empty.
QList<QVariantList> TRepCompras::ResumirPorDia(const QList<QVariantList> &filas, const QStringList &campos) const {
  // Needs the rows as Documentos sorted them, since each one is compared only with the last row
  // produced.
  const int base = campos.indexOf(QStringLiteral("Grupo"));
  const int iFecha = campos.indexOf(S("Emisión"));
  QList<QVariantList> r;
  for (const QVariantList &f : filas) {
    if (!r.isEmpty() && r.last()[base] == f[base] && r.last()[iFecha] == f[iFecha]) {
      // Skips the group's code and name and adds the rest, counts included. Invoices of 100 and 50
      // and a return of 30 on one day become a single row with 120, 2 invoices and 1 return.
      for (int i = base + 2; i < campos.size(); ++i) r.last()[i] = r.last()[i].toDouble() + f[i].toDouble();
      continue;
    }
    // The fields not copied below stay as empty values, because a day's row stands for several
    // documents and has no number or provider of its own.
    QVariantList n(campos.size());
    n[iFecha] = f[iFecha];
    for (int i = base; i < campos.size(); ++i) n[i] = f[i];
    r << n;
  }
  return r;
}

// Works from the lines table alone: status, user, provider and date are read from each line and
// not from its header, so the header filters are repeated here on the line's fields.
QList<QVariantList> TRepCompras::PorCategoria(QStringList &campos) {
  campos = {S("Id Categoría"), QStringLiteral("Nombre"), QStringLiteral("Valor1"), QStringLiteral("Valor2"),
            QStringLiteral("Valor3"), QStringLiteral("Valor4")};
  // The map starts each new category at zeros and returns the categories in order of their code,
  // which is the order they print in.
  QMap<QString, std::array<double, 4>> sumas;
  plat::Table &t = *lineas_;
  t.refresh();
  for (t.first(); !t.eof(); t.next()) {
    QCoreApplication::processEvents();
    const QString status = t.field(QStringLiteral("Status")).asString();
    if (status.startsWith(QLatin1Char('T')) || status.startsWith(QLatin1Char('A'))) continue;
    const QString doc = t.field(QStringLiteral("Documento")).asString();
    const QString prv = t.field(QStringLiteral("Proveedor")).asString();
    const QString usuario = t.field(QStringLiteral("Usuario")).asString().toUpper();
    if ((Opciones & kCmpRangoDocumento) && (doc < DocumentoDesde || doc > DocumentoHasta)) continue;
    if ((Opciones & kCmpRangoProveedor) && (prv < ProveedorDesde || prv > ProveedorHasta)) continue;
    if ((Opciones & kCmpRangoUsuario) && (usuario < UsuarioDesde || usuario > UsuarioHasta)) continue;
    const TLineaDoc l{t.field(S("Id Categoría")).asString(), t.field(QStringLiteral("Id Producto")).asString(),
                      static_cast<int>(t.field(S("Depósito")).value().toInt())};
    if (!PasaLinea(l)) continue;
    if (Opciones & kCmpRangoFecha) {
      const QDate fecha = t.field(QStringLiteral("Fecha")).value().toDate();
      if (fecha < FechaInicial || fecha > FechaFinal) continue;
    }
    const double s = t.field(QStringLiteral("Tipo documento")).asString().trimmed() == QLatin1String("DVC") ? -1 : 1;
    const double total = t.field(QStringLiteral("Total")).value().toDouble();
    const double impuesto = t.field(QStringLiteral("Impuesto")).value().toDouble();
    // The quantity counts the units bought, returns taken off.
    std::array<double, 4> &c = sumas[l.categoria];
    // Each figure passes through CifraDeFila before it is added, and the fourth column adds the
    // same two figures as the second and third. That way the operation amount agrees with amount
    // plus tax in each row.
    c[0] += CifraDeFila(t.field(QStringLiteral("Cantidad")).value().toDouble() * s);
    c[1] += CifraDeFila(total * s);
    c[2] += CifraDeFila(impuesto * s);
    c[3] += CifraDeFila(total * s) + CifraDeFila(impuesto * s);
  }
  QList<QVariantList> filas;
  // The grand totals must be complete before printing, because even the first category's
  // percentage is divided by them.
  TotalCategorias.fill(0);
  for (auto it = sumas.begin(); it != sumas.end(); ++it) {
    QString nombre;
    categorias_->refresh();
    // A category missing from its table still gets its row, with an empty name, so the totals
    // match the rows shown.
    if (categorias_->findKey({it.key()})) nombre = categorias_->field(QStringLiteral("Nombre")).asString();
    filas << QVariantList{it.key(), nombre, it.value()[0], it.value()[1], it.value()[2], it.value()[3]};
    for (int i = 0; i < 4; ++i) TotalCategorias[i] += it.value()[i];
  }
  return filas;
}

// Does nothing until Enlazar has found the main data set. Each call replaces the sources with
// fresh lists, so rows of an earlier run do not remain.
void TRepCompras::ElegirFilas() {
  if (!principal_) return;
  QStringList campos;
  if (tipo_ == 1) {
    QList<QVariantList> filas = Documentos(*compras_, false, campos);
    if (Opciones & kCmpResumirPorDia) filas = ResumirPorDia(filas, campos);
    principal_->setSource(std::make_unique<rpt::ListSource>(campos, filas));
  } else if (tipo_ == 2) {
    // The names are passed by reference, and PorCategoria fills them while the arguments are
    // evaluated, before ListSource is constructed; it therefore receives the complete list.
    principal_->setSource(std::make_unique<rpt::ListSource>(campos, PorCategoria(campos)));
  } else {
    QStringList campos2;
    const QList<QVariantList> s1 = Documentos(*compras_, true, campos);
    const QList<QVariantList> s2 = Documentos(*temporales_, true, campos2);
    for (int i = 0; i < 2; ++i) {
      const QList<QVariantList> &s = i == 0 ? s1 : s2;
      // Positions are looked up per section, since the two header tables may differ in their
      // number of fields and the computed columns come after those.
      const int total = (i == 0 ? campos : campos2).indexOf(QStringLiteral("Valor4"));
      const int items = (i == 0 ? campos : campos2).indexOf(QStringLiteral("Total Items"));
      // Section totals are taken from the chosen rows rather than gathered while printing, so
      // their labels can be placed in any band.
      DocumentosSeccion[i] = static_cast<int>(s.size());
      TotalSeccion[i] = ItemsSeccion[i] = 0;
      for (const QVariantList &f : s) {
        TotalSeccion[i] += f[total].toDouble();
        ItemsSeccion[i] += f[items].toDouble();
      }
    }
    principal_->setSource(std::make_unique<rpt::ListSource>(campos, s1));
    pendientes_->setSource(std::make_unique<rpt::ListSource>(campos2, s2));
  }
}

// ---- Printing --------------------------------------------------------------------------------

void TRepCompras::AntesDeImprimirReporte(bool &imprimir) {
  // A run of a single day gets the message with one date, any other the message with both ends of
  // the range.
  QString titulo = TituloReporte(IdCatalogo(tipo_)) + QLatin1Char(' ');
  if (FechaInicial != FechaFinal)
    titulo += TextoMensajeFmt(388, {FechaInicial.toString(kCorta), FechaFinal.toString(kCorta)});
  else
    titulo += TextoMensajeFmt(389, {FechaInicial.toString(kCorta)});
  reporte_->setTitle(titulo);
  // Without this a second rendering, such as a print after a preview, would add to the sums of the
  // first. TotalCategorias and the section totals are left alone because they were calculated
  // along with the rows.
  Linea.fill(0);
  Dia.fill(0);
  Grupo.fill(0);
  General.fill(0);
  Categoria.fill(0);
  NumeroFacturas = NumeroDevoluciones = 0;
  if (tipo_ == 3) {
    // The pending report prints when either section has rows; an empty one does not suppress the
    // other.
    imprimir = (principal_->source() && principal_->source()->recordCount() > 0) ||
               (pendientes_->source() && pendientes_->source()->recordCount() > 0);
  } else {
    rpt::DataSource *s = principal_->source();
    imprimir = s && s->recordCount() > 0;
    if (s) s->first();
  }
  // A run with nothing to print says so under its own conditions, not the last run's.
  MostrarCondiciones();
}

void TRepCompras::AntesDeImprimirMaestro(rpt::Band &, bool &imprimir) {
  rpt::DataSource *s = principal_->source();
  if (!s || s->eof()) {
    imprimir = false;
    return;
  }
  if (tipo_ == 2) {
    // Copies the row for the labels of the band. There is nothing to accumulate, as PorCategoria
    // has already calculated the totals.
    for (int i = 0; i < 4; ++i) Categoria[i] = s->value(QStringLiteral("Valor%1").arg(i + 1)).toDouble();
    return;
  }
  if (tipo_ != 1) return;
  // The sums grow here even when the band itself is then suppressed at the end of the method, so
  // day, group and general totals stay complete with the details hidden. This requires the
  // callback to run once per row.
  for (int i = 0; i < kColumnas; ++i) {
    Linea[i] = CifraDeFila(s->value(QStringLiteral("Valor%1").arg(i + 1)).toDouble());
    Dia[i] += Linea[i];
    Grupo[i] += Linea[i];
    General[i] += Linea[i];
  }
  NumeroFacturas += s->value(QStringLiteral("Facturas")).toInt();
  NumeroDevoluciones += s->value(QStringLiteral("Devoluciones")).toInt();
  const bool documentos = Opciones & kCmpMostrarTransacciones;
  // Restricts the product lines to the current document before the detail band walks them. All
  // three fields are needed, the same ones that make up the key in Clave, because the number alone
  // does not identify a document.
  if (documentos && lineasDoc_ && lineasDoc_->source() && (Opciones & kCmpMostrarProductos))
    lineasDoc_->source()->setConditions({{QStringLiteral("Documento"), rpt::Condition::Op::Equal, s->value(QStringLiteral("Documento"))},
                                         {QStringLiteral("Tipo documento"), rpt::Condition::Op::Equal,
                                          s->value(QStringLiteral("Tipo documento"))},
                                         {QStringLiteral("Proveedor"), rpt::Condition::Op::Equal,
                                          s->value(QStringLiteral("Proveedor"))}});
  // The summary prints a line per day; the documents print only when their details are asked.
  imprimir = !documentos || (Opciones & kCmpMostrarDetalles);
}

void TRepCompras::ImprimirTotal(rpt::Control &c, QString &texto) {
  const int tag = c.tag;
  if (tag == 1) {
    rpt::DataSource *s = principal_->source();
    // With no current row the date is invalid and the label prints empty.
    const QDate fecha = s && !s->eof() ? s->value(S("Emisión")).toDate() : QDate();
    texto = fecha.toString(kCorta);
    return;
  }
  const TFila *fila = nullptr;
  int i = 0;
  // Subtracting the first tag of each range gives the column: tag 204 is Grupo[3], the group's
  // operation amount. Tags outside these ranges leave the text as it was.
  if (tag >= 2 && tag <= 8) fila = &Linea, i = tag - 2;
  else if (tag >= 101 && tag <= 107) fila = &Dia, i = tag - 101;
  else if (tag >= 201 && tag <= 207) fila = &Grupo, i = tag - 201;
  else if (tag >= 301 && tag <= 307) fila = &General, i = tag - 301;
  if (fila) texto = Cifra(c, (*fila)[i]);
  else if (tag == 308) texto = QString::number(NumeroFacturas);
  else if (tag == 309) texto = QString::number(NumeroDevoluciones);
}

void TRepCompras::ImprimirTotalCategoria(rpt::Control &c, QString &texto) {
  const int tag = c.tag;
  const bool total = tag > 100;
  // Positions 0 to 3 are stored figures and 4 is the percentage: a category with 250 out of 1000
  // shows 25, and the total row divides the total by itself and shows 100. A zero total gives 0
  // instead of a division by zero.
  const int i = total ? tag - 101 : tag - 1;
  const std::array<double, 4> &fila = total ? TotalCategorias : Categoria;
  if (i >= 0 && i < 4) {
    texto = Cifra(c, fila[i]);
    return;
  }
  // Each category's share of what was bought (without tax); the whole is 100.
  const double parte = TotalCategorias[1] == 0 ? 0 : fila[1] / TotalCategorias[1] * 100;
  texto = Cifra(c, parte);
}

void TRepCompras::ImprimirTotalSeccion(rpt::Control &c, QString &texto) {
  // Tag 5, for example, gives section 1 and column 1: the items amount of the second section.
  const int seccion = (c.tag - 1) / 3, columna = (c.tag - 1) % 3;
  if (seccion < 0 || seccion > 1) return;
  if (columna == 0) texto = QString::number(DocumentosSeccion[seccion]);
  else texto = Cifra(c, columna == 1 ? ItemsSeccion[seccion] : TotalSeccion[seccion]);
}

void TRepCompras::MostrarCondiciones() {
  QStringList l;
  if (Opciones & kCmpRangoFecha)
    AgregarRango(FechaInicial.toString(kCorta), FechaFinal.toString(kCorta), l, QStringLiteral("Fechas: "));
  if (Opciones & kCmpRangoProveedor) AgregarRango(ProveedorDesde, ProveedorHasta, l, QStringLiteral("Proveedores: "));
  if (Opciones & kCmpRangoCategoria)
    AgregarRango(CatProductoDesde, CatProductoHasta, l, S("Categorías de Productos: "));
  if (Opciones & kCmpProducto)
    l << (OperadorProducto == QLatin1Char('D') ? QStringLiteral("Producto: Distinto a [") : QStringLiteral("Producto: Igual a [")) +
             Producto + QLatin1Char(']');
  if (Opciones & kCmpDeposito)
    l << (OperadorDeposito == QLatin1Char('D') ? S("Depósito: Distinto a [") : S("Depósito: Igual a [")) +
             QString::number(Deposito) + QLatin1Char(']');
  if (Opciones & kCmpRangoUsuario) AgregarRango(UsuarioDesde, UsuarioHasta, l, QStringLiteral("Usuarios: "));
  if (Opciones & kCmpRangoDocumento) AgregarRango(DocumentoDesde, DocumentoHasta, l, QStringLiteral("Documentos: "));
  Condiciones = l;
  // The text is kept in Condiciones even when the layout has no place to show it.
  if (condiciones_ && campoCondiciones_) {
    campoCondiciones_->lines = l;
    // Allows 16 units per line and rebuilds the band from the memo and the saved margin, not from
    // its current height, so repeated runs do not make it grow. Three lines with the memo at 10
    // and a margin of 4 give 48 for the memo and 63 for the band.
    campoCondiciones_->height = 16 * l.size();
    condiciones_->height = campoCondiciones_->top + campoCondiciones_->height + margenCondiciones_ + 1;
  }
}
