/*
 * Checks port naming and raw writing from outside the library: names are resolved against a
 * temporary registry file, and bytes are sent into one end of a pseudo-terminal and read back at
 * the other. The naming tests share a fixture that writes that file and points an environment
 * variable at it. The writing tests each make their own PtyPair, compare the received bytes and
 * inspect the terminal settings left behind. Regular files and missing paths serve as the
 * counter-examples that must stay untouched.
 */
#include "platform/serial/serial.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

#include "support/fixtures.h"
#include "support/pty.h"

using tarsel_test::PtyPair;
using tarsel_test::ScopedEnv;

namespace {

// A test calls Registro before it asks for a path. Members are destroyed in reverse order, so env_
// goes while the file it names still exists and dir_ removes the directory afterwards.
class PuertosTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Writes the registry stand-in with the given text and points the program at it.
  void Registro(const QByteArray &texto) {
    const QString ruta = dir_.filePath(QStringLiteral("Tarsel.ini"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto);
    f.close();
    env_ = std::make_unique<ScopedEnv>("TARSEL_REGISTRO", ruta);
  }
  QTemporaryDir dir_;
  std::unique_ptr<ScopedEnv> env_;
};

// The registry text has a main section but no ports section, so the defaults apply: COM16 becomes
// ttyS15, one less than its number. COM01 is refused although COM1 is accepted, so a leading zero
// does not count as the same name.
TEST_F(PuertosTest, NamesMapToDefaultDevicesWithoutThePortsSubkey) {
  Registro("[Tarsel]\nDatos=/tmp\n");
  const struct {
    const char *nombre, *ruta;
  } casos[] = {
      {"COM1", "/dev/ttyS0"}, {"com16", "/dev/ttyS15"}, {" COM2 ", "/dev/ttyS1"},
      {"LPT1", "/dev/lp0"},   {"LPT3", "/dev/lp2"},     {"COM17", ""},
      {"COM0", ""},  {"LPT4", ""},             {"PRN", ""},
      {"", ""},               {"COM01", ""},            {"/dev/ttyS0", ""},
  };
  for (const auto &c : casos) {
    EXPECT_EQ(plat::PortDevicePath(c.nombre), QString::fromLatin1(c.ruta)) << c.nombre;
  }
}

TEST_F(PuertosTest, ThePortsSubkeyReplacesTheDefaults) {
  // The doubled backslash is C++ escaping; the file holds Tarsel\Puertos. The key lpt2 is lower
  // case on purpose of the check below, which finds it as LPT2.
  Registro("[Tarsel\\Puertos]\nCOM1=/dev/pts/9\nlpt2=/tmp/lp\n");
  EXPECT_EQ(plat::PortDevicePath("COM1"), "/dev/pts/9");
  EXPECT_EQ(plat::PortDevicePath("LPT2"), "/tmp/lp");
  // Left out of the subkey: no device at all, not the default.
  EXPECT_EQ(plat::PortDevicePath("COM2"), QString());
  EXPECT_EQ(plat::PortDevicePath("LPT1"), QString());
}

TEST(ComPortNumber, OnlySerialNames) {
  EXPECT_EQ(plat::ComPortNumber("COM1"), 1);
  EXPECT_EQ(plat::ComPortNumber("com16"), 16);
  EXPECT_EQ(plat::ComPortNumber("COM17"), 0);
  EXPECT_EQ(plat::ComPortNumber("LPT1"), 0);
  EXPECT_EQ(plat::ComPortNumber(""), 0);
}

TEST(WriteToDevice, SendsTheBytesUntouchedAndKeepsTheLineSettings) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  termios antes{};
  ASSERT_TRUE(pty.settings(&antes));
  ASSERT_TRUE(antes.c_oflag & ONLCR);  // a fresh terminal would turn LF into CR LF
  // The length is given because the third byte is zero; built from the bare literal, the array
  // would end after two bytes.
  const QByteArray bytes("\x1B\x70\x00\x0A\xFA\r\n", 7);
  EXPECT_TRUE(plat::WriteToDevice(pty.devicePath(), bytes));
  EXPECT_EQ(pty.readAll(), bytes);
  termios despues{};
  ASSERT_TRUE(pty.settings(&despues));
  EXPECT_EQ(despues.c_oflag, antes.c_oflag);
}

TEST(WriteToDevice, NeverCreatesOrWritesARegularFile) {
  QTemporaryDir dir;
  const QString nuevo = dir.filePath(QStringLiteral("COM1"));
  // The name COM1 is here a plain path inside the temporary directory, not a port name to be
  // mapped: both write functions take device paths.
  EXPECT_FALSE(plat::WriteToDevice(nuevo, "x"));
  EXPECT_FALSE(QFile::exists(nuevo));
  EXPECT_FALSE(plat::WriteToSerialDevice(nuevo, {}, "x"));
  EXPECT_FALSE(QFile::exists(nuevo));

  // The inner scope closes the file, which flushes "datos" to disk before the writers try the
  // path. The later read proves that neither truncated nor appended to it.
  const QString existente = dir.filePath(QStringLiteral("lp0"));
  {
    QFile f(existente);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("datos");
  }
  EXPECT_FALSE(plat::WriteToDevice(existente, "x"));
  EXPECT_FALSE(plat::WriteToSerialDevice(existente, {}, "x"));
  QFile f(existente);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "datos");
  EXPECT_FALSE(plat::WriteToDevice(QString(), "x"));
}

