// The sales reports over invoices saved by the invoice object (a return row beside them): what
// each report adds, keeps out and says of its conditions, checked against sums read with SQL,
// and printed to PDF through the report window.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/widgets/progreso.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "printing/ventanas/formulario_reporte.h"
#include "accounts/cuentas.h"
#include "accounts/forma_pago.h"
#include "reports/cierre_caja.h"
#include "reports/comisiones.h"
#include "reports/informe_ventas.h"
#include "reports/repventas.h"
#include "sales/control_caja.h"
#include "reports/ventanas/modulo_reportes.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "sales/punto_venta.h"
#include "support/pdf_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Numero;
using tarsel_test::SesionPrueba;
using tarsel_test::TextoPdf;
using tarsel_test::Fila;
using tarsel_test::TInterfazVentasPrueba;
using tarsel_test::DatosMaestros;
using tarsel_test::TImpresoraPdfPrueba;

class RepVentas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    contexto->RutaReportes = QDir(carpeta).filePath("../Reportes");
    InstalarLayoutsPredeterminados(contexto->RutaReportes, carpeta);
    FijarSistemaImpresoras(&impresoras);
    RegistrarReportes();
    Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
    Fila(carpeta, "TBCATEGO", {{"Id", "HER"}, {"Nombre", "Herramientas"}, {"Tipo comisión", "0"}});
    Fila(carpeta, "TBVENDED", {{"Id", "V1"}, {"Nombre", "Vendedor Uno"}, {"Comisión por cobranza", 5.0},
                               {"Comisión Por Precios", true}, {"Comisión precio máximo", 10.0}});
    Fila(carpeta, "TBVENDED", {{"Id", "V2"}, {"Nombre", "Vendedora Dos"}, {"Comisión por cobranza", 0.0},
                               {"Comisión Por Precios", true}, {"Comisión precio máximo", 5.0}});
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Ferretería Uno"}, {"R.I.F.", "J-1"}, {"Categoría", "A"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "NC1"}, {"Nombre", "Bodega Dos"}, {"Categoría", "B"}, {"Denominación fiscal", "NC"},
                               {"Tipo de precio", "1"}, {"Días de crédito", 30}, {"Límite de crédito", 10000}});
    Producto("P1", "HER", 10, 0, 4);
    Producto("P2", "GEN", 50, 16, 10);
    // The 10th: an invoice of 10 x 10 and a return of 3 of them; the 11th: 2 x 50 + 16 % tax.
    {
      tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-10T09:30:00");
      Vender("CN1", "V1", "P1", 10);
      Devolver("0000000001", 3);
    }
    {
      tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-11T16:00:00");
      Vender("NC1", "V2", "P2", 2);
      // Kept pending: in no sales sum, in the pending transactions.
      auto v = Nueva("CN1", "V1");
      Linea(*v, "P1", 30);
      ASSERT_TRUE(v->RegistrarPendiente());
    }
  }
  void TearDown() override {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
    FijarSistemaImpresoras(nullptr);
  }

  void Producto(const QString &id, const QString &cat, double precio, double impuesto, double costo) {
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", cat}, {"Moneda", "BS"},
                               {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", precio},
                               {"Costo actual", costo}, {"Costo promedio", costo}, {"Impuesto", impuesto},
                               {"Exento de Impuesto", impuesto == 0}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  }
  std::unique_ptr<TFacturaVenta> Nueva(const QString &cliente, const QString &vendedor) {
    auto v = std::make_unique<TFacturaVenta>();
    v->Interfaz = &interfaz;
    v->Gaveta = [] {};
    EXPECT_TRUE(v->AbrirTablas(carpeta));
    v->NuevoDocumento();
    v->AsignarCliente(cliente);
    v->AsignarVendedor(vendedor);
    return v;
  }
  static void Linea(TVentas &v, const QString &codigo, double cantidad) {
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(codigo);
    l.AsignarCantidad(cantidad);
  }
  // A cash sale, paid as the dialog leaves it.
  void Vender(const QString &cliente, const QString &vendedor, const QString &producto, double cantidad) {
    auto v = Nueva(cliente, vendedor);
    Linea(*v, producto, cantidad);
    v->DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_TRUE(v->Registrar());
  }
  // A return of part of an invoice's goods, saved by the sales return object.
  void Devolver(const QString &factura, double cantidad) {
    TDevolucionVenta d;
    d.Interfaz = &interfaz;
    ASSERT_TRUE(d.AbrirTablas(carpeta));
    d.NuevoDocumento();
    d.CargarDocumento(factura, FCN);
    ASSERT_EQ(d.Lineas.size(), 1);
    d.Lineas[0].AsignarCantidad(cantidad);
    ASSERT_TRUE(d.Registrar());
  }
  double Num(const QString &sql) const { return Numero(carpeta, sql); }
  rpt::RenderedReport Ejecutar(int tipo, const std::function<void(TFiltroReporte &)> &ajustar) {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte = std::make_unique<rpt::Report>();
    const int id = tipo == 4 ? TRepCierreCajaDiaria::IdCatalogo() : TRepVentas::IdCatalogo(tipo);
    EXPECT_TRUE(rpt::LayoutFile::load(QDir(Contexto().RutaReportes).filePath(CodigoReporte(id) + ".QR2"), *reporte));
    reporte->openDataSets(carpeta);
    reporte->vocabulary = VocabularioTarsel();
    if (tipo == 4)
      enlace = std::make_unique<TRepCierreCajaDiaria>();
    else if (tipo == 6)
      enlace = std::make_unique<TRepComisionVendedor>();
    else if (tipo == 1)
      enlace = std::make_unique<TRepInformeVenta>();
    else
      enlace = std::make_unique<TRepVentas>(tipo);
    EXPECT_TRUE(enlace->Enlazar(*reporte));
    TFiltroReporte filtro(tipo == 4 ? TRepCierreCajaDiaria::Descripcion() : TRepVentas::Descripcion(tipo), QDate(2026, 3, 11));
    filtro.FijarFechas("Fechas", true, QDate(2026, 3, 1), QDate(2026, 3, 31));
    if (ajustar) ajustar(filtro);
    enlace->AplicarFiltro(filtro);
    return rpt::Render(*reporte);
  }
  static QStringList De(const rpt::RenderedReport &out, const QString &nombre) {
    return tarsel_test::TextosDe(out, nombre);
  }
  static QString Dinero(double v) { return QLocale::c().toString(v, 'f', 2); }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
  TImpresoraPdfPrueba impresoras;
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TRepVentas> enlace;
};

const char *kNetoSql =
    "SELECT SUM(CASE WHEN \"Tipo documento\" = 'DEV' THEN -1 ELSE 1 END * \"Total Factura Sin Imp.\") FROM TRVTAS "
    "WHERE Status NOT IN ('A', 'T') AND Emisión BETWEEN '%1' AND '%2'";

