/*
 * Builds the list of filter boxes a report asks for, then holds and answers the value of each box
 * under its name. The description methods append boxes with their kind's settings; the filter's
 * constructor copies that list and gives the boxes their starting answers, and setters then
 * overwrite single entries. Reading goes through one hash keyed by box name, with required boxes
 * looked up in the copied description for check boxes and dates. Validar is meant to run after the
 * answers are set and before they are used. The free functions at the end turn raw box texts, menu
 * positions and dates into the values the filter stores.
 */
#include "printing/filtro_reporte.h"

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "platform/data/data.h"

// Linear search, first match wins. The pointer leads into the list itself, so it must not be kept
// across a later addition of a box; null means no box has that name.
const TCajaFiltro *TDescripcionFiltro::Caja(const QString &nombre) const {
  for (const TCajaFiltro &c : Cajas)
    if (c.Nombre == nombre) return &c;
  return nullptr;
}

bool TDescripcionFiltro::HayAvanzadas() const {
  for (const TCajaFiltro &c : Cajas)
    if (c.Avanzada) return true;
  return false;
}

// The reference returned is to the list's own last item, so callers can go on adjusting it, but
// only until the next box is added, as the list may move its items. Names are not checked for
// duplicates: two boxes with one name would share one answer in the filter.
TCajaFiltro &TDescripcionFiltro::Agregar(TTipoCaja tipo, const QString &nombre, const QString &titulo) {
  TCajaFiltro c;
  c.Tipo = tipo;
  c.Nombre = nombre;
  c.Titulo = titulo;
  Cajas.append(c);
  return Cajas.last();
}

TCajaFiltro &TDescripcionFiltro::Orden(const QString &nombre, const QString &titulo, const QStringList &opciones) {
  TCajaFiltro &c = Agregar(TTipoCaja::Orden, nombre, titulo);
  // The value of each option is its position, so three options get 0, 1 and 2 and the chosen index
  // can be read directly as the answer.
  for (int i = 0; i < opciones.size(); ++i) c.Opciones.append({opciones[i], i});
  c.Inicial = 0;
  return c;
}

TCajaFiltro &TDescripcionFiltro::Rango(const QString &nombre, const QString &titulo, const QString &tabla) {
  TCajaFiltro &c = Agregar(TTipoCaja::Rango, nombre, titulo);
  c.Tabla = tabla;
  return c;
}

TCajaFiltro &TDescripcionFiltro::Marca(const QString &nombre, const QString &titulo, bool inicial) {
  TCajaFiltro &c = Agregar(TTipoCaja::Marca, nombre, titulo);
  c.Inicial = inicial;
  return c;
}

TCajaFiltro &TDescripcionFiltro::ModoTexto(const QString &titulo) {
  // The name is fixed here, so the answer is read under this key whatever the report.
  TCajaFiltro &c = Agregar(TTipoCaja::ModoTexto, QStringLiteral("chImprimirModoDOS"), titulo);
  c.Inicial = false;
  return c;
}

TCajaFiltro &TDescripcionFiltro::Fechas(const QString &nombre, const QString &titulo) {
  TCajaFiltro &c = Agregar(TTipoCaja::Fechas, nombre, titulo);
  c.Inicial = false;
  c.SeQuita = true;
  return c;
}

TCajaFiltro &TDescripcionFiltro::Tipos(const QString &nombre, const QString &titulo, const QList<TOpcionCaja> &items) {
  TCajaFiltro &c = Agregar(TTipoCaja::Tipos, nombre, titulo);
  c.Opciones = items;
  return c;
}

TCajaFiltro &TDescripcionFiltro::Eleccion(const QString &nombre, const QStringList &opciones) {
  TCajaFiltro &c = Agregar(TTipoCaja::Eleccion, nombre, QString());
  for (int i = 0; i < opciones.size(); ++i) c.Opciones.append({opciones[i], i});
  c.Inicial = 0;
  return c;
}

TCajaFiltro &TDescripcionFiltro::Numero(const QString &nombre, int inicial, const QString &sufijo) {
  TCajaFiltro &c = Agregar(TTipoCaja::Numero, nombre, QString());
  c.Inicial = inicial;
  c.Sufijo = sufijo;
  return c;
}

TCajaFiltro &TDescripcionFiltro::Dia(const QString &nombre) {
  return Agregar(TTipoCaja::Dia, nombre, QString());
}

TCajaFiltro &TDescripcionFiltro::DiaOTodos(const QString &nombre, const QString &todos, const QString &hoy) {
  TCajaFiltro &c = Agregar(TTipoCaja::Dia, nombre, hoy);
  c.TextoTodos = todos;
  return c;
}

