// Product promotions: the promoted price with and without tax, a typed price giving back the
// discount, the checks of a typed price and of the quantity offer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/excepciones.h"
#include "core/widgets/editores_numericos.h"
#include "masters/promociones.h"
#include "masters/ventanas/promociones_form.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"

namespace {

using tarsel_test::DatosMaestros;

// Checks the promotion calculations and their window against a product table holding A1: maximum
// price 100, offer price 80, tax 12% and cost 50. SetUp points the installed context at the test
// data and inserts that row before each test body runs. The first three tests call TPromocion
// directly; the others drive the form with keys and clicks, on its own or opened from the menu
// command inside a QMdiArea. Numero turns a raised error into its message number and Campo reads
// the stored row, so a test can tell what was raised from what was saved.
class Promociones : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos_.Valido());
    contexto_->RutaDatos = datos_.Carpeta();
    contexto_->PausaReintentoMs = 1;
    // This user name is expected in the "Usuario" column once a promotion has been saved.
    contexto_->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    ASSERT_TRUE(datos_.Sql(QString::fromUtf8("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Precio máximo\", "
                                             "\"Precio oferta\", \"Impuesto\", \"Costo actual\") "
                                             "VALUES ('A1', 'P', 'TORNILLO', 100, 80, 12, 50)")));
  }
  // Gives 0 when nothing is raised, which the tables of cases use for "accepted". Exceptions other
  // than ETarsel pass through and fail the test.
  static int Numero(const std::function<void()> &f) {
    try {
      f();
    } catch (const ETarsel &e) {
      return e.Numero();
    }
    return 0;
  }
  QVariant Campo(const char *c) const { return datos_.Fila("TBINVENT", "A1").value(QString::fromUtf8(c)); }

  DatosMaestros datos_;
  // Declared after datos_, so it is destroyed first, while the data it points to still exists.
  TContextoInstalado contexto_;
};

TEST_F(Promociones, DescuentoSobreElPrecioConImpuesto) {
  TPromocion p(datos_.Carpeta());
  ASSERT_TRUE(p.AbrirTablas());
  // The spaces around the code check that Cargar trims it before searching.
  ASSERT_TRUE(p.Cargar(" A1 "));
  p.Descuento = 10;
  // With 10% off, 100 becomes 90 and 112 becomes 100.80. The offer price, level 1, gets no
  // discount: 80 plus 12% stays at 89.60.
  EXPECT_NEAR(p.PrecioBase(), 90, 1e-9);
  EXPECT_NEAR(p.PrecioConImpuesto(), 100.8, 1e-9);
  EXPECT_NEAR(p.Fila(0).Descuento, 11.2, 1e-9);
  EXPECT_NEAR(p.Fila(0).Total, 100.8, 1e-9);
  EXPECT_FALSE(p.Fila(1).ConDescuento);
  EXPECT_NEAR(p.Fila(1).Total, 89.6, 1e-9);
  p.Descuento = 0;
  // The way back: 100.80 without its 12% is 90, ten below the maximum of 100, hence 10%.
  p.AsignarPrecioConImpuesto(100.80);
  EXPECT_NEAR(p.Descuento, 10, 1e-9);
  // A price equal to the maximum is accepted and means no discount, since just a higher one is
  // refused.
  p.AsignarPrecioBase(100);
  EXPECT_NEAR(p.Descuento, 0, 1e-12);
}

TEST_F(Promociones, PreciosTecleadosFueraDeRango) {
  TPromocion p(datos_.Carpeta());
  ASSERT_TRUE(p.AbrirTablas());
  ASSERT_TRUE(p.Cargar("A1"));
  // With tax, 44.8 comes down to 40, under the cost of 50, so it raises 1100. 113 comes down to
  // about 100.89, which passes the cost check and then fails against the maximum with 1169. The
  // same 40 typed without tax is accepted.
  struct {
    bool conImpuesto;
    double valor;
    int mensaje;
  } casos[] = {{false, 101, 1169}, {false, 0, 1170}, {false, 40, 0},  // the base box does not test the cost
               {true, 0, 1100},    {true, 44.8, 1100}, {true, 113, 1169}};
  for (const auto &c : casos)
    EXPECT_EQ(Numero([&] { c.conImpuesto ? p.AsignarPrecioConImpuesto(c.valor) : p.AsignarPrecioBase(c.valor); }),
              c.mensaje)
        << c.valor;
  // A failed search after a good load must also drop the loaded state.
  EXPECT_FALSE(p.Cargar("NOHAY"));
  EXPECT_FALSE(p.Cargado());
}

