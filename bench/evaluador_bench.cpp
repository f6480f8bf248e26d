// The arithmetic evaluator on texts far longer than a user types, as a paste into a numeric
// box may give: each must be answered (or refused) well under a second. The argument is the
// number of operators; the goal is the one-million case below 1 s.
#include <benchmark/benchmark.h>

#include <QString>

#include "core/base/evaluador.h"

namespace {

QString Repetir(const char *trozo, int veces) {
  QString r;
  const QString t = QString::fromLatin1(trozo);
  r.reserve(t.size() * veces + 1);
  for (int i = 0; i < veces; ++i) r += t;
  return r;
}

void Evaluar(benchmark::State &estado, const QString &texto) {
  for (auto _ : estado) {
    int error = 0;
    benchmark::DoNotOptimize(EvaluarTexto(texto, error));
  }
}

void Sumas(benchmark::State &s) { Evaluar(s, Repetir("1+", int(s.range(0))) + "1"); }
void Mezcla(benchmark::State &s) { Evaluar(s, Repetir("2*-3^2+7!/", int(s.range(0)) / 5) + "1"); }
void Potencias(benchmark::State &s) { Evaluar(s, Repetir("1^64^", int(s.range(0)) / 2) + "1"); }
void Factoriales(benchmark::State &s) { Evaluar(s, Repetir("170!/", int(s.range(0)) / 2) + "1"); }
void Anidados(benchmark::State &s) {
  const int n = int(s.range(0));
  Evaluar(s, Repetir("(1+", n) + "1" + Repetir(")", n));
}
void Nombres(benchmark::State &s) { Evaluar(s, Repetir("abc+", int(s.range(0))) + "abc"); }

}  // namespace

BENCHMARK(Sumas)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Mezcla)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Potencias)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Factoriales)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Anidados)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Nombres)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
