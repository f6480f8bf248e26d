#pragma once
#include <QString>

namespace rpt {
class Report;
}

// The print of a layout (preview is another matter): in text mode, through the report's
// emulation, when the report asks for it and its printer takes raw data; graphically otherwise.
// False when nothing was printed; the reason, when there is one to give, has been shown.
bool ImprimirReporte(rpt::Report &reporte);

// Text mode on the report's printer with `emulacion` (empty: the first one listed in
// "control.ini").
bool ImprimirModoDOS(rpt::Report &reporte, const QString &emulacion);
