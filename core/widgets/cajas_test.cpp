#include "core/widgets/cajas.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <functional>

#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "platform/data/data.h"
#include "platform/inifile.h"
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

// Whatever the failure, one rule tells it: the lost server as 527 even where the caller tells its
// other failures in a box of its own, a refusal told already (EAbort) not at all.
TEST(Cajas, MostrarFallaDecideUnaVezQueEsElServidorPerdido) {
  struct Caso {
    const char *nombre;
    std::function<void(std::function<void(const QString &)>)> mostrar;
    bool conOtra;
    QList<int> numeros;
    QStringList otras;  // what the caller's own box was given
  } casos[] = {
      {"engine, lost server", [](auto otra) { MostrarFalla(plat::DataError(plat::err::ServerUnreachable, "server closed the connection"), otra); }, true, {527}, {}},
      {"object, lost server", [](auto otra) { MostrarFalla(ETarsel(TextoMensaje(527), 527), otra); }, true, {527}, {}},
      {"refusal told", [](auto otra) { MostrarFalla(EAbort(), otra); }, true, {}, {}},
      {"refusal told, no box of its own", [](auto otra) { MostrarFalla(EAbort(), otra); }, false, {}, {}},
      {"engine, other", [](auto otra) { MostrarFalla(plat::DataError(plat::err::Other, "Parámetros"), otra); }, true, {}, {"Parámetros"}},
      {"object, numbered", [](auto otra) { MostrarFalla(ETarsel(TextoMensaje(1102), 1102), otra); }, false, {1102}, {}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nombre);
    tarsel_test::ScriptedDialogs dialogos;
    QStringList otras;
    c.mostrar(c.conOtra ? std::function<void(const QString &)>([&](const QString &t) { otras << t; })
                        : std::function<void(const QString &)>());
    EXPECT_EQ(dialogos.numbers(), c.numeros);
    EXPECT_EQ(otras, c.otras);
  }
}

// The one guard of the windows: what escapes a key's handling is told and the program goes on,
// the window still there and taking the next key. The lost server (the engine's, or an object's
// 527) is 527; a refusal told already is nothing more; any other engine error is the program's
// fault (an unknown field, a bad filter, a statement the engine refused): written down with its
// statement in the data folder's "control.ini" and shown as a fault (2538), never as if it were
// the person's doing.
TEST(Cajas, LaGuardaDeLasVentanasDiceElServidorPerdidoYAnotaLasFallasDelPrograma) {
  ASSERT_NE(plat::Application::Running(), nullptr);
  QTemporaryDir dir;
  TContextoInstalado contexto;
  contexto->RutaDatos = dir.path();
  ProtegerVentanas();
  struct Quitar {
    ~Quitar() { plat::Application::Running()->setGuard({}); }
  } quitar;
  plat::DataError rechazada(plat::err::Other, QStringLiteral("no such column: Nombres"), QStringLiteral("TBCLIENT"));
  rechazada.setStatement(QStringLiteral("SELECT Nombres FROM TBCLIENT WHERE Id = ?"));
  struct Caso {
    const char *nombre;
    std::function<void()> falla;
    QList<int> numeros;
    QString anotada;  // what control.ini's "Errores" holds afterwards ("" nothing)
  } casos[] = {
      {"engine, lost server", [] { throw plat::DataError(plat::err::ServerUnreachable, QStringLiteral("could not connect")); }, {527}, {}},
      {"object, lost server", [] { throw ETarsel(TextoMensaje(527), 527); }, {527}, {}},
      {"refusal told", [] { throw EAbort(); }, {}, {}},
      {"unknown field", [] { throw plat::DataError(plat::err::NoSuchField, QStringLiteral("Campo Nombres desconocido"), QStringLiteral("TBCLIENT")); },
       {2538}, QStringLiteral("%1 [Campo Nombres desconocido] >TBCLIENT").arg(plat::err::NoSuchField)},
      {"statement refused", [&] { throw rechazada; }, {2538},
       QStringLiteral("%1 [no such column: Nombres] >TBCLIENT <SELECT Nombres FROM TBCLIENT WHERE Id = ?>").arg(plat::err::Other)},
      {"nothing", [] {}, {}, {}},
  };
  CajaQueFalla caja;
  int teclas = 0;
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nombre);
    QFile::remove(dir.filePath("control.ini"));
    tarsel_test::ScriptedDialogs dialogos;
    caja.falla = c.falla;
    QTest::keyClick(&caja, Qt::Key_A);
    EXPECT_EQ(caja.teclas, ++teclas);
    EXPECT_EQ(dialogos.numbers(), c.numeros);
    QStringList anotadas;
    const plat::IniDocument ini = plat::IniFile::Load(dir.filePath("control.ini"));
    for (const QString &clave : ini.keys(QStringLiteral("Errores"))) anotadas << ini.value(QStringLiteral("Errores"), clave);
    EXPECT_EQ(anotadas, c.anotada.isEmpty() ? QStringList{} : QStringList{c.anotada});
    if (!c.anotada.isEmpty() && !dialogos.shown().isEmpty()) {
      EXPECT_TRUE(dialogos.shown()[0].text.contains(c.anotada)) << dialogos.shown()[0].text.toStdString();
    }
  }
}
