#pragma once
// Layout files (".QR2", ".QRA"): the report model as the designer stores it.
//
//   offset 0   8 bytes   signature "TARSELRP"
//          8   2         format version (little-endian), 2 (1 is still read)
//          10  records, each a 16-bit tag (little-endian):
//              58  user data: 16-bit length n, then the n bytes the program handed to save()
//              1   layout: 32-bit length n, then n bytes of UTF-8 JSON (pictures embedded)
//              2   checksum (version 2, required, last before the end): the 32 bytes of the
//                  SHA-256 of every byte of the file before this record
//              0   end of file, the file's last two bytes (version 2)
//
// The user-data record comes before the layout. The program keeps its own block of bytes there
// (its print settings); the engine never looks inside it. A file with any byte changed, or
// larger than kMaxFileSize, does not load.
#include <QByteArray>
#include <QString>
#include <functional>

namespace rpt {

class Report;

// Called on save for the bytes to store; an empty answer stores no user-data record.
using SaveUserData = std::function<QByteArray()>;
// Called on load with the stored bytes, only when the file has a user-data record.
using LoadUserData = std::function<void(const QByteArray &)>;

class LayoutFile {
 public:
  static constexpr char kSignature[] = "TARSELRP";
  static constexpr quint16 kVersion = 2;
  static constexpr quint16 kUserDataTag = 58;
  // No layout comes near this, pictures included; a larger file is refused before it is read.
  static constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;

  // Writes the whole file or nothing (a failed write leaves the old file as it was). False with
  // `error` set when the file cannot be written.
  static bool save(const QString &path, const Report &report, const SaveUserData &userData = {},
                   QString *error = nullptr);
  static QByteArray toBytes(const Report &report, const QByteArray &userData);

  // False, with the report cleared, on a missing, unreadable or damaged file; the user-data
  // callback is called only for a file that loaded whole.
  static bool load(const QString &path, Report &report, const LoadUserData &userData = {});
  static bool fromBytes(const QByteArray &bytes, Report &report, const LoadUserData &userData = {});
};

}  // namespace rpt
