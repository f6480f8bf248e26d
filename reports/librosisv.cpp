/*
 * Fills one of the two fiscal books through event handlers hooked on a report layout. Enlazar
 * finds the controls and installs the handlers, AplicarFiltro stores the ranges and an option bit
 * for each range given, and rendering then fires the handlers. The report handler resets the
 * totals and moves to the first matching row. The master band handler skips rows that fail
 * CumpleFiltros and adds the accepted one to the totals, which the total controls read through
 * their tags. The order of the total labels and that of the summed fields must stay the same,
 * since both are used by position.
 */
#include "reports/librosisv.h"

#include <QCoreApplication>

#include "core/base/centavos.h"
#include "core/base/mensajes.h"
#include "core/base/textos.h"
#include "core/base/tipos.h"
#include "platform/report/datasource.h"
#include "platform/report/format.h"
#include "reports/auxiliares.h"

namespace {

// The position in this list becomes the control's tag and its slot in Totales, so each label must
// sit where CamposTotales has the field that feeds it. Adding or moving an entry here means doing
// the same there.
QStringList EtiquetasTotales(int tipo) {
  if (tipo == 1)
    return {"TotalVentasConISV", "TotalBaseImpContribuyentes", "TotalImpContribuyentes", "TotalBaseImpNoContribuyentes",
            "TotalImpNoContribuyentes"};
  return {"TotalComprasConISV", "TotalSinDerechoCredito", "TotalBaseImpNacionales", "TotalImpNacionales",
          "TotalBaseImpExtranjeros", "TotalImpExtranjeros"};
}

}  // namespace

TLibrosISV::TLibrosISV(int tipo) : tipo_(tipo) {}

int TLibrosISV::IdCatalogo(int tipo) { return tipo == 1 ? 4525 : tipo == 2 ? 4530 : 0; }

// The keys "IDMaster" and "Fechas" are the ones AplicarFiltro asks for, so they change together.
// Another kind gets an empty description.
TDescripcionFiltro TLibrosISV::Descripcion(int tipo) {
  TDescripcionFiltro d;
  if (tipo != 1 && tipo != 2) return d;
  d.Rango(QStringLiteral("IDMaster"), tipo == 1 ? QStringLiteral("Cliente") : QStringLiteral("Proveedor"),
          tipo == 1 ? QStringLiteral("TBCLIENT") : QStringLiteral("TBPROVEE"));
  d.Mes(QStringLiteral("Fechas"));
  d.ModoTexto(QStringLiteral("Imprimir en Modo MS-DOS (solo texto)"));
  return d;
}

QStringList TLibrosISV::CamposTotales() const {
  if (tipo_ == 1)
    return {"Total con impuesto", "Base imp. contribuyente", "Impuesto contribuyente", "Base imp. no contrib.",
            "Impuesto no contrib."};
  return {"Total con impuesto", "Sin derecho a credito", "Base imp. p. nacional", "Impuesto p. nacional",
          "Base imp. p. importación", "Impuesto p. importación"};
}

bool TLibrosISV::Enlazar(rpt::Report &reporte) {
  if (tipo_ != 1 && tipo_ != 2) return false;
  reporte_ = &reporte;
  reporte.beforePrint = [this](rpt::Report &r, bool &p) { AntesDeImprimirReporte(r, p); };
  condiciones_ = reporte.findBand(QStringLiteral("Condiciones"));
  campoCondiciones_ = reporte.findAs<rpt::Memo>(QStringLiteral("CampoCondiciones"));
  // The gap below the conditions text as the layout was designed, measured before any run changes
  // the heights.
  margenCondiciones_ = condiciones_ && campoCondiciones_
                           ? condiciones_->height - (campoCondiciones_->top + campoCondiciones_->height)
                           : 0;
  libros_ = reporte.findAs<rpt::DataSet>(QStringLiteral("TRLIBROS_Tabla"));
  if (!libros_) return true;
  libros_->indexName = QStringLiteral("Fecha_");
  // Ordering by date is what lets the run start with a locate on the first day.
  if (libros_->source()) libros_->source()->setOrder({QStringLiteral("Fecha")});
  if (rpt::Band *maestro = reporte.findBand(QStringLiteral("Maestro"))) {
    maestro->tag = 0;
    maestro->afterPrint = nullptr;
    maestro->beforePrint = [this](rpt::Band &b, bool &p) { AntesDeImprimirMaestro(b, p); };
  }
  const QStringList etiquetas = EtiquetasTotales(tipo_);
  Totales = QList<double>(etiquetas.size(), 0.0);
  for (int i = 0; i < etiquetas.size(); ++i) {
    auto *c = reporte.findAs<rpt::TextControl>(etiquetas[i]);
    if (!c) continue;  // a total the layout does not show is not filled
    // The handler finds its slot again from the tag: tag 103 reads Totales[2]. It reads at print
    // time, so it shows what has been summed up to then.
    c->tag = 101 + i;
    c->onPrint = [this](rpt::Control &control, QString &texto) {
      const double v = Totales.value(control.tag - 101);
      if (auto *e = dynamic_cast<rpt::Expr *>(&control))
        texto = rpt::FormatNumber(e->mask, v);
      else
        texto = rpt::FormatGeneral(v);
    };
  }
  return true;
}

