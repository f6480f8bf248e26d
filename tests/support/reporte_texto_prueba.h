#pragma once
// A sales report printed in text mode as the preview's print button sends it, for tests that
// read the dot-matrix job's bytes.
#include <QDate>
#include <QDir>
#include <QFile>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "platform/inifile.h"
#include "platform/report/layoutfile.h"
#include "platform/report/render.h"
#include "platform/report/sink.h"
#include "platform/report/textmode.h"
#include "printing/campo_sistema.h"
#include "printing/enlazador_reporte.h"
#include "printing/filtro_reporte.h"
#include "reports/cierre_caja.h"
#include "reports/informe_ventas.h"
#include "reports/librosisv.h"
#include "reports/repventas.h"

namespace tarsel_test {

struct TReporteEnTexto {
  std::unique_ptr<rpt::Report> reporte;
  std::unique_ptr<TEnlazadorReporte> enlace;
  rpt::RenderedReport paginas;

  ~TReporteEnTexto() { Cerrar(); }
  void Cerrar() {
    enlace.reset();
    if (reporte) reporte->closeDataSets();
    reporte.reset();
  }

  // The installed layout `codigo` (LIBVTA, CAJDIA, INFVTA; any other code is RELVTA) over the
  // data in `carpeta`, its filter made on `hoy` for the days `desde`-`hasta` and then set by
  // `ajustar`, rendered into `paginas` and sent as text on the emulation `emulacion` of
  // `control` to the raw printer writing `archivo`. Answers the job's bytes.
  QByteArray Imprimir(const QString &carpeta, const QString &codigo, const QDate &hoy, const QDate &desde,
                      const QDate &hasta, const std::function<void(TFiltroReporte &)> &ajustar,
                      const QString &emulacion, const QString &control, const QString &archivo) {
    Cerrar();
    reporte = std::make_unique<rpt::Report>();
    EXPECT_TRUE(rpt::LayoutFile::load(QDir(Contexto().RutaReportes).filePath(codigo + ".QR2"), *reporte));
    reporte->openDataSets(carpeta);
    reporte->vocabulary = VocabularioTarsel();
    TDescripcionFiltro descripcion;
    if (codigo == "LIBVTA") {
      enlace = std::make_unique<TLibrosISV>(1);
      descripcion = TLibrosISV::Descripcion(1);
    } else if (codigo == "CAJDIA") {
      enlace = std::make_unique<TRepCierreCajaDiaria>();
      descripcion = TRepCierreCajaDiaria::Descripcion();
    } else if (codigo == "INFVTA") {
      enlace = std::make_unique<TRepInformeVenta>();
      descripcion = TRepVentas::Descripcion(1);
    } else {
      enlace = std::make_unique<TRepVentas>(2);
      descripcion = TRepVentas::Descripcion(2);
    }
    EXPECT_TRUE(enlace->Enlazar(*reporte));
    TFiltroReporte filtro(descripcion, hoy);
    filtro.FijarFechas("Fechas", true, desde, hasta);
    if (ajustar) ajustar(filtro);
    enlace->AplicarFiltro(filtro);
    const rpt::TextModePaper papel(emulacion, plat::IniDocument::FromText(control), QStringLiteral("Emulaciones DOS"),
                                   reporte->font);
    paginas = rpt::Render(*reporte, &papel);
    EXPECT_FALSE(paginas.pages.isEmpty()) << codigo.toStdString();
    QFile::remove(archivo);
    rpt::TextModeSink sink(emulacion, plat::IniDocument::FromText(control), QStringLiteral("Emulaciones DOS"),
                           rpt::PrinterInfo{QStringLiteral("Matriz"), rpt::PrinterInfo::Kind::Raw, archivo});
    EXPECT_TRUE(rpt::SendPages(paginas, sink, {})) << sink.errorText().toStdString();
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

}  // namespace tarsel_test
