/*
 * Binds a loaded layout to one master table and prints its records, with the kind number picking
 * table, words and options from a single table of constants. Enlazar finds the data sets and bands
 * and hangs the handlers on them; AsignarOpciones then turns the option bits into row order and
 * enabled bands, so it has to run after Enlazar to have an effect on the layout. When printing
 * starts, AntesDeImprimirReporte narrows the source and moves it to the first row that passes, and
 * AntesDeImprimirMaestro decides row by row between line and card and keeps the count the total
 * shows.
 */
#include "reports/replistados.h"

#include <QCoreApplication>

#include "core/base/textos.h"
#include "platform/report/datasource.h"

namespace {

struct TClaseListado {
  int catalogo;
  const char *tabla, *palabra, *condicion;
};
// Kind 1 to 5; the word names the boxes, the condition label the range on the page.
const TClaseListado kClasesListado[6] = {{0, "", "", ""},
                           {4096, "TBCLIENT", "Cliente", "Cliente (s): "},
                           {4160, "TBPROVEE", "Proveedor", "Proveedor (es): "},
                           {4355, "TBVENDED", "Vendedor", "Vendedor (es): "},
                           {4350, "TBCATEGO", "Categoría de Productos", "Categoría (s): "},
                           {4155, "TBCATCLI", "Categoría de Cliente", "Categoría Cliente (s): "}};

// Guards the index into kClasesListado. Entry 0 is a blank that keeps kind and position equal, so
// kind 4 reads entry 4 without any subtraction.
bool TipoListadoValido(int tipo) { return tipo >= 1 && tipo <= 5; }

}  // namespace

TRepListados::TRepListados(int tipo) : tipo_(tipo) {}

int TRepListados::IdCatalogo(int tipo) { return TipoListadoValido(tipo) ? kClasesListado[tipo].catalogo : 0; }
QString TRepListados::TablaMaestra(int tipo) {
  return TipoListadoValido(tipo) ? QString::fromUtf8(kClasesListado[tipo].tabla) : QString();
}

// The box names given here are the keys AplicarFiltro reads back, so a name changed here must
// change there too. A kind outside 1 to 5 gets a description without boxes.
TDescripcionFiltro TRepListados::Descripcion(int tipo) {
  TDescripcionFiltro d;
  if (!TipoListadoValido(tipo)) return d;
  const QString palabra = QString::fromUtf8(kClasesListado[tipo].palabra);
  d.Orden(QStringLiteral("rgOrdenarPor"), QStringLiteral("Ordenar"),
          {QStringLiteral("Ordenar por 'Código' de %1").arg(palabra), QStringLiteral("Ordenar por 'Nombre' del %1").arg(palabra)});
  d.Rango(QStringLiteral("IDMaster"), palabra, TablaMaestra(tipo));
  if (tipo == 1) d.Rango(QStringLiteral("IDCatCli"), QStringLiteral("Categoría de Cliente"), QStringLiteral("TBCATCLI"));
  d.ModoTexto(QStringLiteral("Imprimir en Modo MS-DOS (solo texto)"));
  if (tipo == 1) {
    TCajaFiltro &agrupar = d.Marca(QStringLiteral("chAgruparPor"), QStringLiteral("Agrupar por Categoría de Clientes"));
    // Cards and grouping exclude each other: AsignarOpciones drops the grouping when cards are
    // asked for, and the window's boxes follow the same rule.
    agrupar.Requiere = {QStringLiteral("!chMostrarFicha")};
    agrupar.SeQuita = true;
    TCajaFiltro &pagina = d.Marca(QStringLiteral("chInicializarPorGrupo"), QStringLiteral("Comenzar una página por cada Categoría"));
    pagina.Requiere = {QStringLiteral("chAgruparPor"), QStringLiteral("!chMostrarFicha")};
    pagina.SeQuita = true;
  }
  d.Marca(QStringLiteral("chMostrarFicha"), QStringLiteral("Mostrar ficha de %1").arg(palabra));
  return d;
}

