// A report a user designed (".QRA") over a small agenda table: the typed conditions joined by
// "Y"/"O" list exactly the rows they name, values are taken literally (a quote, a bracket, a
// wildcard-free text), and a layout that reads the users table is refused; the window filters,
// shows the rows and prints them to a PDF file read back with pdftotext.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/excepciones.h"
#include "platform/data/data.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "reports/reportes_usuario.h"
#include "reports/ventanas/modulo_reportes.h"
#include "reports/ventanas/reportes_usuario_form.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"

namespace {

// Runs the user-report binder and its window against real files in a temporary folder. The fixture
// builds a six-row agenda and a users table, Layout writes a layout file over either one, and Ids
// renders a report and collects the keys it printed. The first tests load a layout and drive the
// binder directly; the later ones reach it through the window, from its combo boxes to the printed
// PDF. Every expected result traces back to the six rows, so changing one row can alter several
// tests.
class ReportesUsuario : public ::testing::Test {
 protected:
  // The context paths come first because the table creation, Layout and the binder calls below all
  // take their folders from them.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    contexto->RutaDatos = dir.filePath("Datos");
    contexto->RutaReportes = dir.filePath("Reportes");
    QDir().mkpath(contexto->RutaDatos);
    QDir().mkpath(contexto->RutaReportes);
    plat::TableDef agenda;
    agenda.name = "AGENDA";
    agenda.fields = {{"Id", plat::FieldType::String, 5},
                     {"Nombre", plat::FieldType::String, 30},
                     {"Ciudad", plat::FieldType::String, 30},
                     {"Activo", plat::FieldType::Boolean, 0},
                     {"Monto", plat::FieldType::Float, 0}};
    agenda.indexes = {{"", {"Id"}, plat::ixPrimary | plat::ixUnique}, {"Nombre_", {"Nombre"}, plat::ixCaseInsensitive}};
    plat::Database::CreateTable(contexto->RutaDatos, agenda);
    // The users table really exists, so the refusal test cannot pass merely because the table is
    // missing.
    plat::TableDef usuarios;
    usuarios.name = "TBSISSEG";
    usuarios.fields = {{"UserName", plat::FieldType::String, 15}, {"PASS", plat::FieldType::String, 100}};
    usuarios.indexes = {{"", {"UserName"}, plat::ixPrimary | plat::ixUnique}};
    plat::Database::CreateTable(contexto->RutaDatos, usuarios);
    plat::Table t(contexto->RutaDatos, "AGENDA");
    t.open();
    // The rows are chosen so that conditions separate them: CARACAS is in 2 and 5, which differ in
    // Monto (20 and 50); Activo is true in 1 and 3 only; 3 has a quote in its name; 6 has a blank
    // Ciudad, which the null comparison must find.
    const struct {
      const char *id, *nombre, *ciudad;
      bool activo;
      double monto;
    } filas[] = {{"1", "PEREZ", "MARACAY", true, 10},   {"2", "GOMEZ", "CARACAS", false, 20},
                 {"3", "O'BRIEN", "VALENCIA", true, 30}, {"4", "DIAZ", "MERIDA", false, 40},
                 {"5", "RUIZ", "CARACAS", false, 50},   {"6", "LOPEZ", "", false, 60}};
    for (const auto &f : filas) {
      t.append();
      t.field("Id").setString(f.id);
      t.field("Nombre").setString(QString::fromUtf8(f.nombre));
      t.field("Ciudad").setString(f.ciudad);
      t.field("Activo").setBoolean(f.activo);
      t.field("Monto").setFloat(f.monto);
      t.post();
    }
  }
  void TearDown() override {
    // A bound report can hold the agenda open through its data set, so it is dropped before the
    // folder's database is released.
    reporte.reset();
    plat::Database::Release(contexto->RutaDatos);
  }

