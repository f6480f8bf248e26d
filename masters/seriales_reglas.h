#pragma once
// The rules a serial typed into the serial window must pass, by the window's mode bits
// (msNoRepetido ... in masters/inventarioitem.h). Kept apart from the window so that they can
// be checked without one.
#include <QString>
#include <QStringList>

#include "masters/inventarioitem.h"

// Checks the serial of row `fila` of the window's column `filas` (trimmed) and answers the
// message number of the first rule it breaks: 1140 repeated in the window, 1141 held by
// another line of the document (or unbalanced across them), 1138 not registered where it
// must be, 1139 already registered. 0: the serial is accepted.
int ReglaSerialIncumplida(const TDatosSeriales &datos, const QStringList &filas, int fila);
