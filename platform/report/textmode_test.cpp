#include "platform/report/textmode.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstring>

#include "platform/codepage.h"
#include "platform/report/rawprint.h"
#include "support/cabezal_matricial.h"
#include "support/fixtures.h"

namespace {

using rpt::TextAlign;
using rpt::TQRDOSModeExportFilter;
using Result = TQRDOSModeExportFilter::Result;
// The test settings list their emulations where the program's "control.ini" does.
const QString kLista = QStringLiteral("Emulaciones DOS");

// An IBM-style printer whose sequences are chosen apart from each other so that every byte of an
// expected line says where it comes from: ESC P 10 cpi, ESC : 12 cpi (each ends compressed and
// expanded print), SI compressed (17 or 20 cpi), DC2 its end, ESC W 1/0 expanded (5 or 6 cpi),
// ESC E / ESC F bold, ESC - 1/0 underline, ESC @ reset.
const char *const kIbm =
    "ProcesoImpresión=IBM\n"
    "Letra10cpi=27 80\n"
    "Letra12cpi=27 58\n"
    "ActivaComprimida=15\n"
    "DesactivaComprimida=18\n"
    "ActivaExpandida=27 87 1\n"
    "DesactivaExpandida=27 87 0\n"
    "ActivaNegrita=27 69\n"
    "DesactivaNegrita=27 70\n"
    "ActivaSubrayado=27 45 1\n"
    "DesactivaSubrayado=27 45 0\n"
    "ActivaItalica=\n"
    "DesactivaItalica=\n"
    "InicializarImpresion=27 64\n"
    "FinalizarImpresion=12\n"
    "LargoPágina=27 67\n";

QString Control() {
  return QString::fromUtf8(
             "[Emulaciones DOS]\n"
             "1=IBM Proprinter\n"
             "2=Epson LX\n"
             "3=IBM Manual\n"
             "4=IBM Corta\n"
             "5=IBM Letras\n"
             "6=Rota\n"
             "7=Sin tipo\n"
             "\n[IBM Proprinter]\n") +
         QString::fromUtf8(kIbm) + QString::fromUtf8("SaltoPágina=12\n\n[IBM Manual]\n") + QString::fromUtf8(kIbm) +
         QString::fromUtf8("SaltoPágina=manual\n\n[IBM Corta]\n") + QString::fromUtf8(kIbm) +
         QString::fromUtf8("SaltoPágina=12\nTamañoLetras=10, 15\n\n[IBM Letras]\n") + QString::fromUtf8(kIbm) +
         QString::fromUtf8(
             "SaltoPágina=12\nTamañoLetras=10,15,x\n\n"
             "[Epson LX]\n"
             "ProcesoImpresión=EPSON\n"
             "TipoLetras=3=8,10,12\n"
             "TamañoLetras=17.14,12,10\n"
             "TipoLetra1=27 33 4\n"
             "TipoLetra2=27 33 1\n"
             "TipoLetra3=27 33 0\n"
             "ActivaNegrita=8\n"
             "ActivaSubrayado=128\n"
             "ActivaItalica=64\n"
             "InicializarImpresion=27 64\n"
             "SaltoPágina=12\n"
             "LargoPágina=\n"
             "\n[Rota]\nProcesoImpresión=IBM\nLetra12cpi=27 x\n"
             "\n[Sin tipo]\nProcesoImpresión=HP\n");
}

QFont Font(int points, bool bold = false) {
  QFont f(QStringLiteral("Arial"));
  f.setPointSize(points);
  f.setBold(bold);
  return f;
}

QByteArray Golden(const char *name) {
  QFile f(QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("testdata/") + QLatin1String(name)));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

// Shows both byte strings in hexadecimal when they differ.
std::string Hex(const QByteArray &b) { return b.toHex(' ').toStdString(); }

// ---- The printer's head -----------------------------------------------------------------------
using tarsel_test::Glyph;

// What the printer of those sequences puts on paper from one line.
QList<Glyph> Head(const QByteArray &line) {
  static const rpt::DosEmulation e = tarsel_test::Emulacion(Control(), QStringLiteral("IBM Proprinter"));
  return tarsel_test::HeadIbm(line, e);
}

int Cpi(int points) {
  switch (rpt::IbmPitch(points)) {
    case 1: return 10;
    case 2: return 12;
    case 3: return 17;
    case 4: return 20;
    case 5: return 5;
    default: return 6;
  }
}


class TextMode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    salida_ = dir_.filePath(QStringLiteral("matriz.prn"));
  }
  // The dot-matrix printer, raw on `ruta` (its file in the test's folder unless told otherwise).
  rpt::PrinterInfo Matriz(const QString &ruta = QString()) const {
    return {QStringLiteral("Matriz"), rpt::PrinterInfo::Kind::Raw, ruta.isEmpty() ? salida_ : ruta};
  }
  // On `impresora`; one with no name stands for Matriz().
  std::unique_ptr<TQRDOSModeExportFilter> Filtro(const QString &emulacion, const QString &control = Control(),
                                                 const rpt::PrinterInfo &impresora = {}) {
    return std::make_unique<TQRDOSModeExportFilter>(emulacion, plat::IniDocument::FromText(control), kLista,
                                                    impresora.name.isEmpty() ? Matriz() : impresora,
                                                    QStringLiteral("Factura 12"));
  }
  QByteArray Escrito() {
    QFile f(salida_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QTemporaryDir dir_;
  QString salida_;
};

TEST_F(TextMode, IbmLetterPageWithBandFrame) {
  auto f = Filtro(QStringLiteral("IBM Proprinter"));
  ASSERT_TRUE(f->Iniciar(2159, 2794, Font(10)));
  EXPECT_EQ(f->LinesPerPage(), 66);
  f->NuevaPagina();
  f->EscribirTexto(Font(10), QStringLiteral("FACTURA"), TextAlign::Left, 0, 600, 0);
  f->EscribirTexto(Font(10), QStringLiteral("Cliente"), TextAlign::Left, 254, 900, 127);
  f->EscribirTexto(Font(10, true), QStringLiteral("TOTAL"), TextAlign::Left, 0, 500, 212);
  f->DibujarMarco(QRectF(0, 96, 192, 48), true, true);
  EXPECT_TRUE(f->FinPagina());
  EXPECT_TRUE(f->Terminar());
  EXPECT_EQ(Hex(Escrito()), Hex(Golden("ibm_carta.bin")));
}

TEST_F(TextMode, IbmA4ManualFeedCodePageAndCompressed) {
  auto f = Filtro(QStringLiteral("IBM Manual"));
  ASSERT_TRUE(f->Iniciar(2100, 2970, Font(10)));
  f->NuevaPagina();
  f->EscribirTexto(Font(10), QStringLiteral("Ñáéíóú¿"), TextAlign::Left, 0, 600, 42);
  f->EscribirTexto(Font(8), QStringLiteral("Nota"), TextAlign::Left, 254, 600, 85);
  EXPECT_TRUE(f->FinPagina());
  EXPECT_TRUE(f->Terminar());
  EXPECT_EQ(Hex(Escrito()), Hex(Golden("ibm_a4_manual.bin")));
}

TEST_F(TextMode, IbmShortPageShortWidthListAndRightAlignment) {
  auto f = Filtro(QStringLiteral("IBM Corta"));
  ASSERT_TRUE(f->Iniciar(2100, 1000, Font(10)));
  f->NuevaPagina();
  f->EscribirTexto(Font(10), QStringLiteral("Uno"), TextAlign::Left, 254, 600, 42);
  f->EscribirTexto(Font(8), QStringLiteral("dos"), TextAlign::Left, 508, 900, 127);
  f->EscribirTexto(Font(10), QStringLiteral("Fin"), TextAlign::Left, 0, 300, 974);
  EXPECT_TRUE(f->FinPagina());
  f->NuevaPagina();
  f->EscribirTexto(Font(10), QStringLiteral("123,45"), TextAlign::Right, 100, 508, 42);
  EXPECT_TRUE(f->FinPagina());
  EXPECT_TRUE(f->Terminar());
  EXPECT_EQ(Hex(Escrito()), Hex(Golden("ibm_corta.bin")));
}

// The page ends with the page feed alone: the reset went once, at the job's start.
TEST_F(TextMode, EpsonFontsBoldCentredAndNoPageLength) {
  auto f = Filtro(QStringLiteral("Epson LX"));
  ASSERT_TRUE(f->Iniciar(2159, 2794, Font(10)));
  f->NuevaPagina();
  f->EscribirTexto(Font(12), QStringLiteral("REMITO"), TextAlign::Left, 0, 600, 0);
  f->EscribirTexto(Font(10, true), QStringLiteral("Total"), TextAlign::Left, 254, 600, 85);
  f->EscribirTexto(Font(10), QStringLiteral("Gracias"), TextAlign::Center, 0, 508, 169);
  f->EscribirTexto(Font(8), QStringLiteral("nota"), TextAlign::Left, 0, 300, 254);
  EXPECT_TRUE(f->FinPagina());
  EXPECT_TRUE(f->Terminar());
  EXPECT_EQ(Hex(Escrito()), Hex(Golden("epson_carta.bin")));
}

TEST_F(TextMode, WidthListWithALetterKeepsTheUsualWidths) {
  auto f = Filtro(QStringLiteral("IBM Letras"));
  ASSERT_TRUE(f->Iniciar(2159, 2794, Font(10)));
  f->NuevaPagina();
  f->EscribirTexto(Font(10), QStringLiteral("x"), TextAlign::Left, 254, 600, 42);
  EXPECT_EQ(f->Line(1), QByteArray("\x1b:") + QByteArray(12, ' ') + "x");
}

// Three texts on one line, the middle one compressed: the third is placed by a walk that
// meets the pitch changes the second left behind.
TEST_F(TextMode, IbmThreeTextsOnALineWithMixedPitches) {
  auto f = Filtro(QStringLiteral("IBM Proprinter"));
  ASSERT_TRUE(f->Iniciar(2159, 2794, Font(10)));
  f->NuevaPagina();
  const int y = 169;  // line 4
  f->EscribirTexto(Font(10), QStringLiteral("AAAAAA"), TextAlign::Left, 0, 600, y);
  // 8 pt (compressed 10 cpi, 17 cpi) in the middle of 12-cpi text: 10 cpi and compressed on,
  // the text, compressed off and 12 cpi again for the rest. Compressed on alone after 12 cpi
  // would print it at 20 cpi.
  f->EscribirTexto(Font(8), QStringLiteral("x"), TextAlign::Left, 63, 600, y);
  EXPECT_EQ(f->Line(4), QByteArray("\x1b:AAA\x1bP\x0fx\x12\x1b:AA"));
  // Behind them, at 1 inch: 0.25 + 1/17 + 2/12 inches are covered, the rest in 12-cpi blanks.
  f->EscribirTexto(Font(10), QStringLiteral("Z"), TextAlign::Left, 254, 600, y);
  EXPECT_EQ(f->Line(4), QByteArray("\x1b:AAA\x1bP\x0fx\x12\x1b:AA") + QByteArray(6, ' ') + "Z");
}

// A line where a compressed text was followed by a 12-point text: the deactivation standing
// before the second is dropped by the next walk, which must then read the pitch sequence that
// follows it whole.
TEST_F(TextMode, IbmRemovedSequenceDoesNotSkipTheNextByte) {
  auto f = Filtro(QStringLiteral("IBM Proprinter"));
  ASSERT_TRUE(f->Iniciar(2159, 2794, Font(10)));
  f->NuevaPagina();
  const int y = 42;  // line 1
  f->EscribirTexto(Font(8), QStringLiteral("ccc"), TextAlign::Left, 0, 600, y);
  f->EscribirTexto(Font(12), QStringLiteral("TT"), TextAlign::Left, 127, 600, y);
  // Compressed on 10 cpi: 3/17 in; TT starts where a line of its 10 cpi puts it, 0.5 in, as near
  // as blanks of the printer's plain pitches reach without passing it: 4 at 17 cpi, compressed off
  // and one at 12 cpi, 7/17 + 1/12 = 0.495 in (3/17 + 0.3, or 5/17 + 0.2, fall shorter), then
  // 10 cpi for TT.
  const QByteArray antes = QByteArray("\x1bP\x0f" "ccc    \x12\x1b: \x1bPTT");
  EXPECT_EQ(f->Line(1), antes);
  f->EscribirTexto(Font(12), QStringLiteral("W"), TextAlign::Left, 508, 600, y);
  // The next walk counts TT at 1/10 inch: 7/17 + 1/12 + 0.2 inches, then 2 inches reached after
  // 13 blanks.
  EXPECT_EQ(f->Line(1), antes + QByteArray(13, ' ') + "W");
}

TEST_F(TextMode, FrameLinesMoveToAFreeNeighbourAndStayOnThePage) {
  auto f = Filtro(QStringLiteral("IBM Proprinter"));
  ASSERT_TRUE(f->Iniciar(2159, 1000, Font(10)));  // 24 lines
  f->NuevaPagina();
  f->EscribirTexto(Font(10), QStringLiteral("a"), TextAlign::Left, 0, 100, 254);  // line 6
  // Top at line 6 (taken): drawn on line 5. Bottom at line 23, the last: drawn there.
  f->DibujarMarco(QRectF(0, 96, 24, 96 * 23 / 6.0 - 96), true, true);
  const QByteArray rayas = QByteArray("\x1b:") + QByteArray(4, '-');
  EXPECT_EQ(f->Line(5), rayas);
  EXPECT_EQ(f->Line(23), rayas);
  // A band ending on line 22 when line 22 is taken: its bottom goes to line 23 if free.
  f->NuevaPagina();
  f->EscribirTexto(Font(10), QStringLiteral("b"), TextAlign::Left, 0, 100, 931);  // line 22
  f->DibujarMarco(QRectF(0, 96 * 20 / 6.0, 24, 96 * 2 / 6.0), false, true);
  EXPECT_EQ(f->Line(23), rayas);
  // Below the page: on its last line.
  f->NuevaPagina();
  f->DibujarMarco(QRectF(0, 0, 24, 96 * 10), false, true);
  EXPECT_EQ(f->Line(23), rayas);
}

// A heading's rule and the rows around it: a side whose line and neighbour both hold text is
// left out rather than printed over a row; a line that holds only a rule may take another.
TEST_F(TextMode, ARuleNeverTakesATextRowsLine) {
  auto f = Filtro(QStringLiteral("IBM Proprinter"));
  ASSERT_TRUE(f->Iniciar(2159, 1000, Font(10)));  // 24 lines
  f->NuevaPagina();
  // Heading on line 4, rows on lines 5, 6 and 7: the heading band's bottom side (line 5) finds
  // no free line next to it.
  f->EscribirTexto(Font(10), QStringLiteral("Cantidad"), TextAlign::Left, 0, 500, qRound(4 * 254 / 6.0));
  const char *filas[] = {"1", "2", "3"};
  for (int k = 0; k < 3; ++k) {
    f->EscribirTexto(Font(10), QString::fromLatin1(filas[k]), TextAlign::Left, 0, 100, qRound((5 + k) * 254 / 6.0));
    f->EscribirTexto(Font(10), QStringLiteral("9.60"), TextAlign::Right, 1000, 2000, qRound((5 + k) * 254 / 6.0));
  }
  f->DibujarMarco(QRectF(0, 96 * 4 / 6.0, 700, 96 / 6.0), false, true);   // bottom on line 5
  f->DibujarMarco(QRectF(0, 96 * 6 / 6.0, 700, 96 / 6.0), true, false);    // top on line 6
  f->DibujarMarco(QRectF(0, 96 * 4 / 6.0, 700, 96 / 6.0), true, false);  // top on line 4: 3 is free
  for (int i = 4; i <= 7; ++i) {
    const QList<Glyph> g = Head(f->Line(i));
    QByteArray visto;
    for (const Glyph &c : g) visto += c.c;
    EXPECT_FALSE(visto.contains('-')) << i << ": " << visto.toStdString();
  }
  QByteArray linea3;
  for (const Glyph &c : Head(f->Line(3))) linea3 += c.c;
  EXPECT_TRUE(linea3.startsWith("-----")) << linea3.toStdString();
  QByteArray linea5;
  for (const Glyph &c : Head(f->Line(5))) linea5 += c.c;
  EXPECT_TRUE(linea5.startsWith("1 ")) << linea5.toStdString();
  EXPECT_TRUE(linea5.endsWith("9.60")) << linea5.toStdString();
}

TEST_F(TextMode, EpsonSequencesAreReadAsTheirFonts) {
  auto f = Filtro(QStringLiteral("Epson LX"));
  ASSERT_TRUE(f->Iniciar(2159, 2794, Font(10)));
  f->NuevaPagina();
  // Pica at the edge, then a second pica text one inch in: the walk must count pica widths
  // (10 columns to the inch), not condensed ones.
  f->EscribirTexto(Font(12), QStringLiteral("AB"), TextAlign::Left, 0, 600, 42);
  f->EscribirTexto(Font(12), QStringLiteral("C"), TextAlign::Left, 254, 600, 42);
  EXPECT_EQ(f->Line(1), QByteArray("\x1b!\x00" "AB", 5) + QByteArray(8, ' ') + "C");
  // Bold elite, then plain elite behind it: the bold text still reads as elite.
  f->EscribirTexto(Font(10, true), QStringLiteral("N"), TextAlign::Left, 0, 600, 85);
  f->EscribirTexto(Font(10), QStringLiteral("m"), TextAlign::Left, 254, 600, 85);
  EXPECT_EQ(f->Line(2), QByteArray("\x1b!\x01\x1b!\x09N\x1b!\x01") + QByteArray(11, ' ') + "m");
}

TEST_F(TextMode, EmulationsReadInFileOrder) {
  EXPECT_EQ(rpt::DosEmulationNames(plat::IniDocument::FromText(Control()), kLista),
            (QStringList{"IBM Proprinter", "Epson LX", "IBM Manual", "IBM Corta", "IBM Letras", "Rota", "Sin tipo"}));
  rpt::DosEmulation e;
  ASSERT_EQ(rpt::ReadDosEmulation(plat::IniDocument::FromText(Control()), kLista, QStringLiteral("Epson LX"), e),
            rpt::DosEmulationStatus::Ok);
  ASSERT_EQ(e.fonts.size(), 3);
  EXPECT_EQ(e.fonts[0].sequence, QByteArray("\x1b!\x04"));
  EXPECT_DOUBLE_EQ(e.fonts[0].width, 1 / 17.14);
  // No fonts declared: one font of 72 points, ESC ! 0, 17 characters to the inch.
  const auto sin = plat::IniDocument::FromText(QString::fromUtf8(
      "[Emulaciones DOS]\n1=E\n[E]\nProcesoImpresión=2\nTipoLetras=0=\nTipoLetra1=27 33 9\n"));
  ASSERT_EQ(rpt::ReadDosEmulation(sin, kLista, QStringLiteral("E"), e), rpt::DosEmulationStatus::Ok);
  ASSERT_EQ(e.fonts.size(), 1);
  EXPECT_EQ(e.fonts[0].sequence, QByteArray("\x1b!\x00", 3));
  EXPECT_EQ(e.fonts[0].size, 72);
}

TEST(TextModePitch, BySize) {
  const int esperado[17] = {5, 4, 4, 4, 4, 4, 4, 4, 3, 3, 2, 2, 1, 1, 6, 6, 5};
  for (int p = 0; p <= 16; ++p) EXPECT_EQ(rpt::IbmPitch(p), esperado[p]) << p;
  const QList<rpt::DosEmulation::Font> fuentes{{8, 0.1, {}}, {10, 0.1, {}}, {12, 0.1, {}}};
  const struct {
    double puntos;
    int fuente;
  } casos[] = {{6, 0}, {8, 0}, {9, 0}, {10, 1}, {11, 1}, {12, 2}, {30, 2}};
  for (const auto &c : casos) EXPECT_EQ(rpt::EpsonFont(fuentes, c.puntos), c.fuente) << c.puntos;
}

// What stops a print before a byte is written: nothing reaches the printer's file.
TEST_F(TextMode, NothingWrittenWhenThePrintCannotStart) {
  const struct {
    QString emulacion;
    QString control;
    rpt::PrinterInfo impresora;
    Result resultado;
    QString mensaje;
  } casos[] = {
      {QStringLiteral("IBM Proprinter"), QStringLiteral("[Otra]\n"), {}, Result::NoEmulations, {}},
      {QStringLiteral("Desconocida"), Control(), {}, Result::UnknownEmulation, {}},
      {QStringLiteral("ibm proprinter"), Control(), {}, Result::UnknownEmulation, {}},
      {QStringLiteral("Sin tipo"), Control(), {}, Result::UnknownEmulation, {}},
      {QStringLiteral("Rota"), Control(), {}, Result::BadSequence, {}},
      {QStringLiteral("IBM Proprinter"), Control(), {QStringLiteral("Laser"), rpt::PrinterInfo::Kind::Pdf, dir_.filePath("x.pdf")},
       Result::PrinterFailed,
       QStringLiteral("No Es posible utilizar la impresora Laser. Puede ser que no este disponible")},
  };
  for (const auto &c : casos) {
    auto f = Filtro(c.emulacion, c.control, c.impresora);
    EXPECT_FALSE(f->Iniciar(2159, 2794, Font(10))) << c.emulacion.toStdString();
    EXPECT_EQ(f->Outcome(), c.resultado) << c.emulacion.toStdString();
    EXPECT_EQ(f->Message(), c.mensaje);
    f->NuevaPagina();
    f->EscribirTexto(Font(10), QStringLiteral("x"), TextAlign::Left, 0, 100, 0);
    f->FinPagina();
    f->Terminar();
    EXPECT_FALSE(QFile::exists(salida_)) << c.emulacion.toStdString();
  }
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList());
}

