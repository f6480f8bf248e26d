// The cash-register window and the payment dialog in its cash-register layout, driven offscreen
// on a data folder as a new installation has it (`tarsel CREARDB NR`); the rows read with SQL.
#include "sales/ventanas/control_caja_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/menu_comandos.h"
#include "core/widgets/editores_numericos.h"
#include "platform/clock.h"
#include "sales/control_caja.h"
#include "accounts/ventanas/forma_pago_form.h"
#include "sales/ventanas/modulo_ventas.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventana_activa.h"

namespace {

using tarsel_test::DatosMaestros;

// Drives the window with keys and clicks on a data set of its own, with the clock fixed at 14
// December 2026 and the counter OPC at 41, so that numbers and rows can be checked exactly.
// Registering blocks while the payment dialog is open, so a timer set up by AlPedirPago works that
// dialog.
class VentanaCaja : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    contexto->RutaDatos = datos.Carpeta();
    contexto->PausaReintentoMs = 1;
    contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    plat::SetNowForTests(QDateTime(QDate(2026, 12, 14), QTime(9, 15)));
    // Set before AbrirTablas, so the movement object starts from 41 and the first movement written
    // gets the number 0000000041.
    datos.Sql("UPDATE TBCONTAD SET OPC = 41");
    auto *caja = new TControlCaja;
    ASSERT_TRUE(caja->AbrirTablas());
    caja->Usuario = caja->UsuarioValido("ANA");
    // The window has no parent, so TearDown deletes it; caja became its child and goes with it.
    ventana = new TControlCajaForm(caja);
    ASSERT_TRUE(tarsel_test::ActivarVentana(ventana));
  }
  void TearDown() override {
    // ventana starts as null, so this also holds when SetUp stopped before creating the window.
    delete ventana;
    // Left in place, the fixed time would carry over to later tests in the same program.
    plat::SetNowForTests(QDateTime());
  }
  // Reads the first column of the first row straight from the data folder, not through the
  // window's tables. A failed query or a missing row gives -1, so it cannot pass for a count of 0.
  double Num(const QString &sql) const {
    QSqlQuery q(tarsel_test::Lectura(datos.Carpeta()));
    return q.exec(sql) && q.next() ? q.value(0).toDouble() : -1;
  }
  QString Texto(const QString &sql) const {
    QSqlQuery q(tarsel_test::Lectura(datos.Carpeta()));
    return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
  }
  int Opc() const { return static_cast<int>(Num("SELECT OPC FROM TBCONTAD")); }
  int Filas() const { return static_cast<int>(Num("SELECT COUNT(*) FROM TRCAJDIA")); }
  // The key goes to the focused widget, as a person's would, or to the window when nothing has the
  // focus. A box that ignores F2 or F3 lets it climb to the window's keyPressEvent.
  void Tecla(Qt::Key k) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ventana, k);
    QApplication::processEvents();
  }
  // Chooses the movement with its key and types the amount.
  void Movimiento(Qt::Key tecla, const QString &monto) {
    Tecla(tecla);
    ventana->EMonto->setFocus();
    QApplication::processEvents();
    // Ctrl+A selects what the box holds, so the typed amount replaces it instead of being added to
    // it.
    QTest::keyClick(ventana->EMonto, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(ventana->EMonto, monto);
    // Registrar presses its button with click(), which moves no focus, so the amount box is left
    // here as a user would leave it.
    ventana->EDescripcion->setFocus();
    QApplication::processEvents();
  }
  // What to do with the payment dialog that the registration opens.
  void AlPedirPago(std::function<void(TFormaPagoForm *)> accion) {
    accion_ = std::move(accion);
    // A test may call this more than once; without the disconnect the handlers would pile up on
    // the same timer.
    vigia_.disconnect();
    vigia_.setInterval(5);
    QObject::connect(&vigia_, &QTimer::timeout, [this] {
      auto *f = qobject_cast<TFormaPagoForm *>(QApplication::activeModalWidget());
      if (!f || !f->isVisible()) return;
      vigia_.stop();
      ++dialogos;
      // Typed only once the window system has made it the active window.
      if (!tarsel_test::ActivarVentana(f)) {
        ADD_FAILURE() << "the payment dialog was never made active";
        // Rejecting lets the dialog's exec() return; left open, it would block the test for good.
        return f->reject();
      }
      accion_(f);
    });
    vigia_.start();
  }
  static void Teclear(TRxCalcEdit *caja, const QString &texto) { tarsel_test::TeclearSobre(caja, texto); }
  void Registrar() {
    ventana->RegistrarBtn->click();
    QApplication::processEvents();
  }

  // Members are destroyed in reverse order, so the data folder outlives the context whose
  // RutaDatos points to it.
  DatosMaestros datos;
  TContextoInstalado contexto;
  tarsel_test::ScriptedDialogs cajas;
  TControlCajaForm *ventana = nullptr;
  QTimer vigia_;
  std::function<void(TFormaPagoForm *)> accion_;
  int dialogos = 0;
};

