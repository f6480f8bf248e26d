#pragma once
// A test that prints to PDF: the default layouts installed and the printer "PDF" writing numbered
// files into a folder; then what it reads back from them: the files in name order, and a file's
// text as pdftotext lays it out.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/base/contexto.h"
#include "printing/layouts_predeterminados.h"
#include "support/fixtures.h"

namespace tarsel_test {

// The default layouts in the run's reports folder and the printer "PDF" writing "<nombre>N.pdf"
// into `carpetaPdf` while `impresoras` lives.
inline void ImprimirEnPdf(const QString &carpetaPdf, const QString &nombre, std::unique_ptr<ScopedEnv> &impresoras) {
  QDir().mkpath(carpetaPdf);
  ASSERT_TRUE(InstalarLayoutsPredeterminados(Contexto().RutaReportes, Contexto().RutaDatos).Errores.isEmpty());
  impresoras = std::make_unique<ScopedEnv>("TARSEL_IMPRESORAS",
                                           QStringLiteral("PDF=pdf:%1/%2%n.pdf").arg(carpetaPdf, nombre));
}

inline QStringList PdfsDe(const QString &carpeta) {
  QDir d(carpeta);
  QStringList r;
  for (const QString &n : d.entryList({"*.pdf"}, QDir::Files, QDir::Name)) r << d.filePath(n);
  return r;
}

inline QString TextoPdf(const QString &pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(p.waitForFinished(30000));
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace tarsel_test
