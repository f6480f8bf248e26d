// Every printed total of a report is the sum of the rows it prints: the rows' figures rounded as
// they print, then added, never the unrounded figures added and their sum rounded. The day below
// has figures that round up by half a cent on its rows (halves a double holds exactly, so that
// no binary digit decides), so that a total worked out from the unrounded figures prints a cent
// under the rows printed above it.
//
// The 10th of March 2026, three cash invoices of CN1 by V1, each stored (as older data may be)
// with half cents: without tax 10.125, operation 11.625, discount 0.125, cost 5.125. Each prints
// 10.13 / 11.63 / 0.13 / 5.13 (tax 11.63 - 10.13 = 1.50, profit 10.13 - 5.13 = 5.00); the day:
// 30.39 / 34.89 / 0.39 / 15.39 (tax 4.50, profit 15.00), where the unrounded sums 30.375, 34.875,
// 0.375, 15.375 printed 30.38 / 34.88 / 0.38 / 15.38.
//
// One line each, at an adjustment of 0.5 (the invoice's total over its gross), cost 2.125 -> 2.13:
//   PA (GEN): without tax 10.25 x 0.5 = 5.125 -> 5.13; tax (11.75 - 10.25) x 0.5 = 0.75;
//             total 11.75 x 0.5 = 5.875 -> 5.88; profit 5.13 - 2.13 = 3.00;
//   PB (GEN): 10.50 x 0.5 = 5.25; (12.25 - 10.50) x 0.5 = 0.875 -> 0.88; 12.25 x 0.5 = 6.125 -> 6.13;
//             profit 3.12;
//   PC (OTR): 5.13; (12.00 - 10.25) x 0.5 = 0.875 -> 0.88; 6.00; profit 3.00.
// The day's products 15.51 / 2.51 / 18.01 / 6.39 / 9.12, where the unrounded sums 15.50, 2.50,
// 18.00, 6.375 printed 15.50 / 2.50 / 18.00 / 6.38. Per category GEN (PA + PB) 10.38 / 1.63 /
// 12.01 / 4.26 and OTR (PC) 5.13 / 0.88 / 6.00 / 2.13. Sales by category take each line's tax
// and make its total of its net and its tax: PA 5.13 + 0.75 = 5.88, PB 5.25 + 0.88 = 6.13,
// PC 5.13 + 0.88 = 6.01 (a line stored at half cents, whose total share 6.00 its own net and tax
// do not make); tax 2.51, total 18.02.
#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

#include <functional>

#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "reports/comisiones.h"
#include "reports/informe_ventas.h"
#include "reports/librosisv.h"
#include "reports/repventas.h"
#include "reports/ventanas/modulo_reportes.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"

