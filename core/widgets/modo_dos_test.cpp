#include "core/widgets/modo_dos.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "core/base/contexto.h"
#include "core/widgets/impresoras.h"
#include "platform/inifile.h"
#include "platform/report/layoutfile.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "support/fixtures.h"

namespace {

const QByteArray kControl =
    "[Emulaciones DOS]\n1=IBM Proprinter\n\n[IBM Proprinter]\nProcesoImpresi\xC3\xB3n=IBM\n"
    "Letra12cpi=27 58\nActivaNegrita=27 69\nDesactivaNegrita=27 70\nInicializarImpresion=27 64\n"
    "SaltoP\xC3\xA1gina=12\nLargoP\xC3\xA1gina=27 67\n";

QByteArray Leer(const QString &ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A layout file as the designer stores it: the block (version 17 and the 300-byte record) in the
// user-data record, then the layout. Loading it sets the report's text mode from the record.
class ImpresionModoTexto : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    contexto_->RutaDatos = dir_.path();
    Escribir(kControl);
    env_ = std::make_unique<tarsel_test::ScopedEnv>(
        "TARSEL_IMPRESORAS",
        QStringLiteral("Laser=pdf:%1/%t.pdf;Matriz=raw:%1/matriz.prn").arg(dir_.path()));
    capas_ = dir_.filePath(QStringLiteral("FACTURA.QR2"));
  }
  void Escribir(const QByteArray &control) {
    QFile c(Contexto().ArchivoControl());
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(control);
  }

  void Guardar(bool modoTexto, const QString &emulacion = QStringLiteral("IBM Proprinter")) {
    rpt::Report r;
    r.title = QStringLiteral("Factura 15");
    r.page.paper = rpt::PaperSize::Letter;
    r.page.leftMargin = r.page.topMargin = r.page.rightMargin = r.page.bottomMargin = 0;
    auto *banda = r.addBand(rpt::BandType::Title, QStringLiteral("Titulo"), 96);
    auto *a = banda->add<rpt::Label>(QStringLiteral("Empresa"));
    a->caption = QStringLiteral("FACTURA");
    a->font.bold = true;
    auto *b = banda->add<rpt::Label>(QStringLiteral("Numero"));
    b->caption = QStringLiteral("Nro 15");
    b->left = 96;
    b->top = 48;
    ConfiguracionImpresion c;
    c.FijarImpresora('R', QStringLiteral("Matriz"));
    c.FijarModoTexto(modoTexto);
    c.FijarEmulacion(emulacion);
    ASSERT_TRUE(rpt::LayoutFile::save(capas_, r, [&] { return BloqueImpresion(c); }));
  }

  // Loads the layout and prints it as every document does: the printer from its settings, no
  // dialog unless they ask for one.
  bool Imprimir(const QString &impresora, bool *modoTexto = nullptr) {
    rpt::Report r;
    ConfiguracionImpresion c;
    if (!CargarReporte(capas_, r, c)) return false;
    if (modoTexto) *modoTexto = r.modoDOS;
    c.FijarImpresora('R', impresora);
    int copias = 1;
    return ImprimirReporte(r, c, kImprimirSoloSiPregunta, copias, false);
  }

  QTemporaryDir dir_;
  TContextoInstalado contexto_;
  QString capas_;
  std::unique_ptr<tarsel_test::ScopedEnv> env_;
};

TEST_F(ImpresionModoTexto, TextModeLayoutOnARawPrinterWritesItsBytes) {
  Guardar(true);
  tarsel_test::ScriptedDialogs cajas;
  bool modoTexto = false;
  ASSERT_TRUE(Imprimir(QStringLiteral("Matriz"), &modoTexto));
  EXPECT_TRUE(modoTexto);
  EXPECT_TRUE(cajas.shown().isEmpty());
  const QByteArray esperado = QByteArray("\x1b@\x1b" "CB" "\x1b:\x1b" "EFACTURA\x1b" "F\r\n\r\n\r\n\x1b:") +
                              QByteArray(12, ' ') + "Nro 15\r\n\x0c";
  EXPECT_EQ(Leer(dir_.filePath(QStringLiteral("matriz.prn"))).toHex(' '), esperado.toHex(' '));
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("Factura 15.pdf"))));
}

// A layout that names no printer goes to the program's current printer: chosen as the raw one,
// the text reaches it; left alone, the default (graphic) printer takes the layout.
TEST_F(ImpresionModoTexto, ALayoutWithoutItsOwnPrinterPrintsOnTheProgramsCurrentPrinter) {
  Guardar(true);
  for (const QString &actual : {QString(), QStringLiteral("Matriz")}) {
    Contexto().ImpresoraActual.Nombre = actual;
    rpt::Report r;
    ConfiguracionImpresion c;
    ASSERT_TRUE(CargarReporte(capas_, r, c));
    c.FijarImpresora('W', QString());
    int copias = 1;
    EXPECT_TRUE(ImprimirReporte(r, c, kImprimirSoloSiPregunta, copias, false));
  }
  EXPECT_TRUE(Leer(dir_.filePath(QStringLiteral("Factura 15.pdf"))).startsWith("%PDF"));
  EXPECT_TRUE(Leer(dir_.filePath(QStringLiteral("matriz.prn"))).startsWith("\x1b@"));
}

