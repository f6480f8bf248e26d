// The sales book, the sales list and the cash closing printed in text mode on a dot-matrix
// printer, over three days of sales to customers with the longest names the table holds and for
// amounts of tens of millions (as wide as the cash closing's columns hold at the printer's
// pitch): what the printer's head puts on paper, line by line.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <iostream>
#include <gtest/gtest.h>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "platform/inifile.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "platform/report/sink.h"
#include "platform/report/textmode.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "reports/cierre_caja.h"
#include "reports/librosisv.h"
#include "reports/repventas.h"
#include "reports/ventanas/modulo_reportes.h"
#include "sales/factura_venta.h"
#include "support/cabezal_matricial.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/reporte_texto_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::DatosMaestros;
using tarsel_test::Fila;
using tarsel_test::Renglon;
using tarsel_test::SesionPrueba;
using tarsel_test::TInterfazVentasPrueba;

const char *kEmpresa = "COMERCIALIZADORA TARSEL DEL ORIENTE";
// 50 characters each: the width of the customers' name.
const char *kCliente1 = "DISTRIBUIDORA DE FERRETERIA Y MATERIALES DEL SUR C";
const char *kCliente2 = "INVERSIONES AGROPECUARIAS Y COMERCIALES LOS LLANOS";

class ReportesModoTexto : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    ASSERT_TRUE(salida.isValid());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    contexto->RutaReportes = QDir(carpeta).filePath("../Reportes");
    InstalarLayoutsPredeterminados(contexto->RutaReportes, carpeta);
    RegistrarReportes();
    AsignarDatoEmpresa("Nombre", QString::fromLatin1(kEmpresa));
    Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
    Fila(carpeta, "TBVENDED", {{"Id", "V1"}, {"Nombre", "VENDEDOR CON UN NOMBRE TAN LARGO COMO LA TABLA LO"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "C1"}, {"Nombre", kCliente1}, {"R.I.F.", "J-123456789"}, {"Categoría", "A"},
                               {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "C2"}, {"Nombre", kCliente2}, {"R.I.F.", "V-98765432"}, {"Categoría", "A"},
                               {"Denominación fiscal", "NC"}, {"Tipo de precio", "1"}});
    Producto("P1", 98765.50, 16);
    Producto("P2", 9.60, 0);
    const struct {
      const char *fecha, *cliente, *producto;
      double cantidad;
    } ventas[] = {
        {"2026-03-09T09:00:00", "C1", "P2", 1},
        {"2026-03-09T10:00:00", "C2", "P1", 100},
        {"2026-03-10T11:00:00", "C1", "P1", 120},
        {"2026-03-11T12:00:00", "C2", "P2", 3},
        {"2026-03-11T13:00:00", "C1", "P1", 101},
    };
    for (const auto &v : ventas) {
      tarsel_test::ScopedEnv f("TARSEL_FECHA", v.fecha);
      Vender(v.cliente, v.producto, v.cantidad);
    }
    archivo = salida.filePath("matriz.prn");
  }
  void TearDown() override { texto.Cerrar(); }

  void Producto(const QString &id, double precio, double impuesto) {
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", QStringLiteral("PRODUCTO ") + id}, {"Precio máximo", precio},
                               {"Costo actual", precio / 2}, {"Costo promedio", precio / 2}, {"Impuesto", impuesto},
                               {"Exento de Impuesto", impuesto == 0}, {"Cantidad", 1000}, {"Existencia Deposito 1", 1000}});
  }
  void Vender(const QString &cliente, const QString &producto, double cantidad) {
    TFacturaVenta v;
    v.Interfaz = &interfaz;
    v.Gaveta = [] {};
    ASSERT_TRUE(v.AbrirTablas(carpeta));
    v.NuevoDocumento();
    v.AsignarCliente(cliente);
    v.AsignarVendedor("V1");
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(producto);
    l.AsignarCantidad(cantidad);
    v.DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Registrar();
      return p.Aceptado;
    };
    ASSERT_TRUE(v.Registrar());
  }

  // The report rendered over the month of March, then sent as text to the dot-matrix printer
  // as the preview's print button sends it. Answers the job's bytes.
  QByteArray Imprimir(const QString &codigo, const std::function<void(TFiltroReporte &)> &ajustar = {}) {
    return texto.Imprimir(carpeta, codigo, QDate(2026, 3, 11), QDate(2026, 3, 1), QDate(2026, 3, 31), ajustar,
                          QStringLiteral("IBM Proprinter"), tarsel_test::EmulacionesInstaladas(), archivo);
  }

  // The amounts the engine laid out (texts that are a figure with two decimals).
  QStringList Montos() const {
    static const QRegularExpression monto(QStringLiteral("^-?[0-9][0-9,]*\\.[0-9]{2}$"));
    QStringList out;
    for (const rpt::Page &p : texto.paginas.pages)
      for (const rpt::Primitive &x : p.items)
        if (x.kind == rpt::Primitive::Kind::Text && monto.match(x.text.trimmed()).hasMatch()) out << x.text.trimmed();
    return out;
  }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
  QTemporaryDir salida;
  QString archivo;
  tarsel_test::TReporteEnTexto texto;
};

