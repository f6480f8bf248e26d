#include "zip_kit.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "respaldo.h"

namespace respaldo {
namespace {

bool Notify(const FileEvent &event, const FileStats &stats) noexcept {
  if (!event) return true;
  try {
    event(stats);
    return true;
  } catch (...) {
    return false;
  }
}

std::string LastPart(const std::string &name) {
  const auto cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string DirOf(const std::string &path) {
  const auto cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// ---- temporaries ---------------------------------------------------------------------------
// Every file this library writes goes first to a temporary ".respaldo-XXXXXX" beside its final
// name.  The leading dot keeps masks from ever selecting one, and the writer holds an exclusive
// lock on it from its creation until it is renamed or removed, so a temporary whose lock can be
// taken was left by a process that died, and may go.

constexpr char kTempPrefix[] = ".respaldo-";
constexpr size_t kTempPrefixLength = sizeof kTempPrefix - 1;
constexpr size_t kTempRandomLength = 6;
constexpr char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsTemporaryName(const char *name) {
  if (std::strncmp(name, kTempPrefix, kTempPrefixLength) != 0) return false;
  const char *rest = name + kTempPrefixLength;
  if (std::strlen(rest) != kTempRandomLength) return false;
  for (const char *c = rest; *c; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c))) return false;
  return true;
}

std::string TemporaryName(const std::string &dir) {
  unsigned char random[kTempRandomLength];
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
    static std::atomic<uint64_t> counter{0};
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t x = uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 20) ^ (uint64_t(getpid()) << 40) ^ ++counter;
    for (auto &r : random) {
      x = x * 6364136223846793005u + 1442695040888963407u;
      r = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string name = dir + "/" + kTempPrefix;
  for (unsigned char r : random) name += kTempAlphabet[r % (sizeof kTempAlphabet - 1)];
  return name;
}

bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A locked temporary in a folder; removed unless renamed over its final name.
class LockedTemp {
 public:
  LockedTemp() = default;
  LockedTemp(const LockedTemp &) = delete;
  LockedTemp &operator=(const LockedTemp &) = delete;
  ~LockedTemp() { Discard(); }

  // Creates it with the permission bits `mode` (the umask applies); false with errno set.
  bool Create(const std::string &dir, mode_t mode) {
    Discard();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TemporaryName(dir);
      const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
      // Until the lock is held another open may take the file for a dead one and remove it;
      // then the name is no longer this file and another one is made.
      struct stat mine {}, named {};
      int locked;
      do locked = flock(fd, LOCK_EX);
      while (locked != 0 && errno == EINTR);
      if (locked == 0 && fstat(fd, &mine) == 0 && lstat(name.c_str(), &named) == 0 && SameFile(mine, named)) {
        fd_ = fd;
        path_ = std::move(name);
        return true;
      }
      close(fd);
      if (locked != 0) {
        unlink(name.c_str());
        return false;
      }
    }
    errno = EEXIST;
    return false;
  }

  int fd() const { return fd_; }

  // Closes it and renames it over `target`; on failure it is removed.
  bool RenameTo(const std::string &target) {
    if (fd_ < 0) return false;
    // File systems that write back on close report their errors there; closing a duplicate
    // hears them while the lock stays with this descriptor.
    const int copy = dup(fd_);
    if (copy < 0 || close(copy) != 0) {
      const int saved = errno;
      Discard();
      errno = saved;
      return false;
    }
    // Renamed while still locked: once the lock is gone the file has its final name.
    const bool renamed = rename(path_.c_str(), target.c_str()) == 0;
    const int saved = errno;
    if (!renamed) unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
    path_.clear();
    errno = saved;
    return renamed;
  }

  void Discard() {
    if (fd_ < 0) return;
    unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
    path_.clear();
  }

