#include "platform/report/rawprint.h"

#include <cups/cups.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

namespace plat {
namespace {

// The printers the environment declares instead of CUPS's, as name -> "pdf:..." or "raw:...".
bool Declared(const QString &printer, QString *spec) {
  const QByteArray env = qgetenv("TARSEL_IMPRESORAS");
  if (env.isNull()) return false;
  for (const QString &item : QString::fromUtf8(env).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    if (eq > 0 && item.left(eq).trimmed() == printer) {
      if (spec) *spec = item.mid(eq + 1).trimmed();
      return true;
    }
  }
  return false;
}

bool UsingDeclaredPrinters() { return !qgetenv("TARSEL_IMPRESORAS").isNull(); }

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

QString DeclaredRawPrinterPath(const QString &printer) {
  QString spec;
  if (!Declared(printer, &spec) || !spec.startsWith(QStringLiteral("raw:"))) return QString();
  return spec.mid(4);
}

bool PrinterTakesRawData(const QString &printer) {
  if (UsingDeclaredPrinters()) return !DeclaredRawPrinterPath(printer).isEmpty();
  cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), nullptr);
  if (!dest) return false;
  // A raw queue has no driver: CUPS names its model so.
  const char *model = cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
  const bool raw = model && QString::fromUtf8(model).contains(QStringLiteral("raw"), Qt::CaseInsensitive);
  cupsFreeDests(1, dest);
  return raw;
}

TPrintRaw::TPrintRaw(const QString &printer, const QString &document) : printer_(printer), document_(document) {
  const QString cannotUse =
      QStringLiteral("No Es posible utilizar la impresora ") + printer + QStringLiteral(". Puede ser que no este disponible");
  if (UsingDeclaredPrinters()) {
    path_ = DeclaredRawPrinterPath(printer);
    if (path_.isEmpty()) {
      messages_ << cannotUse;
      return;
    }
    const QFileInfo info(path_);
    if (info.exists() && !info.isFile()) {
      // A device: written as the job goes.
      fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } else {
      // A file: the job is written beside it and takes its place only when it ends whole.
      QByteArray tmpl = QFile::encodeName(path_) + ".XXXXXX";
      fd_ = ::mkstemp(tmpl.data());
      if (fd_ >= 0) {
        temporary_ = QFile::decodeName(tmpl);
        ::fchmod(fd_, 0644);
      }
    }
    if (fd_ < 0) {
      messages_ << cannotUse;
      return;
    }
    open_ = true;
    return;
  }
  const QByteArray name = printer.toUtf8();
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
    const int error = cupsLastError();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), cupsJob_, 0);
    cupsJob_ = 0;
    ErrorPrinting(error);
    return;
  }
  open_ = true;
}

TPrintRaw::~TPrintRaw() { Cancelar(); }

void TPrintRaw::ErrorPrinting(int number) {
  messages_ << QStringLiteral(" Ha ocurrido un error al intentar imprimir en ") + printer_ +
                   QStringLiteral(".Error No. ") + QString::number(number);
}

bool TPrintRaw::Escribir(const QByteArray &bytes) {
  if (!open_) return false;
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
    if (!temporary_.isEmpty() && ::fsync(fd_) != 0) {
      ok = false;
      error = errno;
    }
    if (::close(fd_) != 0 && ok) {
      ok = false;
      error = errno;
    }
    fd_ = -1;
    if (ok && !temporary_.isEmpty() &&
        ::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(path_).constData()) != 0) {
      ok = false;
      error = errno;
    }
    if (!ok && !temporary_.isEmpty()) ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
  } else {
    ok = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer_.toUtf8().constData()) == IPP_STATUS_OK;
    if (!ok) error = cupsLastError();
    cupsJob_ = 0;
  }
  open_ = false;
  if (!ok) ErrorPrinting(error);
  return ok;
}

void TPrintRaw::Cancelar() {
  if (!open_) return;
  open_ = false;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    if (!temporary_.isEmpty()) ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
  } else if (cupsJob_ > 0) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, printer_.toUtf8().constData(), cupsJob_, 0);
    cupsJob_ = 0;
  }
}

}  // namespace plat
