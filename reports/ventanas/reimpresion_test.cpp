// The reprint of stored documents on a data folder as a new installation has it, the invoices
// saved by the sales objects (and printed by them on saving, as a shop prints them): the number
// typed short found padded, the document printed again exactly as it was first printed, annulled
// and pending documents left out, and the window's date choices, read back from PDF files with
// pdftotext.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "printing/layouts_predeterminados.h"
#include "printing/ventanas/formulario_reporte.h"
#include "printing/ventanas/impresion_documento.h"
#include "reports/reimpresion.h"
#include "reports/ventanas/modulo_reportes.h"
#include "sales/ventas.h"
#include "support/pdf_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::SesionPrueba;
using tarsel_test::TextoPdf;
using tarsel_test::Fila;
using tarsel_test::TInterfazVentasPrueba;
using tarsel_test::DatosMaestros;

using TFacturaPrueba = tarsel_test::TFacturaContadoPrueba;

class Reimpresion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    contexto->RutaReportes = dir.filePath("Reportes");
    QDir().mkpath(contexto->RutaReportes);
    QDir().mkpath(dir.filePath("pdf"));
    Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
    Fila(carpeta, "TBVENDED", {{"Id", "V1"}, {"Nombre", "Pedro Ruiz"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "C01"}, {"Nombre", "Abastos La Fe"}, {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "C02"}, {"Nombre", "Mercantil Orinoco"}, {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
    Producto("P1", "Tornillo de acero", 10);
    Producto("P2", "Martillo de carpintero", 85);
    Producto("P3", "Cinta métrica", 42);
    InstalarLayoutsPredeterminados(contexto->RutaReportes, carpeta);
    FijarSistemaImpresoras(&impresoras);
    RegistrarReportes();
    // The next invoice the counter gives is number 15.
    ASSERT_TRUE(tarsel_test::EscribirSql(carpeta, "UPDATE TBCONTAD SET FCT = 15"));
  }
  void TearDown() override {
    FijarSistemaImpresoras(nullptr);
    plat::Database::Release(carpeta);
  }

  void Producto(const QString &id, const QString &descripcion, double precio) {
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"}, {"Descripción", descripcion},
                               {"Precio máximo", precio}, {"Impuesto", 16}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  }

  // Saves an invoice of `cliente` with one line of `cantidad` × `producto` through the sales
  // object, which prints it on saving to its own PDF file; answers its number.
  QString Factura(const QString &cliente, const QString &producto, double cantidad, bool pendiente = false) {
    TFacturaPrueba v;
    v.Interfaz = &interfaz;
    EXPECT_TRUE(v.AbrirTablas(carpeta));
    v.NuevoDocumento();
    v.AsignarCliente(cliente);
    v.AsignarVendedor("V1");
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(producto);
    l.OpcionesItem &= ~static_cast<std::uint32_t>(oiVerificarExistencia);
    l.AsignarCantidad(cantidad);
    v.Impresora = [this](TVentas &d) {
      tarsel_test::ScopedEnv pdf("TARSEL_IMPRESORAS", "PDF=pdf:" + dir.filePath("pdf/original-" + d.Numero + ".pdf"));
      TImpresionDocumento impresion(1);
      impresion.Titulo = TituloReporteImpreso();
      EXPECT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {d.Numero, NombreTransaccion(d.TipoDocumento())}));
    };
    try {
      EXPECT_TRUE(pendiente ? v.RegistrarPendiente() : v.Registrar());
    } catch (const std::exception &e) {
      ADD_FAILURE() << e.what();
    }
    return v.Numero;
  }
  void Anular(const QString &numero) {
    ASSERT_TRUE(tarsel_test::EscribirSql(carpeta, "UPDATE TRVTAS SET Status = 'A' WHERE Documento = ?", {numero}));
  }

  // Runs the window's print (through its preview's print button) to `archivo`; answers the text.
  QString Reimprimir(TFormularioReporte &f, const QString &archivo) {
    tarsel_test::ScopedEnv pdf("TARSEL_IMPRESORAS", "PDF=pdf:" + archivo);
    int vistas = 0;
    f.MostrarPreliminar = [&](rpt::Report &, const std::function<void()> &imprimir) {
      ++vistas;
      imprimir();
    };
    f.PreviewClick();
    EXPECT_EQ(vistas, 1);
    EXPECT_TRUE(QFile::exists(archivo)) << archivo.toStdString();
    if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
      QFile::copy(archivo, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath(QFileInfo(archivo).fileName()));
    return TextoPdf(archivo);
  }

  QTemporaryDir dir;
  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  tarsel_test::ScopedEnv fecha{"TARSEL_FECHA", "2026-03-15T10:30:00"};
  TInterfazVentasPrueba interfaz;
  tarsel_test::TImpresoraPdfPrueba impresoras;
};

