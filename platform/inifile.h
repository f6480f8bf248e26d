#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <thread>

// Windows profile files ("control.ini", "Win.ini", the registry stand-in) as the program has
// always used them: sections and keys found without regard to case, values returned as they
// were written, and every other line (comments, unknown keys, order, blank lines) kept on
// write. QSettings is not used for these files because it sorts, escapes and splits values.
namespace plat {

class IniDocument {
 public:
  // How the file was stored; a document written back keeps it. Files saved by Windows editors
  // are in code page 1252; anything that is not valid UTF-8 is taken as such.
  enum class Encoding { Utf8, Utf8Bom, Windows1252 };

  static IniDocument FromText(const QString &text);
  static IniDocument FromBytes(const QByteArray &bytes);
  QString toText() const;
  // In the file's own encoding; a 1252 file that now holds a character the code page lacks is
  // written as UTF-8 rather than lose it.
  QByteArray toBytes() const;
  Encoding encoding() const { return encoding_; }

  // Line breaks in a section, key or value are written as one space each: a value can never
  // add lines (a section or a key) to the file.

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
  Encoding encoding_ = Encoding::Utf8;
};

// The file on disk. Every call opens and closes the file again, as the program expects. A
// write is a read-modify-write under an exclusive lock of "<file>.lck", so two processes that
// update the same file never lose each other's lines, and the new contents reach the file by
// the rename of a synced temporary file "<file>.tmp" of the same folder, made new for each
// write: a file that was once the file is never written again, so a reader, a crash or a full
// disk sees the old file or the new one, never a part. A missing file reads as empty.
// A write answers false when the file or its folder cannot be written (a read-only file
// included) or the disk refuses the data; the file is then as it was.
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
  // A value whose loss in a power cut costs only a convenience: written whole as by Write, but
  // the rename is not waited for until it reaches the disk (a power cut may leave the old file).
  static bool WriteHint(const QString &path, const QString &section, const QString &key, const QString &value);

 private:
  friend class IniHintAhead;
  static bool UpdateFile(const QString &path, const std::function<void(IniDocument &)> &change, bool syncFolder);
};

// The file beside an INI file in which IniHintAhead makes its contents ready
// ("<file>.XXXXXX.tmp", a temporary of the file as "<file>.tmp" is): a new one for each write
// placed, made and synced ahead by a thread of its own once the last write is placed, so that
// neither the caller nor the writers' lock waits for a new file; renamed over the file when the
// write is placed, written again for the next write when it is not. What is left is removed with
// this object. One write at a time uses it.
class IniStage {
 public:
  IniStage() = default;
  ~IniStage();
  IniStage(const IniStage &) = delete;
  IniStage &operator=(const IniStage &) = delete;
  // Whether `name` (a name without folder) is that of a stage made beside the file named `file`:
  // what a process ended before it could remove its stage leaves there.
  static bool IsStageName(const QString &name, const QString &file);

 private:
  friend class IniHintAhead;
  // An open file to write the next contents into, beside `file`; -1 when none can be made.
  int take(const QByteArray &file);
  // Also removes `retired` (a file that was the file), when given.
  void makeSpare(const QByteArray &file, const QByteArray &retired);
  void joinMaker();
  QByteArray path_;    // made ready and not placed; empty until made, and once placed
  QByteArray spare_;   // a new file, empty and synced, for the next write; empty when none
  QByteArray beside_;  // the file path_ and spare_ were made beside
  std::thread maker_;  // making spare_
};

// A value written as WriteHint writes it, made ready while the caller does other work: from its
// construction a thread of its own reads the file, writes the new contents to `stage` and waits
// for them to reach the disk. place() renames the stage over the file under the writers' lock,
// provided the file still holds what the new contents were made from; when it does not (another
// writer came between), or the contents could not be made ready, it writes the value as
// WriteHint does. Dropped without place() or placeLater(), it leaves the file as it was. The
// writers' lock is never held while the caller works, so the caller may write the same file
// meanwhile. The stage is the thread's until this object is gone.
class IniHintAhead {
 public:
  IniHintAhead(const QString &path, const QString &section, const QString &key, const QString &value,
               IniStage &stage);
  // Waits until a value told to be placed is placed.
  ~IniHintAhead();
  IniHintAhead(const IniHintAhead &) = delete;
  IniHintAhead &operator=(const IniHintAhead &) = delete;
  bool place();
  // As place(), without waiting: the thread places the value once it is on the disk. A hint is
  // worth no wait of the caller's, and the wait is that of the disk.
  void placeLater();

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace plat
