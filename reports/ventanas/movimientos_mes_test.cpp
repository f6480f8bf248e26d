// The inventory movements of the open month worked out by hand over document rows written
// straight into the line tables: which rows count under which type (by status and by date),
// the retail units of a box of 12, one line per document in detailed mode, and the product,
// category and report totals in summary mode.
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/textos.h"
#include "core/base/tipos.h"
#include "platform/inifile.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "printing/ventanas/formulario_reporte.h"
#include "printing/ventanas/impresion_documento.h"
#include "purchases/factura_compra.h"
#include "purchases/operaciones_inventario.h"
#include "reports/productos_mult.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "reports/ventanas/modulo_reportes.h"
#include "support/carpeta_prueba.h"
#include "support/compras_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Fila;

class MovimientosMes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    contexto->RutaDatos = carpeta;
    contexto->RutaReportes = reportes.path();
    contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    contexto->FuenteNombreUsuario = [] { return QStringLiteral("Ana"); };
    plat::IniFile::Write(datos.Control(), QStringLiteral("Cierre"), QStringLiteral("MT"), QStringLiteral("032026"));
    InstalarLayoutsPredeterminados(contexto->RutaReportes, carpeta);
    FijarSistemaImpresoras(&impresoras);
    RegistrarReportes();
    tarsel_test::MaestrosVentas(carpeta);
    Fila(carpeta, "TBCATEGO", {{"Id", "HER"}, {"Nombre", "Herramientas"}, {"Tipo comisión", "0"}});
  }
  void TearDown() override {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
    FijarSistemaImpresoras(nullptr);
  }
  void Producto(const QString &id, const QString &categoria, double detallado) {
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", categoria}, {"Moneda", "BS"},
                               {"Descripción", QStringLiteral("Producto ") + id}, {"Cantidad", 50},
                               {"Existencia Deposito 1", 50}, {"Cantidad detallado", detallado}});
  }
  // A sales line (FCN, FCR, DEV in TRIVTAS; NET in TRTIVTAS).
  void Venta(const char *tipo, const QString &doc, int orden, const QDate &fecha, const QString &cliente,
             const QString &producto, double cantidad, double detallado, const char *status) {
    const bool nota = QByteArray(tipo) == "NET";
    Fila(carpeta, nota ? "TRTIVTAS" : "TRIVTAS",
         {{"Documento", doc}, {"Tipo documento", tipo}, {"Orden", orden}, {"Cliente", cliente}, {"Fecha", fecha},
          {"Id Producto", producto}, {"Cantidad", cantidad}, {"Cantidad detallado", detallado}, {"Status", status}});
  }
  // A purchase line (FCM, DVC in TRICMPS; NEC, ODC in TRTICMPS).
  void Compra(const char *tipo, const QString &doc, const QString &proveedor, const QDate &fecha, const QString &producto,
              double cantidad, const char *status) {
    const bool temporal = QByteArray(tipo) == "NEC" || QByteArray(tipo) == "ODC";
    Fila(carpeta, temporal ? "TRTICMPS" : "TRICMPS",
         {{"Documento", doc}, {"Tipo documento", tipo}, {"Proveedor", proveedor}, {"Orden", 1}, {"Fecha", fecha},
          {"Id Producto", producto}, {"Cantidad", cantidad}, {"Status", status}});
  }
  void Operacion(const QString &doc, int orden, const QDate &fecha, const QString &producto, double cantidad) {
    Fila(carpeta, "TRIOPINV", {{"Documento", doc}, {"Orden", orden}, {"Código", producto}, {"Depósito", 1},
                               {"Fecha", fecha}, {"Cantidad ingresada", cantidad}});
  }
  rpt::RenderedReport Ejecutar(const std::function<void(TFiltroReporte &)> &ajustar = {}, int tipo = 4) {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte = std::make_unique<rpt::Report>();
    EXPECT_TRUE(rpt::LayoutFile::load(
        QDir(reportes.path()).filePath(CodigoReporte(TProductosMult::IdCatalogo(tipo)) + ".QR2"), *reporte));
    reporte->openDataSets(carpeta);
    reporte->vocabulary = VocabularioTarsel();
    enlace = std::make_unique<TProductosMult>(tipo);
    EXPECT_TRUE(enlace->Enlazar(*reporte));
    TFiltroReporte filtro(TProductosMult::Descripcion(tipo), FechaDeTrabajo().date());
    if (ajustar) ajustar(filtro);
    enlace->AplicarFiltro(filtro);
    return rpt::Render(*reporte);
  }
  static QStringList De(const rpt::RenderedReport &out, const QString &nombre) {
    return tarsel_test::TextosDe(out, nombre);
  }
  static QDate Marzo(int dia) { return QDate(2026, 3, dia); }

  // A month of product M1 (12 retail units to the box) in every type, with rows that must not
  // count: another month, a status the type does not take, a purchase order.
  void MesDeM1() {
    Producto("M1", "GEN", 12);
    Venta("FCN", "0000000001", 1, Marzo(2), "C1", "M1", 10, 0, "R");
    Venta("FCN", "0000000001", 2, Marzo(2), "C1", "M1", 6, 12, "R");  // 6 loose units: half a box
    Venta("FCN", "0000000003", 1, Marzo(5), "C1", "M1", 4, 0, "D");   // returned since: still sold
    Venta("FCN", "0000000002", 1, QDate(2026, 2, 27), "C1", "M1", 9, 0, "R");  // February
    Venta("FCR", "0000000004", 1, Marzo(6), "C2", "M1", 3, 0, "R");
    Venta("DEV", "0000000001", 1, Marzo(7), "C1", "M1", 2, 0, "R");
    Venta("DEV", "0000000002", 1, Marzo(8), "C1", "M1", 1, 0, "D");   // a return marked "D": not counted
    Venta("NET", "0000000005", 1, Marzo(9), "C1", "M1", 7, 0, "P");
    Venta("NET", "0000000006", 1, Marzo(9), "C1", "M1", 8, 0, "T");   // pending
    Venta("NET", "0000000007", 1, Marzo(10), "C1", "M1", 5, 0, "F");  // invoiced: counts as the invoice
    Compra("FCM", "A-100", "PR1", Marzo(1), "M1", 24, "R");
    Compra("FCM", "A-101", "PR1", QDate(2026, 4, 1), "M1", 24, "R");  // April
    Compra("DVC", "0000000001", "PR1", Marzo(11), "M1", 3, "R");
    Compra("NEC", "N-7", "PR1", Marzo(12), "M1", 12, "P");
    Compra("NEC", "N-8", "PR1", Marzo(31), "M1", 1, "P");  // the month's last day
    Compra("ODC", "0000000009", "PR1", Marzo(12), "M1", 40, "P");  // an order moves nothing
    Operacion("0000000001", 1, Marzo(13), "M1", -1.5);
    Operacion("0000000001", 2, Marzo(13), "M1", 4);
  }

  tarsel_test::DatosMaestros datos;
  QString carpeta;
  QTemporaryDir reportes;
  TContextoInstalado contexto;
  tarsel_test::ScopedEnv fecha{"TARSEL_FECHA", "2026-03-15T10:00:00"};
  tarsel_test::TImpresoraPdfPrueba impresoras;
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TProductosMult> enlace;
};