 private:
  int fd_ = -1;
  std::string path_;
};

// A libzip error as one of our result codes.
int Code(int zipError) {
  switch (zipError) {
    case ZIP_ER_OK: return RESPALDO_OK;
    case ZIP_ER_MULTIDISK: return RESPALDO_VARIOS_DISCOS;
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN: return RESPALDO_ARCHIVO_NO_EXISTE;
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_SEEK:
    case ZIP_ER_EOF:
    case ZIP_ER_CRC:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD: return RESPALDO_NO_ES_ZIP;
    case ZIP_ER_READ: return RESPALDO_ERROR_LECTURA;
    case ZIP_ER_WRITE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_CLOSE:
    case ZIP_ER_REMOVE:
    case ZIP_ER_RDONLY: return RESPALDO_ERROR_ESCRITURA;
    case ZIP_ER_CANCELLED: return RESPALDO_INTERRUMPIDO;
    default: return RESPALDO_ERROR_INTERNO;
  }
}

struct Discard {
  void operator()(zip_t *za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, Discard>;

uint16_t Le16(const unsigned char *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const unsigned char *p) { return uint32_t(Le16(p)) | uint32_t(Le16(p + 2)) << 16; }

enum class Layout { Whole, DiskOfSet, Unknown };

// Whether the file is one disk of an archive spanned over several: its end record names a
// disk other than the first, or it starts with the spanning mark.  Anything unreadable is left
// to libzip to report.
Layout ReadLayout(const std::string &path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Layout::Unknown;
  struct stat st {};
  Layout layout = Layout::Unknown;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 22) {
    unsigned char head[4];
    if (pread(fd, head, 4, 0) == 4 && Le32(head) == 0x08074b50u) {
      close(fd);
      return Layout::DiskOfSet;
    }
    const off_t tail = std::min<off_t>(st.st_size, 22 + 0xFFFF + 20);
    std::vector<unsigned char> buf(static_cast<size_t>(tail));
    if (pread(fd, buf.data(), buf.size(), st.st_size - tail) == ssize_t(buf.size())) {
      for (size_t i = buf.size() - 22 + 1; i-- > 0;) {
        if (Le32(&buf[i]) != 0x06054b50u) continue;
        layout = (Le16(&buf[i + 4]) != 0 || Le16(&buf[i + 6]) != 0) ? Layout::DiskOfSet : Layout::Whole;
        // A zip64 locator just before the end record gives the total number of disks.
        if (layout == Layout::Whole && i >= 20 && Le32(&buf[i - 20]) == 0x07064b50u &&
            (Le32(&buf[i - 16]) != 0 || Le32(&buf[i - 4]) > 1))
          layout = Layout::DiskOfSet;
        break;
      }
    }
  }
  close(fd);
  return layout;
}

// 410 when the archive's form does not match the mode: here a multi-disk archive is written
// whole on its medium, so only a disk of a real spanned set differs, and it cannot be read.
int CheckLayout(const std::string &path, bool multidisk) {
  if (ReadLayout(path) != Layout::DiskOfSet) return RESPALDO_OK;
  return multidisk ? RESPALDO_VARIOS_DISCOS : RESPALDO_OTRO_MODO;
}

int OpenForReading(const std::string &path, bool multidisk, Archive &out) {
  if (const int c = CheckLayout(path, multidisk)) return c;
  int err = 0;
  out.reset(zip_open(path.c_str(), ZIP_RDONLY, &err));
  if (!out) return err == ZIP_ER_MULTIDISK ? (multidisk ? RESPALDO_VARIOS_DISCOS : RESPALDO_OTRO_MODO) : Code(err);
  return RESPALDO_OK;
}

bool Selected(const std::vector<std::string> &filter, const std::string &entry) {
  if (filter.empty()) return true;
  const std::string name = LastPart(entry);
  for (const auto &mask : filter) {
    const std::string pattern = LastPart(mask);
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
  }
  return false;
}

FileStats StatsOf(zip_t *za, zip_uint64_t index, const zip_stat_t &st) {
  FileStats s;
  s.name = st.name ? st.name : "";
  s.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  s.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
  s.mtime = (st.valid & ZIP_STAT_MTIME) ? int64_t(st.mtime) : 0;
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) == 0) s.attributes = attributes;
  zip_uint32_t len = 0;
  if (const char *c = zip_file_get_comment(za, index, &len, 0)) s.comment.assign(c, len);
  return s;
}

// ---- adding --------------------------------------------------------------------------------

struct Candidate {
  std::string path;
  std::string entry;
  struct stat st;
};

bool HasWildcard(const std::string &s) { return s.find_first_of("*?[") != std::string::npos; }

