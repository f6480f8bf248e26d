// The purchase payment dialog offscreen: the rows its mask shows, stacked without gaps, and the
// refusal of a payment that does not cover the total.
#include "purchases/ventanas/forma_pago_compra_form.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/widgets/caja_fecha.h"
#include "core/widgets/editores_numericos.h"
#include "support/cajas_tapadas.h"
#include "support/desglose_prueba.h"
#include "support/cifras_prueba.h"
#include "support/fixtures.h"
#include "support/ventana_activa.h"

namespace {

using tarsel_test::DesgloseDeCien;

TEST(FormaDePagoCompraForm, TheMaskChoosesTheRowsAndTheyStackWithoutGaps) {
  TFormaDePagoCompraForm con, sin;
  con.MaximosDiasDeCredito = 30;
  con.Preparar(0x61DFE, TFormaPago{}, DesgloseDeCien());
  sin.Preparar(0x615FE ^ fpCompraRetencion, TFormaPago{}, DesgloseDeCien());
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
  ASSERT_TRUE(tarsel_test::ActivarVentana(&f));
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
    ASSERT_TRUE(tarsel_test::ActivarVentana(&f));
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

// A due date one day past the provider's 30 days of credit (emission + 31), left by a click on
// another control three times: each click is refused once (1108), the box keeps the date typed
// and the focus, whichever control was clicked (the emission date among them, whose own exit
// sets the due date from the days); "Cancelar" then closes without a word.
TEST(FormaDePagoCompraForm, ADueDatePastTheCreditDaysIsRefusedOnEveryClick) {
  const char *destinos[] = {"ENota", "EEmision", "seDiasDeVencimiento", "EEfectivo", "RegistrarBtn"};
  for (const char *destino : destinos) {
    SCOPED_TRACE(destino);
    tarsel_test::ScriptedDialogs cajas;
    TFormaDePagoCompraForm f;
    f.MaximosDiasDeCredito = 30;
    TFormaPago pago;
    pago.Credito = 25;
    f.Preparar(0x61DFE, pago, DesgloseDeCien());
    ASSERT_TRUE(tarsel_test::ActivarVentana(&f));
    const QDate emision = f.EEmision->date();
    ASSERT_TRUE(tarsel_test::EnfocarCaja(f.ECredito));
    QTest::keyClick(f.ECredito, Qt::Key_Tab);
    ASSERT_TRUE(f.EVence->isEnabled());
    ASSERT_EQ(QApplication::focusWidget(), f.seDiasDeVencimiento);
    QTest::keyClick(f.seDiasDeVencimiento, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.seDiasDeVencimiento, "30");
    ASSERT_EQ(f.EVence->date(), emision.addDays(30));
    // The day one up, by the keys, as a person does.
    tarsel_test::Clic(f.EVence, QPoint(10, f.EVence->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&f] { return f.EVence->hasFocus(); }, 5000));
    QTest::keyClick(f.EVence, Qt::Key_Up);
    ASSERT_EQ(f.EVence->date(), emision.addDays(31));
    auto *otro = f.findChild<QWidget *>(QLatin1String(destino));
    ASSERT_NE(otro, nullptr);
    for (int vez = 1; vez <= 3; ++vez) {
      SCOPED_TRACE(vez);
      const qsizetype antes = cajas.numbers().size();
      tarsel_test::Clic(otro);
      QApplication::processEvents();
      EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{1108});
      EXPECT_EQ(f.EVence->date(), emision.addDays(31));
      EXPECT_EQ(QApplication::focusWidget(), f.EVence);
    }
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty())
      f.grab().save(QDir(capturas).filePath(QStringLiteral("forma_pago_compra_vence_%1.png").arg(QLatin1String(destino))));
    EXPECT_FALSE(f.Aceptado);
    const qsizetype antes = cajas.numbers().size();
    tarsel_test::Clic(f.CancelarBtn);
    QApplication::processEvents();
    EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{});
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.Aceptado);
  }
}

