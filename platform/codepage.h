#pragma once
#include <QByteArray>
#include <QString>

namespace plat {

// Text in the Windows code page 1252, one byte per character, as the devices and printers of
// a point-of-sale workstation expect it. A character the code page lacks becomes '?'.
QByteArray ToWindows1252(const QString &text);

// Text files saved by Windows editors. Every byte decodes (the five unassigned positions to the
// control characters of the same number), and EncodeWindows1252 gives those bytes back, so a
// file read and written again keeps every byte. EncodeWindows1252 answers false when the text
// holds a character the code page lacks.
QString FromWindows1252(const QByteArray &bytes);
bool EncodeWindows1252(const QString &text, QByteArray *out);

// Text in code page 850, the DOS code page of Spanish-speaking countries, one byte per
// character, as dot-matrix printers fed raw text expect it. A character the code page lacks
// becomes '?'.
QByteArray ToCodePage850(const QString &text);

}  // namespace plat
