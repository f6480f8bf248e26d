// The product reports and the inventory labels over a data folder as a new installation has it,
// with sales saved by the sales document itself: which products each report lists, the figures
// of the profit and movements reports for the open month, the labels' copies and their barcode,
// and every layout printed to PDF through its window.
#include <QHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QPainter>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "platform/report/layoutfile.h"
#include "platform/report/paint.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "printing/ventanas/formulario_reporte.h"
#include "reports/etiquetas_inv.h"
#include "reports/productos_mult.h"
#include "reports/ventanas/etiquetas_inv_form.h"
#include "reports/ventanas/modulo_reportes.h"
#include "purchases/operaciones_inventario.h"
#include "sales/devolucion_venta.h"
#include "sales/ventas.h"
#include "support/carpeta_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"
#include "support/textos_largos_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Fila;
using tarsel_test::MaestrosVentas;
using tarsel_test::TInterfazVentasPrueba;
using tarsel_test::TImpresoraPdfPrueba;

using TVentaContado = tarsel_test::TFacturaContadoPrueba;

class Productos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    contexto->RutaDatos = carpeta;
    contexto->RutaReportes = reportes.path();
    contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    contexto->FuenteNombreUsuario = [] { return QStringLiteral("Ana"); };
    InstalarLayoutsPredeterminados(contexto->RutaReportes, carpeta);
    FijarSistemaImpresoras(&impresoras);
    RegistrarReportes();
    MaestrosVentas(carpeta);
    Fila(carpeta, "TBCLIENT", {{"Id", "C1"}, {"Nombre", "Abastos La Fe"}, {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
  }
  void TearDown() override {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
    FijarSistemaImpresoras(nullptr);
  }
  void Producto(const QString &id, QVariantMap campos) {
    campos.insert("Id", id);
    if (!campos.contains("Tipo")) campos.insert("Tipo", "P");
    campos.insert("Categoría", "GEN");
    campos.insert("Moneda", "BS");
    if (!campos.contains("Descripción")) campos.insert("Descripción", QStringLiteral("Producto ") + id);
    if (!campos.contains("Cantidad")) campos.insert("Cantidad", 100);
    campos.insert("Existencia Deposito 1", campos.value("Cantidad"));
    Fila(carpeta, "TBINVENT", campos);
  }
  // A cash invoice of customer C1 with the given lines (code, quantity, retail units or not),
  // saved by the sales document.
  void Vender(const QList<std::tuple<QString, double, bool>> &lineas) {
    TVentaContado v;
    v.Interfaz = &interfaz;
    ASSERT_TRUE(v.AbrirTablas(carpeta));
    v.NuevoDocumento();
    v.AsignarCliente("C1");
    v.AsignarVendedor("V1");
    for (const auto &[codigo, cantidad, detal] : lineas) {
      TInventarioItemVenta &l = v.AgregarLinea();
      l.AsignarCodigo(codigo);
      if (l.VentaAlDetal != detal) l.CambiarUnidadDeVenta();
      l.OpcionesItem &= ~static_cast<std::uint32_t>(oiVerificarExistencia);
      l.AsignarCantidad(cantidad);
      if (descuentos.contains(codigo)) l.AsignarDescuento(descuentos.value(codigo));
    }
    // Paid in cash, as the till's clerk takes it: a return of it gives that cash back.
    v.FormaPago.Efectivo = v.TotalOperacion();
    ASSERT_TRUE(v.Registrar());
  }
  // A manual discount (an amount) on the lines of a product sold by Vender: the only way a sale
  // goes below its cost, since no price may.
  QHash<QString, double> descuentos;
  rpt::RenderedReport Ejecutar(int tipo, const std::function<void(TFiltroReporte &)> &ajustar = {}) {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte = std::make_unique<rpt::Report>();
    EXPECT_TRUE(rpt::LayoutFile::load(QDir(reportes.path()).filePath(CodigoReporte(TProductosMult::IdCatalogo(tipo)) + ".QR2"), *reporte));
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

  tarsel_test::DatosMaestros datos;
  QString carpeta;
  QTemporaryDir reportes;
  TContextoInstalado contexto;
  tarsel_test::ScopedEnv fecha{"TARSEL_FECHA", "2026-03-15T10:00:00"};
  TImpresoraPdfPrueba impresoras;
  TInterfazVentasPrueba interfaz;
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TProductosMult> enlace;
};

TEST_F(Productos, ElListadoDejaFueraServiciosExistenciaCeroYCompuestos) {
  Producto("P1", {{"Precio máximo", 100}, {"Impuesto", 12}, {"Costo actual", 40}, {"Cantidad", 5}});
  Producto("S1", {{"Tipo", "S"}, {"Precio máximo", 30}, {"Cantidad", 2}});
  Producto("Z1", {{"Precio máximo", 10}, {"Cantidad", 0}});
  Producto("K1", {{"Compuesto", "T"}, {"Precio máximo", 70}, {"Cantidad", 4}});
  struct Caso {
    const char *que;
    bool servicios, cero;
    QStringList impresos;
  } casos[] = {
      {"services and zero stock unticked", false, false, {"P1"}},
      {"services ticked", true, false, {"P1", "S1"}},
      {"both ticked: never the composite", true, true, {"P1", "S1", "Z1"}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.que);
    const rpt::RenderedReport out = Ejecutar(1, [&c](TFiltroReporte &f) {
      f.FijarMarca("chMostrarServicios", c.servicios);
      f.FijarMarca("chIncluirExistenciaCero", c.cero);
    });
    EXPECT_EQ(enlace->Impresos, c.impresos);
    EXPECT_EQ(De(out, "Campo0"), c.impresos);
  }
  // The price with its tax, and without it when the box is unticked; the stock value is the
  // stock at the current cost (5 x 40).
  const auto soloP1 = [](TFiltroReporte &f) { f.FijarRango("ID", "P1", "P1"); };
  rpt::RenderedReport out = Ejecutar(1, soloP1);
  EXPECT_EQ(De(out, "Campo3"), QStringList{"112.00"});
  EXPECT_EQ(De(out, "SubTotalInventario"), QStringList{"200.00"});
  out = Ejecutar(1, [&](TFiltroReporte &f) {
    soloP1(f);
    f.FijarMarca("chMostrarPreciosConImpuesto", false);
  });
  EXPECT_EQ(De(out, "Campo3"), QStringList{"100.00"});
  out = Ejecutar(1, [&](TFiltroReporte &f) {
    soloP1(f);
    f.FijarMarca("chMostrarPrecio", false);
  });
  EXPECT_EQ(De(out, "Campo3"), QStringList{""});
}

TEST_F(Productos, LasCondicionesDelListadoDicenLosFiltros) {
  Producto("P1", {{"Referencia", "R-1"}, {"Marca", "Acme"}, {"Cantidad", 5}});
  Producto("P2", {{"Referencia", ""}, {"Marca", "Otra"}, {"Cantidad", 5}, {"Existencia Deposito 3", 0}});
  Ejecutar(1, [](TFiltroReporte &f) {
    f.FijarRango("ID", "P1", "P9");
    f.FijarCondicion("Referencia", 'I', "");
    f.FijarCondicion("Deposito", 'I', "1");
  });
  EXPECT_EQ(enlace->Impresos, QStringList{"P2"});
  // The data folder's own local currency names the amounts.
  EXPECT_EQ(enlace->Condiciones.join(" | ").toStdString(),
            "Producto(s):  Desde P1 Hasta P9 | Depósito: Igual a [1- Deposito 1] | Sin referencia definida | "
            "Los montos está expresados en BOLIVAR");
}

TEST_F(Productos, ElListadoAgrupaPorCategoriaOPorProveedor) {
  Fila(carpeta, "TBCATEGO", {{"Id", "HER"}, {"Nombre", "Herramientas"}, {"Tipo comisión", "0"}});
  Producto("A1", {{"Costo actual", 10}, {"Cantidad", 2}, {"Proveedor principal", "PB"}, {"Proveedor secundario", "PA"}});
  Producto("A2", {{"Costo actual", 5}, {"Cantidad", 4}, {"Proveedor principal", "PA"}, {"Proveedor secundario", "PB"}});
  Producto("A3", {{"Costo actual", 1}, {"Cantidad", 3}, {"Proveedor principal", "PA"}, {"Proveedor secundario", "PA"}});
  {
    plat::Table t;
    ASSERT_TRUE(AbrirTabla(t, carpeta, "TBINVENT", ""));
    ASSERT_TRUE(t.findKey({"A2"}));
    t.edit();
    t.field("Categoría").setString("HER");
    t.post();
  }
  struct Caso {
    const char *que;
    int grupo;
    QStringList impresos, subtotales;
    const char *etiqueta;
  } casos[] = {
      {"by category", 1, {"A1", "A3", "A2"}, {"23.00", "20.00"}, "SubTotalInventarioPorCategoria"},
      {"by principal provider", 2, {"A2", "A3", "A1"}, {"23.00", "20.00"}, "SubTotalInventarioPorProveedor"},
      {"by secondary provider", 3, {"A1", "A3", "A2"}, {"23.00", "20.00"}, "SubTotalInventarioPorProveedor"},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.que);
    const rpt::RenderedReport out = Ejecutar(1, [&c](TFiltroReporte &f) {
      f.FijarEleccion("cbAgruparPor", c.grupo);
      f.FijarRango("ID", "A1", "A9");
    });
    EXPECT_EQ(enlace->Impresos, c.impresos);
    EXPECT_EQ(De(out, c.etiqueta), c.subtotales);
    EXPECT_EQ(De(out, "SubTotalInventario"), QStringList{"43.00"});
  }
  EXPECT_EQ(reporte->findBand("GrupoProveedor")->expression, "TBINVENT_Tabla.Proveedor secundario");
}

TEST_F(Productos, ElInventarioFisicoMuestraLosDepositosElegidos) {
  Producto("W1", {{"Cantidad", 7}});
  {
    plat::Table t;
    ASSERT_TRUE(AbrirTabla(t, carpeta, "TBINVENT", ""));
    ASSERT_TRUE(t.findKey({"W1"}));
    t.edit();
    t.field("Existencia Deposito 1").setFloat(4);
    t.field("Existencia Deposito 3").setFloat(3);
    t.post();
  }
  Producto("W2", {{"Cantidad", 2}});  // all of it in the first warehouse
  rpt::RenderedReport out = Ejecutar(2, [](TFiltroReporte &f) {
    f.FijarMarca("chDeposito1", false);
    f.FijarMarca("chExistenciaTotal", false);
  });
  EXPECT_EQ(De(out, "Campo3"), QStringList({"", ""}));   // warehouse 1 unticked
  EXPECT_EQ(De(out, "Campo5"), QStringList({"3", ""}));  // warehouse 3
  EXPECT_EQ(De(out, "Campo8"), QStringList({"", ""}));   // total stock unticked
  // Warehouse 3 "=" keeps what has stock there, "<>" what has none.
  Ejecutar(2, [](TFiltroReporte &f) { f.FijarCondicion("Deposito", 'I', "3"); });
  EXPECT_EQ(enlace->Impresos, QStringList{"W1"});
  Ejecutar(2, [](TFiltroReporte &f) { f.FijarCondicion("Deposito", 'D', "3"); });
  EXPECT_EQ(enlace->Impresos, QStringList{"W2"});
}

TEST_F(Productos, LosMontosEnMonedaLocalUsanElFactorDeLaMonedaDelProducto) {
  Fila(carpeta, "TBMONEDA", {{"Id", "US"}, {"Nombre", "Dólar"}, {"Factor cambio", 2.5}, {"Moneda principal", false}});
  Producto("M1", {{"Costo actual", 10}, {"Precio máximo", 20}, {"Impuesto", 0}, {"Cantidad", 3}});
  Producto("M2", {{"Costo actual", 10}, {"Precio máximo", 20}, {"Impuesto", 0}, {"Cantidad", 3}});
  Producto("M3", {{"Costo actual", 10}, {"Precio máximo", 20}, {"Impuesto", 0}, {"Cantidad", 3}});
  {
    plat::Table t;
    ASSERT_TRUE(AbrirTabla(t, carpeta, "TBINVENT", ""));
    for (const auto &[id, moneda] : {std::pair{"M2", "US"}, std::pair{"M3", "XX"}}) {
      ASSERT_TRUE(t.findKey({id}));
      t.edit();
      t.field("Moneda").setString(moneda);
      t.post();
    }
  }
  // M3's currency is not in the table: its factor is 1.
  rpt::RenderedReport out = Ejecutar(1);
  EXPECT_EQ(De(out, "Campo2"), QStringList({"10.00", "25.00", "10.00"}));
  EXPECT_EQ(De(out, "Campo3"), QStringList({"20.00", "50.00", "20.00"}));
  EXPECT_EQ(De(out, "SubTotalInventario"), QStringList{"135.00"});
  // In the products' own currency the prices stand as they are; the stock value is local all the same.
  out = Ejecutar(1, [](TFiltroReporte &f) { f.FijarMarca("chMostrarMontosEnMonedaLocal", false); });
  EXPECT_EQ(De(out, "Campo3"), QStringList({"20.00", "20.00", "20.00"}));
  EXPECT_EQ(De(out, "SubTotalInventario"), QStringList{"135.00"});
}

TEST_F(Productos, LaRequisicionComparaConElValorElegido) {
  Producto("R1", {{"Cantidad", 5}, {"Cantidad mínima", 10}, {"Cantidad máxima", 20}, {"Costo actual", 2}});
  Producto("R2", {{"Cantidad", 12}, {"Cantidad mínima", 10}, {"Cantidad máxima", 30}, {"Costo actual", 2}});
  Producto("R3", {{"Cantidad", 3}, {"Costo actual", 2}});
  // An open purchase order of R1 with one unit of it already returned, and a closed one.
  for (const auto &[doc, status] : {std::pair{"0000000007", "P"}, std::pair{"0000000008", "F"}}) {
    Fila(carpeta, "TRTCMPS", {{"Documento", doc}, {"Tipo documento", "ODC"}, {"Proveedor", "PR1"}, {"Status", status}});
    Fila(carpeta, "TRTICMPS", {{"Documento", doc}, {"Tipo documento", "ODC"}, {"Proveedor", "PR1"}, {"Orden", 1},
                               {"Id Producto", "R1"}, {"Cantidad", 4}, {"Cantidad devuelta", 1}, {"Status", status}});
  }
  struct Caso {
    int modo;
    double fijo;
    QStringList impresos, faltantes, costos, pedidos;
    const char *condicion;
  } casos[] = {
      {0, 0, {"R1"}, {"5"}, {"10.00"}, {"3"}, "Comparado con la 'Cantida Mínima'"},
      {1, 0, {"R1", "R2"}, {"15", "18"}, {"30.00", "36.00"}, {"3", "0"}, "Comparado con la 'Cantida Máxima'"},
      {2, 0, {"R1", "R2"}, {"10", "8"}, {"20.00", "16.00"}, {"3", "0"}, "Comparado con el promedio entre 'Cantida Mínima y Máxima'"},
      {3, 10.5, {"R1", "R3"}, {"5.5", "7.5"}, {"11.00", "15.00"}, {"3", "0"}, "Comparado con el valor fijo : 10.5"},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.modo);
    const rpt::RenderedReport out = Ejecutar(5, [&c](TFiltroReporte &f) {
      f.FijarEleccion("rgValorComparativo", c.modo);
      f.FijarNumeroReal("EValorComparado", c.fijo);
    });
    EXPECT_EQ(enlace->Impresos, c.impresos);
    EXPECT_EQ(De(out, "CantidadFaltante"), c.faltantes);
    EXPECT_EQ(De(out, "CostoRequisicion"), c.costos);
    EXPECT_EQ(De(out, "CantidadPedida"), c.pedidos);
    EXPECT_EQ(enlace->Condiciones.last(), c.condicion);
  }
}

