// The purchase reports over documents saved by the purchase objects themselves: the relation
// with the returns taken off, the purchases per product category, the pending documents in their
// two sections; each printed to a PDF printer through its window and read back with pdftotext
// against sums taken with SQL.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "platform/report/datasource.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "printing/ventanas/formulario_reporte.h"
#include "purchases/devolucion_compra.h"
#include "purchases/factura_compra.h"
#include "purchases/forma_pago_compra.h"
#include "purchases/orden_compra.h"
#include "reports/librosisv.h"
#include "reports/repcompras.h"
#include "reports/ventanas/modulo_reportes.h"
#include "support/compras_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"
#include "support/carpeta_prueba.h"

namespace {

using tarsel_test::SesionPrueba;
using tarsel_test::TImpresoraPdfPrueba;

using TInterfazPrueba = tarsel_test::TInterfazComprasPrueba;

class ReportesCompras : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    ASSERT_TRUE(dir.isValid());
    SesionPrueba(contexto, datos.Carpeta());
    contexto->RutaReportes = dir.filePath("Reportes");
    InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos);
    FijarSistemaImpresoras(&impresoras);
    RegistrarReportes();
    Fila("TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila("TBCATEGO", {{"Id", "FER"}, {"Nombre", "Ferretería"}, {"Tipo comisión", "0"}});
    Fila("TBCATEGO", {{"Id", "PIN"}, {"Nombre", "Pinturas"}, {"Tipo comisión", "0"}});
    Fila("TBPROVEE", {{"Id", "PR1"}, {"Nombre", "Distribuidora Andina"}, {"Denominación fiscal", "NA"}});
    Fila("TBPROVEE", {{"Id", "PR2"}, {"Nombre", "Pinturas del Sur"}, {"Denominación fiscal", "NA"}});
    Producto("P1", "FER", "Martillo de carpintero");
    Producto("P2", "PIN", "Galón de pintura blanca");
  }
  void TearDown() override {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
    FijarSistemaImpresoras(nullptr);
  }
  void Fila(const QString &tabla, const QVariantMap &campos) {
    plat::Table t;
    ASSERT_TRUE(AbrirTabla(t, datos.Carpeta(), tabla, QString()));
    t.append();
    for (auto it = campos.begin(); it != campos.end(); ++it) t.field(NombreCampoAlmacenado(it.key())).setValue(it.value());
    t.post();
  }
  void Producto(const QString &id, const QString &categoria, const QString &nombre) {
    Fila("TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", categoria}, {"Moneda", "BS"}, {"Descripción", nombre},
                      {"Impuesto", 25}, {"Cantidad máxima", 1000}, {"Cantidad", 50}, {"Existencia Deposito 1", 50},
                      {"Costo promedio", 10}, {"Costo actual", 10}});
  }

  template <class T>
  std::unique_ptr<T> Nuevo(const QString &proveedor) {
    auto c = std::make_unique<T>();
    c->Interfaz = &interfaz;
    EXPECT_TRUE(c->AbrirTablas(datos.Carpeta()));
    c->NuevoDocumento();
    if (!proveedor.isEmpty()) c->AsignarProveedor(proveedor);
    return c;
  }
  static void Linea(TCompras &c, const QString &codigo, double cantidad, double costo) {
    TInventarioItemCompra &l = c.AgregarLinea();
    l.AsignarCodigo(codigo);
    l.AsignarCantidad(cantidad);
    l.AsignarPrecio(costo);
  }
  static void Registrar(TCompras &c, bool pendiente = false) {
    c.DialogoFormaPago = [](TCompras &d) {
      TFormaPago pago = d.FormaPagoActual();
      const TDesgloseOperacion desglose = d.Desglose();
      pago.Credito = 0;
      pago.Efectivo = desglose.F1.TotalOperacion;
      d.AceptarFormaPago(pago, desglose);
      return true;
    };
    try {
      ASSERT_TRUE(pendiente ? c.RegistrarPendiente() : c.Registrar());
    } catch (const ETarsel &e) {
      FAIL() << e.Numero() << " " << e.what();
    }
  }
  void Factura(const QString &proveedor, const QString &numero, const QString &producto, double cantidad, double costo,
               bool pendiente = false) {
    auto f = Nuevo<TFacturaCompra>(proveedor);
    f->AsignarNumeroProveedor(numero);
    Linea(*f, producto, cantidad, costo);
    Registrar(*f, pendiente);
  }
  // Invoice A-1 of 100.00 (10 hammers at 10.00) with 3 of them returned (30.00), invoice B-7 of
  // 20.00 of paint, a pending invoice of 20.00, an order pending and one open.
  void Documentos() {
    Factura("PR1", "A-1", "P1", 10, 10);
    {
      auto d = Nuevo<TDevolucionCompra>(QString());
      d->DocumentoDeCarga = "A-1";
      d->TipoDocumentoDeCarga = FCM;
      d->IDProveedorDeCarga = "PR1";
      ASSERT_TRUE(d->CargarDocumento());
      ASSERT_EQ(d->Lineas.size(), 1);
      d->Lineas[0].AsignarCantidad(3);
      Registrar(*d);
    }
    Factura("PR2", "B-7", "P2", 4, 5);
    Factura("PR2", "C-3", "P1", 2, 10, true);
    {
      auto o = Nuevo<TOrdenDeCompra>("PR1");
      Linea(*o, "P1", 6, 10);
      Registrar(*o, true);
    }
    {
      auto o = Nuevo<TOrdenDeCompra>("PR2");
      Linea(*o, "P2", 8, 5);
      Registrar(*o);
    }
  }

  double Num(const QString &sql) const {
    QSqlQuery q(tarsel_test::Lectura(datos.Carpeta()));
    return q.exec(sql) && q.next() ? q.value(0).toDouble() : -1;
  }
  QStringList Col(const QString &sql) const {
    QSqlQuery q(tarsel_test::Lectura(datos.Carpeta()));
    QStringList r;
    if (q.exec(sql))
      while (q.next()) r << q.value(0).toString();
    return r;
  }
  static QString Cifra(double v) { return QString::number(v, 'f', 2); }

  rpt::RenderedReport Ejecutar(int tipo, const std::function<void(TFiltroReporte &)> &ajustar = {}) {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte = std::make_unique<rpt::Report>();
    EXPECT_TRUE(rpt::LayoutFile::load(
        QDir(contexto->RutaReportes).filePath(CodigoReporte(TRepCompras::IdCatalogo(tipo)) + ".QR2"), *reporte));
    reporte->openDataSets(contexto->RutaDatos);
    reporte->vocabulary = VocabularioTarsel();
    enlace = std::make_unique<TRepCompras>(tipo);
    EXPECT_TRUE(enlace->Enlazar(*reporte));
    TFiltroReporte filtro(TRepCompras::Descripcion(tipo), FechaDeTrabajo().date());
    if (ajustar) ajustar(filtro);
    enlace->AplicarFiltro(filtro);
    return rpt::Render(*reporte);
  }
  static QStringList De(const rpt::RenderedReport &out, const QString &nombre) {
    return tarsel_test::TextosDe(out, nombre);
  }
  // The report printed from its window to the PDF printer, as text.
  QString Pdf(int tipo, const std::function<void(TFormularioReporte &)> &ajustar = {}) {
    const QString pdf = dir.filePath(QStringLiteral("compras%1.pdf").arg(tipo));
    tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + pdf);
    std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(TRepCompras::IdCatalogo(tipo)));
    EXPECT_TRUE(f);
    if (!f) return {};
    if (ajustar) ajustar(*f);
    f->MostrarPreliminar = [](rpt::Report &, const std::function<void()> &imprimir) { imprimir(); };
    f->PreviewClick();
    EXPECT_TRUE(QFile::exists(pdf));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
      QFile::copy(pdf, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath(QFileInfo(pdf).fileName()));
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  // The steps of the month of purchases (UnMesDeComprasConRetencionExentosMonedaYDevolucionEnLibroYRelacion).
  void RegistrarComprasDelMes();
  void EncabezadosYCuentasDelMes();
  void LibroDeComprasDelMes();
  void LibroDeComprasImpresoDelMes();

  tarsel_test::DatosMaestros datos;
  QTemporaryDir dir;
  TContextoInstalado contexto;
  tarsel_test::ScopedEnv fecha{"TARSEL_FECHA", "2026-03-15T10:00:00"};
  TImpresoraPdfPrueba impresoras;
  TInterfazPrueba interfaz;
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TRepCompras> enlace;
};

