// A station on a database server that stops under it, window by window: each action that reads
// the data says 527 "No es posible comunicarse con el servidor de datos." (or asks 528) while
// the server is down, the window stays as it was and the program goes on; once the server is
// back the same action is done as on any day. Runs on a server of its own, stopped and started
// once for each case, over one data folder made once by the program itself.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <memory>

#include "app/modulos.h"
#include "app/ventana_principal.h"
#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/widgets/busqueda.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "documents/ventanas/cargar_documento.h"
#include "escenarios/auxiliares.h"
#include "escenarios/ventanas_menu.h"
#include "platform/clock.h"
#include "printing/layouts_predeterminados.h"
#include "sales/control_caja.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/control_caja_form.h"
#include "accounts/ventanas/forma_pago_form.h"
#include "utilities/respaldo_datos.h"
#include "sales/ventanas/punto_venta_form.h"
#include "platform/data/data.h"
#include "platform/data/test_server.h"
#include "platform/inifile.h"
#include "platform/report/vista/preview.h"
#include "platform/screen/application.h"
#include "support/cajas_reales.h"
#include "support/carpeta_prueba.h"
#include "support/datos_maestros.h"
#include "support/dialogo_prueba.h"
#include "support/fixtures.h"
#include "support/hijo_prueba.h"
#include "support/ventana_activa.h"

namespace {

class ServidorCaido : public ::testing::Test {
 protected:
  // The server of the suite's own and its one data folder, made by the program itself; every
  // test stops and starts the server under it.
  struct Instalacion {
    plat::TestServer servidor;
    QTemporaryDir dir;
    QString carpeta;
    QByteArray registroAntes;
    bool saltar = false;
    QString falla;  // why the installation could not be made
  };
  static inline Instalacion *inst_ = nullptr;

