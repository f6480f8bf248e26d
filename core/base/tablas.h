#pragma once
// Opening tables, writing records and drawing document numbers the way every module does it,
// so that engine failures reach the user as the program's own messages and stations that
// share the data take turns instead of failing.
//
// Numbering a document (the counter row stays locked from the edit to the post, so numbers
// are unique and consecutive across stations):
//
//   plat::Table contad;
//   if (!AbrirTabla(contad, Contexto().RutaDatos, "TBCONTAD", "")) return false;
//   if (!EditarRegistro(contad)) return false;          // asks 526 after 40 silent tries
//   plat::Transaction t(Contexto().RutaDatos);                     // the rest of the save, all or nothing
//   const QString numero = SiguienteContador(contad, ccFCT, 10);
//   if (!GrabarRegistro(contad, &error)) { ...error... }
//   ... header, lines, stock (AgregarRegistro/EditarRegistro + MarcarAuditoria + GrabarRegistro)
//   t.commit();                                         // the counter row is freed here
//
// Take the counter lock before opening the transaction: a question to the user never waits
// while a transaction is open (inside one, a lock that stays taken answers false instead).
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <functional>
#include <type_traits>

#include "core/base/excepciones.h"
#include "platform/data/data.h"

// Field positions of the counter row of "TBCONTAD".
enum TCampoContador {
  ccNDB = 0, ccNCR, ccPAG, ccLCM, ccCHD, ccFMN, ccFCT, ccDVV,
  ccPRS, ccNET, ccODC, ccDVC, ccOPI, ccREC, ccOPC, ccDTT
};

// Opens the table when it is not open yet (an open table is left untouched). An empty index
// name keeps the table's current index. Engine failures show their message (512-524) and
// answer false; other errors go on to the caller.
bool AbrirTabla(plat::Table &tabla, const QString &carpeta, const QString &nombre, const QString &indice);

// The message AbrirTabla shows for an engine error code (524 for any other).
int MensajeErrorApertura(int codigoMotor);

// Append a record / put the current record in edit state (locking it), retrying silently 40
// times, then asking 525 / 526; No answers false. A database server that cannot be reached is
// asked at once (528); `sinServidor`, when given, tells whether the No was said to that question,
// so that the caller says nothing more (the person knows why nothing was done).
bool AgregarRegistro(plat::Table &tabla, bool *sinServidor = nullptr);
bool EditarRegistro(plat::Table &tabla, bool *sinServidor = nullptr);

// Post the record being edited or inserted. A failure cancels the edit and answers false, with
// the engine's text in `error` when given ("" after success). Within a transaction a full disk or
// a folder that takes no writes goes on as the engine raised it, the record still being edited.
bool GrabarRegistro(plat::Table &tabla, QString *error = nullptr);
// Delete the current record; false on failure, the engine's text in `error` when given.
bool EliminarRegistro(plat::Table &tabla, QString *error = nullptr);

// "Usuario" := the current user's code, "Estación" := empty, "Modificado" := now. A table
// without those columns shows the engine's text and the save goes on.
void MarcarAuditoria(plat::Table &tabla);

// The counter's value zero-padded to `ancho`; in edit or insert state the counter then
// becomes value + 1.
QString SiguienteContador(plat::Table &tabla, int campo, int ancho);

// Failure log in "control.ini" [Fallas de Transacciones]. Kind 1: sales and receivables;
// kind 2: purchases and payables. Errors writing the file go on to the caller (ETarsel).
void RegistrarFallaTransaccion(int tipo, const QString &numero, const QString &nombreTipo,
                               const QDateTime &emision, const QString &proveedor);
// ---- Money at rest is whole cents --------------------------------------------------------------
//
// An amount written to a money column (ColumnasDeDinero) that is not whole cents is a fault of
// the program, whoever writes it (a document, a master, a utility, the data upgrade). Under the
// tests (TARSEL_CENTAVOS_ESTRICTOS set to 1, as every test program sets it) it refuses the write:
// ETarsel kMontoConFraccionDeCentavo naming the table, the field and the amount. In a shop's run
// no sale is refused for a crumb: the amount is written rounded to the cent, and those words with
// what was kept (kMontoRedondeado) go to the notes of the program's faults, "Errores" in the data
// folder's "control.ini", never among the failed transactions: the record was saved. What is not
// a number at all (NaN, an infinity) is refused in every run.
constexpr int kMontoConFraccionDeCentavo = 2539;
constexpr int kMontoRedondeado = 2542;
// The amount to write in `campo` of `tabla` (raises as above).
double MontoAGrabar(const QString &tabla, const QString &campo, double monto);
// Sets the rule above on the money columns of `tabla` (none: a table outside the catalogue).
void VigilarCentavos(plat::Table &tabla);
// Sets it on every table the process opens that has no check of its own: every program (and
// every test program) calls it as it starts.
void VigilarCentavosDeTodasLasTablas();

