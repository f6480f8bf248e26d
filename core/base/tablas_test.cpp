#include "core/base/tablas.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "core/base/textos.h"
#include "platform/clock.h"
#include "platform/data/server.h"
#include "platform/data/test_server.h"
#include "platform/inifile.h"
#include "support/fixtures.h"
#include "support/hijo_prueba.h"

using plat::FieldType;
using plat::Table;

namespace {

const char *const kContadores[] = {"NDB", "NCR", "PAG", "LCM", "CHD", "FMN", "FCT", "DVV",
                                   "PRS", "NET", "ODC", "DVC", "OPI", "REC", "OPC", "DTT"};

void CrearTablas(const QString &carpeta) {
  plat::TableDef contad;
  contad.name = "TBCONTAD";
  for (const char *c : kContadores) contad.fields.append({c, FieldType::Integer, 0});
  plat::Database::CreateTable(carpeta, contad);

  plat::TableDef ventas;
  ventas.name = "TRVTAS";
  ventas.fields = {{"Documento", FieldType::String, 10}, {"Tipo documento", FieldType::String, 3},
                   {"Total", FieldType::Float, 0},       {"Usuario", FieldType::String, 15},
                   {"Estación", FieldType::String, 3},   {"Modificado", FieldType::Date, 0},
                   {"Reservado", FieldType::String, 10}};
  ventas.indexes = {{"", {"Documento", "Tipo documento"}, plat::ixPrimary | plat::ixUnique}};
  plat::Database::CreateTable(carpeta, ventas);

  plat::TableDef lineas;
  lineas.name = "TRIVTAS";
  lineas.fields = {{"Documento", FieldType::String, 10}, {"Tipo documento", FieldType::String, 3},
                   {"Orden", FieldType::AutoInc, 0},      {"Producto", FieldType::String, 10}};
  lineas.indexes = {{"", {"Documento", "Tipo documento", "Orden"}, plat::ixPrimary | plat::ixUnique}};
  plat::Database::CreateTable(carpeta, lineas);

  Table t(carpeta, "TBCONTAD");
  t.open();
  t.append();
  for (int i = 0; i < 15; ++i) t.field(i).setInteger(1);
  t.post();
}

// Child processes: the same test program, started with TARSEL_HIJO naming the role.
QProcess *Hijo(const QString &rol, const QString &carpeta, const QStringList &extra = {}) {
  auto *p = new QProcess;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TARSEL_HIJO", rol);
  env.insert("TARSEL_HIJO_CARPETA", carpeta);
  // A child never shows a box: it is recorded and takes its default button (Yes: try again).
  env.insert("TARSEL_MENSAJES", carpeta + "/mensajes-hijo.txt");
  for (int i = 0; i + 1 < extra.size(); i += 2) env.insert(extra[i], extra[i + 1]);
  p->setProcessEnvironment(env);
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HijoDatos.Ejecutar"});
  return p;
}

// Kills the children still running when a test ends early.
struct Hijos {
  QList<QProcess *> lista;
  QProcess *operator<<(QProcess *p) {
    lista << p;
    return p;
  }
  ~Hijos() {
    for (QProcess *p : lista) {
      if (p->state() != QProcess::NotRunning) {
        ::kill(p->processId(), SIGKILL);
        p->waitForFinished();
      }
      delete p;
    }
  }
};

bool Esperar(const std::function<bool()> &cond, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QThread::msleep(5);
  }
  return true;
}

class TablasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    carpeta = dir.path();
    CrearTablas(carpeta);
    contexto->RutaDatos = carpeta;
    contexto->PausaReintentoMs = 2;
  }
  void TearDown() override {
    plat::SetNowForTests(QDateTime());
    plat::Database::Release(carpeta);
  }
  TContextoInstalado contexto;
  QTemporaryDir dir;
  QString carpeta;
};

TEST_F(TablasTest, AbrirTablaLeavesAnOpenTableAndKeepsTheIndexWhenEmpty) {
  tarsel_test::ScriptedDialogs dialogos;
  Table t;
  ASSERT_TRUE(AbrirTabla(t, carpeta, "TRVTAS", ""));
  EXPECT_TRUE(AbrirTabla(t, "/otra/carpeta", "TBCONTAD", "NoExiste"));
  EXPECT_EQ(t.tableName(), "TRVTAS");
  t.close();
  t.setIndexName("");
  EXPECT_TRUE(AbrirTabla(t, carpeta, "TRIVTAS", ""));
  EXPECT_TRUE(dialogos.shown().isEmpty());
}

