#pragma once
// A throw-away PostgreSQL server for tests: a new cluster in a temporary folder, reachable only
// through a Unix socket in that folder (no TCP port is opened), stopped and removed when the
// object goes. Tests that need it skip when the server programs are not installed.
//
//   plat::TestServer server;
//   if (!server.start()) GTEST_SKIP() << server.error();
//   ... connect to server.socketFolder(), user TestServer::User(), database "postgres" ...
//
// The cluster refuses to run as root, so under root it runs as the "postgres" account the
// distribution's package makes; the temporary folder is handed to that account.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace plat {

class TestServer {
 public:
  TestServer() = default;
  ~TestServer() { stop(); }
  TestServer(const TestServer &) = delete;
  TestServer &operator=(const TestServer &) = delete;

  static QString User() { return QStringLiteral("tarsel"); }

  // The folder holding initdb and pg_ctl: the PATH first, then the distribution's own folder
  // (the highest version there). Empty when none is found.
  static QString BinFolder() {
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
    if (!onPath.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("initdb")).isEmpty())
      return QFileInfo(onPath).absolutePath();
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
      const QString bin = lib.filePath(v + QStringLiteral("/bin"));
      if (QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable() &&
          QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
        return bin;
    }
    return QString();
  }

  // False with error() saying why; the caller skips only when the programs are missing
  // (missingPrograms()), and fails otherwise. After stop(), starts the same cluster again.
  bool start() {
    bin_ = BinFolder();
    if (bin_.isEmpty()) {
      missing_ = true;
      error_ = QStringLiteral("PostgreSQL server programs (initdb, pg_ctl) not found");
      return false;
    }
    if (!dir_.isValid()) return fail(QStringLiteral("no temporary folder"));
    if (::geteuid() == 0) {
      const passwd *pw = ::getpwnam("postgres");
      if (!pw) return fail(QStringLiteral("running as root and there is no \"postgres\" account"));
      uid_ = pw->pw_uid;
      gid_ = pw->pw_gid;
      if (::chown(dir_.path().toLocal8Bit().constData(), uid_, gid_) != 0)
        return fail(QStringLiteral("cannot hand the temporary folder to \"postgres\""));
    }
    // Started again after stop(): the same cluster, as a server restarted under its stations.
    const bool made = QFileInfo::exists(dataFolder() + QStringLiteral("/PG_VERSION"));
    if (!made && !run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), dataFolder(), QStringLiteral("-U"), User(), QStringLiteral("--auth=trust"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("-N")}))
      return false;
    // listen_addresses empty: the socket only. fsync off: the cluster is thrown away. Every test
    // program of a parallel run (as many as the machine has cores) holds a few sessions at once.
    const QString options = QStringLiteral("-c listen_addresses='' -c fsync=off -c max_connections=1000 -k ") +
                            dir_.path();
    if (!run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataFolder(), QStringLiteral("-o"), options,
                                        QStringLiteral("-l"), dir_.filePath(QStringLiteral("server.log")),
                                        QStringLiteral("-w"), QStringLiteral("start")}))
      return false;
    running_ = true;
    return true;
  }

  // At once, as a power cut stops it; or, with `fast`, as an administrator stops it
  // ("pg_ctl stop -m fast"): the sessions are told why before they are closed.
  void stop(bool fast = false) {
    if (!running_) return;
    running_ = false;
    run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataFolder(), QStringLiteral("-m"),
                                   fast ? QStringLiteral("fast") : QStringLiteral("immediate"), QStringLiteral("-w"),
                                   QStringLiteral("stop")});
  }

  // Leaves the server running after this object goes (for a server shared by several test
  // programs); StopDetached stops it and removes its folder.
  void detach() {
    dir_.setAutoRemove(false);
    running_ = false;
  }
  static bool StopDetached(const QString &socketFolder) {
    TestServer s;
    s.bin_ = BinFolder();
    if (s.bin_.isEmpty()) return false;
    if (::geteuid() == 0) {
      if (const passwd *pw = ::getpwnam("postgres")) {
        s.uid_ = pw->pw_uid;
        s.gid_ = pw->pw_gid;
      }
    }
    s.workDir_ = socketFolder;
    const bool ok = s.run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), socketFolder + QStringLiteral("/data"),
                                                     QStringLiteral("-m"), QStringLiteral("immediate"),
                                                     QStringLiteral("-w"), QStringLiteral("stop")});
    QDir(socketFolder).removeRecursively();
    return ok;
  }

  bool running() const { return running_; }
  bool missingPrograms() const { return missing_; }
  QString error() const { return error_; }
  QString socketFolder() const { return dir_.path(); }
  QString dataFolder() const { return dir_.filePath(QStringLiteral("data")); }
  // "postgresql://tarsel@<socket folder, escaped>/<base>", as the installation file names a server.
  QString url(const QString &base = QStringLiteral("postgres")) const {
    return QStringLiteral("postgresql://%1@%2/%3")
        .arg(User(), QString::fromLatin1(QUrl::toPercentEncoding(socketFolder())), base);
  }

 private:
  bool fail(const QString &why) {
    error_ = why;
    return false;
  }

  bool run(const QString &program, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (uid_ != 0) {
      const uid_t uid = uid_;
      const gid_t gid = gid_;
      p.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
      });
    }
    p.setWorkingDirectory(workDir_.isEmpty() ? dir_.path() : workDir_);
    p.start(bin_ + QLatin1Char('/') + program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      error_ = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll());
      return false;
    }
    return true;
  }

  QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/pg-XXXXXX")};  // short: socket paths are limited
  QString bin_;
  QString workDir_;
  QString error_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool running_ = false;
  bool missing_ = false;
};

}  // namespace plat