// The relation's amount without tax of one provider, as the tables keep it: registered invoices
// less returns.
const char *const kNetoProveedor =
    "SELECT SUM(CASE WHEN \"Tipo documento\" = 'DVC' THEN -\"Total Factura\" ELSE \"Total Factura\" END) "
    "FROM TRCMPS WHERE Status NOT IN ('T', 'A') AND Proveedor LIKE '%1'";

TEST_F(ReportesCompras, LaRelacionRestaLaDevolucionYSeImprimeEnPdf) {
  Documentos();
  const double pr1 = Num(QString(kNetoProveedor).arg("PR1"));
  const double todos = Num(QString(kNetoProveedor).arg("%"));
  ASSERT_DOUBLE_EQ(pr1, 70);
  ASSERT_DOUBLE_EQ(todos, 90);

  // The invoice of 100 and its return of 30: 70 for the provider; the pending invoice counts nowhere.
  rpt::RenderedReport out = Ejecutar(1, [](TFiltroReporte &f) { f.FijarRango("IDPrv", "PR1", "PR1"); });
  EXPECT_DOUBLE_EQ(enlace->General[0], pr1);
  EXPECT_EQ(De(out, "TotalMontoSinImpuesto"), QStringList{"70.00"});
  EXPECT_EQ(De(out, "NumeroFacturas"), QStringList{"1"});
  EXPECT_EQ(De(out, "NumeroDevoluciones"), QStringList{"1"});
  // Summarised by day: one line for the day, with the day's sums and no document of its own.
  EXPECT_EQ(De(out, "MontoSinImpuesto"), QStringList{"70.00"});
  EXPECT_FALSE(De(out, "CampoDocumento").contains("A-1"));

  // Document by document: the return prints negative.
  out = Ejecutar(1, [](TFiltroReporte &f) {
    f.FijarEleccion("rgTransacciones", 1);
    f.FijarMarca("chMostrarDetallesTransaccion", true);
  });
  EXPECT_EQ(De(out, "MontoSinImpuesto"), QStringList({"-30.00", "100.00", "20.00"}));
  EXPECT_EQ(De(out, "TotalMontoSinImpuestoPorDia"), QStringList{"90.00"});
  EXPECT_EQ(De(out, "TituloReporte"), QStringList({"Relación de Compras del día 15/03/2026"}));

  const QString texto = Pdf(1, [](TFormularioReporte &f) {
    ASSERT_TRUE(f.Control<QComboBox>("cbAgruparPor"));
    f.Control<QComboBox>("cbAgruparPor")->setCurrentIndex(1);
  });
  for (const QString &s : {QString("Relación de Compras del día 15/03/2026"), QString("Proveedor Distribuidora Andina"),
                           QString("Proveedor Pinturas del Sur"), Cifra(pr1), Cifra(todos), QString("Página 1 de 1")})
    EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
}

