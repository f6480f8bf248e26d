#pragma once
#include <QByteArray>
#include <QString>

namespace plat {

// Text in the Windows code page 1252, one byte per character, as the devices and printers of
// a point-of-sale workstation expect it. A character the code page lacks becomes '?'.
QByteArray ToWindows1252(const QString &text);

// Text in code page 850, the DOS code page of Spanish-speaking countries, one byte per
// character, as dot-matrix printers fed raw text expect it. A character the code page lacks
// becomes '?'.
QByteArray ToCodePage850(const QString &text);

}  // namespace plat
