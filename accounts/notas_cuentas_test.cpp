// The account-operation layouts: installed into a reports folder, bound by the document binder
// for their kinds, and printed from account rows written into the real tables to a declared PDF
// printer, read back with pdftotext.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "accounts/cuentas.h"
#include "accounts/notas_cuentas.h"
#include "printing/layouts_predeterminados.h"
#include "core/base/contexto.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/datafiles/tablas_esquema.h"
#include "core/widgets/impresoras.h"
#include "platform/report/layoutfile.h"
#include "platform/report/report.h"
#include "printing/ventanas/impresion_documento.h"
#include "printing/rep_documento.h"
#include "support/textos_largos_prueba.h"
#include "support/fixtures.h"

namespace {

// Returns the program's standard output decoded as UTF-8, after waiting up to 30 seconds. Its exit
// code and error output are not looked at: a tool that cannot be started simply gives an empty
// string, and the callers' checks on expected text then fail.
QString Ejecutar(const QString &programa, const QStringList &args) {
  QProcess p;
  p.start(programa, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// One account row as the account-operation objects write it.
struct Fila {
  // Lets the tests write rows as brace lists and leave off the trailing arguments. An invoice row
  // stops after its tax, a note adds what it cancelled, and a payment goes on to cash, cheque and
  // cheque number.
  Fila(QString documento_, QString tipo_, int orden_, QString parte_, QString nombre_, QString concepto_,
       double neto_, double impuesto_, QString tipoCancelado_ = {}, QString cancelado_ = {}, double efectivo_ = 0,
       double cheque_ = 0, QString chequeNumero_ = {})
      : documento(documento_), tipo(tipo_), orden(orden_), parte(parte_), nombre(nombre_), concepto(concepto_),
        neto(neto_), impuesto(impuesto_), tipoCancelado(tipoCancelado_), cancelado(cancelado_), efectivo(efectivo_),
        cheque(cheque_), chequeNumero(chequeNumero_) {}
  QString documento, tipo;
  // Written to provider rows only; Escribir does not use it for a customer row.
  int orden;
  QString parte, nombre, concepto;
  double neto, impuesto;
  QString tipoCancelado, cancelado;  // empty: the row's own number and type
  double efectivo, cheque;
  QString chequeNumero;
};

// Gives each test its own temporary data, report and PDF folders, with the context pointed at
// them. The tables are created from the real schemas and start empty, so each test writes the rows
// it needs and installs the layouts itself before printing.
class NotasCuentas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    contexto->RutaDatos = dir.filePath("Datos");
    contexto->RutaReportes = dir.filePath("Reportes");
    QDir().mkpath(contexto->RutaDatos);
    QDir().mkpath(contexto->RutaReportes);
    QDir().mkpath(dir.filePath("pdf"));
    // Between them these supply the two account tables and the customer and provider tables, which
    // the tests later open without creating them.
    for (int n : {3300, 3360, 3091, 2935}) {
      plat::Table t;
      t.setFolder(contexto->RutaDatos);
      CrearTablaDesdeEsquema(t, n, false);
    }
    QFile control(contexto->ArchivoControl());
    ASSERT_TRUE(control.open(QIODevice::WriteOnly));
    // The company heading of the printed documents comes from these values; the tests look for the
    // name, fiscal number and address in the PDF text, so a change here must be matched there.
    control.write("[Datos Empresa]\nNombre=Comercial Tarsel, C.A.\nR.I.F.=J-29876543-1\nN.I.T.=0044556677\n"
                  "Direccion=Calle Real 5, Barquisimeto\nTelefonos=0251-5551234\nFax=0251-5551235\n");
    // Closing flushes the buffered text to disk, so that code opening the file by its path finds
    // it complete.
    control.close();
    // Declares one printer, PDF, that writes into this test's pdf folder. The arg call fills %1
    // only, so %n stays in the setting as written. The variable is set here rather than in a
    // member initializer because it needs the temporary path, and it holds until the fixture is
    // destroyed.
    impresoras = std::make_unique<tarsel_test::ScopedEnv>(
        "TARSEL_IMPRESORAS", QStringLiteral("PDF=pdf:%1/nota%n.pdf").arg(dir.filePath("pdf")));
  }
  // Runs before the fixture's members are destroyed, so the database of the data folder is let go
  // before the temporary folder is deleted.
  void TearDown() override { plat::Database::Release(contexto->RutaDatos); }

  // Appends the rows to the receivables or the payables table. Customer rows carry their own
  // fiscal number, address and telephone, the same for every row; provider rows carry only code
  // and name, so a provider's remaining data have to be found in its record. A failed ASSERT
  // leaves this helper alone: the calling test goes on, with the failure recorded.
  void Escribir(bool cliente, const QList<Fila> &filas) {
    plat::Table t;
    ASSERT_TRUE(AbrirTabla(t, contexto->RutaDatos, cliente ? "TRCXC" : "TRCXP", ""));
    for (const Fila &f : filas) {
      ASSERT_TRUE(AgregarRegistro(t));
      t.field("Documento").setString(f.documento);
      t.field("Tipo documento").setString(f.tipo);
      if (cliente) {
        t.field("Cliente").setString(f.parte);
        t.field("R.I.F.").setString("V-12345678-9");
        t.field("N.I.T.").setString("0011223344");
        t.field("Dirección").setString("Av. Las Américas 40, Mérida");
        t.field("Teléfono").setString("0274-2441100");
      } else {
        t.field("Orden").setInteger(f.orden);
        t.field("Proveedor").setString(f.parte);
      }
      t.field("Nombre").setString(f.nombre);
      t.field("Concepto").setString(f.concepto);
      t.field("Emisión").setDate(QDate(2026, 12, 14));
      t.field("Vence").setDate(QDate(2027, 1, 13));
      t.field("Hora").setTime(QTime(9, 30));
      t.field("Monto neto").setFloat(f.neto);
      t.field("Impuesto").setFloat(f.impuesto);
      // The total is derived, so a row cannot disagree with its parts: 51.72 net and 8.28 tax are
      // stored as 60.00.
      t.field("Monto total").setFloat(f.neto + f.impuesto);
      t.field("Tipo documento cancelado").setString(f.tipoCancelado.isEmpty() ? f.tipo : f.tipoCancelado);
      t.field("Documento cancelado").setString(f.cancelado.isEmpty() ? f.documento : f.cancelado);
      t.field("Efectivo").setFloat(f.efectivo);
      t.field("Cheque").setFloat(f.cheque);
      t.field("Cheque Número").setString(f.chequeNumero);
      MarcarAuditoria(t);
      ASSERT_TRUE(GrabarRegistro(t));
    }
  }

  // Full paths of the PDFs printed so far in this test, sorted by name. The folder starts empty,
  // so the size of the list tells how many files the printing made.
  QStringList Pdfs() const {
    QStringList l = QDir(dir.filePath("pdf")).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    for (QString &s : l) s = dir.filePath("pdf/" + s);
    return l;
  }
  // With -layout the text keeps its arrangement on the page, and the final "-" sends it to
  // standard output, where Ejecutar reads it.
  static QString Texto(const QString &pdf) { return Ejecutar("pdftotext", {"-layout", pdf, "-"}); }
  // Takes the number from pdfinfo's "Pages:" line, skipping the six characters of the label.
  // Without such a line the result is 0, which no expected page count matches.
  static int Paginas(const QString &pdf) {
    for (const QString &l : Ejecutar("pdfinfo", {pdf}).split('\n'))
      if (l.startsWith("Pages:")) return l.mid(6).trimmed().toInt();
    return 0;
  }

  // Declared first so that it is destroyed last: the folder outlives the context and the printer
  // setting that refer to it.
  QTemporaryDir dir;
  TContextoInstalado contexto;
  std::unique_ptr<tarsel_test::ScopedEnv> impresoras;
};

// Each layout is found through its catalogue id and binds with its own kind, and only with a
// kind of its own side (a customer layout holds no payables table).
TEST_F(NotasCuentas, CadaFormatoSeEnlazaConSuTipoDeImpresion) {
  // The layouts must be installed before anything is prepared from the reports folder. One file
  // name stands for the installation here; the loop below then loads all eight.
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));
  // The ids and codes are written out as literals, so the lookup functions are checked against
  // values they did not produce themselves.
  const struct {
    int tipo, id;
    const char *codigo;
  } casos[] = {{10, 4500, "NOTDEBC"}, {12, 4490, "NOTCREC"}, {14, 4503, "PAGC"}, {16, 4504, "CHQDEVC"},
               {11, 4505, "NOTCREP"}, {13, 4510, "NOTDEBP"}, {15, 4517, "PAGP"}, {17, 4518, "CHQDEVP"}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.codigo);
    EXPECT_EQ(IdNotaCuenta(c.tipo), c.id);
    EXPECT_EQ(ArchivoNotaCuenta(c.tipo), QString::fromLatin1(c.codigo) + ".QR2");
    EXPECT_EQ(CodigoReporte(c.id), QString::fromLatin1(c.codigo));
    TImpresionDocumento impresion(c.tipo);
    ASSERT_TRUE(impresion.Preparar(c.id));
    // The binder found the account table and hooked the document band.
    const rpt::Band *maestro = impresion.Reporte()->findBand("Maestro");
    ASSERT_NE(maestro, nullptr);
    // A handler set on the band converts to true; an untouched band would give false even though
    // it was found by name.
    EXPECT_TRUE(static_cast<bool>(maestro->beforePrint));

    // A second copy is read straight from the file, so the attempt with the wrong kind starts from
    // a report that no binder has touched.
    rpt::Report r;
    ConfiguracionImpresion conf;
    ASSERT_TRUE(CargarReporte(QDir(contexto->RutaReportes).filePath(ArchivoNotaCuenta(c.tipo)), r, conf));
    // Customer kinds are even and provider kinds odd, so the neighbouring kind belongs to the
    // other side: 10 is tried as 11, and 17 as 16.
    TRepDocumento otroLado(c.tipo % 2 == 0 ? c.tipo + 1 : c.tipo - 1);
    EXPECT_FALSE(otroLado.Preparar(&r));
  }
}

