#include "platform/data/server.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

#include "platform/data/data.h"
#include "platform/data/internal.h"
#include "platform/data/server_internal.h"
#include "platform/data/test_server.h"

namespace {

struct Caso {
  const char *url;
  const char *user, *host;
  int port;
  const char *database;
};

TEST(ServerAddress, ReadsTheAddressesStationsAreGiven) {
  const Caso casos[] = {
      {"postgresql://caja@servidor:5433/tienda", "caja", "servidor", 5433, "tienda"},
      {"postgres://caja@10.0.0.5/tienda", "caja", "10.0.0.5", 0, "tienda"},
      {"postgresql://servidor/tienda", "", "servidor", 0, "tienda"},
      {"postgresql:///tienda", "", "", 0, "tienda"},
      {"postgresql://caja@%2Fvar%2Frun%2Fpostgresql/tienda", "caja", "/var/run/postgresql", 0, "tienda"},
      {"postgresql://caja@[::1]:6000/tienda", "caja", "::1", 6000, "tienda"},
      {"  POSTGRESQL://caja%20norte@servidor/base%20de%20datos  ", "caja norte", "servidor", 0, "base de datos"},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.url);
    const plat::ServerAddress a = plat::ParseServerAddress(QString::fromUtf8(c.url));
    EXPECT_EQ(a.user, QString::fromUtf8(c.user));
    EXPECT_EQ(a.host, QString::fromUtf8(c.host));
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.database, QString::fromUtf8(c.database));
    EXPECT_TRUE(a.valid());
  }
}

TEST(ServerAddress, RefusesAPasswordAndMalformedAddresses) {
  for (const char *url : {"postgresql://caja:secreto@servidor/tienda", "postgresql://:secreto@servidor/tienda",
                          "mysql://caja@servidor/tienda", "servidor/tienda", "postgresql://caja@servidor",
                          "postgresql://caja@servidor/", "postgresql://caja@servidor:puerto/tienda",
                          "postgresql://caja@servidor:0/tienda", "postgresql://caja@servidor/tienda?sslmode=disable"}) {
    SCOPED_TRACE(url);
    try {
      plat::ParseServerAddress(QString::fromUtf8(url));
      ADD_FAILURE() << "accepted";
    } catch (const plat::DataError &e) {
      EXPECT_EQ(e.code(), plat::err::BadPath);
      EXPECT_FALSE(e.message().contains(QStringLiteral("secreto")));
    }
  }
}

class InstallationFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    saved = qgetenv("TARSEL_REGISTRO");
    qputenv("TARSEL_REGISTRO", dir.filePath(QStringLiteral("Tarsel.ini")).toLocal8Bit());
  }
  void TearDown() override { qputenv("TARSEL_REGISTRO", saved); }
  void Write(const char *text) {
    QFile f(dir.filePath(QStringLiteral("Tarsel.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QTemporaryDir dir;
  QByteArray saved;
};

TEST_F(InstallationFile, WithoutAServerEntryTheDataFolderKeepsItsOwnDatabase) {
  Write("[Tarsel]\nDatos=/srv/tarsel\n");
  EXPECT_FALSE(plat::InstalledServer().valid());
  Write("[Tarsel]\nDatos=/srv/tarsel\nServidor=  \n");
  EXPECT_FALSE(plat::InstalledServer().valid());
}

TEST_F(InstallationFile, TheServerEntryNamesTheServer) {
  Write("[Tarsel]\nDatos=/srv/tarsel\nServidor=postgresql://caja@servidor:5433/tienda\n");
  const plat::ServerAddress a = plat::InstalledServer();
  EXPECT_EQ(a.host, QStringLiteral("servidor"));
  EXPECT_EQ(a.port, 5433);
  EXPECT_EQ(a.database, QStringLiteral("tienda"));
  Write("[Tarsel]\nServidor=postgresql://caja:secreto@servidor/tienda\n");
  EXPECT_THROW(plat::InstalledServer(), plat::DataError);
}

TEST_F(InstallationFile, AStationPointedAtAServerWritesNoDatabaseOfItsOwn) {
  QTemporaryDir datos;
  plat::TableDef def;
  def.name = "TBCLIENT";
  def.fields = {{"Id", plat::FieldType::String, 10}};
  def.indexes = {{"", {"Id"}, plat::ixPrimary | plat::ixUnique}};
  Write("[Tarsel]\nServidor=postgresql://caja@servidor/tienda\n");
  try {
    plat::Database::CreateTable(datos.path(), def);
    ADD_FAILURE() << "a database of its own";
  } catch (const plat::DataError &e) {
    EXPECT_EQ(e.code(), plat::err::ServerUnreachable);
  }
  EXPECT_FALSE(QFileInfo::exists(datos.filePath(plat::Database::FileName())));
  Write("[Tarsel]\nServidor=\n");
  plat::Database::CreateTable(datos.path(), def);
  EXPECT_TRUE(plat::Database::TableExists(datos.path(), "TBCLIENT"));
  plat::Database::Release(datos.path());
}

TEST(TestServer, AnswersOnItsSocketOnlyAndIsGoneWhenStopped) {
  plat::TestServer server;
  if (!server.start()) {
    if (server.missingPrograms()) GTEST_SKIP() << server.error().toStdString();
    FAIL() << server.error().toStdString();
  }
  const QString socket = server.socketFolder() + QStringLiteral("/.s.PGSQL.5432");
  EXPECT_TRUE(QFileInfo::exists(socket));
  {
    QSqlDatabase db = plat::ConnectServer(plat::ParseServerAddress(server.url()), QStringLiteral("prueba"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SHOW listen_addresses")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT current_user")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), plat::TestServer::User());
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("prueba"));
  server.stop();
  EXPECT_FALSE(QFileInfo::exists(socket));
  EXPECT_FALSE(QFileInfo::exists(server.dataFolder() + QStringLiteral("/postmaster.pid")));
  EXPECT_THROW(plat::ConnectServer(plat::ParseServerAddress(server.url()), QStringLiteral("prueba")),
               plat::DataError);
}

// A server of its own for each test, and one connection to it.
class OnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.start()) {
      if (server.missingPrograms()) GTEST_SKIP() << server.error().toStdString();
      FAIL() << server.error().toStdString();
    }
    db = plat::ConnectServer(plat::ParseServerAddress(server.url()), QStringLiteral("prueba"));
    plat::data::InstallServerFunctions(db);
  }
  void TearDown() override {
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("prueba"));
  }
  QSqlQuery Run(const QString &sql, const QVariantList &binds = {}) {
    QSqlQuery q(db);
    if (binds.isEmpty()) {
      EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
      return q;
    }
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant &v : binds) q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q;
  }
  plat::TestServer server;
  QSqlDatabase db;
};

// Keys of case-insensitive indexes sort and compare on the server exactly as in tarsel.db:
// case and accents ignored, ñ after every n, other characters in code order.
TEST_F(OnServer, SpanishKeysCompareAsInTheEmbeddedDatabase) {
  const QStringList nombres{
      "Ñandú", "Nápoles", "Núñez", "NUÑEZ", "nunez", "Nuno", "Nuñoz", "Ángel", "angel", "ANGEL", "Álvarez",
      "Avila", "Éric", "Ebro", "Ôscar", "Über", "Ursula", "O'Brien", "Oñate", "Ona", "Onz", "zz", "Zoe",
      "año", "anz", "aña", "ao", "an", "añ", "Çelik", "Celia", "1 Mayo", "10", "_x", "-guion", "Ça", "ü",
      "ÿ", "Ÿ", "Œuvre", "ß", "Đorđe", "Dorado", "Ω", "ω", "", "Ȁ", "ɏ", "Ⱥ", "ⱥ", "ǅ"};
  Run("CREATE TABLE n (i integer, s text)");
  for (int i = 0; i < nombres.size(); ++i) Run("INSERT INTO n VALUES (?, ?)", {i, nombres[i]});
  const QString a = plat::data::ServerSpanishKey("a.s"), b = plat::data::ServerSpanishKey("b.s");
  QSqlQuery q = Run(QStringLiteral("SELECT a.i, b.i, CASE WHEN %1 < %2 THEN -1 WHEN %1 = %2 THEN 0 ELSE 1 END "
                                   "FROM n a CROSS JOIN n b")
                        .arg(a, b));
  int pares = 0;
  while (q.next()) {
    const QString &x = nombres[q.value(0).toInt()], &y = nombres[q.value(1).toInt()];
    const int c = plat::data::CompareSpanish(x, y);
    EXPECT_EQ(q.value(2).toInt(), c < 0 ? -1 : c > 0 ? 1 : 0) << x.toStdString() << " / " << y.toStdString();
    ++pares;
  }
  EXPECT_EQ(pares, nombres.size() * nombres.size());
  // A key typed without accents finds the accented one.
  QSqlQuery f = Run(QStringLiteral("SELECT s FROM n WHERE %1 = %2 ORDER BY i")
                        .arg(plat::data::ServerSpanishKey("s"), plat::data::ServerSpanishKey("?")),
                    {QStringLiteral("NUNEZ")});
  QStringList halladas;
  while (f.next()) halladas << f.value(0).toString();
  EXPECT_EQ(halladas, QStringList{"nunez"});
}

