/*
 * Runs the login through its real window, with the keystrokes queued beforehand because
 * IniciarSesion blocks until the dialog closes. The fixture supplies a users table with ANA and
 * LUIS, and ScriptedDialogs records the messages shown, so the tests compare message numbers as
 * well as results. Later tests leave the window out: they check ValidarUsuario directly, or carry
 * the logged-in user's rights into the main window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/login.h"
#include "core/base/terminacion.h"
#include "core/base/usuario.h"
#include "support/fixtures.h"
#include "support/usuarios_datos.h"

namespace {

using tarsel_test::DatosUsuarios;
using tarsel_test::FilaUsuario;

// Types into the modal login window as a user would, one attempt per pair; an empty list of
// attempts presses "Salir". The typing belongs to `test`: a keystroke still waiting when the
// test ends is dropped with it, never typed into the next test of the program.
void TeclearEn(QObject *test, QList<QPair<QString, QString>> intentos) {
  // A zero timer fires once the dialog's own event loop runs, so this must be called before
  // IniciarSesion. The click returns after the attempt has been handled; if the window is still
  // visible the attempt was refused, and the shortened list is queued again. When the list runs
  // out with the window open, the next round presses "Salir", so a refused login cannot hang the
  // test.
  QTimer::singleShot(0, test, [test, intentos]() mutable {
    auto *login = qobject_cast<TLoginForm *>(QApplication::activeModalWidget());
    ASSERT_TRUE(login);
    if (intentos.isEmpty()) {
      login->SalirBtn->click();
      return;
    }
    const auto par = intentos.takeFirst();
    login->EUserName->setText(par.first);
    // setText does not emit textEdited, so the change to capitals is skipped and the password
    // reaches the check exactly as the test wrote it.
    login->EPassword->setText(par.second);
    login->EntrarBtn->click();
    if (login->isVisible()) TeclearEn(test, intentos);
  });
}

// Shared ground for the tests that need users in the table. The request to end the run outlives a
// TUsuario, so it is cleared both before and after a test; otherwise one test's fifth wrong
// password would make the next login fail.
class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OlvidarTerminacion();
    // ANA's "017100" comes back in the tests as denied options 17 and 100; LUIS leaves that value
    // empty.
    datos_.Agregar({QStringLiteral("ANA"), QStringLiteral("CLAVE1"), QStringLiteral("Ana Pérez"),
                    QStringLiteral("017100"), QStringLiteral("FC,34,01,02,3"), 15});
    datos_.Agregar({QStringLiteral("LUIS"), QStringLiteral("OTRA"), QStringLiteral("Luis Díaz"),
                    QString(), QString(), 2});
  }
  void TearDown() override { OlvidarTerminacion(); }
  void Teclear(const QList<QPair<QString, QString>> &intentos) { TeclearEn(&teclado_, intentos); }
  DatosUsuarios datos_;
  tarsel_test::ScriptedDialogs dialogos_;
  // Declared last and so destroyed first: typing still queued is dropped before the dialogs and
  // the data go away.
  QObject teclado_;
};

// Nothing is typed here because no window may open: with an empty table IniciarSesion returns
// before exec().
TEST(Login, TablaVaciaEntraSinUsuario) {
  DatosUsuarios datos;
  tarsel_test::ScriptedDialogs dialogos;
  TUsuario u;
  EXPECT_TRUE(IniciarSesion(u));
  EXPECT_TRUE(u.Conectado());
  EXPECT_EQ(u.CodigoUsuario(), QStringLiteral("Sin Usuario"));
  EXPECT_TRUE(u.EsGerente() && u.PuedeAgregar() && u.PuedeModificar() && u.PuedeEliminar());
  EXPECT_TRUE(u.OpcionesDenegadas().none());
  EXPECT_TRUE(u.PermitePrecio(4) && u.PermiteExistenciaCero());
  EXPECT_TRUE(u.TextoEstado().isEmpty());
  EXPECT_TRUE(dialogos.shown().isEmpty());
  EXPECT_EQ(u.TablaUsuarios(), nullptr);  // the login window took its table back
}

// The result is true although nobody is connected, so callers must ask Conectado() as well before
// relying on a user.
TEST(Login, TablaIlegibleSigueSinNadieConectado) {
  DatosUsuarios datos(/*crearTabla=*/false);
  tarsel_test::ScriptedDialogs dialogos;
  TUsuario u;
  EXPECT_TRUE(IniciarSesion(u));
  EXPECT_FALSE(u.Conectado());
  EXPECT_EQ(dialogos.shown().size(), 1);  // the open's own message
}

