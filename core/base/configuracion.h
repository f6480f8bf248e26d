#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/base/contexto.h"

// Loading and reading the installation's settings into the run's state (core/base/contexto.h),
// the INI files, the company's data, the working-month gate and the utility library.

// Month names: the abbreviations name the closed-month folders (YYYY?MMM), the names are shown.
inline const QStringList AbreviaturasMeses = {"ENE", "FEB", "MAR", "ABR", "MAY", "JUN",
                                              "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"};
inline const QStringList NombresMeses = {"Enero",  "Febrero", "Marzo",      "Abril",
                                         "Mayo",   "Junio",   "Julio",      "Agosto",
                                         "Septiembre", "Octubre", "Noviembre", "Diciembre"};

// The outside utility library of the maintenance commands, looked for only in the program's
// own folder ("libtarsel-utilidades.so" there).
inline const QString BibliotecaUtilidades = QStringLiteral("tarsel-utilidades");

// Where the company's own data ("Nombre", "R.I.F.", "N.I.T.", "Direccion", "Telefonos", "Fax")
// is kept: this section of the live data folder's "control.ini" (also while a closed month is
// consulted).
inline const QString SeccionDatosEmpresa = QStringLiteral("Datos Empresa");

// Loads the folders from the registry stand-in and the tax rate and discount ranges from
// "control.ini". A missing registry key is reported and the values stay as they were; false
// only on an unexpected error.
bool CargarConfiguracion();

// One value of an INI file, read afresh each time ("" when missing). A bare file name means the
// Windows INI folder: "Win.ini" is plat::WinIniPath(), any other bare name lies beside it.
QString LeerIni(const QString &archivo, const QString &seccion, const QString &clave);
// Writes one value (a locked read-modify-write of the file). A file that cannot be written
// raises ETarsel (message 1102).
void EscribirIni(const QString &archivo, const QString &seccion, const QString &clave,
                 const QString &valor);

// One item of the company's data; "" when it was never set.
QString DatoEmpresa(const QString &clave);
// Sets one item of the company's data.
void AsignarDatoEmpresa(const QString &clave, const QString &valor);

// The gate every module and report command passes before it opens: the working month of
// "control.ini" must be today's, the last month closing must not have failed and somebody
// must be logged in. Shows the reason and answers false otherwise. Always true while a closed
// month is consulted.
bool VerificarMesDeTrabajo();
// True when "Cierre"/"N7" is exactly "1".
bool CierreMensualFallido();
// The month of "Cierre"/"MT" (1-12); 0 when it was unset (it is set to today's month then) or
// unreadable (message 1158).
int MesDeTrabajo();

// Enters the consultation of a closed month on its folder, or leaves it with an empty text.
void CambiarMesHistorico(const QString &carpeta);
// "Mes de <month name> de <year>" for a closed-month folder name "YYYY?MMM"; "" when its month
// abbreviation is unknown.
QString NombreMesHistorico(const QString &nombre);
// The date of new documents: now; while a closed month is consulted, that month with today's
// day (the month's last day when today's does not exist in it) and the time of day.
QDateTime FechaDeTrabajo();

// Runs one job of the utility library: loads it from the program's folder, hands it the seven
// paths through its "ConfigVars" export and, when that accepts them, calls the job's export;
// unloads the library and answers the job's result. A library that cannot be loaded shows
// "No es posible ubicar el archivo '<library>'. Proceso cancelado" and answers false.
// Exports (C linkage): bool ConfigVars(const char *datos, const char *original,
// const char *reportes, const char *exportar, const char *historicos, const char *respaldos,
// const char *control) with UTF-8 paths, and bool <Job>(void).
bool EjecutarFuncionDLL(const QString &funcion, const QString &biblioteca);
// Unloads a library that EjecutarFuncionDLL loaded; nothing when it is not loaded.
void LiberarDLL(const QString &biblioteca);

// Whether somebody is logged in, as the working-month gate asks it.
bool HayUsuarioIdentificado();

// The program's folder (where "actinfo.txt" and "erract.txt" live) and the default instruction
// file in it. Tests point it at a folder of their own.
QString CarpetaPrograma();
void AsignarCarpetaPrograma(const QString &carpeta);
QString ArchivoInstruccionesPredeterminado();