TEST_F(TablasTest, AbrirTablaShowsTheMessageOfTheEngineCode) {
  struct Caso {
    QString carpeta, nombre, indice;
    int mensaje;
    QString texto;
  };
  Table exclusiva(carpeta, "TRIVTAS");
  exclusiva.setExclusive(true);
  exclusiva.open();
  const QList<Caso> casos{
      {carpeta, "NOEXISTE", "", 1102, "Error al tratar de abrir el archivo NOEXISTE."},
      {carpeta, "TRVTAS", "NoExiste_", 516,
       "Error al activar el índice de la tabla TRVTAS, se recomienda realizar el mantenimiento del sistema."},
      {carpeta, "TRIVTAS", "", 512, TextoMensaje(512)},
      {carpeta + "/falta", "TRVTAS", "", 520, TextoMensaje(520)},
      {carpeta, "MAL\"NOMBRE", "", 518, "Nombre de tabla 'MAL\"NOMBRE' incorrecto."},
  };
  for (const Caso &c : casos) {
    tarsel_test::ScriptedDialogs dialogos;
    Table t;
    EXPECT_FALSE(AbrirTabla(t, c.carpeta, c.nombre, c.indice)) << c.nombre.toStdString();
    ASSERT_EQ(dialogos.numbers(), QList<int>{c.mensaje}) << c.nombre.toStdString();
    EXPECT_EQ(dialogos.shown()[0].text, c.texto);
    EXPECT_FALSE(t.isOpen());
  }
  EXPECT_EQ(MensajeErrorApertura(12036), 515);
  EXPECT_EQ(MensajeErrorApertura(10061), 520);
  EXPECT_EQ(MensajeErrorApertura(plat::err::Other), 524);
  EXPECT_EQ(MensajeErrorApertura(plat::err::ServerUnreachable), 527);
  // A folder that can only be read is not blamed on the path: its words say what is wrong.
  EXPECT_EQ(MensajeErrorApertura(plat::err::ReadOnly), 2882);
  EXPECT_EQ(TextoMensajeFmt(2882, {"TBCLIENT"}),
            "No es posible escribir en la carpeta de datos de la tabla TBCLIENT: la carpeta es de solo lectura, la "
            "ruta es correcta. Pida a quien administra el equipo permiso de escritura sobre esa carpeta.");
}

// A station whose database server stops: the user is told plainly that the server cannot be
// reached and asked at once whether to try again; once the server is back the same station
// draws its number without restarting.
TEST(TablasServidor, UnServidorCaidoSeDiceYSePreguntaYAlVolverSeSigue) {
  plat::TestServer servidor;
  if (!servidor.start()) {
    if (servidor.missingPrograms()) GTEST_SKIP() << servidor.error().toStdString();
    FAIL() << servidor.error().toStdString();
  }
  QTemporaryDir dir, datos;
  const QByteArray antes = qgetenv("TARSEL_REGISTRO");
  {
    QFile ini(dir.filePath("Tarsel.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[Tarsel]\nServidor=" + servidor.url() + "\n").toUtf8());
  }
  qputenv("TARSEL_REGISTRO", dir.filePath("Tarsel.ini").toLocal8Bit());
  TContextoInstalado contexto;
  contexto->RutaDatos = datos.path();
  contexto->PausaReintentoMs = 2;
  CrearTablas(datos.path());
  {
    Table contad;
    ASSERT_TRUE(AbrirTabla(contad, datos.path(), "TBCONTAD", ""));
    servidor.stop();
    {
      tarsel_test::ScriptedDialogs dialogos;
      dialogos.reply(528, plat::Button::No);
      EXPECT_FALSE(EditarRegistro(contad));
      Table ventas;
      EXPECT_FALSE(AbrirTabla(ventas, datos.path(), "TRVTAS", ""));
      EXPECT_EQ(dialogos.numbers(), QList<int>({528, 527}));
      EXPECT_EQ(dialogos.shown().value(1).text, "No es posible comunicarse con el servidor de datos.");
    }
    ASSERT_TRUE(servidor.start()) << servidor.error().toStdString();
    tarsel_test::ScriptedDialogs dialogos;
    ASSERT_TRUE(EditarRegistro(contad));
    EXPECT_EQ(SiguienteContador(contad, ccFCT, 10), "0000000001");
    EXPECT_TRUE(GrabarRegistro(contad));
    EXPECT_TRUE(dialogos.shown().isEmpty());
  }
  plat::Database::Release(datos.path());
  qputenv("TARSEL_REGISTRO", antes);
}