// A customer payment that cancelled two invoices: one payables row per invoice, numbered one
// after the other; the receipt shows the company, the customer, both numbers, both invoices and
// the amounts, and nothing of the customer's other payment.
TEST_F(NotasCuentas, UnPagoDeClienteMuestraLasFacturasQueCancelo) {
  // Payment 0000000004 has the same customer and type and sits just below the printed range, so
  // only the number keeps it out. The two invoices lie outside the range and have another type.
  Escribir(true, {{"0000000101", "FCR", 1, "C001", "Inversiones Mérida", "Factura a crédito", 51.72, 8.28},
                  {"0000000102", "FCR", 1, "C001", "Inversiones Mérida", "Factura a crédito", 34.48, 5.52},
                  {"0000000004", "PAG", 1, "C001", "Inversiones Mérida", "Pago anterior", 10, 0, "FCR", "0000000099",
                   10},
                  {"0000000005", "PAG", 1, "C001", "Inversiones Mérida", "Abono diciembre", 51.72, 8.28, "FCR",
                   "0000000101", 30, 30, "00123456"},
                  {"0000000006", "PAG", 1, "C001", "Inversiones Mérida", "Abono diciembre", 34.48, 5.52, "FCR",
                   "0000000102", 20, 20, "00123456"}});
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));
  TImpresionDocumento impresion(14);
  impresion.UnSoloDocumento = false;
  // The list holds the first number, the document type, an empty entry and the last number. With
  // 0000000005 to 0000000006, both payment rows are asked for in one printing.
  ASSERT_TRUE(impresion.Imprimir(4503, kImprimirDocumento, {"0000000005", "PAG", "", "0000000006"}));
  ASSERT_EQ(Pdfs().size(), 1);
  // One file with one page shows that the two rows share a receipt instead of getting one each.
  EXPECT_EQ(Paginas(Pdfs()[0]), 1);
  const QString t = Texto(Pdfs()[0]);
  // The sums to find are 51.72 + 34.48 = 86.20 net, 8.28 + 5.52 = 13.80 tax and 100.00 in total;
  // cash and cheque each add 30 + 20 = 50.00. The row totals are 60.00 and 40.00.
  for (const char *s : {"Comercial Tarsel, C.A.", "J-29876543-1", "Calle Real 5, Barquisimeto", "Recibo de Pago",
                        "Inversiones Mérida", "C001", "V-12345678-9", "Av. Las Américas 40, Mérida", "0000000005",
                        "0000000006", "0000000101", "0000000102", "Abono diciembre", "00123456", "51.72", "8.28",
                        "60.00", "40.00", "86.20", "13.80", "100.00", "50.00"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
  for (const char *s : {"0000000004", "0000000099", "Pago anterior"}) EXPECT_FALSE(t.contains(s)) << s;
}

// A provider debit note that cancelled an invoice: the provider's fiscal data come from its
// record, the note's number and amounts from the payables row.
TEST_F(NotasCuentas, UnaNotaDeDebitoDeProveedorMuestraProveedorYMontos) {
  {
    plat::Table p;
    ASSERT_TRUE(AbrirTabla(p, contexto->RutaDatos, "TBPROVEE", ""));
    // The second provider is there to be told apart: if the layout took its data from the wrong
    // record, J-00000000-0 would appear, and the test checks that it does not.
    const QList<QStringList> provs = {{"P001", "Distribuidora Andina", "J-31112223-4", "Zona Industrial 2, Valencia"},
                                      {"P002", "Otro Proveedor", "J-00000000-0", "Otra dirección"}};
    for (const QStringList &v : provs) {
      ASSERT_TRUE(AgregarRegistro(p));
      p.field("Id").setString(v[0]);
      p.field("Nombre").setString(v[1]);
      p.field("R.I.F.").setString(v[2]);
      p.field("Dirección").setString(v[3]);
      p.field("Teléfono").setString("0241-8712345");
      ASSERT_TRUE(GrabarRegistro(p));
    }
  }
  // ND-4410 has the same type as the printed note and the number next to it, but another provider,
  // so any of its data on the page would mean that the selection let in a row too many.
  Escribir(false, {{"FC-9001", "FCM", 1, "P001", "Distribuidora Andina", "Compra a crédito", 500, 80},
                   {"ND-4410", "NDB", 1, "P002", "Otro Proveedor", "Otra nota", 7, 0, "FCM", "FC-7000"},
                   {"ND-4411", "NDB", 1, "P001", "Distribuidora Andina", "Devolución de mercancía", 100, 16, "FCM",
                    "FC-9001"}});
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));
  TImpresionDocumento impresion(13);
  impresion.UnSoloDocumento = false;
  ASSERT_TRUE(impresion.Imprimir(4510, kImprimirDocumento, {"ND-4411", "NDB"}));
  ASSERT_EQ(Pdfs().size(), 1);
  const QString t = Texto(Pdfs()[0]);
  // The dates are the fixed ones Escribir stores, printed day first; 116.00 is the note's 100 net
  // plus 16 tax.
  for (const char *s : {"Comercial Tarsel, C.A.", "Nota de Débito", "ND-4411", "P001", "Distribuidora Andina",
                        "J-31112223-4", "Zona Industrial 2, Valencia", "FC-9001", "Devolución de mercancía", "100.00",
                        "16.00", "116.00", "14/12/2026", "13/01/2027"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
  for (const char *s : {"ND-4410", "Otro Proveedor", "J-00000000-0", "FC-7000"}) EXPECT_FALSE(t.contains(s)) << s;
}

// Every account document at the longest description its rows hold, two rows of one number: each
// row's description prints whole in its column, wrapped, the second row and the totals below it.
TEST_F(NotasCuentas, LaDescripcionMasLargaDeCadaFilaSeImprimeEntera) {
  plat::Table t(contexto->RutaDatos, "TRCXC");
  t.open();
  // The length is read from the table itself, so the test follows the schema if the column is
  // widened or narrowed.
  const int largo = t.field("Concepto").size();
  t.close();
  const QString uno = tarsel_test::PalabrasHasta(largo);
  // The prefix takes five characters, hence the five fewer asked for after it. It also makes the
  // two descriptions differ from their first word, so each can be looked for separately.
  const QString dos = QStringLiteral("Otra ") + tarsel_test::PalabrasHasta(largo - 5);
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));
  const struct {
    int tipo, id;
    const char *codigo, *transaccion;
  } casos[] = {{10, 4500, "NOTDEBC", "NDB"}, {12, 4490, "NOTCREC", "NCR"}, {14, 4503, "PAGC", "PAG"},
               {16, 4504, "CHQDEVC", "CHD"}, {11, 4505, "NOTCREP", "NCR"}, {13, 4510, "NOTDEBP", "NDB"},
               {15, 4517, "PAGP", "PAG"},    {17, 4518, "CHQDEVP", "CHD"}};
  int n = 0;
  for (const auto &c : casos) {
    SCOPED_TRACE(c.codigo);
    // Even kinds print from the receivables, odd ones from the payables; this picks the table the
    // rows go to.
    const bool cliente = c.tipo % 2 == 0;
    // Gives L000000001, L000000002 and so on. The rows of earlier cases stay in the tables through
    // the loop, so each case needs a number of its own to print just its two rows.
    const QString numero = QStringLiteral("L%1").arg(++n, 9, 10, QLatin1Char('0'));
    Escribir(cliente, {{numero, c.transaccion, 1, "X01", "Parte", uno, 100, 16, "FCR", "0000000001"},
                       {numero, c.transaccion, 2, "X01", "Parte", dos, 50, 8, "FCR", "0000000002"}});
    TImpresionDocumento impresion(c.tipo);
    impresion.Preliminar = true;
    rpt::RenderedReport r;
    // The preview callback renders the bound report into r, where the placed texts can be
    // examined, instead of printing a PDF. It must be set before Imprimir, which is what leads to
    // the call.
    impresion.MostrarPreliminar = [&](rpt::Report &reporte, const std::function<void()> &) { r = rpt::Render(reporte); };
    ASSERT_TRUE(impresion.Imprimir(c.id, kImprimirDocumento, {numero, c.transaccion}));
    // Both rows, and the header's description of the first.
    EXPECT_EQ(tarsel_test::RevisarTextosLargos(r, {uno, dos}, {"LTotales"}), 3);
  }
}

