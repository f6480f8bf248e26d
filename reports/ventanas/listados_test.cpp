// The five master-table listings over small fixture tables: the binder without a window (rows,
// order, ranges, grouping, cards, totals, conditions), their pages against golden text dumps
// under testdata/ (TARSEL_REESCRIBIR_DORADOS=1 writes them anew after a change meant to alter
// them), and each printed to PDF through its window and read back with pdftotext.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "printing/ventanas/formulario_reporte.h"
#include "reports/replistados.h"
#include "reports/ventanas/modulo_reportes.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"
#include "support/textos_largos_prueba.h"

namespace {

using tarsel_test::TImpresoraPdfPrueba;

using Textos = QList<QPair<QString, QString>>;

// The same binder is tried in two ways: directly through Ejecutar(), which renders in memory, and
// through the windows that the later tests create. Each test starts from its own temporary folder
// with the five small tables that Muestra() fills, so tests may add rows or change a layout
// freely.
class Listados : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    contexto->RutaDatos = dir.filePath("Datos");
    contexto->RutaReportes = dir.filePath("Reportes");
    QDir().mkpath(contexto->RutaDatos);
    // The tables must all exist before Muestra() runs at the end of SetUp(), because Fila() opens
    // them by name to add its rows.
    for (int n : {2935, 3091, 3130, 4040, 6630}) {
      plat::Table t;
      t.setFolder(contexto->RutaDatos);
      CrearTablaDesdeEsquema(t, n, false);
    }
    InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
    FijarSistemaImpresoras(&impresoras);
    RegistrarReportes();
    Muestra();
  }
  // Binder, data sets, report and database are let go in that order, so nothing still has a table
  // open when the folder's database is released. Window tests leave reporte null, hence the check.
  void TearDown() override {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
    FijarSistemaImpresoras(nullptr);
    plat::Database::Release(contexto->RutaDatos);
  }

  static QString Layout(int tipo) {
    return QDir(Contexto().RutaReportes).filePath(CodigoReporte(TRepListados::IdCatalogo(tipo)) + ".QR2");
  }
  // Values go in as text under the field's name. Fields left out of the list are not touched after
  // append(), so a sample row only states what a test looks at.
  void Fila(const QString &tabla, const QList<QPair<QString, QString>> &campos) {
    plat::Table t(contexto->RutaDatos, tabla);
    t.open();
    t.append();
    for (const auto &[campo, valor] : campos) t.field(campo).setString(valor);
    t.post();
  }
  // Codes and names in different orders, so that the order by name shows.
  void Muestra() {
    // The category codes run A, B while their names run the other way, Mayoristas and Detal, so a
    // grouped listing shows that its groups follow the code. The customers alternate between
    // categories B and A, so grouping has to reorder them.
    Fila("TBCATCLI", {{"Id", "A"}, {"Nombre", "Mayoristas"}});
    Fila("TBCATCLI", {{"Id", "B"}, {"Nombre", "Detal"}});
    Fila("TBCLIENT", {{"Id", "C01"}, {"Nombre", "Zapatería Bolívar"}, {"Categoría", "B"}, {"R.I.F.", "J-30111222-1"}, {"Teléfono", "0212-5551111"}});
    Fila("TBCLIENT", {{"Id", "C02"}, {"Nombre", "Abastos La Fe"}, {"Categoría", "A"}, {"R.I.F.", "J-30222333-2"}, {"Teléfono", "0212-5552222"}});
    Fila("TBCLIENT", {{"Id", "C03"}, {"Nombre", "Mercantil Orinoco"}, {"Categoría", "B"}, {"Dirección", "Av. Bolívar 12, Ciudad Bolívar"}});
    Fila("TBCLIENT", {{"Id", "C04"}, {"Nombre", "Bodega El Centro"}, {"Categoría", "A"}});
    Fila("TBPROVEE", {{"Id", "P01"}, {"Nombre", "Suministros Orinoco"}, {"Contacto", "Ana Pérez"}});
    Fila("TBPROVEE", {{"Id", "P02"}, {"Nombre", "Papelera Nacional, S.A."}, {"Contacto", "Luis Gil"}});
    Fila("TBVENDED", {{"Id", "V1"}, {"Nombre", "Pedro Ruiz"}, {"Dirección", "Maracay"}});
    Fila("TBVENDED", {{"Id", "V2"}, {"Nombre", "Carmen Díaz"}, {"Dirección", "Valencia"}});
    Fila("TBCATEGO", {{"Id", "001"}, {"Nombre", "Víveres"}});
    Fila("TBCATEGO", {{"Id", "002"}, {"Nombre", "Charcutería"}, {"Notas", "Refrigerados"}});
  }

  // Builds a new report and binder for each call, after dropping the earlier pair. Binding comes
  // before the filter is applied, and both come before rendering. The binder stays in enlace, so a
  // test can ask for its options afterwards.
  rpt::RenderedReport Ejecutar(int tipo, const std::function<void(TFiltroReporte &)> &ajustar = {}) {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte = std::make_unique<rpt::Report>();
    EXPECT_TRUE(rpt::LayoutFile::load(Layout(tipo), *reporte));
    reporte->openDataSets(contexto->RutaDatos);
    reporte->vocabulary = VocabularioTarsel();
    enlace = std::make_unique<TRepListados>(tipo);
    EXPECT_TRUE(enlace->Enlazar(*reporte));
    TFiltroReporte filtro(TRepListados::Descripcion(tipo), FechaDeTrabajo().date());
    if (ajustar) ajustar(filtro);
    enlace->AplicarFiltro(filtro);
    return rpt::Render(*reporte);
  }
  // Keeps page order and the order of items within each page, which lets the tests compare lists
  // of codes as sequences and not just as sets.
  static Textos TextosDe(const rpt::RenderedReport &out) {
    Textos t;
    for (const rpt::Page &p : out.pages)
      for (const rpt::Primitive &x : p.items)
        if (x.kind == rpt::Primitive::Kind::Text) t << qMakePair(x.name, x.text);
    return t;
  }
  static QStringList De(const Textos &t, const QString &nombre) {
    QStringList r;
    for (const auto &p : t)
      if (p.first == nombre) r << p.second;
    return r;
  }

  QTemporaryDir dir;
  TContextoInstalado contexto;
  // Fixes the working date from which Ejecutar() builds its filters, so the results don't change
  // with the calendar.
  tarsel_test::ScopedEnv fecha{"TARSEL_FECHA", "2026-03-15T10:00:00"};
  TImpresoraPdfPrueba impresoras;
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TRepListados> enlace;
};

