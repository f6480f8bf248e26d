#pragma once
// The printers the program sees, and printing rendered pages on one of them.
//
// TARSEL_IMPRESORAS="<name>=pdf:<file pattern>;<name>=raw:<file or device path>" declares the
// printers instead of CUPS's (scripts and tests print without a spooler):
//  - pdf: each job writes one PDF file. In the pattern, "%t" stands for the job's title (characters
//    a file name cannot hold become "_") and "%n" for a counter, the first number from 1 that
//    gives a file that does not exist yet;
//  - raw: each job's bytes are appended to the file or device (text-mode printing).
// The first printer listed is the default one. With the variable set but naming no printer, there
// are none. Without it, the printers are CUPS's (QPrinterInfo), the default being CUPS's.
#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <memory>

#include "platform/report/pages.h"
#include "platform/report/sink.h"

namespace rpt {

struct PrinterInfo {
  enum class Kind { System, Pdf, Raw };
  QString name;
  Kind kind = Kind::System;
  QString target;  // the file pattern (pdf) or the file or device (raw)
};

QList<PrinterInfo> Printers();
// Index of the default printer in Printers(); -1 when there is no printer at all.
int DefaultPrinterIndex();
// The program's current printer, as the printer set-up leaves it for the rest of the run: where
// a report that names no printer of its own (Report::printerIndex -1) prints, text-mode jobs
// included. The paper and orientation travel with it; a layout's own page still shapes what it
// prints, as each layout carries its page.
struct PrinterSetup {
  QString name;  // empty: the default printer
  QPageSize pageSize;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
};
PrinterSetup CurrentPrinter();
void SetCurrentPrinter(const PrinterSetup &setup);
// Index in Printers() of the program's current printer: the chosen one while it is still listed,
// the default one otherwise; -1 when there is no printer at all.
int CurrentPrinterIndex();
// Index of the printer called exactly `name`; -1 when none is.
int PrinterIndex(const QString &name);
// The file a PDF printer writes for a job of this title.
QString PdfFileFor(const PrinterInfo &printer, const QString &title);

// Sends the pages to printer `index` of Printers() (-1: the program's current printer). False, with
// `error` set, when there is no such printer or the job failed; a failed job leaves no file.
bool PrintPages(const RenderedReport &report, int index, const JobOptions &options, QString *error);

// Renders the report and prints it on its printer (Report::printerIndex), with its copies and
// page range. False, with `error` set, when the job failed; nothing then counts as printed.
bool PrintReport(Report &report, QString *error);

}  // namespace rpt