// A data file that is there but cannot be read (here a folder where the file should be) is said
// for what it is, not as a wrong data path.
TEST(TablasAcceso, UnArchivoDeDatosIlegibleNoSeDiceRutaEquivocada) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(plat::Database::FileName()));
  tarsel_test::ScriptedDialogs dialogos;
  Table t;
  EXPECT_FALSE(AbrirTabla(t, dir.path(), "TRVTAS", ""));
  ASSERT_EQ(dialogos.numbers(), QList<int>{2496});
  EXPECT_EQ(dialogos.shown()[0].text,
            "No es posible leer y escribir el archivo de datos de la tabla TRVTAS: revise que sea un archivo y sus "
            "permisos.");
}

TEST_F(TablasTest, SiguienteContadorDrawsOnlyInEditState) {
  Table t;
  ASSERT_TRUE(AbrirTabla(t, carpeta, "TBCONTAD", ""));
  t.edit();
  t.field(ccFCT).setInteger(57);
  t.post();
  EXPECT_EQ(SiguienteContador(t, ccFCT, 10), "0000000057");
  EXPECT_EQ(t.field(ccFCT).asInteger(), 57);
  ASSERT_TRUE(EditarRegistro(t));
  EXPECT_EQ(SiguienteContador(t, ccFCT, 10), "0000000057");
  // A fresh counter row: the first pending document is "*" and nine zeros, DTT becomes 1.
  EXPECT_EQ("*" + SiguienteContador(t, ccDTT, 9), "*000000000");
  ASSERT_TRUE(GrabarRegistro(t));
  EXPECT_EQ(t.field(ccFCT).asInteger(), 58);
  EXPECT_EQ(t.field(ccDTT).asInteger(), 1);
}

TEST_F(TablasTest, GrabarRegistroKeepsTheEngineErrorAndCancels) {
  Table t;
  ASSERT_TRUE(AbrirTabla(t, carpeta, "TRVTAS", ""));
  QString error;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(AgregarRegistro(t));
    t.field("Documento").setString("0000000001");
    t.field("Tipo documento").setString("FCT");
    EXPECT_EQ(GrabarRegistro(t, &error), i == 0);
  }
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(t.state(), Table::State::Browse);
  EXPECT_EQ(t.recordCount(), 1);
  EXPECT_FALSE(GrabarRegistro(t));  // nothing being edited
  EXPECT_TRUE(EliminarRegistro(t, &error));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_FALSE(EliminarRegistro(t, &error));  // no record left
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(TablasTest, MarcarAuditoriaStampsUserEmptyStationAndDate) {
  plat::SetNowForTests(QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12)));
  Contexto().FuenteCodigoUsuario = [] { return QString("ANA"); };
  Table t;
  ASSERT_TRUE(AbrirTabla(t, carpeta, "TRVTAS", ""));
  ASSERT_TRUE(AgregarRegistro(t));
  t.field("Documento").setString("1");
  t.field("Estación").setString("X");
  MarcarAuditoria(t);
  ASSERT_TRUE(GrabarRegistro(t));
  EXPECT_EQ(t.field("Usuario").asString(), "ANA");
  EXPECT_TRUE(t.field("Estación").isNull());
  EXPECT_EQ(t.field("Modificado").asDate(), QDate(2024, 5, 6));

  tarsel_test::ScriptedDialogs dialogos;  // a table without the fields: plain box, goes on
  Table c;
  ASSERT_TRUE(AbrirTabla(c, carpeta, "TBCONTAD", ""));
  ASSERT_TRUE(EditarRegistro(c));
  MarcarAuditoria(c);
  ASSERT_EQ(dialogos.numbers(), QList<int>{0});
  EXPECT_TRUE(dialogos.shown()[0].text.contains("Usuario"));
  EXPECT_TRUE(GrabarRegistro(c));
}

