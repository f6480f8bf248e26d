// The customer listing of 20,000 customers printed to PDF through its report window and binder,
// against the report engine alone rendering the same layout over the same rows to PDF (no window,
// no binder, no filter). Prints, after Google Benchmark's table:
//   ratio: reporte_listado <window and binder time / engine time>   (target: at most 1.5)
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>
#include <chrono>

#include "bench/bench_reporte.h"
#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/data/data.h"
#include "platform/report/layoutfile.h"
#include "platform/report/paint.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/ventanas/formulario_reporte.h"

namespace {

using bench_reporte::Carpeta;
using bench_reporte::Segundos;

// The same customer listing goes to PDF by two routes, Ventana through the report form and Motor
// through the engine calls alone. Preparar fills a Datos folder under the shared Carpeta() with
// the rows. Each route times its own loop body with a steady clock and leaves its mean seconds per
// iteration in Segundos(), under "ventana" or "motor". main passes Preparar and the ratio's name
// to bench_reporte::Ejecutar.
constexpr int kClientes = 20000;

void Preparar() {
  const QString datos = QDir(Carpeta()).filePath("Datos");
  QDir().mkpath(datos);
  for (int n : {2935, 4040}) {
    plat::Table t;
    t.setFolder(datos);
    CrearTablaDesdeEsquema(t, n, false);
  }
  plat::Table t(datos, "TBCLIENT");
  t.open();
  for (int i = 0; i < kClientes; ++i) {
    t.append();
    // Padding to six digits makes text order match number order: i = 42 gives C000042.
    t.field("Id").setString(QString("C%1").arg(i, 6, 10, QChar('0')));
    t.field("Nombre").setString(QString("Cliente de prueba número %1").arg(i));
    t.field("R.I.F.").setString(QString("J-%1-0").arg(30000000 + i));
    t.field("Teléfono").setString("0212-5550000");
    t.field("Categoría").setString(i % 2 ? "A" : "B");
    t.post();
  }
}

void Ventana(benchmark::State &state) {
  const QString pdf = QDir(Carpeta()).filePath("ventana.pdf");
  qputenv("TARSEL_IMPRESORAS", ("PDF=pdf:" + pdf).toUtf8());
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(4096));
    // Replaces the preview with a direct call to the print callback, so PreviewClick goes on to
    // the PDF with nobody at a preview window.
    f->MostrarPreliminar = [](rpt::Report &, const std::function<void()> &imprimir) { imprimir(); };
    f->PreviewClick();
    // The clock is read before f is destroyed, so this total leaves out the form's destruction.
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Segundos()["ventana"] = total / double(state.iterations());
}

void Motor(benchmark::State &state) {
  const QString pdf = QDir(Carpeta()).filePath("motor.pdf");
  double total = 0;
  int paginas = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    rpt::Report r;
    rpt::LayoutFile::load(QDir(Contexto().RutaReportes).filePath("LISCLI.QR2"), r);
    r.openDataSets(Contexto().RutaDatos);
    r.vocabulary = VocabularioTarsel();
    const rpt::RenderedReport out = rpt::Render(r);
    QPdfWriter w(pdf);
    // Page size, margins and resolution must be set before the painter opens on the writer, since
    // they shape the first page.
    w.setPageSize(QPageSize(QPageSize::Letter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setResolution(300);
    QPainter p(&w);
    // At 300 dots per inch, a length of 96 layout units becomes 300 dots, one inch.
    const double escala = 300.0 / 96.0;
    for (int i = 0; i < out.pages.size(); ++i) {
      // The writer already starts on a first page; calling newPage for i = 0 would leave a blank
      // one in front.
      if (i) w.newPage();
      rpt::PaintPage(p, out.pages[i], escala);
    }
    // Finishes the PDF while the clock still runs; left to the destructor, that work would fall
    // outside the total.
    p.end();
    paginas = out.pages.size();
    r.closeDataSets();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["pages"] = paginas;
  Segundos()["motor"] = total / double(state.iterations());
}

BENCHMARK(Ventana)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Motor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) { return bench_reporte::Ejecutar(argc, argv, Preparar, "reporte_listado"); }
