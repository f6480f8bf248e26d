/*
 * Runs CrearArchivosDatos and CrearTablaDesdeEsquema against real tables in a temporary folder and
 * reads the outcome back through plat::Table and plat::Database. The fixture points the shared
 * Contexto() paths at two subfolders that do not exist yet, so the first creation in a test finds
 * no data and asks nothing. A later creation in the same test finds tables and goes through
 * questions 1191 and 1127, whose answers are queued in ScriptedDialogs beforehand. Tables opened
 * for changes live in inner blocks, so that they are closed before the next creation asks for the
 * folder for itself.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "core/base/configuracion.h"
#include "core/datafiles/creacion.h"
#include "core/base/esquema.h"
#include "core/datafiles/archivos_prueba_test.h"
#include "support/fixtures.h"

namespace {

// A data folder and a pristine-copies folder of their own for each test.
class Carpetas : public ::testing::Test {
 protected:
  // Only the paths are set; neither folder is made here.
  // NothingIsCreatedWithoutAFolderOrForAnotherMode depends on that when it checks that the data
  // folder does not exist.
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    contexto_->RutaDatos = tmp_.filePath("Datos");
    contexto_->RutaOriginal = tmp_.filePath("Original");
  }
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the paths are still the test's own and
    // the folders are still on disk when they are released.
    plat::Database::Release(Contexto().RutaDatos);
    plat::Database::Release(Contexto().RutaOriginal);
  }
  TContextoInstalado contexto_;
  // Declared after contexto_, so it is destroyed first: the folder is deleted while the test's
  // context is still in place.
  QTemporaryDir tmp_;
};

// A set, because the order in which the engine lists the tables does not matter to the
// comparisons.
QSet<QString> Tablas(const QString &carpeta) {
  const QStringList t = plat::Database::TableNames(carpeta);
  return QSet<QString>(t.cbegin(), t.cend());
}

// Each number in the list needs a catalogue entry, since the definition is dereferenced without a
// check.
QSet<QString> NombresLista(int modo) {
  QSet<QString> nombres;
  // The engine keeps "TRLINEAS.DB" as "TRLINEAS" (and finds it by either name).
  for (int n : ListaCreacion(modo)) nombres << DefinicionTabla(n)->Nombre.remove(".DB");
  return nombres;
}

// The table is local and gone on return, so counting rows does not keep the folder in use for a
// creation that follows.
int Filas(const QString &carpeta, const QString &tabla) {
  plat::Table t(carpeta, tabla);
  t.open();
  return t.recordCount();
}

using CrearArchivosDatosTest = Carpetas;

TEST_F(CrearArchivosDatosTest, ListOneCreatesEveryWorkingTableAsTheCatalogueDefinesIt) {
  tarsel_test::ScriptedDialogs dialogos;
  ASSERT_TRUE(CrearArchivosDatos(1));
  // With no tables in the folder beforehand, neither question is asked.
  EXPECT_TRUE(dialogos.shown().isEmpty());
  // Comparing whole sets catches a table too many as well as one missing.
  EXPECT_EQ(Tablas(Contexto().RutaDatos), NombresLista(1));
  EXPECT_EQ(Tablas(Contexto().RutaOriginal), NombresLista(1));
  for (int numero : ListaCreacion(1)) {
    const auto def = DefinicionTabla(numero);
    SCOPED_TRACE(def->Nombre.toStdString());
    // The expected definition comes from the same DefinicionMotor that the creation uses, so this
    // checks what the engine stored and gives back, not the translation from the catalogue.
    const plat::TableDef esperado = DefinicionMotor(*def);
    for (const QString &carpeta : {Contexto().RutaDatos, Contexto().RutaOriginal}) {
      const plat::TableDef creado = plat::Database::Definition(carpeta, def->Nombre);
      // The counts must stop the test when they differ, because the loop below indexes both lists
      // with the same i.
      ASSERT_EQ(creado.fields.size(), esperado.fields.size());
      for (int i = 0; i < esperado.fields.size(); ++i) {
        EXPECT_EQ(creado.fields[i].name, esperado.fields[i].name);
        EXPECT_EQ(int(creado.fields[i].type), int(esperado.fields[i].type)) << i;
        // Sizes are compared for text fields only; a different size reported for another type does
        // not fail the test.
        if (esperado.fields[i].type == plat::FieldType::String) {
        EXPECT_EQ(creado.fields[i].size, esperado.fields[i].size);
      }
      }
      ASSERT_EQ(creado.indexes.size(), esperado.indexes.size());
      for (int i = 0; i < esperado.indexes.size(); ++i) {
        EXPECT_EQ(creado.indexes[i].name, esperado.indexes[i].name);
        // Joined and lowercased, the field lists must agree in order but not in case: "Id" and
        // "Nombre" compare as "id;nombre".
        EXPECT_EQ(creado.indexes[i].fields.join(';').toLower(), esperado.indexes[i].fields.join(';').toLower());
        EXPECT_EQ(creado.indexes[i].options, esperado.indexes[i].options);
      }
    }
  }
  // Pristine copies are empty; the masters hold their default rows.
  EXPECT_EQ(Filas(Contexto().RutaOriginal, "TBMONEDA"), 0);
  // The counter row is written to the data folder only, so even TBCONTAD is empty among the
  // copies.
  EXPECT_EQ(Filas(Contexto().RutaOriginal, "TBCONTAD"), 0);
  // The 1 for TBCONTAD is the counter row, which is added apart from the default rows. TBINVENT
  // and TRVTAS have no defaults and must stay at 0.
  const QList<QPair<const char *, int>> filas = {{"TBMONEDA", 3}, {"TBCATCLI", 1}, {"TBCLIENT", 3}, {"TBCATEGO", 1},
                                                 {"TBPROVEE", 1}, {"TBVENDED", 1}, {"TBCONTAD", 1}, {"TBINVENT", 0},
                                                 {"TRVTAS", 0}};
  for (const auto &[tabla, n] : filas) EXPECT_EQ(Filas(Contexto().RutaDatos, tabla), n) << tabla;
}

TEST_F(CrearArchivosDatosTest, DefaultRowsAndTheCounterRowHoldTheirValues) {
  tarsel_test::ScriptedDialogs dialogos;
  ASSERT_TRUE(CrearArchivosDatos(1));
  plat::Table moneda(Contexto().RutaDatos, "TBMONEDA");
  moneda.open();
  QStringList principales;
  // The whole table is scanned rather than just row "01", so a second currency marked as the main
  // one would also fail.
  for (moneda.first(); !moneda.eof(); moneda.next())
    if (moneda.field("Moneda principal").asBoolean()) principales << moneda.field("Id").asString();
  EXPECT_EQ(principales, QStringList{"01"});
  ASSERT_TRUE(moneda.findKey({"02"}));
  EXPECT_EQ(moneda.field("Nombre").asString(), "DOLAR AMERICANO");
  EXPECT_EQ(moneda.field("Notas").asString(), "Moneda extranjera");
  EXPECT_DOUBLE_EQ(moneda.field("Factor cambio").asFloat(), 630.0);
  EXPECT_EQ(moneda.field("Días caducidad").asInteger(), 1);
  EXPECT_EQ(moneda.field("Proximo cambio").asDate(), QDate(1999, 9, 19));
  EXPECT_EQ(moneda.field("Usuario").asString(), "Sin Usuario");
  EXPECT_EQ(moneda.field("Modificado").asDate(), QDate(1999, 9, 18));
  // Only numeric fields are filled with 0; a field of another type that no default names stays
  // null.
  EXPECT_TRUE(moneda.field("Estación").isNull());

  plat::Table clientes(Contexto().RutaDatos, "TBCLIENT");
  clientes.open();
  struct Cliente { const char *id, *nombre, *fiscal, *editar; };
  const Cliente esperados[] = {{"01", "EVENTUAL CONTRIBUYENTE", "CN", "T"},
                               {"02", "CONTADO CONTRIBUYENTE", "CN", "F"},
                               {"03", "CONTADO NO CONTRIBUYENTE", "NC", "F"}};
  for (const Cliente &c : esperados) {
    ASSERT_TRUE(clientes.findKey({c.id}));
    EXPECT_EQ(clientes.field("Nombre").asString(), c.nombre);
    EXPECT_EQ(clientes.field("Denominación fiscal").asString(), c.fiscal);
    EXPECT_EQ(clientes.field("Editar datos fiscales").asString(), c.editar);
    EXPECT_EQ(clientes.field("Aceptar cheque").asString(), "T");
    EXPECT_EQ(clientes.field("Categoría").asString(), "01");
    EXPECT_EQ(clientes.field("Tipo de precio").asString(), "1");
    EXPECT_FALSE(clientes.field("Requiere Clave").asBoolean());
    // No default row names the balance; its 0 comes from the filling of numeric fields. The null
    // check is separate so that a balance never written cannot pass for zero.
    EXPECT_FALSE(clientes.field("Saldo").isNull());
    EXPECT_EQ(clientes.field("Saldo").asFloat(), 0.0);
    EXPECT_TRUE(clientes.field("R.I.F.").isNull());
  }
  plat::Table vendedor(Contexto().RutaDatos, "TBVENDED");
  vendedor.open();
  vendedor.first();
  EXPECT_EQ(vendedor.field("Nombre").asString(), "DIRECTO");
  EXPECT_TRUE(vendedor.field("Comisión Por Precios").asBoolean());

  plat::Table contador(Contexto().RutaDatos, "TBCONTAD");
  contador.open();
  contador.first();
  // Checked by position, as AgregarFilaContador writes them: fields 0 to 14 hold 1, and DTT, which
  // is not among them, stays null.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(contador.field(i).asInteger(), 1) << i;
  EXPECT_TRUE(contador.field("DTT").isNull());
}

// A default row whose field name does not match the catalogue is skipped without a word, so
// every master is checked: its rows, its key and the values that the documents rely on.
TEST_F(CrearArchivosDatosTest, EveryMasterGetsItsDefaultRows) {
  tarsel_test::ScriptedDialogs dialogos;
  ASSERT_TRUE(CrearArchivosDatos(1));
  struct Caso {
    const char *tabla;
    int filas;
    const char *id, *nombre, *campo, *valor;
  };
  // Each case looks at one row by its key, for TBCLIENT the third. An empty valor stands for a
  // field that the default row does not name, such as Notas in TBCATCLI, which reads back as empty
  // text.
  const Caso casos[] = {
      {"TBMONEDA", 3, "01", "BOLIVAR", "Notas", "Moneda nacional"},
      {"TBCATCLI", 1, "01", "GENERAL", "Notas", ""},
      {"TBCLIENT", 3, "03", "CONTADO NO CONTRIBUYENTE", "Denominación fiscal", "NC"},
      {"TBCATEGO", 1, "001", "GENERAL", "Tipo comisión", "0"},
      {"TBPROVEE", 1, "001", "GENERAL", "Denominación fiscal", "NA"},
      {"TBVENDED", 1, "01", "DIRECTO", "Dirección", ""},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.tabla);
    EXPECT_EQ(Filas(Contexto().RutaDatos, c.tabla), c.filas);
    EXPECT_EQ(Filas(Contexto().RutaOriginal, c.tabla), 0);  // the pristine copies stay empty
    plat::Table t(Contexto().RutaDatos, c.tabla);
    t.open();
    ASSERT_TRUE(t.findKey({QString(c.id)}));
    EXPECT_EQ(t.field("Nombre").asString(), c.nombre);
    EXPECT_EQ(t.field(c.campo).asString(), c.valor);
    EXPECT_EQ(t.field("Usuario").asString(), "Sin Usuario");
    EXPECT_EQ(t.field("Modificado").asDate(), QDate(1999, 9, 18));
    EXPECT_TRUE(t.field("Reservado").isNull());
  }
}

TEST_F(CrearArchivosDatosTest, ListTwoLeavesTheMastersAloneAndRestartsTheCounters) {
  tarsel_test::ScriptedDialogs dialogos;
  ASSERT_TRUE(CrearArchivosDatos(1));
  {
    // Leaves two marks: a fourth client, which is lost if the masters are created again, and a
    // counter at 57, which goes back to 1 if TBCONTAD is. The block closes both tables before the
    // second creation.
    plat::Table clientes(Contexto().RutaDatos, "TBCLIENT");
    clientes.open();
    clientes.append();
    clientes.field("Id").setString("99");
    clientes.post();
    plat::Table contador(Contexto().RutaDatos, "TBCONTAD");
    contador.open();
    contador.first();
    contador.edit();
    contador.field("FCT").setInteger(57);
    contador.post();
  }
  // No to upgrading leads on to the second question, and Yes to that one replaces the tables.
  dialogos.reply(1191, plat::Button::No);
  dialogos.reply(1127, plat::Button::Yes);
  ASSERT_TRUE(CrearArchivosDatos(2));
  EXPECT_EQ(dialogos.numbers(), (QList<int>{1191, 1127}));
  // Three default clients plus the one added make 4: list 2 neither recreates the master nor adds
  // its defaults again.
  EXPECT_EQ(Filas(Contexto().RutaDatos, "TBCLIENT"), 4);
  // The counter row is added after either list. One row, not two, shows that the table was made
  // anew first.
  EXPECT_EQ(Filas(Contexto().RutaDatos, "TBCONTAD"), 1);
  plat::Table contador(Contexto().RutaDatos, "TBCONTAD");
  contador.open();
  contador.first();
  EXPECT_EQ(contador.field("FCT").asInteger(), 1);
}

TEST_F(CrearArchivosDatosTest, ExistingDataIsKeptUnlessTheUserAsksToReplaceIt) {
  {
    // Each block has its own ScriptedDialogs, so replies and recorded numbers do not carry over
    // from one attempt to the next.
    tarsel_test::ScriptedDialogs dialogos;
    ASSERT_TRUE(CrearArchivosDatos(1));
  }
  {
    plat::Table clientes(Contexto().RutaDatos, "TBCLIENT");
    clientes.open();
    clientes.append();
    clientes.field("Id").setString("99");
    clientes.post();
  }
  {
    tarsel_test::ScriptedDialogs dialogos;
    dialogos.reply(1191, plat::Button::No);
    dialogos.reply(1127, plat::Button::No);
    EXPECT_FALSE(CrearArchivosDatos(1));
    EXPECT_EQ(dialogos.numbers(), (QList<int>{1191, 1127}));
    EXPECT_EQ(Filas(Contexto().RutaDatos, "TBCLIENT"), 4);
  }
  {
    // Unanswered, the second question keeps the data.
    tarsel_test::ScriptedDialogs dialogos;
    // This reply cannot be left out: 1191 defaults to Yes, which would run the upgrade and never
    // reach 1127.
    dialogos.reply(1191, plat::Button::No);
    EXPECT_FALSE(CrearArchivosDatos(1));
    EXPECT_EQ(Filas(Contexto().RutaDatos, "TBCLIENT"), 4);
  }
  {
    // Not while a table of the folder is open (here, or in another program).
    plat::Table abierta(Contexto().RutaDatos, "TBMONEDA");
    abierta.open();
    tarsel_test::ScriptedDialogs dialogos;
    dialogos.reply(1191, plat::Button::No);
    dialogos.reply(1127, plat::Button::Yes);
    EXPECT_FALSE(CrearArchivosDatos(1));
    // The 0 is the error shown through MostrarError after both questions, when the folder could
    // not be taken for exclusive use.
    ASSERT_EQ(dialogos.numbers(), (QList<int>{1191, 1127, 0}));
    EXPECT_TRUE(dialogos.shown().last().text.contains("otro programa tiene abierta la carpeta [" +
                                                      Contexto().RutaDatos + "]"));
    EXPECT_EQ(Filas(Contexto().RutaDatos, "TBCLIENT"), 4);
  }
  {
    tarsel_test::ScriptedDialogs dialogos;
    dialogos.reply(1191, plat::Button::No);
    dialogos.reply(1127, plat::Button::Yes);
    // The table opened above was closed with its block, so the same two answers now succeed. The
    // count falls from 4 to 3 because only the default clients are in the new table.
    EXPECT_TRUE(CrearArchivosDatos(1));
    EXPECT_EQ(Filas(Contexto().RutaDatos, "TBCLIENT"), 3);
  }
}

TEST_F(CrearArchivosDatosTest, NothingIsCreatedWithoutAFolderOrForAnotherMode) {
  tarsel_test::ScriptedDialogs dialogos;
  // There is no list for mode 3, and the refusal comes before any folder is made.
  EXPECT_FALSE(CrearArchivosDatos(3));
  EXPECT_FALSE(QFileInfo::exists(Contexto().RutaDatos));
  Contexto().RutaDatos.clear();
  EXPECT_FALSE(CrearArchivosDatos(1));
  EXPECT_TRUE(dialogos.shown().isEmpty());
}

TEST_F(CrearArchivosDatosTest, OneTableIsCreatedOnItsOwnWithoutIndexesWhenItHasNone) {
  // CrearTablaDesdeEsquema makes the folder for the copies but not the data folder, so the test
  // has to.
  QDir().mkpath(Contexto().RutaDatos);
  // Starts with no folder, which makes CrearTablaDesdeEsquema fall back on RutaDatos.
  plat::Table tabla;
  CrearTablaDesdeEsquema(tabla, 2465, false);
  EXPECT_EQ(tabla.folder(), Contexto().RutaDatos);
  EXPECT_EQ(tabla.tableName(), "TBCONTAD");
  EXPECT_TRUE(plat::Database::Definition(Contexto().RutaDatos, "TBCONTAD").indexes.isEmpty());
  EXPECT_FALSE(plat::Database::TableExists(Contexto().RutaOriginal, "TBCONTAD"));
  CrearTablaDesdeEsquema(tabla, 1, true);  // no entry: nothing happens
  EXPECT_EQ(plat::Database::TableNames(Contexto().RutaDatos), QStringList{"TBCONTAD"});
  // The two long product fields exist cut to 25 characters.
  CrearTablaDesdeEsquema(tabla, 2985, true);
  tabla.open();
  EXPECT_EQ(tabla.field(81).name(), "Detallar partes en compue");
  // The limit counts characters, not bytes: this name has 25 characters but takes 26 bytes in
  // UTF-8 because of the accented letter.
  EXPECT_EQ(tabla.field(84).name(), "Cambiar Descripción en Fa");
}

TEST_F(CrearArchivosDatosTest, ChoosingToUpgradeRunsTheUpgradeInsteadOfCreating) {
  {
    tarsel_test::ScriptedDialogs dialogos;
    ASSERT_TRUE(CrearArchivosDatos(1));
  }
  const QString programa = tmp_.filePath("programa");
  QDir().mkpath(programa);
  AsignarCarpetaPrograma(programa);
  // An empty instructions file is enough here: the test follows the choice of path, not any
  // particular change to the tables.
  QFile instrucciones(QDir(programa).filePath("actinfo.txt"));
  ASSERT_TRUE(instrucciones.open(QIODevice::WriteOnly));
  instrucciones.close();
  tarsel_test::ScriptedDialogs dialogos;
  dialogos.reply(1191, plat::Button::Yes);
  // False although the upgrade ran, because the result only tells whether a list was created.
  EXPECT_FALSE(CrearArchivosDatos(1));
  // The program folder outlives the fixture, so it is put back before the checks.
  AsignarCarpetaPrograma(QString());
  // 1127 is missing because Yes to 1191 ends the questions; 1160 comes from the upgrade itself.
  EXPECT_EQ(dialogos.numbers(), (QList<int>{1191, 1160}));
  EXPECT_TRUE(QFileInfo::exists(tmp_.filePath("d_ant/" + plat::Database::FolderFileName())));
  EXPECT_EQ(Filas(Contexto().RutaDatos, "TBMONEDA"), 3);
}

}  // namespace
