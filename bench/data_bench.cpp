// The table helpers against bare SQLite on the same database file and settings:
//  - numeracion: drawing 1,000 numbers through the numbering protocol, each draw committed on
//    its own as a station does, against BEGIN / SELECT / UPDATE / COMMIT per number;
//  - documento: a 10-line document (header, 10 lines, 10 stock updates, a cash row) written
//    through the helpers inside one transaction guard, against the same rows as prepared
//    statements in one transaction, the two taking turns document by document.
//  - the filter compiler's time against the number of terms (expected linear).
// Prints "ratio: <name> <helpers time / bare time>" per comparison at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

#include "core/base/contexto.h"
#include "core/base/formato_numerico.h"
#include "core/base/tablas.h"
#include "platform/data/internal.h"

namespace {

// Times the table helpers and hand-written SQLite on one temporary database, and leaves the
// seconds per iteration of each in Tiempos() under "<name>/helpers" and "<name>/bare". The helpers
// work through plat::Table, the bare side through a connection of its own that Bare opens on the
// same file. main sets the folder and the user code and creates the tables before the benchmarks
// run, since they take all three as given, and afterwards prints a ratio for each pair it finds
// complete. Recorrido and CompilarFiltro stand alone and feed no ratio.
constexpr int kNumeros = 1000;
constexpr int kLineas = 10;
constexpr int kProductos = 200;

QString &Carpeta() {
  static QString c;
  return c;
}

// A benchmark stores its figure after its loop by plain assignment, so when the library calls it
// again with more iterations the last call is the one that counts.
std::map<std::string, double> &Tiempos() {  // seconds per iteration
  static std::map<std::string, double> t;
  return t;
}

// Appends the four audit columns after the table's own, on a copy of the list. The counters table
// goes without them, which leaves its fields to be the counters alone.
plat::TableDef Def(const QString &name, QList<plat::FieldDef> fields, QList<plat::IndexDef> indexes,
                   bool audit = true) {
  if (audit)
    fields += {{"Usuario", plat::FieldType::String, 15},
               {"Estación", plat::FieldType::String, 3},
               {"Modificado", plat::FieldType::Date, 0},
               {"Reservado", plat::FieldType::String, 10}};
  return {name, fields, indexes};
}

void CrearTablas(const QString &c) {
  using plat::FieldType;
  QList<plat::FieldDef> contadores;
  for (const char *n : {"NDB", "NCR", "PAG", "LCM", "CHD", "FMN", "FCT", "DVV", "PRS", "NET", "ODC", "DVC",
                        "OPI", "REC", "OPC", "DTT"})
    contadores.append({n, FieldType::Integer, 0});
  plat::Database::CreateTable(c, Def("TBCONTAD", contadores, {}, false));
  const unsigned pk = plat::ixPrimary | plat::ixUnique;
  plat::Database::CreateTable(
      c, Def("TRVTAS",
             {{"Documento", FieldType::String, 10}, {"Tipo documento", FieldType::String, 3},
              {"Cliente", FieldType::String, 10}, {"Nombre", FieldType::String, 50},
              {"Emisión", FieldType::Date, 0}, {"Hora", FieldType::Time, 0},
              {"Subtotal", FieldType::Float, 0}, {"Impuesto", FieldType::Float, 0},
              {"Total", FieldType::Float, 0}, {"Status", FieldType::String, 1}},
             {{"", {"Documento", "Tipo documento"}, pk},
              {"Cliente_Emisión_", {"Cliente", "Emisión"}, plat::ixCaseInsensitive}}));
  // Orden is part of the primary key, yet neither way of writing a line gives it a value: it is an
  // AutoInc field, numbered on insertion.
  plat::Database::CreateTable(
      c, Def("TRIVTAS",
             {{"Documento", FieldType::String, 10}, {"Tipo documento", FieldType::String, 3},
              {"Orden", FieldType::AutoInc, 0}, {"Producto", FieldType::String, 15},
              {"Descripción", FieldType::String, 50}, {"Cantidad", FieldType::Float, 0},
              {"Precio", FieldType::Float, 0}, {"Depósito", FieldType::SmallInt, 0}},
             {{"", {"Documento", "Tipo documento", "Orden"}, pk}}));
  plat::Database::CreateTable(
      c, Def("TBINVENT",
             {{"Id", FieldType::String, 15}, {"Descripción", FieldType::String, 50},
              {"Existencia", FieldType::Float, 0}, {"Unidades vendidas", FieldType::Float, 0},
              {"Precio máximo", FieldType::Float, 0}},
             {{"", {"Id"}, pk}, {"Descripción_", {"Descripción"}, plat::ixCaseInsensitive}}));
  plat::Database::CreateTable(
      c, Def("TRCAJDIA",
             {{"Usuario caja", FieldType::String, 15}, {"Orden", FieldType::AutoInc, 0},
              {"Documento", FieldType::String, 10}, {"Monto", FieldType::Float, 0},
              {"Status", FieldType::String, 1}},
             {{"", {"Usuario caja", "Orden"}, pk}}));

  plat::Transaction t(c);
  plat::Table contad(c, "TBCONTAD");
  contad.open();
  contad.append();
  // Filled by position in the order of the list above; FCT, at index 6, is the counter both
  // numbering benchmarks draw from.
  for (int i = 0; i < 15; ++i) contad.field(i).setInteger(1);
  contad.post();
  plat::Table inv(c, "TBINVENT");
  inv.open();
  for (int i = 0; i < kProductos; ++i) {
    inv.append();
    inv.field("Id").setString(QString("P%1").arg(i, 5, 10, QChar('0')));
    inv.field("Descripción").setString(QString("Producto %1").arg(i));
    // Enough stock for a long run: a product loses 2 units in every 20 rounds of Documento, so it
    // would take ten million rounds to reach zero.
    inv.field("Existencia").setFloat(1e6);
    inv.post();
  }
  t.commit();
}

// ---- bare SQLite --------------------------------------------------------------------------

struct Bare {
  sqlite3 *db = nullptr;
  // Opens without the create flag, so CrearTablas must have made the file first.
  Bare() {
    const QByteArray path = (Carpeta() + "/tarsel.db").toUtf8();
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The engine's text order, so that the case-insensitive indexes can be written.
    plat::data::RegisterCollation(db);
    // The helpers hold another connection to this file; a lock met here is waited for up to 15
    // seconds instead of failing at once.
    sqlite3_busy_timeout(db, 15000);
    exec("PRAGMA journal_mode=WAL");
    // In WAL mode FULL syncs the log at each commit. That sync is much of what a small transaction
    // costs, so a laxer setting here would skew the ratios.
    exec("PRAGMA synchronous=FULL");
  }
  // Statements are to be finalized by whoever prepared them; with close_v2 a connection that still
  // has some lingers until the last is gone.
  ~Bare() { sqlite3_close_v2(db); }
  void exec(const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  // The caller owns the statement. Bad SQL ends the program with its message, as a null statement
  // would otherwise be timed doing nothing.
  sqlite3_stmt *prepare(const char *sql) {
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
      std::abort();
    }
    return s;
  }
};

void Texto(sqlite3_stmt *s, int i, const QString &v) {
  const QByteArray b = v.toUtf8();
  // The bytes belong to a local array that dies on return, so SQLITE_TRANSIENT makes SQLite take
  // its own copy. Positions count from 1.
  sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Runs a statement once and resets it for the next use. Resetting keeps the bound values, so a
// caller must bind again whatever changes. An error aborts, since a write that failed would pass
// for a fast one.
void Paso(sqlite3_stmt *s) {
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) std::abort();
  sqlite3_reset(s);
}

// ---- numbering ----------------------------------------------------------------------------

void NumeracionHelpers(benchmark::State &state) {
  plat::Table contad;
  AbrirTabla(contad, Carpeta(), "TBCONTAD", "");
  QElapsedTimer reloj;
  qint64 ns = 0;
  for (auto _ : state) {
    reloj.start();
    for (int i = 0; i < kNumeros; ++i) {
      // There is no transaction guard around this loop, so the thousand draws are a thousand
      // commits; adding one would merge them and no longer match the BEGIN and COMMIT per number
      // of NumeracionBare.
      EditarRegistro(contad);
      benchmark::DoNotOptimize(SiguienteContador(contad, ccFCT, 10));
      GrabarRegistro(contad);
    }
    ns += reloj.nsecsElapsed();
  }
  // Nanoseconds to seconds, shared among the iterations: 6e9 ns over 3 iterations gives 2 seconds
  // per thousand numbers.
  Tiempos()["numeracion/helpers"] = ns / 1e9 / double(state.iterations());
}

void NumeracionBare(benchmark::State &state) {
  Bare b;
  sqlite3_stmt *sel = b.prepare("SELECT rowid, \"FCT\" FROM \"TBCONTAD\" LIMIT 1");
  sqlite3_stmt *upd = b.prepare("UPDATE \"TBCONTAD\" SET \"FCT\" = ? WHERE rowid = ?");
  QElapsedTimer reloj;
  qint64 ns = 0;
  for (auto _ : state) {
    reloj.start();
    for (int i = 0; i < kNumeros; ++i) {
      // IMMEDIATE takes the write lock before the read, so no other connection can draw the same
      // number between the SELECT and the UPDATE.
      b.exec("BEGIN IMMEDIATE");
      sqlite3_step(sel);
      // Both columns are copied out before the reset, after which the row can no longer be read.
      const sqlite3_int64 id = sqlite3_column_int64(sel, 0), n = sqlite3_column_int64(sel, 1);
      sqlite3_reset(sel);
      benchmark::DoNotOptimize(QString::number(n).rightJustified(10, '0'));
      // The table holds the next number to hand out: a stored 1 is given as "0000000001" and 2 is
      // written back.
      sqlite3_bind_int64(upd, 1, n + 1);
      sqlite3_bind_int64(upd, 2, id);
      Paso(upd);
      b.exec("COMMIT");
    }
    ns += reloj.nsecsElapsed();
  }
  sqlite3_finalize(sel);
  sqlite3_finalize(upd);
  Tiempos()["numeracion/bare"] = ns / 1e9 / double(state.iterations());
}

// ---- a 10-line document -------------------------------------------------------------------

int g_doc = 0;

QString Producto(int linea) {
  return QString("P%1").arg((g_doc * kLineas + linea) % kProductos, 5, 10, QChar('0'));
}

struct DocumentoConHelpers {
  plat::Table cab, lin, inv, caja, contad;
  // The tables are opened once, when Documento builds the object ahead of its loop, so opening
  // them is not part of the measured time.
  DocumentoConHelpers() {
    AbrirTabla(contad, Carpeta(), "TBCONTAD", "");
    AbrirTabla(cab, Carpeta(), "TRVTAS", "");
    AbrirTabla(lin, Carpeta(), "TRIVTAS", "");
    AbrirTabla(inv, Carpeta(), "TBINVENT", "");
    AbrirTabla(caja, Carpeta(), "TRCAJDIA", "");
  }
  // Writes the 22 row changes of a document under one guard: header, 10 lines, 10 stock updates
  // and a cash row, made final together by the commit at the end. The number must be new, because
  // with the type it forms the primary key of the header.
  void grabar(const QString &numero) {
    plat::Transaction t(Carpeta());
    AgregarRegistro(cab);
    cab.field("Documento").setString(numero);
    cab.field("Tipo documento").setString("FCT");
    cab.field("Cliente").setString("01");
    cab.field("Nombre").setString("EVENTUAL CONTRIBUYENTE");
    cab.field("Emisión").setDate(QDate(2024, 5, 6));
    cab.field("Total").setFloat(116);
    cab.field("Status").setString("R");
    MarcarAuditoria(cab);
    GrabarRegistro(cab);
    for (int i = 0; i < kLineas; ++i) {
      AgregarRegistro(lin);
      lin.field("Documento").setString(numero);
      lin.field("Tipo documento").setString("FCT");
      lin.field("Producto").setString(Producto(i));
      lin.field("Descripción").setString("Producto");
      lin.field("Cantidad").setFloat(1);
      lin.field("Precio").setFloat(10);
      lin.field("Depósito").setInteger(1);
      MarcarAuditoria(lin);
      GrabarRegistro(lin);
    }
    for (int i = 0; i < kLineas; ++i) {
      // Places the table on the product's row, which the edit and post below then act on. The
      // product exists, as Producto stays within the codes that CrearTablas stored.
      inv.findKey({Producto(i)});
      EditarRegistro(inv);
      // The new stock is worked out here from the value read, where DocumentoBare leaves the sum
      // to the UPDATE itself.
      inv.field("Existencia").setFloat(inv.field("Existencia").asFloat() - 1);
      inv.field("Unidades vendidas").setFloat(inv.field("Unidades vendidas").asFloat() + 1);
      MarcarAuditoria(inv);
      GrabarRegistro(inv);
    }
    AgregarRegistro(caja);
    caja.field("Usuario caja").setString("ANA");
    caja.field("Documento").setString(numero);
    caja.field("Monto").setFloat(116);
    caja.field("Status").setString("A");
    MarcarAuditoria(caja);
    GrabarRegistro(caja);
    t.commit();
  }
};

struct DocumentoBare {
  // Must stay the first member: the statements below are prepared on it as they are initialized,
  // and it is closed after the destructor has finalized them.
  Bare b;
  sqlite3_stmt *cab = b.prepare(
      "INSERT INTO \"TRVTAS\" (\"Documento\", \"Tipo documento\", \"Cliente\", \"Nombre\", \"Emisión\", \"Total\", "
      "\"Status\", \"Usuario\", \"Modificado\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  sqlite3_stmt *lin = b.prepare(
      "INSERT INTO \"TRIVTAS\" (\"Documento\", \"Tipo documento\", \"Producto\", \"Descripción\", \"Cantidad\", "
      "\"Precio\", \"Depósito\", \"Usuario\", \"Modificado\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // CrearTablas gives "Unidades vendidas" no value, and NULL + 1 is NULL in SQL; IFNULL makes the
  // first sale count as 1.
  sqlite3_stmt *inv = b.prepare(
      "UPDATE \"TBINVENT\" SET \"Existencia\" = \"Existencia\" - 1, \"Unidades vendidas\" = "
      "IFNULL(\"Unidades vendidas\", 0) + 1, \"Usuario\" = ?, \"Modificado\" = ? WHERE \"Id\" = ?");
  sqlite3_stmt *caja = b.prepare(
      "INSERT INTO \"TRCAJDIA\" (\"Usuario caja\", \"Documento\", \"Monto\", \"Status\", \"Usuario\", "
      "\"Modificado\") VALUES (?, ?, ?, ?, ?, ?)");
  ~DocumentoBare() {
    for (sqlite3_stmt *s : {cab, lin, inv, caja}) sqlite3_finalize(s);
  }
  // Has to write the same columns as DocumentoConHelpers in the same order of steps, or the ratio
  // compares different work; a field added to one belongs in the other.
  void grabar(const QString &numero) {
    const QString hoy = "2024-05-06";
    b.exec("BEGIN IMMEDIATE");
    Texto(cab, 1, numero);
    Texto(cab, 2, "FCT");
    Texto(cab, 3, "01");
    Texto(cab, 4, "EVENTUAL CONTRIBUYENTE");
    Texto(cab, 5, hoy);
    sqlite3_bind_double(cab, 6, 116);
    Texto(cab, 7, "R");
    Texto(cab, 8, "ANA");
    Texto(cab, 9, hoy);
    Paso(cab);
    for (int i = 0; i < kLineas; ++i) {
      // The bindings outlast the reset in Paso, so just the product would need binding again; the
      // full set is bound per line, as the helpers set their fields per line.
      Texto(lin, 1, numero);
      Texto(lin, 2, "FCT");
      Texto(lin, 3, Producto(i));
      Texto(lin, 4, "Producto");
      sqlite3_bind_double(lin, 5, 1);
      sqlite3_bind_double(lin, 6, 10);
      sqlite3_bind_int(lin, 7, 1);
      Texto(lin, 8, "ANA");
      Texto(lin, 9, hoy);
      Paso(lin);
    }
    for (int i = 0; i < kLineas; ++i) {
      Texto(inv, 1, "ANA");
      Texto(inv, 2, hoy);
      Texto(inv, 3, Producto(i));
      Paso(inv);
    }
    Texto(caja, 1, "ANA");
    Texto(caja, 2, numero);
    sqlite3_bind_double(caja, 3, 116);
    Texto(caja, 4, "A");
    Texto(caja, 5, "ANA");
    Texto(caja, 6, hoy);
    Paso(caja);
    b.exec("COMMIT");
  }
};

// The two ways take turns, document by document, and which goes first alternates: the disk's
// sync time drifts with the machine's load, and two runs one after the other (a second each)
// gave ratios from 0.9 to 3.7 for the same code.
void Documento(benchmark::State &state) {
  DocumentoConHelpers helpers;
  DocumentoBare bare;
  QElapsedTimer reloj;
  qint64 nsHelpers = 0, nsBare = 0;
  for (auto _ : state) {
    // Global and raised before use, so numbers start at 1 and go on rising if the library calls
    // this function again; restarting would repeat primary keys.
    ++g_doc;
    // A letter and nine digits fill the 10 characters of Documento, and the letters H and B let
    // both ways file the same round in the same tables.
    const QString numeroHelpers = QString("H%1").arg(g_doc, 9, 10, QChar('0'));
    const QString numeroBare = QString("B%1").arg(g_doc, 9, 10, QChar('0'));
    for (int turno = 0; turno < 2; ++turno) {
      // In round 1 the first turn compares true with false, so the bare way opens and the helpers
      // follow; in round 2 the helpers open.
      const bool conHelpers = (turno == 0) == (g_doc % 2 == 0);
      reloj.start();
      if (conHelpers) helpers.grabar(numeroHelpers);
      else bare.grabar(numeroBare);
      (conHelpers ? nsHelpers : nsBare) += reloj.nsecsElapsed();
    }
  }
  // An iteration saves one document in each way, so the iteration count is the document count of
  // both. The library's own time covers the pair; the separate figures are these counters, in
  // microseconds.
  const double n = double(state.iterations());
  state.counters["helpers_us"] = nsHelpers / 1e3 / n;
  state.counters["bare_us"] = nsBare / 1e3 / n;
  Tiempos()["documento/helpers"] = nsHelpers / 1e9 / n;
  Tiempos()["documento/bare"] = nsBare / 1e9 / n;
}

// Walking 100,000 rows by an index whose first field has few values: the rows are read page
// by page, each page found by the index, so the walk costs the same at its end as at its start.
void Recorrido(benchmark::State &state) {
  // The function can be entered more than once, and creating the table and its keys again would
  // clash; the filling also stays ahead of the timed loop.
  static bool creada = false;
  if (!creada) {
    plat::Database::CreateTable(
        Carpeta(), Def("TRLIBROS",
                       {{"Documento", plat::FieldType::String, 10}, {"Tipo", plat::FieldType::String, 3},
                        {"Monto", plat::FieldType::Float, 0}},
                       {{"", {"Documento"}, plat::ixPrimary | plat::ixUnique},
                        {"Tipo_", {"Tipo"}, plat::ixCaseInsensitive}}));
    plat::Transaction t(Carpeta());
    plat::Table l(Carpeta(), "TRLIBROS");
    l.open();
    for (int i = 0; i < 100000; ++i) {
      l.append();
      l.field("Documento").setString(QString::number(i).rightJustified(10, '0'));
      // Multiples of 3 get "DVV": 33,334 rows against 66,666 "FCT". Runs of equal keys this long
      // make page limits fall between rows of the same type.
      l.field("Tipo").setString(i % 3 ? "FCT" : "DVV");
      l.field("Monto").setFloat(i);
      l.post();
    }
    t.commit();
    creada = true;
  }
  plat::Table l(Carpeta(), "TRLIBROS", "Tipo_");
  l.open();
  for (auto _ : state) {
    double suma = 0;
    // A full walk adds 0 to 99,999, which is 4,999,950,000; a different sum would mean rows
    // skipped or repeated.
    for (l.first(); !l.eof(); l.next()) suma += l.field("Monto").asFloat();
    benchmark::DoNotOptimize(suma);
  }
}

// Compiling a filter of n "or" terms: the time per term must stay flat as n grows (it grew
// with n when the text was rebuilt at every term: 40,000 terms took 90 s).
void CompilarFiltro(benchmark::State &state) {
  // The definition lives in memory alone, without a table behind it, as compiling needs just the
  // field that the terms name.
  plat::TableDef def;
  def.name = "FILTRO";
  def.fields = {{"Id", plat::FieldType::String, 10}};
  QStringList terminos;
  for (int i = 0; i < state.range(0); ++i) terminos << QStringLiteral("[Id]='x%1'").arg(i);
  const QString filtro = terminos.join(QStringLiteral(" or "));
  for (auto _ : state) benchmark::DoNotOptimize(plat::data::CompileFilter(filtro, def));
  // Hands the number of terms to the library, which Complexity() needs to fit the times to a
  // growth curve.
  state.SetComplexityN(state.range(0));
}

// Runs the two bounds and the powers of 4 between them: 2500, 4096, 16384 and 40000 terms.
BENCHMARK(CompilarFiltro)->RangeMultiplier(4)->Range(2500, 40000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(Recorrido)->Unit(benchmark::kMillisecond)->Iterations(2);
// Three iterations are 3,000 commits; NumeracionBare has the same fixed count, so both averages
// rest on equal work.
BENCHMARK(NumeracionHelpers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(NumeracionBare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Documento)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  FijarFormatoNumerico();  // the ratios are read by scripts: "." whatever the machine
  // Deletes the folder when it goes out of scope, so it has to live in main until the benchmarks
  // are done.
  QTemporaryDir dir;
  Carpeta() = dir.path();
  // Matches the "ANA" that DocumentoBare binds as the user.
  Contexto().FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
  CrearTablas(Carpeta());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto &t = Tiempos();
  for (const char *n : {"numeracion", "documento"}) {
    const std::string h = std::string(n) + "/helpers", b = std::string(n) + "/bare";
    // The counts are checked before indexing, since [] would insert a zero. When a command-line
    // filter leaves out one side of a pair, no ratio is printed; 3 seconds against 2 prints 1.50.
    if (t.count(h) && t.count(b) && t[b] > 0) std::printf("ratio: %s %.2f\n", n, t[h] / t[b]);
  }
  return 0;
}