// Cancels one withdrawal, then accepts another as the dialog proposes it. The cancelled one leaves
// no row and OPC at 41, so the second still gets 0000000041 and moves OPC to 42.
TEST_F(VentanaCaja, UnRetiroEnEfectivoSeNumeraConOPCYCancelarNoEscribe) {
  EXPECT_EQ(ventana->windowTitle(), "Control de Caja");
  EXPECT_FALSE(ventana->RegistrarBtn->isEnabled());
  Movimiento(Qt::Key_F2, "50");
  EXPECT_TRUE(ventana->RetiroDineroBtn->isChecked());
  EXPECT_EQ(ventana->EDescripcion->currentText(), "Retiro de Dinero");

  AlPedirPago([](TFormaPagoForm *f) { f->CancelarBtn->click(); });
  Registrar();
  EXPECT_EQ(dialogos, 1);
  EXPECT_EQ(Filas(), 0);
  EXPECT_EQ(Opc(), 41);
  // Cancelling the split closed the entry, which is why the movement is chosen again below.
  EXPECT_FALSE(ventana->RegistrarBtn->isEnabled());

  Movimiento(Qt::Key_F2, "50");
  // The dialog is a local of the payment callback and is gone once Registrar returns, so its state
  // is noted while it is open and checked afterwards.
  bool retencionOculta = false, vueltoOculto = false, descuentoApagado = false;
  double efectivo = -1;
  AlPedirPago([&](TFormaPagoForm *f) {
    retencionOculta = !f->ERetencion->isVisibleTo(f);
    vueltoOculto = !f->EVuelto->isVisibleTo(f);
    descuentoApagado = !f->EDctoPPago->isEnabled() && !f->EPorcDctoPPago->isEnabled();
    efectivo = f->EEfectivo->ValorAlmacenado();
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    // A picture is saved only when TARSEL_CAPTURAS names a folder; the checks do not depend on it.
    if (!capturas.isEmpty()) f->grab().save(capturas + QStringLiteral("/forma_pago_caja.png"));
    f->AceptarBtn->click();
  });
  Registrar();
  EXPECT_TRUE(retencionOculta);
  EXPECT_TRUE(vueltoOculto);
  EXPECT_TRUE(descuentoApagado);
  EXPECT_EQ(efectivo, 50);
  EXPECT_TRUE(cajas.numbers().isEmpty());
  EXPECT_EQ(Filas(), 1);
  EXPECT_EQ(Opc(), 42);
  // A withdrawal is stored as an EGR document with movement S, and its control number repeats the
  // document number.
  EXPECT_EQ(Texto("SELECT Documento || '|' || \"Tipo documento\" || '|' || \"Tipo movimiento\" || '|' || "
                  "\"Sub Sistema\" || '|' || Status || '|' || \"Numero control\" FROM TRCAJDIA"),
            "0000000041|EGR|S|CAJ|R|0000000041");
  EXPECT_EQ(Num("SELECT Efectivo FROM TRCAJDIA"), 50);
  EXPECT_EQ(Num("SELECT \"Monto Total\" FROM TRCAJDIA"), 50);
  // The entry is closed again; the texts stay.
  EXPECT_FALSE(ventana->RetiroDineroBtn->isChecked());
  EXPECT_FALSE(ventana->EMonto->isEnabled());
  EXPECT_EQ(ventana->EDescripcion->currentText(), "Retiro de Dinero");
}