TEST_F(LoginTest, EntraConNombreYClave) {
  TUsuario u;
  // Spaces and small letters still find the user "ANA", while CodigoUsuario keeps the text as it
  // was typed.
  Teclear({{QStringLiteral(" ana "), QStringLiteral("CLAVE1")}});
  EXPECT_TRUE(IniciarSesion(u));
  EXPECT_TRUE(u.Conectado());
  EXPECT_EQ(u.CodigoUsuario(), QStringLiteral(" ana "));  // as typed
  EXPECT_EQ(u.TextoEstado(), QStringLiteral("Usuario : [ Ana Pérez ]"));
  EXPECT_TRUE(u.OpcionesDenegadas().test(17) && u.OpcionesDenegadas().test(100));
  EXPECT_EQ(u.DepositoPorDefecto(), 3);
  EXPECT_TRUE(u.EsGerente());
  EXPECT_TRUE(dialogos_.shown().isEmpty());
}

// Five attempts give four messages: the first four wrong passwords show 1082, and the fifth asks
// for the end of the run without a message, which makes the window reject itself.
TEST_F(LoginTest, CuatroClavesMalasYLaQuintaTermina) {
  TUsuario u;
  const auto malo = qMakePair(QStringLiteral("ANA"), QStringLiteral("MALA"));
  Teclear({malo, malo, malo, malo, malo});
  EXPECT_FALSE(IniciarSesion(u));
  EXPECT_FALSE(u.Conectado());
  EXPECT_EQ(dialogos_.numbers(), (QList<int>{1082, 1082, 1082, 1082}));
  EXPECT_TRUE(TerminacionSolicitada());
}

// The failure count goes 0, 1, 2, 2, 3 over the first five attempts: 1081 for an unknown name
// leaves it alone and 1082 for a wrong password adds one. The sixth attempt then logs in with the
// count at 3.
TEST_F(LoginTest, NombreDesconocidoNoCuenta) {
  TUsuario u;
  const auto malo = qMakePair(QStringLiteral("ANA"), QStringLiteral("MALA"));
  const auto nadie = qMakePair(QStringLiteral("NADIE"), QStringLiteral("X"));
  // three wrong passwords and two unknown names leave room for a fourth attempt
  Teclear({nadie, malo, malo, nadie, malo, {QStringLiteral("ANA"), QStringLiteral("CLAVE1")}});
  EXPECT_TRUE(IniciarSesion(u));
  EXPECT_TRUE(u.Conectado());
  EXPECT_EQ(u.Fallas(), 3);
  EXPECT_EQ(dialogos_.numbers(), (QList<int>{1081, 1082, 1082, 1081, 1082}));
  EXPECT_FALSE(TerminacionSolicitada());
}

// The first attempt pairs an unknown name with ANA's password. The second must be judged by its
// own name and password alone, so it enters as LUIS with no failure counted.
TEST_F(LoginTest, UnaClaveAnteriorNoSeCompruebaConOtroNombre) {
  TUsuario u;
  Teclear({{QStringLiteral("NADIE"), QStringLiteral("CLAVE1")},
           {QStringLiteral("LUIS"), QStringLiteral("OTRA")}});
  EXPECT_TRUE(IniciarSesion(u));
  EXPECT_EQ(u.Nombre(), QStringLiteral("Luis Díaz"));
  EXPECT_EQ(dialogos_.numbers(), QList<int>{1081});
  EXPECT_EQ(u.Fallas(), 0);
}

TEST_F(LoginTest, CampoVacioYSalir) {
  TUsuario u;
  // The attempt refused, the window still open and no attempt left: "Salir".
  Teclear({{QStringLiteral("ANA"), QString()}});
  EXPECT_FALSE(IniciarSesion(u));
  EXPECT_FALSE(u.Conectado());
  // 257 appears because the table has rows; the empty password never reaches the user object.
  EXPECT_EQ(dialogos_.numbers(), QList<int>{257});
}

TEST_F(LoginTest, ClaveSeEscribeEnMayusculas) {
  TLoginForm login;
  // keyClicks sends real key events, which do emit textEdited, so the change to capitals takes
  // place here.
  QTest::keyClicks(login.EPassword, QStringLiteral("clave1"));
  EXPECT_EQ(login.EPassword->text(), QStringLiteral("CLAVE1"));
  EXPECT_EQ(login.EPassword->echoMode(), QLineEdit::Password);
  // Fourteen "Ñ" and one emoji are 15 characters but 16 UTF-16 units, as the emoji takes two. They
  // must fit whole and the following "A" must be refused, which shows that the limit counts
  // characters and not units.
  const QString quince = QString::fromUtf8("\xC3\x91").repeated(14) + QString::fromUtf8("\xF0\x9F\x98\x80");
  login.EUserName->insert(quince);
  login.EUserName->insert(QStringLiteral("A"));
  EXPECT_EQ(login.EUserName->text(), quince);
}