// One line per document, in the order of the types and within a type by date; every figure
// worked out by hand from the rows above.
TEST_F(MovimientosMes, UnaLineaPorDocumentoConLasCantidadesDelMes) {
  MesDeM1();
  const rpt::RenderedReport out = Ejecutar();
  EXPECT_EQ(enlace->Impresos, QStringList{"M1"});
  EXPECT_EQ(De(out, "TipoDocumento"),
            QStringList({"FCN", "FCN", "FCR", "DEV", "NET", "FCM", "DVC", "NEC", "NEC", "OPI", "OPI"}));
  EXPECT_EQ(De(out, "Documento"), QStringList({"0000000001", "0000000003", "0000000004", "0000000001", "0000000005",
                                               "A-100", "0000000001", "N-7", "N-8", "0000000001", "0000000001"}));
  EXPECT_EQ(De(out, "Nombre"), QStringList({"C1", "C1", "C2", "C1", "C1", "PR1", "PR1", "PR1", "PR1", "", ""}));
  EXPECT_EQ(De(out, "Fecha"), QStringList({"02/03/2026", "05/03/2026", "06/03/2026", "07/03/2026", "09/03/2026",
                                           "01/03/2026", "11/03/2026", "12/03/2026", "31/03/2026", "13/03/2026",
                                           "13/03/2026"}));
  // 10 boxes + 6 / 12 = 10.5 on the first invoice; 4 on the second.
  EXPECT_EQ(De(out, "FCN"), QStringList({"10.5", "4", "", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(De(out, "NEC"), QStringList({"", "", "", "", "", "", "", "12", "1", "", ""}));
  EXPECT_EQ(De(out, "OPI"), QStringList({"", "", "", "", "", "", "", "", "", "-1.5", "4"}));

  struct Total {
    const char *tipo, *cifra;
  } totales[] = {{"FCN", "14.5"}, {"FCR", "3"}, {"DEV", "2"}, {"NET", "7"},
                 {"FCM", "24"},   {"DVC", "3"}, {"NEC", "13"}, {"OPI", "2.5"}};
  for (const Total &t : totales) {
    SCOPED_TRACE(t.tipo);
    EXPECT_EQ(De(out, QStringLiteral("Total") + t.tipo), QStringList{t.cifra});
    EXPECT_EQ(De(out, QStringLiteral("TotalFinal") + t.tipo), QStringList{t.cifra});
  }
}

// Summary mode grouped by category: one line per product, the category's and the report's
// totals. M2 (GEN) bought 10 and sold 5 whole boxes; M1 is in HER here.
//   FCN: M1 14.5, M2 5 -> report 19.5;   FCM: M1 24, M2 10 -> 34;   OPI: M1 2.5, M2 none.
TEST_F(MovimientosMes, ElResumenYLosTotalesPorCategoriaYDelReporte) {
  MesDeM1();
  {
    plat::Table t;
    ASSERT_TRUE(AbrirTabla(t, carpeta, "TBINVENT", ""));
    ASSERT_TRUE(t.findKey({"M1"}));
    t.edit();
    t.field("Categoría").setString("HER");
    t.post();
  }
  Producto("M2", "GEN", 12);
  Venta("FCN", "0000000010", 1, Marzo(14), "C1", "M2", 5, 0, "R");
  Compra("FCM", "B-1", "PR2", Marzo(3), "M2", 10, "R");

  const rpt::RenderedReport out = Ejecutar([](TFiltroReporte &f) {
    f.FijarMarca("chDetallado", false);
    f.FijarEleccion("cbAgruparPor", 1);
  });
  EXPECT_EQ(enlace->Impresos, QStringList({"M2", "M1"}));
  EXPECT_TRUE(De(out, "FCN").isEmpty());
  EXPECT_EQ(De(out, "ResumenFCN"), QStringList({"5", "14.5"}));
  EXPECT_EQ(De(out, "ResumenFCM"), QStringList({"10", "24"}));
  EXPECT_EQ(De(out, "ResumenOPI"), QStringList({"", "2.5"}));
  EXPECT_EQ(De(out, "ResumenNEC"), QStringList({"", "13"}));
  EXPECT_EQ(De(out, "TotalCategoriaFCN"), QStringList({"5", "14.5"}));
  EXPECT_EQ(De(out, "TotalCategoriaFCM"), QStringList({"10", "24"}));
  EXPECT_EQ(De(out, "TotalCategoriaDEV"), QStringList({"", "2"}));
  EXPECT_EQ(De(out, "TotalFinalFCN"), QStringList{"19.5"});
  EXPECT_EQ(De(out, "TotalFinalFCM"), QStringList{"34"});
  EXPECT_EQ(De(out, "TotalFinalOPI"), QStringList{"2.5"});
}

// The types chosen narrow both the products and the lines.
TEST_F(MovimientosMes, SoloLosTiposElegidos) {
  MesDeM1();
  Producto("M2", "GEN", 0);
  Compra("FCM", "B-1", "PR2", Marzo(3), "M2", 10, "R");
  struct Caso {
    QList<int> tipos;
    QStringList impresos, lineas;
    const char *opi, *dev;
  } casos[] = {
      {{DEV, OPI}, {"M1"}, {"DEV", "OPI", "OPI"}, "2.5", "2"},
      {{NEC}, {"M1"}, {"NEC", "NEC"}, "", ""},
      {{FCM}, {"M1", "M2"}, {"FCM", "FCM"}, "", ""},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.lineas.join(",").toStdString());
    const rpt::RenderedReport out = Ejecutar([&c](TFiltroReporte &f) { f.FijarTipos("RxTipoTransaccion", c.tipos); });
    EXPECT_EQ(enlace->Impresos, c.impresos);
    EXPECT_EQ(De(out, "TipoDocumento"), c.lineas);
    EXPECT_EQ(De(out, "TotalFinalOPI"), QStringList{c.opi});
    EXPECT_EQ(De(out, "TotalFinalDEV"), QStringList{c.dev});
  }
}

// A product packed 0 to a box with only loose units sold is listed, but those units print
// nothing; beside a whole-unit sale they add nothing either.
TEST_F(MovimientosMes, SinEmpaqueLasUnidadesSueltasNoCuentan) {
  Producto("Z0", "GEN", 0);
  Venta("FCN", "0000000020", 1, Marzo(4), "C1", "Z0", 6, 12, "R");
  Venta("FCN", "0000000021", 1, Marzo(5), "C1", "Z0", 2, 0, "R");
  Venta("FCN", "0000000021", 2, Marzo(5), "C1", "Z0", 3, 12, "R");
  const rpt::RenderedReport out = Ejecutar();
  EXPECT_EQ(enlace->Impresos, QStringList{"Z0"});
  EXPECT_EQ(De(out, "FCN"), QStringList({"", "2"}));
  EXPECT_EQ(De(out, "TotalFCN"), QStringList{"2"});
}

// The parts of composite products sold: each part row counts under its sales line's type when
// that line is in the month with a status the type takes, after the product's own movements.
//   FCR: 3 (own) + 6 (part) = 9;  NET: 7 (own) + 2 (part) = 9;  the pending note's part (3),
//   the returned line's part (4), February's (7) and a part without its line (5) do not count.
TEST_F(MovimientosMes, LasPartesCuentanSegunSuLineaDeVenta) {
  MesDeM1();
  auto parte = [this](const char *tipo, const QString &doc, int orden, double cantidad) {
    Fila(carpeta, "TRIVPART", {{"Documento", doc}, {"Tipo documento", tipo}, {"Orden", orden}, {"Linea", 1},
                               {"Id Producto", "M1"}, {"Cantidad", cantidad}});
  };
  Venta("FCR", "0000000004", 2, Marzo(6), "C2", "K", 2, 0, "R");
  parte("FCR", "0000000004", 2, 6);
  Venta("NET", "0000000005", 2, Marzo(9), "C1", "K", 1, 0, "P");
  parte("NET", "0000000005", 2, 2);
  Venta("NET", "0000000006", 2, Marzo(9), "C1", "K", 1, 0, "T");
  parte("NET", "0000000006", 2, 3);
  Venta("DEV", "0000000002", 2, Marzo(8), "C1", "K", 1, 0, "D");
  parte("DEV", "0000000002", 2, 4);
  Venta("FCN", "0000000002", 2, QDate(2026, 2, 27), "C1", "K", 1, 0, "R");
  parte("FCN", "0000000002", 2, 7);
  parte("FCN", "0000000099", 1, 5);

  const rpt::RenderedReport out = Ejecutar();
  const QStringList tipos = De(out, "TipoDocumento");
  ASSERT_EQ(tipos.size(), 13);
  EXPECT_EQ(tipos.mid(11), QStringList({"FCR", "NET"}));
  EXPECT_EQ(De(out, "Documento").mid(11), QStringList({"0000000004", "0000000005"}));
  EXPECT_EQ(De(out, "Nombre").mid(11), QStringList({"C2", "C1"}));
  EXPECT_EQ(De(out, "FCR").mid(11), QStringList({"6", ""}));
  EXPECT_EQ(De(out, "NET").mid(11), QStringList({"", "2"}));
  EXPECT_EQ(De(out, "TotalFCR"), QStringList{"9"});
  EXPECT_EQ(De(out, "TotalNET"), QStringList{"9"});
  EXPECT_EQ(De(out, "TotalFCN"), QStringList{"14.5"});
  EXPECT_EQ(De(out, "TotalDEV"), QStringList{"2"});
  EXPECT_EQ(De(out, "TotalFinalFCR"), QStringList{"9"});
}

using TInterfazCompraPrueba = tarsel_test::TInterfazComprasPrueba;

// A month of product P1 made by the documents themselves: stock 100, a purchase invoice of 20,
// a cash sale of 5, a return of 2 of that sale and an inventory operation taking 1 out. The stock
// ends at 100 + 20 - 5 + 2 - 1 = 116 and the report shows each document once under its type.
TEST_F(MovimientosMes, CompraVentaDevolucionYOperacionHechasPorLosDocumentos) {
  Fila(carpeta, "TBPROVEE", {{"Id", "PR1"}, {"Nombre", "Proveedor Uno"}, {"Denominación fiscal", "NA"}});
  Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"Denominación fiscal", "CN"},
                             {"Tipo de precio", "1"}});
  Fila(carpeta, "TBINVENT", {{"Id", "P1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto P1"}, {"Precio máximo", 100}, {"Costo actual", 40},
                             {"Costo promedio", 40}, {"Impuesto", 16}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  {
    TInterfazCompraPrueba ic;
    TFacturaCompra c;
    c.Interfaz = &ic;
    ASSERT_TRUE(c.AbrirTablas(carpeta));
    c.NuevoDocumento();
    c.AsignarProveedor("PR1");
    c.AsignarNumeroProveedor("F-55");
    TInventarioItemCompra &l = c.AgregarLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(20);
    l.AsignarPrecio(40);
    tarsel_test::PagarEnEfectivo(c);
    ASSERT_TRUE(c.Registrar());
  }
  tarsel_test::TInterfazVentasPrueba iv;
  QString factura;
  {
    TFacturaVenta f;
    f.Interfaz = &iv;
    f.Gaveta = [] {};
    ASSERT_TRUE(f.AbrirTablas(carpeta));
    f.NuevoDocumento();
    f.AsignarCliente("CN1");
    f.AsignarVendedor("V1");
    TInventarioItemVenta &l = f.AgregarLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(5);
    ASSERT_EQ(tarsel_test::Registrar(f), 0);
    factura = f.Numero;
  }
  {
    TDevolucionVenta d;
    d.Interfaz = &iv;
    ASSERT_TRUE(d.AbrirTablas(carpeta));
    d.ElegirOrigen = [factura](TDevolucionVenta &, QString &n, TTransacciones &t) {
      n = factura;
      t = FCN;
      return true;
    };
    d.NuevoDocumento();
    ASSERT_EQ(d.Lineas.size(), 1);
    d.Lineas[0].AsignarCantidad(2);
    ASSERT_EQ(tarsel_test::Registrar(d), 0);
  }
  {
    TOperacionesInventario op;
    op.Interfaz = &iv;
    ASSERT_TRUE(op.AbrirTablas(carpeta));
    op.Descripcion = QStringLiteral("Rotura");
    TItemsOpInv &l = op.NuevaLinea();
    l.AsignarCodigo("P1");
    l.AsignarCantidad(-1);
    ASSERT_TRUE(op.Registrar());
  }
  EXPECT_DOUBLE_EQ(datos.Fila("TBINVENT", "P1").value("Cantidad").toDouble(), 116);

  const rpt::RenderedReport out = Ejecutar();
  EXPECT_EQ(enlace->Impresos, QStringList{"P1"});
  EXPECT_EQ(De(out, "TipoDocumento"), QStringList({"FCN", "DEV", "FCM", "OPI"}));
  EXPECT_EQ(De(out, "Documento"), QStringList({factura, "0000000001", "F-55", "0000000001"}));
  EXPECT_EQ(De(out, "Nombre"), QStringList({"CN1", "CN1", "PR1", ""}));
  EXPECT_EQ(De(out, "TotalFCN"), QStringList{"5"});
  EXPECT_EQ(De(out, "TotalDEV"), QStringList{"2"});
  EXPECT_EQ(De(out, "TotalFCM"), QStringList{"20"});
  EXPECT_EQ(De(out, "TotalOPI"), QStringList{"-1"});
}

// A month of Q1 as a shop lives it, every figure worked out by hand. Q1 starts with 10 in
// warehouse 1 at a cost of 4.00 (average 4.00).
//   bought 10 at 5.00 (F-1): average (10 x 4 + 10 x 5) / 20 = 4.50, current cost 5.00;
//   bought 5 at 6.10 (F-2): average (20 x 4.50 + 5 x 6.10) / 25 = 120.50 / 25 = 4.82, current 6.10;
//   sold 4, 1 of them returned: stock 25 - 4 + 1 = 22, all in warehouse 1.
// The count then finds 3 more in warehouse 2 (+3), 2 broken in warehouse 1 (-2), and moves 5
// from warehouse 1 to warehouse 3 (-5 in 1, +5 in 3); each line at the current cost 6.10:
//   18.30, -12.20, -30.50, 30.50; the operation sums 6.10; every line saw a stock of 22.
//   stock 22 + 3 - 2 - 5 + 5 = 23: warehouse 1 22 - 2 - 5 = 15, warehouse 2 3, warehouse 3 5;
//   charges +2 for 18.30 + 30.50 = 48.80, discharges +2 for -12.20 - 30.50 = -42.70.
// The listing values the stock at the current cost: 23 x 6.10 = 140.30; the physical inventory
// shows 15, 3, 5 and 23; the movements give 10 and 5 bought, 4 sold, 1 returned and the four
// operation lines, whose sum is +1.
TEST_F(MovimientosMes, UnMesDeCompraVentaConteoYTrasladoEntreDepositos) {
  Fila(carpeta, "TBPROVEE", {{"Id", "PR1"}, {"Nombre", "Proveedor Uno"}, {"Denominación fiscal", "NA"}});
  Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"Denominación fiscal", "CN"},
                             {"Tipo de precio", "1"}});
  Fila(carpeta, "TBINVENT", {{"Id", "Q1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto Q1"}, {"Precio máximo", 10}, {"Costo actual", 4},
                             {"Costo promedio", 4}, {"Impuesto", 16}, {"Cantidad", 10}, {"Existencia Deposito 1", 10}});
  const auto fila = [this] { return datos.Fila("TBINVENT", "Q1"); };
  const auto comprar = [this](const char *numero, double cantidad, double costo) {
    TInterfazCompraPrueba ic;
    TFacturaCompra c;
    c.Interfaz = &ic;
    ASSERT_TRUE(c.AbrirTablas(carpeta));
    c.NuevoDocumento();
    c.AsignarProveedor("PR1");
    c.AsignarNumeroProveedor(numero);
    TInventarioItemCompra &l = c.AgregarLinea();
    l.AsignarCodigo("Q1");
    l.AsignarCantidad(cantidad);
    l.AsignarPrecio(costo);
    tarsel_test::PagarEnEfectivo(c);
    ASSERT_TRUE(c.Registrar());
  };
  comprar("F-1", 10, 5);
  EXPECT_NEAR(fila().value(NombreCampoAlmacenado("Costo promedio")).toDouble(), 4.5, 1e-9);
  comprar("F-2", 5, 6.1);
  EXPECT_NEAR(fila().value(NombreCampoAlmacenado("Costo promedio")).toDouble(), 4.82, 1e-9);
  EXPECT_NEAR(fila().value(NombreCampoAlmacenado("Costo actual")).toDouble(), 6.1, 1e-9);
  tarsel_test::TInterfazVentasPrueba iv;
  QString factura;
  {
    TFacturaVenta f;
    f.Interfaz = &iv;
    f.Gaveta = [] {};
    ASSERT_TRUE(f.AbrirTablas(carpeta));
    f.NuevoDocumento();
    f.AsignarCliente("CN1");
    f.AsignarVendedor("V1");
    TInventarioItemVenta &l = f.AgregarLinea();
    l.AsignarCodigo("Q1");
    l.AsignarCantidad(4);
    ASSERT_EQ(tarsel_test::Registrar(f), 0);
    factura = f.Numero;
  }
  {
    TDevolucionVenta d;
    d.Interfaz = &iv;
    ASSERT_TRUE(d.AbrirTablas(carpeta));
    d.ElegirOrigen = [factura](TDevolucionVenta &, QString &n, TTransacciones &t) {
      n = factura;
      t = FCN;
      return true;
    };
    d.NuevoDocumento();
    ASSERT_EQ(d.Lineas.size(), 1);
    d.Lineas[0].AsignarCantidad(1);
    ASSERT_EQ(tarsel_test::Registrar(d), 0);
  }
  ASSERT_NEAR(fila().value("Cantidad").toDouble(), 22, 1e-9);
  ASSERT_NEAR(fila().value(NombreCampoAlmacenado("Existencia Deposito 1")).toDouble(), 22, 1e-9);
  const QVariantMap antes = fila();
  {
    TOperacionesInventario op;
    op.Interfaz = &iv;
    ASSERT_TRUE(op.AbrirTablas(carpeta));
    op.Descripcion = QStringLiteral("Conteo y traslado");
    const std::pair<double, int> lineas[] = {{3, 2}, {-2, 1}, {-5, 1}, {5, 3}};
    for (const auto &[cantidad, deposito] : lineas) {
      TItemsOpInv &l = op.NuevaLinea();
      l.AsignarCodigo("Q1");
      l.AsignarDeposito(deposito);
      l.AsignarCantidad(cantidad);
    }
    EXPECT_NEAR(op.Monto(), 6.1, 1e-9);
    ASSERT_TRUE(op.Registrar());
  }
  const QVariantMap despues = fila();
  const QList<std::pair<const char *, double>> ficha = {
      {"Cantidad", 23}, {"Existencia Deposito 1", 15}, {"Existencia Deposito 2", 3}, {"Existencia Deposito 3", 5}};
  for (const auto &[campo, valor] : ficha) EXPECT_NEAR(despues.value(NombreCampoAlmacenado(campo)).toDouble(), valor, 1e-9) << campo;
  const QList<std::pair<const char *, double>> cambios = {
      {"Número de cargos", 2}, {"Monto cargos", 48.8}, {"Número de descargos", 2}, {"Monto descargos", -42.7}};
  for (const auto &[campo, valor] : cambios)
    EXPECT_NEAR(despues.value(NombreCampoAlmacenado(campo)).toDouble() - antes.value(NombreCampoAlmacenado(campo)).toDouble(),
                valor, 1e-9)
        << campo;
  EXPECT_NEAR(tarsel_test::Numero(carpeta, "SELECT \"Monto total\" FROM TROPINV"), 6.1, 1e-9);
  EXPECT_NEAR(tarsel_test::Numero(carpeta, "SELECT SUM(\"Monto Total\") FROM TRIOPINV"), 6.1, 1e-9);
  EXPECT_NEAR(tarsel_test::Numero(carpeta, "SELECT MIN(\"Cantidad actual\") + MAX(\"Cantidad actual\") FROM TRIOPINV"),
              44, 1e-9);
  EXPECT_NEAR(tarsel_test::Numero(carpeta, "SELECT \"Monto Total\" FROM TRIOPINV WHERE \"Orden\" = 1"), 18.3, 1e-9);

  {
    TImpresionDocumento impresion(100);
    impresion.Preliminar = true;
    rpt::RenderedReport hoja;
    impresion.MostrarPreliminar = [&](rpt::Report &r, const std::function<void()> &) { hoja = rpt::Render(r); };
    ASSERT_TRUE(impresion.Imprimir(4535, kImprimirDocumento, {QStringLiteral("0000000001")}));
    ASSERT_EQ(hoja.pages.size(), 1);
    // Each line at the current cost, its sub-total signed, and the operation's total.
    EXPECT_EQ(De(hoja, "Cantidad"), QStringList({"3.00", "-2.00", "-5.00", "5.00"}));
    EXPECT_EQ(De(hoja, "Deposito"), QStringList({"2", "1", "1", "3"}));
    EXPECT_EQ(De(hoja, "Costo"), QStringList({"6.10", "6.10", "6.10", "6.10"}));
    EXPECT_EQ(De(hoja, "SubTotal"), QStringList({"18.30", "-12.20", "-30.50", "30.50"}));
    EXPECT_EQ(De(hoja, "MontoTotal"), QStringList{"6.10"});
  }
  // Counts of February and April around it are not the month's.
  Operacion("0000000000", 1, QDate(2026, 2, 28), "Q1", 7);
  Operacion("0000000002", 1, QDate(2026, 4, 1), "Q1", -9);
  const auto soloQ1 = [](TFiltroReporte &f) { f.FijarRango("ID", "Q1", "Q1"); };
  rpt::RenderedReport out = Ejecutar(soloQ1, 1);
  EXPECT_EQ(De(out, "SubTotalInventario"), QStringList{"140.30"});
  out = Ejecutar(soloQ1, 2);
  EXPECT_EQ(enlace->Impresos, QStringList{"Q1"});
  EXPECT_EQ(De(out, "Campo3"), QStringList{"15"});
  EXPECT_EQ(De(out, "Campo4"), QStringList{"3"});
  EXPECT_EQ(De(out, "Campo5"), QStringList{"5"});
  EXPECT_EQ(De(out, "Campo8"), QStringList{"23"});
  out = Ejecutar(soloQ1, 4);
  EXPECT_EQ(De(out, "TipoDocumento"), QStringList({"FCN", "DEV", "FCM", "FCM", "OPI", "OPI", "OPI", "OPI"}));
  EXPECT_EQ(De(out, "FCM"), QStringList({"", "", "10", "5", "", "", "", ""}));
  EXPECT_EQ(De(out, "OPI"), QStringList({"", "", "", "", "3", "-2", "-5", "5"}));
  EXPECT_EQ(De(out, "TotalFCN"), QStringList{"4"});
  EXPECT_EQ(De(out, "TotalDEV"), QStringList{"1"});
  EXPECT_EQ(De(out, "TotalFCM"), QStringList{"15"});
  EXPECT_EQ(De(out, "TotalOPI"), QStringList{"1"});
}

}  // namespace
