#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

// The schema catalogue EsquemaDatos: the definitions of every table of the data folder, kept as
// numbered string-table entries (resources/esquema/EsquemaDatos.txt, "<number>|<entry>"). A
// table is one group of consecutive entries starting at its schema number:
//   header  "<TABLE>,<description>,<index count>,<field count>"
//   indexes "<index name>,<field>;<field>...,<option>[,<option>...]"   (the first is the primary)
//   fields  "<field name>,<field type>,<size>,"                         (in column order)

// Field types as the catalogue names them (compared without regard to case).
enum class TTipoCampo { Desconocido, String, Float, Date, Time, Smallint, Integer, Boolean, AutoInc, Graphic };

// Index option bits.
enum TOpcionIndice : int { ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8 };

struct TDefinicionCampo {
  QString Nombre;         // as the catalogue writes it
  QString NombreTipo;     // as the catalogue writes it ("ftSmallInt" and "ftSmallint" both occur)
  TTipoCampo Tipo = TTipoCampo::Desconocido;
  int Tamano = 0;
};

struct TDefinicionIndice {
  QString Nombre;         // empty for the primary index
  QStringList Campos;
  int Opciones = 0;       // TOpcionIndice bits
};

struct TDefinicionTabla {
  int Numero = 0;
  QString Nombre;         // also the table's name in the data folder
  QString Descripcion;
  QList<TDefinicionIndice> Indices;
  QList<TDefinicionCampo> Campos;
};

// The longest field name a table keeps; longer catalogue names are stored cut to this length.
constexpr int LongitudMaximaNombreCampo = 25;

// The raw entry for a number; empty when the number holds none.
QString EntradaEsquema(int numero);

// Every schema number that starts a group, ascending.
QList<int> NumerosEsquema();

// The table whose group starts at `numero`; nothing when the number holds no entry.
std::optional<TDefinicionTabla> DefinicionTabla(int numero);

TTipoCampo TipoCampoDesdeNombre(const QString &nombre);
// Index option bits of one word; 0 for a word that is not an option.
int OpcionIndiceDesdeNombre(const QString &nombre);

// The name under which a field exists in a created table.
QString NombreCampoAlmacenado(const QString &nombreCatalogo);

// The money columns of every table of the catalogue, by table and under their stored names: its
// real-number fields but those that are not money at rest (prices and costs, and a customer's
// total of costs, are worked out in double precision; quantities, percentages, factors and counts
// are not amounts; a product's "Impuesto" and a salesperson's or category's commissions
// "por"/"precio" are rates). Every amount, total, balance, tax and part they hold is whole cents.
const std::map<QString, QStringList> &ColumnasDeDinero();
// Those of one table (none for a table the catalogue does not hold).
const QStringList &ColumnasDeDinero(const QString &tabla);

// Creation lists: 1 = all working tables, 2 = counters, statistics, serials and transactions.
const QList<int> &ListaCreacion(int modo);
