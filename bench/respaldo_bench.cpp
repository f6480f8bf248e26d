// The backup library against `zip -6` on the same ~200 MB data folder (one 80 MB table, four of
// 20 MB, forty of 1 MB, records shaped like the program's rows), and the peak memory of a
// backup of a 1 MB folder against that of the 200 MB one, each made in a child process.
// Prints "ratio: respaldo <library time / zip time>" and "memoria: respaldo <KiB> <KiB>".
// The folder is made under $TMPDIR (else /tmp) and removed at the end.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "backup/respaldo.h"

// Writes reproducible table files into a temporary folder, then times the backup library and the
// zip command on them and measures the peak memory of backups made in child processes. Preparar
// must run before the benchmarks, which find the folders through Datos. They leave their results
// in Tiempos and Picos, and main prints its two closing lines from there once the run is over.
// environ gives the spawned zip this process's environment.
extern char **environ;

namespace fs = std::filesystem;

namespace {

// grande and chica lie inside raiz, as do the archives, so removing raiz clears the lot.
// archivosGrande lists the big folder's files by full path for zip's command line.
struct Carpetas {
  fs::path raiz, grande, chica;
  std::vector<std::string> archivosGrande;
};

Carpetas &Datos() {
  static Carpetas c;
  return c;
}

std::map<std::string, double> &Tiempos() {  // seconds per iteration
  static std::map<std::string, double> t;
  return t;
}

std::map<std::string, long> &Picos() {  // peak resident KiB
  static std::map<std::string, long> m;
  return m;
}

// Rows like those of the sales tables: codes, dates, names and amounts, some repetition.
void Tabla(const fs::path &p, size_t bytes, uint64_t semilla) {
  static const char *const kNombres[] = {"FERRETERIA EL CLAVO", "BODEGA LA ESQUINA", "INVERSIONES 2020 C.A.",
                                         "COMERCIAL ANDINA", "DISTRIBUIDORA DEL CENTRO", "ANA PEREZ",
                                         "JOSE RODRIGUEZ", "MARIA GONZALEZ"};
  std::ofstream f(p, std::ios::binary);
  std::string linea;
  // The added 1 keeps the state from being zero, from which the shifts and xors below could not
  // get away. The same seed gives the same file on each run.
  uint64_t x = semilla * 2654435761u + 1;
  auto azar = [&x] {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return x;
  };
  size_t escrito = 0;
  char buf[256];
  // Whole rows are written, so a file can pass its target by less than one row. Rows are 94 bytes
  // long: a 1 MB table gets 11,156 of them, 1,048,664 bytes. That length also fits well within
  // buf.
  while (escrito < bytes) {
    const uint64_t r = azar();
    // Days stop at 28 so that the date exists in whichever month is drawn. The fields take
    // different bits of one random number; 5,000 codes and eight names supply the repetition.
    const int n = std::snprintf(buf, sizeof buf, "%010llu|FCR|2026-%02u-%02u|%06llu|%-30s|%12.2f|%10.2f|R|ANA\n",
                                (unsigned long long)(r % 10000000000ull), unsigned(r % 12 + 1),
                                unsigned((r >> 8) % 28 + 1), (unsigned long long)((r >> 16) % 5000),
                                kNombres[(r >> 24) % 8], double((r >> 32) % 10000000) / 100.0,
                                double((r >> 40) % 100000) / 100.0);
    f.write(buf, n);
    escrito += size_t(n);
  }
}

void Preparar() {
  auto &d = Datos();
  const char *tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so it needs this writable
  // string.
  std::string plantilla = std::string(tmp && *tmp ? tmp : "/tmp") + "/respaldo-bench-XXXXXX";
  d.raiz = mkdtemp(plantilla.data());
  d.grande = d.raiz / "datos";
  d.chica = d.raiz / "chica";
  fs::create_directories(d.grande);
  fs::create_directories(d.chica);
  constexpr size_t MB = 1 << 20;
  uint64_t s = 1;
  // Seeds 1 to 45 go to the big folder's tables and 99 to the small one's, so no two files share
  // their content.
  auto tabla = [&](const std::string &nombre, size_t bytes) {
    Tabla(d.grande / nombre, bytes, s++);
    d.archivosGrande.push_back((d.grande / nombre).string());
  };
  tabla("TRVTAS.db", 80 * MB);
  for (int i = 0; i < 4; ++i) tabla("TRIVTAS" + std::to_string(i) + ".db", 20 * MB);
  for (int i = 0; i < 40; ++i) tabla("TBINV" + std::to_string(i) + ".db", 1 * MB);
  Tabla(d.chica / "TBCONTAD.db", 1 * MB, 99);
}

// Removes the previous archive so that the backup starts from nothing; a missing file is not an
// error. The pattern reaches the library as text, since no shell expands it here.
int32_t RespaldoDe(const fs::path &carpeta, const fs::path &archivo) {
  fs::remove(archivo);
  Respaldo *h = AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  AgregarArchivosARespaldo(h, (carpeta / "*").c_str());
  return HacerRespaldo(h, 1, RespaldoEvento{nullptr, nullptr});
}

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

void Libreria(benchmark::State &state) {
  const auto &d = Datos();
  const fs::path archivo = d.raiz / "respaldo.zip";
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (RespaldoDe(d.grande, archivo) != RESPALDO_OK) state.SkipWithError("HacerRespaldo failed");
    total += Segundos(t0);
  }
  // Size in units of 2^20 bytes, reported by Zip6 too, so that the times can be read against the
  // compression reached.
  state.counters["MB_archivo"] = double(fs::file_size(archivo)) / (1 << 20);
  Tiempos()["respaldo/libreria"] = total / double(state.iterations());
}

