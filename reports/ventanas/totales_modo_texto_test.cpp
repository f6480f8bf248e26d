// Every report of the menus printed in text mode on the emulations a new installation writes,
// over a month whose every amount is 10^8 or the largest a document keeps: on the paper each
// figure of a row, its totals and footers among them ("Totales del mes", a book's total tax),
// stands right after its caption, as the page laid the two out side by side.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <iostream>
#include <gtest/gtest.h>

#include "accounts/ventanas/estado_cuenta.h"
#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "platform/inifile.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "platform/report/sink.h"
#include "platform/report/textmode.h"
#include "printing/campo_sistema.h"
#include "printing/enlazador_reporte.h"
#include "printing/layouts_predeterminados.h"
#include "printing/ventanas/impresion_documento.h"
#include "core/widgets/impresoras.h"
#include "reports/ventanas/modulo_reportes.h"
#include "support/cabezal_matricial.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/registro_lleno.h"

namespace {

// Each table a report reads, with the types of document of its rows (one row of each, numbered
// in order): a return beside two invoices leaves the month something to add up.
const struct {
  const char *tabla;
  QStringList tipos;
} kTablas[] = {{"TBCATCLI", {""}},         {"TBCATEGO", {""}},         {"TBCLIENT", {""}},
               {"TBPROVEE", {""}},         {"TBVENDED", {""}},         {"TBINVENT", {""}},
               {"ECLIENT", {""}},          {"EINVENT", {""}},          {"EPROVEE", {""}},
               {"EVENDED", {""}},          {"TRVTAS", {"FCN", "DEV", "FCN"}}, {"TRIVTAS", {"FCN", "DEV", "FCN"}},
               {"TRCMPS", {"FCM", "DVC", "FCM"}}, {"TRICMPS", {"FCM", "DVC", "FCM"}}, {"TRTVTAS", {"NET", "PVT"}},
               {"TRTIVTAS", {"NET", "PVT"}}, {"TRTCMPS", {"ODC", "NEC"}}, {"TRTICMPS", {"ODC", "NEC"}},
               {"TRCXC", {"FCR", "PAG", "NDB", "NCR", "CHD"}},  {"TRCXP", {"FCM", "PAG", "NDB", "NCR", "CHD"}},         {"TRCAJDIA", {"FCN"}},
               {"TRLIBROS", {"FCN", "FCM"}}, {"TROPINV", {""}},        {"TRIOPINV", {""}}};

class TotalesModoTexto : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    datos = new tarsel_test::DatosMaestros;
    ASSERT_TRUE(datos->Valido());
    contexto = new TContextoInstalado;
    tarsel_test::SesionPrueba(*contexto, datos->Carpeta());
    (*contexto)->RutaReportes = QDir(datos->Carpeta()).filePath("../Reportes");
    InstalarLayoutsPredeterminados((*contexto)->RutaReportes, datos->Carpeta());
    RegistrarReportes();
    RegistrarReportesCuentas();
    AsignarDatoEmpresa("Nombre", QStringLiteral("COMERCIALIZADORA TARSEL DEL ORIENTE"));
  }
  static void TearDownTestSuite() {
    delete contexto;
    delete datos;
  }

  // One row in each table the reports read, every amount `monto`, all of the day `dia`.
  static void Mes(double monto, const QDate &dia) {
    for (const auto &t : kTablas) {
      plat::Table tabla;
      ASSERT_TRUE(AbrirTabla(tabla, datos->Carpeta(), QString::fromLatin1(t.tabla), QString()));
      tabla.first();
      while (!tabla.isEmpty()) ASSERT_TRUE(EliminarRegistro(tabla));
      for (qsizetype k = 0; k < t.tipos.size(); ++k) {
      const QString &tipo = t.tipos[k];
      tarsel_test::LlenarRegistro(tabla, {}, [&](plat::Field &f) {
        const QString n = f.name();
        switch (f.type()) {
          case plat::FieldType::String:
            if (n.startsWith("Cargado") || n.startsWith("Carga")) break;
            if (n == "Status") f.setString(QStringLiteral("R"));  // registered
            else if (n == "Tipo documento") f.setString(tipo);
            else if (n == "Documento" || n == "Número recibo") f.setString(QStringLiteral("%1").arg(k + 1, 10, 10, QLatin1Char('0')));
            else if (n == "Cliente") f.setString(QStringLiteral("C01"));
            else if (n == "Proveedor") f.setString(QStringLiteral("PR1"));
            else if (n == "Vendedor") f.setString(QStringLiteral("V01"));
            else if (n == "Id Producto" || n == "Código" || n == "Producto") f.setString(QStringLiteral("P01"));
            else if (n == "Período") f.setString(dia.toString(QStringLiteral("MMyyyy")));
            else if (n == "Categoría") f.setString(QStringLiteral("GEN"));
            else if (n == "Tipo") f.setString(QStringLiteral("P"));
            else if (n == "Sub sistema")
              f.setString(QStringList({"FCM", "DVC", "ODC", "NEC"}).contains(tipo) ? QStringLiteral("CMP") : QStringLiteral("VTA"));
            else if (n == "Moneda") f.setString(QStringLiteral("BS"));
            else if (n == "Id")
              f.setString(QString::fromLatin1(t.tabla) == "TBCLIENT"   ? QStringLiteral("C01")
                          : QString::fromLatin1(t.tabla) == "TBPROVEE" ? QStringLiteral("PR1")
                          : QString::fromLatin1(t.tabla) == "TBVENDED" ? QStringLiteral("V01")
                          : QString::fromLatin1(t.tabla) == "TBINVENT" ? QStringLiteral("P01")
                                                                       : QStringLiteral("GEN"));
            else if (n.startsWith("Nombre") || n.startsWith("Descripción"))
              f.setString(QStringLiteral("Ferretería del Sur").left(f.size()));
            else f.setString(QStringLiteral("X1").left(f.size()));
            break;
          case plat::FieldType::Float:
            // Counts and quantities one, so that no figure a report works out passes the amounts.
            // Costs half the amount, so that a profit is left.
            f.setFloat(n.contains(QRegularExpression("^(Cant|Unid|Número|Exist|Días|Factor|Ajuste precio)")) ? 1
                       : n.startsWith("%")                                                             ? 16
                       : n.startsWith("Costo")                                                         ? monto / 2
                                                                                                       : monto);
            break;
          case plat::FieldType::Integer:
            f.setInteger(n == "Mes" ? dia.month() : n == "Año" ? dia.year() : 1);
            break;
          case plat::FieldType::Date: f.setDate(dia); break;
          case plat::FieldType::Time: f.setTime(QTime(10, 30)); break;
          default: break;
        }
      });
      }
    }
  }

  // The report `r` over the month of `dia`, rendered into `vista` and printed as text on
  // `emulacion`. Answers the sheets; none when the report printed nothing.
  static tarsel_test::Hojas Imprimir(const TReporteRegistrado &r, const QDate &dia, const QString &emulacion,
                                     rpt::RenderedReport &vista) {
    const QString entrada = CatalogoReportes(r.Id);
    rpt::Report reporte;
    if (!rpt::LayoutFile::load(QDir((*contexto)->RutaReportes).filePath(CodigoCatalogo(entrada) + ".QR2"), reporte)) return {};
    reporte.openDataSets(datos->Carpeta());
    reporte.vocabulary = VocabularioTarsel();
    std::unique_ptr<TEnlazadorReporte> enlace = r.Enlazador();
    if (!enlace->Enlazar(reporte)) return {};
    const TDescripcionFiltro descripcion = r.Descripcion();
    QDate primero, ultimo;
    LimitesDelMes(dia, primero, ultimo);
    TFiltroReporte filtro(descripcion, dia);
    for (const TCajaFiltro &c : descripcion.Cajas)
      if (c.Tipo == TTipoCaja::Fechas || c.Tipo == TTipoCaja::Dia) filtro.FijarFechas(c.Nombre, true, primero, ultimo);
    enlace->AplicarFiltro(filtro);
    try {
      vista = rpt::Render(reporte);
    } catch (const ETarsel &) {
      return {};
    }
    if (vista.pages.isEmpty()) return {};
    QTemporaryDir d;
    const QString archivo = d.filePath("matriz.prn");
    const QString control = tarsel_test::EmulacionesInstaladas();
    rpt::TextModeSink sink(emulacion, plat::IniDocument::FromText(control), QStringLiteral("Emulaciones DOS"),
                           rpt::PrinterInfo{QStringLiteral("Matriz"), rpt::PrinterInfo::Kind::Raw, archivo});
    EXPECT_TRUE(rpt::SendPages(vista, sink, {})) << sink.errorText().toStdString();
    reporte.closeDataSets();
    QFile f(archivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return tarsel_test::HojasImpresas(f.readAll(), tarsel_test::Emulacion(control, emulacion));
  }

  static tarsel_test::DatosMaestros *datos;
  static TContextoInstalado *contexto;
};

