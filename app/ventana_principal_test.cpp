/*
 * Checks the main window, TMenuF, and the table of menu items behind it. The fixture swaps module
 * and report commands for recorders, so a test opens the window with a string of denied options,
 * drives it by item name, side-bar number, tool-bar button or key, and then compares the names in
 * ejecutados_ and the dialog numbers in dialogos_. The command registry, Contexto() and the test
 * clock are global state shared with the window: SetUp must fill them before Abrir builds it, and
 * TearDown empties the registry again. A test that needs another command registers it over the
 * recorder under the same name.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QImage>
#include <QColor>
#include <QToolBox>
#include <QToolButton>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>

#include "core/base/configuracion.h"
#include "core/widgets/iconos.h"
#include "core/base/menu_comandos.h"
#include "app/ventana_principal.h"
#include "core/base/usuario.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "support/fixtures.h"

namespace {

// Sets the inherited fields directly, so no user table or login is needed. The menu text lists the
// denied options in groups of three digits: "017100" denies 17 and 100, and an empty text denies
// nothing.
class UsuarioMenu : public TUsuario {
 public:
  explicit UsuarioMenu(const QString &menu, bool conectado = true) {
    codigo_ = QStringLiteral("ANA");
    nombre_ = QStringLiteral("Ana Pérez");
    menu_ = menu;
    // 15 is 8 + 4 + 2 + 1: the four low bits are set and bit 16 is not.
    gerencia_ = 15;
    conectado_ = conectado;
  }
};

// A data folder with its "control.ini", a reports folder and a history folder; the current
// user; and a count of the commands that ran.
class MenuTest : public ::testing::Test {
 protected:
  // Runs before each test. Folders, clock and closing month must be in place before a window is
  // opened, because Abrir builds it from whatever Contexto() holds at that moment.
  void SetUp() override {
    Contexto().RutaDatos = dir_.filePath(QStringLiteral("Datos"));
    Contexto().RutaReportes = dir_.filePath(QStringLiteral("Reportes"));
    Contexto().RutaHistoricos = dir_.filePath(QStringLiteral("Historico"));
    QDir().mkpath(Contexto().RutaDatos);
    QDir().mkpath(Contexto().RutaReportes);
    QDir().mkpath(Contexto().RutaHistoricos);
    // Working month March 2024, and today inside it.
    plat::SetNowForTests(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    // The month is written as two digits and the year as four. The test of earlier months relies
    // on it: the caption "(Marzo)" comes from this 03.
    plat::IniFile::Write(Contexto().ArchivoControl(), QStringLiteral("Cierre"), QStringLiteral("MT"),
                         QStringLiteral("032024"));
    // The registry outlives a single test, so it is emptied before the recorders go in.
    OlvidarComandosMenu();
    for (const TItemMenu &i : ItemsMenu()) {
      if (i.tipo != TTipoItemMenu::Comando) continue;
      // A module command has two steps: crear returns the object and ejecutar tells whether it
      // started. A report has the single step abrir. Items of another pattern get no recorder and
      // keep the window's own behaviour, which is why mnRespaldoDatos never shows up in
      // ejecutados_.
      if (i.patron == TPatronComando::Modulo) {
        TComandoMenu c;
        // The lambda takes its own copy of the name, so it does not depend on the loop's reference
        // when it runs later.
        const QString n = i.nombre;
        c.crear = [this, n](QWidget *principal) {
          ejecutados_ << n;
          // The new object is a child of the main window, so it goes away with the window at the
          // latest.
          return new QObject(principal);
        };
        // True means the module started. ModuloQueNoArrancaSeLibera registers the opposite case.
        c.ejecutar = [](QObject *) { return true; };
        AsignarComandoMenu(n, c);
      } else if (i.patron == TPatronComando::Informe) {
        TComandoMenu c;
        const QString n = i.nombre;
        c.abrir = [this, n](QWidget *) { ejecutados_ << n; };
        AsignarComandoMenu(n, c);
      }
    }
  }
  void TearDown() override {
    // Replaces the fixed time with a null QDateTime, so that 7 March 2024 does not carry over into
    // the next test.
    plat::SetNowForTests(QDateTime());
    // The recorders captured this fixture by pointer. Left in the registry, they would write into
    // an ejecutados_ that no longer exists.
    OlvidarComandosMenu();
  }
  // Opens a window for a user with the given denials. The user has to be in Contexto() before
  // TMenuF is built. The fixture owns the user and a second call destroys the former one, so tests
  // that open two windows let the first go out of scope before they call again.
  std::unique_ptr<TMenuF> Abrir(const QString &menu, bool conectado = true) {
    usuario_ = std::make_unique<UsuarioMenu>(menu, conectado);
    Contexto().Usuario = usuario_.get();
    return std::make_unique<TMenuF>();
  }

  // Exists before SetUp writes into Contexto(), because gtest constructs the fixture's members
  // first, a fresh set for each test.
  TContextoInstalado contexto_;
  // Must stay above dir_, which is initialised from its path: members are built in the order of
  // their declaration. The folder is removed when this object is destroyed.
  QTemporaryDir dir_tmp_;
  QDir dir_{dir_tmp_.path()};
  std::unique_ptr<UsuarioMenu> usuario_;
  // Names of the recorded commands in the order they ran. A test that opens several windows has to
  // clear it between them.
  QStringList ejecutados_;
  // Answers the message boxes by number, as set with reply(), and remembers which ones came up, so
  // that no box waits for a person.
  tarsel_test::ScriptedDialogs dialogos_;
};

// Looks only at the static table and opens no window. A Tag is also the number that denies an
// item: mnFacturaVenta has Tag 17 and is closed by "017". Captions are compared character by
// character, the double blank in the one of Tag 57 included.
TEST_F(MenuTest, TagsDeLosItems) {
  struct Caso {
    int tag;
    const char *nombre, *titulo;
  } casos[] = {
      {16, "mnPuntoVenta", "Punto de Venta"},
      {17, "mnFacturaVenta", "Factura de Venta"},
      {46, "mnRepInventarioFisicoProductos", "Inventario Físico de Productos"},
      {47, "mnUtilidadPorProducto", "Utilidad por Producto"},
      {48, "mnRepMovimientoInventario", "Movimientos de Inventario"},
      {57, "mnRepInformeVentasDiarios", "Informe  de Ventas diarios"},
      {99, "mnAyudaAcercaDe", "Acerda de..."},
      {101, "mnReportesCreadosUsr", "Lista de Reportes nuevos.."},
      {0, "mnVentanasTarsel", "Lista de Ventanas abiertas"},
      {0, "mnFichas", "Fichas"},
  };
  for (const auto &c : casos) {
    const TItemMenu *i = BuscarItemMenu(QString::fromUtf8(c.nombre));
    // Stops here on an unknown name, since the next checks read through the pointer.
    ASSERT_TRUE(i) << c.nombre;
    EXPECT_EQ(i->tag, c.tag) << c.nombre;
    EXPECT_EQ(i->titulo, QString::fromUtf8(c.titulo)) << c.nombre;
  }
  // Every picture named exists.
  for (const TItemMenu &i : ItemsMenu()) {
    if (!i.icono.isEmpty()) {
      EXPECT_FALSE(IconoTarsel(i.icono).isNull()) << i.icono.toStdString();
    }
  }
  // Every entry of every sub-menu names an item of the table, and no Tag is used twice.
  QHash<int, QString> tags;
  for (const TItemMenu &i : ItemsMenu()) {
    for (const QString &e : i.entradas) {
      // A "|" among the entries is not the name of an item, so it is not looked up.
      if (e != QLatin1String("|")) {
        EXPECT_TRUE(BuscarItemMenu(e)) << e.toStdString();
      }
    }
    // Several items share Tag 0, mnFichas and mnVentanasTarsel among them, so it does not count as
    // a repeated number.
    if (i.tag == 0) continue;
    EXPECT_FALSE(tags.contains(i.tag)) << i.tag;
    tags.insert(i.tag, i.nombre);
  }
}

// With nothing denied and a recorder behind each module and report command, the menu, the tool bar
// and the side bar must agree that the items are enabled. Items of type Lista are left out of the
// loop.
TEST_F(MenuTest, SinUsuarioTodoLoConstruidoHabilitado) {
  auto m = Abrir(QString());
  for (const TItemMenu &i : ItemsMenu())
    if (i.tipo != TTipoItemMenu::Lista) {
      EXPECT_TRUE(m->ItemHabilitado(i.nombre)) << i.nombre.toStdString();
    }
  EXPECT_TRUE(m->BotonHerramientas(QStringLiteral("mnFacturaVenta"))->isEnabled());
  EXPECT_TRUE(m->BotonLateral(QStringLiteral("mnCXP"))->isEnabled());
}

TEST_F(MenuTest, ComandosSinModuloQuedanDeshabilitados) {
  // Drops the recorders of SetUp before the window is built, which leaves module and report items
  // with nothing to run.
  OlvidarComandosMenu();
  auto m = Abrir(QString());
  EXPECT_FALSE(m->ItemHabilitado(QStringLiteral("mnClientes")));
  EXPECT_FALSE(m->ItemHabilitado(QStringLiteral("mnRepCierreCaja")));
  EXPECT_FALSE(m->BotonHerramientas(QStringLiteral("mnFacturaVenta"))->isEnabled());
  EXPECT_FALSE(m->BotonLateral(QStringLiteral("mnClientes"))->isEnabled());
  // the core's own commands and the utilities work
  EXPECT_TRUE(m->ItemHabilitado(QStringLiteral("mnRespaldoDatos")));
  EXPECT_TRUE(m->ItemHabilitado(QStringLiteral("mnConsultarMesesAnteriores")));
  EXPECT_TRUE(m->ItemHabilitado(QStringLiteral("mnSalir")));
  // Asking for a disabled item by name must end in silence: no dialog either.
  m->EjecutarItem(QStringLiteral("mnClientes"));
  EXPECT_TRUE(dialogos_.shown().isEmpty());
}

// "017100" is read as 017 and 100, which closes mnFacturaVenta and mnSalir. mnPuntoVenta, with Tag
// 16, stays open and shows that only the named options are closed.
TEST_F(MenuTest, OpcionesDenegadasNoHacenNada) {
  auto m = Abrir(QStringLiteral("017100"));
  EXPECT_FALSE(m->ItemHabilitado(QStringLiteral("mnFacturaVenta")));
  EXPECT_FALSE(m->ItemHabilitado(QStringLiteral("mnSalir")));
  EXPECT_TRUE(m->ItemHabilitado(QStringLiteral("mnPuntoVenta")));
  EXPECT_FALSE(m->BotonHerramientas(QStringLiteral("mnFacturaVenta"))->isEnabled());
  EXPECT_FALSE(m->BotonLateral(QStringLiteral("mnFacturaVenta"))->isEnabled());
  m->EjecutarItem(QStringLiteral("mnFacturaVenta"));
  m->BotonHerramientas(QStringLiteral("mnFacturaVenta"))->trigger();
  // The side bar has numbers of its own, which are not the Tags: 14 below runs mnPuntoVenta, whose
  // Tag is 16.
  m->MenuBarItemClick(13);
  m->EjecutarItem(QStringLiteral("mnSalir"));
  // Checked after all the refused routes, so a command that slipped through by name, button or
  // side bar would appear here.
  EXPECT_TRUE(ejecutados_.isEmpty());
  m->MenuBarItemClick(14);
  EXPECT_EQ(ejecutados_, QStringList{QStringLiteral("mnPuntoVenta")});
}

// Denying the number of a whole group closes what hangs from it, though the item's own number is
// not in the text: "015" disables the button of mnFacturaVenta, whose Tag is 17. The last column
// names an item outside the denied group, which proves that the window still runs commands.
TEST_F(MenuTest, SubMenuDenegadoCierraSusBotones) {
  struct Caso {
    const char *menu;
    int tagLateral;        // side-bar item that must do nothing
    const char *boton;     // tool-bar button that must be disabled (or "")
    const char *siCorre;   // an item that still runs
  } casos[] = {
      {"015", 13, "mnFacturaVenta", "mnFacturaCompra"},
      {"007", 7, "mnInvProdTer", "mnClientes"},
      {"024", 20, "mnFacturaCompra", "mnFacturaVenta"},
      {"000", 3, "mnClientes", "mnFacturaVenta"},
  };
  for (const auto &c : casos) {
    // The list belongs to the fixture, so without this the item run for the previous row would
    // still be in it.
    ejecutados_.clear();
    auto m = Abrir(QString::fromLatin1(c.menu));
    m->MenuBarItemClick(c.tagLateral);
    if (*c.boton) {
      EXPECT_FALSE(m->BotonHerramientas(QString::fromLatin1(c.boton))->isEnabled()) << c.menu;
      m->BotonHerramientas(QString::fromLatin1(c.boton))->trigger();
    }
    EXPECT_TRUE(ejecutados_.isEmpty()) << c.menu;
    m->EjecutarItem(QString::fromLatin1(c.siCorre));
    EXPECT_EQ(ejecutados_, QStringList{QString::fromLatin1(c.siCorre)}) << c.menu;
  }
}

// "000" is not the same as an empty text: it denies number 0, and so closes the items whose Tag is
// 0, such as mnFichas and mnVentanasTarsel.
TEST_F(MenuTest, OpcionCeroCierraFichasYLaListaDeVentanas) {
  auto m = Abrir(QStringLiteral("000"));
  EXPECT_FALSE(m->ItemHabilitado(QStringLiteral("mnFichas")));
  EXPECT_FALSE(m->ItemHabilitado(QStringLiteral("mnVentanasTarsel")));
  // Gives the list of windows an entry to look at. The entry must be disabled like the list it
  // belongs to.
  m->AreaMdi()->addSubWindow(new QWidget)->show();
  for (QAction *a : m->EntradasVentanas()) EXPECT_FALSE(a->isEnabled());
}

// Number 59 also governs mnRepRelacionComprasPorCatPro, although that report belongs to purchases.
// mnRepRelacionCompras does not depend on it and still runs.
TEST_F(MenuTest, RelacionComprasPorCategoriaPideRelacionVentas) {
  auto m = Abrir(QStringLiteral("059"));
  m->EjecutarItem(QStringLiteral("mnRepRelacionComprasPorCatPro"));
  EXPECT_TRUE(ejecutados_.isEmpty());
  m->EjecutarItem(QStringLiteral("mnRepRelacionCompras"));
  EXPECT_EQ(ejecutados_, QStringList{QStringLiteral("mnRepRelacionCompras")});
}

TEST_F(MenuTest, ModuloQueNoArrancaSeLibera) {
  // A QPointer turns null when its object is destroyed, so it can tell whether the window freed
  // the module.
  QPointer<QObject> creado;
  TComandoMenu c;
  c.crear = [&](QWidget *principal) { return creado = new QObject(principal); };
  c.ejecutar = [](QObject *) { return false; };
  // Takes the place of the recorder that SetUp registered under this name.
  AsignarComandoMenu(QStringLiteral("mnClientes"), c);
  auto m = Abrir(QString());
  m->EjecutarItem(QStringLiteral("mnClientes"));
  // The window is still alive and no events have been processed, so the object must have been
  // deleted at once after ejecutar returned false, not on closing.
  EXPECT_TRUE(creado.isNull());
}

// The denied text is empty, so the refusals come from the missing session alone. Each of the three
// requests ends in dialog 1157, the window's own mnRespaldoDatos included.
TEST_F(MenuTest, SinSesionTodoLoQuePideDerechosSeNiega) {
  auto m = Abrir(QString(), /*conectado=*/false);
  m->EjecutarItem(QStringLiteral("mnRespaldoDatos"));
  m->EjecutarItem(QStringLiteral("mnClientes"));
  m->EjecutarItem(QStringLiteral("mnRepCrearReportes"));
  EXPECT_TRUE(ejecutados_.isEmpty());
  EXPECT_EQ(dialogos_.numbers(), (QList<int>{1157, 1157, 1157}));
}

