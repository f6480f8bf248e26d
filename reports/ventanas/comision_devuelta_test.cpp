// A commission given back in parts: an invoice whose one line earned 14.50 comes back a unit at a
// time, and each return takes the rounded share of the commission of all that has come back so
// far less what the earlier returns took (as every other figure of a return does), so that the
// three returns give back the 14.50 to the cent. The commission report reads those rows: the
// invoice returned whole earns nothing on sales nor on collections.
#include <QDir>
#include <QLocale>
#include <algorithm>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "reports/comisiones.h"
#include "reports/repventas.h"
#include "reports/ventanas/modulo_reportes.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Fila;
using tarsel_test::TImpresoraPdfPrueba;
using tarsel_test::TInterfazVentasPrueba;

// The salesperson V1 earns 10 % at the top price and 2 % on collections. P1 lists at 48.33,
// P2 at 50.00, both with 16 % tax. The 10th of March 2026, in this order:
//  1. FCN 1 of CN1: 3 x P1 = 144.99 in cash; commission 10 % of 144.99 = 14.499, 14.50.
//  2. FCN 2 of CN1: 1 x P2 = 50.00 in cash; commission 5.00.
//  3. DEV 1, 2 and 3 of invoice 1: one unit each, paid back in cash.
class ComisionDevuelta : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    tarsel_test::SesionPrueba(contexto, carpeta);
    contexto->RutaReportes = QDir(carpeta).filePath("../Reportes");
    InstalarLayoutsPredeterminados(contexto->RutaReportes, carpeta);
    FijarSistemaImpresoras(&impresoras);
    RegistrarReportes();
    Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
    Fila(carpeta, "TBVENDED", {{"Id", "V1"}, {"Nombre", "Vendedor Uno"}, {"Comisión por cobranza", 2.0},
                               {"Comisión Por Precios", true}, {"Comisión precio máximo", 10.0},
                               {"Comisión precio oferta", 6.0}, {"Comisión precio mayor", 4.0},
                               {"Comisión precio mínimo", 2.0}});
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"R.I.F.", "J-1"}, {"Categoría", "A"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
    for (const auto &[id, precio] : {std::pair{"P1", 48.33}, std::pair{"P2", 50.0}})
      Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                                 {"Descripción", QString("Producto ") + id}, {"Precio máximo", precio},
                                 {"Precio oferta", 30}, {"Precio mayor", 25}, {"Precio mínimo", 20},
                                 {"Costo actual", 15}, {"Costo promedio", 15}, {"Impuesto", 16},
                                 {"Exento de Impuesto", false}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
    tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-10T10:00:00");
    for (const auto &[producto, cantidad] : {std::pair{"P1", 3}, std::pair{"P2", 1}}) {
      auto v = std::make_unique<TFacturaVenta>();
      v->Interfaz = &interfaz;
      v->Gaveta = [] {};
      ASSERT_TRUE(v->AbrirTablas(carpeta));
      v->NuevoDocumento();
      v->AsignarCliente("CN1");
      v->AsignarVendedor("V1");
      TInventarioItemVenta &l = v->AgregarLinea();
      l.AsignarCodigo(producto);
      l.AsignarCantidad(cantidad);
      ASSERT_TRUE(v->Registrar());
      ASSERT_EQ(v->TipoDocumento(), FCN);
    }
    ASSERT_DOUBLE_EQ(Numero("SELECT Comisión FROM TRVTAS WHERE Documento = '0000000001' AND \"Tipo documento\" = 'FCN'"),
                     14.50);
    for (int i = 0; i < 3; ++i) {
      TDevolucionVenta d;
      d.Interfaz = &interfaz;
      ASSERT_TRUE(d.AbrirTablas(carpeta));
      d.NuevoDocumento();
      d.CargarDocumento("0000000001", FCN);
      ASSERT_EQ(d.Lineas.size(), 1);
      d.Lineas[0].AsignarCantidad(1);
      ASSERT_TRUE(d.Registrar());
    }
  }
  void TearDown() override {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
    FijarSistemaImpresoras(nullptr);
  }
  double Numero(const QString &sql) const { return tarsel_test::Numero(carpeta, sql); }
  rpt::RenderedReport Ejecutar(bool detalle, const QDate &dia = QDate(2026, 3, 10)) {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte = std::make_unique<rpt::Report>();
    EXPECT_TRUE(rpt::LayoutFile::load(QDir(Contexto().RutaReportes).filePath(CodigoReporte(TRepVentas::IdCatalogo(6)) + ".QR2"),
                                      *reporte));
    reporte->openDataSets(carpeta);
    reporte->vocabulary = VocabularioTarsel();
    auto b = std::make_unique<TRepComisionVendedor>();
    EXPECT_TRUE(b->Enlazar(*reporte));
    TFiltroReporte filtro(TRepVentas::Descripcion(6), dia);
    filtro.FijarFechas("Fechas", true, dia, dia);
    if (detalle) filtro.FijarEleccion("rgComVen", 1);
    b->AplicarFiltro(filtro);
    enlace = std::move(b);
    return rpt::Render(*reporte);
  }
  // The texts of one label in no particular order, as one text that a failure shows readably.
  static std::string De(const rpt::RenderedReport &out, const QString &nombre) {
    return Ordenadas(tarsel_test::TextosDe(out, nombre));
  }
  static std::string Ordenadas(QStringList l) {
    std::sort(l.begin(), l.end());
    return l.join(" | ").toStdString();
  }

  tarsel_test::DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
  TImpresoraPdfPrueba impresoras;
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TEnlazadorReporte> enlace;
};

