// The sales reports and the sales invoice printed in text mode for amounts from a hundred
// millions up to the largest a document keeps, returns included: on the paper of an IBM and of
// an Epson dot-matrix printer (what their heads put on each line), every figure the report laid
// out is there whole, with its sign, and with a blank on each side.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <iostream>
#include <gtest/gtest.h>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/widgets/impresoras.h"
#include "platform/codepage.h"
#include "platform/inifile.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "platform/report/sink.h"
#include "platform/report/textmode.h"
#include "printing/campo_sistema.h"
#include "printing/layouts_predeterminados.h"
#include "printing/ventanas/impresion_documento.h"
#include "reports/cierre_caja.h"
#include "reports/informe_ventas.h"
#include "reports/librosisv.h"
#include "reports/repventas.h"
#include "reports/ventanas/modulo_reportes.h"
#include "sales/devolucion_venta.h"
#include "sales/factura_venta.h"
#include "support/cabezal_matricial.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/reporte_texto_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::Fila;
using tarsel_test::Renglon;
using tarsel_test::TInterfazVentasPrueba;

// 50 characters: the width of a customer's name.
const char *kCliente = "DISTRIBUIDORA DE FERRETERIA Y MATERIALES DEL SUR C";

// One shop day: a cash invoice of one unit of a product at `precio` with `impuesto` % tax to a
// contributor, returned whole the same day when `devuelta`. The figures the reports must show are
// worked out by hand.
struct Dia {
  QDate fecha;
  double precio;
  double impuesto;
  bool devuelta;
  QStringList montos;  // on the paper of every report of that day
  QStringList devueltos;  // on the daily sales report's paper
};

const QList<Dia> &Dias() {
  static const QList<Dia> dias = {
      // 10^8, given back.
      {QDate(2026, 3, 2), 100000000.00, 0, true, {"100,000,000.00"}, {"-100,000,000.00"}},
      // 1,234,567,890.12 x 16 % = 197,530,862.4192: tax 197,530,862.42, total 1,432,098,752.54.
      {QDate(2026, 3, 3), 1234567890.12, 16, false, {"1,432,098,752.54", "197,530,862.42"}, {}},
      {QDate(2026, 3, 4), 851244567940.06, 0, true, {"851,244,567,940.06"}, {"-851,244,567,940.06"}},
      // The largest amount a document keeps.
      {QDate(2026, 3, 5), 999999999999.99, 0, false, {"999,999,999,999.99"}, {}},
  };
  return dias;
}

enum class Cabezal { Ibm, Epson };

