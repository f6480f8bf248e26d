// libtarsel-utilidades.so: the maintenance jobs the program's "Utilidades" commands load from
// beside it. Exports ConfigVars and one job per command, each without arguments, answering a
// Boolean; nothing thrown inside crosses these functions.
#include <dlfcn.h>

#include <exception>

#include "core/base/formato_numerico.h"
#include "core/base/tablas.h"
#include "core/widgets/ayuda.h"
#include "platform/screen/message_box.h"
#include "utilities/ventanas/trabajos_utilidades.h"

namespace {

// The library carries its own copy of the program's libraries, whose ends run at the program's
// end (the data engine's, Qt's post routines): once loaded it stays loaded, whatever the caller
// does with it.
void QuedarCargada() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&QuedarCargada), &info) && info.dli_fname)
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void Preparar() {
  static bool hecho = false;
  if (hecho) return;
  hecho = true;
  QuedarCargada();
  FijarFormatoNumerico();
  // The library holds its own copy of the tables' layer: its writes pass the program's gate too.
  VigilarCentavosDeTodasLasTablas();
  plat::InstallScreenMessageBoxes();
  plat::SetMessageBoxHelp([](int tema) { ayuda::MostrarAyuda(tema); });
}

bool Proteger(bool (*trabajo)()) {
  try {
    return trabajo();
  } catch (...) {
    return false;
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool ConfigVars(const char *datos, const char *original,
                                                        const char *reportes, const char *exportar,
                                                        const char *historicos, const char *respaldos,
                                                        const char *control) {
  try {
    Preparar();
    return AsignarRutasUtilidades(datos, original, reportes, exportar, historicos, respaldos, control);
  } catch (...) {
    return false;
  }
}

__attribute__((visibility("default"))) bool CrearRespaldo() { return Proteger(TrabajoCrearRespaldo); }
__attribute__((visibility("default"))) bool RecuperarRespaldo() { return Proteger(TrabajoRecuperarRespaldo); }
__attribute__((visibility("default"))) bool OrdenarIndices() { return Proteger(TrabajoOrdenarIndices); }
__attribute__((visibility("default"))) bool ReorganizarDocumentos() { return Proteger(TrabajoReorganizarDocumentos); }
__attribute__((visibility("default"))) bool ExportarDatos() { return Proteger(TrabajoExportarDatos); }
__attribute__((visibility("default"))) bool CierreMes() { return Proteger(TrabajoCierreMes); }
__attribute__((visibility("default"))) bool PropiedadesGenerales() { return Proteger(TrabajoPropiedadesGenerales); }
__attribute__((visibility("default"))) bool AcercaDe() { return Proteger(TrabajoAcercaDe); }
}
