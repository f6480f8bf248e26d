#include "printing/modo_dos.h"

#include <QVariantList>

#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "platform/inifile.h"
#include "platform/report/printers.h"
#include "platform/report/rawprint.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/report/textmode.h"

namespace {

// The name of the printer the report prints on; empty when there is none.
QString ImpresoraDe(const rpt::Report &r) {
  const QList<rpt::PrinterInfo> lista = rpt::Printers();
  const int i = r.printerIndex >= 0 && r.printerIndex < lista.size() ? r.printerIndex : rpt::DefaultPrinterIndex();
  return i >= 0 ? lista[i].name : QString();
}

}  // namespace

bool ImprimirModoDOS(rpt::Report &reporte, const QString &emulacion) {
  const rpt::RenderedReport paginas = rpt::Render(reporte);
  if (paginas.pages.isEmpty()) return true;  // the report chose to print nothing
  rpt::TextModeSink sink(emulacion, plat::IniFile::Load(Contexto().ArchivoControl()), ImpresoraDe(reporte));
  if (rpt::SendPages(paginas, sink, rpt::JobOptions{reporte.fromPage, reporte.toPage, reporte.copies})) return true;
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

bool ImprimirReporte(rpt::Report &reporte) {
  if (reporte.modoDOS && rpt::PrinterTakesRawData(ImpresoraDe(reporte)))
    return ImprimirModoDOS(reporte, reporte.emulacionDOS);
  QString error;
  if (rpt::PrintReport(reporte, &error)) return true;
  MostrarMensajeFmt(1061, QVariantList{error});
  return false;
}