TEST_F(Productos, LaUtilidadDelMesPorProducto) {
  Producto("U1", {{"Precio máximo", 150}, {"Impuesto", 0}, {"Costo actual", 100}, {"Costo promedio", 100}});
  Producto("U2", {{"Precio máximo", 100}, {"Impuesto", 0}, {"Costo actual", 100}, {"Costo promedio", 100}});
  Producto("U3", {{"Precio máximo", 9}, {"Impuesto", 0}, {"Costo actual", 5}});  // not sold: left out
  descuentos.insert("U2", 20);  // sold at 80, below its cost
  Vender({{"U1", 1, false}, {"U2", 1, false}});
  const rpt::RenderedReport out = Ejecutar(3);
  EXPECT_EQ(enlace->Impresos, QStringList({"U1", "U2"}));
  EXPECT_EQ(De(out, "MontoVentas"), QStringList({"150.00", "80.00"}));
  EXPECT_EQ(De(out, "CostoVentas"), QStringList({"100.00", "100.00"}));
  EXPECT_EQ(De(out, "Beneficio"), QStringList({"50.00", "-20.00"}));
  EXPECT_EQ(De(out, "PorcentajeBeneficio"), QStringList({"50.00", "-20.00"}));
  EXPECT_EQ(De(out, "TotalFinalBeneficio"), QStringList{"30.00"});
  EXPECT_EQ(De(out, "ProductoMayorUtilidad"), QStringList{"Producto U1"});
  EXPECT_EQ(De(out, "ProductoMenorUtilidad"), QStringList{"Producto U2"});
}

