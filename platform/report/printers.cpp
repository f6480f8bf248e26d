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

bool Declared() { return qEnvironmentVariableIsSet("TARSEL_IMPRESORAS"); }

QList<PrinterInfo> DeclaredPrinters() {
  QList<PrinterInfo> out;
  for (const QString &entry : qEnvironmentVariable("TARSEL_IMPRESORAS").split(';', Qt::SkipEmptyParts)) {
    const int eq = entry.indexOf('=');
    if (eq <= 0) continue;
    PrinterInfo p;
    p.name = entry.left(eq).trimmed();
    const QString rest = entry.mid(eq + 1).trimmed();
    if (rest.startsWith(QLatin1String("pdf:"), Qt::CaseInsensitive)) p.kind = PrinterInfo::Kind::Pdf;
    else if (rest.startsWith(QLatin1String("raw:"), Qt::CaseInsensitive)) p.kind = PrinterInfo::Kind::Raw;
    else continue;
    p.target = rest.mid(4);
    if (p.name.isEmpty() || p.target.isEmpty()) continue;
    out << p;
  }
  return out;
}

// The title as part of a file name: no folder separators or characters file systems refuse.
QString SafeTitle(const QString &title) {
  QString t;
  for (const QChar c : title) t += (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QChar('_') : c;
  t = t.trimmed().left(100);
  while (t.startsWith('.')) t.remove(0, 1);  // no hidden files, no ".."
  return t.isEmpty() ? QStringLiteral("reporte") : t;
}

PrinterSetup &Current() {
  static PrinterSetup current;
  return current;
}

}  // namespace

QList<PrinterInfo> Printers() {
  if (Declared()) return DeclaredPrinters();
  QList<PrinterInfo> out;
  for (const QString &n : QPrinterInfo::availablePrinterNames()) out << PrinterInfo{n, PrinterInfo::Kind::System, n};
  return out;
}

int DefaultPrinterIndex() {
  const QList<PrinterInfo> l = Printers();
  if (l.isEmpty()) return -1;
  if (Declared()) return 0;
  const int i = PrinterIndex(QPrinterInfo::defaultPrinterName());
  return i >= 0 ? i : 0;
}

PrinterSetup CurrentPrinter() { return Current(); }

void SetCurrentPrinter(const PrinterSetup &setup) { Current() = setup; }

int CurrentPrinterIndex() {
  // A printer chosen earlier in the run may have gone since; the default then takes its place.
  const int chosen = Current().name.isEmpty() ? -1 : PrinterIndex(Current().name);
  return chosen >= 0 ? chosen : DefaultPrinterIndex();
}

int PrinterIndex(const QString &name) {
  const QList<PrinterInfo> l = Printers();
  for (int i = 0; i < l.size(); ++i)
    if (l[i].name == name) return i;
  return -1;
}

QString PdfFileFor(const PrinterInfo &printer, const QString &title) {
  QString pattern = printer.target;
  pattern.replace(QLatin1String("%t"), SafeTitle(title));
  if (!pattern.contains(QLatin1String("%n"))) return pattern;
  for (int n = 1;; ++n) {
    QString f = pattern;
    f.replace(QLatin1String("%n"), QString::number(n));
    if (!QFileInfo::exists(f)) return f;
  }
}

bool PrintPages(const RenderedReport &report, int index, const JobOptions &options, QString *error) {
  const QList<PrinterInfo> l = Printers();
  if (index < 0 || index >= l.size()) index = CurrentPrinterIndex();
  if (index < 0) {
    if (error) *error = QStringLiteral("No hay impresoras definidas");
    return false;
  }
  const PrinterInfo &p = l[index];
  switch (p.kind) {
    case PrinterInfo::Kind::Pdf: {
      PdfSink sink(PdfFileFor(p, report.title));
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

bool PrintReport(Report &report, QString *error) {
  const RenderedReport pages = Render(report);
  if (pages.pages.isEmpty()) return true;  // the report chose to print nothing
  // "Imprimiendo..." while a long job goes out, when the report asks for it.
  JobOptions options{report.fromPage, report.toPage, report.copies, {}};
  std::unique_ptr<QProgressDialog> progress;
  if (report.showProgress && qobject_cast<QApplication *>(QCoreApplication::instance())) {
    progress = std::make_unique<QProgressDialog>(QStringLiteral("Imprimiendo..."), QString(), 0, 0);
    progress->setWindowTitle(report.title);
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setMinimumDuration(1000);
    options.progress = [&progress](int sent, int total) {
      progress->setMaximum(total);
      progress->setValue(sent);
    };
  }
  return PrintPages(pages, report.printerIndex, options, error);
}

}  // namespace rpt
