// The sales payment dialog offscreen: the rows of the mask, cash filled with the total, change
// shown and the cash stored less it, a missing cheque number keeping it open, and a discount
// typed into its box moving the total and the cash.
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/widgets/caja_fecha.h"
#include "core/widgets/editores_numericos.h"
#include "sales/ventanas/forma_pago_venta_form.h"
#include "support/cifras_prueba.h"
#include "support/fixtures.h"
#include "support/ventana_activa.h"

namespace {

TDesgloseOperacion Desglose(double bruto) {
  TDesgloseOperacion d;
  d.Formato = 1;
  d.Emision = QDateTime(QDate(2026, 12, 10), QTime(10, 0));
  d.F1.TotalItems = d.F1.TotalNeto = d.F1.TotalOperacion = bruto;
  return d;
}

void Mostrar(QWidget &f) { EXPECT_TRUE(tarsel_test::ActivarVentana(&f)); }

void Teclear(TRxCalcEdit *caja, const QString &texto) { tarsel_test::TeclearSobre(caja, texto); }

void Salir(QWidget *hacia) {
  hacia->setFocus();
  QApplication::processEvents();
}

TEST(FormaDePagoForm, CashOverTheTotalGivesChangeAndIsStoredLessIt) {
  tarsel_test::ScriptedDialogs cajas;
  TFormaDePagoForm f;
  f.Reglas.Formatos = {"Factura de Venta de Contado", "Factura de Venta a Crédito"};
  f.Reglas.FormatoImpresion = 1;
  f.Preparar(0x37FEF & ~0x800u & ~0x400u, TFormaPago{}, Desglose(120));
  Mostrar(f);
  EXPECT_TRUE(f.EEfectivo->isVisible());
  EXPECT_TRUE(f.ECheque->isVisible());
  EXPECT_FALSE(f.ECredito->isVisible());
  EXPECT_FALSE(f.ERetencion->isVisible());
  EXPECT_TRUE(f.EVuelto->isVisible());
  EXPECT_TRUE(f.FormatoBtn->isEnabled());
  EXPECT_EQ(f.EEfectivo->ValorAlmacenado(), 120);
  Teclear(f.EEfectivo, "150");
  Salir(f.ENota);
  EXPECT_EQ(f.EVuelto->ValorAlmacenado(), 30);
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) f.grab().save(QDir(capturas).filePath("forma_pago_venta.png"));
  f.RegistrarBtnClick();
  EXPECT_TRUE(cajas.shown().isEmpty());
  ASSERT_TRUE(f.Aceptado());
  EXPECT_EQ(f.result(), QDialog::Accepted);
  const TFormaPago p = f.Reglas.ObtenerFormaPago({});
  EXPECT_DOUBLE_EQ(p.Efectivo, 120);
  EXPECT_DOUBLE_EQ(p.Cambio, 30);
}

TEST(FormaDePagoForm, AChequeWithoutItsNumberKeepsTheDialogOpenOnTheNumber) {
  tarsel_test::ScriptedDialogs cajas;
  TFormaDePagoForm f;
  f.Preparar(0x37FEF & ~0x80u & ~0x20000u, TFormaPago{}, Desglose(100));
  Mostrar(f);
  EXPECT_EQ(f.ECheque->ValorAlmacenado(), 100);
  f.RegistrarBtnClick();
  ASSERT_EQ(cajas.shown().size(), 1);
  EXPECT_EQ(cajas.shown()[0].text, "Falta número de cheque");
  EXPECT_FALSE(f.Aceptado());
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.ENumeroCheque->isEnabled());
}

TEST(FormaDePagoForm, ADiscountTypedIntoItsBoxLowersTheTotalAndTheCash) {
  tarsel_test::ScriptedDialogs cajas;
  TFormaDePagoForm f;
  f.Preparar(0x37FEF & ~0x300u, TFormaPago{}, Desglose(100));
  Mostrar(f);
  Teclear(f.ESegundoDescuento, "10");
  Salir(f.ENota);
  EXPECT_EQ(f.ETotalOperacion->ValorAlmacenado(), 90);
  EXPECT_EQ(f.EEfectivo->ValorAlmacenado(), 90);
  EXPECT_EQ(f.EPorcSegundoDescuento->ValorAlmacenado(), 10);
  f.RegistrarBtnClick();
  EXPECT_TRUE(f.Aceptado());
}