// The profit of the month by category, from sales lines as the documents leave them. In GEN:
//   X1 (average cost 100): 3 sold for 450 at a cost of 300, 2 returned for 300 at 200: 1 unit
//      with cost, sales 150, cost 100, profit 50, 50 %;
//   X2 (no cost at all): 2 sold for 80 with no cost: profit is the sales, 80, and 100 %.
//   GEN: sales 230, cost 100, profit 130, 130 %.
// In HER, products with a current cost of 5 sold once with no cost on the line:
//   Y1 for 0.40: a profit of 0.40 with no cost of sales rounds to 0: 0 and 0 %;
//   Y2 for 2.50: rounds to 2 (halves to the even number), so it stays 2.50, 100 %;
//   Y3 for 0.50: rounds to 0 (halves to the even number): 0 and 0 %.
//   HER: sales 0.40 + 2.50 + 0.50 = 3.40, no cost, profit 2.50 and so 100 %.
// Report: 3 units sold without cost in HER + 2 in GEN = 5, 1 with cost; sales 233.40, cost 100,
// profit 132.50, 132.50 %. Highest: X2 at 100 % (Y2's equal 100 % does not replace it); lowest:
// the last product at 0 % or less, which is Y4, last of all and never sold (0 %), though it is
// not listed. A February sale and a line still pending are left out.
TEST_F(Productos, LaUtilidadPorCategoriaRedondeaLoQueNoTieneCosto) {
  Fila(carpeta, "TBCATEGO", {{"Id", "HER"}, {"Nombre", "Herramientas"}, {"Tipo comisión", "0"}});
  Producto("X1", {{"Costo actual", 110}, {"Costo promedio", 100}});
  Producto("X2", {{"Costo actual", 0}, {"Costo promedio", 0}});
  for (const char *id : {"Y1", "Y2", "Y3", "Y4"}) Producto(id, {{"Costo actual", 5}});
  ASSERT_TRUE(datos.Sql("UPDATE TBINVENT SET \"Categoría\" = 'HER' WHERE Id LIKE 'Y%'"));
  int orden = 0;
  const auto linea = [&](const char *tipo, const char *producto, double cantidad, double neto, double costo,
                         const QDate &fecha = QDate(2026, 3, 10), const char *status = "R") {
    Fila(carpeta, "TRIVTAS", {{"Documento", QStringLiteral("%1").arg(++orden, 10, 10, QLatin1Char('0'))},
                              {"Tipo documento", tipo}, {"Orden", 1}, {"Cliente", "C1"}, {"Fecha", fecha},
                              {"Id Producto", producto}, {"Cantidad", cantidad}, {"Total Sin Imp.", neto},
                              {"Ajuste precio", 1}, {"Costo", costo}, {"Status", status}});
  };
  linea("FCN", "X1", 3, 450, 300);
  linea("DEV", "X1", 2, 300, 200);
  linea("FCN", "X1", 9, 900, 600, QDate(2026, 2, 27));
  linea("FCR", "X1", 9, 900, 600, QDate(2026, 3, 11), "P");
  linea("FCR", "X2", 2, 80, 0);
  linea("FCN", "Y1", 1, 0.4, 0);
  linea("FCN", "Y2", 1, 2.5, 0);
  linea("FCN", "Y3", 1, 0.5, 0);
  const rpt::RenderedReport out = Ejecutar(3, [](TFiltroReporte &f) {
    f.FijarEleccion("cbAgruparPor", 1);
    f.FijarRango("ID", "X1", "Y9");
  });
  EXPECT_EQ(enlace->Impresos, QStringList({"X1", "X2", "Y1", "Y2", "Y3"}));
  const auto cifras = [&out](const QString &etiqueta) {
    QStringList v = De(out, etiqueta);
    for (QString &t : v) t = t.remove(',').remove('%').trimmed();
    return v;
  };
  struct Caso {
    const char *etiqueta;
    QStringList valores;
  } casos[] = {
      {"UnidadesVendidasConCosto", {"1", "0", "0", "0", "0"}},
      {"UnidadesVendidasSinCosto", {"0", "2", "1", "1", "1"}},
      {"MontoVentas", {"150.00", "80.00", "0.40", "2.50", "0.50"}},
      {"CostoVentas", {"100.00", "0.00", "0.00", "0.00", "0.00"}},
      {"Beneficio", {"50.00", "80.00", "0.00", "2.50", "0.00"}},
      {"PorcentajeBeneficio", {"50.00", "100.00", "0.00", "100.00", "0.00"}},
      {"TotalCategoriaUnidadesVendidasConCosto", {"1", "0"}},
      {"TotalCategoriaUnidadesVendidasSinCosto", {"2", "3"}},
      {"TotalCategoriaMontoVentas", {"230.00", "3.40"}},
      {"TotalCategoriaCostoVentas", {"100.00", "0.00"}},
      {"TotalCategoriaBeneficio", {"130.00", "2.50"}},
      {"TotalCategoriaPorcentajeBeneficio", {"130.00", "100.00"}},
      {"TotalFinalUnidadesVendidasSinCosto", {"5"}},
      {"TotalFinalMontoVentas", {"233.40"}},
      {"TotalFinalCostoVentas", {"100.00"}},
      {"TotalFinalBeneficio", {"132.50"}},
      {"TotalFinalPorcentajeBeneficio", {"132.50"}},
      {"ProductoMayorUtilidad", {"Producto X2"}},
      {"PorcentajeProductoMayorUtilidad", {"100.00"}},
      {"ProductoMenorUtilidad", {"Producto Y4"}},
      {"PorcentajeProductoMenorUtilidad", {"0.00"}},
  };
  for (const Caso &c : casos) EXPECT_EQ(cifras(c.etiqueta), c.valores) << c.etiqueta;
}

