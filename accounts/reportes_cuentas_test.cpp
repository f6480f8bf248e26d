// The eight account reports over fixture account rows. The binder runs without a window: the
// installed layout, a filter value built by hand, the rendered pages. The golden files under
// testdata/reportes/ hold each report's pages as text (controls, boxes, texts), so a change to a
// layout, the binder or the engine shows up as a readable difference; run with
// TARSEL_REESCRIBIR_DORADOS=1 to write them anew after a change meant to alter them. The window
// is tested last: its boxes, the ranges it hands on, and printing to PDF.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "accounts/ventanas/estado_cuenta.h"
#include "accounts/mantmult.h"
#include "printing/campo_sistema.h"
#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "core/base/tipos.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "platform/report/sink.h"
#include "printing/ventanas/formulario_reporte.h"
#include "printing/layouts_predeterminados.h"
#include "support/textos_largos_prueba.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"

namespace {

using tarsel_test::TImpresoraPdfPrueba;

// One row of TRCXC or TRCXP as Mover writes it. Both day counts are offsets: from 2026-03-15,
// emision -40 is 2026-02-03 and vence -10 is 2026-03-05, while a positive vence has yet to fall
// due.
struct Movimiento {
  QString cuenta, documento, tipo;
  int emision, vence;  // days from the working date
  // The amount is written as given and the fixtures keep it positive: the document type decides
  // whether it adds or subtracts. The open balance is given apart, so a row may total 500 and owe
  // 0.
  double monto, saldo;
};

using Textos = QList<QPair<QString, QString>>;

// Each test gets its own folder with empty tables and freshly installed layouts, fills in accounts
// and movements, and then goes one of two ways: Ejecutar for the binder alone, or Vista for a
// window.
class ReportesCuentas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    contexto->RutaDatos = dir.filePath("Datos");
    contexto->RutaReportes = dir.filePath("Reportes");
    QDir().mkpath(contexto->RutaDatos);
    // Cuenta and Mover open their tables by name and do not create them, so every table they write
    // to has to be made here, before a test body runs.
    for (int n : {2935, 3300, 3091, 3360, 4040, 3130, 2917}) {
      plat::Table t;
      t.setFolder(contexto->RutaDatos);
      CrearTablaDesdeEsquema(t, n, false);
    }
    InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
    // A layout that was not installed stops SetUp here, naming its kind, and the test body is not
    // run; otherwise every later check would fail for a less obvious reason.
    for (int tipo = 1; tipo <= 8; ++tipo) ASSERT_TRUE(QFile::exists(Layout(tipo))) << tipo;
    // The printer system is registered by address and belongs to this fixture, so TearDown has to
    // set it back to null before the fixture is destroyed.
    FijarSistemaImpresoras(&impresoras);
    RegistrarReportesCuentas();
  }
  void TearDown() override {
    // The order matters: the binder goes before the report it was bound to, the report closes its
    // data sets before it is freed, and the database is released last, once nothing here still
    // reads from it.
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
    FijarSistemaImpresoras(nullptr);
    plat::Database::Release(contexto->RutaDatos);
  }

  // The path follows the program's own chain, from kind to catalogue id to report code, so kind 7
  // gives VENCCLI.QR2 in the reports folder.
  static QString Layout(int tipo) {
    return QDir(Contexto().RutaReportes).filePath(CodigoReporte(TMantMult::IdCatalogo(tipo)) + ".QR2");
  }

  // The category is written for customers only; one passed for a provider is ignored.
  void Cuenta(bool cliente, const QString &id, const QString &nombre, const QString &categoria = QString()) {
    plat::Table t(contexto->RutaDatos, cliente ? "TBCLIENT" : "TBPROVEE");
    t.open();
    t.append();
    t.field("Id").setString(id);
    t.field("Nombre").setString(nombre);
    if (cliente) t.field("Categoría").setString(categoria);
    t.post();
  }
  void Mover(bool cliente, const QList<Movimiento> &ms) {
    plat::Table t(contexto->RutaDatos, cliente ? "TRCXC" : "TRCXP");
    t.open();
    // The offsets count from the same working date that Ejecutar hands to the filter, so "15 days
    // overdue" means the same to the rows and to the report.
    const QDate hoy = FechaDeTrabajo().date();
    // The order number starts again at 1 on each call and is stored for providers only. A test
    // that calls this twice for providers would repeat numbers; the customer rows may be added
    // over several calls.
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
  // Two customers in two categories and two providers, with every kind of movement.
  void Muestra() {
    // The golden pages are printed from these rows, so changing a name, date or amount here
    // changes the expected files of every kind that shows it.
    Cuenta(true, "C01", "Distribuidora El Sol, C.A.", "A");
    Cuenta(true, "C02", "Ferretería La Llave", "B");
    Cuenta(false, "P01", "Papelera Nacional, S.A.");
    Cuenta(false, "P02", "Suministros Orinoco");
    // With invoices, debit notes and returned cheques adding, and payments and credit notes
    // subtracting, C01 ends at 1500 - 500 - 120 = 880 and C02 at 980.50 + 45 + 300 = 1325.50.
    Mover(true, {{"C01", "0000000101", "FCR", -40, -10, 1500, 1500}, {"C01", "0000000102", "PAG", -20, -20, 500, 0},
                 {"C01", "0000000103", "NCR", -15, -15, 120, 0},    {"C02", "0000000201", "FCR", -60, -35, 980.5, 980.5},
                 {"C02", "0000000202", "NDB", -3, 12, 45, 45},      {"C02", "0000000203", "CHD", -50, -48, 300, 300}});
    Mover(false, {{"P01", "A-1001", "FCM", -30, -5, 2200, 2200}, {"P01", "A-1002", "NDB", -10, -10, 700, 0},
                  {"P01", "A-1003", "PAG", -8, -8, 400, 0},      {"P02", "B-77", "FCM", -70, -50, 1250, 1250},
                  {"P02", "B-78", "NCR", -20, 20, 90, 90}});
  }

  // Runs the binder of a kind on its installed layout with the window's starting filter, changed
  // by `ajustar`: the pages, with no window anywhere.
  rpt::RenderedReport Ejecutar(int tipo, const std::function<void(TFiltroReporte &)> &ajustar = {}) {
    // A test may run this several times, so what the last run left is undone first, binder before
    // report. The new binder stays in `enlace` after the return, which lets tests read its options
    // and totals.
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte = std::make_unique<rpt::Report>();
    // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this one
    // returns the pages.
    EXPECT_TRUE(rpt::LayoutFile::load(Layout(tipo), *reporte));
    reporte->openDataSets(contexto->RutaDatos);
    reporte->vocabulary = VocabularioTarsel();  // as every print path of the program
    enlace = std::make_unique<TMantMult>(tipo);
    EXPECT_TRUE(enlace->Enlazar(*reporte));
    // The filter starts from the kind's own description, so without `ajustar` the pages are those
    // of an untouched window. The binder is already bound when it receives the filter, and
    // rendering comes after both.
    TFiltroReporte filtro(TMantMult::Descripcion(tipo), FechaDeTrabajo().date());
    if (ajustar) ajustar(filtro);
    enlace->AplicarFiltro(filtro);
    reporte->setTitle(TituloReporte(TMantMult::IdCatalogo(tipo)));
    return rpt::Render(*reporte);
  }
  static Textos TextosDe(const rpt::RenderedReport &out) {
    // Texts are taken page by page in drawing order, so a control that prints on several rows
    // appears once for each, in reading sequence for the checks below.
    Textos t;
    for (const rpt::Page &p : out.pages)
      for (const rpt::Primitive &x : p.items)
        if (x.kind == rpt::Primitive::Kind::Text) t << qMakePair(x.name, x.text);
    return t;
  }
  static QStringList De(const Textos &t, const QString &nombre) {
    // Repeats are kept, which is how tests count footers and lines. With no match the list is
    // empty, and value(0) on it gives an empty string, so a missing text fails a comparison
    // without an invalid access.
    QStringList r;
    for (const auto &p : t)
      if (p.first == nombre) r << p.second;
    return r;
  }

  // Previews a window's report; the pages' texts.
  Textos Vista(TFormularioReporte &f, bool pdf = false) {
    // The handler is set anew on each call because it fills this call's own `textos`. If the
    // window never reaches its preview, the list comes back empty and `llamadas` stays at 0, which
    // is what the failure tests look for.
    Textos textos;
    llamadas = 0;
    f.MostrarPreliminar = [&](rpt::Report &r, const std::function<void()> &imprimir) {
      ++llamadas;
      textos = TextosDe(rpt::Render(r));
      // Printing is asked for from inside the preview, while the report passed to the handler is
      // still alive.
      if (pdf) imprimir();
    };
    f.PreviewClick();
    return textos;
  }

  // Declared first, so it is destroyed last: the folder is removed only after the members that
  // work with files inside it are gone.
  QTemporaryDir dir;
  TContextoInstalado contexto;
  // A fixed date keeps the due-date arithmetic and the dates on the golden pages the same on every
  // day the tests run.
  tarsel_test::ScopedEnv fecha{"TARSEL_FECHA", "2026-03-15T10:00:00"};
  TImpresoraPdfPrueba impresoras;
  std::unique_ptr<rpt::Report> reporte;
  // Declared after the report so that, even without TearDown, the binder would be destroyed before
  // it.
  std::unique_ptr<TMantMult> enlace;
  int llamadas = 0;
};

