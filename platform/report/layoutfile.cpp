/*
 * Turns a report into one checksummed run of tagged records and back. toBytes builds the run in
 * memory and save writes it through a replace-on-commit file; load reads a file and passes its
 * bytes to fromBytes, which walks the records with a single read position. Both directions must
 * agree on the record order and on which bytes the sum covers. The caller's block is handed over
 * last, once the report has been filled.
 */
#include "platform/report/layoutfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtEndian>

#include "platform/report/report.h"

namespace rpt {

namespace {

constexpr quint16 kLayoutTag = 1;
constexpr quint16 kChecksumTag = 2;
constexpr quint16 kEndTag = 0;
constexpr int kChecksumSize = 32;

QByteArray Checksum(const QByteArray &bytes, qsizetype upTo) {
  return QCryptographicHash::hash(QByteArrayView(bytes.constData(), upTo), QCryptographicHash::Sha256);
}
constexpr int kSignatureSize = 8;

void Put16(QByteArray &b, quint16 v) {
  char x[2];
  qToLittleEndian(v, x);
  b.append(x, 2);
}
void Put32(QByteArray &b, quint32 v) {
  char x[4];
  qToLittleEndian(v, x);
  b.append(x, 4);
}

}  // namespace

QByteArray LayoutFile::toBytes(const Report &report, const QByteArray &userData) {
  QByteArray out(kSignature, kSignatureSize);
  Put16(out, kVersion);
  if (!userData.isEmpty()) {
    // The record has a 16-bit length: a larger block cannot travel in it.
    const QByteArray block = userData.left(0xFFFF);
    Put16(out, kUserDataTag);
    Put16(out, static_cast<quint16>(block.size()));
    out.append(block);
  }
  const QByteArray json = QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented);
  Put16(out, kLayoutTag);
  Put32(out, static_cast<quint32>(json.size()));
  out.append(json);
  // Taken before the record's own tag goes in, so it covers the signature up to the last JSON
  // byte. Appending the tag first would change the sum and make fromBytes refuse the file.
  const QByteArray sum = Checksum(out, out.size());
  Put16(out, kChecksumTag);
  out.append(sum);
  Put16(out, kEndTag);
  return out;
}

bool LayoutFile::save(const QString &path, const Report &report, const SaveUserData &userData,
                      QString *error) {
  const QByteArray bytes = toBytes(report, userData ? userData() : QByteArray());
  QSaveFile f(path);
  // Until commit succeeds the bytes sit in a temporary file, so a failed open, a short write or a
  // failed commit does not touch the file at path.
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

bool LayoutFile::fromBytes(const QByteArray &bytes, Report &report, const LoadUserData &userData) {
  report.clear();
  const auto fail = [&report] {
    report.clear();
    return false;
  };
  if (bytes.size() < kSignatureSize + 2 || bytes.size() > kMaxFileSize ||
      !bytes.startsWith(QByteArray(kSignature, kSignatureSize)))
    return fail();
  const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
  const qsizetype n = bytes.size();
  qsizetype pos = kSignatureSize;
  const quint16 version = qFromLittleEndian<quint16>(p + pos);
  pos += 2;
  if (version == 0 || version > kVersion) return fail();
  bool haveUser = false, haveLayout = false, haveSum = false, ended = false;
  QByteArray user;
  QJsonObject layout;
  while (!ended) {
    if (pos + 2 > n) return fail();
    const quint16 tag = qFromLittleEndian<quint16>(p + pos);
    pos += 2;
    switch (tag) {
      case kUserDataTag: {
        // At most one block, and only ahead of the layout, the order toBytes writes.
        if (pos + 2 > n || haveUser || haveLayout) return fail();
        const quint16 len = qFromLittleEndian<quint16>(p + pos);
        pos += 2;
        if (pos + len > n) return fail();
        user = bytes.mid(pos, len);
        pos += len;
        haveUser = true;
        break;
      }
      case kLayoutTag: {
        if (pos + 4 > n || haveLayout) return fail();
        const quint32 len = qFromLittleEndian<quint32>(p + pos);
        pos += 4;
        // pos is at most n here, so the subtraction cannot go negative, and the 64-bit comparison
        // keeps a length such as 0xFFFFFFFF from wrapping.
        if (static_cast<qint64>(len) > n - pos) return fail();
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes.mid(pos, len), &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) return fail();
        layout = doc.object();
        pos += len;
        haveLayout = true;
        break;
      }
      case kChecksumTag: {
        // Everything before the record, this record last: no byte of the file escapes it.
        if (version < 2 || haveSum || pos + kChecksumSize > n) return fail();
        // pos already stands past the two tag bytes, so pos - 2 is where toBytes took its sum.
        if (bytes.mid(pos, kChecksumSize) != Checksum(bytes, pos - 2)) return fail();
        pos += kChecksumSize;
        haveSum = true;
        // Exactly two bytes may remain and they must be the end tag, which the next turn of the
        // loop reads.
        if (pos + 2 != n || qFromLittleEndian<quint16>(p + pos) != kEndTag) return fail();
        break;
      }
      case kEndTag: ended = true; break;
      default: return fail();
    }
    if (haveSum && !ended && tag != kChecksumTag) return fail();
  }
  if (version >= 2 && !haveSum) return fail();
  if (!haveLayout || !report.fromJson(layout)) return fail();
  if (haveUser && userData) userData(user);
  return true;
}

bool LayoutFile::load(const QString &path, Report &report, const LoadUserData &userData) {
  QFile f(path);
  // The size is asked before anything is read: a huge file costs nothing to refuse.
  if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileSize) {
    report.clear();
    return false;
  }
  // Asks for one byte over the limit, so a file that grew after the size check is still refused by
  // fromBytes.
  return fromBytes(f.read(kMaxFileSize + 1), report, userData);
}

}  // namespace rpt
