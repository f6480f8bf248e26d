#pragma once
#include <QString>
#include <QStringList>

#include "core/base/tipos.h"

class QApplication;

// Parses the command-line words (without the program's own name). "ACTUALIZAR" takes the next
// word as its instruction file when such a file exists; otherwise "actinfo.txt" in the
// program's folder.
void LeerParametros(const QStringList &palabras, TParametrosExternos &parametros);

// Runs the batch work the record asks for (creating or upgrading the data files). True when all
// of it was done; a "NR" run then ends with 0, else with 1.
bool EjecutarParametros(const TParametrosExternos &parametros);

// An installation whose data folder holds no data files: says so and, when the user agrees,
// creates them. True when they were created.
bool OfrecerCrearArchivosDatos();


// The memory test of the start-up: switched on only by "ChequearMemoria=SI" in section "Tarsel"
// of the Windows INI file; the machine must have more than 7000 KB.
bool PruebaMemoriaActiva();
qint64 MemoriaExtendidaKB(const QString &archivo = QStringLiteral("/proc/meminfo"));

// What every run sets first, with a window or without one (batch work, the point of sale): the
// program's name, Qt's own texts in Spanish and the program's number format in place of the
// machine's. Called right after the application object is made.
void PrepararAplicacion(QApplication &app);

// The whole run, from the memory test to the end of the message loop; answers the exit code.
int EjecutarTarsel(QApplication &app);
