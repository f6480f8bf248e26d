#pragma once
// What the report tests share: one printer that prints to PDF without asking, a rendered
// report written out as text, and the comparison with a golden page file.
#include <QDir>
#include <QFile>
#include <QRect>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "core/widgets/impresoras.h"
#include "platform/report/pages.h"

namespace tarsel_test {

// The system's printers as one PDF printer, chosen without a dialog.
class TImpresoraPdfPrueba : public TSistemaImpresoras {
 public:
  QStringList Impresoras() override { return {QStringLiteral("PDF")}; }
  QString Predeterminada() override { return QStringLiteral("PDF"); }
  bool DialogoImpresion(int &indice, int &copias, bool, int &, int &) override {
    indice = 0;
    copias = 1;
    return true;
  }
};

// The texts a report printed through the control `nombre`, in page order.
inline QStringList TextosDe(const rpt::RenderedReport &out, const QString &nombre) {
  QStringList r;
  for (const rpt::Page &p : out.pages)
    for (const rpt::Primitive &x : p.items)
      if (x.kind == rpt::Primitive::Kind::Text && x.name == nombre) r << x.text;
  return r;
}

// A report as text: every primitive's kind, control, box (whole layout pixels) and text, page
// by page. No pixels and no fonts: the same on every machine.
inline QString VolcadoPaginas(const rpt::RenderedReport &out) {
  QString s;
  const char *tipos[] = {"texto", "línea", "rectángulo", "elipse", "imagen", "código", "html"};
  s += QStringLiteral("título: %1\n").arg(out.title);
  for (const rpt::Page &p : out.pages) {
    s += QStringLiteral("== página %1\n").arg(p.number);
    for (const rpt::Primitive &x : p.items) {
      const QRect r = x.rect.toRect();
      s += QStringLiteral("%1 %2 %3,%4 %5x%6")
               .arg(QString::fromUtf8(tipos[int(x.kind)]), x.name)
               .arg(r.x())
               .arg(r.y())
               .arg(r.width())
               .arg(r.height());
      if (x.kind == rpt::Primitive::Kind::Text) s += QStringLiteral(" «%1»").arg(QString(x.text).replace('\n', " | "));
      s += '\n';
    }
  }
  return s;
}

// `hoja` against the golden file `archivo`; with TARSEL_REESCRIBIR_DORADOS set the file is
// written anew instead (after a change meant to alter the pages).
inline void CompararConDorado(const QString &hoja, const QString &archivo) {
  QFile f(archivo);
  if (qEnvironmentVariableIsSet("TARSEL_REESCRIBIR_DORADOS")) {
    QDir().mkpath(QFileInfo(archivo).path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(hoja.toUtf8());
    return;
  }
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << archivo.toStdString();
  EXPECT_EQ(hoja.toStdString(), QString::fromUtf8(f.readAll()).toStdString());
}

}  // namespace tarsel_test
