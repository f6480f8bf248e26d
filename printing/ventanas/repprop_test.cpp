/*
 * Drives the report properties dialog with simulated clicks and keys over a fake printer system,
 * then checks its boxes, the page structure and the bytes of the print record. The usual path is
 * Llenar to load a page and a record, changes to the controls, and Aplicar to write both back.
 * Later tests run the modal EditarPropiedadesReporte, send the record through a layout file and
 * convert measures between a report and its page. The printer system is shared state set by
 * FijarSistemaImpresoras, so a fake one has to be taken out again before it is destroyed.
 */
#include "printing/ventanas/repprop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/base/contexto.h"
#include "core/widgets/impresoras.h"
#include "support/dialogo_prueba.h"

namespace {

// The default printer is the last of the list, so a test that finds "Epson FX" selected can't have
// got it by falling back to the first row.
struct ImpresorasPrueba : TSistemaImpresoras {
  QStringList lista{"HP LaserJet", "Epson LX-300", "Epson FX"};
  QString predeterminada = "Epson FX";
  QStringList Impresoras() override { return lista; }
  QString Predeterminada() override { return predeterminada; }
  bool DialogoImpresion(int &, int &, bool, int &, int &) override { return false; }
};

// Registers the address of its own member, so it must outlive whatever asks for the printers; the
// destructor puts null back so that no pointer to a dead object stays behind.
struct ConImpresoras {
  ImpresorasPrueba imp;
  ConImpresoras() { FijarSistemaImpresoras(&imp); }
  ~ConImpresoras() { FijarSistemaImpresoras(nullptr); }
};

// Positions here are the stored paper index: 3 is "A4", although the dialog sorts the names and
// shows it in row 0. "Custom" has to stay last.
const QStringList kPapeles{"Default", "Letter", "Legal", "A4", "A5", "Custom"};
// Longer than the 40 bytes the record keeps for an emulation, to force the cut. The accented
// letter also shows that names are stored in Latin-1, one byte per character.
const QString kLarga = QStringLiteral("Emulación de impresora con un nombre largo 45");  // 45 characters

TPaginaReporte Pagina() {
  TPaginaReporte p;
  p.TamanoPapel = 3;
  p.Ancho = 210.004;
  // 25.375 and 2.125 are exact in binary, so they are true halves when rounded to hundredths:
  // 2537.5 goes to 2538 and 212.5 to 212, both even.
  p.Largo = 25.375;
  p.MargenSuperior = 1;
  p.MargenInferior = 1.5;
  p.MargenIzquierdo = 2.125;
  p.MargenDerecho = 10;
  p.EspacioColumnas = 0;
  p.Columnas = 1;
  p.AnchoMarco = 1;
  p.Titulo = QStringLiteral("Ventas");
  p.Unidad = QStringLiteral("mm");
  return p;
}

// The order of the members matters: `f` is built from the lists inside `sistema`, and being
// declared second it is also destroyed first, while the printers are still registered.
struct Dialogo {
  ConImpresoras sistema;
  TReportPropertyForm f{sistema.imp.lista, sistema.imp.predeterminada,
                        QStringList{"IBM Proprinter", "Epson LX", kLarga}, kPapeles};
};

void Clic(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

TEST(TReportPropertyForm, ZeroRecordOpensOnTheDefaultPrinterAndStoresW) {
  Dialogo d;
  ConfiguracionImpresion registro;
  d.f.Llenar(Pagina(), registro);
  d.f.show();
  EXPECT_EQ(d.f.windowTitle(), QStringLiteral("Configuración del reporte"));
  EXPECT_TRUE(d.f.rbImpresoraWindows->isChecked());
  EXPECT_FALSE(d.f.cbImpresoras->isEnabled());
  EXPECT_FALSE(d.f.chMostrarSeleccion->isChecked());
  EXPECT_FALSE(d.f.chImprimirModoDOS->isChecked());
  EXPECT_FALSE(d.f.cbTipoEmulacion->isEnabled());
  EXPECT_EQ(d.f.cbTipoEmulacion->currentIndex(), -1);
  EXPECT_EQ(d.f.cbImpresoras->currentText(), QStringLiteral("Epson FX"));  // the current printer
  TPaginaReporte p = Pagina();
  d.f.Aplicar(p, registro);
  ConfiguracionImpresion esperado;
  // The whole record is compared, so the mode letter is the one byte Aplicar may change here. The
  // printer name visible in the disabled list must not reach the record.
  esperado.Bytes[0] = 'W';
  EXPECT_EQ(registro.Bytes, esperado.Bytes);
}

TEST(TReportPropertyForm, MeasuresShownInHundredths) {
  Dialogo d;
  d.f.Llenar(Pagina(), ConfiguracionImpresion());
  d.f.show();
  EXPECT_EQ(d.f.WidthSpinEdit->Caja->text(), QStringLiteral("210"));
  EXPECT_EQ(d.f.LengthSpinEdit->Caja->text(), QStringLiteral("25.38"));
  EXPECT_EQ(d.f.LeftMargin->Caja->text(), QStringLiteral("2.12"));  // 212.5 hundredths: the even one
  EXPECT_EQ(d.f.TopMargin->Caja->text(), QStringLiteral("1"));
  // One label for each measure in the report's unit: width, length, four margins and the column
  // space.
  EXPECT_EQ(d.f.UnitLabels.size(), 7);
  for (QLabel *l : d.f.UnitLabels) EXPECT_EQ(l->text(), QStringLiteral("mm"));
  // The sizes sorted by name, the report's selected; the custom panel only for the custom size.
  EXPECT_EQ(d.f.PaperSize->itemText(0), QStringLiteral("A4"));
  EXPECT_EQ(d.f.PaperSize->currentText(), QStringLiteral("A4"));
  EXPECT_FALSE(d.f.PanelPersonalizado->isVisible());
  // A single key in the width box is enough to move the paper to the custom size. The dialog must
  // already be shown, because isVisible is false for a child of a hidden window.
  QTest::keyClicks(d.f.WidthSpinEdit->Caja, QStringLiteral("1"));
  EXPECT_EQ(d.f.PaperSize->currentText(), QStringLiteral("Custom"));
  EXPECT_TRUE(d.f.PanelPersonalizado->isVisible());
}

TEST(TReportPropertyForm, PlusMinusButtons) {
  Dialogo d;
  d.f.Llenar(Pagina(), ConfiguracionImpresion());
  d.f.show();
  // A step is one whole unit and the result must stay above 0: 1 - 1 = 0 is refused, while 1.5 - 1
  // = 0.5 is accepted.
  const struct {
    TCajaMedida *caja;
    QString antes;
    bool mas;
    QString despues;
  } casos[] = {
      {d.f.TopMargin, "1", false, "1"},          // would reach 0: unchanged
      {d.f.BottomMargin, "1.5", false, "0.5"},
      {d.f.LengthSpinEdit, "25.38", true, "26.38"},
      {d.f.LeftMargin, "abc", true, "abc"},      // not a number: left as it is
      {d.f.Columns, "1", false, "1"},
      {d.f.Columns, "2", false, "1"},
      {d.f.Columns, "2", true, "3"},
      {d.f.PenWidthSpinEdit, "1", false, "1"},
      {d.f.PenWidthSpinEdit, "x", true, "x"},  // not a whole number
  };
  for (const auto &c : casos) {
    // setText doesn't pass through the key filter, which is how "abc" gets into a measure box.
    c.caja->Caja->setText(c.antes);
    Clic(c.mas ? c.caja->Mas : c.caja->Menos);
    EXPECT_EQ(c.caja->Caja->text(), c.despues) << c.caja->objectName().toStdString() << " " << c.antes.toStdString();
  }
}

TEST(TReportPropertyForm, KeysTypedInTheBoxes) {
  Dialogo d;
  d.f.Llenar(Pagina(), ConfiguracionImpresion());
  d.f.show();
  const struct {
    TCajaMedida *caja;
    QString teclas;
    QString queda;
  } casos[] = {
      {d.f.TopMargin, "12,5x-", "12.5"},   // "," enters the decimal separator; others refused
      {d.f.ColumnSpace, "3.a7", "3.7"},
      {d.f.Columns, "0a2", "2"},           // only 1 to 9
      {d.f.PenWidthSpinEdit, "x", "x"},    // no filter
  };
  for (const auto &c : casos) {
    // Cleared first so that the result holds just the keys that were let through: from "12,5x-"
    // the comma becomes a point and "x" and "-" are dropped.
    c.caja->Caja->clear();
    QTest::keyClicks(c.caja->Caja, c.teclas);
    EXPECT_EQ(c.caja->Caja->text(), c.queda) << c.teclas.toStdString();
  }
  // Backspace goes through in a measure box, not in the columns box.
  QTest::keyClick(d.f.TopMargin->Caja, Qt::Key_Backspace);
  // Relies on the texts the loop left behind, "12.5" here and "2" in the columns box; changing
  // those cases changes these results.
  EXPECT_EQ(d.f.TopMargin->Caja->text(), QStringLiteral("12."));
  QTest::keyClick(d.f.Columns->Caja, Qt::Key_Backspace);
  EXPECT_EQ(d.f.Columns->Caja->text(), QStringLiteral("2"));
}

TEST(TReportPropertyForm, OptionsEnableTheirLists) {
  Dialogo d;
  d.f.Llenar(Pagina(), ConfiguracionImpresion());
  d.f.show();
  Clic(d.f.rbImpresoraEspecifica);
  EXPECT_TRUE(d.f.cbImpresoras->isEnabled());
  Clic(d.f.rbImpresoraWindows);
  EXPECT_FALSE(d.f.cbImpresoras->isEnabled());
  Clic(d.f.chImprimirModoDOS);
  EXPECT_TRUE(d.f.cbTipoEmulacion->isEnabled());
}

TEST(TReportPropertyForm, RecordWrittenReadsBack) {
  Dialogo d;
  ConfiguracionImpresion registro;
  d.f.Llenar(Pagina(), registro);
  d.f.show();
  Clic(d.f.rbImpresoraEspecifica);
  d.f.cbImpresoras->setCurrentIndex(1);
  Clic(d.f.chMostrarSeleccion);
  Clic(d.f.chImprimirModoDOS);
  d.f.cbTipoEmulacion->setCurrentIndex(2);
  d.f.TopMargin->Caja->setText(QStringLiteral("7.25"));
  d.f.Columns->Caja->setText(QStringLiteral("x"));
  TPaginaReporte p = Pagina();
  d.f.Aplicar(p, registro);
  const QByteArray b(reinterpret_cast<const char *>(registro.Bytes.data()), 300);
  // Layout of the record: byte 0 is the mode letter, 1 the length of the printer name with its
  // text from 2, 257 and 258 the two check boxes, 259 the length of the emulation and 260 to 299
  // its text.
  EXPECT_EQ(b[0], 'R');
  // 0x0c is 12, the length of "Epson LX-300". The literal is split because the "E" would otherwise
  // be read as another hexadecimal digit of the escape.
  EXPECT_EQ(b.mid(1, 13), QByteArray("\x0c" "Epson LX-300"));
  EXPECT_EQ(b[257], 1);
  EXPECT_EQ(b[258], 1);
  EXPECT_EQ(static_cast<int>(b[259]), 40);  // cut to 40
  EXPECT_EQ(b.mid(260, 40), kLarga.left(40).toLatin1());
  EXPECT_DOUBLE_EQ(p.MargenSuperior, 7.25);
  EXPECT_EQ(p.Columnas, 1);  // not a number: unchanged

  // A later load shows it again. The emulation's cut name is no longer listed: nothing selected.
  Dialogo otro;
  otro.f.Llenar(p, registro);
  EXPECT_TRUE(otro.f.rbImpresoraEspecifica->isChecked());
  EXPECT_EQ(otro.f.cbImpresoras->currentText(), QStringLiteral("Epson LX-300"));
  EXPECT_TRUE(otro.f.chMostrarSeleccion->isChecked());
  EXPECT_TRUE(otro.f.chImprimirModoDOS->isChecked());
  EXPECT_EQ(otro.f.cbTipoEmulacion->currentIndex(), -1);
  EXPECT_EQ(otro.f.TopMargin->Caja->text(), QStringLiteral("7.25"));
}

TEST(TReportPropertyForm, StoredPrinterFoundByItsBeginning) {
  Dialogo d;
  ConfiguracionImpresion registro;
  registro.FijarImpresora('R', QStringLiteral("Epson"));
  registro.FijarModoTexto(true);
  registro.FijarEmulacion(QStringLiteral("Epson LX"));
  d.f.Llenar(Pagina(), registro);
  // "Epson" begins both "Epson LX-300" and "Epson FX"; the earlier in the list wins, not the
  // default printer.
  EXPECT_EQ(d.f.cbImpresoras->currentText(), QStringLiteral("Epson LX-300"));
  EXPECT_EQ(d.f.cbTipoEmulacion->currentText(), QStringLiteral("Epson LX"));
  registro = ConfiguracionImpresion();
  registro.FijarImpresora('R', QStringLiteral("Canon"));
  Dialogo e;
  e.f.Llenar(Pagina(), registro);
  // A stored name without a match selects row 0, unlike an empty record, which selects the current
  // printer.
  EXPECT_EQ(e.f.cbImpresoras->currentIndex(), 0);  // not listed: the first printer
}

TEST(TReportPropertyForm, NoPrinters) {
  TReportPropertyForm f(QStringList(), QString(), QStringList(), kPapeles);
  EXPECT_FALSE(f.rbImpresoraEspecifica->isEnabled());
  EXPECT_EQ(f.rbImpresoraEspecifica->text(), QStringLiteral("Utilizar la impresora: (No hay impresoras definidas)"));
}

TEST(EditarPropiedadesReporte, CancelChangesNothingAcceptApplies) {
  QTemporaryDir dir;
  TContextoInstalado contexto;
  ConImpresoras sistema;
  contexto->RutaDatos = dir.path();
  {
    // The file must be written and closed before the dialog opens, since its emulations come from
    // there. The inner block closes it. Entry 2 is empty and is skipped, so two remain and index 1
    // is "Epson LX".
    QFile f(Contexto().ArchivoControl());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Emulaciones DOS]\n1=IBM Proprinter\n2=\n3=Epson LX\n");
  }
  // Called before EditarPropiedadesReporte because that call doesn't return until the dialog
  // closes. Both buttons get the same edits, so only the button explains a different outcome.
  auto pulsar = [](const char *boton) {
    tarsel_test::EnDialogo<TReportPropertyForm>([boton](TReportPropertyForm *f) {
      EXPECT_EQ(f->cbTipoEmulacion->count(), 2);
      f->chImprimirModoDOS->setChecked(true);
      f->cbTipoEmulacion->setCurrentIndex(1);
      f->TitleEdit->setText(QStringLiteral("Otro"));
      Clic(QString::fromLatin1(boton) == QStringLiteral("Aceptar") ? f->AceptarBtn : f->CancelarBtn);
    });
  };
  TPaginaReporte p = Pagina();
  ConfiguracionImpresion registro;
  pulsar("Cancelar");
  EXPECT_FALSE(EditarPropiedadesReporte(p, registro, kPapeles));
  EXPECT_EQ(registro.Bytes, ConfiguracionImpresion().Bytes);
  EXPECT_EQ(p.Titulo, QStringLiteral("Ventas"));
  pulsar("Aceptar");
  EXPECT_TRUE(EditarPropiedadesReporte(p, registro, kPapeles));
  EXPECT_EQ(p.Titulo, QStringLiteral("Otro"));
  EXPECT_TRUE(registro.ModoTexto());
  EXPECT_EQ(registro.Emulacion(), QStringLiteral("Epson LX"));
}

}  // namespace