// ---- the binder, without a window ---------------------------------------------------------------

// What each box turns into: the option words the binder prints by.
TEST_F(ReportesCuentas, LasCajasSeVuelvenLasOpcionesDelEnlazador) {
  // One account without movements is enough: these cases look at the option words, not at printed
  // lines.
  Cuenta(true, "C01", "Uno", "A");
  // Both words are compared whole, so a case fails on an option that should not be there as well
  // as on one that is missing.
  struct Caso {
    const char *que;
    int tipo;
    std::function<void(TFiltroReporte &)> ajustar;
    unsigned opciones, subOpciones;
  };
  const QList<Caso> casos = {
      {"starting values", 1, {}, kOrdenCodigo | kDetallado, 0},
      {"by name, one account", 1,
       [](TFiltroReporte &f) { f.FijarEleccion("rgOrdenarPor", 1); f.FijarRango("IDMaster", "C01", "C01"); },
       kOrdenNombre | kRangoCuenta | kDetallado, 0},
      {"page per account needs the detail", 1,
       [](TFiltroReporte &f) { f.FijarMarca("chInicializarPorGrupo", true); f.FijarMarca("chDetallado", false); },
       kOrdenCodigo, 0},
      {"page per account", 1, [](TFiltroReporte &f) { f.FijarMarca("chInicializarPorGrupo", true); },
       kOrdenCodigo | kDetallado | kPaginaPorCuenta, 0},
      {"grouping takes the page per account away", 1,
       [](TFiltroReporte &f) {
         f.FijarMarca("chInicializarPorGrupo", true);
         f.FijarMarca("chAgruparPorCat", true);
         f.FijarMarca("chIniPaginaPorCat", true);
       },
       kOrdenCodigo | kDetallado | kAgruparCategoria | kPaginaPorCategoria, 0},
      {"page per category needs the grouping", 1, [](TFiltroReporte &f) { f.FijarMarca("chIniPaginaPorCat", true); },
       kOrdenCodigo | kDetallado, 0},
      {"dates count only while ticked", 1,
       [](TFiltroReporte &f) { f.FijarFechas("chEntreFecha", false, QDate(2026, 1, 1), QDate(2026, 1, 31)); },
       kOrdenCodigo | kDetallado, 0},
      {"dates", 1, [](TFiltroReporte &f) { f.FijarFechas("chEntreFecha", true, QDate(2026, 1, 1), QDate(2026, 1, 31)); },
       kOrdenCodigo | kDetallado | kRangoFecha, 0},
      {"providers have no categories", 2,
       [](TFiltroReporte &f) { f.FijarRango("IDCatCli", "A", "B"); f.FijarMarca("chAgruparPorCat", true); },
       kOrdenCodigo | kDetallado, 0},
      {"open items", 3, {}, kOrdenCodigo | kDetallado, kSoloAbiertos},
      {"only overdue", 4, [](TFiltroReporte &f) { f.FijarMarca("chMostrarDocumentosVencidos", true); },
       kOrdenCodigo | kDetallado, kSoloAbiertos | kSoloVencidos},
      {"overdue analysis", 7, {}, kOrdenCodigo | kDetallado, kSoloAbiertos | kVencidos},
      {"what falls due, users", 8,
       [](TFiltroReporte &f) { f.FijarEleccion("rgVencimiento", 1); f.FijarRango("IDUsr", "ADMIN", "ADMIN"); },
       kOrdenCodigo | kDetallado | kRangoUsuario, kSoloAbiertos | kPorVencer},
  };
  // The options are read after a complete run, so they are the ones the pages were really printed
  // with.
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.que);
    Ejecutar(c.tipo, c.ajustar);
    EXPECT_EQ(enlace->Opciones, c.opciones);
    EXPECT_EQ(enlace->SubOpciones, c.subOpciones);
  }
}

