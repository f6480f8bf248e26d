#include "core/widgets/modo_dos.h"

#include <QProgressDialog>
#include <QVariantList>
#include <memory>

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
  const rpt::RenderedReport paginas = rpt::Render(reporte);
  if (paginas.pages.isEmpty()) return true;  // the report chose to print nothing
  rpt::TextModeSink sink(emulacion, plat::IniFile::Load(Contexto().ArchivoControl()),
                         QString::fromUtf8(kSeccionEmulaciones), ImpresoraDe(reporte));
  rpt::JobOptions opciones{reporte.fromPage, reporte.toPage, reporte.copies, {}};
  // "Imprimiendo..." while the job goes out, when the report asks for it.
  std::unique_ptr<QProgressDialog> progreso;
  if (reporte.showProgress) {
    progreso = std::make_unique<QProgressDialog>(QStringLiteral("Imprimiendo..."), QString(), 0, 0);
    progreso->setWindowTitle(reporte.title);
    progreso->setWindowModality(Qt::ApplicationModal);
    progreso->setMinimumDuration(1000);
    opciones.progress = [&progreso](int enviadas, int total) {
      progreso->setMaximum(total);
      progreso->setValue(enviadas);
    };
  }
  if (rpt::SendPages(paginas, sink, opciones)) return true;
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
  return reporte.modoDOS && rpt::PrinterTakesRawData(ImpresoraDe(reporte));
}
