/*
 * Prints account statements, open-balance lists and aging reports for customers or suppliers by
 * hooking into the bands and labels of a report layout. Preparar binds the handlers and must
 * succeed before printing; options set earlier are only stored, and the layout changes when
 * AsignarOpciones runs with a report bound. While printing, the band handlers move through
 * accounts and movements, CumpleFiltros decides what counts, and AcumularMontos adds it to
 * totales_, which the label handlers read through numeric tags. Descripcion builds the filter
 * form, and AplicarFiltro turns its answers into the ranges, bits and types that those steps test.
 */
#include "accounts/mantmult.h"

#include <QVariant>
#include <cmath>

#include "core/base/configuracion.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/textos.h"
#include "core/base/tipos.h"
#include "platform/data/data.h"
#include "platform/report/datasource.h"
#include "platform/report/format.h"

namespace {

// A negative position stands for a field this kind of account lacks, such as the supplier's
// category, and reads as empty text.
QString Texto(rpt::DataSource *s, int campo) { return campo < 0 ? QString() : s->value(campo).toString(); }
double Numero(rpt::DataSource *s, int campo) { return s->value(campo).toDouble(); }
QDateTime Fecha(rpt::DataSource *s, int campo) {
  const QVariant v = s->value(campo);
  // A value without a time is placed at midnight so it can be compared with FechaTrabajo and
  // measured in seconds; one that is no date gives an invalid QDateTime.
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
  const QDate d = v.toDate();
  return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}
// Binary comparison of the range texts, both bounds inclusive.
bool EnRango(const QString &valor, const QString &desde, const QString &hasta) {
  // Codes compare as text, not as numbers: with bounds 2 and 20 the code 3 is outside, because 3
  // sorts after 20.
  return QString::compare(desde, valor, Qt::CaseSensitive) <= 0 && QString::compare(valor, hasta, Qt::CaseSensitive) <= 0;
}

}  // namespace

TMantMult::TMantMult(int tipo) : tipo_(tipo) {
  // A payment is a debit for suppliers but not for customers, whose debits include credit invoices
  // and returned cheques.
  if (EsCliente())
    TiposDebito = BitTransaccion(NDB) | BitTransaccion(CHD) | BitTransaccion(FCR);
  else
    TiposDebito = BitTransaccion(NDB) | BitTransaccion(PAG);
  switch (tipo) {
    case 1: TiposMostrados = BitTransaccion(NDB) | BitTransaccion(NCR) | BitTransaccion(PAG) | BitTransaccion(CHD) | BitTransaccion(FCR); break;
    case 2: TiposMostrados = BitTransaccion(NDB) | BitTransaccion(NCR) | BitTransaccion(PAG) | BitTransaccion(CHD) | BitTransaccion(FCM); break;
    case 3: case 7: TiposMostrados = BitTransaccion(NDB) | BitTransaccion(CHD) | BitTransaccion(FCR); break;
    case 4: case 8: TiposMostrados = BitTransaccion(NCR) | BitTransaccion(CHD) | BitTransaccion(FCM); break;
    case 5: TiposMostrados = BitTransaccion(NCR) | BitTransaccion(PAG); break;
    case 6: TiposMostrados = BitTransaccion(NDB) | BitTransaccion(PAG); break;
    default: break;
  }
  if (EsVencimiento()) FechaTrabajo = FechaDeTrabajo();
}

TMantMult::~TMantMult() = default;

void TMantMult::EnlazarEtiquetas(const QStringList &nombres, int base, bool titulo) {
  int tag = base;
  for (const QString &n : nombres) {
    rpt::Control *c = reporte_->findControl(n);
    // The number advances even when the layout lacks the control, so the others keep their
    // meaning: with base 101 and no Creditos, Saldo still gets 103.
    const int esta = tag++;
    if (!c) continue;
    c->tag = esta;
    auto *t = dynamic_cast<rpt::TextControl *>(c);
    if (t && (c->type() == rpt::ControlType::Label || c->type() == rpt::ControlType::Expr)) {
      if (titulo)
        t->onPrint = [this](rpt::Control &x, QString &s) { ImprimirTituloCorte(x, s); };
      else
        t->onPrint = [this](rpt::Control &x, QString &s) { ImprimirMonto(x, s); };
    }
  }
}

