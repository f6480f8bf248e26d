// The sales window over a data folder made by `tarsel CREARDB NR`, driven with the keyboard
// alone as a person at the counter does: customer, vendor, lines typed into the grid, F9. The
// rows are read back with SQL. Also: a second F9 during a registration, closing a window that
// holds lines, and the menu's working-month gate.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QProcess>
#include <QGuiApplication>
#include <QPushButton>
#include <QSqlQuery>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/base/cifrado_claves.h"
#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/mensajes.h"
#include "core/base/tablas.h"
#include "core/base/usuario.h"
#include "core/widgets/rejilla_edicion.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "sales/ventanas/ayudas_prueba_test.h"
#include "sales/ventanas/venta_form.h"
#include "support/cifras_prueba.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/texto_entero.h"
#include "support/dialogo_prueba.h"

namespace {

using tarsel_test::DatosMaestros;

// A sales document as the window needs one: FCN with FCT numbers.
class TFacturaReimprimiblePrueba : public TVentas {
 public:
  TFacturaReimprimiblePrueba() { TiposReimprimibles = {FCN}; }
  TTransacciones TipoDocumento() const override { return FCN; }

 protected:
  bool AsignarNumero() override {
    Numero = Pendiente ? TomarNumeroPendiente() : TomarNumero(ccFCT);
    return true;
  }
};

using tarsel_test::Fila;

using tarsel_test::MesTexto;

class VentanaVenta : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    contexto->RutaDatos = carpeta;
    contexto->PausaReintentoMs = 2;
    contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    contexto->FuenteNombreUsuario = [] { return QStringLiteral("Ana"); };
    usuario.EntrarSinUsuarios();
    contexto->Usuario = &usuario;
    plat::IniFile::Write(datos.Control(), QStringLiteral("Cierre"), QStringLiteral("MT"), MesTexto(plat::Today()));
    Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
    Fila(carpeta, "TBVENDED", {{"Id", "V1"}, {"Nombre", "Vendedor Uno"}});
    Fila(carpeta, "TBCLIENT", {{"Id", "C1"}, {"Nombre", "Cliente Uno"}, {"Denominación fiscal", "CN"}, {"Tipo de precio", "1"}});
    for (const auto &[id, precio] : {std::pair{"P1", 100}, std::pair{"P2", 40}})
      Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                                 {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", precio},
                                 {"Impuesto", 16}, {"Cantidad", 50}, {"Existencia Deposito 1", 50}});
  }
  void TearDown() override { delete f.data(); }

  // The window as the menu opens it, shown and active so that the keys reach it.
  void Abrir() {
    TVentaForm *v = nullptr;
    ASSERT_TRUE(AbrirVentaForm(QStringLiteral("mnFacturaVenta"), std::make_unique<TFacturaReimprimiblePrueba>(), nullptr, &v));
    f = v;
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->EIDCliente->setFocus();
  }
  static QWidget *Foco() { return QApplication::focusWidget(); }
  static void Teclear(const QString &texto) { QTest::keyClicks(Foco(), texto); }
  static void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier) { QTest::keyClick(Foco(), tecla, mod); }
  // Customer, Tab, vendor, then Tab up to the grid.
  void Encabezado() {
    Teclear("C1");
    Tecla(Qt::Key_Tab);
    ASSERT_TRUE(Foco() == f->lpVendedor || Foco() == f->lpVendedor->lineEdit());
    Teclear("V1");
    for (int i = 0; i < 3; ++i) Tecla(Qt::Key_Tab);
    ASSERT_TRUE(f->Rejilla->isAncestorOf(Foco()) || Foco() == f->Rejilla);
  }
  // Code, Enter, quantity, Down (a new row for the next product).
  void Lineas() {
    Teclear("P1");
    Tecla(Qt::Key_Return);
    ASSERT_EQ(f->Rejilla->Col(), 3);
    Teclear("2+3");
    Tecla(Qt::Key_Down);
    ASSERT_EQ(f->Rejilla->Row(), 2);
    Teclear("P2");
    Tecla(Qt::Key_Return);
  }
  QStringList Col(const QString &sql) const {
    QSqlQuery q(tarsel_test::Lectura(carpeta));
    QStringList r;
    if (q.exec(sql))
      while (q.next()) r << q.value(0).toString();
    return r;
  }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
  TUsuario usuario;
  tarsel_test::ScriptedDialogs cajas;
  QPointer<TVentaForm> f;
};