TEST(PorcentajeBeneficio, SobreUnCostoCeroEsCienCeroOMenosCien) {
  struct Caso {
    double beneficio, costo, esperado;
  };
  // Sums of cents leave crumbs: 0.1 + 0.2 - 0.2 - 0.1 is 2.8e-17, a cost that prints 0.00.
  const double migaja = 0.1 + 0.2 - 0.2 - 0.1;
  for (const Caso &c : {Caso{42, 28, 150}, Caso{5, 0, 100}, Caso{0, 0, 0}, Caso{-5, 0, -100}, Caso{0, 10, 0},
                        Caso{-5, 10, -50}, Caso{5, migaja, 100}, Caso{-migaja, migaja, 0}, Caso{3 * migaja, -migaja, 0},
                        Caso{-5, -migaja, -100}, Caso{0.004, 0.2, 0}, Caso{1, 0.004, 100}})
    EXPECT_DOUBLE_EQ(PorcentajeBeneficio(c.beneficio, c.costo), c.esperado) << c.beneficio << " / " << c.costo;
}

TEST_F(RepVentas, LaRelacionRestaLasDevolucionesYLasCuenta) {
  // The SQL sums of what the objects saved: 100 - 30 on the 10th, 100 on the 11th.
  const double netoDia10 = Num(QString::fromUtf8(kNetoSql).arg("2026-03-10", "2026-03-10"));
  const double netoMes = Num(QString::fromUtf8(kNetoSql).arg("2026-03-01", "2026-03-31"));
  ASSERT_DOUBLE_EQ(netoDia10, 70);
  ASSERT_DOUBLE_EQ(netoMes, 170);
  struct Caso {
    const char *que;
    std::function<void(TFiltroReporte &)> ajustar;
    double neto;
    int facturas, devoluciones;
    QStringList dias;
  };
  const QList<Caso> casos = {
      {"the month, one line a day", {}, netoMes, 2, 1, {"70.00", "100.00"}},
      {"the 10th alone", [](TFiltroReporte &f) { f.FijarFechas("Fechas", true, QDate(2026, 3, 10), QDate(2026, 3, 10)); },
       netoDia10, 1, 1, {"70.00"}},
      {"vendor V2", [](TFiltroReporte &f) { f.FijarRango("IDVen", "V2", "V2"); }, 100, 1, 0, {"100.00"}},
      {"customers of category A", [](TFiltroReporte &f) { f.FijarRango("IDCatCli", "A", "A"); }, 70, 1, 1, {"70.00"}},
      {"lines of product P1", [](TFiltroReporte &f) { f.FijarCondicion("IDProducto", 'I', "P1"); }, 70, 1, 1, {"70.00"}},
      {"lines of product P2", [](TFiltroReporte &f) { f.FijarCondicion("IDProducto", 'I', "P2"); }, 100, 1, 0, {"100.00"}},
      {"lines other than P2", [](TFiltroReporte &f) { f.FijarCondicion("IDProducto", 'D', "P2"); }, 70, 1, 1, {"70.00"}},
      {"the morning", [](TFiltroReporte &f) { f.FijarHoras("chEntreLasHoras", true, 0, 11 * 60 + 59); }, 70, 1, 1,
       {"70.00"}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.que);
    const rpt::RenderedReport out = Ejecutar(2, c.ajustar);
    EXPECT_DOUBLE_EQ(enlace->General[2], c.neto);
    EXPECT_EQ(enlace->NumeroFacturas, c.facturas);
    EXPECT_EQ(enlace->NumeroDevoluciones, c.devoluciones);
    EXPECT_EQ(De(out, "MontoSinImpuesto"), c.dias);
    EXPECT_EQ(De(out, "TotalMontoSinImpuesto"), QStringList{Dinero(c.neto)});
  }
  // The 10th: cost 40 - 12 = 28, profit 70 - 28 = 42, 150 %.
  const rpt::RenderedReport dia =
      Ejecutar(2, [](TFiltroReporte &f) { f.FijarFechas("Fechas", true, QDate(2026, 3, 10), QDate(2026, 3, 10)); });
  EXPECT_EQ(De(dia, "TotalCosto"), QStringList{"28.00"});
  EXPECT_EQ(De(dia, "TotalBeneficio"), QStringList{"42.00"});
  EXPECT_EQ(De(dia, "TotalPorcentajeBeneficio"), QStringList{"150.00 %"});
  EXPECT_EQ(De(dia, "TituloReporte"), QStringList{"Relación de Ventas del día 10/03/2026"});
  // Without "Mostrar Costo y Beneficio" those columns print empty.
  const rpt::RenderedReport sin = Ejecutar(2, [](TFiltroReporte &f) { f.FijarMarca("chMostrarCostoBeneficio", false); });
  EXPECT_EQ(De(sin, "TotalCosto"), QStringList{""});
}

TEST_F(RepVentas, AgrupadaPorVendedorCadaGrupoSumaLoSuyo) {
  const rpt::RenderedReport out = Ejecutar(2, [](TFiltroReporte &f) {
    f.FijarEleccion("cbAgruparPor", 2);
    f.FijarEleccion("rgTransacciones", 0);
    f.FijarMarca("chMostrarDetallesTransaccion", true);
  });
  EXPECT_EQ(De(out, "EtiquetaGrupo"), QStringList({"Vendedor Vendedor Uno", "Vendedor Vendedora Dos"}));
  EXPECT_EQ(De(out, "TotalMontoSinImpuestoPorGrupo"), QStringList({"70.00", "100.00"}));
  // Each transaction with its sign.
  EXPECT_EQ(De(out, "MontoSinImpuesto"), QStringList({"100.00", "-30.00", "100.00"}));
  EXPECT_EQ(De(out, "DocTipo"), QStringList({"FCN", "DEV", "FCN"}));
}

// Four sales of one day whose vendors and customers alternate (V2, V1, V1, V2; CN1, NC1, CN1, NC1),
// grouped by vendor and by customer: each group once, in the order of its code, its total the sum
// of its own sales: V1 10 + 30 = 40, V2 20 + 50 = 70; CN1 20 + 30 = 50, NC1 10 + 50 = 60; 110 in
// all.
TEST_F(RepVentas, AgrupadaConVentasAlternadasCadaGrupoSaleUnaVez) {
  {
    tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-12T10:00:00");
    Vender("CN1", "V2", "P1", 2);
    Vender("NC1", "V1", "P1", 1);
    Vender("CN1", "V1", "P1", 3);
    Vender("NC1", "V2", "P1", 5);
    // Kept pending in the same alternation, for the pending transactions.
    for (const char *vendedor : {"V2", "V1", "V1", "V2"}) {
      auto v = Nueva("CN1", vendedor);
      Linea(*v, "P1", 1);
      ASSERT_TRUE(v->RegistrarPendiente());
    }
  }
  const struct {
    int grupo;
    QStringList etiquetas, totales;
  } casos[] = {
      {2, {"Vendedor Vendedor Uno", "Vendedor Vendedora Dos"}, {"40.00", "70.00"}},
      {1, {"Cliente Ferretería Uno", "Cliente Bodega Dos"}, {"50.00", "60.00"}},
  };
  for (const auto &c : casos)
    for (int transacciones : {0, 1}) {
      SCOPED_TRACE(std::to_string(c.grupo) + (transacciones == 0 ? " each transaction" : " a line a day"));
      const rpt::RenderedReport out = Ejecutar(2, [&](TFiltroReporte &f) {
        f.FijarFechas("Fechas", true, QDate(2026, 3, 12), QDate(2026, 3, 12));
        f.FijarEleccion("cbAgruparPor", c.grupo);
        f.FijarEleccion("rgTransacciones", transacciones);
        f.FijarMarca("chMostrarDetallesTransaccion", true);
      });
      EXPECT_EQ(De(out, "EtiquetaGrupo"), c.etiquetas);
      EXPECT_EQ(De(out, "TotalMontoSinImpuestoPorGrupo"), c.totales);
      EXPECT_EQ(De(out, "TotalMontoSinImpuesto"), QStringList{"110.00"});
    }
  // The day's reports that group their sales by vendor (row by row, the only way they group):
  // the daily sales report and the cash closing.
  const struct {
    int tipo;
    const char *total;
  } diarios[] = {{1, "TotalGrupoMontoSinImpuesto"}, {4, "TotalGrupoVentaTotal"}};
  for (const auto &d : diarios) {
    SCOPED_TRACE(d.tipo);
    const rpt::RenderedReport out = Ejecutar(d.tipo, [&](TFiltroReporte &f) {
      f.FijarFechas("Fechas", true, QDate(2026, 3, 12), QDate(2026, 3, 12));
      f.FijarEleccion("rxAgruparVentas", TRepVentas::kGrupoVendedor);
      f.FijarMarca("chDetalleVentas", true);
    });
    EXPECT_EQ(De(out, "TituloGrupoDetalleVentas"), QStringList({"Vendedor Vendedor Uno", "Vendedor Vendedora Dos"}));
    EXPECT_EQ(De(out, d.total), QStringList({"40.00", "70.00"}));
  }
  // The pending transactions grouped by vendor: each vendor once.
  const rpt::RenderedReport pendientes = Ejecutar(5, [](TFiltroReporte &f) {
    f.FijarFechas("Fechas", true, QDate(2026, 3, 12), QDate(2026, 3, 12));
    f.FijarEleccion("cbAgruparPor", 2);
  });
  EXPECT_EQ(De(pendientes, "EtiquetaGrupo1"), QStringList({"Vendedor Vendedor Uno", "Vendedor Vendedora Dos"}));
  EXPECT_EQ(De(pendientes, "Campo1_2").size(), 4);
}