bool ValidUtf8(const std::string &s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1, cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2, cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3, cp = c & 0x07u;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = cp << 6 | (t & 0x3Fu);
    }
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += n + 1;
  }
  return true;
}

// Whether a restore gives the file back under the name it is stored with: the restore cuts
// names at backslashes and refuses drive letters and leading backslashes, and a name that is
// not UTF-8 is read back from the archive in another character set.
bool RestorableName(const std::string &entry) { return ValidUtf8(entry) && SafeEntryName(entry) == entry; }

// Expands one name or mask into the regular files that it names; a named file that is missing
// or is not a regular file sets `skipped`, a file whose name would not come back from a
// restore sets `refused` and is left out.
void Expand(const std::string &mask, const struct stat *archive, std::vector<Candidate> &out, bool &skipped,
            bool &refused) {
  const auto cut = mask.rfind('/');
  const std::string dir = cut == std::string::npos ? "." : (cut == 0 ? "/" : mask.substr(0, cut));
  const std::string pattern = cut == std::string::npos ? mask : mask.substr(cut + 1);
  auto take = [&](const std::string &path, const std::string &entry) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (archive && SameFile(st, *archive)) return true;
    if (!RestorableName(entry)) {
      refused = true;
      return true;
    }
    out.push_back({path, entry, st});
    return true;
  };
  if (pattern.empty()) {
    skipped = true;
    return;
  }
  if (!HasWildcard(pattern)) {
    if (!take(mask, pattern)) skipped = true;
    return;
  }
  DIR *d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent *e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    if (fnmatch(pattern.c_str(), e->d_name, 0) == 0) names.emplace_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const auto &n : names) take(dir == "/" ? "/" + n : dir + "/" + n, n);
}

bool IsStored(const std::string &name, const std::string &extensions) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (auto &c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  size_t start = 0;
  while (start <= extensions.size()) {
    const auto end = std::min(extensions.find(';', start), extensions.size());
    std::string item = extensions.substr(start, end - start);
    for (auto &c : item) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!item.empty() && item == ext) return true;
    start = end + 1;
  }
  return false;
}

// One file as a libzip source: opened only while libzip copies it, so memory and open files do
// not grow with the number or size of the files; the caller's event runs as it is opened.
struct FileSource {
  Candidate file;
  const FileEvent *event = nullptr;
  bool *interrupted = nullptr;
  int fd = -1;
  bool notified = false;
  zip_error_t error;

  FileSource() { zip_error_init(&error); }
  ~FileSource() {
    if (fd >= 0) close(fd);
    zip_error_fini(&error);
  }
  FileSource(const FileSource &) = delete;
  FileSource &operator=(const FileSource &) = delete;

  static zip_int64_t Callback(void *state, void *data, zip_uint64_t len, zip_source_cmd_t cmd) {
    return static_cast<FileSource *>(state)->Run(data, len, cmd);
  }

  zip_int64_t Run(void *data, zip_uint64_t len, zip_source_cmd_t cmd) {
    switch (cmd) {
      case ZIP_SOURCE_OPEN: {
        if (!notified) {
          notified = true;
          FileStats s;
          s.name = file.entry;
          s.size = uint64_t(file.st.st_size);
          s.attributes = uint32_t(file.st.st_mode & 0xFFFF) << 16;
          s.mtime = int64_t(file.st.st_mtime);
          if (!Notify(*event, s)) {
            *interrupted = true;
            zip_error_set(&error, ZIP_ER_CANCELLED, 0);
            return -1;
          }
        }
        fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
          zip_error_set(&error, ZIP_ER_READ, errno);
          return -1;
        }
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        return 0;
      }
      case ZIP_SOURCE_READ: {
        for (;;) {
          const ssize_t n = read(fd, data, len);
          if (n >= 0) return n;
          if (errno == EINTR) continue;
          zip_error_set(&error, ZIP_ER_READ, errno);
          return -1;
        }
      }
      case ZIP_SOURCE_CLOSE:
        if (fd >= 0) close(fd);
        fd = -1;
        return 0;
      case ZIP_SOURCE_STAT: {
        auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error);
        if (!st) return -1;
        zip_stat_init(st);
        st->size = zip_uint64_t(file.st.st_size);
        st->mtime = file.st.st_mtime;
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(*st);
      }
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&error, data, len);
      case ZIP_SOURCE_FREE: return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default: zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }
};

