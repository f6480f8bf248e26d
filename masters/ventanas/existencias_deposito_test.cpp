// The warehouse stock dialog: a new product's figures typed freely, an existing product's
// read-only and checked against its totals, and the serials asked for the stock in the grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "core/base/contexto.h"
#include "core/widgets/rejilla_edicion.h"
#include "masters/ventanas/existencias_deposito.h"
#include "masters/productos.h"
#include "support/fixtures.h"
#include "support/ventana_activa.h"

namespace {

class Depositos : public ::testing::Test {
 protected:
  TContextoInstalado contexto_;
  tarsel_test::ScriptedDialogs dialogos_;
};

TEST_F(Depositos, UnaCeldaDeCantidadMuestraDosDecimalesYNoAceptaTexto) {
  TFDeposito d;
  d.MostrarExistencias();
  ASSERT_TRUE(d.Grid->ValidCell);
  struct Caso {
    const char *tecleado;
    bool valido;
    const char *queda;
  };
  for (const Caso &c : {Caso{"7", true, "7.00"}, Caso{"2,5", true, "2.50"}, Caso{"siete", false, "siete"}}) {
    QString valor = QString::fromUtf8(c.tecleado);
    bool valido = true;
    d.Grid->ValidCell(d.Grid, 1, 2, valor, valido);
    EXPECT_EQ(valido, c.valido) << c.tecleado;
    EXPECT_EQ(valor, QString::fromUtf8(c.queda)) << c.tecleado;
  }
  // A location is text.
  QString ubicacion = QStringLiteral("A-1");
  bool valido = true;
  d.Grid->ValidCell(d.Grid, 1, 4, ubicacion, valido);
  EXPECT_TRUE(valido);
}

TEST_F(Depositos, UnProductoExistenteCierraSoloSiLasSumasCoinciden) {
  TFDeposito d;
  d.SoloLectura = true;
  d.CantidadEsperada = 15;
  d.Existencias.Cantidad[0] = 10;
  d.Existencias.Cantidad[2] = 4;
  d.MostrarExistencias();
  bool puede = true;
  d.Grid->OnCanEditModify(d.Grid, 2, puede);
  EXPECT_FALSE(puede);
  d.show();
  d.CerrarBtn->click();
  EXPECT_TRUE(d.isVisible());
  ASSERT_EQ(dialogos_.shown().size(), 1);
  EXPECT_EQ(dialogos_.shown().at(0).text,
            "La suma de las existencias por depósito deben coincidir con : 15.00 + 0.00 unidades detalladas");
  // Esc lets the user out of figures that cannot be corrected here.
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());

  TFDeposito e;
  e.SoloLectura = true;
  e.CantidadEsperada = 15;
  e.Existencias.Cantidad[0] = 10;
  e.Existencias.Cantidad[2] = 5;
  e.MostrarExistencias();
  e.show();
  QTest::keyClick(&e, Qt::Key_F9);
  EXPECT_FALSE(e.isVisible());
  EXPECT_EQ(e.result(), QDialog::Accepted);
}

TEST_F(Depositos, LosSerialesPedidosSonLaExistenciaDeLaRejilla) {
  TMntInv producto;
  producto.AsignarSerial(true);
  int pedidos = -1;
  producto.CapturarSeriales = [&](TDatosSeriales &datos) {
    pedidos = int(datos.CantidadRequerida);
    return true;
  };
  TFDeposito d;
  d.Producto = &producto;
  d.MostrarExistencias();
  EXPECT_TRUE(d.SerialesBtn->isEnabled());
  d.Grid->SetCells(2, 1, "2.00");
  d.Grid->SetCells(2, 4, "3.00");
  d.SerialesBtnClick();
  EXPECT_EQ(pedidos, 5);
  // With twelve per package, one package and four units are sixteen.
  d.CantidadDetallado = 12;
  d.Grid->SetCells(2, 1, "1.00");
  d.Grid->SetCells(3, 1, "4.00");
  d.Grid->SetCells(2, 4, "0.00");
  d.SerialesBtnClick();
  EXPECT_EQ(pedidos, 16);
  // A product without serials asks none.
  TMntInv sinSeriales;
  TFDeposito s;
  s.Producto = &sinSeriales;
  s.MostrarExistencias();
  EXPECT_FALSE(s.SerialesBtn->isEnabled());
}

// Typed as a user would, cell by cell: a negative figure or a word cannot be left, a number
// leaves with two decimals, and F4 and F9 work with the cell still being typed.
TEST_F(Depositos, ConElTecladoSoloSeDejanCantidadesYLasTeclasFuncionanEscribiendo) {
  TMntInv producto;
  producto.AsignarSerial(true);
  int pedidos = 0;
  producto.CapturarSeriales = [&](TDatosSeriales &) {
    ++pedidos;
    return true;
  };
  TFDeposito d;
  d.Producto = &producto;
  d.MostrarExistencias();
  // Typed only once the window system has made it the active window.
  ASSERT_TRUE(tarsel_test::ActivarVentana(&d));
  d.Grid->setFocus();
  d.Grid->SetRow(1);
  d.Grid->SetCol(2);
  QApplication::processEvents();
  auto escribir = [&](const char *texto, Qt::Key salida) {
    // Typed once the cell's editor has the keyboard, as a person sees the cursor in it.
    if (QApplication::focusWidget() != d.Grid->InplaceEditor()) d.Grid->MostrarEditor();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == d.Grid->InplaceEditor(); }, 2000));
    QTest::keyClicks(QApplication::focusWidget(), texto);
    QTest::keyClick(QApplication::focusWidget(), salida);
    QApplication::processEvents();
  };
  struct Caso {
    const char *texto;
    Qt::Key salida;
    int fila;
    const char *queda;
  };
  for (const Caso &c : {Caso{"-3", Qt::Key_Return, 1, "-3"}, Caso{"abc", Qt::Key_Down, 1, "abc"},
                        Caso{"abc", Qt::Key_Tab, 1, "abc"}, Caso{"10", Qt::Key_Down, 2, "10.00"}}) {
    d.Grid->SetRow(1);
    d.Grid->SetCol(2);
    QApplication::processEvents();
    escribir(c.texto, c.salida);
    EXPECT_EQ(d.Grid->Row(), c.fila) << c.texto;
    EXPECT_EQ(d.Grid->Cells(2, 1), c.queda) << c.texto;
  }
  // On row 2 now, typing.
  QTest::keyClicks(QApplication::focusWidget(), "4");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
  EXPECT_EQ(pedidos, 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.Existencias.Cantidad[0], 10);
  EXPECT_EQ(d.Existencias.Cantidad[1], 4);
}

// A negative figure left in a cell by other means does not close the dialog.
TEST_F(Depositos, UnaExistenciaNegativaNoCierra) {
  TFDeposito d;
  d.MostrarExistencias();
  d.Grid->SetCells(2, 3, "-3");
  d.Cerrar();
  EXPECT_EQ(dialogos_.numbers(), QList<int>({256}));
  EXPECT_NE(d.result(), QDialog::Accepted);
}

}  // namespace
