// The lookup window over a 100,000-row table: opening it and following ten keystrokes of an
// incremental search, against the same page reads as bare SQL statements on the same database.
// Prints "ratio: lookup <lookup time / bare time>" at the end.
#include <benchmark/benchmark.h>

#include "bench/informe_tiempos.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <map>
#include <random>

#include "core/base/formato_numerico.h"
#include "core/widgets/busqueda.h"

namespace {

// CrearTabla fills TBINVENT once, and both benchmarks then read it from the folder held in
// Carpeta(). One iteration of either is an opening page followed by the ten prefixes of
// Busquedas(). Consulta plays them into the window from a timer, while SqlDirecto runs eleven
// SELECT statements. main divides the two times that CorrerSobreDatos returns by benchmark name.
constexpr int kFilas = 100000;
constexpr int kPagina = 30;

// Returned by reference because CorrerSobreDatos writes the temporary folder's path into it before
// the table is created.
QString &Carpeta() {
  static QString c;
  return c;
}

const QStringList &Busquedas() {
  static const QStringList b = {"m",     "ma",     "mar",     "mart",     "marti",
                                "martil", "martill", "martillo", "martillo ", "martillo d"};
  return b;
}

void CrearTabla(const QString &carpeta) {
  plat::TableDef d;
  d.name = "TBINVENT";
  d.fields = {{"Código", plat::FieldType::String, 15},
              {"Nombre", plat::FieldType::String, 40},
              {"Precio", plat::FieldType::Float, 0}};
  // Consulta asks for "Nombre_" by this name, so the two spellings must stay equal. The index is
  // not unique because the generated names can repeat.
  d.indexes = {{"", {"Código"}, plat::ixPrimary | plat::ixUnique},
               {"Nombre_", {"Nombre"}, plat::ixCaseInsensitive}};
  plat::Database::CreateTable(carpeta, d);
  static const char *palabras[] = {"martillo", "clavo", "tornillo", "pintura", "brocha", "cable",
                                   "tubo", "llave", "cinta", "mecha", "sierra", "lija"};
  static const char *medidas[] = {"de acero", "de cobre", "galvanizado", "1/2", "3/4", "grande",
                                  "pequeño", "rojo", "azul", "doble"};
  // A fixed seed gives the same random sequence on every run.
  std::mt19937 r(7);
  plat::Transaction t(carpeta);
  plat::Table tabla(carpeta, "TBINVENT");
  tabla.open();
  for (int i = 0; i < kFilas; ++i) {
    tabla.append();
    tabla.field("Código").setString(QString("P%1").arg(i, 7, 10, QChar('0')));
    // The two-argument arg fills %1 and %2 in one pass and the last arg fills %3, giving names
    // such as "martillo de acero 512".
    tabla.field("Nombre").setString(QString::fromUtf8("%1 %2 %3")
                                        .arg(QString::fromUtf8(palabras[r() % 12]),
                                             QString::fromUtf8(medidas[r() % 10]))
                                        .arg(r() % 1000));
    // Prices run from 0 to 999.99: a draw of 12345 gives 123.45.
    tabla.field("Precio").setFloat((r() % 100000) / 100.0);
    tabla.post();
  }
  t.commit();
}

void Consulta(benchmark::State &state) {
  plat::Table tabla(Carpeta(), "TBINVENT");
  tabla.open();
  // Built once outside the loop, so its construction is not timed; the search settings and Clave
  // are set afresh in each iteration.
  TInformacionForm form;
  for (auto _ : state) {
    form.Tabla = &tabla;
    form.TitulosBusqueda = {QString::fromUtf8("Código"), "Nombre"};
    form.IndicesBusqueda = {"", "Nombre_"};
    form.BotonInicial = 2;
    form.CampoClave = 0;
    form.Columnas = {0, 1, 2, -1};
    form.Clave.clear();
    // Queued before Ejecutar, so the typing runs once the window processes events. accept() then
    // ends the search without a user.
    QTimer::singleShot(0, [&] {
      for (const QString &t : Busquedas()) form.EBuscar->setText(t);
      form.accept();
    });
    form.Ejecutar();
    benchmark::DoNotOptimize(form.Clave);
  }
}

void SqlDirecto(benchmark::State &state) {
  QSqlDatabase db = plat::Database::Connection(Carpeta());
  QSqlQuery primera(db), buscar(db);
  // Both statements are prepared before the loop, leaving only execution and row reading in the
  // measured time.
  primera.prepare(QString::fromUtf8(
      "SELECT \"Código\", \"Nombre\", \"Precio\" FROM \"TBINVENT\" ORDER BY \"Nombre\" COLLATE TARSEL_ES LIMIT %1")
                      .arg(kPagina));
  // The bound starts the page at the first name not below the typed text. "mart" therefore reads
  // up to 30 names from that point on, even ones that do not begin with it.
  buscar.prepare(QString::fromUtf8(
      "SELECT \"Código\", \"Nombre\", \"Precio\" FROM \"TBINVENT\" WHERE \"Nombre\" COLLATE TARSEL_ES >= ? "
      "ORDER BY \"Nombre\" COLLATE TARSEL_ES LIMIT %1").arg(kPagina));
  for (auto _ : state) {
    primera.exec();
    while (primera.next()) benchmark::DoNotOptimize(primera.value(1));
    for (const QString &t : Busquedas()) {
      buscar.bindValue(0, t);
      buscar.exec();
      while (buscar.next()) benchmark::DoNotOptimize(buscar.value(1));
    }
  }
}

BENCHMARK(Consulta)->Unit(benchmark::kMillisecond);
BENCHMARK(SqlDirecto)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  // Must precede QApplication, which picks its platform plugin when constructed. A value already
  // in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  FijarFormatoNumerico();  // the ratios are read by scripts: "." whatever the machine
  auto tiempos = CorrerSobreDatos(argc, argv, Carpeta(), CrearTabla);
  // The keys must match the registered function names. A benchmark that did not run reads as 0,
  // and the test below then avoids dividing by it.
  const double consulta = tiempos["Consulta"];
  const double directo = tiempos["SqlDirecto"];
  if (directo > 0) std::printf("ratio: lookup %.2f\n", consulta / directo);
  return 0;
}