TCajaFiltro &TDescripcionFiltro::Horas(const QString &nombre, const QString &titulo) {
  TCajaFiltro &c = Agregar(TTipoCaja::Horas, nombre, titulo);
  c.Inicial = false;
  return c;
}

TCajaFiltro &TDescripcionFiltro::Agrupar(const QString &nombre, const QStringList &grupos) {
  TCajaFiltro &c = Agregar(TTipoCaja::Agrupar, nombre, QString());
  // Zero is reserved for no grouping, so the report's groups are shifted by one: groups "A" and
  // "B" get 1 and 2, and a binder must subtract one to index its own list.
  c.Opciones.append({QStringLiteral("<NINGUNO>"), 0});
  for (int i = 0; i < grupos.size(); ++i) c.Opciones.append({grupos[i], i + 1});
  c.Inicial = 0;
  return c;
}

TCajaFiltro &TDescripcionFiltro::Mes(const QString &nombre) {
  // Not a kind of its own: it is a Dia box, and code that switches on the kind must also look at
  // MesEntero.
  TCajaFiltro &c = Agregar(TTipoCaja::Dia, nombre, QString());
  c.MesEntero = true;
  return c;
}

TCajaFiltro &TDescripcionFiltro::Producto(const QString &nombre) {
  TCajaFiltro &c = Agregar(TTipoCaja::Producto, nombre, QString());
  c.Tabla = QStringLiteral("TBINVENT");
  c.SeQuita = true;
  return c;
}

TCajaFiltro &TDescripcionFiltro::Deposito(const QString &nombre) {
  TCajaFiltro &c = Agregar(TTipoCaja::Deposito, nombre, QString());
  c.SeQuita = true;
  return c;
}

TCajaFiltro &TDescripcionFiltro::Condicion(const QString &nombre, const QString &titulo) {
  TCajaFiltro &c = Agregar(TTipoCaja::Condicion, nombre, titulo);
  c.SeQuita = true;
  return c;
}

TCajaFiltro &TDescripcionFiltro::MenuGrupo(const QString &nombre, const QString &titulo, int tag,
                                            const QList<TOpcionCaja> &items) {
  TCajaFiltro &c = Agregar(TTipoCaja::MenuGrupo, nombre, titulo);
  c.Tag = tag;
  c.Opciones = items;
  c.Inicial = 0;  // nothing chosen yet, which counts as no grouping
  return c;
}

// The description is copied, so later changes to the caller's own do not reach this filter.
// Without `hoy` the starting dates are invalid ones, though a day box may still be marked as
// counting.
TFiltroReporte::TFiltroReporte(const TDescripcionFiltro &descripcion, const QDate &hoy) : descripcion_(descripcion) {
  for (const TCajaFiltro &c : descripcion_.Cajas) {
    switch (c.Tipo) {
      // These kinds start with no entry in the hash, which their readers answer as false: no
      // range, no condition.
      case TTipoCaja::Rango:
      case TTipoCaja::Producto:
      case TTipoCaja::Deposito:
      case TTipoCaja::Condicion: break;
      case TTipoCaja::Dia:
        if (c.MesEntero) {
          QDate primero, ultimo;
          LimitesDelMes(hoy, primero, ultimo);
          FijarFechas(c.Nombre, true, primero, ultimo);
        } else {
          // The dates are today in both cases; only the flag differs. A plain day box counts from
          // the start, one with a text for "all" does not.
          FijarFechas(c.Nombre, c.TextoTodos.isEmpty(), hoy, hoy);
        }
        break;
      case TTipoCaja::Horas: FijarHoras(c.Nombre, false, 0, 0); break;
      case TTipoCaja::Fechas:
        // With `hoy` on 17 March the range starts as 1 March to 17 March, kept ready even while
        // the box is unticked.
        FijarFechas(c.Nombre, c.Inicial.toBool(), hoy.isValid() ? QDate(hoy.year(), hoy.month(), 1) : QDate(), hoy);
        break;
      case TTipoCaja::Tipos: {
        // A type list starts with all its items ticked, so an untouched box leaves nothing out.
        QList<int> todos;
        for (const TOpcionCaja &o : c.Opciones) todos << o.Valor;
        FijarTipos(c.Nombre, todos);
        break;
      }
      // The remaining kinds keep a single value. If Inicial was not given, the null variant reads
      // back as false or 0.
      default: valores_[c.Nombre].primero = c.Inicial;
    }
  }
}

void TFiltroReporte::FijarRango(const QString &nombre, const QString &desde, const QString &hasta) {
  valores_[nombre] = {true, desde, hasta};
}

