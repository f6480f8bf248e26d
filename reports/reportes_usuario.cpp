#include "reports/reportes_usuario.h"

#include <memory>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "platform/data/data.h"
#include "platform/report/datasource.h"
#include "platform/report/report.h"

namespace {

// The message that refuses a layout reading the users table.
constexpr int kTablaNoPermitida = 2687;

// The index a data set names: by name, or the first whose leading fields are the ones listed.
QString IndiceDe(const rpt::DataSet &d, const plat::Table &t) {
  if (!d.indexName.isEmpty() || d.indexFieldNames.isEmpty()) return d.indexName;
  for (const plat::IndexDef &ix : t.definition().indexes) {
    if (ix.fields.size() < d.indexFieldNames.size()) continue;
    bool igual = true;
    for (int i = 0; i < d.indexFieldNames.size() && igual; ++i)
      igual = ix.fields[i].compare(d.indexFieldNames[i], Qt::CaseInsensitive) == 0;
    if (igual) return ix.name;
  }
  return QString();
}

// "Nombre_" -> "Nombre", "Documento;Tipo documento" -> "Documento + Tipo documento".
QString NombreIndice(const plat::IndexDef &ix) {
  QString n = ix.name.isEmpty() ? ix.fields.join(QLatin1Char(';')) : ix.name;
  n.replace(QLatin1Char('_'), QStringLiteral(" + ")).replace(QLatin1Char(';'), QStringLiteral(" + "));
  n = n.trimmed();
  if (n.startsWith(QLatin1Char('+'))) n = n.mid(1).trimmed();
  if (n.endsWith(QLatin1Char('+'))) n.chop(1);
  return n.trimmed();
}

}  // namespace

const QStringList &TReportesCreadosUsuarios::Comparaciones() {
  static const QStringList c{QString(),
                             QStringLiteral("es igual a "),
                             QStringLiteral("no es igual a"),
                             QStringLiteral("es menor a"),
                             QStringLiteral("es menor o igual que"),
                             QStringLiteral("es mayor que"),
                             QStringLiteral("es mayor o igual que."),
                             QStringLiteral("es nulo."),
                             QStringLiteral("no es nulo.")};
  return c;
}

const QStringList &TReportesCreadosUsuarios::TablasOcultas() {
  static const QStringList t{QStringLiteral("TBSISSEG")};
  return t;
}

bool TReportesCreadosUsuarios::LeeTablaOculta(const rpt::Report &reporte) {
  for (const auto &d : reporte.dataSets()) {
    // "tbsisseg.db" or " TBSISSEG " name the same table to the engine.
    QString tabla = d->tableName.trimmed();
    if (tabla.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive)) tabla.chop(3);
    if (TablasOcultas().contains(tabla, Qt::CaseInsensitive)) return true;
  }
  return false;
}

bool TReportesCreadosUsuarios::Enlazar(rpt::Report &reporte, const QString &carpeta) {
  reporte_ = nullptr;
  tabla_ = nullptr;
  if (LeeTablaOculta(reporte)) throw ETarsel(TextoMensaje(kTablaNoPermitida), kTablaNoPermitida);
  rpt::DataSet *principal = reporte.findDataSet(reporte.dataSetName);
  try {
    if (principal && !principal->tableName.isEmpty() && !principal->source()) {
      // The table is ours to narrow with the user's conditions; the engine only reads it.
      auto t = std::make_unique<plat::Table>(carpeta, principal->tableName.trimmed());
      t->open();
      const QString indice = IndiceDe(*principal, *t);
      if (!indice.isEmpty()) t->setIndexName(indice);
      plat::Table *tabla = t.get();
      principal->setSource(std::make_unique<rpt::TableSource>(std::move(t)));
      tabla_ = tabla;
    }
    reporte.openDataSets(carpeta);
  } catch (const plat::DataError &) {
    reporte.closeDataSets();
    tabla_ = nullptr;
    return false;
  }
  reporte_ = &reporte;
  reporte.beforePrint = [this](rpt::Report &r, bool &imprimir) { AntesDeImprimirReporte(r, imprimir); };
  return true;
}

