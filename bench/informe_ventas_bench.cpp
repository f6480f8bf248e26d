// The daily sales report over a month of 20,000 invoices of 5 lines each (with their payments)
// printed to PDF through its report window and binder, against the report engine alone rendering
// the same layout over the same rows to PDF (no window, no binder, no filter); and the sales by
// product category over the same month, which shares each line's part of its document the same
// way. Prints, after Google Benchmark's table:
//   ratio: informe_ventas <window and binder time / engine time>     (target: at most 1.5)
//   ratio: ventas_categoria <window and binder time / engine time>
#include <QDir>
#include <QRadioButton>
#include <benchmark/benchmark.h>
#include <chrono>

#include "bench/bench_reporte.h"
#include "core/base/contexto.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/data/data.h"
#include "platform/report/layoutfile.h"
#include "platform/report/sink.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/ventanas/formulario_reporte.h"

namespace {

using bench_reporte::Carpeta;
using bench_reporte::Segundos;

constexpr int kFacturas = 20000;
constexpr int kLineas = 5;

// March 2026: 20,000 cash invoices spread over the 31 days, 10 salespeople, 50 products in 5
// categories, one payment every 10 invoices.
void Preparar() {
  const QString datos = QDir(Carpeta()).filePath("Datos");
  QDir().mkpath(datos);
  for (int n : {2935, 2917, 2985, 6630, 3130, 3470, 3550, 3300, 4040}) {
    plat::Table t;
    t.setFolder(datos);
    CrearTablaDesdeEsquema(t, n, false);
  }
  plat::Transaction tr(datos);
  plat::Table ven(datos, "TBVENDED"), vtas(datos, "TRVTAS"), lin(datos, "TRIVTAS"), cxc(datos, "TRCXC");
  for (plat::Table *t : {&ven, &vtas, &lin, &cxc}) t->open();
  for (int v = 0; v < 10; ++v) {
    ven.append();
    ven.field("Id").setString(QString("V%1").arg(v, 2, 10, QChar('0')));
    ven.field("Nombre").setString(QString("Vendedor %1").arg(v));
    ven.post();
  }
  for (int i = 0; i < kFacturas; ++i) {
    const QString doc = QString("%1").arg(i + 1, 10, 10, QChar('0'));
    const QDate dia(2026, 3, 1 + i % 31);
    const QTime hora(8 + i % 10, i % 60);
    const QString vendedor = QString("V%1").arg(i % 10, 2, 10, QChar('0'));
    const QString cliente = QString("C%1").arg(i % 500, 5, 10, QChar('0'));
    double sinImp = 0, costo = 0;
    for (int l = 0; l < kLineas; ++l) {
      const int p = (i * kLineas + l) % 50;
      const double total = 10.0 * (1 + p % 7), cantidad = 1 + l;
      lin.append();
      lin.field("Documento").setString(doc);
      lin.field("Tipo documento").setString("FCN");
      lin.field("Orden").setInteger(l + 1);
      lin.field("Cliente").setString(cliente);
      lin.field("Fecha").setDate(dia);
      lin.field("Hora").setTime(hora);
      lin.field("Id Producto").setString(QString("P%1").arg(p, 3, 10, QChar('0')));
      lin.field("Id Categoría").setString(QString("CAT%1").arg(p % 5));
      lin.field("Descripción").setString(QString("Producto %1").arg(p));
      lin.field("Depósito").setInteger(1);
      lin.field("Cantidad").setFloat(cantidad);
      lin.field("Total Sin Imp.").setFloat(total * cantidad);
      lin.field("Total").setFloat(total * cantidad * 1.16);
      lin.field("Ajuste precio").setFloat(1);
      lin.field("Ajuste impuesto").setFloat(1);
      lin.field("Costo").setFloat(total * cantidad * 0.6);
      lin.field("Vendedor").setString(vendedor);
      lin.field("Status").setString("R");
      lin.post();
      sinImp += total * cantidad;
      costo += total * cantidad * 0.6;
    }
    vtas.append();
    vtas.field("Documento").setString(doc);
    vtas.field("Tipo documento").setString("FCN");
    vtas.field("Cliente").setString(cliente);
    vtas.field("Nombre Cliente").setString(QString("Cliente %1").arg(i % 500));
    vtas.field("Emisión").setDate(dia);
    vtas.field("Hora").setTime(hora);
    vtas.field("Vendedor").setString(vendedor);
    vtas.field("Usuario").setString("ADMIN");
    vtas.field("Status").setString("R");
    vtas.field("Total Factura Sin Imp.").setFloat(sinImp);
    vtas.field("Total Factura").setFloat(sinImp);
    vtas.field("Total Operación").setFloat(sinImp * 1.16);
    vtas.field("Contado").setFloat(sinImp * 1.16);
    vtas.field("Efectivo").setFloat(sinImp * 1.16);
    vtas.field("Costo").setFloat(costo);
    vtas.post();
    if (i % 10 == 0) {
      cxc.append();
      cxc.field("Documento").setString(doc);
      cxc.field("Tipo documento").setString("PAG");
      cxc.field("Cliente").setString(cliente);
      cxc.field("Emisión").setDate(dia);
      cxc.field("Hora").setTime(hora);
      cxc.field("Vendedor").setString(vendedor);
      cxc.field("Monto neto").setFloat(100);
      cxc.field("Impuesto").setFloat(16);
      cxc.field("Monto total").setFloat(116);
      cxc.field("Efectivo").setFloat(116);
      cxc.post();
    }
  }
  for (plat::Table *t : {&ven, &vtas, &lin, &cxc}) t->close();
  tr.commit();
}

// The report of catalogue code `id` for the whole working month through its window, to PDF.
void Ventana(benchmark::State &state, int id, const char *nombre) {
  const QString pdf = QDir(Carpeta()).filePath(QString("ventana-%1.pdf").arg(id));
  qputenv("TARSEL_IMPRESORAS", ("PDF=pdf:" + pdf).toUtf8());
  qputenv("TARSEL_FECHA", "2026-03-31T18:00:00");
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(id));
    f->MostrarPreliminar = [](rpt::Report &, const std::function<void()> &imprimir) { imprimir(); };
    f->Control<QRadioButton>("rbEntreLosDias")->setChecked(true);
    f->PreviewClick();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Segundos()[std::string("ventana ") + nombre] = total / double(state.iterations());
}

// The same report's layout (`layout`) rendered by the engine alone over the whole tables.
void Motor(benchmark::State &state, const char *layout, const char *nombre) {
  const QString pdf = QDir(Carpeta()).filePath(QString("motor-%1.pdf").arg(nombre));
  double total = 0;
  int paginas = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    rpt::Report r;
    rpt::LayoutFile::load(QDir(Contexto().RutaReportes).filePath(layout), r);
    r.openDataSets(Contexto().RutaDatos);
    r.vocabulary = VocabularioTarsel();
    const rpt::RenderedReport out = rpt::Render(r);
    rpt::PdfSink sink(pdf);
    rpt::SendPages(out, sink, {});
    paginas = out.pages.size();
    r.closeDataSets();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["pages"] = paginas;
  Segundos()[std::string("motor ") + nombre] = total / double(state.iterations());
}

BENCHMARK_CAPTURE(Ventana, informe_ventas, 4600, "informe_ventas")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Motor, informe_ventas, "INFVTA.QR2", "informe_ventas")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Ventana, ventas_categoria, 4580, "ventas_categoria")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Motor, ventas_categoria, "VTAXCAT.QR2", "ventas_categoria")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char **argv) { return bench_reporte::Ejecutar(argc, argv, Preparar, "informe_ventas"); }