bool TMantMult::Preparar(rpt::Report *reporte) {
  if (!reporte) return false;
  reporte_ = reporte;
  // The handlers bound here and below capture this object, so it has to outlive the printing of
  // the report.
  reporte->beforePrint = [this](rpt::Report &r, bool &p) { AntesDeImprimirReporte(r, p); };

  condiciones_ = reporte->findBand(QStringLiteral("Condiciones"));
  campoCondiciones_ = reporte->findAs<rpt::Memo>(QStringLiteral("CampoCondiciones"));
  // The gap under the condition text is measured before a run resizes it, because ArmarCondiciones
  // rebuilds the band height from it.
  margenCondiciones_ = condiciones_ && campoCondiciones_
                           ? condiciones_->height - (campoCondiciones_->top + campoCondiciones_->height)
                           : 0;

  const QStringList dc = {"Debitos", "Creditos", "Saldo"};
  auto con = [](const QString &pre, const QStringList &l, const QString &suf = QString()) {
    QStringList r;
    for (const QString &x : l) r << pre + x + suf;
    return r;
  };
  // The hundreds of a tag give the level and the rest the figure: 1 is the movement's first
  // amount, 101 the account's, 201 the category's and 301 the final one. ResumenTotal and Total
  // share 101 because both read the account totals. ValorMonto decodes these numbers.
  switch (tipo_) {
    case 1: case 2:
      EnlazarEtiquetas(dc, 1);
      EnlazarEtiquetas(con("ResumenTotal", dc), 101);
      EnlazarEtiquetas(con("Total", dc), 101);
      EnlazarEtiquetas(con("Total", dc, "PorCat"), 201);
      EnlazarEtiquetas(con("TotalFinal", dc), 301);
      break;
    case 3: case 4:
      EnlazarEtiquetas({"Saldo"}, 1);
      EnlazarEtiquetas({"ResumenTotalSaldo"}, 101);
      EnlazarEtiquetas({"TotalSaldo"}, 101);
      EnlazarEtiquetas({"TotalSaldoPorCat"}, 201);
      EnlazarEtiquetas({"TotalFinalSaldo"}, 301);
      break;
    case 5:
      EnlazarEtiquetas({"Creditos"}, 1);
      EnlazarEtiquetas({"ResumenTotalCreditos"}, 101);
      EnlazarEtiquetas({"TotalCreditos"}, 101);
      EnlazarEtiquetas({"TotalCreditosPorCat"}, 201);
      EnlazarEtiquetas({"TotalFinalCreditos"}, 301);
      break;
    case 6:
      EnlazarEtiquetas({"Debitos"}, 1);
      EnlazarEtiquetas({"ResumenTotalDebitos"}, 101);
      EnlazarEtiquetas({"TotalDebitos"}, 101);
      EnlazarEtiquetas({"TotalFinalDebitos"}, 201);
      break;
    case 7: case 8: {
      const QStringList c = {"Corte1", "Corte2", "Corte3", "Corte4"};
      // DiasVencidos takes tag 0, which ImprimirMonto treats as the day count; the four bands
      // follow as 1 to 4 and their sum as 5.
      EnlazarEtiquetas(QStringList{"DiasVencidos"} + c + QStringList{"Cortes"}, 0);
      EnlazarEtiquetas(con("ResumenTotal", c) + QStringList{"ResumenTotalCortes"}, 101);
      EnlazarEtiquetas(con("Total", c) + QStringList{"TotalCortes"}, 101);
      EnlazarEtiquetas(con("Total", c, "PorCat") + QStringList{"TotalCortesPorCat"}, 201);
      EnlazarEtiquetas(con("TotalFinal", c) + QStringList{"TotalFinalCortes"}, 301);
      EnlazarEtiquetas({"PrimerCorte", "SegundoCorte", "TercerCorte", "CuartoCorte"}, 1, true);
      break;
    }
    default: break;
  }

  auto banda = [&](const char *n) {
    rpt::Band *b = reporte->findBand(QString::fromUtf8(n));
    if (b) b->tag = 0;
    return b;
  };
  maestro_ = banda("Maestro");
  resumen_ = banda("Resumen");
  tituloDetalle_ = banda("TituloDetalle");
  detalle_ = banda("Detalle");
  totalDetalle_ = banda("TotalDetalle");
  grupo_ = banda("GrupoCat");
  pieGrupo_ = banda("PieGrupoCat");
  if (maestro_) {
    maestro_->afterPrint = nullptr;
    maestro_->beforePrint = [this](rpt::Band &b, bool &p) { AntesDeImprimirMaestro(b, p); };
  }
  if (resumen_) {
    resumen_->afterPrint = nullptr;
    resumen_->beforePrint = [this](rpt::Band &b, bool &p) { AntesDeImprimirResumen(b, p); };
  }
  if (grupo_) grupo_->beforePrint = [this](rpt::Band &b, bool &p) { SiguienteRegistro(b, p); };
  if (pieGrupo_) pieGrupo_->beforePrint = [this](rpt::Band &b, bool &p) { HayDatos(b, p); };
  if (tituloDetalle_) tituloDetalle_->afterPrint = nullptr;
  if (totalDetalle_) totalDetalle_->afterPrint = nullptr;
  if (detalle_) {
    detalle_->afterPrint = nullptr;
    detalle_->needData = nullptr;
    detalle_->beforePrint = [this](rpt::Band &b, bool &p) { AntesDeImprimirDetalle(b, p); };
  }

  dsMaestro_ = reporte->findDataSet(EsCliente() ? QStringLiteral("TBCLIENT_Tabla") : QStringLiteral("TBPROVEE_Tabla"));
  dsCuentas_ = reporte->findDataSet(EsCliente() ? QStringLiteral("TRCXC_Tabla") : QStringLiteral("TRCXP_Tabla"));
  // The handlers are already bound here and read both data sets, so a report for which this
  // returns false must not be printed.
  if (!dsMaestro_ || !dsCuentas_) return false;
  if (EsCliente()) {
    // Fields are read by position, so these numbers must follow the column order of the data sets.
    // A -1 marks a field the supplier layout does not use; the user field is looked up by name
    // later.
    fCodigo_ = 0; fCategoria_ = 9; fVendedor_ = 30; fTipo_ = 1; fEmision_ = 11; fVence_ = 12; fMonto_ = 19; fSaldo_ = 20;
  } else {
    fCodigo_ = 0; fCategoria_ = -1; fVendedor_ = -1; fTipo_ = 1; fEmision_ = 6; fVence_ = 7; fMonto_ = 14; fSaldo_ = 15;
  }
  // The positions are checked once the data sets are open (see AntesDeImprimirReporte); a layout
  // whose sources are already there is checked now.
  auto revisar = [this](rpt::DataSet *ds, int necesarios) {
    if (ds->source() && ds->source()->fieldNames().size() < necesarios)
      throw ETarsel(QStringLiteral("El conjunto de datos %1 no tiene los campos del reporte").arg(ds->name), 1057);
  };
  revisar(dsMaestro_, fCategoria_ + 1);
  revisar(dsCuentas_, std::max({fVendedor_, fSaldo_}) + 1);
  return true;
}