// A second installation writes only what is missing: a layout the user redesigned stays as the
// user saved it.
TEST_F(NotasCuentas, InstalarDeNuevoConservaElFormatoDelUsuario) {
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));
  const QString pagc = QDir(contexto->RutaReportes).filePath("PAGC.QR2");
  rpt::Report r;
  ConfiguracionImpresion conf;
  ASSERT_TRUE(CargarReporte(pagc, r, conf));
  auto *titulo = r.findAs<rpt::Label>("TituloDocumento");
  ASSERT_NE(titulo, nullptr);
  titulo->caption = "Comprobante de Abono";
  // The print settings read with the layout are written back beside the changed title, so the file
  // remains a complete layout as a user would save it.
  ASSERT_TRUE(rpt::LayoutFile::save(pagc, r, [&] { return BloqueImpresion(conf); }));
  QFile f(pagc);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The whole file is kept for a byte comparison, which would show any rewriting, even one that
  // left the title alone.
  const QByteArray delUsuario = f.readAll();
  f.close();
  // Removing a different layout gives the second installation one file to write, so the test sees
  // it restore what is missing and leave the changed layout alone in the same run.
  ASSERT_TRUE(QFile::remove(QDir(contexto->RutaReportes).filePath("NOTDEBC.QR2")));

  EXPECT_EQ(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos,
            QStringList({"NOTDEBC.QR2"}));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), delUsuario);
  EXPECT_TRUE(QFile::exists(QDir(contexto->RutaReportes).filePath("NOTDEBC.QR2")));
  // With nothing missing any more, a further installation reports no file written.
  EXPECT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.isEmpty());
}

