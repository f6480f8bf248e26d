// The ZIP component that the respaldo exports drive: a handful of settings and three
// operations (add, list, extract) over libzip, each answering a result code of respaldo.h.
// Entries never carry folders, masks never descend into sub-folders, a restore always replaces
// existing files: those are the only ways the library uses the component, so they are fixed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace respaldo {

// What an event learns of one entry.
struct FileStats {
  std::string name;
  uint64_t size = 0;
  uint64_t compressedSize = 0;
  uint32_t attributes = 0;
  int64_t mtime = 0;
  std::string comment;
};

// A per-file event; it may throw, which stops the operation with RESPALDO_INTERRUMPIDO.
using FileEvent = std::function<void(const FileStats &)>;

class ZipKit {
 public:
  std::string zipFileName;
  bool multidiskMode = false;
  int compression = 6;
  std::string storedExtensions = ".ZIP;.LZH;.ARC;.ARJ;.ZOO";
  std::vector<std::string> filesToProcess;  // file names or masks; every operation empties it
  std::string extractDirectory;
  FileEvent onAdding;
  FileEvent onUpdating;
  FileEvent onListing;
  FileEvent onExtracting;

  // Outside multi-disk mode: puts the comment on the named archive at once when it exists (also
  // for a handle that only lists or restores), and keeps it for the archive that add() writes.
  void setComment(const std::string &text);

  int add();
  int list();
  int extract();

 private:
  std::string comment_;
};

// The file name that a restore may write for an entry, or "" when the name is refused.
std::string SafeEntryName(const std::string &entry);

// The file that the name leads to, following symbolic links: what a backup rewrites.
std::string ResolveLinks(std::string path);

// Removes the temporaries that this library left in the archive's folder when a process was
// killed in the middle of writing; a temporary still being written is left alone.
void RemoveStaleTemporaries(const std::string &archive);

}  // namespace respaldo
