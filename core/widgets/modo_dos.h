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

// Puts in the data folder's "control.ini" the two emulations the program documents (IBM
// Proprinter and Epson LX) when it lists none, so that text mode prints on a new installation
// with no file edited. A file that lists any emulation is left as it is, and so is a section of
// those names already there. False when the file cannot be written.
bool InstalarEmulacionesPredeterminadas(const QString &archivoControl);
