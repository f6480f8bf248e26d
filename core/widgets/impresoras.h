#pragma once
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <stdexcept>

#include "core/base/configuracion_impresion.h"
#include "core/base/excepciones.h"
#include "core/widgets/ajustes_impresoras.h"
#include "platform/report/report.h"

// The installed printers (CUPS queues through QPrinterInfo) and the print dialog, behind one
// interface so that tests can put a printer list of their own in place.
class TSistemaImpresoras {
 public:
  virtual ~TSistemaImpresoras() = default;
  // Printer names in the system's order.
  virtual QStringList Impresoras() = 0;
  // The default printer's name; empty when there is none.
  virtual QString Predeterminada() = 0;
  // The program's current printer: the one chosen in "Configurar Impresoras" while it is still
  // listed, the default one otherwise.
  virtual QString Actual();
  // The print dialog on `indice` (-1: the program's current printer). Answers false when cancelled;
  // otherwise leaves the chosen printer and copies. `rango` offers a page range from page 1,
  // left in `desde` and `hasta` (0: all pages). A printer that fails raises ETarsel.
  virtual bool DialogoImpresion(int &indice, int &copias, bool rango, int &desde, int &hasta) = 0;
};


// The system in use: the installed printers unless a test set another (nullptr restores them).
TSistemaImpresoras &SistemaImpresoras();
void FijarSistemaImpresoras(TSistemaImpresoras *sistema);

// Loads a layout for printing: the report from the file and its print settings into `c` (a
// file without them leaves `c` as it was). With tag 17 the report's text mode and emulation come
// from the record. False when the file is missing or cannot be read.
bool CargarReporte(const QString &archivo, rpt::Report &reporte, ConfiguracionImpresion &c);

// Flag word: 1 = show the print dialog only when the settings ask for it; 1 and 2 together =
// offer a page range in it. Documents pass 1, reports pass 2.
enum : int { kImprimirSoloSiPregunta = 1, kImprimirRangoPaginas = 2 };

// Decides the printer (left in the report's printer index; -1 = the program's current printer), the page
// range and the copies before a document or report is printed. False when printing must not go
// on (no printers, dialog cancelled, printer error); the reason has been shown.
bool SeleccionarImpresora(rpt::Report &reporte, const ConfiguracionImpresion &configuracion, int banderas,
                          int &copias);

// The print path every document and report follows after loading its layout: chooses the
// printer and copies, then previews (`preliminar`) or prints `copias` copies. False when nothing
// was printed: the choice was cancelled, or the job failed, which has been shown (message 1061
// with the failure's text).
bool ImprimirReporte(rpt::Report &reporte, const ConfiguracionImpresion &configuracion, int banderas, int &copias,
                     bool preliminar);

// Prints the report once on its printer (Report::printerIndex) with `copias` copies in one job:
// in text mode when the report asks for it and the printer takes raw data, graphically
// otherwise. False when nothing was printed; the failure has been shown (message 1061).
bool EnviarReporte(rpt::Report &reporte, int copias);
// Message 1061 with the text of a failure met while printing.
void MostrarFallaImpresion(const std::exception &e);

// The device name of the printer called `nombre`, or of the default printer when no printer
// has that name.
QString DispositivoImpresora(const QString &nombre);
