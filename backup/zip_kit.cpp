#include "zip_kit.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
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

// Expands one name or mask into the regular files that it names; a named file that is missing
// or is not a regular file sets `skipped`.
void Expand(const std::string &mask, const struct stat *archive, std::vector<Candidate> &out, bool &skipped) {
  const auto cut = mask.rfind('/');
  const std::string dir = cut == std::string::npos ? "." : (cut == 0 ? "/" : mask.substr(0, cut));
  const std::string pattern = cut == std::string::npos ? mask : mask.substr(cut + 1);
  auto take = [&](const std::string &path, const std::string &entry) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (archive && st.st_dev == archive->st_dev && st.st_ino == archive->st_ino) return true;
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

// ---- extracting ----------------------------------------------------------------------------

// Writes one entry to a temporary file in the directory and renames it over the target name,
// so a failed restore of a file leaves the file that was there, and a link planted under the
// target name is replaced, never written through.
int ExtractOne(zip_t *za, zip_uint64_t index, const FileStats &stats, const std::string &dir,
               const std::string &name) {
  std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> in(zip_fopen_index(za, index, 0), zip_fclose);
  if (!in) return Code(zip_error_code_zip(zip_get_error(za)));
  std::string temp = dir + "/.respaldo-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return RESPALDO_ERROR_ESCRITURA;
  struct TempGuard {
    const std::string &path;
    int fd;
    bool keep = false;
    ~TempGuard() {
      if (fd >= 0) close(fd);
      if (!keep) unlink(path.c_str());
    }
  } guard{temp, fd};

  std::vector<char> buf(1 << 16);
  for (;;) {
    const zip_int64_t n = zip_fread(in.get(), buf.data(), buf.size());
    if (n < 0) {
      const int e = zip_error_code_zip(zip_file_get_error(in.get()));
      return e == ZIP_ER_READ ? RESPALDO_ERROR_LECTURA : RESPALDO_NO_ES_ZIP;
    }
    if (n == 0) break;
    for (zip_int64_t done = 0; done < n;) {
      const ssize_t w = write(fd, buf.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return RESPALDO_ERROR_ESCRITURA;
      done += w;
    }
  }
  const bool unix = (stats.attributes >> 16) & 0777;
  fchmod(fd, unix ? mode_t((stats.attributes >> 16) & 0777) : 0644);
  if (stats.mtime > 0) {
    const timespec times[2] = {{stats.mtime, 0}, {stats.mtime, 0}};
    futimens(fd, times);
  }
  const int fdToClose = guard.fd;
  guard.fd = -1;
  if (close(fdToClose) != 0) return RESPALDO_ERROR_ESCRITURA;
  if (rename(temp.c_str(), (dir + "/" + name).c_str()) != 0) return RESPALDO_ERROR_ESCRITURA;
  guard.keep = true;
  return RESPALDO_OK;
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

void ZipKit::setComment(const std::string &text) {
  if (multidiskMode) return;
  comment_ = text;
  struct stat st {};
  if (stat(zipFileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (ReadLayout(zipFileName) == Layout::DiskOfSet) return;
  int err = 0;
  zip_t *za = zip_open(zipFileName.c_str(), 0, &err);
  if (!za) return;
  zip_set_archive_comment(za, text.c_str(), zip_uint16_t(std::min<size_t>(text.size(), 255)));
  if (zip_close(za) != 0) zip_discard(za);
}

int ZipKit::add() {
  const auto names = std::exchange(filesToProcess, {});
  struct stat archiveSt {};
  const bool archiveExists = stat(zipFileName.c_str(), &archiveSt) == 0;
  std::vector<Candidate> files;
  bool skipped = false;
  for (const auto &n : names) Expand(n, archiveExists ? &archiveSt : nullptr, files, skipped);
  if (files.empty()) return RESPALDO_NADA_QUE_HACER;
  if (archiveExists && ReadLayout(zipFileName) == Layout::DiskOfSet) return RESPALDO_VARIOS_DISCOS;

  // Declared before the archive: discarding the archive frees the sources, which use these.
  bool interrupted = false;
  std::vector<std::unique_ptr<FileSource>> sources;
  int err = 0;
  // libzip writes the new archive to a temporary file beside the old one and renames it over
  // the old one only when everything went well.
  Archive za(zip_open(zipFileName.c_str(), ZIP_CREATE, &err));
  if (!za) return err == ZIP_ER_OPEN || err == ZIP_ER_NOENT ? RESPALDO_ERROR_ESCRITURA : Code(err);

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
