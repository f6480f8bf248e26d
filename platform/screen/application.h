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

 private:
  Guard guard_;
};

}  // namespace plat