TEST_F(RepVentas, PorCategoriaSumaCantidadesYMontosDeLasLineas) {
  const rpt::RenderedReport out = Ejecutar(3, {});
  // Lines of registered invoices only (the pending one's 3 x P1 is left out).
  EXPECT_EQ(De(out, "CatId"), QStringList({"GEN", "HER"}));
  // The 3 returned are taken off the 10 sold.
  EXPECT_EQ(De(out, "CantidadPorCat"), QStringList({"2.00", "7.00"}));
  EXPECT_EQ(De(out, "MontoSinImpuestoPorCat"), QStringList({"100.00", "70.00"}));
  EXPECT_EQ(De(out, "MontoOperacionPorCat"), QStringList({"116.00", "70.00"}));
  EXPECT_EQ(De(out, "TotalMontoSinImpuesto"), QStringList({"170.00"}));
  EXPECT_EQ(De(out, "TotalCosto"), QStringList({"48.00"}));
  // Summarised by salesperson within each category.
  const rpt::RenderedReport ven = Ejecutar(3, [](TFiltroReporte &f) { f.FijarEleccion("cbAgruparPor", 1); });
  EXPECT_EQ(De(ven, "VenNombre"), QStringList({"Vendedora Dos", "Vendedor Uno"}));
  EXPECT_EQ(De(ven, "MontoSinImpuestoPorGrupo"), QStringList({"100.00", "70.00"}));
  EXPECT_EQ(De(ven, "TotalMontoSinImpuestoPorCat"), QStringList({"100.00", "70.00"}));
}

// Summarised by salesperson within each category, with a filter that leaves out the last row of
// a category: GEN sold by V1 (50.00) and by V2 (100.00, filtered out), then HER by V1 (100.00
// sold, 30.00 returned). HER's row prints under its own heading and total, never under GEN's.
TEST_F(RepVentas, PorCategoriaYVendedorCadaCategoriaLlevaSusFilas) {
  {
    tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-12T10:00:00");
    Vender("CN1", "V1", "P2", 1);
  }
  const rpt::RenderedReport out = Ejecutar(3, [](TFiltroReporte &f) {
    f.FijarEleccion("cbAgruparPor", 1);
    f.FijarRango("IDVen", "V1", "V1");
  });
  EXPECT_EQ(De(out, "GCatId"), QStringList({"GEN", "HER"}));
  EXPECT_EQ(De(out, "VenNombre"), QStringList({"Vendedor Uno", "Vendedor Uno"}));
  EXPECT_EQ(De(out, "MontoSinImpuestoPorGrupo"), QStringList({"50.00", "70.00"}));
  EXPECT_EQ(De(out, "TotalMontoSinImpuestoPorCat"), QStringList({"50.00", "70.00"}));
  EXPECT_EQ(De(out, "TotalMontoSinImpuesto"), QStringList({"120.00"}));
}

TEST_F(RepVentas, LasPendientesDicenQueTransaccionesIncluyen) {
  const rpt::RenderedReport out = Ejecutar(5, {});

  EXPECT_EQ(De(out, "CampoCondiciones").join(" | ").simplified().toStdString(),
            "Fechas: Desde 01/03/2026 Hasta 31/03/2026 Transacciones incluidas: FCN, PVT, NET, DEP, CHQ, TRF");
  // The memo takes its lines and the band grows with it.
  const auto *memo = reporte->findAs<rpt::Memo>("CampoCondiciones");
  EXPECT_EQ(memo->height, 32);
  EXPECT_EQ(reporte->findBand("Condiciones")->height, memo->top + memo->height + 6 + 1);
  // Only the pending invoice; the registered ones and the return are not pending.
  EXPECT_EQ(De(out, "Campo1_2"), QStringList({"*000000000"}));
  // Its products only when asked for.
  EXPECT_TRUE(De(out, "Producto1").isEmpty());
  const rpt::RenderedReport productos = Ejecutar(5, [](TFiltroReporte &f) { f.FijarMarca("chMostrarProductosPorDoc", true); });
  EXPECT_EQ(De(productos, "Producto1"), QStringList({"P1"}));
  EXPECT_EQ(De(productos, "Cantidad1"), QStringList({"30.00"}));
  // Grouped by salesperson, the title names the salesperson of the documents under it.
  const rpt::RenderedReport grupos = Ejecutar(5, [](TFiltroReporte &f) { f.FijarEleccion("cbAgruparPor", 2); });
  EXPECT_EQ(De(grupos, "EtiquetaGrupo1"), QStringList({"Vendedor Vendedor Uno"}));
  // Without invoices ticked, nothing of it is left.
  EXPECT_TRUE(Ejecutar(5, [](TFiltroReporte &f) { f.FijarTipos("Tipos", {NET, PVT}); }).pages.isEmpty() ||
              De(Ejecutar(5, [](TFiltroReporte &f) { f.FijarTipos("Tipos", {NET, PVT}); }), "Campo1_2").isEmpty());
}

