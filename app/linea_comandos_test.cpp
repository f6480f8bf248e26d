// The program run from its command line, as installation scripts and the first run use it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "core/base/esquema.h"
#include "core/datafiles/creacion.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/data/data.h"
#include "platform/data/server.h"
#include "platform/registry.h"
#include "support/hijo_prueba.h"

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

// An installation file whose "Servidor=" line cannot be read: the program says why in a box, in
// its own words naming the line and what to write there, never the password the line holds, and
// ends as a program ends (1, as a batch run that could do nothing), in a batch run and in a window
// run alike, touching no data.
TEST_F(LineaComandos, AMalformedServerLineIsSaidInABoxAndTheProgramEnds) {
  struct Caso {
    const char *linea;
    const char *causa;
  } casos[] = {
      {"postgresql://tarsel@localhost:99999/tarsel", "el puerto '99999' no es válido"},
      {"tarsel@localhost:5432/tarsel", "se espera postgresql://usuario@servidor:puerto/base"},
      {"postgresql://tarsel:secreto@localhost/tarsel", "la contraseña va en ~/.pgpass o en PGPASSWORD"},
      {"postgresql://tarsel@/tarsel?host=/var/run/postgresql", "no admite opciones tras el nombre de la base"},
  };
  const QString registro = tmp_.filePath("Malo.ini");
  for (const Caso &c : casos)
    for (const QStringList &palabras : {QStringList{"CREARDB", "NR"}, QStringList{}}) {
      SCOPED_TRACE(std::string(c.linea) + " " + palabras.join(' ').toStdString());
      QFile f(registro);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(QString("[Tarsel]\nDatos=%1\nOriginal=%2\nServidor=%3\n").arg(Datos(), Original(), c.linea).toUtf8());
      f.close();
      QStringList mensajes;
      EXPECT_EQ(Ejecutar(palabras, &mensajes, registro), 1);
      ASSERT_EQ(mensajes.size(), 1) << mensajes.join('\n').toStdString();
      EXPECT_TRUE(mensajes.first().startsWith("2541|La línea \"Servidor=\" del archivo de instalación '" + registro + "' no es válida: "))
          << mensajes.first().toStdString();
      EXPECT_TRUE(mensajes.first().contains(QString::fromUtf8(c.causa))) << mensajes.first().toStdString();
      EXPECT_FALSE(mensajes.first().contains("secreto")) << mensajes.first().toStdString();
      EXPECT_FALSE(QFile::exists(Datos()));
    }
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

bool TieneCampo(const QString &carpeta, const QString &tabla, const QString &campo) {
  for (const plat::FieldDef &f : plat::Database::Definition(carpeta, tabla).fields)
    if (f.name == campo) return true;
  return false;
}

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
  // It lists an emulation: a start adds the default ones to a file that lists none.
  const QByteArray control = "[Cierre]\nMT=032020\n\n[Emulaciones DOS]\n1=Epson LX\n";
  // A cut at each kind of state the swap can be left in: only the marker written, the old files
  // kept aside, every new file in place but before the switch, just after it, with the new
  // pristine copy in and the old data let go, with only the marker left; and the whole run (11).
  for (int paso : {2, 4, 6, 7, 9, 10, 11}) {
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
    // The next start finishes the swap only with both folders to itself, and leaves it for a
    // later one while another program has them: on a server the killed run keeps them until the
    // server notices its session ended, a moment after the process.
    ASSERT_TRUE(tarsel_test::EsperarHasta([&] {
      for (const QString &c : {Datos(), Original()})
        if (QFileInfo(c).isDir() && !plat::Database::TakeExclusive(c)) return false;
      return true;
    }));
    ASSERT_EQ(Ejecutar({"NR"}), 0);  // the next start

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

// What a folder holds, as the engine gives it: every table with its fields and indexes, and its
// rows in primary-key order, each value as the program reads it.
QString Volcado(const QString &carpeta) {
  QStringList out;
  for (const QString &tabla : plat::Database::TableNames(carpeta)) {
    const plat::TableDef def = plat::Database::Definition(carpeta, tabla);
    out << "TABLA " + tabla;
    for (const plat::FieldDef &f : def.fields)
      out << QString("  campo %1 %2 %3").arg(f.name).arg(int(f.type)).arg(f.type == plat::FieldType::String ? f.size : 0);
    for (const plat::IndexDef &ix : def.indexes)
      out << QString("  indice '%1' %2 %3").arg(ix.name, ix.fields.join(",")).arg(ix.options);
    plat::Table t(carpeta, tabla);
    t.open();
    for (t.first(); !t.eof(); t.next()) {
      QStringList valores;
      for (int i = 0; i < t.fieldCount(); ++i) valores << t.field(i).asString();
      out << "  fila " + valores.join("|");
    }
  }
  return out.join('\n');
}

// The tables the server itself has for the folder, with their indexes: each defined index and the
// key of the row ids.
QString IndicesEnServidor(const QString &carpeta) {
  QStringList out;
  for (const QString &tabla : plat::Database::TableNames(carpeta)) {
    QSqlQuery q(plat::Database::Connection(carpeta));
    q.prepare("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND tablename = ?");
    q.addBindValue(tabla);
    if (!q.exec() || !q.next()) return "sin respuesta";
    const int definidos = int(plat::Database::Definition(carpeta, tabla).indexes.size());
    if (q.value(0).toInt() != definidos + 1) out << QString("%1: %2 de %3").arg(tabla).arg(q.value(0).toInt()).arg(definidos + 1);
  }
  return out.join(", ");
}

// The other program of the test below (does nothing in a normal run): on the folder it is given,
// with the installation it is given, it makes older customers data or writes what the folder
// holds.
TEST(HijoLineaComandos, Trabajar) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_CARPETA");
  const QString accion = qEnvironmentVariable("TARSEL_HIJO_ACCION");
  if (carpeta.isEmpty()) return;
  if (accion == "preparar") {
    plat::TableDef clientes;
    for (int n : NumerosEsquema())
      if (DefinicionTabla(n)->Nombre == "TBCLIENT") clientes = DefinicionMotor(*DefinicionTabla(n));
    clientes.fields.removeIf([](const plat::FieldDef &f) { return f.name == "Correo Electronico"; });
    plat::Database::CreateTable(carpeta, clientes);
    plat::Table t(carpeta, "TBCLIENT");
    t.open();
    for (const char *nombre : {"PÉREZ", "Ñandú", "perez", "Álvarez"}) {
      t.append();
      t.field("Id").setString(QString("C%1").arg(t.recordCount() + 1));
      t.field("Nombre").setString(QString::fromUtf8(nombre));
      t.field("Límite de crédito").setFloat(1234.5);
      t.post();
    }
  } else if (accion == "volcar") {
    QFile salida(qEnvironmentVariable("TARSEL_HIJO_SALIDA"));
    ASSERT_TRUE(salida.open(QIODevice::WriteOnly));
    salida.write(Volcado(carpeta).toUtf8());
    if (plat::InstalledServer().valid()) {
      EXPECT_EQ(IndicesEnServidor(carpeta), "");
    }
  }
  plat::Database::Release(carpeta);
}

// The program's creation and upgrade of the data, on the embedded database and on the server:
// the same tables, fields, indexes and rows, compared by what each holds.
TEST_F(LineaComandos, CreationAndUpgradeLeaveTheSameDataOnBothDatabases) {
  const QString servidor = plat::Registry::Value("Servidor");
  if (servidor.isEmpty()) GTEST_SKIP() << "runs where the installation names a database server";
  const QString instrucciones = tmp_.filePath("instrucciones.txt");
  {
    QFile f(instrucciones);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TBCLIENT,Correo Electronico=V,sin correo\n");
  }
  const auto hijo = [&](const QString &registro, const QString &accion, const QString &carpeta, const QString &salida) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARSEL_REGISTRO", registro);
    env.insert("TARSEL_HIJO_ACCION", accion);
    env.insert("TARSEL_HIJO_CARPETA", carpeta);
    env.insert("TARSEL_HIJO_SALIDA", salida);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HijoLineaComandos.Trabajar"});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  };
  QMap<QString, QString> volcados;  // by database, after the creation and after the upgrade
  for (const bool enServidor : {false, true}) {
    SCOPED_TRACE(enServidor ? "server" : "embedded");
    const QString base = tmp_.filePath(enServidor ? "servidor" : "local");
    QDir().mkpath(base + "/Datos");
    const QString registro = base + "/Tarsel.ini";
    {
      QFile f(registro);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QString("[Tarsel]\nDatos=%1/Datos\nOriginal=%1/Original\n").arg(base).toUtf8() +
              (enServidor ? ("Servidor=" + servidor + "\n").toUtf8() : QByteArray()));
    }
    ASSERT_EQ(Ejecutar({"CREARDB", "NR"}, nullptr, registro), 0);
    ASSERT_TRUE(hijo(registro, "volcar", base + "/Datos", base + "/creada.txt"));
    ASSERT_TRUE(hijo(registro, "preparar", base + "/Datos", QString()));
    QStringList mensajes;
    ASSERT_EQ(Ejecutar({"ACTUALIZAR", instrucciones, "NR"}, &mensajes, registro), 0);
    EXPECT_EQ(mensajes, QStringList{"1160|La migración de los datos se ejecuto con éxito"});
    ASSERT_TRUE(hijo(registro, "volcar", base + "/Datos", base + "/actualizada.txt"));
    for (const QString cual : {"creada", "actualizada"}) {
      QFile f(base + "/" + cual + ".txt");
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      volcados[cual + QString(enServidor ? "-servidor" : "-local")] = QString::fromUtf8(f.readAll());
    }
  }
  for (const QString cual : {"creada", "actualizada"}) {
    const QString local = volcados[cual + "-local"], remoto = volcados[cual + "-servidor"];
    EXPECT_GT(local.count("TABLA "), 30) << cual.toStdString();
    EXPECT_EQ(local, remoto) << cual.toStdString();
  }
  // The upgrade carried the older customers over, with the new column's value.
  EXPECT_TRUE(volcados["actualizada-servidor"].contains("|PÉREZ|")) << volcados["actualizada-servidor"].left(200).toStdString();
  EXPECT_TRUE(volcados["actualizada-servidor"].contains("sin correo"));
}

}  // namespace