  static void SetUpTestSuite() {
    // The run on the shared server would stop it under the other test programs.
    if (qEnvironmentVariableIsSet("TARSEL_SERVIDOR_PRUEBAS")) return;
    inst_ = new Instalacion;
    Instalacion &i = *inst_;
    if (!i.servidor.start()) {
      i.saltar = i.servidor.missingPrograms();
      i.falla = i.servidor.error();
      return;
    }
    i.carpeta = i.dir.filePath("Datos");
    const QString registro = i.dir.filePath("Tarsel.ini");
    QFile ini(registro);
    if (!ini.open(QIODevice::WriteOnly)) {
      i.falla = QStringLiteral("the installation file cannot be written");
      return;
    }
    // Every folder named, so that the main window, reading them again after a restore it tried,
    // keeps them in the suite's own.
    ini.write(QStringLiteral("[Tarsel]\nDatos=%1\nOriginal=%2\nServidor=%3\nReportes=%4\nExportar=%5\n"
                             "Historicos=%6\nRespaldos=%7\n")
                  .arg(i.carpeta, i.dir.filePath("Original"), i.servidor.url(), i.dir.filePath("Reportes"),
                       i.dir.filePath("Exportar"), i.dir.filePath("Historicos"), i.dir.filePath("Respaldos"))
                  .toUtf8());
    ini.close();
    i.registroAntes = qgetenv("TARSEL_REGISTRO");
    qputenv("TARSEL_REGISTRO", registro.toLocal8Bit());
    QProcess crear;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARSEL_WININI", i.dir.filePath("win.ini"));
    env.insert("TARSEL_MENSAJES", i.dir.filePath("crear.txt"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    crear.setProcessEnvironment(env);
    crear.start(QDir(tarsel_test::CarpetaBinarios()).filePath("tarsel"), {"CREARDB", "NR"});
    if (!crear.waitForFinished(120000) || !plat::Database::TableExists(i.carpeta, "TBVENDED")) {
      i.falla = QStringLiteral("tarsel CREARDB NR made no data folder on the server");
      return;
    }
    if (!tarsel_test::EscribirSql(
            i.carpeta, "INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\") VALUES ('S1','S','INSTALACION')") ||
        !tarsel_test::EscribirSql(i.carpeta, "INSERT INTO TBCLIENT (Id, Nombre) VALUES ('C1','Ferretería Uno')") ||
        !tarsel_test::EscribirSql(i.carpeta, "INSERT INTO TBPROVEE (Id, Nombre) VALUES ('PR1','Distribuidora Uno')") ||
        !tarsel_test::EscribirSql(
            i.carpeta,
            "INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", \"Costo actual\", "
            "Impuesto, \"Exento de Impuesto\", Cantidad, \"Existencia Deposito 1\") VALUES "
            "('P1','P','001','01','TORNILLO 3/8',50,4,16,0,100,100)"))
      i.falla = QStringLiteral("the rows of the tests could not be written");
  }
  static void TearDownTestSuite() {
    if (!inst_) return;
    if (!inst_->carpeta.isEmpty()) {
      if (!inst_->servidor.running()) inst_->servidor.start();
      plat::Database::Release(inst_->carpeta);
      plat::Database::Remove(inst_->carpeta);
      qputenv("TARSEL_REGISTRO", inst_->registroAntes);
    }
    delete inst_;
    inst_ = nullptr;
  }

  void SetUp() override {
    if (!inst_) GTEST_SKIP() << "runs on a server of its own";
    if (inst_->saltar) GTEST_SKIP() << inst_->falla.toStdString();
    ASSERT_TRUE(inst_->falla.isEmpty()) << inst_->falla.toStdString();
    // A test that failed with the server down leaves it so.
    if (!Servidor().running()) {
      ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
    }
    carpeta_ = inst_->carpeta;
    contexto_->RutaDatos = carpeta_;
    contexto_->RutaReportes = dir_.filePath("Reportes");
    contexto_->RutaHistoricos = dir_.filePath("Historicos");
    plat::SetNowForTests(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    plat::IniFile::Write(contexto_->ArchivoControl(), "Cierre", "MT", "032024");
    contexto_->PausaReintentoMs = 1;
    OlvidarComandosMenu();
    RegistrarModulos();
    contexto_->Usuario = &usuario_;
    // The guard the program sets at its start.
    ASSERT_NE(plat::Application::Running(), nullptr);
    ProtegerVentanas();
    menu_ = std::make_unique<TMenuF>();
    menu_->show();
    menu_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(menu_.get()));
  }
  static plat::TestServer &Servidor() { return inst_->servidor; }

  void TearDown() override {
    menu_.reset();
    if (plat::Application *app = plat::Application::Running()) app->setGuard({});
    OlvidarComandosMenu();
    plat::SetNowForTests(QDateTime());
  }

  QWidget *AbrirVentana(const QString &item) { return AbrirVentanaDelMenu(*menu_, item); }
  void CerrarVentanas() { CerrarVentanasDelMenu(*menu_); }

  // The boxes `accion` showed, answered as a person answers them (their default button): the
  // first `esperadas` are waited for as long as a loaded machine takes, then a moment more for
  // any that should not come.
  QList<int> Cajas(const std::function<void()> &accion, int esperadas) {
    tarsel_test::CajasReales cajas;
    accion();
    (void)QTest::qWaitFor([&] { return cajas.numeros().size() >= esperadas; }, 10000);
    QTest::qWait(50);
    textos_ = cajas.textos();
    return cajas.numeros();
  }

  // Each lookup window that comes up while `vigia` runs counted in `vistas` and closed.
  static void ContarBusquedas(QTimer &vigia, int &vistas) {
    QObject::connect(&vigia, &QTimer::timeout, [&vistas] {
      auto *f = qobject_cast<TInformacionForm *>(Contexto().VentanaBusqueda.data());
      if (!f || !f->isVisible()) return;
      ++vistas;
      f->reject();
    });
    vigia.start(10);
  }

  static bool LaBusquedaVisible() {
    auto *f = qobject_cast<TInformacionForm *>(Contexto().VentanaBusqueda.data());
    return f && f->isVisible();
  }

  // The numbers and the texts of the boxes the last action showed.
  std::string Texto(const QList<int> &numeros) const {
    std::string s;
    for (int i = 0; i < numeros.size(); ++i) s += std::to_string(numeros[i]) + " " + textos_.value(i).toStdString() + "; ";
    return s;
  }

  // What the server's stop made each box say: 527, or 528 where the window asks to try again
  // (answered with its default button).
  static bool DiceServidorPerdido(const QList<int> &numeros) {
    return !numeros.isEmpty() && (numeros.first() == 527 || numeros.first() == 528) &&
           std::all_of(numeros.begin(), numeros.end(), [](int n) { return n == 527 || n == 528; });
  }

  QStringList textos_;
  QString carpeta_;
  QTemporaryDir tmp_;
  QDir dir_{tmp_.path()};
  TContextoInstalado contexto_;
  UsuarioGerente usuario_;
  std::unique_ptr<TMenuF> menu_;
};

// A code typed in a window's first box and left (Tab in a document, Enter in a master): the box
// looks it up. Up, the server answers that there is no such record, which a document window
// says with its own message and a master takes as a new record (no box, the name box next).
TEST_F(ServidorCaido, CadaVentanaQueBuscaUnCodigoDice527YVuelveAlVolverElServidor) {
  struct Caso {
    const char *item, *caja, *texto;
    Qt::Key tecla;
    int mensaje;  // what the window says of the code with the server up; 0: nothing
  } todos[] = {
      // Each module's document windows.
      {"mnFacturaVenta", "EIDCliente", "ZZ", Qt::Key_Tab, 1034},
      {"mnPresupuestoVenta", "EIDCliente", "ZZ", Qt::Key_Tab, 1034},
      {"mnNotaEntregaVentas", "EIDCliente", "ZZ", Qt::Key_Tab, 1034},
      {"mnFacturaCompra", "EIDProveedor", "ZZ", Qt::Key_Tab, 1035},
      {"mnOrdenDeCompra", "EIDProveedor", "ZZ", Qt::Key_Tab, 1035},
      {"mnNotaEntregaCompra", "EIDProveedor", "ZZ", Qt::Key_Tab, 1035},
      {"mnInvProdTer", "EID", "S1", Qt::Key_Tab, 1099},
      // The account windows.
      {"mnCXC", "EID", "ZZ", Qt::Key_Tab, 1030},
      {"mnCXP", "EID", "ZZ", Qt::Key_Tab, 1030},
      {"mnOfertasYPromociones", "EID", "ZZ", Qt::Key_Tab, 1030},
      // The masters.
      {"mnClientes", "EID", "ZZ", Qt::Key_Return, 0},
      {"mnProveedores", "EID", "ZZ", Qt::Key_Return, 0},
      {"mnVendedores", "EID", "07", Qt::Key_Return, 0},
      {"mnCatPro", "EID", "002", Qt::Key_Return, 0},
      {"mnMonedas", "EID", "04", Qt::Key_Return, 0},
  };
  for (const Caso &c : todos) {
    SCOPED_TRACE(c.item);
    QPointer<QWidget> v = AbrirVentana(QString::fromLatin1(c.item));
    ASSERT_TRUE(v);
    QPointer<QLineEdit> caja = v->findChild<QLineEdit *>(QString::fromLatin1(c.caja));
    ASSERT_TRUE(caja);
    const auto accion = [&] {
      caja->setFocus();
      QApplication::processEvents();
      caja->selectAll();
      QTest::keyClicks(caja, QString::fromLatin1(c.texto));
      QTest::keyClick(caja, c.tecla);
    };
    Servidor().stop();
    const QList<int> caido = Cajas(accion, 1);
    EXPECT_TRUE(DiceServidorPerdido(caido)) << Texto(caido);
    ASSERT_TRUE(v && caja && v->isVisible()) << "the window went";
    ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
    QApplication::setActiveWindow(menu_.get());
    EXPECT_EQ(Cajas(accion, c.mensaje ? 1 : 0), c.mensaje ? QList<int>{c.mensaje} : QList<int>{});
    if (!c.mensaje) {
      (void)QTest::qWaitFor([&] { return QApplication::focusWidget() != caja.data(); }, 10000);
      EXPECT_NE(QApplication::focusWidget(), caja.data()) << "the code was not taken";
    }
    CerrarVentanas();
  }
}

// A server restarted while the purchase invoice waits: the first code typed finds the session
// the restart ended and says so in the user's words (527), never in the client library's; the
// next one is looked up on a session made anew.
TEST_F(ServidorCaido, TrasUnReinicioLaPrimeraAccionDice527YLaSiguienteSeHace) {
  QPointer<QWidget> v = AbrirVentana(QStringLiteral("mnFacturaCompra"));
  ASSERT_TRUE(v);
  QPointer<QLineEdit> caja = v->findChild<QLineEdit *>(QStringLiteral("EIDProveedor"));
  ASSERT_TRUE(caja);
  const auto accion = [&] {
    caja->setFocus();
    QApplication::processEvents();
    caja->selectAll();
    QTest::keyClicks(caja, QStringLiteral("ZZ"));
    QTest::keyClick(caja, Qt::Key_Tab);
  };
  Servidor().stop();
  ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
  const QList<int> primera = Cajas(accion, 1);
  EXPECT_TRUE(primera == QList<int>{1035} || DiceServidorPerdido(primera)) << Texto(primera);
  std::cout << "the first action after the restart said " << Texto(primera) << std::endl;
  ASSERT_TRUE(v && caja && v->isVisible()) << "the window went";
  QApplication::setActiveWindow(menu_.get());
  EXPECT_EQ(Cajas(accion, 1), QList<int>{1035});
  CerrarVentanas();
}

// A master's lookup (F12): the record chosen in it is read. Down, that says so and the master
// stays as it was; up, the record chosen (the new installation's category "001" "GENERAL")
// fills the master.
TEST_F(ServidorCaido, LaBusquedaDice527YVuelveAlVolverElServidor) {
  QPointer<QWidget> v = AbrirVentana(QStringLiteral("mnCatPro"));
  ASSERT_TRUE(v);
  QPointer<QLineEdit> caja = v->findChild<QLineEdit *>(QStringLiteral("EID"));
  QPointer<QLineEdit> nombre = v->findChild<QLineEdit *>(QStringLiteral("ENombre"));
  ASSERT_TRUE(caja && nombre);
  bool vista = false;
  // F12; `abre`: the lookup is to come, and is waited for.
  const auto buscar = [&](bool abre) {
    vista = false;
    caja->setFocus();
    QApplication::processEvents();
    // In the lookup window, once it is up, the name looked for and Enter.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      auto *f = qobject_cast<TInformacionForm *>(Contexto().VentanaBusqueda.data());
      if (vista || !f || !f->isVisible()) return;
      vista = true;
      vigia.stop();
      QTest::keyClicks(f->EBuscar, QStringLiteral("Gen"));
      QTest::keyClick(f->EBuscar, Qt::Key_Return);
      if (f->isVisible()) f->reject();
    });
    vigia.start(10);
    QTest::keyClick(caja, Qt::Key_F12);
    if (abre) (void)QTest::qWaitFor([&] { return vista && !LaBusquedaVisible(); }, 10000);
    else QTest::qWait(300);
  };
  Servidor().stop();
  const QList<int> caido = Cajas([&] { buscar(false); }, 1);
  EXPECT_TRUE(DiceServidorPerdido(caido)) << Texto(caido) << " vista " << vista;
  ASSERT_TRUE(v && v->isVisible()) << "the window went";
  EXPECT_EQ(nombre->text(), QString());
  ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
  QApplication::setActiveWindow(menu_.get());
  const QList<int> arriba = Cajas([&] { buscar(true); }, 0);
  EXPECT_EQ(arriba, QList<int>{}) << Texto(arriba);
  EXPECT_TRUE(vista);
  EXPECT_EQ(caja->text(), QStringLiteral("001"));
  EXPECT_EQ(nombre->text(), QStringLiteral("GENERAL"));
  CerrarVentanas();
}

// A report's launch (F9, the preview) reads its data: down, it says so and shows no preview;
// up, the preview comes up.
TEST_F(ServidorCaido, ElLanzamientoDeUnReporteDice527YVuelveAlVolverElServidor) {
  tarsel_test::ScopedEnv impresoras{"TARSEL_IMPRESORAS", "PDF=pdf:" + dir_.filePath("salida.pdf")};
  QDir().mkpath(contexto_->RutaReportes);
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto_->RutaReportes, contexto_->RutaDatos).Errores.isEmpty());
  QPointer<QWidget> v = AbrirVentana(QStringLiteral("mnRepListadoClientes"));
  ASSERT_TRUE(v);
  int vistas = 0;
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *p = qobject_cast<rpt::PreviewWindow *>(w); p && p->isVisible()) {
        ++vistas;
        p->close();
      }
  });
  vigia.start(10);
  const auto lanzar = [&] {
    QWidget *foco = QApplication::focusWidget();
    ASSERT_TRUE(foco && v->isAncestorOf(foco));
    QTest::keyClick(foco, Qt::Key_F9);
    QTest::qWait(100);
  };
  Servidor().stop();
  const QList<int> caido = Cajas(lanzar, 1);
  EXPECT_TRUE(DiceServidorPerdido(caido)) << Texto(caido) << " vistas " << vistas << " "
                                          << QApplication::focusWidget()->metaObject()->className();
  EXPECT_EQ(vistas, 0);
  ASSERT_TRUE(v && v->isVisible()) << "the window went";
  ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
  QApplication::setActiveWindow(menu_.get());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return v && QApplication::focusWidget() && v->isAncestorOf(QApplication::focusWidget()); }, 5000));
  EXPECT_EQ(Cajas(lanzar, 0), QList<int>{});
  EXPECT_TRUE(QTest::qWaitFor([&] { return vistas == 1; }, 5000));
  CerrarVentanas();
}

