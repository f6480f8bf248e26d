#pragma once
#include <QByteArray>
#include <QString>

namespace plat {

// Text in the Windows code page 1252, one byte per character, as the devices and printers of
// a point-of-sale workstation expect it. A character the code page lacks becomes '?'.
QByteArray ToWindows1252(const QString &text);

}  // namespace plat
