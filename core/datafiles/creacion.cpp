#include "core/datafiles/creacion.h"

#include "core/datafiles/actualizacion.h"
#include "core/base/configuracion.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "platform/data/data.h"
#include "platform/dialogs.h"

#include <memory>

namespace {

plat::Button Preguntar(int numero) {
  // Deleting the data must never be what an unanswered question does.
  return CajaMensaje(numero, plat::Icon::Warning, {plat::Button::Yes, plat::Button::No},
                     numero == 1127 ? plat::Button::No : plat::Button::Yes);
}

}  // namespace

bool CrearArchivosDatos(int modo) {
  if (Contexto().RutaDatos.isEmpty() || Contexto().RutaOriginal.isEmpty()) return false;  // never against an unknown folder
  if (ListaCreacion(modo).isEmpty()) return false;
  if (ExistenArchivosDatos(Contexto().RutaDatos)) {
    if (Preguntar(1191) == plat::Button::Yes) {
      ActualizarArchivosDatos(ArchivoInstruccionesPredeterminado());
      return false;
    }
    if (Preguntar(1127) != plat::Button::Yes) return false;
    // The data are replaced: a program that has them open would go on with tables that change
    // under it, so nobody else may have the folder open meanwhile.
    std::unique_ptr<plat::Database::ExclusiveUse> uso;
    try {
      uso = plat::Database::TakeExclusive(Contexto().RutaDatos);
    } catch (const plat::DataError &e) {
      // Told below with the folder's name, as when another program holds it.
      qWarning("%s", e.what());
    }
    if (!uso) {
      MostrarError(QStringLiteral("No es posible crear los archivos de datos: otro programa tiene abierta la carpeta [") +
                   Contexto().RutaDatos + QStringLiteral("]. Cierre Tarsel en todas las estaciones e intente de nuevo."));
      return false;
    }
    return CrearTablasLista(modo);
  }
  return CrearTablasLista(modo);
}
