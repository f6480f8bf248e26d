// The payment dialog over an account object: the provider layout and the change of the full one.
#include "accounts/ventanas/forma_pago_form.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "accounts/cuentas.h"
#include "core/base/contexto.h"
#include "core/widgets/editores_numericos.h"
#include "support/fixtures.h"

namespace {

// Runs `accion` on the dialog once it is up, then PedirFormaPagoCuenta's answer.
bool Pedir(TCuentas &cuenta, const std::function<void(TFormaPagoForm *)> &accion) {
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto *f = qobject_cast<TFormaPagoForm *>(QApplication::activeModalWidget());
    if (!f || !f->isVisible()) return;
    vigia.stop();
    accion(f);
  });
  vigia.start();
  return PedirFormaPagoCuenta(cuenta, nullptr);
}

void Teclear(TRxCalcEdit *caja, const QString &texto) {
  caja->setFocus();
  QApplication::processEvents();
  QTest::keyClick(caja, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(caja, texto);
}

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

}  // namespace