TEST_F(TextMode, EmptyNameTakesTheFirstEmulation) {
  auto f = Filtro(QString());
  ASSERT_TRUE(f->Iniciar(2159, 2794, Font(10)));
  EXPECT_EQ(f->Emulation().kind, rpt::DosEmulation::Kind::Ibm);
  f->Terminar();
}

TEST_F(TextMode, PrinterThatCannotBeOpened) {
  auto f = Filtro(QStringLiteral("IBM Proprinter"), Control(), Matriz(dir_.filePath(QStringLiteral("no/existe.prn"))));
  EXPECT_FALSE(f->Iniciar(2159, 2794, Font(10)));
  EXPECT_EQ(f->Outcome(), Result::PrinterFailed);
  EXPECT_EQ(f->Message(),
            QStringLiteral("No Es posible utilizar la impresora Matriz. Puede ser que no este disponible"));
}

// A device that refuses the bytes: the job stops at the first failed write with the printer's
// name in the message.
TEST_F(TextMode, FailedWriteOnADeviceEndsTheJob) {
  auto f = Filtro(QStringLiteral("IBM Proprinter"), Control(), Matriz(QStringLiteral("/dev/full")));
  ASSERT_TRUE(f->Iniciar(2159, 2794, Font(10)));
  f->NuevaPagina();
  f->EscribirTexto(Font(10), QStringLiteral("x"), TextAlign::Left, 0, 100, 0);
  EXPECT_FALSE(f->FinPagina());
  EXPECT_EQ(f->Outcome(), Result::PrinterFailed);
  EXPECT_EQ(f->Message(), QStringLiteral(" Ha ocurrido un error al intentar imprimir en Matriz.Error No. %1").arg(ENOSPC));
  f->NuevaPagina();
  EXPECT_FALSE(f->FinPagina());
  EXPECT_FALSE(f->Terminar());
}

