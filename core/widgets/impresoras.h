#pragma once
#include <QChar>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "core/base/excepciones.h"

// The installed printers (CUPS queues through QPrinterInfo) and the print dialog, behind one
// interface so that tests can put a printer list of their own in place.
class TSistemaImpresoras {
 public:
  virtual ~TSistemaImpresoras() = default;
  // Printer names in the system's order.
  virtual QStringList Impresoras() = 0;
  // The default printer's name; empty when there is none.
  virtual QString Predeterminada() = 0;
  // The print dialog on `indice` (-1: the default printer). Answers false when cancelled;
  // otherwise leaves the chosen printer and copies. `rango` offers a page range from page 1.
  // A printer that fails raises ETarsel.
  virtual bool DialogoImpresion(int &indice, int &copias, bool rango) = 0;
};


// The system in use: the installed printers unless a test set another (nullptr restores them).
TSistemaImpresoras &SistemaImpresoras();
void FijarSistemaImpresoras(TSistemaImpresoras *sistema);

// What the printer choice reads from a layout's print settings: 'R' prints on the printer
// named in them, anything else on the default printer; whether to ask before printing.
struct TEleccionImpresora {
  QChar Impresora = 'W';
  QString NombreImpresora;
  bool Preguntar = false;
};

// Flag word: 1 = show the print dialog only when the settings ask for it; 1 and 2 together =
// offer a page range in it. Documents pass 1, reports pass 2.
enum : int { kImprimirSoloSiPregunta = 1, kImprimirRangoPaginas = 2 };

// Decides the printer (left in `indiceImpresora`, the report's printer index; -1 = the default
// printer) and the copies before a document or report is printed. False when printing must
// not go on (no printers, dialog cancelled, printer error); the reason has been shown.
bool SeleccionarImpresora(int &indiceImpresora, const TEleccionImpresora &configuracion, int banderas,
                          int &copias);

// The device name of the printer called `nombre`, or of the default printer when no printer
// has that name.
QString DispositivoImpresora(const QString &nombre);