TEST(WriteToSerialDevice, AppliesTheSettingsItCanAndWritesTheBytes) {
  struct Caso {
    plat::LineSettings ajustes;
    speed_t velocidad;
    tcflag_t paridad;  // PARODD | CMSPAR bits
    bool dosParada;
  };
  // Mark sets both parity bits, Space only CMSPAR, and Even neither, so Even looks like None here.
  // One and a half stop bits show as CSTOPB, the same as two.
  const Caso casos[] = {
      {{9600, 8, plat::Parity::None, plat::StopBits::One}, B9600, 0, false},
      {{2400, 7, plat::Parity::Even, plat::StopBits::Two}, B2400, 0, true},
      {{19200, 5, plat::Parity::Odd, plat::StopBits::OneAndHalf}, B19200, PARODD, true},
      {{1200, 6, plat::Parity::Mark, plat::StopBits::One}, B1200, PARODD | CMSPAR, false},
      {{4800, 8, plat::Parity::Space, plat::StopBits::One}, B4800, CMSPAR, false},
  };
  for (const Caso &c : casos) {
    // A new terminal for each case keeps one case's settings from satisfying the next.
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    EXPECT_TRUE(plat::WriteToSerialDevice(pty.devicePath(), c.ajustes, QByteArray("\x1Bp\x00", 3)));
    EXPECT_EQ(pty.readAll(), QByteArray("\x1Bp\x00", 3));
    // A pseudo-terminal always keeps eight data bits and no parity enable, so only the
    // speed, the stop bits and the kind of parity can be seen from the other end.
    termios t{};
    ASSERT_TRUE(pty.settings(&t));
    EXPECT_EQ(cfgetospeed(&t), c.velocidad);
    EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), c.paridad);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.dosParada);
  }
}

TEST(WriteToSerialDevice, ASettingTheSystemLacksKeepsThePortsOwn) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  // This first write leaves 4800 baud and two stop bits on the terminal, values the second write
  // must find again after the device was closed in between.
  ASSERT_TRUE(plat::WriteToSerialDevice(pty.devicePath(), {4800, {}, {}, plat::StopBits::Two}, "a"));
  // 14400 has no line speed here; nothing else given changes.
  ASSERT_TRUE(plat::WriteToSerialDevice(pty.devicePath(), {14400, {}, {}, {}}, "b"));
  EXPECT_EQ(pty.readAll(), "ab");
  termios t{};
  ASSERT_TRUE(pty.settings(&t));
  EXPECT_EQ(cfgetospeed(&t), speed_t(B4800));
  EXPECT_NE(t.c_cflag & CSTOPB, tcflag_t(0));
}

TEST(SerialPort, SendsOverAnOpenPortOnly) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  plat::SerialPort port;
  EXPECT_FALSE(port.open());  // no device set
  EXPECT_FALSE(port.send("x"));
  port.setDevicePath(pty.devicePath());
  ASSERT_TRUE(port.setBaudRate(9600));
  ASSERT_TRUE(port.setDataBits(8));
  // Refused values come after good ones, so the open and the send below also show that a refusal
  // leaves the port usable.
  EXPECT_FALSE(port.setDataBits(9));
  EXPECT_FALSE(port.setBaudRate(0));
  ASSERT_TRUE(port.open());
  EXPECT_TRUE(port.send(QByteArray("\x1F\x40\x0A", 3)));
  EXPECT_EQ(pty.readAll(), QByteArray("\x1F\x40\x0A", 3));
  port.close();
  EXPECT_FALSE(port.isOpen());
  EXPECT_FALSE(port.send("x"));
}

// More than the device takes at once (a pseudo-terminal holds some kilobytes until they are
// read): every byte arrives, once and in order, and the send waits for the last of them.
TEST(SerialPort, ASendLongerThanTheDeviceTakesAtOnceArrivesWhole) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  plat::SerialPort port;
  port.setDevicePath(pty.devicePath());
  ASSERT_TRUE(port.open());
  QByteArray datos;
  // The pattern repeats every 251 bytes, a prime, so a lost or doubled block of, say, 4096 bytes
  // shifts it and shows in the comparison.
  for (int i = 0; i < 300000; ++i) datos.append(char(i * 7 % 251));
  QByteArray llegado;
  // The reader must run during the send, which would otherwise wait on a full terminal. The join
  // comes before llegado is examined, since the thread writes it.
  std::thread lector([&] { llegado = pty.read(datos.size()); });
  const bool enviado = port.send(datos);
  lector.join();
  EXPECT_TRUE(enviado);
  ASSERT_EQ(llegado.size(), datos.size());
  EXPECT_TRUE(llegado == datos);
  // The port goes on sending after it.
  EXPECT_TRUE(port.send(QByteArray("\x0C" "FIN", 4)));
  // The literal is split because a hex escape takes every hex digit that follows: written
  // together, the F of FIN would join 0C.
  EXPECT_EQ(pty.read(4), QByteArray("\x0C" "FIN", 4));
}

TEST(SerialPort, ANonDeviceDoesNotOpen) {
  QTemporaryDir dir;
  plat::SerialPort port;
  port.setDevicePath(dir.filePath(QStringLiteral("ttyS0")));
  EXPECT_FALSE(port.open());
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ttyS0"))));
}

}  // namespace