  // A user's layout: a title and one line per row of `tabla`.
  QString Layout(const QString &nombre, const QString &tabla) {
    rpt::Report r;
    r.setTitle(nombre);
    // The data set has its own name, "AGENDA_Tabla" for AGENDA. The report and the field controls
    // refer to that name; only tableName carries the table's.
    rpt::DataSet *d = r.addDataSet(tabla + "_Tabla");
    d->tableName = tabla;
    r.dataSetName = d->name;
    rpt::Band *titulo = r.addBand(rpt::BandType::Title, "Titulo", 30);
    auto *l = titulo->add<rpt::Label>("lbTitulo");
    l->caption = "Agenda de clientes";
    l->width = 300;
    rpt::Band *detalle = r.addBand(rpt::BandType::Detail, "Detalle", 20);
    double x = 0;
    for (const char *campo : {"Id", "Nombre", "Ciudad"}) {
      // Each control is named after its field, and Ids relies on this to find the "Id" texts.
      auto *c = detalle->add<rpt::DBText>(QString::fromLatin1(campo));
      c->dataSet = d->name;
      c->dataField = QString::fromLatin1(campo);
      c->left = x;
      c->width = 150;
      // Columns are 150 wide at 0, 160 and 320, which leaves a gap of 10 between them.
      x += 160;
    }
    const QString archivo = QDir(contexto->RutaReportes).filePath(nombre + ".QRA");
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(rpt::LayoutFile::save(archivo, r));
    return archivo;
  }

  // The Id of every row the report prints.
  static QStringList Ids(rpt::Report &r) {
    QStringList ids;
    // Each call renders again, so the result reflects the filter in force at that moment. The loop
    // over the member keeps the temporary rendered report alive until it ends.
    for (const rpt::Page &p : rpt::Render(r).pages)
      for (const rpt::Primitive &x : p.items)
        if (x.kind == rpt::Primitive::Kind::Text && x.name == "Id") ids << x.text;
    return ids;
  }

  // Members are destroyed in reverse order, so the temporary folder outlives both the context and
  // the report.
  QTemporaryDir dir;
  TContextoInstalado contexto;
  std::unique_ptr<rpt::Report> reporte;
};

TEST_F(ReportesUsuario, LasCondicionesTecleadasEligenExactamenteSusFilas) {
  reporte = std::make_unique<rpt::Report>();
  ASSERT_TRUE(rpt::LayoutFile::load(Layout("Agenda", "AGENDA"), *reporte));
  TReportesCreadosUsuarios b;
  ASSERT_TRUE(b.Enlazar(*reporte, contexto->RutaDatos));
  ASSERT_TRUE(b.Tabla());
  // A condition holds the field, the comparison code, the value and the join to the row before it,
  // which is why the first one's join is empty.
  const QList<TCondicionUsuario> perezOCaracas = {{"Nombre", 1, "PEREZ", ""}, {"Ciudad", 1, "CARACAS", " O "}};
  EXPECT_EQ(b.Filtro(perezOCaracas), "([Nombre] = 'PEREZ') OR ([Ciudad] = 'CARACAS')");
  struct Caso {
    const char *que;
    QList<TCondicionUsuario> condiciones;
    QStringList ids;
  };
  // In the "Y" case, CARACAS gives rows 2 and 5, and comparison 5 with 20 drops row 2, whose Monto
  // is exactly 20. In the number case, row 1 has Monto 10 and would pass if the text were read as
  // 0, so an empty result means the value was refused or matched nothing.
  const QList<Caso> casos = {
      {"none: every row", {}, {"1", "2", "3", "4", "5", "6"}},
      {"Nombre = PEREZ O Ciudad = CARACAS", perezOCaracas, {"1", "2", "5"}},
      {"Y", {{"Ciudad", 1, "CARACAS", ""}, {"Monto", 5, "20", " Y "}}, {"5"}},
      {"a second row without its join is left out", {{"Nombre", 1, "PEREZ", ""}, {"Ciudad", 1, "CARACAS", ""}}, {"1"}},
      {"a quote filters literally", {{"Nombre", 1, "O'BRIEN", ""}}, {"3"}},
      {"no text changes the expression", {{"Nombre", 1, "X') OR ([Id] <> '", ""}}, {}},
      {"nor through a number", {{"Monto", 2, "0) OR (1 = 1", ""}, {"Id", 1, "1", " Y "}}, {}},
      {"si on a logical field", {{"Activo", 1, "si", ""}}, {"1", "3"}},
      {"es nulo. needs no value", {{"Ciudad", 7, "", ""}}, {"6"}},
      {"no es igual a", {{"Ciudad", 2, "CARACAS", ""}, {"Ciudad", 8, "", " Y "}}, {"1", "3", "4"}},
      {"a first row left empty takes no join", {{"", 0, "", ""}, {"Nombre", 1, "DIAZ", " O "}}, {"4"}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.que);
    try {
      // The same binder serves all the cases, so each call has to replace the conditions of the
      // one before, not add to them.
      b.AplicarFiltros(c.condiciones);
      EXPECT_EQ(Ids(*reporte), c.ids) << b.Filtro(c.condiciones).toStdString();
    } catch (const ETarsel &e) {
      // A value the field cannot take is refused by the engine, never read as part of the
      // expression.
      EXPECT_EQ(e.Numero(), 1184);
      // A refusal is accepted only where no rows are expected; in any other case it fails the
      // test.
      EXPECT_TRUE(c.ids.isEmpty());
    }
  }
}