TEST_F(Reimpresion, LaFactura15SeHallaRellenaYSaleComoSeImprimioAlGrabarla) {
  ASSERT_EQ(Factura("C01", "P2", 2), "0000000015");
  ASSERT_EQ(Factura("C02", "P3", 1), "0000000016");
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(TRepReimpresion::IdFormato(1)));
  ASSERT_TRUE(f);
  f->Control<QLineEdit>("DocDesde")->setText("15");
  f->SalirFiltro("Doc", true);
  EXPECT_EQ(f->Control<QLineEdit>("DocDesde")->text(), "0000000015");
  EXPECT_EQ(f->Control<QLineEdit>("DocHasta")->text(), "0000000015");
  EXPECT_EQ(f->Control<QLabel>("lbDocDesde")->text(), "0000000015");

  const QString reimpresa = Reimprimir(*f, dir.filePath("pdf/reimpresa.pdf"));
  const QString original = TextoPdf(dir.filePath("pdf/original-0000000015.pdf"));
  ASSERT_FALSE(original.trimmed().isEmpty());
  EXPECT_EQ(reimpresa.toStdString(), original.toStdString());
  EXPECT_TRUE(reimpresa.contains("Martillo de carpintero")) << reimpresa.toStdString();
  EXPECT_FALSE(reimpresa.contains("Cinta métrica"));
}

TEST_F(Reimpresion, LasAnuladasYLasPendientesNoSeReimprimen) {
  ASSERT_EQ(Factura("C01", "P1", 3), "0000000015");
  ASSERT_EQ(Factura("C02", "P2", 1), "0000000016");
  ASSERT_EQ(Factura("C01", "P3", 2), "0000000017");
  Factura("C02", "P1", 7, true);
  Anular("0000000016");
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(TRepReimpresion::IdFormato(1)));
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->Control<QRadioButton>("rbNoFiltrarFecha")->isChecked());
  const QString todas = Reimprimir(*f, dir.filePath("pdf/todas.pdf"));
  EXPECT_TRUE(todas.contains("Tornillo de acero")) << todas.toStdString();
  EXPECT_TRUE(todas.contains("Cinta métrica"));
  EXPECT_FALSE(todas.contains("Martillo de carpintero"));  // annulled
  EXPECT_EQ(todas.count("Tornillo de acero"), 1);          // the pending one of 7 is not there
  // The number lookup offers the same two invoices; every kind's lookup filter reads its table.
  for (int tipo : TRepReimpresion::Tipos()) {
    SCOPED_TRACE(tipo);
    if (TRepReimpresion::FiltroBusqueda(tipo).isEmpty()) continue;
    plat::Table t;
    ASSERT_TRUE(AbrirTabla(t, carpeta, TRepReimpresion::TablaDocumentos(tipo), QString()));
    EXPECT_NO_THROW(t.setFilter(TRepReimpresion::FiltroBusqueda(tipo)));
    t.setFiltered(true);
    QStringList numeros;
    for (t.first(); !t.eof(); t.next()) numeros << t.field("Documento").asString();
    if (tipo == 1) {
      EXPECT_EQ(numeros, QStringList({"0000000015", "0000000017"}));
    }
  }
  // Asked for by its number, the annulled invoice prints nothing either.
  f->FijarRango("Doc", "16", "16");
  const QString anulada = dir.filePath("pdf/anulada.pdf");
  tarsel_test::ScopedEnv pdf("TARSEL_IMPRESORAS", "PDF=pdf:" + anulada);
  tarsel_test::ScriptedDialogs cajas;
  f->MostrarPreliminar = [](rpt::Report &, const std::function<void()> &imprimir) { imprimir(); };
  f->PreviewClick();
  EXPECT_FALSE(QFile::exists(anulada) && TextoPdf(anulada).contains("Martillo de carpintero"));
}

