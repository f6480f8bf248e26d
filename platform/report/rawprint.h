#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/report/printers.h"

// Raw print jobs: bytes sent to a printer unchanged. A printer is either one the program
// declares raw (its bytes are added to its file or sent to its device), or a system (CUPS) queue
// (the bytes go through libcups as raw data; no shell, no command line).
namespace rpt {

// Whether `printer` can take raw data: a printer declared raw, or a raw CUPS queue. A printer
// that cannot is printed on graphically.
bool PrinterTakesRawData(const PrinterInfo &printer);

class TPrintRaw {
 public:
  // Opens a job named `document` on `printer`. When it cannot be opened, Abierto() is false and
  // Mensajes() says why.
  TPrintRaw(const PrinterInfo &printer, const QString &document);
  // A job still open is withdrawn: nothing half-written is printed.
  ~TPrintRaw();
  TPrintRaw(const TPrintRaw &) = delete;
  TPrintRaw &operator=(const TPrintRaw &) = delete;

  bool Abierto() const { return open_; }
  // Writes the bytes; a failed write withdraws the job, adds a message and answers false.
  bool Escribir(const QByteArray &bytes);
  // Ends the job and hands it to the printer; false when it was not open or could not end.
  bool Terminar();
  // Withdraws the job.
  void Cancelar();
  const QStringList &Mensajes() const { return messages_; }

 private:
  void ErrorPrinting(int number);

  PrinterInfo printer_;
  QString document_;
  QStringList messages_;
  bool open_ = false;
  // Takes a failed job off a declared printer's file: the file is left as the job found it.
  void TakeBack();

  // Declared printer: its file or device, where the job's bytes are added.
  QString path_;
  int fd_ = -1;
  bool regular_ = false;  // a file, not a device
  bool created_ = false;  // the job created the file
  qint64 start_ = 0;      // the file's size before the job
  // CUPS queue.
  int cupsJob_ = 0;
};

}  // namespace rpt