TEST_F(LoginTest, ClaveSeMuestraConAsteriscos) {
  TLoginForm login;
  login.EPassword->setText(QStringLiteral("ABC"));
  EXPECT_EQ(login.EPassword->displayText(), QStringLiteral("***"));
}

// ValidarUsuario checks a name and password with no window and no message, whatever the outcome.
// The name ignores case and the password does not: "ana" with "CLAVE1" passes, "ANA" with "clave1"
// fails. A new TUsuario per case keeps one success from showing up in the next.
TEST_F(LoginTest, ValidarUsuarioDeSupervisor) {
  struct Caso {
    const char *nombre, *clave;
    bool valido, gerente;
  } casos[] = {
      {"ana", "CLAVE1", true, true},
      {"LUIS", "OTRA", true, false},
      {"ANA", "clave1", false, false},
      {"ANA", "", false, false},
      {"", "CLAVE1", false, false},
      {"PEDRO", "X", false, false},
  };
  for (const auto &c : casos) {
    TUsuario supervisor;
    EXPECT_EQ(supervisor.ValidarUsuario(QString::fromLatin1(c.nombre), QString::fromLatin1(c.clave)),
              c.valido) << c.nombre << "/" << c.clave;
    EXPECT_EQ(supervisor.Conectado(), c.valido);
    EXPECT_EQ(supervisor.EsGerente(), c.gerente) << c.nombre;
  }
  EXPECT_TRUE(dialogos_.shown().isEmpty());
}

// Writes the readable password straight into PASS. "OTRA" is accepted for LUIS while the fixture's
// stored value is in place, so its refusal here shows that the column is not compared as plain
// text.
TEST_F(LoginTest, ClaveEnClaroNoDaAcceso) {
  plat::Table t(Contexto().RutaDatos, QStringLiteral("TBSISSEG"));
  t.open();
  ASSERT_TRUE(t.findKey({QStringLiteral("LUIS")}));
  t.edit();
  t.field(QStringLiteral("PASS")).setString(QStringLiteral("OTRA"));
  t.post();
  TUsuario supervisor;
  EXPECT_FALSE(supervisor.ValidarUsuario(QStringLiteral("LUIS"), QStringLiteral("OTRA")));
}

}  // namespace

#include <QAction>
#include <QToolButton>

#include "app/ventana_principal.h"
#include "core/base/menu_comandos.h"

namespace {

// The whole path: a user whose rights deny 17 and 100 logs in, and the main window built for
// that user refuses those commands from the menu, the tool bar and the side bar.
TEST_F(LoginTest, LosDerechosDelUsuarioLlegaAlMenu) {
  // Counts the modules created, and has to stay at 0. Commands are plugged in so that a disabled
  // item points to the user's rights and not to a command that is not defined.
  int corridas = 0;
  for (const char *n : {"mnFacturaVenta", "mnPuntoVenta"}) {
    TComandoMenu c;
    c.crear = [&](QWidget *p) { ++corridas; return new QObject(p); };
    c.ejecutar = [](QObject *) { return true; };
    AsignarComandoMenu(QString::fromLatin1(n), c);
  }
  TUsuario u;
  Contexto().Usuario = &u;
  Teclear({{QStringLiteral("ANA"), QStringLiteral("CLAVE1")}});
  ASSERT_TRUE(IniciarSesion(u));
  {
    TMenuF menu;
    EXPECT_FALSE(menu.Accion(QStringLiteral("mnFacturaVenta"))->isEnabled());
    EXPECT_FALSE(menu.Accion(QStringLiteral("mnSalir"))->isEnabled());
    EXPECT_FALSE(menu.BotonHerramientas(QStringLiteral("mnFacturaVenta"))->isEnabled());
    EXPECT_FALSE(menu.BotonLateral(QStringLiteral("mnFacturaVenta"))->isEnabled());
    // Calls the command directly, past the disabled buttons, because EjecutarItem has to refuse it
    // by its own checks.
    menu.EjecutarItem(QStringLiteral("mnFacturaVenta"));
    menu.MenuBarItemClick(13);
    EXPECT_EQ(corridas, 0);
    EXPECT_TRUE(menu.windowTitle().endsWith(QStringLiteral("Usuario : [ Ana Pérez ]")));
  }
  Contexto().Usuario = nullptr;
  // The plugged commands hold a reference to the local counter, so they must be forgotten before
  // this function returns.
  OlvidarComandosMenu();
}

}  // namespace
