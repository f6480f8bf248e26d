// Every report run through its window on a new installation's data folder, in a month with no
// movement: the first page has the report's title, its column headings and the line that says
// there is nothing to show, and printing it writes that page.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "accounts/mantmult.h"
#include "accounts/ventanas/estado_cuenta.h"
#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "platform/report/render.h"
#include "printing/layouts_predeterminados.h"
#include "printing/ventanas/formulario_reporte.h"
#include "reports/cierre_caja.h"
#include "reports/librosisv.h"
#include "reports/productos_mult.h"
#include "reports/repcompras.h"
#include "reports/replistados.h"
#include "reports/repventas.h"
#include "reports/ventanas/modulo_reportes.h"
#include "support/carpeta_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/paginas_prueba.h"

namespace {

// Gives 30 catalogue ids, taken from each report family's own numbering. The sales kinds are
// spelled out because the list goes from 3 to 5, which a plain 1 to 6 loop would not give.
QList<int> ReportesQuePuedenSalirVacios() {
  QList<int> ids;
  for (int t = 1; t <= 5; ++t) ids << TRepListados::IdCatalogo(t);
  for (int t = 1; t <= 2; ++t) ids << TLibrosISV::IdCatalogo(t);
  for (int t : {1, 2, 3, 5, 6}) ids << TRepVentas::IdCatalogo(t);
  ids << TRepCierreCajaDiaria::IdCatalogo();
  for (int t = 1; t <= 6; ++t) ids << TProductosMult::IdCatalogo(t);
  for (int t = 1; t <= 3; ++t) ids << TRepCompras::IdCatalogo(t);
  for (int t = 1; t <= 8; ++t) ids << TMantMult::IdCatalogo(t);
  return ids;
}

// One test runs all the reports, so they share this data folder and this layouts folder. The
// members are built before SetUp runs, which puts the fixed date in place before anything in SetUp
// can read it.
class ReporteVacio : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    contexto->RutaDatos = datos.Carpeta();
    contexto->RutaReportes = reportes.path();
    contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    contexto->FuenteNombreUsuario = [] { return QStringLiteral("Ana"); };
    // The report path is an argument here, so it has to be set in the context first; the windows
    // are created later from what this call installs.
    InstalarLayoutsPredeterminados(contexto->RutaReportes, datos.Carpeta());
    // Not even the customers, suppliers, salespeople and categories a new installation brings.
    for (const char *tabla : {"TBCLIENT", "TBPROVEE", "TBVENDED", "TBCATEGO", "TBCATCLI", "TBINVENT"})
      ASSERT_TRUE(tarsel_test::EscribirSql(datos.Carpeta(), QStringLiteral("DELETE FROM ") + tabla)) << tabla;
    // The printer system receives a pointer to a member of this fixture, which is why TearDown
    // sets it back to null before the fixture is destroyed.
    FijarSistemaImpresoras(&impresoras);
    RegistrarReportes();
    RegistrarReportesCuentas();
  }
  void TearDown() override { FijarSistemaImpresoras(nullptr); }

  tarsel_test::DatosMaestros datos;
  QTemporaryDir reportes;
  TContextoInstalado contexto;
  tarsel_test::ScopedEnv fecha{"TARSEL_FECHA", "2026-03-15T10:00:00"};
  tarsel_test::TImpresoraPdfPrueba impresoras;
};

// Compares heights only, with half a unit of slack for rounding: in a band from 100 to 120, a box
// from 99.6 to 120.4 is inside and one starting at 99.4 is not.
bool Dentro(const QRectF &caja, const QRectF &banda) {
  return caja.top() >= banda.top() - 0.5 && caja.bottom() <= banda.bottom() + 0.5;
}