TEST_F(VentanaVenta, TheKeyboardAloneSellsTwoLines) {
  Abrir();
  Encabezado();
  EXPECT_EQ(f->Documento->IDCliente, "C1");
  EXPECT_EQ(f->Documento->IDVendedor, "V1");
  EXPECT_EQ(f->lpVendedor->currentText(), "Vendedor Uno");
  Lineas();
  // Each line is shown with its total as soon as its cell is left.
  EXPECT_EQ(f->Rejilla->Cells(3, 1), "5.00");
  EXPECT_EQ(f->Rejilla->Cells(7, 1), "500.00");
  EXPECT_EQ(f->Rejilla->Cells(2, 2), "Producto P2");
  EXPECT_EQ(f->Rejilla->Cells(7, 2), "40.00");
  EXPECT_EQ(f->ETotalItems->text(), "540.00");
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) f->grab().save(QDir(capturas).filePath("venta_form.png"));

  Tecla(Qt::Key_F9);
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  ASSERT_EQ(Col("SELECT Documento FROM TRVTAS").size(), 1);
  EXPECT_EQ(Col("SELECT Cliente FROM TRVTAS").value(0), "C1");
  EXPECT_EQ(Col("SELECT Cantidad || ' ' || \"Id Producto\" FROM TRIVTAS ORDER BY Orden"), QStringList({"5.0 P1", "1.0 P2"}));
  // The next sale starts in the same window, at the customer box.
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->EIDCliente->text().isEmpty());
  EXPECT_EQ(f->Rejilla->RowCount(), 2);
  EXPECT_TRUE(f->Rejilla->Cells(1, 1).isEmpty());
  EXPECT_EQ(Foco(), f->EIDCliente);
}

TEST_F(VentanaVenta, AnEmptyRowLeftAtTheEndIsDroppedWhenF9Registers) {
  Abrir();
  Encabezado();
  Lineas();
  Tecla(Qt::Key_Down);
  ASSERT_EQ(f->Rejilla->Row(), 3);
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  EXPECT_EQ(Col("SELECT \"Id Producto\" FROM TRIVTAS ORDER BY Orden"), QStringList({"P1", "P2"}));
}

TEST_F(VentanaVenta, F9WithARefusedQuantityInItsCellSavesNothing) {
  Abrir();
  Encabezado();
  Teclear("P1");
  Tecla(Qt::Key_Return);
  Teclear("2+");
  Tecla(Qt::Key_F9);
  EXPECT_FALSE(cajas.shown().isEmpty());
  EXPECT_TRUE(Col("SELECT Documento FROM TRVTAS").isEmpty());
  EXPECT_DOUBLE_EQ(f->Documento->Lineas[0].Cantidad, 1);
}

// A quantity, price or discount typed into its cell takes what an amount box takes: one beyond
// it is refused with message 2533 and the line keeps what it had.
TEST_F(VentanaVenta, AnAmountBeyondWhatABoxTakesIsRefusedInItsCell) {
  Abrir();
  Encabezado();
  Teclear("P1");
  Tecla(Qt::Key_Return);
  ASSERT_EQ(f->Rejilla->Col(), 3);
  struct Caso {
    int columna;
    const char *texto;
  };
  for (const Caso &c : {Caso{3, "2000000000000"}, Caso{5, "1e20"}, Caso{6, "5000000000000"}}) {
    SCOPED_TRACE(c.texto);
    f->Rejilla->MoverA(c.columna, 1);
    QApplication::processEvents();
    Teclear(c.texto);
    Tecla(Qt::Key_Tab);
    ASSERT_EQ(cajas.numbers().value(cajas.numbers().size() - 1), 2533);
  }
  EXPECT_EQ(cajas.numbers(), (QList<int>{2533, 2533, 2533}));
  TInventarioItemVenta &l = f->Documento->Lineas[0];
  EXPECT_EQ(l.Cantidad, 1);
  EXPECT_EQ(l.Precio, 100);
  EXPECT_EQ(l.Total, 100);
}

// Each factor may fit its box while their product passes the largest amount a document keeps:
// 800,000,000,000 (with 16 % tax 928,000,000,000.00) fits, x 50 is refused once, in the
// quantity's cell, and the line keeps its 1.
TEST_F(VentanaVenta, APriceTimesAQuantityPastTheLargestAmountIsRefusedOnceInTheCell) {
  Abrir();
  Encabezado();
  Teclear("P1");
  Tecla(Qt::Key_Return);
  f->Rejilla->MoverA(5, 1);
  QApplication::processEvents();
  Teclear("800000000000");
  Tecla(Qt::Key_Tab);
  ASSERT_TRUE(cajas.numbers().isEmpty());
  ASSERT_EQ(f->Documento->Lineas[0].Total, 800000000000.0);
  f->Rejilla->MoverA(3, 1);
  QApplication::processEvents();
  Teclear("50");
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(cajas.numbers(), QList<int>{2533});
  const TInventarioItemVenta &l = f->Documento->Lineas[0];
  EXPECT_EQ(l.Cantidad, 1);
  EXPECT_EQ(l.Total, 800000000000.0);
  EXPECT_EQ(f->Rejilla->Col(), 3);
}