// The open balances are powers of two, so each band's sum tells which documents fell in it: 3 can
// only be D0 and D15. The document totals are all 500, so a band adding totals in place of
// balances would show at once.
TEST_F(ReportesCuentas, LasBandasDeVencimientoRepartenCadaSaldoPorSusDias) {
  Cuenta(true, "C01", "Cliente Uno");
  // Overdue by 0, 15, 16, 31 and 46 days; one not yet due, which the overdue analysis leaves out.
  Mover(true, {{"C01", "D0", "FCR", -60, 0, 500, 1},   {"C01", "D15", "FCR", -60, -15, 500, 2},
               {"C01", "D16", "NDB", -60, -16, 500, 4}, {"C01", "D31", "FCR", -60, -31, 500, 8},
               {"C01", "D46", "CHD", -60, -46, 500, 16}, {"C01", "DF", "FCR", -1, 10, 500, 32}});
  const Textos t = TextosDe(Ejecutar(7));
  EXPECT_EQ(De(t, "PrimerCorte").value(0), "A 15 días");
  EXPECT_EQ(De(t, "SegundoCorte").value(0), "de 16 a 30 días");
  EXPECT_EQ(De(t, "TercerCorte").value(0), "de 31 a 45 días");
  EXPECT_EQ(De(t, "CuartoCorte").value(0), "más de 45 días");
  // This refers to totals inside the current binder. The next Ejecutar replaces that binder, which
  // is why the second half of the test asks `enlace` again and does not reuse `fin`.
  const auto &fin = enlace->Totales(2).Bandas;
  EXPECT_DOUBLE_EQ(fin[0], 3);
  EXPECT_DOUBLE_EQ(fin[1], 4);
  EXPECT_DOUBLE_EQ(fin[2], 8);
  EXPECT_DOUBLE_EQ(fin[3], 16);
  // The sort compares text, not numbers. It matches numeric order here because the only one-digit
  // value is 0; a 9 would land after 46.
  QStringList dias = De(t, "DiasVencidos");
  dias.sort();
  EXPECT_EQ(dias, QStringList({"0", "15", "16", "31", "46"}));
  // 1 + 2 + 4 + 8 + 16 = 31: the 32 of the document not yet due is in no band and not in the total
  // either.
  EXPECT_EQ(De(t, "TotalFinalCortes").value(0), "31.00");
  // Other cut-offs move the bands and their titles.
  const Textos otros = TextosDe(Ejecutar(7, [](TFiltroReporte &f) {
    // Each band begins the day after the previous cut-off, so 10 and 20 give "de 11 a 20 días".
    // D15 moves out of the first band and joins D16 in the second: 2 + 4 = 6.
    f.FijarNumero("seCorte1", 10);
    f.FijarNumero("seCorte2", 20);
    f.FijarNumero("seCorte3", 40);
  }));
  EXPECT_EQ(De(otros, "SegundoCorte").value(0), "de 11 a 20 días");
  EXPECT_DOUBLE_EQ(enlace->Totales(2).Bandas[0], 1);   // 0 days
  EXPECT_DOUBLE_EQ(enlace->Totales(2).Bandas[1], 6);   // 15, 16
  EXPECT_DOUBLE_EQ(enlace->Totales(2).Bandas[2], 8);   // 31
  EXPECT_DOUBLE_EQ(enlace->Totales(2).Bandas[3], 16);  // 46
}