// The products never sold and what their stock is worth at the current cost, in local currency.
//   N1 (GEN): 4 at 2.50 = 10.00;  N3 (HER, in dollars at 4): 3 x 1.25 x 4 = 15.00;
//   N2 was sold once: out; N4 has no stock: out unless asked for (worth 0);
//   N5 is a service with 2 at 7.00 = 14.00: out unless asked for.
// By category: GEN 10.00, HER 15.00, the report 25.00; with services 39.00.
TEST_F(Productos, LosProductosSinVentasValenSuExistenciaAlCostoActualEnMonedaLocal) {
  Fila(carpeta, "TBCATEGO", {{"Id", "HER"}, {"Nombre", "Herramientas"}, {"Tipo comisión", "0"}});
  Fila(carpeta, "TBMONEDA", {{"Id", "US"}, {"Nombre", "Dólar"}, {"Factor cambio", 4.0}, {"Moneda principal", false}});
  Producto("N1", {{"Costo actual", 2.5}, {"Cantidad", 4}});
  Producto("N2", {{"Costo actual", 2.5}, {"Cantidad", 4}, {"Número vendido", 1}});
  Producto("N3", {{"Costo actual", 1.25}, {"Cantidad", 3}});
  Producto("N4", {{"Costo actual", 9}, {"Cantidad", 0}});
  Producto("N5", {{"Tipo", "S"}, {"Costo actual", 7}, {"Cantidad", 2}});
  ASSERT_TRUE(datos.Sql("UPDATE TBINVENT SET \"Categoría\" = 'HER', \"Moneda\" = 'US' WHERE Id = 'N3'"));
  struct Caso {
    const char *que;
    bool servicios, cero;
    QStringList impresos, porCategoria;
    QString total;
  } casos[] = {
      {"neither box", false, false, {"N1", "N3"}, {"10.00", "15.00"}, "25.00"},
      {"services", true, false, {"N1", "N5", "N3"}, {"24.00", "15.00"}, "39.00"},
      {"zero stock", false, true, {"N1", "N4", "N3"}, {"10.00", "15.00"}, "25.00"},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.que);
    const rpt::RenderedReport out = Ejecutar(6, [&c](TFiltroReporte &f) {
      f.FijarEleccion("cbAgruparPor", 1);
      f.FijarRango("ID", "N1", "N9");
      f.FijarMarca("chPRDSVTAIncluirServicio", c.servicios);
      f.FijarMarca("chPRDSVTAIncluirProductosExtCero", c.cero);
    });
    EXPECT_EQ(enlace->Impresos, c.impresos);
    EXPECT_EQ(De(out, "SubTotalInventarioPorCategoria"), c.porCategoria);
    EXPECT_EQ(De(out, "SubTotalInventario"), QStringList{c.total});
  }
}

