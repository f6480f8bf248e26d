#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/datafiles/actualizacion.h"
#include "core/base/configuracion.h"
#include "core/datafiles/creacion.h"
#include "core/base/esquema.h"
#include "support/fixtures.h"

static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

void Escribir(const QString &ruta, const QByteArray &datos) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(datos);
}

QString Leer(const QString &ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

plat::TableDef DefinicionActual(const char *tabla) {
  for (int n : NumerosEsquema()) {
    const auto d = DefinicionTabla(n);
    if (d->Nombre == QLatin1String(tabla)) return DefinicionMotor(*d);
  }
  return {};
}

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
    contexto_->RutaDatos = tmp_.filePath("Datos");
    contexto_->RutaOriginal = tmp_.filePath("Original");
    QDir().mkpath(tmp_.filePath("programa"));
    AsignarCarpetaPrograma(tmp_.filePath("programa"));
    erract_ = tmp_.filePath("programa/erract.txt");
    {
      tarsel_test::ScriptedDialogs d;
      ASSERT_TRUE(CrearArchivosDatos(1));
    }
    Escribir(QDir(Contexto().RutaDatos).filePath("control.ini"), "[Cierre]\nMT=032020\n");
  }
  void TearDown() override {
    for (const QString &c : QDir(tmp_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      plat::Database::Release(tmp_.filePath(c));
  }

  void PrepararDatosAnteriores() {
    plat::TableDef clientes = DefinicionActual("TBCLIENT");
    QuitarCampo(clientes, "Correo Electronico");
    clientes.fields.insert(3, {"Observaciones", plat::FieldType::String, 30});
    plat::Database::CreateTable(Contexto().RutaDatos, clientes);
    plat::Table t(Contexto().RutaDatos, "TBCLIENT");
    t.open();
    t.append();
    t.field("Id").setString("C1");
    t.field("Nombre").setString("PÉREZ & HIJOS, C.A.");
    t.field("Observaciones").setString("se pierde");
    t.field("Notas").setString("nota vieja");
    t.field("Límite de crédito").setFloat(1234.5678);
    t.field("Días de crédito").setInteger(30);
    t.field("Requiere Clave").setBoolean(true);
    t.field("Modificado").setDate(QDate(2020, 2, 3));
    t.post();
    t.close();

    plat::TableDef vendedores = DefinicionActual("TBVENDED");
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
    for (auto &f : monedas.fields)
      if (f.name == "Días caducidad") f = {f.name, plat::FieldType::String, 5};
    plat::Database::CreateTable(Contexto().RutaDatos, monedas);
    plat::Table m(Contexto().RutaDatos, "TBMONEDA");
    m.open();
    m.append();
    m.field("Id").setString("09");
    m.field("Días caducidad").setString("7");
    m.field("Factor cambio").setFloat(0.1 + 0.2);
    m.post();
    m.close();

    plat::TableDef proveedores = DefinicionActual("TBPROVEE");
    QuitarCampo(proveedores, "Fax");
    plat::Database::CreateTable(Contexto().RutaDatos, proveedores);

    plat::Database::DropTable(Contexto().RutaDatos, "TBINVFOTO");

    plat::Table contador(Contexto().RutaDatos, "TBCONTAD");
    contador.open();
    contador.first();
    contador.edit();
    contador.field("FCT").setInteger(57);
    contador.field("DTT").setInteger(12);
    contador.post();
  }

  TContextoInstalado contexto_;
  QTemporaryDir tmp_;
  QString erract_;
};

}  // namespace