// Every box of the dialog that refuses what it holds (a payment part, the discount, the freight
// and their percents below zero, a freight beyond the largest amount, a retention of 500.00 on
// the total of 125.00) is left by no way out but
// cancelling: Tab, a click on another box, "F9 · Registrar" clicked or F9, and "Registrar" clicked
// after Tab was refused each say why once (one message per way out tried), keep the focus in the
// box and register nothing; "Cancelar" closes the dialog without a word. The purchase keeps no
// discount and no freight: 125.00 in cash.
TEST(FormaDePagoCompraForm, ARefusingBoxIsLeftOnlyByCancelling) {
  tarsel_test::ScriptedDialogs cajas;
  const struct {
    const char *caja, *texto;
    int mensaje;
  } malas[] = {{"EEfectivo", "-5", 2532},        {"ECheque", "-5", 2532},           {"ERetencion", "-5", 2532},
               {"ECredito", "-5", 2532},         {"ESegundoDescuento", "-5", 2532}, {"EPorcSegundoDescuento", "-5", 2532},
               {"EFlete", "-5", 2532},           {"EFlete", "-0.01", 2532},         {"EFlete", "2000000000000", 2533},
               {"EPorcFlete", "-5", 2532},       {"EVence", "", 1108},             {"ERetencion", "500", 2561}};
  enum Salida { Tab, OtraCaja, Registrar, F9, TabYRegistrar, Cancelar };
  const char *nombres[] = {"Tab", "otra caja", "Registrar", "F9", "Tab y Registrar", "Cancelar"};
  for (const auto &k : malas) {
    for (const Salida salida : {Tab, OtraCaja, Registrar, F9, TabYRegistrar, Cancelar}) {
      SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(k.caja), QLatin1String(k.texto),
                                                  QLatin1String(nombres[salida])).toStdString());
      TFormaDePagoCompraForm f;
      f.MaximosDiasDeCredito = 30;
      // The cheque and the credit are entered only while something is left to pay, or with
      // what they already hold: 25.00 on credit, the rest in cash.
      TFormaPago pago;
      if (QLatin1String(k.caja) == QLatin1String("ECredito") || QLatin1String(k.caja) == QLatin1String("EVence"))
        pago.Credito = 25;
      f.Preparar(0x61DFE, pago, DesgloseDeCien());
      ASSERT_TRUE(tarsel_test::ActivarVentana(&f));
      QWidget *caja = f.findChild<QWidget *>(QLatin1String(k.caja));
      ASSERT_TRUE(caja);
      if (caja == f.ECheque) {
        tarsel_test::TeclearSobre(f.EEfectivo, "50");
        QTest::keyClick(f.EEfectivo, Qt::Key_Tab);
      }
      if (caja == f.EVence) {
        // Leaving the credit opens its terms; the due date is clicked and set 45 days on.
        ASSERT_TRUE(tarsel_test::EnfocarCaja(f.ECredito));
        QTest::keyClick(f.ECredito, Qt::Key_Tab);
        ASSERT_TRUE(f.EVence->isEnabled());
        tarsel_test::Clic(f.EVence, QPoint(10, f.EVence->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&f] { return f.EVence->hasFocus(); }, 5000));
        f.EVence->setDate(QDate(2026, 2, 10).addDays(45));
        caja = QApplication::focusWidget();
      } else {
        tarsel_test::TeclearSobre(caja, QString::fromLatin1(k.texto).replace(QLatin1Char('.'), SeparadorDecimal()));
      }
      const qsizetype antes = cajas.numbers().size();
      switch (salida) {
        case Tab:
          // A date box's Tab goes through its day, month and year first.
          for (int i = 0; i < 4 && cajas.numbers().size() == antes; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
          break;
        case OtraCaja: tarsel_test::Clic(f.ENota); break;
        case Registrar: tarsel_test::Clic(f.RegistrarBtn); break;
        case F9: QTest::keyClick(caja, Qt::Key_F9); break;
        case TabYRegistrar:
          for (int i = 0; i < 4 && cajas.numbers().size() == antes; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
          QApplication::processEvents();
          tarsel_test::Clic(f.RegistrarBtn);
          break;
        case Cancelar: tarsel_test::Clic(f.CancelarBtn); break;
      }
      QApplication::processEvents();
      const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
      if (!capturas.isEmpty() && salida == TabYRegistrar)
        f.grab().save(QDir(capturas).filePath(QStringLiteral("forma_pago_compra_rechazo_%1_%2.png")
                                                  .arg(QLatin1String(k.caja), QString::number(k.mensaje))));
      EXPECT_FALSE(f.Aceptado);
      if (salida == Cancelar) {
        EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{});
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Rejected);
      } else {
        const QList<int> esperados =
            salida == TabYRegistrar ? QList<int>{k.mensaje, k.mensaje} : QList<int>{k.mensaje};
        EXPECT_EQ(cajas.numbers().mid(antes), esperados);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), caja);
      }
      TDesgloseOperacion d = DesgloseDeCien();
      f.ObtenerDesglose(d);
      EXPECT_EQ(d.F1.Flete, 0);
      EXPECT_EQ(d.F1.Descuento, 0);
      EXPECT_EQ(d.F1.TotalOperacion, 125);
      f.reject();
    }
  }
}

