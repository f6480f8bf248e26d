// The program run from its command line, as installation scripts and the first run use it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "core/base/esquema.h"
#include "core/datafiles/creacion.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/data/data.h"
#include "platform/registry.h"

namespace {

QString CarpetaBinarios() { return QDir(qEnvironmentVariable("TARSEL_BIN_DIR", ".")).absolutePath(); }
QString Programa() { return QDir(CarpetaBinarios()).filePath("tarsel"); }

class LineaComandos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    ASSERT_TRUE(QFile::exists(Programa())) << Programa().toStdString();
    registro_ = tmp_.filePath("Tarsel.ini");
    QFile f(registro_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The database server of the run's own installation, when there is one, is the program's too.
    const QString servidor = plat::Registry::Value("Servidor");
    f.write(QString("[Tarsel]\nDatos=%1\nOriginal=%2\n").arg(Datos(), Original()).toUtf8() +
            (servidor.isEmpty() ? QByteArray() : ("Servidor=" + servidor + "\n").toUtf8()));
  }
  void TearDown() override {
    plat::Database::Release(Datos());
    plat::Database::Release(Original());
  }
  QString Datos() const { return tmp_.filePath("Datos"); }
  QString Original() const { return tmp_.filePath("Original"); }

  // Runs the program; answers its exit code and fills the boxes it showed.
  int Ejecutar(const QStringList &argumentos, QStringList *mensajes = nullptr, const QString &registro = {},
               const QStringList &entorno = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (int i = 0; i + 1 < entorno.size(); i += 2) env.insert(entorno[i], entorno[i + 1]);
    env.insert("TARSEL_REGISTRO", registro.isEmpty() ? registro_ : registro);
    env.insert("TARSEL_WININI", tmp_.filePath("win.ini"));
    env.insert("TARSEL_MENSAJES", tmp_.filePath("mensajes.txt"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (int i = 0; i + 1 < entorno.size(); i += 2)
      if (entorno[i + 1].isNull()) env.remove(entorno[i]);
    p.setProcessEnvironment(env);
    QFile::remove(tmp_.filePath("mensajes.txt"));
    p.start(Programa(), argumentos);
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << "the program did not end";
      return -1;
    }
    if (mensajes) {
      QFile f(tmp_.filePath("mensajes.txt"));
      *mensajes = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QTemporaryDir tmp_;
  QString registro_;
};

}  // namespace

TEST_F(LineaComandos, NorunAloneEndsAfterTheSplashWithoutTouchingTheData) {
  QStringList mensajes;
  EXPECT_EQ(Ejecutar({"NORUN"}, &mensajes), 0);
  EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(Datos()));
}

TEST_F(LineaComandos, CreardbAndNrCreateTheWorkingTablesAndEnd) {
  QStringList mensajes;
  EXPECT_EQ(Ejecutar({"creardb", "nr"}, &mensajes), 0);
  EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
  EXPECT_EQ(plat::Database::TableNames(Datos()).size(), 34);
  EXPECT_EQ(plat::Database::TableNames(Original()).size(), 34);
  EXPECT_FALSE(plat::Database::TableExists(Datos(), "HTRCXC"));
  EXPECT_FALSE(plat::Database::TableExists(Datos(), "TBBANCOS"));
  plat::Table monedas(Datos(), "TBMONEDA");
  monedas.open();
  EXPECT_EQ(monedas.recordCount(), 3);
}

// A batch run started where DISPLAY names a screen nobody answers (a script over ssh, a
// service): it needs none, so it does its work instead of failing for want of one.
TEST_F(LineaComandos, ABatchRunNeedsNoScreenEvenWhenDisplayNamesOneThatCannotBeReached) {
  EXPECT_EQ(Ejecutar({"CREARDB", "NR"}, nullptr, {}, {"QT_QPA_PLATFORM", QString(), "DISPLAY", ":79", "WAYLAND_DISPLAY", QString()}), 0);
  EXPECT_EQ(plat::Database::TableNames(Datos()).size(), 34);
}

TEST_F(LineaComandos, CreartrCreatesTheTransactionTablesOnly) {
  EXPECT_EQ(Ejecutar({"CREARTR", "NR"}), 0);
  EXPECT_EQ(plat::Database::TableNames(Datos()).size(), 24);
  EXPECT_FALSE(plat::Database::TableExists(Datos(), "TBCLIENT"));
  EXPECT_FALSE(plat::Database::TableExists(Datos(), "TBINVENT"));
  plat::Table contador(Datos(), "TBCONTAD");
  contador.open();
  EXPECT_EQ(contador.recordCount(), 1);
}

TEST_F(LineaComandos, WithoutTheInstallationKeyTheMessageIsShownAndNoBatchWorkRuns) {
  QStringList mensajes;
  // A batch run that could do nothing ends with 1, so that a script knows.
  EXPECT_EQ(Ejecutar({"CREARDB", "ACTUALIZAR", "NR"}, &mensajes, tmp_.filePath("no-existe.ini")), 1);
  ASSERT_FALSE(mensajes.isEmpty());
  EXPECT_EQ(mensajes.first().toStdString(),
            "0|No se posible ubicar la ruta de acceso que contiene los datos/reportes del sistema. Tarsel no está "
            "correctamente instalado");
  for (const QString &m : mensajes) EXPECT_FALSE(m.startsWith("0|Archivo desconocido")) << m.toStdString();
  EXPECT_FALSE(QFile::exists(QDir(CarpetaBinarios()).filePath("tarsel.db")));
  EXPECT_FALSE(QFile::exists(QDir(CarpetaBinarios()).filePath("Datos")));
}

TEST_F(LineaComandos, ActualizarUpgradesFromTheGivenInstructionFile) {
  ASSERT_EQ(Ejecutar({"CREARDB", "NR"}), 0);
  {
    plat::Table contador(Datos(), "TBCONTAD");
    contador.open();
    contador.first();
    contador.edit();
    contador.field("FCT").setInteger(321);
    contador.post();
  }
  plat::Database::Release(Datos());
  const QString instrucciones = tmp_.filePath("instrucciones.txt");
  QFile f(instrucciones);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QStringList mensajes;
  EXPECT_EQ(Ejecutar({"ACTUALIZAR", instrucciones, "NR"}, &mensajes), 0);
  EXPECT_EQ(mensajes, QStringList{"1160|La migración de los datos se ejecuto con éxito"});
  EXPECT_TRUE(QFile::exists(tmp_.filePath("d_ant/" + plat::Database::FolderFileName())));
  EXPECT_TRUE(QFile::exists(tmp_.filePath("o_ant/" + plat::Database::FolderFileName())));
  plat::Table contador(Datos(), "TBCONTAD");
  contador.open();
  contador.first();
  EXPECT_EQ(contador.field("FCT").asInteger(), 321);
}

TEST_F(LineaComandos, ActualizarWithAMissingFileFallsBackToTheProgramsInstructionFile) {
  ASSERT_EQ(Ejecutar({"CREARDB", "NR"}), 0);
  const QString predeterminado = QDir(CarpetaBinarios()).filePath("actinfo.txt");
  ASSERT_FALSE(QFile::exists(predeterminado));
  QStringList mensajes;
  EXPECT_EQ(Ejecutar({"ACTUALIZAR", tmp_.filePath("no-existe.txt"), "NR"}, &mensajes), 1);
  EXPECT_EQ(mensajes, QStringList{"0|Archivo desconocido [" + predeterminado + "]"});
  EXPECT_FALSE(QFile::exists(tmp_.filePath("d_ant")));
}

namespace {
bool TieneCampo(const QString &carpeta, const QString &tabla, const QString &campo) {
  for (const plat::FieldDef &f : plat::Database::Definition(carpeta, tabla).fields)
    if (f.name == campo) return true;
  return false;
}
}  // namespace

// The upgrade is killed just before each step of its swap (and once not at all). The next start
// finds the old data in use or the new, whole, never an empty or half-moved folder.
TEST_F(LineaComandos, AnUpgradeKilledAtAnyStepOfItsSwapLeavesTheOldDataOrTheNew) {
  const QString instrucciones = tmp_.filePath("instrucciones.txt");
  {
    // No warnings, so nothing is written beside the program.
    QFile f(instrucciones);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TBCLIENT,Correo Electronico=V,sin correo\n");
  }
  const QByteArray control = "[Cierre]\nMT=032020\n";
  for (int paso = 1; paso <= 11; ++paso) {
    SCOPED_TRACE(paso);
    for (const QString &c : QDir(tmp_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      plat::Database::Release(tmp_.filePath(c));
      QDir(tmp_.filePath(c)).removeRecursively();
    }
    ASSERT_EQ(Ejecutar({"CREARDB", "NR"}), 0);
    {
      // Older data: the customers lack a column the program has now.
      plat::TableDef clientes;
      for (int n : NumerosEsquema())
        if (DefinicionTabla(n)->Nombre == "TBCLIENT") clientes = DefinicionMotor(*DefinicionTabla(n));
      clientes.fields.removeIf([](const plat::FieldDef &f) { return f.name == "Correo Electronico"; });
      plat::Database::CreateTable(Datos(), clientes);
      plat::Table t(Datos(), "TBCLIENT");
      t.open();
      t.append();
      t.field("Id").setString("C1");
      t.field("Nombre").setString("PÉREZ");
      t.post();
      plat::Table contador(Datos(), "TBCONTAD");
      contador.open();
      contador.first();
      contador.edit();
      contador.field("FCT").setInteger(321);
      contador.post();
    }
    plat::Database::Release(Datos());
    QFile ini(QDir(Datos()).filePath("control.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(control);
    ini.close();
    QFile foto(QDir(Datos()).filePath("Foto1.tmp"));
    ASSERT_TRUE(foto.open(QIODevice::WriteOnly));
    foto.write("foto");
    foto.close();

    const int salida = Ejecutar({"ACTUALIZAR", instrucciones, "NR"}, nullptr, {},
                                {"TARSEL_CORTE_ACTUALIZACION", QString::number(paso)});
    EXPECT_EQ(salida, paso <= 10 ? -1 : 0);  // killed, or the whole run
    ASSERT_EQ(Ejecutar({"NR"}), 0);          // the next start

    EXPECT_FALSE(QFile::exists(QDir(Datos()).filePath("actualizacion.marca")));
    EXPECT_FALSE(QFile::exists(QDir(Datos()).filePath(plat::Database::FolderFileName() + ".nuevo")));
    for (const char *c : {"dnuevo", "onuevo"}) EXPECT_FALSE(QFile::exists(tmp_.filePath(c))) << c;
    QFile leido(QDir(Datos()).filePath("control.ini"));
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    EXPECT_EQ(leido.readAll(), control);
    {
      plat::Table t(Datos(), "TBCLIENT");
      t.open();
      EXPECT_TRUE(t.findKey({"C1"}));
      plat::Table contador(Datos(), "TBCONTAD");
      contador.open();
      contador.first();
      EXPECT_EQ(contador.field("FCT").asInteger(), 321);
      EXPECT_EQ(plat::Database::TableNames(Original()).size(), 34);
    }
    const bool nueva = TieneCampo(Datos(), "TBCLIENT", "Correo Electronico");
    EXPECT_EQ(nueva, paso > 6);  // the switch is step 6
    if (nueva) {
      EXPECT_FALSE(TieneCampo(tmp_.filePath("d_ant"), "TBCLIENT", "Correo Electronico"));
      EXPECT_TRUE(QFile::exists(tmp_.filePath("d_ant/Foto1.tmp")));
      EXPECT_FALSE(QFile::exists(QDir(Datos()).filePath("Foto1.tmp")));
      EXPECT_TRUE(QFile::exists(tmp_.filePath("o_ant/" + plat::Database::FolderFileName())));
      plat::Database::Release(tmp_.filePath("d_ant"));
    } else {
      EXPECT_FALSE(QFile::exists(tmp_.filePath("d_ant")));
      EXPECT_FALSE(QFile::exists(tmp_.filePath("o_ant")));
      EXPECT_TRUE(QFile::exists(QDir(Datos()).filePath("Foto1.tmp")));
    }
    plat::Database::Release(Datos());
    plat::Database::Release(Original());
  }
}
