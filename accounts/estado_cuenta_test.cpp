// The account reports over fixture account rows: through the form's filters, the binder and the
// installed layouts, to pages and to PDF.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "accounts/estado_cuenta.h"
#include "accounts/reportes_cuentas.h"
#include "core/base/contexto.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "support/fixtures.h"

namespace {

// Stands in for the system's printers so that printing needs no user: it offers a single printer
// and accepts the dialog at once with that printer and one copy.
class ImpresoraPdf : public TSistemaImpresoras {
 public:
  QStringList Impresoras() override { return {QStringLiteral("PDF")}; }
  QString Predeterminada() override { return QStringLiteral("PDF"); }
  bool DialogoImpresion(int &indice, int &copias, bool, int &, int &) override {
    indice = 0;
    copias = 1;
    return true;
  }
};

// Dates are offsets, negative for the past: emision -60 and vence -15 is a document issued sixty
// days ago and fifteen days overdue.
struct Movimiento {
  QString cuenta, documento, tipo;
  int emision, vence;  // days from today
  double monto, saldo;
};

// Every test gets its own temporary folder with empty tables and the installed layouts, then adds
// accounts and movements before creating a form.
class ReportesCuentas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    contexto->RutaDatos = dir.filePath("Datos");
    contexto->RutaReportes = dir.filePath("Reportes");
    QDir().mkpath(contexto->RutaDatos);
    QDir().mkpath(contexto->RutaReportes);
    // The tables must exist before a form is created, because CrearEstadoCuenta returns nullptr
    // when one of its lookup tables cannot be opened.
    for (int n : {2935, 3300, 3091, 3360, 4040, 3130, 2917}) {
      plat::Table t;
      t.setFolder(contexto->RutaDatos);
      CrearTablaDesdeEsquema(t, n, false);
    }
    ASSERT_EQ(InstalarReportesCuentas(contexto->RutaReportes), 8);
    // Registers the address of a fixture member, which is why TearDown sets it back to null before
    // the fixture is destroyed.
    FijarSistemaImpresoras(&impresoras);
  }
  void TearDown() override {
    FijarSistemaImpresoras(nullptr);
    // TearDown runs before the members are destroyed, so the database is released before the
    // temporary folder is removed.
    plat::Database::Release(contexto->RutaDatos);
  }

  void Cuenta(bool cliente, const QString &id, const QString &nombre, const QString &categoria = QString()) {
    plat::Table t(contexto->RutaDatos, cliente ? "TBCLIENT" : "TBPROVEE");
    t.open();
    t.append();
    t.field("Id").setString(id);
    t.field("Nombre").setString(nombre);
    if (cliente) t.field("Categoría").setString(categoria);
    t.post();
  }
  // Rows are dated from the current day, so the days overdue come out the same whenever the tests
  // run.
  void Mover(bool cliente, const QList<Movimiento> &ms) {
    plat::Table t(contexto->RutaDatos, cliente ? "TRCXC" : "TRCXP");
    t.open();
    const QDate hoy = QDate::currentDate();
    // Numbers provider rows from 1 within one call; customer rows have no such field. Put all
    // provider movements of a test in a single call, as a second one would start at 1 again.
    int orden = 1;
    for (const Movimiento &m : ms) {
      t.append();
      t.field("Documento").setString(m.documento);
      t.field("Tipo documento").setString(m.tipo);
      t.field(cliente ? "Cliente" : "Proveedor").setString(m.cuenta);
      if (!cliente) t.field("Orden").setInteger(orden++);
      t.field("Concepto").setString("Movimiento " + m.documento);
      t.field("Emisión").setDate(hoy.addDays(m.emision));
      t.field("Vence").setDate(hoy.addDays(m.vence));
      t.field("Monto total").setFloat(m.monto);
      t.field("Saldo").setFloat(m.saldo);
      t.field("Usuario").setString("ADMIN");
      t.post();
    }
  }

  // Previews the form's report; the pages' texts by control name, in print order.
  QList<QPair<QString, QString>> Vista(TEstadoCuentaForm &f, bool pdf = false) {
    QList<QPair<QString, QString>> textos;
    // Reset here, so llamadas tells whether this call reached the preview and not how many there
    // were in the test.
    llamadas = 0;
    // Takes the place of the preview window and renders the report directly. The lambda holds
    // references to locals of Vista and stays in the form afterwards, so preview a form only
    // through Vista, which installs a fresh one.
    f.MostrarPreliminar = [&](rpt::Report &r, const std::function<void()> &imprimir) {
      ++llamadas;
      const rpt::RenderedReport out = rpt::Render(r);
      for (const rpt::Page &p : out.pages)
        for (const rpt::Primitive &x : p.items)
          if (x.kind == rpt::Primitive::Kind::Text) textos << qMakePair(x.name, x.text);
      // Runs the print action the preview receives, so printing goes through the same path as from
      // the preview window.
      if (pdf) imprimir();
    };
    f.PreviewClick();
    return textos;
  }
  // Keeps the print order, so the lists can be compared line by line. A control that printed
  // nothing gives an empty list, and value(0) on it an empty string.
  static QStringList De(const QList<QPair<QString, QString>> &t, const QString &nombre) {
    QStringList r;
    for (const auto &p : t)
      if (p.first == nombre) r << p.second;
    return r;
  }

  QTemporaryDir dir;
  TContextoInstalado contexto;
  ImpresoraPdf impresoras;
  int llamadas = 0;
};

