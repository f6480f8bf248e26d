// The payment dialog over an account object: the provider layout and the change of the full one.
#include "accounts/ventanas/forma_pago_form.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "accounts/cuentas.h"
#include "core/base/contexto.h"
#include "core/base/formato_numerico.h"
#include "core/widgets/editores_numericos.h"
#include "support/cifras_prueba.h"
#include "support/fixtures.h"
#include "support/ventana_activa.h"

namespace {

// Runs `accion` on the dialog once it is up, then PedirFormaPagoCuenta's answer.
bool Pedir(TCuentas &cuenta, const std::function<void(TFormaPagoForm *)> &accion) {
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto *f = qobject_cast<TFormaPagoForm *>(QApplication::activeModalWidget());
    if (!f || !f->isVisible()) return;
    vigia.stop();
    // Typed only once the window system has made it the active window.
    if (!tarsel_test::ActivarVentana(f)) {
      ADD_FAILURE() << "the payment dialog was never made active";
      return f->reject();
    }
    accion(f);
  });
  vigia.start();
  return PedirFormaPagoCuenta(cuenta, nullptr);
}

void Teclear(TRxCalcEdit *caja, const QString &texto) { tarsel_test::TeclearSobre(caja, texto); }

class DialogoFormaPago : public ::testing::Test {
 protected:
  TContextoInstalado contexto;
  tarsel_test::ScriptedDialogs cajas;
};

TEST_F(DialogoFormaPago, UnPagoAProveedorNoLlevaTarjeta) {
  TCXP cxp;
  cxp.Total = 100;
  cxp.PorcRetencion = 0.05;
  bool tarjetaOculta = false, vendedorOculto = false;
  double efectivo = -1, retencion = -1;
  const bool aceptado = Pedir(cxp, [&](TFormaPagoForm *f) {
    tarjetaOculta = !f->ETarjeta->isVisibleTo(f) && !f->cbTarjeta->isVisibleTo(f);
    vendedorOculto = !f->cbVendedor->isVisibleTo(f);
    efectivo = f->EEfectivo->ValorAlmacenado();
    retencion = f->ERetencion->ValorAlmacenado();
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty()) f->grab().save(capturas + QStringLiteral("/forma_pago_proveedor.png"));
    f->AceptarBtn->click();
  });
  EXPECT_TRUE(aceptado);
  EXPECT_TRUE(tarjetaOculta);
  EXPECT_TRUE(vendedorOculto);
  EXPECT_EQ(efectivo, 95);
  EXPECT_EQ(retencion, 5);
  EXPECT_EQ(cxp.FormaPago.Efectivo, 95);
  EXPECT_EQ(cxp.FormaPago.Retencion, 5);
  EXPECT_EQ(cxp.FormaPago.Tarjeta, 0);
}

TEST_F(DialogoFormaPago, ElVueltoSeMuestraYCancelarNoTocaLaCuenta) {
  TCXC cxc;
  cxc.Total = 120;
  cxc.FormaPago.Efectivo = 7;
  double vuelto = -1, sinExceso = -1;
  EXPECT_FALSE(Pedir(cxc, [&](TFormaPagoForm *f) {
    Teclear(f->EEfectivo, "150");
    f->ECheque->setFocus();
    QApplication::processEvents();
    vuelto = f->EVuelto->ValorAlmacenado();
    Teclear(f->EEfectivo, "120");
    f->ECheque->setFocus();
    QApplication::processEvents();
    sinExceso = f->EVuelto->ValorAlmacenado();
    QTest::keyClick(f, Qt::Key_Escape);
  }));
  EXPECT_EQ(vuelto, 30);
  EXPECT_EQ(sinExceso, 0);
  EXPECT_EQ(cxc.FormaPago.Efectivo, 7);
  EXPECT_TRUE(cajas.numbers().isEmpty());
}

// Typed as the user types an amount, with the program's decimal separator.
QString Monto(const char *texto) { return QString::fromLatin1(texto).replace(QLatin1Char('.'), SeparadorDecimal()); }