// The "Saldo" column is the running balance, not the open balance stored in the row: the payment's
// row stores 0 and prints 100 - 30 = 70. With invoices alone ticked, the payment is neither listed
// nor subtracted.
TEST_F(ReportesCuentas, ElEstadoDeCuentaNombraLosTiposEnSusCondicionesYSoloMuestraLosMarcados) {
  Cuenta(true, "C01", "Cliente Uno");
  Mover(true, {{"C01", "F1", "FCR", -5, 25, 100, 100}, {"C01", "P1", "PAG", -2, -2, 30, 0}});
  const Textos t = TextosDe(Ejecutar(1));
  EXPECT_TRUE(De(t, "CampoCondiciones").join("\n").contains("Tipo(s) de Transaccion(es): NDB, NCR, PAG, CHD"))
      << De(t, "CampoCondiciones").join("|").toStdString();
  EXPECT_EQ(De(t, "Saldo"), QStringList({"100.00", "70.00"}));
  EXPECT_EQ(De(t, "TotalFinalSaldo").value(0), "70.00");
  const Textos sinPagos = TextosDe(Ejecutar(1, [](TFiltroReporte &f) { f.FijarTipos("rxTipoTransaccion", {FCR}); }));
  EXPECT_EQ(De(sinPagos, "Saldo"), QStringList({"100.00"}));
}

// Category A adds C01's 100 and C03's 7 to 107; B has C02's 40 less a payment of 15, leaving 25;
// together 132.
TEST_F(ReportesCuentas, AgruparPorCategoriaDaUnPiePorCategoriaConSusTotales) {
  Cuenta(true, "C01", "Uno", "A");
  Cuenta(true, "C02", "Dos", "B");
  Cuenta(true, "C03", "Tres", "A");
  Cuenta(true, "C04", "Cuatro", "B");  // no movements: no line and no effect
  Mover(true, {{"C01", "F1", "FCR", -5, 25, 100, 100},
               {"C02", "F2", "FCR", -5, 25, 40, 40},
               {"C02", "P2", "PAG", -1, -1, 15, 0},
               {"C03", "N3", "NDB", -3, 25, 7, 7}});
  const Textos t = TextosDe(Ejecutar(1, [](TFiltroReporte &f) {
    // By name, Dos would come first and Tres before Uno. The expected C01, C03, C02 can only come
    // from category and then code, so the choice made here is seen to be overruled.
    f.FijarEleccion("rgOrdenarPor", 1);  // grouping orders by category and code whatever was chosen
    f.FijarMarca("chAgruparPorCat", true);
  }));
  EXPECT_EQ(De(t, "TotalSaldoPorCat"), QStringList({"107.00", "25.00"}));
  EXPECT_EQ(De(t, "TotalDebitosPorCat"), QStringList({"107.00", "40.00"}));
  EXPECT_EQ(De(t, "TotalCreditosPorCat"), QStringList({"0.00", "15.00"}));
  EXPECT_EQ(De(t, "NombreCategoria"), QStringList({"Categoría: A", "Categoría: B"}));
  EXPECT_EQ(De(t, "Cuenta"), QStringList({"C01  Uno", "C03  Tres", "C02  Dos"}));
  EXPECT_EQ(De(t, "TotalFinalSaldo").value(0), "132.00");
}