// The archive as a backup rewrites it: read from the file that its name leads to, through any
// symbolic links, and written to a locked temporary beside that file, which is renamed over it
// with its permissions and owner only when libzip commits.  Nothing is ever removed: libzip
// asks for that only for an archive left without entries, which a backup never makes.
class ArchiveFile {
 public:
  explicit ArchiveFile(std::string target) : target_(std::move(target)) { zip_error_init(&error_); }
  ~ArchiveFile() {
    if (in_ >= 0) close(in_);
    zip_error_fini(&error_);
  }
  ArchiveFile(const ArchiveFile &) = delete;
  ArchiveFile &operator=(const ArchiveFile &) = delete;

  // Opens the present archive, if any, for reading: RESPALDO_OK or the code of the failure.
  int Open() {
    in_ = open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    if (in_ < 0) return errno == ENOENT ? RESPALDO_OK : RESPALDO_ERROR_ESCRITURA;
    if (fstat(in_, &st_) != 0 || !S_ISREG(st_.st_mode)) return RESPALDO_ERROR_ESCRITURA;
    return RESPALDO_OK;
  }

  zip_source_t *Source(zip_error_t *error) { return zip_source_function_create(&ArchiveFile::Callback, this, error); }

 private:
  static constexpr size_t kBuffer = 1 << 18;

  static zip_int64_t Callback(void *state, void *data, zip_uint64_t len, zip_source_cmd_t cmd) {
    return static_cast<ArchiveFile *>(state)->Run(data, len, cmd);
  }

  zip_int64_t Fail(int code, int sys) {
    zip_error_set(&error_, code, sys);
    return -1;
  }

  // Writes bytes at the write position, which they advance.
  bool PutOut(const char *bytes, size_t n) {
    size_t done = 0;
    while (done < n) {
      const ssize_t w = pwrite(temp_.fd(), bytes + done, n - done, off_t(bufferStart_ + done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        zip_error_set(&error_, ZIP_ER_WRITE, w < 0 ? errno : ENOSPC);
        return false;
      }
      done += size_t(w);
    }
    bufferStart_ += n;
    return true;
  }

  bool Flush() {
    const bool ok = PutOut(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

  zip_int64_t Run(void *data, zip_uint64_t len, zip_source_cmd_t cmd) {
    switch (cmd) {
      case ZIP_SOURCE_OPEN: position_ = 0; return 0;
      case ZIP_SOURCE_READ: {
        if (in_ < 0) return 0;
        for (;;) {
          const ssize_t n = pread(in_, data, len, off_t(position_));
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) return Fail(ZIP_ER_READ, errno);
          position_ += uint64_t(n);
          return n;
        }
      }
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_STAT: {
        // libzip takes a missing file for a new archive only from this error.
        if (in_ < 0) return Fail(ZIP_ER_READ, ENOENT);
        auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error_);
        if (!st) return -1;
        zip_stat_init(st);
        st->size = zip_uint64_t(st_.st_size);
        st->mtime = st_.st_mtime;
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(*st);
      }
      case ZIP_SOURCE_SEEK: {
        const zip_int64_t to = zip_source_seek_compute_offset(position_, zip_uint64_t(st_.st_size), data, len, &error_);
        if (to < 0) return -1;
        position_ = uint64_t(to);
        return 0;
      }
      case ZIP_SOURCE_TELL: return zip_int64_t(position_);
      case ZIP_SOURCE_BEGIN_WRITE: {
        // Never more open than the archive it replaces while its data is being written.
        const mode_t mode = in_ >= 0 ? (st_.st_mode & 0777) : 0666;
        if (!temp_.Create(DirOf(target_), mode)) return Fail(ZIP_ER_TMPOPEN, errno);
        buffer_.clear();
        buffer_.reserve(kBuffer);
        bufferStart_ = 0;
        return 0;
      }
      case ZIP_SOURCE_WRITE: {
        const auto *bytes = static_cast<const char *>(data);
        if (buffer_.size() + len > kBuffer && !Flush()) return -1;
        if (len >= kBuffer) {
          if (!PutOut(bytes, size_t(len))) return -1;
        } else {
          buffer_.insert(buffer_.end(), bytes, bytes + len);
        }
        return zip_int64_t(len);
      }
      case ZIP_SOURCE_SEEK_WRITE: {
        auto *args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &error_);
        if (!args || !Flush()) return -1;
        struct stat now {};
        if (fstat(temp_.fd(), &now) != 0) return Fail(ZIP_ER_SEEK, errno);
        zip_int64_t base = 0;
        if (args->whence == SEEK_CUR) base = zip_int64_t(bufferStart_);
        else if (args->whence == SEEK_END) base = zip_int64_t(now.st_size);
        else if (args->whence != SEEK_SET) return Fail(ZIP_ER_INVAL, 0);
        if (base + args->offset < 0) return Fail(ZIP_ER_INVAL, 0);
        bufferStart_ = uint64_t(base + args->offset);
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE: return zip_int64_t(bufferStart_ + buffer_.size());
      case ZIP_SOURCE_COMMIT_WRITE: {
        if (!Flush()) {
          temp_.Discard();
          return -1;
        }
        if (in_ >= 0) {
          // The owner first: changing it clears the set-id bits that the mode then restores.
          // A writer that may not give the archive back to its owner leaves it its own.
          if (fchown(temp_.fd(), st_.st_uid, st_.st_gid) != 0) errno = 0;
          fchmod(temp_.fd(), st_.st_mode & 07777);
        }
        if (!temp_.RenameTo(target_)) return Fail(ZIP_ER_RENAME, errno);
        return 0;
      }
      case ZIP_SOURCE_ROLLBACK_WRITE: temp_.Discard(); return 0;
      case ZIP_SOURCE_REMOVE: return 0;
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, len);
      case ZIP_SOURCE_FREE: return 0;
      // An empty file is no archive: like any other file that is not one, it is left alone.
      case ZIP_SOURCE_ACCEPT_EMPTY: return 0;
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_ACCEPT_EMPTY);
      default: return Fail(ZIP_ER_OPNOTSUPP, 0);
    }
  }

  std::string target_;
  int in_ = -1;
  struct stat st_ {};
  uint64_t position_ = 0;
  LockedTemp temp_;
  std::vector<char> buffer_;
  uint64_t bufferStart_ = 0;  // where the buffer's first byte goes in the temporary
  zip_error_t error_;
};

