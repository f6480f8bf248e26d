#pragma once
// What a report asks its user, said once as data, and what the user answered.
//
// A report describes its filter boxes (`TDescripcionFiltro`): code ranges over a master table,
// check boxes, choices, a date range, a list of ticked types, whole numbers. The report window
// builds its boxes from that description and hands the binder a `TFiltroReporte`: the value of
// every box by name. A test builds the same value by hand and runs the binder without a window.
//
//   TDescripcionFiltro d;
//   d.Rango("IDMaster", "Clientes", "TBCLIENT");
//   d.Marca("chDetallado", "Detallar transacciones realizadas", true);
//   d.Marca("chInicializarPorGrupo", "Comenzar una página por Clientes").Requiere = {"chDetallado"};
//   TFiltroReporte f(d);                  // every box at its starting value
//   f.FijarRango("IDMaster", "C01", "C09");
//   if (f.Marca("chInicializarPorGrupo")) ...   // ticked and usable
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace plat {
class Table;
}

enum class TTipoCaja {
  Orden,      // one choice among several, at the top of the window ("Ordenar")
  Rango,      // a "Desde"/"Hasta" pair of codes of a master table, with its lookup
  Marca,      // a check box
  ModoTexto,  // the check box that switches the report to text mode
  Fechas,     // a check box with two dates: the range counts only while it is ticked
  Tipos,      // a list of items, each ticked or not, each standing for a value
  Eleccion,   // one choice among several
  Numero,     // a whole number, with a word after it
  Dia,        // today, or a range of days: the dates always count, and the caption says which
  Horas,      // a check box with two hours (hour, minutes, AM/PM): they count only while ticked
  Agrupar,    // the grouping: "<NINGUNO>" first, then the report's groups
  Producto,   // a product code with its condition (" ", "=", "<>")
  Deposito,   // one of the five warehouses with its condition (" ", "=", "<>")
  Condicion,  // a text with its condition (" ", "=", "<>"): a reference, a brand
  // A flat button that drops down the window's grouping menu ("MenuGrupo"), by the mouse or by
  // Alt and the letter its title marks; it reads its title and the caption of the item chosen.
  // Its value is the Valor of that item, 0 until one is chosen.
  MenuGrupo,
};

struct TOpcionCaja {
  TOpcionCaja() = default;
  TOpcionCaja(const QString &texto, int valor, const QString &nombre = QString())
      : Texto(texto), Valor(valor), Nombre(nombre) {}
  QString Texto;
  int Valor = 0;
  QString Nombre;  // the name of its control, where it has one of its own (a menu item)
};

struct TCajaFiltro {
  TTipoCaja Tipo = TTipoCaja::Marca;
  QString Nombre;  // the key of its value, and the name of its control
  QString Titulo;
  bool Avanzada = false;  // on the "Opciones &Avanzadas" page instead of "&Opciones"
  // Code ranges: the table browsed and searched by the code typed, the field named beside the
  // box, the columns the lookup shows; the users' table keys on the encoded user name.
  QString Tabla;
  int CampoNombre = 1;
  QList<int> ColumnasBusqueda{0, 1};
  bool CodificarUsuario = false;
  // A day box that offers the whole working month instead of today.
  bool MesEntero = false;
  // A day box whose first choice, taken at start, asks for no dates at all (this is its text):
  // while it is chosen the dates do not count. A day box's title, when given, is the text of its
  // "today" choice.
  QString TextoTodos;
  // A code range of numbers kept zero-padded to this width: a typed "15" is "0000000015". 0: the
  // codes are taken as typed.
  int Relleno = 0;
  // Choices and types.
  QList<TOpcionCaja> Opciones;
  // Starting value: ticked (Marca, Fechas), chosen index (Orden, Eleccion), number (Numero).
  QVariant Inicial;
  int Minimo = 0, Maximo = 9999;
  QString Sufijo;  // the word after a number ("Días")
  int Decimales = 0;  // a number with this many decimals (a whole number when 0)
  // The box is usable only while every box named here is ticked ("!name": while it is not).
  QStringList Requiere;
  // "Quitar Filtros" takes the box back to its starting value (code ranges are always emptied).
  bool SeQuita = false;
  // A grouping-menu button's Tag: the menu takes it when the button drops it down, and an item
  // chosen goes to the button of the menu's Tag.
  int Tag = 0;
};

class TDescripcionFiltro {
 public:
  QList<TCajaFiltro> Cajas;

  const TCajaFiltro *Caja(const QString &nombre) const;
  bool HayAvanzadas() const;

  // Each adds a box and answers it, for the settings that are not the usual ones.
  TCajaFiltro &Orden(const QString &nombre, const QString &titulo, const QStringList &opciones);
  TCajaFiltro &Rango(const QString &nombre, const QString &titulo, const QString &tabla);
  TCajaFiltro &Marca(const QString &nombre, const QString &titulo, bool inicial = false);
  TCajaFiltro &ModoTexto(const QString &titulo);
  TCajaFiltro &Fechas(const QString &nombre, const QString &titulo);
  TCajaFiltro &Tipos(const QString &nombre, const QString &titulo, const QList<TOpcionCaja> &items);
  TCajaFiltro &Eleccion(const QString &nombre, const QStringList &opciones);
  TCajaFiltro &Numero(const QString &nombre, int inicial, const QString &sufijo);
  TCajaFiltro &Dia(const QString &nombre);
  // As Dia, with a first choice (`todos`, chosen at start) that takes no dates; `hoy` is the text
  // of the today choice.
  TCajaFiltro &DiaOTodos(const QString &nombre, const QString &todos, const QString &hoy);
  // As Dia, but the first choice is the whole working month.
  TCajaFiltro &Mes(const QString &nombre);
  TCajaFiltro &Horas(const QString &nombre, const QString &titulo);
  TCajaFiltro &Agrupar(const QString &nombre, const QStringList &grupos);
  TCajaFiltro &Producto(const QString &nombre);
  TCajaFiltro &Deposito(const QString &nombre);
  TCajaFiltro &Condicion(const QString &nombre, const QString &titulo);
  // A button of the grouping menu: `titulo` is the caption before the item's ("A&grupar Ventas
  // por "), `items` the menu's items (the first is the caption at start). Every such button of
  // a report drops down the same menu, made of the first one's items.
  TCajaFiltro &MenuGrupo(const QString &nombre, const QString &titulo, int tag, const QList<TOpcionCaja> &items);

