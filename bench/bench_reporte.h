#pragma once
// What the benchmarks of a report window stand on: a data folder of their own with the default
// layouts, a PDF printer that asks nothing, and the seconds per run of the window and of the
// engine alone, printed after Google Benchmark's table as the "ratio: <name> <a / b>" line
// scripts read.
#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

#include "core/base/contexto.h"
#include "core/base/formato_numerico.h"
#include "core/widgets/impresoras.h"
#include "printing/layouts_predeterminados.h"
#include "reports/ventanas/modulo_reportes.h"

namespace bench_reporte {

// "ventana" and "motor": seconds per run.
inline std::map<std::string, double> &Segundos() {
  static std::map<std::string, double> s;
  return s;
}

// The benchmark's own folder (the data in "Datos", the layouts in "Reportes").
inline QString &Carpeta() {
  static QString c;
  return c;
}

class ImpresoraPdf : public TSistemaImpresoras {
 public:
  QStringList Impresoras() override { return {QStringLiteral("PDF")}; }
  QString Predeterminada() override { return QStringLiteral("PDF"); }
  bool DialogoImpresion(int &indice, int &copias, bool, int &, int &) override {
    indice = 0;
    copias = 1;
    return true;
  }
};

// The whole program: `preparar` fills the data folder, then the registered benchmarks run and
// the ratio of the window's time to the engine's is printed under `nombre`.
inline int Ejecutar(int argc, char **argv, void (*preparar)(), const char *nombre) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  FijarFormatoNumerico();  // the ratio is read by scripts: "." whatever the machine
  QTemporaryDir dir;
  Carpeta() = dir.path();
  TContextoInstalado contexto;
  contexto->RutaDatos = dir.filePath("Datos");
  contexto->RutaReportes = dir.filePath("Reportes");
  preparar();
  InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
  ImpresoraPdf impresoras;
  FijarSistemaImpresoras(&impresoras);
  RegistrarReportes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FijarSistemaImpresoras(nullptr);
  auto &s = Segundos();
  if (s.count("ventana") && s.count("motor") && s["motor"] > 0)
    std::printf("ratio: %s %.2f\n", nombre, s["ventana"] / s["motor"]);
  return 0;
}

}  // namespace bench_reporte