// Removes the whole entry, which puts a range box back in the state the constructor left it in.
void TFiltroReporte::QuitarRango(const QString &nombre) { valores_.remove(nombre); }

// The outputs are left untouched when the answer is false, unlike Fechas, Horas and Condicion,
// which write them in either case. Requirements are not consulted here.
bool TFiltroReporte::Rango(const QString &nombre, QString *desde, QString *hasta) const {
  const auto it = valores_.constFind(nombre);
  if (it == valores_.cend() || !it->primero.toBool()) return false;
  if (desde) *desde = it->segundo.toString();
  if (hasta) *hasta = it->tercero.toString();
  return true;
}

void TFiltroReporte::FijarMarca(const QString &nombre, bool si) { valores_[nombre].primero = si; }

// The bare tick, whatever the required boxes say. Outside callers get Marca, which adds that test.
bool TFiltroReporte::Marcada(const QString &nombre) const { return valores_.value(nombre).primero.toBool(); }

// Works with Marca by mutual recursion, so requirements chain: if A requires B and B requires C,
// unticking C disables both A and B. Requirements must therefore not form a loop, or the recursion
// would not end. A name outside the description is not usable.
bool TFiltroReporte::Habilitada(const QString &nombre) const {
  const TCajaFiltro *c = descripcion_.Caja(nombre);
  if (!c) return false;
  for (const QString &r : c->Requiere) {
    const bool negada = r.startsWith(QLatin1Char('!'));
    const QString otra = negada ? r.mid(1) : r;
    // A box named as required but absent from this report (a kind without it) neither helps
    // nor hinders.
    if (!descripcion_.Caja(otra)) continue;
    // A plain name fails when its box is not in effect, a negated one when it is. A ticked but
    // disabled box counts as not ticked, so it satisfies "!name".
    if (Marca(otra) == negada) return false;
  }
  return true;
}

bool TFiltroReporte::Marca(const QString &nombre) const { return Marcada(nombre) && Habilitada(nombre); }

void TFiltroReporte::FijarFechas(const QString &nombre, bool activas, const QDate &desde, const QDate &hasta) {
  valores_[nombre] = {activas, desde, hasta};
}

bool TFiltroReporte::Fechas(const QString &nombre, QDate *desde, QDate *hasta) const {
  const TValor v = valores_.value(nombre);
  if (desde) *desde = v.segundo.toDate();
  if (hasta) *hasta = v.tercero.toDate();
  return v.primero.toBool() && Habilitada(nombre);
}

// Reads through Fechas, so unticked or disabled boxes are passed over, as is a period with an
// invalid date. A one-day period is accepted; 10 May to 9 May raises the error, and the first such
// box stops the check.
void TFiltroReporte::Validar() const {
  for (const TCajaFiltro &c : descripcion_.Cajas) {
    if (c.Tipo != TTipoCaja::Fechas && c.Tipo != TTipoCaja::Dia) continue;
    QDate desde, hasta;
    if (Fechas(c.Nombre, &desde, &hasta) && desde.isValid() && hasta.isValid() && hasta < desde)
      throw ETarsel(TextoMensaje(256), 256);
  }
}

void TFiltroReporte::FijarHoras(const QString &nombre, bool activas, int desde, int hasta) {
  valores_[nombre] = {activas, desde, hasta};
}

bool TFiltroReporte::Horas(const QString &nombre, int *desde, int *hasta) const {
  const TValor v = valores_.value(nombre);
  if (desde) *desde = v.segundo.toInt();
  if (hasta) *hasta = v.tercero.toInt();
  return v.primero.toBool();
}

// A space as operator stores the condition as not set but keeps the text, so Condicion returns
// false and still hands the text back.
void TFiltroReporte::FijarCondicion(const QString &nombre, QChar operador, const QString &valor) {
  valores_[nombre] = {operador != QLatin1Char(' '), QString(operador), valor};
}

bool TFiltroReporte::Condicion(const QString &nombre, QChar *operador, QString *valor) const {
  const TValor v = valores_.value(nombre);
  const QString op = v.segundo.toString();
  // With no entry stored the operator text is empty; the space keeps at(0) from reading past its
  // end.
  if (operador) *operador = op.isEmpty() ? QLatin1Char(' ') : op.at(0);
  if (valor) *valor = v.tercero.toString();
  return v.primero.toBool();
}