// The point of sale: a product's code typed in its grid and Enter reads the product. Down, that
// says so and the sale stays as it was; up, the product comes in as the sale's line.
TEST_F(ServidorCaido, ElPuntoDeVentaDice527YVuelveAlVolverElServidor) {
  plat::IniFile::Write(contexto_->ArchivoControl(), "Descuento Facturas", "ClientePuntoVenta", "01");
  plat::IniFile::Write(contexto_->ArchivoControl(), "Descuento Facturas", "VendedorPuntoVenta", "01");
  QPointer<TPuntoDeVentaForm> f = qobject_cast<TPuntoDeVentaForm *>(AbrirVentana(QStringLiteral("mnPuntoVenta")));
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->Documento);
  // Typed in the grid's cell editor, as the cashier types: the window keeps it shown.
  const auto teclear = [&] {
    QWidget *editor = f->ItemsGrid->InplaceEditor();
    ASSERT_TRUE(editor && editor->isVisible());
    editor->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(editor, QStringLiteral("P1"));
    QTest::keyClick(editor, Qt::Key_Return);
  };
  // The codes of the sale's lines (the empty one the grid waits on is none).
  const auto codigos = [&] {
    QStringList c;
    for (int i = 0; i < f->Documento->Lineas.size(); ++i)
      if (!f->Documento->Lineas[i].Codigo.isEmpty()) c << f->Documento->Lineas[i].Codigo;
    return c;
  };
  Servidor().stop();
  const QList<int> caido = Cajas(teclear, 1);
  EXPECT_TRUE(DiceServidorPerdido(caido)) << Texto(caido);
  ASSERT_TRUE(f && f->isVisible() && f->Documento) << "the window went";
  EXPECT_EQ(codigos(), QStringList{});
  EXPECT_EQ(f->ItemsGrid->Cells(1, 1), QString());
  ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
  QApplication::setActiveWindow(menu_.get());
  const QList<int> arriba = Cajas(teclear, 0);
  EXPECT_EQ(arriba, QList<int>{}) << Texto(arriba);
  ASSERT_TRUE(f && f->Documento);
  (void)QTest::qWaitFor([&] { return f && f->Documento && !codigos().isEmpty(); }, 10000);
  EXPECT_EQ(codigos(), QStringList{"P1"});
  EXPECT_EQ(f->ItemsGrid->Cells(1, 1), QStringLiteral("P1"));
  CerrarVentanas();
}