// Backup and restore both refuse to start while a child window is open, each with message 1173.
TEST_F(MenuTest, RespaldoConVentanasAbiertas) {
  auto m = Abrir(QString());
  m->AreaMdi()->addSubWindow(new QWidget)->show();
  m->EjecutarItem(QStringLiteral("mnRespaldoDatos"));
  m->EjecutarItem(QStringLiteral("mnRecuperarRespaldos"));
  EXPECT_EQ(dialogos_.numbers(), (QList<int>{1173, 1173}));
}

TEST_F(MenuTest, UtilidadLlegaALaBiblioteca) {
  // The utility library beside the program answers through the scripting seam of its boxes.
  const QString cajas = dir_.filePath(QStringLiteral("cajas.txt"));
  // While this variable is set, the library writes its boxes to the named file instead of waiting
  // for an answer.
  tarsel_test::ScopedEnv mensajes("TARSEL_MENSAJES", cajas);
  auto m = Abrir(QString());
  m->EjecutarItem(QStringLiteral("mnAyudaAcercaDe"));
  QFile f(cajas);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString texto = QString::fromUtf8(f.readAll());
  // A box is written as its number, a bar and its text. The data folder inside the text shows that
  // the library received the window's context.
  EXPECT_TRUE(texto.startsWith(QStringLiteral("2830|Tarsel"))) << texto.toStdString();
  EXPECT_TRUE(texto.contains(Contexto().RutaDatos));
}

