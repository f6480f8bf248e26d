#pragma once
#include <QString>

// The installation's registry key "\SOFTWARE\Maretonics\Tarsel", read only. It lives in an INI
// file: $TARSEL_REGISTRO, else ~/.config/Maretonics/Tarsel.ini, else /etc/xdg/Maretonics/Tarsel.ini.
// Section [Tarsel] holds the key's own values; [Tarsel\Gaveta], [Tarsel\Display] and
// [Tarsel\Puertos] its subkeys.
namespace plat {

class Registry {
 public:
  // The file that stands for the key, or an empty text when none exists.
  static QString FilePath();
  // True when the key (or subkey, e.g. "Gaveta") exists.
  static bool KeyExists(const QString &subkey = QString());
  // A string value of the key or of one of its subkeys; empty when missing.
  static QString Value(const QString &name, const QString &subkey = QString());
};

// The Windows INI file ("Win.ini"): $TARSEL_WININI, else ~/.config/Maretonics/win.ini.
QString WinIniPath();

}  // namespace plat