// A file that cannot grow past its first bytes: the half-written job is withdrawn and the
// printer's file keeps what it held.
TEST_F(TextMode, FailedWriteToAFileLeavesNoHalfJob) {
  {
    QFile previo(salida_);
    ASSERT_TRUE(previo.open(QIODevice::WriteOnly));
    previo.write("trabajo anterior");
  }
  struct rlimit antes;
  getrlimit(RLIMIT_FSIZE, &antes);
  const auto senal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limite = antes;
  limite.rlim_cur = 40;
  setrlimit(RLIMIT_FSIZE, &limite);
  auto f = Filtro(QStringLiteral("IBM Proprinter"));
  const bool iniciado = f->Iniciar(2159, 2794, Font(10));
  bool pagina = true;
  if (iniciado) {
    f->NuevaPagina();
    for (int i = 0; i < 10; ++i) f->EscribirTexto(Font(10), QStringLiteral("FACTURA"), TextAlign::Left, 0, 100, i * 43);
    pagina = f->FinPagina();
  }
  setrlimit(RLIMIT_FSIZE, &antes);
  std::signal(SIGXFSZ, senal);
  ASSERT_TRUE(iniciado);
  EXPECT_FALSE(pagina);
  EXPECT_EQ(f->Outcome(), Result::PrinterFailed);
  EXPECT_EQ(f->Message(), QStringLiteral(" Ha ocurrido un error al intentar imprimir en Matriz.Error No. %1").arg(EFBIG));
  EXPECT_EQ(Escrito(), QByteArray("trabajo anterior"));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("matriz.prn")});
}

// A system printer's job goes to CUPS: a queue it does not know cannot be used.
TEST(TPrintRaw, UnknownCupsQueue) {
  const rpt::PrinterInfo cola{QStringLiteral("Tarsel-cola-inexistente"), rpt::PrinterInfo::Kind::System,
                              QStringLiteral("Tarsel-cola-inexistente")};
  rpt::TPrintRaw job(cola, QStringLiteral("Factura"));
  EXPECT_FALSE(job.Abierto());
  EXPECT_EQ(job.Mensajes(), QStringList{QStringLiteral(
                                "No Es posible utilizar la impresora Tarsel-cola-inexistente. Puede ser que no este disponible")});
  EXPECT_FALSE(job.Escribir("x"));
  EXPECT_FALSE(job.Terminar());
  EXPECT_FALSE(rpt::PrinterTakesRawData(cola));
}

TEST_F(TextMode, RawPrintersAreTheDeclaredRawOnes) {
  EXPECT_TRUE(rpt::PrinterTakesRawData(Matriz()));
  EXPECT_FALSE(rpt::PrinterTakesRawData({QStringLiteral("Laser"), rpt::PrinterInfo::Kind::Pdf, dir_.filePath("x.pdf")}));
  EXPECT_FALSE(rpt::PrinterTakesRawData({}));
}

TEST(DecodeSequence, ByteValuesSeparatedByBlanks) {
  QByteArray b;
  EXPECT_TRUE(rpt::DecodeSequence(QStringLiteral("27 33 0"), b));
  EXPECT_EQ(b, QByteArray("\x1b!\x00", 3));
  EXPECT_TRUE(rpt::DecodeSequence(QString(), b));
  EXPECT_TRUE(b.isEmpty());
  EXPECT_FALSE(rpt::DecodeSequence(QStringLiteral("27 x"), b));
  EXPECT_FALSE(rpt::DecodeSequence(QStringLiteral("256"), b));
}

}  // namespace