// A customer with 5 % retention pays 1392.00 with a 2 % prompt-payment discount, part in cash
// and the rest by cheque, as the boxes are typed: the discount 1392 x 2 % = 27.84 leaves 1364.16
// to pay; the retention is 5 % of that, 68.208 -> 68.21; the cash typed is 295.95 and entering
// the cheque box proposes what is left, 1364.16 - 295.95 - 68.21 = 1000.00. A provider with 1 %
// retention paying 2784.00 with 1 % discount: 27.84 off, 2756.16 to pay, retention 27.5616 ->
// 27.56, cash 728.60, cheque 2000.00. No change is due in either; the account keeps the split.
TEST_F(DialogoFormaPago, DescuentoRetencionEfectivoYChequeTecleadosQuedanEnLaCuenta) {
  const struct {
    bool proveedor;
    double bruto, retencion;
    const char *porcDescuento, *efectivo;
    double descuento, total, retenido, cheque;
  } casos[] = {{false, 1392, 0.05, "2", "295.95", 27.84, 1364.16, 68.21, 1000},
               {true, 2784, 0.01, "1", "728.60", 27.84, 2756.16, 27.56, 2000}};
  for (const auto &k : casos) {
    SCOPED_TRACE(k.proveedor ? "proveedor" : "cliente");
    std::unique_ptr<TCuentas> cuenta;
    if (k.proveedor) cuenta = std::make_unique<TCXP>();
    else cuenta = std::make_unique<TCXC>();
    cuenta->Total = k.bruto;
    cuenta->PorcRetencion = k.retencion;
    double total = -1, retencion = -1, cheque = -1, vuelto = -1;
    const bool aceptado = Pedir(*cuenta, [&](TFormaPagoForm *f) {
      Teclear(f->EPorcDctoPPago, Monto(k.porcDescuento));
      Teclear(f->EEfectivo, Monto(k.efectivo));
      f->ECheque->setFocus();
      QApplication::processEvents();
      total = f->ETotalOperacion->ValorAlmacenado();
      retencion = f->ERetencion->ValorAlmacenado();
      cheque = f->ECheque->ValorAlmacenado();
      vuelto = f->EVuelto->ValorAlmacenado();
      // Leaving the cheque opens its number, and goes there.
      f->EVuelto->setFocus();
      QApplication::processEvents();
      QTest::keyClicks(f->ENumeroCheque, "556677");
      f->AceptarBtn->click();
      // A refused split keeps the dialog open: leave it, so that the refusal shows below.
      if (f->isVisible()) f->reject();
    });
    EXPECT_TRUE(aceptado);
    EXPECT_DOUBLE_EQ(total, k.total);
    EXPECT_DOUBLE_EQ(retencion, k.retenido);
    EXPECT_NEAR(cheque, k.cheque, 1e-9);
    EXPECT_EQ(vuelto, 0);
    const TFormaPago &p = cuenta->FormaPago;
    EXPECT_DOUBLE_EQ(p.DescuentoProntoPago, k.descuento);
    EXPECT_NEAR(p.Efectivo, QString::fromLatin1(k.efectivo).toDouble(), 1e-9);
    EXPECT_NEAR(p.Cheque, k.cheque, 1e-9);
    EXPECT_DOUBLE_EQ(p.Retencion, k.retenido);
    EXPECT_EQ(p.Tarjeta, 0);
    EXPECT_EQ(p.NumeroCheque, "556677");
    for (const auto &c : cajas.shown()) ADD_FAILURE() << c.text.toStdString();
  }
}

// "-5" typed in the cash with the cheque at the total + 5 adds up to the 100.00 owed by the sum
// alone: the dialog refuses it with 2532, stays open on the cash box, and the account keeps
// nothing of it.
TEST_F(DialogoFormaPago, UnEfectivoNegativoTecleadoSeRechazaEnSuCaja) {
  TCXC cxc;
  cxc.Total = 100;
  bool abierto = false, enEfectivo = false;
  EXPECT_FALSE(Pedir(cxc, [&](TFormaPagoForm *f) {
    // The cash covers the total as the dialog opens: it is emptied first, as a person does, for
    // the cheque box to take what is left when entered.
    Teclear(f->EEfectivo, "0");
    Teclear(f->ECheque, "105");
    // A cheque's number box opens as the amount is left.
    QTest::keyClick(f->ECheque, Qt::Key_Tab);
    tarsel_test::TeclearEn(f->ENumeroCheque, "556677");
    Teclear(f->EEfectivo, "-5");
    f->AceptarBtn->click();
    QApplication::processEvents();
    abierto = f->isVisible();
    enEfectivo = f->EEfectivo->hasFocus();
    if (f->isVisible()) f->reject();
  }));
  EXPECT_TRUE(abierto);
  EXPECT_TRUE(enEfectivo);
  EXPECT_EQ(cajas.numbers(), QList<int>{2532});
  EXPECT_EQ(cxc.FormaPago.Efectivo, 0);
  EXPECT_EQ(cxc.FormaPago.Cheque, 0);
}