void TMantMult::AsignarOpciones(unsigned opciones) {
  Opciones = opciones & 0xFFFF;
  if (!reporte_) return;
  QString indice;
  bool cambiar = false;
  QStringList orden;  // the fields the index leads with
  if (Opciones & kOrdenCodigo) { indice.clear(); cambiar = true; }
  else if (Opciones & kOrdenNombre) { indice = QStringLiteral("Nombre_"); orden = {QStringLiteral("Nombre")}; cambiar = true; }
  if (maestro_) maestro_->forceNewPage = (Opciones & kPaginaPorCuenta) != 0;
  for (rpt::Band *b : {tituloDetalle_, detalle_, totalDetalle_})
    if (b) b->enabled = (Opciones & kDetallado) != 0;
  if (Opciones & kAgruparCategoria) {
    if (grupo_) {
      grupo_->expression = QStringLiteral("TBCLIENT_Tabla.Categoría");
      grupo_->enabled = true;
      grupo_->forceNewPage = (Opciones & kPaginaPorCategoria) != 0;
    }
    if (pieGrupo_) pieGrupo_->enabled = true;
    // Grouping replaces the order chosen above, because a group breaks when its expression
    // changes: accounts of one category have to come one after another, or the category would
    // print several times.
    indice = QStringLiteral("Categoría_Id_");
    orden = {QStringLiteral("Categoría")};
    cambiar = true;
  } else {
    if (grupo_) grupo_->enabled = false;
    if (pieGrupo_) pieGrupo_->enabled = false;
  }
  if (cambiar && dsMaestro_) {
    dsMaestro_->indexName = indice;
    if (dsMaestro_->source()) dsMaestro_->source()->setOrder(orden);
  }
}

void TMantMult::AsignarSubOpciones(unsigned subOpciones) {
  SubOpciones = subOpciones & 0xFFFF;
  // The work date is taken again with the options, so the overdue tests use the date of this call,
  // not that of construction.
  FechaTrabajo = FechaDeTrabajo();
}

void TMantMult::AsignarCortes(int corte1, int corte2, int corte3) {
  if (!EsVencimiento()) return;
  Cortes = {corte1, corte2, corte3};
  // The final totals were split by the old cuts, so they are cleared together with the change.
  totales_[2].Bandas = {0, 0, 0, 0};
  FechaTrabajo = FechaDeTrabajo();
}

int TMantMult::TipoMovimiento() { return ValorTransaccion(Texto(dsCuentas_->source(), fTipo_)); }