// A retention typed in its box is the person's: a discount typed afterwards lowers the total and
// the cash, never the retention. 100.00 to a customer retaining 3 %; 1.00 typed as the retention,
// then a discount of 10.00: 90.00, the retention 1.00 (not 3 % of 90.00, 2.70), the cash 89.00.
TEST(FormaDePagoForm, ARetentionTypedStaysAsTypedWhenADiscountIsTyped) {
  tarsel_test::ScriptedDialogs cajas;
  TFormaDePagoForm f;
  f.Reglas.PorcRetencion = 0.03;
  f.Preparar(0x37FEF & ~0x300u, TFormaPago{}, Desglose(100));
  Mostrar(f);
  ASSERT_TRUE(f.ERetencion->isVisible());
  Teclear(f.ERetencion, "1");
  Salir(f.ESegundoDescuento);
  Teclear(f.ESegundoDescuento, "10");
  Salir(f.ENota);
  EXPECT_EQ(f.ETotalOperacion->ValorAlmacenado(), 90);
  EXPECT_EQ(f.ERetencion->ValorAlmacenado(), 1);
  EXPECT_EQ(f.EEfectivo->ValorAlmacenado(), 89);
  f.RegistrarBtnClick();
  EXPECT_TRUE(cajas.shown().isEmpty()) << cajas.shown().value(0).text.toStdString();
  ASSERT_TRUE(f.Aceptado());
  EXPECT_DOUBLE_EQ(f.Reglas.ObtenerFormaPago({}).Retencion, 1);
}

// The note's box holds the header's 100 characters as a person counts them: 100 emoji (200
// UTF-16 units) go in whole and reach the payment; a 101st is refused, not cut in half.
TEST(FormaDePagoForm, TheNoteHoldsItsHundredCharactersWhateverTheirUnits) {
  tarsel_test::ScriptedDialogs cajas;
  TFormaDePagoForm f;
  f.Preparar(0x37FEF & ~0x300u, TFormaPago{}, Desglose(100));
  Mostrar(f);
  QString cien;
  for (int i = 0; i < 100; ++i) cien += QString::fromUtf8("\xF0\x9F\x98\x80");
  f.ENota->insert(cien);
  EXPECT_EQ(f.ENota->text(), cien);
  f.ENota->insert(QStringLiteral("a"));
  EXPECT_EQ(f.ENota->text(), cien);
  f.RegistrarBtnClick();
  ASSERT_TRUE(f.Aceptado());
  EXPECT_EQ(f.Reglas.ObtenerDesglose({}).Nota, cien);
}

// An amount over what a box takes is refused once, clearly, and the box keeps the focus; Esc
// then closes the dialog without registering. Nothing escapes the dialog's event handlers.
TEST(FormaDePagoForm, AnAmountOverTheLimitIsRefusedOnceAndEscStillCloses) {
  tarsel_test::ScriptedDialogs cajas;
  TFormaDePagoForm f;
  f.Preparar(0x37FEF & ~0x800u & ~0x400u, TFormaPago{}, Desglose(120));
  Mostrar(f);
  Teclear(f.EEfectivo, "2000000000000");
  EXPECT_NO_THROW(QTest::keyClick(f.EEfectivo, Qt::Key_Tab));
  QApplication::processEvents();
  ASSERT_EQ(cajas.numbers(), QList<int>{2533});
  EXPECT_EQ(QApplication::focusWidget(), f.EEfectivo);
  EXPECT_NO_THROW(QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape));
  QApplication::processEvents();
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(f.Aceptado());
  EXPECT_EQ(cajas.numbers(), QList<int>{2533});
}