TEST_F(RepVentas, LaRelacionSeImprimeEnPdfDesdeSuVentana) {
  const QString pdf = QDir(carpeta).filePath("../relvta.pdf");
  tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + pdf);
  tarsel_test::ScopedEnv fecha("TARSEL_FECHA", "2026-03-11T18:00:00");
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(4375));
  ASSERT_TRUE(f);
  f->Control<QRadioButton>("rbEntreLosDias")->setChecked(true);
  f->Control<QDateEdit>("FechaDesde")->setDate(QDate(2026, 3, 10));
  f->Control<QDateEdit>("FechaHasta")->setDate(QDate(2026, 3, 10));
  f->MostrarPreliminar = [](rpt::Report &, const std::function<void()> &imprimir) { imprimir(); };
  f->PreviewClick();
  ASSERT_TRUE(QFile::exists(pdf));
  const QString texto = TextoPdf(pdf);
  const double neto = Num(QString::fromUtf8(kNetoSql).arg("2026-03-10", "2026-03-10"));
  EXPECT_TRUE(texto.contains(QRegularExpression("Devoluciones:\\s+1"))) << texto.toStdString();
  EXPECT_TRUE(texto.contains(QRegularExpression("Facturas:\\s+1")));
  for (const QString &s : {QStringLiteral("Relación de Ventas del día 10/03/2026"), Dinero(neto),
                           QStringLiteral("Fechas: Desde 10/03/2026 Hasta 10/03/2026"), QStringLiteral("Página 1 de 1")})
    EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
  if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
    QFile::copy(pdf, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath("RELVTA.pdf"));
}

TEST_F(RepVentas, LasComisionesSiguenLosPorcentajesDeCadaVendedor) {
  // By SQL: the sales commissions stored with each registered document (a return subtracts), and
  // the collections of cash invoices at the salesperson's collection percentage.
  auto venta = [this](const char *v) {
    return Num(QStringLiteral("SELECT SUM(CASE WHEN \"Tipo documento\" = 'DEV' THEN -1 ELSE 1 END * Comisión) FROM TRVTAS "
                              "WHERE Vendedor = '%1' AND Status NOT IN ('A', 'T')").arg(v));
  };
  auto cobro = [this](const char *v) {
    return Num(QStringLiteral("SELECT SUM(CASE WHEN t.\"Tipo documento\" = 'DEV' THEN -1 ELSE 1 END * t.\"Total Factura Sin Imp.\" "
                              "* v.\"Comisión por cobranza\" / 100) FROM TRVTAS t JOIN TBVENDED v ON v.Id = t.Vendedor "
                              "WHERE t.Vendedor = '%1' AND t.Status NOT IN ('A', 'T') AND (t.\"Tipo documento\" = 'FCN' OR "
                              "t.\"Tipo documento cancelado\" = 'FCN')").arg(v));
  };
  ASSERT_DOUBLE_EQ(venta("V1"), 7);  // 10 % of 100, less 10 % of the 30 returned
  ASSERT_DOUBLE_EQ(venta("V2"), 5);
  ASSERT_DOUBLE_EQ(cobro("V1"), 3.5);
  const rpt::RenderedReport out = Ejecutar(6, {});
  EXPECT_EQ(De(out, "ResNombre"), QStringList({"Vendedor Uno", "Vendedora Dos"}));
  EXPECT_EQ(De(out, "ResumenComisionVenta"), QStringList({Dinero(venta("V1")), Dinero(venta("V2"))}));
  EXPECT_EQ(De(out, "ResumenComisionCobranza"), QStringList({Dinero(cobro("V1")), "0.00"}));
  EXPECT_EQ(De(out, "ResumenComision"), QStringList({"10.50", "5.00"}));
  EXPECT_EQ(De(out, "TotalResumenComision"), QStringList({"15.50"}));
  // Without sales commissions, a salesperson whose collections earn nothing gets no line.
  const rpt::RenderedReport cobros = Ejecutar(6, [](TFiltroReporte &f) { f.FijarMarca("chIncluirComisionesVenta", false); });
  EXPECT_EQ(De(cobros, "ResNombre"), QStringList({"Vendedor Uno"}));
  // Document by document.
  const rpt::RenderedReport det = Ejecutar(6, [](TFiltroReporte &f) { f.FijarEleccion("rgComVen", 1); });
  EXPECT_EQ(De(det, "VenNombre"), QStringList({"Vendedor Uno", "Vendedora Dos"}));
  EXPECT_EQ(De(det, "TipoV"), QStringList({"FCN", "DEV", "FCN"}));
  EXPECT_EQ(De(det, "TotalComisionVenta"), QStringList({"7.00", "5.00"}));
  EXPECT_EQ(De(det, "ComisionCobranzaVTA"), QStringList({"5.00", "-1.50", "0.00"}));
  EXPECT_EQ(De(det, "TotalComisionFinal"), QStringList({"15.50"}));
  // Without the documents of commission zero, collections at 0 % are not listed.
  const rpt::RenderedReport sinCero = Ejecutar(6, [](TFiltroReporte &f) {
    f.FijarEleccion("rgComVen", 1);
    f.FijarMarca("chMostrarComisionCero", false);
  });
  EXPECT_EQ(De(sinCero, "ComisionCobranzaVTA"), QStringList({"5.00", "-1.50"}));
}

TEST_F(RepVentas, CadaReporteSeImprimeEnPdfDesdeSuVentana) {
  tarsel_test::ScopedEnv fecha("TARSEL_FECHA", "2026-03-11T18:00:00");
  struct Caso {
    int id;
    QStringList textos;
  };
  const QList<Caso> casos = {
      {4580, {"Relación de Ventas por Categoría de Productos entre el 01/03/2026 y el 31/03/2026", "Herramientas",
              "170.00"}},
      {4414, {"Transacciones de Ventas Pendientes entre el 01/03/2026 y el 31/03/2026",
              "Transacciones incluidas: FCN, PVT, NET, DEP, CHQ, TRF", "*000000000", "300.00"}},
      {4360, {"Comisiones de Vendedores entre el 01/03/2026 y el 31/03/2026", "Vendedor Uno", "10.50", "15.50"}},
      {4600, {"Informe diario de Ventas entre el 01/03/2026 y el 31/03/2026", "Vendedora Dos", "-30.00", "70.00"}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.id);
    const QString pdf = QDir(carpeta).filePath(QStringLiteral("../%1.pdf").arg(c.id));
    tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + pdf);
    std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(c.id));
    ASSERT_TRUE(f);
    f->Control<QRadioButton>("rbEntreLosDias")->setChecked(true);
    f->MostrarPreliminar = [](rpt::Report &, const std::function<void()> &imprimir) { imprimir(); };
    f->PreviewClick();
    ASSERT_TRUE(QFile::exists(pdf));
    const QString texto = TextoPdf(pdf);
    for (const QString &s : c.textos) EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
    if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
      QFile::copy(pdf, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath(CodigoReporte(c.id) + ".pdf"));
  }
}

