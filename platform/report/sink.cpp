/*
 * Delivers a rendered report to an output device, either a PDF file or a printer. SendPages drives
 * a sink through begin, then one page call per sheet, then end, and end runs even after a failure
 * so that the sink can release what it holds. Both sinks start their painter on the first page
 * rather than in begin, so a painter that never started tells end that no page was sent. The first
 * failure leaves its text in error_, which end reads to decide between finishing the job and
 * discarding it.
 */
#include "platform/report/sink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include "platform/report/paint.h"

namespace rpt {

namespace {

QPageLayout LayoutOf(const RenderedReport &r) {
  // The sheet as the report defines it; margins are the report's own business (already in the
  // primitives' positions), so the device gets none.
  const QPageSize size = ToPageSize(r.page.paper, r.page.width, r.page.length);
  return QPageLayout(size, r.page.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

// Page numbers count from 1 and the upper bound is clamped: with 5 pages, a range of 2 to 9 and 2
// copies, pages 2 to 5 go out twice and progress counts to 8. A range starting past the last page
// sends nothing, which both sinks here report as failure in end.
bool SendPages(const RenderedReport &report, PageSink &sink, const JobOptions &o) {
  const int n = report.pages.size();
  const int from = o.fromPage > 0 ? o.fromPage : 1;
  const int to = o.toPage > 0 ? qMin(o.toPage, n) : n;
  if (!sink.begin(report)) {
    sink.end();
    return false;
  }
  bool ok = true;
  const int copies = qMax(1, o.copies);
  const int total = qMax(0, to - from + 1) * copies;
  int sent = 0;
  for (int c = 0; ok && c < copies; ++c)
    for (int i = from; ok && i <= to; ++i) {
      ok = sink.page(report, report.pages[i - 1]);
      if (ok && o.progress) o.progress(++sent, total);
    }
  // Called on its own line because joining it to ok with && would skip the cleanup after a failed
  // page.
  const bool ended = sink.end();
  return ok && ended;
}

// ---- PDF -------------------------------------------------------------------------------------

struct PdfSink::Impl {
  // Declared in dependency order: the painter draws on the writer, which writes to the file.
  // Destruction runs in reverse, so each goes before what it uses.
  std::unique_ptr<QSaveFile> file;
  std::unique_ptr<QPdfWriter> writer;
  std::unique_ptr<QPainter> painter;
  bool first = true;
};

PdfSink::PdfSink(const QString &path, const QString &creator)
    : d_(std::make_unique<Impl>()), path_(path), creator_(creator) {}
PdfSink::~PdfSink() = default;

bool PdfSink::begin(const RenderedReport &report) {
  // Written beside its final name and moved there only when whole.
  d_->file = std::make_unique<QSaveFile>(path_);
  if (!d_->file->open(QIODevice::WriteOnly)) {
    error_ = QStringLiteral("No es posible escribir el archivo %1: %2").arg(path_, d_->file->errorString());
    return false;
  }
  d_->writer = std::make_unique<QPdfWriter>(d_->file.get());
  d_->writer->setResolution(600);
  d_->writer->setTitle(report.title);
  if (!creator_.isEmpty()) d_->writer->setCreator(creator_);
  d_->writer->setPageLayout(LayoutOf(report));
  d_->first = true;
  return true;
}

bool PdfSink::page(const RenderedReport &, const Page &page) {
  if (!d_->writer) return false;
  // A new writer already stands on its first page, so newPage is called only from the second page
  // on.
  if (!d_->painter) {
    d_->painter = std::make_unique<QPainter>();
    if (!d_->painter->begin(d_->writer.get())) {
      error_ = QStringLiteral("No es posible escribir el archivo %1").arg(path_);
      return false;
    }
  } else if (!d_->writer->newPage()) {
    error_ = QStringLiteral("No es posible escribir el archivo %1").arg(path_);
    return false;
  }
  // Primitives are in 96 per inch pixels; at 600 dpi the scale is 6.25.
  PaintPage(*d_->painter, page, d_->writer->resolution() / 96.0);
  return true;
}

bool PdfSink::end() {
  bool ok = error_.isEmpty() && d_->painter;
  // Ending the painter completes the PDF, so it must come before the commit below.
  if (d_->painter && d_->painter->isActive()) d_->painter->end();
  d_->painter.reset();
  d_->writer.reset();
  if (d_->file) {
    if (ok && !d_->file->commit()) {
      error_ = QStringLiteral("No es posible escribir el archivo %1: %2").arg(path_, d_->file->errorString());
      ok = false;
    }
    if (!ok) d_->file->cancelWriting();
    d_->file.reset();
  }
  if (!ok && error_.isEmpty()) error_ = QStringLiteral("El reporte no tiene páginas");
  return ok;
}

// ---- Printer ---------------------------------------------------------------------------------

struct PrinterSink::Impl {
  QPainter painter;
  bool started = false;
};

// The printer is borrowed: the caller keeps it alive until the job ends.
PrinterSink::PrinterSink(QPrinter *printer) : d_(std::make_unique<Impl>()), printer_(printer) {}
PrinterSink::~PrinterSink() = default;

bool PrinterSink::begin(const RenderedReport &report) {
  if (!printer_ || !printer_->isValid()) {
    error_ = QStringLiteral("La impresora no está disponible");
    return false;
  }
  printer_->setDocName(report.title);
  // Puts the origin at the sheet's corner, since the primitives' positions already include the
  // margins.
  printer_->setFullPage(true);
  printer_->setPageLayout(LayoutOf(report));
  return true;
}

bool PrinterSink::page(const RenderedReport &, const Page &page) {
  if (!d_->started) {
    if (!d_->painter.begin(printer_) || printer_->printerState() == QPrinter::Error) {
      error_ = QStringLiteral("No es posible iniciar la impresión en %1").arg(printer_->printerName());
      return false;
    }
    d_->started = true;
  } else if (!printer_->newPage()) {
    error_ = QStringLiteral("La impresora %1 no aceptó la página").arg(printer_->printerName());
    return false;
  }
  PaintPage(d_->painter, page, printer_->resolution() / 96.0);
  if (printer_->printerState() == QPrinter::Error) {
    error_ = QStringLiteral("La impresora %1 falló").arg(printer_->printerName());
    return false;
  }
  return true;
}

bool PrinterSink::end() {
  bool ok = error_.isEmpty() && d_->started;
  if (d_->painter.isActive()) {
    // Aborting must precede the painter's end, which would otherwise close the job normally and
    // let it print.
    if (!ok) printer_->abort();
    d_->painter.end();
  }
  if (ok && printer_->printerState() == QPrinter::Error) {
    error_ = QStringLiteral("La impresora %1 falló").arg(printer_->printerName());
    ok = false;
  }
  if (!ok && error_.isEmpty()) error_ = QStringLiteral("El reporte no tiene páginas");
  return ok;
}

}  // namespace rpt