TEST_F(Actualizacion, CarriesTheOldRowsIntoTheNewTablesAndKeepsTheOldFoldersAside) {
  PrepararDatosAnteriores();
  const QString instrucciones = tmp_.filePath("actinfo.txt");
  Escribir(instrucciones,
           "; instrucciones\n"
           "TBVENDED,Nota=V,NO ES ESTA\n"
           "TBVENDED,Notas=F,Observaciones\n"
           "TBCATCLI,Notas=V,SIN NOTAS\n"
           "TBCLIENT,Correo Electronico=V,sin correo\n");
  tarsel_test::ScriptedDialogs dialogos;
  ASSERT_TRUE(ActualizarArchivosDatos(instrucciones));
  ASSERT_EQ(dialogos.numbers(), QList<int>{1161});
  EXPECT_EQ(dialogos.shown().first().text,
            "La migración de los datos se ejecuto con éxito sin embargo existen advertencias que debe revisar en " + erract_);

  // The old folders are kept aside; the new ones took their place.
  EXPECT_TRUE(QFileInfo::exists(tmp_.filePath("d_ant/tarsel.db")));
  EXPECT_TRUE(QFileInfo::exists(tmp_.filePath("o_ant/tarsel.db")));
  EXPECT_FALSE(QFileInfo::exists(tmp_.filePath("dnuevo")));
  EXPECT_FALSE(QFileInfo::exists(tmp_.filePath("onuevo")));
  EXPECT_EQ(Leer(QDir(Contexto().RutaDatos).filePath("control.ini")), "[Cierre]\nMT=032020\n");

  plat::Table t(Contexto().RutaDatos, "TBCLIENT");
  t.open();
  ASSERT_TRUE(t.findKey({"C1"}));
  EXPECT_EQ(t.field("Nombre").asString(), "PÉREZ & HIJOS, C.A.");
  EXPECT_EQ(t.field("Notas").asString(), "nota vieja");
  EXPECT_EQ(t.field("Correo Electronico").asString(), "sin correo");
  EXPECT_EQ(t.field("Límite de crédito").asFloat(), 1234.5678);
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

  const QString advertencias = Leer(erract_);
  EXPECT_TRUE(advertencias.contains("No es posible abrir la tabla [" + Contexto().RutaDatos + "/TBINVFOTO]")) << advertencias.toStdString();
  EXPECT_TRUE(advertencias.contains("El campo " + Contexto().RutaDatos +
                                    "/TBPROVEE.Fax no se pudo actualizar ya que se desconoce su valor o campo relacionado"));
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
    tarsel_test::ScriptedDialogs dialogos;
    ASSERT_TRUE(ActualizarArchivosDatos(instrucciones));
    EXPECT_EQ(dialogos.numbers(), QList<int>{1160});
  }
  EXPECT_FALSE(QFile::exists(erract_));
  for (const char *c : {"d_ant", "o_ant", "d_ant2", "o_ant2"})
    EXPECT_TRUE(QFileInfo::exists(tmp_.filePath(c) + "/tarsel.db")) << c;
  plat::Table monedas(Contexto().RutaDatos, "TBMONEDA");
  monedas.open();
  EXPECT_EQ(monedas.recordCount(), 3);
}

TEST_F(Actualizacion, AnUnknownInstructionFileChangesNothing) {
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_FALSE(ActualizarArchivosDatos(tmp_.filePath("no-existe.txt")));
  ASSERT_EQ(dialogos.shown().size(), 1);
  EXPECT_EQ(dialogos.shown().first().text, "Archivo desconocido [" + tmp_.filePath("no-existe.txt") + "]");
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Datos", "Original", "programa"}));
}

TEST_F(Actualizacion, ATableThatCannotBeOpenedLeavesTheOldFolderInPlace) {
  const QString instrucciones = tmp_.filePath("actinfo.txt");
  Escribir(instrucciones, "");
  plat::Table ocupada(Contexto().RutaDatos, "TRVTAS");
  ocupada.setExclusive(true);
  ocupada.open();
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_FALSE(ActualizarArchivosDatos(instrucciones));
  ocupada.close();
  // The engine's message for the table in use, then the upgrade's own end.
  ASSERT_EQ(dialogos.numbers(), (QList<int>{512, 0}));
  EXPECT_EQ(dialogos.shown().last().icon, plat::Icon::Error);
  EXPECT_TRUE(dialogos.shown().last().text.startsWith("No es posible abrir la tabla [" + Contexto().RutaDatos + "/TRVTAS]"));
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Datos", "Original", "programa"}));
  EXPECT_TRUE(QFile::exists(QDir(Contexto().RutaDatos).filePath("control.ini")));
  plat::Table monedas(Contexto().RutaDatos, "TBMONEDA");
  monedas.open();
  EXPECT_EQ(monedas.recordCount(), 3);
}

TEST_F(Actualizacion, NoFreeNameForTheOldFolderLeavesEverythingInPlace) {
  const QString instrucciones = tmp_.filePath("actinfo.txt");
  Escribir(instrucciones, "");
  QDir().mkpath(tmp_.filePath("d_ant"));
  for (int n = 2; n <= 999; ++n) QDir().mkpath(tmp_.filePath("d_ant" + QString::number(n)));
  tarsel_test::ScriptedDialogs dialogos;
  EXPECT_FALSE(ActualizarArchivosDatos(instrucciones));
  ASSERT_EQ(dialogos.shown().size(), 1);
  EXPECT_EQ(dialogos.shown().first().icon, plat::Icon::Error);
  EXPECT_TRUE(QFileInfo::exists(QDir(Contexto().RutaDatos).filePath("tarsel.db")));
  EXPECT_FALSE(QFileInfo::exists(tmp_.filePath("dnuevo")));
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
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Datos", "Original", "programa"}));
  EXPECT_TRUE(Leer(erract_).contains("No es posible guardar un registro en tabla [TBCATCLI]. Proceso abortado"));
  plat::Table c(Contexto().RutaDatos, "TBCATCLI");
  c.open();
  EXPECT_EQ(c.recordCount(), 2);
}
