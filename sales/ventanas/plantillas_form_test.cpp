// The template window and the templates menu of the sales windows, driven offscreen on a data
// folder as a new installation has it (`tarsel CREARDB NR`); the rows read with SQL.
#include "sales/ventanas/plantillas_form.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/menu_comandos.h"
#include "core/base/excepciones.h"
#include "core/base/tablas.h"
#include "core/widgets/busqueda.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "platform/inifile.h"
#include "sales/plantillas.h"
#include "sales/ventanas/menu_plantillas.h"
#include "sales/ventanas/modulo_ventas.h"
#include "sales/ventas.h"
#include "support/cifras_prueba.h"
#include "support/datos_maestros.h"
#include "support/dialogo_prueba.h"
#include "support/fixtures.h"
#include "support/ventas_prueba.h"
#include "support/ventana_activa.h"

namespace {

using tarsel_test::Columna;
using tarsel_test::Fila;
using tarsel_test::MaestrosVentas;
using tarsel_test::TInterfazVentasPrueba;
using tarsel_test::DatosMaestros;

enum : int { cCodigo = 1, cDescripcion = 2, cCantidad = 3, cPrecio = 4, cTotal = 5 };

using tarsel_test::TFacturaContadoPrueba;

class VentanaPlantillas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    contexto->RutaDatos = carpeta;
    contexto->PausaReintentoMs = 1;
    contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    MaestrosVentas(carpeta);
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Cliente CN1"}, {"Denominación fiscal", "CN"},
                               {"Tipo de precio", "1"}});
    for (const auto &[id, precio, costo] : {std::tuple{"P1", 100.0, 40.0}, std::tuple{"P2", 50.0, 10.0},
                                            std::tuple{"P3", 20.0, 5.0}})
      Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                                 {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", precio},
                                 {"Costo actual", costo}, {"Impuesto", 16}, {"Cantidad", 100},
                                 {"Existencia Deposito 1", 100}});
  }
  void TearDown() override { delete ventana; }

  void Abrir() {
    auto *p = new TPlantillas;
    ASSERT_TRUE(AbrirPlantillas(p, &ventana));
    ASSERT_TRUE(tarsel_test::ActivarVentana(ventana));
  }
  void Codigo(const QString &codigo) {
    ventana->EIDPlantilla->setFocus();
    ventana->EIDPlantilla->setText(codigo);
    ventana->EIDPlantilla->setModified(true);
    ventana->EIDPlantillaExit();
  }
  // Types a row's product and quantity as the person does: cell, then the move out of it.
  void Renglon(int fila, const QString &producto, const QString &cantidad) {
    TEditStringGrid *g = ventana->Rejilla;
    if (fila >= g->RowCount()) {
      g->MoverA(cCodigo, fila - 1);
      QTest::keyClick(g, Qt::Key_Down);
    }
    ASSERT_EQ(g->RowCount(), fila + 1);
    g->MoverA(cCodigo, fila);
    g->SetCells(cCodigo, fila, producto);
    ASSERT_TRUE(g->MoverA(cCantidad, fila));
    g->SetCells(cCantidad, fila, cantidad);
    g->MoverA(cPrecio, fila);
  }
  QStringList Col(const QString &sql) const { return Columna(carpeta, sql); }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  tarsel_test::ScriptedDialogs cajas;
  TPlantillasForm *ventana = nullptr;
};

// An Alt letter of a caption moves the keyboard to its box and types nothing: Alt+C from the name
// goes back to the code, which keeps "KIT1" (and leaving it loads nothing else); Alt+N from the
// code goes to the name, which keeps what was typed.
TEST_F(VentanaPlantillas, AnAltLetterMovesToItsBoxAndTypesNothing) {
  Abrir();
  ventana->EIDPlantilla->setFocus();
  QTest::keyClicks(ventana->EIDPlantilla, "KIT1");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), ventana->ENombre);
  QTest::keyClicks(ventana->ENombre, "Surtido");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), ventana->EIDPlantilla);
  EXPECT_EQ(ventana->EIDPlantilla->text().toStdString(), "KIT1");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), ventana->ENombre);
  EXPECT_EQ(ventana->ENombre->text().toStdString(), "Surtido");
  EXPECT_EQ(ventana->EIDPlantilla->text().toStdString(), "KIT1");
  EXPECT_EQ(ventana->Plantilla->IDPlantilla().toStdString(), "KIT1");
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) ventana->grab().save(QDir(capturas).filePath("plantillas_alt_n.png"));
}

