// The save steps sales and purchases share, on small tables of their own: the returned quantity
// written back into a source line, the status a source's header takes from its lines, and the
// serials in stock.
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/carpeta_prueba.h"
#include "core/base/contexto.h"
#include "core/base/tablas.h"
#include "core/datafiles/tablas_esquema.h"
#include "documents/campos_prueba_test.h"
#include "documents/movimientos.h"
#include "support/fixtures.h"

namespace {

plat::FieldDef Real(const char *nombre) { return {QString::fromUtf8(nombre), plat::FieldType::Float, 0}; }

class Movimientos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    carpeta = dir.path();
    contexto->RutaDatos = carpeta;
    contexto->PausaReintentoMs = 1;
    plat::TableDef l{"TRILINPRU",
                     {Texto("Documento", 10), Texto("Tipo documento", 3), {"Orden", plat::FieldType::Integer, 0},
                      Real("Cantidad"), Real("Cantidad devuelta"), Texto("Status", 1), Texto("Usuario", 15),
                      Texto("Estación", 3), {"Modificado", plat::FieldType::Date, 0}},
                     {{"", {"Documento", "Tipo documento", "Orden"}, plat::ixPrimary | plat::ixUnique}}};
    plat::Database::CreateTable(carpeta, l);
    lineas.setFolder(carpeta);
    lineas.setTableName("TRILINPRU");
    lineas.open();
    seriales.setFolder(carpeta);
    CrearTablaDesdeEsquema(seriales, 4055 /*TBSERIAL*/, false);
    seriales.open();
  }
  void TearDown() override {
    lineas.close();
    seriales.close();
    plat::Database::Release(carpeta);
  }
  void Linea(int orden, double cantidad, const QString &status) {
    lineas.append();
    lineas.field("Documento").setString("0000000001");
    lineas.field("Tipo documento").setString("FCM");
    lineas.field("Orden").setInteger(orden);
    lineas.field("Cantidad").setFloat(cantidad);
    lineas.field("Cantidad devuelta").setFloat(0);
    lineas.field("Status").setString(status);
    lineas.post();
  }
  // Returns `cantidad` of line `orden` as a save does: the row under its lock, then posted.
  double Devolver(int orden, double cantidad) {
    EXPECT_TRUE(BuscarClavePrimaria(&lineas, {"0000000001", "FCM", orden}));
    EXPECT_TRUE(EditarRegistro(lineas));
    const double antes = AnotarDevolucion(lineas, "Cantidad devuelta", cantidad);
    EXPECT_TRUE(GrabarRegistro(lineas));
    return antes;
  }
  QString Status(int orden) {
    BuscarClavePrimaria(&lineas, {"0000000001", "FCM", orden});
    return lineas.field("Status").asString();
  }

  QTemporaryDir dir;
  QString carpeta;
  TContextoInstalado contexto;
  plat::Table lineas, seriales;
};

TEST_F(Movimientos, AReturnInPartsMarksTheLineReturnedOnceAllOfItIsBack) {
  Linea(1, 10, "R");
  EXPECT_EQ(Devolver(1, 5), 0);
  EXPECT_EQ(Status(1), "R");
  EXPECT_DOUBLE_EQ(lineas.field("Cantidad devuelta").asFloat(), 5);
  EXPECT_EQ(Devolver(1, 5), 5);
  EXPECT_EQ(Status(1), "D");
}

TEST_F(Movimientos, FractionalReturnsThatDoNotAddUpExactlyStillMarkTheLineReturned) {
  // 0.1 + 0.2 is not 0.3 in binary: the whole line has come back all the same.
  Linea(1, 0.3, "R");
  Devolver(1, 0.1);
  Devolver(1, 0.2);
  EXPECT_EQ(Status(1), "D");
}

TEST_F(Movimientos, TheSourceHeaderFollowsItsLines) {
  struct Caso {
    QStringList Lineas;
    bool Devolucion;
    const char *Esperado;
  };
  const QList<Caso> casos = {{{"F", "F"}, false, "F"},  {{"F", "P"}, false, ""},  {{"D", "D"}, true, "D"},
                             {{"D", "R"}, true, ""},    {{"D", "P"}, true, ""},   {{}, true, ""},
                             {{"F", "D"}, true, "D"}};
  for (const Caso &c : casos) {
    tarsel_test::EscribirSql(carpeta, "DELETE FROM TRILINPRU");
    for (int i = 0; i < c.Lineas.size(); ++i) Linea(i + 1, 1, c.Lineas[i]);
    EXPECT_EQ(StatusSegunLineas(&lineas, {"0000000001", "FCM"}, c.Devolucion), QString::fromLatin1(c.Esperado))
        << c.Lineas.join(',').toStdString() << (c.Devolucion ? " return" : " invoice");
  }
}

TEST_F(Movimientos, ASerialComesInOnceAndGoesOutOnce) {
  EXPECT_TRUE(MoverSerialInventario(seriales, iuCargar, "S1", "A-1"));
  // A second unit under the same serial fails the save.
  EXPECT_FALSE(MoverSerialInventario(seriales, iuCargar, "S1", "A-1"));
  EXPECT_TRUE(MoverSerialInventario(seriales, iuActualizar, "S1", "A-2"));
  EXPECT_FALSE(BuscarClavePrimaria(&seriales, {"S1", "A-2"}));
  EXPECT_TRUE(MoverSerialInventario(seriales, iuDescargar, "S1", "A-1"));
  EXPECT_FALSE(BuscarClavePrimaria(&seriales, {"S1", "A-1"}));
  // Goods going out whose serial is not in stock leave nothing to remove.
  EXPECT_TRUE(MoverSerialInventario(seriales, iuDescargar, "S1", "A-1"));
}

}  // namespace