TEST_F(ReportesCompras, UnaLineaPorCategoriaConSusCantidadesYMontos) {
  Documentos();
  const QString sql = "SELECT SUM(CASE WHEN \"Tipo documento\" = 'DVC' THEN -%1 ELSE %1 END) FROM TRICMPS "
                      "WHERE Status NOT IN ('T', 'A') AND \"Id Categoría\" = '%2'";
  const double fer = Num(sql.arg("Total", "FER")), pin = Num(sql.arg("Total", "PIN"));
  ASSERT_DOUBLE_EQ(fer, 70);
  ASSERT_DOUBLE_EQ(pin, 20);
  const double unidadesFer = Num(sql.arg("Cantidad", "FER"));
  ASSERT_DOUBLE_EQ(unidadesFer, 7);

  const rpt::RenderedReport out = Ejecutar(2);
  EXPECT_EQ(De(out, "CampoCategoria"), QStringList({"FER", "PIN"}));
  EXPECT_EQ(De(out, "CampoNombre"), QStringList({"Ferretería", "Pinturas"}));
  EXPECT_EQ(De(out, "MontoSinImpuestoPorCat"), QStringList({Cifra(fer), Cifra(pin)}));
  EXPECT_EQ(De(out, "CantidadPorCat"), QStringList({Cifra(unidadesFer), "4.00"}));
  EXPECT_EQ(De(out, "TotalMontoSinImpuesto"), QStringList{Cifra(fer + pin)});
  EXPECT_EQ(De(out, "PorcentajeCompraPorCat"), QStringList({"77.78", "22.22"}));

  const QString texto = Pdf(2);
  for (const QString &s : {QString("Relación de Compras por Categoría de Productos del día 15/03/2026"),
                           QString("Ferretería"), QString("Pinturas"), Cifra(fer), Cifra(pin), Cifra(fer + pin),
                           QString("Página 1 de 1")})
    EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
  EXPECT_EQ(texto.count("Ferretería"), 1) << texto.toStdString();
}

TEST_F(ReportesCompras, LasTransaccionesPendientesSalenEnSusDosSecciones) {
  Documentos();
  const QStringList facturas = Col("SELECT Documento FROM TRCMPS WHERE Status LIKE 'T%' OR Status LIKE 'P%'");
  const QStringList ordenes =
      Col("SELECT Documento FROM TRTCMPS WHERE Status LIKE 'T%' OR Status LIKE 'P%' ORDER BY Documento");
  ASSERT_EQ(facturas.size(), 1);
  ASSERT_EQ(ordenes.size(), 2);
  const double total1 = Num("SELECT SUM(\"Total Operación\") FROM TRCMPS WHERE Status LIKE 'T%' OR Status LIKE 'P%'");
  const double total2 = Num("SELECT SUM(\"Total Operación\") FROM TRTCMPS WHERE Status LIKE 'T%' OR Status LIKE 'P%'");
  const double items1 = Num("SELECT SUM(\"Total Items\") FROM TRCMPS WHERE Status LIKE 'T%' OR Status LIKE 'P%'");
  const double items2 = Num("SELECT SUM(\"Total Items\") FROM TRTCMPS WHERE Status LIKE 'T%' OR Status LIKE 'P%'");
  ASSERT_GT(items1, 0);
  ASSERT_GT(items2, 0);

  const rpt::RenderedReport out = Ejecutar(3);
  EXPECT_EQ(De(out, "C1_1"), facturas);
  EXPECT_EQ(De(out, "C2_1"), ordenes);
  EXPECT_EQ(De(out, "TotalOperacion1"), QStringList{Cifra(total1)});
  EXPECT_EQ(De(out, "TotalOperacion2"), QStringList{Cifra(total2)});
  EXPECT_EQ(De(out, "TotalItems1"), QStringList{Cifra(items1)});
  EXPECT_EQ(De(out, "TotalItems2"), QStringList{Cifra(items2)});
  EXPECT_EQ(De(out, "C1_0"), QStringList{"15/03/2026"});

  // Grouped by provider, each section starts a group at each of its providers.
  const rpt::RenderedReport agrupado = Ejecutar(3, [](TFiltroReporte &f) { f.FijarEleccion("cbAgruparPor", 1); });
  EXPECT_EQ(De(agrupado, "EtiquetaGrupo1"), QStringList({"Proveedor Pinturas del Sur"}));
  EXPECT_EQ(De(agrupado, "EtiquetaGrupo2"),
            QStringList({"Proveedor Distribuidora Andina", "Proveedor Pinturas del Sur"}));
  // Nothing pending for a provider: nothing printed.
  EXPECT_TRUE(Ejecutar(3, [](TFiltroReporte &f) { f.FijarRango("IDPrv", "PR9", "PR9"); }).pages.isEmpty());

  const QString texto = Pdf(3);
  const int seccion1 = texto.indexOf("Facturas de compra pendientes");
  const int seccion2 = texto.indexOf("Órdenes de compra y notas de entrega pendientes");
  ASSERT_GE(seccion1, 0) << texto.toStdString();
  ASSERT_GT(seccion2, seccion1) << texto.toStdString();
  EXPECT_GT(texto.indexOf(facturas[0]), seccion1);
  EXPECT_LT(texto.indexOf(facturas[0]), seccion2);
  for (const QString &o : ordenes) EXPECT_GT(texto.indexOf(o), seccion2) << o.toStdString();
  EXPECT_FALSE(texto.contains("A-1"));  // registered: not pending
  EXPECT_TRUE(texto.contains(Cifra(total1)));
  EXPECT_TRUE(texto.contains(Cifra(total2)));
  EXPECT_TRUE(texto.contains(Cifra(items1)));
  EXPECT_TRUE(texto.contains(Cifra(items2)));
  EXPECT_TRUE(texto.contains("Página 1 de 1"));
}

