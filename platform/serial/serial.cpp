#include "platform/serial/serial.h"

#include <QRegularExpression>
#include <QSerialPort>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/registry.h"

namespace plat {
namespace {

// How long a device may keep the bytes waiting before the write counts as failed; a printer
// port without paper must not hang the sale.
constexpr int kEsperaEscrituraMs = 2000;

struct Nombre {
  bool lpt = false;
  int numero = 0;  // 0: not a port name
};

Nombre Analizar(const QString &name) {
  static const QRegularExpression re(QStringLiteral("^(COM|LPT)([1-9][0-9]?)$"),
                                     QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(name.trimmed());
  if (!m.hasMatch()) return {};
  Nombre n;
  n.lpt = m.captured(1).compare(QStringLiteral("LPT"), Qt::CaseInsensitive) == 0;
  n.numero = m.captured(2).toInt();
  if (n.numero > (n.lpt ? 3 : 16)) n.numero = 0;
  return n;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens an existing device for writing. O_NONBLOCK keeps a serial line without carrier from
// blocking the open; O_CREAT is never given, so no file appears where no device is.
int AbrirDispositivo(const QString &path) {
  if (path.isEmpty()) return -1;
  const QByteArray native = path.toLocal8Bit();
  const int fd = ::open(native.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool EscribirTodo(int fd, const QByteArray &bytes) {
  qsizetype hecho = 0;
  while (hecho < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + hecho, size_t(bytes.size() - hecho));
    if (n > 0) {
      hecho += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, kEsperaEscrituraMs) > 0 && (p.revents & POLLOUT)) continue;
    }
    return false;
  }
  return true;
}

speed_t Velocidad(int baud) {
  switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
  }
}

// Applies what it can of `s` to the terminal settings; a value the system has no code for
// keeps the port's own.
void Aplicar(termios &t, const LineSettings &s) {
  if (s.baudRate) {
    const speed_t v = Velocidad(*s.baudRate);
    if (v != B0) {
      cfsetispeed(&t, v);
      cfsetospeed(&t, v);
    }
  }
  if (s.dataBits && *s.dataBits >= 5 && *s.dataBits <= 8) {
    static const tcflag_t tam[] = {CS5, CS6, CS7, CS8};
    t.c_cflag = (t.c_cflag & ~CSIZE) | tam[*s.dataBits - 5];
  }
  if (s.parity) {
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (*s.parity) {
      case Parity::None: break;
      case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
      case Parity::Even: t.c_cflag |= PARENB; break;
      case Parity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
      case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
    }
  }
  if (s.stopBits) {
    // The line driver's "two" is one and a half with five data bits, as on the UART itself.
    if (*s.stopBits == StopBits::One) t.c_cflag &= ~CSTOPB;
    else t.c_cflag |= CSTOPB;
  }
  // A serial port under Windows passes the bytes through untouched.
  t.c_oflag &= ~OPOST;
}

}  // namespace

int ComPortNumber(const QString &name) {
  const Nombre n = Analizar(name);
  return n.lpt ? 0 : n.numero;
}

QString PortDevicePath(const QString &name) {
  const Nombre n = Analizar(name);
  if (n.numero == 0) return QString();
  const QString clave = QStringLiteral("%1%2").arg(n.lpt ? "LPT" : "COM").arg(n.numero);
  if (Registry::KeyExists(QStringLiteral("Puertos")))
    return Registry::Value(clave, QStringLiteral("Puertos")).trimmed();
  return n.lpt ? QStringLiteral("/dev/lp%1").arg(n.numero - 1)
               : QStringLiteral("/dev/ttyS%1").arg(n.numero - 1);
}

bool WriteToDevice(const QString &path, const QByteArray &bytes) {
  Descriptor fd(AbrirDispositivo(path));
  if (fd.get() < 0) return false;
  // A terminal would turn line feeds into CR LF; the device must get the bytes as given.
  // The port's own setting comes back at once: the bytes have been processed by then.
  termios antes {};
  const bool terminal = ::isatty(fd.get()) && ::tcgetattr(fd.get(), &antes) == 0;
  if (terminal && (antes.c_oflag & OPOST)) {
    termios crudo = antes;
    crudo.c_oflag &= ~OPOST;
    ::tcsetattr(fd.get(), TCSANOW, &crudo);
  }
  const bool ok = EscribirTodo(fd.get(), bytes);
  if (terminal && (antes.c_oflag & OPOST)) ::tcsetattr(fd.get(), TCSANOW, &antes);
  return ok;
}

bool WriteToSerialDevice(const QString &path, const LineSettings &settings,
                         const QByteArray &bytes) {
  Descriptor fd(AbrirDispositivo(path));
  if (fd.get() < 0) return false;
  termios t {};
  if (::tcgetattr(fd.get(), &t) == 0) {
    Aplicar(t, settings);
    ::tcsetattr(fd.get(), TCSANOW, &t);
  }
  EscribirTodo(fd.get(), bytes);
  return true;
}

SerialPort::SerialPort() : port_(std::make_unique<QSerialPort>()) {
  port_->setFlowControl(QSerialPort::NoFlowControl);
}

SerialPort::~SerialPort() { close(); }

void SerialPort::setDevicePath(const QString &path) { port_->setPortName(path); }

bool SerialPort::setBaudRate(int baud) { return baud > 0 && port_->setBaudRate(baud); }

bool SerialPort::setDataBits(int bits) {
  if (bits < 5 || bits > 8) return false;
  return port_->setDataBits(static_cast<QSerialPort::DataBits>(bits));
}

void SerialPort::setParity(Parity parity) {
  switch (parity) {
    case Parity::None: port_->setParity(QSerialPort::NoParity); break;
    case Parity::Odd: port_->setParity(QSerialPort::OddParity); break;
    case Parity::Even: port_->setParity(QSerialPort::EvenParity); break;
    case Parity::Mark: port_->setParity(QSerialPort::MarkParity); break;
    case Parity::Space: port_->setParity(QSerialPort::SpaceParity); break;
  }
}

void SerialPort::setStopBits(StopBits bits) {
  // The line driver has no one-and-a-half setting of its own: "two" gives one and a half
  // with five data bits, which is the only case where a device asks for it.
  port_->setStopBits(bits == StopBits::One ? QSerialPort::OneStop : QSerialPort::TwoStop);
}

bool SerialPort::open() {
  if (port_->portName().isEmpty()) return false;
  return port_->open(QIODevice::WriteOnly);
}

bool SerialPort::isOpen() const { return port_->isOpen(); }

bool SerialPort::send(const QByteArray &bytes) {
  if (!port_->isOpen()) return false;
  // What the device takes at once goes to it straight (a display's line always does): through
  // the port's buffer every send also waited on the device and woke the event loop twice, as
  // many system calls again as the write itself. The rest, if any, goes after it as before.
  qsizetype hecho = 0;
  if (port_->bytesToWrite() == 0) {
    while (hecho < bytes.size()) {
      const ssize_t n = ::write(port_->handle(), bytes.constData() + hecho, size_t(bytes.size() - hecho));
      if (n > 0) hecho += n;
      else if (n < 0 && errno == EINTR) continue;
      else break;
    }
    if (hecho == bytes.size()) return true;
  }
  const QByteArray resto = bytes.mid(hecho);
  if (port_->write(resto) != resto.size()) return false;
  while (port_->bytesToWrite() > 0)
    if (!port_->waitForBytesWritten(kEsperaEscrituraMs)) return false;
  return true;
}

void SerialPort::close() {
  if (port_->isOpen()) port_->close();
}

}  // namespace plat
