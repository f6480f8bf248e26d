// A stand-in for the utility library, loaded by the configuration tests: it records the paths
// it was given and the job it ran in the file named by TARSEL_PRUEBA_DLL.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {
void Anotar(const char *texto) {
  const char *archivo = std::getenv("TARSEL_PRUEBA_DLL");
  if (!archivo) return;
  if (FILE *f = std::fopen(archivo, "a")) {
    std::fputs(texto, f);
    std::fputs("\n", f);
    std::fclose(f);
  }
}
}  // namespace

extern "C" {

bool ConfigVars(const char *datos, const char *original, const char *reportes, const char *exportar,
                const char *historicos, const char *respaldos, const char *control) {
  for (const char *p : {datos, original, reportes, exportar, historicos, respaldos, control}) Anotar(p);
  // A data folder named "rechazar" stands for paths the library does not accept.
  return std::strstr(datos, "rechazar") == nullptr;
}

bool AcercaDe() {
  Anotar("AcercaDe");
  return true;
}

bool CierreMes() {
  Anotar("CierreMes");
  return false;
}
}
