#include "app/arranque.h"
#include "core/widgets/ayuda.h"
#include "platform/screen/application.h"
#include "platform/screen/message_box.h"

namespace {
// "tarsel CREARDB NR" prepares a data folder from a script or a first-run step, often where no
// screen exists, or where DISPLAY names one that cannot be reached: such a run needs no window,
// so it must not fail for want of one. A screen that answers still shows its boxes; otherwise
// they answer their default buttons and their texts go to the error output.
void SinPantallaParaTrabajoEnLote(int argc, char **argv) {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  for (int i = 1; i < argc; ++i) {
    const QByteArray palabra = QByteArray(argv[i]).toUpper();
    if (palabra == "NR" || palabra == "NORUN") {
      QByteArray plataformas;
      if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) plataformas += "wayland;";
      if (qEnvironmentVariableIsSet("DISPLAY")) plataformas += "xcb;";
      qputenv("QT_QPA_PLATFORM", plataformas + "offscreen");
      return;
    }
  }
}
}  // namespace

int main(int argc, char **argv) {
  SinPantallaParaTrabajoEnLote(argc, argv);
  plat::Application app(argc, argv);
  PrepararAplicacion(app);
  // Boxes on the screen; their "Ayuda" opens the manual at the box's topic.
  plat::InstallScreenMessageBoxes();
  plat::SetMessageBoxHelp([](int tema) { ayuda::MostrarAyuda(tema); });
  return EjecutarTarsel(app);
}