namespace {

// An invoice header as the binder sends it: the 14-point bold number first, its box holding it,
// then its title, whose box is narrower than the title at that pitch and ends before the number.
// The number must reach the printer whole, with or without an expanded print sequence.
TEST_F(TextMode, ATextWhoseBoxHoldsItPrintsWholeBesideAWiderNeighbour) {
  const QString sinExpandida = Control().replace(QStringLiteral("6=Rota\n"), QStringLiteral("6=Rota\n8=Sin expandida\n")) +
                               QString::fromUtf8("\n[Sin expandida]\nProcesoImpresión=IBM\nLetra12cpi=27 58\n"
                                                 "ActivaNegrita=27 69\nDesactivaNegrita=27 70\n");
  struct Caso {
    const char *emulacion;
    const char *titulo;  // what is left of the title
  } casos[] = {
      // Expanded (1/6 inch): the title finds 8 columns before the number; it is cut there.
      {"IBM Proprinter", "Factura"},
      // No expanded sequence: the printer stays at 12 cpi and both fit.
      {"Sin expandida", "FacturaNo."},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.emulacion);
    auto f = Filtro(QString::fromLatin1(c.emulacion), sinExpandida);
    ASSERT_TRUE(f->Iniciar(2159, 2794, Font(10)));
    f->NuevaPagina();
    f->EscribirTexto(Font(14, true), QStringLiteral("0000000003"), TextAlign::Left, 1514, 1998, 183);
    f->EscribirTexto(Font(14, true), QStringLiteral("Factura No."), TextAlign::Left, 1122, 1403, 183);
    const QByteArray linea = f->Line(4);
    QByteArray papel;
    bool negrita = true;
    for (const Glyph &g : Head(linea))
      if (g.c != ' ') {
        papel += g.c;
        negrita = negrita && g.bold;
      }
    EXPECT_EQ(papel, QByteArray(c.titulo) + "0000000003") << Hex(linea);
    EXPECT_TRUE(negrita) << Hex(linea);
  }
}

// Expanded print without its sequence comes out at 12 cpi: a right-aligned 14-point text ending
// at one inch starts 2/12 inch before it.
TEST_F(TextMode, ExpandedWithoutSequenceIsMeasuredAtItsBasePitch) {
  const QString control = QString::fromUtf8("[Emulaciones DOS]\n1=Simple\n[Simple]\nProcesoImpresión=IBM\n"
                                            "Letra10cpi=27 80\nLetra12cpi=27 58\n");
  auto f = Filtro(QStringLiteral("Simple"), control);
  ASSERT_TRUE(f->Iniciar(2159, 2794, Font(10)));
  f->NuevaPagina();
  f->EscribirTexto(Font(14), QStringLiteral("AB"), TextAlign::Right, 0, 254, 42);
  EXPECT_EQ(Hex(f->Line(1)), Hex(QByteArray("\x1b:") + QByteArray(10, ' ') + "AB"));
  // 16 points (expanded on 10 cpi) likewise at 10 cpi.
  f->EscribirTexto(Font(16), QStringLiteral("C"), TextAlign::Right, 0, 254, 85);
  EXPECT_EQ(Hex(f->Line(2)), Hex(QByteArray("\x1bP") + QByteArray(9, ' ') + "C"));
}

// A declared printer's file takes each job after the ones before it, as the printer prints them.
TEST_F(TextMode, JobsFollowEachOtherInTheFile) {
  for (const char *texto : {"UNO", "DOS"}) {
    auto f = Filtro(QStringLiteral("IBM Manual"));
    ASSERT_TRUE(f->Iniciar(2159, 1000, Font(10)));
    f->NuevaPagina();
    f->EscribirTexto(Font(10), QString::fromLatin1(texto), TextAlign::Left, 0, 100, 0);
    EXPECT_TRUE(f->FinPagina());
    EXPECT_TRUE(f->Terminar());
  }
  QByteArray pagina("\x1b:UNO\r\n");
  for (int i = 1; i < 24; ++i) pagina += "\r\n";
  const QByteArray inicio("\x1b@\x1b" "C\x18");
  QByteArray segunda = pagina;
  segunda.replace("UNO", "DOS");
  EXPECT_EQ(Hex(Escrito()), Hex(inicio + pagina + inicio + segunda));
}

}  // namespace

#include "platform/report/render.h"
#include "platform/report/report.h"

namespace {

// A layout rendered by the engine and sent through the text sink: its labels reach the printer
// at the lines and columns their positions give.
TEST_F(TextMode, RenderedLayoutThroughTheSink) {
  rpt::Report r;
  r.title = QStringLiteral("Factura 15");
  r.page.paper = rpt::PaperSize::Letter;
  r.page.leftMargin = r.page.topMargin = r.page.rightMargin = r.page.bottomMargin = 0;
  auto *banda = r.addBand(rpt::BandType::Title, QStringLiteral("Titulo"), 96);
  auto *a = banda->add<rpt::Label>(QStringLiteral("Empresa"));
  a->caption = QStringLiteral("FACTURA");
  auto *b = banda->add<rpt::Label>(QStringLiteral("Numero"));
  b->caption = QStringLiteral("Nro 15");
  b->left = 96;  // one inch
  b->top = 48;   // half an inch: line 3
  const rpt::RenderedReport pages = rpt::Render(r);
  rpt::TextModeSink sink(QStringLiteral("IBM Proprinter"), plat::IniDocument::FromText(Control()), kLista,
                         Matriz());
  ASSERT_TRUE(rpt::SendPages(pages, sink, {}));
  const QByteArray esperado = QByteArray("\x1b@\x1b" "CB" "\x1b:FACTURA\r\n\r\n\r\n\x1b:") + QByteArray(12, ' ') +
                              "Nro 15\r\n\x0c";
  EXPECT_EQ(Hex(Escrito()), Hex(esperado));
}

}  // namespace

namespace {

struct Puesto {
  const char *texto;
  int puntos;
  bool negrita;
  double pulgadas;  // where the text's box starts
};

// Each text, placed in the order given on one line (not line 0), is found on the paper whole, in
// its own pitch and style, starting at the first column its position asks for.
void ComprobarLinea(TQRDOSModeExportFilter &f, const QList<Puesto> &puestos, const std::string &caso) {
  for (const Puesto &p : puestos)
    f.EscribirTexto(Font(p.puntos, p.negrita), QString::fromLatin1(p.texto), TextAlign::Left,
                    qRound(p.pulgadas * 254), qRound(p.pulgadas * 254) + 2000, 254);  // line 6
  const QByteArray linea = f.Line(6);
  const QList<Glyph> hoja = Head(linea);
  QList<Puesto> orden = puestos;
  std::sort(orden.begin(), orden.end(), [](const Puesto &a, const Puesto &b) { return a.pulgadas < b.pulgadas; });
  for (const Puesto &p : orden) {
    const QByteArray t(p.texto);
    if (t.isEmpty()) continue;
    qsizetype k = -1;
    for (qsizetype g = 0; g + t.size() <= hoja.size() && k < 0; ++g) {
      bool igual = true;
      for (qsizetype j = 0; j < t.size() && igual; ++j) igual = hoja[g + j].c == t[j];
      if (igual) k = g;
    }
    ASSERT_GE(k, 0) << caso << ": \"" << p.texto << "\" is not on the paper: " << Hex(linea);
    // It starts at the column its position asks for: within one column (at most 1/10 inch).
    EXPECT_NEAR(hoja[k].x, p.pulgadas, 0.1) << caso << " \"" << p.texto << "\" " << Hex(linea);
    for (qsizetype j = 0; j < t.size(); ++j) {
      EXPECT_EQ(hoja[k + j].cpi, Cpi(p.puntos)) << caso << " \"" << p.texto << "\" char " << j << " " << Hex(linea);
      EXPECT_EQ(hoja[k + j].bold, p.negrita) << caso << " \"" << p.texto << "\" char " << j << " " << Hex(linea);
    }
  }
}

TEST_F(TextMode, InsertedTextsLeaveTheLineInThePitchAndStyleItWasLaidOutFor) {
  const struct {
    const char *nombre;
    QList<Puesto> puestos;
  } casos[] = {
      {"12 cpi between compressed, inserted last",
       {{"AB", 8, false, 0.0}, {"ef", 8, false, 3.94}, {"gh", 8, false, 5.91}, {"CD", 10, false, 1.0}}},
      {"compressed inserted into a 12 cpi line",
       {{"AB", 10, false, 0.0}, {"ef", 10, false, 3.94}, {"gh", 10, false, 5.91}, {"CD", 8, false, 1.0}}},
      {"20 cpi inserted into a 10 cpi line",
       {{"AB", 12, false, 0.0}, {"ef", 12, false, 3.94}, {"CD", 7, false, 1.0}}},
      {"12 cpi inserted into a compressed line after another insertion",
       {{"AB", 8, false, 0.0}, {"gh", 8, false, 5.91}, {"CD", 10, false, 1.0}, {"ef", 10, false, 3.94}}},
      {"expanded into 12 cpi", {{"AB", 10, false, 0.0}, {"ef", 10, false, 3.94}, {"CD", 14, false, 1.0}}},
      {"left to right, mixed", {{"AB", 8, false, 0.0}, {"CD", 10, false, 1.0}, {"ef", 12, false, 3.94}, {"gh", 8, false, 5.91}}},
      {"a bold text inserted", {{"AB", 10, false, 0.0}, {"ef", 10, false, 3.94}, {"CD", 10, true, 1.0}}},
      {"a bold compressed text inserted into 12 cpi",
       {{"AB", 10, false, 0.0}, {"ef", 10, false, 3.94}, {"CD", 8, true, 1.0}}},
      {"an empty bold title before the company", {{"", 10, true, 0.0}, {"EMPRESA", 10, true, 0.0}, {"x", 10, false, 3.0}}},
      {"the company before an empty bold title", {{"EMPRESA", 10, true, 0.0}, {"", 10, true, 0.0}, {"x", 10, false, 3.0}}},
  };
  for (const auto &c : casos) {
    auto f = Filtro(QStringLiteral("IBM Proprinter"));
    ASSERT_TRUE(f->Iniciar(2159, 2794, Font(10)));
    f->NuevaPagina();
    ComprobarLinea(*f, c.puestos, c.nombre);
  }
}

}  // namespace