// What the boxes ask for reaches the document binder: numbers padded only for the kinds whose
// numbers the program draws, the date choice, the hours to the end of their last minute.
TEST_F(Reimpresion, LosFiltrosLleganAlEnlazadorDelDocumento) {
  for (int tipo : TRepReimpresion::Tipos()) {
    SCOPED_TRACE(tipo);
    TRepReimpresion r(tipo);
    TFiltroReporte filtro(TRepReimpresion::Descripcion(tipo), QDate(2026, 3, 15));
    filtro.FijarRango("Doc", "15", "");
    r.AplicarFiltro(filtro);
    const bool rellena = tipo != 5 && tipo != 8 && tipo != 100;
    EXPECT_EQ(r.Documento().DocumentoDesde, rellena ? "0000000015" : "15");
    EXPECT_EQ(r.Documento().Opciones, quint32(kDocRangoNumero));  // every date: no date bit
    EXPECT_EQ(TRepReimpresion::Descripcion(tipo).Caja("IDMaster") == nullptr, tipo == 100);
  }
  TRepReimpresion r(1);
  TFiltroReporte filtro(TRepReimpresion::Descripcion(1), QDate(2026, 3, 15));
  filtro.FijarFechas("Fecha", true, QDate(2026, 3, 1), QDate(2026, 3, 15));
  filtro.FijarHoras("chEntreLasHoras", true, 0, 11 * 60 + 59);
  r.AplicarFiltro(filtro);
  EXPECT_EQ(r.Documento().Opciones, quint32(kDocRangoFecha | kDocRangoHora));
  EXPECT_EQ(r.Documento().HoraDesde, QTime(0, 0));
  EXPECT_TRUE(r.Documento().HoraHasta > QTime(11, 59, 40));
  EXPECT_TRUE(r.Documento().HoraHasta < QTime(12, 0));
}

TEST_F(Reimpresion, LaVentanaOfreceTodosHoyOEntreDiasYQuitarFiltrosVuelveATodos) {
  std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(TRepReimpresion::IdFormato(1)));
  ASSERT_TRUE(f);
  const QString titulo = TituloReporte(4419);
  EXPECT_EQ(f->windowTitle(), titulo);
  EXPECT_EQ(f->Control<QRadioButton>("rbHoy")->text(), "&Desea reimprimir los documentos de hoy (15/03/2026)");
  EXPECT_FALSE(f->Filtro().Fechas("Fecha"));
  f->Control<QRadioButton>("rbHoy")->setChecked(true);
  EXPECT_EQ(f->windowTitle(), titulo + " del día 15/03/2026");
  QDate d1, d2;
  EXPECT_TRUE(f->Filtro().Fechas("Fecha", &d1, &d2));
  EXPECT_EQ(d1, QDate(2026, 3, 15));
  EXPECT_EQ(d2, QDate(2026, 3, 15));
  f->Control<QCheckBox>("chEntreLasHoras")->setChecked(true);
  EXPECT_TRUE(f->windowTitle().startsWith(titulo + " del día 15/03/2026 entre las ")) << f->windowTitle().toStdString();
  f->Control<QLineEdit>("DocDesde")->setText("15");
  f->SalirFiltro("Doc", true);
  if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF")) {
    f->adjustSize();
    f->grab().save(QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath("reimpresion.png"));
  }
  f->QuitarFiltrosClick();
  EXPECT_TRUE(f->Control<QRadioButton>("rbNoFiltrarFecha")->isChecked());
  EXPECT_TRUE(f->Control<QLineEdit>("DocDesde")->text().isEmpty());
  EXPECT_FALSE(f->Filtro().Fechas("Fecha"));
  // Inventory operations have no customer or provider range; purchase invoices keep the number
  // as typed (it is the provider's own).
  std::unique_ptr<TFormularioReporte> inventario(CrearFormularioReporte(TRepReimpresion::IdFormato(100)));
  ASSERT_TRUE(inventario);
  EXPECT_FALSE(inventario->Control<QLineEdit>("IDMasterDesde"));
  std::unique_ptr<TFormularioReporte> compras(CrearFormularioReporte(TRepReimpresion::IdFormato(5)));
  ASSERT_TRUE(compras);
  compras->Control<QLineEdit>("DocDesde")->setText("15");
  compras->SalirFiltro("Doc", true);
  EXPECT_EQ(compras->Control<QLineEdit>("DocDesde")->text(), "15");
}

}  // namespace
