#include "platform/data/server.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/data/data.h"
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

}  // namespace