// The full fold of the Spanish key: every character through the folding table, ñ after every n.
QString FullFold(const QString &expression) {
  return QStringLiteral("replace(translate(%1, ?, ?), 'ñ', 'n' || chr(1114111))").arg(expression);
}

// The key function takes a short way for plain ASCII text; every index the engine has built
// holds keys of the full fold, so both must give the same key for every text.
TEST_F(OnServer, TheKeyOfEveryTextIsTheFullFoldsKey) {
  QStringList textos{"", "P0001", "ANA", "Producto 12", "O'Brien", "_x-guion ~{}|", "nunez", "NUÑEZ",
                     "Café", "aÑo", "Ǆ1", "AÁa", "Ω", "ⱥ", "😀Z"};
  for (uint c = 1; c < 0x260; ++c) textos << QString(QChar(char16_t(c))) + QStringLiteral("Az");
  QString from, to;
  plat::data::SpanishFolding(&from, &to);
  Run("CREATE TABLE t (i integer, s text)");
  for (int i = 0; i < textos.size(); ++i) Run("INSERT INTO t VALUES (?, ?)", {i, textos[i]});
  QSqlQuery q = Run(QStringLiteral("SELECT i, tarsel_es(s) = %1 FROM t").arg(FullFold("s")), {from, to});
  int vistos = 0;
  while (q.next()) {
    EXPECT_TRUE(q.value(1).toBool()) << textos[q.value(0).toInt()].toStdString();
    ++vistos;
  }
  EXPECT_EQ(vistos, textos.size());
}

// The other station: takes the record lock of TARSEL_HIJO_PG_TABLA, row 7, and its presence on
// the server TARSEL_HIJO_PG, says so in the file TARSEL_HIJO_PG_AVISO and stays until killed.
TEST(HijoServidor, Bloquear) {
  const QString url = qEnvironmentVariable("TARSEL_HIJO_PG");
  if (url.isEmpty()) return;
  QSqlDatabase db = plat::ConnectServer(plat::ParseServerAddress(url), QStringLiteral("hijo"));
  const bool tomado =
      plat::data::TryServerLock(db, plat::data::RecordLockOffset(qEnvironmentVariable("TARSEL_HIJO_PG_TABLA"), 7)) &&
      plat::data::TryServerLock(db, plat::data::PresenceLockOffset(), true);
  QFile aviso(qEnvironmentVariable("TARSEL_HIJO_PG_AVISO"));
  ASSERT_TRUE(aviso.open(QIODevice::WriteOnly));
  aviso.write(tomado ? "1\n" : "0\n");
  aviso.close();
  for (;;) QThread::sleep(1);
}