// Text mode off, or a printer that cannot take raw data: the layout prints graphically.
TEST_F(ImpresionModoTexto, OtherwiseAPdf) {
  for (const bool modoTexto : {false, true}) {
    Guardar(modoTexto);
    const QString pdf = dir_.filePath(QStringLiteral("Factura 15.pdf"));
    QFile::remove(pdf);
    bool leido = !modoTexto;
    ASSERT_TRUE(Imprimir(QStringLiteral("Laser"), &leido));
    EXPECT_EQ(leido, modoTexto);
    EXPECT_TRUE(Leer(pdf).startsWith("%PDF")) << modoTexto;
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("matriz.prn"))));
  }
}

// A new installation's "control.ini" holds no emulation: the program puts in the two it
// documents, and a layout in text mode prints on the raw printer at once. A file that lists its
// own emulations keeps them as they are.
TEST_F(ImpresionModoTexto, ANewInstallationPrintsInTextModeWithNoFileEdited) {
  Escribir("[Cierre]\nMT=122026\n");
  Guardar(true);
  ASSERT_TRUE(InstalarEmulacionesPredeterminadas(Contexto().ArchivoControl()));
  const plat::IniDocument ini = plat::IniFile::Load(Contexto().ArchivoControl());
  EXPECT_EQ(ini.value("Cierre", "MT"), "122026");
  EXPECT_EQ(ini.value("Emulaciones DOS", "1"), "IBM Proprinter");
  EXPECT_EQ(ini.value("Emulaciones DOS", "2"), "Epson LX");
  EXPECT_EQ(ini.value("Epson LX", "TipoLetra1"), "27 33 4");
  {
    tarsel_test::ScriptedDialogs cajas;
    EXPECT_TRUE(Imprimir(QStringLiteral("Matriz")));
    EXPECT_TRUE(cajas.shown().isEmpty());
  }
  EXPECT_TRUE(Leer(dir_.filePath(QStringLiteral("matriz.prn"))).startsWith("\x1b@"));
  // Both shipped emulations tell the printer the page's length, 66 lines for a letter sheet of
  // 11 inches at six lines an inch, so a page feed never depends on the printer's own setting.
  for (const char *emulacion : {"IBM Proprinter", "Epson LX"}) {
    SCOPED_TRACE(emulacion);
    Guardar(true, QString::fromLatin1(emulacion));
    QFile::remove(dir_.filePath(QStringLiteral("matriz.prn")));
    EXPECT_TRUE(Imprimir(QStringLiteral("Matriz")));
    EXPECT_TRUE(Leer(dir_.filePath(QStringLiteral("matriz.prn"))).startsWith(QByteArray("\x1b@\x1b" "C\x42")));
  }

  const QByteArray propio = "[Emulaciones DOS]\n1=Mi Matriz\n\n[Mi Matriz]\nProcesoImpresi\xC3\xB3n=IBM\n";
  Escribir(propio);
  ASSERT_TRUE(InstalarEmulacionesPredeterminadas(Contexto().ArchivoControl()));
  EXPECT_EQ(Leer(Contexto().ArchivoControl()), propio);
}

TEST_F(ImpresionModoTexto, FailuresShowTheirMessageAndPrintNothing) {
  Guardar(true);
  struct Caso {
    QByteArray control;
    QString impresoras;
    int numero;
    QString texto;
  } casos[] = {
      {"[Otra]\n", "Matriz=raw:%1/matriz.prn", 1059, {}},
      {"[Emulaciones DOS]\n1=Epson LX\n[Epson LX]\nProcesoImpresi\xC3\xB3n=EPSON\n", "Matriz=raw:%1/matriz.prn", 1059,
       {}},  // the layout's emulation is not listed
      {"[Emulaciones DOS]\n1=IBM Proprinter\n[IBM Proprinter]\nProcesoImpresi\xC3\xB3n=IBM\nLetra12cpi=27 :\n",
       "Matriz=raw:%1/matriz.prn", 1059, {}},  // a sequence that is not byte values
      {kControl, "Matriz=raw:%1/no/hay/matriz.prn", 0,
       "No Es posible utilizar la impresora Matriz. Puede ser que no este disponible"},
  };
  for (const Caso &c : casos) {
    Escribir(c.control);
    tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", c.impresoras.arg(dir_.path()));
    tarsel_test::ScriptedDialogs cajas;
    EXPECT_FALSE(Imprimir(QStringLiteral("Matriz")));
    ASSERT_EQ(cajas.shown().size(), 1);
    EXPECT_EQ(cajas.shown()[0].number, c.numero);
    if (!c.texto.isEmpty()) {
      EXPECT_EQ(cajas.shown()[0].text, c.texto);
    }
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("matriz.prn"))));
  }
}

}  // namespace