TEST_F(VentanaVenta, EnterMovesThroughTheHeaderLikeTab) {
  Abrir();
  Teclear("C1");
  Tecla(Qt::Key_Return);
  ASSERT_TRUE(Foco() == f->lpVendedor || Foco() == f->lpVendedor->lineEdit());
  Teclear("V1");
  Tecla(Qt::Key_Return);
  EXPECT_EQ(Foco(), f->EOrdenCompra);
  EXPECT_EQ(f->Documento->IDVendedor, "V1");
}

TEST_F(VentanaVenta, ASecondF9WhileRegisteringDoesNothing) {
  Abrir();
  int pagos = 0;
  // The payment step is where the person may press F9 again; nothing must start twice.
  f->PedirFormaPago = [&](TVentas &) {
    ++pagos;
    QTest::keyClick(f, Qt::Key_F9);
    f->RegistrarBtnClick();
    return true;
  };
  Encabezado();
  Lineas();
  Tecla(Qt::Key_F9);
  EXPECT_EQ(pagos, 1);
  EXPECT_EQ(Col("SELECT Documento FROM TRVTAS").size(), 1);
  EXPECT_FALSE(f->Registrando);
}

TEST_F(VentanaVenta, APaymentStepThatIsCancelledSavesNothingAndKeepsTheLines) {
  Abrir();
  f->PedirFormaPago = [](TVentas &) { return false; };
  Encabezado();
  Lineas();
  Tecla(Qt::Key_F9);
  EXPECT_TRUE(Col("SELECT Documento FROM TRVTAS").isEmpty());
  EXPECT_EQ(f->Documento->Lineas.size(), 2);
  EXPECT_EQ(f->Rejilla->Cells(1, 2), "P2");
}

TEST_F(VentanaVenta, ASaveThatFailsIsToldAndTheLinesStay) {
  Abrir();
  // The vendor goes away between the checks and the save: the document refuses it.
  f->PedirFormaPago = [](TVentas &d) {
    d.IDVendedor.clear();
    return true;
  };
  Encabezado();
  Lineas();
  Tecla(Qt::Key_F9);
  EXPECT_EQ(cajas.numbers(), QList<int>({1112}));
  EXPECT_TRUE(Col("SELECT Documento FROM TRVTAS").isEmpty());
  EXPECT_EQ(f->Documento->Lineas.size(), 2);
  EXPECT_EQ(f->Rejilla->Cells(1, 1), "P1");
}

TEST_F(VentanaVenta, PendienteSavesAPendingDocumentWithoutThePaymentStep) {
  Abrir();
  int pagos = 0;
  f->PedirFormaPago = [&](TVentas &) { return ++pagos > 0; };
  Encabezado();
  Lineas();
  ASSERT_TRUE(f->PendienteBtn->isVisible());
  f->PendienteBtn->click();
  EXPECT_EQ(pagos, 0);
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  const QStringList filas = Col("SELECT Documento || '/' || Status FROM TRVTAS");
  ASSERT_EQ(filas.size(), 1);
  EXPECT_TRUE(filas[0].startsWith("*")) << filas[0].toStdString();
  EXPECT_TRUE(filas[0].endsWith("/T")) << filas[0].toStdString();
  EXPECT_TRUE(f->EIDCliente->text().isEmpty());
}

TEST_F(VentanaVenta, ClosingWithLinesAsksAndNoKeepsTheWindowWithItsLines) {
  Abrir();
  Encabezado();
  Lineas();
  cajas.reply(1144, plat::Button::No);
  EXPECT_FALSE(f->close());
  EXPECT_EQ(cajas.numbers(), QList<int>({1144}));
  ASSERT_FALSE(f.isNull());
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->Documento->Lineas.size(), 2);
  EXPECT_EQ(f->Rejilla->Cells(1, 1), "P1");
  cajas.reply(1144, plat::Button::Yes);
  EXPECT_TRUE(f->close());
}

TEST_F(VentanaVenta, AnUntouchedWindowClosesWithoutAsking) {
  Abrir();
  Tecla(Qt::Key_Escape);
  EXPECT_TRUE(cajas.shown().isEmpty());
  EXPECT_TRUE(f.isNull() || !f->isVisible());
}

