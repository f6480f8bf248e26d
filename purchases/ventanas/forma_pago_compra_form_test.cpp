// The purchase payment dialog offscreen: the rows its mask shows, stacked without gaps, and the
// refusal of a payment that does not cover the total.
#include "purchases/ventanas/forma_pago_compra_form.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/widgets/editores_numericos.h"
#include "support/fixtures.h"

namespace {

TDesgloseOperacion DesgloseDeCien() {
  TDesgloseOperacion d;
  InicializarDesglose(d, 1);
  d.Formato = 1;
  d.Emision = QDateTime(QDate(2026, 2, 10), QTime(10, 0));
  d.F1.TotalItems = d.F1.TotalNeto = 100;
  d.F1.Impuesto = d.F1.Reservado = 25;
  d.F1.TotalOperacion = 125;
  return d;
}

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

}  // namespace