bool TMantMult::CumpleFiltros() {
  rpt::DataSource *m = dsCuentas_->source();
  const int t = TipoMovimiento();
  if (t < 0 || !(TiposMostrados & BitTransaccion(t))) return false;
  // The date range applies to the issue date, unless kSoloVencidos is set; then the same range is
  // tested against the due date further down.
  if ((Opciones & kRangoFecha) && !(SubOpciones & kSoloVencidos)) {
    const QDate e = m->value(fEmision_).toDate();
    if (!(FechaDesde <= e && e <= FechaHasta)) return false;
  }
  if ((Opciones & kRangoVendedor) && !EnRango(Texto(m, fVendedor_), VendedorDesde, VendedorHasta)) return false;
  // The stored user is upper-cased but the bounds are not, so they have to arrive in upper case to
  // match.
  if ((Opciones & kRangoUsuario) && !EnRango(Texto(m, fUsuario_).toUpper(), UsuarioDesde, UsuarioHasta)) return false;
  if ((SubOpciones & kSoloAbiertos) && !(Numero(m, fSaldo_) > 0)) return false;
  const QDateTime vence = Fecha(m, fVence_);
  // A due date equal to FechaTrabajo counts as overdue and not as pending, so no movement with a
  // valid date falls in both groups or in neither.
  if ((SubOpciones & kVencidos) && !(vence <= FechaTrabajo)) return false;
  if ((SubOpciones & kPorVencer) && !(vence > FechaTrabajo)) return false;
  if (SubOpciones & kSoloVencidos) {
    if (Opciones & kRangoFecha) {
      const QDate v = vence.date();
      if (!(FechaDesde <= v && v <= FechaHasta)) return false;
    } else if (!(vence <= FechaTrabajo)) {
      return false;
    }
  }
  return true;
}

bool TMantMult::CumpleRangosCuenta() {
  rpt::DataSource *m = dsMaestro_->source();
  if ((Opciones & kRangoCuenta) && !EnRango(Texto(m, fCodigo_), CuentaDesde, CuentaHasta)) return false;
  if ((Opciones & kRangoCategoria) && !EnRango(Texto(m, fCategoria_), CategoriaDesde, CategoriaHasta)) return false;
  return true;
}

// Whether the current account has a movement that passes; the movements are left on it.
bool TMantMult::TieneMovimientoValido() {
  rpt::DataSource *c = dsCuentas_->source();
  for (c->first(); !c->eof(); c->next())
    if (CumpleFiltros()) return true;
  return false;
}

void TMantMult::AntesDeImprimirReporte(rpt::Report &, bool &imprimir) {
  // The three levels are cleared at different times: the final one here, the category in
  // SiguienteRegistro and the account before its movements are added.
  totales_[2] = TTotales();
  rpt::DataSource *m = dsMaestro_->source();
  if (!m || !dsCuentas_->source()) {
    imprimir = false;
    return;
  }
  if (fUsuario_ < 0) fUsuario_ = dsCuentas_->source()->fieldIndex(QStringLiteral("Usuario"));
  // Preparar could check the positions just for sources that were already there, so the count is
  // tested again before a row is read.
  if (m->fieldNames().size() < fCategoria_ + 1 || dsCuentas_->source()->fieldNames().size() < std::max(fVendedor_, fSaldo_) + 1)
    throw ETarsel(QStringLiteral("El reporte no tiene los campos de las cuentas"), 1057);
  m->refresh();
  // The account ranges narrow the accounts the source walks.
  {
    using Op = rpt::Condition::Op;
    const QStringList campos = m->fieldNames();
    rpt::Conditions c;
    if (Opciones & kRangoCuenta)
      c << rpt::Condition{campos.value(fCodigo_), Op::GreaterOrEqual, CuentaDesde}
        << rpt::Condition{campos.value(fCodigo_), Op::LessOrEqual, CuentaHasta};
    if ((Opciones & kRangoCategoria) && fCategoria_ >= 0)
      c << rpt::Condition{campos.value(fCategoria_), Op::GreaterOrEqual, CategoriaDesde}
        << rpt::Condition{campos.value(fCategoria_), Op::LessOrEqual, CategoriaHasta};
    // Passed even when the list is empty, so a run without ranges does not keep those of the
    // previous one.
    m->setConditions(c);
  }
  m->first();
  // The jump to the first code holds only in code order: by name or category, accounts within the
  // range can come before CuentaDesde. If that code does not exist, the nearest one is the start.
  if (!(Opciones & kAgruparCategoria) && (Opciones & kRangoCuenta) && (Opciones & kOrdenCodigo)) {
    if (!m->locate({CuentaDesde})) m->locateNearest({CuentaDesde});
  }
  bool hay = false;
  for (; !m->eof(); m->next()) {
    // The loop stops on the first account with something to print and leaves the source there;
    // finding none cancels the report.
    if (CumpleRangosCuenta() && TieneMovimientoValido()) {
      hay = true;
      break;
    }
  }
  imprimir = hay;
  // A run with nothing to print says so under its own conditions, not the last run's.
  ArmarCondiciones();
}