// A day at the shop, as a person goes through it: at the desk a credit sale to a customer who
// withholds 75 % (2 x 50.00 + 16 % tax: 75.00 withheld, 41.00 on credit), that credit then paid
// in "Cuentas por Cobrar"; at the till a cash sale of 3 x 10.00 and another of the same put on
// hold (pending), all by "Vendedor Uno". The daily report launched from its window for that day
// with its shipped layout: the salesperson's shares are of the sales its rows count, the one on
// hold being no sale. By hand: the day's sales are 100.00 + 30.00 = 130.00, all Vendedor Uno's
// (100.00 % of the day, as its total says); the month's are 70.00 (the 10th, 100.00 less 30.00
// returned) + 130.00 of Vendedor Uno and 100.00 of Vendedora Dos (the 11th), 300.00 in all:
// Vendedor Uno holds 200.00, 66.67 % of the month, and the day is 65.00 % of that, and 43.33 %
// of the month.
TEST_F(RepVentas, LasPartesDelVendedorSonDeLasVentasQueCuentanSusFilas) {
  Fila(carpeta, "TBCLIENT", {{"Id", "RET"}, {"Nombre", "Retenedor"}, {"R.I.F.", "J-9"}, {"Denominación fiscal", "CN"},
                             {"Tipo de precio", "1"}, {"Días de crédito", 30}, {"Límite de crédito", 100000},
                             {"% Retención", 75}});
  {
    tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-13T10:00:00");
    auto v = Nueva("RET", "V1");
    Linea(*v, "P2", 2);
    v->DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Efectivo = 0;
      p.Credito = p.Total - p.Retencion;
      p.AsignarDias(30);
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_TRUE(v->Registrar());
    tarsel_test::AbonoPropuesto("RET");
    for (bool enEspera : {false, true}) {
      TPuntodeVenta pv;
      pv.Interfaz = &interfaz;
      pv.Gaveta = [] {};
      ASSERT_TRUE(pv.AbrirTablas(carpeta));
      pv.NuevoDocumento();
      pv.AsignarCliente("CN1");
      pv.AsignarVendedor("V1");
      TInventarioItemVenta &l = pv.AgregarLinea();
      l.AsignarCodigo("P1");
      l.AsignarCantidad(3);
      if (enEspera) {
        ASSERT_TRUE(pv.RegistrarPendiente());
      } else {
        pv.FormaPago.Efectivo = 30;
        ASSERT_TRUE(pv.Registrar());
      }
    }
  }
  ASSERT_EQ(Num("SELECT SUM(\"Retención\") FROM TRVTAS WHERE \"Tipo documento\" = 'FCR'"), 75);
  ASSERT_EQ(Num("SELECT COUNT(*) FROM TRVTAS WHERE Emisión = '2026-03-13' AND Status = 'T'"), 1);
  const QString pdf = QDir(carpeta).filePath("../diario.pdf");
  tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + pdf);
  tarsel_test::ScopedEnv fecha("TARSEL_FECHA", "2026-03-13T18:00:00");
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(4600));
  ASSERT_TRUE(f);
  f->MostrarPreliminar = [](rpt::Report &, const std::function<void()> &imprimir) { imprimir(); };
  f->PreviewClick();
  ASSERT_TRUE(QFile::exists(pdf));
  const QString texto = TextoPdf(pdf);
  const qsizetype seccion = texto.indexOf("Ventas por Vendedor del día");
  ASSERT_GE(seccion, 0) << texto.toStdString();
  const QString vendedores = texto.mid(seccion, texto.indexOf("Cobranza del día", seccion) - seccion);
  // Monto+Flete, Flete, Impuesto, Total Oper., Contado, Crédito, Venta Neta, % del Día, % del Mes,
  // Acum. Mes, % Acum.
  EXPECT_TRUE(vendedores.contains(QRegularExpression(
      "V1\\s+Vendedor Uno\\s+130.00\\s+0.00\\s+16.00\\s+146.00\\s+30.00\\s+41.00\\s+130.00\\s+100.00 %\\s+65.00 %\\s+"
      "200.00\\s+66.67 %\\n")))
      << vendedores.toStdString();
  EXPECT_TRUE(vendedores.contains(QRegularExpression(
      "Total del día\\s+130.00\\s+0.00\\s+16.00\\s+146.00\\s+30.00\\s+41.00\\s+130.00\\s+100.00 %\\s+43.33 %\\s+"
      "300.00\\s+100.00 %\\n")))
      << vendedores.toStdString();
  if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
    QFile::copy(pdf, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath("INFVTA-vendedor.pdf"));
}

class CierreCaja : public RepVentas {
 protected:
  void SetUp() override {
    RepVentas::SetUp();
    {
      // A withdrawal on the 10th; on the 11th a deposit, a credit sale and a payment of 40 of it.
      tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-10T12:00:00");
      Movimiento(true, QDate(2026, 3, 10), 20);
    }
    tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-11T17:00:00");
    Movimiento(false, QDate(2026, 3, 11), 50);
    auto v = Nueva("NC1", "V2");
    Linea(*v, "P1", 10);
    v->DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Efectivo = 0;
      p.LlenarAlEntrar(TCampoPagoVenta::Credito);
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_TRUE(v->Registrar());
    TCXC cxc;
    ASSERT_TRUE(cxc.Ejecutar());
    cxc.AsignarID("NC1");
    cxc.AsignarTipoOperacion(PAG);
    cxc.CargarDocumentosAbiertos();
    ASSERT_TRUE(cxc.AplicarCancelacion(0, 40));
    cxc.SumarCancelaciones();
    cxc.Descripcion = "Abono";
    ASSERT_TRUE(cxc.Registrar());
  }
  void Movimiento(bool retiro, const QDate &dia, double monto) {
    TControlCaja caja;
    ASSERT_TRUE(caja.AbrirTablas());
    caja.Usuario = "ANA";
    caja.Retiro = retiro;
    caja.Concepto = retiro ? "Retiro de Dinero" : "Fondo de caja";
    caja.Fecha = dia;
    caja.Monto = monto;
    caja.PedirFormaPago = [](double m, TFormaPago &p) {
      TCalculoFormaPago c;
      c.Modo = TModoFormaPago::Caja;
      c.Activar(m, m);
      c.Efectivo = m;
      c.Aceptar();
      p = c.Obtener();
      return true;
    };
    ASSERT_TRUE(caja.Registrar());
  }
  // The day's cash by SQL: sales (a return takes out), collections, deposits less withdrawals.
  double EfectivoDelDia(const QString &dia) const {
    return Num(QStringLiteral("SELECT SUM(Efectivo * CASE WHEN \"Tipo documento\" IN ('DEV', 'EGR') THEN -1 ELSE 1 END) "
                              "FROM TRCAJDIA WHERE Fecha = '%1' AND \"Sub Sistema\" IN ('VTA', 'CXC', 'CAJ')")
                   .arg(dia));
  }
};

TEST_F(CierreCaja, CadaDiaCierraConSuResumenQueSumaSusFilas) {
  const rpt::RenderedReport out =
      Ejecutar(4, [](TFiltroReporte &f) { f.FijarFechas("Fechas", true, QDate(2026, 3, 10), QDate(2026, 3, 11)); });
  // One summary a day, titled by its day.
  EXPECT_EQ(De(out, "FechaTituloResumenCaja"), QStringList({"10/03/2026", "11/03/2026"}));
  const double dia10 = EfectivoDelDia("2026-03-10"), dia11 = EfectivoDelDia("2026-03-11");
  ASSERT_DOUBLE_EQ(dia10, 100 - 30 - 20);
  ASSERT_DOUBLE_EQ(dia11, 116 + 40 + 50);
  EXPECT_EQ(De(out, "RC_TotalEfectivo"), QStringList({Dinero(dia10), Dinero(dia11)}));
  EXPECT_EQ(De(out, "RC_Total"), QStringList({Dinero(dia10), Dinero(dia11)}));
  EXPECT_EQ(De(out, "RC_TotalIngresoCobranza"), QStringList({"0.00", "40.00"}));
  EXPECT_EQ(De(out, "RC_TotalCaja"), QStringList({"-20.00", "50.00"}));
  EXPECT_EQ(De(out, "RC_NumeroFacturas"), QStringList({"1", "2"}));
  EXPECT_EQ(De(out, "RC_NumeroDevoluciones"), QStringList({"1", "0"}));
  EXPECT_EQ(De(out, "RC_NumeroRegistroCajaEgreso"), QStringList({"1", "0"}));
  EXPECT_EQ(De(out, "RC_NumeroRegistroCajaIngreso"), QStringList({"0", "1"}));
  // Each sale with its sign, the day's sales total.
  EXPECT_EQ(De(out, "VentaEfectivo"), QStringList({"100.00", "-30.00", "116.00", "0.00"}));
  EXPECT_EQ(De(out, "TotalVentaTotal"), QStringList({"70.00", "216.00"}));
}