// A product with no movement counts with 0 % for the lowest profit while no product has made a
// loss: it is named there though it is not listed.
TEST_F(Productos, ElProductoSinMovimientoEsElDeMenorUtilidadSiNingunoPierde) {
  Producto("U1", {{"Precio máximo", 150}, {"Impuesto", 0}, {"Costo actual", 100}, {"Costo promedio", 100}});
  Producto("U3", {{"Precio máximo", 9}, {"Impuesto", 0}, {"Costo actual", 5}});  // not sold
  Vender({{"U1", 1, false}});
  const rpt::RenderedReport out = Ejecutar(3);
  EXPECT_EQ(enlace->Impresos, QStringList({"U1"}));
  EXPECT_EQ(De(out, "ProductoMayorUtilidad"), QStringList{"Producto U1"});
  EXPECT_EQ(De(out, "ProductoMenorUtilidad"), QStringList{"Producto U3"});
  EXPECT_EQ(De(out, "PorcentajeProductoMenorUtilidad"), QStringList{"0.00 %"});
}

TEST_F(Productos, LosMovimientosCuentanLasUnidadesAlDetalComoParteDeLaUnidad) {
  Producto("P4", {{"Precio máximo", 120}, {"Precio empaque", 12}, {"Impuesto", 0}, {"Cantidad detallado", 12},
                  {"Vender al Detal", "T"}, {"Costo actual", 60}});
  Producto("P5", {{"Precio máximo", 10}, {"Impuesto", 0}});  // no movement: left out
  Vender({{"P4", 10, false}, {"P4", 3, true}});
  // An inventory operation with two lines of the product: one report line each.
  {
    TOperacionesInventario op;
    op.Interfaz = &interfaz;
    ASSERT_TRUE(op.AbrirTablas(carpeta));
    op.Descripcion = QStringLiteral("Conteo");
    op.Autorizado = QStringLiteral("Gerencia");
    for (double cantidad : {2.0, -1.0}) {
      TItemsOpInv &l = op.NuevaLinea();
      l.AsignarCodigo("P4");
      l.AsignarCantidad(cantidad);
    }
    ASSERT_TRUE(op.Registrar());
  }
  rpt::RenderedReport out = Ejecutar(4);
  EXPECT_EQ(enlace->Impresos, QStringList{"P4"});
  EXPECT_EQ(De(out, "TipoDocumento"), QStringList({"FCN", "OPI", "OPI"}));
  EXPECT_EQ(De(out, "FCN"), QStringList({"10.25", "", ""}));
  EXPECT_EQ(De(out, "OPI"), QStringList({"", "2", "-1"}));
  EXPECT_EQ(De(out, "Documento").first(), "0000000001");
  EXPECT_EQ(De(out, "Fecha").first(), "15/03/2026");
  EXPECT_EQ(De(out, "Nombre"), QStringList({"C1", "", ""}));
  EXPECT_EQ(De(out, "TotalFinalFCN"), QStringList{"10.25"});
  EXPECT_EQ(De(out, "TotalFinalOPI"), QStringList{"1"});
  EXPECT_EQ(De(out, "FCM"), QStringList({"", "", ""}));
  EXPECT_EQ(enlace->Condiciones.last(),
            "Tipo(s) de Transaccion(es) incluidas: FCN, FCR, NET, DEV, OPI, FCM, DVC, NEC");
  // A date mask written the designer's way.
  {
    rpt::Report r;
    const QString archivo = QDir(reportes.path()).filePath("MOVINV.QR2");
    ASSERT_TRUE(rpt::LayoutFile::load(archivo, r));
    r.findAs<rpt::Expr>("Fecha")->mask = "dd/mm/yy";
    ASSERT_TRUE(rpt::LayoutFile::save(archivo, r));
  }
  EXPECT_EQ(De(Ejecutar(4), "Fecha").first(), "15/03/26");
  // The summary prints one line per product; only purchase invoices: nothing moved.
  out = Ejecutar(4, [](TFiltroReporte &f) { f.FijarMarca("chDetallado", false); });
  EXPECT_EQ(De(out, "ResumenFCN"), QStringList{"10.25"});
  EXPECT_EQ(De(out, "ResumenOPI"), QStringList{"1"});
  EXPECT_TRUE(De(out, "FCN").isEmpty());
  EXPECT_TRUE(Ejecutar(4, [](TFiltroReporte &f) { f.FijarTipos("RxTipoTransaccion", {FCM}); }).pages.isEmpty());
  // Only returns: the invoice's lines, found next to where returns would be, are not returns.
  EXPECT_TRUE(Ejecutar(4, [](TFiltroReporte &f) { f.FijarTipos("RxTipoTransaccion", {DEV}); }).pages.isEmpty());
}