// Typed at the keyboard only: Tab from the name goes to the first line's code, and what is
// typed next is that line's product.
TEST_F(VentanaPlantillas, TabFromTheNameGoesToTheFirstLinesCode) {
  Abrir();
  ventana->EIDPlantilla->setFocus();
  QTest::keyClicks(ventana->EIDPlantilla, "PL7");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), ventana->ENombre);
  QTest::keyClicks(ventana->ENombre, "Surtido");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QApplication::processEvents();
  TEditStringGrid *g = ventana->Rejilla;
  QWidget *foco = QApplication::focusWidget();
  ASSERT_TRUE(foco == g || g->isAncestorOf(foco));
  EXPECT_EQ(g->Row(), 1);
  EXPECT_EQ(g->Col(), cCodigo);
  QTest::keyClicks(foco, "P2");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(g->Cells(cDescripcion, 1), "Producto P2");
  ASSERT_EQ(ventana->Plantilla->Lineas.size(), 1);
  EXPECT_EQ(ventana->Plantilla->Lineas[0].Codigo, "P2");
}

TEST_F(VentanaPlantillas, TypedAndRegisteredThenBackToAnEmptyTemplate) {
  Abrir();
  EXPECT_EQ(ventana->windowTitle(), "Plantillas");
  EXPECT_GE(ventana->minimumWidth(), 581);
  EXPECT_GE(ventana->minimumHeight(), 280);
  // No code yet: the grid sends the cursor back to the code box.
  ventana->Rejilla->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(ventana->EIDPlantilla->hasFocus());

  Codigo("PL1");
  ventana->ENombre->setText("Surtido");
  ventana->ENombreExit();
  EXPECT_EQ(ventana->windowTitle(), "Plantilla PL1, Surtido");
  EXPECT_FALSE(ventana->EliminarBtn->isEnabled());  // a new template
  ventana->Rejilla->setFocus();
  QApplication::processEvents();
  Renglon(1, "P1", "2");
  Renglon(2, "P2", "3");
  EXPECT_EQ(ventana->Rejilla->Cells(cTotal, 2), "150.00");
  EXPECT_EQ(ventana->ETotalSinImpuesto->text(), "350.00");
  EXPECT_EQ(ventana->EImpuesto->text(), "56.00");
  EXPECT_EQ(ventana->ETotalConImpuesto->text(), "406.00");

  // A quantity typed as an expression is refused: the cell shows the quantity it had.
  ventana->Rejilla->MoverA(cCantidad, 2);
  ventana->Rejilla->SetCells(cCantidad, 2, "2*3");
  EXPECT_FALSE(ventana->Rejilla->MoverA(cPrecio, 2));
  EXPECT_EQ(ventana->Rejilla->Cells(cCantidad, 2), "3.00");

  ventana->RegistrarBtnClick();
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '/' || Cantidad FROM TRTIVTAS ORDER BY Orden"),
            (QStringList{"P1/2.0", "P2/3.0"}));
  EXPECT_EQ(ventana->Rejilla->RowCount(), 2);
  EXPECT_TRUE(ventana->EIDPlantilla->text().isEmpty());
  EXPECT_TRUE(ventana->EIDPlantilla->hasFocus());

  // Loaded again it may be deleted, unless the user has no right to.
  Codigo("PL1");
  EXPECT_EQ(ventana->Rejilla->RowCount(), 3);
  EXPECT_TRUE(ventana->EliminarBtn->isEnabled());
  ventana->Plantilla->PermiteEliminar = [] { return false; };
  ventana->MostrarPlantilla();
  EXPECT_FALSE(ventana->EliminarBtn->isEnabled());
}