TEST_F(CierreCaja, LasVentasAgrupadasPorVendedorYUnaLineaPorDia) {
  const rpt::RenderedReport out = Ejecutar(4, [](TFiltroReporte &f) {
    f.FijarFechas("Fechas", true, QDate(2026, 3, 11), QDate(2026, 3, 11));
    f.FijarEleccion("rxAgruparVentas", TRepVentas::kGrupoVendedor);
    f.FijarMarca("chDetalleCobranza", false);
  });
  EXPECT_EQ(De(out, "TituloGrupoDetalleVentas"), QStringList({"Vendedor Vendedora Dos"}));
  EXPECT_EQ(De(out, "TotalGrupoVentaTotal"), QStringList({"216.00"}));
  // Collections on one line for the day, without the row's own fields.
  EXPECT_EQ(De(out, "CobroTotal"), QStringList({"40.00"}));
  EXPECT_EQ(De(out, "DocCobranza"), QStringList({""}));
  // A user range leaves out what another user saved.
  const rpt::RenderedReport otro = Ejecutar(4, [](TFiltroReporte &f) { f.FijarRango("IDUsr", "LUIS", "LUIS"); });
  EXPECT_TRUE(otro.pages.isEmpty());
}

TEST_F(CierreCaja, ElInformeDiarioDaUnaSeccionPorDiaConDatos) {
  auto rango = [](TFiltroReporte &f) { f.FijarFechas("Fechas", true, QDate(2026, 3, 9), QDate(2026, 3, 12)); };
  const rpt::RenderedReport out = Ejecutar(1, rango);
  // Only the days with data, each with its sections.
  EXPECT_EQ(De(out, "FechaTituloVentas"), QStringList({"10/03/2026", "11/03/2026"}));
  EXPECT_EQ(De(out, "FechaTituloCobranza"), QStringList({"11/03/2026"}));
  const double dia10 = Num(QString::fromUtf8(kNetoSql).arg("2026-03-10", "2026-03-10"));
  const double dia11 = Num(QString::fromUtf8(kNetoSql).arg("2026-03-11", "2026-03-11"));
  ASSERT_DOUBLE_EQ(dia10, 70);
  EXPECT_EQ(De(out, "MontoSinImpuesto"), QStringList({"100.00", "-30.00", "100.00", "100.00"}));
  EXPECT_EQ(De(out, "TotalMontoSinImpuesto"), QStringList({Dinero(dia10), Dinero(dia11)}));
  EXPECT_EQ(De(out, "VXV_MontoSinImpuesto"), QStringList({Dinero(dia10), Dinero(dia11)}));
  // The month's figures take every sale of the table, whatever the filters; the pending invoice
  // is none.
  const double mes = Num("SELECT SUM(CASE WHEN \"Tipo documento\" = 'DEV' THEN -1 ELSE 1 END * \"Total Factura Sin Imp.\") FROM TRVTAS "
                         "WHERE Status NOT IN ('A', 'T')");
  ASSERT_DOUBLE_EQ(mes, 270);  // 70.00 on the 10th, two sales of 100.00 on the 11th
  EXPECT_EQ(De(out, "VXV_TotalVentaAcumulada"), QStringList({Dinero(mes), Dinero(mes)}));
  EXPECT_EQ(De(out, "MontoCobranza"), QStringList({"40.00"}));
  EXPECT_EQ(De(out, "TotalMontoTotalCobranza"), QStringList({"40.00"}));
  // Products billed: quantities only, a day at a time.
  EXPECT_EQ(De(out, "PD_CantidadFacturada"), QStringList({"7.00", "10.00", "2.00"}));
  const double cantidad11 = Num("SELECT SUM(Cantidad) FROM TRIVTAS WHERE Fecha = '2026-03-11' AND Status NOT IN ('A', 'T')");
  EXPECT_EQ(De(out, "PD_TotalCantidadFacturada"), QStringList({"7.00", Dinero(cantidad11)}));
  // One line a day, grouped collections and products per category.
  const rpt::RenderedReport resumen = Ejecutar(1, [&](TFiltroReporte &f) {
    rango(f);
    f.FijarMarca("chDetalleVentas", false);
    f.FijarMarca("chResumirProductosPorCategoria", true);
  });
  EXPECT_EQ(De(resumen, "MontoSinImpuesto"), QStringList({"70.00", "200.00"}));
  EXPECT_EQ(De(resumen, "CVentas0"), QStringList({"", ""}));
  EXPECT_EQ(De(resumen, "PD_MontoSinImpuesto"), QStringList({"70.00", "100.00", "100.00"}));
  const rpt::RenderedReport porVendedor = Ejecutar(1, [&](TFiltroReporte &f) {
    rango(f);
    f.FijarEleccion("rxAgruparVentas", TRepVentas::kGrupoVendedor);
  });
  EXPECT_EQ(De(porVendedor, "TituloGrupoDetalleVentas"), QStringList({"Vendedor Vendedor Uno", "Vendedor Vendedora Dos"}));
  EXPECT_EQ(De(porVendedor, "TituloTotalGrupoDetalleVentas"), QStringList({"Total Vendedor", "Total Vendedor"}));
}

