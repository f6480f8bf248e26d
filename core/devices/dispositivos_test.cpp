/*
 * Drives the cash drawer and the customer display through a pseudo-terminal and compares, byte for
 * byte, what arrives at its other end. A test first writes the registry file that names the ports
 * and device settings, then makes the calls, then reads the terminal. The open display is shared
 * through the application context, so the fixture closes it after each test. Recorded message
 * boxes tell a silent failure from a reported one.
 */
#include "core/devices/dispositivos.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "support/fixtures.h"
#include "support/pty.h"

using tarsel_test::PtyPair;
using tarsel_test::ScopedEnv;
using tarsel_test::ScriptedDialogs;

namespace {

const QByteArray kConectar("\x1F\x40", 2);
// A form feed and two lines padded to exactly 20 characters, 41 bytes in all; start-up and
// shutdown send the same ones.
const QByteArray kSaludo = QByteArray("\x0C") + "DISCULPE...         " + "CAJA CERRADA        ";

// Adds only the leading byte; callers pass lines already padded to 20, so a wrong width in the
// device code shows as a mismatch.
QByteArray Pantalla(const QByteArray &linea1, const QByteArray &linea2) {
  return QByteArray("\x0C") + linea1 + linea2;
}

// A workstation whose devices are pseudo-terminals: COM1 and LPT1 lead to the same pair, so
// the test reads at the other end whatever the display or the drawer sent.
class DispositivosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(pty_.ok());
  }
  // Runs while the terminal still exists. A display left open would make AbrirDisplay return at
  // once in the next test, still tied to the old terminal.
  void TearDown() override { CerrarDisplay(); }

  void Registro(const QString &secciones) {
    const QString ruta = dir_.filePath(QStringLiteral("Tarsel.ini"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // COM2 and LPT2 get no entry, and COM4 leads to a file the fixture does not create, so a test
    // can see whether a write made one.
    const QString puertos = QStringLiteral("[Tarsel\\Puertos]\nCOM1=%1\nLPT1=%1\nCOM4=%2\n")
                                .arg(pty_.devicePath(), dir_.filePath(QStringLiteral("com4")));
    f.write((puertos + secciones).toUtf8());
    f.close();
    env_.reset();  // the old one must give the variable back before the new one takes it
    env_ = std::make_unique<ScopedEnv>("TARSEL_REGISTRO", ruta);
  }
  // A configured display; `cambios` ("Clave=valor" lines) replace the usual values.
  void Display(const QString &cambios = QString()) {
    QMap<QString, QString> valores{{"UsaDisplay", "SI"}, {"Puerto", "COM1"}, {"Baudios", "9600"},
                                   {"Bit_Dato", "8"},    {"Paridad", "0"},   {"Bit_Parada", "1"}};
    // The key ends at the first '=' and the rest is kept untouched: "Paridad= 1x" stores " 1x",
    // blank included.
    for (const QString &linea : cambios.split('\n', Qt::SkipEmptyParts))
      valores[linea.section('=', 0, 0)] = linea.section('=', 1);
    QString texto = QStringLiteral("[Tarsel\\Display]\n");
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
      texto += it.key() + '=' + it.value() + '\n';
    Registro(texto);
  }
  void Gaveta(const QString &comando, const QString &usa = QStringLiteral("SI"),
              const QString &puerto = QStringLiteral("COM1")) {
    Registro(QStringLiteral("[Tarsel\\Gaveta]\nUsaGaveta=%1\nPuerto=%2\nComandoApertura=%3\n"
                            "Baudios=9600\nParidad=0\nBit_Dato=8\nBit_Parada=1\n")
                 .arg(usa, puerto, comando));
  }

  QTemporaryDir dir_;
  PtyPair pty_;
  // Declared after dir_, so the variable is given back before the folder holding the file is
  // removed.
  std::unique_ptr<ScopedEnv> env_;
  ScriptedDialogs dialogos_;
};

TEST_F(DispositivosTest, StartUpConnectsAndGreets) {
  Display();
  AbrirDisplayConSaludo();
  ASSERT_TRUE(DisplayAbierto());
  EXPECT_EQ(pty_.readAll(), kConectar + kSaludo);
  EXPECT_TRUE(dialogos_.shown().isEmpty());
}

TEST_F(DispositivosTest, ShutdownGreetsAgainAndFreesThePort) {
  Display();
  AbrirDisplayConSaludo();
  pty_.readAll();
  CerrarDisplay();
  EXPECT_FALSE(DisplayAbierto());
  EXPECT_EQ(pty_.readAll(), kSaludo);

  // Closed: nothing more goes out, and the port can be taken again.
  MostrarTextoDisplay(QStringLiteral("X"), QStringLiteral("Y"));
  CerrarDisplay();
  EXPECT_EQ(pty_.readAll(200), QByteArray());
  AbrirDisplay();
  EXPECT_TRUE(DisplayAbierto());
  EXPECT_EQ(pty_.readAll(), kConectar);
}

TEST_F(DispositivosTest, TextScreensAreTwoLinesOfTwentyInTheWindowsCodePage) {
  Display();
  AbrirDisplay();
  pty_.readAll();
  MostrarTextoDisplay(QStringLiteral("CAJA ABIERTA"), QStringLiteral("PROXIMO CLIENTE"));
  EXPECT_EQ(pty_.readAll(), Pantalla("CAJA ABIERTA        ", "PROXIMO CLIENTE     "));
  MostrarTextoDisplay(QStringLiteral("Año nuevo: ¡feliz 2027! €"), QString());
  // The text is cut at its 20th byte, inside 2027, and an empty line still sends 20 blanks. The
  // literal is split because the f and e after \xA1 would otherwise be read as hex digits.
  EXPECT_EQ(pty_.readAll(), Pantalla("A\xF1o nuevo: \xA1" "feliz 20", "                    "));
}

// An amount up to 100000 shares the line with the total: 11 characters with the brackets plus 9.
// Above that a whole amount drops its decimals to fit, while 150000.5 has cents to show and takes
// the line alone. The limit itself prints as 100000.00, exactly 9 wide. Halves round away from
// zero (0.125 gives 0.13), and -0.001 must not print a minus sign.
TEST_F(DispositivosTest, ItemScreens) {
  Display();
  AbrirDisplay();
  pty_.readAll();
  const struct {
    const char *descripcion;
    double total, monto;
    QByteArray linea1, linea2;
  } casos[] = {
      {"Harina PAN de maíz 1kg extra", 123456.78, 50, "HARINA PAN DE MA\xCDZ 1",
       "<123456.78>    50.00"},
      {"Queso", 12.5, 3, "QUESO               ", "<12.50    >     3.00"},
      {"Nevera", 150000, 150000, "NEVERA              ", "<150000.00>   150000"},
      {"Nevera", 300000.5, 150000.5, "NEVERA              ", "           150000.50"},
      {"Cocina", 100000, 100000, "COCINA              ", "<100000.00>100000.00"},
      {"Cambio", 0.125, -0.005, "CAMBIO              ", "<0.13     >    -0.01"},
      {"Vuelto", -0.001, 0, "VUELTO              ", "<0.00     >     0.00"},
      // Numbers too wide for their field lose their last characters; the line stays at 20.
      {"Lote", 1234567.89, 50, "LOTE                ", "<1234567.8>    50.00"},
      {"Lote", 2000000, 1500000, "LOTE                ", "<2000000.0>  1500000"},
      {"Lote", 0, -100000.5, "LOTE                ", "<0.00     >-100000.5"},
      {"Lote", 0, 12345678901234567.0, "LOTE                ", "<0.00     >123456789"},
  };
  for (const auto &c : casos) {
    MostrarItemDisplay(QString::fromUtf8(c.descripcion), c.total, c.monto);
    EXPECT_EQ(pty_.readAll(), Pantalla(c.linea1, c.linea2)) << c.descripcion << " " << c.monto;
  }
}

// Parity goes by the first character after trimming, so " 1x" means odd.
TEST_F(DispositivosTest, LineSettingsFromTheRegistry) {
  Display(QStringLiteral("Baudios=19200\nParidad= 1x\nBit_Parada=2\n"));
  AbrirDisplay();
  ASSERT_TRUE(DisplayAbierto());
  termios t{};
  ASSERT_TRUE(pty_.settings(&t));
  EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
  EXPECT_NE(t.c_cflag & PARODD, tcflag_t(0));
  EXPECT_NE(t.c_cflag & CSTOPB, tcflag_t(0));
}

// The switch must be exactly "SI", so "si" counts as off. COM2 and COM4 pass as port names but
// fail to open, which stays silent, unlike a value the port refuses.
TEST_F(DispositivosTest, NoDisplayWithoutItsConfiguration) {
  const QString casos[] = {
      QString(),  // no "Display" subkey
      QStringLiteral("[Tarsel\\Display]\nUsaDisplay=si\nPuerto=COM1\nBaudios=9600\nBit_Dato=8\n"),
      QStringLiteral("[Tarsel\\Display]\nUsaDisplay=NO\nPuerto=COM1\nBaudios=9600\nBit_Dato=8\n"),
      // COM2 maps to no device; COM4 to a file that does not exist.
      QStringLiteral("[Tarsel\\Display]\nUsaDisplay=SI\nPuerto=COM2\nBaudios=9600\nBit_Dato=8\n"),
      QStringLiteral("[Tarsel\\Display]\nUsaDisplay=SI\nPuerto=COM4\nBaudios=9600\nBit_Dato=8\n"),
  };
  for (const QString &c : casos) {
    Registro(c);
    AbrirDisplayConSaludo();
    EXPECT_FALSE(DisplayAbierto()) << c.toStdString();
    MostrarItemDisplay(QStringLiteral("X"), 1, 1);
    CerrarDisplay();
  }
  EXPECT_EQ(pty_.readAll(200), QByteArray());
  EXPECT_TRUE(dialogos_.shown().isEmpty());
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("com4"))));
}