// The Monto filter is refused after the Ciudad filter was accepted, so the final render must still
// give CARACAS's rows, 2 and 5.
TEST_F(ReportesUsuario, UnValorQueElCampoNoAdmiteSeDiceYElFiltroAnteriorQueda) {
  reporte = std::make_unique<rpt::Report>();
  ASSERT_TRUE(rpt::LayoutFile::load(Layout("Agenda", "AGENDA"), *reporte));
  TReportesCreadosUsuarios b;
  ASSERT_TRUE(b.Enlazar(*reporte, contexto->RutaDatos));
  b.AplicarFiltros({{"Ciudad", 1, "CARACAS", ""}});
  try {
    b.AplicarFiltros({{"Monto", 1, "veinte", ""}});
    // Reached only if the bad value was accepted; without it a missing exception would go
    // unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 1184);
  }
  EXPECT_EQ(Ids(*reporte), QStringList({"2", "5"}));
}

TEST_F(ReportesUsuario, UnLayoutQueLeeLaTablaDeUsuariosSeRechaza) {
  // The lower-case spelling checks that the refusal does not depend on the case of the table name.
  for (const char *tabla : {"TBSISSEG", "tbsisseg"}) {
    SCOPED_TRACE(tabla);
    const QString archivo = Layout("Claves", tabla);
    {
      rpt::Report r;
      ASSERT_TRUE(rpt::LayoutFile::load(archivo, r));
      TReportesCreadosUsuarios b;
      EXPECT_THROW(b.Enlazar(r, contexto->RutaDatos), ETarsel);
      EXPECT_FALSE(r.findDataSet(r.dataSetName)->source());  // nothing was opened
    }
    // A fresh recorder on each pass, so the list must hold exactly one message for this attempt.
    tarsel_test::ScriptedDialogs cajas;
    EXPECT_EQ(TReportesCreadoUsuarioForm::Crear(archivo, "Claves"), nullptr);
    EXPECT_EQ(cajas.numbers(), QList<int>({2687}));
  }
  // A file that is not there opens nothing, without a message.
  tarsel_test::ScriptedDialogs cajas;
  EXPECT_EQ(TReportesCreadoUsuarioForm::Crear(QDir(contexto->RutaReportes).filePath("NoEsta.QRA"), "NoEsta"), nullptr);
  EXPECT_TRUE(cajas.numbers().isEmpty());
}