// Three customers with 70 movements each, alternately a credit invoice of 10.01 still owing
// 6.68 and a payment of 3.33: per customer 35 x 10.01 = 350.35 of debits, 35 x 3.33 = 116.55 of
// credits, a balance of 233.80 and 35 x 6.68 = 233.80 open; for the three 1051.05, 349.65,
// 701.40 and 701.40. The detailed reports run over several pages and the summaries fit on one:
// either way every total is what the movements add up to, none counted twice at a page break.
TEST_F(ReportesCuentas, LosTotalesDeVariasPaginasSumanCadaMovimientoUnaVez) {
  for (const char *c : {"C01", "C02", "C03"}) {
    Cuenta(true, c, QString("Cliente ") + c);
    QList<Movimiento> ms;
    // Even rows are invoices and odd rows payments, 35 of each. Emission runs from 80 to 11 days
    // back and due dates from 10 to 79 days ahead, so nothing is overdue.
    for (int i = 0; i < 70; ++i)
      ms.append({c, QStringLiteral("%1-%2").arg(c).arg(i, 3, 10, QLatin1Char('0')), i % 2 ? "PAG" : "FCR", i - 80,
                 i + 10, i % 2 ? 3.33 : 10.01, i % 2 ? 0 : 6.68});
    Mover(true, ms);
  }
  // The same figure is read from different texts: the account's footer when detailed, its
  // "Resumen" line when not, and the final total in both. The expected values are shared, so the
  // two forms must agree.
  const struct {
    int tipo;
    const char *cuenta, *resumen, *final;
    const char *valorCuenta, *valorFinal;
  } casos[] = {{1, "TotalSaldo", "ResumenTotalSaldo", "TotalFinalSaldo", "233.80", "701.40"},
               {1, "TotalDebitos", "ResumenTotalDebitos", "TotalFinalDebitos", "350.35", "1,051.05"},
               {1, "TotalCreditos", "ResumenTotalCreditos", "TotalFinalCreditos", "116.55", "349.65"},
               {3, "TotalSaldo", "ResumenTotalSaldo", "TotalFinalSaldo", "233.80", "701.40"},
               {5, "TotalCreditos", "ResumenTotalCreditos", "TotalFinalCreditos", "116.55", "349.65"},
               {7, "TotalCortes", "ResumenTotalCortes", "TotalFinalCortes", "233.80", "701.40"}};
  for (const auto &k : casos) {
    for (const bool detallado : {true, false}) {
      SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(k.tipo).arg(k.final).arg(detallado).toStdString());
      const rpt::RenderedReport out = Ejecutar(k.tipo, [&](TFiltroReporte &f) {
        f.FijarMarca("chDetallado", detallado);
        if (k.tipo == 7) f.FijarEleccion("rgVencimiento", 1);  // all fall due after the working date
      });
      // Without a page break the detailed case would prove nothing about totals carried over
      // pages, so the fixture has to stay long enough to need one.
      if (detallado) {
        EXPECT_GT(out.pages.size(), 1);
      }
      const Textos t = TextosDe(out);
      // Exactly three equal values, one for each customer: a footer printed again on a new page
      // would make the list longer and fail here, even with the right amount.
      EXPECT_EQ(De(t, detallado ? k.cuenta : k.resumen), QStringList(3, k.valorCuenta));
      EXPECT_EQ(De(t, k.final), QStringList({k.valorFinal}));
    }
  }
}

// ---- golden pages ------------------------------------------------------------------------------

TEST_F(ReportesCuentas, LasPaginasDeLosOchoReportesSonLasEsperadas) {
  Muestra();
  // The folder is found from this source file's path, so the expected pages are read from the
  // source tree wherever the tests are run.
  const QDir dorados(QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath("testdata/reportes"));
  for (int tipo = 1; tipo <= 8; ++tipo) {
    const QString codigo = CodigoReporte(TMantMult::IdCatalogo(tipo));
    SCOPED_TRACE(codigo.toStdString());
    // The customer statements grouped by category, the rest as the window starts.
    const QString hoja = tarsel_test::VolcadoPaginas(Ejecutar(tipo, [tipo](TFiltroReporte &f) {
      if (tipo == 1) f.FijarMarca("chAgruparPorCat", true);
    }));
    tarsel_test::CompararConDorado(hoja, dorados.filePath(codigo + ".txt"));
  }
}

