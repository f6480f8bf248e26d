/*
 * Stores two products, a category and a photo, opens the pane on the first product and moves it to
 * the second, comparing the texts in the boxes with figures worked by hand. The other test needs
 * no data: it builds the pane alone and measures its captions.
 */
#include "masters/ventanas/detbrowse_invent.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "tests/masters/linea_prueba.h"

namespace {

using tarsel_test::DatosInventario;

TEST(PanelProducto, PreciosConImpuestoYDescuento) {
  DatosInventario d;
  d.Categorias->append();
  d.Categorias->field("Id").setString("HERR");
  d.Categorias->field("Nombre").setString("Herramientas");
  d.Categorias->post();
  // 100 plus 16.5 % is 116.50; 100 less 10 % is 90, and 90 plus 16.5 % is 104.85.
  d.Producto("P1", {{"Categoría", "HERR"}, {"Precio máximo", 100}, {"Precio oferta", 80}, {"Precio mayor", 70},
                    {"Precio mínimo", 60}, {"Precio empaque", 10}, {"Impuesto", 16.5}, {"% Descuento", 10},
                    {"Costo actual", 1234.5}, {"Serial", "T"}, {"Compuesto", "F"}});
  d.Producto("P2", {{"Categoría", "NOHAY"}, {"Precio máximo", 3}});
  QImage imagen(8, 8, QImage::Format_RGB32);
  imagen.fill(Qt::red);
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  imagen.save(&b, "PNG");
  d.Fotos->append();
  d.Fotos->field("Id").setString("P1");
  d.Fotos->field("Foto").setBlob(png);
  // The bytes are a PNG although the kind says TBitmap, so the pane has to cope with a kind that
  // does not match the data.
  d.Fotos->field("Tipo de foto").setString("TBitmap");
  d.Fotos->post();

  TDetBrowse_Invent panel;
  panel.AbrirDetalle("P1");
  EXPECT_EQ(panel.ConImpuesto[0]->text(), "116.50");
  EXPECT_EQ(panel.EDescontado->text(), "90.00");
  EXPECT_EQ(panel.EDescontadoConImpuesto->text(), "104.85");
  EXPECT_EQ(panel.ConImpuesto[1]->text(), "93.20");
  EXPECT_EQ(panel.ConImpuesto[4]->text(), "11.65");
  EXPECT_EQ(panel.SinImpuesto[0]->text(), "100.00");
  EXPECT_EQ(panel.ECosto->text(), "1,234.50");
  EXPECT_EQ(panel.ECategoria->text(), "Herramientas");
  EXPECT_TRUE(panel.CBSerializado->isChecked());
  EXPECT_FALSE(panel.CBCompuesto->isChecked());
  EXPECT_FALSE(panel.Foto->pixmap().isNull());

  // The same pane moves on to a product with an unknown category, no photo and no tax: the name
  // and picture of P1 must disappear, and 3 must stay 3.00.
  panel.MostrarDetalle("P2");
  EXPECT_EQ(panel.ECategoria->text(), "");
  EXPECT_TRUE(panel.Foto->pixmap().isNull());
  EXPECT_EQ(panel.ConImpuesto[0]->text(), "3.00");
  EXPECT_GT(panel.AnchoDetalle, 0);
}

// The captions read as the user expects ("Unidad detallado", though the stored field keeps its
// own spelling) and each is shown whole in the pane's natural width.
TEST(PanelProducto, LosTitulosSeLeenEnteros) {
  TDetBrowse_Invent panel;
  QWidget *contenido = panel.ZonaDetalle->widget();
  ASSERT_NE(contenido, nullptr);
  QStringList textos;
  for (QLabel *l : contenido->findChildren<QLabel *>()) {
    // The photo is a QLabel too, but it holds no caption to measure.
    if (l == panel.Foto) continue;
    textos << l->text();
    EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
  }
  EXPECT_TRUE(textos.contains(QString::fromUtf8("Unidad detallado"))) << textos.join('|').toStdString();
  for (const QString &t : textos) EXPECT_FALSE(t.contains("detllado")) << t.toStdString();
  EXPECT_EQ(panel.AnchoDetalle, contenido->width());
}

}  // namespace
