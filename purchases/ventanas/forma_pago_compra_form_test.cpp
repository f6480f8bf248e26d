// The purchase payment dialog offscreen: the rows its mask shows, stacked without gaps, and the
// refusal of a payment that does not cover the total.
#include "purchases/ventanas/forma_pago_compra_form.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/widgets/editores_numericos.h"
#include "support/cajas_tapadas.h"
#include "support/desglose_prueba.h"
#include "support/cifras_prueba.h"
#include "support/fixtures.h"

namespace {

using tarsel_test::DesgloseDeCien;

TEST(FormaDePagoCompraForm, TheMaskChoosesTheRowsAndTheyStackWithoutGaps) {
  TFormaDePagoCompraForm con, sin;
  con.MaximosDiasDeCredito = 30;
  con.Preparar(0x61DFE, TFormaPago{}, DesgloseDeCien());
  sin.Preparar(0x615FE ^ fpRetencion, TFormaPago{}, DesgloseDeCien());
  EXPECT_FALSE(con.ECredito->isHidden());
  EXPECT_FALSE(con.ERetencion->isHidden());
  EXPECT_TRUE(sin.ECredito->isHidden());
  EXPECT_TRUE(sin.ERetencion->isHidden());
  EXPECT_TRUE(con.ETarjeta->isHidden());
  // Without the card's two rows the retention comes right under the cheque.
  EXPECT_EQ(con.ERetencion->y() - con.ECheque->y(), con.ECheque->y() - con.EEfectivo->y());
  EXPECT_EQ(sin.ECheque->y(), con.ECheque->y());
  EXPECT_DOUBLE_EQ(con.EEfectivo->ValorAlmacenado(), 125);
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) {
    con.show();
    con.grab().save(QDir(capturas).filePath("forma_pago_compra_credito.png"));
    TFormaDePagoCompraForm todo;
    todo.MaximosDiasDeCredito = 30;
    todo.Preparar(0x3FFFF, TFormaPago{}, DesgloseDeCien());
    todo.show();
    todo.grab().save(QDir(capturas).filePath("forma_pago_compra_todo.png"));
  }
}

TEST(FormaDePagoCompraForm, AShortPaymentIsRefusedAndTheDialogStaysOpen) {
  tarsel_test::ScriptedDialogs cajas;
  TFormaDePagoCompraForm f;
  f.Preparar(0x615FE, TFormaPago{}, DesgloseDeCien());
  f.show();
  QApplication::setActiveWindow(&f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.EEfectivo->setFocus();
  f.EEfectivo->selectAll();
  QTest::keyClicks(f.EEfectivo, "100");
  QTest::keyClick(f.EEfectivo, Qt::Key_F9);
  EXPECT_EQ(cajas.numbers(), QList<int>({1024}));
  EXPECT_FALSE(f.Aceptado);
  EXPECT_TRUE(f.isVisible());
  f.EEfectivo->setFocus();
  f.EEfectivo->selectAll();
  QTest::keyClicks(f.EEfectivo, "125");
  QTest::keyClick(f.EEfectivo, Qt::Key_F9);
  EXPECT_TRUE(f.Aceptado);
  EXPECT_DOUBLE_EQ(f.ObtenerFormaPago().Efectivo, 125);
}

// Every box takes the focus wherever it is clicked: a click on the left end of "Efectivo",
// "Cheque", "Retención" or "Crédito" (where a caption once lay) gives that box the keyboard, not
// leaving it with the box that had it, where what is typed next would go.
TEST(FormaDePagoCompraForm, EveryBoxTakesTheFocusWhereverItIsClicked) {
  // Every row (the purchase return's mask less its "no cash" variant, with card and change).
  for (const std::uint32_t mascara : {0x3FFFFu, 0x69DFEu}) {
    SCOPED_TRACE(mascara);
    TFormaDePagoCompraForm f;
    f.MaximosDiasDeCredito = 30;
    f.Preparar(mascara, TFormaPago{}, DesgloseDeCien());
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(tarsel_test::CajasTapadas(&f), QStringList{});
    for (TRxCalcEdit *caja : {f.EEfectivo, f.ECheque, f.ERetencion, f.ECredito}) {
      SCOPED_TRACE(caja->objectName().toStdString());
      f.ESegundoDescuento->setFocus();
      // As the window system does: the click goes to whatever widget lies at that point.
      const QPoint punto = caja->mapTo(&f, QPoint(3, caja->height() / 2));
      QWidget *bajo = f.childAt(punto);
      ASSERT_TRUE(bajo);
      // The box's own entry rules may pass the keyboard on (a cheque with nothing left to pay):
      // what counts is that the box got it.
      struct Entrada : QObject {
        bool vista = false;
        bool eventFilter(QObject *, QEvent *e) override {
          vista = vista || e->type() == QEvent::FocusIn;
          return false;
        }
      } entrada;
      caja->installEventFilter(&entrada);
      QTest::mouseClick(bajo, Qt::LeftButton, Qt::NoModifier, bajo->mapFrom(&f, punto));
      caja->removeEventFilter(&entrada);
      EXPECT_TRUE(entrada.vista);
    }
  }
}

// A purchase of 123,456,789.00 shows its nine digits whole in every box that carries it, and
// every money box, whatever rows the mask shows, its largest figure.
TEST(FormaDePagoCompraForm, EveryMoneyBoxShowsItsLargestFigureWhole) {
  tarsel_test::ScriptedDialogs cajas;
  for (const std::uint32_t mascara : {0x61DFEu, 0x3FFFFu}) {
    SCOPED_TRACE(mascara);
    TFormaDePagoCompraForm f;
    f.MaximosDiasDeCredito = 30;
    TDesgloseOperacion d = DesgloseDeCien();
    d.F1.DescuentoProductos = d.F1.Descuento = d.F1.Flete = d.F1.MontoSinCreditoFiscal = d.F1.Impuesto = 0;
    d.F1.Reservado = 0;
    d.F1.TotalItems = d.F1.TotalNeto = d.F1.TotalOperacion = 123456789.0;
    f.Preparar(mascara, TFormaPago{}, d);
    f.show();
    QApplication::processEvents();
    for (TCustomNumEdit *c : {static_cast<TCustomNumEdit *>(f.ETotalItems), static_cast<TCustomNumEdit *>(f.ETotalOperacion),
                              static_cast<TCustomNumEdit *>(f.EEfectivo)}) {
      EXPECT_EQ(c->ValueDisplayText(), "123456789.00") << c->objectName().toStdString();
      EXPECT_LE(c->fontMetrics().horizontalAdvance(c->ValueDisplayText()), c->AreaValor().width()) << c->objectName().toStdString();
    }
    tarsel_test::ComprobarCifrasCompletas(&f);
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty()) f.grab().save(QDir(capturas).filePath(QStringLiteral("forma_pago_compra_cifras_%1.png").arg(mascara, 0, 16)));
  }
}

}  // namespace