// What the boxes ask for is what is listed: the order, the ranges, the groups, the total.
// The text-mode box of the five listings reads as the report frame's.
TEST(ListadosCajas, LaCajaDeModoTextoDiceImprimirEnModoMsDos) {
  for (int tipo = 1; tipo <= 5; ++tipo) {
    const TDescripcionFiltro d = TRepListados::Descripcion(tipo);
    QStringList titulos;
    for (const TCajaFiltro &c : d.Cajas)
      if (c.Tipo == TTipoCaja::ModoTexto) titulos << c.Titulo;
    EXPECT_EQ(titulos, QStringList{"Imprimir en Modo MS-DOS (solo texto)"}) << tipo;
  }
}

TEST_F(Listados, LosClientesSaleSegunOrdenRangosYGrupos) {
  // An empty ajustar runs the listing as it starts. Both codigos and grupos are given in the order
  // they must be printed.
  struct Caso {
    const char *que;
    std::function<void(TFiltroReporte &)> ajustar;
    QStringList codigos, grupos;
    QString condiciones;
  };
  // By name the customers go Abastos (C02), Bodega (C04), Mercantil (C03), Zapatería (C01), which
  // is unlike the code order. Category A holds C02 and C04, so both the category range and the
  // first group list those two.
  const QList<Caso> casos = {
      {"by code", {}, {"C01", "C02", "C03", "C04"}, {}, ""},
      {"by name", [](TFiltroReporte &f) { f.FijarEleccion("rgOrdenarPor", 1); }, {"C02", "C04", "C03", "C01"}, {}, ""},
      {"a range by name: the range's codes in name order", [](TFiltroReporte &f) {
         f.FijarEleccion("rgOrdenarPor", 1);
         // By name, Bodega El Centro (C04) falls between C02 and C03, but its code is outside the
         // range. It must be left out, which shows that the range is applied to codes even when
         // the order is by name.
         f.FijarRango("IDMaster", "C02", "C03");
       }, {"C02", "C03"}, {}, "Cliente (s):  Desde C02 Hasta C03"},
      {"the last record outside the range", [](TFiltroReporte &f) { f.FijarRango("IDMaster", "C01", "C03"); },
       {"C01", "C02", "C03"}, {}, "Cliente (s):  Desde C01 Hasta C03"},
      {"a category range", [](TFiltroReporte &f) { f.FijarRango("IDCatCli", "A", "A"); }, {"C02", "C04"}, {},
       "Categoría (s):  Desde A Hasta A"},
      {"grouped by category", [](TFiltroReporte &f) { f.FijarMarca("chAgruparPor", true); },
       {"C02", "C04", "C01", "C03"}, {"Categoría: A  Mayoristas", "Categoría: B  Detal"}, ""},
      {"cards: no grouping, no column header", [](TFiltroReporte &f) {
         // Grouping is asked for as well, to show that cards win: the list of groups expected is
         // empty.
         f.FijarMarca("chAgruparPor", true);
         f.FijarMarca("chMostrarFicha", true);
       }, {}, {}, ""},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.que);
    const Textos t = TextosDe(Ejecutar(1, c.ajustar));
    // Read from the binder after the run, so it reflects what was applied and not just what the
    // case asked for.
    const bool ficha = enlace->Opciones & kListadoFicha;
    // Cards print their codes under FichaCodigo and not Campo0, so the card case expects an empty
    // list here and its four codes are checked further down.
    EXPECT_EQ(De(t, "Campo0"), c.codigos);
    EXPECT_EQ(De(t, "NombreGrupo"), c.grupos);
    // Both sides are simplified, so the double space after the colon and any line breaks don't
    // count.
    EXPECT_EQ(De(t, "CampoCondiciones").join(" | ").simplified(), QString(c.condiciones).simplified());
    EXPECT_EQ(De(t, "T0").isEmpty(), ficha);
    if (ficha) {
      EXPECT_EQ(De(t, "FichaCodigo"), QStringList({"C01", "C02", "C03", "C04"}));
    }
    // The total counts records, not printed lines: with two group headings it is still 4. The card
    // case has no codigos to count, so its 4 is written out.
    EXPECT_EQ(De(t, "TotalRegistros"), QStringList({QStringLiteral("Total de registros: %1").arg(ficha ? 4 : c.codigos.size())}));
    EXPECT_EQ(De(t, "Pagina"), QStringList({"Página 1 de 1"}));
  }
}