// The load dialogs: a return's opens with its window, an invoice's with F8 in its window. Its
// "Cargar" looks the typed number up. Up, the server answers that there is no such document
// (1027).
TEST_F(ServidorCaido, ElDialogoDeCargaDice527YVuelveAlVolverElServidor) {
  struct Caso {
    const char *item;
    bool conF8;  // the invoice's own dialog, opened with F8 in its window
  } casos[] = {{"mnDevolucionCompra", false},
               {"mnDevolucionVenta", false},
               {"mnFacturaVenta", true},
               {"mnFacturaCompra", true}};
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.item);
    bool visto = false, hecho = false;
    QList<int> caido, arriba;
    tarsel_test::EnDialogo<TCargarDocumentoForm>([&](TCargarDocumentoForm *d) {
      visto = true;
      QTest::keyClicks(d->EDocumento, QStringLiteral("A-1"));
      const auto cargar = [&] { QTest::mouseClick(d->AceptarBtn, Qt::LeftButton); };
      // Stopped as an administrator stops it, the way the load dialog was seen to end the program.
      Servidor().stop(true);
      caido = Cajas(cargar, 1);
      EXPECT_TRUE(d->isVisible());
      ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
      d->activateWindow();
      arriba = Cajas(cargar, 1);
      EXPECT_TRUE(d->isVisible());
      d->reject();
      hecho = true;
    });
    if (c.conF8) {
      QPointer<QWidget> v = AbrirVentana(QString::fromLatin1(c.item));
      ASSERT_TRUE(v);
      QWidget *foco = QApplication::focusWidget();
      QTest::keyClick(foco && v->isAncestorOf(foco) ? foco : v.data(), Qt::Key_F8);
    } else {
      // The sales return opens its window first and the dialog over it a moment later.
      menu_->EjecutarItem(QString::fromLatin1(c.item));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return hecho; }, 20000));
    EXPECT_TRUE(visto);
    EXPECT_TRUE(DiceServidorPerdido(caido)) << Texto(caido);
    EXPECT_EQ(caido.size(), 1) << Texto(caido);
    EXPECT_EQ(arriba, QList<int>{1027});
    CerrarVentanas();
  }
}

