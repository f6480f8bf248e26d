#pragma once
#include <QApplication>
#include <exception>
#include <functional>

// The application object of the program and of the test programs. Whatever a window's action
// lets escape while it handles an event (a key, a click, a timer, a queued call) is handed to
// the guard the program set: one that takes it has told the user, the event counts as handled,
// the window stays as it was and the program goes on. Without a guard, or when the guard does
// not take it, it goes on up as it was raised.
namespace plat {

class Application : public QApplication {
 public:
  // Answers whether the failure was taken (told to the user).
  using Guard = std::function<bool(std::exception_ptr failure)>;

  Application(int &argc, char **argv);
  ~Application() override;

  // The running application, or nullptr when the program made another kind of QApplication.
  static Application *Running();

  void setGuard(Guard guard);
  bool notify(QObject *receiver, QEvent *event) override;

  // Hands `failure` to the running application's guard; false when there is none or it does
  // not take it.
  static bool Tell(std::exception_ptr failure);

 private:
  Guard guard_;
};

// Runs `f` with the guard of the events around it: for slots that Qt calls while it handles the
// window system outside any event of theirs (the focus moved by a window's activation), where
// what escapes would reach the event loop unseen by the guard.
template <class F>
void Guarded(F &&f) {
  try {
    f();
  } catch (...) {
    if (!Application::Tell(std::current_exception())) throw;
  }
}

}  // namespace plat
