/*
 * Serves read-only settings from INI files; each call looks for its file again and reads it
 * through IniFile, so no state is kept between calls.
 */
#include "platform/registry.h"

#include <QDir>
#include <QFileInfo>

#include "platform/inifile.h"

namespace plat {
namespace {
// "Gaveta" gives the section "Tarsel\Gaveta"; an empty subkey gives "Tarsel" itself.
QString SectionFor(const QString &subkey) {
  return subkey.isEmpty() ? QStringLiteral("Tarsel") : QStringLiteral("Tarsel\\") + subkey;
}
}  // namespace

QString Registry::FilePath() {
  const QString env = QString::fromLocal8Bit(qgetenv("TARSEL_REGISTRO"));
  // Once the variable is set it decides alone: a path that does not exist gives an empty text, not
  // the user's or the system's file.
  if (!env.isEmpty()) return QFileInfo::exists(env) ? env : QString();
  const QString user = QDir::homePath() + QStringLiteral("/.config/Maretonics/Tarsel.ini");
  if (QFileInfo::exists(user)) return user;
  const QString system = QStringLiteral("/etc/xdg/Maretonics/Tarsel.ini");
  if (QFileInfo::exists(system)) return system;
  return QString();
}

bool Registry::KeyExists(const QString &subkey) {
  const QString path = FilePath();
  if (path.isEmpty()) return false;
  return IniFile::Load(path).hasSection(SectionFor(subkey));
}

QString Registry::Value(const QString &name, const QString &subkey) {
  const QString path = FilePath();
  if (path.isEmpty()) return QString();
  return IniFile::Read(path, SectionFor(subkey), name);
}

QString WinIniPath() {
  const QString env = QString::fromLocal8Bit(qgetenv("TARSEL_WININI"));
  // Unlike in FilePath, the path is returned whether or not the file exists.
  if (!env.isEmpty()) return env;
  return QDir::homePath() + QStringLiteral("/.config/Maretonics/win.ini");
}

}  // namespace plat