// The account reports with every movement at the longest description its field holds: each
// prints whole in its column, wrapped, the next movement and the totals below it.
TEST_F(ReportesCuentas, LaDescripcionMasLargaDeCadaMovimientoSeImprimeEntera) {
  Muestra();
  QString concepto;
  for (const char *tabla : {"TRCXC", "TRCXP"}) {
    plat::Table t(contexto->RutaDatos, tabla);
    t.open();
    // The length is taken from the table itself, so a wider field makes the test text longer by
    // itself. The text kept for the final check is the one from the last table, which relies on
    // both fields having the same size.
    concepto = tarsel_test::PalabrasHasta(t.field("Concepto").size());
    for (t.first(); !t.eof(); t.next()) {
      t.edit();
      t.field("Concepto").setString(concepto);
      t.post();
    }
  }
  for (int tipo = 1; tipo <= 6; ++tipo) {
    SCOPED_TRACE(CodigoReporte(TMantMult::IdCatalogo(tipo)).toStdString());
    const rpt::RenderedReport out = Ejecutar(tipo);
    const int movimientos = tarsel_test::TextosDe(out, "Campo0").size();
    // With no movements printed the comparison below could hold as 0 equal to 0, so at least one
    // is demanded first.
    ASSERT_GT(movimientos, 0);
    EXPECT_EQ(tarsel_test::RevisarTextosLargos(out, {concepto},
                                               {"Campo0", "TotalSaldo", "TotalDebitos", "TotalCreditos", "TotalFinalSaldo",
                                                "TotalFinalDebitos", "TotalFinalCreditos"}),
              movimientos);
  }
}

// Statements near the bound, customers' and providers': on every row and total the figures of
// "Débitos", "Créditos" and "Saldo" print whole with a visible gap between them (at least the
// engine's gap for figures), however wide the figure: 580,000,006,478.35 of debits beside
// 580,000,000,173.22 of credits, and totals above the bound.
TEST_F(ReportesCuentas, LosEstadosDeCuentaCercaDelTopeSeparanDebitosDeCreditos) {
  Cuenta(true, "C01", "Distribuidora El Sol, C.A.", "A");
  Cuenta(false, "P01", "Papelera Nacional, S.A.");
  // The customer's debits add up to 1,580,000,006,478.34 and the credits to 1,580,000,000,173.21,
  // so the totals need more digits than any single row while the balance is only 6,305.13.
  Mover(true, {{"C01", "0000000101", "FCR", -40, -10, 580000006478.35, 580000006478.35},
               {"C01", "0000000102", "PAG", -20, -20, 580000000173.22, 0},
               {"C01", "0000000103", "NDB", -10, -10, 999999999999.99, 999999999999.99},
               {"C01", "0000000104", "NCR", -5, -5, 999999999999.99, 0}});
  Mover(false, {{"P01", "A-1001", "FCM", -30, -5, 999999999999.99, 999999999999.99},
                {"P01", "A-1002", "PAG", -8, -8, 888888888888.88, 0},
                {"P01", "A-1003", "NDB", -6, -6, 999999999999.99, 0}});
  for (int tipo : {1, 2}) {
    SCOPED_TRACE(CodigoReporte(TMantMult::IdCatalogo(tipo)).toStdString());
    const rpt::RenderedReport out = Ejecutar(tipo);
    int pares = 0;
    // Rows are collected afresh for each page; otherwise figures at the same height on two pages
    // would be taken for one row.
    for (const rpt::Page &pagina : out.pages) {
      // The printed extent of each figure, by row (its top) and column.
      QMap<double, QMap<QString, QPair<double, double>>> filas;
      for (const rpt::Primitive &x : pagina.items) {
        if (x.kind != rpt::Primitive::Kind::Text) continue;
        QString columna;
        for (const char *c : {"Debitos", "Creditos", "Saldo"})
          if (x.name.endsWith(QLatin1String(c)) || x.name.endsWith(QLatin1String(c) + QLatin1String("PorCat")))
            columna = QLatin1String(c);
        // An empty text draws nothing and so has no extent to measure a gap from.
        if (columna.isEmpty() || x.text.isEmpty()) continue;
        const double ancho = rpt::TextWidth(x.font, x.text);
        // The text is measured in its own font against its own box: a figure wider than its box
        // fails here even if it stays clear of its neighbour.
        EXPECT_LE(ancho, x.rect.width()) << x.name.toStdString() << " " << x.text.toStdString();
        // The gap is measured between the drawn digits, not the boxes. A right-aligned figure 80
        // wide in a box ending at 500 runs from 420 to 500; any other alignment is measured from
        // the box's left edge.
        const double izquierda = x.alignment == rpt::Alignment::Right ? x.rect.right() - ancho : x.rect.left();
        filas[x.rect.top()][columna] = qMakePair(izquierda, izquierda + ancho);
      }
      for (const auto &fila : filas)
        for (const auto &[a, b] : {std::pair{"Debitos", "Creditos"}, std::pair{"Creditos", "Saldo"}}) {
          // A row may lack one of the two columns and is then passed over. That is why the
          // compared pairs are counted: renamed controls would otherwise leave nothing to compare
          // and the test would still pass.
          if (!fila.contains(a) || !fila.contains(b)) continue;
          EXPECT_GE(fila[b].first - fila[a].second, rpt::TextControl::kNumberGap) << a << " " << b;
          ++pares;
        }
    }
    EXPECT_GT(pares, 4);
    // With the variable set, the same pages are also written as PDF to look at by eye; unset,
    // nothing is written.
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty()) {
      rpt::PdfSink pdf(QDir(capturas).filePath(CodigoReporte(TMantMult::IdCatalogo(tipo)) + "_tope.pdf"));
      EXPECT_TRUE(rpt::SendPages(out, pdf, {}));
    }
  }
}