TEST_F(VentanaVenta, AWrongCustomerIsToldOnceAndABoxOverItDoesNotTellItAgain) {
  Abrir();
  Teclear("ZZ");
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(cajas.numbers(), QList<int>({1034}));
  EXPECT_EQ(Foco(), f->EIDCliente);
  EXPECT_FALSE(f->lpVendedor->isEnabled());
  // The error box takes the focus from the box: that is no leaving of it.
  QFocusEvent encima(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(f->EIDCliente, &encima);
  EXPECT_EQ(cajas.numbers(), QList<int>({1034}));
  f->EIDCliente->clear();
  Teclear("C1");
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(f->Documento->IDCliente, "C1");
  EXPECT_TRUE(f->lpVendedor->isEnabled());
}

TEST_F(VentanaVenta, ACodeNotInTheTableKeepsTheCursorInItsCell) {
  Abrir();
  Encabezado();
  Teclear("NOHAY");
  Tecla(Qt::Key_Return);
  EXPECT_EQ(f->Rejilla->Col(), 1);
  EXPECT_TRUE(f->Documento->Lineas[0].Codigo.isEmpty());
}

TEST_F(VentanaVenta, ADiscountTypedBeforeDownIsTheLinesBeforeTheNewRow) {
  Abrir();
  Encabezado();
  Teclear("P1");
  Tecla(Qt::Key_Return);  // quantity
  Tecla(Qt::Key_Return);  // unit
  Tecla(Qt::Key_Return);  // price
  Tecla(Qt::Key_Return);  // discount
  ASSERT_EQ(f->Rejilla->Col(), 6);
  Teclear("10");
  Tecla(Qt::Key_Down);
  EXPECT_EQ(f->Rejilla->Row(), 2);
  EXPECT_DOUBLE_EQ(f->Documento->Lineas[0].DescuentoLinea(), 10);
  EXPECT_EQ(f->Rejilla->Cells(6, 1), "10.00");
  EXPECT_EQ(f->Rejilla->Cells(7, 1), "90.00");
  EXPECT_EQ(f->ETotalItems->text(), "90.00");
}

TEST_F(VentanaVenta, AQuantityRefusedBeforeDownAddsNoRow) {
  Abrir();
  Encabezado();
  Teclear("P1");
  Tecla(Qt::Key_Return);
  Teclear("0");
  Tecla(Qt::Key_Down);
  EXPECT_EQ(f->Rejilla->Row(), 1);
  EXPECT_EQ(f->Rejilla->RowCount(), 2);
  EXPECT_EQ(f->Documento->Lineas.size(), 1);
}

// The F4 button says what F4 does to the current line: after a line sold by the retail unit, a
// line sold normally offers the retail unit again, and back on the retail line it offers the
// normal unit.
TEST_F(VentanaVenta, TheF4ButtonFollowsTheCurrentLinesUnit) {
  Fila(carpeta, "TBINVENT", {{"Id", "P3"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Caja de 12"}, {"Precio máximo", 120}, {"Impuesto", 16}, {"Cantidad", 50},
                             {"Existencia Deposito 1", 50}, {"Cantidad detallado", 12}, {"Unidad detllado", "UND"}, {"Precio empaque", 11}});
  Abrir();
  Encabezado();
  Teclear("P3");
  Tecla(Qt::Key_Return);
  Tecla(Qt::Key_F4);
  ASSERT_TRUE(f->Documento->Lineas[0].VentaAlDetal);
  // The caption keeps the "F4 · " it was designed with.
  EXPECT_EQ(f->DetalladoBtn->text().toStdString(), "F4 · Vender Normal");
  Tecla(Qt::Key_Down);
  ASSERT_EQ(f->Rejilla->Row(), 2);
  Teclear("P1");
  Tecla(Qt::Key_Return);
  EXPECT_FALSE(f->Documento->Lineas[1].VentaAlDetal);
  EXPECT_EQ(f->DetalladoBtn->text().toStdString(), "F4 · Vender al Detal");
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) f->grab().save(QDir(capturas).filePath("venta_form_f4_linea_normal.png"));
  Tecla(Qt::Key_Up);
  ASSERT_EQ(f->Rejilla->Row(), 1);
  EXPECT_EQ(f->DetalladoBtn->text().toStdString(), "F4 · Vender Normal");
}

// The vendor box shows vendors by name: a code typed is shown as its vendor's name as soon as no
// other code goes on from it, so that "V1" waits while "V10" exists.
TEST_F(VentanaVenta, AVendorsCodeTypedShowsItsNameOnceNoOtherCodeGoesOnFromIt) {
  Fila(carpeta, "TBVENDED", {{"Id", "V10"}, {"Nombre", "Vendedor Diez"}});
  Fila(carpeta, "TBVENDED", {{"Id", "X7"}, {"Nombre", "Ximena Rojas"}});
  struct Caso {
    const char *tecleado, *mientras, *mostrado, *vendedor;  // mientras: nullptr, still open
  };
  const Caso casos[] = {{"X7", "Ximena Rojas", "Ximena Rojas", "X7"},
                        {"x7", "Ximena Rojas", "Ximena Rojas", "X7"},
                        {"V10", "Vendedor Diez", "Vendedor Diez", "V10"},
                        {"V1", nullptr, "Vendedor Uno", "V1"}};
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.tecleado);
    Abrir();
    Teclear("C1");
    Tecla(Qt::Key_Tab);
    ASSERT_TRUE(Foco() == f->lpVendedor || Foco() == f->lpVendedor->lineEdit());
    Teclear(QString::fromLatin1(c.tecleado));
    if (c.mientras) {
      EXPECT_EQ(f->lpVendedor->currentText(), QString::fromUtf8(c.mientras));
    }
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(f->Documento->IDVendedor, c.vendedor);
    EXPECT_EQ(f->lpVendedor->currentText(), QString::fromUtf8(c.mostrado));
    delete f.data();
  }
}