// A return's dialog holds its discount at least at its share of the source's (0.10) and its
// freight at most at its share (0.05), as the return proposes them: a discount of 0 or 0.3 % of
// 10.00 (0.03) is refused as its box is left, with 2574, a freight of 0.06 or 1 % (0.10) with
// 2575; the box keeps the focus and the figures stay as proposed. A discount of 0.11 is taken.
TEST(FormaDePagoForm, AReturnsDiscountBelowItsShareOrFreightAboveItIsRefusedAtItsBox) {
  tarsel_test::ScriptedDialogs cajas;
  const struct {
    const char *caja, *texto;
    int mensaje;
  } casos[] = {{"ESegundoDescuento", "0", 2574}, {"EPorcSegundoDescuento", "0.3", 2574}, {"EFlete", "0.06", 2575},
               {"EPorcFlete", "1", 2575},        {"ESegundoDescuento", "0.11", 0}};
  for (const auto &k : casos) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(k.caja), QLatin1String(k.texto)).toStdString());
    TFormaDePagoForm f;
    f.Reglas.MinimoDescuento = 0.10;
    f.Reglas.MaximoFlete = 0.05;
    TDesgloseOperacion d = Desglose(10);
    d.F1.Descuento = 0.10;
    d.F1.Flete = 0.05;
    d.F1.TotalNeto = d.F1.TotalOperacion = 9.95;
    f.Preparar(0x37FEF & ~0x300u, TFormaPago{}, d);
    Mostrar(f);
    auto *caja = f.findChild<TRxCalcEdit *>(QLatin1String(k.caja));
    ASSERT_TRUE(caja);
    Teclear(caja, QLatin1String(k.texto));
    const qsizetype antes = cajas.numbers().size();
    QTest::keyClick(caja, Qt::Key_Tab);
    QApplication::processEvents();
    if (k.mensaje == 0) {
      EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{});
      EXPECT_DOUBLE_EQ(f.Reglas.Descuento, 0.11);
      EXPECT_DOUBLE_EQ(f.Reglas.Total, 9.94);
      continue;
    }
    EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{k.mensaje});
    EXPECT_EQ(QApplication::focusWidget(), caja);
    EXPECT_DOUBLE_EQ(f.Reglas.Descuento, 0.10);
    EXPECT_DOUBLE_EQ(f.Reglas.Flete, 0.05);
    EXPECT_DOUBLE_EQ(f.Reglas.Total, 9.95);
    f.reject();
  }
}

// A total of 1,000,000,000,000.00 with 12 % tax, 1,120,000,000,000.00 to pay: the cash it fills
// shows all of it, and every money box of the dialog shows its largest figure whole.
TEST(FormaDePagoForm, EveryMoneyBoxShowsItsLargestFigureWhole) {
  tarsel_test::ScriptedDialogs cajas;
  TFormaDePagoForm f;
  TDesgloseOperacion d = Desglose(1000000000000.0);
  d.F1.Impuesto = 120000000000.0;           // 12 % of 1,000,000,000,000
  d.F1.TotalOperacion = 1120000000000.0;    // 1,000,000,000,000 + 120,000,000,000
  d.F1.Reservado = 12;
  f.Preparar(0x37FEF, TFormaPago{}, d);
  Mostrar(f);
  ASSERT_EQ(f.EEfectivo->ValueDisplayText(), "1,120,000,000,000.00");
  EXPECT_LE(f.EEfectivo->fontMetrics().horizontalAdvance(f.EEfectivo->ValueDisplayText()), f.EEfectivo->AreaValor().width());
  tarsel_test::ComprobarCifrasCompletas(&f);
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) f.grab().save(QDir(capturas).filePath("forma_pago_venta_cifras.png"));
}

// A cash part below zero is refused as its box is left, by Tab or by a click elsewhere: 2532
// once, the focus stays in the box with the 120.00 it held; corrected, the dialog registers.
TEST(FormaDePagoForm, ANegativeCashIsRefusedAsItsBoxIsLeft) {
  for (const bool conClic : {false, true}) {
    SCOPED_TRACE(conClic ? "click" : "Tab");
    tarsel_test::ScriptedDialogs cajas;
    TFormaDePagoForm f;
    f.Preparar(0x37FEF & ~0x800u & ~0x400u, TFormaPago{}, Desglose(120));
    Mostrar(f);
    ASSERT_TRUE(tarsel_test::ActivarVentana(&f));
    Teclear(f.EEfectivo, "-5");
    if (conClic) QTest::mouseClick(f.ENota, Qt::LeftButton);
    else QTest::keyClick(f.EEfectivo, Qt::Key_Tab);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(cajas.numbers(), QList<int>{2532});
    EXPECT_EQ(QApplication::focusWidget(), f.EEfectivo);
    EXPECT_EQ(f.EEfectivo->ValorAlmacenado(), 120);
    EXPECT_EQ(f.ECheque->ValorAlmacenado(), 0);
    QTest::keyClick(f.EEfectivo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.EEfectivo, "120");
    QTest::keyClick(f.EEfectivo, Qt::Key_Tab);
    f.RegistrarBtnClick();
    EXPECT_EQ(cajas.numbers(), QList<int>{2532});
    EXPECT_TRUE(f.Aceptado());
  }
}

