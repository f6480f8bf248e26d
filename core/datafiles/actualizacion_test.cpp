/*
 * Runs the whole upgrade against real data folders in a temporary directory. The fixture creates a
 * fresh installation there, and a test then alters tables, files or folders so that they look like
 * an older, damaged, busy or interrupted one. ActualizarArchivosDatos runs under scripted dialogs,
 * and the test checks its answer, the dialog numbers, the folders left beside the data and the
 * rows read back. Where the upgrade must refuse, the checks are that the old folder is still in
 * place and no working folder remains. One test starts this same executable again as a second
 * program that holds the data open.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "core/datafiles/actualizacion.h"
#include "core/base/configuracion.h"
#include "core/datafiles/creacion.h"
#include "core/base/esquema.h"
#include "core/datafiles/archivos_prueba_test.h"
#include "support/fixtures.h"
#include "support/hijo_prueba.h"

namespace {

using tarsel_test::Escribir;

// Every file of the folder and its bytes.
QMap<QString, QByteArray> Contenido(const QString &carpeta) {
  // Keyed by file name, so comparing two of these maps also notices a file that was added or
  // removed, not just changed bytes.
  QMap<QString, QByteArray> out;
  for (const QString &n : QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    QFile f(QDir(carpeta).filePath(n));
    f.open(QIODevice::ReadOnly);
    out.insert(n, f.readAll());
  }
  return out;
}

// The exact wording of the refusal, shared by the tests in which this program or another one holds
// the folder.
QString TextoEnUso(const QString &carpeta) {
  return "No es posible actualizar los datos: otro programa tiene abierta la carpeta [" + carpeta +
         "]. Cierre Tarsel en todas las estaciones e intente de nuevo.";
}

// A missing file reads as an empty text. A check that some words are absent would then pass by
// itself, so it needs a check beside it for words that are present.
QString LeerTexto(const QString &ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Looks the table up by name among the program's schema numbers and answers its definition as a
// value, which a test can alter without touching the schema. An unknown name gives an empty
// definition.
plat::TableDef DefinicionActual(const char *tabla) {
  for (int n : NumerosEsquema()) {
    const auto d = DefinicionTabla(n);
    if (d->Nombre == QLatin1String(tabla)) return DefinicionMotor(*d);
  }
  return {};
}

// The name must match exactly, accents and case included; with no match the definition stays as it
// was.
void QuitarCampo(plat::TableDef &def, const QString &nombre) {
  for (int i = 0; i < def.fields.size(); ++i)
    if (def.fields[i].name == nombre) def.fields.removeAt(i);
}

// An installation made by an older program: a few tables lack columns the program has now,
// carry columns it no longer has, or type a column differently.
class Actualizacion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    // The paths must be set before CrearArchivosDatos, which is given no folder and has to find
    // them in the context.
    contexto_->RutaDatos = tmp_.filePath("Datos");
    contexto_->RutaOriginal = tmp_.filePath("Original");
    // The program folder lies beside the data folders, which is why "programa" appears in the
    // folder lists the tests compare.
    QDir().mkpath(tmp_.filePath("programa"));
    AsignarCarpetaPrograma(tmp_.filePath("programa"));
    erract_ = tmp_.filePath("programa/erract.txt");
    {
      // Kept in a block of its own so that this script has ended before a test makes its own and
      // counts the dialogs.
      tarsel_test::ScriptedDialogs d;
      ASSERT_TRUE(CrearArchivosDatos(1));
    }
    // A file that is no table, to see whether the upgrade carries it along into the new folder.
    Escribir(QDir(Contexto().RutaDatos).filePath("control.ini"), "[Cierre]\nMT=032020\n");
  }
  void TearDown() override {
    // Goes through whatever folders exist by now, including those the upgrade made, such as
    // "d_ant". It runs before the destructor of tmp_ removes the directory.
    for (const QString &c : QDir(tmp_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      plat::Database::Release(tmp_.filePath(c));
  }

  // Gives each altered table one kind of difference to overcome: a renamed column, a column with a
  // fixed value, another type, a column nothing explains, and a table that is gone. Call it after
  // SetUp and before the upgrade.
  void PrepararDatosAnteriores() {
    plat::TableDef clientes = DefinicionActual("TBCLIENT");
    QuitarCampo(clientes, "Correo Electronico");
    // Inserted in the middle, so the columns behind it sit one place further on than in the new
    // table; copying by position instead of by name would mix them up.
    clientes.fields.insert(3, {"Observaciones", plat::FieldType::String, 30});
    plat::Database::CreateTable(Contexto().RutaDatos, clientes);
    plat::Table t(Contexto().RutaDatos, "TBCLIENT");
    t.open();
    t.append();
    t.field("Id").setString("C1");
    t.field("Nombre").setString("PÉREZ & HIJOS, C.A.");
    t.field("Observaciones").setString("se pierde");
    t.field("Notas").setString("nota vieja");
    t.field("Límite de crédito").setFloat(1234.56);
    t.field("Días de crédito").setInteger(30);
    t.field("Requiere Clave").setBoolean(true);
    t.field("Modificado").setDate(QDate(2020, 2, 3));
    t.post();
    t.close();

    plat::TableDef vendedores = DefinicionActual("TBVENDED");
    // The text sits in "Observaciones" here, and the test's instruction file sends it to "Notas".
    QuitarCampo(vendedores, "Notas");
    vendedores.fields.append({"Observaciones", plat::FieldType::String, 100});
    plat::Database::CreateTable(Contexto().RutaDatos, vendedores);
    plat::Table v(Contexto().RutaDatos, "TBVENDED");
    v.open();
    v.append();
    v.field("Id").setString("07");
    v.field("Observaciones").setString("de la tienda");
    v.post();
    v.close();

    plat::TableDef categorias = DefinicionActual("TBCATCLI");
    QuitarCampo(categorias, "Notas");
    plat::Database::CreateTable(Contexto().RutaDatos, categorias);
    plat::Table c(Contexto().RutaDatos, "TBCATCLI");
    c.open();
    c.append();
    c.field("Id").setString("05");
    c.post();
    c.close();

    plat::TableDef monedas = DefinicionActual("TBMONEDA");
    // Text in the old table and a number in the new one, so the copy has to convert "7" into 7.
    for (auto &f : monedas.fields)
      if (f.name == "Días caducidad") f = {f.name, plat::FieldType::String, 5};
    plat::Database::CreateTable(Contexto().RutaDatos, monedas);
    plat::Table m(Contexto().RutaDatos, "TBMONEDA");
    m.open();
    m.append();
    m.field("Id").setString("09");
    m.field("Días caducidad").setString("7");
    // The sum is 0.30000000000000004 as a double. Passing through a text such as "0.3" would give
    // a different number, which the exact comparison later would show.
    m.field("Factor cambio").setFloat(0.1 + 0.2);
    m.post();
    m.close();

    plat::TableDef proveedores = DefinicionActual("TBPROVEE");
    // No instruction line mentions "Fax", so this one must end as a warning.
    QuitarCampo(proveedores, "Fax");
    plat::Database::CreateTable(Contexto().RutaDatos, proveedores);

    plat::Database::DropTable(Contexto().RutaDatos, "TBINVFOTO");

    plat::Table contador(Contexto().RutaDatos, "TBCONTAD");
    contador.open();
    // Changes the row that creation made instead of adding another; afterwards the new table must
    // hold that single row with 57 and 12, not the default row as well.
    contador.first();
    contador.edit();
    contador.field("FCT").setInteger(57);
    contador.field("DTT").setInteger(12);
    contador.post();
  }

  TContextoInstalado contexto_;
  QTemporaryDir tmp_;
  // The warnings file. It lies in the program folder, outside the data folders that are swapped.
  QString erract_;
};

TEST_F(Actualizacion, CarriesTheOldRowsIntoTheNewTablesAndKeepsTheOldFoldersAside) {
  PrepararDatosAnteriores();
  const QString instrucciones = tmp_.filePath("actinfo.txt");
  // The "Nota" line stands first on purpose: matching by prefix alone would give "Notas" the wrong
  // text. "Fax" is left out so that a warning remains.
  Escribir(instrucciones,
           "; instrucciones\n"
           "TBVENDED,Nota=V,NO ES ESTA\n"
           "TBVENDED,Notas=F,Observaciones\n"
           "TBCATCLI,Notas=V,SIN NOTAS\n"
           "TBCLIENT,Correo Electronico=V,sin correo\n");
  tarsel_test::ScriptedDialogs dialogos;
  ASSERT_TRUE(ActualizarArchivosDatos(instrucciones));
  // 1161 reports success with warnings; a run without warnings shows 1160 instead.
  ASSERT_EQ(dialogos.numbers(), QList<int>{1161});
  EXPECT_EQ(dialogos.shown().first().text,
            "La migración de los datos se ejecuto con éxito sin embargo existen advertencias que debe revisar en " + erract_);

  // The old folders are kept aside; the new ones took their place.
  EXPECT_TRUE(QFileInfo::exists(tmp_.filePath("d_ant/" + plat::Database::FolderFileName())));
  EXPECT_TRUE(QFileInfo::exists(tmp_.filePath("o_ant/" + plat::Database::FolderFileName())));
  // The working names must be gone, since the new folders now carry the names of the old ones.
  EXPECT_FALSE(QFileInfo::exists(tmp_.filePath("dnuevo")));
  EXPECT_FALSE(QFileInfo::exists(tmp_.filePath("onuevo")));
  EXPECT_EQ(LeerTexto(QDir(Contexto().RutaDatos).filePath("control.ini")), "[Cierre]\nMT=032020\n");
  // Nothing of the upgrade's own is left in the data folder.
  EXPECT_TRUE(QDir(Contexto().RutaDatos).entryList({"actualizacion.marca*"}, QDir::Files | QDir::Hidden).isEmpty());

  plat::Table t(Contexto().RutaDatos, "TBCLIENT");
  t.open();
  ASSERT_TRUE(t.findKey({"C1"}));
  EXPECT_EQ(t.field("Nombre").asString(), "PÉREZ & HIJOS, C.A.");
  EXPECT_EQ(t.field("Notas").asString(), "nota vieja");
  EXPECT_EQ(t.field("Correo Electronico").asString(), "sin correo");
  EXPECT_EQ(t.field("Límite de crédito").asFloat(), 1234.56);
  EXPECT_EQ(t.field("Días de crédito").asInteger(), 30);
  EXPECT_TRUE(t.field("Requiere Clave").asBoolean());
  EXPECT_EQ(t.field("Modificado").asDate(), QDate(2020, 2, 3));
  EXPECT_EQ(t.recordCount(), 1);  // the default rows gave way to the old ones

  plat::Table v(Contexto().RutaDatos, "TBVENDED");
  v.open();
  ASSERT_TRUE(v.findKey({"07"}));
  EXPECT_EQ(v.field("Notas").asString(), "de la tienda");
  plat::Table c(Contexto().RutaDatos, "TBCATCLI");
  c.open();
  ASSERT_TRUE(c.findKey({"05"}));
  EXPECT_EQ(c.field("Notas").asString(), "SIN NOTAS");
  plat::Table m(Contexto().RutaDatos, "TBMONEDA");
  m.open();
  ASSERT_TRUE(m.findKey({"09"}));
  EXPECT_EQ(m.field("Días caducidad").asInteger(), 7);
  EXPECT_EQ(m.field("Factor cambio").asFloat(), 0.1 + 0.2);  // not through a rounded text

  plat::Table contador(Contexto().RutaDatos, "TBCONTAD");
  contador.open();
  EXPECT_EQ(contador.recordCount(), 1);
  contador.first();
  EXPECT_EQ(contador.field("FCT").asInteger(), 57);
  EXPECT_EQ(contador.field("DTT").asInteger(), 12);
  // A table the old folder never had starts empty (its default rows, when it has any, stay).
  EXPECT_TRUE(plat::Database::TableExists(Contexto().RutaDatos, "TBINVFOTO"));

  const QString advertencias = LeerTexto(erract_);
  // The missing table is reported but does not stop the upgrade, and the new folder has it all the
  // same.
  EXPECT_TRUE(advertencias.contains("No es posible abrir la tabla [" + Contexto().RutaDatos + "/TBINVFOTO]")) << advertencias.toStdString();
  EXPECT_TRUE(advertencias.contains("El campo " + Contexto().RutaDatos +
                                    "/TBPROVEE.Fax no se pudo actualizar ya que se desconoce su valor o campo relacionado"));
  // No warning is due for a column that an instruction fills, nor for an old column that is
  // dropped, because the plan goes through the new columns only.
  EXPECT_FALSE(advertencias.contains("Correo Electronico"));
  EXPECT_FALSE(advertencias.contains("TBVENDED.Notas"));
  EXPECT_FALSE(advertencias.contains("TBCLIENT.Observaciones"));
}

TEST_F(Actualizacion, AnUnchangedFolderIsCopiedWithoutWarningsAndTheOldFoldersAreNumbered) {
  const QString instrucciones = tmp_.filePath("actinfo.txt");
  Escribir(instrucciones, "");
  {
    tarsel_test::ScriptedDialogs dialogos;
    ASSERT_TRUE(ActualizarArchivosDatos(instrucciones));
    EXPECT_EQ(dialogos.numbers(), QList<int>{1160});
  }
  {
    // The second run finds "d_ant" and "o_ant" taken by the first, so its old folders become
    // "d_ant2" and "o_ant2".
    tarsel_test::ScriptedDialogs dialogos;
    ASSERT_TRUE(ActualizarArchivosDatos(instrucciones));
    EXPECT_EQ(dialogos.numbers(), QList<int>{1160});
  }
  // Without warnings the file is not even created.
  EXPECT_FALSE(QFile::exists(erract_));
  for (const char *c : {"d_ant", "o_ant", "d_ant2", "o_ant2"})
    EXPECT_TRUE(QFileInfo::exists(tmp_.filePath(c) + "/" + plat::Database::FolderFileName())) << c;
  plat::Table monedas(Contexto().RutaDatos, "TBMONEDA");
  monedas.open();
  // Creation leaves three rows here; two upgrades in a row must neither double them nor lose one.
  EXPECT_EQ(monedas.recordCount(), 3);
}

TEST_F(Actualizacion, AnUnknownInstructionFileChangesNothing) {
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_FALSE(ActualizarArchivosDatos(tmp_.filePath("no-existe.txt")));
  ASSERT_EQ(dialogos.shown().size(), 1);
  EXPECT_EQ(dialogos.shown().first().text, "Archivo desconocido [" + tmp_.filePath("no-existe.txt") + "]");
  // No "dnuevo" or "d_ant" may appear: the file name is refused before any folder is made.
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Datos", "Original", "programa"}));
}

TEST_F(Actualizacion, ATableOpenInThisProgramStopsTheUpgradeAndLeavesTheOldFolderInPlace) {
  const QString instrucciones = tmp_.filePath("actinfo.txt");
  Escribir(instrucciones, "");
  // A single table held exclusively is enough to block the whole upgrade, even though the holder
  // is this same process.
  plat::Table ocupada(Contexto().RutaDatos, "TRVTAS");
  ocupada.setExclusive(true);
  ocupada.open();
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_FALSE(ActualizarArchivosDatos(instrucciones));
  // Closed before the checks, so that the folder can be used normally again for reading the tables
  // below.
  ocupada.close();
  ASSERT_EQ(dialogos.numbers(), (QList<int>{0}));
  EXPECT_EQ(dialogos.shown().last().icon, plat::Icon::Error);
  EXPECT_EQ(dialogos.shown().last().text, TextoEnUso(Contexto().RutaDatos));
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Datos", "Original", "programa"}));
  EXPECT_TRUE(QFile::exists(QDir(Contexto().RutaDatos).filePath("control.ini")));
  plat::Table monedas(Contexto().RutaDatos, "TBMONEDA");
  monedas.open();
  EXPECT_EQ(monedas.recordCount(), 3);
}

// Another program has the data open: the upgrade refuses and names the reason, and the data
// folder stays byte for byte as it was.
TEST_F(Actualizacion, AnotherProgramWithTheFolderOpenStopsTheUpgrade) {
  const QString instrucciones = tmp_.filePath("actinfo.txt");
  Escribir(instrucciones, "");
  // Lets go of the folders that the fixture opened in this process, so that the refusal comes from
  // the other program and not from this one.
  for (const QString &c : {Contexto().RutaDatos, Contexto().RutaOriginal}) plat::Database::Release(c);
  const QString listo = tmp_.filePath("listo");
  QProcess otro;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TARSEL_HIJO_CARPETA", Contexto().RutaDatos);
  env.insert("TARSEL_HIJO_LISTO", listo);
  otro.setProcessEnvironment(env);
  // Starts this executable again with a filter that runs nothing but the helper test at the end.
  // The two variables tell it which folder to open and which file to create once it has done so.
  otro.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HijoActualizacion.Abrir"});
  // Waits for at most 2000 × 10 ms, about 20 seconds, for the other program to report that its
  // table is open.
  for (int i = 0; i < 2000 && !QFile::exists(listo); ++i) QThread::msleep(10);
  ASSERT_TRUE(QFile::exists(listo));
  // Taken after the other program has opened the table, so that whatever opening changes on disk
  // is not blamed on the upgrade.
  const auto antes = Contenido(Contexto().RutaDatos);
  {
    tarsel_test::ScriptedDialogs dialogos;
    EXPECT_FALSE(ActualizarArchivosDatos(instrucciones));
    ASSERT_EQ(dialogos.numbers(), (QList<int>{0}));
    EXPECT_EQ(dialogos.shown().last().text, TextoEnUso(Contexto().RutaDatos));
  }
  EXPECT_EQ(Contenido(Contexto().RutaDatos), antes);
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Datos", "Original", "programa"}));
  tarsel_test::MatarHijo(otro);
  // Once it has gone: on a server, once the server has noticed and let its session's holds go.
  ASSERT_TRUE(tarsel_test::EsperarCarpetaLibre(Contexto().RutaDatos));
  // The same call now succeeds, which shows that the open table was the only obstacle.
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_TRUE(ActualizarArchivosDatos(instrucciones));
}

// Data that cannot be read stop the upgrade with the engine's message; nothing is swapped and
// the folder stays byte for byte as it was. The same through the creation's question.
TEST_F(Actualizacion, DataThatCannotBeReadStopTheUpgradeAndSwapNothing) {
  // Placed in the program folder because one of the two routes below, CrearArchivosDatos(1), is
  // not handed a path.
  const QString instrucciones = QDir(CarpetaPrograma()).filePath("actinfo.txt");
  Escribir(instrucciones, "");
  for (const QString &c : {Contexto().RutaDatos, Contexto().RutaOriginal}) plat::Database::Release(c);
  // On a database server the folder's file names its schema there: a file that names none is as
  // damaged, and there is no half of it to cut.
  const bool servidor = plat::Database::FolderFileName() != plat::Database::FileName();
  const QString base = QDir(Contexto().RutaDatos).filePath(plat::Database::FolderFileName());
  // One kind of damage: how to cause it and the number of the dialog that must come last. The
  // functions hold `base` by reference, so it has to outlive them.
  struct Caso {
    const char *nombre;
    std::function<void()> danar;
    int mensaje;
  } casos[] = {
      {"dañada", [&] { Escribir(base, QByteArray(8192, 'x')); }, 523},
      {"cortada", [&] { QFile f(base); f.resize(f.size() / 3); }, 523},
      {"ausente", [&] { QFile::remove(base); }, 1102},
  };
  // The undamaged bytes, written back before each case so that one kind of damage does not carry
  // over to the next.
  const auto limpia = Contenido(Contexto().RutaDatos);
  for (const Caso &c : casos) {
    if (servidor && QByteArray(c.nombre) == "cortada") continue;
    for (auto it = limpia.begin(); it != limpia.end(); ++it) Escribir(QDir(Contexto().RutaDatos).filePath(it.key()), it.value());
    c.danar();
    // Taken after the damage: the folder must stay exactly as it was found, and no attempt at
    // repair is expected.
    const auto antes = Contenido(Contexto().RutaDatos);
    // Route 0 calls the upgrade directly, route 1 reaches it by answering Yes to question 1191 of
    // the creation. With a local data file that makes five runs: two, two and one.
    for (int via = 0; via < 2; ++via) {
      if (c.mensaje == 1102 && via == 1) continue;  // no data at all: the creation makes them, as ever
      tarsel_test::ScriptedDialogs dialogos;
      dialogos.reply(1191, plat::Button::Yes);
      if (via == 0) EXPECT_FALSE(ActualizarArchivosDatos(instrucciones)) << c.nombre;
      else EXPECT_FALSE(CrearArchivosDatos(1)) << c.nombre;
      ASSERT_FALSE(dialogos.numbers().isEmpty()) << c.nombre;
      EXPECT_EQ(dialogos.numbers().last(), c.mensaje) << c.nombre << " " << via;
      EXPECT_TRUE(dialogos.shown().last().text.contains(base)) << dialogos.shown().last().text.toStdString();
      // Lets the engine go of both folders before their bytes are read and the next run begins.
      for (const QString &c2 : {Contexto().RutaDatos, Contexto().RutaOriginal}) plat::Database::Release(c2);
      EXPECT_EQ(Contenido(Contexto().RutaDatos), antes) << c.nombre << " " << via;
      EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                (QStringList{"Datos", "Original", "programa"}))
          << c.nombre << " " << via;
    }
  }
}

// Upgrades cut short before their swap left "dnuevo"/"onuevo" folders; they go, so that the
// names never run out. A folder holding anything else is somebody's and stays.
TEST_F(Actualizacion, FoldersLeftByUpgradesCutShortAreRemoved) {
  const QString instrucciones = tmp_.filePath("actinfo.txt");
  Escribir(instrucciones, "");
  // Takes the bare name and 2 to 999 of both working folders. NombreCarpetaLibre would then find
  // nothing free and raise, so the upgrade can succeed only if leftovers are removed first.
  for (int n = 1; n <= 999; ++n) {
    for (const char *nombre : {"dnuevo", "onuevo"}) {
      const QString c = tmp_.filePath(nombre + (n == 1 ? QString() : QString::number(n)));
      QDir().mkpath(c);
      Escribir(c + "/tarsel.db", "x");
    }
  }
  // Stands beside a "tarsel.db" like the others; the extra file alone must save this folder.
  Escribir(tmp_.filePath("dnuevo7/mio.txt"), "mío");
  tarsel_test::ScriptedDialogs dialogos;
  ASSERT_TRUE(ActualizarArchivosDatos(instrucciones));
  const QStringList quedan = QDir(tmp_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  // Compared as sets, so the order in which the folders are listed does not matter.
  EXPECT_EQ(QSet<QString>(quedan.begin(), quedan.end()),
            (QSet<QString>{"Datos", "Original", "d_ant", "dnuevo7", "o_ant", "programa"}));
}

// A number the new column cannot hold is refused with the field's warning, never stored as
// another number.
// The upgrade's copy of the old rows writes money columns as every writer does, through the gate:
// an old amount with a crumb of a cent stops the upgrade under the tests, naming it, and the old
// folder stays in use; in a shop's run it is carried to the cent (1234.5678 as 1234.57) with a note
// among the program's faults, and the upgrade goes on.
TEST_F(Actualizacion, AnOldAmountWithACrumbOfACentPassesThroughTheGate) {
  // The first half expects a refusal, which depends on the strict setting being on.
  ASSERT_EQ(qgetenv("TARSEL_CENTAVOS_ESTRICTOS"), "1");
  plat::Database::CreateTable(Contexto().RutaDatos, DefinicionActual("TBCLIENT"));
  {
    plat::Table t(Contexto().RutaDatos, "TBCLIENT");
    t.open();
    // As an old program wrote it, past this program's gate.
    t.setNumberCheck({"Límite de crédito"}, [](const QString &, double x) { return x; });
    t.append();
    t.field("Id").setString("C1");
    // More than two decimals, so it is not a whole number of cents; rounded to the cent it becomes
    // 1234.57.
    t.field("Límite de crédito").setFloat(1234.5678);
    t.post();
  }
  const QString instrucciones = tmp_.filePath("actinfo.txt");
  Escribir(instrucciones, "");
  const QString palabras =
      "La tabla TBCLIENT recibió en \"Límite de crédito\" el monto 1234.5678, que no es de centavos enteros.";
  {
    tarsel_test::ScriptedDialogs dialogos;
    EXPECT_FALSE(ActualizarArchivosDatos(instrucciones));
    ASSERT_EQ(dialogos.numbers(), QList<int>{0});
    EXPECT_TRUE(dialogos.shown().first().text.startsWith(palabras)) << dialogos.shown().first().text.toStdString();
    // The copy had already begun when the amount was met, so the working folders must have been
    // cleared away again.
    EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Datos", "Original", "programa"}));
  }
  qputenv("TARSEL_CENTAVOS_ESTRICTOS", "0");
  {
    tarsel_test::ScriptedDialogs dialogos;
    EXPECT_TRUE(ActualizarArchivosDatos(instrucciones));
  }
  // The environment belongs to the whole process, so the strict setting is put back for the tests
  // that follow. The check just above is an EXPECT, which lets this line run even when it fails.
  qputenv("TARSEL_CENTAVOS_ESTRICTOS", "1");
  plat::Table t(Contexto().RutaDatos, "TBCLIENT");
  t.open();
  ASSERT_TRUE(t.findKey({"C1"}));
  EXPECT_EQ(t.field("Límite de crédito").asFloat(), 1234.57);
  // The note is looked for in the new folder's control.ini, with both the old amount and the
  // stored one.
  const QString control = LeerTexto(QDir(Contexto().RutaDatos).filePath("control.ini"));
  EXPECT_TRUE(control.contains(palabras + " Se grabó 1234.57, redondeado al centavo")) << control.toStdString();
  EXPECT_FALSE(control.contains("Fallas de Transacciones")) << control.toStdString();
}

TEST_F(Actualizacion, ANumberOutOfTheNewColumnsRangeIsAWarning) {
  plat::TableDef monedas = DefinicionActual("TBMONEDA");
  // Wide enough to hold the long number whole; a text cut short could fit the new column and would
  // prove nothing.
  for (auto &f : monedas.fields)
    if (f.name == "Días caducidad") f = {f.name, plat::FieldType::String, 30};
  plat::Database::CreateTable(Contexto().RutaDatos, monedas);
  {
    plat::Table m(Contexto().RutaDatos, "TBMONEDA");
    m.open();
    m.append();
    m.field("Id").setString("09");
    m.field("Días caducidad").setString("9999999999999999999999");
    m.post();
  }
  const QString instrucciones = tmp_.filePath("actinfo.txt");
  Escribir(instrucciones, "");
  tarsel_test::ScriptedDialogs dialogos;
  ASSERT_TRUE(ActualizarArchivosDatos(instrucciones));
  EXPECT_EQ(dialogos.numbers(), QList<int>{1161});
  EXPECT_TRUE(LeerTexto(erract_).contains("Error al actualizar el campo TBMONEDA.Días caducidad]")) << LeerTexto(erract_).toStdString();
  plat::Table m(Contexto().RutaDatos, "TBMONEDA");
  m.open();
  // The row itself must still arrive; only the value that does not fit is left out, as null and
  // not as 0.
  ASSERT_TRUE(m.findKey({"09"}));
  EXPECT_TRUE(m.field("Días caducidad").isNull());
}

TEST_F(Actualizacion, NoFreeNameForTheOldFolderLeavesEverythingInPlace) {
  const QString instrucciones = tmp_.filePath("actinfo.txt");
  Escribir(instrucciones, "");
  QDir().mkpath(tmp_.filePath("d_ant"));
  // With the bare name, all 999 possible names are taken. "o_ant" stays free, so the failure
  // concerns the data folder alone.
  for (int n = 2; n <= 999; ++n) QDir().mkpath(tmp_.filePath("d_ant" + QString::number(n)));
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_FALSE(ActualizarArchivosDatos(instrucciones));
  ASSERT_EQ(dialogos.shown().size(), 1);
  EXPECT_EQ(dialogos.shown().first().icon, plat::Icon::Error);
  EXPECT_TRUE(QFileInfo::exists(QDir(Contexto().RutaDatos).filePath(plat::Database::FolderFileName())));
  EXPECT_FALSE(QFileInfo::exists(tmp_.filePath("dnuevo")));
  // The other folder must not have been set aside either, or the two would no longer belong
  // together.
  EXPECT_FALSE(QFileInfo::exists(tmp_.filePath("o_ant")));
  plat::Table monedas(Contexto().RutaDatos, "TBMONEDA");
  monedas.open();
  EXPECT_EQ(monedas.recordCount(), 3);
}

TEST_F(Actualizacion, ACopyStoppedHalfWayLeavesTheOldFolderInPlace) {
  // An old table without a unique key holds two rows the new key cannot both take.
  plat::TableDef categorias = DefinicionActual("TBCATCLI");
  categorias.indexes.clear();
  plat::Database::CreateTable(Contexto().RutaDatos, categorias);
  {
    plat::Table c(Contexto().RutaDatos, "TBCATCLI");
    c.open();
    // Both rows get the key "01". The old table accepts them, and the copy fails at the second
    // one.
    for (int i = 0; i < 2; ++i) {
      c.append();
      c.field("Id").setString("01");
      c.post();
    }
  }
  const QString instrucciones = tmp_.filePath("actinfo.txt");
  Escribir(instrucciones, "");
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_FALSE(ActualizarArchivosDatos(instrucciones));
  ASSERT_FALSE(dialogos.shown().isEmpty());
  EXPECT_EQ(dialogos.shown().last().icon, plat::Icon::Error);
  EXPECT_EQ(dialogos.shown().last().text, "No es posible guardar un registro en tabla [TBCATCLI]. Proceso abortado");
  // Unlike a value that does not fit, a row that cannot be stored ends the upgrade, and the
  // half-filled folders go with it.
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Datos", "Original", "programa"}));
  EXPECT_TRUE(LeerTexto(erract_).contains("No es posible guardar un registro en tabla [TBCATCLI]. Proceso abortado"));
  plat::Table c(Contexto().RutaDatos, "TBCATCLI");
  c.open();
  // Both rows are still in the old table, so nothing was lost by the failed attempt.
  EXPECT_EQ(c.recordCount(), 2);
}

// The other program of the tests above (does nothing in a normal run): it opens a table of the
// data folder, says so, and stays until killed.
TEST(HijoActualizacion, Abrir) {
  // Without the variable, as in a normal run, the test ends here and passes.
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_CARPETA");
  if (carpeta.isEmpty()) return;
  plat::Table t(carpeta, "TBCONTAD");
  t.open();
  // Created only after the table is open, because the waiting test takes the file's existence as
  // proof that the folder is held.
  QFile(qEnvironmentVariable("TARSEL_HIJO_LISTO")).open(QIODevice::WriteOnly);
  // Keeps the table open while the other test works. The limit of 600 seconds lets the process end
  // by itself if nobody kills it.
  QThread::sleep(600);
}

}  // namespace
