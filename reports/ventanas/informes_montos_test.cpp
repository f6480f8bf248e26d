// The money the reports add up on one shop day, worked out by hand from the documents' own
// figures: a cash invoice with a document discount, a credit invoice at three price levels, a
// return of part of the discounted invoice and a point-of-sale sale to a non-contributor. The
// daily sales report, the sales book and the commission report read those rows back; the profit
// per product report reads a product bought at two costs, sold with a discount and partly
// returned.
#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "reports/comisiones.h"
#include "reports/informe_ventas.h"
#include "reports/librosisv.h"
#include "reports/productos_mult.h"
#include "reports/repventas.h"
#include "reports/ventanas/modulo_reportes.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/punto_venta.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"
#include "support/textos_largos_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Fila;
using tarsel_test::TImpresoraPdfPrueba;
using tarsel_test::TInterfazVentasPrueba;

QString Dinero(double v) { return QLocale::c().toString(v, 'f', 2); }

// P1 lists at 100 / 80 / 70 / 65 with 16 % tax and costs 60. The salesperson V1 earns 10 % at
// the top price, 6 % at the offer price, 4 % and 2 % below, nothing on collections.
//
// The 10th of March 2026, in this order:
//  1. FCN of CN1 (contributor): 4 x P1 at 100 = 400, document discount 40, all cash.
//  2. FCR of CN1: 1 x P1 at 100, 2 x P1 at 80, 1 x P1 at 90, all on credit.
//  3. DEV of invoice 1: one unit of the four comes back, in cash.
//  4. FCN at the till for NC1 (non-contributor: prices include tax): 1 x P1 at 116, cash.
class MontosDelDia : public ::testing::Test {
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
    Fila(carpeta, "TBVENDED", {{"Id", "V1"}, {"Nombre", "Vendedor Uno"}, {"Comisión por cobranza", 0.0},
                               {"Comisión Por Precios", true}, {"Comisión precio máximo", 10.0},
                               {"Comisión precio oferta", 6.0}, {"Comisión precio mayor", 4.0},
                               {"Comisión precio mínimo", 2.0}});
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"R.I.F.", "J-1"}, {"Categoría", "A"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}, {"Días de crédito", 30},
                               {"Límite de crédito", 10000}});
    Fila(carpeta, "TBCLIENT", {{"Id", "NC1"}, {"Nombre", "Bodega Dos"}, {"Categoría", "B"},
                               {"Denominación fiscal", "NC"}, {"Tipo de precio", "1"}});
    Fila(carpeta, "TBINVENT", {{"Id", "P1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", "Producto P1"}, {"Precio máximo", 100}, {"Precio oferta", 80},
                               {"Precio mayor", 70}, {"Precio mínimo", 65}, {"Costo actual", 60},
                               {"Costo promedio", 60}, {"Impuesto", 16}, {"Exento de Impuesto", false},
                               {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
    tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-10T10:00:00");
    // 1.
    {
      auto v = Nueva<TFacturaVenta>("CN1");
      Linea(*v, 4);
      PagarCon(*v, 40);
      ASSERT_TRUE(v->Registrar());
      ASSERT_DOUBLE_EQ(v->SegundoDescuento, 40);
    }
    // 2.
    {
      auto v = Nueva<TFacturaVenta>("CN1");
      Linea(*v, 1);
      Linea(*v, 2, 80);
      Linea(*v, 1, 90);
      v->DialogoFormaPago = [](TFormaPagoVenta &p) {
        p.Efectivo = 0;
        p.LlenarAlEntrar(TCampoPagoVenta::Credito);
        p.Registrar();
        return p.Aceptado;
      };
      ASSERT_TRUE(v->Registrar());
      ASSERT_EQ(v->TipoDocumento(), FCR);
    }
    // 3.
    ASSERT_NO_FATAL_FAILURE(Devolver("0000000001", 1, [](TDevolucionVenta &d) { d.Lineas[0].AsignarCantidad(1); }));
    // 4.
    {
      auto v = Nueva<TPuntodeVenta>("NC1");
      Linea(*v, 1);
      v->FormaPago.Efectivo = 116;
      ASSERT_TRUE(v->Registrar());
    }
  }
  void TearDown() override {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
    FijarSistemaImpresoras(nullptr);
  }
  template <class T>
  std::unique_ptr<T> Nueva(const QString &cliente) {
    auto v = std::make_unique<T>();
    v->Interfaz = &interfaz;
    v->Gaveta = [] {};
    EXPECT_TRUE(v->AbrirTablas(carpeta));
    v->NuevoDocumento();
    v->AsignarCliente(cliente);
    v->AsignarVendedor("V1");
    return v;
  }
  // A line of `codigo`; a price of 0 keeps the customer's list price.
  static void LineaDe(TVentas &v, const char *codigo, double cantidad, double precio = 0) {
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(codigo);
    l.AsignarCantidad(cantidad);
    if (precio) l.AsignarPrecio(precio);
  }
  static void Linea(TVentas &v, double cantidad, double precio = 0) { LineaDe(v, "P1", cantidad, precio); }
  // The payment dialog accepted as it opens, with the document's discount and freight when not 0.
  template <class T>
  static void PagarCon(T &v, double descuento = 0, double flete = 0) {
    v.DialogoFormaPago = [=](TFormaPagoVenta &p) {
      if (descuento) p.AsignarDescuento(descuento);
      if (flete) p.AsignarFlete(flete);
      p.Registrar();
      return p.Aceptado;
    };
  }
  // A return of invoice `numero`, which loads `lineas` lines; `ajustar` takes out or changes
  // what does not come back. Nothing is saved after a failed check in `ajustar`.
  void Devolver(const QString &numero, qsizetype lineas, const std::function<void(TDevolucionVenta &)> &ajustar = {}) {
    TDevolucionVenta d;
    d.Interfaz = &interfaz;
    ASSERT_TRUE(d.AbrirTablas(carpeta));
    d.NuevoDocumento();
    d.CargarDocumento(numero, FCN);
    ASSERT_EQ(d.Lineas.size(), lineas);
    if (ajustar) ajustar(d);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(d.Registrar());
  }
  // The filter's dates: that one day of March 2026.
  static std::function<void(TFiltroReporte &)> ElDia(int dia) {
    return [dia](TFiltroReporte &f) { f.FijarFechas("Fechas", true, QDate(2026, 3, dia), QDate(2026, 3, dia)); };
  }
  // The daily sales report (1) or another of the sales reports.
  rpt::RenderedReport Ventas(int id, const std::function<void(TFiltroReporte &)> &ajustar) {
    if (id == 1)
      return Ejecutar(TRepVentas::IdCatalogo(1), std::make_unique<TRepInformeVenta>(), TRepVentas::Descripcion(1),
                      ajustar);
    return Ejecutar(TRepVentas::IdCatalogo(id), std::make_unique<TRepVentas>(id), TRepVentas::Descripcion(id), ajustar);
  }
  template <class B>
  rpt::RenderedReport Ejecutar(int id, std::unique_ptr<B> b, const TDescripcionFiltro &desc,
                               const std::function<void(TFiltroReporte &)> &ajustar) {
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
  static QStringList De(const rpt::RenderedReport &out, const QString &nombre) {
    return tarsel_test::TextosDe(out, nombre);
  }
  static QStringList Montos(std::initializer_list<double> v) {
    QStringList r;
    for (double x : v) r << Dinero(x);
    return r;
  }

  tarsel_test::DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
  TImpresoraPdfPrueba impresoras;
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TEnlazadorReporte> enlace;
};

// Each document's line in the daily sales report, with its sign, and the day's sums.
//   1. discount 40; without tax 400 - 40 = 360; tax 64 x 360 / 400 = 57.60; total 417.60; cash;
//      cost 4 x 60 = 240; profit 120; 120 / 240 = 50 %.
//   2. 100 + 160 + 90 = 350; tax 56; total 406; credit; cost 240; profit 110; 45.83 %.
//   3. a = 100 / 400: discount 40 x a = 10; without tax 90; tax 16 x 90 / 100 = 14.40; total
//      104.40; cost 60; profit 30, 50 %; every figure, the percentage too, with the sign -1.
//   4. 116 with tax included: without tax 100, tax 16, total 116; cost 60; profit 40, 66.67 %.
TEST_F(MontosDelDia, ElInformeDiarioDaCadaDocumentoConSuSignoYLasSumasDelDia) {
  const rpt::RenderedReport out = Ventas(1, {});
  struct Caso {
    const char *etiqueta;
    QStringList documentos;
    double dia;
  };
  const QList<Caso> casos = {
      {"Descuento", Montos({40, 0, -10, 0}), 30},
      {"MontoSinImpuesto", Montos({360, 350, -90, 100}), 720},
      {"Impuesto", Montos({57.6, 56, -14.4, 16}), 115.2},
      {"MontoOperacion", Montos({417.6, 406, -104.4, 116}), 835.2},
      {"Contado", Montos({417.6, 0, -104.4, 116}), 429.2},
      {"Credito", Montos({0, 406, 0, 0}), 406},
      {"Costo", Montos({240, 240, -60, 60}), 480},
      {"Beneficio", Montos({120, 110, -30, 40}), 240},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.etiqueta);
    EXPECT_EQ(De(out, c.etiqueta), c.documentos);
    EXPECT_EQ(De(out, QStringLiteral("Total") + c.etiqueta), QStringList{Dinero(c.dia)});
  }
  // The percentage keeps the document's sign: a return's profit is taken back.
  const QStringList porcentajes = De(out, "PorcentajeBeneficio");
  ASSERT_EQ(porcentajes.size(), 4);
  EXPECT_TRUE(porcentajes[0].startsWith("50.00")) << porcentajes[0].toStdString();
  EXPECT_TRUE(porcentajes[1].startsWith("45.83")) << porcentajes[1].toStdString();
  EXPECT_TRUE(porcentajes[2].startsWith("-50.00")) << porcentajes[2].toStdString();
  EXPECT_TRUE(porcentajes[3].startsWith("66.67")) << porcentajes[3].toStdString();
  // The day: 240 / 480 = 50 %.
  ASSERT_EQ(De(out, "TotalPorcentajeBeneficio").size(), 1);
  EXPECT_TRUE(De(out, "TotalPorcentajeBeneficio")[0].startsWith("50.00"));
  // Per salesperson: without tax (the freight in it once), and the day's net sales.
  EXPECT_EQ(De(out, "VXV_MontoSinImpuesto"), QStringList{Dinero(720)});
  EXPECT_EQ(De(out, "VXV_TotalOperacion"), QStringList{Dinero(835.2)});
  EXPECT_EQ(De(out, "VXV_Credito"), QStringList{Dinero(406)});
  // Cash flow: 417.60 - 104.40 + 116 in cash.
  EXPECT_EQ(De(out, "MontoEfectivoVentas"), QStringList{Dinero(429.2)});
  // Products billed: 4 + 4 - 1 + 1 units; 360 + 350 - 90 + 100 without tax (each line at its
  // document's adjustment 0.9, 1, 0.9, 1); cost 480.
  EXPECT_EQ(De(out, "PD_TotalCantidadFacturada"), QStringList{Dinero(8)});
  EXPECT_EQ(De(out, "PD_TotalMontoSinImpuesto"), QStringList{Dinero(720)});
  EXPECT_EQ(De(out, "PD_TotalCosto"), QStringList{Dinero(480)});
  EXPECT_EQ(De(out, "PD_TotalBeneficio"), QStringList{Dinero(240)});
}

// A day whose discount and freight leave each line a share that rounds the same way: the products
// billed print, document by document, what the sales section prints for the documents.
// The 11th of March 2026:
//  A. FCN of CN1, three lines of 1 x P1 at 100, discount 1.00: without tax 299.00; a line's share
//     100 x 299 / 300 = 99.667 prints 99.67, and three of them 299.01.
//  B. FCN of CN1, three lines of 1 x P1 at 100, freight 0.50: 300.50; 100.167 -> 100.17, x 3 300.51.
//  C. FCN of NC1 (prices with tax), three lines of 1 x P1 at 116, discount 2.00: total 346.00,
//     without tax 300 x 346 / 348 = 298.276 -> 298.28; a line 100 x 346 / 348 = 99.425 -> 99.43,
//     x 3 298.29.
//  D. DEV of B's second line: 100 and its share of the freight, 0.50 / 3 = 0.167 -> 0.17: 100.17,
//     subtracted.
// The day without tax: 299.00 + 300.50 + 298.28 - 100.17 = 797.61 in both sections, where the
// products, each line rounded on its own, printed 797.64.
TEST_F(MontosDelDia, ElInformeDiarioDaEnSusProductosLoQueDaEnSusVentas) {
  tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-11T10:00:00");
  auto factura = [this](const char *cliente, double precio, double descuento, double flete) {
    auto v = Nueva<TFacturaVenta>(cliente);
    for (int i = 0; i < 3; ++i) Linea(*v, 1, precio);
    PagarCon(*v, descuento, flete);
    EXPECT_TRUE(v->Registrar());
    return v->Numero;
  };
  factura("CN1", 100, 1, 0);
  const QString b = factura("CN1", 100, 0, 0.5);
  factura("NC1", 116, 2, 0);
  ASSERT_NO_FATAL_FAILURE(Devolver(b, 3, [](TDevolucionVenta &d) {
    d.EliminarItem(2);
    d.EliminarItem(0);
    ASSERT_EQ(d.Lineas.size(), 1);
  }));
  // The documents as worked out above.
  EXPECT_EQ(tarsel_test::Numero(carpeta, "SELECT ROUND(SUM(CASE WHEN \"Tipo documento\" = 'DEV' THEN -1 ELSE 1 END * "
                                         "\"Total Factura Sin Imp.\") * 100) FROM TRVTAS WHERE \"Emisión\" = '2026-03-11'"),
            79761);
  const rpt::RenderedReport out =
      Ventas(1, ElDia(11));
  EXPECT_EQ(De(out, "MontoSinImpuesto"), Montos({299, 300.5, 298.28, -100.17}));
  EXPECT_EQ(De(out, "TotalMontoSinImpuesto"), Montos({797.61}));
  EXPECT_EQ(De(out, "PD_MontoSinImpuesto"), Montos({797.61}));
  EXPECT_EQ(De(out, "PD_TotalMontoSinImpuesto"), Montos({797.61}));
}

// Per salesperson, "Monto+Flete" is the document's amount without tax, which holds its freight
// once; "Venta Neta" takes the freight out, and the shares of the day add up to 100 %.
// The 13th of March 2026:
//  A. FCN of CN1 by V1: 2 x P1 at 100 = 200, discount 10, freight 5: without tax 195.
//  B. FCN of CN1 by V2: 1 x P1 at 100: 100.
// The day: 295, freight 5, net 290. V1 195 / 295 = 66.10 %, V2 100 / 295 = 33.90 %, where the
// freight added a second time made V1 200, 67.80 %, and the day 101.70 %.
TEST_F(MontosDelDia, ElInformeDiarioCuentaElFleteUnaVezEnLasVentasPorVendedor) {
  Fila(carpeta, "TBVENDED", {{"Id", "V2"}, {"Nombre", "Vendedor Dos"}, {"Comisión Por Precios", true}});
  tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-13T10:00:00");
  {
    auto v = Nueva<TFacturaVenta>("CN1");
    Linea(*v, 2);
    PagarCon(*v, 10, 5);
    ASSERT_TRUE(v->Registrar());
  }
  {
    auto v = Nueva<TFacturaVenta>("CN1");
    v->AsignarVendedor("V2");
    Linea(*v, 1);
    PagarCon(*v);
    ASSERT_TRUE(v->Registrar());
  }
  const rpt::RenderedReport out =
      Ventas(1, ElDia(13));
  EXPECT_EQ(De(out, "TotalMontoSinImpuesto"), Montos({295}));
  EXPECT_EQ(De(out, "VXV_MontoSinImpuesto"), Montos({195, 100}));
  EXPECT_EQ(De(out, "VXV_Flete"), Montos({5, 0}));
  EXPECT_EQ(De(out, "VXV_VentaNeta"), Montos({190, 100}));
  EXPECT_EQ(De(out, "VXV_TotalMontoSinImpuesto"), Montos({295}));
  EXPECT_EQ(De(out, "VXV_TotalFlete"), Montos({5}));
  EXPECT_EQ(De(out, "VXV_TotalVentaNeta"), Montos({290}));
  const QStringList partes = De(out, "VXV_PorcentajeVentaNeta");
  ASSERT_EQ(partes.size(), 2);
  EXPECT_TRUE(partes[0].startsWith("66.10")) << partes[0].toStdString();
  EXPECT_TRUE(partes[1].startsWith("33.90")) << partes[1].toStdString();
}

// Sales by product category take each line's share of its document so that a document's lines
// add up to it, and the category prints the day's sales to the cent.
// The 11th of March 2026 (all P1, category GEN):
//  A. FCN of CN1, three lines of 1 x P1 at 100, discount 1.00: 299.00; a line 99.667 rounds to
//     99.67, three of them 299.01.
//  B. FCN of CN1, three lines of 1 x P1 at 100, freight 0.50: 300.50; a line 100.167 -> 100.17,
//     three 300.51.
//  C. DEV of B's second line: 100 and its share of the freight, 100.17, subtracted.
// The day without tax: 299.00 + 300.50 - 100.17 = 499.33, where the lines rounded on their own
// printed 499.35.
TEST_F(MontosDelDia, LasVentasPorCategoriaDanLasVentasDelDiaAlCentimo) {
  tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-11T10:00:00");
  auto factura = [this](double descuento, double flete) {
    auto v = Nueva<TFacturaVenta>("CN1");
    for (int i = 0; i < 3; ++i) Linea(*v, 1, 100);
    PagarCon(*v, descuento, flete);
    EXPECT_TRUE(v->Registrar());
    return v->Numero;
  };
  factura(1, 0);
  const QString b = factura(0, 0.5);
  ASSERT_NO_FATAL_FAILURE(Devolver(b, 3, [](TDevolucionVenta &d) {
    d.EliminarItem(2);
    d.EliminarItem(0);
  }));
  auto el11 = ElDia(11);
  const rpt::RenderedReport ventas =
      Ventas(1, el11);
  EXPECT_EQ(De(ventas, "TotalMontoSinImpuesto"), Montos({499.33}));
  const QStringList operacion = De(ventas, "TotalMontoOperacion");
  const rpt::RenderedReport out =
      Ventas(3, el11);
  EXPECT_EQ(De(out, "MontoSinImpuestoPorCat"), Montos({499.33}));
  EXPECT_EQ(De(out, "TotalMontoSinImpuesto"), Montos({499.33}));
  EXPECT_EQ(De(out, "TotalMontoOperacion"), operacion);
}

// A day whose costs add up to nothing: P2 costs 0.10 and sells at 10.00, P3 costs nothing and
// sells at 5.00, both without tax. The 14th of March 2026:
//  1. FCN of 1 x P2: 10.00, cost 0.10.        2. FCN of 2 x P2: 20.00, cost 0.20.
//  3. DEV of invoice 2 whole: -20.00, -0.20.  4. DEV of invoice 1 whole: -10.00, -0.10.
//  5. FCN of 1 x P3: 5.00, cost 0.00.
// The day: without tax 5.00, cost 0.10 + 0.20 - 0.20 - 0.10 = 0.00, profit 5.00: on a cost of
// nothing a profit is 100 %. P2's line in the products billed: 0.00 sold at a cost of 0.00, no
// profit: 0 %. In the sales by category the category BAJ (P2) has sold nothing for nothing:
// 0 %; the total, 5.00 of profit on no cost, 100 %.
TEST_F(MontosDelDia, ElPorcentajeDeBeneficioSaleDeLasCifrasQueLaFilaImprime) {
  Fila(carpeta, "TBCATEGO", {{"Id", "BAJ"}, {"Nombre", "Bajo costo"}, {"Tipo comisión", "0"}});
  Fila(carpeta, "TBCATEGO", {{"Id", "SRV"}, {"Nombre", "Sin costo"}, {"Tipo comisión", "0"}});
  for (auto [id, categoria, costo] : {std::tuple{"P2", "BAJ", 0.1}, std::tuple{"P3", "SRV", 0.0}})
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", categoria}, {"Moneda", "BS"},
                               {"Descripción", QString("Producto ") + id}, {"Precio máximo", 10},
                               {"Costo actual", costo}, {"Costo promedio", costo}, {"Impuesto", 0},
                               {"Exento de Impuesto", true}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-14T10:00:00");
  auto factura = [this](const char *producto, double cantidad, double precio) {
    auto v = Nueva<TFacturaVenta>("CN1");
    LineaDe(*v, producto, cantidad, precio);
    PagarCon(*v);
    EXPECT_TRUE(v->Registrar());
    return v->Numero;
  };
  auto devolver = [this](const QString &numero) { Devolver(numero, 1); };
  const QString uno = factura("P2", 1, 10), dos = factura("P2", 2, 10);
  devolver(dos);
  devolver(uno);
  factura("P3", 1, 5);
  auto el14 = [](TFiltroReporte &f) {
    f.FijarFechas("Fechas", true, QDate(2026, 3, 14), QDate(2026, 3, 14));
    f.FijarMarca("chMostrarProductos", true);
  };
  const rpt::RenderedReport dia =
      Ventas(1, el14);
  EXPECT_EQ(De(dia, "Costo"), Montos({0.1, 0.2, -0.2, -0.1, 0}));
  EXPECT_EQ(De(dia, "TotalCosto"), Montos({0}));
  EXPECT_EQ(De(dia, "TotalBeneficio"), Montos({5}));
  EXPECT_EQ(De(dia, "TotalPorcentajeBeneficio"), QStringList{"100.00 %"});
  EXPECT_EQ(De(dia, "PD_Costo"), Montos({0, 0}));
  EXPECT_EQ(De(dia, "PD_Beneficio"), Montos({0, 5}));
  EXPECT_EQ(De(dia, "PD_PorcentajeBeneficio"), QStringList({"0.00 %", "100.00 %"}));
  EXPECT_EQ(De(dia, "PD_TotalPorcentajeBeneficio"), QStringList{"100.00 %"});
  const rpt::RenderedReport cat =
      Ventas(3, el14);
  EXPECT_EQ(De(cat, "CostoPorCat"), Montos({0, 0}));
  EXPECT_EQ(De(cat, "BeneficioPorCat"), Montos({0, 5}));
  EXPECT_EQ(De(cat, "PorcentajeBeneficioPorCat"), QStringList({"0.00 %", "100.00 %"}));
  EXPECT_EQ(De(cat, "TotalPorcentajeBeneficio"), QStringList{"100.00 %"});
  // The sales relation's day, as the daily report's.
  const rpt::RenderedReport relacion =
      Ventas(2, [&](TFiltroReporte &f) {
                 el14(f);
                 f.FijarMarca("chMostrarCostoBeneficio", true);
               });
  EXPECT_EQ(De(relacion, "TotalCosto"), Montos({0}));
  EXPECT_EQ(De(relacion, "TotalPorcentajeBeneficio"), QStringList{"100.00 %"});
}

// An exempt line beside a taxed one, the invoice's discount shared among them: CN1 buys 1 x E
// (exempt, category EXE) at 100.00 and 1 x T (16 %, category GEN) at 1.00, discount 0.50.
// Without tax 101.00 - 0.50 = 100.50; T's tax 16 % of 1.00 x 100.50 / 101 = 0.1592 -> 0.16;
// total 100.66. E's share without tax 100.50 x 100 / 101 = 99.5050 -> 99.50, T's 1.00; the
// tax is T's alone: EXE prints 99.50 + 0.00 = 99.50 and GEN 1.00 + 0.16 = 1.16, where E's
// share of the total, 100.66 x 100 / 101.16 = 99.5057 -> 99.51, less its share without tax
// printed 0.01 of tax on an exempt sale.
// Then T comes back: its share without tax 1.00 and all the tax, 0.16, total 1.16. GEN has sold
// nothing: 0.00 in every column, where its total share 1.15 less 1.00 on the invoice, and 1.16
// less 1.00 on the return, printed -0.01 of tax.
TEST_F(MontosDelDia, LasVentasPorCategoriaDanElImpuestoDeLasLineas) {
  Fila(carpeta, "TBCATEGO", {{"Id", "EXE"}, {"Nombre", "Exentos"}, {"Tipo comisión", "0"}});
  for (auto [id, categoria, precio, tasa] : {std::tuple{"E", "EXE", 100.0, 0.0}, std::tuple{"T", "GEN", 1.0, 16.0}})
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", categoria}, {"Moneda", "BS"},
                               {"Descripción", QString("Producto ") + id}, {"Precio máximo", precio},
                               {"Costo actual", precio / 2}, {"Costo promedio", precio / 2}, {"Impuesto", tasa},
                               {"Exento de Impuesto", tasa == 0}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-15T10:00:00");
  QString numero;
  {
    auto v = Nueva<TFacturaVenta>("CN1");
    for (const char *producto : {"E", "T"}) LineaDe(*v, producto, 1);
    PagarCon(*v, 0.5);
    ASSERT_TRUE(v->Registrar());
    numero = v->Numero;
  }
  auto el15 = ElDia(15);
  const rpt::RenderedReport out =
      Ventas(3, el15);
  EXPECT_EQ(De(out, "MontoSinImpuestoPorCat"), Montos({99.5, 1}));
  EXPECT_EQ(De(out, "ImpuestoPorCat"), Montos({0, 0.16}));
  EXPECT_EQ(De(out, "MontoOperacionPorCat"), Montos({99.5, 1.16}));
  EXPECT_EQ(De(out, "TotalMontoSinImpuesto"), Montos({100.5}));
  EXPECT_EQ(De(out, "TotalImpuesto"), Montos({0.16}));
  EXPECT_EQ(De(out, "TotalMontoOperacion"), Montos({100.66}));
  ASSERT_NO_FATAL_FAILURE(Devolver(numero, 2, [](TDevolucionVenta &d) { d.EliminarItem(0); }));
  EXPECT_EQ(tarsel_test::Numero(carpeta, "SELECT ROUND(\"Impuesto\" * 100) FROM TRVTAS "
                                         "WHERE \"Tipo documento\" = 'DEV' AND \"Emisión\" = '2026-03-15'"),
            16);
  const rpt::RenderedReport vuelta =
      Ventas(3, el15);
  EXPECT_EQ(De(vuelta, "MontoSinImpuestoPorCat"), Montos({99.5, 0}));
  EXPECT_EQ(De(vuelta, "ImpuestoPorCat"), Montos({0, 0}));
  EXPECT_EQ(De(vuelta, "MontoOperacionPorCat"), Montos({99.5, 0}));
  EXPECT_EQ(De(vuelta, "TotalImpuesto"), Montos({0}));
  EXPECT_EQ(De(vuelta, "TotalMontoOperacion"), Montos({99.5}));
}

// Two equal lines of two categories, each 1 x 2.41 at 16 % (its tax 0.3856): the invoice's tax
// 0.7712 -> 0.77, shared over the lines 0.39 and 0.38 while nothing has come back. One line comes
// back whole: the return takes 0.77 x 0.3856 / 0.7712 = 0.385 -> 0.39 of the tax. That is the
// line's share of the invoice's tax: its category, sold and given back, is 0.00 in every column;
// the other keeps the rest of the invoice, 2.41 and 0.38 of tax, 2.79. Then the other line comes
// back too, with the 0.38 left: both categories 0.00. The second line first, then, on a second
// invoice, the first line first (the first invoice nets to nothing by then). The report printed
// before the return and printed again after it (a preview, then the print) reads the return as a
// new run does.
TEST_F(MontosDelDia, UnaLineaDevueltaEnteraDaEnSuCategoriaLoQueSuDevolucionTomo) {
  Fila(carpeta, "TBCATEGO", {{"Id", "OTR"}, {"Nombre", "Otros"}, {"Tipo comisión", "0"}});
  for (auto [id, categoria] : {std::pair{"T1", "GEN"}, std::pair{"T2", "OTR"}})
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", categoria}, {"Moneda", "BS"},
                               {"Descripción", QString("Producto ") + id}, {"Precio máximo", 2.41},
                               {"Costo actual", 1}, {"Costo promedio", 1}, {"Impuesto", 16.0},
                               {"Exento de Impuesto", false}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-16T10:00:00");
  for (int primera : {1, 0}) {
    SCOPED_TRACE(primera);
    QString numero;
    {
      auto v = Nueva<TFacturaVenta>("CN1");
      for (const char *producto : {"T1", "T2"}) LineaDe(*v, producto, 1);
      PagarCon(*v);
      ASSERT_TRUE(v->Registrar());
      numero = v->Numero;
      ASSERT_DOUBLE_EQ(v->Impuesto(), 0.77);
    }
    EXPECT_EQ(De(Ventas(3, ElDia(16)), "ImpuestoPorCat"), Montos({0.39, 0.38}));
    ASSERT_NO_FATAL_FAILURE(Devolver(numero, 2, [primera](TDevolucionVenta &d) { d.EliminarItem(1 - primera); }));
    // GEN then OTR: the line that came back nets to nothing in its category, the other keeps the
    // rest of the invoice.
    const rpt::RenderedReport otraVez = rpt::Render(*reporte);
    const rpt::RenderedReport una = Ventas(3, ElDia(16));
    const QStringList vendida = Montos({2.41, 0.38, 2.79}), devuelta = Montos({0, 0, 0});
    const QStringList gen = primera == 1 ? vendida : devuelta, otr = primera == 1 ? devuelta : vendida;
    for (const rpt::RenderedReport *r : {&otraVez, &una}) {
      SCOPED_TRACE(r == &una ? "nuevo" : "otra vez");
      EXPECT_EQ(De(*r, "MontoSinImpuestoPorCat"), QStringList({gen[0], otr[0]}));
      EXPECT_EQ(De(*r, "ImpuestoPorCat"), QStringList({gen[1], otr[1]}));
      EXPECT_EQ(De(*r, "MontoOperacionPorCat"), QStringList({gen[2], otr[2]}));
    }
    ASSERT_NO_FATAL_FAILURE(Devolver(numero, 1));
    const rpt::RenderedReport todo = Ventas(3, ElDia(16));
    for (const char *columna : {"MontoSinImpuestoPorCat", "ImpuestoPorCat", "MontoOperacionPorCat"})
      EXPECT_EQ(De(todo, columna), Montos({0, 0})) << columna;
  }
}

// The salesperson's name and the product's description at the longest their fields hold: the
// per-salesperson sales and collections and the billed products print them whole, wrapped in
// their columns, with the day's totals under them.
TEST_F(MontosDelDia, ElInformeDiarioImprimeEnterosElVendedorYLaDescripcionMasLargos) {
  QString nombre, descripcion;
  {
    plat::Table t(carpeta, "TBVENDED");
    t.open();
    nombre = tarsel_test::PalabrasHasta(t.field("Nombre").size());
    ASSERT_TRUE(t.findKey({"V1"}));
    t.edit();
    t.field("Nombre").setString(nombre);
    t.post();
  }
  {
    plat::Table t(carpeta, "TRIVTAS");
    t.open();
    descripcion = tarsel_test::PalabrasHasta(t.field("Descripción").size());
    for (t.first(); !t.eof(); t.next()) {
      t.edit();
      t.field("Descripción").setString(descripcion);
      t.post();
    }
  }
  Fila(carpeta, "TRCXC", {{"Documento", "0000000090"}, {"Tipo documento", "PAG"}, {"Cliente", "CN1"},
                          {"Vendedor", "V1"}, {"Emisión", QDate(2026, 3, 10)}, {"Monto neto", 100.0},
                          {"Impuesto", 16.0}, {"Monto total", 116.0}, {"Efectivo", 116.0}});
  const rpt::RenderedReport out = Ventas(1, {});
  ASSERT_EQ(De(out, "CCobranzaPorVendedor1"), QStringList{nombre});
  EXPECT_EQ(tarsel_test::RevisarTextosLargos(
                out, {nombre, descripcion},
                {"VXV_TotalMontoSinImpuesto", "CXV_TotalMontoSinImpuesto", "PD_TotalCantidadFacturada"}),
            3);
}

// The sales book: the return's row negative, the till's non-contributor sale in its own columns.
//   with tax 417.60 + 406 - 104.40 + 116 = 835.20; contributor bases 360 + 350 - 90 = 620, their
//   tax 57.60 + 56 - 14.40 = 99.20; non-contributor base 100, tax 16.
TEST_F(MontosDelDia, ElLibroDeVentasSumaBasesEImpuestosConLaDevolucionEnNegativo) {
  const rpt::RenderedReport out = Ejecutar(TLibrosISV::IdCatalogo(1), std::make_unique<TLibrosISV>(1),
                                           TLibrosISV::Descripcion(1), {});
  auto *libro = static_cast<TLibrosISV *>(enlace.get());
  const QList<double> esperados = {835.2, 620, 99.2, 100, 16};
  ASSERT_EQ(libro->Totales.size(), esperados.size());
  for (int i = 0; i < esperados.size(); ++i) EXPECT_NEAR(libro->Totales[i], esperados[i], 0.005) << i;
  EXPECT_EQ(De(out, "TotalVentasConISV"), QStringList{"835.20"});
  EXPECT_EQ(De(out, "TotalBaseImpContribuyentes"), QStringList{"620.00"});
  EXPECT_EQ(De(out, "TotalImpContribuyentes"), QStringList{"99.20"});
  EXPECT_EQ(De(out, "TotalBaseImpNoContribuyentes"), QStringList{"100.00"});
  EXPECT_EQ(De(out, "TotalImpNoContribuyentes"), QStringList{"16.00"});
  // One row per invoice and return, none for the credit invoice's receivable.
  EXPECT_EQ(tarsel_test::Numero(carpeta, "SELECT COUNT(*) FROM TRLIBROS"), 4);
  EXPECT_NEAR(tarsel_test::Numero(carpeta, "SELECT \"Total con impuesto\" FROM TRLIBROS WHERE \"Tipo documento\" = 'DEV'"),
              -104.4, 0.005);
}

// The salesperson's commission, line by line at the rate of its price level, less the return's.
//   1. 10 % of (400 - 0.1 x 400) = 36.00.
//   2. 10 % of 100 = 10.00; 6 % of 160 = 9.60; 90 lies between the offer and the top price: 6 %
//      of 90 = 5.40; 25.00, 25 / 350 = 7.14 %.
//   3. the returned unit at the top price: 10 % of (100 - 0.1 x 100) = 9.00, taken back.
//   4. 10 % of 100 = 10.00.
//   The sales amount: 360 + 350 - 90 + 100 = 720; commission 36 + 25 - 9 + 10 = 62; 8.61 %.
TEST_F(MontosDelDia, LaComisionSigueElNivelDePrecioDeCadaLineaYLaDevolucionLaDescuenta) {
  EXPECT_EQ(tarsel_test::Numero(carpeta, "SELECT Comisión FROM TRVTAS WHERE Documento = '0000000002'"), 25);
  EXPECT_NEAR(tarsel_test::Numero(carpeta, "SELECT \"% Comisión\" FROM TRVTAS WHERE Documento = '0000000002'"), 7.14, 1e-9);
  EXPECT_NEAR(tarsel_test::Numero(carpeta, "SELECT Comisión FROM TRVTAS WHERE \"Tipo documento\" = 'DEV'"), 9, 1e-9);
  const rpt::RenderedReport out = Ejecutar(TRepVentas::IdCatalogo(6), std::make_unique<TRepComisionVendedor>(),
                                           TRepVentas::Descripcion(6), {});
  EXPECT_EQ(De(out, "ResumenMontoVenta"), QStringList{"720.00"});
  EXPECT_EQ(De(out, "ResumenComisionVenta"), QStringList{"62.00"});
  ASSERT_EQ(De(out, "ResumenPorcComisionVenta").size(), 1);
  EXPECT_TRUE(De(out, "ResumenPorcComisionVenta")[0].startsWith("8.61")) << De(out, "ResumenPorcComisionVenta")[0].toStdString();
  // Document by document, the return's commission negative.
  const rpt::RenderedReport det = Ejecutar(TRepVentas::IdCatalogo(6), std::make_unique<TRepComisionVendedor>(),
                                           TRepVentas::Descripcion(6), [](TFiltroReporte &f) { f.FijarEleccion("rgComVen", 1); });
  EXPECT_EQ(De(det, "TipoV"), QStringList({"FCN", "FCR", "DEV", "FCN"}));
  EXPECT_EQ(De(det, "MontoOperacionSinImpuesto"), Montos({360, 350, -90, 100}));
  EXPECT_EQ(De(det, "TotalComisionVenta"), QStringList{"62.00"});
}

// Profit per product for the open month: P2 bought 10 at 5 and 10 at 7, 2 of the dearer ones
// returned to the provider; sold 5 at 10 with a tenth off the invoice while its average cost was
// 6, 2 of them returned, then sold 3 at 10 at an average cost of 6.20.
//   bought 10 + 10 - 2 = 18 for 50 + 70 - 14 = 106;
//   sold 5 - 2 + 3 = 6 units carrying a cost; sales 50 x 0.9 - 20 x 0.9 + 30 = 57;
//   cost of sales 30 - 12 + 18.60 = 36.60; profit 57 - 36.60 = 20.40; 20.40 / 36.60 = 55.74 %.
TEST_F(MontosDelDia, LaUtilidadDelProductoCompradoADosCostosYDevueltoEnParte) {
  Fila(carpeta, "TBINVENT", {{"Id", "P2"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto P2"}, {"Precio máximo", 10}, {"Costo actual", 6},
                             {"Costo promedio", 6}, {"Impuesto", 0}, {"Exento de Impuesto", true},
                             {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  auto compra = [this](const char *doc, const char *tipo, double cantidad, double total) {
    Fila(carpeta, "TRICMPS", {{"Documento", doc}, {"Tipo documento", tipo}, {"Proveedor", "PR1"}, {"Orden", 1},
                              {"Fecha", QDate(2026, 3, 5)}, {"Id Producto", "P2"}, {"Id Categoría", "GEN"},
                              {"Cantidad", cantidad}, {"Total", total}, {"Status", "R"}});
  };
  compra("A-1", "FCM", 10, 50);
  compra("A-2", "FCM", 10, 70);
  compra("D-1", "DVC", 2, 14);
  tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-12T10:00:00");
  QString primera;
  {
    auto v = Nueva<TFacturaVenta>("CN1");
    LineaDe(*v, "P2", 5);
    PagarCon(*v, 5);
    ASSERT_TRUE(v->Registrar());
    primera = v->Numero;
  }
  ASSERT_NO_FATAL_FAILURE(Devolver(primera, 1, [](TDevolucionVenta &d) { d.Lineas[0].AsignarCantidad(2); }));
  ASSERT_TRUE(datos.Sql("UPDATE TBINVENT SET \"Costo promedio\" = 6.2, \"Costo actual\" = 6.2 WHERE Id = 'P2'"));
  {
    auto v = Nueva<TFacturaVenta>("CN1");
    LineaDe(*v, "P2", 3);
    PagarCon(*v);
    ASSERT_TRUE(v->Registrar());
  }
  const rpt::RenderedReport out = Ejecutar(TProductosMult::IdCatalogo(3), std::make_unique<TProductosMult>(3),
                                           TProductosMult::Descripcion(3),
                                           [](TFiltroReporte &f) { f.FijarRango("ID", "P2", "P2"); });
  struct Caso {
    const char *etiqueta;
    QString valor;
  };
  for (const Caso &c : {Caso{"UnidadesCompradas", "18"}, Caso{"MontoCompras", "106.00"},
                        Caso{"UnidadesVendidasConCosto", "6"}, Caso{"UnidadesVendidasSinCosto", "0"},
                        Caso{"MontoVentas", "57.00"}, Caso{"CostoVentas", "36.60"}, Caso{"Beneficio", "20.40"},
                        Caso{"TotalFinalBeneficio", "20.40"}}) {
    SCOPED_TRACE(c.etiqueta);
    const QStringList v = De(out, c.etiqueta);
    ASSERT_EQ(v.size(), 1);
    EXPECT_DOUBLE_EQ(QLocale::c().toDouble(QString(v[0]).remove(',').remove('%').trimmed()), QLocale::c().toDouble(c.valor));
  }
  ASSERT_EQ(De(out, "PorcentajeBeneficio").size(), 1);
  EXPECT_TRUE(De(out, "PorcentajeBeneficio")[0].startsWith("55.74")) << De(out, "PorcentajeBeneficio")[0].toStdString();
}

}  // namespace