namespace {

// A receipt's rows as the engine hands them over: one band per row, 19 pixels tall, a
// description at the left and its amount right-aligned in a box beside it. The middle row's
// description is wrapped and its band grew for it on screen, but less than it takes on paper.
struct Fila {
  const char *descripcion;
  const char *monto;
  double alto;
};

rpt::RenderedReport Recibo(const QList<Fila> &filas, bool crece) {
  rpt::RenderedReport r;
  r.title = QStringLiteral("Ticket");
  r.sheet = QSizeF(816, 1056);
  rpt::Page p;
  p.number = 1;
  double y = 96;
  for (qsizetype k = 0; k < filas.size(); ++k) {
    rpt::Primitive d;
    d.rect = QRectF(0, y, 160, filas[k].alto);  // 20 columns at 12 cpi
    d.text = QString::fromLatin1(filas[k].descripcion);
    d.font.size = 10;
    d.wordWrap = crece;
    d.grows = crece;
    d.name = QStringLiteral("Descripcion");
    rpt::Primitive m = d;
    m.rect = QRectF(168, y, 64, 19);
    m.text = QString::fromLatin1(filas[k].monto);
    m.alignment = rpt::Alignment::Right;
    m.wordWrap = m.grows = false;
    m.name = QStringLiteral("Total");
    p.items << d << m;
    p.bands.append({QStringLiteral("Detalle"), rpt::BandType::Detail, QRectF(0, y, 240, filas[k].alto), {}});
    y += filas[k].alto;
  }
  rpt::Primitive t;
  t.rect = QRectF(168, y, 64, 19);
  t.text = QStringLiteral("1,321.90");
  t.font.size = 10;
  t.alignment = rpt::Alignment::Right;
  t.name = QStringLiteral("TotalOperacion");
  p.items << t;
  p.bands.append({QStringLiteral("Resumen"), rpt::BandType::Summary, QRectF(0, y, 240, 19), {}});
  r.pages << p;
  return r;
}

// What each printed line says, the printer's own sequences left out.
QStringList Renglones(QByteArray escrito) {
  // The job's start: initialisation, page length and its byte of lines.
  const QByteArray inicio("\x1b@\x1b" "C");
  if (escrito.startsWith(inicio)) escrito.remove(0, inicio.size() + 1);
  QStringList out;
  for (const QByteArray &l : escrito.split('\n')) {
    QString s;
    for (const Glyph &g : Head(QByteArray(l).replace('\r', "").replace('\x0c', "")))
      s += QLatin1Char(g.c);
    out << s;
  }
  return out;
}

TEST_F(TextMode, AWrappedDescriptionTakesItsOwnLinesAndTheRowsBelowMoveDown) {
  const char *larga = "TORNILLO HEXAGONAL GALVANIZADO CON ROSCA FINA DE 3/8 X 2 PUL";  // 60 characters
  ASSERT_EQ(strlen(larga), 60u);
  rpt::TextModeSink sink(QStringLiteral("IBM Proprinter"), plat::IniDocument::FromText(Control()), kLista,
                         Matriz());
  ASSERT_TRUE(rpt::SendPages(Recibo({{"ARANDELA PLANA", "58.00", 19},
                                     {larga, "1,234.50", 24},  // grew on screen, by less than a line
                                     {"TUERCA CIEGA", "29.40", 19}},
                                    true),
                             sink, {}));
  const QStringList renglones = Renglones(Escrito());
  // Every word belongs to one row; no line holds words of two.
  const QList<QStringList> palabras = {{"ARANDELA", "PLANA", "58.00"},
                                       QString::fromLatin1(larga).split(' ') << "1,234.50",
                                       {"TUERCA", "CIEGA", "29.40"},
                                       {"1,321.90"}};
  QList<int> primera(palabras.size(), -1), ultima(palabras.size(), -1);
  QString descripcion;
  for (int n = 0; n < renglones.size(); ++n) {
    QSet<int> filas;
    for (const QString &w : renglones[n].split(' ', Qt::SkipEmptyParts)) {
      int f = -1;
      for (int k = 0; k < palabras.size() && f < 0; ++k)
        if (palabras[k].contains(w)) f = k;
      ASSERT_GE(f, 0) << "\"" << w.toStdString() << "\" on line " << n << ": " << renglones[n].toStdString();
      filas << f;
      if (primera[f] < 0) primera[f] = n;
      ultima[f] = n;
    }
    EXPECT_LE(filas.size(), 1) << "line " << n << ": " << renglones[n].toStdString();
    if (filas.contains(1)) descripcion += renglones[n].left(20).trimmed() + QLatin1Char(' ');
  }
  // The description is all there, in its column, on lines of its own after the first row's.
  EXPECT_EQ(descripcion.trimmed(), QString::fromLatin1(larga));
  EXPECT_GT(primera[1], ultima[0]);
  EXPECT_GT(primera[2], ultima[1]);
  EXPECT_GT(primera[3], ultima[2]);
  EXPECT_EQ(ultima[1] - primera[1], 3);  // 60 characters in 20 columns, broken at blanks: 4 lines
  // The amounts are whole and end at the same column.
  for (const char *monto : {"58.00", "1,234.50", "29.40", "1,321.90"}) {
    const auto linea = std::find_if(renglones.begin(), renglones.end(),
                                    [&](const QString &l) { return l.contains(QLatin1String(monto)); });
    ASSERT_NE(linea, renglones.end()) << monto;
    EXPECT_EQ(linea->indexOf(QLatin1String(monto)) + strlen(monto), 29u) << monto << ": " << linea->toStdString();
  }
}

// A wrapped text whose band did not grow prints what its box holds, and nothing below it.
TEST_F(TextMode, AWrappedTextWhoseBandDidNotGrowPrintsWhatItsBoxHolds) {
  rpt::RenderedReport r = Recibo({{"TORNILLO HEXAGONAL GALVANIZADO", "1.00", 19}, {"TUERCA", "2.00", 19}}, true);
  for (rpt::Primitive &p : r.pages[0].items) p.grows = false;
  rpt::TextModeSink sink(QStringLiteral("IBM Proprinter"), plat::IniDocument::FromText(Control()), kLista,
                         Matriz());
  ASSERT_TRUE(rpt::SendPages(r, sink, {}));
  const QStringList renglones = Renglones(Escrito());
  const QStringList llenos = [&] {
    QStringList l;
    for (const QString &s : renglones)
      if (!s.trimmed().isEmpty()) l << s.trimmed();
    return l;
  }();
  ASSERT_EQ(llenos.size(), 3) << llenos.join('|').toStdString();
  EXPECT_TRUE(llenos[0].startsWith("TORNILLO HEXAGONAL ") && llenos[0].endsWith(" 1.00")) << llenos[0].toStdString();
  EXPECT_TRUE(llenos[1].startsWith("TUERCA ") && llenos[1].endsWith(" 2.00")) << llenos[1].toStdString();
  EXPECT_EQ(llenos[2], "1,321.90");
}

}  // namespace