TEST_F(MenuTest, AtajoDeAcercaDe) {
  const QString cajas = dir_.filePath(QStringLiteral("cajas.txt"));
  tarsel_test::ScopedEnv mensajes("TARSEL_MENSAJES", cajas);
  auto m = Abrir(QString());
  m->show();
  m->activateWindow();
  // Qt delivers shortcuts only in the active window, so the key is not sent until the window
  // system has activated it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(m.get()));
  QTest::keyClick(m.get(), Qt::Key_F1, Qt::ControlModifier);
  // The "AcercaDe" job of the utility library showed its box.
  QFile f(cajas);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("2830|"));
}

TEST_F(MenuTest, Titulo) {
  auto m = Abrir(QString());
  EXPECT_TRUE(m->windowTitle().startsWith(QStringLiteral("Tarsel® ")));
  // The end of the title carries nombre_ of the current user, not the code "ANA". The part between
  // the two ends is not checked.
  EXPECT_TRUE(m->windowTitle().endsWith(QStringLiteral(" - Usuario : [ Ana Pérez ]")));
}

TEST_F(MenuTest, LetraArialDeOchoPuntos) {
  auto m = Abrir(QString());
  // QFont::family() returns the family asked for, so this also holds on a machine without Arial.
  EXPECT_EQ(m->font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(m->font().pointSize(), 8);
}

// The same click handler enters and leaves the consultation: the first call moves the context to
// the folder of an earlier month and the second brings everything back. Option 17 is denied from
// the start, so that the end can tell the user's own rights from a plain "enable all".
TEST_F(MenuTest, ConsultaDeMesesAnteriores) {
  plat::IniFile::Write(Contexto().ArchivoControl(), QStringLiteral("Cierre"), QStringLiteral("MT"),
                       QStringLiteral("032024"));
  // Year and month come from the folder's name: "2024-FEB" becomes "Mes de Febrero de 2024" in the
  // title.
  const QString mes = QDir(Contexto().RutaHistoricos).filePath(QStringLiteral("2024-FEB"));
  QDir().mkpath(mes);
  const QString vivo = Contexto().RutaDatos;
  auto m = Abrir(QStringLiteral("017"));
  // Stands in for the picker and returns the chosen folder. An empty text would mean that the user
  // cancelled.
  m->SeleccionarMes = [&] { return mes; };
  const QString titulo = m->windowTitle();

  m->mnConsultarMesesAnterioresClick();
  EXPECT_TRUE(m->ConsultandoMesAnterior());
  EXPECT_EQ(m->windowTitle(), titulo + QStringLiteral("Mes de Febrero de 2024"));
  // Compared as QDir, so that a difference in the spelling of the same path does not matter. On
  // the way back the text itself must be the old one.
  EXPECT_EQ(QDir(Contexto().RutaDatos), QDir(mes));
  EXPECT_EQ(m->Accion(QStringLiteral("mnConsultarMesesAnteriores"))->text(),
            QStringLiteral(" Regresar al mes actual (Marzo)"));
  // Two degrees of closing: these items are disabled, while the ones of the next loop disappear
  // from the menu.
  for (const char *n : {"mnFichas", "mnFacturacion", "mnCompras"})
    EXPECT_FALSE(m->ItemHabilitado(QString::fromLatin1(n))) << n;
  for (const char *n : {"mnReorganizarDoc", "mnCierreMensual", "mnPropiedades"})
    EXPECT_FALSE(m->Accion(QString::fromLatin1(n))->isVisible()) << n;
  EXPECT_FALSE(m->BotonHerramientas(QStringLiteral("mnPropiedades"))->isEnabled());
  // a hidden item takes its tool-bar button with it
  EXPECT_FALSE(m->BotonHerramientas(QStringLiteral("mnPropiedades"))->isVisible());
  // Side-bar number 3 must do nothing during the consultation. If it ran, its name would come
  // before the report in ejecutados_.
  m->MenuBarItemClick(3);
  m->EjecutarItem(QStringLiteral("mnRepCierreCaja"));  // reports still run
  EXPECT_EQ(ejecutados_, QStringList{QStringLiteral("mnRepCierreCaja")});

  m->mnConsultarMesesAnterioresClick();
  EXPECT_FALSE(m->ConsultandoMesAnterior());
  EXPECT_EQ(m->windowTitle(), titulo);
  EXPECT_EQ(Contexto().RutaDatos, vivo);
  EXPECT_EQ(m->Accion(QStringLiteral("mnConsultarMesesAnteriores"))->text(),
            QStringLiteral("Consultar meses Anteriores"));
  EXPECT_TRUE(m->ItemHabilitado(QStringLiteral("mnFichas")));
  EXPECT_TRUE(m->ItemHabilitado(QStringLiteral("mnFacturacion")));
  EXPECT_FALSE(m->ItemHabilitado(QStringLiteral("mnFacturaVenta")));  // the user's right is back
  EXPECT_TRUE(m->Accion(QStringLiteral("mnPropiedades"))->isVisible());
  EXPECT_TRUE(m->BotonHerramientas(QStringLiteral("mnPropiedades"))->isVisible());
}

// An empty answer cancels and leaves the window as it was. With a child window open the refusal
// comes before the picker, so preguntas stays at 1 and only message 1173 appears.
TEST_F(MenuTest, ConsultaNoCambiaConVentanasAbiertasNiSinMes) {
  auto m = Abrir(QString());
  int preguntas = 0;
  m->SeleccionarMes = [&] { ++preguntas; return QString(); };
  m->mnConsultarMesesAnterioresClick();  // cancelled
  EXPECT_FALSE(m->ConsultandoMesAnterior());
  m->AreaMdi()->addSubWindow(new QWidget)->show();
  m->mnConsultarMesesAnterioresClick();
  EXPECT_EQ(preguntas, 1);
  EXPECT_EQ(dialogos_.numbers(), QList<int>{1173});
}

// A child window that refuses to close.
class VentanaConCambios : public QWidget {
 protected:
  // Ignoring the event makes close() fail, so the surrounding sub-window stays open as well.
  void closeEvent(QCloseEvent *e) override { e->ignore(); }
};

// Answering Yes lets the window try to close its children, but it may not delete one that refuses.
// terca would turn null if it did.
TEST_F(MenuTest, PropiedadesNoLiberaVentanasQueNoCierran) {
  auto m = Abrir(QString());
  QPointer<QWidget> terca = new VentanaConCambios;
  m->AreaMdi()->addSubWindow(terca)->show();
  // The answer is set before the click, because the question is asked and answered inside that
  // call.
  dialogos_.reply(1189, plat::Button::Yes);
  // The utility library refuses a data folder that does not exist: its dialog stays closed.
  Contexto().RutaDatos = dir_.filePath(QStringLiteral("SinDatos"));
  m->mnPropiedadesClick();
  EXPECT_FALSE(terca.isNull());
  EXPECT_EQ(m->AreaMdi()->subWindowList().size(), 1);
  // The order counts: question 1189 comes first, 1132 after it.
  QList<int> esperado{1189, 1132};
  EXPECT_EQ(dialogos_.numbers(), esperado);
}

TEST_F(MenuTest, PropiedadesCierraLasVentanasAlAceptar) {
  auto m = Abrir(QString());
  m->AreaMdi()->addSubWindow(new QWidget)->show();
  // The utility library refuses a data folder that does not exist: its dialog stays closed.
  Contexto().RutaDatos = dir_.filePath(QStringLiteral("SinDatos"));
  // No keeps the child window open. The same question is then answered with Yes, and the window
  // has to go.
  dialogos_.reply(1189, plat::Button::No);
  m->mnPropiedadesClick();
  EXPECT_EQ(m->AreaMdi()->subWindowList().size(), 1);
  dialogos_.reply(1189, plat::Button::Yes);
  m->mnPropiedadesClick();
  // Lets the pending events of the closing run before the list is counted.
  QCoreApplication::processEvents();
  EXPECT_TRUE(m->AreaMdi()->subWindowList().isEmpty());
}

// "Ventas.QRA" and "Otro.qra" both count, so the case of the extension does not matter, and it is
// cut from the name. "nota.txt" and a folder called "Carpeta.QRA" stay out.
TEST_F(MenuTest, ReportesDelUsuario) {
  for (const char *n : {"Ventas.QRA", "Otro.qra", "nota.txt"}) {
    QFile f(QDir(Contexto().RutaReportes).filePath(QString::fromLatin1(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QDir().mkpath(QDir(Contexto().RutaReportes).filePath(QStringLiteral("Carpeta.QRA")));
  auto m = Abrir(QString());
  QStringList r = m->ReportesUsuario();
  // Sorted, so that the order in which the folder is read has no effect on the result.
  r.sort();
  EXPECT_EQ(r, (QStringList{QStringLiteral("Otro"), QStringLiteral("Ventas")}));
  Contexto().RutaReportes = dir_.filePath(QStringLiteral("NoExiste"));
  // Reloading from a folder that does not exist keeps the two reports already known instead of
  // emptying the list.
  m->CargarReportesUsuario();
  EXPECT_EQ(m->ReportesUsuario().size(), 2);
}

// Each command leaves a new report file, and the window has to read the folder again once abrir
// returns. The commands are registered after the window is built, so this also depends on the
// registry being consulted when the item runs.
TEST_F(MenuTest, ElDisenadorRefrescaLaListaDeReportes) {
  auto m = Abrir(QString());
  for (const char *item : {"mnRepCrearReportes", "mnEditorDeReportes"}) {
    const QString nombre = QString::fromLatin1(item);
    TComandoMenu c;
    c.abrir = [nombre](QWidget *) {
      QFile f(QDir(Contexto().RutaReportes).filePath(nombre + QStringLiteral(".QRA")));
      f.open(QIODevice::WriteOnly);
    };
    AsignarComandoMenu(nombre, c);
    m->EjecutarItem(nombre);
    EXPECT_TRUE(m->ReportesUsuario().contains(nombre)) << item;
  }
}

// Closing stores the layout under the key Estado of "MenuF.Menu" and removes the old section
// "MenuF.Menu.Viejo", while "Cierre" keeps its value. The second window must come up with the tool
// bar hidden, as the first one left it.
TEST_F(MenuTest, DisposicionEnControlIni) {
  plat::IniFile::Write(Contexto().ArchivoControl(), QStringLiteral("MenuF.Menu.Viejo"), QStringLiteral("X"),
                       QStringLiteral("1"));
  plat::IniFile::Write(Contexto().ArchivoControl(), QStringLiteral("Cierre"), QStringLiteral("MT"),
                       QStringLiteral("032024"));
  {
    auto m = Abrir(QString());
    m->show();
    // Hidden before close(), which is the moment the layout is written.
    m->findChild<QToolBar *>(QStringLiteral("ToolBar"))->hide();
    m->close();
  }
  const plat::IniDocument ini = plat::IniFile::Load(Contexto().ArchivoControl());
  EXPECT_FALSE(ini.hasSection(QStringLiteral("MenuF.Menu.Viejo")));
  EXPECT_TRUE(ini.contains(QStringLiteral("MenuF.Menu"), QStringLiteral("Estado")));
  EXPECT_EQ(ini.value(QStringLiteral("Cierre"), QStringLiteral("MT")), QStringLiteral("032024"));
  auto m = Abrir(QString());
  m->show();
  EXPECT_FALSE(m->findChild<QToolBar *>(QStringLiteral("ToolBar"))->isVisible());
}

TEST_F(MenuTest, TagLateralDesconocidoNoHaceNada) {
  auto m = Abrir(QString());
  // Side-bar numbers that lead nowhere are ignored without a message. 66 and 68 surround 67, which
  // does run a command.
  for (int tag : {0, 1, 8, 18, 25, 66, 68}) m->MenuBarItemClick(tag);
  EXPECT_TRUE(ejecutados_.isEmpty());
  EXPECT_TRUE(dialogos_.shown().isEmpty());
  m->MenuBarItemClick(67);
  EXPECT_EQ(ejecutados_, QStringList{QStringLiteral("mnOperacionCaja")});
}

TEST_F(MenuTest, CerrarConsultandoGuardaEnElMesConsultado) {
  const QString mes = QDir(Contexto().RutaHistoricos).filePath(QStringLiteral("2024-FEB"));
  QDir().mkpath(mes);
  // Taken before the consultation starts, because ArchivoControl() follows the data folder and
  // would afterwards name the file of February.
  const QString vivo = Contexto().ArchivoControl();
  {
    auto m = Abrir(QString());
    m->SeleccionarMes = [&] { return mes; };
    m->mnConsultarMesesAnterioresClick();
    m->close();
  }
  // A window closed during a consultation writes its layout to the consulted month's "control.ini"
  // and leaves the live one alone.
  EXPECT_TRUE(plat::IniFile::Load(QDir(mes).filePath(QStringLiteral("control.ini")))
                  .contains(QStringLiteral("MenuF.Menu"), QStringLiteral("Estado")));
  EXPECT_FALSE(plat::IniFile::Load(vivo).hasSection(QStringLiteral("MenuF.Menu")));
}

TEST_F(MenuTest, ListaDeVentanas) {
  auto m = Abrir(QString());
  m->show();
  m->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(m.get()));
  auto *a = new QWidget;
  a->setWindowTitle(QStringLiteral("Factura de Venta"));
  auto *b = new QWidget;
  b->setWindowTitle(QStringLiteral("Clientes"));
  m->AreaMdi()->addSubWindow(a)->show();
  m->AreaMdi()->addSubWindow(b)->show();
  QStringList titulos;
  QList<QAction *> entradas = m->EntradasVentanas();
  for (QAction *e : entradas) titulos << e->text();
  // The entries follow the order in which the windows were opened and take their captions.
  EXPECT_EQ(titulos, (QStringList{QStringLiteral("Factura de Venta"), QStringLiteral("Clientes")}));
  for (QAction *e : entradas)
    if (e->text() == QLatin1String("Factura de Venta")) {
      EXPECT_TRUE(e->isEnabled());
      // "Clientes" was shown last, so choosing this entry has to bring the other window to the
      // front.
      e->trigger();
    }
  ASSERT_TRUE(m->AreaMdi()->currentSubWindow());
  EXPECT_EQ(m->AreaMdi()->currentSubWindow()->widget(), a);
}

// The popup menu that is open now, if any.
QMenu *MenuAbierto() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

// Closes one popup after another until none is left, so an open sub-menu goes before the menu that
// holds it. Without it a menu left open would catch the keys meant for the next step.
void CerrarMenus() {
  while (QWidget *p = QApplication::activePopupWidget()) p->close();
}

// The menu must open even when there is no child window to list. It then shows just its fixed
// caption.
TEST_F(MenuTest, VentanasSeAbreSinVentanasHijas) {
  auto m = Abrir(QString());
  m->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m.get()));
  ASSERT_TRUE(m->AreaMdi()->subWindowList().isEmpty());
  QMenu *ventanas = m->SubMenu(QStringLiteral("mnVentanas"));
  ventanas->popup(m->mapToGlobal(QPoint(40, 40)));
  QTRY_COMPARE(MenuAbierto(), ventanas);
  QStringList visibles;
  for (QAction *a : ventanas->actions())
    if (a->isVisible() && !a->isSeparator()) visibles << a->text();
  EXPECT_EQ(visibles, QStringList{QStringLiteral("Lista de Ventanas abiertas")});
  CerrarMenus();
  // With a window open, the list shows it under the same caption.
  auto *hija = m->AreaMdi()->addSubWindow(new QWidget);
  // Here the title is set on the sub-window itself, while ListaDeVentanas sets it on the inner
  // widget. Both have to reach the list.
  hija->setWindowTitle(QStringLiteral("Clientes"));
  hija->show();
  ventanas->popup(m->mapToGlobal(QPoint(40, 40)));
  QTRY_COMPARE(MenuAbierto(), ventanas);
  visibles.clear();
  for (QAction *a : ventanas->actions())
    if (a->isVisible() && !a->isSeparator()) visibles << a->text();
  EXPECT_EQ(visibles, (QStringList{QStringLiteral("Lista de Ventanas abiertas"), QStringLiteral("Clientes")}));
  CerrarMenus();
}

TEST_F(MenuTest, LaBarraDeMenuSeAlcanzaConElTeclado) {
  auto m = Abrir(QString());
  m->show();
  m->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(m.get()));
  QMenuBar *barra = m->menuBar();
  // Keys go to the widget that has the focus, or to the window when none has it, as a real
  // keyboard would send them.
  QWidget *foco = QApplication::focusWidget() ? QApplication::focusWidget() : m.get();

  // Alt alone highlights the first menu; Down opens it.
  QTest::keyPress(foco, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(foco, Qt::Key_Alt);
  QTRY_VERIFY(barra->activeAction() != nullptr);
  EXPECT_EQ(barra->activeAction()->menu(), m->SubMenu(QStringLiteral("mnFichas")));
  QTest::keyClick(barra, Qt::Key_Down);
  QTRY_COMPARE(MenuAbierto(), m->SubMenu(QStringLiteral("mnFichas")));
  CerrarMenus();
  // Leaves the menu bar, so that F10 starts from a window with nothing highlighted.
  QTest::keyClick(barra, Qt::Key_Escape);

  // F10 opens the first menu.
  m->activateWindow();
  QTest::keyClick(m.get(), Qt::Key_F10);
  QTRY_COMPARE(MenuAbierto(), m->SubMenu(QStringLiteral("mnFichas")));
  CerrarMenus();

  // Every menu of the bar has a letter of its own that opens it with Alt.
  QSet<QChar> letras;
  for (QAction *a : barra->actions()) {
    if (!a->menu()) continue;
    const QString titulo = a->text();
    const qsizetype i = titulo.indexOf(QLatin1Char('&'));
    ASSERT_GE(i, 0) << titulo.toStdString();
    // The letter after "&" is the one used with Alt. It is compared in upper case, since Alt+v and
    // Alt+V are the same key.
    const QChar letra = titulo.at(i + 1).toUpper();
    EXPECT_FALSE(letras.contains(letra)) << titulo.toStdString();
    letras.insert(letra);
  }
  m->activateWindow();
  QTest::keyClick(m.get(), Qt::Key_V, Qt::AltModifier);
  QTRY_COMPARE(MenuAbierto(), m->SubMenu(QStringLiteral("mnVentanas")));
  CerrarMenus();
}

// Measures the window as laid out on screen, so it must be shown and exposed first: before that
// the widths are not final.
TEST_F(MenuTest, BarraLateralBarraDeEstadoYSeparadores) {
  auto m = Abrir(QString());
  m->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m.get()));
  QWidget *lateral = m->findChild<QWidget *>(QStringLiteral("MenuBar"));
  ASSERT_TRUE(lateral);
  EXPECT_EQ(lateral->width(), 83);
  // Each side-bar caption fits the bar.
  for (QToolButton *b : lateral->findChildren<QToolButton *>())
    EXPECT_LE(b->sizeHint().width(), 83) << b->objectName().toStdString();
  // ...and no line of a caption is elided: each fits its button ("Devoluciones" was "Devo…ones").
  for (QToolButton *b : lateral->findChildren<QToolButton *>()) {
    // The prefix picks the command buttons of the side bar and leaves out other tool buttons found
    // inside it.
    if (!b->objectName().startsWith(QStringLiteral("sb_"))) continue;
    for (const QString &linea : b->text().split('\n'))
      EXPECT_LE(b->fontMetrics().horizontalAdvance(linea), b->width() - 8) << linea.toStdString();
  }
  // So does each group's tab title ("Facturación" was cut to "Factu...").
  QToolBox *grupos = lateral->findChild<QToolBox *>();
  ASSERT_TRUE(grupos);
  // This is the object name Qt gives to the tabs inside a QToolBox. Comparing the number found
  // with count() makes the test stop if that name ever changes.
  const QList<QAbstractButton *> pestanas = grupos->findChildren<QAbstractButton *>(
      QStringLiteral("qt_toolbox_toolboxbutton"));
  ASSERT_EQ(pestanas.size(), grupos->count());
  for (QAbstractButton *p : pestanas) {
    // The title as drawn spans as wide as the whole text would: an elided "Factu…" does not.
    const QImage imagen = p->grab().toImage();
    // The limits start crossed over. If no dark pixel is found in an image 80 wide, the span is -1
    // - 80 + 1 = -80 and the check fails.
    int izquierda = imagen.width(), derecha = -1;
    for (int x = 2; x < imagen.width() - 2; ++x)
      for (int y = 2; y < imagen.height() - 2; ++y)
        if (QColor(imagen.pixel(x, y)).lightness() < 100) {
          izquierda = std::min(izquierda, x);
          derecha = std::max(derecha, x);
        }
    // Six pixels of slack cover the blank that the font leaves around its outer letters: a title
    // that measures 70 must span at least 64.
    EXPECT_GE(derecha - izquierda + 1, p->fontMetrics().horizontalAdvance(p->text()) - 6) << p->text().toStdString();
  }

  // Two framed panels of 400 and 43 pixels.
  const QList<QLabel *> paneles = {m->findChild<QLabel *>(QStringLiteral("Panel1")),
                                   m->findChild<QLabel *>(QStringLiteral("Panel2"))};
  ASSERT_TRUE(paneles[0] && paneles[1]);
  EXPECT_EQ(paneles[0]->width(), 400);
  EXPECT_EQ(paneles[1]->width(), 43);
  for (QLabel *p : paneles) EXPECT_GT(p->frameWidth(), 0) << p->objectName().toStdString();

  // The bar shows a separation after "Inventario" and after "Reportes".
  QMenuBar *barra = m->menuBar();
  const QList<QAction *> acciones = barra->actions();
  auto posicion = [&](const char *menu) {
    return acciones.indexOf(m->SubMenu(QString::fromLatin1(menu))->menuAction());
  };
  for (const auto &par : {std::pair{"mnInventario", "mnFacturacion"}, std::pair{"mnReportes", "mnUtilidades"}}) {
    const int antes = posicion(par.first), despues = posicion(par.second);
    // A distance of two leaves exactly one action between both menus, and that is the separator.
    ASSERT_EQ(despues, antes + 2) << par.first;
    QAction *separador = acciones.at(antes + 1);
    EXPECT_FALSE(separador->isEnabled());
    const QRect r = barra->actionGeometry(separador);
    // The separator must take up real room on the bar, between the two captions and without
    // touching them.
    EXPECT_FALSE(r.isEmpty()) << par.first;
    EXPECT_LT(barra->actionGeometry(acciones.at(antes)).right(), r.left());
    EXPECT_LT(r.right(), barra->actionGeometry(acciones.at(despues)).left());
  }
  // No separation elsewhere: "Fichas" and "Inventario" are neighbours.
  EXPECT_EQ(posicion("mnInventario"), posicion("mnFichas") + 1);
}

// Needs no fixture, as it reads just the item table and the icons.
TEST(IconosDeshabilitados, TodosDelMismoGris) {
  // The same spot of every disabled picture has one and the same grey.
  QSet<QRgb> colores;
  for (const TItemMenu &i : ItemsMenu()) {
    if (i.icono.isEmpty()) continue;
    const QImage img = IconoTarsel(i.icono).pixmap(QSize(32, 32), QIcon::Disabled).toImage();
    // The point is near the top, halfway across the 32-pixel picture. The set keeps equal colours
    // once, so any picture with another grey makes it grow past 1.
    colores.insert(img.pixel(16, 2));
  }
  EXPECT_EQ(colores.size(), 1);
}

}  // namespace