TEST_F(OnServer, RecordLocksAndPresenceAreSeenByOthersAndFreedWhenTheHolderDies) {
  const QString aviso = server.socketFolder() + QStringLiteral("/aviso");
  QProcess otro;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TARSEL_HIJO_PG", server.url());
  env.insert("TARSEL_HIJO_PG_TABLA", "TBCLIENT");
  env.insert("TARSEL_HIJO_PG_AVISO", aviso);
  otro.setProcessEnvironment(env);
  otro.setProcessChannelMode(QProcess::ForwardedChannels);
  otro.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HijoServidor.Bloquear"});
  QElapsedTimer espera;
  espera.start();
  QByteArray dicho;
  while (espera.elapsed() < 30000 && !dicho.endsWith('\n')) {
    QFile f(aviso);
    if (f.open(QIODevice::ReadOnly)) dicho = f.readAll();
    QThread::msleep(10);
  }
  ASSERT_EQ(dicho, "1\n");

  const qint64 clave = plat::data::RecordLockOffset("TBCLIENT", 7);
  EXPECT_FALSE(plat::data::TryServerLock(db, clave));
  // Another record of the table, and the same row of another table, stay free.
  for (const qint64 libre : {plat::data::RecordLockOffset("TBCLIENT", 8), plat::data::RecordLockOffset("TBPROVEE", 7)}) {
    EXPECT_TRUE(plat::data::TryServerLock(db, libre));
    plat::data::ReleaseServerLock(db, libre);
  }

  // Its presence lets other stations in and keeps out whoever would replace the database.
  const qint64 presencia = plat::data::PresenceLockOffset();
  EXPECT_TRUE(plat::data::TryServerLock(db, presencia, true));
  plat::data::ReleaseServerLock(db, presencia, true);
  EXPECT_FALSE(plat::data::TryServerLock(db, presencia));

  ::kill(pid_t(otro.processId()), SIGKILL);
  otro.waitForFinished();
  // The server notices the closed connection on its own; give it the time it needs.
  bool tomado = false;
  espera.restart();
  while (espera.elapsed() < 30000 && !(tomado = plat::data::TryServerLock(db, clave))) QThread::msleep(10);
  EXPECT_TRUE(tomado);
  plat::data::ReleaseServerLock(db, clave);
  EXPECT_TRUE(plat::data::TryServerLock(db, presencia));
  plat::data::ReleaseServerLock(db, presencia);
}

// A station whose server is stopped and started again under it: the engine says plainly that
// the server cannot be reached, and once it is back the same process goes on saving, with its
// presence on the folder taken again and the record locks of the lost session gone.
class StationOnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.start()) {
      if (server.missingPrograms()) GTEST_SKIP() << server.error().toStdString();
      FAIL() << server.error().toStdString();
    }
    ASSERT_TRUE(dir.isValid() && datos.isValid());
    saved = qgetenv("TARSEL_REGISTRO");
    QFile ini(dir.filePath(QStringLiteral("Tarsel.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[Tarsel]\nServidor=" + server.url() + "\n").toUtf8());
    ini.close();
    qputenv("TARSEL_REGISTRO", dir.filePath(QStringLiteral("Tarsel.ini")).toLocal8Bit());
    plat::TableDef def;
    def.name = "TRVTAS";
    def.fields = {{"Documento", plat::FieldType::String, 10}, {"Total", plat::FieldType::Float, 0}};
    def.indexes = {{"", {"Documento"}, plat::ixPrimary | plat::ixUnique}};
    plat::Database::CreateTable(datos.path(), def);
  }
  void TearDown() override {
    plat::Database::Release(datos.path());
    qputenv("TARSEL_REGISTRO", saved);
  }
  void Save(plat::Table &t, const QString &documento) {
    plat::Transaction tx(datos.path());
    t.append();
    t.field("Documento").setString(documento);
    t.field("Total").setFloat(10);
    t.post();
    tx.commit();
  }
  QStringList Documents() {
    plat::Table t(datos.path(), "TRVTAS");
    t.open();
    QStringList out;
    for (t.first(); !t.eof(); t.next()) out << t.field("Documento").asString();
    return out;
  }
  // Whether another station could take the lock `offset` of the folder now.
  bool OthersCanLock(qint64 offset, bool shared) {
    const qint64 key = offset ^ plat::data::ServerSalt(*plat::data::AcquireFolder(datos.path(), false));
    bool got = false;
    {
      QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("otra-estacion"));
      got = plat::data::TryServerLock(otra, key, shared);
      // Let go before closing: a closed connection's locks go only when its server process
      // ends, which a loaded machine can delay past the next statement of the test.
      if (got) plat::data::ReleaseServerLock(otra, key, shared);
      otra.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("otra-estacion"));
    return got;
  }
  static void ExpectUnreachable(const std::function<void()> &f) {
    try {
      f();
      ADD_FAILURE() << "no error while the server is down";
    } catch (const plat::DataError &e) {
      EXPECT_EQ(e.code(), plat::err::ServerUnreachable) << e.what();
    }
  }
  plat::TestServer server;
  QTemporaryDir dir, datos;
  QByteArray saved;
};