// Every report on paper: no line holds both a rule and text; every amount the report laid out
// is found whole on the paper, blanks on both sides; the company's name is printed bold whole,
// inside one pair of bold on / bold off.
TEST_F(ReportesModoTexto, CadaReporteSaleLimpioEnLaImpresoraMatricial) {
  static const QRegularExpression regla(QStringLiteral("-{3,}"));
  const struct {
    QString codigo;
    std::function<void(TFiltroReporte &)> ajustar;
  } casos[] = {
      {QStringLiteral("LIBVTA"), {}},
      {QStringLiteral("RELVTA"), {}},
      // Each day's transactions with their details, under the day's row.
      {QStringLiteral("RELVTA"),
       [](TFiltroReporte &f) {
         f.FijarEleccion("rgTransacciones", 0);
         f.FijarMarca("chMostrarDetallesTransaccion", true);
       }},
      {QStringLiteral("CAJDIA"), {}},
  };
  for (const auto &caso : casos) {
    const QString &codigo = caso.codigo;
    SCOPED_TRACE(codigo.toStdString());
    const QByteArray trabajo = Imprimir(codigo, caso.ajustar);
    const QList<QList<Renglon>> hojas = tarsel_test::HojasImpresas(
        trabajo, tarsel_test::Emulacion(tarsel_test::EmulacionesInstaladas(), QStringLiteral("IBM Proprinter")));
    ASSERT_FALSE(hojas.isEmpty());
    QString papel;
    QStringList impresos;  // every word on paper
    for (const QList<Renglon> &hoja : hojas) {
      for (const Renglon &r : hoja) {
        const QString t = r.Texto();
        papel += t + QLatin1Char('\n');
        if (t.contains(regla)) {
          EXPECT_TRUE(QString(t).remove(QLatin1Char('-')).trimmed().isEmpty()) << "a rule on a text row: " << t.toStdString();
        }
        impresos << t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      }
      papel += QStringLiteral("<hoja>\n");
    }
    if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << papel.toStdString();
    const QStringList montos = Montos();
    EXPECT_FALSE(montos.isEmpty());
    for (const QString &m : montos) {
      EXPECT_TRUE(impresos.removeOne(m)) << "amount not whole on paper: " << m.toStdString();
    }
    // The company's name, bold on before its first letter and off after its last, none between.
    const QByteArray nombre(kEmpresa);
    bool hallado = false;
    for (const QList<Renglon> &hoja : hojas)
      for (const Renglon &r : hoja) {
        const qsizetype i = r.bytes.indexOf(nombre);
        if (i < 0) continue;
        hallado = true;
        const qsizetype on = r.bytes.lastIndexOf("\x1b" "E", i);
        EXPECT_GE(on, 0) << r.bytes.toHex(' ').toStdString();
        EXPECT_LT(r.bytes.lastIndexOf("\x1b" "F", i), on) << r.bytes.toHex(' ').toStdString();
        EXPECT_GT(r.bytes.indexOf("\x1b" "F", i + nombre.size()), i) << r.bytes.toHex(' ').toStdString();
      }
    EXPECT_TRUE(hallado) << "the company's name is not printed whole:\n" << papel.toStdString();
  }
}

}  // namespace