// ---- the window ---------------------------------------------------------------------------------

TEST_F(ReportesCuentas, LaVentanaArmaSusCajasDeLaDescripcionDeCadaTipo) {
  // The caller owns the window it gets. A kind without a certain box does not create it, so
  // Control answers null for it, where a hidden box would still be found.
  std::unique_ptr<TFormularioReporte> cliente(CrearEstadoCuenta(1));
  std::unique_ptr<TFormularioReporte> proveedor(CrearEstadoCuenta(8));
  ASSERT_TRUE(cliente && proveedor);
  EXPECT_EQ(cliente->windowTitle(), "Estados de Cuenta de Clientes");
  EXPECT_TRUE(cliente->Control<QLineEdit>("IDCatCliDesde"));
  EXPECT_TRUE(cliente->Control<QWidget>("rxTipoTransaccion"));
  EXPECT_FALSE(cliente->Control<QSpinBox>("seCorte1"));
  EXPECT_FALSE(proveedor->Control<QLineEdit>("IDCatCliDesde"));
  ASSERT_TRUE(proveedor->Control<QSpinBox>("seCorte3"));
  EXPECT_EQ(proveedor->Control<QSpinBox>("seCorte3")->value(), 45);
  // Grouping takes the page per account away, and brings the page per category.
  auto *porCuenta = cliente->Control<QCheckBox>("chInicializarPorGrupo");
  auto *porCategoria = cliente->Control<QCheckBox>("chIniPaginaPorCat");
  ASSERT_TRUE(porCuenta && porCategoria);
  EXPECT_TRUE(porCuenta->isEnabled());
  EXPECT_FALSE(porCategoria->isEnabled());
  cliente->Control<QCheckBox>("chAgruparPorCat")->setChecked(true);
  EXPECT_FALSE(porCuenta->isEnabled());
  EXPECT_TRUE(porCategoria->isEnabled());
  // "Quitar Filtros" empties the codes and undoes the grouping, and keeps the detail box.
  cliente->Control<QCheckBox>("chDetallado")->setChecked(false);
  cliente->Control<QLineEdit>("IDMasterDesde")->setText("C01");
  cliente->QuitarFiltrosClick();
  EXPECT_TRUE(cliente->Control<QLineEdit>("IDMasterDesde")->text().isEmpty());
  EXPECT_FALSE(cliente->Control<QCheckBox>("chAgruparPorCat")->isChecked());
  EXPECT_FALSE(cliente->Control<QCheckBox>("chDetallado")->isChecked());
}