// 14.50 x 1/3 = 4.833, 4.83; x 2/3 = 9.667, 9.67 less 4.83 = 4.84; the last what is left, 14.50
// less 9.67 = 4.83. Each return's header and its one line say the same; the three give back
// 14.50, not the 3 x 4.83 = 14.49 a unit's own commission would.
TEST_F(ComisionDevuelta, CadaDevolucionTomaSuParteAcumuladaDeLaComision) {
  const double esperada[] = {4.83, 4.84, 4.83};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    const QString doc = QString("'000000000%1'").arg(i + 1);
    EXPECT_DOUBLE_EQ(Numero("SELECT Comisión FROM TRVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = " + doc),
                     esperada[i]);
    EXPECT_DOUBLE_EQ(Numero("SELECT Comisión FROM TRIVTAS WHERE \"Tipo documento\" = 'DEV' AND Documento = " + doc),
                     esperada[i]);
  }
  EXPECT_DOUBLE_EQ(Numero("SELECT ROUND(SUM(Comisión), 2) FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 14.50);
}

// The day's sales: 144.99 + 50 - 144.99 = 50.00 earning 14.50 + 5.00 - 14.50 = 5.00 (not 5.01).
// Collections at 2 %: invoice 1 earns 2.90 (2.8998) and invoice 2 1.00; its returns take the
// rounded shares of the 2.90 as their amounts come back: 2.90 x 48.33 / 144.99 = 0.967, 0.97;
// x 96.66 / 144.99 = 1.933, 1.93 less 0.97 = 0.96; the rest, 2.90 less 1.93 = 0.97. The day
// earns 1.00 on collections, as the invoice returned whole earns nothing (each return's own 2 %
// of 48.33, 0.97 three times, would leave 0.99).
TEST_F(ComisionDevuelta, ElInformeDelDiaNoCobraComisionPorLaFacturaDevueltaEntera) {
  const rpt::RenderedReport resumen = Ejecutar(false);
  EXPECT_EQ(De(resumen, "ResumenMontoVenta"), std::string("50.00"));
  EXPECT_EQ(De(resumen, "ResumenComisionVenta"), std::string("5.00"));
  EXPECT_EQ(De(resumen, "ResumenMontoCobranza"), std::string("50.00"));
  EXPECT_EQ(De(resumen, "ResumenComisionCobranza"), std::string("1.00"));
  EXPECT_EQ(De(resumen, "ResumenComision"), std::string("6.00"));

  const rpt::RenderedReport detalle = Ejecutar(true);
  EXPECT_EQ(De(detalle, "ComisionCobranzaVTA"), Ordenadas({"2.90", "1.00", "-0.97", "-0.96", "-0.97"}));
  EXPECT_EQ(De(detalle, "TotalComisionVenta"), std::string("5.00"));
  EXPECT_EQ(De(detalle, "TotalComisionCobranza"), std::string("1.00"));
}

// A return's freight comes off its amount as its share of what its source's freight took off,
// whatever its own goods: the same returns in two orders take off the same. The 11th of March,
// P2 (50.00, 16 %) and PE (10.00, exempt) sold together with 0.03 of freight, twice: 60.03, tax
// 8.00, 0.03 off its amount (it charged tax), 60.00. The first comes back P2 first (0.03 of the
// freight, 50.00 x 0.03 / 60.00 = 0.025) then PE (none); the second PE first (0.01: 0.005) then
// P2 (0.02). Each return takes off its share of the 0.03 by its freight: 0.03 and 0.00, 0.01
// and 0.02; both 60.00, and with a sale of P2 alone (50.00) the day sells and collects 50.00. A
// return's own rule (nothing off goods without tax) would leave PE's 10.01 whole and the day at
// 49.99.
TEST_F(ComisionDevuelta, ElFleteDeUnaDevolucionEsSuParteDelDeSuOrigenEnCualquierOrden) {
  Fila(carpeta, "TBINVENT", {{"Id", "PE"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto PE"}, {"Precio máximo", 10.0}, {"Precio oferta", 8},
                             {"Precio mayor", 7}, {"Precio mínimo", 6}, {"Costo actual", 5}, {"Costo promedio", 5},
                             {"Impuesto", 0}, {"Exento de Impuesto", true}, {"Cantidad", 100},
                             {"Existencia Deposito 1", 100}});
  tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-11T10:00:00");
  const auto vender = [&](const QList<QPair<QString, double>> &lineas, double flete) {
    return tarsel_test::FacturaConDescuentoYFlete(carpeta, interfaz, lineas, 0, flete, "CN1");
  };
  const auto devolver = [&](const QString &factura, const QString &producto) {
    TDevolucionVenta d;
    d.Interfaz = &interfaz;
    ASSERT_TRUE(d.AbrirTablas(carpeta));
    d.NuevoDocumento();
    d.CargarDocumento(factura, FCN);
    for (int i = d.Lineas.size() - 1; i >= 0; --i)
      if (d.Lineas[i].Codigo != producto) d.EliminarItem(i);
    ASSERT_EQ(d.Lineas.size(), 1);
    ASSERT_TRUE(d.Registrar());
  };
  const QString primera = vender({{"P2", 1}, {"PE", 1}}, 0.03), segunda = vender({{"P2", 1}, {"PE", 1}}, 0.03);
  vender({{"P2", 1}}, 0);
  ASSERT_DOUBLE_EQ(Numero("SELECT \"Total Operación\" FROM TRVTAS WHERE Documento = '" + primera + "' AND \"Tipo documento\" = 'FCN'"),
                   68.03);
  devolver(primera, "P2");
  devolver(primera, "PE");
  devolver(segunda, "PE");
  devolver(segunda, "P2");
  const rpt::RenderedReport resumen = Ejecutar(false, QDate(2026, 3, 11));
  EXPECT_EQ(De(resumen, "ResumenMontoVenta"), std::string("50.00"));
  EXPECT_EQ(De(resumen, "ResumenMontoCobranza"), std::string("50.00"));
}

}  // namespace