// The salesperson's shares and their totals agree. A day whose sales are all one
// salesperson's: that salesperson is the whole of the day (100 %), and of the month holds the
// share of the month's sales that are theirs. A month whose only sale came back whole on its day:
// nothing was sold, so no row holds a share of it, and neither do the totals (0.00 %, not the
// 100.00 % beneath rows of 0.00 %).
TEST_F(CierreCaja, LosPorcentajesDelVendedorYSusTotalesCuadran) {
  const char *delMes = "SELECT SUM(CASE WHEN \"Tipo documento\" = 'DEV' THEN -1 ELSE 1 END * \"Total Factura Sin Imp.\") "
                       "FROM TRVTAS WHERE Status NOT IN ('A', 'T')";
  const double suyo = Num(QString::fromUtf8(delMes) + " AND Vendedor = 'V1'"), mes = Num(QString::fromUtf8(delMes));
  ASSERT_GT(mes, suyo);
  const rpt::RenderedReport uno =
      Ejecutar(1, [](TFiltroReporte &f) { f.FijarFechas("Fechas", true, QDate(2026, 3, 10), QDate(2026, 3, 10)); });
  ASSERT_EQ(De(uno, "VXV_MontoSinImpuesto"), QStringList({"70.00"}));
  EXPECT_EQ(De(uno, "VXV_PorcentajeVentaNeta"), QStringList({"100.00 %"}));
  EXPECT_EQ(De(uno, "VXV_TotalPorcentajeVentaNeta"), QStringList({"100.00 %"}));
  EXPECT_EQ(De(uno, "VXV_PorcentajeVentaAcumulada"), QStringList({Dinero(suyo * 100 / mes) + " %"}));
  EXPECT_EQ(De(uno, "VXV_TotalPorcentajeVentaAcumulada"), QStringList({"100.00 %"}));
  // The month's only sale, 2 x 10, and its return whole, the same day; another salesperson's
  // sale of 5 x 10 put on hold that day, which is no sale (it once made the day's and the
  // month's figures 50.00, the row 0.00 % of them and its total 100.00 %).
  {
    tarsel_test::ScopedEnv f("TARSEL_FECHA", "2026-03-12T10:00:00");
    ASSERT_TRUE(datos.Sql("DELETE FROM TRVTAS"));
    Vender("CN1", "V2", "P1", 2);
    const int numero = static_cast<int>(Num("SELECT MAX(Documento) FROM TRVTAS WHERE \"Tipo documento\" = 'FCN'"));
    Devolver(QStringLiteral("%1").arg(numero, 10, 10, QLatin1Char('0')), 2);
    auto enEspera = Nueva("CN1", "V1");
    Linea(*enEspera, "P1", 5);
    ASSERT_TRUE(enEspera->RegistrarPendiente());
  }
  ASSERT_EQ(Num(QString::fromUtf8(delMes)), 0);
  const rpt::RenderedReport cero =
      Ejecutar(1, [](TFiltroReporte &f) { f.FijarFechas("Fechas", true, QDate(2026, 3, 12), QDate(2026, 3, 12)); });
  ASSERT_EQ(De(cero, "VXV_MontoSinImpuesto"), QStringList({"0.00"}));
  for (const char *n : {"VXV_PorcentajeVentaNeta", "VXV_TotalPorcentajeVentaNeta", "VXV_PorcentajeVentaAcumulada",
                        "VXV_TotalPorcentajeVentaAcumulada"})
    EXPECT_EQ(De(cero, n), QStringList({"0.00 %"})) << n;
}

// Every sales report with each of its numbers at the widest an amount takes, negative (its sign
// was the first thing lost): none prints wider than its box, none over another text, all inside
// the paper, measured as the engine lays the page out.
TEST_F(CierreCaja, CadaNumeroDeLosReportesDeVentasCabeEnSuCasillaAlMasAncho) {
  const QString ancho = QStringLiteral("-999,999,999,999.99");
  const QRegularExpression numero(QStringLiteral("^-?[0-9][0-9.,]*$"));
  for (int tipo : {1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(tipo);
    Ejecutar(tipo, {});  // binds the report; its run here only readies the data
    // What the binder prints in each text box, then widened when it is a number.
    for (const auto &b : reporte->bands())
      for (const auto &c : b->controls())
        if (auto *t = dynamic_cast<rpt::TextControl *>(c.get())) {
          auto antes = t->onPrint;
          t->onPrint = [antes, ancho, &numero](rpt::Control &x, QString &texto) {
            if (antes) antes(x, texto);
            if (numero.match(texto.trimmed()).hasMatch()) texto = ancho;
          };
        }
    const rpt::RenderedReport out = rpt::Render(*reporte);
    ASSERT_FALSE(out.pages.isEmpty());
    const double px = rpt::RenderedReport::kPixelsPerMm;
    const QRectF papel(out.page.leftMargin * px, out.page.topMargin * px,
                       out.sheet.width() - (out.page.leftMargin + out.page.rightMargin) * px,
                       out.sheet.height() - (out.page.topMargin + out.page.bottomMargin) * px);
    int anchos = 0;
    for (const rpt::Page &p : out.pages)
      for (int i = 0; i < p.items.size(); ++i) {
        const rpt::Primitive &x = p.items[i];
        if (x.kind != rpt::Primitive::Kind::Text || x.text.trimmed().isEmpty()) continue;
        EXPECT_TRUE(papel.adjusted(-0.5, -0.5, 0.5, 0.5).contains(x.rect)) << x.name.toStdString();
        if (x.text != ancho) continue;
        ++anchos;
        EXPECT_LE(rpt::TextWidth(x.font, x.text), x.rect.width() + 0.5) << x.name.toStdString() << " cut";
        for (int j = 0; j < p.items.size(); ++j) {
          const rpt::Primitive &y = p.items[j];
          if (j == i || y.kind != rpt::Primitive::Kind::Text || y.text.trimmed().isEmpty()) continue;
          const QRectF comun = x.rect.intersected(y.rect);
          EXPECT_FALSE(comun.width() > 0.5 && comun.height() > 0.5)
              << x.name.toStdString() << " over " << y.name.toStdString() << " \"" << y.text.toStdString() << "\"";
        }
      }
    EXPECT_GT(anchos, 0);
  }
}

TEST_F(CierreCaja, SeImprimeEnPdfDesdeSuVentana) {
  const QString pdf = QDir(carpeta).filePath("../cajdia.pdf");
  tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + pdf);
  tarsel_test::ScopedEnv fecha("TARSEL_FECHA", "2026-03-11T18:00:00");
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(4400));
  ASSERT_TRUE(f);
  f->Control<QRadioButton>("rbEntreLosDias")->setChecked(true);
  f->Control<QDateEdit>("FechaDesde")->setDate(QDate(2026, 3, 10));
  f->Control<QDateEdit>("FechaHasta")->setDate(QDate(2026, 3, 11));
  f->MostrarPreliminar = [](rpt::Report &, const std::function<void()> &imprimir) { imprimir(); };
  f->PreviewClick();
  ASSERT_TRUE(QFile::exists(pdf));
  const QString texto = TextoPdf(pdf);
  for (const char *dia : {"10", "11"})
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Resumen de Caja del día\\s+%1/03/2026").arg(dia))));
  for (const QString &s : {QStringLiteral("Relación de Caja Diario entre el 10/03/2026 y el 11/03/2026"), Dinero(EfectivoDelDia("2026-03-10")), Dinero(EfectivoDelDia("2026-03-11"))})
    EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
  if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
    QFile::copy(pdf, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath("CAJDIA.pdf"));
}