// A line typed on the last row is kept when F9 takes the focus out of the grid, even one the
// line's own checks find wanting (a product sold below its cost of 12.00 at 10.00): it is
// stored with the template, not dropped without a word.
TEST_F(VentanaPlantillas, ALineTypedOnTheLastRowIsKeptWhenF9LeavesTheGrid) {
  Fila(carpeta, "TBINVENT", {{"Id", "P4"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Producto P4"}, {"Precio máximo", 10.0}, {"Costo actual", 12.0},
                             {"Impuesto", 16}, {"Cantidad", 100}, {"Existencia Deposito 1", 100}});
  Abrir();
  Codigo("PL4");
  ventana->ENombre->setText("Surtido");
  ventana->ENombreExit();
  ventana->Rejilla->setFocus();
  QApplication::processEvents();
  Renglon(1, "P1", "2");
  Renglon(2, "P4", "1");
  ASSERT_EQ(ventana->Plantilla->Lineas.size(), 2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
  EXPECT_EQ(ventana->Plantilla->Lineas.size(), 2);
  EXPECT_EQ(ventana->Rejilla->Cells(cCodigo, 2), "P4");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '/' || Cantidad FROM TRTIVTAS ORDER BY Orden"),
            (QStringList{"P1/2.0", "P4/1.0"}));
}

TEST_F(VentanaPlantillas, F6RemovesTheRowAndMovesTheOthersUp) {
  Abrir();
  Codigo("PL2");
  ventana->Rejilla->setFocus();
  QApplication::processEvents();
  Renglon(1, "P1", "1");
  Renglon(2, "P2", "2");
  Renglon(3, "P3", "3");
  ventana->Rejilla->MoverA(cCodigo, 2);
  QTest::keyClick(ventana->Rejilla, Qt::Key_F6);
  ASSERT_EQ(ventana->Rejilla->RowCount(), 3);
  EXPECT_EQ(ventana->Rejilla->Cells(cCodigo, 2), "P3");
  EXPECT_EQ(ventana->Rejilla->Cells(cCantidad, 2), "3.00");
  ASSERT_EQ(ventana->Plantilla->Lineas.size(), 2);
  EXPECT_EQ(ventana->Plantilla->Lineas[1].Codigo, "P3");
  EXPECT_EQ(ventana->ETotalSinImpuesto->text(), "160.00");
}

TEST_F(VentanaPlantillas, TheMenuOpensTheWindowInTheDocumentArea) {
  OlvidarComandosMenu();
  RegistrarVentas();
  const TComandoMenu c = ComandoMenu(QStringLiteral("mnPlantillas"));
  ASSERT_TRUE(c.Definido());
  // The main window checks the option's right and the working month before it runs this.
  const TItemMenu *item = BuscarItemMenu(QStringLiteral("mnPlantillas"));
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->verificaMes);
  EXPECT_EQ(item->tag, 22);
  QMainWindow principal;
  auto *area = new QMdiArea;
  principal.setCentralWidget(area);
  principal.show();
  QPointer<QObject> modulo = c.crear(&principal);
  ASSERT_TRUE(c.ejecutar(modulo));
  ASSERT_EQ(area->subWindowList().size(), 1);
  auto *forma = qobject_cast<TPlantillasForm *>(area->subWindowList().first()->widget());
  ASSERT_TRUE(forma);
  EXPECT_EQ(forma->Plantilla, modulo.data());
  EXPECT_EQ(forma->Rejilla->RowCount(), 2);
  // Closing the window frees the template with it.
  area->closeAllSubWindows();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(modulo.isNull());
  OlvidarComandosMenu();
}

TEST_F(VentanaPlantillas, TheMenuAppendsAnotherTemplatesLinesUnderTheCurrentCode) {
  Fila(carpeta, "TRTVTAS", {{"Documento", "T1"}, {"Tipo documento", "PLT"}, {"Nombre Cliente", "Una"}, {"Status", "R"}});
  Fila(carpeta, "TRTIVTAS", {{"Documento", "T1"}, {"Tipo documento", "PLT"}, {"Orden", 1}, {"Id Producto", "P3"},
                             {"Cantidad", 4}, {"Precio", 20.0}, {"Status", "R"}});
  plat::IniFile::Write(datos.Control(), TPlantillasFrecuentes::Seccion, "T1", "Una");
  Abrir();
  ASSERT_EQ(ventana->PlantillasFrecuentes->PlantillasFrecuentes, QStringList{"T1"});
  Codigo("MIA");
  ventana->ENombre->setText("Mía");
  ventana->ENombreExit();
  ventana->Rejilla->setFocus();
  QApplication::processEvents();
  Renglon(1, "P1", "2");
  ventana->MenuPlantillas->actions().first()->trigger();
  ASSERT_EQ(ventana->Rejilla->RowCount(), 3);
  EXPECT_EQ(ventana->Rejilla->Cells(cCodigo, 2), "P3");
  EXPECT_EQ(ventana->Rejilla->Cells(cTotal, 2), "80.00");
  EXPECT_EQ(ventana->EIDPlantilla->text(), "MIA");
  EXPECT_EQ(ventana->windowTitle(), "Plantilla MIA, Mía");
  EXPECT_EQ(ventana->ETotalSinImpuesto->text(), "280.00");

  // A listed template that is gone: the lookup is offered once, and nothing chosen loads nothing.
  tarsel_test::EscribirSql(carpeta, "DELETE FROM TRTVTAS");
  int busquedas = 0;
  const auto buscar = [&](plat::Table &, const QString &) {
    ++busquedas;
    return QString();
  };
  ventana->PlantillasFrecuentes->Buscar = buscar;
  ventana->Plantilla->Buscar = buscar;
  ventana->MenuPlantillas->actions().first()->trigger();
  EXPECT_EQ(busquedas, 1);
  EXPECT_EQ(ventana->Plantilla->Lineas.size(), 2);
}