// A clerk who may not sell above the stock.
class VendedorSinExistenciaCero : public TUsuario {
 public:
  VendedorSinExistenciaCero() {
    codigo_ = QStringLiteral("ANA");
    opciones_ = QStringLiteral("FC,254,C1,V1,1");  // every right but selling without stock
    conectado_ = true;
  }
};

// A quantity above the stock is refused with its reason, and the cursor stays on the quantity
// whichever key tried to leave it: the digits typed next never replace the product's code.
TEST_F(VentanaVenta, AQuantityAboveTheStockKeepsTheCursorOnTheQuantity) {
  VendedorSinExistenciaCero vendedor;
  contexto->Usuario = &vendedor;
  for (const Qt::Key salida : {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return}) {
    SCOPED_TRACE(QKeySequence(salida).toString().toStdString());
    const qsizetype antes = cajas.numbers().size();
    Abrir();
    Encabezado();
    Teclear("P1");
    Tecla(Qt::Key_Return);
    ASSERT_EQ(f->Rejilla->Col(), 3);
    Teclear("60");  // 50 in stock
    Tecla(salida);
    EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{1136});
    EXPECT_EQ(f->Rejilla->Row(), 1);
    EXPECT_EQ(f->Rejilla->Col(), 3);
    EXPECT_EQ(f->Rejilla->RowCount(), 2);
    ASSERT_EQ(f->Documento->Lineas.size(), 1);
    EXPECT_DOUBLE_EQ(f->Documento->Lineas[0].Cantidad, 1);
    Teclear("2");
    EXPECT_EQ(f->Rejilla->Col(), 3);
    EXPECT_EQ(f->Rejilla->Cells(1, 1), "P1");
    EXPECT_EQ(f->Documento->Lineas[0].Codigo, "P1");
    delete f.data();
  }
  contexto->Usuario = &usuario;
}

