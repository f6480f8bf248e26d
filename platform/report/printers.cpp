/*
 * Chooses the printer for a job and sends rendered pages to it. PrintReport renders the report and
 * passes the pages to PrintPages, which resolves the index through PrinterFor and builds the sink
 * for that kind of printer. Indexes refer to the list Printers() returns for the given settings;
 * that list is built anew at each call, so an index means nothing with other settings.
 */
#include "platform/report/printers.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/report/render.h"

namespace rpt {

namespace {

// The title as part of a file name: no folder separators or characters file systems refuse.
QString SafeTitle(const QString &title) {
  QString t;
  // Separators become "_" before the leading dots go, so "../../etc/passwd" turns into
  // ".._.._etc_passwd" and then "_.._etc_passwd". A title with nothing left gets a fixed name.
  for (const QChar c : title) t += (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QChar('_') : c;
  t = t.trimmed().left(100);
  while (t.startsWith('.')) t.remove(0, 1);  // no hidden files, no ".."
  return t.isEmpty() ? QStringLiteral("reporte") : t;
}

}  // namespace

QList<PrinterInfo> Printers(const PrinterSettings &settings) {
  if (settings.declared) return settings.printers;
  QList<PrinterInfo> out;
  for (const QString &n : QPrinterInfo::availablePrinterNames()) out << PrinterInfo{n, PrinterInfo::Kind::System, n};
  return out;
}

int DefaultPrinterIndex(const PrinterSettings &settings) {
  const QList<PrinterInfo> l = Printers(settings);
  if (l.isEmpty()) return -1;
  if (settings.declared) return 0;
  const int i = PrinterIndex(settings, QPrinterInfo::defaultPrinterName());
  // With no system default, or one that isn't listed, the first printer serves.
  return i >= 0 ? i : 0;
}

int CurrentPrinterIndex(const PrinterSettings &settings) {
  // A printer chosen earlier in the run may have gone since; the default then takes its place.
  const int chosen = settings.current.isEmpty() ? -1 : PrinterIndex(settings, settings.current);
  return chosen >= 0 ? chosen : DefaultPrinterIndex(settings);
}

int PrinterIndex(const PrinterSettings &settings, const QString &name) {
  const QList<PrinterInfo> l = Printers(settings);
  for (int i = 0; i < l.size(); ++i)
    if (l[i].name == name) return i;
  return -1;
}

PrinterInfo PrinterFor(const PrinterSettings &settings, int index) {
  const QList<PrinterInfo> l = Printers(settings);
  if (index < 0 || index >= l.size()) index = CurrentPrinterIndex(settings);
  // The index is still negative here only when the list is empty.
  return index >= 0 ? l[index] : PrinterInfo{};
}

QString PdfFileFor(const PrinterInfo &printer, const QString &title) {
  QString pattern = printer.target;
  pattern.replace(QLatin1String("%t"), SafeTitle(title));
  // Without "%n" the name is fixed, and whether the file exists is not checked.
  if (!pattern.contains(QLatin1String("%n"))) return pattern;
  for (int n = 1;; ++n) {
    QString f = pattern;
    f.replace(QLatin1String("%n"), QString::number(n));
    if (!QFileInfo::exists(f)) return f;
  }
}

bool PrintPages(const RenderedReport &report, int index, const JobOptions &options, const PrinterSettings &settings,
                QString *error) {
  const PrinterInfo p = PrinterFor(settings, index);
  if (p.name.isEmpty()) {
    if (error) *error = QStringLiteral("No hay impresoras definidas");
    return false;
  }
  switch (p.kind) {
    case PrinterInfo::Kind::Pdf: {
      PdfSink sink(PdfFileFor(p, report.title), settings.creator);
      if (SendPages(report, sink, options)) return true;
      if (error) *error = sink.errorText();
      return false;
    }
    case PrinterInfo::Kind::Raw:
      if (error) *error = QStringLiteral("La impresora %1 solo imprime en modo texto").arg(p.name);
      return false;
    case PrinterInfo::Kind::System: {
      QPrinter printer(QPrinterInfo::printerInfo(p.name), QPrinter::HighResolution);
      if (!printer.isValid()) {
        if (error) *error = QStringLiteral("La impresora %1 no está disponible").arg(p.name);
        return false;
      }
      // When the printer makes the copies itself, the pages must go out once: three copies asked
      // of both sides would print nine. Otherwise SendPages gets the count and repeats the pages.
      JobOptions o = options;
      if (o.copies > 1 && printer.supportsMultipleCopies()) {
        printer.setCopyCount(o.copies);
        o.copies = 1;
      }
      PrinterSink sink(&printer);
      if (SendPages(report, sink, o)) return true;
      if (error) *error = sink.errorText();
      return false;
    }
  }
  return false;
}

bool PrintReport(Report &report, const PrinterSettings &settings, QString *error) {
  const RenderedReport pages = Render(report);
  if (pages.pages.isEmpty()) return true;  // the report chose to print nothing
  // "Imprimiendo..." while a long job goes out, when the report asks for it.
  JobOptions options{report.fromPage, report.toPage, report.copies, {}};
  // Declared outside the block because options.progress refers to it until PrintPages returns.
  std::unique_ptr<QProgressDialog> progress;
  // A progress dialog is a widget and needs a QApplication; in a program without one the job
  // prints with no dialog.
  if (report.showProgress && qobject_cast<QApplication *>(QCoreApplication::instance())) {
    // The null button text leaves out the cancel button, and the 0 to 0 range shows a busy bar
    // until the first progress call sets the total.
    progress = std::make_unique<QProgressDialog>(QStringLiteral("Imprimiendo..."), QString(), 0, 0);
    progress->setWindowTitle(report.title);
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setMinimumDuration(1000);
    options.progress = [&progress](int sent, int total) {
      progress->setMaximum(total);
      progress->setValue(sent);
    };
  }
  return PrintPages(pages, report.printerIndex, options, settings, error);
}

}  // namespace rpt
