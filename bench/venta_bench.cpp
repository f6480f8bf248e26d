// A sales document over a 100,000-product table: adding one line by product code (the product,
// its currency, category and opening price loaded into the line), against the bare keyed read of
// the product row; and saving a 100-line cash invoice through the invoice object (header, lines,
// serials, stock, serial stock, cash-register and fiscal-book rows, counter) against writing the
// same rows with bare SQL in one transaction. Prints "ratio: venta_linea <line / bare read>" and
// "ratio: venta_registro <invoice save / bare rows>" at the end.
#include <benchmark/benchmark.h>

#include "bench/informe_tiempos.h"
#include "bench/pasos_grabacion.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <random>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/formato_numerico.h"
#include "core/base/tablas.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/inifile.h"
#include "sales/factura_venta.h"
#include "sales/ventas.h"

namespace {

// The invoice benchmarks reach product 99 * 7 = 693, so this can't drop below 694 without leaving
// lines whose code is in no row.
constexpr int kProductos = 100000;

// Starts empty. main passes it to CorrerSobreDatos along with CrearDatos, and the benchmarks read
// it when they run, not when they are registered.
QString &Carpeta() {
  static QString c;
  return c;
}

TPasosGrabacion &Pasos() {
  static TPasosGrabacion p;
  return p;
}

// Zero-padded to seven digits, so product 42 is "P0000042" and the codes all have the same length.
QString Codigo(int i) { return QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')); }

// The tables a sales document opens, from the schema, and the rows the line reads.
void CrearDatos(const QString &carpeta) {
  for (int numero : {2465, 2935, 2985, 6630, 3130, 2430, 6535, 4055, 4068, 6580, 6555, 6520, 3470, 3550, 3620, 3700,
                     3260, 4010, 3300}) {
    plat::Table t;
    t.setFolder(carpeta);
    CrearTablaDesdeEsquema(t, numero, false);
  }
  // The tables are made before this transaction opens; it holds only the rows, over 100,000 of
  // them, and commits them together at the end.
  plat::Transaction tr(carpeta);
  plat::Table moneda(carpeta, "TBMONEDA");
  moneda.open();
  moneda.append();
  moneda.field("Id").setString("BS");
  moneda.field(NombreCampoAlmacenado("Factor cambio")).setFloat(1);
  moneda.post();
  plat::Table categoria(carpeta, "TBCATEGO");
  categoria.open();
  categoria.append();
  categoria.field("Id").setString("GEN");
  categoria.field(NombreCampoAlmacenado("Tipo comisión")).setString("1");
  categoria.post();
  plat::Table contador(carpeta, "TBCONTAD");
  // The counter's single row has to exist: the bare UPDATE in RegistroDirecto changes a row but
  // never creates one.
  contador.open();
  contador.append();
  contador.post();
  plat::Table cliente(carpeta, "TBCLIENT");
  cliente.open();
  cliente.append();
  cliente.field("Id").setString("C1");
  cliente.field("Nombre").setString("Cliente Uno");
  cliente.field(NombreCampoAlmacenado(QString::fromUtf8("Denominación fiscal"))).setString("CN");
  cliente.field(NombreCampoAlmacenado("Tipo de precio")).setString("1");
  cliente.post();
  plat::Table vendedor(carpeta, "TBVENDED");
  vendedor.open();
  vendedor.append();
  vendedor.field("Id").setString("V1");
  vendedor.field("Nombre").setString("Vendedor Uno");
  vendedor.post();
  plat::Table inv(carpeta, "TBINVENT");
  inv.open();
  for (int i = 0; i < kProductos; ++i) {
    inv.append();
    inv.field("Id").setString(Codigo(i));
    inv.field("Tipo").setString("P");
    inv.field(NombreCampoAlmacenado(QString::fromUtf8("Categoría"))).setString("GEN");
    inv.field("Moneda").setString("BS");
    inv.field(NombreCampoAlmacenado(QString::fromUtf8("Descripción"))).setString(QStringLiteral("Producto %1").arg(i));
    // Prices run from 10 to 109 and repeat every hundred products: product 250 costs 60.
    inv.field(NombreCampoAlmacenado(QString::fromUtf8("Precio máximo"))).setFloat(10 + i % 100);
    inv.field(NombreCampoAlmacenado("Impuesto")).setFloat(16);
    inv.field("Cantidad").setFloat(1000);
    inv.field("Existencia Deposito 1").setFloat(1000000);
    inv.field("Cantidad").setFloat(1000000);
    // One product in ten is sold by serial number.
    if (i % 10 == 0) inv.field("Serial").setString("T");
    inv.post();
  }
  tr.commit();
}

// Times adding a line and giving it a product code. The document is never saved, so its
// AsignarNumero can simply refuse.
void LineaPorCodigo(benchmark::State &state) {
  TContextoInstalado contexto;
  contexto->RutaDatos = Carpeta();
  struct : TVentas {
    TTransacciones TipoDocumento() const override { return FCN; }
    bool AsignarNumero() override { return false; }
  } venta;
  if (!venta.AbrirTablas(Carpeta())) {
    state.SkipWithError("tablas");
    return;
  }
  // LecturaDirecta uses the same seed, so both benchmarks ask for the same sequence of codes and
  // their ratio compares like with like.
  std::mt19937 r(11);
  for (auto _ : state) {
    TInventarioItemVenta &l = venta.AgregarLinea();
    l.AsignarCodigo(Codigo(static_cast<int>(r() % kProductos)));
    benchmark::DoNotOptimize(l.Total);
    state.PauseTiming();
    // Removed off the clock, so each iteration starts from a document without lines and the new
    // one is at index 0. The reference l must not be used after this.
    venta.EliminarItem(0);
    state.ResumeTiming();
  }
}

void LecturaDirecta(benchmark::State &state) {
  QSqlQuery q(plat::Database::Connection(Carpeta()));
  // Prepared once outside the loop, so what is timed is binding the code, running the query and
  // fetching the row.
  q.prepare(QStringLiteral("SELECT * FROM \"TBINVENT\" WHERE \"Id\" = ?"));
  std::mt19937 r(11);
  for (auto _ : state) {
    q.bindValue(0, Codigo(static_cast<int>(r() % kProductos)));
    q.exec();
    if (q.next()) benchmark::DoNotOptimize(q.value(0));
  }
}

// The invoice's lines: 100 products, one in ten with a serial sold from stock.
constexpr int kLineasFactura = 100;
// Steps of 7 spread the lines over products 0 to 693 without repeating one, so each line updates a
// stock row of its own.
QString CodigoFactura(int i) { return Codigo(i * 7); }
bool ConSerial(int i) { return (i * 7) % 10 == 0; }
QString Serial(int iteracion, int i) { return QStringLiteral("S%1-%2").arg(iteracion).arg(i); }

// Puts the serials one invoice sells into the serial stock.
void SerialesEnExistencia(int iteracion) {
  // Called with the clock stopped, and committed before the sale begins, so the save finds the
  // serials in stock and their insertion isn't measured.
  plat::Transaction tr(Carpeta());
  plat::Table t(Carpeta(), "TBSERIAL");
  t.open();
  for (int i = 0; i < kLineasFactura; ++i) {
    if (!ConSerial(i)) continue;
    t.append();
    t.field("Id").setString(CodigoFactura(i));
    t.field("Serial").setString(Serial(iteracion, i));
    t.field(NombreCampoAlmacenado(QString::fromUtf8("Depósito"))).setInteger(1);
    t.post();
  }
  tr.commit();
}

// Only the save is timed; stocking the serials and filling the 100 lines happen while the clock is
// paused. One invoice object serves all iterations, with NuevoDocumento starting each document.
void RegistroFactura(benchmark::State &state) {
  TContextoInstalado contexto;
  contexto->RutaDatos = Carpeta();
  contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
  TFacturaVenta venta;
  venta.Gaveta = [] {};
  if (!venta.AbrirTablas(Carpeta())) {
    state.SkipWithError("tablas");
    return;
  }
  int iteracion = 0;
  // Attached once to the invoice object before the loop. Empezar and Terminar then bracket each
  // save, inside the timed stretch, and main prints the result after the runs.
  Pasos().Medir(venta);
  for (auto _ : state) {
    state.PauseTiming();
    ++iteracion;
    SerialesEnExistencia(iteracion);
    venta.NuevoDocumento();
    venta.AsignarCliente("C1");
    venta.AsignarVendedor("V1");
    for (int i = 0; i < kLineasFactura; ++i) {
      TInventarioItemVenta &l = venta.AgregarLinea();
      l.AsignarCodigo(CodigoFactura(i));
      l.AsignarCantidad(1);
      // One serial for a quantity of one, and the same text that SerialesEnExistencia has just
      // stored for this iteration and line.
      if (ConSerial(i)) l.Seriales = std::make_unique<QStringList>(QStringList{Serial(iteracion, i)});
    }
    state.ResumeTiming();
    Pasos().Empezar();
    if (!venta.Registrar()) state.SkipWithError("no grabada");
    Pasos().Terminar();
  }
}

// The same rows written with bare SQL in one transaction: header, lines, serial rows, stock per
// product, serial stock, counter, cash-register and fiscal-book rows.
void RegistroDirecto(benchmark::State &state) {
  QSqlDatabase db = plat::Database::Connection(Carpeta());
  // RegistroFactura counts from 1, so starting here keeps the serials of the two benchmarks apart
  // in the shared folder.
  int iteracion = 100000;
  for (auto _ : state) {
    state.PauseTiming();
    ++iteracion;
    SerialesEnExistencia(iteracion);
    // Ten characters, the first invoice being "B000100001"; the iteration makes each number
    // different.
    const QString numero = QStringLiteral("B%1").arg(iteracion, 9, 10, QLatin1Char('0'));
    state.ResumeTiming();
    // Without an explicit transaction each statement would commit on its own, and the comparison
    // would measure hundreds of commits instead of one.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE \"TBCONTAD\" SET \"FCT\" = \"FCT\" + 1"));
    q.exec();
    q.prepare(QStringLiteral("INSERT INTO \"TRVTAS\" (\"Documento\", \"Tipo documento\", \"Cliente\", \"Nombre Cliente\", "
                             "\"Vendedor\", \"Total Items\", \"Total Operación\", \"Efectivo\", \"Status\") "
                             "VALUES (?, 'FCN', 'C1', 'Cliente Uno', 'V1', ?, ?, ?, 'R')"));
    q.addBindValue(numero);
    // The fixed figures agree with the lines below: 100 lines of 10.0 make 1000, their tax of 1.6
    // each makes 160, and the total is 1160.
    q.addBindValue(1000.0);
    q.addBindValue(1160.0);
    q.addBindValue(1160.0);
    q.exec();
    // Prepared once per invoice and run again for each line. After an exec, addBindValue starts
    // over at the first placeholder, so values must be added in the order of the question marks.
    QSqlQuery linea(db), stock(db), serial(db), fuera(db);
    linea.prepare(QStringLiteral("INSERT INTO \"TRIVTAS\" (\"Documento\", \"Tipo documento\", \"Orden\", \"Cliente\", "
                                 "\"Id Producto\", \"Descripción\", \"Precio\", \"Cantidad\", \"Total\", "
                                 "\"Impuesto\", \"Status\") VALUES (?, 'FCN', ?, 'C1', ?, ?, ?, 1, ?, ?, 'R')"));
    stock.prepare(QStringLiteral("UPDATE \"TBINVENT\" SET \"Cantidad\" = \"Cantidad\" - 1, \"Existencia Deposito 1\" = "
                                 "\"Existencia Deposito 1\" - 1 WHERE \"Id\" = ?"));
    serial.prepare(QStringLiteral("INSERT INTO \"TRSERIAL\" (\"Documento\", \"Tipo documento\", \"Proveedor\", \"Orden\", "
                                  "\"Serial\", \"ID Producto\", \"Status\") VALUES (?, 'FCN', '', ?, ?, ?, 'R')"));
    fuera.prepare(QStringLiteral("DELETE FROM \"TBSERIAL\" WHERE \"Id\" = ? AND \"Serial\" = ?"));
    for (int i = 0; i < kLineasFactura; ++i) {
      linea.addBindValue(numero);
      linea.addBindValue(i + 1);
      linea.addBindValue(CodigoFactura(i));
      linea.addBindValue(QStringLiteral("Producto"));
      linea.addBindValue(10.0);
      linea.addBindValue(10.0);
      linea.addBindValue(1.6);
      linea.exec();
      stock.addBindValue(CodigoFactura(i));
      stock.exec();
      // Ten of the 100 lines come here. Each records the serial as sold and deletes the stock row
      // SerialesEnExistencia added, so TBSERIAL doesn't grow from one iteration to the next.
      if (ConSerial(i)) {
        serial.addBindValue(numero);
        serial.addBindValue(i + 1);
        serial.addBindValue(Serial(iteracion, i));
        serial.addBindValue(CodigoFactura(i));
        serial.exec();
        fuera.addBindValue(CodigoFactura(i));
        fuera.addBindValue(Serial(iteracion, i));
        fuera.exec();
      }
    }
    q.prepare(QStringLiteral("INSERT INTO \"TRCAJDIA\" (\"Documento\", \"Tipo documento\", \"Sub identificador\", "
                             "\"Sub Sistema\", \"Tipo movimiento\", \"Monto Total\", \"Efectivo\") "
                             "VALUES (?, 'FCN', 'C1', 'VTA', 'E', ?, ?)"));
    q.addBindValue(numero);
    q.addBindValue(1160.0);
    q.addBindValue(1160.0);
    q.exec();
    q.prepare(QStringLiteral("INSERT INTO \"TRLIBROS\" (\"Documento\", \"Tipo documento\", \"Sub sistema\", \"Id\", "
                             "\"Total con impuesto\", \"Tipo impuesto\") VALUES (?, 'FCN', 'VTA', 'C1', ?, 'CN')"));
    q.addBindValue(numero);
    q.addBindValue(1160.0);
    q.exec();
    // Inside the timed stretch, so the cost of making the rows permanent counts.
    db.commit();
  }
}

// The fixed count becomes part of the reported name, "RegistroFactura/iterations:20", which main
// uses as a key: change the number here and there together.
BENCHMARK(RegistroFactura)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(RegistroDirecto)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(LineaPorCodigo)->Unit(benchmark::kMicrosecond);
BENCHMARK(LecturaDirecta)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  FijarFormatoNumerico();  // the ratios are read by scripts: "." whatever the machine
  VigilarCentavosDeTodasLasTablas();  // the saves measured pass the money gate, as the program's do
  // Builds the data with CrearDatos, runs the benchmarks and gives back their times by name. The
  // number format and the money gate are set before it because they must cover the runs.
  auto tiempos = CorrerSobreDatos(argc, argv, Carpeta(), CrearDatos);
  const double linea = tiempos["LineaPorCodigo"];
  const double directo = tiempos["LecturaDirecta"];
  // A ratio is printed only when its divisor was measured, so a run filtered to other benchmarks
  // leaves the line out instead of dividing by zero.
  if (directo > 0) std::printf("ratio: venta_linea %.2f\n", linea / directo);
  const double factura = tiempos["RegistroFactura/iterations:20"];
  const double filas = tiempos["RegistroDirecto/iterations:20"];
  Pasos().Imprimir();
  if (filas > 0) std::printf("ratio: venta_registro %.2f\n", factura / filas);
  return 0;
}
