/*
 * Turns a numbered table of comma-separated texts, embedded as a resource, into table definitions
 * with their fields and indexes. A table takes a run of consecutive numbers: its header, then its
 * indexes, then its fields, with both counts given in the header. DefinicionTabla decodes one run,
 * and NumerosEsquema uses those counts to step from header to header. The list of money columns is
 * built on top of both. The texts and that list are loaded on first use and kept for the rest of
 * the run.
 */
#include "core/base/esquema.h"

#include "core/base/tabla_cadenas.h"
#include "core/base/textos.h"

#include <QFile>
#include <QMap>
#include <QTextStream>

#include <algorithm>
#include <iterator>

namespace {

QMap<int, QString> CargarEsquema() { return LeerTablaCadenas(QStringLiteral(":/esquema/EsquemaDatos.txt")); }

const QMap<int, QString> &Esquema() {
  static const QMap<int, QString> tabla = CargarEsquema();
  return tabla;
}

}  // namespace

// A number that is not in the table gives an empty text, which DefinicionTabla takes as "no such
// table".
QString EntradaEsquema(int numero) { return Esquema().value(numero); }

// Case and surrounding spaces are ignored. An unknown name is no error here; the definition keeps
// the original text in NombreTipo beside the Desconocido type.
TTipoCampo TipoCampoDesdeNombre(const QString &nombre) {
  static const QList<QPair<QString, TTipoCampo>> tipos = {
      {QStringLiteral("ftString"), TTipoCampo::String},     {QStringLiteral("ftFloat"), TTipoCampo::Float},
      {QStringLiteral("ftDate"), TTipoCampo::Date},         {QStringLiteral("ftTime"), TTipoCampo::Time},
      {QStringLiteral("ftSmallint"), TTipoCampo::Smallint}, {QStringLiteral("ftInteger"), TTipoCampo::Integer},
      {QStringLiteral("ftBoolean"), TTipoCampo::Boolean},   {QStringLiteral("ftAutoInc"), TTipoCampo::AutoInc},
      {QStringLiteral("ftGraphic"), TTipoCampo::Graphic}};
  const QString n = nombre.trimmed();
  for (const auto &[texto, tipo] : tipos)
    if (n.compare(texto, Qt::CaseInsensitive) == 0) return tipo;
  return TTipoCampo::Desconocido;
}

// Unlike the field types, these names must match in case. An unknown one gives 0, which adds
// nothing when the options are combined with OR.
int OpcionIndiceDesdeNombre(const QString &nombre) {
  const QString n = nombre.trimmed();
  if (n == QLatin1String("ixPrimary")) return ixPrimary;
  if (n == QLatin1String("ixUnique")) return ixUnique;
  if (n == QLatin1String("ixDescending")) return ixDescending;
  if (n == QLatin1String("ixCaseInsensitive")) return ixCaseInsensitive;
  return 0;
}

QString NombreCampoAlmacenado(const QString &nombreCatalogo) {
  return nombreCatalogo.left(LongitudMaximaNombreCampo);
}

// Works by exclusion: a Float field counts as money unless its name contains one of the listed
// words, so a new Float column is money until a word rules it out. The search respects case, hence
// both "Costo" and "costo". TBINVENT's "Impuesto" is excluded by table and name, which leaves an
// "Impuesto" elsewhere as money.
const std::map<QString, QStringList> &ColumnasDeDinero() {
  static const std::map<QString, QStringList> columnas = [] {
    static const char *const noDinero[] = {"%", "Cantidad", "Cant.", "Unid", "Existencia", "Número", "Precio",
                                           "Costo", "costo", "Ajuste", "Factor", "Comisión p"};
    std::map<QString, QStringList> r;
    for (int n : NumerosEsquema()) {
      const std::optional<TDefinicionTabla> d = DefinicionTabla(n);
      if (!d) continue;
      for (const TDefinicionCampo &c : d->Campos) {
        const bool dinero = c.Tipo == TTipoCampo::Float && !(d->Nombre == QLatin1String("TBINVENT") && c.Nombre == QLatin1String("Impuesto")) &&
                            std::none_of(std::begin(noDinero), std::end(noDinero),
                                         [&](const char *w) { return c.Nombre.contains(QString::fromUtf8(w)); });
        // The test above uses the full catalogue name, but the shortened one is stored, so callers
        // must look columns up by their stored name.
        if (dinero) r[d->Nombre] << NombreCampoAlmacenado(c.Nombre);
      }
    }
    return r;
  }();
  return columnas;
}

