// A station on a database server that stops under it, window by window: each action that reads
// the data says 527 "No es posible comunicarse con el servidor de datos." (or asks 528) while
// the server is down, the window stays as it was and the program goes on; once the server is
// back the same action is done as on any day. Runs on a server of its own, stopped and started
// once for each case, over one data folder made by the program itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <memory>

#include "app/modulos.h"
#include "app/ventana_principal.h"
#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/widgets/cajas.h"
#include "documents/ventanas/cargar_documento.h"
#include "escenarios/auxiliares.h"
#include "platform/clock.h"
#include "platform/data/data.h"
#include "platform/data/test_server.h"
#include "platform/inifile.h"
#include "platform/screen/application.h"
#include "support/cajas_reales.h"
#include "support/carpeta_prueba.h"
#include "support/datos_maestros.h"
#include "support/dialogo_prueba.h"

namespace {

class ServidorCaido : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run on the shared server would stop it under the other test programs.
    if (qEnvironmentVariableIsSet("TARSEL_SERVIDOR_PRUEBAS")) GTEST_SKIP() << "runs on a server of its own";
    if (!servidor_.start()) {
      if (servidor_.missingPrograms()) GTEST_SKIP() << servidor_.error().toStdString();
      FAIL() << servidor_.error().toStdString();
    }
    carpeta_ = dir_.filePath("Datos");
    const QString registro = dir_.filePath("Tarsel.ini");
    {
      QFile ini(registro);
      ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
      ini.write(QStringLiteral("[Tarsel]\nDatos=%1\nOriginal=%2\nServidor=%3\n")
                    .arg(carpeta_, dir_.filePath("Original"), servidor_.url())
                    .toUtf8());
    }
    registroAntes_ = qgetenv("TARSEL_REGISTRO");
    qputenv("TARSEL_REGISTRO", registro.toLocal8Bit());
    cambiado_ = true;
    {
      QProcess crear;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("TARSEL_WININI", dir_.filePath("win.ini"));
      env.insert("TARSEL_MENSAJES", dir_.filePath("crear.txt"));
      env.insert("QT_QPA_PLATFORM", "offscreen");
      crear.setProcessEnvironment(env);
      crear.start(QDir(tarsel_test::CarpetaBinarios()).filePath("tarsel"), {"CREARDB", "NR"});
      ASSERT_TRUE(crear.waitForFinished(120000));
      ASSERT_TRUE(plat::Database::TableExists(carpeta_, "TBVENDED"));
    }
    ASSERT_TRUE(tarsel_test::EscribirSql(
        carpeta_, "INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\") VALUES ('S1','S','INSTALACION')"));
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
  void TearDown() override {
    menu_.reset();
    if (plat::Application *app = plat::Application::Running()) app->setGuard({});
    OlvidarComandosMenu();
    plat::SetNowForTests(QDateTime());
    if (servidor_.running()) {
      plat::Database::Release(carpeta_);
      plat::Database::Remove(carpeta_);
    }
    if (cambiado_) qputenv("TARSEL_REGISTRO", registroAntes_);
  }