TEST_F(TablasTest, FailureLogEntriesReadAsWritten) {
  Contexto().FuenteNombreUsuario = [] { return QString("Ana Pérez"); };
  RegistrarFallaTransaccion(1, "0000000012", "Factura", QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9)), "");
  RegistrarFallaTransaccion(2, "0000000034", "Compra", QDateTime(QDate(2024, 3, 2), QTime(0, 0)), "P01");
  RegistrarFallaTransaccion(7, "x", "y", QDateTime(), "");
  const plat::IniDocument ini = plat::IniFile::Load(Contexto().ArchivoControl());
  const QString s = "Fallas de Transacciones";
  EXPECT_EQ(ini.value(s, "Error_1"), "Factura,0000000012,01/03/2024 14:05:09,Ana Pérez");
  EXPECT_EQ(ini.value(s, "Error_2"), "Compra,0000000034,P01,02/03/2024,Ana Pérez");
  EXPECT_FALSE(ini.contains(s, "Error_3"));
  EXPECT_EQ(ini.value(s, "Próximo"), "4");
  EXPECT_EQ(ini.value(s, "Errores"), "SI");
}

TEST_F(TablasTest, AvisarFallasOnlyWhenTheLogSaysSo) {
  for (const auto &[valor, avisa] : std::vector<std::pair<QString, bool>>{{"", false}, {"NO", false}, {"si", true}}) {
    if (!valor.isEmpty()) plat::IniFile::Write(Contexto().ArchivoControl(), "Fallas de Transacciones", "Errores", valor);
    tarsel_test::ScriptedDialogs dialogos;
    AvisarFallasTransacciones();
    EXPECT_EQ(dialogos.numbers(), avisa ? QList<int>{1156} : QList<int>{}) << valor.toStdString();
  }
}

// ---- several processes --------------------------------------------------------------------

TEST_F(TablasTest, ProcessesDrawingAtOnceGetDistinctConsecutiveNumbers) {
  // Each child draws alone, then (second round) as the start of a save that writes a header
  // in the same transaction.
  constexpr int kHijos = 4, kPorHijo = 25;
  for (const bool conDocumento : {false, true}) {
    CrearTablas(carpeta);
    Hijos hijos;
    for (int i = 0; i < kHijos; ++i)
      hijos << Hijo("numerar", carpeta,
                    {"TARSEL_HIJO_CUANTOS", QString::number(kPorHijo), "TARSEL_HIJO_SALIDA",
                     carpeta + QString("/numeros%1.txt").arg(i), "TARSEL_HIJO_DOCUMENTO", conDocumento ? "1" : "0"});
    QList<int> numeros;
    for (int i = 0; i < kHijos; ++i) {
      ASSERT_TRUE(hijos.lista[i]->waitForFinished(120000));
      EXPECT_EQ(hijos.lista[i]->exitCode(), 0);
      QFile f(carpeta + QString("/numeros%1.txt").arg(i));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      for (const QByteArray &l : f.readAll().split('\n'))
        if (!l.isEmpty()) numeros << l.toInt();
    }
    std::sort(numeros.begin(), numeros.end());
    ASSERT_EQ(numeros.size(), kHijos * kPorHijo);
    for (int i = 0; i < numeros.size(); ++i) EXPECT_EQ(numeros[i], i + 1);
    Table t(carpeta, "TBCONTAD"), cab(carpeta, "TRVTAS");
    t.open();
    EXPECT_EQ(t.field(ccFCT).asInteger(), kHijos * kPorHijo + 1);
    cab.open();
    EXPECT_EQ(cab.recordCount(), conDocumento ? kHijos * kPorHijo : 0);
  }
}