namespace {

using tarsel_test::Fila;

// A printed figure in cents: "1,234.56" -> 123456; "-" alone or an empty text is none.
qint64 Centavos(QString texto) {
  texto.remove(QLatin1Char(',')).remove(QLatin1Char('%'));
  bool ok = false;
  const double v = QLocale::c().toDouble(texto.trimmed(), &ok);
  EXPECT_TRUE(ok) << texto.toStdString();
  return qRound64(v * 100);
}

class TotalesDeFilas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    tarsel_test::SesionPrueba(contexto, carpeta);
    contexto->RutaReportes = QDir(carpeta).filePath("../Reportes");
    InstalarLayoutsPredeterminados(contexto->RutaReportes, carpeta);
    RegistrarReportes();
    Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
    Fila(carpeta, "TBCATEGO", {{"Id", "OTR"}, {"Nombre", "Otros"}, {"Tipo comisión", "0"}});
    Fila(carpeta, "TBVENDED", {{"Id", "V1"}, {"Nombre", "Vendedor Uno"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"Denominación fiscal", "CN"},
                               {"Tipo de precio", "1"}});
    const struct {
      const char *producto, *categoria;
      double sinImpuesto, total;
    } lineas[] = {{"PA", "GEN", 10.25, 11.75}, {"PB", "GEN", 10.50, 12.25}, {"PC", "OTR", 10.25, 12.00}};
    int n = 0;
    for (const auto &l : lineas) {
      ++n;
      const QString doc = QStringLiteral("000000000%1").arg(n);
      Fila(carpeta, "TBINVENT", {{"Id", l.producto}, {"Tipo", "P"}, {"Categoría", l.categoria},
                                 {"Descripción", QStringLiteral("Producto %1").arg(l.producto)}, {"Impuesto", 16}});
      Fila(carpeta, "TRVTAS", {{"Documento", doc}, {"Tipo documento", "FCN"}, {"Cliente", "CN1"},
                               {"Nombre Cliente", "Ferretería Uno"}, {"Vendedor", "V1"}, {"Usuario", "ADMIN"},
                               {"Emisión", QDate(2026, 3, 10)}, {"Hora", QTime(10, n)}, {"Status", "R"},
                               {"Total Items", 20.25}, {"Descuento", 0.125}, {"Total Factura", 10.125},
                               {"Total Factura Sin Imp.", 10.125}, {"Impuesto", 1.5}, {"Total Operación", 11.625},
                               {"Contado", 11.625}, {"Efectivo", 11.625}, {"Costo", 5.125}},
           true);
      Fila(carpeta, "TRLIBROS", {{"Documento", doc}, {"Tipo documento", "FCN"}, {"Sub sistema", "VTA"},
                                 {"Fecha", QDate(2026, 3, 10)}, {"Id", "CN1"}, {"Nombre", "Ferretería Uno"},
                                 {"Total con impuesto", 11.625}, {"Total sin impuesto", 10.125}, {"Tipo impuesto", "CN"},
                                 {"Base imp. contribuyente", 10.125}, {"Impuesto contribuyente", 1.5}},
           true);
      Fila(carpeta, "TRIVTAS", {{"Documento", doc}, {"Tipo documento", "FCN"}, {"Orden", 1}, {"Cliente", "CN1"},
                                {"Vendedor", "V1"}, {"Fecha", QDate(2026, 3, 10)}, {"Hora", QTime(10, n)},
                                {"Id Producto", l.producto}, {"Id Categoría", l.categoria}, {"Depósito", 1},
                                {"Cantidad", 1}, {"Precio", l.sinImpuesto}, {"Total", l.total},
                                {"Total Sin Imp.", l.sinImpuesto}, {"Impuesto", 0}, {"% Impuesto", 16},
                                {"Ajuste precio", 0.5}, {"Ajuste impuesto", 0.5}, {"Costo", 2.125}, {"Status", "R"}},
           true);
    }
  }
  void TearDown() override {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
  }
  rpt::RenderedReport Ejecutar(int id, std::unique_ptr<TEnlazadorReporte> b, const TDescripcionFiltro &desc,
                               const std::function<void(TFiltroReporte &)> &ajustar = {}) {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte = std::make_unique<rpt::Report>();
    EXPECT_TRUE(rpt::LayoutFile::load(QDir(Contexto().RutaReportes).filePath(CodigoReporte(id) + ".QR2"), *reporte));
    reporte->openDataSets(carpeta);
    reporte->vocabulary = VocabularioTarsel();
    EXPECT_TRUE(b->Enlazar(*reporte));
    TFiltroReporte filtro(desc, QDate(2026, 3, 10));
    filtro.FijarFechas("Fechas", true, QDate(2026, 3, 10), QDate(2026, 3, 10));
    if (ajustar) ajustar(filtro);
    b->AplicarFiltro(filtro);
    enlace = std::move(b);
    return rpt::Render(*reporte);
  }

  // Each total printed once, equal to the sum of its rows as printed; `esperado` (cents) worked
  // out by hand above.
  struct Par {
    const char *filas, *total;
    int numeroFilas;
    qint64 esperado;
  };
  static void Revisar(const rpt::RenderedReport &out, std::initializer_list<Par> pares) {
    for (const Par &p : pares) {
      SCOPED_TRACE(QStringLiteral("%1 / %2").arg(QString::fromLatin1(p.filas), QString::fromLatin1(p.total)).toStdString());
      const QStringList filas = tarsel_test::TextosDe(out, QString::fromLatin1(p.filas));
      const QStringList total = tarsel_test::TextosDe(out, QString::fromLatin1(p.total));
      ASSERT_EQ(filas.size(), p.numeroFilas) << filas.join(QLatin1String(" | ")).toStdString();
      ASSERT_EQ(total.size(), 1);
      qint64 suma = 0;
      for (const QString &f : filas) suma += Centavos(f);
      EXPECT_EQ(Centavos(total[0]), suma) << filas.join(QLatin1String(" + ")).toStdString() << " = " << total[0].toStdString();
      EXPECT_EQ(suma, p.esperado);
    }
  }

  tarsel_test::DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TEnlazadorReporte> enlace;
};

