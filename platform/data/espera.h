#pragma once
// Waiting for a record lock instead of being refused at once, for a caller that would only try
// again after a pause: the wait ends the moment the holder lets the record go, where a pause
// would have slept on.
//
//   {
//     plat::WaitForLocks espera(carpeta, 50);
//     tabla.edit();  // err::RecordLocked only once the holder kept the record 50 ms more
//   }
#include <QString>
#include <memory>

namespace plat {

namespace data {
struct Folder;
}

// While the guard lives, a record lock of the folder (edit, delete) that another holder has is
// waited for up to `ms` before the engine answers err::RecordLocked. Nothing happens for a folder
// this process has not opened.
class WaitForLocks {
 public:
  WaitForLocks(const QString &folder, int ms);
  ~WaitForLocks();
  WaitForLocks(const WaitForLocks &) = delete;
  WaitForLocks &operator=(const WaitForLocks &) = delete;

 private:
  std::shared_ptr<data::Folder> folder_;
  int before_ = 0;
};

}  // namespace plat
