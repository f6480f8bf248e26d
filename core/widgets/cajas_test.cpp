#include "core/widgets/cajas.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <functional>

#include "platform/data/data.h"
#include "platform/screen/application.h"
#include "support/fixtures.h"

TEST(Cajas, MostrarMensajeFmtMuestraElNumeroYElTextoFormateado) {
  tarsel_test::ScriptedDialogs dialogos;
  MostrarMensajeFmt(1102, {"TBCLIENT"});
  MostrarMensajeFmt(1057, {"ignorado"});
  ASSERT_EQ(dialogos.shown().size(), 2);
  const auto &r = dialogos.shown().at(0);
  EXPECT_EQ(r.number, 1102);
  EXPECT_EQ(r.helpTopic, 1102);
  EXPECT_EQ(r.text, "Error al tratar de abrir el archivo TBCLIENT.");
  EXPECT_EQ(r.icon, plat::Icon::Error);
  EXPECT_EQ(r.buttons, QList<plat::Button>({plat::Button::Ok, plat::Button::Help}));
  EXPECT_EQ(dialogos.shown().at(1).text, "Reporte Incompleto. Falta algún componente");
}

// A window shows what a service raised: the number and its help when there is one, else the text.
TEST(Cajas, MostrarExcepcionMuestraNumeroYTexto) {
  tarsel_test::ScriptedDialogs dialogos;
  MostrarExcepcion(ETarsel(TextoMensajeFmt(1102, {"control.ini"}), 1102));
  MostrarExcepcion(ETarsel(QStringLiteral("Error al convertir unidades detalladas")));
  ASSERT_EQ(dialogos.shown().size(), 2);
  EXPECT_EQ(dialogos.shown()[0].number, 1102);
  EXPECT_EQ(dialogos.shown()[0].helpTopic, 1102);
  EXPECT_EQ(dialogos.shown()[0].text, TextoMensajeFmt(1102, {"control.ini"}));
  EXPECT_TRUE(dialogos.shown()[0].buttons.contains(plat::Button::Help));
  EXPECT_EQ(dialogos.shown()[1].number, 0);
  EXPECT_EQ(dialogos.shown()[1].text, QStringLiteral("Error al convertir unidades detalladas"));
  EXPECT_EQ(dialogos.shown()[1].icon, plat::Icon::Error);
}


// The database server that cannot be reached is said in the user's words (527), never in those
// of its client library, whichever way the window caught it.
TEST(Cajas, MostrarFallaDiceElServidorPerdidoCon527) {
  tarsel_test::ScriptedDialogs dialogos;
  MostrarFalla(plat::DataError(plat::err::ServerUnreachable,
                               QStringLiteral("server closed the connection unexpectedly"), QStringLiteral("TRCMPS")));
  ASSERT_EQ(dialogos.shown().size(), 1);
  EXPECT_EQ(dialogos.shown()[0].number, 527);
  EXPECT_EQ(dialogos.shown()[0].text, QStringLiteral("No es posible comunicarse con el servidor de datos."));
}

namespace {
// A box whose key raises what `falla` raises, as a window's action does when the engine fails.
class CajaQueFalla : public QWidget {
 public:
  std::function<void()> falla;
  int teclas = 0;

 protected:
  void keyPressEvent(QKeyEvent *) override {
    ++teclas;
    falla();
  }
};
}  // namespace

// The one guard of the windows: an engine error, or the lost server an object told as 527, that
// escapes a key's handling is told and the program goes on, the window still there and taking
// the next key.
TEST(Cajas, LaGuardaDeLasVentanasDiceElErrorDelMotorYSigue) {
  ASSERT_NE(plat::Application::Running(), nullptr);
  ProtegerVentanas();
  struct Quitar {
    ~Quitar() { plat::Application::Running()->setGuard({}); }
  } quitar;
  tarsel_test::ScriptedDialogs dialogos;
  CajaQueFalla caja;
  caja.falla = [] { throw plat::DataError(plat::err::ServerUnreachable, QStringLiteral("could not connect")); };
  QTest::keyClick(&caja, Qt::Key_A);
  caja.falla = [] { throw ETarsel(TextoMensaje(527), 527); };
  QTest::keyClick(&caja, Qt::Key_A);
  caja.falla = [] { throw plat::DataError(plat::err::Other, QStringLiteral("Parámetros: 2 esperados, 1 dados")); };
  QTest::keyClick(&caja, Qt::Key_A);
  caja.falla = [] {};
  QTest::keyClick(&caja, Qt::Key_A);
  EXPECT_EQ(caja.teclas, 4);
  ASSERT_EQ(dialogos.shown().size(), 3);
  EXPECT_EQ(dialogos.shown()[0].number, 527);
  EXPECT_EQ(dialogos.shown()[1].number, 527);
  EXPECT_EQ(dialogos.shown()[2].text, QStringLiteral("Parámetros: 2 esperados, 1 dados"));
}
