#pragma once
// Reports the users design themselves (".QRA" files of the reports folder): the small binder
// that ties a loaded layout to its data and narrows a table-bound report by the conditions the
// user types.
//
// A condition is a field, a comparison and a value, joined to the ones before it by "Y" or "O".
// The values are handed to the data engine as quoted constants, which it binds: a name such as
// O'Brien filters literally, and nothing typed can change the expression. A layout that reads the
// users table (TBSISSEG) is refused: neither its rows nor its password column are ever a report's
// data.
//
//   TReportesCreadosUsuarios b;
//   b.Enlazar(reporte, carpetaDatos);        // ETarsel when refused; false when incomplete
//   b.AplicarFiltros({{"Nombre", 1, "PEREZ"}, {"Ciudad", 1, "CARACAS", "O"}});  // ETarsel 1184
//   rpt::Render(reporte) / print / preview
#include <QList>
#include <QString>
#include <QStringList>

namespace plat {
class Table;
struct TableDef;
}  // namespace plat
namespace rpt {
class Report;
}

// One condition row: the comparison's index as the comparison box lists it (0 none, 1 "es igual
// a ", 2 "no es igual a", 3 "es menor a", 4 "es menor o igual que", 5 "es mayor que", 6 "es
// mayor o igual que.", 7 "es nulo.", 8 "no es nulo."), and the "Y"/"O" that joins it to the rows
// before it (ignored on the first row).
struct TCondicionUsuario {
  QString Campo;
  int Comparacion = 0;
  QString Valor;
  QString Union;
};

class TReportesCreadosUsuarios {
 public:
  TReportesCreadosUsuarios() = default;
  TReportesCreadosUsuarios(const TReportesCreadosUsuarios &) = delete;
  TReportesCreadosUsuarios &operator=(const TReportesCreadosUsuarios &) = delete;

  // The comparison box's items, first the empty one.
  static const QStringList &Comparaciones();
  // The tables no user report may read.
  static const QStringList &TablasOcultas();
  // Whether a loaded layout reads one of them (any of its data sets).
  static bool LeeTablaOculta(const rpt::Report &reporte);

  // Opens the loaded layout's data in `carpeta` and hooks the report's start. Raises ETarsel when
  // the layout reads the users table (nothing is opened). False when a data set cannot be opened.
  bool Enlazar(rpt::Report &reporte, const QString &carpeta);
  // The report's start: an empty data set prints nothing; a table is read again first, so that
  // rows saved since it was opened are seen.
  void AntesDeImprimirReporte(rpt::Report &reporte, bool &imprimir);

  // The table the report walks, when it walks one; nullptr otherwise.
  plat::Table *Tabla() const { return tabla_; }
  QString NombreTabla() const;
  QStringList Campos() const;
  // The table's indexes as the "Ordenar por" box names them, and which is the current one.
  QStringList Indices() const;
  int IndiceActual() const;

  // The condition of one row in the engine's expression syntax, with its joining operator
  // (" AND ", " OR "); empty when the row asks for nothing. `primera`: nothing comes before it.
  QString Condicion(const TCondicionUsuario &c, bool primera) const;
  // The rows joined, in order.
  QString Filtro(const QList<TCondicionUsuario> &condiciones) const;
  // Narrows the table to the rows' expression (none: all rows). ETarsel 1184 with the engine's
  // reason when the expression is refused; the table keeps its previous filter.
  void AplicarFiltros(const QList<TCondicionUsuario> &condiciones);

 private:
  rpt::Report *reporte_ = nullptr;
  plat::Table *tabla_ = nullptr;  // owned by the report's data set source
};