// A master's first action with the server stopped (F12, the lookup by name) says so once and
// opens no lookup; once the server is back, the same key opens the lookup, and what the window
// reads at its first use (the product's categories, providers and currencies) is there to choose.
// The window so used, its lists filled, F12 with the server stopped again says so once too.
TEST_F(ServidorCaido, LaPrimeraAccionDeCadaMaestroDice527UnaVezYLoQueLeeSeLeeAlVolver) {
  for (const char *item : {"mnInvProdTer", "mnClientes", "mnProveedores", "mnVendedores", "mnCatPro", "mnMonedas"}) {
    SCOPED_TRACE(item);
    QPointer<QWidget> v = AbrirVentana(QString::fromLatin1(item));
    ASSERT_TRUE(v);
    QPointer<QLineEdit> caja = v->findChild<QLineEdit *>(QStringLiteral("EID"));
    ASSERT_TRUE(caja);
    int vistas = 0;
    // F12; `abre`: the lookup is to come, and is waited for.
    const auto buscar = [&](bool abre) {
      vistas = 0;
      caja->setFocus();
      QApplication::processEvents();
      // The lookup, once it is up, counted and closed.
      QTimer vigia;
      ContarBusquedas(vigia, vistas);
      QTest::keyClick(caja, Qt::Key_F12);
      if (abre) (void)QTest::qWaitFor([&] { return vistas > 0 && !LaBusquedaVisible(); }, 10000);
      else QTest::qWait(300);
    };
    Servidor().stop();
    const QList<int> caido = Cajas([&] { buscar(false); }, 1);
    EXPECT_EQ(caido, QList<int>{527}) << Texto(caido);
    EXPECT_EQ(vistas, 0);
    ASSERT_TRUE(v && v->isVisible()) << "the window went";
    ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
    QApplication::setActiveWindow(menu_.get());
    const QList<int> arriba = Cajas([&] { buscar(true); }, 0);
    EXPECT_EQ(arriba, QList<int>{}) << Texto(arriba);
    EXPECT_EQ(vistas, 1);
    if (QByteArray(item) == "mnInvProdTer") {
      const auto filas = [&](const char *lista) {
        auto *c = v->findChild<QComboBox *>(QString::fromLatin1(lista));
        return c ? c->count() : -1;
      };
      EXPECT_GE(filas("cbCategoria"), 1);
      EXPECT_GE(filas("cbProveedorP"), 1);
      EXPECT_GE(filas("cbProveedorS"), 1);
      EXPECT_GE(filas("cbMonedas"), 1);
      // A product shown in it too.
      caja->setFocus();
      QApplication::processEvents();
      caja->selectAll();
      QTest::keyClicks(caja, QStringLiteral("P1"));
      QTest::keyClick(caja, Qt::Key_Return);
      QApplication::processEvents();
      auto *nombre = v->findChild<QLineEdit *>(QStringLiteral("EDESCRIPCION"));
      EXPECT_TRUE(QTest::qWaitFor([&] { return nombre && nombre->text() == QStringLiteral("TORNILLO 3/8"); }, 10000));
    }
    Servidor().stop();
    QApplication::setActiveWindow(menu_.get());
    const QList<int> usada = Cajas([&] { buscar(false); }, 1);
    EXPECT_EQ(usada, QList<int>{527}) << "used: " << Texto(usada);
    EXPECT_EQ(vistas, 0);
    ASSERT_TRUE(v && v->isVisible()) << "the window went";
    ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
    CerrarVentanas();
  }
}

