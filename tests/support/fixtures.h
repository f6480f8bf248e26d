#pragma once
#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <functional>

#include "platform/dialogs.h"

namespace tarsel_test {

// Answers every box from a script and records what was shown, so a test can drive code that
// asks questions and check the messages it gave.
class ScriptedDialogs {
 public:
  ScriptedDialogs();
  // Reply to give the next time message `number` is shown (in order; later boxes of the same
  // number take their default button once the queue is empty).
  void reply(int number, plat::Button button);
  const QList<plat::MessageRequest> &shown() const { return shown_; }
  QList<int> numbers() const;

 private:
  QList<plat::MessageRequest> shown_;
  QList<QPair<int, plat::Button>> replies_;
  plat::ScopedDialogHandler handler_;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char *name, const QString &value);
  ~ScopedEnv();

 private:
  QByteArray name_, old_;
  bool had_;
};

}  // namespace tarsel_test
