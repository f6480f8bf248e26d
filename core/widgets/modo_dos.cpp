/*
 * Prints a report as raw text through an emulation described in "control.ini", and puts default
 * emulations there when none is listed. The report is laid out on a paper built from the
 * emulation, and the resulting pages go through a sink to the printer that the report's
 * printerIndex selects. The check for text mode looks the printer up in the same way, so both
 * agree on it. The defaults have to be in the file before the first text print, because an
 * emulation that is not found ends in message 1059.
 */
#include "core/widgets/modo_dos.h"

#include <QProgressDialog>
#include <QVariantList>
#include <initializer_list>
#include <memory>
#include <utility>

#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/widgets/ajustes_impresoras.h"
#include "platform/inifile.h"
#include "platform/report/printers.h"
#include "platform/report/rawprint.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/report/textmode.h"

namespace {

// The printer the report prints on; one with no name when there is none.
rpt::PrinterInfo ImpresoraDe(const rpt::Report &r) { return rpt::PrinterFor(AjustesImpresoras(), r.printerIndex); }

}  // namespace

bool ImprimirModoDOS(rpt::Report &reporte, const QString &emulacion) {
  const plat::IniDocument ajustes = plat::IniFile::Load(Contexto().ArchivoControl());
  // Laid out on the printer's own lines: each page as much as its sheet holds.
  const rpt::TextModePaper papel(emulacion, ajustes, QString::fromUtf8(kSeccionEmulaciones), reporte.font);
  // The paper and the sink get the same emulation, settings and section, so the lines counted in
  // the layout are those the printer is told to print.
  const rpt::RenderedReport paginas = rpt::Render(reporte, &papel);
  // Returns before the sink exists, and counts as success.
  if (paginas.pages.isEmpty()) return true;  // the report chose to print nothing
  rpt::TextModeSink sink(emulacion, ajustes, QString::fromUtf8(kSeccionEmulaciones), ImpresoraDe(reporte));
  rpt::JobOptions opciones{reporte.fromPage, reporte.toPage, reporte.copies, {}};
  // "Imprimiendo..." while the job goes out, when the report asks for it.
  std::unique_ptr<QProgressDialog> progreso;
  if (reporte.showProgress) {
    // The empty button text leaves out the cancel button, and the range 0 to 0 shows a busy bar
    // until the first progress call brings the total.
    progreso = std::make_unique<QProgressDialog>(QStringLiteral("Imprimiendo..."), QString(), 0, 0);
    progreso->setWindowTitle(reporte.title);
    progreso->setWindowModality(Qt::ApplicationModal);
    progreso->setMinimumDuration(1000);
    // Captures the local pointer by reference, so it may be called only while this function runs.
    // The maximum is set first so that the value falls within the range.
    opciones.progress = [&progreso](int enviadas, int total) {
      progreso->setMaximum(total);
      progreso->setValue(enviadas);
    };
  }
  if (rpt::SendPages(paginas, sink, opciones)) return true;
  // The window is application-modal, so it is removed before a message box opens.
  progreso.reset();
  using R = rpt::TQRDOSModeExportFilter::Result;
  switch (sink.outcome()) {
    case R::NoEmulations:
    case R::UnknownEmulation:
    case R::BadSequence:
      // An emulation missing from "control.ini" or written wrong there: the user is told, not
      // left with a print that silently never came out.
      MostrarMensaje(1059);
      break;
    case R::PrinterFailed:
      MostrarError(sink.errorText());
      break;
    case R::Ok:
      break;
  }
  return false;
}

bool ImprimeEnModoDOS(const rpt::Report &reporte) {
  // The printer is looked up only when the report asks for text mode.
  return reporte.modoDOS && rpt::PrinterTakesRawData(ImpresoraDe(reporte));
}

bool InstalarEmulacionesPredeterminadas(const QString &archivoControl) {
  const QString lista = QString::fromUtf8(kSeccionEmulaciones);
  struct Emulacion {
    const char *nombre;
    std::initializer_list<std::pair<const char *, const char *>> valores;
  };
  // The order counts: entries are numbered from 1, and the first one listed serves when no
  // emulation is named. Sequences are decimal byte values, so "27 64" is sent as 1B 40, which is
  // ESC @.
  const Emulacion emulaciones[] = {
      {"IBM Proprinter",
       {{"ProcesoImpresión", "IBM"},
        {"Letra10cpi", "18"},
        {"Letra12cpi", "27 58"},
        {"ActivaComprimida", "15"},
        {"DesactivaComprimida", "18"},
        {"ActivaNegrita", "27 69"},
        {"DesactivaNegrita", "27 70"},
        {"InicializarImpresion", "27 64"},
        {"SaltoPágina", "12"},
        {"LargoPágina", "27 67"},
        {"TamañoLetras", "10,12,17,20,5,6"}}},
      {"Epson LX",
       {{"ProcesoImpresión", "EPSON"},
        {"TipoLetras", "3=8,10,12"},
        {"TamañoLetras", "17.14,12,10"},
        {"TipoLetra1", "27 33 4"},
        {"TipoLetra2", "27 33 1"},
        {"TipoLetra3", "27 33 0"},
        {"ActivaNegrita", "8"},
        {"InicializarImpresion", "27 64"},
        {"SaltoPágina", "12"},
        {"LargoPágina", "27 67"}}},
  };
  // Looks first without writing, so a file that already lists emulations is not touched.
  if (!plat::IniFile::Load(archivoControl).keys(lista).isEmpty()) return true;
  return plat::IniFile::Update(archivoControl, [&](plat::IniDocument &ini) {
    if (!ini.keys(lista).isEmpty()) return;  // another station wrote them meanwhile
    int n = 0;
    for (const Emulacion &e : emulaciones) {
      const QString nombre = QString::fromUtf8(e.nombre);
      ini.setValue(lista, QString::number(++n), nombre);
      // A section already there keeps its values and is still listed under its number.
      if (ini.hasSection(nombre)) continue;
      for (const auto &[clave, valor] : e.valores) ini.setValue(nombre, QString::fromUtf8(clave), QString::fromUtf8(valor));
    }
  });
}