// Eight stations drawing numbers for saves at once from the one counter row: a thousand each on a
// server (enough for every station to wait on every other one many times over); on the embedded
// database, where every commit waits for the disk, a few hundred.
TEST_F(TablasTest, EightStationsDrawingAtOnceLeaveNoDuplicateNoGapAndTheCounterAtTheTotal) {
  constexpr int kHijos = 8;
  const int porHijo = plat::InstalledServer().valid() ? 1000 : 300;
  Hijos hijos;
  for (int i = 0; i < kHijos; ++i)
    hijos << Hijo("numerar", carpeta,
                  {"TARSEL_HIJO_CUANTOS", QString::number(porHijo), "TARSEL_HIJO_SALIDA",
                   carpeta + QString("/numeros%1.txt").arg(i), "TARSEL_HIJO_DOCUMENTO", "1"});
  QList<int> numeros;
  for (int i = 0; i < kHijos; ++i) {
    ASSERT_TRUE(hijos.lista[i]->waitForFinished(500000));
    EXPECT_EQ(hijos.lista[i]->exitCode(), 0);
    QFile f(carpeta + QString("/numeros%1.txt").arg(i));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray &l : f.readAll().split('\n'))
      if (!l.isEmpty()) numeros << l.toInt();
  }
  std::sort(numeros.begin(), numeros.end());
  ASSERT_EQ(numeros.size(), kHijos * porHijo);
  for (int i = 0; i < numeros.size(); ++i) ASSERT_EQ(numeros[i], i + 1);
  Table t(carpeta, "TBCONTAD"), cab(carpeta, "TRVTAS");
  t.open();
  EXPECT_EQ(t.field(ccFCT).asInteger(), kHijos * porHijo + 1);
  cab.open();
  EXPECT_EQ(cab.recordCount(), kHijos * porHijo);
}

// Counts the passes of the event loop: each pass delivers the one event it posts itself.
class PasadasEventos : public QObject {
 public:
  PasadasEventos() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
  int pasadas = 0;

 protected:
  bool event(QEvent *e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    ++pasadas;
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    return true;
  }
};

TEST_F(TablasTest, LockedRowIsRetriedFortyTimesThenAskedAndFreedWhenTheHolderDies) {
  const QString listo = carpeta + "/listo";
  Hijos hijos;
  QProcess *hijo = hijos << Hijo("bloquear", carpeta, {"TARSEL_HIJO_LISTO", listo});
  ASSERT_TRUE(Esperar([&] { return QFile::exists(listo); }));
  Table t;
  ASSERT_TRUE(AbrirTabla(t, carpeta, "TBCONTAD", ""));
  int preguntas = 0;
  QElapsedTimer reloj;
  // The window's messages pass after every failed try and once more before each question: 40
  // silent retries after the first try, then the question.
  PasadasEventos eventos;
  QList<int> pasadasAlPreguntar;
  // A server can tell whose the row is: the user is told which station keeps it.
  const bool servidor = plat::InstalledServer().valid();
  plat::ScopedDialogHandler respuestas([&](const plat::MessageRequest &r) {
    ++preguntas;
    pasadasAlPreguntar << eventos.pasadas;
    if (servidor) {
      EXPECT_EQ(r.number, 2537);
      const QString estacion = plat::ServerApplicationName().mid(7);
      EXPECT_TRUE(QRegularExpression("^No es posible editar el registro actual: la estación " +
                                     QRegularExpression::escape(estacion) +
                                     " lo tiene tomado desde hace [0-9]+ segundos\\. ¿Desea intentar de nuevo\\?$")
                      .match(r.text)
                      .hasMatch())
          << r.text.toStdString();
    } else {
      EXPECT_EQ(r.number, 526);
      EXPECT_EQ(r.text, "No es posible editar el registro actual. ¿Desea intentar de nuevo?");
    }
    EXPECT_EQ(r.buttons, (QList<plat::Button>{plat::Button::Yes, plat::Button::No, plat::Button::Help}));
    if (preguntas == 1) return plat::Button::Yes;  // 40 more silent tries
    if (preguntas > 2) return plat::Button::No;     // the holder is long dead: give up
    tarsel_test::MatarHijo(*hijo);
    // A server lets the dead holder's lock go once it notices its connection closed, a moment
    // after the process: from then on, the next try takes the row.
    EXPECT_TRUE(tarsel_test::EsperarHasta([&] { return !t.currentRowHolder(); }));
    reloj.start();
    return plat::Button::Yes;
  });
  Contexto().PausaReintentoMs = 1;
  ASSERT_TRUE(EditarRegistro(t));
  EXPECT_EQ(preguntas, 2);
  EXPECT_EQ(pasadasAlPreguntar, (QList<int>{41, 41 + 42}));
  EXPECT_LT(reloj.elapsed(), 2000);  // the dead holder's lock went with it
  EXPECT_EQ(SiguienteContador(t, ccFCT, 10), "0000000001");
  EXPECT_TRUE(GrabarRegistro(t));
}