TEST_F(StationOnServer, GoesOnSavingWhenTheServerIsBackAndSaysPlainlyWhileItIsDown) {
  plat::Table t(datos.path(), "TRVTAS");
  t.open();
  Save(t, "0000000001");
  Save(t, "0000000002");
  plat::Table editada(datos.path(), "TRVTAS");
  editada.open();
  editada.first();
  editada.edit();  // holds the record lock of 0000000001
  const qint64 registro = plat::data::RecordLockOffset("TRVTAS", editada.bookmark().row);
  EXPECT_FALSE(OthersCanLock(registro, false));

  server.stop();
  ExpectUnreachable([&] { plat::Transaction tx(datos.path()); });
  ExpectUnreachable([&] { Save(t, "0000000003"); });
  ExpectUnreachable([&] { t.refresh(); });

  ASSERT_TRUE(server.start()) << server.error().toStdString();
  Save(t, "0000000003");
  EXPECT_EQ(Documents(), QStringList({"0000000001", "0000000002", "0000000003"}));
  // The lost session's record lock is gone: the edit that held it cannot be posted blindly.
  EXPECT_TRUE(OthersCanLock(registro, false));
  editada.field("Total").setFloat(99);
  EXPECT_THROW(editada.post(), plat::DataError);
  editada.cancel();
  editada.first();
  editada.edit();
  editada.field("Total").setFloat(99);
  editada.post();
  // The station is present on the folder again: nobody may take it over.
  EXPECT_FALSE(OthersCanLock(plat::data::PresenceLockOffset(), false));
  EXPECT_TRUE(OthersCanLock(plat::data::PresenceLockOffset(), true));
}

// Every read, not only a save, says plainly that the server is down and reads again once it is
// back: a filter set (its statement prepared then), a refresh, a look-up by key, a range, a
// table opened anew, each on the same station without opening anything again. A read cut half
// way leaves the table as it was: the filter the load dialog sets and takes off again is there
// for the next try.
TEST_F(StationOnServer, EveryReadSaysPlainlyWhileTheServerIsDownAndReadsAgainWhenItIsBack) {
  plat::Table t(datos.path(), "TRVTAS");
  t.open();
  Save(t, "0000000001");
  Save(t, "0000000002");
  t.setFilter("[Documento]='0000000002'");
  struct Lectura {
    const char *nombre;
    std::function<QStringList()> leer;
  };
  const auto filas = [](plat::Table &x) {
    QStringList out;
    for (x.first(); !x.eof(); x.next()) out << x.field("Documento").asString();
    return out;
  };
  const std::vector<Lectura> lecturas = {
      {"filter", [&] {
         t.setFiltered(true);
         const QStringList r = filas(t);
         t.setFiltered(false);
         return r;
       }},
      {"refresh", [&] {
         t.refresh();
         return filas(t);
       }},
      {"key", [&] { return t.findKey({"0000000002"}) ? QStringList{t.field("Documento").asString()} : QStringList{}; }},
      {"range", [&] {
         t.setRange({"0000000001"}, {"0000000001"});
         const QStringList r = filas(t);
         t.cancelRange();
         return r;
       }},
      {"open", [&] {
         plat::Table otra(datos.path(), "TRVTAS");
         otra.open();
         return filas(otra);
       }},
  };
  const std::vector<QStringList> esperadas = {{"0000000002"},
                                              {"0000000001", "0000000002"},
                                              {"0000000002"},
                                              {"0000000001"},
                                              {"0000000001", "0000000002"}};
  for (size_t i = 0; i < lecturas.size(); ++i) {
    SCOPED_TRACE(lecturas[i].nombre);
    server.stop();
    ExpectUnreachable([&] { lecturas[i].leer(); });
    EXPECT_FALSE(t.filtered());
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    // The statement that finds the session the restart ended says so; the next one reads.
    QStringList leidas;
    try {
      leidas = lecturas[i].leer();
    } catch (const plat::DataError &e) {
      EXPECT_EQ(e.code(), plat::err::ServerUnreachable) << e.what();
      leidas = lecturas[i].leer();
    }
    EXPECT_EQ(leidas, esperadas[i]);
  }
}

