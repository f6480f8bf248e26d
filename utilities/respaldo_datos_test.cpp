#include "utilities/respaldo_datos.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/excepciones.h"
#include "utilities/contenido_prueba_test.h"
#include "utilities/prueba_utilidades_test.h"

using tarsel_test::Contenido;
using tarsel_test::TInstalacionUtilidades;

namespace {

// Every row of every table, in table and row order, as text.
QStringList Filas(const QString &carpeta) {
  QStringList filas;
  {
    const QSqlDatabase db = tarsel_test::Lectura(carpeta);
    for (const QString &tabla : plat::Database::TableNames(carpeta)) {
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(tabla)));
      while (q.next()) {
        QStringList valores{tabla};
        for (int i = 0; i < q.record().count(); ++i) valores << q.value(i).toString();
        filas << valores.join(QLatin1Char('|'));
      }
    }
  }
  plat::Database::Release(carpeta);
  return filas;
}

class Respaldo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000001"), QStringLiteral("2024-03-04")));
    QFile notas(QDir(inst.Datos()).filePath(QStringLiteral("notas.txt")));
    ASSERT_TRUE(notas.open(QIODevice::WriteOnly));
    notas.write("línea\n");
  }
  // What the data folder holds: its rows, its settings and its other file.
  struct TEstado {
    QStringList filas;
    QByteArray control, notas;
    bool operator==(const TEstado &) const = default;
  };
  TEstado Estado() const {
    return {Filas(inst.Datos()), Contenido(inst.Control()), Contenido(QDir(inst.Datos()).filePath(QStringLiteral("notas.txt")))};
  }
  TInstalacionUtilidades inst;
};

TEST_F(Respaldo, RecuperarDevuelveLosDatosDelRespaldo) {
  const TEstado antes = Estado();
  const QString archivo = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
  EXPECT_EQ(RespaldosDisponibles(inst.Respaldos()), QStringList({archivo}));
  // Work after the backup: a new document and a changed setting.
  ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000002"), QStringLiteral("2024-03-05")));
  plat::IniFile::Write(inst.Control(), QStringLiteral("Configuración"), QStringLiteral("Impuesto"), QStringLiteral("12"));
  ASSERT_FALSE(Estado() == antes);

  RecuperarRespaldoDatos(archivo, inst.Datos());
  const TEstado despues = Estado();
  EXPECT_EQ(despues.filas, antes.filas);
  EXPECT_EQ(despues.control, antes.control);
  EXPECT_EQ(despues.notas, antes.notas);
  // Nothing of the restore's own work stays in the data folder.
  EXPECT_EQ(QDir(inst.Datos()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(Respaldo, UnRespaldoDaniadoDejaLosDatosComoEstaban) {
  const QString archivo = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
  ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000002"), QStringLiteral("2024-03-05")));
  const TEstado antes = Estado();
  {
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(f.size() / 2);
    f.write(QByteArray(4096, '\x5a'));
  }
  try {
    RecuperarRespaldoDatos(archivo, inst.Datos());
    ADD_FAILURE() << "a damaged archive was restored";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 2827) << e.Texto().toStdString();
  }
  EXPECT_TRUE(Estado() == antes);
  EXPECT_EQ(QDir(inst.Datos()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(Respaldo, RecuperarConOtraEstacionAbiertaSeNiega) {
  const QString archivo = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
  {
    QSqlQuery q(plat::Database::Connection(inst.Datos()));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"TBVENDED\" (\"Id\", \"Nombre\") VALUES ('V1', 'Ana')")));
  }
  plat::Database::Release(inst.Datos());
  const TEstado antes = Estado();
  tarsel_test::BloqueoExterno otra(inst.Datos(), QStringLiteral("TBVENDED"), QStringLiteral("V1"));
  ASSERT_TRUE(otra.Listo());
  try {
    RecuperarRespaldoDatos(archivo, inst.Datos());
    ADD_FAILURE() << "restored under another station";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 2802);
  }
  EXPECT_TRUE(Estado() == antes);
}

// With the data on a database server an archive of the folder would hold no data: the backup and
// its recovery are refused, saying where they are done, and nothing is written.
TEST_F(Respaldo, ConLosDatosEnUnServidorSeNiegaYNoEscribeNada) {
  if (!plat::InstalledServer().valid()) GTEST_SKIP() << "runs where the installation names a database server";
  const TEstado antes = Estado();
  for (int paso = 0; paso < 2; ++paso) {
    try {
      if (paso == 0) CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
      else RecuperarRespaldoDatos(QDir(inst.Respaldos()).filePath(QStringLiteral("Respaldo.zip")), inst.Datos());
      ADD_FAILURE() << paso;
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 2841);
      EXPECT_TRUE(e.Texto().contains(inst.Datos())) << e.Texto().toStdString();
    }
  }
  EXPECT_TRUE(QDir(inst.Respaldos()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_EQ(Estado(), antes);
}

}  // namespace