// Choices, whole numbers and decimals share the `primero` slot with check marks, so the last
// setter called for a name wins, and a 5 set by FijarNumero reads as 5.0 through NumeroReal.
void TFiltroReporte::FijarEleccion(const QString &nombre, int indice) { valores_[nombre].primero = indice; }
int TFiltroReporte::Eleccion(const QString &nombre) const { return valores_.value(nombre).primero.toInt(); }
void TFiltroReporte::FijarNumero(const QString &nombre, int valor) { valores_[nombre].primero = valor; }
int TFiltroReporte::Numero(const QString &nombre) const { return valores_.value(nombre).primero.toInt(); }
void TFiltroReporte::FijarNumeroReal(const QString &nombre, double valor) { valores_[nombre].primero = valor; }
double TFiltroReporte::NumeroReal(const QString &nombre) const { return valores_.value(nombre).primero.toDouble(); }

void TFiltroReporte::FijarTipos(const QString &nombre, const QList<int> &valores) {
  valores_[nombre].primero = QVariant::fromValue(valores);
}

// The type asked for must be exactly the one FijarTipos stored; a missing entry gives an empty
// list, the same as no item ticked.
QList<int> TFiltroReporte::Tipos(const QString &nombre) const {
  return valores_.value(nombre).primero.value<QList<int>>();
}

// `desde` and `hasta` are written only when the result is true. With "" and "C09" the range runs
// from the table's first code to "C09".
bool ObtenerRango(const QString &textoDesde, const QString &textoHasta, plat::Table &tabla, int campoClave,
                  QString &desde, QString &hasta) {
  if (textoDesde.isEmpty() && textoHasta.isEmpty()) return false;
  // Blanks the index name while it looks for the first or last record, so the order in use does
  // not decide the ends, then restores it. The record position is not put back, so callers should
  // not rely on it afterwards.
  auto extremo = [&tabla, campoClave](bool primero) {
    if (!tabla.isOpen()) return QString();
    const QString indice = tabla.indexName();
    if (!indice.isEmpty()) tabla.setIndexName(QString());
    primero ? tabla.first() : tabla.last();
    // At both ends at once means the table has no records; the end is then empty, as with a closed
    // table, while the range itself still counts as set.
    const QString v = tabla.eof() && tabla.bof() ? QString() : tabla.field(campoClave).asString();
    if (!indice.isEmpty()) tabla.setIndexName(indice);
    return v;
  };
  desde = textoDesde.isEmpty() ? extremo(true) : textoDesde;
  hasta = textoHasta.isEmpty() ? extremo(false) : textoHasta;
  return true;
}

QChar OperadorFiltro(int item) {
  switch (item) {
    case 1: return QLatin1Char('I');
    case 2: return QLatin1Char('D');
    default: return QLatin1Char(' ');
  }
}

int MinutosDelDia(const QString &hora, const QString &minutos, bool pm) {
  bool h = false, m = false;
  const int horas = hora.trimmed().toInt(&h), mins = minutos.trimmed().toInt(&m);
  // One unreadable text is enough for -1, so callers must test for it before storing the result as
  // minutes.
  if (!h || !m) return -1;
  // Twelve o'clock opens its half of the day: 12 AM is midnight, 12 PM noon.
  return (horas % 12) * 60 + mins + (pm ? 720 : 0);
}

// "15" gives "03", "24" and "-1" give "12", and "0" stays "00". `valida` tells only whether the
// text was a number, so it is true for "24" too. The half of the day is not reported: the caller
// must set PM itself for an hour of 13 or more.
QString NormalizarHora(const QString &texto, bool *valida) {
  bool ok = false;
  int h = texto.trimmed().toInt(&ok);
  if (valida) *valida = ok;
  if (!ok || h < 0 || h > 23) h = 12;
  else if (h >= 13) h -= 12;
  return QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
}

QString NormalizarMinutos(const QString &texto, bool *valida) {
  bool ok = false;
  int m = texto.trimmed().toInt(&ok);
  if (valida) *valida = ok;
  // Negative minutes become "00" and 75 becomes "59", both with `valida` true.
  if (!ok || m < 0) m = 0;
  else if (m > 59) m = 59;
  return QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
}

void LimitesDelMes(const QDate &dia, QDate &primero, QDate &ultimo) {
  if (!dia.isValid()) {
    primero = ultimo = QDate();
    return;
  }
  primero = QDate(dia.year(), dia.month(), 1);
  ultimo = QDate(dia.year(), dia.month(), dia.daysInMonth());
}

QString NombreMes(int mes) {
  static const char *const kMeses[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                       "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
  // The range test comes before the table is indexed, since months count from 1 and the table from
  // 0: month 9 reads entry 8, "septiembre".
  return mes >= 1 && mes <= 12 ? QString::fromLatin1(kMeses[mes - 1]) : QString();
}