// A retention above the total, with no cash to give the change from, is refused (2561) with the
// focus back in the retention box, where it is corrected, as the sales payment does, whether the
// dialog shows the change (a return) or not (an invoice, an order): never taken for a payment that
// does not add up (1024). The cash the dialog hands back is never below nothing.
TEST(FormaDePagoCompraForm, ARetentionAboveTheTotalIsRefusedInItsBox) {
  for (const unsigned mascara : {0x61DFEu | fpCompraVuelto, 0x61DFEu}) {
    SCOPED_TRACE(mascara);
    tarsel_test::ScriptedDialogs cajas;
    TFormaDePagoCompraForm f;
    f.MaximosDiasDeCredito = 30;
    f.Preparar(mascara, TFormaPago{}, DesgloseDeCien());
    ASSERT_TRUE(tarsel_test::ActivarVentana(&f));
    tarsel_test::TeclearSobre(f.EEfectivo, "0");
    tarsel_test::TeclearSobre(f.ERetencion, "135");
    QTest::keyClick(f.ERetencion, Qt::Key_F9);
    QApplication::processEvents();
    EXPECT_EQ(cajas.numbers(), QList<int>{2561});
    EXPECT_FALSE(f.Aceptado);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), f.ERetencion);
    EXPECT_GE(f.ObtenerFormaPago().Efectivo, 0);
    // Corrected in its box, with the cash, the payment covers the total and is taken.
    tarsel_test::TeclearSobre(f.ERetencion, "5");
    tarsel_test::TeclearSobre(f.EEfectivo, "120");
    QTest::keyClick(f.EEfectivo, Qt::Key_F9);
    QApplication::processEvents();
    EXPECT_EQ(cajas.numbers(), QList<int>{2561});
    EXPECT_TRUE(f.Aceptado);
    EXPECT_DOUBLE_EQ(f.ObtenerFormaPago().Retencion, 5);
    f.reject();
  }
}

// An emission date that does not exist (31/02) is refused as its box is left, saying so, and the
// box keeps the focus: never made into a date nobody typed; a day the month has is taken as typed.
TEST(FormaDePagoCompraForm, AnEmissionDateThatDoesNotExistIsRefused) {
  tarsel_test::ScriptedDialogs cajas;
  TFormaDePagoCompraForm f;
  f.MaximosDiasDeCredito = 30;
  f.Preparar(0x61DFE, TFormaPago{}, DesgloseDeCien());
  ASSERT_TRUE(tarsel_test::ActivarVentana(&f));
  ASSERT_TRUE(tarsel_test::EnfocarCaja(f.EEmision));
  // The day first, in March, then the month: 31/02.
  f.EEmision->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(f.EEmision, "1003");
  f.EEmision->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(f.EEmision, "3102");
  QTest::keyClick(f.EEmision, Qt::Key_Tab);
  QApplication::processEvents();
  ASSERT_EQ(cajas.shown().size(), 1);
  EXPECT_EQ(cajas.shown().first().text, QStringLiteral("'31/02/2026' no es una fecha válida"));
  EXPECT_EQ(QApplication::focusWidget(), f.EEmision);
  // The box shows the date its message names.
  EXPECT_EQ(f.EEmision->text(), QStringLiteral("31/02/2026"));
  QTest::keyClick(f.EEmision, Qt::Key_F9);
  QApplication::processEvents();
  EXPECT_EQ(cajas.shown().size(), 2);
  EXPECT_FALSE(f.Aceptado);
  EXPECT_EQ(f.EEmision->text(), QStringLiteral("31/02/2026"));
  f.EEmision->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(f.EEmision, "2802");
  QTest::keyClick(f.EEmision, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(cajas.shown().size(), 2);
  EXPECT_EQ(f.EEmision->date(), QDate(2026, 2, 28));
  EXPECT_EQ(f.EEmision->text(), QStringLiteral("28/02/2026"));
  EXPECT_NE(QApplication::focusWidget(), f.EEmision);
  // Registered, the dialog hands back the date as typed.
  tarsel_test::TeclearSobre(f.EEfectivo, "125");
  QTest::keyClick(f.EEfectivo, Qt::Key_F9);
  QApplication::processEvents();
  ASSERT_TRUE(f.Aceptado);
  TDesgloseOperacion desglose = DesgloseDeCien();
  f.ObtenerDesglose(desglose);
  EXPECT_EQ(desglose.Emision.date(), QDate(2026, 2, 28));
  EXPECT_EQ(cajas.shown().size(), 2);
}

// What was typed beside a percent box is what the dialog hands over when the percent box is only
// passed through with Tab. Goods of 123,456,789.00 without tax: a freight of 1,000,000.00 is
// 0.8100000073...% of them, shown in its box as 0.81, which taken back as typed would give
// 999,999.99; a discount of 4,000,000.00 is 3.2400000295...%, as 3.24 3,999,999.96. Typed, Tab,
// Tab, F9: the amount is handed over to the cent, the total follows it.
TEST(FormaDePagoCompraForm, APercentBoxPassedThroughWithTabLeavesTheTypedAmountAsTyped) {
  TDesgloseOperacion bruto;
  InicializarDesglose(bruto, 1);
  bruto.Formato = 1;
  bruto.Emision = QDateTime(QDate(2026, 2, 10), QTime(10, 0));
  bruto.F1.TotalItems = bruto.F1.TotalNeto = bruto.F1.TotalOperacion = 123456789;
  const struct {
    const char *caja, *tecleado;
    double descuento, flete, total;
  } casos[] = {{"EFlete", "1000000", 0, 1000000, 124456789}, {"ESegundoDescuento", "4000000", 4000000, 0, 119456789}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.caja);
    tarsel_test::ScriptedDialogs cajas;
    TFormaDePagoCompraForm f;
    f.Preparar(0x615FE, TFormaPago{}, bruto);
    ASSERT_TRUE(tarsel_test::ActivarVentana(&f));
    auto *caja = f.findChild<TCustomNumEdit *>(QString::fromUtf8(c.caja));
    ASSERT_NE(caja, nullptr);
    caja->setFocus();
    caja->selectAll();
    QTest::keyClicks(caja, c.tecleado);
    QTest::keyClick(caja, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), caja);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
    EXPECT_TRUE(f.Aceptado);
    TDesgloseOperacion d = bruto;
    f.ObtenerDesglose(d);
    EXPECT_EQ(d.F1.Descuento, c.descuento);
    EXPECT_EQ(d.F1.Flete, c.flete);
    EXPECT_EQ(d.F1.TotalOperacion, c.total);
    EXPECT_EQ(f.ObtenerFormaPago().Efectivo, c.total);
  }
}

