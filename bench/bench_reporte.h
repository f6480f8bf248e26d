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

// "ventana" and "motor": seconds per run; a program that measures several reports keys each
// pair "ventana <name>" and "motor <name>", and gets one ratio line per name.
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
// the ratio of the window's time to the engine's is printed under `nombre` (the named pairs'
// under their own names).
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
  const std::string ventana = "ventana";
  for (const auto &[clave, segundos] : Segundos()) {
    if (clave.compare(0, ventana.size(), ventana) != 0) continue;
    const std::string sufijo = clave.substr(ventana.size());
    const auto motor = Segundos().find("motor" + sufijo);
    if (motor == Segundos().end() || motor->second <= 0) continue;
    std::printf("ratio: %s %.2f\n", sufijo.empty() ? nombre : sufijo.c_str() + 1, segundos / motor->second);
  }
  return 0;
}

}  // namespace bench_reporte