 private:
  TCajaFiltro &Agregar(TTipoCaja tipo, const QString &nombre, const QString &titulo);
};

// The answer of every box, by name. A box the description does not have answers "nothing":
// no range, not ticked, choice 0, number 0, no types.
class TFiltroReporte {
 public:
  TFiltroReporte() = default;
  // Every box at its starting value; the dates of a date range start on the first day of the
  // month of `hoy` and on `hoy` itself.
  explicit TFiltroReporte(const TDescripcionFiltro &descripcion, const QDate &hoy = QDate());

  const TDescripcionFiltro &Descripcion() const { return descripcion_; }

  void FijarRango(const QString &nombre, const QString &desde, const QString &hasta);
  void QuitarRango(const QString &nombre);
  // False when the range is not set (both boxes were empty).
  bool Rango(const QString &nombre, QString *desde = nullptr, QString *hasta = nullptr) const;

  void FijarMarca(const QString &nombre, bool si);
  // Ticked and usable (every box it requires in the state it requires).
  bool Marca(const QString &nombre) const;
  // Whether a box can be used now, by its description's requirements.
  bool Habilitada(const QString &nombre) const;

  void FijarFechas(const QString &nombre, bool activas, const QDate &desde, const QDate &hasta);
  // False while the range's box is not ticked; the dates are answered all the same.
  bool Fechas(const QString &nombre, QDate *desde = nullptr, QDate *hasta = nullptr) const;

  // The chosen index of a choice, or the Valor of the item chosen in a grouping menu.
  void FijarEleccion(const QString &nombre, int indice);
  int Eleccion(const QString &nombre) const;
  void FijarNumero(const QString &nombre, int valor);
  int Numero(const QString &nombre) const;
  // A number with decimals (a box with `Decimales`); a whole number's box answers its value too.
  void FijarNumeroReal(const QString &nombre, double valor);
  double NumeroReal(const QString &nombre) const;

  // Hours as minutes from midnight (see MinutosDelDia): false while the box is not ticked.
  void FijarHoras(const QString &nombre, bool activas, int desde, int hasta);
  bool Horas(const QString &nombre, int *desde = nullptr, int *hasta = nullptr) const;

  // A product or warehouse condition: the filter operator (' ' none, 'I' equal, 'D' different,
  // see OperadorFiltro) and the code or warehouse number. False when there is no condition.
  void FijarCondicion(const QString &nombre, QChar operador, const QString &valor);
  bool Condicion(const QString &nombre, QChar *operador = nullptr, QString *valor = nullptr) const;

  // The values of the ticked items of a type list.
  void FijarTipos(const QString &nombre, const QList<int> &valores);
  QList<int> Tipos(const QString &nombre) const;

  // Raises ETarsel 256 "Valor incorrecto" for a period that counts and ends before it starts:
  // it has no day in it, and a report run on it would say there is nothing where there is.
  void Validar() const;

 private:
  // A range: set, from, to. Dates: ticked, from, to. Others: the value in `primero`.
  struct TValor {
    QVariant primero, segundo, tercero;
  };
  bool Marcada(const QString &nombre) const;
  TDescripcionFiltro descripcion_;
  QHash<QString, TValor> valores_;
};

// The one-character code a binder gets for the item of a condition box: " " none, "=" 'I', "<>"
// 'D' (items 0, 1, 2).
QChar OperadorFiltro(int item);
// An hour of the hour boxes as minutes from midnight, as any clock reads it: "12" "AM" is midnight
// (0), "12" "PM" noon (720), "07" "AM" 420, "11" "PM" 1380, "11" "59" "PM" 1439. A "From 12:00 AM"
// therefore keeps the morning. -1 when the texts are not numbers.
int MinutosDelDia(const QString &hora, const QString &minutos, bool pm);
// An hour box left by the user: above 23 it becomes "12", from 13 to 23 the hour minus 12, two
// digits; a text that is not a number becomes "12" (and `valida` false).
QString NormalizarHora(const QString &texto, bool *valida = nullptr);
// A minutes box left: above 59 it becomes "59"; a text that is not a number "00".
QString NormalizarMinutos(const QString &texto, bool *valida = nullptr);

// The first and the last day of the month of `dia`, by the real calendar (February has 29 days
// in 2000 and 2024, 28 in 1900 and 2100). Both invalid when `dia` is.
void LimitesDelMes(const QDate &dia, QDate &primero, QDate &ultimo);
// The Spanish name of a month, 1 to 12 ("enero"); empty otherwise. Fixed, not the machine's locale.
QString NombreMes(int mes);

// A code range as the window hands it on: false when both boxes are empty; otherwise an empty
// box takes the first or the last code of `tabla` in code order (field `campoClave`). Texts are
// taken as typed.
bool ObtenerRango(const QString &textoDesde, const QString &textoHasta, plat::Table &tabla, int campoClave,
                  QString &desde, QString &hasta);