#include "platform/report/layoutfile.h"
#include "platform/report/report.h"

namespace {

// What the properties dialog stores travels with the layout file and comes back on load.
TEST(EditarPropiedadesReporte, RecordTravelsWithTheLayoutFile) {
  TContextoInstalado contexto;
  struct Lista : TSistemaImpresoras {
    QStringList Impresoras() override { return {"HP LaserJet", "Matriz"}; }
    QString Predeterminada() override { return "HP LaserJet"; }
    bool DialogoImpresion(int &, int &, bool, int &, int &) override { return false; }
  } lista;
  FijarSistemaImpresoras(&lista);
  QTemporaryDir dir;
  const QString capas = dir.filePath(QStringLiteral("FACTURA.QR2"));
  TReportPropertyForm f({"HP LaserJet", "Matriz"}, "HP LaserJet", {"IBM Proprinter"}, NombresPapel());
  ConfiguracionImpresion registro;
  rpt::Report r;
  f.Llenar(PaginaDe(r), registro);
  f.rbImpresoraEspecifica->setChecked(true);
  f.cbImpresoras->setCurrentIndex(1);
  f.chImprimirModoDOS->setChecked(true);
  f.cbTipoEmulacion->setCurrentIndex(0);
  TPaginaReporte p = PaginaDe(r);
  f.Aplicar(p, registro);
  // `p` is not applied to `r`: what the file has to carry from the dialog is the record alone,
  // supplied by the callback.
  ASSERT_TRUE(rpt::LayoutFile::save(capas, r, [&] { return BloqueImpresion(registro); }));
  rpt::Report s;
  ConfiguracionImpresion leido;
  ASSERT_TRUE(CargarReporte(capas, s, leido));
  EXPECT_EQ(leido.Bytes, registro.Bytes);
  // Loading fills the report's own DOS fields as well as the record, and the two must agree.
  EXPECT_TRUE(s.modoDOS);
  EXPECT_EQ(s.emulacionDOS, QStringLiteral("IBM Proprinter"));
  EXPECT_EQ(leido.NombreImpresora(), QStringLiteral("Matriz"));
  // `lista` is local to this test, so it is unregistered before it goes out of scope.
  FijarSistemaImpresoras(nullptr);
}

TEST(EditarPropiedadesReporte, MeasuresInTheReportsUnit) {
  rpt::Report r;
  r.page.units = rpt::Units::Inches;
  r.page.paper = rpt::PaperSize::Custom;
  // The report holds millimetres whatever its unit: 254 / 25.4 = 10 inches, and 139.7 / 25.4 =
  // 5.5.
  r.page.width = 254;
  r.page.length = 25.4 * 5.5;
  const TPaginaReporte p = PaginaDe(r);
  EXPECT_DOUBLE_EQ(p.Ancho, 10);
  EXPECT_DOUBLE_EQ(p.Largo, 5.5);
  EXPECT_EQ(p.Unidad, QStringLiteral("Inches"));
  rpt::Report s;
  s.page.units = rpt::Units::Inches;
  AplicarPagina(p, s);
  EXPECT_EQ(s.page.paper, rpt::PaperSize::Custom);
  EXPECT_DOUBLE_EQ(s.page.width, 254);
  EXPECT_EQ(NombresPapel().size(), 28);
  EXPECT_EQ(NombresPapel().last(), rpt::PaperSizeName(rpt::PaperSize::Custom));
}

}  // namespace
