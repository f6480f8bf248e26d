// The print settings of layout files and the print path over the report engine, with the
// printers declared in TARSEL_IMPRESORAS.
#include "core/widgets/impresoras.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/usuario.h"
#include "core/widgets/usuario_prueba_test.h"
#include "platform/report/layoutfile.h"
#include "tests/support/fixtures.h"

namespace {

using tarsel_test::ScopedEnv;
using tarsel_test::UsuarioPrueba;

// Fills the whole array first and then overwrites its first four bytes with the tag, low byte
// first, so Bloque(17, 300, 'R') gives 304 bytes that begin 11 00 00 00.
QByteArray Bloque(qint32 tag, int bytes, unsigned char relleno) {
  QByteArray b(4 + bytes, static_cast<char>(relleno));
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((tag >> (8 * i)) & 0xFF);
  return b;
}

TEST(ConfiguracionImpresion, TheProgramWritesTag17And300Bytes) {
  ConfiguracionImpresion c;
  c.FijarImpresora('R', "Epson LX-300");
  c.FijarPreguntar(true);
  c.FijarModoTexto(true);
  // Ten characters more than the record can hold, to show the cut.
  c.FijarEmulacion(QString(50, 'E'));
  const QByteArray b = BloqueImpresion(c);
  ASSERT_EQ(b.size(), 304);
  EXPECT_EQ(b.left(4), QByteArray::fromHex("11000000"));
  EXPECT_EQ(b[4], 'R');
  // Text is stored as a length byte followed by its characters: byte 5 holds 12 and the name
  // starts at byte 6.
  EXPECT_EQ(static_cast<unsigned char>(b[5]), 12);
  EXPECT_EQ(b.mid(6, 12), "Epson LX-300");
  // The 4 skips the tag, so the other number is the offset in the record: 257 is the ask flag, 258
  // text mode and 259 the length of the emulation. Its 40 characters take bytes 260 to 299 and end
  // the record exactly.
  EXPECT_EQ(b[4 + 257], 1);
  EXPECT_EQ(b[4 + 258], 1);
  EXPECT_EQ(static_cast<unsigned char>(b[4 + 259]), 40);  // cut to 40 characters
  ConfiguracionImpresion d;
  EXPECT_EQ(LeerBloqueImpresion(b, d), 17);
  EXPECT_EQ(d.Impresora(), 'R');
  EXPECT_EQ(d.NombreImpresora(), "Epson LX-300");
  EXPECT_TRUE(d.Preguntar());
  EXPECT_EQ(d.Emulacion(), QString(40, 'E'));

  // Inside a layout file: one user-data record of tag 58 and length 304.
  QTemporaryDir dir;
  rpt::Report r;
  r.addBand(rpt::BandType::Detail, "Detalle", 20);
  // The lambda supplies the block that is stored in the file as user data, next to the layout.
  ASSERT_TRUE(rpt::LayoutFile::save(dir.filePath("FACTURAV.QR2"), r, [&] { return BloqueImpresion(c); }));
  QFile f(dir.filePath("FACTURAV.QR2"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray file = f.readAll();
  // Read low byte first, 3A 00 is 58, 30 01 is 0x0130 = 304, and 11 00 00 00 is the block's own
  // tag 17.
  EXPECT_EQ(file.count(QByteArray::fromHex("3A00300111000000")), 1);
}

TEST(ConfiguracionImpresion, ReadersTakeTag16And17AndIgnoreShortOrOtherBlocks) {
  struct {
    const char *caso;
    QByteArray bloque;
    int tag;
    // The three bytes mark the limits: the first of the record, the last that tag 16 carries (258
    // bytes end at 257) and the last that tag 17 carries.
    unsigned char byte0, byte257, byte299;  // the record afterwards
  } casos[] = {
      {"tag 16 takes 258 bytes, the rest stays", Bloque(16, 258, 'R'), 16, 'R', 'R', 0xAA},
      {"tag 17 takes 300", Bloque(17, 300, 'R'), 17, 'R', 'R', 'R'},
      {"tag 17 with more bytes", Bloque(17, 310, 'R'), 17, 'R', 'R', 'R'},
      {"tag 17 short of 300", Bloque(17, 299, 'R'), 0, 0xAA, 0xAA, 0xAA},
      {"tag 16 short of 258", Bloque(16, 257, 'R'), 0, 0xAA, 0xAA, 0xAA},
      {"another tag", Bloque(18, 300, 'R'), 0, 0xAA, 0xAA, 0xAA},
      {"no tag at all", QByteArray("\x11\x00", 2), 0, 0xAA, 0xAA, 0xAA},
  };
  for (const auto &c : casos) {
    ConfiguracionImpresion r;
    // A filler different from the blocks' 'R' tells a byte the reader copied from one it left
    // alone.
    r.Bytes.fill(0xAA);
    // An answer of 0 means the block was refused, and then the record must still be all filler at
    // the places checked.
    EXPECT_EQ(LeerBloqueImpresion(c.bloque, r), c.tag) << c.caso;
    EXPECT_EQ(r.Bytes[0], c.byte0) << c.caso;
    EXPECT_EQ(r.Bytes[257], c.byte257) << c.caso;
    EXPECT_EQ(r.Bytes[299], c.byte299) << c.caso;
  }
  // A length byte larger than its field never reads past it.
  ConfiguracionImpresion r;
  // Byte 259 is the length of the emulation, whose field has room for 40 characters.
  r.Bytes[259] = 200;
  EXPECT_EQ(r.Emulacion().size(), 40);
  r.Bytes[0] = 0;
  EXPECT_EQ(r.Impresora(), 'W');  // a record never edited: the default printer
}

TEST(ConfiguracionImpresion, LoadingSetsTextModeOnlyFromTag17AndKeepsSettingsOfFilesWithout) {
  QTemporaryDir dir;
  rpt::Report vacio;
  vacio.addBand(rpt::BandType::Detail, "Detalle", 20);
  ConfiguracionImpresion editor;  // as the print-format editor writes it
  editor.FijarImpresora('W', "");
  editor.FijarModoTexto(true);
  editor.FijarEmulacion("Epson FX");
  ASSERT_TRUE(rpt::LayoutFile::save(dir.filePath("CON.QR2"), vacio, [&] { return BloqueImpresion(editor); }));
  ASSERT_TRUE(rpt::LayoutFile::save(dir.filePath("SIN.QR2"), vacio));
  // 262 is the 4 tag bytes plus the 258 of a tag 16 block. The cut falls just before byte 258, the
  // text mode flag, and changing the low byte alone turns tag 17 into 16.
  QByteArray corto = BloqueImpresion(editor).left(262);
  corto[0] = 16;
  ASSERT_TRUE(rpt::LayoutFile::save(dir.filePath("CORTO.QR2"), vacio, [&] { return corto; }));

  ConfiguracionImpresion c;
  rpt::Report r;
  ASSERT_TRUE(CargarReporte(dir.filePath("CON.QR2"), r, c));
  EXPECT_EQ(c.Impresora(), 'W');
  EXPECT_FALSE(c.Preguntar());
  EXPECT_TRUE(r.modoDOS);
  EXPECT_EQ(r.emulacionDOS, "Epson FX");
  // Without the block: the record keeps what it held.
  rpt::Report r2;
  // `c` is reused on purpose: what it holds here came from CON.QR2, while `r2` is new and starts
  // with text mode off.
  ASSERT_TRUE(CargarReporte(dir.filePath("SIN.QR2"), r2, c));
  EXPECT_TRUE(c.ModoTexto());
  EXPECT_EQ(c.Emulacion(), "Epson FX");
  EXPECT_FALSE(r2.modoDOS);
  // Tag 16: printer settings taken, the report's text mode untouched.
  rpt::Report r3;
  // The record still says text mode from the first load, so this also shows that its flag alone
  // does not switch the report over.
  ASSERT_TRUE(CargarReporte(dir.filePath("CORTO.QR2"), r3, c));
  EXPECT_FALSE(r3.modoDOS);
  EXPECT_FALSE(CargarReporte(dir.filePath("NOESTA.QR2"), r3, c));
}

// Each test gets its own temporary folder for the PDFs, a one-label report, a user with no printer
// name and scripted dialogs that collect the messages shown.
class RutaDeImpresion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    reporte.title = "Factura 0000000001";
    auto *l = reporte.addBand(rpt::BandType::Detail, "Detalle", 20)->add<rpt::Label>("Etiqueta");
    l->caption = "Factura";
    // The context keeps only a pointer. `usuario` is declared before `contexto`, so it is
    // destroyed after it.
    contexto->Usuario = &usuario;
  }
  // QDir sorts by name unless told otherwise, so a test can compare the list in a fixed order.
  QStringList Pdfs() { return QDir(dir.path()).entryList({"*.pdf"}, QDir::Files); }

  QTemporaryDir dir;
  rpt::Report reporte;
  UsuarioPrueba usuario{'D', ""};
  tarsel_test::ScriptedDialogs mensajes;
  TContextoInstalado contexto;
};

TEST_F(RutaDeImpresion, ARecordNamingAPrinterNoLongerInstalledPrintsOnTheDefault) {
  // %t becomes the report's title, and %n comes out as 1 in the file name expected below.
  ScopedEnv e("TARSEL_IMPRESORAS", "Oficina=pdf:" + dir.filePath("%t-%n.pdf"));
  ConfiguracionImpresion c;
  c.FijarImpresora('R', "Canon iP2700");
  int copias = 1;
  // The record does not ask for a dialog, so with this option none opens and the test needs no
  // timer to close one.
  EXPECT_TRUE(ImprimirReporte(reporte, c, kImprimirSoloSiPregunta, copias, false));
  EXPECT_EQ(Pdfs(), QStringList{"Factura 0000000001-1.pdf"});
  // Falling back to the default printer is silent.
  EXPECT_TRUE(mensajes.shown().isEmpty());
}

TEST_F(RutaDeImpresion, CancellingTheDialogWritesNothing) {
  ScopedEnv e("TARSEL_IMPRESORAS", "Oficina=pdf:" + dir.filePath("%t-%n.pdf"));
  bool visto = false;
  // The dialog runs its own event loop inside ImprimirReporte, so the timer must be set before the
  // call; it fires once that loop is running.
  QTimer::singleShot(0, [&] {
    QWidget *d = QApplication::activeModalWidget();
    // A failed ASSERT leaves only the lambda, not the test; `visto` then stays false and the check
    // after the call fails too.
    ASSERT_NE(d, nullptr);
    visto = true;
    EXPECT_EQ(d->windowTitle(), "Imprimir");
    static_cast<QDialog *>(d)->reject();
  });
  int copias = 1;
  EXPECT_FALSE(ImprimirReporte(reporte, ConfiguracionImpresion(), kImprimirRangoPaginas, copias, false));
  EXPECT_TRUE(visto);
  EXPECT_TRUE(Pdfs().isEmpty());
}

TEST_F(RutaDeImpresion, WithNoPrinterAtAllTheMessageIsShownAndNothingWritten) {
  // Set but empty declares that there are no printers, so the result does not depend on those of
  // the machine running the test.
  ScopedEnv e("TARSEL_IMPRESORAS", "");
  int copias = 1;
  EXPECT_FALSE(ImprimirReporte(reporte, ConfiguracionImpresion(), kImprimirSoloSiPregunta, copias, false));
  // ASSERT rather than EXPECT, because the next line indexes the list and must not run when it is
  // empty.
  ASSERT_EQ(mensajes.shown().size(), 1);
  EXPECT_EQ(mensajes.shown()[0].text, "No hay impresoras definidas en Windows. No es posible mostrar el reporte.");
  EXPECT_TRUE(Pdfs().isEmpty());
}

TEST_F(RutaDeImpresion, AFailedJobIsShownWithMessage1061AndAnswersFalse) {
  // The folder no/existe is never created, so the PDF cannot be opened for writing.
  ScopedEnv e("TARSEL_IMPRESORAS", "Oficina=pdf:" + dir.filePath("no/existe/%t.pdf"));
  int copias = 1;
  EXPECT_FALSE(ImprimirReporte(reporte, ConfiguracionImpresion(), kImprimirSoloSiPregunta, copias, false));
  ASSERT_EQ(mensajes.shown().size(), 1);
  EXPECT_EQ(mensajes.shown()[0].number, 1061);
  // Only the start is compared; the rest of the text is left out of the check.
  EXPECT_TRUE(mensajes.shown()[0].text.startsWith("Ha ocurrido un error en la impresora. [ No es posible escribir"));
}

TEST_F(RutaDeImpresion, AFailureWhileThePagesAreMadeIsShownNotRaised) {
  ScopedEnv e("TARSEL_IMPRESORAS", "Oficina=pdf:" + dir.filePath("%t.pdf"));
  // The error is thrown while the band is being laid out, not while the file is written. Its
  // message must end up between the brackets of the printer error.
  reporte.findBand("Detalle")->beforePrint = [](rpt::Band &, bool &) {
    throw plat::DataError(plat::err::RecordLocked, "Registro bloqueado", "TRVTAS");
  };
  int copias = 1;
  EXPECT_FALSE(ImprimirReporte(reporte, ConfiguracionImpresion(), kImprimirSoloSiPregunta, copias, false));
  ASSERT_EQ(mensajes.shown().size(), 1);
  EXPECT_EQ(mensajes.shown()[0].text, "Ha ocurrido un error en la impresora. [ Registro bloqueado ]");
  EXPECT_TRUE(Pdfs().isEmpty());
}

TEST_F(RutaDeImpresion, TheUsersOwnPrinterWinsAndTheDialogChoosesPrinterCopiesAndRange) {
  // Oficina is index 0, and so the default, and Deposito is index 1.
  ScopedEnv e("TARSEL_IMPRESORAS", "Oficina=pdf:" + dir.filePath("oficina-%n.pdf") + ";Deposito=pdf:" +
                                       dir.filePath("deposito-%n.pdf"));
  // "Dep" is enough to find Deposito, and it wins over the Oficina named in the record.
  UsuarioPrueba propio('I', "Dep");
  contexto->Usuario = &propio;
  int copias = 1;
  ConfiguracionImpresion c;
  c.FijarImpresora('R', "Oficina");
  EXPECT_TRUE(ImprimirReporte(reporte, c, kImprimirSoloSiPregunta, copias, false));
  EXPECT_EQ(Pdfs(), QStringList{"deposito-1.pdf"});
  QTimer::singleShot(0, [&] {
    QWidget *d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    auto *combo = d->findChild<QComboBox *>();
    // The dialog opens on the user's printer, not on the one in the record; index 0 then changes
    // it to Oficina.
    EXPECT_EQ(combo->currentText(), "Deposito");
    combo->setCurrentIndex(0);
    static_cast<QDialog *>(d)->accept();
  });
  EXPECT_TRUE(ImprimirReporte(reporte, c, kImprimirRangoPaginas, copias, false));
  // The first job's file is still there, and the new one shows that the choice made in the dialog
  // decided the printer.
  EXPECT_EQ(Pdfs(), (QStringList{"deposito-1.pdf", "oficina-1.pdf"}));
}

// A dialog that answers a printer beyond the list: the user is told, and the report stays on
// the printer it had instead of going silently to the default.
TEST_F(RutaDeImpresion, AnIndexBeyondThePrintersIsReportedAndKeepsThePreviousPrinter) {
  // Replaces the printer system with one whose dialog is accepted at once with index 5, while its
  // list ends at index 1.
  struct Lista : TSistemaImpresoras {
    QStringList Impresoras() override { return {"Oficina", "Deposito"}; }
    QString Predeterminada() override { return "Oficina"; }
    bool DialogoImpresion(int &indice, int &, bool, int &, int &) override {
      indice = 5;
      return true;
    }
  } lista;
  FijarSistemaImpresoras(&lista);
  ConfiguracionImpresion c;
  c.FijarImpresora('R', "Deposito");
  int copias = 1;
  const bool ok = SeleccionarImpresora(reporte, c, 0, copias);
  // `lista` lives on this test's stack, so it is taken out before the checks: a failed ASSERT
  // returns early and would leave the program pointing at a destroyed object.
  FijarSistemaImpresoras(nullptr);
  EXPECT_TRUE(ok);
  // 1 is Deposito, the printer of the record; the default would have been 0.
  EXPECT_EQ(reporte.printerIndex, 1);
  ASSERT_EQ(mensajes.shown().size(), 1);
  EXPECT_EQ(mensajes.shown()[0].text, "No es posible ubicar la impresora seleccionada");
}

// Without a page range the range boxes are not shown at all (they would sit over the labels).
TEST_F(RutaDeImpresion, TheDialogWithoutARangeShowsNoRangeBoxes) {
  ScopedEnv e("TARSEL_IMPRESORAS", "Oficina=pdf:" + dir.filePath("%t.pdf"));
  bool visto = false;
  QTimer::singleShot(0, [&] {
    QWidget *d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    visto = true;
    int visibles = 0;
    // Counted while the dialog is open, since isVisible() is false for the children of a hidden
    // window. Each visible box adds 1.
    for (QSpinBox *s : d->findChildren<QSpinBox *>()) visibles += s->isVisible();
    EXPECT_EQ(visibles, 1);  // the copies
    static_cast<QDialog *>(d)->reject();
  });
  int copias = 1;
  EXPECT_FALSE(ImprimirReporte(reporte, ConfiguracionImpresion(), 0, copias, false));
  EXPECT_TRUE(visto);
}

// TARSEL_IMPRESORAS is read by the program and handed to the report engine: its printers stand
// in for CUPS's (the first the default; entries of another kind left out), set but empty it means
// no printers, and the run's current printer and the program's name go with them.
TEST(AjustesImpresoras, TarselImpresorasDeclaraLasImpresorasDelMotor) {
  TContextoInstalado contexto;
  contexto->ImpresoraActual.Nombre = "Matricial";
  // Spaces around names and values are dropped. Of the six entries two remain: "mala" has no
  // equals sign, "Otra" is of another kind, "=pdf:y" has no name and "Sin=pdf:" no target.
  ScopedEnv e("TARSEL_IMPRESORAS", "Oficina=pdf:/tmp/%t-%n.pdf; Matricial = raw:/dev/null;mala;Otra=ipp:x;=pdf:y;Sin=pdf:");
  const rpt::PrinterSettings a = AjustesImpresoras();
  EXPECT_TRUE(a.declared);
  const QList<rpt::PrinterInfo> l = rpt::Printers(a);
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0].name, "Oficina");
  EXPECT_EQ(l[0].kind, rpt::PrinterInfo::Kind::Pdf);
  EXPECT_EQ(l[0].target, "/tmp/%t-%n.pdf");
  EXPECT_EQ(l[1].name, "Matricial");
  EXPECT_EQ(l[1].kind, rpt::PrinterInfo::Kind::Raw);
  EXPECT_EQ(l[1].target, "/dev/null");
  EXPECT_EQ(rpt::DefaultPrinterIndex(a), 0);
  // The current printer is found by the name set in the context, apart from the default, which is
  // the first of the list.
  EXPECT_EQ(rpt::CurrentPrinterIndex(a), 1);
  EXPECT_EQ(a.creator, "Tarsel");
  ScopedEnv none("TARSEL_IMPRESORAS", "");
  // The settings are built again here because `a` was made from the earlier value of the variable.
  EXPECT_TRUE(AjustesImpresoras().declared);
  EXPECT_TRUE(rpt::Printers(AjustesImpresoras()).isEmpty());
  EXPECT_EQ(SistemaImpresoras().Predeterminada(), QString());
}

}  // namespace