bool TRepListados::Enlazar(rpt::Report &reporte) {
  if (!TipoListadoValido(tipo_)) return false;
  reporte_ = &reporte;
  // The other methods use principal_ without testing it, so a layout that lacks this data set is
  // refused here.
  principal_ = reporte.findAs<rpt::DataSet>(TablaMaestra(tipo_) + QStringLiteral("_Tabla"));
  if (!principal_) return false;
  categorias_ = tipo_ == 1 ? reporte.findAs<rpt::DataSet>(QStringLiteral("TBCATCLI_Tabla")) : nullptr;
  reporte.beforePrint = [this](rpt::Report &r, bool &p) { AntesDeImprimirReporte(r, p); };
  condiciones_ = reporte.findBand(QStringLiteral("Condiciones"));
  campoCondiciones_ = reporte.findAs<rpt::Memo>(QStringLiteral("CampoCondiciones"));
  // The space below the text is measured once, before any run resizes the band. With a band of 40
  // and a text at 4 with height 16 the margin is 20, which MostrarCondiciones adds back under
  // however many lines it writes.
  margenCondiciones_ = condiciones_ && campoCondiciones_
                           ? condiciones_->height - (campoCondiciones_->top + campoCondiciones_->height)
                           : 0;
  auto banda = [&reporte](const char *n) {
    rpt::Band *b = reporte.findBand(QString::fromLatin1(n));
    if (b) b->tag = 0;
    return b;
  };
  maestro_ = banda("Maestro");
  encabezado_ = banda("EncabezadoColumnas");
  ficha_ = banda("Ficha");
  grupo_ = tipo_ == 1 ? banda("Grupo") : nullptr;
  if (maestro_) {
    maestro_->afterPrint = nullptr;
    maestro_->beforePrint = [this](rpt::Band &b, bool &p) { AntesDeImprimirMaestro(b, p); };
  }
  // Whether the card belongs to the current row is settled earlier, when AntesDeImprimirMaestro
  // enables or disables this band; here only the option counts.
  if (ficha_) ficha_->beforePrint = [this](rpt::Band &, bool &p) { p = (Opciones & kListadoFicha) != 0; };
  if (grupo_) grupo_->beforePrint = [this](rpt::Band &b, bool &p) { AntesDeImprimirGrupo(b, p); };
  if (auto *total = reporte.findAs<rpt::TextControl>(QStringLiteral("TotalRegistros")))
    total->onPrint = [this](rpt::Control &, QString &texto) {
      texto = QStringLiteral("Total de registros: %1").arg(Registros);
    };
  return true;
}

// Before Enlazar this only stores the bits, as there is no layout to change. The row order and the
// group expression are set together because the group header breaks on each change of value: rows
// out of category order would repeat headings.
void TRepListados::AsignarOpciones(unsigned opciones) {
  Opciones = opciones;
  if (!reporte_) return;
  QString indice;
  QStringList orden;  // the fields the index leads with
  // Code order wins when both bits are set, and is also what remains when neither is: index and
  // field list then stay empty.
  if (!(Opciones & kListadoPorCodigo) && (Opciones & kListadoPorNombre)) {
    indice = QStringLiteral("Nombre_");
    orden = {QStringLiteral("Nombre")};
  }
  const bool agrupar = tipo_ == 1 && (Opciones & kListadoAgrupar) && !(Opciones & kListadoFicha);
  if (grupo_) {
    grupo_->enabled = agrupar;
    if (agrupar) {
      // The engine's expressions have no UPPER: category codes are kept as typed in their table.
      grupo_->expression = QStringLiteral("TBCLIENT_Tabla.Categoría");
      grupo_->forceNewPage = (Opciones & kListadoPaginaPorGrupo) != 0;
    }
  }
  // Grouping overrides the order by name chosen above, and within a category the customers run by
  // Id.
  if (agrupar) {
    indice = QStringLiteral("Categoría_Id_");
    orden = {QStringLiteral("Categoría"), QStringLiteral("Id")};
  }
  if (ficha_) ficha_->enabled = (Opciones & kListadoFicha) != 0;
  if (encabezado_) encabezado_->enabled = !(Opciones & kListadoFicha);
  principal_->indexName = indice;
  if (principal_->source()) principal_->source()->setOrder(orden);
}

void TRepListados::AplicarFiltro(const TFiltroReporte &f) {
  // Choice 1 of the box is the order by name; any other value falls back to the order by code.
  unsigned op = f.Eleccion(QStringLiteral("rgOrdenarPor")) == 1 ? kListadoPorNombre : kListadoPorCodigo;
  if (f.Rango(QStringLiteral("IDMaster"), &CodigoDesde, &CodigoHasta)) op |= kListadoRangoCodigo;
  if (tipo_ == 1) {
    if (f.Rango(QStringLiteral("IDCatCli"), &CatClienteDesde, &CatClienteHasta)) op |= kListadoRangoCategoria;
    if (f.Marca(QStringLiteral("chAgruparPor"))) {
      op |= kListadoAgrupar;
      if (f.Marca(QStringLiteral("chInicializarPorGrupo"))) op |= kListadoPaginaPorGrupo;
    }
  }
  if (f.Marca(QStringLiteral("chMostrarFicha"))) op |= kListadoFicha;
  AsignarOpciones(op);
}