namespace {

// A document on a sheet four inches long (24 lines): a page header, column titles, one band per
// row, the total and, unless `conPie` is false, a page footer on line 21 (without it the bottom
// margin of 10 mm ends the body there). Every row's description wraps on paper; on screen its
// band grew by less than it takes. Each word says which row it belongs to.
rpt::RenderedReport Paginado(int filas, bool conPie, int palabrasPorFila = 11) {
  rpt::RenderedReport r;
  r.title = QStringLiteral("Factura 16");
  r.sheet = QSizeF(816, 384);
  r.page.topMargin = 0;
  r.page.bottomMargin = 10;
  rpt::Page p;
  p.number = 1;
  auto texto = [&](const QString &t, const QRectF &rect, rpt::Alignment a = rpt::Alignment::Left) {
    rpt::Primitive x;
    x.rect = rect;
    x.text = t;
    x.font.size = 10;
    x.alignment = a;
    p.items << x;
    return &p.items.last();
  };
  texto(QStringLiteral("CABECERA"), QRectF(0, 0, 240, 19));
  p.bands.append({QStringLiteral("Cabecera"), rpt::BandType::PageHeader, QRectF(0, 0, 240, 32), {}});
  texto(QStringLiteral("DESCRIPCION"), QRectF(0, 32, 160, 16));
  texto(QStringLiteral("MONTO"), QRectF(168, 32, 64, 16), rpt::Alignment::Right);
  p.bands.append({QStringLiteral("Titulos"), rpt::BandType::ColumnHeader, QRectF(0, 32, 240, 16), {}});
  double y = 48;
  for (int k = 0; k < filas; ++k) {
    QStringList palabras;
    for (int c = 0; c < palabrasPorFila; ++c)
      palabras << QStringLiteral("F%1%2").arg(k, 2, 10, QLatin1Char('0')).arg(QChar('A' + c % 26)) +
                      (c < 26 ? QString() : QString::number(c / 26));
    rpt::Primitive *d = texto(palabras.join(' '), QRectF(0, y, 160, 24));  // 20 columns at 12 cpi: 3 lines
    d->wordWrap = d->grows = true;
    texto(QStringLiteral("M%1").arg(k, 2, 10, QLatin1Char('0')), QRectF(168, y, 64, 19), rpt::Alignment::Right);
    p.bands.append({QStringLiteral("Detalle"), rpt::BandType::Detail, QRectF(0, y, 240, 24), {}});
    y += 24;
  }
  texto(QStringLiteral("TOTAL"), QRectF(168, y + 16, 64, 19), rpt::Alignment::Right);
  rpt::Frame raya;
  raya.top = true;
  p.bands.append({QStringLiteral("Resumen"), rpt::BandType::Summary, QRectF(0, y, 240, 35), raya});
  if (conPie) {
    texto(QStringLiteral("PIE"), QRectF(0, 336, 240, 19));
    p.bands.append({QStringLiteral("Pie"), rpt::BandType::PageFooter, QRectF(0, 336, 240, 19), {}});
  }
  r.pages << p;
  return r;
}

// The written job cut at its page feeds: each sheet's lines, the printer's sequences left out.
QList<QStringList> Hojas(const QByteArray &escrito) {
  QList<QStringList> hojas;
  const QList<QByteArray> partes = escrito.split('\x0c');
  for (qsizetype h = 0; h < partes.size(); ++h) {
    if (h == partes.size() - 1 && partes[h].isEmpty()) break;
    QStringList lineas = Renglones(partes[h]);
    // What follows the page feed is the next sheet's first line, not a line of this one.
    if (h > 0 && !lineas.isEmpty() && lineas.first().isEmpty() && partes[h].startsWith("\r\n")) lineas.removeFirst();
    hojas << lineas;
  }
  return hojas;
}

// Where each row's words and the total land: the sheet and line of every occurrence.
struct Lugar {
  int hoja, linea;
};

TEST_F(TextMode, RowsPushedPastThePageBottomGoOnAFreshSheetUnderTheRepeatedHeading) {
  for (const bool conPie : {true, false}) {
    SCOPED_TRACE(conPie ? "with a page footer" : "without a page footer: the bottom margin");
    ASSERT_TRUE(QFile::remove(salida_) || !QFile::exists(salida_));
    rpt::TextModeSink sink(QStringLiteral("IBM Proprinter"), plat::IniDocument::FromText(Control()), kLista,
                           Matriz());
    const int filas = 9;  // 9 rows of 3 lines from line 3: far past line 21
    ASSERT_TRUE(rpt::SendPages(Paginado(filas, conPie), sink, {}));
    const QList<QStringList> hojas = Hojas(Escrito());
    ASSERT_GE(hojas.size(), 2);
    QMap<QString, QList<Lugar>> vistas;
    for (int h = 0; h < hojas.size(); ++h) {
      const QStringList &l = hojas[h];
      // No sheet runs past its 24 lines; each starts with its heading at its place and ends with
      // its footer at its place.
      EXPECT_LE(l.size(), 24) << "sheet " << h;
      ASSERT_GE(l.size(), 3) << "sheet " << h;
      EXPECT_EQ(l[0].trimmed(), "CABECERA") << "sheet " << h;
      EXPECT_TRUE(l[2].startsWith("DESCRIPCION") && l[2].trimmed().endsWith("MONTO")) << l[2].toStdString();
      if (conPie) {
        ASSERT_GE(l.size(), 22) << "sheet " << h;
        EXPECT_EQ(l[21].trimmed(), "PIE") << "sheet " << h;
      }
      for (int n = 0; n < l.size(); ++n)
        for (const QString &w : l[n].split(' ', Qt::SkipEmptyParts)) {
          if (w.startsWith('F') || w.startsWith('M') || w == "TOTAL") {
            vistas[w].append({h, n});
            // The body keeps above the footer, or above the bottom margin.
            EXPECT_LT(n, 21) << w.toStdString() << " on sheet " << h;
          }
        }
    }
    // Every word of every row exactly once, a row's lines together on one sheet, the rows in
    // order, the total after the last.
    Lugar antes{0, 0};
    for (int k = 0; k < filas; ++k) {
      const QString fila = QStringLiteral("F%1").arg(k, 2, 10, QLatin1Char('0'));
      const QString monto = QStringLiteral("M%1").arg(k, 2, 10, QLatin1Char('0'));
      ASSERT_EQ(vistas.value(monto).size(), 1) << monto.toStdString();
      const Lugar m = vistas.value(monto).first();
      for (char c = 'A'; c <= 'K'; ++c) {
        const QList<Lugar> v = vistas.value(fila + QLatin1Char(c));
        ASSERT_EQ(v.size(), 1) << (fila + QLatin1Char(c)).toStdString();
        EXPECT_EQ(v[0].hoja, m.hoja) << (fila + QLatin1Char(c)).toStdString();
        EXPECT_GE(v[0].linea, m.linea) << (fila + QLatin1Char(c)).toStdString();
      }
      EXPECT_TRUE(m.hoja > antes.hoja || (m.hoja == antes.hoja && m.linea > antes.linea)) << monto.toStdString();
      antes = m;
    }
    ASSERT_EQ(vistas.value("TOTAL").size(), 1);
    const Lugar total = vistas.value("TOTAL").first();
    EXPECT_TRUE(total.hoja > antes.hoja || (total.hoja == antes.hoja && total.linea > antes.linea + 2));
    // The summary's frame went with it: its top side just above the total, on the same sheet.
    const QStringList &ultima = hojas[total.hoja];
    EXPECT_TRUE(ultima[total.linea - 1].startsWith("---") || ultima[total.linea - 2].startsWith("---"))
        << ultima.join('|').toStdString();
    int rayas = 0;
    for (const QStringList &l : hojas) rayas += static_cast<int>(l.filter(QRegularExpression("^-+$")).size());
    EXPECT_EQ(rayas, 1);
  }
}

// A row taller than a sheet's body is cut at its lines: each sheet takes what fits under its
// heading, and not a word is lost.
TEST_F(TextMode, ARowTallerThanASheetIsCutAtItsLines) {
  rpt::TextModeSink sink(QStringLiteral("IBM Proprinter"), plat::IniDocument::FromText(Control()), kLista,
                         Matriz());
  const int palabras = 160;  // some 50 lines each: more than two sheets hold
  ASSERT_TRUE(rpt::SendPages(Paginado(2, true, palabras), sink, {}));
  const QList<QStringList> hojas = Hojas(Escrito());
  ASSERT_GE(hojas.size(), 5);
  QStringList vistas;
  for (int h = 0; h < hojas.size(); ++h) {
    ASSERT_GE(hojas[h].size(), 22) << "sheet " << h;
    EXPECT_LE(hojas[h].size(), 24) << "sheet " << h;
    EXPECT_EQ(hojas[h][0].trimmed(), "CABECERA") << "sheet " << h;
    EXPECT_EQ(hojas[h][21].trimmed(), "PIE") << "sheet " << h;
    for (int n = 3; n < 21; ++n) vistas << hojas[h][n].split(' ', Qt::SkipEmptyParts);
  }
  QStringList esperado;
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < palabras; ++c) {
      esperado << QStringLiteral("F%1%2").arg(k, 2, 10, QLatin1Char('0')).arg(QChar('A' + c % 26)) +
                      (c < 26 ? QString() : QString::number(c / 26));
      if (c == 3) esperado << QStringLiteral("M%1").arg(k, 2, 10, QLatin1Char('0'));
    }
  esperado << "TOTAL";
  vistas.removeAll(QStringLiteral("-------------------------------"));
  EXPECT_EQ(vistas.join(' ').toStdString(), esperado.join(' ').toStdString());
}