  // The window the menu item opens in the main window's area, active.
  QWidget *AbrirVentana(const QString &item) {
    QMdiArea *area = menu_->AreaMdi();
    menu_->EjecutarItem(item);
    QTest::qWait(30);
    if (area->subWindowList().size() != 1) return nullptr;
    QWidget *v = area->subWindowList().first()->widget();
    QApplication::setActiveWindow(menu_.get());
    area->setActiveSubWindow(area->subWindowList().first());
    return v;
  }
  void CerrarVentanas() {
    QTest::qWait(20);
    for (QMdiSubWindow *s : menu_->AreaMdi()->subWindowList()) delete s;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (menu_->menuBar()->activeAction()) menu_->menuBar()->setActiveAction(nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
          if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject();
          QApplication::setActiveWindow(menu_.get());
          return menu_->isActiveWindow();
        },
        20000));
  }

  // The boxes `accion` showed, answered as a person answers them (their default button).
  static QList<int> Cajas(const std::function<void()> &accion) {
    tarsel_test::CajasReales cajas;
    accion();
    QTest::qWait(50);
    return cajas.numeros();
  }

  static std::string Texto(const QList<int> &numeros) {
    std::string s;
    for (const int n : numeros) s += std::to_string(n) + ' ';
    return s;
  }

  // What the server's stop made each box say: 527, or 528 where the window asks to try again
  // (answered with its default button).
  static bool DiceServidorPerdido(const QList<int> &numeros) {
    return !numeros.isEmpty() && (numeros.first() == 527 || numeros.first() == 528) &&
           std::all_of(numeros.begin(), numeros.end(), [](int n) { return n == 527 || n == 528; });
  }

  plat::TestServer servidor_;
  QTemporaryDir dir_;
  QString carpeta_;
  QByteArray registroAntes_;
  bool cambiado_ = false;
  TContextoInstalado contexto_;
  UsuarioGerente usuario_;
  std::unique_ptr<TMenuF> menu_;
};

// A code typed in a window's first box and left with Tab: the box looks it up. Up, the server
// answers that there is no such record, which each window says with its own message.
TEST_F(ServidorCaido, CadaVentanaQueBuscaUnCodigoDice527YVuelveAlVolverElServidor) {
  struct Caso {
    const char *item, *caja, *texto;
    int mensaje;  // what the window says of the code with the server up
  } todos[] = {
      {"mnFacturaVenta", "EIDCliente", "ZZ", 1034},
      {"mnPresupuestoVenta", "EIDCliente", "ZZ", 1034},
      {"mnFacturaCompra", "EIDProveedor", "ZZ", 1035},
      {"mnOrdenDeCompra", "EIDProveedor", "ZZ", 1035},
      {"mnCXC", "EID", "ZZ", 1030},
      {"mnCXP", "EID", "ZZ", 1030},
      {"mnOfertasYPromociones", "EID", "ZZ", 1030},
      {"mnInvProdTer", "EID", "S1", 1099},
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
      QTest::keyClick(caja, Qt::Key_Tab);
    };
    servidor_.stop();
    const QList<int> caido = Cajas(accion);
    EXPECT_TRUE(DiceServidorPerdido(caido)) << Texto(caido);
    ASSERT_TRUE(v && caja && v->isVisible()) << "the window went";
    ASSERT_TRUE(servidor_.start()) << servidor_.error().toStdString();
    QApplication::setActiveWindow(menu_.get());
    EXPECT_EQ(Cajas(accion), QList<int>{c.mensaje});
    CerrarVentanas();
  }
}

// The load dialog of a return: its "Cargar" looks the typed number up. Up, the server answers
// that there is no such document (1027).
TEST_F(ServidorCaido, ElDialogoDeCargaDice527YVuelveAlVolverElServidor) {
  for (const char *item : {"mnDevolucionCompra", "mnDevolucionVenta"}) {
    SCOPED_TRACE(item);
    bool visto = false, hecho = false;
    tarsel_test::EnDialogo<TCargarDocumentoForm>([&](TCargarDocumentoForm *d) {
      visto = true;
      QTest::keyClicks(d->EDocumento, QStringLiteral("A-1"));
      const auto cargar = [&] { QTest::mouseClick(d->AceptarBtn, Qt::LeftButton); };
      servidor_.stop();
      const QList<int> caido = Cajas(cargar);
      EXPECT_TRUE(DiceServidorPerdido(caido)) << Texto(caido);
      EXPECT_TRUE(d->isVisible());
      ASSERT_TRUE(servidor_.start()) << servidor_.error().toStdString();
      d->activateWindow();
      EXPECT_EQ(Cajas(cargar), QList<int>{1027});
      EXPECT_TRUE(d->isVisible());
      d->reject();
      hecho = true;
    });
    // The sales return opens its window first and the dialog over it a moment later.
    menu_->EjecutarItem(QString::fromLatin1(item));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hecho; }, 20000));
    EXPECT_TRUE(visto);
    CerrarVentanas();
  }
}

}  // namespace