TEST_F(VentanaPlantillas, AnEmptyLastRowNeitherGrowsNorStays) {
  Abrir();
  Codigo("PL3");
  TEditStringGrid *g = ventana->Rejilla;
  g->setFocus();
  QApplication::processEvents();
  Renglon(1, "P1", "1");
  g->MoverA(cCodigo, 1);
  QTest::keyClick(g, Qt::Key_Down);  // a valid last line: a new row with a new line
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Cells(0, 2), "*");
  EXPECT_EQ(g->Row(), 2);
  QTest::keyClick(g, Qt::Key_Down);  // its line has no product: no row is added
  EXPECT_EQ(g->RowCount(), 3);
  ventana->ENombre->setFocus();  // leaving the grid takes the empty row away
  QApplication::processEvents();
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(ventana->Plantilla->Lineas.size(), 1);
}

// ---- The templates menu of a sales document -------------------------------------------------------

TEST_F(VentanaPlantillas, TheSalesMenuFillsTheDocumentAndKeepsTheTenNewest) {
  for (int i = 1; i <= 11; ++i) {
    const QString codigo = QStringLiteral("T%1").arg(i);
    Fila(carpeta, "TRTVTAS", {{"Documento", codigo}, {"Tipo documento", "PLT"},
                              {"Nombre Cliente", QStringLiteral("Plantilla %1").arg(i)}, {"Status", "R"}});
    Fila(carpeta, "TRTIVTAS", {{"Documento", codigo}, {"Tipo documento", "PLT"}, {"Orden", 1}, {"Id Producto", "P2"},
                               {"Cantidad", i}, {"Precio", 45.0}, {"Status", "R"}});
  }
  for (int i = 10; i >= 1; --i)
    plat::IniFile::Write(datos.Control(), TPlantillasFrecuentes::Seccion, QStringLiteral("T%1").arg(i),
                         QStringLiteral("Plantilla %1").arg(i));
  TInterfazVentasPrueba interfaz;
  TFacturaContadoPrueba venta;
  venta.Interfaz = &interfaz;
  ASSERT_TRUE(venta.AbrirTablas(carpeta));
  venta.NuevoDocumento();
  venta.AsignarCliente("CN1");
  venta.AsignarVendedor("V1");

  QMenu menu;
  int cargadas = 0;
  TMenuPlantillas *m = MenuPlantillasVenta(&menu, &venta, [&] { ++cargadas; });
  ASSERT_EQ(m->PlantillasFrecuentes.size(), 10);
  EXPECT_EQ(m->PlantillasFrecuentes.first(), "T10");
  EXPECT_EQ(menu.actions().last()->text(), "Otras...");
  QString elegir = "T11";
  m->Buscar = [&](plat::Table &t, const QString &) {
    EXPECT_TRUE(BuscarClavePrimaria(&t, {elegir, "PLT"}));
    return elegir;
  };
  m->Otras->trigger();
  EXPECT_EQ(cargadas, 1);
  ASSERT_EQ(venta.Lineas.size(), 1);
  EXPECT_EQ(venta.Lineas[0].Cantidad, 11);
  EXPECT_EQ(venta.Lineas[0].Precio, 45);
  const plat::IniDocument control = plat::IniFile::Load(datos.Control());
  QStringList esperado{"T11"};
  for (int i = 10; i >= 2; --i) esperado << QStringLiteral("T%1").arg(i);
  EXPECT_EQ(control.keys(TPlantillasFrecuentes::Seccion), esperado);
  EXPECT_EQ(control.value(TPlantillasFrecuentes::Seccion, "T11"), "Plantilla 11");
  EXPECT_EQ(m->PlantillasFrecuentes, esperado);
  EXPECT_EQ(menu.actions().first()->text(), "Plantilla 11");

  // One already listed loads, and the list stays as it was.
  elegir = "T5";
  m->Otras->trigger();
  EXPECT_EQ(cargadas, 2);
  EXPECT_EQ(plat::IniFile::Load(datos.Control()).keys(TPlantillasFrecuentes::Seccion), esperado);

  // A recent entry loads its template; the document saved has every loaded line.
  menu.actions().at(1)->trigger();  // T10
  ASSERT_EQ(venta.Lineas.size(), 3);
  EXPECT_EQ(venta.Lineas[2].Cantidad, 10);
  EXPECT_TRUE(venta.Registrar());
  EXPECT_EQ(Col("SELECT \"Id Producto\" || '/' || Cantidad || '/' || Precio FROM TRIVTAS ORDER BY Orden"),
            (QStringList{"P2/11.0/45.0", "P2/5.0/45.0", "P2/10.0/45.0"}));
}