// A receipt printer is told no page length and no page feed: the roll has no pages. A receipt
// whose rows grew past the sheet's length prints in one run, every row, the total and then its
// foot, without a page feed.
TEST_F(TextMode, AReceiptOnARollPrintsAllItsRowsInOneRun) {
  const QString control = QString::fromUtf8("[Emulaciones DOS]\n1=IBM Rollo\n\n[IBM Rollo]\n") +
                          QString::fromUtf8(kIbm).replace(QString::fromUtf8("LargoPágina=27 67"),
                                                          QString::fromUtf8("LargoPágina=")) +
                          QString::fromUtf8("SaltoPágina=manual\n");
  rpt::TextModeSink sink(QStringLiteral("IBM Rollo"), plat::IniDocument::FromText(control), kLista,
                         Matriz());
  const int filas = 9;
  ASSERT_TRUE(rpt::SendPages(Paginado(filas, true), sink, {}));
  const QByteArray escrito = Escrito();
  EXPECT_FALSE(escrito.contains('\x0c'));
  const QStringList l = Renglones(escrito);
  EXPECT_EQ(l.count(QStringLiteral("CABECERA")), 1);
  QStringList orden;
  for (const QString &s : l)
    for (const QString &w : s.split(' ', Qt::SkipEmptyParts))
      if ((w.startsWith('M') && w != "MONTO") || w == "TOTAL" || w == "PIE" || w.endsWith('K')) orden << w;
  QStringList esperado;
  for (int k = 0; k < filas; ++k)
    esperado << QStringLiteral("M%1").arg(k, 2, 10, QLatin1Char('0'))
             << QStringLiteral("F%1K").arg(k, 2, 10, QLatin1Char('0'));
  esperado << "TOTAL" << "PIE";
  EXPECT_EQ(orden.join(' ').toStdString(), esperado.join(' ').toStdString());
}

}  // namespace

namespace {

// Texts that meet on a line: each is read back from the head's paper, and a blank always stands
// between two of them. A label or a name gives way to an amount (right-aligned); between two
// texts aligned alike that overlap, the one wider than its box gives way. Positions in characters
// of 12 cpi, boxes at half inches.
TEST_F(TextMode, TextsThatMeetKeepABlankBetweenThemAndTheAmountWins) {
  struct Texto {
    const char *texto;
    bool derecha;
    int desde, hasta;  // the box, in columns
  };
  const struct {
    const char *caso;
    QList<Texto> textos;  // in the order they are placed
    const char *papel;
  } casos[] = {
      {"a long name then an amount over its tail",
       {{"DISTRIBUIDORA DEL SUR", false, 0, 12}, {"9.60", true, 12, 24}},
       "DISTRIBUIDORA DEL S 9.60"},
      {"an amount then a long name that would run into it",
       {{"9.60", true, 12, 24}, {"DISTRIBUIDORA DEL SUR", false, 0, 12}},
       "DISTRIBUIDORA DEL S 9.60"},
      {"a long amount wider than its box takes the label's tail",
       {{"Total a pagar:", false, 0, 12}, {"1,234,567,890.12", true, 12, 24}},
       "Total a 1,234,567,890.12"},
      {"the label placed after the long amount",
       {{"1,234,567,890.12", true, 12, 24}, {"Total a pagar:", false, 0, 12}},
       "Total a 1,234,567,890.12"},
      {"an amount right against its label gets a blank before it",
       {{"Total a pagar:", false, 0, 18}, {"123,234.50", true, 18, 24}},
       "Total a pagar 123,234.50"},
      {"a name run past its box gives way to the next column's label",
       {{"INVERSIONES LOS LLANOS", false, 0, 12}, {"J-12345", false, 18, 24}},
       "INVERSIONES LOS L J-12345"},
      {"the next column's label placed first",
       {{"J-12345", false, 18, 24}, {"INVERSIONES LOS LLANOS", false, 0, 12}},
       "INVERSIONES LOS L J-12345"},
  };
  // Both kinds of printer: 10 points print at 12 cpi on either.
  for (const char *emulacion : {"IBM Proprinter", "Epson LX"})
    for (const auto &c : casos) {
      auto f = Filtro(QString::fromLatin1(emulacion));
      ASSERT_TRUE(f->Iniciar(2159, 2794, Font(10)));
      f->NuevaPagina();
      const auto pos = [](int columna) { return columna * 254 / 12; };  // whole: multiples of 6
      for (const Texto &t : c.textos)
        f->EscribirTexto(Font(10), QString::fromLatin1(t.texto), t.derecha ? TextAlign::Right : TextAlign::Left,
                         pos(t.desde), pos(t.hasta), 254);
      QByteArray visto;
      if (QByteArray(emulacion).startsWith("IBM")) {
        for (const Glyph &g : Head(f->Line(6))) visto += g.c;
      } else {
        // One font only: its sequence (ESC ! and the mode byte) left out, every byte a column.
        visto = f->Line(6);
        for (qsizetype k; (k = visto.indexOf("\x1b!")) >= 0;) visto.remove(k, 3);
      }
      while (visto.endsWith(' ')) visto.chop(1);
      EXPECT_EQ(visto.toStdString(), c.papel) << emulacion << ": " << c.caso;
    }
}

}  // namespace

namespace {

// An empty bold text (a title with nothing to say) placed on the company's name, before or after
// it is written: the name stays bold from its first letter to its last, in one pair of sequences.
TEST_F(TextMode, EpsonEmptyBoldTextLeavesTheNameBoldWhole) {
  const struct {
    const char *caso;
    bool vacioPrimero;
    int columna;  // where the empty text's box starts, in columns of 12 cpi
  } casos[] = {{"empty text after, on the name's second letter", false, 1},
               {"empty text after, at the name's start", false, 0},
               {"empty text first, on the name's second letter", true, 1}};
  for (const auto &c : casos) {
    auto f = Filtro(QStringLiteral("Epson LX"));
    ASSERT_TRUE(f->Iniciar(2159, 2794, Font(10)));
    f->NuevaPagina();
    const auto vacio = [&] { f->EscribirTexto(Font(10, true), QString(), TextAlign::Left, c.columna * 254 / 12, 1000, 254); };
    if (c.vacioPrimero) vacio();
    f->EscribirTexto(Font(10, true), QStringLiteral("EMPRESA"), TextAlign::Left, 0, 1000, 254);
    if (!c.vacioPrimero) vacio();
    // 10 points: the second font (ESC ! 1); bold adds 8 to its mode byte.
    const QByteArray linea = f->Line(6);
    EXPECT_TRUE(linea.contains(QByteArray("\x1b!\x09" "EMPRESA\x1b!\x01"))) << c.caso << ": " << Hex(linea);
    EXPECT_EQ(linea.count(QByteArray("\x1b!\x09")), 1) << c.caso << ": " << Hex(linea);
  }
}

}  // namespace

