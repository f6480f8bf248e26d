#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QSerialPort;

// Serial and parallel ports of a point-of-sale workstation. The devices are configured by
// their Windows names, "COM1".."COM16" and "LPT1".."LPT3"; the registry subkey "Puertos" maps
// each name to a device path (without that subkey, COMn is /dev/ttyS<n-1> and LPTn is
// /dev/lp<n-1>). A name that maps to nothing opens nothing.
namespace plat {

// The device path of a port name (any case, blanks around ignored); empty when the name is
// not a port name or the mapping leaves it out.
QString PortDevicePath(const QString &name);

// The number n of "COMn" (1..16); 0 when the name is not a serial port name.
int ComPortNumber(const QString &name);

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

// Line settings; an empty one keeps what the port already has.
struct LineSettings {
  std::optional<int> baudRate;
  std::optional<int> dataBits;
  std::optional<Parity> parity;
  std::optional<StopBits> stopBits;
};

// Writes the bytes to an existing device (character device or pipe) as they are, without
// touching its line settings. Never creates a file and never writes into a regular one.
// False when the device cannot be opened or does not take all the bytes.
bool WriteToDevice(const QString &path, const QByteArray &bytes);

// Opens an existing serial device, applies the settings it can (a setting the device refuses
// is left as it was), writes the bytes and closes it. False only when the device cannot be
// opened; the bytes are written even when the settings could not be read or applied.
bool WriteToSerialDevice(const QString &path, const LineSettings &settings,
                         const QByteArray &bytes);

// A serial port kept open for a while (the customer display): configure, open, send, close.
// No flow control.
class SerialPort {
 public:
  SerialPort();
  ~SerialPort();
  SerialPort(const SerialPort &) = delete;
  SerialPort &operator=(const SerialPort &) = delete;

  void setDevicePath(const QString &path);
  // Each setter answers false when the value is one the port cannot take.
  bool setBaudRate(int baud);
  bool setDataBits(int bits);
  void setParity(Parity parity);
  void setStopBits(StopBits bits);

  // Opens the device for writing; false when it cannot be opened (no device, busy, no path).
  bool open();
  bool isOpen() const;
  // Sends the bytes and waits until the system has taken them; false when they did not go.
  bool send(const QByteArray &bytes);
  void close();

 private:
  std::unique_ptr<QSerialPort> port_;
};

}  // namespace plat
