#pragma once
// The printers the report engine is told about: the program's settings, read here so that the
// engine reads none of its own.
#include <QList>
#include <QString>

#include "platform/report/printers.h"

// The printers declared in the text of TARSEL_IMPRESORAS ("<name>=pdf:<file pattern>;<name>=raw:<file
// or device path>"; entries of another kind, or without a name or target, left out).
QList<rpt::PrinterInfo> ImpresorasDeclaradas(const QString &texto);
// What the report engine is told about the printers in this run: those TARSEL_IMPRESORAS declares
// when it is set (even empty: no printers), else the system's; the run's current printer; the
// program as the creator of its PDF files.
rpt::PrinterSettings AjustesImpresoras();
