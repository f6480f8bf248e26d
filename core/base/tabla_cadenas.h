#pragma once
#include <QMap>
#include <QString>

// The program's string tables (messages, schema, report catalogue) are resources of
// "<number>|<text>" lines; other lines are ignored.
QMap<int, QString> LeerTablaCadenas(const QString &archivo);
