#pragma once
#include <QString>

namespace rpt {
class Report;
}

// The section of "control.ini" that lists the printer emulations.
inline constexpr char kSeccionEmulaciones[] = "Emulaciones DOS";

// Whether the report prints in text mode: it asks for it and its printer takes raw data (a
// printer that does not prints the report graphically).
bool ImprimeEnModoDOS(const rpt::Report &reporte);

// Prints the report in text mode on its printer with `emulacion` (empty: the first one listed
// in "control.ini"). False when nothing was printed; the reason has been shown.
bool ImprimirModoDOS(rpt::Report &reporte, const QString &emulacion);
