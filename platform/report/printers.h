#pragma once
// The printers the program sees, and printing rendered pages on one of them.
//
// The program says which printers there are (PrinterSettings): the system's (CUPS, through
// QPrinterInfo), or a list it declares in their place (scripts and tests print without a
// spooler):
//  - pdf: each job writes one PDF file. In the pattern, "%t" stands for the job's title (characters
//    a file name cannot hold become "_") and "%n" for a counter, the first number from 1 that
//    gives a file that does not exist yet;
//  - raw: each job's bytes are appended to the file or device (text-mode printing).
// The first declared printer is the default one; a declared list may be empty (no printers).
#include <QByteArray>
#include <QList>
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

// What the program tells the engine about its printers.
struct PrinterSettings {
  // `printers` stand in for the system's printers (none at all when it is empty).
  bool declared = false;
  QList<PrinterInfo> printers;
  // The program's current printer: where a job that names no printer of its own goes, text-mode
  // jobs included. Empty, or no longer listed: the default printer.
  QString current;
  // Written as the creator of every PDF file a pdf printer writes.
  QString creator;
};

QList<PrinterInfo> Printers(const PrinterSettings &settings);
// Index of the default printer in Printers(); -1 when there is no printer at all.
int DefaultPrinterIndex(const PrinterSettings &settings);
// Index in Printers() of the program's current printer: the chosen one while it is still listed,
// the default one otherwise; -1 when there is no printer at all.
int CurrentPrinterIndex(const PrinterSettings &settings);
// Index of the printer called exactly `name`; -1 when none is.
int PrinterIndex(const PrinterSettings &settings, const QString &name);
// The printer a job on printer `index` of Printers() goes to (-1, or beyond the list: the current
// printer); a printer with no name when there is none.
PrinterInfo PrinterFor(const PrinterSettings &settings, int index);
// The file a PDF printer writes for a job of this title.
QString PdfFileFor(const PrinterInfo &printer, const QString &title);

// Sends the pages to printer `index` of Printers() (-1: the program's current printer). False, with
// `error` set, when there is no such printer or the job failed; a failed job leaves no file.
bool PrintPages(const RenderedReport &report, int index, const JobOptions &options, const PrinterSettings &settings,
                QString *error);

// Renders the report and prints it on its printer (Report::printerIndex), with its copies and
// page range. False, with `error` set, when the job failed; nothing then counts as printed.
bool PrintReport(Report &report, const PrinterSettings &settings, QString *error);

}  // namespace rpt
