/*
 * Makes file changes last by syncing contents before a rename and the folders after it.
 * CopyDurable fills a temporary file and hands it to RenameDurable, which relies on SyncFolder;
 * LinkOrCopy falls back on CopyDurable when no hard link can be made.
 */
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {
QByteArray Name(const QString &path) { return QFile::encodeName(path); }

bool SyncFd(int fd) {
  // Some file systems cannot sync a folder at all (EINVAL); their renames are as safe as
  // they get.
  return ::fsync(fd) == 0 || errno == EINVAL;
}
}  // namespace

bool SyncFolder(const QString &folder) {
  const int fd = ::open(Name(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = SyncFd(fd);
  // Closing may change errno, and the caller needs the sync's own.
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

bool RenameDurable(const QString &from, const QString &to) {
  if (::rename(Name(from).constData(), Name(to).constData()) != 0) return false;
  const QString a = QFileInfo(from).absolutePath(), b = QFileInfo(to).absolutePath();
  // The folder that gains the name is synced before the one that loses it; a shared folder is
  // synced once.
  return SyncFolder(b) && (a == b || SyncFolder(a));
}

bool CopyDurable(const QString &from, const QString &to) {
  // Beside the target, since rename cannot cross file systems.
  const QString temp = to + QStringLiteral(".copia");
  const int in = ::open(Name(from).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  ::fstat(in, &st);
  const int out = ::open(Name(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    // A write may take less than asked: of 65536 bytes, 40000 may go first and the other 25536 on
    // the next turn.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // Synced before the rename, or a power cut could leave the final name on incomplete contents.
  ok = ok && ::fsync(out) == 0;
  const int saved = errno;
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (!ok || !RenameDurable(temp, to)) {
    ::unlink(Name(temp).constData());
    errno = saved;
    return false;
  }
  return true;
}

bool LinkOrCopy(const QString &from, const QString &to) {
  if (::link(Name(from).constData(), Name(to).constData()) == 0) return true;
  if (errno == EEXIST) return false;
  // CopyDurable would replace an existing target, so it is ruled out here.
  if (QFileInfo::exists(to)) return false;
  return CopyDurable(from, to);
}

bool SameFile(const QString &a, const QString &b) {
  struct stat sa {}, sb {};
  if (::stat(Name(a).constData(), &sa) != 0 || ::stat(Name(b).constData(), &sb) != 0) return false;
  // Inode numbers are unique only within one device, so both must match.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace plat