void TReportesCreadosUsuarios::AntesDeImprimirReporte(rpt::Report &reporte, bool &imprimir) {
  imprimir = true;
  rpt::DataSet *principal = reporte.findDataSet(reporte.dataSetName);
  rpt::DataSource *s = principal ? principal->source() : nullptr;
  if (!s) return;
  if (tabla_) s->refresh();
  s->first();
  imprimir = !(s->bof() && s->eof());
}

QString TReportesCreadosUsuarios::NombreTabla() const { return tabla_ ? tabla_->tableName() : QString(); }

QStringList TReportesCreadosUsuarios::Campos() const {
  QStringList c;
  if (tabla_)
    for (const plat::FieldDef &f : tabla_->definition().fields) c << f.name;
  return c;
}

QStringList TReportesCreadosUsuarios::Indices() const {
  QStringList l;
  if (tabla_)
    for (const plat::IndexDef &ix : tabla_->definition().indexes) l << NombreIndice(ix);
  return l;
}

int TReportesCreadosUsuarios::IndiceActual() const {
  if (!tabla_) return -1;
  const QList<plat::IndexDef> &ix = tabla_->definition().indexes;
  for (int i = 0; i < ix.size(); ++i)
    if (ix[i].name.compare(tabla_->indexName(), Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString TReportesCreadosUsuarios::Condicion(const TCondicionUsuario &c, bool primera) const {
  const QString campo = c.Campo.trimmed();
  if (campo.isEmpty() || c.Comparacion < 1 || c.Comparacion > 8) return QString();
  const QString union_ = c.Union.trimmed().toUpper();
  if (!primera && union_ != QLatin1String("Y") && union_ != QLatin1String("O")) return QString();
  const int k = tabla_ ? tabla_->fieldIndex(campo) : -1;
  if (k < 0) return QString();
  // The field's name as the table spells it, never as typed: only the table's own names go
  // between the brackets.
  const plat::FieldDef &f = tabla_->definition().fields[k];
  QString valor = c.Valor;
  if (f.type == plat::FieldType::Boolean) {
    const QString v = valor.trimmed().toUpper();
    valor = v == QLatin1String("SI") || v == QLatin1String("SÍ") || v == QLatin1String("YES") ? QStringLiteral("T")
                                                                                                 : QStringLiteral("F");
  }
  // Every value goes in quoted: the engine binds it and converts it to the field's type.
  const QString constante = plat::FilterQuote(valor);
  static const char *const ops[] = {"", "=", "<>", "<", "<=", ">", ">="};
  QString texto;
  if (c.Comparacion <= 6)
    texto = QStringLiteral("([%1] %2 %3)").arg(f.name, QLatin1String(ops[c.Comparacion]), constante);
  else
    texto = QStringLiteral("([%1] %2 NULL)").arg(f.name, c.Comparacion == 7 ? QStringLiteral("=") : QStringLiteral("<>"));
  if (primera) return texto;
  return (union_ == QLatin1String("Y") ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + texto;
}

QString TReportesCreadosUsuarios::Filtro(const QList<TCondicionUsuario> &condiciones) const {
  QString r;
  for (int i = 0; i < condiciones.size(); ++i) {
    // A row after the first without its "Y"/"O" asks for nothing. The first condition written
    // takes no join, even when rows before it were left empty: a leading join would only leave
    // an expression the engine cannot read.
    if (i > 0 && condiciones[i].Union.trimmed().isEmpty()) continue;
    r += Condicion(condiciones[i], r.isEmpty());
  }
  return r;
}

void TReportesCreadosUsuarios::AplicarFiltros(const QList<TCondicionUsuario> &condiciones) {
  if (!tabla_) return;
  const QString expresion = Filtro(condiciones);
  try {
    if (expresion.isEmpty()) {
      tabla_->setFiltered(false);
      return;
    }
    tabla_->setFilter(expresion);
    tabla_->setFiltered(true);
  } catch (const plat::DataError &e) {
    throw ETarsel(TextoMensajeFmt(1184, {e.message()}), 1184);
  }
}