void TMantMult::SiguienteRegistro(rpt::Band &, bool &imprimir) {
  rpt::DataSource *m = dsMaestro_->source();
  // Runs before a category heading and skips accounts without a passing movement, so a category
  // with nothing to show gets no heading.
  for (; !m->eof(); m->next()) {
    if (TieneMovimientoValido()) {
      imprimir = true;
      totales_[1] = TTotales();
      masDatos_ = true;
      dsCuentas_->source()->first();
      return;
    }
  }
  imprimir = false;
  masDatos_ = false;
}

void TMantMult::HayDatos(rpt::Band &, bool &imprimir) { imprimir = masDatos_; }

void TMantMult::AntesDeImprimirMaestro(rpt::Band &, bool &imprimir) {
  rpt::DataSource *c = dsCuentas_->source();
  c->first();
  if (c->eof()) {
    imprimir = false;
  } else {
    imprimir = CumpleRangosCuenta() && TieneMovimientoValido();
    // Rewound because the test above stops partway through the movements.
    c->first();
  }
  // AntesDeImprimirDetalle sees this flag on the account's first row and clears the account totals
  // there.
  primerMovimiento_ = true;
  if (Opciones & kDetallado) {
    // An account without passing movements turns off its title, rows and totals as well. In
    // summary mode the master band itself stays out and the Resumen band prints in its place.
    for (rpt::Band *b : {tituloDetalle_, detalle_, totalDetalle_})
      if (b) b->enabled = imprimir;
  } else {
    if (resumen_) resumen_->enabled = imprimir;
    imprimir = false;
  }
}

void TMantMult::AntesDeImprimirDetalle(rpt::Band &, bool &imprimir) {
  if (!(Opciones & kDetallado)) {
    imprimir = false;
    return;
  }
  if (primerMovimiento_) {
    LimpiarTotalesCuenta();
    primerMovimiento_ = false;
  }
  // One test decides both whether the row prints and whether it is added, so the totals match the
  // rows shown. Adding before the row prints also lets its labels read the new sums.
  imprimir = CumpleFiltros();
  if (imprimir) AcumularMontos();
}

void TMantMult::AntesDeImprimirResumen(rpt::Band &, bool &imprimir) {
  if (Opciones & kDetallado) {
    imprimir = false;
    return;
  }
  rpt::DataSource *c = dsCuentas_->source();
  // The whole account is added up before the band prints, because its labels read totales_[0] and
  // no detail rows run in this mode to fill it.
  c->first();
  imprimir = !c->eof() && CumpleRangosCuenta();
  if (!imprimir) return;
  LimpiarTotalesCuenta();
  for (c->first(); !c->eof(); c->next())
    if (CumpleFiltros()) AcumularMontos();
}

void TMantMult::LimpiarTotalesCuenta() {
  if (EsVencimiento())
    totales_[0].Bandas = {0, 0, 0, 0};
  else
    totales_[0].Debitos = totales_[0].Creditos = totales_[0].Saldo = 0;
}

int TMantMult::Dias(bool *valido) {
  const QDateTime vence = Fecha(dsCuentas_->source(), fVence_);
  qint64 segundos = 0;
  *valido = true;
  // Days run from the due date to the work date for overdue items and the other way for pending
  // ones, so both count upward. Partial days are dropped: 36 hours are 129600 seconds and give 1.
  if (SubOpciones & kVencidos)
    segundos = vence.secsTo(FechaTrabajo);
  else if (SubOpciones & kPorVencer)
    segundos = FechaTrabajo.secsTo(vence);
  else
    *valido = false;
  return static_cast<int>(segundos / 86400);
}

int TMantMult::Banda(int dias) const {
  // Each cut belongs to the band it closes: with 15, 30 and 45, day 15 is band 0, day 16 is band 1
  // and day 46 is band 3. The cuts must rise, or a band in between is never reached.
  if (dias <= Cortes[0]) return 0;
  if (dias <= Cortes[1]) return 1;
  if (dias <= Cortes[2]) return 2;
  return 3;
}

void TMantMult::AcumularMontos() {
  // A failure while adding is reported through Avisar, when one is set, and does not stop the
  // printing.
  try {
    rpt::DataSource *c = dsCuentas_->source();
    const int t = TipoMovimiento();
    const bool debito = EsDebito(t);
    const double monto = Numero(c, fMonto_), saldo = Numero(c, fSaldo_);
    if (EsVencimiento()) {
      bandasMovimiento_ = {0, 0, 0, 0};
      bool valido = false;
      const int dias = Dias(&valido);
      if (!valido) return;
      const int b = Banda(dias);
      bandasMovimiento_[b] = saldo;
      for (TTotales &n : totales_) n.Bandas[b] += saldo;
      return;
    }
    for (TTotales &n : totales_) {
      // For kinds 1 and 2 a debit of 100 followed by a credit of 40 gives Debitos 100, Creditos 40
      // and Saldo 60. Kinds 3 and 4 add the open balance instead of the movement's amount.
      switch (tipo_) {
        case 1: case 2:
          if (debito) { n.Debitos += monto; n.Saldo += monto; }
          else { n.Creditos += monto; n.Saldo -= monto; }
          break;
        case 3: if (debito) n.Saldo += saldo; break;
        case 4: if (!debito) n.Saldo += saldo; break;
        case 5: if (!debito) n.Creditos += monto; break;
        case 6: if (debito) n.Debitos += monto; break;
        default: break;
      }
    }
  } catch (const std::exception &e) {
    if (Avisar)
      Avisar(ETarsel(QStringLiteral("Ha ocurrido una falla en el Calculo de los Montos. Error : ") +
                     QString::fromUtf8(e.what())));
  }
}