TEST_F(Promociones, EntregaMenorQueLoPagadoNoSeGuarda) {
  TPromocion p(datos_.Carpeta());
  ASSERT_TRUE(p.AbrirTablas());
  ASSERT_TRUE(p.Cargar("A1"));
  p.Descuento = 5;
  p.Entregada = 1;
  p.Pagada = 2;
  // Raises the message but leaves the delivered quantity at 2 in memory, while the discount of 5
  // has not reached the table.
  EXPECT_EQ(Numero([&] { p.Registrar(); }), 1135);
  EXPECT_EQ(p.Entregada, 2);
  EXPECT_EQ(Campo("% Descuento").toDouble(), 0);
  p.Entregada = 3;
  EXPECT_TRUE(p.Registrar());
  EXPECT_EQ(Campo("% Descuento").toDouble(), 5);
  EXPECT_EQ(Campo("Cantidad entregada").toDouble(), 3);
  EXPECT_EQ(Campo("Cantidad pagada").toDouble(), 2);
  EXPECT_EQ(Campo("Usuario").toString(), "ANA");
}

TEST_F(Promociones, VentanaConElTeclado) {
  // Records the numbers of the messages shown, in order; the list keeps growing through the test.
  tarsel_test::ScriptedDialogs dialogos;
  auto *f = new TPromocionDeProductosForm;
  ASSERT_TRUE(f->Abrir());
  f->show();
  QApplication::setActiveWindow(f);
  // QApplication::focusWidget gives null until a window of the application is active, so the focus
  // checks below depend on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  f->EID->setFocus();
  QTest::keyClicks(f->EID, "A1");
  QTest::keyClick(f->EID, Qt::Key_Return);  // found: on to the discount
  EXPECT_EQ(QApplication::focusWidget(), f->EPorcDescuento);
  // Selecting everything makes the typed digits replace the old value instead of joining it.
  f->EPorcDescuento->selectAll();
  QTest::keyClicks(f->EPorcDescuento, "10");
  QTest::keyClick(f->EPorcDescuento, Qt::Key_Return);
  EXPECT_EQ(f->EPrecio->ValueDisplayText(), "90.00");
  EXPECT_EQ(f->EPrecioConImpuesto->ValueDisplayText(), "100.80");
  // Grid row 1 is the maximum price, with its discount in column 2 and its total in column 4. Row
  // 2 is a price without discount and shows a dash there.
  EXPECT_EQ(f->Precios->item(1, 2)->text(), "11.20");
  EXPECT_EQ(f->Precios->item(1, 4)->text(), "100.80");
  EXPECT_EQ(f->Precios->item(2, 2)->text(), " - ");
  // A base price above the maximum.
  f->EPrecio->setFocus();
  f->EPrecio->selectAll();
  QTest::keyClicks(f->EPrecio, "101");
  QTest::keyClick(f->EPrecio, Qt::Key_Return);
  EXPECT_EQ(dialogos.numbers(), QList<int>({1169}));
  // The price with tax typed gives back the discount.
  f->EPrecioConImpuesto->setFocus();
  f->EPrecioConImpuesto->selectAll();
  QTest::keyClicks(f->EPrecioConImpuesto, "100.80");
  QTest::keyClick(f->EPrecioConImpuesto, Qt::Key_Return);
  EXPECT_EQ(f->EPorcDescuento->ValueDisplayText(), "10.00%");
  f->SECantidadEntregada->setValue(1);
  f->SECantidadPagada->setValue(2);
  f->grab().save(QStringLiteral("%1/promociones.png").arg(qEnvironmentVariable("TARSEL_CAPTURAS", "/tmp")));
  // The key goes to whichever widget has the focus, as it would for a user. With 1 delivered and 2
  // charged, the save is refused and the box is corrected to 2, so the next F9 succeeds.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
  EXPECT_EQ(dialogos.numbers(), QList<int>({1169, 1135}));
  EXPECT_EQ(f->SECantidadEntregada->value(), 2);
  EXPECT_EQ(Campo("% Descuento").toDouble(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);  // now 2 x 2: saved
  EXPECT_NEAR(Campo("% Descuento").toDouble(), 10, 1e-9);
  // A successful save empties the code box, ready for another product.
  EXPECT_TRUE(f->EID->text().isEmpty());
  // An unknown code.
  f->EID->setFocus();
  QTest::keyClicks(f->EID, "NOHAY");
  QTest::keyClick(f->EID, Qt::Key_Return);
  // Looks at the last number because 1169 and 1135 are still in the list.
  EXPECT_EQ(dialogos.numbers().last(), 1030);
  EXPECT_EQ(QApplication::focusWidget(), f->EID);
  f->close();
}

// Opened from the menu into the main window's area, the comparison grid shows every title and
// amount whole, and all of its rows and columns without scrolling (measured with the grid's own
// font).
TEST_F(Promociones, ElCuadroComparativoSeLeeEntero) {
  tarsel_test::ScriptedDialogs dialogos;
  // Long amounts put the column widths to the test; the row must be changed before the form loads
  // it.
  ASSERT_TRUE(datos_.Sql(QString::fromUtf8("UPDATE \"TBINVENT\" SET \"Precio máximo\" = 1234567.89, \"Precio oferta\" = "
                                           "999999.99, \"Precio mayor\" = 888888.88, \"Precio mínimo\" = 777777.77 "
                                           "WHERE \"Id\" = 'A1'")));
  RegistrarPromociones();
  QWidget principal;
  auto *area = new QMdiArea(&principal);
  principal.resize(900, 700);
  area->resize(900, 700);
  principal.show();
  QApplication::setActiveWindow(&principal);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
  ComandoMenu(QStringLiteral("mnOfertasYPromociones")).abrir(&principal);
  // Lets the pending show and layout events run before the window is looked up and measured.
  QApplication::processEvents();
  ASSERT_EQ(area->subWindowList().size(), 1);
  auto *f = qobject_cast<TPromocionDeProductosForm *>(area->subWindowList().first()->widget());
  ASSERT_TRUE(f);
  QTest::keyClicks(f->EID, "A1");
  QTest::keyClick(f->EID, Qt::Key_Return);
  QApplication::processEvents();
  QTableWidget *g = f->Precios;
  ASSERT_EQ(g->item(1, 1)->text(), "1,234,567.89");
  const QFontMetrics fm = g->fontMetrics();
  for (int r = 0; r < g->rowCount(); ++r)
    for (int c = 0; c < g->columnCount(); ++c) {
      const QString t = g->item(r, c)->text();
      // Empty cells have no text that could be cut off.
      if (t.isEmpty()) continue;
      // Asks for 8 pixels beyond the text width, so a column exactly as wide as its text fails.
      EXPECT_GE(g->columnWidth(c), fm.horizontalAdvance(t) + 8) << t.toStdString();
      EXPECT_GE(g->rowHeight(r), fm.height()) << t.toStdString();
    }
  const int ultimaFila = g->rowCount() - 1, ultimaColumna = g->columnCount() - 1;
  // If the far edges of the last row and last column lie inside the viewport, the ones before them
  // fit too.
  EXPECT_LE(g->rowViewportPosition(ultimaFila) + g->rowHeight(ultimaFila), g->viewport()->height());
  EXPECT_LE(g->columnViewportPosition(ultimaColumna) + g->columnWidth(ultimaColumna), g->viewport()->width());
  // A picture for a person to look at, where TARSEL_CAPTURAS says.
  if (const QString carpeta = qEnvironmentVariable("TARSEL_CAPTURAS"); !carpeta.isEmpty())
    principal.grab().save(carpeta + QStringLiteral("/promociones_cuadro.png"));
  area->closeAllSubWindows();
  QApplication::processEvents();
  OlvidarComandosMenu();
}

// Esc and "Cerrar" close the window together with its frame in the main window's area: no
// empty frame is left behind, however many times it is opened.
TEST_F(Promociones, CerrarNoDejaUnMarcoVacio) {
  tarsel_test::ScriptedDialogs dialogos;
  RegistrarPromociones();
  QWidget principal;
  auto *area = new QMdiArea(&principal);
  principal.resize(900, 700);
  principal.show();
  QApplication::setActiveWindow(&principal);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
  // Both rounds share one area, so finding exactly one window in the second also shows that the
  // first left none.
  for (const bool conEsc : {true, false}) {
    SCOPED_TRACE(conEsc ? "Esc" : "Cerrar");
    ComandoMenu(QStringLiteral("mnOfertasYPromociones")).abrir(&principal);
    QApplication::processEvents();
    ASSERT_EQ(area->subWindowList().size(), 1);
    auto *f = qobject_cast<TPromocionDeProductosForm *>(area->subWindowList().first()->widget());
    ASSERT_TRUE(f);
    if (conEsc) QTest::keyClick(f->EID, Qt::Key_Escape);
    else f->CerrarBtn->click();
    QApplication::processEvents();
    // processEvents does not deliver deferred deletions, so they are sent by hand; otherwise a
    // frame waiting to be deleted could still be listed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area->subWindowList().isEmpty());
  }
  OlvidarComandosMenu();
}

}  // namespace