// ---- extracting ----------------------------------------------------------------------------

// Writes one entry to a temporary file in the directory and renames it over the target name,
// so a failed restore of a file leaves the file that was there, and a link planted under the
// target name is replaced, never written through.  Every entry becomes a regular file, a
// symbolic link's too, with the entry's permission bits (0644 when it has none) less the
// umask and never writable by others.
int ExtractOne(zip_t *za, zip_uint64_t index, const FileStats &stats, const std::string &dir,
               const std::string &name) {
  std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> in(zip_fopen_index(za, index, 0), zip_fclose);
  if (!in) return Code(zip_error_code_zip(zip_get_error(za)));
  const mode_t unixMode = (stats.attributes >> 16) & 0777;
  const mode_t mode = (unixMode ? unixMode : 0644) & ~mode_t(S_IWOTH);
  LockedTemp temp;
  if (!temp.Create(dir, mode)) return RESPALDO_ERROR_ESCRITURA;

  std::vector<char> buf(1 << 16);
  // Never more than the size the archive declares for the entry, which is what its caller was
  // told before: data running past it are a damaged (or forged) entry.
  uint64_t written = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(in.get(), buf.data(), buf.size());
    if (n < 0) {
      const int e = zip_error_code_zip(zip_file_get_error(in.get()));
      return e == ZIP_ER_READ ? RESPALDO_ERROR_LECTURA : RESPALDO_NO_ES_ZIP;
    }
    if (n == 0) break;
    written += uint64_t(n);
    if (written > stats.size) return RESPALDO_NO_ES_ZIP;
    for (zip_int64_t done = 0; done < n;) {
      const ssize_t w = write(temp.fd(), buf.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return RESPALDO_ERROR_ESCRITURA;
      done += w;
    }
  }
  if (stats.mtime > 0) {
    const timespec times[2] = {{stats.mtime, 0}, {stats.mtime, 0}};
    futimens(temp.fd(), times);
  }
  return temp.RenameTo(dir + "/" + name) ? RESPALDO_OK : RESPALDO_ERROR_ESCRITURA;
}