// Keys are the catalogue's names as written, and only the argument is raised to upper case. The
// reference stays valid for the whole run, for an unknown table too.
const QStringList &ColumnasDeDinero(const QString &tabla) {
  static const QStringList ninguna;
  const auto &todas = ColumnasDeDinero();
  const auto t = todas.find(tabla.toUpper());
  return t == todas.end() ? ninguna : t->second;
}

// For a header at 100 with 2 indexes and 3 fields, the indexes are 101 and 102 and the fields 103
// to 105. ExtraerToken removes each piece from the text it reads, so the order of the calls is the
// order of the columns.
std::optional<TDefinicionTabla> DefinicionTabla(int numero) {
  QString cabecera = EntradaEsquema(numero);
  if (cabecera.isEmpty()) return std::nullopt;
  TDefinicionTabla t;
  t.Numero = numero;
  t.Nombre = ExtraerToken(cabecera, QStringLiteral(","), true);
  t.Descripcion = ExtraerToken(cabecera, QStringLiteral(","), true);
  const int indices = ExtraerToken(cabecera, QStringLiteral(","), true).trimmed().toInt();
  const int campos = ExtraerToken(cabecera, QStringLiteral(","), true).trimmed().toInt();
  for (int i = 1; i <= campos; ++i) {
    QString e = EntradaEsquema(numero + indices + i);
    TDefinicionCampo c;
    c.Nombre = ExtraerToken(e, QStringLiteral(","), true);
    c.NombreTipo = ExtraerToken(e, QStringLiteral(","), true);
    c.Tipo = TipoCampoDesdeNombre(c.NombreTipo);
    c.Tamano = ExtraerToken(e, QStringLiteral(","), true).trimmed().toInt();
    t.Campos.append(c);
  }
  for (int i = 1; i <= indices; ++i) {
    QString e = EntradaEsquema(numero + i);
    TDefinicionIndice x;
    x.Nombre = ExtraerToken(e, QStringLiteral(","), true);
    const QString listaCampos = ExtraerToken(e, QStringLiteral(","), true);
    // One index may cover several fields, separated by semicolons because the comma already
    // divides the entry; whatever remains after them is read as options until the text runs out.
    x.Campos = listaCampos.split(QLatin1Char(';'));
    while (!e.isEmpty()) x.Opciones |= OpcionIndiceDesdeNombre(ExtraerToken(e, QStringLiteral(","), true));
    t.Indices.append(x);
  }
  return t;
}

QList<int> NumerosEsquema() {
  QList<int> numeros;
  const QMap<int, QString> &e = Esquema();
  auto it = e.cbegin();
  while (it != e.cend()) {
    const int n = it.key();
    numeros.append(n);
    const auto t = DefinicionTabla(n);
    // Jumps past the table's own entries to the next number present, so gaps between tables do no
    // harm: after the run 100 to 105 the search starts at 106.
    it = e.lowerBound(n + 1 + int(t->Indices.size()) + int(t->Campos.size()));
  }
  return numeros;
}

// Mode 2 is a subset of mode 1 that leaves out ten numbers, so a number added to the second list
// belongs in the first as well to keep that relation. Another mode gives an empty list.
const QList<int> &ListaCreacion(int modo) {
  static const QList<int> lista1 = {2510, 2535, 2570, 2595, 2465, 2917, 4040, 2935, 2985, 6535, 6610, 4055,
                                    4068, 6630, 2430, 3091, 3130, 3260, 3300, 3360, 3400, 3430, 3470, 3550,
                                    6520, 3620, 3700, 6555, 6580, 3780, 3850, 3900, 3965, 4010};
  static const QList<int> lista2 = {2510, 2535, 2570, 2595, 2465, 4055, 4068, 3260, 3300, 3360, 3400, 3430,
                                    3470, 3550, 6520, 3620, 3700, 3780, 3850, 3900, 3965, 4010, 6555, 6580};
  static const QList<int> ninguna;
  if (modo == 1) return lista1;
  if (modo == 2) return lista2;
  return ninguna;
}