// "Informe diario de Ventas": the documents, the salesperson's line and the products billed,
// per product and per category.
TEST_F(TotalesDeFilas, ElInformeDiarioSumaLoQueImprimenSusFilas) {
  const rpt::RenderedReport out =
      Ejecutar(TRepVentas::IdCatalogo(1), std::make_unique<TRepInformeVenta>(), TRepVentas::Descripcion(1));
  Revisar(out, {{"Descuento", "TotalDescuento", 3, 39},
                {"MontoSinImpuesto", "TotalMontoSinImpuesto", 3, 3039},
                {"Impuesto", "TotalImpuesto", 3, 450},
                {"MontoOperacion", "TotalMontoOperacion", 3, 3489},
                {"Contado", "TotalContado", 3, 3489},
                {"Costo", "TotalCosto", 3, 1539},
                {"Beneficio", "TotalBeneficio", 3, 1500},
                {"PD_CantidadFacturada", "PD_TotalCantidadFacturada", 3, 300},
                {"PD_MontoSinImpuesto", "PD_TotalMontoSinImpuesto", 3, 1551},
                {"PD_Impuesto", "PD_TotalImpuesto", 3, 251},
                {"PD_MontoTotal", "PD_TotalMontoTotal", 3, 1801},
                {"PD_Costo", "PD_TotalCosto", 3, 639},
                {"PD_Beneficio", "PD_TotalBeneficio", 3, 912}});
  // The salesperson's line and the day's and the month's figures it is measured against are the
  // same cents: 30.39 of 30.39, 100 % of the day.
  EXPECT_EQ(tarsel_test::TextosDe(out, "VXV_MontoSinImpuesto"), QStringList{"30.39"});
  EXPECT_EQ(tarsel_test::TextosDe(out, "VXV_TotalVentaAcumulada"), QStringList{"30.39"});
  ASSERT_EQ(tarsel_test::TextosDe(out, "VXV_PorcentajeVentaNeta").size(), 1);
  EXPECT_TRUE(tarsel_test::TextosDe(out, "VXV_PorcentajeVentaNeta")[0].startsWith("100.00"));
  const rpt::RenderedReport cat =
      Ejecutar(TRepVentas::IdCatalogo(1), std::make_unique<TRepInformeVenta>(), TRepVentas::Descripcion(1),
               [](TFiltroReporte &f) { f.FijarMarca("chResumirProductosPorCategoria", true); });
  Revisar(cat, {{"PD_MontoSinImpuesto", "PD_TotalMontoSinImpuesto", 2, 1551},
                {"PD_Impuesto", "PD_TotalImpuesto", 2, 251},
                {"PD_MontoTotal", "PD_TotalMontoTotal", 2, 1801},
                {"PD_Costo", "PD_TotalCosto", 2, 639}});
}

// Sales by product category: GEN and OTR as above, and their total.
TEST_F(TotalesDeFilas, LasVentasPorCategoriaSumanLoQueImprimenSusFilas) {
  const rpt::RenderedReport out =
      Ejecutar(TRepVentas::IdCatalogo(3), std::make_unique<TRepVentas>(3), TRepVentas::Descripcion(3));
  Revisar(out, {{"MontoSinImpuestoPorCat", "TotalMontoSinImpuesto", 2, 1551},
                {"ImpuestoPorCat", "TotalImpuesto", 2, 251},
                {"MontoOperacionPorCat", "TotalMontoOperacion", 2, 1802},
                {"CostoPorCat", "TotalCosto", 2, 639}});
}

// The sales book: its rows print each book row's columns (11.63 with tax, 10.13 the base), and
// its totals 34.89 and 30.39 under them, where the unrounded sums printed 34.88 and 30.38.
TEST_F(TotalesDeFilas, ElLibroDeVentasSumaLoQueImprimenSusFilas) {
  const rpt::RenderedReport out =
      Ejecutar(TLibrosISV::IdCatalogo(1), std::make_unique<TLibrosISV>(1), TLibrosISV::Descripcion(1));
  QStringList columnas;
  for (int i = 0; i < 10; ++i) columnas << tarsel_test::TextosDe(out, QStringLiteral("Campo%1").arg(i)).join(QLatin1Char(' '));
  EXPECT_TRUE(columnas.contains(QStringLiteral("11.63 11.63 11.63"))) << columnas.join(QLatin1String(" | ")).toStdString();
  EXPECT_TRUE(columnas.contains(QStringLiteral("10.13 10.13 10.13"))) << columnas.join(QLatin1String(" | ")).toStdString();
  EXPECT_EQ(tarsel_test::TextosDe(out, "TotalVentasConISV"), QStringList{"34.89"});
  EXPECT_EQ(tarsel_test::TextosDe(out, "TotalBaseImpContribuyentes"), QStringList{"30.39"});
  EXPECT_EQ(tarsel_test::TextosDe(out, "TotalImpContribuyentes"), QStringList{"4.50"});
}

}  // namespace