TEST_F(TablasTest, AnswerNoGivesUp) {
  const QString listo = carpeta + "/listo";
  Hijos hijos;
  hijos << Hijo("bloquear", carpeta, {"TARSEL_HIJO_LISTO", listo});
  ASSERT_TRUE(Esperar([&] { return QFile::exists(listo); }));
  Table t;
  ASSERT_TRUE(AbrirTabla(t, carpeta, "TBCONTAD", ""));
  tarsel_test::ScriptedDialogs dialogos;
  const int pregunta = plat::InstalledServer().valid() ? 2537 : 526;
  dialogos.reply(pregunta, plat::Button::No);
  EXPECT_FALSE(EditarRegistro(t));
  EXPECT_EQ(dialogos.numbers(), QList<int>{pregunta});
  {
    // Inside a transaction nobody is asked: the save gives up.
    plat::Transaction tx(carpeta);
    EXPECT_FALSE(EditarRegistro(t));
    EXPECT_EQ(dialogos.numbers().size(), 1);
  }
}

// The record on screen was deleted by another station, which then wrote a new one: editing or
// deleting it reports the deleted record and touches no other row.
TEST_F(TablasTest, ARecordDeletedByAnotherStationIsReportedAndNoOtherRowChanges) {
  Table cab;
  ASSERT_TRUE(AbrirTabla(cab, carpeta, "TRVTAS", ""));
  for (int i = 1; i <= 2; ++i) {
    ASSERT_TRUE(AgregarRegistro(cab));
    cab.field("Documento").setString(RellenarCeros(QString::number(i), 10));
    cab.field("Tipo documento").setString("FCT");
    cab.field("Total").setFloat(i * 100);
    ASSERT_TRUE(GrabarRegistro(cab));
  }
  cab.last();
  ASSERT_EQ(cab.field("Documento").asString(), "0000000002");
  {
    Hijos hijos;
    QProcess *hijo = hijos << Hijo("reemplazar", carpeta);
    ASSERT_TRUE(hijo->waitForFinished(30000));
    ASSERT_EQ(hijo->exitCode(), 0);
  }
  tarsel_test::ScriptedDialogs dialogos;
  dialogos.reply(526, plat::Button::No);
  EXPECT_FALSE(EditarRegistro(cab));
  EXPECT_EQ(dialogos.numbers(), QList<int>{526});  // asked at once: waiting cannot help
  QString error;
  EXPECT_FALSE(EliminarRegistro(cab, &error));
  EXPECT_TRUE(error.contains("eliminado")) << error.toStdString();

  Table todo(carpeta, "TRVTAS");
  todo.open();
  QStringList filas;
  for (todo.first(); !todo.eof(); todo.next())
    filas << todo.field("Documento").asString() + "=" + todo.field("Total").asString();
  EXPECT_EQ(filas, QStringList({"0000000001=100", "0000000003=300"}));
}

TEST_F(TablasTest, ProcessKilledInsideATransactionLeavesNoneOfItsRows) {
  // The child saves documents of 10 lines, pausing inside each save; it is killed at
  // different moments of its saves.
  for (int paso : {1, 4, 9, 12}) {
    const QString progreso = carpeta + QString("/progreso%1").arg(paso);
    Hijos hijos;
    QProcess *hijo = hijos << Hijo("transaccion", carpeta, {"TARSEL_HIJO_PROGRESO", progreso});
    ASSERT_TRUE(Esperar([&] {
      QFile f(progreso);
      return f.open(QIODevice::ReadOnly) && f.readAll().trimmed().toInt() >= paso;
    }));
    tarsel_test::MatarHijo(*hijo);
  }
  EXPECT_EQ(plat::Database::IntegrityCheck(carpeta), "ok");
  // Every document that is there is whole: its header, its ten lines and its counter.
  Table cab(carpeta, "TRVTAS"), lin(carpeta, "TRIVTAS"), contad(carpeta, "TBCONTAD");
  cab.open();
  lin.open();
  contad.open();
  int documentos = 0;
  for (cab.first(); !cab.eof(); cab.next()) {
    ++documentos;
    lin.setRange({cab.field("Documento").asString()}, {cab.field("Documento").asString()});
    EXPECT_EQ(lin.recordCount(), 10) << cab.field("Documento").asString().toStdString();
  }
  EXPECT_GE(documentos, 1);
  lin.cancelRange();
  EXPECT_EQ(lin.recordCount(), documentos * 10);
  EXPECT_EQ(contad.field(ccFCT).asInteger(), documentos + 1);
  // No lock left behind: on a server, once it has noticed the last one killed and ended its
  // session, which it does a moment after the process has gone.
  EXPECT_TRUE(tarsel_test::EsperarHasta([&] { return !contad.currentRowHolder(); }));
  EXPECT_TRUE(EditarRegistro(contad));
  contad.cancel();
}

