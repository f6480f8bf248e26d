#pragma once
// Where rendered pages go. A sink takes the pages of one job in order; every back end that
// outputs a job is one: the PDF file, the printer (QPrinter over CUPS), and the raw-text sink for
// dot-matrix printers, which reads the text primitives (font, alignment, box) and the band
// frames (Page::bands) of each page and sends bytes through TPrintRaw (rawprint.h).
//
//   rpt::PdfSink pdf("/tmp/x.pdf");
//   if (!rpt::SendPages(rendered, pdf, {})) show(pdf.errorText());
#include <QString>
#include <functional>
#include <memory>

#include "platform/report/pages.h"

class QPrinter;

namespace rpt {

class PageSink {
 public:
  virtual ~PageSink() = default;
  // Before the first page; false stops the job (errorText() says why).
  virtual bool begin(const RenderedReport &report) = 0;
  // One page; false stops the job.
  virtual bool page(const RenderedReport &report, const Page &page) = 0;
  // After the last page (also after a failure, to release what begin() took); false when the
  // job as a whole failed.
  virtual bool end() = 0;
  virtual QString errorText() const = 0;
};

struct JobOptions {
  int fromPage = 0, toPage = 0;  // 0: from the first / to the last
  int copies = 1;                // whole copies, one after the other
  std::function<void(int sent, int total)> progress;  // after each page sent
};

// Sends the pages in range, `copies` times. False when the sink failed at any point; nothing is
// then reported as printed.
bool SendPages(const RenderedReport &report, PageSink &sink, const JobOptions &options);

class PdfSink : public PageSink {
 public:
  // `creator`: the program named as the file's creator (empty: the toolkit's default).
  explicit PdfSink(const QString &path, const QString &creator = QString());
  ~PdfSink() override;
  bool begin(const RenderedReport &report) override;
  bool page(const RenderedReport &report, const Page &page) override;
  bool end() override;
  QString errorText() const override { return error_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  QString path_, creator_, error_;
};

// Paints on a QPrinter set up by the caller (printer name, copies); page size and orientation
// come from the report, the job name from its title.
class PrinterSink : public PageSink {
 public:
  explicit PrinterSink(QPrinter *printer);
  ~PrinterSink() override;
  bool begin(const RenderedReport &report) override;
  bool page(const RenderedReport &report, const Page &page) override;
  bool end() override;
  QString errorText() const override { return error_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  QPrinter *printer_;
  QString error_;
};

}  // namespace rpt