// One report: previewed, then printed from the preview.
void Revisar(int id, const QTemporaryDir &reportes) {
  const QString sinDatos = QString::fromUtf8(kReporteSinDatos);
  {
    const QString codigo = CodigoReporte(id);
    const QString pdf = reportes.filePath(codigo + QStringLiteral(".pdf"));
    // Set before the preview runs, because printing happens inside PreviewClick. It lasts until
    // the end of this block, so each report writes to a file of its own.
    tarsel_test::ScopedEnv env("TARSEL_IMPRESORAS", "PDF=pdf:" + pdf);
    std::unique_ptr<TFormularioReporte> f(CrearFormularioReporte(id));
    ASSERT_TRUE(f);
    rpt::RenderedReport paginas;
    bool tieneEncabezados = false;
    // Takes the place of the preview window: it keeps the rendered pages, then prints at once, so
    // both the pages and the PDF can be checked when PreviewClick returns.
    f->MostrarPreliminar = [&](rpt::Report &r, const std::function<void()> &imprimir) {
      paginas = rpt::Render(r);
      // Looks at the report's definition, not at the printed page, so a report that has headings
      // but fails to print them is still caught below.
      for (const auto &b : r.bands()) tieneEncabezados = tieneEncabezados || b->type == rpt::BandType::ColumnHeader;
      imprimir();
    };
    f->PreviewClick();
    // A failed ASSERT leaves only Revisar; the test's loop goes on with the next report.
    ASSERT_FALSE(paginas.pages.isEmpty());
    const rpt::Page &primera = paginas.pages.first();
    bool titulo = false;
    const rpt::Primitive *linea = nullptr;
    for (const rpt::Primitive &x : primera.items) {
      if (x.kind != rpt::Primitive::Kind::Text) continue;
      // The title may be part of a longer text, but the no-data line must match whole. `linea`
      // points into `paginas`, which must not change from here on.
      titulo = titulo || x.text.contains(TituloReporte(id));
      if (x.text == sinDatos) linea = &x;
    }
    EXPECT_TRUE(titulo) << tarsel_test::VolcadoPaginas(paginas).toStdString();
    ASSERT_TRUE(linea) << tarsel_test::VolcadoPaginas(paginas).toStdString();
    // A report that prints its conditions prints this run's period on the empty page too.
    const QStringList condiciones = tarsel_test::TextosDe(paginas, QStringLiteral("CampoCondiciones"));
    const TFiltroReporte filtro = f->Filtro();
    for (const TCajaFiltro &c : filtro.Descripcion().Cajas) {
      QDate desde, hasta;
      // Fechas comes last because it fills both dates, and they are used only when it answers
      // true. A range from 1 to 15 March 2026 is then searched for as "Desde 01/03/2026 Hasta
      // 15/03/2026".
      if ((c.Tipo != TTipoCaja::Fechas && c.Tipo != TTipoCaja::Dia) || condiciones.isEmpty() ||
          !filtro.Fechas(c.Nombre, &desde, &hasta))
        continue;
      const QString periodo = QStringLiteral("Desde %1 Hasta %2").arg(desde.toString("dd/MM/yyyy"), hasta.toString("dd/MM/yyyy"));
      EXPECT_TRUE(condiciones.join(' ').contains(periodo)) << periodo.toStdString() << " | " << condiciones.join(" | ").toStdString();
    }
    if (tieneEncabezados) {
      // A heading printed, and the line under it.
      const rpt::BandMark *columnas = nullptr;
      for (const rpt::BandMark &b : primera.bands)
        if (b.type == rpt::BandType::ColumnHeader) columnas = &b;
      ASSERT_TRUE(columnas) << tarsel_test::VolcadoPaginas(paginas).toStdString();
      bool encabezado = false;
      for (const rpt::Primitive &x : primera.items)
        encabezado = encabezado || (x.kind == rpt::Primitive::Kind::Text && !x.text.trimmed().isEmpty() &&
                                    Dentro(x.rect, columnas->rect));
      EXPECT_TRUE(encabezado);
      // The no-data line has to start below the headings, not over them, with the same half unit
      // of slack.
      EXPECT_GE(linea->rect.top(), columnas->rect.bottom() - 0.5);
    }
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(sinDatos)) << texto.toStdString();
    // pdftotext ends each page with a form feed, so a count of one means the PDF has a single
    // page.
    EXPECT_EQ(texto.count(QChar('\f')), 1) << texto.toStdString();
    // QFile::copy does not overwrite, so a copy kept from an earlier run stays as it was.
    if (qEnvironmentVariableIsSet("TARSEL_CONSERVAR_PDF"))
      QFile::copy(pdf, QDir(qEnvironmentVariable("TARSEL_CONSERVAR_PDF")).filePath(codigo + QStringLiteral(".pdf")));
  }
}

TEST_F(ReporteVacio, TituloEncabezadosYLineaSinDatosQueSeImprimen) {
  for (const int id : ReportesQuePuedenSalirVacios()) {
    // Adds the report's code to each failure message, since the checks are the same for every id.
    SCOPED_TRACE(CodigoReporte(id).toStdString());
    Revisar(id, reportes);
  }
}

}  // namespace
