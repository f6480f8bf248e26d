#include "platform/inifile.h"

#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {
namespace {

bool SameName(const QString &a, const QString &b) {
  return QString::compare(a.trimmed(), b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool IsSectionLine(const QString &line, QString *name = nullptr) {
  const QString t = line.trimmed();
  if (!t.startsWith('[')) return false;
  const int close = t.indexOf(']');
  if (close < 0) return false;
  if (name) *name = t.mid(1, close - 1);
  return true;
}

bool IsKeyLine(const QString &line, QString *key = nullptr, QString *value = nullptr) {
  const QString t = line.trimmed();
  if (t.isEmpty() || t.startsWith(';') || t.startsWith('[')) return false;
  const int eq = line.indexOf('=');
  if (eq < 0) return false;
  if (key) *key = line.left(eq).trimmed();
  if (value) *value = line.mid(eq + 1).trimmed();
  return true;
}

// Line breaks inside one line of the file would make new lines of it.
QString OneLine(const QString &text) {
  if (!text.contains('\r') && !text.contains('\n')) return text;
  QString out = text;
  out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  out.replace('\r', ' ');
  out.replace('\n', ' ');
  return out;
}

bool WriteAll(int fd, const QByteArray &data) {
  qsizetype done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += n;
  }
  return true;
}

QByteArray ReadFile(const QString &path, bool *exists) {
  QFile f(path);
  *exists = f.exists();
  if (!f.open(QIODevice::ReadOnly)) return QByteArray();
  return f.readAll();
}

// The writers' lock: an flock on "<file>.lck", held from the read to the rename. The file
// itself is never locked, since the rename replaces it.
class WriterLock {
 public:
  explicit WriterLock(const QString &path) {
    const QByteArray p = QFile::encodeName(path + QStringLiteral(".lck"));
    fd_ = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  ~WriterLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The new contents in a file made for them beside the file, synced, renamed over it, and the
// folder synced so that the rename itself survives a power cut. The file made is always new:
// a file that was once the file is never written again, since a reader that opened it before a
// rename is still reading it, and must read the version it opened, whole.
// mode < 0: a new file, made with the process's usual permissions.
// syncFolder: the rename is made to survive a power cut too.
bool ReplaceFile(const QString &path, const QByteArray &data, int mode, bool syncFolder) {
  const QByteArray target = QFile::encodeName(path);
  const QByteArray temp = QFile::encodeName(path + QStringLiteral(".tmp"));
  // What a write cut short left, or an older program's former file kept for its next write.
  if (::unlink(temp.constData()) != 0 && errno != ENOENT) return false;
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = mode < 0 || ::fchmod(fd, mode_t(mode)) == 0;  // the replaced file's permissions
  ok = ok && WriteAll(fd, data) && ::fsync(fd) == 0;
  const int saved = errno;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.constData(), target.constData()) == 0) {
    if (!syncFolder) return true;
    // The new contents are in place and every reader sees them: the write succeeded. Only the
    // rename's survival of a power cut is left, and a folder that cannot be synced is said so
    // (some file systems cannot sync a folder at all, EINVAL: their renames are as safe as they
    // get).
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dfd >= 0 && (::fsync(dfd) == 0 || errno == EINVAL);
    if (!synced)
      qWarning("%s quedó escrito, pero no fue posible asegurar su carpeta en el disco: %s", target.constData(),
               std::strerror(errno));
    if (dfd >= 0) ::close(dfd);
    return true;
  }
  ::unlink(temp.constData());
  errno = saved;
  return false;
}

}  // namespace

IniDocument IniDocument::FromText(const QString &text) {
  IniDocument d;
  if (text.isEmpty()) return d;
  // The file's own line end: CR LF (Windows), LF, or CR alone (old Macintosh editors).
  // Looked for by hand: a pattern built here was compiled again at every read, and the program
  // reads control.ini at every save.
  qsizetype firstBreak = 0;
  while (firstBreak < text.size() && text.at(firstBreak) != '\r' && text.at(firstBreak) != '\n') ++firstBreak;
  if (firstBreak == text.size()) firstBreak = -1;
  if (firstBreak >= 0) {
    if (text.at(firstBreak) == '\n') d.eol_ = QStringLiteral("\n");
    else if (firstBreak + 1 < text.size() && text.at(firstBreak + 1) == '\n') d.eol_ = QStringLiteral("\r\n");
    else d.eol_ = QStringLiteral("\r");
  }
  QString body = text;
  d.finalEol_ = body.endsWith('\n') || body.endsWith('\r');
  if (d.finalEol_) body.chop(body.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  d.lines_ = body.split(breaks);
  return d;
}

IniDocument IniDocument::FromBytes(const QByteArray &bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    IniDocument d = FromText(QString::fromUtf8(bytes.mid(3)));
    d.encoding_ = Encoding::Utf8Bom;
    return d;
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return FromText(text);
  IniDocument d = FromText(FromWindows1252(bytes));
  d.encoding_ = Encoding::Windows1252;
  return d;
}

QString IniDocument::toText() const {
  if (lines_.isEmpty()) return QString();
  QString out = lines_.join(eol_);
  if (finalEol_) out += eol_;
  return out;
}

QByteArray IniDocument::toBytes() const {
  const QString text = toText();
  switch (encoding_) {
    case Encoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Windows1252: {
      QByteArray out;
      if (EncodeWindows1252(text, &out)) return out;
      return text.toUtf8();
    }
    case Encoding::Utf8: break;
  }
  return text.toUtf8();
}

int IniDocument::findSection(const QString &section) const {
  QString name;
  for (int i = 0; i < lines_.size(); ++i)
    if (IsSectionLine(lines_[i], &name) && SameName(name, section)) return i;
  return -1;
}

int IniDocument::sectionEnd(int header) const {
  int i = header + 1;
  while (i < lines_.size() && !IsSectionLine(lines_[i])) ++i;
  return i;
}

int IniDocument::findKey(int header, const QString &key) const {
  if (header < 0) return -1;
  const int end = sectionEnd(header);
  QString k;
  for (int i = header + 1; i < end; ++i)
    if (IsKeyLine(lines_[i], &k) && SameName(k, key)) return i;
  return -1;
}

bool IniDocument::hasSection(const QString &section) const { return findSection(section) >= 0; }

bool IniDocument::contains(const QString &section, const QString &key) const {
  return findKey(findSection(section), key) >= 0;
}

QString IniDocument::value(const QString &section, const QString &key, const QString &def) const {
  const int i = findKey(findSection(section), key);
  if (i < 0) return def;
  QString v;
  IsKeyLine(lines_[i], nullptr, &v);
  return v;
}

void IniDocument::setValue(const QString &sectionText, const QString &keyText, const QString &valueText) {
  const QString section = OneLine(sectionText), key = OneLine(keyText), value = OneLine(valueText);
  int header = findSection(section);
  if (header < 0) {
    if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_.append(QString());
    lines_.append('[' + section + ']');
    lines_.append(key + '=' + value);
    finalEol_ = true;
    return;
  }
  const int at = findKey(header, key);
  if (at >= 0) {
    QString oldKey;
    IsKeyLine(lines_[at], &oldKey);
    lines_[at] = oldKey + '=' + value;
    return;
  }
  // After the last non-blank line of the section, so the blank line before the next header stays.
  int insertAt = sectionEnd(header);
  while (insertAt > header + 1 && lines_[insertAt - 1].trimmed().isEmpty()) --insertAt;
  lines_.insert(insertAt, key + '=' + value);
  if (insertAt == lines_.size() - 1) finalEol_ = true;
}

void IniDocument::removeKey(const QString &section, const QString &key) {
  const int at = findKey(findSection(section), key);
  if (at >= 0) lines_.removeAt(at);
}

void IniDocument::removeSection(const QString &section) {
  const int header = findSection(section);
  if (header < 0) return;
  const int end = sectionEnd(header);
  lines_.erase(lines_.begin() + header, lines_.begin() + end);
}

QStringList IniDocument::sections() const {
  QStringList out;
  QString name;
  for (const QString &l : lines_)
    if (IsSectionLine(l, &name)) out << name;
  return out;
}

QStringList IniDocument::keys(const QString &section) const {
  QStringList out;
  const int header = findSection(section);
  if (header < 0) return out;
  const int end = sectionEnd(header);
  QString k;
  for (int i = header + 1; i < end; ++i)
    if (IsKeyLine(lines_[i], &k)) out << k;
  return out;
}

IniDocument IniFile::Load(const QString &path) {
  bool exists = false;
  return IniDocument::FromBytes(ReadFile(path, &exists));
}

QString IniFile::Read(const QString &path, const QString &section, const QString &key,
                      const QString &def) {
  return Load(path).value(section, key, def);
}

bool IniFile::Update(const QString &path, const std::function<void(IniDocument &)> &change) {
  return UpdateFile(path, change, true);
}

bool IniFile::WriteHint(const QString &path, const QString &section, const QString &key, const QString &value) {
  return UpdateFile(path, [&](IniDocument &d) { d.setValue(section, key, value); }, false);
}

bool IniFile::UpdateFile(const QString &path, const std::function<void(IniDocument &)> &change, bool syncFolder) {
  // A link stays a link: the file it points to is the one replaced.
  QString target = path;
  const QFileInfo info(path);
  if (info.isSymLink()) target = info.symLinkTarget();
  WriterLock lock(target);
  if (!lock.ok()) return false;
  bool exists = false;
  const QByteArray before = ReadFile(target, &exists);
  int mode = -1;
  if (exists) {
    // The rename would replace a file its owner made read-only; it stays as it is.
    const QByteArray t = QFile::encodeName(target);
    struct stat st {};
    if (::access(t.constData(), W_OK) != 0 || ::stat(t.constData(), &st) != 0) return false;
    mode = int(st.st_mode & 07777);
  }
  IniDocument d = IniDocument::FromBytes(before);
  change(d);
  const QByteArray after = d.toBytes();
  if (exists && after == before) return true;
  return ReplaceFile(target, after, mode, syncFolder);
}
bool IniFile::Write(const QString &path, const QString &section, const QString &key,
                    const QString &value) {
  return Update(path, [&](IniDocument &d) { d.setValue(section, key, value); });
}

bool IniFile::RemoveKey(const QString &path, const QString &section, const QString &key) {
  return Update(path, [&](IniDocument &d) { d.removeKey(section, key); });
}

// ---- A hint made ready ahead ----------------------------------------------------------------

IniStage::~IniStage() {
  joinMaker();
  if (!path_.isEmpty()) ::unlink(path_.constData());
  if (!spare_.isEmpty()) ::unlink(spare_.constData());
}

void IniStage::joinMaker() {
  if (maker_.joinable()) maker_.join();
}

// A new file's first sync also makes its name and inode last, which costs the disk many times
// a sync of data alone: it is made here, while nobody waits, for the next write.
void IniStage::makeSpare(const QByteArray &file, const QByteArray &retired) {
  joinMaker();
  beside_ = file;
  try {
    maker_ = std::thread([this, file, retired] {
      if (!retired.isEmpty()) ::unlink(retired.constData());
      QByteArray name = file + ".XXXXXX.tmp";
      const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
      if (fd < 0) return;
      const bool ok = ::fsync(fd) == 0;
      if (::close(fd) == 0 && ok) spare_ = name;
      else ::unlink(name.constData());
    });
  } catch (const std::system_error &) {
    // No thread to spare: the next write makes its file itself.
    if (!retired.isEmpty()) ::unlink(retired.constData());
  }
}

int IniStage::take(const QByteArray &file) {
  joinMaker();
  if (beside_ != file) {
    if (!path_.isEmpty()) ::unlink(path_.constData());
    if (!spare_.isEmpty()) ::unlink(spare_.constData());
    path_.clear();
    spare_.clear();
    beside_ = file;
  }
  // A file made ready and never placed was never the file: it may be written again.
  if (!path_.isEmpty()) {
    const int fd = ::open(path_.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) return fd;
    ::unlink(path_.constData());
    path_.clear();
  }
  if (!spare_.isEmpty()) {
    const int fd = ::open(spare_.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    path_ = spare_;
    spare_.clear();
    if (fd >= 0) return fd;
    ::unlink(path_.constData());
    path_.clear();
  }
  QByteArray name = file + ".XXXXXX.tmp";
  const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd >= 0) path_ = name;
  return fd;
}

// mkostemps' six letters and digits between the file's name and ".tmp".
bool IniStage::IsStageName(const QString &name, const QString &file) {
  static const QString kFin = QStringLiteral(".tmp");
  constexpr int kLetras = 6;
  if (file.isEmpty() || name.size() != file.size() + 1 + kLetras + kFin.size() || !name.startsWith(file) ||
      name[file.size()] != QLatin1Char('.') || !name.endsWith(kFin))
    return false;
  for (int i = 0; i < kLetras; ++i) {
    const QChar c = name[file.size() + 1 + i];
    if (c.unicode() > 127 || !c.isLetterOrNumber()) return false;
  }
  return true;
}

struct IniHintAhead::Impl {
  QString path, section, key, value;
  IniStage *stage = nullptr;
  // Filled by the thread, read after it is joined.
  QString target;     // the file the rename replaces (a link's target)
  QByteArray before;  // the file's contents the new ones were made from
  bool ready = false;      // the new contents are in the stage, on the disk
  bool unchanged = false;  // the value is there already: nothing to write
  bool placed = false;     // place()'s answer
  std::thread worker;
  bool joined = false;
  // What the caller decided, told to the thread once it has the contents ready.
  enum class Decision { None, Place, Drop };
  std::mutex mutex;
  std::condition_variable told;
  Decision decision = Decision::None;

  void decide(Decision d) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (decision == Decision::None) decision = d;
    }
    told.notify_one();
  }
  void join() {
    if (!joined && worker.joinable()) worker.join();
    joined = true;
  }
  // Runs on the thread: the contents made ready, then placed or dropped as the caller decides.
  void run() {
    prepare();
    std::unique_lock<std::mutex> lock(mutex);
    told.wait(lock, [this] { return decision != Decision::None; });
    const bool go = decision == Decision::Place;
    lock.unlock();
    if (go) placed = placeNow();
  }
  bool placeNow();
  // Runs on the thread: touches nothing but this object, its stage and the stage's file.
  void prepare() {
    target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) target = info.symLinkTarget();
    bool exists = false;
    before = ReadFile(target, &exists);
    // A missing, read-only or special file is left to the usual write, which knows them.
    const QByteArray t = QFile::encodeName(target);
    struct stat st {};
    if (!exists || ::access(t.constData(), W_OK) != 0 || ::stat(t.constData(), &st) != 0 || !S_ISREG(st.st_mode))
      return;
    IniDocument d = IniDocument::FromBytes(before);
    d.setValue(section, key, value);
    const QByteArray after = d.toBytes();
    if (after == before) {
      unchanged = true;
      return;
    }
    // Never the one placed before: it became the file, which a reader may still be reading.
    const int fd = stage->take(t);
    if (fd < 0) return;
    bool ok = ::fchmod(fd, mode_t(st.st_mode & 07777)) == 0 && WriteAll(fd, after) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    ready = ok;
  }
};