// A folder whose key function an earlier program wrote gets this one's when a station opens it.
TEST_F(StationOnServer, AKeyFunctionWrittenByAnEarlierProgramIsRenewed) {
  const QString esquema = plat::data::AcquireFolder(datos.path(), false)->schema;
  plat::Database::Release(datos.path());
  QString from, to;
  plat::data::SpanishFolding(&from, &to);
  auto cuerpo = [&] {
    QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("otra-estacion"));
    QSqlQuery q(otra);
    q.prepare(QStringLiteral("SELECT p.prosrc FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                             "WHERE n.nspname = ? AND p.proname = 'tarsel_es'"));
    q.addBindValue(esquema);
    EXPECT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
    return q.value(0).toString();
  };
  {
    QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("otra-estacion"));
    QSqlQuery q(otra);
    // The earlier text: the full fold for every key.
    const QString viejo = QStringLiteral(" SELECT replace(translate($1, '%1', '%2'), 'ñ', 'n' || chr(1114111)) ")
                              .arg(from, to);
    EXPECT_TRUE(q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1.tarsel_es(text) RETURNS text LANGUAGE sql "
                                      "IMMUTABLE STRICT AS $tarsel$%2$tarsel$")
                           .arg(plat::data::QuoteIdent(esquema), viejo)))
        << q.lastError().text().toStdString();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("otra-estacion"));
  ASSERT_NE(cuerpo(), plat::data::ServerSpanishFunctionBody());
  QSqlDatabase::removeDatabase(QStringLiteral("otra-estacion"));
  plat::Table t(datos.path(), "TRVTAS");
  t.open();
  Save(t, "0000000001");
  EXPECT_EQ(cuerpo(), plat::data::ServerSpanishFunctionBody());
  QSqlDatabase::removeDatabase(QStringLiteral("otra-estacion"));
  EXPECT_EQ(Documents(), QStringList({"0000000001"}));
}

TEST_F(StationOnServer, ASaveCutByTheServerGoingAwayLeavesNothing) {
  plat::Table t(datos.path(), "TRVTAS");
  t.open();
  Save(t, "0000000001");
  {
    plat::Transaction tx(datos.path());
    for (const char *documento : {"0000000002", "0000000003"}) {
      t.append();
      t.field("Documento").setString(documento);
      t.post();
    }
    server.stop();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    ExpectUnreachable([&] {
      t.append();
      t.field("Documento").setString("0000000004");
      t.post();
      tx.commit();
    });
    if (t.state() != plat::Table::State::Browse) t.cancel();
  }
  t.refresh();
  EXPECT_EQ(Documents(), QStringList({"0000000001"}));
  Save(t, "0000000002");
  EXPECT_EQ(Documents(), QStringList({"0000000001", "0000000002"}));
}

// Records locked ahead in one exchange: one waited for is held with the rows tried behind it until
// the transaction ends; one another station holds past the wait fails the transaction, with
// nothing asked for behind it held.
TEST_F(StationOnServer, ARecordWaitedForAheadIsHeldWithTheOthersOrFailsTheTransactionAlone) {
  plat::Table t(datos.path(), "TRVTAS"), u(datos.path(), "TRVTAS");
  t.open();
  u.open();
  Save(t, "0000000001");
  Save(t, "0000000002");
  ASSERT_TRUE(u.findKey({"0000000002"}));
  ASSERT_TRUE(t.findKey({"0000000001"}));
  const qint64 uno = plat::data::RecordLockOffset("TRVTAS", t.bookmark().row);
  const qint64 dos = plat::data::RecordLockOffset("TRVTAS", u.bookmark().row);
  const QList<plat::RowsAhead> filas{{&t, {}, true}, {&u, {{"0000000002"}}, false}};
  {
    plat::Transaction tx(datos.path());
    EXPECT_TRUE(plat::Table::LockAhead(filas, 500));
    EXPECT_FALSE(OthersCanLock(uno, false));
    EXPECT_FALSE(OthersCanLock(dos, false));
    t.edit();
    t.field("Total").setFloat(20);
    t.post();
    tx.commit();
  }
  EXPECT_TRUE(OthersCanLock(uno, false));
  EXPECT_TRUE(OthersCanLock(dos, false));
  t.refresh();
  EXPECT_EQ(t.field("Total").asFloat(), 20);

  const qint64 clave = uno ^ plat::data::ServerSalt(*plat::data::AcquireFolder(datos.path(), false));
  {
    QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("tenedora"));
    ASSERT_TRUE(plat::data::TryServerLock(otra, clave));
    {
      plat::Transaction tx(datos.path());
      try {
        plat::Table::LockAhead(filas, 200);
        ADD_FAILURE() << "a record another station holds was given";
      } catch (const plat::DataError &e) {
        EXPECT_EQ(e.code(), plat::err::Busy) << e.what();
      }
      EXPECT_TRUE(OthersCanLock(dos, false));
      tx.rollback();
    }
    plat::data::ReleaseServerLock(otra, clave);
    otra.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("tenedora"));
  // Let go, it is given to the next transaction.
  t.refresh();
  {
    plat::Transaction tx(datos.path());
    EXPECT_TRUE(plat::Table::LockAhead(filas, 500));
    tx.commit();
  }

  // Given, and then something asked for behind it fails (the row's read, whose table another
  // program changed meanwhile): the locks go with the failed transaction.
  {
    QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("cambiadora"));
    QSqlQuery q(otra);
    ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE %1.\"TRVTAS\" DROP COLUMN \"Total\"")
                           .arg(plat::data::AcquireFolder(datos.path(), false)->schema)))
        << q.lastError().text().toStdString();
    otra.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("cambiadora"));
  {
    plat::Transaction tx(datos.path());
    EXPECT_THROW(plat::Table::LockAhead(filas, 500), plat::DataError);
    tx.rollback();
  }
  EXPECT_TRUE(OthersCanLock(uno, false));
  EXPECT_TRUE(OthersCanLock(dos, false));
}

