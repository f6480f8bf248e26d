// The six exports.  Each one checks its handle against the live ones, runs one operation of the
// handle's ZIP component and answers its code; nothing thrown, here or in the caller's event,
// leaves an export.
#include "respaldo.h"

#include <mutex>
#include <string>
#include <unordered_set>

#include "zip_kit.h"

#define RESPALDO_EXPORTA extern "C" __attribute__((visibility("default")))

struct Respaldo {
  respaldo::ZipKit kit;
  bool ocupado = false;          // an operation of this handle is running
  bool cerrarAlTerminar = false;  // closed from inside its own operation's event
};

namespace {

const char *const kComentario = "Sistema de Respaldo Tarsel.";

// The live handles: a handle the library already freed, passed again, is recognised instead of
// being used.  Made on first use and gone when the library is unloaded.
struct Vivos {
  std::mutex m;
  std::unordered_set<Respaldo *> handles;
};

Vivos &Registro() {
  static Vivos v;
  return v;
}

enum class Toma { Lista, Muerto, Ocupado };

// Marks a live, idle handle busy for one operation.
Toma Tomar(Respaldo *h) {
  if (!h) return Toma::Muerto;
  auto &r = Registro();
  std::lock_guard lock(r.m);
  if (!r.handles.count(h)) return Toma::Muerto;
  if (h->ocupado) return Toma::Ocupado;
  h->ocupado = true;
  return Toma::Lista;
}

// Ends the operation; frees the handle when asked to, or when it was closed meanwhile.
void Soltar(Respaldo *h, bool liberar) noexcept {
  h->kit.filesToProcess.clear();
  bool borrar = false;
  try {
    auto &r = Registro();
    std::lock_guard lock(r.m);
    h->ocupado = false;
    if (liberar || h->cerrarAlTerminar) borrar = r.handles.erase(h) > 0;
  } catch (...) {
    return;  // the lock failed: keep the handle rather than risk freeing it twice
  }
  if (borrar) delete h;
}

respaldo::FileEvent Evento(const RespaldoEvento &e, Respaldo *h) {
  if (!e.fn) return {};
  return [e, h](const respaldo::FileStats &s) {
    const RespaldoArchivo a{s.name.c_str(), s.size, s.compressedSize, s.attributes, s.mtime, s.comment.c_str()};
    e.fn(e.contexto, h, &a);
  };
}

std::string Texto(const char *s) { return s ? std::string(s) : std::string(); }

// Runs one operation on a live idle handle: `nil` for a dead one, RESPALDO_OCUPADO for a busy one.
template <typename F>
int32_t Operar(Respaldo *h, int32_t nil, bool liberar, F &&operacion) noexcept {
  try {
    switch (Tomar(h)) {
      case Toma::Muerto: return nil;
      case Toma::Ocupado: return RESPALDO_OCUPADO;
      case Toma::Lista: break;
    }
  } catch (...) {
    return RESPALDO_ERROR_INTERNO;
  }
  int32_t codigo;
  try {
    codigo = operacion(h->kit);
  } catch (...) {
    codigo = RESPALDO_ERROR_INTERNO;
  }
  Soltar(h, liberar);
  return codigo;
}

}  // namespace

RESPALDO_EXPORTA Respaldo *AbrirRespaldo(const char *archivo, uint8_t multidisco, uint8_t limpiarDiscos,
                                         uint64_t ignorado) {
  // Clearing the disks belongs to spanning over removable disks, which is not done here.
  (void)limpiarDiscos;
  (void)ignorado;
  Respaldo *h = nullptr;
  try {
    h = new Respaldo;
    h->kit.zipFileName = Texto(archivo);
    h->kit.multidiskMode = multidisco != 0;
    h->kit.setComment(kComentario);
    auto &r = Registro();
    std::lock_guard lock(r.m);
    r.handles.insert(h);
    return h;
  } catch (...) {
    delete h;
    return nullptr;
  }
}

RESPALDO_EXPORTA void AgregarArchivosARespaldo(Respaldo *handle, const char *archivoOMascara) {
  try {
    auto &r = Registro();
    std::lock_guard lock(r.m);
    // A busy handle's list is emptied when its operation ends, so a name added meanwhile would
    // be lost anyway.
    if (!handle || !r.handles.count(handle) || handle->ocupado) return;
    auto &lista = handle->kit.filesToProcess;
    if (!archivoOMascara || !*archivoOMascara)
      lista.clear();
    else
      lista.emplace_back(archivoOMascara);
  } catch (...) {
  }
}

RESPALDO_EXPORTA int32_t HacerRespaldo(Respaldo *handle, uint8_t liberar, RespaldoEvento progreso) {
  return Operar(handle, RESPALDO_NIL, liberar != 0, [&](respaldo::ZipKit &kit) {
    kit.onAdding = Evento(progreso, handle);
    kit.onUpdating = kit.onAdding;
    return kit.add();
  });
}

RESPALDO_EXPORTA int32_t ListarContenidoRespaldo(Respaldo *handle, const char *archivoOMascara, uint8_t multidisco,
                                                 RespaldoEvento listado) {
  return Operar(handle, RESPALDO_NIL, false, [&](respaldo::ZipKit &kit) {
    kit.onListing = Evento(listado, handle);
    kit.multidiskMode = multidisco != 0;
    if (archivoOMascara && *archivoOMascara) kit.filesToProcess = {archivoOMascara};
    return kit.list();
  });
}

RESPALDO_EXPORTA int32_t RecuperarRespaldo(Respaldo *handle, const char *directorio, uint8_t liberar,
                                           RespaldoEvento extraccion) {
  return Operar(handle, RESPALDO_NIL_RECUPERAR, liberar != 0, [&](respaldo::ZipKit &kit) {
    kit.onExtracting = Evento(extraccion, handle);
    kit.extractDirectory = Texto(directorio);
    int codigo = kit.extract();
    if (codigo == RESPALDO_OTRO_MODO) {
      // The archive is in the other form: once more with the mode inverted, which stays.
      kit.multidiskMode = !kit.multidiskMode;
      codigo = kit.extract();
    }
    return codigo;
  });
}

RESPALDO_EXPORTA void CerrarRespaldo(Respaldo *handle) {
  if (!handle) return;
  bool borrar = false;
  try {
    auto &r = Registro();
    std::lock_guard lock(r.m);
    if (!r.handles.count(handle)) return;
    if (handle->ocupado) {
      handle->cerrarAlTerminar = true;
    } else {
      r.handles.erase(handle);
      borrar = true;
    }
  } catch (...) {
    return;
  }
  if (borrar) delete handle;
}