tarsel_test::DatosMaestros *TotalesModoTexto::datos = nullptr;
TContextoInstalado *TotalesModoTexto::contexto = nullptr;

// Every registered report (listings, books, sales, purchases, products, accounts, reprints) at
// 10^8 on both printers and at 999,999,999,999.99 on the IBM: each figure beside its caption.
TEST_F(TotalesModoTexto, CadaCifraDeCadaReporteQuedaEnLaFilaDeSuTitulo) {
  const QDate dia = FechaDeTrabajo().date();
  const struct {
    double monto;
    QStringList emulaciones;
  } casos[] = {{100000000.00, {"IBM Proprinter", "Epson LX"}}, {999999999999.99, {"IBM Proprinter"}}};
  for (const auto &caso : casos) {
    Mes(caso.monto, dia);
    int reportes = 0;
    for (const int id : IdsCatalogoReportes()) {
      const TReporteRegistrado *r = ReporteRegistrado(id);
      if (!r) continue;
      for (const QString &emulacion : caso.emulaciones) {
        const std::string nombre = CodigoCatalogo(CatalogoReportes(id)).toStdString() + " " +
                                   QString::number(caso.monto, 'f', 2).toStdString() + " " + emulacion.toStdString();
        SCOPED_TRACE(nombre);
        rpt::RenderedReport vista;
        const tarsel_test::Hojas hojas = Imprimir(*r, dia, emulacion, vista);
        if (hojas.isEmpty()) continue;
        if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << nombre << "\n" << tarsel_test::Dibujo(hojas).toStdString();
        const int cifras = tarsel_test::CadaCifraJuntoASuTitulo(vista, hojas, nombre);
        reportes += cifras > 0;
        if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << nombre << ": " << cifras << " figures\n";
      }
    }
    EXPECT_GE(reportes, 15) << caso.monto;
  }
}