void Zip6(benchmark::State &state) {
  const auto &d = Datos();
  const fs::path archivo = d.raiz / "zip.zip";
  // -j stores bare file names without their folders, and -q keeps zip's progress out of the
  // benchmark's output.
  std::vector<std::string> args = {"zip", "-6", "-q", "-j", archivo.string()};
  args.insert(args.end(), d.archivosGrande.begin(), d.archivosGrande.end());
  std::vector<char *> argv;
  // These pointers lead into the strings of args, which must not change from here on; the list has
  // to end in a null pointer.
  for (auto &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  double total = 0;
  for (auto _ : state) {
    // Given an existing archive, zip would update it instead of making a new one.
    fs::remove(archivo);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    int estado = 0;
    // The time covers starting the process, its work and its end. Failing to start, being killed
    // by a signal and a nonzero exit status are all treated as failure.
    if (posix_spawnp(&pid, "zip", nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &estado, 0) < 0 || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
      state.SkipWithError("zip failed (is the zip package installed?)");
      break;
    }
    total += Segundos(t0);
  }
  // file_size throws on a missing file, and there is none if zip did not run.
  if (fs::exists(archivo)) state.counters["MB_archivo"] = double(fs::file_size(archivo)) / (1 << 20);
  Tiempos()["respaldo/zip"] = total / double(state.iterations());
}

// Peak memory of one backup, made in a child so that each figure is its own.
void Memoria(benchmark::State &state, bool grande) {
  const auto &d = Datos();
  const fs::path carpeta = grande ? d.grande : d.chica;
  const fs::path archivo = d.raiz / (grande ? "mem-grande.zip" : "mem-chica.zip");
  long kib = 0;
  for (auto _ : state) {
    const pid_t pid = fork();
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
    // which could print pending output twice.
    if (pid == 0) _exit(RespaldoDe(carpeta, archivo) == RESPALDO_OK ? 0 : 1);
    int estado = 0;
    rusage uso{};
    // wait4 gives the usage of this child alone, so the zip processes run earlier do not count. On
    // Linux ru_maxrss is in KiB.
    if (pid < 0 || wait4(pid, &estado, 0, &uso) < 0 || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
      state.SkipWithError("backup in child failed");
      break;
    }
    kib = std::max(kib, uso.ru_maxrss);
  }
  state.counters["KiB_pico"] = double(kib);
  Picos()[grande ? "grande" : "chica"] = kib;
}

// Wall time, because zip and the memory backups work in other processes, whose CPU time the
// library's default clock would miss.
BENCHMARK(Libreria)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Zip6)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(Memoria, carpeta_1MB, false)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(Memoria, carpeta_200MB, true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // After Initialize, so that a run asking for help ends before the 200 MB are written.
  Preparar();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Datos().raiz);
  auto &t = Tiempos();
  // A filter can leave either benchmark out, and [] would insert a zero for it. 6 seconds against
  // 5 prints 1.20.
  if (t.count("respaldo/libreria") && t.count("respaldo/zip") && t["respaldo/zip"] > 0)
    std::printf("ratio: respaldo %.2f\n", t["respaldo/libreria"] / t["respaldo/zip"]);
  auto &m = Picos();
  if (m.count("chica") && m.count("grande"))
    std::printf("memoria: respaldo %ld KiB (1 MB) %ld KiB (200 MB)\n", m["chica"], m["grande"]);
  return 0;
}