// The balances are powers of two, so each sum shows which documents went into it: 3 is D0 and D15,
// 4 is D16, 8 is D31 and 16 is D46. The total of 31 proves that DF, with 32, stayed out.
TEST_F(ReportesCuentas, LasBandasDeVencimientoRepartenCadaSaldoPorSusDias) {
  Cuenta(true, "C01", "Cliente Uno");
  // Overdue by 0, 15, 16, 31 and 46 days; one not yet due, which the overdue analysis leaves out.
  Mover(true, {{"C01", "D0", "FCR", -60, 0, 500, 1},   {"C01", "D15", "FCR", -60, -15, 500, 2},
               {"C01", "D16", "NDB", -60, -16, 500, 4}, {"C01", "D31", "FCR", -60, -31, 500, 8},
               {"C01", "D46", "CHD", -60, -46, 500, 16}, {"C01", "DF", "FCR", -1, 10, 500, 32}});
  std::unique_ptr<TEstadoCuentaForm> f(CrearEstadoCuenta(7));
  ASSERT_TRUE(f);
  const auto t = Vista(*f);
  ASSERT_EQ(llamadas, 1);
  EXPECT_EQ(De(t, "PrimerCorte").value(0), "A 15 días");
  EXPECT_EQ(De(t, "SegundoCorte").value(0), "de 16 a 30 días");
  EXPECT_EQ(De(t, "TercerCorte").value(0), "de 31 a 45 días");
  EXPECT_EQ(De(t, "CuartoCorte").value(0), "más de 45 días");
  const auto &fin = f->Enlace()->Totales(2).Bandas;
  EXPECT_DOUBLE_EQ(fin[0], 3);
  EXPECT_DOUBLE_EQ(fin[1], 4);
  EXPECT_DOUBLE_EQ(fin[2], 8);
  EXPECT_DOUBLE_EQ(fin[3], 16);
  // Sorted because the print order is not what is tested here. The sort is by text, which for
  // these values matches the numeric order.
  QStringList dias = De(t, "DiasVencidos");
  dias.sort();
  EXPECT_EQ(dias, QStringList({"0", "15", "16", "31", "46"}));
  // Each line's amount stands in its own band's column.
  EXPECT_TRUE(De(t, "Corte1").contains("1.00"));
  EXPECT_TRUE(De(t, "Corte2").contains("4.00"));
  EXPECT_TRUE(De(t, "Corte3").contains("8.00"));
  EXPECT_TRUE(De(t, "Corte4").contains("16.00"));
  EXPECT_EQ(De(t, "TotalFinalCortes").value(0), "31.00");
}

// The balance printed is a running one built from the amounts: the invoice gives 100 and the
// payment takes 30, leaving 70, although the payment's own saldo is 0.
TEST_F(ReportesCuentas, ElEstadoDeCuentaNombraLosTiposEnSusCondiciones) {
  Cuenta(true, "C01", "Cliente Uno");
  Mover(true, {{"C01", "F1", "FCR", -5, 25, 100, 100}, {"C01", "P1", "PAG", -2, -2, 30, 0}});
  std::unique_ptr<TEstadoCuentaForm> f(CrearEstadoCuenta(1));
  ASSERT_TRUE(f);
  const auto t = Vista(*f);
  // The expected text follows its own order, not that of the list on the form, where FCR stands
  // between NCR and PAG and CHD comes last after PAG.
  EXPECT_TRUE(De(t, "CampoCondiciones").join("\n").contains("Tipo(s) de Transaccion(es): NDB, NCR, PAG, CHD"))
      << De(t, "CampoCondiciones").join("|").toStdString();
  EXPECT_EQ(De(t, "Saldo"), QStringList({"100.00", "70.00"}));
  EXPECT_EQ(De(t, "TotalFinalSaldo").value(0), "70.00");
}