namespace {

// A document's header and footer as the layout builder lays them out, 12 cpi on the paper:
// rows of caption and value 19 pixels apart. The header's address wraps in its 15-column box
// (its band grew for it on screen by less than it takes) and the vendor's row follows it; the
// footer's last column holds "Total Operación" and its amount, the amount right-aligned in a
// box of 14 columns that `monto` may not fit, above "Contado". `ancho`: the footer band's width.
rpt::RenderedReport Documento(const QString &monto, double ancho) {
  rpt::RenderedReport r;
  r.title = QStringLiteral("Factura 20");
  r.sheet = QSizeF(816, 1056);
  rpt::Page p;
  p.number = 1;
  auto texto = [&](const QString &t, double x, double y, double w, bool derecha = false, bool envuelve = false) {
    rpt::Primitive a;
    a.rect = QRectF(x, y, w, envuelve ? 38 : 19);
    a.text = t;
    a.font.size = 10;
    a.alignment = derecha ? rpt::Alignment::Right : rpt::Alignment::Left;
    a.wordWrap = a.grows = envuelve;
    p.items << a;
  };
  texto(QStringLiteral("N.I.T."), 0, 6, 56);
  texto(QStringLiteral("NIT-0012345"), 64, 6, 120);
  texto(QStringLiteral("Dirección"), 0, 25, 80);
  texto(QStringLiteral("Calle 5 con Av. Bolivar, Piso 3, Ofic. 12"), 88, 25, 120, false, true);
  texto(QStringLiteral("Vendedor"), 0, 63, 80);
  texto(QStringLiteral("V01"), 88, 63, 80);
  texto(QStringLiteral("Jose Gregorio"), 176, 63, 120);
  p.bands.append({QStringLiteral("Encabezado"), rpt::BandType::PageHeader, QRectF(0, 0, ancho, 96), {}});
  // "Total Operación" (15 columns and one for its blank) ends at 528 + 128 = 656; its amount's
  // box starts 8 pixels (one column) past it and holds 14 columns.
  texto(QStringLiteral("Flete"), 0, 206, 48);
  texto(QStringLiteral("0.00"), 56, 206, 112, true);
  texto(QStringLiteral("Total Operación"), 528, 206, 128);
  texto(monto, 664, 206, 112, true);
  texto(QStringLiteral("Contado"), 528, 225, 128);
  texto(QStringLiteral("1,234.50"), 664, 225, 112, true);
  p.bands.append({QStringLiteral("PiePagina"), rpt::BandType::Summary, QRectF(0, 200, ancho, 48), {}});
  r.pages << p;
  return r;
}

// The line that holds `palabra`, and its index; -1 when none does.
int LineaCon(const QStringList &renglones, const QString &palabra) {
  for (int n = 0; n < renglones.size(); ++n)
    if (renglones[n].split(' ', Qt::SkipEmptyParts).contains(palabra)) return n;
  return -1;
}

// An amount too wide for its box at 12 cpi: 999,999,999,999.99 is 18 columns in a box of 14, so
// it reaches into its caption. The caption moves left (the gap shrinks, not the row) and both
// stay on their line, the amount ending where "Contado"'s amount ends.
TEST_F(TextMode, AFigureKeepsItsCaptionsRowAndTheGapShrinks) {
  const QString grande = QStringLiteral("999,999,999,999.99");
  for (const QString &monto : {QStringLiteral("1,234.50"), QStringLiteral("1,234,567.89"), grande}) {
    SCOPED_TRACE(monto.toStdString());
    QFile::remove(salida_);
    rpt::TextModeSink sink(QStringLiteral("IBM Proprinter"), plat::IniDocument::FromText(Control()), kLista, Matriz());
    ASSERT_TRUE(rpt::SendPages(Documento(monto, 780), sink, {}));
    const QStringList renglones = Renglones(Escrito());
    const int n = LineaCon(renglones, monto);
    ASSERT_GE(n, 0) << renglones.join('\n').toStdString();
    const QString linea = renglones[n];
    const QString titulo = QString::fromLatin1(plat::ToCodePage850(QStringLiteral("Total Operación")));
    EXPECT_TRUE(linea.contains(titulo + QLatin1Char(' '))) << linea.toStdString();
    EXPECT_TRUE(linea.trimmed().endsWith(titulo + QStringLiteral(" ") + monto) ||
                linea.contains(QRegularExpression(QRegularExpression::escape(titulo) + " +" + QRegularExpression::escape(monto))))
        << linea.toStdString();
    // The amount ends where its box ends, as "Contado"'s does on the next row.
    const int contado = LineaCon(renglones, QStringLiteral("Contado"));
    ASSERT_GT(contado, n) << renglones.join(QLatin1Char(10)).toStdString();
    EXPECT_EQ(linea.indexOf(monto) + monto.size(), renglones[contado].indexOf(QStringLiteral("1,234.50")) + 8)
        << renglones.join(QLatin1Char(10)).toStdString();
    // The caption starts at column 528 / 8 = 66, or left of it by what the amount needs: the
    // 18 columns of the largest start at 97 - 18 = 79, so the caption's 15 end by 78, a blank
    // before the amount, and start by 63.
    if (monto == grande) {
      EXPECT_LE(linea.indexOf(titulo), 63) << linea.toStdString();
      EXPECT_GE(linea.indexOf(titulo), 60) << linea.toStdString();
    } else {
      EXPECT_EQ(linea.indexOf(titulo), 66) << linea.toStdString();
    }
  }
}

// The wrapped address takes lines of its own, and the vendor's row follows its last one, each
// value beside its caption; the N.I.T. on its caption's line. (In a band printed once, the
// document's title: a page's head takes narrower letters first, below.)
TEST_F(TextMode, AWrappedHeaderValuePushesTheRowsBelowItDown) {
  rpt::TextModeSink sink(QStringLiteral("IBM Proprinter"), plat::IniDocument::FromText(Control()), kLista, Matriz());
  rpt::RenderedReport documento = Documento(QStringLiteral("1.00"), 780);
  documento.pages[0].bands[0].type = rpt::BandType::Title;
  ASSERT_TRUE(rpt::SendPages(documento, sink, {}));
  const QStringList renglones = Renglones(Escrito());
  const QString todo = renglones.join('\n');
  const int nit = LineaCon(renglones, QStringLiteral("N.I.T."));
  ASSERT_GE(nit, 0) << todo.toStdString();
  EXPECT_TRUE(renglones[nit].contains(QRegularExpression("N\\.I\\.T\\. +NIT-0012345"))) << todo.toStdString();
  // "Calle 5 con Av. Bolivar, Piso 3, Ofic. 12" in 15 columns: "Calle 5 con" / "Av. Bolivar," /
  // "Piso 3, Ofic." / "12".
  const int calle = LineaCon(renglones, QStringLiteral("Calle"));
  const int vendedor = LineaCon(renglones, QStringLiteral("Vendedor"));
  ASSERT_GE(calle, 0) << todo.toStdString();
  EXPECT_EQ(LineaCon(renglones, QStringLiteral("12")), calle + 3) << todo.toStdString();
  EXPECT_GT(vendedor, calle + 3) << todo.toStdString();
  EXPECT_TRUE(renglones[vendedor].contains(QRegularExpression("^Vendedor +V01 +Jose Gregorio$")) ||
              renglones[vendedor].trimmed().contains(QRegularExpression("^Vendedor +V01 +Jose Gregorio$")))
      << todo.toStdString();
}

// In a page's head, printed on every sheet, the address that needs four lines at 12 cpi in its
// 15 columns takes the printer's narrower letters, the widest that keep it within the two lines
// its box shows on the page: at 17 cpi (21 columns) it still needs three, at 20 cpi (25) it
// takes "Calle 5 con Av. Bolivar," and "Piso 3, Ofic. 12". The vendor's row keeps its own line.
TEST_F(TextMode, AWrappedTextOfAPagesHeadKeepsWithinTheLinesItsBoxShows) {
  rpt::TextModeSink sink(QStringLiteral("IBM Proprinter"), plat::IniDocument::FromText(Control()), kLista, Matriz());
  rpt::RenderedReport documento = Documento(QStringLiteral("1.00"), 780);
  ASSERT_EQ(documento.pages[0].bands[0].type, rpt::BandType::PageHeader);
  // The box shows two lines of its letters on the page.
  for (rpt::Primitive &x : documento.pages[0].items)
    if (x.wordWrap) x.rect.setHeight(2 * rpt::TextLineSpacing(x.font));
  ASSERT_TRUE(rpt::SendPages(documento, sink, {}));
  const QStringList renglones = Renglones(Escrito());
  const QString todo = renglones.join('\n');
  const int calle = LineaCon(renglones, QStringLiteral("Calle"));
  ASSERT_GE(calle, 0) << todo.toStdString();
  EXPECT_TRUE(renglones[calle].trimmed().endsWith(QStringLiteral("Calle 5 con Av. Bolivar,"))) << todo.toStdString();
  EXPECT_EQ(renglones[calle + 1].trimmed(), QStringLiteral("Piso 3, Ofic. 12")) << todo.toStdString();
  const int vendedor = LineaCon(renglones, QStringLiteral("Vendedor"));
  EXPECT_GT(vendedor, calle + 1) << todo.toStdString();
}

// A line with no room sideways, on the band or in the margins: the caption and its amount go
// down together, below the band's other rows, and read as one row there.
TEST_F(TextMode, ACaptionAndFigureThatCannotMeetOnTheirLineGoBelowTogether) {
  const QString monto = QStringLiteral("999,999,999,999.99");
  rpt::RenderedReport r = Documento(monto, 780);
  // The paper ends where the amount's box does, and a text of 65 columns fills the line up to
  // the caption's place (528 / 8 = 66 columns): nothing can move.
  r.sheet.setWidth(780);
  for (rpt::Primitive &x : r.pages[0].items) {
    if (x.text == QStringLiteral("Flete")) {
      x.text = QString(65, QLatin1Char('X'));
      x.rect = QRectF(0, 206, 520, 19);
    } else if (x.text == QStringLiteral("0.00")) {
      x.text.clear();
    }
  }
  rpt::TextModeSink sink(QStringLiteral("IBM Proprinter"), plat::IniDocument::FromText(Control()), kLista, Matriz());
  ASSERT_TRUE(rpt::SendPages(r, sink, {}));
  const QStringList renglones = Renglones(Escrito());
  const QString todo = renglones.join('\n');
  const int n = LineaCon(renglones, monto);
  const int contado = LineaCon(renglones, QStringLiteral("Contado"));
  ASSERT_GE(n, 0) << todo.toStdString();
  EXPECT_GT(n, contado) << todo.toStdString();
  const QString titulo = QString::fromLatin1(plat::ToCodePage850(QStringLiteral("Total Operación")));
  EXPECT_TRUE(renglones[n].contains(QRegularExpression(QRegularExpression::escape(titulo) + " +" +
                                                       QRegularExpression::escape(monto))))
      << todo.toStdString();
}

// A caption and amount wider than the whole paper (a narrow ticket): the print ends, the amount
// whole on its line, where the printer cuts the caption before it.
TEST_F(TextMode, ACaptionAndFigureWiderThanThePaperStillPrint) {
  const QString monto = QStringLiteral("999,999,999,999.99");
  rpt::RenderedReport r;
  r.title = QStringLiteral("Ticket");
  r.sheet = QSizeF(200, 1056);
  rpt::Page p;
  p.number = 1;
  rpt::Primitive titulo;
  titulo.rect = QRectF(0, 6, 120, 19);  // 15 columns
  titulo.text = QStringLiteral("Total Operación");
  titulo.font.size = 10;
  rpt::Primitive cifra = titulo;
  cifra.rect = QRectF(0, 6, 200, 19);  // 18 columns from column 7 to the paper's edge
  cifra.text = monto;
  cifra.alignment = rpt::Alignment::Right;
  p.items << titulo << cifra;
  p.bands.append({QStringLiteral("PiePagina"), rpt::BandType::Summary, QRectF(0, 0, 200, 32), {}});
  r.pages << p;
  rpt::TextModeSink sink(QStringLiteral("IBM Proprinter"), plat::IniDocument::FromText(Control()), kLista, Matriz());
  ASSERT_TRUE(rpt::SendPages(r, sink, {}));
  const QStringList renglones = Renglones(Escrito());
  EXPECT_GE(LineaCon(renglones, monto), 0) << renglones.join('\n').toStdString();
}

}  // namespace