double TMantMult::ValorMonto(int tag) {
  rpt::DataSource *c = dsCuentas_->source();
  // Tag 203 gives 203 / 100 - 1 = 1 and item 3, the category balance.
  const int nivel = tag / 100 - 1;  // -1: the movement
  const int item = tag % 100;
  if (EsVencimiento()) {
    const std::array<double, 4> &b = nivel < 0 ? bandasMovimiento_ : totales_[std::min(nivel, 2)].Bandas;
    if (item >= 1 && item <= 4) return b[item - 1];
    if (item == 5) return b[0] + b[1] + b[2] + b[3];
    return 0;
  }
  // The type is looked up just for movement tags; a total can print after the movements have
  // reached their end, as in the summary band.
  const bool debito = nivel < 0 && EsDebito(TipoMovimiento());
  const TTotales &tot = totales_[std::max(0, std::min(nivel, 2))];
  switch (tipo_) {
    case 1: case 2:
      if (nivel < 0) {
        if (item == 1) return debito ? Numero(c, fMonto_) : 0;
        if (item == 2) return debito ? 0 : Numero(c, fMonto_);
        // The balance column of a row is the running account balance, which works because the
        // movement was added before its labels print: a debit of 100 and then a credit of 40 show
        // 100, then 60.
        if (item == 3) return totales_[0].Saldo;
        return 0;
      }
      return item == 1 ? tot.Debitos : item == 2 ? tot.Creditos : item == 3 ? tot.Saldo : 0;
    case 3: case 4:
      if (nivel < 0) return item == 1 ? Numero(c, fSaldo_) : 0;
      return item == 1 ? tot.Saldo : 0;
    case 5:
      if (nivel < 0) return item == 1 && !debito ? Numero(c, fMonto_) : 0;
      return item == 1 ? tot.Creditos : 0;
    case 6:
      // Providers have no category level: 201 is the final total.
      if (nivel < 0) return item == 1 && debito ? Numero(c, fMonto_) : 0;
      if (item != 1) return 0;
      return nivel == 0 ? totales_[0].Debitos : totales_[2].Debitos;
    default: return 0;
  }
}

void TMantMult::ImprimirMonto(rpt::Control &control, QString &texto) {
  // Tag 0 is a day count in the aging kinds; it is left blank when neither the overdue nor the
  // pending option is set.
  if (EsVencimiento() && control.tag == 0) {
    bool valido = false;
    const int dias = Dias(&valido);
    texto = valido ? QString::number(dias) : QString();
    return;
  }
  const double v = ValorMonto(control.tag);
  if (auto *e = dynamic_cast<rpt::Expr *>(&control))
    texto = rpt::FormatNumber(e->mask, v);
  else
    texto = rpt::FormatGeneral(v);
}

void TMantMult::ImprimirTituloCorte(rpt::Control &control, QString &texto) {
  switch (control.tag) {
    case 1: texto = QStringLiteral("A %1 días").arg(Cortes[0]); break;
    // A band starts one day after the previous cut, matching Banda: with 15, 30 and 45 this
    // heading reads "de 16 a 30 días".
    case 2: texto = QStringLiteral("de %1 a %2 días").arg(Cortes[0] + 1).arg(Cortes[1]); break;
    case 3: texto = QStringLiteral("de %1 a %2 días").arg(Cortes[1] + 1).arg(Cortes[2]); break;
    case 4: texto = QStringLiteral("más de %1 días").arg(Cortes[2]); break;
    default: break;
  }
}

