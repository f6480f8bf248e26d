// The six exports.  Each one looks its handle up among the live ones, runs one operation of the
// handle's ZIP component and answers its code; nothing thrown, here or in the caller's event,
// leaves an export.
#include "respaldo.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "zip_kit.h"

#define RESPALDO_EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

const char *const kComentario = "Sistema de Respaldo Tarsel.";

// What a handle stands for.  The caller never sees its address: a handle is a number drawn once
// for the life of the library, so a freed handle passed again names nothing, even when a newer
// handle sits at the same address.
struct Abierto {
  respaldo::ZipKit kit;
  bool ocupado = false;          // an operation of this handle is running
  bool cerrarAlTerminar = false;  // closed or told to free itself from inside its own operation
};

// The live handles.  Made on first use and gone when the library is unloaded.
struct Vivos {
  std::mutex m;
  std::unordered_map<uintptr_t, std::unique_ptr<Abierto>> handles;
  uintptr_t ultimo = 0;
};

Vivos &Registro() {
  static Vivos v;
  return v;
}

uintptr_t Numero(Respaldo *h) { return reinterpret_cast<uintptr_t>(h); }

enum class Toma { Lista, Muerto, Ocupado };

// Marks a live, idle handle busy for one operation.  A busy handle told to free itself is
// freed when its running operation ends.
Toma Tomar(Respaldo *h, bool liberar, Abierto *&abierto) {
  if (!h) return Toma::Muerto;
  auto &r = Registro();
  std::lock_guard lock(r.m);
  const auto it = r.handles.find(Numero(h));
  if (it == r.handles.end()) return Toma::Muerto;
  if (it->second->ocupado) {
    if (liberar) it->second->cerrarAlTerminar = true;
    return Toma::Ocupado;
  }
  it->second->ocupado = true;
  abierto = it->second.get();
  return Toma::Lista;
}

// Ends the operation; frees the handle when asked to, or when it was closed meanwhile.
void Soltar(Respaldo *h, Abierto *a, bool liberar) noexcept {
  a->kit.filesToProcess.clear();
  std::unique_ptr<Abierto> borrar;
  try {
    auto &r = Registro();
    std::lock_guard lock(r.m);
    a->ocupado = false;
    if (liberar || a->cerrarAlTerminar) {
      const auto it = r.handles.find(Numero(h));
      if (it != r.handles.end()) {
        borrar = std::move(it->second);
        r.handles.erase(it);
      }
    }
  } catch (...) {
    // the lock failed: keep the handle rather than risk freeing it twice
  }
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
  Abierto *a = nullptr;
  try {
    switch (Tomar(h, liberar, a)) {
      case Toma::Muerto: return nil;
      case Toma::Ocupado: return RESPALDO_OCUPADO;
      case Toma::Lista: break;
    }
  } catch (...) {
    return RESPALDO_ERROR_INTERNO;
  }
  int32_t codigo;
  try {
    codigo = operacion(a->kit);
  } catch (...) {
    codigo = RESPALDO_ERROR_INTERNO;
  }
  Soltar(h, a, liberar);
  return codigo;
}

}  // namespace

RESPALDO_EXPORTA Respaldo *AbrirRespaldo(const char *archivo, uint8_t multidisco, uint8_t limpiarDiscos,
                                         uint64_t ignorado) {
  // Clearing the disks belongs to spanning over removable disks, which is not done here.
  (void)limpiarDiscos;
  (void)ignorado;
  try {
    auto a = std::make_unique<Abierto>();
    a->kit.zipFileName = Texto(archivo);
    a->kit.multidiskMode = multidisco != 0;
    a->kit.setComment(kComentario);
    respaldo::RemoveStaleTemporaries(a->kit.zipFileName);
    auto &r = Registro();
    std::lock_guard lock(r.m);
    const uintptr_t numero = ++r.ultimo;
    r.handles.emplace(numero, std::move(a));
    return reinterpret_cast<Respaldo *>(numero);
  } catch (...) {
    return nullptr;
  }
}

RESPALDO_EXPORTA void AgregarArchivosARespaldo(Respaldo *handle, const char *archivoOMascara) {
  try {
    auto &r = Registro();
    std::lock_guard lock(r.m);
    const auto it = r.handles.find(Numero(handle));
    // A busy handle's list is emptied when its operation ends, so a name added meanwhile would
    // be lost anyway.
    if (!handle || it == r.handles.end() || it->second->ocupado) return;
    auto &lista = it->second->kit.filesToProcess;
    if (!archivoOMascara || !*archivoOMascara)
      lista.clear();
    else
      lista.emplace_back(archivoOMascara);
  } catch (...) {
    // A void function of the C interface cannot answer, and nothing may cross it: the name is
    // not added, and the next backup shows what it took.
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
  std::unique_ptr<Abierto> borrar;
  try {
    auto &r = Registro();
    std::lock_guard lock(r.m);
    const auto it = r.handles.find(Numero(handle));
    if (it == r.handles.end()) return;
    if (it->second->ocupado) {
      it->second->cerrarAlTerminar = true;
    } else {
      borrar = std::move(it->second);
      r.handles.erase(it);
    }
  } catch (...) {
    // Nothing may cross the C interface; a handle that could not be freed stays valid.
  }
}

// Compiled in one batch with the ZIP component, which has no use for it.
#undef RESPALDO_EXPORTA