TEST_F(VentanaVenta, AFixedDescriptionIsSkippedBothWays) {
  Abrir();
  Encabezado();
  Teclear("P1");
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(f->Rejilla->Col(), 3);
  Tecla(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(f->Rejilla->Col(), 1);
  EXPECT_EQ(f->Rejilla->Cells(2, 1), "Producto P1");
}

TEST_F(VentanaVenta, AWholeUnitProductRefusesTheDecimalKeys) {
  Abrir();
  Encabezado();
  Teclear("P1");
  Tecla(Qt::Key_Return);
  Teclear("2,5");
  Tecla(Qt::Key_Return);
  EXPECT_DOUBLE_EQ(f->Documento->Lineas[0].Cantidad, 25);
}

TEST_F(VentanaVenta, DeletingTheOnlyLineLeavesOneEmptyRowToTypeOn) {
  Abrir();
  Encabezado();
  Teclear("P1");
  Tecla(Qt::Key_Return);
  Tecla(Qt::Key_F6);
  ASSERT_EQ(f->Documento->Lineas.size(), 1);
  EXPECT_TRUE(f->Documento->Lineas[0].Codigo.isEmpty());
  EXPECT_EQ(f->Rejilla->RowCount(), 2);
  EXPECT_TRUE(f->Rejilla->Cells(1, 1).isEmpty());
  EXPECT_EQ(f->Rejilla->Col(), 1);
  EXPECT_EQ(f->ETotalItems->text(), "0.00");
}

TEST_F(VentanaVenta, TheReprintGoesToThePrinterWithOneCopyAndKeepsTheDocumentsCopies) {
  Abrir();
  QList<std::pair<bool, int>> impresiones;
  f->Reimprimir = [&](TVentas &d, bool porImpresora) { impresiones.append({porImpresora, d.Copias}); };
  Encabezado();
  Lineas();
  Tecla(Qt::Key_F9);
  ASSERT_EQ(Col("SELECT Documento FROM TRVTAS").size(), 1);
  EXPECT_TRUE(f->ReimprimirDocumentoBtn->isEnabled());
  f->Documento->Copias = 3;
  f->ReimprimirDocumentoBtnClick(true);
  f->ReimprimirDocumentoBtnClick(false);
  EXPECT_EQ(impresiones, (QList<std::pair<bool, int>>{{true, 1}, {false, 3}}));
  EXPECT_EQ(f->Documento->Copias, 3);
}

// A pending keep is not a document to reprint: "Re&imprimir" stays off after Alt+P, and
// "control.ini" names no last document (a registered one turns it on: the test above).
TEST_F(VentanaVenta, ReprintStaysOffAfterAPendingKeep) {
  Abrir();
  int reimpresiones = 0;
  f->Reimprimir = [&](TVentas &, bool) { ++reimpresiones; };
  ASSERT_FALSE(f->ReimprimirDocumentoBtn->isEnabled());
  Encabezado();
  Lineas();
  Tecla(Qt::Key_P, Qt::AltModifier);
  ASSERT_EQ(Col("SELECT Status FROM TRVTAS"), QStringList{"T"});
  EXPECT_FALSE(f->ReimprimirDocumentoBtn->isEnabled());
  EXPECT_TRUE(f->Documento->UltimoDocumento.isEmpty()) << f->Documento->UltimoDocumento.toStdString();
  EXPECT_TRUE(plat::IniFile::Read(datos.Control(), "ANA", f->Documento->ClaveUltimo()).isEmpty());
  Tecla(Qt::Key_I, Qt::AltModifier);
  EXPECT_EQ(reimpresiones, 0);
}

// The window's own Alt letters answer from every control, the grid's cell editors included:
// Alt+P from the "Und." cell's drop-down keeps the sale pending, and types nothing in the cell.
TEST_F(VentanaVenta, AltPFromTheUnitCellsDropDownKeepsTheSalePending) {
  {
    // A product with a retail unit: its list has something to offer, and opens.
    plat::Table t;
    ASSERT_TRUE(AbrirTabla(t, carpeta, "TBINVENT", QString()));
    ASSERT_TRUE(t.findKey({"P1"}));
    t.edit();
    t.field(NombreCampoAlmacenado("Unidad detllado")).setString("UND");
    t.field(NombreCampoAlmacenado("Cantidad detallado")).setFloat(12);
    t.field(NombreCampoAlmacenado("Precio empaque")).setFloat(10);
    t.post();
  }
  Abrir();
  Encabezado();
  Lineas();
  TEditStringGrid *g = f->Rejilla;
  ASSERT_TRUE(g->MoverA(4, 1));
  ASSERT_EQ(g->Col(), 4);
  QWidget *editor = Foco();
  ASSERT_TRUE(editor && g->isAncestorOf(editor));
  // With the list dropped down (Alt+Down): the list takes what is typed, but not the window's
  // letters.
  Tecla(Qt::Key_Down, Qt::AltModifier);
  auto *lista = editor->findChild<TPopupListbox *>();
  ASSERT_TRUE(lista && lista->isVisible());
  Tecla(Qt::Key_P, Qt::AltModifier);
  // A letter taken as a button's own short cut presses it a moment later (100 ms), as a click
  // shows: the sale is kept once it has been.
  (void)QTest::qWaitFor([&] { return Col("SELECT Status FROM TRVTAS") == QStringList{"T"}; }, 10000);
  EXPECT_EQ(Col("SELECT Status FROM TRVTAS"), QStringList{"T"});
  EXPECT_EQ(Col("SELECT COUNT(*) FROM TRIVTAS"), QStringList{"2"});
}

// The "Und." list offers the units of the row's product as it is when the list opens: its unit
// and its retail unit for a product that has one. A product sold only by its unit has nothing
// else to offer: neither the cell's arrow nor Alt+Down opens a list, and the cell keeps showing
// its unit. The first row is entered before it has a product, so nothing was filled then.
// A product sold by "UND", the unit a product is given when none is typed: the cursor on its
// "Und." cell shows it whole in the cell's editor, beside the drop-down's button.
TEST_F(VentanaVenta, TheUnitCellShowsUNDWhole) {
  Fila(carpeta, "TBINVENT", {{"Id", "U1"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Arandela"}, {"Precio máximo", 3}, {"Impuesto", 16},
                             {"Unidad", "UND"}, {"Cantidad", 50}, {"Existencia Deposito 1", 50}});
  Abrir();
  Encabezado();
  Teclear("U1");
  Tecla(Qt::Key_Return);
  ASSERT_EQ(f->Rejilla->Col(), 3);
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(f->Rejilla->Col(), 4);
  ASSERT_EQ(f->Rejilla->Cells(4, 1), "UND");
  TEGInplaceEdit *editor = f->Rejilla->InplaceEditor();
  ASSERT_TRUE(editor->isVisible());
  ASSERT_EQ(editor->text(), "UND");
  EXPECT_TRUE(tarsel_test::MuestraTodoSuTexto(editor));
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) f->grab().save(QDir(capturas).filePath("venta_form_und.png"));
}

TEST_F(VentanaVenta, TheUnitListOffersTheRowsProductUnitsAndStaysShutWithNothingToOffer) {
  Fila(carpeta, "TBINVENT", {{"Id", "CJ"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Caja de clavos"}, {"Precio máximo", 30}, {"Impuesto", 16},
                             {"Unidad", "CAJA"}, {"Cantidad", 50}, {"Existencia Deposito 1", 50}});
  Fila(carpeta, "TBINVENT", {{"Id", "DT"}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                             {"Descripción", "Caja de tornillos"}, {"Precio máximo", 60}, {"Impuesto", 16},
                             {"Unidad", "CAJA"}, {"Unidad detllado", "UND"}, {"Cantidad detallado", 12},
                             {"Precio empaque", 6}, {"Cantidad", 50}, {"Existencia Deposito 1", 50}});
  const struct {
    const char *codigo;
    QStringList lista;  // empty: no list opens
  } casos[] = {{"CJ", {}}, {"DT", {"1-CAJA", "2-UND"}}};
  for (const auto &k : casos) {
    for (const bool conRaton : {false, true}) {
      SCOPED_TRACE(std::string(k.codigo) + (conRaton ? " (arrow)" : " (Alt+Down)"));
      Abrir();
      Encabezado();
      Teclear(k.codigo);
      Tecla(Qt::Key_Return);
      TEditStringGrid *g = f->Rejilla;
      ASSERT_EQ(g->Row(), 1);
      ASSERT_TRUE(g->MoverA(4, 1));
      TEGInplaceEdit *editor = g->InplaceEditor();
      ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 10000));
      ASSERT_EQ(editor->text(), "CAJA");
      if (conRaton) {
        const QRect flecha(editor->width() - g->ColumnAt(4)->ButtonWidth, 0, g->ColumnAt(4)->ButtonWidth, editor->height());
        QTest::mouseClick(editor, Qt::LeftButton, {}, flecha.center());
      } else {
        Tecla(Qt::Key_Down, Qt::AltModifier);
      }
      auto *lista = editor->Lista();
      if (k.lista.isEmpty()) {
        // The key and the click open a list as they are handled: one that was to stay shut would
        // be up by now.
        QApplication::processEvents();
        EXPECT_FALSE(lista && lista->isVisible());
        EXPECT_TRUE(editor->hasFocus());
        EXPECT_EQ(editor->text(), "CAJA");
        EXPECT_EQ(g->Cells(4, 1), "CAJA");
        // The whole screen, as the window system shows it (a pop-up is a window of its own).
        const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
        if (!capturas.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb")) {
          QTest::qWait(300);  // painted on the screen before it is taken
          QProcess::execute("import", {"-window", "root",
                                       capturas + QStringLiteral("/unidad_sin_detal_") + (conRaton ? "flecha" : "alt") + ".png"});
        }
        // Leaving the cell keeps the unit.
        Tecla(Qt::Key_Tab);
        EXPECT_EQ(g->Cells(4, 1), "CAJA");
      } else {
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->Lista() && editor->Lista()->isVisible(); }, 10000));
        lista = editor->Lista();
        QStringList vista;
        for (int i = 0; i < lista->count(); ++i) vista << lista->item(i)->text();
        EXPECT_EQ(vista, k.lista);
        // Every entry is shown whole: the list is as wide as its longest entry, and as tall as
        // its entries.
        for (int i = 0; i < lista->count(); ++i)
          EXPECT_TRUE(lista->viewport()->rect().contains(lista->visualItemRect(lista->item(i))))
              << i << ": the list cuts it";
        const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
        if (!capturas.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb") && !conRaton) {
          QTest::qWait(300);  // painted on the screen before it is taken
          QProcess::execute("import", {"-window", "root", capturas + QStringLiteral("/unidad_con_detal.png")});
        }
        Tecla(Qt::Key_Escape);
      }
      delete f.data();
    }
  }
}

