// The document windows as the main window holds them: closing one, by its button or by Esc,
// takes its frame off the desktop and out of the window list.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/modulos.h"
#include "app/ventana_principal.h"
#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/usuario.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"

namespace {

class UsuarioGerente : public TUsuario {
 public:
  UsuarioGerente() {
    codigo_ = QStringLiteral("ANA");
    nombre_ = QStringLiteral("Ana Pérez");
    gerencia_ = 15;
    conectado_ = true;
  }
};

class VentanasDocumento : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos_.Valido());
    contexto_->RutaDatos = datos_.Carpeta();
    contexto_->RutaReportes = dir_.filePath("Reportes");
    contexto_->RutaHistoricos = dir_.filePath("Historicos");
    plat::SetNowForTests(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    plat::IniFile::Write(contexto_->ArchivoControl(), "Cierre", "MT", "032024");
    contexto_->PausaReintentoMs = 1;
    OlvidarComandosMenu();
    RegistrarModulos();
    contexto_->Usuario = &usuario_;
    menu_ = std::make_unique<TMenuF>();
    menu_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(menu_.get()));
  }
  void TearDown() override {
    menu_.reset();
    OlvidarComandosMenu();
    plat::SetNowForTests(QDateTime());
  }

  TContextoInstalado contexto_;
  QTemporaryDir tmp_;
  QDir dir_{tmp_.path()};
  tarsel_test::DatosMaestros datos_;
  tarsel_test::ScriptedDialogs dialogos_;
  UsuarioGerente usuario_;
  std::unique_ptr<TMenuF> menu_;
};

QPushButton *BotonCerrar(QWidget *ventana) {
  for (QPushButton *b : ventana->findChildren<QPushButton *>())
    if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Cerrar")) return b;
  return nullptr;
}

TEST_F(VentanasDocumento, CerrarOEscQuitanElMarcoDeLaVentana) {
  // The source choices a return asks for when it opens are cancelled.
  QTimer cancelar;
  QObject::connect(&cancelar, &QTimer::timeout, [] {
    if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject();
  });
  cancelar.start(10);
  struct Caso {
    const char *item;
    bool abreSinOrigen;  // false: cancelling the source leaves no window at all
  };
  const Caso casos[] = {
      {"mnFacturaVenta", true},      {"mnDevolucionVenta", true}, {"mnPresupuestoVenta", true},
      {"mnNotaEntregaVentas", true}, {"mnPlantillas", true},      {"mnFacturaCompra", true},
      {"mnOrdenDeCompra", true},     {"mnNotaEntregaCompra", true}, {"mnOperInv", true},
      {"mnDevolucionCompra", false},
  };
  QMdiArea *area = menu_->AreaMdi();
  for (const Caso &c : casos) {
    for (const bool conEsc : {false, true}) {
      SCOPED_TRACE(std::string(c.item) + (conEsc ? " Esc" : " Cerrar"));
      menu_->EjecutarItem(QString::fromLatin1(c.item));
      QTest::qWait(50);
      if (c.abreSinOrigen) {
        ASSERT_EQ(area->subWindowList().size(), 1);
        QPointer<QWidget> ventana = area->subWindowList().first()->widget();
        ASSERT_TRUE(ventana);
        if (conEsc) {
          QWidget *foco = QApplication::focusWidget();
          QTest::keyClick(foco && ventana->isAncestorOf(foco) ? foco : ventana.data(), Qt::Key_Escape);
        } else {
          QPushButton *cerrar = BotonCerrar(ventana);
          ASSERT_TRUE(cerrar);
          cerrar->click();
        }
      }
      QTest::qWait(20);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(area->subWindowList().isEmpty());
      for (QMdiSubWindow *s : area->subWindowList()) delete s;
    }
  }
}

// The window's own keys win over the menu's while it has the focus: Ctrl+F1 in the desk invoice
// is its price checker, not "Acerca de..." (both answer to it; Qt alone fires neither).
TEST_F(VentanasDocumento, UnaTeclaQueLaVentanaCompartaConElMenuEsDeLaVentana) {
  QMdiArea *area = menu_->AreaMdi();
  menu_->EjecutarItem(QStringLiteral("mnFacturaVenta"));
  QApplication::processEvents();
  ASSERT_EQ(area->subWindowList().size(), 1);
  QWidget *ventana = area->subWindowList().first()->widget();
  QAction *consultor = nullptr, *acerca = nullptr;
  for (QAction *a : ventana->actions())
    if (a->text() == QStringLiteral("Consultor de Precios")) consultor = a;
  for (QAction *a : menu_->findChildren<QAction *>())
    if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F1)) && !ventana->actions().contains(a)) acerca = a;
  ASSERT_TRUE(consultor);
  ASSERT_TRUE(acerca) << "the menu no longer shares the key: the test shows nothing";
  // The checker is modal and closes itself later; it is closed at once here.
  QTimer cerrar;
  QObject::connect(&cerrar, &QTimer::timeout, [] {
    if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject();
  });
  cerrar.start(10);
  int consultado = 0, acercaDe = 0;
  QObject::connect(consultor, &QAction::triggered, [&] { ++consultado; });
  QObject::connect(acerca, &QAction::triggered, [&] { ++acercaDe; });
  QWidget *foco = QApplication::focusWidget();
  ASSERT_TRUE(foco && ventana->isAncestorOf(foco));
  QTest::keyClick(foco, Qt::Key_F1, Qt::ControlModifier);
  QTest::qWait(30);
  EXPECT_EQ(consultado, 1);
  EXPECT_EQ(acercaDe, 0);
}

// The window's own Alt letters win over the main window's menus while it has the focus:
// Alt+I in the invoice is "Re&imprimir", not the "Inventario" menu.
TEST_F(VentanasDocumento, LasLetrasAltDeLaVentanaGananALasDelMenu) {
  QMdiArea *area = menu_->AreaMdi();
  menu_->EjecutarItem(QStringLiteral("mnFacturaVenta"));
  QApplication::processEvents();
  ASSERT_EQ(area->subWindowList().size(), 1);
  QWidget *ventana = area->subWindowList().first()->widget();
  auto *reimprimir = ventana->findChild<QToolButton *>(QStringLiteral("ReimprimirDocumentoBtn"));
  ASSERT_TRUE(reimprimir);
  EXPECT_EQ(reimprimir->text(), "Re&imprimir");
  // Nothing to reprint yet: the button is enabled only to see that the key reaches it.
  reimprimir->setEnabled(true);
  int pulsado = 0;
  QObject::connect(reimprimir, &QToolButton::clicked, [&] { ++pulsado; });
  // The reprint itself finds nothing and opens nothing; a menu opened instead is closed.
  QTimer::singleShot(50, [] {
    if (QWidget *p = QApplication::activePopupWidget()) p->close();
  });
  QWidget *foco = QApplication::focusWidget();
  ASSERT_TRUE(foco && ventana->isAncestorOf(foco));
  QTest::keyClick(foco, Qt::Key_I, Qt::AltModifier);
  QTest::qWait(100);
  EXPECT_EQ(pulsado, 1);
}

}  // namespace