TEST_F(ReportesCuentas, AgruparPorCategoriaDaUnPiePorCategoriaConSusTotales) {
  Cuenta(true, "C01", "Uno", "A");
  Cuenta(true, "C02", "Dos", "B");
  Cuenta(true, "C03", "Tres", "A");
  Cuenta(true, "C04", "Cuatro", "B");  // no movements: no line and no effect
  Mover(true, {{"C01", "F1", "FCR", -5, 25, 100, 100},
               {"C02", "F2", "FCR", -5, 25, 40, 40},
               {"C02", "P2", "PAG", -1, -1, 15, 0},
               {"C03", "N3", "NDB", -3, 25, 7, 7}});
  std::unique_ptr<TEstadoCuentaForm> f(CrearEstadoCuenta(1));
  ASSERT_TRUE(f);
  f->OrdenNombre->setChecked(true);  // grouping orders by category and code whatever was chosen
  f->chAgruparPorCat->setChecked(true);
  const auto t = Vista(*f);
  // Category A adds 100 from C01 and 7 from C03, giving 107; category B has 40 of debits less 15
  // of credits, giving 25. Together they make the 132 of the final total.
  EXPECT_EQ(De(t, "TotalSaldoPorCat"), QStringList({"107.00", "25.00"}));
  EXPECT_EQ(De(t, "TotalDebitosPorCat"), QStringList({"107.00", "40.00"}));
  EXPECT_EQ(De(t, "TotalCreditosPorCat"), QStringList({"0.00", "15.00"}));
  EXPECT_EQ(De(t, "NombreCategoria"), QStringList({"Categoría: A", "Categoría: B"}));
  // C03 comes before C02 because the category is compared first. By name the order would have been
  // Dos, Tres, Uno.
  EXPECT_EQ(De(t, "Cuenta"), QStringList({"C01  Uno", "C03  Tres", "C02  Dos"}));
  EXPECT_EQ(De(t, "TotalFinalSaldo").value(0), "132.00");
}

TEST_F(ReportesCuentas, DesdeSinHastaEsUnSoloCodigo) {
  for (const char *c : {"C01", "C02", "C03"}) Cuenta(true, c, QString("Cliente ") + c);
  Mover(true, {{"C01", "F1", "FCR", -5, 25, 10, 10}, {"C02", "F2", "FCR", -5, 25, 20, 20},
               {"C03", "F3", "FCR", -5, 25, 30, 30}});
  std::unique_ptr<TEstadoCuentaForm> f(CrearEstadoCuenta(3));
  ASSERT_TRUE(f);
  f->IDMaster->Desde->setText("C02");
  // Calls what leaving the box would call, since no focus moves in the test. For a known code it
  // copies the lower bound into the empty upper one and looks up the name.
  f->SalirFiltro(*f->IDMaster, true);
  EXPECT_EQ(f->IDMaster->Hasta->text(), "C02");
  EXPECT_EQ(f->IDMaster->NombreDesde->text(), "Cliente C02");
  const auto t = Vista(*f);
  EXPECT_EQ(De(t, "Cuenta"), QStringList({"C02  Cliente C02"}));
  EXPECT_EQ(f->Enlace()->CuentaDesde, "C02");
  EXPECT_EQ(f->Enlace()->CuentaHasta, "C02");
  EXPECT_TRUE(De(t, "CampoCondiciones").join("\n").contains("Cliente(s): "));
  // An unknown code says so beside the box, and is still a bound.
  f->IDMaster->Desde->setText("X9");
  f->IDMaster->Hasta->clear();
  f->SalirFiltro(*f->IDMaster, true);
  EXPECT_EQ(f->IDMaster->NombreDesde->text(), "Disculpe el Id ingresado no existe");
  QString d, h;
  // The upper bound is C03 and not X9, so an unknown code is not copied into the other box as a
  // known one is.
  EXPECT_TRUE(TFormularioReporte::ObtenerRango(*f->IDMaster, d, h));
  EXPECT_EQ(d, "X9");
  EXPECT_EQ(h, "C03");  // the empty box runs to the last code
}