// A product whose description fills its field and a provider whose name fills its own: every
// product report prints them whole, the description wrapped in its column with the row below
// moved down and the totals under its last line.
TEST_F(Productos, LasDescripcionesYNombresMasLargosSeImprimenEnteros) {
  plat::Table inv(carpeta, "TBINVENT"), prov(carpeta, "TBPROVEE");
  inv.open();
  prov.open();
  const QString descripcion = tarsel_test::PalabrasHasta(inv.field("Descripción").size());
  const QString proveedor = tarsel_test::PalabrasHasta(prov.field("Nombre").size());
  inv.close();
  prov.close();
  Fila(carpeta, "TBPROVEE", {{"Id", "PL"}, {"Nombre", proveedor}});
  Producto("L1", {{"Descripción", descripcion}, {"Precio máximo", 150}, {"Impuesto", 0}, {"Costo actual", 100},
                  {"Costo promedio", 100}, {"Proveedor principal", "PL"}});
  Producto("L2", {{"Precio máximo", 100}, {"Impuesto", 0}, {"Costo actual", 100}, {"Costo promedio", 100},
                  {"Proveedor principal", "PL"}});
  descuentos.insert("L2", 20);  // the lowest profit: the highest is the long one alone
  Vender({{"L1", 1, false}, {"L2", 1, false}});
  const auto soloL = [](TFiltroReporte &f) { f.FijarRango("ID", "L1", "L2"); };
  struct Caso {
    const char *que;
    int tipo;
    std::function<void(TFiltroReporte &)> ajustar;
    int largos;  // texts holding the description or the provider's name
    QStringList despues;
  };
  const QList<Caso> casos = {
      {"listing", 1, soloL, 1, {"Campo0", "SubTotalInventario"}},
      {"listing by provider", 1,
       [&](TFiltroReporte &f) {
         soloL(f);
         f.FijarEleccion("cbAgruparPor", 2);
       },
       2, {"Campo0", "SubTotalInventarioPorProveedor", "SubTotalInventario"}},
      {"physical inventory", 2, soloL, 1, {"Campo0", "LTotal"}},
      {"profit per product", 3, {}, 2, {"Campo0", "TotalFinalMontoVentas", "ProductoMenorUtilidad"}},
      {"movements in detail", 4, {}, 1, {"TipoDocumento", "TotalFCN", "TotalFinalFCN"}},
      {"movements summarised", 4, [](TFiltroReporte &f) { f.FijarMarca("chDetallado", false); }, 1,
       {"Campo2", "TotalFinalFCN"}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.que);
    const rpt::RenderedReport out = Ejecutar(c.tipo, c.ajustar);
    ASSERT_FALSE(out.pages.isEmpty());
    EXPECT_EQ(tarsel_test::RevisarTextosLargos(out, {descripcion, proveedor}, c.despues), c.largos);
  }
}

TEST_F(Productos, LasPartesDeUnCompuestoVendidoCuentanBajoSuProducto) {
  Producto("A", {{"Precio máximo", 30}, {"Impuesto", 0}, {"Costo actual", 10}});
  Producto("K", {{"Precio máximo", 100}, {"Impuesto", 0}, {"Compuesto", "T"}});
  Fila(carpeta, "TBPARTES", {{"Id producto compuesto", "K"}, {"Linea", 1}, {"Id producto", "A"}, {"Cantidad", 2},
                             {"Precio máximo", 100}});
  Vender({{"K", 3, false}, {"A", 1, false}});
  // The part's own line comes after the product's direct movements; the composite is not listed.
  rpt::RenderedReport out = Ejecutar(4);
  EXPECT_EQ(enlace->Impresos, QStringList{"A"});
  EXPECT_EQ(De(out, "TipoDocumento"), QStringList({"FCN", "FCN"}));
  EXPECT_EQ(De(out, "FCN"), QStringList({"1", "6"}));
  EXPECT_EQ(De(out, "TotalFCN"), QStringList{"7"});
  out = Ejecutar(3);
  EXPECT_EQ(enlace->Impresos, QStringList{"A"});
  const QStringList con = De(out, "UnidadesVendidasConCosto"), sin = De(out, "UnidadesVendidasSinCosto");
  ASSERT_EQ(con.size(), 1);
  ASSERT_EQ(sin.size(), 1);
  EXPECT_EQ(con[0].toDouble() + sin[0].toDouble(), 7);
}

// A composite K (two of A in each, at the same list price, so A takes the whole line) sold 3 at
// 100 and 1 of them returned: A moved 6 out on the invoice and 2 back on the return. Its month:
// 6 - 2 = 4 units sold for 300 - 100 = 200; the movements show the invoice's 6 under "FCN" and
// the return's 2 under "DEV".
TEST_F(Productos, UnCompuestoDevueltoDevuelveSusPartes) {
  Producto("A", {{"Precio máximo", 30}, {"Impuesto", 0}, {"Costo actual", 10}, {"Costo promedio", 10}});
  Producto("K", {{"Precio máximo", 100}, {"Impuesto", 0}, {"Compuesto", "T"}});
  Fila(carpeta, "TBPARTES", {{"Id producto compuesto", "K"}, {"Linea", 1}, {"Id producto", "A"}, {"Cantidad", 2},
                             {"Precio máximo", 100}});
  Vender({{"K", 3, false}});
  {
    QSqlQuery q(tarsel_test::Lectura(carpeta));
    ASSERT_TRUE(q.exec("SELECT \"Documento\" FROM TRVTAS") && q.next());
    TDevolucionVenta d;
    d.Interfaz = &interfaz;
    ASSERT_TRUE(d.AbrirTablas(carpeta));
    d.ElegirOrigen = [numero = q.value(0).toString()](TDevolucionVenta &, QString &n, TTransacciones &t) {
      n = numero;
      t = FCN;
      return true;
    };
    d.NuevoDocumento();
    ASSERT_EQ(d.Lineas.size(), 1);
    d.Lineas[0].AsignarCantidad(1);
    ASSERT_EQ(tarsel_test::Registrar(d), 0);
  }
  rpt::RenderedReport out = Ejecutar(4);
  EXPECT_EQ(enlace->Impresos, QStringList{"A"});
  EXPECT_EQ(De(out, "TipoDocumento"), QStringList({"FCN", "DEV"}));
  EXPECT_EQ(De(out, "FCN"), QStringList({"6", ""}));
  EXPECT_EQ(De(out, "DEV"), QStringList({"", "2"}));
  EXPECT_EQ(De(out, "TotalDEV"), QStringList{"2"});
  out = Ejecutar(3);
  EXPECT_EQ(enlace->Impresos, QStringList{"A"});
  const QStringList con = De(out, "UnidadesVendidasConCosto"), sin = De(out, "UnidadesVendidasSinCosto");
  ASSERT_EQ(con.size(), 1);
  ASSERT_EQ(sin.size(), 1);
  EXPECT_EQ(con[0].toDouble() + sin[0].toDouble(), 4);
  EXPECT_EQ(De(out, "MontoVentas"), QStringList{"200.00"});
}