// A return's dialog holds its discount at least at its share of the source's (3.33) and its
// freight at most at its share (1.67): a discount of 3.32 or 3 % of 100.00 (3.00) is refused as
// its box is left, with 2574, a freight of 1.68 or 2 % (2.00) with 2575; the box keeps the focus
// and the figures stay as they were. A discount of 3.34 is taken.
TEST(FormaDePagoCompraForm, AReturnsDiscountBelowItsShareOrFreightAboveItIsRefusedAtItsBox) {
  const struct {
    const char *caja, *texto;
    int mensaje;
  } casos[] = {{"ESegundoDescuento", "3.32", 2574}, {"EPorcSegundoDescuento", "3", 2574}, {"EFlete", "1.68", 2575},
               {"EPorcFlete", "2", 2575},           {"ESegundoDescuento", "3.34", 0}};
  for (const auto &k : casos) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(k.caja), QLatin1String(k.texto)).toStdString());
    tarsel_test::ScriptedDialogs cajas;
    TFormaDePagoCompraForm f;
    f.FijarDesgloseDevuelto(3.33, 1.67);
    TDesgloseOperacion d = DesgloseDeCien();
    d.F1.Descuento = 3.33;
    d.F1.Flete = 1.67;
    f.Preparar(0x61DFEu, TFormaPago{}, d);
    ASSERT_TRUE(tarsel_test::ActivarVentana(&f));
    auto *caja = f.findChild<TRxCalcEdit *>(QLatin1String(k.caja));
    ASSERT_TRUE(caja);
    const auto cifras = [&] {
      TDesgloseOperacion x = d;
      f.ObtenerDesglose(x);
      return x.F1;
    };
    const double descuento = cifras().Descuento, flete = cifras().Flete;
    tarsel_test::TeclearSobre(caja, QLatin1String(k.texto));
    QTest::keyClick(caja, Qt::Key_Tab);
    QApplication::processEvents();
    if (k.mensaje == 0) {
      EXPECT_EQ(cajas.numbers(), QList<int>{});
      EXPECT_DOUBLE_EQ(cifras().Descuento, 3.34);
      f.reject();
      continue;
    }
    EXPECT_EQ(cajas.numbers(), QList<int>{k.mensaje});
    EXPECT_EQ(QApplication::focusWidget(), caja);
    EXPECT_DOUBLE_EQ(cifras().Descuento, descuento);
    EXPECT_DOUBLE_EQ(cifras().Flete, flete);
    f.reject();
  }
}

}  // namespace
