// The payment dialog over an account object: the provider layout and the change of the full one.
#include "accounts/ventanas/forma_pago_form.h"

#include <QApplication>
#include <QComboBox>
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
  QApplication::setActiveWindow(&f);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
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

}  // namespace
