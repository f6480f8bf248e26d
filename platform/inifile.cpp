#include "platform/inifile.h"

#include <QFile>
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

// Holds an fcntl-free flock on a file descriptor for the lifetime of the object.
class LockedFile {
 public:
  LockedFile(const QString &path, bool write) {
    const QByteArray p = QFile::encodeName(path);
    fd_ = ::open(p.constData(), write ? (O_RDWR | O_CREAT) : O_RDONLY, 0666);
    if (fd_ >= 0 && ::flock(fd_, write ? LOCK_EX : LOCK_SH) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~LockedFile() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool ok() const { return fd_ >= 0; }
  QByteArray readAll() const {
    QByteArray data;
    char buf[8192];
    off_t pos = 0;
    for (;;) {
      const ssize_t n = ::pread(fd_, buf, sizeof buf, pos);
      if (n <= 0) break;
      data.append(buf, n);
      pos += n;
    }
    return data;
  }
  bool replace(const QByteArray &data) const {
    if (::ftruncate(fd_, 0) != 0) return false;
    qsizetype done = 0;
    while (done < data.size()) {
      const ssize_t n = ::pwrite(fd_, data.constData() + done, size_t(data.size() - done), done);
      if (n <= 0) return false;
      done += n;
    }
    return ::fsync(fd_) == 0 || true;
  }

 private:
  int fd_ = -1;
};

}  // namespace

IniDocument IniDocument::FromText(const QString &text) {
  IniDocument d;
  if (text.isEmpty()) return d;
  if (text.contains(QStringLiteral("\r\n"))) d.eol_ = QStringLiteral("\r\n");
  QString body = text;
  d.finalEol_ = body.endsWith('\n');
  if (d.finalEol_) body.chop(body.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
  d.lines_ = body.split('\n');
  for (QString &l : d.lines_)
    if (l.endsWith('\r')) l.chop(1);
  return d;
}

QString IniDocument::toText() const {
  if (lines_.isEmpty()) return QString();
  QString out = lines_.join(eol_);
  if (finalEol_) out += eol_;
  return out;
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

void IniDocument::setValue(const QString &section, const QString &key, const QString &value) {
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
  LockedFile f(path, false);
  if (!f.ok()) return IniDocument();
  return IniDocument::FromText(QString::fromUtf8(f.readAll()));
}

QString IniFile::Read(const QString &path, const QString &section, const QString &key,
                      const QString &def) {
  return Load(path).value(section, key, def);
}

bool IniFile::Update(const QString &path, const std::function<void(IniDocument &)> &change) {
  LockedFile f(path, true);
  if (!f.ok()) return false;
  const QByteArray before = f.readAll();
  IniDocument d = IniDocument::FromText(QString::fromUtf8(before));
  change(d);
  const QByteArray after = d.toText().toUtf8();
  if (after == before) return true;
  return f.replace(after);
}

bool IniFile::Write(const QString &path, const QString &section, const QString &key,
                    const QString &value) {
  return Update(path, [&](IniDocument &d) { d.setValue(section, key, value); });
}

bool IniFile::RemoveKey(const QString &path, const QString &section, const QString &key) {
  return Update(path, [&](IniDocument &d) { d.removeKey(section, key); });
}

}  // namespace plat
