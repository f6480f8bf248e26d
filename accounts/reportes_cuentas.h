#pragma once
// The eight account-report layouts a new installation starts with ("ESTCTAC", "ESTCTAP", "CXC",
// "CXP", "RELCOBC", "RELPAGP", "VENCCLI", "VENCPRV"), built from a short description of their
// columns and totals, with the names, data sets and link the account-report binder looks for.
#include <QString>

namespace rpt {
class Report;
}

// The layout of kind 1 to 8.
void ArmarReporteCuenta(int tipo, rpt::Report &reporte);
// The layout file's name in the reports folder ("ESTCTAC.QR2", ...).
QString ArchivoReporteCuenta(int tipo);
// Writes into `carpeta` every account-report layout that is not there yet; a layout already
// there (the user's own, perhaps redesigned) is never touched. Answers how many were written.
int InstalarReportesCuentas(const QString &carpeta);
