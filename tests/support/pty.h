#pragma once
#include <QByteArray>
#include <QString>
#include <termios.h>

namespace tarsel_test {

// A pseudo-terminal pair standing in for a serial or parallel device: the code under test
// opens the device path (the slave end) and the test reads what arrived at the master end.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair &) = delete;
  PtyPair &operator=(const PtyPair &) = delete;

  bool ok() const { return master_ >= 0; }
  QString devicePath() const { return path_; }
  // Everything that has arrived so far, waiting up to `waitMs` for the first byte and then
  // until the line has been quiet for a moment.
  QByteArray readAll(int waitMs = 1000);
  // The next `count` bytes, or what came of them before the line was quiet for `waitMs`.
  QByteArray read(qsizetype count, int waitMs = 5000);
  // The slave end's current line settings, read through the slave itself.
  bool settings(termios *out) const;

 private:
  int master_ = -1;
  int slave_ = -1;  // kept open so the pair survives the device being closed in between
  QString path_;
};

}  // namespace tarsel_test