// A save's first exchange does not grow with its lines: the rows tried ahead of one table are read
// by one statement, and the row waited for takes one for its wait with the limit set and put back.
// Each row so read is the row as stored then (one changed by another station since this one read
// it, one removed meanwhile is told gone), and the transaction's lock wait is its own again.
TEST_F(StationOnServer, RowsLockedAheadAreReadByOneStatementAsStored) {
  plat::Table t(datos.path(), "TRVTAS"), u(datos.path(), "TRVTAS");
  t.open();
  u.open();
  for (int n = 1; n <= 5; ++n) {
    plat::Transaction tx(datos.path());
    t.append();
    t.field("Documento").setString(QStringLiteral("000000000%1").arg(n));
    t.field("Total").setFloat(n);
    t.post();
    tx.commit();
  }
  const QList<QVariantList> claves{{"0000000002"}, {"0000000003"}, {"0000000004"}, {"0000000005"}};
  for (const QVariantList &clave : claves) ASSERT_TRUE(u.findKey(clave));
  ASSERT_TRUE(t.findKey({"0000000001"}));
  const QString tabla =
      plat::data::QuoteIdent(plat::data::AcquireFolder(datos.path(), false)->schema) + QStringLiteral(".\"TRVTAS\"");
  {
    QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("otra-estacion"));
    QSqlQuery q(otra);
    EXPECT_TRUE(q.exec(QStringLiteral("UPDATE %1 SET \"Total\" = 33 WHERE \"Documento\" = '0000000003'").arg(tabla)));
    EXPECT_TRUE(q.exec(QStringLiteral("DELETE FROM %1 WHERE \"Documento\" = '0000000005'").arg(tabla)));
    otra.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("otra-estacion"));
  const QString plazo = [&] {
    plat::data::Run r(plat::data::AcquireFolder(datos.path(), false)->prepared(
                          QStringLiteral("SELECT current_setting('lock_timeout')")),
                      {}, QString());
    return r->value(0).toString();
  }();
  QTemporaryDir traza;
  ASSERT_TRUE(traza.isValid());
  const QByteArray archivo = QFile::encodeName(traza.filePath(QStringLiteral("traza")));
  {
    plat::Transaction tx(datos.path());
    pg_conn *c = plat::data::AcquireFolder(datos.path(), false)->server->conn;
    FILE *f = std::fopen(archivo.constData(), "w");
    ASSERT_NE(f, nullptr);
    PQtrace(c, f);
    PQsetTraceFlags(c, PQTRACE_SUPPRESS_TIMESTAMPS);
    const bool dados = plat::Table::LockAhead({{&t, {}, true}, {&u, claves, false}}, 500);
    PQuntrace(c);
    std::fclose(f);
    EXPECT_TRUE(dados);
    QFile leida(QFile::decodeName(archivo));
    ASSERT_TRUE(leida.open(QIODevice::ReadOnly));
    int enlazadas = 0;
    for (const QByteArray &linea : leida.readAll().split('\n'))
      if (linea.startsWith("F\t") && linea.split('\t').value(2) == "Bind") ++enlazadas;
    // The wait, the tries, and the row waited for read with the four rows tried.
    EXPECT_EQ(enlazadas, 3);
    {
      plat::data::Run r(plat::data::AcquireFolder(datos.path(), false)->prepared(
                            QStringLiteral("SELECT current_setting('lock_timeout')")),
                        {}, QString());
      EXPECT_EQ(r->value(0).toString(), plazo);
    }
    const std::vector<std::pair<QString, double>> leidas{{"0000000002", 2}, {"0000000003", 33}, {"0000000004", 4}};
    for (const auto &[documento, total] : leidas) {
      SCOPED_TRACE(documento.toStdString());
      ASSERT_TRUE(u.editKey({documento}));
      EXPECT_EQ(u.field("Total").asFloat(), total);
      u.cancel();
    }
    EXPECT_FALSE(u.editKey({"0000000005"}));
    tx.rollback();
  }
}