TEST_F(ReportesCompras, LosFiltrosEligenLosDocumentosPorSusLineasProveedorUsuarioYFecha) {
  Documentos();
  struct Caso {
    const char *que;
    int tipo;
    std::function<void(TFiltroReporte &)> ajustar;
    QStringList lineas;  // what the report prints per line: the day's sums, or the categories
    QStringList condiciones;
  };
  const QList<Caso> casos = {
      {"a product: only the documents with a line of it", 1, [](TFiltroReporte &f) { f.FijarCondicion("Producto", 'I', "P2"); },
       {"20.00"}, {"Fechas: Desde 15/03/2026 Hasta 15/03/2026", "Producto: Igual a [P2]"}},
      {"any product but one", 1, [](TFiltroReporte &f) { f.FijarCondicion("Producto", 'D', "P2"); }, {"70.00"}, {}},
      {"a category range on the lines", 1, [](TFiltroReporte &f) { f.FijarRango("IDCatPrd", "FER", "FER"); }, {"70.00"},
       {"Fechas: Desde 15/03/2026 Hasta 15/03/2026", "Categorías de Productos: Desde FER Hasta FER"}},
      {"a warehouse nothing went to", 1, [](TFiltroReporte &f) { f.FijarCondicion("Deposito", 'I', "2"); }, {}, {}},
      {"the user who saved them", 1, [](TFiltroReporte &f) { f.FijarRango("IDUsr", "ana", "ana"); }, {"90.00"},
       {"Fechas: Desde 15/03/2026 Hasta 15/03/2026", "Usuarios: Desde ANA Hasta ANA"}},
      {"another user", 1, [](TFiltroReporte &f) { f.FijarRango("IDUsr", "ZOE", "ZOE"); }, {}, {}},
      {"days without purchases", 1,
       [](TFiltroReporte &f) { f.FijarFechas("Fechas", true, QDate(2026, 3, 1), QDate(2026, 3, 14)); }, {}, {}},
      {"categories of one provider", 2, [](TFiltroReporte &f) { f.FijarRango("IDPrv", "PR2", "PR2"); }, {"PIN"},
       {"Fechas: Desde 15/03/2026 Hasta 15/03/2026", "Proveedores: Desde PR2 Hasta PR2"}},
      {"categories of one product", 2, [](TFiltroReporte &f) { f.FijarCondicion("Producto", 'I', "P1"); }, {"FER"}, {}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.que);
    const rpt::RenderedReport out = Ejecutar(c.tipo, c.ajustar);
    EXPECT_EQ(De(out, c.tipo == 1 ? "MontoSinImpuesto" : "CampoCategoria"), c.lineas);
    if (c.lineas.isEmpty()) {
      EXPECT_TRUE(out.pages.isEmpty());
    }
    if (!c.condiciones.isEmpty()) {
      EXPECT_EQ(enlace->Condiciones.join(" | ").simplified().toStdString(), c.condiciones.join(" | ").toStdString());
    }
  }
}

