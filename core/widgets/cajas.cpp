#include "core/widgets/cajas.h"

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

void MostrarFalla(const std::exception &error) {
  const auto *datos = dynamic_cast<const plat::DataError *>(&error);
  if (const auto *t = dynamic_cast<const ETarsel *>(&error)) MostrarExcepcion(*t);
  else if (datos && datos->code() == plat::err::ServerUnreachable) MostrarMensaje(527);
  else MostrarError(QString::fromUtf8(error.what()));
}

void ProtegerVentanas() {
  plat::Application *app = plat::Application::Running();
  if (!app) return;
  app->setGuard([](std::exception_ptr falla) {
    // Only the engine's, and the lost server an object already told in the user's words: the
    // window's own exceptions are its to catch, and one that escapes is a fault of the window to
    // be seen, not hidden.
    try {
      std::rethrow_exception(falla);
    } catch (const plat::DataError &e) {
      MostrarFalla(e);
      return true;
    } catch (const ETarsel &e) {
      if (e.Numero() != 527) return false;
      MostrarExcepcion(e);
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

plat::Button Confirmar(const QString &texto) {
  plat::MessageRequest r;
  r.text = texto;
  r.icon = plat::Icon::Question;
  r.buttons = {plat::Button::Yes, plat::Button::No};
  r.defaultButton = plat::Button::Yes;
  return plat::ShowMessage(r);
}