// Once a station's statements are prepared, the server parses none at a save: its start and its
// commit are prepared statements of the session as well.
TEST_F(StationOnServer, ASaveAfterTheFirstSendsNoStatementToParse) {
  plat::Table t(datos.path(), "TRVTAS");
  t.open();
  Save(t, "0000000001");
  QTemporaryDir traza;
  ASSERT_TRUE(traza.isValid());
  const QByteArray archivo = QFile::encodeName(traza.filePath(QStringLiteral("traza")));
  pg_conn *c = plat::data::AcquireFolder(datos.path(), false)->server->conn;
  FILE *f = std::fopen(archivo.constData(), "w");
  ASSERT_NE(f, nullptr);
  PQtrace(c, f);
  PQsetTraceFlags(c, PQTRACE_SUPPRESS_TIMESTAMPS);
  Save(t, "0000000002");
  PQuntrace(c);
  std::fclose(f);
  QFile leida(QFile::decodeName(archivo));
  ASSERT_TRUE(leida.open(QIODevice::ReadOnly));
  QList<QByteArray> enviadas;
  for (const QByteArray &linea : leida.readAll().split('\n'))
    if (linea.startsWith("F\t")) enviadas << linea.split('\t').value(2);
  EXPECT_EQ(enviadas.count("Parse"), 0) << enviadas.join(' ').toStdString();
  EXPECT_EQ(enviadas.count("Execute"), 4) << enviadas.join(' ').toStdString();  // start, turn, row, commit
  EXPECT_EQ(Documents(), QStringList({"0000000001", "0000000002"}));
}

// The locks a save is given ahead are the transaction's own: whatever is still in edit when it
// ends has lost them, and must not write as if it held them.
TEST_F(StationOnServer, AnEditLeftOpenPastItsTransactionNoLongerHoldsTheRowsLockedAhead) {
  plat::Table t(datos.path(), "TRVTAS"), u(datos.path(), "TRVTAS");
  t.open();
  u.open();
  Save(t, "0000000001");
  Save(t, "0000000002");
  ASSERT_TRUE(u.findKey({"0000000002"}));
  ASSERT_TRUE(t.findKey({"0000000001"}));
  const qint64 esperada = plat::data::RecordLockOffset("TRVTAS", t.bookmark().row);
  const qint64 intentada = plat::data::RecordLockOffset("TRVTAS", u.bookmark().row);
  for (const bool confirmada : {false, true}) {
    SCOPED_TRACE(confirmada ? "commit" : "rollback");
    {
      plat::Transaction tx(datos.path());
      ASSERT_TRUE(plat::Table::LockAhead({{&t, {}, true}, {&u, {{"0000000002"}}, false}}, 500));
      t.edit();
      u.edit();
      if (confirmada) tx.commit();
      else tx.rollback();
    }
    EXPECT_TRUE(OthersCanLock(esperada, false));
    EXPECT_TRUE(OthersCanLock(intentada, false));
    for (plat::Table *x : {&t, &u}) {
      x->field("Total").setFloat(99);
      EXPECT_THROW(x->post(), plat::DataError);
      x->cancel();
      x->refresh();
      EXPECT_EQ(x->field("Total").asFloat(), 10);
    }
    // Asked for again, each is the server's to give.
    t.edit();
    EXPECT_FALSE(OthersCanLock(esperada, false));
    t.cancel();
  }
}

}  // namespace
