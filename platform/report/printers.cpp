#include "platform/report/printers.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <cups/cups.h>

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
  if (index < 0 || index >= l.size()) index = DefaultPrinterIndex();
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

// ---- Raw jobs --------------------------------------------------------------------------------

struct RawJob::Impl {
  bool open = false;
  PrinterInfo printer;
  QFile file;
  int cupsJob = 0;
  QString error;
};

RawJob::RawJob() : d_(std::make_unique<Impl>()) {}
RawJob::~RawJob() {
  if (d_->open) finish();
}

bool RawJob::open(int index, const QString &title) {
  const QList<PrinterInfo> l = Printers();
  if (index < 0 || index >= l.size()) index = DefaultPrinterIndex();
  if (index < 0) {
    d_->error = QStringLiteral("No hay impresoras definidas");
    return false;
  }
  d_->printer = l[index];
  const QString name = d_->printer.name;
  const QString failOpen =
      QStringLiteral("No Es posible utilizar la impresora %1. Puede ser que no este disponible").arg(name);
  switch (d_->printer.kind) {
    case PrinterInfo::Kind::Raw:
      d_->file.setFileName(d_->printer.target);
      if (!d_->file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        d_->error = failOpen;
        return false;
      }
      break;
    case PrinterInfo::Kind::Pdf:
      d_->error = QStringLiteral("La impresora %1 no imprime en modo texto").arg(name);
      return false;
    case PrinterInfo::Kind::System: {
      const QByteArray queue = name.toUtf8(), doc = title.toUtf8();
      d_->cupsJob = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), doc.constData(), 0, nullptr);
      if (d_->cupsJob <= 0 ||
          cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), d_->cupsJob, doc.constData(), CUPS_FORMAT_RAW, 1) !=
              HTTP_STATUS_CONTINUE) {
        d_->error = d_->cupsJob <= 0 ? failOpen
                                     : QStringLiteral(" Ha ocurrido un error al intentar imprimir en %1.Error No. %2")
                                           .arg(name)
                                           .arg(static_cast<int>(cupsLastError()));
        if (d_->cupsJob > 0) cupsCancelJob(queue.constData(), d_->cupsJob);
        d_->cupsJob = 0;
        return false;
      }
      break;
    }
  }
  d_->open = true;
  return true;
}

bool RawJob::isOpen() const { return d_->open; }

bool RawJob::write(const QByteArray &bytes) {
  if (!d_->open) return false;
  if (d_->printer.kind == PrinterInfo::Kind::Raw) {
    if (d_->file.write(bytes) == bytes.size()) return true;
    d_->error = QStringLiteral("Error escribiendo en %1: %2").arg(d_->printer.target, d_->file.errorString());
    return false;
  }
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), static_cast<size_t>(bytes.size())) ==
      HTTP_STATUS_CONTINUE)
    return true;
  d_->error = QString::fromUtf8(cupsLastErrorString());
  return false;
}

bool RawJob::finish() {
  if (!d_->open) return false;
  d_->open = false;
  if (d_->printer.kind == PrinterInfo::Kind::Raw) {
    const bool ok = d_->file.error() == QFileDevice::NoError;
    d_->file.close();
    return ok;
  }
  const QByteArray queue = d_->printer.name.toUtf8();
  const bool ok = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) == IPP_STATUS_OK;
  if (!ok) d_->error = QString::fromUtf8(cupsLastErrorString());
  d_->cupsJob = 0;
  return ok;
}

QString RawJob::errorText() const { return d_->error; }

}  // namespace rpt
