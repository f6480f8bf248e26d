#include "masters/seriales_reglas.h"

#include <gtest/gtest.h>

#include "tests/masters/linea_prueba.h"

namespace {

using tarsel_test::DatosInventario;
using tarsel_test::TLineaPrueba;

// A document of serialised lines of product "P1", the first line at entry 0.
class ReglasSeriales : public ::testing::Test {
 protected:
  void SetUp() override {
    d.Producto("P1", {{"Serial", "T"}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}, {"Precio máximo", 1}});
    d.Serial("P1", "EN-STOCK");
  }
  TLineaPrueba *Linea(TInventarioUpdate movimiento, const QStringList &seriales = {}) {
    auto l = std::make_unique<TLineaPrueba>();
    d.Preparar(*l);
    l->Movimiento = movimiento;
    l->AsignarCodigo("P1");
    *l->Seriales = seriales;
    items.append(l.get());
    lineas.push_back(std::move(l));
    return lineas.back().get();
  }
  TDatosSeriales Datos(TInventarioItem *item, int modo) {
    TDatosSeriales x;
    x.Item = item;
    x.ModoSeriales = modo;
    x.CodigoProducto = "P1";
    x.TablaSeriales = d.Seriales.get();
    x.TablaTransaSeriales = d.TransaSeriales.get();
    x.TablaTransaSerialesPartes = d.TransaPartes.get();
    x.ItemsDocumento = items;
    return x;
  }
  DatosInventario d;
  TItemsDocumento items;
  std::vector<std::unique_ptr<TLineaPrueba>> lineas;
};

TEST_F(ReglasSeriales, Modo41ContraExistencia) {
  TLineaPrueba *venta = Linea(iuDescargar);
  EXPECT_EQ(ReglaSerialIncumplida(Datos(venta, 41), {"NUEVO"}, 0), 1138);
  EXPECT_EQ(ReglaSerialIncumplida(Datos(venta, 41), {" EN-STOCK "}, 0), 0);
  TLineaPrueba *compra = Linea(iuCargar);
  EXPECT_EQ(ReglaSerialIncumplida(Datos(compra, 41), {"EN-STOCK"}, 0), 1139);
  EXPECT_EQ(ReglaSerialIncumplida(Datos(compra, 41), {"NUEVO"}, 0), 0);
}

TEST_F(ReglasSeriales, RepetidosEnLaVentanaYEnOtraLinea) {
  TLineaPrueba *compra = Linea(iuCargar);
  // Inside the window the comparison is exact.
  EXPECT_EQ(ReglaSerialIncumplida(Datos(compra, 41), {"ab1", "ab1"}, 1), 1140);
  EXPECT_EQ(ReglaSerialIncumplida(Datos(compra, 41), {"AB1", "ab1"}, 1), 0);
  // Across lines of the document letter case does not count.
  Linea(iuCargar, {"AB1"});
  EXPECT_EQ(ReglaSerialIncumplida(Datos(compra, 41), {"ab1"}, 0), 1141);
  // The line's own serials are not "another line".
  *compra->Seriales = QStringList{"zz9"};
  EXPECT_EQ(ReglaSerialIncumplida(Datos(compra, 41), {"ZZ9"}, 0), 0);
}

TEST_F(ReglasSeriales, RepetidoEnLaParteDeUnCompuesto) {
  d.Producto("K", {{"Compuesto", "T"}});
  d.Parte("K", 1, "P1", 1);
  d.Parte("K", 2, "P1", 1);
  TLineaPrueba compuesto;
  d.Preparar(compuesto);
  compuesto.Movimiento = iuCargar;
  compuesto.AsignarCodigo("K");
  ASSERT_EQ(compuesto.PartesSeriales->size(), 2);
  (*compuesto.PartesSeriales)[0].Seriales = QStringList{"P-7"};
  items.append(&compuesto);
  TDatosSeriales parte2 = Datos(&compuesto, 41);
  parte2.LineaParte = "2";
  EXPECT_EQ(ReglaSerialIncumplida(parte2, {"p-7"}, 0), 1141);
  TDatosSeriales parte1 = Datos(&compuesto, 41);
  parte1.LineaParte = "1";
  EXPECT_EQ(ReglaSerialIncumplida(parte1, {"p-7"}, 0), 0);  // its own list
  TLineaPrueba *simple = Linea(iuCargar);
  EXPECT_EQ(ReglaSerialIncumplida(Datos(simple, 41), {"P-7"}, 0), 1141);
}