// In the cash-register layout F9 leads from the cash box, where the dialog opens, to
// "F9 · &Aceptar"; Enter there accepts.
TEST_F(DialogoFormaPago, EnModoCajaF9LlevaDelEfectivoAAceptar) {
  TFormaPagoForm f;
  f.ModoCaja();
  f.MontoBruto = 50;
  f.MontoTotal = 50;
  f.show();
  ASSERT_TRUE(tarsel_test::ActivarVentana(&f));
  ASSERT_EQ(QApplication::focusWidget(), f.EEfectivo);
  QTest::keyClick(f.EEfectivo, Qt::Key_F9);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), f.AceptarBtn);
  QTest::keyClick(f.AceptarBtn, Qt::Key_Return);
  EXPECT_TRUE(f.Aceptado);
}

// A customer's payment of 1,120,000,000,000.00 (an invoice of a line at the bound with its tax,
// 999,999,999,999.99 x 1.12 rounded up): every money box of the dialog, in the customer's and in
// the provider's layout, shows its largest figure whole.
TEST_F(DialogoFormaPago, CadaCajaDeMontoMuestraSuCifraMayorEntera) {
  for (const bool pagar : {false, true}) {
    SCOPED_TRACE(pagar ? "por pagar" : "por cobrar");
    std::unique_ptr<TCuentas> cuenta(pagar ? static_cast<TCuentas *>(new TCXP) : new TCXC);
    cuenta->Total = 1120000000000.0;
    QString efectivo;
    int ancho = 0, area = 0;
    Pedir(*cuenta, [&](TFormaPagoForm *f) {
      efectivo = f->EEfectivo->ValueDisplayText();
      ancho = f->EEfectivo->fontMetrics().horizontalAdvance(efectivo);
      area = f->EEfectivo->AreaValor().width();
      tarsel_test::ComprobarCifrasCompletas(f);
      const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
      if (!capturas.isEmpty()) f->grab().save(capturas + (pagar ? "/forma_pago_cifras_pagar.png" : "/forma_pago_cifras.png"));
      f->CancelarBtn->click();
    });
    EXPECT_EQ(efectivo, "1,120,000,000,000.00");
    EXPECT_LE(ancho, area);
  }
}

// A payment part or a discount that is no amount is refused as its box is left, by Tab or by a
// click on another box: its own message once, the focus stays in the box, and the figures stay
// those of the 100.00 owed, all in cash.
TEST_F(DialogoFormaPago, UnaParteMalaSeRechazaAlSalirDeSuCajaConSuMensaje) {
  const struct {
    const char *caja, *texto;
    int mensaje;
  } casos[] = {{"EEfectivo", "-5", 2532},     {"ERetencion", "-5", 2532},
               {"EDctoPPago", "-5", 2532},    {"EEfectivo", "2000000000000", 2533},
               {"EDctoPPago", "2000000000000", 2533}};
  for (const bool conClic : {false, true}) {
    for (const auto &k : casos) {
      SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(k.caja), QLatin1String(k.texto), conClic ? "clic" : "Tab").toStdString());
      TCXC cxc;
      cxc.Total = 100;
      const qsizetype antes = cajas.numbers().size();
      bool enLaCaja = false;
      double efectivo = -1, total = -1;
      Pedir(cxc, [&](TFormaPagoForm *f) {
        auto *caja = f->findChild<TRxCalcEdit *>(QLatin1String(k.caja));
        Teclear(caja, QLatin1String(k.texto));
        if (conClic) QTest::mouseClick(caja == f->ERetencion ? f->EEfectivo : f->ERetencion, Qt::LeftButton);
        else QTest::keyClick(caja, Qt::Key_Tab);
        QApplication::processEvents();
        QApplication::processEvents();
        enLaCaja = QApplication::focusWidget() == caja;
        efectivo = f->EEfectivo->ValorAlmacenado();
        total = f->ETotalOperacion->ValorAlmacenado();
        f->reject();
      });
      EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{k.mensaje});
      EXPECT_TRUE(enLaCaja);
      EXPECT_EQ(efectivo, 100);
      EXPECT_EQ(total, 100);
    }
  }
}

using tarsel_test::Clic;

