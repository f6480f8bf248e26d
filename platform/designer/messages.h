#pragma once
// The designer's message list: key=text lines through which the designer and the window around
// it speak. Keys are compared without regard to case; an unknown key answers empty.
#include <QString>
#include <QStringList>

namespace dsg {

QString Message(const QString &key);
inline QString Message(const char *key) { return Message(QString::fromLatin1(key)); }
// The list as stored, one "key=text" per line.
const QStringList &MessageLines();

}  // namespace dsg