// A product just saved leaves its code in the code box and the window emptied. F12 there with
// the server stopped says so once: the lookup that could not be read loads nothing, where it once
// went on to read the code the box still held and said it a second time.
TEST_F(ServidorCaido, TrasGuardarUnProductoF12ConElServidorDetenidoDice527UnaVez) {
  ASSERT_TRUE(tarsel_test::EscribirSql(
      carpeta_, "UPDATE TBINVENT SET \"Proveedor principal\" = 'PR1', \"Proveedor secundario\" = 'PR1' WHERE Id = 'P1'"));
  QPointer<QWidget> v = AbrirVentana(QStringLiteral("mnInvProdTer"));
  ASSERT_TRUE(v);
  QPointer<QLineEdit> caja = v->findChild<QLineEdit *>(QStringLiteral("EID"));
  QPointer<QLineEdit> nombre = v->findChild<QLineEdit *>(QStringLiteral("EDESCRIPCION"));
  ASSERT_TRUE(caja && nombre);
  ASSERT_TRUE(tarsel_test::ActivarVentana(v->window()));
  tarsel_test::TeclearSobre(caja, QStringLiteral("P1"));
  tarsel_test::TeclasDelTeclado(QStringLiteral("\n"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return nombre->text() == QStringLiteral("TORNILLO 3/8"); }, tarsel_test::kPlazoVentanaMs));
  const QList<int> guardado = Cajas([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9); }, 0);
  EXPECT_EQ(guardado, QList<int>{}) << Texto(guardado);
  ASSERT_TRUE(QTest::qWaitFor([&] { return nombre->text().isEmpty(); }, tarsel_test::kPlazoVentanaMs)) << "not saved";
  EXPECT_EQ(caja->text(), QStringLiteral("P1"));
  int vistas = 0;
  QTimer vigia;
  ContarBusquedas(vigia, vistas);
  Servidor().stop();
  const QList<int> caido = Cajas([&] {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    static_cast<void>(tarsel_test::EventosAtendidos());
  }, 1);
  EXPECT_EQ(caido, QList<int>{527}) << Texto(caido);
  EXPECT_EQ(vistas, 0);
  ASSERT_TRUE(v && v->isVisible()) << "the window went";
  EXPECT_EQ(caja->text(), QStringLiteral("P1"));
  ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
  CerrarVentanas();
}

// The "..." of the invoices' own load dialogs (F8) looks the kind's documents up: with the server
// stopped it says so once and the lookup does not open; once the server is back it opens.
TEST_F(ServidorCaido, ElBotonDeBusquedaDelDialogoDeCargaDice527UnaVezYNoAbre) {
  for (const char *item : {"mnFacturaVenta", "mnFacturaCompra"}) {
    SCOPED_TRACE(item);
    bool hecho = false;
    int vistas = 0;
    QList<int> caido, arriba;
    QTimer vigia;
    ContarBusquedas(vigia, vistas);
    tarsel_test::EnDialogo<TCargarDocumentoForm>([&](TCargarDocumentoForm *d) {
      const auto buscar = [&] { QTest::mouseClick(d->BuscarBtn, Qt::LeftButton); };
      Servidor().stop();
      caido = Cajas(buscar, 1);
      EXPECT_EQ(vistas, 0);
      EXPECT_TRUE(d->isVisible());
      ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
      d->activateWindow();
      arriba = Cajas(buscar, 0);
      (void)QTest::qWaitFor([&] { return vistas > 0; }, 10000);
      d->reject();
      hecho = true;
    });
    QPointer<QWidget> v = AbrirVentana(QString::fromLatin1(item));
    ASSERT_TRUE(v);
    QWidget *foco = QApplication::focusWidget();
    QTest::keyClick(foco && v->isAncestorOf(foco) ? foco : v.data(), Qt::Key_F8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hecho; }, 20000));
    EXPECT_EQ(caido, QList<int>{527}) << Texto(caido);
    EXPECT_EQ(arriba, QList<int>{}) << Texto(arriba);
    EXPECT_EQ(vistas, 1);
    if (!Servidor().running()) {
      ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
    }
    CerrarVentanas();
  }
}