// Setup stops at the first refused value, before the port opens, hence one box per case and no
// bytes sent.
TEST_F(DispositivosTest, AValueThePortCannotTakeIsReportedOnce) {
  const char *casos[] = {"Puerto=LPT1\n", "Puerto=COM17\n", "Baudios=9601\n", "Baudios=rápido\n",
                         "Bit_Dato=9\n"};
  for (const char *c : casos) {
    ScriptedDialogs dialogos;
    Display(QString::fromUtf8(c));
    AbrirDisplayConSaludo();
    EXPECT_FALSE(DisplayAbierto()) << c;
    ASSERT_EQ(dialogos.shown().size(), 1) << c;
    EXPECT_EQ(dialogos.shown().at(0).number, 0);
    EXPECT_EQ(dialogos.shown().at(0).icon, plat::Icon::None);  // a plain box
  }
  EXPECT_EQ(pty_.readAll(200), QByteArray());
}

// The drawer gets the decimal values as bytes, then CR and LF. A double blank yields an empty
// token, and 256 and -1 do not fit a byte, so nothing is sent, not even the valid 27 before them.
// Expected bytes holding a zero need their length, 7, or the literal would end before it.
TEST_F(DispositivosTest, DrawerCommands) {
  const struct {
    const char *comando, *usa, *puerto;
    QByteArray bytes;
  } casos[] = {
      {"27 112 0 25 250", "SI", "COM1", QByteArray("\x1B\x70\x00\x19\xFA\r\n", 7)},
      {"27 112 0 25 250", "SI", "LPT1", QByteArray("\x1B\x70\x00\x19\xFA\r\n", 7)},
      {"", "SI", "COM1", "\x07\r\n"},
      {"10", "SI", "com1", "\n\r\n"},
      {"27 x", "SI", "COM1", ""},
      {"27  112", "SI", "COM1", ""},
      {"27 256", "SI", "COM1", ""},
      {"27 -1", "SI", "COM1", ""},
      {"27 112 0 25 250", "si", "COM1", ""},
      {"27 112 0 25 250", "NO", "COM1", ""},
      {"27 112 0 25 250", "SI", "COM2", ""},  // maps to no device
      {"27 112 0 25 250", "SI", "COM4", ""},  // maps to a missing file
      {"27 112 0 25 250", "SI", "LPT2", ""},
  };
  for (const auto &c : casos) {
    Gaveta(QString::fromLatin1(c.comando), QString::fromLatin1(c.usa),
           QString::fromLatin1(c.puerto));
    AbrirGaveta();
    EXPECT_EQ(pty_.readAll(c.bytes.isEmpty() ? 200 : 1000), c.bytes)
        << c.comando << " " << c.usa << " " << c.puerto;
  }
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("com4"))));
  EXPECT_TRUE(dialogos_.shown().isEmpty());
}

TEST_F(DispositivosTest, NoDrawerSubkeyDoesNothing) {
  Registro(QString());
  AbrirGaveta();
  EXPECT_EQ(pty_.readAll(200), QByteArray());
}

// Both ports lead to the same terminal, so the drawer's write must leave the display's port open:
// the next screen follows right after the BEL, which is sent because no command is configured.
TEST_F(DispositivosTest, TheDrawerLeavesAnOpenDisplayAlone) {
  Registro(QStringLiteral("[Tarsel\\Display]\nUsaDisplay=SI\nPuerto=COM1\nBaudios=9600\n"
                          "Bit_Dato=8\n[Tarsel\\Gaveta]\nUsaGaveta=SI\nPuerto=LPT1\n"));
  AbrirDisplay();
  ASSERT_TRUE(DisplayAbierto());
  pty_.readAll();
  AbrirGaveta();
  MostrarTextoDisplay(QStringLiteral("TOTAL"), QStringLiteral("12.00"));
  EXPECT_EQ(pty_.readAll(), QByteArray("\x07\r\n") +
                                Pantalla("TOTAL               ", "12.00               "));
}

}  // namespace
