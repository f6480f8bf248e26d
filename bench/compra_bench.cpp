// Saving a 100-line purchase through the purchase document (header, lines, stock by warehouse,
// average, current and previous cost, prices and statistics, in one transaction), against the
// same rows and product updates written in bare SQL in one transaction. Prints
// "ratio: compra_registro <document time / bare time>" at the end.
#include <benchmark/benchmark.h>

#include "bench/informe_tiempos.h"
#include "bench/pasos_grabacion.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/formato_numerico.h"
#include "core/base/tablas.h"
#include "core/datafiles/tablas_esquema.h"
#include "purchases/compras.h"

namespace {

// Saves the same purchase in two ways against one database folder and compares the seconds they
// take. RegistroDocumento builds a TCompras document with the clock paused and times its
// Registrar, while RegistroDirecto runs prepared statements with the figures written in as
// literals. Both reach the data through Carpeta() and walk the product list in blocks of 100, so
// the quantities, prices and codes in one must be kept equal to those in the other. main has
// CorrerSobreDatos run them over the rows of CrearDatos, then divides the two times it gets back.
constexpr int kProductos = 1000;
constexpr int kLineas = 100;

QString &Carpeta() {
  static QString c;
  return c;
}

// Shared because RegistroDocumento marks the start and end of its saves here and main prints the
// result after the runs.
TPasosGrabacion &Pasos() {
  static TPasosGrabacion p;
  return p;
}

// Pads to seven digits, so Codigo(42) is "P0000042"; both ways must find the rows that CrearDatos
// stored under these codes.
QString Codigo(int i) { return QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')); }
QString N(const char *campo) { return NombreCampoAlmacenado(QString::fromUtf8(campo)); }

void CrearDatos(const QString &carpeta) {
  for (int numero : {2465, 3091, 2985, 2430, 4055, 4068, 3780, 3850, 6630}) {
    plat::Table t;
    t.setFolder(carpeta);
    CrearTablaDesdeEsquema(t, numero, false);
  }
  // The tables exist before this transaction opens; it covers the rows alone, so the 1,000
  // products cost one commit.
  plat::Transaction tr(carpeta);
  plat::Table contador(carpeta, "TBCONTAD");
  contador.open();
  contador.append();
  contador.field("DVC").setInteger(1);
  contador.post();
  plat::Table moneda(carpeta, "TBMONEDA");
  moneda.open();
  moneda.append();
  moneda.field("Id").setString("BS");
  moneda.field(N("Factor cambio")).setFloat(1);
  moneda.post();
  plat::Table proveedor(carpeta, "TBPROVEE");
  proveedor.open();
  proveedor.append();
  proveedor.field("Id").setString("PR1");
  proveedor.field("Nombre").setString("Proveedor");
  proveedor.post();
  plat::Table inv(carpeta, "TBINVENT");
  inv.open();
  for (int i = 0; i < kProductos; ++i) {
    inv.append();
    inv.field("Id").setString(Codigo(i));
    inv.field("Tipo").setString("P");
    inv.field("Moneda").setString("BS");
    inv.field(N("Descripción")).setString(QStringLiteral("Producto %1").arg(i));
    inv.field(N("Costo actual")).setFloat(5);
    inv.field(N("Costo promedio")).setFloat(5);
    // RegistroDirecto reads Cantidad alone and writes the same sum to both stock columns, which is
    // right only while the two start equal.
    inv.field("Cantidad").setFloat(10);
    inv.field("Existencia Deposito 1").setFloat(10);
    inv.post();
  }
  tr.commit();
}

// The library may call a benchmark function several times, with a new object in each call; the
// static counter carries on across them, so a number is not drawn twice.
class TCompraBench : public TCompras {
 public:
  TTransacciones TipoDocumento() const override { return FCM; }
  // The provider's own numbers, unique over every run of the benchmark.
  static inline int Siguiente = 0;

 protected:
  // Gives "D1", "D2" and so on; the prefix keeps them apart from the "S" numbers that
  // RegistroDirecto files under the same provider and type.
  bool AsignarNumero() override {
    Numero = QStringLiteral("D%1").arg(++Siguiente);
    return true;
  }
};

void RegistroDocumento(benchmark::State &state) {
  TContextoInstalado contexto;
  contexto->RutaDatos = Carpeta();
  TCompraBench compra;
  compra.CampoFechaEstadistica = QStringLiteral("Ultima compra");
  compra.CampoNumeroEstadistica = QStringLiteral("Número comprados");
  compra.CampoMontoEstadistica = QStringLiteral("Monto comprado");
  if (!compra.AbrirTablas(Carpeta())) {
    state.SkipWithError("tablas");
    return;
  }
  int base = 0;
  Pasos().Medir(compra);
  for (auto _ : state) {
    // Building the document stays outside the measured time; the clock runs again just before
    // Registrar.
    state.PauseTiming();
    compra.NuevoDocumento();
    compra.AsignarProveedor("PR1");
    for (int i = 0; i < kLineas; ++i) {
      TInventarioItemCompra &l = compra.AgregarLinea();
      l.AsignarCodigo(Codigo((base + i) % kProductos));
      // 2 units at 7 make the 14 per line, and the 1400 per document, that RegistroDirecto has as
      // literals.
      l.AsignarCantidad(2);
      l.AsignarPrecio(7);
    }
    base += kLineas;
    state.ResumeTiming();
    Pasos().Empezar();
    try {
      benchmark::DoNotOptimize(compra.Registrar());
    } catch (const ETarsel &e) {
      // The library accepts leaving the loop early only once the run is marked as failed, so this
      // call must come before the break.
      state.SkipWithError((e.Texto() + QStringLiteral(": ") + compra.CausaFalla).toStdString().c_str());
      break;
    }
    Pasos().Terminar();
  }
}

void RegistroDirecto(benchmark::State &state) {
  QSqlDatabase db = plat::Database::Connection(Carpeta());
  static int documento = 0;
  int base = 0;
  QSqlQuery encabezado(db), linea(db), lee(db), actualiza(db);
  encabezado.prepare(QStringLiteral("INSERT INTO TRCMPS (Documento, \"Tipo documento\", Proveedor, \"%1\", Status) "
                                    "VALUES (?, 'FCM', 'PR1', ?, 'R')")
                         .arg(N("Total Items")));
  linea.prepare(QStringLiteral("INSERT INTO TRICMPS (Documento, \"Tipo documento\", Proveedor, Orden, \"Id Producto\", "
                               "Costo, Cantidad, Total, Status) VALUES (?, 'FCM', 'PR1', ?, ?, 7, 2, 14, 'R')"));
  lee.prepare(QStringLiteral("SELECT Cantidad, \"%1\", \"%2\" FROM TBINVENT WHERE Id = ?")
                  .arg(N("Costo promedio"), N("Costo actual")));
  // Column names cannot be bound, so arg() writes them into the text. The five bound values are
  // stock, warehouse stock, average cost, previous cost and product code, in that order.
  actualiza.prepare(QStringLiteral("UPDATE TBINVENT SET Cantidad = ?, \"Existencia Deposito 1\" = ?, \"%1\" = ?, "
                                   "\"%2\" = 7, \"%3\" = ?, \"%4\" = \"%4\" + 2, \"%5\" = \"%5\" + 14 WHERE Id = ?")
                        .arg(N("Costo promedio"), N("Costo actual"), N("Costo anterior"), N("Número comprados"),
                             N("Monto comprado")));
  for (auto _ : state) {
    // One commit covers 301 statements: the header, then an insert, a read and an update for each
    // of the 100 lines.
    db.transaction();
    const QString numero = QStringLiteral("S%1").arg(++documento);
    encabezado.bindValue(0, numero);
    encabezado.bindValue(1, 1400);
    encabezado.exec();
    for (int i = 0; i < kLineas; ++i) {
      const QString codigo = Codigo((base + i) % kProductos);
      linea.bindValue(0, numero);
      linea.bindValue(1, i + 1);
      linea.bindValue(2, codigo);
      linea.exec();
      lee.bindValue(0, codigo);
      lee.exec();
      lee.next();
      const double existencia = lee.value(0).toDouble(), promedio = lee.value(1).toDouble();
      const double actual = lee.value(2).toDouble();
      actualiza.bindValue(0, existencia + 2);
      actualiza.bindValue(1, existencia + 2);
      // Weighted average of old stock and new units: 10 at 5 plus 2 for 14 gives 64 / 12, about
      // 5.33. With no stock to weigh, the purchase price of 7 stands.
      actualiza.bindValue(2, existencia > 0 ? (existencia * promedio + 14) / (existencia + 2) : 7);
      // The current cost read before the update becomes the previous one, as the same statement
      // overwrites it with 7.
      actualiza.bindValue(3, actual);
      actualiza.bindValue(4, codigo);
      actualiza.exec();
    }
    db.commit();
    base += kLineas;
  }
}

// main looks the times up by these function names, so a rename has to be made there too.
BENCHMARK(RegistroDocumento)->Unit(benchmark::kMillisecond);
BENCHMARK(RegistroDirecto)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  FijarFormatoNumerico();  // the ratios are read by scripts: "." whatever the machine
  VigilarCentavosDeTodasLasTablas();  // the saves measured pass the money gate, as the program's do
  auto tiempos = CorrerSobreDatos(argc, argv, Carpeta(), CrearDatos);
  const double documento = tiempos["RegistroDocumento"];
  const double directo = tiempos["RegistroDirecto"];
  Pasos().Imprimir();
  if (directo > 0) std::printf("ratio: compra_registro %.2f\n", documento / directo);
  return 0;
}
