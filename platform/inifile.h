#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Windows profile files ("control.ini", "Win.ini", the registry stand-in) as the program has
// always used them: sections and keys found without regard to case, values returned as they
// were written, and every other line (comments, unknown keys, order, blank lines) kept on
// write. QSettings is not used for these files because it sorts, escapes and splits values.
namespace plat {

class IniDocument {
 public:
  static IniDocument FromText(const QString &text);
  QString toText() const;

  bool hasSection(const QString &section) const;
  bool contains(const QString &section, const QString &key) const;
  QString value(const QString &section, const QString &key, const QString &def = QString()) const;
  void setValue(const QString &section, const QString &key, const QString &value);
  void removeKey(const QString &section, const QString &key);
  void removeSection(const QString &section);
  QStringList sections() const;
  QStringList keys(const QString &section) const;

 private:
  int findSection(const QString &section) const;      // line index of the header, -1
  int sectionEnd(int header) const;                    // first line after the section body
  int findKey(int header, const QString &key) const;   // line index, -1
  QStringList lines_;
  QString eol_ = QStringLiteral("\n");
  bool finalEol_ = true;
};

// The file on disk. Every call opens and closes the file again, as the program expects; a
// write is a read-modify-write under an exclusive lock of the file, so two processes that
// update the same file never lose each other's lines. A missing file reads as empty.
class IniFile {
 public:
  static QString Read(const QString &path, const QString &section, const QString &key,
                      const QString &def = QString());
  static bool Write(const QString &path, const QString &section, const QString &key,
                    const QString &value);
  static bool RemoveKey(const QString &path, const QString &section, const QString &key);
  static IniDocument Load(const QString &path);
  // Runs `change` on the file's current contents under the lock and writes the result back.
  static bool Update(const QString &path, const std::function<void(IniDocument &)> &change);
};

}  // namespace plat