void TMantMult::ArmarCondiciones() {
  QStringList l;
  const QString corta = QStringLiteral("dd/MM/yyyy");
  if (Opciones & kRangoFecha) AgregarRango(FechaDesde.toString(corta), FechaHasta.toString(corta), l, QStringLiteral("Fecha: "));
  if (EsCliente()) {
    if (Opciones & kRangoCuenta) AgregarRango(CuentaDesde, CuentaHasta, l, QStringLiteral("Cliente(s): "));
    if (Opciones & kRangoUsuario) AgregarRango(UsuarioDesde, UsuarioHasta, l, QStringLiteral("Usuario(s): "));
    if (Opciones & kRangoCategoria) AgregarRango(CategoriaDesde, CategoriaHasta, l, QStringLiteral("Categoría(s) de Cliente(s): "));
    if (Opciones & kRangoVendedor) AgregarRango(VendedorDesde, VendedorHasta, l, QStringLiteral("Vendedor(es): "));
  } else if (Opciones & kRangoCuenta) {
    AgregarRango(CuentaDesde, CuentaHasta, l, QStringLiteral("Proveedor(es): "));
  }
  if (SubOpciones & kVencidos) l << QStringLiteral("Análisis de cuentas vencidas...");
  if (SubOpciones & kPorVencer) l << QStringLiteral("Análisis de cuentas por vencer...");
  QStringList nombres;
  for (int t : {NDB, NCR, FMN, PAG, CHD})
    if (TiposMostrados & BitTransaccion(t)) nombres << NombreTransaccion(t);
  if (!nombres.isEmpty()) l << QStringLiteral("Tipo(s) de Transaccion(es): ") + nombres.join(QStringLiteral(", "));
  Condiciones = l;
  if (condiciones_ && campoCondiciones_) {
    campoCondiciones_->lines = l;
    // Three lines give a text height of 48; the band is then rebuilt from the text's position,
    // that height and the margin saved in Preparar, so it can shrink again after a longer list.
    campoCondiciones_->height = 16 * l.size();
    condiciones_->height = campoCondiciones_->top + campoCondiciones_->height + margenCondiciones_ + 1;
  }
}

// ---- the filter ---------------------------------------------------------------------------------

namespace {

// Indexed by the report kind, 1 to 8; slot 0 just keeps the index equal to the kind.
constexpr int kCatalogo[9] = {0, 4105, 4170, 4120, 4190, 4130, 4200, 4143, 4215};

// The type list of each kind, and the types that are always shown.
struct TListaTipos {
  QList<TOpcionCaja> items;
  TConjuntoTransacciones fijos = 0;
};

// Kinds 5 and 6 offer one type and add payments on their own; 7 and 8 offer none, so their types
// are fixed.
TListaTipos ListaTipos(int tipo) {
  switch (tipo) {
    case 1: return {{{"Nota de déditos", NDB}, {"Notas de créditos", NCR}, {"Facturas a crédito", FCR}, {"Pagos", PAG}, {"Cheques devueltos", CHD}}, 0};
    case 2: return {{{"Nota de déditos", NDB}, {"Notas de créditos", NCR}, {"Facuras a Crédito", FCM}, {"Pagos", PAG}, {"Cheques devueltos", CHD}}, 0};
    case 3: return {{{"Nota de déditos", NDB}, {"Facuras a crédito", FCR}, {"Cheques devueltos", CHD}}, 0};
    case 4: return {{{"Notas de Crédito", NCR}, {"Facuras a crédito", FCM}, {"Cheques devueltos", CHD}}, 0};
    case 5: return {{{"Notas de Crédito", NCR}}, BitTransaccion(PAG)};
    case 6: return {{{"Notas de débitos", NDB}}, BitTransaccion(PAG)};
    case 7: return {{}, BitTransaccion(NDB) | BitTransaccion(CHD) | BitTransaccion(FCR)};
    case 8: return {{}, BitTransaccion(NCR) | BitTransaccion(CHD) | BitTransaccion(FCM)};
    default: return {};
  }
}

}  // namespace

int TMantMult::IdCatalogo(int tipo) { return tipo >= 1 && tipo <= 8 ? kCatalogo[tipo] : 0; }