// A save that cannot reach the server asks 528; answered No, nothing more is said, nothing is
// written and the window keeps what was typed, to be saved once the server is back.
TEST_F(ServidorCaido, UnGuardadoRespondidoNoEn528NoDiceMasNoGuardaYConservaLoEscrito) {
  auto *caja = new TControlCaja;
  ASSERT_TRUE(caja->AbrirTablas());
  caja->Usuario = QStringLiteral("ADMIN");
  std::unique_ptr<TControlCajaForm> ventana(new TControlCajaForm(caja));
  ASSERT_TRUE(tarsel_test::ActivarVentana(ventana.get()));
  const auto filas = [&] {
    plat::Table t(carpeta_, QStringLiteral("TRCAJDIA"));
    t.open();
    return t.recordCount();
  };
  const int antes = filas();
  ASSERT_GE(antes, 0);
  QTest::keyClick(ventana.get(), Qt::Key_F2);
  ventana->EMonto->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(ventana->EMonto, QStringLiteral("50"));
  ventana->EDescripcion->setFocus();
  QApplication::processEvents();
  int pagos = 0;
  // The payment accepted as the server stops under the window.
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    auto *f = qobject_cast<TFormaPagoForm *>(QApplication::activeModalWidget());
    if (!f || !f->isVisible()) return;
    vigia.stop();
    ++pagos;
    Servidor().stop();
    f->AceptarBtn->click();
  });
  vigia.start();
  tarsel_test::ScriptedDialogs cajas;
  cajas.reply(528, plat::Button::No);
  ventana->RegistrarBtn->click();
  QApplication::processEvents();
  EXPECT_EQ(pagos, 1);
  EXPECT_EQ(cajas.numbers(), QList<int>{528});
  EXPECT_TRUE(ventana->RetiroDineroBtn->isChecked());
  EXPECT_EQ(ventana->EMonto->ValorAlmacenado(), 50);
  EXPECT_TRUE(ventana->RegistrarBtn->isEnabled());
  ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
  EXPECT_EQ(filas(), antes);
  plat::Database::Release(carpeta_);
}

// The utility jobs run from the menu (the library beside the program) with the server stopped
// say so (527), in the user's words and without telling the person to close stations that are
// not open; the data stay as they were.
TEST_F(ServidorCaido, LosTrabajosDeUtilidadesDicen527) {
  const QString respaldos = dir_.filePath(QStringLiteral("Respaldos"));
  contexto_->RutaRespaldos = respaldos;
  ASSERT_TRUE(QDir().mkpath(respaldos));
  ASSERT_TRUE(QDir().mkpath(contexto_->RutaHistoricos));
  const QString registro = dir_.filePath(QStringLiteral("cajas.txt"));
  tarsel_test::ScopedEnv mensajes{"TARSEL_MENSAJES", registro};
  tarsel_test::ScopedEnv respuestas{"TARSEL_RESPUESTAS", QStringLiteral("2804=Si,2817=Si")};
  // A backup made an hour before while the server was up, for the restore to offer.
  ASSERT_TRUE(plat::Database::Release(carpeta_));
  plat::SetNowForTests(QDateTime(QDate(2024, 3, 7), QTime(9, 0)));
  const QString archivo = CrearRespaldoDatos(carpeta_, contexto_->RutaRespaldos);
  plat::SetNowForTests(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
  ASSERT_TRUE(plat::Database::Release(carpeta_));
  const auto ejecutar = [&](const char *comando) {
    QFile::remove(registro);
    // The main window reads the installation's folders again after a restore it tried.
    contexto_->RutaRespaldos = respaldos;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->accept();
    });
    vigia.start(20);
    QAction *accion = menu_->Accion(QString::fromLatin1(comando));
    EXPECT_TRUE(accion && accion->isEnabled()) << comando;
    if (accion) accion->trigger();
    QApplication::processEvents();
    QFile f(registro);
    QList<int> numeros;
    QStringList textos;
    if (f.open(QIODevice::ReadOnly))
      for (const QString &l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (l.section(QLatin1Char('|'), 0, 0).toInt() > 0) {
          numeros << l.section(QLatin1Char('|'), 0, 0).toInt();
          textos << l;
        }
    return std::make_pair(numeros, textos.join(QLatin1Char('\n')).toStdString());
  };
  Servidor().stop();
  for (const char *comando : {"mnRespaldoDatos", "mnCierreMensual", "mnRecuperarRespaldos"}) {
    SCOPED_TRACE(comando);
    auto [numeros, textos] = ejecutar(comando);
    numeros.removeAll(2817);
    EXPECT_EQ(numeros, QList<int>{527}) << textos;
    EXPECT_EQ(textos.find("Cierre Tarsel"), std::string::npos) << textos;
  }
  ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
  EXPECT_EQ(plat::IniFile::Read(contexto_->ArchivoControl(), "Cierre", "MT"), QStringLiteral("032024"));
  EXPECT_EQ(plat::IniFile::Read(contexto_->ArchivoControl(), "Cierre", "N7", "0"), QStringLiteral("0"));
  EXPECT_EQ(QDir(respaldos).entryList({QStringLiteral("*.zip")}), QStringList{QFileInfo(archivo).fileName()});
  // Up, the backup is made as on any day.
  const auto [numeros, textos] = ejecutar("mnRespaldoDatos");
  EXPECT_EQ(numeros, QList<int>{2815}) << textos;
}

