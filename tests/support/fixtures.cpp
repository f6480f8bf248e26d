/*
 * Answers message boxes from queued replies while logging each request, and sets an environment
 * variable for a scope, restoring its earlier state afterwards.
 */
#include "support/fixtures.h"

namespace tarsel_test {

ScriptedDialogs::ScriptedDialogs()
    : handler_([this](const plat::MessageRequest &r) {
        shown_.append(r);
        // The first match is removed, so two replies queued for one number serve two boxes in
        // turn.
        for (int i = 0; i < replies_.size(); ++i)
          if (replies_[i].first == r.number) return replies_.takeAt(i).second;
        return r.defaultButton;
      }) {}

void ScriptedDialogs::reply(int number, plat::Button button) { replies_.append({number, button}); }

QList<int> ScriptedDialogs::numbers() const {
  QList<int> out;
  for (const auto &r : shown_) out << r.number;
  return out;
}

ScopedEnv::ScopedEnv(const char *name, const QString &value)
    : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
  qputenv(name, value.toLocal8Bit());
}

ScopedEnv::~ScopedEnv() {
  // qgetenv gives an empty value for unset and empty alike; had_ tells them apart.
  if (had_) qputenv(name_.constData(), old_);
  else qunsetenv(name_.constData());
}

}  // namespace tarsel_test