// The profit per product weighs each document's lines by what the document holds, so that a sale
// and its returns net to what the documents net. 3 x 33.33 at 16 % to a contributor, 1.00 off and
// 0.50 of freight: 99.49. One unit back as proposed takes 0.33 off and 0.17 of freight: 33.17;
// the other two with 0.93 typed off and 0.33 of freight: 66.06. The documents net 99.49 - 33.17 -
// 66.06 = 0.26, the product's sales; the first return's lines at the sale's factor (0.995) would
// weigh 33.33 x 0.995 = 33.16, and the product 0.27.
TEST_F(Productos, LaUtilidadPesaCadaDocumentoPorLoQueTiene) {
  Producto("P33", {{"Precio máximo", 33.33}, {"Impuesto", 16}, {"Costo actual", 0}, {"Costo promedio", 0}});
  const QString factura = tarsel_test::FacturaConDescuentoYFlete(carpeta, interfaz, {{"P33", 3}}, 1.00, 0.50, "C1");
  // The first as proposed; the other with its discount and freight typed.
  for (const auto &[cantidad, tecleado, fleteTecleado] : {std::tuple{1.0, -1.0, -1.0}, {2.0, 0.93, 0.33}}) {
    auto d = tarsel_test::DevolucionDeUnaLinea(carpeta, interfaz, factura, FCN, cantidad);
    d->DialogoFormaPago = [descuento = tecleado, flete = fleteTecleado](TFormaPagoVenta &p) {
      if (descuento >= 0) p.AsignarDescuento(descuento);
      if (flete >= 0) p.AsignarFlete(flete);
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_EQ(tarsel_test::Registrar(*d), 0);
  }
  ASSERT_EQ(tarsel_test::Columna(carpeta, "SELECT printf('%.2f', \"Total Factura\") FROM TRVTAS ORDER BY \"Tipo documento\" DESC, Documento"),
            (QStringList{"99.49", "33.17", "66.06"}));
  const rpt::RenderedReport out = Ejecutar(3, [](TFiltroReporte &x) { x.FijarRango("ID", "P33", "P33"); });
  EXPECT_EQ(De(out, "MontoVentas"), QStringList{"0.26"});
}

TEST_F(Productos, LasEtiquetasSalenTantasComoCopiasYSuCodigoSeLee) {
  Producto("ETQ-0042", {{"Precio máximo", 25}, {"Descripción", "Martillo de carpintero"}});
  Producto("ZZ9", {});
  for (int modelo = 1; modelo <= 4; ++modelo) {
    SCOPED_TRACE(modelo);
    rpt::Report r;
    ASSERT_TRUE(rpt::LayoutFile::load(QDir(reportes.path()).filePath(CodigoReporte(TEtiquetasInv::IdModelo(modelo)) + ".QR2"), r));
    r.openDataSets(carpeta);
    TEtiquetasInv e(TEtiquetasInv::IdModelo(modelo));
    ASSERT_TRUE(e.Enlazar(r));
    e.CodigoProducto = "ETQ-0042";
    e.Copias = 3;
    const rpt::RenderedReport out = rpt::Render(r);
    ASSERT_EQ(out.pages.size(), 1);
    QList<QRectF> barras;
    for (const rpt::Primitive &x : out.pages[0].items)
      if (x.kind == rpt::Primitive::Kind::Barcode) barras << x.rect;
    ASSERT_EQ(barras.size(), 3);
    // The page as it would print, at 300 dots per inch; each label's barcode read back by a
    // barcode reader.
    const double escala = 300.0 / 96;
    QImage pagina((out.sheet * escala).toSize(), QImage::Format_RGB32);
    pagina.fill(Qt::white);
    {
      QPainter p(&pagina);
      rpt::PaintPage(p, out.pages[0], escala);
    }
    if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
      pagina.save(QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath(QStringLiteral("etiquetas%1.png").arg(modelo)));
    for (int i = 0; i < barras.size(); ++i) {
      const QRectF b = barras[i];
      const QRect recorte = QRectF(b.topLeft() * escala, b.size() * escala).toRect().adjusted(-30, -30, 30, 30);
      const QString png = reportes.filePath(QStringLiteral("etiqueta%1-%2.png").arg(modelo).arg(i));
      ASSERT_TRUE(pagina.copy(recorte).save(png));
      QProcess z;
      z.start("zbarimg", {"--quiet", "--raw", png});
      ASSERT_TRUE(z.waitForFinished(30000));
      EXPECT_EQ(QString::fromUtf8(z.readAllStandardOutput()).trimmed(), "ETQ-0042") << i;
    }
    r.closeDataSets();
  }
}

TEST_F(Productos, LasEtiquetasDeUnCodigoQueNoExisteNoImprimenNada) {
  Producto("P1", {});
  rpt::Report r;
  ASSERT_TRUE(rpt::LayoutFile::load(QDir(reportes.path()).filePath("ETQ_INV1.QR2"), r));
  r.openDataSets(carpeta);
  TEtiquetasInv e(4540);
  ASSERT_TRUE(e.Enlazar(r));
  e.CodigoProducto = "NOESTA";
  e.Copias = 2;
  EXPECT_TRUE(rpt::Render(r).pages.isEmpty());
  r.closeDataSets();
}

TEST_F(Productos, LaVentanaDeEtiquetasImprimeLasCopiasDelModeloElegido) {
  Producto("ETQ-0042", {{"Precio máximo", 25}, {"Referencia", "MC-16"}, {"Descripción", "Martillo de carpintero"}});
  TEtiquetasInvForm f;
  ASSERT_TRUE(f.AbrirTablasFiltro());
  QStringList vistas;
  int barras = 0;
  f.MostrarPreliminar = [&](rpt::Report &r, const std::function<void()> &) {
    vistas << (r.findControl("Referencia") ? "modelo 2" : "otro");
    for (const rpt::Page &p : rpt::Render(r).pages)
      for (const rpt::Primitive &x : p.items) barras += x.kind == rpt::Primitive::Kind::Barcode;
  };
  f.Control<QLineEdit>("EID")->setText("ETQ-0042");
  f.EIDExit();
  EXPECT_EQ(f.windowTitle(), "Etiquetas de Inventario: Producto #ETQ-0042");
  EXPECT_EQ(f.Control<QLabel>("Label7")->text(), "Martillo de carpintero");
  f.Control<QSpinBox>("SECopias")->setValue(3);
  f.PreviewClick();
  f.Control<QRadioButton>("Modelo2")->click();
  f.PreviewClick();
  EXPECT_EQ(vistas, QStringList({"otro", "modelo 2"}));
  EXPECT_EQ(barras, 6);
  if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
    f.grab().save(QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath("ventana_etiquetas.png"));
  // A code that is not a product: nothing to preview or print.
  f.Control<QLineEdit>("EID")->setText("NOESTA");
  f.EIDExit();
  EXPECT_FALSE(f.Control<QPushButton>("Preview")->isEnabled());
  EXPECT_FALSE(f.Control<QPushButton>("Print")->isEnabled());
}

// The buttons read "Pantalla · F9" and "Imprimir · F8": the keys do what they say from any box.
TEST_F(Productos, LasTeclasDeLosBotonesDeEtiquetasFuncionanDesdeCualquierCaja) {
  Producto("ETQ-0043", {{"Precio máximo", 25}, {"Descripción", "Serrucho"}});
  TEtiquetasInvForm f;
  ASSERT_TRUE(f.AbrirTablasFiltro());
  int vistas = 0;
  f.MostrarPreliminar = [&](rpt::Report &, const std::function<void()> &) { ++vistas; };
  f.Control<QLineEdit>("EID")->setText("ETQ-0043");
  f.EIDExit();
  for (QWidget *caja : {static_cast<QWidget *>(f.Control<QSpinBox>("SECopias")),
                        static_cast<QWidget *>(f.Control<QLineEdit>("EID"))}) {
    const int antes = vistas;
    QTest::keyClick(caja, Qt::Key_F9);
    EXPECT_EQ(vistas, antes + 1) << caja->objectName().toStdString();
  }
}

// Labels are offered only for a product that is there: a new window, or a code typed that is no
// product, leaves both buttons and their keys without effect; a product's code typed and F8
// pressed at once prints its label.
TEST_F(Productos, SinUnProductoHalladoLasEtiquetasNoSeOfrecenNiPorSusTeclas) {
  Producto("ETQ-0044", {{"Precio máximo", 25}, {"Descripción", "Alicate"}});
  const QString pdf = reportes.filePath(QStringLiteral("etiquetas.pdf"));
  tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + pdf);
  TEtiquetasInvForm f;
  ASSERT_TRUE(f.AbrirTablasFiltro());
  int vistas = 0;
  f.MostrarPreliminar = [&](rpt::Report &, const std::function<void()> &) { ++vistas; };
  auto *eid = f.Control<QLineEdit>("EID");
  const auto ofrecidas = [&] { return f.Control<QPushButton>("Preview")->isEnabled() || f.Control<QPushButton>("Print")->isEnabled(); };
  EXPECT_FALSE(ofrecidas()) << "a new window has no product";
  if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
    f.grab().save(QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath("ventana_etiquetas_nueva.png"));
  for (const QString &codigo : {QString(), QStringLiteral("NOESTA")}) {
    eid->clear();
    QTest::keyClicks(eid, codigo);
    QTest::keyClick(eid, Qt::Key_F8);
    QTest::keyClick(eid, Qt::Key_F9);
    EXPECT_FALSE(QFile::exists(pdf)) << codigo.toStdString();
    EXPECT_EQ(vistas, 0) << codigo.toStdString();
    EXPECT_FALSE(ofrecidas()) << codigo.toStdString();
  }
  eid->clear();
  QTest::keyClicks(eid, "ETQ-0044");
  QTest::keyClick(eid, Qt::Key_F8);
  EXPECT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(f.windowTitle(), "Etiquetas de Inventario: Producto #ETQ-0044");
  // The code changed to one that is no product after a found one: the old one is not printed.
  QFile::remove(pdf);
  eid->clear();
  QTest::keyClicks(eid, "ETQ-0045");
  QTest::keyClick(eid, Qt::Key_F8);
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_FALSE(ofrecidas());
}