// Splits a deposit of 50 between cash and cheque. First 30 + 10 = 40 falls short and is refused
// with one message; then 30 + 20 = 50 is accepted and stored in two columns, as an ING document
// with movement E.
TEST_F(VentanaCaja, UnDepositoEnEfectivoYChequeGuardaElDesglose) {
  Movimiento(Qt::Key_F3, "50");
  EXPECT_TRUE(ventana->IngresoDineroBtn->isChecked());
  EXPECT_EQ(ventana->EDescripcion->currentText(), "Vale por Bs.");
  AlPedirPago([&](TFormaPagoForm *f) {
    Teclear(f->EEfectivo, "30");
    f->ECheque->setFocus();  // takes what is left: 20
    QApplication::processEvents();
    // Not adding up first: refused with the dialog's text, the dialog stays.
    Teclear(f->ECheque, "10");
    // click() moves no focus, so the button is given it first; the cheque box is thereby left
    // before the split is checked.
    f->AceptarBtn->setFocus();
    QApplication::processEvents();
    f->AceptarBtn->click();
    QApplication::processEvents();
    EXPECT_TRUE(f->isVisible());
    Teclear(f->EEfectivo, "30");
    Teclear(f->ECheque, "20");
    f->AceptarBtn->setFocus();
    QApplication::processEvents();
    const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
    if (!capturas.isEmpty()) f->grab().save(capturas + QStringLiteral("/forma_pago_deposito.png"));
    f->AceptarBtn->click();
  });
  Registrar();
  // An ASSERT, because the next line reads the first message and needs it to exist.
  ASSERT_EQ(cajas.shown().size(), 1);
  EXPECT_EQ(cajas.shown()[0].text, "Desglose de pago no cuadra");
  EXPECT_EQ(Filas(), 1);
  EXPECT_EQ(Texto("SELECT \"Tipo documento\" || '|' || \"Tipo movimiento\" FROM TRCAJDIA"), "ING|E");
  EXPECT_EQ(Num("SELECT Efectivo FROM TRCAJDIA"), 30);
  EXPECT_EQ(Num("SELECT Cheque FROM TRCAJDIA"), 20);
  // In the cash-register layout a cheque needs no number, and none is kept.
  EXPECT_EQ(Texto("SELECT COALESCE(\"Cheque Número\", '') FROM TRCAJDIA"), "");
}

// Makes the write fail at its "caja" step. The user sees 1091, no row remains and OPC is still 41,
// so the number can be used again; the entry closes because 1091 belongs to no box.
TEST_F(VentanaCaja, UnaFallaAlEscribirNoDejaNadaYSeAvisa) {
  ventana->Caja()->PasoGrabacion = [](const char *paso) {
    if (QByteArray(paso) == "caja") throw ETarsel(QStringLiteral("disco lleno"));
  };
  Movimiento(Qt::Key_F2, "50");
  AlPedirPago([](TFormaPagoForm *f) { f->AceptarBtn->click(); });
  Registrar();
  EXPECT_EQ(cajas.numbers(), QList<int>{1091});
  EXPECT_EQ(Filas(), 0);
  EXPECT_EQ(Opc(), 41);
  EXPECT_FALSE(ventana->RegistrarBtn->isEnabled());
}

// An amount of 0 counts as missing: 257 is shown without the payment dialog ever opening, the
// keyboard goes to the amount box and the entry stays open. A second F2 then raises the button and
// closes the entry.
TEST_F(VentanaCaja, SinMontoSePide257YF2DosVecesCierraLaEntrada) {
  Movimiento(Qt::Key_F2, "0");
  Registrar();
  EXPECT_EQ(cajas.numbers(), QList<int>{257});
  EXPECT_EQ(dialogos, 0);
  EXPECT_EQ(QApplication::focusWidget(), ventana->EMonto);
  EXPECT_TRUE(ventana->RegistrarBtn->isEnabled());
  Tecla(Qt::Key_F2);
  EXPECT_FALSE(ventana->RetiroDineroBtn->isChecked());
  EXPECT_FALSE(ventana->EDescripcion->isEnabled());
  EXPECT_FALSE(ventana->RegistrarBtn->isEnabled());
  EXPECT_EQ(Filas(), 0);
}

TEST_F(VentanaCaja, ElMenuAbreLaVentanaDeCaja) {
  // The commands are cleared before and after, so this test neither relies on earlier
  // registrations nor leaves its own behind.
  OlvidarComandosMenu();
  RegistrarVentas();
  const TComandoMenu c = ComandoMenu(QStringLiteral("mnOperacionCaja"));
  ASSERT_TRUE(c.Definido());
  const TItemMenu *item = BuscarItemMenu(QStringLiteral("mnOperacionCaja"));
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->verificaMes);
  EXPECT_EQ(item->tag, 19);
  bool abierta = false;
  // abrir blocks while the window is open, so the check is queued beforehand and runs in the
  // window's own event loop; its reject() is what lets abrir return.
  QTimer::singleShot(0, [&] {
    auto *w = qobject_cast<TControlCajaForm *>(QApplication::activeModalWidget());
    abierta = w != nullptr;
    if (w) {
      const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
      if (!capturas.isEmpty()) {
        QTest::keyClick(w, Qt::Key_F2);
        w->grab().save(capturas + QStringLiteral("/control_caja.png"));
      }
      w->reject();
    }
  });
  c.abrir(nullptr);
  EXPECT_TRUE(abierta);
  OlvidarComandosMenu();
}

}  // namespace