bool CreateDirectories(const std::string &dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const auto cut = dir.find_last_of('/');
  if (cut != std::string::npos && cut > 0 && !CreateDirectories(dir.substr(0, cut))) return false;
  return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}

}  // namespace

std::string SafeEntryName(const std::string &entry) {
  if (entry.empty() || entry[0] == '/' || entry[0] == '\\') return {};
  if (entry.size() >= 2 && std::isalpha(static_cast<unsigned char>(entry[0])) && entry[1] == ':') return {};
  std::string name = LastPart(entry);
  if (name.empty() || name == "." || name == "..") return {};
  return name;
}

std::string ResolveLinks(std::string path) {
  // As many links as the system itself follows; a longer chain is left to open() to report.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || size_t(n) >= link.size()) return path;
    link.resize(size_t(n));
    path = link[0] == '/' ? link : DirOf(path) + "/" + link;
  }
  return path;
}

namespace {

void RemoveStaleTemporariesIn(const std::string &dir) {
  DIR *d = opendir(dir.c_str());
  if (!d) return;
  const int dfd = dirfd(d);
  while (const dirent *e = readdir(d)) {
    if (!IsTemporaryName(e->d_name)) continue;
    const int fd = openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat mine {}, named {};
    // A lock that can be taken has no writer behind it; the name is checked again under the
    // lock so that only that same file goes.
    if (fstat(fd, &mine) == 0 && S_ISREG(mine.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dfd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(mine, named))
      unlinkat(dfd, e->d_name, 0);
    close(fd);
  }
  closedir(d);
}

}  // namespace

void RemoveStaleTemporaries(const std::string &archive) { RemoveStaleTemporariesIn(DirOf(ResolveLinks(archive))); }

void ZipKit::setComment(const std::string &text) {
  if (multidiskMode) return;
  comment_ = text;
  // An archive already there takes the comment now, over any other; one not made yet takes it
  // from add().  Whatever goes wrong here leaves the archive as it was, and is not told.
  const std::string target = ResolveLinks(zipFileName);
  struct stat st {};
  if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ReadLayout(target) == Layout::DiskOfSet) return;
  ArchiveFile file(target);
  if (file.Open() != RESPALDO_OK) return;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t *archiveSource = file.Source(&error);
  Archive za(archiveSource ? zip_open_from_source(archiveSource, 0, &error) : nullptr);
  zip_error_fini(&error);
  if (!za) {
    if (archiveSource) zip_source_free(archiveSource);
    return;
  }
  int len = 0;
  const char *actual = zip_get_archive_comment(za.get(), &len, 0);
  if (actual && std::string(actual, size_t(len)) == comment_.substr(0, 255)) return;
  if (zip_set_archive_comment(za.get(), comment_.c_str(), zip_uint16_t(std::min<size_t>(comment_.size(), 255))) != 0)
    return;
  if (zip_close(za.get()) == 0) za.release();
}