// The list holds lines only: the first line of the document counts like any other.
TEST_F(ReglasSeriales, LaPrimeraLineaDelDocumentoCuenta) {
  Linea(iuCargar, {"PRIMERO"});
  TLineaPrueba *compra = Linea(iuCargar);
  EXPECT_EQ(ReglaSerialIncumplida(Datos(compra, 41), {"primero"}, 0), 1141);
  // Mode 42: the first line brought it in, this one takes it out again: balance 0.
  TLineaPrueba *sale = Linea(iuDescargar);
  EXPECT_EQ(ReglaSerialIncumplida(Datos(sale, 42), {"PRIMERO"}, 0), 0);
}

TEST_F(ReglasSeriales, Modo42CuentaLasOtrasLineas) {
  TLineaPrueba *sale = Linea(iuDescargar);
  // Out here and back in on another line: balance 0, accepted without looking at TBSERIAL.
  Linea(iuCargar, {"NUEVO"});
  EXPECT_EQ(ReglaSerialIncumplida(Datos(sale, 42), {"NUEVO"}, 0), 0);
  // Out on two lines: 2 is not above 2, so TBSERIAL decides.
  items.removeLast();
  Linea(iuDescargar, {"NUEVO", "EN-STOCK"});
  EXPECT_EQ(ReglaSerialIncumplida(Datos(sale, 42), {"NUEVO"}, 0), 1138);
  EXPECT_EQ(ReglaSerialIncumplida(Datos(sale, 42), {"EN-STOCK"}, 0), 0);
  // Out on three lines.
  Linea(iuDescargar, {"en-stock"});
  EXPECT_EQ(ReglaSerialIncumplida(Datos(sale, 42), {"EN-STOCK"}, 0), 1141);
}

TEST_F(ReglasSeriales, Modo4SoloLosDelOrigenUnaVez) {
  TLineaPrueba *devolucion = Linea(iuCargar);
  TDatosSeriales x = Datos(devolucion, 4);
  x.SerialesDeOrigen = {{"D-1", {}}, {"D-2", {"D-3"}}};
  EXPECT_EQ(ReglaSerialIncumplida(x, {"D-1"}, 0), 0);
  EXPECT_EQ(ReglaSerialIncumplida(x, {"d-3"}, 0), 0);
  EXPECT_EQ(ReglaSerialIncumplida(x, {"D-9"}, 0), 1138);
  EXPECT_EQ(ReglaSerialIncumplida(x, {"D-1", "d-1"}, 1), 1140);
}

TEST_F(ReglasSeriales, Modo49DelDocumentoOrigen) {
  d.TransaSerial("0000000007", "NET", 3, "T-1", "P1");
  TLineaPrueba *linea = Linea(iuDescargar);
  TDatosSeriales x = Datos(linea, 49);
  x.DocumentoOrigen = "0000000007";
  x.TipoDocumentoOrigen = "NET";
  x.OrdenOrigen = 3;
  EXPECT_EQ(ReglaSerialIncumplida(x, {"T-1"}, 0), 0);
  EXPECT_EQ(ReglaSerialIncumplida(x, {"T-2"}, 0), 1138);
  x.OrdenOrigen = 4;
  EXPECT_EQ(ReglaSerialIncumplida(x, {"T-1"}, 0), 1138);
}

}  // namespace