// Every box of the dialog that refuses what it holds (a payment part, the discount, the freight
// and their percents below zero, a cash beyond the largest amount, a due date past the 30 credit
// days, a retention of 500.00 on the 120.00 to pay) is left by no way out but cancelling: Tab, a click on another box, "Registrar" clicked or
// F9 each say why once and keep the focus in the box, registering nothing; "Cancelar" closes the
// dialog without a word. No discount and no freight are kept: 120.00.
TEST(FormaDePagoForm, ARefusingBoxIsLeftOnlyByCancelling) {
  tarsel_test::ScriptedDialogs cajas;
  const struct {
    const char *caja, *texto;
    int mensaje;
  } malas[] = {{"EEfectivo", "-5", 2532},         {"ECheque", "-5", 2532},
               {"ERetencion", "-5", 2532},        {"EEfectivo", "2000000000000", 2533},
               {"ESegundoDescuento", "-5", 2532}, {"EPorcSegundoDescuento", "-5", 2532},
               {"EFlete", "-5", 2532},            {"EFlete", "2000000000000", 2533},
               {"EPorcFlete", "-5", 2532},        {"EVence", "", 1108},
               {"ERetencion", "500", 2561}};
  enum Salida { Tab, OtraCaja, Registrar, F9, Cancelar };
  const char *nombres[] = {"Tab", "otra caja", "Registrar", "F9", "Cancelar"};
  for (const auto &k : malas) {
    for (const Salida salida : {Tab, OtraCaja, Registrar, F9, Cancelar}) {
      SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(k.caja), QLatin1String(k.texto),
                                                  QLatin1String(nombres[salida])).toStdString());
      TFormaDePagoForm f;
      f.Reglas.MaximosDiasDeCredito = 30;
      TFormaPago pago;
      pago.Credito = 20;  // the due date is open
      f.Preparar(0x37FEF, pago, Desglose(120));
      Mostrar(f);
      QWidget *caja = f.findChild<QWidget *>(QLatin1String(k.caja));
      ASSERT_TRUE(caja);
      if (auto *num = qobject_cast<TRxCalcEdit *>(caja)) {
        Teclear(num, QLatin1String(k.texto));
      } else {
        ASSERT_TRUE(f.EVence->isEnabled());
        ASSERT_TRUE(tarsel_test::EnfocarCaja(f.EVence));
        f.EVence->setDate(QDate(2026, 12, 10).addDays(45));
      }
      QWidget *conFoco = QApplication::focusWidget();
      const qsizetype antes = cajas.numbers().size();
      switch (salida) {
        case Tab:
          // A date box's Tab goes through its day, month and year first.
          for (int i = 0; i < 4 && cajas.numbers().size() == antes; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
          break;
        case OtraCaja: tarsel_test::Clic(f.ENota); break;
        case Registrar: tarsel_test::Clic(f.RegistrarBtn); break;
        case F9: QTest::keyClick(conFoco, Qt::Key_F9); break;
        case Cancelar: tarsel_test::Clic(f.CancelarBtn); break;
      }
      QApplication::processEvents();
      EXPECT_FALSE(f.Aceptado());
      if (salida == Cancelar) {
        EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{});
        EXPECT_FALSE(f.isVisible());
      } else {
        EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{k.mensaje});
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), conFoco);
      }
      EXPECT_EQ(f.Reglas.Descuento, 0);
      EXPECT_EQ(f.Reglas.Flete, 0);
      EXPECT_EQ(f.Reglas.Total, 120);
      f.reject();
    }
  }
}

// Over the largest amount the dialog fills the cash itself: F9 says so (2533), and its own
// "Cancelar" still closes it, with no other word.
TEST(FormaDePagoForm, CancelarClosesEvenOverTheLargestAmount) {
  tarsel_test::ScriptedDialogs cajas;
  TFormaDePagoForm f;
  TDesgloseOperacion d = Desglose(1000000000000.0);
  d.F1.Impuesto = 120000000000.0;
  d.F1.TotalOperacion = 1120000000000.0;
  d.F1.Reservado = 12;
  f.Preparar(0x37FEF & ~0x800u & ~0x400u, TFormaPago{}, d);
  Mostrar(f);
  ASSERT_TRUE(tarsel_test::EnfocarCaja(f.EEfectivo));
  QTest::keyClick(f.EEfectivo, Qt::Key_F9);
  QApplication::processEvents();
  ASSERT_EQ(cajas.numbers(), QList<int>{2533});
  ASSERT_TRUE(f.isVisible());
  tarsel_test::Clic(f.CancelarBtn);
  QApplication::processEvents();
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(f.Aceptado());
  EXPECT_EQ(cajas.numbers(), QList<int>{2533});
}

}  // namespace