TEST_F(Listados, UnRangoSinRegistrosNoImprimeNada) {
  // The providers are P01 and P02, so nothing falls between X1 and X9. There isn't even a page
  // with a total of zero.
  const rpt::RenderedReport out = Ejecutar(2, [](TFiltroReporte &f) { f.FijarRango("IDMaster", "X1", "X9"); });
  EXPECT_TRUE(De(TextosDe(out), "Campo0").isEmpty());
  EXPECT_TRUE(out.pages.isEmpty());
}

TEST_F(Listados, LasPaginasDeLosCincoListadosSonLasEsperadas) {
  // The golden files are found from this source file's own path, so the source tree must be
  // present where the test runs. Any change to the rows in Muestra() also changes these pages and
  // calls for new golden files.
  const QDir dorados(QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath("testdata"));
  for (int tipo = 1; tipo <= 5; ++tipo) {
    const QString codigo = CodigoReporte(TRepListados::IdCatalogo(tipo));
    SCOPED_TRACE(codigo.toStdString());
    // Customers grouped by category, providers as cards, the rest as the window starts.
    const QString hoja = tarsel_test::VolcadoPaginas(Ejecutar(tipo, [tipo](TFiltroReporte &f) {
      // Between them, the first two listings cover the grouped and card forms, so the five files
      // hold every form without a file for each combination.
      if (tipo == 1) f.FijarMarca("chAgruparPor", true);
      if (tipo == 2) f.FijarMarca("chMostrarFicha", true);
    }));
    tarsel_test::CompararConDorado(hoja, dorados.filePath(codigo + ".txt"));
  }
}