class MontosGrandesModoTexto : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    ASSERT_TRUE(salida.isValid());
    carpeta = datos.Carpeta();
    tarsel_test::SesionPrueba(contexto, carpeta);
    contexto->RutaReportes = QDir(carpeta).filePath("../Reportes");
    InstalarLayoutsPredeterminados(contexto->RutaReportes, carpeta);
    RegistrarReportes();
    AsignarDatoEmpresa("Nombre", QStringLiteral("COMERCIALIZADORA TARSEL DEL ORIENTE"));
    Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
    Fila(carpeta, "TBVENDED", {{"Id", "V1"}, {"Nombre", "VENDEDOR UNO"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "C1"}, {"Nombre", QString::fromLatin1(kCliente)}, {"R.I.F.", "J-123456789"},
                               {"Categoría", "A"}, {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
    int numero = 0;
    for (const Dia &d : Dias()) {
      const QString producto = QStringLiteral("P%1").arg(d.fecha.day());
      Fila(carpeta, "TBINVENT", {{"Id", producto}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                                 {"Descripción", QStringLiteral("PRODUCTO ") + producto}, {"Precio máximo", d.precio},
                                 {"Costo actual", d.precio / 2}, {"Costo promedio", d.precio / 2},
                                 {"Impuesto", d.impuesto}, {"Exento de Impuesto", d.impuesto == 0},
                                 {"Cantidad", 10}, {"Existencia Deposito 1", 10}});
      tarsel_test::ScopedEnv hoy("TARSEL_FECHA", d.fecha.toString(Qt::ISODate) + "T10:00:00");
      TFacturaVenta v;
      v.Interfaz = &interfaz;
      v.Gaveta = [] {};
      ASSERT_TRUE(v.AbrirTablas(carpeta));
      v.NuevoDocumento();
      v.AsignarCliente("C1");
      v.AsignarVendedor("V1");
      TInventarioItemVenta &l = v.AgregarLinea();
      l.AsignarCodigo(producto);
      l.AsignarCantidad(1);
      v.DialogoFormaPago = [](TFormaPagoVenta &p) {
        p.Registrar();
        return p.Aceptado;
      };
      ASSERT_TRUE(v.Registrar()) << d.fecha.toString().toStdString();
      facturas << QStringLiteral("%1").arg(++numero, 10, 10, QLatin1Char('0'));
      if (!d.devuelta) continue;
      TDevolucionVenta dev;
      dev.Interfaz = &interfaz;
      ASSERT_TRUE(dev.AbrirTablas(carpeta));
      dev.NuevoDocumento();
      dev.CargarDocumento(facturas.last(), FCN);
      ASSERT_EQ(dev.Lineas.size(), 1);
      dev.Lineas[0].AsignarCantidad(1);
      ASSERT_TRUE(dev.Registrar());
    }
    archivo = salida.filePath("matriz.prn");
  }
  void TearDown() override { texto.Cerrar(); }

  // The emulations as a new installation writes them; each test prints on one of them.
  static QString Control(Cabezal) { return tarsel_test::EmulacionesInstaladas(); }
  static QString Emulacion(Cabezal c) { return c == Cabezal::Ibm ? "IBM Proprinter" : "Epson LX"; }

  // The report over one day, rendered, then sent as text to the dot-matrix printer as the
  // preview's print button sends it. Answers the job's bytes.
  QByteArray Imprimir(const QString &codigo, const QDate &dia, Cabezal cabezal) {
    return texto.Imprimir(carpeta, codigo, dia, dia, dia, {}, Emulacion(cabezal), Control(cabezal), archivo);
  }

  tarsel_test::DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TInterfazVentasPrueba interfaz;
  QTemporaryDir salida;
  QString archivo;
  QStringList facturas;
  tarsel_test::TReporteEnTexto texto;
};

// What the head put on paper, line by line, and every word on it (blank-separated).
struct Papel {
  QString texto;
  QStringList palabras;
  tarsel_test::Hojas hojas;
};

Papel Leer(const QByteArray &trabajo, Cabezal cabezal) {
  Papel p;
  const rpt::DosEmulation e = tarsel_test::Emulacion(tarsel_test::EmulacionesInstaladas(),
                                                     cabezal == Cabezal::Ibm ? "IBM Proprinter" : "Epson LX");
  p.hojas = tarsel_test::HojasImpresas(trabajo, e);
  for (const QList<Renglon> &hoja : p.hojas) {
    for (const Renglon &r : hoja) {
      const QString t = r.Texto();
      p.texto += t + QLatin1Char('\n');
      p.palabras << t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    p.texto += QStringLiteral("<hoja>\n");
  }
  return p;
}

// Each text of one word that the engine laid out (a figure, a date, a document number, a
// R.I.F.) is a word of its own on paper: not cut, not run into its neighbour.
void PalabrasEnteras(const rpt::RenderedReport &paginas, Papel papel, const std::string &caso) {
  int vistas = 0;
  for (const rpt::Page &pg : paginas.pages)
    for (const rpt::Primitive &x : pg.items) {
      const QString t = x.text.trimmed();
      if (x.kind != rpt::Primitive::Kind::Text || t.isEmpty() || t.contains(QLatin1Char(' ')) ||
          t.contains(QLatin1Char('\n')))
        continue;
      ++vistas;
      // The printer gets the code page 850, and the head reads its bytes back one by one.
      EXPECT_TRUE(papel.palabras.removeOne(QString::fromLatin1(plat::ToCodePage850(t)))) << caso << ": \"" << t.toStdString() << "\" not whole on paper\n"
                                               << papel.texto.toStdString();
    }
  EXPECT_GT(vistas, 0) << caso;
}

// LIBVTA, RELVTA, CAJDIA and INFVTA of each day, on both printers: every figure whole, with
// its sign, between blanks, beside its caption; the day's own amounts among them.
TEST_F(MontosGrandesModoTexto, CadaReporteImprimeCadaMontoEnteroYSeparado) {
  for (const Dia &d : Dias())
    for (const char *codigo : {"LIBVTA", "RELVTA", "CAJDIA", "INFVTA"})
      for (Cabezal cabezal : {Cabezal::Ibm, Cabezal::Epson}) {
        const std::string caso = std::string(codigo) + " " + d.fecha.toString(Qt::ISODate).toStdString() +
                                 (cabezal == Cabezal::Ibm ? " IBM" : " Epson");
        SCOPED_TRACE(caso);
        const Papel papel = Leer(Imprimir(QString::fromLatin1(codigo), d.fecha, cabezal), cabezal);
        if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << caso << "\n" << papel.texto.toStdString();
        PalabrasEnteras(texto.paginas, papel, caso);
        tarsel_test::CadaCifraJuntoASuTitulo(texto.paginas, papel.hojas, caso);
        // The sales list gives a day's net figures: a day whose sale came back adds up to nothing.
        if (!(d.devuelta && QByteArray(codigo) == "RELVTA")) {
          for (const QString &m : d.montos)
            EXPECT_TRUE(papel.palabras.contains(m)) << caso << ": " << m.toStdString() << "\n" << papel.texto.toStdString();
        }
        if (QByteArray(codigo) == "INFVTA") {
          for (const QString &m : d.devueltos)
            EXPECT_TRUE(papel.palabras.contains(m)) << caso << ": " << m.toStdString() << "\n"
                                                     << papel.texto.toStdString();
        }
      }
}

// The sales invoice of each day printed in text mode through its default layout: every figure
// whole, between blanks.
TEST_F(MontosGrandesModoTexto, LaFacturaDeVentaImprimeCadaMontoEnteroYSeparado) {
  for (Cabezal cabezal : {Cabezal::Ibm, Cabezal::Epson}) {
    {
      QFile f(contexto->ArchivoControl());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(Control(cabezal).toUtf8());
    }
    const QString formato = QDir(contexto->RutaReportes).filePath("FACTURAV.QR2");
    tarsel_test::ImprimirEnModoTexto(formato, Emulacion(cabezal));
    tarsel_test::ScopedEnv matriz("TARSEL_IMPRESORAS", QStringLiteral("Matriz=raw:%1").arg(archivo));
    for (qsizetype k = 0; k < Dias().size(); ++k) {
      const Dia &d = Dias()[k];
      const std::string caso = "FACTURAV " + facturas[k].toStdString() + (cabezal == Cabezal::Ibm ? " IBM" : " Epson");
      SCOPED_TRACE(caso);
      rpt::RenderedReport vista;
      {
        TImpresionDocumento impresion(1);
        impresion.Preliminar = true;
        impresion.MostrarPreliminar = [&](rpt::Report &r, const std::function<void()> &) { vista = rpt::Render(r); };
        ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {facturas[k], "FCN"}));
      }
      QFile::remove(archivo);
      TImpresionDocumento impresion(1);
      ASSERT_TRUE(impresion.Imprimir(4419, kImprimirDocumento, {facturas[k], "FCN"}));
      QFile f(archivo);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      const Papel papel = Leer(f.readAll(), cabezal);
      if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << caso << "\n" << papel.texto.toStdString();
      PalabrasEnteras(vista, papel, caso);
      tarsel_test::CadaCifraJuntoASuTitulo(vista, papel.hojas, caso);
      for (const QString &m : d.montos)
        EXPECT_TRUE(papel.palabras.contains(m)) << caso << ": " << m.toStdString() << "\n" << papel.texto.toStdString();
    }
  }
}

}  // namespace