IniHintAhead::IniHintAhead(const QString &path, const QString &section, const QString &key, const QString &value,
                           IniStage &stage)
    : d_(std::make_unique<Impl>()) {
  d_->path = path;
  d_->section = section;
  d_->key = key;
  d_->value = value;
  d_->stage = &stage;
  try {
    d_->worker = std::thread([d = d_.get()] { d->run(); });
  } catch (const std::system_error &) {
    // No thread to spare: place() writes the value the usual way.
    d_->joined = true;
  }
}

IniHintAhead::~IniHintAhead() {
  d_->decide(Impl::Decision::Drop);
  d_->join();
}

bool IniHintAhead::place() {
  placeLater();
  d_->join();
  return d_->placed;
}

void IniHintAhead::placeLater() {
  if (!d_->joined) {
    d_->decide(Impl::Decision::Place);
    return;
  }
  // No thread (none to spare, or it has ended): placed here, once.
  if (d_->decision == Impl::Decision::None) d_->placed = d_->placeNow();
  d_->decision = Impl::Decision::Place;
}

bool IniHintAhead::Impl::placeNow() {
  if (ready || unchanged) {
    WriterLock lock(target);
    bool exists = false;
    if (lock.ok() && ReadFile(target, &exists) == before && exists) {
      if (unchanged) return true;
      IniStage &stage = *this->stage;
      const QByteArray target = QFile::encodeName(this->target);
      // Exchanged, the file it replaced keeps its inode under the stage's name until the thread
      // that makes the next write's file removes it: freeing it costs the disk a wait, on nobody's
      // time then. Never written again, it is what it was for a reader that opened it.
      if (::renameat2(AT_FDCWD, stage.path_.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
        const QByteArray retirado = stage.path_;
        stage.path_.clear();
        stage.makeSpare(target, retirado);
        return true;
      }
      if (::rename(stage.path_.constData(), target.constData()) == 0) {
        stage.path_.clear();  // it is the file now
        stage.makeSpare(target, QByteArray());
        return true;
      }
    }
  }
  // Another writer came between, or the contents could not be made ready: the value goes over
  // what is there now.
  return IniFile::WriteHint(path, section, key, value);
}

}  // namespace plat
