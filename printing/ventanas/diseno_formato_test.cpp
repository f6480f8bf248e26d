// The format chooser, driven as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "printing/ventanas/diseno_formato.h"
#include "support/dialogo_prueba.h"

namespace {

// SeleccionarFormato blocks in exec, so the action is set up beforehand and has to close the
// dialog, or the test would hang.
void AlMostrarse(std::function<void(TDisenoFormato *)> accion) { tarsel_test::EnDialogo<TDisenoFormato>(accion); }

TEST(DisenoFormato, ListaEnSuOrden) {
  QStringList nombres;
  QString titulo;
  AlMostrarse([&](TDisenoFormato *d) {
    titulo = d->windowTitle();
    for (int i = 0; i < d->Lista->count(); ++i) nombres << d->Lista->item(i)->text();
    d->SalirBtn->click();
  });
  // Starts non-empty to show that the code is cleared when nothing is chosen.
  QString codigo = "x";
  EXPECT_EQ(TDisenoFormato::SeleccionarFormato(codigo), -1);
  EXPECT_TRUE(codigo.isEmpty());
  EXPECT_EQ(titulo, QString::fromUtf8("Diseño de formatos TARSEL®"));
  EXPECT_EQ(nombres, QStringList({"Factura de Venta", QString::fromUtf8("Factura de Venta (Modelo a Crédito)"),
                                  "Factura de Punto de Venta",
                                  QString::fromUtf8("Factura de Punto de Venta (Modelo a Crédito)"),
                                  "Presupuesto de Venta", "Nota de Entrega de Venta", "Devoluciones de Venta",
                                  "Factura de Compras", "Orden de Compra", QString::fromUtf8("Recepción de Nota de Entrega"),
                                  "Devoluciones de Compra"}));
}

// Each case opens a fresh dialog, which starts on row 0, runs its action and compares both the id
// returned and the code.
TEST(DisenoFormato, EleccionConTecladoRatonYCierre) {
  struct Caso {
    const char *nombre;
    std::function<void(TDisenoFormato *)> accion;
    // The id expected, or -1 together with an empty codigo when the action chooses nothing.
    int id;
    const char *codigo;
  };
  const QList<Caso> casos = {
      {"Enter", [](TDisenoFormato *d) { QTest::keyClick(d->Lista, Qt::Key_Return); }, 8000, "FACTURAV"},
      {"flechas y F9",
       [](TDisenoFormato *d) {
         // Two steps down from row 0 reach row 2, the third id in IdsEnOrden, 8180.
         QTest::keyClick(d->Lista, Qt::Key_Down);
         QTest::keyClick(d->Lista, Qt::Key_Down);
         QTest::keyClick(d->Lista, Qt::Key_F9);
       },
       8180, "FACTPV"},
      {"doble clic",
       [](TDisenoFormato *d) {
         // Row 8 is the ninth id, 8100. The coordinates of visualItemRect belong to the viewport,
         // so the clicks are sent there and not to the list.
         const QRect r = d->Lista->visualItemRect(d->Lista->item(8));
         QTest::mouseClick(d->Lista->viewport(), Qt::LeftButton, {}, r.center());
         QTest::mouseDClick(d->Lista->viewport(), Qt::LeftButton, {}, r.center());
       },
       8100, "ORDCMP"},
      {"Esc", [](TDisenoFormato *d) { QTest::keyClick(d->Lista, Qt::Key_Escape); }, -1, ""},
      {"cierre", [](TDisenoFormato *d) { d->close(); }, -1, ""},
      {"nada elegido",
       [](TDisenoFormato *d) {
         // Row 0 stays current without being selected, so accepting here exercises the
         // selectedItems test and not the row range.
         d->Lista->clearSelection();
         d->DisenarBtn->click();
       },
       -1, ""},
  };
  for (const Caso &c : casos) {
    AlMostrarse([&](TDisenoFormato *d) {
      QApplication::setActiveWindow(d);
      c.accion(d);
    });
    QString codigo = "x";
    EXPECT_EQ(TDisenoFormato::SeleccionarFormato(codigo), c.id) << c.nombre;
    EXPECT_EQ(codigo, QString::fromLatin1(c.codigo)) << c.nombre;
  }
}

}  // namespace