// Message 1156 when the failure log has entries.
void AvisarFallasTransacciones();

// Who stamps records and signs the failure log: Contexto().FuenteCodigoUsuario and
// FuenteNombreUsuario when set (tests, the users module), else the logged-in user ("Sin Usuario"
// when there is none). The silent retries of AgregarRegistro/EditarRegistro pause
// Contexto().PausaReintentoMs between tries.
QString CodigoUsuarioAuditoria();
QString NombreUsuarioAuditoria();

// ---- Texts that must fit their fields ---------------------------------------------------------
//
// A text that does not fit its field is refused, never cut: a cut one would be stored as
// something nobody typed. Sizes and lengths are in characters (Unicode code points: an emoji or
// a CJK ideograph is one, as a person counts it, though QString holds some as two units).

// Raises ETarsel 2534 when `texto` is longer than the field of the open table (nothing for a
// field without a size, such as a memo).
void ComprobarLargo(plat::Table &tabla, const QString &campo, const QString &texto);
// The size in characters of a field of an open table; 0 for a field without a size, a table that
// is not open or none.
int TamanoCampo(const plat::Table *tabla, const QString &campo);
// Message 2534 for a field of `tamano` characters given a text of `largo`.
ETarsel TextoDemasiadoLargo(const QString &campo, int tamano, int largo);

// ---- Reading rows by the names the program gives their fields ---------------------------------

// A field by its catalogue name (stored under the schema's spelling, NombreCampoAlmacenado).
plat::Field CampoTabla(plat::Table &tabla, const char *nombre);
double RealCampo(plat::Table &tabla, const char *nombre);
QString TextoCampo(plat::Table &tabla, const char *nombre);

// Exact key on the primary index, the table's own index put back afterwards; with `releer` the
// rows other stations wrote are read first. False for a table that is not open.
bool BuscarClavePrimaria(plat::Table *tabla, const QVariantList &clave, bool releer = true);
// The same without reading again on a key not found, the index put back also when the look-up
// fails. `conLaLectura`: a row read alongside another just read (a product's currency or category
// after the product) is kept without reading it again while the database has not changed since
// (plat::Table::findKeyAsOfLastRead).
bool BuscarEnClavePrimaria(plat::Table *tabla, const QVariantList &clave, bool conLaLectura);
// The record with the primary key, locked and in edit, read once under its lock (with
// EditarRegistro's retries). False when there is none or the lock was not given.
bool EditarClavePrimaria(plat::Table *tabla, const QVariantList &clave);

// Walks, on the index `indice` (empty: the primary one) and after re-reading, the rows whose key
// starts with `prefijo`; the range and the table's own index are put back afterwards, also when
// `f` raises. `f` may answer false to stop; the walk answers whether it went to the end.
template <class F>
bool RecorrerIndice(plat::Table *tabla, const QString &indice, const QVariantList &prefijo, F f) {
  if (tabla == nullptr || !tabla->isOpen()) return true;
  const QString anterior = tabla->indexName();
  if (anterior != indice) tabla->setIndexName(indice);
  tabla->refresh();
  tabla->setRange(prefijo, prefijo);
  auto volver = [&] {
    tabla->cancelRange();
    if (tabla->indexName() != anterior) tabla->setIndexName(anterior);
  };
  bool seguir = true;
  try {
    for (tabla->first(); seguir && !tabla->eof(); tabla->next()) {
      if constexpr (std::is_same_v<decltype(f(*tabla)), void>) f(*tabla);
      else seguir = f(*tabla);
    }
  } catch (...) {
    volver();
    throw;
  }
  volver();
  return seguir;
}

// The same on the primary index.
template <class F>
bool RecorrerPrefijo(plat::Table *tabla, const QVariantList &prefijo, F f) {
  return RecorrerIndice(tabla, QString(), prefijo, f);
}

// Walks, after re-reading, the rows that `filtro` (the engine's filter syntax) lets through; the
// table's own filter and its current row are put back afterwards, also when `f` raises.
template <class F>
void RecorrerFiltro(plat::Table *tabla, const QString &filtro, F f) {
  if (tabla == nullptr || !tabla->isOpen()) return;
  const QString anterior = tabla->filter();
  const bool filtrada = tabla->filtered();
  const plat::Bookmark fila = tabla->bookmark();
  auto volver = [&] {
    tabla->setFiltered(false);
    tabla->setFilter(anterior);
    tabla->setFiltered(filtrada);
    tabla->gotoBookmark(fila);
  };
  try {
    tabla->setFilter(filtro);
    tabla->setFiltered(true);
    tabla->refresh();
    for (tabla->first(); !tabla->eof(); tabla->next()) f(*tabla);
  } catch (...) {
    volver();
    throw;
  }
  volver();
}