// Another program on the data folder, waiting at its main window (it only holds the folder): a
// server restart ends its session, and it takes its presence again as soon as the server is back,
// without reading anything. Before and after, and in the moment between, a restore is refused.
TEST_F(ServidorCaido, OtroProgramaAbiertoRetomaSuPresenciaYUnaRecuperacionSeNiega) {
  contexto_->RutaRespaldos = dir_.filePath(QStringLiteral("Respaldos"));
  ASSERT_TRUE(QDir().mkpath(contexto_->RutaRespaldos));
  CerrarVentanas();
  menu_.reset();
  ASSERT_TRUE(plat::Database::Release(carpeta_));
  const QString archivo = CrearRespaldoDatos(carpeta_, contexto_->RutaRespaldos);
  ASSERT_TRUE(plat::Database::Release(carpeta_));
  {
    // Alone on the folder, this program may take it.
    auto solo = plat::Database::TakeExclusive(carpeta_);
    ASSERT_TRUE(solo);
  }
  const QString aviso = dir_.filePath(QStringLiteral("abierto")), fin = dir_.filePath(QStringLiteral("fin"));
  QProcess otro;
  tarsel_test::IniciarHijo(otro, QStringLiteral("EstacionEnEspera.TieneLosDatosHastaQueSeLeDiga"),
                           {{QStringLiteral("TARSEL_ESTACION_DATOS"), carpeta_},
                            {QStringLiteral("TARSEL_ESTACION_AVISO"), aviso},
                            {QStringLiteral("TARSEL_ESTACION_FIN"), fin}});
  ASSERT_TRUE(tarsel_test::EsperarAviso(otro, aviso));
  const auto recuperar = [&] {
    try {
      RecuperarRespaldoDatos(archivo, carpeta_);
      plat::Database::Release(carpeta_);
      return 2818;
    } catch (const ETarsel &e) {
      plat::Database::Release(carpeta_);
      return e.Numero();
    }
  };
  // Another program's presence on the server: a shared advisory lock of a session not this one's.
  const auto presencias = [&] {
    int n = -1;
    {
      QSqlQuery q(plat::Database::Connection(carpeta_));
      if (q.exec(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND mode = 'ShareLock' "
                                "AND pid <> pg_backend_pid()")) &&
          q.next())
        n = q.value(0).toInt();
    }
    plat::Database::Release(carpeta_);
    return n;
  };
  EXPECT_EQ(presencias(), 1);
  EXPECT_EQ(recuperar(), 2802);
  Servidor().stop(true);
  ASSERT_TRUE(Servidor().start()) << Servidor().error().toStdString();
  // At once, before the other program had a moment to come back.
  EXPECT_EQ(recuperar(), 2802);
  EXPECT_TRUE(QTest::qWaitFor([&] { return presencias() == 1; }, 10000)) << "the other program's presence: " << presencias();
  EXPECT_EQ(recuperar(), 2802);
  QFile marca(fin);
  ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
  marca.close();
  EXPECT_TRUE(tarsel_test::EsperarFin(otro));
  EXPECT_EQ(otro.exitCode(), 0);
}

// The other program of the test above: it opens a table of the folder (its presence), keeps it as
// the program keeps it, and waits.
TEST(EstacionEnEspera, TieneLosDatosHastaQueSeLeDiga) {
  const QString carpeta = qEnvironmentVariable("TARSEL_ESTACION_DATOS");
  if (carpeta.isEmpty()) GTEST_SKIP() << "run by ServidorCaido";
  plat::Database::KeepPresenceEvery(100);
  {
    plat::Table t(carpeta, QStringLiteral("TBVENDED"));
    t.open();
  }
  QFile aviso(qEnvironmentVariable("TARSEL_ESTACION_AVISO"));
  ASSERT_TRUE(aviso.open(QIODevice::WriteOnly));
  aviso.close();
  const QString fin = qEnvironmentVariable("TARSEL_ESTACION_FIN");
  QElapsedTimer reloj;
  reloj.start();
  while (!QFile::exists(fin) && reloj.elapsed() < 120000) QTest::qWait(20);
  plat::Database::Release(carpeta);
}

}  // namespace