// The daily report's and the cash closing's grouping buttons, driven at the keyboard in the real
// windows: Alt and the button's letter drop the grouping menu while the button is usable, the
// item chosen is the button's caption, and the printed report comes grouped that way.
TEST_F(CierreCaja, ElMenuDeAgruparCambiaElTituloDelBotonYLaAgrupacionImpresa) {
  tarsel_test::ScopedEnv fecha("TARSEL_FECHA", "2026-03-11T18:00:00");
  struct Caso {
    int id;
    Qt::Key letra;
    const char *boton, *item, *titulo, *seccion;
    QStringList agrupado;  // printed only once the grouping is chosen
    QString total;         // the group footer's caption, printed once per group
    int grupos;
  };
  const QList<Caso> casos = {
      {4600, Qt::Key_G, "rxAgruparVentas", "Vendedor1", "A&grupar Ventas por Vendedor", "chVentas",
       {"Vendedor Vendedor Uno", "Vendedor Vendedora Dos", "Total Vendedor"}, "Total Vendedor", 2},
      {4600, Qt::Key_U, "rxAgruparCobranza", "Usuario1", "Agr&upar Cobranza por Usuario", "chCobranza",
       {"Total Usuario"}, "Total Usuario", 1},
      {4400, Qt::Key_G, "rxAgruparVentas", "Vendedor1", "A&grupar Ventas por Vendedor", "chVentas",
       {"Vendedor Vendedor Uno", "Vendedor Vendedora Dos", "Total Vendedor"}, "Total Vendedor", 2},
      {4400, Qt::Key_U, "rxAgruparCobranza", "Usuario1", "Agr&upar Cobranza por Usuario", "chCobranza",
       {"Total Usuario"}, "Total Usuario", 1},
  };
  int impresos = 0;
  for (const Caso &c : casos) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.boton);
    std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(c.id));
    ASSERT_TRUE(f);
    f->Control<QRadioButton>("rbEntreLosDias")->setChecked(true);
    f->Control<QDateEdit>("FechaDesde")->setDate(QDate(2026, 3, 10));
    f->Control<QDateEdit>("FechaHasta")->setDate(QDate(2026, 3, 11));
    f->MostrarPreliminar = [](rpt::Report &, const std::function<void()> &imprimir) { imprimir(); };
    f->show();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    auto imprimir = [&] {
      const QString pdf = QDir(carpeta).filePath(QStringLiteral("../agrupado%1.pdf").arg(++impresos));
      tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + pdf);
      f->PreviewClick();
      EXPECT_TRUE(QFile::exists(pdf));
      return TextoPdf(pdf);
    };
    auto alt = [&] {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.get(), c.letra, Qt::AltModifier);
      QApplication::processEvents();
    };
    auto *menu = f->findChild<QMenu *>("MenuGrupo");
    auto *boton = f->Control<QPushButton>(c.boton);
    ASSERT_TRUE(menu && boton);
    const QString antes = imprimir();
    for (const QString &t : c.agrupado) EXPECT_FALSE(antes.contains(t)) << t.toStdString();

    // Without its section the button is disabled and its letter does nothing.
    f->Control<QCheckBox>(c.seccion)->setChecked(false);
    EXPECT_FALSE(boton->isEnabled());
    alt();
    EXPECT_FALSE(menu->isVisible());
    f->Control<QCheckBox>(c.seccion)->setChecked(true);
    alt();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), boton->mapToGlobal(QPoint(0, boton->height())));
    // The item by the arrows and Enter, as typed.
    for (int i = 0; i < 4 && (!menu->activeAction() || menu->activeAction()->objectName() != QLatin1String(c.item)); ++i)
      QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_TRUE(menu->activeAction());
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(boton->text(), c.titulo);

    const QString despues = imprimir();
    for (const QString &t : c.agrupado) EXPECT_TRUE(despues.contains(t)) << t.toStdString() << "\n" << despues.toStdString();
    // One footer per group: a day without the section's rows has none.
    EXPECT_EQ(despues.count(c.total), c.grupos) << despues.toStdString();
    if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
      QFile::copy(QDir(carpeta).filePath(QStringLiteral("../agrupado%1.pdf").arg(impresos)),
                  QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath(QStringLiteral("%1-%2.pdf").arg(c.id).arg(c.boton)));
  }
}

// The daily report reads every sales row and then every receivables row for the month's figures;
// the progress window's bar goes through them one by one.
TEST_F(CierreCaja, ElInformeDiarioAvanzaLaBarraPorCadaFilaDelMes) {
  tarsel_test::ScopedEnv fecha("TARSEL_FECHA", "2026-03-11T18:00:00");
  const int ventas = int(Num("SELECT COUNT(*) FROM TRVTAS")), cobros = int(Num("SELECT COUNT(*) FROM TRCXC"));
  ASSERT_GE(ventas, 4);
  ASSERT_GE(cobros, 2);
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(4600));
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->CargarReporte());
  auto *ventana = f->findChild<TStatusForm *>("StatusForm");
  ASSERT_TRUE(ventana);
  QSignalSpy pasos(ventana->Progreso, &QProgressBar::valueChanged);
  QStringList textos;
  QObject::connect(ventana->Progreso, &QProgressBar::valueChanged, ventana, [&](int v) {
    if (v == 1) textos << ventana->Label1->text();
  });
  f->MostrarPreliminar = [](rpt::Report &r, const std::function<void()> &) { rpt::Render(r); };
  f->PreviewClick();
  // The pages are laid out again once their count is known, and every layout reads the month
  // again: the same two steps as often as there were layouts.
  QList<QList<int>> tramos{{}};
  for (const QList<QVariant> &p : pasos) {
    const int v = p.at(0).toInt();
    if (v == 0) tramos.append(QList<int>());
    else tramos.last() << v;
  }
  QList<int> filasVentas, filasCobros;
  for (int i = 1; i <= ventas; ++i) filasVentas << i;
  for (int i = 1; i <= cobros; ++i) filasCobros << i;
  ASSERT_GE(tramos.size(), 2);
  ASSERT_EQ(tramos.size() % 2, 0);
  QStringList esperados;
  for (int i = 0; i < tramos.size(); i += 2) {
    EXPECT_EQ(tramos[i], filasVentas);
    EXPECT_EQ(tramos[i + 1], filasCobros);
    esperados << "Calculado Ventas Acumuladas del Mes... Por favor, Espere"
              << "Calculado Cobranza Acumuladas del Mes... Por favor, Espere";
  }
  EXPECT_EQ(textos, esperados);
  EXPECT_FALSE(ventana->isVisible());
}

// On a 1366x768 screen the document area under the menu and tool bars is about 600 pixels high:
// every report's window fits it, and a box below what it shows is reached by scrolling its page.
TEST_F(RepVentas, CadaVentanaDeReporteCabeEnUnaPantallaDe768Pixeles) {
  QWidget principal;
  auto *area = new QMdiArea(&principal);
  area->setObjectName(QStringLiteral("AreaMdi"));
  principal.resize(1366, 600);
  area->resize(1366, 600);
  principal.show();
  for (int id : {4600, 4375, 4580, 4414, 4360}) {
    SCOPED_TRACE(id);
    TFormularioReporte *f = CrearFormularioReporte(id);
    ASSERT_TRUE(f);
    TFormularioReporte::Mostrar(f, &principal);
    QApplication::processEvents();
    auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_LE(sub->geometry().bottom(), area->viewport()->height());
    // The lowest box of the shown page is reached: the page scrolls down to it.
    auto *pagina = f->findChild<QScrollArea *>(QStringLiteral("Opciones_Desplazable"));
    ASSERT_TRUE(pagina);
    QWidget *ultima = nullptr;
    for (QWidget *w : pagina->widget()->findChildren<QWidget *>())
      if (w->isVisibleTo(pagina->widget()) && (!ultima || w->mapTo(pagina->widget(), QPoint(0, w->height())).y() >
                                                             ultima->mapTo(pagina->widget(), QPoint(0, ultima->height())).y()))
        ultima = w;
    ASSERT_TRUE(ultima);
    pagina->ensureWidgetVisible(ultima, 0, 0);
    const QPoint abajo = ultima->mapTo(pagina->viewport(), QPoint(0, ultima->height()));
    EXPECT_LE(abajo.y(), pagina->viewport()->height()) << ultima->objectName().toStdString();
    // The window as a person sees it, scrolled to its lowest box.
    if (!qEnvironmentVariable("CAPTURAS_REPORTES").isEmpty())
      principal.grab().save(QDir(qEnvironmentVariable("CAPTURAS_REPORTES")).filePath(QStringLiteral("reporte_%1.png").arg(id)));
    sub->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