TEST_F(VentanaVenta, CtrlF1OpensThePriceCheckerOnALineOfItsOwn) {
  Abrir();
  Encabezado();
  QString visto;
  tarsel_test::EnDialogo<TConsultorPrecioForm>([&](TConsultorPrecioForm *c) {
    QTest::keyClicks(c->ECodigo, "P2");
    QTest::keyClick(c->ECodigo, Qt::Key_Return);
    visto = c->lbTotal->text();
    QTest::keyClick(c, Qt::Key_Escape);
  });
  Tecla(Qt::Key_F1, Qt::ControlModifier);
  EXPECT_EQ(visto, "46.40");
  // The checker's line is not one of the document's.
  EXPECT_EQ(f->Documento->Lineas.size(), 1);
  EXPECT_TRUE(f->Documento->Lineas[0].Codigo.isEmpty());
}

TEST_F(VentanaVenta, AnotherWorkingMonthKeepsTheWindowClosed) {
  const QDate otro = plat::Today().addMonths(-1);
  plat::IniFile::Write(datos.Control(), QStringLiteral("Cierre"), QStringLiteral("MT"), MesTexto(otro));
  TVentaForm *v = nullptr;
  EXPECT_FALSE(AbrirVentaForm(QStringLiteral("mnFacturaVenta"), std::make_unique<TFacturaReimprimiblePrueba>(), nullptr, &v));
  EXPECT_EQ(v, nullptr);
  ASSERT_EQ(cajas.shown().size(), 1);
  EXPECT_TRUE(cajas.shown()[0].text.startsWith(TextoMensaje(1088))) << cajas.shown()[0].text.toStdString();
  EXPECT_TRUE(cajas.shown()[0].text.endsWith(otro.toString("MM")));
  for (QWidget *w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TVentaForm *>(w), nullptr);
}

