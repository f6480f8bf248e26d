// The default layouts a reports folder starts with: the files compiled into the program and the
// document formats built from the catalogue, written only where missing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/datafiles/tablas_esquema.h"
#include "platform/data/data.h"
#include "platform/report/layoutfile.h"
#include "platform/report/paint.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "printing/layouts_predeterminados.h"
#include "support/fixtures.h"

namespace {

TEST(LayoutsPredeterminados, EscribeLosQueFaltanYNuncaReemplazaLosDelUsuario) {
  QTemporaryDir dir;
  TContextoInstalado contexto;
  const QString datos = dir.filePath("Datos"), reportes = dir.filePath("Reportes/nueva");
  QDir().mkpath(datos);
  // The tables the document formats take their masks from.
  for (int n : {3470, 3550, 4068, 6555, 6580, 3620, 3700, 3780, 3850, 3900, 3965, 3300, 3360, 3400, 3430}) {
    plat::Table t;
    t.setFolder(datos);
    CrearTablaDesdeEsquema(t, n, false);
  }
  const QStringList incluidos = LayoutsIncluidos();
  ASSERT_TRUE(incluidos.contains("ESTCTAC.QR2") && incluidos.contains("VENCPRV.QR2"));

  const TInstalacionLayouts primera = InstalarLayoutsPredeterminados(reportes, datos);
  EXPECT_TRUE(primera.Errores.isEmpty()) << primera.Errores.join("\n").toStdString();
  EXPECT_EQ(primera.Escritos.size(), incluidos.size() + 11);
  EXPECT_TRUE(primera.Escritos.contains("FACTURAV.QR2"));
  for (const QString &n : primera.Escritos) {
    SCOPED_TRACE(n.toStdString());
    const QFileInfo f(QDir(reportes).filePath(n));
    EXPECT_TRUE(f.permissions() & QFile::WriteOwner);  // the user can redesign it
    rpt::Report r;
    EXPECT_TRUE(rpt::LayoutFile::load(f.filePath(), r));
  }

  // A redesigned layout stays; a lost one comes back; nothing else is written.
  const QString propio = QDir(reportes).filePath("CXC.QR2");
  {
    QFile f(propio);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("diseño propio");
  }
  ASSERT_TRUE(QFile::remove(QDir(reportes).filePath("RELPAGP.QR2")));
  ASSERT_TRUE(QFile::remove(QDir(reportes).filePath("PRESUPV.QR2")));
  const TInstalacionLayouts segunda = InstalarLayoutsPredeterminados(reportes, datos);
  EXPECT_EQ(segunda.Escritos, QStringList({"RELPAGP.QR2", "PRESUPV.QR2"}));
  QFile f(propio);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("diseño propio"));
  plat::Database::Release(datos);
}

}  // namespace

namespace {

// Every layout the program ships carries its checksum: a copy with one byte changed in the
// middle of its layout never loads.
TEST(LayoutsPredeterminados, UnaCopiaConUnByteCambiadoNoCarga) {
  const QStringList nombres = LayoutsIncluidos();
  ASSERT_FALSE(nombres.isEmpty());
  for (const QString &nombre : nombres) {
    SCOPED_TRACE(nombre.toStdString());
    QFile f(QStringLiteral(":/reportes/") + nombre);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    rpt::Report r;
    ASSERT_TRUE(rpt::LayoutFile::fromBytes(bytes, r, {}));
    // One bit of the print settings that follow the version: still readable, but not as shipped.
    bytes[16] = static_cast<char>(bytes[16] ^ 1);
    EXPECT_FALSE(rpt::LayoutFile::fromBytes(bytes, r, {}));
  }
}

// The shipped report layouts, titled with descenders ("p", "g"): in every band that draws a rule
// under its texts (the page header's bottom side), each text above the rule ends, descenders
// included, above the rule's line (its pen half a pixel over the band's bottom), as the page is
// painted: a baseline a fixed part of the size below the text box's top, so the glyphs stand
// where the layout drew them whatever font the machine puts in Arial's place.
TEST(LayoutsPredeterminados, LaRayaDelEncabezadoPasaBajoLasLetrasDelTitulo) {
  QTemporaryDir dir;
  const QString reportes = dir.filePath("Reportes"), datos = dir.filePath("Datos");
  QDir().mkpath(reportes);
  QDir().mkpath(datos);
  InstalarLayoutsPredeterminados(reportes, datos);
  int rayas = 0;
  for (const QString &nombre : QDir(reportes).entryList({"*.QR2"}, QDir::Files, QDir::Name)) {
    rpt::Report r;
    ASSERT_TRUE(rpt::LayoutFile::load(QDir(reportes).filePath(nombre), r)) << nombre.toStdString();
    r.setTitle(QStringLiteral("Relación de Pagos de Proveedores"));
    const rpt::RenderedReport vista = rpt::Render(r);
    if (vista.pages.isEmpty()) continue;
    const rpt::Page &p = vista.pages.first();
    for (const rpt::BandMark &b : p.bands) {
      if (!b.frame.bottom) continue;
      const double raya = b.rect.bottom() - b.frame.width / 2.0;
      for (const rpt::Primitive &t : p.items) {
        if (t.kind != rpt::Primitive::Kind::Text || t.text.trimmed().isEmpty() || t.wordWrap ||
            t.rect.top() < b.rect.top() - 0.5 || t.rect.top() >= b.rect.bottom())
          continue;
        ++rayas;
        EXPECT_LE(rpt::TextBaseline(t) + rpt::TextDescent(t.font), raya)
            << nombre.toStdString() << " " << b.name.toStdString() << ": \"" << t.text.toStdString() << "\"";
      }
    }
  }
  EXPECT_GT(rayas, 0);
}

}  // namespace