// Customers, providers and salespersons at the longest names and addresses their tables hold,
// in rows and in cards: each prints whole, wrapped when it must, pushing what follows down.
TEST_F(Listados, ElNombreYLaDireccionMasLargosSeImprimenEnteros) {
  struct Caso {
    int tipo;
    const char *tabla, *codigo;
    int enFilas, enFichas;  // names and addresses printed
  };
  // In rows, customers and providers print one of the two long texts and salespersons print both.
  // As cards, all three print both. Each case adds its row to a different table, so the counts
  // don't affect each other.
  const Caso casos[] = {{1, "TBCLIENT", "C05", 1, 2}, {2, "TBPROVEE", "P05", 1, 2}, {3, "TBVENDED", "V5", 2, 2}};
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.tabla);
    plat::Table t(contexto->RutaDatos, c.tabla);
    t.open();
    // The lengths come from the table's own fields, so the texts grow with the schema. The table
    // is closed before Fila() opens it again to add the row.
    const QString nombre = tarsel_test::PalabrasHasta(t.field("Nombre").size());
    const QString direccion = tarsel_test::PalabrasHasta(t.field("Dirección").size());
    t.close();
    Textos campos = {{"Id", c.codigo}, {"Nombre", nombre}, {"Dirección", direccion}};
    if (c.tipo == 1) campos.append(qMakePair(QStringLiteral("Categoría"), QStringLiteral("A")));
    Fila(c.tabla, campos);
    const QStringList largos = {nombre, direccion};
    // The same long row is run both ways. The count returned must match exactly, so a text that is
    // missing or printed once too often fails.
    for (bool ficha : {false, true}) {
      SCOPED_TRACE(ficha ? "cards" : "rows");
      const rpt::RenderedReport out = Ejecutar(c.tipo, [ficha](TFiltroReporte &f) { f.FijarMarca("chMostrarFicha", ficha); });
      EXPECT_EQ(tarsel_test::RevisarTextosLargos(out, largos, {"TotalRegistros"}), ficha ? c.enFichas : c.enFilas);
    }
  }
}

// ---- the windows --------------------------------------------------------------------------------

TEST_F(Listados, SoloHastaEmpiezaEnElPrimerCodigo) {
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(4096));
  ASSERT_TRUE(f);
  // Only the upper end is typed. The filter must fill in the lower end with the table's first
  // code, C01, and not leave the range open or empty.
  f->Control<QLineEdit>("IDMasterHasta")->setText("C02");
  QString d, h;
  ASSERT_TRUE(f->Filtro().Rango("IDMaster", &d, &h));
  EXPECT_EQ(d, "C01");
  EXPECT_EQ(h, "C02");
  // Cards take the grouping away on the window too.
  f->Control<QCheckBox>("chAgruparPor")->setChecked(true);
  // Grouping is ticked first, so this checks that choosing cards disables a box already in use.
  f->Control<QCheckBox>("chMostrarFicha")->setChecked(true);
  EXPECT_FALSE(f->Control<QCheckBox>("chAgruparPor")->isEnabled());
  std::unique_ptr<TFormularioReporte> categorias(CrearFormularioReporte(4350));
  ASSERT_TRUE(categorias);
  // Control() gives null for a control the window doesn't have; this listing offers neither a
  // category range nor grouping.
  EXPECT_FALSE(categorias->Control<QLineEdit>("IDCatCliDesde"));
  EXPECT_FALSE(categorias->Control<QCheckBox>("chAgruparPor"));
}