TEST_F(VentanaVenta, AUserDeniedTheItemGetsNoWindow) {
  contexto->RondasClave = 1000;
  {
    plat::Table t(carpeta, QStringLiteral("TBSISSEG"));
    t.open();
    t.append();
    t.field(QStringLiteral("UserName")).setString(QStringLiteral("LUIS"));
    t.field(QStringLiteral("PASS")).setString(CifrarClave(QStringLiteral("UNO")));
    t.field(QStringLiteral("Menu")).setString(QStringLiteral("017"));  // "Factura de Venta"
    t.post();
  }
  TUsuario luis;
  ASSERT_TRUE(luis.ValidarUsuario(QStringLiteral("LUIS"), QStringLiteral("UNO")));
  contexto->Usuario = &luis;
  TVentaForm *v = nullptr;
  EXPECT_FALSE(AbrirVentaForm(QStringLiteral("mnFacturaVenta"), std::make_unique<TFacturaReimprimiblePrueba>(), nullptr, &v));
  EXPECT_EQ(v, nullptr);
  // Another item the user may use opens.
  EXPECT_TRUE(
      AbrirVentaForm(QStringLiteral("mnPresupuestoVenta"), std::make_unique<TFacturaReimprimiblePrueba>(), nullptr, &v));
  f = v;
  contexto->Usuario = &usuario;
}

TEST_F(VentanaVenta, TheMenuCommandOpensTheWindowOfANewDocument) {
  bool preparada = false;
  const TComandoMenu c = ComandoVenta(
      QStringLiteral("mnFacturaVenta"), [] { return std::make_unique<TFacturaReimprimiblePrueba>(); },
      [&](TVentaForm &v) { preparada = v.Documento != nullptr && !v.isVisible(); });
  QWidget principal;
  QObject *m = c.crear(&principal);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(c.ejecutar(m));
  TVentaForm *v = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *x = qobject_cast<TVentaForm *>(w)) v = x;
  ASSERT_NE(v, nullptr);
  f = v;
  EXPECT_TRUE(preparada);
  EXPECT_EQ(f->windowTitle(), "Factura de Venta");
  EXPECT_GE(f->lpVendedor->findData(QStringLiteral("V1")), 0);
}

}  // namespace

namespace {

// A sale at the counter of 86,419,752.30 and 999,999,999,999.99 (the largest price a product
// takes, untaxed), as the person types it: every price and sub-total shows whole in its cell, with its
// thousands separators, and the total of the lines, 1,000,086,419,752.29, whole in its box;
// measured in the grid's and the box's own fonts. A small sale after it gives the columns back
// their widths.
TEST_F(VentanaVenta, LargeAmountsShowWholeInTheGridAndTheTotal) {
  datos.Sql("UPDATE TBINVENT SET \"Precio máximo\" = 86419752.30 WHERE Id = 'P1'");
  datos.Sql("UPDATE TBINVENT SET \"Precio máximo\" = 999999999999.99, Impuesto = 0, \"Exento de Impuesto\" = 1 "
            "WHERE Id = 'P2'");
  Abrir();
  const int anchoTotal = f->Rejilla->ColWidths(7);
  Encabezado();
  Teclear("P1");
  Tecla(Qt::Key_Return);
  ASSERT_EQ(f->Rejilla->Col(), 3);
  Tecla(Qt::Key_Down);
  ASSERT_EQ(f->Rejilla->Row(), 2);
  Teclear("P2");
  Tecla(Qt::Key_Return);
  Tecla(Qt::Key_Down);
  QApplication::processEvents();
  ASSERT_EQ(f->Rejilla->Cells(7, 1), "86419752.30");
  ASSERT_EQ(f->Rejilla->Cells(7, 2), "999999999999.99");
  EXPECT_EQ(f->Rejilla->TextoMostrado(5, 1), "86,419,752.30");
  EXPECT_EQ(f->Rejilla->TextoMostrado(7, 2), "999,999,999,999.99");
  tarsel_test::ComprobarCifrasDeRejilla(f->Rejilla);
  tarsel_test::ComprobarCajaDeCifra(f->ETotalItems, QStringLiteral("1,000,086,419,752.29"));
  EXPECT_EQ(f->ETotalItems->text(), "1000086419752.29");
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) {
    f->window()->move(0, 0);
    QTest::qWait(300);
    QProcess::execute("import", {"-window", "root", QDir(capturas).filePath("venta_cifras_grandes.png")});
  }
  // The lines go: the columns are as the window made them.
  f->Documento->EliminarItem(1);
  f->Documento->EliminarItem(0);
  f->EscribirLineas();
  EXPECT_EQ(f->Rejilla->ColWidths(7), anchoTotal);
}

}  // namespace