TEST_F(ReportesCuentas, SinLayoutNoHayVistaPreviaHastaReabrir) {
  Cuenta(true, "C01", "Uno");
  Mover(true, {{"C01", "F1", "FCR", -5, -1, 10, 10}});
  // Removed before the first preview, which is when the form loads its layout; the form itself is
  // still created without it.
  QFile::remove(QDir(contexto->RutaReportes).filePath("VENCCLI.QR2"));
  std::unique_ptr<TEstadoCuentaForm> f(CrearEstadoCuenta(7));
  ASSERT_TRUE(f);
  tarsel_test::ScriptedDialogs cajas;
  Vista(*f);
  EXPECT_EQ(llamadas, 0);
  // The failure is kept: the layout coming back does not help this window.
  EXPECT_EQ(InstalarReportesCuentas(contexto->RutaReportes), 1);
  Vista(*f);
  EXPECT_EQ(llamadas, 0);
  // The failed load shows no message box, unlike the incomplete layout in the next test.
  EXPECT_TRUE(cajas.shown().isEmpty());
  std::unique_ptr<TEstadoCuentaForm> otra(CrearEstadoCuenta(7));
  Vista(*otra);
  EXPECT_EQ(llamadas, 1);
}

TEST_F(ReportesCuentas, UnLayoutSinLasCuentasEsIncompletoYLoDice) {
  Cuenta(false, "P01", "Proveedor Uno");
  rpt::Report r;
  ArmarReporteCuenta(2, r);
  // The layout stays readable, but the data set no longer has the name looked for, so the failure
  // comes from the binding and not from the file.
  r.findDataSet("TRCXP_Tabla")->name = "Movimientos";
  ASSERT_TRUE(rpt::LayoutFile::save(QDir(contexto->RutaReportes).filePath("ESTCTAP.QR2"), r));
  std::unique_ptr<TEstadoCuentaForm> f(CrearEstadoCuenta(2));
  ASSERT_TRUE(f);
  tarsel_test::ScriptedDialogs cajas;
  Vista(*f);
  Vista(*f);
  EXPECT_EQ(llamadas, 0);
  // Two previews but one message: the form remembers the failure and does not bind again.
  EXPECT_EQ(cajas.numbers(), QList<int>({1057}));  // once: later tries answer at once
}

TEST_F(ReportesCuentas, LosOchoReportesSeImprimenEnPdfDesdeLaVistaPrevia) {
  // The file name takes the report title in place of %t, which is how the loop below finds each
  // PDF. The variable has to stay set while the loop prints, so env lives to the end of the test.
  tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + dir.filePath("%t.pdf"));
  Cuenta(true, "C01", "Distribuidora El Sol, C.A.", "A");
  Cuenta(true, "C02", "Ferretería La Llave", "B");
  Cuenta(false, "P01", "Papelera Nacional, S.A.");
  Cuenta(false, "P02", "Suministros Orinoco");
  Mover(true, {{"C01", "0000000101", "FCR", -40, -10, 1500, 1500}, {"C01", "0000000102", "PAG", -20, -20, 500, 0},
               {"C01", "0000000103", "NCR", -15, -15, 120, 0},    {"C02", "0000000201", "FCR", -60, -35, 980.5, 980.5},
               {"C02", "0000000202", "NDB", -3, 12, 45, 45},      {"C02", "0000000203", "CHD", -50, -48, 300, 300}});
  Mover(false, {{"P01", "A-1001", "FCM", -30, -5, 2200, 2200}, {"P01", "A-1002", "NDB", -10, -10, 700, 0},
                {"P01", "A-1003", "PAG", -8, -8, 400, 0},      {"P02", "B-77", "FCM", -70, -50, 1250, 1250},
                {"P02", "B-78", "NCR", -20, 20, 90, 90}});
  for (int tipo = 1; tipo <= 8; ++tipo) {
    std::unique_ptr<TEstadoCuentaForm> f(CrearEstadoCuenta(tipo));
    ASSERT_TRUE(f);
    Vista(*f, true);
    ASSERT_EQ(llamadas, 1) << tipo;
    QString titulo = f->windowTitle();
    const QString pdf = dir.filePath(titulo + ".pdf");
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    QProcess p;
    // Needs pdftotext on the machine; if it cannot start, waitForFinished returns false and the
    // test stops here.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(titulo)) << tipo;
    // Either account is enough, because the types of a kind can leave one out: kind 5 shows
    // payments and credit notes, and only C01 has these.
    EXPECT_TRUE(texto.contains(tipo % 2 ? "C01" : "P01") || texto.contains(tipo % 2 ? "C02" : "P02")) << tipo;
    EXPECT_TRUE(texto.contains("Total general")) << tipo;
    // The PDFs vanish with the temporary folder, so setting this variable to an existing folder
    // keeps copies to look at. QFile::copy does not overwrite, so files already there stay as they
    // are.
    if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
      QFile::copy(pdf, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath(QFileInfo(pdf).fileName()));
  }
}

}  // namespace