// "Otras..." lists the chosen template under its own name, whatever row of the pending documents
// the lookup leaves the table on when it drops its filter (a quote of a customer comes first).
TEST_F(VentanaPlantillas, OtrasListsTheChosenTemplateUnderItsOwnName) {
  Fila(carpeta, "TRTVTAS", {{"Documento", "0000000001"}, {"Tipo documento", "PVT"},
                            {"Nombre Cliente", "Cliente CN1"}, {"Status", "P"}});
  Fila(carpeta, "TRTVTAS", {{"Documento", "T1"}, {"Tipo documento", "PLT"}, {"Nombre Cliente", "Plantilla Uno"},
                            {"Status", "R"}});
  Fila(carpeta, "TRTIVTAS", {{"Documento", "T1"}, {"Tipo documento", "PLT"}, {"Orden", 1}, {"Id Producto", "P2"},
                             {"Cantidad", 2}, {"Precio", 50.0}, {"Status", "R"}});
  TInterfazVentasPrueba interfaz;
  TFacturaContadoPrueba venta;
  venta.Interfaz = &interfaz;
  ASSERT_TRUE(venta.AbrirTablas(carpeta));
  venta.NuevoDocumento();
  venta.AsignarCliente("CN1");
  venta.AsignarVendedor("V1");
  QMenu menu;
  TMenuPlantillas *m = MenuPlantillasVenta(&menu, &venta, [] {});
  // The lookup as the person uses it: it opens on the templates alone and Enter takes the one shown.
  tarsel_test::EnDialogo<TInformacionForm>([](TInformacionForm *d) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Return);
  });
  m->Otras->trigger();
  ASSERT_EQ(venta.Lineas.size(), 1);
  EXPECT_EQ(plat::IniFile::Read(datos.Control(), TPlantillasFrecuentes::Seccion, "T1"), "Plantilla Uno");
  EXPECT_EQ(menu.actions().first()->text(), "Plantilla Uno");
}

}  // namespace

namespace {

// A line at the bound: three at 333,333,333,333.33 make 999,999,999,999.99. The price and the
// sub-total show whole with their separators, at the right of their cells, and so do the sums;
// the price list offers the product's prices as they show, and one taken from it is the price.
TEST_F(VentanaPlantillas, APriceAndASubTotalAtTheBoundShowWholeWithTheirSeparators) {
  datos.Sql("UPDATE TBINVENT SET \"Precio máximo\" = 333333333333.33, Impuesto = 0 WHERE Id = 'P1'");
  Abrir();
  Codigo("PL9");
  ventana->ENombre->setText("Grande");
  ventana->ENombreExit();
  ventana->Rejilla->setFocus();
  QApplication::processEvents();
  Renglon(1, "P1", "3");
  TEditStringGrid *g = ventana->Rejilla;
  EXPECT_EQ(g->TextoMostrado(cPrecio, 1), "333,333,333,333.33");
  EXPECT_EQ(g->TextoMostrado(cTotal, 1), "999,999,999,999.99");
  EXPECT_TRUE(g->CellTextAlignment(cPrecio) & Qt::AlignRight);
  EXPECT_TRUE(g->CellTextAlignment(cTotal) & Qt::AlignRight);
  QApplication::processEvents();
  tarsel_test::ComprobarCifrasDeRejilla(g);
  tarsel_test::ComprobarCajaDeCifra(ventana->ETotalSinImpuesto, "999,999,999,999.99");
  tarsel_test::ComprobarCajaDeCifra(ventana->ETotalConImpuesto, "999,999,999,999.99");
  // The price list, as it shows, and a price taken from it.
  g->MoverA(cPrecio, 1);
  ASSERT_TRUE(g->ColumnAt(cPrecio));
  EXPECT_EQ(g->ColumnAt(cPrecio)->PickList.value(0), "333,333,333,333.33");
  g->SetCells(cPrecio, 1, "1,234.50");
  EXPECT_TRUE(g->MoverA(cCantidad, 1));
  EXPECT_EQ(g->Cells(cPrecio, 1), "1234.50");
  EXPECT_EQ(g->TextoMostrado(cTotal, 1), "3,703.50");
}

}  // namespace
