#include "core/widgets/cajas.h"

#include "core/base/contexto.h"
#include "core/base/fallas.h"
#include "platform/data/data.h"
#include "platform/screen/application.h"

namespace {

void MostrarNumerado(int numero, const QString &texto) {
  CajaMensaje(numero, plat::Icon::Error, {plat::Button::Ok, plat::Button::Help}, plat::Button::Ok, texto);
}

}  // namespace

void MostrarMensaje(int numero) { MostrarNumerado(numero, TextoMensaje(numero)); }

void MostrarMensajeFmt(int numero, const QVariantList &argumentos) {
  MostrarNumerado(numero, TextoMensajeFmt(numero, argumentos));
}

plat::Button CajaMensaje(int numero, plat::Icon icono, const QList<plat::Button> &botones,
                         plat::Button defecto, const QString &texto) {
  plat::MessageRequest r;
  r.number = numero;
  r.helpTopic = numero;
  r.text = texto.isEmpty() ? TextoMensaje(numero) : texto;
  r.icon = icono;
  r.buttons = botones;
  r.defaultButton = defecto;
  return plat::ShowMessage(r);
}

void MostrarExcepcion(const ETarsel &error) {
  if (error.Numero() > 0)
    MostrarNumerado(error.Numero(), error.Texto().isEmpty() ? TextoMensaje(error.Numero()) : error.Texto());
  else
    MostrarError(error.Texto());
}

void MostrarFalla(const std::exception &error, const std::function<void(const QString &texto)> &otra) {
  if (dynamic_cast<const EAbort *>(&error)) return;
  if (EsServidorPerdido(error)) return MostrarMensaje(527);
  const auto *datos = dynamic_cast<const plat::DataError *>(&error);
  const auto *t = dynamic_cast<const ETarsel *>(&error);
  if (otra) return otra(datos ? datos->message() : t ? t->Texto() : QString::fromUtf8(error.what()));
  if (t) MostrarExcepcion(*t);
  else if (datos) MostrarError(datos->message());
  else MostrarError(QString::fromUtf8(error.what()));
}

void ProtegerVentanas() {
  plat::Application *app = plat::Application::Running();
  if (!app) return;
  app->setGuard([](std::exception_ptr falla) {
    // Only the engine's, the lost server an object already told in the user's words and a refusal
    // told already: the window's own exceptions are its to catch, and one that escapes is a fault
    // of the window to be seen, not hidden.
    try {
      std::rethrow_exception(falla);
    } catch (const plat::DataError &e) {
      if (EsServidorPerdido(e)) {
        MostrarFalla(e);
        return true;
      }
      // Not the person's doing nor the server's: a fault of the program, kept for whoever mends it
      // with what the engine was asked, and told as one rather than as if the action went wrong.
      const QString descripcion = DescribirFallaDatos(e);
      qWarning("Falla del programa: %s", qPrintable(descripcion));
      if (!Contexto().RutaDatos.isEmpty()) AnotarError(Contexto().RutaDatos, descripcion);
      MostrarMensajeFmt(2538, {descripcion});
      return true;
    } catch (const ETarsel &e) {
      if (!EsServidorPerdido(e)) return false;
      MostrarFalla(e);
      return true;
    } catch (const EAbort &) {
      return true;
    } catch (...) {
      return false;
    }
  });
}

void MostrarError(const QString &texto) {
  plat::MessageRequest r;
  r.text = texto;
  r.icon = plat::Icon::Error;
  r.buttons = {plat::Button::Ok};
  plat::ShowMessage(r);
}

plat::Button Confirmar(const QString &texto, plat::Button defecto) {
  plat::MessageRequest r;
  r.text = texto;
  r.icon = plat::Icon::Question;
  r.buttons = {plat::Button::Yes, plat::Button::No};
  r.defaultButton = defecto;
  return plat::ShowMessage(r);
}