// Bounds are compared as text and both ends are included, so "10" comes before "9". The category
// is tested only when the table has that field, as fCategoria_ stays negative otherwise.
bool TRepListados::CumpleFiltros() {
  rpt::DataSource *m = principal_->source();
  if ((Opciones & kListadoRangoCodigo)) {
    const QString c = m->value(fCodigo_).toString();
    if (c < CodigoDesde || c > CodigoHasta) return false;
  }
  if ((Opciones & kListadoRangoCategoria) && fCategoria_ >= 0) {
    const QString c = m->value(fCategoria_).toString();
    if (c < CatClienteDesde || c > CatClienteHasta) return false;
  }
  return true;
}

// Runs once per print, before any band. It leaves the source on the first row that passes, so the
// handlers that follow start from a row worth printing.
void TRepListados::AntesDeImprimirReporte(rpt::Report &reporte, bool &imprimir) {
  Registros = 0;
  reporte.setTitle(TituloReporte(IdCatalogo(tipo_)));
  rpt::DataSource *m = principal_->source();
  if (!m) {
    imprimir = false;
    return;
  }
  // The code is taken to be the first field of the master table, whatever its name; the conditions
  // below get that name from the field list.
  fCodigo_ = 0;
  fCategoria_ = tipo_ == 1 ? m->fieldIndex(QStringLiteral("Categoría")) : -1;
  m->refresh();
  // The ranges narrow the rows the source walks; the check of each row stays as a guard.
  using Op = rpt::Condition::Op;
  const QStringList campos = m->fieldNames();
  rpt::Conditions c;
  if (Opciones & kListadoRangoCodigo)
    c << rpt::Condition{campos.value(fCodigo_), Op::GreaterOrEqual, CodigoDesde}
      << rpt::Condition{campos.value(fCodigo_), Op::LessOrEqual, CodigoHasta};
  if ((Opciones & kListadoRangoCategoria) && fCategoria_ >= 0)
    c << rpt::Condition{campos.value(fCategoria_), Op::GreaterOrEqual, CatClienteDesde}
      << rpt::Condition{campos.value(fCategoria_), Op::LessOrEqual, CatClienteHasta};
  // Handed over even when empty, so that a run without ranges does not keep the ranges of the run
  // before.
  m->setConditions(c);
  m->first();
  while (!m->eof() && !CumpleFiltros()) m->next();
  imprimir = !m->eof();
  // A run with nothing to print says so under its own conditions, not the last run's.
  MostrarCondiciones();
}

// Called for each row the engine reaches. A row that passes is counted once, whether it prints as
// a line here or as a card through ficha_; a row that fails also turns the card off, or the card
// would print for it.
void TRepListados::AntesDeImprimirMaestro(rpt::Band &, bool &imprimir) {
  rpt::DataSource *m = principal_->source();
  const bool cumple = !m->eof() && CumpleFiltros();
  if (cumple) ++Registros;
  imprimir = cumple && !(Opciones & kListadoFicha);
  if (ficha_) ficha_->enabled = cumple && (Opciones & kListadoFicha);
  QCoreApplication::processEvents();
}

void TRepListados::AntesDeImprimirGrupo(rpt::Band &, bool &imprimir) {
  rpt::DataSource *m = principal_->source();
  imprimir = !m->eof();
  if (!imprimir || !categorias_ || !categorias_->source()) return;
  rpt::DataSource *cat = categorias_->source();
  // The header names the category; a code with no row of its own shows the last one's.
  if (!cat->locate({m->value(fCategoria_)})) cat->last();
}

void TRepListados::MostrarCondiciones() {
  QStringList l;
  if (Opciones & kListadoRangoCodigo)
    AgregarRango(CodigoDesde, CodigoHasta, l, QString::fromUtf8(kClasesListado[tipo_].condicion));
  if (tipo_ == 1 && (Opciones & kListadoRangoCategoria))
    AgregarRango(CatClienteDesde, CatClienteHasta, l, QStringLiteral("Categoría (s): "));
  Condiciones = l;
  if (condiciones_ && campoCondiciones_) {
    campoCondiciones_->lines = l;
    // Sixteen units for each line, so no conditions give the text a height of zero and the band
    // shrinks to its top, margin and one unit.
    campoCondiciones_->height = 16 * l.size();
    condiciones_->height = campoCondiciones_->top + campoCondiciones_->height + margenCondiciones_ + 1;
  }
}