int ZipKit::add() {
  const auto names = std::exchange(filesToProcess, {});
  const std::string target = ResolveLinks(zipFileName);
  struct stat archiveSt {};
  const bool archiveExists = stat(target.c_str(), &archiveSt) == 0;
  std::vector<Candidate> files;
  bool skipped = false, refused = false;
  for (const auto &n : names) Expand(n, archiveExists ? &archiveSt : nullptr, files, skipped, refused);
  if (files.empty()) return refused ? RESPALDO_NOMBRE_RECHAZADO : RESPALDO_NADA_QUE_HACER;
  if (archiveExists && ReadLayout(target) == Layout::DiskOfSet) return RESPALDO_VARIOS_DISCOS;

  // Declared before the archive: discarding the archive frees the sources, which use these.
  ArchiveFile file(target);
  if (const int c = file.Open()) return c;
  bool interrupted = false;
  std::vector<std::unique_ptr<FileSource>> sources;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t *archiveSource = file.Source(&error);
  Archive za(archiveSource ? zip_open_from_source(archiveSource, ZIP_CREATE, &error) : nullptr);
  if (!za) {
    if (archiveSource) zip_source_free(archiveSource);
    const int e = zip_error_code_zip(&error);
    zip_error_fini(&error);
    return e == ZIP_ER_OPEN || e == ZIP_ER_NOENT ? RESPALDO_ERROR_ESCRITURA : Code(e);
  }
  zip_error_fini(&error);

  for (const auto &f : files) {
    auto s = std::make_unique<FileSource>();
    s->file = f;
    s->interrupted = &interrupted;
    const zip_int64_t existing = zip_name_locate(za.get(), f.entry.c_str(), 0);
    s->event = existing >= 0 ? &onUpdating : &onAdding;
    zip_source_t *src = zip_source_function(za.get(), &FileSource::Callback, s.get());
    if (!src) return RESPALDO_ERROR_INTERNO;
    zip_int64_t index = existing;
    if (existing >= 0) {
      if (zip_file_replace(za.get(), zip_uint64_t(existing), src, 0) != 0) index = -1;
    } else {
      index = zip_file_add(za.get(), f.entry.c_str(), src, ZIP_FL_ENC_GUESS);
    }
    if (index < 0) {
      zip_source_free(src);
      return RESPALDO_ERROR_INTERNO;
    }
    sources.push_back(std::move(s));
    const bool stored = IsStored(f.entry, storedExtensions);
    zip_set_file_compression(za.get(), zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                             stored ? 0 : zip_uint32_t(compression));
    zip_file_set_external_attributes(za.get(), zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                     uint32_t(f.st.st_mode & 0xFFFF) << 16);
  }
  if (!comment_.empty())
    zip_set_archive_comment(za.get(), comment_.c_str(), zip_uint16_t(std::min<size_t>(comment_.size(), 255)));
  if (zip_close(za.get()) != 0) {
    if (interrupted) return RESPALDO_INTERRUMPIDO;
    return Code(zip_error_code_zip(zip_get_error(za.get())));
  }
  za.release();
  if (refused) return RESPALDO_NOMBRE_RECHAZADO;
  return skipped ? RESPALDO_ARCHIVOS_OMITIDOS : RESPALDO_OK;
}

int ZipKit::list() {
  const auto filter = std::exchange(filesToProcess, {});
  Archive za;
  if (const int c = OpenForReading(zipFileName, multidiskMode, za)) return c;
  const zip_int64_t n = zip_get_num_entries(za.get(), 0);
  int selected = 0;
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0) return RESPALDO_NO_ES_ZIP;
    const FileStats stats = StatsOf(za.get(), zip_uint64_t(i), st);
    if (!Selected(filter, stats.name)) continue;
    ++selected;
    if (!Notify(onListing, stats)) return RESPALDO_INTERRUMPIDO;
  }
  return selected ? RESPALDO_OK : RESPALDO_NADA_QUE_HACER;
}

int ZipKit::extract() {
  const auto filter = std::exchange(filesToProcess, {});
  Archive za;
  if (const int c = OpenForReading(zipFileName, multidiskMode, za)) return c;
  const std::string dir = extractDirectory.empty() ? "." : extractDirectory;
  if (!CreateDirectories(dir)) return RESPALDO_ERROR_ESCRITURA;
  RemoveStaleTemporariesIn(dir);
  const zip_int64_t n = zip_get_num_entries(za.get(), 0);
  int selected = 0, failure = RESPALDO_OK;
  bool refused = false;
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0) return RESPALDO_NO_ES_ZIP;
    const FileStats stats = StatsOf(za.get(), zip_uint64_t(i), st);
    if (!stats.name.empty() && stats.name.back() == '/') continue;  // a folder: entries land flat
    if (!Selected(filter, stats.name)) continue;
    ++selected;
    const std::string name = SafeEntryName(stats.name);
    if (name.empty()) {
      refused = true;
      continue;
    }
    if (!Notify(onExtracting, stats)) return RESPALDO_INTERRUMPIDO;
    const int c = ExtractOne(za.get(), zip_uint64_t(i), stats, dir, name);
    if (c && !failure) failure = c;
  }
  if (failure) return failure;
  if (refused) return RESPALDO_NOMBRE_RECHAZADO;
  return selected ? RESPALDO_OK : RESPALDO_NADA_QUE_HACER;
}

}  // namespace respaldo