// The roles of the child processes (does nothing in a normal run).
TEST(HijoDatos, Ejecutar) {
  const QString rol = qEnvironmentVariable("TARSEL_HIJO");
  if (rol.isEmpty()) GTEST_SKIP() << "only as a child process";
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_CARPETA");
  Contexto().PausaReintentoMs = 5;
  Table contad;
  ASSERT_TRUE(AbrirTabla(contad, carpeta, "TBCONTAD", ""));
  if (rol == "numerar") {
    QFile out(qEnvironmentVariable("TARSEL_HIJO_SALIDA"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const int cuantos = qEnvironmentVariableIntValue("TARSEL_HIJO_CUANTOS");
    const bool conDocumento = qEnvironmentVariableIntValue("TARSEL_HIJO_DOCUMENTO") == 1;
    Table cab;
    ASSERT_TRUE(AbrirTabla(cab, carpeta, "TRVTAS", ""));
    for (int i = 0; i < cuantos; ++i) {
      ASSERT_TRUE(EditarRegistro(contad));
      std::optional<plat::Transaction> tx;
      if (conDocumento) tx.emplace(carpeta);
      const QString numero = SiguienteContador(contad, ccFCT, 10);
      ASSERT_TRUE(GrabarRegistro(contad));
      if (conDocumento) {
        ASSERT_TRUE(AgregarRegistro(cab));
        cab.field("Documento").setString(numero);
        cab.field("Tipo documento").setString("FCT");
        QString error;
        ASSERT_TRUE(GrabarRegistro(cab, &error)) << error.toStdString();
        tx->commit();
      }
      out.write(numero.toUtf8() + "\n");
    }
  } else if (rol == "reemplazar") {
    // Another station deletes the last document and writes a new one.
    Table cab;
    ASSERT_TRUE(AbrirTabla(cab, carpeta, "TRVTAS", ""));
    cab.last();
    ASSERT_TRUE(EliminarRegistro(cab));
    ASSERT_TRUE(AgregarRegistro(cab));
    cab.field("Documento").setString("0000000003");
    cab.field("Tipo documento").setString("FCT");
    cab.field("Total").setFloat(300);
    ASSERT_TRUE(GrabarRegistro(cab));
  } else if (rol == "bloquear") {
    ASSERT_TRUE(EditarRegistro(contad));
    QFile(qEnvironmentVariable("TARSEL_HIJO_LISTO")).open(QIODevice::WriteOnly);
    QThread::sleep(600);  // killed by the parent
  } else if (rol == "transaccion") {
    Table cab, lin;
    ASSERT_TRUE(AbrirTabla(cab, carpeta, "TRVTAS", ""));
    ASSERT_TRUE(AbrirTabla(lin, carpeta, "TRIVTAS", ""));
    int paso = 0;
    auto avanzar = [&] {
      QFile f(qEnvironmentVariable("TARSEL_HIJO_PROGRESO"));
      f.open(QIODevice::WriteOnly | QIODevice::Truncate);
      f.write(QByteArray::number(++paso));
      f.close();
      QThread::msleep(3);
    };
    for (;;) {
      ASSERT_TRUE(EditarRegistro(contad));
      plat::Transaction tx(carpeta);
      const QString numero = SiguienteContador(contad, ccFCT, 10);
      ASSERT_TRUE(GrabarRegistro(contad));
      ASSERT_TRUE(AgregarRegistro(cab));
      cab.field("Documento").setString(numero);
      cab.field("Tipo documento").setString("FCT");
      MarcarAuditoria(cab);
      ASSERT_TRUE(GrabarRegistro(cab));
      avanzar();
      for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(AgregarRegistro(lin));
        lin.field("Documento").setString(numero);
        lin.field("Tipo documento").setString("FCT");
        lin.field("Producto").setString(QString::number(i));
        ASSERT_TRUE(GrabarRegistro(lin));
        avanzar();
      }
      tx.commit();
    }
  }
}

}  // namespace
