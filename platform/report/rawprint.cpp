/*
 * Sends bytes unchanged to a declared raw printer's file or device, or to a CUPS queue. The
 * constructor opens the job, Escribir adds bytes to it, and Terminar ends it; a job that is not
 * ended is withdrawn by Cancelar, which the destructor also calls. While a job is open, fd_ tells
 * the two ways apart: 0 or more means a file or device, -1 a CUPS job. Once open_ is false,
 * writing and ending answer false.
 */
#include "platform/report/rawprint.h"

#include <cups/cups.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/report/printers.h"

namespace rpt {
namespace {

// write() may take only part of the bytes, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. On failure errno is left for the caller to report.
bool WriteAll(int fd, const char *data, qsizetype size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

}  // namespace

bool PrinterTakesRawData(const PrinterInfo &printer) {
  if (printer.kind != PrinterInfo::Kind::System) return printer.kind == PrinterInfo::Kind::Raw;
  if (printer.name.isEmpty()) return false;
  cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.name.toUtf8().constData(), nullptr);
  if (!dest) return false;
  // A raw queue has no driver: CUPS names its model so.
  const char *model = cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
  const bool raw = model && QString::fromUtf8(model).contains(QStringLiteral("raw"), Qt::CaseInsensitive);
  cupsFreeDests(1, dest);
  return raw;
}

TPrintRaw::TPrintRaw(const PrinterInfo &printer, const QString &document) : printer_(printer), document_(document) {
  const QString cannotUse = QStringLiteral("No Es posible utilizar la impresora ") + printer.name +
                            QStringLiteral(". Puede ser que no este disponible");
  if (printer.kind != PrinterInfo::Kind::System || printer.name.isEmpty()) {
    path_ = printer.kind == PrinterInfo::Kind::Raw ? printer.target : QString();
    if (path_.isEmpty()) {
      messages_ << cannotUse;
      return;
    }
    // Each job is added to what the file already holds, as a printer would print it after the
    // jobs before it; a job that fails is taken off again.
    const QByteArray ruta = QFile::encodeName(path_);
    // O_EXCL makes this succeed only when the file is new, which is how the job learns whether
    // withdrawing means deleting the file or cutting it back. An existing file or device fails
    // with EEXIST and is opened below without creating it.
    fd_ = ::open(ruta.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
      created_ = true;
    } else if (errno == EEXIST) {
      fd_ = ::open(ruta.constData(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    }
    struct stat st;
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
      regular_ = true;
      // With 500 bytes already in the file, a job that fails after writing 200 is cut back to 500.
      start_ = st.st_size;
    }
    if (fd_ < 0) {
      messages_ << cannotUse;
      return;
    }
    open_ = true;
    return;
  }
  const QByteArray name = printer.name.toUtf8();
  // Looked up only to learn whether the queue exists; the job itself is addressed by name.
  cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
  if (!dest) {
    messages_ << cannotUse;
    return;
  }
  cupsFreeDests(1, dest);
  const QByteArray title = document.toUtf8();
  cupsJob_ = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
  if (cupsJob_ <= 0) {
    cupsJob_ = 0;
    ErrorPrinting(cupsLastError());
    return;
  }
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), cupsJob_, title.constData(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    // Read before cancelling, since that request would replace CUPS's last error. The job already
    // exists in the queue at this point, so it has to be cancelled.
    const int error = cupsLastError();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), cupsJob_, 0);
    cupsJob_ = 0;
    ErrorPrinting(error);
    return;
  }
  open_ = true;
}

// Does nothing after Terminar, which leaves open_ false.
TPrintRaw::~TPrintRaw() { Cancelar(); }

void TPrintRaw::ErrorPrinting(int number) {
  messages_ << QStringLiteral(" Ha ocurrido un error al intentar imprimir en ") + printer_.name +
                   QStringLiteral(".Error No. ") + QString::number(number);
}

bool TPrintRaw::Escribir(const QByteArray &bytes) {
  if (!open_) return false;
  // Nothing to send counts as success, and neither the file nor CUPS is touched.
  if (bytes.isEmpty()) return true;
  bool ok;
  int error = 0;
  if (fd_ >= 0) {
    ok = WriteAll(fd_, bytes.constData(), bytes.size());
    if (!ok) error = errno;
  } else {
    ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), static_cast<size_t>(bytes.size())) ==
         HTTP_STATUS_CONTINUE;
    if (!ok) error = cupsLastError();
  }
  // The error was saved above because withdrawing the job makes calls that can overwrite it. The
  // job is closed from here on, so later writes answer false.
  if (!ok) {
    ErrorPrinting(error);
    Cancelar();
  }
  return ok;
}

bool TPrintRaw::Terminar() {
  if (!open_) return false;
  bool ok = true;
  int error = 0;
  if (fd_ >= 0) {
    // Only a regular file is synced: a full disk or a write error may show up no earlier than
    // this.
    if (regular_ && ::fsync(fd_) != 0) {
      ok = false;
      error = errno;
    }
    // Before the close, because cutting the file back needs the open descriptor.
    if (!ok) TakeBack();
    if (::close(fd_) != 0 && ok) {
      ok = false;
      error = errno;
    }
    fd_ = -1;
  } else {
    ok = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer_.name.toUtf8().constData()) == IPP_STATUS_OK;
    if (!ok) error = cupsLastError();
    // A finished document leaves no job number behind, so nothing can cancel it later, even when
    // finishing failed.
    cupsJob_ = 0;
  }
  open_ = false;
  if (!ok) ErrorPrinting(error);
  return ok;
}

void TPrintRaw::TakeBack() {
  if (!regular_) return;  // a device has printed what it was sent
  // A file the job created is deleted; one that was there before keeps its earlier jobs.
  if (created_)
    ::unlink(QFile::encodeName(path_).constData());
  else if (::ftruncate(fd_, start_) != 0)
    qWarning("TPrintRaw: a failed job could not be taken off %s", qPrintable(path_));
}

void TPrintRaw::Cancelar() {
  if (!open_) return;
  // Cleared first, so that a second call, such as the destructor's after a failed write, returns
  // at once.
  open_ = false;
  if (fd_ >= 0) {
    TakeBack();
    ::close(fd_);
    fd_ = -1;
  } else if (cupsJob_ > 0) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, printer_.name.toUtf8().constData(), cupsJob_, 0);
    cupsJob_ = 0;
  }
}

}  // namespace rpt