// A box that refuses what it holds (a retention of 150.00 on the 100.00 owed among them) is not
// left by any way out of it but cancelling: Tab, a click
// on another box or on a drop-down, "Aceptar" clicked or reached with F9, and "Aceptar" clicked
// after Tab was refused each say why once (one message per way out tried), keep the focus in the
// box and accept nothing (F9 takes the focus to "Aceptar"); "Cancelar" closes the dialog without a word. The account keeps what it
// had: 100.00 in cash, no discount.
TEST_F(DialogoFormaPago, UnaCajaRechazadaSoloSeDejaCancelando) {
  const struct {
    const char *caja, *texto;
    int mensaje;
  } cajasMalas[] = {{"EEfectivo", "-5", 2532},  {"ECheque", "-5", 2532},          {"ERetencion", "-5", 2532},
                    {"EDctoPPago", "-5", 2532}, {"EDctoPPago", "2000000000000", 2533}, {"ERetencion", "150", 2561}};
  enum Salida { Tab, OtraCaja, Lista, Aceptar, F9, TabYAceptar, Cancelar };
  const char *nombres[] = {"Tab", "otra caja", "lista", "Aceptar", "F9", "Tab y Aceptar", "Cancelar"};
  for (const auto &k : cajasMalas) {
    for (const Salida salida : {Tab, OtraCaja, Lista, Aceptar, F9, TabYAceptar, Cancelar}) {
      SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(k.caja), QLatin1String(k.texto),
                                                  QLatin1String(nombres[salida])).toStdString());
      TCXC cxc;
      cxc.Total = 100;
      cxc.FormaPago.Efectivo = 100;
      const qsizetype antes = cajas.numbers().size();
      bool enLaCaja = false, abierto = false;
      const bool aceptado = Pedir(cxc, [&](TFormaPagoForm *f) {
        auto *caja = f->findChild<TRxCalcEdit *>(QLatin1String(k.caja));
        // The cheque is entered only while something is left to pay.
        if (caja == f->ECheque) {
          Teclear(f->EEfectivo, "50");
          QTest::keyClick(f->EEfectivo, Qt::Key_Tab);
        }
        Teclear(caja, QLatin1String(k.texto));
        switch (salida) {
          case Tab: QTest::keyClick(caja, Qt::Key_Tab); break;
          case OtraCaja: Clic(caja == f->ERetencion ? f->EEfectivo : f->ERetencion); break;
          case Lista: Clic(f->cbVendedor); break;
          case Aceptar: Clic(f->AceptarBtn); break;
          case F9: QTest::keyClick(caja, Qt::Key_F9); break;
          case TabYAceptar:
            QTest::keyClick(caja, Qt::Key_Tab);
            QApplication::processEvents();
            Clic(f->AceptarBtn);
            break;
          case Cancelar: Clic(f->CancelarBtn); break;
        }
        QApplication::processEvents();
        // A list a refused click opened would still be up.
        if (f->cbVendedor->view()->isVisible()) f->cbVendedor->hidePopup();
        enLaCaja = QApplication::focusWidget() == caja;
        abierto = f->isVisible();
        if (abierto) f->reject();
      });
      EXPECT_FALSE(aceptado);
      if (salida == Cancelar) {
        EXPECT_EQ(cajas.numbers().mid(antes), QList<int>{});
        EXPECT_FALSE(abierto);
      } else {
        const QList<int> esperados =
            salida == TabYAceptar ? QList<int>{k.mensaje, k.mensaje} : QList<int>{k.mensaje};
        EXPECT_EQ(cajas.numbers().mid(antes), esperados);
        EXPECT_TRUE(enLaCaja);
        EXPECT_TRUE(abierto);
      }
      EXPECT_EQ(cxc.FormaPago.Efectivo, 100);
      EXPECT_EQ(cxc.FormaPago.DescuentoProntoPago, 0);
    }
  }
}

// "1e400" typed in a payment box is no figure: leaving the box says so once and keeps the focus,
// never taking 1,400.00 for it. The change of 1,500.00 for 100.00 reads with the thousands
// separator, as every money box does.
TEST_F(DialogoFormaPago, UnaCifraConExponenteSeRechazaYElVueltoLlevaSeparador) {
  TCXC cxc;
  cxc.Total = 100;
  const qsizetype antes = cajas.numbers().size();
  bool enLaCaja = false;
  double efectivo = -1;
  QString tecleado, vuelto;
  EXPECT_FALSE(Pedir(cxc, [&](TFormaPagoForm *f) {
    Teclear(f->EEfectivo, "1e400");
    tecleado = f->EEfectivo->text();
    QTest::keyClick(f->EEfectivo, Qt::Key_Tab);
    QApplication::processEvents();
    enLaCaja = QApplication::focusWidget() == f->EEfectivo;
    efectivo = f->EEfectivo->ValorAlmacenado();
    Teclear(f->EEfectivo, "1500");
    QTest::keyClick(f->EEfectivo, Qt::Key_Tab);
    QApplication::processEvents();
    vuelto = f->EVuelto->ValueDisplayText();
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty()) f->grab().save(QDir(capturas).filePath("forma_pago_cuenta_vuelto.png"));
    f->reject();
  }));
  EXPECT_EQ(tecleado, "1e400");
  EXPECT_EQ(cajas.numbers().mid(antes).size(), 1);
  EXPECT_TRUE(enLaCaja);
  EXPECT_EQ(efectivo, 100);
  EXPECT_EQ(vuelto, QStringLiteral("Bs 1") + SeparadorMiles() + QStringLiteral("400") + SeparadorDecimal() +
                        QStringLiteral("00"));
}

}  // namespace
