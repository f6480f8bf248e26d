// A sales document over a 100,000-product table: adding one line by product code (the product,
// its currency, category and opening price loaded into the line), against the bare keyed read of
// the product row. Prints "ratio: venta_linea <line time / bare time>" at the end.
#include <benchmark/benchmark.h>

#include "bench/informe_tiempos.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <random>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/formato_numerico.h"
#include "core/datafiles/tablas_esquema.h"
#include "sales/ventas.h"

namespace {

constexpr int kProductos = 100000;

QString &Carpeta() {
  static QString c;
  return c;
}

QString Codigo(int i) { return QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')); }

// The tables a sales document opens, from the schema, and the rows the line reads.
void CrearDatos(const QString &carpeta) {
  for (int numero : {2465, 2935, 2985, 6630, 3130, 2430, 6535, 4055, 4068, 6580, 6555, 6520, 3470, 3550, 3620, 3700}) {
    plat::Table t;
    t.setFolder(carpeta);
    CrearTablaDesdeEsquema(t, numero, false);
  }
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
  plat::Table inv(carpeta, "TBINVENT");
  inv.open();
  for (int i = 0; i < kProductos; ++i) {
    inv.append();
    inv.field("Id").setString(Codigo(i));
    inv.field("Tipo").setString("P");
    inv.field(NombreCampoAlmacenado(QString::fromUtf8("Categoría"))).setString("GEN");
    inv.field("Moneda").setString("BS");
    inv.field(NombreCampoAlmacenado(QString::fromUtf8("Descripción"))).setString(QStringLiteral("Producto %1").arg(i));
    inv.field(NombreCampoAlmacenado(QString::fromUtf8("Precio máximo"))).setFloat(10 + i % 100);
    inv.field(NombreCampoAlmacenado("Impuesto")).setFloat(16);
    inv.field("Cantidad").setFloat(1000);
    inv.field("Existencia Deposito 1").setFloat(1000);
    inv.post();
  }
  tr.commit();
}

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
  std::mt19937 r(11);
  for (auto _ : state) {
    TInventarioItemVenta &l = venta.AgregarLinea();
    l.AsignarCodigo(Codigo(static_cast<int>(r() % kProductos)));
    benchmark::DoNotOptimize(l.Total);
    state.PauseTiming();
    venta.EliminarItem(0);
    state.ResumeTiming();
  }
}

void LecturaDirecta(benchmark::State &state) {
  QSqlQuery q(plat::Database::Connection(Carpeta()));
  q.prepare(QStringLiteral("SELECT * FROM \"TBINVENT\" WHERE \"Id\" = ?"));
  std::mt19937 r(11);
  for (auto _ : state) {
    q.bindValue(0, Codigo(static_cast<int>(r() % kProductos)));
    q.exec();
    if (q.next()) benchmark::DoNotOptimize(q.value(0));
  }
}

BENCHMARK(LineaPorCodigo)->Unit(benchmark::kMicrosecond);
BENCHMARK(LecturaDirecta)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  FijarFormatoNumerico();  // the ratios are read by scripts: "." whatever the machine
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  Carpeta() = dir.path();
  CrearDatos(Carpeta());
  TInformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  const double linea = informe.tiempos["LineaPorCodigo"];
  const double directo = informe.tiempos["LecturaDirecta"];
  if (directo > 0) std::printf("ratio: venta_linea %.2f\n", linea / directo);
  plat::Database::Release(Carpeta());
  return 0;
}