// The option word is rebuilt from zero, so a range left over from an earlier run stays in its
// fields but is ignored because its bit is off.
void TLibrosISV::AplicarFiltro(const TFiltroReporte &f) {
  unsigned op = 0;
  if (f.Fechas(QStringLiteral("Fechas"), &FechaInicial, &FechaFinal)) op |= kLibroRangoFecha;
  if (tipo_ == 1 && f.Rango(QStringLiteral("IDMaster"), &ClienteDesde, &ClienteHasta)) op |= kLibroRangoCliente;
  if (tipo_ == 2 && f.Rango(QStringLiteral("IDMaster"), &ProveedorDesde, &ProveedorHasta)) op |= kLibroRangoProveedor;
  AsignarOpciones(op);
}

bool TLibrosISV::CumpleFiltros() {
  // Runs for every row examined, which keeps the application responding in a long scan; other
  // event handlers can therefore run between two rows.
  QCoreApplication::processEvents();
  rpt::DataSource *s = libros_->source();
  const int sub = ValorSubSistema(s->value(QStringLiteral("Sub sistema")).toString());
  // Each book takes two subsystems: VTA and CXC for sales, CMP and CXP for purchases. Rows of
  // other subsystems are skipped.
  const bool propio = tipo_ == 1 ? (sub == VTA || sub == CXC) : (sub == CMP || sub == CXP);
  if (!propio) return false;
  if (Opciones & kLibroRangoFecha) {
    const QDate fecha = s->value(QStringLiteral("Fecha")).toDate();
    // Both end days belong to the range.
    if (fecha < FechaInicial || fecha > FechaFinal) return false;
  }
  const QString id = s->value(QStringLiteral("Id")).toString();
  // Codes compare as text, both ends included: "10" sorts before "2", so a range from "2" to "9"
  // leaves it out.
  if ((Opciones & kLibroRangoCliente) && (id < ClienteDesde || id > ClienteHasta)) return false;
  if ((Opciones & kLibroRangoProveedor) && (id < ProveedorDesde || id > ProveedorHasta)) return false;
  return true;
}

void TLibrosISV::AntesDeImprimirReporte(rpt::Report &reporte, bool &imprimir) {
  QString titulo = TituloReporte(IdCatalogo(tipo_));
  if (Opciones & kLibroRangoFecha)
    titulo += QLatin1Char(' ') + TextoMensajeFmt(388, {FechaInicial.toString(kCorta), FechaFinal.toString(kCorta)});
  reporte.setTitle(titulo);
  // Both lists start again at zero, since the same object can be rendered more than once.
  Totales = QList<double>(EtiquetasTotales(tipo_).size(), 0.0);
  centavos_ = QList<long long>(Totales.size(), 0);
  rpt::DataSource *s = libros_ ? libros_->source() : nullptr;
  if (!s) {
    imprimir = false;
    return;
  }
  s->refresh();
  s->first();
  if (Opciones & kLibroRangoFecha) {
    // With no row on the first day itself, the scan starts from the nearest one, and CumpleFiltros
    // drops it if it lies outside the range.
    if (!s->locate({FechaInicial})) s->locateNearest({FechaInicial});
  }
  while (!s->eof() && !CumpleFiltros()) s->next();
  imprimir = !s->eof();
  // A run with nothing to print says so under its own conditions, not the last run's.
  MostrarCondiciones();
}

void TLibrosISV::AntesDeImprimirMaestro(rpt::Band &, bool &imprimir) {
  rpt::DataSource *s = libros_->source();
  while (!s->eof() && !CumpleFiltros()) s->next();
  imprimir = !s->eof();
  if (!imprimir) return;
  // Summed in whole cents, as the rows print: a day that nets to nothing prints 0.00, never a
  // crumb of binary arithmetic ("-0.00").
  const QStringList campos = CamposTotales();
  // Keeps the indexed sums below within bounds if the list does not have one slot per field.
  if (centavos_.size() != campos.size()) centavos_ = QList<long long>(campos.size(), 0);
  for (int i = 0; i < campos.size(); ++i) {
    centavos_[i] += EnCentavos(CifraDeFila(s->value(campos[i]).toDouble()));
    Totales[i] = DesdeCentavos(centavos_[i]);
  }
}

void TLibrosISV::MostrarCondiciones() {
  QStringList l;
  if (Opciones & kLibroRangoFecha)
    AgregarRango(FechaInicial.toString(kCorta), FechaFinal.toString(kCorta), l, QStringLiteral("Fechas: "));
  if (Opciones & kLibroRangoCliente) AgregarRango(ClienteDesde, ClienteHasta, l, QStringLiteral("Clientes: "));
  if (Opciones & kLibroRangoProveedor) AgregarRango(ProveedorDesde, ProveedorHasta, l, QStringLiteral("Proveedores: "));
  Condiciones = l;
  if (condiciones_ && campoCondiciones_) {
    campoCondiciones_->lines = l;
    // Sixteen units per line. With a memo at top 4, a gap of 20 and three lines, the memo becomes
    // 48 high and the band 4 + 48 + 20 + 1 = 73.
    campoCondiciones_->height = 16 * l.size();
    condiciones_->height = campoCondiciones_->top + campoCondiciones_->height + margenCondiciones_ + 1;
  }
}
