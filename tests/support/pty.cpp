/*
 * Opens a pseudo-terminal pair and collects at the master end, under poll timeouts, what is
 * written to the slave's path.
 */
#include "support/pty.h"

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace tarsel_test {

PtyPair::PtyPair() {
  char name[256] = {};
  if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    master_ = slave_ = -1;
    return;
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  path_ = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

QByteArray PtyPair::readAll(int waitMs) {
  QByteArray out;
  int espera = waitMs;
  for (;;) {
    // After a failed open the descriptor is -1, which poll ignores: the wait times out and the
    // result is empty.
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, espera) <= 0 || !(p.revents & POLLIN)) break;
    char buf[512];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, n);
    // Once data has come, 100 ms of silence ends the read, whatever waitMs was.
    espera = 100;
  }
  return out;
}

QByteArray PtyPair::read(qsizetype count, int waitMs) {
  QByteArray out;
  while (out.size() < count) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN)) break;
    char buf[4096];
    // Capped at what is still missing, so later bytes stay for the next call: for 5000, 4096 then
    // at most 904.
    const ssize_t n = ::read(master_, buf, size_t(std::min<qsizetype>(count - out.size(), sizeof buf)));
    if (n <= 0) break;
    out.append(buf, n);
  }
  return out;
}

bool PtyPair::settings(termios *out) const {
  return slave_ >= 0 && ::tcgetattr(slave_, out) == 0;
}

}  // namespace tarsel_test
