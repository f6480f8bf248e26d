#pragma once
// The console report of a benchmark program that also keeps each benchmark's real time per
// iteration, so that main() can print the "ratio: <name> <a / b>" lines scripts read.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TInformeTiempos : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> tiempos;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration) tiempos[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};