TEST_F(ReportesUsuario, LaVentanaFiltraMuestraEImprimeLasFilas) {
  tarsel_test::TImpresoraPdfPrueba impresoras;
  FijarSistemaImpresoras(&impresoras);
  const QString pdf = dir.filePath("agenda.pdf");
  // Defines a printer named PDF whose output goes to the file that is read back below.
  tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + pdf);
  std::unique_ptr<TReportesCreadoUsuarioForm> f(TReportesCreadoUsuarioForm::Crear(Layout("Agenda", "AGENDA"), "Agenda"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "Agenda");
  EXPECT_EQ(f->Control<QLineEdit>("Edit1")->text(), "AGENDA");
  EXPECT_EQ(f->Control<QComboBox>("SortFieldComboBox1")->currentText(), "Id");
  EXPECT_EQ(f->Control<QComboBox>("FieldComboBox10")->count(), 6);  // the empty item and five fields
  f->Control<QComboBox>("FieldComboBox1")->setCurrentText("Nombre");
  // Index 1 is the same "equals" code used in the conditions of the binder tests.
  f->Control<QComboBox>("CompComboBox1")->setCurrentIndex(1);
  f->Control<QLineEdit>("ValueEdit1")->setText("PEREZ");
  // There is one join box fewer than condition rows: box 1 stands between rows 1 and 2 and becomes
  // the join of the second condition.
  f->Control<QComboBox>("BoolOpComboBox1")->setCurrentIndex(2);  // " O "
  f->Control<QComboBox>("FieldComboBox2")->setCurrentText("Ciudad");
  f->Control<QComboBox>("CompComboBox2")->setCurrentIndex(1);
  f->Control<QLineEdit>("ValueEdit2")->setText("CARACAS");
  f->Control<QTabWidget>("Carpeta")->setCurrentIndex(2);
  // Row 1 passes by name, and rows 2 and 5 by city.
  EXPECT_EQ(f->Control<QTableWidget>("DBGrid1")->rowCount(), 3);
  if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF")) {
    f->resize(760, 560);
    f->grab().save(QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath("visor_vista.png"));
    f->Control<QTabWidget>("Carpeta")->setCurrentIndex(0);
    f->grab().save(QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath("visor_opciones.png"));
  }
  int vistas = 0;
  // Stands in for the preview window and at once calls what its print button would, so a single
  // PreviewClick covers both previewing and printing.
  f->MostrarPreliminar = [&](rpt::Report &, const std::function<void()> &imprimir) {
    ++vistas;
    imprimir();
  };
  f->PreviewClick();
  ASSERT_EQ(vistas, 1);
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess p;
  // Needs pdftotext on the path; "-" sends the text to standard output. If the program cannot
  // start, the wait below returns false and the test stops there.
  p.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString texto = QString::fromUtf8(p.readAllStandardOutput());
  for (const char *si : {"Agenda de clientes", "PEREZ", "GOMEZ", "RUIZ"}) EXPECT_TRUE(texto.contains(si)) << si << texto.toStdString();
  // The three rows that fail both conditions must be absent, which shows the filter reached the
  // printed pages as well as the grid.
  for (const char *no : {"O'BRIEN", "DIAZ", "LOPEZ"}) EXPECT_FALSE(texto.contains(no)) << no;
  if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
    QFile::copy(pdf, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath("agenda.pdf"));
  // F6 empties the conditions: every row again.
  f->QuitarFiltrosClick();
  EXPECT_TRUE(f->Control<QLineEdit>("ValueEdit1")->text().isEmpty());
  EXPECT_EQ(f->Control<QComboBox>("BoolOpComboBox1")->currentIndex(), 2);  // the joins stay
  f->Control<QTabWidget>("Carpeta")->setCurrentIndex(2);
  EXPECT_EQ(f->Control<QTableWidget>("DBGrid1")->rowCount(), 6);
  FijarSistemaImpresoras(nullptr);
}

// The main window's list opens the file's window with the item's text as its caption.
TEST_F(ReportesUsuario, LaListaDeReportesNuevosAbreSuVentana) {
  // Registration has to come before the viewer function is fetched on the next line.
  RegistrarReportes();
  const auto visor = VisorReportesUsuario();
  ASSERT_TRUE(visor);
  visor(Layout("Agenda", "AGENDA"), "Agenda");
  QList<TReportesCreadoUsuarioForm *> abiertas;
  // The viewer's result is not used here, so the window is looked for among the application's
  // visible top-level widgets.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *f = qobject_cast<TReportesCreadoUsuarioForm *>(w); f && f->isVisible()) abiertas << f;
  // Fatal, because the lines below index the first element.
  ASSERT_EQ(abiertas.size(), 1);
  EXPECT_EQ(abiertas[0]->windowTitle(), "Agenda");
  // Deleted here so that the window and its report are gone before TearDown releases the data
  // folder.
  delete abiertas[0];
}

}  // namespace