TEST_F(Listados, UnLayoutSinSuTablaEsIncompleto) {
  rpt::Report r;
  ASSERT_TRUE(rpt::LayoutFile::load(Layout(3), r));
  // Renaming the data set leaves the layout readable but without the table the binder looks for.
  // It is saved before the window is created, so the window works with the changed file.
  r.findDataSet("TBVENDED_Tabla")->name = "Vendedores";
  ASSERT_TRUE(rpt::LayoutFile::save(Layout(3), r));
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(4355));
  ASSERT_TRUE(f);
  // Collects the numbers of the messages shown, so the click can finish without anyone to answer a
  // dialog.
  tarsel_test::ScriptedDialogs cajas;
  int vistas = 0;
  f->MostrarPreliminar = [&](rpt::Report &, const std::function<void()> &) { ++vistas; };
  f->PreviewClick();
  // The layout must be refused before any preview, with message 1057 as the only one shown.
  EXPECT_EQ(vistas, 0);
  EXPECT_EQ(cajas.numbers(), QList<int>({1057}));
}

TEST_F(Listados, LosCincoListadosSeImprimenEnPdf) {
  // The printer's file name takes the window's title in place of %t, so each listing gets its own
  // PDF and one setting serves the whole loop. The name is built again from the title when the
  // file is looked for.
  tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + dir.filePath("%t.pdf"));
  struct Caso {
    int tipo;
    QString desde, hasta;
    QStringList estan, noEstan;
    int total;
  };
  // An empty desde lists the whole table. For salespersons only V2 is given as the start, yet the
  // conditions expected read "Desde V2 Hasta V2" and the total is 1.
  const QList<Caso> casos = {
      {1, "C02", "C03", {"Abastos La Fe", "Mercantil Orinoco", "Desde C02 Hasta C03"}, {"Zapatería Bolívar", "Bodega El Centro"}, 2},
      {2, "", "", {"Suministros Orinoco", "Papelera Nacional, S.A.", "Ana Pérez"}, {}, 2},
      {3, "V2", "", {"Carmen Díaz", "Desde V2 Hasta V2"}, {"Pedro Ruiz"}, 1},
      {4, "", "", {"Víveres", "Charcutería", "Refrigerados"}, {}, 2},
      {5, "", "", {"Mayoristas", "Detal"}, {}, 2},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.tipo);
    std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(TRepListados::IdCatalogo(c.tipo)));
    ASSERT_TRUE(f);
    f->Control<QLineEdit>("IDMasterDesde")->setText(c.desde);
    // Acts as if the user had left the first box, which fills in the upper end from the lower one.
    // The customers' own upper end is therefore typed afterwards; for the others it isn't touched,
    // or V2 to V2 would be lost.
    f->SalirFiltro("IDMaster", true);
    if (c.tipo == 1) f->Control<QLineEdit>("IDMasterHasta")->setText(c.hasta);
    int vistas = 0;
    // Printing is started straight from the preview callback, so one click produces the file. The
    // count then confirms that the preview was reached exactly once.
    f->MostrarPreliminar = [&](rpt::Report &, const std::function<void()> &imprimir) {
      ++vistas;
      imprimir();
    };
    f->PreviewClick();
    ASSERT_EQ(vistas, 1);
    const QString pdf = dir.filePath(f->windowTitle() + ".pdf");
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    // A missing pdftotext also ends the test here, since the wait returns false when the process
    // could not start.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(TituloReporte(TRepListados::IdCatalogo(c.tipo)))) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Página 1 de 1"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total de registros: %1").arg(c.total))) << texto.toStdString();
    for (const QString &s : c.estan) EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
    // The names outside the range prove that the filter set on the window reached the printed
    // page, which the names present could not show alone.
    for (const QString &s : c.noEstan) EXPECT_FALSE(texto.contains(s)) << s.toStdString();
    // Lets someone look at the PDFs after the temporary folder is gone. Files already in the
    // chosen folder are not replaced, so it should be emptied between runs.
    if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
      QFile::copy(pdf, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath(QFileInfo(pdf).fileName()));
  }
}

}  // namespace
