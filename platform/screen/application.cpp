#include "platform/screen/application.h"

namespace plat {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

Application::~Application() = default;

Application *Application::Running() { return dynamic_cast<Application *>(QCoreApplication::instance()); }

void Application::setGuard(Guard guard) { guard_ = std::move(guard); }

bool Application::Tell(std::exception_ptr failure) {
  Application *app = Running();
  return app && app->guard_ && app->guard_(failure);
}

bool Application::notify(QObject *receiver, QEvent *event) {
  // Taken at the event whose handling raised it: nearer than any event loop, so that a dialog
  // open at the time keeps its own loop and stays on the screen.
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    if (guard_ && guard_(std::current_exception())) return true;
    throw;
  }
}

}  // namespace plat