// The account notes, payments, returned cheques and the cash receipt, printed as their
// operations print them, on both printers at 10^8 and at the largest amount: each figure beside
// its caption.
TEST_F(TotalesModoTexto, CadaNotaDeCuentaYReciboQuedaEnLaFilaDeSuTitulo) {
  const QDate dia = FechaDeTrabajo().date();
  // Kind, format, its code, the type of its row and its number in the table (the order of the
  // types above).
  const struct {
    int tipo, formato;
    const char *codigo, *transaccion, *numero;
    bool proveedor;
  } notas[] = {{10, 4500, "NOTDEBC", "NDB", "0000000003", false}, {12, 4490, "NOTCREC", "NCR", "0000000004", false},
               {14, 4503, "PAGC", "PAG", "0000000002", false},    {16, 4504, "CHQDEVC", "CHD", "0000000005", false},
               {11, 4505, "NOTCREP", "NCR", "0000000004", true},  {13, 4510, "NOTDEBP", "NDB", "0000000003", true},
               {15, 4517, "PAGP", "PAG", "0000000002", true},     {17, 4518, "CHQDEVP", "CHD", "0000000005", true},
               {20, 4520, "RECIBOC", "", "0000000001", false}};
  for (const double monto : {100000000.00, 999999999999.99}) {
    Mes(monto, dia);
    for (const auto &n : notas)
      for (const QString emulacion : {"IBM Proprinter", "Epson LX"}) {
        const std::string caso = std::string(n.codigo) + " " + QString::number(monto, 'f', 2).toStdString() + " " +
                                 emulacion.toStdString();
        SCOPED_TRACE(caso);
        const QString formato = QDir((*contexto)->RutaReportes).filePath(QString::fromLatin1(n.codigo) + ".QR2");
        tarsel_test::ImprimirEnModoTexto(formato, emulacion);
        {
          QFile f((*contexto)->ArchivoControl());
          ASSERT_TRUE(f.open(QIODevice::Append));
          if (!plat::IniFile::Load((*contexto)->ArchivoControl()).hasSection(QStringLiteral("Emulaciones DOS")))
            f.write("\n" + tarsel_test::EmulacionesInstaladas().toUtf8());
        }
        QTemporaryDir d;
        const QString crudo = d.filePath("matriz.prn");
        tarsel_test::ScopedEnv matriz("TARSEL_IMPRESORAS", QStringLiteral("Matriz=raw:%1").arg(crudo));
        const TDocumentosImpresion clave(QString::fromLatin1(n.numero), QString::fromLatin1(n.transaccion),
                                         n.proveedor ? QStringLiteral("PR1") : QString(), QString::fromLatin1(n.numero));
        rpt::RenderedReport vista;
        {
          TImpresionDocumento impresion(n.tipo);
          impresion.Preliminar = true;
          impresion.MostrarPreliminar = [&](rpt::Report &r, const std::function<void()> &) { vista = rpt::Render(r); };
          ASSERT_TRUE(impresion.Imprimir(n.formato, kImprimirDocumento, clave));
        }
        TImpresionDocumento impresion(n.tipo);
        ASSERT_TRUE(impresion.Imprimir(n.formato, kImprimirDocumento, clave));
        QFile f(crudo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "nothing printed";
        const tarsel_test::Hojas hojas =
            tarsel_test::HojasImpresas(f.readAll(), tarsel_test::Emulacion(tarsel_test::EmulacionesInstaladas(), emulacion));
        if (qEnvironmentVariableIsSet("TARSEL_VER_MODO_TEXTO")) std::cout << caso << "\n" << tarsel_test::Dibujo(hojas).toStdString();
        EXPECT_GE(tarsel_test::CadaCifraJuntoASuTitulo(vista, hojas, caso), 1) << caso;
      }
  }
}

}  // namespace
