/*
 * Tests the maintenance jobs against real data folders, each test building its own installation
 * through TInstalacionUtilidades. They plant rows, log entries or leftover files, run one job, and
 * compare both its report and what is then on the disk. One test forks a process that ends
 * abruptly, to get a genuine half-finished settings file instead of an imitation. Rows go in
 * through Sql, and written files are read back through Texto.
 */
#include "utilities/mantenimiento.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <sys/wait.h>
#include <unistd.h>

#include "core/base/excepciones.h"
#include "platform/inifile.h"
#include "support/hijo_prueba.h"
#include "utilities/prueba_utilidades_test.h"

using tarsel_test::TInstalacionUtilidades;

namespace {

// An unreadable file gives an empty text, so a check that something is absent needs another beside
// it that something is present.
QString Texto(const QString &archivo) {
  QFile f(archivo);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs one statement with its values bound in order to the "?" marks; false when it fails.
bool Sql(const QString &datos, const QString &sentencia, const QVariantList &valores) {
  bool ok = false;
  {
    // The inner block ends the query before Release, as Qt requires no query to be alive when its
    // connection is removed.
    QSqlQuery q(plat::Database::Connection(datos));
    q.prepare(sentencia);
    for (const QVariant &v : valores) q.addBindValue(v);
    ok = q.exec();
  }
  plat::Database::Release(datos);
  return ok;
}

TEST(OrdenarIndices, RevisaReconstruyeYInforma) {
  TInstalacionUtilidades inst;
  ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000001"), QStringLiteral("2024-03-04")));
  const TInformeIndices informe = OrdenarIndicesDatos(inst.Datos());
  EXPECT_EQ(informe.problemas, QStringList());
  // A lower bound, so that adding an index to the schema does not break the test.
  EXPECT_GT(informe.indices, 40);
  EXPECT_EQ(informe.problemasDespues, QStringList());
  // The rebuild must leave the rows alone.
  EXPECT_EQ(TInstalacionUtilidades::Movimientos(inst.Datos()), QStringList({QStringLiteral("0000000001")}));
}

TEST(ReorganizarDocumentos, QuitaRestosVaciaElRegistroDeFallasYCompacta) {
  TInstalacionUtilidades inst;
  ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000001"), QStringLiteral("2024-03-04")));
  const QString seccion = QStringLiteral("Fallas de Transacciones");
  plat::IniFile::Write(inst.Control(), seccion, QStringLiteral("Próximo"), QStringLiteral("2"));
  plat::IniFile::Write(inst.Control(), seccion, QStringLiteral("Errores"), QStringLiteral("SI"));
  // The section now looks as it does after one failed save: entry 1 is written and the next number
  // is 2.
  plat::IniFile::Write(inst.Control(), seccion, QStringLiteral("Error_1"), QStringLiteral("FAC,0000000007,04/03/2024 10:00:00,Ana"));
  const QDir datos(inst.Datos());
  // Two upgrade folders, one of them with a suffix to try the match by prefix, and one restore
  // folder. No upgrade marker is present, so the upgrade's may go.
  for (const char *c : {"d_ant", "o_ant2", ".recuperacion-x1Y2z3"}) {
    ASSERT_TRUE(datos.mkpath(QString::fromUtf8(c)));
    // A file inside makes each folder non-empty, so that only a recursive removal can delete it.
    QFile f(datos.filePath(QString::fromUtf8(c) + QStringLiteral("/tarsel.db")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QFile tmp(datos.filePath(QStringLiteral("control.ini.tmp")));
  ASSERT_TRUE(tmp.open(QIODevice::WriteOnly));
  tmp.close();

  const TInformeReorganizacion informe = ReorganizarDatos(inst.Datos());
  // The report carries the entry's value without its key, and the key is gone from the file below.
  EXPECT_EQ(informe.fallas, QStringList({QStringLiteral("FAC,0000000007,04/03/2024 10:00:00,Ana")}));
  EXPECT_EQ(plat::IniFile::Read(inst.Control(), seccion, QStringLiteral("Errores")), QStringLiteral("NO"));
  EXPECT_EQ(plat::IniFile::Read(inst.Control(), seccion, QStringLiteral("Error_1")), QString());
  // Clearing the log must leave the other sections of the control file as they were.
  EXPECT_EQ(inst.Cierre("MT"), QStringLiteral("032024"));
  // Hidden folders are listed too, since the restore's name starts with a dot.
  EXPECT_EQ(datos.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  EXPECT_FALSE(datos.exists(QStringLiteral("control.ini.tmp")));
  for (const char *c : {"d_ant", "o_ant2", ".recuperacion-x1Y2z3"})
    EXPECT_TRUE(informe.quitados.contains(QString::fromUtf8(c))) << c;
  EXPECT_GT(informe.tamanoAntes, 0);
  // Equal sizes are accepted, as there may be nothing to gain from compacting so small a database.
  EXPECT_LE(informe.tamanoDespues, informe.tamanoAntes);
  EXPECT_EQ(TInstalacionUtilidades::Movimientos(inst.Datos()), QStringList({QStringLiteral("0000000001")}));
}

// A program killed while it made a save of the settings ready leaves that file beside
// "control.ini" ("control.ini.XXXXXX.tmp", a new name each time): the reorganisation, with the
// folder to itself, removes those and says so; files only like them stay.
TEST(ReorganizarDocumentos, QuitaLosTemporalesDeLaConfiguracionQueDejoUnProgramaTerminado) {
  TInstalacionUtilidades inst;
  const QDir datos(inst.Datos());
  // Taken before the fork, to tell afterwards which files the child left.
  const QStringList antes = datos.entryList(QDir::Files | QDir::Hidden);
  // A process that makes the value ready and ends without its clean-up, as a kill ends it.
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    // Allocated and never deleted, so that no destructor tidies up the file this test needs left
    // behind.
    auto *etapa = new plat::IniStage;
    auto *valor = new plat::IniHintAhead(inst.Control(), QStringLiteral("Ultimo"), QStringLiteral("ANA"),
                                         QStringLiteral("0000000001"), *etapa);
    // The first value is put in place and the second is only made ready, so "control.ini" must end
    // with 0000000001 while 0000000002 stays in the leftover.
    valor->place();
    valor = new plat::IniHintAhead(inst.Control(), QStringLiteral("Ultimo"), QStringLiteral("ANA"),
                                   QStringLiteral("0000000002"), *etapa);
    // Ended once the second value is in its file, which is then the only one of its kind there.
    const bool hecho = tarsel_test::EsperarHasta([&] {
      for (const QString &n : datos.entryList(QDir::Files | QDir::Hidden)) {
        QFile f(datos.filePath(n));
        if (plat::IniStage::IsStageName(n, QStringLiteral("control.ini")) && f.open(QIODevice::ReadOnly) &&
            f.readAll().contains("ANA=0000000002"))
          return true;
      }
      return false;
    });
    ::_exit(hecho ? 0 : 1);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  // Zero tells that the child saw the second value in its file; otherwise the checks below would
  // have nothing to work on.
  ASSERT_EQ(WEXITSTATUS(estado), 0);
  QStringList dejados;
  // The lock file is set aside because it is not one of the leftovers counted here.
  for (const QString &n : datos.entryList(QDir::Files | QDir::Hidden))
    if (!antes.contains(n) && n != QStringLiteral("control.ini.lck")) dejados << n;
  ASSERT_EQ(dejados.size(), 1) << dejados.join(' ').toStdString();
  ASSERT_TRUE(dejados[0].startsWith(QStringLiteral("control.ini."))) << dejados[0].toStdString();
  // A second name of the right form, made by hand, shows that the clean-up goes by the name and
  // not by who made the file.
  dejados << QStringLiteral("control.ini.Zz09aB.tmp");
  // Near misses, in order: five characters in the middle, seven, one that is neither letter nor
  // digit, an extra ending, another base name, and no dot before the middle part.
  const QStringList otros = {QStringLiteral("control.ini.a1B2c.tmp"),  QStringLiteral("control.ini.a1B2c34.tmp"),
                             QStringLiteral("control.ini.a1-2c3.tmp"), QStringLiteral("control.ini.a1B2c3.tmp.bak"),
                             QStringLiteral("otro.ini.a1B2c3.tmp"),    QStringLiteral("control.inia1B2c3.tmp")};
  // The first of the leftovers already exists, so only the handmade one and the near misses are
  // created.
  for (const QString &n : QStringList{dejados[1]} + otros) {
    QFile f(datos.filePath(n));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString control = Texto(inst.Control());

  const TInformeReorganizacion informe = ReorganizarDatos(inst.Datos());
  for (const QString &n : dejados) {
    EXPECT_FALSE(datos.exists(n)) << n.toStdString();
    EXPECT_TRUE(informe.quitados.contains(n)) << n.toStdString();
  }
  for (const QString &n : otros) {
    EXPECT_TRUE(datos.exists(n)) << n.toStdString();
    EXPECT_FALSE(informe.quitados.contains(n)) << n.toStdString();
  }
  // With no failure section in the settings, the job must leave the file identical byte for byte
  // in its text.
  EXPECT_EQ(Texto(inst.Control()), control);
  EXPECT_EQ(plat::IniFile::Read(inst.Control(), QStringLiteral("Ultimo"), QStringLiteral("ANA")), QStringLiteral("0000000001"));
}

// The same "d_ant" folder that is removed elsewhere stays here, the marker file being the only
// difference; its presence counts, as it is empty.
TEST(ReorganizarDocumentos, DejaLaActualizacionPendienteParaElArranque) {
  TInstalacionUtilidades inst;
  const QDir datos(inst.Datos());
  ASSERT_TRUE(datos.mkpath(QStringLiteral("d_ant")));
  QFile marca(datos.filePath(QStringLiteral("actualizacion.marca")));
  ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
  marca.close();
  ReorganizarDatos(inst.Datos());
  EXPECT_TRUE(datos.exists(QStringLiteral("d_ant")));
}

TEST(ExportarDatos, TablasEnCsvSinLasClavesDeLosUsuarios) {
  TInstalacionUtilidades inst;
  // The name holds both the separator and quotes, so one cell tries both reasons for quoting, and
  // its accent tries the UTF-8 output.
  ASSERT_TRUE(Sql(inst.Datos(), QStringLiteral("INSERT INTO \"TBVENDED\" (\"Id\", \"Nombre\") VALUES (?, ?)"),
                  {QStringLiteral("V1"), QStringLiteral("Peña; \"la Flaca\"")}));
  ASSERT_TRUE(Sql(inst.Datos(), QStringLiteral("INSERT INTO \"TBSISSEG\" (\"UserName\", \"PASS\", \"Nombre\") VALUES (?, ?, ?)"),
                  {QStringLiteral("ANA"), QStringLiteral("pbkdf2$secreto"), QStringLiteral("Ana")}));
  EXPECT_TRUE(TablasExportables(inst.Datos()).contains(QStringLiteral("TBVENDED")));
  const QString exportar = inst.Carpeta("Exportar");
  const QStringList escritos =
      ExportarTablas(inst.Datos(), {QStringLiteral("TBVENDED"), QStringLiteral("TBSISSEG")}, exportar);
  ASSERT_EQ(escritos.size(), 2);

  // Rows end in CRLF, so splitting on it gives the header as the first element.
  const QStringList vendedores = Texto(QDir(exportar).filePath(QStringLiteral("TBVENDED.csv"))).split(QStringLiteral("\r\n"));
  EXPECT_TRUE(vendedores.value(0).startsWith(QStringLiteral("Id;Nombre;Dirección;Comisión precio máximo;")));
  // The inner quotes come out doubled and the whole cell quoted; exactly one row may match.
  EXPECT_EQ(vendedores.filter(QStringLiteral("V1;\"Peña; \"\"la Flaca\"\"\";")).size(), 1)
      << vendedores.join(QLatin1Char('\n')).toStdString();

  const QString usuarios = Texto(QDir(exportar).filePath(QStringLiteral("TBSISSEG.csv")));
  EXPECT_TRUE(usuarios.startsWith(QStringLiteral("UserName;ID;Nombre;"))) << usuarios.left(60).toStdString();
  // Both the column's name and its value must be missing, while the user's row itself is still
  // there.
  EXPECT_FALSE(usuarios.contains(QStringLiteral("PASS")));
  EXPECT_FALSE(usuarios.contains(QStringLiteral("secreto")));
  EXPECT_TRUE(usuarios.contains(QStringLiteral("ANA;")));

  // Asked for as a table, this text matches no existing name and is refused before any row is
  // read.
  EXPECT_THROW(ExportarTablas(inst.Datos(), {QStringLiteral("TBVENDED\"; DROP TABLE \"TBVENDED")}, exportar), ETarsel);
}

}  // namespace