TEST_F(Productos, LaUtilidadNoTieneMonedaLocalNiOpciones) {
  for (int tipo : {1, 3, 4, 5}) {
    std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(TProductosMult::IdCatalogo(tipo)));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Control<QCheckBox>("chMostrarMontosEnMonedaLocal") != nullptr, tipo != 3) << tipo;
    if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF")) {
      const QDir d(qEnvironmentVariable("TARSEL_CONSERVAR_PDF"));
      f->grab().save(d.filePath(QStringLiteral("ventana_productos%1.png").arg(tipo)));
      if (auto *c = f->findChild<QTabWidget *>(); c && c->count() > 1) {
        c->setCurrentIndex(1);
        f->grab().save(d.filePath(QStringLiteral("ventana_productos%1_avanzadas.png").arg(tipo)));
      }
    }
  }
}

TEST_F(Productos, LosSeisReportesSeImprimenEnPdf) {
  // Both sold before (their sold count), and this month again.
  Producto("P1", {{"Precio máximo", 100}, {"Impuesto", 12}, {"Costo actual", 40}, {"Costo promedio", 40},
                  {"Cantidad mínima", 10}, {"Cantidad máxima", 200}, {"Cantidad", 5}, {"Número vendido", 9},
                  {"Descripción", "Tornillo galvanizado 1/4"}});
  Producto("P2", {{"Precio máximo", 100}, {"Impuesto", 0}, {"Costo actual", 100}, {"Costo promedio", 100}, {"Cantidad", 7},
                  {"Cantidad mínima", 20}, {"Número vendido", 2}, {"Descripción", "Pintura de caucho blanco"}});
  Producto("P3", {{"Costo actual", 12.5}, {"Cantidad", 4}, {"Descripción", "Brocha de 2 pulgadas"}});
  descuentos.insert("P2", 20);  // sold at 80, below its cost
  Vender({{"P1", 3, false}, {"P2", 1, false}});
  const QStringList esperados[7] = {{},
                                    {"P1", "Tornillo galvanizado 1/4", "112.00", "Valor total del inventario"},
                                    {"P1", "P2", "Existencia"},
                                    {"P1", "P2", "300.00", "120.00", "Producto de mayor utilidad"},
                                    {"0000000001", "FCN", "Totales del mes"},
                                    {"P1", "P2", "Comparado con la 'Cantida Mínima'"},
                                    {"P3", "Brocha de 2 pulgadas", "50.00"}};
  for (int tipo = 1; tipo <= 6; ++tipo) {
    SCOPED_TRACE(tipo);
    const QString pdf = reportes.filePath(QStringLiteral("productos%1.pdf").arg(tipo));
    tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + pdf);
    std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(TProductosMult::IdCatalogo(tipo)));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), TituloReporte(TProductosMult::IdCatalogo(tipo)));
    f->MostrarPreliminar = [&](rpt::Report &, const std::function<void()> &imprimir) { imprimir(); };
    f->PreviewClick();
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(TituloReporte(TProductosMult::IdCatalogo(tipo)))) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Página 1 de 1"));
    for (const QString &s : esperados[tipo]) EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
    if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
      QFile::copy(pdf, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath(QFileInfo(pdf).fileName()));
  }
}

}  // namespace