TEST_F(ReportesCompras, LaRelacionPorDocumentosMuestraSusProductosYAgrupaPorUsuario) {
  Documentos();
  const rpt::RenderedReport out = Ejecutar(1, [](TFiltroReporte &f) {
    f.FijarEleccion("rgTransacciones", 1);
    f.FijarMarca("chMostrarProductos", true);
    f.FijarEleccion("cbAgruparPor", 2);
  });
  // Without the details the documents themselves do not print, their products do, and the day
  // closes with its sums.
  EXPECT_TRUE(De(out, "MontoSinImpuesto").isEmpty());
  EXPECT_EQ(De(out, "PId"), QStringList({"P1", "P1", "P2"}));
  EXPECT_EQ(De(out, "PCant"), QStringList({"3.00", "10.00", "4.00"}));
  EXPECT_EQ(De(out, "TotalMontoSinImpuestoPorDia"), QStringList{"90.00"});
  EXPECT_EQ(De(out, "EtiquetaGrupo"), QStringList{"Usuario ANA"});
  EXPECT_EQ(De(out, "TotalMontoSinImpuestoPorGrupo"), QStringList{"90.00"});

  // In the window the two boxes of the documents wait for their choice.
  const QString texto = Pdf(1, [](TFormularioReporte &f) {
    auto *productos = f.Control<QCheckBox>("chMostrarProductos");
    auto *grupo = f.Control<QWidget>("rgTransacciones") ? f.Control<QWidget>("rgTransacciones")->findChild<QButtonGroup *>() : nullptr;
    ASSERT_TRUE(productos && grupo);
    EXPECT_FALSE(productos->isEnabled());
    grupo->button(1)->setChecked(true);
    EXPECT_TRUE(productos->isEnabled());
    productos->setChecked(true);
    f.Control<QCheckBox>("chMostrarDetallesTransaccion")->setChecked(true);
  });
  for (const char *s : {"Martillo de carpintero", "Galón de pintura blanca", "A-1", "B-7", "-30.00", "90.00"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
}

TEST_F(ReportesCompras, UnLayoutSinLaTablaDeProveedoresEstaIncompleto) {
  const QString archivo = QDir(contexto->RutaReportes).filePath("CMPXCAT.QR2");
  rpt::Report r;
  ASSERT_TRUE(rpt::LayoutFile::load(archivo, r));
  r.findDataSet("TBPROVEE_Tabla")->name = "Otra";
  TRepCompras sin(2);
  EXPECT_FALSE(sin.Enlazar(r));
  TRepCompras con(2);
  rpt::Report bien;
  ASSERT_TRUE(rpt::LayoutFile::load(archivo, bien));
  EXPECT_TRUE(con.Enlazar(bien));
}

// ---- A month of purchases through the payment dialog, and what the books and reports show -------

// What the person does in the payment dialog: a discount and a freight typed, and `credito` of the
// total to pay on credit; the cash box keeps what is left after the retention and the credit.
void PagarConDialogo(TCompras &c, double descuento, double flete, double credito, int dias) {
  c.DialogoFormaPago = [=](TCompras &doc) {
    TFormaPago pago = doc.FormaPagoActual();
    TDesgloseOperacion desglose = doc.Desglose();
    TFormaDePagoCompra f;
    f.MaximosDiasDeCredito = doc.MaximosDiasDeCredito;
    f.PorcRetencion = doc.PorcRetencion;
    f.Preparar(static_cast<std::uint32_t>(doc.OpcionesFormaPago()), pago, desglose);
    if (descuento != 0) f.AsignarSegundoDescuento(descuento);
    if (flete != 0) f.AsignarFlete(flete);
    if (credito != 0) {
      f.Credito = credito;
      f.Efectivo = f.Restante(f.Efectivo);
      f.AsignarDias(dias);
    }
    f.Registrar();
    pago = f.ObtenerFormaPago();
    f.ObtenerDesglose(desglose);
    doc.AceptarFormaPago(pago, desglose);
    return true;
  };
}

// Tax 16 % on Q1 and U1 (U1 priced in dollars at 4 bolívares), E1 exempt; all on 15/03/2026.
//
// A-101, Distribuidora Andina (national, 30 days, "% Retención" 75): 10 Q1 at 12.50 (125.00, tax
// 20.00) and 3 E1 at 20.00 (60.00 exempt): 185.00 of goods. Discount 18.50 (10 %) and freight 9.25
// typed: without fiscal credit 60 x 0.9 = 54.00; base 185 x 0.9 + 9.25 - 54 = 121.75; tax
// 121.75 x 16 % = 19.48; to pay 121.75 + 19.48 + 54 = 195.23; retention 195.23 x 0.75 = 146.4225
// -> 146.42; 40.00 on credit; cash 195.23 - 146.42 - 40 = 8.81. The header's "Total Factura" is
// 121.75 + 54 = 175.75. The payable's net and tax are the header's in the credit's share: tax
// 19.48 x 40 / 195.23 = 3.9912 -> 3.99, and 40 - 3.99 = 36.01 net.
//
// B-7, Importadora Caribe (foreign, 60 days, no retention): 8 U1 at 12.00 (96.00, tax 15.36),
// freight 4.00: base 100.00, tax 16.00, 116.00, all on credit: 100 net, 16 tax; import columns.
//
// C-55, Ferretería Central (national, no credit days, "% Retención" 100): 4 Q1 at 11.11 = 44.44,
// tax 7.1104 -> 7.11, to pay 51.55, all of it retained: no cash, no credit.
//
// Return 0000000001 of A-101: 4 Q1 (50.00, tax 8.00) and 1 E1 (20.00): 70.00, 70 / 185 of the
// source's discount and freight: 7.00 and 3.50. Without credit 20 x 0.9 = 18.00; base 63 + 3.5 -
// 18 = 48.50; tax 7.76; 74.26. The retention given back is the source's share of what it paid,
// 146.42 / 195.23: 74.26 x 0.749987 = 55.694 -> 55.69; the rest, 18.57, off the credit: a debit
// note A-101 whose tax is the return's 7.76 x 18.57 / 74.26 = 1.9405 -> 1.94 and net 18.57 - 1.94
// = 16.63, leaving 40 - 18.57 = 21.43 owed on A-101.
//
// Return 0000000002 of B-7: 2 U1 (24.00, tax 3.84), a quarter of its freight, 1.00: base 25.00,
// tax 4.00, 29.00, all off the credit (the source had nothing else): a debit note B-7 of 25 net and
// 4 tax, leaving 116 - 29 = 87 owed on B-7.
//
// Purchase book (rows as stored; a return's totals stay positive and its bases go negative):
//   A-101  195.23  sin imp. 175.75  sin derecho 54.00   nacional 121.75 / 19.48
//   B-7    116.00  sin imp. 100.00                      importación 100.00 / 16.00
//   C-55    51.55  sin imp.  44.44                      nacional 44.44 / 7.11
//   DVC 1   74.26  sin imp.  66.50  sin derecho -18.00  nacional -48.50 / -7.76
//   DVC 2   29.00  sin imp.  25.00                      importación -25.00 / -4.00
//   totals 466.04, 36.00, 117.69, 18.83, 75.00, 12.00.
// Relation of purchases (a return subtracts): without tax 175.75 + 100 + 44.44 - 66.50 - 25 =
// 228.69; freight 9.25 + 4 - 3.50 - 1 = 8.75; tax 19.48 + 16 + 7.11 - 7.76 - 4 = 30.83; operation
// 195.23 + 116 + 51.55 - 74.26 - 29 = 259.52; retention 146.42 + 51.55 - 55.69 = 142.28; cash
// 8.81; credit 40 + 116 - 18.57 - 29 = 108.43 (142.28 + 8.81 + 108.43 = 259.52); 3 invoices and
// 2 returns.

// The month above: its providers and products, then its three invoices and two returns, each
// through the payment dialog.
void ReportesCompras::RegistrarComprasDelMes() {
  Fila("TBMONEDA", {{"Id", "US"}, {"Nombre", "Dólar"}, {"Factor cambio", 4.0}, {"Moneda principal", false}});
  Fila("TBCATEGO", {{"Id", "IMP"}, {"Nombre", "Importados"}, {"Tipo comisión", "0"}});
  Fila("TBPROVEE", {{"Id", "PR5"}, {"Nombre", "Distribuidora Andina"}, {"Denominación fiscal", "NA"},
                    {"Días de crédito", 30}, {"% Retención", 75}});
  Fila("TBPROVEE", {{"Id", "PR6"}, {"Nombre", "Importadora Caribe"}, {"Denominación fiscal", "ET"},
                    {"Días de crédito", 60}});
  Fila("TBPROVEE", {{"Id", "PR7"}, {"Nombre", "Ferretería Central"}, {"Denominación fiscal", "NA"},
                    {"% Retención", 100}});
  auto producto = [&](const QString &id, const QString &cat, QVariantMap campos) {
    campos.insert("Id", id);
    campos.insert("Tipo", "P");
    campos.insert("Categoría", cat);
    campos.insert("Descripción", QStringLiteral("Producto ") + id);
    campos.insert("Cantidad máxima", 1000);
    if (!campos.contains("Moneda")) campos.insert("Moneda", "BS");
    Fila("TBINVENT", campos);
  };
  producto("Q1", "FER", {{"Impuesto", 16}, {"Cantidad", 20}, {"Existencia Deposito 1", 20}, {"Costo promedio", 10},
                         {"Costo actual", 10}});
  producto("E1", "FER", {{"Impuesto", 0}, {"Exento de Impuesto", true}, {"Costo actual", 20}});
  producto("U1", "IMP", {{"Impuesto", 16}, {"Moneda", "US"}, {"Cantidad", 5}, {"Existencia Deposito 1", 5},
                         {"Costo promedio", 2.5}, {"Costo actual", 2.5}});
  auto registrar = [](TCompras &c) {
    try {
      return c.Registrar();
    } catch (const ETarsel &e) {
      ADD_FAILURE() << e.Numero() << " " << e.what();
      return false;
    }
  };
  {
    auto f = Nuevo<TFacturaCompra>("PR5");
    f->AsignarNumeroProveedor("A-101");
    Linea(*f, "Q1", 10, 12.5);
    Linea(*f, "E1", 3, 20);
    PagarConDialogo(*f, 18.5, 9.25, 40, 30);
    ASSERT_TRUE(registrar(*f));
  }
  {
    auto f = Nuevo<TFacturaCompra>("PR6");
    f->AsignarNumeroProveedor("B-7");
    Linea(*f, "U1", 8, 12);
    PagarConDialogo(*f, 0, 4, 116, 60);
    ASSERT_TRUE(registrar(*f));
  }
  {
    auto f = Nuevo<TFacturaCompra>("PR7");
    f->AsignarNumeroProveedor("C-55");
    Linea(*f, "Q1", 4, 11.11);
    PagarConDialogo(*f, 0, 0, 0, 0);
    ASSERT_TRUE(registrar(*f));
  }
  {
    auto d = Nuevo<TDevolucionCompra>(QString());
    d->DocumentoDeCarga = "A-101";
    d->TipoDocumentoDeCarga = FCM;
    d->IDProveedorDeCarga = "PR5";
    ASSERT_TRUE(d->CargarDocumento());
    ASSERT_EQ(d->Lineas.size(), 2);
    d->Lineas[0].AsignarCantidad(4);
    d->Lineas[1].AsignarCantidad(1);
    PagarConDialogo(*d, 0, 0, 18.57, 0);
    ASSERT_TRUE(registrar(*d));
  }
  {
    auto d = Nuevo<TDevolucionCompra>(QString());
    d->DocumentoDeCarga = "B-7";
    d->TipoDocumentoDeCarga = FCM;
    d->IDProveedorDeCarga = "PR6";
    ASSERT_TRUE(d->CargarDocumento());
    ASSERT_EQ(d->Lineas.size(), 1);
    d->Lineas[0].AsignarCantidad(2);
    PagarConDialogo(*d, 0, 0, 29, 0);
    ASSERT_TRUE(registrar(*d));
  }
}

// The month's headers, as the dialog agreed them, its payables and its stock.
void ReportesCompras::EncabezadosYCuentasDelMes() {
  struct Encabezado {
    const char *documento, *tipo;
    double totalFactura, flete, descuento, impuesto, operacion, sinDerecho, retencion, contado, credito;
  };
  const Encabezado encabezados[] = {
      {"A-101", "FCM", 175.75, 9.25, 18.5, 19.48, 195.23, 54, 146.42, 8.81, 40},
      {"B-7", "FCM", 100, 4, 0, 16, 116, 0, 0, 0, 116},
      {"C-55", "FCM", 44.44, 0, 0, 7.11, 51.55, 0, 51.55, 0, 0},
      {"0000000001", "DVC", 66.5, 3.5, 7, 7.76, 74.26, 18, 55.69, 0, 18.57},
      {"0000000002", "DVC", 25, 1, 0, 4, 29, 0, 0, 0, 29},
  };
  for (const Encabezado &e : encabezados) {
    SCOPED_TRACE(e.documento);
    const QString w = QStringLiteral(" FROM TRCMPS WHERE Documento = '%1' AND \"Tipo documento\" = '%2'")
                          .arg(QString::fromUtf8(e.documento), QString::fromUtf8(e.tipo));
    auto campo = [&](const char *c) { return Num(QStringLiteral("SELECT \"%1\"").arg(QString::fromUtf8(c)) + w); };
    EXPECT_NEAR(campo("Total Factura"), e.totalFactura, 1e-6);
    EXPECT_NEAR(campo("Flete"), e.flete, 1e-6);
    EXPECT_NEAR(campo("Descuento"), e.descuento, 1e-6);
    EXPECT_NEAR(campo("Impuesto"), e.impuesto, 1e-6);
    EXPECT_NEAR(campo("Total Operación"), e.operacion, 1e-6);
    EXPECT_NEAR(campo("Sin Derecho a Crédito"), e.sinDerecho, 1e-6);
    EXPECT_NEAR(campo("Retención"), e.retencion, 1e-6);
    EXPECT_NEAR(campo("Contado"), e.contado, 1e-6);
    EXPECT_NEAR(campo("Crédito"), e.credito, 1e-6);
  }
  // The payables: A-101 36.01 net + 3.99 tax, less the debit note's 18.57, a part of the purchase like
  // a payment: its net is 18.57 x 36.01 / 40.00 = 16.717 -> 16.72 and its tax the rest, 1.85 (the
  // goods' own tax stays on the return); B-7 100 + 16; C-55 none.
  EXPECT_NEAR(Num("SELECT \"Monto neto\" FROM TRCXP WHERE Documento = 'A-101' AND \"Tipo documento\" = 'FCM'"),
              36.01, 1e-6);
  EXPECT_NEAR(Num("SELECT \"Impuesto\" FROM TRCXP WHERE Documento = 'A-101' AND \"Tipo documento\" = 'FCM'"),
              3.99, 1e-6);
  EXPECT_NEAR(Num("SELECT Saldo FROM TRCXP WHERE Documento = 'A-101' AND \"Tipo documento\" = 'FCM'"), 21.43, 1e-6);
  EXPECT_NEAR(Num("SELECT \"Monto neto\" FROM TRCXP WHERE Documento = 'A-101' AND \"Tipo documento\" = 'NDB'"), 16.72, 1e-6);
  EXPECT_NEAR(Num("SELECT Impuesto FROM TRCXP WHERE Documento = 'A-101' AND \"Tipo documento\" = 'NDB'"), 1.85, 1e-6);
  EXPECT_NEAR(Num("SELECT \"Monto total\" FROM TRCXP WHERE Documento = 'A-101' AND \"Tipo documento\" = 'NDB'"), 18.57, 1e-6);
  EXPECT_NEAR(Num("SELECT \"Monto neto\" FROM TRCXP WHERE Documento = 'B-7' AND \"Tipo documento\" = 'FCM'"), 100, 1e-6);
  EXPECT_NEAR(Num("SELECT Saldo FROM TRCXP WHERE Documento = 'B-7' AND \"Tipo documento\" = 'FCM'"), 87, 1e-6);
  EXPECT_NEAR(Num("SELECT \"Monto neto\" FROM TRCXP WHERE Documento = 'B-7' AND \"Tipo documento\" = 'NDB'"), 25, 1e-6);
  EXPECT_NEAR(Num("SELECT Impuesto FROM TRCXP WHERE Documento = 'B-7' AND \"Tipo documento\" = 'NDB'"), 4, 1e-6);
  EXPECT_EQ(Num("SELECT COUNT(*) FROM TRCXP WHERE Documento = 'C-55'"), 0);
  // Stock: Q1 20 + 10 + 4 - 4, E1 3 - 1, U1 5 + 8 - 2.
  EXPECT_NEAR(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'Q1'"), 30, 1e-9);
  EXPECT_NEAR(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'E1'"), 2, 1e-9);
  EXPECT_NEAR(Num("SELECT Cantidad FROM TBINVENT WHERE Id = 'U1'"), 11, 1e-9);
}

// The purchase book, row by row and in its totals.
void ReportesCompras::LibroDeComprasDelMes() {
  {
    rpt::Report r;
    ASSERT_TRUE(rpt::LayoutFile::load(
        QDir(contexto->RutaReportes).filePath(CodigoReporte(TLibrosISV::IdCatalogo(2)) + ".QR2"), r));
    r.openDataSets(contexto->RutaDatos);
    r.vocabulary = VocabularioTarsel();
    TLibrosISV libro(2);
    ASSERT_TRUE(libro.Enlazar(r));
    TFiltroReporte filtro(TLibrosISV::Descripcion(2), FechaDeTrabajo().date());
    libro.AplicarFiltro(filtro);
    const rpt::RenderedReport out = rpt::Render(r);
    EXPECT_EQ(De(out, "Campo1"), QStringList({"A-101", "B-7", "C-55", "0000000001", "0000000002"}));
    const QList<double> esperados = {259.52, 36, 117.69, 18.83, 75, 12};
    ASSERT_EQ(libro.Totales.size(), esperados.size());
    for (int i = 0; i < esperados.size(); ++i) EXPECT_NEAR(libro.Totales[i], esperados[i], 1e-6) << i;
    EXPECT_EQ(De(out, "TotalComprasConISV"), QStringList{"259.52"});
    EXPECT_EQ(De(out, "TotalBaseImpNacionales"), QStringList{"117.69"});
    EXPECT_EQ(De(out, "TotalImpNacionales"), QStringList{"18.83"});
    EXPECT_EQ(De(out, "TotalBaseImpExtranjeros"), QStringList{"75.00"});
    r.closeDataSets();
  }
  struct FilaLibro {
    const char *documento;
    double total, sinImpuesto, sinDerecho, baseNac, impNac, baseImp, impImp;
  };
  const FilaLibro filas[] = {
      {"A-101", 195.23, 175.75, 54, 121.75, 19.48, 0, 0},
      {"B-7", 116, 100, 0, 0, 0, 100, 16},
      {"C-55", 51.55, 44.44, 0, 44.44, 7.11, 0, 0},
      {"0000000001", -74.26, -66.5, -18, -48.5, -7.76, 0, 0},
      {"0000000002", -29, -25, 0, 0, 0, -25, -4},
  };
  for (const FilaLibro &f : filas) {
    SCOPED_TRACE(f.documento);
    auto campo = [&](const char *c) {
      return Num(QStringLiteral("SELECT \"%1\" FROM TRLIBROS WHERE Documento = '%2'")
                     .arg(NombreCampoAlmacenado(QString::fromUtf8(c)), QString::fromUtf8(f.documento)));
    };
    EXPECT_NEAR(campo("Total con impuesto"), f.total, 1e-6);
    EXPECT_NEAR(campo("Total sin impuesto"), f.sinImpuesto, 1e-6);
    EXPECT_NEAR(campo("Sin derecho a credito"), f.sinDerecho, 1e-6);
    EXPECT_NEAR(campo("Base imp. p. nacional"), f.baseNac, 1e-6);
    EXPECT_NEAR(campo("Impuesto p. nacional"), f.impNac, 1e-6);
    EXPECT_NEAR(campo("Base imp. p. importación"), f.baseImp, 1e-6);
    EXPECT_NEAR(campo("Impuesto p. importación"), f.impImp, 1e-6);
  }
}

// The purchase book printed from its window, as the shop hands it in.
void ReportesCompras::LibroDeComprasImpresoDelMes() {
  const QString pdf = dir.filePath("libro_compras.pdf");
  tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + pdf);
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(TLibrosISV::IdCatalogo(2)));
  ASSERT_TRUE(f);
  f->MostrarPreliminar = [](rpt::Report &, const std::function<void()> &imprimir) { imprimir(); };
  f->PreviewClick();
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString texto = QString::fromUtf8(p.readAllStandardOutput());
  for (const char *cifra : {"195.23", "121.75", "19.48", "-48.50", "-7.76", "-25.00", "-4.00", "259.52", "-74.26", "117.69",
                            "18.83", "75.00", "12.00", "Importadora Caribe"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(cifra))) << cifra << "\n" << texto.toStdString();
  if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
    QFile::copy(pdf, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath(QFileInfo(pdf).fileName()));
}

// The month above, step by step.
TEST_F(ReportesCompras, UnMesDeComprasConRetencionExentosMonedaYDevolucionEnLibroYRelacion) {
  ASSERT_NO_FATAL_FAILURE(RegistrarComprasDelMes());
  EncabezadosYCuentasDelMes();
  ASSERT_NO_FATAL_FAILURE(LibroDeComprasDelMes());

  // The relation of the day's purchases.
  const rpt::RenderedReport out = Ejecutar(1);
  const TRepCompras::TFila general = {228.69, 8.75, 30.83, 259.52, 142.28, 8.81, 108.43};
  for (int i = 0; i < TRepCompras::kColumnas; ++i) EXPECT_NEAR(enlace->General[i], general[i], 1e-6) << i;
  EXPECT_EQ(enlace->NumeroFacturas, 3);
  EXPECT_EQ(enlace->NumeroDevoluciones, 2);
  EXPECT_EQ(De(out, "TotalMontoSinImpuesto"), QStringList{"228.69"});
  EXPECT_EQ(De(out, "TotalMontoOperacion"), QStringList{"259.52"});
  EXPECT_EQ(De(out, "TotalRetencion"), QStringList{"142.28"});
  EXPECT_EQ(De(out, "TotalCredito"), QStringList{"108.43"});

  LibroDeComprasImpresoDelMes();
}

}  // namespace