// The rows the receivables object writes for a payment print on the installed layout: the object
// saves a payment over two open invoices and hands its print to the print container.
TEST_F(NotasCuentas, UnPagoGrabadoPorLaCuentaSeImprimeConSusFacturas) {
  for (int n : {2465 /*TBCONTAD*/, 3260 /*TRCAJDIA*/, 4010 /*TRLIBROS*/, 3130 /*TBVENDED*/}) {
    plat::Table t;
    t.setFolder(contexto->RutaDatos);
    CrearTablaDesdeEsquema(t, n, false);
  }
  contexto->PausaReintentoMs = 1;
  {
    plat::Table c(contexto->RutaDatos, "TBCONTAD");
    c.open();
    c.append();
    // Every counter set here gets the same value, so the expected numbers do not depend on which
    // one payments use: the two rows come out as 0000000007 and 0000000008.
    for (int i = 0; i < 15; ++i) c.field(i).setInteger(7);
    c.post();
    plat::Table t(contexto->RutaDatos, "TBCLIENT");
    t.open();
    t.append();
    t.field("Id").setString("C9");
    t.field("Nombre").setString("Ferretería El Tornillo");
    t.field("R.I.F.").setString("J-40111222-3");
    t.field("Dirección").setString("Calle 8 con Av. 5, Maracaibo");
    t.field("Denominación fiscal").setString("NC");
    t.field("Días de crédito").setInteger(30);
    t.post();
  }
  Escribir(true, {{"0000000101", "FCR", 1, "C9", "Ferretería El Tornillo", "Factura 101", 60, 0},
                  {"0000000102", "FCR", 1, "C9", "Ferretería El Tornillo", "Factura 102", 40, 0}});
  {
    // Escribir does not set Saldo. Each invoice gets its full total as balance here, 60 and 40, so
    // that both count as open and can be paid whole below.
    plat::Table t(contexto->RutaDatos, "TRCXC");
    t.open();
    for (t.first(); !t.eof(); t.next()) {
      t.edit();
      t.field("Saldo").setFloat(t.field("Monto total").asFloat());
      t.post();
    }
  }
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos.contains("PAGC.QR2"));

  TCXC cxc;
  std::unique_ptr<TImpresionDocumento> impresion;
  bool impreso = false;
  // Stands in for the program's printing: it copies the request made by the account object into a
  // print container. impreso starts false, so the later ASSERT fails both when the printing fails
  // and when this was never called.
  cxc.Impresora = [&](const TImpresionCuenta &d) {
    impresion = std::make_unique<TImpresionDocumento>(d.TipoImpresion);
    impresion->UnSoloDocumento = d.UnSoloDocumento;
    impresion->Titulo = d.Titulo;
    impreso = impresion->Imprimir(d.IdFormato, kImprimirDocumento,
                                  {d.DocumentoDesde, d.TipoDocumento, QString(), d.DocumentoHasta});
  };
  ASSERT_TRUE(cxc.Ejecutar());
  tarsel_test::ScriptedDialogs dialogos;
  cxc.AsignarID("C9");
  cxc.AsignarTipoOperacion(PAG);
  cxc.CargarDocumentosAbiertos();
  // The positions refer to the list that CargarDocumentosAbiertos has just filled, so loading
  // comes first; the two amounts are then added up before the payment is saved.
  ASSERT_TRUE(cxc.AplicarCancelacion(0, 60));
  ASSERT_TRUE(cxc.AplicarCancelacion(1, 40));
  cxc.SumarCancelaciones();
  cxc.Descripcion = "Pago de noviembre";
  ASSERT_TRUE(cxc.Registrar());
  ASSERT_TRUE(impreso);
  ASSERT_EQ(Pdfs().size(), 1);
  const QString t = Texto(Pdfs()[0]);
  // The fiscal number and address expected are those of the customer's record, not the ones
  // Escribir put on the invoices, so the saved payment rows must have taken them from the
  // customer.
  for (const char *s : {"Comercial Tarsel, C.A.", "Recibo de Pago", "Ferretería El Tornillo", "J-40111222-3",
                        "Calle 8 con Av. 5, Maracaibo", "0000000007", "0000000008", "0000000101", "0000000102",
                        "Pago de noviembre", "60.00", "40.00", "100.00"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
}

}  // namespace
