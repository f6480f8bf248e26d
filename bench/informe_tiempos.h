#pragma once
// The console report of a benchmark program that also keeps each benchmark's real time per
// iteration, so that main() can print the "ratio: <name> <a / b>" lines scripts read.
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "platform/data/data.h"

class TInformeTiempos : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> tiempos;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration) tiempos[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

// Runs the registered benchmarks over a data folder of their own: a temporary folder (named in
// `carpeta` while they run) filled by `crear`, released after them. Their real times per
// iteration, by name.
inline std::map<std::string, double> CorrerSobreDatos(int &argc, char **argv, QString &carpeta,
                                                      void (*crear)(const QString &)) {
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  carpeta = dir.path();
  crear(carpeta);
  TInformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  plat::Database::Release(carpeta);
  return informe.tiempos;
}
