#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class QProgressBar;

// Upgrade of a data folder to the table definitions of this program: every table of creation
// list 1 is built afresh in a new folder, the old rows are copied into it column by column,
// new columns are filled from the instruction file ("actinfo.txt"), and the new folders then
// take the place of the old ones, which are kept aside as "d_ant" and "o_ant".

// Runs the whole upgrade with the given instruction file. True when the new folders took the
// place of the old ones. Refused, with a message naming the reason, while another program has
// the data open or when the old data cannot be read; the data folder is then left as it was.
bool ActualizarArchivosDatos(const QString &archivoInstrucciones);

// Finishes an upgrade whose database switch happened before it was cut short (a crash, a power
// cut), or undoes one whose switch did not, so the data folder holds the old data or the new.
// Run at start-up before anything opens the data; does nothing when there is nothing to do
// or another program has the folder open.
void RecuperarActualizacionInterrumpida();

// "<parent of carpeta>/<nombre>", or with 2 ... 999 appended while such a folder exists. Raises
// ETarsel when even the 999th exists, rather than answer a folder that is taken.
QString NombreCarpetaLibre(const QString &carpeta, const QString &nombre);

// False when the source does not exist; otherwise copies it without overwriting an existing
// target (the copy then does nothing) and answers true.
bool CopiarArchivo(const QString &origen, const QString &destino);

enum TResultadoMover { mcHecho = 0, mcDestinoPresente = 1, mcOrigenAusente = 2 };
// Copies (without overwriting) or moves every file directly in `origen` into `destino`, created
// with its parents; a moved-from folder is removed afterwards when it was left empty. With
// `barraCarpeta` the bar shows the percentage of bytes done; with `barraTotal` too, that bar
// advances by peso × fraction done from where it stood.
int MoverCarpeta(const QString &origen, const QString &destino, bool copiar, int peso,
                 QProgressBar *barraTotal, QProgressBar *barraCarpeta, bool omitirSiExiste);

// Total size in bytes of the files directly in the folder.
qint64 TamanoCarpeta(const QString &carpeta);

// How one column of a new table is filled from the old one.
struct TPlanCampo {
  enum TClase { F, V, N };
  TClase Clase = N;  // copy from an old column, fixed value, nothing
  QString CampoAnterior;             // F: the old column
  QString Valor;                     // V: the text value
};

// The plan for the columns of one table. An old column of the same name (without regard to
// case) is copied; otherwise the first instruction line "<tabla>,<columna>=..." decides
// ("F,<old column>" or "V,<value>"); with none the column is left empty and a warning is added.
QList<TPlanCampo> PlanCampos(const QString &tabla, const QStringList &columnasNuevas,
                             const QStringList &columnasAnteriores, const QStringList &instrucciones,
                             const QString &carpetaDatos, QStringList &advertencias);