// Leaving the first box with the second one empty copies the code across, so C02 alone runs from
// C02 to C02 and C03 is not printed.
TEST_F(ReportesCuentas, DesdeSinHastaEsUnSoloCodigo) {
  for (const char *c : {"C01", "C02", "C03"}) Cuenta(true, c, QString("Cliente ") + c);
  Mover(true, {{"C01", "F1", "FCR", -5, 25, 10, 10}, {"C02", "F2", "FCR", -5, 25, 20, 20},
               {"C03", "F3", "FCR", -5, 25, 30, 30}});
  std::unique_ptr<TFormularioReporte> f(CrearEstadoCuenta(3));
  ASSERT_TRUE(f);
  f->Control<QLineEdit>("IDMasterDesde")->setText("C02");
  // Setting the text does not move the focus, so the exit that looks the code up and fills the
  // other box is called by hand.
  f->SalirFiltro("IDMaster", true);
  EXPECT_EQ(f->Control<QLineEdit>("IDMasterHasta")->text(), "C02");
  EXPECT_EQ(f->Control<QLabel>("lbIDMasterDesde")->text(), "Cliente C02");
  const Textos t = Vista(*f);
  EXPECT_EQ(De(t, "Cuenta"), QStringList({"C02  Cliente C02"}));
  auto *m = dynamic_cast<TMantMult *>(f->Enlazador());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->CuentaDesde, "C02");
  EXPECT_EQ(m->CuentaHasta, "C02");
  EXPECT_TRUE(De(t, "CampoCondiciones").join("\n").contains("Cliente(s): "));
  // An unknown code says so beside the box, and is still a bound; the empty box runs to the
  // last code.
  f->Control<QLineEdit>("IDMasterDesde")->setText("X9");
  f->Control<QLineEdit>("IDMasterHasta")->clear();
  f->SalirFiltro("IDMaster", true);
  EXPECT_EQ(f->Control<QLabel>("lbIDMasterDesde")->text(), "Disculpe el Id ingresado no existe");
  QString d, h;
  EXPECT_TRUE(f->Filtro().Rango("IDMaster", &d, &h));
  EXPECT_EQ(d, "X9");
  EXPECT_EQ(h, "C03");
  f->Control<QLineEdit>("IDMasterDesde")->clear();
  // With both boxes empty there is no range at all, which is different from a range covering every
  // code.
  EXPECT_FALSE(f->Filtro().Rango("IDMaster"));
}

TEST_F(ReportesCuentas, SinLayoutNoHayVistaPreviaHastaReabrir) {
  Cuenta(true, "C01", "Uno");
  Mover(true, {{"C01", "F1", "FCR", -5, -1, 10, 10}});
  // Removed before the window is created, so the window never sees the layout.
  QFile::remove(Layout(7));
  std::unique_ptr<TFormularioReporte> f(CrearEstadoCuenta(7));
  ASSERT_TRUE(f);
  tarsel_test::ScriptedDialogs cajas;
  Vista(*f);
  EXPECT_EQ(llamadas, 0);
  // The failure is kept: the layout coming back does not help this window.
  EXPECT_EQ(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Escritos,
            QStringList({"VENCCLI.QR2"}));
  Vista(*f);
  EXPECT_EQ(llamadas, 0);
  // A missing layout is passed over without any message box, unlike the incomplete one in the next
  // test.
  EXPECT_TRUE(cajas.shown().isEmpty());
  std::unique_ptr<TFormularioReporte> otra(CrearEstadoCuenta(7));
  Vista(*otra);
  EXPECT_EQ(llamadas, 1);
}

TEST_F(ReportesCuentas, UnLayoutSinLasCuentasEsIncompletoYLoDice) {
  Cuenta(false, "P01", "Proveedor Uno");
  rpt::Report r;
  ASSERT_TRUE(rpt::LayoutFile::load(Layout(2), r));
  // The binder finds its data sets by name, so a renamed one leaves a layout that loads well but
  // cannot be bound.
  r.findDataSet("TRCXP_Tabla")->name = "Movimientos";
  ASSERT_TRUE(rpt::LayoutFile::save(Layout(2), r));
  std::unique_ptr<TFormularioReporte> f(CrearEstadoCuenta(2));
  ASSERT_TRUE(f);
  tarsel_test::ScriptedDialogs cajas;
  Vista(*f);
  Vista(*f);
  EXPECT_EQ(llamadas, 0);
  EXPECT_EQ(cajas.numbers(), QList<int>({1057}));  // once: later tries answer at once
}

TEST_F(ReportesCuentas, LosOchoReportesSeImprimenEnPdfDesdeLaVistaPrevia) {
  // The printer writes to a file named after the job's title, which is how the test knows where to
  // look: the window's title with ".pdf" added.
  tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + dir.filePath("%t.pdf"));
  Muestra();
  for (int tipo = 1; tipo <= 8; ++tipo) {
    std::unique_ptr<TFormularioReporte> f(CrearEstadoCuenta(tipo));
    ASSERT_TRUE(f);
    Vista(*f, true);
    ASSERT_EQ(llamadas, 1) << tipo;
    const QString titulo = f->windowTitle();
    const QString pdf = dir.filePath(titulo + ".pdf");
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    // The text is extracted by the external pdftotext program, which must be installed: if it
    // cannot start, this wait fails and so does the test.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(titulo)) << tipo;
    // Odd kinds list customers and even kinds providers. Either of the two sample accounts is
    // enough to show that the printed file holds data and not just headings.
    EXPECT_TRUE(texto.contains(tipo % 2 ? "C01" : "P01") || texto.contains(tipo % 2 ? "C02" : "P02")) << tipo;
    EXPECT_TRUE(texto.contains("Total general")) << tipo;
    // The copy is made now because the temporary folder disappears with the fixture. QFile::copy
    // does not overwrite, so a file of the same name from an earlier run stays as it was.
    if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
      QFile::copy(pdf, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath(QFileInfo(pdf).fileName()));
  }
}

}  // namespace