TDescripcionFiltro TMantMult::Descripcion(int tipo) {
  TDescripcionFiltro d;
  if (tipo < 1 || tipo > 8) return d;
  // Odd kinds are for customers and even ones for suppliers. The box names given below are the
  // keys AplicarFiltro reads, so a name changed here must be changed there too.
  const bool cliente = tipo % 2 == 1;
  const QString palabra = cliente ? QStringLiteral("Clientes") : QStringLiteral("Proveedor");
  d.Orden(QStringLiteral("rgOrdenarPor"), QStringLiteral("Ordenar"),
          {QStringLiteral("Ordenar por 'Código' de %1").arg(palabra), QStringLiteral("Ordenar por 'Nombre' del %1").arg(palabra)});
  d.Rango(QStringLiteral("IDMaster"), palabra, cliente ? QStringLiteral("TBCLIENT") : QStringLiteral("TBPROVEE"));
  if (cliente) {
    d.Rango(QStringLiteral("IDCatCli"), QStringLiteral("Categoría de clientes"), QStringLiteral("TBCATCLI"));
    d.Rango(QStringLiteral("IDVen"), QStringLiteral("Vendedor"), QStringLiteral("TBVENDED"));
  }
  TCajaFiltro &usuario = d.Rango(QStringLiteral("IDUsr"), QStringLiteral("Usuario"), QStringLiteral("TBSISSEG"));
  usuario.CampoNombre = 3;
  usuario.ColumnasBusqueda = {3};
  usuario.CodificarUsuario = true;
  d.Marca(QStringLiteral("chDetallado"), QStringLiteral("Detallar transacciones realizadas"), true);
  d.Marca(QStringLiteral("chInicializarPorGrupo"), QStringLiteral("Comenzar una página por ") + palabra).Requiere =
      {QStringLiteral("chDetallado"), QStringLiteral("!chAgruparPorCat")};
  if (cliente) {
    d.Marca(QStringLiteral("chAgruparPorCat"), QStringLiteral("Agrupar por Categoría de Clientes")).SeQuita = true;
    TCajaFiltro &pagina = d.Marca(QStringLiteral("chIniPaginaPorCat"), QStringLiteral("Comenzar una página por Categoría"));
    pagina.Requiere = {QStringLiteral("chAgruparPorCat")};
    pagina.SeQuita = true;
  }
  d.ModoTexto(QStringLiteral("Imprimir solo texto (modo MS-DOS)"));
  // Kinds up to 6 ask for types and dates; the two aging kinds ask for a direction and three cuts,
  // which start at 15, 30 and 45 days.
  if (tipo <= 6) {
    d.Tipos(QStringLiteral("rxTipoTransaccion"), QStringLiteral("Mostrar los siguientes tipos de transacción"),
            ListaTipos(tipo).items).Avanzada = true;
    d.Fechas(QStringLiteral("chEntreFecha"), QStringLiteral("Entre los Días")).Avanzada = true;
    if (tipo == 3 || tipo == 4)
      d.Marca(QStringLiteral("chMostrarDocumentosVencidos"), QStringLiteral("Mostrar solo documentos vencidos")).Avanzada = true;
  } else {
    d.Eleccion(QStringLiteral("rgVencimiento"), {QStringLiteral("Vencidos"), QStringLiteral("Por Vencer")}).Avanzada = true;
    int corte = 15;
    for (const char *n : {"seCorte1", "seCorte2", "seCorte3"}) {
      d.Numero(QString::fromLatin1(n), corte, QStringLiteral("Días")).Avanzada = true;
      corte += 15;
    }
  }
  return d;
}

void TMantMult::AplicarFiltro(const TFiltroReporte &f) {
  unsigned op = f.Eleccion(QStringLiteral("rgOrdenarPor")) == 1 ? kOrdenNombre : kOrdenCodigo;
  auto rango = [&f, &op](const char *nombre, unsigned bit, QString &desde, QString &hasta) {
    if (f.Rango(QString::fromLatin1(nombre), &desde, &hasta)) op |= bit;
  };
  rango("IDMaster", kRangoCuenta, CuentaDesde, CuentaHasta);
  rango("IDUsr", kRangoUsuario, UsuarioDesde, UsuarioHasta);
  if (EsCliente()) {
    rango("IDCatCli", kRangoCategoria, CategoriaDesde, CategoriaHasta);
    rango("IDVen", kRangoVendedor, VendedorDesde, VendedorHasta);
    if (f.Marca(QStringLiteral("chAgruparPorCat"))) op |= kAgruparCategoria;
    if (f.Marca(QStringLiteral("chIniPaginaPorCat"))) op |= kPaginaPorCategoria;
  }
  if (f.Marca(QStringLiteral("chDetallado"))) op |= kDetallado;
  if (f.Marca(QStringLiteral("chInicializarPorGrupo"))) op |= kPaginaPorCuenta;
  unsigned sub = 0;
  if (!EsVencimiento()) {
    if (f.Fechas(QStringLiteral("chEntreFecha"), &FechaDesde, &FechaHasta)) op |= kRangoFecha;
    if (f.Marca(QStringLiteral("chMostrarDocumentosVencidos"))) sub = kSoloVencidos;
    if (tipo_ == 3 || tipo_ == 4) sub |= kSoloAbiertos;
  } else {
    // Exactly one direction is set, which Dias needs to give a valid count; movements with no open
    // balance are left out too.
    sub = kSoloAbiertos | (f.Eleccion(QStringLiteral("rgVencimiento")) == 1 ? kPorVencer : kVencidos);
    AsignarCortes(f.Numero(QStringLiteral("seCorte1")), f.Numero(QStringLiteral("seCorte2")),
                  f.Numero(QStringLiteral("seCorte3")));
  }
  // Starting from the fixed types keeps them whatever is ticked. For kinds 1 to 4 nothing is
  // fixed, so an empty selection lets no movement through.
  TConjuntoTransacciones tipos = ListaTipos(tipo_).fijos;
  for (int t : f.Tipos(QStringLiteral("rxTipoTransaccion"))) tipos |= BitTransaccion(t);
  TiposMostrados = tipos;
  AsignarOpciones(op);
  AsignarSubOpciones(sub);
}
